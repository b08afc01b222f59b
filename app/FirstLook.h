// What the main window says while it has nothing to show: how to capture, how to add a favorite.
#pragma once

#include "hotkeys/HotkeySetting.h"

#include <string>

namespace frame {

// "Ctrl+Shift+F5"; empty for a hotkey that is off or has no key.
std::wstring HotkeyText(const HotkeySetting& hotkey);

// The empty viewer's text, one line per capture command with its hotkey where one is set. Lines are
// separated by "\n"; the first is the heading.
std::wstring EmptyViewerText(const HotkeyList& hotkeys);

// The empty favorites panel's text.
std::wstring EmptyFavoritesText();

} // namespace frame
