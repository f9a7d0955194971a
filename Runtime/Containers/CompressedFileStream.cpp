/*
 * Decodes one LZMA-alone stream chunk by chunk and hands the output to the base class's file
 * writer. The first Feed must hold the whole header, from which StartDecoder sets up the decoder
 * and output buffer; Feed then loops, decoding a step and passing it on through WriteDecoded. A
 * successful Finish, Cancel or the destructor releases both. Decoders asking for the shared size
 * borrow one process-wide dictionary under its mutex, which ReleaseSharedDictionary gives up.
 */
#include "Runtime/Containers/CompressedFileStream.h"
#include <cstring>
#include <lzma/LzmaDec.h>
#include "Runtime/Containers/ArchiveFormat.h"
#include "Runtime/Containers/FileStreamMessages.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Core/Threads/Mutex.h"

struct LzmaDecoderState
{
    CLzmaDec decoder;
};

namespace
{
const size_t kOutputStep = 0x40000; // 256 KiB decoded per step
// A stream with an 8 MiB dictionary asks for exactly this much; one buffer
// is kept and lent to one decoder at a time instead of being allocated for
// every download.
const size_t kSharedDictionarySize = 0x800000;

struct SharedDictionary
{
    Mutex mutex;
    void* buffer = nullptr; // allocated on first use, kept until shutdown
    bool lent = false;
    bool releaseWhenReturned = false; // shutdown came while it was lent
};

SharedDictionary& GetSharedDictionary()
{
    static SharedDictionary dictionary;
    return dictionary;
}

// Allocations may fail quietly: the decoder turns them into an error code,
// and a corrupt header can ask for any dictionary size.
void* LzmaAllocate(void*, size_t size)
{
    // While the buffer is lent, a second request of this size falls through to an allocation of
    // its own, so two such streams can decode side by side.
    if (size == kSharedDictionarySize)
    {
        SharedDictionary& shared = GetSharedDictionary();
        MutexAutoLock lock(shared.mutex);
        if (!shared.lent)
        {
            if (shared.buffer == nullptr)
                shared.buffer = ORVIX_MALLOC_NULL(kMemFile, kSharedDictionarySize);
            if (shared.buffer != nullptr)
            {
                shared.lent = true;
                return shared.buffer;
            }
        }
    }
    return ORVIX_MALLOC_NULL(kMemFile, size);
}

void LzmaFree(void*, void* address)
{
    // LzmaDec_Construct nulls the decoder's pointers, so freeing one whose allocation failed can
    // pass null here.
    if (address == nullptr)
        return;
    {
        SharedDictionary& shared = GetSharedDictionary();
        MutexAutoLock lock(shared.mutex);
        // The address tells the origins apart: a block of the same size allocated while the buffer
        // was lent does not match and is freed below.
        if (address == shared.buffer)
        {
            shared.lent = false;
            if (shared.releaseWhenReturned)
            {
                ORVIX_FREE(kMemFile, shared.buffer);
                shared.buffer = nullptr;
                shared.releaseWhenReturned = false;
            }
            return;
        }
    }
    ORVIX_FREE(kMemFile, address);
}

ISzAlloc s_LzmaAllocator = {LzmaAllocate, LzmaFree};
}

// Freeing a lent buffer would pull the dictionary from under a live decoder, so LzmaFree does it
// on return instead.
void ReleaseSharedDictionary()
{
    SharedDictionary& shared = GetSharedDictionary();
    MutexAutoLock lock(shared.mutex);
    if (shared.lent)
    {
        shared.releaseWhenReturned = true;
        return;
    }
    if (shared.buffer != nullptr)
        ORVIX_FREE(kMemFile, shared.buffer);
    shared.buffer = nullptr;
}

CompressedFileStream::CompressedFileStream()
    : m_Decoder(nullptr)
    , m_OutputBuffer(nullptr)
    , m_TotalSize(0)
    , m_SizeUnknown(false)
    , m_EndMarkSeen(false)
    , m_DecodedSize(0)
    , m_DecoderReady(false)
{
}

CompressedFileStream::~CompressedFileStream()
{
    ReleaseDecoder();
}

// Can be called repeatedly, since both pointers are nulled. m_DecoderReady keeps its value, so a
// Feed after Finish stops at the null check instead of reading data as a new header.
void CompressedFileStream::ReleaseDecoder()
{
    if (m_Decoder != nullptr)
    {
        LzmaDec_Free(&m_Decoder->decoder, &s_LzmaAllocator);
        delete m_Decoder;
        m_Decoder = nullptr;
    }
    if (m_OutputBuffer != nullptr)
    {
        ORVIX_FREE(kMemFile, m_OutputBuffer);
        m_OutputBuffer = nullptr;
    }
}

bool CompressedFileStream::StartDecoder(const uint8_t* bytes, size_t length)
{
    LzmaAloneHeader header;
    if (!ParseLzmaAloneHeader(bytes, length, header))
    {
        SetErrorFormat(kFileStreamErrorLzmaHeaderShort, int(length), int(kLzmaAloneHeaderSize));
        return false;
    }
    m_Decoder = new LzmaDecoderState;
    LzmaDec_Construct(&m_Decoder->decoder);
    const SRes result = LzmaDec_Allocate(&m_Decoder->decoder, header.properties, LZMA_PROPS_SIZE, &s_LzmaAllocator);
    if (result != SZ_OK)
    {
        SetErrorFormat(kFileStreamErrorLzmaProperties, int(result), header.properties[0], header.properties[1],
                       header.properties[2], header.properties[3], header.properties[4]);
        ReleaseDecoder();
        return false;
    }
    LzmaDec_Init(&m_Decoder->decoder);
    // All ones is the LZMA-alone mark for "size unknown, the data ends with an
    // end mark"; any other value counts with its low 32 bits.
    m_SizeUnknown = header.uncompressedSize == UINT64_MAX;
    // UINT32_MAX also caps the output when the size is unknown.
    m_TotalSize = m_SizeUnknown ? UINT32_MAX : uint32_t(header.uncompressedSize);
    m_OutputBuffer = static_cast<uint8_t*>(ORVIX_MALLOC_NULL(kMemFile, kOutputStep));
    if (m_OutputBuffer == nullptr)
    {
        // Failed for good: the next bytes must not be taken for a header.
        SetError(kFileStreamErrorOutputBuffer);
        ReleaseDecoder();
        return false;
    }
    m_DecoderReady = true;
    return true;
}

void CompressedFileStream::Feed(const uint8_t* bytes, size_t length)
{
    if (m_Cancelled.load() || HasError())
        return;
    if (!m_DecoderReady)
    {
        if (!StartDecoder(bytes, length))
            return;
        bytes += kLzmaAloneHeaderSize;
        length -= kLzmaAloneHeaderSize;
    }
    if (m_Decoder == nullptr)
        return; // released by Finish

    while (!HasError() && !m_EndMarkSeen.load())
    {
        const uint32_t decoded = m_DecodedSize.load();
        // Bytes past the stated size are not part of the stream.
        if (!m_SizeUnknown && decoded == m_TotalSize)
            return;
        SizeT room = kOutputStep;
        ELzmaFinishMode finishMode = LZMA_FINISH_ANY;
        // Summed in 64 bits, as decoded plus a step can pass UINT32_MAX. With a total of 300000,
        // the second step starts at 262144 and the sum is 524288, so room becomes 37856 and
        // LZMA_FINISH_END says the output must end there.
        if (uint64_t(decoded) + kOutputStep > m_TotalSize)
        {
            room = m_TotalSize - decoded;
            if (!m_SizeUnknown)
                finishMode = LZMA_FINISH_END;
        }
        SizeT produced = room;
        SizeT consumed = length;
        ELzmaStatus status = LZMA_STATUS_NOT_SPECIFIED;
        const SRes result =
            LzmaDec_DecodeToBuf(&m_Decoder->decoder, m_OutputBuffer, &produced, bytes, &consumed, finishMode, &status);
        if (result != SZ_OK)
        {
            SetError(kFileStreamErrorDecompression);
            return;
        }
        if (produced != 0)
        {
            // WriteDecoded takes m_DecodedSize as the position of these bytes, so the count moves
            // on after the write.
            WriteDecoded(produced);
            m_DecodedSize.store(decoded + uint32_t(produced));
        }
        // Set after the size, because GetExpectedSize reads the mark first and then reports
        // m_DecodedSize as final.
        if (status == LZMA_STATUS_FINISHED_WITH_MARK)
            m_EndMarkSeen.store(true);
        // An empty input does not end the loop: the decoder may still hold output that did not
        // fit, so it runs until a step yields nothing.
        if (produced == 0)
            return;
        bytes += consumed;
        length -= consumed;
    }
}

void CompressedFileStream::WriteDecoded(size_t length)
{
    WritePlainData(m_DecodedSize.load(), m_OutputBuffer, length);
}

void CompressedFileStream::Finish()
{
    // On failure the decoder stays until Cancel or the destructor.
    if (FinishFiles())
        ReleaseDecoder();
}

void CompressedFileStream::Cancel()
{
    m_Cancelled.store(true);
    ReleaseDecoder();
}

uint32_t CompressedFileStream::GetExpectedSize() const
{
    if (m_SizeUnknown && m_EndMarkSeen.load())
        return m_DecodedSize.load();
    return m_TotalSize;
}

// ParseDirectory rejects entries that end past this; for an unknown size it is UINT32_MAX.
uint32_t CompressedFileStream::GetPlainSizeLimit() const
{
    return m_TotalSize;
}
