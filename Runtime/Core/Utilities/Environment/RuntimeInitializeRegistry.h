#pragma once
#include "Runtime/Core/Utilities/Environment/RuntimeInitialize.h"

// The table behind RegisterRuntimeInitializeAndCleanup. Registrants run from
// static initialisers in any translation-unit order, so the process-wide
// instance must be constant-initialised: this type has a constexpr
// constructor, no virtuals and a trivial destructor. A separate type lets
// tests drive a private table without touching the process-wide one.
class RuntimeInitializeRegistry
{
public:
    enum { kMaxEntries = 100 };

    constexpr RuntimeInitializeRegistry() : m_Count(0), m_Entries{} {}

    // Appends an entry; the 101st registration aborts the process (only a
    // build with too many registrants reaches it).
    void Register(RuntimeInitializeCallback initialize, RuntimeInitializeCallback cleanup, int order);

    // Sorts by ascending order, then runs every initialisation not yet run.
    // Entries registered by a callback during the pass run in the same pass.
    void ExecuteInitializations();

    // Runs every non-null cleanup from the last entry to the first, whatever
    // the done flags (which are left as they are).
    void ExecuteCleanups();

    // Takes out the entry with these callbacks, running its cleanup first
    // when its initialisation has run (a module's stop).
    void Unregister(RuntimeInitializeCallback initialize, RuntimeInitializeCallback cleanup);

    int GetCount() const { return m_Count; }
    // The entries registered while `module`'s start ran ("": outside any).
    int GetCountOwnedBy(const char* module) const;

private:
    struct Entry
    {
        int order = 0;
        RuntimeInitializeCallback initialize = nullptr; // may be null
        RuntimeInitializeCallback cleanup = nullptr;    // may be null
        bool done = false;
        const char* owner = nullptr; // the module whose start registered it; never null once registered
    };

    void SortByOrder();

    int m_Count;
    Entry m_Entries[kMaxEntries];
};
