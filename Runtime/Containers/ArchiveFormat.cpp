#include "Runtime/Containers/ArchiveFormat.h"
#include "Runtime/Core/Utilities/Files/PathNameUtility.h"
#include "Runtime/Core/Utilities/Strings/Word.h"
#include <cstring>
#include <set>

namespace
{
// Reads big-endian fields from [m_Cursor, m_End); a field that does not end
// inside the range is not read and leaves the cursor.
class MemoryFieldReader
{
public:
    MemoryFieldReader(const uint8_t* start, const uint8_t* end) : m_Start(start), m_Cursor(start), m_End(end) {}

    bool ReadU32(uint32_t& value)
    {
        if (Remaining() < 4)
            return false;
        value = (uint32_t(m_Cursor[0]) << 24) | (uint32_t(m_Cursor[1]) << 16) | (uint32_t(m_Cursor[2]) << 8) |
                uint32_t(m_Cursor[3]);
        m_Cursor += 4;
        return true;
    }

    // The NUL must lie inside the range; it is consumed.
    bool ReadString(EngineString& value)
    {
        const void* nul = memchr(m_Cursor, 0, Remaining());
        if (nul == nullptr)
            return false;
        const uint8_t* stop = static_cast<const uint8_t*>(nul);
        value.assign(reinterpret_cast<const char*>(m_Cursor), static_cast<size_t>(stop - m_Cursor));
        m_Cursor = stop + 1;
        return true;
    }

    size_t Remaining() const { return static_cast<size_t>(m_End - m_Cursor); }
    size_t Consumed() const { return static_cast<size_t>(m_Cursor - m_Start); }

private:
    const uint8_t* m_Start;
    const uint8_t* m_Cursor;
    const uint8_t* m_End;
};

// Whether the bytes at hand could still grow into one of the signatures the
// stream reader knows (the bytes so far are a prefix of one, NUL included).
bool CouldBeStreamSignature(const uint8_t* start, size_t length)
{
    const char* const signatures[] = {kArchiveSignatureWeb, kArchiveSignatureRaw};
    for (const char* signature : signatures)
    {
        const size_t withNul = strlen(signature) + 1;
        if (length <= withNul && memcmp(start, signature, length) == 0)
            return true;
    }
    return false;
}
} // namespace

WebStreamHeaderResult ParseWebStreamHeader(const uint8_t* start, const uint8_t* end, WebStreamHeader& header)
{
    if (start == nullptr || end < start)
        return kWebStreamHeaderNeedsMoreData;
    MemoryFieldReader reader(start, end);

    EngineString signature;
    if (!reader.ReadString(signature))
    {
        // Without a NUL yet: wait only while the bytes can still become a signature.
        return CouldBeStreamSignature(start, static_cast<size_t>(end - start)) ? kWebStreamHeaderNeedsMoreData
                                                                              : kWebStreamHeaderInvalid;
    }
    const bool compressed = signature == kArchiveSignatureWeb;
    if (!compressed && signature != kArchiveSignatureRaw)
        return kWebStreamHeaderInvalid;
    header.compressed = compressed;

    if (!reader.ReadU32(header.formatVersion) || !reader.ReadString(header.playerVersion) ||
        !reader.ReadString(header.engineVersion) || !reader.ReadU32(header.headerWord) ||
        !reader.ReadU32(header.headerSize))
        return kWebStreamHeaderNeedsMoreData;

    // The whole header must be at hand before the rest is parsed.
    const size_t available = static_cast<size_t>(end - start);
    if (header.headerSize > available)
        return kWebStreamHeaderNeedsMoreData;
    // From here on every field must also lie inside the header's own size:
    // a field beyond it would be read from the data section.
    if (reader.Consumed() > header.headerSize)
        return kWebStreamHeaderInvalid;
    MemoryFieldReader bounded(start + reader.Consumed(), start + header.headerSize);

    uint32_t levelCount = 0;
    if (!bounded.ReadU32(header.levelsBeforeStreaming) || !bounded.ReadU32(levelCount))
        return kWebStreamHeaderInvalid;
    if (header.levelsBeforeStreaming > levelCount)
        return kWebStreamHeaderInvalid;
    // The count comes from the data: the levels must fit before anything is allocated.
    if (bounded.Remaining() / sizeof(WebStreamLevel) < levelCount)
        return kWebStreamHeaderInvalid;
    header.levels.clear();
    header.levels.reserve(levelCount);
    for (uint32_t i = 0; i < levelCount; ++i)
    {
        WebStreamLevel level = {0, 0}; // both words fit: counted above
        bounded.ReadU32(level.compressedEnd);
        bounded.ReadU32(level.uncompressedEnd);
        header.levels.push_back(level);
    }

    header.completeFileSize = 0;
    if (header.formatVersion >= 2 && !bounded.ReadU32(header.completeFileSize))
        return kWebStreamHeaderInvalid;
    uint32_t reserved = 0;
    if (header.formatVersion >= 3 && !bounded.ReadU32(reserved))
        return kWebStreamHeaderInvalid;

    header.parsed = true;
    return kWebStreamHeaderParsed;
}

bool IsSafeContainerFileName(const char* name)
{
    return name != nullptr && IsContainedRelativePath(name);
}

StreamDirectoryResult ParseStreamDirectory(const uint8_t* start, const uint8_t* end,
                                           std::vector<StreamDirectoryEntry>& entries, size_t* directorySize)
{
    entries.clear();
    if (start == nullptr || end < start)
        return kStreamDirectoryIncomplete;
    MemoryFieldReader reader(start, end);
    uint32_t count = 0;
    if (!reader.ReadU32(count))
        return kStreamDirectoryIncomplete;

    uint64_t previousEnd = 0;
    // Each name as the memory file system keys it: ASCII case does not count.
    std::set<EngineString> keys;
    for (uint32_t i = 0; i < count; ++i)
    {
        StreamDirectoryEntry entry;
        if (!reader.ReadString(entry.name) || !reader.ReadU32(entry.offset) || !reader.ReadU32(entry.size))
            return kStreamDirectoryIncomplete;
        const uint64_t entryEnd = uint64_t(entry.offset) + entry.size;
        if (!IsSafeContainerFileName(entry.name.c_str()) || entryEnd > UINT32_MAX || entry.offset < previousEnd)
            return kStreamDirectoryInvalid;
        // A second entry for one file would write over the first's bytes,
        // and the first entry's path would then lead to the second's.
        if (!keys.insert(ToLower(entry.name)).second)
            return kStreamDirectoryInvalid;
        previousEnd = entryEnd;
        entries.push_back(entry);
    }
    if (directorySize != nullptr)
        *directorySize = reader.Consumed();
    return kStreamDirectoryParsed;
}

bool ParseLzmaAloneHeader(const uint8_t* data, size_t length, LzmaAloneHeader& header)
{
    if (data == nullptr || length < kLzmaAloneHeaderSize)
        return false;
    memcpy(header.properties, data, sizeof(header.properties));
    header.dictionarySize = uint32_t(data[1]) | (uint32_t(data[2]) << 8) | (uint32_t(data[3]) << 16) |
                            (uint32_t(data[4]) << 24);
    header.uncompressedSize = 0;
    for (int i = 7; i >= 0; --i)
        header.uncompressedSize = (header.uncompressedSize << 8) | data[5 + i];
    return true;
}
