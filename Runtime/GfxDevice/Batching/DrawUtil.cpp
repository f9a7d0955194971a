/*
 * Issues immediate draws on the global device: single meshes through their own buffers, meshes
 * drawn from script, and procedural geometry without vertex buffers. The mesh paths lead into
 * DrawMeshSubmesh, which fetches buffers for the pass's channels, and on to DrawSubmesh, which
 * resolves the index range and makes the device call. The script entry points first ask the shader
 * services for the current pass, so SetPass has to come before them. Device state is shared:
 * DrawMeshNow and ClearInsideViewport read the old matrices or scissor first and write them back,
 * while SetDeviceWorldMatrix leaves its matrix set.
 */
#include "Runtime/GfxDevice/Batching/DrawUtil.h"

#include <algorithm>
#include <cstring>

#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Math/Quaternion.h"
#include "Runtime/Core/Services/CameraServices.h"
#include "Runtime/Core/Services/RendererServices.h"
#include "Runtime/Core/Services/ShaderServices.h"
#include "Runtime/GfxDevice/Batching/BatchRenderer.h"
#include "Runtime/GfxDevice/Batching/DynamicVBO.h"
#include "Runtime/GfxDevice/Device/GfxDevice.h"
#include "Runtime/GfxDevice/Device/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/Device/GpuCapabilities.h"

void SetDeviceWorldMatrix(const Matrix4x4f& matrix, int transformType)
{
    GetGfxDevice().SetWorldMatrixAndWinding(matrix, transformType);
}

SavedDeviceMatrices::SavedDeviceMatrices()
{
    GfxDevice& device = GetGfxDevice();
    device.GetWorldMatrix(m_World);
    device.GetViewMatrix(m_View);
    device.GetProjectionMatrix(m_Projection);
}

SavedDeviceMatrices::~SavedDeviceMatrices()
{
    GfxDevice& device = GetGfxDevice();
    device.SetViewMatrix(m_View);
    device.SetWorldMatrix(m_World);
    device.SetProjectionMatrix(m_Projection);
}

// Without an active colour target the size stays 0 by 0, so an ordinary viewport then answers
// false.
bool ViewportCoversActiveTarget(const GfxDevice& device)
{
    int width = 0;
    int height = 0;
    if (const RenderSurfaceBase* target = device.GetActiveRenderColorSurface(0))
    {
        width = target->width;
        height = target->height;
    }
    return device.GetViewport() == RectInt(0, 0, width, height);
}

void ClearInsideViewport(GfxDevice& device, uint32_t clearFlags, const float color[4], float depth, int stencil)
{
    const bool scissorWasOn = device.IsScissorEnabled();
    const RectInt oldScissor = device.GetScissorRect();
    RectInt area = device.GetViewport();
    if (scissorWasOn)
    {
        // Under a scissor the clear keeps to both rectangles.
        const int right = std::min(area.x + area.width, oldScissor.x + oldScissor.width);
        // The far edges are taken before the origin moves. Viewport x 0 width 100 and scissor x 80
        // width 50 give a right edge of min(100, 130) = 100, then x 80 and width 20; rectangles
        // that do not meet end with a size of 0 instead of a negative one.
        const int top = std::min(area.y + area.height, oldScissor.y + oldScissor.height);
        area.x = std::max(area.x, oldScissor.x);
        area.y = std::max(area.y, oldScissor.y);
        area.width = std::max(right - area.x, 0);
        area.height = std::max(top - area.y, 0);
    }
    device.SetScissorRect(area);
    device.Clear(clearFlags, color, depth, stencil);
    if (scissorWasOn)
        device.SetScissorRect(oldScissor);
    else
        device.DisableScissor();
}

void DrawSubmesh(const MeshDrawBuffers& buffers, Object& mesh, const VertexInputBindings& bindings, int submesh)
{
    GfxDevice& device = GetGfxDevice();
    const int index = ClampSubmeshIndex(mesh, submesh);
    // Either stage alone is enough to ask for a tessellation range. When the lookup below fails,
    // the function returns without a draw and without telling the caller.
    const bool tessellation = device.IsShaderActive(kShaderHull) || device.IsShaderActive(kShaderDomain);
    DrawBuffersRange range;
    memset(&range, 0, sizeof(range));
    if (!GetRendererServices().GetSubmeshDrawRange(mesh, index, tessellation, range))
        return;
    device.DrawBuffers(buffers.indexBuffer, buffers.streams, buffers.streamCount, &range, 1, buffers.declaration, bindings);
}

bool DrawMeshSubmesh(const VertexInputBindings& bindings, Object& mesh, int submesh, Object* additionalStreams)
{
    MeshDrawBuffers buffers;
    memset(&buffers, 0, sizeof(buffers));
    if (!GetRendererServices().GetMeshDrawBuffers(mesh, bindings.channelMask, additionalStreams, buffers) ||
        buffers.indexBuffer == nullptr)
        return false;
    DrawSubmesh(buffers, mesh, bindings, submesh);
    // True means the buffers were found; a submesh whose range lookup failed in DrawSubmesh still
    // answers true.
    return true;
}

void DrawMeshThroughDynamicVBO(const VertexInputBindings& bindings, Object& mesh, uint32_t channelMask)
{
    GfxDevice& device = GetGfxDevice();
    if (device.GetRenderer() != kGfxRendererNone)
    {
        // This path takes its channels from the bindings; the channelMask argument matters only to
        // the copy below.
        DrawMeshSubmesh(bindings, mesh, 0, nullptr);
        return;
    }
    BatchVertexSource source;
    memset(&source, 0, sizeof(source));
    const uint16_t* indices = nullptr;
    RendererServices& meshes = GetRendererServices();
    DrawBuffersRange range;
    memset(&range, 0, sizeof(range));
    if (!meshes.GetMeshBatchSource(mesh, 0, source, indices) || !meshes.GetSubmeshDrawRange(mesh, 0, false, range))
        return;
    ChannelLayout layout;
    const uint32_t stride = BuildBatchChannelLayout(source.layout, channelMask, false, layout);
    DynamicVBO& vbo = device.AcquireDynamicVBO();
    void* vertexMemory = nullptr;
    uint16_t* indexMemory = nullptr;
    if (!vbo.GetChunk(stride, range.vertexCount, range.indexCount, kPrimitiveTriangles, &vertexMemory, &indexMemory))
        return;
    // The range's vertices land at the start of the chunk, hence the new base 0 for the indices:
    // with firstVertex 10, index 12 becomes 2. Flags 0 go with addColor false above, so no colour
    // is made up.
    TransformBatchVertices(static_cast<uint8_t*>(vertexMemory), Matrix4x4f(), source, range.firstVertex,
                           range.vertexCount, layout, 0);
    CopyIndicesRebased(indexMemory, indices, range.indexCount, range.firstVertex, 0, false);
    vbo.ReleaseChunk(range.vertexCount, range.indexCount);
    vbo.DrawChunk(bindings, device.GetVertexDeclaration(layout));
}

void DrawMeshNow(const VertexInputBindings& bindings, Object& mesh, const Matrix4x4f& matrix, int submesh, int transformType)
{
    GfxDevice& device = GetGfxDevice();
    Matrix4x4f view;
    Matrix4x4f world;
    device.GetViewMatrix(view);
    device.GetWorldMatrix(world);
    // The current camera's view is used when there is one; otherwise the draw keeps the view the
    // device already has.
    Matrix4x4f cameraView;
    if (GetCameraServices().GetCurrentCameraWorldToCamera(cameraView))
        device.SetViewMatrix(cameraView);
    SetDeviceWorldMatrix(matrix, transformType);
    // Any negative value draws all submeshes, not just -1.
    if (submesh < 0)
    {
        const int count = GetRendererServices().GetSubmeshCount(mesh);
        for (int i = 0; i < count; ++i)
            DrawMeshSubmesh(bindings, mesh, i, nullptr);
    }
    else
        DrawMeshSubmesh(bindings, mesh, submesh, nullptr);
    device.SetViewMatrix(view);
    device.SetWorldMatrix(world);
}

void DrawMeshNowPositionRotation(const VertexInputBindings& bindings, Object& mesh, const Vector3f& position,
                                 const Quaternionf& rotation, int submesh)
{
    Matrix4x4f matrix;
    matrix.SetTR(position, rotation);
    // Position and rotation hold no scale, so nothing can mirror the mesh and type 0 is passed.
    DrawMeshNow(bindings, mesh, matrix, submesh, 0);
}

const VertexInputBindings* GetPassForScriptDraw()
{
    const VertexInputBindings* pass = GetShaderServices().GetCurrentPassBindings();
    if (pass == nullptr)
        ErrorString("DrawMesh requires material.SetPass before!");
    return pass;
}

void ScriptDrawMeshNow(Object& mesh, const Matrix4x4f& matrix, int submesh)
{
    if (const VertexInputBindings* pass = GetPassForScriptDraw())
        DrawMeshNow(*pass, mesh, matrix, submesh, 1);
}

void ScriptDrawMeshNowPositionRotation(Object& mesh, const Vector3f& position, const Quaternionf& rotation, int submesh)
{
    if (const VertexInputBindings* pass = GetPassForScriptDraw())
        DrawMeshNowPositionRotation(*pass, mesh, position, rotation, submesh);
}

void DrawProcedural(GfxPrimitiveType topology, int vertexCount, int instanceCount)
{
    // One instance or fewer needs no instancing support, so the check starts at two.
    if (instanceCount >= 2 && !GetGraphicsCaps().hasInstancing)
    {
        ErrorString("Can't do instanced Graphics.DrawProcedural");
        return;
    }
    GfxDevice& device = GetGfxDevice();
    device.DrawWithoutVertices(topology, vertexCount, instanceCount);
    device.GetFrameStats().AddProceduralDraw(vertexCount, instanceCount);
}

void DrawProceduralIndirect(GfxPrimitiveType topology, uint32_t argsBuffer, uint32_t argsOffset)
{
    const GpuCapabilities& caps = GetGraphicsCaps();
    if (!caps.hasInstancing || !caps.hasComputeShaders)
    {
        ErrorString("Can't do indirect Graphics.DrawProcedural");
        return;
    }
    if (argsBuffer == 0)
    {
        ErrorString("Graphics.DrawProcedural with invalid buffer");
        return;
    }
    GfxDevice& device = GetGfxDevice();
    device.DrawWithoutVerticesIndirect(topology, argsBuffer, argsOffset);
    // The vertex and instance counts sit in the argument buffer, so one call and one draw are
    // counted here but no vertices, unlike in DrawProcedural.
    GfxDeviceStats::DrawStats& stats = device.GetFrameStats().GetDrawStatsForWrite();
    stats.calls++;
    stats.draws++;
}
