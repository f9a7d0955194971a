/*
 * Turns camera rectangles, matrices and target buffers into graphics device state. Pixel rects are
 * rounded first, then flipped for the current target, then handed over as viewport or scissor. The
 * flip and the half-texel shifts depend on whether a render texture is active, so the target must
 * be bound before they run. The target buffer getters work out a camera's surfaces afresh on each
 * call, falling back to the back buffer when a texture or its surfaces have gone.
 */
#include "Runtime/Camera/CameraUtil.h"

#include "Runtime/Camera/Camera.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include "Runtime/Core/Math/Rect.h"
#include "Runtime/Core/Math/Vector4.h"
#include "Runtime/Core/Services/ScreenServices.h"
#include "Runtime/Core/Services/TextureServices.h"
#include "Runtime/GfxDevice/Device/GfxDevice.h"
#include "Runtime/GfxDevice/Device/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/Device/GfxDeviceTypes.h"
#include "Runtime/GfxDevice/Shaders/BuiltinShaderParams.h"

namespace
{
// Nearest pixel of a coordinate, halves up; a negative value is lowered by
// just under one before truncation, so it rounds toward minus infinity.
// NaN and values past the int range have no defined conversion: NaN
// becomes 0 and the others the nearest value in range.
int RoundPixelCoordinate(float value)
{
    // For example 2.5 becomes 3.0 and gives 3, while -1.7 becomes -1.2, is lowered to about -2.2
    // and truncates to -2. Without the lowering it would truncate to -1.
    float shifted = value + 0.5f;
    if (shifted < 0.0f)
        shifted -= 0.99999994f;
    if (std::isnan(shifted))
        return 0;
    const float kLimit = 2147483520.0f; // the largest float below 2^31
    return static_cast<int>(std::max(-kLimit, std::min(shifted, kLimit)));
}

// A far edge minus its origin, kept inside the int range.
int PixelExtent(int farEdge, int origin)
{
    // Widened first because the difference of two valid ints may not fit: 2147483520 minus
    // -2147483520 is 4294967040, which is then clamped to INT32_MAX.
    const int64_t extent = int64_t(farEdge) - int64_t(origin);
    return static_cast<int>(std::max<int64_t>(INT32_MIN, std::min<int64_t>(extent, INT32_MAX)));
}

// A far edge converts as unsigned: negative edges become 0. The clamp is
// explicit because a negative float to unsigned conversion is undefined.
int RoundFarPixelEdge(float value)
{
    const float shifted = value + 0.5f;
    // Written as a negated comparison so that NaN, for which each ordered comparison is false,
    // also gives 0.
    if (!(shifted > 0.0f))
        return 0;
    const float kMaxEdge = 2147483520.0f; // the largest float below 2^31
    return static_cast<int>(std::min(shifted, kMaxEdge));
}

// Devices whose rect flips use their own target height (the last is Metal).
bool UsesDeviceTargetHeight(int renderer)
{
    return renderer == 1 || renderer == 2 || renderer == 16;
}

// Scales d along with the normal, so the plane stays where it is and a p.x + b p.y + c p.z + d
// becomes a true distance: (0, 0, 2, 4) turns into (0, 0, 1, 2). A plane with a zero normal is
// left as it is, which avoids dividing by zero.
void NormalisePlane(CameraPlane& plane)
{
    const float length = std::sqrt(plane.a * plane.a + plane.b * plane.b + plane.c * plane.c);
    if (length <= 0.0f)
        return;
    const float inverse = 1.0f / length;
    plane.a *= inverse;
    plane.b *= inverse;
    plane.c *= inverse;
    plane.d *= inverse;
}
}

// Rounds both edges and subtracts, instead of rounding the size, so that rects sharing an edge
// also share it in pixels. With x 0.4 and width 10.3 the edges become 0 and 11, giving width 11,
// and a neighbour starting at 10.7 begins at pixel 11.
RectInt RoundRectToPixels(const Rectf& rect)
{
    RectInt out;
    out.x = RoundPixelCoordinate(rect.x);
    out.y = RoundPixelCoordinate(rect.y);
    out.width = PixelExtent(RoundFarPixelEdge(rect.x + rect.width), out.x);
    out.height = PixelExtent(RoundFarPixelEdge(rect.y + rect.height), out.y);
    return out;
}

void FlipRectForRenderTarget(GfxDevice& device, RectInt& rect)
{
    if ((device.SkipsRectFlip() && !device.GetInvertProjection()) || device.GetActiveRenderTexture() != nullptr)
        return;
    // The height has to be that of the surface being drawn to, since the flip measures y from its
    // opposite edge.
    const int targetHeight = UsesDeviceTargetHeight(device.GetRenderer()) ? device.GetCurrentTargetHeight()
                                                                          : GetScreenServices().GetHeight();
    const int top = targetHeight - rect.y;
    const int bottom = top - rect.height;
    // With a target 600 high, y 100 and height 200 give top 500 and bottom 300, so y becomes 300
    // and the height stays 200. With y 500 the bottom would be -100, so the rect is cut to y 0 and
    // height 100. Taking the minimum and maximum also turns a negative height into a positive one.
    rect.y = std::max(0, std::min(bottom, top));
    rect.height = std::max(0, std::max(bottom, top) - rect.y);
}

void GetHalfTexelOffset(GfxDevice& device, float& outX, float& outY)
{
    outX = outY = 0.0f;
    if (!device.UsesHalfTexelOffset())
        return;
    outX = 0.5f;
    // The vertical shift changes sign between a render texture and the back buffer.
    outY = device.GetActiveRenderTexture() != nullptr ? 0.5f : -0.5f;
}

void ApplyHalfTexelOffset(GfxDevice& device, bool flipY, Matrix4x4f& matrix)
{
    float dx, dy;
    GetHalfTexelOffset(device, dx, dy);
    if (flipY)
        dy = -dy;
    // Same as moving the input by (-dx, -dy) before the projection: m0 * (x - dx) + m12. Only the
    // scale terms are used, so the matrix must have no rotation or shear in x and y.
    matrix[12] -= dx * matrix[0];
    matrix[13] -= dy * matrix[5];
}

void LoadUnitOrthoProjection(float zNear, float zFar, bool noHalfTexel, GfxDevice& device)
{
    float ox = 0.0f, oy = 0.0f;
    if (device.UsesHalfTexelOffset() && !noHalfTexel)
    {
        const RectInt viewport = device.GetViewport();
        // Half a pixel measured in the unit square, for example 0.0025 for a viewport 200 wide. An
        // empty viewport gets no shift, which avoids a division by zero.
        ox = viewport.width != 0 ? 0.5f / viewport.width : 0.0f;
        oy = viewport.height != 0 ? 0.5f / viewport.height : 0.0f;
        if (device.GetActiveRenderTexture() == nullptr)
            oy = -oy;
    }
    Matrix4x4f projection;
    projection.SetOrtho(ox, 1.0f + ox, oy, 1.0f + oy, zNear, zFar);
    device.SetProjectionMatrix(projection);
    device.SetViewMatrix(Matrix4x4f());
}

void CalcPixelMatrix(const Rectf& rect, Matrix4x4f& out)
{
    out.SetOrtho(rect.x, rect.x + rect.width, rect.y, rect.y + rect.height, -1.0f, 100.0f);
}

void LoadPixelMatrix(const Rectf& rect, GfxDevice& device, bool setIdentityView, bool flipY)
{
    Matrix4x4f matrix;
    CalcPixelMatrix(rect, matrix);
    ApplyHalfTexelOffset(device, flipY, matrix);
    device.SetProjectionMatrix(matrix);
    if (setIdentityView)
        device.SetViewMatrix(Matrix4x4f());
}

// A point is kept while -w <= x, y, z <= w in clip space, so each plane is the w row plus or minus
// one axis row, in the order of FrustumPlaneIndex. For an ortho projection spanning -10 to 10 in
// x, the left plane is (0.1, 0, 0, 1), normalised to (1, 0, 0, 10), which means x >= -10. The near
// plane assumes depth starts at -w.
void ComputeFrustumPlanes(const Matrix4x4f& m, CameraPlane outPlanes[kFrustumPlaneCount])
{
    // Row i of the matrix: (m[i], m[4 + i], m[8 + i], m[12 + i]).
    for (int axis = 0; axis < 3; ++axis)
    {
        CameraPlane& positive = outPlanes[axis * 2];
        CameraPlane& negative = outPlanes[axis * 2 + 1];
        positive.a = m[3] + m[axis];
        positive.b = m[7] + m[4 + axis];
        positive.c = m[11] + m[8 + axis];
        positive.d = m[15] + m[12 + axis];
        negative.a = m[3] - m[axis];
        negative.b = m[7] - m[4 + axis];
        negative.c = m[11] - m[8 + axis];
        negative.d = m[15] - m[12 + axis];
        NormalisePlane(positive);
        NormalisePlane(negative);
    }
}

void SetCameraClipPlanes(GfxDevice& device)
{
    Matrix4x4f view, projection, viewProjection;
    device.GetViewMatrix(view);
    device.GetProjectionMatrix(projection);
    // Projection times view takes world positions to clip space, so the planes come out in world
    // space.
    MultiplyMatrices4x4(projection, view, viewProjection);
    CameraPlane planes[kFrustumPlaneCount];
    ComputeFrustumPlanes(viewProjection, planes);
    // -2 means not looked up yet and -1 means the lookup failed. The result is kept for the life
    // of the process, so a failed lookup is not tried again.
    static int s_FirstClipPlane = -2;
    if (s_FirstClipPlane == -2 && !LookupBuiltinVector("orvix_CameraWorldClipPlanes0", s_FirstClipPlane))
        s_FirstClipPlane = -1;
    if (s_FirstClipPlane < 0)
        return;
    BuiltinShaderParamValues& values = device.GetBuiltinParamValues();
    // Relies on the six parameters having consecutive indices, as only the first is looked up.
    for (int i = 0; i < kFrustumPlaneCount; ++i)
        values.SetVector(s_FirstClipPlane + i, Vector4f(planes[i].a, planes[i].b, planes[i].c, planes[i].d));
}

void MakeBackBufferActive(GfxDevice& device)
{
    RenderTargetSetup back = MakeRenderTargetSetup();
    back.color[0] = device.GetBackBufferColorSurface();
    back.depth = device.GetBackBufferDepthSurface();
    back.colorCount = 1;
    device.SetRenderTargets(back);
    // FlipRectForRenderTarget and GetHalfTexelOffset ask for the active render texture, so it is
    // cleared to make them treat the target as the back buffer.
    device.SetActiveRenderTexture(nullptr);
}

namespace
{
bool TargetTextureDestroyed(const Camera& camera)
{
    // An ID outlives its object: 0 means none was set, while a nonzero ID that no longer resolves
    // means the object was destroyed.
    const int buffersOwner = camera.GetTargetBuffersRenderTextureID();
    return (camera.GetTargetTextureInstanceID() != 0 && camera.GetTargetTexture() == nullptr) ||
           (buffersOwner != 0 && Object::IDToPointer(buffersOwner) == nullptr);
}

// The camera's buffers as they stand. Surfaces kept from a render texture
// are freed by its release: a target texture answers the surfaces it holds
// now; buffers its owner no longer holds are gone. Gone buffers, and a
// texture that has none (it could not be made again), leave the camera on
// the back buffer, as a destroyed texture does.
struct CurrentTargetBuffers
{
    RenderSurfaceBase* colors[kMaxCameraColorTargets] = {};
    RenderSurfaceBase* depth = nullptr;
    int count = 1;
};

CurrentTargetBuffers GetCurrentTargetBuffers(const Camera& camera)
{
    CurrentTargetBuffers buffers;
    bool gone = TargetTextureDestroyed(camera);
    if (!gone)
    {
        RenderSurfaceBase* color = nullptr;
        RenderSurfaceBase* depth = nullptr;
        const int owner = camera.GetTargetBuffersRenderTextureID();
        if (Object* texture = camera.GetTargetTexture())
        {
            // Takes the surfaces the texture holds now, not the ones the camera kept, with the
            // count left at 1.
            if (GetTextureServices().GetCreatedRenderTextureSurfaces(*texture, color, depth))
            {
                buffers.colors[0] = color;
                buffers.depth = depth;
                return buffers;
            }
            gone = true;
        }
        else if (owner != 0)
        {
            // The owner may have been released and created again with other surfaces. A kept
            // surface that matches neither of its current ones is stale and must not be used.
            const RenderSurfaceBase* kept = camera.GetTargetColorBuffer(0);
            gone = !GetTextureServices().GetCreatedRenderTextureSurfaces(*Object::IDToPointer(owner), color, depth) ||
                   (kept != color && kept != depth);
        }
    }
    if (gone)
    {
        // Without a device the surfaces stay null, though the count is still 1.
        if (IsGfxDevicePresent())
        {
            buffers.colors[0] = GetGfxDevice().GetBackBufferColorSurface();
            buffers.depth = GetGfxDevice().GetBackBufferDepthSurface();
        }
        return buffers;
    }
    buffers.count = camera.GetTargetColorBufferCount();
    for (int i = 0; i < buffers.count && i < kMaxCameraColorTargets; ++i)
        buffers.colors[i] = camera.GetTargetColorBuffer(i);
    buffers.depth = camera.GetTargetDepthBuffer();
    return buffers;
}
}

RenderSurfaceBase* GetCameraTargetColorBuffer(const Camera& camera, int index)
{
    const CurrentTargetBuffers buffers = GetCurrentTargetBuffers(camera);
    return index >= 0 && index < buffers.count ? buffers.colors[index] : nullptr;
}

RenderSurfaceBase* GetCameraTargetDepthBuffer(const Camera& camera)
{
    return GetCurrentTargetBuffers(camera).depth;
}

int GetCameraTargetColorBufferCount(const Camera& camera)
{
    return GetCurrentTargetBuffers(camera).count;
}

void SetViewportFromRect(GfxDevice& device, const Rectf& rect)
{
    // Rounding comes first so that the flip works on whole pixels.
    RectInt viewport = RoundRectToPixels(rect);
    FlipRectForRenderTarget(device, viewport);
    device.SetViewport(viewport);
}

void ClearScissorRect(GfxDevice& device, uint32_t bits, const Rectf& rect, const float color[4])
{
    RectInt scissor = RoundRectToPixels(rect);
    FlipRectForRenderTarget(device, scissor);
    device.SetScissorRect(scissor);
    device.Clear(bits, color, 1.0f, 0);
    // Otherwise later draws would stay cut to this rect. An earlier scissor rect is not restored.
    device.DisableScissor();
}
