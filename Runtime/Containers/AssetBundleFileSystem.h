#pragma once
#include <unordered_map>
#include "Runtime/Core/Threads/Mutex.h"
#include "Runtime/FileSystems/FileSystemHandler.h"

class ArchiveFileSystem;
class ArchiveReader;

// The one handler of every "archive:/" path. A path with a registered
// redirect is rewritten to its target (a file a download unpacked into
// memory or onto disk) and bound to the target's handler; any other path
// goes to the archive file system owned here, into which opened bundle
// archives are mounted. Entries never stay bound to this handler.
//
// It sits in the registry only while it has something to serve: the first
// redirect or archive mounts it, and it is unmounted once the last redirect
// is removed and the last archive unmounted.
//
// Redirect keys: the path with the prefix (when it starts with it) and all
// following '/' removed; compared exactly, case included. The empty key and
// "<>" are reserved and never become keys.
//
// Its own mutex serialises the redirect map, the archive handler and
// mounting against binding on other threads. Lock order: this mutex, then
// the registry's; the registry calls ClaimsPath and IsAbsolute under its
// lock, and they take none. It is not held while the handler of a redirect
// target binds an entry.
//
// The archive handler is made by the first mounted archive and then kept,
// empty, when the last archive goes (it counts as absent): entries bound to
// it call it when they are destroyed, so it lives as long as this object.
class AssetBundleFileSystem : public ReadOnlyFileSystemHandler
{
public:
    explicit AssetBundleFileSystem(const char* prefix);
    // Unmounts itself from the registry when mounted; deletes the archive handler.
    ~AssetBundleFileSystem() override;

    // Stores `target` under the key of `path` (replacing an earlier one) and
    // mounts this handler. False, changing nothing, for a reserved key.
    bool AddRedirect(const char* path, const char* target);
    // Removes the redirect of the key when there is one, then Cleanup().
    void RemoveRedirect(const char* path);
    // Mounts this handler, makes the archive handler when there is none and
    // mounts the archive into it; Cleanup() when that fails. Its answer.
    [[nodiscard]] bool MountArchive(ArchiveReader* archive);
    // Unmounts the archive from the archive handler, then Cleanup().
    void UnmountArchive(ArchiveReader* archive);
    // Unmounts this handler from the registry when it holds no redirect and
    // no archive.
    void Cleanup();

    // The key of a path, as described above.
    EngineString GetKey(const char* path) const;
    bool IsMounted() const;
    // The redirect target of a key's path, or false.
    bool GetRedirect(const char* path, EngineString& target) const;
    // The archive handler; null while no archive is mounted.
    ArchiveFileSystem* GetArchiveFileSystem() const;
    const EngineString& GetPrefix() const { return m_Prefix; }

    // Entries never stay bound here, so nothing is ever open: Open and Close
    // answer false, Size 0, and the read operations find no open file.
    [[nodiscard]] bool Open(FileEntry& entry, uint32_t mode, uint32_t flags) override;
    bool Close(FileEntry& entry) override;
    uint64_t Size(const FileEntry& entry) override;

    // The path begins with the prefix.
    bool ClaimsPath(const char* path) override;
    EngineString ToAbsolute(const char* path) override;
    bool IsAbsolute(const char* path) override;
    // Rewrites a redirected path to its target and lets the target's handler
    // bind it; otherwise the archive handler binds it, or the local handler
    // while no archive is mounted (where the file then does not exist).
    void Bind(FileEntry& entry) override;
    const char* GetName() const override;
    bool GetParentDirectory(const char* path, EngineString& parent) override;
    const char* GetLastPathComponent(const char* path) override;
    bool IsDirectory(const FileEntry& entry) override;
    [[nodiscard]] bool Enumerate(const FileEntry& entry, dynamic_array<FileEntryInfo>& list, bool recursive, uint32_t* reserved,
                   uint32_t flags) override;
    bool Exists(const FileEntry& entry) override;

private:
    AssetBundleFileSystem(const AssetBundleFileSystem&) = delete;
    AssetBundleFileSystem& operator=(const AssetBundleFileSystem&) = delete;

    static bool IsReservedKey(const EngineString& key);
    // Under m_Mutex.
    void MountInRegistry();
    void CleanupLocked();
    bool HasArchivesLocked() const;

    // Byte-exact keys: the hash of the text as a std::string_view.
    struct KeyHash
    {
        size_t operator()(const EngineString& key) const noexcept;
    };

    EngineString m_Prefix; // "archive:/" for the singleton; kept as given
    std::unordered_map<EngineString, EngineString, KeyHash> m_Redirects; // key -> target path
    ArchiveFileSystem* m_Archives; // owned; null until the first archive, then kept
    bool m_IsMounted;              // in the registry's mounted list
    mutable Mutex m_Mutex;
};

// The process-wide instance, made on first use with the prefix "archive:/"
// and destroyed at runtime shutdown (before the registry).
AssetBundleFileSystem* GetAssetBundleFileSystem();

// Runtime start-up and shutdown; registered by the module (see Core/Startup/EngineModules.def).
void DestroyAssetBundleFileSystem();
