#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>
#include "Runtime/Containers/ArchiveFileSystem.h"
#include "Runtime/Containers/ArchiveReader.h"
#include "Runtime/Containers/AssetBundleFileSystem.h"
#include "Runtime/FileSystems/AsyncReadManager.h"
#include "Runtime/FileSystems/FileAccessor.h"
#include "Runtime/FileSystems/FileEntry.h"
#include "Runtime/FileSystems/FileSystem.h"
#include "Runtime/FileSystems/LocalFileSystemHandler.h"
#include "Runtime/Serialization/CachedIO/BlockReader.h"
#include "Runtime/Serialization/CachedIO/FileCacherRead.h"
#include "Tests/Containers/ContainerTestSupport.h"
#include "Tests/FileSystems/TestHandlers.h"

namespace bundle_redirect_tests
{
// The handler of "archive:/" paths: its key rule, redirects to files of other
// handlers, the archive handler it owns, and its presence in the registry.

class RedirectTest : public ContainerFileTest
{
protected:
    void SetUp() override
    {
        ContainerFileTest::SetUp();
        GetFileSystem().Mount(&m_Memory);
    }
    void TearDown() override
    {
        AssetBundleFileSystem* shared = GetAssetBundleFileSystem();
        for (auto& archive : m_Archives)
            shared->UnmountArchive(archive.get());
        for (const std::string& path : m_SharedRedirects)
            shared->RemoveRedirect(path.c_str());
        EXPECT_FALSE(shared->IsMounted()) << "a test left the shared handler mounted";
        GetFileSystem().Unmount(&m_Memory);
        ContainerFileTest::TearDown();
    }

    ArchiveReader* MakeArchive(const std::string& mountName, const std::vector<TestNode>& nodes,
                               const std::string& data)
    {
        Archive5 archive;
        archive.nodes = nodes;
        archive.SetStoredData(data, 100);
        std::unique_ptr<ArchiveReader> reader(new ArchiveReader());
        EXPECT_TRUE(reader->Open(Write("archive" + std::to_string(m_Archives.size()), archive.Build()).c_str()));
        reader->SetMountName(mountName.c_str());
        m_Archives.push_back(std::move(reader));
        return m_Archives.back().get();
    }

    static std::string ReadAll(const char* path)
    {
        FileAccessor accessor;
        if (!accessor.Open(path, kFileReadPermission))
            return "<not opened>";
        std::string out(static_cast<size_t>(accessor.Size()), '\0');
        uint64_t actual = 0;
        if (!out.empty() && (!accessor.Read(out.size(), &out[0], actual) || actual != out.size()))
            return "<short>";
        return out;
    }

    static FileSystemHandler* Local() { return GetFileSystem().GetLocalFileSystem(); }

    TestMemoryHandler m_Memory{"tmem:"};
    std::vector<std::unique_ptr<ArchiveReader>> m_Archives;
    std::vector<std::string> m_SharedRedirects; // removed from the shared handler afterwards
};

TEST_F(RedirectTest, KeyDropsThePrefixAndEveryLeadingSlash)
{
    AssetBundleFileSystem fs("archive:/");
    struct Case
    {
        const char* path;
        const char* key;
    };
    const Case cases[] = {
        {"archive:/CAB-1/file", "CAB-1/file"},
        {"archive:////CAB-1/file", "CAB-1/file"},
        {"archive:CAB-1/file", "archive:CAB-1/file"}, // no prefix: the whole path
        {"/mem/x", "mem/x"},
        {"x/archive:/y", "x/archive:/y"},
        {"archive:/", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.key, fs.GetKey(c.path)) << c.path;
}

TEST_F(RedirectTest, KeysAreCaseSensitiveAndReservedKeysAreRefused)
{
    AssetBundleFileSystem fs("archive:/");
    for (const char* reserved : {"archive:/", "archive:///", "", "<>", "archive:/<>", "///<>"})
    {
        SCOPED_TRACE(reserved);
        EXPECT_FALSE(fs.AddRedirect(reserved, "tmem:/x"));
        EngineString target;
        EXPECT_FALSE(fs.GetRedirect(reserved, target));
    }
    EXPECT_FALSE(fs.IsMounted()) << "a refused redirect does not mount the handler";

    ASSERT_TRUE(fs.AddRedirect("archive:/CAB-Bundle/Data", "tmem:/first"));
    ASSERT_TRUE(fs.AddRedirect("archive:/CAB-Bundle/Data", "tmem:/second")); // replaces
    EngineString target;
    EXPECT_TRUE(fs.GetRedirect("archive://CAB-Bundle/Data", target));
    EXPECT_EQ("tmem:/second", target);
    EXPECT_FALSE(fs.GetRedirect("archive:/cab-bundle/data", target));
    EXPECT_FALSE(fs.GetRedirect("archive:/CAB-Bundle/Data/", target));
    fs.RemoveRedirect("archive:/CAB-BUNDLE/DATA"); // another key: nothing removed
    EXPECT_TRUE(fs.GetRedirect("archive:/CAB-Bundle/Data", target));
    EXPECT_TRUE(fs.IsMounted());
}

TEST_F(RedirectTest, ARedirectedPathIsReadFromItsTargetAndTakesItsPath)
{
    AssetBundleFileSystem fs("archive:/");
    m_Memory.PutFile("CAB-1/CAB-1", "bytes in memory");
    const std::string onDisk = Write("data.resS", "bytes on disk");
    fs.AddRedirect("archive:/CAB-1/CAB-1", "tmem:/CAB-1/CAB-1");
    fs.AddRedirect("archive:/CAB-1/data.resS", onDisk.c_str());

    FileEntry memory("archive:/CAB-1/CAB-1");
    EXPECT_EQ(&m_Memory, memory.handler);
    EXPECT_STREQ("tmem:/CAB-1/CAB-1", memory.GetPath());
    EXPECT_EQ("bytes in memory", ReadAll("archive:/CAB-1/CAB-1"));

    FileEntry disk("archive:/CAB-1/data.resS");
    EXPECT_EQ(Local(), disk.handler);
    EXPECT_STREQ(onDisk.c_str(), disk.GetPath());
    EXPECT_EQ("bytes on disk", ReadAll("archive:/CAB-1/data.resS"));
}

TEST_F(RedirectTest, MountedWhileItHoldsARedirectOrAnArchive)
{
    FileSystem& registry = GetFileSystem();
    {
        AssetBundleFileSystem fs("archive:/");
        ArchiveReader* archive = MakeArchive("CAB-x/", {{"a", 0, 5, 0}}, "hello");
        EXPECT_EQ(Local(), registry.FindHandler("archive:/CAB-x/a"));

        fs.AddRedirect("archive:/CAB-x/moved", "tmem:/moved");
        EXPECT_TRUE(fs.IsMounted());
        EXPECT_EQ(&fs, registry.FindHandler("archive:/CAB-x/a"));
        EXPECT_EQ(Local(), registry.FindHandler("tmp/archive:/CAB-x/a")) << "only paths that begin with the prefix";

        ASSERT_TRUE(fs.MountArchive(archive));
        ASSERT_NE(nullptr, fs.GetArchiveFileSystem());
        fs.RemoveRedirect("archive:/CAB-x/moved");
        EXPECT_TRUE(fs.IsMounted()) << "the archive is still mounted";
        FileEntry inside("archive:/CAB-x/a");
        EXPECT_STREQ("Archive", inside.handler->GetName());
        EXPECT_EQ("hello", ReadAll("archive:/CAB-x/a"));

        fs.UnmountArchive(archive);
        EXPECT_FALSE(fs.IsMounted());
        EXPECT_EQ(nullptr, fs.GetArchiveFileSystem());
        EXPECT_EQ(Local(), registry.FindHandler("archive:/CAB-x/a"));
        EXPECT_FALSE(inside.Exists()) << "an entry bound while mounted outlives the archive safely";

        fs.AddRedirect("archive:/again", "tmem:/again");
        EXPECT_TRUE(fs.IsMounted());
    }
    // Destroyed while mounted: the registry keeps no pointer to it.
    EXPECT_EQ(Local(), registry.FindHandler("archive:/again"));
}

TEST_F(RedirectTest, AnUnknownPathWithoutArchivesIsAMissingLocalFile)
{
    AssetBundleFileSystem fs("archive:/");
    fs.AddRedirect("archive:/CAB-1/known", "tmem:/known");
    FileEntry entry("archive:/CAB-1/unknown");
    EXPECT_EQ(Local(), entry.handler);
    EXPECT_FALSE(entry.Exists());
    EXPECT_EQ("<not opened>", ReadAll("archive:/CAB-1/unknown"));
}

TEST_F(RedirectTest, ACycleOfRedirectsBindsLikeAMissingFile)
{
    AssetBundleFileSystem fs("archive:/");
    fs.AddRedirect("archive:/a", "archive:/b");
    fs.AddRedirect("archive:/b", "archive:/a");
    fs.AddRedirect("archive:/c", "archive:/d");
    fs.AddRedirect("archive:/d", "tmem:/d");
    m_Memory.PutFile("d", "end of the chain");

    FileEntry cycle("archive:/a");
    EXPECT_EQ(Local(), cycle.handler);
    EXPECT_FALSE(cycle.Exists());
    EXPECT_EQ("end of the chain", ReadAll("archive:/c")) << "a chain without a cycle is followed";
}

TEST_F(RedirectTest, ItsOwnOperationsHaveNothingToServe)
{
    AssetBundleFileSystem fs("archive:/");
    EXPECT_STREQ("ArchiveRedirect", fs.GetName());
    EXPECT_TRUE(fs.ClaimsPath("archive:/x"));
    EXPECT_FALSE(fs.ClaimsPath("x/archive:/x"));
    EXPECT_EQ("archive:/x", fs.ToAbsolute("archive:/x"));
    EXPECT_EQ("archive:/CAB-1/x", fs.ToAbsolute("CAB-1/x"));

    FileEntry entry;
    entry.SetPathText("archive:/x");
    uint64_t actual = 1;
    char buffer[4];
    EXPECT_FALSE(fs.Open(entry, kFileReadPermission, 0));
    EXPECT_FALSE(fs.Read(entry, 4, buffer, actual));
    EXPECT_EQ(0u, actual);
    EXPECT_EQ(0u, fs.Size(entry));
    EXPECT_FALSE(fs.Exists(entry));
    EXPECT_FALSE(fs.DeleteRecursive(entry));
    EXPECT_STREQ("", fs.GetLastPathComponent("archive:/x"));
}

TEST_F(RedirectTest, TheRegistryRoutesArchivePathsThroughTheSharedHandler)
{
    AssetBundleFileSystem* shared = GetAssetBundleFileSystem();
    ASSERT_EQ(shared, GetAssetBundleFileSystem());
    EXPECT_EQ("archive:/", shared->GetPrefix());
    FileSystem& registry = GetFileSystem();

    const std::string data = Pattern(450, 4);
    ArchiveReader* archive = MakeArchive(
        "CAB-x/", {{"CAB-x", 0, 250, 0}, {"sub", 250, 0, kArchiveNodeDirectory}, {"sub/one", 250, 120, 0}, {"sub/two", 370, 80, 0}},
        data);
    ASSERT_TRUE(shared->MountArchive(archive));
    EXPECT_TRUE(shared->IsMounted());
    EXPECT_EQ(shared, registry.FindHandler("archive:/CAB-x/CAB-x"));
    EXPECT_TRUE(registry.IsAbsolute("archive:/CAB-x/CAB-x"));
    EXPECT_EQ("archive:/CAB-x/CAB-x", registry.ToAbsolute("archive:/CAB-x/CAB-x"));
    EXPECT_EQ(data.substr(0, 250), ReadAll("archive:/CAB-x/CAB-x"));

    dynamic_array<FileEntryInfo> list(kMemFile);
    ASSERT_TRUE(registry.Enumerate("archive:/CAB-x/sub", list, false, 0));
    ASSERT_EQ(2u, list.size());
    EXPECT_STREQ("archive:/CAB-x/sub/one", list[0].path);

    // A folder copied out of the archive lands under the names of its nodes.
    FileEntry source("archive:/CAB-x/sub");
    FileEntry destination((m_Root + "/copied").c_str());
    ASSERT_TRUE(registry.Copy(source, destination));
    EXPECT_EQ(data.substr(250, 120), ReadAll((m_Root + "/copied/one").c_str()));
    EXPECT_EQ(data.substr(370, 80), ReadAll((m_Root + "/copied/two").c_str()));

    shared->UnmountArchive(archive);
    EXPECT_FALSE(shared->IsMounted());
    EXPECT_EQ(Local(), registry.FindHandler("archive:/CAB-x/CAB-x"));
}

TEST_F(RedirectTest, BlockCacheReadsAFileInsideAnArchive)
{
    CreateAsyncReadManager();
    const std::string data = Pattern(5000, 6);
    ArchiveReader* archive = MakeArchive("CAB-big/", {{"head", 0, 7, 0}, {"CAB-big", 7, 4993, 0}}, data);
    AssetBundleFileSystem* shared = GetAssetBundleFileSystem();
    ASSERT_TRUE(shared->MountArchive(archive));
    {
        FileCacherRead cacher("archive:/CAB-big/CAB-big", 512);
        EXPECT_EQ(4993u, cacher.GetFileLength());
        BlockReader reader;
        reader.BeginReading(cacher, 0, 4993);
        std::string out(4993, '\0');
        for (size_t i = 0; i < 700; ++i)
            reader.Read(reinterpret_cast<uint8_t&>(out[i]));
        reader.ReadDirect(&out[700], 4293);
        EXPECT_FALSE(reader.IsOutOfBounds());
        EXPECT_EQ(data.substr(7), out);
    }
    DestroyAsyncReadManager(); // closes the archive file it kept open
    shared->UnmountArchive(archive);
}

// Writing to an "archive:/" path through the registry fails and names the
// handler that refused; nothing reaches the archive or the local disk.
TEST_F(RedirectTest, WritesThroughTheRegistryAreRefusedAndReported)
{
    AssetBundleFileSystem* shared = GetAssetBundleFileSystem();
    ArchiveReader* archive = MakeArchive("CAB-w/", {{"a", 0, 5, 0}}, "hello");
    ASSERT_TRUE(shared->MountArchive(archive));
    ClearReportMessageOnce();
    LogRecorder log;

    FileAccessor writer;
    EXPECT_FALSE(writer.Open("archive:/CAB-w/a", kFileWritePermission));
    const std::string source = Write("source", "new bytes");
    FileEntry from(source.c_str());
    FileEntry to("archive:/CAB-w/copy");
    EXPECT_FALSE(GetFileSystem().Copy(from, to));
    EXPECT_EQ("hello", ReadAll("archive:/CAB-w/a"));

    const std::vector<std::string> errors = log.Errors();
    const std::vector<std::string> expected = {
        "Open for writing refused: \"archive:/CAB-w/a\" is on the read-only Archive file system",
        "Delete refused: \"archive:/CAB-w/copy\" is on the read-only Archive file system",
        "Open for writing refused: \"archive:/CAB-w/copy\" is on the read-only Archive file system"};
    EXPECT_EQ(expected, errors);

    // The redirect handler's own writing operations name it.
    AssetBundleFileSystem fs("archive:/");
    FileEntry entry;
    entry.SetPathText("archive:/x");
    EXPECT_FALSE(fs.CreateAsFile(entry));
    EXPECT_EQ("CreateAsFile refused: \"archive:/x\" is on the read-only ArchiveRedirect file system", log.Errors().back());

    shared->UnmountArchive(archive);
}
} // namespace bundle_redirect_tests
