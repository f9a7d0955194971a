/*
 * Turns a stream of collector events into per-phase pause times. Install routes the events to a
 * static callback, which finds the one live report through a shared static pointer. Between Begin
 * and End each event stamps the time, and the event that ends a collection folds the stamps into a
 * running sum and a worst case. Print reads what End stored, so the order is Install, Begin, End,
 * Print.
 */
#pragma once
// The managed collector's collections over a measured stretch: how many,
// the bytes handed out between them, the heap size, and each pause split
// by the runtime's collection events: stopping the threads, marking with
// the world stopped (roots and heap), restarting them, and the rest of the
// collection (finalizer queueing and the start of the sweep) before the
// collecting thread goes on. A report only; nothing here fails on a figure.
#include <benchmark/benchmark.h>
#include <mono/metadata/mono-gc.h>
#include <mono/metadata/profiler.h>

#include <algorithm>
#include <cstdio>
#include <ctime>

#include "Runtime/Mono/Embedding/MonoRuntime.h"

// Mono only declares this type and leaves its definition to the profiler's user. The callback
// ignores it, so its content does not matter.
struct _MonoProfiler
{
    int unused;
};

class CollectionReport
{
public:
    // Once, after the runtime started.
    void Install()
    {
        // Static, because the runtime keeps the pointer after this call returns.
        static _MonoProfiler s_Profiler;
        // Set before the callback is registered, so an event that arrives at once already finds
        // the report.
        s_Instance = this;
        mono_profiler_set_gc_event_callback(mono_profiler_create(&s_Profiler), &OnEvent);
    }

    void Begin()
    {
        m_Phases = Phases();
        m_Worst = Phases();
        m_Collections = 0;
        m_StartCount = mono_gc_collection_count(0);
        m_StartBytes = GetManagedBytesAllocated();
        // Set last: until then OnEvent returns early, so nothing is added to sums that are still
        // being reset.
        m_Measuring = true;
    }

    void End(benchmark::State& state)
    {
        // Cleared first, so the sums stay as they are while the counters are read.
        m_Measuring = false;
        m_Bytes = GetManagedBytesAllocated() - m_StartBytes;
        // Counted apart from the events, and printed beside m_Collections as a cross-check.
        m_CountedByRuntime = mono_gc_collection_count(0) - m_StartCount;
        m_HeapSize = mono_gc_get_heap_size();
        state.counters["collections"] = static_cast<double>(m_Collections);
        state.counters["gc_worst_ms"] = m_Worst.total * 1e3;
    }

    void Print() const
    {
        printf("\nManaged collections over the measured frames: %d (the runtime counts %d), heap %.1f MB\n", m_Collections,
               m_CountedByRuntime, static_cast<double>(m_HeapSize) / 1048576.0);
        // Leaves before the divisions by m_Collections below.
        if (m_Collections == 0)
            return;
        printf("  bytes handed out between collections: %.0f kB\n",
               static_cast<double>(m_Bytes) / 1024.0 / static_cast<double>(m_Collections));
        printf("  %-26s %10s %10s %10s %10s %10s\n", "pause (ms)", "all", "stop", "mark", "restart", "finish");
        // The sum scaled to a mean: 4 collections of 10 ms in all print 2.500.
        PrintPhases("mean", m_Phases, 1.0 / m_Collections);
        PrintPhases("worst collection", m_Worst, 1.0);
    }

private:
    struct Phases
    {
        double total = 0, stop = 0, mark = 0, restart = 0, finish = 0;
    };

    static double Now()
    {
        // The monotonic clock does not jump when the system time is set, so differences of stamps
        // stay valid.
        timespec now;
        clock_gettime(CLOCK_MONOTONIC, &now);
        return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
    }

    static void PrintPhases(const char* what, const Phases& p, double scale)
    {
        printf("  %-26s %10.3f %10.3f %10.3f %10.3f %10.3f\n", what, p.total * scale * 1e3, p.stop * scale * 1e3,
               p.mark * scale * 1e3, p.restart * scale * 1e3, p.finish * scale * 1e3);
    }

    // On the collecting thread, with the collector's lock held.
    static void OnEvent(MonoProfiler*, MonoProfilerGCEvent event, uint32_t, mono_bool)
    {
        CollectionReport* self = s_Instance;
        if (self == nullptr || !self->m_Measuring)
            return;
        const double now = Now();
        double* stamps = self->m_Stamps;
        switch (event)
        {
            case MONO_GC_EVENT_START: stamps[0] = now; break;
            case MONO_GC_EVENT_PRE_STOP_WORLD: stamps[1] = now; break;
            case MONO_GC_EVENT_POST_STOP_WORLD: stamps[2] = now; break;
            case MONO_GC_EVENT_PRE_START_WORLD: stamps[3] = now; break;
            case MONO_GC_EVENT_POST_START_WORLD: stamps[4] = now; break;
            case MONO_GC_EVENT_END:
            {
                // A collection already running when Begin was called has no start stamp; it is
                // left out rather than measured from zero.
                if (stamps[0] == 0)
                    break;
                Phases p;
                // With stamps at 0, 1, 2, 7 and 8 ms after the start and the end at 10 ms, total
                // is 10, stop 1, mark 5, restart 1 and finish 2. The first millisecond, before the
                // stop begins, counts in total alone, so the parts can add up to less.
                p.total = now - stamps[0];
                p.stop = stamps[2] - stamps[1];
                p.mark = stamps[3] - stamps[2];
                p.restart = stamps[4] - stamps[3];
                p.finish = now - stamps[4];
                Phases& sum = self->m_Phases;
                sum.total += p.total;
                sum.stop += p.stop;
                sum.mark += p.mark;
                sum.restart += p.restart;
                sum.finish += p.finish;
                // Keeps the whole split of the longest pause, not the largest value of each phase.
                if (p.total > self->m_Worst.total)
                    self->m_Worst = p;
                ++self->m_Collections;
                // Zero marks a stamp as unset, which the start check above relies on.
                std::fill(stamps, stamps + 5, 0.0);
                break;
            }
            default: break;
        }
    }

    static CollectionReport* s_Instance;
    bool m_Measuring = false;
    double m_Stamps[5] = {};
    Phases m_Phases, m_Worst;
    int m_Collections = 0, m_StartCount = 0, m_CountedByRuntime = 0;
    unsigned long long m_StartBytes = 0, m_Bytes = 0;
    long long m_HeapSize = 0;
};

// Inline, so several sources can include this header and still share one pointer.
inline CollectionReport* CollectionReport::s_Instance = nullptr;
