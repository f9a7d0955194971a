#include "Runtime/GfxDeviceThreaded/GfxDeviceWorker.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <type_traits>
#include <vector>

#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Objects/ThreadSharedObject.h"
#include "Runtime/Core/Threads/CommandStreamBuffer.h"
#include "Runtime/Core/Threads/Thread.h"
#include "Runtime/GfxDevice/DynamicVBO.h"
#include "Runtime/GfxDevice/FixedFunctionKey.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GpuProgram.h"
#include "Runtime/GfxDevice/MaterialPropertyBlock.h"
#include "Runtime/GfxDeviceThreaded/DeviceCommands.h"
#include "Runtime/GfxDeviceThreaded/ThreadedDisplayList.h"
#include "Runtime/GfxDeviceThreaded/ThreadedProxies.h"

namespace
{
std::atomic<int> s_LastCommand(0);

// A payload used where it lies in the stream, for a device call that only
// reads it: the bytes stay put until the reads are released after the command.
template <class T>
inline __attribute__((always_inline)) const T& ReadInPlace(CommandStreamBuffer::ReadCursor& stream)
{
    static_assert(std::is_trivially_copyable<T>::value && alignof(T) <= 4, "payloads are plain bytes at cell alignment");
    return *reinterpret_cast<const T*>(stream.GetReadDataPointer(sizeof(T)));
}

// A payload copied out of the stream without running T's constructor (a
// matrix's would set the identity only to be overwritten). A plain record at
// cell alignment is read field by field as a T, straight into registers; a
// byte copy would go through the stack, and the union always does.
template <class T>
inline __attribute__((always_inline)) T Read(CommandStreamBuffer::ReadCursor& stream)
{
    static_assert(std::is_trivially_copyable<T>::value, "payloads are plain bytes");
    if constexpr (std::is_trivially_default_constructible<T>::value && alignof(T) <= 4)
    {
        return ReadInPlace<T>(stream);
    }
    else if constexpr (std::is_trivially_default_constructible<T>::value)
    {
        T value;
        memcpy(&value, stream.GetReadDataPointer(sizeof(T)), sizeof(T));
        return value;
    }
    else
    {
        union Storage
        {
            Storage() {}
            T value;
        } storage;
        memcpy(static_cast<void*>(&storage.value), stream.GetReadDataPointer(sizeof(T)), sizeof(T));
        return storage.value;
    }
}

template <class T>
T* PointerFrom(const void* cell)
{
    return static_cast<T*>(const_cast<void*>(cell));
}

float FloatFromBits(uint32_t bits)
{
    float value;
    memcpy(&value, &bits, sizeof(value));
    return value;
}

// A label: its length with the terminator, then the padded text. Answers the
// text, terminated within the cells read even when the length lied.
std::string ReadLabel(CommandStreamBuffer& stream)
{
    const uint32_t length = stream.ReadValueType<uint32_t>();
    const char* text = reinterpret_cast<const char*>(stream.GetReadDataPointer(GfxCmdCellAlign(length)));
    return length > 0 ? std::string(text, strnlen(text, length)) : std::string();
}

inline __attribute__((always_inline)) std::string ReadLabel(CommandStreamBuffer::ReadCursor& cursor)
{
    std::string label;
    cursor.ReadThroughStream([&label](CommandStreamBuffer& stream) { label = ReadLabel(stream); });
    return label;
}

// The commands after which the reader gives the stream's space back. Asked
// after every command of a threaded run: inline, not a call.
inline bool ReleasesReadsAfter(int id)
{
    switch (id)
    {
        case 10004: case 10009: case 10010: case 10011: case 10012: case 10034: case 10036: case 10045: case 10047:
        case 10049: case 10050: case 10051: case 10052: case 10053: case 10054: case 10081: case 10084: case 10085:
        case 10086: case 10087: case 10088: case 10089: case 10091: case 10092: case 10094: case 10115: case 10116:
        case 10117: case 10139: case 10146: case 10147: case 10150: case 10152:
            return true;
        default:
            return (id >= 10061 && id <= 10069) || (id >= 10072 && id <= 10078);
    }
}
}

bool IsHandledDeviceCommand(int id)
{
    if (id < kGfxCmdFirst || id > kGfxCmdLast)
        return false;
    switch (id)
    {
        case 10002: case 10008: case 10103: case 10156: case 10157: return false;
        default: break;
    }
    if (id >= 10120 && id <= 10125)
        return false;
    if (id >= 10128 && id <= 10136)
        return false;
    return true;
}

int GfxDeviceWorker::GetLastCommand()
{
    return s_LastCommand.load();
}

GfxDeviceWorker::GfxDeviceWorker(int playbackDepth, CommandStreamBuffer* mainStream)
    : m_Temporary(kMemGfxThread), m_RealDevice(nullptr), m_Thread(nullptr), m_CurrentStream(mainStream),
      m_MainStream(mainStream), m_PlaybackStreams(nullptr), m_PlayingLists(nullptr), m_PlaybackTop(0),
      m_PlaybackDepth(playbackDepth), m_CompletedFences(0), m_LastRelease(0), m_OwnsDevice(true), m_Quit(false)
{
    m_PresentSemaphore.Create();
    m_SignalSemaphore.Create();
    m_StatsSnapshot.ResetFrameStats();
    m_PlaybackStreams = new CommandStreamBuffer[playbackDepth];
    m_PlayingLists = new ThreadedDisplayList*[playbackDepth];
    for (int i = 0; i < playbackDepth; ++i)
        m_PlayingLists[i] = nullptr;
}

GfxDeviceWorker::~GfxDeviceWorker()
{
    if (m_Thread != nullptr)
    {
        m_Thread->WaitForExit(false);
        delete m_Thread;
        m_Thread = nullptr;
    }
    while (m_PlaybackTop > 0)
        PopDisplayList();
    if (m_RealDevice != nullptr)
    {
        // The device is destroyed on this thread, which needs its context.
        if (!m_OwnsDevice)
            m_RealDevice->TakeContextOwnership();
        SetRenderThread();
        SetRealGfxDevice(m_RealDevice);
        DestroyRealGfxDevice();
        m_RealDevice = nullptr;
    }
    delete[] m_PlaybackStreams;
    delete[] m_PlayingLists;
}

GfxDevice* GfxDeviceWorker::Startup(int renderer, int startThread, int deviceFlag)
{
    (void)deviceFlag; // the factories here take none
    GfxDevice* device = CreateConcreteDevice(renderer);
    if (device == nullptr)
        return nullptr;
    m_RealDevice = device;
    SetRealGfxDevice(device);
    if (startThread != 1)
        return device;
    m_Thread = new Thread();
    m_Thread->SetName("OrvixGfxDeviceWorker");
    device->GiveUpContextOwnership();
    m_OwnsDevice = false;
    if (!m_Thread->Run(&GfxDeviceWorker::ThreadEntry, this, 0, GetThreadProcessor()))
    {
        // No thread: the device works on the calling thread instead.
        delete m_Thread;
        m_Thread = nullptr;
        device->TakeContextOwnership();
        m_OwnsDevice = true;
        return device;
    }
    m_Thread->SetPriority(GetThreadPriority());
    return device;
}

int GfxDeviceWorker::ThreadEntry(void* data)
{
    GfxDeviceWorker* worker = static_cast<GfxDeviceWorker*>(data);
    worker->m_RealDevice->TakeContextOwnership();
    worker->m_OwnsDevice = true;
    SetRenderThread();
    if (worker->m_RealDevice->IsThreadable())
        static_cast<GfxThreadableDevice*>(worker->m_RealDevice)->OnCreatedThreaded(true);
    worker->RunLoop();
    return 0;
}

void GfxDeviceWorker::RunLoop()
{
    if (!m_Quit)
        RunCommands(*m_CurrentStream, kRunUntilQuit, 0);
}

bool GfxDeviceWorker::HasPublishedCommands() const
{
    const CommandStreamBuffer& stream = *m_MainStream;
    // A list called from the main stream plays to its end before the next command.
    return !m_Quit && (m_PlaybackTop > 0 || stream.GetReadBase() + stream.GetReadPosition() != stream.GetWriterPublishedPosition());
}

void GfxDeviceWorker::RunPublishedCommands()
{
    CommandStreamBuffer& stream = *m_MainStream;
    if (HasPublishedCommands())
        RunCommands(*m_CurrentStream, kRunPublished, 0);
    // Nothing is left to read: all of it may be written again.
    stream.ReleaseReadData();
    m_LastRelease = stream.GetReadBase() + stream.GetReadPosition();
}

void GfxDeviceWorker::WaitOnSemaphore(int index)
{
    if (index == 0)
        m_PresentSemaphore.WaitForSignal();
}

int GfxDeviceWorker::WaitForCpuFence(uint32_t fence)
{
    int32_t difference = static_cast<int32_t>(fence - GetCompletedFences());
    while (difference > 0)
    {
        Thread::Sleep(0.001);
        difference = static_cast<int32_t>(fence - GetCompletedFences());
    }
    return difference;
}

void GfxDeviceWorker::GetFrameStats(GfxDeviceStats& out)
{
    MutexAutoLock lock(m_StatsLock);
    out = m_StatsSnapshot;
}

void GfxDeviceWorker::ReportUnhandledCommand(int lastCommand, int command)
{
    char message[128];
    snprintf(message, sizeof(message), "Gfx command not handled: %d (Last command: %d)", command, lastCommand);
    ErrorString(message);
}

GfxThreadableDevice* GfxDeviceWorker::Threadable() const
{
    return m_RealDevice->IsThreadable() ? static_cast<GfxThreadableDevice*>(m_RealDevice) : nullptr;
}

RenderSurfaceBase* GfxDeviceWorker::TranslateColor(const void* record) const
{
    RenderSurfaceBase* real = RealSurface(static_cast<const RenderSurfaceBase*>(record));
    return real != nullptr ? real : m_RealDevice->GetBackBufferColorSurface();
}

RenderSurfaceBase* GfxDeviceWorker::TranslateDepth(const void* record) const
{
    RenderSurfaceBase* real = RealSurface(static_cast<const RenderSurfaceBase*>(record));
    return real != nullptr ? real : m_RealDevice->GetBackBufferDepthSurface();
}

void GfxDeviceWorker::FreeTemporary()
{
    m_Temporary.clear_dealloc();
}

const uint8_t* GfxDeviceWorker::ReadBufferData(CommandStreamBuffer& stream, uint32_t size, bool byPointer)
{
    if (byPointer)
    {
        const GfxCmdRef ref = stream.ReadValueType<GfxCmdRef>();
        stream.ReleaseReadData();
        return static_cast<const uint8_t*>(ref.object);
    }
    if (size > stream.GetMaxInlineSize() && m_PlaybackTop == 0)
    {
        m_Temporary.resize_uninitialized(size);
        stream.ReadStreamingData(m_Temporary.data(), size, 4, kGfxStreamChunkSize);
        return m_Temporary.data();
    }
    stream.ReleaseReadData();
    return stream.GetReadDataPointer(GfxCmdCellAlign(size));
}

inline __attribute__((always_inline)) const uint8_t* GfxDeviceWorker::ReadBufferData(CommandStreamBuffer::ReadCursor& cursor,
                                                                                       uint32_t size, bool byPointer)
{
    const uint8_t* data = nullptr;
    cursor.ReadThroughStream([&](CommandStreamBuffer& stream) { data = ReadBufferData(stream, size, byPointer); });
    return data;
}

void GfxDeviceWorker::PushDisplayList(ThreadedDisplayList* list)
{
    if (m_PlaybackTop >= m_PlaybackDepth)
    {
        // Deeper nesting would run past the playback arrays.
        char message[128];
        snprintf(message, sizeof(message), "Display list nested deeper than %d levels; the call is skipped", m_PlaybackDepth);
        ErrorString(message);
        list->Release();
        return;
    }
    m_PlayingLists[m_PlaybackTop] = list;
    CommandStreamBuffer& view = m_PlaybackStreams[m_PlaybackTop];
    view.CreateReadOnly(list->GetData().data(), static_cast<uint32_t>(list->GetData().size()));
    m_CurrentStream = &view;
    ++m_PlaybackTop;
}

void GfxDeviceWorker::PopDisplayList()
{
    if (m_PlaybackTop == 0)
        return;
    --m_PlaybackTop;
    ThreadedDisplayList* list = m_PlayingLists[m_PlaybackTop];
    m_PlayingLists[m_PlaybackTop] = nullptr;
    m_PlaybackStreams[m_PlaybackTop].Destroy();
    m_CurrentStream = m_PlaybackTop == 0 ? m_MainStream : &m_PlaybackStreams[m_PlaybackTop - 1];
    if (list != nullptr)
        list->Release();
}

void GfxDeviceWorker::CallDisplayListImmediate(ThreadedDisplayList* list)
{
    list->AddRef();
    const int base = m_PlaybackTop;
    PushDisplayList(list);
    if (m_PlaybackTop > base)
        RunCommands(*m_CurrentStream, kRunToDepth, base);
}

void GfxDeviceWorker::RunCommand(CommandStreamBuffer& stream)
{
    RunCommands(stream, kRunOne, 0);
}

// The whole run is one call: the per-command cost stays the switch and the
// device call, not this large function's entry and exit. After a command
// that leaves the run's state alone, the run goes on without looking at it
// again while bytes known to be published wait. Once they are used up, a
// run of published commands may be over; the other runs go on, and their
// next read waits for the writer itself.
void GfxDeviceWorker::RunCommands(CommandStreamBuffer& first, RunMode mode, int baseDepth)
{
    CommandStreamBuffer* current = &first;
    // Neither changes while commands run: the device is replaced only at
    // start-up and shutdown, the thread only before it starts.
    GfxDevice& device = *m_RealDevice;
    const bool threaded = m_Thread != nullptr;
    // A single command is answered as one that changed the run's state, so
    // that the common path after a command tests no mode.
    const bool runOne = mode == kRunOne;
    for (;;)
    {
        {
            // Positions in registers over the run; the stream's own are
            // brought up to date when it ends, before anything looks at them.
            CommandStreamBuffer::ReadCursor cursor(*current);
            int32_t id = cursor.ReadValueType<int32_t>();
            while (__builtin_expect(!ExecuteCommand(cursor, id, device, threaded, runOne) && cursor.ReadKnownId(id), 1))
            {
            }
        }
        switch (mode)
        {
            case kRunOne: return;
            case kRunUntilQuit:
                if (m_Quit)
                    return;
                break;
            case kRunPublished:
                if (!HasPublishedCommands())
                    return;
                break;
            case kRunToDepth:
                if (m_PlaybackTop <= baseDepth)
                    return;
                break;
        }
        current = m_CurrentStream;
    }
}

inline __attribute__((always_inline)) bool GfxDeviceWorker::ExecuteCommand(CommandStreamBuffer::ReadCursor& stream, const int id,
                                                                           GfxDevice& device,
                                                                           bool threaded, bool changesRunState)
{
    switch (id)
    {
        case kGfxCmd_InvalidateState: device.InvalidateState(); break;
        case kGfxCmd_SetMaxQueuedFrames: device.SetMaxQueuedFrames(Read<GfxCmdInt>(stream).value); break;
        case kGfxCmd_Clear:
        {
            const GfxCmdClear c = Read<GfxCmdClear>(stream);
            device.Clear(c.flags, c.color, c.depth, c.stencil);
            break;
        }
        case kGfxCmd_SetInvertCulling: device.SetInvertCulling(Read<GfxCmdBool>(stream).value != 0); break;
        case kGfxCmd_SetForcedCullMode: device.SetForcedCullMode(Read<GfxCmdInt>(stream).value); break;
        case kGfxCmd_SetInvertProjection: device.SetInvertProjection(Read<GfxCmdBool>(stream).value != 0); break;
        case kGfxCmd_CreateBlendState:
        {
            ClientBlendRecord* r = PointerFrom<ClientBlendRecord>(Read<GfxCmdRef>(stream).object);
            r->realState = device.CreateBlendState(r->description);
            break;
        }
        case kGfxCmd_CreateDepthState:
        {
            ClientDepthRecord* r = PointerFrom<ClientDepthRecord>(Read<GfxCmdRef>(stream).object);
            r->realState = device.CreateDepthState(r->description);
            break;
        }
        case kGfxCmd_CreateStencilState:
        {
            ClientStencilRecord* r = PointerFrom<ClientStencilRecord>(Read<GfxCmdRef>(stream).object);
            r->realState = device.CreateStencilState(r->description);
            break;
        }
        case kGfxCmd_CreateRasterState:
        {
            ClientRasterRecord* r = PointerFrom<ClientRasterRecord>(Read<GfxCmdRef>(stream).object);
            r->realState = device.CreateRasterState(r->description);
            break;
        }
        case kGfxCmd_SetBlendState:
        {
            const GfxCmdSetStateRef c = Read<GfxCmdSetStateRef>(stream);
            const ClientBlendRecord* r = static_cast<const ClientBlendRecord*>(c.record);
            device.SetBlendState(r != nullptr ? r->realState : nullptr, FloatFromBits(c.argument));
            break;
        }
        case kGfxCmd_SetDepthState:
        {
            const ClientDepthRecord* r = static_cast<const ClientDepthRecord*>(Read<GfxCmdRef>(stream).object);
            device.SetDepthState(r != nullptr ? r->realState : nullptr);
            break;
        }
        case kGfxCmd_SetStencilState:
        {
            const GfxCmdSetStateRef c = Read<GfxCmdSetStateRef>(stream);
            const ClientStencilRecord* r = static_cast<const ClientStencilRecord*>(c.record);
            device.SetStencilState(r != nullptr ? r->realState : nullptr, static_cast<int>(c.argument));
            break;
        }
        case kGfxCmd_SetRasterState:
        {
            const ClientRasterRecord* r = static_cast<const ClientRasterRecord*>(Read<GfxCmdRef>(stream).object);
            device.SetRasterState(r != nullptr ? r->realState : nullptr);
            break;
        }
        case kGfxCmd_SetSRGBWrite: device.SetSRGBWrite(Read<GfxCmdBool>(stream).value != 0); break;
        case kGfxCmd_SetWorldMatrix: device.SetWorldMatrix(ReadInPlace<Matrix4x4f>(stream)); break;
        case kGfxCmd_SetViewMatrix: device.SetViewMatrix(ReadInPlace<Matrix4x4f>(stream)); break;
        case kGfxCmd_SetProjectionMatrix: device.SetProjectionMatrix(ReadInPlace<Matrix4x4f>(stream)); break;
        case kGfxCmd_SetLODFade: device.SetLODFade(Read<GfxCmdFloat>(stream).value); break;
        case kGfxCmd_SetLightmapScaleOffset:
        {
            const GfxCmdFloat4 v = Read<GfxCmdFloat4>(stream);
            device.SetLightmapScaleOffset(Vector4f(v.v[0], v.v[1], v.v[2], v.v[3]));
            break;
        }
        case kGfxCmd_SetMirroredWinding: device.SetMirroredWinding(Read<GfxCmdBool>(stream).value != 0); break;
        case kGfxCmd_SetFixedFunctionLighting:
        {
            const GfxCmdFixedFunctionLighting c = Read<GfxCmdFixedFunctionLighting>(stream);
            device.SetFixedFunctionLighting(c.lighting != 0, c.separateSpecular != 0, c.colorMaterial);
            break;
        }
        case kGfxCmd_SetMaterial:
        {
            const GfxCmdMaterial m = Read<GfxCmdMaterial>(stream);
            device.SetMaterial(m.ambient, m.diffuse, m.specular, m.emission, m.shininess);
            break;
        }
        case kGfxCmd_SetColor: device.SetColor(Read<GfxCmdFloat4>(stream).v); break;
        case kGfxCmd_SetViewport: device.SetViewport(Read<RectInt>(stream)); break;
        case kGfxCmd_SetScissorRect: device.SetScissorRect(Read<RectInt>(stream)); break;
        case kGfxCmd_DisableScissor: device.DisableScissor(); break;
        case kGfxCmd_CreateTextureCombiners:
        {
            const GfxCmdCreateCombiners c = Read<GfxCmdCreateCombiners>(stream);
            ClientCombinerRecord* r = PointerFrom<ClientCombinerRecord>(c.record);
            r->realCombiners = device.CreateTextureCombiners(c.count, r->descriptions, nullptr, static_cast<int>(c.flags));
            break;
        }
        case kGfxCmd_DeleteTextureCombiners:
        {
            ClientCombinerRecord* r = PointerFrom<ClientCombinerRecord>(Read<GfxCmdRef>(stream).object);
            if (r->realCombiners != nullptr)
                device.DeleteTextureCombiners(r->realCombiners);
            delete[] r->descriptions;
            delete r;
            break;
        }
        case kGfxCmd_SetTextureCombiners:
        {
            ClientCombinerRecord* r = PointerFrom<ClientCombinerRecord>(Read<GfxCmdRef>(stream).object);
            const uint32_t pos = stream.GetReadPosition();
            const uint32_t gap = ((pos + 15u) & ~15u) - pos;
            if (gap > 0)
                stream.GetReadDataPointer(gap);
            const uint32_t blockSize = r->count * (sizeof(GpuTextureBinding) + 16);
            const uint8_t* block = stream.GetReadDataPointer((blockSize + 15u) & ~15u);
            const uint8_t* colors = r->count > 0 ? stream.GetReadDataPointer(r->count * 16) : nullptr;
            GfxThreadableDevice* threadable = Threadable();
            if (r->realCombiners != nullptr && threadable != nullptr)
                threadable->SetTextureCombinersThreadable(
                    r->realCombiners, reinterpret_cast<const GpuTextureBinding*>(block),
                    reinterpret_cast<const Vector4f*>(block + r->count * sizeof(GpuTextureBinding)),
                    reinterpret_cast<const Vector4f*>(colors));
            break;
        }
        case kGfxCmd_SetTexture:
        {
            const GfxCmdSetTexture c = Read<GfxCmdSetTexture>(stream);
            device.SetTexture(static_cast<ShaderType>(c.shaderType), c.unit, c.samplerUnit, TextureID(c.texture),
                              static_cast<TextureDimension>(c.dimension), c.bias);
            break;
        }
        case kGfxCmd_SetTextureParams:
        {
            const GfxCmdTextureParams c = Read<GfxCmdTextureParams>(stream);
            device.SetTextureParams(TextureID(c.texture), static_cast<TextureDimension>(c.dimension), c.filter, c.wrap,
                                    c.anisoLevel, c.hasMipMap != 0, c.colorSpace);
            break;
        }
        case kGfxCmd_SetShaderProperties:
        {
            const GfxCmdInt2 counts = Read<GfxCmdInt2>(stream);
            const int descCount = counts.a > 0 ? counts.a : 0;
            const int valueCount = counts.b > 0 ? counts.b : 0;
            const MaterialPropertyDesc* descs =
                reinterpret_cast<const MaterialPropertyDesc*>(stream.GetReadDataPointer(descCount * sizeof(MaterialPropertyDesc)));
            const uint32_t* values = reinterpret_cast<const uint32_t*>(stream.GetReadDataPointer(valueCount * 4));
            MaterialPropertyBlock block;
            if (block.Assign(descs, descCount, values, valueCount))
                device.SetShaderProperties(block);
            break;
        }
        case kGfxCmd_CreateGpuProgram:
        {
            const GfxCmdCreateGpuProgram c = Read<GfxCmdCreateGpuProgram>(stream);
            const std::string text(c.text != nullptr ? c.text : "");
            GpuProgram* program = device.CreateGpuProgram(text.c_str(), *static_cast<CreateGpuProgramOutput*>(c.output));
            *static_cast<GpuProgram**>(c.result) = program;
            stream.ReleaseReadData();
            Signal();
            break;
        }
        case kGfxCmd_SetShaders:
        {
            const GfxCmdSetShaders header = Read<GfxCmdSetShaders>(stream);
            GpuProgram* programs[kShaderTypeCount];
            const GpuParameterSet* params[kShaderTypeCount];
            const uint8_t* values[kShaderTypeCount];
            for (int stage = 0; stage < kShaderTypeCount; ++stage)
            {
                programs[stage] = PointerFrom<GpuProgram>(header.programs[stage]);
                params[stage] = static_cast<const GpuParameterSet*>(header.params[stage]);
                values[stage] = header.sizes[stage] > 0 ? stream.GetReadDataPointer(GfxCmdCellAlign(header.sizes[stage])) : nullptr;
            }
            if (GfxThreadableDevice* threadable = Threadable())
                threadable->SetShadersThreadable(programs, params, values);
            break;
        }
        case kGfxCmd_DestroyGpuProgramParameters:
            device.DestroyGpuProgramParameters(PointerFrom<GpuParameterSet>(Read<GfxCmdRef>(stream).object));
            break;
        case kGfxCmd_RegisterConstantBuffer:
        {
            const GfxCmdInt2 c = Read<GfxCmdInt2>(stream);
            device.RegisterConstantBuffer(c.a, c.b);
            break;
        }
        case kGfxCmd_DisableLights: device.DisableLights(Read<GfxCmdInt>(stream).value); break;
        case kGfxCmd_SetLight:
        {
            const GfxCmdSetLight c = Read<GfxCmdSetLight>(stream);
            device.SetLight(c.index, c.light);
            break;
        }
        case kGfxCmd_SetAmbient: device.SetAmbient(Read<GfxCmdFloat4>(stream).v); break;
        case kGfxCmd_SetFog:
        {
            device.SetFog(FogParamsFrom(Read<GfxCmdFog>(stream)));
            break;
        }
        case kGfxCmd_DisableFog: device.DisableFog(); break;
        case kGfxCmd_WaitAllSkinningJobs: device.WaitAllSkinningJobs(); break;
        case kGfxCmd_WaitSkinningJob: device.WaitSkinningJob(static_cast<uint32_t>(Read<GfxCmdInt>(stream).value)); break;
        case kGfxCmd_ScheduleSkinningJobs:
        {
            const GfxCmdScheduleSkinning c = Read<GfxCmdScheduleSkinning>(stream);
            const int count = c.count > 0 ? c.count : 0;
            dynamic_array<SkinningJobRecord> jobs(kMemGfxThread);
            jobs.resize_uninitialized(count);
            for (int i = 0; i < count; ++i)
            {
                const GfxCmdSkinJob r = Read<GfxCmdSkinJob>(stream);
                jobs[i] = SkinningJobRecord{r.jobIndex, r.destinationAddress,
                                            RealVertexBuffer(static_cast<const VertexBuffer*>(r.buffer)), r.writeOffset,
                                            r.writeSize};
            }
            device.ScheduleSkinningJobs(reinterpret_cast<JobFunc*>(const_cast<void*>(c.function)), jobs.data(), count);
            break;
        }
        case kGfxCmd_BeginDynamicBatching:
        {
            const GfxCmdBeginBatching c = Read<GfxCmdBeginBatching>(stream);
            device.BeginDynamicBatching(c.bindings, c.channelMask, c.stride,
                                        RealDeclaration(static_cast<const VertexDeclaration*>(c.declaration)), c.vertexCount,
                                        c.indexCount, c.topology);
            break;
        }
        case kGfxCmd_AddBatchStats:
        {
            const GfxCmdInt3 c = Read<GfxCmdInt3>(stream);
            device.AddBatchStats(c.a, c.b, c.c);
            break;
        }
        case kGfxCmd_DynamicBatchMesh:
        {
            const GfxCmdBatchMesh c = Read<GfxCmdBatchMesh>(stream);
            BatchVertexSource source;
            for (int i = 0; i < 4; ++i)
            {
                source.streams[i] = static_cast<const uint8_t*>(c.streams[i]);
                source.strides[i] = c.strides[i];
            }
            source.layout = c.layout;
            device.DynamicBatchMesh(c.matrix, source, c.firstVertex, c.vertexCount, c.indices, c.indexCount, c.flags);
            break;
        }
        case kGfxCmd_DynamicBatchBillboards:
        {
            const GfxCmdBatchBillboards c = Read<GfxCmdBatchBillboards>(stream);
            std::vector<const void*> items(size_t(c.itemCount));
            for (const void*& item : items)
                item = Read<GfxCmdRef>(stream).object;
            const uint8_t* templates = ReadBufferData(stream, uint32_t(c.count) * 4u, false);
            device.DynamicBatchBillboards(items.data(), c.itemCount, templates, c.count,
                                          reinterpret_cast<GfxDevice::BillboardWriter>(const_cast<void*>(c.writer)));
            break;
        }
        case kGfxCmd_DynamicBatchSprite:
        {
            const GfxCmdBatchSprite c = Read<GfxCmdBatchSprite>(stream);
            device.DynamicBatchSprite(c.matrix, c.vertices, c.vertexCount, c.indices, c.indexCount, c.color);
            break;
        }
        case kGfxCmd_EndDynamicBatching: device.EndDynamicBatching(Read<GfxCmdInt>(stream).value); break;
        case kGfxCmd_AddDrawCallStats:
        {
            const GfxCmdInt3 c = Read<GfxCmdInt3>(stream);
            device.AddDrawCallStats(c.a, c.b, c.c);
            break;
        }
        case kGfxCmd_AddImmediateDrawStats: device.AddImmediateDrawStats(); break;
        case kGfxCmd_ReleaseSharedMeshData:
        {
            ThreadSharedObject* data = PointerFrom<ThreadSharedObject>(Read<GfxCmdRef>(stream).object);
            if (data != nullptr)
                data->Release(kMemVertexData);
            break;
        }
        case kGfxCmd_ReleaseSharedTextureData:
        {
            ThreadSharedObject* data = PointerFrom<ThreadSharedObject>(Read<GfxCmdRef>(stream).object);
            if (data != nullptr)
                data->Release(kMemTexture);
            break;
        }
        case kGfxCmd_CreateGPUSkinPoseBuffer:
        {
            ThreadedGPUSkinPoseBuffer* w = PointerFrom<ThreadedGPUSkinPoseBuffer>(Read<GfxCmdRef>(stream).object);
            w->realBuffer = device.CreateGPUSkinPoseBuffer();
            break;
        }
        case kGfxCmd_DeleteGPUSkinPoseBuffer:
        {
            ThreadedGPUSkinPoseBuffer* w = PointerFrom<ThreadedGPUSkinPoseBuffer>(Read<GfxCmdRef>(stream).object);
            if (w->realBuffer != nullptr)
                device.DeleteGPUSkinPoseBuffer(w->realBuffer);
            delete w;
            break;
        }
        case kGfxCmd_UpdateSkinPoseBuffer:
        {
            const GfxCmdPoseUpdate c = Read<GfxCmdPoseUpdate>(stream);
            const int count = c.boneCount > 0 ? c.boneCount : 0;
            const uint8_t* data = ReadBufferData(stream, static_cast<uint32_t>(count) * sizeof(Matrix4x4f), false);
            Matrix4x4f* bones = reinterpret_cast<Matrix4x4f*>(const_cast<uint8_t*>(data));
            device.UpdateSkinPoseBuffer(RealPoseBuffer(static_cast<const GPUSkinPoseBuffer*>(c.buffer)), bones, count);
            break;
        }
        case kGfxCmd_RunGpuSkinning:
        {
            const GfxCmdGpuSkinning c = Read<GfxCmdGpuSkinning>(stream);
            VertexStreamSource source = {RealVertexBuffer(static_cast<const VertexBuffer*>(c.source)), c.sourceStride};
            device.RunGpuSkinning(source, RealVertexBuffer(static_cast<const VertexBuffer*>(c.boneInfo)),
                                  RealPoseBuffer(static_cast<const GPUSkinPoseBuffer*>(c.pose)),
                                  RealVertexBuffer(static_cast<const VertexBuffer*>(c.destination)), c.vertexCount,
                                  c.bonesPerVertex, c.channelMask, c.runNow.value != 0);
            break;
        }
        case kGfxCmd_CreateRenderColorSurface:
        {
            const GfxCmdCreateColorSurface c = Read<GfxCmdCreateColorSurface>(stream);
            PointerFrom<ClientSurfaceRecord>(c.record)->realSurface =
                device.CreateRenderColorSurface(TextureID(c.texture), c.width, c.height, c.samples, c.depth,
                                                static_cast<TextureDimension>(c.dimension), c.format, c.flags);
            break;
        }
        case kGfxCmd_CreateRenderDepthSurface:
        {
            const GfxCmdCreateDepthSurface c = Read<GfxCmdCreateDepthSurface>(stream);
            PointerFrom<ClientSurfaceRecord>(c.record)->realSurface =
                device.CreateRenderDepthSurface(TextureID(c.texture), c.width, c.height, c.samples,
                                                static_cast<TextureDimension>(c.dimension), c.depthFormat, c.flags);
            break;
        }
        case kGfxCmd_DestroyRenderSurface:
        {
            ClientSurfaceRecord* r = PointerFrom<ClientSurfaceRecord>(Read<GfxCmdRef>(stream).object);
            if (r->realSurface != nullptr)
                device.DestroyRenderSurface(r->realSurface);
            delete r;
            break;
        }
        case kGfxCmd_DiscardContents:
            device.DiscardContents(RealSurface(static_cast<const RenderSurfaceBase*>(Read<GfxCmdRef>(stream).object)));
            break;
        case kGfxCmd_SetRenderTargets:
        {
            RenderTargetSetup setup = Read<RenderTargetSetup>(stream);
            int count = setup.colorCount;
            if (count > RenderTargetSetup::kMaxColorSurfaces)
                count = RenderTargetSetup::kMaxColorSurfaces;
            for (int i = 0; i < count; ++i)
                setup.color[i] = TranslateColor(setup.color[i]);
            for (int i = count < 0 ? 0 : count; i < RenderTargetSetup::kMaxColorSurfaces; ++i)
                setup.color[i] = RealSurface(setup.color[i]);
            setup.depth = TranslateDepth(setup.depth);
            device.SetRenderTargets(setup);
            break;
        }
        case kGfxCmd_ResolveMultisampledColor:
        {
            const GfxCmdSurfacePair c = Read<GfxCmdSurfacePair>(stream);
            device.ResolveMultisampledColor(TranslateColor(c.first), TranslateColor(c.second));
            break;
        }
        case kGfxCmd_CopyDepthToTexture:
        {
            const GfxCmdSurfacePair c = Read<GfxCmdSurfacePair>(stream);
            device.CopyDepthToTexture(RealSurface(static_cast<const RenderSurfaceBase*>(c.first)),
                                      RealSurface(static_cast<const RenderSurfaceBase*>(c.second)));
            break;
        }
        case kGfxCmd_SetSurfaceFlags:
        {
            const GfxCmdSurfaceFlags c = Read<GfxCmdSurfaceFlags>(stream);
            device.SetSurfaceFlags(RealSurface(static_cast<const RenderSurfaceBase*>(c.record)), c.flags, c.keepFlags);
            break;
        }
        case kGfxCmd_RegisterNativeTexture:
        {
            const GfxCmdNativeTexture c = Read<GfxCmdNativeTexture>(stream);
            device.RegisterNativeTexture(TextureID(c.texture), c.nativeTexture);
            break;
        }
        case kGfxCmd_UnregisterNativeTexture:
            device.UnregisterNativeTexture(TextureID(static_cast<uint32_t>(Read<GfxCmdInt>(stream).value)));
            break;
        case kGfxCmd_UploadTexture2D:
        {
            const GfxCmdUpload2D c = Read<GfxCmdUpload2D>(stream);
            const uint8_t* data = ReadBufferData(stream, c.dataSize, (c.uploadFlags & 1) != 0);
            device.UploadTexture2D(TextureID(c.texture), static_cast<TextureDimension>(c.dimension), data, c.dataSize, c.width,
                                   c.height, c.format, c.mipCount, c.uploadFlags, c.usage, c.colorSpace);
            stream.ReleaseReadData();
            FreeTemporary();
            break;
        }
        case kGfxCmd_UploadTextureSubData2D:
        {
            const GfxCmdUploadSubData c = Read<GfxCmdUploadSubData>(stream);
            const uint8_t* data = ReadBufferData(stream, c.dataSize, false);
            device.UploadTextureSubData2D(TextureID(c.texture), data, c.dataSize, c.mipLevel, c.x, c.y, c.width, c.height,
                                          c.format, c.colorSpace);
            stream.ReleaseReadData();
            FreeTemporary();
            break;
        }
        case kGfxCmd_UploadTextureCube:
        {
            const GfxCmdUploadCube c = Read<GfxCmdUploadCube>(stream);
            const uint8_t* data = ReadBufferData(stream, c.dataSize, (c.uploadFlags & 1) != 0);
            device.UploadTextureCube(TextureID(c.texture), data, c.dataSize, c.faceDataSize, c.size, c.format, c.mipCount,
                                     c.uploadFlags, c.colorSpace);
            stream.ReleaseReadData();
            FreeTemporary();
            break;
        }
        case kGfxCmd_UploadTexture3D:
        {
            const GfxCmdUpload3D c = Read<GfxCmdUpload3D>(stream);
            const uint8_t* data = ReadBufferData(stream, c.dataSize, (c.uploadFlags & 1) != 0);
            device.UploadTexture3D(TextureID(c.texture), data, c.dataSize, c.width, c.height, c.depth, c.format, c.mipCount,
                                   c.uploadFlags);
            stream.ReleaseReadData();
            FreeTemporary();
            break;
        }
        case kGfxCmd_DeleteTexture: device.DeleteTexture(TextureID(static_cast<uint32_t>(Read<GfxCmdInt>(stream).value))); break;
        case kGfxCmd_CreateSparseTexture:
        {
            const GfxCmdSparseTexture c = Read<GfxCmdSparseTexture>(stream);
            *static_cast<SparseTextureTileSize*>(c.result) =
                device.CreateSparseTexture(TextureID(c.texture), c.width, c.height, c.format, c.mipCount, c.colorSpace);
            stream.ReleaseReadData();
            Signal();
            break;
        }
        case kGfxCmd_UploadSparseTextureTile:
        {
            const GfxCmdSparseTile c = Read<GfxCmdSparseTile>(stream);
            const uint8_t* data = c.hasData != 0 ? ReadBufferData(stream, c.dataSize, false) : nullptr;
            device.UploadSparseTextureTile(TextureID(c.texture), c.tileX, c.tileY, c.mip, data, data != nullptr ? c.dataSize : 0,
                                           c.rowPitch);
            stream.ReleaseReadData();
            FreeTemporary();
            break;
        }
        case kGfxCmd_BeginFrame: device.BeginFrame(); break;
        case kGfxCmd_EndFrame: device.EndFrame(); break;
        case kGfxCmd_PresentFrame:
        {
            const GfxCmdPresent c = Read<GfxCmdPresent>(stream);
            if (c.hasRecord & 1)
            {
                const GfxPresentRecordData record = Read<GfxPresentRecordData>(stream);
                device.PresentWithRecord(reinterpret_cast<const GfxPresentRecord*>(&record));
            }
            else
                device.PresentFrame();
            if (c.signalRequest & 1)
                m_PresentSemaphore.Signal();
            break;
        }
        case kGfxCmd_RecoverLostDevice:
        {
            bool* result = PointerFrom<bool>(Read<GfxCmdRef>(stream).object);
            const bool recovered = device.RecoverLostDevice();
            if (result != nullptr)
                *result = recovered;
            Signal();
            break;
        }
        case kGfxCmd_FinishRendering:
            device.FinishRendering();
            stream.ReleaseReadData();
            Signal();
            break;
        case kGfxCmd_PlaceCpuFence:
            stream.ReleaseReadData();
            m_CompletedFences.fetch_add(1, std::memory_order_release);
            break;
        case kGfxCmd_ImmediateVertex:
        {
            const GfxCmdFloat3 c = Read<GfxCmdFloat3>(stream);
            device.ImmediateVertex(c.x, c.y, c.z);
            break;
        }
        case kGfxCmd_ImmediateNormal:
        {
            const GfxCmdFloat3 c = Read<GfxCmdFloat3>(stream);
            device.ImmediateNormal(c.x, c.y, c.z);
            break;
        }
        case kGfxCmd_ImmediateColor:
        {
            const GfxCmdFloat4 c = Read<GfxCmdFloat4>(stream);
            device.ImmediateColor(c.v[0], c.v[1], c.v[2], c.v[3]);
            break;
        }
        case kGfxCmd_ImmediateTexCoordAll:
        {
            const GfxCmdFloat3 c = Read<GfxCmdFloat3>(stream);
            device.ImmediateTexCoordAll(c.x, c.y, c.z);
            break;
        }
        case kGfxCmd_ImmediateTexCoord:
        {
            const GfxCmdImmediateTexCoord c = Read<GfxCmdImmediateTexCoord>(stream);
            device.ImmediateTexCoord(c.unit, c.x, c.y, c.z);
            break;
        }
        case kGfxCmd_ImmediateBegin:
        {
            const GfxCmdImmediateBegin c = Read<GfxCmdImmediateBegin>(stream);
            if (c.hasLayout != 0)
            {
                const VertexInputBindings bindings = Read<VertexInputBindings>(stream);
                device.ImmediateBegin(static_cast<GfxPrimitiveType>(c.topology), &bindings);
            }
            else
                device.ImmediateBegin(static_cast<GfxPrimitiveType>(c.topology), nullptr);
            break;
        }
        case kGfxCmd_ImmediateEnd: device.ImmediateEnd(); break;
        case kGfxCmd_CaptureScreenshot:
        {
            const GfxCmdScreenshot c = Read<GfxCmdScreenshot>(stream);
            *c.result = device.CaptureScreenshot(c.x, c.y, c.width, c.height, c.destination);
            stream.ReleaseReadData();
            Signal();
            break;
        }
        case kGfxCmd_ReadPixelsToImage:
        {
            const GfxCmdReadPixels c = Read<GfxCmdReadPixels>(stream);
            *c.result = device.ReadPixelsToImage(*static_cast<ImageView*>(c.image), c.x, c.y, c.width, c.height, c.destX, c.destY);
            Signal();
            break;
        }
        case kGfxCmd_CopyTargetToSurface:
        {
            const GfxCmdCopyTarget c = Read<GfxCmdCopyTarget>(stream);
            device.CopyTargetToSurface(RealSurface(static_cast<const RenderSurfaceBase*>(c.color)),
                                       RealSurface(static_cast<const RenderSurfaceBase*>(c.depth)), c.x, c.y, c.width,
                                       c.height);
            break;
        }
        case kGfxCmd_SetFrameFlag:
            device.SetFrameFlag(Read<GfxCmdInt>(stream).value);
            Signal();
            break;
        case kGfxCmd_ResetFrameStats: device.ResetFrameStats(); break;
        case kGfxCmd_BeginFrameStats: device.BeginFrameStats(); break;
        case kGfxCmd_EndFrameStats: device.EndFrameStats(); break;
        case kGfxCmd_SaveStats: device.SaveStats(); break;
        case kGfxCmd_RestoreStats: device.RestoreStats(); break;
        case kGfxCmd_SyncFrameStats:
        {
            MutexAutoLock lock(m_StatsLock);
            m_StatsSnapshot = device.GetFrameStats();
            break;
        }
        case kGfxCmd_SetGlobalDepthBias:
        {
            const GfxCmdFloat2 c = Read<GfxCmdFloat2>(stream);
            device.SetGlobalDepthBias(c.a, c.b);
            break;
        }
        case kGfxCmd_SetWireframe: device.SetWireframe(Read<GfxCmdBool>(stream).value != 0); break;
        case kGfxCmd_Quit:
            changesRunState = true;
            // The thread ends here: the context must not stay current on it.
            if (threaded && m_OwnsDevice)
            {
                device.GiveUpContextOwnership();
                m_OwnsDevice = false;
            }
            m_Quit = true;
            stream.ReleaseReadData();
            Signal();
            break;
        case kGfxCmd_CreateIndexBuffer:
            PointerFrom<ThreadedIndexBuffer>(Read<GfxCmdRef>(stream).object)->realBuffer = device.CreateIndexBuffer();
            break;
        case kGfxCmd_CreateVertexBuffer:
            PointerFrom<ThreadedVertexBuffer>(Read<GfxCmdRef>(stream).object)->realBuffer = device.CreateVertexBuffer();
            break;
        case kGfxCmd_UpdateIndexBuffer:
        case kGfxCmd_UpdateVertexBuffer:
        {
            const GfxCmdUpdateBuffer c = Read<GfxCmdUpdateBuffer>(stream);
            const uint8_t* data = c.hasData != 0 ? ReadBufferData(stream, c.size, (c.flags & 1) != 0) : nullptr;
            if (id == kGfxCmd_UpdateIndexBuffer)
                device.UpdateIndexBuffer(RealIndexBuffer(static_cast<const IndexBuffer*>(c.buffer)), c.usage, c.mode, c.size,
                                         data, c.flags);
            else
                device.UpdateVertexBuffer(RealVertexBuffer(static_cast<const VertexBuffer*>(c.buffer)), c.usage, c.mode, c.size,
                                          data, c.flags);
            break;
        }
        case kGfxCmd_WriteIndexBuffer:
        case kGfxCmd_WriteVertexBuffer:
        {
            const GfxCmdWriteBuffer c = Read<GfxCmdWriteBuffer>(stream);
            const uint8_t* data = ReadBufferData(stream, c.size, false);
            const bool indices = id == kGfxCmd_WriteIndexBuffer;
            GfxBuffer* real = indices ? static_cast<GfxBuffer*>(RealIndexBuffer(static_cast<const IndexBuffer*>(c.buffer)))
                                      : static_cast<GfxBuffer*>(RealVertexBuffer(static_cast<const VertexBuffer*>(c.buffer)));
            const uint64_t bufferSize = real != nullptr ? real->GetBufferSize() : 0;
            if (bufferSize < c.offset || bufferSize < c.size || bufferSize < uint64_t(c.offset) + c.size)
            {
                ErrorString(indices ? "Illegal offset/size in BeginWriteIndices()" : "Illegal offset/size in BeginWriteVertices()");
                break;
            }
            void* dest = indices ? device.BeginIndexBufferWrite(static_cast<IndexBuffer*>(real), c.offset, c.size)
                                 : device.BeginVertexBufferWrite(static_cast<VertexBuffer*>(real), c.offset, c.size);
            if (dest == nullptr)
                break;
            memcpy(dest, data, c.size);
            if (indices)
                device.EndIndexBufferWrite(static_cast<IndexBuffer*>(real), c.size);
            else
                device.EndVertexBufferWrite(static_cast<VertexBuffer*>(real), c.size);
            break;
        }
        case kGfxCmd_DeleteIndexBuffer:
        {
            ThreadedIndexBuffer* w = PointerFrom<ThreadedIndexBuffer>(Read<GfxCmdRef>(stream).object);
            if (w->realBuffer != nullptr)
                device.DeleteIndexBuffer(w->realBuffer);
            delete w;
            break;
        }
        case kGfxCmd_DeleteVertexBuffer:
        {
            ThreadedVertexBuffer* w = PointerFrom<ThreadedVertexBuffer>(Read<GfxCmdRef>(stream).object);
            if (w->realBuffer != nullptr)
                device.DeleteVertexBuffer(w->realBuffer);
            delete w;
            break;
        }
        case kGfxCmd_GetVertexDeclaration:
        {
            const GfxCmdVertexDeclaration c = Read<GfxCmdVertexDeclaration>(stream);
            PointerFrom<ThreadedVertexDeclaration>(c.declaration)->realDeclaration = device.GetVertexDeclaration(c.layout);
            break;
        }
        case kGfxCmd_DrawBuffers:
        {
            const GfxCmdDrawBuffersHeader h = Read<GfxCmdDrawBuffersHeader>(stream);
            const int streamCount = h.streamCount > 0 ? h.streamCount : 0;
            const int rangeCount = h.rangeCount > 0 ? h.rangeCount : 0;
            dynamic_array<VertexStreamSource> streams(kMemGfxThread);
            streams.resize_uninitialized(streamCount);
            for (int i = 0; i < streamCount; ++i)
            {
                const GfxCmdDrawStream s = Read<GfxCmdDrawStream>(stream);
                streams[i] = VertexStreamSource{RealVertexBuffer(static_cast<const VertexBuffer*>(s.buffer)), s.stride};
            }
            const DrawBuffersRange* ranges =
                reinterpret_cast<const DrawBuffersRange*>(stream.GetReadDataPointer(rangeCount * sizeof(DrawBuffersRange)));
            device.DrawBuffers(RealIndexBuffer(static_cast<const IndexBuffer*>(h.indexBuffer)), streams.data(), streamCount,
                               ranges, rangeCount, RealDeclaration(static_cast<const VertexDeclaration*>(h.declaration)),
                               h.bindings);
            break;
        }
        case kGfxCmd_DynamicVBOChunk:
        {
            const GfxCmdDynamicChunk c = Read<GfxCmdDynamicChunk>(stream);
            DynamicVBO& vbo = device.AcquireDynamicVBO();
            void* vertices = nullptr;
            uint16_t* indices = nullptr;
            const bool granted = c.vertexCount > 0 &&
                                 vbo.GetChunk(c.stride, c.vertexCount, c.indexCount, c.topology, &vertices,
                                              c.indexCount != 0 ? &indices : nullptr);
            if (!granted)
                vertices = indices = nullptr;
            stream.ReadStreamingData(vertices, c.stride * c.vertexCount, 4, kGfxStreamChunkSize);
            if (c.indexCount != 0)
                stream.ReadStreamingData(indices, c.indexCount * 2u, 4, kGfxStreamChunkSize);
            if (granted)
                vbo.ReleaseChunk(c.vertexCount, c.indexCount);
            break;
        }
        case kGfxCmd_DynamicVBODraw:
        {
            const GfxCmdDynamicDraw c = Read<GfxCmdDynamicDraw>(stream);
            device.AcquireDynamicVBO().DrawChunk(c.bindings, RealDeclaration(static_cast<const VertexDeclaration*>(c.declaration)));
            break;
        }
        case kGfxCmd_CallDisplayList:
        {
            ThreadedDisplayList* list = PointerFrom<ThreadedDisplayList>(Read<GfxCmdRef>(stream).object);
            stream.ReadThroughStream([list](CommandStreamBuffer& s) { list->ReadPatchValues(s); });
            PushDisplayList(list);
            changesRunState = true;
            break;
        }
        case kGfxCmd_EndDisplayList:
            PopDisplayList();
            changesRunState = true;
            break;
        case kGfxCmd_AcquireOwnership:
            device.TakeContextOwnership();
            SetRenderThread();
            m_OwnsDevice = true;
            Signal();
            break;
        case kGfxCmd_ReleaseOwnership:
            device.GiveUpContextOwnership();
            m_OwnsDevice = false;
            Signal();
            break;
        case kGfxCmd_IssuePluginEvent: device.IssuePluginEvent(Read<GfxCmdInt>(stream).value); break;
        case kGfxCmd_SetComputeBufferData:
        {
            const GfxCmdComputeData c = Read<GfxCmdComputeData>(stream);
            m_Temporary.resize_uninitialized(c.size);
            stream.ReadStreamingData(m_Temporary.data(), c.size, 4, kGfxStreamChunkSize);
            device.SetComputeBufferData(c.id, m_Temporary.data(), c.size);
            FreeTemporary();
            break;
        }
        case kGfxCmd_GetComputeBufferData:
        {
            const GfxCmdComputeRead c = Read<GfxCmdComputeRead>(stream);
            device.GetComputeBufferData(c.id, c.destination, c.size);
            stream.ReleaseReadData();
            Signal();
            break;
        }
        case kGfxCmd_CopyComputeBufferCount:
        {
            const GfxCmdInt3 c = Read<GfxCmdInt3>(stream);
            device.CopyComputeBufferCount(uint32_t(c.a), uint32_t(c.b), uint32_t(c.c));
            break;
        }
        case kGfxCmd_SetRandomWriteTargetTexture:
        {
            const GfxCmdRandomWriteTexture c = Read<GfxCmdRandomWriteTexture>(stream);
            device.SetRandomWriteTargetTexture(c.index, RealSurface(static_cast<const RenderSurfaceBase*>(c.surface)));
            break;
        }
        case kGfxCmd_SetRandomWriteTargetBuffer:
        {
            const GfxCmdInt2 c = Read<GfxCmdInt2>(stream);
            device.SetRandomWriteTargetBuffer(c.a, uint32_t(c.b));
            break;
        }
        case kGfxCmd_ClearRandomWriteTargets: device.ClearRandomWriteTargets(); break;
        case kGfxCmd_CreateComputeProgram:
        {
            const GfxCmdComputeProgram c = Read<GfxCmdComputeProgram>(stream);
            m_Temporary.resize_uninitialized(c.codeSize);
            stream.ReadStreamingData(m_Temporary.data(), c.codeSize, 4, kGfxStreamChunkSize);
            *static_cast<intptr_t*>(c.handle) = device.CreateComputeProgram(m_Temporary.data(), c.codeSize);
            FreeTemporary();
            break;
        }
        case kGfxCmd_DestroyComputeProgram:
        {
            intptr_t* handle = PointerFrom<intptr_t>(Read<GfxCmdRef>(stream).object);
            device.DestroyComputeProgram(*handle);
            delete handle;
            break;
        }
        case kGfxCmd_CreateComputeConstantBuffers:
        case kGfxCmd_DestroyComputeConstantBuffers:
        {
            const int count = Read<GfxCmdInt>(stream).value;
            const int n = count > 0 ? count : 0;
            const uint32_t* words = reinterpret_cast<const uint32_t*>(stream.GetReadDataPointer(n * 4u));
            if (id == kGfxCmd_CreateComputeConstantBuffers)
            {
                dynamic_array<uint32_t> ids(kMemGfxThread);
                ids.resize_initialized(n, 0u);
                device.CreateComputeConstantBuffers(n, words, ids.data());
            }
            else
                device.DestroyComputeConstantBuffers(n, words);
            break;
        }
        case kGfxCmd_CreateComputeBuffer:
        {
            const GfxCmdCreateComputeBuffer c = Read<GfxCmdCreateComputeBuffer>(stream);
            device.CreateComputeBuffer(c.id, c.count, c.stride, c.type);
            break;
        }
        case kGfxCmd_DestroyComputeBuffer: device.DestroyComputeBuffer(uint32_t(Read<GfxCmdInt>(stream).value)); break;
        case kGfxCmd_UpdateComputeConstantBuffers:
        {
            const GfxCmdInt2 head = Read<GfxCmdInt2>(stream);
            const int count = head.a > 0 ? head.a : 0;
            dynamic_array<uint32_t> ids(kMemGfxThread), sizes(kMemGfxThread), bindings(kMemGfxThread);
            for (int i = 0; i < count; ++i)
            {
                const GfxCmdInt3 entry = Read<GfxCmdInt3>(stream);
                ids.push_back(uint32_t(entry.a));
                sizes.push_back(uint32_t(entry.b));
                bindings.push_back(uint32_t(entry.c));
            }
            const uint32_t dataSize = Read<uint32_t>(stream);
            m_Temporary.resize_uninitialized(dataSize);
            stream.ReadStreamingData(m_Temporary.data(), dataSize, 4, kGfxStreamChunkSize);
            device.UpdateComputeConstantBuffers(count, ids.data(), uint32_t(head.b), m_Temporary.data(), sizes.data(),
                                                bindings.data());
            FreeTemporary();
            break;
        }
        case kGfxCmd_DispatchComputeProgramIndirect:
            device.DispatchComputeProgramIndirect(uint32_t(Read<GfxCmdInt>(stream).value));
            break;
        case kGfxCmd_UpdateComputeResources:
        {
            const GfxCmdComputeResources c = Read<GfxCmdComputeResources>(stream);
            device.UpdateComputeResources(c.textureCount, c.textures, c.samplers, c.bufferCount, c.buffers);
            break;
        }
        case kGfxCmd_DispatchComputeProgram:
        {
            const GfxCmdDispatch c = Read<GfxCmdDispatch>(stream);
            const intptr_t* handle = reinterpret_cast<const intptr_t*>(c.program);
            device.DispatchComputeProgram(handle != nullptr ? *handle : 0, c.x, c.y, c.z);
            break;
        }
        case kGfxCmd_DrawWithoutVertices:
        {
            const GfxCmdInt3 c = Read<GfxCmdInt3>(stream);
            device.DrawWithoutVertices(static_cast<GfxPrimitiveType>(c.a), c.b, c.c);
            break;
        }
        case kGfxCmd_DrawWithoutVerticesIndirect:
        {
            const GfxCmdInt3 c = Read<GfxCmdInt3>(stream);
            device.DrawWithoutVerticesIndirect(static_cast<GfxPrimitiveType>(c.a), uint32_t(c.b), uint32_t(c.c));
            break;
        }
        case kGfxCmd_SetStereoTarget: device.SetStereoTarget(Read<GfxCmdInt>(stream).value); break;
        case kGfxCmd_SetTextureName:
        {
            const uint32_t texture = uint32_t(Read<GfxCmdInt>(stream).value);
            device.SetTextureName(TextureID(texture), ReadLabel(stream).c_str());
            break;
        }
        case kGfxCmd_SetRenderSurfaceName:
        {
            const void* handle = Read<GfxCmdRef>(stream).object;
            device.SetRenderSurfaceName(RealSurface(static_cast<const RenderSurfaceBase*>(handle)), ReadLabel(stream).c_str());
            break;
        }
        case kGfxCmd_SetIndexBufferName:
        {
            const void* handle = Read<GfxCmdRef>(stream).object;
            device.SetIndexBufferName(RealIndexBuffer(static_cast<const IndexBuffer*>(handle)), ReadLabel(stream).c_str());
            break;
        }
        case kGfxCmd_SetVertexBufferName:
        {
            const void* handle = Read<GfxCmdRef>(stream).object;
            device.SetVertexBufferName(RealVertexBuffer(static_cast<const VertexBuffer*>(handle)), ReadLabel(stream).c_str());
            break;
        }
        case kGfxCmd_SetGpuProgramName:
        {
            const void* handle = Read<GfxCmdRef>(stream).object;
            device.SetGpuProgramName(PointerFrom<GpuProgram>(handle), ReadLabel(stream).c_str());
            break;
        }
        case kGfxCmd_SetActiveDisplay: device.SetActiveDisplay(Read<GfxCmdInt>(stream).value); break;
        default: ReportUnhandledCommand(s_LastCommand.load(), id); break;
    }
    // Space goes back to the writer after the commands that end a batch of
    // work (draws, creations, presents, data), and at least every
    // kReleaseInterval bytes: a release is a full barrier and a possible
    // wake-up, too dear for every state change. Without a thread the writer
    // is this thread, waiting in its publish: the run releases once at its end.
    if (threaded)
    {
        const uint32_t consumed = stream.GetAbsolutePosition();
        if (ReleasesReadsAfter(id) || consumed - m_LastRelease >= kReleaseInterval)
        {
            stream.ReleaseReadData();
            m_LastRelease = consumed;
        }
    }
    s_LastCommand.store(id, std::memory_order_relaxed);
    return changesRunState;
}
