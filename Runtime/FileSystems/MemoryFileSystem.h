#pragma once
#include <cstdint>
#include <functional>
#include <map>
#include "Runtime/Core/Allocator/STLAllocator.h"
#include "Runtime/Core/Threads/Mutex.h"
#include "Runtime/FileSystems/FileSystemHandler.h"

class MemoryFileData;

// One open memory file: shared contents and a position of its own. Belongs
// to one thread at a time; the contents may be shared across threads.
class MemoryFile : public IFile
{
public:
    // Takes a reference on `data`; null makes new empty contents of its own
    // (the file is invalid when even that cannot be had).
    MemoryFile(MemoryFileData* data, uint32_t mode, MemLabelIdentifier label);
    ~MemoryFile() override;

    // Made and destroyed under `label`.
    static MemoryFile* Create(MemoryFileData* data, uint32_t mode, MemLabelIdentifier label);
    static void Destroy(MemoryFile* file);

    bool IsValid() override;
    // Drops the contents; the file is invalid afterwards.
    bool Close() override;
    // Not in modes 1 (write) and 3 (append).
    [[nodiscard]] bool ReadAt(uint64_t position, uint64_t count, void* buffer, uint64_t& actual) override;
    [[nodiscard]] bool Read(uint64_t count, void* buffer, uint64_t& actual) override;
    // Not in mode 0 (read). False when fewer than `count` bytes could be
    // written (memory ran out); `actual` and the position still count them.
    [[nodiscard]] bool WriteAt(uint64_t position, uint64_t count, const void* data, uint64_t& actual) override;
    [[nodiscard]] bool Write(uint64_t count, const void* data, uint64_t& actual) override;
    // From the end the offset counts backwards (origin 3, offset 10 on 100
    // bytes gives 90). A target beyond the size fails and keeps the position;
    // exactly the size is allowed.
    [[nodiscard]] bool Seek(int64_t offset, uint32_t origin) override;
    uint64_t Position() override { return m_Position; }
    // Not in mode 0.
    bool SetLength(uint64_t length) override;
    uint64_t Size() override;

    MemoryFileData* GetData() const { return m_Data; }
    uint32_t GetMode() const { return m_Mode; }

private:
    MemoryFileData* m_Data;    // one reference held; null once closed
    uint32_t m_Mode;           // open mode (FileOpenMode)
    MemLabelIdentifier m_Label;
    uint64_t m_Position;
};

// Files and directories held in memory under a path prefix (the registry's
// instance serves "mem:/"). Keys are the path after the prefix, lower-cased,
// so memory paths are not case-sensitive. Nodes are made without regard to
// parents: mem:/a/b/c can exist without mem:/a.
//
// Open files: any number of readers and at most one writer at a time; one
// writer may join readers (they then share the contents), but a reader is
// refused while a writer holds the file. A file deleted while open stays
// readable through the open files until they close.
//
// All lookups and node changes take the handler's lock; byte operations on an
// open entry go straight to its MemoryFile and the contents' own lock.
class MemoryFileSystem : public IFileHandler
{
public:
    // One trailing '/' of the prefix is dropped ("mem:/" keeps "mem:").
    explicit MemoryFileSystem(const char* prefix, MemLabelIdentifier label = kMemFile);
    ~MemoryFileSystem() override;

    // Modes 1 to 3 create a missing file. Directories do not open.
    [[nodiscard]] bool Open(FileEntry& entry, uint32_t mode, uint32_t flags) override;
    // False when the entry is not open.
    [[nodiscard]] bool Close(FileEntry& entry) override;
    bool SetLength(FileEntry& entry, uint64_t length) override;
    // The open file's size, else the stored file's; 0 for a directory or nothing.
    uint64_t Size(const FileEntry& entry) override;

    // The prefix anywhere in the path.
    bool ClaimsPath(const char* path) override;
    EngineString ToAbsolute(const char* path) override;
    // The path begins with the prefix.
    bool IsAbsolute(const char* path) override;
    void Bind(FileEntry& entry) override;
    void Unbind(FileEntry& entry) override;
    const char* GetName() const override;
    // Whether a node for the parent exists.
    bool GetParentDirectory(const char* path, EngineString& parent) override;
    const char* GetLastPathComponent(const char* path) override;
    bool IsDirectory(const FileEntry& entry) override;
    bool IsSymLink(const FileEntry& entry) override;
    DateTime GetModificationTime(const FileEntry& entry) override;
    // A file open for writing.
    bool IsLocked(const FileEntry& entry) override;
    bool SetFlags(FileEntry& entry, uint32_t mask, uint32_t values) override;
    // False when the key exists already.
    [[nodiscard]] bool CreateAsFile(FileEntry& entry) override;
    [[nodiscard]] bool CreateAsDirectory(FileEntry& entry) override;
    // The root cannot be deleted; a directory with contents only when `recursive`.
    [[nodiscard]] bool Delete(FileEntry& entry, bool recursive) override;
    // Not offered here: false.
    [[nodiscard]] bool DeleteRecursive(FileEntry& entry) override;
    [[nodiscard]] bool ResolveLink(const FileEntry& entry, FileEntry& target) override;
    // Copies and renames within memory are not offered: false (the registry
    // falls back to copying bytes where it can).
    [[nodiscard]] bool Copy(FileEntry& source, FileEntry& destination) override;
    [[nodiscard]] bool Move(FileEntry& source, FileEntry& destination) override;
    // Records in key order; paths are the prefix, '/' and the key when the
    // listed path was absolute, else the bare key. False when the path names
    // no directory.
    [[nodiscard]] bool Enumerate(const FileEntry& entry, dynamic_array<FileEntryInfo>& list, bool recursive,
                   uint32_t* reserved, uint32_t flags) override;
    bool Exists(const FileEntry& entry) override;

    // The key of a path: the text after the first occurrence of the prefix
    // (the whole path without one), ASCII A-Z lower-cased, with runs of '/'
    // made one and no '/' at either end. "mem:/Dir/File.bin" gives "dir/file.bin".
    EngineString GetKey(const char* path) const;
    const EngineString& GetPrefix() const { return m_Prefix; }

    // Node states.
    enum
    {
        kNodeOpenForReading = 1,
        kNodeOpenForWriting = 2,
        kNodeIdle = 8
    };
    // The node's state, 0 when there is no node for the path.
    uint32_t GetState(const char* path);

private:
    struct Node
    {
        MemoryFileData* data;       // one reference held; null for a directory
        DateTime modificationTime;  // cleared, never set
        uint32_t state;             // kNodeIdle, kNodeOpenForReading or kNodeOpenForWriting
        uint32_t readers;           // open files of mode 0 on `data`
        bool writer;                // an open file of mode 1, 2 or 3 on `data`
    };
    typedef std::map<EngineString, Node, std::less<EngineString>,
                     stl_allocator<std::pair<const EngineString, Node>, kMemFile> > NodeMap;

    // The caller holds m_Lock.
    Node* FindNode(const EngineString& key);
    Node* MakeNode(const EngineString& key, bool directory);
    void EraseNode(NodeMap::iterator it);
    static void UpdateState(Node& node);

    EngineString m_Prefix;
    MemLabelIdentifier m_Label; // memory files and their contents
    NodeMap m_Nodes;            // always holds the root (empty key)
    Mutex m_Lock;               // guards m_Nodes and every node
};
