/*
 * Reads objects on the loading thread and integrates them on the main thread in time-limited
 * steps. The two sides meet in m_Queue: the loading thread pushes instance IDs, some during the
 * read through the per-object callback and the rest afterwards, and IntegrateStep pops them.
 * FinishOnMainThread frees the queue, so it belongs after the last step. The resource variant only
 * builds the load list, then either queues itself or completes on the spot.
 */
#include "Runtime/Loading/LoadOperation.h"
#include "Runtime/Core/Services/TextureServices.h"

#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Objects/Object.h"
#include "Runtime/Loading/LoadingClock.h"
#include "Runtime/Loading/PreloadManager.h"
#include "Runtime/Loading/ResourceManager.h"
#include "Runtime/Serialization/PersistentManager/PersistentManager.h"

namespace
{
// Loading stops short of 1: the main thread's part is the rest.
const float kLoadingProgressMaximum = 0.9f;
}

LoadOperation::LoadOperation()
    : m_LoadList(kMemSerialization)
    , m_Queue(kMemSerialization, ThreadSafeIDQueue::kDefaultFirstBlockSize, ThreadSafeIDQueue::kUnlimitedSize)
    , m_LoadingProgress(0.0f)
{
}

LoadOperation::~LoadOperation()
{
}

bool LoadOperation::IsIntegratedEarly(int classID)
{
    // Derived classes count too, so every kind of texture is sent early.
    return Object::IsDerivedFromClassID(classID, ClassID_AnimationClip) ||
           Object::IsDerivedFromClassID(classID, ClassID_Texture) || Object::IsDerivedFromClassID(classID, ClassID_Mesh);
}

void LoadOperation::OnObjectLoaded(Object* object, void* userData)
{
    LoadOperation* operation = static_cast<LoadOperation*>(userData);
    if (object != nullptr && IsIntegratedEarly(object->GetClassID()) && !operation->m_Queue.Push(object->GetInstanceID()))
        ErrorString("A loaded object could not be queued for integration");
    // Publishes the running value even when the object is null, so progress does not depend on the
    // read succeeding.
    operation->SetProgress(operation->m_LoadingProgress);
}

void LoadOperation::PrepareLoadProgress(LoadProgress& progress, float total)
{
    // Starts from the progress already published, so the first callback does not report from zero
    // again.
    m_LoadingProgress = GetProgress();
    progress.target = &m_LoadingProgress;
    progress.maximum = kLoadingProgressMaximum;
    progress.total = total;
    progress.done = 0.0f;
    progress.userData = this;
    progress.objectCallback = &LoadOperation::OnObjectLoaded;
}

void LoadOperation::QueueWaitingObjects(PersistentManager& manager)
{
    dynamic_array<int> waiting(kMemTempAlloc);
    manager.QueueWaitingObjects(waiting);
    for (size_t i = 0; i < waiting.size(); ++i)
        if (!m_Queue.Push(waiting[i]))
            ErrorString("A loaded object could not be queued for integration");
}

void LoadOperation::NotifyProceduralTexturesOfLoad()
{
    TextureServices& textures = GetTextureServices();
    if (textures.HasProceduralTextureSystem())
        textures.NotifyProceduralTextureLoadStarted();
}

void LoadOperation::RunOnLoadingThread()
{
    NotifyProceduralTexturesOfLoad();

    PersistentManager* manager = GetPersistentManagerPtr();
    // Without a manager the operation still frees its list and reports full progress; it just has
    // nothing to integrate.
    if (manager == nullptr)
        ErrorString("Objects cannot be loaded without a persistent manager");
    else
    {
        LoadProgress progress;
        PrepareLoadProgress(progress, float(m_LoadList.size()));
        manager->Lock();
        manager->LoadObjectList(m_LoadList.data(), m_LoadList.size(), &progress);
        QueueWaitingObjects(*manager);
        manager->Unlock();
    }

    m_LoadList.clear_dealloc();
    SetProgress(1.0f);
}

bool LoadOperation::IntegrateStep(int timeSliceMs)
{
    if (m_Queue.IsEmpty())
    {
        // An empty queue is not enough: the operation also waits until the procedural texture
        // system, if there is one, has no outputs pending for it.
        TextureServices& textures = GetTextureServices();
        return !textures.HasProceduralTextureSystem() || !textures.HasPendingProceduralTextureOutputs(*this);
    }

    PersistentManager* manager = GetPersistentManagerPtr();
    if (manager == nullptr)
        return false;
    // Never wait for the loading thread: a busy lock means another frame.
    Mutex& integration = manager->GetIntegrationMutex();
    if (!integration.TryLock())
        return false;

    IntegrationTimeSlice slice(timeSliceMs);
    for (;;)
    {
        int32_t instanceID;
        // The slice is tested before Pop, because an ID popped after time ran out would be lost.
        // With three IDs and ample time, three passes integrate them, the fourth finds the queue
        // empty and answers false, and the next call can answer true.
        if (slice.IsUsedUp() || !m_Queue.Pop(instanceID))
        {
            integration.Unlock();
            return false;
        }
        // Releases the lock before the object's awake call.
        manager->IntegrateLoadedObject(instanceID);
        // The lock is no longer held here, so a failed attempt returns without unlocking; the
        // remaining IDs stay queued for the next step.
        if (!integration.TryLock())
            return false;
    }
}

void LoadOperation::FinishOnMainThread()
{
    GetTextureServices().UploadPendingTextures();
    m_Queue.FreeAllBlocks();
}

// ---------------------------------------------------------------------------

LoadResourceOperation::~LoadResourceOperation()
{
}

LoadResourceOperation* LoadResourceOperation::Create(const char* path)
{
    LoadResourceOperation* operation = new LoadResourceOperation();
    dynamic_array<int32_t>& list = operation->GetLoadList();

    // Without the Resources container (no main data yet) nothing matches.
    if (const ResourceManager* resources = GetResourceManagerPtr())
    {
        // A null path selects all entries, just like an empty one.
        const bool everything = path == nullptr || path[0] == 0;
        ResourceManager::range entries = everything ? resources->GetAllEntries() : resources->FindEntriesWithPath(path);
        for (ResourceManager::iterator it = entries.first; it != entries.second; ++it)
            if (!it->second.IsNull())
                resources->CollectDependencies(it->second.GetInstanceID(), list);
    }

    // Nothing will run this operation, so it passes through both final statuses here and the
    // caller sees it as finished.
    if (list.empty())
    {
        operation->SetProgress(1.0f);
        operation->SetStatus(kStatusPerformed);
        operation->SetStatus(kStatusComplete);
        return operation;
    }
    // The list must be complete by now, since the loading thread reads it once the operation is
    // queued.
    GetPreloadManager().Enqueue(operation);
    return operation;
}
