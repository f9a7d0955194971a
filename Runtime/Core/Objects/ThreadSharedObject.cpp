/*
 * Drops references atomically and destroys the object when fetch_sub returns 1, the count before
 * the last drop.
 */
#include "Runtime/Core/Objects/ThreadSharedObject.h"

#include "Runtime/Core/Memory/MemoryManager.h"

void ThreadSharedObject::Release(MemLabelIdentifier label)
{
    if (m_RefCount.fetch_sub(1, std::memory_order_seq_cst) != 1)
        return;
    // The destructor runs first, while its memory is still allocated.
    this->~ThreadSharedObject();
    FreeWithLabel(this, label);
}

void ThreadSharedObject::Release()
{
    if (m_RefCount.fetch_sub(1, std::memory_order_seq_cst) != 1)
        return;
    delete this;
}
