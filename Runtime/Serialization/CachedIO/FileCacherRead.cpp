/*
 * Serves a file in blocks from two buffers filled by asynchronous reads. AcquireBlock finds or
 * requests the wanted block, starts the read of the following one in the other buffer, and only
 * then waits for its own. ReadUncached goes through a third request and leaves both buffers alone.
 * The request's status decides the outcome: anything but done after the wait counts as a failed
 * read.
 */
#include "Runtime/Serialization/CachedIO/FileCacherRead.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Core/Utilities/Strings/Word.h"
#include "Runtime/FileSystems/FileEntry.h"
#include "Runtime/FileSystems/FileHelpers.h"

static const int kUncachedRequest = FileCacherRead::kSlotCount;

FileCacherRead::FileCacherRead(const char* path, uint32_t cacheSize)
    : m_CacheSize(cacheSize)
    , m_FileSize(0)
    , m_Path(PathToAbsolute(path))
{
    FileEntry entry(m_Path.c_str());
    const uint64_t size = entry.Size();
    // Serialized files address their bytes with 32 bits; a larger file is
    // read up to that limit rather than with a wrapped length.
    m_FileSize = size > UINT32_MAX ? UINT32_MAX : static_cast<uint32_t>(size);
    for (int i = 0; i < kSlotCount; ++i)
    {
        m_Slots[i].buffer = static_cast<uint8_t*>(MallocInternal(cacheSize, 16, kMemFile, 0, "", __LINE__));
        m_Slots[i].block = -1;
        m_Slots[i].locked = false;
    }
}

FileCacherRead::~FileCacherRead()
{
    // A queued read still writes into its slot's buffer, so both must end before the buffers are
    // freed. The uncached request needs no wait here, because ReadUncached waits for its own.
    for (int i = 0; i < kSlotCount; ++i)
        Wait(m_Requests[i]);
    for (int i = 0; i < kSlotCount; ++i)
        FreeWithLabel(m_Slots[i].buffer, kMemFile);
    if (AsyncReadManager* manager = GetAsyncReadManager())
        manager->CloseFile(m_Path.c_str());
}

bool FileCacherRead::IsQueued(const AsyncReadRequest& request)
{
    return request.status.load() == kAsyncReadQueued;
}

void FileCacherRead::QueueRequest(AsyncReadRequest& request)
{
    AsyncReadManager* manager = GetAsyncReadManager();
    if (manager == nullptr)
    {
        ErrorString("FileCacherRead needs the asynchronous read manager");
        // Marked failed so that Wait returns at once and the caller sees a failed read instead of
        // a request that nobody will complete.
        request.status.store(kAsyncReadFailed);
        return;
    }
    manager->Request(request);
}

void FileCacherRead::Wait(AsyncReadRequest& request)
{
    if (!IsQueued(request))
        return;
    if (AsyncReadManager* manager = GetAsyncReadManager())
        manager->WaitForCompletion(request);
}

void FileCacherRead::RequestBlock(int slot, uint32_t block)
{
    // Signed 64-bit arithmetic lets the remainder go negative past the end. For a 1000-byte file
    // and 256-byte blocks, block 3 starts at 768 and asks for 232 bytes; block 4 starts at 1024,
    // leaves -24 and is not requested.
    const int64_t start = static_cast<int64_t>(block) * m_CacheSize;
    const int64_t left = static_cast<int64_t>(m_FileSize) - start;
    const int64_t size = left < m_CacheSize ? left : m_CacheSize;
    if (size < 1)
        return; // past the end: never requested, the slot keeps its block
    AsyncReadRequest& request = m_Requests[slot];
    request.path = m_Path;
    request.buffer = m_Slots[slot].buffer;
    request.size = static_cast<uint32_t>(size);
    request.offset = static_cast<uint64_t>(start);
    request.kind = kAsyncReadBytes;
    // Set before the read completes, so the number says which block the buffer is meant for; the
    // request's status says whether its bytes have arrived.
    m_Slots[slot].block = static_cast<int32_t>(block);
    QueueRequest(request);
}

bool FileCacherRead::AcquireBlock(uint32_t block, uint8_t*& begin, uint8_t*& end)
{
    int chosen = -1;
    for (int i = 0; i < kSlotCount && chosen < 0; ++i)
        if (m_Slots[i].block == static_cast<int32_t>(block))
            chosen = i;
    if (chosen < 0)
    {
        // A slot with a queued read is passed over, as its buffer is still being filled. With both
        // idle, block 0 goes to slot 1 and block 1 is read ahead into slot 0; acquiring block 1
        // then finds slot 0 and refills slot 1 with block 2.
        for (int i = kSlotCount - 1; i >= 0 && chosen < 0; --i)
            if (!IsQueued(m_Requests[i]))
                chosen = i;
        if (chosen < 0)
        {
            Wait(m_Requests[0]);
            chosen = 0;
        }
        RequestBlock(chosen, block);
    }

    const int other = 1 - chosen;
    // Issued before the wait below, so both reads can be under way together. At the last block
    // RequestBlock finds nothing to read and the other slot stays as it is.
    if (!IsQueued(m_Requests[other]) && m_Slots[other].block != static_cast<int32_t>(block) + 1)
        RequestBlock(other, block + 1);

    AsyncReadRequest& request = m_Requests[chosen];
    Wait(request);
    CacheSlot& slot = m_Slots[chosen];
    slot.locked = true;
    begin = slot.buffer;
    // The number differs only when RequestBlock declined a block past the end; an empty file ends
    // here for block 0.
    if (slot.block != static_cast<int32_t>(block))
    {
        end = begin; // past the end of the file: no bytes
        return true;
    }
    if (request.status.load() != kAsyncReadDone)
    {
        end = begin;
        const EngineString message = Format("Could not read %u bytes at position %llu of the file '%s'",
                                            request.size, static_cast<unsigned long long>(request.offset),
                                            m_Path.c_str());
        ErrorString(message.c_str());
        return false;
    }
    end = begin + request.size;
    return true;
}

void FileCacherRead::ReleaseBlock(uint32_t block)
{
    for (int i = 0; i < kSlotCount; ++i)
    {
        if (m_Slots[i].block == static_cast<int32_t>(block) && m_Slots[i].locked)
        {
            m_Slots[i].locked = false;
            return;
        }
    }
}

bool FileCacherRead::ReadUncached(void* data, uint32_t position, uint32_t size)
{
    // Compared as signed 64-bit values: a position of 200 in a 100-byte file gives -100, where
    // unsigned 32-bit arithmetic would wrap to a huge remainder.
    if (static_cast<int64_t>(m_FileSize) - position < static_cast<int64_t>(size))
        FatalErrorString("m_FileSize - position < size");
    AsyncReadRequest& request = m_Requests[kUncachedRequest];
    request.path = m_Path;
    request.buffer = data;
    request.size = size;
    request.offset = position;
    request.kind = kAsyncReadBytes;
    QueueRequest(request);
    Wait(request);
    if (request.status.load() == kAsyncReadDone)
        return true;
    const EngineString message = Format("Could not read %u bytes at position %u of the file '%s'", size, position,
                                        m_Path.c_str());
    ErrorString(message.c_str());
    return false;
}
