#include "controls/AboutDialog.h"

#include "tests/ModalDriver.h"

#include <gtest/gtest.h>

namespace {

TEST(AboutDialog, ShowsVersionAndHistoryAndClosesOnlyOnOK)
{
    std::wstring caption, version;
    std::vector<std::wstring> history;
    bool openAfterEscape = false;
    LONG style = 0, exStyle = 0;
    test::ModalDriver driver({
        [&](HWND dialog) {
            wchar_t text[64] = L"";
            ::GetWindowTextW(dialog, text, 64);
            caption = text;
            ::GetDlgItemTextW(dialog, IDC_VERSION_TEXT, text, 64);
            version = text;
            history = test::ListBoxItems(::GetDlgItem(dialog, IDC_HISTORY_LIST));
            style = ::GetWindowLongW(dialog, GWL_STYLE);
            exStyle = ::GetWindowLongW(dialog, GWL_EXSTYLE);
            test::PressEscape(dialog);
            return true;
        },
        [&](HWND dialog) {
            openAfterEscape = ::IsWindowVisible(dialog) != FALSE;
            test::ClickButton(dialog, IDOK);
            return true;
        },
    });
    ShowAboutDialog(nullptr);
    EXPECT_TRUE(driver.AllStepsDone());
    EXPECT_FALSE(driver.TimedOut());
    EXPECT_TRUE(driver.unexpected.empty());
    EXPECT_EQ(L"About Kestrava", caption);
    EXPECT_EQ(L"Kestrava, Version 1.0", version);
    EXPECT_EQ((std::vector<std::wstring>{L"Released 1.0 version - 2015-11-06", L"Started to build - 2015-09-18",
                  L"Started to learn WTL - 2015-09-05"}),
        history);
    EXPECT_TRUE(openAfterEscape);
    EXPECT_EQ(0, style & WS_SYSMENU) << "no close box";
    EXPECT_NE(0, exStyle & WS_EX_TOOLWINDOW);
}

} // namespace
