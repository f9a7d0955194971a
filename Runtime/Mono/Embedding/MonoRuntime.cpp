#include "Runtime/Mono/Embedding/MonoRuntime.h"

#include <pthread.h>
#include <sched.h>
#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <utility>
#include <vector>
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Logging/LogAssertHooks.h"
#include "Runtime/Core/Threads/Mutex.h"
#include "Runtime/Core/Utilities/Files/FileSystemServices.h"
#include "Runtime/Core/Utilities/Strings/Word.h"
#include "Runtime/Mono/Behaviours/Coroutine.h"
#include "Runtime/Mono/Embedding/MonoIncludes.h"
#include "Runtime/Mono/Interop/InternalCalls.h"
#include <mono/metadata/profiler.h>
#include "Runtime/Mono/Embedding/ScriptingRuntimeMono.h"
#include "Runtime/Mono/Interop/NativeHandleObjects.h"

const char* const kMonoSystemLibraryFolder = "/usr/lib";
const char* const kMonoSystemAssemblyFolder = "/usr/lib/mono/4.5";
const char* const kMonoSystemConfigFile = "/etc/mono/config";

#ifdef ORVIX_SANITIZE
// AddressSanitizer's switch for its use-after-return check, read by every
// instrumented function on entry.
extern "C" int __asan_option_detect_stack_use_after_return;
#endif

namespace
{
enum RuntimeState
{
    kRuntimeNotStarted,
    kRuntimeRunning,
    kRuntimeShutDown
};

RuntimeState s_RuntimeState = kRuntimeNotStarted;
bool s_EndsWithProcess = false;
MonoDomain* s_RootDomain = nullptr;
// The folders whose assemblies count as platform code.
std::vector<EngineString>* s_PlatformFolders = nullptr;

size_t s_ManagedHeapInitialSize = kManagedHeapDefaultInitialSize;

// Float arithmetic keeps double intermediates (the value types' results depend on it).
char s_OptimizeOption[] = "--optimize=-float32";

MonoObject* InvokeCorlibStatic(const char* namespaze, const char* className, const char* methodName, void** args)
{
    MonoClass* klass = mono_class_from_name(mono_get_corlib(), namespaze, className);
    MonoMethod* method = klass != nullptr ? mono_class_get_method_from_name(klass, methodName, args != nullptr ? 1 : 0)
                                          : nullptr;
    if (method == nullptr)
        return nullptr;
    MonoObject* exception = nullptr;
    MonoObject* result = mono_runtime_invoke(method, nullptr, args, &exception);
    return exception != nullptr ? nullptr : result;
}

// Formatting never depends on the host's locale.
void UseInvariantCulture()
{
    MonoObject* invariant = InvokeCorlibStatic("System.Globalization", "CultureInfo", "get_InvariantCulture", nullptr);
    if (invariant == nullptr)
        return;
    void* args[1] = {invariant};
    InvokeCorlibStatic("System.Globalization", "CultureInfo", "set_DefaultThreadCurrentCulture", args);
    InvokeCorlibStatic("System.Globalization", "CultureInfo", "set_DefaultThreadCurrentUICulture", args);
    InvokeCorlibStatic("System.Globalization", "CultureInfo", "set_CurrentCulture", args);
    InvokeCorlibStatic("System.Globalization", "CultureInfo", "set_CurrentUICulture", args);
}

// The collector reads its marker count once, from its environment, when the
// runtime starts it; it counts every processor of the machine, not those
// this process may use.
void LimitCollectorMarkers()
{
    if (getenv("GC_MARKERS") != nullptr)
        return;
    cpu_set_t usable;
    int markers = kManagedHeapMarkerLimit;
    if (sched_getaffinity(0, sizeof(usable), &usable) == 0)
        markers = std::max(1, std::min(markers, CPU_COUNT(&usable)));
    char count[16];
    snprintf(count, sizeof(count), "%d", markers);
    setenv("GC_MARKERS", count, 1);
}

void ExpandManagedHeap()
{
    const size_t heap = GC_get_heap_size();
    if (s_ManagedHeapInitialSize > heap && GC_expand_hp(s_ManagedHeapInitialSize - heap) == 0)
        WarningString(
            Format("The managed heap could not be made %zu bytes large from the start", s_ManagedHeapInitialSize).c_str());
}

mono_bool PlatformAssemblyCallback(const char* imageName)
{
    return IsPlatformAssembly(imageName);
}

// --- The thread table ------------------------------------------------------------------
struct ScriptingThreadEntry
{
    pthread_t thread;
    MonoThread* runtimeThread; // null when the thread was attached before it took the entry
    int count;                 // 0: free
};

Mutex s_ThreadTableMutex;
ScriptingThreadEntry s_ThreadTable[kScriptingThreadTableSize];

// --- Releases queued for the main thread ----------------------------------------------
// Never destroyed, like the queue: Mono's finalizer thread queues releases
// until the process is gone, also while static objects are destroyed in a
// process that ends without an engine shutdown.
Mutex& ReleaseQueueMutex()
{
    static Mutex* s_Mutex = new Mutex();
    return *s_Mutex;
}
std::vector<std::pair<MainThreadReleaseFunction, void*> >* s_ReleaseQueue = nullptr;
}

bool InitializeScriptingRuntime(const std::vector<EngineString>& assemblyPaths, const char* configFolder)
{
    if (s_RuntimeState == kRuntimeRunning)
        return true;
    if (s_RuntimeState == kRuntimeShutDown)
    {
        ErrorString("The managed runtime cannot be started again after its shutdown");
        return false;
    }
    if (assemblyPaths.empty())
    {
        ErrorString("The managed runtime needs an assembly folder");
        return false;
    }
    if (configFolder == nullptr)
        configFolder = "";

    s_PlatformFolders = new std::vector<EngineString>();
    for (size_t i = 0; i < assemblyPaths.size(); ++i)
        PrintConsoleLog("Mono path[%d] = '%s'\n", static_cast<int>(i), assemblyPaths[i].c_str());
    PrintConsoleLog("Mono config path = '%s'\n", configFolder);

    // The runtime's root is the installed runtime's library folder: the class
    // library's native parts are found relative to it. The data's folder
    // comes first on the search path instead.
    mono_set_dirs(kMonoSystemLibraryFolder, configFolder);
    // The data's assemblies first, then the installed runtime's own profile
    // folder, so the system assemblies resolve without copies.
    EngineString searchPath;
    for (size_t i = 0; i < assemblyPaths.size(); ++i)
    {
        // A missing folder has nothing to offer (the runtime would warn about it).
        if (!DirectoryExists(assemblyPaths[i].c_str()))
            continue;
        searchPath += assemblyPaths[i];
        searchPath += ':';
    }
    searchPath += kMonoSystemAssemblyFolder;
    mono_set_assemblies_path(searchPath.c_str());
    for (size_t i = 0; i < assemblyPaths.size(); ++i)
        s_PlatformFolders->push_back(assemblyPaths[i]);

    // The configuration of the data's folder, then the installed runtime's
    // own, which maps the class library's native libraries.
    mono_config_parse(nullptr);
    mono_config_parse(kMonoSystemConfigFile);
    mono_set_defaults(0, mono_parse_default_optimizations(nullptr));
    char* options[] = {s_OptimizeOption};
    mono_jit_parse_options(1, options);
    // Managed stack traces carry file and line.
    mono_debug_init(MONO_DEBUG_FORMAT_MONO);
    // Threads are suspended by signals. The hybrid policy's thread states
    // do not hold up with the Boehm collector: the main thread was found in
    // a blocking state when it next loaded a class after sleeping between
    // frames, and the runtime aborted.
    setenv("MONO_THREADS_SUSPEND", "preemptive", 1);
    // A fault outside script code goes on to the handler that was there
    // before the runtime's (the crash reporter), which writes its report.
    mono_set_signal_chaining(1);
    // Crash reports are the crash reporter's; the runtime would otherwise
    // drop a "mono_crash.*.json" into whatever folder the process runs in.
    setenv("MONO_CRASH_NOFILE", "1", 1);
    LimitCollectorMarkers();
#ifdef ORVIX_SANITIZE
    // The collector finds managed objects that native frames hold by scanning
    // the threads' stacks. The use-after-return check moves frames into heap
    // blocks the collector never scans, and an object held only by such a
    // frame was collected while in use; frames made from here on stay on
    // the stack.
    __asan_option_detect_stack_use_after_return = 0;
#endif

    s_RootDomain = mono_jit_init_version("Orvix Root Domain", "v4.0.30319");
    if (s_RootDomain == nullptr)
    {
        delete s_PlatformFolders;
        s_PlatformFolders = nullptr;
        return false;
    }
    s_RuntimeState = kRuntimeRunning;
    ExpandManagedHeap();
    mono_thread_set_main(mono_thread_current());
    SetScriptingRuntime(&GetMonoScriptingRuntime());
    UseInvariantCulture();
    RunInternalCallRegistrar();
    return true;
}

void SetScriptingRuntimeEndsWithProcess(bool endsWithProcess)
{
    s_EndsWithProcess = endsWithProcess;
}

void CleanupScriptingRuntime()
{
    if (s_RuntimeState != kRuntimeRunning)
        return;
    SetReportMessagePreHook(nullptr);
    SetScriptingRuntime(nullptr);
    GetMonoScriptingRuntime().SetEngineObjectClass(nullptr);
    GetMonoScriptingRuntime().ClearClassUserData();
    if (s_EndsWithProcess)
    {
        // Mono 6.8's Boehm flavour never takes an exited runtime thread off its
        // count of threads still to be joined (only the other collector's
        // detach does), so mono_jit_cleanup always sits out its 2-second
        // timeout once the finalizer thread has stopped. A process that ends
        // next leaves the runtime to the system: the finalizers already due
        // run here, on this thread, and nothing managed runs afterwards.
        mono_gc_invoke_finalizers();
    }
    else
    {
        // The runtime's own shutdown marks itself as shutting down, cleans up its
        // thread pool and stops the other managed threads before the root domain goes.
        mono_jit_cleanup(s_RootDomain);
    }
    s_RootDomain = nullptr;
    // Handles the last finalizers gave back, then the records no finalizer will.
    DrainMainThreadReleases();
    DeleteCoroutinesHeldOnlyByHandles();
    DeleteOwnedNativeHandleRecords();
    s_RuntimeState = kRuntimeShutDown;
    delete s_PlatformFolders;
    s_PlatformFolders = nullptr;
}

bool IsScriptingRuntimeInitialized()
{
    return s_RuntimeState == kRuntimeRunning;
}

ScriptingDomainPtr GetScriptingRootDomain()
{
    return reinterpret_cast<ScriptingDomainPtr>(s_RootDomain);
}

bool IsPlatformAssembly(const char* path)
{
    EngineString normalized(path != nullptr ? path : "");
    for (char& c : normalized)
    {
        if (c == '\\')
            c = '/';
    }
    const size_t slash = normalized.rfind('/');
    const EngineString folder = slash != EngineString::npos ? normalized.substr(0, slash) : EngineString();
    bool platform = false;
    if (s_PlatformFolders != nullptr)
    {
        for (const EngineString& candidate : *s_PlatformFolders)
        {
            if (candidate == folder)
            {
                platform = true;
                break;
            }
        }
    }
    if (platform)
        PrintConsoleLog("Platform assembly: %s (this message is harmless)\n", path != nullptr ? path : "");
    else
        PrintConsoleLog("Non platform assembly: %s (this message is harmless)\n", path != nullptr ? path : "");
    return platform;
}

void CollectManagedHeap()
{
    if (s_RuntimeState != kRuntimeRunning)
        return;
    InvokeCorlibStatic("System", "GC", "Collect", nullptr);
}

// The collector under the runtime keeps a running total of what it handed
// out; the runtime's own API has no such count for this collector.
extern "C" size_t GC_get_total_bytes(void);

unsigned long long GetManagedBytesAllocated()
{
    if (s_RuntimeState != kRuntimeRunning)
        return 0;
    return GC_get_total_bytes();
}

namespace
{
bool s_CountingAllocations = false;
std::atomic<unsigned long long> s_AllocatedObjects(0);
std::atomic<unsigned long long> s_AllocatedBytes(0);

// On the allocating thread, with the object's header and length set.
void OnManagedAllocation(MonoProfiler*, MonoObject* object)
{
    s_AllocatedObjects.fetch_add(1, std::memory_order_relaxed);
    s_AllocatedBytes.fetch_add(mono_object_get_size(object), std::memory_order_relaxed);
}
}

bool CountManagedAllocations()
{
    if (s_CountingAllocations)
        return true;
    if (s_RuntimeState != kRuntimeNotStarted || !mono_profiler_enable_allocations())
        return false;
    // The runtime keeps the handle for the process; the profiler's own data is never read.
    static int s_ProfilerData;
    MonoProfilerHandle handle = mono_profiler_create(reinterpret_cast<MonoProfiler*>(&s_ProfilerData));
    mono_profiler_set_gc_allocation_callback(handle, &OnManagedAllocation);
    s_CountingAllocations = true;
    return true;
}

bool IsCountingManagedAllocations()
{
    return s_CountingAllocations;
}

ManagedAllocationCount GetManagedAllocationCount()
{
    ManagedAllocationCount count;
    count.objects = s_AllocatedObjects.load(std::memory_order_relaxed);
    count.bytes = s_AllocatedBytes.load(std::memory_order_relaxed);
    return count;
}

void SetManagedHeapInitialSize(size_t bytes)
{
    if (s_RuntimeState != kRuntimeNotStarted)
    {
        ErrorString("The managed heap's initial size is set before the managed runtime starts");
        return;
    }
    s_ManagedHeapInitialSize = bytes;
}

size_t GetManagedHeapInitialSize()
{
    return s_ManagedHeapInitialSize;
}

int GetManagedHeapMarkerCount()
{
    return s_RuntimeState == kRuntimeRunning ? static_cast<int>(GC_markers) : 0;
}

void InstallPlatformAssemblyCallback()
{
    mono_security_set_core_clr_platform_callback(&PlatformAssemblyCallback);
}

// --- Threads ------------------------------------------------------------------------------

void* AttachScriptingThread(ScriptingDomainPtr domain)
{
    const pthread_t self = pthread_self();
    MutexAutoLock lock(s_ThreadTableMutex);
    ScriptingThreadEntry* free = nullptr;
    for (ScriptingThreadEntry& entry : s_ThreadTable)
    {
        if (entry.count != 0 && pthread_equal(entry.thread, self))
        {
            ++entry.count;
            return reinterpret_cast<void*>(entry.thread);
        }
        if (entry.count == 0 && free == nullptr)
            free = &entry;
    }
    if (free == nullptr || domain == nullptr)
        return nullptr;
    // A thread the runtime already knows (the main thread) keeps its
    // attachment when it gives its entry back.
    const bool wasAttached = mono_domain_get() != nullptr;
    MonoThread* runtimeThread = mono_thread_attach(reinterpret_cast<MonoDomain*>(domain));
    free->thread = self;
    free->runtimeThread = wasAttached ? nullptr : runtimeThread;
    free->count = 1;
    return reinterpret_cast<void*>(free->thread);
}

bool DetachScriptingThread()
{
    const pthread_t self = pthread_self();
    MutexAutoLock lock(s_ThreadTableMutex);
    for (ScriptingThreadEntry& entry : s_ThreadTable)
    {
        if (entry.count == 0 || !pthread_equal(entry.thread, self))
            continue;
        if (--entry.count == 0)
        {
            if (entry.runtimeThread != nullptr)
                mono_thread_detach(entry.runtimeThread);
            entry = ScriptingThreadEntry();
        }
        return true;
    }
    return false;
}

ScopedScriptingThreadAttach::ScopedScriptingThreadAttach(ScriptingDomainPtr domain)
    : m_Attached(AttachScriptingThread(domain) != nullptr)
{
}

ScopedScriptingThreadAttach::~ScopedScriptingThreadAttach()
{
    if (m_Attached)
        DetachScriptingThread();
}

// --- Releases ------------------------------------------------------------------------------

void QueueMainThreadRelease(MainThreadReleaseFunction release, void* userData)
{
    if (release == nullptr)
        return;
    MutexAutoLock lock(ReleaseQueueMutex());
    if (s_ReleaseQueue == nullptr)
        s_ReleaseQueue = new std::vector<std::pair<MainThreadReleaseFunction, void*> >();
    s_ReleaseQueue->push_back(std::make_pair(release, userData));
}

size_t DrainMainThreadReleases()
{
    // The drained list's room goes back to the queue at the next drain, so
    // steady releasing does not allocate. A drain from inside a release
    // takes a list of its own.
    // Lives as long as the process, like the queue.
    static std::vector<std::pair<MainThreadReleaseFunction, void*> >* s_Draining =
        new std::vector<std::pair<MainThreadReleaseFunction, void*> >();
    static bool s_InDrain = false;
    std::vector<std::pair<MainThreadReleaseFunction, void*> > nested;
    std::vector<std::pair<MainThreadReleaseFunction, void*> >& pending = s_InDrain ? nested : *s_Draining;
    {
        MutexAutoLock lock(ReleaseQueueMutex());
        if (s_ReleaseQueue == nullptr)
            return 0;
        pending.swap(*s_ReleaseQueue);
    }
    const bool outer = !s_InDrain;
    s_InDrain = true;
    for (const std::pair<MainThreadReleaseFunction, void*>& entry : pending)
        entry.first(entry.second);
    const size_t count = pending.size();
    pending.clear();
    if (outer)
        s_InDrain = false;
    return count;
}
