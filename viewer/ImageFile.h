// Writing an image to a PNG, JPEG or BMP file: encoded by the Windows Imaging Component, written to a
// hidden temporary file beside the target and only then moved into its place, so that a failure leaves
// no partial file and an existing file as it was. No window code.
#pragma once

#include <windows.h>

#include <string>

namespace viewer {

enum class ImageFileType { Png, Jpeg, Bmp };

// ".png", ".jpg" or ".bmp".
const wchar_t* ImageFileExtension(ImageFileType type);

// The type an extension of one of the three kinds stands for (any case, ".jpeg" too); false for any
// other extension or none.
bool ImageTypeOfName(const std::wstring& path, ImageFileType& type);

struct ImageFileTarget {
    std::wstring path;
    ImageFileType type;
};
// The file a name typed in the Save dialog stands for while `chosen` is the type picked there: a name
// with an extension of one of the three kinds is kept and written as that type; any other gets the
// chosen type's extension added.
ImageFileTarget ImageTargetForName(const std::wstring& path, ImageFileType chosen);

// "Kestrava 2026-12-21 17-45-12.png": the name offered for an image captured at `time`.
std::wstring DefaultImageFileName(const SYSTEMTIME& time, ImageFileType type = ImageFileType::Png);

struct ImageFileResult {
    HRESULT error = S_OK;
    std::wstring reason; // the system's text for `error`; empty on success
    bool ok() const { return SUCCEEDED(error); }
};

// Encodes `bitmap` as `type` and writes it to `path`, replacing a file of that name unless it is
// read-only (refused as access denied, as Windows refuses it). On failure neither a partial file nor
// the temporary file remains, and a file that was there is unchanged. Temporary files that an earlier
// write left in the folder (a process killed in the middle) go first, unless a process still holds one.
ImageFileResult WriteImageFile(HBITMAP bitmap, const std::wstring& path, ImageFileType type);

// The system's text for a failure code, without the trailing line break; the code in hex where the
// system has none.
std::wstring SystemErrorText(HRESULT error);

// Test seam: the encoded bytes reach the temporary file through this (WriteFile's signature), so that a
// test can show what a full disk does. Null restores WriteFile.
using ImageFileWriter = BOOL (*)(HANDLE file, const void* data, DWORD size, DWORD* written);
void SetImageFileWriter(ImageFileWriter writer);

} // namespace viewer
