#pragma once
// Every managed object allocated over a measured stretch, by class and by
// the script method that asked for it: the object's exact size beside the
// collector's running total, whose difference is the collector's own
// rounding (objects go out in 16-byte granules) and what it hands out that
// is no object (finalizer records, handle tables). Turned on by
// ORVIX_BENCH_TRACE_ALLOCATIONS, since instrumented allocation sends every
// managed allocation through the runtime's slow path: Enable must run
// before the managed runtime starts. A report only.
#include <mono/metadata/class.h>
#include <mono/metadata/loader.h>
#include <mono/metadata/object.h>
#include <mono/metadata/profiler.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "Runtime/Mono/Embedding/MonoRuntime.h"

struct _MonoProfiler;

class ManagedAllocationTrace
{
public:
    // At the start of main; false (and nothing traced) without the variable.
    bool Enable()
    {
        if (getenv("ORVIX_BENCH_TRACE_ALLOCATIONS") == nullptr)
            return false;
        s_Instance = this;
        MonoProfilerHandle handle = mono_profiler_create(nullptr);
        mono_profiler_enable_allocations();
        mono_profiler_set_gc_allocation_callback(handle, &OnAllocation);
        m_Enabled = true;
        return true;
    }

    void Begin()
    {
        m_Sites.clear();
        m_StartTotal = GetManagedBytesAllocated();
        m_Measuring = m_Enabled;
    }

    void End(long frames)
    {
        m_Measuring = false;
        m_Total = GetManagedBytesAllocated() - m_StartTotal;
        m_Frames = frames;
    }

    void Print() const
    {
        if (!m_Enabled || m_Frames <= 0)
            return;
        std::vector<std::pair<std::string, Site>> sites(m_Sites.begin(), m_Sites.end());
        std::sort(sites.begin(), sites.end(),
                  [](const std::pair<std::string, Site>& a, const std::pair<std::string, Site>& b) {
                      return a.second.bytes > b.second.bytes;
                  });
        const double frames = static_cast<double>(m_Frames);
        unsigned long long exact = 0, granules = 0, count = 0;
        printf("\nManaged objects allocated per frame after warm-up, by class and script method (%ld frames):\n", m_Frames);
        printf("  %10s %10s  %s\n", "B/frame", "objects", "class <- method");
        for (const auto& site : sites)
        {
            exact += site.second.bytes;
            granules += site.second.granuleBytes;
            count += site.second.count;
            printf("  %10.3f %10llu  %s\n", static_cast<double>(site.second.bytes) / frames, site.second.count,
                   site.first.c_str());
        }
        printf("  exact %.3f B/frame in %.3f objects/frame; in 16-byte granules %.3f; the collector's total %.3f\n",
               static_cast<double>(exact) / frames, static_cast<double>(count) / frames,
               static_cast<double>(granules) / frames, static_cast<double>(m_Total) / frames);
    }

private:
    struct Site
    {
        unsigned long long count = 0, bytes = 0, granuleBytes = 0;
    };

    struct Walk
    {
        std::string where;
        int frames = 0;
    };

    // The first two script frames outside the class library.
    static mono_bool OnFrame(MonoMethod* method, int32_t, int32_t, mono_bool managed, void* data)
    {
        Walk* walk = static_cast<Walk*>(data);
        if (!managed || method == nullptr)
            return 0;
        MonoClass* klass = mono_method_get_class(method);
        const char* space = mono_class_get_namespace(klass);
        if (space != nullptr && strncmp(space, "System", 6) == 0)
            return 0;
        walk->where += walk->frames == 0 ? " <- " : " < ";
        walk->where += mono_class_get_name(klass);
        walk->where += ':';
        walk->where += mono_method_get_name(method);
        return ++walk->frames >= 2;
    }

    static void OnAllocation(MonoProfiler*, MonoObject* object)
    {
        ManagedAllocationTrace* self = s_Instance;
        if (self == nullptr || !self->m_Measuring)
            return;
        self->m_Measuring = false; // the walk's own strings are not the game's
        MonoClass* klass = mono_object_get_class(object);
        Walk walk;
        walk.where = mono_class_get_namespace(klass);
        if (!walk.where.empty())
            walk.where += '.';
        walk.where += mono_class_get_name(klass);
        mono_stack_walk_no_il(&OnFrame, &walk);
        const unsigned size = mono_object_get_size(object);
        Site& site = self->m_Sites[walk.where];
        ++site.count;
        site.bytes += size;
        site.granuleBytes += (size + 15u) & ~15u;
        self->m_Measuring = true;
    }

    static ManagedAllocationTrace* s_Instance;
    bool m_Enabled = false, m_Measuring = false;
    std::map<std::string, Site> m_Sites;
    unsigned long long m_StartTotal = 0, m_Total = 0;
    long m_Frames = 0;
};

inline ManagedAllocationTrace* ManagedAllocationTrace::s_Instance = nullptr;
