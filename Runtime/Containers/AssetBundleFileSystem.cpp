#include "Runtime/Containers/AssetBundleFileSystem.h"
#include <cstring>
#include <functional>
#include <string_view>
#include "Runtime/Containers/ArchiveFileSystem.h"
#include "Runtime/Core/Utilities/Files/PathNameUtility.h"
#include "Runtime/FileSystems/FileEntry.h"
#include "Runtime/FileSystems/FileSystem.h"
#include "Runtime/FileSystems/LocalFileSystemHandler.h"

namespace
{
const char kArchivePathPrefix[] = "archive:/";
const char kReservedRedirectKey[] = "<>";
// Redirects whose targets are again "archive:/" paths are followed this many
// times; a longer chain is taken for a cycle and binds like a missing file.
const int kMaxRedirectHops = 8;

FileSystemHandler* LocalHandlerOrNull()
{
    return IsFileSystemCreated() ? GetFileSystem().GetLocalFileSystem() : nullptr;
}
} // namespace

AssetBundleFileSystem::AssetBundleFileSystem(const char* prefix)
    : m_Prefix(prefix != nullptr ? prefix : "")
    , m_Archives(nullptr)
    , m_IsMounted(false)
{
}

AssetBundleFileSystem::~AssetBundleFileSystem()
{
    // The registry must not keep a pointer to a handler that is gone.
    if (m_IsMounted && IsFileSystemCreated())
        GetFileSystem().Unmount(this);
    m_IsMounted = false;
    delete m_Archives;
}

size_t AssetBundleFileSystem::KeyHash::operator()(const EngineString& key) const noexcept
{
    return std::hash<std::string_view>()(std::string_view(key.data(), key.size()));
}

EngineString AssetBundleFileSystem::GetKey(const char* path) const
{
    if (path == nullptr)
        return EngineString();
    if (strncmp(path, m_Prefix.c_str(), m_Prefix.size()) == 0)
        path += m_Prefix.size();
    while (*path == '/')
        ++path;
    return EngineString(path);
}

bool AssetBundleFileSystem::IsReservedKey(const EngineString& key)
{
    return key.empty() || key == kReservedRedirectKey;
}

bool AssetBundleFileSystem::IsMounted() const
{
    MutexAutoLock lock(m_Mutex);
    return m_IsMounted;
}

bool AssetBundleFileSystem::GetRedirect(const char* path, EngineString& target) const
{
    const EngineString key = GetKey(path);
    MutexAutoLock lock(m_Mutex);
    std::unordered_map<EngineString, EngineString, KeyHash>::const_iterator it = m_Redirects.find(key);
    if (it == m_Redirects.end())
        return false;
    target = it->second;
    return true;
}

ArchiveFileSystem* AssetBundleFileSystem::GetArchiveFileSystem() const
{
    MutexAutoLock lock(m_Mutex);
    return HasArchivesLocked() ? m_Archives : nullptr;
}

bool AssetBundleFileSystem::HasArchivesLocked() const
{
    return m_Archives != nullptr && m_Archives->HasMountedArchives();
}

void AssetBundleFileSystem::MountInRegistry()
{
    if (m_IsMounted || !IsFileSystemCreated())
        return;
    GetFileSystem().Mount(this);
    m_IsMounted = true;
}

bool AssetBundleFileSystem::AddRedirect(const char* path, const char* target)
{
    const EngineString key = GetKey(path);
    if (IsReservedKey(key))
        return false;
    MutexAutoLock lock(m_Mutex);
    MountInRegistry();
    m_Redirects[key] = target != nullptr ? target : "";
    return true;
}

void AssetBundleFileSystem::RemoveRedirect(const char* path)
{
    const EngineString key = GetKey(path);
    MutexAutoLock lock(m_Mutex);
    m_Redirects.erase(key);
    CleanupLocked();
}

bool AssetBundleFileSystem::MountArchive(ArchiveReader* archive)
{
    MutexAutoLock lock(m_Mutex);
    MountInRegistry();
    if (m_Archives == nullptr)
        m_Archives = new ArchiveFileSystem(m_Prefix.c_str());
    const bool mounted = m_Archives->MountArchive(archive);
    if (!mounted)
        CleanupLocked();
    return mounted;
}

void AssetBundleFileSystem::UnmountArchive(ArchiveReader* archive)
{
    MutexAutoLock lock(m_Mutex);
    if (m_Archives != nullptr)
        m_Archives->UnmountArchive(archive);
    CleanupLocked();
}

void AssetBundleFileSystem::Cleanup()
{
    MutexAutoLock lock(m_Mutex);
    CleanupLocked();
}

void AssetBundleFileSystem::CleanupLocked()
{
    if (!m_IsMounted || !m_Redirects.empty() || HasArchivesLocked())
        return;
    if (IsFileSystemCreated())
        GetFileSystem().Unmount(this);
    m_IsMounted = false;
}

void AssetBundleFileSystem::Bind(FileEntry& entry)
{
    for (int hop = 0; hop < kMaxRedirectHops; ++hop)
    {
        EngineString target;
        if (!GetRedirect(entry.path, target))
        {
            {
                MutexAutoLock lock(m_Mutex);
                if (HasArchivesLocked())
                {
                    m_Archives->Bind(entry);
                    return;
                }
            }
            FileSystemHandler* local = LocalHandlerOrNull();
            if (local != nullptr)
                local->Bind(entry);
            return;
        }
        entry.SetPathText(target.c_str());
        if (!IsFileSystemCreated())
            return;
        FileSystemHandler* handler = GetFileSystem().FindHandler(entry.path);
        if (handler != this)
        {
            handler->Bind(entry);
            return;
        }
    }
    // A cycle of redirects: nothing serves the path.
    FileSystemHandler* local = LocalHandlerOrNull();
    if (local != nullptr)
        local->Bind(entry);
}

// Entries never stay bound to this handler, so the byte operations and the
// path queries have nothing to work on.

bool AssetBundleFileSystem::Open(FileEntry&, uint32_t, uint32_t)
{
    return false;
}

bool AssetBundleFileSystem::Close(FileEntry&)
{
    return false;
}

uint64_t AssetBundleFileSystem::Size(const FileEntry&)
{
    return 0;
}

bool AssetBundleFileSystem::ClaimsPath(const char* path)
{
    return IsAbsolute(path);
}

EngineString AssetBundleFileSystem::ToAbsolute(const char* path)
{
    if (IsAbsolute(path))
        return EngineString(path);
    return JoinPath(m_Prefix, path);
}

bool AssetBundleFileSystem::IsAbsolute(const char* path)
{
    return strncmp(path, m_Prefix.c_str(), m_Prefix.size()) == 0;
}

const char* AssetBundleFileSystem::GetName() const
{
    return "ArchiveRedirect";
}

bool AssetBundleFileSystem::GetParentDirectory(const char*, EngineString& parent)
{
    parent.clear();
    return false;
}

// An empty text inside the path: never null, so callers can use it.
const char* AssetBundleFileSystem::GetLastPathComponent(const char* path)
{
    return path + strlen(path);
}

bool AssetBundleFileSystem::IsDirectory(const FileEntry&)
{
    return false;
}

bool AssetBundleFileSystem::Enumerate(const FileEntry&, dynamic_array<FileEntryInfo>&, bool, uint32_t*, uint32_t)
{
    return false;
}

bool AssetBundleFileSystem::Exists(const FileEntry&)
{
    return false;
}

// ---------------------------------------------------------------------------

static AssetBundleFileSystem* s_AssetBundleFileSystem = nullptr;

static Mutex& SingletonLock()
{
    static Mutex s_Lock;
    return s_Lock;
}

AssetBundleFileSystem* GetAssetBundleFileSystem()
{
    MutexAutoLock lock(SingletonLock());
    if (s_AssetBundleFileSystem == nullptr)
        s_AssetBundleFileSystem = new AssetBundleFileSystem(kArchivePathPrefix);
    return s_AssetBundleFileSystem;
}

void DestroyAssetBundleFileSystem()
{
    MutexAutoLock lock(SingletonLock());
    delete s_AssetBundleFileSystem; // unmounts itself while the registry still exists
    s_AssetBundleFileSystem = nullptr;
}

