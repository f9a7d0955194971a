#pragma once
#include "Runtime/Bundles/AssetBundle/AssetBundleStorage.h"
#include "Runtime/Bundles/Cache/CachingInfo.h"
#include "Runtime/Core/Utilities/Hashing/Hash128.h"
#include "Runtime/Core/Utilities/Strings/EngineString.h"

// A folder's "__lock" file, kept open while the folder must not be deleted
// (a loaded bundle's entry, a download being written).
//
// IsPathInUse on this platform asks each file for an exclusive flock, and a
// file that is merely open grants it. So the holder also takes a shared
// flock, which every such probe fails against, in this process or another.
// The cache folders are local, so the descriptor is taken directly rather
// than through a file-system handler, which has no lock operation.
class CacheLockFile
{
public:
    CacheLockFile();
    // Releases without deleting the file.
    ~CacheLockFile();

    // Creates "__lock" in the folder when missing, opens it and takes the
    // shared lock. False (nothing held) when the file cannot be opened or
    // locked. A lock held before is released first.
    [[nodiscard]] bool Acquire(const char* folder);
    // Unlocks and closes; deletes the file on request.
    void Release(bool deleteFile);
    bool IsHeld() const { return m_Descriptor >= 0; }

private:
    CacheLockFile(const CacheLockFile&) = delete;
    CacheLockFile& operator=(const CacheLockFile&) = delete;

    int m_Descriptor;   // -1 while nothing is held
    EngineString m_Path; // the lock file's path while held
};

// What a bundle loaded from the cache holds: the entry's version, its file
// names and folder, and the held "__lock" that keeps every cache (and
// CleanTempFolder, DeleteCacheFolder) from deleting the folder. The bundle
// owns it and calls ReleaseFolderUse before destroying it.
class CachedBundleLock : public AssetBundleCacheEntry
{
public:
    CachedBundleLock(const Hash128& version, const CacheFileNameArray& names, const char* folder);
    // Closes and deletes "__lock".
    ~CachedBundleLock() override;

    EngineString GetFolder() const override { return m_Folder; }
    void GetFileNames(AssetBundleFileNameArray& out) const override;
    // Tells the current cache that the folder is no longer in use.
    void ReleaseFolderUse() override;

    const Hash128& GetVersion() const { return m_Version; }
    bool HoldsLockFile() const { return m_LockFile.IsHeld(); }

private:
    Hash128 m_Version;
    CacheFileNameArray m_Names; // relative to m_Folder, first file first
    EngineString m_Folder;
    CacheLockFile m_LockFile;
};
