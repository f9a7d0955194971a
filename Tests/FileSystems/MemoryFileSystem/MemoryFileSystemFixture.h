#pragma once
// A memory handler of the suite's own (not mounted anywhere) and short ways
// to bind, fill, read and list its paths.
#include <gtest/gtest.h>
#include <string>
#include <vector>
#include "Runtime/FileSystems/FileEntry.h"
#include "Runtime/FileSystems/FileSystemHandler.h"
#include "Runtime/FileSystems/MemoryFileSystem.h"

class MemoryFileSystemTest : public ::testing::Test
{
protected:
    // An entry bound to this suite's handler, whatever the registry mounts.
    FileEntry Entry(const char* path)
    {
        FileEntry entry;
        entry.SetPathText(path);
        fs.Bind(entry);
        return entry;
    }

    // Creates or replaces the file with `bytes`.
    void Put(const char* path, const std::string& bytes)
    {
        FileEntry entry = Entry(path);
        ASSERT_TRUE(fs.Open(entry, kFileWritePermission, 0)) << path;
        uint64_t actual = 0;
        ASSERT_TRUE(fs.Write(entry, bytes.size(), bytes.data(), actual)) << path;
        ASSERT_EQ(bytes.size(), actual);
        ASSERT_TRUE(fs.Close(entry));
    }

    // The whole file, or "<unopened>" when it does not open for reading.
    std::string Get(const char* path)
    {
        FileEntry entry = Entry(path);
        if (!fs.Open(entry, kFileReadPermission, 0))
            return "<unopened>";
        std::string bytes(static_cast<size_t>(fs.Size(entry)), '\0');
        uint64_t actual = 0;
        EXPECT_TRUE(fs.Read(entry, bytes.size(), &bytes[0], actual));
        EXPECT_EQ(bytes.size(), actual);
        EXPECT_TRUE(fs.Close(entry));
        return bytes;
    }

    bool Exists(const char* path) { return fs.Exists(Entry(path)); }
    bool IsDirectory(const char* path) { return fs.IsDirectory(Entry(path)); }

    // Listed paths in listing order; "<failed>" alone when Enumerate fails.
    std::vector<std::string> List(const char* path, bool recursive, uint32_t flags = 0)
    {
        dynamic_array<FileEntryInfo> list;
        uint32_t reserved = 0;
        if (!fs.Enumerate(Entry(path), list, recursive, &reserved, flags))
            return {"<failed>"};
        std::vector<std::string> paths;
        for (size_t i = 0; i < list.size(); ++i)
            paths.push_back(list[i].path);
        return paths;
    }

    MemoryFileSystem fs{"mem:/"};
};

// Bytes that differ from their neighbours and from zero, so a misplaced or
// missing byte shows.
inline std::string Pattern(size_t count, unsigned seed = 1)
{
    std::string bytes(count, '\0');
    for (size_t i = 0; i < count; ++i)
        bytes[i] = static_cast<char>(1 + (i * 131 + seed * 7 + (i >> 8)) % 251);
    return bytes;
}
