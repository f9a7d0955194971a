/*
 * Checks how the registry chooses a handler for a path and how it carries out work that may span
 * two handlers, such as copying and moving. A FileEntry picks its handler and settles its path
 * when it is constructed, so handlers must be mounted and the current directory set before entries
 * are made. The fixture installs a memory handler that claims "mem:" paths only once
 * MountMemoryFileSystem has been called, and paths that no mounted handler claims fall to the
 * local one. The lifecycle tests stand outside the fixture because they destroy the registry or
 * end a whole process. The closing table checks the enumeration flags on hand-made records,
 * without touching a file system.
 */
#include <gtest/gtest.h>
#include <string>
#include <sys/stat.h>
#include "Runtime/Core/Utilities/Files/FileSystemServices.h"
#include "Runtime/FileSystems/FileAccessor.h"
#include "Runtime/FileSystems/FileHelpers.h"
#include "Runtime/FileSystems/LocalFileSystemHandler.h"
#include "Tests/Common/ChildProcess.h"
#include "Tests/FileSystems/TestHandlers.h"

namespace file_system_registry_tests
{
// Mounts test handlers for the length of a test and takes them down again.
class RegistryTest : public TempFolderTest
{
protected:
    void SetUp() override
    {
        TempFolderTest::SetUp();
        m_Memory = new TestMemoryHandler("mem:");
        GetFileSystem().SetMemoryFileSystem(m_Memory); // owned by the registry from here
    }
    void TearDown() override
    {
        // Both are unmounted whether or not the test mounted them, so Unmount has to accept a
        // handler that is not in the list.
        GetFileSystem().Unmount(&m_First);
        GetFileSystem().Unmount(&m_Second);
        // The registry gives up the memory handler here, so m_Memory must not be used after this
        // call.
        GetFileSystem().SetMemoryFileSystem(nullptr);
        TempFolderTest::TearDown();
    }

    // Borrowed: the registry owns the object, and this pointer only lets tests fill and inspect
    // it.
    TestMemoryHandler* m_Memory = nullptr;
    // Both handlers claim the same prefix, which leaves the order of mounting as the only thing
    // that decides between them.
    TestMemoryHandler m_First{"zip:", "First"};
    TestMemoryHandler m_Second{"zip:", "Second"};
};

TEST_F(RegistryTest, LaterMountedHandlerWinsAndUnmountRemovesEveryOccurrence)
{
    FileSystem& fs = GetFileSystem();
    // With nothing mounted for it, even a path with a prefix goes to the local handler.
    EXPECT_EQ(static_cast<FileSystemHandler*>(fs.GetLocalFileSystem()), fs.FindHandler("zip:/a"));
    EXPECT_STREQ("Local", fs.FindHandler("zip:/a")->GetName());

    fs.Mount(&m_First);
    fs.Mount(&m_Second);
    EXPECT_EQ(&m_Second, fs.FindHandler("zip:/a"));
    // A mounted handler is passed over when it does not claim the path, and the lookup falls
    // through to the local one.
    EXPECT_EQ(static_cast<FileSystemHandler*>(fs.GetLocalFileSystem()), fs.FindHandler("/tmp/zap"));

    fs.Mount(&m_First); // mounted twice: now the latest again
    EXPECT_EQ(&m_First, fs.FindHandler("zip:/a"));
    fs.Unmount(&m_First);
    EXPECT_EQ(&m_Second, fs.FindHandler("zip:/a"));
    // The lookup below proves that the single Unmount of m_First removed both of its mounts. Had
    // one remained, it would answer now that m_Second is gone, and the name would be "First"
    // instead of "Local".
    fs.Unmount(&m_Second);
    EXPECT_STREQ("Local", fs.FindHandler("zip:/a")->GetName());
    // Mounting null is ignored and must not disturb later lookups.
    fs.Mount(nullptr);
    EXPECT_STREQ("Local", fs.FindHandler("zip:/a")->GetName());
}

TEST_F(RegistryTest, EntryPathIsCutTo1039CharactersAndTerminated)
{
    // The path is 1 + 1100 = 1101 characters long. The entry keeps the first 1039, followed by the
    // terminator.
    const std::string longPath = "/" + std::string(1100, 'x');
    FileEntry entry(longPath.c_str());
    EXPECT_EQ(1039u, strlen(entry.GetPath()));
    EXPECT_EQ(longPath.substr(0, 1039), entry.GetPath());

    // The boundary from the other side: 1 + 1038 = 1039 characters still fit whole.
    const std::string exact = "/" + std::string(1038, 'y');
    FileEntry fits(exact.c_str());
    EXPECT_EQ(exact, fits.GetPath());
}

TEST_F(RegistryTest, BackslashesBecomeSlashesButTheClaimSeesTheTextAsPassed)
{
    // The claimed text holds a backslash, so this handler can be chosen only if it is asked before
    // the separators are converted. The stored path shows that the conversion still takes place.
    TestMemoryHandler backslashClaimer("\\zip", "Backslash");
    GetFileSystem().Mount(&backslashClaimer);
    FileEntry entry("x\\zip\\file");
    EXPECT_EQ(&backslashClaimer, entry.handler);
    EXPECT_STREQ("x/zip/file", entry.GetPath());
    // A local object that TearDown knows nothing about, so it has to be unmounted before it goes
    // out of scope.
    GetFileSystem().Unmount(&backslashClaimer);

    // Verbatim binding keeps the backslashes.
    FileEntry verbatim;
    verbatim.SetVerbatim((m_Root + "/a\\b").c_str());
    EXPECT_EQ(m_Root + "/a\\b", verbatim.GetPath());
}

TEST_F(RegistryTest, CopiedEntriesAreBoundButNotOpen)
{
    m_Memory->PutFile("f", "data");
    GetFileSystem().MountMemoryFileSystem();
    FileAccessor accessor;
    ASSERT_TRUE(accessor.Open("mem:/f", kFileReadPermission));
    // The copy takes over the handler and the path but not the open file, which remains the
    // accessor's alone to close.
    FileEntry copy(accessor.GetEntry());
    EXPECT_EQ(m_Memory, copy.handler);
    EXPECT_EQ(static_cast<FileAccessorHandler*>(m_Memory), copy.accessorHandler);
    EXPECT_EQ(nullptr, copy.file);
    EXPECT_STREQ("mem:/f", copy.GetPath());

    // An entry without a path has no handler to ask, so its queries answer false or zero.
    FileEntry unbound;
    EXPECT_FALSE(unbound.Exists());
    EXPECT_FALSE(unbound.CreateAsDirectory());
    EXPECT_EQ(0u, unbound.Size());
}

TEST_F(RegistryTest, MemoryPathsAreAbsoluteOnlyOnceTheMemoryHandlerIsMounted)
{
    FileSystem& fs = GetFileSystem();
    fs.SetCurrentDirectory("/data");
    // While no mounted handler claims it, "mem:/x" is an ordinary relative name and is joined to
    // the current directory, giving "/data/mem:/x".
    EXPECT_FALSE(fs.IsAbsolute("mem:/x"));
    EXPECT_STREQ("/data/mem:/x", fs.ToAbsolute("mem:/x").c_str());

    EXPECT_EQ(m_Memory, fs.MountMemoryFileSystem());
    EXPECT_EQ(m_Memory, fs.MountMemoryFileSystem()); // not mounted twice
    EXPECT_TRUE(fs.IsAbsolute("mem:/x"));
    EXPECT_STREQ("mem:/x", fs.ToAbsolute("mem:/x").c_str());
    EXPECT_STREQ("/data/rel", fs.ToAbsolute("rel").c_str());
    EXPECT_STREQ("/abs", fs.ToAbsolute("/abs").c_str());

    // Unmounted first, then given up, so the registry's list never holds a handler that it no
    // longer owns. The member is cleared because the object is gone for this test, and a later
    // mount request has nothing to return but null.
    fs.Unmount(m_Memory);
    fs.SetMemoryFileSystem(nullptr);
    m_Memory = nullptr;
    EXPECT_EQ(nullptr, fs.MountMemoryFileSystem());
}

TEST_F(RegistryTest, CurrentDirectoryResolvesRelativeLocalPathsWhenBound)
{
    FileSystem& fs = GetFileSystem();
    fs.SetCurrentDirectory(m_Root.c_str());
    // Setting the same directory a second time shows that the call returns the previous value.
    EXPECT_EQ(m_Root, fs.SetCurrentDirectory(m_Root.c_str()).c_str());
    WriteFile("rel.txt", "relative");

    // The entry stores the joined, absolute path from the moment it is constructed.
    FileEntry entry("rel.txt");
    EXPECT_EQ(P("rel.txt"), entry.GetPath());
    EngineString text;
    // The process's working directory is elsewhere; the registry's applies.
    EXPECT_TRUE(ReadWholeFileToString(text, "rel.txt"));
    EXPECT_STREQ("relative", text.c_str());

    // The data folder becomes the current directory.
    SetDataFolder(P("Data").c_str());
    EXPECT_EQ(P("Data"), fs.GetCurrentDirectory().c_str());
    // Clearing the data folder clears the current directory with it.
    SetDataFolder("");
    EXPECT_STREQ("", fs.GetCurrentDirectory().c_str());
}

TEST_F(RegistryTest, CopyFileReplacesExistingDestination)
{
    WriteFile("src", "new contents");
    // The old text has 28 characters and the new one 12, so overwriting without cutting would
    // leave 16 old characters at the end.
    WriteFile("dst", "old contents that are longer");
    FileEntry source(P("src").c_str());
    FileEntry destination(P("dst").c_str());
    EXPECT_TRUE(GetFileSystem().Copy(source, destination));
    EXPECT_EQ("new contents", ReadFile("dst"));

    // A destination directory is replaced by the file too.
    ASSERT_EQ(0, mkdir(P("dir").c_str(), 0755));
    // The directory must not be empty: this way the replacement has to remove a tree, not just a
    // bare folder.
    WriteFile("dir/inner", "x");
    FileEntry dirDestination(P("dir").c_str());
    EXPECT_TRUE(GetFileSystem().Copy(source, dirDestination));
    EXPECT_EQ("new contents", ReadFile("dir"));
}

TEST_F(RegistryTest, CopyFromMissingSourceLeavesDestinationAlone)
{
    WriteFile("keep", "precious");
    FileEntry source(P("missing").c_str());
    FileEntry destination(P("keep").c_str());
    // Replacing means removing what stands at the destination, so the source has to be checked
    // before that happens. In the opposite order a missing source would cost the existing file.
    EXPECT_FALSE(GetFileSystem().Copy(source, destination));
    EXPECT_EQ("precious", ReadFile("keep"));

    // Across handlers as well.
    GetFileSystem().MountMemoryFileSystem();
    FileEntry memorySource("mem:/missing");
    EXPECT_FALSE(GetFileSystem().Copy(memorySource, destination));
    EXPECT_EQ("precious", ReadFile("keep"));
}

TEST_F(RegistryTest, CopyOntoItselfOrIntoItsOwnTreeIsRefused)
{
    WriteFile("self", "data");
    FileEntry self(P("self").c_str());
    FileEntry same(P("self").c_str());
    // Two separate entries with the same path: clearing the destination would delete the data
    // about to be read.
    EXPECT_FALSE(GetFileSystem().Copy(self, same));
    EXPECT_EQ("data", ReadFile("self"));

    ASSERT_EQ(0, mkdir(P("tree").c_str(), 0755));
    WriteFile("tree/leaf", "leaf");
    FileEntry tree(P("tree").c_str());
    // The destination lies below the source, so a copy of the tree would have to contain itself.
    FileEntry inside(P("tree/copy").c_str());
    EXPECT_FALSE(GetFileSystem().Copy(tree, inside));
    EXPECT_EQ("leaf", ReadFile("tree/leaf"));

    // Onto the folder that holds the source: replacing it would delete the source.
    FileEntry leaf(P("tree/leaf").c_str());
    EXPECT_FALSE(GetFileSystem().Copy(leaf, tree));
    EXPECT_EQ("leaf", ReadFile("tree/leaf"));

    // The local handler itself refuses one file under two names.
    ASSERT_EQ(0, symlink(P("self").c_str(), P("alias").c_str()));
    FileEntry alias(P("alias").c_str());
    // Calls the handler directly, past the registry's own checks. The two paths differ as text, so
    // only comparing the files themselves can reveal that they are one; opening "alias" for
    // writing would empty "self".
    EXPECT_FALSE(GetFileSystem().GetLocalFileSystem()->Copy(self, alias));
    EXPECT_EQ("data", ReadFile("self"));
}

TEST_F(RegistryTest, CopyDirectoryCopiesTheWholeTree)
{
    ASSERT_EQ(0, mkdir(P("src").c_str(), 0755));
    ASSERT_EQ(0, mkdir(P("src/sub").c_str(), 0755));
    // An empty folder is reached through no file, so it is copied only if directories are created
    // in their own right.
    ASSERT_EQ(0, mkdir(P("src/empty").c_str(), 0755));
    WriteFile("src/a", "A");
    WriteFile("src/sub/b", "B");
    ASSERT_EQ(0, mkdir(P("dst").c_str(), 0755));
    WriteFile("dst/stale", "old");

    FileEntry source(P("src").c_str());
    FileEntry destination(P("dst").c_str());
    EXPECT_TRUE(GetFileSystem().Copy(source, destination));
    EXPECT_EQ("A", ReadFile("dst/a"));
    EXPECT_EQ("B", ReadFile("dst/sub/b"));
    EXPECT_TRUE(DirectoryExists(P("dst/empty").c_str()));
    EXPECT_FALSE(FileExists(P("dst/stale").c_str())); // replaced, not merged
}

TEST_F(RegistryTest, CopyBetweenHandlersMovesBytes)
{
    GetFileSystem().MountMemoryFileSystem();
    std::string big(200000, '\0');
    // The pattern starts 7, 38, 69 and repeats every 256 bytes. A block that is lost or out of
    // place by anything but a multiple of 256 changes the contents, and a lost block also changes
    // the length.
    for (size_t i = 0; i < big.size(); ++i)
        big[i] = static_cast<char>(i * 31 + 7);
    m_Memory->PutFile("big", big);
    m_Memory->PutFile("empty", "");

    FileEntry source("mem:/big");
    FileEntry destination(P("big").c_str());
    EXPECT_TRUE(GetFileSystem().Copy(source, destination));
    EXPECT_EQ(big, ReadFile("big"));

    // There are no bytes to transfer here, but the destination must be created all the same.
    FileEntry emptySource("mem:/empty");
    FileEntry emptyDestination(P("empty").c_str());
    EXPECT_TRUE(GetFileSystem().Copy(emptySource, emptyDestination));
    EXPECT_TRUE(FileExists(P("empty").c_str()));
    EXPECT_EQ("", ReadFile("empty"));

    // Within the memory handler its own Copy answers.
    FileEntry memoryDestination("mem:/other");
    // Source and destination belong to the same handler, so the registry hands the copy over
    // instead of moving the bytes itself, and returns the handler's refusal.
    EXPECT_FALSE(GetFileSystem().Copy(source, memoryDestination));
}

TEST_F(RegistryTest, ShortWriteFailsTheCopy)
{
    GetFileSystem().MountMemoryFileSystem();
    // The memory handler takes 3 of the 10 bytes in one write. The copy must report that as a
    // failure, not leave a shortened file behind a true result.
    m_Memory->maxWrite = 3;
    WriteFile("src", "0123456789");
    FileEntry source(P("src").c_str());
    FileEntry destination("mem:/dst");
    EXPECT_FALSE(GetFileSystem().Copy(source, destination));
}

TEST_F(RegistryTest, MoveBetweenHandlersCopiesThenDeletes)
{
    GetFileSystem().MountMemoryFileSystem();
    m_Memory->PutFile("keep", "k");
    m_Memory->PutFile("moving", "payload");
    FileEntry source("mem:/moving");
    FileEntry destination(P("moved").c_str());
    // A rename cannot cross handlers, so the bytes are copied and the source is deleted
    // afterwards.
    EXPECT_TRUE(GetFileSystem().Move(source, destination));
    EXPECT_EQ("payload", ReadFile("moved"));
    EXPECT_FALSE(m_Memory->Has("moving"));

    // A failed copy leaves the source untouched.
    FileEntry back("mem:/keep");
    FileEntry nowhere(P("no/such/folder/x").c_str());
    // The parent folders do not exist, so the copy cannot create its file. Deletion of the source
    // depends on the copy's success, which keeps "k" in place.
    EXPECT_FALSE(GetFileSystem().Move(back, nowhere));
    EXPECT_EQ("k", m_Memory->Data("keep"));

    // Within the local handler: a rename.
    WriteFile("a", "A");
    FileEntry a(P("a").c_str());
    FileEntry b(P("b").c_str());
    EXPECT_TRUE(GetFileSystem().Move(a, b));
    EXPECT_EQ("A", ReadFile("b"));
    // The test helper returns this marker for a file that is not there, which tells it apart from
    // an empty one.
    EXPECT_EQ("<missing>", ReadFile("a"));
}

TEST_F(RegistryTest, DeletingTheLastMemoryFileUnmountsTheMemoryHandler)
{
    FileSystem& fs = GetFileSystem();
    fs.MountMemoryFileSystem();
    m_Memory->PutFile("one", "1");
    m_Memory->PutFile("two", "2");
    EXPECT_TRUE(fs.Delete("mem:/one", false));
    EXPECT_EQ(m_Memory, fs.FindHandler("mem:/two")); // still holds a file

    // This removes the last file, and the registry then takes the empty handler out of the lookup,
    // so the same path now falls to the local handler.
    EXPECT_TRUE(fs.Delete("mem:/two", false));
    EXPECT_STREQ("Local", fs.FindHandler("mem:/two")->GetName());
    EXPECT_EQ(m_Memory, fs.GetMemoryFileSystem()); // alive, only unmounted

    // The handler is still installed, so it can be mounted again without creating a new one.
    EXPECT_EQ(m_Memory, fs.MountMemoryFileSystem());
    EXPECT_EQ(m_Memory, fs.FindHandler("mem:/two"));
}

TEST_F(RegistryTest, CreateDirectoryTreeReportsWhetherTheTreeExists)
{
    FileSystem& fs = GetFileSystem();
    EXPECT_TRUE(fs.CreateDirectoryTree(P("a/b/c").c_str()));
    EXPECT_TRUE(DirectoryExists(P("a/b/c").c_str()));
    // True means that the tree exists after the call, not that the call created anything.
    EXPECT_TRUE(fs.CreateDirectoryTree(P("a/b/c").c_str())); // already there
    // Doubled and trailing slashes form empty components, which are skipped: "a//x/" creates
    // "a/x".
    EXPECT_TRUE(fs.CreateDirectoryTree(P("a//x/").c_str()));
    EXPECT_TRUE(DirectoryExists(P("a/x").c_str()));

    WriteFile("file", "in the way");
    // A file cannot serve as a folder on the way down, and the next line shows that it does not
    // count as the final folder either.
    EXPECT_FALSE(fs.CreateDirectoryTree(P("file/below").c_str()));
    EXPECT_FALSE(fs.CreateDirectoryTree(P("file").c_str()));

    fs.SetCurrentDirectory(m_Root.c_str());
    EXPECT_TRUE(fs.CreateDirectoryTree("rel/tree"));
    EXPECT_TRUE(DirectoryExists(P("rel/tree").c_str()));

    // Memory paths go to the memory handler.
    fs.MountMemoryFileSystem();
    EXPECT_TRUE(fs.CreateDirectoryTree("mem:/m/n"));
    EXPECT_TRUE(m_Memory->Has("m/n"));
}

TEST_F(RegistryTest, EnumerateListsThroughTheChosenHandler)
{
    FileSystem& fs = GetFileSystem();
    fs.MountMemoryFileSystem();
    m_Memory->PutDirectory("d");
    m_Memory->PutFile("d/x", "x");
    m_Memory->PutFile("d/sub/y", "y");
    dynamic_array<FileEntryInfo> list;
    // Only "d/x" lies directly in "d". No record was put for "d/sub" itself, so the flat listing
    // has one entry and the recursive one adds just "d/sub/y".
    EXPECT_TRUE(fs.Enumerate("mem:/d", list, false, 0));
    ASSERT_EQ(1u, list.size());
    EXPECT_STREQ("mem:/d/x", list[0].path);
    list.clear();
    EXPECT_TRUE(fs.Enumerate("mem:/d", list, true, 0));
    EXPECT_EQ(2u, list.size());
    EXPECT_FALSE(fs.Enumerate(P("missing").c_str(), list, false, 0));
}

TEST_F(RegistryTest, CoreServicesAnswerThroughTheRegistry)
{
    FileSystem& fs = GetFileSystem();
    fs.MountMemoryFileSystem();
    m_Memory->PutDirectory("folder");
    m_Memory->PutFile("folder/file", "f");
    EXPECT_TRUE(DirectoryExists("mem:/folder"));
    EXPECT_FALSE(FileExists("mem:/folder"));
    EXPECT_TRUE(FileExists("mem:/folder/file"));
    EXPECT_FALSE(DirectoryExists("mem:/folder/file"));
    EXPECT_TRUE(CreateDirectory("mem:/made"));
    EXPECT_TRUE(m_Memory->Has("made"));
    // The folder still holds a file; the service removes the folder together with its contents.
    EXPECT_TRUE(DeleteFileOrDirectory("mem:/folder"));
    EXPECT_FALSE(m_Memory->Has("folder/file"));

    // Relative local paths follow the registry's current directory.
    fs.SetCurrentDirectory(m_Root.c_str());
    WriteFile("here", "h");
    EXPECT_TRUE(FileExists("here"));
    // An empty path stands for the current directory, here the temporary root.
    EXPECT_TRUE(DirectoryExists(""));
    EXPECT_TRUE(CreateDirectory("newdir"));
    EXPECT_TRUE(DirectoryExists(P("newdir").c_str()));
}

TEST(FileSystemLifecycle, DestroyAndCreateAgain)
{
    ASSERT_TRUE(IsFileSystemCreated());
    // Leaves a value behind so that the check after destruction can show it does not survive the
    // registry.
    SetCurrentDirectory("/somewhere");
    DestroyFileSystem();
    EXPECT_FALSE(IsFileSystemCreated());
    EXPECT_STREQ("", GetCurrentDirectory().c_str());
    // Without a registry there is nobody to choose a handler, so the entry stays unbound instead
    // of failing.
    FileEntry unbound("/tmp");
    EXPECT_EQ(nullptr, unbound.handler);
    EXPECT_TRUE(DirectoryExists("/tmp")); // the POSIX form answers meanwhile

    // The other tests use the same registry, so it must exist again before this test ends.
    CreateFileSystem();
    ASSERT_TRUE(IsFileSystemCreated());
    FileEntry bound("/tmp");
    EXPECT_TRUE(bound.IsDirectory());
}

// A process that ends without an engine shutdown, with a thread still
// resolving paths (the file reader mid-load), exits cleanly: the registry's
// lock is still there for it. The thread checker reports a lock destroyed
// under such a thread.
TEST(FileSystemLifecycle, PathsResolvedWhileTheProcessExitsFindTheRegistryIntact)
{
    // The test plays two parts. The parent skips this branch and starts the same test in a fresh
    // process; the child takes it and exits while a thread is still constructing entries, each of
    // which looks up its handler in the registry.
    if (InFreshTestProcess())
        ExitWhileAThreadRuns([] { return FileEntry("/tmp").handler != nullptr; });
    // The text must match this test's suite and name exactly, as it selects what the child runs.
    // If the child fails, its output is attached to the message.
    const ChildResult child = RunTestInFreshProcess("FileSystemLifecycle.PathsResolvedWhileTheProcessExitsFindTheRegistryIntact");
    EXPECT_EQ(0, child.exitCode) << child.output;
}

TEST(EnumerateFilter, FlagsLeaveOutTheirKinds)
{
    struct Case
    {
        const char* path;
        bool directory;
        bool hidden;
        uint32_t flags;
        bool leftOut;
    };
    // Hidden and plain kinds are governed by separate flags: kEnumerateSkipFiles leaves out
    // "/a/file" but keeps "/a/.file". The last row shows that the dot test looks at the final
    // component alone, so the dot in "/a.b/x" does not count.
    const Case cases[] = {
        {"/a/file", false, false, 0, false},
        {"/a/.file", false, true, kEnumerateSkipHiddenFiles, true},
        {"/a/file", false, false, kEnumerateSkipHiddenFiles, false},
        {"/a/.dir", true, true, kEnumerateSkipHiddenDirectories, true},
        {"/a/.dir", true, true, kEnumerateSkipHiddenFiles, false},
        {"/a/file", false, false, kEnumerateSkipFiles, true},
        {"/a/.file", false, true, kEnumerateSkipFiles, false},
        {"/a/dir", true, false, kEnumerateSkipDirectories, true},
        {"/a/dir", true, false, kEnumerateSkipFiles, false},
        {"/a/.x", false, false, kEnumerateSkipDotNames, true}, // by name, whatever isHidden says
        {"/a.b/x", false, false, kEnumerateSkipDotNames, false},
    };
    for (const Case& c : cases)
    {
        // Starts zeroed, so that fields the case does not set cannot influence the answer.
        FileEntryInfo info = {};
        snprintf(info.path, sizeof(info.path), "%s", c.path);
        info.isDirectory = c.directory;
        info.isHidden = c.hidden;
        EXPECT_EQ(c.leftOut, IsLeftOutByEnumerateFlags(info, c.flags)) << c.path << " flags " << c.flags;
    }
}
} // namespace file_system_registry_tests
