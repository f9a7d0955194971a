// A camera's render: targets, clearing, the per-render setup with its shader
// values, and the render itself with its callbacks.
#include "Runtime/Camera/Camera.h"

#include <cmath>
#include "Runtime/Camera/CameraEventHooks.h"
#include "Runtime/Camera/CameraManager.h"
#include "Runtime/Camera/LightSprites.h"
#include "Runtime/Camera/CameraUtil.h"
#include "Runtime/Camera/ImageFilters.h"
#include "Runtime/Camera/RenderLoop.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Managers/ColorSpace.h"
#include "Runtime/Core/Math/Vector4.h"
#include "Runtime/Core/Messages/EngineMessages.h"
#include "Runtime/Core/Messages/MessageDescriptor.h"
#include "Runtime/Core/Objects/ClassIDs.h"
#include "Runtime/Core/Services/GfxDeviceServices.h"
#include "Runtime/Core/Services/PreRenderUpdates.h"
#include "Runtime/Core/Services/RenderSettingsServices.h"
#include "Runtime/Core/Services/ScreenServices.h"
#include "Runtime/Core/Services/ScriptingServices.h"
#include "Runtime/Core/Services/ShaderServices.h"
#include "Runtime/Core/Services/TextureServices.h"
#include "Runtime/GfxDevice/Shaders/BuiltinShaderParams.h"
#include "Runtime/GfxDevice/Device/GfxDevice.h"
#include "Runtime/GfxDevice/Device/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/Device/GfxDeviceTypes.h"
#include "Runtime/GfxDevice/Device/GpuCapabilities.h"
#include "Runtime/GfxDevice/Commands/RenderingCommandBuffer.h"
#include "Runtime/GfxDevice/Shaders/ShaderPropertyName.h"
#include "Runtime/GfxDevice/Formats/TextureFormat.h"
#include "Runtime/Scene/GameObject/GameObject.h"
#include "Runtime/Scene/Managers/TimeManager.h"

namespace
{
// Skybox, solid color and any unlisted flag value share the default case, so Clear lays the
// background color down for a skybox camera as well.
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
    // Quality values 0 and 1 both count as no multisampling, hence the test against 1.
    return GetGraphicsCaps().hasMultiSample && qualityAntiAliasing > 1 && !GetGraphicsCaps().hasMultiSampleAutoResolve;
}

// Both pointers are dereferenced, so callers test for null first.
bool SameSize(const RenderSurfaceBase* a, const RenderSurfaceBase* b)
{
    return a->width == b->width && a->height == b->height;
}

// The device and render-manager state a standalone or cube-map render puts back.
struct CameraRenderOldState
{
    RectInt viewport;
    Camera* camera;
    Object* renderTexture; // null: the back buffer
    bool sRGBWrite;
    Matrix4x4f world, view, projection;

    // Must run before the new camera is made current; otherwise the state saved would name that
    // camera as the one to go back to.
    void Save(GfxDevice& device)
    {
        CameraManager* manager = GetCameraManagerPtr();
        viewport = device.GetViewport();
        camera = manager != nullptr ? manager->GetCurrentCamera() : nullptr;
        renderTexture = device.GetActiveRenderTexture();
        sRGBWrite = device.GetSRGBWrite();
        device.GetWorldMatrix(world);
        device.GetViewMatrix(view);
        device.GetProjectionMatrix(projection);
    }

    // The order matters. The old camera's SetupRender overwrites the device's view and projection
    // and the shader values, so the saved target, viewport and matrices are written after it and
    // win.
    void Restore(GfxDevice& device, Glintor::PropertySheet* passContext) const
    {
        if (CameraManager* manager = GetCameraManagerPtr())
            manager->SetCurrentCamera(camera);
        // Flags of 0 refresh the old camera's matrices and shader values without binding its
        // targets or preparing its image filters.
        if (camera != nullptr)
            camera->SetupRender(passContext, 0);
        if (renderTexture == nullptr)
            MakeBackBufferActive(device);
        else
            GetTextureServices().SetActiveRenderTexture(renderTexture, 0, -1, 0);
        device.SetSRGBWrite(sRGBWrite);
        device.SetViewport(viewport);
        device.SetProjectionMatrix(projection);
        device.SetViewMatrix(view);
        device.SetWorldMatrix(world);
        SetCameraClipPlanes(device);
    }
};

// Rows x, y and z of each cube face's rotation.
const float kCubemapFaceRotations[6][3][3] = {
    {{0, 0, -1}, {0, -1, 0}, {-1, 0, 0}}, // +X
    {{0, 0, 1}, {0, -1, 0}, {1, 0, 0}},   // -X
    {{1, 0, 0}, {0, 0, 1}, {0, -1, 0}},   // +Y
    {{1, 0, 0}, {0, 0, -1}, {0, 1, 0}},   // -Y
    {{1, 0, 0}, {0, -1, 0}, {0, 0, -1}},  // +Z
    {{-1, 0, 0}, {0, -1, 0}, {0, 0, 1}},  // -Z
};

// The face's rotation times a translation by minus the camera position.
Matrix4x4f CubemapFaceWorldToCamera(int face, const Vector3f& position)
{
    // Matrices are column-major: element (row, column) sits at column * 4 + row, and the
    // translation at 12 to 14. For face 0 and a camera at (5, 0, 0), the z row (-1, 0, 0) gives a
    // translation of 5, so the world point (6, 0, 0) lands at z = -6 + 5 = -1, one unit ahead of
    // the camera.
    const float(&rows)[3][3] = kCubemapFaceRotations[face];
    Matrix4x4f m;
    m.SetIdentity();
    const float p[3] = {position.x, position.y, position.z};
    for (int row = 0; row < 3; ++row)
    {
        float translation = 0.0f;
        for (int column = 0; column < 3; ++column)
        {
            m[column * 4 + row] = rows[row][column];
            translation -= rows[row][column] * p[column];
        }
        m[12 + row] = translation;
    }
    return m;
}

// A frame begun for a render outside the player loop; false (with the frame
// ended again) when the device is lost.
bool BeginStandaloneFrame(GfxDevice& device, bool& outBegan)
{
    // outBegan tells the caller whether it owns the frame and has to end it. Inside a frame that
    // is already open the answer is false, and the device state is not asked about.
    outBegan = !device.IsInsideFrame();
    if (!outBegan)
        return true;
    device.BeginFrame();
    if (GetGfxDeviceServices().IsValidState())
        return true;
    device.EndFrame();
    // Cleared again so that a caller who fails here does not end the frame a second time.
    outBegan = false;
    return false;
}
}

// --- Targets --------------------------------------------------------------------------------------

bool Camera::DrawsToScreen() const
{
    // Two tests are needed because SetTargetBuffers leaves m_TargetTexture at id 0 and records its
    // render texture only in m_TargetBuffersRenderTextureID.
    return m_TargetTexture.IsNull() && m_TargetBuffersRenderTextureID == 0;
}

// Null selects the back buffer. Without a graphics device the surfaces stay null but the target is
// still recorded. Passing no buffers texture on to SetTargetSurfaces also undoes an earlier
// SetTargetBuffers.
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

// The one place where the target fields change together: it stores them, refreshes the aspect and
// moves the camera between the manager's lists. RenderToCubemap deliberately bypasses it.
void Camera::SetTargetSurfaces(int textureInstanceID, int count, RenderSurfaceBase* const* colors, RenderSurfaceBase* depth,
                               Object* buffersRenderTexture)
{
    if (count < 1 || count > kMaxCameraColorTargets)
        return;
    // A repeated non-zero id is enough to know nothing changed. Id 0 is shared by the back buffer
    // and by explicit buffers, so there the count and each surface have to be compared as well.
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
    // Both answers are taken before the fields below change, since DrawsToScreen reads those
    // fields and removing the camera can change which one is current.
    const bool wasCurrent = manager != nullptr && manager->GetCurrentCamera() == this;
    const bool wasOnScreen = DrawsToScreen();

    m_TargetTexture = PPtr<RenderTexture>(textureInstanceID);
    m_TargetColorBufferCount = count;
    // Slots past the count are nulled, so going from two targets to one leaves no old surface in
    // slot 1.
    for (int i = 0; i < kMaxCameraColorTargets; ++i)
        m_TargetColorBuffers[i] = i < count ? colors[i] : nullptr;
    m_TargetDepthBuffer = depth;
    m_TargetBuffersRenderTextureID = buffersRenderTexture != nullptr ? buffersRenderTexture->GetInstanceID() : 0;
    // Only an implicit aspect follows the new target; one that was set explicitly is kept.
    if (m_ImplicitAspect)
        ResetAspect();

    if (manager != nullptr && IsAddedToManager())
    {
        // Moves between the on-screen and off-screen lists. Removing the current camera hands "current" to an
        // on-screen one; an off-screen camera that stays off-screen takes it back.
        manager->RemoveCamera(*this);
        manager->AddCamera(*this);
        if (wasCurrent && !wasOnScreen && (textureInstanceID != 0 || buffersRenderTexture != nullptr))
            manager->SetCurrentCamera(this);
    }
}

// Every check runs before SetTargetSurfaces, so a refused call returns false with the camera's
// targets unchanged.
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
    // A handle without a surface stands for the back buffer. The result can still be null when
    // there is no device, which the size checks below refuse.
    for (int i = 0; i < count; ++i)
        colorSurfaces[i] = colors[i].surface != nullptr ? colors[i].surface : backColor;
    RenderSurfaceBase* depthSurface = depth.surface != nullptr ? depth.surface : backDepth;

    Object* firstTexture = Object::IDToPointer(colors[0].renderTextureInstanceID);
    Object* depthTexture = Object::IDToPointer(depth.renderTextureInstanceID);
    // Each buffer is compared with the first, so the loop starts at 1. Color 0 from a render
    // texture with color 1 from the screen is refused, and so is the reverse.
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
    // Starts at 0 so that a null first surface is caught before the later ones are measured
    // against it.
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
    // The texture id is 0 because the camera has surfaces rather than a target texture. The first
    // color's texture, null for the screen, stands for the whole set.
    SetTargetSurfaces(0, count, colorSurfaces, depthSurface, firstTexture);
    return true;
}

// Binds what m_CurrentTargetTexture names or, when that is null, the camera's own stored surfaces.
// Returns whether color 0 is the back buffer, which SetupRender needs to choose the viewport.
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
        setup.colorCount = GetCameraTargetColorBufferCount(*this);
        for (int i = 0; i < setup.colorCount; ++i)
            setup.color[i] = GetCameraTargetColorBuffer(*this, i);
        setup.depth = GetCameraTargetDepthBuffer(*this);
        // With explicit buffers the texture that owns them becomes the current target. It differs
        // from GetTargetTexture, so GetRenderTargetRect then reports that texture's full size.
        m_CurrentTargetTexture = Object::IDToPointer(m_TargetBuffersRenderTextureID);
    }
    // Surfaces are bound on the device directly; the active render texture
    // is what the flips and half-texel offsets read.
    if (setup.color[0] != nullptr || setup.depth != nullptr)
        device.SetRenderTargets(setup);
    device.SetActiveRenderTexture(m_CurrentTargetTexture);
    return setup.color[0] != nullptr && setup.color[0]->backBuffer;
}

// With onlyColor the depth and stencil bits are masked off. A depth-only camera then has no bits
// left and nothing is cleared.
void Camera::Clear(bool onlyColor)
{
    uint32_t bits = CameraClearBits(m_ClearFlags);
    if (onlyColor)
        bits &= kGfxClearColor;
    if (bits == 0)
        return;
    const Rectf rect = GetRenderTargetRect();
    ColorRGBAf color = m_BackGroundColor;
    // The background color is held as a gamma value, so linear rendering has to convert it before
    // it is written to the target.
    if (GetActiveColorSpace() == kLinearColorSpace)
        color = GammaToLinearSpace(color);
    // The clear is limited to the camera's rectangle, so cameras sharing one target do not wipe
    // each other's area.
    ClearScissorRect(GetGfxDevice(), bits, rect, color.GetPtr());
}

// --- Render setup ---------------------------------------------------------------------------------

bool Camera::NeedsRenderIntoTexture() const
{
    // The order of the tests decides. Pre-pass and deferred need a texture whatever else is set;
    // after them, a usable multisampled back buffer rules one out even when after-opaque filters
    // exist; only then do those filters count.
    const int path = CalculateRenderingPath();
    if (path == kRenderPathPrePass || path == kRenderPathDeferred)
        return true;
    if (MultisampledBackBufferUsable(GetRenderSettingsServices().GetAntiAliasing()))
        return false;
    return !m_RenderLoop->GetImageFilters().GetAfterOpaqueFilters().empty();
}

bool Camera::CanRenderDirectlyToTargets(bool needsRenderIntoTexture) const
{
    // Drawing directly is possible only when color 0 is the back buffer and no target texture is
    // set.
    const RenderSurfaceBase* color = GetCameraTargetColorBuffer(*this, 0);
    if (needsRenderIntoTexture || GetTargetTexture() != nullptr || color == nullptr || !color->backBuffer)
        return false;
    if (MultisampledBackBufferUsable(GetRenderSettingsServices().GetAntiAliasing()))
        return true;
    // Without multisampling, only cameras that keep the existing color draw directly, straight
    // over what is on screen. Skybox and solid color cameras go to the image filters for a target
    // instead.
    return m_ClearFlags != kCameraClearSkybox && m_ClearFlags != kCameraClearSolidColor;
}

int Camera::GetTargetAntiAliasing() const
{
    // Deferred and pre-pass lighting cannot read multisampled buffers.
    Object* texture = GetTargetTexture();
    const int path = CalculateRenderingPath();
    // 1 means a single sample per pixel. It is also the answer for a camera without a target
    // texture.
    if (texture == nullptr || !GetGraphicsCaps().hasMultiSample || path == kRenderPathPrePass ||
        path == kRenderPathDeferred)
        return 1;
    return GetTextureServices().GetRenderTextureAntiAliasing(*texture);
}

Rectf Camera::GetRenderTargetRect() const
{
    // An intermediate texture is used from its own corner, not at the camera's place on the
    // screen. If the pixel rect is (100, 50, 320, 240) and the intermediate is 320 by 240, the
    // result is (0, 0, 320, 240). The camera's own texture keeps the pixel rect.
    if (m_CurrentTargetTexture != nullptr && m_CurrentTargetTexture != GetTargetTexture())
    {
        RenderSurfaceBase* color = nullptr;
        RenderSurfaceBase* depth = nullptr;
        if (GetTextureServices().GetRenderTextureSurfaces(*m_CurrentTargetTexture, color, depth) && color != nullptr)
            return Rectf(0.0f, 0.0f, static_cast<float>(color->width), static_cast<float>(color->height));
    }
    return GetPixelRect(false);
}

// Chooses the target, optionally binds it, then sets the matrices and shader values. Which parts
// run depends on renderFlags, so Render, SetupCurrent and CameraRenderOldState::Restore can share
// it.
void Camera::SetupRender(Glintor::PropertySheet* passContext, int renderFlags)
{
    GfxDevice& device = GetGfxDevice();
    m_UsingHDR = CalculateUsingHDR();
    SetCameraKeywordEnabled(kCameraKeywordHDR, m_UsingHDR);
    SetCameraKeywordEnabled(kCameraKeywordColorSpaceGamma, GetActiveColorSpace() != 1);

    const bool needsRT = NeedsRenderIntoTexture();
    ImageFilters& filters = m_RenderLoop->GetImageFilters();
    // Render adds this flag itself; SetupCurrent and Restore do not, so setting a camera up again
    // in the middle of a render leaves the prepared filter chain alone.
    if (renderFlags & kRenderFlagPrepareImageFilters)
        filters.Prepare(needsRT, m_UsingHDR, GetTargetAntiAliasing());
    // Null has a meaning from here on: SetActiveTargets then uses the camera's own stored
    // surfaces. The value from an earlier render must therefore go before a new target is chosen.
    m_CurrentTargetTexture = nullptr;
    if (!CanRenderDirectlyToTargets(needsRT))
    {
        if (renderFlags & kRenderFlagRenderToFinalTarget)
            m_CurrentTargetTexture = filters.GetFinalTarget();
        else
        {
            m_CurrentTargetTexture = filters.GetSceneTarget();
            // A camera that clears nothing draws over what its texture already holds.
            Object* own = GetTargetTexture();
            if (m_CurrentTargetTexture != nullptr && own != nullptr &&
                (m_ClearFlags == kCameraClearDepthOnly || m_ClearFlags == kCameraClearNothing))
                GetTextureServices().Blit(own, m_CurrentTargetTexture, nullptr, -1);
        }
        // The filters may offer no target, in which case the camera's own texture is used. If that
        // is null too, the stored surfaces apply.
        if (m_CurrentTargetTexture == nullptr)
            m_CurrentTargetTexture = GetTargetTexture();
    }

    const RectInt pixelRect = RoundRectToPixels(GetPixelRect(false));
    // Published whether or not a target gets bound below.
    if (GetCameraManagerPtr() != nullptr)
        GetCameraManager().SetCurrentPixelRect(pixelRect);

    if (renderFlags & kRenderFlagSetRenderTarget)
    {
        // Only display 0 exists here: nothing to switch to.
        if (m_CurrentTargetTexture != nullptr)
        {
            // The surfaces are fetched only to see whether they exist. A texture without any is
            // dropped here, so SetActiveTargets falls back to the stored surfaces.
            RenderSurfaceBase* color = nullptr;
            RenderSurfaceBase* depth = nullptr;
            if (!GetTextureServices().GetRenderTextureSurfaces(*m_CurrentTargetTexture, color, depth))
                m_CurrentTargetTexture = nullptr;
        }
        // Has to come before the viewport: it may change m_CurrentTargetTexture, which
        // GetRenderTargetRect reads, and the flip below depends on the target that is active.
        const bool onBackBuffer = SetActiveTargets();
        if (m_TargetDisplay == 0)
        {
            RectInt viewport = onBackBuffer ? pixelRect : RoundRectToPixels(GetRenderTargetRect());
            FlipRectForRenderTarget(device, viewport);
            device.SetViewport(viewport);
        }
    }
    // Set after the target is bound, because SetCameraShaderProps reads the device's projection
    // flip and that depends on the active target.
    device.SetProjectionMatrix(GetProjectionMatrix());
    device.SetViewMatrix(GetWorldToCameraMatrix());
    SetCameraShaderProps(passContext);
}

// Makes this the current camera and binds its target, but draws and clears nothing and does not
// prepare the image filters.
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

    // The shaders get a camera space with z negated, so a point at z = -5 in the view matrix comes
    // out at +5. The device keeps the unflipped matrix that SetupRender gave it.
    Matrix4x4f flip;
    flip.SetScale(Vector3f(1.0f, 1.0f, -1.0f));
    Matrix4x4f worldToCamera;
    MultiplyMatrices4x4(flip, GetWorldToCameraMatrix(), worldToCamera);
    Matrix4x4f cameraToWorld;
    // The camera's matrix is a rigid move with a flip, which always inverts.
    (void)InvertMatrix3x4(worldToCamera, cameraToWorld);
    values.SetMatrix(kShaderMatWorldToCamera, worldToCamera);
    values.SetMatrix(kShaderMatCameraToWorld, cameraToWorld);

    Matrix4x4f rotation = worldToCamera;
    // The translation is dropped because reflection vectors are directions: they turn with the
    // camera but do not move with it.
    rotation[12] = rotation[13] = rotation[14] = 0.0f;
    Matrix4x4f flipY;
    flipY.SetScale(Vector3f(1.0f, -1.0f, 1.0f));
    Matrix4x4f reflection;
    MultiplyMatrices4x4(rotation, flipY, reflection);
    // The name is interned once, on the first call, and its id reused for later renders.
    static const int s_ReflectionName = FastPropertyName::Intern("_Reflection");
    GetShaderServices().SetPropertyMatrix(passContext, s_ReflectionName, reflection.GetPtr());

    SetCameraClipPlanes(device);

    const float zNear = GetProjectionNear();
    const float zFar = GetProjectionFar();
    // A zero plane distance would divide by zero, so 1 stands in for its reciprocal.
    const float invNear = zNear != 0.0f ? 1.0f / zNear : 1.0f;
    const float invFar = zFar != 0.0f ? 1.0f / zFar : 1.0f;
    const float projectionFlip = device.GetInvertProjection() ? -1.0f : 1.0f;
    // The first component carries the sign of the projection flip, so a shader can undo it.
    values.SetVector(kShaderVecProjectionParams, Vector4f(projectionFlip, zNear, zFar, invFar));

    const Rectf screen = GetPixelRect(true);
    // The last two components are one plus the size of a pixel: a width of 1920 gives 1 + 1/1920,
    // about 1.00052.
    values.SetVector(kShaderVecScreenParams,
                     Vector4f(screen.width, screen.height, 1.0f + 1.0f / screen.width, 1.0f + 1.0f / screen.height));

    // These values let a shader turn a depth d into linear depth as 1 / (x * d + y). With near 1
    // and far 100 the vector is (-99, 100, -0.99, 1): d = 0 gives 1/100, the near plane as a
    // fraction of far, and d = 1 gives 1/1, the far plane.
    const float farOverNear = zFar * invNear;
    values.SetVector(kShaderVecZBufferParams,
                     Vector4f(1.0f - farOverNear, farOverNear, (1.0f - farOverNear) * invFar, farOverNear * invFar));

    const Matrix4x4f& projection = GetProjectionMatrix();
    // Elements 3, 7, 11 and 15 are the matrix's bottom row, and (0, 0, 0, 1) there means no
    // perspective divide. Reading the matrix rather than a camera setting also covers a projection
    // set by a script.
    const bool orthographic = projection[3] == 0.0f && projection[7] == 0.0f && projection[11] == 0.0f &&
                              projection[15] == 1.0f;
    values.SetVector(kShaderVecOrthoParams,
                     Vector4f(m_OrthographicSize * m_Aspect, m_OrthographicSize, 0.0f, orthographic ? 1.0f : 0.0f));

    values.SetMatrix(kShaderMatCameraProjection, projection);
    Matrix4x4f inverseProjection;
    // A singular projection a script set hands the shaders zeros, as every device does for a singular matrix.
    (void)Matrix4x4f::Invert(projection, inverseProjection);
    values.SetMatrix(kShaderMatCameraInvProjection, inverseProjection);
}

// --- Rendering ------------------------------------------------------------------------------------

EngineHookSlot<CameraSceneCullFunction>& GetCameraSceneCullHook()
{
    // Scene culling is plugged in through this slot. When it is empty, CustomCull still marks its
    // results valid but adds no scene output.
    static EngineHookSlot<CameraSceneCullFunction> s_CullHook("CameraSceneCull");
    return s_CullHook;
}

EngineHookSlot<CameraSceneCullRelease>& GetCameraSceneCullReleaseHook()
{
    // The counterpart of the cull hook: it frees what that hook returned.
    static EngineHookSlot<CameraSceneCullRelease> s_ReleaseHook("CameraSceneCullRelease");
    return s_ReleaseHook;
}

CameraCullingResults::~CameraCullingResults()
{
    // The results own the cull hook's output until they are destroyed, so they have to outlive the
    // Render call that uses them.
    if (CameraSceneCullRelease release = sceneOutput != nullptr ? GetCameraSceneCullReleaseHook().Get() : nullptr)
        release(sceneOutput);
}

void Camera::Cull(CameraCullingResults& results)
{
    CameraCullingParameters parameters;
    // The force flag is left out, so an inactive or disabled camera ends up with invalid results,
    // which Render refuses. StandaloneCull sets the flag and culls such a camera anyway.
    parameters.cullFlags = kCullFlagNeedsLighting | (m_OcclusionCulling ? kCullFlagOcclusionCull : 0);
    CustomCull(parameters, results);
}

void Camera::StandaloneCull(int replacementShader, const char* replacementTag, CameraCullingResults& results)
{
    CameraCullingParameters parameters;
    parameters.replacementShader = replacementShader;
    parameters.replacementTag = replacementTag != nullptr ? replacementTag : "";
    parameters.cullFlags = kCullFlagForceEvenIfCameraIsNotActive | kCullFlagNeedsLighting |
                           (m_OcclusionCulling ? kCullFlagOcclusionCull : 0);
    CustomCull(parameters, results);
}

void Camera::CustomCull(const CameraCullingParameters& parameters, CameraCullingResults& results)
{
    // Set first so that each early return below leaves results that Render will not draw.
    results.isValid = false;
    if (m_IsCulling)
    {
        ReportMessageAtLine("Recursive culling with the same camera is not possible.", kLogModeError, __LINE__,
                            GetInstanceID());
        return;
    }
    if (!IsValidToRender())
        return;
    // The callbacks may change the camera, disable it or render it themselves.
    Orvix::GameObject* go = GetGameObjectPtr();
    if (go != nullptr)
    {
        MessageData data;
        go->SendMessageAny(kOnPreCull, data);
        GetScriptingServices().FireCameraCallback(kScriptingCameraPreCull, *this);
    }
    // Fetched again because a pre-cull callback may have changed or removed the object. The
    // activity test also comes after the callbacks, so one that disables the camera stops this
    // cull.
    go = GetGameObjectPtr();
    const bool active = go != nullptr && go->IsActiveInHierarchy() && GetEnabled();
    if (!active && (parameters.cullFlags & kCullFlagForceEvenIfCameraIsNotActive) == 0)
        return;
    // Raised only after the callbacks, which may therefore cull this camera themselves. What the
    // guard above refuses is a cull of the same camera started from inside the cull hook.
    m_IsCulling = true;
    // The path is fixed here and travels with the results, so DoRender draws with the path that
    // was culled for, even if the camera's settings change in between.
    results.renderingPath = CalculateRenderingPath();
    // A replacement shader passed by the caller wins over the one set on the camera.
    if (parameters.replacementShader != 0)
    {
        results.shaderReplace.shaderInstanceID = parameters.replacementShader;
        results.shaderReplace.tag = EngineString(parameters.replacementTag);
    }
    else if (m_ReplacementShader != 0)
    {
        results.shaderReplace.shaderInstanceID = m_ReplacementShader;
        results.shaderReplace.tag = m_ReplacementTag;
    }
    if (CameraSceneCullFunction cull = GetCameraSceneCullHook().Get())
        results.sceneOutput = cull(*this, parameters.cullFlags, results.sceneOutput);
    results.isValid = true;
    m_IsCulling = false;
}

// Draws one culled view: pre-render callbacks, depth textures, target setup, the scene, flares,
// image filters, then the GUI event and the last command buffers. The results must come from a
// cull of this same camera.
void Camera::Render(CameraCullingResults& results, Glintor::PropertySheet* passContext, int renderFlags)
{
    if (!IsValidToRender() || !results.isValid || !IsGfxDevicePresent())
        return;
    // A nested render would overwrite m_CurrentTargetTexture and the filter chain while the outer
    // one still uses them.
    if (m_IsRendering)
    {
        ReportMessageAtLine("Attempting to render from a camera that is currently rendering. Create a copy of the camera "
                            "(Camera.CopyFrom) if you wish to do this.",
                            kLogModeError, __LINE__, GetInstanceID());
        return;
    }
    GfxDevice& device = GetGfxDevice();
    // Standalone and cube-map renders arrive with a frame already open, so this serves the other
    // callers.
    if (!device.IsInsideFrame())
        device.BeginFrame();
    m_IsRendering = true;

    const Vector3f position = GetPosition();
    const TimeManager* time = GetTimeManagerPtr();
    const float delta = time != nullptr ? time->GetDeltaTime() : 0.0f;
    // Velocity is distance over time: moving 0.5 units in 0.02 seconds gives 0.5 * 50 = 25 units
    // per second. When the time step is almost zero, as when paused, the factor is 1 and the
    // velocity is just the distance moved.
    const float invDelta = delta > 0.00001f ? 1.0f / delta : 1.0f;
    m_Velocity = (position - m_LastPosition) * invDelta;
    m_LastPosition = position;

    // Done before the callbacks so that they already see this camera as the current one.
    if (GetCameraManagerPtr() != nullptr)
        GetCameraManager().SetCurrentCamera(this);
    RunCameraEventCallbacks(kCameraEventBeforeCameraRender, *this);
    if ((renderFlags & kRenderFlagNoCameraCallbacks) == 0 && GetGameObjectPtr() != nullptr)
    {
        MessageData data;
        GetGameObject().SendMessageAny(kOnPreRender, data);
        GetScriptingServices().FireCameraCallback(kScriptingCameraPreRender, *this);
    }

    // Comes before SetupRender, so the target, viewport and matrices the scene needs are set after
    // the depth pass has used the device.
    RenderDepthTextures(results, passContext);
    SetupRender(passContext, renderFlags | kRenderFlagPrepareImageFilters);
    DoRender(results, nullptr, renderFlags);
    if (results.shaderReplace.shaderInstanceID == 0)
        RunCameraEventCallbacks(kCameraEventAfterRenderLoop, *this);

    // A standalone render runs the later layers even for a disabled camera. In an ordinary render
    // the enabled state is read after the scene is drawn, so a callback that disables the camera
    // also skips them.
    const bool runsPostLayers = (renderFlags & kRenderFlagStandalone) != 0 || GetEnabled();
    // A replacement render draws no flares and no OnRenderObject.
    if (runsPostLayers && results.shaderReplace.shaderInstanceID == 0)
    {
        GetLightSpriteRegistry().RenderFlares(*this);
        GetScriptingServices().InvokeOnRenderObjectCallbacks();
    }
    // Still rendering while the filters run: a filter rendering this camera
    // again is refused rather than re-preparing the chain it is part of.
    if (runsPostLayers)
        RenderImageFilters(*m_RenderLoop, GetTargetTexture(), false);
    // The filters have written their result, so what follows belongs on the camera's own texture,
    // not on an intermediate one.
    m_CurrentTargetTexture = GetTargetTexture();
    m_IsRendering = false;
    // The GUI goes over the finished, filtered image.
    if (runsPostLayers && (renderFlags & kRenderFlagNoCameraCallbacks) == 0 &&
        results.shaderReplace.shaderInstanceID == 0)
        RunCameraEventCallbacks(kCameraEventAfterImageFilters, *this);
    if (runsPostLayers)
        m_CommandBuffers->Execute(kCameraEventAfterEverything, passContext);
    // RenderStereo sets this flag for the first eye, because the second eye still needs the same
    // renderers.
    if ((renderFlags & kRenderFlagKeepIntermediateRenderers) == 0)
        RunCameraEventCallbacks(kCameraEventReleaseIntermediateRenderers, *this);
    GetShaderServices().ReleaseGrabTextures();
    CleanupAfterRendering();
}

void Camera::DoRender(CameraCullingResults& results, CustomRenderFunction customRender, int renderFlags)
{
    // Asked again because the pre-render callbacks have run since Render made the same test.
    if (!IsValidToRender())
        return;
    // A custom function replaces the scene loop only; the events, callbacks and state reset below
    // still run. Render passes null here.
    if (customRender != nullptr)
        customRender(*this, *m_RenderLoop, results);
    else
        DoRenderLoop(*m_RenderLoop, results.renderingPath, results, false);
    RunCameraEventCallbacks(kCameraEventAfterSceneRender, *this);
    if ((renderFlags & kRenderFlagNoCameraCallbacks) == 0 && GetGameObjectPtr() != nullptr)
    {
        MessageData data;
        GetGameObject().SendMessageAny(kOnPostRender, data);
        GetScriptingServices().FireCameraCallback(kScriptingCameraPostRender, *this);
    }
    // Puts the winding back to normal, so a mirrored object drawn last does not affect what is
    // drawn next.
    GetGfxDevice().SetMirroredWinding(false);
    GetShaderServices().ProcessDeferredShaderChanges();
}

// Renders the camera on request, outside its regular turn and even if it is disabled. Unless the
// caller asks otherwise, the previous camera, target and device state are put back afterwards.
void Camera::StandaloneRender(int renderFlags, int replacementShader, const char* replacementTag)
{
    if (!IsGfxDevicePresent())
        return;
    RunPreRenderUpdates();
    RunCameraEventCallbacks(kCameraEventBeforeStandaloneRender, *this);
    GfxDevice& device = GetGfxDevice();
    const bool restore = (renderFlags & kRenderFlagDontRestoreRenderState) == 0;
    // Filled in only when restoring was asked for, so it must not be read otherwise.
    CameraRenderOldState oldState;
    if (restore)
        oldState.Save(device);

    if (CameraManager* manager = GetCameraManagerPtr())
        manager->SetCurrentCamera(this);
    // Done before culling, which depends on the projection and so on the aspect.
    if (m_ImplicitAspect)
        ResetAspect();
    CameraCullingResults results;
    StandaloneCull(replacementShader, replacementTag, results);
    bool beganFrame = false;
    if (!BeginStandaloneFrame(device, beganFrame))
        return;
    // A replacement render runs none of the camera's script callbacks.
    const int flags = renderFlags | kRenderFlagStandalone | (replacementShader != 0 ? kRenderFlagNoCameraCallbacks : 0);
    Render(results, GetShaderServices().GetGlobalProperties(), flags);
    // Restored while the frame is still open, since this sets up the old camera and rebinds its
    // target.
    if (restore)
        oldState.Restore(device, GetShaderServices().GetGlobalProperties());
    // A frame that was already open belongs to the caller and is left open.
    if (beganFrame)
        device.EndFrame();
}

// Renders the faces chosen by faceMask one after another into a square temporary texture and
// copies each into the cube map. The argument checks come first and return false before any camera
// or device state has been changed.
bool Camera::RenderToCubemap(Object* texture, int faceMask)
{
    const bool isCubemap = texture != nullptr && texture->IsDerivedFrom(ClassID_Cubemap);
    if (!isCubemap && !IsRenderTextureObject(texture))
    {
        ErrorStringWithContext("A valid Cubemap texture or render texture must be provided", GetInstanceID());
        return false;
    }
    CubemapTargetInfo info;
    const bool known = GetTextureServices().GetCubemapTargetInfo(*texture, info);
    // A render texture passes only if its dimension is known to be a cube.
    if (!isCubemap && (!known || info.dimension != kTexDimCUBE))
    {
        ErrorStringWithContext("Render texture must be a cubemap", GetInstanceID());
        return false;
    }
    if (isCubemap && (!known || !info.readable))
    {
        ErrorString("Unable to render to cubemap, make sure it's marked as'Readable'");
        return false;
    }
    if (isCubemap && info.imageFormat != -1 && info.imageFormat != Orvix::kTexFormatRGB24 &&
        info.imageFormat != Orvix::kTexFormatARGB32)
    {
        ErrorStringWithContext("Unsupported cubemap format - needs to be ARGB32 or RGB24", GetInstanceID());
        return false;
    }
    if (!IsGfxDevicePresent() || !GetGraphicsCaps().hasRenderToTexture || !GetGraphicsCaps().hasRenderToCubemap)
        return false;
    GfxDevice& device = GetGfxDevice();
    // A Cubemap gets its pixels by reading the temporary back, so the device's default format will
    // do. A render texture is filled by a blit, so the temporary takes the same color format.
    const int colorFormat = isCubemap ? device.GetDefaultRTFormat() : info.colorFormat;
    bool beganFrame = false;
    if (!BeginStandaloneFrame(device, beganFrame))
        return false;

    RunPreRenderUpdates();
    TextureServices& textures = GetTextureServices();
    const int size = info.width;
    // One temporary serves all six faces, so each face has to be copied out before the next is
    // drawn.
    Object* temporary = textures.AcquireTemporaryRenderTexture(size, size, 2, colorFormat, 0, 0, 1);
    if (temporary == nullptr)
    {
        ErrorStringWithContext("Error while rendering to cubemap - failed to get temporary render texture",
                               GetInstanceID());
        if (beganFrame)
            device.EndFrame();
        return false;
    }

    CameraRenderOldState oldState;
    oldState.Save(device);
    if (CameraManager* manager = GetCameraManagerPtr())
        manager->SetCurrentCamera(this);
    // The fields are swapped directly: the camera keeps its place in the render manager's lists.
    const PPtr<RenderTexture> savedTarget = m_TargetTexture;
    const bool savedImplicitAspect = m_ImplicitAspect;
    const float savedFov = m_FieldOfView;
    const float savedAspect = m_Aspect;
    const int savedPath = m_RenderingPath;
    m_TargetTexture = PPtr<RenderTexture>(temporary->GetInstanceID());
    // Made explicit so that an aspect reset during the faces cannot replace the square one. At 90
    // degrees the half angle is 45 and its tangent 1, so with aspect 1 each view ends exactly
    // where its neighbours begin.
    m_ImplicitAspect = false;
    m_FieldOfView = 90.0f;
    m_Aspect = 1.0f;
    MarkProjectionDirty();
    // Paths numbered above forward are lowered to it for this render; the others stay as they are.
    // The camera's own setting is put back after the loop.
    if (CalculateRenderingPath() > kRenderPathForward)
        m_RenderingPath = kRenderPathForward;
    // The face matrices are plain rotations, with determinant +1: the one for +Z is diagonal (1,
    // -1, -1). An ordinary view matrix includes a flip, so triangle winding comes out reversed
    // here and culling has to be inverted to match.
    device.SetInvertCulling(true);

    // Read once, so all faces share one centre even if a callback moves the camera between them.
    const Vector3f position = GetPosition();
    for (int face = 0; face < 6; ++face)
    {
        // Bit n selects face n, in the order of the rotation table: a mask of 5, binary 101,
        // renders +X and +Y.
        if ((faceMask & (1 << face)) == 0)
            continue;
        textures.SetActiveRenderTexture(temporary, 0, -1, 0);
        SetWorldToCameraMatrix(CubemapFaceWorldToCamera(face, position));
        // Each face looks another way and sees other objects, so it gets its own cull, freed at
        // the end of the pass.
        CameraCullingResults results;
        StandaloneCull(0, "", results);
        Render(results, GetShaderServices().GetGlobalProperties(), kRenderFlagStandalone | kRenderFlagSetRenderTarget);
        if (isCubemap)
            textures.ReadActivePixelsIntoCubemapFace(*texture, face, size);
        else
            textures.BlitIntoRenderTextureFace(*temporary, *texture, face);
    }

    ResetWorldToCameraMatrix();
    // Drops the projection built for 90 degrees. The saved field of view and aspect are back in
    // place before the next matrix is needed.
    MarkProjectionDirty();
    m_RenderingPath = savedPath;
    m_FieldOfView = savedFov;
    m_Aspect = savedAspect;
    m_ImplicitAspect = savedImplicitAspect;
    m_TargetTexture = savedTarget;
    // Comes after the fields are restored, because the old camera may be this very one and its
    // setup reads them.
    oldState.Restore(device, GetShaderServices().GetGlobalProperties());
    device.SetInvertCulling(false);
    textures.ReleaseTemporaryRenderTexture(temporary);
    // Runs once, after the last face has been read in.
    if (isCubemap)
        textures.FinishCubemapRender(*texture);
    if (beganFrame)
        device.EndFrame();
    return true;
}

bool Camera::GetStereoEnabled() const
{
    // A camera that draws into a texture is treated as mono whatever the screen does.
    return GetTargetTexture() == nullptr && GetScreenServices().IsStereoEnabled();
}

void CalculateStereoEyeMatrices(int eye, float separation, float convergence, float aspect, float fieldOfView,
                                const Matrix4x4f& view, const Matrix4x4f& projection, Matrix4x4f& outView,
                                Matrix4x4f& outProjection)
{
    // Eye 0 gives -1 and eye 1 gives +1, so the two eyes move in opposite directions. With a
    // separation of 0.06, the view's x translation changes by -0.03 for eye 0 and +0.03 for eye 1.
    const float s = static_cast<float>(2 * eye - 1);
    // The field of view is in degrees, hence the conversion: 90 degrees gives tan(45 degrees) = 1.
    const float t = std::tan(fieldOfView * 0.5f * 3.14159265f / 180.0f);
    outView = view;
    outView.m_Data[12] += s * separation / 2.0f;
    outProjection = projection;
    // Element 8 skews the view sideways without turning it. Convergence, aspect and t are divisors
    // here, so none of them may be zero.
    outProjection.m_Data[8] += -s * (separation / 2.0f) / (convergence * aspect * t);
}

void Camera::RenderStereo(int renderFlags)
{
    // Copies, not references: the setters below overwrite the camera's matrices, and both eyes
    // have to be derived from the same originals.
    const Matrix4x4f view = GetWorldToCameraMatrix();
    const Matrix4x4f projection = GetProjectionMatrix();
    const bool implicitView = m_ImplicitWorldToCameraMatrix;
    const bool implicitProjection = m_ImplicitProjectionMatrix;
    const bool implicitNonOblique = m_ImplicitNonObliqueProjection;
    Matrix4x4f eyeView[2], eyeProjection[2];
    CameraCullingResults results[2];
    // Both eyes are culled before either is drawn, so the pre-cull callbacks for both run ahead of
    // any rendering.
    for (int eye = 0; eye < 2; ++eye)
    {
        CalculateStereoEyeMatrices(eye, m_StereoSeparation, m_StereoConvergence, GetAspect(), m_FieldOfView, view,
                                   projection, eyeView[eye], eyeProjection[eye]);
        SetWorldToCameraMatrix(eyeView[eye]);
        SetProjectionMatrix(eyeProjection[eye]);
        Cull(results[eye]);
    }
    // Asked after both culls, because a callback may have disabled the camera meanwhile.
    if (GetEnabled())
    {
        GfxDevice& device = GetGfxDevice();
        for (int eye = 0; eye < 2; ++eye)
        {
            device.SetStereoTarget(eye);
            // Set again because the cull loop ended with the second eye's matrices in place.
            SetWorldToCameraMatrix(eyeView[eye]);
            SetProjectionMatrix(eyeProjection[eye]);
            // The left eye keeps the camera's intermediate renderers for the right.
            Render(results[eye], GetShaderServices().GetGlobalProperties(),
                   renderFlags | (eye == 0 ? kRenderFlagKeepIntermediateRenderers : 0));
        }
        device.SetStereoTarget(0);
    }
    // The fields are written directly so that the implicit flags can return to their old values
    // along with the matrices. The dirty flags then make the derived matrices be rebuilt, as the
    // cached ones may belong to an eye.
    m_WorldToCameraMatrix = view;
    m_ProjectionMatrix = projection;
    m_ImplicitWorldToCameraMatrix = implicitView;
    m_ImplicitProjectionMatrix = implicitProjection;
    m_ImplicitNonObliqueProjection = implicitNonOblique;
    m_DirtyWorldToClipMatrix = true;
    m_DirtyNonObliqueProjection = true;
}

void Camera::AddImageFilter(const ImageFilter& filter)
{
    // Filters belong to the render loop, whose after-opaque list NeedsRenderIntoTexture reads, so
    // adding one can move the next render from the back buffer into a texture.
    m_RenderLoop->GetImageFilters().AddImageFilter(filter);
}

void Camera::RemoveImageFilter(const ImageFilter& filter)
{
    m_RenderLoop->GetImageFilters().RemoveImageFilter(filter);
}
