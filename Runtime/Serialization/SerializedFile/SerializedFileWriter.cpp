/*
 * Gathers objects, externals and script types call by call, then lays them out as one complete
 * file image. Object bytes go back to back into one shared buffer as they are added, and a pending
 * entry keeps just their offset and size. Write sorts a copy of the entries, gives them aligned
 * starts, has WriteMetadata append the tables after a blank header, copies the data in and fills
 * the header last, when the sizes are known. It changes no member, so it can be called again after
 * more objects are added.
 */
#include "Runtime/Serialization/SerializedFile/SerializedFileWriter.h"
#include <algorithm>
#include <cstring>
#include "Runtime/Core/Objects/Object.h"
#include "Runtime/FileSystems/FileHelpers.h"
#include "Runtime/Serialization/CachedIO/MemoryCacheWriter.h"
#include "Runtime/Serialization/Transfer/SequentialWriter.h"
#include "Runtime/Serialization/Transfer/SwapEndian.h"
#include "Runtime/Serialization/Transfer/TransferFlags.h"
#include "Runtime/Serialization/TypeTree/TypeTree.h"
#include "Runtime/Serialization/TypeTree/TypeTreeGenerator.h"

namespace
{
// Appends values in the file's byte order.
class MetadataOut
{
public:
    // `metadataStart` is the size of `out` before the first metadata byte, so Align4 pads relative
    // to the metadata and not to the buffer.
    MetadataOut(dynamic_array<uint8_t>& out, size_t metadataStart, bool swap) : out(out), start(metadataStart), swap(swap) {}

    template<class T>
    void Write(T value)
    {
        // `value` is a by-value copy, so reversing it leaves the caller's variable alone.
        if (swap)
            SwapEndianBytes(value);
        const uint8_t* bytes = reinterpret_cast<const uint8_t*>(&value);
        for (size_t i = 0; i < sizeof(T); ++i)
            out.push_back(bytes[i]);
    }
    void WriteString(const char* text)
    {
        for (; *text; ++text)
            out.push_back(uint8_t(*text));
        out.push_back(0);
    }
    // Copies bytes as they are, with no swap: the input must already be in the file's byte order.
    void WriteBytes(const dynamic_array<uint8_t>& bytes)
    {
        for (size_t i = 0; i < bytes.size(); ++i)
            out.push_back(bytes[i]);
    }
    void Align4()
    {
        while ((out.size() - start) % 4 != 0)
            out.push_back(0);
    }
    // The width depends on the format: 8 bytes from format 14 on, 4 before, where the upper half
    // of the ID is dropped.
    void WritePathID(int64_t pathID, uint32_t version)
    {
        if (version >= kFirstFormatWithSixtyFourBitPathIDs)
        {
            // With the default version string (8 bytes with its terminator), the platform, the
            // flag byte and one non-script type without a tree, 41 bytes precede the first ID once
            // the object count is written; three zeros move it to 44. The later entries are 24
            // bytes long and stay aligned.
            Align4();
            Write<int64_t>(pathID);
        }
        else
            Write<int32_t>(int32_t(pathID));
    }

    dynamic_array<uint8_t>& out;
    size_t start;
    bool swap;
};

// Shifts instead of copying memory, so the result does not depend on the host: 20 is stored as 00
// 00 00 14.
void PutBigEndian32(uint8_t* at, uint32_t value)
{
    at[0] = uint8_t(value >> 24);
    at[1] = uint8_t(value >> 16);
    at[2] = uint8_t(value >> 8);
    at[3] = uint8_t(value);
}
}

SerializedFileWriter::SerializedFileWriter(const SerializedFileWriterOptions& options)
    : m_Options(options), m_Objects(kMemSerialization), m_Data(kMemSerialization), m_ScriptTypes(kMemSerialization)
{
}

bool SerializedFileWriter::AddRawObject(int64_t pathID, int classID, int32_t typeID, const void* data, uint32_t size,
                                        int16_t scriptTypeIndex)
{
    // The insert is both the duplicate test and the registration. It comes first so that a refused
    // ID leaves the data, object and type lists untouched.
    if (!m_PathIDs.insert(pathID).second)
        return false;
    PendingObject object;
    object.pathID = pathID;
    object.typeID = typeID;
    object.classID = int16_t(classID);
    object.scriptTypeIndex = scriptTypeIndex;
    // Must be taken before the insert below, while the size of m_Data is still the position where
    // this object's bytes will begin.
    object.dataOffset = m_Data.size();
    object.size = size;
    const uint8_t* bytes = static_cast<const uint8_t*>(data);
    m_Data.insert(m_Data.end(), bytes, bytes + size);
    m_Objects.push_back(object);
    // One type entry per distinct type ID, in order of first use. The scan runs over types, not
    // objects, so it stays short for large files. The new entry has no tree; AddObject may fill it
    // in.
    bool known = false;
    for (const PendingType& type : m_Types)
        known = known || type.typeID == typeID;
    if (!known)
    {
        m_Types.push_back(PendingType());
        m_Types.back().typeID = typeID;
    }
    return true;
}

bool SerializedFileWriter::AddObject(int64_t pathID, Object& object)
{
    const int classID = object.GetClassIDVirtual();
    dynamic_array<uint8_t> bytes(kMemSerialization);
    MemoryCacheWriter cache(bytes);
    // The object data must have the same byte order as the metadata, so both follow
    // m_Options.bigEndian.
    SequentialWriter writer(kReadWriteFromSerializedFile | (m_Options.bigEndian ? kSwapEndianess : 0u),
                            m_Options.targetPlatform);
    writer.BeginWriting(cache);
    object.TransferStreamWrite(writer);
    // The buffer is used only after FinishWriting succeeds; on failure nothing has been registered
    // and the path ID stays free.
    if (!writer.FinishWriting())
        return false;
    // The class ID doubles as the type ID here. A duplicate path ID is noticed only now, after the
    // object was serialized, and the local bytes are dropped.
    if (!AddRawObject(pathID, classID, classID, bytes.data(), uint32_t(bytes.size())))
        return false;

    if (m_Options.typeTrees)
    {
        for (PendingType& type : m_Types)
        {
            // The first object of a class supplies the tree for all of them. An entry that
            // AddRawObject created without a tree is also filled here.
            if (type.typeID != classID || !type.tree.empty())
                continue;
            TypeTree tree(kMemTypeTree);
            GenerateTypeTree(object, tree, kReadWriteFromSerializedFile);
            WriteTypeTreeBlob(tree, type.tree, m_Options.bigEndian);
        }
    }
    return true;
}

// Entries are matched by path alone: when the path is already listed, `guid` and `type` are
// ignored and the stored ones stay. Entries are only appended, so an index handed out earlier
// remains valid.
int SerializedFileWriter::FindOrAddExternal(const char* pathName, const GUIDWords& guid, uint32_t type)
{
    for (size_t i = 0; i < m_Externals.size(); ++i)
        if (m_Externals[i].pathName == pathName)
            return int(i + 1);
    ExternalReference reference;
    reference.pathName = pathName;
    reference.guid = guid;
    reference.type = type;
    m_Externals.push_back(reference);
    return int(m_Externals.size());
}

// The index is zero-based, unlike the one from FindOrAddExternal, and equal references are not
// merged.
int SerializedFileWriter::AddScriptType(int32_t localFileIndex, int64_t pathID)
{
    ScriptTypeReference reference = {localFileIndex, pathID};
    m_ScriptTypes.push_back(reference);
    return int(m_ScriptTypes.size() - 1);
}

// Appends the tables in the fixed order a reader walks them. There are no section offsets, so a
// field added, dropped or resized here shifts everything after it. `starts` runs parallel to
// `sorted`.
void SerializedFileWriter::WriteMetadata(dynamic_array<uint8_t>& out, const dynamic_array<PendingObject>& sorted,
                                         const dynamic_array<uint32_t>& starts) const
{
    const uint32_t version = m_Options.version;
    MetadataOut meta(out, out.size(), m_Options.bigEndian);
    meta.WriteString(m_Options.engineVersion.c_str());
    meta.Write<int32_t>(m_Options.targetPlatform);

    // Formats 13 and 14 list the types even without trees, and the flag byte tells which case it
    // is.
    const bool trees = m_Options.typeTrees && version >= kFirstFormatWithTypeTreeFlag;
    if (version >= kFirstFormatWithTypeTreeFlag)
    {
        meta.Write<uint8_t>(trees ? 1 : 0);
        meta.Write<uint32_t>(uint32_t(m_Types.size()));
        for (const PendingType& type : m_Types)
        {
            meta.Write<int32_t>(type.typeID);
            // A negative type ID has two groups of four words, 32 bytes in all; other types have
            // one group of 16 bytes.
            if (IsScriptTypeID(type.typeID))
                for (int w = 0; w < 4; ++w)
                    meta.Write<uint32_t>(0);
            for (int w = 0; w < 4; ++w)
                meta.Write<uint32_t>(0);
            if (trees)
            {
                // The blob was built in the file's byte order already.
                meta.WriteBytes(type.tree);
            }
        }
    }
    else if (m_Options.typeTrees && (version == 10 || version == 12))
    {
        // Older formats: a count (above 0 means trees present), then class ID and blob tree.
        meta.Write<uint32_t>(uint32_t(m_Types.size()));
        for (const PendingType& type : m_Types)
        {
            meta.Write<int32_t>(type.typeID);
            meta.WriteBytes(type.tree);
        }
    }
    else
        meta.Write<uint32_t>(0);
    // This extra word exists up to format 13; in format 14 the object count follows the type table
    // directly.
    if (version <= 13)
        meta.Write<uint32_t>(0);

    meta.Write<uint32_t>(uint32_t(sorted.size()));
    for (size_t i = 0; i < sorted.size(); ++i)
    {
        meta.WritePathID(sorted[i].pathID, version);
        // The start is relative to the data region, since the data offset is not known yet.
        meta.Write<uint32_t>(starts[i]);
        meta.Write<uint32_t>(sorted[i].size);
        meta.Write<uint32_t>(uint32_t(sorted[i].typeID));
        meta.Write<uint16_t>(uint16_t(sorted[i].classID));
        // Any negative index becomes 0xFFFF, which is -1 again when read as a signed 16-bit value.
        meta.Write<uint16_t>(sorted[i].scriptTypeIndex < 0 ? 0xFFFF : uint16_t(sorted[i].scriptTypeIndex));
    }
    if (version >= kFirstFormatWithScriptTypes)
    {
        meta.Write<uint32_t>(uint32_t(m_ScriptTypes.size()));
        for (size_t i = 0; i < m_ScriptTypes.size(); ++i)
        {
            meta.Write<int32_t>(m_ScriptTypes[i].localFileIndex);
            meta.WritePathID(m_ScriptTypes[i].pathID, version);
        }
    }
    meta.Write<uint32_t>(uint32_t(m_Externals.size()));
    for (const ExternalReference& external : m_Externals)
    {
        meta.WriteString("");
        for (int w = 0; w < 4; ++w)
            meta.Write<uint32_t>(external.guid.data[w]);
        meta.Write<uint32_t>(external.type);
        meta.WriteString(external.pathName.c_str());
    }
    meta.WriteString("");
}

bool SerializedFileWriter::Write(dynamic_array<uint8_t>& out) const
{
    // Refused before `out` is touched. Older formats have no data offset in the header, which this
    // layout relies on.
    if (m_Options.version < kFirstFormatWithDataOffset || m_Options.version > kCurrentSerializedFileFormat)
        return false;
    dynamic_array<PendingObject> sorted(m_Objects);
    // Duplicate IDs were refused on adding, so the order is unambiguous. GetLastPathID in
    // SerializedFile takes the last entry as the highest ID and depends on it.
    std::sort(sorted.begin(), sorted.end(),
              [](const PendingObject& a, const PendingObject& b) { return a.pathID < b.pathID; });
    dynamic_array<uint32_t> starts(kMemSerialization);
    uint64_t dataSize = 0;
    for (size_t i = 0; i < sorted.size(); ++i)
    {
        // Rounds up to a multiple of 8 before placing the object: sizes 5 and 12 give starts 0 and
        // 8 and a data size of 20, with no padding after the last one.
        dataSize = (dataSize + kObjectDataAlignment - 1) & ~uint64_t(kObjectDataAlignment - 1);
        // May truncate for huge data, but `dataSize` keeps the full 64-bit sum and the size check
        // below then refuses the file.
        starts.push_back(uint32_t(dataSize));
        dataSize += sorted[i].size;
    }

    out.clear();
    out.resize_initialized(kSerializedFileHeaderSize, 0);
    WriteMetadata(out, sorted, starts);
    // Measured before the padding: if `out` holds 61 bytes, the metadata size is 41 and the data
    // starts at 64. The multiple of 16 also keeps the 8-byte object alignment valid from the start
    // of the file.
    const uint64_t metadataSize = out.size() - kSerializedFileHeaderSize;
    while (out.size() % 16 != 0)
        out.push_back(0);
    const uint64_t dataOffset = out.size();
    const uint64_t fileSize = dataOffset + dataSize;
    // Object starts are signed 32-bit values that include the data offset once read, so the whole
    // file must stay within that range. On this failure `out` already holds the header space and
    // metadata.
    if (fileSize > 0x7FFFFFFFu)
        return false;
    // The zero fill supplies the gaps between aligned objects, so the loop copies only object
    // bytes.
    out.resize_initialized(size_t(fileSize), 0);
    for (size_t i = 0; i < sorted.size(); ++i)
        if (sorted[i].size != 0)
            memcpy(out.data() + dataOffset + starts[i], m_Data.data() + sorted[i].dataOffset, sorted[i].size);

    // The four header words are big-endian whatever the options say; only the byte at 16 names the
    // order of the rest. Bytes 17 to 19 keep the zeros from the first resize.
    PutBigEndian32(out.data() + 0, uint32_t(metadataSize));
    PutBigEndian32(out.data() + 4, uint32_t(fileSize));
    PutBigEndian32(out.data() + 8, m_Options.version);
    PutBigEndian32(out.data() + 12, uint32_t(dataOffset));
    out[16] = m_Options.bigEndian ? 1 : 0;
    return true;
}

bool SerializedFileWriter::WriteToFile(const char* path, int32_t* error) const
{
    // Cleared first because Write reports no code and, if it fails, WriteWholeFile is not called.
    if (error != nullptr)
        *error = 0;
    dynamic_array<uint8_t> bytes(kMemSerialization);
    return Write(bytes) && WriteWholeFile(bytes.data(), bytes.size(), path, error);
}
