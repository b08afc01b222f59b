/*
 * Maps a key pressed with Ctrl to a shortcut, with the main and numeric-pad keys giving the same
 * result.
 */
#include "app/FrameShortcuts.h"

namespace frame {

Shortcut ShortcutForKey(UINT virtualKey, bool ctrl, bool alt)
{
    // AltGr arrives as Ctrl plus Alt, so characters typed with it are not taken for shortcuts.
    if (!ctrl || alt) return Shortcut::None;
    switch (virtualKey) {
    case 'C': return Shortcut::Copy;
    case 'S': return Shortcut::Save;
    case 'D': return Shortcut::AddToFavorites;
    case VK_OEM_PLUS:
    case VK_ADD: return Shortcut::ZoomIn;
    case VK_OEM_MINUS:
    case VK_SUBTRACT: return Shortcut::ZoomOut;
    case '0':
    case VK_NUMPAD0: return Shortcut::ZoomToFit;
    case '1':
    case VK_NUMPAD1: return Shortcut::ZoomToActualSize;
    }
    return Shortcut::None;
}

} // namespace frame
