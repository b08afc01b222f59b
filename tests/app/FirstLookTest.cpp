#include "app/FirstLook.h"

#include <gtest/gtest.h>

namespace {

HotkeySetting Hotkey(int id, int enabled, int ctrl, int shift, int alt, int windows, int key)
{
    HotkeySetting hotkey = DefaultHotkey(id);
    hotkey.enablehotkey = enabled;
    hotkey.ctrl = ctrl;
    hotkey.shift = shift;
    hotkey.alt = alt;
    hotkey.windows = windows;
    hotkey.key = key;
    return hotkey;
}

TEST(FirstLook, HotkeyTexts)
{
    EXPECT_EQ(L"Ctrl+F5", frame::HotkeyText(Hotkey(0, 1, 1, 0, 0, 0, 14)));
    EXPECT_EQ(L"Ctrl+Shift+Alt+Win+K", frame::HotkeyText(Hotkey(0, 1, 1, 1, 1, 1, 30)));
    EXPECT_EQ(L"0", frame::HotkeyText(Hotkey(0, 1, 0, 0, 0, 0, 0)));
    EXPECT_EQ(L"", frame::HotkeyText(Hotkey(0, 0, 1, 0, 0, 0, 14))) << "off";
    EXPECT_EQ(L"", frame::HotkeyText(Hotkey(0, 1, 1, 0, 0, 0, -1))) << "no key";
    EXPECT_EQ(L"", frame::HotkeyText(Hotkey(0, 1, 1, 0, 0, 0, kKeyCount))) << "outside the table";
}

TEST(FirstLook, EmptyViewerNamesTheButtonsAndTheHotkeysSet)
{
    // The session's list, the fourth hotkey (repeat last region) included: it has no button line.
    const std::wstring none =
        frame::EmptyViewerText({DefaultHotkey(0), DefaultHotkey(1), DefaultHotkey(2), DefaultHotkey(3)});
    EXPECT_EQ(L"Nothing captured yet\n"
              L"The first button captures the full screen,\n"
              L"the second a window or control under the pointer,\n"
              L"the third a region you drag.\n"
              L"Hotkeys are set with the Settings button.",
        none);
    // Only the ones set, each on its own command's line, whatever the list's order.
    const std::wstring some =
        frame::EmptyViewerText({Hotkey(2, 1, 1, 1, 0, 0, 30), DefaultHotkey(0), Hotkey(1, 0, 1, 0, 0, 0, 14)});
    EXPECT_NE(std::wstring::npos, some.find(L"the third a region you drag (Ctrl+Shift+K, also from other programs)."));
    EXPECT_EQ(std::wstring::npos, some.find(L"F5"));
    EXPECT_NE(std::wstring::npos, some.find(L"captures the full screen,\n"));
}

} // namespace
