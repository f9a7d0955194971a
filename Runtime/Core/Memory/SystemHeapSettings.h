#pragma once

#include <cstddef>
#include <cstdint>

// Blocks of the C heap below this size come from the heap, not from a
// mapping of their own, and free space at the heap's top is kept up to
// kSystemHeapTrimThreshold before it goes back to the system. A level's
// assets are tens of MB freed at the top at once: trimmed, the next load
// faults every page in again (a 50 MB load took four times as long at
// 8 MiB). 64 MiB is as far as the C library's own sliding rule raises it.
constexpr int kSystemHeapMmapThreshold = 4 << 20;
constexpr int kSystemHeapTrimThreshold = 64 << 20;

// Fixes the C heap's mapping and trim thresholds so that memory freed in one
// frame and allocated again in the next stays resident. Run once at start-up;
// a threshold set through the C library's own environment variable is kept.
// False where the C library has no such settings.
bool KeepSystemHeapAcrossFrames();

// The C heap's dense ranges on huge pages. A frame over many objects touches
// thousands of distinct 4 KB heap pages, more than the CPU's second-level TLB
// holds; a 2 MB range on one huge page takes one entry. Only ranges whose
// pages are nearly all resident are collapsed, so the memory a collapse adds
// is bounded by the holes it fills: at most
// kSystemHeapRangePages - kSystemHeapDensePages pages (1/16) of a range.
constexpr size_t kSystemHeapHugePageSize = size_t(2) << 20;
constexpr int kSystemHeapRangePages = 512;
constexpr int kSystemHeapDensePages = 480;

enum SystemHeapRangeResult
{
    kSystemHeapRangeSparse,      // fewer than kSystemHeapDensePages resident, or not all mapped; left alone
    kSystemHeapRangeCollapsed,   // now one huge page
    kSystemHeapRangeUnavailable, // the kernel had no huge page for it now
    kSystemHeapRangeUnsupported, // the system cannot tell residency or collapse here
};

// Collapses the kSystemHeapHugePageSize-aligned range at `start` into a huge
// page when it is dense. Touches none of its contents.
SystemHeapRangeResult CollapseSystemHeapRangeIfDense(uintptr_t start);

// Walks the aligned ranges of [start, end), one per Step, collapsing the
// dense ones. A collapsed range (or one the kernel refused for reasons of its
// own) is not looked at again until the end falls below it. The walk rests
// after each collapse and pauses longer when the kernel had no huge page;
// once the system proves unable it stops for good. Allocates nothing.
class SystemHeapRangeWalker
{
public:
    enum
    {
        kMaxRanges = 4096,   // 8 GB of heap; ranges beyond it stay small
        kLookRestSteps = 8,  // steps of rest after a look at a sparse range
        kRestSteps = 30,     // steps of rest after a collapse, which costs milliseconds
        kPauseSteps = 600,   // steps of rest after the kernel had no huge page
    };

    void Reset(uintptr_t start);
    // One step over [start, end): at most one residency query and one collapse.
    void Step(uintptr_t end);
    bool Stopped() const { return m_Stopped; }
    int GetCollapseCount() const { return m_CollapseCount; } // collapses made since Reset

private:
    uintptr_t m_Start = 0; // aligned up
    int m_Next = 0;        // range index of the next step
    int m_Limit = 0;       // whole ranges below the end at the last step
    int m_Pause = 0;
    int m_CollapseCount = 0;
    bool m_Stopped = true;
    uint64_t m_Done[kMaxRanges / 64] = {}; // collapsed, or refused for its own reasons
};

// Once per frame on the main thread: one step of the walk over the C heap's
// break segment (found at the first call). Nothing where there is none, nor
// where the system's huge pages are turned off.
void CollapseDenseSystemHeapRanges();
