#pragma once
#include <cstdint>
#include "Runtime/Bundles/Cache/CachedBundleLock.h"
#include "Runtime/Containers/CompressedFileStream.h"
#include "Runtime/Containers/UncompressedFileStream.h"
#include "Runtime/Core/Utilities/Hashing/Hash128.h"
#include "Runtime/Core/Utilities/Strings/EngineString.h"

// The disk-cache variants of the file streams: a download made for the
// download cache writes its files into a fresh temporary folder ("Temp/<id>"
// under the cache root) and, once every file is written and checked, moves
// that folder into the current cache under the name its URL and version give,
// writes the entry's "__info" and counts the bytes in the cache.
//
// Until the move, the temporary folder is the stream's storage directory:
// a stream destroyed earlier (cancelled or failed) deletes it with what was
// written. While writing, the folder's "__lock" is also held with a shared
// flock, so that another process cleaning the temporary folder sees it in use.
//
// Both run on the web stream's decompression thread; the cache calls take the
// cache's own lock.

// One variant per file-stream family; both share everything but the family.
template<class Family>
class DiskCacheFileStream : public Family
{
public:
    DiskCacheFileStream(const char* url, const uint32_t version[4]);
    ~DiskCacheFileStream() override;

    int GetKind() const override;
    const EngineString& GetURL() const { return m_URL; }
    const Hash128& GetVersion() const { return m_Version; }

protected:
    [[nodiscard]] bool CreateStorage() override;
    [[nodiscard]] bool FinishStorage() override;

private:
    EngineString m_URL;
    Hash128 m_Version;              // all zero: no version
    CacheLockFile m_TempFolderLock; // held from CreateStorage until the move
};

// Defined for these two families only.
typedef DiskCacheFileStream<CompressedFileStreamMemory> CompressedFileStreamDiskCache;
typedef DiskCacheFileStream<UncompressedFileStream> UncompressedFileStreamDiskCache;

// The web stream's factory for streams with a cache URL; installed at
// start-up (SetDiskCacheFileStreamFactory).
FileStream* CreateDiskCacheFileStream(bool compressed, const char* cacheURL, const uint32_t version[4]);

// Messages of the disk-cache storage.
#define kDiskCacheErrorRemoveExisting "Couldn't remove existing cached file."
#define kDiskCacheErrorNoSpace "Not enough space in cache to write file."
#define kDiskCacheErrorWriteHeader "Couldn't write cache header file."
#define kDiskCacheErrorMove "Couldn't move cache data into place."
// The container lists a file whose name the cache keeps for itself.
#define kDiskCacheErrorReservedName "Couldn't store the download in the cache: it lists a file named __info or __lock."

// Runtime start-up and shutdown; registered by the module (see Core/Startup/EngineModules.def).
void InstallDiskCacheFileStreamFactory();
void RemoveDiskCacheFileStreamFactory();
