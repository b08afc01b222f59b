/*
 * Turns a folder, a name and a type into an image file: SaveIntoFolder asks FreeFileName for a
 * path, with Exists as the test for taken names, and hands it to WriteImageFile.
 */
#include "viewer/AutoSave.h"

namespace viewer {

namespace {

// A folder of that name counts as taken too.
bool Exists(const std::wstring& path) { return ::GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

} // namespace

ImageFileType ImageTypeOfSetting(const std::wstring& format)
{
    // The comparison is exact, so "JPEG" or "jpg" gives PNG.
    if (format == L"jpeg") return ImageFileType::Jpeg;
    if (format == L"bmp") return ImageFileType::Bmp;
    return ImageFileType::Png;
}

std::wstring FreeFileName(const std::wstring& folder, const std::wstring& name, const std::wstring& extension,
    const std::function<bool(const std::wstring& path)>& taken)
{
    std::wstring base = folder;
    if (!base.empty() && base.back() != L'\\' && base.back() != L'/') base += L'\\';
    base += name;
    std::wstring path = base + extension;
    // Two captures within one second share their time; each keeps its own file.
    for (int number = 2; taken(path) && number < 10000; ++number)
        path = base + L" (" + std::to_wstring(number) + L")" + extension;
    return path;
}

AutoSaveResult SaveIntoFolder(HBITMAP bitmap, const std::wstring& folder, const std::wstring& name, ImageFileType type)
{
    AutoSaveResult result;
    // Stored before the write, so that a failed result still names its file.
    result.path = FreeFileName(folder, name, ImageFileExtension(type), Exists);
    result.written = WriteImageFile(bitmap, result.path, type);
    return result;
}

} // namespace viewer
