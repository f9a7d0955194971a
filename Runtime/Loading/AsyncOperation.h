#pragma once
#include <atomic>
#include <cstdint>

class Object;

// Base of every asynchronous operation (loads, bundle opening, cache reads,
// unloads, permission requests). Reference counted: the creator holds the
// first reference; whoever else keeps the operation (the preload manager, a
// waiting coroutine) retains it and releases it once. The last Release
// deletes the operation.
//
// At most one coroutine waits on an operation. Its callback and cleanup are
// set together; the behaviour that owns the coroutine is kept as an instance
// ID (a weak reference) and resolved when the operation completes, so a
// destroyed behaviour is never called.
class AsyncOperation
{
public:
    // Called on completion with the waiting behaviour (still alive) and the data.
    typedef void (*CoroutineCallback)(Object* behaviour, void* data);
    // Called once the wait is over, whether or not the callback ran.
    typedef void (*CoroutineCleanup)(void* data);

    AsyncOperation();

    virtual bool IsDone() const = 0;
    virtual float GetProgress() const = 0;
    virtual int GetPriority() const { return 0; }
    virtual void SetPriority(int /*priority*/) {}
    virtual bool GetAllowSceneActivation() const { return true; }
    virtual void SetAllowSceneActivation(bool /*allow*/) {}

    // Atomic with a full barrier; any thread.
    void Retain();
    // Atomic with a full barrier; the caller that takes the count to 0
    // deletes the operation. Any thread.
    void Release();
    int GetRefCount() const { return m_RefCount.load(std::memory_order_acquire); }

    // Stores the waiter; all nulls detach it. The behaviour is kept by
    // instance ID (0 for none).
    void AttachWaiter(CoroutineCallback callback, Object* behaviour, void* data, CoroutineCleanup cleanup);
    // Completion: calls the callback when the waiting behaviour still exists,
    // then the cleanup, and forgets the waiter, so a second call does
    // nothing. Main thread.
    void NotifyWaiter();
    // Abandon: the cleanup only, then the waiter is forgotten. Main thread.
    void DropWaiter();
    bool HasWaiter() const { return m_CoroutineCallback != nullptr; }
    int GetWaitingBehaviourInstanceID() const { return m_WaitingBehaviour; }

protected:
    // Only Release deletes: the count decides when nobody holds the operation.
    virtual ~AsyncOperation();

private:
    AsyncOperation(const AsyncOperation&) = delete;
    AsyncOperation& operator=(const AsyncOperation&) = delete;

    std::atomic<int32_t> m_RefCount;       // starts at 1: the creator's reference
    CoroutineCallback m_CoroutineCallback; // null when nobody waits
    CoroutineCleanup m_CoroutineCleanup;   // set together with the callback
    void* m_CoroutineData;                 // the waiting coroutine
    int32_t m_WaitingBehaviour;            // instance ID, 0 when none
};

// The priority setter that scripts reach: a negative value is reported
// ("Priority can't be set to negative value") and replaced by 0.
void SetAsyncOperationPriorityChecked(AsyncOperation& operation, int priority);

// An operation run by the PreloadManager: one part on the loading thread
// (RunOnLoadingThread), the rest on the main thread, spread over frames
// (IntegrateStep) and ended once (FinishOnMainThread).
//
// Status: 0 queued, 1 performed on the loading thread and waiting for the
// main thread, 2 complete. Status and progress are written by one thread at a
// time with a full barrier before the store and read without locks.
class PreloadManagerOperation : public AsyncOperation
{
public:
    enum Status
    {
        kStatusQueued = 0,
        kStatusPerformed = 1,
        kStatusComplete = 2
    };

    PreloadManagerOperation();

    bool IsDone() const override { return GetStatus() == kStatusComplete; }
    float GetProgress() const override { return m_Progress.load(std::memory_order_acquire); }
    int GetPriority() const override { return m_Priority.load(std::memory_order_acquire); }
    void SetPriority(int priority) override { m_Priority.store(priority, std::memory_order_release); }

    // Loading thread only.
    virtual void RunOnLoadingThread() = 0;
    // Main thread, once per frame from the moment the loading thread took the
    // operation (possibly while RunOnLoadingThread is still under way);
    // true when the main-thread share of the work is done.
    virtual bool IntegrateStep(int /*timeSliceMs*/) { return true; }
    // Main thread, once, after the loading thread finished and scene
    // activation is allowed (or the manager stops).
    virtual void FinishOnMainThread() {}
    // True asks the main thread to drain every pending operation this frame.
    virtual bool DemandsImmediateCompletion() const { return false; }
    // False keeps the loading thread from taking further work until the main
    // thread has finished this operation.
    virtual bool AllowsLoadingAhead() const { return true; }

    int GetStatus() const { return m_Status.load(std::memory_order_seq_cst); }
    void SetProgress(float progress) { m_Progress.store(progress, std::memory_order_seq_cst); }

protected:
    // Operations that finish without the loading thread (nothing to load)
    // move through 1 to 2 themselves.
    void SetStatus(int status) { m_Status.store(status, std::memory_order_seq_cst); }

private:
    friend class PreloadManager;

    std::atomic<int32_t> m_Status;   // Status
    std::atomic<int32_t> m_Priority; // higher runs first; equal ones in queue order
    std::atomic<float> m_Progress;   // 0..1
};
