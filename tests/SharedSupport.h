// Helpers the tests and the benchmark both use: removing a folder, a bitmap's raw pixels, a pattern
// bitmap and rectangle equality. Nothing here reports test failures, so the benchmark can compile it.
#pragma once

#include "kit/Handles.h"

#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

namespace test {

// Deletes a folder with everything in it, read-only files included.
void RemoveTree(const std::wstring& dir);

// All four bytes of every pixel of the bitmap, read as 32-bit top-down rows.
std::vector<uint32_t> RawPixels(HBITMAP bitmap);

// The default pattern: neighbouring pixels differ in every channel, so that any filtering, shift or
// channel swap shows.
uint32_t NeighboursDiffer(int x, int y);

// A screen-compatible bitmap whose pixel (x, y) is pixel(x, y), given as 0x00RRGGBB.
kit::UniqueBitmap MakePattern(int width, int height, uint32_t (*pixel)(int x, int y) = NeighboursDiffer);

inline bool Same(const RECT& a, const RECT& b) { return ::EqualRect(&a, &b) != FALSE; }

} // namespace test
