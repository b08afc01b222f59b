// The settings dialog and the duplicate-hotkeys notice, driven through their own modal loops.
#include "hotkeys/DuplicateHotkeysDialog.h"
#include "hotkeys/EnvironmentDialog.h"
#include "hotkeys/HotkeyRegistry.h"
#include "tests/ModalDriver.h"
#include "tests/hotkeys/HotkeyTestSupport.h"

#include <gtest/gtest.h>

namespace {

using Ids = decltype(CEnvironmentDialog::kControlIds);
const Ids& kIds = CEnvironmentDialog::kControlIds;

int Check(HWND dialog, int id) { return static_cast<int>(::SendDlgItemMessageW(dialog, id, BM_GETCHECK, 0, 0)); }
int Selection(HWND dialog, int id) { return static_cast<int>(::SendDlgItemMessageW(dialog, id, CB_GETCURSEL, 0, 0)); }
void Tick(HWND dialog, int id) { ::SendDlgItemMessageW(dialog, id, BM_SETCHECK, BST_CHECKED, 0); }
void Select(HWND dialog, int id, int index) { ::SendDlgItemMessageW(dialog, id, CB_SETCURSEL, index, 0); }

class HotkeyDialogs : public ::testing::Test {
protected:
    void SetUp() override { hotkeys = {DefaultHotkey(0), DefaultHotkey(1), DefaultHotkey(2)}; }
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
    bool stillOpenAfterEscape = false;
    const INT_PTR result = RunEnvironmentDialog({
        [&](HWND dialog) {
            for (int row = 0; row < 3; ++row) {
                for (int column = 0; column < 5; ++column) EXPECT_EQ(BST_UNCHECKED, Check(dialog, kIds[row][column]));
                const HWND keys = ::GetDlgItem(dialog, kIds[row][5]);
                EXPECT_EQ(46, ::SendMessageW(keys, CB_GETCOUNT, 0, 0));
                EXPECT_EQ(0, Selection(dialog, kIds[row][5])) << "no key stored: entry \"0\"";
                wchar_t text[8] = L"";
                ::SendMessageW(keys, CB_GETLBTEXT, 20, reinterpret_cast<LPARAM>(text));
                EXPECT_STREQ(L"A", text);
            }
            EXPECT_EQ(nullptr, ::GetWindow(dialog, GW_OWNER));
            EXPECT_NE(std::wstring::npos, test::DialogTexts(dialog).find(L"|OK|Environment|Hot keys|"))
                << "the label above the rows";
            test::PressEscape(dialog);
            return true;
        },
        [&](HWND dialog) {
            stillOpenAfterEscape = ::IsWindowVisible(dialog) != FALSE;
            Tick(dialog, IDC_ENABLE_FULLSCREEN);
            Tick(dialog, IDC_CTRL_FULLSCREEN);
            Select(dialog, IDC_KEY_FULLSCREEN, 14); // F5
            test::ClickButton(dialog, IDOK);
            return true;
        },
    });
    EXPECT_TRUE(stillOpenAfterEscape);
    EXPECT_EQ(IDOK, result);
    EXPECT_EQ(test::Hotkey(0, 1, 1, 0, 0, 0, 14), hotkeys[0]);
    EXPECT_EQ(test::Hotkey(1, 0, 0, 0, 0, 0, 0), hotkeys[1]) << "the key list's entry is taken as it is";
    EXPECT_TRUE(probe.IsTaken(MOD_CONTROL, VK_F5));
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
    bool noticeOpenAfterEscape = false;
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
            test::PressEscape(notice);
            return true;
        },
        [&](HWND notice) {
            noticeOpenAfterEscape = notice != settings && ::IsWindowVisible(notice);
            test::ClickButton(notice, IDOK);
            return true;
        },
    });
    EXPECT_TRUE(settingsOpenUnderNotice);
    EXPECT_TRUE(noticeOpenAfterEscape);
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
    EXPECT_EQ((std::vector<std::wstring>{L"CaptureFullScreen", L"CaptureRegion", L"CaptureWindow"}), listed);
}

} // namespace
