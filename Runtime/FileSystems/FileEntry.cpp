/*
 * Ties a path to the handler that serves it and keeps that tie intact while entries are set,
 * copied and destroyed. Setting a path asks the registry for a handler and lets that handler bind
 * the entry; queries then forward to it. A bound entry is unbound before its path or handler
 * changes, while the handler can still see its old state. Before the registry exists an entry
 * keeps its text but stays unbound.
 */
#include "Runtime/FileSystems/FileEntry.h"
#include "Runtime/FileSystems/FileSystem.h"
#include <cstring>

// Returns whether the text had to be cut.
static bool CopyPathText(char* destination, const char* source)
{
    if (source == nullptr)
        source = "";
    size_t length = strlen(source);
    const bool cut = length > kFileEntryPathCapacity - 1;
    if (cut)
        length = kFileEntryPathCapacity - 1;
    memcpy(destination, source, length);
    destination[length] = '\0';
    return cut;
}

FileEntry::FileEntry()
{
    Reset();
}

FileEntry::FileEntry(const char* newPath)
{
    Reset();
    Set(newPath);
}

FileEntry::FileEntry(const FileEntry& other)
{
    // The assignment below tests `handler`, which must be null by then and not indeterminate.
    Reset();
    *this = other;
}

FileEntry& FileEntry::operator=(const FileEntry& other)
{
    if (this == &other)
        return *this;
    if (handler != nullptr)
        handler->Unbind(*this);
    CopyPathText(path, other.path);
    // The source text already fits, so whether it was cut is known only from the source's mark.
    pathCut = other.pathCut;
    handler = other.handler;
    accessorHandler = other.accessorHandler;
    file = nullptr;
    error = 0;
    if (handler != nullptr)
        handler->Bind(*this);
    return *this;
}

FileEntry::~FileEntry()
{
    if (handler != nullptr)
        handler->Unbind(*this);
}

void FileEntry::Reset()
{
    path[0] = '\0';
    handler = nullptr;
    accessorHandler = nullptr;
    file = nullptr;
    error = 0;
    pathCut = false;
}

void FileEntry::Set(const char* newPath)
{
    BindTo(newPath, true);
}

void FileEntry::SetVerbatim(const char* newPath)
{
    BindTo(newPath, false);
}

void FileEntry::BindTo(const char* newPath, bool convertSeparators)
{
    if (newPath == nullptr)
        newPath = "";
    if (handler != nullptr)
        handler->Unbind(*this);
    // This empties the path, so `newPath` must not point into this entry.
    Reset();
    // The handler is chosen on the text as given, before any conversion, and
    // before the copy: a path cut to 1039 characters may lose its claim.
    FileSystemHandler* chosen = IsFileSystemCreated() ? GetFileSystem().FindHandler(newPath) : nullptr;
    pathCut = CopyPathText(path, newPath);
    if (convertSeparators)
    {
        for (char* c = path; *c != '\0'; ++c)
            if (*c == '\\')
                *c = '/';
    }
    // `chosen` is not stored here; filling in the handler fields is left to Bind.
    if (chosen != nullptr)
        chosen->Bind(*this);
}

void FileEntry::SetPathText(const char* text)
{
    if (text == path)
        return;
    char copy[kFileEntryPathCapacity];
    // The copy stands left of the || so that it runs even when the mark is already set. Once set,
    // the mark survives a shorter text.
    pathCut = CopyPathText(copy, text) || pathCut; // the text may point into this entry's path
    memcpy(path, copy, sizeof(copy));
}

bool FileEntry::IsDirectory() const
{
    return handler != nullptr && handler->IsDirectory(*this);
}

bool FileEntry::Exists() const
{
    return handler != nullptr && handler->Exists(*this);
}

bool FileEntry::IsLocked() const
{
    return handler != nullptr && handler->IsLocked(*this);
}

bool FileEntry::CreateAsFile()
{
    return handler != nullptr && handler->CreateAsFile(*this);
}

bool FileEntry::CreateAsDirectory()
{
    return handler != nullptr && handler->CreateAsDirectory(*this);
}

bool FileEntry::SetFlags(uint32_t mask, uint32_t values)
{
    return handler != nullptr && handler->SetFlags(*this, mask, values);
}

uint64_t FileEntry::Size() const
{
    return accessorHandler != nullptr ? accessorHandler->Size(*this) : 0;
}
