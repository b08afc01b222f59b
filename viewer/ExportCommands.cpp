/*
 * Both frame window commands have empty bodies, so calling either changes nothing.
 */
#include "app/KVFrameWnd.h"

void CKVFrameWnd::CopyToClipboard() {}

void CKVFrameWnd::SendToMSPaint() {}
