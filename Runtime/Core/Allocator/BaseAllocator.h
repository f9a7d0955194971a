#pragma once
#include <cstddef>

// The interface every allocator behind the memory manager implements, with the
// usage counters that the memory overview prints. Counters are maintained by
// each class under its own lock (or atomically); the base only stores them.
class BaseAllocator
{
public:
    explicit BaseAllocator(const char* name);
    virtual ~BaseAllocator();

    // Alignments reach allocators already raised to a multiple of 16.
    virtual void* Allocate(size_t size, size_t alignment) = 0;
    virtual void* Reallocate(void* p, size_t size, size_t alignment) = 0;
    virtual void  Deallocate(void* p) = 0;
    // Frees p when this allocator owns it; answers whether it did.
    [[nodiscard]] virtual bool  TryDeallocate(void* p);
    virtual bool  Contains(const void* p) = 0;
    virtual size_t GetPtrSize(const void* p) = 0;
    virtual bool  IsAvailable() { return true; }
    virtual bool  CheckIntegrity() { return true; }

    virtual size_t GetAllocatedMemorySize() const { return m_TotalRequestedBytes; }
    virtual size_t GetReservedMemorySize() const { return m_TotalReservedBytes; }
    virtual size_t GetPeakAllocatedMemorySize() const { return m_PeakRequestedBytes; }
    virtual size_t GetBookKeepingMemorySize() const { return m_BookKeepingMemoryUsage; }
    virtual int    GetNumberOfAllocations() const { return m_NumAllocations; }

    // Per-thread set-up and tear-down (the temporary allocators use them).
    virtual void ThreadInitialize(BaseAllocator* allocator) { (void)allocator; }
    virtual void ThreadCleanup() {}
    // Once a frame, and with cleanup set at shutdown.
    virtual void FrameMaintenance(bool cleanup) { (void)cleanup; }

    const char* GetName() const { return m_Name; }
    // Process-wide construction order, starting at 1.
    int GetAllocatorIdentifier() const { return m_AllocatorIdentifier; }

protected:
    // For an allocator in static storage that must be usable before any
    // constructor runs: it takes no place in the construction order.
    constexpr BaseAllocator(const char* name, int identifier)
        : m_Name(name)
        , m_AllocatorIdentifier(identifier)
        , m_NumAllocations(0)
        , m_TotalRequestedBytes(0)
        , m_TotalReservedBytes(0)
        , m_PeakRequestedBytes(0)
        , m_BookKeepingMemoryUsage(0)
    {
    }

    // Reallocate's way when the block cannot stay: a new block from Allocate
    // with the first bytes of `p` (`oldSize` of them) and `p` freed; null, `p`
    // kept, when Allocate gave none.
    void* MoveToNewBlock(void* p, size_t oldSize, size_t size, size_t alignment);

    // Counter helpers; callers hold the allocator's lock.
    void RegisterAllocationData(size_t requestedSize, size_t overhead);
    void RegisterDeallocationData(size_t requestedSize, size_t overhead);
    void UpdatePeak()
    {
        if (m_TotalRequestedBytes > m_PeakRequestedBytes)
            m_PeakRequestedBytes = m_TotalRequestedBytes;
    }

    const char* m_Name;             // not owned
    int m_AllocatorIdentifier;
    int m_NumAllocations;           // live allocations
    size_t m_TotalRequestedBytes;   // used bytes: sum of the sizes handed out
    size_t m_TotalReservedBytes;    // what is held from the system, as each class counts it
    size_t m_PeakRequestedBytes;    // highest used bytes seen
    size_t m_BookKeepingMemoryUsage; // headers and tables

private:
    BaseAllocator(const BaseAllocator&) = delete;
    BaseAllocator& operator=(const BaseAllocator&) = delete;
};
