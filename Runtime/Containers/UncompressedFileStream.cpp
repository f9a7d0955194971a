#include "Runtime/Containers/UncompressedFileStream.h"
#include <cstdio>
#include "Runtime/Containers/FileStreamMessages.h"
#include "Runtime/Core/Logging/LogAssert.h"

namespace
{
const size_t kCopyStep = 0x40000; // 256 KiB handed to the writer at a time
}

UncompressedFileStream::UncompressedFileStream()
    : m_ExpectedSize(0)
    , m_ExpectedSizeKnown(false)
    , m_ProcessedSize(0)
{
}

void UncompressedFileStream::SetExpectedSize(uint32_t size)
{
    m_ExpectedSize = size;
    m_ExpectedSizeKnown = true;
}

uint32_t UncompressedFileStream::GetExpectedSize() const
{
    return m_ExpectedSizeKnown ? m_ExpectedSize : m_ProcessedSize.load();
}

uint32_t UncompressedFileStream::GetPlainSizeLimit() const
{
    return m_ExpectedSizeKnown ? m_ExpectedSize : UINT32_MAX;
}

// The bytes are written straight from the caller's buffer: the writer only
// reads them, so no copy is needed.
void UncompressedFileStream::Feed(const uint8_t* bytes, size_t length)
{
    if (m_Cancelled.load() || HasError())
        return;
    const uint32_t processed = m_ProcessedSize.load();
    if (m_ExpectedSizeKnown && m_ExpectedSize < processed)
    {
        char message[128];
        snprintf(message, sizeof(message), kFileStreamProcessingMoreThanExpected, int(processed), int(m_ExpectedSize));
        ErrorString(message);
        return;
    }
    while (length != 0)
    {
        const size_t piece = length < kCopyStep ? length : kCopyStep;
        WriteData(bytes, piece);
        m_ProcessedSize.store(m_ProcessedSize.load() + uint32_t(piece));
        bytes += piece;
        length -= piece;
    }
}

void UncompressedFileStream::WriteData(const uint8_t* bytes, size_t length)
{
    WritePlainData(m_ProcessedSize.load(), bytes, length);
}

void UncompressedFileStream::Finish()
{
    // A failure is kept in the stream's error, which its owner reads.
    (void)FinishFiles();
}

void UncompressedFileStream::Cancel()
{
    m_Cancelled.store(true);
}
