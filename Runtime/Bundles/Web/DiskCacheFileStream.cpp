#include "Runtime/Bundles/Web/DiskCacheFileStream.h"
#include <vector>
#include "Runtime/Bundles/Cache/Cache.h"
#include "Runtime/Bundles/Cache/CachingInfo.h"
#include "Runtime/Bundles/Cache/CachingManager.h"
#include "Runtime/Bundles/Cache/CachingPaths.h"
#include "Runtime/Bundles/Web/WebRequestURL.h"
#include "Runtime/Containers/FileStreamMessages.h"
#include "Runtime/Containers/WebStream.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Utilities/Files/FileSystemServices.h"
#include "Runtime/Core/Utilities/Files/PathNameUtility.h"
#include "Runtime/FileSystems/FileHelpers.h"

namespace
{
// Attribute flag of a local file: excluded from backups.
const uint32_t kExcludedFromBackupFlag = 8;

Hash128 VersionFromWords(const uint32_t version[4])
{
    Hash128 hash;
    for (int i = 0; i < 4; ++i)
        hash.hashData.u32[i] = version != nullptr ? version[i] : 0;
    return hash;
}

// The entry folder of (url, version) in the current cache; empty without a cache folder.
EngineString FinalEntryPath(Cache& cache, const EngineString& url, const Hash128& version)
{
    return cache.EntryPath(CacheEntryNameForURL(cache, url, version), false);
}

// "__info" and "__lock" are the cache's own files in an entry folder: a listed
// file of either name would be overwritten or deleted when the entry is made.
bool ListsReservedName(const std::vector<StreamFileEntry>& directory)
{
    for (const StreamFileEntry& entry : directory)
    {
        if (entry.name == kCacheInfoFileName || entry.name == kCacheLockFileName)
            return true;
    }
    return false;
}

bool FailStorage(const char*& outError, const char* message)
{
    outError = message;
    return false;
}

// Chooses and makes the temporary folder; false with the stream's error
// message in outError. `storage` names a folder that was made even when a
// later step fails, so that the stream deletes it.
[[nodiscard]] bool PrepareDiskCacheStorage(const EngineString& url, const Hash128& version, uint64_t expectedSize,
                                           const std::vector<StreamFileEntry>& directory, EngineString& storage,
                                           const char*& outError)
{
    storage.clear();
    if (ListsReservedName(directory))
        return FailStorage(outError, kDiskCacheErrorReservedName);

    Cache& cache = GetCachingManager().GetCurrentCache();
    const EngineString finalPath = FinalEntryPath(cache, url, version);
    // An older copy is replaced only once the new download is complete (a
    // failed download keeps it), and not at all while a loaded bundle still
    // reads its files: replacing them under it would hand it another
    // version's data.
    if (!finalPath.empty() && DirectoryExists(finalPath.c_str()) &&
        (cache.IsFolderMarkedInUse(finalPath.c_str()) || IsPathInUse(finalPath.c_str())))
        return FailStorage(outError, kDiskCacheErrorRemoveExisting);

    storage = NewTempFolderPath();
    if (cache.GetFreeSpace() < int64_t(expectedSize) && !cache.MakeRoom(expectedSize))
        return FailStorage(outError, kDiskCacheErrorNoSpace);
    // Without a cache folder there is nowhere to move the files to later.
    if (finalPath.empty() || storage.empty() || !CreateDirectory(storage.c_str()))
        return FailStorage(outError, kFileStreamErrorCreateDirectory);
    return true;
}

// Publishes the written folder into the cache; false with the stream's error
// message in outError. `writtenBytes` grows by the info file's size.
[[nodiscard]] bool CompleteDiskCacheStorage(const EngineString& url, const Hash128& version,
                                            const EngineString& storage,
                                            const std::vector<StreamFileEntry>& directory, File& lockFile,
                                            CacheLockFile& folderLock, std::atomic<uint64_t>& writtenBytes,
                                            const char*& outError)
{
    Cache& cache = GetCachingManager().GetCurrentCache();
    cache.EntryPath(EngineString(), true); // makes sure the cache's own folder exists

    CacheFileNameArray names;
    for (const StreamFileEntry& entry : directory)
        names.push_back(entry.name);
    const size_t infoSize = WriteBundleInfo(storage.c_str(), names, Cache::Now());
    if (infoSize == 0)
        return FailStorage(outError, kDiskCacheErrorWriteHeader);
    writtenBytes += infoSize;

    folderLock.Release(false);
    // An empty lock file: Close logs its own failure and nothing is lost.
    (void)lockFile.Close();
    // Best effort: a lock file left behind only marks the folder as in use.
    (void)DeletePath(JoinPath(storage, kCacheLockFileName).c_str());

    const EngineString finalPath = FinalEntryPath(cache, url, version);
    if (finalPath.empty())
        return FailStorage(outError, kDiskCacheErrorMove);
    // Another download of the same URL and version may have landed meanwhile;
    // a folder cannot be moved onto a folder that holds files.
    if (DirectoryExists(finalPath.c_str()) && !cache.DeleteEntryFolder(finalPath.c_str()))
        return FailStorage(outError, kDiskCacheErrorMove);
    if (!MoveIntoCache(storage.c_str(), finalPath.c_str()))
        return FailStorage(outError, kDiskCacheErrorMove);

    for (const StreamFileEntry& entry : directory)
        SetPathFlags(JoinPath(finalPath, entry.name).c_str(), kExcludedFromBackupFlag, kExcludedFromBackupFlag);

    PrintConsoleLog("%s cached to %s\n", URLWithoutUserPart(url).c_str(), finalPath.c_str());
    cache.AddFolder(finalPath.c_str(), writtenBytes.load());
    return true;
}
}

void InstallDiskCacheFileStreamFactory()
{
    SetDiskCacheFileStreamFactory(CreateDiskCacheFileStream);
}

void RemoveDiskCacheFileStreamFactory()
{
    SetDiskCacheFileStreamFactory(nullptr);
}

FileStream* CreateDiskCacheFileStream(bool compressed, const char* cacheURL, const uint32_t version[4])
{
    if (compressed)
        return new CompressedFileStreamDiskCache(cacheURL, version);
    return new UncompressedFileStreamDiskCache(cacheURL, version);
}

template<class Family>
DiskCacheFileStream<Family>::DiskCacheFileStream(const char* url, const uint32_t version[4])
    : m_URL(url != nullptr ? url : "")
    , m_Version(VersionFromWords(version))
{
}

template<class Family>
DiskCacheFileStream<Family>::~DiskCacheFileStream()
{
}

template<>
int DiskCacheFileStream<CompressedFileStreamMemory>::GetKind() const
{
    return kFileStreamCompressedDiskCache;
}

template<>
int DiskCacheFileStream<UncompressedFileStream>::GetKind() const
{
    return kFileStreamUncompressedDiskCache;
}

template<class Family>
bool DiskCacheFileStream<Family>::CreateStorage()
{
    std::vector<StreamFileEntry> directory;
    this->GetDirectory(directory);
    EngineString storage;
    const char* error = nullptr;
    const bool prepared =
        PrepareDiskCacheStorage(m_URL, m_Version, this->GetExpectedSize(), directory, storage, error);
    this->SetStorageDirectory(storage);
    if (!prepared)
    {
        this->SetError(error);
        return false;
    }
    // The lock only keeps clean-ups away; the download goes on without it.
    (void)m_TempFolderLock.Acquire(storage.c_str());
    return true;
}

template<class Family>
bool DiskCacheFileStream<Family>::FinishStorage()
{
    std::vector<StreamFileEntry> directory;
    this->GetDirectory(directory);
    const char* error = nullptr;
    if (!CompleteDiskCacheStorage(m_URL, m_Version, this->GetStorageDirectory(), directory, this->m_LockFile,
                                  m_TempFolderLock, this->m_WrittenBytes, error))
    {
        this->SetError(error);
        return false;
    }
    return true;
}

template class DiskCacheFileStream<CompressedFileStreamMemory>;
template class DiskCacheFileStream<UncompressedFileStream>;
