/*
 * Clears the active target or draws unit quads through the device's immediate mode, and hands sets
 * of surfaces to the device as one render target setup. A clear goes to the device when the
 * viewport allows it and otherwise falls through to the clearing quad, which loads the unit
 * projection itself. The blit quad loads no matrices, so its caller has to set the projection
 * first.
 */
#include "Runtime/Textures/Blitting/ImmediateOperations.h"

#include "Runtime/Core/Services/ShaderServices.h"
#include "Runtime/GfxDevice/Batching/DrawUtil.h"
#include "Runtime/GfxDevice/Device/GfxDevice.h"
#include "Runtime/GfxDevice/Device/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/Device/GfxDeviceTypes.h"
#include "Runtime/GfxDevice/Device/GpuCapabilities.h"

namespace
{
// One pass per combination of the colour, depth and stencil flags.
const int kClearShaderPassCount = 8;
}

void ClearWithViewport(uint32_t clearFlags, const float color[4], float depth, int stencil)
{
    if (!IsGfxDevicePresent())
        return;
    GfxDevice& device = GetGfxDevice();
    if (GetGraphicsCaps().clearsAlwaysWithDevice || ViewportCoversActiveTarget(device))
    {
        device.Clear(clearFlags, color, depth, stencil);
        return;
    }
    ClearWithQuad(clearFlags, color);
}

void ClearWithQuad(uint32_t clearFlags, const float color[4])
{
    if (!IsGfxDevicePresent())
        return;
    ShaderServices& shaders = GetShaderServices();
    // The mask below gives 0 to 7, so exactly eight passes keep the index in range; flags of 13
    // select pass 5.
    if (shaders.GetClearShaderPassCount() != kClearShaderPassCount)
        return;
    const VertexInputBindings* bindings = shaders.ApplyClearShaderPass(int(clearFlags & 7));
    if (bindings == nullptr)
        return;
    GfxDevice& device = GetGfxDevice();
    // Wireframe mode would draw only the quad's edges and leave the inside uncleared. The early
    // returns come before the change, so they have nothing to restore.
    const bool wireframe = device.GetWireframe();
    device.SetWireframe(false);
    {
        // Holds the caller's matrices for this block, because the next call overwrites projection,
        // view and world.
        SavedDeviceMatrices saved;
        LoadUnitQuadProjection(device);
        device.ImmediateBegin(kPrimitiveQuads, bindings);
        device.ImmediateColor(color[0], color[1], color[2], color[3]);
        // With the far distance at 100, z -100 puts the quad on the far plane.
        device.ImmediateVertex(0.0f, 0.0f, -100.0f);
        device.ImmediateVertex(0.0f, 1.0f, -100.0f);
        device.ImmediateVertex(1.0f, 1.0f, -100.0f);
        device.ImmediateVertex(1.0f, 0.0f, -100.0f);
        device.ImmediateEnd();
    }
    device.SetWireframe(wireframe);
}

void LoadUnitQuadProjection(GfxDevice& device)
{
    Matrix4x4f projection;
    projection.SetOrtho(0.0f, 1.0f, 0.0f, 1.0f, -1.0f, 100.0f);
    device.SetProjectionMatrix(projection);
    device.SetViewMatrix(Matrix4x4f());
    device.SetWorldMatrix(Matrix4x4f());
}

void DrawBlitQuad(GfxDevice& device, const VertexInputBindings* bindings, bool flip, float uExtent, float vExtent)
{
    // v0 belongs to the bottom edge and v1 to the top: with flip and a vExtent of 0.75, v runs
    // from 0.75 at the bottom to 0 at the top.
    const float v0 = flip ? vExtent : 0.0f;
    const float v1 = flip ? 0.0f : vExtent;
    device.ImmediateBegin(kPrimitiveQuads, bindings);
    device.ImmediateColor(1.0f, 1.0f, 1.0f, 1.0f);
    device.ImmediateTexCoordAll(0.0f, v0, 0.0f);
    device.ImmediateVertex(0.0f, 0.0f, 0.1f);
    device.ImmediateTexCoordAll(0.0f, v1, 0.0f);
    device.ImmediateVertex(0.0f, 1.0f, 0.1f);
    device.ImmediateTexCoordAll(uExtent, v1, 0.0f);
    device.ImmediateVertex(1.0f, 1.0f, 0.1f);
    device.ImmediateTexCoordAll(uExtent, v0, 0.0f);
    device.ImmediateVertex(1.0f, 0.0f, 0.1f);
    device.ImmediateEnd();
}

void SetRenderTargetsFromSurfaces(GfxDevice& device, int colorCount, RenderSurfaceBase* const* colors,
                                  RenderSurfaceBase* depth, int mipLevel, int face, uint32_t flags)
{
    RenderTargetSetup setup = MakeRenderTargetSetup();
    // A count of 0 or less skips the loop, so colors is not read then.
    if (colorCount < 0)
        colorCount = 0;
    if (colorCount > RenderTargetSetup::kMaxColorSurfaces)
        colorCount = RenderTargetSetup::kMaxColorSurfaces;
    for (int i = 0; i < colorCount; ++i)
    {
        RenderSurfaceBase* surface = colors[i];
        setup.color[i] = surface;
        // An empty slot keeps the actions that MakeRenderTargetSetup gave it.
        if (surface == nullptr)
            continue;
        setup.colorLoadAction[i] = surface->loadAction;
        setup.colorStoreAction[i] = surface->storeAction;
        // Reset only after the copy into setup. A surface listed twice therefore passes its
        // pending actions to the first slot and 0 to the second.
        surface->loadAction = 0;
        surface->storeAction = 0;
    }
    setup.depth = depth;
    if (depth != nullptr)
    {
        setup.depthLoadAction = depth->loadAction;
        setup.depthStoreAction = depth->storeAction;
        depth->loadAction = 0;
        depth->storeAction = 0;
    }
    setup.colorCount = colorCount;
    setup.mipLevel = mipLevel;
    setup.cubemapFace = face;
    setup.flags = flags;
    device.SetRenderTargets(setup);
}
