#include "Runtime/Core/Jobs/AtomicContainers.h"

// Every compare-and-swap, exchange and add below is sequentially consistent
// (a full barrier), as the containers were designed around. Links are read
// relaxed only where a failed swap discards what was read.

bool IsPackablePointer(const void* pointer)
{
    uintptr_t value = reinterpret_cast<uintptr_t>(pointer);
    return (value & 15) == 0 && (static_cast<uint64_t>(value) >> (TaggedPointer::kPointerBits + 4)) == 0;
}

// ---------------------------------------------------------------------------
// AtomicStack

void AtomicStack::PushAll(AtomicListNode* first, AtomicListNode* last)
{
    uint64_t old = m_Top.load();
    for (;;)
    {
        last->next.store(TaggedPointer::Pointer(old), std::memory_order_relaxed);
        uint64_t replacement = TaggedPointer::Pack(first, TaggedPointer::Tag(old) + 1);
        if (m_Top.compare_exchange_weak(old, replacement))
            return;
    }
}

bool AtomicStack::PushChainIfEmpty(AtomicListNode* first)
{
    uint64_t old = m_Top.load();
    // Nothing is read through the old top, so a swap against an empty top
    // that changed and emptied again in between is still right.
    while (TaggedPointer::Pointer(old) == nullptr)
    {
        if (m_Top.compare_exchange_weak(old, TaggedPointer::Pack(first, TaggedPointer::Tag(old) + 1)))
            return true;
    }
    return false;
}

AtomicListNode* AtomicStack::Pop()
{
    uint64_t old = m_Top.load();
    for (;;)
    {
        AtomicListNode* top = TaggedPointer::Pointer(old);
        if (top == nullptr)
            return nullptr;
        // `top` may be popped and reused meanwhile; the tag makes the swap fail then.
        AtomicListNode* next = top->next.load(std::memory_order_relaxed);
        uint64_t replacement = TaggedPointer::Pack(next, TaggedPointer::Tag(old) + 1);
        if (m_Top.compare_exchange_weak(old, replacement))
            return top;
    }
}

AtomicListNode* AtomicStack::PopAll()
{
    uint64_t old = m_Top.load();
    for (;;)
    {
        uint64_t replacement = TaggedPointer::Pack(nullptr, TaggedPointer::Tag(old) + 1);
        if (m_Top.compare_exchange_weak(old, replacement))
            return TaggedPointer::Pointer(old);
    }
}

// ---------------------------------------------------------------------------
// AtomicQueue

AtomicQueue::AtomicQueue(AtomicNode* dummy)
{
    dummy->next.store(nullptr);
    for (int i = 0; i < 3; ++i)
        dummy->payload[i].store(nullptr, std::memory_order_relaxed);
    m_Head.store(TaggedPointer::Pack(dummy, 0));
    m_Tail.store(dummy);
}

void AtomicQueue::Enqueue(AtomicNode* node)
{
    EnqueueAll(node, node);
}

void AtomicQueue::EnqueueAll(AtomicNode* first, AtomicNode* last)
{
    last->next.store(nullptr, std::memory_order_release);
    AtomicNode* previous = m_Tail.exchange(last);
    // Until this store the chain is invisible: readers see the queue end at
    // `previous`, which cannot leave the queue while its link is null. A full
    // barrier: schedulers look at the sleeping workers only after it.
    previous->next.store(first);
}

AtomicNode* AtomicQueue::Dequeue()
{
    return DequeueIf([](void*) { return true; });
}

bool AtomicQueue::IsEmpty() const
{
    AtomicNode* head = static_cast<AtomicNode*>(TaggedPointer::Pointer(m_Head.load()));
    return head->next.load() == nullptr;
}

AtomicNode* AtomicQueue::GetDummy() const
{
    return static_cast<AtomicNode*>(TaggedPointer::Pointer(m_Head.load()));
}
