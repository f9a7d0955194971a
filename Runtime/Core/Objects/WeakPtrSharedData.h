#pragma once
#include <cstddef>
#include <new>
#include "Runtime/Core/Objects/ThreadSharedObject.h"

// The block shared by a weak pointer and its target: the target clears its
// pointer when it dies, and the last holder frees the block. Each weak-pointer
// type derives a block that adds the pointer to its target.
class WeakPtrSharedData : public ThreadSharedObject
{
public:
    explicit WeakPtrSharedData(MemLabelIdentifier label) : m_Label(label) {}

    MemLabelIdentifier GetMemoryLabel() const { return m_Label; }
    // Drops one reference; the last one frees the block under its own label.
    void Release() { ThreadSharedObject::Release(m_Label); }

    // Allocates and constructs a block of T (constructed from the label) under the label.
    template<class T>
    static T* Create(MemLabelIdentifier label);

protected:
    virtual ~WeakPtrSharedData() {}

private:
    MemLabelIdentifier m_Label; // the block was allocated under it
};

void* AllocateWeakPtrSharedData(size_t size, MemLabelIdentifier label);

template<class T>
inline T* WeakPtrSharedData::Create(MemLabelIdentifier label)
{
    void* memory = AllocateWeakPtrSharedData(sizeof(T), label);
    return memory ? new (memory) T(label) : nullptr;
}
