#pragma once
// Builds containers byte by byte for the container suites: version-5
// archives with any node and block table, and the old stored/streamed forms.
// Everything here is written by these helpers; no fixture comes from outside.
#include <gtest/gtest.h>
#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>
#include "Runtime/Containers/Decompressor.h"
#include "Tests/Common/ServiceTestSupport.h"
#include "Tests/Common/TestTempFolder.h"

// Big-endian field writer.
class ByteWriter
{
public:
    ByteWriter& U8(uint8_t value)
    {
        m_Data.push_back(static_cast<char>(value));
        return *this;
    }
    ByteWriter& U32(uint32_t value)
    {
        for (int shift = 24; shift >= 0; shift -= 8)
            U8(static_cast<uint8_t>(value >> shift));
        return *this;
    }
    ByteWriter& U64(uint64_t value)
    {
        U32(static_cast<uint32_t>(value >> 32));
        return U32(static_cast<uint32_t>(value));
    }
    // The text and its NUL.
    ByteWriter& Str(const std::string& text)
    {
        m_Data += text;
        return U8(0);
    }
    ByteWriter& Bytes(const std::string& bytes)
    {
        m_Data += bytes;
        return *this;
    }
    // Pads with 0xEE up to an absolute size.
    ByteWriter& PadTo(size_t size)
    {
        if (m_Data.size() < size)
            m_Data.append(size - m_Data.size(), '\xEE');
        return *this;
    }
    void PatchU32(size_t at, uint32_t value)
    {
        for (int i = 0; i < 4; ++i)
            m_Data[at + i] = static_cast<char>(value >> (24 - 8 * i));
    }
    size_t Size() const { return m_Data.size(); }
    const std::string& Data() const { return m_Data; }

private:
    std::string m_Data;
};

struct TestNode
{
    std::string name;
    uint64_t offset;
    uint64_t size;
    uint32_t flags;
};

struct TestBlockRecord
{
    uint64_t offset; // relative to the data offset
    uint32_t compressionType;
    uint32_t flags;
};

// A version-5 archive. With no explicit tables the stored bytes form one
// stored block per `blockSize` bytes of `data`.
struct Archive5
{
    // Where the header goes on: right after its own field (signature and
    // u64), or further on with filler in between.
    uint64_t headerPosition = sizeof("OrvixArchive") + 8;
    std::string playerVersion = "player 7";
    std::string engineVersion = "5.0.0f4";
    std::string hash = std::string("0123456789abcdef"); // 16 bytes
    uint32_t hashWord = 0x11223344;
    uint32_t headerWord = 0x55667788;
    std::vector<TestNode> nodes;
    std::vector<uint64_t> blockStarts;      // n + 1 values, or empty for none
    std::vector<TestBlockRecord> blocks;    // n + 1 records
    std::string stored;                     // the stored bytes of all blocks, at the data offset
    int64_t dataOffsetOverride = -1;        // else: right after the tables

    // Cuts `data` into stored blocks of `blockSize` bytes.
    void SetStoredData(const std::string& data, uint64_t blockSize)
    {
        blockStarts.clear();
        blocks.clear();
        for (uint64_t start = 0; start < data.size(); start += blockSize)
        {
            blockStarts.push_back(start);
            blocks.push_back({start, 0, 0});
        }
        blockStarts.push_back(data.size());
        blocks.push_back({data.size(), 0, 0});
        stored = data;
    }

    std::string Build() const
    {
        ByteWriter header;
        header.Str("OrvixArchive").U64(headerPosition).PadTo(headerPosition);
        header.U32(5).Str(playerVersion).Str(engineVersion).Bytes(hash).U32(hashWord).U32(headerWord);
        const size_t headerSizeAt = header.Size();
        header.U32(0);
        header.PatchU32(headerSizeAt, static_cast<uint32_t>(header.Size() - headerPosition));

        ByteWriter tables;
        tables.U32(0).U32(static_cast<uint32_t>(nodes.size()));
        for (const TestNode& node : nodes)
            tables.U64(node.offset).U64(node.size).U32(node.flags).Str(node.name);
        const uint32_t blockCount = blockStarts.empty() ? 0 : static_cast<uint32_t>(blockStarts.size() - 1);
        tables.U32(blockCount);
        for (uint64_t start : blockStarts)
            tables.U64(start);
        for (const TestBlockRecord& block : blocks)
            tables.U64(block.offset).U32(block.compressionType).U32(block.flags);
        const uint64_t dataOffset =
            dataOffsetOverride >= 0 ? uint64_t(dataOffsetOverride) : header.Size() + tables.Size();
        tables.PatchU32(0, static_cast<uint32_t>(dataOffset));

        ByteWriter file;
        file.Bytes(header.Data()).Bytes(tables.Data()).PadTo(dataOffset).Bytes(stored);
        return file.Data();
    }
};

struct TestDirectoryEntry
{
    std::string name;
    uint32_t offset; // from the directory's first byte
    uint32_t size;
};

// An old form: "OrvixRaw" or "OrvixWeb", format 0 to 4. The directory and
// the files follow the header in the clear (a streamed form is written
// uncompressed too; readers that need it decoded cannot use it).
struct OldForm
{
    std::string signature = "OrvixRaw";
    uint32_t version = 3;
    std::string playerVersion = "player 3";
    std::string engineVersion = "5.0.0f4";
    uint32_t headerWord = 7;
    uint32_t levelsBeforeStreaming = 1;
    std::vector<std::pair<uint32_t, uint32_t>> levels; // compressed end, uncompressed end
    uint32_t completeFileSize = 0;                     // written from version 2
    std::vector<TestDirectoryEntry> directory;
    std::string files; // placed right after the directory, at the first entry's offset

    // Lays out files one after another after the directory.
    void SetFiles(const std::vector<std::pair<std::string, std::string>>& namedFiles)
    {
        directory.clear();
        files.clear();
        uint32_t directorySize = 4;
        for (const auto& file : namedFiles)
            directorySize += static_cast<uint32_t>(file.first.size() + 1 + 8);
        uint32_t offset = directorySize;
        for (const auto& file : namedFiles)
        {
            directory.push_back({file.first, offset, static_cast<uint32_t>(file.second.size())});
            offset += static_cast<uint32_t>(file.second.size());
            files += file.second;
        }
        levels = {{offset, offset}};
    }

    std::string Header() const
    {
        ByteWriter header;
        header.Str(signature).U32(version).Str(playerVersion).Str(engineVersion);
        if (version >= 4)
            header.Bytes("fedcba9876543210").U32(0xCAFEBABE);
        header.U32(headerWord);
        const size_t headerSizeAt = header.Size();
        header.U32(0).U32(levelsBeforeStreaming).U32(static_cast<uint32_t>(levels.size()));
        for (const auto& level : levels)
            header.U32(level.first).U32(level.second);
        if (version >= 2)
            header.U32(completeFileSize);
        if (version >= 3)
            header.U32(0);
        header.PatchU32(headerSizeAt, static_cast<uint32_t>(header.Size()));
        return header.Data();
    }

    std::string PlainData() const
    {
        ByteWriter plain;
        plain.U32(static_cast<uint32_t>(directory.size()));
        for (const TestDirectoryEntry& entry : directory)
            plain.Str(entry.name).U32(entry.offset).U32(entry.size);
        plain.Bytes(files);
        return plain.Data();
    }

    std::string Build() const { return Header() + PlainData(); }
};

// Bytes that differ from their neighbours and from other files.
inline std::string Pattern(size_t size, uint32_t seed)
{
    std::string data(size, '\0');
    uint32_t state = seed * 2654435761u + 1;
    for (size_t i = 0; i < size; ++i)
    {
        state = state * 1103515245u + 12345u;
        data[i] = static_cast<char>(state >> 16);
    }
    return data;
}

// A made-up codec for the decoded-block cache: every byte is stored twice,
// so stored and uncompressed lengths differ. Counts what is asked of it.
class DoublingDecompressor : public Decompressor
{
public:
    static std::atomic<int> wholeDecodes;
    static std::atomic<int> steps;
    static std::atomic<int> statesCreated;
    static std::atomic<int> statesDestroyed;
    static void ResetCounters()
    {
        wholeDecodes = 0;
        steps = 0;
        statesCreated = 0;
        statesDestroyed = 0;
    }

    static std::string Encode(const std::string& data)
    {
        std::string out;
        for (char c : data)
            out.append(2, c);
        return out;
    }

    bool DecodeWhole(const uint8_t* source, size_t& sourceLength, uint8_t* destination,
                     size_t& destinationLength) override
    {
        ++wholeDecodes;
        size_t produced = 0;
        size_t used = 0;
        for (; used + 1 < sourceLength && produced < destinationLength; used += 2)
        {
            if (source[used] != source[used + 1])
                return false;
            destination[produced++] = source[used];
        }
        sourceLength = used;
        destinationLength = produced;
        return true;
    }
    bool CreateState(void*& state) override
    {
        ++statesCreated;
        state = new int(0);
        return true;
    }
    void DestroyState(void* state) override
    {
        ++statesDestroyed;
        delete static_cast<int*>(state);
    }
    bool DecodeStep(void*, const uint8_t* input, size_t& inputLength, uint8_t* destination, size_t& destinationLength,
                    bool) override
    {
        ++steps;
        return DecodeWhole(input, inputLength, destination, destinationLength);
    }
};

inline std::atomic<int> DoublingDecompressor::wholeDecodes{0};
inline std::atomic<int> DoublingDecompressor::steps{0};
inline std::atomic<int> DoublingDecompressor::statesCreated{0};
inline std::atomic<int> DoublingDecompressor::statesDestroyed{0};

enum { kDoublingCompression = 2 };

inline Decompressor* DoublingFactory(uint32_t type, int)
{
    return type == kDoublingCompression ? new DoublingDecompressor() : nullptr;
}

// A fresh temporary folder for each test, removed afterwards.
class ContainerFileTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_Root = MakeTestTempFolder("orvix-containers-");
        ASSERT_FALSE(m_Root.empty());
    }
    void TearDown() override
    {
        ReplaceHook(GetDecompressorFactoryHook(), nullptr);
        ASSERT_EQ("", RemoveTestFolder(m_Root)) << m_Root;
    }
    std::string Write(const std::string& name, const std::string& bytes) const
    {
        const std::string path = m_Root + "/" + name;
        FILE* f = fopen(path.c_str(), "wb");
        EXPECT_NE(nullptr, f);
        if (f != nullptr)
        {
            fwrite(bytes.data(), 1, bytes.size(), f);
            fclose(f);
        }
        return path;
    }

    std::string m_Root;
};
