#include "Runtime/Core/Utilities/Files/PathNameUtility.h"
#include "Tests/Bundles/Cache/CacheTestSupport.h"

#include <cstring>

#include "Runtime/Bundles/Cache/CachingDigest.h"
#include "Tests/Common/CapturedConsole.h"
#include "Tests/Common/ServiceTestSupport.h"

namespace caching_names_tests
{
using namespace cachetest;

namespace
{
std::string Sha1(const std::string& text)
{
    return S(SHA1Hex(text.data(), text.size()));
}

std::string PatternSha1(size_t length)
{
    std::string bytes;
    for (size_t i = 0; i < length; ++i)
        bytes.push_back(char((i * 7 + 3) & 255));
    return Sha1(bytes);
}
}

TEST(CachingSHA1, StandardVectors)
{
    EXPECT_EQ("da39a3ee5e6b4b0d3255bfef95601890afd80709", Sha1(""));
    EXPECT_EQ("a9993e364706816aba3e25717850c26c9cd0d89d", Sha1("abc"));
    EXPECT_EQ("84983e441c3bd26ebaae4aa1f95129e5e54670f1",
              Sha1("abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq"));
    EXPECT_EQ("34aa973cd4c4daa4f61eeb2bdbad27316534016f", Sha1(std::string(1000000, 'a')));
}

TEST(CachingSHA1, LengthsAroundTheBlockAndPaddingBoundaries)
{
    // 55 bytes is the last length whose padding fits one block; 56 needs two.
    const struct
    {
        size_t length;
        const char* digest;
    } cases[] = {
        {55, "ddf57317ef34bfee3b6df83d359098930eb278bc"},  {56, "a0d492bb0fc889d0eca3bc137066ab6f4f74f369"},
        {63, "c55856749bef509bdfe6bfebfc7bf4e793e82132"},  {64, "bede92be29c3874e1b54ddc77988d606fc857a8e"},
        {65, "b05a80522b053d6dc7e0a517d0e70212c7dad11f"},  {119, "504e27376a6e0f0dba8295b85cb25dc4dfa17d23"},
        {120, "82134b02fb3f702491be9bed581eeab59334acb2"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.digest, PatternSha1(c.length)) << c.length << " bytes";
}

TEST(CachingNames, EntryNameFromURLVersionAndScope)
{
    Cache shared;
    shared.SetApplicationScoped(false);
    const Hash128 none;
    Hash128 version;
    for (int i = 0; i < 4; ++i)
        version.hashData.u32[i] = uint32_t(i + 1);
    const std::string versionText = "01000000020000000300000004000000";

    const struct
    {
        const char* url;
        bool versioned;
        std::string hashedText;
    } cases[] = {
        {"http://host/path/a.bundle?x=1", false, "host/path/a.bundle"},
        {"http://host/path/a.bundle?x=1", true, "host/path/a.bundle" + versionText},
        {"http://host/path/a.bundle", false, "host/path/a.bundle"},
        {"https://host/path/a.bundle#part", false, "host/path/a.bundle"}, // the scheme and fragment stay out
        {"https://u:p@host:8080/a.bundle", false, "host:8080/a.bundle"},  // the user part too, the port not
        {"a.bundle?x=1", false, "a.bundle"},     // no scheme: the whole URL, cut at '?'
        {"http://host/dir/", false, "host/dir/"},
        {"http://host/q?a/b.bundle", false, "host/q"}, // a '/' inside the query is the query's
    };
    for (const auto& c : cases)
    {
        const std::string name = S(CacheEntryNameForURL(shared, c.url, c.versioned ? version : none));
        EXPECT_EQ(Sha1(c.hashedText), name) << c.url;
        EXPECT_EQ(40u, name.size());
    }

    // One file name from two hosts or two folders: two entries.
    EXPECT_NE(S(CacheEntryNameForURL(shared, "http://one.example/a.bundle", none)),
              S(CacheEntryNameForURL(shared, "http://two.example/a.bundle", none)));
    EXPECT_NE(S(CacheEntryNameForURL(shared, "http://one.example/x/a.bundle", none)),
              S(CacheEntryNameForURL(shared, "http://one.example/y/a.bundle", none)));

    // A single non-zero word already counts as a version.
    Hash128 lastWordOnly;
    lastWordOnly.hashData.u32[3] = 7;
    EXPECT_EQ(Sha1("h/a.bundle00000000000000000000000007000000"),
              S(CacheEntryNameForURL(shared, "http://h/a.bundle", lastWordOnly)));
}

namespace
{
class ApplicationWithURL : public PlatformShellServices
{
public:
    EngineString GetApplicationURL() override { return EngineString("http://game.example/index.html"); }
};
}

TEST(CachingNames, ApplicationScopedCachesAppendTheApplicationURL)
{
    Cache scoped; // application-scoped from construction
    ASSERT_TRUE(scoped.IsApplicationScoped());
    EXPECT_EQ(Sha1("h/a.bundle"), S(CacheEntryNameForURL(scoped, "http://h/a.bundle", Hash128())))
        << "without a shell the application URL is empty";

    ApplicationWithURL shell;
    ScopedServiceOverride<PlatformShellServices> install(GetPlatformShellServicesSlot(), shell);
    EXPECT_EQ(Sha1("h/a.bundlehttp://game.example/index.html"),
              S(CacheEntryNameForURL(scoped, "http://h/a.bundle", Hash128())));
    Cache shared;
    shared.SetApplicationScoped(false);
    EXPECT_EQ(Sha1("h/a.bundle"), S(CacheEntryNameForURL(shared, "http://h/a.bundle", Hash128())));
}

TEST(CachingNames, UUIDToHexReadsLittleEndianWords)
{
    const uint8_t bytes[16] = {0x01, 0x02, 0x03, 0x04, 0xAA, 0xBB, 0xCC, 0xDD,
                               0x00, 0x00, 0x00, 0x80, 0x0F, 0x00, 0x00, 0x00};
    EXPECT_EQ("04030201ddccbbaa800000000000000f", S(UUIDToHex(bytes)));
}

TEST(CachingNames, RelativeNamesThatLeaveTheirFolderAreRefused)
{
    const struct
    {
        const char* name;
        bool accepted;
    } cases[] = {
        {"CAB-abc", true},       {"sub/CAB-abc", true},  {"Shared/0123abcd", true}, {"..x", true},
        {"", false},             {"/etc/passwd", false}, {"..", false},             {"a/../b", false},
        {"a/..", false},         {".", false},           {"a/./b", false},          {"a//b", false},
        {"a/", false},           {"a\\b", false},        {"..\\x", false},         {"a/mem:/b", false},
        {"mem:/CAB-abc", false}, {"c:x", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.accepted, IsContainedRelativePath(c.name)) << "'" << c.name << "'";
}

class CachingPaths : public CacheTest
{
};

TEST_F(CachingPaths, FolderPathsLiveUnderTheLibraryFolder)
{
    EXPECT_EQ(Root(), S(GetCacheRootPath()));
    EXPECT_EQ(Root(), S(CacheFolderPath("", false)));
    EXPECT_FALSE(Exists(Root())) << "asking for a path creates nothing";
    EXPECT_EQ(Root() + "/Shared/abc", S(CacheFolderPath("Shared/abc", false)));
    EXPECT_FALSE(Exists(Root() + "/Shared"));

    EXPECT_EQ(Root() + "/Shared/abc", S(CacheFolderPath("Shared/abc", true)));
    EXPECT_TRUE(fs::is_directory(Root() + "/Shared/abc"));

    // A file where a folder should be.
    WriteText(Root() + "/Blocked", "file");
    EXPECT_EQ("", S(CacheFolderPath("Blocked/abc", true)));
}

TEST_F(CachingPaths, NamesThatWouldLeaveTheRootGiveNoPath)
{
    CapturedConsole console;
    EXPECT_EQ("", S(CacheFolderPath("../outside", true)));
    EXPECT_EQ("", S(CacheFolderPath("/tmp/outside", true)));
    EXPECT_FALSE(Exists(m_Library + "/outside"));
    EXPECT_TRUE(console.Contains("would leave the cache"));
}

TEST_F(CachingPaths, WithoutALibraryFolderThereIsNoCache)
{
    UninstallService(GetPlatformShellServicesSlot());
    EXPECT_EQ("", S(GetCacheRootPath()));
    // Never a path relative to the working directory.
    EXPECT_EQ("", S(CacheFolderPath("Shared", true)));
    EXPECT_EQ("", S(CacheFolderPath("", false)));
    EXPECT_EQ("", S(NewTempFolderPath()));
    EXPECT_FALSE(Exists("Shared"));
}

TEST_F(CachingPaths, TemporaryFoldersAreFreshAndCreated)
{
    const std::string first = S(NewTempFolderPath());
    const std::string second = S(NewTempFolderPath());
    ASSERT_EQ(Root() + "/Temp/", first.substr(0, Root().size() + 6));
    const std::string identifier = first.substr(Root().size() + 6);
    EXPECT_EQ(32u, identifier.size());
    EXPECT_EQ(std::string::npos, identifier.find_first_not_of("0123456789abcdef"));
    EXPECT_TRUE(fs::is_directory(first));
    EXPECT_NE(first, second);
}

TEST_F(CachingPaths, SumFolderSizeCountsNestedFilesButNotLinkedFolders)
{
    const std::string folder = m_Library + "/entry";
    WriteBytes(folder + "/a", 10);
    WriteBytes(folder + "/sub/b", 20);
    WriteBytes(folder + "/sub/deeper/c", 30);
    WriteBytes(m_Library + "/elsewhere/big", 1000);
    fs::create_directory_symlink(m_Library + "/elsewhere", folder + "/link");
    fs::create_directory_symlink(folder, folder + "/sub/loop");
    EXPECT_EQ(60u, SumFolderSize(folder.c_str()));
    EXPECT_EQ(0u, SumFolderSize((folder + "/a").c_str()));
    EXPECT_EQ(0u, SumFolderSize((m_Library + "/missing").c_str()));
}

TEST_F(CachingPaths, MoveIntoCacheNeedsTheDestinationsParent)
{
    const std::string source = m_Library + "/download";
    WriteBytes(source + "/CAB-a", 5);
    EXPECT_FALSE(MoveIntoCache(source.c_str(), (Root() + "/Shared/entry").c_str()));
    EXPECT_TRUE(Exists(source + "/CAB-a"));

    fs::create_directories(Root() + "/Shared");
    EXPECT_TRUE(MoveIntoCache(source.c_str(), (Root() + "/Shared/entry").c_str()));
    EXPECT_TRUE(Exists(Root() + "/Shared/entry/CAB-a"));
    EXPECT_FALSE(Exists(source));
}
} // namespace caching_names_tests
