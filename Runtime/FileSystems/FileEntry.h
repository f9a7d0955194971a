#pragma once
#include <cstdint>
#include "Runtime/FileSystems/FileSystemHandler.h"

// A path bound to the handler that serves it. A value type: entries live on
// the stack and copy without allocation. A copy is never open (its `file` is
// null) and is bound again by the handler.
class FileEntry
{
public:
    FileEntry();
    explicit FileEntry(const char* path);
    FileEntry(const FileEntry& other);
    FileEntry& operator=(const FileEntry& other);
    ~FileEntry();

    // Resets the entry, copies the path (cut to 1039 characters, and then
    // marked `pathCut`) with every backslash turned into '/', and binds it to
    // the handler that the registry chooses for the path as given.
    void Set(const char* newPath);
    // The same without turning backslashes into '/'.
    void SetVerbatim(const char* newPath);

    const char* GetPath() const { return path; }
    // Replaces the path text only (cut to 1039 characters); for handlers
    // that rewrite the path they bind.
    void SetPathText(const char* text);

    // Forwards to the bound handler; false or 0 without one.
    bool IsDirectory() const;
    bool Exists() const;
    bool IsLocked() const;
    [[nodiscard]] bool CreateAsFile();
    [[nodiscard]] bool CreateAsDirectory();
    bool SetFlags(uint32_t mask, uint32_t values);
    uint64_t Size() const;

    char path[kFileEntryPathCapacity];
    FileSystemHandler* handler;          // not owned; null only while never set
    FileAccessorHandler* accessorHandler; // not owned; equals `handler` in every handler here
    void* file;                          // per-open state of the handler; null while not open
    int32_t error;                       // last platform error number stored by an operation
    // The path given, or formed by the handler, did not fit and was cut: it
    // names another file, which the local handler will not touch.
    bool pathCut;

private:
    void Reset();
    void BindTo(const char* newPath, bool convertSeparators);
};
