/*
 * Builds a texture that shows one kind of GI data for one system, for the debug view. Albedo,
 * emission and input lighting are read as bytes per system and, for a terrain, assembled from its
 * chunks into a mosaic; irradiance and directional output are read back from the atlas texture as
 * one rectangle. All paths end in a buffer of 4 bytes a texel with its width and height, from
 * which the texture is made and uploaded. The key function hashes the system, the kind and an
 * update counter, so a key changes when the counter for its data does.
 */
#include "Runtime/GI/Enlighten/GIDebugTextures.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

#include "Platform/GIKit/GeoCore.h"
#include "Runtime/Core/Utilities/Hashing/SpookyHash.h"
#include "Runtime/GI/Enlighten/EnlightenRuntimeManager.h"
#include "Runtime/GI/Enlighten/GICommands.h"
#include "Runtime/GI/Enlighten/GITextures.h"
#include "Runtime/GI/Enlighten/HLRTManager.h"
#include "Runtime/GfxDevice/Formats/TextureFormats.h"
#include "Runtime/SceneRendering/Settings/LightmapSettings.h"
#include "Runtime/Textures/Data/TextureData.h"
#include "Runtime/Textures/Texture/Texture2D.h"

namespace
{
// Texture kinds (scripts' GITextureType) that have a texture.
const int kKindAlbedo = 1, kKindEmission = 2, kKindIrradiance = 3, kKindDirectional = 4, kKindInputLighting = 7;

uint8_t ToByte(float value)
{
    if (value > 1.0f)
        return 255;
    // Written as a negated comparison so that NaN also lands here and becomes 0; converting NaN to
    // an integer would be undefined.
    if (!(value > 0.0f))
        return 0;
    return static_cast<uint8_t>(value * 255.0f + 0.5f);
}

// The output rectangle of a system in its atlas texture, read back; a
// terrain's chunks share their edge texels, so its rectangle spans them all.
bool ReadOutput(EnlightenRuntimeManager& runtime, const Hash128& kitGuid, int slot, int& width, int& height,
                std::vector<uint8_t>& texels)
{
    const AtlasedSystem* system = runtime.FindKitSystem(kitGuid);
    const LightmapSettings* settings = GetLightmapSettingsPtr();
    if (system == nullptr || settings == nullptr)
        return false;
    const EnlightenSceneMapping& mapping = settings->GetEnlightenSceneMapping();
    const EnlightenSystemInformation* info = nullptr;
    for (const EnlightenSystemInformation& candidate : mapping.m_Systems)
    {
        if (candidate.inputSystemHash == kitGuid)
            info = &candidate;
    }
    const EnlightenSystemAtlasInformation* atlas = mapping.GetSystemAtlas(info);
    const GISystemTextures* record = atlas != nullptr ? runtime.FindSystemTextures(atlas->atlasHash) : nullptr;
    const Texture2D* texture =
        record != nullptr ? ObjectCast<Texture2D>(Object::IDToPointer(record->textures[slot])) : nullptr;
    int64_t spanX = system->GetOutputWidth();
    int64_t spanY = system->GetOutputHeight();
    const EnlightenTerrainChunksInformation* chunks = mapping.FindTerrainChunksOfSystem(kitGuid);
    if (spanX > 0 && spanY > 0 && chunks != nullptr)
    {
        // Neighbouring chunks overlap by one texel, so each adds its width less one, plus one for
        // the last edge: 3 chunks of 16 texels span 3 * 15 + 1 = 46.
        spanX = chunks->numChunksInX * (spanX - 1) + 1;
        spanY = chunks->numChunksInY * (spanY - 1) + 1;
    }
    // The rectangle must lie wholly inside the texture. The sums are made in 64 bits and tested
    // before the spans are narrowed to int below.
    if (texture == nullptr || spanX <= 0 || spanY <= 0 || info->atlasOffsetX < 0 || info->atlasOffsetY < 0 ||
        info->atlasOffsetX + spanX > texture->GetDataWidth() || info->atlasOffsetY + spanY > texture->GetDataHeight())
        return false;
    width = static_cast<int>(spanX);
    height = static_cast<int>(spanY);
    std::vector<ColorRGBAf> colors(static_cast<size_t>(width) * height);
    if (!texture->GetPixels(info->atlasOffsetX, info->atlasOffsetY, width, height, 0, colors.data(), 0))
        return false;
    texels.resize(colors.size() * 4);
    for (size_t i = 0; i < colors.size(); ++i)
    {
        texels[i * 4 + 0] = ToByte(colors[i].r);
        texels[i * 4 + 1] = ToByte(colors[i].g);
        texels[i * 4 + 2] = ToByte(colors[i].b);
        texels[i * 4 + 3] = ToByte(colors[i].a);
    }
    return true;
}

bool ReadInputLighting(EnlightenRuntimeManager& runtime, const Hash128& kitGuid, int& width, int& height,
                       std::vector<uint8_t>& texels)
{
    HLRTManager* manager = runtime.GetUpdateManager();
    const AtlasedSystem* system = runtime.FindKitSystem(kitGuid);
    if (manager == nullptr || system == nullptr)
        return false;
    void* copy = nullptr;
    Enlighten::CopyInputLightingBufferInfo info;
    info.system = ToGeoGuid(kitGuid);
    info.output = &copy;
    // The command gets the address of the local pointer, so the flush must run it before this
    // function goes on; without the flush the copy would still be null below.
    PostCopyInputLighting(*manager, info);
    manager->FlushCommands();
    // Three floats a point; read once the copy exists (the flush has run it).
    const int points = static_cast<int>(system->GetInputLighting().size() / 3);
    if (copy == nullptr || points <= 0)
    {
        // The copy can exist even when the system has no points, so this path has to free it as
        // well.
        Geo::GeoAlignedFree(copy);
        return false;
    }
    GetGIInputLightingTextureSize(points, width, height);
    // The image usually has more texels than points. The spare ones keep alpha 0, while each point
    // gets alpha 255, which tells black lighting from no data.
    texels.assign(static_cast<size_t>(width) * height * 4, 0);
    const float* lighting = static_cast<const float*>(copy);
    for (int i = 0; i < points; ++i)
    {
        for (int c = 0; c < 3; ++c)
            texels[static_cast<size_t>(i) * 4 + c] = ToByte(lighting[i * 3 + c]);
        texels[static_cast<size_t>(i) * 4 + 3] = 255;
    }
    Geo::GeoAlignedFree(copy);
    return true;
}

// Kinds 1, 2 and 7 of one system, 4 bytes a texel.
bool ReadSystemTexels(EnlightenRuntimeManager& runtime, const Hash128& kitGuid, int kind, int& width, int& height,
                      std::vector<uint8_t>& texels)
{
    if (kind == kKindInputLighting)
        return ReadInputLighting(runtime, kitGuid, width, height, texels);
    RadiosityData* data = runtime.FindKitSystemData(kitGuid);
    RadiosityDataStore& store = runtime.GetDataStore();
    if (data == nullptr || !store.GetAlbedoTextureSize(*data, width, height))
        return false;
    const void* buffer = kind == kKindAlbedo ? store.GetAlbedoBuffer(*data) : store.GetEmissionBuffer(*data);
    if (buffer == nullptr)
        return false;
    const uint8_t* bytes = static_cast<const uint8_t*>(buffer);
    // The texels are copied out of the store's buffer, so the caller may swap or change them
    // without touching the store.
    texels.assign(bytes, bytes + static_cast<size_t>(width) * height * 4);
    return true;
}

// Every chunk's texels at its chunk's cell of a mosaic, a cell the size of
// the asked system's (width by height on entry, the mosaic's on return). A
// chunk without data, or the part of one beyond its cell, is left out.
bool PlaceTerrainChunks(EnlightenRuntimeManager& runtime, const EnlightenSceneMapping& mapping,
                        const EnlightenTerrainChunksInformation& chunks, int kind, int& width, int& height,
                        std::vector<uint8_t>& texels)
{
    // Computed in 64 bits, as the chunk counts come from scene data. With 3 x 2 chunks and a 16 x
    // 16 cell the mosaic is 48 x 32.
    const int64_t mosaicWidth = static_cast<int64_t>(chunks.numChunksInX) * width;
    const int64_t mosaicHeight = static_cast<int64_t>(chunks.numChunksInY) * height;
    // A size no texture can have is reported before its buffer is made.
    const auto side = [](int64_t length) {
        // Lengths are capped at one above the limit before they are narrowed: an oversized one
        // still fails the check, where a plain cast could wrap it into a valid size.
        return static_cast<int>(std::min<int64_t>(length, Orvix::kMaxTextureSide + 1));
    };
    if (!Orvix::CheckTextureParameters(side(mosaicWidth), side(mosaicHeight), Orvix::kTexFormatRGBA32))
        return false;
    std::vector<uint8_t> mosaic(static_cast<size_t>(mosaicWidth * mosaicHeight) * 4, 0);
    const int64_t count = static_cast<int64_t>(chunks.numChunksInX) * chunks.numChunksInY;
    // The chunks are consecutive systems starting at the first ID; the end is clipped so that a
    // count too large for the list cannot index past it.
    const int64_t end = std::min(chunks.firstSystemId + count, static_cast<int64_t>(mapping.m_Systems.size()));
    for (int64_t index = chunks.firstSystemId; index < end; ++index)
    {
        int chunkWidth = 0;
        int chunkHeight = 0;
        std::vector<uint8_t> chunk;
        if (!ReadSystemTexels(runtime, mapping.m_Systems[static_cast<size_t>(index)].inputSystemHash, kind, chunkWidth,
                              chunkHeight, chunk))
            continue;
        // Chunks run along X first. With 3 in X, the fifth chunk has offset 4 and lands at column
        // 1, row 1.
        const int64_t i = (index - chunks.firstSystemId) % chunks.numChunksInX;
        const int64_t j = (index - chunks.firstSystemId) / chunks.numChunksInX;
        const size_t rowBytes = static_cast<size_t>(std::min(chunkWidth, width)) * 4;
        for (int y = 0; y < std::min(chunkHeight, height); ++y)
        {
            // Offset in bytes of this row within the mosaic. For 16 x 16 cells in a mosaic 48
            // wide, the first row of the chunk at column 1, row 1 starts at texel 16 * 48 + 16 =
            // 784, byte 3136. The source advances by the chunk's own width, which may differ from
            // the cell's.
            const size_t to = static_cast<size_t>(((j * height + y) * mosaicWidth + i * width) * 4);
            memcpy(mosaic.data() + to, chunk.data() + static_cast<size_t>(y) * chunkWidth * 4, rowBytes);
        }
    }
    texels.swap(mosaic);
    width = static_cast<int>(mosaicWidth);
    height = static_cast<int>(mosaicHeight);
    return true;
}
}

void GetGIInputLightingTextureSize(int points, int& width, int& height)
{
    // A width of at least 1 keeps the division below valid for zero points.
    width = std::max(1, static_cast<int>(std::sqrt(static_cast<double>(points))));
    // The added row makes room for the remainder, so the image always holds more texels than
    // points: 10 points give 3 x 4, and 100 give 10 x 11.
    height = static_cast<int>(points / width + 1);
}

Hash128 GetGIDebugTextureKey(const EnlightenRuntimeManager& runtime, const Hash128& kitGuid, int kind)
{
    // Only the first word is hashed for other kinds, so their key depends on nothing but the
    // system and the kind.
    int32_t words[2] = {kind, 0};
    size_t length = 4;
    if (kind == kKindAlbedo || kind == kKindEmission)
    {
        words[1] = runtime.GetAlbedoSendCount();
        length = 8;
    }
    else if (kind == kKindIrradiance || kind == kKindDirectional || kind == kKindInputLighting)
    {
        words[1] = runtime.GetOutputUploadCount();
        length = 8;
    }
    // The GUID's two halves go in as the hash's seeds and come back as its result, which makes
    // equal words of different systems give different keys.
    uint64_t first = kitGuid.hashData.u64[0];
    uint64_t second = kitGuid.hashData.u64[1];
    ComputeSpookyHash128(words, length, &first, &second);
    Hash128 key;
    key.hashData.u64[0] = first;
    key.hashData.u64[1] = second;
    return key;
}

Texture2D* BuildGIDebugTexture(EnlightenRuntimeManager& runtime, const Hash128& kitGuid, int kind)
{
    int width = 0;
    int height = 0;
    std::vector<uint8_t> texels;
    switch (kind)
    {
        case kKindAlbedo:
        case kKindEmission:
        case kKindInputLighting:
        {
            // The asked system is read first even on a terrain, because its size sets the mosaic's
            // cell. Without data for it there is no texture, whereas other chunks may be missing.
            if (!ReadSystemTexels(runtime, kitGuid, kind, width, height, texels))
                return nullptr;
            const LightmapSettings* settings = GetLightmapSettingsPtr();
            const EnlightenSceneMapping* mapping = settings != nullptr ? &settings->GetEnlightenSceneMapping() : nullptr;
            const EnlightenTerrainChunksInformation* chunks =
                mapping != nullptr ? mapping->FindTerrainChunksOfSystem(kitGuid) : nullptr;
            if (chunks != nullptr && !PlaceTerrainChunks(runtime, *mapping, *chunks, kind, width, height, texels))
                return nullptr;
            break;
        }
        case kKindIrradiance:
        case kKindDirectional:
            // No mosaic is needed here: the output rectangle of a terrain already spans all its
            // chunks.
            if (!ReadOutput(runtime, kitGuid, kind == kKindIrradiance ? 0 : 1, width, height, texels))
                return nullptr;
            break;
        default:
            return nullptr;
    }
    char name[64];
    // Width and height are final by now, so a terrain's name shows the size of the whole mosaic.
    snprintf(name, sizeof(name), "Orvix GI textype:%d (%dx%d)", kind, width, height);
    const bool rgbm = kind == kKindEmission || kind == kKindIrradiance;
    Texture2D* texture = CreateGITexture2D(width, height, Orvix::kTexFormatRGBA32,
                                           rgbm ? kGILightmapEncodingRGBM : kGILightmapEncodingNone, name);
    if (texture == nullptr)
        return nullptr;
    if (!rgbm)
        texture->SetStoredColorSpace(1);
    // Each reader leaves exactly width * height * 4 bytes, which this block write relies on. The
    // pixels must be in place before the upload below.
    texture->SetPixels32Block(0, 0, width, height, 0, reinterpret_cast<const ColorRGBA32*>(texels.data()));
    if (kind != kKindIrradiance && kind != kKindDirectional)
        texture->SetFilterMode(0);
    texture->UpdateImageDataDontTouchMipmap();
    return texture;
}
