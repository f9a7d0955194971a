#pragma once
#include "Runtime/Bundles/Web/WWW.h"

class AsyncCachedOrvixWebStream;

// A bundle request that goes through the download cache: the bundle of the
// URL and version is loaded from the cache when it is there; otherwise it is
// downloaded into the cache (when the cache is enabled and its index read)
// and then loaded from the cache, or downloaded into memory. A download into
// the cache that fails in its stream is repeated once as a plain download,
// so a request downloads at most twice.
//
// Only the asset bundle is available; the data accessors refuse. Main thread.
class WWWCached : public WWW
{
public:
    WWWCached(const char* url, const Hash128& version, uint32_t crc);
    ~WWWCached() override;

    const uint8_t* GetBytes() override;
    const uint8_t* GetPartialBytes() const override;
    size_t GetSize() override;
    size_t GetPartialSize() const override;
    float GetRemainingTime() override;
    void LockPartialBytes() override {}
    void UnlockPartialBytes() override {}
    // Aborts the download; a bundle loaded from the cache and not handed out
    // is unloaded (after waiting for its load to end).
    void Abort() override;
    float GetProgress() override;
    float GetUploadProgress() override { return 0.0f; }
    EngineString GetError() override;
    const char* GetUrl() const override { return m_URL.c_str(); }
    EngineString GetResponseHeaders() override;
    // Reports a stored error and answers false; else the download's answer,
    // or true without one.
    bool IsResultReady() override;
    // Blocks until done: on the download's end, then on the cached load
    // (integrated by the preload manager as the loading thread progresses).
    // Returns early, unfinished, when a held load queue keeps the cached load
    // from ever finishing (the preload manager reports it).
    void WaitUntilFinished() override;
    int GetRequestKind() const override { return kWWWRequestCached; }
    void SetThreadPriority(int priority) override;
    // Advances the request; true once it has its result.
    bool IsTransferDone() override;

    // The bundle: opened from a plain download's stream, or the one the
    // cached load made (then counted as handed out). Waits first.
    AssetBundle* GetAssetBundle();

    // For inspection.
    WWW* GetDownload() const { return m_Download; }
    AsyncCachedOrvixWebStream* GetCacheOperation() const { return m_CacheOperation; }
    bool IsFromDownload() const { return m_FromDownload; }

private:
    void StartDownload(bool caching);
    void ReleaseDownload();
    void ReleaseCacheOperation();
    // The cached load's bundle, when it found one that still exists.
    AssetBundle* GetCachedBundle() const;
    bool CacheOperationFoundBundle() const;
    // Waits for the cached load, then unloads its bundle unless it was handed out.
    void UnloadUntakenBundle();
    // Integrates until the cached load is done; false when it cannot finish.
    [[nodiscard]] bool WaitForCacheOperation();

    EngineString m_URL;
    bool m_FromDownload;                        // a download into the cache finished; loading from the cache
    bool m_Finished;                            // the request has its final result
    WWW* m_Download;                            // one reference; null when none
    AsyncCachedOrvixWebStream* m_CacheOperation; // one reference; null when none
    bool m_BundleTaken;                         // the cached bundle was handed out
};

#define kWWWCachedErrorDataAccess "WWWCached data can only be accessed using the assetBundle property!"
#define kWWWCachedErrorResult \
    "You are trying to load data from a www stream which had the following error when downloading.\n%s"
