// Asking where to save an image, with the common item dialog and with the older dialog that stands in
// where the item dialog is missing: the name offered, the type chosen, the extension, the folder kept.
#include "viewer/SaveImageDialog.h"

#include "tests/ModalDriver.h"
#include "tests/TestSupport.h"
#include "viewer/ImageFile.h"

#include <gtest/gtest.h>

namespace {

constexpr int kFileName = 1152; // the name field of both dialogs
constexpr int kFileNameBox = 1148; // the older dialog's name box, where it has one
constexpr int kFileType = 1136; // the type box

// The descendant of `dialog` with the control id, wherever it lies; the older dialog keeps the name
// field inside a combo box.
struct ControlSearch {
    int id;
    HWND found;
};

BOOL CALLBACK MatchControl(HWND child, LPARAM lp)
{
    auto* search = reinterpret_cast<ControlSearch*>(lp);
    if (::GetDlgCtrlID(child) != search->id) return TRUE;
    search->found = child;
    return FALSE;
}

HWND FindControl(HWND dialog, int id)
{
    ControlSearch search{id, nullptr};
    ::EnumChildWindows(dialog, MatchControl, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

std::wstring TextOf(HWND window)
{
    wchar_t text[512] = L"";
    ::GetWindowTextW(window, text, 512);
    return text;
}

// A step that checks what the dialog offers, then picks the type and types the name, and saves.
test::ModalDriver::Step Answer(const std::wstring& name, int typeIndex, std::wstring* offered, std::wstring* type)
{
    return [=](HWND dialog) {
        HWND field = FindControl(dialog, kFileName);
        if (field == nullptr) field = FindControl(dialog, kFileNameBox);
        HWND types = FindControl(dialog, kFileType);
        if (field == nullptr || types == nullptr) return false;
        *offered = TextOf(field);
        *type = TextOf(types);
        ::SendMessageW(types, CB_SETCURSEL, typeIndex, 0);
        // What a pick in the list sends: the end of the selection, then the change.
        for (WORD code : {WORD(CBN_SELENDOK), WORD(CBN_SELCHANGE)})
            ::SendMessageW(::GetParent(types), WM_COMMAND, MAKEWPARAM(kFileType, code), reinterpret_cast<LPARAM>(types));
        ::SetWindowTextW(field, name.c_str());
        test::ClickButton(dialog, IDOK);
        return true;
    };
}

class SaveImageDialog : public ::testing::TestWithParam<bool> {
protected:
    void TearDown() override { viewer::SetItemDialogAllowed(true); }
};

TEST_P(SaveImageDialog, OffersTheNameAndPngAndGivesThePathWithTheTypesExtension)
{
    viewer::SetItemDialogAllowed(GetParam());
    test::TempWorkDir dir;
    std::wstring offered, type;
    viewer::SaveTarget target{L"", viewer::ImageFileType::Png};
    {
        test::ModalDriver driver({Answer(dir.Path() + L"\\first.png", 2, &offered, &type)});
        ASSERT_TRUE(viewer::AskSaveTarget(nullptr, L"Kestrava 2026-12-21 17-45-12.png", target));
        EXPECT_TRUE(driver.AllStepsDone());
    }
    EXPECT_EQ(L"Kestrava 2026-12-21 17-45-12.png", offered);
    EXPECT_EQ(L"PNG image (*.png)", type);
    EXPECT_EQ(viewer::ImageFileType::Bmp, target.type);
    // "first.bmp", or "first.png.bmp" where the dialog adds the type's extension itself.
    EXPECT_EQ(0u, target.path.find(dir.Path() + L"\\first.")) << target.path;
    EXPECT_EQ(L".bmp", target.path.substr(target.path.size() - 4)) << target.path;

    // The next time the dialog starts in that folder: a bare name lands there.
    {
        test::ModalDriver driver({Answer(L"second", 1, &offered, &type)});
        ASSERT_TRUE(viewer::AskSaveTarget(nullptr, L"other.png", target));
    }
    EXPECT_EQ(dir.Path() + L"\\second.jpg", target.path);
    EXPECT_EQ(viewer::ImageFileType::Jpeg, target.type);

    // Cancelling gives nothing.
    test::ModalDriver cancel({[](HWND dialog) {
        test::ClickButton(dialog, IDCANCEL);
        return true;
    }});
    EXPECT_FALSE(viewer::AskSaveTarget(nullptr, L"third.png", target));
}

INSTANTIATE_TEST_SUITE_P(ItemDialogAndOlderDialog, SaveImageDialog, ::testing::Bool());

} // namespace
