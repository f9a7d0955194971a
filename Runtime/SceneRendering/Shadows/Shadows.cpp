/*
 * Renders a light's shadow map and sets up what shaders need to receive it. SetupShadowCullData
 * captures the camera's view up to the shadow distance; RenderShadowMap then picks cascades and a
 * size, gathers the casters, fits the light's projection and draws them into a temporary texture.
 * The caster lists come from the light's cull record when it has one and are otherwise found on
 * the spot. For screen-space shadows, CollectScreenSpaceShadows turns the map into a screen
 * texture and releases the map. The receiving functions bind either texture, and the global shader
 * keywords they set must match the texture that is bound.
 */
#include "Runtime/SceneRendering/Shadows/Shadows.h"
#include "Runtime/SceneRendering/Shadows/ShadowsInternal.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <typeinfo>
#include "Runtime/Camera/Camera.h"
#include "Runtime/Core/Geometry/AABB.h"
#include "Runtime/Core/Geometry/FrustumGeometry.h"
#include "Runtime/Core/Geometry/Intersection.h"
#include "Runtime/Core/Geometry/Sphere.h"
#include "Runtime/Core/Jobs/JobTypes.h"
#include "Runtime/Core/Managers/Interfaces/IUmbra.h"
#include "Runtime/Core/Services/TextureServices.h"
#include "Runtime/GfxDevice/Shaders/BuiltinShaderParams.h"
#include "Runtime/GfxDevice/Device/GfxDevice.h"
#include "Runtime/GfxDevice/Device/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/Device/GfxDeviceTypes.h"
#include "Runtime/GfxDevice/Device/GpuCapabilities.h"
#include "Runtime/GfxDevice/Batching/DrawUtil.h"
#include "Runtime/GfxDevice/Shaders/ShaderPropertyName.h"
#include "Runtime/Lighting/Light.h"
#include "Runtime/Lighting/LightCulling.h"
#include "Runtime/Lighting/ShadowMapCache.h"
#include "Runtime/Meshes/Renderers/BaseRenderer.h"
#include "Runtime/SceneRendering/Settings/QualitySettings.h"
#include "Runtime/SceneRendering/RenderLoops/HiddenMaterials.h"
#include "Runtime/SceneRendering/RenderLoops/PassBatcher.h"
#include "Runtime/SceneRendering/RendererScene/IntermediateRenderer.h"
#include "Runtime/SceneRendering/RendererScene/RendererScene.h"
#include "Runtime/SceneRendering/Shadows/ShadowCasterCulling.h"
#include "Runtime/Serialization/Transfer/BitField.h"
#include "Runtime/Settings/BuildSettings.h"
#include "Runtime/Shaders/Glintor/PropertySheet.h"
#include "Runtime/Shaders/Glintor/RuntimeShader.h"
#include "Runtime/Shaders/Glintor/ShaderTags.h"
#include "Runtime/Shaders/Glintor/SubShader.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/ShaderKeywords.h"

namespace
{
// The caps double from this much video memory.
const float kLargeVideoMemoryMB = 480.0f;
// The share of the video memory left that one shadow map may take.
const float kShadowMapMemoryShare = 0.3f;
const int kShadowMapTextureFilterBilinear = 1;
const int kShadowMapTextureFilterPoint = 0;
// The temporary pool's request flag for a cube map.
const int kTemporaryCubemapFlag = 1;

// Takes the unrounded size, so a fractional rectangle rounds up.
int PowerOfTwoNotBelow(float value)
{
    // 300 gives 512 and 512 stays 512; zero or less gives 1. The limit on `p` stops the shift
    // before it overflows an int.
    int p = 1;
    while (static_cast<float>(p) < value && p < (1 << 30))
        p <<= 1;
    return p;
}

const char* const kCollectorShaderName = "Hidden/Internal-PrePassCollectShadows";

// Null without quality settings; callers have to choose their own default for that case.
const QualitySetting* CurrentQuality()
{
    const QualitySettings* quality = GetQualitySettingsPtr();
    return quality != nullptr ? &quality->GetCurrent() : nullptr;
}

// With `soft` set, the build must carry both shadows in general and the soft kind.
bool BuildHasShadows(bool soft)
{
    const BuildSettings* build = GetBuildSettingsPtr();
    if (build == nullptr)
        return true; // no build settings: an unrestricted build
    return build->hasShadows && (!soft || build->hasSoftShadows);
}

// A map can be drawn either as a native shadow map or as a plain depth texture, so one of the two
// is enough. Without a device the capabilities are not asked for.
bool DeviceSupportsShadows()
{
    if (!IsGfxDevicePresent())
        return false;
    const GpuCapabilities& caps = GetGraphicsCaps();
    return caps.hasRenderToTexture && (caps.hasNativeShadowMap || caps.hasNativeDepthTexture);
}

int BytesPerPixel(int colorFormat)
{
    switch (colorFormat)
    {
    case kRTFormatRGFloat: return 8;
    case kRTFormatRHalf: return 2;
    default: return 4; // depth (24 bits kept in 32), ARGB32, RFloat
    }
}

// A view matrix that looks along `forward` from `position` (view space z towards the viewer).
Matrix4x4f LightViewMatrix(const ShadowsInternal::LightAxes& axes, const Vector3f& position)
{
    Matrix4x4f view;
    view.SetIdentity();
    const Vector3f rows[3] = {axes.right, axes.up, -axes.forward};
    for (int r = 0; r < 3; ++r)
    {
        // Matrices are stored by column, so element (row r, column c) is at c * 4 + r. The last
        // column takes the light's position to the origin, and the negated forward row gives
        // points ahead of the light a negative view z.
        view[0 * 4 + r] = rows[r].x;
        view[1 * 4 + r] = rows[r].y;
        view[2 * 4 + r] = rows[r].z;
        view[12 + r] = -Dot(rows[r], position);
    }
    return view;
}

// Texture space from clip space: x, y and z from -1..1 to 0..1.
Matrix4x4f TextureScaleOffset()
{
    // Scales by 0.5 and then adds 0.5, so clip -1 becomes 0 and clip 1 becomes 1.
    Matrix4x4f m;
    m.SetIdentity();
    m[0] = m[5] = m[10] = 0.5f;
    m[12] = m[13] = m[14] = 0.5f;
    return m;
}

void BoxCorners(const Vector3f& min, const Vector3f& max, Vector3f out[8])
{
    // The bits of the index choose max over min for x, y and z: corner 5 is (max, min, max).
    for (int i = 0; i < 8; ++i)
        out[i] = Vector3f((i & 1) ? max.x : min.x, (i & 2) ? max.y : min.y, (i & 4) ? max.z : min.z);
}

enum
{
    kCasterTwoSided = 1 << 0,         // casts shadows from both faces
    kCasterTakesNormalBias = 1 << 1,  // it has normals to move in along
    kCasterCanBatch = 1 << 2,         // CanRendererBatch
    kCasterBatchingDisabled = 1 << 3, // its material's shader keeps its objects apart
};

using ShadowsInternal::CasterPass;
using ShadowsInternal::ShadowMapLists;

// Only renderers of the levels the camera shows cast: the levels it hides would add their shadows.
bool IsLevelShownToCaster(const SceneNode& node, const ShadowCullData& cull)
{
    // An empty mask means the node belongs to no detail level, so nothing can hide it.
    if (node.lodMask == 0)
        return true;
    if (node.lodArrayIndex != 0)
    {
        // A terrain tree set's level: without its array nothing of it is shown.
        if (node.lodArrayIndex >= cull.lodArrayCount)
            return false;
        const SceneLODArray& array = cull.lodArrays[node.lodArrayIndex];
        // The group index is checked before the mask is read, so a group past the array's end
        // counts as not shown.
        return node.lodGroupIndex < array.groupCount && (array.masks[node.lodGroupIndex] & node.lodMask) != 0;
    }
    // Without a mask table there is no choice of levels to follow, and the node casts.
    if (cull.lodMasks == nullptr)
        return true;
    return node.lodGroupIndex < cull.lodMaskCount && (cull.lodMasks[node.lodGroupIndex] & node.lodMask) != 0;
}

// Which renderers cast for one light: the layers both the camera and the
// light show, and, for a light baked into lightmaps the camera's forward
// passes read, only renderers without a lightmap.
struct CasterTest
{
    // A reference, so the cull data must outlive the test.
    const ShadowCullData& cull;
    uint32_t layerMask;
    bool excludeLightmapped;
};

CasterTest MakeCasterTest(const ShadowCullData& cull, const Light& light)
{
    const bool baked = light.GetType() != kLightTypeArea && light.GetActuallyLightmapped() &&
                       light.GetLightmapping() == 1 && cull.forwardPath;
    // A renderer must pass both masks, because a caster hidden from the camera or unlit by this
    // light would show a shadow with no visible cause.
    return CasterTest{cull, cull.cullingMask & light.GetCullingMask(), baked};
}

bool IsWithinShadowLayerCullDistance(const ShadowCullData& cull, int layer, const AABB& box)
{
    // Zero means the layer has no cull distance of its own.
    const float distance = cull.layerCullDistances[layer];
    if (distance == 0.0f)
        return true;
    // The spherical form measures to the box's centre and compares squares, which spares a square
    // root. The planar form below tests the whole box against one plane.
    if (cull.layerCullSpherical)
        return SqrMagnitude(box.GetCenter() - cull.cameraPosition) <= distance * distance;
    const Vector3f& n = cull.layerCullPlaneNormal;
    // The normal is that of the view's far plane, so the layer's distance added to the base offset
    // moves the plane along the view.
    const CameraPlane plane = {n.x, n.y, n.z, distance + cull.layerCullPlanarBase};
    return IsBoxInsidePlanes(box, &plane, 1);
}

bool IsShadowCaster(const CasterTest& test, BaseRenderer& renderer, const AABB& box)
{
    if (renderer.GetCastShadows() == 0)
        return false;
    // An index of -1 means the renderer has no lightmap. Others already hold this light's shadow
    // in their lightmap when `excludeLightmapped` is set.
    if (test.excludeLightmapped && renderer.GetLightmapIndex(kLightmapStatic) != -1)
        return false;
    const int layer = renderer.GetLayer();
    if ((test.layerMask & LayerToMask(layer)) == 0)
        return false;
    return IsWithinShadowLayerCullDistance(test.cull, layer, box);
}

// Each material slot of a caster that has a shadow-caster pass; grows the
// casters' box when one had.
void AddCasterPasses(BaseRenderer& renderer, const AABB& box, int visibleNode, std::vector<CasterPass>& out,
                     Vector3f& boundsMin, Vector3f& boundsMax)
{
    // While the size still equals `first`, no slot of this renderer has added a pass. That decides
    // both when the per-renderer values are read and whether the box grows at the end.
    const size_t first = out.size();
    Object* object = nullptr;
    uint32_t propertiesHash = 0;
    uint16_t meshKey = 0;
    uint8_t flags = 0;
    Vector3f centre;
    for (int m = 0; m < renderer.GetMaterialCount(); ++m)
    {
        // An empty or unusable slot is skipped by itself; later slots of the same renderer can
        // still cast.
        Orvix::Material* material = renderer.GetMaterial(m).Dereference();
        if (material == nullptr)
            continue;
        const Glintor::RuntimeShader* shader = material->GetRuntimeShader(false);
        const int subShader = material->GetActiveSubShaderIndex();
        if (shader == nullptr || subShader < 0 || subShader >= shader->GetSubShaderCount())
            continue;
        const int pass = shader->GetSubShader(subShader).m_ShadowCasterPass;
        if (pass < 0)
            continue;
        // These values are the same for the renderer's other slots, so they are read once, and not
        // at all for a renderer without a caster pass.
        if (out.size() == first)
        {
            object = dynamic_cast<Object*>(&renderer);
            propertiesHash = RendererPropertiesHash(renderer);
            meshKey = static_cast<uint16_t>(renderer.GetMeshHandle());
            centre = renderer.GetWorldBounds().GetCenter();
            const int type = renderer.GetRendererType();
            // Renderer types from the particle renderer up to the particle system do not take the
            // normal bias; other types do.
            flags = static_cast<uint8_t>((renderer.GetCastShadows() == 2 ? kCasterTwoSided : 0) |
                                         (type < kRendererParticle || type > kRendererParticleSystem ? kCasterTakesNormalBias : 0) |
                                         (CanRendererBatch(renderer) ? kCasterCanBatch : 0));
        }
        const Shader* owner = ObjectCast<Shader>(Object::IDToPointer(material->GetShaderInstanceID()));
        const uint8_t materialFlags =
            owner != nullptr && owner->IsBatchingDisabled(0.0f) ? uint8_t(kCasterBatchingDisabled) : uint8_t(0);
        // The low 31 bits of the material's ID group its casters together in the sort, and bit 31
        // parts two-sided from one-sided ones: ID 5 becomes 0x80000005 when two-sided.
        const uint32_t state = (static_cast<uint32_t>(material->GetInstanceID()) & 0x7FFFFFFFu) |
                               ((flags & kCasterTwoSided) != 0 ? 0x80000000u : 0u);
        // The cascade mask starts as 1, which is what spot and point lights draw with, as they
        // render cascade 0. A directional light replaces it once its cascades are fitted.
        out.push_back(CasterPass{&renderer, object, &typeid(renderer), material, box, centre, renderer.GetSubsetIndex(m),
                                 subShader, pass, state, propertiesHash, meshKey, 1,
                                 static_cast<uint8_t>(flags | materialFlags), visibleNode});
    }
    // Only renderers that really draw may grow the box; others would stretch a sun's projection
    // over empty space and waste texels.
    if (out.size() != first)
    {
        boundsMin = Min(boundsMin, box.GetMin());
        boundsMax = Max(boundsMax, box.GetMax());
    }
}

// Which boxes can cast into the view: for a directional light those inside
// the planes that bound what can shadow the camera's view, for a spot or
// point light those inside its box. Returns how many indices went to `kept`.
int CullCasterBoxes(const ShadowCullData& cull, const ActiveLight& active, const Vector3f& lightForward,
                    const AABB* boxes, int count, int* kept)
{
    if (active.type == kLightTypeDirectional)
        return CullDirectionalShadowCasters(cull, lightForward, boxes, count, kept);
    return ShadowsInternal::CullLocalShadowCasters(active.bounds, boxes, count, kept);
}

// A node of one of the camera cull's lists past the scene's own whose box
// lies where it can shadow the view.
void AddListNodeCasterPasses(const SceneNode& node, const AABB& box, const ShadowCullData& cull, const CasterTest& test,
                             std::vector<CasterPass>& out, Vector3f& boundsMin, Vector3f& boundsMax)
{
    // These nodes were not filtered by the scene, so the removed and hidden marks are checked
    // here, before the renderer is touched.
    if (node.renderer == nullptr || node.removed || node.hidden || !IsLevelShownToCaster(node, cull))
        return;
    BaseRenderer* renderer = node.renderer->GetSceneRenderer();
    // The -1 says that the node has no place in the camera's visible scene nodes, so no ready mesh
    // is looked up for it.
    if (renderer != nullptr && IsShadowCaster(test, *renderer, box))
        AddCasterPasses(*renderer, box, -1, out, boundsMin, boundsMax);
}

// The light's casters in one of the camera cull's lists past the scene's
// own, culled as the scene's renderers are.
void GatherListCasterPasses(const SceneRendererList& list, const ShadowCullData& cull, const ActiveLight& active,
                            const Vector3f& lightForward, const CasterTest& test, ShadowMapLists& lists,
                            Vector3f& boundsMin, Vector3f& boundsMax)
{
    if (list.count <= 0 || list.nodes == nullptr || list.bounds == nullptr)
        return;
    std::vector<int>& kept = lists.listKept;
    // Scratch storage shared by the lists in turn. It is sized for the case that all boxes
    // survive, and its content is used up before the next list overwrites it.
    kept.resize(list.count);
    const int keptCount = CullCasterBoxes(cull, active, lightForward, list.bounds, list.count, kept.data());
    for (int k = 0; k < keptCount; ++k)
        AddListNodeCasterPasses(list.nodes[kept[k]], list.bounds[kept[k]], cull, test, lists.casters, boundsMin,
                                boundsMax);
}

// The intermediate renderers of the scene and of the camera (read as they
// are now: scripts may have queued more since the cull) and, unless the
// light's record culled them with the scene's, the terrains' trees the
// cull listed.
void GatherOtherCasterPasses(const ShadowCullData& cull, const ActiveLight& active, const Vector3f& lightForward,
                             const CasterTest& test, bool withTrees, ShadowMapLists& out,
                             Vector3f& boundsMin, Vector3f& boundsMax)
{
    // Lists that stay empty, because there is no camera, no queue of its own or no need for trees,
    // are dropped by the first check in GatherListCasterPasses.
    SceneRendererList lists[3] = {GetSceneIntermediateRenderers().GetList(), {}, {}};
    if (cull.camera != nullptr)
        if (const IntermediateRenderers* own = GetCameraIntermediateRenderers(*cull.camera))
            lists[1] = own->GetList();
    // A light with a record already has the trees among the record's boxes; adding them here too
    // would draw them twice.
    if (withTrees)
        lists[2] = SceneRendererList{cull.treeBounds, cull.treeNodes, cull.treeCount};
    for (const SceneRendererList& list : lists)
        GatherListCasterPasses(list, cull, active, lightForward, test, out, boundsMin, boundsMax);
}

// The light's casters among the scene's renderers: for a directional light
// those inside the planes that bound what can shadow the camera's view, for
// a spot light those inside its box; each slot with a shadow-caster pass.
// Grows the box of the casters that got a pass. The casters go to
// `lists.casters`, emptied first.
void GatherCasterPasses(const ShadowCullData& cull, const ActiveLight& active, const Vector3f& lightForward,
                        ShadowMapLists& lists, Vector3f& boundsMin, Vector3f& boundsMax)
{
    std::vector<CasterPass>& out = lists.casters;
    // Emptied before the scene is checked, so a missing scene leaves no casters behind from an
    // earlier frame.
    out.clear();
    RendererScene* scene = GetRendererScenePtr();
    if (scene == nullptr)
        return;
    // The cull's jobs found the light's casters while the camera went on;
    // without a record they are found now.
    ShadowedLight* record = static_cast<ShadowedLight*>(active.shadowedLight);
    std::vector<AABB>& ownBoxes = lists.sceneBoxes;
    std::vector<int>& ownKept = lists.sceneKept;
    const AABB* boxes = nullptr;
    const int* kept = nullptr;
    int keptCount = 0;
    // Without a record there are no tree boxes after the scene's, and this limit keeps the loop
    // below from taking any index for a tree.
    int sceneCount = std::numeric_limits<int>::max();
    if (record != nullptr)
    {
        // The wait comes before the record's arrays are used, since the jobs may still be writing
        // survivors.
        keptCount = WaitForShadowCasters(*record);
        sceneCount = record->sceneCount;
        boxes = record->boxes.data();
        kept = record->casters.data();
    }
    else
    {
        // The same cull as the record's, run now over the scene's boxes; the trees follow later
        // through GatherOtherCasterPasses.
        const int count = scene->GetNodeCount();
        ownBoxes.resize(count);
        for (int i = 0; i < count; ++i)
            ownBoxes[i] = scene->GetBounds(i);
        ownKept.resize(count);
        keptCount = CullCasterBoxes(cull, active, lightForward, ownBoxes.data(), count, ownKept.data());
        boxes = ownBoxes.data();
        kept = ownKept.data();
    }
    // Nodes come and go only between culls; a record never names one past the scene's.
    const int nodeCount = scene->GetNodeCount();
    const CasterTest test = MakeCasterTest(cull, *active.light);
    // The light's casters count as seen this frame, as the camera's renderers do.
    SceneCullingResults& casting = lists.casting;
    // The lists persist from call to call, so indices left by the last gather have to go before
    // new ones are added.
    casting.visible[0].clear();
    casting.visible[1].clear();
    const int staticCount = scene->GetStaticObjectCount();
    // The casters the camera sees too draw with the meshes its view's records hold.
    lists.visibleMeshes = cull.visibleMeshes;
    // Without the camera's meshes the walk is given no visible scene, and its Find then answers -1
    // for every caster.
    ShadowsInternal::VisibleNodeWalk visible(cull.visibleMeshes != nullptr ? cull.visibleScene : nullptr, staticCount);
    for (int k = 0; k < keptCount; ++k)
    {
        if (kept[k] >= sceneCount)
        {
            // The record's boxes go on with the cull's trees.
            const int tree = kept[k] - sceneCount;
            // The tree count is checked again because the index comes from the record while the
            // nodes come from `cull`.
            if (tree < cull.treeCount && cull.treeNodes != nullptr)
                AddListNodeCasterPasses(cull.treeNodes[tree], boxes[kept[k]], cull, test, out, boundsMin, boundsMax);
            continue;
        }
        if (kept[k] >= nodeCount)
            continue;
        // The boxes were culled earlier, so the node's present state decides: it may have lost its
        // renderer or been removed since then.
        const SceneNode& node = scene->GetNode(kept[k]);
        if (node.renderer == nullptr || node.removed || !IsLevelShownToCaster(node, cull))
            continue;
        BaseRenderer* renderer = node.renderer->GetSceneRenderer();
        if (renderer == nullptr || !IsShadowCaster(test, *renderer, boxes[kept[k]]))
            continue;
        // The second list counts from the end of the static objects: with 100 statics, scene index
        // 130 is stored as 30.
        if (kept[k] < staticCount)
            casting.visible[0].push_back(kept[k]);
        else
            casting.visible[1].push_back(kept[k] - staticCount);
        AddCasterPasses(*renderer, boxes[kept[k]], visible.Find(kept[k], node.renderer), out, boundsMin, boundsMax);
    }
    // Done after the loop, when both lists are complete. Casters from the intermediate and tree
    // lists are not in them, as they have no scene index.
    scene->MarkVisible(casting);
    // Trees are asked for only when there was no record, because a record's survivors include
    // them.
    GatherOtherCasterPasses(cull, active, lightForward, test, record == nullptr, lists, boundsMin, boundsMax);
}

} // namespace

namespace ShadowsInternal
{
// Walks two sorted lists side by side instead of searching. The cursor in `m_At` only moves
// forward, so within each list the calls must come with rising scene indices; a smaller index
// asked for later would not be found.
int VisibleNodeWalk::Find(int sceneIndex, const SceneNodeClient* renderer)
{
    if (m_Visible == nullptr || sceneIndex < 0)
        return -1;
    const int list = sceneIndex < m_StaticCount ? 0 : 1;
    const int index = list == 0 ? sceneIndex : sceneIndex - m_StaticCount;
    const dynamic_array<int>& seen = m_Visible->visible[list];
    size_t& at = m_At[list];
    while (at < seen.size() && seen[at] < index)
        ++at;
    if (at == seen.size() || seen[at] != index)
        return -1;
    // The visible nodes hold the static list first and the other list after it. With 3 visible
    // statics, position 2 of the second list is node 5.
    const size_t node = (list == 0 ? 0 : m_Visible->visible[0].size()) + at;
    // Comparing the renderer guards against a scene index that now belongs to another object than
    // when the camera culled. On a mismatch the caller gets -1 and draws without the stored mesh.
    return node < m_Visible->nodes.size() && m_Visible->nodes[node].renderer == renderer ? static_cast<int>(node) : -1;
}

// Inverts the light's world-to-light matrix and reads the axes from its columns. They are
// normalized because distances along them are later taken as world units.
LightAxes GetLightAxes(const Light& light)
{
    Matrix4x4f lightToWorld;
    // The light's matrix is a rotation and a translation (SetTRInverse), never singular.
    (void)Matrix4x4f::Invert(light.GetWorldToLightMatrix(), lightToWorld);
    LightAxes axes;
    axes.right = Normalize(lightToWorld.GetAxisX());
    axes.up = Normalize(lightToWorld.GetAxisY());
    axes.forward = Normalize(lightToWorld.GetAxisZ());
    axes.position = lightToWorld.GetPosition();
    return axes;
}
}

namespace
{
void SetBuiltinVector(const char* name, const Vector4f& value);

// Soft shadows filtered 5 x 5 when collected: the light asks for soft
// shadows, the quality level allows them and the device's shaders can
// afford the taps.
bool UsesWideShadowFilter(int shadowType)
{
    // The device is checked first, since the capabilities are read right after it.
    return shadowType == 2 && IsGfxDevicePresent() && GetGraphicsCaps().shaderLevel > 29 && SoftShadowsEnabled();
}

// The wider filter reads texels further from the receiver, so casters move
// in further along their normals.
float NormalBiasFilterScale(int shadowType)
{
    // The larger scale applies only if the collector pass exists, because the 5 x 5 filter is
    // chosen through the collector's subshader.
    return UsesWideShadowFilter(shadowType) && DeviceHasShadowCollectorPass() ? 2.5f : 1.0f;
}

// The collector's subshader for the light's shadows: the one tagged for
// the 5 x 5 filter when it is used and the shader has it, else the active one.
int CollectorSubShader(const Orvix::Material& material, const Glintor::RuntimeShader& shader, int shadowType)
{
    const Shader* owner = ObjectCast<Shader>(Object::IDToPointer(material.GetShaderInstanceID()));
    if (owner != nullptr && UsesWideShadowFilter(shadowType))
    {
        const int filter = owner->FindSubShaderWithTag(GetShaderTagID("ShadowmapFilter"), GetShaderTagID("PCF_5x5"));
        // A negative result means the shader has no subshader with that tag, so the active one
        // below serves instead.
        if (filter >= 0)
            return filter;
    }
    return shader.m_ActiveSubShader;
}

// Decides whether a caster can draw with the pass already set up. Of the flags only the two-sided
// bit counts here; the exclusive-or leaves a bit set where the two differ. Differences in normal
// bias are handled by the draw loop itself.
bool SameCasterState(const CasterPass& a, const CasterPass& b)
{
    return a.material == b.material && a.pass == b.pass && a.subShader == b.subShader &&
           ((a.flags ^ b.flags) & kCasterTwoSided) == 0 && a.propertiesHash == b.propertiesHash;
}

// Draws the casters of the cascade (bit `cascade` of their mask) sorted by
// material state, then front to back, with the device's depth bias on and
// `bias` in "orvix_LightShadowBias".
void RenderShadowCasters(int cascade, ShadowMapLists& lists, const Matrix4x4f& viewProjection, const Vector4f& bias)
{
    GfxDevice& device = GetGfxDevice();
    const std::vector<CasterPass>& casters = lists.casters;
    std::vector<ShadowCasterSortKey>& keys = lists.keys;
    // The key list is reused between cascades and cube faces, so it starts empty while keeping its
    // memory.
    keys.clear();
    keys.reserve(casters.size());
    for (size_t i = 0; i < casters.size(); ++i)
    {
        const CasterPass& caster = casters[i];
        // Bit c of the mask stands for cascade c, so a caster in cascades 0 and 2 has mask 5 and
        // is skipped when cascade 1 is drawn.
        if ((caster.cascades & (1u << cascade)) == 0)
            continue;
        keys.emplace_back();
        ShadowCasterSortKey& key = keys.back();
        Vector3f clip;
        // Clip z runs from -1 to 1 and is moved to 0..1, so z = 0 gives 0.5. A centre that cannot
        // be projected counts as depth 0 and sorts to the front of its group.
        const float depth = viewProjection.PerspectiveMultiplyPoint3(caster.centre, clip) ? clip.z * 0.5f + 0.5f : 0.0f;
        key.depthAndMesh = ShadowCasterDepthWord(depth, caster.meshKey);
        key.state = caster.state;
        // Keeps the way back to the caster, so the sort moves small keys and leaves the large
        // caster entries in place.
        key.caster = static_cast<uint32_t>(i);
        key.pass = static_cast<uint32_t>(caster.pass);
    }
    SortShadowCasterKeys(keys.data(), static_cast<int>(keys.size()));
    device.SetGlobalDepthBias(1.0f, 1.0f);
    // The same bias with the normal part set to zero, for casters that do not take it.
    const Vector4f noNormalBias(bias.x, bias.y, 0.0f, bias.w);
    SetBuiltinVector("orvix_LightShadowBias", bias);
    // Tracks which of the two vectors the device holds now, so it is set again only when the need
    // changes.
    bool normalBiasOn = true;
    // Casters of one pass, side and own properties share the pass set up
    // for the first; runs of them are batched.
    PassBatcher batcher(lists.runNodes);
    const CasterPass* last = nullptr;
    const VertexInputBindings* bindings = nullptr;
    for (const ShadowCasterSortKey& key : keys)
    {
        const CasterPass& caster = casters[key.caster];
        const bool takesNormalBias = (caster.flags & kCasterTakesNormalBias) != 0;
        if (takesNormalBias != normalBiasOn)
        {
            // Objects still waiting in the batcher must be drawn with the old bias, so they go out
            // before the vector changes.
            batcher.Flush();
            SetBuiltinVector("orvix_LightShadowBias", takesNormalBias ? bias : noNormalBias);
            normalBiasOn = takesNormalBias;
        }
        if (last == nullptr || !SameCasterState(*last, caster))
        {
            // Flushed for the same reason as above: SetPass would otherwise change the state under
            // objects that were queued for the previous pass.
            batcher.Flush();
            last = &caster;
            // When the pass cannot be set up the bindings are null, and casters are skipped until
            // one with a different state comes along.
            bindings = caster.material->SetPass(caster.pass, Glintor::GetGlobalShaderState(), caster.subShader);
        }
        if (bindings != nullptr)
            batcher.Add(*caster.renderer, caster.object, *caster.type, (caster.flags & kCasterCanBatch) != 0,
                        caster.subset, *bindings, (caster.flags & kCasterBatchingDisabled) == 0,
                        caster.visibleNode >= 0 && lists.visibleMeshes != nullptr ? &lists.visibleMeshes[caster.visibleNode]
                                                                                  : nullptr);
    }
    // Draws the last run while the depth bias is still on; the lines after it restore the full
    // bias vector and turn the device's bias off.
    batcher.Flush();
    SetBuiltinVector("orvix_LightShadowBias", bias);
    device.SetGlobalDepthBias(0.0f, 0.0f);
}

// A name the builtin table does not know is passed over without an effect, so callers need not
// check for it.
void SetBuiltinVector(const char* name, const Vector4f& value)
{
    int index = -1;
    if (LookupBuiltinVector(name, index))
        GetGfxDevice().GetBuiltinParamValues().SetVector(index, value);
}

// "orvix_LightShadowBias": the caster depth offset in clip units (the
// light's bias in world units over the depth range), and how far casters
// move in along their normals, in world units.
Vector4f CasterBias(float bias, float nearPlane, float farPlane, float normalBias)
{
    const float range = std::max(farPlane - nearPlane, 0.0001f);
    // Clip depth spans 2 units, hence the factor 2. A bias of 0.05 over a depth range of 10
    // becomes -0.01. The lower limit on the range keeps the division finite when the planes
    // coincide.
    return Vector4f(-bias * 2.0f / range, 1.0f, normalBias, 0.0f);
}

int ShadowMapTextureName()
{
    // The name is looked up on the first call and kept for the program's run.
    static const int name = FastPropertyName::Intern("_ShadowMapTexture");
    return name;
}

int ShadowProjectionParamsName()
{
    static const int name = FastPropertyName::Intern("_ShadowProjectionParams");
    return name;
}

// Rows (right, up, -forward) of each cube face's view: +X, -X, +Y, -Y, +Z, -Z.
const float kCubeFaceRows[6][3][3] = {
    {{0, 0, -1}, {0, -1, 0}, {-1, 0, 0}}, {{0, 0, 1}, {0, -1, 0}, {1, 0, 0}},  {{1, 0, 0}, {0, 0, 1}, {0, -1, 0}},
    {{1, 0, 0}, {0, 0, -1}, {0, 1, 0}},   {{1, 0, 0}, {0, -1, 0}, {0, 0, -1}}, {{-1, 0, 0}, {0, -1, 0}, {0, 0, 1}},
};

// Same column-wise layout as LightViewMatrix, with the rows taken from the face table, so that
// each face looks from the light along its own axis.
Matrix4x4f CubeFaceView(int face, const Vector3f& position)
{
    Matrix4x4f view;
    view.SetIdentity();
    for (int r = 0; r < 3; ++r)
    {
        const Vector3f row(kCubeFaceRows[face][r][0], kCubeFaceRows[face][r][1], kCubeFaceRows[face][r][2]);
        view[0 * 4 + r] = row.x;
        view[1 * 4 + r] = row.y;
        view[2 * 4 + r] = row.z;
        view[12 + r] = -Dot(row, position);
    }
    return view;
}

// A point light's map holds distances in a float colour cube: the first
// format the device renders to; -1 for none.
int PointShadowMapFormat(const GpuCapabilities& caps)
{
    if (!caps.hasRenderToCubemap)
        return -1;
    const int formats[3] = {kRTFormatRFloat, kRTFormatRGFloat, kRTFormatRHalf};
    // The order is the preference: one full float channel, then two, then one half float. The
    // result is also the format from which the memory use is worked out.
    for (int format : formats)
    {
        if (caps.supportsRenderTextureFormat[format])
            return format;
    }
    return -1;
}

// The light-space box (right, up, forward) of points.
void LightSpaceBounds(const Vector3f* points, int count, const Vector3f& right, const Vector3f& up,
                      const Vector3f& forward, float lo[3], float hi[3])
{
    const Vector3f* axis[3] = {&right, &up, &forward};
    for (int a = 0; a < 3; ++a)
    {
        // Starts inside out, so the first point sets both ends. With no points the box stays that
        // way, with its low end at infinity and its high end at minus infinity.
        lo[a] = std::numeric_limits<float>::infinity();
        hi[a] = -std::numeric_limits<float>::infinity();
    }
    for (int i = 0; i < count; ++i)
    {
        for (int a = 0; a < 3; ++a)
        {
            const float s = Dot(points[i], *axis[a]);
            lo[a] = std::min(lo[a], s);
            hi[a] = std::max(hi[a], s);
        }
    }
}

bool IsEmptyBox(const AABB& box)
{
    // Written as "not at least zero", so an extent that is not a number counts as empty too. The
    // inside-out box of a gather without casters has an extent of minus infinity and is caught as
    // well.
    return !(box.GetExtent().x >= 0.0f && box.GetExtent().y >= 0.0f && box.GetExtent().z >= 0.0f) ||
           !std::isfinite(box.GetCenter().x + box.GetCenter().y + box.GetCenter().z);
}

// The share of the camera's depth range (near .. shadow distance) the
// cascades cover: with stable fit the spheres around the slices reach past
// the shadow distance along the frustum's corner rays, so the depth is
// stretched until the outermost sphere just holds the distance.
float CascadeDepthScale(const ShadowCullData& cull)
{
    if (!cull.stableFit)
        return 1.0f;
    // The far corner's distance over the far depth.
    const float tanHalf = cull.orthographic ? cull.orthographicSize / std::max(cull.shadowDistance, 0.0001f)
                                            : std::tan(cull.fieldOfView * 0.5f * 3.14159265f / 180.0f);
    const float q = std::sqrt(1.0f + tanHalf * tanHalf * (1.0f + cull.aspect * cull.aspect));
    const float k = GetShadowSphereOffset(cull.orthographic, cull.fieldOfView);
    // In units of the shadow distance the fade sphere has its centre at k and radius 1 - k. This
    // solves for the depth t at which the frustum's corner ray leaves it: t²q² - 2tk + k² = (1 -
    // k)². A 60 degree view with aspect 1 has k = 0.267 and q² = 1.667, which gives t of about
    // 0.71.
    const float t = (k + std::sqrt(k * k + q * q * (1.0f - 2.0f * k))) / (q * q);
    return t;
}
}

// Two cascades sit side by side and four make a 2 x 2 block. The shadow matrices and the viewports
// both place cascade c at column c % columns and row c / columns, so they have to share this
// layout.
void GetCascadeLayout(int cascadeCount, int& outColumns, int& outRows)
{
    outColumns = cascadeCount == 2 || cascadeCount == 4 ? 2 : 1;
    outRows = cascadeCount == 4 ? 2 : 1;
}

int CalculateDirectionalCascades(const ShadowCullData& cull, const Vector3f& lightRight, const Vector3f& lightUp,
                                 const Vector3f& lightForward, const AABB& casterBounds, int mapWidth, int mapHeight, int cascadeCount, const float splitFractions[5],
                                 ShadowCascadeInfo outCascades[4])
{
    // The output array has four entries, so the count is held to 1..4.
    cascadeCount = std::min(std::max(cascadeCount, 1), 4);
    int columns = 1, rows = 1;
    GetCascadeLayout(cascadeCount, columns, rows);
    // Tile sizes are whole texels: a 2048 x 1024 map with two cascades gives two tiles of 1024 x
    // 1024.
    const float tileWidth = static_cast<float>(mapWidth / columns);
    const float tileHeight = static_cast<float>(mapHeight / rows);
    // A single tile keeps a one-texel border of cleared depth, so receivers
    // past the map's edge stay lit; its matrix maps into the inner texels.
    const float border = cascadeCount == 1 ? 1.0f : 0.0f;

    Vector3f frustum[8];
    CalculateFrustumCorners(cull.shadowClipToWorld, frustum);
    const float depthRange = std::max(cull.shadowDistance - cull.nearClip, 0.0001f);
    const float reach = CascadeDepthScale(cull);
    // Serves as a yes or no flag. With an empty caster box no cascade becomes valid and the
    // function returns 0.
    const float casterCorners = IsEmptyBox(casterBounds) ? 0.0f : 1.0f;
    Vector3f casterPoints[8];
    if (casterCorners != 0.0f)
        BoxCorners(casterBounds.GetMin(), casterBounds.GetMax(), casterPoints);
    float casterLo[3], casterHi[3];
    LightSpaceBounds(casterPoints, casterCorners != 0.0f ? 8 : 0, lightRight, lightUp, lightForward, casterLo, casterHi);

    int valid = 0;
    for (int c = 0; c < cascadeCount; ++c)
    {
        ShadowCascadeInfo& cascade = outCascades[c];
        cascade = ShadowCascadeInfo();
        // Placeholder matrices, so a cascade that is skipped further down still holds well-defined
        // values.
        cascade.projection.SetOrtho(-1.0f, 1.0f, -1.0f, 1.0f, 0.1f, 10.0f);
        cascade.worldToView.SetIdentity();
        // Both ends are scaled by `reach`, so the cascades keep their proportions while covering
        // less or more of the depth range.
        const float from = reach * splitFractions[c];
        const float to = reach * splitFractions[c + 1];
        cascade.minViewDistance = cull.nearClip + depthRange * from;
        cascade.maxViewDistance = cull.nearClip + depthRange * to;
        if (casterCorners == 0.0f || to <= 0.00001f)
            continue;
        // From here on the slice is measured along the light's axes: index 0 is right, 1 is up and
        // 2 is the way the light travels.
        Vector3f slice[8];
        CalculateFrustumSliceCorners(frustum, from, to, slice);
        float lo[3], hi[3];
        LightSpaceBounds(slice, 8, lightRight, lightUp, lightForward, lo, hi);

        float width = 0.0f, height = 0.0f;
        float cx = 0.0f, cy = 0.0f;
        // Only what both the slice and the casters cover along the light can
        // show a shadow: casters nearer to the light than the slice are
        // flattened onto the near plane by the caster pass, and receivers
        // past the last caster read as lit.
        float depthLo = std::max(lo[2], casterLo[2]);
        float depthHi = std::min(hi[2], casterHi[2]);
        if (cull.stableFit)
        {
            Vector3f centre;
            float radius = 0.0f;
            // The sphere depends on the slice's shape and not on where the camera looks, so the
            // cascade keeps its size and texel density while the camera turns. That is what keeps
            // shadow edges steady.
            CalculateFrustumSliceBoundingSphere(slice, centre, radius);
            cascade.sphereCentre = centre;
            cascade.sphereRadius = radius;
            // The sphere reaches past the slice's own far end, so the view distance follows the
            // sphere, but stays within the shadow distance.
            cascade.maxViewDistance =
                std::min(std::fabs(Dot(centre - cull.cameraPosition, cull.cameraForward)) + radius, cull.shadowDistance);
            width = height = 2.0f * radius;
            cx = Dot(centre, lightRight);
            cy = Dot(centre, lightUp);
            const float middle = Dot(centre, lightForward);
            // The depth range must hold the whole sphere too, as receivers are chosen by the
            // sphere and not by the slice.
            depthLo = std::min(depthLo, middle - radius);
            depthHi = std::max(depthHi, middle + radius);
        }
        else if (cascadeCount == 1)
        {
            // One cascade: the part of the slice the casters cover across the light too.
            float x0 = std::max(lo[0], casterLo[0]), x1 = std::min(hi[0], casterHi[0]);
            float y0 = std::max(lo[1], casterLo[1]), y1 = std::min(hi[1], casterHi[1]);
            if (x0 >= x1 || y0 >= y1)
                continue;
            // The larger side is used for both directions. The part that overlaps the casters may
            // be narrow, and a stretched texel would make edges uneven.
            width = height = std::max(x1 - x0, y1 - y0); // square texels
            cx = 0.5f * (x0 + x1);
            cy = 0.5f * (y0 + y1);
        }
        else
        {
            // Each receiver samples the cascade its depth picks: that cascade
            // must hold the whole slice, or points beside the casters would
            // read the neighbouring tile.
            width = height = std::max(hi[0] - lo[0], hi[1] - lo[1]);
            cx = 0.5f * (lo[0] + hi[0]);
            cy = 0.5f * (lo[1] + hi[1]);
        }
        // Slice and casters do not meet along the light, so there is nothing to draw; the cascade
        // stays invalid and borrows a matrix at the end.
        if (depthLo >= depthHi || width <= 0.0f)
            continue;
        if (cascadeCount > 1)
        {
            // Ten texels more, so filtering near the tile's edge stays inside it.
            width += 10.0f * width / tileWidth;
            height += 10.0f * height / tileHeight;
        }
        // Worked out after the widening, because it must describe the final width. With a border,
        // the width is spread over the inner texels only: a 1024 tile has 1022 of them.
        cascade.texelSizeX = width / (tileWidth - 2.0f * border);
        cascade.texelSizeY = height / (tileHeight - 2.0f * border);
        // Moves the centre to a whole number of texels, so that a moving camera shifts the map in
        // full texel steps and edges do not crawl. With texels of 0.25, a centre of 10.37 becomes
        // 10.25.
        cx -= std::fmod(cx, cascade.texelSizeX);
        cy -= std::fmod(cy, cascade.texelSizeY);

        const float depth = depthHi - depthLo;
        // Room in front of and behind the depth range, so that nothing sits on a clip plane. A
        // depth of 50 gives a margin of 5: near plane 2.5, far plane 60, and the content between 5
        // and 55 from the eye.
        const float margin = std::max(0.1f * depth, 0.5f);
        ShadowsInternal::LightAxes axes;
        axes.right = lightRight;
        axes.up = lightUp;
        axes.forward = lightForward;
        // The eye is put one margin before the nearest depth; `cx` and `cy` already count along
        // the light's right and up axes, so no further offset is needed.
        const Vector3f position = lightRight * cx + lightUp * cy + lightForward * (depthLo - margin);
        cascade.nearPlane = 0.5f * margin;
        cascade.farPlane = depth + 2.0f * margin;
        cascade.worldToView = LightViewMatrix(axes, position);
        cascade.projection.SetOrtho(-0.5f * width, 0.5f * width, -0.5f * height, 0.5f * height, cascade.nearPlane,
                                    cascade.farPlane);
        Matrix4x4f tile;
        tile.SetIdentity();
        const float column = static_cast<float>(c % columns), row = static_cast<float>(c / columns);
        // Maps 0..1 into the cascade's tile. In a 2 x 2 layout cascade 3 is scaled by 0.5 and
        // moved by 0.5 in both directions. A single 1024 tile is scaled by 1022/1024 and moved by
        // 1/1024, which skips the border.
        tile[0] = (tileWidth - 2.0f * border) / (tileWidth * columns);
        tile[5] = (tileHeight - 2.0f * border) / (tileHeight * rows);
        tile[12] = (column * tileWidth + border) / (tileWidth * columns);
        tile[13] = (row * tileHeight + border) / (tileHeight * rows);
        // Applied from right to left: world to view, view to clip, clip to 0..1, and last into the
        // tile.
        cascade.worldToShadow = tile * TextureScaleOffset() * cascade.projection * cascade.worldToView;
        cascade.valid = true;
        ++valid;
    }
    // Receivers of a cascade without casters read the first valid one's.
    int first = -1;
    // Stops at the first valid cascade. If there is none, `first` stays -1 and the matrices are
    // left alone.
    for (int c = 0; c < cascadeCount && first < 0; ++c)
        first = outCascades[c].valid ? c : -1;
    for (int c = 0; c < cascadeCount && first >= 0; ++c)
        if (!outCascades[c].valid)
            outCascades[c].worldToShadow = outCascades[first].worldToShadow;
    return valid;
}

// Every mask starts with all cascades set, and the tests below only clear bits. A caster is
// therefore dropped from a cascade when a test proves it cannot matter there, and kept in doubt.
void AssignCastersToCascades(const AABB* boxes, int count, const ShadowCascadeInfo* cascades, int cascadeCount,
                             const ShadowCullData& cull, const Vector3f& lightRight, const Vector3f& lightUp,
                             const Vector3f& lightForward, uint8_t* outMasks)
{
    // One bit for each cascade: four cascades give 15.
    const uint8_t all = static_cast<uint8_t>((1u << cascadeCount) - 1u);
    for (int i = 0; i < count; ++i)
        outMasks[i] = all;
    // A single cascade without stable fit covers the region the casters were already culled for,
    // so testing again would gain nothing.
    if (!cull.stableFit && cascadeCount == 1)
        return;
    for (int c = 0; c < cascadeCount; ++c)
    {
        const ShadowCascadeInfo& cascade = cascades[c];
        // Bits of an invalid cascade may stay set, since the draw loop skips that cascade.
        if (!cascade.valid)
            continue;
        const uint8_t bit = static_cast<uint8_t>(1u << c);
        if (cull.stableFit)
        {
            // Shadows run along the light, so only the distance across it matters. The cascade's
            // sphere becomes an endless cylinder, and a caster is dropped when the distance of its
            // centre exceeds both radii added together.
            const float sx = Dot(cascade.sphereCentre, lightRight), sy = Dot(cascade.sphereCentre, lightUp);
            for (int i = 0; i < count; ++i)
            {
                const Vector3f& centre = boxes[i].GetCenter();
                const float dx = Dot(centre, lightRight) - sx, dy = Dot(centre, lightUp) - sy;
                const float reach = Magnitude(boxes[i].GetExtent()) + cascade.sphereRadius;
                if (dx * dx + dy * dy > reach * reach)
                    outMasks[i] &= static_cast<uint8_t>(~bit);
            }
        }
        if (cascadeCount < 2)
            continue;
        // The frustum's caps moved to the cascade's depths; only the first
        // keeps the near cap and the last the far one.
        CameraPlane frustum[kFrustumPlaneCount];
        std::copy(cull.frustumPlanes, cull.frustumPlanes + kFrustumPlaneCount, frustum);
        const Vector3f& f = cull.cameraForward;
        // Built from the unit view direction so that a point exactly at the cascade's least view
        // distance gives zero and points beyond it are positive.
        frustum[kFrustumPlaneNear] =
            CameraPlane{f.x, f.y, f.z, -(Dot(f, cull.cameraPosition) + cascade.minViewDistance)};
        frustum[kFrustumPlaneFar] = CameraPlane{-f.x, -f.y, -f.z, Dot(f, cull.cameraPosition) + cascade.maxViewDistance};
        // The low four bits leave out the side planes. The first cascade adds the near cap and the
        // last the far one, so a cascade in the middle ignores all six planes and relies on the
        // sphere test where there is one.
        uint32_t ignore = 0xFu;
        if (c != 0)
            ignore |= 1u << kFrustumPlaneNear;
        if (c != cascadeCount - 1)
            ignore |= 1u << kFrustumPlaneFar;
        CameraPlane planes[kMaxShadowCasterPlanes];
        const int planeCount =
            CalculateShadowCasterCullingPlanes(frustum, cull.shadowClipToWorld, true, lightForward, ignore, planes);
        for (int i = 0; i < count; ++i)
            if (!IsBoxInsidePlanes(boxes[i], planes, planeCount))
                outMasks[i] &= static_cast<uint8_t>(~bit);
    }
}

void CalculateShadowMapSize(const ShadowMapSizeRequest& request, int& outWidth, int& outHeight)
{
    // Picks the larger of the two upper limits in each case below.
    const bool large = request.videoMemoryMB >= kLargeVideoMemoryMB;
    const int shift = std::max(0, request.resolutionShift);
    int size = 128;
    switch (request.lightType)
    {
    case kLightTypeSpot:
    {
        const float rect = std::max(request.lightRectWidth, request.lightRectHeight);
        // A light that covers 300 pixels asks for 600 texels, which rounds up to 1024; a shift of
        // 1 makes it 512. The device's limit is applied last, so it wins over the lower limit of
        // 16.
        size = PowerOfTwoNotBelow(2.0f * rect) >> shift;
        size = std::min(std::max(size, 16), large ? 2048 : 1024);
        size = std::min(size, request.maxRenderTextureSize);
        break;
    }
    case kLightTypeDirectional:
    {
        const int screen = static_cast<int>(std::max(request.viewportWidth, request.viewportHeight));
        // A screen of 1920 asks for 7296 texels and rounds up to 8192. With shift 0 that is cut to
        // 4096 on a device with much memory, and a shift of 1 gives 4096 directly.
        size = PowerOfTwoNotBelow(std::trunc(3.8f * static_cast<float>(screen))) >> shift;
        size = std::min(std::max(size, 32), large ? 4096 : 2048);
        size = std::min(size, request.maxRenderTextureSize);
        break;
    }
    case kLightTypePoint:
    {
        const float rect = std::max(request.lightRectWidth, request.lightRectHeight);
        // The size is for one face, so it takes the rectangle without the factor of 2 used for
        // spots: 300 pixels give 512.
        size = PowerOfTwoNotBelow(rect) >> shift;
        size = std::min(std::max(size, 16), large ? 1024 : 512);
        size = std::min(size, request.maxCubeMapSize);
        break;
    }
    default:
        break;
    }
    outWidth = size;
    outHeight = size;
    // Two cascades lie side by side, so half the height keeps their tiles square.
    if (request.lightType == kLightTypeDirectional && request.cascadeCount == 2)
        outHeight = size / 2;
}

bool FitShadowMapToMemoryBudget(int& width, int& height, int colorFormat, bool cube, float videoMemoryMB,
                                float allocatedKB)
{
    // With 100 MB and nothing allocated the budget is about 30720 KB. A 4096 x 4096 map of 4 bytes
    // a texel takes 65536 KB and is halved once; 2048 x 2048 takes 16384 KB and fits. A cube map
    // counts six faces.
    const float budgetKB = std::floor((videoMemoryMB * 1024.0f - allocatedKB) * kShadowMapMemoryShare);
    for (;;)
    {
        const float kb = static_cast<float>(width) * height * BytesPerPixel(colorFormat) * (cube ? 6 : 1) / 1024.0f;
        if (kb < budgetKB)
            break;
        // Judged before halving, so a side below 10 is halved one last time and the loop ends even
        // if the budget is still exceeded.
        const bool last = width < 10 || height < 10;
        width /= 2;
        height /= 2;
        if (last || width == 0 || height == 0)
            break;
    }
    // False tells the caller to go without shadows, since a map of 4 texels or fewer on a side is
    // of no use.
    return width > 4 && height > 4;
}

int GetLightShadowResolution(Light& light)
{
    // -1 means the light follows the quality level; without quality settings the answer is 1.
    const int own = light.GetShadowSettings().m_Resolution;
    if (own != -1)
        return own;
    const QualitySetting* quality = CurrentQuality();
    return quality != nullptr ? quality->shadowResolution : 1;
}

bool ShadowsEnabledForLight(int lightType)
{
    if (!BuildHasShadows(false) || !DeviceSupportsShadows())
        return false;
    const QualitySetting* quality = CurrentQuality();
    if (quality == nullptr || quality->shadows == 0)
        return false;
    // A shadow distance of zero switches off directional shadows alone; spot and point lights
    // still pass.
    return lightType != kLightTypeDirectional || quality->shadowDistance > 0.0f;
}

// Needs the build, the device and the quality level to agree; a quality value above 1 is what
// admits the soft kind.
bool SoftShadowsEnabled()
{
    if (!BuildHasShadows(true) || GetGraphicsCaps().disableSoftShadows)
        return false;
    const QualitySetting* quality = CurrentQuality();
    return quality != nullptr && quality->shadows > 1 && quality->shadowDistance > 0.0f;
}

void SetNoShadowsKeywords(KeywordMask& keywords)
{
    // Clears a whole run of keywords by number, so the shadow keywords have to stay next to each
    // other between these two.
    for (int k = kKeywordShadowsOff; k <= kKeywordShadowsSingleCascade; ++k)
        keywords.Set(k, false);
    keywords.Set(kKeywordShadowsOff, true);
}

// Clears the choices for where shadows are read from and then sets one of screen, cube or depth,
// so a previous light's choice cannot remain beside the new one.
void SetShadowsKeywords(KeywordMask& keywords, int lightType, int shadowType, bool screenSpace, bool softAllowed)
{
    const bool native = IsGfxDevicePresent() && GetGraphicsCaps().hasNativeShadowMap;
    keywords.Set(kKeywordShadowsOff, false);
    keywords.Set(kKeywordShadowsNative, false);
    keywords.Set(kKeywordShadowsSoft, shadowType == 2 && softAllowed);
    const QualitySetting* quality = CurrentQuality();
    const bool splitSpheres = quality != nullptr && quality->shadowProjection == 1;
    // Split spheres apply only to a sun that casts shadows, under the quality level's stable
    // projection.
    keywords.Set(kKeywordShadowsSplitSpheres, lightType == kLightTypeDirectional && shadowType != 0 && splitSpheres);
    keywords.Set(kKeywordShadowsDepth, false);
    keywords.Set(kKeywordShadowsScreen, false);
    keywords.Set(kKeywordShadowsCube, false);
    if (screenSpace)
    {
        keywords.Set(kKeywordShadowsScreen, true);
        // If the collector pass exists, the lit pass reads an already resolved screen texture and
        // needs no native comparison.
        keywords.Set(kKeywordShadowsNative, native && !DeviceHasShadowCollectorPass());
    }
    else if (lightType == kLightTypePoint)
        keywords.Set(kKeywordShadowsCube, true);
    else
    {
        keywords.Set(kKeywordShadowsDepth, true);
        keywords.Set(kKeywordShadowsNative, native);
    }
}

Vector4f CalculateShadowFadeParams(float cameraFar, float strength, float radius, float distance)
{
    if (distance > 0.0f)
    {
        // The last two values form a line, d * z + w, that rises from 0 at `start` to 1 at
        // `distance`. With both radius and distance 100, `start` is 80, z is 0.05 and w is -4, so
        // a depth of 90 gives 0.5.
        const float start = distance - 0.2f * radius;
        return Vector4f(1.0f - strength, cameraFar / radius, 1.0f / (distance - start), -start / (distance - start));
    }
    // With no distance the line is constant at 1, the value otherwise reached at the shadow
    // distance.
    return Vector4f(1.0f - strength, std::numeric_limits<float>::infinity(), 0.0f, 1.0f);
}

// Collects all that the later steps need to know about the view. The order matters at the end: the
// shadow distance sets the far plane, the projection built from it gives the frustum planes and
// the inverse matrix, and the layer planes use the same clip matrix.
void SetupShadowCullData(Camera& camera, ShadowCullData& out)
{
    out.camera = &camera;
    const Matrix4x4f cameraToWorld = camera.GetCameraToWorldMatrix();
    out.cameraPosition = cameraToWorld.GetPosition();
    const Vector3f back = cameraToWorld.GetAxisZ();
    // View space looks down its negative z axis, so the axis is turned round. A matrix with no
    // usable axis gives a zero direction instead of a division by zero.
    out.cameraForward = Magnitude(back) < 0.00001f ? Vector3f(0.0f, 0.0f, 0.0f) : Normalize(-back);
    out.cameraRight = NormalizeSafe(cameraToWorld.GetAxisX());
    out.cameraUp = NormalizeSafe(cameraToWorld.GetAxisY());
    out.nearClip = camera.GetNear();
    out.farClip = camera.GetFar();
    out.fieldOfView = camera.GetFov();
    out.aspect = camera.GetAspect();
    out.orthographic = camera.GetOrthographic();
    out.orthographicSize = camera.GetOrthographicSize();
    const Rectf rect = camera.GetPixelRect();
    out.viewportWidth = rect.width;
    out.viewportHeight = rect.height;
    const QualitySetting* quality = CurrentQuality();
    // Shadows cannot reach past what the camera draws. Without quality settings the distance is 0.
    out.shadowDistance = std::min(quality != nullptr ? quality->shadowDistance : 0.0f, out.farClip);
    out.cullingMask = camera.GetCullingMask();
    out.forwardPath = camera.CalculateRenderingPath() == kRenderPathForward;
    const float* layerDistances = camera.GetLayerCullDistances();
    std::copy(layerDistances, layerDistances + kCameraLayerCount, out.layerCullDistances);
    out.layerCullSpherical = camera.GetLayerCullSpherical();

    // The frustum ends at the shadow distance and not at the camera's far plane. It is kept at
    // least 0.01 beyond the near plane, because equal planes would make the projection impossible
    // to invert.
    const float farPlane = std::max(out.shadowDistance, out.nearClip + 0.01f);
    Matrix4x4f projection;
    if (out.orthographic)
        projection.SetOrtho(-out.orthographicSize * out.aspect, out.orthographicSize * out.aspect, -out.orthographicSize,
                            out.orthographicSize, out.nearClip, farPlane);
    else
        projection.SetPerspective(out.fieldOfView, out.aspect, out.nearClip, farPlane);
    const Matrix4x4f worldToClip = projection * camera.GetWorldToCameraMatrix();
    ComputeFrustumPlanes(worldToClip, out.frustumPlanes);
    // Only a singular view a script set fails: the zero matrix puts every frustum corner at the origin, which the
    // corner and caster-plane builders take without a divide.
    (void)Matrix4x4f::Invert(worldToClip, out.shadowClipToWorld);
    // Planar layer distances count along the view from the camera.
    CameraPlane exact[kFrustumPlaneCount];
    camera.CalculateFrustumPlanes(exact, worldToClip, farPlane, out.layerCullPlanarBase, true);
    const CameraPlane& far = exact[kFrustumPlaneFar];
    out.layerCullPlaneNormal = Vector3f(far.a, far.b, far.c);

    out.shadowFadeCenter = Vector3f(0.0f, 0.0f, 0.0f);
    out.shadowFadeRadius = 1e15f;
    // The defaults above remain when this returns false, as it then writes neither output; the
    // result also decides between stable and tight cascades.
    out.stableFit = ComputeShadowFadeSphere(camera, out.shadowFadeCenter, out.shadowFadeRadius);
}

bool ComputeShadowFadeSphere(const Camera& camera, Vector3f& outCentre, float& outRadius)
{
    const QualitySetting* quality = CurrentQuality();
    if (quality == nullptr || quality->shadowProjection == 0)
        return false;
    const float distance = std::min(quality->shadowDistance, camera.GetFar());
    const Vector3f back = camera.GetCameraToWorldMatrix().GetAxisZ();
    const Vector3f forward = Magnitude(back) < 0.00001f ? Vector3f(0.0f, 0.0f, 0.0f) : Normalize(-back);
    const float k = GetShadowSphereOffset(camera.GetOrthographic(), camera.GetFov());
    // Centre and radius add up to the shadow distance along the view: at 100 units and 60 degrees
    // the centre lies about 26.7 ahead with a radius of about 73.3, so the sphere's front just
    // touches 100.
    outCentre = camera.GetCameraToWorldMatrix().GetPosition() + forward * (k * distance);
    outRadius = (1.0f - k) * distance;
    return true;
}

float GetShadowSphereOffset(bool orthographic, float fieldOfView)
{
    const float kMaxOffset = 0.4f;
    if (orthographic)
        return kMaxOffset;
    // A wider view pulls the centre back towards the camera: 60 degrees give 0.4 * 2/3, about
    // 0.267, and 180 or more give 0. A negative angle is held at the largest offset.
    const float t = 1.0f - fieldOfView / 180.0f;
    if (t < 0.0f)
        return 0.0f;
    return t > 1.0f ? kMaxOffset : kMaxOffset * t;
}

Vector4f SetupShadowFadeCenter(const ShadowCullData& cull, float& outDistance, float& outRadius)
{
    // Both outputs start as the shadow distance. Without stable fit the centre is the camera and w
    // is 0; with it the sphere's own centre and radius are given and w is 1, so the shader can
    // tell the two apart.
    outDistance = outRadius = cull.shadowDistance;
    if (!cull.stableFit)
        return Vector4f(cull.cameraPosition.x, cull.cameraPosition.y, cull.cameraPosition.z, 0.0f);
    outRadius = cull.shadowFadeRadius;
    return Vector4f(cull.shadowFadeCenter.x, cull.shadowFadeCenter.y, cull.shadowFadeCenter.z, 1.0f);
}

void PushShadowFadeCenter(const ShadowCullData& cull)
{
    float distance = 0.0f, radius = 0.0f;
    if (IsGfxDevicePresent())
        SetBuiltinVector("orvix_ShadowFadeCenterAndType", SetupShadowFadeCenter(cull, distance, radius));
}

Vector4f CameraShadowFadeParams(const ShadowCullData& cull)
{
    float distance = 0.0f, radius = 0.0f;
    SetupShadowFadeCenter(cull, distance, radius);
    // Strength 1 makes the first value 0; a light with its own strength gets its values when its
    // shadows are set up for receiving.
    return CalculateShadowFadeParams(cull.farClip, 1.0f, radius, distance);
}

void CalculateCascadeSplits(float nearPlane, float farPlane, int cascadeCount, float outDistances[5],
                            float outFractions[5])
{
    // A count outside 1..4 is treated as one cascade, which keeps the writes within the five
    // entries.
    if (cascadeCount < 1 || cascadeCount > 4)
        cascadeCount = 1;
    // The two ends are fixed; what follows fills the points between them.
    outDistances[0] = nearPlane;
    outDistances[cascadeCount] = farPlane;
    outFractions[0] = 0.0f;
    outFractions[cascadeCount] = 1.0f;
    const QualitySetting* quality = CurrentQuality();
    if (cascadeCount == 4)
    {
        // Splits are fractions of the range from near to far. The defaults over a range from 0 to
        // 150 put the borders at 10, 30 and 70.
        const Vector3f split = quality != nullptr ? quality->shadowCascade4Split : Vector3f(1.0f / 15.0f, 0.2f, 7.0f / 15.0f);
        outFractions[1] = split.x;
        outFractions[2] = split.y;
        outFractions[3] = split.z;
    }
    else if (cascadeCount == 2)
        outFractions[1] = quality != nullptr ? quality->shadowCascade2Split : 1.0f / 3.0f;
    for (int i = 1; i < cascadeCount; ++i)
        outDistances[i] = nearPlane + (farPlane - nearPlane) * outFractions[i];
}

bool IsInsideShadowRegion(const ShadowCullData& cull, const AABB& box)
{
    if (cull.stableFit)
    {
        // A cheap way out for boxes whose centre is already in the sphere; the full box test is
        // needed only for those that reach in from outside.
        if (SqrMagnitude(box.GetCenter() - cull.shadowFadeCenter) < cull.shadowFadeRadius * cull.shadowFadeRadius)
            return true;
        return IntersectAABBSphere(box, Sphere(cull.shadowFadeCenter, cull.shadowFadeRadius));
    }
    // This plane was built at the shadow distance, so a box past it receives no shadow. The side
    // planes are not tested.
    return IsBoxInsidePlanes(box, &cull.frustumPlanes[kFrustumPlaneFar], 1);
}

// The device must be able to read a depth texture, and the collector shader has to be found by
// name; one without the other is not enough.
bool DeviceHasShadowCollectorPass()
{
    if (!IsGfxDevicePresent())
        return false;
    const GpuCapabilities& caps = GetGraphicsCaps();
    if (!caps.hasRenderToTexture || !caps.hasNativeDepthTexture || !caps.supportsRenderTextureFormat[kRTFormatDepth])
        return false;
    const ScriptMapper* mapper = GetScriptMapperPtr();
    return mapper != nullptr && mapper->LookupShaderByName(kCollectorShaderName) != nullptr;
}

namespace
{
// White is the greatest distance in a map that stores distance over range, so a texel no caster
// covers counts as having nothing in the way.
const float kShadowMapClearColor[4] = {1.0f, 1.0f, 1.0f, 1.0f};

// Cascades: a sun seen by a perspective camera whose map is collected
// gets the quality level's; everything else one over the shadow distance.
// Fills the split distances (and `fractions`) and returns the count.
int SplitShadowCascades(const ShadowCullData& cull, int type, bool screenSpace, ShadowCascadeValues& cascadeValues,
                        float fractions[5])
{
    const QualitySetting* quality = CurrentQuality();
    int cascadeCount = 1;
    if (type == kLightTypeDirectional && !cull.orthographic && screenSpace && quality != nullptr)
        cascadeCount = std::min(std::max(quality->shadowCascades, 1), 4);
    CalculateCascadeSplits(cull.nearClip, cull.shadowDistance, cascadeCount, cascadeValues.splitDistances, fractions);
    // The unused splits move on by 1% each, so the distances keep rising past the last cascade:
    // with one cascade ending at 100 they are 101, 102.01 and about 103.03.
    for (int i = cascadeCount + 1; i < 5; ++i)
    {
        cascadeValues.splitDistances[i] = cascadeValues.splitDistances[i - 1] * 1.01f;
        fractions[i] = fractions[i - 1] * 1.01f;
    }
    cascadeValues.cascadeCount = cascadeCount;
    // The fourth value is a squared radius. At minus infinity no squared distance can lie below
    // it, so a cascade that stays unset holds no point.
    for (int i = 0; i < 4; ++i)
        cascadeValues.splitSpheres[i * 4 + 3] = -std::numeric_limits<float>::infinity();
    return cascadeCount;
}

// The map's size for the light's rectangle on screen, its resolution
// setting, its cascades and the device's limits.
void ChooseShadowMapSize(const ShadowCullData& cull, const ActiveLight& active, int cascadeCount,
                         const GpuCapabilities& caps, int& width, int& height)
{
    ShadowMapSizeRequest request;
    request.lightType = active.type;
    request.viewportWidth = cull.viewportWidth;
    request.viewportHeight = cull.viewportHeight;
    // The light's rectangle is held as a share of the view, so it is turned into pixels here.
    request.lightRectWidth = active.screenRect[2] * cull.viewportWidth;
    request.lightRectHeight = active.screenRect[3] * cull.viewportHeight;
    // The setting counts upwards in quality and the shift counts halvings: 3 gives no shift, 0
    // gives three halvings, and values outside 0..3 are clamped.
    request.resolutionShift = 3 - std::min(std::max(GetLightShadowResolution(*active.light), 0), 3);
    request.cascadeCount = cascadeCount;
    request.videoMemoryMB = caps.videoMemoryMB;
    request.maxRenderTextureSize = caps.maxRenderTextureSize;
    request.maxCubeMapSize = caps.maxCubeMapSize;
    CalculateShadowMapSize(request, width, height);
}

// A sun's cascades over the view and its casters' bounds, each caster
// marked with the cascades it is drawn into, and the valid cascades'
// culling spheres. False when no cascade is valid.
bool FitDirectionalCascades(const ShadowCullData& cull, const ShadowsInternal::LightAxes& axes,
                            const Vector3f& casterMin, const Vector3f& casterMax, int width, int height,
                            int cascadeCount, const float fractions[5], ShadowMapLists& lists,
                            ShadowCascadeInfo cascades[4], ShadowCascadeValues& cascadeValues)
{
    // The gather kept a lowest and a highest corner, while the box type wants a centre and half
    // sizes. The values are finite here because the caller has left already when there are no
    // casters.
    const AABB casterBounds(0.5f * (casterMin + casterMax), 0.5f * (casterMax - casterMin));
    if (CalculateDirectionalCascades(cull, axes.right, axes.up, axes.forward, casterBounds, width, height,
                                     cascadeCount, fractions, cascades) == 0)
        return false;
    std::vector<CasterPass>& casters = lists.casters;
    std::vector<AABB>& boxes = lists.casterBoxes;
    std::vector<uint8_t>& masks = lists.cascadeMasks;
    // The caster boxes are copied into one plain array, the form in which the assignment takes
    // them; entry i goes with caster i in all three lists.
    boxes.resize(casters.size());
    masks.resize(casters.size());
    for (size_t i = 0; i < casters.size(); ++i)
        boxes[i] = casters[i].bounds;
    AssignCastersToCascades(boxes.data(), static_cast<int>(boxes.size()), cascades, cascadeCount, cull, axes.right,
                            axes.up, axes.forward, masks.data());
    // Replaces the starting mask of each caster. One whose mask becomes 0 stays in the list but is
    // not drawn into any cascade.
    for (size_t i = 0; i < casters.size(); ++i)
        casters[i].cascades = masks[i];
    for (int c = 0; c < cascadeCount; ++c)
    {
        if (!cascades[c].valid)
            continue;
        const Vector3f& centre = cascades[c].sphereCentre;
        const float r = cascades[c].sphereRadius;
        // The radius is stored squared, so the shader can compare it with a squared distance.
        const float sphere[4] = {centre.x, centre.y, centre.z, r * r};
        std::copy(sphere, sphere + 4, cascadeValues.splitSpheres + c * 4);
    }
    return true;
}

// A temporary render texture for the map, named, filtered and active;
// null (and nothing held) when it cannot be had or made active.
Object* AcquireShadowMap(TextureServices& textures, int width, int height, int format, bool cube)
{
    Object* map = textures.AcquireTemporaryRenderTexture(width, height, 1, format,
                                                         cube ? kTemporaryCubemapFlag : 0, 1, 1);
    if (map == nullptr)
        return nullptr;
    map->SetName("Shadowmap");
    // Only a native shadow map is filtered, since sampling it can compare before it blends. Raw
    // depths and distances read one texel at a time, because a mean of two depths belongs to
    // neither surface.
    const bool filtered = format == kRTFormatShadowMap;
    textures.SetTextureFilterMode(*map, filtered ? kShadowMapTextureFilterBilinear : kShadowMapTextureFilterPoint);
    // A cube map starts on face 0, and the other kinds pass -1 for the face.
    textures.SetActiveRenderTexture(map, 0, cube ? 0 : -1, 0);
    if (textures.GetActiveRenderTexture() != map)
    {
        // Given back here, so the caller that gets null has nothing to release.
        textures.ReleaseTemporaryRenderTexture(map);
        return nullptr;
    }
    return map;
}

// Each face holds the distance to the nearest caster over the range;
// the keyword picks the caster pass that writes it.
void RenderPointShadowFaces(TextureServices& textures, GfxDevice& device, Object* map, Light& light,
                            ShadowMapLists& lists, const Vector3f& position,
                            const Matrix4x4f& projection, float nearPlane, float farPlane, int width, int height)
{
    KeywordMask& keywords = Glintor::GetGlobalShaderState().m_Keywords;
    // A full copy, put back after the last face, so that the cube keyword chosen for the casters
    // does not reach the passes drawn next.
    const KeywordMask saved = keywords;
    SetShadowsKeywords(keywords, kLightTypePoint, light.GetShadows(), false, false);
    const Vector4f bias = CasterBias(light.GetShadowSettings().m_Bias, nearPlane, farPlane, 0.0f);
    // The six faces differ in their view alone, so one projection serves them all.
    device.SetProjectionMatrix(projection);
    for (int face = 0; face < 6; ++face)
    {
        textures.SetActiveRenderTexture(map, 0, face, 0);
        device.SetViewport(RectInt(0, 0, width, height));
        // Each face is a render target of its own and has to be cleared by itself.
        device.Clear(kGfxClearAll, kShadowMapClearColor, 1.0f, 0);
        const Matrix4x4f faceView = CubeFaceView(face, position);
        device.SetViewMatrix(faceView);
        // Uses cascade 0, the one bit that the gather sets for each caster.
        RenderShadowCasters(0, lists, projection * faceView, bias);
    }
    keywords = saved;
}

// A sun's valid cascades, each into its tile of the map.
void RenderDirectionalCascades(GfxDevice& device, Glintor::PropertySheet& sheet, Light& light,
                               ShadowMapLists& lists, const ShadowCascadeInfo cascades[4],
                               int cascadeCount, int width, int height)
{
    int columns = 1, rows = 1;
    GetCascadeLayout(cascadeCount, columns, rows);
    const int tileWidth = width / columns, tileHeight = height / rows;
    const ShadowSettings& settings = light.GetShadowSettings();
    // The setting is scaled here once; the loop multiplies it by each cascade's texel size, so the
    // offset grows with coarser cascades.
    const float normalBias = settings.m_NormalBias * NormalBiasFilterScale(settings.m_Type);
    for (int c = 0; c < cascadeCount; ++c)
    {
        const ShadowCascadeInfo& cascade = cascades[c];
        // The tile keeps the cleared depth, and its receivers were given the first valid cascade's
        // matrix.
        if (!cascade.valid)
            continue;
        const int x = (c % columns) * tileWidth, y = (c / columns) * tileHeight;
        // This inset must match the border used for the cascade's matrix: both leave one texel on
        // each side when there is a single cascade.
        if (cascadeCount == 1)
            device.SetViewport(RectInt(x + 1, y + 1, tileWidth - 2, tileHeight - 2));
        else
            device.SetViewport(RectInt(x, y, tileWidth, tileHeight));
        device.SetViewMatrix(cascade.worldToView);
        device.SetProjectionMatrix(cascade.projection);
        // Normal bias in texels of the cascade, so it stays below the map's resolution.
        const Vector4f bias = CasterBias(settings.m_Bias, cascade.nearPlane, cascade.farPlane,
                                         normalBias * std::max(cascade.texelSizeX, cascade.texelSizeY));
        sheet.SetVector(ShadowProjectionParamsName(), Vector4f(0.0f, cascade.nearPlane, cascade.farPlane, 0.0f));
        RenderShadowCasters(c, lists, cascade.projection * cascade.worldToView, bias);
    }
}

// The border tile's texture coordinates: the viewport maps clip space
// into texels 1 .. size - 1.
Matrix4x4f SpotShadowMatrix(const Matrix4x4f& view, const Matrix4x4f& projection, int width, int height)
{
    Matrix4x4f tile;
    tile.SetIdentity();
    // For a width of 512 the scale is 510/512 and the offset 1/512, so clip -1 lands on 1/512 and
    // clip 1 on 511/512, the same texels that the inset viewport draws to.
    tile[0] = static_cast<float>(width - 2) / width;
    tile[5] = static_cast<float>(height - 2) / height;
    tile[12] = 1.0f / width;
    tile[13] = 1.0f / height;
    return tile * TextureScaleOffset() * projection * view;
}
}

// Returns a temporary render texture that the caller has to release, or null when there is nothing
// to shadow or no map can be had. The checks that need no device work come first, so a null result
// from them leaves no texture behind.
Object* RenderShadowMap(const ShadowCullData& cull, const ActiveLight& active, Matrix4x4f outMatrices[4],
                        bool screenSpace, ShadowCascadeValues* outCascades)
{
    for (int i = 0; i < 4; ++i)
        outMatrices[i].SetZero();
    ShadowCascadeValues cascadeValues;
    Light* light = active.light;
    const int type = active.type;
    if (light == nullptr || !IsGfxDevicePresent() ||
        (type != kLightTypeDirectional && type != kLightTypeSpot && type != kLightTypePoint))
        return nullptr;

    float fractions[5] = {};
    // The cascade count is needed before the size, because two cascades use a map of half height.
    const int cascadeCount = SplitShadowCascades(cull, type, screenSpace, cascadeValues, fractions);

    const GpuCapabilities& caps = GetGraphicsCaps();
    int width = 0, height = 0;
    ChooseShadowMapSize(cull, active, cascadeCount, caps, width, height);
    const bool cube = type == kLightTypePoint;
    const int format = cube ? PointShadowMapFormat(caps) : (caps.hasNativeShadowMap ? kRTFormatShadowMap : kRTFormatDepth);
    // The fit may shrink width and height, so all later steps must use the values as they are
    // after this call.
    if (format < 0 || !FitShadowMapToMemoryBudget(width, height, format, cube, caps.videoMemoryMB, 0.0f))
        return nullptr;

    const ShadowsInternal::LightAxes axes = ShadowsInternal::GetLightAxes(*light);
    // The light's record keeps the lists from frame to frame; without one they last this call.
    ShadowedLight* record = static_cast<ShadowedLight*>(active.shadowedLight);
    std::unique_ptr<ShadowMapLists> ownLists;
    if (record == nullptr)
        ownLists.reset(new ShadowMapLists());
    ShadowMapLists& lists = record != nullptr ? *record->lists : *ownLists;
    const float inf = std::numeric_limits<float>::infinity();
    // An inside-out box, so the first caster that draws sets both corners.
    Vector3f casterMin(inf, inf, inf), casterMax(-inf, -inf, -inf);
    GatherCasterPasses(cull, active, axes.forward, lists, casterMin, casterMax);
    // Leaves before a texture is taken; a light without casters needs no map at all.
    if (lists.casters.empty())
        return nullptr;

    Matrix4x4f view, projection;
    float nearPlane = 0.0f, farPlane = 0.0f;
    ShadowCascadeInfo cascades[4];
    if (type == kLightTypeDirectional)
    {
        if (!FitDirectionalCascades(cull, axes, casterMin, casterMax, width, height, cascadeCount, fractions, lists,
                                    cascades, cascadeValues))
            return nullptr;
        // The fourth value tells the caster shader the kind of light: 0 with the direction towards
        // a sun, 1 with a position in the other cases.
        SetBuiltinVector("_WorldSpaceLightPos0", Vector4f(-axes.forward.x, -axes.forward.y, -axes.forward.z, 0.0f));
    }
    else if (cube)
    {
        const float range = light->GetRange();
        // A range of 10 gives planes at 0.01 and 10.1, and a range of 0.5 moves the near plane to
        // 0.005. The far plane lies slightly past the range, so casters at its very edge are not
        // clipped.
        nearPlane = std::min(0.01f, 0.01f * range);
        farPlane = 1.01f * range;
        projection.SetPerspective(90.0f, 1.0f, nearPlane, farPlane);
        SetBuiltinVector("_WorldSpaceLightPos0", Vector4f(axes.position.x, axes.position.y, axes.position.z, 1.0f));
        SetBuiltinVector("_LightPositionRange",
                         Vector4f(axes.position.x, axes.position.y, axes.position.z, 1.0f / std::max(range, 0.0001f)));
    }
    else
    {
        const float range = light->GetRange();
        // A near plane at a fixed share of the range spreads depth precision alike for small and
        // large lights: a range of 10 gives 0.4 to 10.
        nearPlane = 0.04f * range;
        farPlane = range;
        view = LightViewMatrix(axes, axes.position);
        projection.SetPerspective(light->GetSpotAngle(), 1.0f, nearPlane, farPlane);
        SetBuiltinVector("_WorldSpaceLightPos0", Vector4f(axes.position.x, axes.position.y, axes.position.z, 1.0f));
    }

    TextureServices& textures = GetTextureServices();
    Object* map = AcquireShadowMap(textures, width, height, format, cube);
    if (map == nullptr)
        return nullptr;
    GfxDevice& device = GetGfxDevice();
    // Kept and restored on each of the three ways out below, because a map drawn in wireframe
    // would have holes in its shadows.
    const bool wireframe = device.GetWireframe();
    device.SetWireframe(false);
    if (cube)
    {
        RenderPointShadowFaces(textures, device, map, *light, lists, axes.position, projection, nearPlane, farPlane,
                               width, height);
        device.SetWireframe(wireframe);
        // A cube map is looked up by direction, so it needs no projection into a texture; the
        // other three matrices stay zero.
        outMatrices[0].SetIdentity();
        if (outCascades != nullptr)
            *outCascades = cascadeValues;
        return map;
    }
    // The whole map is cleared before the smaller viewports are set, so that borders and the tiles
    // of skipped cascades hold the far depth as well.
    device.SetViewport(RectInt(0, 0, width, height));
    device.Clear(kGfxClearAll, kShadowMapClearColor, 1.0f, 0);
    Glintor::PropertySheet& sheet = Glintor::GetGlobalShaderState().m_Sheet;
    if (type == kLightTypeDirectional)
    {
        RenderDirectionalCascades(device, sheet, *light, lists, cascades, cascadeCount, width, height);
        device.SetWireframe(wireframe);
        // Entries past the cascade count repeat the first matrix, so that all four are usable
        // whatever the shader indexes.
        for (int c = 0; c < 4; ++c)
            outMatrices[c] = cascades[c < cascadeCount ? c : 0].worldToShadow;
        if (outCascades != nullptr)
            *outCascades = cascadeValues;
        return map;
    }
    // A spot light's map keeps a one-texel border of cleared depth, so
    // receivers past its edge stay lit.
    device.SetViewport(RectInt(1, 1, width - 2, height - 2));
    device.SetViewMatrix(view);
    device.SetProjectionMatrix(projection);
    sheet.SetVector(ShadowProjectionParamsName(), Vector4f(0.0f, nearPlane, farPlane, 0.0f));
    // Spot lights pass no normal bias; only the depth offset is applied to their casters.
    RenderShadowCasters(0, lists, projection * view, CasterBias(light->GetShadowSettings().m_Bias, nearPlane, farPlane, 0.0f));
    device.SetWireframe(wireframe);

    outMatrices[0] = SpotShadowMatrix(view, projection, width, height);
    for (int i = 1; i < 4; ++i)
        outMatrices[i] = outMatrices[0];
    if (outCascades != nullptr)
        *outCascades = cascadeValues;
    return map;
}

// Sets what the shader needs to choose among cascades. Matrix 0 is left out here because the
// functions that collect or receive shadows set it themselves, so one of those has to run as well.
void SetCascadeShaderParams(const Matrix4x4f matrices[4], const ShadowCascadeValues& cascades)
{
    BuiltinShaderParamValues& values = GetGfxDevice().GetBuiltinParamValues();
    for (int i = 1; i < 4; ++i)
        values.SetMatrix(kShaderMatWorldToShadow + i, matrices[i]);
    const float* d = cascades.splitDistances;
    // Near and far are the same list shifted by one: cascade i runs from distance i to distance i
    // + 1.
    SetBuiltinVector("_LightSplitsNear", Vector4f(d[0], d[1], d[2], d[3]));
    SetBuiltinVector("_LightSplitsFar", Vector4f(d[1], d[2], d[3], d[4]));
    static const char* const kSphereNames[4] = {"orvix_ShadowSplitSpheres0", "orvix_ShadowSplitSpheres1",
                                                "orvix_ShadowSplitSpheres2", "orvix_ShadowSplitSpheres3"};
    const float* s = cascades.splitSpheres;
    for (int i = 0; i < 4; ++i)
        SetBuiltinVector(kSphereNames[i], Vector4f(s[i * 4], s[i * 4 + 1], s[i * 4 + 2], s[i * 4 + 3]));
    SetBuiltinVector("orvix_ShadowSplitSqRadii", Vector4f(s[3], s[7], s[11], s[15]));
    float lengths[4];
    for (int i = 0; i < 4; ++i)
        lengths[i] = Magnitude(Vector3f(matrices[i][0], matrices[i][1], matrices[i][2])) + 0.000001f;
    SetBuiltinVector("orvix_ShadowCascadeScales",
                     Vector4f(1.0f, lengths[0] / lengths[1], lengths[0] / lengths[2], lengths[0] / lengths[3]));
    Glintor::GetGlobalShaderState().m_Keywords.Set(kKeywordShadowsSingleCascade, cascades.cascadeCount < 2);
}

// Takes over `shadowMap`: it is released on success and on failure alike, so the caller must not
// use it afterwards. The returned screen texture is temporary and becomes the caller's to release.
Object* CollectScreenSpaceShadows(Camera& camera, Object* shadowMap, const Matrix4x4f& worldToShadow,
                                  const ActiveLight& active, const ShadowCullData& cull)
{
    TextureServices& textures = GetTextureServices();
    static int s_CollectorMaterial = 0;
    Orvix::Material* material = GetHiddenMaterialForShader(kCollectorShaderName, s_CollectorMaterial);
    uint32_t mapID = 0;
    int dimension = 0, mapWidth = 0, mapHeight = 0;
    const int width = static_cast<int>(cull.viewportWidth), height = static_cast<int>(cull.viewportHeight);
    // Without the material, a light, a view of at least one pixel or a usable binding there is
    // nothing to collect, and the map is released on this path too.
    if (material == nullptr || active.light == nullptr || shadowMap == nullptr || width <= 0 || height <= 0 ||
        !textures.GetTextureBinding(*shadowMap, mapID, dimension) || !textures.GetTextureSize(*shadowMap, mapWidth, mapHeight))
    {
        if (shadowMap != nullptr)
            textures.ReleaseTemporaryRenderTexture(shadowMap);
        return nullptr;
    }
    const ShadowSettings& settings = active.light->GetShadowSettings();
    KeywordMask& keywords = Glintor::GetGlobalShaderState().m_Keywords;
    // The collector itself reads the real depth map, so the keywords are set as for a plain map
    // here and switched to the screen form at the end.
    SetShadowsKeywords(keywords, kLightTypeDirectional, settings.m_Type, false, SoftShadowsEnabled());
    Object* screen = textures.AcquireTemporaryRenderTexture(width, height, 0, kRTFormatARGB32, 0, 1, 1);
    if (screen == nullptr)
    {
        textures.ReleaseTemporaryRenderTexture(shadowMap);
        return nullptr;
    }
    screen->SetName("Screenspace ShadowMap");
    textures.SetActiveRenderTexture(screen, 0, -1, 0);
    GfxDevice& device = GetGfxDevice();
    device.SetViewport(RectInt(0, 0, width, height));
    const float clear[4] = {1.0f, 0.0f, 1.0f, 0.0f};
    device.Clear(kGfxClearColor, clear, 1.0f, 0);

    Glintor::PropertySheet& sheet = Glintor::GetGlobalShaderState().m_Sheet;
    sheet.SetTextureByID(ShadowMapTextureName(), TextureID(mapID), mapWidth, mapHeight,
                         Vector2f(1.0f / mapWidth, 1.0f / mapHeight), Vector2f(1.0f, 1.0f));
    device.GetBuiltinParamValues().SetMatrix(kShaderMatWorldToShadow, worldToShadow);
    float fadeDistance = 0.0f, fadeRadius = 0.0f;
    // Also yields the fade distance and radius that the next call turns into this light's fade
    // values, so the two must keep this order.
    SetBuiltinVector("orvix_ShadowFadeCenterAndType", SetupShadowFadeCenter(cull, fadeDistance, fadeRadius));
    SetBuiltinVector("_LightShadowData",
                     CalculateShadowFadeParams(cull.farClip, settings.m_Strength, fadeRadius, fadeDistance));
    {
        SavedDeviceMatrices saved;
        LoadUnitOrthoProjection(-1.0f, 100.0f, false, device);
        const Glintor::RuntimeShader* shader = material->GetRuntimeShader();
        // The pass is set up after the keywords, texture and vectors above, as it draws with the
        // values in place at that time.
        const VertexInputBindings* bindings =
            shader != nullptr ? material->SetPass(0, Glintor::GetGlobalShaderState(), CollectorSubShader(*material, *shader, settings.m_Type))
                              : nullptr;
        if (bindings != nullptr)
        {
            // Each corner carries its camera-space ray (its point on the near
            // plane, where the viewport-to-camera mapping is exact); the
            // shader scales it to the depth it reads.
            const float corners[4][2] = {{0.0f, 0.0f}, {1.0f, 0.0f}, {1.0f, 1.0f}, {0.0f, 1.0f}};
            device.ImmediateBegin(kPrimitiveQuads, bindings);
            for (const float* c : corners)
            {
                // The corners go round the quad in the same order as its vertices, and the ray
                // travels in the normal, so it is interpolated over the screen.
                const Vector3f ray = camera.ViewportToCameraPoint(Vector3f(c[0], c[1], camera.GetNear()));
                device.ImmediateNormal(ray.x, ray.y, ray.z);
                device.ImmediateVertex(c[0], c[1], 0.1f);
            }
            device.ImmediateEnd();
        }
    }
    // Released only now, because the quad drawn above samples it.
    textures.ReleaseTemporaryRenderTexture(shadowMap);
    // What follows reads the collected screen texture, so the keywords move from the depth form to
    // the screen form.
    SetShadowsKeywords(keywords, kLightTypeDirectional, settings.m_Type, true, SoftShadowsEnabled());
    return screen;
}

// Binds the collected texture under the name that a plain shadow map uses; the keywords tell the
// shader which of the two it is. No matrix is set, because the collector has already applied it.
void SetupScreenSpaceShadowReceiving(const ActiveLight& active, Object* screenShadows)
{
    KeywordMask& keywords = Glintor::GetGlobalShaderState().m_Keywords;
    uint32_t textureID = 0;
    int dimension = 0, width = 0, height = 0;
    TextureServices& textures = GetTextureServices();
    if (screenShadows == nullptr || active.light == nullptr ||
        !textures.GetTextureBinding(*screenShadows, textureID, dimension) ||
        !textures.GetTextureSize(*screenShadows, width, height))
    {
        // Whatever is missing, the light still draws, just without shadows. This also clears
        // keywords that an earlier light may have left on.
        SetNoShadowsKeywords(keywords);
        return;
    }
    Glintor::GetGlobalShaderState().m_Sheet.SetTextureByID(ShadowMapTextureName(), TextureID(textureID), width, height,
                                                           Vector2f(1.0f / width, 1.0f / height), Vector2f(1.0f, 1.0f));
    SetShadowsKeywords(keywords, active.type, active.light->GetShadowSettings().m_Type, true, SoftShadowsEnabled());
}

// Used when the lit pass samples the map directly. The early exits switch shadows off before any
// texture or matrix is changed, so a missing map leaves the light unshadowed.
void SetupShadowReceiving(const ActiveLight& active, Object* shadowMap, const Matrix4x4f& worldToShadow,
                          const ShadowCullData& cull)
{
    KeywordMask& keywords = Glintor::GetGlobalShaderState().m_Keywords;
    Glintor::PropertySheet& sheet = Glintor::GetGlobalShaderState().m_Sheet;
    if (shadowMap == nullptr || active.light == nullptr)
    {
        SetNoShadowsKeywords(keywords);
        return;
    }
    uint32_t textureID = 0;
    int dimension = 0;
    int width = 0, height = 0;
    TextureServices& textures = GetTextureServices();
    if (!textures.GetTextureBinding(*shadowMap, textureID, dimension) || !textures.GetTextureSize(*shadowMap, width, height))
    {
        SetNoShadowsKeywords(keywords);
        return;
    }
    if (active.type == kLightTypePoint)
    {
        // Built by hand because the texture's dimension must be given as a cube, unlike in the
        // plain call below.
        const Glintor::SheetTexture cube = {TextureID(textureID), 0, Glintor::kSheetTexDimCube, width, height,
                                            Vector2f(1.0f / width, 1.0f / height), Vector4f(1.0f, 1.0f, 0.0f, 0.0f)};
        sheet.SetTexture(ShadowMapTextureName(), &cube);
        const Vector3f& p = active.light->GetWorldPosition();
        // The inverse range has to match the one used while drawing the casters, including its
        // lower limit, since stored and computed distances are compared with each other.
        GetGfxDevice().GetBuiltinParamValues().SetVector(
            kShaderVecLightPositionRange, Vector4f(p.x, p.y, p.z, 1.0f / std::max(active.light->GetRange(), 0.0001f)));
    }
    else
        sheet.SetTextureByID(ShadowMapTextureName(), TextureID(textureID), width, height,
                             Vector2f(1.0f / width, 1.0f / height), Vector2f(1.0f, 1.0f));
    GetGfxDevice().GetBuiltinParamValues().SetMatrix(kShaderMatWorldToShadow, worldToShadow);
    const ShadowSettings& settings = active.light->GetShadowSettings();
    float fadeDistance = 0.0f, fadeRadius = 0.0f;
    // Called for its distance and radius alone; the centre it returns is not needed here.
    SetupShadowFadeCenter(cull, fadeDistance, fadeRadius);
    GetGfxDevice().GetBuiltinParamValues().SetVector(
        kShaderVecLightShadowData, CalculateShadowFadeParams(cull.farClip, settings.m_Strength, fadeRadius, fadeDistance));
    // Set last, after texture, matrix and fade values are in place, with `false` because the map
    // itself is read and not a screen texture.
    SetShadowsKeywords(keywords, active.type, settings.m_Type, false, SoftShadowsEnabled());
}
