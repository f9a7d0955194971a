/*
 * Drives one camera's render around an installable scene loop, and compares draw state between
 * objects. DoRenderLoop refreshes the view data in the RenderLoop, then hands it to the hook or
 * just clears. RenderImageFilters wraps a filter chain in the camera's command buffers and, after
 * the opaque chain, goes back to the scene's target with its original depth. Command buffers and
 * filters raise a shared counter before they run, so a loop can compare counts to see whether its
 * gathered data is stale.
 */
#include "Runtime/Camera/RenderLoop.h"

#include <atomic>
#include <cmath>
#include "Runtime/Camera/Camera.h"
#include "Runtime/Core/Services/ShaderServices.h"
#include "Runtime/Core/Services/TextureServices.h"
#include "Runtime/GfxDevice/Commands/RenderingCommandBuffer.h"
#include "Runtime/GfxDevice/Device/GfxDevice.h"
#include "Runtime/GfxDevice/Device/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/Device/GfxDeviceTypes.h"

RenderLoop::RenderLoop(Camera& camera)
    : m_Camera(camera)
    , m_SortByViewDepth(false)
    , m_DispatchFlag(false)
    , m_ReplacementShaderActive(false)
{
    // The raw array starts with indeterminate pointers, which ReleaseBuiltinTargets would
    // otherwise hand to the pool.
    for (Object*& target : m_BuiltinTargets)
        target = nullptr;
}

void RenderLoop::PrepareForCamera(bool dispatchFlag, bool replacementShaderActive)
{
    m_WorldToCamera = m_Camera.GetWorldToCameraMatrix();
    m_CameraPosition = m_Camera.GetPosition();
    m_TargetRect = m_Camera.GetRenderTargetRect();
    // Modes 1 and 2 override the projection; with other values only an orthographic camera sorts
    // by view depth.
    switch (m_Camera.GetTransparencySortMode())
    {
    case 2:
        m_SortByViewDepth = true;
        break;
    case 1:
        m_SortByViewDepth = false;
        break;
    default:
        m_SortByViewDepth = m_Camera.GetOrthographic();
        break;
    }
    m_DispatchFlag = dispatchFlag;
    m_ReplacementShaderActive = replacementShaderActive;
    // This only forgets the pointers. Targets of the previous render must already have gone back
    // through ReleaseBuiltinTargets, or the table's reference to them is lost.
    for (Object*& target : m_BuiltinTargets)
        target = nullptr;
}

void RenderLoop::SetBuiltinTarget(int slot, Object* texture)
{
    // Slots run from 0 to 13 and others are ignored. A texture already in the slot is replaced
    // without being released.
    if (slot >= 0 && slot < kBuiltinRenderTargetCount)
        m_BuiltinTargets[slot] = texture;
}

Object* RenderLoop::GetBuiltinTarget(int slot) const
{
    return slot >= 0 && slot < kBuiltinRenderTargetCount ? m_BuiltinTargets[slot] : nullptr;
}

void RenderLoop::ReleaseBuiltinTargets()
{
    for (Object*& target : m_BuiltinTargets)
    {
        if (target != nullptr)
            GetTextureServices().ReleaseTemporaryRenderTexture(target);
        // Nulling each slot makes a second call a no-op instead of a double release.
        target = nullptr;
    }
}

namespace
{
// Wraps to 0 after 4294967295, so compare two readings for equality, not for order. Relaxed access
// keeps the count exact but orders no other memory between threads.
std::atomic<uint32_t> s_OutsideRuns{0};
}

uint32_t GetRenderLoopOutsideRunCount()
{
    return s_OutsideRuns.load(std::memory_order_relaxed);
}

void NoteRenderLoopOutsideRun()
{
    s_OutsideRuns.fetch_add(1, std::memory_order_relaxed);
}

void ExecuteCameraCommandBuffers(const Camera& camera, int point)
{
    const CameraCommandBuffers& buffers = camera.GetCommandBuffers();
    if (buffers.GetCount(point) == 0)
        return;
    // Counted only when the point has buffers, so an empty point does not force a loop to gather
    // its renderers again.
    NoteRenderLoopOutsideRun();
    buffers.Execute(point, GetShaderServices().GetGlobalProperties());
}

namespace
{
// The opaque depth stays in the texture the after-opaque chain started from
// (still alive when an HDR-to-LDR filter returned it to the pool); the one
// the filters wrote has a depth of its own or none. Pairing its colour with the
// scene depth lets the transparent objects still hide behind opaque ones.
void KeepSceneDepth(ImageFilters& filters)
{
    Object* scene = filters.GetAfterOpaqueSource();
    RenderSurfaceBase* sceneColor = nullptr;
    RenderSurfaceBase* sceneDepth = nullptr;
    if (scene == nullptr || !IsGfxDevicePresent() ||
        !GetTextureServices().GetRenderTextureSurfaces(*scene, sceneColor, sceneDepth) || sceneDepth == nullptr)
        return;
    GfxDevice& device = GetGfxDevice();
    RenderSurfaceBase* color = device.GetActiveRenderColorSurface(0);
    // Nothing to do when the scene depth is already bound. The back buffer's colour is left with
    // its own depth.
    if (color == nullptr || color->backBuffer || device.GetActiveRenderDepthSurface() == sceneDepth)
        return;
    // Colour and depth bound together must agree in size and sample count; a filter result of
    // 960x540 cannot use a 1920x1080 depth, so the current targets stay.
    if (color->width != sceneDepth->width || color->height != sceneDepth->height || color->samples != sceneDepth->samples)
        return;
    RenderTargetSetup setup = MakeRenderTargetSetup();
    setup.color[0] = color;
    setup.colorCount = 1;
    setup.depth = sceneDepth;
    device.SetRenderTargets(setup);
}
}

void RenderImageFilters(RenderLoop& loop, Object* targetTexture, bool afterOpaque)
{
    enum
    {
        kBeforeOpaqueFilters = 12,
        kAfterOpaqueFilters = 13,
        kBeforeFilters = 18,
        kAfterFilters = 19
    };
    Camera& camera = loop.GetCamera();
    Glintor::PropertySheet* context = GetShaderServices().GetGlobalProperties();
    ImageFilters& filters = loop.GetImageFilters();
    const bool ran = afterOpaque ? !filters.GetAfterOpaqueFilters().empty() : !filters.GetFinalFilters().empty();
    const int before = afterOpaque ? kBeforeOpaqueFilters : kBeforeFilters;
    const int after = afterOpaque ? kAfterOpaqueFilters : kAfterFilters;
    // One count covers the buffers of both events and the filters between them; it is raised even
    // without filters if either event has buffers.
    if (ran || camera.GetCommandBuffers().GetCount(before) != 0 || camera.GetCommandBuffers().GetCount(after) != 0)
        NoteRenderLoopOutsideRun();
    // Runs before the active render texture is read below, so the decision to copy the screen sees
    // the state these buffers leave.
    camera.GetCommandBuffers().Execute(before, context);
    // A camera that clears nothing may draw straight to the screen: the
    // final filters then start from a copy of the screen.
    Object* scene = filters.GetSceneTarget();
    const bool copiedFromBackBuffer = !afterOpaque && ran && scene != nullptr &&
                                      camera.GetCurrentTargetTexture() == nullptr &&
                                      GetTextureServices().GetActiveRenderTexture() == nullptr;
    if (copiedFromBackBuffer)
        GetTextureServices().Blit(nullptr, scene, nullptr, -1);
    filters.DoRender(targetTexture, camera.NeedsRenderIntoTexture(), afterOpaque, copiedFromBackBuffer,
                     camera.GetUsingHDR());
    // The rest of the scene goes on into the texture the after-opaque filters wrote.
    if (afterOpaque && ran)
    {
        // Must come before KeepSceneDepth, which takes the colour surface active at that moment
        // and swaps only its depth.
        camera.SetupRender(context, kRenderFlagSetRenderTarget | kRenderFlagRenderToFinalTarget);
        KeepSceneDepth(filters);
    }
    camera.GetCommandBuffers().Execute(after, context);
}

RenderLoop* CreateRenderLoop(Camera& camera)
{
    return new RenderLoop(camera);
}

void DestroyRenderLoop(RenderLoop* loop)
{
    delete loop;
}

ORVIX_DEFINE_HOOK_SLOT(SceneRenderLoop, SceneRenderLoopFunction)

void DoRenderLoop(RenderLoop& loop, int renderingPath, CameraCullingResults& results, bool dispatchFlag)
{
    // Comes first because the scene loop receives the view data through loop. A non-zero shader ID
    // means a replacement shader is active.
    loop.PrepareForCamera(dispatchFlag, results.shaderReplace.shaderInstanceID != 0);
    SceneRenderLoopFunction sceneLoop = GetSceneRenderLoopHook().Get();
    if (sceneLoop != nullptr && results.sceneOutput != nullptr)
        sceneLoop(loop, renderingPath, results);
    else
        loop.GetCamera().Clear(false);
}

// --- Draw-state key -----------------------------------------------------------------------------------

DrawStateKey DrawStateKey::Empty()
{
    DrawStateKey key;
    key.material = nullptr;
    key.shader = nullptr;
    // Two empty keys compare equal, while a key with a material differs from this one at the first
    // test, so the first such object of a pass applies its state.
    key.propertyBlockHash = 0xFFFFFFFFu;
    key.subshaderIndex = -1;
    key.mirrored = -1;
    key.lodFade = -1.0f;
    key.lightmapWord = 0xFFFFFFFFu;
    return key;
}

namespace
{
int SignOf(float value)
{
    return value > 0.0f ? 1 : (value < 0.0f ? -1 : 0);
}
}

bool DrawStateKey::Differs(const DrawStateKey& a, const DrawStateKey& b)
{
    if (a.material != b.material || a.shader != b.shader || a.subshaderIndex != b.subshaderIndex)
        return true;
    if (a.propertyBlockHash != b.propertyBlockHash || a.mirrored != b.mirrored)
        return true;
    // Zero counts as a sign of its own: 0 and 0.03 differ here although both floor to sixteenth 0.
    if (SignOf(a.lodFade) != SignOf(b.lodFade))
        return true;
    // Negative fades need near equality, so -0.50 and -0.55 differ. The positive pair 0.50 and
    // 0.55 matches, since 8 and 8.8 both floor to 8, while 0.57 gives 9 and differs.
    if (a.lodFade < 0.0f && b.lodFade < 0.0f)
    {
        if (std::fabs(a.lodFade - b.lodFade) > 0.000001f)
            return true;
    }
    else if (a.lodFade >= 0.0f && b.lodFade >= 0.0f)
    {
        // Fades are compared in sixteenths.
        if (std::floor(16.0f * a.lodFade) != std::floor(16.0f * b.lodFade))
            return true;
    }
    return a.lightmapWord != b.lightmapWord;
}

bool SameDrawStateAndLights(const DrawStateWithLights& a, const DrawStateWithLights& b)
{
    // The identity test precedes the null test, so an object without a light list matches itself
    // but never another object.
    if (&a == &b)
        return true;
    if (DrawStateKey::Differs(a.key, b.key) || a.lights == nullptr || b.lights == nullptr)
        return false;
    const int count = a.lights[0];
    if (count != b.lights[0])
        return false;
    // Element 0 is the count, so indices sit at 1 to count. Order matters: lists {2, 5, 7} and {2,
    // 7, 5} do not match.
    for (int i = 1; i <= count; ++i)
    {
        if (a.lights[i] != b.lights[i])
            return false;
    }
    return true;
}
