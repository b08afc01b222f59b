/*
 * Defines hotkey members of CKVFrameWnd with empty bodies; calling them does nothing.
 */
#include "app/KVFrameWnd.h"

void CKVFrameWnd::LoadHotkeys() {}

void CKVFrameWnd::SaveHotkeys() {}

void CKVFrameWnd::ShowEnvironmentDialog() {}

void CKVFrameWnd::ShowDuplicateHotkeysNotice(const std::vector<std::wstring>&) {}
