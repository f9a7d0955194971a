#pragma once
#include <cstdint>
#include "Runtime/Core/Utilities/Strings/EngineString.h"

// The application's standard folders and a few file helpers.

// The application folder (the one that holds "Data"); see FileSystemServices.h.
EngineString GetApplicationContentsPath();
// The application folder joined with "Data".
EngineString GetAppDataPath();
// The data path joined with "Raw".
EngineString GetStreamingAssetsPath();
// The platform's documents / caches folder when it names one and the folder
// exists or can be created; an empty text otherwise.
EngineString GetPersistentDataPath();
EngineString GetTemporaryCachePath();

// Creates the folder and any missing parents. True when the folder exists
// at the end; false when a file stands in the way or creation failed.
[[nodiscard]] bool CreateDirectoryRecursive(const EngineString& path);

// Renames or moves a file or folder. False when the target's parent folder
// is named and missing, or when the target is an existing folder (unless the
// move only changes letter case).
[[nodiscard]] bool MoveFileOrDirectory(const EngineString& from, const EngineString& to);

// Time stamp record of the file-system handlers: two 16-bit fields that this
// platform keeps zero, then whole seconds.
struct FileTimeStamp
{
    uint16_t reserved0;
    uint16_t reserved1;
    uint32_t seconds;
};
static_assert(sizeof(FileTimeStamp) == 8, "two 16-bit fields and a 32-bit count");

void ClearFileTimeStamp(FileTimeStamp& stamp);
void FileTimeStampFromSeconds(uint32_t seconds, FileTimeStamp& stamp);
