#pragma once
#include <cstdint>
#include "Platform/GIKit/GeoCore.h"
#include "Runtime/Core/Utilities/Hashing/Hash128.h"
#include "Runtime/Core/Utilities/Strings/EngineString.h"

class FileAccessor;

// Where a scene's precomputed GI files lie and how they are named: the
// "Lightmaps" folder beside the scene, a subfolder of the GUID text's first
// two characters, "<guid>.<kind>" with the platform tag after the kinds that
// carry one ("3f/3f0a...c2.rsc.neo").

// The folder, made absolute through the file system; "Lightmaps" alone for
// a name without '/'. Empty for a name that is absolute or has an empty or
// ".." component: such a scene's files are never opened.
EngineString GetGIDataFolder(const char* levelName);

// Index 0-5: "ref", "sse", "360", "ps3", "wiu", "neo"; -1 also "neo"; else "nil".
const char* GetGIPlatformTag(int index);
enum { kGIRunningPlatformTag = -1 };

// The name relative to the folder; `tagged` adds the running platform's tag.
EngineString GetGIFileName(const Hash128& guid, const char* kind, bool tagged);

// Opens the file for reading. Failure (or an empty folder) reports
// "Failed opening GI file: '%s'." with the relative name.
[[nodiscard]] bool OpenGIFile(const EngineString& folder, const EngineString& relativeName, FileAccessor& file);
// "Failed reading from: '%s'." with the relative name.
void ReportGIReadFailure(const EngineString& relativeName);

// The normal texture: width x height texels of 4 bytes after the header,
// one allocation of kit memory.
struct RadiosityNormalTexture
{
    int32_t width;
    int32_t height;
    uint32_t* texels;
};
// Null on a short read, a negative size or texels that run past the stream.
RadiosityNormalTexture* ReadRadiosityNormalTexture(Geo::IGeoStream& stream);
void FreeRadiosityNormalTexture(RadiosityNormalTexture*& texture);

// Texel IDs of a system's output (engine memory); no buffer when empty.
struct TexelIdMap
{
    uint32_t* values = nullptr;
    int32_t width = 0;
    int32_t height = 0;
};
// Null on a short read, a negative size or values that run past the stream.
TexelIdMap* ReadTexelIdMap(Geo::IGeoStream& stream);
void FreeTexelIdMap(TexelIdMap*& map);
