// Entry point: initialise, run the one message loop, shut down.
#include "app/KVFrameWnd.h"
#include "app/Program.h"
#include "kit/Module.h"

namespace {

int Run(int showCommand)
{
    kit::MessageLoop loop;
    kit::g_module.AddMessageLoop(&loop);

    CKVFrameWnd frame;
    if (frame.CreateFrame() == nullptr) {
        // The loop is a local of Run, so the module must let go of it on this early return too.
        kit::g_module.RemoveMessageLoop();
        return 0;
    }
    frame.ShowWindow(frame.FirstShowCommand(showCommand));
    const int result = loop.Run();

    kit::g_module.RemoveMessageLoop();
    return result;
}

} // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int showCommand)
{
    app::StartProgram(instance);
    const int result = Run(showCommand);
    // The frame and the loop, locals of Run, are already destroyed here, before the module is
    // terminated and any COM apartment left.
    app::EndProgram();
    return result;
}
