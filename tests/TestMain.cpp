// The test executable's entry point: the same initialisation as the application, and the bar classes
// some tests use besides.
#include "app/Program.h"

#include <gtest/gtest.h>

#include <commctrl.h>

int main(int argc, char** argv)
{
    app::StartProgram(::GetModuleHandleW(nullptr));
    INITCOMMONCONTROLSEX controls{sizeof(controls), ICC_BAR_CLASSES};
    ::InitCommonControlsEx(&controls);
    ::testing::InitGoogleTest(&argc, argv);
    const int result = RUN_ALL_TESTS();
    app::EndProgram();
    return result;
}
