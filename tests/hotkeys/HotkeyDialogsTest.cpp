// The settings dialog and the duplicate-hotkeys notice, driven through their own modal loops.
#include "hotkeys/DuplicateHotkeysDialog.h"
#include "hotkeys/EnvironmentDialog.h"
#include "hotkeys/HotkeyRegistry.h"
#include "tests/ModalDriver.h"
#include "tests/hotkeys/HotkeyTestSupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <set>

namespace {

using Ids = decltype(CEnvironmentDialog::kControlIds);
// The control ids form a table: the row is the hotkey id, columns 0 to 4 are the boxes for
// enabled, Ctrl, Shift, Alt and Windows, and column 5 is the key list, whose selection is the key
// index.
const Ids& kIds = CEnvironmentDialog::kControlIds;

int Check(HWND dialog, int id) { return static_cast<int>(::SendDlgItemMessageW(dialog, id, BM_GETCHECK, 0, 0)); }
// The key index of the key list's chosen entry.
int Selection(HWND dialog, int id)
{
    const LRESULT entry = ::SendDlgItemMessageW(dialog, id, CB_GETCURSEL, 0, 0);
    return static_cast<int>(::SendDlgItemMessageW(dialog, id, CB_GETITEMDATA, static_cast<WPARAM>(entry), 0));
}
std::vector<std::wstring> ComboBoxItems(HWND list)
{
    std::vector<std::wstring> items;
    const int count = static_cast<int>(::SendMessageW(list, CB_GETCOUNT, 0, 0));
    for (int entry = 0; entry < count; ++entry) {
        wchar_t text[32] = L"";
        ::SendMessageW(list, CB_GETLBTEXT, entry, reinterpret_cast<LPARAM>(text));
        items.push_back(text);
    }
    return items;
}
void Tick(HWND dialog, int id) { ::SendDlgItemMessageW(dialog, id, BM_SETCHECK, BST_CHECKED, 0); }
// Chooses the entry of key index `key` (-1: "(none)") in the key list `id`, as a user would pick it.
void Select(HWND dialog, int id, int key)
{
    const HWND list = ::GetDlgItem(dialog, id);
    const int count = static_cast<int>(::SendMessageW(list, CB_GETCOUNT, 0, 0));
    for (int entry = 0; entry < count; ++entry) {
        if (static_cast<int>(::SendMessageW(list, CB_GETITEMDATA, entry, 0)) == key) {
            ::SendMessageW(list, CB_SETCURSEL, entry, 0);
            return;
        }
    }
    ADD_FAILURE() << "no entry for key " << key;
}
std::wstring SelectedText(HWND dialog, int id)
{
    wchar_t text[32] = L"";
    ::GetDlgItemTextW(dialog, id, text, 32);
    return text;
}

class HotkeyDialogs : public ::testing::Test {
protected:
    void SetUp() override { hotkeys = {DefaultHotkey(0), DefaultHotkey(1), DefaultHotkey(2), DefaultHotkey(3)}; }
    void TearDown() override { UnregisterAllHotkeys(hotkeyWindow.Handle(), hotkeys); }
    INT_PTR RunEnvironmentDialog(std::vector<test::ModalDriver::Step> steps)
    {
        test::ModalDriver driver(std::move(steps));
        CEnvironmentDialog dialog(hotkeyWindow.Handle(), hotkeys);
        const INT_PTR result = dialog.DoModal(nullptr);
        EXPECT_TRUE(driver.AllStepsDone());
        EXPECT_FALSE(driver.TimedOut());
        EXPECT_TRUE(driver.unexpected.empty());
        return result;
    }

    test::HotkeyProbe hotkeyWindow, probe;
    HotkeyList hotkeys;
};

TEST_F(HotkeyDialogs, SettingsAfterAFirstStartThenCtrlF5ForTheFullScreen)
{
    std::wstring caption;
    std::vector<std::wstring> entries;
    const INT_PTR result = RunEnvironmentDialog({
        [&](HWND dialog) {
            for (int row = 0; row < 4; ++row) {
                for (int column = 0; column < 5; ++column) EXPECT_EQ(BST_UNCHECKED, Check(dialog, kIds[row][column]));
                const HWND keys = ::GetDlgItem(dialog, kIds[row][5]);
                EXPECT_EQ(kKeyCount + 1, ::SendMessageW(keys, CB_GETCOUNT, 0, 0));
                EXPECT_EQ(L"(none)", SelectedText(dialog, kIds[row][5])) << "no key stored";
            }
            entries = ComboBoxItems(::GetDlgItem(dialog, IDC_KEY_FULLSCREEN));
            wchar_t text[64] = L"";
            ::GetWindowTextW(dialog, text, 64);
            caption = text;
            EXPECT_NE(std::wstring::npos,
                test::DialogTexts(dialog).find(L"Capture full screen|Ctrl|Shift|Alt|Windows|(none)|Capture window|"))
                << test::DialogTexts(dialog);
            EXPECT_NE(std::wstring::npos, test::DialogTexts(dialog).find(L"|Repeat last region|Ctrl|Shift|Alt|Windows|(none)|"));
            EXPECT_NE(std::wstring::npos, test::DialogTexts(dialog).find(L"|Environment|Hot keys|"))
                << "the label above the rows";
            Tick(dialog, IDC_ENABLE_FULLSCREEN);
            Tick(dialog, IDC_CTRL_FULLSCREEN);
            Select(dialog, IDC_KEY_FULLSCREEN, 14); // F5
            test::ClickButton(dialog, IDOK);
            return true;
        },
    });
    EXPECT_EQ(IDOK, result);
    EXPECT_EQ(L"Kestrava settings", caption);
    // Every key once, the function keys together.
    ASSERT_EQ(static_cast<size_t>(kKeyCount + 1), entries.size());
    EXPECT_EQ(std::set<std::wstring>(entries.begin(), entries.end()).size(), entries.size());
    EXPECT_EQ((std::vector<std::wstring>{L"(none)", L"0"}), std::vector<std::wstring>(entries.begin(), entries.begin() + 2));
    EXPECT_EQ(L"F1", entries[11]);
    EXPECT_EQ(L"F12", entries[22]);
    EXPECT_EQ(L"F24", entries[34]);
    EXPECT_EQ(L"A", entries[35]);
    EXPECT_EQ(L"Print Screen", entries[61]);
    EXPECT_EQ(test::Hotkey(0, 1, 1, 0, 0, 0, 14), hotkeys[0]);
    EXPECT_EQ(DefaultHotkey(1), hotkeys[1]) << "no key: still none";
    EXPECT_TRUE(probe.IsTaken(MOD_CONTROL, VK_F5));
}

TEST_F(HotkeyDialogs, EscapeCancelAndTheCloseBoxChangeNothing)
{
    hotkeys[0] = test::Hotkey(0, 1, 1, 0, 0, 0, 14);
    std::vector<std::wstring> failed;
    ASSERT_EQ(1, RegisterAllHotkeys(hotkeyWindow.Handle(), hotkeys, failed));
    const HotkeyList before = hotkeys;
    const std::function<void(HWND)> ways[] = {
        [](HWND dialog) { test::PressEscape(dialog); },
        [](HWND dialog) { test::ClickButton(dialog, IDCANCEL); },
        [](HWND dialog) { ::PostMessageW(dialog, WM_SYSCOMMAND, SC_CLOSE, 0); },
    };
    for (const auto& close : ways) {
        const INT_PTR result = RunEnvironmentDialog({[&](HWND dialog) {
            Tick(dialog, IDC_ENABLE_WINDOW);
            Select(dialog, IDC_KEY_WINDOW, 48); // Print Screen
            ::SendDlgItemMessageW(dialog, IDC_CTRL_FULLSCREEN, BM_SETCHECK, BST_UNCHECKED, 0);
            close(dialog);
            return true;
        }});
        EXPECT_EQ(IDCANCEL, result);
        EXPECT_EQ(before, hotkeys);
        EXPECT_TRUE(probe.IsTaken(MOD_CONTROL, VK_F5)) << "still registered";
        EXPECT_FALSE(probe.IsTaken(0, VK_SNAPSHOT));
    }
}

TEST_F(HotkeyDialogs, TheKeysPeoplePressForScreenshotsAndTheFourthHotkey)
{
    HWND settings = nullptr;
    RunEnvironmentDialog({[&](HWND dialog) {
        settings = dialog;
        Tick(dialog, IDC_ENABLE_FULLSCREEN);
        Select(dialog, IDC_KEY_FULLSCREEN, 48); // Print Screen alone
        Tick(dialog, IDC_ENABLE_WINDOW);
        Tick(dialog, IDC_ALT_WINDOW);
        Select(dialog, IDC_KEY_WINDOW, 48); // Alt+Print Screen
        Tick(dialog, IDC_ENABLE_REGION);
        Tick(dialog, IDC_SHIFT_REGION);
        Select(dialog, IDC_KEY_REGION, 47); // Shift+F12
        Tick(dialog, IDC_ENABLE_REPEAT_REGION);
        Tick(dialog, IDC_CTRL_REPEAT_REGION);
        Tick(dialog, IDC_SHIFT_REPEAT_REGION);
        Select(dialog, IDC_KEY_REPEAT_REGION, 37); // Ctrl+Shift+R
        test::ClickButton(dialog, IDOK);
        return true;
    }});
    EXPECT_EQ(test::Hotkey(0, 1, 0, 0, 0, 0, 48), hotkeys[0]);
    EXPECT_EQ(test::Hotkey(3, 1, 1, 1, 0, 0, 37), hotkeys[3]);
    EXPECT_TRUE(probe.IsTaken(0, VK_SNAPSHOT));
    EXPECT_TRUE(probe.IsTaken(MOD_ALT, VK_SNAPSHOT));
    EXPECT_TRUE(probe.IsTaken(MOD_SHIFT, VK_F12));
    EXPECT_TRUE(probe.IsTaken(MOD_CONTROL | MOD_SHIFT, 'R'));

    // Shown again as chosen; a ticked row left on "(none)" is off.
    RunEnvironmentDialog({[&](HWND dialog) {
        EXPECT_EQ(L"Print Screen", SelectedText(dialog, IDC_KEY_FULLSCREEN));
        EXPECT_EQ(BST_CHECKED, Check(dialog, IDC_ALT_WINDOW));
        EXPECT_EQ(L"F12", SelectedText(dialog, IDC_KEY_REGION));
        EXPECT_EQ(L"R", SelectedText(dialog, IDC_KEY_REPEAT_REGION));
        Select(dialog, IDC_KEY_REPEAT_REGION, -1);
        test::ClickButton(dialog, IDOK);
        return true;
    }});
    EXPECT_EQ(test::Hotkey(3, 0, 1, 1, 0, 0, -1), hotkeys[3]);
    EXPECT_FALSE(probe.IsTaken(MOD_CONTROL | MOD_SHIFT, 'R'));
}

TEST_F(HotkeyDialogs, SettingsShowEachRecordInTheRowOfItsId)
{
    hotkeys = {test::Hotkey(0, 0, 1, 0, 0, 1, 45), test::Hotkey(1, 1, 0, 1, 0, 0, 10),
        test::Hotkey(2, 1, 0, 0, 1, 0, 3)};
    RunEnvironmentDialog({[&](HWND dialog) {
        const int expected[3][6] = {{0, 1, 0, 0, 1, 45}, {1, 0, 1, 0, 0, 10}, {1, 0, 0, 1, 0, 3}};
        for (int row = 0; row < 3; ++row) {
            for (int column = 0; column < 5; ++column)
                EXPECT_EQ(expected[row][column], Check(dialog, kIds[row][column])) << row << "," << column;
            EXPECT_EQ(expected[row][5], Selection(dialog, kIds[row][5]));
        }
        test::ClickButton(dialog, IDOK);
        return true;
    }});
    // OK without changes registers what was shown.
    EXPECT_TRUE(probe.IsTaken(MOD_SHIFT, VK_F1));
    EXPECT_TRUE(probe.IsTaken(MOD_ALT, '3'));
    EXPECT_FALSE(probe.IsTaken(MOD_CONTROL | MOD_WIN, 'Z'));
}

TEST_F(HotkeyDialogs, SameCombinationTwiceShowsTheNoticeOverTheSettings)
{
    std::vector<std::wstring> listed;
    bool settingsOpenUnderNotice = false;
    HWND settings = nullptr;
    RunEnvironmentDialog({
        [&](HWND dialog) {
            settings = dialog;
            for (int row : {0, 1}) {
                Tick(dialog, kIds[row][0]);
                Tick(dialog, kIds[row][2]);
                Select(dialog, kIds[row][5], 30); // Shift+K twice
            }
            test::ClickButton(dialog, IDOK);
            return true;
        },
        [&](HWND notice) {
            if (notice == settings) return false; // not there yet
            settingsOpenUnderNotice = ::IsWindowVisible(settings) && !::IsWindowEnabled(settings);
            EXPECT_EQ(settings, ::GetWindow(notice, GW_OWNER));
            listed = test::ListBoxItems(::GetDlgItem(notice, IDC_FAILED_HOTKEYS));
            test::PressEscape(notice); // closes it, and the settings after it
            return true;
        },
    });
    EXPECT_TRUE(settingsOpenUnderNotice);
    EXPECT_EQ(std::vector<std::wstring>{L"CaptureWindow"}, listed);
    EXPECT_EQ(1, hotkeys[1].enablehotkey) << "the refused one stays enabled";
    EXPECT_TRUE(probe.IsTaken(MOD_SHIFT, 'K'));
}

TEST_F(HotkeyDialogs, NoticeListsTheNamesSorted)
{
    std::vector<std::wstring> listed;
    test::ModalDriver driver({[&](HWND notice) {
        listed = test::ListBoxItems(::GetDlgItem(notice, IDC_FAILED_HOTKEYS));
        test::ClickButton(notice, IDOK);
        return true;
    }});
    CDuplicateHotkeysDialog notice({L"CaptureWindow", L"CaptureRegion", L"CaptureFullScreen"});
    EXPECT_EQ(IDOK, notice.DoModal(nullptr));
    test::ModalDriver escape({[](HWND shown) {
        test::PressEscape(shown);
        return true;
    }});
    EXPECT_EQ(IDCANCEL, notice.DoModal(nullptr));
    EXPECT_TRUE(escape.AllStepsDone());
    EXPECT_EQ((std::vector<std::wstring>{L"CaptureFullScreen", L"CaptureRegion", L"CaptureWindow"}), listed);
}

} // namespace
