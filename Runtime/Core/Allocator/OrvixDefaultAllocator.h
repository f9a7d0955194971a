#pragma once
#include "Runtime/Core/Allocator/AllocationPointerTable.h"
#include "Runtime/Core/Allocator/BaseAllocator.h"
#include "Runtime/Core/Allocator/LowLevelAllocator.h"
#include "Runtime/Core/Threads/Mutex.h"

// The general allocator behind most labels: every block comes from the system
// heap (LLAlloc) with an AllocationHeader in front, and every live user pointer
// is recorded in a pointer table, so ownership is answered without touching
// memory the allocator does not own. Counters and table are guarded by its own
// recursive mutex; the system heap does the rest.
//
// The definitions live in OrvixDefaultAllocatorImpl.h: the engine instantiates
// it for LowLevelAllocator only, tests may instantiate it for a stand-in.
template<class LLAlloc>
class OrvixDefaultAllocator : public BaseAllocator
{
public:
    // Counted per block in bookkeeping and reserved bytes (the header and the
    // minimal alignment slack), whatever the alignment.
    static constexpr size_t kBlockOverhead = 19;

    explicit OrvixDefaultAllocator(const char* name);
    ~OrvixDefaultAllocator() override;

    // Requests of 2^31 bytes or more fail: the header keeps 31 bits of size.
    void* Allocate(size_t size, size_t alignment) override;
    // A pointer this allocator does not own answers null and is left alone.
    void* Reallocate(void* p, size_t size, size_t alignment) override;
    // A pointer this allocator does not own is reported, never freed.
    void  Deallocate(void* p) override;
    bool  TryDeallocate(void* p) override;
    // True for a live block's start and for the rest of its 16-byte granule.
    bool  Contains(const void* p) override;
    size_t GetPtrSize(const void* p) override;

private:
    // Takes p out of the table and the counters and returns its raw block, or
    // null when p is not a live block of this allocator.
    void* Unregister(void* p, size_t& rawSize);

    AllocationPointerTable m_PointerTable;
    Mutex m_Mutex;
};

extern template class OrvixDefaultAllocator<LowLevelAllocator>;
