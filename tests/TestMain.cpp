// The test executable's entry point: the same initialisation as the application.
#include "kit/Module.h"

#include <gtest/gtest.h>

#include <commctrl.h>
#include <objbase.h>

int main(int argc, char** argv)
{
    ::CoInitialize(nullptr);
    INITCOMMONCONTROLSEX controls{sizeof(controls), ICC_LISTVIEW_CLASSES | ICC_BAR_CLASSES};
    ::InitCommonControlsEx(&controls);
    kit::g_module.Init(::GetModuleHandleW(nullptr));
    ::testing::InitGoogleTest(&argc, argv);
    const int result = RUN_ALL_TESTS();
    kit::g_module.Term();
    ::CoUninitialize();
    return result;
}
