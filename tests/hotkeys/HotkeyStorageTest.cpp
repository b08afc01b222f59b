// Loading, registering, saving and unregistering the hotkeys through the frame's creation and
// destruction, against a real imagedata.db in a private working directory.
#include "app/Session.h"
#include "hotkeys/HotkeyRegistry.h"
#include "res/resource.h"
#include "settings/Settings.h"
#include "tests/ModalDriver.h"
#include "tests/TestSupport.h"
#include "tests/hotkeys/HotkeyTestSupport.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

using test::HotkeyRow;

using test::kCreateHotkeyTable;

// One row of tbl_hotkey as an INSERT statement.
std::string InsertRow(int hotkeyid, int enable, int ctrl, int shift, int alt, int windows, int key)
{
    return test::InsertHotkeySql(test::Hotkey(hotkeyid, enable, ctrl, shift, alt, windows, key));
}

class HotkeyStorage : public ::testing::Test {
protected:
    // Creates the frame; any dialog shown meanwhile is recorded by the driver.
    void CreateFrame(std::vector<test::ModalDriver::Step> steps = {})
    {
        test::ModalDriver driver(std::move(steps));
        session = std::make_unique<app::Session>();
        ASSERT_NE(nullptr, session->Start());
        EXPECT_TRUE(driver.AllStepsDone());
        EXPECT_FALSE(driver.TimedOut());
        unexpectedDialogs = driver.unexpected;
    }
    void DestroyFrame()
    {
        if (session && session->Frame().Handle()) session->Frame().DestroyWindow();
        test::PumpMessages();
        session.reset();
    }
    void TearDown() override { DestroyFrame(); }

    test::TempWorkDir workDir;
    HotkeyList& Hotkeys() { return session->Hotkeys(); }

    std::unique_ptr<app::Session> session;
    std::vector<std::wstring> unexpectedDialogs;
    test::HotkeyProbe probe;
};

TEST_F(HotkeyStorage, FirstStartWritesThreeDisabledRowsAndRegistersNothing)
{
    CreateFrame();
    EXPECT_TRUE(unexpectedDialogs.empty()) << "no notice on a first start";
    const std::vector<HotkeyRow> expected = {{1, 0, 0, 0, 0, 0, 0, -1}, {2, 1, 0, 0, 0, 0, 0, -1}, {3, 2, 0, 0, 0, 0, 0, -1}};
    EXPECT_EQ(expected, test::ReadHotkeyRows());
    ASSERT_EQ(4u, Hotkeys().size());
    for (int id = 0; id < 4; ++id) EXPECT_EQ(DefaultHotkey(id), Hotkeys()[static_cast<size_t>(id)]);

    // A normal close with nothing changed leaves the file as it was.
    const std::string before = test::ReadDatabaseBytes();
    DestroyFrame();
    EXPECT_EQ(before, test::ReadDatabaseBytes());
}

TEST_F(HotkeyStorage, ReadsRowsInIdOrderRegistersTheEnabledAndSavesChangesOnClose)
{
    ASSERT_TRUE(test::ExecSql(std::string(kCreateHotkeyTable) + InsertRow(2, 0, 1, 1, 0, 0, 22) + InsertRow(0, 1, 1, 0, 0, 0, 14) +
        InsertRow(1, 1, 0, 0, 1, 0, 30)));
    CreateFrame();
    EXPECT_TRUE(unexpectedDialogs.empty());
    ASSERT_EQ(4u, Hotkeys().size());
    EXPECT_EQ(test::Hotkey(0, 1, 1, 0, 0, 0, 14), Hotkeys()[0]);
    EXPECT_EQ(test::Hotkey(1, 1, 0, 0, 1, 0, 30), Hotkeys()[1]);
    EXPECT_EQ(test::Hotkey(2, 0, 1, 1, 0, 0, 22), Hotkeys()[2]);
    EXPECT_EQ(3u, test::ReadHotkeyRows().size()) << "nothing inserted";

    EXPECT_TRUE(probe.IsTaken(MOD_CONTROL, VK_F5));
    EXPECT_TRUE(probe.IsTaken(MOD_ALT, 'K'));
    EXPECT_FALSE(probe.IsTaken(MOD_CONTROL | MOD_SHIFT, 'C')) << "an off hotkey is not registered";

    Hotkeys()[2].enablehotkey = 1;
    Hotkeys()[0].key = 10;
    DestroyFrame();
    EXPECT_FALSE(probe.IsTaken(MOD_CONTROL, VK_F5));
    EXPECT_FALSE(probe.IsTaken(MOD_ALT, 'K'));
    EXPECT_FALSE(probe.IsTaken(MOD_CONTROL | MOD_SHIFT, 'C'));
    const std::vector<HotkeyRow> expected = {{1, 2, 1, 1, 1, 0, 0, 22}, {2, 0, 1, 1, 0, 0, 0, 10}, {3, 1, 1, 0, 0, 1, 0, 30}};
    EXPECT_EQ(expected, test::ReadHotkeyRows());
}

TEST_F(HotkeyStorage, RowsOutsideTheModelAreLeftAsideAndMissingOnesWritten)
{
    ASSERT_TRUE(test::ExecSql(std::string(kCreateHotkeyTable) + InsertRow(7, 1, 1, 0, 0, 0, 3) + InsertRow(1, 1, 1, 0, 0, 0, 99) +
        InsertRow(1, 1, 0, 0, 1, 0, 5) + InsertRow(-1, 1, 0, 0, 0, 0, 0)));
    CreateFrame();
    EXPECT_TRUE(unexpectedDialogs.empty());
    ASSERT_EQ(4u, Hotkeys().size());
    EXPECT_EQ(DefaultHotkey(0), Hotkeys()[0]);
    EXPECT_EQ(test::Hotkey(1, 0, 1, 0, 0, 0, -1), Hotkeys()[1]) << "the first id-1 row, without its bad key";
    EXPECT_EQ(DefaultHotkey(2), Hotkeys()[2]);
    const std::vector<HotkeyRow> expected = {{1, 7, 1, 1, 0, 0, 0, 3}, {2, 1, 1, 1, 0, 0, 0, 99}, {3, 1, 1, 0, 0, 1, 0, 5},
        {4, -1, 1, 0, 0, 0, 0, 0}, {5, 0, 0, 0, 0, 0, 0, -1}, {6, 2, 0, 0, 0, 0, 0, -1}};
    EXPECT_EQ(expected, test::ReadHotkeyRows());
    EXPECT_FALSE(probe.IsTaken(MOD_CONTROL, 'D'));
}

TEST_F(HotkeyStorage, AnUnreadableTableGivesDefaultsAndIsNotOverwritten)
{
    ASSERT_TRUE(test::ExecSql("CREATE TABLE tbl_hotkey(id INTEGER PRIMARY KEY, other TEXT);"
                              "INSERT INTO tbl_hotkey(other) VALUES('kept');"));
    CreateFrame();
    EXPECT_TRUE(unexpectedDialogs.empty());
    EXPECT_NE(L"", session->Database().lastError) << "the failed read is recorded";
    ASSERT_EQ(4u, Hotkeys().size());
    for (int id = 0; id < 4; ++id) EXPECT_EQ(DefaultHotkey(id), Hotkeys()[static_cast<size_t>(id)]);
    const std::string before = test::ReadDatabaseBytes();
    DestroyFrame();
    EXPECT_EQ(before, test::ReadDatabaseBytes());
}

TEST_F(HotkeyStorage, RefusedHotkeysAtStartAreListedInTheNotice)
{
    // Rows 0 and 2 share Ctrl+Shift+K; Ctrl+F7 (row 1) is held by someone else.
    ASSERT_TRUE(probe.Hold(MOD_CONTROL, VK_F7));
    ASSERT_TRUE(test::ExecSql(std::string(kCreateHotkeyTable) + InsertRow(0, 1, 1, 1, 0, 0, 30) + InsertRow(1, 1, 1, 0, 0, 0, 16) +
        InsertRow(2, 1, 1, 1, 0, 0, 30)));
    std::vector<std::wstring> listed;
    std::wstring texts;
    BOOL frameVisible = TRUE;
    CreateFrame({[&](HWND notice) {
        frameVisible = ::IsWindowVisible(::FindWindowW(L"CKVFrameWnd", nullptr));
        texts = test::DialogTexts(notice);
        listed = test::ListBoxItems(::GetDlgItem(notice, IDC_FAILED_HOTKEYS));
        test::ClickButton(notice, IDOK);
        return true;
    }});
    EXPECT_NE(std::wstring::npos, texts.find(L"Duplicate Hotkeys!  You should set hotkeys again!"));
    EXPECT_EQ((std::vector<std::wstring>{L"CaptureRegion", L"CaptureWindow"}), listed);
    EXPECT_EQ(FALSE, frameVisible) << "the notice comes before the window shows";
    // Both stay enabled, and the lower id works.
    EXPECT_EQ(1, Hotkeys()[1].enablehotkey);
    EXPECT_EQ(1, Hotkeys()[2].enablehotkey);
    EXPECT_FALSE(::RegisterHotKey(probe.Handle(), 0x7001, MOD_CONTROL | MOD_SHIFT, 'K'));
}

TEST_F(HotkeyStorage, OkInTheSettingsWritesTheRowsAtOnceAndTheSessionsEndWritesLaterChanges)
{
    CreateFrame();
    {
        test::ModalDriver driver({[](HWND dialog) {
            ::SendDlgItemMessageW(dialog, IDC_ENABLE_REGION, BM_SETCHECK, BST_CHECKED, 0);
            ::SendDlgItemMessageW(dialog, IDC_ALT_REGION, BM_SETCHECK, BST_CHECKED, 0);
            ::SendDlgItemMessageW(dialog, IDC_KEY_REGION, CB_SELECTSTRING, static_cast<WPARAM>(-1),
                reinterpret_cast<LPARAM>(L"F6"));
            test::ClickButton(dialog, IDOK);
            return true;
        }});
        session->Frame().ShowEnvironmentDialog();
        EXPECT_TRUE(driver.AllStepsDone());
    }
    // In the file while the frame lives: a kill from here on keeps it. The rows left alone still have
    // no key ("(none)" in their lists).
    const std::vector<HotkeyRow> afterOk = {{1, 0, 0, 0, 0, 0, 0, -1}, {2, 1, 0, 0, 0, 0, 0, -1}, {3, 2, 1, 0, 0, 1, 0, 15}};
    EXPECT_EQ(afterOk, test::ReadHotkeyRows());
    EXPECT_TRUE(probe.IsTaken(MOD_ALT, VK_F6));
    EXPECT_FALSE(test::ExecSql("SELECT 1 FROM tbl_setting;")) << "rows that hold it all need no settings";

    // The session ends: the frame is not destroyed, but what it holds is written before it may go.
    Hotkeys()[0] = test::Hotkey(0, 1, 1, 1, 0, 0, 20);
    EXPECT_EQ(TRUE, session->Frame().SendMessage(WM_QUERYENDSESSION, 0, ENDSESSION_LOGOFF)) << "the session may end";
    const std::vector<HotkeyRow> atQuery = {{1, 0, 1, 1, 1, 0, 0, 20}, {2, 1, 0, 0, 0, 0, 0, -1}, {3, 2, 1, 0, 0, 1, 0, 15}};
    EXPECT_EQ(atQuery, test::ReadHotkeyRows());
    Hotkeys()[1] = test::Hotkey(1, 1, 0, 0, 0, 1, 10);
    session->Frame().SendMessage(WM_ENDSESSION, TRUE, ENDSESSION_LOGOFF);
    const std::vector<HotkeyRow> atEnd = {{1, 0, 1, 1, 1, 0, 0, 20}, {2, 1, 1, 0, 0, 0, 1, 10}, {3, 2, 1, 0, 0, 1, 0, 15}};
    EXPECT_EQ(atEnd, test::ReadHotkeyRows());
}

TEST_F(HotkeyStorage, WhatARowCannotHoldIsKeptInTheSettingsAndTheRowsKeepTheirForm)
{
    CreateFrame();
    {
        test::ModalDriver driver({[](HWND dialog) {
            const auto choose = [dialog](int id, const wchar_t* key) {
                ::SendDlgItemMessageW(dialog, id, CB_SELECTSTRING, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(key));
            };
            ::SendDlgItemMessageW(dialog, IDC_ENABLE_FULLSCREEN, BM_SETCHECK, BST_CHECKED, 0);
            choose(IDC_KEY_FULLSCREEN, L"Print Screen");
            ::SendDlgItemMessageW(dialog, IDC_ENABLE_REPEAT_REGION, BM_SETCHECK, BST_CHECKED, 0);
            ::SendDlgItemMessageW(dialog, IDC_CTRL_REPEAT_REGION, BM_SETCHECK, BST_CHECKED, 0);
            ::SendDlgItemMessageW(dialog, IDC_SHIFT_REPEAT_REGION, BM_SETCHECK, BST_CHECKED, 0);
            choose(IDC_KEY_REPEAT_REGION, L"R");
            test::ClickButton(dialog, IDOK);
            return true;
        }});
        session->Frame().ShowEnvironmentDialog();
        EXPECT_TRUE(driver.AllStepsDone());
    }
    // Three rows, each as every reader of the file knows them; the full-screen row is off without a key.
    const std::vector<HotkeyRow> rows = {{1, 0, 0, 0, 0, 0, 0, -1}, {2, 1, 0, 0, 0, 0, 0, -1}, {3, 2, 0, 0, 0, 0, 0, -1}};
    EXPECT_EQ(rows, test::ReadHotkeyRows());
    EXPECT_EQ(L"1,0,0,0,0,44", settings::ReadSetting(session->Database(), "hotkey.capturefullscreen"));
    EXPECT_EQ(L"1,1,1,0,0,82", settings::ReadSetting(session->Database(), "hotkey.repeatlastregion"));
    EXPECT_EQ(L"none", settings::ReadSetting(session->Database(), "hotkey.capturewindow", L"none"));
    EXPECT_TRUE(probe.IsTaken(0, VK_SNAPSHOT));
    EXPECT_TRUE(probe.IsTaken(MOD_CONTROL | MOD_SHIFT, 'R'));

    // The next start reads them back and registers them.
    DestroyFrame();
    EXPECT_FALSE(probe.IsTaken(0, VK_SNAPSHOT));
    CreateFrame();
    EXPECT_EQ(test::Hotkey(0, 1, 0, 0, 0, 0, KeyIndexForCode(VK_SNAPSHOT)), Hotkeys()[0]);
    EXPECT_EQ(test::Hotkey(3, 1, 1, 1, 0, 0, KeyIndexForCode('R')), Hotkeys()[3]);
    EXPECT_TRUE(probe.IsTaken(0, VK_SNAPSHOT));
    EXPECT_TRUE(probe.IsTaken(MOD_CONTROL | MOD_SHIFT, 'R'));
    DestroyFrame();
    EXPECT_EQ(rows, test::ReadHotkeyRows()) << "an unchanged list is not written";

    // Another program gave the row a key meanwhile: the row is what counts now, and the next save
    // clears what was kept for it.
    ASSERT_TRUE(test::ExecSql("UPDATE tbl_hotkey SET enablehotkey = 1, ctrl = 1, key = 14 WHERE hotkeyid = 0;"));
    CreateFrame();
    EXPECT_EQ(test::Hotkey(0, 1, 1, 0, 0, 0, 14), Hotkeys()[0]);
    EXPECT_TRUE(probe.IsTaken(MOD_CONTROL, VK_F5));
    EXPECT_FALSE(probe.IsTaken(0, VK_SNAPSHOT));
    Hotkeys()[0].key = -1;
    Hotkeys()[0].enablehotkey = 0;
    DestroyFrame();
    CreateFrame();
    EXPECT_EQ(L"", settings::ReadSetting(session->Database(), "hotkey.capturefullscreen", L"none"));
    EXPECT_EQ(test::Hotkey(0, 0, 1, 0, 0, 0, -1), Hotkeys()[0]) << "no key: the old combination does not return";
}

TEST_F(HotkeyStorage, ASaveThatFailsKeepsNoRowOfItIsToldAfterOkAndIsTriedAgainOnClose)
{
    CreateFrame();
    // The last row's update fails once; the first two rows must not be kept without it.
    ASSERT_TRUE(test::ExecSql("CREATE TABLE refuse(once INTEGER); INSERT INTO refuse VALUES(1);"
                              "CREATE TRIGGER refuse_last BEFORE UPDATE ON tbl_hotkey WHEN new.hotkeyid = 2 "
                              "AND (SELECT count(*) FROM refuse) > 0 BEGIN SELECT RAISE(ABORT, 'refused'); END;"));
    for (HotkeySetting& setting : Hotkeys()) setting = test::Hotkey(setting.hotkeyid, 1, 1, 0, 0, 0, 10 + setting.hotkeyid);
    const size_t errorsBefore = session->Database().lastError.size();
    session->Frame().SendMessage(WM_QUERYENDSESSION, 0, 0);
    EXPECT_GT(session->Database().lastError.size(), errorsBefore) << "the failure is recorded";
    const std::vector<HotkeyRow> untouched = {{1, 0, 0, 0, 0, 0, 0, -1}, {2, 1, 0, 0, 0, 0, 0, -1}, {3, 2, 0, 0, 0, 0, 0, -1}};
    EXPECT_EQ(untouched, test::ReadHotkeyRows());

    // Through the settings dialog's OK the failure is told.
    std::wstring notice;
    {
        test::ModalDriver driver({[](HWND dialog) {
                                      test::ClickButton(dialog, IDOK);
                                      return true;
                                  },
            [&](HWND box) {
                notice = test::DialogTexts(box);
                test::ClickButton(box, IDOK);
                return true;
            }});
        session->Frame().ShowEnvironmentDialog();
        EXPECT_TRUE(driver.AllStepsDone());
    }
    EXPECT_NE(std::wstring::npos, notice.find(L"The hotkey settings could not be saved.")) << testing::PrintToString(notice);
    EXPECT_NE(std::wstring::npos, notice.find(L"SQLITE_CONSTRAINT")) << "with the reason";
    EXPECT_EQ(untouched, test::ReadHotkeyRows());

    ASSERT_TRUE(test::ExecSql("DELETE FROM refuse;"));
    DestroyFrame();
    const std::vector<HotkeyRow> saved = {{1, 0, 1, 1, 0, 0, 0, 10}, {2, 1, 1, 1, 0, 0, 0, 11}, {3, 2, 1, 1, 0, 0, 0, 12}};
    EXPECT_EQ(saved, test::ReadHotkeyRows());
}

TEST(HotkeyRegistry, RegistersEnabledRecordsWithTheirKeyAndModifiers)
{
    test::HotkeyProbe target, probe;
    HotkeyList list;
    std::vector<std::wstring> failed;
    EXPECT_EQ(2, RegisterAllHotkeys(target.Handle(), list, failed));

    const struct {
        HotkeySetting setting;
        UINT modifiers, code;
    } cases[] = {
        {test::Hotkey(0, 1, 0, 0, 0, 0, 10), 0, VK_F1},
        {test::Hotkey(1, 1, 1, 1, 1, 0, 19), MOD_CONTROL | MOD_SHIFT | MOD_ALT, VK_F10},
        {test::Hotkey(2, 1, 0, 1, 0, 0, 20), MOD_SHIFT, 'A'},
    };
    for (const auto& c : cases) list.push_back(c.setting);
    EXPECT_EQ(1, RegisterAllHotkeys(target.Handle(), list, failed));
    EXPECT_TRUE(failed.empty());
    for (const auto& c : cases) EXPECT_TRUE(probe.IsTaken(c.modifiers, c.code)) << c.setting.key;
    UnregisterAllHotkeys(target.Handle(), list);
    for (const auto& c : cases) EXPECT_FALSE(probe.IsTaken(c.modifiers, c.code)) << c.setting.key;

    // Same combination twice: the higher id is refused, and both stay enabled.
    list = {test::Hotkey(0, 1, 1, 0, 0, 0, 14), test::Hotkey(1, 0, 0, 0, 0, 0, 14),
        test::Hotkey(2, 1, 1, 0, 0, 0, 14)};
    EXPECT_EQ(3, RegisterAllHotkeys(target.Handle(), list, failed));
    EXPECT_EQ(std::vector<std::wstring>{L"CaptureRegion"}, failed);
    EXPECT_EQ(1, list[2].enablehotkey);
    UnregisterAllHotkeys(target.Handle(), list);
    EXPECT_FALSE(probe.IsTaken(MOD_CONTROL, VK_F5));
}

} // namespace
