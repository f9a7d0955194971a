#pragma once
#include <cstdint>
#include <vector>
#include "Runtime/Core/Utilities/Strings/EngineString.h"

struct Hash128;

// One element of the script property `index`, in the managed CacheIndex's
// field order: the cache's name, then two 32-bit integers of its record.
struct CacheIndexRecord
{
    EngineString name;
    int32_t bytesUsed; // the used size's low 32 bits
    int32_t expires;   // expiry time, seconds since 1970
};

// The native side of the managed class OrvixEngine.Caching: one function per
// internal call, named as the call. Each creates the caching manager on
// first use. Strings arrive as UTF-8 (null counts as empty).
namespace CachingScriptInterface
{
// Cleans the current cache.
bool CleanCache();
// Cleans the named cache (the current cache's own bookkeeping included when
// it is the one named). Refuses names that are not one folder name.
bool CleanNamedCache(const char* name);
// Kept for scripts; they change nothing.
[[nodiscard]] bool DeleteFromCache(const char* url);
int GetVersionFromCache(const char* url);
bool IsVersionCached(const char* url, const Hash128& version);
bool MarkAsUsed(const char* url, const Hash128& version);
void SetNoBackupFlag(const char* url, const Hash128& version);
void ResetNoBackupFlag(const char* url, const Hash128& version);

void get_index(std::vector<CacheIndexRecord>& out);
// maximum - used of the current cache; the 32-bit forms are the low bits.
int64_t get_spaceFree();
int32_t get_spaceAvailable();
// The used size; the 32-bit form is the low bits.
int64_t get_spaceOccupied();
int32_t get_spaceUsed();
int64_t get_maximumAvailableDiskSpace();
void set_maximumAvailableDiskSpace(int64_t bytes);
int get_expirationDelay();
// Above 12960000 reports "Cache expiration may not be higher then %d" and
// stores 12960000.
void set_expirationDelay(int seconds);
bool get_enabled();
void set_enabled(bool enabled);
bool get_ready();
}
