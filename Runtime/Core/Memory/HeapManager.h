#pragma once
#include <atomic>
#include <cstddef>
#include <cstdint>
#include "Runtime/Core/Memory/MemoryLabels.h"
#include "Runtime/Core/Threads/Mutex.h"

class BaseAllocator;
class StackAllocator;
template<class T> class TLSAllocator;

// Fixed memory carved by a bump pointer. The manager and its built-in
// allocators live in one, since no heap exists before them; carving past the
// end stops the process.
class StaticAllocatorArea
{
public:
    // constexpr so the process-wide area is constant-initialised.
    constexpr StaticAllocatorArea(char* memory, size_t size) : m_Memory(memory), m_Size(size), m_Used(0) {}

    void* Carve(size_t size, size_t alignment = 16);
    size_t GetUsed() const { return m_Used; }
    size_t GetSize() const { return m_Size; }

private:
    char* m_Memory;
    size_t m_Size;
    size_t m_Used;
};

// The process-wide memory manager: routes every request by its memory label to
// one allocator, keeps the per-thread temporary allocators, serves everything
// from the fallback heap before the default allocators exist and after the
// main thread shut them down, and writes the out-of-memory report.
//
// Routing takes no lock: the label map and the allocator list change only on
// the main thread at start-up and shutdown, while no other thread runs. Each
// allocator guards itself; the custom-allocator table is read under m_Mutex.
class HeapManager
{
public:
    enum
    {
        kMaxAllocators = 16,
        kMaxCustomAllocators = 512,
        kTemporaryLabelFlag = 2,
        // Internal: the label's allocator is one of the built-in default
        // allocators (the new/delete one among them), whose kept-block fast
        // path the entry points call directly.
        kDefaultAllocatorLabelFlag = 4,
        // Internal: the label's allocator is the built-in job allocator,
        // whose per-thread chunk fast path the entry points call directly.
        kJobAllocatorLabelFlag = 8
    };
    static constexpr size_t kMainThreadTempAllocatorSize = 1048576;
    static constexpr size_t kThreadTempAllocatorSize = 65536;
    static constexpr size_t kFallbackPoolSize = 1048576;
    static constexpr size_t kTempJobBlockSize = 262144;
    static constexpr int kTempJobMaxBlocks = 64;
    static constexpr size_t kOutOfMemoryReportCapacity = 30720;
    static constexpr int kOutOfMemoryReportLine = 963;

    // Builds the fallback (carved from `area`) and routes every label to it.
    explicit HeapManager(StaticAllocatorArea& area);
    // Only for managers other than the process-wide one, which is never destroyed.
    ~HeapManager();

    // Alignment is raised to a multiple of 16 (at least 16); a size of 0 becomes 1.
    // options bit 0 (kAllocateOptionReturnNullIfOutOfMemory) fails quietly.
    void* Allocate(size_t size, size_t alignment, int label, int options, const char* file, int line);
    void  Deallocate(void* p, int label);
    void* Reallocate(void* p, size_t size, size_t alignment, int label, int options, const char* file, int line);
    // Frees through whichever allocator owns p. A pointer nobody owns is
    // reported while the manager is active and never handed to the system.
    void  DeallocateAnyLabel(void* p);

    // The label's allocator, or null for a label that names no allocator.
    BaseAllocator* GetAllocator(int label);
    BaseAllocator* GetAllocatorContainingPtr(const void* p);

    // Every thread calls these when it starts and ends. The main thread's first
    // call builds the default allocators (1 MB temporary stack, others 64 KB;
    // a non-zero size wins). The main thread's cleanup shuts the manager down
    // for good: later requests go to the fallback.
    void ThreadInitialize(size_t tempAllocatorSize);
    void ThreadCleanup();
    void InitializeDefaultAllocators();

    // The calling thread's temporary allocator, then every listed allocator.
    void FrameMaintenance(bool cleanup);
    // The calling thread's temporary allocator only.
    void ThreadFrameMaintenance();
    // Resizes the calling thread's temporary stack; only while it holds nothing.
    bool SetThreadTempAllocatorSize(size_t size);

    // Temporary, listed and custom allocators; the fallback is not counted.
    size_t GetTotalAllocatedMemory();
    size_t GetTotalReservedMemory();
    size_t GetTotalUnusedReservedMemory();

    // Prints the report (from a static buffer: the failing heap is not touched)
    // and reports it as one error.
    void ReportOutOfMemory(size_t size, size_t alignment, int label, int line, const char* file);
    // Appends "Memory overview" and one line per listed allocator to
    // buffer[length..capacity), always NUL-terminated; returns the new length.
    size_t AppendMemoryOverview(char* buffer, size_t capacity, size_t length);

    // Custom allocators take labels from kMemLabelCount up. Returns the label,
    // or -1 when all slots are taken.
    int  RegisterCustomAllocator(BaseAllocator* allocator);
    bool UnregisterCustomAllocator(int label);

    struct LabelEntry
    {
        BaseAllocator* allocator;
        int flags; // kTemporaryLabelFlag, kDefaultAllocatorLabelFlag, kJobAllocatorLabelFlag
    };
    // The common route: an active manager and a built-in label other than
    // TempAlloc go straight to the label's allocator. Null when the request
    // must take the full path.
    const LabelEntry* GetRoute(int label) const
    {
        return m_Active && static_cast<unsigned>(label) < static_cast<unsigned>(kMemLabelCount) && label != kMemTempAlloc
                   ? &m_LabelMap[label]
                   : nullptr;
    }
    // An allocator's null answer: reported as out of memory unless options
    // bit 0 asks for quiet failure. Returns null.
    void* AllocationFailed(size_t size, size_t alignment, int label, int options, const char* file, int line);
    static size_t RaiseAlignment(size_t alignment) { return alignment == 0 ? 16 : ((alignment - 1) | 15) + 1; }

    bool IsActive() const { return m_Active; }
    bool DefaultAllocatorsCreated() const { return m_DefaultsCreated; }
    bool IsTemporaryLabel(int label) const;
    BaseAllocator* GetFallbackAllocator() const { return m_FallbackAllocator; }
    TLSAllocator<StackAllocator>* GetTempAllocator() const { return m_FrameTempAllocator; }
    int GetListedAllocatorCount() const { return m_NumAllocators; }
    BaseAllocator* GetListedAllocator(int index) const;

private:
    void AddListedAllocator(BaseAllocator* allocator);
    void RouteAllLabelsTo(BaseAllocator* allocator);
    // The label's allocator; null, with an error, when it names none.
    BaseAllocator* AllocatorOrReport(int label);
    void ReportForeignPointer(const void* p);

    StaticAllocatorArea& m_Area;
    int m_NumAllocators;
    BaseAllocator* m_Allocators[kMaxAllocators];   // listed: overview, maintenance, shutdown
    TLSAllocator<StackAllocator>* m_FrameTempAllocator;
    BaseAllocator* m_FallbackAllocator;
    bool m_DefaultsCreated;                        // set once, never cleared
    bool m_Active;                                 // labels routed through the label map
    LabelEntry m_LabelMap[kMemLabelCount];
    // Free slot: holds the next free slot's index (<= kMaxCustomAllocators);
    // occupied: the allocator's address.
    uintptr_t m_CustomAllocators[kMaxCustomAllocators];
    int m_NextFreeCustomAllocator;
    Mutex m_Mutex;       // custom-allocator table
};

// The process-wide manager once it exists, and its construction on first use
// (GetHeapManager only).
extern std::atomic<HeapManager*> g_ProcessHeapManager;
HeapManager& CreateProcessHeapManager();

// The process-wide manager, created on first use (the global operator new can
// run before any static constructor). Inline: every allocation asks for it.
inline HeapManager& GetHeapManager()
{
    HeapManager* manager = g_ProcessHeapManager.load(std::memory_order_acquire);
    if (__builtin_expect(manager != nullptr, 1))
        return *manager;
    return CreateProcessHeapManager();
}
