#pragma once

#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/GfxDevice/Device/GfxDeviceTypes.h"

class Camera;
class GfxDevice;
class Object;
class RenderTexture;

// What drawing the sky into a texture of its own changes on the device, put
// back on every way out: matrices, viewport, sRGB writes and the active
// target; the frame is opened when none is and closed again; the target
// given with SetTarget goes back to the temporary pool.
class SkyCaptureScope
{
public:
    explicit SkyCaptureScope(GfxDevice& device);
    ~SkyCaptureScope();
    SkyCaptureScope(const SkyCaptureScope&) = delete;
    SkyCaptureScope& operator=(const SkyCaptureScope&) = delete;
    void SetTarget(RenderTexture* target) { m_Target = target; }

private:
    GfxDevice& m_Device;
    bool m_BeganFrame;
    RectInt m_Viewport;
    RenderTexture* m_Active;
    bool m_SRGBWrite = false;
    Matrix4x4f m_World, m_View, m_Projection;
    RenderTexture* m_Target = nullptr;
};

// The material a camera's sky is drawn with: an enabled Skybox component's
// on the camera's game object, else the render settings'; null for none.
Object* GetCameraSkyboxMaterial(const Camera& camera);
// Only cameras that clear to the sky (clear flags 1) draw one, and only with a material.
bool CameraDrawsSkybox(const Camera& camera);
// The sun as the sky's only light, no ambient, fixed-function lights off.
void SetupSkyboxLighting();
// Draws the sky around the camera: a six-pass material one cube face per
// pass, any other material the sphere once per pass it can set. The device
// matrices are restored afterwards. Nothing is drawn (or reported) without a
// material or without a usable pass.
void RenderSkybox(Object* material, const Camera& camera);
// Draws the sky for a view the caller set on the device (no camera): unit
// size around the origin, the sun giving the direction only; a six-pass
// material only `sixSidedPass` (its cube face), any other material whole.
void RenderSkyboxView(Object* material, int sixSidedPass);
// The dispatcher's sky after the opaque pass: only for clear flags 1 with a
// material, with sRGB writes while the colour space is linear.
void RenderCameraSkybox(const Camera& camera);
// GL.ClearWithSkybox: the camera's projection and view, depth and stencil
// cleared when asked, then the sky. Nothing without a camera or a material.
void ClearWithSkybox(bool clearDepth, const Camera* camera);
