#include "app/Program.h"

#include "kit/LateBound.h"
#include "kit/Module.h"

#include <commctrl.h>

namespace app {

void StartProgram(HINSTANCE instance)
{
    INITCOMMONCONTROLSEX controls{sizeof(controls), ICC_LISTVIEW_CLASSES};
    ::InitCommonControlsEx(&controls);
    kit::g_module.Init(instance);
}

void EndProgram()
{
    kit::g_module.Term();
    // The save dialog's apartment, where one was entered.
    kit::LeaveThreadApartment();
}

} // namespace app
