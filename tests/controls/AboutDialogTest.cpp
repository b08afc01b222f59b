/*
 * Drives the real About box and compares its texts with fixed strings, then checks that the
 * version resource of the running executable names the same version. ShowAboutDialog is modal, so
 * the ModalDriver step has to be set up first; it copies what the box shows into local variables
 * and closes it, and the assertions run afterwards.
 */
#include "controls/AboutDialog.h"

#include "kestrava_version.h"
#include "tests/ModalDriver.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

TEST(AboutDialog, ShowsVersionAndHistoryAndClosesOnEscape)
{
    std::wstring caption, version, texts;
    std::vector<std::wstring> history;
    LONG style = 0, exStyle = 0;
    test::ModalDriver driver({
        [&](HWND dialog) {
            wchar_t text[64] = L"";
            ::GetWindowTextW(dialog, text, 64);
            caption = text;
            ::GetDlgItemTextW(dialog, IDC_VERSION_TEXT, text, 64);
            version = text;
            texts = test::DialogTexts(dialog);
            history = test::ListBoxItems(::GetDlgItem(dialog, IDC_HISTORY_LIST));
            style = ::GetWindowLongW(dialog, GWL_STYLE);
            exStyle = ::GetWindowLongW(dialog, GWL_EXSTYLE);
            // Comes last in the step, as the controls must still exist while their texts are read.
            test::PressEscape(dialog);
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
    EXPECT_NE(std::wstring::npos, texts.find(L"Includes SQLite, which is in the public domain."));
    EXPECT_EQ(0, style & WS_SYSMENU) << "no close box";
    EXPECT_NE(0, exStyle & WS_EX_TOOLWINDOW);
}

// The version resource, which file properties and installers read, says the version the About box shows.
TEST(AboutDialog, VersionResourceCarriesTheSameVersion)
{
    wchar_t path[MAX_PATH] = L"";
    ASSERT_NE(0u, ::GetModuleFileNameW(nullptr, path, MAX_PATH));
    DWORD ignored = 0;
    const DWORD size = ::GetFileVersionInfoSizeW(path, &ignored);
    ASSERT_NE(0u, size) << "no version resource";
    std::vector<BYTE> info(size);
    ASSERT_TRUE(::GetFileVersionInfoW(path, 0, size, info.data()));

    // VerQueryValueW returns pointers into info, so that buffer has to outlive both fixed and
    // product.
    VS_FIXEDFILEINFO* fixed = nullptr;
    UINT length = 0;
    ASSERT_TRUE(::VerQueryValueW(info.data(), L"\\", reinterpret_cast<void**>(&fixed), &length));
    wchar_t* product = nullptr;
    ASSERT_TRUE(::VerQueryValueW(info.data(), L"\\StringFileInfo\\040904B0\\ProductVersion",
        reinterpret_cast<void**>(&product), &length));

    // The high word of dwProductVersionMS is the major number and the low word the minor one:
    // 0x00010000 gives 1.0. The two lower numbers of the version are not compared.
    const std::wstring numbers =
        std::to_wstring(HIWORD(fixed->dwProductVersionMS)) + L"." + std::to_wstring(LOWORD(fixed->dwProductVersionMS));
    EXPECT_EQ(numbers, product);
    // The empty wide literal joins with the macro's literal and makes the whole wide, so the macro
    // has to expand to a string literal.
    EXPECT_EQ(L"Kestrava, Version " + numbers, std::wstring(L"" KESTRAVA_VERSION_LINE)) << "the About box's line";
}

} // namespace
