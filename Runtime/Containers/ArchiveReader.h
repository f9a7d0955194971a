#pragma once
#include <cstdint>
#include <vector>
#include "Runtime/Containers/ArchiveFormat.h"
#include "Runtime/Core/Threads/Mutex.h"
#include "Runtime/Core/Utilities/Strings/EngineString.h"
#include "Runtime/FileSystems/FileSystemHandler.h"

class Decompressor;
class FileAccessor;
struct BlockCacheEntry;

// Outcome of reading a container's header and tables.
enum ArchiveHeaderReadResult
{
    kArchiveHeaderReadOK = 0,
    kArchiveHeaderReadShort = 1,        // a read failed or came up short
    kArchiveHeaderReadUnknownForm = -1  // not a container of a known form, or its tables contradict themselves
};

// One container file on disk (or in any file system), read in place. The
// header read turns the old forms ("OrvixRaw", "OrvixWeb", format 4 and
// below) into the model of format 5, so one read path serves all:
// uncompressed data cut into blocks, named nodes at offsets of that data.
//
// Reads are cut into the blocks that hold them. Stored blocks are read
// straight from the file into the caller's buffer. Other blocks go through a
// small cache of decoded blocks shared by all threads: a block decoded whole
// is filled once under its entry's lock and then shared read-only by the use
// count; a block decoded in steps (64 KiB windows) belongs to one reader at a
// time. Entries are recycled after 0.5 s of disuse, oldest first, and freed
// only with the reader.
//
// Several threads may read at once. Lock order: the cache mutex is never
// held while reading the file; the read mutex is the innermost lock.
class ArchiveReader
{
public:
    // The most uncompressed bytes a block decoded whole may claim: its bytes
    // sit in one buffer of that size. A larger claim is taken for a corrupt
    // table; reading the block fails with an error instead of allocating.
    // Blocks decoded in steps never hold more than one 64 KiB window.
    static const uint64_t kMaxWholeBlockLength = uint64_t(256) << 20;

    ArchiveReader();
    // Destroys decompressors and cache entries and closes the file. Files
    // opened on its nodes must be closed before.
    ~ArchiveReader();

    // Opens the container at `path` for reading and reads its header and
    // tables. True only when both succeed. Nothing is logged: the reason of a
    // failure is in GetHeaderReadResult and GetOpenError. A reader opens once.
    [[nodiscard]] bool Open(const char* path);

    // Bytes of the uncompressed data at `offset`. Fails at or beyond the
    // total size (also for count 0), when there are no blocks, or when a
    // block cannot be read (bytes copied before stay in `destination`).
    // `bytesRead` falls short of `count` only at the end of the data.
    [[nodiscard]] bool Read(uint64_t offset, uint64_t count, void* destination, uint64_t& bytesRead);

    // Appends one record per node whose name starts with `prefix` (all for an
    // empty or null prefix). Matching nodes are expected to lie together: the
    // first non-matching node after a match ends the walk. `flags` filters as
    // in FileSystemHandler::Enumerate. False without a listing.
    [[nodiscard]] bool EnumerateNodes(const char* prefix, dynamic_array<FileEntryInfo>* listing, uint32_t flags) const;

    // Prefix under which the archive file system registers the nodes; set by
    // the bundle opener before mounting, not changed while mounted.
    const EngineString& GetMountName() const { return m_MountName; }
    void SetMountName(const char* name) { m_MountName = name != nullptr ? name : ""; }

    const EngineString& GetSignature() const { return m_Signature; }
    uint32_t GetFormatVersion() const { return m_FormatVersion; }
    const EngineString& GetPlayerVersion() const { return m_PlayerVersion; }
    const EngineString& GetEngineVersion() const { return m_EngineVersion; }
    const uint8_t* GetHash() const { return m_Hash; } // 16 bytes; zero before format 4
    uint32_t GetHashWord() const { return m_HashWord; }     // the word after the hash (format 4 and up)
    uint32_t GetHeaderWord() const { return m_HeaderWord; } // the word before the header size
    uint64_t GetHeaderPosition() const { return m_HeaderPosition; }
    uint32_t GetHeaderSize() const { return m_HeaderSize; }
    // File position every stored block offset is added to. 64-bit: an old
    // form's header size plus its first file offset may pass 4 GiB.
    uint64_t GetDataOffset() const { return m_DataOffset; }

    // Nodes in file order. Stable while the reader lives: files and the
    // archive file system keep pointers into it.
    const std::vector<ArchiveNode>& GetNodes() const { return m_Nodes; }
    uint32_t GetBlockCount() const { return static_cast<uint32_t>(m_Blocks.empty() ? 0 : m_Blocks.size() - 1); }
    // n + 1 ascending values; the last is the total uncompressed size. Empty without blocks.
    const std::vector<uint64_t>& GetBlockStarts() const { return m_BlockStarts; }
    // n + 1 records: one per block and the closing one. Empty without blocks.
    const std::vector<ArchiveBlock>& GetBlocks() const { return m_Blocks; }
    uint64_t GetTotalUncompressedSize() const { return m_BlockStarts.empty() ? 0 : m_BlockStarts.back(); }

    // Result of the last Open's header read, and a short reason when Open
    // failed ("" after success).
    int GetHeaderReadResult() const { return m_HeaderReadResult; }
    const char* GetOpenError() const { return m_OpenError; }

    // Entries of the decoded-block cache (it grows only when no entry can be reused).
    size_t GetBlockCacheEntryCount() const;

private:
    ArchiveReader(const ArchiveReader&) = delete;
    ArchiveReader& operator=(const ArchiveReader&) = delete;

    friend class ArchiveHeaderParser;

    uint64_t GetBlockUncompressedLength(uint32_t block) const;
    uint64_t GetBlockStoredLength(uint32_t block) const;
    bool IsDecodedInSteps(uint32_t block) const;

    [[nodiscard]] bool ReadBlock(uint32_t block, uint64_t begin, uint64_t length, uint8_t* destination);
    // Whether a whole block's claimed lengths fit the limit and the file,
    // checked before its buffers are sized; reports the first failure.
    [[nodiscard]] bool CheckWholeBlockLengths(uint32_t block, uint64_t uncompressed, uint64_t stored) const;
    // Reads at a position relative to the data offset; exactly `length` bytes or false.
    bool PositionedRead(uint64_t position, uint64_t length, void* destination);

    Decompressor* GetDecompressor(uint32_t compressionType);
    BlockCacheEntry* LookupEntry(uint32_t block, uint64_t begin);
    BlockCacheEntry* AcquireEntry(uint32_t block);
    [[nodiscard]] bool BindEntry(BlockCacheEntry& entry, uint32_t block);
    [[nodiscard]] bool LoadWholeBlock(BlockCacheEntry& entry);
    [[nodiscard]] bool DecodeNextStep(BlockCacheEntry& entry);
    void ReleaseEntry(BlockCacheEntry& entry);
    void DestroyDecoderState(BlockCacheEntry& entry);

    // Header fields, as read; only the signature is consulted after opening.
    EngineString m_Signature;
    uint32_t m_FormatVersion;
    EngineString m_PlayerVersion;
    EngineString m_EngineVersion;
    uint8_t m_Hash[kArchiveHashSize];
    uint32_t m_HashWord;
    uint32_t m_HeaderWord;
    uint64_t m_HeaderPosition; // "OrvixArchive" only; 0 for the old forms
    uint32_t m_HeaderSize;     // counted from the header position

    uint64_t m_DataOffset;
    std::vector<ArchiveNode> m_Nodes;
    std::vector<uint64_t> m_BlockStarts;
    std::vector<ArchiveBlock> m_Blocks;

    FileAccessor* m_File; // owned; null until Open
    EngineString m_Path;  // as given to Open, for messages
    uint64_t m_FileSize;  // bytes in the file at Open
    Mutex m_ReadMutex;    // serialises positioned reads (they move the shared file position)

    EngineString m_MountName;

    mutable Mutex m_CacheMutex;              // guards the entry list and the binding of entries to blocks
    std::vector<BlockCacheEntry*> m_BlockCache; // owned, never freed before the reader
    Decompressor* m_Decompressors[kArchiveCompressionTypeCount]; // owned, made on first use

    int m_HeaderReadResult;
    const char* m_OpenError; // static text
};
