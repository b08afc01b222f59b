// Entry point: initialise, run the one message loop, shut down.
#include "app/KVFrameWnd.h"
#include "kit/Module.h"

#include <commctrl.h>
#include <objbase.h>

namespace {

// The loop is declared before the frame, so it is destroyed after it. If the window cannot be
// created, the loop never runs.
int Run(int showCommand)
{
    kit::MessageLoop loop;
    kit::g_module.AddMessageLoop(&loop);

    CKVFrameWnd frame;
    if (frame.CreateFrame() == nullptr) {
        kit::g_module.RemoveMessageLoop();
        return 0;
    }
    frame.ShowWindow(showCommand);
    const int result = loop.Run();

    kit::g_module.RemoveMessageLoop();
    return result;
}

} // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int showCommand)
{
    ::CoInitialize(nullptr);
    INITCOMMONCONTROLSEX controls{sizeof(controls), ICC_LISTVIEW_CLASSES};
    ::InitCommonControlsEx(&controls);
    kit::g_module.Init(instance);

    // Run is a function of its own so that the frame and loop are destroyed before the module and
    // COM shut down.
    const int result = Run(showCommand);

    kit::g_module.Term();
    ::CoUninitialize();
    return result;
}
