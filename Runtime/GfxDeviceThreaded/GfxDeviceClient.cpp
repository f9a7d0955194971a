/*
 * Gives the main thread a graphics device that either writes each call as a command into a stream,
 * for a GfxDeviceWorker to play back, or passes it straight to the real device. m_Serializing
 * picks the path. It starts out equal to m_Threaded, goes off while this thread owns the context
 * and goes on while a display list is recorded. Values the main thread needs back, such as
 * matrices, viewport, fog and back-buffer sizes, are mirrored here, so reading them doesn't wait
 * for the worker. Work that must return a result waits for the worker or takes context ownership
 * first. Recording swaps in a second context with its own growable stream, and EndRecording turns
 * that into a ThreadedDisplayList and plays it.
 */
#include "Runtime/GfxDeviceThreaded/GfxDeviceClient.h"

#include <cstddef>
#include <cstring>

#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Services/ShaderServices.h"
#include "Runtime/Core/Threads/CommandStreamBuffer.h"
#include "Runtime/GfxDevice/Batching/DynamicVBO.h"
#include "Runtime/GfxDevice/Device/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/Shaders/FixedFunctionKey.h"
#include "Runtime/GfxDevice/Shaders/GpuProgram.h"
#include "Runtime/GfxDevice/Shaders/MaterialPropertyBlock.h"
#include "Runtime/GfxDeviceThreaded/GfxDeviceWorker.h"
#include "Runtime/GfxDeviceThreaded/ThreadedDisplayList.h"
#include "Runtime/GfxDeviceThreaded/ThreadedDynamicVBO.h"

namespace
{
// 8 MiB, or 8,388,608 bytes, set aside for the main command ring. Only a threaded client creates
// the ring.
const uint32_t kMainRingSize = 8u * 1024u * 1024u;
const int kPlaybackDepth = 4;

// Turns a description into a map key from its raw bytes. Two descriptions share an entry only if
// every byte matches, padding included, so callers should build descriptions the same way each
// time.
template <size_t N, class T>
std::array<uint8_t, N> KeyOf(const T& value)
{
    static_assert(sizeof(T) == N, "key size");
    std::array<uint8_t, N> key;
    memcpy(key.data(), &value, N);
    return key;
}

// Carries a float's bit pattern in an integer field without changing it: 1.0f becomes 0x3F800000.
// memcpy is the well-defined way to do this, where a pointer cast would break the aliasing rules.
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
// The other two entry kinds expand to nothing here, so the command list yields method bodies for
// the forwarding entries alone. Commands of the other kinds need handwritten methods.
#define GFX_COMMAND_DECODED(name, id, payload, flags)
// Each forwarding entry becomes one whole method. The value column brings its own parentheses and
// serves as the argument list of Send, just as the arguments column does for the real device's
// method. Changing an entry in the list therefore changes both paths at once.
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
    // The plain fields have no initial value before this call, so Reset doubles as their
    // initialisation.
    Reset();
}

ClientRecordingContext::~ClientRecordingContext()
{
    delete stream;
}

// Returns the bookkeeping to its starting point but leaves the stream alone; whoever reuses the
// context must empty the stream as well, as EndRecording does. A fogRecord of -1 means no fog
// command so far, -2 means fog was switched off, and other values are the position of the fog
// payload in the recording.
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
    // An unthreaded client leaves this stream uncreated, because its calls go directly to the real
    // device unless it is recording. The second context's growable stream is needed in both cases.
    if (threaded)
        // Both sizes are constants in range, so neither Create can refuse.
        (void)m_Contexts[0].stream->Create(CommandStreamBuffer::kModeThreaded, kMainRingSize);
    (void)m_Contexts[1].stream->Create(CommandStreamBuffer::kModeGrowable, 0);
    SetCurrentStream(m_Contexts[0].stream);
    for (int i = 0; i < RenderTargetSetup::kMaxColorSurfaces; ++i)
        m_ActiveColor[i] = nullptr;
    ResetTransformMirror();
    // The worker is handed the main stream here but has no device yet; StartWorker supplies that.
    // With withoutWorker set, m_Worker stays null, and the code below tests for it.
    if (!withoutWorker)
        m_Worker = new GfxDeviceWorker(kPlaybackDepth, m_Contexts[0].stream);
    OnCreate();

    m_BackBufferColorRecord = new ClientSurfaceRecord();
    m_BackBufferDepthRecord = new ClientSurfaceRecord();
    // The two records stand for the back buffer before a real device exists. Their sizes and
    // formats arrive later through CopyBackBufferSizes.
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
    // Rendering starts on the back buffer, which agrees with the active colour count of 1 set in
    // the initialiser list.
    m_ActiveColor[0] = m_BackBufferColorRecord;
    m_ActiveDepth = m_BackBufferDepthRecord;
}

// The order matters. Queued commands hold the addresses of declarations and state records, so the
// worker is told to quit and waited for before any of these are deleted. The stream is detached
// before the worker goes, and the contexts that own the streams are members, so they outlive this
// whole body.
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
    SetCurrentStream(nullptr);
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

// Returns false if there is no worker or its startup yields no device. m_RealDevice then stays
// null, which also keeps the destructor from sending a quit command.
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

// Copies the real device's fixed answers into this object, so that later queries on the main
// thread need neither the worker nor the context.
void GfxDeviceClient::AttachRealDevice(GfxDevice* device)
{
    m_RealDevice = device;
    SetRenderer(device->GetRenderer());
    SetUsesOpenGLDepthRange(device->UsesOpenGLDepthRange());
    SetUsesHalfTexelOffset(device->UsesHalfTexelOffset());
    // The explicit base call stores the value without entering this class's own override, which
    // would send the device's own setting back to it as a command.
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
        // The colour record takes its values from the real colour surface and the depth record
        // from the real depth surface. If the device has no such surface, the record keeps what it
        // held before.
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

// Gives a client with no worker and no device a fixed set of answers, in place of those
// AttachRealDevice would have copied.
void GfxDeviceClient::SetPropertiesWithoutDevice()
{
    SetRenderer(kGfxRendererNone);
    SetUsesOpenGLDepthRange(true);
    SetUsesHalfTexelOffset(false);
    GfxDevice::SetMaxQueuedFrames(1);
    m_StereoAnswer = 0;
}

// Builds the device the flags ask for, or returns null if the worker can't start one. The direct
// flag wins over all others and skips the client altogether. A client without a worker is returned
// before any startup is tried.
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
    // On this renderer the client is already the current device while the worker starts up. The
    // failure path below therefore has to take it back out before deleting it.
    if (renderer == kGfxRendererOpenGLES30)
        SetGfxDevice(client);
    // Threaded and kGfxClientNoThread together give a client that still serialises but has no
    // second thread: startThread is false, and Publish runs the commands on the calling thread.
    const bool startThread = threaded && (flags & kGfxClientNoThread) == 0;
    if (!client->StartWorker(renderer, startThread, (flags & kGfxClientDeviceFlag) ? 1 : 0))
    {
        SetGfxThreadingMode(0);
        // The current device is cleared only if it is this client, so a device set by someone else
        // survives the failure.
        if (IsGfxDevicePresent() && &GetGfxDevice() == client)
            SetGfxDevice(nullptr);
        delete client;
        return nullptr;
    }
    // OnCreatedThreaded is called directly on the real device, so this thread must hold the
    // context for that moment. On an unthreaded client both ownership calls return at once.
    client->TakeContextOwnership();
    GfxDevice* real = client->GetRealDevice();
    // The cast to GfxThreadableDevice relies on IsThreadable having answered true.
    if (real != nullptr && real->IsThreadable())
        static_cast<GfxThreadableDevice*>(real)->OnCreatedThreaded(false);
    client->GiveUpContextOwnership();
    return client;
}

// --- The stream -------------------------------------------------------------------------------------

void GfxDeviceClient::Publish()
{
    // Nothing is published from a recording, whose stream is growable and is played later as a
    // list. Methods can thus call Publish without asking whether they are being recorded.
    if (DirectStream().GetMode() != CommandStreamBuffer::kModeThreaded)
        return;
    DirectStream().SubmitWrites();
    // A worker without a thread has nobody to pick up the commands, so they are run here, on the
    // caller's thread. Commands must be complete by the time Publish is called.
    if (m_Worker != nullptr && !m_Worker->HasThread() && m_RealDevice != nullptr)
        m_Worker->RunPublishedCommands();
}

void GfxDeviceClient::PublishAndWait()
{
    Publish();
    if (m_Worker != nullptr && m_RealDevice != nullptr)
        m_Worker->WaitForSignal();
}

// Not the same question as m_Serializing. With the context held during a recording, m_Serializing
// is true but this is false, so a read-back goes to the real device instead of into the list.
bool GfxDeviceClient::AnswersOnWorker() const
{
    // A client without a thread of its own, or holding the context, asks the
    // real device at once, even while recording.
    return m_Threaded && m_OwnershipCount == 0;
}

// Makes written bytes visible to a worker thread but, unlike Publish, does not run anything here.
// That makes it usable in the middle of a command, where a threadless worker would otherwise start
// on half of it.
void GfxDeviceClient::SubmitOnly()
{
    if (DirectStream().GetMode() == CommandStreamBuffer::kModeThreaded)
        DirectStream().SubmitWrites();
}

// Writes the data block behind a command whose head the caller has already sent. Depending on
// byPointer, size and stream, it writes just an address, a chunked stream or an inline copy. The
// reader has to make the same choice, so a change here needs one on the playback side.
void GfxDeviceClient::WriteBufferData(const void* data, uint32_t size, bool byPointer)
{
    // A data block ends its command, so the last publish may run it.
    if (byPointer)
    {
        // Only the address travels, so the memory must stay alive and unchanged until the command
        // has run.
        DirectStream().WriteValueType(GfxCmdRef{data});
        Publish();
        return;
    }
    // A growable stream takes a block of any length inline. The size limit matters for the ring
    // alone.
    const bool recording = DirectStream().GetMode() != CommandStreamBuffer::kModeThreaded;
    if (!recording && size > DirectStream().GetMaxInlineSize())
    {
        WriteStreamedData(data, size);
        Publish();
        return;
    }
    // SubmitOnly and not Publish, because the command's data block has not been written yet.
    SubmitOnly();
    uint8_t* dest = DirectStream().GetWriteDataPointer(GfxCmdCellAlign(size));
    // An empty block may come with a null pointer, which memcpy must not be given even for zero
    // bytes.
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
    DirectStream().WriteStreamingData(data, size, 4, kGfxStreamChunkSize);
}

// Marks the current context as holding something a list can't repeat. EndRecording still plays
// such a recording once, so its effects are not lost, but then drops the list and returns false.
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
    // The bits are 1 for world, 2 for view and 4 for projection. Setting all three, 1 + 2 + 4 = 7,
    // makes the next GetWorldViewMatrix recompute its product.
    m_TransformDirty = 7;
}

void GfxDeviceClient::InvalidateState()
{
    GfxDevice::InvalidateState();
    // Comes after the base call so that the matrices end up at identity whatever the base writes
    // to them.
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

// While frame timing is on, the targets named by the clear flags are put in use state 1;
// PrepareDraw later moves them to 2. Depth and stencil share one surface, so either flag marks it.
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
    // The colour is copied into the payload, so the caller's array may go away as soon as this
    // returns.
    GfxCmdClear payload = {clearFlags, {color[0], color[1], color[2], color[3]}, depth, stencil};
    Send<kGfxCmd_Clear>(payload);
    Publish();
}

void GfxDeviceClient::SetInvertProjection(bool invert)
{
    // An unchanged value sends nothing. SetProjectionMatrix reads this flag when it converts the
    // mirrored projection, so set it before the projection it should apply to.
    if (invert == GetInvertProjection())
        return;
    GfxDevice::SetInvertProjection(invert);
    // The empty braces zero the rest of the payload, so its bytes in the stream don't vary from
    // run to run.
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
    // The cache makes equal descriptions share one record: the second request for the same bytes
    // returns the first record's address and sends no command. Records stay in the map until the
    // destructor, which is why pointers to them can be kept and sent freely.
    const std::array<uint8_t, sizeof(Desc)> key = KeyOf<sizeof(Desc)>(desc);
    auto it = cache.find(key);
    if (it != cache.end())
        return reinterpret_cast<Real*>(it->second);
    Record* record = new Record();
    // The record has to be filled in before its address is sent, since the worker may use it as
    // soon as Publish has run.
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
    // The result is a record in disguise and must not be used as a real state object. The
    // Set...State methods cast it back before use.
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

VertexDeclaration* GfxDeviceClient::GetVertexDeclaration(const ChannelLayout& layout)
{
    const std::array<uint8_t, sizeof(ChannelLayout)> key = KeyOf<sizeof(ChannelLayout)>(layout);
    // operator[] inserts a null entry for a new layout, and the reference lets the next lines fill
    // that same entry without a second lookup.
    ThreadedVertexDeclaration*& declaration = m_Declarations[key];
    if (declaration == nullptr)
        declaration = new ThreadedVertexDeclaration();
    if (declaration->requested)
        return declaration;
    // The test is m_Threaded and not m_Serializing, so an unthreaded client asks the real device
    // at once even while it is recording.
    if (m_Threaded)
    {
        Send<kGfxCmd_GetVertexDeclaration>(GfxCmdVertexDeclaration{declaration, layout});
        // The caller gets the declaration object straight away; its real counterpart is filled in
        // when the worker reaches the command.
        Publish();
    }
    else if (m_RealDevice != nullptr)
        declaration->realDeclaration = m_RealDevice->GetVertexDeclaration(layout);
    declaration->requested = true;
    return declaration;
}

// When serialising, the record's address is sent and not its realState, because the worker may not
// have created that state yet. The create command comes earlier in the stream, so it has run by
// the time this one is played. The direct path can read realState here. A null state is passed on
// as null in both cases.
void GfxDeviceClient::SetBlendState(const DeviceBlendState* state, float alphaRef)
{
    const ClientBlendRecord* record = reinterpret_cast<const ClientBlendRecord*>(state);
    // The payload is shared with the stencil command and has one integer argument, so the float
    // goes in as bits: 0.5f is sent as 0x3F000000.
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
    // The reference value shares the unsigned argument field, so -1 travels as 0xFFFFFFFF and
    // keeps its bits.
    if (m_Serializing)
        Send<kGfxCmd_SetStencilState>(GfxCmdSetStateRef{record, static_cast<uint32_t>(stencilRef)});
    else
        m_RealDevice->SetStencilState(record != nullptr ? record->realState : nullptr, stencilRef);
}

// No command is sent. The value is kept in the base and in the current context, so one set during
// a recording belongs to that recording, which begins at 0.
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
    m_TransformDirty |= 1;
    if (m_Serializing)
    {
        // Read once into registers for the mirror and the command: the
        // command's stores may alias the caller's matrix, which would
        // otherwise be read again after them.
        const Matrix4x4f world = matrix;
        m_WorldMatrix = world;
        Send<kGfxCmd_SetWorldMatrix>(world);
        return;
    }
    m_WorldMatrix = matrix;
    m_RealDevice->SetWorldMatrix(matrix);
}

// Setting a view also returns the mirrored world matrix to identity, so SetWorldMatrix has to be
// called after this and not before.
void GfxDeviceClient::SetViewMatrix(const Matrix4x4f& matrix)
{
    m_BuiltinParams.matrices[kShaderMatView] = matrix;
    // The product uses the projection mirrored at this moment. SetProjectionMatrix doesn't rebuild
    // it, so the projection should be set before the view.
    m_BuiltinParams.matrices[kShaderMatViewProj] = m_BuiltinParams.matrices[kShaderMatProj] * matrix;
    m_WorldMatrix.SetIdentity();
    // Both the world and the view bit are set, since both matrices have just changed.
    m_TransformDirty |= 1 | 2;
    if (m_Serializing)
        Send<kGfxCmd_SetViewMatrix>(matrix);
    else
        m_RealDevice->SetViewMatrix(matrix);
}

// Keeps two versions: the matrix as given, and one converted for the device's depth range and the
// current inversion flag. The command and the direct call both carry the matrix as given.
void GfxDeviceClient::SetProjectionMatrix(const Matrix4x4f& matrix)
{
    m_ProjectionAsGiven = matrix;
    Matrix4x4f& device = m_BuiltinParams.matrices[kShaderMatProj];
    device = matrix;
    // The conversion is asked of the real device, which may have its own rules. Before one is
    // attached, this object's own version is used.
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
    // The product is worked out only on demand, so a run of SetWorldMatrix calls costs one
    // multiplication at the next read. The mask 3 covers world and view; a dirty value of 7
    // becomes 4 afterwards, leaving the projection bit set.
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
    // 16 bytes are four floats, so each array must hold all four components. The copies free the
    // caller from keeping them alive.
    memcpy(payload.ambient, ambient, 16);
    memcpy(payload.diffuse, diffuse, 16);
    memcpy(payload.specular, specular, 16);
    memcpy(payload.emission, emissive, 16);
    payload.shininess = shininess;
    Send<kGfxCmd_SetMaterial>(payload);
}

void GfxDeviceClient::SetFog(const GfxFogParams& fog)
{
    // Kept on this side as well, in either mode, so the main thread knows the current fog without
    // asking the device.
    m_FogParams = fog;
    if (!m_Serializing)
    {
        m_RealDevice->SetFog(fog);
        return;
    }
    Send<kGfxCmd_SetFog>(FogRecordFrom(fog));
    // A recording grows in place, so the record stands just before the end.
    if (m_RecordingDepth > 0)
        m_CurrentContext->fogRecord = static_cast<int>(DirectStream().GetWritePosition() - sizeof(GfxCmdFog));
}

void GfxDeviceClient::DisableFog()
{
    m_FogParams.mode = 0;
    // -2 records that fog was explicitly switched off in this list, as opposed to -1, where the
    // list has not touched fog.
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
    // A name of -1 marks a constant, which needs no lookup and no patch. Otherwise the value is
    // resolved now from the sheet and context, and during a recording a patch is noted so that the
    // list can replace it on a later call. The offset is the value's position in the recording.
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
    // A vector without a name of its own is made up of four separate floats, each either constant
    // or named. They get offsets 0, 4, 8 and 12 past the vector's start, so one component can be
    // patched while its neighbours stay fixed.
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

// Writes the command id and returns the position where its payload will begin. Nothing else may be
// written before that payload, or the patch offsets worked out from the position would point at
// the wrong bytes. Outside a recording it returns 0, and the offsets built on it go unused.
uint32_t GfxDeviceClient::BeginRecordedPayload(DeviceCommandId id)
{
    if (m_RecordingDepth == 0)
        return 0;
    WriteCommand(id); // the payload follows once its patch points are known
    // The recording stream grows in place: positions are offsets from its start.
    return DirectStream().GetWritePosition();
}

// Shows the pattern shared by the Record methods: begin the payload, resolve the sources with
// their offsets, then either write the payload into the recording or call the ordinary setter with
// the resolved values.
void GfxDeviceClient::RecordBlendState(const DeviceBlendState* state, const RecordedFloat& alphaRefSource,
                                       const Glintor::PropertySheet* sheet, const void* context)
{
    const uint32_t at = BeginRecordedPayload(kGfxCmd_SetBlendState);
    float alphaRef = 0.0f;
    FloatSource(alphaRefSource, sheet, context, alphaRef, at + offsetof(GfxCmdSetStateRef, argument));
    if (m_RecordingDepth > 0)
        DirectStream().WriteValueType(GfxCmdSetStateRef{state, FloatBits(alphaRef)});
    else
        SetBlendState(state, alphaRef);
}

void GfxDeviceClient::RecordMaterial(const RecordedVector colorSources[4], const RecordedFloat& shininess,
                                     const Glintor::PropertySheet* sheet, const void* context)
{
    const uint32_t at = BeginRecordedPayload(kGfxCmd_SetMaterial);
    GfxCmdMaterial payload;
    // Each pointer serves twice: as the place the resolved colour is written to, and, less the
    // payload's address, as the colour's patch offset. The offsets follow the struct even if its
    // fields are reordered.
    float* colors[4] = {payload.ambient, payload.diffuse, payload.specular, payload.emission};
    for (int i = 0; i < 4; ++i)
        VectorSource(colorSources[i], sheet, context, colors[i],
                     at + static_cast<uint32_t>(reinterpret_cast<uint8_t*>(colors[i]) - reinterpret_cast<uint8_t*>(&payload)));
    FloatSource(shininess, sheet, context, payload.shininess, at + offsetof(GfxCmdMaterial, shininess));
    if (m_RecordingDepth > 0)
        DirectStream().WriteValueType(payload);
    else
        SetMaterial(payload.ambient, payload.diffuse, payload.specular, payload.emission, payload.shininess);
}

void GfxDeviceClient::RecordColor(const RecordedVector& color, const Glintor::PropertySheet* sheet, const void* context)
{
    const uint32_t at = BeginRecordedPayload(kGfxCmd_SetColor);
    GfxCmdFloat4 payload;
    // The vector is the first thing in its payload, so the position needs no field offset.
    VectorSource(color, sheet, context, payload.v, at);
    if (m_RecordingDepth > 0)
        DirectStream().WriteValueType(payload);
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
    // The three values are start, end and density, in that order.
    FloatSource(values[0], sheet, context, record.start, at + offsetof(GfxCmdFog, start));
    FloatSource(values[1], sheet, context, record.end, at + offsetof(GfxCmdFog, end));
    FloatSource(values[2], sheet, context, record.density, at + offsetof(GfxCmdFog, density));
    if (m_RecordingDepth == 0)
    {
        // SetFog updates the mirror and sends or forwards the command by itself, so nothing more
        // is left to do here.
        SetFog(FogParamsFrom(record));
        return;
    }
    // The position of the payload's first byte, the same value SetFog works out after writing by
    // taking the record size off the end position.
    m_CurrentContext->fogRecord = static_cast<int>(at);
    DirectStream().WriteValueType(record);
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
    // 1 means a scissor rectangle is set and 0 that it is disabled. The starting value of -1 says
    // neither has been asked for yet.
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

// --- Frames, presentation, synchronisation -----------------------------------------------------------------------

bool GfxDeviceClient::HasExternalPresent() const
{
    return m_Threaded || (m_RealDevice != nullptr && m_RealDevice->HasExternalPresent());
}

// If a present is still outstanding, waits for the worker before opening a new frame, which keeps
// the main thread from running ever further ahead.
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
        // Cleared even when there was nothing to wait on, so the next present counts as a first
        // one again.
        m_PresentOutstanding = false;
        Send<kGfxCmd_BeginFrame>();
    }
    else
        m_RealDevice->BeginFrame();
    if (m_RealDevice != nullptr)
    {
        // The stereo state and back-buffer sizes may have changed since the last frame, so they
        // are read again here, after the wait above.
        m_StereoAnswer = m_RealDevice->IsStereoEnabled() ? 1 : 0;
        CopyBackBufferSizes();
    }
}

void GfxDeviceClient::EndFrame()
{
    // An end without a matching begin is ignored, so a second call sends no second command.
    if (!IsInsideFrame())
        return;
    SetInsideFrame(false);
    if (m_Serializing)
        Send<kGfxCmd_EndFrame>();
    else
        m_RealDevice->EndFrame();
}

// Presents the frame, or, if presenting isn't allowed, just runs the notification. The back-buffer
// use states are cleared in every case, since the frame is over for them.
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
    // The first byte is 1 if no earlier present was outstanding. With two presents and no
    // BeginFrame between them, the first carries 1 and the second 0, to match the single wait
    // BeginFrame makes for both. The second byte tells the reader whether a record follows.
    GfxCmdPresent payload = {wasOutstanding ? uint8_t(0) : uint8_t(1), record != nullptr ? uint8_t(1) : uint8_t(0), {},
                             m_PresentCounter};
    Send<kGfxCmd_PresentFrame>(payload);
    if (record != nullptr)
    {
        GfxPresentRecordData data;
        // Copies the record into the stream by value, so the caller's memory need only last until
        // this returns. It must hold at least sizeof(data) bytes.
        memcpy(&data, record, sizeof(data));
        DirectStream().WriteValueType(data);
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
    // Past this check m_RealDevice can't be null, because CanRender answers true when there is no
    // device.
    if (CanRender())
        return true;
    ReloadGfxResources(kReloadRenderTextures);
    const bool wasInside = IsInsideFrame();
    // An open frame is closed before recovery and opened again only if recovery succeeds. After a
    // failure the client is left outside any frame.
    if (wasInside)
        EndFrame();
    TakeContextOwnership();
    const bool recovered = m_RealDevice->RecoverLostDevice();
    // The context goes back before BeginFrame, so that the new frame's command is serialised for
    // the worker again.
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

// Tells the id the next PlaceCpuFence will use. With 4 fences issued it returns 5, and placing the
// fence brings the count to 5. An unthreaded client answers 0, and its waits return at once.
uint32_t GfxDeviceClient::NextCpuFenceId()
{
    return m_Threaded ? m_IssuedFences + 1 : 0;
}

void GfxDeviceClient::WaitForCpuFence(uint32_t fence)
{
    if (!m_Threaded || m_Worker == nullptr)
        return;
    // Rejects a fence that hasn't been placed yet. With 4 issued, fence 5 gives +1 and is refused,
    // while fence 4 gives 0 and passes. The signed difference also holds across wraparound: with
    // the count at 1, fence 0xFFFFFFFF gives -2 and is taken as an old one.
    if (static_cast<int32_t>(fence - m_IssuedFences) > 0)
    {
        ErrorString("CPU fence is invalid or very old!");
        return;
    }
    m_Worker->WaitForCpuFence(fence);
}

// Moves the graphics context from the worker to this thread, so the real device can be called
// directly. Calls nest and each needs its own GiveUpContextOwnership: for take, take, give, give
// the count runs 1, 2, 1, 0, and only the first and last calls hand anything over.
void GfxDeviceClient::TakeContextOwnership()
{
    if (!m_Threaded)
        return;
    if (m_OwnershipCount++ > 0)
        return;
    // The worker must have let go of the context before this thread takes it, hence the wait.
    SendAndWait<kGfxCmd_ReleaseOwnership>();
    if (m_RealDevice != nullptr)
        m_RealDevice->TakeContextOwnership();
    SetRenderThread();
    // Calls go directly to the device from here on, except during a recording, which must keep
    // receiving its commands.
    m_Serializing = m_RecordingDepth > 0;
}

void GfxDeviceClient::GiveUpContextOwnership()
{
    if (!m_Threaded)
        return;
    // An unmatched call is ignored, so the count can't fall below zero.
    if (m_OwnershipCount <= 0)
        return;
    if (--m_OwnershipCount > 0)
        return;
    // The mirror image of taking: this thread lets go first, serialising is switched back on, and
    // then the worker is told to acquire the context.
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
    // The second field is 1 if a copy of the bindings follows and 0 if not, so the reader knows
    // how many bytes belong to the command.
    Send<kGfxCmd_ImmediateBegin>(GfxCmdImmediateBegin{type, bindings != nullptr ? 1 : 0});
    if (bindings != nullptr)
        DirectStream().WriteValueType(*bindings);
    Publish();
}

void GfxDeviceClient::ImmediateEnd()
{
    if (!m_Serializing)
    {
        m_RealDevice->ImmediateEnd();
        return;
    }
    // The active targets are marked as drawn to here, when the batch is finished, not at its
    // beginning or at each vertex.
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
    // The payload holds the address of a local variable and of the caller's pixels. That works
    // only because SendAndWait doesn't return before the worker has finished with them.
    SendAndWait<kGfxCmd_CaptureScreenshot>(GfxCmdScreenshot{x, y, width, height, rgba, &result});
    return result;
}

bool GfxDeviceClient::ReadPixelsToImage(ImageView& image, int x, int y, int width, int height, int destX, int destY)
{
    if (!AnswersOnWorker())
        return m_RealDevice->ReadPixelsToImage(image, x, y, width, height, destX, destY);
    bool result = false;
    // As with the screenshot, the image view and the result are passed by address and rely on the
    // wait.
    SendAndWait<kGfxCmd_ReadPixelsToImage>(GfxCmdReadPixels{&image, x, y, width, height, destX, destY, &result});
    return result;
}

void GfxDeviceClient::CopyTargetToSurface(RenderSurfaceBase* color, RenderSurfaceBase* depth, int x, int y, int width, int height)
{
    if (!m_Serializing)
    {
        // The real device doesn't know the client's surfaces, so they are exchanged for the real
        // ones here. The serialised command carries the client surfaces and leaves that step to
        // playback.
        m_RealDevice->CopyTargetToSurface(RealSurface(color), RealSurface(depth), x, y, width, height);
        return;
    }
    Send<kGfxCmd_CopyTargetToSurface>(GfxCmdCopyTarget{color, depth, x, y, width, height});
    Publish();
}

void GfxDeviceClient::PrepareDraw()
{
    // Use states matter to frame timing alone, so outside it a draw skips this work.
    if (!StatsTiming())
        return;
    for (int i = 0; i < m_ActiveColorCount; ++i)
        SetUseState(m_ActiveColor[i], 2);
    SetUseState(m_ActiveDepth, 2);
}

// --- Statistics ----------------------------------------------------------------------------------------------------

void GfxDeviceClient::ResetFrameStats()
{
    // The client and the real device keep separate counters, so each statistics call is applied to
    // both.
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
    // On from here until EndFrameStats. Both back-buffer records start the timed frame unused.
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
    // There is one saved set: a second save before RestoreStats replaces the first.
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

// Brings the real device's counters over to the client. Unthreaded, they are copied directly.
// Threaded, they are read through a snapshot from the worker, as the device's own counters may be
// changing meanwhile.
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
    // Sent after the snapshot is taken, so its effect can show up in a later call at the earliest.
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
    // A null name is replaced because strlen below can't take one.
    if (name == nullptr)
        name = "";
    Send<Id>(handle);
    // The terminator is counted, so "Rock" is sent with length 5. The block itself is rounded up
    // to whole cells and the remainder zeroed, and the reader must skip by the rounded size, not
    // the length.
    const uint32_t length = static_cast<uint32_t>(strlen(name)) + 1;
    DirectStream().WriteValueType(length);
    uint8_t* dest = DirectStream().GetWriteDataPointer(GfxCmdCellAlign(length));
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
    // The program pointer is passed on unchanged in both modes, whereas the surface and buffer
    // methods above look up the real object on the direct path.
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
    // The native object has to be fetched on this thread, so the context is taken for the one
    // call. On a threaded client that waits for the worker twice, unless the context is already
    // held; calls in a tight loop are better wrapped in one outer ownership.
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
    // True means the command was sent. Whether the switch worked is known only on the direct path.
    return true;
}

DynamicVBO* GfxDeviceClient::CreateDynamicVBO()
{
    return new ThreadedDynamicVBO(*this);
}

// --- Recording ------------------------------------------------------------------------------------------------------

bool GfxDeviceClient::BeginRecording()
{
    // Recordings don't nest, as there is just one recording context, so the depth is either 0 or
    // 1.
    if (m_RecordingDepth > 0)
    {
        ErrorString("A display list is already being recorded");
        return false;
    }
    ClientRecordingContext& previous = *m_CurrentContext;
    ClientRecordingContext& context = m_Contexts[1];
    // The recording starts from the shader stages active at this point, while its other
    // bookkeeping starts fresh.
    memcpy(context.activeStages, previous.activeStages, sizeof(context.activeStages));
    context.shadersSet = false;
    context.auxValue = 0;
    context.stream->ResetGrowable();
    ++m_RecordingDepth;
    SetRecording(true);
    m_CurrentContext = &context;
    SetCurrentStream(context.stream);
    // Forced on even for an unthreaded client or one holding the context, since otherwise calls
    // would reach the device and be absent from the list.
    m_Serializing = true;
    return true;
}

bool GfxDeviceClient::EndRecording(ThreadedDisplayList** outList, const Glintor::PropertySheet* properties)
{
    // Cleared before any early return, so the caller finds null whenever this returns false.
    if (outList != nullptr)
        *outList = nullptr;
    if (m_RecordingDepth == 0)
        return false;
    ClientRecordingContext& context = m_Contexts[1];
    Send<kGfxCmd_EndDisplayList>();
    m_Writer.Detach();
    // Read before Reset, which clears the flag.
    const bool unrecordable = context.unrecordable;
    // The list is built from the stream's buffer and the context's bookkeeping, so it must be
    // constructed before both are reset.
    ThreadedDisplayList* list = new ThreadedDisplayList(*this, context.stream->GetBuffer(), context.stream->GetCurrentSize(), context);
    context.Reset();
    context.stream->ResetGrowable();
    --m_RecordingDepth;
    SetRecording(m_RecordingDepth > 0);
    // Works out the mode afresh instead of restoring an old value: on again for a threaded client
    // that doesn't hold the context, off for an unthreaded one or one that does.
    m_Serializing = m_RecordingDepth > 0 || (m_Threaded && m_OwnershipCount == 0);
    m_CurrentContext = &m_Contexts[0];
    SetCurrentStream(m_Contexts[0].stream);
    // Recording only wrote the commands down, so the list is played once now to give them their
    // effect. The main stream must be current again by this point, or the playback would go into
    // the recording stream.
    list->Call(properties);
    if (unrecordable)
    {
        list->Release();
        return false;
    }
    // With outList the caller receives the list and has to release it. Without it the list has
    // served its purpose after the one playback and is released here.
    if (outList != nullptr)
        *outList = list;
    else
        list->Release();
    return true;
}
