#pragma once
// Heap allocations per frame by memory label over a measured stretch of
// frames: counting is turned on for the stretch and the figures printed
// after the benchmark table. A report only; nothing here fails on a figure.
#include <benchmark/benchmark.h>
#include <cstdint>
#include <cstdio>

#include "Runtime/Core/Memory/AllocationCounts.h"
#include "Runtime/Core/Memory/MemoryLabels.h"
#include "bench/PeerTable.h"

class FrameAllocationReport
{
public:
    explicit FrameAllocationReport(const char* what) : m_What(what) {}

    // Around the measured frames (counting resets the counts when turned on).
    void Begin() { SetAllocationCounting(true); }
    void End(benchmark::State& state, long frames)
    {
        SetAllocationCounting(false);
        m_Frames = frames;
        uint64_t total = 0;
        for (int label = 0; label < kMemLabelCount; ++label)
        {
            m_Counts[label] = GetAllocationCount(label);
            total += m_Counts[label];
        }
        if (frames > 0)
            state.counters["heap_allocs_per_frame"] = static_cast<double>(total) / static_cast<double>(frames);
    }

    // One line per label that allocated, then the total.
    void Print() const
    {
        if (m_Frames <= 0)
            return;
        printf("\nHeap allocations per frame after warm-up, %s, over %ld frames:\n", m_What, m_Frames);
        uint64_t total = 0;
        for (int label = 0; label < kMemLabelCount; ++label)
        {
            if (m_Counts[label] == 0)
                continue;
            total += m_Counts[label];
            printf("  %-24s %12.3f  (%u in all)\n", GetMemoryLabelName(label),
                   static_cast<double>(m_Counts[label]) / static_cast<double>(m_Frames), m_Counts[label]);
        }
        printf("  %-24s %12.3f\n", "all labels", static_cast<double>(total) / static_cast<double>(m_Frames));
    }

    // The total per frame as a row of the report table (bench-report.sh):
    // the count in the engine's column, nothing for the peer, no goal.
    void PrintTableRow(const char* label) const
    {
        if (m_Frames <= 0)
            return;
        uint64_t total = 0;
        for (uint32_t count : m_Counts)
            total += count;
        const double perFrame = static_cast<double>(total) / static_cast<double>(m_Frames);
        bool header = true;
        printf("\n");
        PeerTable::PrintRow(label, perFrame, 0.0, perFrame, 0.0, header);
    }

private:
    const char* m_What;
    long m_Frames = 0;
    uint32_t m_Counts[kMemLabelCount] = {};
};
