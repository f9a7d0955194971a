#include "Runtime/Bundles/Loading/LoadAssetBundleOperation.h"

#include "Runtime/Loading/PreloadManager.h"

LoadAssetBundleOperation::~LoadAssetBundleOperation()
{
}

LoadAssetBundleOperation* LoadAssetBundleOperation::Create(dynamic_array<int>& preloadList)
{
    LoadAssetBundleOperation* operation = new LoadAssetBundleOperation();
    if (preloadList.empty())
    {
        operation->SetProgress(1.0f);
        operation->SetStatus(kStatusPerformed);
        operation->SetStatus(kStatusComplete);
        return operation;
    }
    // Copied, not swapped: the caller's list may live on its thread's
    // temporary stack, and the loading thread frees the operation's list.
    // Handed over before the operation is queued; the loading thread's from then on.
    operation->GetLoadList().assign(preloadList.begin(), preloadList.end());
    preloadList.clear();
    GetPreloadManager().Enqueue(operation);
    return operation;
}
