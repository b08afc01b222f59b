// Handing an image on: a copy to the clipboard, or a copy pasted into a freshly started MS Paint.
#pragma once

#include <windows.h>

class Document;

enum class ClipboardCopy {
    Copied,
    Busy,   // another program held the clipboard open past the retries: it holds what it held
    Failed, // no copy of the image could be made, or the clipboard refused it
};

// Places a copy of `bitmap` on the clipboard as its only content, with `owner` holding it open
// meanwhile. The clipboard is emptied only once the copy exists.
ClipboardCopy CopyBitmapToClipboard(HWND owner, HBITMAP bitmap);
// The same for the document's pixels.
ClipboardCopy CopyDocumentToClipboard(HWND owner, const Document& document);
// Tells the user that nothing was copied, and why; nothing for a copy that was made.
void ShowClipboardCopyNotice(HWND owner, ClipboardCopy result);

// Puts a copy of `bitmap` on the clipboard, starts MS Paint and pastes it there; `owner` holds the
// clipboard and owns the message when Paint cannot be started. When the copy fails, that is told
// (ShowClipboardCopyNotice) and Paint is not started.
void SendBitmapToMSPaint(HWND owner, HBITMAP bitmap);
// The same for the document's pixels.
void SendDocumentToMSPaint(HWND owner, const Document& document);
