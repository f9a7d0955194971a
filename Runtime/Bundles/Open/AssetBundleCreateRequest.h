#pragma once
#include <cstddef>
#include "Runtime/Loading/AsyncOperation.h"

class AssetBundle;
class WebStream;

// Opens a bundle from a memory buffer in the background: the stream decodes
// on its own thread, the preload thread waits for it, and the main thread
// opens the bundle when the preload manager finishes the request. A buffer
// whose header check fails gives a request that is complete at once, never
// queued, with no bundle.
class AssetBundleCreateRequest : public PreloadManagerOperation
{
public:
    // Queues the request on the preload manager (which takes its own
    // reference) unless the header check failed. Returns the caller's reference.
    static AssetBundleCreateRequest* Create(const void* bytes, size_t length);

    void RunOnLoadingThread() override;
    void FinishOnMainThread() override;
    // With a stream: the stream's progress (main thread), stored as the
    // request's; without one 1.
    float GetProgress() const override;

    // 0 until complete, and when opening failed.
    int GetBundleInstanceID() const { return m_BundleInstanceID; }
    // The opened bundle while it lives; null otherwise.
    AssetBundle* GetAssetBundle() const;
    // Takes effect only before the main-thread step.
    void DisableCompatibilityChecks() { m_CheckCompatibility = false; }
    bool GetCheckCompatibility() const { return m_CheckCompatibility; }
    WebStream* GetWebStream() const { return m_Stream; }

protected:
    ~AssetBundleCreateRequest() override;

private:
    AssetBundleCreateRequest(const void* bytes, size_t length);

    WebStream* m_Stream;       // retained while the request lives; null when the header check failed
    int m_BundleInstanceID;    // written by FinishOnMainThread
    bool m_CheckCompatibility; // main thread
};
