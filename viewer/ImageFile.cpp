#include "viewer/ImageFile.h"

#include "kit/ComPtr.h"
#include "kit/Handles.h"
#include "kit/LateBound.h"

#include <wincodec.h>

#include <cwchar>
#include <cwctype>
#include <vector>

namespace viewer {

namespace {

// Null stands for WriteWithSystem; CopyToFile looks at this once per file, before its first chunk.
ImageFileWriter g_writer = nullptr;

BOOL WriteWithSystem(HANDLE file, const void* data, DWORD size, DWORD* written)
{
    return ::WriteFile(file, data, size, written, nullptr);
}

// Call this straight after the failing call, before another API call can overwrite the code. A
// code of 0 is replaced because HRESULT_FROM_WIN32(0) is S_OK, which would turn the failure into a
// success.
HRESULT LastError()
{
    const DWORD code = ::GetLastError();
    return HRESULT_FROM_WIN32(code != 0 ? code : ERROR_GEN_FAILURE);
}

ImageFileResult Failure(HRESULT error) { return ImageFileResult{error, SystemErrorText(error)}; }

std::wstring LowerCase(std::wstring text)
{
    for (wchar_t& c : text) c = static_cast<wchar_t>(std::towlower(c));
    return text;
}

const GUID& ContainerFormat(ImageFileType type)
{
    switch (type) {
    case ImageFileType::Jpeg: return GUID_ContainerFormatJpeg;
    case ImageFileType::Bmp: return GUID_ContainerFormatBmp;
    case ImageFileType::Png: break;
    }
    // Png arrives here too, and so would a value outside the enum, so a valid reference is
    // returned in every case.
    return GUID_ContainerFormatPng;
}

// The folder part of `path`, for the temporary file; "." for a bare name.
std::wstring FolderOf(const std::wstring& path)
{
    const size_t slash = path.find_last_of(L"\\/");
    if (slash == std::wstring::npos) return L".";
    // A root keeps its slash: "C:\a.png" gives "C:\", because "C:" alone means the current folder
    // of that drive. "C:\x\a.png" gives "C:\x".
    if (slash == 0 || (slash == 2 && path[1] == L':')) return path.substr(0, slash + 1);
    return path.substr(0, slash);
}

// COM for the calling thread for as long as the object lives, where nobody has started it yet.
class ComScope {
public:
    ComScope() : result(kit::late::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)) {}
    ComScope(const ComScope&) = delete;
    ComScope& operator=(const ComScope&) = delete;
    ~ComScope()
    {
        if (SUCCEEDED(result)) kit::late::CoUninitialize();
    }

private:
    HRESULT result;
};

// The bitmap's pixels as top-down 32-bit BGR rows.
HRESULT ReadPixels(HBITMAP bitmap, std::vector<BYTE>& pixels, UINT& width, UINT& height)
{
    BITMAP description{};
    if (bitmap == nullptr || ::GetObjectW(bitmap, sizeof(description), &description) == 0 ||
        description.bmWidth <= 0 || description.bmHeight <= 0) {
        return E_INVALIDARG;
    }
    width = static_cast<UINT>(description.bmWidth);
    height = static_cast<UINT>(description.bmHeight);
    BITMAPINFO info{};
    // The negative height asks for top-down rows. Rows of 32-bit pixels need no padding, so a 3 x
    // 2 image takes 3 * 2 * 4 = 24 bytes.
    info.bmiHeader = {sizeof(BITMAPINFOHEADER), description.bmWidth, -description.bmHeight, 1, 32, BI_RGB, 0, 0, 0,
        0, 0};
    pixels.resize(static_cast<size_t>(width) * height * 4);
    const kit::WindowDC screen(nullptr);
    // GetDIBits requires that the bitmap is not selected into a device context. It returns the
    // number of rows copied, and fewer than asked for counts as a failure.
    const int rows = ::GetDIBits(screen.get(), bitmap, 0, height, pixels.data(), &info, DIB_RGB_COLORS);
    return rows == description.bmHeight ? S_OK : E_FAIL;
}

// Encodes the pixels into a stream in memory: the file is written only once the whole image is known.
HRESULT Encode(const std::vector<BYTE>& pixels, UINT width, UINT height, ImageFileType type, IStream** out)
{
    kit::ComPtr<IWICImagingFactory> factory;
    HRESULT hr = kit::late::CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER,
        IID_IWICImagingFactory, reinterpret_cast<void**>(factory.put()));
    if (FAILED(hr)) return hr;
    kit::ComPtr<IStream> stream;
    if (FAILED(hr = kit::late::CreateStreamOnHGlobal(nullptr, TRUE, stream.put()))) return hr;
    kit::ComPtr<IWICBitmapEncoder> encoder;
    if (FAILED(hr = factory->CreateEncoder(ContainerFormat(type), nullptr, encoder.put()))) return hr;
    if (FAILED(hr = encoder->Initialize(stream.get(), WICBitmapEncoderNoCache))) return hr;
    kit::ComPtr<IWICBitmapFrameEncode> frame;
    kit::ComPtr<IPropertyBag2> options;
    if (FAILED(hr = encoder->CreateNewFrame(frame.put(), options.put()))) return hr;
    if (FAILED(hr = frame->Initialize(options.get()))) return hr;
    if (FAILED(hr = frame->SetSize(width, height))) return hr;
    WICPixelFormatGUID format = GUID_WICPixelFormat32bppBGR;
    if (FAILED(hr = frame->SetPixelFormat(&format))) return hr;
    const UINT stride = width * 4;
    const UINT size = stride * height;
    if (IsEqualGUID(format, GUID_WICPixelFormat32bppBGR)) {
        hr = frame->WritePixels(height, stride, size, const_cast<BYTE*>(pixels.data()));
    } else {
        // The encoder wants another layout (JPEG takes 24-bit): it converts from a bitmap source.
        kit::ComPtr<IWICBitmap> source;
        hr = factory->CreateBitmapFromMemory(width, height, GUID_WICPixelFormat32bppBGR, stride, size,
            const_cast<BYTE*>(pixels.data()), source.put());
        if (SUCCEEDED(hr)) hr = frame->WriteSource(source.get(), nullptr);
    }
    if (FAILED(hr)) return hr;
    if (FAILED(hr = frame->Commit())) return hr;
    if (FAILED(hr = encoder->Commit())) return hr;
    *out = stream.get();
    (*out)->AddRef();
    return S_OK;
}

// Writes the whole stream to `file` through the writer.
HRESULT CopyToFile(IStream* stream, HANDLE file)
{
    HGLOBAL memory = nullptr;
    HRESULT hr = kit::late::GetHGlobalFromStream(stream, &memory);
    if (FAILED(hr)) return hr;
    STATSTG stat{};
    if (FAILED(hr = stream->Stat(&stat, STATFLAG_NONAME))) return hr;
    const BYTE* bytes = static_cast<const BYTE*>(::GlobalLock(memory));
    if (bytes == nullptr) return LastError();
    const ImageFileWriter write = g_writer != nullptr ? g_writer : WriteWithSystem;
    ULONGLONG done = 0;
    const ULONGLONG total = stat.cbSize.QuadPart;
    hr = S_OK;
    while (done < total) {
        const DWORD chunk = static_cast<DWORD>(total - done < (1u << 20) ? total - done : (1u << 20));
        DWORD written = 0;
        if (!write(file, bytes + done, chunk, &written)) {
            hr = LastError();
            break;
        }
        if (written == 0) {
            hr = HRESULT_FROM_WIN32(ERROR_DISK_FULL);
            break;
        }
        done += written;
    }
    ::GlobalUnlock(memory);
    return hr;
}

std::wstring InFolder(const std::wstring& folder, const wchar_t* leaf)
{
    return folder + (folder.back() == L'\\' || folder.back() == L'/' ? L"" : L"\\") + leaf;
}

// Whether `leaf` is a name CreateTemporaryFile makes: "~kv" digits "-" digits ".tmp", any case.
bool IsTemporaryName(const wchar_t* leaf)
{
    auto digits = [](const wchar_t*& at) {
        const wchar_t* start = at;
        while (*at >= L'0' && *at <= L'9') ++at;
        return at > start;
    };
    if (::_wcsnicmp(leaf, L"~kv", 3) != 0) return false;
    const wchar_t* at = leaf + 3;
    if (!digits(at) || *at++ != L'-' || !digits(at)) return false;
    return ::_wcsicmp(at, L".tmp") == 0;
}

// Deletes the temporary files an earlier write left in `folder` when its process was killed before it
// could delete them. One that a process still writes is open without sharing, so its delete fails and
// it stays. Only files of exactly the temporary name are touched.
void DeleteLeftTemporaryFiles(const std::wstring& folder)
{
    WIN32_FIND_DATAW found{};
    HANDLE search = ::FindFirstFileW(InFolder(folder, L"~kv*.tmp").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) return;
    do {
        if ((found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0 && IsTemporaryName(found.cFileName)) {
            ::DeleteFileW(InFolder(folder, found.cFileName).c_str());
        }
    } while (::FindNextFileW(search, &found));
    ::FindClose(search);
}

// A new, empty, hidden file of a name not taken in `folder`, open for writing and shared with nobody;
// its name goes to `name`. (GetTempFileNameW would do, but where it cannot create the file it does not
// always keep the reason.)
HANDLE CreateTemporaryFile(const std::wstring& folder, std::wstring& name)
{
    static unsigned counter = 0;
    for (int attempt = 0; attempt < 100; ++attempt) {
        wchar_t leaf[48];
        std::swprintf(leaf, 48, L"~kv%lu-%u.tmp", static_cast<unsigned long>(::GetCurrentProcessId()), ++counter);
        name = InFolder(folder, leaf);
        HANDLE file = ::CreateFileW(name.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_HIDDEN, nullptr);
        if (file != INVALID_HANDLE_VALUE) return file;
        const DWORD error = ::GetLastError();
        if (error != ERROR_FILE_EXISTS && error != ERROR_ALREADY_EXISTS) return INVALID_HANDLE_VALUE;
    }
    ::SetLastError(ERROR_FILE_EXISTS);
    return INVALID_HANDLE_VALUE;
}

// Windows refuses to replace a read-only file; Wine's MoveFileExW replaces it, and the file becomes
// writable. Asked before the move, so that both refuse it the same way.
bool IsReadOnlyFile(const std::wstring& path)
{
    const DWORD attributes = ::GetFileAttributesW(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0 &&
           (attributes & FILE_ATTRIBUTE_READONLY) != 0;
}

} // namespace

const wchar_t* ImageFileExtension(ImageFileType type)
{
    switch (type) {
    case ImageFileType::Jpeg: return L".jpg";
    case ImageFileType::Bmp: return L".bmp";
    case ImageFileType::Png: break;
    }
    return L".png";
}

bool ImageTypeOfName(const std::wstring& path, ImageFileType& type)
{
    const size_t slash = path.find_last_of(L"\\/");
    const size_t dot = path.find_last_of(L'.');
    if (dot == std::wstring::npos || (slash != std::wstring::npos && dot < slash)) return false;
    const std::wstring extension = LowerCase(path.substr(dot));
    const struct {
        const wchar_t* extension;
        ImageFileType type;
    } known[] = {{L".png", ImageFileType::Png}, {L".jpg", ImageFileType::Jpeg}, {L".jpeg", ImageFileType::Jpeg},
        {L".bmp", ImageFileType::Bmp}};
    for (const auto& row : known) {
        if (extension == row.extension) {
            type = row.type;
            return true;
        }
    }
    return false;
}

ImageFileTarget ImageTargetForName(const std::wstring& path, ImageFileType chosen)
{
    ImageFileType typed = chosen;
    if (ImageTypeOfName(path, typed)) return ImageFileTarget{path, typed};
    return ImageFileTarget{path + ImageFileExtension(chosen), chosen};
}

std::wstring DefaultImageFileName(const SYSTEMTIME& time, ImageFileType type)
{
    wchar_t name[64];
    std::swprintf(name, 64, L"Kestrava %04u-%02u-%02u %02u-%02u-%02u", time.wYear, time.wMonth, time.wDay,
        time.wHour, time.wMinute, time.wSecond);
    return std::wstring(name) + ImageFileExtension(type);
}

std::wstring SystemErrorText(HRESULT error)
{
    // Win32 codes are known by their plain number; the rest (COM, imaging) by the whole HRESULT.
    const DWORD code = HRESULT_FACILITY(error) == FACILITY_WIN32 ? HRESULT_CODE(error) : static_cast<DWORD>(error);
    wchar_t* text = nullptr;
    // With ALLOCATE_BUFFER the system stores a pointer to its own buffer in `text`, hence the cast
    // and the LocalFree below. IGNORE_INSERTS leaves placeholders such as %1 alone, as no
    // arguments are passed for them.
    const DWORD length = ::FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM |
            FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, code, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
    std::wstring result = length != 0 && text != nullptr ? std::wstring(text, length) : std::wstring();
    if (text != nullptr) ::LocalFree(text);
    while (!result.empty() && (result.back() == L'\n' || result.back() == L'\r' || result.back() == L' '))
        result.pop_back();
    wchar_t hex[16];
    std::swprintf(hex, 16, L"0x%08lX", static_cast<unsigned long>(error));
    // The hex is the full HRESULT even where the text was found by the short code: 0x80070005 is
    // looked up as 5 and shown with "(0x80070005)" after its text.
    return result.empty() ? std::wstring(L"Error ") + hex : result + L" (" + hex + L")";
}

void SetImageFileWriter(ImageFileWriter writer) { g_writer = writer; }

ImageFileResult WriteImageFile(HBITMAP bitmap, const std::wstring& path, ImageFileType type)
{
    std::vector<BYTE> pixels;
    UINT width = 0;
    UINT height = 0;
    HRESULT hr = ReadPixels(bitmap, pixels, width, height);
    if (FAILED(hr)) return Failure(hr);

    const ComScope com;
    kit::ComPtr<IStream> encoded;
    if (FAILED(hr = Encode(pixels, width, height, type, encoded.put()))) return Failure(hr);

    if (IsReadOnlyFile(path)) return Failure(HRESULT_FROM_WIN32(ERROR_ACCESS_DENIED));
    // The temporary file lies in the target's folder so that moving it into place is a rename on the
    // same volume; a folder that takes no new file fails here already, with the system's reason.
    const std::wstring folder = FolderOf(path);
    DeleteLeftTemporaryFiles(folder);
    std::wstring temp;
    kit::UniqueKernelHandle file = kit::AdoptFile(CreateTemporaryFile(folder, temp));
    if (!file) return Failure(LastError());
    hr = CopyToFile(encoded.get(), file.get());
    if (SUCCEEDED(hr) && !::FlushFileBuffers(file.get())) hr = LastError();
    if (!kit::CloseNow(file) && SUCCEEDED(hr)) hr = LastError();
    // The file keeps its attributes when it is moved: the image itself is not hidden.
    if (SUCCEEDED(hr) && !::SetFileAttributesW(temp.c_str(), FILE_ATTRIBUTE_NORMAL)) hr = LastError();
    if (SUCCEEDED(hr) && !::MoveFileExW(temp.c_str(), path.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        hr = LastError();
    if (FAILED(hr)) {
        ::DeleteFileW(temp.c_str());
        return Failure(hr);
    }
    return ImageFileResult{};
}

} // namespace viewer
