/*
 * Moves instance IDs from one producer thread to one consumer thread through a linked chain of
 * ring blocks, with atomic counters in place of locks. Push copies an ID into the tail, advances
 * the write counter and links a further block once the tail is full. Pop asks GetReadableBytes,
 * which has SettleHead release drained blocks, then copies from the head and advances the read
 * counter. The two sides meet in the block counters, the next links and the totals for capacity
 * and bytes in use.
 */
#include "Runtime/Loading/ThreadSafeIDQueue.h"

#include <algorithm>
#include <cstring>
#include <new>
#include "Runtime/Core/Memory/MemoryManager.h"

namespace
{
const size_t kIDSize = sizeof(int32_t);

// Starts at 4, so 0 gives 4 and 5000 gives 8192; masking with capacity - 1 relies on the result
// being a power of two.
size_t RoundUpToPowerOfTwo(size_t value)
{
    size_t result = kIDSize;
    while (result < value)
        result <<= 1;
    return result;
}
}

// A negative maximum becomes unlimited, and a first size of 0 or less falls back to the default.
// No block is allocated until the first Push.
ThreadSafeIDQueue::ThreadSafeIDQueue(MemLabelIdentifier label, int firstBlockSize, int maximumSize)
    : m_MaximumSize(maximumSize < 0 ? kUnlimitedSize : maximumSize)
    , m_FirstBlockSize(RoundUpToPowerOfTwo(firstBlockSize > 0 ? size_t(firstBlockSize) : size_t(kDefaultFirstBlockSize)))
    , m_Label(label)
    , m_TotalCapacity(0)
    , m_BytesInUse(0)
    , m_Head(nullptr)
    , m_Tail(nullptr)
{
}

ThreadSafeIDQueue::~ThreadSafeIDQueue()
{
    FreeAllBlocks();
}

ThreadSafeIDQueue::Block* ThreadSafeIDQueue::NewBlock(size_t capacity)
{
    void* memory = ORVIX_MALLOC_NULL(m_Label, sizeof(Block));
    uint8_t* data = static_cast<uint8_t*>(ORVIX_MALLOC_NULL(m_Label, capacity));
    if (memory == nullptr || data == nullptr)
    {
        ORVIX_FREE(m_Label, memory);
        ORVIX_FREE(m_Label, data);
        return nullptr;
    }
    Block* block = new (memory) Block();
    block->data = data;
    block->ownsData = true;
    block->label = m_Label;
    block->capacity = capacity;
    block->read.store(0);
    block->write.store(0);
    block->next.store(nullptr);
    return block;
}

void ThreadSafeIDQueue::DeleteBlock(Block* block)
{
    if (block->ownsData)
        ORVIX_FREE(block->label, block->data);
    // Copied out first, because the block's fields are gone once its destructor has run.
    MemLabelIdentifier label = block->label;
    block->~Block();
    ORVIX_FREE(label, block);
}

size_t ThreadSafeIDQueue::WritableBytes(const Block& tail) const
{
    const size_t read = tail.read.load(std::memory_order_seq_cst);
    const size_t write = tail.write.load(std::memory_order_relaxed); // producer's own counter
    // The smaller of the run up to the ring's end and the free space. With capacity 4096, write
    // 4096 and read 8, the run is 4096 but 8 bytes are free, giving 8.
    size_t writable = std::min(tail.capacity - (write & (tail.capacity - 1)), tail.capacity + read - write);
    if (m_MaximumSize != kUnlimitedSize)
    {
        const size_t inUse = GetBytesInUse();
        const size_t room = inUse < size_t(m_MaximumSize) ? size_t(m_MaximumSize) - inUse : 0;
        writable = std::min(writable, room);
    }
    return writable;
}

bool ThreadSafeIDQueue::MayGrow() const
{
    return m_MaximumSize == kUnlimitedSize || GetBytesInUse() < size_t(m_MaximumSize);
}

bool ThreadSafeIDQueue::AppendBlock()
{
    Block* block = NewBlock(RoundUpToPowerOfTwo(GetTotalCapacity()));
    if (block == nullptr)
        return false;
    // Counted before it is linked, so the total already includes a block by the time the consumer
    // can reach it.
    m_TotalCapacity.fetch_add(block->capacity, std::memory_order_seq_cst);
    // From here the consumer may release the old tail once it is drained; the
    // producer never touches it again.
    m_Tail->next.store(block, std::memory_order_seq_cst);
    m_Tail = block;
    return true;
}

bool ThreadSafeIDQueue::Push(int32_t instanceID)
{
    if (m_Tail == nullptr)
    {
        Block* first = NewBlock(m_FirstBlockSize);
        if (first == nullptr)
            return false;
        m_TotalCapacity.fetch_add(first->capacity, std::memory_order_seq_cst);
        m_Tail = first;
        // Published last: the consumer sees either null or a block that is fully set up.
        m_Head.store(first, std::memory_order_seq_cst);
    }

    // A tail left full while the maximum was reached grows once there is room.
    if (m_Tail->write.load() - m_Tail->read.load() == m_Tail->capacity && MayGrow())
        AppendBlock();
    // With a maximum of 10, two queued IDs leave room for 2 bytes, so a third is refused.
    if (WritableBytes(*m_Tail) < kIDSize)
        return false;

    Block& tail = *m_Tail;
    const size_t write = tail.write.load(std::memory_order_relaxed);
    // Counters move in steps of 4 and capacities are multiples of 4, so an ID is not split across
    // the ring's end.
    memcpy(tail.data + (write & (tail.capacity - 1)), &instanceID, kIDSize);
    tail.write.fetch_add(kIDSize, std::memory_order_seq_cst);
    m_BytesInUse.fetch_add(kIDSize, std::memory_order_seq_cst);

    // Full now: the next ID goes to a new block rather than waiting for the reader.
    if (tail.capacity + tail.read.load(std::memory_order_seq_cst) == tail.write.load(std::memory_order_relaxed) &&
        MayGrow())
        AppendBlock();
    return true;
}

ThreadSafeIDQueue::Block* ThreadSafeIDQueue::SettleHead()
{
    Block* head = m_Head.load(std::memory_order_seq_cst);
    while (head != nullptr)
    {
        if (head->write.load(std::memory_order_seq_cst) != head->read.load(std::memory_order_relaxed))
            return head;
        Block* next = head->next.load(std::memory_order_seq_cst);
        if (next == nullptr)
            return head;
        // A block with a successor is never written again, but the producer
        // may have written its last ID between our two reads: look again.
        if (head->write.load(std::memory_order_seq_cst) != head->read.load(std::memory_order_relaxed))
            return head;
        m_TotalCapacity.fetch_sub(head->capacity, std::memory_order_seq_cst);
        // The head moves on before the block is freed, so m_Head does not point at released
        // memory.
        m_Head.store(next, std::memory_order_seq_cst);
        DeleteBlock(head);
        head = next;
    }
    return nullptr;
}

size_t ThreadSafeIDQueue::GetReadableBytes()
{
    Block* head = SettleHead();
    if (head == nullptr)
        return 0;
    const size_t read = head->read.load(std::memory_order_relaxed);
    const size_t write = head->write.load(std::memory_order_seq_cst);
    // With capacity 4096, read 4092 and write 4100, 8 bytes are pending but 4 lie before the
    // ring's end, so 4 is returned.
    return std::min(head->capacity - (read & (head->capacity - 1)), write - read);
}

bool ThreadSafeIDQueue::Pop(int32_t& outInstanceID)
{
    if (GetReadableBytes() < kIDSize)
        return false;
    Block* head = m_Head.load(std::memory_order_seq_cst);
    const size_t read = head->read.load(std::memory_order_relaxed);
    memcpy(&outInstanceID, head->data + (read & (head->capacity - 1)), kIDSize);
    head->read.fetch_add(kIDSize, std::memory_order_seq_cst);
    m_BytesInUse.fetch_sub(kIDSize, std::memory_order_seq_cst);
    SettleHead();
    return true;
}

size_t ThreadSafeIDQueue::GetBlockCount() const
{
    size_t count = 0;
    // The consumer is the side that frees drained blocks, so on its thread the links stay valid
    // during the walk.
    for (Block* block = m_Head.load(); block != nullptr; block = block->next.load())
        ++count;
    return count;
}

size_t ThreadSafeIDQueue::GetBlockCapacity(size_t index) const
{
    Block* block = m_Head.load();
    for (size_t i = 0; block != nullptr && i < index; ++i)
        block = block->next.load();
    return block != nullptr ? block->capacity : 0;
}

void ThreadSafeIDQueue::FreeAllBlocks()
{
    Block* block = m_Head.exchange(nullptr);
    while (block != nullptr)
    {
        Block* next = block->next.load();
        DeleteBlock(block);
        block = next;
    }
    m_Tail = nullptr;
    m_TotalCapacity.store(0);
    m_BytesInUse.store(0);
}
