#pragma once

// Process-wide containers start and stop through this registry: entries run
// in ascending order at runtime start-up and in reverse at shutdown.
typedef void (*RuntimeInitializeCallback)();

void RegisterRuntimeInitializeAndCleanup(const void* record, RuntimeInitializeCallback initialize,
                                         RuntimeInitializeCallback cleanup, int order);
void ExecuteRuntimeInitializations();
void ExecuteRuntimeCleanups();

// Registers from a static initializer: `static RuntimeInitializeAndCleanup s_Foo(Init, Cleanup);`
struct RuntimeInitializeAndCleanup
{
    RuntimeInitializeAndCleanup(RuntimeInitializeCallback initialize, RuntimeInitializeCallback cleanup, int order = 0)
    {
        RegisterRuntimeInitializeAndCleanup(this, initialize, cleanup, order);
    }
};
