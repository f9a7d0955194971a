/*
 * Maps positions within one node onto the reader's uncompressed data; ReadAt does the reading and
 * moves the position, from which Read continues and which Seek sets without touching the archive.
 */
#include "Runtime/Containers/ArchiveReadFile.h"
#include "Runtime/Containers/ArchiveReader.h"

ArchiveReadFile::ArchiveReadFile(ArchiveReader& reader, const ArchiveNode& node)
    : m_Reader(reader), m_Node(node), m_Position(0)
{
}

bool ArchiveReadFile::ReadAt(uint64_t position, uint64_t count, void* buffer, uint64_t& actual)
{
    actual = 0;
    if (position > m_Node.size)
        return false;
    // Compared by subtraction, since position + count could wrap: with size 100 and position 90, a
    // count of 50 becomes 10.
    if (count > m_Node.size - position)
        count = m_Node.size - position;
    // The node's end fits in 64 bits: the reader checked its table at open.
    const bool ok = m_Reader.Read(m_Node.offset + position, count, buffer, actual);
    // A failed read may still report bytes copied from earlier blocks in actual, but the position
    // does not count them.
    m_Position = ok ? position + actual : position;
    return ok;
}

bool ArchiveReadFile::Read(uint64_t count, void* buffer, uint64_t& actual)
{
    return ReadAt(m_Position, count, buffer, actual);
}

bool ArchiveReadFile::WriteAt(uint64_t, uint64_t, const void*, uint64_t& actual)
{
    actual = 0;
    return false;
}

bool ArchiveReadFile::Write(uint64_t, const void*, uint64_t& actual)
{
    actual = 0;
    return false;
}

bool ArchiveReadFile::Seek(int64_t offset, uint32_t origin)
{
    const uint64_t size = m_Node.size;
    // |offset| without overflowing at INT64_MIN.
    const uint64_t distance = offset < 0 ? static_cast<uint64_t>(-(offset + 1)) + 1 : static_cast<uint64_t>(offset);
    uint64_t from = 0;
    bool backwards = offset < 0;
    if (origin == kFileSeekEnd)
    {
        from = size;
        // With size 100, offset 1 gives 99; offset -1 gives 101, which the last check refuses.
        backwards = !backwards; // the offset counts back from the end
    }
    else if (origin == kFileSeekCurrent)
    {
        from = m_Position;
    }
    uint64_t target;
    if (backwards)
    {
        if (distance > from)
            return false; // before the start
        target = from - distance;
    }
    else
    {
        if (distance > UINT64_MAX - from)
            return false;
        target = from + distance;
    }
    // An empty node refuses every seek, even to 0, though ReadAt can leave the position at the
    // size.
    if (target >= size)
        return false;
    m_Position = target;
    return true;
}

uint64_t ArchiveReadFile::Size()
{
    return m_Node.size;
}
