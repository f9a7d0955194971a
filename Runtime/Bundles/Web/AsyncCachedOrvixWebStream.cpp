/*
 * Loads a cached bundle in two stages. The loading thread resolves the URL and version to an entry
 * folder, reads its file list, stamps its use, optionally checks the CRC and has the installed
 * opener build the bundle. The main thread then looks that bundle up by instance ID and registers
 * it. The operation's fields carry the result between the stages, so the first must end before the
 * second starts. A failure leaves the ID at 0 and a message for the caller.
 */
#include "Runtime/Bundles/Web/AsyncCachedOrvixWebStream.h"
#include "Runtime/Bundles/Web/WebRequestURL.h"
#include "Runtime/Bundles/AssetBundle/AssetBundle.h"
#include "Runtime/Bundles/Cache/Cache.h"
#include "Runtime/Bundles/Cache/CachedBundleLock.h"
#include "Runtime/Bundles/Cache/CachingManager.h"
#include "Runtime/Bundles/Cache/CachingPaths.h"
#include "Runtime/Bundles/Loading/LoadedAssetBundleRegistry.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Core/Objects/ClassIDs.h"
#include "Runtime/Core/Utilities/Hashing/CRC32.h"
#include "Runtime/Core/Utilities/Files/PathNameUtility.h"
#include "Runtime/Core/Utilities/Strings/Word.h"
#include "Runtime/FileSystems/FileAccessor.h"
#include "Runtime/FileSystems/FileSystemHandler.h"
#include "Runtime/Loading/PreloadManager.h"

namespace
{
// Atomic because it is set on one thread and read by loads on the preload thread.
std::atomic<CachedBundleOpener*> s_Opener{nullptr};

const size_t kCRCReadSize = 65536;

}

void SetCachedBundleOpener(CachedBundleOpener* opener)
{
    s_Opener.store(opener);
}

CachedBundleOpener* GetCachedBundleOpener()
{
    return s_Opener.load();
}

// One running CRC spans all files, so file order matters but the boundaries between files do not.
// With full reads, files of 70000 and 10 bytes feed it 65536, 4464 and then 10 bytes, giving the
// CRC of their 70010 bytes joined.
uint32_t ComputeCachedFilesCRC(const char* entryFolder, const CacheFileNameArray& names)
{
    uint32_t crc = CRC32Init();
    void* buffer = ORVIX_MALLOC(kMemFile, kCRCReadSize);
    for (const EngineString& name : names)
    {
        FileAccessor file;
        if (!file.Open(JoinPath(entryFolder, name).c_str(), kFileReadPermission))
            continue;
        uint64_t actual = 0;
        // The last read is usually short, so only the bytes actually read are hashed, not the
        // whole buffer.
        while (file.Read(kCRCReadSize, buffer, actual) && actual != 0)
            crc = CRC32Update(crc, buffer, size_t(actual));
        file.Close();
    }
    ORVIX_FREE(kMemFile, buffer);
    return CRC32Finish(crc);
}

AsyncCachedOrvixWebStream::AsyncCachedOrvixWebStream(const char* url, const Hash128& version, uint32_t crc)
    : m_BundleInstanceID(0)
    , m_URL(url != nullptr ? url : "")
    , m_Version(version)
    , m_CRC(crc)
    , m_SameNameConflict(false)
{
}

void AsyncCachedOrvixWebStream::RunOnLoadingThread()
{
    Cache& cache = GetCachingManager().GetCurrentCache();
    const EngineString entry = cache.EntryPath(CacheEntryNameForURL(cache, m_URL, m_Version), false);
    if (entry.empty())
    {
        m_ErrorMessage = "Cannot find cache folder for " + URLWithoutUserPart(m_URL);
        SetProgress(1.0f);
        return;
    }

    CacheFileNameArray names;
    if (!ReadBundleInfo(entry.c_str(), nullptr, &names))
    {
        m_ErrorMessage = "Could not read __info file.";
        SetProgress(1.0f);
        return;
    }

    // The same time goes to the info file and the cache, so the two agree. This happens before the
    // CRC check and the opening, so a load that fails later still counts as a use.
    const int64_t now = Cache::Now();
    WriteBundleInfo(entry.c_str(), names, now);
    cache.Touch(entry.c_str(), now);

    // Checked before the opener runs, so files with a wrong CRC are never attached.
    if (m_CRC != 0)
    {
        const uint32_t computed = ComputeCachedFilesCRC(entry.c_str(), names);
        if (computed != m_CRC)
        {
            // Gone, so the next request downloads afresh (unless a loaded
            // bundle still reads from it).
            // A folder a loaded bundle still reads from stays until it is released.
            (void)cache.DeleteEntryFolder(entry.c_str());
            m_ErrorMessage = Format("CRC Mismatch. Provided %x, calculated %x from downloaded data. Will not load "
                                    "cached AssetBundle", m_CRC, computed);
            SetProgress(1.0f);
            return;
        }
    }

    // Read once, so the null test and the call below use the same pointer even if the opener is
    // replaced in between.
    CachedBundleOpener* opener = GetCachedBundleOpener();
    if (opener == nullptr)
    {
        m_ErrorMessage = "Cannot load cached AssetBundle. No AssetBundle opener is available.";
        SetProgress(1.0f);
        return;
    }
    AssetBundle* bundle = opener->OpenCachedBundle(entry.c_str(), names, m_URL.c_str(), m_ErrorMessage,
                                                   m_SameNameConflict);
    if (bundle == nullptr)
    {
        // The opener's own message is kept; this one only ensures that a failure never ends
        // without text.
        if (m_ErrorMessage.empty())
            m_ErrorMessage = "Cannot load cached AssetBundle.";
        SetProgress(1.0f);
        return;
    }

    // The ID is kept instead of the pointer because the bundle may be destroyed before the main
    // thread gets to it; a stale ID can be detected there.
    m_BundleInstanceID = bundle->GetInstanceID();
    bundle->SetCacheEntry(new CachedBundleLock(m_Version, names, entry.c_str()));
    cache.MarkFolderInUse(entry.c_str());
    SetProgress(1.0f);
}

void AsyncCachedOrvixWebStream::FinishOnMainThread()
{
    // Every early return of the loading stage ends up here, with its message already set.
    if (m_BundleInstanceID == 0)
        return;
    AssetBundle* bundle = ObjectCast<AssetBundle>(Object::IDToPointer(m_BundleInstanceID));
    if (bundle == nullptr)
    {
        m_ErrorMessage = "Cannot load cached AssetBundle. Unable to integrate AssetBundle object.";
        // Back to 0, so callers see the same state as after any other failed load.
        m_BundleInstanceID = 0;
        return;
    }
    // Registration reports its own refusal (no table before start-up or after clean-up).
    (void)LoadedAssetBundleRegistry::Register(*bundle);
}

namespace Caching
{
AsyncCachedOrvixWebStream* LoadFromCache(const char* url, const Hash128& version, uint32_t crc)
{
    // The load may already be running when this returns, so its results are to be read only once
    // the operation is done.
    AsyncCachedOrvixWebStream* operation = new AsyncCachedOrvixWebStream(url, version, crc);
    GetPreloadManager().Enqueue(operation);
    return operation;
}
}
