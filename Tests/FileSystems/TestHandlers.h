/*
 * Provides a map-backed file system handler, a test fixture with a disk folder and a recorder for
 * log output. In the handler, Open turns a path into a map key and hangs an OpenFile on the entry;
 * reads and writes use it to find the node again, and Close frees it. Tests can fill and inspect
 * the map directly, and make opens, closes or writes misbehave through public fields. The recorder
 * keeps its lines in static storage, shared by all its instances, because the log hooks are plain
 * functions.
 */
#pragma once
// Helpers shared by the file-system suites: a small in-memory handler that
// counts what is asked of it, temporary folders and a log recorder.
#include <gtest/gtest.h>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <string>
#include <vector>
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Logging/LogAssertHooks.h"
#include "Runtime/FileSystems/FileEntry.h"
#include "Runtime/FileSystems/FileSystem.h"
#include "Runtime/FileSystems/FileSystemHandler.h"
#include "Tests/Common/TestTempFolder.h"

// Files and directories kept in a map under a prefix ("mem:" by default);
// paths are keyed by the text after the prefix without leading '/'. The
// empty key is the root directory. Safe to call from several threads.
class TestMemoryHandler : public FileSystemHandler
{
public:
    struct Node
    {
        bool directory = false;
        std::string data;
    };
    // State of one successful open, owned by the entry through entry.file until Close deletes it.
    // It holds the key and not a node pointer, so reads and writes look the node up each time.
    struct OpenFile
    {
        std::string key;
        uint64_t position = 0;
        // 0 reads an existing file, 1 empties it, 2 keeps its content and starts at the front, 3
        // starts at the end. Modes 1 to 3 create a missing file.
        uint32_t mode = 0;
    };

    explicit TestMemoryHandler(const char* prefix = "mem:", const char* name = "Memory")
        : m_Prefix(prefix), m_Name(name)
    {
        // The root must exist from the start, or Enumerate would refuse to list an empty handler.
        m_Nodes[""].directory = true;
    }

    // Knobs and counters for tests.
    bool failOpen = false;
    // Close still frees the handle and counts it; just the result turns false.
    bool failClose = false;
    // With a limit of 3, a Write of 10 bytes stores 3, sets actual to 3 and still returns true, so
    // the caller has to notice the short write itself.
    uint64_t maxWrite = UINT64_MAX; // writes move at most this many bytes
    // Counts refused opens too, unlike Opens().
    int openAttempts = 0;

    // "mem:/a/b" becomes "a/b", and both "mem:" and "mem:/" become the empty root key. The prefix
    // may stand anywhere, as in ClaimsPath: "/data/mem:/a" gives "a". Text without the prefix just
    // loses its leading slashes.
    std::string Key(const char* path) const
    {
        std::string text(path);
        size_t at = text.find(m_Prefix);
        std::string rest = at == std::string::npos ? text : text.substr(at + m_Prefix.size());
        size_t first = rest.find_first_not_of('/');
        return first == std::string::npos ? std::string() : rest.substr(first);
    }
    std::string PathOf(const std::string& key) const { return m_Prefix + "/" + key; }

    // Takes a key, not a path, and replaces any node already there. Parents are not made, so a
    // test that wants to list them adds them with PutDirectory.
    void PutFile(const std::string& key, const std::string& data)
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        m_Nodes[key] = Node{false, data};
    }
    void PutDirectory(const std::string& key)
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        m_Nodes[key] = Node{true, std::string()};
    }
    bool Has(const std::string& key)
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        return m_Nodes.count(key) != 0;
    }
    // The marker tells a missing node from an empty file; a directory put here by PutDirectory
    // gives an empty string.
    std::string Data(const std::string& key)
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        auto it = m_Nodes.find(key);
        return it == m_Nodes.end() ? "<missing>" : it->second.data;
    }
    int Opens(const std::string& key)
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        return m_Opens[key];
    }
    int Closes(const std::string& key)
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        return m_Closes[key];
    }
    // Three opens and two closes give 1; zero means that each successful open has been closed.
    int OpenNow(const std::string& key) { return Opens(key) - Closes(key); }

    bool Open(FileEntry& entry, uint32_t mode, uint32_t) override
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        ++openAttempts;
        // Set before the checks, so a refused open also leaves the entry bound to this handler,
        // with a null file.
        entry.handler = this;
        entry.accessorHandler = this;
        entry.file = nullptr;
        if (failOpen || mode > 3)
            return false;
        const std::string key = Key(entry.path);
        auto it = m_Nodes.find(key);
        if (mode == 0 && (it == m_Nodes.end() || it->second.directory))
            return false;
        if (it == m_Nodes.end())
            it = m_Nodes.emplace(key, Node()).first;
        if (mode == 1)
            it->second.data.clear();
        OpenFile* file = new OpenFile();
        file->key = key;
        file->mode = mode;
        if (mode == 3)
            file->position = it->second.data.size();
        entry.file = file;
        ++m_Opens[key];
        return true;
    }
    bool ReadAt(FileEntry& entry, uint64_t position, uint64_t count, void* buffer, uint64_t& actual) override
    {
        OpenFile* file = static_cast<OpenFile*>(entry.file);
        actual = 0;
        if (file == nullptr)
            return false;
        // The position moves for good: after reading 4 bytes at 5, a plain Read goes on from 9.
        file->position = position;
        return Read(entry, count, buffer, actual);
    }
    bool Read(FileEntry& entry, uint64_t count, void* buffer, uint64_t& actual) override
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        OpenFile* file = static_cast<OpenFile*>(entry.file);
        actual = 0;
        if (file == nullptr)
            return false;
        const std::string& data = m_Nodes[file->key].data;
        // Keeps the unsigned subtraction from wrapping when the position lies past the end.
        // Reading there succeeds with actual 0; with 10 bytes stored, asking for 4 at position 8
        // gives 2.
        if (file->position < data.size())
        {
            actual = std::min<uint64_t>(count, data.size() - file->position);
            memcpy(buffer, data.data() + file->position, static_cast<size_t>(actual));
        }
        file->position += actual;
        return true;
    }
    bool WriteAt(FileEntry& entry, uint64_t position, uint64_t count, const void* data, uint64_t& actual) override
    {
        OpenFile* file = static_cast<OpenFile*>(entry.file);
        actual = 0;
        if (file == nullptr)
            return false;
        file->position = position;
        return Write(entry, count, data, actual);
    }
    bool Write(FileEntry& entry, uint64_t count, const void* source, uint64_t& actual) override
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        OpenFile* file = static_cast<OpenFile*>(entry.file);
        actual = 0;
        if (file == nullptr || file->mode == 0)
            return false;
        std::string& data = m_Nodes[file->key].data;
        actual = std::min(count, maxWrite);
        // The data must grow before the memcpy, and resize fills any gap with zeros: 4 bytes
        // written at 10 into a 4-byte file make it 14 long, with zeros at 4 to 9. A write inside
        // the file keeps what follows it.
        if (data.size() < file->position + actual)
            data.resize(static_cast<size_t>(file->position + actual));
        memcpy(&data[static_cast<size_t>(file->position)], source, static_cast<size_t>(actual));
        file->position += actual;
        return true;
    }
    bool Close(FileEntry& entry) override
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        OpenFile* file = static_cast<OpenFile*>(entry.file);
        // Closing an entry without a handle is not an error and leaves the close count alone.
        if (file == nullptr)
            return !failClose;
        ++m_Closes[file->key];
        delete file;
        entry.file = nullptr;
        return !failClose;
    }
    // The origin argument is ignored, so the offset counts from the start of the file.
    bool Seek(FileEntry& entry, int64_t offset, uint32_t) override
    {
        OpenFile* file = static_cast<OpenFile*>(entry.file);
        if (file == nullptr)
            return false;
        file->position = static_cast<uint64_t>(offset);
        return true;
    }
    uint64_t Position(FileEntry& entry) override
    {
        OpenFile* file = static_cast<OpenFile*>(entry.file);
        return file != nullptr ? file->position : 0;
    }
    bool SetLength(FileEntry&, uint64_t) override { return false; }
    // Looks the node up by path, so the entry need not be open. Missing files and directories both
    // give 0.
    uint64_t Size(const FileEntry& entry) override
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        auto it = m_Nodes.find(Key(entry.path));
        return it == m_Nodes.end() || it->second.directory ? 0 : it->second.data.size();
    }

    bool ClaimsPath(const char* path) override { return strstr(path, m_Prefix.c_str()) != nullptr; }
    EngineString ToAbsolute(const char* path) override { return EngineString((m_Prefix + "/" + path).c_str()); }
    bool IsAbsolute(const char* path) override { return strncmp(path, m_Prefix.c_str(), m_Prefix.size()) == 0; }
    void Bind(FileEntry& entry) override
    {
        entry.handler = this;
        entry.accessorHandler = this;
    }
    void Unbind(FileEntry&) override {}
    const char* GetName() const override { return m_Name.c_str(); }
    // "mem:/a/b" gives "mem:/a"; a path without a slash gives an empty parent and still succeeds.
    bool GetParentDirectory(const char* path, EngineString& parent) override
    {
        const char* slash = strrchr(path, '/');
        parent = slash != nullptr ? EngineString(path, static_cast<size_t>(slash - path)) : EngineString();
        return true;
    }
    // The result points into the given path and lives no longer than it does.
    const char* GetLastPathComponent(const char* path) override
    {
        const char* slash = strrchr(path, '/');
        return slash != nullptr ? slash + 1 : path;
    }
    bool IsDirectory(const FileEntry& entry) override
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        auto it = m_Nodes.find(Key(entry.path));
        return it != m_Nodes.end() && it->second.directory;
    }
    bool IsSymLink(const FileEntry&) override { return false; }
    DateTime GetModificationTime(const FileEntry&) override { return ClearedDateTime(); }
    bool IsLocked(const FileEntry&) override { return false; }
    bool SetFlags(FileEntry&, uint32_t, uint32_t) override { return false; }
    bool CreateAsFile(FileEntry& entry) override
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        // emplace inserts nothing when the key is taken, so creating over an existing file or
        // directory returns false and keeps its content.
        return m_Nodes.emplace(Key(entry.path), Node()).second;
    }
    bool CreateAsDirectory(FileEntry& entry) override
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        return m_Nodes.emplace(Key(entry.path), Node{true, std::string()}).second;
    }
    bool Delete(FileEntry& entry, bool recursive) override
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        const std::string key = Key(entry.path);
        auto it = m_Nodes.find(key);
        // The root can't be deleted, which keeps the node made by the constructor in place.
        if (key.empty() || it == m_Nodes.end())
            return false;
        // The added slash keeps siblings apart: deleting "a" takes "a/b" but not "ab".
        const std::string below = key + "/";
        // Collected first and erased afterwards, because erasing a node inside the range loop
        // would invalidate its iterator.
        std::vector<std::string> children;
        for (auto& node : m_Nodes)
            if (node.first.compare(0, below.size(), below) == 0)
                children.push_back(node.first);
        // Checked before anything is erased, so a refused delete leaves the tree whole.
        if (!children.empty() && !recursive)
            return false;
        for (auto& child : children)
            m_Nodes.erase(child);
        m_Nodes.erase(key);
        return true;
    }
    bool ResolveLink(const FileEntry&, FileEntry&) override { return false; }
    bool Copy(FileEntry&, FileEntry&) override { return false; }
    bool Enumerate(const FileEntry& entry, dynamic_array<FileEntryInfo>& list, bool recursive, uint32_t*,
                   uint32_t flags) override
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        std::string key = Key(entry.path);
        // "mem:/a/" gives the key "a/", while directories are stored as "a".
        if (!key.empty() && key.back() == '/')
            key.pop_back();
        if (m_Nodes.count(key) == 0)
            return false;
        // For the root this is empty and matches each key; the root's own entry is skipped in the
        // loop.
        const std::string below = key.empty() ? std::string() : key + "/";
        for (auto& node : m_Nodes)
        {
            if (node.first.empty() || node.first.compare(0, below.size(), below) != 0 || node.first == key)
                continue;
            // A further slash marks a deeper level: listing "a" without recursion keeps "a/b" and
            // skips "a/b/c".
            if (!recursive && node.first.find('/', below.size()) != std::string::npos)
                continue;
            // The entry is filled in first because the filter judges the finished info; a rejected
            // one is taken off again. Entries are appended in key order, so a directory comes
            // before its content.
            FileEntryInfo& info = list.push_back();
            snprintf(info.path, sizeof(info.path), "%s", PathOf(node.first).c_str());
            info.isDirectory = node.second.directory;
            info.isSymLink = false;
            info.isHidden = false;
            info.modificationTime = ClearedDateTime();
            if (IsLeftOutByEnumerateFlags(info, flags))
                list.pop_back();
        }
        return true;
    }
    bool Exists(const FileEntry& entry) override
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        return m_Nodes.count(Key(entry.path)) != 0;
    }

private:
    std::string m_Prefix;
    std::string m_Name;
    // Not recursive: a method that holds it must not call another that locks. ReadAt and WriteAt
    // therefore leave the locking to Read and Write.
    std::mutex m_Mutex;
    std::map<std::string, Node> m_Nodes;
    // Counted per key and apart from the nodes, so the counts outlast a deleted file.
    std::map<std::string, int> m_Opens;
    std::map<std::string, int> m_Closes;
};

// A fresh temporary folder for each test, removed afterwards; the current
// directory is restored.
class TempFolderTest : public ::testing::Test
{
protected:
    // A derived fixture that overrides this has to call it first, since P() and the file helpers
    // build on m_Root.
    void SetUp() override
    {
        m_Root = MakeTestTempFolder("orvix-fs-");
        ASSERT_FALSE(m_Root.empty());
        m_SavedCurrentDirectory = GetFileSystem().GetCurrentDirectory().c_str();
    }
    void TearDown() override
    {
        // Restored before the folder is removed, as a test may have made that folder the current
        // one.
        GetFileSystem().SetCurrentDirectory(m_SavedCurrentDirectory.c_str());
        // The helper's result is empty on success; anything else is shown with the folder's path.
        ASSERT_EQ("", RemoveTestFolder(m_Root)) << m_Root;
    }
    std::string P(const std::string& relative) const { return m_Root + "/" + relative; }
    void WriteFile(const std::string& relative, const std::string& text) const
    {
        // fopen makes no directories, so the parent must exist. Binary mode keeps the bytes as
        // given.
        FILE* f = fopen(P(relative).c_str(), "wb");
        ASSERT_NE(nullptr, f);
        fwrite(text.data(), 1, text.size(), f);
        fclose(f);
    }
    std::string ReadFile(const std::string& relative) const
    {
        FILE* f = fopen(P(relative).c_str(), "rb");
        if (f == nullptr)
            return "<missing>";
        std::string text;
        char buffer[4096];
        size_t n;
        // Appending by count keeps zero bytes in the data.
        while ((n = fread(buffer, 1, sizeof(buffer), f)) > 0)
            text.append(buffer, n);
        fclose(f);
        return text;
    }

    std::string m_Root;
    std::string m_SavedCurrentDirectory;
};

// Records logged messages and console lines while it lives.
class LogRecorder
{
public:
    LogRecorder()
    {
        std::lock_guard<std::mutex> lock(Mutex());
        // The storage outlives each recorder, so lines from an earlier one have to go before the
        // hooks are set.
        Messages().clear();
        Console().clear();
        SetLogMessageHook(OnMessage, true);
        SetConsolePrintHook(OnConsole);
    }
    // Clears the hooks whoever set them, so recorders must not overlap: the first to end would
    // silence the other.
    ~LogRecorder()
    {
        SetLogMessageHook(nullptr, false);
        SetConsolePrintHook(nullptr);
    }
    // Returns a copy made under the lock, so a test can look through it while other threads go on
    // logging.
    std::vector<std::string> Errors()
    {
        std::lock_guard<std::mutex> lock(Mutex());
        return Messages();
    }
    std::vector<std::string> ConsoleLines()
    {
        std::lock_guard<std::mutex> lock(Mutex());
        return Console();
    }

private:
    // The hooks get no pointer to a recorder, so they reach the lock and the lists through static
    // functions. Each object is built on first use.
    static std::mutex& Mutex()
    {
        static std::mutex s_Mutex;
        return s_Mutex;
    }
    static std::vector<std::string>& Messages()
    {
        static std::vector<std::string> s_Messages;
        return s_Messages;
    }
    static std::vector<std::string>& Console()
    {
        static std::vector<std::string> s_Console;
        return s_Console;
    }
    static void OnMessage(const EngineString& message, const EngineString&, LogType type)
    {
        // Warnings and plain messages are dropped, so Errors() holds errors alone.
        if (type != kLogTypeError)
            return;
        std::lock_guard<std::mutex> lock(Mutex());
        Messages().push_back(message.c_str());
    }
    static int OnConsole(LogType, const char* format, va_list args)
    {
        char buffer[4096];
        // Longer lines are cut to 4095 characters and the terminator. Formatting needs no shared
        // state and is done before taking the lock.
        vsnprintf(buffer, sizeof(buffer), format, args);
        std::lock_guard<std::mutex> lock(Mutex());
        Console().push_back(buffer);
        return 0; // handled: keep the test output clean
    }
};
