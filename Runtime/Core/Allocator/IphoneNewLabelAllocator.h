#pragma once
#include "Runtime/Core/Allocator/AllocationPointerTable.h"
#include "Runtime/Core/Allocator/BaseAllocator.h"

// The system heap behind the global new and delete ("IOS new_delete"). It keeps
// no usage counters (the overview shows zeros). Ownership is answered from a
// pointer table of its own live blocks, never by asking the system heap about
// an arbitrary pointer. No lock: the table is safe for concurrent use, and
// taking a pointer out of it is the claim that lets one free release it.
class IphoneNewLabelAllocator : public BaseAllocator
{
public:
    explicit IphoneNewLabelAllocator(const char* name);
    ~IphoneNewLabelAllocator() override;

    void* Allocate(size_t size, size_t alignment) override;
    // A pointer it does not own answers null and is left alone.
    void* Reallocate(void* p, size_t size, size_t alignment) override;
    // A pointer it does not own is reported, never freed.
    void  Deallocate(void* p) override;
    bool  TryDeallocate(void* p) override;
    // Exact: only the start of a live block.
    bool  Contains(const void* p) override;
    // The usable size the system heap gives the block (at least the request); 0 when not owned.
    size_t GetPtrSize(const void* p) override;

private:
    static void* CallocNode(size_t count, size_t size);
    static void FreeNode(void* p, size_t size);

    AllocationPointerTable m_PointerTable;
};
