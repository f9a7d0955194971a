#pragma once
#include <atomic>
#include <cstddef>
#include <cstdint>
#include "Runtime/Core/Memory/MemoryLabels.h"

// A queue of 32-bit instance IDs between exactly one producer thread (the
// loading thread) and one consumer thread (the main thread), without locks.
//
// Storage is a chain of ring blocks. The producer writes only at the tail and
// appends a block once the tail is full; the consumer reads only at the head
// and frees a drained head once a next block exists. Each block keeps a read
// and a write counter that only grow; the position inside the block is the
// counter modulo the block's capacity (a power of two). Every counter update
// is an atomic add with a full barrier, so an ID is visible before the write
// counter that publishes it.
//
// Growth: the first block has the first-block size (4096 bytes); each new
// block gets the total capacity rounded up to a power of two, so capacities
// run 4096, 4096, 8192, 16384, ... A maximum size (bytes in use) of -1 means
// unlimited; with a maximum, an ID that does not fit is not pushed.
class ThreadSafeIDQueue
{
public:
    enum
    {
        kDefaultFirstBlockSize = 4096,
        kUnlimitedSize = -1
    };

    explicit ThreadSafeIDQueue(MemLabelIdentifier label = kMemSerialization, int firstBlockSize = kDefaultFirstBlockSize,
                               int maximumSize = kUnlimitedSize);
    // Frees every block; neither side may be running.
    ~ThreadSafeIDQueue();

    // Producer only. False when the ID did not fit (maximum reached, or no
    // memory for a block); the ID is then not queued.
    [[nodiscard]] bool Push(int32_t instanceID);
    // Consumer only. False when nothing is readable.
    bool Pop(int32_t& outInstanceID);
    // Consumer only: bytes readable at the head block (a drained head that
    // already has a successor is released first).
    size_t GetReadableBytes();

    // Any thread; a snapshot.
    size_t GetBytesInUse() const { return m_BytesInUse.load(std::memory_order_seq_cst); }
    bool IsEmpty() const { return GetBytesInUse() == 0; }
    size_t GetTotalCapacity() const { return m_TotalCapacity.load(std::memory_order_seq_cst); }
    // Consumer side (or while neither side runs).
    size_t GetBlockCount() const;
    // Capacity of the n-th block from the head; 0 past the end. Consumer side.
    size_t GetBlockCapacity(size_t index) const;

    // Drops every block and every queued ID; neither side may be running.
    // The next Push starts a new first block.
    void FreeAllBlocks();

private:
    ThreadSafeIDQueue(const ThreadSafeIDQueue&) = delete;
    ThreadSafeIDQueue& operator=(const ThreadSafeIDQueue&) = delete;

    struct Block
    {
        uint8_t* data;                // capacity bytes
        bool ownsData;                // data is released with the block
        MemLabelIdentifier label;
        size_t capacity;              // a power of two, at least 4
        std::atomic<size_t> read;     // consumer advances; grows without wrapping
        std::atomic<size_t> write;    // producer advances; grows without wrapping
        std::atomic<Block*> next;     // set once by the producer; null for the tail
    };

    Block* NewBlock(size_t capacity);
    void DeleteBlock(Block* block);
    // Producer: bytes that may be written at the tail now.
    size_t WritableBytes(const Block& tail) const;
    bool MayGrow() const;
    // Producer: links a block after the tail and makes it the tail.
    bool AppendBlock();
    // Consumer: the head to read from, after releasing drained heads that
    // have a successor; null when there is no block.
    Block* SettleHead();

    int32_t m_MaximumSize;                // bytes; -1 unlimited
    size_t m_FirstBlockSize;              // bytes, a power of two
    MemLabelIdentifier m_Label;
    std::atomic<size_t> m_TotalCapacity;  // of all blocks in the chain
    std::atomic<size_t> m_BytesInUse;     // pushed and not yet popped
    std::atomic<Block*> m_Head;           // read side; published by the producer's first block
    Block* m_Tail;                        // write side; producer only
};
