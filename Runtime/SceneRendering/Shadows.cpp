/*
 * Renders shadow maps for directional, spot and point lights and sets the shader state that
 * receivers need to sample them. A camera is first turned into ShadowCullData, which
 * RenderShadowMap combines with one light to pick a map size, gather casters, fit a projection and
 * draw. The resulting map and its world-to-shadow matrix then go to SetupShadowReceiving, which
 * binds them and chooses the shadow keywords. Quality settings, build settings and device
 * capabilities gate the work, and keywords and built-in vectors are global state shared by all
 * lights, so they must be set again for each light.
 */
#include "Runtime/SceneRendering/Shadows.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include "Runtime/Camera/Camera.h"
#include "Runtime/Core/Geometry/AABB.h"
#include "Runtime/Core/Managers/Interfaces/IUmbra.h"
#include "Runtime/Core/Services/TextureServices.h"
#include "Runtime/GfxDevice/BuiltinShaderParams.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/GfxDevice/GpuCapabilities.h"
#include "Runtime/GfxDevice/ShaderPropertyName.h"
#include "Runtime/Lighting/Light.h"
#include "Runtime/Lighting/LightCulling.h"
#include "Runtime/Meshes/BaseRenderer.h"
#include "Runtime/SceneRendering/QualitySettings.h"
#include "Runtime/SceneRendering/RendererScene.h"
#include "Runtime/SceneRendering/ShadowCasterCulling.h"
#include "Runtime/Settings/BuildSettings.h"
#include "Runtime/Shaders/Glintor/PropertySheet.h"
#include "Runtime/Shaders/Glintor/RuntimeShader.h"
#include "Runtime/Shaders/Glintor/SubShader.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ShaderKeywords.h"

namespace
{
// Built-in keyword indices of the shadow keywords, in registration order.
enum
{
    // SetNoShadowsKeywords clears the whole run from this value to the last one in a loop, so the
    // entries must stay contiguous, with this one first.
    kKeywordShadowsOff = 5,
    kKeywordShadowsDepth,
    kKeywordShadowsScreen,
    kKeywordShadowsCube,
    kKeywordShadowsSoft,
    kKeywordShadowsSplitSpheres,
    kKeywordShadowsNative,
    kKeywordShadowsSingleCascade
};

// The caps double from this much video memory.
const float kLargeVideoMemoryMB = 480.0f;
// The share of the video memory left that one shadow map may take.
const float kShadowMapMemoryShare = 0.3f;
const int kShadowMapTextureFilterBilinear = 1;
const int kShadowMapTextureFilterPoint = 0;
// The temporary pool's request flag for a cube map.
const int kTemporaryCubemapFlag = 1;

// Rounds up and leaves exact powers alone: 600 gives 1024 and 1024 stays 1024. Zero and negative
// values give 1, and the bound at 2^30 stops the shift before it overflows an int.
int NextPowerOfTwo(int value)
{
    int p = 1;
    while (p < value && p < (1 << 30))
        p <<= 1;
    return p;
}

// The collected screen-space map is not drawn by the devices here yet, so the
// receivers sample the light's map directly, with a single cascade.
bool DeviceHasShadowCollectorPass()
{
    return false;
}

// Null when there is no quality manager. Callers then treat shadows as off, apart from
// GetLightShadowResolution, which falls back to a fixed level.
const QualitySetting* CurrentQuality()
{
    const QualitySettings* quality = GetQualitySettingsPtr();
    return quality != nullptr ? &quality->GetCurrent() : nullptr;
}

bool BuildHasShadows(bool soft)
{
    const BuildSettings* build = GetBuildSettingsPtr();
    if (build == nullptr)
        return true; // no build settings: an unrestricted build
    // Soft shadows need both flags, so a build without shadows has no soft ones whatever its
    // second flag says.
    return build->hasShadows && (!soft || build->hasSoftShadows);
}

bool DeviceSupportsShadows()
{
    if (!IsGfxDevicePresent())
        return false;
    const GpuCapabilities& caps = GetGraphicsCaps();
    // Either kind of depth target will do: a native shadow map, which is compared while sampling,
    // or a plain depth texture. RenderShadowMap prefers the native one.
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

// The light's placement: its right, up and forward axes and position.
struct LightAxes
{
    Vector3f right, up, forward, position;
};

// Takes the axes from the inverse of the world-to-light matrix. Normalizing removes any scale on
// the light, which would otherwise stretch the view matrix and the projected extents built from
// these axes.
LightAxes GetLightAxes(const Light& light)
{
    Matrix4x4f lightToWorld;
    Matrix4x4f::Invert(light.GetWorldToLightMatrix(), lightToWorld);
    LightAxes axes;
    axes.right = Normalize(lightToWorld.GetAxisX());
    axes.up = Normalize(lightToWorld.GetAxisY());
    axes.forward = Normalize(lightToWorld.GetAxisZ());
    axes.position = lightToWorld.GetPosition();
    return axes;
}

// A view matrix that looks along `forward` from `position` (view space z towards the viewer).
Matrix4x4f LightViewMatrix(const LightAxes& axes, const Vector3f& position)
{
    Matrix4x4f view;
    view.SetIdentity();
    // Forward is negated because the camera looks down negative z in view space: a point 5 units
    // ahead of the light gets z = -5.
    const Vector3f rows[3] = {axes.right, axes.up, -axes.forward};
    for (int r = 0; r < 3; ++r)
    {
        // Matrices are stored by column, so the element at column c and row r is c * 4 + r, and
        // the translation sits at 12 to 14.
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
    Matrix4x4f m;
    m.SetIdentity();
    // Halving and then adding one half takes -1 to 0, 0 to 0.5 and 1 to 1.
    m[0] = m[5] = m[10] = 0.5f;
    m[12] = m[13] = m[14] = 0.5f;
    return m;
}

void BoxCorners(const Vector3f& min, const Vector3f& max, Vector3f out[8])
{
    // The low three bits of i choose min or max for x, y and z: corner 5 (binary 101) is max x,
    // min y, max z.
    for (int i = 0; i < 8; ++i)
        out[i] = Vector3f((i & 1) ? max.x : min.x, (i & 2) ? max.y : min.y, (i & 4) ? max.z : min.z);
}

// One material slot of a caster with a usable shadow-caster pass.
struct CasterPass
{
    BaseRenderer* renderer;
    Orvix::Material* material;
    int subset;
    int subShader;
    int pass;
};

// Only renderers of the levels the camera shows cast: the levels it hides would add their shadows.
bool IsLevelShownToCaster(const SceneNode& node, const ShadowCullData& cull)
{
    // Renderers outside any level of detail always pass, and so does everything when the cull data
    // carries no masks.
    if (node.lodMask == 0 || cull.lodMasks == nullptr || node.lodArrayIndex != 0)
        return true;
    // The index is checked against the mask count before the lookup; a group beyond the array does
    // not cast.
    return node.lodGroupIndex < cull.lodMaskCount && (cull.lodMasks[node.lodGroupIndex] & node.lodMask) != 0;
}

bool IsShadowCaster(BaseRenderer& renderer, uint32_t layerMask)
{
    if (renderer.GetCastShadows() == 0)
        return false;
    // The mask has one bit per layer, and the & 31 keeps the shift within the 32 bits of the word.
    return (layerMask & (1u << (renderer.GetLayer() & 31))) != 0;
}

// The light's casters among the scene's renderers: for a directional light
// those inside the planes that bound what can shadow the camera's view, for
// a spot light those inside its box; each slot with a shadow-caster pass.
// Grows the box of the casters that got a pass.
void GatherCasterPasses(const ShadowCullData& cull, const ActiveLight& active, const Vector3f& lightForward,
                        std::vector<CasterPass>& out, Vector3f& boundsMin, Vector3f& boundsMax)
{
    RendererScene* scene = GetRendererScenePtr();
    if (scene == nullptr)
        return;
    const int count = scene->GetNodeCount();
    // Copies the bounds so that they form one contiguous array, indexed by scene node, as the box
    // culling expects. kept later holds indices into this same array.
    std::vector<AABB> boxes(count);
    for (int i = 0; i < count; ++i)
        boxes[i] = scene->GetBounds(i);
    std::vector<int> kept(count);
    int keptCount = 0;
    if (active.type == kLightTypeDirectional)
        keptCount = CullDirectionalShadowCasters(cull, lightForward, boxes.data(), count, kept.data());
    else
    {
        for (int i = 0; i < count; ++i)
        {
            if (IntersectAABBAABB(boxes[i], active.bounds))
                kept[keptCount++] = i;
        }
    }
    // A layer must be enabled on both the camera and the light, so hiding a layer from the camera
    // also removes its shadows.
    const uint32_t layerMask = cull.cullingMask & active.light->GetCullingMask();
    // The light's casters count as seen this frame, as the camera's renderers do.
    SceneCullingResults casting;
    const int staticCount = scene->GetStaticObjectCount();
    for (int k = 0; k < keptCount; ++k)
    {
        const SceneNode& node = scene->GetNode(kept[k]);
        if (node.renderer == nullptr || node.removed || !IsLevelShownToCaster(node, cull))
            continue;
        BaseRenderer* renderer = node.renderer->GetSceneRenderer();
        if (renderer == nullptr || !IsShadowCaster(*renderer, layerMask))
            continue;
        // Scene nodes list the static objects first, and the dynamic list counts from the end of
        // them: with 100 static objects, node 103 becomes dynamic entry 3.
        if (kept[k] < staticCount)
            casting.visible[0].push_back(kept[k]);
        else
            casting.visible[1].push_back(kept[k] - staticCount);
        // Remembers where this renderer's passes start, so that the check after the loop can tell
        // whether it added one.
        const size_t first = out.size();
        for (int m = 0; m < renderer->GetMaterialCount(); ++m)
        {
            Orvix::Material* material = renderer->GetMaterial(m).Dereference();
            if (material == nullptr)
                continue;
            const Glintor::RuntimeShader* shader = material->GetRuntimeShader(false);
            const int subShader = material->GetActiveSubShaderIndex();
            // The active subshader index can be negative or out of range, so it is checked before
            // it is used to fetch the subshader.
            if (shader == nullptr || subShader < 0 || subShader >= shader->GetSubShaderCount())
                continue;
            const int pass = shader->GetSubShader(subShader).m_ShadowCasterPass;
            if (pass < 0)
                continue;
            out.push_back(CasterPass{renderer, material, renderer->GetSubsetIndex(m), subShader, pass});
        }
        // A renderer without a caster pass draws nothing into the map. Leaving its box out keeps
        // it from widening the directional view and wasting texels.
        if (out.size() != first)
        {
            boundsMin = Min(boundsMin, boxes[kept[k]].GetMin());
            boundsMax = Max(boundsMax, boxes[kept[k]].GetMax());
        }
    }
    scene->MarkVisible(casting);
}

} // namespace

// Copies the bounds of the visible nodes into receivers and points the cull data at that storage.
// The caller must keep the vector alive and unchanged for as long as out is used for culling.
// Without occlusion visibility the vector ends empty and out is not touched.
void SetupShadowCullOcclusion(const SceneCullingResults& scene, ShadowCullData& out, std::vector<AABB>& receivers)
{
    receivers.clear();
    if (scene.occlusionVisibility == nullptr)
        return;
    receivers.reserve(scene.nodes.size());
    for (const VisibleRenderNode& node : scene.nodes)
        receivers.push_back(node.worldBounds);
    out.occlusionVisibility = scene.occlusionVisibility;
    out.occlusionData = scene.occlusionData;
    out.receivers = receivers.data();
    out.receiverCount = static_cast<int>(receivers.size());
}

// Writes the indices of the surviving boxes to outIndices, which needs room for count entries, and
// returns how many there are. The plane test comes first because it is cheap and gives the
// occlusion step a shorter list.
int CullDirectionalShadowCasters(const ShadowCullData& cull, const Vector3f& lightForward, const AABB* boxes, int count,
                                 int* outIndices)
{
    CameraPlane planes[kMaxShadowCasterPlanes];
    // The planes start from the camera frustum cut at the shadow distance and are derived with the
    // light's direction, so a caster outside the view whose shadow falls into it can be kept.
    const int planeCount =
        CalculateShadowCasterCullingPlanes(cull.frustumPlanes, cull.shadowClipToWorld, true, lightForward, 0, planes);
    int kept = CullShadowCasterBoxes(boxes, count, planes, planeCount, outIndices);
    if (cull.occlusionVisibility == nullptr || cull.occlusionData == nullptr || kept == 0)
        return kept;
    IUmbra& occlusion = GetUmbraModuleSlot().Get();
    OcclusionKit::ShadowBuffer* buffer = occlusion.CreateShadowCullingData();
    const float towardsLight[3] = {-lightForward.x, -lightForward.y, -lightForward.z};
    // If the query fails, the list from the plane test stands: more casters are drawn, but none is
    // lost. The buffer is destroyed on both paths.
    if (occlusion.QueryShadowCasters(buffer, cull.occlusionVisibility, cull.occlusionData, towardsLight, cull.receivers,
                                     cull.receiverCount))
        occlusion.CullShadowCasters(buffer, boxes, outIndices, kept);
    occlusion.DestroyShadowCullingData(buffer);
    return kept;
}

namespace
{
// Draws the casters sorted by material state, then front to back, with the
// device's depth bias on.
void RenderShadowCasters(const std::vector<CasterPass>& casters, const Matrix4x4f& viewProjection)
{
    GfxDevice& device = GetGfxDevice();
    std::vector<ShadowCasterSortKey> keys(casters.size());
    for (size_t i = 0; i < casters.size(); ++i)
    {
        const CasterPass& caster = casters[i];
        Vector3f clip;
        const Vector3f centre = caster.renderer->GetWorldBounds().GetCenter();
        // Maps clip z from -1..1 to 0..1 for the sort key. A centre that cannot be projected gets
        // depth 0; this only affects the drawing order, not whether the caster is drawn.
        const float depth = viewProjection.PerspectiveMultiplyPoint3(centre, clip) ? clip.z * 0.5f + 0.5f : 0.0f;
        keys[i].depthAndMesh = ShadowCasterDepthWord(depth, static_cast<uint16_t>(caster.renderer->GetMeshHandle()));
        // The low 31 bits hold the material's instance ID, so slots that share a material sort
        // together. The top bit sets casters with mode 2 apart from the rest, even when the
        // material is the same.
        keys[i].state = (static_cast<uint32_t>(caster.material->GetInstanceID()) & 0x7FFFFFFFu) |
                        (caster.renderer->GetCastShadows() == 2 ? 0x80000000u : 0u);
        // Sorting moves the keys and leaves the casters in place; this index leads back from a key
        // to its caster.
        keys[i].caster = static_cast<uint32_t>(i);
        keys[i].pass = static_cast<uint32_t>(caster.pass);
    }
    SortShadowCasterKeys(keys.data(), static_cast<int>(keys.size()));
    device.SetGlobalDepthBias(1.0f, 1.0f);
    for (const ShadowCasterSortKey& key : keys)
    {
        const CasterPass& caster = casters[key.caster];
        device.SetWorldMatrixAndWinding(caster.renderer->GetWorldMatrix(), caster.renderer->GetTransformType());
        const VertexInputBindings* bindings =
            caster.material->SetPass(caster.pass, Glintor::GetGlobalShaderState(), caster.subShader);
        // A pass that yields no bindings cannot be drawn, so the slot is skipped and the loop goes
        // on.
        if (bindings != nullptr)
            caster.renderer->Render(caster.subset, *bindings);
    }
    // The bias is device-wide, so it goes back to zero here or it would shift the depth of
    // whatever is drawn next.
    device.SetGlobalDepthBias(0.0f, 0.0f);
}

void SetBuiltinVector(const char* name, const Vector4f& value)
{
    int index = -1;
    // A name that is not a built-in vector is ignored without a report.
    if (LookupBuiltinVector(name, index))
        GetGfxDevice().GetBuiltinParamValues().SetVector(index, value);
}

// The caster depth offset in clip units: the light's bias in world units over the depth range.
void SetCasterBias(float bias, float nearPlane, float farPlane)
{
    const float range = std::max(farPlane - nearPlane, 0.0001f);
    // Clip z spans 2 units over the depth range, hence the factor 2. With an orthographic range of
    // 10, a bias of 0.05 becomes -0.05 * 2 / 10 = -0.01. The lower limit on range avoids a
    // division by zero when the planes coincide.
    SetBuiltinVector("orvix_LightShadowBias", Vector4f(-bias * 2.0f / range, 1.0f, 0.0f, 0.0f));
}

int ShadowMapTextureName()
{
    // Interned on the first call and kept in a static, so later calls skip the name lookup.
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

// Uses the same column layout as LightViewMatrix, with fixed world axes in place of the light's
// own: turning a point light does not change its map.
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
    // In order of preference. The format chosen here also sets the memory cost, through
    // BytesPerPixel, when the map is fitted to the budget.
    const int formats[3] = {kRTFormatRFloat, kRTFormatRGFloat, kRTFormatRHalf};
    for (int format : formats)
    {
        if (caps.supportsRenderTextureFormat[format])
            return format;
    }
    return -1;
}

// The directional light's single cascade: an orthographic view over the part
// of the shadow distance the casters can darken, snapped to whole texels.
bool SetupDirectionalView(const ShadowCullData& cull, const LightAxes& axes, const Vector3f& casterMin,
                          const Vector3f& casterMax, int size, Matrix4x4f& outView, Matrix4x4f& outProjection,
                          float& outNear, float& outFar)
{
    // The camera's view slice up to the shadow distance.
    Vector3f slice[8];
    // The far distance never falls below the near one, so the slice cannot turn inside out when
    // the shadow distance is shorter than the near clip.
    const float distances[2] = {cull.nearClip, std::max(cull.shadowDistance, cull.nearClip)};
    for (int k = 0; k < 2; ++k)
    {
        // A perspective slice grows with distance: at a 60 degree field of view and 100 units, the
        // half height is 100 * tan(30°), about 57.7. An orthographic slice has the same size at
        // both ends.
        float halfHeight = cull.orthographic ? cull.orthographicSize
                                             : distances[k] * std::tan(cull.fieldOfView * 0.5f * 3.14159265f / 180.0f);
        float halfWidth = halfHeight * cull.aspect;
        const Vector3f centre = cull.cameraPosition + cull.cameraForward * distances[k];
        for (int c = 0; c < 4; ++c)
            slice[k * 4 + c] = centre + cull.cameraRight * ((c & 1) ? halfWidth : -halfWidth) +
                               cull.cameraUp * ((c & 2) ? halfHeight : -halfHeight);
    }
    Vector3f casters[8];
    BoxCorners(casterMin, casterMax, casters);

    float sliceMin[3] = {1e30f, 1e30f, 1e30f}, sliceMax[3] = {-1e30f, -1e30f, -1e30f};
    float casterLo[3] = {1e30f, 1e30f, 1e30f}, casterHi[3] = {-1e30f, -1e30f, -1e30f};
    const Vector3f* axis[3] = {&axes.right, &axes.up, &axes.forward};
    // Measures both boxes along the light's right, up and forward axes. After the loop, each axis
    // has one interval for the view slice and one for the casters.
    for (int i = 0; i < 8; ++i)
    {
        for (int a = 0; a < 3; ++a)
        {
            const float s = Dot(slice[i], *axis[a]);
            sliceMin[a] = std::min(sliceMin[a], s);
            sliceMax[a] = std::max(sliceMax[a], s);
            const float c = Dot(casters[i], *axis[a]);
            casterLo[a] = std::min(casterLo[a], c);
            casterHi[a] = std::max(casterHi[a], c);
        }
    }
    // Only what both the slice and the casters cover can show a shadow.
    // Along the light that keeps the depth range to the receivers: casters
    // nearer to the light than the slice are flattened onto the near plane
    // by the caster pass, and receivers past the last caster read as lit.
    float lo[3], hi[3];
    for (int a = 0; a < 3; ++a)
    {
        // Intersects the two intervals: a slice of -50..50 and casters of 10..200 leave 10..50.
        // When nothing is left on an axis, the function returns false and the light gets no map.
        lo[a] = std::max(sliceMin[a], casterLo[a]);
        hi[a] = std::min(sliceMax[a], casterHi[a]);
        if (lo[a] >= hi[a])
            return false;
    }

    float width = hi[0] - lo[0];
    float height = hi[1] - lo[1];
    const float extent = std::max(width, height);
    width = height = extent; // square texels
    // The world size of one texel. With an extent of 64 and a map of 1024 it is 0.0625, and a
    // centre at 10.03 moves to 10.0.
    const float texel = extent / static_cast<float>(size);
    float cx = 0.5f * (lo[0] + hi[0]);
    float cy = 0.5f * (lo[1] + hi[1]);
    cx -= std::fmod(cx, texel);
    cy -= std::fmod(cy, texel);

    const float depthRange = hi[2] - lo[2];
    // Leaves room in front of and behind the fitted range. For a range of 40 the margin is 4: the
    // view starts 4 before lo, with near at 2 and far at 48, so it covers from 2 before lo to 4
    // past hi. The minimum of 0.5 keeps a very thin range usable.
    const float margin = std::max(0.1f * depthRange, 0.5f);
    const Vector3f position = axes.right * cx + axes.up * cy + axes.forward * (lo[2] - margin);
    outNear = 0.5f * margin;
    outFar = depthRange + 2.0f * margin;
    outView = LightViewMatrix(axes, position);
    outProjection.SetOrtho(-0.5f * width, 0.5f * width, -0.5f * height, 0.5f * height, outNear, outFar);
    return true;
}
}

// Estimates a size from the screen area involved, rounds it up to a power of two, shifts it down
// by the quality step and then clamps it. The device limit is applied last, so it wins over the
// minimum. A light type without a case gets 128.
void CalculateShadowMapSize(const ShadowMapSizeRequest& request, int& outWidth, int& outHeight)
{
    const bool large = request.videoMemoryMB >= kLargeVideoMemoryMB;
    const int shift = std::max(0, request.resolutionShift);
    int size = 128;
    switch (request.lightType)
    {
    case kLightTypeSpot:
    {
        const float rect = std::max(request.lightRectWidth, request.lightRectHeight);
        // A light covering 300 pixels asks for 600, which rounds up to 1024; a shift of 1 makes
        // that 512.
        size = NextPowerOfTwo(static_cast<int>(2.0f * rect)) >> shift;
        size = std::min(std::max(size, 16), large ? 2048 : 1024);
        size = std::min(size, request.maxRenderTextureSize);
        break;
    }
    case kLightTypeDirectional:
    {
        const int screen = static_cast<int>(std::max(request.viewportWidth, request.viewportHeight));
        // Sized by the whole viewport, not by the light's rectangle: 1920 pixels give 7296,
        // rounded up to 8192, and a shift of 1 leaves 4096. With less video memory the cap then
        // cuts this to 2048.
        size = NextPowerOfTwo(static_cast<int>(3.8f * static_cast<float>(screen))) >> shift;
        size = std::min(std::max(size, 32), large ? 4096 : 2048);
        size = std::min(size, request.maxRenderTextureSize);
        break;
    }
    case kLightTypePoint:
    {
        const float rect = std::max(request.lightRectWidth, request.lightRectHeight);
        // The rectangle is not doubled here as it is for a spot light, since this is the size of
        // one face and the cube has six.
        size = NextPowerOfTwo(static_cast<int>(rect)) >> shift;
        size = std::min(std::max(size, 16), large ? 1024 : 512);
        size = std::min(size, request.maxCubeMapSize);
        break;
    }
    default:
        break;
    }
    outWidth = size;
    outHeight = size;
    // Two cascades lie side by side, so the map is half as high as it is wide, such as 2048 by
    // 1024.
    if (request.lightType == kLightTypeDirectional && request.cascadeCount == 2)
        outHeight = size / 2;
}

// Halves both sides until the map costs less than its share of the free video memory. With 32 MB
// and nothing allocated the budget is 9830 KB: a 2048 map at 4 bytes takes 16384 KB and is halved
// to 1024, which takes 4096 KB. Width and height are changed in place, even when the result is
// false.
bool FitShadowMapToMemoryBudget(int& width, int& height, int colorFormat, bool cube, float videoMemoryMB,
                                float allocatedKB)
{
    const float budgetKB = std::floor((videoMemoryMB * 1024.0f - allocatedKB) * kShadowMapMemoryShare);
    for (;;)
    {
        const float kb = static_cast<float>(width) * height * BytesPerPixel(colorFormat) * (cube ? 6 : 1) / 1024.0f;
        if (kb < budgetKB)
            break;
        // A side below 10 halves to 4 or less, which the final test refuses, so the loop can stop
        // there. This also ends it when the budget is zero or negative and no size could ever fit.
        const bool last = width < 10 || height < 10;
        width /= 2;
        height /= 2;
        if (last || width == 0 || height == 0)
            break;
    }
    return width > 4 && height > 4;
}

int GetLightShadowResolution(Light& light)
{
    // -1 on the light means that it follows the quality level; other values override it.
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
    // The shadow distance matters only for a directional light here; spot and point lights pass
    // this test even at distance 0.
    return lightType != kLightTypeDirectional || quality->shadowDistance > 0.0f;
}

bool SoftShadowsEnabled()
{
    if (!BuildHasShadows(true))
        return false;
    const QualitySetting* quality = CurrentQuality();
    // The quality level's shadows value is 0 for none, and only values above 1 allow soft
    // filtering.
    return quality != nullptr && quality->shadows > 1 && quality->shadowDistance > 0.0f;
}

void SetNoShadowsKeywords(KeywordMask& keywords)
{
    for (int k = kKeywordShadowsOff; k <= kKeywordShadowsSingleCascade; ++k)
        keywords.Set(k, false);
    keywords.Set(kKeywordShadowsOff, true);
}

// Writes both the on and the off state of the keywords it handles, because the mask still holds
// what the previous light left in it. Exactly one of the depth, screen and cube keywords is on
// afterwards.
void SetShadowsKeywords(KeywordMask& keywords, int lightType, int shadowType, bool screenSpace, bool softAllowed)
{
    const bool native = IsGfxDevicePresent() && GetGraphicsCaps().hasNativeShadowMap;
    keywords.Set(kKeywordShadowsOff, false);
    keywords.Set(kKeywordShadowsNative, false);
    keywords.Set(kKeywordShadowsSoft, shadowType == 2 && softAllowed);
    const QualitySetting* quality = CurrentQuality();
    const bool splitSpheres = quality != nullptr && quality->shadowProjection == 1;
    keywords.Set(kKeywordShadowsSplitSpheres, lightType == kLightTypeDirectional && shadowType != 0 && splitSpheres);
    keywords.Set(kKeywordShadowsDepth, false);
    keywords.Set(kKeywordShadowsScreen, false);
    keywords.Set(kKeywordShadowsCube, false);
    if (screenSpace)
    {
        keywords.Set(kKeywordShadowsScreen, true);
        // Native comparison applies only while receivers sample the light's map themselves; with a
        // collector pass they would read an already resolved screen image.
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

// Packs the values for fading shadows out with distance. x is the light left in full shadow, so
// strength 0.8 gives 0.2. z and w form a ramp, d * z + w, that runs from 0 at start to 1 at
// distance: with distance and radius 100, start is 80, z is 0.05 and w is -4, so d = 90 gives 0.5.
Vector4f CalculateShadowFadeParams(float cameraFar, float strength, float radius, float distance)
{
    if (distance > 0.0f)
    {
        const float start = distance - 0.2f * radius;
        return Vector4f(1.0f - strength, cameraFar / radius, 1.0f / (distance - start), -start / (distance - start));
    }
    // With no shadow distance the ramp is constant at 1, fully faded everywhere, and the division
    // by the radius is avoided.
    return Vector4f(1.0f - strength, std::numeric_limits<float>::infinity(), 0.0f, 1.0f);
}

// Captures the camera state that culling and fitting need, and keeps a pointer to the camera. The
// level-of-detail masks and the occlusion fields are not set here; SetupShadowCullOcclusion adds
// the latter.
void SetupShadowCullData(Camera& camera, ShadowCullData& out)
{
    out.camera = &camera;
    const Matrix4x4f cameraToWorld = camera.GetCameraToWorldMatrix();
    out.cameraPosition = cameraToWorld.GetPosition();
    const Vector3f back = cameraToWorld.GetAxisZ();
    // The camera looks along its negative z axis. A matrix with a collapsed axis gives a zero
    // forward vector instead of a division by zero.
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
    // Shadows never reach past the far clip. Without quality settings the distance is 0, which
    // turns the fade fully on.
    out.shadowDistance = std::min(quality != nullptr ? quality->shadowDistance : 0.0f, out.farClip);
    out.cullingMask = camera.GetCullingMask();

    // Keeps the far plane beyond the near plane, so that the projection can still be inverted when
    // the shadow distance is 0.
    const float farPlane = std::max(out.shadowDistance, out.nearClip + 0.01f);
    Matrix4x4f projection;
    if (out.orthographic)
        projection.SetOrtho(-out.orthographicSize * out.aspect, out.orthographicSize * out.aspect, -out.orthographicSize,
                            out.orthographicSize, out.nearClip, farPlane);
    else
        projection.SetPerspective(out.fieldOfView, out.aspect, out.nearClip, farPlane);
    // Built with the shortened far plane, so the frustum planes and the inverse end at the shadow
    // distance and not at the camera's far clip.
    const Matrix4x4f worldToClip = projection * camera.GetWorldToCameraMatrix();
    ComputeFrustumPlanes(worldToClip, out.frustumPlanes);
    Matrix4x4f::Invert(worldToClip, out.shadowClipToWorld);

    out.stableFit = quality != nullptr && quality->shadowProjection != 0;
    out.shadowFadeCenter = Vector3f(0.0f, 0.0f, 0.0f);
    out.shadowFadeRadius = 1e15f;
    if (out.stableFit)
    {
        const float k = GetShadowSphereOffset(out.orthographic, out.fieldOfView);
        // The sphere's far side lies at the shadow distance, since k * d + (1 - k) * d = d. At a
        // field of view of 60 and a distance of 100, k is about 0.267: the centre is 26.7 ahead
        // and the radius is 73.3.
        out.shadowFadeCenter = out.cameraPosition + out.cameraForward * (k * out.shadowDistance);
        out.shadowFadeRadius = (1.0f - k) * out.shadowDistance;
    }
}

// Returns how far ahead of the camera the fade sphere's centre lies, as a share of the shadow
// distance. It falls from 0.4 towards 0 as the view widens: 60 degrees gives 0.4 * (1 - 60 / 180),
// about 0.267. Angles outside 0 to 180 are clamped to the ends.
float GetShadowSphereOffset(bool orthographic, float fieldOfView)
{
    const float kMaxOffset = 0.4f;
    if (orthographic)
        return kMaxOffset;
    const float t = 1.0f - fieldOfView / 180.0f;
    if (t < 0.0f)
        return 0.0f;
    return t > 1.0f ? kMaxOffset : kMaxOffset * t;
}

// The returned w tells the two fade modes apart: 0 for a fade around the camera position, 1 for a
// fade around the sphere. Without the stable fit, the radius is the shadow distance and the
// placeholder radius in the cull data is not used.
Vector4f SetupShadowFadeCenter(const ShadowCullData& cull, float& outDistance, float& outRadius)
{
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
    // Strength 1 is passed because these values describe the camera's fade alone; each light's own
    // strength is applied in SetupShadowReceiving.
    return CalculateShadowFadeParams(cull.farClip, 1.0f, radius, distance);
}

// Returns a map taken from the temporary pool, or null when the light gets none; the matrices are
// then all zero. On success the map is not released here and passes to the caller. It also stays
// the active render target, with its viewport and matrices set, so the caller has to restore its
// own before drawing on.
Object* RenderShadowMap(const ShadowCullData& cull, const ActiveLight& active, Matrix4x4f outMatrices[4])
{
    for (int i = 0; i < 4; ++i)
        outMatrices[i].SetZero();
    Light* light = active.light;
    const int type = active.type;
    if (light == nullptr || !IsGfxDevicePresent() ||
        (type != kLightTypeDirectional && type != kLightTypeSpot && type != kLightTypePoint))
        return nullptr;

    const GpuCapabilities& caps = GetGraphicsCaps();
    ShadowMapSizeRequest request;
    request.lightType = type;
    request.viewportWidth = cull.viewportWidth;
    request.viewportHeight = cull.viewportHeight;
    // Entries 2 and 3 of the screen rectangle are its width and height as fractions of the
    // viewport, turned into pixels here.
    request.lightRectWidth = active.screenRect[2] * cull.viewportWidth;
    request.lightRectHeight = active.screenRect[3] * cull.viewportHeight;
    // Turns a level of 0 to 3 into the number of halvings: level 3 keeps the full size and level 0
    // divides it by 8. Levels outside the range are clamped first.
    request.resolutionShift = 3 - std::min(std::max(GetLightShadowResolution(*light), 0), 3);
    request.cascadeCount = 1;
    request.videoMemoryMB = caps.videoMemoryMB;
    request.maxRenderTextureSize = caps.maxRenderTextureSize;
    request.maxCubeMapSize = caps.maxCubeMapSize;
    int width = 0, height = 0;
    CalculateShadowMapSize(request, width, height);
    const bool cube = type == kLightTypePoint;
    const int format = cube ? PointShadowMapFormat(caps) : (caps.hasNativeShadowMap ? kRTFormatShadowMap : kRTFormatDepth);
    // A negative format means that the device cannot render a point light's cube, so it is tested
    // before the size is fitted.
    if (format < 0 || !FitShadowMapToMemoryBudget(width, height, format, cube, caps.videoMemoryMB, 0.0f))
        return nullptr;

    const LightAxes axes = GetLightAxes(*light);
    std::vector<CasterPass> casters;
    const float inf = std::numeric_limits<float>::infinity();
    // The box starts inside out, so the first caster's bounds replace it entirely.
    Vector3f casterMin(inf, inf, inf), casterMax(-inf, -inf, -inf);
    GatherCasterPasses(cull, active, axes.forward, casters, casterMin, casterMax);
    // Tested before a texture is acquired, so a light without casters costs no map memory.
    if (casters.empty())
        return nullptr;

    Matrix4x4f view, projection;
    float nearPlane = 0.0f, farPlane = 0.0f;
    if (type == kLightTypeDirectional)
    {
        if (!SetupDirectionalView(cull, axes, casterMin, casterMax, width, view, projection, nearPlane, farPlane))
            return nullptr;
        // w is 0 for a direction, here the one towards the light, and 1 for a position, as the
        // other two light types set it.
        SetBuiltinVector("_WorldSpaceLightPos0", Vector4f(-axes.forward.x, -axes.forward.y, -axes.forward.z, 0.0f));
    }
    else if (cube)
    {
        const float range = light->GetRange();
        // The near plane is at most 0.01 and shrinks with small lights: a range of 0.5 gives
        // 0.005. The far plane lies 1% past the range, so casters right at the limit are not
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
        // Scales with the range to keep the ratio of far to near at 25: a range of 10 gives planes
        // at 0.4 and 10.
        nearPlane = 0.04f * range;
        farPlane = range;
        view = LightViewMatrix(axes, axes.position);
        projection.SetPerspective(light->GetSpotAngle(), 1.0f, nearPlane, farPlane);
        SetBuiltinVector("_WorldSpaceLightPos0", Vector4f(axes.position.x, axes.position.y, axes.position.z, 1.0f));
    }

    TextureServices& textures = GetTextureServices();
    Object* map = textures.AcquireTemporaryRenderTexture(width, height, 1, format,
                                                         cube ? kTemporaryCubemapFlag : 0, 1, 1);
    if (map == nullptr)
        return nullptr;
    const bool filtered = format == kRTFormatShadowMap;
    // A native shadow map blends comparison results, so bilinear filtering smooths its edges. The
    // other formats hold raw depths or distances, and blending those across an edge would give a
    // depth that belongs to no surface.
    textures.SetTextureFilterMode(*map, filtered ? kShadowMapTextureFilterBilinear : kShadowMapTextureFilterPoint);
    textures.SetActiveRenderTexture(map, 0, cube ? 0 : -1, 0);
    GfxDevice& device = GetGfxDevice();
    // Checks that the switch took effect; otherwise the clear and the draws below would land in
    // whatever target is still active. The map goes back to the pool first.
    if (textures.GetActiveRenderTexture() != map)
    {
        textures.ReleaseTemporaryRenderTexture(map);
        return nullptr;
    }
    const bool wireframe = device.GetWireframe();
    // Filled triangles are needed whatever the current mode, as wireframe casters would leave
    // holes in the shadow. The old mode is restored on both ways out.
    device.SetWireframe(false);
    const float white[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    if (cube)
    {
        // Each face holds the distance to the nearest caster over the range;
        // the keyword picks the caster pass that writes it.
        KeywordMask& keywords = Glintor::GetGlobalShaderState().m_Keywords;
        // A copy of the whole mask, put back after the six faces so that the caster keywords do
        // not leak into later draws.
        const KeywordMask saved = keywords;
        SetShadowsKeywords(keywords, kLightTypePoint, light->GetShadows(), false, false);
        SetCasterBias(light->GetShadowSettings().m_Bias, nearPlane, farPlane);
        device.SetProjectionMatrix(projection);
        for (int face = 0; face < 6; ++face)
        {
            textures.SetActiveRenderTexture(map, 0, face, 0);
            device.SetViewport(RectInt(0, 0, width, height));
            // White stands for a distance of 1, the full range, so a direction without casters
            // reads as lit.
            device.Clear(kGfxClearAll, white, 1.0f, 0);
            const Matrix4x4f faceView = CubeFaceView(face, axes.position);
            device.SetViewMatrix(faceView);
            // Each face draws the full caster list, sorted again because the depths differ from
            // face to face.
            RenderShadowCasters(casters, projection * faceView);
        }
        keywords = saved;
        device.SetWireframe(wireframe);
        // Receivers look the cube up by direction from the light, so no projection into the map is
        // needed; the other three matrices stay zero.
        outMatrices[0].SetIdentity();
        return map;
    }
    device.SetViewport(RectInt(0, 0, width, height));
    // Clears the full map before the viewport shrinks, which is what fills the border with far
    // depth.
    device.Clear(kGfxClearAll, white, 1.0f, 0);
    // A single tile keeps a one-texel border of cleared depth, so receivers
    // past the map's edge stay lit.
    device.SetViewport(RectInt(1, 1, width - 2, height - 2));
    device.SetViewMatrix(view);
    device.SetProjectionMatrix(projection);
    SetCasterBias(light->GetShadowSettings().m_Bias, nearPlane, farPlane);
    Glintor::GetGlobalShaderState().m_Sheet.SetVector(ShadowProjectionParamsName(),
                                                      Vector4f(0.0f, nearPlane, farPlane, 0.0f));
    RenderShadowCasters(casters, projection * view);
    device.SetWireframe(wireframe);

    // The border tile's texture coordinates: the viewport maps clip space
    // into texels 1 .. size - 1.
    Matrix4x4f tile;
    tile.SetIdentity();
    // For a width of 1024 the scale is 1022 / 1024 and the offset is 1 / 1024, so 0 maps to 1 /
    // 1024 and 1 maps to 1023 / 1024. Without this step the shadows would be shifted against the
    // inset viewport.
    tile[0] = static_cast<float>(width - 2) / width;
    tile[5] = static_cast<float>(height - 2) / height;
    tile[12] = 1.0f / width;
    tile[13] = 1.0f / height;
    // Read from right to left: world to light view, to clip space, to 0..1, and last into the
    // bordered tile.
    outMatrices[0] = tile * TextureScaleOffset() * projection * view;
    // With a single cascade, all four entries are the same, so a receiver gets the right matrix
    // whichever it uses.
    for (int i = 1; i < 4; ++i)
        outMatrices[i] = outMatrices[0];
    return map;
}

// Binds the map, its matrix and the fade values for one light, then sets the keywords that pick
// the receiving shader variant. A null map, or one whose binding or size cannot be read, switches
// shadows off instead, so a failed RenderShadowMap result can be passed straight in.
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
    // A cube needs a sheet entry with its own dimension, whereas the other maps go through the
    // plain texture call. Both carry the texel size, 1 / width and 1 / height, for filtering.
    if (active.type == kLightTypePoint)
    {
        const Glintor::SheetTexture cube = {TextureID(textureID), 0, Glintor::kSheetTexDimCube, width, height,
                                            Vector2f(1.0f / width, 1.0f / height), Vector4f(1.0f, 1.0f, 0.0f, 0.0f)};
        sheet.SetTexture(ShadowMapTextureName(), &cube);
        const Vector3f& p = active.light->GetWorldPosition();
        // Set again because this vector is shared, and rendering another point light's map would
        // have replaced it. It has to use the same inverse range as the map, or the stored
        // distances would not compare correctly.
        SetBuiltinVector("_LightPositionRange",
                         Vector4f(p.x, p.y, p.z, 1.0f / std::max(active.light->GetRange(), 0.0001f)));
    }
    else
        sheet.SetTextureByID(ShadowMapTextureName(), TextureID(textureID), width, height,
                             Vector2f(1.0f / width, 1.0f / height), Vector2f(1.0f, 1.0f));
    GetGfxDevice().GetBuiltinParamValues().SetMatrix(kShaderMatWorldToShadow, worldToShadow);
    const ShadowSettings& settings = active.light->GetShadowSettings();
    float fadeDistance = 0.0f, fadeRadius = 0.0f;
    // Called only for the distance and radius; the centre it returns is sent separately by
    // PushShadowFadeCenter.
    SetupShadowFadeCenter(cull, fadeDistance, fadeRadius);
    SetBuiltinVector("_LightShadowData",
                     CalculateShadowFadeParams(cull.farClip, settings.m_Strength, fadeRadius, fadeDistance));
    // Soft filtering needs both the light's own type and the quality and build settings to allow
    // it.
    SetShadowsKeywords(keywords, active.type, settings.m_Type, false, SoftShadowsEnabled());
}
