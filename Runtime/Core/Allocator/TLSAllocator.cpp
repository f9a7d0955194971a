/*
 * Gives each thread its own stack through t_ThreadTempAllocator and forwards allocation, freeing
 * and queries to it without taking a lock here. A second record, the table guarded by m_Mutex,
 * lets any thread sum statistics over the registered stacks or retire them. ThreadInitialize has
 * to run on a thread before it can be served, and ThreadCleanup on that same thread, because both
 * set the calling thread's pointer. A thread without a stack points at s_NoStack, which
 * GetCurrentAllocator reports as null, so that calls answer null, false or 0.
 */
#include "Runtime/Core/Allocator/TLSAllocator.h"

#include <atomic>
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Memory/MemoryManager.h"

namespace
{
// Never destroyed: threads without a stack may still allocate during exit.
union RefusingStack
{
    constexpr RefusingStack() : stack(StackAllocator::RefuseAllTag()) {}
    // A union does not destroy its members by itself, so this empty body leaves the stack intact
    // through static destruction.
    ~RefusingStack() {}
    StackAllocator stack;
};
RefusingStack s_NoStack;
}

// A __thread variable accepts only a constant initialiser; the address of a static object's member
// is one.
__thread StackAllocator* t_ThreadTempAllocator = &s_NoStack.stack;

namespace
{
std::atomic<int> s_InstanceCount(0);
}

template<class T>
TLSAllocator<T>::TLSAllocator(const char* name)
    : BaseAllocator(name)
{
    // The thread pointer is shared by all instances, so a second one would overwrite the stacks of
    // the first. The count goes up even when the error is reported, matching the unconditional
    // decrement in the destructor.
    if (s_InstanceCount.fetch_add(1) != 0)
        ReportMessageAtLine("Only one instance of the TLS allocator is allowed because of TLS implementation",
                            kLogModeError, 19);
    for (int i = 0; i < kMaxThreads; ++i)
        m_ThreadTempAllocators[i] = nullptr;
}

template<class T>
TLSAllocator<T>::~TLSAllocator()
{
    s_InstanceCount.fetch_sub(1);
}

template<class T>
T* TLSAllocator<T>::GetCurrentAllocator() const
{
    StackAllocator* stack = t_ThreadTempAllocator;
    return stack != &s_NoStack.stack ? stack : nullptr;
}

template<class T>
void* TLSAllocator<T>::Allocate(size_t size, size_t alignment)
{
    T* allocator = GetCurrentAllocator();
    return allocator != nullptr ? allocator->Allocate(size, alignment) : nullptr;
}

template<class T>
void* TLSAllocator<T>::Reallocate(void* p, size_t size, size_t alignment)
{
    T* allocator = GetCurrentAllocator();
    return allocator != nullptr ? allocator->Reallocate(p, size, alignment) : nullptr;
}

template<class T>
bool TLSAllocator<T>::TryDeallocate(void* p)
{
    T* allocator = GetCurrentAllocator();
    // False covers both a thread without a stack and a pointer that its stack does not own.
    return allocator != nullptr && allocator->TryDeallocate(p);
}

template<class T>
void TLSAllocator<T>::Deallocate(void* p)
{
    T* allocator = GetCurrentAllocator();
    if (allocator == nullptr)
    {
        ErrorString("Temporary allocation freed on a thread without a temporary allocator; it is not freed");
        return;
    }
    allocator->Deallocate(p);
}

template<class T>
void TLSAllocator<T>::FrameMaintenance(bool cleanup)
{
    if (T* allocator = GetCurrentAllocator())
        allocator->FrameMaintenance(cleanup);
}

template<class T>
bool TLSAllocator<T>::Contains(const void* p)
{
    T* allocator = GetCurrentAllocator();
    // Asks the calling thread's stack only: a block in another thread's stack is not found.
    return allocator != nullptr && allocator->Contains(p);
}

template<class T>
size_t TLSAllocator<T>::GetPtrSize(const void* p)
{
    T* allocator = GetCurrentAllocator();
    return allocator != nullptr ? allocator->GetPtrSize(p) : 0;
}

template<class T>
bool TLSAllocator<T>::IsAvailable()
{
    return GetCurrentAllocator() != nullptr;
}

template<class T>
size_t TLSAllocator<T>::GetAllocatedMemorySize() const
{
    // Keeps the listed stacks alive during the loop, since ThreadCleanup must take this mutex to
    // remove its entry before it destroys the stack. Their owners go on allocating meanwhile, so
    // the sum is not a snapshot of one moment.
    MutexAutoLock lock(m_Mutex);
    size_t total = 0;
    for (int i = 0; i < kMaxThreads; ++i)
        if (m_ThreadTempAllocators[i] != nullptr)
            total += m_ThreadTempAllocators[i]->GetAllocatedMemorySize();
    return total;
}

template<class T>
size_t TLSAllocator<T>::GetReservedMemorySize() const
{
    MutexAutoLock lock(m_Mutex);
    size_t total = 0;
    for (int i = 0; i < kMaxThreads; ++i)
        if (m_ThreadTempAllocators[i] != nullptr)
            total += m_ThreadTempAllocators[i]->GetReservedMemorySize();
    return total;
}

template<class T>
size_t TLSAllocator<T>::GetBookKeepingMemorySize() const
{
    MutexAutoLock lock(m_Mutex);
    size_t total = 0;
    for (int i = 0; i < kMaxThreads; ++i)
        if (m_ThreadTempAllocators[i] != nullptr)
            total += m_ThreadTempAllocators[i]->GetBookKeepingMemorySize();
    return total;
}

template<class T>
void TLSAllocator<T>::ThreadInitialize(BaseAllocator* allocator)
{
    T* threadAllocator = static_cast<T*>(allocator);
    // Passing null puts the thread back on the refusing stack, so the pointer itself is never
    // null.
    t_ThreadTempAllocator = threadAllocator != nullptr ? threadAllocator : &s_NoStack.stack;
    MutexAutoLock lock(m_Mutex);
    for (int i = 0; i < kMaxThreads; ++i)
    {
        // Takes the first empty slot, which may be one that ThreadCleanup emptied for an earlier
        // thread.
        if (m_ThreadTempAllocators[i] == nullptr)
        {
            m_ThreadTempAllocators[i] = threadAllocator;
            return;
        }
    }
}

template<class T>
void TLSAllocator<T>::RetireThreadAllocators()
{
    // Retire only stores an atomic limit, so it can be called here while the owning threads run.
    // The mutex keeps the stacks from being destroyed in the meantime.
    MutexAutoLock lock(m_Mutex);
    for (int i = 0; i < kMaxThreads; ++i)
        if (m_ThreadTempAllocators[i] != nullptr)
            m_ThreadTempAllocators[i]->Retire();
}

template<class T>
void TLSAllocator<T>::ThreadCleanup()
{
    T* allocator = GetCurrentAllocator();
    if (allocator == nullptr)
        return;
    // Reset first, so that whatever this thread does during the rest of the cleanup no longer
    // reaches the stack being destroyed.
    t_ThreadTempAllocator = &s_NoStack.stack;
    {
        // The entry goes before the stack does, and the lock ends with this scope, so destroying
        // and freeing happen outside it.
        MutexAutoLock lock(m_Mutex);
        for (int i = 0; i < kMaxThreads; ++i)
            if (m_ThreadTempAllocators[i] == allocator)
                m_ThreadTempAllocators[i] = nullptr;
    }
    // The destructor releases the block, then the object's own memory is returned under
    // kMemManager. The stack passed to ThreadInitialize must therefore have been allocated with
    // that label, and it belongs to this class from then on.
    allocator->~T();
    FreeWithLabel(allocator, kMemManager);
}

// The member definitions are visible only here, so this instantiation is what provides them to the
// rest of the program.
template class TLSAllocator<StackAllocator>;
