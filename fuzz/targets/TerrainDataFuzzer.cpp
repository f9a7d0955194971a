// Fuzz target "terrain": stored terrain data, read as the objects target
// reads any file (the load-time check repairs or drops arrays that do not
// match their stated sizes), then used as a terrain and its scripts use it:
// heights read whole and sampled inside and outside the map, normals and
// steepness, every patch's bounds and error, the alphamaps read whole, the
// detail layers of the whole map and every patch's mesh counts, the trees'
// prototypes.
//
// Input: a serialized file; the writer's forms of a terrain with heights,
// splat layers, details and trees are the seeds.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "Runtime/Core/Objects/Object.h"
#include "Runtime/Terrain/TerrainData.h"
#include "Runtime/Textures/Texture/Texture2D.h"
#include "fuzz/FuzzSeeds.h"
#include "fuzz/FuzzTargets.h"

namespace
{
// Whole-map reads stay bounded per input.
const size_t kTerrainFuzzMaxSamples = 1 << 20;

void UseHeightmap(Heightmap& map)
{
    const int width = map.GetWidth();
    const int height = map.GetHeight();
    if (width < 0 || height < 0)
        abort();
    // What the load-time check keeps fills the map.
    if (map.GetHeightsArray().size() != static_cast<size_t>(width) * static_cast<size_t>(height))
        abort();
    if (width > 0 && height > 0 && static_cast<size_t>(width) * height <= kTerrainFuzzMaxSamples)
    {
        std::vector<float> heights(static_cast<size_t>(width) * height);
        static_cast<void>(map.GetHeights(0, 0, width, height, heights.data()));
        static_cast<void>(map.ComputeNormal(0, 0));
        static_cast<void>(map.ComputeNormal(width - 1, height - 1));
        static_cast<void>(map.GetHeight(width - 1, height - 1));
    }
    for (float u : {-0.5f, 0.0f, 0.37f, 1.0f, 1.5f})
    {
        static_cast<void>(map.GetInterpolatedHeight(u, 1.0f - u));
        static_cast<void>(map.GetInterpolatedNormal(u, u));
        static_cast<void>(map.GetSteepness(u, 0.5f));
    }
    static_cast<void>(map.GetBounds());
    const int levels = map.GetLevels();
    if (width > 1 && levels >= 0 && levels <= 11)
    {
        for (int level = 0; level <= levels; ++level)
        {
            const int patches = 1 << (levels - level);
            for (int py = 0; py < patches; py += (patches > 8 ? patches / 8 : 1))
            {
                for (int px = 0; px < patches; px += (patches > 8 ? patches / 8 : 1))
                {
                    static_cast<void>(map.GetPatchBounds(px, py, level));
                    static_cast<void>(map.GetPatchError(px, py, level));
                }
            }
        }
    }
}

void UseSplats(SplatDatabase& splats)
{
    const int resolution = splats.GetAlphamapResolution();
    const int layers = splats.GetLayerCount();
    if (resolution > 0 && layers > 0 &&
        static_cast<size_t>(resolution) * resolution * layers <= kTerrainFuzzMaxSamples)
    {
        std::vector<float> weights(static_cast<size_t>(resolution) * resolution * layers);
        static_cast<void>(splats.GetAlphamaps(0, 0, resolution, resolution, weights.data()));
    }
    for (int i = -1; i <= splats.GetAlphaTextureCount(); ++i)
        static_cast<void>(splats.GetAlphaTexture(i));
}

void UseDetails(DetailDatabase& details)
{
    const int patchCount = details.GetPatchCount();
    if (patchCount < 0 || details.m_Patches.size() != static_cast<size_t>(patchCount) * patchCount)
        abort();
    const int resolution = details.GetResolution();
    if (patchCount == 0 || resolution <= 0 || static_cast<size_t>(resolution) * resolution > kTerrainFuzzMaxSamples)
        return;
    int layers[256];
    const int count = details.GetSupportedLayers(0, 0, resolution, resolution, layers);
    if (count < 0 || count > 256)
        abort();
    std::vector<int> values(static_cast<size_t>(resolution) * resolution);
    for (int i = 0; i < count; ++i)
        details.GetLayer(0, 0, resolution, resolution, layers[i], values.data());
    for (int py = 0; py < patchCount; ++py)
    {
        for (int px = 0; px < patchCount; ++px)
        {
            for (int mode = 0; mode < 3; ++mode)
            {
                int vertices = 0, indices = 0;
                details.ComputeMeshCounts(px, py, mode, 1.0f, vertices, indices);
                if (vertices < 0 || indices < 0)
                    abort();
            }
        }
    }
}

void UseTerrainData(Object& object)
{
    TerrainData* data = ObjectCast<TerrainData>(&object);
    if (data == nullptr)
        return;
    UseHeightmap(data->GetHeightmap());
    UseSplats(data->GetSplatDatabase());
    UseDetails(data->GetDetailDatabase());
    const TreeDatabase& trees = data->GetTreeDatabase();
    for (const TreeInstance& tree : trees.m_TreeInstances)
    {
        // Trees naming a missing prototype are removed at load.
        if (tree.index < 0 || static_cast<size_t>(tree.index) >= trees.m_TreePrototypes.size())
            abort();
    }
}
}

void RunTerrainDataFuzzTarget(const uint8_t* data, size_t size)
{
    RunStoredForm("terrain", UseTerrainData, data, size);
}

void MakeTerrainDataFuzzSeeds(FuzzSeeds& seeds, const FuzzObjectWriter& write)
{
    TerrainData* data =
        ObjectCast<TerrainData>(Object::CreateByClassID(ClassID_TerrainData, 0, kMemBaseObject, kCreateObjectDefault));
    if (data == nullptr)
        abort();
    data->SetName("Hill");
    Heightmap& map = data->GetHeightmap();
    map.SetResolution(33);
    map.SetSize(Vector3f(64, 30, 64));
    std::vector<float> heights(33 * 33);
    for (int i = 0; i < 33 * 33; ++i)
        heights[i] = (i % 37) / 40.0f;
    map.SetHeights(0, 0, 33, 33, heights.data(), false);
    SplatDatabase& splats = data->GetSplatDatabase();
    splats.SetAlphamapResolution(16);
    splats.SetBaseMapResolution(16);
    std::vector<SplatPrototype> layers(5);
    layers[1].tileSize = Vector2f(4, 5);
    splats.SetSplatPrototypes(layers);
    DetailDatabase& details = data->GetDetailDatabase();
    details.m_DetailPrototypes.resize(2);
    details.m_DetailPrototypes[0].renderMode = kDetailGrassBillboard;
    details.m_DetailPrototypes[0].usePrototypeMesh = 0;
    details.m_DetailPrototypes[1].renderMode = kDetailGrassBillboard;
    details.m_DetailPrototypes[1].usePrototypeMesh = 0;
    details.m_PatchCount = 2;
    details.m_PatchSamples = 3;
    details.m_Patches.resize(4);
    details.m_Patches[3].layerIndices = {0, 1};
    details.m_Patches[3].numberOfObjects = {1, 2, 3, 4, 5, 6, 7, 8, 9, 0, 1, 0, 2, 0, 3, 0, 4, 0};
    details.m_Patches[3].bounds = AABB(Vector3f(1, 2, 3), Vector3f(4, 5, 6));
    details.m_RandomRotations = {Vector3f(0.5f, 0, 0.25f)};
    TreeDatabase& trees = data->GetTreeDatabase();
    trees.m_TreePrototypes.resize(2);
    trees.m_TreePrototypes[1].bendFactor = 0.3f;
    TreeInstance tree;
    tree.position = Vector3f(0.25f, 0, 0.5f);
    tree.color = ColorRGBA32(1, 2, 3, 4);
    tree.index = 1;
    trees.m_TreeInstances.push_back(tree);
    tree.position = Vector3f(0.75f, 0, 0.125f);
    tree.index = 0;
    trees.m_TreeInstances.push_back(tree);

    std::vector<Object*> objects(1, data);
    for (int i = 0; i < splats.GetAlphaTextureCount(); ++i)
    {
        if (Object* texture = splats.GetAlphaTexture(i))
            objects.push_back(texture);
    }
    for (bool typeTrees : {false, true})
        seeds.Add(write(objects, typeTrees));
    DestroySingleObject(data);
}
