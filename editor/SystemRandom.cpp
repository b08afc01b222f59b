/*
 * Gets a 64-bit seed by trying two system generators bound at run time, then mixing clocks and
 * counters. CryptographicSeed reports when both generators fail, while SystemSeed hides that and
 * returns a value either way.
 */
#include "editor/SystemRandom.h"

#include "kit/LateBound.h"

#include <windows.h>

namespace editor {

namespace {

// bcrypt.dll is bound at the first redaction, not at start-up (kit/LateBound.h).
using GenRandomFunction = LONG(WINAPI*)(void* algorithm, unsigned char* buffer, ULONG length, ULONG flags);
constexpr ULONG kUseSystemPreferredRng = 0x00000002; // BCRYPT_USE_SYSTEM_PREFERRED_RNG
// RtlGenRandom, exported by advapi32 under this name.
using RtlGenRandomFunction = BOOLEAN(WINAPI*)(void* buffer, ULONG length);

uint64_t Mixed()
{
    static LONG calls = 0;
    LARGE_INTEGER counter{};
    ::QueryPerformanceCounter(&counter);
    FILETIME now{};
    ::GetSystemTimeAsFileTime(&now);
    // The call counter separates calls that read the same clock values, and the process id those
    // of different processes.
    uint64_t z = static_cast<uint64_t>(counter.QuadPart) ^ (static_cast<uint64_t>(now.dwHighDateTime) << 32 | now.dwLowDateTime) ^
        (static_cast<uint64_t>(::GetCurrentProcessId()) << 40) ^ static_cast<uint64_t>(::InterlockedIncrement(&calls)) * 0x9E3779B97F4A7C15ull;
    // Each step can be undone, so different inputs keep different results while their bits spread
    // over the whole word.
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

} // namespace

bool CryptographicSeed(uint64_t& seed)
{
    // The lookup runs once; a null result is kept too and leads straight to the second generator.
    static const auto generate = kit::SystemFunction<GenRandomFunction>(L"bcrypt.dll", "BCryptGenRandom");
    if (generate != nullptr && generate(nullptr, reinterpret_cast<unsigned char*>(&seed), sizeof(seed), kUseSystemPreferredRng) >= 0)
        return true;
    static const auto rtl = kit::SystemFunction<RtlGenRandomFunction>(L"advapi32.dll", "SystemFunction036");
    return rtl != nullptr && rtl(&seed, sizeof(seed));
}

uint64_t SystemSeed()
{
    uint64_t seed = 0;
    return CryptographicSeed(seed) ? seed : Mixed();
}

} // namespace editor
