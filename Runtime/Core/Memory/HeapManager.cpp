/*
 * Routes memory requests by label to allocators built in a static area. AllocateThroughManager and
 * DeallocateThroughManager try the kept-block and job-chunk shortcuts first, then the full paths,
 * then the general HeapManager methods; a pointer its label's allocator does not own is traced by
 * searching the others. The main thread's first ThreadInitialize creates the built-in set and its
 * ThreadCleanup destroys it for good; outside that span the fallback heap serves requests. The
 * mutex guards the custom allocator slots, whose free entries form a linked list.
 */
#include "Runtime/Core/Memory/HeapManager.h"

#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <pthread.h>
#include <unistd.h>
#include "Runtime/Core/Allocator/DynamicHeapAllocator.h"
#include "Runtime/Core/Allocator/IphoneNewLabelAllocator.h"
#include "Runtime/Core/Allocator/OrvixDefaultAllocator.h"
#include "Runtime/Core/Allocator/StackAllocator.h"
#include "Runtime/Core/Allocator/TLSAllocator.h"
#include "Runtime/Core/Allocator/ThreadsafeLinearAllocator.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Memory/AllocationCounts.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Core/Memory/SystemHeapSettings.h"
#include "Runtime/Core/Threads/ThreadUtility.h"

namespace
{
// Relaxed access is enough here: the counters are statistics and no other data depends on their
// order.
std::atomic<bool> s_CountAllocations(false);
std::atomic<uint32_t> s_AllocationCounts[kMemLabelCount];

// A thread's temporary stack is no heap: its label is counted only where a
// request falls back to the default heap, and then as Default.
inline void CountAllocation(int label)
{
    // The range test keeps custom labels, which start at kMemLabelCount, from indexing past the
    // array; they are not counted.
    if (__builtin_expect(s_CountAllocations.load(std::memory_order_relaxed), 0) && label >= 0 && label < kMemLabelCount &&
        label != kMemTempAlloc)
        s_AllocationCounts[label].fetch_add(1, std::memory_order_relaxed);
}

typedef DynamicHeapAllocator<LowLevelAllocator> FallbackAllocator;
typedef OrvixDefaultAllocator<LowLevelAllocator> DefaultAllocator;
typedef TLSAllocator<StackAllocator> TempAllocator;

// Rounds up to a multiple of 16, so 17 becomes 32 and 32 stays. Summing rounded sizes covers the
// padding that Carve inserts between pieces. An allocator added to InitializeDefaultAllocators
// must also be added to the sum below, or Carve aborts at start-up.
constexpr size_t CarvedSize(size_t size) { return (size + 15) & ~size_t(15); }

// Exactly what the manager and its built-in set take, carved in this order.
constexpr size_t kStaticAllocatorAreaSize =
    CarvedSize(sizeof(HeapManager)) + CarvedSize(sizeof(FallbackAllocator)) + CarvedSize(sizeof(DefaultAllocator)) +
    CarvedSize(sizeof(TempAllocator)) + CarvedSize(sizeof(ThreadsafeLinearAllocator)) +
    CarvedSize(sizeof(IphoneNewLabelAllocator)) + 3 * CarvedSize(sizeof(DefaultAllocator));
static_assert(kStaticAllocatorAreaSize < 16384, "the built-in allocators should stay small");
static_assert(alignof(HeapManager) <= 16 && alignof(FallbackAllocator) <= 16 && alignof(DefaultAllocator) <= 16 &&
              alignof(TempAllocator) <= 16 && alignof(ThreadsafeLinearAllocator) <= 16 &&
              alignof(IphoneNewLabelAllocator) <= 16, "the static area carves 16-byte aligned pieces");

alignas(16) char s_StaticAllocatorMemory[kStaticAllocatorAreaSize];
// Constant-initialised, so usable before any static constructor runs. The
// constexpr object below stops the build if the constructor ever loses that.
constexpr StaticAllocatorArea kConstantInitialisationCheck(nullptr, 0);
StaticAllocatorArea s_StaticAllocatorArea(s_StaticAllocatorMemory, kStaticAllocatorAreaSize);

// The out-of-memory report is built here, not on a heap that just failed.
// The lock serialises threads; the per-thread flag drops a report raised while
// this thread is already reporting (the logger itself running out of memory).
char s_OutOfMemoryReport[HeapManager::kOutOfMemoryReportCapacity];
pthread_mutex_t s_OutOfMemoryReportLock = PTHREAD_MUTEX_INITIALIZER;
thread_local bool t_ReportingOutOfMemory = false;

size_t AppendFormat(char* buffer, size_t capacity, size_t length, const char* format, ...)
    __attribute__((format(printf, 4, 5)));
// Appends at offset length and returns the new length, never beyond capacity - 1 when it started
// within it, so calls can be chained without checks. vsnprintf returns the length it wanted to
// write: with capacity 10 and length 7, a 5-character text gives 12, which is cut to 9.
size_t AppendFormat(char* buffer, size_t capacity, size_t length, const char* format, ...)
{
    // Testing capacity for 0 first keeps capacity - 1 from wrapping around to a huge value.
    if (capacity == 0 || length >= capacity - 1)
        return length;
    va_list args;
    va_start(args, format);
    int written = vsnprintf(buffer + length, capacity - length, format, args);
    va_end(args);
    // A negative result is a formatting error; keeping the old length lets the next append
    // overwrite whatever was written.
    if (written < 0)
        return length;
    length += static_cast<size_t>(written);
    return length < capacity - 1 ? length : capacity - 1;
}

const int kGfxLabels[] = { kMemDynamicGeometry, kMemVertexData, kMemImmediateGeometry, kMemGeometry,
                           kMemBatchedGeometry, kMemTexture };
const int kProfilerLabels[] = { kMemProfiler, kMemMemoryProfiler, kMemMemoryProfilerString };
}

// ---------------------------------------------------------------------------

void* StaticAllocatorArea::Carve(size_t size, size_t alignment)
{
    // Rounds the start up to the alignment: with 20 bytes used and an alignment of 16, the piece
    // starts at 32.
    size_t start = (m_Used + alignment - 1) / alignment * alignment;
    // Written as a subtraction after start has been checked, so that a huge size cannot overflow a
    // sum and pass.
    if (start > m_Size || size > m_Size - start)
    {
        // Nothing else can report this early; a silent overrun would corrupt memory.
        static const char kMessage[] = "Static allocator area exhausted\n";
        ssize_t ignored = write(STDERR_FILENO, kMessage, sizeof(kMessage) - 1);
        (void)ignored;
        abort();
    }
    m_Used = start + size;
    return m_Memory + start;
}

// Constant-initialised, like the area: usable before any static constructor.
std::atomic<HeapManager*> g_ProcessHeapManager(nullptr);

// The local static is constructed once even if several threads arrive together, and later calls
// return the same manager. It is a pointer to an object placed in the static area, so no
// destructor runs at program exit and late frees still find a manager.
HeapManager& CreateProcessHeapManager()
{
    static HeapManager* s_Manager =
        new (s_StaticAllocatorArea.Carve(sizeof(HeapManager))) HeapManager(s_StaticAllocatorArea);
    // Release pairs with the acquire load in CommonRoute: a thread that sees the pointer also sees
    // the constructed manager.
    g_ProcessHeapManager.store(s_Manager, std::memory_order_release);
    return *s_Manager;
}

// ---------------------------------------------------------------------------

HeapManager::HeapManager(StaticAllocatorArea& area)
    : m_Area(area)
    , m_NumAllocators(0)
    , m_FrameTempAllocator(nullptr)
    , m_FallbackAllocator(nullptr)
    , m_DefaultsCreated(false)
    , m_Active(false)
    , m_NextFreeCustomAllocator(0)
{
    for (int i = 0; i < kMaxAllocators; ++i)
        m_Allocators[i] = nullptr;
    // The fallback must exist before the labels are routed to it; from then on each built-in label
    // has a non-null allocator.
    m_FallbackAllocator =
        new (m_Area.Carve(sizeof(FallbackAllocator))) FallbackAllocator(kFallbackPoolSize, 0, true, "ALLOC_FALLBACK");
    RouteAllLabelsTo(m_FallbackAllocator);
    // A free slot stores the index of the next free one, so slot 0 holds 1 and the last holds
    // kMaxCustomAllocators, the end of the list. Values up to kMaxCustomAllocators are links and
    // larger ones are allocator pointers; the other methods rely on this to tell them apart.
    for (int i = 0; i < kMaxCustomAllocators; ++i)
        m_CustomAllocators[i] = static_cast<uintptr_t>(i + 1);
}

HeapManager::~HeapManager()
{
    // The objects sit in static storage, so their destructors are called directly and nothing is
    // deleted. Reverse order takes down the latest first.
    for (int i = m_NumAllocators - 1; i >= 0; --i)
        if (m_Allocators[i] != nullptr)
            m_Allocators[i]->~BaseAllocator();
    m_FallbackAllocator->~BaseAllocator();
}

void HeapManager::RouteAllLabelsTo(BaseAllocator* allocator)
{
    for (int i = 0; i < kMemLabelCount; ++i)
    {
        m_LabelMap[i].allocator = allocator;
        // Clearing the flags matters as much as the pointer: they permit casts to concrete
        // allocator types, which would be wrong for whatever is routed here.
        m_LabelMap[i].flags = 0;
    }
}

void HeapManager::AddListedAllocator(BaseAllocator* allocator)
{
    if (m_NumAllocators < kMaxAllocators)
        m_Allocators[m_NumAllocators++] = allocator;
}

BaseAllocator* HeapManager::GetListedAllocator(int index) const
{
    // Null for an index out of range.
    return index >= 0 && index < m_NumAllocators ? m_Allocators[index] : nullptr;
}

bool HeapManager::IsTemporaryLabel(int label) const
{
    // The flags are zero before the defaults exist and after shutdown, so no label counts as
    // temporary then. Custom labels do not either.
    return label >= 0 && label < kMemLabelCount && (m_LabelMap[label].flags & kTemporaryLabelFlag) != 0;
}

void HeapManager::InitializeDefaultAllocators()
{
    // The flag stays set after shutdown, so the set is built at most once and the static area is
    // not carved a second time.
    if (m_DefaultsCreated)
        return;

    BaseAllocator* defaultAllocator = new (m_Area.Carve(sizeof(DefaultAllocator))) DefaultAllocator("ALLOC_DEFAULT");
    AddListedAllocator(defaultAllocator);
    // Kept out of the list, which is why the loops over m_Allocators elsewhere handle this one
    // separately.
    m_FrameTempAllocator = new (m_Area.Carve(sizeof(TempAllocator))) TempAllocator("ALLOC_TEMP_THREAD");
    BaseAllocator* jobAllocator = new (m_Area.Carve(sizeof(ThreadsafeLinearAllocator)))
        ThreadsafeLinearAllocator(kTempJobBlockSize, kTempJobMaxBlocks, "ALLOC_TEMP_JOB");
    AddListedAllocator(jobAllocator);
    BaseAllocator* newDeleteAllocator =
        new (m_Area.Carve(sizeof(IphoneNewLabelAllocator))) IphoneNewLabelAllocator("IOS new_delete");
    AddListedAllocator(newDeleteAllocator);
    BaseAllocator* gameObjectAllocator = new (m_Area.Carve(sizeof(DefaultAllocator))) DefaultAllocator("ALLOC_GAMEOBJECT");
    AddListedAllocator(gameObjectAllocator);
    BaseAllocator* gfxAllocator = new (m_Area.Carve(sizeof(DefaultAllocator))) DefaultAllocator("ALLOC_GFX");
    AddListedAllocator(gfxAllocator);
    BaseAllocator* profilerAllocator = new (m_Area.Carve(sizeof(DefaultAllocator))) DefaultAllocator("ALLOC_PROFILER");
    AddListedAllocator(profilerAllocator);

    // Every label gets the default allocator first, and the lines below override the exceptions. A
    // label without a line of its own therefore still has an allocator.
    RouteAllLabelsTo(defaultAllocator);
    m_LabelMap[kMemTempAlloc].allocator = m_FrameTempAllocator;
    m_LabelMap[kMemTempJobAlloc].allocator = jobAllocator;
    m_LabelMap[kMemNewDelete].allocator = newDeleteAllocator;
    m_LabelMap[kMemBaseObject].allocator = gameObjectAllocator;
    for (int label : kGfxLabels)
        m_LabelMap[label].allocator = gfxAllocator;
    for (int label : kProfilerLabels)
        m_LabelMap[label].allocator = profilerAllocator;
    // TempOverflow is temporary too but stays on the default allocator.
    m_LabelMap[kMemTempAlloc].flags = kTemporaryLabelFlag;
    m_LabelMap[kMemTempJobAlloc].flags = kTemporaryLabelFlag | kJobAllocatorLabelFlag;
    m_LabelMap[kMemTempOverflow].flags = kTemporaryLabelFlag;
    // This flag opens the kept-block shortcuts of the entry points. It is added with OR because
    // TempOverflow, routed to the default allocator, must keep its temporary flag as well.
    for (LabelEntry& entry : m_LabelMap)
    {
        if (entry.allocator == defaultAllocator || entry.allocator == newDeleteAllocator ||
            entry.allocator == gameObjectAllocator || entry.allocator == gfxAllocator ||
            entry.allocator == profilerAllocator)
            entry.flags |= kDefaultAllocatorLabelFlag;
    }

    m_DefaultsCreated = true;
    // Set last: until here Allocate serves from the fallback, so a request made while the set is
    // being built does not meet a half-filled map.
    m_Active = true;
}

// ---------------------------------------------------------------------------

BaseAllocator* HeapManager::GetAllocator(int label)
{
    if (label >= 0 && label < kMemLabelCount)
        return m_LabelMap[label].allocator;
    // Custom labels follow the built-in ones: label kMemLabelCount is slot 0.
    int slot = label - kMemLabelCount;
    if (slot < 0 || slot >= kMaxCustomAllocators)
        return nullptr;
    MutexAutoLock lock(m_Mutex);
    uintptr_t entry = m_CustomAllocators[slot];
    // A small value is a free-list link, meaning that the slot is unregistered, and gives null.
    return entry > static_cast<uintptr_t>(kMaxCustomAllocators) ? reinterpret_cast<BaseAllocator*>(entry) : nullptr;
}

BaseAllocator* HeapManager::AllocatorOrReport(int label)
{
    if (BaseAllocator* allocator = GetAllocator(label))
        return allocator;
    char message[96];
    snprintf(message, sizeof(message), "Memory label %d names no allocator", label);
    ErrorString(message);
    return nullptr;
}

void HeapManager::ReportForeignPointer(const void* p)
{
    char message[128];
    snprintf(message, sizeof(message), "Freeing pointer %p that no allocator owns; it is not freed", p);
    ErrorString(message);
}

void* HeapManager::Allocate(size_t size, size_t alignment, int label, int options, const char* file, int line)
{
    alignment = RaiseAlignment(alignment);
    // A zero-size request still gets a block of its own, which can be freed like any other.
    if (size == 0)
        size = 1;
    if (!m_Active)
        return m_FallbackAllocator->Allocate(size, alignment);

    // The calling thread's stack is tried first. If it fails, the request goes on as Default, so a
    // thread without a stack can still use the temporary label.
    if (label == kMemTempAlloc)
    {
        if (void* p = m_FrameTempAllocator->Allocate(size, alignment))
            return p;
        label = kMemDefault; // this thread has no stack (or its overflow failed)
        CountAllocation(label);
    }

    BaseAllocator* allocator = AllocatorOrReport(label);
    if (allocator == nullptr)
        return nullptr;
    void* p = allocator->Allocate(size, alignment);
    return p != nullptr ? p : AllocationFailed(size, alignment, label, options, file, line);
}

void* HeapManager::AllocationFailed(size_t size, size_t alignment, int label, int options, const char* file, int line)
{
    // Callers that can cope with null set the option and skip the report. Without it the failure
    // is reported as fatal before null is returned.
    if ((options & kAllocateOptionReturnNullIfOutOfMemory) == 0)
        ReportOutOfMemory(size, alignment, label, line, file);
    return nullptr;
}

void HeapManager::Deallocate(void* p, int label)
{
    if (p == nullptr)
        return;
    // With the set gone or not yet built the label says nothing about the owner, so the pointer is
    // searched for.
    if (!m_Active)
    {
        DeallocateAnyLabel(p);
        return;
    }
    if (label == kMemTempAlloc)
    {
        // The calling thread's stack, or its overflow blocks. Anything else
        // (no stack on this thread, a foreign pointer) is looked up as Default.
        if (m_FrameTempAllocator->TryDeallocate(p))
            return;
        label = kMemDefault;
    }
    // Every label, the temporary job labels included, gets an ownership test
    // first: a pointer under the wrong label still reaches its owner.
    BaseAllocator* allocator = GetAllocator(label);
    if (allocator != nullptr && allocator->TryDeallocate(p))
        return;
    DeallocateAnyLabel(p);
}

// The entry points' paths behind their inline part (MemoryManager.h): the
// common route goes straight to the label's allocator, everything else
// through Allocate and Deallocate above.
void SetAllocationCounting(bool enabled)
{
    // The counts are cleared before the flag goes up. Turning counting off leaves them alone, so
    // they can be read afterwards.
    if (enabled)
    {
        for (std::atomic<uint32_t>& count : s_AllocationCounts)
            count.store(0, std::memory_order_relaxed);
    }
    s_CountAllocations.store(enabled, std::memory_order_release);
}

uint32_t GetAllocationCount(int label)
{
    return label >= 0 && label < kMemLabelCount ? s_AllocationCounts[label].load(std::memory_order_relaxed) : 0;
}

namespace
{
// The entry points' full paths. Out of line, so that the kept-block case in
// front of them needs no stack frame (no registers saved and restored).
__attribute__((noinline)) void* AllocateFully(size_t size, size_t alignment, int label, int options, const char* file, int line)
{
    // Counted here and not in the shortcuts: AllocateThroughManager sends every request this way
    // while counting is on.
    CountAllocation(label);
    HeapManager& manager = GetHeapManager();
    const HeapManager::LabelEntry* route = manager.GetRoute(label);
    if (route == nullptr)
        return manager.Allocate(size, alignment, label, options, file, line);
    BaseAllocator* allocator = route->allocator;
    // size - 1 wraps to the largest value for a size of 0, so this single comparison accepts 1 to
    // kMaxCachedSize and rejects 0.
    if ((route->flags & HeapManager::kDefaultAllocatorLabelFlag) != 0 && alignment <= 16 && size - 1 < DefaultAllocator::kMaxCachedSize)
    {
        if (void* p = static_cast<DefaultAllocator*>(allocator)->TryAllocateKept(size))
            return p;
    }
    alignment = HeapManager::RaiseAlignment(alignment);
    if (size == 0)
        size = 1;
    // The chunk shortcut is limited to the raised minimum alignment of 16; larger alignments take
    // the allocator's general path.
    if ((route->flags & HeapManager::kJobAllocatorLabelFlag) != 0 && alignment == 16)
    {
        if (void* p = static_cast<ThreadsafeLinearAllocator*>(allocator)->TryAllocateInChunk(size))
            return p;
    }
    void* p = allocator->Allocate(size, alignment);
    if (__builtin_expect(p == nullptr, 0))
        return manager.AllocationFailed(size, alignment, label, options, file, line);
    return p;
}

// Tries the cheapest route first: keep the block for reuse, then return it to its job chunk, then
// ask the label's allocator. Each attempt reports whether it took the block, and the first success
// must end the function, or the block would be freed twice.
__attribute__((noinline)) void DeallocateFully(void* ptr, int label) noexcept
{
    HeapManager& manager = GetHeapManager();
    const HeapManager::LabelEntry* route = manager.GetRoute(label);
    if (route == nullptr)
    {
        manager.Deallocate(ptr, label);
        return;
    }
    BaseAllocator* allocator = route->allocator;
    if ((route->flags & HeapManager::kDefaultAllocatorLabelFlag) != 0 && static_cast<DefaultAllocator*>(allocator)->TryKeep(ptr))
        return;
    if ((route->flags & HeapManager::kJobAllocatorLabelFlag) != 0 &&
        static_cast<ThreadsafeLinearAllocator*>(allocator)->TryFreeInChunk(ptr))
        return;
    if (!allocator->TryDeallocate(ptr))
        manager.DeallocateAnyLabel(ptr); // under another label, or no allocator's
}

// The common route of a label (see HeapManager::GetRoute), or null.
inline const HeapManager::LabelEntry* CommonRoute(int label)
{
    // Null until CreateProcessHeapManager has stored the manager; the entry points then skip their
    // shortcuts and use the full path.
    const HeapManager* manager = g_ProcessHeapManager.load(std::memory_order_acquire);
    return manager != nullptr ? manager->GetRoute(label) : nullptr;
}

// Whether the calling thread has its allocator slot already; the per-thread
// paths below would otherwise make a call to assign one.
inline bool HasAllocatorThreadSlot() { return t_AllocatorThreadSlot > 0; }

// The job allocator's chunk, apart from the kept-block case, whose registers
// it would otherwise take. The caller found the route: the allocator comes
// with the call rather than from a second look-up, and the alignment, at
// most 16 there, is 16 once raised.
__attribute__((noinline)) void* AllocateFromJobChunk(ThreadsafeLinearAllocator* allocator, size_t size, int label, int options, const char* file, int line)
{
    // The chunk path skips the zero-size handling of AllocateFully, so 0 becomes 1 here. The
    // original size is passed on below if the chunk cannot serve it.
    if (void* p = allocator->TryAllocateInChunk(size != 0 ? size : 1))
        return p;
    return AllocateFully(size, 16, label, options, file, line);
}
}

// Tries the shortcuts that need no deeper call and leaves the rest to AllocateFully. A shortcut
// that finds nothing has taken nothing, so the full path can start over with the same arguments.
// Alignments above 16 skip the shortcuts altogether.
void* AllocateThroughManager(size_t size, size_t alignment, int label, int options, const char* file, int line)
{
    // While allocations are counted the full path counts this one.
    const HeapManager::LabelEntry* route = !s_CountAllocations.load(std::memory_order_relaxed) && alignment <= 16
                                               ? CommonRoute(label)
                                               : nullptr;
    if (route != nullptr)
    {
        if ((route->flags & HeapManager::kDefaultAllocatorLabelFlag) != 0)
        {
            // As in AllocateFully, a size of 0 wraps around and fails this test.
            if (size - 1 < DefaultAllocator::kMaxCachedSize)
            {
                if (void* p = static_cast<DefaultAllocator*>(route->allocator)->TryAllocateKeptWithoutCall(size))
                    return p;
            }
        }
        else if ((route->flags & HeapManager::kJobAllocatorLabelFlag) != 0 && HasAllocatorThreadSlot())
        {
            return AllocateFromJobChunk(static_cast<ThreadsafeLinearAllocator*>(route->allocator), size, label, options, file, line);
        }
    }
    return AllocateFully(size, alignment, label, options, file, line);
}

// Mirrors AllocateThroughManager: a shortcut that accepts the block ends the call, and a refusal
// leaves the block untouched for DeallocateFully. It does not look at the counting flag, since
// frees are not counted.
void DeallocateThroughManager(void* ptr, int label) noexcept
{
    if (const HeapManager::LabelEntry* route = CommonRoute(label))
    {
        if ((route->flags & HeapManager::kDefaultAllocatorLabelFlag) != 0)
        {
            if (static_cast<DefaultAllocator*>(route->allocator)->TryKeepWithoutCall(ptr))
                return;
        }
        else if ((route->flags & HeapManager::kJobAllocatorLabelFlag) != 0 && HasAllocatorThreadSlot())
        {
            if (static_cast<ThreadsafeLinearAllocator*>(route->allocator)->TryFreeInChunk(ptr))
                return;
        }
    }
    DeallocateFully(ptr, label);
}

void HeapManager::DeallocateAnyLabel(void* p)
{
    if (p == nullptr)
        return;
    // The owner found by address frees the block, whatever label the caller gave.
    if (BaseAllocator* owner = GetAllocatorContainingPtr(p))
    {
        owner->Deallocate(p);
        return;
    }
    // Handing it to the system free could corrupt the system heap. After the
    // shutdown blocks of the destroyed allocators are left alone quietly.
    if (m_Active)
        ReportForeignPointer(p);
}

BaseAllocator* HeapManager::GetAllocatorContainingPtr(const void* p)
{
    // Searches the listed allocators, then the fallback, then the custom ones, and the temporary
    // allocator last. Entries that are null or not available are passed over. The cost grows with
    // the number of allocators, so frees come here after their label's own allocator has refused.
    for (int i = 0; i < m_NumAllocators; ++i)
    {
        BaseAllocator* allocator = m_Allocators[i];
        if (allocator != nullptr && allocator->IsAvailable() && allocator->Contains(p))
            return allocator;
    }
    if (m_FallbackAllocator->Contains(p))
        return m_FallbackAllocator;
    {
        // The inner scope releases the lock before the temporary allocator is asked.
        MutexAutoLock lock(m_Mutex);
        for (int i = 0; i < kMaxCustomAllocators; ++i)
        {
            uintptr_t entry = m_CustomAllocators[i];
            if (entry > static_cast<uintptr_t>(kMaxCustomAllocators) && reinterpret_cast<BaseAllocator*>(entry)->Contains(p))
                return reinterpret_cast<BaseAllocator*>(entry);
        }
    }
    if (m_FrameTempAllocator != nullptr && m_FrameTempAllocator->Contains(p))
        return m_FrameTempAllocator;
    return nullptr;
}

void* HeapManager::Reallocate(void* p, size_t size, size_t alignment, int label, int options, const char* file, int line)
{
    // Follows realloc: a null pointer allocates, and a size of 0 frees and returns null. Freeing
    // is not counted, so the count comes after the size test.
    if (p == nullptr)
    {
        CountAllocation(label);
        return Allocate(size, alignment, label, options, file, line);
    }
    if (size == 0)
    {
        Deallocate(p, label);
        return nullptr;
    }
    CountAllocation(label);
    alignment = RaiseAlignment(alignment);
    if (!m_Active)
    {
        if (m_FallbackAllocator->Contains(p))
            return m_FallbackAllocator->Reallocate(p, size, alignment);
        // A block of an allocator that no longer exists: its size is unknown.
        ErrorString("Cannot reallocate a block the fallback heap does not own");
        return nullptr;
    }

    if (label == kMemTempAlloc || label == kMemTempJobAlloc || label == kMemTempOverflow)
    {
        // The block's own temporary allocator gets the first try. If it cannot resize a stack or
        // job block, the label becomes Default, and the code below finds the old owner, copies the
        // contents and frees the old block.
        BaseAllocator* temporary = label == kMemTempAlloc ? m_FrameTempAllocator : GetAllocator(label);
        if (void* q = temporary->Reallocate(p, size, alignment))
            return q;
        label = kMemDefault;
        CountAllocation(label);
    }

    BaseAllocator* allocator = AllocatorOrReport(label);
    if (allocator == nullptr)
        return nullptr;
    // Ownership is checked first because the pointer may have been allocated under another label;
    // resizing it here would hand this allocator a block it does not know.
    if (allocator->Contains(p))
    {
        void* q = allocator->Reallocate(p, size, alignment);
        if (q == nullptr && (options & kAllocateOptionReturnNullIfOutOfMemory) == 0)
            ReportOutOfMemory(size, alignment, label, line, file);
        return q;
    }

    // Owned elsewhere: move it to the label's allocator.
    BaseAllocator* owner = GetAllocatorContainingPtr(p);
    if (owner == nullptr)
    {
        ErrorString("Cannot reallocate a pointer that no allocator owns");
        return nullptr;
    }
    void* q = Allocate(size, alignment, label, options, file, line);
    // The old block has not been touched yet, so after a failure the caller still owns p with its
    // contents.
    if (q == nullptr)
        return nullptr;
    size_t oldSize = owner->GetPtrSize(p);
    // Copies the smaller of the two sizes: growing from 100 to 200 bytes copies 100, shrinking to
    // 40 copies 40.
    memcpy(q, p, oldSize < size ? oldSize : size);
    owner->Deallocate(p);
    return q;
}

// ---------------------------------------------------------------------------

void HeapManager::ThreadInitialize(size_t tempAllocatorSize)
{
    size_t defaultSize = kThreadTempAllocatorSize;
    // The first call on the main thread builds the allocators, so it has to come before other
    // threads ask for a stack; a thread that arrives earlier finds no temporary allocator and
    // leaves without one.
    if (CurrentThreadIsMainThread() && !m_DefaultsCreated)
    {
        InitializeDefaultAllocators();
        defaultSize = kMainThreadTempAllocatorSize;
    }
    // Zero selects the default: the main thread's size on the call that built the allocators, the
    // ordinary thread size otherwise.
    if (tempAllocatorSize == 0)
        tempAllocatorSize = defaultSize;
    if (m_FrameTempAllocator == nullptr)
        return; // shut down: threads get no stack

    if (StackAllocator* existing = m_FrameTempAllocator->GetCurrentAllocator())
    {
        // Replacing a stack that still holds blocks would strand them.
        if (!existing->IsEmpty())
        {
            ErrorString("ThreadInitialize on a thread whose temporary allocator holds allocations; it is kept");
            return;
        }
        // An empty stack can be replaced, which lets a thread call this again with another size.
        m_FrameTempAllocator->ThreadCleanup();
    }

    // The stack object itself is an ordinary block under the manager's label. If it cannot be
    // allocated the thread stays without a stack, and its temporary requests are served as
    // Default.
    void* memory = Allocate(sizeof(StackAllocator), 16, kMemManager, 0, "", __LINE__);
    if (memory == nullptr)
        return;
    m_FrameTempAllocator->ThreadInitialize(new (memory) StackAllocator(tempAllocatorSize, "ALLOC_TEMP_THREAD"));
}

void HeapManager::ThreadCleanup()
{
    // Each thread that ends calls this to clean up its part of the shared allocators. On the main
    // thread it also shuts the whole set down, so that call has to come last, after the allocators
    // are no longer needed.
    for (int i = 0; i < m_NumAllocators; ++i)
        if (m_Allocators[i] != nullptr)
            m_Allocators[i]->ThreadCleanup();

    if (m_FrameTempAllocator != nullptr)
        m_FrameTempAllocator->ThreadCleanup();
    if (!CurrentThreadIsMainThread())
        return;

    // Shutdown, for good: the listed allocators' storage is static, only their
    // destructors run; from here on everything goes to the fallback.
    // Threads still running keep their stack pointer; their stacks stop
    // serving, so their requests reach the fallback too.
    if (m_FrameTempAllocator != nullptr)
        m_FrameTempAllocator->RetireThreadAllocators();
    // Dropped after the thread stacks were retired, since retiring them needs the pointer. The
    // other methods read null here as shut down.
    m_FrameTempAllocator = nullptr;
    m_Active = false;
    for (int i = m_NumAllocators - 1; i >= 0; --i)
    {
        if (m_Allocators[i] != nullptr)
            m_Allocators[i]->~BaseAllocator();
        // Cleared straight after the destructor, so that a search by owner passes over the
        // destroyed entry.
        m_Allocators[i] = nullptr;
    }
    m_NumAllocators = 0;
    // Also clears the label flags, which closes the shortcuts that would cast to the destroyed
    // allocators.
    RouteAllLabelsTo(m_FallbackAllocator);
}

void HeapManager::FrameMaintenance(bool cleanup)
{
    // Skipped on a cleanup pass; the allocators below do their maintenance either way and are told
    // which kind of pass it is.
    if (!cleanup)
        CollapseDenseSystemHeapRanges();
    if (m_FrameTempAllocator != nullptr)
        m_FrameTempAllocator->FrameMaintenance(cleanup);
    for (int i = 0; i < m_NumAllocators; ++i)
        if (m_Allocators[i] != nullptr)
            m_Allocators[i]->FrameMaintenance(cleanup);
}

void HeapManager::ThreadFrameMaintenance()
{
    if (m_FrameTempAllocator != nullptr)
        m_FrameTempAllocator->FrameMaintenance(false);
}

bool HeapManager::SetThreadTempAllocatorSize(size_t size)
{
    // Null after shutdown or on a thread that has no stack, and the answer is then false.
    StackAllocator* stack = m_FrameTempAllocator != nullptr ? m_FrameTempAllocator->GetCurrentAllocator() : nullptr;
    return stack != nullptr && stack->SetBlockSize(size);
}

// ---------------------------------------------------------------------------

size_t HeapManager::GetTotalAllocatedMemory()
{
    // Adds the temporary, listed and custom allocators; the fallback heap is not part of the sum.
    // The lock is taken just for the custom slots, where the size test skips free-list links that
    // are not pointers.
    size_t total = m_FrameTempAllocator != nullptr ? m_FrameTempAllocator->GetAllocatedMemorySize() : 0;
    for (int i = 0; i < m_NumAllocators; ++i)
        if (m_Allocators[i] != nullptr)
            total += m_Allocators[i]->GetAllocatedMemorySize();
    MutexAutoLock lock(m_Mutex);
    for (int i = 0; i < kMaxCustomAllocators; ++i)
        if (m_CustomAllocators[i] > static_cast<uintptr_t>(kMaxCustomAllocators))
            total += reinterpret_cast<BaseAllocator*>(m_CustomAllocators[i])->GetAllocatedMemorySize();
    return total;
}

size_t HeapManager::GetTotalReservedMemory()
{
    // Covers the same allocators as GetTotalAllocatedMemory, so that the two totals can be
    // subtracted; a change to one walk must be made in the other.
    size_t total = m_FrameTempAllocator != nullptr ? m_FrameTempAllocator->GetReservedMemorySize() : 0;
    for (int i = 0; i < m_NumAllocators; ++i)
        if (m_Allocators[i] != nullptr)
            total += m_Allocators[i]->GetReservedMemorySize();
    MutexAutoLock lock(m_Mutex);
    for (int i = 0; i < kMaxCustomAllocators; ++i)
        if (m_CustomAllocators[i] > static_cast<uintptr_t>(kMaxCustomAllocators))
            total += reinterpret_cast<BaseAllocator*>(m_CustomAllocators[i])->GetReservedMemorySize();
    return total;
}

size_t HeapManager::GetTotalUnusedReservedMemory()
{
    return GetTotalReservedMemory() - GetTotalAllocatedMemory();
}

// ---------------------------------------------------------------------------

size_t HeapManager::AppendMemoryOverview(char* buffer, size_t capacity, size_t length)
{
    // Writes one line per listed allocator and returns the new length. The fallback, temporary and
    // custom allocators do not appear. When the buffer fills up, AppendFormat cuts the text and
    // further lines add nothing.
    length = AppendFormat(buffer, capacity, length, "Memory overview\n\n");
    for (int i = 0; i < m_NumAllocators; ++i)
    {
        BaseAllocator* allocator = m_Allocators[i];
        if (allocator == nullptr)
            continue;
        length = AppendFormat(buffer, capacity, length, "[ %s ] used: %zuB | peak: %zuB | reserved: %zuB \n",
                              allocator->GetName(), allocator->GetAllocatedMemorySize(),
                              allocator->GetPeakAllocatedMemorySize(), allocator->GetReservedMemorySize());
    }
    return length;
}

void HeapManager::ReportOutOfMemory(size_t size, size_t alignment, int label, int line, const char* file)
{
    // Tested before taking the lock: a nested report on this thread would otherwise wait for a
    // lock that the thread itself holds.
    if (t_ReportingOutOfMemory)
        return;
    t_ReportingOutOfMemory = true;
    pthread_mutex_lock(&s_OutOfMemoryReportLock);

    char* text = s_OutOfMemoryReport;
    const size_t capacity = sizeof(s_OutOfMemoryReport);
    text[0] = '\0';
    size_t length = AppendFormat(text, capacity, 0, "Could not allocate memory: System out of memory!\n");
    length = AppendFormat(text, capacity, length, "Trying to allocate: %zuB with %d alignment. MemoryLabel: %s\n", size,
                          static_cast<int>(alignment), GetMemoryLabelName(label));
    length = AppendFormat(text, capacity, length, "Allocation happend at: Line:%d in %s\n", line,
                          file != nullptr ? file : "");
    AppendMemoryOverview(text, capacity, length);

    // The report is passed as an argument and not as the format, so a percent sign in a file name
    // is printed as it is.
    PrintConsoleLog("%s", text);
    ReportMessageAtLine(text, kLogModeFatal, kOutOfMemoryReportLine);

    pthread_mutex_unlock(&s_OutOfMemoryReportLock);
    t_ReportingOutOfMemory = false;
}

// ---------------------------------------------------------------------------

int HeapManager::RegisterCustomAllocator(BaseAllocator* allocator)
{
    if (allocator == nullptr)
        return -1;
    MutexAutoLock lock(m_Mutex);
    // Takes the head of the free list. On a fresh manager the first call gets slot 0 and returns
    // kMemLabelCount, and the head moves on to 1. The link must be read before the pointer
    // overwrites it.
    int slot = m_NextFreeCustomAllocator;
    // The head has reached the end marker, so all slots are taken.
    if (slot >= kMaxCustomAllocators)
        return -1;
    m_NextFreeCustomAllocator = static_cast<int>(m_CustomAllocators[slot]);
    m_CustomAllocators[slot] = reinterpret_cast<uintptr_t>(allocator);
    return kMemLabelCount + slot;
}

bool HeapManager::UnregisterCustomAllocator(int label)
{
    int slot = label - kMemLabelCount;
    if (slot < 0 || slot >= kMaxCustomAllocators)
        return false;
    MutexAutoLock lock(m_Mutex);
    // A free slot holds a link, so unregistering the same label twice fails here and does not
    // corrupt the list.
    if (m_CustomAllocators[slot] <= static_cast<uintptr_t>(kMaxCustomAllocators))
        return false;
    // Puts the slot back at the head: with the head at 2, freeing slot 0 stores 2 in it and makes
    // 0 the head, so the next registration gets the same label again. The allocator itself is
    // neither destroyed nor emptied; it stays with the caller.
    m_CustomAllocators[slot] = static_cast<uintptr_t>(m_NextFreeCustomAllocator);
    m_NextFreeCustomAllocator = slot;
    return true;
}
