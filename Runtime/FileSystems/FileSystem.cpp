/*
 * Decides which handler serves a path and builds copying, moving, deleting and directory creation
 * on top of the handlers. Mounted handlers are asked from the newest to the oldest, and the local
 * handler takes what none of them claims. FileEntry reaches this choice through FindHandler, so an
 * entry is already bound when it arrives at Copy, Move or Delete. One lock guards the mounted list
 * and the current directory. CreateFileSystem has to run before GetFileSystem is used, and it also
 * routes the core file services here.
 */
#include "Runtime/FileSystems/FileSystem.h"
#include <cstring>
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Core/Threads/Mutex.h"
#include "Runtime/Core/Utilities/Files/FileSystemServices.h"
#include "Runtime/Core/Utilities/Strings/Word.h"
#include "Runtime/FileSystems/FileAccessor.h"
#include "Runtime/FileSystems/FileEntry.h"
#include "Runtime/FileSystems/FileHelpers.h"
#include "Runtime/FileSystems/LocalFileSystemiPhone.h"
#include "Runtime/FileSystems/MemoryFileSystem.h"

// Owned: made by CreateFileSystem, deleted by DestroyFileSystem, null outside that span.
static FileSystem* s_FileSystem = nullptr;

// Guards the mounted list and the current directory. Made at the first path
// resolved and never destroyed: a process that ends without an engine
// shutdown still has its file reader resolving paths while static objects
// are destroyed.
static Mutex& RegistryLock()
{
    static Mutex* s_Lock = new Mutex();
    return *s_Lock;
}

// Process-wide, not part of the registry: it outlives a destroyed registry
// (as the empty text).
static char s_CurrentDirectory[kFileEntryPathCapacity] = "";

// The memory handler exists from the start but serves no path until MountMemoryFileSystem puts it
// on the list.
FileSystem::FileSystem()
    : m_LocalHandler(new LocalFileSystemiPhone())
    , m_MemoryHandler(new MemoryFileSystem(kMemoryFileSystemPrefix))
    , m_Mounted(kMemFile)
{
}

// Only these two handlers are owned. Others that were mounted stay with whoever mounted them.
FileSystem::~FileSystem()
{
    delete m_MemoryHandler;
    delete m_LocalHandler;
}

FileSystemHandler* FileSystem::FindHandler(const char* path)
{
    MutexAutoLock lock(RegistryLock());
    // Counts down without going below zero: three handlers are visited as 2, 1, 0, and an empty
    // list not at all. Going backwards lets a later mount take paths from an earlier one.
    for (size_t i = m_Mounted.size(); i-- > 0;)
        if (m_Mounted[i]->ClaimsPath(path))
            return m_Mounted[i];
    return m_LocalHandler;
}

void FileSystem::Mount(FileSystemHandler* handler)
{
    if (handler == nullptr)
        return;
    MutexAutoLock lock(RegistryLock());
    m_Mounted.push_back(handler);
}

void FileSystem::Unmount(FileSystemHandler* handler)
{
    MutexAutoLock lock(RegistryLock());
    // Backwards, so that erasing an element does not shift those still to be visited. A handler
    // mounted twice is removed twice, and it is not deleted.
    for (size_t i = m_Mounted.size(); i-- > 0;)
        if (m_Mounted[i] == handler)
            m_Mounted.erase(m_Mounted.begin() + i);
}

FileSystemHandler* FileSystem::MountMemoryFileSystem()
{
    MutexAutoLock lock(RegistryLock());
    if (m_MemoryHandler == nullptr)
        return nullptr;
    // Mounting again changes nothing: the handler keeps its place in the list and is not added
    // twice.
    for (size_t i = 0; i < m_Mounted.size(); ++i)
        if (m_Mounted[i] == m_MemoryHandler)
            return m_MemoryHandler;
    m_Mounted.push_back(m_MemoryHandler);
    return m_MemoryHandler;
}

// Takes ownership of `handler`, which is not mounted by this call; null leaves no memory handler.
// Entries bound to the previous one must be gone by now, because their destructors still call its
// Unbind.
void FileSystem::SetMemoryFileSystem(FileSystemHandler* handler)
{
    FileSystemHandler* previous;
    {
        MutexAutoLock lock(RegistryLock());
        previous = m_MemoryHandler;
        m_MemoryHandler = handler;
    }
    // Runs after the lock is released, since Unmount takes it itself. Unmounting before the delete
    // keeps FindHandler from reaching a deleted handler. Passing the current handler again deletes
    // nothing.
    if (previous != nullptr && previous != handler)
    {
        Unmount(previous);
        delete previous;
    }
}

bool FileSystem::IsAbsolute(const char* path)
{
    {
        MutexAutoLock lock(RegistryLock());
        for (size_t i = 0; i < m_Mounted.size(); ++i)
            if (m_Mounted[i]->IsAbsolute(path))
                return true;
    }
    return m_LocalHandler->IsAbsolute(path);
}

EngineString FileSystem::ToAbsolute(const char* path)
{
    {
        MutexAutoLock lock(RegistryLock());
        // A path that a mounted handler calls absolute is returned unchanged.
        for (size_t i = 0; i < m_Mounted.size(); ++i)
            if (m_Mounted[i]->IsAbsolute(path))
                return EngineString(path);
    }
    // Asked outside the lock, because GetCurrentDirectory takes the same lock and resolving a
    // relative path may need it.
    return m_LocalHandler->ToAbsolute(path);
}

EngineString FileSystem::GetCurrentDirectory() const
{
    return ::GetCurrentDirectory();
}

EngineString FileSystem::SetCurrentDirectory(const char* path)
{
    return ::SetCurrentDirectory(path);
}

EngineString GetCurrentDirectory()
{
    MutexAutoLock lock(RegistryLock());
    return EngineString(s_CurrentDirectory);
}

EngineString SetCurrentDirectory(const char* path)
{
    MutexAutoLock lock(RegistryLock());
    // Copied before the buffer is overwritten, so the caller can restore it later.
    EngineString previous(s_CurrentDirectory);
    if (path == nullptr)
        path = "";
    size_t length = strlen(path);
    if (length > kFileEntryPathCapacity - 1)
        length = kFileEntryPathCapacity - 1;
    memmove(s_CurrentDirectory, path, length);
    s_CurrentDirectory[length] = '\0';
    return previous;
}

bool FileSystem::Delete(const char* path, bool recursive)
{
    FileEntry entry(path);
    return Delete(entry, recursive);
}

bool FileSystem::Delete(FileEntry& entry, bool recursive)
{
    if (entry.handler == nullptr)
        return false;
    const bool result = entry.handler->Delete(entry, recursive);
    // Once the last item is gone the memory handler leaves the list, so its paths fall to the
    // other handlers until it is mounted again. The delete's own answer is returned either way.
    if (m_MemoryHandler != nullptr && entry.handler == m_MemoryHandler && MemoryHandlerHoldsOnlyRoot())
        Unmount(m_MemoryHandler); // it stays alive and can be mounted again
    return result;
}

bool FileSystem::MemoryHandlerHoldsOnlyRoot()
{
    FileEntry root;
    root.SetPathText(kMemoryFileSystemPrefix);
    // Bound directly and not through Set: the registry would pick another handler if this one is
    // not mounted, and the wrong tree would be listed.
    m_MemoryHandler->Bind(root);
    dynamic_array<FileEntryInfo> list(kMemFile);
    uint32_t reserved = 0;
    // A failed listing proves nothing about the contents, so the handler stays mounted.
    if (!m_MemoryHandler->Enumerate(root, list, true, &reserved, 0))
        return false;
    return list.empty();
}

bool FileSystem::Enumerate(const char* path, dynamic_array<FileEntryInfo>& list, bool recursive, uint32_t flags)
{
    FileEntry entry;
    // Backslashes are kept, so the handler sees the path exactly as the caller wrote it.
    entry.SetVerbatim(path);
    if (entry.handler == nullptr)
        return false;
    uint32_t reserved = 0;
    return entry.handler->Enumerate(entry, list, recursive, &reserved, flags);
}

bool FileSystem::CreateAsDirectory(FileEntry& entry)
{
    return entry.handler != nullptr && entry.handler->CreateAsDirectory(entry);
}

bool FileSystem::CreateDirectoryTree(const char* path)
{
    if (path == nullptr)
        return false;
    std::vector<EngineString> components = SplitText(path, strlen(path), '/');
    if (IsAbsolute(path))
    {
        // An absolute path is first tried in a single call; the walk below runs only if the
        // handler refuses it.
        FileEntry whole(path);
        if (whole.CreateAsDirectory())
            return true;
        components.insert(components.begin(), EngineString("/"));
    }
    // Levels that exist already fail to be created; only the final state
    // tells whether the tree is there.
    EngineString text;
    // For "a/b/c" this tries "a", then "a/b", then "a/b/c". The test for a trailing slash makes
    // "/" followed by "a" into "/a" and not "//a".
    for (size_t i = 0; i < components.size(); ++i)
    {
        if (!text.empty() && text.back() != '/')
            text += '/';
        text += components[i];
        FileEntry level(text.c_str());
        // A level that exists already refuses; the check of the whole path below decides.
        (void)level.CreateAsDirectory();
    }
    FileEntry result(path);
    // True also when the whole tree existed before the call, false when a file sits in the way.
    return result.IsDirectory();
}

// Same handler and `inner` names `outer` itself or something below it.
static bool IsSameOrBelow(const FileEntry& inner, const FileEntry& outer)
{
    if (inner.handler != outer.handler)
        return false;
    const size_t length = strlen(outer.path);
    if (strncmp(inner.path, outer.path, length) != 0)
        return false;
    // A matching prefix must end at a path boundary. For outer "/a/b", "/a/b/c" has '/' at index 4
    // and counts as below, while "/a/bc" has 'c' there and does not. The last test covers an outer
    // path that itself ends in '/', such as "/".
    return inner.path[length] == '\0' || inner.path[length] == '/' || (length > 0 && outer.path[length - 1] == '/');
}

bool FileSystem::Copy(FileEntry& source, FileEntry& destination)
{
    if (source.handler == nullptr || destination.handler == nullptr)
        return false;
    // Replacing the destination would delete the source first (the same
    // entry, or a folder that holds the source), or copy a tree into itself
    // without end.
    if (IsSameOrBelow(destination, source) || IsSameOrBelow(source, destination))
        return false;
    if (source.IsDirectory())
        return CopyDirectory(source, destination);

    // The destination is replaced only once the source is known to open.
    FileAccessor probe;
    if (!probe.Open(source, kFileReadPermission, 0))
        return false;
    if (source.handler == destination.handler && source.accessorHandler == destination.accessorHandler)
    {
        // The probe has served its purpose, as the handler copies by path; it is closed before the
        // handler works on the source.
        probe.Close();
        // The handler replaces a destination file itself; one that cannot
        // copy (the memory handler) must not cost the caller the destination.
        if (source.handler->Copy(source, destination))
            return true;
        // Only a folder in the way is worth a second try after deleting it. Otherwise the first
        // refusal stands and the destination is left alone.
        if (!destination.IsDirectory())
            return false;
        destination.handler->Delete(destination, true);
        return source.handler->Copy(source, destination);
    }
    // The result is ignored because there may be nothing to delete; opening the writer decides.
    // The probe has read nothing yet, so the byte copy starts where its open left it.
    destination.handler->Delete(destination, true);
    return CopyBytes(probe, destination);
}

bool FileSystem::CopyDirectory(FileEntry& source, FileEntry& destination)
{
    dynamic_array<FileEntryInfo> list(kMemFile);
    uint32_t reserved = 0;
    // Listed before the destination is deleted, so a source that cannot be listed costs nothing.
    // Only direct children are needed, as Copy comes back here for each subfolder.
    if (!source.handler->Enumerate(source, list, false, &reserved, 0))
        return false;
    destination.handler->Delete(destination, true);
    // The directory check below decides.
    (void)CreateAsDirectory(destination);
    if (!destination.IsDirectory())
        return false;

    const size_t destinationLength = strlen(destination.path);
    for (size_t i = 0; i < list.size(); ++i)
    {
        const char* name = source.handler->GetLastPathComponent(list[i].path);
        // A cut path would name another file: refuse instead.
        if (destinationLength + 1 + strlen(name) > kFileEntryPathCapacity - 1)
            return false;
        EngineString childPath(destination.path);
        childPath += '/';
        childPath += name;
        FileEntry childSource(list[i].path);
        FileEntry childDestination(childPath.c_str());
        // The first failure ends the copy, and children copied so far remain in the destination.
        if (!Copy(childSource, childDestination))
            return false;
    }
    return true;
}

bool FileSystem::CopyBytes(FileAccessor& reader, FileEntry& destination)
{
    FileAccessor writer;
    if (!writer.Open(destination, kFileWritePermission, 0))
        return false;
    return CopyAccessorBytes(reader, writer);
}

bool FileSystem::Move(FileEntry& source, FileEntry& destination)
{
    // The handler's own move is tried first, and only when both entries share their handlers.
    // Anything else becomes a copy followed by a delete.
    if (source.handler != nullptr && source.handler == destination.handler &&
        source.accessorHandler == destination.accessorHandler && source.handler->Move(source, destination))
        return true;
    if (!Copy(source, destination))
        return false;
    // Reached only after a complete copy. If this delete fails the answer is false although the
    // destination is complete.
    return Delete(source, true);
}

EngineString FileSystem::GetContentsPath()
{
    return m_LocalHandler->GetContentsPath();
}

EngineString FileSystem::GetLastErrorText()
{
    return m_LocalHandler->GetLastErrorText();
}

// ---------------------------------------------------------------------------

static void DataFolderChanged(const char* path)
{
    SetCurrentDirectory(path);
}

// Filled by position, so the order must match the fields of FileSystemServicesBackend. Static
// storage keeps the pointer given to the hook valid.
static const FileSystemServicesBackend s_RegistryServices = {
    RegistryDirectoryExists,
    RegistryFileExists,
    RegistryCreateDirectory,
    DeletePath,
    DataFolderChanged,
};

void CreateFileSystem()
{
    if (s_FileSystem != nullptr)
        return;
    s_FileSystem = new FileSystem();
    // A data folder made known before the registry existed is still the
    // folder that relative paths mean.
    const EngineString dataFolder = GetDataFolder();
    SetCurrentDirectory(dataFolder.c_str());
    // Installed last, because the functions in the table work through `s_FileSystem`.
    GetFileSystemServicesBackendHook().Install(&s_RegistryServices);
}

void DestroyFileSystem()
{
    if (s_FileSystem == nullptr)
        return;
    // The services are detached first, so new calls stop coming here before the registry goes
    // away.
    GetFileSystemServicesBackendHook().Uninstall(&s_RegistryServices);
    FileSystem* fileSystem = s_FileSystem;
    // Cleared before the delete, so an entry set while the handlers are being destroyed stays
    // unbound and does not reach a dying registry.
    s_FileSystem = nullptr;
    delete fileSystem;
    SetCurrentDirectory("");
}

bool IsFileSystemCreated()
{
    return s_FileSystem != nullptr;
}

FileSystem& GetFileSystem()
{
    // Needs a created registry; callers that may run earlier or later ask IsFileSystemCreated
    // first.
    return *s_FileSystem;
}

