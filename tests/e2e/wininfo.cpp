// Small Win32 helper for the end-to-end tests: the X side cannot see Win32 class names (Wine names X
// windows after the executable), so tests ask this program, started in the same Wine prefix.
//   wininfo list          one line per top-level window, fields separated by tabs:
//                         hwnd xid visible left top right bottom class title   (hwnd, xid in hex)
//   wininfo close HWND    posts WM_CLOSE to the window
//   wininfo foreground HWND  calls SetForegroundWindow
// Text is UTF-8. Exit code 0 on success, 2 on bad arguments, 1 when the call failed.
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

void PrintUtf8(const wchar_t* text) {
  char buffer[1024];
  int length = WideCharToMultiByte(CP_UTF8, 0, text, -1, buffer, sizeof buffer, nullptr, nullptr);
  if (length > 0) {
    for (char* c = buffer; *c; ++c) {
      if (*c == '\t' || *c == '\n' || *c == '\r') *c = ' ';
    }
    std::fputs(buffer, stdout);
  }
}

BOOL CALLBACK PrintWindow(HWND window, LPARAM) {
  wchar_t className[256] = L"";
  wchar_t title[512] = L"";
  GetClassNameW(window, className, 256);
  GetWindowTextW(window, title, 512);
  RECT rect{};
  GetWindowRect(window, &rect);
  // Wine's X11 driver keeps the X window of a top-level window in this property.
  auto xid = reinterpret_cast<UINT_PTR>(GetPropA(window, "__wine_x11_whole_window"));
  std::printf("%lx\t%lx\t%d\t%ld\t%ld\t%ld\t%ld\t", static_cast<unsigned long>(reinterpret_cast<UINT_PTR>(window)),
              static_cast<unsigned long>(xid), IsWindowVisible(window) ? 1 : 0, rect.left, rect.top, rect.right,
              rect.bottom);
  PrintUtf8(className);
  std::fputs("\t", stdout);
  PrintUtf8(title);
  std::fputs("\n", stdout);
  return TRUE;
}

HWND ParseWindow(const char* text) {
  return reinterpret_cast<HWND>(static_cast<UINT_PTR>(std::strtoul(text, nullptr, 16)));
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 1 || (argc == 2 && std::strcmp(argv[1], "list") == 0)) {
    EnumWindows(PrintWindow, 0);
    return 0;
  }
  if (argc == 3 && std::strcmp(argv[1], "close") == 0) {
    return PostMessageW(ParseWindow(argv[2]), WM_CLOSE, 0, 0) ? 0 : 1;
  }
  if (argc == 3 && std::strcmp(argv[1], "foreground") == 0) {
    return SetForegroundWindow(ParseWindow(argv[2])) ? 0 : 1;
  }
  std::fputs("usage: wininfo [list | close HWND | foreground HWND]\n", stderr);
  return 2;
}
