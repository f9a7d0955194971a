#pragma once
#include <atomic>
#include <cstdint>
#include "Runtime/Bundles/Cache/CachingInfo.h"
#include "Runtime/Core/Utilities/Hashing/Hash128.h"
#include "Runtime/Core/Utilities/Strings/EngineString.h"
#include "Runtime/Loading/AsyncOperation.h"

class AssetBundle;

// What a cached load needs of the bundle opener: making a cache entry's
// files a live bundle. Installed by the bundle-opening code; until one is
// installed every cached load ends with an error (and the caller downloads).
class CachedBundleOpener
{
public:
    virtual ~CachedBundleOpener() {}

    // Preload thread. Under the persistent manager's loading lock: for every
    // serialized file among `names` (archive prefix of the first name + the
    // name) refuse a path that is loaded already (set `sameNameConflict`),
    // attach it from `entryFolder` joined with the name, and check its
    // scripts against the running build (`url` names the bundle in
    // messages). Then find or load the file's AssetBundle object. Returns the
    // bundle, not yet registered and without storage; the operation gives it
    // its cache entry and registers it. On failure returns null with
    // `errorMessage` set and nothing of the entry left attached.
    virtual AssetBundle* OpenCachedBundle(const char* entryFolder, const CacheFileNameArray& names, const char* url,
                                          EngineString& errorMessage, bool& sameNameConflict) = 0;
};

// Not owned; null removes it. Install while no cached load runs.
void SetCachedBundleOpener(CachedBundleOpener* opener);
CachedBundleOpener* GetCachedBundleOpener();

// Loads a URL's bundle of one version from the current cache on the preload
// thread: finds the entry, stamps its use, checks the CRC of its files when
// one is given (a mismatch deletes the entry), has the opener make the
// bundle, and gives the bundle a CachedBundleLock so the folder stays while
// it is loaded. A failed load completes with no bundle and an error message.
class AsyncCachedOrvixWebStream : public PreloadManagerOperation
{
public:
    AsyncCachedOrvixWebStream(const char* url, const Hash128& version, uint32_t crc);

    void RunOnLoadingThread() override;
    // Registers the bundle (bundles register on the main thread), or reports
    // that it was destroyed in between.
    void FinishOnMainThread() override;
    bool IsCachedWebStream() const { return true; }

    // 0 until a bundle was made, and after a failure. Read once done.
    int GetBundleInstanceID() const { return m_BundleInstanceID; }
    const EngineString& GetErrorMessage() const { return m_ErrorMessage; }
    bool HasSameNameConflict() const { return m_SameNameConflict; }
    const EngineString& GetURL() const { return m_URL; }
    const Hash128& GetVersion() const { return m_Version; }
    uint32_t GetCRC() const { return m_CRC; }

private:
    int m_BundleInstanceID;    // written by the loading thread, read on the main thread after it
    EngineString m_URL;
    EngineString m_ErrorMessage;
    Hash128 m_Version;
    uint32_t m_CRC;            // 0: no check
    bool m_SameNameConflict;
};

// CRC-32 over the listed files of an entry, in list order; a file that
// cannot be opened contributes nothing.
uint32_t ComputeCachedFilesCRC(const char* entryFolder, const CacheFileNameArray& names);

namespace Caching
{
// Queues a cached load on the preload manager and returns the caller's reference.
AsyncCachedOrvixWebStream* LoadFromCache(const char* url, const Hash128& version, uint32_t crc);
}
