/*
 * Keeps a file tree in memory as an ordered map from normalized path keys to nodes; a node with
 * contents is a file, one without is a directory. Operations on paths turn the path into a key
 * with GetKey, then look up the node under m_Lock. Open wraps the node's contents in a MemoryFile
 * with its own reference, mode and position, and marks the node as read or written; Close takes
 * that mark back. A MemoryFile works on the contents without the tree lock, so it stays usable
 * after its node is deleted.
 */
#include "Runtime/FileSystems/MemoryFileSystem.h"
#include <cstring>
#include <new>
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Core/Utilities/Files/PathNameUtility.h"
#include "Runtime/Core/Utilities/Strings/Word.h"
#include "Runtime/FileSystems/FileEntry.h"
#include "Runtime/FileSystems/MemoryFileData.h"

// ---------------------------------------------------------------------------
// MemoryFile

MemoryFile::MemoryFile(MemoryFileData* data, uint32_t mode, MemLabelIdentifier label)
    : m_Data(data)
    , m_Mode(mode)
    , m_Label(label)
    , m_Position(0)
{
    // Given contents are shared and gain a reference; without any, the file makes private ones. A
    // failed allocation leaves m_Data null, which the creator has to check through IsValid.
    if (m_Data != nullptr)
        m_Data->AddRef();
    else
        m_Data = MultiBlocksMemoryFileData::Create(label, kMemoryFileBlockSize); // our own reference
}

MemoryFile::~MemoryFile()
{
    Close();
}

MemoryFile* MemoryFile::Create(MemoryFileData* data, uint32_t mode, MemLabelIdentifier label)
{
    void* memory = ORVIX_MALLOC_NULL(label, sizeof(MemoryFile));
    if (memory == nullptr)
        return nullptr;
    return new (memory) MemoryFile(data, mode, label);
}

void MemoryFile::Destroy(MemoryFile* file)
{
    if (file == nullptr)
        return;
    // The label lives inside the object, so it is copied out before the destructor runs.
    const MemLabelIdentifier label = file->m_Label;
    file->~MemoryFile();
    ORVIX_FREE(label, file);
}

bool MemoryFile::IsValid()
{
    return m_Data != nullptr;
}

// Clearing the pointer makes a second call harmless, which matters because the destructor calls
// Close again. Afterwards reads and writes fail and Size answers 0.
bool MemoryFile::Close()
{
    if (m_Data != nullptr)
    {
        m_Data->Release();
        m_Data = nullptr;
    }
    return true;
}

// Reading at or past the end succeeds with `actual` 0, so callers detect the end by the count, not
// by the result. The position moves to the end of what was read, also for the positioned form.
bool MemoryFile::ReadAt(uint64_t position, uint64_t count, void* buffer, uint64_t& actual)
{
    actual = 0;
    if (m_Data == nullptr || m_Mode == kFileWritePermission || m_Mode == kFileAppendPermission)
        return false;
    actual = m_Data->Read(position, count, buffer);
    m_Position = position + actual;
    return true;
}

bool MemoryFile::Read(uint64_t count, void* buffer, uint64_t& actual)
{
    return ReadAt(m_Position, count, buffer, actual);
}

bool MemoryFile::WriteAt(uint64_t position, uint64_t count, const void* source, uint64_t& actual)
{
    actual = 0;
    if (m_Data == nullptr || m_Mode == kFileReadPermission)
        return false;
    actual = m_Data->Write(position, count, source);
    m_Position = position + actual;
    // A short write reports false, yet the bytes that fitted stay written and the position stands
    // right after them.
    return actual == count;
}

bool MemoryFile::Write(uint64_t count, const void* source, uint64_t& actual)
{
    return WriteAt(m_Position, count, source, actual);
}

// An offset from the end counts backwards: with size 10, offset 3 gives 7. From position 5, offset
// -3 gives 2, while -8 wraps to a huge value and fails.
bool MemoryFile::Seek(int64_t offset, uint32_t origin)
{
    const uint64_t size = Size();
    const uint64_t amount = static_cast<uint64_t>(offset);
    uint64_t target;
    // Wrapping arithmetic: a target before the start wraps past the size and fails.
    if (origin == kFileSeekEnd)
        target = size - amount;
    else if (origin == kFileSeekCurrent)
        target = m_Position + amount;
    else
        target = amount;
    // The end itself is a valid target, anything beyond it is not. A failed seek leaves the
    // position unchanged.
    if (target > size)
        return false;
    m_Position = target;
    return true;
}

// The position is not adjusted. After a cut below it, the next sequential write lands at the old
// position and the gap reads as zeros.
bool MemoryFile::SetLength(uint64_t length)
{
    if (m_Data == nullptr || m_Mode == kFileReadPermission)
        return false;
    m_Data->SetSize(length);
    return true;
}

uint64_t MemoryFile::Size()
{
    return m_Data != nullptr ? m_Data->Size() : 0;
}

// ---------------------------------------------------------------------------
// MemoryFileSystem

static MemoryFile* FileOf(const FileEntry& entry)
{
    // Goes back through IFile* because Open stored the pointer in that form; both conversions have
    // to match.
    return static_cast<MemoryFile*>(static_cast<IFile*>(entry.file));
}

MemoryFileSystem::MemoryFileSystem(const char* prefix, MemLabelIdentifier label)
    : m_Prefix(prefix != nullptr ? prefix : "")
    , m_Label(label)
{
    // Without its final slash the prefix can be joined with "/" and a key in Enumerate without
    // doubling the slash.
    if (!m_Prefix.empty() && m_Prefix.back() == '/')
        m_Prefix.pop_back();
    // The root is the directory with the empty key, which is what GetKey yields for the bare
    // prefix.
    MakeNode(EngineString(), true);
}

MemoryFileSystem::~MemoryFileSystem()
{
    MutexAutoLock lock(m_Lock);
    // Drops only the tree's references; contents held by a file that is still open live on until
    // that file closes.
    for (NodeMap::iterator it = m_Nodes.begin(); it != m_Nodes.end(); ++it)
        if (it->second.data != nullptr)
            it->second.data->Release();
    m_Nodes.clear();
}

EngineString MemoryFileSystem::GetKey(const char* path) const
{
    if (path == nullptr)
        return EngineString();
    const char* rest = path;
    if (const char* found = strstr(path, m_Prefix.c_str()))
        rest = found + m_Prefix.size();

    // "a/", "a//b" and "/a" would otherwise name nodes of their own that no
    // other spelling of the same path reaches.
    EngineString key;
    key.reserve(strlen(rest));
    for (const char* c = rest; *c != '\0'; ++c)
    {
        if (*c == '/' && (key.empty() || key.back() == '/'))
            continue;
        key += ToLowerASCII(*c);
    }
    // The loop never lets two slashes stand together, so removing one is enough.
    if (!key.empty() && key.back() == '/')
        key.pop_back();
    return key;
}

// The caller holds m_Lock, and uses the returned node only while holding it, since another thread
// may erase the node afterwards.
MemoryFileSystem::Node* MemoryFileSystem::FindNode(const EngineString& key)
{
    NodeMap::iterator it = m_Nodes.find(key);
    return it != m_Nodes.end() ? &it->second : nullptr;
}

// The caller holds m_Lock and has checked that the key is free: insert keeps an existing node, and
// the contents just made would then have no owner. Null comes back only for a file whose contents
// could not be allocated.
MemoryFileSystem::Node* MemoryFileSystem::MakeNode(const EngineString& key, bool directory)
{
    Node node;
    node.data = nullptr;
    node.modificationTime = ClearedDateTime();
    node.state = kNodeIdle;
    node.readers = 0;
    node.writer = false;
    if (!directory)
    {
        node.data = MultiBlocksMemoryFileData::Create(m_Label, kMemoryFileBlockSize);
        if (node.data == nullptr)
            return nullptr;
    }
    return &m_Nodes.insert(NodeMap::value_type(key, node)).first->second;
}

void MemoryFileSystem::EraseNode(NodeMap::iterator it)
{
    if (it->second.data != nullptr)
        it->second.data->Release(); // open files keep the contents alive
    m_Nodes.erase(it);
}

// Has to follow each change of `readers` or `writer`. The writer takes precedence, so when a
// writer that joined readers closes, the state falls back to open for reading.
void MemoryFileSystem::UpdateState(Node& node)
{
    if (node.writer)
        node.state = kNodeOpenForWriting;
    else if (node.readers != 0)
        node.state = kNodeOpenForReading;
    else
        node.state = kNodeIdle;
}

// A path without a node answers 0.
uint32_t MemoryFileSystem::GetState(const char* path)
{
    const EngineString key = GetKey(path);
    MutexAutoLock lock(m_Lock);
    const Node* node = FindNode(key);
    return node != nullptr ? node->state : 0;
}

bool MemoryFileSystem::Open(FileEntry& entry, uint32_t mode, uint32_t)
{
    // Reopening an open entry must not strand its file (and leave the node
    // marked as open for good).
    if (entry.file != nullptr)
        Close(entry);
    // The entry's earlier file is closed by now, so even a refused mode leaves the entry closed.
    if (mode > kFileAppendPermission)
        return false;

    const EngineString key = GetKey(entry.path);
    MemoryFile* file = nullptr;
    {
        // Lookup, creation and marking happen under one hold of the lock; otherwise two threads
        // could both find the node without a writer and both open it for writing.
        MutexAutoLock lock(m_Lock);
        Node* node = FindNode(key);
        if (mode != kFileReadPermission && node == nullptr)
            node = MakeNode(key, false);
        // A directory has no contents to open; a writer excludes readers and
        // other writers, while one writer may join readers.
        if (node != nullptr && node->data != nullptr && !node->writer)
        {
            file = MemoryFile::Create(node->data, mode, m_Label);
            if (file != nullptr && file->IsValid())
            {
                // Append moves to the end once, at opening; write mode empties the contents, which
                // readers that already have the file open see at once because they share them.
                if (mode == kFileAppendPermission)
                    file->Seek(0, kFileSeekEnd);
                else if (mode == kFileWritePermission)
                    file->SetLength(0);
                if (mode == kFileReadPermission)
                    ++node->readers;
                else
                    node->writer = true;
                UpdateState(*node);
            }
        }
    }

    if (file == nullptr)
        return false;
    if (!file->IsValid())
    {
        MemoryFile::Destroy(file);
        entry.error = -1;
        return false;
    }
    entry.handler = this;
    entry.accessorHandler = this;
    entry.file = static_cast<IFile*>(file);
    return true;
}





// Finds the node again by path, so entry.path has to be the one used at Open for the mark to be
// taken back.
bool MemoryFileSystem::Close(FileEntry& entry)
{
    MemoryFile* file = FileOf(entry);
    if (file == nullptr)
        return false;
    const EngineString key = GetKey(entry.path);
    {
        MutexAutoLock lock(m_Lock);
        // Only the node whose contents the file holds counts it: the file
        // may have been deleted, and a new one made under the same key.
        Node* node = FindNode(key);
        // Comparing addresses is reliable because the open file still holds its reference: its
        // contents cannot be freed and their address reused before Destroy below.
        if (node != nullptr && node->data != nullptr && node->data == file->GetData())
        {
            if (file->GetMode() == kFileReadPermission)
            {
                if (node->readers != 0)
                    --node->readers;
            }
            else
            {
                node->writer = false;
            }
            UpdateState(*node);
        }
        MemoryFile::Destroy(file);
    }
    entry.file = nullptr;
    entry.error = 0;
    return true;
}



bool MemoryFileSystem::SetLength(FileEntry& entry, uint64_t length)
{
    MemoryFile* file = FileOf(entry);
    return file != nullptr && file->SetLength(length);
}

// An open file answers from its own contents, even if its node has been deleted or replaced;
// otherwise the path decides. Directories and missing paths give 0.
uint64_t MemoryFileSystem::Size(const FileEntry& entry)
{
    if (MemoryFile* file = FileOf(entry))
        return file->Size();
    const EngineString key = GetKey(entry.path);
    MutexAutoLock lock(m_Lock);
    const Node* node = FindNode(key);
    return node != nullptr && node->data != nullptr ? node->data->Size() : 0;
}

// The prefix may stand anywhere in the path, as in GetKey, whereas IsAbsolute requires it at the
// start.
bool MemoryFileSystem::ClaimsPath(const char* path)
{
    return path != nullptr && strstr(path, m_Prefix.c_str()) != nullptr;
}

EngineString MemoryFileSystem::ToAbsolute(const char* path)
{
    return JoinPath(m_Prefix, path != nullptr ? path : "");
}

bool MemoryFileSystem::IsAbsolute(const char* path)
{
    return path != nullptr && strncmp(path, m_Prefix.c_str(), m_Prefix.size()) == 0;
}

void MemoryFileSystem::Bind(FileEntry& entry)
{
    entry.handler = this;
    entry.accessorHandler = this;
}

// Bind acquires nothing, so there is nothing to give back.
void MemoryFileSystem::Unbind(FileEntry&)
{
}

const char* MemoryFileSystem::GetName() const
{
    return "Memory";
}

// `parent` is filled in even when the answer is false, which means that no such node exists.
// "mem:/a/b" gives "mem:/a"; a path without a slash gives the empty path, which names the root.
bool MemoryFileSystem::GetParentDirectory(const char* path, EngineString& parent)
{
    const char* slash = path != nullptr ? strrchr(path, '/') : nullptr;
    parent = slash != nullptr ? EngineString(path, static_cast<size_t>(slash - path)) : EngineString();
    const EngineString key = GetKey(parent.c_str());
    MutexAutoLock lock(m_Lock);
    return FindNode(key) != nullptr;
}

// Returns a pointer into `path`, valid as long as that string is. A backslash separates only when
// there is no '/' at all, and a path ending in its separator gives an empty name.
const char* MemoryFileSystem::GetLastPathComponent(const char* path)
{
    if (const char* slash = strrchr(path, '/'))
        return slash + 1;
    if (const char* backslash = strrchr(path, '\\'))
        return backslash + 1;
    return path;
}

bool MemoryFileSystem::IsDirectory(const FileEntry& entry)
{
    const EngineString key = GetKey(entry.path);
    MutexAutoLock lock(m_Lock);
    const Node* node = FindNode(key);
    return node != nullptr && node->data == nullptr;
}

bool MemoryFileSystem::IsSymLink(const FileEntry&)
{
    return false;
}

DateTime MemoryFileSystem::GetModificationTime(const FileEntry& entry)
{
    const EngineString key = GetKey(entry.path);
    MutexAutoLock lock(m_Lock);
    const Node* node = FindNode(key);
    return node != nullptr ? node->modificationTime : ClearedDateTime();
}

// Only a writer locks a file; open readers do not count.
bool MemoryFileSystem::IsLocked(const FileEntry& entry)
{
    const EngineString key = GetKey(entry.path);
    MutexAutoLock lock(m_Lock);
    const Node* node = FindNode(key);
    return node != nullptr && node->data != nullptr && node->state == kNodeOpenForWriting;
}

bool MemoryFileSystem::SetFlags(FileEntry&, uint32_t, uint32_t)
{
    return false;
}

// A file or a directory under the same key makes this fail, as does a lack of memory for the
// contents.
bool MemoryFileSystem::CreateAsFile(FileEntry& entry)
{
    const EngineString key = GetKey(entry.path);
    MutexAutoLock lock(m_Lock);
    return FindNode(key) == nullptr && MakeNode(key, false) != nullptr;
}

bool MemoryFileSystem::CreateAsDirectory(FileEntry& entry)
{
    const EngineString key = GetKey(entry.path);
    MutexAutoLock lock(m_Lock);
    return FindNode(key) == nullptr && MakeNode(key, true) != nullptr;
}

// Keys below a directory are the ones that begin with its key and '/'; in
// bytewise order they follow the directory's own key without a gap.
static bool IsBelow(const EngineString& key, const EngineString& below)
{
    return key.size() > below.size() && key.compare(0, below.size(), below) == 0;
}

bool MemoryFileSystem::Delete(FileEntry& entry, bool recursive)
{
    const EngineString key = GetKey(entry.path);
    if (key.empty())
        return false; // the root stays
    MutexAutoLock lock(m_Lock);
    NodeMap::iterator it = m_Nodes.find(key);
    if (it == m_Nodes.end())
        return false;
    if (it->second.data == nullptr)
    {
        const EngineString below = key + "/";
        // The search starts at "a/" rather than right behind "a", because a sibling such as "a-b"
        // sorts between "a" and "a/c".
        NodeMap::iterator first = m_Nodes.lower_bound(below);
        NodeMap::iterator last = first;
        while (last != m_Nodes.end() && IsBelow(last->first, below))
            ++last;
        // Checked before anything is erased, so a refused delete leaves the tree as it was.
        if (first != last && !recursive)
            return false;
        // The iterator steps on before its old node is erased; incrementing it afterwards would
        // use an erased element.
        while (first != last)
            EraseNode(first++);
    }
    EraseNode(it);
    return true;
}

bool MemoryFileSystem::DeleteRecursive(FileEntry&)
{
    return false;
}

bool MemoryFileSystem::ResolveLink(const FileEntry&, FileEntry&)
{
    return false;
}

bool MemoryFileSystem::Copy(FileEntry&, FileEntry&)
{
    return false;
}

bool MemoryFileSystem::Move(FileEntry&, FileEntry&)
{
    return false;
}

bool MemoryFileSystem::Enumerate(const FileEntry& entry, dynamic_array<FileEntryInfo>& list, bool recursive,
                                 uint32_t*, uint32_t flags)
{
    const bool absolute = IsAbsolute(entry.path);
    const EngineString key = GetKey(entry.path);
    // Held for the whole walk, since a concurrent Delete could erase the node the iterator stands
    // on.
    MutexAutoLock lock(m_Lock);

    NodeMap::iterator it;
    EngineString below;
    if (key.empty())
    {
        // Keys have no leading slash, so the root cannot be searched as "/"; `below` stays empty
        // and lets every remaining key through.
        it = m_Nodes.begin();
        ++it; // past the root, which has the smallest key
    }
    else
    {
        const Node* directory = FindNode(key);
        if (directory == nullptr || directory->data != nullptr)
            return false;
        below = key + "/";
        it = m_Nodes.lower_bound(below);
    }

    for (; it != m_Nodes.end() && (below.empty() || IsBelow(it->first, below)); ++it)
    {
        // Looks for a slash after the directory's own part. Listing "a" searches from index 2:
        // "a/b" has none and is listed, "a/b/c" has one at index 3 and is skipped.
        if (!recursive && it->first.find('/', below.size()) != EngineString::npos)
            continue;
        // Results take the form of the question: an absolute path lists absolute paths, a relative
        // one lists bare keys. Both show the lower-case key, not the spelling used at creation.
        const EngineString listed = absolute ? m_Prefix + "/" + it->first : it->first;
        FileEntryInfo* added = AppendListedPath(list, listed.data(), listed.size());
        if (added == nullptr)
            continue;
        FileEntryInfo& info = *added;
        info.modificationTime = it->second.modificationTime;
        info.isDirectory = it->second.data == nullptr;
        info.isSymLink = false;
        info.isHidden = false;
        // The flags are judged on the completed entry, so it is added first and taken off again if
        // they exclude it.
        if (IsLeftOutByEnumerateFlags(info, flags))
            list.pop_back();
    }
    return true;
}

bool MemoryFileSystem::Exists(const FileEntry& entry)
{
    const EngineString key = GetKey(entry.path);
    MutexAutoLock lock(m_Lock);
    return FindNode(key) != nullptr;
}
