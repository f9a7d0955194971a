#include "Runtime/Core/Allocator/ThreadsafeLinearAllocator.h"

#include <cstring>
#include <new>
#include "Runtime/Core/Allocator/AllocatorThreadSlot.h"
#include "Runtime/Core/Allocator/LowLevelAllocator.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Memory/HeapManager.h"
#include "Runtime/Core/Memory/MemoryManager.h"

namespace
{
// (user - raw start) is at most alignment + 11 and must fit the 23 bits above the index.
const size_t kMaxAlignment = size_t(1) << 22;

// Alignments are multiples of 16, nearly always powers of two: those skip the division.
inline uintptr_t AlignUp(uintptr_t value, size_t alignment)
{
    if ((alignment & (alignment - 1)) == 0)
        return (value + alignment - 1) & ~(uintptr_t(alignment) - 1);
    return (value + alignment - 1) / alignment * alignment;
}

inline void WriteWord(char* at, uint32_t value) { memcpy(at, &value, sizeof(value)); }

// Small enough that the chunks threads hold leave most of a block to share.
inline size_t ChunkSizeFor(size_t blockSize)
{
    size_t size = blockSize / 16;
    if (size > ThreadsafeLinearAllocator::kMaxChunkSize)
        size = ThreadsafeLinearAllocator::kMaxChunkSize;
    return size < 256 ? 0 : size;
}
}

ThreadsafeLinearAllocator::ThreadsafeLinearAllocator(size_t blockSize, int maxBlocks, const char* name)
    : BaseAllocator(name)
    , m_Blocks(nullptr)
    , m_CurrentBlock(-1)
    , m_NumBlocks(0)
    , m_OverflowAllocations(0)
    , m_BlockSize(blockSize)
    , m_MaxBlocks(maxBlocks < 0 ? 0 : (maxBlocks > kMaxBlockCount ? kMaxBlockCount : maxBlocks))
    , m_MaxOverflowAlignment(0)
    , m_ChunkSize(ChunkSizeFor(blockSize))
    , m_Chunks(nullptr)
    , m_ChunkMemory(nullptr)
{
    if (m_ChunkSize != 0)
    {
        const size_t bytes = sizeof(ThreadChunk) * kMaxAllocatorThreadSlots + alignof(ThreadChunk);
        m_ChunkMemory = LowLevelAllocator::Malloc(bytes);
        if (m_ChunkMemory != nullptr)
        {
            m_Chunks = reinterpret_cast<ThreadChunk*>(AlignUp(reinterpret_cast<uintptr_t>(m_ChunkMemory), alignof(ThreadChunk)));
            for (int i = 0; i < kMaxAllocatorThreadSlots; ++i)
                new (&m_Chunks[i]) ThreadChunk{{-1}, {0}, {nullptr}, {nullptr}, {nullptr}};
        }
        else
            m_ChunkSize = 0;
    }
    m_Blocks = static_cast<Block*>(LowLevelAllocator::Malloc(sizeof(Block) * (m_MaxBlocks > 0 ? m_MaxBlocks : 1)));
    if (m_Blocks == nullptr)
    {
        m_MaxBlocks = 0; // every request overflows
        return;
    }
    for (int i = 0; i < m_MaxBlocks; ++i)
        new (&m_Blocks[i]) Block{nullptr, {0}, {0}, {0}};
    MutexAutoLock lock(m_Mutex);
    SwitchToNewBlock();
}

ThreadsafeLinearAllocator::~ThreadsafeLinearAllocator()
{
    MutexAutoLock lock(m_Mutex);
    if (m_ChunkMemory != nullptr)
    {
        for (int i = 0; i < kMaxAllocatorThreadSlots; ++i)
            m_Chunks[i].~ThreadChunk();
        LowLevelAllocator::Free(m_ChunkMemory, sizeof(ThreadChunk) * kMaxAllocatorThreadSlots + alignof(ThreadChunk));
        m_ChunkMemory = nullptr;
        m_Chunks = nullptr;
    }
    if (m_Blocks == nullptr)
        return;
    int count = m_NumBlocks.load();
    for (int i = 0; i < count; ++i)
        LowLevelAllocator::Free(m_Blocks[i].base, m_BlockSize);
    for (int i = 0; i < m_MaxBlocks; ++i)
        m_Blocks[i].~Block();
    LowLevelAllocator::Free(m_Blocks, sizeof(Block) * m_MaxBlocks);
    m_Blocks = nullptr;
}

bool ThreadsafeLinearAllocator::SwitchToNewBlock()
{
    int current = m_CurrentBlock.load();
    int count = m_NumBlocks.load();
    // Seal the outgoing block: a thread that read its index earlier must fail
    // its bump from now on. Otherwise a block left before it was full (the
    // caller saw it full, but it had been recycled since) could take new
    // allocations while it is not current, and be rewound under them when it
    // is reused below.
    if (current >= 0)
        m_Blocks[current].usedBytes.store(m_BlockSize + 1);
    for (int i = 0; i < count; ++i)
    {
        if (i != current && m_Blocks[i].liveAllocations.load() == 0)
        {
            m_Blocks[i].abandonedBytes.store(0);
            m_Blocks[i].usedBytes.store(0);
            m_CurrentBlock.store(i);
            return true;
        }
    }
    if (count >= m_MaxBlocks)
        return false;
    char* base = static_cast<char*>(LowLevelAllocator::Malloc(m_BlockSize));
    if (base == nullptr)
        return false;
    m_Blocks[count].base = base;
    m_Blocks[count].usedBytes.store(0);
    m_Blocks[count].liveAllocations.store(0);
    m_Blocks[count].abandonedBytes.store(0);
    m_NumBlocks.store(count + 1); // publishes the record to lock-free readers
    m_CurrentBlock.store(count);
    return true;
}

void* ThreadsafeLinearAllocator::Allocate(size_t size, size_t alignment)
{
    if (alignment < 16)
        alignment = 16;
    if (size > 0xFFFFFFFFu || alignment > kMaxAlignment)
        return nullptr;
    size_t need = size + alignment + kHeaderSize - 1;

    int blockIndex = 0;
    char* raw = need <= m_ChunkSize ? AllocateFromChunk(need, blockIndex) : nullptr;
    if (raw == nullptr && need < m_BlockSize)
    {
        for (;;)
        {
            int index = m_CurrentBlock.load();
            if (index < 0)
                break;
            Block& block = m_Blocks[index];
            block.liveAllocations.fetch_add(1);
            size_t end = block.usedBytes.fetch_add(need) + need;
            if (end <= m_BlockSize)
            {
                raw = block.base + end - need;
                blockIndex = index;
                break;
            }
            block.liveAllocations.fetch_sub(1);
            MutexAutoLock lock(m_Mutex);
            if (m_CurrentBlock.load() == index && !SwitchToNewBlock())
                m_CurrentBlock.store(-1);
        }
    }

    bool overflow = raw == nullptr;
    if (overflow)
    {
        // Aligned as the request, so the user pointer is always raw + alignment:
        // that lets Contains find an overflow block's start from the user pointer.
        raw = static_cast<char*>(MallocInternal(need, alignment, kMemTempOverflow, 0, "", __LINE__));
        if (raw == nullptr)
            return nullptr;
        m_OverflowAllocations.fetch_add(1);
        size_t known = m_MaxOverflowAlignment.load();
        while (known < alignment && !m_MaxOverflowAlignment.compare_exchange_weak(known, alignment))
        {
        }
    }

    char* user = reinterpret_cast<char*>(AlignUp(reinterpret_cast<uintptr_t>(raw) + kHeaderSize, alignment));
    WriteHeader(user, static_cast<uint32_t>(size), BlockLocation(user, raw, blockIndex) | (overflow ? 1u : 0u), kLiveMarker);
    return user;
}

inline char* ThreadsafeLinearAllocator::AllocateFromChunk(size_t need, int& blockIndex)
{
    const int slot = GetAllocatorThreadSlot();
    if (slot < 0)
        return nullptr;
    ThreadChunk& chunk = m_Chunks[slot];
    if (char* cursor = TakeFromChunk(chunk, need, blockIndex))
        return cursor;
    if (!ReplaceChunk(chunk))
        return nullptr;
    return TakeFromChunk(chunk, need, blockIndex);
}

__attribute__((noinline)) bool ThreadsafeLinearAllocator::ReplaceChunk(ThreadChunk& chunk)
{
    // A full chunk whose allocations were all freed through it (a free on
    // another thread leaves its count above zero) starts over while its block
    // is current: trading it for a new one costs a round trip of the shared
    // block counters between threads, and fills blocks with nothing live.
    const int index = chunk.block.load(std::memory_order_relaxed);
    if (index >= 0 && chunk.live.load(std::memory_order_relaxed) == 0 && m_CurrentBlock.load() == index)
    {
        chunk.cursor.store(chunk.start.load(std::memory_order_relaxed), std::memory_order_relaxed);
        return true;
    }
    GiveUpChunk(chunk);
    return TakeChunk(chunk);
}

bool ThreadsafeLinearAllocator::TakeChunk(ThreadChunk& chunk)
{
    for (;;)
    {
        int index = m_CurrentBlock.load();
        if (index < 0)
            return false;
        Block& block = m_Blocks[index];
        block.liveAllocations.fetch_add(kChunkBias);
        size_t end = block.usedBytes.fetch_add(m_ChunkSize) + m_ChunkSize;
        if (end <= m_BlockSize)
        {
            char* start = block.base + end - m_ChunkSize;
            chunk.live.store(0, std::memory_order_relaxed);
            chunk.start.store(start, std::memory_order_relaxed);
            chunk.cursor.store(start, std::memory_order_relaxed);
            chunk.end.store(start + m_ChunkSize, std::memory_order_relaxed);
            chunk.block.store(index, std::memory_order_release);
            return true;
        }
        // Too little is left for a chunk: requests move on to the next block.
        if (block.liveAllocations.fetch_sub(kChunkBias) == kChunkBias)
            BlockEmptied();
        MutexAutoLock lock(m_Mutex);
        if (m_CurrentBlock.load() == index && !SwitchToNewBlock())
            m_CurrentBlock.store(-1);
    }
}

void ThreadsafeLinearAllocator::GiveUpChunk(ThreadChunk& chunk)
{
    const int index = chunk.block.load(std::memory_order_relaxed);
    if (index < 0)
        return;
    Block& block = m_Blocks[index];
    const size_t unused = static_cast<size_t>(chunk.end.load(std::memory_order_relaxed) - chunk.cursor.load(std::memory_order_relaxed));
    block.abandonedBytes.fetch_add(unused);
    const int settle = chunk.live.load(std::memory_order_relaxed) - kChunkBias;
    chunk.block.store(-1, std::memory_order_release);
    chunk.live.store(0, std::memory_order_relaxed);
    if (block.liveAllocations.fetch_add(settle) + settle == 0)
        BlockEmptied();
}

void ThreadsafeLinearAllocator::BlockEmptied()
{
    if (m_CurrentBlock.load() >= 0)
        return;
    // All requests are overflowing and a block just emptied: make an empty
    // block current. The live count is checked again under the lock: while
    // this thread waited, the block may have been reused and filled again, and
    // rewinding it then would hand out memory that is still in use.
    MutexAutoLock lock(m_Mutex);
    if (m_CurrentBlock.load() < 0)
        SwitchToNewBlock();
}

void ThreadsafeLinearAllocator::ThreadCleanup()
{
    if (m_ChunkSize == 0)
        return;
    const int slot = GetAllocatorThreadSlot();
    if (slot >= 0)
        GiveUpChunk(m_Chunks[slot]);
}

ThreadsafeLinearAllocator::LinearHeader ThreadsafeLinearAllocator::ReadHeader(const void* p)
{
    const LinearHeader header = { ReadWord(p, 12), ReadWord(p, 8), ReadWord(p, 4) };
    return header;
}

void ThreadsafeLinearAllocator::Deallocate(void* p)
{
    if (p != nullptr)
        Release(p, OwnChunkHolding(p));
}

inline void ThreadsafeLinearAllocator::Release(void* p, ThreadChunk* ownChunk)
{
    LinearHeader header = ReadHeader(p);
    int blockIndex = (header.location >> 1) & 0xFF;
    bool overflow = (header.location & 1) != 0;
    if (header.marker != kLiveMarker || (!overflow && blockIndex >= m_NumBlocks.load()))
    {
        ErrorString("Temporary job allocation has a damaged header or was already freed; it is not freed");
        return;
    }
    WriteWord(static_cast<char*>(p) - 4, kFreedMarker);

    if (overflow)
    {
        FreeWithLabel(static_cast<char*>(p) - (header.location >> 9), kMemTempOverflow);
        m_OverflowAllocations.fetch_sub(1);
        return;
    }

    // The held chunk's range is this slot's alone, so whatever lies in its
    // used part was handed out here and counted in its live count.
    if (ownChunk != nullptr && ownChunk->block.load(std::memory_order_relaxed) == blockIndex)
    {
        ownChunk->live.store(ownChunk->live.load(std::memory_order_relaxed) - 1, std::memory_order_relaxed);
        return;
    }
    if (m_Blocks[blockIndex].liveAllocations.fetch_sub(1) == 1)
        BlockEmptied();
}

bool ThreadsafeLinearAllocator::TryDeallocate(void* p)
{
    if (p == nullptr)
        return true;
    // Inside this thread's chunk is inside a block: the common case skips the block search.
    ThreadChunk* ownChunk = OwnChunkHolding(p);
    if (ownChunk == nullptr && !Contains(p))
        return false;
    Release(p, ownChunk);
    return true;
}

void* ThreadsafeLinearAllocator::Reallocate(void* p, size_t size, size_t alignment)
{
    if (p == nullptr)
        return Allocate(size, alignment);
    if (!Contains(p))
        return nullptr;
    size_t oldSize = ReadHeader(p).size;
    if (oldSize >= size && reinterpret_cast<uintptr_t>(p) % (alignment < 16 ? 16 : alignment) == 0)
        return p;
    return MoveToNewBlock(p, oldSize, size, alignment);
}

bool ThreadsafeLinearAllocator::InAnyBlock(const void* p) const
{
    const char* c = static_cast<const char*>(p);
    int count = m_NumBlocks.load();
    for (int i = 0; i < count; ++i)
        if (c >= m_Blocks[i].base && c < m_Blocks[i].base + m_BlockSize)
            return true;
    return false;
}

// An overflow allocation's raw start is p - alignment and is a live block of
// the TempOverflow allocator; its header must say so. Only memory inside that
// block is read.
bool ThreadsafeLinearAllocator::IsOverflowAllocation(const void* p) const
{
    uintptr_t address = reinterpret_cast<uintptr_t>(p);
    if (address % 16 != 0)
        return false;
    BaseAllocator* owner = GetHeapManager().GetAllocator(kMemTempOverflow);
    if (owner == nullptr)
        return false;
    size_t maxAlignment = m_MaxOverflowAlignment.load();
    for (size_t offset = 16; offset <= maxAlignment && offset <= address; offset += 16)
    {
        if (address % offset != 0)
            continue;
        const char* raw = static_cast<const char*>(p) - offset;
        if (!owner->Contains(raw) || owner->GetPtrSize(raw) < offset)
            continue;
        LinearHeader header = ReadHeader(p);
        if (header.marker == kLiveMarker && (header.location & 1) != 0 && (header.location >> 9) == offset)
            return true;
    }
    return false;
}

bool ThreadsafeLinearAllocator::Contains(const void* p)
{
    if (p == nullptr)
        return false;
    if (InAnyBlock(p))
        return true;
    return m_OverflowAllocations.load() > 0 && IsOverflowAllocation(p);
}

size_t ThreadsafeLinearAllocator::GetPtrSize(const void* p)
{
    return ReadHeader(p).size;
}

size_t ThreadsafeLinearAllocator::GetAllocatedMemorySize() const
{
    // Held chunks: their counts are not in their blocks yet, their unused ends are.
    int64_t chunkLive[kMaxBlockCount] = {};
    size_t chunkUnused[kMaxBlockCount] = {};
    for (int i = 0; m_ChunkSize != 0 && i < kMaxAllocatorThreadSlots; ++i)
    {
        const ThreadChunk& chunk = m_Chunks[i];
        const int index = chunk.block.load(std::memory_order_acquire);
        if (index < 0 || index >= kMaxBlockCount)
            continue;
        chunkLive[index] += chunk.live.load(std::memory_order_relaxed) - kChunkBias;
        const char* cursor = chunk.cursor.load(std::memory_order_relaxed);
        const char* end = chunk.end.load(std::memory_order_relaxed);
        chunkUnused[index] += end > cursor ? static_cast<size_t>(end - cursor) : 0;
    }

    size_t total = 0;
    int count = m_NumBlocks.load();
    for (int i = 0; i < count; ++i)
    {
        if (m_Blocks[i].liveAllocations.load() + chunkLive[i] <= 0)
            continue;
        // A failed bump leaves the counter past the end; the block holds no more than its size.
        size_t used = m_Blocks[i].usedBytes.load();
        used = used < m_BlockSize ? used : m_BlockSize;
        const size_t unused = m_Blocks[i].abandonedBytes.load() + chunkUnused[i];
        total += used > unused ? used - unused : 0;
    }
    return total;
}

size_t ThreadsafeLinearAllocator::GetReservedMemorySize() const
{
    return static_cast<size_t>(m_NumBlocks.load()) * m_BlockSize;
}
