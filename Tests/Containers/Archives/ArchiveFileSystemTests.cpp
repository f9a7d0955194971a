/*
 * Builds small archives, mounts them in an ArchiveFileSystem and checks lookup, reading, listing,
 * path queries and the refusal of writes. The fixture turns a list of node names into an opened
 * reader, and its helpers bind a path to a fresh entry, then read or list through it. Every node
 * is a 10-byte slice of one shared data string, so the bytes read tell which node a path reached.
 * The fixture owns the readers while the file system gets plain pointers to them, so they have to
 * live longer than it does.
 */
#include <gtest/gtest.h>
#include <functional>
#include <memory>
#include <string>
#include <vector>
#include "Runtime/Containers/ArchiveFileSystem.h"
#include "Runtime/Containers/ArchiveReader.h"
#include "Runtime/FileSystems/FileAccessor.h"
#include "Runtime/FileSystems/FileEntry.h"
#include "Tests/Containers/ContainerTestSupport.h"
#include "Tests/FileSystems/TestHandlers.h"

namespace archive_file_system_tests
{
// The archive file system on its own (not mounted in the registry): entries
// are bound to it by hand, as the redirect handler does.

class ArchiveFileSystemTest : public ContainerFileTest
{
protected:
    void SetUp() override
    {
        // GoogleTest calls only this override, so the base fixture's set-up has to be called by
        // hand.
        ContainerFileTest::SetUp();
        // Node i covers bytes 10 * i to 10 * i + 9 of this. The largest archive below has seven
        // nodes and so reaches byte 69.
        m_Data = Pattern(120, 9);
    }

    // An archive whose nodes are named as given, 10 bytes each.
    ArchiveReader* MakeArchive(const std::string& mountName, const std::vector<std::string>& names,
                               const std::vector<uint32_t>& flags = {})
    {
        Archive5 archive;
        // flags is either empty, meaning 0 for every node, or holds one value for each name, since
        // it is indexed alongside names.
        for (size_t i = 0; i < names.size(); ++i)
            archive.nodes.push_back({names[i], 10 * i, 10, flags.empty() ? 0 : flags[i]});
        archive.SetStoredData(m_Data, 32);
        std::unique_ptr<ArchiveReader> reader(new ArchiveReader());
        // The count of archives made so far keeps the file names apart: archive0, archive1 and so
        // on. EXPECT is used because ASSERT cannot return from a function with a result.
        EXPECT_TRUE(reader->Open(Write("archive" + std::to_string(m_Archives.size()), archive.Build()).c_str()));
        // The mount name goes in front of each node name: "CAB-x/" and node "a" are reached as
        // "CAB-x/a".
        reader->SetMountName(mountName.c_str());
        m_Archives.push_back(std::move(reader));
        // reader is empty after the move, so the pointer comes from the vector. It stays valid
        // when the vector grows, because only the owning pointers are moved.
        return m_Archives.back().get();
    }

    // Binding a path that no node has is fine: the entry comes back and the queries on it answer
    // false or 0.
    FileEntry Bound(const char* path)
    {
        FileEntry entry;
        entry.SetPathText(path);
        m_FileSystem.Bind(entry);
        return entry;
    }

    // Failures come back as marker texts, so a test can expect "<not opened>" with a plain
    // comparison and tell it from an empty node, which gives "".
    std::string ReadAll(const char* path)
    {
        FileAccessor accessor;
        if (!accessor.Open(Bound(path), kFileReadPermission))
            return "<not opened>";
        std::string out(static_cast<size_t>(accessor.Size()), '\0');
        uint64_t actual = 0;
        if (!out.empty() && (!accessor.Read(out.size(), &out[0], actual) || actual != out.size()))
            return "<short>";
        return out;
    }

    // Paths are returned in the order the file system lists them, unsorted, so the expectations
    // below also pin that order. Pass ok to tell a failed listing from an empty one.
    std::vector<std::string> List(const char* path, bool recursive, uint32_t flags = 0, bool* ok = nullptr)
    {
        dynamic_array<FileEntryInfo> list(kMemFile);
        uint32_t reserved = 0;
        const bool result = m_FileSystem.Enumerate(Bound(path), list, recursive, &reserved, flags);
        if (ok != nullptr)
            *ok = result;
        std::vector<std::string> paths;
        for (size_t i = 0; i < list.size(); ++i)
            paths.push_back(list[i].path);
        return paths;
    }

    std::string m_Data;
    // Members are destroyed in reverse order of declaration, so this must stay above m_FileSystem.
    std::vector<std::unique_ptr<ArchiveReader>> m_Archives; // outlive the file system's use of them
    ArchiveFileSystem m_FileSystem{"archive:/"};
};

TEST_F(ArchiveFileSystemTest, PrefixMayStandAnywhereAndOneSlashAfterItIsSkipped)
{
    ASSERT_TRUE(m_FileSystem.MountArchive(MakeArchive("CAB-x/", {"a", "b"})));
    // The file system was built with "archive:/" but reports its prefix without the slash.
    EXPECT_EQ("archive:", m_FileSystem.GetPrefix());
    // Text before the prefix is ignored, the slash after it is optional, and a path with no prefix
    // at all is looked up as it stands.
    for (const char* path : {"archive:/CAB-x/a", "archive:CAB-x/a", "foo/archive:/CAB-x/a", "CAB-x/a"})
    {
        SCOPED_TRACE(path);
        EXPECT_TRUE(m_FileSystem.Exists(Bound(path)));
        EXPECT_EQ(m_Data.substr(0, 10), ReadAll(path));
    }
    // In turn: a second slash stays part of the name, case matters, no such node, and a mount name
    // alone is not a node.
    for (const char* path : {"archive://CAB-x/a", "archive:/cab-x/a", "archive:/CAB-x/c", "archive:/CAB-x"})
    {
        SCOPED_TRACE(path);
        EXPECT_FALSE(m_FileSystem.Exists(Bound(path)));
        EXPECT_EQ("<not opened>", ReadAll(path));
        EXPECT_EQ(0u, m_FileSystem.Size(Bound(path)));
    }
    EXPECT_EQ(m_Data.substr(10, 10), ReadAll("archive:/CAB-x/b"));
}

TEST_F(ArchiveFileSystemTest, OpenFilesReadSeekAndCloseThroughTheHandler)
{
    EXPECT_TRUE(m_FileSystem.MountArchive(MakeArchive("CAB-x/", {"a", "b"})));
    FileEntry entry = Bound("archive:/CAB-x/b");
    EXPECT_EQ(10u, m_FileSystem.Size(entry)) << "the node's size before opening";
    EXPECT_FALSE(m_FileSystem.Open(entry, kFileWritePermission, 0)) << "archives are read-only";
    EXPECT_FALSE(m_FileSystem.Open(entry, kFileReadWritePermission, 0));
    EXPECT_EQ(nullptr, entry.file);
    uint64_t actual = 0;
    char buffer[16];
    EXPECT_FALSE(m_FileSystem.Read(entry, 4, buffer, actual)) << "nothing open";
    EXPECT_FALSE(m_FileSystem.Close(entry));

    ASSERT_TRUE(m_FileSystem.Open(entry, kFileReadPermission, 0));
    EXPECT_EQ(&m_FileSystem, entry.handler);
    EXPECT_EQ(&m_FileSystem, entry.accessorHandler);
    // The offset counts back from the end: 10 - 3 leaves the position at 7.
    EXPECT_TRUE(m_FileSystem.Seek(entry, 3, kFileSeekEnd));
    EXPECT_EQ(7u, m_FileSystem.Position(entry));
    // Asking for more than is left succeeds with a short count. Node "b" starts at byte 10 of the
    // data, so position 7 yields bytes 17 to 19.
    ASSERT_TRUE(m_FileSystem.Read(entry, 16, buffer, actual));
    EXPECT_EQ(m_Data.substr(17, 3), std::string(buffer, actual));
    EXPECT_FALSE(m_FileSystem.Write(entry, 1, "x", actual));
    EXPECT_FALSE(m_FileSystem.WriteAt(entry, 0, 1, "x", actual));
    EXPECT_FALSE(m_FileSystem.SetLength(entry, 1));
    // A made-up error is planted here so that the check after Close proves it gets cleared.
    entry.error = 5;
    EXPECT_TRUE(m_FileSystem.Close(entry));
    EXPECT_EQ(nullptr, entry.file);
    EXPECT_EQ(0, entry.error);
}

TEST_F(ArchiveFileSystemTest, TheLaterArchiveTakesOverSharedKeysAndUnmountingEitherRemovesThem)
{
    // "shared" is node 0 in the first archive (bytes 0 to 9) and node 1 in the second (bytes 10 to
    // 19), so its content shows which archive answers.
    ArchiveReader* first = MakeArchive("CAB-x/", {"shared", "first-only"});
    ArchiveReader* second = MakeArchive("CAB-x/", {"second-only", "shared"});
    EXPECT_TRUE(m_FileSystem.MountArchive(first));
    EXPECT_TRUE(m_FileSystem.MountArchive(second));
    EXPECT_EQ(m_Data.substr(10, 10), ReadAll("archive:/CAB-x/shared")) << "the second archive's node";

    // Unmounting removes the archive's names whoever holds them now. "shared" vanishes although
    // the second archive, which had taken it over, is still mounted.
    ASSERT_TRUE(m_FileSystem.UnmountArchive(first));
    EXPECT_FALSE(m_FileSystem.Exists(Bound("archive:/CAB-x/shared")));
    EXPECT_FALSE(m_FileSystem.Exists(Bound("archive:/CAB-x/first-only")));
    EXPECT_TRUE(m_FileSystem.Exists(Bound("archive:/CAB-x/second-only")));
    EXPECT_TRUE(m_FileSystem.HasMountedArchives());

    EXPECT_TRUE(m_FileSystem.UnmountArchive(first)) << "not mounted: nothing happens";
    EXPECT_TRUE(m_FileSystem.Exists(Bound("archive:/CAB-x/second-only")));
    m_FileSystem.UnmountArchive(second);
    EXPECT_FALSE(m_FileSystem.HasMountedArchives());
    EXPECT_FALSE(m_FileSystem.Exists(Bound("archive:/CAB-x/second-only")));
    EXPECT_FALSE(m_FileSystem.MountArchive(nullptr));
}

TEST_F(ArchiveFileSystemTest, MountingAnArchiveAgainListsItOnce)
{
    ArchiveReader* archive = MakeArchive("CAB-y/", {"a"});
    EXPECT_TRUE(m_FileSystem.MountArchive(archive));
    // Mounting again reports success but adds no second listing, so the single unmount below
    // leaves nothing mounted.
    EXPECT_TRUE(m_FileSystem.MountArchive(archive));
    m_FileSystem.UnmountArchive(archive);
    EXPECT_FALSE(m_FileSystem.HasMountedArchives());
}

TEST_F(ArchiveFileSystemTest, EnumerateListsDirectChildrenOrTheWholeTree)
{
    // With an empty mount name the node names are the full keys. Directories are nodes of their
    // own, marked by their flag.
    EXPECT_TRUE(m_FileSystem.MountArchive(MakeArchive("",
                                          {"CAB-x", "CAB-x/a", "CAB-x/sub", "CAB-x/sub/deep", "CAB-x/sub-2", "top", ".dot"},
                                          {kArchiveNodeDirectory, 0, kArchiveNodeDirectory, 0, 0, 0, 0})));

    // Results come in byte order: '.' before 'C' before 't'.
    EXPECT_EQ((std::vector<std::string>{"archive:/.dot", "archive:/CAB-x", "archive:/top"}), List("archive:/", false));
    // The recursive listing counts all seven nodes, directories and the dot name included.
    EXPECT_EQ(7u, List("archive:/", true).size());
    // A trailing slash on the folder makes no difference, and "sub/deep" stays out because it lies
    // one level further down.
    EXPECT_EQ((std::vector<std::string>{"archive:/CAB-x/a", "archive:/CAB-x/sub", "archive:/CAB-x/sub-2"}),
              List("archive:/CAB-x/", false));
    // "sub-2" sorts between "sub" and "sub/deep" but is no child of "sub".
    EXPECT_EQ((std::vector<std::string>{"archive:/CAB-x/sub/deep"}), List("archive:/CAB-x/sub", false));
    EXPECT_EQ((std::vector<std::string>{"CAB-x/sub/deep"}), List("CAB-x/sub", true)) << "no prefix given, none added";

    // Filters: directories, and names that begin with '.'.
    EXPECT_EQ((std::vector<std::string>{"archive:/CAB-x/a", "archive:/CAB-x/sub-2"}),
              List("archive:/CAB-x", false, kEnumerateSkipDirectories));
    EXPECT_EQ((std::vector<std::string>{"archive:/CAB-x", "archive:/top"}),
              List("archive:/", false, kEnumerateSkipDotNames));

    // A path without a node makes the listing fail, while a file gives a successful empty one. ok
    // starts true and is false before the second call, so each result has to be written to pass.
    bool ok = true;
    EXPECT_TRUE(List("archive:/nothing", false, 0, &ok).empty());
    EXPECT_FALSE(ok);
    EXPECT_TRUE(List("archive:/CAB-x/a", false, 0, &ok).empty()) << "a file has no children";
    EXPECT_TRUE(ok);
}

// An archive's node names are outside bytes of any length. A listed path cut
// to the record's size would name another node or none: it is left out.
TEST_F(ArchiveFileSystemTest, AListingLeavesOutNamesLongerThanARecordHolds)
{
    // With "archive:/", `fits` fills the record and `over` is one past it;
    // `huge` is past it on its own.
    const std::string fits(kFileEntryPathCapacity - 1 - 9, 'f');
    // The 9 is the length of "archive:/", and the capacity includes the terminating zero. `fits`
    // comes to capacity - 1 characters with the prefix, `over` to exactly the capacity, which
    // leaves no room for the zero.
    const std::string over(kFileEntryPathCapacity - 9, 'o');
    const std::string huge(kFileEntryPathCapacity, 'h');
    EXPECT_TRUE(m_FileSystem.MountArchive(MakeArchive("", {"a", fits, huge, over})));
    EXPECT_EQ((std::vector<std::string>{"archive:/a", "archive:/" + fits}), List("archive:/", false));
    // Without the prefix `over` is nine characters shorter and gets in, while `huge` fills the
    // capacity by itself and is still left out.
    EXPECT_EQ((std::vector<std::string>{"a", fits, over}), List("", false)) << "no prefix added: the third fits";
}

TEST_F(ArchiveFileSystemTest, PathQueries)
{
    EXPECT_TRUE(m_FileSystem.MountArchive(MakeArchive("CAB-x/", {"dir", "dir/file"}, {kArchiveNodeDirectory, 0})));
    EXPECT_STREQ("Archive", m_FileSystem.GetName());
    // A path is claimed when the prefix stands anywhere in it, but it is absolute only when the
    // prefix comes first. "/tmp/archive/y" has no colon after the word and is not claimed.
    EXPECT_TRUE(m_FileSystem.ClaimsPath("x/archive:/y"));
    EXPECT_FALSE(m_FileSystem.ClaimsPath("/tmp/archive/y"));
    EXPECT_TRUE(m_FileSystem.IsAbsolute("archive:/a"));
    EXPECT_FALSE(m_FileSystem.IsAbsolute("x/archive:/a"));
    EXPECT_EQ("archive:/CAB-x/a", m_FileSystem.ToAbsolute("CAB-x/a"));
    // A leading slash is merged with the prefix's own rather than doubled.
    EXPECT_EQ("archive:/a", m_FileSystem.ToAbsolute("/a"));

    EXPECT_TRUE(m_FileSystem.IsDirectory(Bound("archive:/CAB-x/dir")));
    EXPECT_FALSE(m_FileSystem.IsDirectory(Bound("archive:/CAB-x/dir/file")));
    EXPECT_FALSE(m_FileSystem.IsDirectory(Bound("archive:/CAB-x/none")));

    EngineString parent;
    // The result says whether the parent is itself a node; the parent's text is filled in either
    // way. So "archive:/CAB-x" is written below even though the call answers false.
    EXPECT_TRUE(m_FileSystem.GetParentDirectory("archive:/CAB-x/dir/file", parent));
    EXPECT_EQ("archive:/CAB-x/dir", parent);
    EXPECT_FALSE(m_FileSystem.GetParentDirectory("archive:/CAB-x/dir", parent)) << "no node is named CAB-x";
    EXPECT_EQ("archive:/CAB-x", parent);
    EXPECT_FALSE(m_FileSystem.GetParentDirectory("archive:/CAB-y/x", parent));
    // A path with no folder part clears the output, which still held text from an earlier call.
    EXPECT_FALSE(m_FileSystem.GetParentDirectory("plain", parent));
    EXPECT_EQ("", parent);

    EXPECT_STREQ("file", m_FileSystem.GetLastPathComponent("archive:/CAB-x/dir/file"));
    EXPECT_STREQ("plain", m_FileSystem.GetLastPathComponent("plain"));

    FileEntry entry = Bound("archive:/CAB-x/dir/file");
    EXPECT_FALSE(m_FileSystem.CreateAsFile(entry));
    EXPECT_FALSE(m_FileSystem.CreateAsDirectory(entry));
    EXPECT_FALSE(m_FileSystem.Delete(entry, true));
    EXPECT_FALSE(m_FileSystem.DeleteRecursive(entry));
    EXPECT_FALSE(m_FileSystem.Move(entry, entry));
    EXPECT_FALSE(m_FileSystem.Copy(entry, entry));
    EXPECT_FALSE(m_FileSystem.SetFlags(entry, 3, 3));
    EXPECT_FALSE(m_FileSystem.IsLocked(entry));
    EXPECT_EQ(0, m_FileSystem.GetModificationTime(entry).seconds);
    EXPECT_TRUE(m_FileSystem.Exists(entry)) << "and still there";
}

// Every writing operation fails without touching the archive and says why:
// one error naming the operation and the path, not repeated for the same
// operation on the same path.
TEST_F(ArchiveFileSystemTest, WritingOperationsAreRefusedAndReportedOncePerPath)
{
    EXPECT_TRUE(m_FileSystem.MountArchive(MakeArchive("CAB-x/", {"dir", "dir/file"}, {kArchiveNodeDirectory, 0})));
    const char* kPath = "archive:/CAB-x/dir/file";
    struct Case
    {
        const char* operation;
        // Each call gets a newly bound, unopened entry.
        std::function<bool(ArchiveFileSystem&, FileEntry&)> call; // true when anything succeeded or moved
    };
    // The two write cases start their count at 9, so a refusal that fails to reset it to 0 counts
    // as a success and is caught.
    const Case cases[] = {
        {"Write", [](ArchiveFileSystem& fs, FileEntry& e) { uint64_t n = 9; return fs.Write(e, 2, "xy", n) || n != 0; }},
        {"Write", [](ArchiveFileSystem& fs, FileEntry& e) { uint64_t n = 9; return fs.WriteAt(e, 1, 2, "xy", n) || n != 0; }},
        {"SetLength", [](ArchiveFileSystem& fs, FileEntry& e) { return fs.SetLength(e, 3); }},
        {"SetFlags", [](ArchiveFileSystem& fs, FileEntry& e) { return fs.SetFlags(e, 3, 3); }},
        {"CreateAsFile", [](ArchiveFileSystem& fs, FileEntry& e) { return fs.CreateAsFile(e); }},
        {"CreateAsDirectory", [](ArchiveFileSystem& fs, FileEntry& e) { return fs.CreateAsDirectory(e); }},
        {"Delete", [](ArchiveFileSystem& fs, FileEntry& e) { return fs.Delete(e, false); }},
        {"Delete", [](ArchiveFileSystem& fs, FileEntry& e) { return fs.DeleteRecursive(e); }},
        {"Copy", [](ArchiveFileSystem& fs, FileEntry& e) { return fs.Copy(e, e); }},
        {"Move", [](ArchiveFileSystem& fs, FileEntry& e) { return fs.Move(e, e); }},
        {"Open for writing", [](ArchiveFileSystem& fs, FileEntry& e) { return fs.Open(e, kFileWritePermission, 0); }},
        {"Open for writing", [](ArchiveFileSystem& fs, FileEntry& e) { return fs.Open(e, kFileReadWritePermission, 0); }},
        {"Open for writing", [](ArchiveFileSystem& fs, FileEntry& e) { return fs.Open(e, kFileAppendPermission, 0); }},
    };
    // The record of messages already reported outlives a single test, so it is cleared first;
    // otherwise an earlier report of the same text would be missing from the counts.
    ClearReportMessageOnce();
    LogRecorder log;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.operation);
        const size_t before = log.Errors().size();
        FileEntry entry = Bound(kPath);
        EXPECT_FALSE(c.call(m_FileSystem, entry));
        EXPECT_EQ(nullptr, entry.file);
        const std::vector<std::string> errors = log.Errors();
        // A repeated operation adds no error and a new one adds exactly one, so the text is looked
        // for in the whole log, not just at its end.
        ASSERT_LE(errors.size(), before + 1);
        const std::string expected =
            std::string(c.operation) + " refused: \"" + kPath + "\" is on the read-only Archive file system";
        EXPECT_NE(errors.end(), std::find(errors.begin(), errors.end(), expected)) << "reported once for the path";
    }
    // Write, Delete and Open for writing stand more than once in the table:
    // each of the nine operations was reported exactly once.
    EXPECT_EQ(9u, log.Errors().size());

    // An open file refuses writes too; the node's bytes are untouched.
    FileEntry open = Bound(kPath);
    ASSERT_TRUE(m_FileSystem.Open(open, kFileReadPermission, 0));
    // The count starts non-zero to show that the refused write sets it to 0.
    uint64_t actual = 5;
    EXPECT_FALSE(m_FileSystem.WriteAt(open, 0, 2, "xy", actual));
    EXPECT_EQ(0u, actual);
    EXPECT_TRUE(m_FileSystem.Close(open));
    EXPECT_EQ(m_Data.substr(10, 10), ReadAll(kPath));

    // Another path is another report; an invalid mode is no write and is not reported.
    FileEntry other = Bound("archive:/CAB-x/dir");
    // This is the tenth error, since the path differs. The write to the open file above added
    // none, because Write on that path had already been reported.
    EXPECT_FALSE(m_FileSystem.Delete(other, true));
    // Mode 7 is rejected without a message, so the count stays at ten and the Delete report is
    // still the last.
    EXPECT_FALSE(m_FileSystem.Open(other, 7, 0));
    ASSERT_EQ(10u, log.Errors().size());
    EXPECT_EQ("Delete refused: \"archive:/CAB-x/dir\" is on the read-only Archive file system", log.Errors().back());
}
} // namespace archive_file_system_tests
