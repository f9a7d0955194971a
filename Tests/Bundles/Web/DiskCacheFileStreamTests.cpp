// Web streams with a cache URL: their files go through a temporary folder
// into the download cache, or, when the cache cannot take them at the start,
// into memory.
#include "Runtime/Bundles/Web/DiskCacheFileStream.h"
#include "Tests/Bundles/Web/WebTestSupport.h"
#include "Tests/Common/CapturedConsole.h"

namespace disk_cache_file_stream_tests
{
using namespace webtest;

namespace
{
const char kDiskCacheURL[] = "https://user:secret@host/bundles/level.bundle?x=1";
const char kDiskCacheLoggedURL[] = "https://host/bundles/level.bundle?x=1";
const uint32_t kVersionWords[4] = {0, 0, 0, 5};
// SHA-1 of "level.bundle" followed by the version's 32 hex digits: the
// URL's last component without its query, then the version bytes in order.
const char kEntryName[] = "8fbecc6470a8220af7367e0361fd3bad15d2921b";

NamedFiles LevelFiles(int seed = 1)
{
    return {{"CAB-level", Pattern(70000, seed)}, {"CAB-level.resS", Pattern(200001, seed + 1)}, {"empty", ""}};
}

uint64_t FilesSize(const NamedFiles& files)
{
    uint64_t total = 0;
    for (const auto& file : files)
        total += file.second.size();
    return total;
}

// The creator's reference, released at the end of the scope.
struct StreamHolder
{
    StreamHolder(const char* url, uint32_t crc) : stream(new WebStream(url, kVersionWords, crc)) { stream->Retain(); }
    ~StreamHolder() { stream->Release(); }
    WebStream* operator->() const { return stream; }
    WebStream* stream;
};

void Download(WebStream& stream, const std::string& bytes, size_t piece)
{
    for (size_t at = 0; at < bytes.size(); at += piece)
        stream.Feed(bytes.data() + at, std::min(piece, bytes.size() - at), kWebStreamMoreData);
    stream.Feed(nullptr, 0, kWebStreamDownloadComplete);
    stream.WaitAndUpdateStream();
}

void ExpectMemoryFiles(const WebStream& stream, const NamedFiles& files)
{
    std::vector<StreamFileEntry> directory;
    ASSERT_TRUE(stream.GetDirectory(directory));
    ASSERT_EQ(files.size(), directory.size());
    for (size_t i = 0; i < files.size(); ++i)
    {
        EXPECT_EQ(0u, directory[i].path.find(kMemoryFileSystemPrefix)) << directory[i].path.c_str();
        EXPECT_TRUE(ReadMemoryFile(directory[i].path.c_str()) == files[i].second) << files[i].first;
    }
}

class DiskCacheDownload : public WebTest
{
protected:
    void SetUp() override
    {
        WebTest::SetUp();
        m_Entry = EntryFolder("Shared", kEntryName);
    }

    Cache& Current() { return GetCachingManager().GetCurrentCache(); }
    // The index reader must be done before downloads count their folders.
    Cache& ReadyCache()
    {
        Current().WaitForIndex();
        return Current();
    }

    std::string m_Entry;
};
} // namespace

TEST_F(DiskCacheDownload, TheEntryNameIsTheDigestOfTheURLsHostPathAndVersion)
{
    Cache shared;
    shared.SetApplicationScoped(false);
    EXPECT_EQ(kEntryName, S(CacheEntryNameForURL(shared, kDiskCacheURL, Version(0, 0, 0, 5))));
    EXPECT_EQ("29d7df9e27fbf593eb805d72998978986ee0912d", S(CacheEntryNameForURL(shared, kDiskCacheURL, Hash128())));
}

TEST_F(DiskCacheDownload, BothFamiliesUnpackIntoTheCacheEntryAndCountTheirBytes)
{
    ReadyCache();
    int seed = 1;
    for (bool compressed : {false, true})
    {
        SCOPED_TRACE(compressed ? "OrvixWeb" : "OrvixRaw");
        const NamedFiles files = LevelFiles(seed++);
        const StreamedContainer container = compressed ? MakeWebContainer(files) : MakeRawContainer(files);
        CapturedConsole console;
        {
            StreamHolder stream(kDiskCacheURL, container.FilesCRC());
            Download(*stream.stream, container.Build(), 65521);
            ASSERT_FALSE(stream->HasError()) << stream->GetError().c_str();
            EXPECT_EQ(compressed ? kFileStreamCompressedDiskCache : kFileStreamUncompressedDiskCache,
                      stream->GetFileStreamKind());
            EXPECT_TRUE(stream->IsFinished());
            EXPECT_TRUE(stream->IsReady());
            EXPECT_EQ(1, stream->GetPublishedLevels());
        }

        // The files outlive the stream: they are the cache's now.
        for (const auto& file : files)
            EXPECT_TRUE(ReadText(m_Entry + "/" + file.first) == file.second) << file.first;
        const std::string info = ReadText(m_Entry + "/__info");
        int64_t time = 0;
        CacheFileNameArray names;
        ASSERT_TRUE(ReadBundleInfo(m_Entry.c_str(), &time, &names));
        EXPECT_GE(time, Cache::Now() - 60);
        EXPECT_EQ("-1\n" + std::to_string(time) + "\n3\nCAB-level\nCAB-level.resS\nempty\n", info);
        EXPECT_EQ((std::vector<std::string>{"CAB-level", "CAB-level.resS", "__info", "empty"}), FolderNames(m_Entry));
        EXPECT_TRUE(FolderNames(TempFolder()).empty());

        // The second round replaced the first entry's record instead of adding to it.
        EXPECT_EQ(FilesSize(files) + info.size(), Current().GetUsedSize());
        EXPECT_EQ((std::vector<std::string>{m_Entry}), IndexFolders(Current()));

        EXPECT_TRUE(console.Contains((std::string(kDiskCacheLoggedURL) + " cached to " + m_Entry + "\n").c_str()))
            << console.Text();
        EXPECT_FALSE(console.Contains("secret"));
    }
}

TEST_F(DiskCacheDownload, AnOlderCopyOfTheSameURLAndVersionIsReplaced)
{
    MakeEntry(m_Entry, {{"stale.bin", 4000}}, Cache::Now() - 100);
    ReadyCache();
    const StreamedContainer container = MakeRawContainer(LevelFiles());
    StreamHolder stream(kDiskCacheURL, 0);
    Download(*stream.stream, container.Build(), 0x20000);
    ASSERT_FALSE(stream->HasError()) << stream->GetError().c_str();
    EXPECT_FALSE(Exists(m_Entry + "/stale.bin"));
    EXPECT_TRUE(Exists(m_Entry + "/CAB-level.resS"));
    EXPECT_EQ(FilesSize(LevelFiles()) + ReadText(m_Entry + "/__info").size(), Current().GetUsedSize());
}

TEST_F(DiskCacheDownload, AFailedDownloadKeepsTheOlderCopy)
{
    MakeEntry(m_Entry, {{"stale.bin", 4000}}, Cache::Now() - 100);
    ReadyCache();
    const std::string bytes = MakeRawContainer(LevelFiles()).Build();
    for (const char* failure : {"cut short", "CRC mismatch"})
    {
        const bool cut = std::string(failure) == "cut short";
        StreamHolder stream(kDiskCacheURL, cut ? 0 : 0x12345678);
        Download(*stream.stream, cut ? bytes.substr(0, bytes.size() / 2) : bytes, 0x8000);
        EXPECT_TRUE(stream->HasError()) << failure;
        EXPECT_EQ(std::string(4000, 'x'), ReadText(m_Entry + "/stale.bin")) << failure;
    }
    EXPECT_TRUE(FolderNames(TempFolder()).empty());
}

TEST_F(DiskCacheDownload, ShortSpaceFirstEvictsOlderEntriesAndOnlyThenFallsBackToMemory)
{
    const std::string old = EntryFolder("Shared", "older");
    const uint64_t oldSize = MakeEntry(old, {{"CAB-old", 5000}}, Cache::Now() - 1000);
    Cache& cache = ReadyCache();
    ASSERT_EQ(oldSize, cache.GetUsedSize());
    const NamedFiles files = LevelFiles();
    const StreamedContainer container = MakeRawContainer(files);

    // Room for the new plain data only once the older entry is gone.
    cache.SetMaximumSize(container.plain.size() + 100);
    {
        StreamHolder stream(kDiskCacheURL, 0);
        Download(*stream.stream, container.Build(), 0x10000);
        ASSERT_FALSE(stream->HasError()) << stream->GetError().c_str();
        EXPECT_EQ(kFileStreamUncompressedDiskCache, stream->GetFileStreamKind());
    }
    EXPECT_FALSE(Exists(old));
    EXPECT_TRUE(Exists(m_Entry + "/CAB-level"));

    // Nothing left to evict: the download stays in memory, without error.
    EXPECT_TRUE(DeletePath(m_Entry.c_str()));
    cache.SetMaximumSize(1000);
    StreamHolder stream(kDiskCacheURL, container.FilesCRC());
    Download(*stream.stream, container.Build(), 0x10000);
    ASSERT_FALSE(stream->HasError()) << stream->GetError().c_str();
    EXPECT_EQ(kFileStreamUncompressedMemory, stream->GetFileStreamKind());
    EXPECT_TRUE(stream->GetCacheURL().empty());
    ExpectMemoryFiles(*stream.stream, files);
    EXPECT_FALSE(Exists(m_Entry));
    EXPECT_TRUE(FolderNames(TempFolder()).empty());
}

TEST_F(DiskCacheDownload, ACopyInUseByALoadedBundleIsKeptAndTheDownloadGoesToMemory)
{
    MakeEntry(m_Entry, {{"CAB-level", 300}}, Cache::Now() - 100);
    Cache& cache = ReadyCache();
    cache.MarkFolderInUse(m_Entry.c_str());
    const NamedFiles files = LevelFiles(7);
    const StreamedContainer container = MakeRawContainer(files);

    StreamHolder stream(kDiskCacheURL, 0);
    Download(*stream.stream, container.Build(), 0x20000);
    ASSERT_FALSE(stream->HasError()) << stream->GetError().c_str();
    EXPECT_EQ(kFileStreamUncompressedMemory, stream->GetFileStreamKind());
    ExpectMemoryFiles(*stream.stream, files);
    EXPECT_EQ(std::string(300, 'x'), ReadText(m_Entry + "/CAB-level"));
    cache.MarkFolderUnused(m_Entry.c_str());
}

TEST_F(DiskCacheDownload, FilesNamedLikeTheCachesOwnAreNeverWrittenIntoTheCache)
{
    ReadyCache();
    for (const char* reserved : {"__info", "__lock"})
    {
        SCOPED_TRACE(reserved);
        const NamedFiles files = {{"CAB-level", Pattern(500, 3)}, {reserved, "not the cache's"}};
        StreamHolder stream(kDiskCacheURL, 0);
        Download(*stream.stream, MakeRawContainer(files).Build(), 0x20000);
        EXPECT_NE(kFileStreamUncompressedDiskCache, stream->GetFileStreamKind());
        EXPECT_FALSE(Exists(m_Entry));
        EXPECT_TRUE(FolderNames(TempFolder()).empty());
        // "__info" is an ordinary name in memory; the memory storage keeps a
        // "__lock" of its own, so that name fails there in turn.
        if (std::string(reserved) == "__info")
        {
            ASSERT_FALSE(stream->HasError()) << stream->GetError().c_str();
            ExpectMemoryFiles(*stream.stream, files);
        }
    }
}

TEST_F(DiskCacheDownload, ALateFailureLeavesNoTemporaryFolderAndNoEntry)
{
    ReadyCache();
    const StreamedContainer container = MakeRawContainer(LevelFiles());
    {
        StreamHolder stream(kDiskCacheURL, container.FilesCRC() ^ 1);
        Download(*stream.stream, container.Build(), 0x8000);
        ASSERT_TRUE(stream->HasError());
        EXPECT_EQ(0u, stream->GetError().find("CRC Mismatch.")) << stream->GetError().c_str();
        EXPECT_EQ(kFileStreamUncompressedDiskCache, stream->GetFileStreamKind());
    }
    EXPECT_TRUE(FolderNames(TempFolder()).empty());
    EXPECT_FALSE(Exists(m_Entry));
    EXPECT_EQ(0u, Current().GetUsedSize());
}

TEST_F(DiskCacheDownload, WhileWritingTheTemporaryFolderIsHeldAgainstCleaning)
{
    ReadyCache();
    const StreamedContainer container = MakeRawContainer(LevelFiles());
    const std::string bytes = container.Build();
    StreamHolder stream(kDiskCacheURL, 0);
    // Two full chunks: the directory and the first files are written, the rest is still to come.
    stream->Feed(bytes.data(), 0x40000, kWebStreamMoreData);
    ASSERT_TRUE(WaitUntil([&] { return FolderNames(TempFolder()).size() == 1 && stream->GetBytesConsumed() > 0; }));
    const std::string temp = TempFolder() + "/" + FolderNames(TempFolder())[0];
    EXPECT_TRUE(Exists(temp + "/__lock"));

    CleanTempFolder();
    EXPECT_TRUE(Exists(temp + "/CAB-level"));

    stream->Feed(bytes.data() + 0x40000, bytes.size() - 0x40000, kWebStreamDownloadComplete);
    stream->WaitAndUpdateStream();
    ASSERT_FALSE(stream->HasError()) << stream->GetError().c_str();
    EXPECT_FALSE(Exists(temp));
    EXPECT_TRUE(Exists(m_Entry + "/CAB-level"));
    EXPECT_FALSE(Exists(m_Entry + "/__lock"));
}

TEST_F(DiskCacheDownload, WithoutALibraryFolderTheDownloadStaysInMemory)
{
    m_Platform.folder.clear();
    const NamedFiles files = LevelFiles();
    StreamHolder stream(kDiskCacheURL, 0);
    Download(*stream.stream, MakeRawContainer(files).Build(), 0x20000);
    ASSERT_FALSE(stream->HasError()) << stream->GetError().c_str();
    EXPECT_EQ(kFileStreamUncompressedMemory, stream->GetFileStreamKind());
    ExpectMemoryFiles(*stream.stream, files);
}
} // namespace disk_cache_file_stream_tests
