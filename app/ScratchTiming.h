/*
 * Reads the performance counter in milliseconds and offers a macro that prints the reading under a
 * label to stderr.
 */
#pragma once
#include <windows.h>
#include <cstdio>
inline double ScratchNowMs(){ LARGE_INTEGER f,c; QueryPerformanceFrequency(&f); QueryPerformanceCounter(&c); return c.QuadPart*1000.0/f.QuadPart; }
#define SCRATCH_T(label) do { static double _last=0; double _n=ScratchNowMs(); std::fprintf(stderr, "T %-28s %10.2f\n", label, _n); (void)_last; } while(0)
