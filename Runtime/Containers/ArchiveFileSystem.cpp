/*
 * Maps paths to the nodes of mounted archives and opens them as read-only files. Mounting fills an
 * ordered map whose keys carry no prefix; lookups strip the prefix from a path and search for the
 * rest. Open puts an ArchiveReadFile into the entry, which Size and Close then use, while other
 * lookups go back to the map under the mutex. Enumerate relies on the map's order to collect a
 * directory's descendants in one forward walk.
 */
#include "Runtime/Containers/ArchiveFileSystem.h"
#include <algorithm>
#include <cstring>
#include "Runtime/Containers/ArchiveReadFile.h"
#include "Runtime/Containers/ArchiveReader.h"
#include "Runtime/Core/Utilities/Files/PathNameUtility.h"
#include "Runtime/FileSystems/FileEntry.h"

static ArchiveReadFile* OpenFileOf(const FileEntry& entry)
{
    // Mirrors the cast in Open, which stores the file as an IFile pointer; both places must use
    // the same base type.
    return static_cast<ArchiveReadFile*>(static_cast<IFile*>(entry.file));
}

ArchiveFileSystem::ArchiveFileSystem(const char* prefix)
    : m_Prefix(prefix != nullptr ? prefix : "")
{
    if (!m_Prefix.empty() && m_Prefix.back() == '/')
        m_Prefix.pop_back();
}

ArchiveFileSystem::~ArchiveFileSystem()
{
}

bool ArchiveFileSystem::MountArchive(ArchiveReader* archive)
{
    if (archive == nullptr)
        return false;
    MutexAutoLock lock(m_Mutex);
    if (std::find(m_Archives.begin(), m_Archives.end(), archive) == m_Archives.end())
        m_Archives.push_back(archive);
    // No separator is added between the two names, so for the path "archive:/CAB-x/CAB-x" the
    // mount name has to be "CAB-x/".
    const EngineString& mountName = archive->GetMountName();
    // The map keeps pointers into the reader's node list, so that list must neither move nor
    // change until the archive is unmounted.
    for (const ArchiveNode& node : archive->GetNodes())
        m_Paths[mountName + node.name] = Location(archive, &node);
    return true;
}

bool ArchiveFileSystem::UnmountArchive(ArchiveReader* archive)
{
    MutexAutoLock lock(m_Mutex);
    std::vector<ArchiveReader*>::iterator it = std::find(m_Archives.begin(), m_Archives.end(), archive);
    if (it == m_Archives.end())
        return true;
    const EngineString& mountName = archive->GetMountName();
    for (const ArchiveNode& node : archive->GetNodes())
        m_Paths.erase(mountName + node.name);
    m_Archives.erase(it);
    return true;
}

bool ArchiveFileSystem::HasMountedArchives() const
{
    MutexAutoLock lock(m_Mutex);
    return !m_Archives.empty();
}

const char* ArchiveFileSystem::KeyOf(const char* path) const
{
    // The result points into path and lives no longer than it. With prefix "archive:",
    // "archive:/CAB-x/a" leaves "/CAB-x/a" and then "CAB-x/a".
    const char* found = strstr(path, m_Prefix.c_str());
    if (found == nullptr)
        return path;
    const char* rest = found + m_Prefix.size();
    if (*rest == '/')
        ++rest;
    return rest;
}

bool ArchiveFileSystem::Resolve(const char* path, Location& location) const
{
    // The match is exact, byte for byte: a different case or a trailing '/' misses. A miss leaves
    // location unchanged.
    std::map<EngineString, Location>::const_iterator it = m_Paths.find(EngineString(KeyOf(path)));
    if (it == m_Paths.end())
        return false;
    location = it->second;
    return true;
}

bool ArchiveFileSystem::Open(FileEntry& entry, uint32_t mode, uint32_t)
{
    if (IsWritingOpenMode(mode))
        return RefuseWrite("Open for writing", entry.path);
    // The mode must equal the read permission exactly; a further bit makes the open fail without a
    // report.
    if (mode != kFileReadPermission)
        return false;
    MutexAutoLock lock(m_Mutex);
    Location location;
    // Resolving comes before the delete, so a failed reopen leaves the entry's earlier file in
    // place.
    if (!Resolve(entry.path, location))
        return false;
    delete OpenFileOf(entry); // an entry opened again does not strand its first file
    entry.file = static_cast<IFile*>(new ArchiveReadFile(*location.first, *location.second));
    entry.handler = this;
    entry.accessorHandler = this;
    return true;
}

bool ArchiveFileSystem::Close(FileEntry& entry)
{
    ArchiveReadFile* file = OpenFileOf(entry);
    // False when no file is open, so a second Close fails harmlessly. The handlers stay set after
    // a close, and the entry can still be queried by path.
    if (file == nullptr)
        return false;
    delete file;
    entry.file = nullptr;
    entry.error = 0;
    return true;
}

uint64_t ArchiveFileSystem::Size(const FileEntry& entry)
{
    ArchiveReadFile* file = OpenFileOf(entry);
    // An open file answers without the handler's mutex. Otherwise the path is looked up, and 0 can
    // mean an unknown path as well as an empty node.
    if (file != nullptr)
        return file->Size();
    MutexAutoLock lock(m_Mutex);
    Location location;
    return Resolve(entry.path, location) ? location.second->size : 0;
}

bool ArchiveFileSystem::ClaimsPath(const char* path)
{
    return strstr(path, m_Prefix.c_str()) != nullptr;
}

EngineString ArchiveFileSystem::ToAbsolute(const char* path)
{
    return JoinPath(m_Prefix, path);
}

bool ArchiveFileSystem::IsAbsolute(const char* path)
{
    // Stricter than ClaimsPath: here the prefix must stand at the start, not just somewhere in the
    // path.
    return strncmp(path, m_Prefix.c_str(), m_Prefix.size()) == 0;
}

void ArchiveFileSystem::Bind(FileEntry& entry)
{
    entry.handler = this;
    entry.accessorHandler = this;
}

const char* ArchiveFileSystem::GetName() const
{
    return "Archive";
}

bool ArchiveFileSystem::GetParentDirectory(const char* path, EngineString& parent)
{
    const char* slash = strrchr(path, '/');
    // parent is written even when the result is false. For "archive:/CAB-x/a" it becomes
    // "archive:/CAB-x", and the result is true only if "CAB-x" is itself a registered key.
    parent = slash != nullptr ? EngineString(path, static_cast<size_t>(slash - path)) : EngineString();
    MutexAutoLock lock(m_Mutex);
    Location location;
    return Resolve(parent.c_str(), location);
}

// The name after the last '/': a directory copy names its children with it.
const char* ArchiveFileSystem::GetLastPathComponent(const char* path)
{
    const char* slash = strrchr(path, '/');
    return slash != nullptr ? slash + 1 : path;
}

bool ArchiveFileSystem::IsDirectory(const FileEntry& entry)
{
    MutexAutoLock lock(m_Mutex);
    Location location;
    return Resolve(entry.path, location) && (location.second->flags & kArchiveNodeDirectory) != 0;
}

bool ArchiveFileSystem::Enumerate(const FileEntry& entry, dynamic_array<FileEntryInfo>& list, bool recursive,
                                  uint32_t*, uint32_t flags)
{
    const bool absolute = IsAbsolute(entry.path);
    EngineString directory(KeyOf(entry.path));
    // Keys of directories are looked up without a trailing '/', so "CAB-x/" has to become "CAB-x"
    // first.
    if (!directory.empty() && directory.back() == '/')
        directory.pop_back();

    MutexAutoLock lock(m_Mutex);
    std::map<EngineString, Location>::const_iterator it = m_Paths.begin();
    // An empty key means the root: the walk starts at the first key and succeeds even with nothing
    // mounted. Other directories must be nodes themselves.
    if (!directory.empty())
    {
        it = m_Paths.find(directory);
        if (it == m_Paths.end())
            return false;
        ++it;
    }
    // Children of d are the keys that start with d + '/'. Keys that start
    // with d but go on otherwise ("d-2" sorts before "d/x") are siblings:
    // skipped, not listed; the first key that does not start with d ends the walk.
    const size_t childStart = directory.empty() ? 0 : directory.size() + 1;
    for (; it != m_Paths.end(); ++it)
    {
        const EngineString& key = it->first;
        if (key.compare(0, directory.size(), directory) != 0)
            break;
        if (!directory.empty() && (key.size() <= directory.size() || key[directory.size()] != '/'))
            continue;
        // For directory "CAB-x" childStart is 6: "CAB-x/a" has no '/' from there on and is listed,
        // while "CAB-x/a/b" has one at 7 and is skipped.
        if (!recursive && key.find('/', childStart) != EngineString::npos)
            continue;
        // Results take the form of the request: prefixed for an absolute path, bare keys
        // otherwise.
        const EngineString listed = absolute ? m_Prefix + "/" + key : key;
        FileEntryInfo* added = AppendListedPath(list, listed.data(), listed.size());
        if (added == nullptr)
            continue;
        FileEntryInfo& info = *added;
        info.isDirectory = (it->second.second->flags & kArchiveNodeDirectory) != 0;
        info.modificationTime = ClearedDateTime();
        info.isSymLink = false;
        info.isHidden = false;
        // The flags are tested against the completed info, so the entry is appended first and
        // taken off again if they exclude it.
        if (IsLeftOutByEnumerateFlags(info, flags))
            list.pop_back();
    }
    return true;
}

bool ArchiveFileSystem::Exists(const FileEntry& entry)
{
    MutexAutoLock lock(m_Mutex);
    Location location;
    return Resolve(entry.path, location);
}
