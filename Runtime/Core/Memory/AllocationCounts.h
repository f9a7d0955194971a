#pragma once
#include <cstdint>

// Heap allocations counted per memory label, so a test or tool can show
// that a path allocates nothing once warmed up. Off by default; while off,
// an allocation pays one relaxed load. Counts every thread; blocks served by
// a thread's temporary stack are not heap allocations and are not counted.

// Turning counting on resets every count to 0.
void SetAllocationCounting(bool enabled);
// Allocations and reallocations under `label` since counting was turned on.
uint32_t GetAllocationCount(int label);
