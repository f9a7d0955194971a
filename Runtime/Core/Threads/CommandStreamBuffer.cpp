#include "Runtime/Core/Threads/CommandStreamBuffer.h"

#include <cstdio>
#include <cstdlib>
#include <new>
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Core/Threads/CountingSemaphore.h"
#include "Runtime/Core/Threads/HighResolutionClock.h"

namespace
{
const MemLabelIdentifier kCommandStreamLabel = kMemThread;
const size_t kBufferAlignment = 64;

inline uint32_t AlignUp(uint32_t value, uint32_t alignment)
{
    return (value + alignment - 1) / alignment * alignment;
}

CountingSemaphore* CreateSemaphore()
{
    void* memory = MallocInternal(sizeof(CountingSemaphore), alignof(CountingSemaphore), kCommandStreamLabel, 0, "", __LINE__);
    CountingSemaphore* semaphore = new (memory) CountingSemaphore();
    // Create reports a refusal itself; the caller gets the semaphore either way.
    (void)semaphore->Create();
    return semaphore;
}

void DestroySemaphore(CountingSemaphore* semaphore)
{
    if (semaphore == nullptr)
        return;
    semaphore->~CountingSemaphore();
    FreeWithLabel(semaphore, kCommandStreamLabel);
}

// A request that can never be met. Waiting would hang the thread for good and
// going on would read or write outside the block, so the process stops here.
[[noreturn]] void FailStreamRequest(const char* what, uint32_t size, uint32_t bufferSize, int mode)
{
    char message[256];
    snprintf(message, sizeof(message), "CommandStreamBuffer: %s of %u bytes cannot be met (buffer %u bytes, mode %d)",
             what, size, bufferSize, mode);
    FatalErrorString(message);
    abort();
}

// Seconds of a wait, accumulated at single precision like the device statistics expect.
inline double ElapsedSeconds(uint64_t start, uint64_t stop)
{
    return static_cast<float>(static_cast<double>(TicksToNanoseconds(stop - start)) * 1e-9);
}

// Each total has a single writing thread; others only read it.
inline void AddWaitTime(std::atomic<double>& total, double seconds)
{
    total.store(total.load(std::memory_order_relaxed) + seconds, std::memory_order_relaxed);
}
}

CommandStreamBuffer::CommandStreamBuffer()
{
    ResetToDefault();
}

CommandStreamBuffer::CommandStreamBuffer(Mode mode, uint32_t size)
{
    ResetToDefault();
    // Create reports a size out of range itself and leaves the default buffer.
    (void)Create(mode, size);
}

CommandStreamBuffer::~CommandStreamBuffer()
{
    Destroy();
}

void CommandStreamBuffer::ResetToDefault()
{
    m_Mode = kModeReadOnly;
    m_Buffer = nullptr;
    m_BufferSize = 0;
    m_MinimumGrowth = kDefaultMinimumGrowth;
    m_SpinCount = kDefaultSpinCount;
    m_WriterSemaphore = nullptr;
    m_ReaderSemaphore = nullptr;
    m_WriterWaiting.store(0);
    m_ReaderWaiting.store(0);
    m_ReaderWaitTime.store(0.0);
    m_WriterWaitTime.store(0.0);
    m_ReaderPublished.store(0);
    m_WriterPublished.store(0);
    m_ReadPos = m_ReadEnd = m_ReadBase = 0;
    m_WritePos = m_WriteEnd = m_WriteBase = 0;
}

bool CommandStreamBuffer::Create(Mode mode, uint32_t size)
{
    Destroy();
    if (mode == kModeThreaded && (size == 0 || size > kMaxRingSize))
    {
        char message[128];
        snprintf(message, sizeof(message), "CommandStreamBuffer: ring size %u is out of range", size);
        ErrorString(message);
        return false;
    }

    m_Mode = mode;
    if (size != 0)
        m_Buffer = static_cast<uint8_t*>(MallocInternal(size, kBufferAlignment, kCommandStreamLabel, 0, "", __LINE__));
    m_BufferSize = size;
    m_ReaderPublished.store(0);
    m_WriterPublished.store(0);
    m_ReadPos = m_ReadEnd = m_ReadBase = 0;
    m_WritePos = 0;
    m_WriteBase = 0;
    m_WriteEnd = size;
    if (mode == kModeThreaded)
    {
        m_WriterSemaphore = CreateSemaphore();
        m_ReaderSemaphore = CreateSemaphore();
    }
    return true;
}

void CommandStreamBuffer::CreateReadOnly(const void* data, uint32_t size)
{
    Destroy();
    m_Mode = kModeReadOnly;
    // Not owned and never written through: a read-only stream refuses writes.
    m_Buffer = static_cast<uint8_t*>(const_cast<void*>(data));
    m_BufferSize = size;
    m_WriterPublished.store(size);
    // A view reused after Destroy reads from its start, whatever a reader
    // left in the position since.
    m_ReadPos = m_ReadBase = 0;
    m_ReadEnd = size;
}

void CommandStreamBuffer::Destroy()
{
    // Semaphores are checked on their own: a ring is never created empty, but
    // a half-made state must not leak them either.
    if (m_Buffer == nullptr && m_WriterSemaphore == nullptr && m_ReaderSemaphore == nullptr)
        return;
    if (m_Buffer != nullptr && m_Mode != kModeReadOnly)
        FreeWithLabel(m_Buffer, kCommandStreamLabel);
    DestroySemaphore(m_WriterSemaphore);
    DestroySemaphore(m_ReaderSemaphore);
    ResetToDefault();
}

void CommandStreamBuffer::ResetGrowable()
{
    m_ReadPos = m_ReadEnd = m_ReadBase = 0;
    m_WritePos = 0;
    m_WriteBase = 0;
    m_WriteEnd = m_BufferSize;
}

uint32_t CommandStreamBuffer::GetCurrentSize() const
{
    return m_Mode == kModeGrowable ? m_WritePos : m_BufferSize;
}

void CommandStreamBuffer::StartCountersAt(uint32_t position)
{
    m_ReaderPublished.store(position);
    m_WriterPublished.store(position);
    m_ReadBase = position;
    m_WriteBase = position;
    m_ReadPos = m_ReadEnd = 0;
    m_WritePos = 0;
    m_WriteEnd = m_Mode == kModeReadOnly ? 0 : m_BufferSize;
}

// ---------------------------------------------------------------------------
// Writer

uint32_t CommandStreamBuffer::ComputeWritableEnd(uint32_t readerPublished) const
{
    // The writer may fill up to one ring ahead of what the reader released.
    int64_t space = static_cast<int64_t>(m_BufferSize) + static_cast<int32_t>(readerPublished - m_WriteBase);
    if (space < 0)
        space = 0;
    if (space > static_cast<int64_t>(m_BufferSize))
        space = m_BufferSize;
    return static_cast<uint32_t>(space);
}

void CommandStreamBuffer::ReserveWriteSpace(uint32_t& pos, uint32_t& end)
{
    if (m_Mode == kModeGrowable)
    {
        uint32_t grow = end - pos;
        if (grow < m_MinimumGrowth)
            grow = m_MinimumGrowth;
        // An aligned streaming chunk may start past the block's end; the
        // block must still reach the end of the write.
        if (end > m_BufferSize && grow < end - m_BufferSize)
            grow = end - m_BufferSize;
        uint64_t newSize = static_cast<uint64_t>(m_BufferSize) + grow;
        if (newSize > 0xFFFFFFFFull)
            FailStreamRequest("growth", grow, m_BufferSize, m_Mode);
        m_BufferSize = static_cast<uint32_t>(newSize);
        m_Buffer = static_cast<uint8_t*>(ReallocInternal(m_Buffer, m_BufferSize, kBufferAlignment, kCommandStreamLabel, 0, "", __LINE__));
        m_WriteEnd = m_BufferSize;
        return;
    }
    if (m_Mode != kModeThreaded)
        FailStreamRequest("a write into a read-only stream", end - pos, m_BufferSize, m_Mode);

    if (end > m_BufferSize)
    {
        // The block never splits across the ring's end: it starts the next lap.
        end -= pos;
        pos = 0;
        m_WritePos = 0;
        m_WriteBase += m_BufferSize;
        if (end > m_BufferSize)
            FailStreamRequest("a write", end, m_BufferSize, m_Mode);
    }

    uint32_t seenReader = m_ReaderPublished.load();
    m_WriteEnd = ComputeWritableEnd(seenReader);
    if (end <= m_WriteEnd)
        return;
    // Everything before this block is complete: hand it to the reader before
    // waiting, or a reader waiting for unpublished writes and this writer
    // waiting for space would wait on each other for good.
    if (m_WriterPublished.load(std::memory_order_relaxed) != m_WriteBase + pos)
        SubmitWrites();

    // The reader usually catches up within microseconds: spin on its position
    // first, and only then pay for a system call.
    int spins = 0;
    for (;;)
    {
        if (spins < m_SpinCount)
        {
            ++spins;
        }
        else
        {
            m_WriterWaiting.fetch_add(1);
            std::atomic_thread_fence(std::memory_order_seq_cst);
            // Re-check after raising the flag: a release that came in between
            // would otherwise find no flag and leave this side asleep.
            if (m_ReaderPublished.load() != seenReader)
                WakeWriter();
            // Never sleep while the reader sleeps on an empty ring.
            WakeReader();
            uint64_t start = GetHighResolutionTicks();
            m_WriterSemaphore->WaitForSignal();
            AddWaitTime(m_WriterWaitTime, ElapsedSeconds(start, GetHighResolutionTicks()));
        }
        seenReader = m_ReaderPublished.load();
        m_WriteEnd = ComputeWritableEnd(seenReader);
        if (end <= m_WriteEnd)
            return;
    }
}

uint8_t* CommandStreamBuffer::WriteDataPointerSlow(uint32_t n)
{
    uint32_t pos = m_WritePos;
    uint32_t end = pos + n;
    ReserveWriteSpace(pos, end);
    m_WritePos = end;
    return m_Buffer + pos;
}

// Publishing is one release store and one full fence: the store hands over
// everything written before it; the fence orders it before the look at the
// other side's sleep flag, which that side raises before its own fence and a
// last look at this position, so one of the two always sees the other.
// Only a raised flag costs the atomic exchange of the wake-up.
void CommandStreamBuffer::SubmitWrites()
{
    m_WriterPublished.store(m_WritePos + m_WriteBase, std::memory_order_release);
    std::atomic_thread_fence(std::memory_order_seq_cst);
    if (m_ReaderWaiting.load(std::memory_order_relaxed) != 0)
        WakeReader();
}

void CommandStreamBuffer::WriteStreamingData(const void* data, uint32_t size, uint32_t alignment, uint32_t chunkSize)
{
    WriteValueType<uint32_t>(size);
    const uint8_t* source = static_cast<const uint8_t*>(data);
    const uint32_t a = alignment > 4 ? alignment : 4;
    for (uint32_t offset = 0; offset < size; offset += chunkSize)
    {
        uint32_t n = size - offset < chunkSize ? size - offset : chunkSize;
        if (alignment > 4)
            m_WritePos = AlignUp(m_WritePos, alignment);
        uint8_t* dest = GetWriteDataPointer(AlignUp(n, a));
        memcpy(dest, source + offset, n);
        WriteValueType<uint32_t>(kStreamingChunkMarker);
        SubmitWrites();
    }
    SubmitWrites();
}

// ---------------------------------------------------------------------------
// Reader

uint32_t CommandStreamBuffer::ComputeReadableEnd(uint32_t writerPublished) const
{
    int32_t readable = static_cast<int32_t>(writerPublished - m_ReadBase);
    if (readable < 0)
        readable = 0;
    if (static_cast<uint32_t>(readable) > m_BufferSize)
        return m_BufferSize;
    return static_cast<uint32_t>(readable);
}

void CommandStreamBuffer::ReserveReadSpace(uint32_t& pos, uint32_t& end)
{
    if (end > m_BufferSize)
    {
        end -= pos;
        pos = 0;
        m_ReadPos = 0;
        m_ReadBase += m_BufferSize;
        if (end > m_BufferSize)
            FailStreamRequest("a read", end, m_BufferSize, m_Mode);
    }

    uint32_t seenWriter = m_WriterPublished.load();
    m_ReadEnd = ComputeReadableEnd(seenWriter);
    if (end <= m_ReadEnd)
        return;
    // Without a second thread nothing more will ever arrive.
    if (m_Mode != kModeThreaded)
        FailStreamRequest("a read past the recorded data", end - pos, m_BufferSize, m_Mode);

    int spins = 0;
    for (;;)
    {
        if (spins < m_SpinCount)
        {
            ++spins;
        }
        else
        {
            m_ReaderWaiting.fetch_add(1);
            std::atomic_thread_fence(std::memory_order_seq_cst);
            if (m_WriterPublished.load() != seenWriter)
                WakeReader();
            WakeWriter();
            uint64_t start = GetHighResolutionTicks();
            m_ReaderSemaphore->WaitForSignal();
            AddWaitTime(m_ReaderWaitTime, ElapsedSeconds(start, GetHighResolutionTicks()));
        }
        seenWriter = m_WriterPublished.load();
        m_ReadEnd = ComputeReadableEnd(seenWriter);
        if (end <= m_ReadEnd)
            return;
    }
}

const uint8_t* CommandStreamBuffer::ReadDataPointerSlow(uint32_t n)
{
    uint32_t pos = m_ReadPos;
    uint32_t end = pos + n;
    ReserveReadSpace(pos, end);
    m_ReadPos = end;
    return m_Buffer + pos;
}

// As SubmitWrites: the release store puts every read before it.
void CommandStreamBuffer::ReleaseReadData()
{
    m_ReaderPublished.store(m_ReadPos + m_ReadBase, std::memory_order_release);
    std::atomic_thread_fence(std::memory_order_seq_cst);
    if (m_WriterWaiting.load(std::memory_order_relaxed) != 0)
        WakeWriter();
}

void CommandStreamBuffer::ReadStreamingData(void* destination, uint32_t size, uint32_t alignment, uint32_t chunkSize)
{
    GetReadDataPointer(4); // the size word; the caller already knows the size
    uint8_t* dest = static_cast<uint8_t*>(destination);
    const uint32_t a = alignment > 4 ? alignment : 4;
    for (uint32_t offset = 0; offset < size; offset += chunkSize)
    {
        uint32_t n = size - offset < chunkSize ? size - offset : chunkSize;
        if (alignment > 4)
            m_ReadPos = AlignUp(m_ReadPos, alignment);
        const uint8_t* source = GetReadDataPointer(AlignUp(n, a));
        if (dest != nullptr)
            memcpy(dest + offset, source, n);
        GetReadDataPointer(4); // the chunk marker
        ReleaseReadData();
    }
}

// ---------------------------------------------------------------------------
// Wake-ups: only the side that clears the flag signals, so each sleep is
// matched by at most one signal.

void CommandStreamBuffer::WakeReader()
{
    int expected = 1;
    if (m_ReaderWaiting.compare_exchange_strong(expected, 0))
        m_ReaderSemaphore->Signal();
}

void CommandStreamBuffer::WakeWriter()
{
    int expected = 1;
    if (m_WriterWaiting.compare_exchange_strong(expected, 0))
        m_WriterSemaphore->Signal();
}
