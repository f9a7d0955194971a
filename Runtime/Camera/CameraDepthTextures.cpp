/*
 * Decides which of the depth and depth-normals textures a camera render needs, draws them through
 * the installed function set and hands them to shaders as properties. RenderDepthTextures works
 * out the mode bits from the camera's setting, its rendering path and the device, calls one method
 * per wanted texture, then makes the camera's own target current again. Each of those methods
 * acquires a temporary target, clears it, draws between two command-buffer events and binds the
 * result. The textures stay in the camera's members until they are replaced or
 * ReleaseDepthTextures runs.
 */
#include "Runtime/Camera/CameraDepthTextures.h"

#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/RenderLoop.h"
#include "Runtime/Core/Services/ShaderServices.h"
#include "Runtime/Core/Services/TextureServices.h"
#include "Runtime/GfxDevice/Commands/RenderingCommandBuffer.h"
#include "Runtime/GfxDevice/Device/GfxDevice.h"
#include "Runtime/GfxDevice/Device/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/Device/GfxDeviceTypes.h"
#include "Runtime/GfxDevice/Device/GpuCapabilities.h"
#include "Runtime/GfxDevice/Shaders/ShaderPropertyName.h"

namespace
{
// What answers while no area installed its set: nothing is made.
const CameraDepthTextureFunctions kNoDepthTextures = {nullptr, nullptr, nullptr, nullptr, nullptr};

// Gives a usable set even with nothing installed, so callers test only the member they are about
// to call. The hook is read on each call, so a set installed or removed later takes effect.
const CameraDepthTextureFunctions& DepthTextureFunctions()
{
    const CameraDepthTextureFunctions* installed = GetCameraDepthTexturesHook().Get();
    return installed != nullptr ? *installed : kNoDepthTextures;
}

const int kFilterPoint = 0;
const int kReadWriteLinear = 1;
const int kDepthBuffer16 = 1;
const int kDepthBuffer24 = 2;

// Command-buffer events around each texture.
const int kEventBeforeDepthTexture = 0;
const int kEventAfterDepthTexture = 1;
const int kEventBeforeDepthNormalsTexture = 2;
const int kEventAfterDepthNormalsTexture = 3;

int DepthTextureName()
{
    static const int name = FastPropertyName::Intern("_CameraDepthTexture");
    return name;
}

int DepthNormalsTextureName()
{
    static const int name = FastPropertyName::Intern("_CameraDepthNormalsTexture");
    return name;
}

// A temporary target of the camera's size, named, point-filtered and made current; null when none is had.
Object* AcquireCameraTexture(int depthFormat, int colorFormat, const char* name)
{
    TextureServices& textures = GetTextureServices();
    Object* texture = textures.AcquireTemporaryRenderTexture(-1, -1, depthFormat, colorFormat, 0, kReadWriteLinear, 1);
    if (texture == nullptr)
        return nullptr;
    texture->SetName(name);
    textures.SetTextureFilterMode(*texture, kFilterPoint);
    // Both callers clear and draw straight after this, so the texture has to be current on return.
    textures.SetActiveRenderTexture(texture, 0, -1, 0);
    return texture;
}

// Takes the caller's pointer by reference and nulls it, so a second release of the same member
// does nothing.
void ReleaseTexture(Object*& texture)
{
    if (texture != nullptr)
        GetTextureServices().ReleaseTemporaryRenderTexture(texture);
    texture = nullptr;
}
}

ORVIX_DEFINE_HOOK_SLOT(CameraDepthTextures, const CameraDepthTextureFunctions*)

void Camera::RenderDepthTextures(CameraCullingResults& results, Glintor::PropertySheet* passContext)
{
    // Switched off ahead of every early return, so the keyword is on afterwards only if a step
    // below turned it on.
    SetCameraKeywordEnabled(kCameraKeywordSoftParticles, false);
    if (!IsGfxDevicePresent())
        return;
    // Orthographic cameras never get soft particles, whatever the quality level says.
    const bool softAllowed = !GetOrthographic() && DepthTextureFunctions().softParticlesEnabled != nullptr &&
                             DepthTextureFunctions().softParticlesEnabled();
    // Worked on as a copy: the bits added and dropped below last for this render and leave the
    // camera's setting alone.
    int mode = m_DepthTextureMode;
    const int path = CalculateRenderingPath();
    const bool deferred = path == kRenderPathPrePass || path == kRenderPathDeferred;
    const GpuCapabilities& caps = GetGraphicsCaps();
    const bool readsGBufferDepth = caps.hasNativeDepthTexture;
    // A deferred path does not wait for the depth bit here, because that bit may be dropped again
    // below.
    if (deferred && softAllowed)
        SetCameraKeywordEnabled(kCameraKeywordSoftParticles, true);
    if (deferred && !readsGBufferDepth)
        mode |= kDepthTextureModeDepth;
    const Matrix4x4f& projection = GetProjectionMatrix();
    // Elements 2 and 6 are the x and y terms of the clip-space z row, zero in an ordinary
    // projection. A nonzero one means a tilted near plane, and such a camera does not get the
    // depth bit for screen-space shadows.
    const bool oblique = projection[2] != 0.0f || projection[6] != 0.0f;
    if (!deferred && !oblique && DepthTextureFunctions().collectsScreenSpaceShadows != nullptr &&
        DepthTextureFunctions().collectsScreenSpaceShadows(results))
        mode |= kDepthTextureModeDepth;
    // With a native depth texture a deferred mode of 3 becomes 2 here and 0 in the next step, so
    // nothing is drawn. Without one, a mode of 0 was raised to 1 above and the depth texture is
    // still made.
    if (deferred && readsGBufferDepth)
        mode &= ~kDepthTextureModeDepth;
    if (deferred)
        mode &= ~kDepthTextureModeDepthNormals;
    // Leaving here keeps the current render target as it was. The depth format is required for
    // both textures, also when depth-normals alone is wanted.
    if (mode == 0 || !caps.supportsRenderTextureFormat[kRTFormatDepth] || !IsValidToRender() || !caps.hasRenderToTexture)
        return;

    // In the forward path soft particles depend on the depth texture being asked for by the mode.
    if ((mode & kDepthTextureModeDepth) != 0 && softAllowed)
        SetCameraKeywordEnabled(kCameraKeywordSoftParticles, true);
    if ((mode & kDepthTextureModeDepth) != 0)
        RenderDepthTexture(results, passContext);
    if ((mode & kDepthTextureModeDepthNormals) != 0)
        RenderDepthNormalsTexture(results, passContext);
    // The textures left the camera's own target current: back to it.
    GetTextureServices().SetActiveRenderTexture(m_CurrentTargetTexture, 0, -1, 0);
}

void Camera::RenderDepthTexture(CameraCullingResults& results, Glintor::PropertySheet* passContext)
{
    // Released before the function is looked up, so no earlier depth texture is kept when nothing
    // can draw a new one.
    ReleaseTexture(m_DepthTexture);
    if (DepthTextureFunctions().renderDepth == nullptr)
        return;
    m_DepthTexture = AcquireCameraTexture(kDepthBuffer24, kRTFormatDepth, "Camera DepthTexture");
    if (m_DepthTexture == nullptr)
        return;
    GfxDevice& device = GetGfxDevice();
    const float white[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    // Depth 1 is the far plane, so pixels that no object covers read as farthest away.
    device.Clear(kGfxClearAll, white, 1.0f, 0);
    SetupRender(passContext, 0);
    // Has to come before the first Execute, and is needed only if one of the two events has
    // buffers.
    if (m_CommandBuffers->GetCount(kEventBeforeDepthTexture) != 0 || m_CommandBuffers->GetCount(kEventAfterDepthTexture) != 0)
        NoteRenderLoopOutsideRun();
    m_CommandBuffers->Execute(kEventBeforeDepthTexture, passContext);
    DepthTextureFunctions().renderDepth(results);
    m_CommandBuffers->Execute(kEventAfterDepthTexture, passContext);
    // Whatever winding the drawing left behind, the next pass starts unmirrored.
    device.SetMirroredWinding(false);
    // Bound last, when the texture is complete; the early returns above leave the property
    // untouched.
    GetShaderServices().SetPropertyTexture(passContext, DepthTextureName(), m_DepthTexture);
}

void Camera::RenderDepthNormalsTexture(CameraCullingResults& results, Glintor::PropertySheet* passContext)
{
    if (DepthTextureFunctions().depthNormalsShaderSupported == nullptr || DepthTextureFunctions().renderDepthNormals == nullptr ||
        !DepthTextureFunctions().depthNormalsShaderSupported())
        return;
    ReleaseTexture(m_DepthNormalsTexture);
    m_DepthNormalsTexture = AcquireCameraTexture(kDepthBuffer16, kRTFormatARGB32, "Camera DepthNormalsTexture");
    if (m_DepthNormalsTexture == nullptr)
        return;
    GfxDevice& device = GetGfxDevice();
    // Nothing drawn reads as a normal facing the camera at the far plane.
    const float flat[4] = {0.5f, 0.5f, 1.0f, 1.0f};
    // The device clears directly only when ClearWithViewport returns false.
    if (!GetTextureServices().ClearWithViewport(kGfxClearAll, flat, 1.0f, 0))
        device.Clear(kGfxClearAll, flat, 1.0f, 0);
    SetupRender(passContext, 0);
    if (m_CommandBuffers->GetCount(kEventBeforeDepthNormalsTexture) != 0 || m_CommandBuffers->GetCount(kEventAfterDepthNormalsTexture) != 0)
        NoteRenderLoopOutsideRun();
    m_CommandBuffers->Execute(kEventBeforeDepthNormalsTexture, passContext);
    DepthTextureFunctions().renderDepthNormals(results);
    m_CommandBuffers->Execute(kEventAfterDepthNormalsTexture, passContext);
    device.SetMirroredWinding(false);
    GetShaderServices().SetPropertyTexture(passContext, DepthNormalsTextureName(), m_DepthNormalsTexture);
}

void Camera::ReleaseDepthTextures()
{
    ReleaseTexture(m_DepthTexture);
    ReleaseTexture(m_DepthNormalsTexture);
}
