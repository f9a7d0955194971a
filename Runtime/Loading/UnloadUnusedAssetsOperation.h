#pragma once
#include "Runtime/Loading/AsyncOperation.h"

// Closes the serialized files nothing pins (loading thread), then collects the
// assets nothing uses (main thread). The loading thread takes no further work
// until the collection has run.
class UnloadUnusedAssetsOperation : public PreloadManagerOperation
{
public:
    // Creates and queues the operation; returns the caller's reference.
    static UnloadUnusedAssetsOperation* Create(int flag);

    void RunOnLoadingThread() override;
    void FinishOnMainThread() override;
    bool AllowsLoadingAhead() const override { return false; }

    int GetFlag() const { return m_Flag; }

protected:
    explicit UnloadUnusedAssetsOperation(int flag);
    ~UnloadUnusedAssetsOperation() override;

private:
    int m_Flag; // handed to the collection; 1 from every caller
};
