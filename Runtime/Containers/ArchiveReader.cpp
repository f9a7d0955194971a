#include "Runtime/Containers/ArchiveReader.h"
#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include "Runtime/Containers/Decompressor.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Logging/LogAssertHooks.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Core/Utilities/Environment/PlatformServices.h"
#include "Runtime/Core/Utilities/Strings/Word.h"
#include "Runtime/FileSystems/FileAccessor.h"

namespace
{
const uint32_t kStepWindowSize = 0x10000;     // both buffers of a step entry stay at 64 KiB
const double kEntryReuseDelaySeconds = 0.5;   // an entry is recycled only after this much disuse

// Smallest file footprint of a directory record, for bounding counts read
// from the file before anything is allocated for them.
const uint64_t kMinNodeBytes = 8 + 8 + 4 + 1;
const uint64_t kMinStreamEntryBytes = 1 + 4 + 4;
const uint64_t kBlockBytes = 8 + 16; // one start and one record
} // namespace

// An owned byte buffer whose allocation may fail without ending the
// program: lengths come from the container. Outside the anonymous namespace:
// BlockCacheEntry, declared in the header, holds two.
struct ArchiveByteBuffer
{
    uint8_t* data = nullptr;
    size_t capacity = 0;

    bool Reserve(uint64_t size)
    {
        if (size <= capacity)
            return true;
        if (size > SIZE_MAX)
            return false;
        uint8_t* grown = static_cast<uint8_t*>(ORVIX_MALLOC_NULL(kMemFile, static_cast<size_t>(size)));
        if (grown == nullptr)
            return false;
        Free();
        data = grown;
        capacity = static_cast<size_t>(size);
        return true;
    }
    void Free()
    {
        ORVIX_FREE(kMemFile, data);
        data = nullptr;
        capacity = 0;
    }
};

// One decoded block (or, decoded in steps, one window of it). Owned by the
// reader and freed only with it.
struct BlockCacheEntry
{
    int32_t block = -1;                 // bound block; -1 for none
    uint64_t windowStart = UINT64_MAX;  // first byte held, within the block's uncompressed bytes
    uint64_t windowLength = 0;          // bytes of `output` that hold data
    ArchiveByteBuffer output;
    std::atomic<int32_t> useCount{0};   // readers using the entry
    std::atomic<uint32_t> lock{1};      // 0 free; 1 held (filling, or a step entry in use). Starts held by its creator
    std::atomic<double> lastUse{0.0};   // seconds since start-up at the last release
    void* decoderState = nullptr;       // state of a block decoded in steps
    uint32_t decoderStateType = 0;      // compression type whose decompressor made the state
    ArchiveByteBuffer input;            // stored bytes fetched for decoding in steps
    uint64_t inputPosition = 0;         // next unread byte of `input`
    uint64_t inputLength = 0;           // bytes in `input`
    uint64_t inputConsumed = 0;         // stored bytes of the block fetched so far

    // Readers of a whole block wait here while another thread fills it.
    // Every release of `lock` happens under `unlockMutex` and wakes them, so
    // a release between a waiter's check and its wait is not missed.
    std::mutex unlockMutex;
    std::condition_variable unlocked;

    uint64_t WindowEnd() const { return windowStart + windowLength; }
    bool TryLock()
    {
        uint32_t expected = 0;
        return lock.compare_exchange_strong(expected, 1);
    }
    void Unlock()
    {
        {
            std::lock_guard<std::mutex> guard(unlockMutex);
            lock.store(0);
        }
        unlocked.notify_all();
    }
    void WaitUntilUnlocked()
    {
        std::unique_lock<std::mutex> guard(unlockMutex);
        unlocked.wait(guard, [this] { return lock.load() == 0; });
    }
};

// ---------------------------------------------------------------------------
// Header read

// Reads big-endian fields through positioned reads with a small buffer of
// its own. Each read delivers exactly the bytes asked for or fails.
class ArchiveHeaderParser
{
public:
    ArchiveHeaderParser(ArchiveReader& reader, FileAccessor& file)
        : m_Reader(reader), m_File(file), m_FileSize(file.Size()), m_Position(0), m_BufferPosition(0),
          m_BufferLength(0)
    {
    }

    int Parse();

private:
    int Fail(int result, const char* reason)
    {
        m_Reader.m_OpenError = reason;
        return result;
    }

    void SeekTo(uint64_t position) { m_Position = position; }
    uint64_t RemainingInFile() const { return m_FileSize > m_Position ? m_FileSize - m_Position : 0; }

    bool ReadBytes(void* out, size_t length);
    bool ReadU32(uint32_t& value);
    bool ReadU64(uint64_t& value);
    bool ReadString(EngineString& value);

    int ParseOldForm();
    int ParseVersion5();
    int CheckTables();

    ArchiveReader& m_Reader;
    FileAccessor& m_File;
    uint64_t m_FileSize;
    uint64_t m_Position;
    uint8_t m_Buffer[4096];
    uint64_t m_BufferPosition; // file position of m_Buffer[0]
    size_t m_BufferLength;
};

bool ArchiveHeaderParser::ReadBytes(void* out, size_t length)
{
    uint8_t* target = static_cast<uint8_t*>(out);
    while (length > 0)
    {
        if (m_Position < m_BufferPosition || m_Position >= m_BufferPosition + m_BufferLength)
        {
            uint64_t actual = 0;
            m_BufferLength = 0;
            m_BufferPosition = m_Position;
            if (!m_File.ReadAt(m_Position, sizeof(m_Buffer), m_Buffer, actual) || actual == 0)
                return false;
            m_BufferLength = static_cast<size_t>(actual);
        }
        const size_t offset = static_cast<size_t>(m_Position - m_BufferPosition);
        const size_t chunk = std::min(length, m_BufferLength - offset);
        memcpy(target, m_Buffer + offset, chunk);
        target += chunk;
        length -= chunk;
        m_Position += chunk;
    }
    return true;
}

bool ArchiveHeaderParser::ReadU32(uint32_t& value)
{
    uint8_t bytes[4];
    if (!ReadBytes(bytes, sizeof(bytes)))
        return false;
    value = (uint32_t(bytes[0]) << 24) | (uint32_t(bytes[1]) << 16) | (uint32_t(bytes[2]) << 8) | uint32_t(bytes[3]);
    return true;
}

bool ArchiveHeaderParser::ReadU64(uint64_t& value)
{
    uint32_t high = 0;
    uint32_t low = 0;
    if (!ReadU32(high) || !ReadU32(low))
        return false;
    value = (uint64_t(high) << 32) | low;
    return true;
}

bool ArchiveHeaderParser::ReadString(EngineString& value)
{
    value.clear();
    for (;;)
    {
        char c;
        if (!ReadBytes(&c, 1))
            return false;
        if (c == '\0')
            return true;
        value += c;
    }
}

int ArchiveHeaderParser::Parse()
{
    ArchiveReader& r = m_Reader;
    // The longest signature with its NUL; anything longer is no signature.
    char signature[sizeof(kArchiveSignatureArchive)];
    size_t length = 0;
    for (;;)
    {
        if (!ReadBytes(&signature[length], 1))
            return Fail(kArchiveHeaderReadShort, "header cut short");
        if (signature[length] == '\0')
            break;
        if (++length == sizeof(signature))
            return Fail(kArchiveHeaderReadUnknownForm, "not a container: unknown signature");
    }
    if (strcmp(signature, kArchiveSignatureRaw) != 0 && strcmp(signature, kArchiveSignatureWeb) != 0 &&
        strcmp(signature, kArchiveSignatureArchive) != 0)
        return Fail(kArchiveHeaderReadUnknownForm, "not a container: unknown signature");
    r.m_Signature = signature;

    r.m_HeaderPosition = 0;
    if (r.m_Signature == kArchiveSignatureArchive)
    {
        if (!ReadU64(r.m_HeaderPosition))
            return Fail(kArchiveHeaderReadShort, "header cut short");
        SeekTo(r.m_HeaderPosition);
    }
    if (!ReadU32(r.m_FormatVersion))
        return Fail(kArchiveHeaderReadShort, "header cut short");
    if (r.m_FormatVersion > kArchiveMaxFormatVersion)
        return Fail(kArchiveHeaderReadUnknownForm, "unsupported format version");
    if (!ReadString(r.m_PlayerVersion) || !ReadString(r.m_EngineVersion))
        return Fail(kArchiveHeaderReadShort, "header cut short");
    if (r.m_FormatVersion >= kArchiveFirstVersionWithHash)
    {
        if (!ReadBytes(r.m_Hash, sizeof(r.m_Hash)) || !ReadU32(r.m_HashWord))
            return Fail(kArchiveHeaderReadShort, "header cut short");
    }
    if (!ReadU32(r.m_HeaderWord) || !ReadU32(r.m_HeaderSize))
        return Fail(kArchiveHeaderReadShort, "header cut short");

    const int result = r.m_FormatVersion < kArchiveMaxFormatVersion ? ParseOldForm() : ParseVersion5();
    if (result != kArchiveHeaderReadOK)
        return result;
    return CheckTables();
}

// Old forms: the stored directory at the start of the data section becomes
// the node list, and the whole data one block.
int ArchiveHeaderParser::ParseOldForm()
{
    ArchiveReader& r = m_Reader;
    uint32_t levelsBeforeStreaming = 0;
    uint32_t levelCount = 0;
    if (!ReadU32(levelsBeforeStreaming) || !ReadU32(levelCount))
        return Fail(kArchiveHeaderReadShort, "header cut short");
    if (levelCount > RemainingInFile() / sizeof(WebStreamLevel))
        return Fail(kArchiveHeaderReadShort, "level table runs past the end of the file");
    uint32_t lastCompressedEnd = 0;
    for (uint32_t i = 0; i < levelCount; ++i)
    {
        uint32_t uncompressedEnd = 0;
        if (!ReadU32(lastCompressedEnd) || !ReadU32(uncompressedEnd))
            return Fail(kArchiveHeaderReadShort, "level table cut short");
    }

    // The directory must be stored plainly: it is read as it lies.
    SeekTo(r.m_HeaderPosition + r.m_HeaderSize);
    uint32_t fileCount = 0;
    if (!ReadU32(fileCount))
        return Fail(kArchiveHeaderReadShort, "directory cut short");
    if (fileCount > RemainingInFile() / kMinStreamEntryBytes)
        return Fail(kArchiveHeaderReadShort, "directory runs past the end of the file");

    std::vector<StreamDirectoryEntry> entries;
    entries.reserve(fileCount);
    for (uint32_t i = 0; i < fileCount; ++i)
    {
        StreamDirectoryEntry entry;
        if (!ReadString(entry.name) || !ReadU32(entry.offset) || !ReadU32(entry.size))
            return Fail(kArchiveHeaderReadShort, "directory cut short");
        entries.push_back(entry);
    }

    // The base is where the files begin. Directories list their files in data
    // order, so that is the first entry's offset; the lowest offset and the
    // furthest end are used so that a directory out of order or with gaps
    // still gives every node a place inside the block.
    uint64_t base = entries.empty() ? 0 : entries[0].offset;
    uint64_t furthestEnd = base;
    for (const StreamDirectoryEntry& entry : entries)
    {
        base = std::min<uint64_t>(base, entry.offset);
        furthestEnd = std::max<uint64_t>(furthestEnd, uint64_t(entry.offset) + entry.size);
    }
    r.m_Nodes.clear();
    r.m_Nodes.reserve(entries.size());
    for (const StreamDirectoryEntry& entry : entries)
    {
        ArchiveNode node;
        node.offset = entry.offset - base;
        node.size = entry.size;
        node.flags = 0;
        node.name = entry.name;
        r.m_Nodes.push_back(node);
    }
    r.m_DataOffset = r.m_HeaderPosition + r.m_HeaderSize + base;

    const bool compressed = r.m_Signature == kArchiveSignatureWeb;
    r.m_BlockStarts.assign({0, furthestEnd - base});
    ArchiveBlock data = {0, compressed ? uint32_t(kArchiveCompressionLZMA) : uint32_t(kArchiveCompressionStored),
                         kArchiveBlockDecodeInSteps};
    // Without levels the compressed end is 0; it never lies before the base.
    ArchiveBlock closing = {std::max<uint64_t>(lastCompressedEnd, base) - base, kArchiveCompressionStored,
                            kArchiveBlockClosingRecord};
    r.m_Blocks.assign({data, closing});
    return kArchiveHeaderReadOK;
}

int ArchiveHeaderParser::ParseVersion5()
{
    ArchiveReader& r = m_Reader;
    SeekTo(r.m_HeaderPosition + r.m_HeaderSize);
    uint32_t dataOffset = 0;
    uint32_t nodeCount = 0;
    if (!ReadU32(dataOffset) || !ReadU32(nodeCount))
        return Fail(kArchiveHeaderReadShort, "node table cut short");
    r.m_DataOffset = dataOffset; // stored absolute: the header position is not added
    if (nodeCount > RemainingInFile() / kMinNodeBytes)
        return Fail(kArchiveHeaderReadShort, "node table runs past the end of the file");
    r.m_Nodes.clear();
    r.m_Nodes.reserve(nodeCount);
    for (uint32_t i = 0; i < nodeCount; ++i)
    {
        ArchiveNode node;
        if (!ReadU64(node.offset) || !ReadU64(node.size) || !ReadU32(node.flags) || !ReadString(node.name))
            return Fail(kArchiveHeaderReadShort, "node table cut short");
        r.m_Nodes.push_back(node);
    }

    uint32_t blockCount = 0;
    if (!ReadU32(blockCount))
        return Fail(kArchiveHeaderReadShort, "block table cut short");
    r.m_BlockStarts.clear();
    r.m_Blocks.clear();
    if (blockCount == 0)
        return kArchiveHeaderReadOK;
    const uint64_t records = uint64_t(blockCount) + 1; // no 32-bit wrap at 0xFFFFFFFF blocks
    if (records > RemainingInFile() / kBlockBytes)
        return Fail(kArchiveHeaderReadShort, "block table runs past the end of the file");
    r.m_BlockStarts.resize(static_cast<size_t>(records));
    for (uint64_t& start : r.m_BlockStarts)
        if (!ReadU64(start))
            return Fail(kArchiveHeaderReadShort, "block table cut short");
    r.m_Blocks.resize(static_cast<size_t>(records));
    for (ArchiveBlock& block : r.m_Blocks)
        if (!ReadU64(block.offset) || !ReadU32(block.compressionType) || !ReadU32(block.flags))
            return Fail(kArchiveHeaderReadShort, "block table cut short");
    return kArchiveHeaderReadOK;
}

// Lengths are differences of neighbouring values: tables out of order would
// give lengths near 2^64 that later size buffers and reads.
int ArchiveHeaderParser::CheckTables()
{
    ArchiveReader& r = m_Reader;
    for (size_t i = 1; i < r.m_BlockStarts.size(); ++i)
        if (r.m_BlockStarts[i] < r.m_BlockStarts[i - 1])
            return Fail(kArchiveHeaderReadUnknownForm, "block starts out of order");
    for (size_t i = 1; i < r.m_Blocks.size(); ++i)
        if (r.m_Blocks[i].offset < r.m_Blocks[i - 1].offset)
            return Fail(kArchiveHeaderReadUnknownForm, "block records out of order");
    if (!r.m_Blocks.empty() && r.m_Blocks.back().offset > UINT64_MAX - r.m_DataOffset)
        return Fail(kArchiveHeaderReadUnknownForm, "stored data past the largest file position");
    for (const ArchiveNode& node : r.m_Nodes)
        if (node.size > UINT64_MAX - node.offset)
            return Fail(kArchiveHeaderReadUnknownForm, "node past the largest offset");
    return kArchiveHeaderReadOK;
}

// ---------------------------------------------------------------------------

ArchiveReader::ArchiveReader()
    : m_FormatVersion(0)
    , m_HashWord(0)
    , m_HeaderWord(0)
    , m_HeaderPosition(0)
    , m_HeaderSize(0)
    , m_DataOffset(0)
    , m_File(nullptr)
    , m_FileSize(0)
    , m_HeaderReadResult(kArchiveHeaderReadOK)
    , m_OpenError("")
{
    memset(m_Hash, 0, sizeof(m_Hash));
    for (Decompressor*& decompressor : m_Decompressors)
        decompressor = nullptr;
}

ArchiveReader::~ArchiveReader()
{
    for (BlockCacheEntry* entry : m_BlockCache)
    {
        DestroyDecoderState(*entry);
        entry->output.Free();
        entry->input.Free();
        delete entry;
    }
    for (Decompressor*& decompressor : m_Decompressors)
    {
        delete decompressor;
        decompressor = nullptr;
    }
    delete m_File; // closes the file
}

bool ArchiveReader::Open(const char* path)
{
    if (m_File != nullptr)
    {
        m_OpenError = "already open";
        return false;
    }
    m_File = new FileAccessor();
    if (path == nullptr || !m_File->Open(path, kFileReadPermission, 0))
    {
        m_HeaderReadResult = kArchiveHeaderReadUnknownForm;
        m_OpenError = "cannot open the file";
        return false;
    }
    m_Path = path;
    m_FileSize = m_File->Size();
    ArchiveHeaderParser parser(*this, *m_File);
    m_HeaderReadResult = parser.Parse();
    if (m_HeaderReadResult == kArchiveHeaderReadOK)
        m_OpenError = "";
    return m_HeaderReadResult == kArchiveHeaderReadOK;
}

uint64_t ArchiveReader::GetBlockUncompressedLength(uint32_t block) const
{
    return m_BlockStarts[block + 1] - m_BlockStarts[block];
}

uint64_t ArchiveReader::GetBlockStoredLength(uint32_t block) const
{
    return m_Blocks[block + 1].offset - m_Blocks[block].offset;
}

bool ArchiveReader::IsDecodedInSteps(uint32_t block) const
{
    return (m_Blocks[block].flags & kArchiveBlockDecodeInSteps) != 0;
}

size_t ArchiveReader::GetBlockCacheEntryCount() const
{
    MutexAutoLock lock(m_CacheMutex);
    return m_BlockCache.size();
}

bool ArchiveReader::Read(uint64_t offset, uint64_t count, void* destination, uint64_t& bytesRead)
{
    bytesRead = 0;
    const uint32_t blockCount = GetBlockCount();
    if (blockCount == 0 || offset >= GetTotalUncompressedSize())
        return false;
    // The block holds the offset: the one before the first start above it.
    const size_t above =
        static_cast<size_t>(std::upper_bound(m_BlockStarts.begin(), m_BlockStarts.end(), offset) - m_BlockStarts.begin());
    if (above == 0)
        return false; // before the first block's start
    uint32_t block = static_cast<uint32_t>(above - 1);
    if (count == 0)
        return true;

    uint8_t* target = static_cast<uint8_t*>(destination);
    uint64_t done = 0;
    for (; block < blockCount && done < count; ++block)
    {
        const uint64_t begin = done == 0 ? offset - m_BlockStarts[block] : 0;
        const uint64_t length = std::min(count - done, GetBlockUncompressedLength(block) - begin);
        if (length > 0 && !ReadBlock(block, begin, length, target + done))
        {
            bytesRead = done;
            return false;
        }
        done += length;
    }
    bytesRead = done;
    return true;
}

bool ArchiveReader::PositionedRead(uint64_t position, uint64_t length, void* destination)
{
    if (m_File == nullptr || position > UINT64_MAX - m_DataOffset)
        return false;
    MutexAutoLock lock(m_ReadMutex);
    uint64_t actual = 0;
    return m_File->ReadAt(m_DataOffset + position, length, destination, actual) && actual == length;
}

bool ArchiveReader::ReadBlock(uint32_t block, uint64_t begin, uint64_t length, uint8_t* destination)
{
    const ArchiveBlock& record = m_Blocks[block];
    if (record.compressionType == kArchiveCompressionStored)
        return PositionedRead(record.offset + begin, length, destination);
    if (record.compressionType >= kArchiveCompressionTypeCount)
        return false; // no decompressor slot: unreadable whatever its lengths

    BlockCacheEntry* entry = LookupEntry(block, begin);
    if (entry == nullptr)
        entry = AcquireEntry(block);
    if (entry == nullptr)
        return false;

    const bool steps = IsDecodedInSteps(block);
    uint64_t copied = 0;
    while (copied < length)
    {
        const uint64_t position = begin + copied;
        if (entry->WindowEnd() <= position)
        {
            // A whole-block entry holds the whole block: nothing more to decode.
            if (!steps || !DecodeNextStep(*entry))
                break;
            continue;
        }
        if (position < entry->windowStart)
            break; // windows only move forward; the entry was chosen so that this cannot happen
        const uint64_t chunk = std::min(length - copied, entry->WindowEnd() - position);
        memcpy(destination + copied, entry->output.data + (position - entry->windowStart), static_cast<size_t>(chunk));
        copied += chunk;
    }
    ReleaseEntry(*entry);
    return copied == length;
}

Decompressor* ArchiveReader::GetDecompressor(uint32_t compressionType)
{
    if (compressionType >= kArchiveCompressionTypeCount)
        return nullptr;
    MutexAutoLock lock(m_CacheMutex);
    if (m_Decompressors[compressionType] == nullptr)
        m_Decompressors[compressionType] = CreateDecompressor(compressionType, kMemFile);
    return m_Decompressors[compressionType];
}

BlockCacheEntry* ArchiveReader::LookupEntry(uint32_t block, uint64_t begin)
{
    const int32_t wanted = static_cast<int32_t>(block);
    MutexAutoLock lock(m_CacheMutex);
    if (IsDecodedInSteps(block))
    {
        // Step entries are used by one reader at a time: the lock stays held.
        for (BlockCacheEntry* entry : m_BlockCache)
        {
            if (entry->block != wanted || !entry->TryLock())
                continue;
            if (entry->windowStart <= begin && begin <= entry->WindowEnd())
            {
                ++entry->useCount;
                return entry;
            }
            entry->Unlock();
        }
        return nullptr;
    }

    for (BlockCacheEntry* entry : m_BlockCache)
    {
        if (entry->block != wanted)
            continue;
        // Counted before the cache mutex is left, so that no acquisition can
        // rebind the entry while this reader waits for its filler.
        ++entry->useCount;
        m_CacheMutex.Unlock();
        entry->WaitUntilUnlocked();
        m_CacheMutex.Lock();
        if (entry->block == wanted) // a failed fill unbinds the entry
            return entry;
        --entry->useCount;
        return nullptr;
    }
    return nullptr;
}

BlockCacheEntry* ArchiveReader::AcquireEntry(uint32_t block)
{
    BlockCacheEntry* chosen = nullptr;
    {
        MutexAutoLock lock(m_CacheMutex);
        const double now = GetTimeSinceStartup();
        for (BlockCacheEntry* entry : m_BlockCache)
        {
            if (!entry->TryLock())
                continue;
            const double lastUse = entry->lastUse.load();
            const bool reusable = entry->useCount.load() == 0 && now - lastUse >= kEntryReuseDelaySeconds;
            if (reusable && (chosen == nullptr || lastUse < chosen->lastUse.load()))
            {
                if (chosen != nullptr)
                    chosen->Unlock();
                chosen = entry;
            }
            else
            {
                entry->Unlock();
            }
        }
        if (chosen == nullptr)
        {
            chosen = new BlockCacheEntry(); // starts with its lock held
            m_BlockCache.push_back(chosen);
        }
        if (!BindEntry(*chosen, block))
        {
            chosen->block = -1;
            chosen->Unlock();
            return nullptr;
        }
        chosen->useCount.store(1);
    }

    const bool steps = IsDecodedInSteps(block);
    const bool filled = steps ? DecodeNextStep(*chosen) : LoadWholeBlock(*chosen);
    if (!filled)
    {
        MutexAutoLock lock(m_CacheMutex);
        chosen->block = -1;
        --chosen->useCount;
        chosen->Unlock();
        return nullptr;
    }
    if (!steps)
        chosen->Unlock(); // shared read-only from now on, through the use count
    return chosen;
}

void ArchiveReader::DestroyDecoderState(BlockCacheEntry& entry)
{
    if (entry.decoderState == nullptr)
        return;
    // The decompressor that made the state exists: it is never destroyed before the reader.
    Decompressor* decompressor = m_Decompressors[entry.decoderStateType];
    if (decompressor != nullptr)
        decompressor->DestroyState(entry.decoderState);
    entry.decoderState = nullptr;
}

// Under the cache mutex, with the entry's lock held.
bool ArchiveReader::BindEntry(BlockCacheEntry& entry, uint32_t block)
{
    // Any state left from an earlier block goes, whatever its type: a new one
    // is made below for every block decoded in steps.
    DestroyDecoderState(entry);
    entry.windowLength = 0;
    entry.block = static_cast<int32_t>(block);
    entry.windowStart = 0;
    entry.inputLength = 0;
    entry.inputPosition = 0;
    entry.inputConsumed = 0;
    const uint32_t type = m_Blocks[block].compressionType;
    if (IsDecodedInSteps(block) && type != kArchiveCompressionStored)
    {
        Decompressor* decompressor = GetDecompressor(type);
        void* state = nullptr;
        if (decompressor == nullptr || !decompressor->CreateState(state) || state == nullptr)
            return false;
        entry.decoderState = state;
        entry.decoderStateType = type;
    }
    return true;
}

bool ArchiveReader::CheckWholeBlockLengths(uint32_t block, uint64_t uncompressed, uint64_t stored) const
{
    if (uncompressed > kMaxWholeBlockLength)
    {
        ReportMessageOnce(Format("Archive \"%s\": block %u claims %llu uncompressed bytes, more than the %llu a block "
                                 "read whole may hold; the archive is corrupt",
                                 m_Path.c_str(), block, (unsigned long long)uncompressed,
                                 (unsigned long long)kMaxWholeBlockLength),
                          kLogModeError, 0);
        return false;
    }
    // The stored bytes must lie in the file: the tables are checked to be in
    // order at open, so this sum cannot wrap.
    const uint64_t storedEnd = m_DataOffset + m_Blocks[block].offset + stored;
    if (storedEnd > m_FileSize)
    {
        ReportMessageOnce(Format("Archive \"%s\": block %u claims %llu stored bytes that end at %llu, past the end "
                                 "of the file (%llu bytes); the archive is corrupt",
                                 m_Path.c_str(), block, (unsigned long long)stored, (unsigned long long)storedEnd,
                                 (unsigned long long)m_FileSize),
                          kLogModeError, 0);
        return false;
    }
    return true;
}

bool ArchiveReader::LoadWholeBlock(BlockCacheEntry& entry)
{
    const uint32_t block = static_cast<uint32_t>(entry.block);
    const uint64_t uncompressed = GetBlockUncompressedLength(block);
    const uint64_t stored = GetBlockStoredLength(block);
    if (!CheckWholeBlockLengths(block, uncompressed, stored) || !entry.output.Reserve(uncompressed))
        return false;
    if (stored == uncompressed)
    {
        if (!PositionedRead(m_Blocks[block].offset, stored, entry.output.data))
            return false;
    }
    else
    {
        Decompressor* decompressor = GetDecompressor(m_Blocks[block].compressionType);
        if (decompressor == nullptr || !entry.input.Reserve(stored) ||
            !PositionedRead(m_Blocks[block].offset, stored, entry.input.data))
            return false;
        size_t storedLength = static_cast<size_t>(stored);
        size_t produced = static_cast<size_t>(uncompressed);
        if (!decompressor->DecodeWhole(entry.input.data, storedLength, entry.output.data, produced) ||
            produced != uncompressed)
            return false;
    }
    entry.windowStart = 0;
    entry.windowLength = uncompressed;
    return true;
}

// With the entry's lock held by this reader.
bool ArchiveReader::DecodeNextStep(BlockCacheEntry& entry)
{
    const uint32_t block = static_cast<uint32_t>(entry.block);
    Decompressor* decompressor = GetDecompressor(m_Blocks[block].compressionType);
    if (decompressor == nullptr || entry.decoderState == nullptr)
        return false;
    const uint64_t uncompressed = GetBlockUncompressedLength(block);
    const uint64_t stored = GetBlockStoredLength(block);

    entry.windowStart += entry.windowLength;
    entry.windowLength = 0;
    const uint64_t window = std::min<uint64_t>(uncompressed - std::min(uncompressed, entry.windowStart), kStepWindowSize);
    if (window == 0 || !entry.output.Reserve(kStepWindowSize) || !entry.input.Reserve(kStepWindowSize))
        return false; // nothing left to decode in this block

    uint64_t filled = 0;
    while (filled < window)
    {
        if (entry.inputPosition >= entry.inputLength)
        {
            const uint64_t fetch = std::min<uint64_t>(stored - entry.inputConsumed, kStepWindowSize);
            if (fetch > 0 && !PositionedRead(m_Blocks[block].offset + entry.inputConsumed, fetch, entry.input.data))
                return false;
            entry.inputPosition = 0;
            entry.inputLength = fetch;
            entry.inputConsumed += fetch;
        }
        const bool isFinal = entry.inputConsumed == stored && entry.windowStart + window == uncompressed;
        size_t inputLength = static_cast<size_t>(entry.inputLength - entry.inputPosition);
        size_t outputLength = static_cast<size_t>(window - filled);
        if (!decompressor->DecodeStep(entry.decoderState, entry.input.data + entry.inputPosition, inputLength,
                                      entry.output.data + filled, outputLength, isFinal))
            return false;
        if (inputLength == 0 && outputLength == 0)
            return false; // no progress: the stored bytes end before the block's data does
        entry.inputPosition += inputLength;
        filled += outputLength;
    }
    entry.windowLength = filled;
    return true;
}

void ArchiveReader::ReleaseEntry(BlockCacheEntry& entry)
{
    entry.lastUse.store(GetTimeSinceStartup());
    const bool steps = entry.block >= 0 && IsDecodedInSteps(static_cast<uint32_t>(entry.block));
    --entry.useCount;
    if (steps)
        entry.Unlock();
}

bool ArchiveReader::EnumerateNodes(const char* prefix, dynamic_array<FileEntryInfo>* listing, uint32_t flags) const
{
    if (listing == nullptr)
        return false;
    const size_t prefixLength = prefix != nullptr ? strlen(prefix) : 0;
    bool matched = false;
    for (const ArchiveNode& node : m_Nodes)
    {
        if (prefixLength > 0 && strncmp(node.name.c_str(), prefix, prefixLength) != 0)
        {
            if (matched)
                break; // matching nodes lie together
            continue;
        }
        matched = true;
        FileEntryInfo& info = listing->push_back();
        const size_t length = std::min<size_t>(node.name.size(), kFileEntryPathCapacity - 1);
        memcpy(info.path, node.name.data(), length);
        info.path[length] = '\0';
        info.isDirectory = (node.flags & kArchiveNodeDirectory) != 0;
        info.modificationTime = ClearedDateTime();
        info.isSymLink = false;
        info.isHidden = false;
        if (IsLeftOutByEnumerateFlags(info, flags))
            listing->pop_back();
    }
    return true;
}
