#pragma once
#include <cstddef>
#include "Runtime/Core/Utilities/Strings/EngineString.h"
#include <vector>
#include "Runtime/Scene/Scripting/ScriptingRuntime.h"

// Start and end of the embedded managed runtime, the platform folders, and
// the table of threads that may call into it.

// Starts the runtime once: prints the paths, gives the runtime its folders
// (the first path is the assembly root; all paths are the search path, then
// the installed runtime's own profile folder), creates the root domain
// ("v4.0.30319"), marks the calling thread as the main thread and registers
// every internal call. False when the root domain cannot be made.
[[nodiscard]] bool InitializeScriptingRuntime(const std::vector<EngineString>& assemblyPaths, const char* configFolder);
// The player's shutdown: once, after the managers are gone. Cannot be undone.
void CleanupScriptingRuntime();
// Set when the process ends right after the shutdown: the runtime's own
// teardown is then left to the system (see CleanupScriptingRuntime).
void SetScriptingRuntimeEndsWithProcess(bool endsWithProcess);
bool IsScriptingRuntimeInitialized();
ScriptingDomainPtr GetScriptingRootDomain();

// Whether an assembly's folder is one of the platform folders (its trust).
// Prints "Platform assembly: %s (this message is harmless)\n" or
// "Non platform assembly: %s (this message is harmless)\n".
bool IsPlatformAssembly(const char* path);

// A full collection of the managed heap. Made through the class library's
// GC.Collect: the runtime's own entry point cannot stop the world when
// called from native code.
void CollectManagedHeap();
// The managed heap's size from the start (bytes), set before the runtime
// starts; kManagedHeapDefaultInitialSize unless set. The collector collects
// when the heap is full, so a game whose frames leave a little garbage
// collects every heap's worth of it rather than every third of the little
// it keeps alive; 0 leaves the heap to grow from the collector's own start.
// A larger size already asked of the collector (GC_INITIAL_HEAP_SIZE) stays.
enum : size_t { kManagedHeapDefaultInitialSize = 16u << 20 };
void SetManagedHeapInitialSize(size_t bytes);
size_t GetManagedHeapInitialSize();
// Threads that mark the managed heap in a collection, the collecting thread
// among them: no more than the processors this process may run on, and at
// most kManagedHeapMarkerLimit. The heap is a few megabytes, marked in well
// under a millisecond; every further helper is one more thread a collection
// waits for while the machine is busy. GC_MARKERS, when set, is kept. The
// collector's own count while the runtime runs, else 0.
enum { kManagedHeapMarkerLimit = 2 };
int GetManagedHeapMarkerCount();
// Bytes the managed heap has handed out since the runtime started (all
// threads, never lowered by a collection): the difference over a stretch of
// frames is what they allocated. 0 before the runtime starts.
unsigned long long GetManagedBytesAllocated();
// The collector's total moves in whole allocation buffers, so a stretch that
// allocates a few objects may read 0. Exact counts come from the runtime's
// allocation events: every managed object allocated on any thread, and its
// size. They are asked for before the runtime starts and stay for its run;
// they also turn off the allocation the JIT inlines into script code, so
// only measuring runs (benchmarks, tests) ask for them. False once the
// runtime has started.
bool CountManagedAllocations();
bool IsCountingManagedAllocations();
struct ManagedAllocationCount
{
    unsigned long long objects = 0;
    unsigned long long bytes = 0;
};
// Since the runtime started; zeros unless counting.
ManagedAllocationCount GetManagedAllocationCount();

// Hands IsPlatformAssembly to the runtime's core-security layer.
void InstallPlatformAssemblyCallback();

// The installed runtime's profile folder that holds mscorlib, and its
// configuration (the class library's native-library map).
extern const char* const kMonoSystemLibraryFolder;
extern const char* const kMonoSystemAssemblyFolder;
extern const char* const kMonoSystemConfigFile;

// --- Threads that call into scripts ---------------------------------------------------
// Four entries (platform thread, runtime thread, count) under one mutex. A
// thread attached twice holds one entry with count 2. Null when all four
// entries belong to other threads: that thread must not call into scripts.
void* AttachScriptingThread(ScriptingDomainPtr domain);
// False when the calling thread holds no entry.
bool DetachScriptingThread();
enum { kScriptingThreadTableSize = 4 };

// Attaches for its lifetime; IsAttached() false means no entry was free and
// the caller skips its call into scripts.
class ScopedScriptingThreadAttach
{
public:
    explicit ScopedScriptingThreadAttach(ScriptingDomainPtr domain);
    ~ScopedScriptingThreadAttach();
    bool IsAttached() const { return m_Attached; }

private:
    ScopedScriptingThreadAttach(const ScopedScriptingThreadAttach&) = delete;
    ScopedScriptingThreadAttach& operator=(const ScopedScriptingThreadAttach&) = delete;
    bool m_Attached;
};

// --- Releases from the finalizer thread ----------------------------------------------
// Finalizers run on the runtime's finalizer thread; what they release that
// belongs to the main thread (engine objects, device resources) is queued
// here and released by DrainMainThreadReleases on the main thread. Any thread.
typedef void (*MainThreadReleaseFunction)(void* userData);
void QueueMainThreadRelease(MainThreadReleaseFunction release, void* userData);
// Main thread: runs every queued release in queue order; returns how many ran.
size_t DrainMainThreadReleases();
