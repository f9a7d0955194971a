/*
 * Shows a terrain data asset in the scene and feeds its drawing state to per-camera renderers.
 * Joining the manager builds the material set and registers the terrain as a user of its data;
 * leaving undoes both and drops the renderers. GetOrCreateRenderers makes a camera's heightmap,
 * tree and detail renderers on first use. Change notices collect as bits in m_PendingChanges
 * through HandleTerrainChanged until ApplyPendingChanges hands them to the renderers. Setters
 * store a value, then push it to the material set or detail renderers if those exist, since both
 * hold copies made at creation.
 */
#include "Runtime/Terrain/Terrain.h"
#include <algorithm>
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Objects/ClassRegistration.h"
#include "Runtime/Core/Utilities/Strings/Word.h"
#include "Runtime/Meshes/Mesh/Mesh.h"
#include "Runtime/Scene/GameObject/GameObject.h"
#include "Runtime/Scene/Transform/Transform.h"
#include "Runtime/Serialization/Transfer/MathTransfer.h"
#include "Runtime/Serialization/Transfer/TransferFunctions.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Terrain/TerrainData.h"
#include "Runtime/Terrain/TerrainManager.h"
#include "Runtime/Terrain/TerrainMaterialSet.h"
#include "Runtime/Terrain/TerrainRenderer.h"
#include "Runtime/Terrain/TerrainTreeRenderer.h"
#include "Runtime/Terrain/DetailRenderer.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Scene/Managers/TimeManager.h"

namespace
{
// The largest uint16_t marks an unset index, so 0 to 65534 remain for real lightmaps.
const uint16_t kNoLightmap = 65535;
const uint32_t kTerrainLightmapMetaFlags = 0x800001;

Object* TerrainFactory(MemLabelIdentifier label, ObjectCreationMode)
{
    return NewObjectWithLabel<Terrain>(label);
}
}

// The header gives the settings no initial values, so ResetSettings has to run here before
// anything reads them.
Terrain::Terrain(MemLabelIdentifier label) : Behaviour(label), m_InManager(false), m_QuadMesh(nullptr)
{
    ResetSettings();
}

// Defined here rather than in the header because the header only forward-declares
// TerrainMaterialSet, and the unique_ptr needs the complete type to delete it. The quad mesh is
// not released here but in MainThreadCleanup.
Terrain::~Terrain()
{
    FlushRenderers();
}

// Shared by the constructor and Reset. It leaves m_TerrainData and m_MaterialTemplate as they are,
// so a reset terrain still shows the same asset.
void Terrain::ResetSettings()
{
    m_HeightmapPixelError = 5.0f;
    m_HeightmapMaximumLOD = 0;
    m_SplatMapDistance = 1000.0f;
    m_TreeDistance = 5000.0f;
    m_TreeBillboardDistance = 50.0f;
    m_TreeCrossFadeLength = 5.0f;
    m_TreeMaximumFullLODCount = 50;
    m_DetailObjectDistance = 80.0f;
    m_DetailObjectDensity = 1.0f;
    m_CastShadows = true;
    m_DrawHeightmap = true;
    m_DrawTreesAndFoliage = true;
    m_CollectDetailPatches = true;
    m_ReflectionProbeUsage = 1;
    m_MaterialType = 0;
    m_LegacySpecular = ColorRGBA32(127, 127, 127, 255);
    m_LegacyShininess = 0.078125f;
    m_UseDefaultSmoothness = false;
    m_DefaultSmoothness = 0.0f;
    // Scale 1, 1 with offset 0, 0 is the identity: combined with another scale and offset in
    // GetLightmapScaleOffset it leaves that one unchanged.
    m_LightmapTilingOffset = Vector4f(1, 1, 0, 0);
    m_LightmapTilingOffsetDynamic = Vector4f(1, 1, 0, 0);
    m_LightmapIndex = kNoLightmap;
    m_LightmapIndexDynamic = kNoLightmap;
    m_DynamicUVST = Vector4f(1, 1, 0, 0);
    m_ChunkDynamicUVST = Vector4f(1, 1, 0, 0);
    m_BakeLightProbesForTrees = true;
    for (PPtr<Terrain>& n : m_Neighbors)
        n = PPtr<Terrain>();
    m_EditorRenderFlags = 7;
    m_PendingChanges = 0;
}

void Terrain::Reset()
{
    Behaviour::Reset();
    ResetSettings();
    DestroyQuadMesh();
}

// The mesh and renderers go before the base class cleans up. The destructor's later FlushRenderers
// then finds an empty list and does nothing.
void Terrain::MainThreadCleanup()
{
    DestroyQuadMesh();
    FlushRenderers();
    Behaviour::MainThreadCleanup();
}

// The order of the calls and the Align after each run of bools make up the stored layout, so
// moving a field or an Align changes how existing data is read.
template<class TransferFunction>
void Terrain::Transfer(TransferFunction& transfer)
{
    Behaviour::Transfer(transfer);
    transfer.SetVersion(3);
    // The two references pass through locals so that the members still hold the old values when
    // the setters run. SetTerrainData needs the old asset to detect a change and to unregister
    // from it.
    PPtr<TerrainData> data = m_TerrainData;
    transfer.Transfer(data, "m_TerrainData");
    transfer.Transfer(m_TreeDistance, "m_TreeDistance");
    transfer.Transfer(m_TreeBillboardDistance, "m_TreeBillboardDistance");
    transfer.Transfer(m_TreeCrossFadeLength, "m_TreeCrossFadeLength");
    transfer.Transfer(m_TreeMaximumFullLODCount, "m_TreeMaximumFullLODCount");
    transfer.Transfer(m_DetailObjectDistance, "m_DetailObjectDistance");
    transfer.Transfer(m_DetailObjectDensity, "m_DetailObjectDensity");
    transfer.Transfer(m_HeightmapPixelError, "m_HeightmapPixelError");
    transfer.Transfer(m_SplatMapDistance, "m_SplatMapDistance");
    transfer.Transfer(m_HeightmapMaximumLOD, "m_HeightmapMaximumLOD");
    transfer.Transfer(m_CastShadows, "m_CastShadows");
    transfer.Transfer(m_DrawHeightmap, "m_DrawHeightmap");
    transfer.Transfer(m_DrawTreesAndFoliage, "m_DrawTreesAndFoliage");
    transfer.Align();
    transfer.Transfer(m_ReflectionProbeUsage, "m_ReflectionProbeUsage");
    transfer.Transfer(m_MaterialType, "m_MaterialType");
    transfer.Transfer(m_LegacySpecular, "m_LegacySpecular");
    transfer.Transfer(m_LegacyShininess, "m_LegacyShininess");
    transfer.Transfer(m_UseDefaultSmoothness, "m_UseDefaultSmoothness");
    transfer.Align();
    transfer.Transfer(m_DefaultSmoothness, "m_DefaultSmoothness");
    PPtr<Orvix::Material> material = m_MaterialTemplate;
    transfer.Transfer(material, "m_MaterialTemplate");
    transfer.Transfer(m_LightmapIndex, "m_LightmapIndex", kTerrainLightmapMetaFlags);
    transfer.Transfer(m_LightmapIndexDynamic, "m_LightmapIndexDynamic", kTerrainLightmapMetaFlags);
    transfer.Transfer(m_LightmapTilingOffset, "m_LightmapTilingOffset", kTerrainLightmapMetaFlags);
    transfer.Transfer(m_LightmapTilingOffsetDynamic, "m_LightmapTilingOffsetDynamic", kTerrainLightmapMetaFlags);
    transfer.Transfer(m_BakeLightProbesForTrees, "m_BakeLightProbesForTrees");
    transfer.Align();
    transfer.Transfer(m_DynamicUVST, "m_DynamicUVST", kTerrainLightmapMetaFlags);
    transfer.Transfer(m_ChunkDynamicUVST, "m_ChunkDynamicUVST", kTerrainLightmapMetaFlags);
    // This comes after the other fields because SetMaterialTemplate picks the template by
    // m_MaterialType, which must already hold the loaded value.
    if (transfer.IsReading())
    {
        SetTerrainData(data);
        SetMaterialTemplate(material);
    }
    else if (transfer.IsRemapPPtrTransfer() && transfer.IsWritingPPtr())
    {
        // A remap pass rewrites references in place, so the new values are copied back from the
        // locals without the setters' side effects on users, materials and renderers.
        m_TerrainData = data;
        m_MaterialTemplate = material;
    }
}

IMPLEMENT_OBJECT_SERIALIZE(Terrain)
INSTANTIATE_OBJECT_TRANSFER(Terrain)

TerrainData* Terrain::GetTerrainData() const
{
    return m_TerrainData;
}

// Setting the same asset again returns early and keeps the existing renderers. Any other asset,
// null included, drops them, because they were built from the old one.
void Terrain::SetTerrainData(PPtr<TerrainData> data)
{
    if (data == m_TerrainData)
        return;
    // User registration follows membership in the manager. Outside it nothing is registered here,
    // as AddToManager will add the user for whichever asset is set by then, which keeps AddUser
    // and RemoveUser paired.
    if (m_InManager)
    {
        if (TerrainData* old = m_TerrainData)
            old->RemoveUser(GetGameObjectPtr());
        if (TerrainData* added = data)
            added->AddUser(GetGameObjectPtr());
    }
    m_TerrainData = data;
    if (m_MaterialSet)
        m_MaterialSet->SetTerrainData(data);
    FlushRenderers();
}

// The custom template counts only for material type 3. With another type the stored template is
// kept but not used, and switching to 3 later brings it in through SetMaterialType.
Orvix::Material* Terrain::TemplateForType() const
{
    return m_MaterialType == 3 ? static_cast<Orvix::Material*>(m_MaterialTemplate) : nullptr;
}

void Terrain::SetMaterialTemplate(PPtr<Orvix::Material> material)
{
    if (material == m_MaterialTemplate)
        return;
    m_MaterialTemplate = material;
    if (m_MaterialSet)
        m_MaterialSet->SetTemplateAndShaderNames(TemplateForType(), GetTerrainShaderNames(m_MaterialType));
}

void Terrain::SetMaterialType(int type)
{
    if (type == m_MaterialType)
        return;
    m_MaterialType = type;
    if (m_MaterialSet)
        m_MaterialSet->SetTemplateAndShaderNames(TemplateForType(), GetTerrainShaderNames(m_MaterialType));
}

// Colour and shininess reach the material set in one call, so changing either one sends both.
void Terrain::SetLegacySpecular(ColorRGBA32 colour)
{
    if (colour == m_LegacySpecular)
        return;
    m_LegacySpecular = colour;
    if (m_MaterialSet)
        m_MaterialSet->SetLegacySpecular(m_LegacySpecular, m_LegacyShininess);
}

void Terrain::SetLegacyShininess(float shininess)
{
    if (shininess == m_LegacyShininess)
        return;
    m_LegacyShininess = shininess;
    if (m_MaterialSet)
        m_MaterialSet->SetLegacySpecular(m_LegacySpecular, m_LegacyShininess);
}

// EffectiveSmoothness yields -1 while the override is off. Turning it on with a stored 0.4 sends
// 0.4, and turning it off sends -1 but keeps the 0.4.
void Terrain::SetUseDefaultSmoothness(bool use)
{
    if (use == m_UseDefaultSmoothness)
        return;
    m_UseDefaultSmoothness = use;
    if (m_MaterialSet)
        m_MaterialSet->SetDefaultSmoothness(EffectiveSmoothness());
}

void Terrain::SetDetailObjectDensity(float density)
{
    // Written so that NaN clamps to 0 too.
    const float clamped = density > 0.0f ? std::min(density, 1.0f) : 0.0f;
    if (clamped == m_DetailObjectDensity)
        return;
    m_DetailObjectDensity = clamped;
    // The density is baked into the cached patch meshes.
    for (TerrainCameraRenderers& entry : m_Renderers)
        if (entry.details != nullptr)
            entry.details->ReloadAllPatches();
}

void Terrain::SetDefaultSmoothness(float smoothness)
{
    smoothness = std::min(std::max(smoothness, 0.0f), 1.0f);
    if (smoothness == m_DefaultSmoothness)
        return;
    m_DefaultSmoothness = smoothness;
    if (m_MaterialSet)
        m_MaterialSet->SetDefaultSmoothness(EffectiveSmoothness());
}

// Negative values other than -1 are also reported and stored as none. For example 7 stores 7, -1
// stores 65535 silently, and 70000 or -5 store 65535 with an error. Any which other than 0 selects
// the realtime index.
void Terrain::SetLightmapIndex(int index, int which)
{
    uint16_t stored = kNoLightmap;
    if (index >= 0 && index < 65536)
        stored = static_cast<uint16_t>(index);
    else if (index != -1)
        ErrorStringWithContext(Format("Lightmap index must be less than %d", 65535).c_str(), GetInstanceID());
    uint16_t& current = which == 0 ? m_LightmapIndex : m_LightmapIndexDynamic;
    if (current == stored)
        return;
    current = stored;
    PushLightmapsToDetails();
}

void Terrain::PushLightmapsToDetails()
{
    for (TerrainCameraRenderers& entry : m_Renderers)
        if (entry.details != nullptr)
            for (int which = 0; which < 2; ++which)
                entry.details->SetLightmap(which, GetLightmapIndex(which), GetLightmapScaleOffset(which));
}

// The none marker becomes -1 before adding. Left at 65535, a shift by 3 would give 65538 and be
// refused with an error. As it is, none shifted by 3 becomes 2, so a caller that wants none to
// stay none has to check first.
void Terrain::ShiftLightmapIndex(int offset)
{
    const int current = m_LightmapIndex == kNoLightmap ? -1 : m_LightmapIndex;
    SetLightmapIndex(current + offset, 0);
}

void Terrain::SetLightmapScaleOffset(const Vector4f& scaleOffset, int which)
{
    Vector4f& current = which == 0 ? m_LightmapTilingOffset : m_LightmapTilingOffsetDynamic;
    if (current == scaleOffset)
        return;
    current = scaleOffset;
    PushLightmapsToDetails();
}

// The baked value is returned as stored. The realtime one chains two transforms: the dynamic UV
// transform u applies first, then the tiling s.
Vector4f Terrain::GetLightmapScaleOffset(int which) const
{
    if (which == 0)
        return m_LightmapTilingOffset;
    const Vector4f& s = m_LightmapTilingOffsetDynamic;
    const Vector4f& u = m_DynamicUVST;
    // Expands s.xy * (u.xy * uv + u.zw) + s.zw, which is why the inner offset is scaled by s as
    // well. With s = (0.5, 0.5, 0.25, 0) and u = (0.5, 0.5, 0.5, 0) the result is (0.25, 0.25,
    // 0.5, 0).
    return Vector4f(s.x * u.x, s.y * u.y, s.z + s.x * u.z, s.w + s.y * u.w);
}

void Terrain::SetNeighbors(Terrain* left, Terrain* top, Terrain* right, Terrain* bottom)
{
    Terrain* given[4] = {left, top, right, bottom};
    for (int i = 0; i < 4; ++i)
        m_Neighbors[i] = PPtr<Terrain>(given[i]);
}

// Falls back to the origin when there is no game object.
Vector3f Terrain::GetPosition() const
{
    const GameObject* go = GetGameObjectPtr();
    return go != nullptr ? go->GetTransform().GetPosition() : Vector3f(0, 0, 0);
}

// The heightmap's own bounds are only moved by the position; the transform's rotation and scale
// play no part. Without data the result is an empty box at the world origin, not at the terrain.
AABB Terrain::GetWorldBounds() const
{
    TerrainData* data = m_TerrainData;
    if (data == nullptr)
        return AABB(Vector3f(0, 0, 0), Vector3f(0, 0, 0));
    AABB bounds = data->GetHeightmap().GetBounds();
    bounds.m_Center += GetPosition();
    return bounds;
}

float Terrain::SampleHeight(const Vector3f& worldPosition) const
{
    TerrainData* data = m_TerrainData;
    if (data == nullptr)
    {
        ErrorStringWithContext("Terrain has no valid TerrainData!", GetInstanceID());
        return 0.0f;
    }
    const Heightmap& map = data->GetHeightmap();
    const Vector3f position = GetPosition();
    const Vector3f scale = map.GetScale();
    // A row of N samples spans N - 1 cells, hence the minus one. With 513 samples 2 units apart
    // the terrain is 1024 wide, and a point 256 from its edge gives u = 0.25.
    const float u = (worldPosition.x - position.x) / (scale.x * (map.GetWidth() - 1));
    const float v = (worldPosition.z - position.z) / (scale.z * (map.GetHeight() - 1));
    return map.GetInterpolatedHeight(u, v);
}

// Finishes heightmap writes whose patch errors were left for later. When no patch was waiting it
// stops before touching trees or renderers.
void Terrain::ApplyDelayedHeightmapModification()
{
    TerrainData* data = m_TerrainData;
    if (data == nullptr)
        return;
    Heightmap& map = data->GetHeightmap();
    std::vector<int> patches;
    map.RecomputeDelayedPatches(patches);
    if (patches.empty())
        return;
    // Runs after the recompute so that the trees are placed on the final heights.
    data->GetTreeDatabase().RecalculateTreePositions();
    // The renderers hold the pending errors of the delayed write; nothing
    // else tells them the recomputed ones. One of another layout rebuilds at
    // the next cull.
    for (TerrainCameraRenderers& entry : m_Renderers)
    {
        if (entry.heightmap != nullptr && entry.heightmap->GetLevels() == map.GetLevels())
        {
            entry.heightmap->ReloadErrors(map);
            entry.heightmap->ReloadBounds(map);
        }
        if (entry.details != nullptr)
            entry.details->ReloadAllPatches();
    }
}

void Terrain::AddTreeInstance(const TreeInstance& tree)
{
    TerrainData* data = m_TerrainData;
    if (data == nullptr)
        return;
    TreeDatabase& database = data->GetTreeDatabase();
    const bool hadTrees = !database.m_TreeInstances.empty();
    // Taken before AddTree, whose change notice arrives through HandleTerrainChanged and sets the
    // tree bit. The copy tells a reload that was already due, which must stay pending, from the
    // one this call caused.
    const int pending = m_PendingChanges;
    if (!database.AddTree(tree))
        return;
    // The database's change notice would reload every tree of this terrain at
    // the next cull; the new tree is given to the renderers here instead.
    // Other users of the data still reload.
    if ((pending & kTerrainTreeInstances) == 0)
        m_PendingChanges &= ~kTerrainTreeInstances;
    for (TerrainCameraRenderers& entry : m_Renderers)
    {
        if (entry.trees == nullptr)
            continue;
        // A renderer built while the database had no trees is replaced rather than extended. Both
        // paths rely on AddTree having already stored the instance.
        if (hadTrees)
            entry.trees->InsertTree();
        else
        {
            delete entry.trees;
            entry.trees = new TerrainTreeRenderer(database, data->GetHeightmap().GetSize(), GetPosition());
        }
    }
}

void Terrain::UpdateTreeInstance(int index)
{
    for (TerrainCameraRenderers& entry : m_Renderers)
        if (entry.trees != nullptr)
            entry.trees->UpdateTree(index);
}

void Terrain::RemoveTrees(const Vector2f& position, float radius, int prototype)
{
    if (TerrainData* data = m_TerrainData)
        data->GetTreeDatabase().RemoveTrees(position, radius, prototype);
}

// Can be called many times between culls: flags are merged with OR, so repeated notices cost one
// update. Two flags act at once instead of waiting.
void Terrain::HandleTerrainChanged(int flags)
{
    if ((flags & kTerrainRemoveDirtyDetailsImmediately) != 0)
        for (TerrainCameraRenderers& entry : m_Renderers)
            if (entry.details != nullptr)
                entry.details->RemoveDirtyPatches();
    // A full rebuild supersedes whatever was pending; detail changes apply at once.
    if ((flags & kTerrainFlushEverythingImmediately) != 0)
    {
        // The other flags of this notice are dropped too. The renderers are made again from the
        // current data at their next use, so nothing is left to update.
        m_PendingChanges = 0;
        FlushRenderers();
        return;
    }
    // The dirty-detail flag was acted on above, so it is masked out and does not linger as a
    // pending change.
    m_PendingChanges |= flags & ~kTerrainRemoveDirtyDetailsImmediately;
}

namespace
{
int CurrentFrame()
{
    const TimeManager* time = GetTimeManagerPtr();
    return time != nullptr ? time->GetFrameCount() : 0;
}

// Entries are plain structs without a destructor, so their renderers are freed only by this call.
// It must run before an entry is discarded, and the pointers are nulled so a second call does
// nothing.
void DestroyRenderers(TerrainCameraRenderers& entry)
{
    delete entry.heightmap;
    entry.heightmap = nullptr;
    delete entry.trees;
    entry.trees = nullptr;
    delete entry.details;
    entry.details = nullptr;
}
}

// Cameras are matched by instance ID, not by pointer, so an entry does not dangle when its camera
// is destroyed.
TerrainCameraRenderers* Terrain::FindRenderers(const Camera& camera)
{
    for (TerrainCameraRenderers& entry : m_Renderers)
        if (entry.camera == camera.GetInstanceID())
            return &entry;
    return nullptr;
}

// The returned pointer points into m_Renderers. Adding another camera, collecting or flushing can
// invalidate it, so it should not be kept across those calls.
TerrainCameraRenderers* Terrain::GetOrCreateRenderers(Camera& camera)
{
    const Orvix::GameObject* go = GetGameObjectPtr();
    // Tested before the lookup, so a camera that stops drawing this layer no longer refreshes
    // lastUsedFrame and its entry ages out in CollectUnusedRenderers.
    if (go == nullptr || (camera.GetCullingMask() & go->GetLayerMask()) == 0)
        return nullptr;
    const int frame = CurrentFrame();
    if (TerrainCameraRenderers* entry = FindRenderers(camera))
    {
        entry->lastUsedFrame = frame;
        return entry;
    }
    TerrainData* data = m_TerrainData;
    if (data == nullptr)
        return nullptr;
    TerrainCameraRenderers entry;
    entry.camera = camera.GetInstanceID();
    entry.lastUsedFrame = frame;
    entry.heightmap = new TerrainRenderer(data->GetHeightmap(), GetPosition());
    entry.trees = new TerrainTreeRenderer(data->GetTreeDatabase(), data->GetHeightmap().GetSize(), GetPosition());
    entry.details = new DetailRenderer(data, GetPosition());
    // PushLightmapsToDetails reaches only renderers that already exist, so a new one needs both
    // lightmaps here.
    for (int which = 0; which < 2; ++which)
        entry.details->SetLightmap(which, GetLightmapIndex(which), GetLightmapScaleOffset(which));
    m_Renderers.push_back(entry);
    return &m_Renderers.back();
}

// Compacts the list in place. With entries A, B, C and B stale, B's renderers are deleted, C is
// copied into slot 1 and the resize to 2 drops the leftover copy of C.
void Terrain::CollectUnusedRenderers()
{
    const int frame = CurrentFrame();
    size_t kept = 0;
    for (TerrainCameraRenderers& entry : m_Renderers)
    {
        if (Object::IDToPointer(entry.camera) == nullptr || frame - entry.lastUsedFrame > 100)
            DestroyRenderers(entry);
        else
            m_Renderers[kept++] = entry;
    }
    // Cutting the tail frees no renderers: those entries were either destroyed above or copied to
    // an earlier slot that now owns them.
    m_Renderers.resize(kept);
}

void Terrain::FlushRenderers()
{
    for (TerrainCameraRenderers& entry : m_Renderers)
        DestroyRenderers(entry);
    m_Renderers.clear();
}

void Terrain::UnloadRendererBuffers()
{
    for (TerrainCameraRenderers& entry : m_Renderers)
        if (entry.heightmap != nullptr)
            entry.heightmap->UnloadBuffers();
}

// Meant to run once the notices since the last cull have been gathered. The renderers are updated
// in place where possible instead of being rebuilt.
void Terrain::ApplyPendingChanges()
{
    TerrainData* data = m_TerrainData;
    // Flushing empties the list, so the loop below does not run and data is not dereferenced while
    // null.
    if (data == nullptr)
        FlushRenderers();
    for (TerrainCameraRenderers& entry : m_Renderers)
    {
        // Trees reload for full heightmap changes but not for delayed ones;
        // ApplyDelayedHeightmapModification recalculates their positions when those are finished.
        if (entry.trees != nullptr && (m_PendingChanges & (kTerrainHeightmap | kTerrainTreeInstances)) != 0)
            entry.trees->Reload();
        if (entry.details != nullptr && (m_PendingChanges & (kTerrainHeightmap | kTerrainDelayedHeightmapUpdate)) != 0)
            entry.details->ReloadAllPatches();
        if (entry.heightmap == nullptr)
            continue;
        const Heightmap& map = data->GetHeightmap();
        // Same layout: the errors and bounds follow, and the patches whose
        // heights changed rebuild their vertices on their own.
        if ((m_PendingChanges & kTerrainHeightmap) != 0 && map.GetLevels() != entry.heightmap->GetLevels())
            entry.heightmap->ReloadHeightmap(map);
        else if ((m_PendingChanges & (kTerrainHeightmap | kTerrainDelayedHeightmapUpdate)) != 0)
        {
            entry.heightmap->ReloadErrors(map);
            entry.heightmap->ReloadBounds(map);
        }
    }
    // Not tied to any pending flag: the material set is updated on each call.
    if (m_MaterialSet)
        m_MaterialSet->Update();
    // Cleared last, because the loop tests the same bits for each camera's renderers.
    m_PendingChanges = 0;
}

// If the mesh cannot be created the member stays null, so the next call tries again. The terrain
// owns the mesh until DestroyQuadMesh.
Mesh* Terrain::GetOrCreateQuadMesh()
{
    if (m_QuadMesh != nullptr)
        return m_QuadMesh;
    m_QuadMesh = Mesh::Create();
    if (m_QuadMesh == nullptr)
        return nullptr;
    m_QuadMesh->SetHideFlags(kTerrainGeneratedHideFlags);
    const Vector3f positions[4] = {Vector3f(0, 0, 0), Vector3f(1, 0, 0), Vector3f(0, 0, 1), Vector3f(1, 0, 1)};
    const Vector2f uvs[4] = {Vector2f(0, 0), Vector2f(1, 0), Vector2f(0, 1), Vector2f(1, 1)};
    // Two triangles share the edge between corners 1 and 2 and are wound the same way, so both
    // face the same side. The UVs equal each corner's x and z.
    const uint16_t indices[6] = {0, 1, 2, 2, 1, 3};
    m_QuadMesh->SetVertices(positions, 4);
    m_QuadMesh->SetUV(0, uvs, 4);
    m_QuadMesh->SetIndicesFromShorts(0, indices, 6, kMeshTopologyTriangles);
    return m_QuadMesh;
}

// The pointer is nulled so that a repeated call is harmless and GetOrCreateQuadMesh can build a
// new mesh afterwards.
void Terrain::DestroyQuadMesh()
{
    if (m_QuadMesh != nullptr)
        DestroySingleObject(m_QuadMesh);
    m_QuadMesh = nullptr;
}

// The counterpart of RemoveFromManager. Once m_InManager is set, SetTerrainData takes over moving
// the user registration between assets.
void Terrain::AddToManager()
{
    if (TerrainManager* manager = GetTerrainManager())
        manager->AddTerrain(this);
    m_InManager = true;
    // Built from the current settings, so changes made while outside the manager, when the setters
    // had no set to push to, take effect here. It is made even when there is no terrain data.
    m_MaterialSet.reset(new TerrainMaterialSet(m_TerrainData, TemplateForType(), GetTerrainShaderNames(m_MaterialType),
                                               m_LegacySpecular, m_LegacyShininess, EffectiveSmoothness()));
    if (TerrainData* data = m_TerrainData)
        data->AddUser(GetGameObjectPtr());
}

// Unregisters from the asset set at this moment, which is the one registered, since SetTerrainData
// moves the registration on a change.
void Terrain::RemoveFromManager()
{
    if (TerrainManager* manager = GetTerrainManager())
        manager->RemoveTerrain(this);
    m_InManager = false;
    if (TerrainData* data = m_TerrainData)
        data->RemoveUser(GetGameObjectPtr());
    m_MaterialSet.reset();
    // Pending notices can be dropped because the renderers go as well, and new ones start from the
    // current data.
    m_PendingChanges = 0;
    FlushRenderers();
}

void RegisterClass_Terrain()
{
    // The base class record must exist before Terrain is registered under it, so it is registered
    // first if that has not happened yet.
    if (Object::GetClassRecord(ClassID_Behaviour) == nullptr)
        RegisterClassByID(ClassID_Behaviour);
    Object::RegisterClass(ClassID_Terrain, ClassID_Behaviour, "Terrain", sizeof(Terrain), &TerrainFactory, false, true);
}
