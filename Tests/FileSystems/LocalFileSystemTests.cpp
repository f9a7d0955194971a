/*
 * Runs the local handler against real files in a temporary folder, partly through FileAccessor and
 * the helper functions and partly by calling the handler on entries bound to it. Many checks
 * compare the handler's answer with what the system calls or a plain read of the file report.
 * Where a failure is needed, the tests use real causes: missing parents, flock holders,
 * permissions, links that form cycles, and /dev/full, which refuses written data for lack of
 * space. The last group changes environment variables, which belong to the whole process, so its
 * fixture saves and restores them around each test.
 */
#include <gtest/gtest.h>
#include <cerrno>
#include <fcntl.h>
#include <string>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include "Runtime/FileSystems/FileAccessor.h"
#include "Runtime/FileSystems/FileHelpers.h"
#include "Runtime/FileSystems/LocalFileSystemHandler.h"
#include "Tests/FileSystems/TestHandlers.h"

namespace local_file_system_tests
{
// Fetches the handler from the registry on each call, so the registry must exist whenever this is
// used.
static LocalFileSystemHandler& Local()
{
    return *GetFileSystem().GetLocalFileSystem();
}

using LocalFileSystem = TempFolderTest;

TEST_F(LocalFileSystem, OpenModes)
{
    // Mode 2 on a missing file creates it.
    FileAccessor readWrite;
    ASSERT_TRUE(readWrite.Open(P("created").c_str(), kFileReadWritePermission));
    uint64_t actual = 0;
    EXPECT_TRUE(readWrite.Write(5, "hello", actual));
    EXPECT_EQ(5u, actual);
    EXPECT_TRUE(readWrite.Close());
    EXPECT_EQ("hello", ReadFile("created"));

    // Mode 2 on an existing file keeps its contents.
    FileAccessor keep;
    ASSERT_TRUE(keep.Open(P("created").c_str(), kFileReadWritePermission));
    // One byte is written at offset 1, turning "hello" into "hEllo"; the other four show that
    // opening in this mode cut nothing.
    EXPECT_TRUE(keep.WriteAt(1, 1, "E", actual));
    keep.Close();
    EXPECT_EQ("hEllo", ReadFile("created"));

    // Mode 3 positions at the end.
    FileAccessor append;
    ASSERT_TRUE(append.Open(P("created").c_str(), kFileAppendPermission));
    // Checked before any write, so the open itself must have moved to the end. The cast is needed
    // because Position takes a mutable entry while the accessor hands out a const one.
    EXPECT_EQ(5u, Local().Position(const_cast<FileEntry&>(append.GetEntry())));
    EXPECT_TRUE(append.Write(3, "!!!", actual));
    append.Close();
    EXPECT_EQ("hEllo!!!", ReadFile("created"));

    // Mode 1 cuts.
    FileAccessor write;
    ASSERT_TRUE(write.Open(P("created").c_str(), kFileWritePermission));
    write.Close();
    EXPECT_EQ("", ReadFile("created"));

    // Mode 0 on a missing file and unknown modes fail, yet bind the entry.
    FileEntry missing(P("missing").c_str());
    EXPECT_FALSE(Local().Open(missing, kFileReadPermission, 0));
    EXPECT_EQ(&Local(), missing.handler);
    EXPECT_EQ(nullptr, missing.file);
    EXPECT_EQ(ENOENT, missing.error);
    FileEntry unknown(P("created").c_str());
    EXPECT_FALSE(Local().Open(unknown, 4, 0));
    EXPECT_EQ(nullptr, unknown.file);
    // Starts at 7 to show that reading from an entry with no open file sets the count to zero as
    // well as returning false.
    uint64_t none = 7;
    char byte;
    EXPECT_FALSE(Local().ReadAt(unknown, 0, 1, &byte, none));
    EXPECT_EQ(0u, none);
    EXPECT_TRUE(Local().Close(unknown)); // nothing open
}

TEST_F(LocalFileSystem, ReadAtEndOfFileDiffersFromReadAt)
{
    WriteFile("three", "abc");
    FileAccessor accessor;
    ASSERT_TRUE(accessor.Open(P("three").c_str(), kFileReadPermission));
    char buffer[8];
    uint64_t actual = 99;
    // A short read is still a success: 8 bytes are asked for and 3 arrive. The next call returns
    // false because nothing is left, so a loop over Read can end on its result.
    EXPECT_TRUE(accessor.Read(8, buffer, actual));
    EXPECT_EQ(3u, actual);
    EXPECT_FALSE(accessor.Read(8, buffer, actual)); // at the end: false with nothing
    EXPECT_EQ(0u, actual);

    // ReadAt returns true here, so callers must look at the count to notice the end of the file.
    EXPECT_TRUE(accessor.ReadAt(3, 8, buffer, actual)); // at the end: true with nothing
    EXPECT_EQ(0u, actual);
    EXPECT_TRUE(accessor.ReadAt(100, 8, buffer, actual)); // past it as well
    EXPECT_EQ(0u, actual);
    EXPECT_TRUE(accessor.ReadAt(1, 8, buffer, actual));
    EXPECT_EQ(2u, actual);
    EXPECT_EQ(0, memcmp(buffer, "bc", 2));
}

TEST_F(LocalFileSystem, PositionsBeyond4GiBAreKept)
{
    // The offset is 5,368,709,137. Cut to 32 bits it would become 1,073,741,841, and the length
    // check below would expose the loss. Only four bytes are written, and file systems with sparse
    // files store the gap before them without using space for it.
    const uint64_t far = (5ull << 30) + 17; // past both the 2 GiB and the 4 GiB mark
    FileAccessor writer;
    ASSERT_TRUE(writer.Open(P("sparse").c_str(), kFileWritePermission));
    uint64_t actual = 0;
    ASSERT_TRUE(writer.WriteAt(far, 4, "tail", actual));
    ASSERT_TRUE(writer.Close());
    EXPECT_EQ(far + 4, GetFileLength(P("sparse").c_str()));

    char buffer[4] = {};
    EXPECT_TRUE(ReadFromFile(P("sparse").c_str(), buffer, far, 4));
    EXPECT_EQ(0, memcmp(buffer, "tail", 4));

    FileAccessor reader;
    ASSERT_TRUE(reader.Open(P("sparse").c_str(), kFileReadPermission));
    // Four bytes back from the end at far + 4 is far itself, so the seek and the reported position
    // must both hold more than 32 bits.
    EXPECT_TRUE(reader.Seek(-4, kFileSeekEnd));
    EXPECT_EQ(far, Local().Position(const_cast<FileEntry&>(reader.GetEntry())));

    FileEntry entry(P("sparse").c_str());
    // The entry was never opened; the length is changed by way of its path. The cut falls in the
    // middle of "tail" and leaves two of its bytes.
    EXPECT_TRUE(Local().SetLength(entry, far + 2));
    EXPECT_EQ(far + 2, entry.Size());
}

TEST_F(LocalFileSystem, PathComponents)
{
    LocalFileSystemHandler& local = Local();
    EXPECT_STREQ("file", local.GetLastPathComponent("file"));
    EXPECT_STREQ("c", local.GetLastPathComponent("/a/b/c"));
    EXPECT_STREQ("c", local.GetLastPathComponent("a\\b\\c"));
    // A trailing slash leaves an empty last component, not the name before it.
    EXPECT_STREQ("", local.GetLastPathComponent("/a/"));

    struct Case
    {
        const char* path;
        bool answer;
        const char* parent;
    };
    // Trailing separators are dropped before the last component is removed, so "/a//" is treated
    // like "/a", whose parent is the empty string with a true result. "/" and a bare name have no
    // parent: the answer is false and the output stays as it was. Backslashes separate too, but
    // the parent is returned with forward slashes.
    const Case cases[] = {
        {"/a/b/", true, "/a"},
        {"/a", true, ""},
        {"/", false, "unchanged"},
        {"name", false, "unchanged"},
        {"a\\b\\c", true, "a/b"},
        {"/a//", true, ""},
    };
    for (const Case& c : cases)
    {
        EngineString parent("unchanged");
        EXPECT_EQ(c.answer, local.GetParentDirectory(c.path, parent)) << c.path;
        EXPECT_STREQ(c.parent, parent.c_str()) << c.path;
    }
    EXPECT_TRUE(local.IsAbsolute("/x"));
    EXPECT_FALSE(local.IsAbsolute("x"));
    EXPECT_FALSE(local.IsAbsolute(""));
}

TEST_F(LocalFileSystem, DeleteDirectories)
{
    ASSERT_EQ(0, mkdir(P("tree").c_str(), 0755));
    ASSERT_EQ(0, mkdir(P("tree/sub").c_str(), 0755));
    WriteFile("tree/sub/leaf", "x");
    WriteFile("tree/.hidden", "h");
    FileEntry tree(P("tree").c_str());
    // Without the recursive flag a directory with contents is refused, and nothing inside it is
    // touched.
    EXPECT_FALSE(Local().Delete(tree, false));
    EXPECT_EQ("x", ReadFile("tree/sub/leaf"));
    // The hidden file has to be found and deleted too, since a directory can be removed only when
    // it is empty.
    EXPECT_TRUE(Local().Delete(tree, true));
    EXPECT_FALSE(tree.Exists());

    // A link to a directory goes as a link; the target stays.
    ASSERT_EQ(0, mkdir(P("target").c_str(), 0755));
    WriteFile("target/kept", "k");
    ASSERT_EQ(0, symlink(P("target").c_str(), P("link").c_str()));
    FileEntry link(P("link").c_str());
    // This query follows the link and the next one looks at the link itself, so both are true for
    // the same entry. Delete has to recognise the link before treating the entry as a directory,
    // or it would empty the target.
    EXPECT_TRUE(link.IsDirectory());
    EXPECT_TRUE(Local().IsSymLink(link));
    EXPECT_TRUE(Local().Delete(link, true));
    struct stat st;
    // lstat examines the link and not its target, which is still there.
    EXPECT_NE(0, lstat(P("link").c_str(), &st));
    EXPECT_EQ("k", ReadFile("target/kept"));

    // A tree holding a link to outside loses the link only.
    ASSERT_EQ(0, mkdir(P("holder").c_str(), 0755));
    ASSERT_EQ(0, symlink(P("target").c_str(), P("holder/link").c_str()));
    FileEntry holder(P("holder").c_str());
    // The walk meets the link inside the folder and must remove it without entering it.
    EXPECT_TRUE(DeletePath(holder.GetPath()));
    EXPECT_EQ("k", ReadFile("target/kept"));

    FileEntry missing(P("missing").c_str());
    EXPECT_FALSE(Local().Delete(missing, true));
    EXPECT_FALSE(Local().DeleteRecursive(missing)); // a failure is not reported as success
    ASSERT_EQ(0, mkdir(P("again").c_str(), 0755));
    WriteFile("again/x", "x");
    FileEntry again(P("again").c_str());
    EXPECT_TRUE(Local().DeleteRecursive(again));
    EXPECT_FALSE(again.Exists());
}

TEST_F(LocalFileSystem, IsLockedSeesFlockHolders)
{
    WriteFile("free", "f");
    WriteFile("held", "h");
    EXPECT_FALSE(IsPathInUse(P("free").c_str()));
    // A file that does not exist is not in use.
    EXPECT_FALSE(IsPathInUse(P("missing").c_str()));

    const int descriptor = open(P("held").c_str(), O_RDONLY);
    ASSERT_GE(descriptor, 0);
    // A flock lock belongs to the open file description, not to the process. The handler's own
    // open of the file is therefore refused the lock even though the same process holds it here.
    ASSERT_EQ(0, flock(descriptor, LOCK_EX));
    EXPECT_TRUE(IsPathInUse(P("held").c_str()));
    EXPECT_TRUE(IsPathInUse(m_Root.c_str())); // a directory is in use when a file in it is
    flock(descriptor, LOCK_UN);
    close(descriptor);
    EXPECT_FALSE(IsPathInUse(P("held").c_str()));
    // With the lock gone, no file below the folder is held any more, so the folder is free as
    // well.
    EXPECT_FALSE(IsPathInUse(m_Root.c_str()));

    // A link back up the tree does not make the walk endless.
    ASSERT_EQ(0, symlink(m_Root.c_str(), P("loop").c_str()));
    EXPECT_FALSE(IsPathInUse(m_Root.c_str()));
}

TEST_F(LocalFileSystem, IsLockedForAFileThatCannotBeOpened)
{
    if (geteuid() == 0)
        GTEST_SKIP() << "root opens files whatever their permissions";
    WriteFile("closed", "c");
    ASSERT_EQ(0, chmod(P("closed").c_str(), 0));
    // With all permissions removed even the owner cannot open the file, and a file that exists but
    // cannot be opened is reported as in use.
    EXPECT_TRUE(IsPathInUse(P("closed").c_str()));
}

// Builds one plain and one hidden directory, each holding a file, next to one plain and one hidden
// file, so that each flag has something to leave out and something to keep.
class LocalEnumerate : public TempFolderTest
{
protected:
    void SetUp() override
    {
        TempFolderTest::SetUp();
        ASSERT_EQ(0, mkdir(P("d").c_str(), 0755));
        ASSERT_EQ(0, mkdir(P("d/.hiddendir").c_str(), 0755));
        ASSERT_EQ(0, mkdir(P("d/sub").c_str(), 0755));
        WriteFile("d/file", "1");
        WriteFile("d/.hiddenfile", "2");
        WriteFile("d/sub/inner", "3");
        WriteFile("d/.hiddendir/deep", "4");
    }
    // Returns paths relative to the root as a set, because the order in which a directory is read
    // is not fixed. The optional answer receives the result of Enumerate, which the names alone
    // would not reveal. A set also swallows duplicates, so the next test counts the raw records.
    std::set<std::string> List(const std::string& folder, bool recursive, uint32_t flags, bool* answer = nullptr)
    {
        dynamic_array<FileEntryInfo> list;
        const bool ok = GetFileSystem().Enumerate(P(folder).c_str(), list, recursive, flags);
        if (answer != nullptr)
            *answer = ok;
        std::set<std::string> names;
        // Drops the root and the slash after it: with a root of "/tmp/t", seven characters go and
        // "/tmp/t/d/file" becomes "d/file".
        for (size_t i = 0; i < list.size(); ++i)
            names.insert(std::string(list[i].path).substr(m_Root.size() + 1));
        return names;
    }
};

TEST_F(LocalEnumerate, FlagsAndRecursion)
{
    using Set = std::set<std::string>;
    EXPECT_EQ((Set{"d/.hiddendir", "d/sub", "d/file", "d/.hiddenfile"}), List("d", false, 0));
    EXPECT_EQ((Set{"d/.hiddendir", "d/.hiddendir/deep", "d/sub", "d/sub/inner", "d/file", "d/.hiddenfile"}),
              List("d", true, 0));
    // "deep" has no dot in its own name; it is missing because its parent is left out and not
    // entered.
    EXPECT_EQ((Set{"d/sub", "d/sub/inner", "d/file"}), List("d", true, kEnumerateSkipDotNames));
    // Directories that are left out are not descended into.
    EXPECT_EQ((Set{"d/.hiddendir", "d/.hiddendir/deep", "d/file", "d/.hiddenfile"}),
              List("d", true, kEnumerateSkipDirectories));
    // Only files that are not hidden go; hidden ones stay.
    EXPECT_EQ((Set{"d/.hiddendir", "d/.hiddenfile", "d/sub"}), List("d", true, kEnumerateSkipFiles));
    // The flag concerns files only, so the hidden directory stays in the list and is still
    // searched.
    EXPECT_EQ((Set{"d/.hiddendir", "d/.hiddendir/deep", "d/sub", "d/sub/inner", "d/file"}),
              List("d", true, kEnumerateSkipHiddenFiles));
    // A trailing '/' forms no doubled separator.
    EXPECT_EQ((Set{"d/sub/inner"}), List("d/sub/", false, 0));

    // Starts as true so that the false below must come from the failed listing.
    bool answer = true;
    EXPECT_TRUE(List("missing", false, 0, &answer).empty());
    EXPECT_FALSE(answer);
}

TEST_F(LocalEnumerate, RecordsDescribeEntriesAndLinksAreNotFollowed)
{
    // The link points to the folder above "d", so following it would lead back into "d" without
    // end.
    ASSERT_EQ(0, symlink(m_Root.c_str(), P("d/up").c_str())); // a cycle
    dynamic_array<FileEntryInfo> list;
    ASSERT_TRUE(GetFileSystem().Enumerate(P("d").c_str(), list, true, 0));
    bool sawLink = false;
    for (size_t i = 0; i < list.size(); ++i)
    {
        const std::string path = list[i].path;
        if (path == P("d/up"))
        {
            sawLink = true;
            // The record describes the link by both sides: it leads to a directory, and it is a
            // link. The second field is what tells a walker not to go in.
            EXPECT_TRUE(list[i].isDirectory);
            EXPECT_TRUE(list[i].isSymLink);
        }
        EXPECT_EQ(std::string::npos, path.find("d/up/")) << "descended into a link: " << path;
        if (path == P("d/.hiddenfile"))
        {
            EXPECT_TRUE(list[i].isHidden);
            EXPECT_FALSE(list[i].isDirectory);
            EXPECT_GT(list[i].modificationTime.seconds, 0);
        }
    }
    EXPECT_TRUE(sawLink);
    // The six entries made by the fixture plus the link. Counting records, not names, also catches
    // an entry listed twice.
    EXPECT_EQ(7u, list.size());
}

TEST_F(LocalFileSystem, MetadataQueries)
{
    WriteFile("f", "12345");
    FileEntry file(P("f").c_str());
    EXPECT_TRUE(file.Exists());
    EXPECT_FALSE(file.IsDirectory());
    EXPECT_EQ(5u, file.Size());
    struct stat st;
    ASSERT_EQ(0, stat(P("f").c_str(), &st));
    EXPECT_EQ(static_cast<int64_t>(st.st_mtime), Local().GetModificationTime(file).seconds);
    EXPECT_EQ(0, Local().GetModificationTime(file).word0);

    FileEntry missing(P("missing").c_str());
    EXPECT_FALSE(missing.Exists());
    EXPECT_EQ(0u, missing.Size());
    // A missing file gives a time of zero, which is also a valid time, so Exists is the query that
    // tells them apart.
    EXPECT_EQ(0, Local().GetModificationTime(missing).seconds);

    // The backup marker has no effect here; other masks change nothing either.
    EXPECT_TRUE(SetPathFlags(P("f").c_str(), 0x1, 0x1));
    EXPECT_FALSE(SetPathFlags(P("missing").c_str(), 0x8, 0));
    EXPECT_TRUE(SetPathFlags(P("missing").c_str(), 0x2, 0x2));

    EXPECT_TRUE(file.CreateAsFile()); // cuts to empty
    EXPECT_EQ(0u, file.Size());
    FileEntry dir(P("dir").c_str());
    EXPECT_TRUE(dir.CreateAsDirectory());
    // Creating a directory that is already there fails at this level, whereas the CreateDirectory
    // helper reports success for it.
    EXPECT_FALSE(dir.CreateAsDirectory());
    EXPECT_TRUE(dir.IsDirectory());
    EXPECT_STREQ("Local", Local().GetName());
}

// Times past January 2038 overflow a 32-bit count; they are kept whole, both
// by the query and in listing records (also one before 1970).
TEST_F(LocalFileSystem, ModificationTimesAreKeptWholeBeyond2038)
{
    // The first value is 2147483648; stored in a signed 32-bit count it would come back as
    // -2147483648.
    const int64_t kTimes[] = {int64_t(1) << 31,   // 2038-01-19T03:14:08Z, the first that a 32-bit count wraps
                              4102444800,          // 2100-01-01
                              int64_t(1) << 33,    // 2242
                              -86400};             // 1969-12-31
    ASSERT_EQ(0, mkdir(P("dir").c_str(), 0755));
    for (int64_t seconds : kTimes)
    {
        SCOPED_TRACE(seconds);
        // Written before the time is set, because writing gives the file the current time and
        // would undo the change.
        WriteFile("dir/f", "x");
        struct timespec times[2];
        times[0].tv_sec = times[1].tv_sec = static_cast<time_t>(seconds);
        times[0].tv_nsec = times[1].tv_nsec = 0;
        ASSERT_EQ(0, utimensat(AT_FDCWD, P("dir/f").c_str(), times, 0));
        struct stat st;
        ASSERT_EQ(0, stat(P("dir/f").c_str(), &st));
        // Some file systems store a narrower range of times. Reading the value back first keeps
        // such a limit from being taken for an error of the handler.
        if (static_cast<int64_t>(st.st_mtime) != seconds)
            GTEST_SKIP() << "the temporary folder's file system cannot store this time";

        FileEntry file(P("dir/f").c_str());
        EXPECT_EQ(seconds, Local().GetModificationTime(file).seconds);
        dynamic_array<FileEntryInfo> list(kMemFile);
        ASSERT_TRUE(GetFileSystem().Enumerate(P("dir").c_str(), list, false, 0));
        bool listed = false;
        for (const FileEntryInfo& info : list)
            if (P("dir/f") == info.path)
            {
                listed = true;
                EXPECT_EQ(seconds, info.modificationTime.seconds);
            }
        // Without this check an empty listing would pass, since the comparison inside the loop
        // would never run.
        EXPECT_TRUE(listed);
    }
}

TEST_F(LocalFileSystem, ResolveLink)
{
    WriteFile("real", "r");
    // The link text is just "real", while the next link stores the full path; both must resolve to
    // the same file.
    ASSERT_EQ(0, symlink("real", P("relative").c_str()));
    ASSERT_EQ(0, symlink(P("real").c_str(), P("absolute").c_str()));
    FileEntry target;
    FileEntry plain(P("real").c_str());
    // A path that is not a link resolves to itself with a true result, so callers need not test
    // for a link first.
    EXPECT_TRUE(Local().ResolveLink(plain, target));
    EXPECT_EQ(P("real"), target.GetPath());
    FileEntry absolute(P("absolute").c_str());
    EXPECT_TRUE(Local().ResolveLink(absolute, target));
    EXPECT_EQ(P("real"), target.GetPath());
    // A relative link text names a file next to the link.
    FileEntry relative(P("relative").c_str());
    EXPECT_TRUE(Local().ResolveLink(relative, target));
    EXPECT_EQ(P("real"), target.GetPath());
}

TEST_F(LocalFileSystem, CopyWithinTheHandler)
{
    std::string data(150000, 'q');
    // A single different byte beyond the first 64 KiB makes a block written to the wrong place
    // visible in data that is otherwise uniform.
    data[70000] = 'Z';
    WriteFile("big", data);
    FileEntry source(P("big").c_str());
    FileEntry destination(P("copy").c_str());
    EXPECT_TRUE(Local().Copy(source, destination));
    EXPECT_EQ(data, ReadFile("copy"));

    FileEntry missing(P("missing").c_str());
    // The destination still holds the earlier copy, and a missing source must not cost it its
    // contents.
    EXPECT_FALSE(Local().Copy(missing, destination));
    EXPECT_EQ(data, ReadFile("copy"));

    FileEntry intoNowhere(P("no/such/copy").c_str());
    // Copy does not create missing parent folders for its destination.
    EXPECT_FALSE(Local().Copy(source, intoNowhere));
}

// Two paths that agree in their first 1039 characters would be cut to one
// file; the longer one must not read, write, list or remove the other's.
TEST_F(LocalFileSystem, APathCutToFitTouchesNoFileAndSaysTheNameIsTooLong)
{
    // Folders of 200 characters up to a file whose path is exactly 1039 long.
    std::string relative;
    // Each round adds 201 characters, a folder name and its slash, as long as at least one
    // character remains for the file name. If the root with its slash took 20, the lengths would
    // run 221, 422, 623, 824, 1025, leaving 14 for the file. What is left is at most 201, so the
    // file name stays below the usual limit of 255 for one component.
    while (P(relative).size() + 201 < kFileEntryPathCapacity - 1)
    {
        relative += std::string(200, 'd') + "/";
        ASSERT_EQ(0, mkdir(P(relative).c_str(), 0755));
    }
    relative += std::string(kFileEntryPathCapacity - 1 - P(relative).size(), 'f');
    ASSERT_EQ(kFileEntryPathCapacity - 1, P(relative).size());
    WriteFile(relative, "kept");
    // The extra characters begin right after the last one that fits, so the cut path is identical
    // to that of the existing file.
    const std::string longer = P(relative) + "-another";
    FileEntry fits(P(relative).c_str());
    EXPECT_FALSE(fits.pathCut);
    EXPECT_TRUE(fits.Exists());

    FileEntry cut(longer.c_str());
    EXPECT_TRUE(cut.pathCut);
    EXPECT_STREQ(P(relative).c_str(), cut.GetPath()); // the text is cut as before
    // The stored text names a file that exists, so these answers can come only from the pathCut
    // mark and not from asking the system about the text.
    EXPECT_FALSE(cut.Exists());
    EXPECT_FALSE(cut.IsDirectory());
    EXPECT_EQ(0u, cut.Size());
    EXPECT_FALSE(cut.IsLocked());
    const uint32_t modes[] = {kFileReadPermission, kFileWritePermission, kFileReadWritePermission, kFileAppendPermission};
    // The modes that write matter most: opening the cut path for writing would empty the file that
    // is meant to stay intact.
    for (uint32_t mode : modes)
    {
        FileAccessor accessor;
        EXPECT_FALSE(accessor.Open(longer.c_str(), mode)) << mode;
        EXPECT_EQ(ENAMETOOLONG, accessor.GetEntry().error) << mode;
    }
    EXPECT_FALSE(cut.CreateAsFile());
    EXPECT_EQ(ENAMETOOLONG, cut.error);
    EXPECT_FALSE(Local().Delete(cut, false));
    FileEntry source(P(relative).c_str());
    // Tried with the cut entry as destination and then as source. In each case its text equals the
    // path of the other entry, so carrying out the operation would act on the wrong file.
    EXPECT_FALSE(Local().Copy(source, cut));
    EXPECT_FALSE(Local().Move(source, cut));
    EXPECT_FALSE(Local().Copy(cut, source));
    dynamic_array<FileEntryInfo> list(kMemFile);
    uint32_t reserved = 0;
    EXPECT_FALSE(Local().Enumerate(cut, list, false, &reserved, 0));
    // Reads the file back after all the refused operations; any of them that got through to the
    // disk would have changed or removed it.
    EXPECT_EQ("kept", ReadFile(relative));

    // A copy is cut too; a path set again that fits is not.
    FileEntry copy(cut);
    EXPECT_TRUE(copy.pathCut);
    EXPECT_FALSE(copy.Exists());
    // Setting a path decides the mark afresh, so an entry can be used again after holding one that
    // was too long.
    copy.Set(P(relative).c_str());
    EXPECT_FALSE(copy.pathCut);
    EXPECT_TRUE(copy.Exists());

    // A relative path that the current directory makes too long.
    GetFileSystem().SetCurrentDirectory(P(relative.substr(0, relative.rfind('/'))).c_str());
    // The name alone is short, at most 201 + 8 characters. Joined to the current directory it
    // comes to 1047, so the check has to be made on the joined path and not on the text passed in.
    FileEntry joined((relative.substr(relative.rfind('/') + 1) + "-another").c_str());
    EXPECT_TRUE(joined.pathCut);
    EXPECT_FALSE(joined.Exists());
}

TEST_F(LocalFileSystem, FailedCloseIsReported)
{
    // /dev/full accepts buffered writes and fails when they are flushed.
    FileAccessor accessor;
    ASSERT_TRUE(accessor.Open("/dev/full", kFileWritePermission));
    uint64_t actual = 0;
    EXPECT_TRUE(accessor.Write(4, "data", actual));
    EXPECT_FALSE(accessor.Close());
    // The reason for the failure can still be read from the entry after the accessor has closed.
    EXPECT_EQ(ENOSPC, accessor.GetEntry().error);
}

// Keeps the two environment variables that decide the user folders and puts them back after each
// test, so that later tests in the same process see the original values.
class UserFolders : public TempFolderTest
{
protected:
    void SetUp() override
    {
        TempFolderTest::SetUp();
        Save("HOME", m_Home);
        Save("XDG_CACHE_HOME", m_Cache);
    }
    void TearDown() override
    {
        Restore("HOME", m_Home);
        Restore("XDG_CACHE_HOME", m_Cache);
        TempFolderTest::TearDown();
    }
    static void Save(const char* name, std::pair<bool, std::string>& slot)
    {
        const char* value = getenv(name);
        // The flag records whether the variable was set at all, since an empty value and an unset
        // variable would otherwise look alike. getenv may also return null, which must not reach
        // the string.
        slot = {value != nullptr, value != nullptr ? value : ""};
    }
    static void Restore(const char* name, const std::pair<bool, std::string>& slot)
    {
        // A variable that was not set before is removed again, not left behind as an empty one.
        if (slot.first)
            setenv(name, slot.second.c_str(), 1);
        else
            unsetenv(name);
    }
    std::pair<bool, std::string> m_Home;
    std::pair<bool, std::string> m_Cache;
};

TEST_F(UserFolders, UserConfigFolderIsCreatedOnceWithOneConsoleLine)
{
    // Pointing HOME at the temporary folder keeps the test away from the real user's
    // configuration.
    setenv("HOME", m_Root.c_str(), 1);
    const std::string expected = P(".config/orvix3d");
    LogRecorder log;
    EXPECT_EQ(expected, Local().EnsureUserConfigFolder().c_str());
    EXPECT_TRUE(DirectoryExists(expected.c_str()));
    EXPECT_EQ(expected, Local().GetUserConfigFolder().c_str());
    const std::vector<std::string> lines = log.ConsoleLines();
    // The Ensure call wrote the one line when it made the folder; the Get call after it only
    // returned the path and logged nothing.
    ASSERT_EQ(1u, lines.size());
    EXPECT_EQ("Creating user config folder: " + expected + "\n", lines[0]);

    // An empty HOME and an unset one are treated alike: there is no base to build on, so the
    // result is an empty path.
    setenv("HOME", "", 1);
    EXPECT_STREQ("", Local().EnsureUserConfigFolder().c_str());
    unsetenv("HOME");
    EXPECT_STREQ("", Local().EnsureUserConfigFolder().c_str());
}

TEST_F(UserFolders, WellKnownFolders)
{
    setenv("XDG_CACHE_HOME", P("cache").c_str(), 1);
    EXPECT_EQ(P("cache/orvix3d"), Local().GetCachesFolder().c_str());
    // The cache variable counts only when it holds an absolute path. A relative value is passed
    // over and the folder falls back to ".cache" under HOME.
    setenv("XDG_CACHE_HOME", "relative/ignored", 1);
    setenv("HOME", m_Root.c_str(), 1);
    EXPECT_EQ(P(".cache/orvix3d"), Local().GetCachesFolder().c_str());

    // One setting feeds the bundle path, the contents path and the data and managed folders, the
    // last two being built by adding to it.
    SetApplicationContentsPath(m_Root.c_str());
    EXPECT_EQ(m_Root, Local().GetBundlePath().c_str());
    EXPECT_EQ(m_Root, GetFileSystem().GetContentsPath().c_str());
    EXPECT_EQ(P("Data"), Local().GetDataFolder().c_str());
    EXPECT_EQ(P("Data/Managed"), Local().GetManagedFolder().c_str());
    // The contents path is kept outside the fixture, so the test has to clear it itself.
    SetApplicationContentsPath("");
}

// The local handler keeps no error text, even right after a failed call.
TEST_F(UserFolders, TheLastErrorTextIsEmpty)
{
    FileAccessor missing;
    EXPECT_FALSE(missing.Open(P("absent/file").c_str(), kFileReadPermission));
    // Set by hand so that an error is certainly pending when the text is requested; the empty
    // answer then cannot be due to there being nothing to report.
    errno = ENOENT;
    EXPECT_STREQ("", Local().GetLastErrorText().c_str());
    EXPECT_STREQ("", GetFileSystem().GetLastErrorText().c_str());
}
} // namespace local_file_system_tests
