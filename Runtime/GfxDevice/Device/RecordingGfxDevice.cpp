/*
 * Implements the device calls by copying their inputs into lists instead of talking to a GPU.
 * Setters store the current matrices, scissor, winding and targets; Clear and DrawBuffers then
 * snapshot part of that state, so a setter has to run before the call it should affect. Buffer
 * contents live in byte vectors that a draw copies whole, which keeps a record unchanged when the
 * buffer is later updated or deleted. State objects and vertex declarations are looked up by the
 * raw bytes of their description, so equal bytes give the same pointer for the life of the device.
 */
#include "Runtime/GfxDevice/Device/RecordingGfxDevice.h"

#include <cstring>

#include "Runtime/GfxDevice/Batching/DynamicVBO.h"
#include "Runtime/GfxDevice/Shaders/GpuProgram.h"

namespace
{
// Buffers of the recording device: plain memory of the last update's size.
template<class Base>
class RecordingBuffer : public Base
{
public:
    std::vector<uint8_t> bytes;
    // Null data only resizes: bytes that still fit keep their old contents and growth is
    // zero-filled. The size, usage and mode go to the base fields in either case.
    void Update(int usage, int mode, size_t size, const void* data)
    {
        bytes.resize(size);
        this->m_BufferSize = size;
        this->m_Usage = usage;
        this->m_UpdateMode = mode;
        if (data != nullptr && size > 0)
            memcpy(bytes.data(), data, size);
    }
};
typedef RecordingBuffer<VertexBuffer> RecordingVertexBuffer;
typedef RecordingBuffer<IndexBuffer> RecordingIndexBuffer;

// Turns a value into a map key by copying its first N bytes; callers pass the full sizeof. Padding
// counts too, so two values with equal fields but different padding get different keys.
template<size_t N, class T>
std::array<uint8_t, N> RecordingKey(const T& value)
{
    std::array<uint8_t, N> key;
    memcpy(key.data(), &value, N);
    return key;
}

// One record per distinct description, like a real device's state objects.
template<class Record, class Description>
Record* InternRecordingState(std::map<std::array<uint8_t, sizeof(Description)>, Record>& map, const Description& description)
{
    // The lookup default-constructs a record on first use. Map nodes do not move on insertion and
    // nothing is erased, so the returned pointer stays valid until the device is destroyed.
    Record& record = map[RecordingKey<sizeof(Description)>(description)];
    record.sourceState = description;
    return &record;
}

// Gives a pointer straight into the buffer's storage, or null when the range does not fit. For 64
// bytes, offset 16 with size 48 ends at 64 and passes, while size 49 ends at 65 and gives null.
// Size 0 stands for the full buffer size, and an empty buffer gives null.
void* WritePointer(std::vector<uint8_t>& bytes, size_t offset, size_t size)
{
    if (size == 0)
        size = bytes.size();
    if (offset + size > bytes.size() || size == 0)
        return nullptr;
    return bytes.data() + offset;
}
}

RecordingGfxDevice::RecordingGfxDevice(int renderer)
    : m_ScissorEnabled(false), m_MirroredWinding(false), m_ShaderPropertyCalls(0), m_PresentCount(0)
{
    SetRenderer(renderer);
    InitRenderSurface(m_BackColor);
    InitRenderSurface(m_BackDepth);
    // The flags are set after InitRenderSurface so that its initial values cannot overwrite them.
    m_BackColor.colorSurface = true;
    m_BackColor.backBuffer = m_BackDepth.backBuffer = true;
    SetBackBufferColorSurface(&m_BackColor);
    SetBackBufferDepthSurface(&m_BackDepth);
    // The back buffer starts out as the current target, so a first SetRenderTargets call that
    // names the same setup is not recorded as a change.
    m_Targets = MakeRenderTargetSetup();
    m_Targets.color[0] = &m_BackColor;
    m_Targets.depth = &m_BackDepth;
    m_Targets.colorCount = 1;
    OnCreate();
    SetIsThreadable(true);
    // As the OpenGL ES device it stands in for.
    SetPresentationFlags(true, true);
}

RecordingGfxDevice::~RecordingGfxDevice()
{
    // Both calls run here rather than in a base destructor, where virtual calls would no longer
    // reach this class's overrides. Skinning jobs are waited for before the buffers are released.
    WaitAllSkinningJobs();
    ReleaseBaseBuffers();
    // Declarations are held by pointer and need deleting; the state objects sit in their maps by
    // value and go with them.
    for (auto& entry : m_Declarations)
        delete entry.second;
}

// Bound targets, interned states and the present count survive. Setting the already bound targets
// again after this call therefore still records nothing.
void RecordingGfxDevice::ClearRecords()
{
    m_Draws.clear();
    m_Clears.clear();
    m_TargetChanges.clear();
    m_ShaderPropertyCalls = 0;
}

void RecordingGfxDevice::Clear(uint32_t clearFlags, const float color[4], float depth, int stencil)
{
    RecordedClear clear;
    clear.flags = clearFlags;
    memcpy(clear.color, color, sizeof(clear.color));
    clear.depth = depth;
    clear.stencil = stencil;
    clear.scissorEnabled = m_ScissorEnabled;
    clear.scissor = m_Scissor;
    m_Clears.push_back(clear);
}

DeviceBlendState* RecordingGfxDevice::CreateBlendState(const GfxBlendState& state)
{
    return InternRecordingState(m_Blends, state);
}

DeviceDepthState* RecordingGfxDevice::CreateDepthState(const GfxDepthState& state)
{
    return InternRecordingState(m_Depths, state);
}

DeviceStencilState* RecordingGfxDevice::CreateStencilState(const GfxStencilState& state)
{
    return InternRecordingState(m_Stencils, state);
}

DeviceRasterState* RecordingGfxDevice::CreateRasterState(const GfxRasterState& state)
{
    return InternRecordingState(m_Rasters, state);
}

// This and the three setters below drop their argument: a recorded draw does not tell which state
// objects were bound.
void RecordingGfxDevice::SetBlendState(const DeviceBlendState*, float)
{
}

void RecordingGfxDevice::SetRasterState(const DeviceRasterState*)
{
}

void RecordingGfxDevice::SetDepthState(const DeviceDepthState*)
{
}

void RecordingGfxDevice::SetStencilState(const DeviceStencilState*, int)
{
}

void RecordingGfxDevice::SetInvertCulling(bool invert)
{
    m_InvertCulling = invert;
}

void RecordingGfxDevice::SetViewMatrix(const Matrix4x4f& matrix)
{
    m_View = matrix;
    m_BuiltinParams.SetMatrix(kShaderMatView, matrix);
    // Setting the view resets the world matrix, so callers set the view first and the world after
    // it. With the order reversed, GetWorldViewMatrix would return the view alone.
    m_World.SetIdentity();
}

void RecordingGfxDevice::GetWorldViewMatrix(Matrix4x4f& out)
{
    MultiplyMatrices4x4(m_View, m_World, out);
}

void RecordingGfxDevice::SetScissorRect(const RectInt& rect)
{
    m_Scissor = rect;
    m_ScissorEnabled = true;
}

void RecordingGfxDevice::SetTexture(ShaderType, int, int, TextureID, TextureDimension, float)
{
}

void RecordingGfxDevice::SetShaderProperties(const MaterialPropertyBlock&)
{
    ++m_ShaderPropertyCalls;
}

void RecordingGfxDevice::DestroyGpuProgramParameters(GpuParameterSet* params)
{
    delete params;
}

IndexBuffer* RecordingGfxDevice::CreateIndexBuffer()
{
    RecordingIndexBuffer* buffer = new RecordingIndexBuffer();
    RegisterIndexBuffer(buffer);
    return buffer;
}

void RecordingGfxDevice::UpdateIndexBuffer(IndexBuffer* buffer, int usage, int mode, size_t size, const void* data, uint32_t)
{
    static_cast<RecordingIndexBuffer*>(buffer)->Update(usage, mode, size, data);
}

void* RecordingGfxDevice::BeginIndexBufferWrite(IndexBuffer* buffer, size_t offset, size_t size)
{
    // The pointer goes stale if an update resizes the vector, so writing has to finish before the
    // next update. Ending the write has nothing to do, because the bytes are already in place.
    return WritePointer(static_cast<RecordingIndexBuffer*>(buffer)->bytes, offset, size);
}

void RecordingGfxDevice::EndIndexBufferWrite(IndexBuffer*, size_t)
{
}

void RecordingGfxDevice::DeleteIndexBuffer(IndexBuffer* buffer)
{
    // The cast back to the recording type holds only for buffers this device created; the vertex
    // buffer calls rely on the same rule.
    delete static_cast<RecordingIndexBuffer*>(buffer);
}

VertexBuffer* RecordingGfxDevice::CreateVertexBuffer()
{
    RecordingVertexBuffer* buffer = new RecordingVertexBuffer();
    RegisterVertexBuffer(buffer);
    return buffer;
}

void RecordingGfxDevice::UpdateVertexBuffer(VertexBuffer* buffer, int usage, int mode, size_t size, const void* data, uint32_t)
{
    static_cast<RecordingVertexBuffer*>(buffer)->Update(usage, mode, size, data);
}

void* RecordingGfxDevice::BeginVertexBufferWrite(VertexBuffer* buffer, size_t offset, size_t size)
{
    return WritePointer(static_cast<RecordingVertexBuffer*>(buffer)->bytes, offset, size);
}

void RecordingGfxDevice::EndVertexBufferWrite(VertexBuffer*, size_t)
{
}

void RecordingGfxDevice::DeleteVertexBuffer(VertexBuffer* buffer)
{
    delete static_cast<RecordingVertexBuffer*>(buffer);
}

VertexDeclaration* RecordingGfxDevice::GetVertexDeclaration(const ChannelLayout& layout)
{
    // Binding a reference to the map slot lets the new declaration be stored without a second
    // lookup. The device keeps ownership, so callers must not delete the result.
    VertexDeclaration*& declaration = m_Declarations[RecordingKey<sizeof(ChannelLayout)>(layout)];
    if (declaration == nullptr)
        declaration = new VertexDeclaration();
    return declaration;
}

void RecordingGfxDevice::DrawBuffers(IndexBuffer* indexBuffer, const VertexStreamSource* streams, int streamCount,
                                     const DrawBuffersRange* ranges, int rangeCount, VertexDeclaration* declaration,
                                     const VertexInputBindings& bindings)
{
    // Without a declaration the call leaves no trace, neither a record nor statistics.
    if (declaration == nullptr)
        return;
    RecordedDraw draw;
    draw.streamCount = streamCount;
    draw.ranges.assign(ranges, ranges + rangeCount);
    draw.stride = streamCount > 0 ? streams[0].stride : 0;
    if (streamCount > 0 && streams[0].buffer != nullptr)
        draw.vertices = static_cast<RecordingVertexBuffer*>(streams[0].buffer)->bytes;
    if (indexBuffer != nullptr)
    {
        const std::vector<uint8_t>& bytes = static_cast<RecordingIndexBuffer*>(indexBuffer)->bytes;
        // Indices are read as 16-bit values and the whole buffer is copied, not just the ranges
        // drawn. A buffer of 12 bytes gives 6 indices.
        draw.indices.resize(bytes.size() / 2);
        if (!bytes.empty())
            memcpy(draw.indices.data(), bytes.data(), draw.indices.size() * 2);
    }
    draw.declaration = declaration;
    draw.bindings = bindings;
    draw.world = m_World;
    draw.mirrored = m_MirroredWinding;
    m_Draws.push_back(draw);
    for (int i = 0; i < rangeCount; ++i)
    {
        // Indexed draws count primitives from indexCount, others from vertexCount. The last
        // argument below is true for the first range only, so a call with three ranges passes
        // true, false, false.
        const int count = static_cast<int>(indexBuffer != nullptr ? ranges[i].indexCount : ranges[i].vertexCount);
        m_Stats.AddDrawRange(GetPrimitiveCount(count, ranges[i].topology), static_cast<int>(ranges[i].vertexCount), i == 0);
    }
}

RenderSurfaceBase* RecordingGfxDevice::CreateRenderColorSurface(TextureID texture, int width, int height, int samples, int,
                                                                TextureDimension dim, int format, uint32_t createFlags)
{
    RenderSurfaceBase* surface = new RenderSurfaceBase();
    InitRenderSurface(*surface);
    surface->textureID = texture;
    surface->width = width;
    surface->height = height;
    surface->samples = samples;
    surface->dimension = dim;
    surface->format = format;
    surface->flags = createFlags;
    surface->colorSurface = true;
    return surface;
}

RenderSurfaceBase* RecordingGfxDevice::CreateRenderDepthSurface(TextureID texture, int width, int height, int samples,
                                                                TextureDimension dim, int depthFormat, uint32_t createFlags)
{
    // Reuses the colour path for all the fields, then clears the flag that marks a colour surface.
    RenderSurfaceBase* surface = CreateRenderColorSurface(texture, width, height, samples, 1, dim, depthFormat, createFlags);
    surface->colorSurface = false;
    return surface;
}

void RecordingGfxDevice::DestroyRenderSurface(RenderSurfaceBase*& surface)
{
    // Back buffer surfaces are members of the device, not heap objects, so they must not reach the
    // delete. The caller's pointer is left as it was in that case and nulled otherwise.
    if (surface == nullptr || surface->backBuffer)
        return;
    delete surface;
    surface = nullptr;
}

void RecordingGfxDevice::SetRenderTargets(const RenderTargetSetup& setup)
{
    // Only real changes are recorded: setting A, A, B while another target is bound adds two
    // entries.
    if (SameRenderTargets(setup, m_Targets))
        return;
    m_Targets = setup;
    m_TargetChanges.push_back(setup);
}

void RecordingGfxDevice::DiscardContents(RenderSurfaceBase* surface)
{
    if (surface != nullptr)
        surface->loadAction = kSurfaceActionDontCare;
}

RenderSurfaceBase* RecordingGfxDevice::GetActiveRenderColorSurface(int index) const
{
    // The bound is the array's capacity, not the active colour count; an index outside it gives
    // null.
    return index >= 0 && index < RenderTargetSetup::kMaxColorSurfaces ? m_Targets.color[index] : nullptr;
}

DynamicVBO* RecordingGfxDevice::CreateDynamicVBO()
{
    return new GenericDynamicVBO(*this, 1, 0, 0);
}
