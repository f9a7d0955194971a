#pragma once
#include <cstddef>
#include <cstdint>
#include "Runtime/Core/Utilities/Strings/EngineString.h"

class TypeTree;

// Byte layout of serialized files. The header's four words are big-endian in
// every file; the metadata and object data use the byte order the header names.

enum
{
    kSerializedFileHeaderSize = 20,
    kOldestAcceptedFormat = 0,         // versions 0 and 2-14 open; 1 never existed as a file
    kCurrentSerializedFileFormat = 14, // the newest format read and the one written
    kFirstFormatWithDataOffset = 9,    // header holds the data offset and byte order; metadata follows it
    kFirstFormatWithSixtyFourBitPathIDs = 14,
    kFirstFormatWithTypeTreeFlag = 13,
    kFirstFormatWithScriptTypes = 11,
    kFirstFormatWithTargetPlatform = 8,
    kFirstFormatWithVersionString = 7,
    kFirstFormatWithExternalGUID = 5,
    kFirstFormatWithExternalAssetPath = 6,
    kSupportedTargetPlatform = 9,      // the only build target this player opens
    kFileCacheBlockSize = 7168,
    kObjectDataAlignment = 8           // the writer's alignment of object starts within the data region
};

// The engine version a file without type trees must have been written by.
#define kExpectedEngineVersion "5.0.0f4"

// Options of a serialized file (besides the transfer flags it passes on).
enum SerializedFileOptions : uint32_t
{
    kSerializedFileAlwaysSet = 0x100,
    kSerializedFileIsBuiltinResources = 0x1000000
};

struct SerializedFileHeader
{
    uint32_t metadataSize;
    uint32_t fileSize;
    uint32_t version;
    uint32_t dataOffset;
    uint8_t endianess; // 0 little, 1 big
    uint8_t reserved[3];
};
static_assert(sizeof(SerializedFileHeader) == kSerializedFileHeaderSize, "stored header layout");
static_assert(offsetof(SerializedFileHeader, dataOffset) == 12 && offsetof(SerializedFileHeader, endianess) == 16,
              "stored header layout");

// Each object-table entry after its path ID: start, size, type ID, class ID, script index.
enum { kObjectTableEntryTailSize = 16 };

struct ObjectTableEntry
{
    int64_t pathID;
    int32_t byteStart; // includes the data offset once the table is read
    int32_t byteSize;
    uint32_t typeID;
    int16_t classID;
    int16_t scriptTypeIndex; // -1 for none
};

struct ScriptTypeReference
{
    int32_t localFileIndex;
    int64_t pathID;
};

struct GUIDWords
{
    uint32_t data[4];
    bool operator==(const GUIDWords& o) const
    {
        return data[0] == o.data[0] && data[1] == o.data[1] && data[2] == o.data[2] && data[3] == o.data[3];
    }
};
static_assert(sizeof(GUIDWords) == 16, "stored GUID layout");

struct ExternalReference
{
    EngineString pathName;
    uint32_t type = 0;
    GUIDWords guid = {{0, 0, 0, 0}};
};

struct TypeTableEntry
{
    uint32_t scriptHash[4] = {0, 0, 0, 0};
    uint32_t typeHash[4] = {0, 0, 0, 0};
    TypeTree* tree = nullptr; // owned by the file; null when the file stores none
    int layoutState = -1;     // -1 not compared, 0 equal to the running build's layout, 1 different
};

// A stored object named globally: (file index, path ID).
struct SerializedIdentifier
{
    int32_t fileIndex;
    int64_t pathID;
    bool operator<(const SerializedIdentifier& o) const
    {
        return fileIndex != o.fileIndex ? fileIndex < o.fileIndex : pathID < o.pathID;
    }
    bool operator==(const SerializedIdentifier& o) const { return fileIndex == o.fileIndex && pathID == o.pathID; }
};

inline bool IsScriptTypeID(int32_t typeID) { return typeID < 0; }

// The path of a companion resource image: path + "." + extension.
EngineString ResourceImagePath(const char* path, int kind);
extern const char* const kResourceImageExtensions[3];
