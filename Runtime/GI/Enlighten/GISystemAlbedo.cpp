/*
 * Fills a system's albedo and emission buffers, which belong to the data store, in one of two
 * ways. The full render finds the system by its GUID, gathers its renderers from the scene
 * mapping, folds terrain chunks into their placement and draws them into a scratch image that is
 * copied over on success. The other way writes one colour straight into the emission texels of a
 * material, without drawing. Both need the system core to be loaded, because the texture size is
 * read from it.
 */
#include "Runtime/GI/Enlighten/GISystemAlbedo.h"

#include <cstring>
#include <vector>

#include "Runtime/Core/Managers/Interfaces/ITerrainManager.h"
#include "Runtime/Core/Math/Color.h"
#include "Runtime/GI/Enlighten/EnlightenRuntimeManager.h"
#include "Runtime/GI/Enlighten/GICommands.h"
#include "Runtime/GI/Enlighten/GIInputs.h"
#include "Runtime/GI/Enlighten/GIMetaPass.h"
#include "Runtime/SceneRendering/Settings/LightmapSettings.h"

namespace
{
// A terrain split into chunk systems draws its chunk's rectangle of the
// base map, placed by the terrain's own realtime scale and offset inside
// the renderer's atlas rectangle.
void FoldTerrainChunk(const EnlightenSceneMapping& mapping, const Hash128& kitGuid, GIMetaRenderer& record)
{
    float chunk[4];
    // False means the mapping has no chunk rectangle for this renderer in this system; the record
    // then keeps its plain atlas placement.
    if (!mapping.GetTerrainChunkLightmapST(record.rendererInstanceID, kitGuid, chunk))
        return;
    float own[4] = {1.0f, 1.0f, 0.0f, 0.0f};
    // A terrain without its own scale and offset keeps the identity.
    (void)GetTerrainManagerModuleSlot().Get().GetTerrainLightmapST(Object::IDToPointer(record.rendererInstanceID), 1,
                                                                   own);
    float* st = record.atlasST;
    // Joins two transforms, the terrain's own first and the atlas one after it. The offsets go
    // first because they need the atlas scale before it changes. With an atlas scale of 0.5 and
    // offset of 0.25, and an own scale and offset of 0.5, the offset becomes 0.25 + 0.5 * 0.5 =
    // 0.5 and the scale 0.25.
    st[2] += st[0] * own[2];
    st[3] += st[1] * own[3];
    st[0] *= own[0];
    st[1] *= own[1];
    for (int k = 0; k < 4; ++k)
        record.chunkST[k] = chunk[k];
}

// The system's renderers in the scene mapping's order, placed by their
// rectangles of the system.
std::vector<GIMetaRenderer> CollectSystemRenderers(const EnlightenSceneMapping& mapping, const Hash128& kitGuid)
{
    std::vector<GIMetaRenderer> records;
    for (const EnlightenSystemInformation& system : mapping.m_Systems)
    {
        if (system.inputSystemHash != kitGuid)
            continue;
        const size_t first = system.rendererIndex;
        // The second bound cuts off a range that runs past the renderer list: with first 8, size 4
        // and 10 renderers, only 8 and 9 are taken.
        for (size_t i = first; i < first + system.rendererSize && i < mapping.m_Renderers.size(); ++i)
        {
            const EnlightenRendererInformation& info = mapping.m_Renderers[i];
            GIMetaRenderer record;
            record.rendererInstanceID = info.renderer.GetInstanceID();
            for (int k = 0; k < 4; ++k)
                record.atlasST[k] = info.dynamicLightmapSTInSystem[k];
            FoldTerrainChunk(mapping, kitGuid, record);
            records.push_back(record);
        }
        // The first system with this hash decides; later entries are not looked at.
        break;
    }
    return records;
}
}

bool RenderSystemAlbedo(const Hash128& kitGuid, bool renderEmission, bool bakedLightmapsOff)
{
    EnlightenRuntimeManager* runtime = GetGIRuntime();
    LightmapSettings* settings = GetLightmapSettingsPtr();
    if (runtime == nullptr || settings == nullptr)
        return false;
    RadiosityData* data = runtime->FindKitSystemData(kitGuid);
    RadiosityDataStore& store = runtime->GetDataStore();
    int width = 0;
    int height = 0;
    if (data == nullptr || !store.GetAlbedoTextureSize(*data, width, height))
        return false;
    uint8_t* albedo = static_cast<uint8_t*>(store.GetAlbedoBuffer(*data));
    uint8_t* emission = static_cast<uint8_t*>(store.GetEmissionBuffer(*data));
    if (albedo == nullptr || emission == nullptr)
        return false;
    const std::vector<GIMetaRenderer> records = CollectSystemRenderers(settings->GetEnlightenSceneMapping(), kitGuid);
    // A buffer of 32 x 16 texels is drawn at 64 x 32, while scratch has the final size of 32 * 16
    // * 4 = 2048 bytes.
    const int renderWidth = width * 2;
    const int renderHeight = height * 2;
    // The texel IDs keep dilation inside a chart; they only apply at the size drawn.
    const TexelIdMap* ids = data->texelIdMap;
    const unsigned int* texelIDs =
        ids != nullptr && ids->values != nullptr && ids->width == renderWidth && ids->height == renderHeight ? ids->values
                                                                                                            : nullptr;
    const size_t bytes = static_cast<size_t>(width) * height * 4;
    // Drawing goes to scratch so that a failed render leaves the stored texels as they were.
    std::vector<unsigned char> scratch(bytes, 0);
    // A system without renderers is still rendered, with a null list and a count of 0.
    const GIMetaRenderer* first = records.empty() ? nullptr : records.data();
    const int count = static_cast<int>(records.size());
    if (!RenderGIAlbedo(renderWidth, renderHeight, first, count, scratch.data(), 1, 1, kGIRenderAlbedo, true, texelIDs))
        return false;
    memcpy(albedo, scratch.data(), bytes);
    if (!renderEmission)
    {
        memset(emission, 0, bytes);
        return true;
    }
    const unsigned int flags =
        bakedLightmapsOff ? kGIRenderRealtimeEmission | kGIRenderBakedEmission : kGIRenderRealtimeEmission;
    // Scratch still holds the albedo at this point, so it is cleared before the second draw.
    std::fill(scratch.begin(), scratch.end(), 0);
    if (!RenderGIEmission(renderWidth, renderHeight, first, count, scratch.data(), 1, 1, flags, true, texelIDs))
        return false;
    memcpy(emission, scratch.data(), bytes);
    return true;
}

bool SetRendererEmission(RadiosityDataStore& store, const Hash128& materialGuid, RadiosityData& data,
                         const ColorRGBAf& color)
{
    int width = 0;
    int height = 0;
    // Material data is tested first, so a system without it returns before the store is asked for
    // a buffer it might have to allocate.
    if (data.materialData == nullptr || !store.GetAlbedoTextureSize(data, width, height))
        return false;
    uint8_t* emission = static_cast<uint8_t*>(store.GetEmissionBuffer(data));
    if (emission == nullptr)
        return false;
    const float linear[4] = {LinearizeGIColor(color.r), LinearizeGIColor(color.g), LinearizeGIColor(color.b), color.a};
    return Enlighten::UpdateMaterialEmission(*data.materialData, emission, width, height, ToGeoGuid(materialGuid),
                                             linear);
}
