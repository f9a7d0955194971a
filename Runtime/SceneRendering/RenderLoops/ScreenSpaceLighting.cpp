/*
 * Draws a camera's opaque objects with screen-space lighting, in two variants: a light pre-pass
 * that draws the objects again over a light buffer, and deferred shading that lights a G-buffer.
 * Both sort the queue, draw the geometry with a stencil byte per object, and hand entries without
 * a subshader for the path to the forward queue. They then make a depth texture where the device
 * needs one, render the sun shadows, draw each visible light limited by the stencil, and compose
 * the result. The steps communicate through the camera target's depth and stencil, the global
 * property sheet and the global keywords, so their order matters. While the loops own the stencil,
 * passes are told not to set it, and that is handed back before the final objects are drawn.
 */
#include "Runtime/SceneRendering/RenderLoops/ScreenSpaceLighting.h"

#include <algorithm>
#include <cmath>
#include <vector>
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CameraDepthTextures.h"
#include "Runtime/Camera/CameraUtil.h"
#include "Runtime/Camera/RenderLoop.h"
#include "Runtime/Core/Objects/Object.h"
#include "Runtime/Core/Services/ShaderServices.h"
#include "Runtime/Core/Services/TextureServices.h"
#include "Runtime/GfxDevice/Shaders/BuiltinShaderParams.h"
#include "Runtime/GfxDevice/Batching/DrawUtil.h"
#include "Runtime/GfxDevice/Device/GfxDevice.h"
#include "Runtime/GfxDevice/Device/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/Device/GpuCapabilities.h"
#include "Runtime/GfxDevice/Shaders/ShaderPropertyName.h"
#include "Runtime/Lighting/Light.h"
#include "Runtime/Lighting/LightCulling.h"
#include "Runtime/Lighting/LightManager.h"
#include "Runtime/Lighting/ShadowMapCache.h"
#include "Runtime/Core/Math/SphericalHarmonics.h"
#include "Runtime/Loading/BuiltinResources.h"
#include "Runtime/Meshes/Renderers/BaseRenderer.h"
#include "Runtime/Meshes/Mesh/Mesh.h"
#include "Runtime/Scene/Transform/Transform.h"
#include "Runtime/SceneRendering/Culling/CameraSceneCulling.h"
#include "Runtime/SceneRendering/RenderLoops/DepthPasses.h"
#include "Runtime/SceneRendering/RenderLoops/ForwardBaseLights.h"
#include "Runtime/SceneRendering/RenderLoops/ForwardRenderLoop.h"
#include "Runtime/SceneRendering/Settings/GraphicsSettings.h"
#include "Runtime/SceneRendering/Settings/LightmapSettings.h"
#include "Runtime/SceneRendering/RenderLoops/PassBatcher.h"
#include "Runtime/SceneRendering/Settings/QualitySettings.h"
#include "Runtime/SceneRendering/Settings/RenderSettings.h"
#include "Runtime/SceneRendering/RendererScene/RendererScene.h"
#include "Runtime/SceneRendering/Shadows/Shadows.h"
#include "Runtime/Shaders/Glintor/Pass.h"
#include "Runtime/Shaders/Glintor/PropertySheet.h"
#include "Runtime/Shaders/Glintor/RuntimeShader.h"
#include "Runtime/Shaders/Glintor/SubShader.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderKeywords.h"
#include "Runtime/Textures/Texture/Texture.h"

namespace
{
// The path constants index a shader's m_PathSubShader table, which says which subshader serves
// that path.
const int kPathPrePass = 3;
const int kPathDeferred = 4;
// The G-buffer targets take the four slots from 10 to 13. In HDR slot 13 is not set, because the
// camera target stands in for the fourth.
const int kSlotGBuffer0 = 10;
const int kGBufferCount = 4;
const int kReadWriteDefault = 0;
// The same bit as the 0x80 that PrePassStencilByte sets on each object drawn, passed to the shader
// as a float. The two must change together.
const float kStencilNonBackground = 128.0f;
const int kSlotDepth = 5;
const int kSlotBasePassDepth = 6;
const int kSlotNormalsSpec = 7;
const int kSlotDepthNormals = 4;
const uint32_t kHideAndDontSave = 61;
const int kSlotLightBuffer = 8;
const int kReadWriteLinear = 1;
const int kFilterPoint = 0;
const int kDepthBuffer24 = 2;
const int kAcquireDepthSurfaceOption = 4;
const int kFakeLightBufferSize = 16;
const uint32_t kCameraClearNothing = 4;
// Two passes are needed at least: the pre-pass uses pass 0 or 1 depending on HDR, and deferred
// shading lights with pass 0 and composes with pass 1.
const int kMinimumLightPasses = 2;
// The one bit PrePassStencilByte does not use. The geometry pass also masks it out of its writes
// (0xEF), which leaves it free for marking light volumes.
const uint8_t kLightVolumeBit = 0x10;
const float kLightTextureMipBias = -8.0f;

int PropertyName(const char* name)
{
    return FastPropertyName::Intern(name);
}

Glintor::PropertySheet* Globals()
{
    return GetShaderServices().GetGlobalProperties();
}

void SetGlobalVector(const char* name, const Vector4f& value)
{
    const float v[4] = {value.x, value.y, value.z, value.w};
    GetShaderServices().SetPropertyVector(Globals(), PropertyName(name), v);
}

// Binds a render texture on the global sheet; false when it has no device texture.
bool BindGlobalRenderTexture(const char* name, Object* texture)
{
    uint32_t id = 0;
    int dimension = 0, width = 0, height = 0;
    TextureServices& textures = GetTextureServices();
    // Null is accepted and returns false, so callers can pass a target that could not be acquired.
    // The size test keeps the texel size below from dividing by zero. On failure the sheet keeps
    // whatever was bound to the name before.
    if (texture == nullptr || !textures.GetTextureBinding(*texture, id, dimension) ||
        !textures.GetTextureSize(*texture, width, height) || width <= 0 || height <= 0)
        return false;
    Glintor::GetGlobalShaderState().m_Sheet.SetTextureByID(PropertyName(name), TextureID(id), width, height,
                                                           Vector2f(1.0f / width, 1.0f / height), Vector2f(1.0f, 1.0f));
    return true;
}

// One of the device's built-in textures ("white", "black") on the global sheet.
void SetGlobalBuiltinTexture(const char* name, const char* builtin)
{
    int index = -1;
    if (!LookupBuiltinTexture(builtin, index))
        return;
    const BuiltinTextureEntry& entry = GetGfxDevice().GetBuiltinParamValues().textures[index];
    Glintor::GetGlobalShaderState().m_Sheet.SetTextureByID(PropertyName(name), entry.texture, 4, 4,
                                                           Vector2f(0.25f, 0.25f), Vector2f(1.0f, 1.0f));
}

void SetDeviceVector(const char* name, const Vector4f& value)
{
    // A name the device does not know is ignored, leaving index at -1 and the parameter values
    // untouched.
    int index = -1;
    if (LookupBuiltinVector(name, index))
        GetGfxDevice().GetBuiltinParamValues().SetVector(index, value);
}

// The entry's record where the view has them; null: the loop reads the renderer.
const RunNodeRecord* EntryRecord(const ForwardFrameLights& frame, const RenderQueueEntry& entry)
{
    // The records run parallel to frame.nodes, so one nodeIndex serves both arrays.
    return frame.runRecords != nullptr ? &frame.runRecords[entry.nodeIndex] : nullptr;
}

BaseRenderer* EntryRenderer(const ForwardFrameLights& frame, const RenderQueueEntry& entry)
{
    // The record gives the renderer without going through the scene node. On the other route the
    // result can be null, so loops over a queue test it before using the entry.
    if (const RunNodeRecord* record = EntryRecord(frame, entry))
        return record->renderer;
    SceneNodeClient* client = frame.nodes[entry.nodeIndex].renderer;
    return client != nullptr ? client->GetSceneRenderer() : nullptr;
}

void ApplyEntryLightmapST(ForwardObjectState& state, const RunNodeRecord* record, const BaseRenderer& renderer)
{
    if (record != nullptr)
        state.ApplyLightmapST(*record);
    else
        state.ApplyLightmapST(renderer);
}

int EntryMaterialID(const RenderQueueEntry& entry)
{
    return entry.materialInstanceID;
}

// The entry's own subshader, else its shader's one for the path; -1 for none.
int PathSubShader(const RenderQueueEntry& entry, int path)
{
    if (entry.shader == nullptr)
        return -1;
    // Masking drops the mirrored bit, so 0x8002 gives subshader 2. An explicit index comes from a
    // replacement shader and is used whatever the path is; 0x7FFF asks the shader's path table
    // instead. An index at or past the subshader count gives -1, and a negative table value comes
    // through as it is, so callers test for less than 0.
    int sub = entry.subshaderIndex & kSubshaderFromShader;
    if (sub == kSubshaderFromShader)
        sub = entry.shader->m_PathSubShader[path];
    return sub < entry.shader->GetSubShaderCount() ? sub : -1;
}

// The render settings' ambient, or the renderer's probe when it takes one.
SphericalHarmonicsL2 ObjectAmbient(const ForwardFrameLights& frame, BaseRenderer& renderer, const VisibleRenderNode& node,
                                   const SphericalHarmonicsL2& ambient)
{
    SphericalHarmonicsL2 probe;
    // The probe is sampled at the centre of the world bounds, and only when the scene has probes
    // and the renderer uses them. If any of the three tests fails, the shared ambient is returned.
    if (frame.hasLightProbes && RendererUsesLightProbes(renderer, true, true) &&
        GetRendererLightProbeSH(renderer, node.worldBounds.GetCenter(), probe))
        return probe;
    return ambient;
}

// Colour to 0, and depth to 1 and stencil to 0 unless the camera clears nothing.
void ClearGeometryTargets(const Camera& camera)
{
    const float clearColor[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    // A camera that clears nothing keeps the depth and stencil already in its target, so new
    // geometry is still hidden by what was drawn before. The colour is cleared even then, because
    // it belongs to a temporary texture with no earlier image to keep.
    const uint32_t flags = camera.GetClearFlags() == kCameraClearNothing ? kGfxClearColor : kGfxClearAll;
    // The device clear is the fallback for when the texture services report that they did not
    // clear.
    if (!GetTextureServices().ClearWithViewport(flags, clearColor, 1.0f, 0))
        GetGfxDevice().Clear(flags, clearColor, 1.0f, 0);
}

bool IsEntryLightmapped(const RenderQueueEntry& entry)
{
    // Only the static half decides: 0x0005FFFF, a dynamic lightmap 5 without a static one, is not
    // lightmapped here. Both 0xFFFE and 0xFFFF count as none.
    return (entry.lightmapIndices & 0xFFFFu) < 0xFFFEu;
}

Object* AcquireTarget(int width, int height, int depthFormat, int colorFormat, int flags, const char* name, bool point,
                      int readWrite = kReadWriteLinear)
{
    TextureServices& textures = GetTextureServices();
    Object* texture = textures.AcquireTemporaryRenderTexture(width, height, depthFormat, colorFormat, flags, readWrite, 1);
    // Callers have to cope with null. Most of them hand the texture to the loop with
    // SetBuiltinTarget right after acquiring it.
    if (texture == nullptr)
        return nullptr;
    texture->SetName(name);
    if (point)
        textures.SetTextureFilterMode(*texture, kFilterPoint);
    return texture;
}

// The texture's surfaces (made when missing); null for a null texture.
struct TextureSurfaces
{
    RenderSurfaceBase* color = nullptr;
    RenderSurfaceBase* depth = nullptr;
};
TextureSurfaces SurfacesOf(Object* texture)
{
    TextureSurfaces surfaces;
    // The result can be ignored because both pointers start out null, so a failed lookup reads as
    // a texture without surfaces.
    if (texture != nullptr)
        (void)GetTextureServices().GetRenderTextureSurfaces(*texture, surfaces.color, surfaces.depth); // none: null
    return surfaces;
}

RenderSurfaceBase* ColorSurfaceOf(Object* texture)
{
    return SurfacesOf(texture).color;
}

RenderSurfaceBase* DepthSurfaceOf(Object* texture)
{
    return SurfacesOf(texture).depth;
}

// The texture's colour surface drawn with the camera target's depth surface.
void SetColorWithTargetDepth(Object* texture, Object* target)
{
    // Sharing the target's depth surface lets the light passes test against the depth and the
    // stencil bytes that the geometry pass wrote, although they draw colour into another texture.
    RenderSurfaceBase* color = ColorSurfaceOf(texture);
    GetTextureServices().SetActiveRenderTargets(1, &color, DepthSurfaceOf(target), texture, 0, -1);
}

void SetStencil(bool enable, uint8_t readMask, uint8_t writeMask, int compare, int passOp, int zFailOp, int reference,
                int failOp = kStencilOpKeep)
{
    // Front and back faces get the same functions and operations, so the result does not depend on
    // winding or mirroring. The state is bound at once, together with the reference.
    GfxStencilState state = MakeDefaultStencilState();
    state.stencilEnable = enable ? 1 : 0;
    state.readMask = readMask;
    state.writeMask = writeMask;
    state.stencilFuncFront = state.stencilFuncBack = static_cast<uint8_t>(compare);
    state.stencilPassOpFront = state.stencilPassOpBack = static_cast<uint8_t>(passOp);
    state.stencilFailOpFront = state.stencilFailOpBack = static_cast<uint8_t>(failOp);
    state.stencilZFailOpFront = state.stencilZFailOpBack = static_cast<uint8_t>(zFailOp);
    GfxDevice& device = GetGfxDevice();
    device.SetStencilState(device.CreateStencilState(state), reference);
}

void SetDisabledStencil()
{
    SetStencil(false, 0xFF, 0xFF, kFuncAlways, kStencilOpKeep, kStencilOpKeep, 0);
}

// One draw of the geometry pass: an object's pass with its stencil byte.
struct GeometryDraw
{
    // An index into the queue as sorted, so the queue must not be reordered between collecting the
    // draws and issuing them.
    uint32_t queueIndex;
    int pass;
    uint8_t stencil;
    bool multiplePasses; // the object draws more than one pass of the light mode
    // Bits 0 to 31 hold the queue index, 32 to 39 the pass, 40 to 47 the stencil byte and bit 48
    // the flag. Queue index 5, pass 1 and stencil 0xC0 pack to 0xC00100000005. A pass index above
    // 255 would lose its high bits.
    uint64_t Pack() const
    {
        return queueIndex | (static_cast<uint64_t>(pass & 0xFF) << 32) | (static_cast<uint64_t>(stencil) << 40) |
               (static_cast<uint64_t>(multiplePasses) << 48);
    }
    static GeometryDraw Unpack(uint64_t bits)
    {
        return GeometryDraw{static_cast<uint32_t>(bits), static_cast<int>((bits >> 32) & 0xFF),
                            static_cast<uint8_t>(bits >> 40), ((bits >> 48) & 1) != 0};
    }
};

// The geometry pass's draws as the run test reads them: no lights of their
// own, no reflection probes.
class GeometryRunPasses : public RunPassSource
{
public:
    // The list of draws is held by reference, so it must stay alive and unchanged while runs are
    // measured against it.
    GeometryRunPasses(const dynamic_array<uint64_t>& draws, int lightMode)
        : RunPassSource(false, true), m_Draws(draws), m_LightMode(lightMode)
    {
    }
    size_t Count() const override { return m_Draws.size(); }
    RunPass At(size_t index) const override
    {
        const GeometryDraw draw = GeometryDraw::Unpack(m_Draws[index]);
        return RunPass{draw.queueIndex, draw.pass, m_LightMode, nullptr, draw.multiplePasses};
    }
    uint32_t QueueIndexAt(size_t index) const override { return GeometryDraw::Unpack(m_Draws[index]).queueIndex; }
    uint8_t StencilAt(size_t index) const { return GeometryDraw::Unpack(m_Draws[index]).stencil; }

private:
    const dynamic_array<uint64_t>& m_Draws;
    const int m_LightMode;
};

// The forward loop's run test, for meshes only (the others draw one by
// one in the G-buffer), cut where the stencil byte or the shader changes.
size_t GeometryRunLength(const GeometryRunPasses& runs, const dynamic_array<RenderQueueEntry>& queue,
                         const ForwardFrameLights& frame, size_t first)
{
    // The head's renderer is used without a null test: the collecting loop makes draws only for
    // entries that have one.
    const RenderQueueEntry& head = queue[runs.At(first).queueIndex];
    const RunNodeRecord* record = EntryRecord(frame, head);
    const int type = record != nullptr ? static_cast<int>(record->rendererType)
                                       : static_cast<int>(EntryRenderer(frame, head)->GetRendererType());
    if (type != kRendererMesh && type != kRendererIntermediate)
        return 1;
    // The forward test gives the upper bound, and the loop below can only shorten it. The stencil
    // state and the pass are set once for a run's head, so a draw with another byte or shader
    // would inherit the wrong one. Stencil bytes C0, C0, 80 cut the run to 2. Counting starts at
    // 1, which guarantees that the caller moves forward.
    const size_t length = BatchableRunLength(runs, queue, frame, first);
    const uint8_t stencil = runs.StencilAt(first);
    size_t count = 1;
    while (count < length && runs.StencilAt(first + count) == stencil &&
           queue[runs.At(first + count).queueIndex].shader == head.shader)
        ++count;
    return count;
}

struct BasePassResult
{
    // Set by the pre-pass only, and null when the texture could not be acquired. Deferred shading
    // takes its normals from the third G-buffer target instead.
    Object* normals = nullptr;
    // At least one shadow receiver went to the forward queue, so its depth is absent from the
    // loop's depth texture and the sun shadows must not be collected into the screen.
    bool forwardShadowReceivers = false;
    bool anyReceiver = false;
};

// The objects with a pass of the light mode in their subshader for the
// path into the current targets, each with its stencil byte; the others
// are copied to outForwardQueue. The deferred passes also take each
// object's lightmap offsets and ambient.
BasePassResult RenderGeometryPass(RenderLoop& loop, dynamic_array<RenderQueueEntry>& queue,
                                  dynamic_array<RenderQueueEntry>& outForwardQueue, const ForwardFrameLights& frame,
                                  const LayerStencilMap& layers, int path, int lightMode)
{
    // Works in two sweeps. The first chooses the subshader, stencil byte and passes for each entry
    // and fills a flat list of packed draws; the second walks that list in runs. Splitting them
    // lets the run test look ahead at draws whose stencil byte is already known.
    BasePassResult result;
    GfxDevice& device = GetGfxDevice();
    device.SetViewMatrix(loop.GetWorldToCamera());
    ExecuteCameraCommandBuffers(loop.GetCamera(), kCommandPointBeforeGBuffer);
    RefreshViewRunRecords(frame);
    const bool deferred = lightMode == Glintor::kLightModeDeferred;
    SphericalHarmonicsL2 ambient;
    ambient.SetZero();
    if (frame.ambient != nullptr)
        ambient = *frame.ambient;
    // Without shadow culling the distance is 0, so an object wholly in front of the camera is
    // marked as beyond it.
    const float shadowDistance = frame.shadowCull != nullptr ? frame.shadowCull->shadowDistance : 0.0f;
    const Matrix4x4f& view = loop.GetWorldToCamera();
    outForwardQueue.reserve(queue.size() / 16);
    const bool forwardProbes = frame.hasLightProbes;
    // First what each object draws, then the draws in runs.
    dynamic_array<uint64_t> localDraws(kMemTempAlloc);
    // The scene output's list is reused when there is one, which saves allocating it for each
    // pass. It may still hold earlier draws, hence the clear below.
    dynamic_array<uint64_t>& draws = frame.cullResults != nullptr && frame.cullResults->sceneOutput != nullptr
                                         ? frame.cullResults->sceneOutput->geometryDraws
                                         : localDraws;
    draws.clear();
    for (size_t k = 0; k < queue.size(); ++k)
    {
        RenderQueueEntry& entry = queue[k];
        const RunNodeRecord* record = EntryRecord(frame, entry);
        BaseRenderer* renderer = EntryRenderer(frame, entry);
        if (renderer == nullptr)
            continue;
        const VisibleRenderNode& node = frame.nodes[entry.nodeIndex];
        bool within = true;
        // The centre can lie past the shadow distance while the box still reaches into it. The
        // extents projected on the view axis give the nearest depth: a centre at 45 with a
        // projected extent of 10 starts at 35, which is within a distance of 40. Objects whose
        // centre is already inside skip the work.
        if (entry.viewDepth > shadowDistance)
        {
            const Vector3f e = node.worldBounds.GetExtent();
            const float nearest = entry.viewDepth - (std::fabs(view[2]) * e.x + std::fabs(view[6]) * e.y +
                                                     std::fabs(view[10]) * e.z);
            within = !(nearest > shadowDistance);
        }
        // An object past the shadow distance is not counted as a receiver, so a view whose
        // receivers are all too far away renders no sun shadows.
        const bool receiver =
            within && (record != nullptr ? (record->flags & kRunNodeReceivesShadows) != 0 : renderer->GetReceiveShadows());
        const int sub = PathSubShader(entry, path);
        // No subshader for this path means the forward passes must draw the entry. Its shadow need
        // is recorded first, because it decides how the sun shadows are made.
        if (sub < 0)
        {
            if (receiver)
            {
                result.forwardShadowReceivers = true;
                result.anyReceiver = true;
            }
            outForwardQueue.push_back(entry);
            continue;
        }
        if (receiver)
            result.anyReceiver = true;
        // Light probes count as baked light here just like a static lightmap, and either one
        // leaves bit 0x40 out of the object's byte.
        const bool bakedLit = IsEntryLightmapped(entry) || RendererUsesLightProbes(*renderer, forwardProbes, forwardProbes);
        const int layerBit = node.layer >= 0 && node.layer < 32 ? layers.stencilBits[node.layer] : -1;
        const uint8_t stencil = PrePassStencilByte(bakedLit, !within, layerBit);
        const Glintor::SubShader& subShader = entry.shader->GetSubShader(sub);
        // The passes are counted before any draw is stored because each draw carries whether its
        // object has more than one.
        int passes = 0;
        for (int p = 0; p < subShader.m_PassCount; ++p)
            passes += subShader.m_Passes[p]->m_State.m_LightMode == lightMode;
        for (int p = 0; p < subShader.m_PassCount; ++p)
            if (subShader.m_Passes[p]->m_State.m_LightMode == lightMode)
                draws.push_back(GeometryDraw{static_cast<uint32_t>(k), p, stencil, passes > 1}.Pack());
    }

    dynamic_array<RenderNode> localNodes(kMemTempAlloc);
    PassBatcher batcher(GetRunNodes(frame, localNodes));
    ForwardObjectState state;
    state.SetBatcher(&batcher);
    const GeometryRunPasses runs(draws, lightMode);
    const VertexInputBindings* bindings = nullptr;
    size_t runEnd = 0;
    for (size_t d = 0; d < draws.size(); ++d)
    {
        const GeometryDraw draw = GeometryDraw::Unpack(draws[d]);
        RenderQueueEntry& entry = queue[draw.queueIndex];
        const RunNodeRecord* record = EntryRecord(frame, entry);
        BaseRenderer* renderer = EntryRenderer(frame, entry);
        const VisibleRenderNode& node = frame.nodes[entry.nodeIndex];
        const int sub = PathSubShader(entry, path);
        // A multi-pass object has consecutive draws with the same queue index, so fade, ambient
        // and world matrix are set for the first of them and hold for the rest.
        if (d == 0 || GeometryDraw::Unpack(draws[d - 1]).queueIndex != draw.queueIndex)
        {
            state.ApplyLODFade(node.lodFade);
            if (deferred)
            {
                ApplyEntryLightmapST(state, record, *renderer);
                state.ApplySH(ObjectAmbient(frame, *renderer, node, ambient));
            }
            device.SetWorldMatrixAndWinding(renderer->GetWorldMatrix(), renderer->GetTransformType());
        }
        if (deferred)
            state.ApplyLightmaps(entry.lightmapIndices);
        // The G-buffer is all a deferred object draws, so runs of them batch;
        // a pre-pass object's base pass must lay down the depth its final
        // pass is tested against, so it draws alone.
        const bool mayBatch = deferred && !IsBatchingDisabled(*entry.shader, node.lodFade);
        // With a run of 3 starting at draw 0, runEnd becomes 3: draws 1 and 2 reuse the bindings
        // and draw 3 starts anew. The flush has to come before the new pass is set, or the draws
        // still waiting would go out with the next run's state.
        if (d >= runEnd)
        {
            // The pass set up for a run's head serves the whole run.
            batcher.Flush();
            runEnd = d + (mayBatch ? GeometryRunLength(runs, queue, frame, d) : 1);
            // This must precede the stencil call, which reads the reference of the pass just set.
            // The write mask 0xEF then stores the object's byte except for the light volume bit.
            bindings = SetEntryPass(entry, draw.pass, sub);
            // The object's byte takes the bits of the pass's own reference.
            SetStencil(true, 0xFF, 0xEF, kFuncAlways, kStencilOpReplace, kStencilOpKeep,
                       draw.stencil | device.GetPassStencilRef());
        }
        // The bindings belong to the whole run, so a pass that could not be set up skips each draw
        // of it.
        if (bindings == nullptr)
            continue;
        if (record != nullptr)
            batcher.Add(*record, entry.subsetIndex, *bindings, mayBatch,
                        frame.runMeshes != nullptr ? &frame.runMeshes[entry.nodeIndex] : nullptr);
        else
            batcher.Add(*renderer, entry.subsetIndex, *bindings, mayBatch);
    }
    // The last run is still waiting in the batcher and has to be drawn before the command buffers
    // that follow the G-buffer.
    batcher.Flush();
    state.SetBatcher(nullptr);
    ExecuteCameraCommandBuffers(loop.GetCamera(), kCommandPointAfterGBuffer);
    return result;
}

// The normals-specular buffer with the camera target's depth and stencil.
BasePassResult RenderPrePassBasePass(RenderLoop& loop, Object* target, dynamic_array<RenderQueueEntry>& queue,
                                     dynamic_array<RenderQueueEntry>& outForwardQueue, const ForwardFrameLights& frame,
                                     const LayerStencilMap& layers)
{
    GfxDevice& device = GetGfxDevice();
    device.SetMirroredWinding(false);
    Object* normals = AcquireTarget(-1, -1, 0, kRTFormatARGB32, 0, "Deferred NormalsSpec", true);
    loop.SetBuiltinTarget(kSlotNormalsSpec, normals);
    // The normals texture is acquired without depth of its own. Drawing over the target's depth
    // leaves that depth and the stencil bytes in place for the lights and the final pass.
    SetColorWithTargetDepth(normals, target);
    ClearGeometryTargets(loop.GetCamera());
    BasePassResult result =
        RenderGeometryPass(loop, queue, outForwardQueue, frame, layers, kPathPrePass, Glintor::kLightModePrepassBase);
    result.normals = normals;
    return result;
}

// GLES3: the depth of the base pass copied into a texture the lights sample.
Object* ResolvePrePassDepth(RenderLoop& loop)
{
    GfxDevice& device = GetGfxDevice();
    // On other renderers the result is null, and callers then go on without a depth texture from
    // here.
    if (device.GetRenderer() != kGfxRendererOpenGLES30)
        return nullptr;
    Object* depth = AcquireTarget(-1, -1, kDepthBuffer24, kRTFormatDepth, kAcquireDepthSurfaceOption, "Deferred Depth", true);
    if (depth == nullptr)
        return nullptr;
    loop.SetBuiltinTarget(kSlotDepth, depth);
    // Both surfaces belong to the new texture; the source is not named. The callers therefore come
    // here straight after the geometry pass, before binding another target.
    device.CopyDepthToTexture(ColorSurfaceOf(depth), DepthSurfaceOf(depth));
    return depth;
}

// GLES2: no depth copy; the pre-pass objects' depth drawn again into a depth texture.
Object* RenderBasePassDepth(RenderLoop& loop, dynamic_array<RenderQueueEntry>& queue, const ForwardFrameLights& frame)
{
    Object* depth = AcquireTarget(-1, -1, kDepthBuffer24, kRTFormatDepth, 0, "Deferred BasePassDepth", true);
    if (depth == nullptr)
        return nullptr;
    loop.SetBuiltinTarget(kSlotBasePassDepth, depth);
    // Changes the current render target and does not put the old one back, so the caller has to
    // bind the normals buffer again afterwards.
    GetTextureServices().SetActiveRenderTexture(depth, 0, -1, 0);
    GfxDevice& device = GetGfxDevice();
    const float clearColor[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    device.Clear(kGfxClearAll, clearColor, 1.0f, 0);
    device.SetViewMatrix(loop.GetWorldToCamera());
    for (size_t k = 0; k < queue.size(); ++k)
    {
        const RenderQueueEntry& entry = queue[k];
        BaseRenderer* renderer = EntryRenderer(frame, entry);
        const int sub = entry.shader != nullptr ? entry.shader->m_PathSubShader[kPathPrePass] : -1;
        if (renderer == nullptr || sub < 0 || sub >= entry.shader->GetSubShaderCount())
            continue;
        SetupLODFade(frame.nodes[entry.nodeIndex].lodFade);
        const Glintor::SubShader& subShader = entry.shader->GetSubShader(sub);
        for (int p = 0; p < subShader.m_PassCount; ++p)
        {
            // Only the passes that laid down depth in the base pass are repeated, and entries
            // without a pre-pass subshader are left out, as they are not in the base pass either.
            if (subShader.m_Passes[p]->m_State.m_LightMode != Glintor::kLightModePrepassBase)
                continue;
            const VertexInputBindings* bindings = SetEntryPass(entry, p, sub);
            if (bindings == nullptr)
                continue;
            device.SetWorldMatrixAndWinding(renderer->GetWorldMatrix(), renderer->GetTransformType());
            renderer->Render(entry.subsetIndex, *bindings);
        }
    }
    return depth;
}

// The loop's material of the settings' shader; one whose shader has been
// destroyed is dropped (it could only draw with the error shader).
Orvix::Material* RenderPathMaterial(const PPtr<Shader>& shader, Orvix::Material*& slot)
{
    // The slot is a static of the caller and survives from frame to frame, while the shader can be
    // destroyed in between. Nulling the slot lets the call below fill it again; the callers of the
    // two getters treat a null material as no lighting shader.
    if (slot != nullptr && Object::IDToPointer(slot->GetShaderInstanceID()) == nullptr)
    {
        DestroySingleObject(slot);
        slot = nullptr;
    }
    SetCustomRenderPathShader(shader, slot, kMinimumLightPasses);
    return slot;
}

Orvix::Material* PrePassLightMaterial()
{
    static Orvix::Material* s_Material = nullptr;
    const GraphicsSettings* settings = GetGraphicsSettingsPtr();
    // Missing settings are passed on as an empty reference, so that case goes through the same
    // path as an unset shader.
    return RenderPathMaterial(settings != nullptr ? settings->GetLegacyDeferred().m_Shader : PPtr<Shader>(), s_Material);
}

Mesh* LightMesh(const char* name)
{
    // Looked up on each use: a mesh unloaded in between is found again.
    const int instanceID = GetDefaultResourceManager().GetResourceInstanceID(ClassID_Mesh, name);
    return instanceID != 0 ? DereferenceInstanceIDAs<Mesh>(instanceID, kDereferenceMainThread) : nullptr;
}

// The light's screen rectangle as a quad at the near plane; each corner's
// normal is its camera-space point, the ray the lighting shader follows.
void DrawLightQuad(Camera& camera, const float rect[4], const VertexInputBindings& bindings)
{
    GfxDevice& device = GetGfxDevice();
    // Keeps the device matrices while the orthographic projection is loaded, so the next light's
    // volume is drawn with the camera's own again.
    SavedDeviceMatrices saved;
    LoadUnitOrthoProjection(-1.0f, camera.GetFar(), false, device);
    // The rectangle is x, y, width and height in viewport units. {0.25, 0.5, 0.5, 0.25} gives the
    // corners (0.25, 0.5), (0.25, 0.75), (0.75, 0.75) and (0.75, 0.5).
    const float x = rect[0], y = rect[1], w = rect[2], h = rect[3];
    const float corners[4][2] = {{x, y}, {x, y + h}, {x + w, y + h}, {x + w, y}};
    // Slightly beyond the near plane, for example 0.3003 for a near plane of 0.3, so that rounding
    // does not put the rays' points in front of it.
    const float depth = camera.GetNear() * 1.001f;
    device.ImmediateBegin(kPrimitiveQuads, &bindings);
    for (const float* c : corners)
    {
        const Vector3f ray = camera.ViewportToCameraPoint(Vector3f(c[0], c[1], depth));
        // In immediate mode the normal applies to the vertex that follows, so it has to be given
        // first.
        device.ImmediateNormal(ray.x, ray.y, ray.z);
        device.ImmediateVertex(c[0], c[1], 0.0f);
    }
    device.ImmediateEnd();
}

// A point light's sphere or a spot light's pyramid around its range; false
// when the mesh is not loaded. The built-in meshes are a unit across: the
// icosahedron's faces lie within its corners' sphere (0.79 of its radius),
// so it is scaled until they enclose the range; the pyramid's apex (+y)
// goes to the light and its base to the range along the light's forward axis.
bool DrawLightVolume(const ActiveLight& active, const VertexInputBindings& bindings)
{
    // About 2.53. For a range of 10 the corners lie at 0.5 * 25.3 = 12.66, and the faces at 0.79
    // of that, which is 10.
    const float kEnclosingScale = 2.0f / 0.79f;
    const Light& light = *active.light;
    const float range = light.GetRange();
    Matrix4x4f matrix;
    Mesh* mesh = nullptr;
    if (active.type == kLightTypePoint)
    {
        // A light that covers more than a quarter of the screen's height gets the finer sphere.
        // DrawScreenSpaceLight tests the same two names with the same limit before choosing a
        // volume, so keep both places in step.
        mesh = LightMesh(active.screenRect[3] > 0.25f ? "icosphere.fbx" : "icosahedron.fbx");
        Matrix4x4f translate, scale;
        translate.SetTranslate(light.GetWorldPosition());
        scale.SetScale(Vector3f(range, range, range) * kEnclosingScale);
        MultiplyMatrices4x4(translate, scale, matrix);
    }
    else
    {
        mesh = LightMesh("pyramid.fbx");
        const Transform* transform = light.GetTransformPtr();
        if (transform == nullptr)
            return false;
        // The cotangent of the half angle gives the base's side as 2 * range / c: range 10 at a
        // half angle of 45 degrees (c = 1) makes a side of 20. A cotangent of 0 or less falls back
        // to twice the range instead of dividing by it.
        const float c = light.GetCotanHalfSpotAngle();
        const float side = 2.0f * (c > 0.0f ? range / c : range);
        Matrix4x4f local;
        local.SetIdentity();
        local[0] = side;   // x stays across
        local[5] = 0.0f;
        local[6] = -range; // y runs back from the apex along -z ...
        local[9] = side;   // ... z becomes the other side
        local[10] = 0.0f;
        // Moves the apex onto the light. With range 10 the apex at y = 0.5 lands on z = -5 + 5 =
        // 0, and the base at y = -0.5 on z = 5 + 5 = 10.
        local[14] = 0.5f * range;
        MultiplyMatrices4x4(transform->GetLocalToWorldMatrixNoScale(), local, matrix);
    }
    if (mesh == nullptr)
        return false;
    DrawMeshNow(bindings, *mesh, matrix, 0, 0);
    return true;
}

// The light texture matrix the lighting shaders read: a point light's own
// space; a spot light's cone projected to 0..1 (w < 0 in front); a
// directional cookie's tiles.
Matrix4x4f ScreenSpaceLightMatrix(const Light& light)
{
    const Matrix4x4f& worldToLight = light.GetWorldToLightMatrix();
    Matrix4x4f translate, scale;
    translate.SetTranslate(Vector3f(0.5f, 0.5f, 0.0f));
    switch (light.GetType())
    {
    case kLightTypeSpot:
    {
        Matrix4x4f projection;
        projection.SetPerspectiveCotan(light.GetCotanHalfSpotAngle(), 0.0f, light.GetRange());
        // The projection's w is negative in front of the light, so the scale is negative as well
        // and the division turns it back. With a cotangent of 1, the light-space point (1, 0, 2)
        // has w = -2 and x = -0.5 - 1 = -1.5, which divides to 0.75, the same as 0.5 + 0.5 * 1/2.
        scale.SetScale(Vector3f(-0.5f, -0.5f, 1.0f));
        return translate * scale * projection * worldToLight;
    }
    case kLightTypeDirectional:
    {
        // One cookie tile spans the cookie size. With size 10, a point 2.5 units to the side maps
        // to 0.25 + 0.5 = 0.75. A size of 0 or less gives one tile per unit.
        const float inv = light.GetCookieSize() > 0.0f ? 1.0f / light.GetCookieSize() : 1.0f;
        scale.SetScale(Vector3f(inv, inv, 0.0f));
        return translate * scale * worldToLight;
    }
    default:
        return worldToLight;
    }
}

// The spot cookie, or the render settings' one for a spot without; other
// lights without a cookie leave the last one in place.
void SetLightTextures(const Light& light, Orvix::Material& material)
{
    Object* cookie = Object::IDToPointer(light.GetCookieInstanceID());
    if (cookie == nullptr && light.GetType() == kLightTypeSpot)
    {
        static int s_SpotCookie = 0;
        // The fallback cookie is remembered by instance ID and not by pointer, so an unloaded
        // texture is noticed and resolved again. While it is still there the settings are not
        // asked.
        if (s_SpotCookie == 0 || Object::IDToPointer(s_SpotCookie) == nullptr)
        {
            const RenderSettings* settings = GetRenderSettingsPtr();
            Object* found = settings != nullptr ? settings->ResolveSpotCookie() : nullptr;
            s_SpotCookie = found != nullptr ? found->GetInstanceID() : 0;
        }
        cookie = Object::IDToPointer(s_SpotCookie);
    }
    if (cookie != nullptr)
        material.SetTexture(PropertyName("_LightTexture0"), cookie);
    material.SetTexture(PropertyName("_LightTextureB0"), GetTextureServices().GetAttenuationTexture());
}

void SetLightValues(const ActiveLight& active, bool asQuad, Orvix::Material& material)
{
    const Light& light = *active.light;
    const Vector3f& p = light.GetWorldPosition();
    const float range = light.GetRange();
    const Transform* transform = light.GetTransformPtr();
    const Matrix4x4f toWorld = transform != nullptr ? transform->GetLocalToWorldMatrixNoScale() : Matrix4x4f();
    const Vector3f forward = toWorld.GetAxisZ();
    const ColorRGBAf& color = light.GetFinalColor();
    // The flag must reflect what is really drawn, including a light that fell back to its
    // rectangle, because the quad carries the view rays in its normals and the volume meshes do
    // not.
    GetShaderServices().SetPropertyFloat(Globals(), PropertyName("_LightAsQuad"), asQuad ? 1.0f : 0.0f);
    // The w component is 1 / range², so a range of 10 gives 0.01. A range of 0 gives 0 instead of
    // an infinite value.
    SetGlobalVector("_LightPos", Vector4f(p.x, p.y, p.z, range > 0.0f ? 1.0f / (range * range) : 0.0f));
    SetGlobalVector("_LightDir", Vector4f(forward.x, forward.y, forward.z, 0.0f));
    SetGlobalVector("_LightColor", Vector4f(color.r, color.g, color.b, color.a));
    // The light's type keyword and the device's light values.
    SetupForwardAddLight(active, 1.0f);
    // The light matrix is written after SetupForwardAddLight, so the value left for the lighting
    // shader is the one computed here. Area lights keep whatever is there.
    int matrixIndex = -1;
    if (light.GetType() != kLightTypeArea && LookupBuiltinMatrix("_LightMatrix0", matrixIndex))
        GetGfxDevice().GetBuiltinParamValues().SetMatrix(matrixIndex, ScreenSpaceLightMatrix(light));
    SetLightTextures(light, material);
}

const VertexInputBindings* SetLightPass(Orvix::Material& material, int pass)
{
    // Null means there is nothing to draw with, either because the material has no runtime shader
    // or because the pass could not be set.
    const Glintor::RuntimeShader* shader = material.GetRuntimeShader();
    return shader != nullptr ? material.SetPass(pass, Glintor::GetGlobalShaderState(), shader->m_ActiveSubShader) : nullptr;
}

void SetColorWrites(bool on)
{
    GfxDevice& device = GetGfxDevice();
    // Switching writes on does not bring back the previous blend state; it installs plain
    // overwriting. The light's own pass has to be set again after a marking, as
    // DrawScreenSpaceLight does.
    GfxBlendState blend = MakeDefaultBlendState();
    blend.renderTargetWriteMask = on ? 0xFu : 0u;
    blend.srcBlend = kBlendOne;
    blend.dstBlend = kBlendZero;
    device.SetBlendState(device.CreateBlendState(blend), 0.0f);
}

// Marks bit 4 of the stencil where the scene lies inside the light's
// volume: exactly one of its faces is behind the scene there. The marking
// draws no colour; the light's pass then asks for the bit and clears it.
// False when no pass could draw the volume.
bool MarkLightVolume(const ActiveLight& active, uint8_t mask, Orvix::Material& lightMaterial, int lightPass)
{
    GfxDevice& device = GetGfxDevice();
    // The hidden material's pass where it draws, else the light's own (only depth and stencil count here).
    Orvix::Material* hidden = Orvix::GetInternalHiddenMaterial();
    const VertexInputBindings* bindings = hidden != nullptr ? SetLightPass(*hidden, 0) : nullptr;
    if (bindings == nullptr)
        bindings = SetLightPass(lightMaterial, lightPass);
    if (bindings == nullptr)
        return false;
    SetColorWrites(false);
    GfxRasterState raster = MakeDefaultRasterState();
    // Both faces must be drawn, since each one that fails the depth test flips the bit. Scene
    // inside the volume fails only the back face and ends with the bit set. Scene in front of it
    // fails both, scene behind it fails neither, and in both cases the bit ends at 0. This needs
    // an uncut volume, so the caller rules out lights that cross the near or far plane.
    raster.cullMode = kCullOff;
    device.SetRasterState(device.CreateRasterState(raster));
    GfxDepthState depth = MakeDefaultDepthState();
    // The depth here is the scene's own, which later lights and the final pass still test against.
    depth.depthWrite = 0;
    depth.depthFunc = kFuncLEqual;
    device.SetDepthState(device.CreateDepthState(depth));
    SetStencil(true, 0xFF, kLightVolumeBit, mask != 0 ? kFuncNotEqual : kFuncAlways, kStencilOpKeep, kStencilOpInvert,
               mask | 0xC0);
    const bool drawn = DrawLightVolume(active, *bindings);
    // Colour comes back even when no mesh was drawn. The caller then gets false and draws the
    // light without the extra bit.
    SetColorWrites(true);
    return drawn;
}

// The texture the light material's runtime sheet binds as its light texture.
Texture* LightTextureOf(Orvix::Material& material)
{
    const Glintor::PropertySheet* sheet = material.GetRuntimeSheet();
    if (sheet == nullptr)
        return nullptr;
    // Read from the runtime sheet and not from the light, so a cookie left over from an earlier
    // light is found too.
    const auto found = sheet->m_Textures.find(PropertyName("_LightTexture0"));
    return found != sheet->m_Textures.end() ? ObjectCast<Texture>(Object::IDToPointer(found->second.binding.m_TextureInstanceID))
                                            : nullptr;
}

// One light into the current lighting target through the light material's
// pass: its values and shadows, then its shape limited by the stencil bits
// of the objects it lights.
void DrawScreenSpaceLight(RenderLoop& loop, const ActiveLight& active, Orvix::Material& material, int lightPass,
                          const LayerStencilMap& layers, const ForwardFrameLights& frame, bool receivers,
                          int qualityShadows)
{
    Camera& camera = loop.GetCamera();
    GfxDevice& device = GetGfxDevice();
    // A volume cut by both the near and the far plane has neither its front nor its back faces
    // complete, so its screen rectangle is drawn instead. A directional light has no volume at
    // all.
    const bool asQuad = (active.intersectsNear && active.intersectsFar) || active.type == kLightTypeDirectional;
    // A light whose volume mesh is not loaded is drawn over its screen rectangle.
    const bool volumeLoaded =
        LightMesh(active.type == kLightTypePoint ? (active.screenRect[3] > 0.25f ? "icosphere.fbx" : "icosahedron.fbx")
                                                 : "pyramid.fbx") != nullptr;
    const bool drawAsQuad = asQuad || !volumeLoaded;
    SetLightValues(active, drawAsQuad, material);

    KeywordMask& keywords = Glintor::GetGlobalShaderState().m_Keywords;
    // The shadows come from maps drawn earlier, so this is only a lookup. If the receivers, the
    // quality level, the map or the culling data are missing, the shadow keywords are switched
    // off, since the last light may have left them on.
    const CachedShadowMap* cached = frame.shadows != nullptr ? ShadowMapCache::Find(*frame.shadows, active.light) : nullptr;
    // The map the render drew before the loop, shared with the forward passes.
    if (receivers && qualityShadows != 0 && cached != nullptr && cached->shadowMap != nullptr &&
        frame.shadowCull != nullptr)
    {
        if (cached->screenSpace)
            SetupScreenSpaceShadowReceiving(active, cached->shadowMap);
        else
            SetupShadowReceiving(active, cached->shadowMap, cached->worldToShadow[0], *frame.shadowCull);
    }
    else
        SetNoShadowsKeywords(keywords);

    // The bits of the layers this light must not touch. They go into the read mask but not into
    // the reference, so a pixel passes only where they are 0. With mask 0x08, an object byte of
    // 0xC8 reads as 0x88 against 0x80 and is skipped, while 0xC0 reads as 0x80 and is lit.
    const uint8_t mask = GetLightStencilMask(active.cullingMask, layers);
    // A realtime spot or point light whose volume lies between the planes lights only what is inside it.
    const bool marked = active.lightmapKind == 0 && !drawAsQuad && !active.intersectsNear && !active.intersectsFar &&
                        (active.type == kLightTypePoint || active.type == kLightTypeSpot) &&
                        MarkLightVolume(active, mask, material, lightPass);
    // Bit 0x80 alone accepts any object the geometry pass drew. Lightmap kind 1 also asks for
    // 0x40, which leaves out objects with a static lightmap or probe light.
    int reference = 0x80;
    int readMask = 0x80;
    if (active.lightmapKind == 1)
        reference = readMask = 0xC0;
    const int passCount = active.lightmapKind == 2 ? 2 : 1;
    const Vector4f fade = frame.shadowCull != nullptr ? CameraShadowFadeParams(*frame.shadowCull) : Vector4f(0.0f, 0.0f, 0.0f, 1.0f);
    const float strength = active.light->GetShadowSettings().m_Strength;
    // The light texture is sampled at its sharpest mip; it is shared with
    // the forward passes and the scene, so its own bias comes back after.
    Texture* lightTexture = LightTextureOf(material);
    const float lightTextureBias = lightTexture != nullptr ? lightTexture->GetSettings().m_MipBias : 0.0f;
    for (int i = 0; i < passCount; ++i)
    {
        if (lightTexture != nullptr)
            lightTexture->SetMipMapBias(kLightTextureMipBias);
        // Realtime light fades its shadows; a baked light's second pass fades the lightmap in instead.
        const bool shadowFade = active.lightmapKind == 0 || i == 0;
        SetDeviceVector("orvix_LightmapFade",
                        Vector4f(fade.x, fade.y, shadowFade ? 0.0f : fade.z, shadowFade ? 0.0f : fade.w));
        // The first component is what remains lit in full shadow: a strength of 0.8 gives 0.2. The
        // fade terms go either here or into the lightmap fade above, with zeros in the other one.
        SetDeviceVector("_LightShadowData",
                        Vector4f(1.0f - strength, fade.y, shadowFade ? fade.z : 0.0f, shadowFade ? fade.w : 0.0f));
        if (active.lightmapKind == 2)
        {
            reference = i == 0 ? 0xC0 : 0x80;
            readMask = 0x80;
        }
        // The raster and depth states below override what this pass sets, so they have to follow
        // it. The stencil is set here as well, because the loop has told passes to leave it alone.
        const VertexInputBindings* bindings = SetLightPass(material, lightPass);
        if (bindings == nullptr)
            continue;
        // All three operations write zero and the write mask is just the volume bit, so the bit is
        // wiped wherever the volume covers, lit or not, and the next light starts from 0. Marking
        // is limited to lightmap kind 0, which has a single pass; a second one would find the bits
        // gone.
        if (marked)
            SetStencil(true, static_cast<uint8_t>(readMask | mask | kLightVolumeBit), kLightVolumeBit, kFuncEqual,
                       kStencilOpZero, kStencilOpZero, reference | kLightVolumeBit, kStencilOpZero);
        else
            SetStencil(true, static_cast<uint8_t>(readMask | mask), 0xFF, kFuncEqual, kStencilOpKeep, kStencilOpKeep,
                       reference);
        GfxRasterState raster = MakeDefaultRasterState();
        GfxDepthState depth = MakeDefaultDepthState();
        depth.depthWrite = 0;
        raster.cullMode = kCullBack;
        depth.depthFunc = kFuncLEqual;
        if (drawAsQuad)
        {
            // The stencil alone keeps the lit pixels.
            raster.cullMode = kCullOff;
            depth.depthFunc = kFuncAlways;
        }
        else if (active.intersectsNear && !active.intersectsFar)
        {
            raster.cullMode = kCullFront;
            depth.depthFunc = kFuncGreater;
        }
        device.SetRasterState(device.CreateRasterState(raster));
        device.SetDepthState(device.CreateDepthState(depth));
        if (drawAsQuad)
        {
            static const float kFull[4] = {0.0f, 0.0f, 1.0f, 1.0f};
            DrawLightQuad(camera, active.type == kLightTypeDirectional ? kFull : active.screenRect, *bindings);
        }
        else
            DrawLightVolume(active, *bindings);
    }
    // Reached for each light, even if a pass was skipped in the loop, so the shared texture does
    // not keep the sharp bias.
    if (lightTexture != nullptr)
        lightTexture->SetMipMapBias(lightTextureBias);
}

// The suns' shadows, once the loop's depth is made: collected into the
// screen over that depth (bound as the camera's) when there is one. The
// objects left to the forward passes are not in that depth: with one of
// them receiving, the suns keep their maps, which both read. Nothing
// without receivers.
void RenderLoopSunShadows(RenderLoop& loop, const ForwardFrameLights& frame, Object* depthTexture,
                          const BasePassResult& base)
{
    if (!base.anyReceiver || frame.shadows == nullptr || frame.shadowCull == nullptr || frame.lights == nullptr)
        return;
    // The shadow passes draw next, and the last object's stencil test and writes would otherwise
    // still be active.
    SetDisabledStencil();
    // The binding comes last in the condition on purpose: the global depth texture is replaced
    // only when the other two tests allow collecting, and a failed binding falls back to the maps.
    const bool collect = depthTexture != nullptr && !base.forwardShadowReceivers &&
                         BindGlobalRenderTexture("_CameraDepthTexture", depthTexture);
    RenderSunShadowMaps(loop, *frame.lights, *frame.shadowCull, *frame.shadows, collect);
}

// One light into the light buffer (made on the first light).
void RenderPrePassLight(RenderLoop& loop, const ActiveLight& active, Object* target, Object*& lightBuffer,
                        Orvix::Material& material, const LayerStencilMap& layers, const ForwardFrameLights& frame,
                        bool receivers, int qualityShadows)
{
    Camera& camera = loop.GetCamera();
    // The caller's pointer is filled in here and stays set for the following lights. Only the
    // first light binds the buffer, so whatever is drawn between two lights has to leave it
    // current. If no light is visible it stays null, which the caller tests.
    if (lightBuffer == nullptr)
    {
        const int format = camera.GetUsingHDR() ? kRTFormatDefaultHDR : kRTFormatARGB32;
        lightBuffer = AcquireTarget(-1, -1, 0, format, 0, "Light Buffer", true);
        SetColorWithTargetDepth(lightBuffer, target);
        const float white[4] = {1.0f, 1.0f, 1.0f, 1.0f};
        const float black[4] = {0.0f, 0.0f, 0.0f, 0.0f};
        // The clear value stands for no light in each encoding: black where lights are added,
        // white in the low range.
        GetGfxDevice().Clear(kGfxClearColor, camera.GetUsingHDR() ? black : white, 1.0f, 0);
    }
    DrawScreenSpaceLight(loop, active, material, camera.GetUsingHDR() ? 1 : 0, layers, frame, receivers, qualityShadows);
}

// The current quality level's shadows (0 none, 1 hard only, 2 all).
int QualityShadows()
{
    const QualitySettings* quality = GetQualitySettingsPtr();
    // Without quality settings the answer is 2, so shadows are not switched off by the missing
    // object.
    return quality != nullptr ? quality->GetCurrent().shadows : 2;
}

// Each visible light, the main light last, drawn with the world matrix at
// identity after the camera's command buffers before lighting; the device's
// matrices are restored after.
template<class DrawLight>
void DrawVisibleLights(const Camera& camera, const ActiveLights& lights, DrawLight draw)
{
    SavedDeviceMatrices saved;
    Matrix4x4f identity;
    identity.SetIdentity();
    GetGfxDevice().SetWorldMatrix(identity);
    ExecuteCameraCommandBuffers(camera, kCommandPointBeforeLighting);
    // When there is a main light it is the first in the list. It is skipped by address in the loop
    // and drawn afterwards, under the same conditions as the others.
    const ActiveLight* main = lights.hasMainLight && !lights.lights.empty() ? &lights.lights[0] : nullptr;
    for (const ActiveLight& active : lights.lights)
        if (&active != main && active.visibleOnScreen && active.light != nullptr)
            draw(active);
    if (main != nullptr && main->light != nullptr && main->visibleOnScreen)
        draw(*main);
}

Object* RenderPrePassLighting(RenderLoop& loop, const ActiveLights& lights, Object* target, Object* depthTexture,
                              Object* normals, const LayerStencilMap& layers, const ForwardFrameLights& frame,
                              bool receivers)
{
    Orvix::Material* material = PrePassLightMaterial();
    // Returns before any device state has changed. The final pass then finds no light buffer and
    // binds a built-in texture instead.
    if (material == nullptr)
        return nullptr;
    Camera& camera = loop.GetCamera();
    GfxDevice& device = GetGfxDevice();
    if (depthTexture != nullptr)
        BindGlobalRenderTexture("_CameraDepthTexture", depthTexture);
    BindGlobalRenderTexture("_CameraNormalsTexture", normals);
    // Lights are filled shapes, so wireframe mode is switched off while they are drawn and put
    // back once the lighting command buffers have run.
    const bool wireframe = device.GetWireframe();
    device.SetWireframe(false);
    device.SetMirroredWinding(false);
    SetDisabledStencil();
    Object* lightBuffer = nullptr;
    const int qualityShadows = QualityShadows();
    DrawVisibleLights(camera, lights, [&](const ActiveLight& active) {
        RenderPrePassLight(loop, active, target, lightBuffer, *material, layers, frame, receivers, qualityShadows);
    });
    // The last light's shadow keywords would otherwise reach the passes drawn later.
    SetNoShadowsKeywords(Glintor::GetGlobalShaderState().m_Keywords);
    SetDisabledStencil();
    if (lightBuffer == nullptr)
    {
        // Nothing lit: a small buffer that reads as no light at all.
        lightBuffer = AcquireTarget(kFakeLightBufferSize, kFakeLightBufferSize, 0, kRTFormatARGB32, 0,
                                    "Fake Light Buffer", false);
        if (lightBuffer != nullptr)
        {
            // Cleared with the same values as the full-size buffer, so the final pass needs no
            // special case for a scene without lights.
            GetTextureServices().SetActiveRenderTexture(lightBuffer, 0, -1, 0);
            const float white[4] = {1.0f, 1.0f, 1.0f, 1.0f};
            const float black[4] = {0.0f, 0.0f, 0.0f, 0.0f};
            device.Clear(kGfxClearColor, camera.GetUsingHDR() ? black : white, 1.0f, 0);
        }
    }
    loop.SetBuiltinTarget(kSlotLightBuffer, lightBuffer);
    ExecuteCameraCommandBuffers(camera, kCommandPointAfterLighting);
    device.SetWireframe(wireframe);
    return lightBuffer;
}

void RenderPrePassFinalPass(RenderLoop& loop, Object* target, Object* lightBuffer, dynamic_array<RenderQueueEntry>& queue,
                            const ForwardFrameLights& frame, bool linearColorSpace)
{
    Camera& camera = loop.GetCamera();
    GfxDevice& device = GetGfxDevice();
    device.SetMirroredWinding(false);
    GetTextureServices().SetActiveRenderTexture(target, 0, -1, 0);
    const bool hdr = camera.GetUsingHDR();
    // The conversion is done on write only in the low range with linear colour. It is switched off
    // again at the end of the pass, so that later drawing starts without it.
    device.SetSRGBWrite(!hdr && linearColorSpace);
    camera.Clear(true);
    device.SetViewMatrix(loop.GetWorldToCamera());
    // Without a lighting shader every object reads as unlit by its lights.
    if (!BindGlobalRenderTexture("_LightBuffer", lightBuffer))
        SetGlobalBuiltinTexture("_LightBuffer", hdr ? "black" : "white");
    // The keyword makes the objects' shaders decode the light buffer as it was written. It is set
    // before the command buffers of this point and cleared after the last object, so forward
    // shaders do not see it.
    KeywordMask& keywords = Glintor::GetGlobalShaderState().m_Keywords;
    keywords.Set(GetOrCreateShaderKeyword("HDR_LIGHT_PREPASS_ON"), hdr);
    ExecuteCameraCommandBuffers(camera, kCommandPointBeforeFinalPass);
    RefreshViewRunRecords(frame);
    SphericalHarmonicsL2 ambient;
    ambient.SetZero();
    if (frame.ambient != nullptr)
        ambient = *frame.ambient;
    ForwardObjectState state;
    for (size_t k = 0; k < queue.size(); ++k)
    {
        const RenderQueueEntry& entry = queue[k];
        BaseRenderer* renderer = EntryRenderer(frame, entry);
        // The same choice as in the geometry pass, so the entries that went to the forward queue
        // are skipped here and not drawn twice.
        const int sub = PathSubShader(entry, kPathPrePass);
        if (renderer == nullptr || sub < 0)
            continue;
        const VisibleRenderNode& node = frame.nodes[entry.nodeIndex];
        state.ApplyLODFade(node.lodFade);
        ApplyEntryLightmapST(state, EntryRecord(frame, entry), *renderer);
        state.ApplySH(ObjectAmbient(frame, *renderer, node, ambient));
        // Set per object before its passes. This loop draws the objects one by one without a
        // batcher, so each pass uses the matrix directly.
        device.SetWorldMatrixAndWinding(renderer->GetWorldMatrix(), renderer->GetTransformType());
        const Glintor::SubShader& subShader = entry.shader->GetSubShader(sub);
        for (int p = 0; p < subShader.m_PassCount; ++p)
        {
            if (subShader.m_Passes[p]->m_State.m_LightMode != Glintor::kLightModePrepassFinal)
                continue;
            state.ApplyLightmaps(entry.lightmapIndices);
            const VertexInputBindings* bindings = SetEntryPass(entry, p, sub);
            if (bindings != nullptr)
                renderer->Render(entry.subsetIndex, *bindings);
        }
    }
    keywords.Set(GetOrCreateShaderKeyword("HDR_LIGHT_PREPASS_ON"), false);
    ExecuteCameraCommandBuffers(camera, kCommandPointAfterFinalPass);
    device.SetSRGBWrite(false);
}

Orvix::Material* DeferredShadingMaterial()
{
    static Orvix::Material* s_Material = nullptr;
    const GraphicsSettings* settings = GetGraphicsSettingsPtr();
    return RenderPathMaterial(settings != nullptr ? settings->GetDeferred().m_Shader : PPtr<Shader>(), s_Material);
}

// The four G-buffer targets (the camera target stands for the fourth in
// HDR) made current with the camera target's depth and filled.
BasePassResult RenderGBufferPass(RenderLoop& loop, Object* target, dynamic_array<RenderQueueEntry>& queue,
                                 dynamic_array<RenderQueueEntry>& outForwardQueue, const ForwardFrameLights& frame,
                                 const LayerStencilMap& layers, Object* gBuffers[kGBufferCount], bool hdr,
                                 bool linearColorSpace)
{
    Camera& camera = loop.GetCamera();
    GfxDevice& device = GetGfxDevice();
    TextureServices& textures = GetTextureServices();
    device.SetMirroredWinding(false);
    const GpuCapabilities& caps = GetGraphicsCaps();
    // Used for the third and fourth targets. More bits per channel help the normals and the
    // accumulated light; 8 bits per channel are the fallback where the device lacks the format.
    const int wide = caps.supportsRenderTextureFormat[kRTFormatA2R10G10B10] ? kRTFormatA2R10G10B10 : kRTFormatARGB32;
    RenderSurfaceBase* colors[kGBufferCount] = {};
    for (int i = 0; i < kGBufferCount; ++i)
    {
        // In HDR the lights add straight into the camera's own texture, so no fourth target is
        // acquired and the array holds the camera target. Later code compares against it to tell
        // the two cases apart.
        if (i == 3 && hdr)
        {
            gBuffers[i] = target;
            colors[i] = ColorSurfaceOf(target);
            continue;
        }
        // The first two targets are made with the default read-write mode, the other two as linear
        // data that must not be converted.
        gBuffers[i] = AcquireTarget(-1, -1, 0, i < 2 ? kRTFormatARGB32 : wide, 0, "Deferred GBuffer", true,
                                    i < 2 ? kReadWriteDefault : kReadWriteLinear);
        loop.SetBuiltinTarget(kSlotGBuffer0 + i, gBuffers[i]);
        colors[i] = ColorSurfaceOf(gBuffers[i]);
    }
    // The camera's background goes in first. Only three colour targets are then bound for the
    // G-buffer clear, because four would wipe that background to 0. All four are bound again for
    // the objects.
    if (hdr)
    {
        textures.SetActiveRenderTexture(target, 0, -1, 1);
        camera.Clear(true);
    }
    // The camera target's colour is cleared by the camera, not with the G-buffer.
    textures.SetActiveRenderTargets(hdr ? 3 : 4, colors, DepthSurfaceOf(target), gBuffers[0], 0, -1);
    ClearGeometryTargets(camera);
    if (hdr)
        textures.SetActiveRenderTargets(4, colors, DepthSurfaceOf(target), gBuffers[0], 0, -1);
    device.SetSRGBWrite(linearColorSpace);
    BasePassResult result =
        RenderGeometryPass(loop, queue, outForwardQueue, frame, layers, kPathDeferred, Glintor::kLightModeDeferred);
    device.SetSRGBWrite(false);
    return result;
}

// Every visible light into the fourth G-buffer target, the main light last.
void RenderDeferredLighting(RenderLoop& loop, const ActiveLights& lights, Object* target, Object* depthTexture,
                            Object* gBuffers[kGBufferCount], Orvix::Material& material, const LayerStencilMap& layers,
                            const ForwardFrameLights& frame, bool receivers)
{
    Camera& camera = loop.GetCamera();
    GfxDevice& device = GetGfxDevice();
    if (depthTexture != nullptr)
        BindGlobalRenderTexture("_CameraDepthTexture", depthTexture);
    static const char* const kNames[kGBufferCount] = {"_CameraGBufferTexture0", "_CameraGBufferTexture1",
                                                      "_CameraGBufferTexture2", "_CameraGBufferTexture3"};
    // The camera target is left out because in HDR the lights draw into it, and it cannot be
    // sampled as a texture at the same time.
    for (int i = 0; i < kGBufferCount; ++i)
        if (gBuffers[i] != target)
            BindGlobalRenderTexture(kNames[i], gBuffers[i]);
    BindGlobalRenderTexture("_CameraNormalsTexture", gBuffers[2]);
    const bool wireframe = device.GetWireframe();
    device.SetWireframe(false);
    device.SetMirroredWinding(false);
    SetDisabledStencil();
    // Both branches keep the camera target's depth and stencil bound, which the light shapes are
    // tested against.
    if (gBuffers[3] == target)
        GetTextureServices().SetActiveRenderTexture(target, 0, -1, 0);
    else
        SetColorWithTargetDepth(gBuffers[3], target);
    // HDR adds (One, One); the low range multiplies (DstColor, Zero).
    const bool hdr = camera.GetUsingHDR();
    // In the low range a light is stored as 2^-colour, so multiplying adds the exponents: 2^-1 *
    // 2^-2 = 2^-3. Setting the blend on the material lets pass 0 serve both ranges, where the
    // pre-pass picks a different pass.
    material.SetFloat(PropertyName("_SrcBlend"), hdr ? 1.0f : 2.0f);
    material.SetFloat(PropertyName("_DstBlend"), hdr ? 1.0f : 0.0f);
    const int qualityShadows = QualityShadows();
    DrawVisibleLights(camera, lights, [&](const ActiveLight& active) {
        DrawScreenSpaceLight(loop, active, material, 0, layers, frame, receivers, qualityShadows);
    });
    SetNoShadowsKeywords(Glintor::GetGlobalShaderState().m_Keywords);
    SetDisabledStencil();
    ExecuteCameraCommandBuffers(camera, kCommandPointAfterLighting);
    device.SetWireframe(wireframe);
}

// Low range: the fourth target's colour onto the camera target where objects were drawn.
void RenderDeferredFinalPass(RenderLoop& loop, Object* target, Object* lightBuffer, Orvix::Material& material,
                             bool linearColorSpace)
{
    Camera& camera = loop.GetCamera();
    GfxDevice& device = GetGfxDevice();
    device.SetMirroredWinding(false);
    GetTextureServices().SetActiveRenderTexture(target, 0, -1, 0);
    const bool wireframe = device.GetWireframe();
    device.SetWireframe(false);
    // Gives the compose pass the bit that marks drawn objects, so the background from the camera's
    // clear stays visible elsewhere.
    GetShaderServices().SetPropertyFloat(Globals(), PropertyName("_StencilNonBackground"), kStencilNonBackground);
    device.SetSRGBWrite(linearColorSpace);
    camera.Clear(true);
    // A light buffer that cannot be bound is replaced by white, which is 2^0 and therefore no
    // light.
    if (!BindGlobalRenderTexture("_LightBuffer", lightBuffer))
        SetGlobalBuiltinTexture("_LightBuffer", "white");
    ExecuteCameraCommandBuffers(camera, kCommandPointBeforeFinalPass);
    // The blit gets no source texture; the shader reads the lit colour from _LightBuffer, which
    // must be bound before this.
    GetTextureServices().Blit(nullptr, target, &material, 1);
    ExecuteCameraCommandBuffers(camera, kCommandPointAfterFinalPass);
    device.SetSRGBWrite(false);
    device.SetWireframe(wireframe);
}

// "orvix_Ambient" for the geometry passes.
void SetAmbientValue(bool linearColorSpace)
{
    if (const RenderSettings* settings = GetRenderSettingsPtr())
    {
        const ColorRGBAf ambient =
            PrePassAmbient(settings->GetAmbientSkyColor(), settings->GetAmbientIntensity(), linearColorSpace);
        SetDeviceVector("orvix_Ambient", Vector4f(ambient.r, ambient.g, ambient.b, ambient.a));
    }
}

// Where the camera's shadows fade from, and "orvix_LightmapFade": the
// camera's fade values, or with `lightmapsOnly` their last two at 1.
void SetCameraFadeValues(const ForwardFrameLights& frame, bool lightmapsOnly)
{
    // Without shadow culling nothing is written, and the fade values of an earlier draw stay in
    // place.
    if (frame.shadowCull == nullptr)
        return;
    PushShadowFadeCenter(*frame.shadowCull);
    Vector4f fade = CameraShadowFadeParams(*frame.shadowCull);
    // The loops switch between the two forms: objects drawn with their lightmaps get 1 in the last
    // two components, and the lights get the camera's fade. A step moved across one of these calls
    // would read the wrong values.
    if (lightmapsOnly)
        fade.z = fade.w = 1.0f;
    SetDeviceVector("orvix_LightmapFade", fade);
}

// The depth-normals texture the camera asked for, made from the loop's
// normals and depth; null without the combining shader.
Object* CombineDepthNormals(RenderLoop& loop, Object* normals, Object* depthTexture)
{
    static Orvix::Material* s_Material = nullptr;
    // The material is kept between frames, so it is checked for a destroyed shader on each use and
    // made again below. If the shader is not found nothing is cached, and the next call looks
    // again.
    if (s_Material != nullptr && Object::IDToPointer(s_Material->GetShaderInstanceID()) == nullptr)
    {
        DestroySingleObject(s_Material);
        s_Material = nullptr;
    }
    if (s_Material == nullptr)
    {
        ScriptMapper* mapper = GetScriptMapperPtr();
        Shader* shader = mapper != nullptr ? mapper->LookupShaderByName("Hidden/Internal-CombineDepthNormals") : nullptr;
        if (shader == nullptr)
            return nullptr;
        s_Material = Orvix::Material::CreateFromShader(shader->GetInstanceID(), kHideAndDontSave);
        if (s_Material == nullptr)
            return nullptr;
    }
    Object* combined = AcquireTarget(-1, -1, 0, kRTFormatARGB32, 0, "Camera DepthNormals", true);
    if (combined == nullptr)
        return nullptr;
    // The loop is told about the texture before anything is drawn into it. The caller stores the
    // same pointer in its output, where the forward objects are added later.
    loop.SetBuiltinTarget(kSlotDepthNormals, combined);
    if (depthTexture != nullptr)
        BindGlobalRenderTexture("_CameraDepthTexture", depthTexture);
    BindGlobalRenderTexture("_CameraNormalsTexture", normals);
    // Leaves the combined texture as the current target, so both loops make the camera target
    // current again afterwards.
    GetTextureServices().SetActiveRenderTexture(combined, 0, -1, 0);
    // Nothing drawn reads as a normal facing the camera at the far plane.
    const float flat[4] = {0.5f, 0.5f, 1.0f, 1.0f};
    GetGfxDevice().Clear(kGfxClearColor, flat, 1.0f, 0);
    GetTextureServices().Blit(nullptr, combined, s_Material, 0);
    BindGlobalRenderTexture("_CameraDepthNormalsTexture", combined);
    return combined;
}

// The camera target current again, its stencil cleared when the camera asks.
void ActivateTargetAndClearStencil(Camera& camera, Object* target)
{
    GetTextureServices().SetActiveRenderTexture(target, 0, -1, 0);
    // The bytes left by the loop have done their work by now, but the camera may ask for an empty
    // stencil for what is drawn later.
    if (camera.GetClearStencilAfterLightingPass())
    {
        const float clearColor[4] = {0.0f, 0.0f, 0.0f, 0.0f};
        GetGfxDevice().Clear(kGfxClearStencil, clearColor, 1.0f, 0);
    }
}

// Both loops end with the scene depth bound when the camera wants it, the
// camera target current and the loop's view and winding back.
void FinishScreenSpaceLoop(RenderLoop& loop, Object* target, Object* depthTexture)
{
    Camera& camera = loop.GetCamera();
    GfxDevice& device = GetGfxDevice();
    // Shadow collecting and lighting may have bound other things under this name, so the loop's
    // own depth is bound again for a camera that asked for one.
    if (depthTexture != nullptr && (camera.GetDepthTextureMode() & kDepthTextureModeDepth) != 0)
        BindGlobalRenderTexture("_CameraDepthTexture", depthTexture);
    GetTextureServices().SetActiveRenderTexture(target, 0, -1, 0);
    device.SetViewMatrix(loop.GetWorldToCamera());
    device.SetMirroredWinding(false);
}
}

uint32_t GetLightExcludedLayers()
{
    const LightManager* manager = GetLightManagerPtr();
    if (manager == nullptr)
        return 0;
    uint32_t excluded = 0;
    for (const Light* light : manager->GetAllLights())
    {
        const uint32_t mask = light->GetCullingMask();
        // A light with an empty mask lights nothing. Counting it would mark all 32 layers as
        // excluded and use up the four stencil bits. A mask of 0xFFFFFEFF adds just layer 8. All
        // the manager's lights are read, not only the visible ones.
        if (mask != 0)
            excluded |= ~mask;
    }
    return excluded;
}

void BuildLayerStencilMap(LayerStencilMap& map, uint32_t excludedLayers)
{
    map.excludedLayers = excludedLayers;
    map.count = 0;
    for (int layer = 0; layer < 32; ++layer)
    {
        map.stencilBits[layer] = -1;
        if ((excludedLayers & (1u << layer)) == 0)
            continue;
        // Only the low four stencil bits are free for layers, handed out from bit 3 downwards.
        // With layers 5 and 8 excluded, layer 5 gets bit 3 and layer 8 gets bit 2. From the fifth
        // on a layer keeps -1 and adds nothing to any mask, but it is still counted, so count can
        // exceed 4.
        if (map.count < 4)
            map.stencilBits[layer] = 3 - map.count;
        ++map.count;
    }
}

uint8_t GetLightStencilMask(uint32_t cullingMask, const LayerStencilMap& map)
{
    // The counterpart of the map above: with layer 8 on bit 2, a light that leaves out layer 8
    // gets 0x04. Layers without a bit cannot be told apart in the stencil and are passed over.
    uint8_t mask = 0;
    for (int layer = 0; layer < 32; ++layer)
        if ((cullingMask & (1u << layer)) == 0 && map.stencilBits[layer] >= 0)
            mask |= static_cast<uint8_t>(1u << map.stencilBits[layer]);
    return mask;
}

uint8_t PrePassStencilByte(bool bakedLit, bool beyondShadowDistance, int layerStencilBit)
{
    // Bit 0x80 marks any drawn object, 0x40 one without baked light, 0x20 one past the shadow
    // distance, and the low four its layer. A realtime-lit object near the camera on layer bit 3
    // gets 0x80 + 0x40 + 0x08 = 0xC8. Bit 0x10 is left free for light volumes.
    uint8_t value = 0x80;
    if (!bakedLit)
        value |= 0x40;
    if (beyondShadowDistance)
        value |= 0x20;
    if (layerStencilBit >= 0 && layerStencilBit < 4)
        value |= static_cast<uint8_t>(1u << layerStencilBit);
    return value;
}

ColorRGBAf PrePassAmbient(const ColorRGBAf& skyColor, float intensity, bool linear)
{
    // The intensity is applied before the conversion, so the two do not simply multiply in linear
    // space: 1.0 at intensity 0.5 becomes about 0.21, not 0.5. Alpha is not converted.
    ColorRGBAf color = skyColor * intensity;
    if (linear)
    {
        color.r = GammaToLinearSpace(color.r);
        color.g = GammaToLinearSpace(color.g);
        color.b = GammaToLinearSpace(color.b);
    }
    return color;
}

bool PrePassQueueLess(const RenderQueueEntry& a, const RenderQueueEntry& b)
{
    // The keys run from the most to the least binding, each deciding only when those before it are
    // equal. Grouping by lightmap, static batch and material puts similar draws side by side for
    // the run test. Distance comes after them, larger first, which means nearer objects first. Two
    // equal entries give false both ways, as std::sort requires.
    if (a.sortingKey != b.sortingKey)
        return a.sortingKey < b.sortingKey;
    if (a.queue != b.queue)
        return a.queue < b.queue;
    if (a.lightmapIndices != b.lightmapIndices)
        return a.lightmapIndices < b.lightmapIndices;
    if (a.staticBatchIndex != b.staticBatchIndex)
        return a.staticBatchIndex > b.staticBatchIndex;
    if (EntryMaterialID(a) != EntryMaterialID(b))
        return EntryMaterialID(a) < EntryMaterialID(b);
    if (a.sortDistance != b.sortDistance)
        return a.sortDistance > b.sortDistance;
    return a.extraSortValue > b.extraSortValue;
}

bool DeferredQueueLess(const RenderQueueEntry& a, const RenderQueueEntry& b)
{
    // The same order without the custom sort value: entries that differ only in that are equal
    // here, and std::sort may leave them in either order.
    if (a.sortingKey != b.sortingKey || a.queue != b.queue || a.lightmapIndices != b.lightmapIndices ||
        a.staticBatchIndex != b.staticBatchIndex || EntryMaterialID(a) != EntryMaterialID(b) ||
        a.sortDistance != b.sortDistance)
        return PrePassQueueLess(a, b);
    return false;
}

void RenderLightPrePass(RenderLoop& loop, dynamic_array<RenderQueueEntry>& opaqueQueue,
                        dynamic_array<RenderQueueEntry>& outForwardQueue, const ForwardFrameLights& frame,
                        bool linearColorSpace, LightPrePassOutput& out)
{
    // Reset before the device test, so the caller gets an empty result and not the last frame's
    // textures if nothing is drawn.
    out = LightPrePassOutput();
    if (!IsGfxDevicePresent())
        return;
    // Sorting has to be finished before the geometry pass, because its packed draws refer to
    // positions in this queue.
    std::sort(opaqueQueue.begin(), opaqueQueue.end(), PrePassQueueLess);
    Camera& camera = loop.GetCamera();
    GfxDevice& device = GetGfxDevice();

    SetAmbientValue(linearColorSpace);
    SetCameraFadeValues(frame, false);
    Object* target = camera.GetCurrentTargetTexture();
    LayerStencilMap layers;
    BuildLayerStencilMap(layers, GetLightExcludedLayers());
    // The loop owns the stencil until its lights are drawn.
    SetPassStencilFromPass(false);
    const BasePassResult base = RenderPrePassBasePass(loop, target, opaqueQueue, outForwardQueue, frame, layers);
    // The default when no depth texture can be made. depthIsSeparate stays false then, which tells
    // this case from the two below.
    out.depthTexture = base.normals;

    Object* depthTexture = nullptr;
    if (device.GetRenderer() == kGfxRendererOpenGLES20)
    {
        depthTexture = RenderBasePassDepth(loop, opaqueQueue, frame);
        out.depthTexture = depthTexture;
        out.depthIsSeparate = true;
        // Drawing the depth made its texture the current target, so the normals buffer and the
        // camera's depth are bound again.
        SetColorWithTargetDepth(base.normals, target);
    }
    else if (Object* resolved = ResolvePrePassDepth(loop))
    {
        depthTexture = resolved;
        out.depthTexture = resolved;
        out.depthIsSeparate = true;
    }

    // Comes after the depth texture because the shadows may be collected over it, and before the
    // lights because they look up the finished maps.
    RenderLoopSunShadows(loop, frame, depthTexture, base);
    out.lightBuffer = RenderPrePassLighting(loop, *frame.lights, target, depthTexture, base.normals, layers, frame,
                                            base.anyReceiver);
    // From here on a pass sets its own stencil again. The final pass needs that, since the lights
    // no longer read the objects' bytes.
    SetPassStencilFromPass(true);
    SetCameraFadeValues(frame, true);
    SetDisabledStencil();
    ActivateTargetAndClearStencil(camera, target);
    RenderPrePassFinalPass(loop, target, out.lightBuffer, opaqueQueue, frame, linearColorSpace);
    if ((camera.GetDepthTextureMode() & kDepthTextureModeDepthNormals) != 0)
        out.depthNormalsTexture = CombineDepthNormals(loop, base.normals, depthTexture);
    // Must be last: combining the depth and normals leaves its own texture as the current target.
    FinishScreenSpaceLoop(loop, target, depthTexture);
}

void RenderDeferredShading(RenderLoop& loop, dynamic_array<RenderQueueEntry>& opaqueQueue,
                           dynamic_array<RenderQueueEntry>& outForwardQueue, const ForwardFrameLights& frame,
                           bool linearColorSpace, LightPrePassOutput& out)
{
    out = LightPrePassOutput();
    if (!IsGfxDevicePresent())
        return;
    Camera& camera = loop.GetCamera();
    // Tested before any sorting or state change, so the early return has nothing to undo. The
    // forward queue is left as it was passed in.
    Orvix::Material* material = DeferredShadingMaterial();
    if (material == nullptr)
    {
        // Nothing opaque is drawn; the target still gets the camera's clear.
        GetTextureServices().SetActiveRenderTexture(camera.GetCurrentTargetTexture(), 0, -1, 0);
        camera.Clear(false);
        return;
    }
    std::sort(opaqueQueue.begin(), opaqueQueue.end(), DeferredQueueLess);
    SetAmbientValue(linearColorSpace);
    // The lightmap form of the fade is used while objects write their baked light into the
    // G-buffer, and the camera's form is restored before the lights. The pre-pass does it the
    // other way round because its objects read lightmaps after the lights.
    SetCameraFadeValues(frame, true);
    Object* target = camera.GetCurrentTargetTexture();
    LayerStencilMap layers;
    BuildLayerStencilMap(layers, GetLightExcludedLayers());
    SetPassStencilFromPass(false);
    const bool hdr = camera.GetUsingHDR();
    // The G-buffer and light passes write the high range directly, the low one as 2^-colour.
    KeywordMask& keywords = Glintor::GetGlobalShaderState().m_Keywords;
    const int hdrKeyword = GetOrCreateShaderKeyword("ORVIX_HDR_ON");
    // The former state is remembered and put back after lighting, since a caller may already have
    // had the keyword on.
    const bool hadHDRKeyword = keywords.Has(hdrKeyword);
    keywords.Set(hdrKeyword, hdr);
    Object* gBuffers[kGBufferCount] = {};
    const BasePassResult base =
        RenderGBufferPass(loop, target, opaqueQueue, outForwardQueue, frame, layers, gBuffers, hdr, linearColorSpace);
    // The first G-buffer target stands in until a real depth copy exists, which is then flagged as
    // separate.
    out.depthTexture = gBuffers[0];
    Object* depthTexture = ResolvePrePassDepth(loop);
    if (depthTexture != nullptr)
    {
        out.depthTexture = depthTexture;
        out.depthIsSeparate = true;
    }
    RenderLoopSunShadows(loop, frame, depthTexture, base);
    SetCameraFadeValues(frame, false);
    RenderDeferredLighting(loop, *frame.lights, target, depthTexture, gBuffers, *material, layers, frame, base.anyReceiver);
    SetPassStencilFromPass(true);
    out.lightBuffer = gBuffers[3];
    keywords.Set(hdrKeyword, hadHDRKeyword);
    if (!hdr)
        RenderDeferredFinalPass(loop, target, gBuffers[3], *material, linearColorSpace);
    else
    {
        // The lights went straight into the camera's target: nothing between the two.
        ExecuteCameraCommandBuffers(camera, kCommandPointBeforeFinalPass);
        ExecuteCameraCommandBuffers(camera, kCommandPointAfterFinalPass);
    }
    // The third G-buffer target holds the normals. Combining comes before the stencil clear and
    // the finish below, both of which make the camera target current again.
    if ((camera.GetDepthTextureMode() & kDepthTextureModeDepthNormals) != 0)
        out.depthNormalsTexture = CombineDepthNormals(loop, gBuffers[2], depthTexture);
    ActivateTargetAndClearStencil(camera, target);
    FinishScreenSpaceLoop(loop, target, depthTexture);
}

void RenderForwardObjectsIntoDepthNormals(RenderLoop& loop, const LightPrePassOutput& out,
                                          const dynamic_array<RenderQueueEntry>& objects,
                                          const ForwardFrameLights& frame, bool afterLeftovers)
{
    Camera& camera = loop.GetCamera();
    // Leaves at once unless the loop really made a depth-normals texture and there are objects to
    // add, so callers can call it without checking first.
    if (out.depthNormalsTexture == nullptr || objects.empty() || !IsGfxDevicePresent() ||
        (camera.GetDepthTextureMode() & kDepthTextureModeDepthNormals) == 0 || !CameraDepthNormalsShaderSupported())
        return;
    // Each node once, however many of its materials came back.
    std::vector<int> indices;
    indices.reserve(objects.size());
    for (const RenderQueueEntry& entry : objects)
        indices.push_back(entry.nodeIndex);
    // Sorting puts duplicates next to each other, which std::unique needs. Entries from nodes 7, 3
    // and 7 become 3 and 7, so an object with two materials is drawn once.
    std::sort(indices.begin(), indices.end());
    indices.erase(std::unique(indices.begin(), indices.end()), indices.end());
    dynamic_array<VisibleRenderNode> nodes;
    nodes.reserve(indices.size());
    for (int index : indices)
        nodes.push_back(frame.nodes[index]);
    // Drawing with the camera target's depth hides these objects behind the scene where they
    // should be, and the texels the loop already filled stay as they are elsewhere.
    SetColorWithTargetDepth(out.depthNormalsTexture, camera.GetCurrentTargetTexture());
    RenderDepthNormalsPass(nodes.data(), static_cast<int>(nodes.size()));
    const int flags = afterLeftovers ? kRenderFlagSetRenderTarget : kRenderFlagSetRenderTarget | kRenderFlagRenderToFinalTarget;
    // The pass has changed the render target and matrices, so the camera sets up its state again.
    // Which target that is depends on whether the leftover objects have been drawn yet.
    camera.SetupRender(GetShaderServices().GetGlobalProperties(), flags);
}
