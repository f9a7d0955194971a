/*
 * Runs a cleanup in two steps, closing unused files on the loading thread and then collecting
 * unused assets on the main thread, queued through the preload manager.
 */
#include "Runtime/Loading/UnloadUnusedAssetsOperation.h"

#include "Runtime/Loading/LevelLoadServices.h"
#include "Runtime/Loading/PreloadManager.h"
#include "Runtime/Serialization/PersistentManager/PersistentManager.h"

UnloadUnusedAssetsOperation::UnloadUnusedAssetsOperation(int flag)
    : m_Flag(flag)
{
}

UnloadUnusedAssetsOperation::~UnloadUnusedAssetsOperation()
{
}

UnloadUnusedAssetsOperation* UnloadUnusedAssetsOperation::Create(int flag)
{
    UnloadUnusedAssetsOperation* operation = new UnloadUnusedAssetsOperation(flag);
    GetPreloadManager().Enqueue(operation);
    return operation;
}

void UnloadUnusedAssetsOperation::RunOnLoadingThread()
{
    // Without a persistent manager there is nothing to close, and the step does nothing.
    if (PersistentManager* manager = GetPersistentManagerPtr())
        manager->UnloadUnusedFiles();
}

void UnloadUnusedAssetsOperation::FinishOnMainThread()
{
    GetLevelLoadServices().CollectUnusedAssets(m_Flag);
    SetProgress(1.0f);
}
