#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>
#include "Runtime/Core/Utilities/Containers/dynamic_array.h"
#include "Runtime/Core/Utilities/Strings/EngineString.h"

// The bytes of the container family that carries asset bundles and streamed
// player data. Every integer is big-endian (a u64 high word first), strings
// end with a NUL that belongs to them, nothing is padded.
//
//   "OrvixRaw"      stored old form: header, levels, then the plain data
//   "OrvixWeb"      old form whose data section is one LZMA-alone stream
//   "OrvixArchive"  format 5: node directory plus a table of blocks, each
//                   block stored or compressed by itself

constexpr char kArchiveSignatureRaw[] = "OrvixRaw";
constexpr char kArchiveSignatureWeb[] = "OrvixWeb";
constexpr char kArchiveSignatureArchive[] = "OrvixArchive";

enum
{
    kArchiveMaxFormatVersion = 5,
    kArchiveFirstVersionWithHash = 4, // hash bytes and a word follow the version strings
    kArchiveHashSize = 16
};

enum ArchiveNodeFlags
{
    kArchiveNodeDirectory = 1 << 0
};

enum ArchiveBlockFlags : uint32_t
{
    kArchiveBlockDecodeInSteps = 1u << 0, // decoded piece by piece while read, not whole
    kArchiveBlockClosingRecord = 0x80000000u // marks the closing record made for an old form
};

enum ArchiveCompressionType
{
    kArchiveCompressionStored = 0, // stored length equals uncompressed length; bytes copied as they are
    kArchiveCompressionLZMA = 1,   // what an "OrvixWeb" old form is compressed with
    kArchiveCompressionTypeCount = 5 // types 0 to 4 have a decompressor slot
};

// One entry of the directory: a file (or, flag bit 0, a directory) at an
// offset of the uncompressed data. May span several blocks.
struct ArchiveNode
{
    uint64_t offset; // in the uncompressed data
    uint64_t size;
    uint32_t flags;  // ArchiveNodeFlags
    EngineString name;
};

// One block of a version-5 archive, plus one closing record after the last.
// A block's stored length is the next record's offset minus its own; its
// uncompressed length is the difference of consecutive block starts.
struct ArchiveBlock
{
    uint64_t offset;          // of the stored bytes, relative to the data offset
    uint32_t compressionType; // ArchiveCompressionType; others name no decompressor
    uint32_t flags;           // ArchiveBlockFlags
};

// File layout: compressed end, uncompressed end (u32 each).
struct WebStreamLevel
{
    uint32_t compressedEnd;   // bytes of the data section, as sent, after which the level is complete
    uint32_t uncompressedEnd; // the same point in the decompressed data section
};
static_assert(sizeof(WebStreamLevel) == 8, "two 32-bit words, as stored");

// The header of a streamed old form as the web-stream reader parses it. This
// reader does not know the hash fields of format 4: it reads the word and the
// header size right after the engine version.
struct WebStreamHeader
{
    WebStreamHeader() : levels(kMemFile) {}

    uint32_t formatVersion = 0; // not checked
    EngineString playerVersion;  // kept, not interpreted
    EngineString engineVersion;  // "5.0.0f4" form; compared by the bundle opener
    uint32_t headerWord = 0;     // kept, not interpreted
    uint32_t headerSize = 0;     // the data section starts this many bytes after the signature
    uint32_t completeFileSize = 0; // whole container; 0 before format 2
    uint32_t levelsBeforeStreaming = 0; // levels that must be complete before use; <= level count
    dynamic_array<WebStreamLevel> levels;
    bool parsed = false;
    bool compressed = false; // "OrvixWeb": the data section is an LZMA-alone stream
};

enum WebStreamHeaderResult
{
    kWebStreamHeaderParsed = 0,
    kWebStreamHeaderNeedsMoreData = 1,
    kWebStreamHeaderInvalid = 2
};

// Parses the header from the first bytes of a container in [start, end).
// The data section begins at start + headerSize whatever the fields occupy.
// More data is asked for while a field, or the header as its size gives it,
// runs past `end`. Invalid: not "OrvixWeb" or "OrvixRaw" (also bytes that can
// no longer become either), more levels needed before streaming than there
// are, or fields that run past the header's own size.
WebStreamHeaderResult ParseWebStreamHeader(const uint8_t* start, const uint8_t* end, WebStreamHeader& header);

// One entry of the directory at the start of an old form's plain data. The
// file occupies [offset, offset + size) counted from the directory's first byte.
struct StreamDirectoryEntry
{
    EngineString name;
    uint32_t offset;
    uint32_t size;
};

enum StreamDirectoryResult
{
    kStreamDirectoryParsed = 0,
    kStreamDirectoryIncomplete = 1, // more plain data is needed; retry with more
    kStreamDirectoryInvalid = 2     // no amount of data makes it readable
};

// Parses the directory from the plain data received so far. `entries` is
// replaced by the entries read (those read before a shortfall stay).
// Invalid, so that a stream can stop instead of waiting for data that
// cannot help: a name that would leave the stream's folder (see
// IsSafeContainerFileName), an entry whose end passes 4 GiB, or entries out
// of data order (each must start at or after the end of the one before), or
// two entries naming one file (names that differ only in ASCII case name one
// memory file).
// `directorySize`, when given, receives the bytes the directory occupies.
StreamDirectoryResult ParseStreamDirectory(const uint8_t* start, const uint8_t* end,
                                           std::vector<StreamDirectoryEntry>& entries,
                                           size_t* directorySize = nullptr);

// A relative name that stays inside the folder it is joined to: not empty,
// no leading '/', no backslash, and no empty, "." or ".." component.
bool IsSafeContainerFileName(const char* name);

// The 13 bytes in front of LZMA-coded data.
struct LzmaAloneHeader
{
    uint8_t properties[5];     // the properties byte and the dictionary size, as stored
    uint32_t dictionarySize;   // little-endian in the stream
    uint64_t uncompressedSize; // little-endian; decoders of this engine use the low 32 bits
};

enum { kLzmaAloneHeaderSize = 13 };

// False when fewer than 13 bytes are at hand.
[[nodiscard]] bool ParseLzmaAloneHeader(const uint8_t* data, size_t length, LzmaAloneHeader& header);
