// A camera's render: targets, clearing, the per-render setup with its shader
// values, and the render itself with its callbacks.
#include "Runtime/Camera/Camera.h"

#include <cmath>
#include "Runtime/Camera/CameraEventHooks.h"
#include "Runtime/Camera/CameraManager.h"
#include "Runtime/Camera/CameraUtil.h"
#include "Runtime/Camera/RenderLoop.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Managers/ColorSpace.h"
#include "Runtime/Core/Math/Vector4.h"
#include "Runtime/Core/Messages/EngineMessages.h"
#include "Runtime/Core/Messages/MessageDescriptor.h"
#include "Runtime/Core/Objects/ClassIDs.h"
#include "Runtime/Core/Services/GfxDeviceServices.h"
#include "Runtime/Core/Services/RenderSettingsServices.h"
#include "Runtime/Core/Services/ScreenServices.h"
#include "Runtime/Core/Services/ScriptingServices.h"
#include "Runtime/Core/Services/ShaderServices.h"
#include "Runtime/Core/Services/TextureServices.h"
#include "Runtime/GfxDevice/BuiltinShaderParams.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/GfxDevice/GpuCapabilities.h"
#include "Runtime/GfxDevice/RenderingCommandBuffer.h"
#include "Runtime/GfxDevice/ShaderPropertyName.h"
#include "Runtime/Scene/GameObject.h"
#include "Runtime/Scene/TimeManager.h"

namespace
{
uint32_t CameraClearBits(uint32_t clearFlags)
{
    switch (clearFlags)
    {
    case kCameraClearDepthOnly:
        return kGfxClearDepthStencil;
    case kCameraClearNothing:
        return 0;
    default:
        return kGfxClearAll;
    }
}

// The device's multisampled back buffer can take the camera's drawing
// directly: the device has multisampled targets and its second multisample
// flag (auto-resolve) does not forbid it.
bool MultisampledBackBufferUsable(int qualityAntiAliasing)
{
    return GetGraphicsCaps().hasMultiSample && qualityAntiAliasing > 1 && !GetGraphicsCaps().hasMultiSampleAutoResolve;
}

bool SameSize(const RenderSurfaceBase* a, const RenderSurfaceBase* b)
{
    return a->width == b->width && a->height == b->height;
}
}

// --- Targets --------------------------------------------------------------------------------------

bool Camera::DrawsToScreen() const
{
    return m_TargetTexture.IsNull() && m_TargetBuffersRenderTexture == nullptr;
}

void Camera::SetTargetTexture(Object* renderTexture)
{
    RenderSurfaceBase* color = nullptr;
    RenderSurfaceBase* depth = nullptr;
    if (renderTexture != nullptr)
    {
        if (!GetTextureServices().GetRenderTextureSurfaces(*renderTexture, color, depth))
            color = depth = nullptr;
    }
    else if (IsGfxDevicePresent())
    {
        color = GetGfxDevice().GetBackBufferColorSurface();
        depth = GetGfxDevice().GetBackBufferDepthSurface();
    }
    SetTargetSurfaces(renderTexture != nullptr ? renderTexture->GetInstanceID() : 0, 1, &color, depth, nullptr);
}

void Camera::SetTargetSurfaces(int textureInstanceID, int count, RenderSurfaceBase* const* colors, RenderSurfaceBase* depth,
                               Object* buffersRenderTexture)
{
    if (count < 1 || count > kMaxCameraColorTargets)
        return;
    if (textureInstanceID == m_TargetTexture.GetInstanceID())
    {
        if (textureInstanceID != 0)
            return;
        bool same = count == m_TargetColorBufferCount && depth == m_TargetDepthBuffer;
        for (int i = 0; same && i < count; ++i)
            same = colors[i] == m_TargetColorBuffers[i];
        if (same)
            return;
    }
    CameraManager* manager = GetCameraManagerPtr();
    const bool wasCurrent = manager != nullptr && manager->GetCurrentCamera() == this;
    const bool wasOnScreen = DrawsToScreen();

    m_TargetTexture = PPtr<RenderTexture>(textureInstanceID);
    m_TargetColorBufferCount = count;
    for (int i = 0; i < kMaxCameraColorTargets; ++i)
        m_TargetColorBuffers[i] = i < count ? colors[i] : nullptr;
    m_TargetDepthBuffer = depth;
    m_TargetBuffersRenderTexture = buffersRenderTexture;
    if (m_ImplicitAspect)
        ResetAspect();

    if (manager != nullptr && IsAddedToManager())
    {
        // Moves between the on-screen and off-screen lists.
        manager->RemoveCamera(*this);
        manager->AddCamera(*this);
        if (wasCurrent && wasOnScreen && (textureInstanceID != 0 || buffersRenderTexture != nullptr))
            manager->SetCurrentCamera(this);
    }
}

bool Camera::SetTargetBuffers(const RenderBufferHandle* colors, int count, const RenderBufferHandle& depth)
{
    if (count < 1 || count > kMaxCameraColorTargets || colors == nullptr)
    {
        ErrorString("Invalid color buffer count for SetTargetBuffers");
        return false;
    }
    RenderSurfaceBase* backColor = IsGfxDevicePresent() ? GetGfxDevice().GetBackBufferColorSurface() : nullptr;
    RenderSurfaceBase* backDepth = IsGfxDevicePresent() ? GetGfxDevice().GetBackBufferDepthSurface() : nullptr;
    RenderSurfaceBase* colorSurfaces[kMaxCameraColorTargets];
    for (int i = 0; i < count; ++i)
        colorSurfaces[i] = colors[i].surface != nullptr ? colors[i].surface : backColor;
    RenderSurfaceBase* depthSurface = depth.surface != nullptr ? depth.surface : backDepth;

    Object* firstTexture = Object::IDToPointer(colors[0].renderTextureInstanceID);
    Object* depthTexture = Object::IDToPointer(depth.renderTextureInstanceID);
    for (int i = 1; i < count; ++i)
    {
        const bool hasTexture = Object::IDToPointer(colors[i].renderTextureInstanceID) != nullptr;
        if (hasTexture != (firstTexture != nullptr))
        {
            ErrorString("You're trying to mix color buffers from RenderTexture and from screen.");
            return false;
        }
    }
    if ((firstTexture != nullptr) != (depthTexture != nullptr))
    {
        ErrorString("You're trying to mix color and depth buffers from RenderTexture and from screen.");
        return false;
    }
    for (int i = 0; i < count; ++i)
    {
        if (colorSurfaces[i] == nullptr || !SameSize(colorSurfaces[i], colorSurfaces[0]))
        {
            ErrorString("Camera.SetTargetBuffers can only accept RenderBuffers with same size.");
            return false;
        }
    }
    if (depthSurface == nullptr || !SameSize(depthSurface, colorSurfaces[0]))
    {
        ErrorString("Camera.SetTargetBuffers can only accept RenderBuffers with same size.");
        return false;
    }
    SetTargetSurfaces(0, count, colorSurfaces, depthSurface, firstTexture);
    return true;
}

bool Camera::SetActiveTargets()
{
    GfxDevice& device = GetGfxDevice();
    RenderTargetSetup setup = MakeRenderTargetSetup();
    setup.cubemapFace = 0;
    if (m_CurrentTargetTexture != nullptr)
    {
        RenderSurfaceBase* color = nullptr;
        RenderSurfaceBase* depth = nullptr;
        if (!GetTextureServices().GetRenderTextureSurfaces(*m_CurrentTargetTexture, color, depth))
            color = depth = nullptr;
        setup.color[0] = color;
        setup.depth = depth;
        setup.colorCount = 1;
    }
    else
    {
        for (int i = 0; i < m_TargetColorBufferCount; ++i)
            setup.color[i] = m_TargetColorBuffers[i];
        setup.depth = m_TargetDepthBuffer;
        setup.colorCount = m_TargetColorBufferCount;
        m_CurrentTargetTexture = m_TargetBuffersRenderTexture;
    }
    // Surfaces are bound on the device directly; the active render texture
    // is what the flips and half-texel offsets read.
    if (setup.color[0] != nullptr || setup.depth != nullptr)
        device.SetRenderTargets(setup);
    device.SetActiveRenderTexture(m_CurrentTargetTexture);
    return setup.color[0] != nullptr && setup.color[0]->backBuffer;
}

void Camera::Clear(bool onlyColor)
{
    uint32_t bits = CameraClearBits(m_ClearFlags);
    if (onlyColor)
        bits &= kGfxClearColor;
    if (bits == 0)
        return;
    const Rectf rect = GetRenderTargetRect();
    ColorRGBAf color = m_BackGroundColor;
    if (GetActiveColorSpace() == kLinearColorSpace)
        color = GammaToLinearSpace(color);
    ClearScissorRect(GetGfxDevice(), bits, rect, color.GetPtr());
}

// --- Render setup ---------------------------------------------------------------------------------

bool Camera::NeedsRenderIntoTexture() const
{
    const int path = CalculateRenderingPath();
    if (path == kRenderPathPrePass || path == kRenderPathDeferred)
        return true;
    if (MultisampledBackBufferUsable(GetRenderSettingsServices().GetAntiAliasing()))
        return false;
    // Image filters are not built: no after-opaque filter is ever registered.
    return false;
}

bool Camera::CanRenderDirectlyToTargets(bool needsRenderIntoTexture) const
{
    if (needsRenderIntoTexture || GetTargetTexture() != nullptr || m_TargetColorBuffers[0] == nullptr ||
        !m_TargetColorBuffers[0]->backBuffer)
        return false;
    if (MultisampledBackBufferUsable(GetRenderSettingsServices().GetAntiAliasing()))
        return true;
    return m_ClearFlags != kCameraClearSkybox && m_ClearFlags != kCameraClearSolidColor;
}

int Camera::GetTargetAntiAliasing() const
{
    // Render textures carry no anti-aliasing value until the texture subsystem exists.
    return 1;
}

Rectf Camera::GetRenderTargetRect() const
{
    if (m_CurrentTargetTexture != nullptr && m_CurrentTargetTexture != GetTargetTexture())
    {
        RenderSurfaceBase* color = nullptr;
        RenderSurfaceBase* depth = nullptr;
        if (GetTextureServices().GetRenderTextureSurfaces(*m_CurrentTargetTexture, color, depth) && color != nullptr)
            return Rectf(0.0f, 0.0f, static_cast<float>(color->width), static_cast<float>(color->height));
    }
    return GetPixelRect(false);
}

void Camera::SetupRender(Glintor::PropertySheet* passContext, int renderFlags)
{
    GfxDevice& device = GetGfxDevice();
    m_UsingHDR = CalculateUsingHDR();
    SetCameraKeywordEnabled(kCameraKeywordHDR, m_UsingHDR);
    SetCameraKeywordEnabled(kCameraKeywordColorSpaceGamma, GetActiveColorSpace() != 1);

    const bool needsRT = NeedsRenderIntoTexture();
    // Image filters are not built: there is no intermediate target, so the
    // camera renders into its own target texture (none for its buffers).
    m_CurrentTargetTexture = nullptr;
    if (!CanRenderDirectlyToTargets(needsRT))
        m_CurrentTargetTexture = GetTargetTexture();

    const RectInt pixelRect = RoundRectToPixels(GetPixelRect(false));
    if (GetCameraManagerPtr() != nullptr)
        GetCameraManager().SetCurrentPixelRect(pixelRect);

    if (renderFlags & kRenderFlagSetRenderTarget)
    {
        // Only display 0 exists here: nothing to switch to.
        if (m_CurrentTargetTexture != nullptr)
        {
            RenderSurfaceBase* color = nullptr;
            RenderSurfaceBase* depth = nullptr;
            if (!GetTextureServices().GetRenderTextureSurfaces(*m_CurrentTargetTexture, color, depth))
                m_CurrentTargetTexture = nullptr;
        }
        const bool onBackBuffer = SetActiveTargets();
        if (m_TargetDisplay == 0)
        {
            RectInt viewport = onBackBuffer ? pixelRect : RoundRectToPixels(GetRenderTargetRect());
            FlipRectForRenderTarget(device, viewport);
            device.SetViewport(viewport);
        }
    }
    device.SetProjectionMatrix(GetProjectionMatrix());
    device.SetViewMatrix(GetWorldToCameraMatrix());
    SetCameraShaderProps(passContext);
}

void Camera::SetupCurrent(Glintor::PropertySheet* passContext)
{
    if (GetCameraManagerPtr() != nullptr)
        GetCameraManager().SetCurrentCamera(this);
    SetupRender(passContext, kRenderFlagSetRenderTarget | kRenderFlagStandalone);
}

void Camera::SetCameraShaderProps(Glintor::PropertySheet* passContext)
{
    GfxDevice& device = GetGfxDevice();
    BuiltinShaderParamValues& values = device.GetBuiltinParamValues();
    GetShaderServices().SetShaderTimeValues(-1.0);

    values.SetVector(kShaderVecWorldSpaceCameraPos, Vector4f(GetPosition(), 0.0f));

    Matrix4x4f flip;
    flip.SetScale(Vector3f(1.0f, 1.0f, -1.0f));
    Matrix4x4f worldToCamera;
    MultiplyMatrices4x4(flip, GetWorldToCameraMatrix(), worldToCamera);
    Matrix4x4f cameraToWorld;
    InvertMatrix3x4(worldToCamera, cameraToWorld);
    values.SetMatrix(kShaderMatWorldToCamera, worldToCamera);
    values.SetMatrix(kShaderMatCameraToWorld, cameraToWorld);

    Matrix4x4f rotation = worldToCamera;
    rotation[12] = rotation[13] = rotation[14] = 0.0f;
    Matrix4x4f flipY;
    flipY.SetScale(Vector3f(1.0f, -1.0f, 1.0f));
    Matrix4x4f reflection;
    MultiplyMatrices4x4(rotation, flipY, reflection);
    static const int s_ReflectionName = FastPropertyName::Intern("_Reflection");
    GetShaderServices().SetPropertyMatrix(passContext, s_ReflectionName, reflection.GetPtr());

    SetCameraClipPlanes(device);

    const float zNear = GetProjectionNear();
    const float zFar = GetProjectionFar();
    const float invNear = zNear != 0.0f ? 1.0f / zNear : 1.0f;
    const float invFar = zFar != 0.0f ? 1.0f / zFar : 1.0f;
    const float projectionFlip = device.GetInvertProjection() ? -1.0f : 1.0f;
    values.SetVector(kShaderVecProjectionParams, Vector4f(projectionFlip, zNear, zFar, invFar));

    const Rectf screen = GetPixelRect(true);
    values.SetVector(kShaderVecScreenParams,
                     Vector4f(screen.width, screen.height, 1.0f + 1.0f / screen.width, 1.0f + 1.0f / screen.height));

    const float farOverNear = zFar * invNear;
    values.SetVector(kShaderVecZBufferParams,
                     Vector4f(1.0f - farOverNear, farOverNear, (1.0f - farOverNear) * invFar, farOverNear * invFar));

    const Matrix4x4f& projection = GetProjectionMatrix();
    const bool orthographic = projection[3] == 0.0f && projection[7] == 0.0f && projection[11] == 0.0f &&
                              projection[15] == 1.0f;
    values.SetVector(kShaderVecOrthoParams,
                     Vector4f(m_OrthographicSize * m_Aspect, m_OrthographicSize, 0.0f, orthographic ? 1.0f : 0.0f));

    values.SetMatrix(kShaderMatCameraProjection, projection);
    Matrix4x4f inverseProjection;
    Matrix4x4f::Invert(projection, inverseProjection);
    values.SetMatrix(kShaderMatCameraInvProjection, inverseProjection);
}

// --- Rendering ------------------------------------------------------------------------------------

void Camera::Cull(CameraCullingResults& results)
{
    results.isValid = false;
    if (!IsValidToRender())
        return;
    m_IsCulling = true;
    results.renderingPath = CalculateRenderingPath();
    results.hasReplacementShader = m_ReplacementShader != 0;
    results.isValid = true;
    m_IsCulling = false;
}

void Camera::Render(CameraCullingResults& results, Glintor::PropertySheet* passContext, int renderFlags)
{
    if (!IsValidToRender() || !results.isValid || !IsGfxDevicePresent())
        return;
    if (m_IsRendering)
    {
        ReportMessageAtLine("Attempting to render from a camera that is currently rendering. Create a copy of the camera "
                            "(Camera.CopyFrom) if you wish to do this.",
                            kLogModeError, __LINE__, GetInstanceID());
        return;
    }
    GfxDevice& device = GetGfxDevice();
    if (!device.IsInsideFrame())
        device.BeginFrame();
    m_IsRendering = true;

    const Vector3f position = GetPosition();
    const TimeManager* time = GetTimeManagerPtr();
    const float delta = time != nullptr ? time->GetDeltaTime() : 0.0f;
    const float invDelta = delta > 0.00001f ? 1.0f / delta : 1.0f;
    m_Velocity = (position - m_LastPosition) * invDelta;
    m_LastPosition = position;

    if (GetCameraManagerPtr() != nullptr)
        GetCameraManager().SetCurrentCamera(this);
    RunCameraEventCallbacks(kCameraEventBeforeCameraRender, *this);
    if ((renderFlags & kRenderFlagNoCameraCallbacks) == 0 && GetGameObjectPtr() != nullptr)
    {
        MessageData data;
        GetGameObject().SendMessageAny(kOnPreRender, data);
        GetScriptingServices().FireCameraCallback(kScriptingCameraPreRender, *this);
    }

    SetupRender(passContext, renderFlags | kRenderFlagPrepareImageFilters);
    DoRender(results, nullptr, renderFlags);

    m_CurrentTargetTexture = GetTargetTexture();
    m_IsRendering = false;
    const bool runsPostLayers = (renderFlags & kRenderFlagStandalone) != 0 || GetEnabled();
    if (runsPostLayers)
        m_CommandBuffers->Execute(kCameraEventAfterEverything, passContext);
    CleanupAfterRendering();
}

void Camera::DoRender(CameraCullingResults& results, CustomRenderFunction customRender, int renderFlags)
{
    if (!IsValidToRender())
        return;
    if (customRender != nullptr)
        customRender(*this, *m_RenderLoop, results);
    else
        DoRenderLoop(*m_RenderLoop, results.renderingPath, results, false);
    if ((renderFlags & kRenderFlagNoCameraCallbacks) == 0 && GetGameObjectPtr() != nullptr)
    {
        MessageData data;
        GetGameObject().SendMessageAny(kOnPostRender, data);
        GetScriptingServices().FireCameraCallback(kScriptingCameraPostRender, *this);
    }
    GetGfxDevice().SetMirroredWinding(false);
    GetShaderServices().ProcessDeferredShaderChanges();
}

void Camera::StandaloneRender(int renderFlags)
{
    if (!IsGfxDevicePresent())
        return;
    RunCameraEventCallbacks(kCameraEventBeforeStandaloneRender, *this);
    GfxDevice& device = GetGfxDevice();
    const bool restore = (renderFlags & kRenderFlagDontRestoreRenderState) == 0;
    CameraManager* manager = GetCameraManagerPtr();
    Camera* previousCamera = manager != nullptr ? manager->GetCurrentCamera() : nullptr;
    Object* previousTexture = device.GetActiveRenderTexture();
    const RectInt previousViewport = device.GetViewport();
    const bool previousSRGBWrite = device.GetSRGBWrite();
    Matrix4x4f previousWorld, previousView, previousProjection;
    device.GetWorldMatrix(previousWorld);
    device.GetViewMatrix(previousView);
    device.GetProjectionMatrix(previousProjection);

    if (manager != nullptr)
        manager->SetCurrentCamera(this);
    if (m_ImplicitAspect)
        ResetAspect();
    CameraCullingResults results;
    Cull(results);
    const bool beganFrame = !device.IsInsideFrame();
    if (beganFrame)
    {
        device.BeginFrame();
        if (!GetGfxDeviceServices().IsValidState())
        {
            device.EndFrame();
            return;
        }
    }
    Render(results, GetShaderServices().GetGlobalProperties(), renderFlags | kRenderFlagStandalone);
    if (restore)
    {
        if (manager != nullptr)
            manager->SetCurrentCamera(previousCamera);
        if (previousCamera != nullptr)
            previousCamera->SetupRender(GetShaderServices().GetGlobalProperties(), 0);
        if (previousTexture == nullptr)
            MakeBackBufferActive(device);
        else
            GetTextureServices().SetActiveRenderTexture(previousTexture, 0, -1, 0);
        device.SetSRGBWrite(previousSRGBWrite);
        device.SetViewport(previousViewport);
        device.SetProjectionMatrix(previousProjection);
        device.SetViewMatrix(previousView);
        device.SetWorldMatrix(previousWorld);
        SetCameraClipPlanes(device);
    }
    if (beganFrame)
        device.EndFrame();
}

bool Camera::GetStereoEnabled() const
{
    return GetTargetTexture() == nullptr && GetScreenServices().IsStereoEnabled();
}
