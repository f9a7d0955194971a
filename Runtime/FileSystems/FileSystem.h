#pragma once
#include <cstdint>
#include "Runtime/FileSystems/FileSystemHandler.h"

class FileAccessor;
class LocalFileSystemHandler;

// The prefix of memory files; the registry's memory handler serves it.
constexpr char kMemoryFileSystemPrefix[] = "mem:/";

// The one registry through which every file is reached. It owns the local
// handler and the memory handler and keeps a list of mounted handlers. A
// path goes to the most recently mounted handler that claims it, else to the
// local handler.
//
// Unlike a bare list walk, mounting and path resolution are guarded by one
// recursive lock: handlers are mounted on the main thread while the loading
// and reader threads resolve paths. Handlers are asked ClaimsPath under it,
// so a handler must not call back into the registry from ClaimsPath.
class FileSystem
{
public:
    FileSystem();
    ~FileSystem();

    FileSystemHandler* FindHandler(const char* path);
    // Appends a non-null handler (again, when it is already mounted).
    void Mount(FileSystemHandler* handler);
    // Removes every occurrence.
    void Unmount(FileSystemHandler* handler);

    // Mounts the memory handler unless it is mounted; returns it (null after
    // SetMemoryFileSystem(nullptr)). Not mounted until asked for.
    FileSystemHandler* MountMemoryFileSystem();
    // The registry makes its own memory handler (a MemoryFileSystem with the
    // prefix "mem:/"); this replaces it (tests install stand-ins). The
    // registry owns the new one and deletes the one before.
    void SetMemoryFileSystem(FileSystemHandler* handler);
    FileSystemHandler* GetMemoryFileSystem() const { return m_MemoryHandler; }

    LocalFileSystemHandler* GetLocalFileSystem() const { return m_LocalHandler; }

    // True when any mounted handler calls the path absolute, else the local answer.
    bool IsAbsolute(const char* path);
    // The path unchanged when a mounted handler calls it absolute, else the
    // local handler's absolute form (the current directory joined with it).
    EngineString ToAbsolute(const char* path);

    // The current directory that relative local paths resolve against.
    EngineString GetCurrentDirectory() const;
    // Stores the path (cut to 1039 characters); returns the previous value.
    EngineString SetCurrentDirectory(const char* path);

    [[nodiscard]] bool Delete(const char* path, bool recursive);
    // Afterwards unmounts the memory handler when it holds nothing but its root.
    [[nodiscard]] bool Delete(FileEntry& entry, bool recursive);
    // Lists the directory (the path bound without turning backslashes into '/').
    [[nodiscard]] bool Enumerate(const char* path, dynamic_array<FileEntryInfo>& list, bool recursive, uint32_t flags);
    [[nodiscard]] bool CreateAsDirectory(FileEntry& entry);
    // Creates every missing level; true when the whole path is a directory at the end.
    [[nodiscard]] bool CreateDirectoryTree(const char* path);
    // Copies a file or a directory tree, replacing the destination; the
    // destination is touched only once the source has been opened or listed.
    [[nodiscard]] bool Copy(FileEntry& source, FileEntry& destination);
    // A rename within one handler, else a copy followed by deleting the source.
    [[nodiscard]] bool Move(FileEntry& source, FileEntry& destination);

    EngineString GetContentsPath();
    EngineString GetLastErrorText();

private:
    FileSystem(const FileSystem&) = delete;
    FileSystem& operator=(const FileSystem&) = delete;

    bool MemoryHandlerHoldsOnlyRoot();
    [[nodiscard]] bool CopyDirectory(FileEntry& source, FileEntry& destination);
    [[nodiscard]] bool CopyBytes(FileAccessor& reader, FileEntry& destination);

    LocalFileSystemHandler* m_LocalHandler;          // owned
    FileSystemHandler* m_MemoryHandler;              // owned; mounted when asked for, unmounted once emptied
    dynamic_array<FileSystemHandler*> m_Mounted;     // not owned, in mounting order
};

// The engine's start-up makes the registry (it also registers itself with the
// runtime start-up, so every program that links the file systems has it) and
// its shutdown destroys it. Creating it twice keeps the first.
void CreateFileSystem();
void DestroyFileSystem();
bool IsFileSystemCreated();
FileSystem& GetFileSystem();
