/*
 * Keeps a cached bundle's folder from being deleted by holding a shared flock on a lock file
 * inside it. The bundle's lock object takes the flock when constructed and gives it up, with the
 * file, when destroyed. The descriptor is the whole state: -1 means nothing is held, so releasing
 * twice is harmless.
 */
#include "Runtime/Bundles/Cache/CachedBundleLock.h"
#include "Runtime/Containers/FileStream.h"
#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>
#include "Runtime/Bundles/Cache/Cache.h"
#include "Runtime/Bundles/Cache/CachingManager.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Utilities/Files/PathNameUtility.h"
#include "Runtime/Core/Utilities/Strings/Word.h"

namespace
{
}

CacheLockFile::CacheLockFile()
    : m_Descriptor(-1)
{
}

CacheLockFile::~CacheLockFile()
{
    Release(false);
}

bool CacheLockFile::Acquire(const char* folder)
{
    // Without this a second Acquire would overwrite the descriptor and leak the old lock.
    Release(false);
    const EngineString path = JoinPath(folder != nullptr ? folder : "", kCacheLockFileName);
    // Created empty when missing, never cut: another holder may be using it.
    const int descriptor = open(path.c_str(), O_RDONLY | O_CREAT | O_CLOEXEC, 0644);
    if (descriptor < 0)
        return false;
    int result;
    // A signal can interrupt the wait for an exclusive holder, so EINTR retries; other errors give
    // up.
    do
        result = flock(descriptor, LOCK_SH);
    while (result != 0 && errno == EINTR);
    if (result != 0)
    {
        close(descriptor);
        return false;
    }
    m_Descriptor = descriptor;
    m_Path = path;
    return true;
}

void CacheLockFile::Release(bool deleteFile)
{
    if (m_Descriptor < 0)
        return;
    flock(m_Descriptor, LOCK_UN);
    close(m_Descriptor);
    // After the owner's Release(true), the member's own destructor calls Release(false), sees -1
    // and returns.
    m_Descriptor = -1;
    if (deleteFile)
        unlink(m_Path.c_str());
    m_Path.clear();
}

CachedBundleLock::CachedBundleLock(const Hash128& version, const CacheFileNameArray& names, const char* folder)
    : m_Version(version)
    , m_Names(names)
    , m_Folder(folder != nullptr ? folder : "")
{
    // Failure is not fatal: the object still serves names and folder, and HoldsLockFile reports
    // false.
    if (!m_LockFile.Acquire(m_Folder.c_str()))
        WarningString(Format("Could not lock the cache folder '%s'; only this process's cache keeps it while the "
                             "AssetBundle is loaded.", m_Folder.c_str()).c_str());
}

CachedBundleLock::~CachedBundleLock()
{
    m_LockFile.Release(true);
}

void CachedBundleLock::GetFileNames(AssetBundleFileNameArray& out) const
{
    out.assign(m_Names.begin(), m_Names.end());
}

void CachedBundleLock::ReleaseFolderUse()
{
    // At shutdown the manager may be gone already; nothing is then in use.
    if (CachingManager* manager = GetCachingManagerPtr())
        manager->GetCurrentCache().MarkFolderUnused(m_Folder.c_str());
}
