#include <gtest/gtest.h>

#include <malloc.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "Runtime/Core/Memory/HeapManager.h"
#include "Runtime/Core/Memory/SystemHeapSettings.h"

namespace system_heap_settings_tests
{
// A frame's worth of blocks, as a driver renews them: allocated, filled and
// freed in reverse order.
struct RenewedBlocks
{
    const char* what;
    size_t size;
    size_t alignment; // 0 for plain malloc
    int count;
};

std::vector<void*> Allocate(const RenewedBlocks& blocks)
{
    std::vector<void*> memory;
    for (int i = 0; i < blocks.count; ++i)
    {
        void* p = nullptr;
        if (blocks.alignment != 0)
        {
            if (posix_memalign(&p, blocks.alignment, blocks.size) != 0)
                p = nullptr;
        }
        else
            p = malloc(blocks.size);
        if (p != nullptr)
            memset(p, 0x5a, blocks.size);
        memory.push_back(p);
    }
    return memory;
}

void Free(std::vector<void*>& memory)
{
    for (auto it = memory.rbegin(); it != memory.rend(); ++it)
        free(*it);
    memory.clear();
}

// Start-up fixed the thresholds (the test program starts the engine's
// runtime): blocks a driver renews every few frames, or a level reloads, come
// from the heap and stay there when freed, where the sliding thresholds give
// each its own mapping, or trim the heap's top, and every renewal faults its
// pages in again.
TEST(SystemHeapSettings, BlocksRenewedEveryFrameStayInTheHeap)
{
    const RenewedBlocks cases[] = {
        {"the driver's page-aligned upload buffer", (1u << 20) + 48, 4096, 1},
        {"blocks at the heap's top, more than the sliding trim threshold keeps", 3u << 19, 0, 3},
        {"a level's assets, loaded and unloaded again", 1u << 20, 0, 50},
    };
    for (const RenewedBlocks& blocks : cases)
    {
        SCOPED_TRACE(blocks.what);
        for (int frame = 0; frame < 3; ++frame)
        {
            const struct mallinfo2 before = mallinfo2();
            std::vector<void*> memory = Allocate(blocks);
            for (void* p : memory)
                ASSERT_NE(p, nullptr);
            const struct mallinfo2 held = mallinfo2();
            EXPECT_EQ(held.hblks, before.hblks) << "blocks given mappings of their own";
            Free(memory);
            const struct mallinfo2 after = mallinfo2();
            // Another thread's allocations may move the heap a little; a trim gives back megabytes.
            EXPECT_GE(after.arena + (1u << 20), held.arena) << "the heap's top went back to the system";
        }
    }
}

const size_t kRange = kSystemHeapHugePageSize;
const size_t kPage = kRange / kSystemHeapRangePages;

// The kernel's count of huge-page memory in the mapping that starts at
// `start`, in KiB; -1 where no mapping starts there.
long AnonHugeKiB(uintptr_t start)
{
    FILE* smaps = fopen("/proc/self/smaps", "r");
    if (smaps == nullptr)
        return -1;
    long kib = -1;
    bool inside = false;
    char line[512];
    while (fgets(line, sizeof(line), smaps) != nullptr)
    {
        unsigned long low = 0, high = 0;
        if (line[0] != ' ' && sscanf(line, "%lx-%lx ", &low, &high) == 2 && strchr(line, '-') < strchr(line, ' '))
            inside = low == start;
        else if (inside && sscanf(line, "AnonHugePages: %ld kB", &kib) == 1)
            break;
    }
    fclose(smaps);
    return kib;
}

int ResidentPages(uintptr_t start)
{
    unsigned char resident[kSystemHeapRangePages];
    if (mincore(reinterpret_cast<void*>(start), kRange, resident) != 0)
        return -1;
    int count = 0;
    for (unsigned char page : resident)
        count += page & 1;
    return count;
}

// Aligned ranges between two inaccessible guards, so that the kernel reports
// them as a mapping of their own. Each range gets the pages a test touches.
struct Ranges
{
    char* reserved = nullptr;
    size_t reservedSize = 0;
    uintptr_t start = 0;

    explicit Ranges(int n)
    {
        reservedSize = (size_t(n) + 2) * kRange;
        void* p = mmap(nullptr, reservedSize, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (p == MAP_FAILED)
            return;
        reserved = static_cast<char*>(p);
        start = (reinterpret_cast<uintptr_t>(reserved) + kRange) & ~(kRange - 1);
        if (mprotect(reinterpret_cast<void*>(start), size_t(n) * kRange, PROT_READ | PROT_WRITE) != 0)
            start = 0;
    }
    ~Ranges()
    {
        if (reserved != nullptr)
            munmap(reserved, reservedSize);
    }
    uintptr_t At(int i) const { return start + uintptr_t(i) * kRange; }
    // Writes the first `pages` pages of range i with a pattern Intact checks.
    void Touch(int i, int pages)
    {
        for (int k = 0; k < pages; ++k)
            memset(reinterpret_cast<char*>(At(i) + size_t(k) * kPage), 'a' + (k + i) % 26, kPage);
    }
    bool Intact(int i, int pages) const
    {
        for (int k = 0; k < pages; ++k)
        {
            const char* page = reinterpret_cast<const char*>(At(i) + size_t(k) * kPage);
            for (size_t b = 0; b < kPage; b += 512)
                if (page[b] != 'a' + (k + i) % 26)
                    return false;
        }
        return true;
    }
};

// Whether this kernel collapses a dense range of plain memory at all (older
// kernels, or huge pages turned off, refuse), asked without the code under test.
bool KernelCollapses()
{
    Ranges probe(1);
    if (probe.start == 0)
        return false;
    probe.Touch(0, kSystemHeapRangePages);
    return madvise(reinterpret_cast<void*>(probe.start), kRange, 25 /* MADV_COLLAPSE */) == 0;
}

// A range with at least the dense count of resident pages becomes one huge
// page with its contents kept; one below it is left as it is, its holes not
// filled.
TEST(SystemHeapSettings, DenseRangesAreCollapsedAndSparseOnesLeftAlone)
{
    if (!KernelCollapses())
        GTEST_SKIP() << "this kernel collapses no range";
    struct Case
    {
        const char* what;
        int pages;
        SystemHeapRangeResult expected;
    };
    const Case cases[] = {
        {"every page resident", kSystemHeapRangePages, kSystemHeapRangeCollapsed},
        {"exactly the dense count", kSystemHeapDensePages, kSystemHeapRangeCollapsed},
        {"one page below it", kSystemHeapDensePages - 1, kSystemHeapRangeSparse},
        {"a few pages", 8, kSystemHeapRangeSparse},
        {"nothing touched", 0, kSystemHeapRangeSparse},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        Ranges ranges(1);
        ASSERT_NE(ranges.start, 0u);
        ranges.Touch(0, c.pages);
        EXPECT_EQ(c.expected, CollapseSystemHeapRangeIfDense(ranges.At(0)));
        EXPECT_TRUE(ranges.Intact(0, c.pages));
        if (c.expected == kSystemHeapRangeCollapsed)
            EXPECT_EQ(2048, AnonHugeKiB(ranges.start));
        else
        {
            EXPECT_EQ(0, AnonHugeKiB(ranges.start));
            EXPECT_EQ(c.pages, ResidentPages(ranges.start));
        }
    }
}

// Where residency cannot be read or the kernel refuses, nothing changes and
// nothing is lost: memory excluded from huge pages, an address with nothing
// mapped.
TEST(SystemHeapSettings, RangesTheSystemCannotCollapseAreLeftIntact)
{
    Ranges excluded(1);
    ASSERT_NE(excluded.start, 0u);
    ASSERT_EQ(0, madvise(reinterpret_cast<void*>(excluded.start), kRange, MADV_NOHUGEPAGE));
    excluded.Touch(0, kSystemHeapRangePages);
    EXPECT_EQ(kSystemHeapRangeUnsupported, CollapseSystemHeapRangeIfDense(excluded.start));
    EXPECT_TRUE(excluded.Intact(0, kSystemHeapRangePages));
    EXPECT_EQ(0, AnonHugeKiB(excluded.start));

    uintptr_t unmapped = 0;
    {
        Ranges gone(1);
        unmapped = gone.start;
    }
    ASSERT_NE(unmapped, 0u);
    EXPECT_EQ(kSystemHeapRangeSparse, CollapseSystemHeapRangeIfDense(unmapped));
}

// Steps of the walk until it has nothing left to do, at most `limit`.
void Walk(SystemHeapRangeWalker& walker, uintptr_t end, int limit)
{
    for (int i = 0; i < limit; ++i)
        walker.Step(end);
}

const int kWalkSteps = 8 * (SystemHeapRangeWalker::kRestSteps + SystemHeapRangeWalker::kLookRestSteps + 2);

// The walk collapses the dense ranges of its span and no others, each once;
// a range the end fell below and grew back over is new memory, looked at
// again. A system that refuses from the start stops the walk at once.
TEST(SystemHeapSettings, WalkCollapsesEachDenseRangeOnceAndStopsWhereTheSystemRefuses)
{
    if (!KernelCollapses())
        GTEST_SKIP() << "this kernel collapses no range";
    Ranges ranges(4);
    ASSERT_NE(ranges.start, 0u);
    ranges.Touch(0, kSystemHeapRangePages);
    ranges.Touch(1, 100);
    ranges.Touch(2, kSystemHeapRangePages);
    ranges.Touch(3, kSystemHeapRangePages);
    SystemHeapRangeWalker walker;
    walker.Reset(ranges.start);
    // The last range lies past the end: not part of the walk yet.
    const uintptr_t end = ranges.At(3) + kRange / 2;
    Walk(walker, end, kWalkSteps);
    EXPECT_EQ(2, walker.GetCollapseCount());
    EXPECT_FALSE(walker.Stopped());
    for (int i = 0; i < 4; ++i)
        EXPECT_TRUE(ranges.Intact(i, i == 1 ? 100 : kSystemHeapRangePages)) << "range " << i;
    EXPECT_EQ(100, ResidentPages(ranges.At(1)));
    EXPECT_EQ(kSystemHeapRangePages, ResidentPages(ranges.At(3)));

    // The end falls below range 2, which is then given back and made anew,
    // and grows past both: the new range 2 and range 3 are collapsed.
    Walk(walker, ranges.At(2), kWalkSteps);
    ASSERT_EQ(0, madvise(reinterpret_cast<void*>(ranges.At(2)), kRange, MADV_DONTNEED));
    ranges.Touch(2, kSystemHeapRangePages);
    Walk(walker, ranges.At(3) + kRange, kWalkSteps);
    EXPECT_EQ(4, walker.GetCollapseCount());
    EXPECT_TRUE(ranges.Intact(2, kSystemHeapRangePages));
    EXPECT_TRUE(ranges.Intact(3, kSystemHeapRangePages));

    // Refused before any success: the walk stops and touches nothing more.
    Ranges excluded(2);
    ASSERT_NE(excluded.start, 0u);
    ASSERT_EQ(0, madvise(reinterpret_cast<void*>(excluded.start), 2 * kRange, MADV_NOHUGEPAGE));
    excluded.Touch(0, kSystemHeapRangePages);
    excluded.Touch(1, kSystemHeapRangePages);
    SystemHeapRangeWalker refused;
    refused.Reset(excluded.start);
    Walk(refused, excluded.At(1) + kRange, kWalkSteps);
    EXPECT_TRUE(refused.Stopped());
    EXPECT_EQ(0, refused.GetCollapseCount());
    EXPECT_TRUE(excluded.Intact(0, kSystemHeapRangePages));
    EXPECT_TRUE(excluded.Intact(1, kSystemHeapRangePages));
}

// The frame's heap maintenance finds a dense range of the C heap's break
// segment and collapses it. The range is made a mapping of its own for the
// test (read-only, so nothing but the kernel's report changes), so that the
// kernel reports its huge pages apart from the rest of the heap.
TEST(SystemHeapSettings, FrameMaintenanceCollapsesDenseHeapRanges)
{
    if (!KernelCollapses())
        GTEST_SKIP() << "this kernel collapses no range";
    // Below the mapping threshold: from the heap. A block holds a whole
    // aligned range unless it starts just past a boundary; then another is taken.
    const size_t size = size_t(kSystemHeapMmapThreshold) - (64 << 10);
    std::vector<char*> blocks;
    uintptr_t range = 0;
    while (range == 0 && blocks.size() < 4)
    {
        char* p = static_cast<char*>(malloc(size));
        ASSERT_NE(p, nullptr);
        blocks.push_back(p);
        const uintptr_t first = (reinterpret_cast<uintptr_t>(p) + kRange - 1) & ~(kRange - 1);
        if (first + kRange <= reinterpret_cast<uintptr_t>(p) + size)
            range = first;
    }
    char* block = blocks.back();
    const bool inHeap = range != 0 && reinterpret_cast<uintptr_t>(block) < reinterpret_cast<uintptr_t>(sbrk(0));
    if (!inHeap)
    {
        for (char* p : blocks)
            free(p);
        GTEST_SKIP() << "no block in the break segment";
    }
    memset(block, 0x3c, size);
    ASSERT_EQ(0, mprotect(reinterpret_cast<void*>(range), kRange, PROT_READ));
    long kib = 0;
    for (int step = 0; step < 20000 && kib < 2048; ++step)
    {
        GetHeapManager().FrameMaintenance(false);
        if (step % 16 == 0)
            kib = AnonHugeKiB(range);
    }
    const long final = AnonHugeKiB(range);
    ASSERT_EQ(0, mprotect(reinterpret_cast<void*>(range), kRange, PROT_READ | PROT_WRITE));
    bool intact = true;
    for (size_t i = 0; i < size; i += 4096)
        intact = intact && block[i] == 0x3c;
    for (char* p : blocks)
        free(p);
    EXPECT_TRUE(intact);
    EXPECT_EQ(2048, final);
}
}
