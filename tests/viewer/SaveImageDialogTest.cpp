// Asking where to save an image, with the common item dialog and with the older dialog that stands in
// where the item dialog is missing: the name offered, the type chosen or typed, the start kept in the
// settings, the question before a file is replaced, and names too long for the dialogs' buffers.
#include "viewer/SaveImageDialog.h"

#include "db/Database.h"
#include "tests/ModalDriver.h"
#include "tests/TestSupport.h"
#include "viewer/ImageFile.h"

#include <gtest/gtest.h>

#include <fstream>

using viewer::ImageFileType;

namespace {

constexpr int kFileName = 1152; // the name field of both dialogs
constexpr int kFileNameBox = 1148; // the older dialog's name box, where it has one
constexpr int kFileType = 1136; // the type box

// The descendant of `dialog` with the control id (and class, where given), wherever it lies; the older
// dialog keeps its name field in two combo boxes of the same id.
struct ControlSearch {
    int id;
    const wchar_t* className;
    HWND found;
};

BOOL CALLBACK MatchControl(HWND child, LPARAM lp)
{
    auto* search = reinterpret_cast<ControlSearch*>(lp);
    wchar_t className[32] = L"";
    ::GetClassNameW(child, className, 32);
    if (::GetDlgCtrlID(child) != search->id || (search->className && ::_wcsicmp(className, search->className) != 0))
        return TRUE;
    search->found = child;
    return FALSE;
}

HWND FindControl(HWND dialog, int id, const wchar_t* className = nullptr)
{
    ControlSearch search{id, className, nullptr};
    ::EnumChildWindows(dialog, MatchControl, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

// The edit that takes the typed name.
HWND NameEdit(HWND dialog)
{
    if (HWND field = FindControl(dialog, kFileName, L"Edit")) return field;
    return FindControl(dialog, kFileNameBox, L"Edit");
}

std::wstring TextOf(HWND window)
{
    wchar_t text[512] = L"";
    ::GetWindowTextW(window, text, 512);
    return text;
}

void ChooseType(HWND dialog, HWND types, int typeIndex)
{
    ::SendMessageW(types, CB_SETCURSEL, typeIndex, 0);
    // What a pick in the list sends: the end of the selection, then the change.
    for (WORD code : {WORD(CBN_SELENDOK), WORD(CBN_SELCHANGE)})
        ::SendMessageW(::GetParent(types), WM_COMMAND, MAKEWPARAM(kFileType, code), reinterpret_cast<LPARAM>(types));
}

// A step that notes what the dialog offers, then picks the type, types the name and saves.
test::ModalDriver::Step Answer(const std::wstring& name, int typeIndex, std::wstring* offered, std::wstring* type)
{
    return [=](HWND dialog) {
        HWND field = NameEdit(dialog);
        HWND types = FindControl(dialog, kFileType);
        if (field == nullptr || types == nullptr) return false;
        *offered = TextOf(field);
        *type = TextOf(types);
        ChooseType(dialog, types, typeIndex);
        ::SetWindowTextW(field, name.c_str());
        test::ClickButton(dialog, IDOK);
        return true;
    };
}

// A step for the question whether to replace a file: notes its text and answers.
test::ModalDriver::Step Reply(int button, std::wstring* text)
{
    return [=](HWND dialog) {
        if (::GetDlgItem(dialog, IDYES) == nullptr) return false;
        *text = test::DialogTexts(dialog);
        test::ClickButton(dialog, button);
        return true;
    };
}

class SaveImageDialog : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override { viewer::SetItemDialogAllowed(GetParam()); }
    void TearDown() override { viewer::SetItemDialogAllowed(true); }

    // One round of the dialog started in `folder` with `startType`; false when it gave nothing.
    bool Ask(const std::wstring& folder, ImageFileType startType, const std::wstring& name, int typeIndex)
    {
        test::ModalDriver driver({Answer(name, typeIndex, &offered, &offeredType)});
        const bool given = viewer::AskSaveTarget(nullptr, L"offered.png", {folder, startType}, target);
        EXPECT_TRUE(driver.AllStepsDone());
        EXPECT_TRUE(driver.unexpected.empty());
        return given;
    }

    viewer::SaveTarget target{L"", ImageFileType::Png};
    std::wstring offered, offeredType;
};

TEST_P(SaveImageDialog, ATypedExtensionChoosesTheTypeAndAnyOtherNameGetsTheChosenOnes)
{
    test::TempWorkDir dir;
    ASSERT_TRUE(Ask(dir.Path(), ImageFileType::Bmp, L"first", 1));
    EXPECT_EQ(L"offered.png", offered);
    EXPECT_EQ(L"Bitmap image (*.bmp)", offeredType) << "the start's type is offered";
    EXPECT_EQ(dir.Path() + L"\\first.jpg", target.path) << "a bare name lands in the start's folder";
    EXPECT_EQ(ImageFileType::Jpeg, target.type);

    const struct {
        const wchar_t* typed;
        int typeIndex; // PNG, JPEG, BMP
        const wchar_t* saved;
        ImageFileType type;
    } cases[] = {
        {L"typed.bmp", 0, L"typed.bmp", ImageFileType::Bmp},
        {L"Typed.JPEG", 0, L"Typed.JPEG", ImageFileType::Jpeg},
        {L"typed.Png", 1, L"typed.Png", ImageFileType::Png},
        {L"typed.jpeg", 1, L"typed.jpeg", ImageFileType::Jpeg},
        {L"v1.2", 2, L"v1.2.bmp", ImageFileType::Bmp},
        {L"shot", 0, L"shot.png", ImageFileType::Png},
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(Ask(dir.Path(), ImageFileType::Png, c.typed, c.typeIndex)) << c.typed;
        EXPECT_EQ(dir.Path() + L"\\" + c.saved, target.path) << c.typed;
        EXPECT_EQ(c.type, target.type) << c.typed;
    }

    // Cancelling gives nothing.
    test::ModalDriver cancel({[](HWND dialog) {
        test::ClickButton(dialog, IDCANCEL);
        return true;
    }});
    EXPECT_FALSE(viewer::AskSaveTarget(nullptr, L"third.png", {dir.Path(), ImageFileType::Png}, target));
}

TEST_P(SaveImageDialog, AnExistingFileIsReplacedOnlyAfterYesAndNoGoesBackToTheDialog)
{
    test::TempWorkDir dir;
    { std::ofstream((dir.Path() + L"\\old.png").c_str()) << "old"; }
    std::wstring question, again, againType, second;
    test::ModalDriver driver({Answer(L"old", 0, &offered, &offeredType), Reply(IDNO, &question),
        Answer(L"old.png", 0, &again, &againType), Reply(IDYES, &second)});
    ASSERT_TRUE(viewer::AskSaveTarget(nullptr, L"offered.png", {dir.Path(), ImageFileType::Png}, target));
    EXPECT_TRUE(driver.AllStepsDone());
    EXPECT_TRUE(driver.unexpected.empty());
    EXPECT_NE(std::wstring::npos, question.find(L"old.png already exists.")) << question;
    EXPECT_EQ(L"old.png", again) << "the dialog comes back with the name";
    EXPECT_EQ(dir.Path() + L"\\old.png", target.path);
    EXPECT_EQ(question, second);
}

// Typed key by key, as the field takes keys: a name of 1,000 characters overran the dialogs' buffers.
TEST_P(SaveImageDialog, TheNameFieldTakesNoMoreThanTheFolderLeavesOfMaxPath)
{
    test::TempWorkDir dir;
    int limit = 0;
    size_t length = 0;
    test::ModalDriver driver({[&](HWND dialog) {
        HWND field = NameEdit(dialog);
        if (field == nullptr) return false;
        ::SetWindowTextW(field, L"");
        for (int i = 0; i < 1000; ++i) ::SendMessageW(field, WM_CHAR, L'a', 1);
        limit = static_cast<int>(::SendMessageW(field, EM_GETLIMITTEXT, 0, 0));
        length = static_cast<size_t>(::GetWindowTextLengthW(field));
        test::ClickButton(dialog, IDOK);
        return true;
    }});
    ASSERT_TRUE(viewer::AskSaveTarget(nullptr, L"offered.png", {dir.Path(), ImageFileType::Png}, target));
    EXPECT_EQ(viewer::NameFieldLimit(dir.Path().size()), limit);
    EXPECT_EQ(static_cast<size_t>(limit), length);
    EXPECT_EQ(dir.Path() + L"\\" + std::wstring(length, L'a') + L".png", target.path);
    EXPECT_LT(target.path.size(), static_cast<size_t>(MAX_PATH));
}

INSTANTIATE_TEST_SUITE_P(ItemDialogAndOlderDialog, SaveImageDialog, ::testing::Bool());

TEST(SaveImageDialogLimit, LeavesRoomForTheFolderTheExtensionAndTheEnd)
{
    EXPECT_EQ(MAX_PATH - 3 - 1 - 4 - 1, viewer::NameFieldLimit(3)); // "C:\" and a name of 251
    EXPECT_EQ(MAX_PATH - 100 - 1 - 4 - 1, viewer::NameFieldLimit(100));
    for (size_t folder : {253u, 254u, 259u, 300u}) EXPECT_EQ(1, viewer::NameFieldLimit(folder)) << folder;
}

// The start kept in the settings: nothing in a new file, the last save's folder and type afterwards,
// the defaults for what does not fit.
TEST(SaveImageStart, IsKeptInTheSettingsAndFallsBackForOddValues)
{
    test::TempWorkDir dir;
    CDatabase database;
    ASSERT_TRUE(database.Open());
    const viewer::SaveStart fresh = viewer::ReadSaveStart(database);
    EXPECT_EQ(L"", fresh.folder);
    EXPECT_EQ(ImageFileType::Png, fresh.type);
    // Reading made nothing: the database alone makes no table (the subsystems' steps do), nor does
    // reading a setting.
    EXPECT_EQ(std::vector<std::string>{},
        test::RawDb().Column("SELECT name FROM sqlite_master WHERE type = 'table' ORDER BY name"));

    const std::wstring folder = dir.Path() + L"\\it's; DROP TABLE tbl_setting; --";
    ASSERT_TRUE(::CreateDirectoryW(folder.c_str(), nullptr));
    viewer::WriteSaveStart(database, {folder + L"\\shot.bmp", ImageFileType::Bmp});
    CDatabase later;
    ASSERT_TRUE(later.Open());
    viewer::SaveStart kept = viewer::ReadSaveStart(later);
    EXPECT_EQ(folder, kept.folder);
    EXPECT_EQ(ImageFileType::Bmp, kept.type);
    viewer::WriteSaveStart(database, {folder + L"\\shot.jpeg", ImageFileType::Jpeg});
    EXPECT_EQ(ImageFileType::Jpeg, viewer::ReadSaveStart(later).type);

    test::RawDb raw;
    EXPECT_EQ((std::vector<std::string>{"jpeg"}), raw.Column("SELECT value FROM tbl_setting WHERE name = 'save.type'"));
    // Values as SQL literals, put in place by another program.
    const struct {
        const char* type;
        const char* folder;
    } odd[] = {{"'gif'", "'C:\\no such folder here'"}, {"'Bmp '", "NULL"}, {"NULL", "''"}, {"7", "x'00'"}};
    for (const auto& c : odd) {
        raw.Exec(std::string("UPDATE tbl_setting SET value = ") + c.type + " WHERE name = 'save.type';" +
                 "UPDATE tbl_setting SET value = " + c.folder + " WHERE name = 'save.folder';");
        kept = viewer::ReadSaveStart(later);
        EXPECT_EQ(L"", kept.folder) << c.folder;
        EXPECT_EQ(ImageFileType::Png, kept.type) << c.type;
    }
}

} // namespace
