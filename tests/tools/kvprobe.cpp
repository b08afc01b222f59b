// A small Win32-side probe for the end-to-end tests: what the X side cannot see (window classes, child
// windows, Win32 rectangles) and messages posted as another process would.
//
//   kvprobe window CLASS [TITLE]       prints "HWND left top right bottom visible iconic maximized"
//   kvprobe children CLASS             one line per descendant: "HWND class left top right bottom enabled",
//                                      then, for a window with a text (a picture button: its command, as
//                                      its tooltip says it), a tab and the text in UTF-8
//   kvprobe post CLASS MSG WPARAM LPARAM
//   kvprobe settext HWND HEX           WM_SETTEXT with the UTF-16LE text given as hex digits (any
//                                      character, whatever the console's code page)
//   kvprobe workarea                   prints the primary monitor's work area
//   kvprobe monitors                   one line per monitor: "left top right bottom"
//   kvprobe controls CLASS             the first visible top-level window of CLASS (a dialog: "#32770"), one
//                                      line per child: "HWND id class left top right bottom enabled checked"
//                                      then a tab and the text (a combo box's selected item; checked is -1
//                                      for controls other than buttons)
//   kvprobe items CLASS ID             the items of list box or combo box ID in that window, one per line
//   kvprobe texts CLASS                the texts of the window and its descendants, one line each as
//                                      "class<TAB>text" in UTF-8, line breaks in a text shown as \n
//   kvprobe send HWND MSG WPARAM LPARAM  sends the message (no pointers) and prints the result
// Exit code 0 on success, 1 when the window is not found, 2 on bad arguments.
#include <windows.h>

#include <cstdio>
#include <cwchar>
#include <string>

namespace {

HWND FindTopLevel(const wchar_t* className, const wchar_t* title) { return ::FindWindowW(className, title); }

void PrintRect(const RECT& rc) { std::wprintf(L" %ld %ld %ld %ld", rc.left, rc.top, rc.right, rc.bottom); }

void PrintUtf8(const wchar_t* text)
{
    std::string out;
    for (const wchar_t* c = text; *c; ++c) {
        if (*c == L'\r') continue;
        if (*c == L'\n') { out += "\\n"; continue; }
        const wchar_t* end = c + 1;
        if (*c >= 0xD800 && *c < 0xDC00 && *end >= 0xDC00 && *end < 0xE000) ++end;
        char bytes[8];
        const int length = ::WideCharToMultiByte(CP_UTF8, 0, c, static_cast<int>(end - c), bytes, sizeof bytes, nullptr, nullptr);
        out.append(bytes, length > 0 ? static_cast<size_t>(length) : 0);
        c = end - 1;
    }
    std::fwrite(out.data(), 1, out.size(), stdout);
}

BOOL CALLBACK PrintChild(HWND child, LPARAM)
{
    wchar_t name[128] = L"";
    ::GetClassNameW(child, name, 128);
    RECT rc{};
    ::GetWindowRect(child, &rc);
    std::wprintf(L"%lu %ls", static_cast<unsigned long>(reinterpret_cast<ULONG_PTR>(child)), name);
    PrintRect(rc);
    std::wprintf(L" %d", ::IsWindowEnabled(child) ? 1 : 0);
    wchar_t text[256] = L"";
    ::GetWindowTextW(child, text, 256);
    if (text[0] != L'\0') {
        std::fflush(stdout);
        std::fputs("\t", stdout);
        PrintUtf8(text);
        std::fflush(stdout);
    }
    std::wprintf(L"\n");
    return TRUE;
}

void PrintText(HWND window)
{
    wchar_t name[128] = L"";
    ::GetClassNameW(window, name, 128);
    // WM_GETTEXT itself: GetWindowText does not ask a window of another process for its text, so an edit
    // field would seem empty.
    DWORD_PTR length = 0;
    ::SendMessageTimeoutW(window, WM_GETTEXTLENGTH, 0, 0, SMTO_ABORTIFHUNG, 5000, &length);
    std::wstring text(static_cast<size_t>(length) + 1, L'\0');
    DWORD_PTR copied = 0;
    ::SendMessageTimeoutW(window, WM_GETTEXT, length + 1, reinterpret_cast<LPARAM>(text.data()), SMTO_ABORTIFHUNG,
        5000, &copied);
    PrintUtf8(name);
    std::fputs("\t", stdout);
    PrintUtf8(text.c_str());
    std::fputs("\n", stdout);
}

BOOL CALLBACK PrintChildText(HWND child, LPARAM)
{
    PrintText(child);
    return TRUE;
}

unsigned long Number(const wchar_t* text) { return std::wcstoul(text, nullptr, 0); }

struct VisibleSearch {
    const wchar_t* className;
    HWND found;
};

BOOL CALLBACK MatchVisible(HWND window, LPARAM lp)
{
    auto* search = reinterpret_cast<VisibleSearch*>(lp);
    wchar_t name[128] = L"";
    ::GetClassNameW(window, name, 128);
    if (!::IsWindowVisible(window) || std::wcscmp(name, search->className) != 0) return TRUE;
    search->found = window;
    return FALSE;
}

// Hidden dialogs of the same class may exist (Wine keeps some), so only a visible one counts.
HWND FindVisibleTopLevel(const wchar_t* className)
{
    VisibleSearch search{className, nullptr};
    ::EnumWindows(&MatchVisible, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

bool IsClass(HWND window, const wchar_t* className)
{
    wchar_t name[128] = L"";
    ::GetClassNameW(window, name, 128);
    return ::lstrcmpiW(name, className) == 0;
}

std::wstring ItemText(HWND control, UINT lengthMsg, UINT textMsg, WPARAM index)
{
    const LRESULT length = ::SendMessageW(control, lengthMsg, index, 0);
    if (length < 0) return std::wstring();
    std::wstring text(static_cast<size_t>(length) + 1, L'\0');
    ::SendMessageW(control, textMsg, index, reinterpret_cast<LPARAM>(&text[0]));
    text.resize(std::wcslen(text.c_str()));
    return text;
}

BOOL CALLBACK PrintControl(HWND child, LPARAM)
{
    wchar_t name[128] = L"";
    ::GetClassNameW(child, name, 128);
    RECT rc{};
    ::GetWindowRect(child, &rc);
    std::wstring text;
    if (IsClass(child, L"ComboBox")) {
        const LRESULT selected = ::SendMessageW(child, CB_GETCURSEL, 0, 0);
        if (selected >= 0) text = ItemText(child, CB_GETLBTEXTLEN, CB_GETLBTEXT, static_cast<WPARAM>(selected));
    } else if (IsClass(child, L"Edit")) {
        // Asked for: GetWindowText does not ask another process's edit field for what it holds.
        wchar_t buffer[512] = L"";
        DWORD_PTR copied = 0;
        ::SendMessageTimeoutW(child, WM_GETTEXT, 512, reinterpret_cast<LPARAM>(buffer), SMTO_ABORTIFHUNG, 5000, &copied);
        text = buffer;
    } else {
        wchar_t buffer[512] = L"";
        ::GetWindowTextW(child, buffer, 512);
        text = buffer;
    }
    const int checked = IsClass(child, L"Button") ? static_cast<int>(::SendMessageW(child, BM_GETCHECK, 0, 0)) : -1;
    std::wprintf(L"%lu %d %ls", static_cast<unsigned long>(reinterpret_cast<ULONG_PTR>(child)),
        ::GetDlgCtrlID(child), name);
    PrintRect(rc);
    std::wprintf(L" %d %d\t%ls\n", ::IsWindowEnabled(child) ? 1 : 0, checked, text.c_str());
    return TRUE;
}

BOOL CALLBACK PrintMonitor(HMONITOR, HDC, LPRECT rc, LPARAM)
{
    std::wprintf(L"%ld %ld %ld %ld\n", rc->left, rc->top, rc->right, rc->bottom);
    return TRUE;
}

} // namespace

int wmain(int argc, wchar_t** argv)
{
    if (argc < 2) return 2;
    const std::wstring command = argv[1];
    if (command == L"window" && argc >= 3) {
        HWND window = FindTopLevel(argv[2], argc >= 4 ? argv[3] : nullptr);
        if (!window) return 1;
        RECT rc{};
        ::GetWindowRect(window, &rc);
        std::wprintf(L"%lu", static_cast<unsigned long>(reinterpret_cast<ULONG_PTR>(window)));
        PrintRect(rc);
        std::wprintf(L" %d %d %d\n", ::IsWindowVisible(window) ? 1 : 0, ::IsIconic(window) ? 1 : 0,
            ::IsZoomed(window) ? 1 : 0);
        return 0;
    }
    if (command == L"children" && argc >= 3) {
        HWND window = FindTopLevel(argv[2], nullptr);
        if (!window) return 1;
        ::EnumChildWindows(window, &PrintChild, 0);
        return 0;
    }
    if (command == L"post" && argc >= 6) {
        HWND window = FindTopLevel(argv[2], nullptr);
        if (!window) return 1;
        return ::PostMessageW(window, Number(argv[3]), Number(argv[4]), static_cast<LPARAM>(Number(argv[5]))) ? 0 : 1;
    }
    if (command == L"controls" && argc >= 3) {
        HWND window = FindVisibleTopLevel(argv[2]);
        if (!window) return 1;
        ::EnumChildWindows(window, &PrintControl, 0);
        return 0;
    }
    if (command == L"items" && argc >= 4) {
        HWND window = FindVisibleTopLevel(argv[2]);
        HWND control = window ? ::GetDlgItem(window, static_cast<int>(Number(argv[3]))) : nullptr;
        if (!control) return 1;
        const bool combo = IsClass(control, L"ComboBox");
        const LRESULT count = ::SendMessageW(control, combo ? CB_GETCOUNT : LB_GETCOUNT, 0, 0);
        for (LRESULT i = 0; i < count; ++i) {
            const std::wstring text = combo ? ItemText(control, CB_GETLBTEXTLEN, CB_GETLBTEXT, static_cast<WPARAM>(i))
                                            : ItemText(control, LB_GETTEXTLEN, LB_GETTEXT, static_cast<WPARAM>(i));
            std::wprintf(L"%ls\n", text.c_str());
        }
        return 0;
    }
    if (command == L"texts" && argc >= 3) {
        HWND window = FindTopLevel(argv[2], nullptr);
        if (!window) return 1;
        PrintText(window);
        std::fflush(stdout);
        ::EnumChildWindows(window, &PrintChildText, 0);
        return 0;
    }
    if (command == L"send" && argc >= 6) {
        HWND window = reinterpret_cast<HWND>(static_cast<ULONG_PTR>(Number(argv[2])));
        DWORD_PTR answer = 0;
        if (!::SendMessageTimeoutW(window, Number(argv[3]), Number(argv[4]), static_cast<LPARAM>(Number(argv[5])),
                SMTO_ABORTIFHUNG, 5000, &answer))
            return 1;
        std::wprintf(L"%ld\n", static_cast<long>(answer));
        return 0;
    }
    if (command == L"settext" && argc >= 4) {
        HWND window = reinterpret_cast<HWND>(static_cast<ULONG_PTR>(Number(argv[2])));
        const std::wstring hex = argv[3];
        std::wstring text;
        for (size_t i = 0; i + 4 <= hex.size(); i += 4) {
            const unsigned low = std::wcstoul(hex.substr(i, 2).c_str(), nullptr, 16);
            const unsigned high = std::wcstoul(hex.substr(i + 2, 2).c_str(), nullptr, 16);
            text += static_cast<wchar_t>(low | (high << 8));
        }
        DWORD_PTR answer = 0;
        return ::SendMessageTimeoutW(window, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str()), SMTO_ABORTIFHUNG,
                   5000, &answer) ? 0 : 1;
    }
    if (command == L"workarea") {
        RECT work{};
        ::SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
        std::wprintf(L"%ld %ld %ld %ld\n", work.left, work.top, work.right, work.bottom);
        return 0;
    }
    if (command == L"cursor") {
        // The arrow as DrawIconEx puts it over black and over white: "HOTX HOTY WIDTH HEIGHT", then one
        // line of hex RRGGBB per picture. From the two, each pixel's result over any colour follows.
        HCURSOR arrow = ::LoadCursorW(nullptr, IDC_ARROW);
        ICONINFO info{};
        if (arrow == nullptr || !::GetIconInfo(arrow, &info)) return 1;
        BITMAP mask{};
        ::GetObjectW(info.hbmMask, sizeof(mask), &mask);
        const int width = mask.bmWidth;
        const int height = info.hbmColor != nullptr ? mask.bmHeight : mask.bmHeight / 2;
        ::DeleteObject(info.hbmMask);
        if (info.hbmColor != nullptr) ::DeleteObject(info.hbmColor);
        std::wprintf(L"%lu %lu %d %d\n", info.xHotspot, info.yHotspot, width, height);
        for (DWORD background : {0x000000u, 0xFFFFFFu}) {
            BITMAPINFO format{};
            format.bmiHeader = {sizeof(BITMAPINFOHEADER), width, -height, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
            void* bits = nullptr;
            HDC dc = ::CreateCompatibleDC(nullptr);
            HBITMAP section = ::CreateDIBSection(dc, &format, DIB_RGB_COLORS, &bits, nullptr, 0);
            HGDIOBJ previous = ::SelectObject(dc, section);
            DWORD* pixels = static_cast<DWORD*>(bits);
            for (int i = 0; i < width * height; ++i) pixels[i] = background;
            ::DrawIconEx(dc, 0, 0, arrow, 0, 0, 0, nullptr, DI_NORMAL);
            ::GdiFlush();
            for (int i = 0; i < width * height; ++i) std::wprintf(L"%06lx", pixels[i] & 0xFFFFFF);
            std::wprintf(L"\n");
            ::SelectObject(dc, previous);
            ::DeleteObject(section);
            ::DeleteDC(dc);
        }
        return 0;
    }
    if (command == L"monitors") {
        ::EnumDisplayMonitors(nullptr, nullptr, &PrintMonitor, 0);
        return 0;
    }
    return 2;
}
