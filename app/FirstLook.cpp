/*
 * Builds the hint texts from fixed sentences and the hotkey settings passed in, keeping no state;
 * a hotkey that yields an empty name adds no brackets to its line.
 */
#include "app/FirstLook.h"

namespace frame {

std::wstring HotkeyText(const HotkeySetting& hotkey)
{
    // The key is checked first because it indexes kKeyNames below.
    if (!hotkey.enablehotkey || !IsValidKeyIndex(hotkey.key)) return {};
    std::wstring text;
    if (hotkey.ctrl) text += L"Ctrl+";
    if (hotkey.shift) text += L"Shift+";
    if (hotkey.alt) text += L"Alt+";
    if (hotkey.windows) text += L"Win+";
    return text + kKeyNames[hotkey.key];
}

std::wstring EmptyViewerText(const HotkeyList& hotkeys)
{
    // In the order of the three capture buttons, which is the order of their hotkey ids.
    constexpr int kLineCount = 3;
    const wchar_t* const lines[kLineCount] = {
        L"The first button captures the full screen", L"the second a window or control under the pointer",
        L"the third a region you drag"};
    std::wstring text = L"Nothing captured yet\n";
    for (int id = 0; id < kLineCount; ++id) {
        text += lines[id];
        for (const HotkeySetting& hotkey : hotkeys) {
            // The id doubles as the index into the lines, so hotkeys may come in any order.
            if (hotkey.hotkeyid != id) continue;
            const std::wstring keys = HotkeyText(hotkey);
            if (!keys.empty()) text += L" (" + keys + L", also from other programs)";
            // The first entry with this id decides, even one that is off and adds nothing.
            break;
        }
        // Ids 0 and 1 end in a comma, id 2 in the full stop: the three lines read as one sentence.
        text += id + 1 < kLineCount ? L",\n" : L".\n";
    }
    text += L"Hotkeys are set with the Settings button.";
    return text;
}

std::wstring EmptyFavoritesText()
{
    return L"No favorites yet. Capture something, then keep it here with the star button (Ctrl+D).";
}

} // namespace frame
