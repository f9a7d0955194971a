#pragma once
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include "Runtime/Core/Threads/CountingSemaphore.h"
#include "Runtime/Core/Threads/Mutex.h"
#include "Runtime/Core/Threads/Thread.h"
#include "Runtime/Core/Utilities/Containers/dynamic_array.h"

class PreloadManagerOperation;

// Runs PreloadManagerOperations: the loading thread "OrvixPreload" performs
// their background part one at a time, highest priority first (equal
// priorities in queue order); the main thread finishes them one per frame in
// the order the thread took them, within a time slice that follows the
// thread's priority.
//
// Lock order: m_Mutex guards the two lists only and is never held while an
// operation does its work, so neither thread waits on the other's loading.
// The main thread never blocks on the loading thread except in DrainAll and
// Stop: when the head waits for the loading thread (not yet taken, or not
// yet performed), they sleep until the thread signals its next step (an
// operation taken, an operation performed, the thread's loop ended). That
// relies on RunOnLoadingThread never waiting for the main thread; only a
// head that asks for another frame (its IntegrateStep answered false) gets
// the short pause of a frame instead.
class PreloadManager
{
public:
    // What one main-thread integration step came to.
    enum IntegrateResult
    {
        kIntegrateIdle = 0,        // nothing taken by the loading thread
        kIntegrateInProgress = 1,  // the head needs more frames or the loading thread
        kIntegrateCompleted = 2,   // the head finished
        kIntegrateHeld = 3,        // the head is performed and integrated but may not
                                   // activate its scene: only a script can release it
        kIntegrateThreadFailed = 4 // the loading thread could not be started
    };

    enum
    {
        kThreadStackSize = 0x20000,           // 128 KB
        kThreadTempAllocatorSize = 0x40000,   // 256 KB
        kDefaultLoadingPriority = Thread::kBelowNormalPriority
    };

    PreloadManager();
    // Stops (finishing what the thread took, dropping what it did not).
    ~PreloadManager();

    // Any thread: takes the manager's reference and queues the operation. The
    // loading thread is started by the main thread's next step, not here.
    void Enqueue(PreloadManagerOperation* operation);

    // Main thread, once per frame: drains everything when a pending operation
    // demands immediate completion, else one integration step.
    void Tick();
    // Main thread: one integration step; stopping finishes the head even when
    // its scene activation is off and never starts the thread.
    IntegrateResult IntegrateOne(bool stopping);
    // Main thread: integrates until nothing is left, with the loading thread
    // at high priority. Returns true when everything completed; false when an
    // operation whose scene activation is off holds the queue (reported once
    // per operation) or the thread could not start, since waiting could never
    // end: scripts, which alone can release it, do not run meanwhile.
    [[nodiscard]] bool DrainAll();
    // Main thread: integrates, as DrainAll does, until the operation is done
    // (those queued before it go first). False when it cannot get done: the
    // queue is held or the thread could not start, or it is not queued here.
    [[nodiscard]] bool DrainUntilDone(const PreloadManagerOperation& operation);
    bool HasWork();
    // Main thread: finishes what the thread took, joins the thread and drops
    // (cleanup, release) what it never took. The manager can be used again.
    void Stop();

    int GetLoadingPriority() const { return m_Thread.GetPriority(); }
    void SetLoadingPriority(int priority) { m_Thread.SetPriority(priority); }

    // Integration budget in milliseconds for a loading-thread priority.
    static int GetTimeSliceForPriority(int priority);

    bool IsLoadingThreadRunning() const { return m_Thread.IsRunning(); }
    // True from the start of Stop until the thread is started again.
    bool IsStopRequested() const { return m_Thread.IsQuitSignaled(); }

private:
    PreloadManager(const PreloadManager&) = delete;
    PreloadManager& operator=(const PreloadManager&) = delete;

    static int LoadingThreadEntry(void* userData);
    void LoadingThreadMain();
    void ProcessOneOperation();
    // IntegrateOne, also telling whether nothing can happen until the loading
    // thread takes its next step.
    IntegrateResult IntegrateOneStep(bool stopping, bool& waitsForThread);
    // Loading thread: counts a step and wakes a waiting main thread.
    void SignalThreadProgress();
    uint64_t GetThreadProgress();
    // Main thread: until the loading thread's step count differs from `seen`.
    void WaitForThreadProgress(uint64_t seen);
    bool IsThreadLoopActive();
    // DrainAll's loop; stops early once `until` (when not null) is done.
    bool Drain(const PreloadManagerOperation* until);
    bool AnyDemandsImmediateCompletion();
    void ReportHeldOperation(PreloadManagerOperation* operation);

    Thread m_Thread;
    CountingSemaphore m_QueueSemaphore;       // one signal per queued operation, one per stop
    CountingSemaphore m_IntegrationSemaphore; // main thread finished a no-loading-ahead operation
    Mutex m_Mutex;                            // guards the two lists
    dynamic_array<PreloadManagerOperation*> m_Queued;      // in the order added
    dynamic_array<PreloadManagerOperation*> m_Integrating; // in the order taken; head first
    std::atomic<void*> m_ThreadDomain;        // recorded before the thread starts, cleared once attached
    PreloadManagerOperation* m_ReportedHeld;  // the held head already reported; main thread only

    // The loading thread's steps, for the main thread's waits in DrainAll and
    // Stop. Changed under m_ProgressMutex and followed by a notification, so a
    // step between the main thread's check and its wait is not missed.
    std::mutex m_ProgressMutex;
    std::condition_variable m_ProgressChanged;
    uint64_t m_ThreadProgress; // steps so far (taken, performed, loop ended)
    bool m_ThreadLoopEnded;    // the thread left its loop; cleared when it starts
};

// The process-wide manager. GetPreloadManager creates it on first use (any
// thread); GetPreloadManagerPtr never creates. DestroyPreloadManager stops it
// (finishing what its thread took) and deletes it; main thread, at shutdown.
void CreatePreloadManager();
PreloadManager* GetPreloadManagerPtr();
PreloadManager& GetPreloadManager();
void DestroyPreloadManager();
