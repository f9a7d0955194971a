/*
 * Loads a level in two halves. The loading thread reads the preload assets, then the preload file,
 * then the chosen objects of the level file, and sorts what it read into two routes: the inherited
 * ID queue for objects integrated one by one, and m_AwakeQueue for level objects that stay
 * unregistered. The main thread later passes m_AwakeQueue to the service of the load mode and
 * deletes whatever nobody took. The awake queue is filled by the first half and emptied by the
 * second, so the halves must run in that order.
 */
#include "Runtime/Loading/LoadLevelOperation.h"

#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Objects/Object.h"
#include "Runtime/Core/Utilities/Strings/Word.h"
#include "Runtime/Loading/LevelLoadServices.h"
#include "Runtime/Loading/PreloadData.h"
#include "Runtime/Loading/PreloadManager.h"
#include "Runtime/Loading/UnloadUnusedAssetsOperation.h"
#include "Runtime/Serialization/PersistentManager/PersistentManager.h"

namespace
{
// The remaining tenth is reported by FinishOnMainThread, after the hand-over.
const float kLevelLoadedProgress = 0.9f;
// The local ID of the PreloadData in its file.
const int64_t kPreloadDataLocalID = 1;
// Files are closed after the level load but keep their destroyed lists: an
// asset a script destroyed stays destroyed when its file is read again.
const bool kDropDestroyedListOnUnload = false;

// Copies what the PreloadData lists; false when the object is not one.
bool CopyPreloadData(Object* object, dynamic_array<int32_t>& assets, PreloadDependencyArray& dependencies)
{
    // The type is checked before anything is written, so a false answer leaves both outputs as
    // they were. On success the assets are appended to the list, while the dependencies are
    // replaced.
    const PreloadData* preload = ObjectCast<PreloadData>(object);
    if (preload == nullptr)
        return false;
    for (size_t i = 0; i < preload->m_Assets.size(); ++i)
        assets.push_back(preload->m_Assets[i].GetInstanceID());
    dependencies = preload->m_Dependencies;
    return true;
}
}

// Null paths become empty strings, and the loading code tests for empty to skip the step that
// needs the path.
LoadLevelOperation::LoadLevelOperation(const char* levelPath, const char* preloadPath, int levelIndex, int mode,
                                       bool demandsImmediateCompletion)
    : m_AllowSceneActivation(true)
    , m_PreloadList(kMemSerialization)
    , m_LevelIndex(levelIndex)
    , m_LevelPath(levelPath != nullptr ? levelPath : "")
    , m_PreloadPath(preloadPath != nullptr ? preloadPath : "")
    , m_Mode(mode)
    , m_DemandsImmediateCompletion(demandsImmediateCompletion)
    , m_AwakeQueue(kMemSerialization)
{
}

LoadLevelOperation::~LoadLevelOperation()
{
    // Only an operation that was performed but never finished still holds
    // level objects; nothing else can reach them.
    ReleaseUnclaimedObjects();
}

LoadLevelOperation* LoadLevelOperation::LoadLevel(const char* levelPath, const char* preloadPath, int levelIndex,
                                                  int mode, bool demandsImmediateCompletion)
{
    // The level is queued before the unload so that the unload comes behind it. The unload's
    // creation reference is dropped at once because nothing here keeps it; the level operation's
    // reference goes to the caller.
    LoadLevelOperation* operation =
        new LoadLevelOperation(levelPath, preloadPath, levelIndex, mode, demandsImmediateCompletion);
    GetPreloadManager().Enqueue(operation);
    if (mode == kLoadSingleLevel)
        UnloadUnusedAssetsOperation::Create(1)->Release();
    return operation;
}

bool LoadLevelOperation::IsLoadedFromLevel(int classID, int mode)
{
    // Global managers are left out in every mode, the main data included.
    if (Object::IsDerivedFromClassID(classID, ClassID_GlobalGameManager))
        return false;
    // The two exceptions are compared by exact class ID, so a class derived from either would be
    // left out of an additive load.
    if (mode == kLoadAdditiveLevel && Object::IsDerivedFromClassID(classID, ClassID_LevelGameManager))
        return classID == ClassID_LightmapSettings || classID == ClassID_NavMeshSettings;
    return true;
}

bool LoadLevelOperation::IsAwakeCandidate(int classID)
{
    // Materials and sprites are still read from the level file; they only skip the awake queue and
    // travel through the ID queue like ordinary assets.
    return !Object::IsDerivedFromClassID(classID, ClassID_Material) &&
           !Object::IsDerivedFromClassID(classID, ClassID_Sprite) && !IsIntegratedEarly(classID);
}

void LoadLevelOperation::CollectPreloadAssets(PersistentManager& manager)
{
    // The loading lock keeps the main thread from integrating the object
    // while its lists are copied.
    manager.Lock();
    const int instanceID = manager.InstanceIDForLocalID(m_PreloadPath.c_str(), kPreloadDataLocalID);
    PreloadDependencyArray dependencies;
    // The registry stays locked from the lookup to the end of the copy, since the pointer is used
    // throughout. An object that is registered but is not a PreloadData gives found = false and is
    // not read again; only an unregistered ID is loaded from the file.
    LockObjectRegistry();
    Object* registered = Object::IDToPointer(instanceID);
    bool found = registered != nullptr && CopyPreloadData(registered, m_PreloadList, dependencies);
    UnlockObjectRegistry();
    if (registered == nullptr)
        found = CopyPreloadData(manager.LoadObjectNow(instanceID), m_PreloadList, dependencies);
    manager.Unlock();

    // Runs after the loading lock is released and before the caller counts the list, so IDs the
    // service adds are both loaded and included in the progress total.
    if (found)
        GetLevelLoadServices().CollectDependencyPreloads(dependencies, m_PreloadList, false, false);
}

void LoadLevelOperation::RunOnLoadingThread()
{
    NotifyProceduralTexturesOfLoad();

    PersistentManager* manager = GetPersistentManagerPtr();
    if (manager == nullptr)
    {
        // Returning here leaves the awake queue empty, so the later hand-over has no objects to
        // pass on or release.
        ErrorString("A level cannot be loaded without a persistent manager");
        SetProgress(kLevelLoadedProgress);
        return;
    }

    if (!m_PreloadPath.empty())
        CollectPreloadAssets(*manager);

    // The level's objects in file order; awake candidates by position.
    dynamic_array<int64_t> loadSet(kMemTempAlloc);
    dynamic_array<size_t> awakePositions(kMemTempAlloc);
    if (!m_LevelPath.empty())
    {
        dynamic_array<int64_t> localIDs(kMemTempAlloc);
        dynamic_array<int> classIDs(kMemTempAlloc);
        manager->Lock();
        manager->ListFileObjects(m_LevelPath.c_str(), localIDs, classIDs);
        manager->Unlock();
        for (size_t i = 0; i < localIDs.size(); ++i)
        {
            // Positions count loaded objects, not file objects. If a file lists a global manager,
            // a game object, a material and a component, loadSet holds the last three and
            // awakePositions holds 0 and 2.
            if (!IsLoadedFromLevel(classIDs[i], m_Mode))
                continue;
            if (IsAwakeCandidate(classIDs[i]))
                awakePositions.push_back(loadSet.size());
            loadSet.push_back(localIDs[i]);
        }
    }

    LoadProgress progress;
    PrepareLoadProgress(progress, float(m_PreloadList.size() + loadSet.size()));

    manager->LoadObjectList(m_PreloadList.data(), m_PreloadList.size(), &progress);
    // A preload file that does not load (the manager reports why) adds
    // nothing: the level still loads without it.
    bool preloadFileLoaded = false;
    if (!m_PreloadPath.empty())
    {
        dynamic_array<int> preloadFileIDs(kMemTempAlloc);
        preloadFileLoaded =
            manager->LoadFileObjects(m_PreloadPath.c_str(), nullptr, preloadFileIDs, -1, false, &progress);
    }
    // Sends what the preload steps read to the main thread now, so its integration need not wait
    // for the level file.
    manager->Lock();
    QueueWaitingObjects(*manager);
    manager->Unlock();

    manager->Lock();
    if (!loadSet.empty())
    {
        // A level file that no longer loads (reported by the manager) is
        // handed over empty, as a level whose file lists no objects.
        dynamic_array<int> instanceIDs(kMemTempAlloc);
        // The awake positions index into instanceIDs, so the result is used only when it has one
        // ID for each requested object.
        if (manager->LoadFileObjects(m_LevelPath.c_str(), loadSet.data(), instanceIDs, int(loadSet.size()), true,
                                     &progress) &&
            instanceIDs.size() == loadSet.size())
        {
            dynamic_array<int> awake(kMemTempAlloc);
            for (size_t i = 0; i < awakePositions.size(); ++i)
                awake.push_back(instanceIDs[awakePositions[i]]);
            // Must come before the next QueueWaitingObjects call, which queues everything still
            // waiting; level objects left there would be integrated one by one instead of being
            // handed over together.
            manager->MoveToAwakeBuckets(awake.data(), awake.size(), m_AwakeQueue);
        }
    }
    QueueWaitingObjects(*manager);
    // Files are closed only after the last read, under the same lock, and only if the manager is
    // not asked to keep them loaded. The preload file must also have loaded successfully.
    if (!m_LevelPath.empty() && !manager->IsFileKeptLoaded(m_LevelPath.c_str()))
        manager->UnloadFile(m_LevelPath.c_str(), kDropDestroyedListOnUnload);
    if (preloadFileLoaded && !manager->IsFileKeptLoaded(m_PreloadPath.c_str()))
        manager->UnloadFile(m_PreloadPath.c_str(), kDropDestroyedListOnUnload);
    manager->Unlock();

    SetProgress(kLevelLoadedProgress);
}

void LoadLevelOperation::HandOver()
{
    LevelLoadServices& services = GetLevelLoadServices();
    bool taken = false;
    // An unknown mode leaves taken false, so its objects go through the release below.
    switch (m_Mode)
    {
        case kLoadSingleLevel:
            taken = services.PlayerLevelWasLoaded(m_LevelIndex, m_LevelPath.c_str(), m_AwakeQueue);
            break;
        case kLoadAdditiveLevel:
            taken = services.IntegrateAdditiveLevel(m_LevelPath.c_str(), m_AwakeQueue, m_Mode);
            break;
        case kLoadMainData:
            taken = services.IntegrateMainData(m_AwakeQueue);
            break;
        default:
        {
            EngineString message = Format("Unknown level load mode %d; the level is not integrated", m_Mode);
            ErrorString(message.c_str());
            break;
        }
    }
    // A service may decline an empty level without a warning, as there is nothing to release.
    if (!taken && m_AwakeQueue.GetTotalCount() != 0)
    {
        EngineString message = Format("The level '%s' was loaded but nothing integrated it; its objects are released",
                                      m_LevelPath.c_str());
        WarningString(message.c_str());
        ReleaseUnclaimedObjects();
    }
}

void LoadLevelOperation::ReleaseUnclaimedObjects()
{
    if (m_AwakeQueue.GetTotalCount() == 0)
        return;
    for (int bucket = 0; bucket < LoadedObjectQueue::kBucketCount; ++bucket)
    {
        const dynamic_array<LoadedObjectQueue::Record>& records = m_AwakeQueue.GetBucket(bucket);
        for (size_t i = 0; i < records.size(); ++i)
        {
            // A registered object has an owner; the rest never left this queue.
            if (records[i].object != nullptr && Object::IDToPointer(records[i].instanceID) != records[i].object)
                DeleteObjectWithoutCleanup(records[i].object);
        }
    }
    // Dropping the records keeps the destructor's call from deleting the same objects again.
    m_AwakeQueue.ClearAll();
}

void LoadLevelOperation::FinishOnMainThread()
{
    // The base step uploads pending textures and frees the ID queue before the level's objects are
    // handed over.
    LoadOperation::FinishOnMainThread();
    HandOver();
    m_PreloadList.clear_dealloc();
    // Empties the queue even when a service took the objects, so the destructor finds nothing to
    // release.
    m_AwakeQueue.ClearAll();
    SetProgress(1.0f);
}
