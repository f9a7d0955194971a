/*
 * Exercises two ways of working with files through the registry: the File and FileAccessor
 * objects, which hold one entry open between calls, and the free functions that take a path and
 * finish the job in one call. Paths starting with "tst:" go to a handler mounted by the fixture,
 * whose counters and failure switches let a test force failed opens, short writes and failed
 * closes. Paths built with P() lie in a temporary folder on disk. Mounting comes after the base
 * fixture's SetUp and unmounting before its TearDown, so the handler is known to the registry for
 * exactly one test.
 */
#include <gtest/gtest.h>
#include <cerrno>
#include <string>
#include <sys/stat.h>
#include "Runtime/FileSystems/File.h"
#include "Runtime/FileSystems/FileAccessor.h"
#include "Runtime/FileSystems/FileHelpers.h"
#include "Tests/FileSystems/TestHandlers.h"

namespace file_accessor_tests
{
// A test handler mounted under "tst:" for the length of a test.
class AccessorTest : public TempFolderTest
{
protected:
    void SetUp() override
    {
        TempFolderTest::SetUp();
        GetFileSystem().Mount(&m_Handler);
    }
    void TearDown() override
    {
        // The handler is a member of the fixture, so the registry must drop its pointer before the
        // fixture is destroyed.
        GetFileSystem().Unmount(&m_Handler);
        TempFolderTest::TearDown();
    }
    TestMemoryHandler m_Handler{"tst:", "Test"};
};

TEST_F(AccessorTest, FileOpenRetriesOnlyWhenAsked)
{
    m_Handler.failOpen = true;
    File once;
    EXPECT_FALSE(once.Open("tst:/never", kFileReadPermission, kFileFlagNone));
    EXPECT_EQ(1, m_Handler.openAttempts);
    EXPECT_FALSE(once.IsOpen());

    // Reset so that the attempt of the first File is not counted. With the retry flag, a path that
    // keeps failing is tried five times in total, the first attempt included.
    m_Handler.openAttempts = 0;
    File retried;
    EXPECT_FALSE(retried.Open("tst:/never", kFileReadPermission, kFileFlagRetryOpen));
    EXPECT_EQ(5, m_Handler.openAttempts);
    EXPECT_FALSE(retried.IsOpen());
    EXPECT_TRUE(retried.Close()); // nothing open
}

TEST_F(AccessorTest, FileTransfersKeepThePosition)
{
    m_Handler.PutFile("f", "0123456789");
    File file;
    ASSERT_TRUE(file.Open("tst:/f", kFileReadWritePermission));
    EXPECT_TRUE(file.IsOpen());
    EXPECT_STREQ("tst:/f", file.GetPath());
    char buffer[16] = {};
    // ReadAt moves the position as well: offset 3 plus 4 bytes gives 7. The Read that follows
    // starts there and finds only 3 of the 16 bytes it asks for, ending at 10.
    EXPECT_EQ(4u, file.ReadAt(3, buffer, 4));
    EXPECT_EQ(0, memcmp(buffer, "3456", 4));
    EXPECT_EQ(7u, file.GetPosition());
    EXPECT_EQ(3u, file.Read(buffer, 16)); // the accessor's position governs
    EXPECT_EQ(10u, file.GetPosition());
    // Reading past the end delivers nothing, yet the position becomes the offset asked for, 20,
    // and is not pulled back to the length of 10.
    EXPECT_EQ(0u, file.ReadAt(20, buffer, 4));
    EXPECT_EQ(20u, file.GetPosition());

    // "ab" lands on bytes 0 and 1, and the plain Write carries on at 2 with "cd". Read-write mode
    // does not cut the file, so the last six bytes survive.
    EXPECT_TRUE(file.WriteAt(0, "ab", 2));
    EXPECT_EQ(2u, file.GetPosition());
    EXPECT_TRUE(file.Write("cd", 2));
    EXPECT_EQ(4u, file.GetPosition());
    EXPECT_TRUE(file.Close());
    EXPECT_EQ("abcd456789", m_Handler.Data("f"));
    EXPECT_EQ(0, m_Handler.OpenNow("f"));
}

TEST_F(AccessorTest, ShortWriteFailsButAdvances)
{
    // The handler now stores at most 3 bytes per write. A write of 6 therefore returns false with
    // the position at 3, and one of 4 at offset 10 ends at 13: the position tells how much was
    // really written.
    m_Handler.maxWrite = 3;
    File file;
    ASSERT_TRUE(file.Open("tst:/short", kFileWritePermission));
    EXPECT_FALSE(file.Write("abcdef", 6));
    EXPECT_EQ(3u, file.GetPosition());
    EXPECT_FALSE(file.WriteAt(10, "xyzw", 4));
    EXPECT_EQ(13u, file.GetPosition());
}

TEST_F(AccessorTest, FailedCloseIsLoggedWithThePath)
{
    m_Handler.PutFile("c", "c");
    File file;
    ASSERT_TRUE(file.Open("tst:/c", kFileReadPermission));
    m_Handler.failClose = true;
    // The recorder has to exist before Close is called in order to catch its error line. The File
    // counts as closed afterwards even though the handler reported a failure.
    LogRecorder log;
    EXPECT_FALSE(file.Close());
    EXPECT_FALSE(file.IsOpen());
    const std::vector<std::string> errors = log.Errors();
    ASSERT_EQ(1u, errors.size());
    EXPECT_EQ("Closing file tst:/c", errors[0]);
    m_Handler.failClose = false;
}

TEST_F(AccessorTest, ReopeningAFileReleasesTheFirst)
{
    m_Handler.PutFile("a", "a");
    m_Handler.PutFile("b", "b");
    File file;
    ASSERT_TRUE(file.Open("tst:/a", kFileReadPermission));
    // Opening on a File that is already open closes the earlier file first; otherwise the count
    // for "a" would stay at 1.
    ASSERT_TRUE(file.Open("tst:/b", kFileReadPermission));
    EXPECT_EQ(0, m_Handler.OpenNow("a"));
    EXPECT_EQ(1, m_Handler.OpenNow("b"));

    FileAccessor accessor;
    ASSERT_TRUE(accessor.Open("tst:/a", kFileReadPermission));
    ASSERT_TRUE(accessor.Open("tst:/b", kFileReadPermission));
    EXPECT_EQ(0, m_Handler.OpenNow("a"));
    // Two, because the File above still holds "b" while the accessor opens it a second time.
    EXPECT_EQ(2, m_Handler.OpenNow("b"));
}

TEST_F(AccessorTest, AccessorClosesItsEntryWhenItGoesAway)
{
    m_Handler.PutFile("x", "x");
    {
        FileAccessor accessor;
        ASSERT_TRUE(accessor.Open("tst:/x", kFileReadPermission));
        EXPECT_EQ(1, m_Handler.OpenNow("x"));
    }
    // No Close was called; the end of the scope alone has to release the handler's file.
    EXPECT_EQ(0, m_Handler.OpenNow("x"));

    FileAccessor never;
    EXPECT_TRUE(never.Close());
    // Starts at 5 to show that a failed Read still writes the count, setting it to zero.
    uint64_t actual = 5;
    char byte;
    EXPECT_FALSE(never.Read(1, &byte, actual));
    EXPECT_EQ(0u, actual);
    EXPECT_EQ(0u, never.Size());
}

TEST_F(AccessorTest, ReadWholeFileToString)
{
    // The earlier text makes a failed read visible: the caller's string must come through it
    // unchanged.
    EngineString text("previous");
    EXPECT_FALSE(ReadWholeFileToString(text, P("missing").c_str()));
    EXPECT_STREQ("previous", text.c_str());

    // An empty file is a success that replaces the text, which sets it apart from a missing one.
    WriteFile("empty", "");
    EXPECT_TRUE(ReadWholeFileToString(text, P("empty").c_str()));
    EXPECT_STREQ("", text.c_str());

    // The explicit length of 4 keeps the zero byte inside the string. The check below compares
    // data and size, since a C string comparison would stop after "a".
    std::string binary("a\0b\xff", 4);
    WriteFile("binary", binary);
    EXPECT_TRUE(ReadWholeFileToString(text, P("binary").c_str()));
    EXPECT_EQ(binary, std::string(text.data(), text.size()));

    m_Handler.PutFile("m", "memory text");
    EXPECT_TRUE(ReadWholeFileToString(text, "tst:/m"));
    EXPECT_STREQ("memory text", text.c_str());

    // A path that opens nowhere: false, text unchanged.
    text = "kept";
    EXPECT_FALSE(ReadWholeFileToString(text, "/proc/self/nonexistent"));
    EXPECT_STREQ("kept", text.c_str());
}

TEST_F(AccessorTest, WriteWholeFileReportsEveryFailure)
{
    EXPECT_TRUE(WriteWholeFile("hello", 5, P("out").c_str()));
    EXPECT_EQ("hello", ReadFile("out"));
    // A null pointer is accepted together with a length of zero, and the file is still created.
    EXPECT_TRUE(WriteWholeFile(nullptr, 0, P("zero").c_str()));
    EXPECT_EQ("", ReadFile("zero"));

    // Each failure keeps the system's reason, from the open, the write or
    // the close that failed.
    int32_t error = 0;
    EXPECT_FALSE(WriteWholeFile("x", 1, P("no/such/dir/out").c_str(), &error));
    EXPECT_EQ(ENOENT, error);
    ASSERT_EQ(0, mkdir(P("folder").c_str(), 0755)); // a folder standing where the file goes
    error = 0;
    EXPECT_FALSE(WriteWholeFile("x", 1, P("folder").c_str(), &error));
    EXPECT_EQ(EISDIR, error);
    // The bytes are buffered; the failing flush shows only at the close.
    error = 0;
    EXPECT_FALSE(WriteWholeFile("data", 4, "/dev/full", &error));
    EXPECT_EQ(ENOSPC, error);
    // A write larger than the stream's buffer fails at the write itself.
    const std::string big(1 << 20, 'b');
    error = 0;
    EXPECT_FALSE(WriteWholeFile(big.data(), big.size(), "/dev/full", &error));
    EXPECT_EQ(ENOSPC, error);

    m_Handler.maxWrite = 2;
    EXPECT_FALSE(WriteWholeFile("abcd", 4, "tst:/partial"));
    // Lifts the limit again so that the failing close is the only possible cause of the next
    // failure.
    m_Handler.maxWrite = UINT64_MAX;
    m_Handler.failClose = true;
    EXPECT_FALSE(WriteWholeFile("abcd", 4, "tst:/unclosed"));
    m_Handler.failClose = false;
}

TEST_F(AccessorTest, ReadFromFileNeedsTheWholeRange)
{
    WriteFile("ten", "0123456789");
    char buffer[8] = {};
    // Offset 6 plus 4 bytes ends exactly at the length of 10 and succeeds. Offset 8 would need 12
    // bytes, so the call fails instead of reporting a partial read.
    EXPECT_TRUE(ReadFromFile(P("ten").c_str(), buffer, 6, 4));
    EXPECT_EQ(0, memcmp(buffer, "6789", 4));
    EXPECT_FALSE(ReadFromFile(P("ten").c_str(), buffer, 8, 4));
    EXPECT_FALSE(ReadFromFile(P("missing").c_str(), buffer, 0, 1));
    EXPECT_EQ(10u, GetFileLength(P("ten").c_str()));
    // A missing file has length zero too, so a zero does not tell it from an empty file.
    EXPECT_EQ(0u, GetFileLength(P("missing").c_str()));
}

TEST_F(AccessorTest, ExistenceAndCreation)
{
    WriteFile("file", "f");
    EXPECT_FALSE(FileExists(m_Root.c_str()));
    EXPECT_FALSE(DirectoryExists(P("file").c_str()));
    EXPECT_TRUE(FileExists(P("file").c_str()));
    EXPECT_TRUE(DirectoryExists(m_Root.c_str()));

    LogRecorder log;
    // An existing directory counts as success, and neither this call nor the next writes to the
    // console.
    EXPECT_TRUE(CreateDirectory(m_Root.c_str()));
    EXPECT_FALSE(CreateDirectory(P("file").c_str())); // a file in the way: no line
    EXPECT_TRUE(log.ConsoleLines().empty());

    EXPECT_FALSE(CreateDirectory(P("no/such").c_str()));
    const std::vector<std::string> lines = log.ConsoleLines();
    ASSERT_EQ(1u, lines.size());
    // The local handler's error text is empty, so the line ends after the colon.
    EXPECT_EQ("CreateDirectory '" + P("no/such") + "' failed: \n", lines[0]);
}

TEST_F(AccessorTest, ListFolderNamesAndPathQueries)
{
    WriteFile("b", "");
    WriteFile("a", "");
    // The set sorts its names, so "a" comes first although "b" was written first. The names are
    // full paths, not last components.
    std::set<EngineString> names;
    EXPECT_TRUE(ListFolderNames(m_Root.c_str(), names));
    ASSERT_EQ(2u, names.size());
    EXPECT_EQ(P("a"), names.begin()->c_str());
    // A missing folder is not an error here; the call returns true and the names already gathered
    // stay.
    EXPECT_TRUE(ListFolderNames(P("missing").c_str(), names));
    EXPECT_EQ(2u, names.size());

    EXPECT_TRUE(IsAbsolutePath("/x"));
    EXPECT_FALSE(IsAbsolutePath("x"));
    EXPECT_TRUE(IsAbsolutePath("tst:/x")); // the mounted handler calls it absolute
    // The setter returns the former directory, which is put back at the end because the setting
    // belongs to the registry and would outlive this test.
    const EngineString previous = SetCurrentDirectory("/base");
    EXPECT_STREQ("/base/x", PathToAbsolute("x").c_str());
    EXPECT_STREQ("/base", GetCurrentDirectory().c_str());
    ResetCurrentDirectory();
    EXPECT_STREQ("", GetCurrentDirectory().c_str());
    EXPECT_STREQ("x", PathToAbsolute("x").c_str());
    SetCurrentDirectory(previous.c_str());
}
} // namespace file_accessor_tests
