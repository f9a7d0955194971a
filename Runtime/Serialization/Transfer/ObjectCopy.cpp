/*
 * Copies an object's state by serializing it into a memory buffer and reading that buffer into
 * another object, and gathers the IDs reachable through strong references. CopySerialized settles
 * that class and layout match, then runs the write and the read with the same flags so both passes
 * agree on the byte layout. CollectReferencedIDs seeds a collector and drains its stack; visiting
 * one object calls back into GenerateInstanceID, which may push further IDs.
 */
#include "Runtime/Serialization/Transfer/ObjectCopy.h"

#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Objects/Object.h"
#include "Runtime/Serialization/CachedIO/MemoryCacheReader.h"
#include "Runtime/Serialization/CachedIO/MemoryCacheWriter.h"
#include "Runtime/Serialization/Transfer/SequentialReader.h"
#include "Runtime/Serialization/Transfer/SequentialWriter.h"
#include "Runtime/Serialization/TypeTree/TypeTree.h"
#include "Runtime/Serialization/TypeTree/TypeTreeGenerator.h"

bool WriteObjectToVector(Object& object, dynamic_array<uint8_t>& buffer, uint32_t flags)
{
    buffer.clear_dealloc();
    MemoryCacheWriter cacheWriter(buffer);
    SequentialWriter writer(flags, SequentialWriter::kTargetPlatformNone);
    writer.BeginWriting(cacheWriter);
    object.TransferStreamWrite(writer);
    // The position is taken before finishing and compared with the buffer's size afterwards, so
    // success needs both a clean finish and exactly as many bytes as the writer counted.
    const uint32_t written = writer.GetPosition();
    const bool finished = writer.FinishWriting();
    if (!finished || written != buffer.size())
    {
        ErrorString("Error while writing serialized data.");
        return false;
    }
    return true;
}

bool ReadObjectFromVector(Object& object, const dynamic_array<uint8_t>& buffer, uint32_t flags)
{
    MemoryCacheReader cacheReader(buffer);
    SequentialReader reader(flags, object.GetMemoryLabel());
    reader.BeginReading(cacheReader, 0, static_cast<uint32_t>(buffer.size()));
    if (flags & kSwapEndianess)
        object.TransferStreamReadSwapped(reader);
    else
        object.TransferStreamRead(reader);
    const bool ranOut = reader.GetCache().IsOutOfBounds();
    // Only an overrun fails: with a 12-byte buffer an end of 16 is an error, while an end of 8
    // passes.
    const uint32_t end = reader.End();
    // A cursor that ran out yields zeros without always moving past the end,
    // so its out-of-bounds state counts as well as the final position.
    if (end > buffer.size() || ranOut)
    {
        ErrorString("Error while reading serialized data.");
        return false;
    }
    return true;
}

bool CopySerialized(Object& source, Object& destination)
{
    if (source.GetClassIDVirtual() != destination.GetClassIDVirtual())
    {
        ErrorString("Source and Destination Types do not match");
        return false;
    }
    // Equal class IDs do not settle the layout for these objects, so their generated trees are
    // compared as well.
    if (source.GetScriptQueryFlag())
    {
        TypeTree sourceTree, destinationTree;
        GenerateTypeTree(source, sourceTree, kPerformCopyThroughMemory);
        GenerateTypeTree(destination, destinationTree, kPerformCopyThroughMemory);
        if (!TypeTreesEqual(sourceTree, destinationTree))
        {
            ErrorString("Source and Destination Types do not match");
            return false;
        }
    }
    dynamic_array<uint8_t> buffer(kMemSerialization);
    // A failed write leaves partial data: the destination is not touched then.
    if (!WriteObjectToVector(source, buffer, kPerformCopyThroughMemory))
        return false;
    // The result is kept rather than returned at once, so the destination is woken even after a
    // failed read, which may already have changed some fields.
    bool ok = ReadObjectFromVector(destination, buffer, kPerformCopyThroughMemory);
    destination.OnCreatedOrLoaded(kAwakeInstantiated);
    return ok;
}

int32_t IDCollectorFunctor::GenerateInstanceID(int32_t instanceID, uint32_t metaFlags)
{
    if ((metaFlags & kMetaFlagStrongPPtr) == 0)
        return instanceID;
    Object* object = DereferenceInstanceID(instanceID, kDereferenceMainThread);
    if (object == nullptr)
        return instanceID;
    // Only a newly inserted ID is pushed, so A -> B -> A ends at the second A. IDs already in the
    // caller's set count as visited, and their references are not followed.
    if (m_IDs.insert(instanceID).second)
        m_Pending.push_back(instanceID);
    return instanceID;
}

void IDCollectorFunctor::VisitPending()
{
    while (!m_Pending.empty())
    {
        // Popped before the visit, because the visit itself pushes onto m_Pending.
        int32_t instanceID = m_Pending.back();
        m_Pending.pop_back();
        Object* object = DereferenceInstanceID(instanceID, kDereferenceMainThread);
        if (object == nullptr)
            continue;
        // Without write-back the visited fields keep their IDs.
        PPtrRemapTransfer remapper(kNoTransferInstructionFlags, false);
        remapper.SetGenerateIDFunctor(this);
        object->TransferRemapPPtrs(remapper);
    }
}

void CollectReferencedIDs(Object& object, std::set<int32_t>& ids)
{
    IDCollectorFunctor collector(ids);
    collector.GenerateInstanceID(object.GetInstanceID(), kMetaFlagStrongPPtr);
    collector.VisitPending();
}
