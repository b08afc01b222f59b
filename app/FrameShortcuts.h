// The frame's keyboard shortcuts as plain values: which key, pressed with Ctrl, stands for what.
#pragma once

#include <windows.h>

namespace frame {

enum class Shortcut { None, Copy, Save, AddToFavorites, ZoomIn, ZoomOut, ZoomToFit, ZoomToActualSize };

// The shortcut of `virtualKey` pressed with Ctrl held and Alt not (Shift does not matter: on many
// layouts the plus needs it); None for any other key or modifiers.
Shortcut ShortcutForKey(UINT virtualKey, bool ctrl, bool alt);

} // namespace frame
