#include <gtest/gtest.h>
#include <string>
#include <thread>
#include <vector>
#include "Runtime/FileSystems/FileAccessor.h"
#include "Tests/FileSystems/MemoryFileSystem/MemoryFileSystemFixture.h"

namespace memory_file_system_handler_tests
{
using Strings = std::vector<std::string>;

// ---------------------------------------------------------------------------
// Paths and keys

TEST_F(MemoryFileSystemTest, KeysDropThePrefixLetterCaseAndStraySlashes)
{
    struct Case
    {
        const char* path;
        const char* key;
    };
    const Case cases[] = {
        {"mem:/Dir/File.bin", "dir/file.bin"},
        {"mem:Dir", "dir"},
        {"mem:/", ""},
        {"mem:", ""},
        {"data/mem:/A", "a"},          // after the first occurrence of the prefix
        {"Plain/Path", "plain/path"},  // no prefix: the whole path
        {"mem://a//b/", "a/b"},        // one node whatever the slashes
        {"mem:/\xC3\x84X", "\xC3\x84x"}, // only ASCII letters change
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.key, fs.GetKey(c.path)) << c.path;
    EXPECT_EQ("mem:", fs.GetPrefix());
}

TEST_F(MemoryFileSystemTest, PathQueries)
{
    EXPECT_STREQ("Memory", fs.GetName());
    EXPECT_TRUE(fs.ClaimsPath("mem:/x"));
    EXPECT_TRUE(fs.ClaimsPath("/data/mem:/x"));
    EXPECT_FALSE(fs.ClaimsPath("/data/x"));
    EXPECT_FALSE(fs.ClaimsPath("MEM:/x"));
    EXPECT_TRUE(fs.IsAbsolute("mem:/x"));
    EXPECT_FALSE(fs.IsAbsolute("/data/mem:/x"));
    EXPECT_STREQ("mem:/a/b", fs.ToAbsolute("a/b").c_str());
    EXPECT_STREQ("mem:/a", fs.ToAbsolute("/a").c_str());

    EXPECT_STREQ("c", fs.GetLastPathComponent("mem:/a/b/c"));
    EXPECT_STREQ("c", fs.GetLastPathComponent("a\\b\\c"));
    EXPECT_STREQ("", fs.GetLastPathComponent("mem:/a/"));
    EXPECT_STREQ("name", fs.GetLastPathComponent("name"));

    FileEntry entry = Entry("mem:/x");
    EXPECT_EQ(&fs, entry.handler);
    EXPECT_EQ(static_cast<FileAccessorHandler*>(&fs), entry.accessorHandler);
    EXPECT_FALSE(fs.IsSymLink(entry));
    EXPECT_FALSE(fs.SetFlags(entry, 1, 1));
    FileEntry target;
    EXPECT_FALSE(fs.ResolveLink(entry, target));
}

TEST_F(MemoryFileSystemTest, ParentDirectoryAnswersWhetherItsNodeExists)
{
    EngineString parent;
    EXPECT_FALSE(fs.GetParentDirectory("mem:/a/b", parent));
    EXPECT_STREQ("mem:/a", parent.c_str());
    FileEntry a = Entry("mem:/A");
    ASSERT_TRUE(fs.CreateAsDirectory(a));
    EXPECT_TRUE(fs.GetParentDirectory("mem:/a/b", parent));

    EXPECT_TRUE(fs.GetParentDirectory("mem:/top", parent)); // "mem:" is the root
    EXPECT_STREQ("mem:", parent.c_str());
    EXPECT_TRUE(fs.GetParentDirectory("bare", parent));
    EXPECT_STREQ("", parent.c_str());
}

TEST_F(MemoryFileSystemTest, PathsDifferingInLetterCaseOrSlashesReachTheSameFile)
{
    Put("mem:/Dir/File.bin", "contents");
    EXPECT_EQ("contents", Get("mem:/dir/FILE.BIN"));
    EXPECT_EQ("contents", Get("mem://dir//file.bin"));
    EXPECT_TRUE(Exists("mem:/DIR/file.bin"));

    FileEntry withSlash = Entry("mem:/folder/");
    ASSERT_TRUE(fs.CreateAsDirectory(withSlash));
    EXPECT_TRUE(IsDirectory("mem:/Folder"));
    FileEntry again = Entry("mem:/folder");
    EXPECT_FALSE(fs.CreateAsDirectory(again)); // the same node
    EXPECT_TRUE(fs.Delete(again, false));
    EXPECT_FALSE(Exists("mem:/folder/"));
}

// ---------------------------------------------------------------------------
// Creating, sizes and metadata

TEST_F(MemoryFileSystemTest, CreateMakesNodesWithoutParentsAndOnlyOnce)
{
    FileEntry file = Entry("mem:/a/b/c");
    EXPECT_TRUE(fs.CreateAsFile(file));
    EXPECT_TRUE(Exists("mem:/a/b/c"));
    EXPECT_FALSE(Exists("mem:/a"));
    EXPECT_FALSE(Exists("mem:/a/b"));
    EXPECT_FALSE(fs.IsDirectory(file));
    EXPECT_EQ(0u, fs.Size(file));
    EXPECT_EQ("", Get("mem:/a/b/c"));
    EXPECT_EQ(static_cast<uint32_t>(MemoryFileSystem::kNodeIdle), fs.GetState("mem:/a/b/c"));

    EXPECT_FALSE(fs.CreateAsFile(file));
    EXPECT_FALSE(fs.CreateAsDirectory(file)); // the key is taken by a file
    FileEntry directory = Entry("mem:/d");
    EXPECT_TRUE(fs.CreateAsDirectory(directory));
    EXPECT_FALSE(fs.CreateAsFile(directory));
    EXPECT_TRUE(fs.IsDirectory(directory));

    // The root exists from the start.
    FileEntry root = Entry("mem:/");
    EXPECT_TRUE(fs.Exists(root));
    EXPECT_TRUE(fs.IsDirectory(root));
    EXPECT_FALSE(fs.CreateAsDirectory(root));
    EXPECT_EQ(0u, fs.GetState("mem:/missing"));
}

TEST_F(MemoryFileSystemTest, SizeComesFromTheOpenFileOrTheStoredContents)
{
    Put("mem:/f", "12345");
    FileEntry stored = Entry("mem:/f");
    EXPECT_EQ(5u, fs.Size(stored));
    EXPECT_EQ(0u, fs.Size(Entry("mem:/missing")));
    EXPECT_EQ(0u, fs.Size(Entry("mem:/")));

    FileEntry open = Entry("mem:/f");
    ASSERT_TRUE(fs.Open(open, kFileReadWritePermission, 0));
    uint64_t actual = 0;
    ASSERT_TRUE(fs.WriteAt(open, 10, 2, "xy", actual));
    EXPECT_EQ(12u, fs.Size(open));
    EXPECT_EQ(12u, fs.Size(stored)); // shared contents
    EXPECT_TRUE(fs.Close(open));

    DateTime time = fs.GetModificationTime(stored);
    EXPECT_EQ(0, time.seconds);
    EXPECT_EQ(0u, time.word0);
    EXPECT_EQ(0, fs.GetModificationTime(Entry("mem:/missing")).seconds);
}

// ---------------------------------------------------------------------------
// Opening

TEST_F(MemoryFileSystemTest, OpenModes)
{
    // Read: only existing files.
    FileEntry missing = Entry("mem:/missing");
    EXPECT_FALSE(fs.Open(missing, kFileReadPermission, 0));
    EXPECT_EQ(nullptr, missing.file);
    EXPECT_EQ(0, missing.error);
    EXPECT_FALSE(Exists("mem:/missing"));

    // Unknown modes fail and make nothing.
    FileEntry unknown = Entry("mem:/unknown");
    EXPECT_FALSE(fs.Open(unknown, 4, 0));
    EXPECT_FALSE(Exists("mem:/unknown"));

    // Read-write creates a missing file and keeps an existing one.
    FileEntry created = Entry("mem:/created");
    ASSERT_TRUE(fs.Open(created, kFileReadWritePermission, 0));
    EXPECT_NE(nullptr, created.file);
    uint64_t actual = 0;
    EXPECT_TRUE(fs.Write(created, 5, "hello", actual));
    EXPECT_TRUE(fs.Close(created));
    EXPECT_EQ(nullptr, created.file);
    FileEntry keep = Entry("mem:/created");
    ASSERT_TRUE(fs.Open(keep, kFileReadWritePermission, 0));
    EXPECT_EQ(0u, fs.Position(keep));
    EXPECT_TRUE(fs.WriteAt(keep, 1, 1, "E", actual));
    EXPECT_TRUE(fs.Close(keep));
    EXPECT_EQ("hEllo", Get("mem:/created"));

    // Append writes after the existing bytes.
    FileEntry append = Entry("mem:/created");
    ASSERT_TRUE(fs.Open(append, kFileAppendPermission, 0));
    EXPECT_EQ(5u, fs.Position(append));
    EXPECT_TRUE(fs.Write(append, 3, "!!!", actual));
    EXPECT_TRUE(fs.Close(append));
    EXPECT_EQ("hEllo!!!", Get("mem:/created"));

    // Write empties the file first.
    FileEntry cut = Entry("mem:/created");
    ASSERT_TRUE(fs.Open(cut, kFileWritePermission, 0));
    EXPECT_EQ(0u, fs.Size(cut));
    EXPECT_TRUE(fs.Close(cut));
    EXPECT_EQ("", Get("mem:/created"));
}

TEST_F(MemoryFileSystemTest, DirectoriesDoNotOpen)
{
    FileEntry directory = Entry("mem:/d");
    ASSERT_TRUE(fs.CreateAsDirectory(directory));
    for (uint32_t mode = kFileReadPermission; mode <= kFileAppendPermission; ++mode)
    {
        EXPECT_FALSE(fs.Open(directory, mode, 0)) << "mode " << mode;
        EXPECT_EQ(nullptr, directory.file);
    }
    EXPECT_TRUE(fs.IsDirectory(directory));
    EXPECT_EQ(static_cast<uint32_t>(MemoryFileSystem::kNodeIdle), fs.GetState("mem:/d"));
    FileEntry root = Entry("mem:/");
    EXPECT_FALSE(fs.Open(root, kFileReadPermission, 0));
}

TEST_F(MemoryFileSystemTest, OperationsOnAnEntryThatIsNotOpenAnswerFalse)
{
    Put("mem:/f", "data");
    FileEntry entry = Entry("mem:/f");
    char buffer[4];
    uint64_t actual = 5;
    EXPECT_FALSE(fs.Read(entry, 4, buffer, actual));
    EXPECT_EQ(0u, actual);
    EXPECT_FALSE(fs.ReadAt(entry, 0, 4, buffer, actual));
    EXPECT_FALSE(fs.Write(entry, 1, "x", actual));
    EXPECT_FALSE(fs.WriteAt(entry, 0, 1, "x", actual));
    EXPECT_FALSE(fs.Seek(entry, 0, kFileSeekBegin));
    EXPECT_EQ(0u, fs.Position(entry));
    EXPECT_FALSE(fs.SetLength(entry, 0));
    EXPECT_FALSE(fs.Close(entry));
    EXPECT_EQ("data", Get("mem:/f"));
}

TEST_F(MemoryFileSystemTest, ModesGateOperationsOnAnOpenEntry)
{
    Put("mem:/f", "data");
    FileEntry reader = Entry("mem:/f");
    ASSERT_TRUE(fs.Open(reader, kFileReadPermission, 0));
    uint64_t actual = 0;
    EXPECT_FALSE(fs.Write(reader, 1, "x", actual));
    EXPECT_FALSE(fs.SetLength(reader, 0));
    EXPECT_TRUE(fs.Close(reader));

    FileEntry writer = Entry("mem:/f");
    ASSERT_TRUE(fs.Open(writer, kFileAppendPermission, 0));
    char buffer[4];
    EXPECT_FALSE(fs.ReadAt(writer, 0, 4, buffer, actual));
    EXPECT_TRUE(fs.SetLength(writer, 2));
    EXPECT_TRUE(fs.Close(writer));
    EXPECT_EQ("da", Get("mem:/f"));
}

TEST_F(MemoryFileSystemTest, OneWriterExcludesReadersAndOtherWriters)
{
    Put("mem:/f", "old");
    FileEntry writer = Entry("mem:/f");
    ASSERT_TRUE(fs.Open(writer, kFileReadWritePermission, 0));
    EXPECT_TRUE(fs.IsLocked(writer));
    EXPECT_EQ(static_cast<uint32_t>(MemoryFileSystem::kNodeOpenForWriting), fs.GetState("mem:/f"));

    FileEntry secondWriter = Entry("mem:/F");
    EXPECT_FALSE(fs.Open(secondWriter, kFileWritePermission, 0));
    FileEntry reader = Entry("mem:/f");
    EXPECT_FALSE(fs.Open(reader, kFileReadPermission, 0));
    EXPECT_EQ(nullptr, reader.file);

    EXPECT_TRUE(fs.Close(writer));
    EXPECT_FALSE(fs.IsLocked(writer));
    EXPECT_EQ(static_cast<uint32_t>(MemoryFileSystem::kNodeIdle), fs.GetState("mem:/f"));
    EXPECT_TRUE(fs.Open(reader, kFileReadPermission, 0));
    EXPECT_TRUE(fs.Open(secondWriter, kFileWritePermission, 0));
    EXPECT_TRUE(fs.Close(reader));
    EXPECT_TRUE(fs.Close(secondWriter));
}

TEST_F(MemoryFileSystemTest, AWriterMayJoinReadersAndTheyShareTheContents)
{
    Put("mem:/f", "abcdef");
    FileEntry first = Entry("mem:/f");
    FileEntry second = Entry("mem:/f");
    ASSERT_TRUE(fs.Open(first, kFileReadPermission, 0));
    ASSERT_TRUE(fs.Open(second, kFileReadPermission, 0));
    EXPECT_EQ(static_cast<uint32_t>(MemoryFileSystem::kNodeOpenForReading), fs.GetState("mem:/f"));
    EXPECT_FALSE(fs.IsLocked(first));

    FileEntry writer = Entry("mem:/f");
    ASSERT_TRUE(fs.Open(writer, kFileReadWritePermission, 0));
    uint64_t actual = 0;
    ASSERT_TRUE(fs.WriteAt(writer, 0, 3, "XYZ", actual));
    char buffer[7] = {};
    EXPECT_TRUE(fs.ReadAt(first, 0, 6, buffer, actual));
    EXPECT_STREQ("XYZdef", buffer);

    // Each open file keeps its own position.
    EXPECT_TRUE(fs.Seek(second, 4, kFileSeekBegin));
    EXPECT_EQ(6u, fs.Position(first));
    EXPECT_EQ(4u, fs.Position(second));
    EXPECT_EQ(3u, fs.Position(writer));

    EXPECT_TRUE(fs.Close(first));
    EXPECT_TRUE(fs.Close(second));
    EXPECT_TRUE(fs.Close(writer));
    EXPECT_EQ(static_cast<uint32_t>(MemoryFileSystem::kNodeIdle), fs.GetState("mem:/f"));
}

TEST_F(MemoryFileSystemTest, TheWriterClosingBeforeAReaderUnlocksTheFile)
{
    // Judged by references alone, the file would count as open for writing
    // until the reader closed too, refusing new readers meanwhile.
    Put("mem:/f", "data");
    FileEntry reader = Entry("mem:/f");
    ASSERT_TRUE(fs.Open(reader, kFileReadPermission, 0));
    FileEntry writer = Entry("mem:/f");
    ASSERT_TRUE(fs.Open(writer, kFileReadWritePermission, 0));
    ASSERT_TRUE(fs.Close(writer));

    EXPECT_FALSE(fs.IsLocked(reader));
    EXPECT_EQ(static_cast<uint32_t>(MemoryFileSystem::kNodeOpenForReading), fs.GetState("mem:/f"));
    FileEntry another = Entry("mem:/f");
    EXPECT_TRUE(fs.Open(another, kFileReadPermission, 0));
    EXPECT_TRUE(fs.Close(another));
    EXPECT_TRUE(fs.Close(reader));
    EXPECT_EQ(static_cast<uint32_t>(MemoryFileSystem::kNodeIdle), fs.GetState("mem:/f"));
}

TEST_F(MemoryFileSystemTest, ReopeningAnOpenEntryClosesItsFirstFile)
{
    Put("mem:/f", "data");
    FileEntry entry = Entry("mem:/f");
    ASSERT_TRUE(fs.Open(entry, kFileReadWritePermission, 0));
    ASSERT_TRUE(fs.Open(entry, kFileReadPermission, 0)); // the entry's own writer is gone
    EXPECT_FALSE(fs.IsLocked(entry));
    EXPECT_TRUE(fs.Close(entry));
    EXPECT_EQ(static_cast<uint32_t>(MemoryFileSystem::kNodeIdle), fs.GetState("mem:/f"));
    FileEntry writer = Entry("mem:/f");
    EXPECT_TRUE(fs.Open(writer, kFileWritePermission, 0));
    EXPECT_TRUE(fs.Close(writer));
}

TEST_F(MemoryFileSystemTest, ADeletedFileStaysReadableWhileOpen)
{
    Put("mem:/f", "old contents");
    FileEntry reader = Entry("mem:/f");
    ASSERT_TRUE(fs.Open(reader, kFileReadPermission, 0));
    FileEntry victim = Entry("mem:/f");
    ASSERT_TRUE(fs.Delete(victim, false));
    EXPECT_FALSE(Exists("mem:/f"));

    // A new file under the same name, held by a writer.
    FileEntry writer = Entry("mem:/f");
    ASSERT_TRUE(fs.Open(writer, kFileWritePermission, 0));
    uint64_t actual = 0;
    ASSERT_TRUE(fs.Write(writer, 3, "new", actual));

    char buffer[13] = {};
    EXPECT_TRUE(fs.ReadAt(reader, 0, 12, buffer, actual));
    EXPECT_STREQ("old contents", buffer);
    EXPECT_EQ(12u, fs.Size(reader));

    // The old reader's close leaves the new file's writer in charge.
    EXPECT_TRUE(fs.Close(reader));
    EXPECT_TRUE(fs.IsLocked(writer));
    FileEntry secondWriter = Entry("mem:/f");
    EXPECT_FALSE(fs.Open(secondWriter, kFileWritePermission, 0));
    EXPECT_TRUE(fs.Close(writer));
    EXPECT_EQ("new", Get("mem:/f"));
}

TEST_F(MemoryFileSystemTest, AccessorsWorkOnTheHandlerDirectly)
{
    FileAccessor writer;
    ASSERT_TRUE(writer.Open(Entry("mem:/acc"), kFileWritePermission));
    const std::string bytes = Pattern(70000);
    uint64_t actual = 0;
    ASSERT_TRUE(writer.Write(bytes.size(), bytes.data(), actual));
    EXPECT_EQ(bytes.size(), actual);
    EXPECT_TRUE(writer.Close());
    EXPECT_EQ(bytes, Get("mem:/acc"));

    FileAccessor reader;
    ASSERT_TRUE(reader.Open(Entry("mem:/acc"), kFileReadPermission));
    EXPECT_EQ(bytes.size(), reader.Size());
    EXPECT_TRUE(reader.Seek(5, kFileSeekEnd));
    char tail[5];
    EXPECT_TRUE(reader.Read(5, tail, actual));
    EXPECT_EQ(bytes.substr(bytes.size() - 5), std::string(tail, 5));
}

// ---------------------------------------------------------------------------
// Deleting

class MemoryTreeTest : public MemoryFileSystemTest
{
protected:
    void SetUp() override
    {
        FileEntry a = Entry("mem:/a");
        ASSERT_TRUE(fs.CreateAsDirectory(a));
        Put("mem:/a/x", "x");
        Put("mem:/a/b/y", "y");
        Put("mem:/ab", "sibling");
        Put("mem:/a.b", "dotted sibling");
    }
};

TEST_F(MemoryTreeTest, DeletingADirectoryNeedsRecursionWhenItHoldsEntries)
{
    FileEntry a = Entry("mem:/a");
    EXPECT_FALSE(fs.Delete(a, false));
    EXPECT_TRUE(Exists("mem:/a/x"));
    EXPECT_TRUE(Exists("mem:/a"));

    EXPECT_TRUE(fs.Delete(a, true));
    EXPECT_FALSE(Exists("mem:/a"));
    EXPECT_FALSE(Exists("mem:/a/x"));
    EXPECT_FALSE(Exists("mem:/a/b/y"));
    EXPECT_EQ("sibling", Get("mem:/ab"));
    EXPECT_EQ("dotted sibling", Get("mem:/a.b"));

    // An empty directory goes without recursion.
    FileEntry empty = Entry("mem:/empty");
    ASSERT_TRUE(fs.CreateAsDirectory(empty));
    EXPECT_TRUE(fs.Delete(empty, false));
}

TEST_F(MemoryTreeTest, WhatCannotBeDeleted)
{
    FileEntry root = Entry("mem:/");
    EXPECT_FALSE(fs.Delete(root, true));
    EXPECT_TRUE(fs.Exists(root));
    FileEntry missing = Entry("mem:/missing");
    EXPECT_FALSE(fs.Delete(missing, true));

    // A file goes without recursion, alone: nodes are not tied to parents,
    // so entries named below it stay.
    Put("mem:/ab/under", "u");
    FileEntry file = Entry("mem:/ab");
    EXPECT_TRUE(fs.Delete(file, false));
    EXPECT_FALSE(Exists("mem:/ab"));
    EXPECT_EQ("u", Get("mem:/ab/under"));

    // Not offered by this handler: the tree stays.
    FileEntry a = Entry("mem:/a");
    EXPECT_FALSE(fs.DeleteRecursive(a));
    EXPECT_TRUE(Exists("mem:/a/x"));
}

TEST_F(MemoryTreeTest, CopyAndMoveWithinMemoryFail)
{
    FileEntry source = Entry("mem:/a/x");
    FileEntry destination = Entry("mem:/copy");
    EXPECT_FALSE(fs.Copy(source, destination));
    EXPECT_FALSE(fs.Move(source, destination));
    EXPECT_FALSE(Exists("mem:/copy"));
    EXPECT_EQ("x", Get("mem:/a/x"));
}

// ---------------------------------------------------------------------------
// Listing

TEST_F(MemoryTreeTest, ListingFollowsKeyOrderAndRecursion)
{
    EXPECT_EQ(Strings({"mem:/a/x"}), List("mem:/a", false));
    EXPECT_EQ(Strings({"mem:/a/b/y", "mem:/a/x"}), List("mem:/a", true));
    EXPECT_EQ(Strings({"mem:/a/x"}), List("mem:/A/", false));

    // The root lists its direct entries, never itself.
    EXPECT_EQ(Strings({"mem:/a", "mem:/a.b", "mem:/ab"}), List("mem:/", false));
    EXPECT_EQ(Strings({"mem:/a", "mem:/a.b", "mem:/a/b/y", "mem:/a/x", "mem:/ab"}), List("mem:", true));

    // A path that is not absolute lists bare keys.
    EXPECT_EQ(Strings({"a/x"}), List("a", false));
    EXPECT_EQ(Strings({"a/b/y", "a/x"}), List("/data/mem:/a", true));

    // Only directories list.
    EXPECT_EQ(Strings({"<failed>"}), List("mem:/missing", false));
    EXPECT_EQ(Strings({"<failed>"}), List("mem:/ab", false));
}

TEST_F(MemoryTreeTest, ListedRecordsDescribeTheirNodes)
{
    dynamic_array<FileEntryInfo> list;
    uint32_t reserved = 0;
    ASSERT_TRUE(fs.Enumerate(Entry("mem:/"), list, false, &reserved, 0));
    ASSERT_EQ(3u, list.size());
    EXPECT_TRUE(list[0].isDirectory);  // a
    EXPECT_FALSE(list[1].isDirectory); // a.b
    for (const FileEntryInfo& info : list)
    {
        EXPECT_FALSE(info.isSymLink);
        EXPECT_FALSE(info.isHidden);
        EXPECT_EQ(0, info.modificationTime.seconds);
    }

    // Appends to what the list holds.
    ASSERT_TRUE(fs.Enumerate(Entry("mem:/a"), list, false, &reserved, 0));
    EXPECT_EQ(4u, list.size());
    EXPECT_EQ(0u, reserved);
}

TEST_F(MemoryTreeTest, FiltersLeaveOutFilesDirectoriesAndDotNames)
{
    Put("mem:/.hidden", "h");
    FileEntry dotDirectory = Entry("mem:/.dir");
    ASSERT_TRUE(fs.CreateAsDirectory(dotDirectory));

    struct Case
    {
        uint32_t flags;
        Strings listed;
    };
    const Case cases[] = {
        {0, {"mem:/.dir", "mem:/.hidden", "mem:/a", "mem:/a.b", "mem:/ab"}},
        {kEnumerateSkipFiles, {"mem:/.dir", "mem:/a"}},
        {kEnumerateSkipDirectories, {"mem:/.hidden", "mem:/a.b", "mem:/ab"}},
        {kEnumerateSkipDotNames, {"mem:/a", "mem:/a.b", "mem:/ab"}},
        // Nothing counts as hidden here.
        {kEnumerateSkipHiddenFiles | kEnumerateSkipHiddenDirectories,
         {"mem:/.dir", "mem:/.hidden", "mem:/a", "mem:/a.b", "mem:/ab"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.listed, List("mem:/", false, c.flags)) << "flags " << c.flags;
}

// ---------------------------------------------------------------------------
// Threads

TEST_F(MemoryFileSystemTest, ThreadsWorkOnTheirOwnFilesAtOnce)
{
    const int kThreads = 4;
    const int kFiles = 25;
    std::vector<std::thread> threads;
    std::vector<int> failures(kThreads, 0);
    for (int t = 0; t < kThreads; ++t)
    {
        threads.emplace_back([this, t, &failures] {
            for (int i = 0; i < kFiles; ++i)
            {
                const std::string path = "mem:/t" + std::to_string(t) + "/f" + std::to_string(i);
                const std::string bytes = Pattern(5000 + i, t);
                FileEntry writer = Entry(path.c_str());
                uint64_t actual = 0;
                if (!fs.Open(writer, kFileWritePermission, 0) || !fs.Write(writer, bytes.size(), bytes.data(), actual) ||
                    !fs.Close(writer))
                    ++failures[t];
                FileEntry reader = Entry(path.c_str());
                std::string back(bytes.size(), '\0');
                if (!fs.Open(reader, kFileReadPermission, 0) || !fs.Read(reader, back.size(), &back[0], actual) ||
                    back != bytes || !fs.Close(reader))
                    ++failures[t];
                if (i % 2 == 0 && !fs.Delete(reader, false))
                    ++failures[t];
            }
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    for (int t = 0; t < kThreads; ++t)
        EXPECT_EQ(0, failures[t]) << "thread " << t;
    EXPECT_EQ(size_t(kThreads) * (kFiles / 2), List("mem:/", true).size());
}
} // namespace memory_file_system_handler_tests
