/*
 * Supplies an auto-reset event, initially unset, and the performance-counter arithmetic that
 * bounds the polling before a wait blocks on it.
 */
#include "kit/WakeSignal.h"

namespace kit {

WakeSignal::WakeSignal() : event(::CreateEventW(nullptr, FALSE, FALSE, nullptr)) {}

int64_t WakeSignal::Now()
{
    LARGE_INTEGER now{};
    ::QueryPerformanceCounter(&now);
    return now.QuadPart;
}

int64_t WakeSignal::TicksIn(int microseconds)
{
    LARGE_INTEGER frequency{};
    ::QueryPerformanceFrequency(&frequency);
    // Multiplying before dividing keeps the fraction: at 10,000,000 ticks a second, 50
    // microseconds give 500.
    return frequency.QuadPart * microseconds / 1000000;
}

} // namespace kit
