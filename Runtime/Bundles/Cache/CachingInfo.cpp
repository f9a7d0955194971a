#include "Runtime/Bundles/Cache/CachingInfo.h"
#include <cinttypes>
#include <climits>
#include "Runtime/Bundles/Cache/CachingPaths.h"
#include "Runtime/Containers/FileStream.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Threads/Mutex.h"
#include "Runtime/Core/Utilities/Files/Folders.h"
#include "Runtime/Core/Utilities/Files/PathNameUtility.h"
#include "Runtime/Core/Utilities/Strings/Word.h"
#include "Runtime/FileSystems/File.h"
#include "Runtime/FileSystems/FileHelpers.h"
#include "Runtime/FileSystems/FileSystemHandler.h"

const char kCacheInfoFileName[] = "__info";

namespace
{
// Open flags of the info writers: bit 0x2 retries a failed open.
const uint32_t kInfoFileOpenFlags = 3;
// Attribute flags given to every info file: 8 excludes it from backups.
const uint32_t kInfoFileAttributeFlags = 10;

// Two index readers (the current cache and the cache list's copy of it) may
// rewrite the same cache info at once; a "wb" open of one would cut the
// other's text short.
Mutex s_InfoWriteMutex;

// Whole-line decimal integer with an optional '-'; false on anything else
// or on overflow.
bool ParseInteger(const EngineString& line, int64_t& value)
{
    size_t at = 0;
    bool negative = false;
    if (at < line.size() && line[at] == '-')
    {
        negative = true;
        ++at;
    }
    if (at == line.size())
        return false;
    uint64_t magnitude = 0;
    for (; at < line.size(); ++at)
    {
        const char c = line[at];
        if (c < '0' || c > '9')
            return false;
        const uint64_t digit = uint64_t(c - '0');
        if (magnitude > (uint64_t(INT64_MAX) - digit) / 10u)
            return false;
        magnitude = magnitude * 10u + digit;
    }
    value = negative ? -int64_t(magnitude) : int64_t(magnitude);
    return true;
}

std::vector<EngineString> SplitLines(std::string_view text)
{
    return SplitText(text.data(), text.size(), '\n');
}
}

EngineString FormatBundleInfo(const CacheFileNameArray& names, int64_t time)
{
    EngineString text = Format("-1\n%" PRId64 "\n%zu\n", time, names.size());
    for (const EngineString& name : names)
    {
        text += name;
        text += '\n';
    }
    return text;
}

bool ParseBundleInfo(std::string_view text, int64_t* time, CacheFileNameArray* names, EngineString& error)
{
    const std::vector<EngineString> lines = SplitLines(text);
    if (lines.size() < 3)
    {
        error = "it has fewer than three lines";
        return false;
    }
    int64_t marker = 0;
    if (!ParseInteger(lines[0], marker) || marker >= 0)
    {
        error = "its first line is not a negative number";
        return false;
    }
    int64_t lastUse = 0;
    if (!ParseInteger(lines[1], lastUse))
    {
        error = "its time of last use is not a number";
        return false;
    }
    if (time != nullptr)
        *time = lastUse;
    int64_t count = 0;
    if (!ParseInteger(lines[2], count))
    {
        error = "its file count is not a number";
        return false;
    }
    if (names == nullptr)
        return true;

    // The count is checked against the lines present before anything is
    // sized by it: a damaged count must not become a huge allocation.
    const size_t available = lines.size() - 3;
    if (count <= 0)
    {
        error = count == 0 ? "it lists no files" : "its file count is negative";
        return false;
    }
    if (uint64_t(count) > available)
    {
        error = Format("it announces %" PRId64 " files but lists %zu", count, available);
        return false;
    }
    names->clear();
    names->reserve(size_t(count));
    for (size_t i = 0; i < size_t(count); ++i)
    {
        const EngineString& name = lines[3 + i];
        if (!IsContainedRelativePath(name))
        {
            error = Format("the file name on line %zu leaves the entry folder", 4 + i);
            names->clear();
            return false;
        }
        names->push_back(name);
    }
    return true;
}

// The text is written beside the cache, in a temporary folder of its own,
// and replaces the info only once it is complete. Rewritten in place, a
// write that fails on a full disk would leave the info cut short, and an
// entry whose file list is lost is lost to the cache with all its files.
// (A temporary name inside the entry folder could be one of the bundle's
// own file names.)
size_t WriteInfoFile(const char* folder, const EngineString& text)
{
    const EngineString path = JoinPath(folder, kCacheInfoFileName);
    MutexAutoLock lock(s_InfoWriteMutex);
    const EngineString staging = NewTempFolderPath();
    if (staging.empty())
        return 0;
    // Held open like a download's, so that cleaning the temporary folders
    // meanwhile leaves this one alone.
    File folderLock;
    // Marks the folder as being written; nothing depends on the open succeeding.
    (void)folderLock.Open(JoinPath(staging, kCacheLockFileName).c_str(), kFileWritePermission);
    const EngineString staged = JoinPath(staging, kCacheInfoFileName);
    File file;
    bool complete = false;
    if (file.Open(staged.c_str(), kFileWritePermission, kInfoFileOpenFlags))
    {
        const bool written = file.Write(text.data(), text.size());
        // The close flushes: a full disk often shows only there.
        const bool closed = file.Close();
        complete = written && closed && MoveFileOrDirectory(staged, path);
    }
    // An empty lock file: Close logs its own failure and nothing is lost.
    (void)folderLock.Close();
    // Best effort: a staging folder left behind is cleared at the next clean-up.
    (void)DeletePath(staging.c_str());
    if (!complete)
        return 0;
    SetPathFlags(path.c_str(), kInfoFileAttributeFlags, kInfoFileAttributeFlags);
    return text.size();
}

size_t WriteBundleInfo(const char* folder, const CacheFileNameArray& names, int64_t time)
{
    return WriteInfoFile(folder, FormatBundleInfo(names, time));
}

bool ReadBundleInfo(const char* folder, int64_t* time, CacheFileNameArray* names)
{
    const EngineString path = JoinPath(folder, kCacheInfoFileName);
    EngineString text;
    if (!ReadWholeFileToString(text, path.c_str()))
        return false;
    EngineString error;
    if (ParseBundleInfo(text, time, names, error))
        return true;
    ErrorString(Format("The cache entry info file '%s' is damaged: %s.", path.c_str(), error.c_str()).c_str());
    return false;
}

EngineString FormatCacheInfo(int64_t expiryTime, int64_t oldestUseTime)
{
    const unsigned long long expiry = expiryTime > 0 ? (unsigned long long)expiryTime : 0ull;
    const unsigned long long oldest = oldestUseTime > 0 ? (unsigned long long)oldestUseTime : 0ull;
    return Format("%llu\n%d\n%llu\n", expiry, 1, oldest);
}

bool ParseCacheInfo(std::string_view text, int64_t& expiryTime, EngineString& error)
{
    const std::vector<EngineString> lines = SplitLines(text);
    if (lines.empty())
    {
        error = "it is empty";
        return false;
    }
    int64_t expiry = 0;
    if (!ParseInteger(lines[0], expiry) || expiry < 0)
    {
        error = "its expiry time is not a number";
        return false;
    }
    expiryTime = expiry;
    if (lines.size() == 1)
        return true;
    int64_t format = 0;
    if (!ParseInteger(lines[1], format) || format <= 0)
    {
        error = "its format number is not a positive number";
        return false;
    }
    if (lines.size() < 3)
    {
        error = "it ends before the time of the oldest use";
        return false;
    }
    return true;
}

bool ReadCacheInfo(const char* folder, int64_t& expiryTime)
{
    const EngineString path = JoinPath(folder, kCacheInfoFileName);
    EngineString text;
    if (!ReadWholeFileToString(text, path.c_str()))
        return false;
    EngineString error;
    if (ParseCacheInfo(text, expiryTime, error))
        return true;
    ErrorString(Format("The cache info file '%s' is damaged: %s.", path.c_str(), error.c_str()).c_str());
    return false;
}
