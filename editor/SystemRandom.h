// The system's cryptographic random source, for the seeds of redactions: what a pixelation draws must
// not be foreseeable from anything the image or the program holds.
#pragma once

#include <cstdint>

namespace editor {

// 64 bits from the system's preferred generator (BCryptGenRandom), else from RtlGenRandom; where
// neither answers, from the clocks and counters mixed, which is no secret but never the same twice.
uint64_t SystemSeed();
// The first two alone: false where neither answered.
bool CryptographicSeed(uint64_t& seed);

} // namespace editor
