#include "Runtime/Core/Memory/SystemHeapSettings.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>

#if defined(__GLIBC__)
#include <malloc.h>
#endif
#if defined(__linux__)
#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>
#ifndef MADV_COLLAPSE
#define MADV_COLLAPSE 25
#endif
#endif

// The graphics driver renews its 1 MiB page-aligned upload buffer every few
// frames, and its binning blocks come and go at the heap's top each frame.
// With the C library's sliding thresholds the aligned buffer is always given
// its own mapping (a freed aligned chunk is smaller than the next request, so
// the threshold never rises past it) and the top is trimmed or not depending
// on what the process freed first: every renewal then faults its pages in
// afresh (about 25 pages a frame for 1,000 draws), as often as the process's
// history has it. Fixed thresholds keep
// that memory for reuse; the cost is at most kSystemHeapTrimThreshold of free
// top per arena, and freed blocks below kSystemHeapMmapThreshold waiting in
// the heap for the next request of their size.
bool KeepSystemHeapAcrossFrames()
{
#if defined(__GLIBC__)
    bool set = true;
    if (getenv("MALLOC_MMAP_THRESHOLD_") == nullptr)
        set = mallopt(M_MMAP_THRESHOLD, kSystemHeapMmapThreshold) == 1 && set;
    if (getenv("MALLOC_TRIM_THRESHOLD_") == nullptr)
        set = mallopt(M_TRIM_THRESHOLD, kSystemHeapTrimThreshold) == 1 && set;
    return set;
#else
    return false;
#endif
}

// Marking the whole heap for huge pages was measured and rejected: a marked
// range is resident whole as soon as one page of it is touched, and the
// kernel's background collapse fills sparse ranges, so a played battle held
// over 40 MB more. Here a range is collapsed only once it is dense, by a
// synchronous request that leaves no mark behind, so the background collapse
// (which in "madvise" mode looks only at marked memory) never sees the heap.
// In a played battle about 20 ranges pass the threshold (most of the others
// hold under 320 pages); the peak resident memory rises by under 1 MB. A
// collapse copies the range into a fresh huge page, 1 to 4 ms here, and a
// look costs up to 13 us, hence the rests between steps.
SystemHeapRangeResult CollapseSystemHeapRangeIfDense(uintptr_t start)
{
#if defined(__linux__)
    unsigned char resident[kSystemHeapRangePages];
    void* range = reinterpret_cast<void*>(start);
    if (mincore(range, kSystemHeapHugePageSize, resident) != 0)
    {
        // ENOMEM: not all of it mapped; EAGAIN: the kernel was short of memory.
        if (errno == ENOMEM)
            return kSystemHeapRangeSparse;
        return errno == EAGAIN ? kSystemHeapRangeUnavailable : kSystemHeapRangeUnsupported;
    }
    int count = 0;
    for (unsigned char page : resident)
        count += page & 1;
    if (count < kSystemHeapDensePages)
        return kSystemHeapRangeSparse;
    if (madvise(range, kSystemHeapHugePageSize, MADV_COLLAPSE) == 0)
        return kSystemHeapRangeCollapsed;
    // ENOMEM: no huge page to be had; EAGAIN, EBUSY: pages in use or over a limit, for now.
    return errno == ENOMEM || errno == EAGAIN || errno == EBUSY ? kSystemHeapRangeUnavailable
                                                                : kSystemHeapRangeUnsupported;
#else
    (void)start;
    return kSystemHeapRangeUnsupported;
#endif
}

void SystemHeapRangeWalker::Reset(uintptr_t start)
{
    *this = SystemHeapRangeWalker();
    m_Start = (start + kSystemHeapHugePageSize - 1) & ~(kSystemHeapHugePageSize - 1);
    m_Stopped = false;
}

void SystemHeapRangeWalker::Step(uintptr_t end)
{
    if (m_Stopped)
        return;
    if (m_Pause > 0)
    {
        --m_Pause;
        return;
    }
    const uintptr_t whole = end > m_Start ? (end - m_Start) / kSystemHeapHugePageSize : 0;
    const int limit = whole < uintptr_t(kMaxRanges) ? int(whole) : int(kMaxRanges);
    // A trimmed end took the ranges above it; grown back they are new pages.
    for (int i = limit; i < m_Limit; ++i)
        m_Done[i / 64] &= ~(uint64_t(1) << (i % 64));
    m_Limit = limit;
    int index = -1;
    for (int probe = 0; probe < limit && index < 0; ++probe)
    {
        const int i = (m_Next + probe) % limit;
        if ((m_Done[i / 64] & (uint64_t(1) << (i % 64))) == 0)
            index = i;
    }
    if (index < 0)
        return;
    m_Next = (index + 1) % limit;
    switch (CollapseSystemHeapRangeIfDense(m_Start + uintptr_t(index) * kSystemHeapHugePageSize))
    {
    case kSystemHeapRangeSparse:
        m_Pause = kLookRestSteps;
        break;
    case kSystemHeapRangeCollapsed:
        m_Done[index / 64] |= uint64_t(1) << (index % 64);
        ++m_CollapseCount;
        m_Pause = kRestSteps;
        break;
    case kSystemHeapRangeUnavailable:
        m_Pause = kPauseSteps;
        break;
    case kSystemHeapRangeUnsupported:
        // After a success the refusal is this range's own (pages shared
        // with a child, or swapped out); before any, the system's.
        if (m_CollapseCount == 0)
            m_Stopped = true;
        m_Done[index / 64] |= uint64_t(1) << (index % 64);
        break;
    }
}

namespace
{
SystemHeapRangeWalker s_HeapWalker;
bool s_HeapLooked = false;

#if defined(__GLIBC__) && defined(__linux__)
// Whether the system's administrator turned huge pages off. The collapse
// request is not bound by that setting on every kernel, so it is read here.
bool HugePagesTurnedOff()
{
    const int fd = open("/sys/kernel/mm/transparent_hugepage/enabled", O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return true;
    char text[128];
    const ssize_t got = read(fd, text, sizeof(text) - 1);
    close(fd);
    if (got <= 0)
        return true;
    text[got] = '\0';
    return strstr(text, "[never]") != nullptr;
}

// The break segment's start from the kernel's list of mappings, read with
// plain system calls so the lookup allocates nothing; 0 where there is none.
uintptr_t FindHeapStart()
{
    const int fd = open("/proc/self/maps", O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return 0;
    char line[512];
    size_t length = 0;
    uintptr_t start = 0;
    char chunk[4096];
    ssize_t got = 0;
    while (start == 0 && (got = read(fd, chunk, sizeof(chunk))) > 0)
    {
        for (ssize_t i = 0; i < got && start == 0; ++i)
        {
            if (chunk[i] != '\n')
            {
                if (length + 1 < sizeof(line))
                    line[length++] = chunk[i];
                continue;
            }
            line[length] = '\0';
            length = 0;
            const size_t n = strlen(line);
            if (n >= 6 && strcmp(line + n - 6, "[heap]") == 0)
                start = uintptr_t(strtoull(line, nullptr, 16));
        }
    }
    close(fd);
    return start;
}
#endif
} // namespace

void CollapseDenseSystemHeapRanges()
{
#if defined(__GLIBC__) && defined(__linux__)
    if (!s_HeapLooked)
    {
        s_HeapLooked = true;
        const uintptr_t start = HugePagesTurnedOff() ? 0 : FindHeapStart();
        if (start != 0)
            s_HeapWalker.Reset(start);
    }
    s_HeapWalker.Step(reinterpret_cast<uintptr_t>(sbrk(0)));
#endif
}
