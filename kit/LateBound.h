// Functions of the system DLLs that the first frame does not need: COM (ole32, with the RPC runtime
// below it), the shell and the common dialogs. Every DLL the executable imports is loaded and
// initialised before its first line runs; these are bound when one of their functions is first called
// instead, with the first save or image encoding. Each answers as a failed call of the system's own
// function would where its DLL or the function cannot be had.
#pragma once

#include <windows.h>

#include <commdlg.h>
#include <objbase.h>
#include <shobjidl.h>

namespace kit {

// `name` in the DLL `dll` of the system folder (never a file of that name beside the executable),
// which is loaded the first time and kept; null when either is missing.
FARPROC SystemProc(const wchar_t* dll, const char* name);

template <class Function>
Function SystemFunction(const wchar_t* dll, const char* name)
{
    return reinterpret_cast<Function>(reinterpret_cast<void*>(SystemProc(dll, name)));
}

namespace late {

HRESULT CoInitializeEx(void* reserved, DWORD model);
void CoUninitialize();
HRESULT CoCreateInstance(REFCLSID clsid, IUnknown* outer, DWORD context, REFIID iid, void** object);
void CoTaskMemFree(void* memory);
HRESULT CreateStreamOnHGlobal(HGLOBAL memory, BOOL deleteOnRelease, IStream** stream);
HRESULT GetHGlobalFromStream(IStream* stream, HGLOBAL* memory);
HRESULT SHCreateItemFromParsingName(const wchar_t* path, IBindCtx* context, REFIID iid, void** item);
BOOL GetSaveFileNameW(OPENFILENAMEW* dialog);

} // namespace late

// The calling thread's COM apartment (single-threaded), entered the first time this is called on the
// thread and kept until LeaveThreadApartment: the thread's windows keep their COM objects there (the
// save dialog's), as if the thread had entered it when it started.
void EnterThreadApartment();
// Leaves the apartment EnterThreadApartment entered on this thread, if it did.
void LeaveThreadApartment();

} // namespace kit
