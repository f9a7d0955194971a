#include "Runtime/Serialization/Transfer/SequentialReader.h"

#include "Runtime/Core/Objects/Object.h"
#include "Runtime/Core/Objects/PersistentManagerServices.h"

uint32_t GetRemainingRangeBytes(const BlockReader& cache)
{
    uint32_t position = cache.GetAbsolutePosition();
    return position < cache.rangeEnd ? cache.rangeEnd - position : 0;
}

void ReportStoredCountExceedsData(BlockReader& cache)
{
    if (cache.IsOutOfBounds() || cache.GetCacher() == nullptr)
        return;
    // A two-byte read over the last byte of the range fails the cursor's
    // bounds check, which reports the file and makes the cursor yield zeros
    // from now on. The position stays inside the data, so a real block is
    // locked (a block past the end of the source has no bytes at all).
    uint32_t position = cache.rangeEnd > cache.rangeStart ? cache.rangeEnd - 1 : cache.rangeStart;
    cache.SetAbsolutePosition(position);
    uint8_t ignored[2] = {0, 0};
    cache.ReadAcrossBlocks(ignored, 2);
}

uint32_t BoundStoredCount(BlockReader& cache, uint32_t count, uint32_t elementSize)
{
    if (static_cast<uint64_t>(count) * elementSize <= GetRemainingRangeBytes(cache))
        return count;
    ReportStoredCountExceedsData(cache);
    return 0;
}

void ReadOrSkipBytes(BlockReader& cache, void* data, uint32_t byteSize)
{
    if (byteSize == 0)
        return;
    if (data != nullptr)
        cache.ReadDirect(data, byteSize);
    else
        cache.Skip(byteSize);
}

SequentialReader::SequentialReader(uint32_t flags, MemLabelIdentifier label)
    : SequentialTransfer<SequentialReader>(flags, label)
    , m_Swap((flags & kSwapEndianess) != 0)
    , m_ReferenceScope(nullptr)
{
}

void SequentialReader::TransferPPtr(int32_t& instanceID)
{
    int32_t fileID = 0;
    int64_t pathID = 0;
    TransferBasicData(fileID);
    TransferBasicData(pathID);
    if (NeedsInstanceIDRemapping())
    {
        LocalIdentifier identifier;
        identifier.localFileIndex = fileID;
        identifier.pathID = pathID;
        int resolved = 0;
        if (m_ReferenceScope != nullptr)
            resolved = GetPersistentManagerServices().StoredReferenceToInstanceID(*m_ReferenceScope, identifier);
        else
            SerializedIdentifierToInstanceID(identifier, resolved);
        instanceID = resolved;
    }
    else
    {
        instanceID = fileID;
    }
}

void SequentialReader::TransferTypeless(uint32_t* byteSize, const char*, uint32_t)
{
    uint32_t size = 0;
    TransferBasicData(size);
    *byteSize = BoundStoredCount(m_Cache, size, 1);
}

void SequentialReader::TransferTypelessData(uint32_t byteSize, void* data, uint32_t)
{
    if (byteSize == 0)
        return;
    ReadOrSkipBytes(m_Cache, data, byteSize);
    m_Cache.Align();
}
