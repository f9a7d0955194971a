/*
 * Stores a line's points, widths and colours, keeps its bounds, and draws it as a camera-facing
 * strip. Changes to the points or their space queue a scene update, and bounds are recomputed in
 * UpdateTransformInfo. Render brings the points to world space and hands them to DrawLineStrip,
 * which fetches the current camera, has BuildLineStrip write the vertices into a dynamic buffer,
 * and draws them. A line with fewer than two points draws nothing and clears its visibility wish
 * when loaded or resized.
 */
#include "Runtime/Meshes/Renderers/LineRenderer.h"

#include <cstring>

#include "Runtime/Core/Geometry/AABB.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Objects/ClassRegistration.h"
#include "Runtime/Core/Services/CameraServices.h"
#include "Runtime/GfxDevice/Batching/DynamicVBO.h"
#include "Runtime/GfxDevice/Device/GfxDevice.h"
#include "Runtime/GfxDevice/Device/GfxDeviceSetup.h"
#include "Runtime/Scene/Transform/Transform.h"
#include "Runtime/Scene/GameObject/ComponentTransfer.h"
#include "Runtime/Serialization/Transfer/MathTransfer.h"
#include "Runtime/Serialization/Transfer/TransferFunctions.h"

namespace
{
// Small point sets are transformed on the stack.
const size_t kStackPointBytes = 2000;

Object* LineRendererFactory(MemLabelIdentifier label, ObjectCreationMode)
{
    return NewObjectWithLabel<LineRenderer>(label);
}

// Position, colour and UV0 interleaved as the strip builder writes them.
void BuildStripLayout(ChannelLayout& layout)
{
    // Channels the strip does not supply stay zero. The offsets 0, 12 and 16 below must follow
    // WriteStripVertex.
    memset(&layout, 0, sizeof(layout));
    layout.channels[kShaderChannelVertex] = {0, 0, kChannelFormatFloat, 3};
    layout.channels[kShaderChannelColor] = {0, 12, kChannelFormatByte, 4};
    layout.channels[kShaderChannelTexCoord0] = {0, 16, kChannelFormatFloat, 2};
}
}

LineRenderer::LineRenderer(MemLabelIdentifier label) : Renderer(label, kRendererLine), m_UseWorldSpace(false) {}

LineRenderer::~LineRenderer() {}

// The order of these calls is the order of the fields in the serialized data, with the base class
// first.
template<class TransferFunction>
void LineRenderer::Transfer(TransferFunction& transfer)
{
    Renderer::Transfer(transfer);
    transfer.Transfer(m_Positions, "m_Positions");
    transfer.Transfer(m_Parameters, "m_Parameters");
    transfer.Transfer(m_UseWorldSpace, "m_UseWorldSpace", kMetaFlagAlignBytes);
}

IMPLEMENT_OBJECT_SERIALIZE(LineRenderer)
INSTANTIATE_OBJECT_TRANSFER(LineRenderer)

void LineRenderer::Reset()
{
    m_UseWorldSpace = true;
    // Two points, the fewest that draw, so a fresh line can be visible.
    m_Positions.assign({Vector3f(0, 0, 0), Vector3f(0, 0, 1)});
    m_Parameters.m_StartColor = ColorRGBA32(255, 255, 255, 255);
    m_Parameters.m_EndColor = ColorRGBA32(255, 255, 255, 255);
    SetVisible(true);
    Renderer::Reset();
}

void LineRenderer::OnCreatedOrLoaded(AwakeFromLoadMode mode)
{
    Renderer::OnCreatedOrLoaded(mode);
    // The loaded data may hold fewer than two points, so the wish is worked out again from what
    // arrived.
    SetVisible(m_Positions.size() >= 2);
    if ((mode & 1) == 0)
        SetDirty();
}

// Growing keeps the existing points and adds new ones at the origin; shrinking drops points from
// the end. A negative count is reported and then treated as 0, which empties the line.
void LineRenderer::SetVertexCount(int count)
{
    if (count < 0)
    {
        ErrorStringWithContext("LineRenderer.SetVertexCount: Vertex count can't be set to negative value!", GetInstanceID());
        count = 0;
    }
    QueueSceneUpdate(true);
    m_Positions.resize(static_cast<size_t>(count), Vector3f(0, 0, 0));
    SetVisible(count >= 2);
    SetDirty();
}

void LineRenderer::SetPosition(int index, const Vector3f& position)
{
    QueueSceneUpdate(true);
    // A bad index is reported and leaves the points as they were; this call does not grow the
    // list.
    if (index < 0 || static_cast<size_t>(index) >= m_Positions.size())
        ErrorStringWithContext("LineRenderer.SetPosition index out of bounds!", GetInstanceID());
    else
        m_Positions[index] = position;
    SetDirty();
}

// The stored points are not converted: the same numbers are read in the other space from now on,
// so the line may move and its bounds change.
void LineRenderer::SetUseWorldSpace(bool world)
{
    m_UseWorldSpace = world;
    QueueSceneUpdate(true);
    SetDirty();
}

// No scene update is queued, because the bounds leave the width out.
void LineRenderer::SetWidth(float start, float end)
{
    m_Parameters.startWidth = start;
    m_Parameters.endWidth = end;
    SetDirty();
}

void LineRenderer::SetColors(const ColorRGBA32& start, const ColorRGBA32& end)
{
    m_Parameters.m_StartColor = start;
    m_Parameters.m_EndColor = end;
}

void LineRenderer::UpdateSceneMembership()
{
    Renderer::UpdateSceneMembership();
    if (m_BoundsDirty)
        SetDirty();
}

// Reads the dirty flags without clearing them; RefreshTransformInfoIfDirty does that after the
// call. The matrix comes first because the bounds of a local-space line are transformed by it
// below.
void LineRenderer::UpdateTransformInfo()
{
    const Transform* transform = GetTransform();
    if (m_TransformDirty)
    {
        m_WorldMatrix = transform != nullptr ? transform->GetLocalToWorldMatrix() : Matrix4x4f();
        m_TransformType = transform != nullptr ? transform->CalculateTransformType() : 0;
    }
    if (!m_BoundsDirty)
        return;
    // The points only: the width is not added.
    MinMaxAABB box;
    for (const Vector3f& p : m_Positions)
        box.Encapsulate(p);
    // With no points the box was never grown, so it is not converted and a default AABB is used.
    const AABB points = m_Positions.empty() ? AABB() : AABB(box);
    if (m_UseWorldSpace)
    {
        // World-space points give the world box directly and the local box is derived from it; the
        // other branch goes the opposite way.
        m_WorldAABB = points;
        const Matrix4x4f worldToLocal = transform != nullptr ? transform->GetWorldToLocalMatrix() : Matrix4x4f();
        TransformAABB(m_WorldAABB, worldToLocal, m_LocalAABB);
    }
    else
    {
        m_LocalAABB = points;
        TransformAABB(m_LocalAABB, m_WorldMatrix, m_WorldAABB);
    }
}

// The subset index is ignored: the whole line is drawn on each call.
void LineRenderer::Render(int, const VertexInputBindings& bindings)
{
    const size_t n = m_Positions.size();
    if (n < 2)
        return;
    alignas(16) uint8_t stackPoints[kStackPointBytes];
    std::vector<Vector3f> heapPoints;
    Vector3f* points = reinterpret_cast<Vector3f*>(stackPoints);
    // With 12-byte points, 165 of them give 1980 + 15 = 1995 and stay on the stack; 166 give 2007
    // and go to the heap. The vector is declared outside this block so that the memory lasts until
    // the draw.
    if (n * sizeof(Vector3f) + 15 >= kStackPointBytes)
    {
        heapPoints.resize(n);
        points = heapPoints.data();
    }
    const Transform* transform = GetTransform();
    // The strip builder applies the view matrix alone, so local points must be in world space by
    // now.
    for (size_t i = 0; i < n; ++i)
        points[i] = m_UseWorldSpace || transform == nullptr ? m_Positions[i] : transform->TransformPoint(m_Positions[i]);
    LineStripRecord record;
    // Copies the widths and colours alone; the colour table stays null, so the builder blends the
    // start and end colours.
    static_cast<LineParameters&>(record) = m_Parameters;
    // The line's bounds come from its points; the builder's box is ignored.
    MinMaxAABB ignored(Vector3f(0, 0, 0), Vector3f(0, 0, 0));
    record.bounds = &ignored;
    DrawLineStrip(record, points, static_cast<int>(n), *this, bindings);
}

// The caller fills in the widths, colours, optional colour table and bounds, and passes at least
// two world-space points; the output pointer and view matrix are set here. Nothing is drawn when
// there is no current camera or no buffer chunk can be had.
void DrawLineStrip(LineStripRecord& record, const Vector3f* points, int count, const Renderer& renderer,
                   const VertexInputBindings& bindings)
{
    Matrix4x4f worldToCamera;
    if (!GetCameraServices().GetCurrentCameraWorldToCamera(worldToCamera))
        return;
    GfxDevice& device = GetGfxDevice();
    DynamicVBO& vbo = device.AcquireDynamicVBO();
    void* vertexMemory = nullptr;
    uint16_t* indexMemory = nullptr;
    // Two vertices per point and no indices: 3 points make 6 vertices, a strip of 4 triangles.
    const uint32_t vertexCount = 2u * static_cast<uint32_t>(count);
    if (!vbo.GetChunk(kLineStripVertexStride, vertexCount, 0, kPrimitiveTriangleStrip, &vertexMemory, &indexMemory))
        return;
    record.outVertices = static_cast<uint8_t*>(vertexMemory);
    record.worldToCamera = worldToCamera;
    // Must run between GetChunk, which supplies the memory, and ReleaseChunk, which reports how
    // many vertices were written.
    BuildLineStrip(record, points, count);
    vbo.ReleaseChunk(vertexCount, 0);
    // The vertices are in camera space.
    Matrix4x4f cameraToWorld;
    // Only a singular view a script set fails: the zero matrix folds the strip to a point, which draws nothing.
    (void)Matrix4x4f::Invert(worldToCamera, cameraToWorld);
    // Using the inverse view as the world matrix cancels the view transform applied later, so the
    // vertices end up where the builder put them.
    device.SetWorldMatrix(cameraToWorld);
    if (renderer.GetCustomProperties() != nullptr)
        device.SetShaderProperties(*renderer.GetCustomProperties());
    ChannelLayout layout;
    BuildStripLayout(layout);
    vbo.DrawChunk(bindings, device.GetVertexDeclaration(layout));
}

void RegisterClass_LineRenderer()
{
    // The base class has to be on record before the line names it as its parent; the test avoids
    // registering it twice.
    if (Object::GetClassRecord(ClassID_Renderer) == nullptr)
        RegisterClassByID(ClassID_Renderer);
    Object::RegisterClass(ClassID_LineRenderer, ClassID_Renderer, "LineRenderer", sizeof(LineRenderer),
                          &LineRendererFactory, false, true);
}
