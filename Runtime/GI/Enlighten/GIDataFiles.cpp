/*
 * Locates, names, opens and parses the precomputed GI files of a scene. A level name is checked
 * and turned into a folder, a GUID and kind give the relative name, and OpenGIFile joins the two.
 * The readers take a stream, check the stored sizes against the bytes left before they allocate,
 * and return null on failure with nothing left to free. Each result goes back through its own free
 * function, because the normal texture uses kit memory and the texel ID map engine memory.
 */
#include "Runtime/GI/Enlighten/GIDataFiles.h"

#include <cstring>
#include <string_view>

#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Core/Utilities/Files/PathNameUtility.h"
#include "Runtime/FileSystems/FileAccessor.h"
#include "Runtime/FileSystems/FileHelpers.h"
#include "Runtime/FileSystems/FileSystemHandler.h"

namespace
{
// The folder comes from a level name: it must stay below the data folder.
bool IsSafeLevelName(std::string_view name)
{
    // The name is copied into a string because a string_view need not end in a null character,
    // which c_str callers rely on.
    if (name.empty() || name.front() == '/' || IsAbsolutePath(EngineString(name).c_str()))
        return false;
    size_t start = 0;
    for (;;)
    {
        // Checks one component per turn: "a/../b" is refused at its second part, and "a//b" or
        // "a/" at an empty one. Only whole ".." components count, so "a..b" passes.
        const size_t end = name.find('/', start);
        const std::string_view part = name.substr(start, end == std::string_view::npos ? name.npos : end - start);
        if (part.empty() || part == "..")
            return false;
        if (end == std::string_view::npos)
            return true;
        start = end + 1;
    }
}

uint64_t RemainingBytes(const Geo::IGeoStream& stream)
{
    // A position at or past the end gives 0; the plain unsigned subtraction would wrap to a huge
    // count and let any size through.
    return stream.GetPosition() < stream.GetSize() ? stream.GetSize() - stream.GetPosition() : 0;
}

bool ReadInt32(Geo::IGeoStream& stream, int32_t& value)
{
    return stream.Read(&value, sizeof(value), 1) == 1;
}
}

EngineString GetGIDataFolder(const char* levelName)
{
    // A null name becomes an empty one, which the check refuses, so it ends in the same empty
    // folder as a bad name.
    const std::string_view name = levelName != nullptr ? levelName : "";
    if (!IsSafeLevelName(name))
        return EngineString();
    const EngineString folder = JoinPath(GetParentPath(name), "Lightmaps");
    return PathToAbsolute(folder.c_str());
}

const char* GetGIPlatformTag(int index)
{
    static const char* const kTags[] = {"ref", "sse", "360", "ps3", "wiu", "neo"};
    if (index == -1)
        return "neo";
    return index >= 0 && index < 6 ? kTags[index] : "nil";
}

EngineString GetGIFileName(const Hash128& guid, const char* kind, bool tagged)
{
    const EngineString text = Hash128ToString(guid);
    EngineString name = text.substr(0, 2);
    name += '/';
    name += text;
    name += '.';
    name += kind;
    if (tagged)
    {
        name += '.';
        name += GetGIPlatformTag(kGIRunningPlatformTag);
    }
    return name;
}

bool OpenGIFile(const EngineString& folder, const EngineString& relativeName, FileAccessor& file)
{
    if (!folder.empty())
    {
        const EngineString path = JoinPath(folder, relativeName);
        if (file.Open(path.c_str(), kFileReadPermission))
            return true;
    }
    const EngineString message = "Failed opening GI file: '" + relativeName + "'.\n";
    ErrorString(message.c_str());
    return false;
}

void ReportGIReadFailure(const EngineString& relativeName)
{
    const EngineString message = "Failed reading from: '" + relativeName + "'.\n";
    ErrorString(message.c_str());
}

RadiosityNormalTexture* ReadRadiosityNormalTexture(Geo::IGeoStream& stream)
{
    int32_t width = 0;
    int32_t height = 0;
    if (!ReadInt32(stream, width) || !ReadInt32(stream, height) || width < 0 || height < 0)
        return nullptr;
    const uint64_t texelCount = static_cast<uint64_t>(width) * static_cast<uint64_t>(height);
    // The size is tested before the allocation, so a damaged header cannot ask for more memory
    // than the stream could fill. Both sides are below 2^31, so the product times 4 still fits in
    // 64 bits.
    if (texelCount * 4 > RemainingBytes(stream))
        return nullptr;
    // Header and texels share one block, with the texels directly behind the struct; freeing the
    // struct therefore frees both, and the texel pointer must never be freed by itself.
    const size_t bytes = sizeof(RadiosityNormalTexture) + static_cast<size_t>(texelCount) * 4;
    void* block = Geo::GeoAlignedMalloc(bytes, 16, "RadiosityNormalTexture");
    if (block == nullptr)
        return nullptr;
    RadiosityNormalTexture* texture = static_cast<RadiosityNormalTexture*>(block);
    texture->width = width;
    texture->height = height;
    texture->texels = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(block) + sizeof(RadiosityNormalTexture));
    // An image of zero texels is a valid result and skips the read; its texel pointer then points
    // at the end of the block.
    if (texelCount > 0 && stream.Read(texture->texels, 4, static_cast<size_t>(texelCount)) != texelCount)
    {
        FreeRadiosityNormalTexture(texture);
        return nullptr;
    }
    return texture;
}

void FreeRadiosityNormalTexture(RadiosityNormalTexture*& texture)
{
    Geo::GeoAlignedFree(texture);
    texture = nullptr;
}

TexelIdMap* ReadTexelIdMap(Geo::IGeoStream& stream)
{
    int32_t width = 0;
    int32_t height = 0;
    // Negative sizes are refused as for the normal texture: two of them
    // would multiply into a positive count.
    if (!ReadInt32(stream, width) || !ReadInt32(stream, height) || width < 0 || height < 0)
        return nullptr;
    TexelIdMap* map = new TexelIdMap();
    map->width = width;
    map->height = height;
    const int64_t count = static_cast<int64_t>(width) * static_cast<int64_t>(height);
    // An empty map is a success: the caller gets a map without a buffer, and null stays reserved
    // for failure.
    if (count <= 0)
        return map;
    if (static_cast<uint64_t>(count) * 4 > RemainingBytes(stream))
    {
        FreeTexelIdMap(map);
        return nullptr;
    }
    map->values = static_cast<uint32_t*>(ORVIX_MALLOC_NULL(kMemGI, static_cast<size_t>(count) * 4));
    if (map->values == nullptr || stream.Read(map->values, 4, static_cast<size_t>(count)) != static_cast<size_t>(count))
    {
        FreeTexelIdMap(map);
        return nullptr;
    }
    return map;
}

void FreeTexelIdMap(TexelIdMap*& map)
{
    if (map != nullptr)
    {
        // The buffer is a separate allocation from the map and has to go first, while the map
        // still holds its address.
        ORVIX_FREE(kMemGI, map->values);
        delete map;
    }
    map = nullptr;
}
