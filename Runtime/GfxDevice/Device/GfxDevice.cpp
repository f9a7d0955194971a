/*
 * Supplies the behaviour concrete graphics devices build on: resetting cached state, default or
 * refusing bodies for optional operations, shared helper buffers, vertex light constants, skinning
 * job tracking and texture combiner lookup. Buffer work goes through the device's own virtual
 * create, update, write and delete operations, so the helpers depend on the concrete device still
 * being alive. Light setup reads the view matrix from m_BuiltinParams, so the view must be stored
 * there first. Skinning has two halves: scheduling maps a vertex buffer range and starts a job on
 * it, and a later wait syncs the job's fence and then ends the write. The ID counters, the native
 * texture map and the pass stencil switch are shared by every device in the process.
 */
#include "Runtime/GfxDevice/Device/GfxDevice.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <unordered_map>

#include "Runtime/Core/Jobs/JobBatchDispatcher.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Math/Matrix3x3.h"
#include "Runtime/Core/Memory/MemoryLabels.h"
#include "Runtime/Core/Objects/ThreadSharedObject.h"
#include "Runtime/Core/Services/ShaderServices.h"
#include "Runtime/GfxDevice/Batching/DynamicVBO.h"
#include "Runtime/GfxDevice/Device/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/Device/GpuCapabilities.h"
#include "Runtime/GfxDevice/Immediate/ImmediateMode.h"
#include "Runtime/GfxDevice/Shaders/FixedFunctionKey.h"
#include "Runtime/GfxDevice/Shaders/GpuProgram.h"

namespace
{
// Skinning jobs start in groups of this many.
const int kSkinningJobsPerKick = 64;
std::atomic<uint32_t> s_TextureIDCounter(0);
std::atomic<uint32_t> s_ComputeBufferIDCounter(0);

// The registered native textures: texture id -> platform texture, made when
// the first device is constructed.
typedef std::unordered_map<uint32_t, intptr_t> NativeTextureMap;
// Shared by the devices and left in place by the destructor, so registrations outlive the device
// that made them.
NativeTextureMap* s_NativeTextures = nullptr;

// The per-draw matrix bindings that stand for "no program bound".
BuiltinMatrixBindings& GetEmptyMatrixBindings()
{
    // Callers share this one object, so a stage without a program points at a valid set and needs
    // no null check.
    static BuiltinMatrixBindings s_Empty;
    static bool s_Initialized = false;
    if (!s_Initialized)
    {
        s_Empty.Reset();
        s_Initialized = true;
    }
    return s_Empty;
}

bool s_PassStencilFromPass = true;

// Returns the smallest power of two that is not below value: 0 and 1 give 1, 100 gives 128, and
// 128 stays 128. The value must not exceed the largest power of two a size_t can hold, because the
// next shift would give 0 and the loop would not end.
size_t NextPowerOfTwo(size_t value)
{
    size_t result = 1;
    while (result < value)
        result <<= 1;
    return result;
}
}

bool GetPassStencilFromPass()
{
    return s_PassStencilFromPass;
}

void SetPassStencilFromPass(bool fromPass)
{
    s_PassStencilFromPass = fromPass;
}

GfxDevice::GfxDevice()
    : m_InvertCulling(false), m_ForcedCullMode(kCullUnknown), m_GlobalDepthBias(0.0f), m_GlobalSlopeDepthBias(0.0f),
      m_InsideFrame(false), m_IsRecording(false), m_IsThreadable(false), m_InvertProjection(false),
      m_ActiveRenderTexture(nullptr), m_CustomIndexBuffer(nullptr), m_DefaultColorBuffer(nullptr), m_AuxStateValue(0),
      m_PassStencilRef(0), m_FurtherState(-1), m_Renderer(kGfxRendererNone), m_UsesOpenGLDepthRange(true),
      m_UsesHalfTexelOffset(false),
      m_SkipsRectFlip(false), m_SupportsFixedFunction(false),
      m_MaxQueuedFrames(-1), m_BackBufferDepthFormat(kDepthFormatNone), m_BackBufferColor(nullptr),
      m_BackBufferDepth(nullptr), m_Immediate(nullptr), m_SkinningEntries(kMemGfxDevice), m_SkinningFences(kMemGfxDevice),
      m_DynamicVBO(nullptr)
{
    // The same -1 values as InvalidateState writes, so a new device starts with its fog cache
    // marked as unknown.
    m_FogParams.mode = -1;
    for (int i = 0; i < 4; ++i)
        m_FogParams.color[i] = -1.0f;
    m_FogParams.start = m_FogParams.end = m_FogParams.density = -1.0f;
    m_BuiltinParams.Reset();
    m_SkinningEntries.reserve(64);
    m_Batch = DynamicBatchState{};
    OnCreate();
}

GfxDevice::~GfxDevice()
{
    // The derived part is already destroyed here, so virtual calls reach the base bodies and
    // EndVertexBufferWrite does nothing. What still matters is that no job is running when the
    // entries are freed.
    WaitAllSkinningJobs();
    delete m_DynamicVBO;
    m_DynamicVBO = nullptr;
    delete m_Immediate;
    m_Immediate = nullptr;
}

// Runs once from the base constructor and again from concrete ones. The second run clears the
// threadable flag and the back buffer depth format, so a concrete constructor has to set those
// afterwards. The renderer, depth range, half-texel and presentation flags are not touched and
// keep what was set before.
void GfxDevice::OnCreate()
{
    m_Stats.ResetFrameStats();
    m_SavedStats.ResetFrameStats();
    for (int i = 0; i < kShaderTypeCount; ++i)
        m_BuiltinMatrixBindings[i] = &GetEmptyMatrixBindings();
    m_ActiveRenderTexture = nullptr;
    m_GlobalDepthBias = 0.0f;
    m_GlobalSlopeDepthBias = 0.0f;
    m_ForcedCullMode = kCullUnknown;
    m_FurtherState = -1;
    m_InsideFrame = false;
    m_IsRecording = false;
    m_IsThreadable = false;
    m_InvertProjection = false;
    m_InvertCulling = false;
    m_AuxStateValue = 0;
    m_BackBufferDepthFormat = kDepthFormatNone;

    // A second run (a concrete constructor) finds nothing made yet.
    m_DynamicVBO = nullptr;
    m_CustomIndexBuffer = nullptr;
    // On a second run this frees the state made by the first one; on the first run the pointer is
    // null and the delete does nothing.
    delete m_Immediate;
    m_Immediate = new ImmediateModeState();
    // Read on each run, so a change to the capabilities between the two runs takes effect.
    m_Immediate->useDynamicVBO = GetGraphicsCaps().immediateUsesDynamicVBO;
    if (s_NativeTextures == nullptr)
        s_NativeTextures = new NativeTextureMap();
}

// Deletes the buffers through the device's virtual operations but keeps the m_Immediate object
// itself. Each pointer is nulled, so a repeated call does nothing and the custom index and default
// colour buffers are made again on their next use.
void GfxDevice::ReleaseImmediateResources()
{
    if (m_Immediate != nullptr)
    {
        if (m_Immediate->vertexBuffer != nullptr)
            DeleteVertexBuffer(m_Immediate->vertexBuffer);
        if (m_Immediate->quadIndexBuffer != nullptr)
            DeleteIndexBuffer(m_Immediate->quadIndexBuffer);
        m_Immediate->vertexBuffer = nullptr;
        m_Immediate->quadIndexBuffer = nullptr;
        m_Immediate->write = nullptr;
        m_Immediate->count = 0;
    }
    if (m_CustomIndexBuffer != nullptr)
        DeleteIndexBuffer(m_CustomIndexBuffer);
    m_CustomIndexBuffer = nullptr;
    if (m_DefaultColorBuffer != nullptr)
        DeleteVertexBuffer(m_DefaultColorBuffer);
    m_DefaultColorBuffer = nullptr;
}

// Only the cached pointer is dropped; the declaration itself is not deleted here.
void GfxDevice::DropImmediateLayout()
{
    if (m_Immediate != nullptr)
        m_Immediate->declaration = nullptr;
}

// Leaves m_DynamicVBO null, so the base destructor's own delete of it later has no effect.
void GfxDevice::ReleaseBaseBuffers()
{
    delete m_DynamicVBO;
    m_DynamicVBO = nullptr;
    ReleaseImmediateResources();
}

// Changes cached values only and sends nothing to the GPU. Depth bias and the inverted projection
// flag keep their values.
void GfxDevice::InvalidateState()
{
    m_InvertCulling = false;
    m_ForcedCullMode = kCullUnknown;
    m_FogParams.mode = -1;
    for (int i = 0; i < 4; ++i)
        m_FogParams.color[i] = -1.0f;
    m_FogParams.start = m_FogParams.end = m_FogParams.density = -1.0f;
    if (m_Immediate != nullptr)
        m_Immediate->ResetCurrentVertex();
}

void GfxDevice::PreparePluginEvent()
{
    InvalidateState();
}

// Plugin code may change graphics state without the device noticing, so what was cached is dropped
// after the event as well as before it.
void GfxDevice::FinishPluginEvent()
{
    InvalidateState();
}

void GfxDevice::SetInvertProjection(bool invert)
{
    // The sign changes below toggle, so a repeated call with the same value would undo the flip if
    // it got past this test.
    if (invert == m_InvertProjection)
        return;
    m_InvertProjection = invert;
    // The whole vector is read and written back so that y, z and w survive; only x carries the
    // sign.
    Vector4f params = m_BuiltinParams.GetVector(kShaderVecProjectionParams);
    params.x = invert ? -1.0f : 1.0f;
    m_BuiltinParams.SetVector(kShaderVecProjectionParams, params);
    Matrix4x4f& projection = m_BuiltinParams.matrices[kShaderMatProj];
    projection[5] = -projection[5];
    projection[13] = -projection[13];
}

void GfxDevice::ReportRecordingUnsupported()
{
    ErrorString("GfxDevice does not support recording");
}

void GfxDevice::RecordBlendState(const DeviceBlendState*, const RecordedFloat&, const Glintor::PropertySheet*, const void*)
{
    ReportRecordingUnsupported();
}

void GfxDevice::RecordMaterial(const RecordedVector[4], const RecordedFloat&, const Glintor::PropertySheet*, const void*)
{
    ReportRecordingUnsupported();
}

void GfxDevice::RecordColor(const RecordedVector&, const Glintor::PropertySheet*, const void*)
{
    ReportRecordingUnsupported();
}

void GfxDevice::RecordFog(int, const RecordedVector&, const RecordedFloat[3], const Glintor::PropertySheet*, const void*)
{
    ReportRecordingUnsupported();
}

// Bit 2 of transformType marks a mirrored transform: 5 (binary 101) gives mirrored winding, 3
// (binary 011) does not.
void GfxDevice::SetWorldMatrixAndWinding(const Matrix4x4f& matrix, int transformType)
{
    SetWorldMatrix(matrix);
    SetMirroredWinding((transformType & 4) != 0);
}

// Stores the fade beside a copy rounded down to sixteenths. A fade of 0.7 gives floor(11.2) = 11,
// so 0.6875. A fade of 1.0 would give 16 steps and is capped at 15/16 = 0.9375, which keeps the
// top value within sixteen levels.
void GfxDevice::SetLODFade(float fade)
{
    float steps = std::floor(fade * 16.0f);
    const float quantized = steps > 15.0f ? 0.9375f : steps / 16.0f;
    m_BuiltinParams.SetVector(kShaderVecLODFade, Vector4f(fade, quantized, 0.0f, 0.0f));
}

void GfxDevice::SetLightmapScaleOffset(const Vector4f& scaleOffset)
{
    m_BuiltinParams.SetVector(kShaderVecLightmapST, scaleOffset);
}

// The renderer value selects how the text is handled, so SetRenderer must have run before programs
// are created.
GpuProgram* GfxDevice::CreateGpuProgram(const char* text, CreateGpuProgramOutput& output)
{
    return CreateGpuProgramForRenderer(GetRenderer(), text, output);
}

void GfxDevice::DestroyGpuProgram(GpuProgram* program)
{
    delete program;
}

void GfxDevice::SetGlobalDepthBias(float bias, float slopeBias)
{
    m_GlobalDepthBias = bias;
    m_GlobalSlopeDepthBias = slopeBias;
}

bool GfxDevice::IsTextureSizeSupported(int width, int height) const
{
    const int maxSize = GetGraphicsCaps().maxTextureSize;
    return width <= maxSize && height <= maxSize;
}

TextureID GfxDevice::CreateTextureID()
{
    // fetch_add returns the old value, so the first ID is 1 and 0 is not handed out until the
    // 32-bit counter wraps. The atomic step gives concurrent callers different IDs.
    return TextureID(s_TextureIDCounter.fetch_add(1) + 1);
}

uint32_t GfxDevice::CreateComputeBufferID()
{
    return s_ComputeBufferIDCounter.fetch_add(1) + 1;
}

// Registering an ID again replaces its earlier handle.
void GfxDevice::RegisterNativeTexture(TextureID texture, intptr_t nativeTexture)
{
    (*s_NativeTextures)[texture.m_ID] = nativeTexture;
}

void GfxDevice::UnregisterNativeTexture(TextureID texture)
{
    s_NativeTextures->erase(texture.m_ID);
}

// Uses find rather than the index operator, so asking for an unknown ID adds no entry. It returns
// 0 for such an ID.
intptr_t GfxDevice::GetTextureHandle(TextureID texture)
{
    NativeTextureMap::const_iterator it = s_NativeTextures->find(texture.m_ID);
    return it != s_NativeTextures->end() ? it->second : 0;
}

// Creates nothing; the 1 x 1 tile is just the default answer for devices that do not override
// this.
SparseTextureTileSize GfxDevice::CreateSparseTexture(TextureID, int, int, int, int, int)
{
    SparseTextureTileSize tile = {1, 1};
    return tile;
}

void GfxDevice::ReleaseSharedMeshData(ThreadSharedObject* data)
{
    if (data != nullptr)
        data->Release(kMemVertexData);
}

void GfxDevice::ReleaseSharedTextureData(ThreadSharedObject* data)
{
    if (data != nullptr)
        data->Release(kMemTexture);
}

// The matrix is stored by columns, so one row is every fourth element: 1, 5, 9 and 13 are the
// clip-space y row, and negating them flips the image. In the depth step a point with z = -w
// becomes -0.5w + 0.5w = 0, and one with z = w stays at w. The matrix is changed in place, so
// converting it twice would squeeze the depth again.
void GfxDevice::CalculateDeviceProjection(Matrix4x4f& matrix, bool usesOpenGLDepthRange, bool flipY) const
{
    if (usesOpenGLDepthRange)
        return;
    if (flipY)
    {
        matrix[1] = -matrix[1];
        matrix[5] = -matrix[5];
        matrix[9] = -matrix[9];
        matrix[13] = -matrix[13];
    }
    // Depth from -1..1 to 0..1: the third row becomes half of itself plus half of the fourth.
    for (int k = 2; k < 16; k += 4)
        matrix[k] = 0.5f * matrix[k] + 0.5f * matrix[k + 1];
}

void GfxDevice::IssuePluginEvent(int eventID)
{
    RunPluginRenderCallbacks(eventID);
}

// Made on first use, because CreateDynamicVBO is pure virtual and cannot be called from the base
// constructor. The result is dereferenced at once, so an override must return an object.
DynamicVBO& GfxDevice::AcquireDynamicVBO()
{
    if (m_DynamicVBO == nullptr)
        m_DynamicVBO = CreateDynamicVBO();
    return *m_DynamicVBO;
}

// Inserts just before the sentinel, which is the end of the circular list, so the list stays in
// creation order. The buffer must not be linked already.
void GfxDevice::RegisterIndexBuffer(IndexBuffer* buffer)
{
    buffer->m_ListPrev = m_IndexBufferList.m_ListPrev;
    buffer->m_ListNext = &m_IndexBufferList;
    // Has to come before the next assignment, since it reaches the old last entry through the
    // sentinel's m_ListPrev.
    m_IndexBufferList.m_ListPrev->m_ListNext = buffer;
    m_IndexBufferList.m_ListPrev = buffer;
}

void GfxDevice::RegisterVertexBuffer(VertexBuffer* buffer)
{
    buffer->m_ListPrev = m_VertexBufferList.m_ListPrev;
    buffer->m_ListNext = &m_VertexBufferList;
    m_VertexBufferList.m_ListPrev->m_ListNext = buffer;
    m_VertexBufferList.m_ListPrev = buffer;
}

namespace
{
// Walks the whole list until it is back at the sentinel; an empty list is a sentinel linked to
// itself and gives 0.
int CountListEntries(const GfxBuffer& sentinel)
{
    int count = 0;
    for (const GfxBuffer* it = sentinel.m_ListNext; it != &sentinel; it = it->m_ListNext)
        ++count;
    return count;
}
}

int GfxDevice::CountIndexBuffers() const
{
    return CountListEntries(m_IndexBufferList);
}

int GfxDevice::CountVertexBuffers() const
{
    return CountListEntries(m_VertexBufferList);
}

// --- Custom buffers --------------------------------------------------------------------------

IndexBuffer* GfxDevice::GetCustomIndexBuffer(size_t size)
{
    if (m_CustomIndexBuffer == nullptr)
    {
        // The base CreateIndexBuffer returns null, so a device without index buffers leaves here
        // without a message.
        m_CustomIndexBuffer = CreateIndexBuffer();
        if (m_CustomIndexBuffer == nullptr)
            return nullptr;
    }
    // Rounding up avoids a reallocation for each slightly larger request: 300 bytes ask for 512,
    // and later requests up to 512 reuse the buffer. It is never shrunk here.
    const size_t rounded = NextPowerOfTwo(size);
    if (m_CustomIndexBuffer->GetBufferSize() < rounded)
        UpdateIndexBuffer(m_CustomIndexBuffer, kGfxBufferUsageDynamic, 1, rounded, nullptr, 0);
    // UpdateIndexBuffer returns nothing, so the size is checked again to find out whether the
    // growth worked.
    if (m_CustomIndexBuffer->GetBufferSize() < rounded)
    {
        char message[128];
        snprintf(message, sizeof(message), "Could not create custom index buffer of size %ld", static_cast<long>(rounded));
        ErrorString(message);
        return nullptr;
    }
    return m_CustomIndexBuffer;
}

// Each call writes its indices at offset 0 of the one shared buffer, over those of the previous
// call, and draws them at once.
void GfxDevice::DrawCustomIndexed(const uint16_t* indices, uint32_t indexCount, int, const VertexStreamSource* streams,
                                  int streamCount, uint32_t firstVertex, uint32_t vertexCount,
                                  VertexDeclaration* declaration, const VertexInputBindings& bindings)
{
    // Widened before multiplying, so where size_t has 64 bits a large count does not wrap. Six
    // indices take 12 bytes.
    const size_t bytes = size_t(indexCount) * sizeof(uint16_t);
    IndexBuffer* buffer = GetCustomIndexBuffer(bytes);
    if (buffer == nullptr)
        return;
    void* destination = BeginIndexBufferWrite(buffer, 0, bytes);
    if (destination == nullptr)
    {
        ErrorString("Failed to lock custom index buffer");
        return;
    }
    memcpy(destination, indices, bytes);
    // The write must be ended before the draw below reads the buffer.
    EndIndexBufferWrite(buffer, bytes);
    DrawBuffersRange range = {kPrimitiveTriangles, 0, indexCount, 0, firstVertex, vertexCount};
    DrawBuffers(buffer, streams, streamCount, &range, 1, declaration, bindings);
}

VertexStreamSource GfxDevice::GetDefaultColorStream(uint32_t vertexCount)
{
    VertexStreamSource stream = {nullptr, 4};
    if (m_DefaultColorBuffer == nullptr)
        m_DefaultColorBuffer = CreateVertexBuffer();
    // Returns the stream with a null buffer, so callers have to check it.
    if (m_DefaultColorBuffer == nullptr)
        return stream;
    if (m_DefaultColorBuffer->GetBufferSize() < size_t(vertexCount) * 4)
    {
        // The whole rounded size is filled with white, so later calls with fewer vertices need no
        // update. For 100 vertices, 400 bytes are needed and 128 colours, or 512 bytes, are
        // uploaded.
        const size_t count = NextPowerOfTwo(vertexCount);
        dynamic_array<uint32_t> white(count, 0xFFFFFFFFu, kMemTempAlloc);
        UpdateVertexBuffer(m_DefaultColorBuffer, kGfxBufferUsageStatic, 1, count * 4, white.data(), 0);
    }
    stream.buffer = m_DefaultColorBuffer;
    return stream;
}

// --- Lights -------------------------------------------------------------------------------------

void GfxDevice::SetupVertexLight(int light, const GfxVertexLight& data)
{
    // The index is added to the first vector of each light group below, so a value out of range
    // would overwrite other built-in vectors.
    if (light < 0 || light >= kBuiltinLightCount)
        return;
    const Matrix4x4f& view = m_BuiltinParams.GetMatrix(kShaderMatView);
    m_BuiltinParams.SetVector(kShaderVecLightColor0 + light,
                              Vector4f(data.color[0], data.color[1], data.color[2], data.color[3]));
    Vector4f position;
    // The w component tells the two kinds apart: 0 for a direction, 1 for a point. The direction
    // is negated so that it points towards the light, and only the point is affected by the view's
    // translation.
    if (data.type == kLightDirectional)
    {
        const Vector3f direction = view.MultiplyVector3(Vector3f(data.position[0], data.position[1], data.position[2]));
        position = Vector4f(-direction.x, -direction.y, -direction.z, 0.0f);
    }
    else
    {
        const Vector3f p = view.MultiplyPoint3(Vector3f(data.position[0], data.position[1], data.position[2]));
        position = Vector4f(p.x, p.y, p.z, 1.0f);
    }
    m_BuiltinParams.SetVector(kShaderVecLightPosition0 + light, position);

    const float rangeSquared = data.range * data.range;
    // An angle of zero or less means the light has no cone. The threshold is then -1, the lowest
    // possible cosine, with a scale of 1.
    if (data.spotAngle <= 0.0f)
    {
        m_BuiltinParams.SetVector(kShaderVecSpotDirection0 + light, Vector4f(0.0f, 0.0f, 1.0f, 0.0f));
        m_BuiltinParams.SetVector(kShaderVecLightAtten0 + light, Vector4f(-1.0f, 1.0f, data.quadAtten, rangeSquared));
        return;
    }
    const float angle = data.spotAngle * 3.14159265358979f / 180.0f;
    const Vector3f spot = view.MultiplyVector3(Vector3f(data.spotDirection[0], data.spotDirection[1], data.spotDirection[2]));
    m_BuiltinParams.SetVector(kShaderVecSpotDirection0 + light, Vector4f(-spot.x, -spot.y, -spot.z, 0.0f));
    // spotAngle is the full cone, so its edge lies at half the angle from the axis. For 60
    // degrees, cosHalf is cos 30 = 0.866 and cosQuarter is cos 15 = 0.966, giving a scale of about
    // 10. Then (cosine - cosHalf) * scale is 0 at the edge and 1 at half the way in.
    const float cosHalf = std::cos(angle * 0.5f);
    const float cosQuarter = std::cos(angle * 0.25f);
    // For a tiny angle both cosines round to the same float, and the division would be by zero.
    const float scale = cosQuarter == cosHalf ? 1.0f : 1.0f / (cosQuarter - cosHalf);
    m_BuiltinParams.SetVector(kShaderVecLightAtten0 + light, Vector4f(cosHalf, scale, data.quadAtten, rangeSquared));
}

// --- Skinning jobs --------------------------------------------------------------------------------

void GfxDevice::ScheduleSkinningJobs(JobFunc* function, SkinningJobRecord* jobs, int count)
{
    JobBatchDispatcher batch(0, kSkinningJobsPerKick);
    for (int i = 0; i < count; ++i)
    {
        SkinningJobRecord& job = jobs[i];
        // Only the low 24 bits select the entry: 0x05000012 uses entry 0x12.
        const uint32_t index = job.jobIndex & 0xFFFFFF;
        if (index >= m_SkinningEntries.size())
        {
            const SkinningEntry empty = {};
            m_SkinningEntries.resize_initialized(index + 1, empty);
        }
        SkinningEntry& entry = m_SkinningEntries[index];
        void* mapped = BeginVertexBufferWrite(job.buffer, job.writeOffset, job.writeSize);
        // Only a successful mapping is recorded, so that FinishSkinningEntry does not end a write
        // that never began. The job is scheduled even when mapping failed, so the job function
        // must cope with a null destination.
        if (mapped != nullptr)
        {
            entry.buffer = job.buffer;
            entry.size = job.writeSize;
        }
        if (job.destinationAddress == nullptr)
            continue;
        *job.destinationAddress = mapped;
        // The job gets the skin record itself, which begins with its
        // destination slot: the caller's array of job records may go away first.
        batch.ScheduleJob(entry.fence, function, static_cast<void*>(job.destinationAddress));
        // Keeps the list sorted and free of duplicates, as the binary search in WaitSkinningJob
        // needs. With 2, 5 and 9 listed, 7 goes in before 9 and a second 5 is not added.
        uint32_t* position = std::lower_bound(m_SkinningFences.begin(), m_SkinningFences.end(), index);
        if (position == m_SkinningFences.end() || *position != index)
            m_SkinningFences.insert(position, index);
    }
}

// Takes the masked 24-bit index, since the value is compared as given. An index that is not
// outstanding, or was already waited for, returns at once.
void GfxDevice::WaitSkinningJob(uint32_t fence)
{
    uint32_t* position = std::lower_bound(m_SkinningFences.begin(), m_SkinningFences.end(), fence);
    if (position == m_SkinningFences.end() || *position != fence)
        return;
    m_SkinningFences.erase(position);
    if (fence >= m_SkinningEntries.size())
        return;
    FinishSkinningEntry(m_SkinningEntries[fence]);
}

// Goes through the whole table rather than the outstanding list, so it also ends writes that were
// mapped without a job. The entries stay allocated for reuse.
void GfxDevice::WaitAllSkinningJobs()
{
    for (size_t i = 0; i < m_SkinningEntries.size(); ++i)
        FinishSkinningEntry(m_SkinningEntries[i]);
    m_SkinningFences.clear();
}

void GfxDevice::FinishSkinningEntry(SkinningEntry& entry)
{
    // The job writes the mapped range: wait for it before unmapping.
    if (!entry.fence.IsEmpty())
        SyncFence(entry.fence);
    if (entry.buffer != nullptr)
        EndVertexBufferWrite(entry.buffer, entry.size);
    // Cleared so that finishing the same entry again does not end the write twice.
    entry.buffer = nullptr;
    entry.size = 0;
}

// --- Threadable devices --------------------------------------------------------------------------

void GfxThreadableDevice::SetShadersMainThread(GpuProgram* const[kShaderTypeCount], const Glintor::PropertySheet*,
                                               const void*)
{
    ErrorString("Don't call SetShadersMainThread on threadable device! Use GraphicsHelper instead");
}

void ResolveTextureCombinerValues(int count, const TextureCombinerDesc* descs, const Glintor::PropertySheet* sheet,
                                  const void* context, GpuTextureBinding* textures, Vector4f* scaleOffsets,
                                  Vector4f* colors)
{
    ShaderServices& shaders = GetShaderServices();
    const int stages = std::min(count, kMaxResolvedCombinerStages);
    for (int i = 0; i < stages; ++i)
    {
        const TextureCombinerDesc& desc = descs[i];
        // A stage without a texture name keeps this zeroed binding, together with the scale of 1
        // and offset of 0 set below.
        memset(&textures[i], 0, sizeof(GpuTextureBinding));
        float scaleOffset[4] = {1.0f, 1.0f, 0.0f, 0.0f};
        if (desc.textureName != -1)
            shaders.LookupTextureProperty(sheet, context, desc.textureName, textures[i], scaleOffset);
        scaleOffsets[i] = Vector4f(scaleOffset[0], scaleOffset[1], scaleOffset[2], scaleOffset[3]);
        float color[4];
        const RecordedVector& source = desc.constantColor;
        // A name of -1 means the value is a literal. A name for the whole colour takes precedence
        // over the components.
        if (source.name != -1)
            shaders.ResolveVectorParam(sheet, context, source.name, color);
        else
            for (int k = 0; k < 4; ++k)
            {
                // The literal goes in first and is then looked up if the component has a name.
                // With names -1, -1, -1 and 7, red, green and blue stay literal and alpha comes
                // from property 7.
                color[k] = source.components[k].value;
                if (source.components[k].name != -1)
                    shaders.ResolveFloatParam(sheet, context, source.components[k].name, color[k]);
            }
        colors[i] = Vector4f(color[0], color[1], color[2], color[3]);
    }
}

void GfxThreadableDevice::SetTextureCombiners(TextureCombiners* combiners, const Glintor::PropertySheet* sheet,
                                              const void* context)
{
    if (combiners == nullptr)
        return;
    // These arrays live on the stack, so SetTextureCombinersThreadable must use or copy the values
    // before it returns.
    GpuTextureBinding textures[kMaxResolvedCombinerStages];
    Vector4f scaleOffsets[kMaxResolvedCombinerStages];
    Vector4f colors[kMaxResolvedCombinerStages];
    ResolveTextureCombinerValues(combiners->count, combiners->stages, sheet, context, textures, scaleOffsets, colors);
    // The device reads as many entries as there are stages.
    TextureCombiners resolved = *combiners;
    // The caller's object is passed on unless it has too many stages. Otherwise this local copy
    // with the lower count stands in, so the device does not read past the arrays; the copy is
    // gone after the call, so its address must not be kept.
    resolved.count = std::min(combiners->count, kMaxResolvedCombinerStages);
    SetTextureCombinersThreadable(combiners->count <= kMaxResolvedCombinerStages ? combiners : &resolved, textures,
                                  scaleOffsets, colors);
}
