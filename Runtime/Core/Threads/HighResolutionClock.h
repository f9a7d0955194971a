#pragma once
#include <cstdint>

// The platform's high-resolution clock: monotonic ticks, only meaningful as
// differences. Used to time waits between threads.
uint64_t GetHighResolutionTicks();

// A difference of two tick readings in nanoseconds (timebase read once).
uint64_t TicksToNanoseconds(uint64_t ticks);
