#pragma once
#include <atomic>
#include <cstdint>
#include "Runtime/Core/Threads/SpinWait.h"

// Lock-free containers of the job system. The stack top and the queue head are
// {pointer, tag} pairs changed only by compare-and-swap; the tag grows on every
// change so a node popped and pushed back in between (ABA) fails the swap.
//
// The pair lives in one 64-bit word rather than a 16-byte double word: a
// 16-byte compare-and-swap needs libatomic and is not lock-free to the
// compiler. Nodes are 16-byte aligned and user-space addresses fit in 48 bits,
// so a node pointer packs into 44 bits and the tag takes the other 20 (it only
// has to differ between a read and the swap that follows it).

// Link shared by every record that sits in a stack or queue. Read by other
// threads while a swap may still fail, hence atomic.
struct AtomicListNode
{
    std::atomic<AtomicListNode*> next;
};

// Queue node: the link, then three payload words that travel with the node.
struct alignas(16) AtomicNode : AtomicListNode
{
    std::atomic<void*> payload[3];
};

// True when the pointer fits the packed {pointer, tag} word.
bool IsPackablePointer(const void* pointer);

class TaggedPointer
{
public:
    static const int kPointerBits = 44;
    static const uint64_t kPointerMask = (uint64_t(1) << kPointerBits) - 1;

    static uint64_t Pack(const void* pointer, uint32_t tag)
    {
        return (static_cast<uint64_t>(reinterpret_cast<uintptr_t>(pointer)) >> 4) | (static_cast<uint64_t>(tag) << kPointerBits);
    }
    static AtomicListNode* Pointer(uint64_t word)
    {
        return reinterpret_cast<AtomicListNode*>(static_cast<uintptr_t>((word & kPointerMask) << 4));
    }
    static uint32_t Tag(uint64_t word) { return static_cast<uint32_t>(word >> kPointerBits); }
};

// LIFO of AtomicListNodes.
class AtomicStack
{
public:
    AtomicStack() : m_Top(TaggedPointer::Pack(nullptr, 0)) {}

    void Push(AtomicListNode* node) { PushAll(node, node); }
    // Pushes the chain first..last (linked through next) in one step; first
    // becomes the top.
    void PushAll(AtomicListNode* first, AtomicListNode* last);
    // Makes the chain from `first` (ending in null) the whole stack in one
    // step if the stack is empty; false, leaving it alone, if it is not.
    bool PushChainIfEmpty(AtomicListNode* first);
    AtomicListNode* Pop();
    // Takes the whole chain at once.
    AtomicListNode* PopAll();
    bool IsEmpty() const { return TaggedPointer::Pointer(m_Top.load()) == nullptr; }

private:
    AtomicStack(const AtomicStack&) = delete;
    AtomicStack& operator=(const AtomicStack&) = delete;

    std::atomic<uint64_t> m_Top; // {top, tag}
};

// FIFO of AtomicNodes. Always holds one dummy node; Dequeue hands back the old
// dummy carrying the payload of the node that follows it, and that node
// becomes the new dummy. Nodes therefore move between owners: whoever receives
// a node from Dequeue owns that node from then on.
class AtomicQueue
{
public:
    // Takes the initial dummy (16-byte aligned); the queue owns it.
    explicit AtomicQueue(AtomicNode* dummy);

    void Enqueue(AtomicNode* node);
    // Appends the chain first..last (already linked through next).
    void EnqueueAll(AtomicNode* first, AtomicNode* last);
    AtomicNode* Dequeue();
    // Dequeues only when accept(payload[0] of the front node) is true; the
    // caller must know that the answer cannot turn from true to false while
    // the node is queued.
    template <class Accept>
    AtomicNode* DequeueIf(Accept accept);
    bool IsEmpty() const;

    // The current dummy; the owner frees it when the queue goes away.
    AtomicNode* GetDummy() const;

private:
    AtomicQueue(const AtomicQueue&) = delete;
    AtomicQueue& operator=(const AtomicQueue&) = delete;

    // Apart: consumers poll the head while producers exchange the tail.
    alignas(64) std::atomic<uint64_t> m_Head;     // {dummy, tag}
    alignas(64) std::atomic<AtomicNode*> m_Tail;  // last node; replaced by exchange
};

template <class Accept>
AtomicNode* AtomicQueue::DequeueIf(Accept accept)
{
    uint64_t old = m_Head.load();
    for (;;)
    {
        AtomicNode* head = static_cast<AtomicNode*>(TaggedPointer::Pointer(old));
        AtomicNode* next = static_cast<AtomicNode*>(head->next.load());
        if (next == nullptr)
            return nullptr;
        void* payload[3];
        for (int i = 0; i < 3; ++i)
            payload[i] = next->payload[i].load(std::memory_order_relaxed);
        if (!accept(payload[0]))
        {
            // Refused: final only if the front is still the node that was read.
            uint64_t now = m_Head.load();
            if (now == old)
                return nullptr;
            old = now;
            continue;
        }
        uint64_t replacement = TaggedPointer::Pack(next, TaggedPointer::Tag(old) + 1);
        if (m_Head.compare_exchange_weak(old, replacement))
        {
            for (int i = 0; i < 3; ++i)
                head->payload[i].store(payload[i], std::memory_order_relaxed);
            return head;
        }
    }
}
