#include "Runtime/Serialization/SerializedFile/SerializedFile.h"
#include <cstring>
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Core/Objects/Object.h"
#include "Runtime/Core/Utilities/Strings/Word.h"
#include "Runtime/Serialization/PersistentManager/ClassIDSubstitution.h"
#include "Runtime/Serialization/CachedIO/FileCacherRead.h"
#include "Runtime/Serialization/SerializedFile/ResourceImage.h"
#include "Runtime/Serialization/Transfer/SequentialReader.h"
#include "Runtime/Serialization/Transfer/SwapEndian.h"
#include "Runtime/Serialization/Transfer/TransferFlags.h"
#include "Runtime/Serialization/TypeTree/TypeTree.h"
#include "Runtime/Serialization/TypeTree/TypeTreeGenerator.h"
#include "Runtime/Serialization/Transfer/TypeTreeReader.h"

const char* const kResourceImageExtensions[3] = {"resG", "res", "resS"};

EngineString ResourceImagePath(const char* path, int kind)
{
    EngineString result(path);
    result += ".";
    result += kResourceImageExtensions[kind];
    return result;
}

ORVIX_DEFINE_HOOK_SLOT(UnreadableSerializedFileHandler, UnreadableSerializedFileHandler)

namespace
{
uint32_t FromBigEndian(uint32_t value)
{
    return (value >> 24) | ((value >> 8) & 0xFF00u) | ((value << 8) & 0xFF0000u) | (value << 24);
}

}

namespace SerializedFileMetadata
{
// Bounds-checked reads over the in-memory metadata block. Any read past the
// end marks the cursor failed and yields zeros; the caller checks `ok` at
// the end of each table.
class MetadataCursor
{
public:
    MetadataCursor(const uint8_t* begin, const uint8_t* end, bool swap) : begin(begin), cur(begin), end(end), swap(swap) {}

    template<class T>
    T Read()
    {
        T value = T();
        if (size_t(end - cur) < sizeof(T))
        {
            ok = false;
            cur = end;
            return value;
        }
        memcpy(&value, cur, sizeof(T));
        cur += sizeof(T);
        if (swap)
            SwapEndianBytes(value);
        return value;
    }
    // Up to the NUL (consumed); a string that reaches the end stops there.
    EngineString ReadString()
    {
        const uint8_t* start = cur;
        while (cur < end && *cur != 0)
            ++cur;
        EngineString text(reinterpret_cast<const char*>(start), size_t(cur - start));
        if (cur < end)
            ++cur;
        return text;
    }
    void Skip(size_t count)
    {
        if (size_t(end - cur) < count)
        {
            ok = false;
            cur = end;
            return;
        }
        cur += count;
    }
    // Rounded up to a multiple of 4 counted from the metadata's first byte.
    void Align4()
    {
        size_t offset = size_t(cur - begin);
        Skip(((offset + 3) & ~size_t(3)) - offset);
    }
    int64_t ReadPathID(uint32_t version)
    {
        if (version >= kFirstFormatWithSixtyFourBitPathIDs)
        {
            Align4();
            return Read<int64_t>();
        }
        return static_cast<int64_t>(Read<int32_t>());
    }
    size_t Remaining() const { return size_t(end - cur); }
    // A stored count is only believed when every element could fit in what
    // remains, so a corrupt count never drives a huge allocation.
    bool CountFits(uint32_t count, size_t minimumElementSize) const
    {
        return uint64_t(count) * minimumElementSize <= Remaining();
    }

    const uint8_t* begin;
    const uint8_t* cur;
    const uint8_t* end;
    bool swap;
    bool ok = true;
};
}

namespace
{

// The bytes a reader that started at `start` consumed. A reader stopped by
// its bounds check after a refused count may leave its cursor anywhere in
// the 32-bit range: the distance is taken without wrapping, so it is never
// reported as negative.
uint64_t ObjectBytesConsumed(uint32_t start, uint32_t end)
{
    return end >= start ? uint64_t(end) - start : 0;
}

// Logs why the file at `path` is refused; always false.
bool RejectSerializedFile(const char* path, const char* reason)
{
    EngineString message = Format("Failed to read the serialized file \"%s\": %s.", path, reason);
    ErrorString(message.c_str());
    if (UnreadableSerializedFileHandler handler = GetUnreadableSerializedFileHandlerHook().Get())
        handler(path);
    return false;
}

// Reads the entry count that opens a metadata table. False, after reporting,
// when the metadata ends before the count or the entries (each at least
// minimumEntrySize bytes) could not fit in what remains.
bool ReadMetadataTableCount(SerializedFileMetadata::MetadataCursor& in, const char* path, const char* table, size_t minimumEntrySize,
                            uint32_t& outCount)
{
    outCount = in.Read<uint32_t>();
    if (!in.ok)
        return RejectSerializedFile(path, Format("the metadata ends before the %s", table).c_str());
    if (!in.CountFits(outCount, minimumEntrySize))
        return RejectSerializedFile(path, Format("the %s is larger than the metadata", table).c_str());
    return true;
}
}

SerializedFile::SerializedFile()
    : m_BaseOffset(0), m_StreamLength(0), m_FormatVersion(0), m_BigEndian(false), m_Options(0), m_HasTypeTrees(false),
      m_TargetPlatform(-2), m_MemoryLabel(kMemBaseObject), m_Reader(nullptr), m_ResourceImages{nullptr, nullptr, nullptr},
      m_AttachedStream(false), m_RefCount(1)
{
}

SerializedFile::~SerializedFile()
{
    delete m_Reader;
    for (TypeMap::iterator it = m_Types.begin(); it != m_Types.end(); ++it)
        delete it->second.tree;
}

void SerializedFile::Release()
{
    if (m_RefCount.fetch_sub(1, std::memory_order_seq_cst) == 1)
        delete this;
}

const char* SerializedFile::GetPathName() const
{
    return m_Reader != nullptr ? m_Reader->GetPathName() : "";
}

bool SerializedFile::OpenForReading(const char* path, ResourceImage* const images[3], uint32_t blockSize,
                                    uint32_t options, uint32_t baseOffset, int64_t length)
{
    return OpenFromReader(new FileCacherRead(path, blockSize), images, options, baseOffset, length);
}

bool SerializedFile::OpenFromReader(CacheReaderBase* reader, ResourceImage* const images[3], uint32_t options,
                                    uint32_t baseOffset, int64_t length)
{
    delete m_Reader;
    m_Reader = reader;
    if (length < 0)
        length = reader->GetFileLength();
    // Positions are 32-bit in the format; a longer stream cannot be addressed.
    m_StreamLength = length > int64_t(0xFFFFFFFFu) ? 0xFFFFFFFFu : uint32_t(length);
    for (int kind = 0; kind < 3; ++kind)
        m_ResourceImages[kind] = images != nullptr ? images[kind] : nullptr;
    m_BaseOffset = baseOffset;
    m_Options = options | kSerializedFileAlwaysSet;
    return ReadHeaderAndMetadata();
}

bool SerializedFile::Reject(const char* reason)
{
    return RejectSerializedFile(GetPathName(), reason);
}

bool SerializedFile::ReadHeaderAndMetadata()
{
    if (m_Reader == nullptr)
        return Reject("there is no stream to read");
    const uint64_t base = m_BaseOffset;
    const uint64_t streamEnd = m_StreamLength;
    if (base > streamEnd)
        return Reject(Format("the file starts at offset %u, past the end of its %u-byte stream", m_BaseOffset,
                             m_StreamLength).c_str());
    if (streamEnd - base < kSerializedFileHeaderSize)
        return Reject("the stream is too short for a header");

    SerializedFileHeader header;
    if (!m_Reader->ReadUncached(&header, uint32_t(base), kSerializedFileHeaderSize))
        return Reject("the header could not be read");
    header.metadataSize = FromBigEndian(header.metadataSize);
    header.fileSize = FromBigEndian(header.fileSize);
    header.version = FromBigEndian(header.version);
    header.dataOffset = FromBigEndian(header.dataOffset);

    if (header.metadataSize == 0xFFFFFFFFu)
        return Reject("the metadata size is invalid (0xFFFFFFFF)");
    if (header.version == 1 || header.version > kCurrentSerializedFileFormat)
        return Reject(Format("unsupported format version %u", header.version).c_str());
    m_FormatVersion = header.version;

    uint64_t metadataStart, metadataSize, dataLimit;
    uint32_t dataOffset;
    uint8_t endianess;
    if (header.version >= kFirstFormatWithDataOffset)
    {
        if (base + header.fileSize > streamEnd)
            return Reject("the file is larger than its stream");
        if (header.dataOffset > header.fileSize)
            return Reject(Format("the data offset %u lies past the end of the %u-byte file", header.dataOffset,
                                 header.fileSize).c_str());
        metadataStart = kSerializedFileHeaderSize;
        metadataSize = header.metadataSize;
        if (metadataStart + metadataSize > header.fileSize)
            return Reject("the metadata is larger than the file");
        endianess = header.endianess;
        dataOffset = header.dataOffset;
        dataLimit = header.fileSize;
    }
    else
    {
        if (header.metadataSize == 0)
            return Reject("the metadata is empty: it lacks the byte-order byte");
        if (base + header.fileSize > streamEnd)
            return Reject("the file is larger than its stream");
        if (header.metadataSize > header.fileSize)
            return Reject("the metadata is larger than the file");
        const uint64_t position = uint64_t(header.fileSize) - header.metadataSize;
        if (!m_Reader->ReadUncached(&endianess, uint32_t(base + position), 1))
            return Reject("the byte order could not be read");
        metadataStart = position + 1;
        metadataSize = header.metadataSize - 1;
        dataOffset = 0;
        dataLimit = position;
    }
    if (endianess > 1)
        return Reject(Format("invalid byte order %u", unsigned(endianess)).c_str());
    m_BigEndian = endianess == 1;

    // The block is bounded by the file size, itself checked against the stream.
    uint8_t* metadata = static_cast<uint8_t*>(
        MallocInternal(metadataSize != 0 ? size_t(metadataSize) : 1, 16, kMemSerialization, 0, "", __LINE__));
    if (metadata == nullptr)
        return Reject("out of memory for the metadata");
    bool result = false;
    if (metadataSize != 0 && !m_Reader->ReadUncached(metadata, uint32_t(base + metadataStart), uint32_t(metadataSize)))
        Reject("the metadata could not be read");
    else
        result = ParseMetadata(metadata, uint32_t(metadataSize), dataOffset, dataLimit);
    FreeWithLabel(metadata, kMemSerialization);
    if (!result)
        return false;

    if (m_FormatVersion <= 10 && !RecoverOldScriptReferences())
        return false;
    for (size_t i = 0; i < m_Objects.size(); ++i)
    {
        int16_t index = m_Objects[i].scriptTypeIndex;
        if (index >= 0 && size_t(index) >= m_ScriptTypes.size())
            return Reject("an object names a script type that does not exist");
    }
    ApplyClassIDSubstitutions();
    return true;
}

// The type table: per type its hashes and, where the file stores them, its type tree.
bool SerializedFile::ReadTypeTable(SerializedFileMetadata::MetadataCursor& in, const char* path)
{
    const uint32_t version = m_FormatVersion;
    bool treesPresent;
    uint32_t typeCount;
    if (version >= kFirstFormatWithTypeTreeFlag)
    {
        treesPresent = in.Read<uint8_t>() == 1;
        if (!ReadMetadataTableCount(in, path, "type table", 4 + 16, typeCount))
            return false;
    }
    else
    {
        if (!ReadMetadataTableCount(in, path, "type table", 4 + 4, typeCount))
            return false;
        treesPresent = typeCount > 0;
    }
    m_HasTypeTrees = treesPresent;
    for (uint32_t i = 0; i < typeCount; ++i)
    {
        TypeTableEntry entry;
        int32_t typeID = in.Read<int32_t>();
        if (version >= kFirstFormatWithTypeTreeFlag)
        {
            if (IsScriptTypeID(typeID))
                for (int w = 0; w < 4; ++w)
                    entry.scriptHash[w] = in.Read<uint32_t>();
            for (int w = 0; w < 4; ++w)
                entry.typeHash[w] = in.Read<uint32_t>();
        }
        if (!in.ok)
            return Reject("the type table ends early");
        if (treesPresent)
        {
            TypeTree* tree = new TypeTree(kMemTypeTree);
            const uint8_t* cursor = in.cur;
            if (!ReadTypeTree(*tree, cursor, in.end, int(version), m_BigEndian))
            {
                delete tree;
                return false; // the tree reader has reported it
            }
            if (cursor < in.cur || cursor > in.end)
            {
                delete tree;
                return Reject(Format("the type tree of type %d reads outside the metadata", typeID).c_str());
            }
            in.cur = cursor;
            entry.tree = tree;
        }
        std::pair<TypeMap::iterator, bool> inserted = m_Types.insert(TypeMap::value_type(typeID, entry));
        if (!inserted.second)
        {
            delete entry.tree;
            return Reject(Format("type %d is stored twice", typeID).c_str());
        }
    }
    return true;
}

// The object table's `objectCount` entries, each checked to lie within the object data.
bool SerializedFile::ReadObjectTable(SerializedFileMetadata::MetadataCursor& in, uint32_t objectCount,
                                     uint32_t dataOffset, uint64_t dataLimit)
{
    const uint32_t version = m_FormatVersion;
    m_Objects.reserve(objectCount);
    for (uint32_t i = 0; i < objectCount; ++i)
    {
        ObjectTableEntry entry;
        entry.pathID = in.ReadPathID(version);
        uint64_t start = uint64_t(in.Read<uint32_t>()) + dataOffset;
        uint32_t byteSize = in.Read<uint32_t>();
        entry.typeID = in.Read<uint32_t>();
        entry.classID = int16_t(in.Read<uint16_t>());
        uint16_t scriptIndex = in.Read<uint16_t>();
        if (!in.ok)
            return Reject("the object table ends early");
        entry.scriptTypeIndex = version >= kFirstFormatWithScriptTypes && scriptIndex != 0xFFFF ? int16_t(scriptIndex) : -1;
        // Starts and sizes are signed 32-bit in memory.
        if (start > 0x7FFFFFFFu)
            return Reject(Format("object %lld starts beyond 2 GB", (long long)entry.pathID).c_str());
        if (byteSize > 0x7FFFFFFFu)
            return Reject(Format("object %lld is larger than 2 GB", (long long)entry.pathID).c_str());
        if (start + byteSize > dataLimit)
            return Reject(Format("object %lld ends past the object data", (long long)entry.pathID).c_str());
        entry.byteStart = int32_t(start);
        entry.byteSize = int32_t(byteSize);
        m_Objects.push_back(entry);
    }
    return true;
}

// A file without type trees must be of this engine's version (the
// built-in resources excepted).
bool SerializedFile::CheckEngineVersion() const
{
    if (!m_Objects.empty() && !m_HasTypeTrees && (m_Options & kSerializedFileIsBuiltinResources) == 0)
    {
        const char* text = m_EngineVersion.c_str();
        const char* lineBreak = strchr(text, '\n');
        bool matches = lineBreak != nullptr ? strcmp(lineBreak + 1, "2") == 0 : strcmp(text, kExpectedEngineVersion) == 0;
        if (!matches)
        {
            EngineString message =
                Format("Invalid serialized file version. File: \"%s\". Expected version: " kExpectedEngineVersion
                       ". Actual version: %s.",
                       GetPathName(), text);
            ErrorString(message.c_str());
            return false;
        }
    }
    return true;
}

// The script type table and the externals table.
bool SerializedFile::ReadScriptTypesAndExternals(SerializedFileMetadata::MetadataCursor& in, const char* path,
                                                 size_t pathIDSize)
{
    const uint32_t version = m_FormatVersion;
    if (version >= kFirstFormatWithScriptTypes)
    {
        uint32_t count;
        if (!ReadMetadataTableCount(in, path, "script type table", 4 + pathIDSize, count))
            return false;
        for (uint32_t i = 0; i < count; ++i)
        {
            ScriptTypeReference reference;
            reference.localFileIndex = in.Read<int32_t>();
            reference.pathID = in.ReadPathID(version);
            m_ScriptTypes.push_back(reference);
        }
        if (!in.ok)
            return Reject("the script type table ends early");
    }

    uint32_t externalCount;
    if (!ReadMetadataTableCount(in, path, "externals table", 1, externalCount))
        return false;
    for (uint32_t i = 0; i < externalCount; ++i)
    {
        ExternalReference reference;
        if (version >= kFirstFormatWithExternalAssetPath)
            in.ReadString();
        if (version >= kFirstFormatWithExternalGUID)
        {
            for (int w = 0; w < 4; ++w)
                reference.guid.data[w] = in.Read<uint32_t>();
            reference.type = in.Read<uint32_t>();
        }
        reference.pathName = in.ReadString();
        if (!in.ok)
            return Reject("the externals table ends early");
        m_Externals.push_back(reference);
    }
    if (version >= kFirstFormatWithExternalGUID)
        in.ReadString();
    return true;
}

bool SerializedFile::ParseMetadata(const uint8_t* data, uint32_t size, uint32_t dataOffset, uint64_t dataLimit)
{
    SerializedFileMetadata::MetadataCursor in(data, data + size, m_BigEndian);
    const uint32_t version = m_FormatVersion;

    if (version >= kFirstFormatWithVersionString)
        m_EngineVersion = in.ReadString();
    if (version >= kFirstFormatWithTargetPlatform)
    {
        m_TargetPlatform = in.Read<int32_t>();
        if (!in.ok)
            return Reject("the metadata ends before the target platform");
        if (m_TargetPlatform != kSupportedTargetPlatform)
        {
            EngineString message = Format(
                "The file can not be loaded because it was created for another build target that is not compatible "
                "with this platform.\nPlease make sure to build AssetBundles using the build target platform that it "
                "is used by.\nFile's Build target is: %d\n",
                m_TargetPlatform);
            ErrorString(message.c_str());
            return false;
        }
    }

    // Type table.
    const char* const path = GetPathName();
    if (!ReadTypeTable(in, path))
        return false;

    if (version >= kFirstFormatWithVersionString && version <= 13)
        in.Skip(4);

    // Object table.
    const size_t pathIDSize = version >= kFirstFormatWithSixtyFourBitPathIDs ? 8 : 4;
    uint32_t objectCount;
    if (!ReadMetadataTableCount(in, path, "object table", pathIDSize + kObjectTableEntryTailSize, objectCount))
        return false;
    if (!ReadObjectTable(in, objectCount, dataOffset, dataLimit))
        return false;

    if (!CheckEngineVersion())
        return false;

    return ReadScriptTypesAndExternals(in, path, pathIDSize);
}

bool SerializedFile::RecoverOldScriptReferences()
{
    for (size_t i = 0; i < m_Objects.size(); ++i)
    {
        ObjectTableEntry& object = m_Objects[i];
        if (object.classID != ClassID_MonoBehaviour)
            continue;
        TypeMap::iterator type = m_Types.find(int32_t(object.typeID));
        TypeTree* tree = type != m_Types.end() ? type->second.tree : nullptr;
        bool found = false;
        uint64_t offset = 0;
        if (tree != nullptr)
        {
            for (TypeTreeIterator child = tree->Root().Children(); !child.IsNull(); child = child.Next())
            {
                const TypeTreeNode& node = child.GetNode();
                if (node.m_ByteSize == -1)
                    break;
                if (strcmp(child.Name(), "m_Script") == 0)
                {
                    found = true;
                    break;
                }
                offset += uint32_t(node.m_ByteSize);
                if (node.m_MetaFlag & kMetaFlagAlignBytes)
                    offset = (offset + 3) & ~uint64_t(3);
            }
        }
        // The reference must lie inside the object's own bytes.
        int32_t ids[2] = {0, 0};
        if (!found || offset + sizeof(ids) > uint64_t(object.byteSize) ||
            !m_Reader->ReadUncached(ids, uint32_t(m_BaseOffset + uint64_t(object.byteStart) + offset), sizeof(ids)))
        {
            ErrorString("Script extraction failure");
            return false;
        }
        if (m_BigEndian)
        {
            SwapEndianBytes(ids[0]);
            SwapEndianBytes(ids[1]);
        }
        if (m_ScriptTypes.size() >= 0x7FFF)
        {
            ErrorString("Script extraction failure");
            return false;
        }
        ScriptTypeReference reference = {ids[0], int64_t(ids[1])};
        object.scriptTypeIndex = int16_t(m_ScriptTypes.size());
        m_ScriptTypes.push_back(reference);
    }
    return true;
}

void SerializedFile::ApplyClassIDSubstitutions()
{
    for (size_t i = 0; i < m_Objects.size(); ++i)
        SubstituteStoredClassID(m_Objects[i], m_ScriptTypes, m_Externals);
}

const ObjectTableEntry* SerializedFile::FindObject(int64_t pathID) const
{
    const size_t hint = m_LastFoundObject.load(std::memory_order_relaxed);
    for (size_t i = hint; i < hint + 2 && i < m_Objects.size(); ++i)
    {
        if (m_Objects[i].pathID == pathID)
        {
            m_LastFoundObject.store(i, std::memory_order_relaxed);
            return &m_Objects[i];
        }
    }
    size_t low = 0, high = m_Objects.size();
    while (low < high)
    {
        size_t middle = low + (high - low) / 2;
        if (m_Objects[middle].pathID < pathID)
            low = middle + 1;
        else
            high = middle;
    }
    if (low == m_Objects.size() || m_Objects[low].pathID != pathID)
        return nullptr;
    m_LastFoundObject.store(low, std::memory_order_relaxed);
    return &m_Objects[low];
}

int SerializedFile::GetObjectClassID(int64_t pathID) const
{
    const ObjectTableEntry* entry = FindObject(pathID);
    return entry != nullptr ? entry->classID : -1;
}

bool SerializedFile::GetCreationInfo(int64_t pathID, int& outClassID, int32_t& outScriptFileIndex,
                                     int64_t& outScriptPathID, MemLabelIdentifier& outLabel) const
{
    const ObjectTableEntry* entry = FindObject(pathID);
    if (entry == nullptr)
        return false;
    outClassID = entry->classID;
    outLabel = m_MemoryLabel;
    if (entry->scriptTypeIndex >= 0)
    {
        const ScriptTypeReference& script = m_ScriptTypes[entry->scriptTypeIndex];
        outScriptFileIndex = script.localFileIndex;
        outScriptPathID = script.pathID;
    }
    else
    {
        outScriptFileIndex = -1;
        outScriptPathID = 0;
    }
    return true;
}

void SerializedFile::ListCreatablePathIDs(dynamic_array<int64_t>& out) const
{
    for (size_t i = 0; i < m_Objects.size(); ++i)
    {
        const ClassRecord* record = Object::GetClassRecord(m_Objects[i].classID);
        if (record != nullptr && record->factory != nullptr)
            out.push_back(m_Objects[i].pathID);
    }
}

TypeTree* SerializedFile::GetObjectTypeTree(int64_t pathID)
{
    const ObjectTableEntry* entry = FindObject(pathID);
    if (entry == nullptr)
        return nullptr;
    TypeMap::iterator type = m_Types.find(int32_t(entry->typeID));
    return type != m_Types.end() ? type->second.tree : nullptr;
}

TypeTableEntry& SerializedFile::FindOrAddType(int32_t typeID)
{
    return m_Types[typeID];
}

int SerializedFile::AppendExternal(const char* pathName)
{
    ExternalReference reference;
    reference.pathName = pathName;
    m_Externals.push_back(reference);
    return int(m_Externals.size());
}

void SerializedFile::ReadObjectData(int64_t pathID, Object& object, DereferenceMode referenceMode, bool persistent,
                                    TypeTree** outTree, bool* outUsedTypeTree)
{
    if (outUsedTypeTree != nullptr)
        *outUsedTypeTree = false;
    if (outTree != nullptr)
        *outTree = nullptr;
    const ObjectTableEntry* entry = FindObject(pathID);
    if (entry == nullptr || m_Reader == nullptr)
        return;
    TypeTableEntry& type = FindOrAddType(int32_t(entry->typeID));

    if (m_HasTypeTrees && type.tree != nullptr && type.layoutState == -1 &&
        int32_t(entry->typeID) == object.GetClassID())
    {
        TypeTree current(kMemTypeTree);
        GenerateTypeTree(object, current, m_Options | kBuildTypeTreeForComparison);
        type.layoutState = TypeTreesEqual(current, *type.tree) ? 0 : 1;
    }

    object.SetPersistent(persistent);
    uint32_t flags = m_Options | kReadWriteFromSerializedFile | (m_BigEndian ? kSwapEndianess : 0u) |
                     (referenceMode == kDereferenceThreadSafe ? kThreadedReferenceResolution : 0u);
    const uint32_t start = uint32_t(uint64_t(m_BaseOffset) + uint32_t(entry->byteStart));
    const uint32_t size = uint32_t(entry->byteSize);

    uint64_t consumed;
    bool mismatch;
    if (type.tree != nullptr && type.layoutState != 0)
    {
        TypeTreeReader reader(type.tree->Root(), start, size, flags, object.GetMemoryLabel());
        reader.BeginReading(*m_Reader);
        object.Reset();
        object.TransferTypeTreeRead(reader);
        consumed = ObjectBytesConsumed(start, reader.End());
        mismatch = consumed > size;
        if (outUsedTypeTree != nullptr)
            *outUsedTypeTree = true;
    }
    else
    {
        SequentialReader reader(flags, object.GetMemoryLabel());
        reader.BeginReading(*m_Reader, start, size);
        if (m_BigEndian)
            object.TransferStreamReadSwapped(reader);
        else
        {
            reader.GetCache().SetResourceImageInfo(m_ResourceImages);
            object.TransferStreamRead(reader);
        }
        consumed = ObjectBytesConsumed(start, reader.End());
        mismatch = consumed != size;
    }
    if (mismatch)
    {
        EngineString message;
        if (entry->classID == ClassID_MonoBehaviour)
            message = Format("A script behaviour has a different serialization layout when loading. (Read %llu bytes but "
                             "expected %u bytes)\nDid you #ifdef ORVIX_EDITOR a section of your serialized properties "
                             "in any of your scripts?",
                             (unsigned long long)consumed, size);
        else
            message = Format("Mismatched serialization in the builtin class '%s'. (Read %llu bytes but expected %u bytes)",
                             Object::GetClassNameByID(entry->classID), (unsigned long long)consumed, size);
        ErrorString(message.c_str());
    }
    if (outTree != nullptr)
        *outTree = type.tree;
    if (m_Options & kSerializedFileIsBuiltinResources)
        object.SetHideFlags(0x3F);
}
