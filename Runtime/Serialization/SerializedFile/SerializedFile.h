#pragma once
#include <atomic>
#include <cstdint>
#include <deque>
#include <map>
#include "Runtime/Core/Memory/MemoryLabels.h"
#include "Runtime/Core/Objects/DereferenceMode.h"
#include "Runtime/Core/Startup/EngineService.h"
#include "Runtime/Core/Utilities/Containers/dynamic_array.h"
#include "Runtime/Serialization/SerializedFile/SerializedFileFormat.h"

class CacheReaderBase;
namespace SerializedFileMetadata
{
class MetadataCursor;
}
class Object;

// Told the path of every serialized file refused as unreadable, on whatever
// thread read it; empty for none. The player installs it to stop on a
// damaged data folder.
typedef void (*UnreadableSerializedFileHandler)(const char* path);
EngineHookSlot<UnreadableSerializedFileHandler>& GetUnreadableSerializedFileHandlerHook();
class TypeTree;
struct ResourceImage;

// One opened serialized file: its header and metadata parsed once, and the
// data of single objects read on request into objects the persistent manager
// created. Never writes. Reference counted: the creator holds the first
// reference and drops it with Release.
//
// Every operation other than the reference count runs under the persistent
// manager's loading lock: all reads share one cache reader.
class SerializedFile
{
public:
    typedef std::map<int32_t, TypeTableEntry> TypeMap;

    SerializedFile();

    // Opens the file at `path` through a file cacher. `length` -1 takes the
    // stream length from the file. False when the file does not open.
    [[nodiscard]] bool OpenForReading(const char* path, ResourceImage* const images[3], uint32_t blockSize, uint32_t options,
                        uint32_t baseOffset, int64_t length);
    // The same over a reader the file takes ownership of (memory streams).
    [[nodiscard]] bool OpenFromReader(CacheReaderBase* reader, ResourceImage* const images[3], uint32_t options,
                        uint32_t baseOffset, int64_t length);
    [[nodiscard]] bool ReadHeaderAndMetadata();

    void AddRef() { m_RefCount.fetch_add(1, std::memory_order_seq_cst); }
    void Release();

    // --- Queries --------------------------------------------------------------
    bool ContainsObject(int64_t pathID) const { return FindObject(pathID) != nullptr; }
    const ObjectTableEntry* FindObject(int64_t pathID) const;
    int GetObjectClassID(int64_t pathID) const;
    // Class, script identifier ((-1, 0) when none) and memory label; false when absent.
    bool GetCreationInfo(int64_t pathID, int& outClassID, int32_t& outScriptFileIndex, int64_t& outScriptPathID,
                         MemLabelIdentifier& outLabel) const;
    // Path IDs of the objects whose class can be created, in table order.
    void ListCreatablePathIDs(dynamic_array<int64_t>& out) const;
    int64_t GetLastPathID() const { return m_Objects.empty() ? 0 : m_Objects.back().pathID; }
    TypeTree* GetObjectTypeTree(int64_t pathID);
    TypeTableEntry& FindOrAddType(int32_t typeID);
    // Appends an external of that path (type 0, GUID zero); returns the new count,
    // the local file index of the entry.
    int AppendExternal(const char* pathName);

    // Reads the object's stored data into `object`; the references it reads
    // resolve as `referenceMode` says (the loading paths read on the loading
    // thread and pass kDereferenceThreadSafe). outTree receives the file's
    // tree of the object's type (may be null).
    void ReadObjectData(int64_t pathID, Object& object, DereferenceMode referenceMode, bool persistent,
                        TypeTree** outTree, bool* outUsedTypeTree);

    bool HasTypeTrees() const { return m_HasTypeTrees; }
    bool IsBigEndian() const { return m_BigEndian; }
    int32_t GetTargetPlatform() const { return m_TargetPlatform; }
    uint32_t GetFormatVersion() const { return m_FormatVersion; }
    uint32_t GetOptions() const { return m_Options; }
    const EngineString& GetEngineVersion() const { return m_EngineVersion; }
    const TypeMap& GetTypes() const { return m_Types; }
    const dynamic_array<ObjectTableEntry>& GetObjects() const { return m_Objects; }
    const dynamic_array<ScriptTypeReference>& GetScriptTypes() const { return m_ScriptTypes; }
    size_t GetExternalCount() const { return m_Externals.size(); }
    const ExternalReference& GetExternal(size_t index) const { return m_Externals[index]; }
    const char* GetPathName() const;
    bool IsAttachedStream() const { return m_AttachedStream; }
    void SetAttachedStream(bool attached) { m_AttachedStream = attached; }
    ResourceImage* GetResourceImage(int kind) const { return m_ResourceImages[kind]; }
    int GetRefCount() const { return m_RefCount.load(); }

private:
    ~SerializedFile();
    SerializedFile(const SerializedFile&) = delete;
    SerializedFile& operator=(const SerializedFile&) = delete;

    [[nodiscard]] bool ParseMetadata(const uint8_t* data, uint32_t size, uint32_t dataOffset, uint64_t dataLimit);
    [[nodiscard]] bool ReadTypeTable(SerializedFileMetadata::MetadataCursor& in, const char* path);
    [[nodiscard]] bool ReadObjectTable(SerializedFileMetadata::MetadataCursor& in, uint32_t objectCount, uint32_t dataOffset,
                         uint64_t dataLimit);
    [[nodiscard]] bool CheckEngineVersion() const;
    [[nodiscard]] bool ReadScriptTypesAndExternals(SerializedFileMetadata::MetadataCursor& in, const char* path, size_t pathIDSize);
    [[nodiscard]] bool RecoverOldScriptReferences();
    void ApplyClassIDSubstitutions();
    bool Reject(const char* reason);

    TypeMap m_Types;
    dynamic_array<ObjectTableEntry> m_Objects;
    // Index of the entry FindObject found last: objects are asked for in
    // path ID order, several times each, so it is tried (with the next one)
    // before searching. Only a hint: any thread may move it.
    mutable std::atomic<size_t> m_LastFoundObject{0};
    dynamic_array<ScriptTypeReference> m_ScriptTypes;
    std::deque<ExternalReference> m_Externals; // entries never move when the list grows
    uint32_t m_BaseOffset;
    uint32_t m_StreamLength;
    uint32_t m_FormatVersion;
    bool m_BigEndian;
    uint32_t m_Options;
    bool m_HasTypeTrees;
    int32_t m_TargetPlatform; // -2 until read
    EngineString m_EngineVersion;
    MemLabelIdentifier m_MemoryLabel;
    CacheReaderBase* m_Reader; // owned
    ResourceImage* m_ResourceImages[3];
    bool m_AttachedStream;
    std::atomic<int> m_RefCount;
};
