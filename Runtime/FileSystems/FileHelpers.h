#pragma once
#include <cstdint>
#include <set>
#include "Runtime/Core/Utilities/Strings/EngineString.h"
// DirectoryExists, FileExists and CreateDirectory are declared with the core
// services; once the registry exists they answer through it (below).
#include "Runtime/Core/Utilities/Files/FileSystemServices.h"

// One-call helpers on path strings. They bind the path as given (relative
// local paths resolve against the current directory when bound) and work
// through whichever handler serves it.

// The registry's answers.
bool IsAbsolutePath(const char* path);
EngineString PathToAbsolute(const char* path);

// Lists the directory without recursion or filter into `names`; always true.
bool ListFolderNames(const char* path, std::set<EngineString>& names);

// Reads the whole file. On a failed open `text` is left as it was; on a
// short read it is emptied and the answer is false.
[[nodiscard]] bool ReadWholeFileToString(EngineString& text, const char* path);
// Creates or cuts the file and writes `count` bytes. True only when the open,
// every byte of the write and the close (which flushes) succeeded. On a
// failure `error`, when given, receives the error number the handler kept for
// the step that failed (ENOSPC, EFBIG, EISDIR...), 0 when it kept none.
[[nodiscard]] bool WriteWholeFile(const void* data, uint64_t count, const char* path, int32_t* error = nullptr);
// The registry's Delete(path, true).
[[nodiscard]] bool DeletePath(const char* path);
// The size the handler reports; 0 when unknown.
uint64_t GetFileLength(const char* path);
bool SetPathFlags(const char* path, uint32_t mask, uint32_t values);
// The handler's IsLocked.
bool IsPathInUse(const char* path);
// Reads `count` bytes at `position`; true only when all of them were read.
[[nodiscard]] bool ReadFromFile(const char* path, void* buffer, uint64_t position, uint64_t count);

// The current directory that relative local paths resolve against; it
// outlives the registry. SetCurrentDirectory returns the previous value.
EngineString SetCurrentDirectory(const char* path);
EngineString GetCurrentDirectory();
void ResetCurrentDirectory();

// The registry's forms of the core services (installed by CreateFileSystem).
// DirectoryExists and FileExists resolve the path first.
bool RegistryDirectoryExists(const char* path);
bool RegistryFileExists(const char* path);
// False when a file is in the way, true when the directory exists; a failed
// creation prints "CreateDirectory '%s' failed: %s\n".
[[nodiscard]] bool RegistryCreateDirectory(const char* path);
