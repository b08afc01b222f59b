// The test executable's entry point: the same initialisation as the application, and the bar classes
// some tests use besides.
#include "app/Program.h"

#include <gtest/gtest.h>

#include <commctrl.h>

namespace {

// A frame destroyed by a test posts the quit message that would end the application's loop. Left in
// the queue, it would end the first modal loop of a later test at once, so each test starts without it.
class QuitMessageDrain : public ::testing::EmptyTestEventListener {
    void OnTestEnd(const ::testing::TestInfo&) override
    {
        MSG msg;
        while (::PeekMessageW(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) {
        }
    }
};

} // namespace

int main(int argc, char** argv)
{
    app::StartProgram(::GetModuleHandleW(nullptr));
    INITCOMMONCONTROLSEX controls{sizeof(controls), ICC_BAR_CLASSES};
    ::InitCommonControlsEx(&controls);
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::UnitTest::GetInstance()->listeners().Append(new QuitMessageDrain);
    const int result = RUN_ALL_TESTS();
    app::EndProgram();
    return result;
}
