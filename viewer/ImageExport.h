// Handing an image on: a copy to the clipboard, or a copy pasted into a freshly started MS Paint.
#pragma once

#include <windows.h>

// Places a copy of `bitmap` on the clipboard as its only content, with `owner` holding it open
// meanwhile. Nothing happens while another program holds the clipboard open.
void CopyBitmapToClipboard(HWND owner, HBITMAP bitmap);

// Puts a copy of `bitmap` on the clipboard, starts MS Paint and pastes it there; `owner` holds the
// clipboard and owns the message when Paint cannot be started.
void SendBitmapToMSPaint(HWND owner, HBITMAP bitmap);
