// Captures saved into a folder without asking.
#include "viewer/AutoSave.h"

#include "tests/SharedSupport.h"
#include "tests/TestSupport.h"

#include <gtest/gtest.h>

#include <set>

TEST(AutoSave, ANameThatIsTakenGetsTheNextFreeNumber)
{
    std::set<std::wstring> taken;
    // The set is captured by reference, so the reassignment below changes what this same predicate
    // reports, and names can be taken without touching the disk.
    const auto isTaken = [&taken](const std::wstring& path) { return taken.count(path) != 0; };
    EXPECT_EQ(L"C:\\f\\shot.png", viewer::FreeFileName(L"C:\\f", L"shot", L".png", isTaken));
    // A folder given with its closing backslash yields the same path, not a doubled separator.
    EXPECT_EQ(L"C:\\f\\shot.png", viewer::FreeFileName(L"C:\\f\\", L"shot", L".png", isTaken));
    // Numbering starts at 2: with the bare name and "(2)" both taken, "(3)" is the next free one.
    // For .bmp the bare name is still free, because the extension is part of what is compared.
    taken = {L"C:\\f\\shot.png", L"C:\\f\\shot (2).png"};
    EXPECT_EQ(L"C:\\f\\shot (3).png", viewer::FreeFileName(L"C:\\f", L"shot", L".png", isTaken));
    EXPECT_EQ(L"C:\\f\\shot.bmp", viewer::FreeFileName(L"C:\\f", L"shot", L".bmp", isTaken));
    // An unknown or empty setting falls back to PNG.
    for (const wchar_t* format : {L"png", L"", L"gif"}) EXPECT_EQ(viewer::ImageFileType::Png, viewer::ImageTypeOfSetting(format));
    EXPECT_EQ(viewer::ImageFileType::Jpeg, viewer::ImageTypeOfSetting(L"jpeg"));
    EXPECT_EQ(viewer::ImageFileType::Bmp, viewer::ImageTypeOfSetting(L"bmp"));
}

TEST(AutoSave, TwoCapturesOfOneSecondKeepTwoFilesAndAMissingFolderWritesNothing)
{
    test::TempWorkDir dir;
    ::CreateDirectoryW(L"caps", nullptr);
    const kit::UniqueBitmap image = test::MakePattern(8, 6);
    const viewer::AutoSaveResult first = viewer::SaveIntoFolder(image.get(), L"caps", L"shot", viewer::ImageFileType::Png);
    // Same folder and name as before, so the first file on disk forces the "(2)".
    const viewer::AutoSaveResult second = viewer::SaveIntoFolder(image.get(), L"caps", L"shot", viewer::ImageFileType::Png);
    ASSERT_TRUE(first.written.ok()) << first.written.reason;
    ASSERT_TRUE(second.written.ok()) << second.written.reason;
    EXPECT_EQ(L"caps\\shot.png", first.path);
    EXPECT_EQ(L"caps\\shot (2).png", second.path);
    const viewer::AutoSaveResult missing = viewer::SaveIntoFolder(image.get(), L"gone", L"shot", viewer::ImageFileType::Png);
    EXPECT_FALSE(missing.written.ok());
    EXPECT_FALSE(missing.written.reason.empty());
    // The missing folder must not be created as a side effect.
    EXPECT_EQ(INVALID_FILE_ATTRIBUTES, ::GetFileAttributesW(L"gone"));
}
