/*
 * Runs the folder, file-entry and application-path functions against the real file system and
 * checks the results with the engine's own queries and with POSIX calls such as lstat and stat.
 * The fixture makes a temporary root before a test body and removes it afterwards, and its helpers
 * turn short relative names into paths below that root. Some state outlives a test body: the
 * working directory, the contents path, the data folder and the installed platform services. Tests
 * that change one of these put it back themselves or leave it to TearDown.
 */
#include <gtest/gtest.h>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include "Runtime/Core/Utilities/Files/FileSystemServices.h"
#include "Runtime/Core/Utilities/Files/Folders.h"
#include "Runtime/Core/Utilities/Files/PathNameUtility.h"
#include "Runtime/Core/Utilities/Environment/PlatformServices.h"
#include "Tests/Common/FileSizeLimit.h"
#include "Tests/Common/TestTempFolder.h"
#include "Tests/Common/ServiceTestSupport.h"

namespace folder_tests
{
static std::string S(const EngineString& s) { return std::string(s.c_str(), s.size()); }

// Every test works inside its own fresh temporary folder.
class Folders : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_Root = MakeTestTempFolder("orvix-folders-");
        // A fatal failure in SetUp makes gtest skip the test body. This matters because an empty
        // root would turn P("file") into "/file", at the top of the real file system.
        ASSERT_FALSE(m_Root.empty());
    }
    void TearDown() override
    {
        // The slot may hold the address of an object local to the test body, which is already
        // destroyed here. Clearing it in TearDown also covers a body that an ASSERT left early.
        UninstallService(GetPlatformShellServicesSlot());
        // Best effort on the way out.
        (void)DeleteFileOrDirectory(m_Root.c_str());
    }
    // Returns a temporary string, so P(...).c_str() is valid only until the end of the full
    // expression. Passing it straight into a call is fine; keeping the pointer is not.
    std::string P(const char* relative) const { return m_Root + "/" + relative; }
    // Replaces an existing file, and needs the parent folder to exist already. The ASSERT returns
    // from this helper only, so the calling test goes on after a failed open, though it is marked
    // as failed.
    void WriteFile(const char* relative, const char* text) const
    {
        FILE* f = fopen(P(relative).c_str(), "wb");
        ASSERT_NE(nullptr, f);
        fputs(text, f);
        fclose(f);
    }
    // A file that cannot be opened gives the text "<missing>" rather than an empty string, so a
    // comparison tells it apart from an empty file.
    std::string ReadFile(const char* relative) const
    {
        std::string text;
        FILE* f = fopen(P(relative).c_str(), "rb");
        if (f == nullptr)
            return "<missing>";
        char buffer[256];
        size_t n;
        // Reads until fread returns 0. A file of 200000 bytes takes 782 rounds that append data,
        // the last one a partial buffer.
        while ((n = fread(buffer, 1, sizeof(buffer), f)) > 0)
            text.append(buffer, n);
        fclose(f);
        return text;
    }
    // The same path as P, for the functions that take an EngineString.
    EngineString E(const char* relative) const { return EngineString(P(relative).c_str()); }

    std::string m_Root;
};

TEST_F(Folders, ExistenceQueries)
{
    WriteFile("file", "x");
    EXPECT_TRUE(DirectoryExists(m_Root.c_str()));
    EXPECT_FALSE(DirectoryExists(P("file").c_str()));
    EXPECT_FALSE(DirectoryExists(P("missing").c_str()));
    EXPECT_TRUE(FileExists(P("file").c_str()));
    EXPECT_FALSE(FileExists(m_Root.c_str()));
    EXPECT_FALSE(FileExists(P("missing").c_str()));
    EXPECT_TRUE(DirectoryExists("")); // the current folder
    EXPECT_FALSE(FileExists(""));
}

TEST_F(Folders, CreateDirectoryMakesOneLevel)
{
    EXPECT_TRUE(CreateDirectory(P("one").c_str()));
    EXPECT_TRUE(DirectoryExists(P("one").c_str()));
    // Creating a folder that is already there counts as success, but a file holding the name does
    // not.
    EXPECT_TRUE(CreateDirectory(P("one").c_str()));
    WriteFile("taken", "x");
    EXPECT_FALSE(CreateDirectory(P("taken").c_str()));

    const std::string deep = P("no/such/parent");
    ::testing::internal::CaptureStdout();
    EXPECT_FALSE(CreateDirectory(deep.c_str()));
    std::string printed = ::testing::internal::GetCapturedStdout();
    // Searches within the captured text, so other output around the message does no harm. The path
    // and the system's reason must both appear in it.
    EXPECT_NE(std::string::npos, printed.find("CreateDirectory '" + deep + "' failed: No such file or directory\n"))
        << printed;
}

TEST_F(Folders, CreateDirectoryRecursiveMakesMissingParents)
{
    EXPECT_TRUE(CreateDirectoryRecursive(E("a/b/c")));
    EXPECT_TRUE(DirectoryExists(P("a/b/c").c_str()));
    EXPECT_TRUE(CreateDirectoryRecursive(E("a/b/c")));
    // A trailing slash adds no extra level: this makes "a/x" below the "a" left by the earlier
    // calls.
    EXPECT_TRUE(CreateDirectoryRecursive(E("a/x/")));
    EXPECT_TRUE(DirectoryExists(P("a/x").c_str()));

    WriteFile("a/file", "x");
    EXPECT_FALSE(CreateDirectoryRecursive(E("a/file")));
    ::testing::internal::CaptureStdout();
    // Here the file stands in the middle of the path, so no level below it can be made. The output
    // is captured only to keep it out of the test log.
    EXPECT_FALSE(CreateDirectoryRecursive(E("a/file/below/deeper")));
    ::testing::internal::GetCapturedStdout();
    EXPECT_FALSE(DirectoryExists(P("a/file/below").c_str()));
}

TEST_F(Folders, CreateDirectoryRecursiveWithRelativePath)
{
    // The working directory belongs to the whole process. The checks between the two chdir calls
    // are EXPECTs, which don't return early, so the old directory is restored before TearDown
    // deletes the root.
    char previous[4096];
    ASSERT_NE(nullptr, getcwd(previous, sizeof(previous)));
    ASSERT_EQ(0, chdir(m_Root.c_str()));
    // "top" has no separator and so no parent to create, while "rel/inner" has one missing parent.
    EXPECT_TRUE(CreateDirectoryRecursive(EngineString("top")));
    EXPECT_TRUE(CreateDirectoryRecursive(EngineString("rel/inner")));
    ASSERT_EQ(0, chdir(previous));
    EXPECT_TRUE(DirectoryExists(P("top").c_str()));
    EXPECT_TRUE(DirectoryExists(P("rel/inner").c_str()));
}

TEST_F(Folders, MoveFileOrDirectoryMovesFilesAndFolders)
{
    WriteFile("from.txt", "payload");
    EXPECT_TRUE(MoveFileOrDirectory(E("from.txt"), E("to.txt")));
    EXPECT_EQ("payload", ReadFile("to.txt"));
    EXPECT_FALSE(FileExists(P("from.txt").c_str()));

    ASSERT_TRUE(CreateDirectoryRecursive(E("tree/sub")));
    WriteFile("tree/sub/leaf", "leaf");
    EXPECT_TRUE(MoveFileOrDirectory(E("tree"), E("moved")));
    EXPECT_EQ("leaf", ReadFile("moved/sub/leaf"));
    EXPECT_FALSE(DirectoryExists(P("tree").c_str()));
}

TEST_F(Folders, MoveFileOrDirectoryRefusals)
{
    WriteFile("src", "s");
    // Target parent named and missing.
    EXPECT_FALSE(MoveFileOrDirectory(E("src"), E("nowhere/dst")));
    // Target is an existing folder.
    ASSERT_TRUE(CreateDirectory(P("folder").c_str()));
    // An existing folder as target is refused; the source is not moved into it and keeps its
    // contents.
    EXPECT_FALSE(MoveFileOrDirectory(E("src"), E("folder")));
    EXPECT_EQ("s", ReadFile("src"));
    // Missing source.
    EXPECT_FALSE(MoveFileOrDirectory(E("absent"), E("dst")));
}

TEST_F(Folders, CaseOnlyRenameGoesAhead)
{
    ASSERT_TRUE(CreateDirectory(P("Assets").c_str()));
    WriteFile("Assets/x", "x");
    // The refusal of existing targets must not block a rename that changes only letter case. The
    // final check needs a case-sensitive file system, where the old spelling no longer finds the
    // folder.
    EXPECT_TRUE(MoveFileOrDirectory(E("Assets"), E("ASSETS")));
    EXPECT_EQ("x", ReadFile("ASSETS/x"));
    EXPECT_FALSE(DirectoryExists(P("Assets").c_str()));
}

TEST_F(Folders, CopyAndDeleteWholeTrees)
{
    ASSERT_TRUE(CreateDirectoryRecursive(E("src/a/b")));
    WriteFile("src/top", "1");
    WriteFile("src/a/b/deep", "2");
    // The link text is relative, so it resolves beside the link itself: "src/link" reaches
    // "src/top" and its copy reaches "copy/top".
    ASSERT_EQ(0, symlink("top", P("src/link").c_str()));
    EXPECT_TRUE(CopyFileOrDirectory(P("src").c_str(), P("copy").c_str()));
    EXPECT_EQ("1", ReadFile("copy/top"));
    EXPECT_EQ("2", ReadFile("copy/a/b/deep"));
    EXPECT_EQ("1", ReadFile("copy/link"));
    struct stat st;
    // lstat looks at the link itself. stat would follow it and report a regular file, hiding a
    // copy that had replaced the link by its contents.
    ASSERT_EQ(0, lstat(P("copy/link").c_str(), &st));
    EXPECT_TRUE(S_ISLNK(st.st_mode));
    // Never over an existing entry.
    EXPECT_FALSE(CopyFileOrDirectory(P("src").c_str(), P("copy").c_str()));

    EXPECT_TRUE(DeleteFileOrDirectory(P("copy").c_str()));
    EXPECT_FALSE(DirectoryExists(P("copy").c_str()));
    EXPECT_TRUE(FileExists(P("src/top").c_str())); // the link's target is untouched
    // The tree is already gone, and deleting a missing entry reports failure.
    EXPECT_FALSE(DeleteFileOrDirectory(P("copy").c_str()));
}

// A copy of one file keeps its bytes and mode; one that fails says why and
// leaves nothing where it was going.
TEST_F(Folders, CopyRegularFileNamesWhyAFailedCopyFailedAndLeavesNothing)
{
    const std::string big(200000, 'b');
    WriteFile("big", big.c_str());
    // fopen creates files without execute bits, so finding 0750 on the copy shows that the mode
    // came from the source.
    ASSERT_EQ(0, chmod(P("big").c_str(), 0750));
    int error = -1;
    ASSERT_TRUE(CopyRegularFile(P("big").c_str(), P("copy").c_str(), &error));
    EXPECT_EQ(big, ReadFile("copy"));
    struct stat st;
    ASSERT_EQ(0, stat(P("copy").c_str(), &st));
    EXPECT_EQ(0750u, st.st_mode & 0777u);

    ASSERT_TRUE(CreateDirectoryRecursive(E("folder")));
    const struct
    {
        const char* from;
        const char* to;
        int error;
    } cases[] = {{"big", "copy", EEXIST},             // never over an existing entry
                 {"big", "folder", EEXIST},           // a folder standing where the file goes
                 {"big", "missing/copy", ENOENT},     // no parent folder
                 {"folder", "folder-copy", EISDIR},   // only a file is copied
                 {"absent", "absent-copy", ENOENT}};
    for (const auto& c : cases)
    {
        // Reset for each row, as the first two expect the same code and a value left from the row
        // before could pass for a new one.
        error = 0;
        EXPECT_FALSE(CopyRegularFile(P(c.from).c_str(), P(c.to).c_str(), &error)) << c.to;
        EXPECT_EQ(c.error, error) << c.to;
    }
    EXPECT_FALSE(FileExists(P("folder-copy").c_str()));

    // The disk fills part way (a file-size limit here): the half copy goes.
    error = 0;
    bool copied = true;
    {
        // The limit object lives only in this block, so the result variables are declared outside
        // it. 64 * 1024 is 65536 bytes, less than the 200000 of the source, so the copy fails
        // after it has begun writing.
        FileSizeLimit full(64 * 1024);
        ASSERT_TRUE(full.IsActive());
        copied = CopyRegularFile(P("big").c_str(), P("cut").c_str(), &error);
    }
    EXPECT_FALSE(copied);
    EXPECT_EQ(EFBIG, error);
    EXPECT_FALSE(FileExists(P("cut").c_str()));
}

TEST_F(Folders, MoveAcrossFileSystemsCopiesThenDeletes)
{
    struct stat tmpStat, shmStat;
    // Differing st_dev values mean two file systems, which a plain rename cannot cross. Without
    // such a pair the copy-then-delete route would not be exercised, so the test is skipped.
    if (stat("/dev/shm", &shmStat) != 0 || stat(m_Root.c_str(), &tmpStat) != 0 || shmStat.st_dev == tmpStat.st_dev)
        GTEST_SKIP() << "no second file system to move to";
    char pattern[] = "/dev/shm/orvix-move-XXXXXX";
    // mkdtemp replaces the X characters in place, so pattern must be a writable array and holds
    // the real folder name from here on.
    ASSERT_NE(nullptr, mkdtemp(pattern));
    const std::string target = std::string(pattern) + "/tree";
    ASSERT_TRUE(CreateDirectory(P("tree").c_str()));
    WriteFile("tree/f", "data");
    EXPECT_TRUE(MoveFileEntry(P("tree").c_str(), target.c_str()));
    EXPECT_FALSE(DirectoryExists(P("tree").c_str()));
    EXPECT_TRUE(FileExists((target + "/f").c_str()));
    // Best effort on the way out.
    (void)DeleteFileOrDirectory(pattern);
}

TEST_F(Folders, ApplicationFoldersDeriveFromTheContentsPath)
{
    // By default: the folder of the running executable.
    EngineString exeFolder = GetApplicationContentsPath();
    // Relies on the test executable being named orvix_tests_core.
    EXPECT_TRUE(FileExists(S(JoinPath(exeFolder, "orvix_tests_core")).c_str())) << S(exeFolder);

    SetApplicationContentsPath(m_Root.c_str());
    EXPECT_EQ(m_Root, S(GetApplicationContentsPath()));
    EXPECT_EQ(m_Root + "/Data", S(GetAppDataPath()));
    EXPECT_EQ(m_Root + "/Data/Raw", S(GetStreamingAssetsPath()));
    // The override would otherwise stay in force for later tests. The next check confirms that the
    // executable's folder is reported again.
    SetApplicationContentsPath("");
    EXPECT_EQ(S(exeFolder), S(GetApplicationContentsPath()));

    SetDataFolder(P("Data").c_str());
    EXPECT_EQ(P("Data"), S(GetDataFolder()));
    SetDataFolder("");
    EXPECT_EQ("", S(GetDataFolder()));
}

// Platform services that return whatever paths the test has put in the two strings. The test owns
// the object.
class FixedFolders : public PlatformShellServices
{
public:
    EngineString GetDocumentsFolder() override { return EngineString(documents.c_str()); }
    EngineString GetCachesFolder() override { return EngineString(caches.c_str()); }
    std::string documents;
    std::string caches;
};

TEST_F(Folders, PersistentAndCacheFoldersAreCreatedOrEmpty)
{
    EXPECT_EQ("", S(GetPersistentDataPath())); // the default platform names no folder
    EXPECT_EQ("", S(GetTemporaryCachePath()));

    FixedFolders platform;
    platform.documents = P("Documents/Game");
    // "blocked" is created as a file, so "blocked/Caches" can never become a folder. The query
    // must then return an empty path instead of one that cannot be used.
    platform.caches = P("blocked/Caches");
    WriteFile("blocked", "a file where a folder should be");
    GetPlatformShellServicesSlot().Install(&platform);
    // Neither "Documents" nor "Game" exists yet; asking for the path creates both levels.
    EXPECT_EQ(P("Documents/Game"), S(GetPersistentDataPath()));
    EXPECT_TRUE(DirectoryExists(P("Documents/Game").c_str()));
    ::testing::internal::CaptureStdout();
    EXPECT_EQ("", S(GetTemporaryCachePath()));
    ::testing::internal::GetCapturedStdout();
}

TEST(FileTimeStamp, ClearAndFromSeconds)
{
    FileTimeStamp stamp;
    // Nonzero values in all three fields, so a field that the clear missed would show.
    stamp.reserved0 = 7;
    stamp.reserved1 = 8;
    stamp.seconds = 9;
    ClearFileTimeStamp(stamp);
    EXPECT_EQ(0, stamp.reserved0);
    EXPECT_EQ(0, stamp.reserved1);
    EXPECT_EQ(0u, stamp.seconds);
    // Dirtied again to show that setting the seconds also resets the reserved fields.
    stamp.reserved0 = 1;
    FileTimeStampFromSeconds(1700000000u, stamp);
    EXPECT_EQ(0, stamp.reserved0);
    EXPECT_EQ(0, stamp.reserved1);
    EXPECT_EQ(1700000000u, stamp.seconds);
}
} // namespace folder_tests
