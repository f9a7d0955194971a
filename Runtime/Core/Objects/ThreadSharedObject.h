#pragma once
#include <atomic>
#include <cstdint>
#include "Runtime/Core/Memory/MemoryLabels.h"

// Base of data shared between threads: a virtual destructor and a reference
// count that starts at 1 and changes atomically (full barrier). The last
// Release destroys the object.
class ThreadSharedObject
{
public:
    ThreadSharedObject() : m_RefCount(1) {}

    void AddRef() { m_RefCount.fetch_add(1, std::memory_order_seq_cst); }
    // Drops one reference; at zero runs the destructor and frees the memory
    // under `label`, which must be the label it was allocated under.
    void Release(MemLabelIdentifier label);
    // Drops one reference; at zero runs the deleting destructor (for objects
    // made with the global new).
    void Release();

    int GetRefCount() const { return m_RefCount.load(std::memory_order_acquire); }

protected:
    virtual ~ThreadSharedObject() {}

private:
    ThreadSharedObject(const ThreadSharedObject&) = delete;
    ThreadSharedObject& operator=(const ThreadSharedObject&) = delete;

    std::atomic<int32_t> m_RefCount;
};
