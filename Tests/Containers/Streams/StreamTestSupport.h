#pragma once
// Streamed containers for the stream suites, made by the suite itself: the
// plain data in the clear ("OrvixRaw") or LZMA-coded by the SDK's encoder
// ("OrvixWeb").
#include <gtest/gtest.h>
#include <algorithm>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>
#include "Runtime/Containers/FileStream.h"
#include "Runtime/Core/Threads/Thread.h"
#include "Runtime/Core/Utilities/Hashing/CRC32.h"
#include "Runtime/FileSystems/FileHelpers.h"
#include "Runtime/FileSystems/FileSystem.h"
#include "Runtime/FileSystems/FileSystemHandler.h"
#include "Tests/Common/LzmaTestEncoder.h"
#include "Tests/Containers/ContainerTestSupport.h"

typedef std::vector<std::pair<std::string, std::string>> NamedFiles;

struct StreamedContainer
{
    OldForm form;
    std::string plain;       // directory and files
    std::string dataSection; // what follows the header: the plain data or its LZMA stream

    std::string Header() const { return form.Header(); }
    std::string Build() const { return form.Header() + dataSection; }
    // The files' bytes in directory order: what the CRC covers.
    uint32_t FilesCRC() const { return ComputeCRC32(form.files.data(), form.files.size()); }

    // Restates the complete size after the levels or the data changed.
    void UpdateCompleteSize()
    {
        form.completeFileSize = 0;
        form.completeFileSize = static_cast<uint32_t>(form.Header().size() + dataSection.size());
    }
};

inline StreamedContainer MakeRawContainer(const NamedFiles& files, uint32_t version = 3)
{
    StreamedContainer container;
    container.form.signature = "OrvixRaw";
    container.form.version = version;
    container.form.SetFiles(files);
    container.plain = container.form.PlainData();
    container.dataSection = container.plain;
    container.UpdateCompleteSize();
    return container;
}

inline StreamedContainer MakeWebContainer(const NamedFiles& files, uint32_t dictionarySize = 1u << 16,
                                          LzmaSizeField sizeField = kLzmaSizeStated)
{
    StreamedContainer container;
    container.form.signature = "OrvixWeb";
    container.form.SetFiles(files);
    container.plain = container.form.PlainData();
    container.dataSection = LzmaAloneEncode(container.plain, dictionarySize, sizeField);
    container.form.levels = {{static_cast<uint32_t>(container.dataSection.size()),
                              static_cast<uint32_t>(container.plain.size())}};
    container.UpdateCompleteSize();
    return container;
}

// Files of assorted sizes, each with its own bytes.
inline NamedFiles SampleFiles()
{
    return {{"CAB-sample", Pattern(70000, 1)},
            {"CAB-sample.resS", Pattern(300001, 2)},
            {"empty", std::string()},
            {"tail.bytes", Pattern(4093, 3)}};
}

inline void FeedInPieces(FileStream& stream, const std::string& data, size_t piece)
{
    const uint8_t* bytes = reinterpret_cast<const uint8_t*>(data.data());
    for (size_t at = 0; at < data.size(); at += piece)
        stream.Feed(bytes + at, std::min(piece, data.size() - at));
}

// A data section in pieces, as a web stream hands it over: the first piece
// of an LZMA stream holds at least its 13 header bytes.
inline void FeedDataSection(FileStream& stream, const std::string& data, size_t piece, bool compressed)
{
    size_t first = compressed ? std::max(piece, size_t(13)) : piece;
    first = std::min(first, data.size());
    stream.Feed(reinterpret_cast<const uint8_t*>(data.data()), first);
    FeedInPieces(stream, data.substr(first), piece);
}

// The file's bytes, or "<missing>".
inline std::string ReadMemoryFile(const std::string& path)
{
    EngineString text;
    if (!ReadWholeFileToString(text, path.c_str()))
        return "<missing>";
    return std::string(text.data(), text.size());
}

// Every path the memory file system holds.
inline std::vector<std::string> ListMemoryFiles()
{
    dynamic_array<FileEntryInfo> list(kMemFile);
    // An unmounted memory file system lists nothing, which is the answer here.
    (void)GetFileSystem().Enumerate(kMemoryFileSystemPrefix, list, true, 0);
    std::vector<std::string> paths;
    for (const FileEntryInfo& info : list)
        paths.push_back(info.path);
    return paths;
}

// Polls for a state another thread brings about; false after `seconds`.
template<typename Condition>
bool WaitUntil(Condition condition, double seconds = 30.0)
{
    for (int i = 0; i < int(seconds * 200); ++i)
    {
        if (condition())
            return true;
        Thread::Sleep(0.005);
    }
    return condition();
}

// Streams must not leave files behind in memory.
class StreamTest : public ::testing::Test
{
protected:
    void TearDown() override
    {
        const std::vector<std::string> left = ListMemoryFiles();
        EXPECT_TRUE(left.empty()) << "left in memory: " << (left.empty() ? "" : left[0]);
    }
};
