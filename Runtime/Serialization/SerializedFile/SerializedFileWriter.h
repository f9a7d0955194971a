#pragma once
#include <cstdint>
#include <deque>
#include <unordered_set>
#include "Runtime/Core/Utilities/Containers/dynamic_array.h"
#include "Runtime/Core/Utilities/Strings/EngineString.h"
#include "Runtime/Serialization/SerializedFile/SerializedFileFormat.h"

class Object;

struct SerializedFileWriterOptions
{
    uint32_t version = kCurrentSerializedFileFormat; // 9 to 14
    bool bigEndian = false;
    int32_t targetPlatform = kSupportedTargetPlatform;
    EngineString engineVersion = kExpectedEngineVersion;
    // Stores each class's type tree (formats 10, 12, 13 and 14: the ones
    // whose trees are blobs); the player's own files carry none.
    bool typeTrees = false;
};

// Builds a whole serialized file in memory: objects are written with their
// own transfer functions as they are added, then the header and metadata are
// laid out around them (object table sorted by path ID, objects aligned to 8
// inside the data region). References inside the objects are written in the
// file-local form the persistent manager hands out while it writes.
class SerializedFileWriter
{
public:
    explicit SerializedFileWriter(const SerializedFileWriterOptions& options = SerializedFileWriterOptions());

    // Writes the object's data now. False for a path ID already used.
    bool AddObject(int64_t pathID, Object& object);
    // Stores given bytes as an object (fixtures and tools).
    bool AddRawObject(int64_t pathID, int classID, int32_t typeID, const void* data, uint32_t size,
                      int16_t scriptTypeIndex = -1);
    // The local file index (1-based) of the path, adding an external for it
    // when none exists yet.
    int FindOrAddExternal(const char* pathName, const GUIDWords& guid = GUIDWords{{0, 0, 0, 0}}, uint32_t type = 0);
    // Adds a script-type entry and returns its index.
    int AddScriptType(int32_t localFileIndex, int64_t pathID);

    size_t GetObjectCount() const { return m_Objects.size(); }
    [[nodiscard]] bool Write(dynamic_array<uint8_t>& out) const;
    // `error` as WriteWholeFile gives it; 0 when the bytes could not be formed.
    [[nodiscard]] bool WriteToFile(const char* path, int32_t* error = nullptr) const;

private:
    struct PendingObject
    {
        int64_t pathID;
        int32_t typeID;
        int16_t classID;
        int16_t scriptTypeIndex;
        size_t dataOffset; // into m_Data
        uint32_t size;
    };
    struct PendingType
    {
        int32_t typeID;
        dynamic_array<uint8_t> tree; // stored blob form, empty when none
    };

    void WriteMetadata(dynamic_array<uint8_t>& out, const dynamic_array<PendingObject>& sorted,
                       const dynamic_array<uint32_t>& starts) const;

    SerializedFileWriterOptions m_Options;
    dynamic_array<PendingObject> m_Objects;
    std::unordered_set<int64_t> m_PathIDs; // of m_Objects: a level's objects are checked in constant time
    dynamic_array<uint8_t> m_Data; // object bytes back to back
    std::deque<PendingType> m_Types;
    std::deque<ExternalReference> m_Externals;
    dynamic_array<ScriptTypeReference> m_ScriptTypes;
};
