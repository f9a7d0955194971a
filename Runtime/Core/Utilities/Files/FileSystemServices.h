#pragma once
#include "Runtime/Core/Startup/EngineService.h"
#include "Runtime/Core/Utilities/Strings/EngineString.h"

// File-system queries and changes on local paths. Relative paths resolve
// against the current directory (an empty path names it).

// True when the path names an existing folder (symbolic links followed).
bool DirectoryExists(const char* path);
// True when the path exists and is not a folder.
bool FileExists(const char* path);

// Creates one folder level. False when a file of that name exists, true when
// the folder already exists; a failure prints
// "CreateDirectory '%s' failed: %s\n" and answers false.
[[nodiscard]] bool CreateDirectory(const char* path);

// Deletes a file, or a folder with everything in it (links are removed, not
// followed). False when the path does not exist or something could not go.
[[nodiscard]] bool DeleteFileOrDirectory(const char* path);

// Copies a file or a whole folder to a path that must not exist yet.
[[nodiscard]] bool CopyFileOrDirectory(const char* from, const char* to);
// Copies one regular file, with its mode bits, to a path that must not exist
// yet, by reading and writing: a copy that fails leaves nothing at `to`, and
// `error`, when given, receives the system's error number of the step that
// failed (ENOSPC on a full disk, where a copy inside the kernel says only EIO).
[[nodiscard]] bool CopyRegularFile(const char* from, const char* to, int* error = nullptr);

// Moves an entry: a rename when the file system can do it, otherwise a copy
// followed by deleting the source (the answer is then the delete's result).
// Takes both paths as given; the checks belong to MoveFileOrDirectory.
[[nodiscard]] bool MoveFileEntry(const char* from, const char* to);

// The application folder: the folder that holds the bundle's "Data". It is
// the executable's folder unless set.
EngineString GetApplicationContentsPath();
// An empty path returns to the executable's folder.
void SetApplicationContentsPath(const char* path);

// Makes the data folder known to the file system; empty at shutdown.
void SetDataFolder(const char* path);
EngineString GetDataFolder();

// Once the engine's file-system registry exists it serves the queries above
// (so mounted handlers such as memory files answer too) and learns the data
// folder as its current directory; before that, and in programs without the
// registry, the POSIX forms answer. Null entries keep the POSIX form. The
// registry installs its table when it is made and takes it out when it goes;
// the table must outlive its installation.
struct FileSystemServicesBackend
{
    bool (*directoryExists)(const char* path);
    bool (*fileExists)(const char* path);
    bool (*createDirectory)(const char* path);
    bool (*deleteFileOrDirectory)(const char* path);
    void (*dataFolderChanged)(const char* path);
};
EngineHookSlot<const FileSystemServicesBackend*>& GetFileSystemServicesBackendHook();

// Runtime start-up and shutdown; registered by the module (see Core/Startup/EngineModules.def).
void CleanupFileSystemPaths();
