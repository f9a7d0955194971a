/*
 * Exercises the registry's in-memory handler through the same path helpers, File streams and
 * FileEntry calls that serve disk files. The first test rebuilds the registry by hand to see the
 * handler before it is mounted; the others use a fixture that installs a new, empty handler and
 * mounts it. Paths beginning with "mem:" reach that handler only while it is mounted, so mounting
 * has to come before any access. A temporary disk folder serves as the other end of copies and
 * moves.
 */
#include "Tests/Common/CapturedConsole.h"
#include <gtest/gtest.h>
#include <set>
#include <string>
#include <sys/stat.h>
#include "Runtime/FileSystems/File.h"
#include "Runtime/FileSystems/FileAccessor.h"
#include "Runtime/FileSystems/FileHelpers.h"
#include "Runtime/FileSystems/MemoryFileSystem.h"
#include "Tests/FileSystems/MemoryFileSystem/MemoryFileSystemFixture.h"
#include "Tests/FileSystems/TestHandlers.h"

namespace memory_file_system_registry_tests
{
TEST(RegistryMemoryHandler, TheRegistryMakesItsOwnAndMountsItWhenAskedFor)
{
    // The registry is rebuilt because a handler mounted by an earlier test would make the "Local"
    // check below fail.
    DestroyFileSystem();
    CreateFileSystem();
    FileSystem& registry = GetFileSystem();
    MemoryFileSystem* memory = dynamic_cast<MemoryFileSystem*>(registry.GetMemoryFileSystem());
    ASSERT_NE(nullptr, memory);
    EXPECT_EQ("mem:", memory->GetPrefix());
    EXPECT_STREQ("Memory", memory->GetName());

    // The handler already exists here but is not mounted, so the path still falls to the local
    // handler. After mounting, the same lookup must give the memory handler.
    EXPECT_STREQ("Local", registry.FindHandler("mem:/x")->GetName());
    EXPECT_EQ(memory, registry.MountMemoryFileSystem());
    EXPECT_EQ(memory, registry.FindHandler("mem:/x"));
    EXPECT_TRUE(registry.IsAbsolute("mem:/x"));
    registry.Unmount(memory);
}

// A fresh memory handler in the registry for each test, taken down again;
// a temporary local folder beside it.
class MemoryRegistryTest : public TempFolderTest
{
protected:
    void SetUp() override
    {
        TempFolderTest::SetUp();
        // A new handler replaces the current one, so files left in memory by another test can't be
        // seen. The static_cast below relies on this line having installed a MemoryFileSystem.
        GetFileSystem().SetMemoryFileSystem(new MemoryFileSystem(kMemoryFileSystemPrefix));
        memory = static_cast<MemoryFileSystem*>(GetFileSystem().MountMemoryFileSystem());
        ASSERT_NE(nullptr, memory);
    }
    void TearDown() override
    {
        GetFileSystem().SetMemoryFileSystem(new MemoryFileSystem(kMemoryFileSystemPrefix)); // unmounts ours
        TempFolderTest::TearDown();
    }

    // Asks which handler serves a "mem:" path; the probe file need not exist. Once unmounted, the
    // lookup gives another handler and the comparison fails.
    bool Mounted() { return GetFileSystem().FindHandler("mem:/probe") == memory; }

    MemoryFileSystem* memory = nullptr;
};

TEST_F(MemoryRegistryTest, PathHelpersWorkOnMemoryFiles)
{
    const std::string bytes = Pattern(10000);
    ASSERT_TRUE(WriteWholeFile(bytes.data(), bytes.size(), "mem:/Saves/Slot1.dat"));
    EngineString text;
    // Written as Saves/Slot1.dat and read back in another casing: lookups in memory ignore case.
    ASSERT_TRUE(ReadWholeFileToString(text, "mem:/saves/slot1.DAT"));
    EXPECT_EQ(bytes, std::string(text.data(), text.size()));
    EXPECT_EQ(10000u, GetFileLength("mem:/saves/slot1.dat"));

    char middle[4];
    EXPECT_TRUE(ReadFromFile("mem:/saves/slot1.dat", middle, 5000, 4));
    EXPECT_EQ(bytes.substr(5000, 4), std::string(middle, 4));
    // Only 2 of the 4 bytes exist past 9998 in a file of 10000, and a short read counts as
    // failure.
    EXPECT_FALSE(ReadFromFile("mem:/saves/slot1.dat", middle, 9998, 4));

    EXPECT_TRUE(FileExists("mem:/saves/slot1.dat"));
    EXPECT_FALSE(DirectoryExists("mem:/saves/slot1.dat"));
    EXPECT_FALSE(FileExists("mem:/saves")); // no node: parents are not made
    EXPECT_TRUE(CreateDirectory("mem:/saves"));
    EXPECT_TRUE(DirectoryExists("mem:/saves"));
    EXPECT_FALSE(CreateDirectory("mem:/saves/slot1.dat")); // a file is in the way

    std::set<EngineString> names;
    EXPECT_TRUE(ListFolderNames("mem:/saves", names));
    EXPECT_EQ(1u, names.size());
    // The listing gives the name in lower case, although the file was written with capitals.
    EXPECT_EQ(1u, names.count(EngineString("mem:/saves/slot1.dat")));

    EXPECT_FALSE(ReadWholeFileToString(text, "mem:/missing"));
    // Deleting the directory takes the file below it along.
    EXPECT_TRUE(DeletePath("mem:/saves"));
    EXPECT_FALSE(FileExists("mem:/saves/slot1.dat"));
}

TEST_F(MemoryRegistryTest, AFileOpenForWritingIsInUse)
{
    File file;
    ASSERT_TRUE(file.Open("mem:/stream", kFileWritePermission));
    EXPECT_TRUE(IsPathInUse("mem:/stream"));
    EXPECT_TRUE(file.Write("head", 4));
    // The first write ends at 4 and this one starts at 10, leaving a gap of six bytes. The
    // position follows the write, to 10 + 4 = 14.
    EXPECT_TRUE(file.WriteAt(10, "tail", 4));
    EXPECT_EQ(14u, file.GetPosition());

    File reader;
    {
        // A refused open reports nothing: there was nothing to close.
        CapturedConsole console;
        EXPECT_FALSE(reader.Open("mem:/stream", kFileReadPermission));
        EXPECT_EQ("", console.Text());
    }
    EXPECT_TRUE(file.Close());
    EXPECT_FALSE(IsPathInUse("mem:/stream"));

    ASSERT_TRUE(reader.Open("mem:/stream", kFileReadPermission));
    char bytes[14];
    EXPECT_EQ(14u, reader.Read(bytes, sizeof(bytes)));
    // The explicit length is needed: without it the string would end at the first zero byte, after
    // "head". The gap reads back as zeros, 4 + 6 + 4 = 14 bytes.
    EXPECT_EQ(std::string("head\0\0\0\0\0\0tail", 14), std::string(bytes, 14));
}

TEST_F(MemoryRegistryTest, CopyMovesBytesBetweenMemoryAndLocalFiles)
{
    // With steps of 65536 bytes that is three full ones, 196608 bytes, and a last one of 3392, so
    // a partial final step is covered too.
    const std::string bytes = Pattern(200000); // several 64 KiB steps, many blocks
    WriteFile("local.bin", bytes);

    FileEntry local(P("local.bin").c_str());
    FileEntry inMemory("mem:/copy.bin");
    ASSERT_TRUE(GetFileSystem().Copy(local, inMemory));
    EngineString text;
    ASSERT_TRUE(ReadWholeFileToString(text, "mem:/copy.bin"));
    EXPECT_EQ(bytes, std::string(text.data(), text.size()));

    FileEntry back(P("back.bin").c_str());
    ASSERT_TRUE(GetFileSystem().Copy(inMemory, back));
    EXPECT_EQ(bytes, ReadFile("back.bin"));

    // An empty memory file copies to an empty local file.
    ASSERT_TRUE(WriteWholeFile("", 0, "mem:/empty"));
    FileEntry empty("mem:/empty");
    FileEntry emptyCopy(P("empty").c_str());
    EXPECT_TRUE(GetFileSystem().Copy(empty, emptyCopy));
    // ReadFile gives "<missing>" for an absent file, so an empty string proves that the copy was
    // created.
    EXPECT_EQ("", ReadFile("empty"));

    // Within memory the handler copies nothing, and the destination it
    // could not replace is kept; a move keeps both files.
    ASSERT_TRUE(WriteWholeFile("old", 3, "mem:/other.bin"));
    FileEntry other("mem:/other.bin");
    EXPECT_FALSE(GetFileSystem().Copy(inMemory, other));
    ASSERT_TRUE(ReadWholeFileToString(text, "mem:/other.bin"));
    EXPECT_EQ("old", std::string(text.data(), text.size()));
    EXPECT_FALSE(GetFileSystem().Move(inMemory, other));
    EXPECT_TRUE(FileExists("mem:/copy.bin"));
    EXPECT_TRUE(FileExists("mem:/other.bin"));
    FileEntry fresh("mem:/fresh.bin");
    EXPECT_FALSE(GetFileSystem().Copy(inMemory, fresh));
    // A refused copy must not leave an empty destination behind.
    EXPECT_FALSE(FileExists("mem:/fresh.bin"));
}

TEST_F(MemoryRegistryTest, DirectoryTreesCopyIntoMemoryAndOut)
{
    ASSERT_EQ(0, mkdir(P("tree").c_str(), 0755));
    // mkdir makes one level at a time, so the parent has to come first.
    ASSERT_EQ(0, mkdir(P("tree/sub").c_str(), 0755));
    WriteFile("tree/a", "A");
    WriteFile("tree/sub/b", "B");

    FileEntry source(P("tree").c_str());
    FileEntry destination("mem:/tree");
    ASSERT_TRUE(GetFileSystem().Copy(source, destination));
    EXPECT_TRUE(DirectoryExists("mem:/tree/sub"));
    EngineString text;
    EXPECT_TRUE(ReadWholeFileToString(text, "mem:/tree/sub/b"));
    EXPECT_STREQ("B", text.c_str());

    FileEntry out(P("out").c_str());
    ASSERT_TRUE(GetFileSystem().Copy(destination, out));
    EXPECT_EQ("A", ReadFile("out/a"));
    EXPECT_EQ("B", ReadFile("out/sub/b"));

    // Unlike a plain file write, this makes the missing parent "mem:/made" as well.
    EXPECT_TRUE(GetFileSystem().CreateDirectoryTree("mem:/made/deep"));
    EXPECT_TRUE(DirectoryExists("mem:/made/deep"));
}

TEST_F(MemoryRegistryTest, EmptyingTheHandlerUnmountsItUntilAskedForAgain)
{
    ASSERT_TRUE(WriteWholeFile("1", 1, "mem:/one"));
    // No node is made for "mem:/dir", so once this file goes there is no leftover directory to
    // keep the handler mounted.
    ASSERT_TRUE(WriteWholeFile("2", 1, "mem:/dir/two"));
    EXPECT_TRUE(GetFileSystem().Delete("mem:/one", false));
    // One file is still stored, so the handler stays.
    EXPECT_TRUE(Mounted());

    // Moving the last file out copies it, deletes it and leaves only the root.
    FileEntry last("mem:/dir/two");
    FileEntry moved(P("two").c_str());
    ASSERT_TRUE(GetFileSystem().Move(last, moved));
    EXPECT_EQ("2", ReadFile("two"));
    EXPECT_FALSE(Mounted());
    // Unmounting takes the handler out of path lookup, but the registry keeps the same object and
    // mounts it again below.
    EXPECT_EQ(static_cast<FileSystemHandler*>(memory), GetFileSystem().GetMemoryFileSystem());

    EXPECT_EQ(static_cast<FileSystemHandler*>(memory), GetFileSystem().MountMemoryFileSystem());
    EXPECT_TRUE(Mounted());
    EXPECT_FALSE(FileExists("mem:/dir/two"));
}
} // namespace memory_file_system_registry_tests
