#include "Tests/Bundles/Cache/CacheTestSupport.h"

#include "Tests/Common/CapturedConsole.h"
#include "Tests/Common/FileSizeLimit.h"

#include <algorithm>

namespace caching_info_tests
{
using namespace cachetest;

class CachingInfo : public CacheTest
{
protected:
    std::string Folder() const { return m_Library + "/entry"; }
};

TEST_F(CachingInfo, BundleInfoIsWrittenInTheEntryFormatAndReadsBack)
{
    fs::create_directories(Folder());
    const CacheFileNameArray names = Names({"CAB-0123", "CAB-0123.resS"});
    const std::string expected = "-1\n1700000000\n2\nCAB-0123\nCAB-0123.resS\n";
    EXPECT_EQ(expected.size(), WriteBundleInfo(Folder().c_str(), names, 1700000000));
    EXPECT_EQ(expected, ReadText(Folder() + "/__info"));

    int64_t time = 0;
    CacheFileNameArray read;
    ASSERT_TRUE(ReadBundleInfo(Folder().c_str(), &time, &read));
    EXPECT_EQ(1700000000, time);
    ASSERT_EQ(2u, read.size());
    EXPECT_EQ("CAB-0123", S(read[0]));
    EXPECT_EQ("CAB-0123.resS", S(read[1]));

    // Times past 2038 keep their value.
    ASSERT_NE(0u, WriteBundleInfo(Folder().c_str(), names, 4102444800));
    ASSERT_TRUE(ReadBundleInfo(Folder().c_str(), &time, nullptr));
    EXPECT_EQ(4102444800, time);
}

TEST_F(CachingInfo, WritingIntoAMissingFolderFails)
{
    EXPECT_EQ(0u, WriteBundleInfo((m_Library + "/missing").c_str(), Names({"CAB-a"}), 1));
    EXPECT_FALSE(Exists(m_Library + "/missing"));
}

TEST_F(CachingInfo, AFailedRewriteKeepsTheInfoThatWasThere)
{
    fs::create_directories(Folder());
    const CacheFileNameArray names = Names({"CAB-0123", "CAB-0123.resS"});
    ASSERT_NE(0u, WriteBundleInfo(Folder().c_str(), names, 1700000000));
    const std::string entryInfo = ReadText(Folder() + "/__info");
    const std::string cacheInfo = FormatCacheInfo(1800000000, 1700000000).c_str();
    WriteText(Folder() + "/cache/__info", cacheInfo);

    size_t bundleWritten = 1, cacheWritten = 1;
    {
        FileSizeLimit full(8);
        ASSERT_TRUE(full.IsActive());
        bundleWritten = WriteBundleInfo(Folder().c_str(), names, 1750000000);
        cacheWritten = WriteInfoFile((Folder() + "/cache").c_str(), FormatCacheInfo(1900000000, 1750000000));
    }
    EXPECT_EQ(0u, bundleWritten);
    EXPECT_EQ(0u, cacheWritten);
    EXPECT_EQ(entryInfo, ReadText(Folder() + "/__info")) << "the entry still lists its files";
    EXPECT_EQ(cacheInfo, ReadText(Folder() + "/cache/__info"));
    int64_t time = 0;
    CacheFileNameArray read;
    EXPECT_TRUE(ReadBundleInfo(Folder().c_str(), &time, &read));
    EXPECT_EQ(1700000000, time);
    EXPECT_EQ(2u, read.size());
    const auto listing = [](const std::string& folder) {
        std::vector<std::string> names;
        std::error_code error;
        for (const auto& item : fs::recursive_directory_iterator(folder, error))
            names.push_back(fs::relative(item.path(), folder).string());
        std::sort(names.begin(), names.end());
        return names;
    };
    EXPECT_EQ(std::vector<std::string>({"__info", "cache", "cache/__info"}), listing(Folder()));
    EXPECT_EQ(std::vector<std::string>(), listing(Root() + "/Temp")) << "nothing of the failed writes is left";
}

TEST(CachingInfoText, BundleInfoParsingRulesAndDamage)
{
    const struct
    {
        const char* text;
        bool withNames;
        bool accepted;
        const char* error; // part of the message when refused
    } cases[] = {
        {"-1\n5\n2\na\nb\n", true, true, ""},
        {"-1\n\n5\n\n1\na", true, true, ""},           // empty lines are dropped, the last "\n" optional
        {"-7\n5\n1\na\n", true, true, ""},             // any negative marker
        {"-1\n5\n1\na\nextra\n", true, true, ""},      // lines past the count are ignored
        {"-1\n5\n9\n", false, true, ""},               // the time alone needs no names
        {"", false, false, "fewer than three lines"},
        {"-1\n5\n", false, false, "fewer than three lines"},
        {"1\n5\n1\na\n", true, false, "not a negative number"},
        {"0\n5\n1\na\n", true, false, "not a negative number"},
        {"x\n5\n1\na\n", true, false, "not a negative number"},
        {"-1\nsoon\n1\na\n", false, false, "time of last use is not a number"},
        {"-1\n5 \n1\na\n", false, false, "time of last use is not a number"},
        {"-1\n5\n1x\na\n", false, false, "file count is not a number"},
        {"-1\n5\n0\n", true, false, "lists no files"},
        {"-1\n5\n0\nleftover\n", true, false, "lists no files"},
        {"-1\n5\n-3\na\n", true, false, "file count is negative"},
        {"-1\n5\n3\na\nb\n", true, false, "announces 3 files but lists 2"},
        {"-1\n5\n2147483647\na\n", true, false, "announces 2147483647 files but lists 1"},
        {"-1\n99999999999999999999\n1\na\n", false, false, "time of last use is not a number"},
        {"-1\n5\n1\n../escape\n", true, false, "leaves the entry folder"},
        {"-1\n5\n2\nok\n/etc/passwd\n", true, false, "line 5 leaves the entry folder"},
        {"-1\n5\n1\na/../../b\n", true, false, "leaves the entry folder"},
        {"-1\n5\n1\n..\\b\n", true, false, "leaves the entry folder"},
    };
    for (const auto& c : cases)
    {
        int64_t time = -100;
        CacheFileNameArray names;
        EngineString error;
        const bool accepted = ParseBundleInfo(c.text, &time, c.withNames ? &names : nullptr, error);
        EXPECT_EQ(c.accepted, accepted) << c.text;
        if (!c.accepted)
        {
            EXPECT_NE(std::string::npos, S(error).find(c.error)) << c.text << " -> " << S(error);
        }
    }

    CacheFileNameArray names;
    EngineString error;
    ASSERT_TRUE(ParseBundleInfo("-1\n5\n1\na\nextra\n", nullptr, &names, error));
    EXPECT_EQ(1u, names.size()) << "the list is sized by the count";
}

TEST_F(CachingInfo, ADamagedEntryInfoIsReportedAMissingOneIsNot)
{
    fs::create_directories(Folder());
    CapturedConsole console;
    CacheFileNameArray names;
    EXPECT_FALSE(ReadBundleInfo(Folder().c_str(), nullptr, &names));
    EXPECT_EQ("", console.Text());

    WriteText(Folder() + "/__info", "-1\n5\n4\nCAB-a\n");
    EXPECT_FALSE(ReadBundleInfo(Folder().c_str(), nullptr, &names));
    EXPECT_TRUE(console.Contains(("The cache entry info file '" + Folder() + "/__info' is damaged: it announces 4 "
                                  "files but lists 1.").c_str()))
        << console.Text();
}

TEST(CachingInfoText, CacheInfoFormat)
{
    EXPECT_EQ("1700000000\n1\n0\n", S(FormatCacheInfo(1700000000, 0))) << "a cache without entries ends with 0";
    EXPECT_EQ("4102444800\n1\n1690000000\n", S(FormatCacheInfo(4102444800, 1690000000)));

    const struct
    {
        const char* text;
        bool accepted;
        int64_t expiry; // after the call; -5 = left as it was
        const char* error;
    } cases[] = {
        {"1700000000\n1\n0\n", true, 1700000000, ""},
        {"1700000000", true, 1700000000, ""},               // the expiry alone
        {"1700000000\n0\n5\n", false, 1700000000, "format number"},  // the expiry read so far is kept
        {"1700000000\n1\n", false, 1700000000, "ends before the time of the oldest use"},
        {"", false, -5, "is empty"},
        {"\n\n", false, -5, "is empty"},
        {"tomorrow\n1\n0\n", false, -5, "expiry time is not a number"},
        {"-4\n1\n0\n", false, -5, "expiry time is not a number"},
    };
    for (const auto& c : cases)
    {
        int64_t expiry = -5;
        EngineString error;
        EXPECT_EQ(c.accepted, ParseCacheInfo(c.text, expiry, error)) << c.text;
        EXPECT_EQ(c.expiry, expiry) << c.text;
        if (!c.accepted)
        {
            EXPECT_NE(std::string::npos, S(error).find(c.error)) << c.text << " -> " << S(error);
        }
    }
}

TEST_F(CachingInfo, CacheInfoOfACacheWithAndWithoutEntries)
{
    const int64_t now = Cache::Now();
    fs::create_directories(CacheFolder("Shared"));
    {
        Cache cache;
        cache.Open("Shared", true);
        cache.WaitForIndex();
        EXPECT_EQ(std::to_string(cache.GetExpiryTime()) + "\n1\n0\n", ReadText(CacheFolder("Shared") + "/__info"));
        EXPECT_GE(cache.GetExpiryTime(), now + Cache::kMaxExpirationDelay);
    }
    MakeEntry(EntryFolder("Shared", "young"), {{"CAB-y", 1}}, now - 100);
    MakeEntry(EntryFolder("Shared", "old"), {{"CAB-o", 1}}, now - 5000);
    Cache cache;
    cache.Open("Shared", true);
    cache.WaitForIndex();
    int64_t expiry = 0;
    ASSERT_TRUE(ReadCacheInfo(CacheFolder("Shared").c_str(), expiry));
    EXPECT_EQ(cache.GetExpiryTime(), expiry);
    EXPECT_EQ(std::to_string(expiry) + "\n1\n" + std::to_string(now - 5000) + "\n",
              ReadText(CacheFolder("Shared") + "/__info"));
}

TEST_F(CachingInfo, NoCacheInfoIsWrittenWithoutTheCacheFolder)
{
    Cache cache;
    cache.Open("Shared", true);
    cache.WaitForIndex();
    cache.SetExpirationDelay(1000);
    EXPECT_FALSE(Exists(CacheFolder("Shared")));
}

TEST_F(CachingInfo, OpeningTakesTheStoredExpiryAndADamagedOneIsReported)
{
    WriteText(CacheFolder("Shared") + "/__info", "1234567\n1\n0\n");
    {
        Cache cache;
        cache.Open("Shared", false);
        EXPECT_EQ(1234567, cache.GetExpiryTime());
        EXPECT_TRUE(cache.IsReady()) << "without an index read the cache is ready at once";
    }
    CapturedConsole console;
    WriteText(CacheFolder("Shared") + "/__info", "garbage\n");
    const int64_t now = Cache::Now();
    Cache cache;
    cache.Open("Shared", false);
    EXPECT_GE(cache.GetExpiryTime(), now + Cache::kMaxExpirationDelay) << "a damaged expiry is not taken";
    EXPECT_TRUE(console.Contains("The cache info file '")) << console.Text();
    EXPECT_TRUE(console.Contains("is damaged: its expiry time is not a number."));
}
} // namespace caching_info_tests
