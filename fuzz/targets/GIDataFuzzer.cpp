// Fuzz target "gidata": a level's precomputed GI files as the runtime reads
// them, through the engine's file stream over a file in memory: the input
// workspace, visibility, system core (its albedo size, environment
// resolution and GUID read), normal texture, texel IDs, albedo material
// data (the emission of its first material written into a texture of the
// stated size) and a probe set.
//
// Input: a mode byte (the kind; bit 7 asks for every optional section
// instead of those the engine loads), for the material data a width and a
// height byte, then the file's bytes.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "Platform/GIKit/KitObjects.h"
#include "Platform/GIKit/Occluders.h"
#include "Runtime/FileSystems/FileAccessor.h"
#include "Runtime/FileSystems/FileHelpers.h"
#include "Runtime/FileSystems/FileSystemHandler.h"
#include "Runtime/GI/Enlighten/GIDataFiles.h"
#include "Runtime/GI/Enlighten/OrvixGeoStream.h"
#include "Tools/DataBuilder/Baking/GIBake.h"
#include "fuzz/FuzzSeeds.h"
#include "fuzz/FuzzTargets.h"

namespace
{
const char kGIFuzzPath[] = "mem:/fuzz-gidata";

// The values are the kind numbers in an input's mode byte, and the first six follow the order of
// the table in KindOfFile. Reordering them changes the meaning of stored inputs. kKindCount is the
// divisor that brings any mode into range.
enum GIFuzzKind
{
    kKindInputWorkspace,
    kKindVisibility,
    kKindSystemCore,
    kKindNormalTexture,
    kKindTexelIds,
    kKindMaterialData,
    kKindProbeSet,
    kKindCount
};

// The mode of each kind the baker writes.
int KindOfFile(const std::string& kind)
{
    // The position in this table is the GIFuzzKind value: "rsc" at 2 is kKindSystemCore. The probe
    // set has no row, and a file of another kind gives -1 and yields no seed.
    const char* kinds[] = {"iws", "vis", "rsc", "rnt", "ecm", "taw"};
    for (int i = 0; i < 6; ++i)
    {
        if (kind == kinds[i])
            return i;
    }
    return -1;
}

// Takes a reader's result directly, including null from a refused file. DeleteKitObject must leave
// the pointer it was given null, which is tested on the local base pointer.
template<class T>
void Delete(T* object)
{
    Enlighten::KitObject* base = object;
    Enlighten::DeleteKitObject(base);
    if (base != nullptr)
        abort();
}

// A size is checked only when the core states one: both sides must then lie between 1 and
// kMaxAlbedoTextureSize.
void UseSystemCore(Enlighten::RadSystemCore& core)
{
    int32_t width = 0, height = 0;
    if (Enlighten::GetTextureAlbedoSize(core, width, height) &&
        (width <= 0 || height <= 0 || width > Enlighten::kMaxAlbedoTextureSize ||
         height > Enlighten::kMaxAlbedoTextureSize))
        abort();
    static_cast<void>(Enlighten::GetEnvironmentResolution(core));
    static_cast<void>(Enlighten::GetSystemGuid(core));
}

void UseMaterialData(Enlighten::TextureAlbedoWorkspaceMaterialData& data, int width, int height)
{
    // The first material's GUID when block 0 names one, else none.
    Geo::GeoGuid material = Geo::GeoGuid::Invalid();
    // The GUID starts 4 bytes into the block, and 4 + 16 = 20 bytes must be there for the copy to
    // stay inside it. memcpy also avoids any demand on alignment.
    if (!data.blocks.empty() && data.blocks[0].length >= 20 && data.blocks[0].data != nullptr)
        std::memcpy(&material, static_cast<const uint8_t*>(data.blocks[0].data) + 4, sizeof(material));
    // Four bytes per texel, so the largest size the target passes, 64 by 64, takes 16,384 bytes.
    // The size comes from the input and need not fit the material data.
    std::vector<uint8_t> emission(static_cast<size_t>(width) * height * 4, 0);
    const float color[3] = {0.5f, 2.0f, 8.0f};
    static_cast<void>(Enlighten::UpdateMaterialEmission(data, emission.data(), width, height, material, color));
}

// Each branch reads one object, uses it and frees it while the stream is still open. Null from a
// reader is an ordinary refusal. The size arguments matter only for material data, and allSections
// replaces the engine's section mask with one that has every bit set.
void ReadKind(Geo::IGeoStream& stream, int kind, bool allSections, int width, int height)
{
    const uint32_t all = 0xFFFFFFFFu;
    switch (kind)
    {
        case kKindInputWorkspace:
            Delete(Enlighten::ReadInputWorkspace(stream, allSections ? all : uint32_t(Enlighten::kInputWorkspaceLoadedSections)));
            break;
        case kKindVisibility:
        {
            Enlighten::VisibilityData* visibility = Enlighten::ReadVisibilityData(stream);
            if (visibility != nullptr)
            {
                // The set lives only in this block, so it is gone before the visibility data it
                // was loaded from is deleted.
                Enlighten::OccluderSet occluders;
                static_cast<void>(occluders.Load(visibility->data, visibility->length));
            }
            Enlighten::DeleteVisibilityData(visibility);
            break;
        }
        case kKindSystemCore:
            if (Enlighten::RadSystemCore* core =
                    Enlighten::ReadRadSystemCore(stream, allSections ? all : uint32_t(Enlighten::kRadSystemCoreLoadedSections)))
            {
                UseSystemCore(*core);
                Delete(core);
            }
            break;
        case kKindNormalTexture:
        {
            RadiosityNormalTexture* texture = ReadRadiosityNormalTexture(stream);
            // A texture may not claim more texels, at 4 bytes each, than the whole file could
            // hold: 64 by 64 needs a stream of at least 16,384 bytes. The cast makes the product
            // 64 bits wide; 65,536 by 65,536 would overflow an int.
            if (texture != nullptr &&
                (texture->width < 0 || texture->height < 0 ||
                 static_cast<uint64_t>(texture->width) * texture->height * 4 > stream.GetSize()))
                abort();
            FreeRadiosityNormalTexture(texture);
            break;
        }
        case kKindTexelIds:
        {
            TexelIdMap* map = ReadTexelIdMap(stream);
            // The same limit as for the normal texture, again with 4 bytes per texel.
            if (map != nullptr && (map->width < 0 || map->height < 0 ||
                                   static_cast<uint64_t>(map->width) * map->height * 4 > stream.GetSize()))
                abort();
            FreeTexelIdMap(map);
            break;
        }
        case kKindMaterialData:
            if (Enlighten::TextureAlbedoWorkspaceMaterialData* data = Enlighten::ReadTextureAlbedoWorkspaceMaterialData(
                    stream, allSections ? all : uint32_t(Enlighten::kAlbedoMaterialLoadedSections)))
            {
                UseMaterialData(*data, width, height);
                Delete(data);
            }
            break;
        // Only kKindProbeSet arrives here, since the caller keeps the kind below kKindCount.
        default:
            Delete(Enlighten::ReadRadProbeSetCore(stream, allSections ? all : uint32_t(Enlighten::kRadProbeSetCoreLoadedSections)));
            break;
    }
}
}

// Bakes a small scene of two surfaces and turns each baked file of a known kind into seeds laid
// out as RunGIDataFuzzTarget reads them.
void MakeGIDataFuzzSeeds(FuzzSeeds& seeds)
{
    GIBakeSurface floor;
    floor.name = "floor";
    floor.rendererInstanceID = 1;
    floor.instanceHash = StringToHash128("f1");
    // A 4 by 4 square at height 0, wound so that both triangles face up.
    floor.vertices = {Vector3f(-2, 0, -2), Vector3f(-2, 0, 2), Vector3f(2, 0, 2), Vector3f(2, 0, -2)};
    floor.indices = {0, 1, 2, 0, 2, 3};
    // The wall starts as a copy, so name, ID, hash and geometry must all be replaced to make it a
    // surface of its own.
    GIBakeSurface wall = floor;
    wall.name = "wall";
    wall.rendererInstanceID = 2;
    wall.instanceHash = StringToHash128("a1");
    // The wall stands 2 high on the floor's edge at z = 2. Its winding faces -z, towards the space
    // over the floor.
    wall.vertices = {Vector3f(-2, 0, 2), Vector3f(2, 0, 2), Vector3f(2, 2, 2), Vector3f(-2, 2, 2)};
    wall.indices = {0, 2, 1, 0, 3, 2};
    GIBakeResult result;
    std::string error;
    if (!BakeGISystem({floor, wall}, 1.0f, StringToHash128("5151"), StringToHash128("9900"), result, error))
    {
        fprintf(stderr, "orvix-fuzz-corpus: the GI seeds do not bake: %s\n", error.c_str());
        exit(1);
    }
    // The albedo size the system core states, for the material data's texture.
    int32_t width = 1, height = 1;
    // A pass of its own, so that the size is known before the material data is written, whatever
    // the order of the files. Without a usable system core it stays 1 by 1.
    for (const GIBakeFile& file : result.files)
    {
        // The two sizes occupy bytes 8 to 15, hence the minimum of 16.
        if (file.kind == "rsc" && file.bytes.size() >= 16)
        {
            std::memcpy(&width, file.bytes.data() + 8, 4);
            std::memcpy(&height, file.bytes.data() + 12, 4);
        }
    }
    for (const GIBakeFile& file : result.files)
    {
        const int kind = KindOfFile(file.kind);
        if (kind < 0)
            continue;
        std::string seed(1, static_cast<char>(kind));
        if (kind == kKindMaterialData)
        {
            // Stored less one because the target adds one: a width of 16 is stored as 15 and read
            // back as 1 + 15 % 64 = 16. This is exact for sizes from 1 to 64.
            seed += static_cast<char>(width - 1);
            seed += static_cast<char>(height - 1);
        }
        seed.append(file.bytes.begin(), file.bytes.end());
        seeds.Add(seed);
        // Every optional section asked for.
        seed[0] = static_cast<char>(kind | 0x80);
        seeds.Add(seed);
        // The system core's frame read as a probe set.
        if (kind == kKindSystemCore)
        {
            // Only the mode byte changes, which also clears bit 7, so this seed asks for the
            // sections the engine loads.
            seed[0] = static_cast<char>(kKindProbeSet);
            seeds.Add(seed);
        }
    }
}

void InitializeGIDataFuzzTarget()
{
    StartFuzzEngine();
    SilenceFuzzConsole();
}

void RunGIDataFuzzTarget(const uint8_t* data, size_t size)
{
    if (size > (1 << 20))
        return;
    FuzzInput input(data, size);
    const uint8_t mode = input.TakeByte();
    // Every mode byte leads to some kind: 0x89 gives 9 % 7 = 2, the system core, with bit 7 asking
    // for all sections.
    const int kind = (mode & 0x7F) % kKindCount;
    int width = 0, height = 0;
    // Only this kind has size bytes; for the others the file starts right after the mode, as in
    // the seeds.
    if (kind == kKindMaterialData)
    {
        // The result is 1 to 64 and never 0: a byte of 200 gives 1 + 200 % 64 = 9.
        width = 1 + input.TakeByte() % 64;
        height = 1 + input.TakeByte() % 64;
    }
    MountFuzzMemoryFileSystem();
    if (!WriteWholeFile(input.Rest(), input.RestSize(), kGIFuzzPath))
        abort();
    {
        // The inner scope destroys the stream and then the file it refers to, so neither is still
        // in use when the path is deleted.
        FileAccessor file;
        if (!file.Open(kGIFuzzPath, kFileReadPermission))
            abort();
        OrvixGeoStream stream(file);
        ReadKind(stream, kind, (mode & 0x80) != 0, width, height);
    }
    // AbortOnLeftMemoryFiles below catches whatever stays.
    (void)DeletePath(kGIFuzzPath);
    AbortOnLeftMemoryFiles("gidata");
}
