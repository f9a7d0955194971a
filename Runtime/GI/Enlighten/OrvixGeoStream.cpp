/*
 * Gives the kit a positioned byte stream over an engine file, with one block that serves either as
 * a read cache or as a write gatherer, never both at once. m_BlockHoldsWrites tells which: a read
 * flushes gathered writes first, and a write that starts a new block discards cached data. The
 * file must outlive the stream, since the destructor may still write to it.
 */
#include "Runtime/GI/Enlighten/OrvixGeoStream.h"

#include <cstring>

#include "Runtime/FileSystems/FileAccessor.h"

OrvixGeoStream::OrvixGeoStream(FileAccessor& file) : m_File(file), m_Size(file.Size()) {}

OrvixGeoStream::~OrvixGeoStream()
{
    // A destructor has no one to tell; the ok flag records the failure.
    (void)Flush();
}

bool OrvixGeoStream::SetPosition(uint64_t position)
{
    m_Position = position;
    return true;
}

size_t OrvixGeoStream::Read(void* data, size_t elementSize, size_t count)
{
    const uint64_t length = static_cast<uint64_t>(elementSize) * count;
    if (length == 0)
        return 0;
    // Dividing back detects a product that overflowed 64 bits.
    if (count != 0 && length / count != elementSize)
    {
        m_Ok = false;
        return 0;
    }
    if (!m_BlockHoldsWrites && !BlockHolds(m_Position, length))
    {
        const uint64_t blockStart = m_Position - m_Position % kBlockSize;
        // Only a read that lies inside one aligned block is cached. At position 5000, 100 bytes
        // load the block from 4096; at 4090, 10 bytes would cross 4096 and are read directly.
        if (m_Position - blockStart + length <= kBlockSize)
        {
            uint64_t actual = 0;
            if (!m_File.ReadAt(blockStart, kBlockSize, m_Block, actual))
            {
                m_BlockOffset = 0;
                m_BlockLength = 0;
                m_Ok = false;
                return 0;
            }
            // Near the end of the file the block may be shorter than kBlockSize; BlockHolds
            // compares with the bytes really read.
            m_BlockOffset = blockStart;
            m_BlockLength = actual;
        }
    }
    if (!m_BlockHoldsWrites && BlockHolds(m_Position, length))
    {
        memcpy(data, m_Block + (m_Position - m_BlockOffset), length);
        m_Position += length;
        return count;
    }
    if (m_BlockHoldsWrites && !Flush())
        return 0;
    uint64_t actual = 0;
    if (m_File.ReadAt(m_Position, length, data, actual) && actual == length)
    {
        m_Position += length;
        return count;
    }
    m_Ok = false;
    // A short read reports the whole elements it got and leaves the position where it was.
    return static_cast<size_t>(actual / elementSize);
}

bool OrvixGeoStream::Flush()
{
    if (!m_BlockHoldsWrites || m_BlockLength == 0)
    {
        m_BlockHoldsWrites = false;
        return true;
    }
    uint64_t written = 0;
    const bool ok = m_File.WriteAt(m_BlockOffset, m_BlockLength, m_Block, written) && written == m_BlockLength;
    // The gathered bytes are dropped even on failure, so they are not written a second time.
    m_BlockHoldsWrites = false;
    m_BlockLength = 0;
    if (!ok)
        m_Ok = false;
    return ok;
}

size_t OrvixGeoStream::Write(const void* data, size_t elementSize, size_t count)
{
    const uint64_t length = static_cast<uint64_t>(elementSize) * count;
    if (length == 0)
        return 0;
    // A write may overwrite or extend the gathered bytes but not leave a gap. With 50 bytes
    // gathered from offset 100, position 120 or 150 fits, while 160 starts a new block.
    const bool fits = m_BlockHoldsWrites && m_Position >= m_BlockOffset &&
                      m_Position <= m_BlockOffset + m_BlockLength && m_Position + length <= m_BlockOffset + kBlockSize;
    if (!fits)
    {
        if (!Flush())
            return 0;
        m_BlockOffset = m_Position;
        m_BlockLength = 0;
        // Too large for the block, so it goes straight to the file.
        if (length > kBlockSize)
        {
            uint64_t written = 0;
            if (!m_File.WriteAt(m_Position, length, data, written) || written != length)
            {
                m_Ok = false;
                return 0;
            }
            m_Position += length;
            if (m_Position > m_Size)
                m_Size = m_Position;
            return count;
        }
        m_BlockHoldsWrites = true;
    }
    memcpy(m_Block + (m_Position - m_BlockOffset), data, length);
    // Overwriting in the middle must not shorten the gathered range.
    if (m_Position + length > m_BlockOffset + m_BlockLength)
        m_BlockLength = m_Position + length - m_BlockOffset;
    m_Position += length;
    if (m_Position > m_Size)
        m_Size = m_Position;
    return count;
}
