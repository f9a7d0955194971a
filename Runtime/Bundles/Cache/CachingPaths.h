#pragma once
#include <cstdint>
#include <string_view>
#include "Runtime/Core/Utilities/Strings/EngineString.h"

class Cache;
struct Hash128;

// Where the download cache lives and how its folders are named.
//
// Layout: <Library>/OrvixCache/<cache name>/<entry name>/..., plus
// <Library>/OrvixCache/Temp/<identifier> for downloads under way. With no
// Library folder there is no cache: every path below is empty, so nothing
// ever resolves against the working directory.

// The folder of downloads under way, beside the caches.
constexpr char kTempFolderName[] = "Temp";

// The platform's Library folder joined with "OrvixCache"; empty when the
// platform names no Library folder.
EngineString GetCacheRootPath();

// The root when `relative` is empty and `create` is false; otherwise the root
// joined with `relative`, made with all missing parents when `create` is set.
// Empty when there is no root, when `relative` would leave the root (reported)
// or when the folder cannot be made (a file in the way).
EngineString CacheFolderPath(std::string_view relative, bool create);

// A fresh folder "Temp/<identifier>" under the root, created; empty on failure.
EngineString NewTempFolderPath();

// 16 bytes read as four little-endian 32-bit words, each written as 8
// lower-case hexadecimal digits, most significant first.
EngineString UUIDToHex(const uint8_t bytes[16]);

// The folder name of a URL's bundle in the cache: the SHA-1 (hex) of the URL's
// host (with port) and path, without scheme, user part, query or fragment,
// then, for an application-scoped
// cache, the application's URL, then, for a non-zero version, the version as
// 32 hexadecimal characters.
EngineString CacheEntryNameForURL(const Cache& cache, std::string_view url, const Hash128& version);


// Bytes of every file below the folder; 0 when it is not a folder. Symbolic
// links to folders are not followed.
uint64_t SumFolderSize(const char* path);

// Moves a downloaded folder into place and clears its backup-exclusion flag.
[[nodiscard]] bool MoveIntoCache(const char* source, const char* destination);

// Deletes every entry of the root's "Temp" folder except those whose
// "__lock" file is held (a download still writing there).
void CleanTempFolder();
