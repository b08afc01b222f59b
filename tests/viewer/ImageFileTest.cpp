// Writing images to files: names and extensions, what the files decode to, and what failures leave.
#include "viewer/ImageFile.h"

#include "kit/ComPtr.h"
#include "kit/Handles.h"
#include "kit/LateBound.h"
#include "tests/TestSupport.h"

#include <gtest/gtest.h>

#include <wincodec.h>

#include <algorithm>
#include <fstream>
#include <iterator>

using viewer::ImageFileType;

namespace {

using test::MakePattern;

// The file decoded by WIC, as 0x00RRGGBB pixels.
test::Pixels Decode(const std::wstring& path)
{
    // On failure this goes back with its data still empty, so a caller comparing pixels sees a
    // mismatch instead of a crash.
    test::Pixels result;
    // The code under test enters COM where it needs it; this decoder does too.
    kit::EnterThreadApartment();
    kit::ComPtr<IWICImagingFactory> factory;
    if (FAILED(::CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER, IID_IWICImagingFactory,
            reinterpret_cast<void**>(factory.put())))) {
        return result;
    }
    kit::ComPtr<IWICBitmapDecoder> decoder;
    kit::ComPtr<IWICBitmapFrameDecode> frame;
    kit::ComPtr<IWICFormatConverter> converter;
    UINT width = 0, height = 0;
    // The order matters: each step uses an object the one before it filled, and || stops at the
    // first failure, before an empty pointer could be used.
    if (FAILED(factory->CreateDecoderFromFilename(path.c_str(), nullptr, GENERIC_READ, WICDecodeMetadataCacheOnDemand,
            decoder.put())) ||
        FAILED(decoder->GetFrame(0, frame.put())) || FAILED(frame->GetSize(&width, &height)) ||
        FAILED(factory->CreateFormatConverter(converter.put())) ||
        FAILED(converter->Initialize(frame.get(), GUID_WICPixelFormat32bppBGR, WICBitmapDitherTypeNone, nullptr, 0,
            WICBitmapPaletteTypeCustom))) {
        return result;
    }
    result.width = static_cast<int>(width);
    result.height = static_cast<int>(height);
    result.data.resize(static_cast<size_t>(width) * height);
    // Rows are packed with no padding, as four bytes per pixel are already aligned. For a 257 x
    // 131 image the stride is 1028 bytes and the buffer 134668.
    converter->CopyPixels(nullptr, width * 4, width * height * 4, reinterpret_cast<BYTE*>(result.data.data()));
    // The fourth byte of 32bppBGR carries no colour and its value is not defined, so it is cleared
    // before pixels are compared.
    for (uint32_t& pixel : result.data) pixel &= 0x00FFFFFF;
    return result;
}

std::string ReadAll(const std::wstring& path)
{
    // Binary mode keeps the bytes as they are. Text mode on Windows would fold CR LF into LF and
    // stop at 0x1A, and the PNG signature contains both.
    std::ifstream in(path.c_str(), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Lists hidden files too, which is how a forgotten temporary file would show up. A folder that
// can't be searched gives an empty list.
std::vector<std::wstring> FolderEntries(const std::wstring& folder)
{
    std::vector<std::wstring> names;
    WIN32_FIND_DATAW found{};
    HANDLE search = ::FindFirstFileW((folder + L"\\*").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) return names;
    do {
        const std::wstring name = found.cFileName;
        if (name != L"." && name != L"..") names.push_back(name);
    } while (::FindNextFileW(search, &found));
    ::FindClose(search);
    // The file system promises no order, so the names are sorted to let tests compare whole lists.
    std::sort(names.begin(), names.end());
    return names;
}

// Stands for a disk that fills up after the first block.
BOOL WriteUntilFull(HANDLE file, const void* data, DWORD size, DWORD* written)
{
    // Kept between calls: the first call writes, the next one fails and sets this back to 0, so a
    // later use starts with an empty disk again.
    static DWORD total = 0;
    if (total > 0) {
        total = 0;
        ::SetLastError(ERROR_DISK_FULL);
        return FALSE;
    }
    // A larger request is cut to 1000 bytes yet reported as a success, with the smaller count in
    // *written: 4096 asked for, 1000 written.
    const DWORD part = std::min<DWORD>(size, 1000);
    total += part;
    return ::WriteFile(file, data, part, written, nullptr);
}

} // namespace

TEST(ImageFile, NamesAndExtensionsFollowTheType)
{
    // SYSTEMTIME has the day of the week as its third field, before the day: here 1 is the weekday
    // and 21 the day. The milliseconds don't appear in the name.
    const SYSTEMTIME time{2026, 12, 1, 21, 17, 45, 12, 0};
    EXPECT_EQ(L"Kestrava 2026-12-21 17-45-12.png", viewer::DefaultImageFileName(time));
    // Single digits are padded to two, so names sort by time.
    const SYSTEMTIME early{2027, 1, 0, 2, 3, 4, 5, 0};
    EXPECT_EQ(L"Kestrava 2027-01-02 03-04-05.jpg", viewer::DefaultImageFileName(early, ImageFileType::Jpeg));

    // A name with an extension of one of the types keeps it and takes its type; any other gets the
    // chosen type's extension.
    const struct {
        // Case is ignored when matching and kept in the result. An unknown ending is added to, not
        // replaced: "v1.2" becomes "v1.2.png". A dot in a folder name doesn't count, while a bare
        // ".png" does count as an extension.
        const wchar_t* typed;
        ImageFileType chosen;
        const wchar_t* saved;
        ImageFileType type;
    } cases[] = {
        {L"C:\\shots\\a", ImageFileType::Png, L"C:\\shots\\a.png", ImageFileType::Png},
        {L"C:\\shots\\a.png", ImageFileType::Jpeg, L"C:\\shots\\a.png", ImageFileType::Png},
        {L"C:\\shots\\a.JPEG", ImageFileType::Bmp, L"C:\\shots\\a.JPEG", ImageFileType::Jpeg},
        {L"C:\\shots\\a.Jpg", ImageFileType::Png, L"C:\\shots\\a.Jpg", ImageFileType::Jpeg},
        {L"C:\\shots\\a.Bmp", ImageFileType::Png, L"C:\\shots\\a.Bmp", ImageFileType::Bmp},
        {L"C:\\shots\\a.bmp.png", ImageFileType::Bmp, L"C:\\shots\\a.bmp.png", ImageFileType::Png},
        {L"C:\\shots\\v1.2", ImageFileType::Png, L"C:\\shots\\v1.2.png", ImageFileType::Png},
        {L"C:\\shots\\a.gif", ImageFileType::Jpeg, L"C:\\shots\\a.gif.jpg", ImageFileType::Jpeg},
        {L"C:\\sh.bmp\\a", ImageFileType::Png, L"C:\\sh.bmp\\a.png", ImageFileType::Png},
        {L"C:\\shots\\.png", ImageFileType::Bmp, L"C:\\shots\\.png", ImageFileType::Png},
    };
    for (const auto& c : cases) {
        const viewer::ImageFileTarget target = viewer::ImageTargetForName(c.typed, c.chosen);
        EXPECT_EQ(c.saved, target.path) << c.typed;
        EXPECT_EQ(c.type, target.type) << c.typed;
    }
}

TEST(ImageFile, PngAndBmpDecodeToTheImagesPixelsAndJpegToItsSize)
{
    test::TempWorkDir dir;
    // Odd sides expose mistakes in row padding: at 24 bits per pixel a row of 257 takes 771 bytes,
    // which BMP pads to 772.
    const kit::UniqueBitmap image = MakePattern(257, 131);
    const test::Pixels original = test::ReadBitmap(image.get());
    for (ImageFileType type : {ImageFileType::Png, ImageFileType::Bmp, ImageFileType::Jpeg}) {
        const std::wstring path = dir.Path() + L"\\shot" + viewer::ImageFileExtension(type);
        const viewer::ImageFileResult result = viewer::WriteImageFile(image.get(), path, type);
        ASSERT_TRUE(result.ok()) << result.reason;
        const test::Pixels decoded = Decode(path);
        EXPECT_EQ(257, decoded.width);
        EXPECT_EQ(131, decoded.height);
        // JPEG is lossy, so its pixels can't be expected to match; only the size is checked.
        if (type != ImageFileType::Jpeg) {
            EXPECT_TRUE(decoded.data == original.data) << path;
        }
    }
    const std::string png = ReadAll(dir.Path() + L"\\shot.png");
    // WIC picks its decoder from the content, not the extension, so decoding alone would not
    // notice a PNG saved as .bmp. The leading bytes show that the requested format was written.
    EXPECT_EQ(0, png.compare(0, 8, "\x89PNG\r\n\x1a\n"));
    EXPECT_EQ(0, ReadAll(dir.Path() + L"\\shot.jpg").compare(0, 2, "\xFF\xD8"));
    EXPECT_EQ(0, ReadAll(dir.Path() + L"\\shot.bmp").compare(0, 2, "BM"));
    // Only the three files: no temporary file is left beside them.
    EXPECT_EQ((std::vector<std::wstring>{L"shot.bmp", L"shot.jpg", L"shot.png"}), FolderEntries(dir.Path()));
}

TEST(ImageFile, ReplacesAnExistingFileWhole)
{
    test::TempWorkDir dir;
    const std::wstring path = dir.Path() + L"\\shot.png";
    { std::ofstream(path.c_str(), std::ios::binary) << std::string(100000, 'x'); }
    const kit::UniqueBitmap image = MakePattern(16, 9);
    ASSERT_TRUE(viewer::WriteImageFile(image.get(), path, ImageFileType::Png).ok());
    EXPECT_TRUE(Decode(path).data == test::ReadBitmap(image.get()).data);
    // A decoder may ignore bytes after the image's end, so the size is checked as well: a tail of
    // the old 100000 bytes would show here.
    EXPECT_LT(ReadAll(path).size(), 100000u);
    EXPECT_EQ((std::vector<std::wstring>{L"shot.png"}), FolderEntries(dir.Path()));
}

TEST(ImageFile, AFailureLeavesNoFileAndTheOldOneIntactAndGivesTheReason)
{
    test::TempWorkDir dir;
    const kit::UniqueBitmap image = MakePattern(300, 200);
    const std::string old = "the old file's bytes";
    const std::wstring existing = dir.Path() + L"\\old.png";
    { std::ofstream(existing.c_str(), std::ios::binary) << old; }

    // The disk fills up while the file is written.
    viewer::SetImageFileWriter(WriteUntilFull);
    const viewer::ImageFileResult full = viewer::WriteImageFile(image.get(), existing, ImageFileType::Png);
    // The writer outlives this call, so it is taken out before any check and before the writes
    // below.
    viewer::SetImageFileWriter(nullptr);
    EXPECT_EQ(HRESULT_FROM_WIN32(ERROR_DISK_FULL), full.error);
    // ERROR_DISK_FULL is 112, or 0x70, which HRESULT_FROM_WIN32 turns into 0x80070070. That code
    // takes 10 characters, so a length above 12 means the reason holds words too.
    EXPECT_NE(std::wstring::npos, full.reason.find(L"0x80070070")) << full.reason;
    EXPECT_GT(full.reason.size(), 12u) << full.reason;
    EXPECT_EQ(old, ReadAll(existing));

    // A folder that is not there, and names the system refuses.
    for (const std::wstring& path : {dir.Path() + L"\\missing\\shot.png", dir.Path() + L"\\a?b.png",
             dir.Path() + L"\\a<b>.png", dir.Path() + L"\\a|b.png", dir.Path() + L"\\" + std::wstring(300, L'b') + L".png",
             dir.Path() + L"\\CON.png", dir.Path() + L"\\nul.jpg"}) {
        // Besides the missing folder, these are forbidden characters, a name over the
        // 255-character limit and reserved device names, which stay reserved with an extension.
        const viewer::ImageFileResult result = viewer::WriteImageFile(image.get(), path, ImageFileType::Png);
        EXPECT_FALSE(result.ok()) << path;
        EXPECT_FALSE(result.reason.empty()) << path;
    }
    // Nothing that is not a bitmap is written.
    EXPECT_EQ(E_INVALIDARG, viewer::WriteImageFile(nullptr, dir.Path() + L"\\none.png", ImageFileType::Png).error);

    // Checked after all the failures together: none left a temporary file or a partial image
    // behind.
    EXPECT_EQ((std::vector<std::wstring>{L"old.png"}), FolderEntries(dir.Path()));
    EXPECT_EQ(old, ReadAll(existing));
}

TEST(ImageFile, AReadOnlyFileIsNotReplaced)
{
    test::TempWorkDir dir;
    const std::wstring path = dir.Path() + L"\\kept.png";
    { std::ofstream(path.c_str(), std::ios::binary) << "kept"; }
    ASSERT_TRUE(::SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_READONLY));
    const kit::UniqueBitmap image = MakePattern(16, 9);
    const viewer::ImageFileResult result = viewer::WriteImageFile(image.get(), path, ImageFileType::Png);
    EXPECT_EQ(HRESULT_FROM_WIN32(ERROR_ACCESS_DENIED), result.error);
    // The reason is the system's own text for the error.
    EXPECT_EQ(viewer::SystemErrorText(HRESULT_FROM_WIN32(ERROR_ACCESS_DENIED)), result.reason);
    EXPECT_EQ("kept", ReadAll(path));
    EXPECT_NE(0u, ::GetFileAttributesW(path.c_str()) & FILE_ATTRIBUTE_READONLY) << "still read-only";
    EXPECT_EQ((std::vector<std::wstring>{L"kept.png"}), FolderEntries(dir.Path()));
    ::SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL);
}

namespace {

// The writer's signature has no room for a context argument, so the result comes back through this
// global. The last successful query wins.
DWORD g_temporaryAttributes = 0;

// Notes the attributes of the temporary file while it is written.
BOOL WriteNotingAttributes(HANDLE file, const void* data, DWORD size, DWORD* written)
{
    BY_HANDLE_FILE_INFORMATION information{};
    // Asked through the handle, as the writer is not told the temporary file's name.
    if (::GetFileInformationByHandle(file, &information)) g_temporaryAttributes = information.dwFileAttributes;
    return ::WriteFile(file, data, size, written, nullptr);
}

} // namespace

TEST(ImageFile, TheTemporaryFileIsHiddenAndLeftoversOfEarlierWritesGoUnlessHeld)
{
    test::TempWorkDir dir;
    // What killed writes left, with names of other files beside them.
    const std::vector<std::wstring> left = {L"~kv1234-5.tmp", L"~KV77-12.TMP"};
    // Each misses the pattern "~kv", digits, "-", digits, ".tmp" in one respect, so the cleanup
    // must leave it. The upper-case leftover above must still match.
    const std::vector<std::wstring> others = {L"~kv.tmp", L"~kv12-.tmp", L"~kv12-3.tmp.png", L"~kvx1-2.tmp",
        L"kv1-2.tmp"};
    for (const auto& names : {left, others})
        for (const std::wstring& name : names) { std::ofstream((dir.Path() + L"\\" + name).c_str()) << "x"; }
    // One that another write still holds, open as the writer keeps it.
    const std::wstring held = dir.Path() + L"\\~kv99-1.tmp";
    // Share mode 0 makes any other attempt to open or delete the file fail while the handle lives,
    // so it must stay open until the folder is listed. Declared after dir, it closes before dir is
    // destroyed.
    kit::UniqueKernelHandle holder = kit::AdoptFile(::CreateFileW(held.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
        FILE_ATTRIBUTE_HIDDEN, nullptr));
    ASSERT_TRUE(holder);

    const kit::UniqueBitmap image = MakePattern(40, 30);
    // Cleared first, so that a hidden flag seen later can come only from this write.
    g_temporaryAttributes = 0;
    viewer::SetImageFileWriter(WriteNotingAttributes);
    const viewer::ImageFileResult result = viewer::WriteImageFile(image.get(), dir.Path() + L"\\shot.png",
        ImageFileType::Png);
    viewer::SetImageFileWriter(nullptr);
    ASSERT_TRUE(result.ok()) << result.reason;
    EXPECT_NE(0u, g_temporaryAttributes & FILE_ATTRIBUTE_HIDDEN) << std::hex << g_temporaryAttributes;
    EXPECT_EQ(0u, ::GetFileAttributesW((dir.Path() + L"\\shot.png").c_str()) & FILE_ATTRIBUTE_HIDDEN)
        << "the image itself is not hidden";

    // The two leftovers are absent here. Sorting the same way as FolderEntries matters, since "~"
    // comes after the letters.
    std::vector<std::wstring> expected = others;
    expected.push_back(L"shot.png");
    expected.push_back(L"~kv99-1.tmp");
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(expected, FolderEntries(dir.Path()));
}
