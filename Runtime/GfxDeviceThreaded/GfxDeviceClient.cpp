#include "Runtime/GfxDeviceThreaded/GfxDeviceClient.h"

#include <cstddef>
#include <cstdio>
#include <cstring>
#include <vector>

#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Objects/ThreadSharedObject.h"
#include "Runtime/Core/Services/ShaderServices.h"
#include "Runtime/Core/Threads/CommandStreamBuffer.h"
#include "Runtime/GfxDevice/DynamicVBO.h"
#include "Runtime/GfxDevice/FixedFunctionKey.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GpuCapabilities.h"
#include "Runtime/GfxDevice/GpuProgram.h"
#include "Runtime/GfxDevice/MaterialPropertyBlock.h"
#include "Runtime/GfxDeviceThreaded/GfxDeviceWorker.h"
#include "Runtime/GfxDeviceThreaded/ThreadedDisplayList.h"
#include "Runtime/GfxDeviceThreaded/ThreadedDynamicVBO.h"

namespace
{
const uint32_t kMainRingSize = 8u * 1024u * 1024u;
const int kPlaybackDepth = 4;

template <size_t N, class T>
std::array<uint8_t, N> KeyOf(const T& value)
{
    static_assert(sizeof(T) == N, "key size");
    std::array<uint8_t, N> key;
    memcpy(key.data(), &value, N);
    return key;
}

uint32_t FloatBits(float value)
{
    uint32_t bits;
    memcpy(&bits, &value, sizeof(bits));
    return bits;
}
}

// --- Forwarding overrides ------------------------------------------------------------------------
// Serializing, the payload goes out; direct, the real device is called.
#define GFX_COMMAND(name, id, payload, flags, ...)
#define GFX_COMMAND_DECODED(name, id, payload, flags)
#define GFX_COMMAND_FORWARD(name, id, payload, flags, parameters, arguments, value, ...)                                   \
    void GfxDeviceClient::name parameters                                                                                  \
    {                                                                                                                      \
        if (m_Serializing)                                                                                                 \
            Send<kGfxCmd_##name> value;                                                                                    \
        else                                                                                                               \
            m_RealDevice->name arguments;                                                                                  \
    }
#include "Runtime/GfxDeviceThreaded/DeviceCommands.def"
#undef GFX_COMMAND
#undef GFX_COMMAND_DECODED
#undef GFX_COMMAND_FORWARD

// --- Recording contexts -------------------------------------------------------------------------

ClientRecordingContext::ClientRecordingContext() : stream(new CommandStreamBuffer()), heldLists(kMemGfxThread)
{
    Reset();
}

ClientRecordingContext::~ClientRecordingContext()
{
    delete stream;
}

void ClientRecordingContext::Reset()
{
    patches.Reset();
    unrecordable = false;
    shadersSet = false;
    memset(activeStages, 0, sizeof(activeStages));
    fogRecord = -1;
    auxValue = 0;
    heldLists.clear();
}

// --- Creation -------------------------------------------------------------------------------------

GfxDeviceClient::GfxDeviceClient(bool threaded, bool withoutWorker)
    : m_Worker(nullptr), m_RealDevice(nullptr), m_Threaded(threaded), m_Serializing(threaded), m_RecordingDepth(0),
      m_CurrentStream(nullptr), m_CurrentContext(&m_Contexts[0]), m_TransformDirty(7), m_ScissorState(-1),
      m_ActiveDepth(nullptr), m_ActiveColorCount(1), m_CubemapFace(-1), m_OwnershipCount(0), m_IssuedFences(0),
      m_StereoAnswer(0), m_PresentCounter(0), m_PresentOutstanding(false), m_PresentWaits(0), m_Wireframe(false),
      m_SRGBWrite(false), m_StatsTiming(false), m_BackBufferColorRecord(nullptr), m_BackBufferDepthRecord(nullptr),
      m_ValueScratch(kMemGfxThread)
{
    if (threaded)
        // Both sizes are constants in range, so neither Create can refuse.
        (void)m_Contexts[0].stream->Create(CommandStreamBuffer::kModeThreaded, kMainRingSize);
    (void)m_Contexts[1].stream->Create(CommandStreamBuffer::kModeGrowable, 0);
    m_CurrentStream = m_Contexts[0].stream;
    for (int i = 0; i < RenderTargetSetup::kMaxColorSurfaces; ++i)
        m_ActiveColor[i] = nullptr;
    ResetTransformMirror();
    if (!withoutWorker)
        m_Worker = new GfxDeviceWorker(kPlaybackDepth, m_Contexts[0].stream);
    OnCreate();

    m_BackBufferColorRecord = new ClientSurfaceRecord();
    m_BackBufferDepthRecord = new ClientSurfaceRecord();
    for (ClientSurfaceRecord* record : {m_BackBufferColorRecord, m_BackBufferDepthRecord})
    {
        InitRenderSurface(*record);
        record->backBuffer = true;
        record->realSurface = nullptr;
        record->useState = 0;
    }
    m_BackBufferColorRecord->colorSurface = true;
    GfxDevice::SetBackBufferColorSurface(m_BackBufferColorRecord);
    GfxDevice::SetBackBufferDepthSurface(m_BackBufferDepthRecord);
    m_ActiveColor[0] = m_BackBufferColorRecord;
    m_ActiveDepth = m_BackBufferDepthRecord;
}

GfxDeviceClient::~GfxDeviceClient()
{
    ReleaseBaseBuffers();
    if (m_Threaded && m_RealDevice != nullptr)
    {
        // Serializing again, whatever the ownership: the worker must see the quit.
        Send<kGfxCmd_Quit>();
        if (m_Worker != nullptr)
            PublishAndWait();
    }
    for (auto& entry : m_Declarations)
        delete entry.second;
    m_Declarations.clear();
    m_CurrentStream = nullptr;
    delete m_Worker;
    m_Worker = nullptr;
    for (auto& entry : m_BlendStates)
        delete entry.second;
    for (auto& entry : m_DepthStates)
        delete entry.second;
    for (auto& entry : m_StencilStates)
        delete entry.second;
    for (auto& entry : m_RasterStates)
        delete entry.second;
    delete m_BackBufferColorRecord;
    delete m_BackBufferDepthRecord;
}

bool GfxDeviceClient::StartWorker(int renderer, bool startThread, int deviceFlag)
{
    if (m_Worker == nullptr)
        return false;
    GfxDevice* device = m_Worker->Startup(renderer, startThread ? 1 : 0, deviceFlag);
    if (device == nullptr)
        return false;
    AttachRealDevice(device);
    return true;
}

void GfxDeviceClient::AttachRealDevice(GfxDevice* device)
{
    m_RealDevice = device;
    SetRenderer(device->GetRenderer());
    SetUsesOpenGLDepthRange(device->UsesOpenGLDepthRange());
    SetUsesHalfTexelOffset(device->UsesHalfTexelOffset());
    GfxDevice::SetMaxQueuedFrames(device->GetMaxQueuedFrames());
    SetBackBufferDepthFormat(device->GetBackBufferDepthFormat());
    SetPresentationFlags(device->SkipsRectFlip(), device->SupportsFixedFunction());
    m_StereoAnswer = device->IsStereoEnabled() ? 1 : 0;
    CopyBackBufferSizes();
    m_Viewport = device->GetViewport();
}

void GfxDeviceClient::CopyBackBufferSizes()
{
    // The back-buffer records stand for the real back buffer: callers size
    // viewports from them.
    const RenderSurfaceBase* color = m_RealDevice->GetBackBufferColorSurface();
    const RenderSurfaceBase* depth = m_RealDevice->GetBackBufferDepthSurface();
    for (ClientSurfaceRecord* record : {m_BackBufferColorRecord, m_BackBufferDepthRecord})
    {
        const RenderSurfaceBase* real = record == m_BackBufferColorRecord ? color : depth;
        if (real == nullptr)
            continue;
        record->textureID = real->textureID;
        record->width = real->width;
        record->height = real->height;
        record->samples = real->samples;
        record->depth = real->depth;
        record->dimension = real->dimension;
        record->format = real->format;
        record->flags = real->flags;
    }
}

void GfxDeviceClient::SetPropertiesWithoutDevice()
{
    SetRenderer(kGfxRendererNone);
    SetUsesOpenGLDepthRange(true);
    SetUsesHalfTexelOffset(false);
    GfxDevice::SetMaxQueuedFrames(1);
    m_StereoAnswer = 0;
}

GfxDevice* CreateDeviceClient(int renderer, int flags)
{
    if (flags & kGfxClientDirectDevice)
        return CreateConcreteDevice(renderer);
    const bool threaded = (flags & kGfxClientThreaded) != 0;
    PrintConsoleLog("GfxDevice: creating device client; threaded=%i\n", threaded ? 1 : 0);
    SetGfxThreadingMode(threaded ? 1 : 2);
    const bool withoutWorker = (flags & kGfxClientWithoutWorker) != 0;
    GfxDeviceClient* client = new GfxDeviceClient(threaded, withoutWorker);
    if (withoutWorker)
    {
        client->SetPropertiesWithoutDevice();
        return client;
    }
    if (renderer == kGfxRendererOpenGLES30)
        SetGfxDevice(client);
    const bool startThread = threaded && (flags & kGfxClientNoThread) == 0;
    if (!client->StartWorker(renderer, startThread, (flags & kGfxClientDeviceFlag) ? 1 : 0))
    {
        SetGfxThreadingMode(0);
        if (IsGfxDevicePresent() && &GetGfxDevice() == client)
            SetGfxDevice(nullptr);
        delete client;
        return nullptr;
    }
    client->TakeContextOwnership();
    GfxDevice* real = client->GetRealDevice();
    if (real != nullptr && real->IsThreadable())
        static_cast<GfxThreadableDevice*>(real)->OnCreatedThreaded(false);
    client->GiveUpContextOwnership();
    return client;
}

// --- The stream -------------------------------------------------------------------------------------

void GfxDeviceClient::Publish()
{
    if (m_CurrentStream->GetMode() != CommandStreamBuffer::kModeThreaded)
        return;
    m_CurrentStream->SubmitWrites();
    if (m_Worker != nullptr && !m_Worker->HasThread() && m_RealDevice != nullptr)
        m_Worker->RunPublishedCommands();
}

void GfxDeviceClient::PublishAndWait()
{
    Publish();
    if (m_Worker != nullptr && m_RealDevice != nullptr)
        m_Worker->WaitForSignal();
}

bool GfxDeviceClient::AnswersOnWorker() const
{
    // A client without a thread of its own, or holding the context, asks the
    // real device at once, even while recording.
    return m_Threaded && m_OwnershipCount == 0;
}


void GfxDeviceClient::SubmitOnly()
{
    if (m_CurrentStream->GetMode() == CommandStreamBuffer::kModeThreaded)
        m_CurrentStream->SubmitWrites();
}

void GfxDeviceClient::WriteBufferData(const void* data, uint32_t size, bool byPointer)
{
    // A data block ends its command, so the last publish may run it.
    if (byPointer)
    {
        m_CurrentStream->WriteValueType(GfxCmdRef{data});
        Publish();
        return;
    }
    const bool recording = m_CurrentStream->GetMode() != CommandStreamBuffer::kModeThreaded;
    if (!recording && size > m_CurrentStream->GetMaxInlineSize())
    {
        WriteStreamedData(data, size);
        Publish();
        return;
    }
    SubmitOnly();
    uint8_t* dest = m_CurrentStream->GetWriteDataPointer(GfxCmdCellAlign(size));
    if (size > 0)
        memcpy(dest, data, size);
    // Padding bytes are unspecified but kept deterministic.
    for (uint32_t i = size; i < GfxCmdCellAlign(size); ++i)
        dest[i] = 0;
    Publish();
}

void GfxDeviceClient::WriteStreamedData(const void* data, uint32_t size)
{
    // Mid-command: published chunk by chunk; a worker without a thread runs
    // it only once the whole command is there.
    SubmitOnly();
    m_CurrentStream->WriteStreamingData(data, size, 4, kGfxStreamChunkSize);
}

void GfxDeviceClient::MarkUnrecordable()
{
    m_CurrentContext->unrecordable = true;
}

// --- Whole-device state ------------------------------------------------------------------------------

// The base starts its built-in matrices at zero; the mirror starts, and
// starts again, at identity.
void GfxDeviceClient::ResetTransformMirror()
{
    m_WorldMatrix.SetIdentity();
    m_ProjectionAsGiven.SetIdentity();
    m_WorldViewMatrix.SetIdentity();
    for (int i = kShaderMatView; i <= kShaderMatViewProj; ++i)
        m_BuiltinParams.matrices[i].SetIdentity();
    m_TransformDirty = 7;
}

void GfxDeviceClient::InvalidateState()
{
    GfxDevice::InvalidateState();
    ResetTransformMirror();
    if (m_Serializing)
        Send<kGfxCmd_InvalidateState>();
    else
        m_RealDevice->InvalidateState();
}

void GfxDeviceClient::SetMaxQueuedFrames(int frames)
{
    GfxDevice::SetMaxQueuedFrames(frames);
    if (m_Serializing)
        Send<kGfxCmd_SetMaxQueuedFrames>(GfxCmdInt{frames});
    else
        m_RealDevice->SetMaxQueuedFrames(frames);
}

void GfxDeviceClient::Clear(uint32_t clearFlags, const float color[4], float depth, int stencil)
{
    if (StatsTiming())
    {
        if (clearFlags & kGfxClearColor)
            for (int i = 0; i < m_ActiveColorCount; ++i)
                SetUseState(m_ActiveColor[i], 1);
        if (clearFlags & (kGfxClearDepth | kGfxClearStencil))
            SetUseState(m_ActiveDepth, 1);
    }
    if (!m_Serializing)
    {
        m_RealDevice->Clear(clearFlags, color, depth, stencil);
        return;
    }
    GfxCmdClear payload = {clearFlags, {color[0], color[1], color[2], color[3]}, depth, stencil};
    Send<kGfxCmd_Clear>(payload);
    Publish();
}

void GfxDeviceClient::SetInvertProjection(bool invert)
{
    if (invert == GetInvertProjection())
        return;
    GfxDevice::SetInvertProjection(invert);
    if (m_Serializing)
        Send<kGfxCmd_SetInvertProjection>(GfxCmdBool{invert ? uint8_t(1) : uint8_t(0), {}});
    else
        m_RealDevice->SetInvertProjection(invert);
}

// Callers receive the record's address as the state object; the worker (or,
// direct, this call) fills in the real state.
template <DeviceCommandId Id, class Record, class Desc, class Real>
Real* GfxDeviceClient::FindOrCreateState(std::map<std::array<uint8_t, sizeof(Desc)>, Record*>& cache, const Desc& desc,
                                         Real* (GfxDevice::*create)(const Desc&))
{
    const std::array<uint8_t, sizeof(Desc)> key = KeyOf<sizeof(Desc)>(desc);
    auto it = cache.find(key);
    if (it != cache.end())
        return reinterpret_cast<Real*>(it->second);
    Record* record = new Record();
    record->description = desc;
    record->realState = nullptr;
    cache[key] = record;
    if (m_Serializing)
    {
        Send<Id>(GfxCmdRef{record});
        Publish();
    }
    else
        record->realState = (m_RealDevice->*create)(desc);
    return reinterpret_cast<Real*>(record);
}

DeviceBlendState* GfxDeviceClient::CreateBlendState(const GfxBlendState& state)
{
    return FindOrCreateState<kGfxCmd_CreateBlendState>(m_BlendStates, state, &GfxDevice::CreateBlendState);
}

DeviceDepthState* GfxDeviceClient::CreateDepthState(const GfxDepthState& state)
{
    return FindOrCreateState<kGfxCmd_CreateDepthState>(m_DepthStates, state, &GfxDevice::CreateDepthState);
}

DeviceStencilState* GfxDeviceClient::CreateStencilState(const GfxStencilState& state)
{
    return FindOrCreateState<kGfxCmd_CreateStencilState>(m_StencilStates, state, &GfxDevice::CreateStencilState);
}

DeviceRasterState* GfxDeviceClient::CreateRasterState(const GfxRasterState& state)
{
    return FindOrCreateState<kGfxCmd_CreateRasterState>(m_RasterStates, state, &GfxDevice::CreateRasterState);
}

void GfxDeviceClient::SetBlendState(const DeviceBlendState* state, float alphaRef)
{
    const ClientBlendRecord* record = reinterpret_cast<const ClientBlendRecord*>(state);
    if (m_Serializing)
        Send<kGfxCmd_SetBlendState>(GfxCmdSetStateRef{record, FloatBits(alphaRef)});
    else
        m_RealDevice->SetBlendState(record != nullptr ? record->realState : nullptr, alphaRef);
}

void GfxDeviceClient::SetRasterState(const DeviceRasterState* state)
{
    const ClientRasterRecord* record = reinterpret_cast<const ClientRasterRecord*>(state);
    if (m_Serializing)
        Send<kGfxCmd_SetRasterState>(GfxCmdRef{record});
    else
        m_RealDevice->SetRasterState(record != nullptr ? record->realState : nullptr);
}

void GfxDeviceClient::SetDepthState(const DeviceDepthState* state)
{
    const ClientDepthRecord* record = reinterpret_cast<const ClientDepthRecord*>(state);
    if (m_Serializing)
        Send<kGfxCmd_SetDepthState>(GfxCmdRef{record});
    else
        m_RealDevice->SetDepthState(record != nullptr ? record->realState : nullptr);
}

void GfxDeviceClient::SetStencilState(const DeviceStencilState* state, int stencilRef)
{
    const ClientStencilRecord* record = reinterpret_cast<const ClientStencilRecord*>(state);
    if (m_Serializing)
        Send<kGfxCmd_SetStencilState>(GfxCmdSetStateRef{record, static_cast<uint32_t>(stencilRef)});
    else
        m_RealDevice->SetStencilState(record != nullptr ? record->realState : nullptr, stencilRef);
}

void GfxDeviceClient::SetAuxStateValue(int value)
{
    GfxDevice::SetAuxStateValue(value);
    m_CurrentContext->auxValue = value;
}

void GfxDeviceClient::SetSRGBWrite(bool enable)
{
    m_SRGBWrite = enable;
    if (m_Serializing)
        Send<kGfxCmd_SetSRGBWrite>(GfxCmdBool{enable ? uint8_t(1) : uint8_t(0), {}});
    else
        m_RealDevice->SetSRGBWrite(enable);
}

void GfxDeviceClient::SetInvertCulling(bool invert)
{
    m_InvertCulling = invert;
    if (m_Serializing)
        Send<kGfxCmd_SetInvertCulling>(GfxCmdBool{invert ? uint8_t(1) : uint8_t(0), {}});
    else
        m_RealDevice->SetInvertCulling(invert);
}

void GfxDeviceClient::SetForcedCullMode(int cullMode)
{
    m_ForcedCullMode = cullMode;
    if (m_Serializing)
        Send<kGfxCmd_SetForcedCullMode>(GfxCmdInt{cullMode});
    else
        m_RealDevice->SetForcedCullMode(cullMode);
}

void GfxDeviceClient::SetWireframe(bool wire)
{
    m_Wireframe = wire;
    if (m_Serializing)
        Send<kGfxCmd_SetWireframe>(GfxCmdBool{wire ? uint8_t(1) : uint8_t(0), {}});
    else
        m_RealDevice->SetWireframe(wire);
}

// --- Transforms --------------------------------------------------------------------------------------

void GfxDeviceClient::SetWorldMatrix(const Matrix4x4f& matrix)
{
    m_WorldMatrix = matrix;
    m_TransformDirty |= 1;
    if (m_Serializing)
        Send<kGfxCmd_SetWorldMatrix>(matrix);
    else
        m_RealDevice->SetWorldMatrix(matrix);
}

void GfxDeviceClient::SetViewMatrix(const Matrix4x4f& matrix)
{
    m_BuiltinParams.matrices[kShaderMatView] = matrix;
    m_BuiltinParams.matrices[kShaderMatViewProj] = m_BuiltinParams.matrices[kShaderMatProj] * matrix;
    m_WorldMatrix.SetIdentity();
    m_TransformDirty |= 1 | 2;
    if (m_Serializing)
        Send<kGfxCmd_SetViewMatrix>(matrix);
    else
        m_RealDevice->SetViewMatrix(matrix);
}

void GfxDeviceClient::SetProjectionMatrix(const Matrix4x4f& matrix)
{
    m_ProjectionAsGiven = matrix;
    Matrix4x4f& device = m_BuiltinParams.matrices[kShaderMatProj];
    device = matrix;
    const GfxDevice& converter = m_RealDevice != nullptr ? *m_RealDevice : *this;
    converter.CalculateDeviceProjection(device, UsesOpenGLDepthRange(), GetInvertProjection());
    m_TransformDirty |= 4;
    if (m_Serializing)
        Send<kGfxCmd_SetProjectionMatrix>(matrix);
    else
        m_RealDevice->SetProjectionMatrix(matrix);
}

void GfxDeviceClient::GetWorldViewMatrix(Matrix4x4f& out)
{
    if (m_TransformDirty & 3)
    {
        m_WorldViewMatrix = m_BuiltinParams.matrices[kShaderMatView] * m_WorldMatrix;
        m_TransformDirty &= ~3;
    }
    out = m_WorldViewMatrix;
}

void GfxDeviceClient::GetViewMatrix(Matrix4x4f& out) const
{
    out = m_BuiltinParams.matrices[kShaderMatView];
}

void GfxDeviceClient::GetDeviceProjectionMatrix(Matrix4x4f& out) const
{
    out = m_BuiltinParams.matrices[kShaderMatProj];
}

void GfxDeviceClient::SetLODFade(float fade)
{
    GfxDevice::SetLODFade(fade);
    if (m_Serializing)
        Send<kGfxCmd_SetLODFade>(GfxCmdFloat{fade});
    else
        m_RealDevice->SetLODFade(fade);
}

void GfxDeviceClient::SetLightmapScaleOffset(const Vector4f& scaleOffset)
{
    // Kept here too: parameter values are filled on the main thread from
    // this client's built-in values.
    GfxDevice::SetLightmapScaleOffset(scaleOffset);
    if (m_Serializing)
        Send<kGfxCmd_SetLightmapScaleOffset>(GfxCmdFloat4{{scaleOffset.x, scaleOffset.y, scaleOffset.z, scaleOffset.w}});
    else
        m_RealDevice->SetLightmapScaleOffset(scaleOffset);
}


// --- Fixed function -----------------------------------------------------------------------------------


void GfxDeviceClient::SetMaterial(const float ambient[4], const float diffuse[4], const float specular[4],
                                  const float emissive[4], float shininess)
{
    if (!m_Serializing)
    {
        m_RealDevice->SetMaterial(ambient, diffuse, specular, emissive, shininess);
        return;
    }
    GfxCmdMaterial payload;
    memcpy(payload.ambient, ambient, 16);
    memcpy(payload.diffuse, diffuse, 16);
    memcpy(payload.specular, specular, 16);
    memcpy(payload.emission, emissive, 16);
    payload.shininess = shininess;
    Send<kGfxCmd_SetMaterial>(payload);
}


void GfxDeviceClient::SetFog(const GfxFogParams& fog)
{
    m_FogParams = fog;
    if (!m_Serializing)
    {
        m_RealDevice->SetFog(fog);
        return;
    }
    Send<kGfxCmd_SetFog>(FogRecordFrom(fog));
    // A recording grows in place, so the record stands just before the end.
    if (m_RecordingDepth > 0)
        m_CurrentContext->fogRecord = static_cast<int>(m_CurrentStream->GetWritePosition() - sizeof(GfxCmdFog));
}

void GfxDeviceClient::DisableFog()
{
    m_FogParams.mode = 0;
    if (m_RecordingDepth > 0)
        m_CurrentContext->fogRecord = -2;
    if (m_Serializing)
        Send<kGfxCmd_DisableFog>();
    else
        m_RealDevice->DisableFog();
}

// --- Recording with value sources ------------------------------------------------------------------

void GfxDeviceClient::FloatSource(const RecordedFloat& source, const Glintor::PropertySheet* sheet, const void* context,
                                  float& out, uint32_t offset)
{
    if (source.name == -1)
    {
        out = source.value;
        return;
    }
    const int kind = GetShaderServices().ResolveFloatParam(sheet, context, source.name, out);
    if (m_RecordingDepth > 0)
        AddGpuPatch(&m_CurrentContext->patches, kind, GpuPatchList::kFloats, source.name, offset);
}

void GfxDeviceClient::VectorSource(const RecordedVector& source, const Glintor::PropertySheet* sheet, const void* context,
                                   float out[4], uint32_t offset)
{
    if (source.name == -1)
    {
        for (int i = 0; i < 4; ++i)
            FloatSource(source.components[i], sheet, context, out[i], offset + static_cast<uint32_t>(i * sizeof(float)));
        return;
    }
    const int kind = GetShaderServices().ResolveVectorParam(sheet, context, source.name, out);
    if (m_RecordingDepth > 0)
        AddGpuPatch(&m_CurrentContext->patches, kind, GpuPatchList::kVectors, source.name, offset);
}

uint32_t GfxDeviceClient::BeginRecordedPayload(DeviceCommandId id)
{
    if (m_RecordingDepth == 0)
        return 0;
    WriteCommand(id); // the payload follows once its patch points are known
    // The recording stream grows in place: positions are offsets from its start.
    return m_CurrentStream->GetWritePosition();
}

void GfxDeviceClient::RecordBlendState(const DeviceBlendState* state, const RecordedFloat& alphaRefSource,
                                       const Glintor::PropertySheet* sheet, const void* context)
{
    const uint32_t at = BeginRecordedPayload(kGfxCmd_SetBlendState);
    float alphaRef = 0.0f;
    FloatSource(alphaRefSource, sheet, context, alphaRef, at + offsetof(GfxCmdSetStateRef, argument));
    if (m_RecordingDepth > 0)
        m_CurrentStream->WriteValueType(GfxCmdSetStateRef{state, FloatBits(alphaRef)});
    else
        SetBlendState(state, alphaRef);
}

void GfxDeviceClient::RecordMaterial(const RecordedVector colorSources[4], const RecordedFloat& shininess,
                                     const Glintor::PropertySheet* sheet, const void* context)
{
    const uint32_t at = BeginRecordedPayload(kGfxCmd_SetMaterial);
    GfxCmdMaterial payload;
    float* colors[4] = {payload.ambient, payload.diffuse, payload.specular, payload.emission};
    for (int i = 0; i < 4; ++i)
        VectorSource(colorSources[i], sheet, context, colors[i],
                     at + static_cast<uint32_t>(reinterpret_cast<uint8_t*>(colors[i]) - reinterpret_cast<uint8_t*>(&payload)));
    FloatSource(shininess, sheet, context, payload.shininess, at + offsetof(GfxCmdMaterial, shininess));
    if (m_RecordingDepth > 0)
        m_CurrentStream->WriteValueType(payload);
    else
        SetMaterial(payload.ambient, payload.diffuse, payload.specular, payload.emission, payload.shininess);
}

void GfxDeviceClient::RecordColor(const RecordedVector& color, const Glintor::PropertySheet* sheet, const void* context)
{
    const uint32_t at = BeginRecordedPayload(kGfxCmd_SetColor);
    GfxCmdFloat4 payload;
    VectorSource(color, sheet, context, payload.v, at);
    if (m_RecordingDepth > 0)
        m_CurrentStream->WriteValueType(payload);
    else
        SetColor(payload.v);
}

void GfxDeviceClient::RecordFog(int fogMode, const RecordedVector& color, const RecordedFloat values[3],
                                const Glintor::PropertySheet* sheet, const void* context)
{
    const uint32_t at = BeginRecordedPayload(kGfxCmd_SetFog);
    GfxCmdFog record;
    record.mode = fogMode;
    VectorSource(color, sheet, context, record.color, at + offsetof(GfxCmdFog, color));
    FloatSource(values[0], sheet, context, record.start, at + offsetof(GfxCmdFog, start));
    FloatSource(values[1], sheet, context, record.end, at + offsetof(GfxCmdFog, end));
    FloatSource(values[2], sheet, context, record.density, at + offsetof(GfxCmdFog, density));
    if (m_RecordingDepth == 0)
    {
        SetFog(FogParamsFrom(record));
        return;
    }
    m_CurrentContext->fogRecord = static_cast<int>(at);
    m_CurrentStream->WriteValueType(record);
    m_FogParams = FogParamsFrom(record);
}

// --- Viewport and scissor -----------------------------------------------------------------------------

void GfxDeviceClient::SetViewport(const RectInt& rect)
{
    m_Viewport = rect;
    if (m_Serializing)
        Send<kGfxCmd_SetViewport>(m_Viewport);
    else
        m_RealDevice->SetViewport(m_Viewport);
}

void GfxDeviceClient::SetScissorRect(const RectInt& rect)
{
    m_ScissorRect = rect;
    m_ScissorState = 1;
    if (m_Serializing)
        Send<kGfxCmd_SetScissorRect>(rect);
    else
        m_RealDevice->SetScissorRect(rect);
}

void GfxDeviceClient::DisableScissor()
{
    m_ScissorState = 0;
    if (m_Serializing)
        Send<kGfxCmd_DisableScissor>();
    else
        m_RealDevice->DisableScissor();
}

// --- Combiners, textures, programs ------------------------------------------------------------------

TextureCombiners* GfxDeviceClient::CreateTextureCombiners(int count, const TextureCombinerDesc* descs,
                                                          const Glintor::PropertySheet* sheet, int flags)
{
    if (count < 0 || (count > 0 && descs == nullptr))
        return nullptr;
    // Refused here in both modes: a serialized creation would hand the pass a
    // record whose stages the device cannot all sample.
    if (count > GetGraphicsCaps().maxTexCoords)
        return nullptr;
    GfxThreadableDevice* real = m_RealDevice != nullptr && m_RealDevice->IsThreadable()
                                    ? static_cast<GfxThreadableDevice*>(m_RealDevice)
                                    : nullptr;
    if (real != nullptr && !real->IsThreadableReady())
        return nullptr;
    ClientCombinerRecord* record = new ClientCombinerRecord();
    record->count = count;
    record->descriptions = new TextureCombinerDesc[count > 0 ? count : 1];
    if (count > 0)
        memcpy(record->descriptions, descs, sizeof(TextureCombinerDesc) * count);
    record->realCombiners = nullptr;
    if (!m_Serializing)
    {
        record->realCombiners = m_RealDevice->CreateTextureCombiners(count, record->descriptions, sheet, flags);
        if (record->realCombiners == nullptr)
        {
            delete[] record->descriptions;
            delete record;
            return nullptr;
        }
    }
    else
    {
        MarkUnrecordable();
        Send<kGfxCmd_CreateTextureCombiners>(GfxCmdCreateCombiners{record, count, static_cast<uint32_t>(flags)});
    }
    return reinterpret_cast<TextureCombiners*>(record);
}

void GfxDeviceClient::DeleteTextureCombiners(TextureCombiners*& combiners)
{
    ClientCombinerRecord* record = reinterpret_cast<ClientCombinerRecord*>(combiners);
    combiners = nullptr;
    if (record == nullptr)
        return;
    if (m_Serializing)
    {
        Send<kGfxCmd_DeleteTextureCombiners>(GfxCmdRef{record});
        return;
    }
    m_RealDevice->DeleteTextureCombiners(record->realCombiners);
    delete[] record->descriptions;
    delete record;
}

void GfxDeviceClient::SetTextureCombiners(TextureCombiners* combiners, const Glintor::PropertySheet* sheet, const void* context)
{
    ClientCombinerRecord* record = reinterpret_cast<ClientCombinerRecord*>(combiners);
    if (record == nullptr)
        return;
    if (!m_Serializing)
    {
        m_RealDevice->SetTextureCombiners(record->realCombiners, sheet, context);
        return;
    }
    // The sheet cannot travel: the stage values are resolved here. Stages past
    // the resolved ones go out unbound, with identity tiling.
    const size_t count = record->count > 0 ? static_cast<size_t>(record->count) : 0u;
    std::vector<GpuTextureBinding> textures(count, GpuTextureBinding{});
    std::vector<Vector4f> scaleOffsets(count, Vector4f(1.0f, 1.0f, 0.0f, 0.0f));
    std::vector<Vector4f> colors(count, Vector4f(0.0f, 0.0f, 0.0f, 0.0f));
    ResolveTextureCombinerValues(record->count, record->descriptions, sheet, context, textures.data(),
                                 scaleOffsets.data(), colors.data());
    // A list would replay the values of today's textures and colours.
    if (m_RecordingDepth > 0)
        MarkUnrecordable();
    SetTextureCombinersThreadable(combiners, textures.data(), scaleOffsets.data(), colors.data());
}

void GfxDeviceClient::SetTextureCombinersThreadable(TextureCombiners* combiners, const GpuTextureBinding* textures,
                                                    const Vector4f* scaleOffsets, const Vector4f* colors)
{
    ClientCombinerRecord* record = reinterpret_cast<ClientCombinerRecord*>(combiners);
    if (record == nullptr)
        return;
    if (!m_Serializing)
    {
        if (m_RealDevice->IsThreadable())
            static_cast<GfxThreadableDevice*>(m_RealDevice)
                ->SetTextureCombinersThreadable(record->realCombiners, textures, scaleOffsets, colors);
        return;
    }
    const int count = record->count;
    Send<kGfxCmd_SetTextureCombiners>(GfxCmdRef{record});
    // The binding block starts 16-aligned from the buffer start; the reader skips the same gap.
    const uint32_t pos = m_CurrentStream->GetWritePosition();
    const uint32_t gap = ((pos + 15u) & ~15u) - pos;
    if (gap > 0)
        memset(m_CurrentStream->GetWriteDataPointer(gap), 0, gap);
    const uint32_t blockSize = count * (sizeof(GpuTextureBinding) + 16);
    uint8_t* block = m_CurrentStream->GetWriteDataPointer((blockSize + 15u) & ~15u);
    memset(block, 0, (blockSize + 15u) & ~15u);
    for (int i = 0; i < count; ++i)
    {
        if (textures != nullptr)
            memcpy(block + i * sizeof(GpuTextureBinding), &textures[i], sizeof(GpuTextureBinding));
        const float identity[4] = {1.0f, 1.0f, 0.0f, 0.0f};
        memcpy(block + count * sizeof(GpuTextureBinding) + i * 16, scaleOffsets != nullptr ? &scaleOffsets[i].x : identity, 16);
    }
    for (int i = 0; i < count; ++i)
    {
        GfxCmdFloat4 color = {{0.0f, 0.0f, 0.0f, 0.0f}};
        if (colors != nullptr)
            memcpy(color.v, &colors[i].x, 16);
        m_CurrentStream->WriteValueType(color);
    }
    Publish();
}


void GfxDeviceClient::SetTextureParams(TextureID texture, TextureDimension dim, int filter, int wrap, int anisoLevel,
                                       bool hasMipMap, int colorSpace)
{
    if (!(m_Threaded || m_Serializing))
    {
        m_RealDevice->SetTextureParams(texture, dim, filter, wrap, anisoLevel, hasMipMap, colorSpace);
        return;
    }
    GfxCmdTextureParams payload = {texture.m_ID, dim, filter, wrap, anisoLevel, hasMipMap ? uint8_t(1) : uint8_t(0), {}, colorSpace};
    Send<kGfxCmd_SetTextureParams>(payload);
    Publish();
}

void GfxDeviceClient::SetShaderProperties(const MaterialPropertyBlock& properties)
{
    if (!m_Serializing)
    {
        m_RealDevice->SetShaderProperties(properties);
        return;
    }
    const int descCount = properties.GetPropertyCount();
    const int valueCount = static_cast<int>(properties.GetValues().size());
    Send<kGfxCmd_SetShaderProperties>(GfxCmdInt2{descCount, valueCount});
    if (descCount > 0)
        memcpy(m_CurrentStream->GetWriteDataPointer(descCount * sizeof(MaterialPropertyDesc)), properties.GetDescs().data(),
               descCount * sizeof(MaterialPropertyDesc));
    if (valueCount > 0)
        memcpy(m_CurrentStream->GetWriteDataPointer(valueCount * sizeof(uint32_t)), properties.GetValues().data(),
               valueCount * sizeof(uint32_t));
}

GpuProgram* GfxDeviceClient::CreateGpuProgram(const char* text, CreateGpuProgramOutput& output)
{
    if (!m_Threaded || m_RealDevice == nullptr)
        return m_RealDevice != nullptr ? m_RealDevice->CreateGpuProgram(text, output) : nullptr;
    GpuProgram* result = nullptr;
    SendAndWait<kGfxCmd_CreateGpuProgram>(GfxCmdCreateGpuProgram{text, &output, &result});
    return result;
}

void GfxDeviceClient::SetShadersMainThread(GpuProgram* const programs[kShaderTypeCount], const Glintor::PropertySheet*,
                                           const void*)
{
    // Without parameter objects there are no values to send: bind the programs alone.
    const GpuParameterSet* params[kShaderTypeCount] = {};
    const uint8_t* values[kShaderTypeCount] = {};
    SetShadersThreadable(programs, params, values);
}

void GfxDeviceClient::SetShadersThreadable(GpuProgram* const programs[kShaderTypeCount],
                                           const GpuParameterSet* const params[kShaderTypeCount],
                                           const uint8_t* const values[kShaderTypeCount])
{
    ClientRecordingContext& context = *m_CurrentContext;
    memset(context.activeStages, 0, sizeof(context.activeStages));
    for (int stage = 0; stage < kShaderTypeCount; ++stage)
    {
        if (programs[stage] == nullptr)
            continue;
        const int type = programs[stage]->GetProgramType();
        if (type == GpuProgram::kProgramTypeGLSL)
        {
            context.activeStages[kShaderVertex] = 1;
            context.activeStages[kShaderFragment] = 1;
        }
        else if (type == stage)
            context.activeStages[stage] = 1;
    }
    context.shadersSet = true;
    if (!m_Serializing)
    {
        if (m_RealDevice->IsThreadable())
            static_cast<GfxThreadableDevice*>(m_RealDevice)->SetShadersThreadable(programs, params, values);
        return;
    }
    GfxCmdSetShaders header;
    for (int stage = 0; stage < kShaderTypeCount; ++stage)
    {
        header.programs[stage] = programs[stage];
        header.params[stage] = params[stage];
        header.sizes[stage] = params[stage] != nullptr && values[stage] != nullptr ? params[stage]->GetValuesSize() : 0;
    }
    Send<kGfxCmd_SetShaders>(header);
    for (int stage = 0; stage < kShaderTypeCount; ++stage)
    {
        const uint32_t size = static_cast<uint32_t>(header.sizes[stage]);
        if (size == 0)
            continue;
        uint8_t* dest = m_CurrentStream->GetWriteDataPointer(GfxCmdCellAlign(size));
        memcpy(dest, values[stage], size);
        memset(dest + size, 0, GfxCmdCellAlign(size) - size);
    }
}

bool GfxDeviceClient::IsShaderActive(ShaderType type) const
{
    return type >= 0 && type < kShaderTypeCount && m_CurrentContext->activeStages[type] != 0;
}

void GfxDeviceClient::DestroyGpuProgramParameters(GpuParameterSet* params)
{
    if (!m_Serializing)
    {
        m_RealDevice->DestroyGpuProgramParameters(params);
        return;
    }
    MarkUnrecordable();
    Send<kGfxCmd_DestroyGpuProgramParameters>(GfxCmdRef{params});
}


void GfxDeviceClient::DisableLights(int startLight)
{
    for (int i = startLight < 0 ? 0 : startLight; i < 8; ++i)
        m_BuiltinParams.SetVector(kShaderVecLightColor0 + i, Vector4f(0.0f, 0.0f, 0.0f, 0.0f));
    if (m_Serializing)
        Send<kGfxCmd_DisableLights>(GfxCmdInt{startLight});
    else
        m_RealDevice->DisableLights(startLight);
}

void GfxDeviceClient::SetLight(int light, const GfxVertexLight& data)
{
    if (light < 0 || light > 7)
        return;
    SetupVertexLight(light, data);
    if (m_Serializing)
        Send<kGfxCmd_SetLight>(GfxCmdSetLight{light, data});
    else
        m_RealDevice->SetLight(light, data);
}

void GfxDeviceClient::SetAmbient(const float ambient[4])
{
    m_BuiltinParams.SetVector(kShaderVecLightModelAmbient, Vector4f(ambient[0], ambient[1], ambient[2], ambient[3]));
    if (m_Serializing)
        Send<kGfxCmd_SetAmbient>(GfxCmdFloat4{{ambient[0], ambient[1], ambient[2], ambient[3]}});
    else
        m_RealDevice->SetAmbient(ambient);
}

// --- Buffers --------------------------------------------------------------------------------------------

// Index and vertex buffers behave alike: the wrappers differ only in type,
// command ids and the real device's operations.
template <DeviceCommandId Id, class Wrapper>
void GfxDeviceClient::WriteBufferUpdate(Wrapper* wrapper, int usage, int mode, size_t size, const void* data,
                                        uint32_t flags)
{
    const int hasData = data != nullptr ? 1 : 0;
    Send<Id>(GfxCmdUpdateBuffer{wrapper, usage, mode, static_cast<uint32_t>(size), flags, hasData});
    if (hasData)
        WriteBufferData(data, static_cast<uint32_t>(size), (flags & 1) != 0);
}

template <class Wrapper>
void* GfxDeviceClient::StageBufferWrite(Wrapper* wrapper, size_t offset, size_t size)
{
    if (offset == 0 && size == 0)
        size = wrapper->GetBufferSize();
    ReleaseStaging(wrapper->staging, wrapper->stagingOffset, wrapper->stagingSize);
    wrapper->staging = new uint8_t[size > 0 ? size : 1];
    wrapper->stagingOffset = offset;
    wrapper->stagingSize = size;
    return wrapper->staging;
}

template <DeviceCommandId Id, class Wrapper>
void GfxDeviceClient::WriteStagedBuffer(Wrapper* wrapper, size_t bytesWritten)
{
    if (bytesWritten > wrapper->stagingSize)
        bytesWritten = wrapper->stagingSize;
    if (bytesWritten != 0 && wrapper->staging != nullptr)
    {
        Send<Id>(GfxCmdWriteBuffer{wrapper, static_cast<uint32_t>(wrapper->stagingOffset),
                                           static_cast<uint32_t>(bytesWritten)});
        WriteBufferData(wrapper->staging, static_cast<uint32_t>(bytesWritten), false);
    }
    ReleaseStaging(wrapper->staging, wrapper->stagingOffset, wrapper->stagingSize);
}

template <DeviceCommandId Id, class Wrapper>
bool GfxDeviceClient::SendBufferDelete(Wrapper* wrapper)
{
    wrapper->UnlinkFromDevice();
    ReleaseStaging(wrapper->staging, wrapper->stagingOffset, wrapper->stagingSize);
    if (!m_Serializing)
        return false;
    Send<Id>(GfxCmdRef{wrapper});
    Publish();
    return true;
}

template <DeviceCommandId Id, class Wrapper, class Base>
Base* GfxDeviceClient::CreateBufferProxy(Base* (GfxDevice::*create)())
{
    Wrapper* buffer = new Wrapper();
    LinkBuffer(buffer);
    if (m_Serializing)
    {
        Send<Id>(GfxCmdRef{buffer});
        Publish();
    }
    else
        buffer->realBuffer = (m_RealDevice->*create)();
    return buffer;
}

template <DeviceCommandId Id, class Wrapper, class Base>
void GfxDeviceClient::UpdateBufferProxy(Base* buffer, int usage, int mode, size_t size, const void* data,
                                        uint32_t flags, void (GfxDevice::*update)(Base*, int, int, size_t, const void*, uint32_t))
{
    Wrapper* wrapper = static_cast<Wrapper*>(buffer);
    wrapper->SetParams(usage, mode, size);
    if (m_Serializing)
        WriteBufferUpdate<Id>(wrapper, usage, mode, size, data, flags);
    else
        (m_RealDevice->*update)(wrapper->realBuffer, usage, mode, size, data, flags);
}

template <class Wrapper, class Base>
void* GfxDeviceClient::BeginBufferProxyWrite(Base* buffer, size_t offset, size_t size, void* (GfxDevice::*begin)(Base*, size_t, size_t))
{
    Wrapper* wrapper = static_cast<Wrapper*>(buffer);
    if (!m_Serializing)
        return (m_RealDevice->*begin)(wrapper->realBuffer, offset, size);
    return StageBufferWrite(wrapper, offset, size);
}

template <DeviceCommandId Id, class Wrapper, class Base>
void GfxDeviceClient::EndBufferProxyWrite(Base* buffer, size_t bytesWritten, void (GfxDevice::*end)(Base*, size_t))
{
    Wrapper* wrapper = static_cast<Wrapper*>(buffer);
    if (m_Serializing)
        WriteStagedBuffer<Id>(wrapper, bytesWritten);
    else
        (m_RealDevice->*end)(wrapper->realBuffer, bytesWritten);
}

template <DeviceCommandId Id, class Wrapper, class Base>
void GfxDeviceClient::DeleteBufferProxy(Base* buffer, void (GfxDevice::*remove)(Base*))
{
    Wrapper* wrapper = static_cast<Wrapper*>(buffer);
    if (wrapper == nullptr || SendBufferDelete<Id>(wrapper))
        return;
    if (wrapper->realBuffer != nullptr)
        (m_RealDevice->*remove)(wrapper->realBuffer);
    delete wrapper;
}

IndexBuffer* GfxDeviceClient::CreateIndexBuffer()
{
    return CreateBufferProxy<kGfxCmd_CreateIndexBuffer, ThreadedIndexBuffer, IndexBuffer>(&GfxDevice::CreateIndexBuffer);
}

void GfxDeviceClient::UpdateIndexBuffer(IndexBuffer* buffer, int usage, int mode, size_t size, const void* data, uint32_t flags)
{
    UpdateBufferProxy<kGfxCmd_UpdateIndexBuffer, ThreadedIndexBuffer>(buffer, usage, mode, size, data, flags,
                                           &GfxDevice::UpdateIndexBuffer);
}

void* GfxDeviceClient::BeginIndexBufferWrite(IndexBuffer* buffer, size_t offset, size_t size)
{
    return BeginBufferProxyWrite<ThreadedIndexBuffer>(buffer, offset, size, &GfxDevice::BeginIndexBufferWrite);
}

void GfxDeviceClient::EndIndexBufferWrite(IndexBuffer* buffer, size_t bytesWritten)
{
    EndBufferProxyWrite<kGfxCmd_WriteIndexBuffer, ThreadedIndexBuffer>(buffer, bytesWritten, &GfxDevice::EndIndexBufferWrite);
}

void GfxDeviceClient::DeleteIndexBuffer(IndexBuffer* buffer)
{
    DeleteBufferProxy<kGfxCmd_DeleteIndexBuffer, ThreadedIndexBuffer>(buffer, &GfxDevice::DeleteIndexBuffer);
}

VertexBuffer* GfxDeviceClient::CreateVertexBuffer()
{
    return CreateBufferProxy<kGfxCmd_CreateVertexBuffer, ThreadedVertexBuffer, VertexBuffer>(&GfxDevice::CreateVertexBuffer);
}

void GfxDeviceClient::UpdateVertexBuffer(VertexBuffer* buffer, int usage, int mode, size_t size, const void* data, uint32_t flags)
{
    UpdateBufferProxy<kGfxCmd_UpdateVertexBuffer, ThreadedVertexBuffer>(buffer, usage, mode, size, data, flags,
                                            &GfxDevice::UpdateVertexBuffer);
}

void* GfxDeviceClient::BeginVertexBufferWrite(VertexBuffer* buffer, size_t offset, size_t size)
{
    return BeginBufferProxyWrite<ThreadedVertexBuffer>(buffer, offset, size, &GfxDevice::BeginVertexBufferWrite);
}

void GfxDeviceClient::EndVertexBufferWrite(VertexBuffer* buffer, size_t bytesWritten)
{
    EndBufferProxyWrite<kGfxCmd_WriteVertexBuffer, ThreadedVertexBuffer>(buffer, bytesWritten, &GfxDevice::EndVertexBufferWrite);
}

void GfxDeviceClient::DeleteVertexBuffer(VertexBuffer* buffer)
{
    DeleteBufferProxy<kGfxCmd_DeleteVertexBuffer, ThreadedVertexBuffer>(buffer, &GfxDevice::DeleteVertexBuffer);
}

void GfxDeviceClient::ReleaseStaging(uint8_t*& staging, size_t& offset, size_t& size)
{
    delete[] staging;
    staging = nullptr;
    offset = 0;
    size = 0;
}

VertexDeclaration* GfxDeviceClient::GetVertexDeclaration(const ChannelLayout& layout)
{
    const std::array<uint8_t, sizeof(ChannelLayout)> key = KeyOf<sizeof(ChannelLayout)>(layout);
    ThreadedVertexDeclaration*& declaration = m_Declarations[key];
    if (declaration == nullptr)
        declaration = new ThreadedVertexDeclaration();
    if (declaration->requested)
        return declaration;
    if (m_Threaded)
    {
        Send<kGfxCmd_GetVertexDeclaration>(GfxCmdVertexDeclaration{declaration, layout});
        Publish();
    }
    else if (m_RealDevice != nullptr)
        declaration->realDeclaration = m_RealDevice->GetVertexDeclaration(layout);
    declaration->requested = true;
    return declaration;
}

void GfxDeviceClient::DrawBuffers(IndexBuffer* indexBuffer, const VertexStreamSource* streams, int streamCount,
                                  const DrawBuffersRange* ranges, int rangeCount, VertexDeclaration* declaration,
                                  const VertexInputBindings& bindings)
{
    if (streamCount < 0 || rangeCount < 0)
        return;
    if (!m_Threaded)
    {
        VertexStreamSource real[MeshDrawBuffers::kMaxStreams * 2];
        const int count = streamCount < int(sizeof(real) / sizeof(real[0])) ? streamCount : int(sizeof(real) / sizeof(real[0]));
        for (int i = 0; i < count; ++i)
            real[i] = VertexStreamSource{RealVertexBuffer(streams[i].buffer), streams[i].stride};
        m_RealDevice->DrawBuffers(RealIndexBuffer(indexBuffer), real, count, ranges, rangeCount, RealDeclaration(declaration),
                                  bindings);
        return;
    }
    {
        // The header, streams and ranges are written with the position in registers.
        CommandStreamBuffer::WriteCursor out(*m_CurrentStream);
        out.WritePair(int32_t(kGfxCmd_DrawBuffers),
                      GfxCmdDrawBuffersHeader{indexBuffer, streamCount, rangeCount, declaration, bindings});
        for (int i = 0; i < streamCount; ++i)
            out.Write(GfxCmdDrawStream{streams[i].buffer, streams[i].stride});
        // The same block either way; the common single range is a fixed-size copy, not a library call.
        if (rangeCount == 1)
            out.Write(ranges[0]);
        else if (rangeCount > 1)
            memcpy(out.Reserve(rangeCount * sizeof(DrawBuffersRange)), ranges, rangeCount * sizeof(DrawBuffersRange));
    }
    Publish();
}

void GfxDeviceClient::ScheduleSkinningJobs(JobFunc* function, SkinningJobRecord* jobs, int count)
{
    if (!m_Threaded)
    {
        for (int i = 0; i < count; ++i)
            jobs[i].buffer = RealVertexBuffer(jobs[i].buffer);
        m_RealDevice->ScheduleSkinningJobs(function, jobs, count);
        return;
    }
    Send<kGfxCmd_ScheduleSkinningJobs>(GfxCmdScheduleSkinning{reinterpret_cast<const void*>(function), count});
    for (int i = 0; i < count; ++i)
        m_CurrentStream->WriteValueType(
            GfxCmdSkinJob{jobs[i].jobIndex, jobs[i].destinationAddress, jobs[i].buffer, jobs[i].writeOffset, jobs[i].writeSize});
    Publish();
}

void GfxDeviceClient::WaitSkinningJob(uint32_t fence)
{
    if (!m_Threaded)
    {
        m_RealDevice->WaitSkinningJob(fence);
        return;
    }
    Send<kGfxCmd_WaitSkinningJob>(GfxCmdInt{static_cast<int32_t>(fence & 0xFFFFFFu)});
}

void GfxDeviceClient::WaitAllSkinningJobs()
{
    if (m_RealDevice == nullptr)
        return;
    if (!m_Threaded)
    {
        m_RealDevice->WaitAllSkinningJobs();
        return;
    }
    Send<kGfxCmd_WaitAllSkinningJobs>();
    Publish();
}

// --- Batching and statistics hooks -----------------------------------------------------------------------

void GfxDeviceClient::AddBatchStats(int primitives, int vertices, int ranges)
{
    if (m_Threaded)
        Send<kGfxCmd_AddBatchStats>(GfxCmdInt3{primitives, vertices, ranges});
    else
        m_RealDevice->AddBatchStats(primitives, vertices, ranges);
}

void GfxDeviceClient::BeginDynamicBatching(const VertexInputBindings& bindings, uint32_t channelMask, uint32_t stride,
                                           VertexDeclaration* declaration, uint32_t vertexCount, uint32_t indexCount,
                                           int topology)
{
    if (!m_Threaded)
    {
        m_RealDevice->BeginDynamicBatching(bindings, channelMask, stride, RealDeclaration(declaration), vertexCount,
                                           indexCount, topology);
        return;
    }
    Send<kGfxCmd_BeginDynamicBatching>(GfxCmdBeginBatching{bindings, channelMask, stride, declaration, vertexCount, indexCount, topology});
}

void GfxDeviceClient::DynamicBatchMesh(const Matrix4x4f& matrix, const BatchVertexSource& source, uint32_t firstVertex,
                                       uint32_t vertexCount, const uint16_t* indices, uint32_t indexCount, int flags)
{
    if (!m_Threaded)
    {
        m_RealDevice->DynamicBatchMesh(matrix, source, firstVertex, vertexCount, indices, indexCount, flags);
        return;
    }
    GfxCmdBatchMesh payload;
    payload.matrix = matrix;
    for (int i = 0; i < 4; ++i)
    {
        payload.streams[i] = source.streams[i];
        payload.strides[i] = source.strides[i];
    }
    payload.layout = source.layout;
    payload.firstVertex = firstVertex;
    payload.vertexCount = vertexCount;
    payload.indices = indices;
    payload.indexCount = indexCount;
    payload.flags = flags;
    Send<kGfxCmd_DynamicBatchMesh>(payload);
    Publish();
}

void GfxDeviceClient::EndDynamicBatching(int transformType)
{
    if (!m_Threaded)
    {
        m_RealDevice->EndDynamicBatching(transformType);
        return;
    }
    Send<kGfxCmd_EndDynamicBatching>(GfxCmdInt{transformType});
    Publish();
}

void GfxDeviceClient::DynamicBatchBillboards(const void* items, int itemCount, const void* templates, int count,
                                             BillboardWriter writer)
{
    if (!m_Threaded)
    {
        m_RealDevice->DynamicBatchBillboards(items, itemCount, templates, count, writer);
        return;
    }
    itemCount = itemCount > 0 ? itemCount : 0;
    count = count > 0 ? count : 0;
    Send<kGfxCmd_DynamicBatchBillboards>(GfxCmdBatchBillboards{itemCount, count, reinterpret_cast<const void*>(writer)});
    for (int i = 0; i < itemCount; ++i)
        m_CurrentStream->WriteValueType(GfxCmdRef{static_cast<const void* const*>(items)[i]});
    WriteBufferData(templates, uint32_t(count) * 4u, false);
}

void GfxDeviceClient::DynamicBatchSprite(const Matrix4x4f& matrix, const void* vertices, uint32_t vertexCount,
                                         const uint16_t* indices, uint32_t indexCount, uint32_t color)
{
    if (!m_Threaded)
    {
        m_RealDevice->DynamicBatchSprite(matrix, vertices, vertexCount, indices, indexCount, color);
        return;
    }
    Send<kGfxCmd_DynamicBatchSprite>(GfxCmdBatchSprite{matrix, vertices, vertexCount, indices, indexCount, color});
    Publish();
}

void GfxDeviceClient::AddDrawCallStats(int primitives, int vertices, int objects)
{
    if (m_Threaded)
        Send<kGfxCmd_AddDrawCallStats>(GfxCmdInt3{primitives, vertices, objects});
    else
        m_RealDevice->AddDrawCallStats(primitives, vertices, objects);
}

void GfxDeviceClient::AddImmediateDrawStats()
{
    if (m_Threaded)
        Send<kGfxCmd_AddImmediateDrawStats>();
    else
        m_RealDevice->AddImmediateDrawStats();
}

// --- Shared data and skinning ------------------------------------------------------------------------------

void GfxDeviceClient::ReleaseSharedMeshData(ThreadSharedObject* data)
{
    if (m_Threaded && m_RealDevice != nullptr)
        Send<kGfxCmd_ReleaseSharedMeshData>(GfxCmdRef{data});
    else
        GfxDevice::ReleaseSharedMeshData(data);
}

void GfxDeviceClient::ReleaseSharedTextureData(ThreadSharedObject* data)
{
    if (m_Threaded && m_RealDevice != nullptr)
        Send<kGfxCmd_ReleaseSharedTextureData>(GfxCmdRef{data});
    else
        GfxDevice::ReleaseSharedTextureData(data);
}

GPUSkinPoseBuffer* GfxDeviceClient::CreateGPUSkinPoseBuffer()
{
    ThreadedGPUSkinPoseBuffer* buffer = new ThreadedGPUSkinPoseBuffer();
    if (m_Threaded)
    {
        Send<kGfxCmd_CreateGPUSkinPoseBuffer>(GfxCmdRef{buffer});
        Publish();
    }
    else
        buffer->realBuffer = m_RealDevice->CreateGPUSkinPoseBuffer();
    return buffer;
}

void GfxDeviceClient::DeleteGPUSkinPoseBuffer(GPUSkinPoseBuffer* buffer)
{
    ThreadedGPUSkinPoseBuffer* wrapper = static_cast<ThreadedGPUSkinPoseBuffer*>(buffer);
    if (wrapper == nullptr)
        return;
    if (m_Threaded)
    {
        Send<kGfxCmd_DeleteGPUSkinPoseBuffer>(GfxCmdRef{wrapper});
        Publish();
        return;
    }
    if (wrapper->realBuffer != nullptr)
        m_RealDevice->DeleteGPUSkinPoseBuffer(wrapper->realBuffer);
    delete wrapper;
}

void GfxDeviceClient::UpdateSkinPoseBuffer(GPUSkinPoseBuffer* buffer, const Matrix4x4f* bones, int boneCount)
{
    ThreadedGPUSkinPoseBuffer* wrapper = static_cast<ThreadedGPUSkinPoseBuffer*>(buffer);
    if (wrapper == nullptr || boneCount < 0)
        return;
    wrapper->boneCount = boneCount;
    if (!m_Threaded)
    {
        m_RealDevice->UpdateSkinPoseBuffer(wrapper->realBuffer, bones, boneCount);
        return;
    }
    Send<kGfxCmd_UpdateSkinPoseBuffer>(GfxCmdPoseUpdate{wrapper, boneCount});
    WriteBufferData(bones, static_cast<uint32_t>(boneCount) * sizeof(Matrix4x4f), false);
    Publish();
}

void GfxDeviceClient::RunGpuSkinning(const VertexStreamSource& source, VertexBuffer* boneInfo, GPUSkinPoseBuffer* pose,
                                     VertexBuffer* destination, int vertexCount, int bonesPerVertex, uint32_t channelMask,
                                     bool runNow)
{
    if (!m_Threaded)
    {
        VertexStreamSource real = {RealVertexBuffer(source.buffer), source.stride};
        m_RealDevice->RunGpuSkinning(real, RealVertexBuffer(boneInfo), RealPoseBuffer(pose), RealVertexBuffer(destination),
                                     vertexCount, bonesPerVertex, channelMask, runNow);
        return;
    }
    Send<kGfxCmd_RunGpuSkinning>(GfxCmdGpuSkinning{source.buffer, source.stride, boneInfo, pose, destination, vertexCount, bonesPerVertex,
                                   channelMask, GfxCmdBool{runNow ? uint8_t(1) : uint8_t(0), {}}});
    Publish();
}

// --- Render surfaces ----------------------------------------------------------------------------------------

RenderSurfaceBase* GfxDeviceClient::CreateRenderColorSurface(TextureID texture, int width, int height, int samples, int depth,
                                                             TextureDimension dim, int format, uint32_t createFlags)
{
    ClientSurfaceRecord* record = new ClientSurfaceRecord();
    InitRenderSurface(*record);
    record->textureID = texture;
    record->width = width;
    record->height = height;
    record->samples = samples;
    record->depth = depth;
    record->dimension = dim;
    record->format = format;
    record->flags = createFlags;
    record->colorSurface = true;
    record->realSurface = nullptr;
    record->useState = 0;
    if (m_Serializing)
        Send<kGfxCmd_CreateRenderColorSurface>(GfxCmdCreateColorSurface{record, texture.m_ID, width, height, samples, depth, dim, format, createFlags});
    else
        record->realSurface = m_RealDevice->CreateRenderColorSurface(texture, width, height, samples, depth, dim, format, createFlags);
    return record;
}

RenderSurfaceBase* GfxDeviceClient::CreateRenderDepthSurface(TextureID texture, int width, int height, int samples,
                                                             TextureDimension dim, int depthFormat, uint32_t createFlags)
{
    ClientSurfaceRecord* record = new ClientSurfaceRecord();
    InitRenderSurface(*record);
    record->textureID = texture;
    record->width = width;
    record->height = height;
    record->samples = samples;
    record->dimension = dim;
    record->format = depthFormat;
    record->flags = createFlags;
    record->colorSurface = false;
    record->realSurface = nullptr;
    record->useState = 0;
    if (m_Serializing)
        Send<kGfxCmd_CreateRenderDepthSurface>(GfxCmdCreateDepthSurface{record, texture.m_ID, width, height, samples, dim, depthFormat, createFlags});
    else
        record->realSurface = m_RealDevice->CreateRenderDepthSurface(texture, width, height, samples, dim, depthFormat, createFlags);
    return record;
}

void GfxDeviceClient::DestroyRenderSurface(RenderSurfaceBase*& surface)
{
    ClientSurfaceRecord* record = static_cast<ClientSurfaceRecord*>(surface);
    surface = nullptr;
    if (record == nullptr || record->backBuffer)
        return;
    for (int i = 0; i < RenderTargetSetup::kMaxColorSurfaces; ++i)
        if (m_ActiveColor[i] == record)
            m_ActiveColor[i] = nullptr;
    if (m_ActiveDepth == record)
        m_ActiveDepth = nullptr;
    if (m_Serializing)
    {
        Send<kGfxCmd_DestroyRenderSurface>(GfxCmdRef{record});
        return;
    }
    if (record->realSurface != nullptr)
        m_RealDevice->DestroyRenderSurface(record->realSurface);
    delete record;
}

RenderSurfaceBase* GfxDeviceClient::RealColorSurface(RenderSurfaceBase* surface) const
{
    RenderSurfaceBase* real = RealSurface(surface);
    return real != nullptr ? real : m_RealDevice->GetBackBufferColorSurface();
}

RenderSurfaceBase* GfxDeviceClient::RealDepthSurface(RenderSurfaceBase* surface) const
{
    RenderSurfaceBase* real = RealSurface(surface);
    return real != nullptr ? real : m_RealDevice->GetBackBufferDepthSurface();
}

void GfxDeviceClient::SetUseState(RenderSurfaceBase* surface, int state)
{
    if (surface != nullptr)
        static_cast<ClientSurfaceRecord*>(surface)->useState = state;
}

void GfxDeviceClient::SetRenderTargets(const RenderTargetSetup& setup)
{
    int count = setup.colorCount;
    if (count < 0)
        count = 0;
    if (count > RenderTargetSetup::kMaxColorSurfaces)
        count = RenderTargetSetup::kMaxColorSurfaces;
    if (StatsTiming())
    {
        for (int i = 0; i < RenderTargetSetup::kMaxColorSurfaces; ++i)
        {
            ClientSurfaceRecord* active = static_cast<ClientSurfaceRecord*>(m_ActiveColor[i]);
            if (active != nullptr && (i >= count || setup.color[i] != active) && active->useState != 0)
                active->useState = 3;
        }
        ClientSurfaceRecord* depth = static_cast<ClientSurfaceRecord*>(m_ActiveDepth);
        if (depth != nullptr && setup.depth != depth && depth->useState != 0)
            depth->useState = 3;
    }
    for (int i = 0; i < RenderTargetSetup::kMaxColorSurfaces; ++i)
        m_ActiveColor[i] = i < count ? setup.color[i] : nullptr;
    m_ActiveDepth = setup.depth;
    m_ActiveColorCount = count;
    m_CubemapFace = setup.cubemapFace;
    // As on the devices, a new target starts with all of itself as the viewport.
    const RenderSurfaceBase* whole = count > 0 && setup.color[0] != nullptr ? setup.color[0] : setup.depth;
    m_Viewport = whole != nullptr ? RectInt(0, 0, whole->width, whole->height) : RectInt();
    const RenderSurfaceBase* color0 = setup.color[0];
    if (count > 0 && color0 != nullptr && !color0->backBuffer && setup.depth != nullptr && !setup.depth->backBuffer &&
        (color0->width != setup.depth->width || color0->height != setup.depth->height))
        ErrorString("Dimensions of color surface does not match dimensions of depth surface");
    if (m_Serializing)
    {
        Send<kGfxCmd_SetRenderTargets>(setup);
        Publish();
        return;
    }
    RenderTargetSetup real = setup;
    for (int i = 0; i < count; ++i)
        real.color[i] = RealColorSurface(setup.color[i]);
    real.depth = RealDepthSurface(setup.depth);
    m_RealDevice->SetRenderTargets(real);
}


void GfxDeviceClient::DiscardContents(RenderSurfaceBase* surface)
{
    SetUseState(surface, 0);
    if (m_Serializing)
        Send<kGfxCmd_DiscardContents>(GfxCmdRef{surface});
    else
        m_RealDevice->DiscardContents(RealSurface(surface));
}

void GfxDeviceClient::NoteActiveSurfaces()
{
    for (int i = 0; i < m_ActiveColorCount; ++i)
        SetUseState(m_ActiveColor[i], 0);
    SetUseState(m_ActiveDepth, 0);
}

void GfxDeviceClient::NoteRenderSurface(RenderSurfaceBase* surface)
{
    SetUseState(surface, 0);
}


RenderSurfaceBase* GfxDeviceClient::GetActiveRenderColorSurface(int index) const
{
    return index >= 0 && index < RenderTargetSetup::kMaxColorSurfaces ? m_ActiveColor[index] : nullptr;
}

bool GfxDeviceClient::IsTextureSizeSupported(int width, int height) const
{
    return m_RealDevice != nullptr ? m_RealDevice->IsTextureSizeSupported(width, height)
                                   : GfxDevice::IsTextureSizeSupported(width, height);
}


// --- Textures --------------------------------------------------------------------------------------------------

void GfxDeviceClient::RegisterNativeTexture(TextureID texture, intptr_t nativeTexture)
{
    if (!m_Serializing)
    {
        m_RealDevice->RegisterNativeTexture(texture, nativeTexture);
        return;
    }
    Send<kGfxCmd_RegisterNativeTexture>(GfxCmdNativeTexture{texture.m_ID, nativeTexture, 0});
    Publish();
}

void GfxDeviceClient::UnregisterNativeTexture(TextureID texture)
{
    if (!m_Serializing)
    {
        m_RealDevice->UnregisterNativeTexture(texture);
        return;
    }
    Send<kGfxCmd_UnregisterNativeTexture>(GfxCmdInt{static_cast<int32_t>(texture.m_ID)});
    Publish();
}

void GfxDeviceClient::UploadTexture2D(TextureID texture, TextureDimension dim, const uint8_t* data, size_t dataSize, int width,
                                      int height, int format, int mipCount, uint32_t uploadFlags, int usage, int colorSpace)
{
    if (!(m_Threaded || m_Serializing))
    {
        m_RealDevice->UploadTexture2D(texture, dim, data, dataSize, width, height, format, mipCount, uploadFlags, usage, colorSpace);
        return;
    }
    MarkUnrecordable();
    Send<kGfxCmd_UploadTexture2D>(GfxCmdUpload2D{texture.m_ID, dim, static_cast<uint32_t>(dataSize), width, height,
                                                         format, mipCount, uploadFlags, usage, colorSpace});
    WriteBufferData(data, static_cast<uint32_t>(dataSize), (uploadFlags & 1) != 0);
}

void GfxDeviceClient::UploadTextureSubData2D(TextureID texture, const uint8_t* data, size_t dataSize, int mipLevel, int x, int y,
                                             int width, int height, int format, int colorSpace)
{
    if (!(m_Threaded || m_Serializing))
    {
        m_RealDevice->UploadTextureSubData2D(texture, data, dataSize, mipLevel, x, y, width, height, format, colorSpace);
        return;
    }
    MarkUnrecordable();
    Send<kGfxCmd_UploadTextureSubData2D>(GfxCmdUploadSubData{texture.m_ID, static_cast<uint32_t>(dataSize), mipLevel, x,
                                                                     y, width, height, format, colorSpace});
    WriteBufferData(data, static_cast<uint32_t>(dataSize), false);
}

void GfxDeviceClient::UploadTextureCube(TextureID texture, const uint8_t* data, size_t dataSize, size_t faceDataSize, int size,
                                        int format, int mipCount, uint32_t uploadFlags, int colorSpace)
{
    if (!(m_Threaded || m_Serializing))
    {
        m_RealDevice->UploadTextureCube(texture, data, dataSize, faceDataSize, size, format, mipCount, uploadFlags, colorSpace);
        return;
    }
    MarkUnrecordable();
    Send<kGfxCmd_UploadTextureCube>(GfxCmdUploadCube{texture.m_ID, static_cast<uint32_t>(dataSize),
                                                             static_cast<uint32_t>(faceDataSize), size, format, mipCount,
                                                             uploadFlags, colorSpace});
    WriteBufferData(data, static_cast<uint32_t>(dataSize), (uploadFlags & 1) != 0);
}

void GfxDeviceClient::UploadTexture3D(TextureID texture, const uint8_t* data, size_t dataSize, int width, int height, int depth,
                                      int format, int mipCount, uint32_t uploadFlags)
{
    if (!(m_Threaded || m_Serializing))
    {
        m_RealDevice->UploadTexture3D(texture, data, dataSize, width, height, depth, format, mipCount, uploadFlags);
        return;
    }
    MarkUnrecordable();
    Send<kGfxCmd_UploadTexture3D>(GfxCmdUpload3D{texture.m_ID, static_cast<uint32_t>(dataSize), width, height, depth,
                                                         format, mipCount, uploadFlags});
    WriteBufferData(data, static_cast<uint32_t>(dataSize), (uploadFlags & 1) != 0);
}


SparseTextureTileSize GfxDeviceClient::CreateSparseTexture(TextureID texture, int width, int height, int format, int mipCount,
                                                           int colorSpace)
{
    MarkUnrecordable();
    if (!AnswersOnWorker())
        return m_RealDevice->CreateSparseTexture(texture, width, height, format, mipCount, colorSpace);
    SparseTextureTileSize result = {1, 1};
    SendAndWait<kGfxCmd_CreateSparseTexture>(GfxCmdSparseTexture{texture.m_ID, width, height, format, mipCount, colorSpace, &result});
    return result;
}

void GfxDeviceClient::UploadSparseTextureTile(TextureID texture, int tileX, int tileY, int mip, const uint8_t* data,
                                              size_t dataSize, int rowPitch)
{
    if (!m_Serializing)
    {
        m_RealDevice->UploadSparseTextureTile(texture, tileX, tileY, mip, data, dataSize, rowPitch);
        return;
    }
    MarkUnrecordable();
    const uint32_t hasData = data != nullptr && dataSize != 0 ? 1u : 0u;
    Send<kGfxCmd_UploadSparseTextureTile>(GfxCmdSparseTile{texture.m_ID, tileX, tileY, mip, static_cast<uint32_t>(dataSize), rowPitch, hasData});
    if (hasData)
        WriteBufferData(data, static_cast<uint32_t>(dataSize), false);
}

// --- Frames, presentation, synchronisation -----------------------------------------------------------------------

bool GfxDeviceClient::HasExternalPresent() const
{
    return m_Threaded || (m_RealDevice != nullptr && m_RealDevice->HasExternalPresent());
}

void GfxDeviceClient::BeginFrame()
{
    SetInsideFrame(true);
    if (m_Serializing)
    {
        if (m_PresentOutstanding && m_Worker != nullptr && m_RealDevice != nullptr)
        {
            m_Worker->WaitOnSemaphore(0);
            ++m_PresentWaits;
        }
        m_PresentOutstanding = false;
        Send<kGfxCmd_BeginFrame>();
    }
    else
        m_RealDevice->BeginFrame();
    if (m_RealDevice != nullptr)
    {
        m_StereoAnswer = m_RealDevice->IsStereoEnabled() ? 1 : 0;
        CopyBackBufferSizes();
    }
}

void GfxDeviceClient::EndFrame()
{
    if (!IsInsideFrame())
        return;
    SetInsideFrame(false);
    if (m_Serializing)
        Send<kGfxCmd_EndFrame>();
    else
        m_RealDevice->EndFrame();
}

void GfxDeviceClient::PresentWithRecord(const GfxPresentRecord* record)
{
    m_BackBufferColorRecord->useState = 0;
    m_BackBufferDepthRecord->useState = 0;
    if (!IsPresentAllowed())
    {
        RunPresentNotify();
        return;
    }
    // Screenshots and frame dumps read the frame back through this client
    // (a synchronous read on the worker's stream), before the present.
    if (m_RealDevice != nullptr)
        RunPresentCapture();
    if (!m_Serializing)
    {
        m_RealDevice->PresentFrame();
        RunPresentNotify();
        return;
    }
    const bool wasOutstanding = m_PresentOutstanding;
    m_PresentOutstanding = true;
    ++m_PresentCounter;
    GfxCmdPresent payload = {wasOutstanding ? uint8_t(0) : uint8_t(1), record != nullptr ? uint8_t(1) : uint8_t(0), {},
                             m_PresentCounter};
    Send<kGfxCmd_PresentFrame>(payload);
    if (record != nullptr)
    {
        GfxPresentRecordData data;
        memcpy(&data, record, sizeof(data));
        m_CurrentStream->WriteValueType(data);
    }
    Publish();
    // The present callback belongs to this thread's frame: run on the worker
    // it would read the shell's state of a later frame (a frame rendered
    // without a present would count) and call the shell from a second thread.
    if (m_RealDevice != nullptr)
        RunPresentNotify();
}

bool GfxDeviceClient::CanRender() const
{
    return m_RealDevice == nullptr || m_RealDevice->CanRender();
}

bool GfxDeviceClient::RecoverLostDevice()
{
    if (CanRender())
        return true;
    ReloadGfxResources(kReloadRenderTextures);
    const bool wasInside = IsInsideFrame();
    if (wasInside)
        EndFrame();
    TakeContextOwnership();
    const bool recovered = m_RealDevice->RecoverLostDevice();
    GiveUpContextOwnership();
    if (recovered && wasInside)
    {
        BeginFrame();
        return true;
    }
    return recovered;
}

void GfxDeviceClient::DropDynamicResources()
{
    GetUnderlyingGfxDevice().DropDynamicResources();
}

void GfxDeviceClient::FinishRendering()
{
    if (!AnswersOnWorker())
    {
        m_RealDevice->FinishRendering();
        return;
    }
    SendAndWait<kGfxCmd_FinishRendering>();
}

void GfxDeviceClient::SetFrameFlag(int value)
{
    if (!AnswersOnWorker())
    {
        m_RealDevice->SetFrameFlag(value);
        return;
    }
    SendAndWait<kGfxCmd_SetFrameFlag>(GfxCmdInt{value});
}

void GfxDeviceClient::PlaceCpuFence()
{
    if (!m_Threaded)
        return;
    Send<kGfxCmd_PlaceCpuFence>();
    Publish();
    ++m_IssuedFences;
}

uint32_t GfxDeviceClient::NextCpuFenceId()
{
    return m_Threaded ? m_IssuedFences + 1 : 0;
}

void GfxDeviceClient::WaitForCpuFence(uint32_t fence)
{
    if (!m_Threaded || m_Worker == nullptr)
        return;
    if (static_cast<int32_t>(fence - m_IssuedFences) > 0)
    {
        ErrorString("CPU fence is invalid or very old!");
        return;
    }
    m_Worker->WaitForCpuFence(fence);
}

void GfxDeviceClient::TakeContextOwnership()
{
    if (!m_Threaded)
        return;
    if (m_OwnershipCount++ > 0)
        return;
    SendAndWait<kGfxCmd_ReleaseOwnership>();
    if (m_RealDevice != nullptr)
        m_RealDevice->TakeContextOwnership();
    SetRenderThread();
    m_Serializing = m_RecordingDepth > 0;
}

void GfxDeviceClient::GiveUpContextOwnership()
{
    if (!m_Threaded)
        return;
    if (m_OwnershipCount <= 0)
        return;
    if (--m_OwnershipCount > 0)
        return;
    if (m_RealDevice != nullptr)
        m_RealDevice->GiveUpContextOwnership();
    m_Serializing = true;
    SendAndWait<kGfxCmd_AcquireOwnership>();
}

// --- Immediate mode ---------------------------------------------------------------------------------------------

void GfxDeviceClient::ImmediateVertex(float x, float y, float z)
{
    if (!m_Serializing)
    {
        m_RealDevice->ImmediateVertex(x, y, z);
        return;
    }
    Send<kGfxCmd_ImmediateVertex>(GfxCmdFloat3{x, y, z});
    Publish();
}





void GfxDeviceClient::ImmediateBegin(GfxPrimitiveType type, const VertexInputBindings* bindings)
{
    if (!m_Serializing)
    {
        m_RealDevice->ImmediateBegin(type, bindings);
        return;
    }
    Send<kGfxCmd_ImmediateBegin>(GfxCmdImmediateBegin{type, bindings != nullptr ? 1 : 0});
    if (bindings != nullptr)
        m_CurrentStream->WriteValueType(*bindings);
    Publish();
}

void GfxDeviceClient::ImmediateEnd()
{
    if (!m_Serializing)
    {
        m_RealDevice->ImmediateEnd();
        return;
    }
    PrepareDraw();
    Send<kGfxCmd_ImmediateEnd>();
    Publish();
}

// --- Read-back ---------------------------------------------------------------------------------------------------

bool GfxDeviceClient::CaptureScreenshot(int x, int y, int width, int height, uint8_t* rgba)
{
    if (!AnswersOnWorker())
        return m_RealDevice->CaptureScreenshot(x, y, width, height, rgba);
    bool result = false;
    SendAndWait<kGfxCmd_CaptureScreenshot>(GfxCmdScreenshot{x, y, width, height, rgba, &result});
    return result;
}

bool GfxDeviceClient::ReadPixelsToImage(ImageView& image, int x, int y, int width, int height, int destX, int destY)
{
    if (!AnswersOnWorker())
        return m_RealDevice->ReadPixelsToImage(image, x, y, width, height, destX, destY);
    bool result = false;
    SendAndWait<kGfxCmd_ReadPixelsToImage>(GfxCmdReadPixels{&image, x, y, width, height, destX, destY, &result});
    return result;
}

void GfxDeviceClient::CopyTargetToSurface(RenderSurfaceBase* color, RenderSurfaceBase* depth, int x, int y, int width, int height)
{
    if (!m_Serializing)
    {
        m_RealDevice->CopyTargetToSurface(RealSurface(color), RealSurface(depth), x, y, width, height);
        return;
    }
    Send<kGfxCmd_CopyTargetToSurface>(GfxCmdCopyTarget{color, depth, x, y, width, height});
    Publish();
}

void GfxDeviceClient::PrepareDraw()
{
    if (!StatsTiming())
        return;
    for (int i = 0; i < m_ActiveColorCount; ++i)
        SetUseState(m_ActiveColor[i], 2);
    SetUseState(m_ActiveDepth, 2);
}

// --- Statistics ----------------------------------------------------------------------------------------------------

void GfxDeviceClient::ResetFrameStats()
{
    m_Stats.ResetFrameStats();
    if (m_Serializing)
        Send<kGfxCmd_ResetFrameStats>();
    else
        m_RealDevice->ResetFrameStats();
}

void GfxDeviceClient::BeginFrameStats()
{
    m_BackBufferColorRecord->useState = 0;
    m_BackBufferDepthRecord->useState = 0;
    m_StatsTiming = true;
    m_Stats.BeginFrameStats();
    if (m_Serializing)
        Send<kGfxCmd_BeginFrameStats>();
    else
        m_RealDevice->BeginFrameStats();
}

void GfxDeviceClient::EndFrameStats()
{
    m_StatsTiming = false;
    m_Stats.EndFrameStats();
    if (m_Serializing)
        Send<kGfxCmd_EndFrameStats>();
    else
        m_RealDevice->EndFrameStats();
}

void GfxDeviceClient::SaveStats()
{
    m_SavedStats.CopyCountersFrom(m_Stats);
    if (m_Serializing)
        Send<kGfxCmd_SaveStats>();
    else
        m_RealDevice->SaveStats();
}

void GfxDeviceClient::RestoreStats()
{
    m_Stats.CopyCountersFrom(m_SavedStats);
    if (m_Serializing)
        Send<kGfxCmd_RestoreStats>();
    else
        m_RealDevice->RestoreStats();
}

void GfxDeviceClient::SyncFrameStats()
{
    if (m_RealDevice == nullptr)
        return;
    if (!m_Threaded)
    {
        m_Stats.CopyCountersFrom(m_RealDevice->GetFrameStats());
        return;
    }
    GfxDeviceStats snapshot;
    m_Worker->GetFrameStats(snapshot);
    m_Stats.CopyCountersFrom(snapshot);
    Send<kGfxCmd_SyncFrameStats>();
}

void GfxDeviceClient::SetGlobalDepthBias(float bias, float slopeBias)
{
    GfxDevice::SetGlobalDepthBias(bias, slopeBias);
    if (m_Serializing)
        Send<kGfxCmd_SetGlobalDepthBias>(GfxCmdFloat2{bias, slopeBias});
    else
        m_RealDevice->SetGlobalDepthBias(bias, slopeBias);
}

// --- Labels -------------------------------------------------------------------------------------------------------

template <DeviceCommandId Id>
void GfxDeviceClient::WriteLabel(const typename GfxCommandTraits<Id>::Payload& handle, const char* name)
{
    if (name == nullptr)
        name = "";
    Send<Id>(handle);
    const uint32_t length = static_cast<uint32_t>(strlen(name)) + 1;
    m_CurrentStream->WriteValueType(length);
    uint8_t* dest = m_CurrentStream->GetWriteDataPointer(GfxCmdCellAlign(length));
    memcpy(dest, name, length);
    memset(dest + length, 0, GfxCmdCellAlign(length) - length);
}

void GfxDeviceClient::SetTextureName(TextureID texture, const char* name)
{
    if (m_Serializing)
        WriteLabel<kGfxCmd_SetTextureName>(GfxCmdInt{static_cast<int32_t>(texture.m_ID)}, name);
    else
        m_RealDevice->SetTextureName(texture, name);
}

void GfxDeviceClient::SetRenderSurfaceName(RenderSurfaceBase* surface, const char* name)
{
    if (m_Serializing)
        WriteLabel<kGfxCmd_SetRenderSurfaceName>(GfxCmdRef{surface}, name);
    else
        m_RealDevice->SetRenderSurfaceName(RealSurface(surface), name);
}

void GfxDeviceClient::SetIndexBufferName(IndexBuffer* buffer, const char* name)
{
    if (m_Serializing)
        WriteLabel<kGfxCmd_SetIndexBufferName>(GfxCmdRef{buffer}, name);
    else
        m_RealDevice->SetIndexBufferName(RealIndexBuffer(buffer), name);
}

void GfxDeviceClient::SetVertexBufferName(VertexBuffer* buffer, const char* name)
{
    if (m_Serializing)
        WriteLabel<kGfxCmd_SetVertexBufferName>(GfxCmdRef{buffer}, name);
    else
        m_RealDevice->SetVertexBufferName(RealVertexBuffer(buffer), name);
}

void GfxDeviceClient::SetGpuProgramName(GpuProgram* program, const char* name)
{
    if (m_Serializing)
        WriteLabel<kGfxCmd_SetGpuProgramName>(GfxCmdRef{program}, name);
    else
        m_RealDevice->SetGpuProgramName(program, name);
}

// --- Forwarded queries --------------------------------------------------------------------------------------------

int GfxDeviceClient::GetDefaultRTFormat() const
{
    return m_RealDevice != nullptr ? m_RealDevice->GetDefaultRTFormat() : GfxDevice::GetDefaultRTFormat();
}

int GfxDeviceClient::GetDefaultHDRRTFormat() const
{
    return m_RealDevice != nullptr ? m_RealDevice->GetDefaultHDRRTFormat() : GfxDevice::GetDefaultHDRRTFormat();
}

void* GfxDeviceClient::GetNativeDeviceObject()
{
    if (m_RealDevice == nullptr)
        return nullptr;
    TakeContextOwnership();
    void* result = m_RealDevice->GetNativeDeviceObject();
    GiveUpContextOwnership();
    return result;
}

intptr_t GfxDeviceClient::GetNativeTexturePointer(TextureID texture)
{
    if (m_RealDevice == nullptr)
        return 0;
    TakeContextOwnership();
    intptr_t result = m_RealDevice->GetNativeTexturePointer(texture);
    GiveUpContextOwnership();
    return result;
}

intptr_t GfxDeviceClient::GetTextureHandle(TextureID texture)
{
    if (m_RealDevice == nullptr)
        return 0;
    TakeContextOwnership();
    intptr_t result = m_RealDevice->GetTextureHandle(texture);
    GiveUpContextOwnership();
    return result;
}


// --- Compute (no device here implements it; the commands keep the stream whole) ---------------------------------

void GfxDeviceClient::SetComputeBufferData(uint32_t id, const void* data, size_t size)
{
    if (!m_Serializing)
    {
        m_RealDevice->SetComputeBufferData(id, data, size);
        return;
    }
    MarkUnrecordable();
    Send<kGfxCmd_SetComputeBufferData>(GfxCmdComputeData{id, static_cast<uint32_t>(size)});
    WriteStreamedData(data, static_cast<uint32_t>(size));
    Publish();
}

void GfxDeviceClient::GetComputeBufferData(uint32_t id, void* destination, size_t size)
{
    if (!AnswersOnWorker())
    {
        m_RealDevice->GetComputeBufferData(id, destination, size);
        return;
    }
    SendAndWait<kGfxCmd_GetComputeBufferData>(GfxCmdComputeRead{id, static_cast<uint32_t>(size), destination});
}





intptr_t GfxDeviceClient::CreateComputeProgram(const uint8_t* code, size_t codeSize)
{
    intptr_t* handle = new intptr_t(0);
    if (!m_Serializing)
    {
        *handle = m_RealDevice->CreateComputeProgram(code, codeSize);
        return reinterpret_cast<intptr_t>(handle);
    }
    MarkUnrecordable();
    Send<kGfxCmd_CreateComputeProgram>(GfxCmdComputeProgram{handle, static_cast<uint32_t>(codeSize)});
    WriteStreamedData(code, static_cast<uint32_t>(codeSize));
    Publish();
    return reinterpret_cast<intptr_t>(handle);
}

void GfxDeviceClient::DestroyComputeProgram(intptr_t& program)
{
    intptr_t* handle = reinterpret_cast<intptr_t*>(program);
    program = 0;
    if (handle == nullptr)
        return;
    if (m_Serializing)
    {
        Send<kGfxCmd_DestroyComputeProgram>(GfxCmdRef{handle});
        return;
    }
    m_RealDevice->DestroyComputeProgram(*handle);
    delete handle;
}

void GfxDeviceClient::CreateComputeConstantBuffers(int count, const uint32_t* sizes, uint32_t* outIDs)
{
    if (count <= 0)
        return;
    if (!m_Serializing)
    {
        m_RealDevice->CreateComputeConstantBuffers(count, sizes, outIDs);
        return;
    }
    // The ids stay 0: no device here makes constant buffers.
    for (int i = 0; i < count; ++i)
        outIDs[i] = 0;
    Send<kGfxCmd_CreateComputeConstantBuffers>(GfxCmdInt{count});
    for (int i = 0; i < count; ++i)
        m_CurrentStream->WriteValueType(sizes[i]);
    Publish();
}

void GfxDeviceClient::DestroyComputeConstantBuffers(int count, const uint32_t* ids)
{
    if (count <= 0)
        return;
    if (!m_Serializing)
    {
        m_RealDevice->DestroyComputeConstantBuffers(count, ids);
        return;
    }
    Send<kGfxCmd_DestroyComputeConstantBuffers>(GfxCmdInt{count});
    for (int i = 0; i < count; ++i)
        m_CurrentStream->WriteValueType(ids[i]);
    Publish();
}


void GfxDeviceClient::DestroyComputeBuffer(uint32_t id)
{
    if (id == 0)
        return;
    if (m_Serializing)
        Send<kGfxCmd_DestroyComputeBuffer>(GfxCmdInt{int32_t(id)});
    else
        m_RealDevice->DestroyComputeBuffer(id);
}

void GfxDeviceClient::UpdateComputeConstantBuffers(int count, const uint32_t* ids, uint32_t dirtyMask, const uint8_t* data,
                                                   const uint32_t* sizes, const uint32_t* offsetsAndBindings)
{
    if (count <= 0)
        return;
    if (!m_Serializing)
    {
        m_RealDevice->UpdateComputeConstantBuffers(count, ids, dirtyMask, data, sizes, offsetsAndBindings);
        return;
    }
    Send<kGfxCmd_UpdateComputeConstantBuffers>(GfxCmdInt2{count, int32_t(dirtyMask)});
    uint32_t dataSize = 0;
    for (int i = 0; i < count; ++i)
    {
        m_CurrentStream->WriteValueType(GfxCmdInt3{int32_t(ids[i]), int32_t(sizes[i]), int32_t(offsetsAndBindings[i])});
        dataSize += sizes[i];
    }
    m_CurrentStream->WriteValueType(dataSize);
    WriteStreamedData(data, data != nullptr ? dataSize : 0);
    Publish();
}

void GfxDeviceClient::UpdateComputeResources(int textureCount, const void* textures, const void* samplers, int bufferCount,
                                             const void* buffers)
{
    if (m_Serializing)
    {
        Send<kGfxCmd_UpdateComputeResources>(GfxCmdComputeResources{textureCount, textures, samplers, bufferCount, buffers});
        Publish();
    }
    else
        m_RealDevice->UpdateComputeResources(textureCount, textures, samplers, bufferCount, buffers);
}

void GfxDeviceClient::DispatchComputeProgramIndirect(uint32_t handle)
{
    if (handle == 0)
        return;
    if (m_Serializing)
        Send<kGfxCmd_DispatchComputeProgramIndirect>(GfxCmdInt{int32_t(handle)});
    else
        m_RealDevice->DispatchComputeProgramIndirect(handle);
}

void GfxDeviceClient::DispatchComputeProgram(intptr_t program, int threadsX, int threadsY, int threadsZ)
{
    const intptr_t* handle = reinterpret_cast<const intptr_t*>(program);
    if (handle == nullptr)
        return;
    if (m_Serializing)
        Send<kGfxCmd_DispatchComputeProgram>(GfxCmdDispatch{program, threadsX, threadsY, threadsZ});
    else
        m_RealDevice->DispatchComputeProgram(*handle, threadsX, threadsY, threadsZ);
}



// --- Displays -------------------------------------------------------------------------------------------------------


bool GfxDeviceClient::IsStereoSupported() const
{
    return m_RealDevice != nullptr ? m_RealDevice->IsStereoSupported() : false;
}

bool GfxDeviceClient::SetActiveDisplay(int display)
{
    if (!m_Serializing)
        return m_RealDevice->SetActiveDisplay(display);
    Send<kGfxCmd_SetActiveDisplay>(GfxCmdInt{display});
    Publish();
    return true;
}

DynamicVBO* GfxDeviceClient::CreateDynamicVBO()
{
    return new ThreadedDynamicVBO(*this);
}

// --- Recording ------------------------------------------------------------------------------------------------------

bool GfxDeviceClient::BeginRecording()
{
    if (m_RecordingDepth > 0)
    {
        ErrorString("A display list is already being recorded");
        return false;
    }
    ClientRecordingContext& previous = *m_CurrentContext;
    ClientRecordingContext& context = m_Contexts[1];
    memcpy(context.activeStages, previous.activeStages, sizeof(context.activeStages));
    context.shadersSet = false;
    context.auxValue = 0;
    context.stream->ResetGrowable();
    ++m_RecordingDepth;
    SetRecording(true);
    m_CurrentContext = &context;
    m_CurrentStream = context.stream;
    m_Serializing = true;
    return true;
}

bool GfxDeviceClient::EndRecording(ThreadedDisplayList** outList, const Glintor::PropertySheet* properties)
{
    if (outList != nullptr)
        *outList = nullptr;
    if (m_RecordingDepth == 0)
        return false;
    ClientRecordingContext& context = m_Contexts[1];
    Send<kGfxCmd_EndDisplayList>();
    const bool unrecordable = context.unrecordable;
    ThreadedDisplayList* list = new ThreadedDisplayList(*this, context.stream->GetBuffer(), context.stream->GetCurrentSize(), context);
    context.Reset();
    context.stream->ResetGrowable();
    --m_RecordingDepth;
    SetRecording(m_RecordingDepth > 0);
    m_Serializing = m_RecordingDepth > 0 || (m_Threaded && m_OwnershipCount == 0);
    m_CurrentContext = &m_Contexts[0];
    m_CurrentStream = m_Contexts[0].stream;
    list->Call(properties);
    if (unrecordable)
    {
        list->Release();
        return false;
    }
    if (outList != nullptr)
        *outList = list;
    else
        list->Release();
    return true;
}
