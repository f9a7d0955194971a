/*
 * Keeps the list of active terrains, draws them for each camera and answers questions about
 * terrain data for callers that hold it as a plain Object. For one camera the calls build on each
 * other: CullAllTerrains fills m_Visible and renders, CollectTreeCullingInput gathers tree nodes
 * from that list, and AfterSceneCulling returns the visible ones to the tree renderers. Both lists
 * hold bare pointers, so a terrain must be taken out with RemoveTerrain before it is destroyed.
 */
#include "Runtime/Terrain/TerrainManager.h"
#include <algorithm>
#include <cstdint>
#include <limits>
#include "Runtime/Camera/Camera.h"
#include "Runtime/Scene/GameObject/GameObject.h"
#include "Runtime/Scene/Transform/Transform.h"
#include "Runtime/Terrain/Terrain.h"
#include "Runtime/Terrain/TerrainData.h"
#include "Runtime/Terrain/TerrainMaterialSet.h"
#include "Runtime/Terrain/TerrainRenderer.h"
#include "Runtime/Terrain/TerrainTreeRenderer.h"
#include "Runtime/SceneRendering/Culling/CameraSceneCulling.h"
#include "Runtime/Terrain/DetailRenderer.h"
#include "Runtime/Lighting/LightManager.h"
#include "Runtime/Lighting/Light.h"
#include "Runtime/Lighting/LightProbes.h"
#include "Runtime/SceneRendering/Settings/LightmapSettings.h"
#include "Runtime/GfxDevice/Shaders/ShaderPropertyName.h"
#include "Runtime/Meshes/Mesh/Mesh.h"

namespace
{
// Null until CreateTerrainManager runs and again after DestroyTerrainManager, so callers of
// GetTerrainManager must expect null outside that span.
TerrainManager* s_TerrainManager = nullptr;
}

// A base of -1 with a limit of 0 means that the trees have no baked probes. Both are set before
// the first test, so each early return leaves that answer.
void GetTreeLightProbeRange(const Terrain& terrain, int& base, int& limit)
{
    base = -1;
    limit = 0;
    const LightmapSettings* settings = GetLightmapSettingsPtr();
    if (!terrain.m_BakeLightProbesForTrees || terrain.GetTerrainData() == nullptr || settings == nullptr ||
        !settings->HasLightProbes())
        return;
    // The lookup takes two steps: the terrain's instance ID finds its renderer record, and the
    // hash in that record finds the probe set.
    const EnlightenRendererInformation* record =
        settings->GetEnlightenSceneMapping().FindRendererInformation(terrain.GetInstanceID());
    if (record == nullptr)
        return;
    int first = -1, count = 0;
    settings->GetLightProbes()->FindNonTetrahedralizedProbeSet(record->instanceHash, first, count);
    if (first < 0 || count < 0)
        return;
    // The set's probes, one per tree: the renderers test base + instance against a limit.
    base = first;
    // The limit is one past the last probe: a first probe of 100 and a count of 50 give 150. The
    // sum is made in 64 bits and capped at the largest 32-bit value, because it could overflow an
    // int.
    limit = static_cast<int>(std::min<int64_t>(static_cast<int64_t>(first) + count, std::numeric_limits<int32_t>::max()));
}

// Gives the world height under a point, or false when the point lies off the terrain, in which
// case height is left unchanged. Just the terrain's position is taken into account, not a rotation
// or scale.
bool TerrainManager::GetInterpolatedHeight(const Object* terrainData, const Vector3f& terrainPosition,
                                           const Vector3f& point, float& height) const
{
    const TerrainData* data = ObjectCast<TerrainData>(terrainData);
    if (data == nullptr)
        return false;
    const Heightmap& map = data->GetHeightmap();
    const Vector3f size = map.GetSize();
    // Written as negated comparisons so that NaN is refused along with zero and negative sizes;
    // the divisions below need a positive size. The range test after them is written the same way.
    if (!(size.x > 0.0f) || !(size.z > 0.0f))
        return false;
    // Converts to a 0-1 position across the map: for a terrain at x = 100 that is 200 wide, x =
    // 150 gives 50 / 200 = 0.25. Both edges count as inside.
    const float u = (point.x - terrainPosition.x) / size.x;
    const float v = (point.z - terrainPosition.z) / size.z;
    if (!(u >= 0.0f && u <= 1.0f && v >= 0.0f && v <= 1.0f))
        return false;
    height = terrainPosition.y + map.GetInterpolatedHeight(u, v);
    return true;
}

// The scale and size are written only when the object is a TerrainData, so a caller must test the
// returned pointer before using them.
void* TerrainManager::GetPhysicsHeightField(Object* terrainData, Vector3f& scale, Vector3f& size)
{
    TerrainData* data = ObjectCast<TerrainData>(terrainData);
    if (data == nullptr)
        return nullptr;
    Heightmap& map = data->GetHeightmap();
    scale = map.GetScale();
    size = map.GetSize();
    return map.GetPhysicsHeightField();
}

void TerrainManager::AddHeightFieldListener(Object* terrainData, HeightFieldListener listener, void* context)
{
    if (TerrainData* data = ObjectCast<TerrainData>(terrainData))
    {
        // Never twice: a listener is told once per rebuild.
        data->GetHeightmap().RemoveShapeListener(listener, context);
        data->GetHeightmap().AddShapeListener(listener, context);
    }
}

// A listener is identified by function and context together, so the same pair that was added has
// to be passed here.
void TerrainManager::RemoveHeightFieldListener(Object* terrainData, HeightFieldListener listener, void* context)
{
    if (TerrainData* data = ObjectCast<TerrainData>(terrainData))
        data->GetHeightmap().RemoveShapeListener(listener, context);
}

namespace
{
// Shared by the tree queries below, which turn a null result into a count of 0, false or a null
// prefab.
const TreeDatabase* TreesOf(const Object* terrainData)
{
    const TerrainData* data = ObjectCast<TerrainData>(terrainData);
    return data != nullptr ? &data->GetTreeDatabase() : nullptr;
}
}

int TerrainManager::GetTreeCount(const Object* terrainData) const
{
    const TreeDatabase* trees = TreesOf(terrainData);
    return trees != nullptr ? static_cast<int>(trees->m_TreeInstances.size()) : 0;
}

// The position is copied as stored, with no conversion to world space. On false, out is left
// unchanged.
bool TerrainManager::GetTree(const Object* terrainData, int index, TerrainTreePlacement& out) const
{
    const TreeDatabase* trees = TreesOf(terrainData);
    if (trees == nullptr || index < 0 || index >= static_cast<int>(trees->m_TreeInstances.size()))
        return false;
    const TreeInstance& tree = trees->m_TreeInstances[static_cast<size_t>(index)];
    out.position = tree.position;
    out.widthScale = tree.widthScale;
    out.heightScale = tree.heightScale;
    out.prototype = tree.index;
    return true;
}

int TerrainManager::GetTreePrototypeCount(const Object* terrainData) const
{
    const TreeDatabase* trees = TreesOf(terrainData);
    return trees != nullptr ? static_cast<int>(trees->m_TreePrototypes.size()) : 0;
}

Object* TerrainManager::GetTreePrototypePrefab(const Object* terrainData, int prototype) const
{
    const TreeDatabase* trees = TreesOf(terrainData);
    if (trees == nullptr || prototype < 0 || prototype >= static_cast<int>(trees->m_TreePrototypes.size()))
        return nullptr;
    return DereferenceInstanceID(trees->m_TreePrototypes[static_cast<size_t>(prototype)].prefab.GetInstanceID(),
                                 kDereferenceMainThread);
}

namespace
{
// Bits of a terrain's editor render flags.
enum { kRenderHeightmap = 1, kRenderTrees = 2, kRenderDetails = 4 };

// The editor flag and the terrain's own setting must both allow drawing.
bool DrawsHeightmap(const Terrain& terrain)
{
    return (terrain.m_EditorRenderFlags & kRenderHeightmap) != 0 && terrain.m_DrawHeightmap;
}

// A tree distance of 0.001 or less switches the trees off altogether. CollectTreeCullingInput uses
// the same test, so culling and drawing agree on which terrains have trees.
bool DrawsTrees(const Terrain& terrain)
{
    return (terrain.m_EditorRenderFlags & kRenderTrees) != 0 && terrain.m_DrawTreesAndFoliage &&
           static_cast<double>(terrain.m_TreeDistance) > 0.001;
}

// Finds renderers without creating them, so a neighbour that is missing or has none for this
// camera gives null, which is passed on to SetNeighbors.
TerrainRenderer* HeightmapRendererFor(const PPtr<Terrain>& reference, const Camera& camera)
{
    Terrain* terrain = reference;
    if (terrain == nullptr)
        return nullptr;
    TerrainCameraRenderers* entry = terrain->FindRenderers(camera);
    return entry != nullptr ? entry->heightmap : nullptr;
}
}

Orvix::Material* TerrainManager::GetBasemapMaterial(Object* object)
{
    Terrain* terrain = ObjectCast<Terrain>(object);
    if (terrain == nullptr || terrain->GetMaterialSet() == nullptr)
        return nullptr;
    // The base map is remade lazily before drawing; GI may ask first.
    if (TerrainData* data = terrain->GetTerrainData())
        data->GetSplatDatabase().RecalculateBasemapIfDirty();
    return terrain->GetMaterialSet()->GetBasemapMaterial();
}

int TerrainManager::GetBasemapTextureProperty() const
{
    // The name is interned on the first call and the resulting ID is kept for later ones.
    static const int mainTex = FastPropertyName::Intern("_MainTex");
    return mainTex;
}

Object* TerrainManager::GetTerrainQuadMesh(Object* object)
{
    Terrain* terrain = ObjectCast<Terrain>(object);
    return terrain != nullptr ? terrain->GetOrCreateQuadMesh() : nullptr;
}

bool TerrainManager::GetTerrainBounds(const Object* object, AABB& bounds) const
{
    const Terrain* terrain = ObjectCast<Terrain>(object);
    if (terrain == nullptr)
        return false;
    bounds = terrain->GetWorldBounds();
    return true;
}

// The output must have room for four floats, written in the order x, y, z, w. They are left alone
// when the object is not a terrain.
bool TerrainManager::GetTerrainLightmapST(const Object* object, int which, float* scaleOffset4) const
{
    const Terrain* terrain = ObjectCast<Terrain>(object);
    if (terrain == nullptr)
        return false;
    const Vector4f st = terrain->GetLightmapScaleOffset(which);
    scaleOffset4[0] = st.x;
    scaleOffset4[1] = st.y;
    scaleOffset4[2] = st.z;
    scaleOffset4[3] = st.w;
    return true;
}

// Works in four passes, because each needs the one before it finished for all terrains: levels of
// detail are chosen, neighbours are linked, levels are reconciled across the borders, and then
// everything is drawn. Merging the passes would let a terrain be matched against a neighbour whose
// level is not yet decided.
void TerrainManager::CullAllTerrains(Camera& camera)
{
    m_Visible.clear();
    const uint32_t cullingMask = camera.GetCullingMask();
    TerrainLODView view;
    view.position = camera.GetPosition();
    view.fieldOfView = camera.GetFov();
    view.pixelHeight = camera.GetPixelRect().height;
    for (Terrain* terrain : m_Terrains)
    {
        const Orvix::GameObject* go = terrain->GetGameObjectPtr();
        if (go == nullptr || (cullingMask & go->GetLayerMask()) == 0)
            continue;
        // Being listed means that the layer passed the camera's mask, not that renderers or data
        // exist. The later passes therefore test for those again.
        m_Visible.push_back(terrain);
        const Vector3f position = terrain->GetPosition();
        // A terrain that moved has its renderers flushed. This comes before GetOrCreateRenderers,
        // so the replacements are made within the same cull.
        if (position != terrain->GetCachedPosition())
        {
            terrain->SetCachedPosition(position);
            terrain->FlushRenderers();
        }
        terrain->CollectUnusedRenderers();
        // Changes reported through HandleTerrainChanged since the last cull take effect here,
        // ahead of the renderers being fetched and the levels being chosen.
        terrain->ApplyPendingChanges();
        TerrainCameraRenderers* entry = terrain->GetOrCreateRenderers(camera);
        TerrainData* data = terrain->GetTerrainData();
        if (entry == nullptr || data == nullptr)
            continue;
        data->GetSplatDatabase().RecalculateBasemapIfDirty();
        if (DrawsHeightmap(*terrain))
        {
            // When the heightmap is the only thing the editor flags ask for, the distance becomes
            // the largest float, so no part of the terrain is far enough away for the base map.
            const float basemapDistance =
                terrain->m_EditorRenderFlags == kRenderHeightmap ? 3.40282347e38f : terrain->m_SplatMapDistance;
            entry->heightmap->UpdateLevelOfDetail(view, terrain->m_HeightmapMaximumLOD, terrain->m_HeightmapPixelError,
                                                  basemapDistance);
        }
    }
    for (Terrain* terrain : m_Visible)
    {
        TerrainCameraRenderers* entry = terrain->FindRenderers(camera);
        if (entry == nullptr || !DrawsHeightmap(*terrain))
            continue;
        entry->heightmap->SetNeighbors(HeightmapRendererFor(terrain->GetNeighbor(0), camera),
                                       HeightmapRendererFor(terrain->GetNeighbor(1), camera),
                                       HeightmapRendererFor(terrain->GetNeighbor(2), camera),
                                       HeightmapRendererFor(terrain->GetNeighbor(3), camera));
    }
    for (Terrain* terrain : m_Visible)
    {
        TerrainCameraRenderers* entry = terrain->FindRenderers(camera);
        if (entry != nullptr && DrawsHeightmap(*terrain))
            entry->heightmap->ReconcileNeighbors();
    }
    for (Terrain* terrain : m_Visible)
    {
        TerrainCameraRenderers* entry = terrain->FindRenderers(camera);
        TerrainData* data = terrain->GetTerrainData();
        if (entry == nullptr || data == nullptr)
            continue;
        const int layer = static_cast<int>(terrain->GetGameObjectPtr()->GetLayer());
        if (DrawsHeightmap(*terrain))
        {
            TerrainDrawSettings settings;
            settings.layer = layer;
            settings.castShadows = terrain->m_CastShadows;
            settings.reflectionProbeUsage = terrain->m_ReflectionProbeUsage;
            // The anchor is the instance ID of the terrain's transform, and 0 when reflection
            // probes are not used.
            settings.probeAnchor = terrain->m_ReflectionProbeUsage >= 1
                                       ? terrain->GetGameObjectPtr()->GetTransform().GetInstanceID()
                                       : 0;
            // This array lives on the stack and settings merely points to it, so it is valid for
            // the Draw call below and must not be kept. The pass count must not exceed kMaxPasses.
            Orvix::Material* passes[TerrainMaterialSet::kMaxPasses] = {};
            if (TerrainMaterialSet* materials = terrain->GetMaterialSet())
            {
                settings.passCount = materials->GetPassMaterialCount();
                for (int i = 0; i < settings.passCount; ++i)
                    passes[i] = materials->GetPassMaterial(i);
                settings.basemapMaterial = materials->GetBasemapMaterial();
            }
            settings.passMaterials = passes;
            for (int which = 0; which < 2; ++which)
            {
                settings.lightmapIndex[which] = terrain->GetLightmapIndex(which);
                settings.lightmapST[which] = terrain->GetLightmapScaleOffset(which);
            }
            entry->heightmap->Draw(camera, data->GetHeightmap(), settings);
        }
        if ((terrain->m_EditorRenderFlags & kRenderDetails) != 0 && terrain->m_DrawTreesAndFoliage &&
            static_cast<double>(terrain->m_DetailObjectDistance) > 0.001 && entry->details != nullptr)
            entry->details->Render(camera, terrain->m_DetailObjectDistance, layer, terrain->GetDetailObjectDensity(),
                                   terrain->m_CollectDetailPatches);
        if (DrawsTrees(*terrain) && entry->trees != nullptr)
        {
            // Trees get the directional lights that affect this terrain's layer. Without a light
            // manager the list is empty and the trees are still rendered.
            LightManager* lightManager = GetLightManagerPtr();
            const std::vector<Light*> lights =
                lightManager != nullptr ? lightManager->GetLights(kLightTypeDirectional, layer) : std::vector<Light*>();
            int probeBase = -1, probeLimit = 0;
            GetTreeLightProbeRange(*terrain, probeBase, probeLimit);
            // The range is set on each cull, even when there are no probes, so that one from an
            // earlier cull does not linger. It must be in place before Render.
            entry->trees->SetLightProbeRange(probeBase, probeLimit);
            entry->trees->Render(camera, lights, terrain->m_TreeDistance, terrain->m_TreeBillboardDistance,
                                 terrain->m_TreeCrossFadeLength, layer);
        }
    }
}

// The trees of the terrains drawn for this camera, as their tree renderers
// left them after this cull's Render; a terrain out of the camera's mask
// drew nothing and adds nothing.
void TerrainManager::CollectTreeCullingInput(Camera& camera, TerrainCullingInput& input)
{
    // Depends on m_Visible as CullAllTerrains left it, so it has to follow that call for the same
    // camera, before another camera is culled.
    for (Terrain* terrain : m_Visible)
    {
        TerrainCameraRenderers* entry = terrain->FindRenderers(camera);
        if (entry == nullptr || entry->trees == nullptr || terrain->GetTerrainData() == nullptr || !DrawsTrees(*terrain))
            continue;
        // Nodes name their LOD array in 16 bits.
        const size_t lodSet = input.lodManagers.size() + 1;
        // Set numbers start at 1, so number n stands for lodManagers[n - 1]. Once 65535 sets are
        // in use, the remaining terrains add no trees.
        if (lodSet > 0xFFFF)
            break;
        // Each run records where a terrain's nodes begin and how many there are: if the first adds
        // 40 and the second 25, the runs are (0, 40) and (40, 25). They follow one another in
        // ascending order, which AfterSceneCulling relies on.
        const int first = static_cast<int>(input.nodes.size());
        entry->trees->AddCullingCandidates(input.nodes, input.bounds, static_cast<int>(lodSet));
        input.lodManagers.push_back(&entry->trees->GetLODGroups());
        const TerrainCullingInput::Run run = {terrain->GetInstanceID(), entry->trees->GetSerial(), first,
                                              static_cast<int>(input.nodes.size()) - first};
        input.runs.push_back(run);
    }
    // One zeroed mark per node; ApplyWind later receives this array together with the nodes.
    input.marks.resize_initialized(input.nodes.size(), 0);
}

// Scripts ran during the cull (OnWillRenderObject) and may have destroyed a
// terrain or rebuilt its renderers: each run is used only while its
// terrain still holds the renderer that made it.
void TerrainManager::AfterSceneCulling(Camera& camera, TerrainCullingInput& input, const SceneCullingResults& results)
{
    const dynamic_array<int>& visible = results.visible[4];
    if (visible.empty() || results.nodes.size() < visible.size())
        return;
    // The visible render nodes end with list 4's, in its order.
    const VisibleRenderNode* nodes = results.nodes.data() + (results.nodes.size() - visible.size());
    // The visible indices and the runs both ascend, so one walk pairs them up. For the runs (0,
    // 40) and (40, 25) with visible indices {3, 39, 41}, the first run takes positions 0 and 1 and
    // the second takes position 2.
    size_t k = 0;
    for (const TerrainCullingInput::Run& run : input.runs)
    {
        while (k < visible.size() && visible[k] < run.first)
            ++k;
        size_t end = k;
        while (end < visible.size() && visible[end] < run.first + run.count)
            ++end;
        Terrain* terrain = PPtr<Terrain>(run.terrain);
        TerrainCameraRenderers* entry = terrain != nullptr ? terrain->FindRenderers(camera) : nullptr;
        if (entry != nullptr && entry->trees != nullptr && entry->trees->GetSerial() == run.owner)
            entry->trees->ApplyWind(visible.data() + k, nodes + k, static_cast<int>(end - k), input.nodes.data(),
                                    input.marks.data());
        // Moves on even when the run's renderer is gone, so that its trees are passed over and the
        // next run starts at its own.
        k = end;
    }
}

// Adding a terrain twice has no effect; a duplicate entry would be drawn twice for each camera.
void TerrainManager::AddTerrain(Terrain* terrain)
{
    if (std::find(m_Terrains.begin(), m_Terrains.end(), terrain) == m_Terrains.end())
        m_Terrains.push_back(terrain);
}

// Also taken out of m_Visible, because a terrain may go away between CullAllTerrains and the steps
// that walk that list afterwards.
void TerrainManager::RemoveTerrain(Terrain* terrain)
{
    m_Terrains.erase(std::remove(m_Terrains.begin(), m_Terrains.end(), terrain), m_Terrains.end());
    m_Visible.erase(std::remove(m_Visible.begin(), m_Visible.end(), terrain), m_Visible.end());
}

// Covers all Terrain objects that are found, not just those registered in m_Terrains. Persistent
// ones are skipped, so stored assets keep their values.
void TerrainManager::ClearLightmaps()
{
    dynamic_array<Object*> terrains(kMemTempAlloc);
    Object::FindAllDerivedObjectPointers(ClassID_Terrain, &terrains, false);
    for (Object* object : terrains)
    {
        if (object->IsPersistent())
            continue;
        Terrain& terrain = static_cast<Terrain&>(*object);
        for (int which = 0; which < 2; ++which)
        {
            // An index of -1 stands for no lightmap, and (1, 1, 0, 0) is a scale of one with no
            // offset. Both lightmap slots are reset.
            terrain.SetLightmapIndex(-1, which);
            terrain.SetLightmapScaleOffset(Vector4f(1, 1, 0, 0), which);
        }
    }
}

void TerrainManager::UnloadTerrainRendererBuffers()
{
    for (Terrain* terrain : m_Terrains)
        terrain->UnloadRendererBuffers();
}

void TerrainManager::ReregisterTerrains()
{
    // Re-registering edits the list being walked.
    const std::vector<Terrain*> terrains = m_Terrains;
    for (Terrain* terrain : terrains)
    {
        TerrainData* data = terrain->GetTerrainData();
        // Registers again only those terrains whose data does not list their game object as a
        // user; the others are left alone.
        if (data != nullptr && !data->HasUser(terrain->GetGameObjectPtr()))
            terrain->Reregister();
    }
}

TerrainManager* GetTerrainManager()
{
    return s_TerrainManager;
}

// Repeated calls return the same manager, so callers need not check whether one exists.
TerrainManager* CreateTerrainManager()
{
    if (s_TerrainManager == nullptr)
        s_TerrainManager = new TerrainManager();
    return s_TerrainManager;
}

void DestroyTerrainManager()
{
    // Deleting null has no effect, so this may be called without a manager. Resetting the pointer
    // lets CreateTerrainManager make a new one later.
    delete s_TerrainManager;
    s_TerrainManager = nullptr;
}
