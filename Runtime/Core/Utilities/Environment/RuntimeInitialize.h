#pragma once

// Process-wide containers start and stop through this registry: entries run
// in ascending order at runtime start-up and in reverse at shutdown. Each
// subsystem adds its entries from its module registration
// (Core/Startup/EngineModules.def), so equal orders run in module order.
typedef void (*RuntimeInitializeCallback)();

// Orders, named for what must outlive what: a higher order starts later and
// is cleaned up earlier.
enum RuntimeInitializeOrder
{
    kRuntimeOrderDefault = 0,     // logger tables, block pools, object tables, registries
    kRuntimeOrderPoolUsers = 1,   // holders of shared-pool memory, which must let go before the pools
    kRuntimeOrderFileSystem = 10, // the file-system registry: outlives everything that reads files
    kRuntimeOrderCaching = 15,    // the download cache, whose index threads read through the file system
    kRuntimeOrderArchives = 20,   // archive mounts on the file system
    kRuntimeOrderDecoders = 25,   // decoder buffers the web streams lend
    kRuntimeOrderStreams = 30,    // web streams and their decoding thread
    kRuntimeOrderWorkers = 1000   // job workers: joined before anything they could touch goes
};

void RegisterRuntimeInitializeAndCleanup(const void* record, RuntimeInitializeCallback initialize,
                                         RuntimeInitializeCallback cleanup, int order);
// The same, for module registrations, which need no record.
void AddRuntimeInitializeAndCleanup(RuntimeInitializeCallback initialize, RuntimeInitializeCallback cleanup,
                                    RuntimeInitializeOrder order = kRuntimeOrderDefault);
// Undoes AddRuntimeInitializeAndCleanup from a module's stop: the cleanup runs
// when the initialisation has run.
void RemoveRuntimeInitializeAndCleanup(RuntimeInitializeCallback initialize, RuntimeInitializeCallback cleanup);
void ExecuteRuntimeInitializations();
// The entries registered (tests).
int GetRuntimeInitializeCount();
// Those registered while `module`'s start ran ("": outside any module's start).
int GetRuntimeInitializeCount(const char* module);
void ExecuteRuntimeCleanups();
