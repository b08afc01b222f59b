#include "kit/LateBound.h"

#include <cwchar>

namespace kit {

namespace {

// What a call answers whose function could not be bound.
const HRESULT kUnbound = HRESULT_FROM_WIN32(ERROR_PROC_NOT_FOUND);

thread_local bool t_apartmentEntered = false;

} // namespace

FARPROC SystemProc(const wchar_t* dll, const char* name)
{
    wchar_t path[MAX_PATH] = L"";
    const UINT length = ::GetSystemDirectoryW(path, MAX_PATH);
    if (length == 0 || length + 1 + std::wcslen(dll) >= MAX_PATH) return nullptr;
    path[length] = L'\\';
    std::wcscpy(path + length + 1, dll);
    // Never freed: the functions stay bound for the rest of the run, as imported ones would.
    HMODULE module = ::LoadLibraryW(path);
    return module != nullptr ? ::GetProcAddress(module, name) : nullptr;
}

namespace late {

HRESULT CoInitializeEx(void* reserved, DWORD model)
{
    static const auto function = SystemFunction<decltype(&::CoInitializeEx)>(L"ole32.dll", "CoInitializeEx");
    return function != nullptr ? function(reserved, model) : kUnbound;
}

void CoUninitialize()
{
    static const auto function = SystemFunction<decltype(&::CoUninitialize)>(L"ole32.dll", "CoUninitialize");
    if (function != nullptr) function();
}

HRESULT CoCreateInstance(REFCLSID clsid, IUnknown* outer, DWORD context, REFIID iid, void** object)
{
    static const auto function = SystemFunction<decltype(&::CoCreateInstance)>(L"ole32.dll", "CoCreateInstance");
    if (function != nullptr) return function(clsid, outer, context, iid, object);
    *object = nullptr;
    return kUnbound;
}

void CoTaskMemFree(void* memory)
{
    static const auto function = SystemFunction<decltype(&::CoTaskMemFree)>(L"ole32.dll", "CoTaskMemFree");
    if (function != nullptr) function(memory);
}

HRESULT CreateStreamOnHGlobal(HGLOBAL memory, BOOL deleteOnRelease, IStream** stream)
{
    static const auto function =
        SystemFunction<decltype(&::CreateStreamOnHGlobal)>(L"ole32.dll", "CreateStreamOnHGlobal");
    if (function != nullptr) return function(memory, deleteOnRelease, stream);
    *stream = nullptr;
    return kUnbound;
}

HRESULT GetHGlobalFromStream(IStream* stream, HGLOBAL* memory)
{
    static const auto function =
        SystemFunction<decltype(&::GetHGlobalFromStream)>(L"ole32.dll", "GetHGlobalFromStream");
    if (function != nullptr) return function(stream, memory);
    *memory = nullptr;
    return kUnbound;
}

HRESULT SHCreateItemFromParsingName(const wchar_t* path, IBindCtx* context, REFIID iid, void** item)
{
    static const auto function =
        SystemFunction<decltype(&::SHCreateItemFromParsingName)>(L"shell32.dll", "SHCreateItemFromParsingName");
    if (function != nullptr) return function(path, context, iid, item);
    *item = nullptr;
    return kUnbound;
}

BOOL GetSaveFileNameW(OPENFILENAMEW* dialog)
{
    static const auto function = SystemFunction<decltype(&::GetSaveFileNameW)>(L"comdlg32.dll", "GetSaveFileNameW");
    return function != nullptr && function(dialog);
}

} // namespace late

void EnterThreadApartment()
{
    if (t_apartmentEntered) return;
    t_apartmentEntered = SUCCEEDED(late::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED));
}

void LeaveThreadApartment()
{
    if (!t_apartmentEntered) return;
    t_apartmentEntered = false;
    late::CoUninitialize();
}

} // namespace kit
