/*
 * Binds its own copy of a FileEntry and passes each transfer to that entry's accessor handler. The
 * copy is what gets opened, not the caller's entry, so error numbers and open state are found
 * through GetEntry. Open has to come before transfers: until then the entry has no handler and
 * they answer false or 0. CopyAccessorBytes works on two opened accessors, reading the source in
 * sequence and closing the writer itself.
 */
#include "Runtime/FileSystems/FileAccessor.h"
#include "Runtime/Core/Memory/MemoryManager.h"

FileAccessor::FileAccessor()
    : m_IsOpen(false)
{
}

FileAccessor::~FileAccessor()
{
    if (m_IsOpen && m_Entry.accessorHandler != nullptr)
        m_Entry.accessorHandler->Close(m_Entry);
}

bool FileAccessor::Open(const FileEntry& entry, uint32_t mode, uint32_t flags)
{
    if (m_IsOpen && m_Entry.accessorHandler != nullptr)
        m_Entry.accessorHandler->Close(m_Entry); // a second open must not strand the first stream
    // The assignment clears `file`, so the close above has to come first.
    m_Entry = entry;
    // Set before the handler is tried, so Close and the destructor reach the handler even after a
    // failed open.
    m_IsOpen = true;
    if (m_Entry.accessorHandler == nullptr)
        return false;
    return m_Entry.accessorHandler->Open(m_Entry, mode, flags);
}

bool FileAccessor::Open(const char* path, uint32_t mode, uint32_t flags)
{
    FileEntry entry(path);
    return Open(entry, mode, flags);
}

bool FileAccessor::Read(uint64_t count, void* buffer, uint64_t& actual)
{
    actual = 0;
    return m_Entry.accessorHandler != nullptr && m_Entry.accessorHandler->Read(m_Entry, count, buffer, actual);
}

bool FileAccessor::Write(uint64_t count, const void* data, uint64_t& actual)
{
    actual = 0;
    return m_Entry.accessorHandler != nullptr && m_Entry.accessorHandler->Write(m_Entry, count, data, actual);
}

bool FileAccessor::ReadAt(uint64_t position, uint64_t count, void* buffer, uint64_t& actual)
{
    actual = 0;
    return m_Entry.accessorHandler != nullptr &&
           m_Entry.accessorHandler->ReadAt(m_Entry, position, count, buffer, actual);
}

bool FileAccessor::WriteAt(uint64_t position, uint64_t count, const void* data, uint64_t& actual)
{
    actual = 0;
    return m_Entry.accessorHandler != nullptr &&
           m_Entry.accessorHandler->WriteAt(m_Entry, position, count, data, actual);
}

bool FileAccessor::Seek(int64_t offset, uint32_t origin)
{
    return m_Entry.accessorHandler != nullptr && m_Entry.accessorHandler->Seek(m_Entry, offset, origin);
}

uint64_t FileAccessor::Size()
{
    return m_Entry.accessorHandler != nullptr ? m_Entry.accessorHandler->Size(m_Entry) : 0;
}

bool FileAccessor::Close()
{
    if (!m_IsOpen)
        return true;
    return m_Entry.accessorHandler != nullptr && m_Entry.accessorHandler->Close(m_Entry);
}

bool CopyAccessorBytes(FileAccessor& reader, FileAccessor& writer)
{
    const uint64_t size = reader.Size();
    if (size == 0)
        return writer.Close(); // the destination exists now, empty
    const uint64_t bufferSize = size < 65536 ? size : 65536;
    void* buffer = ORVIX_MALLOC(kMemFile, static_cast<size_t>(bufferSize));
    bool ok = true;
    uint64_t total = 0;
    while (total < size)
    {
        uint64_t read = 0;
        // A successful read of 0 bytes must end the loop too, or a source shorter than its
        // reported size would keep it running. With full reads, 150000 bytes arrive as 65536,
        // 65536 and 18928.
        if (!reader.Read(bufferSize, buffer, read) || read == 0)
        {
            ok = false;
            break;
        }
        uint64_t written = 0;
        // A short write would silently drop bytes from the middle of the copy.
        if (!writer.Write(read, buffer, written) || written != read)
        {
            ok = false;
            break;
        }
        total += written;
    }
    ORVIX_FREE(kMemFile, buffer);
    if (!ok)
    {
        // The copy has failed already, so this result changes nothing. The reader stays open for
        // its owner.
        writer.Close();
        return false;
    }
    return writer.Close();
}
