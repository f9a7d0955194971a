/*
 * Writes object references and untyped byte blocks in the field order that SequentialReader
 * expects.
 */
#include "Runtime/Serialization/Transfer/SequentialWriter.h"

#include "Runtime/Core/Objects/Object.h"
#include "Runtime/Core/Objects/PersistentManagerServices.h"

SequentialWriter::SequentialWriter(uint32_t flags, int targetPlatform)
    : SequentialTransfer<SequentialWriter>(flags)
    , m_TargetPlatform(targetPlatform)
    , m_Swap((flags & kSwapEndianess) != 0)
{
}

// Both branches write a 32-bit then a 64-bit value, so the layout never depends on the flags.
// Without remapping, the instance ID travels in fileID and pathID stays 0.
void SequentialWriter::TransferPPtr(int32_t& instanceID)
{
    int32_t fileID = 0;
    int64_t pathID = 0;
    if (NeedsInstanceIDRemapping())
    {
        LocalIdentifier identifier{0, 0};
        InstanceIDToSerializedIdentifier(instanceID, identifier);
        fileID = identifier.localFileIndex;
        pathID = identifier.pathID;
    }
    else
    {
        fileID = instanceID;
    }
    TransferBasicData(fileID);
    TransferBasicData(pathID);
}

void SequentialWriter::TransferTypeless(uint32_t* byteSize, const char*, uint32_t)
{
    TransferBasicData(*byteSize);
}

void SequentialWriter::TransferTypelessData(uint32_t byteSize, void* data, uint32_t)
{
    // Returns before Align, so an empty block adds no padding; the reader skips it likewise.
    if (byteSize == 0)
        return;
    m_Cache.Write(data, byteSize);
    m_Cache.Align();
}
