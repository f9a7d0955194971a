#pragma once
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>
#include "Runtime/Core/Allocator/STLAllocator.h"
#include "Runtime/Core/Utilities/Strings/EngineString.h"

// The two "__info" text files of the download cache.
//
// Entry info, in each entry folder: "-1", the last use (seconds since 1970),
// the number of files and one line per file name (relative to the folder),
// each line ended by "\n".
//
// Cache info, in each cache folder: the cache's expiry time (seconds since
// 1970), the format number 1 and the last use of the least recently used
// entry (0 without entries), each line ended by "\n".
//
// Readers split at "\n" and drop empty lines. Numbers must be whole decimal
// integers; listed file names must stay inside the entry folder
// (IsContainedRelativePath). A missing file is a plain "not there" (false, no
// report); a file that exists but breaks these rules is reported as damaged.

typedef std::vector<EngineString, stl_allocator<EngineString, kMemFile> > CacheFileNameArray;

extern const char kCacheInfoFileName[]; // "__info"

EngineString FormatBundleInfo(const CacheFileNameArray& names, int64_t time);
// Either output may be null. With names wanted the count must lie between 1
// and the number of lines that follow: an entry without files holds no
// bundle. On failure `error` says why and the outputs may be partly written.
[[nodiscard]] bool ParseBundleInfo(std::string_view text, int64_t* time, CacheFileNameArray* names, EngineString& error);

// Writes the entry info into the folder; the bytes of the text, 0 on failure.
size_t WriteBundleInfo(const char* folder, const CacheFileNameArray& names, int64_t time);
// Reads the folder's entry info; either output may be null.
[[nodiscard]] bool ReadBundleInfo(const char* folder, int64_t* time, CacheFileNameArray* names);

EngineString FormatCacheInfo(int64_t expiryTime, int64_t oldestUseTime);
// `expiryTime` takes the first line whenever it is a number, even when the
// rest is damaged (the answer is then false).
[[nodiscard]] bool ParseCacheInfo(std::string_view text, int64_t& expiryTime, EngineString& error);
[[nodiscard]] bool ReadCacheInfo(const char* folder, int64_t& expiryTime);

// Writes `text` as the folder's "__info": opened with retries, flagged as
// excluded from backup, closed. The bytes of the text, 0 on failure. Writers
// of one file are serialised.
size_t WriteInfoFile(const char* folder, const EngineString& text);
