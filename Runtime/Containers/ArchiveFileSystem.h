#pragma once
#include <map>
#include <utility>
#include <vector>
#include "Runtime/Core/Threads/Mutex.h"
#include "Runtime/FileSystems/FileSystemHandler.h"

class ArchiveReader;
struct ArchiveNode;

// Serves the nodes of mounted archives as read-only files. A node's path is
// the prefix, one '/', the archive's mount name and the node's name
// ("archive:/CAB-x/CAB-x"); the prefix may stand anywhere in a path. Owned by
// the bundle redirect file system, which forwards every "archive:/" path here
// that has no redirect; it is not mounted in the registry itself.
//
// The handler's mutex guards the archive list and the path map; reads
// through an open file take only the archive reader's own locks. An archive
// must stay mounted while files of it are open.
class ArchiveFileSystem : public ReadOnlyFileSystemHandler
{
public:
    // One trailing '/' of the prefix is dropped: "archive:/" is kept as "archive:".
    explicit ArchiveFileSystem(const char* prefix);
    ~ArchiveFileSystem() override;

    // Registers every node under mount name + node name; a key already
    // registered is taken over by this archive. Mounting an archive again
    // registers its keys again without listing it twice. False for null.
    [[nodiscard]] bool MountArchive(ArchiveReader* archive);
    // Removes the keys of the archive's nodes, whoever they map to now, and
    // the archive. An archive that is not mounted changes nothing. True.
    bool UnmountArchive(ArchiveReader* archive);
    bool HasMountedArchives() const;

    const EngineString& GetPrefix() const { return m_Prefix; }

    // Read mode only; opening for writing is refused and reported.
    [[nodiscard]] bool Open(FileEntry& entry, uint32_t mode, uint32_t flags) override;
    bool Close(FileEntry& entry) override;
    uint64_t Size(const FileEntry& entry) override;

    bool ClaimsPath(const char* path) override;
    EngineString ToAbsolute(const char* path) override;
    bool IsAbsolute(const char* path) override;
    void Bind(FileEntry& entry) override;
    const char* GetName() const override;
    bool GetParentDirectory(const char* path, EngineString& parent) override;
    const char* GetLastPathComponent(const char* path) override;
    bool IsDirectory(const FileEntry& entry) override;
    [[nodiscard]] bool Enumerate(const FileEntry& entry, dynamic_array<FileEntryInfo>& list, bool recursive, uint32_t* reserved,
                   uint32_t flags) override;
    bool Exists(const FileEntry& entry) override;

private:
    ArchiveFileSystem(const ArchiveFileSystem&) = delete;
    ArchiveFileSystem& operator=(const ArchiveFileSystem&) = delete;

    typedef std::pair<ArchiveReader*, const ArchiveNode*> Location;

    // The key of a path: the text after the first occurrence of the prefix
    // and one '/' that follows it; the whole path when the prefix does not occur.
    const char* KeyOf(const char* path) const;
    // Under m_Mutex.
    [[nodiscard]] bool Resolve(const char* path, Location& location) const;

    EngineString m_Prefix;
    std::vector<ArchiveReader*> m_Archives; // not owned, in mount order
    mutable Mutex m_Mutex;
    std::map<EngineString, Location> m_Paths; // byte-wise key order
};
