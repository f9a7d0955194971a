#pragma once
#include "Runtime/Core/Allocator/OrvixDefaultAllocator.h"

// The heap behind the global new and delete ("IOS new_delete"). Blocks come
// from the system heap through the default allocator's machinery, so every
// container in the engine gets its per-thread kept blocks and lock-free
// ownership; what differs is what callers see. It keeps no usage counters
// (the overview shows zeros), and ownership is exact: only the start of a
// live block is owned, never the rest of its granule.
class IphoneNewLabelAllocator : public OrvixDefaultAllocator<LowLevelAllocator>
{
public:
    explicit IphoneNewLabelAllocator(const char* name);
    ~IphoneNewLabelAllocator() override;

    // A pointer it does not own answers null and is left alone.
    void* Reallocate(void* p, size_t size, size_t alignment) override;
    // A pointer it does not own is reported, never freed.
    void  Deallocate(void* p) override;
    // Exact: only the start of a live block.
    bool  Contains(const void* p) override;
    // The requested size of a live block; 0 when not owned.
    size_t GetPtrSize(const void* p) override;

    size_t GetAllocatedMemorySize() const override { return 0; }
    size_t GetReservedMemorySize() const override { return 0; }
    size_t GetPeakAllocatedMemorySize() const override { return 0; }
    size_t GetBookKeepingMemorySize() const override { return 0; }
    int    GetNumberOfAllocations() const override { return 0; }
};
