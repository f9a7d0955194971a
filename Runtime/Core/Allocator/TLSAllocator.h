#pragma once
#include "Runtime/Core/Allocator/BaseAllocator.h"
#include "Runtime/Core/Allocator/StackAllocator.h"
#include "Runtime/Core/Threads/Mutex.h"

// Gives every thread its own allocator of type T (the temporary stack): each
// request is forwarded to the calling thread's instance, held in a
// process-wide thread-local value. The table of instances only feeds the
// statistics. The value is process-wide, so only one TLSAllocator may exist.
template<class T>
class TLSAllocator : public BaseAllocator
{
public:
    explicit TLSAllocator(const char* name);
    ~TLSAllocator() override;

    // Without a thread allocator: null, null, false and nothing.
    void* Allocate(size_t size, size_t alignment) override;
    void* Reallocate(void* p, size_t size, size_t alignment) override;
    [[nodiscard]] bool  TryDeallocate(void* p) override;
    void  FrameMaintenance(bool cleanup) override;
    void  Deallocate(void* p) override;
    bool  Contains(const void* p) override;
    size_t GetPtrSize(const void* p) override;
    // Whether the calling thread has its allocator.
    bool  IsAvailable() override;

    // Sums over the threads' allocators; peak and count are this object's own (zero).
    size_t GetAllocatedMemorySize() const override;
    size_t GetReservedMemorySize() const override;
    size_t GetBookKeepingMemorySize() const override;

    // Makes `allocator` (a T made through the memory manager under label
    // Manager) the calling thread's; ThreadCleanup destroys and frees it.
    void ThreadInitialize(BaseAllocator* allocator) override;
    void ThreadCleanup() override;

    T* GetCurrentAllocator() const;
    // Every thread's allocator in the table stops serving requests (the
    // manager's shutdown; a thread beyond the table keeps its own).
    void RetireThreadAllocators();

    enum { kMaxThreads = 128 };

private:
    T* m_ThreadTempAllocators[kMaxThreads]; // statistics only; a thread beyond 128 works uncounted
    mutable Mutex m_Mutex;                  // guards the table
};

extern template class TLSAllocator<StackAllocator>;
