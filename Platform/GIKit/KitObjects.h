#pragma once
#include <cstdint>
#include <vector>

#include "Platform/GIKit/GeoCore.h"

// The precomputed objects of the kit and their readers. Every object file
// is framed alike: the tag 0xAD105174, the kind's version, a fixed header,
// then data blocks of two 16-bit words, a 32-bit byte length and the bytes.
// A reader returns the object, or null for a wrong tag or version, a short
// read, a length that runs past the stream, or a failed stream; it never
// allocates more than the stream holds.
namespace Enlighten
{
enum { kKitObjectTag = 0xAD105174u };

struct DataBlock
{
    uint16_t word0 = 0;
    uint16_t word1 = 0;
    uint32_t length = 0;
    void* data = nullptr; // 16-byte aligned, kit memory; null for length 0
};

// What all framed objects hold: the header bytes and the blocks loaded
// (an optional block not asked for stays empty).
class KitObject
{
public:
    KitObject() = default;
    ~KitObject();
    KitObject(const KitObject&) = delete;
    KitObject& operator=(const KitObject&) = delete;

    std::vector<uint8_t> header;
    std::vector<DataBlock> blocks;
};

class InputWorkspace : public KitObject {};
class RadSystemCore : public KitObject {};
class RadProbeSetCore : public KitObject {};
class TextureAlbedoWorkspaceMaterialData : public KitObject {};
class RadCubeMapCore : public KitObject {};

// The size of a system's albedo and emission textures: the first two int32
// of the core's header. False when they are not positive or exceed
// kMaxAlbedoTextureSize a side.
enum { kMaxAlbedoTextureSize = 4096 };
bool GetTextureAlbedoSize(const RadSystemCore& core, int32_t& width, int32_t& height);
// The face size of the environment a system or probe set was precomputed
// for: the third int32 of the header; 0 when the header is short.
int32_t GetEnvironmentResolution(const KitObject& core);
// The GUID of a system or probe set: header bytes 16-31.
Geo::GeoGuid GetSystemGuid(const KitObject& core);

// `sections` selects optional blocks by bit.
InputWorkspace* ReadInputWorkspace(Geo::IGeoStream& stream, uint32_t sections);
RadSystemCore* ReadRadSystemCore(Geo::IGeoStream& stream, uint32_t sections);
RadProbeSetCore* ReadRadProbeSetCore(Geo::IGeoStream& stream, uint32_t sections);
TextureAlbedoWorkspaceMaterialData* ReadTextureAlbedoWorkspaceMaterialData(Geo::IGeoStream& stream, uint32_t sections);

// The optional sections this engine loads of each kind.
enum
{
    kInputWorkspaceLoadedSections = 4,
    kRadSystemCoreLoadedSections = 0,
    kRadProbeSetCoreLoadedSections = 1 | 2 | 4 | 8 | 16,
    kAlbedoMaterialLoadedSections = 1
};

// Material data ("taw") block 0: u32 material count, that many 16-byte
// material GUIDs, u32 texel count, then a u16 material index per texel of
// the albedo texture (0xFFFF: none). Writes the linear colour, as RGBM of
// range kEmissionRGBMRange, into every emission texel of the material;
// false for data that does not cover width x height texels.
enum { kEmissionRGBMRange = 5 };
bool UpdateMaterialEmission(const TextureAlbedoWorkspaceMaterialData& data, uint8_t* emission, int width, int height,
                            const Geo::GeoGuid& material, const float* linearColor);

void DeleteKitObject(KitObject*& object);

// A visibility block: a 32-bit byte length, then the bytes.
struct VisibilityData
{
    uint32_t length = 0;
    void* data = nullptr;
};
VisibilityData* ReadVisibilityData(Geo::IGeoStream& stream);
void DeleteVisibilityData(VisibilityData*& data);
}
