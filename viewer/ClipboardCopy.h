// Putting a copy of a bitmap on the clipboard, as the copy button does for the current image.
#pragma once

#include <windows.h>

// Places a copy of `bitmap` on the clipboard as its only content, with `owner` holding it open
// meanwhile. Nothing happens while another program holds the clipboard open.
void CopyBitmapToClipboard(HWND owner, HBITMAP bitmap);
