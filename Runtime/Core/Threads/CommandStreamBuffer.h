#pragma once
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <new>
#include <type_traits>

class CountingSemaphore;

// A byte stream between one writer and one reader. The buffer knows nothing of
// the commands: the reader must request exactly the sizes the writer wrote, in
// the same order, because both sides decide where a block lands (a block that
// would run past the ring's end starts again at 0) without any marker.
//
// Modes:
// - kModeThreaded: a ring the buffer owns; one writer thread, one reader
//   thread; each side spins on the other's published position, then sleeps.
// - kModeReadOnly: a view over memory the buffer does not own, all readable.
//   Also the state of a default-constructed or destroyed buffer.
// - kModeGrowable: one thread records; the block grows when a write does not
//   fit and never wraps.
//
// Positions published to the other side are absolute unsigned 32-bit counters
// (bytes since creation); they may wrap and are only compared through their
// signed difference, which is why a ring holds at most kMaxRingSize bytes.
class alignas(64) CommandStreamBuffer
{
public:
    enum Mode
    {
        kModeThreaded = 0,
        kModeReadOnly = 1,
        kModeGrowable = 2
    };

    enum
    {
        kDefaultMinimumGrowth = 8192,
        kDefaultSpinCount = 10000,
        kStreamingChunkMarker = 1234
    };

    // Signed differences of the absolute counters stay exact below 2^31.
    static const uint32_t kMaxRingSize = 0x40000000u;

    CommandStreamBuffer();
    CommandStreamBuffer(Mode mode, uint32_t size);
    ~CommandStreamBuffer();

    // Returns false (after reporting) when a ring size is out of range; the
    // buffer is then left default-constructed. Any previous buffer is destroyed.
    [[nodiscard]] bool Create(Mode mode, uint32_t size);
    void CreateReadOnly(const void* data, uint32_t size);
    void Destroy();
    // Recording starts again at the beginning of the block.
    void ResetGrowable();

    Mode GetMode() const { return m_Mode; }
    uint8_t* GetBuffer() const { return m_Buffer; }
    uint32_t GetBufferSize() const { return m_BufferSize; }
    // Bytes recorded in kModeGrowable, else the buffer size.
    uint32_t GetCurrentSize() const;
    // Blocks above this go through the streaming functions.
    uint32_t GetMaxInlineSize() const { return m_BufferSize / 2; }

    // Seconds each side spent asleep waiting for the other.
    // Readable from any thread (the device's statistics read them).
    double GetReaderWaitTime() const { return m_ReaderWaitTime.load(std::memory_order_relaxed); }
    double GetWriterWaitTime() const { return m_WriterWaitTime.load(std::memory_order_relaxed); }

    // Rounds of re-reading the other side's position before sleeping.
    void SetSpinCount(int spinCount) { m_SpinCount = spinCount; }
    int GetSpinCount() const { return m_SpinCount; }

    // Writer side -----------------------------------------------------------

    // Room for n bytes (n a multiple of 4); may wait in kModeThreaded.
    __attribute__((always_inline)) uint8_t* GetWriteDataPointer(uint32_t n)
    {
        const uint32_t pos = m_WritePos;
        const uint32_t end = pos + n;
        if (__builtin_expect(end > m_WriteEnd, 0))
            return WriteDataPointerSlow(n);
        m_WritePos = end;
        PrefetchAhead(reinterpret_cast<uintptr_t>(m_Buffer) + pos);
        return m_Buffer + pos;
    }

    template <class T>
    void WriteValueType(const T& value)
    {
        static_assert(sizeof(T) % 4 == 0, "stream values are multiples of 4 bytes");
        memcpy(GetWriteDataPointer(sizeof(T)), &value, sizeof(T));
    }

    // The same bytes as WriteValueType(head) then WriteValueType(value), in one
    // reservation when both fit before the writable end (neither would wrap
    // or wait then, so the reader's separate requests see the same layout).
    // Otherwise the whole pair goes out of line, so that the fast path stores
    // at fixed offsets from one address.
    template <class H, class T>
    __attribute__((always_inline)) void WriteValuePair(const H& head, const T& value)
    {
        static_assert(sizeof(H) % 4 == 0 && sizeof(T) % 4 == 0, "stream values are multiples of 4 bytes");
        const uint32_t pos = m_WritePos;
        const uint32_t end = pos + uint32_t(sizeof(H) + sizeof(T));
        if (__builtin_expect(end > m_WriteEnd, 0))
            return WritePairMiss(head, value);
        m_WritePos = end;
        PrefetchAhead(reinterpret_cast<uintptr_t>(m_Buffer) + pos);
        PlacePair(m_Buffer + pos, head, value);
    }

    // A lap of the ring is megabytes, so the lines a write goes to have long
    // left the caches: each write asks now for the line this far on, and its
    // stores then seldom wait for memory (a frame of small commands wrote in
    // three quarters of the time). A hint: it never faults, past the end too.
    enum { kWritePrefetchDistance = 1024 };
    static __attribute__((always_inline)) void PrefetchAhead(uintptr_t at)
    {
        __builtin_prefetch(reinterpret_cast<const void*>(at + kWritePrefetchDistance), 1, 3);
    }

    // Made in place as a T where its alignment allows: a record just built
    // from registers is stored field by field, where a byte copy would build
    // it on the stack first.
    template <class T>
    static __attribute__((always_inline)) void PlaceValue(uint8_t* out, const T& value)
    {
        static_assert(std::is_trivially_copyable<T>::value, "stream values are plain bytes");
        if constexpr (alignof(T) <= 4)
            new (out) T(value);
        else
            memcpy(out, &value, sizeof(T));
    }

    template <class H, class T>
    static __attribute__((always_inline)) void PlacePair(uint8_t* out, const H& head, const T& value)
    {
        memcpy(out, &head, sizeof(H));
        PlaceValue(out + sizeof(H), value);
    }

    // A held position's fast pair: placed at `at`, which moves on, when both
    // end before `end`; false (nothing written) otherwise.
    template <class H, class T>
    static __attribute__((always_inline)) bool PlacePairBefore(uintptr_t& at, uintptr_t end, const H& head, const T& value)
    {
        static_assert(sizeof(H) % 4 == 0 && sizeof(T) % 4 == 0, "stream values are multiples of 4 bytes");
        const uintptr_t out = at;
        const uintptr_t next = out + sizeof(H) + sizeof(T);
        if (__builtin_expect(next > end, 0))
            return false;
        at = next;
        PrefetchAhead(out);
        PlacePair(reinterpret_cast<uint8_t*>(out), head, value);
        return true;
    }

    template <uint32_t CommandStreamBuffer::*Pos, uint32_t CommandStreamBuffer::*End>
    class Cursor;
    class WriteCursor;
    class ReadCursor;
    class HeldWriter;

    // Makes everything written so far visible to the reader.
    void SubmitWrites();
    // A block of any size, in chunks: each chunk is submitted on its own, so a
    // block larger than the ring flows through while the reader consumes it.
    void WriteStreamingData(const void* data, uint32_t size, uint32_t alignment, uint32_t chunkSize);

    // Reader side -----------------------------------------------------------

    __attribute__((always_inline)) const uint8_t* GetReadDataPointer(uint32_t n)
    {
        const uint32_t pos = m_ReadPos;
        const uint32_t end = pos + n;
        if (__builtin_expect(end > m_ReadEnd, 0))
            return ReadDataPointerSlow(n);
        m_ReadPos = end;
        return m_Buffer + pos;
    }

    template <class T>
    T ReadValueType()
    {
        static_assert(sizeof(T) % 4 == 0, "stream values are multiples of 4 bytes");
        T value;
        memcpy(&value, GetReadDataPointer(sizeof(T)), sizeof(T));
        return value;
    }

    // Lets the writer reuse everything read so far.
    void ReleaseReadData();
    // Counterpart of WriteStreamingData; a null destination skips the data.
    void ReadStreamingData(void* destination, uint32_t size, uint32_t alignment, uint32_t chunkSize);

    // Slow paths of the two inline accessors: wrap, then wait for room or data.
    void ReserveWriteSpace(uint32_t& pos, uint32_t& end);
    void ReserveReadSpace(uint32_t& pos, uint32_t& end);
    // The accessors' misses, out of line so that the fast paths keep their
    // positions in registers.
    __attribute__((noinline)) uint8_t* WriteDataPointerSlow(uint32_t n);
    __attribute__((noinline)) const uint8_t* ReadDataPointerSlow(uint32_t n);
    // WriteValuePair's miss: the head and the value each reserved on their own.
    // By value: were the record's address to reach this call, a record built
    // from registers would go through the stack on the fast path too, and
    // its wide reloads there would wait for the narrow stores to retire.
    template <class H, class T>
    __attribute__((noinline)) void WritePairMiss(H head, T value)
    {
        PlaceValue(GetWriteDataPointer(sizeof(H)), head);
        PlaceValue(GetWriteDataPointer(sizeof(T)), value);
    }

    // Whether bytes already known to be published wait at the read position
    // (false says only that the writer's position must be looked at).
    bool HasKnownReadableData() const { return m_ReadPos < m_ReadEnd; }

    void WakeReader();
    void WakeWriter();

    // Published positions (absolute), for diagnostics and tests.
    uint32_t GetReaderPublishedPosition() const { return m_ReaderPublished.load(); }
    uint32_t GetWriterPublishedPosition() const { return m_WriterPublished.load(); }
    uint32_t GetWritePosition() const { return m_WritePos; }
    uint32_t GetReadPosition() const { return m_ReadPos; }
    uint32_t GetWriteBase() const { return m_WriteBase; }
    uint32_t GetReadBase() const { return m_ReadBase; }

    // Starts both sides' absolute counters at `position` instead of 0, as if
    // that many bytes had already passed through. Only on a fresh ring, before
    // either side runs; lets the counters' wrap be exercised.
    void StartCountersAt(uint32_t position);

private:
    template <uint32_t CommandStreamBuffer::*Pos, uint32_t CommandStreamBuffer::*End>
    friend class Cursor;
    friend class WriteCursor;
    friend class ReadCursor;
    friend class HeldWriter;
    CommandStreamBuffer(const CommandStreamBuffer&) = delete;
    CommandStreamBuffer& operator=(const CommandStreamBuffer&) = delete;

    void ResetToDefault();
    uint32_t ComputeWritableEnd(uint32_t readerPublished) const;
    uint32_t ComputeReadableEnd(uint32_t writerPublished) const;

    // Configuration: written by the owner, read by both sides.
    Mode m_Mode;
    uint8_t* m_Buffer;
    uint32_t m_BufferSize;
    uint32_t m_MinimumGrowth;        // kModeGrowable only
    int m_SpinCount;
    CountingSemaphore* m_WriterSemaphore; // kModeThreaded only; separately allocated
    CountingSemaphore* m_ReaderSemaphore;
    std::atomic<int> m_WriterWaiting; // 1 while the writer is about to sleep or asleep
    std::atomic<int> m_ReaderWaiting;
    std::atomic<double> m_ReaderWaitTime; // written by the reader only
    std::atomic<double> m_WriterWaitTime; // written by the writer only

    // The two published positions and the two private states each take a
    // cache line of their own, so the two threads never write the same line.
    alignas(64) std::atomic<uint32_t> m_ReaderPublished;
    alignas(64) std::atomic<uint32_t> m_WriterPublished;

    alignas(64) uint32_t m_ReadPos;  // within the buffer
    uint32_t m_ReadEnd;              // end of what may be read without looking at the writer
    uint32_t m_ReadBase;             // absolute position of the buffer's start in this lap

    alignas(64) uint32_t m_WritePos;
    uint32_t m_WriteEnd;
    uint32_t m_WriteBase;
};

// One side's position and end held in locals over a run of requests, where
// the stream's own fields would be stored and loaded again around every one
// (a byte written into the ring may alias them). They are kept as addresses,
// compared as integers so that a request past the end is never formed as a
// pointer: a request costs one compare and no address arithmetic, and a miss
// goes through the stream out of line. The stream's own position is stale
// while a cursor is open: nothing else uses that side of the stream until
// Commit or the cursor's end. Everything here is forced inline: a cursor
// whose address reached a call could no longer stay in registers.
template <uint32_t CommandStreamBuffer::*Pos, uint32_t CommandStreamBuffer::*End>
class CommandStreamBuffer::Cursor
{
public:
    // Inline too: a destructor called out of line, as an exception's
    // clean-up would, takes the cursor's address, and the whole run's
    // position then lives on the stack.
    __attribute__((always_inline)) explicit Cursor(CommandStreamBuffer& stream) : m_Stream(stream) { Reload(); }
    __attribute__((always_inline)) ~Cursor() { Commit(); }

    // Position within the buffer.
    __attribute__((always_inline)) uint32_t GetPosition() const
    {
        return uint32_t(m_At - reinterpret_cast<uintptr_t>(m_Stream.m_Buffer));
    }
    __attribute__((always_inline)) void Commit() { m_Stream.*Pos = GetPosition(); }

protected:
    // After a miss: it may wrap, wait or (growable) move the block.
    __attribute__((always_inline)) void Reload()
    {
        const uintptr_t buffer = reinterpret_cast<uintptr_t>(m_Stream.m_Buffer);
        m_At = buffer + m_Stream.*Pos;
        m_End = buffer + m_Stream.*End;
    }
    // The address of n bytes at the position; a miss asks the stream's `Slow`.
    template <auto Slow>
    __attribute__((always_inline)) uintptr_t Take(uint32_t n)
    {
        const uintptr_t at = m_At;
        const uintptr_t next = at + n;
        if (__builtin_expect(next > m_End, 0))
        {
            Commit();
            const uintptr_t taken = reinterpret_cast<uintptr_t>((m_Stream.*Slow)(n));
            Reload();
            return taken;
        }
        m_At = next;
        return at;
    }

    CommandStreamBuffer& m_Stream;
    uintptr_t m_At;
    uintptr_t m_End;

private:
    Cursor(const Cursor&) = delete;
    Cursor& operator=(const Cursor&) = delete;
};

// The writer's cursor. The bytes and their placement are exactly those of
// the stream's own calls.
class CommandStreamBuffer::WriteCursor
    : public CommandStreamBuffer::Cursor<&CommandStreamBuffer::m_WritePos, &CommandStreamBuffer::m_WriteEnd>
{
public:
    explicit WriteCursor(CommandStreamBuffer& stream) : Cursor(stream) {}

    __attribute__((always_inline)) uint8_t* Reserve(uint32_t n)
    {
        const uintptr_t at = Take<&CommandStreamBuffer::WriteDataPointerSlow>(n);
        PrefetchAhead(at);
        return reinterpret_cast<uint8_t*>(at);
    }

    template <class T>
    __attribute__((always_inline)) void Write(const T& value)
    {
        static_assert(sizeof(T) % 4 == 0, "stream values are multiples of 4 bytes");
        PlaceValue(Reserve(sizeof(T)), value);
    }

    // As the stream's WriteValuePair: one check when both fit, else the pair
    // out of line.
    template <class H, class T>
    __attribute__((always_inline)) void WritePair(const H& head, const T& value)
    {
        if (__builtin_expect(!PlacePairBefore(m_At, m_End, head, value), 0))
        {
            Commit();
            m_Stream.WritePairMiss(head, value);
            Reload();
        }
    }

    // Commits, then makes everything written visible to the reader.
    __attribute__((always_inline)) void Submit()
    {
        Commit();
        m_Stream.SubmitWrites();
    }
};

// The reader's cursor: one compare per value against what is known to be
// published, the wait and the wrap through the stream. Anything that reads
// the stream itself goes through ReadThroughStream, or comes after Commit.
class CommandStreamBuffer::ReadCursor
    : public CommandStreamBuffer::Cursor<&CommandStreamBuffer::m_ReadPos, &CommandStreamBuffer::m_ReadEnd>
{
public:
    __attribute__((always_inline)) explicit ReadCursor(CommandStreamBuffer& stream) : Cursor(stream) {}
    __attribute__((always_inline)) ~ReadCursor() {}

    __attribute__((always_inline)) const uint8_t* GetReadDataPointer(uint32_t n)
    {
        return reinterpret_cast<const uint8_t*>(Take<&CommandStreamBuffer::ReadDataPointerSlow>(n));
    }

    template <class T>
    __attribute__((always_inline)) T ReadValueType()
    {
        static_assert(sizeof(T) % 4 == 0, "stream values are multiples of 4 bytes");
        T value;
        memcpy(&value, GetReadDataPointer(sizeof(T)), sizeof(T));
        return value;
    }

    // Whether a whole cell known to be published waits.
    bool HasKnownReadableData() const { return m_At + 4 <= m_End; }
    // A run's next command id: read when a whole cell is known to be
    // published, in that one test; false (nothing read) says the run must
    // look at the writer, or wait, through a checked read.
    __attribute__((always_inline)) bool ReadKnownId(int32_t& id)
    {
        const uintptr_t at = m_At;
        if (__builtin_expect(at + 4 > m_End, 0))
            return false;
        memcpy(&id, reinterpret_cast<const void*>(at), sizeof(id));
        m_At = at + 4;
        return true;
    }
    uint32_t GetReadPosition() const { return GetPosition(); }
    // Absolute position of the next read (the base moves only in a miss,
    // which goes through the stream).
    uint32_t GetAbsolutePosition() const { return m_Stream.m_ReadBase + GetPosition(); }
    uint32_t GetMaxInlineSize() const { return m_Stream.GetMaxInlineSize(); }

    // Runs `read` on the stream itself, with the cursor's position handed
    // over before and taken back after.
    template <class F>
    __attribute__((always_inline)) void ReadThroughStream(F&& read)
    {
        Commit();
        read(m_Stream);
        Reload();
    }
    __attribute__((always_inline)) void ReadStreamingData(void* destination, uint32_t size, uint32_t alignment, uint32_t chunkSize)
    {
        ReadThroughStream([&](CommandStreamBuffer& stream) { stream.ReadStreamingData(destination, size, alignment, chunkSize); });
    }

    // Commits, then lets the writer reuse everything read so far.
    __attribute__((always_inline)) void ReleaseReadData()
    {
        Commit();
        m_Stream.ReleaseReadData();
    }
};

// A writer's position held by the writer over many separate calls (one
// command each), where the stream's own position would be reached through
// the stream on every call. Between calls it holds the span it may write
// without looking at the reader: [held position, writable end). While
// attached, the stream's own write position is stale; Detach hands the
// position back, and anything else that writes, publishes or looks at the
// stream's write side must come after it. A detached writer holds an empty
// span, so its next write misses, and the miss takes the stream's position
// again: writes, wraps and waits land exactly where the stream's own calls
// would put them.
class CommandStreamBuffer::HeldWriter
{
public:
    HeldWriter() = default;
    ~HeldWriter() { Detach(); }

    // Writes go to `stream` from now on (none: every write is refused by the
    // stream's own checks, as before).
    void Bind(CommandStreamBuffer* stream)
    {
        Detach();
        m_Stream = stream;
    }
    CommandStreamBuffer* GetStream() const { return m_Stream; }
    bool IsAttached() const { return m_End != 0; }

    // Gives the position back to the stream; the span becomes empty.
    __attribute__((always_inline)) void Detach()
    {
        if (m_End == 0)
            return;
        m_Stream->m_WritePos = uint32_t(m_At - reinterpret_cast<uintptr_t>(m_Stream->m_Buffer));
        m_At = m_End = 0;
    }

    template <class T>
    __attribute__((always_inline)) void Write(const T& value)
    {
        static_assert(sizeof(T) % 4 == 0, "stream values are multiples of 4 bytes");
        const uintptr_t at = m_At;
        const uintptr_t next = at + sizeof(T);
        if (__builtin_expect(next > m_End, 0))
            return WriteMiss(value);
        m_At = next;
        PrefetchAhead(at);
        PlaceValue(reinterpret_cast<uint8_t*>(at), value);
    }

    // As the stream's WriteValuePair: one compare when both fit.
    template <class H, class T>
    __attribute__((always_inline)) void WritePair(const H& head, const T& value)
    {
        if (__builtin_expect(!PlacePairBefore(m_At, m_End, head, value), 0))
            WritePairMiss(head, value);
    }

private:
    HeldWriter(const HeldWriter&) = delete;
    HeldWriter& operator=(const HeldWriter&) = delete;

    void Attach()
    {
        const uintptr_t buffer = reinterpret_cast<uintptr_t>(m_Stream->m_Buffer);
        m_At = buffer + m_Stream->m_WritePos;
        m_End = buffer + m_Stream->m_WriteEnd;
    }
    // Misses through the stream's own calls, which wrap, wait or grow; by
    // value for the reason WritePairMiss gives.
    template <class T>
    __attribute__((noinline)) void WriteMiss(T value)
    {
        Detach();
        m_Stream->WriteValueType(value);
        Attach();
    }
    template <class H, class T>
    __attribute__((noinline)) void WritePairMiss(H head, T value)
    {
        Detach();
        m_Stream->WriteValuePair(head, value);
        Attach();
    }

    CommandStreamBuffer* m_Stream = nullptr;
    uintptr_t m_At = 0;
    uintptr_t m_End = 0;
};
