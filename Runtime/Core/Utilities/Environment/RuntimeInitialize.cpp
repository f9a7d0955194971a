#include "Runtime/Core/Utilities/Environment/RuntimeInitializeRegistry.h"
#include "Runtime/Core/Startup/EngineService.h"
#include <cstdlib>
#include <cstring>
#include <unistd.h>

void RuntimeInitializeRegistry::Register(RuntimeInitializeCallback initialize, RuntimeInitializeCallback cleanup, int order)
{
    if (m_Count >= kMaxEntries)
    {
        // May run before the logger exists: write straight to stderr.
        static const char kMessage[] = "Too many runtime initialisation entries (limit 100)\n";
        ssize_t ignored = write(STDERR_FILENO, kMessage, sizeof(kMessage) - 1);
        (void)ignored;
        abort();
    }
    Entry& e = m_Entries[m_Count++];
    e.order = order;
    e.initialize = initialize;
    e.cleanup = cleanup;
    e.done = false;
    e.owner = GetInstallingEngineModule();
}

int RuntimeInitializeRegistry::GetCountOwnedBy(const char* module) const
{
    int count = 0;
    for (int i = 0; i < m_Count; ++i)
        count += std::strcmp(m_Entries[i].owner, module) == 0;
    return count;
}

// Insertion sort: at most 100 entries, no allocation (this can run before the
// memory manager is up), and stable, so equal orders keep registration order.
void RuntimeInitializeRegistry::SortByOrder()
{
    for (int i = 1; i < m_Count; ++i)
    {
        Entry moving = m_Entries[i];
        int j = i - 1;
        while (j >= 0 && m_Entries[j].order > moving.order)
        {
            m_Entries[j + 1] = m_Entries[j];
            --j;
        }
        m_Entries[j + 1] = moving;
    }
}

void RuntimeInitializeRegistry::ExecuteInitializations()
{
    SortByOrder();
    // The count is read on every step: a callback may register more entries,
    // which then run at the end of this same pass, unsorted.
    for (int i = 0; i < m_Count; ++i)
    {
        Entry& e = m_Entries[i];
        if (e.initialize == nullptr || e.done)
            continue;
        RuntimeInitializeCallback callback = e.initialize;
        e.done = true;
        // What it installs is the registering module's, as if its start had.
        const char* const installing = GetInstallingEngineModule();
        SetInstallingEngineModule(e.owner);
        callback();
        SetInstallingEngineModule(installing);
    }
}

void RuntimeInitializeRegistry::Unregister(RuntimeInitializeCallback initialize, RuntimeInitializeCallback cleanup)
{
    for (int i = m_Count - 1; i >= 0; --i)
    {
        if (m_Entries[i].initialize != initialize || m_Entries[i].cleanup != cleanup)
            continue;
        const bool ran = m_Entries[i].done;
        for (int j = i + 1; j < m_Count; ++j)
            m_Entries[j - 1] = m_Entries[j];
        --m_Count;
        if (ran && cleanup != nullptr)
            cleanup();
        return;
    }
}

void RuntimeInitializeRegistry::ExecuteCleanups()
{
    for (int i = m_Count - 1; i >= 0; --i)
    {
        if (m_Entries[i].cleanup != nullptr)
            m_Entries[i].cleanup();
    }
}

// Constant-initialised, so registrations can arrive at any time, even from
// static initialisers.
#if defined(__GNUC__) && !defined(__clang__)
__constinit
#endif
static RuntimeInitializeRegistry s_RuntimeInitializeRegistry;

void RegisterRuntimeInitializeAndCleanup(const void* /*record*/, RuntimeInitializeCallback initialize,
                                         RuntimeInitializeCallback cleanup, int order)
{
    s_RuntimeInitializeRegistry.Register(initialize, cleanup, order);
}

void AddRuntimeInitializeAndCleanup(RuntimeInitializeCallback initialize, RuntimeInitializeCallback cleanup,
                                    RuntimeInitializeOrder order)
{
    s_RuntimeInitializeRegistry.Register(initialize, cleanup, order);
}

void RemoveRuntimeInitializeAndCleanup(RuntimeInitializeCallback initialize, RuntimeInitializeCallback cleanup)
{
    s_RuntimeInitializeRegistry.Unregister(initialize, cleanup);
}

int GetRuntimeInitializeCount()
{
    return s_RuntimeInitializeRegistry.GetCount();
}

int GetRuntimeInitializeCount(const char* module)
{
    return s_RuntimeInitializeRegistry.GetCountOwnedBy(module);
}

void ExecuteRuntimeInitializations()
{
    s_RuntimeInitializeRegistry.ExecuteInitializations();
}

void ExecuteRuntimeCleanups()
{
    s_RuntimeInitializeRegistry.ExecuteCleanups();
}
