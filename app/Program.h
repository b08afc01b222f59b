// What every run of the program does before its frame is made and after its message loop ends; the
// benchmark's start-up child runs the same. COM is not started here: what needs it enters it
// (kit/LateBound.h), so that its DLLs are not loaded with the executable.
#pragma once

#include <windows.h>

namespace app {

void StartProgram(HINSTANCE instance);
void EndProgram();

} // namespace app
