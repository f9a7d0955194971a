#pragma once
#include "Runtime/Loading/LoadOperation.h"

// An asynchronous load of bundle assets: a plain load operation over the
// preload list the bundle collected.
class LoadAssetBundleOperation : public LoadOperation
{
public:
    // Takes the list (left empty). With nothing to load the operation is
    // complete at once (progress 1) and never queued; otherwise the preload
    // manager's thread loads the list. Returns the caller's reference.
    static LoadAssetBundleOperation* Create(dynamic_array<int>& preloadList);

protected:
    ~LoadAssetBundleOperation() override;
};
