#pragma once
#include <cstdint>
#include "Runtime/Core/Utilities/Containers/dynamic_array.h"
#include "Runtime/Loading/AsyncOperation.h"
#include "Runtime/Loading/ThreadSafeIDQueue.h"

class Object;
class PersistentManager;
struct LoadProgress;

// Loads a list of objects by instance ID on the loading thread and
// integrates them on the main thread a few at a time.
//
// Objects read on the loading thread wait in the persistent manager's
// activation queue; their IDs travel to the main thread through a lock-free
// queue. Textures, meshes and animation clips are sent as soon as they are
// read, so their integration overlaps the rest of the load; everything else
// follows once the load is done.
class LoadOperation : public PreloadManagerOperation
{
public:
    LoadOperation();

    // Loading thread: reads the load list under the loading lock, queues what
    // waits for integration, frees the list; progress 1.
    void RunOnLoadingThread() override;
    // Main thread: integrates queued objects until the slice is used up, the
    // queue is empty or the integration lock is busy. The step that empties
    // the queue answers false; the next answers true.
    bool IntegrateStep(int timeSliceMs) override;
    // Main thread: uploads the pending textures, frees the queue.
    void FinishOnMainThread() override;

    // Filled by the creator before the operation is queued.
    dynamic_array<int32_t>& GetLoadList() { return m_LoadList; }
    // The consumer side belongs to the main thread.
    ThreadSafeIDQueue& GetIDQueue() { return m_Queue; }

    // The per-object callback of a load (loading thread); userData is the
    // LoadOperation. Sends textures, meshes and animation clips at once.
    static void OnObjectLoaded(Object* object, void* userData);
    // Whether an object of the class is integrated while the load goes on.
    static bool IsIntegratedEarly(int classID);

protected:
    ~LoadOperation() override;

    // A progress record for `total` objects, up to 0.9, reporting into this
    // operation through the per-object callback.
    void PrepareLoadProgress(LoadProgress& progress, float total);
    // Loading thread: queues every object still waiting for integration.
    void QueueWaitingObjects(PersistentManager& manager);
    void NotifyProceduralTexturesOfLoad();

    dynamic_array<int32_t> m_LoadList;
    ThreadSafeIDQueue m_Queue;

private:
    // The progress record's target: the loading thread's running value,
    // published to the operation's progress after each object is read.
    float m_LoadingProgress;
};

// Serves Resources.LoadAsync: the objects stored under a resources path, with
// their dependencies.
class LoadResourceOperation : public LoadOperation
{
public:
    // Every entry whose path equals `path` (every entry for an empty path),
    // each followed depth first by its dependencies, each ID once. With
    // nothing to load the operation is complete at once (progress 1) and never
    // queued; else it is queued. Returns the caller's reference.
    static LoadResourceOperation* Create(const char* path);

protected:
    ~LoadResourceOperation() override;
};
