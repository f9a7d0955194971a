#pragma once
#include <cstdint>
#include "Runtime/Core/Math/Matrix4x4.h"

class Camera;
class GfxDevice;
struct RenderSurfaceBase;
struct RectInt;
struct Rectf;

// Small operations the camera, the render loops and the immediate drawing
// calls share: pixel rounding, target flips, pixel and unit-square
// projections and frustum planes. The scoped device matrices are the
// graphics device's (GfxDevice/Batching/DrawUtil.h).

// A plane (a, b, c, d) whose normal (a, b, c) points into the kept half:
// p is inside when a p.x + b p.y + c p.z + d >= 0.
struct CameraPlane
{
    float a, b, c, d;
};

enum FrustumPlaneIndex
{
    kFrustumPlaneLeft = 0,
    kFrustumPlaneRight,
    kFrustumPlaneBottom,
    kFrustumPlaneTop,
    kFrustumPlaneNear,
    kFrustumPlaneFar,
    kFrustumPlaneCount
};

// x and y round to the nearest pixel (halves up, negative values toward
// minus infinity); the far edges round the same way and are clamped at 0
// before they become unsigned, so a rect wholly left of or below the origin
// gets a zero or negative size instead of an undefined conversion.
RectInt RoundRectToPixels(const Rectf& rect);

// Converts a bottom-left-origin rect to the top-left origin of targets that
// need it; unchanged on devices that skip the flip and while a render
// texture is active.
void FlipRectForRenderTarget(GfxDevice& device, RectInt& rect);

// (dx, dy) half-texel shift of pixel-exact projections; (0, 0) on devices
// without half-texel offsets.
void GetHalfTexelOffset(GfxDevice& device, float& outX, float& outY);
void ApplyHalfTexelOffset(GfxDevice& device, bool flipY, Matrix4x4f& matrix);

// Ortho over the unit square (0..1), identity view.
void LoadUnitOrthoProjection(float zNear, float zFar, bool noHalfTexel, GfxDevice& device);
// Ortho over the rect's pixels with near -1 and far 100.
void CalcPixelMatrix(const Rectf& rect, Matrix4x4f& out);
void LoadPixelMatrix(const Rectf& rect, GfxDevice& device, bool setIdentityView, bool flipY);

// The six normalised planes (left, right, bottom, top, near, far) of a
// projection or view-projection matrix.
void ComputeFrustumPlanes(const Matrix4x4f& matrix, CameraPlane outPlanes[kFrustumPlaneCount]);

// The six world clip planes of the device's current view and projection
// become "orvix_CameraWorldClipPlanes0" to "...5".
void SetCameraClipPlanes(GfxDevice& device);

// The back buffer becomes the current target (no render texture active).
void MakeBackBufferActive(GfxDevice& device);

// The surfaces a camera draws into when no texture is bound: those it was
// given, or the back buffer's when they were those of a render texture
// (its target texture, or the owner of the buffers SetTargetBuffers took)
// that has since been destroyed: its surfaces went with it, and the camera
// draws to the screen, as with no target texture.
RenderSurfaceBase* GetCameraTargetColorBuffer(const Camera& camera, int index);
RenderSurfaceBase* GetCameraTargetDepthBuffer(const Camera& camera);
int GetCameraTargetColorBufferCount(const Camera& camera);

// Rounds, flips and sets the device viewport.
void SetViewportFromRect(GfxDevice& device, const Rectf& rect);

// Clears `bits` (colour 1, depth 2, stencil 4) inside the pixel rect of the
// current target through the scissor.
void ClearScissorRect(GfxDevice& device, uint32_t bits, const Rectf& rect, const float color[4]);
