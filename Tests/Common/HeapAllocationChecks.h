#pragma once
// Checks on the per-label heap allocation counts (see AllocationCounts.h).
#include <gtest/gtest.h>

#include "Runtime/Core/Memory/AllocationCounts.h"
#include "Runtime/Core/Memory/MemoryLabels.h"

// Expects no heap allocation under any label since counting was last turned
// on, except the temporary labels (their blocks come from the thread's stack
// unless it overflows) unless `temporaryToo`.
inline void ExpectNoHeapAllocationsCounted(bool temporaryToo = false)
{
    for (int label = 0; label < kMemLabelCount; ++label)
    {
        if (!temporaryToo && (label == kMemTempAlloc || label == kMemTempJobAlloc || label == kMemTempOverflow))
            continue;
        EXPECT_EQ(0u, GetAllocationCount(label)) << GetMemoryLabelName(label);
    }
}
