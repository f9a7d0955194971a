/*
 * Runs the client's commands on the real device, on a thread of its own or on the calling one.
 * RunCommands hands the current stream to RunKnownCommands, which reads ids and lets
 * ExecuteCommand, generated from DeviceCommands.def, read the payload and make the device call.
 * Rows that need more work go to the Decode methods, which swap client records for real objects
 * and read the data behind the payload. Display lists play from a stack of read-only streams, so
 * m_CurrentStream can change from one run to the next. Where a caller waits, the result is written
 * first and the signal comes last.
 */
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
#include "Runtime/GfxDevice/Batching/DynamicVBO.h"
#include "Runtime/GfxDevice/Device/GfxDevice.h"
#include "Runtime/GfxDevice/Device/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/Shaders/FixedFunctionKey.h"
#include "Runtime/GfxDevice/Shaders/GpuProgram.h"
#include "Runtime/GfxDevice/Shaders/MaterialPropertyBlock.h"
#include "Runtime/GfxDeviceThreaded/DeviceCommands.h"
#include "Runtime/GfxDeviceThreaded/ThreadedDisplayList.h"
#include "Runtime/GfxDeviceThreaded/ThreadedProxies.h"

namespace
{
// One value for the whole process, not one per worker; it is 0 until a first command has finished.
std::atomic<int> s_LastCommand(0);

// A payload used where it lies in the stream, for a device call that only
// reads it: the bytes stay put until the reads are released after the command.
template <class T>
inline __attribute__((always_inline)) const T& ReadInPlace(CommandStreamBuffer::ReadCursor& stream)
{
    // The stream promises no more than four-byte alignment, so a type that needs eight or sixteen
    // would be read through a misaligned reference. Such a type fails to compile here and has to
    // go through Read.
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
        // Returned by value, so the result outlives the release of the stream's bytes.
        return ReadInPlace<T>(stream);
    }
    else if constexpr (std::is_trivially_default_constructible<T>::value)
    {
        // Only types aligned more strictly than the stream reach this branch; memcpy has no
        // alignment demand on its source.
        T value;
        memcpy(&value, stream.GetReadDataPointer(sizeof(T)), sizeof(T));
        return value;
    }
    else
    {
        // A union member is not constructed on its own, and the empty constructor leaves it so.
        // This is sound because T is trivially copyable: its bytes may be copied in whole, and it
        // has a trivial destructor, so nothing needs to be run when the storage goes away.
        union Storage
        {
            Storage() {}
            T value;
        } storage;
        memcpy(static_cast<void*>(&storage.value), stream.GetReadDataPointer(sizeof(T)), sizeof(T));
        return storage.value;
    }
}

// Payloads carry object addresses as const void*. Nothing here can check the type, so T must be
// the type that the sender of the command stored.
template <class T>
T* PointerFrom(const void* cell)
{
    return static_cast<T*>(const_cast<void*>(cell));
}

// Copies the bits instead of casting the pointer, which would break the aliasing rules. The number
// is reinterpreted, not converted: 0x3F800000 becomes 1.0.
float FloatFromBits(uint32_t bits)
{
    float value;
    memcpy(&value, &bits, sizeof(value));
    return value;
}

// A row's payload: nothing, a matrix where it lies (read-only, used before
// the reads are released), or a copy.
template <class T>
inline __attribute__((always_inline)) decltype(auto) ReadPayload(CommandStreamBuffer::ReadCursor& stream)
{
    // An empty payload takes no bytes from the stream. The decltype(auto) return type matters for
    // the matrix branch, which hands back a reference into the stream; plain auto would copy the
    // matrix.
    if constexpr (std::is_same<T, GfxCmdNone>::value)
        return GfxCmdNone();
    else if constexpr (std::is_same<T, Matrix4x4f>::value)
        return ReadInPlace<T>(stream);
    else
        return Read<T>(stream);
}

// The real state behind a client's state record (none for none).
template <class Record>
inline auto RealState(const void* record) -> decltype(static_cast<const Record*>(record)->realState)
{
    // The return type is taken from the record's realState member, so one template serves every
    // kind of state record.
    const Record* r = static_cast<const Record*>(record);
    return r != nullptr ? r->realState : nullptr;
}

// A state record's real state made from its description.
template <class Record, class Real, class Desc>
inline void FillState(GfxDevice& device, const GfxCmdRef& ref, Real* (GfxDevice::*create)(const Desc&))
{
    // The client already holds this record and may have queued commands that use it. They run
    // after this one, so they find realState filled in.
    Record* r = PointerFrom<Record>(ref.object);
    r->realState = (device.*create)(r->description);
}

// A proxy deleted with its real object, when it has one.
template <class Proxy, class Real>
inline void DeleteProxy(GfxDevice& device, const GfxCmdRef& ref, void (GfxDevice::*remove)(Real*))
{
    // The proxy is deleted here, not by the client, because earlier commands in the stream may
    // still have pointed at it. A proxy whose real buffer was never made is deleted without a
    // device call.
    Proxy* proxy = PointerFrom<Proxy>(ref.object);
    if (proxy->realBuffer != nullptr)
        (device.*remove)(proxy->realBuffer);
    delete proxy;
}

// Drops one reference, which the command must have been carrying; a null reference is allowed.
inline void ReleaseShared(const GfxCmdRef& ref, MemLabelIdentifier memoryLabel)
{
    ThreadSharedObject* data = PointerFrom<ThreadSharedObject>(ref.object);
    if (data != nullptr)
        data->Release(memoryLabel);
}


// A label: its length with the terminator, then the padded text. Answers the
// text, terminated within the cells read even when the length lied.
std::string ReadLabel(CommandStreamBuffer& stream)
{
    const uint32_t length = stream.ReadValueType<uint32_t>();
    // Takes the padded size, not the bare length, so that the next read starts on a cell boundary.
    const char* text = reinterpret_cast<const char*>(stream.GetReadDataPointer(GfxCmdCellAlign(length)));
    // For the text "Draw" the length is 5 and strnlen finds 4, so the terminator stays out of the
    // string. A length of 0 gives an empty string.
    return length > 0 ? std::string(text, strnlen(text, length)) : std::string();
}

// The cursor keeps its own read position, so reading through the stream goes by way of
// ReadThroughStream, which lends the stream to the lambda. The text is copied into a string and
// stays valid after the reads are released.
inline __attribute__((always_inline)) std::string ReadLabel(CommandStreamBuffer::ReadCursor& cursor)
{
    std::string label;
    cursor.ReadThroughStream([&label](CommandStreamBuffer& stream) { label = ReadLabel(stream); });
    return label;
}

}

// Each table row becomes a case label, so a new row is known here without further edits, and two
// rows with the same number fail to compile.
bool IsHandledDeviceCommand(int id)
{
    switch (id)
    {
#define GFX_COMMAND(name, number, ...) case number:
#define GFX_COMMAND_DECODED(name, number, ...) case number:
#include "Runtime/GfxDeviceThreaded/DeviceCommands.def"
#undef GFX_COMMAND
#undef GFX_COMMAND_DECODED
            return true;
        default: return false;
    }
}

// Gives the id of the last command that finished, not of one still running. May be called from any
// thread, as the value is atomic.
int GfxDeviceWorker::GetLastCommand()
{
    return s_LastCommand.load();
}

GfxDeviceWorker::GfxDeviceWorker(int playbackDepth, CommandStreamBuffer* mainStream)
    : m_Temporary(kMemGfxThread), m_RealDevice(nullptr), m_Thread(nullptr), m_CurrentStream(mainStream),
      m_MainStream(mainStream), m_PlaybackStreams(nullptr), m_PlayingLists(nullptr), m_PlaybackTop(0),
      m_PlaybackDepth(playbackDepth), m_CompletedFences(0), m_LastRelease(0), m_OwnsDevice(true), m_Quit(false)
{
    // Create reports a refusal itself; a constructor cannot pass it on.
    (void)m_PresentSemaphore.Create();
    (void)m_SignalSemaphore.Create();
    m_StatsSnapshot.ResetFrameStats();
    // Both arrays have one entry per nesting level and are never resized, so pointers to the
    // streams stay valid while lists play.
    m_PlaybackStreams = new CommandStreamBuffer[playbackDepth];
    m_PlayingLists = new ThreadedDisplayList*[playbackDepth];
    for (int i = 0; i < playbackDepth; ++i)
        m_PlayingLists[i] = nullptr;
}

GfxDeviceWorker::~GfxDeviceWorker()
{
    // The wait ends only when RunLoop returns, which takes a Quit command; one must have been sent
    // before the worker is destroyed.
    if (m_Thread != nullptr)
    {
        m_Thread->WaitForExit(false);
        delete m_Thread;
        m_Thread = nullptr;
    }
    // Lists still on the stack hold references, which popping gives back.
    while (m_PlaybackTop > 0)
        PopDisplayList();
    if (m_RealDevice != nullptr)
    {
        // The device is destroyed on this thread, which needs its context.
        if (!m_OwnsDevice)
            m_RealDevice->TakeContextOwnership();
        // DestroyRealGfxDevice takes no device, so this worker's device is set as the real one
        // just before.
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
    // A null result means that no device could be made; m_RealDevice then stays null and no thread
    // is started.
    GfxDevice* device = CreateConcreteDevice(renderer);
    if (device == nullptr)
        return nullptr;
    m_RealDevice = device;
    SetRealGfxDevice(device);
    // Any value but 1 leaves the device on the calling thread, which already owns the context.
    if (startThread != 1)
        return device;
    m_Thread = new Thread();
    m_Thread->SetName("OrvixGfxDeviceWorker");
    // The context is given up before the thread starts, because ThreadEntry takes it first thing.
    // The flag is cleared before Run for the same reason: cleared afterwards, it could overwrite
    // the true that the new thread has set.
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
    // The context comes first: both OnCreatedThreaded and the commands in RunLoop may use the
    // device.
    worker->m_RealDevice->TakeContextOwnership();
    worker->m_OwnsDevice = true;
    SetRenderThread();
    // The cast to GfxThreadableDevice is valid only for a device that says it is threadable.
    if (worker->m_RealDevice->IsThreadable())
        static_cast<GfxThreadableDevice*>(worker->m_RealDevice)->OnCreatedThreaded(true);
    worker->RunLoop();
    return 0;
}

void GfxDeviceWorker::RunLoop()
{
    // Stays in RunCommands until DecodeQuit sets m_Quit; the depth argument is not looked at in
    // this mode.
    if (!m_Quit)
        RunCommands(*m_CurrentStream, kRunUntilQuit, 0);
}

bool GfxDeviceWorker::HasPublishedCommands() const
{
    // Read base plus read position is the absolute position, comparable with the writer's. With a
    // base of 4096, a position of 64 and 4160 published, nothing is waiting.
    const CommandStreamBuffer& stream = *m_MainStream;
    // A list called from the main stream plays to its end before the next command.
    return !m_Quit && (m_PlaybackTop > 0 || stream.GetReadBase() + stream.GetReadPosition() != stream.GetWriterPublishedPosition());
}

void GfxDeviceWorker::RunPublishedCommands()
{
    CommandStreamBuffer& stream = *m_MainStream;
    // Starts from m_CurrentStream rather than the main stream, since a list may be partly played.
    if (HasPublishedCommands())
        RunCommands(*m_CurrentStream, kRunPublished, 0);
    // Nothing is left to read: all of it may be written again.
    stream.ReleaseReadData();
    // Moves the mark that FinishCommand measures from to the space just given back.
    m_LastRelease = stream.GetReadBase() + stream.GetReadPosition();
}

void GfxDeviceWorker::WaitOnSemaphore(int index)
{
    // Only index 0 has a semaphore behind it; any other returns at once. The signal comes from
    // DecodePresentFrame, for presents that asked for one.
    if (index == 0)
        m_PresentSemaphore.WaitForSignal();
}

int GfxDeviceWorker::WaitForCpuFence(uint32_t fence)
{
    // The signed difference stays right when the counter wraps: fence 2 against a count of
    // 0xFFFFFFFF gives 3, so it waits, while fence 3 against 5 gives -2 and returns at once.
    // Another thread has to advance the count in the meantime, as this loop runs no commands
    // itself.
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
    // Copies the snapshot that DecodeSyncFrameStats took last, so the numbers are as old as that
    // command. The lock keeps the copy from mixing two snapshots.
    MutexAutoLock lock(m_StatsLock);
    out = m_StatsSnapshot;
}

void GfxDeviceWorker::ReportUnhandledCommand(int lastCommand, int command)
{
    char message[128];
    // Names the previous command too: had it read too many or too few bytes, the cursor would
    // stand inside other data and this id would be a piece of it.
    snprintf(message, sizeof(message), "Gfx command not handled: %d (Last command: %d)", command, lastCommand);
    ErrorString(message);
}

// Null for a device without the threadable interface. Callers must still read all of their payload
// before they skip the call.
GfxThreadableDevice* GfxDeviceWorker::Threadable() const
{
    return m_RealDevice->IsThreadable() ? static_cast<GfxThreadableDevice*>(m_RealDevice) : nullptr;
}

// Maps a client record to the real surface, with the back buffer in place of a missing one. It
// runs on the worker after the creation commands, when the real surfaces exist.
RenderSurfaceBase* GfxDeviceWorker::TranslateColor(const void* record) const
{
    RenderSurfaceBase* real = RealSurface(static_cast<const RenderSurfaceBase*>(record));
    return real != nullptr ? real : m_RealDevice->GetBackBufferColorSurface();
}

// As for color, with the back buffer's depth surface as the substitute.
RenderSurfaceBase* GfxDeviceWorker::TranslateDepth(const void* record) const
{
    RenderSurfaceBase* real = RealSurface(static_cast<const RenderSurfaceBase*>(record));
    return real != nullptr ? real : m_RealDevice->GetBackBufferDepthSurface();
}

// Any pointer that ReadBufferData returned into m_Temporary is dead after this.
void GfxDeviceWorker::FreeTemporary()
{
    m_Temporary.clear_dealloc();
}

// Finds the data behind a command in one of three places: the sender's own memory, a copy built
// from streamed chunks, or the stream itself. A pointer into the stream holds until the next
// release, one into the copy until m_Temporary changes. Since this may release earlier reads,
// callers must have copied what they still need from them.
const uint8_t* GfxDeviceWorker::ReadBufferData(CommandStreamBuffer& stream, uint32_t size, bool byPointer)
{
    if (byPointer)
    {
        // Only the address was in the stream, so the space can go back before the data is used.
        // The sender must keep that memory alive until the command is done.
        const GfxCmdRef ref = stream.ReadValueType<GfxCmdRef>();
        stream.ReleaseReadData();
        return static_cast<const uint8_t*>(ref.object);
    }
    // A block too big to lie in the stream in one piece arrives in chunks and is put together in
    // m_Temporary. A playing display list never takes this path: its view covers the whole
    // recorded data, so even a large block can be read in place.
    if (size > stream.GetMaxInlineSize() && m_PlaybackTop == 0)
    {
        m_Temporary.resize_uninitialized(size);
        stream.ReadStreamingData(m_Temporary.data(), size, 4, kGfxStreamChunkSize);
        return m_Temporary.data();
    }
    // Gives back what has been read before asking for a whole block, so that the writer has as
    // much room as possible to put it in one piece.
    stream.ReleaseReadData();
    return stream.GetReadDataPointer(GfxCmdCellAlign(size));
}

inline __attribute__((always_inline)) const uint8_t* GfxDeviceWorker::ReadBufferData(CommandStreamBuffer::ReadCursor& cursor,
                                                                                       uint32_t size, bool byPointer)
{
    const uint8_t* data = nullptr;
    // The inner call releases and moves the stream itself, so the cursor has to hand over and pick
    // up its position around it.
    cursor.ReadThroughStream([&](CommandStreamBuffer& stream) { data = ReadBufferData(stream, size, byPointer); });
    return data;
}

// Takes over one reference to the list, which PopDisplayList gives back, or this method itself
// when the list is refused. Nothing is played yet: the list starts when RunCommands next picks up
// m_CurrentStream.
void GfxDeviceWorker::PushDisplayList(ThreadedDisplayList* list)
{
    // With a depth of 4, lists go in at levels 0 to 3 and the fifth is refused.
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
    // The view reads the list's own bytes without a copy, so the reference must be held until the
    // view is destroyed.
    view.CreateReadOnly(list->GetData().data(), static_cast<uint32_t>(list->GetData().size()));
    m_CurrentStream = &view;
    ++m_PlaybackTop;
}

// Goes back to the calling list's stream, or to the main stream at the bottom. Popping an empty
// stack does nothing.
void GfxDeviceWorker::PopDisplayList()
{
    if (m_PlaybackTop == 0)
        return;
    --m_PlaybackTop;
    ThreadedDisplayList* list = m_PlayingLists[m_PlaybackTop];
    m_PlayingLists[m_PlaybackTop] = nullptr;
    m_PlaybackStreams[m_PlaybackTop].Destroy();
    m_CurrentStream = m_PlaybackTop == 0 ? m_MainStream : &m_PlaybackStreams[m_PlaybackTop - 1];
    // Comes last, because it may free the list whose bytes the view was reading.
    if (list != nullptr)
        list->Release();
}

void GfxDeviceWorker::CallDisplayListImmediate(ThreadedDisplayList* list)
{
    // PopDisplayList releases one reference, so one is added here and the caller keeps its own.
    list->AddRef();
    const int base = m_PlaybackTop;
    PushDisplayList(list);
    // A refused push leaves the top where it was, and then nothing may run: the loop would read
    // the calling stream instead. Otherwise it ends when the stack is back at its starting level,
    // so this also works while other lists are playing.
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
        // The thread question is settled once per run as a template argument, so FinishCommand
        // tests nothing for it after each command.
        if (threaded)
            RunKnownCommands<true>(*current, device, runOne);
        else
            RunKnownCommands<false>(*current, device, runOne);
        switch (mode)
        {
            // Exactly one command has run, since runOne made ExecuteCommand report a change at
            // once.
            case kRunOne: return;
            case kRunUntilQuit:
                if (m_Quit)
                    return;
                break;
            case kRunPublished:
                if (!HasPublishedCommands())
                    return;
                break;
            // Lists called by the played list push the top higher, and it falls back to the base
            // only when the outermost one is finished.
            case kRunToDepth:
                if (m_PlaybackTop <= baseDepth)
                    return;
                break;
        }
        // Display-list commands may have pushed or popped a stream, so the choice is made anew for
        // each run.
        current = m_CurrentStream;
    }
}

template <bool Threaded>
__attribute__((noinline)) void GfxDeviceWorker::RunKnownCommands(CommandStreamBuffer& stream, GfxDevice& device, bool runOne)
{
    // Positions in registers over the run; the stream's own are brought up
    // to date when it ends, before anything looks at them.
    CommandStreamBuffer::ReadCursor cursor(stream);
    // The first id is read without asking whether one is there, so on the main stream this may
    // wait for the writer.
    int32_t id = cursor.ReadValueType<int32_t>();
    // ExecuteCommand comes first in the condition: once a command has changed the run's state, no
    // further id may be taken from this stream, as the next command may belong to another one.
    while (__builtin_expect(!ExecuteCommand<Threaded>(cursor, id, device, runOne) && cursor.ReadKnownId(id), 1))
    {
    }
}

// --- Commands with more than one device call ------------------------------------------------
// The table's decoded rows: each gets its payload read, the rest of its data
// still at the cursor.

void GfxDeviceWorker::DecodeCreateTextureCombiners(CommandStreamBuffer::ReadCursor&, GfxDevice& device,
                                                   const GfxCmdCreateCombiners& p)
{
    ClientCombinerRecord* r = PointerFrom<ClientCombinerRecord>(p.record);
    // The descriptions stay in the record instead of being copied into the command, and live until
    // DecodeDeleteTextureCombiners frees them.
    r->realCombiners = device.CreateTextureCombiners(p.count, r->descriptions, nullptr, static_cast<int>(p.flags));
}

void GfxDeviceWorker::DecodeDeleteTextureCombiners(CommandStreamBuffer::ReadCursor&, GfxDevice& device, const GfxCmdRef& p)
{
    ClientCombinerRecord* r = PointerFrom<ClientCombinerRecord>(p.object);
    // The real combiners go before the descriptions they were made from, and the record goes last
    // because it holds both pointers.
    if (r->realCombiners != nullptr)
        device.DeleteTextureCombiners(r->realCombiners);
    delete[] r->descriptions;
    delete r;
}

void GfxDeviceWorker::DecodeSetTextureCombiners(CommandStreamBuffer::ReadCursor& stream, GfxDevice&, const GfxCmdRef& p)
{
    ClientCombinerRecord* r = PointerFrom<ClientCombinerRecord>(p.object);
    const uint32_t pos = stream.GetReadPosition();
    // Skips to the next multiple of 16, where the writer put the block. Position 52 gives a gap of
    // 12 and lands on 64; position 64 gives 0 and reads nothing.
    const uint32_t gap = ((pos + 15u) & ~15u) - pos;
    if (gap > 0)
        stream.GetReadDataPointer(gap);
    // The block holds all bindings first and then one 16-byte vector for each. It is padded to 16
    // bytes, and a second run of count vectors follows when there are any.
    const uint32_t blockSize = r->count * (sizeof(GpuTextureBinding) + 16);
    const uint8_t* block = stream.GetReadDataPointer((blockSize + 15u) & ~15u);
    const uint8_t* colors = r->count > 0 ? stream.GetReadDataPointer(r->count * 16) : nullptr;
    GfxThreadableDevice* threadable = Threadable();
    // Tested only after everything has been read. Skipping the reads would leave the cursor inside
    // this command's data.
    if (r->realCombiners != nullptr && threadable != nullptr)
        threadable->SetTextureCombinersThreadable(r->realCombiners, reinterpret_cast<const GpuTextureBinding*>(block),
                                                  reinterpret_cast<const Vector4f*>(block + r->count * sizeof(GpuTextureBinding)),
                                                  reinterpret_cast<const Vector4f*>(colors));
}

void GfxDeviceWorker::DecodeSetShaderProperties(CommandStreamBuffer::ReadCursor& stream, GfxDevice& device, const GfxCmdInt2& p)
{
    // Negative counts are taken as 0, so they can't turn into huge sizes in the multiplications
    // below.
    const int descCount = p.a > 0 ? p.a : 0;
    const int valueCount = p.b > 0 ? p.b : 0;
    const MaterialPropertyDesc* descs =
        reinterpret_cast<const MaterialPropertyDesc*>(stream.GetReadDataPointer(descCount * sizeof(MaterialPropertyDesc)));
    const uint32_t* values = reinterpret_cast<const uint32_t*>(stream.GetReadDataPointer(valueCount * 4));
    MaterialPropertyBlock block;
    // A block that Assign refuses is dropped and the device keeps the properties it had. Its data
    // has been read by then, so the next command is still found.
    if (block.Assign(descs, descCount, values, valueCount))
        device.SetShaderProperties(block);
}

void GfxDeviceWorker::DecodeCreateGpuProgram(CommandStreamBuffer::ReadCursor& stream, GfxDevice& device,
                                             const GfxCmdCreateGpuProgram& p)
{
    // A null text is compiled as an empty one. The output, the result and the text belong to the
    // waiting caller, so none of them may be touched after the signal.
    const std::string text(p.text != nullptr ? p.text : "");
    GpuProgram* program = device.CreateGpuProgram(text.c_str(), *static_cast<CreateGpuProgramOutput*>(p.output));
    *static_cast<GpuProgram**>(p.result) = program;
    stream.ReleaseReadData();
    Signal();
}

void GfxDeviceWorker::DecodeSetShaders(CommandStreamBuffer::ReadCursor& stream, GfxDevice&, const GfxCmdSetShaders& p)
{
    GpuProgram* programs[kShaderTypeCount];
    const GpuParameterSet* params[kShaderTypeCount];
    const uint8_t* values[kShaderTypeCount];
    for (int stage = 0; stage < kShaderTypeCount; ++stage)
    {
        programs[stage] = PointerFrom<GpuProgram>(p.programs[stage]);
        params[stage] = static_cast<const GpuParameterSet*>(p.params[stage]);
        // Value blocks follow in stage order, and a stage of size 0 has none: with sizes 64 and
        // then 0, the first stage reads a block and the second gets null. All blocks are read even
        // when the device is not threadable.
        values[stage] = p.sizes[stage] > 0 ? stream.GetReadDataPointer(GfxCmdCellAlign(p.sizes[stage])) : nullptr;
    }
    if (GfxThreadableDevice* threadable = Threadable())
        threadable->SetShadersThreadable(programs, params, values);
}

void GfxDeviceWorker::DecodeScheduleSkinningJobs(CommandStreamBuffer::ReadCursor& stream, GfxDevice& device,
                                                 const GfxCmdScheduleSkinning& p)
{
    const int count = p.count > 0 ? p.count : 0;
    dynamic_array<SkinningJobRecord> jobs(kMemGfxThread);
    jobs.resize_uninitialized(count);
    for (int i = 0; i < count; ++i)
    {
        // Each record names the client's buffer, which is swapped for the real one while the array
        // is built. The array is local, so the pointer given to the device is valid only during
        // the call.
        const GfxCmdSkinJob r = Read<GfxCmdSkinJob>(stream);
        jobs[i] = SkinningJobRecord{r.jobIndex, r.destinationAddress, RealVertexBuffer(static_cast<const VertexBuffer*>(r.buffer)),
                                    r.writeOffset, r.writeSize};
    }
    device.ScheduleSkinningJobs(reinterpret_cast<JobFunc*>(const_cast<void*>(p.function)), jobs.data(), count);
}

void GfxDeviceWorker::DecodeDynamicBatchMesh(CommandStreamBuffer::ReadCursor&, GfxDevice& device, const GfxCmdBatchMesh& p)
{
    BatchVertexSource source;
    for (int i = 0; i < 4; ++i)
    {
        // The vertex streams are addresses in the sender's memory, not stream data, so that memory
        // has to stay unchanged until this command has run.
        source.streams[i] = static_cast<const uint8_t*>(p.streams[i]);
        source.strides[i] = p.strides[i];
    }
    source.layout = p.layout;
    device.DynamicBatchMesh(p.matrix, source, p.firstVertex, p.vertexCount, p.indices, p.indexCount, p.flags);
}

void GfxDeviceWorker::DecodeDynamicBatchBillboards(CommandStreamBuffer::ReadCursor& stream, GfxDevice& device,
                                                   const GfxCmdBatchBillboards& p)
{
    std::vector<const void*> items(size_t(p.itemCount));
    // The item pointers are copied out before the templates are read, because ReadBufferData may
    // release the part of the stream they lie in.
    for (const void*& item : items)
        item = Read<GfxCmdRef>(stream).object;
    // Four bytes for each template entry, so a count of 100 reads 400 bytes.
    const uint8_t* templates = ReadBufferData(stream, uint32_t(p.count) * 4u, false);
    device.DynamicBatchBillboards(items.data(), p.itemCount, templates, p.count,
                                  reinterpret_cast<GfxDevice::BillboardWriter>(const_cast<void*>(p.writer)));
}

void GfxDeviceWorker::DecodeUpdateSkinPoseBuffer(CommandStreamBuffer::ReadCursor& stream, GfxDevice& device,
                                                 const GfxCmdPoseUpdate& p)
{
    const int count = p.boneCount > 0 ? p.boneCount : 0;
    // A matrix is 64 bytes, so 50 bones read 3200. A negative bone count is taken as 0.
    const uint8_t* data = ReadBufferData(stream, static_cast<uint32_t>(count) * sizeof(Matrix4x4f), false);
    Matrix4x4f* bones = reinterpret_cast<Matrix4x4f*>(const_cast<uint8_t*>(data));
    device.UpdateSkinPoseBuffer(RealPoseBuffer(static_cast<const GPUSkinPoseBuffer*>(p.buffer)), bones, count);
}

void GfxDeviceWorker::DecodeRunGpuSkinning(CommandStreamBuffer::ReadCursor&, GfxDevice& device, const GfxCmdGpuSkinning& p)
{
    // Source, bone data, pose and destination all arrive as client objects and are swapped for the
    // real ones, which earlier commands in the stream have created.
    VertexStreamSource source = {RealVertexBuffer(static_cast<const VertexBuffer*>(p.source)), p.sourceStride};
    device.RunGpuSkinning(source, RealVertexBuffer(static_cast<const VertexBuffer*>(p.boneInfo)),
                          RealPoseBuffer(static_cast<const GPUSkinPoseBuffer*>(p.pose)),
                          RealVertexBuffer(static_cast<const VertexBuffer*>(p.destination)), p.vertexCount, p.bonesPerVertex,
                          p.channelMask, p.runNow.value != 0);
}

void GfxDeviceWorker::DecodeDestroyRenderSurface(CommandStreamBuffer::ReadCursor&, GfxDevice& device, const GfxCmdRef& p)
{
    ClientSurfaceRecord* r = PointerFrom<ClientSurfaceRecord>(p.object);
    // Commands before this one were the last that could use the record, so it can be deleted with
    // its real surface. One that never got a real surface needs no device call.
    if (r->realSurface != nullptr)
        device.DestroyRenderSurface(r->realSurface);
    delete r;
}

void GfxDeviceWorker::DecodeSetRenderTargets(CommandStreamBuffer::ReadCursor&, GfxDevice& device, const RenderTargetSetup& p)
{
    // The payload is const, so the surfaces are translated in a copy.
    RenderTargetSetup setup = p;
    int count = setup.colorCount;
    if (count > RenderTargetSetup::kMaxColorSurfaces)
        count = RenderTargetSetup::kMaxColorSurfaces;
    for (int i = 0; i < count; ++i)
        setup.color[i] = TranslateColor(setup.color[i]);
    // Slots beyond the count are translated without the back-buffer substitute. A negative count
    // starts this loop at 0, so no slot is indexed below the array.
    for (int i = count < 0 ? 0 : count; i < RenderTargetSetup::kMaxColorSurfaces; ++i)
        setup.color[i] = RealSurface(setup.color[i]);
    setup.depth = TranslateDepth(setup.depth);
    device.SetRenderTargets(setup);
}

// Uploads end their data's life: the reads go back and a streamed block's
// copy is freed.
void GfxDeviceWorker::EndUpload(CommandStreamBuffer::ReadCursor& stream)
{
    // Must come after the device call, since the data may still lie in the stream or in
    // m_Temporary until then.
    stream.ReleaseReadData();
    FreeTemporary();
}

void GfxDeviceWorker::DecodeUploadTexture2D(CommandStreamBuffer::ReadCursor& stream, GfxDevice& device, const GfxCmdUpload2D& p)
{
    // Bit 0 is the same test that the client made when it wrote the data; it decides whether an
    // address or the bytes themselves come next.
    const uint8_t* data = ReadBufferData(stream, p.dataSize, (p.uploadFlags & 1) != 0);
    device.UploadTexture2D(TextureID(p.texture), static_cast<TextureDimension>(p.dimension), data, p.dataSize, p.width, p.height,
                           p.format, p.mipCount, p.uploadFlags, p.usage, p.colorSpace);
    EndUpload(stream);
}

void GfxDeviceWorker::DecodeUploadTextureSubData2D(CommandStreamBuffer::ReadCursor& stream, GfxDevice& device,
                                                   const GfxCmdUploadSubData& p)
{
    // Always read as bytes, because the client never sends partial updates by pointer.
    const uint8_t* data = ReadBufferData(stream, p.dataSize, false);
    device.UploadTextureSubData2D(TextureID(p.texture), data, p.dataSize, p.mipLevel, p.x, p.y, p.width, p.height, p.format,
                                  p.colorSpace);
    EndUpload(stream);
}

void GfxDeviceWorker::DecodeUploadTextureCube(CommandStreamBuffer::ReadCursor& stream, GfxDevice& device, const GfxCmdUploadCube& p)
{
    // One block holds all faces; faceDataSize only passes through to the device.
    const uint8_t* data = ReadBufferData(stream, p.dataSize, (p.uploadFlags & 1) != 0);
    device.UploadTextureCube(TextureID(p.texture), data, p.dataSize, p.faceDataSize, p.size, p.format, p.mipCount, p.uploadFlags,
                             p.colorSpace);
    EndUpload(stream);
}

void GfxDeviceWorker::DecodeUploadTexture3D(CommandStreamBuffer::ReadCursor& stream, GfxDevice& device, const GfxCmdUpload3D& p)
{
    // Bit 0 chooses between address and bytes here as well.
    const uint8_t* data = ReadBufferData(stream, p.dataSize, (p.uploadFlags & 1) != 0);
    device.UploadTexture3D(TextureID(p.texture), data, p.dataSize, p.width, p.height, p.depth, p.format, p.mipCount,
                           p.uploadFlags);
    EndUpload(stream);
}

void GfxDeviceWorker::DecodeCreateSparseTexture(CommandStreamBuffer::ReadCursor& stream, GfxDevice& device,
                                                const GfxCmdSparseTexture& p)
{
    *static_cast<SparseTextureTileSize*>(p.result) =
        device.CreateSparseTexture(TextureID(p.texture), p.width, p.height, p.format, p.mipCount, p.colorSpace);
    // The result was written to the waiting caller's stack above, and that frame may be gone as
    // soon as the signal is sent. So the signal stays last.
    stream.ReleaseReadData();
    Signal();
}

void GfxDeviceWorker::DecodeUploadSparseTextureTile(CommandStreamBuffer::ReadCursor& stream, GfxDevice& device,
                                                    const GfxCmdSparseTile& p)
{
    // Without data nothing more is read, and the device gets null with a size of 0, whatever size
    // the payload names.
    const uint8_t* data = p.hasData != 0 ? ReadBufferData(stream, p.dataSize, false) : nullptr;
    device.UploadSparseTextureTile(TextureID(p.texture), p.tileX, p.tileY, p.mip, data, data != nullptr ? p.dataSize : 0,
                                   p.rowPitch);
    EndUpload(stream);
}

void GfxDeviceWorker::DecodePresentFrame(CommandStreamBuffer::ReadCursor& stream, GfxDevice& device, const GfxCmdPresent& p)
{
    if (p.hasRecord & 1)
    {
        // The record follows the payload only when bit 0 of hasRecord is set. Reading it under any
        // other condition would put the cursor out of step with the writer.
        const GfxPresentRecordData record = Read<GfxPresentRecordData>(stream);
        device.PresentWithRecord(reinterpret_cast<const GfxPresentRecord*>(&record));
    }
    else
        device.PresentFrame();
    // Signalled after the present call has returned, and only on request. A signal nobody waits
    // for would let a later WaitOnSemaphore through too early.
    if (p.signalRequest & 1)
        m_PresentSemaphore.Signal();
}

void GfxDeviceWorker::DecodeRecoverLostDevice(CommandStreamBuffer::ReadCursor&, GfxDevice& device, const GfxCmdRef& p)
{
    bool* result = PointerFrom<bool>(p.object);
    // The flag is optional, but the signal is sent either way, because the caller waits in both
    // cases.
    const bool recovered = device.RecoverLostDevice();
    if (result != nullptr)
        *result = recovered;
    Signal();
}

void GfxDeviceWorker::DecodeFinishRendering(CommandStreamBuffer::ReadCursor& stream, GfxDevice& device, const GfxCmdNone&)
{
    device.FinishRendering();
    // Everything up to here has been read and finished, so the waiting caller finds the space free
    // when it wakes.
    stream.ReleaseReadData();
    Signal();
}

void GfxDeviceWorker::DecodePlaceCpuFence(CommandStreamBuffer::ReadCursor& stream, GfxDevice&, const GfxCmdNone&)
{
    stream.ReleaseReadData();
    // Counts fences in stream order, so the fence with number n is done once the count has reached
    // n. The release ordering makes the work before it visible to a thread that reads the count
    // with acquire ordering.
    m_CompletedFences.fetch_add(1, std::memory_order_release);
}

void GfxDeviceWorker::DecodeImmediateBegin(CommandStreamBuffer::ReadCursor& stream, GfxDevice& device,
                                           const GfxCmdImmediateBegin& p)
{
    // The layout follows the payload only when hasLayout is set; otherwise the device gets null.
    // The copy is local and valid only during the call.
    if (p.hasLayout != 0)
    {
        const VertexInputBindings bindings = Read<VertexInputBindings>(stream);
        device.ImmediateBegin(static_cast<GfxPrimitiveType>(p.topology), &bindings);
    }
    else
        device.ImmediateBegin(static_cast<GfxPrimitiveType>(p.topology), nullptr);
}

void GfxDeviceWorker::DecodeCaptureScreenshot(CommandStreamBuffer::ReadCursor& stream, GfxDevice& device,
                                              const GfxCmdScreenshot& p)
{
    *p.result = device.CaptureScreenshot(p.x, p.y, p.width, p.height, p.destination);
    // The result and the pixels are in place by now. The destination belongs to the caller, which
    // may reuse it as soon as it wakes.
    stream.ReleaseReadData();
    Signal();
}

void GfxDeviceWorker::DecodeReadPixelsToImage(CommandStreamBuffer::ReadCursor&, GfxDevice& device, const GfxCmdReadPixels& p)
{
    *p.result = device.ReadPixelsToImage(*static_cast<ImageView*>(p.image), p.x, p.y, p.width, p.height, p.destX, p.destY);
    // The image and the result are the waiting caller's, so they must be complete before this.
    Signal();
}

void GfxDeviceWorker::DecodeSetFrameFlag(CommandStreamBuffer::ReadCursor&, GfxDevice& device, const GfxCmdInt& p)
{
    device.SetFrameFlag(p.value);
    // The caller waits for this although there is no result, so the flag is set on the device when
    // it goes on.
    Signal();
}

void GfxDeviceWorker::DecodeSyncFrameStats(CommandStreamBuffer::ReadCursor&, GfxDevice& device, const GfxCmdNone&)
{
    // The same lock as in GetFrameStats, which may be copying the snapshot on another thread.
    MutexAutoLock lock(m_StatsLock);
    m_StatsSnapshot = device.GetFrameStats();
}

void GfxDeviceWorker::DecodeQuit(CommandStreamBuffer::ReadCursor& stream, GfxDevice& device, const GfxCmdNone&)
{
    // The thread ends here: the context must not stay current on it.
    if (m_Thread != nullptr && m_OwnsDevice)
    {
        device.GiveUpContextOwnership();
        m_OwnsDevice = false;
    }
    // Set before the signal, so a woken caller finds it set and RunLoop reads no further command.
    // With the context given up above, the destructor takes it over on its own thread.
    m_Quit = true;
    stream.ReleaseReadData();
    Signal();
}

void GfxDeviceWorker::DecodeUpdateIndexBuffer(CommandStreamBuffer::ReadCursor& stream, GfxDevice& device,
                                              const GfxCmdUpdateBuffer& p)
{
    // Without data the device gets null but still the full size. Bit 0 of flags means that the
    // data comes as an address, as in the uploads.
    const uint8_t* data = p.hasData != 0 ? ReadBufferData(stream, p.size, (p.flags & 1) != 0) : nullptr;
    device.UpdateIndexBuffer(RealIndexBuffer(static_cast<const IndexBuffer*>(p.buffer)), p.usage, p.mode, p.size, data, p.flags);
}

void GfxDeviceWorker::DecodeUpdateVertexBuffer(CommandStreamBuffer::ReadCursor& stream, GfxDevice& device,
                                               const GfxCmdUpdateBuffer& p)
{
    // Follows the same rules as the index buffer update.
    const uint8_t* data = p.hasData != 0 ? ReadBufferData(stream, p.size, (p.flags & 1) != 0) : nullptr;
    device.UpdateVertexBuffer(RealVertexBuffer(static_cast<const VertexBuffer*>(p.buffer)), p.usage, p.mode, p.size, data,
                              p.flags);
}

// A staged write of an index or vertex buffer, checked against the real buffer's size.
template <class Buffer>
void GfxDeviceWorker::WriteBuffer(CommandStreamBuffer::ReadCursor& stream, GfxDevice& device, const GfxCmdWriteBuffer& p,
                                  Buffer* real, const char* refusal, void* (GfxDevice::*begin)(Buffer*, size_t, size_t),
                                  void (GfxDevice::*end)(Buffer*, size_t))
{
    // Read before the check, so that a refused write still moves the cursor past its data.
    const uint8_t* data = ReadBufferData(stream, p.size, false);
    const uint64_t bufferSize = real != nullptr ? real->GetBufferSize() : 0;
    // The sum is made in 64 bits, because 32 would wrap: offset 0xFFFFFFF0 plus size 0x20 gives
    // 0x100000010 here, not 0x10. A missing real buffer counts as size 0.
    if (bufferSize < p.offset || bufferSize < p.size || bufferSize < uint64_t(p.offset) + p.size)
    {
        ErrorString(refusal);
        return;
    }
    void* dest = (device.*begin)(real, p.offset, p.size);
    // When begin yields no memory nothing has been opened, so end is not called either.
    if (dest == nullptr)
        return;
    memcpy(dest, data, p.size);
    (device.*end)(real, p.size);
}

void GfxDeviceWorker::DecodeWriteIndexBuffer(CommandStreamBuffer::ReadCursor& stream, GfxDevice& device, const GfxCmdWriteBuffer& p)
{
    // Index and vertex writes differ only in the buffer type, the error text and the begin and end
    // pair, all given as arguments.
    WriteBuffer(stream, device, p, RealIndexBuffer(static_cast<const IndexBuffer*>(p.buffer)),
                "Illegal offset/size in BeginWriteIndices()", &GfxDevice::BeginIndexBufferWrite, &GfxDevice::EndIndexBufferWrite);
}

void GfxDeviceWorker::DecodeWriteVertexBuffer(CommandStreamBuffer::ReadCursor& stream, GfxDevice& device,
                                              const GfxCmdWriteBuffer& p)
{
    WriteBuffer(stream, device, p, RealVertexBuffer(static_cast<const VertexBuffer*>(p.buffer)),
                "Illegal offset/size in BeginWriteVertices()", &GfxDevice::BeginVertexBufferWrite,
                &GfxDevice::EndVertexBufferWrite);
}

void GfxDeviceWorker::DecodeDrawBuffers(CommandStreamBuffer::ReadCursor& stream, GfxDevice& device,
                                        const GfxCmdDrawBuffersHeader& p)
{
    // The stream entries come first and the ranges after them, so both counts must match what was
    // written. Negative ones are taken as 0.
    const int streamCount = p.streamCount > 0 ? p.streamCount : 0;
    const int rangeCount = p.rangeCount > 0 ? p.rangeCount : 0;
    dynamic_array<VertexStreamSource> streams(kMemGfxThread);
    streams.resize_uninitialized(streamCount);
    for (int i = 0; i < streamCount; ++i)
    {
        const GfxCmdDrawStream s = Read<GfxCmdDrawStream>(stream);
        // The client's buffers are swapped for the real ones one by one. The ranges hold nothing
        // to translate and are used where they lie.
        streams[i] = VertexStreamSource{RealVertexBuffer(static_cast<const VertexBuffer*>(s.buffer)), s.stride};
    }
    const DrawBuffersRange* ranges =
        reinterpret_cast<const DrawBuffersRange*>(stream.GetReadDataPointer(rangeCount * sizeof(DrawBuffersRange)));
    device.DrawBuffers(RealIndexBuffer(static_cast<const IndexBuffer*>(p.indexBuffer)), streams.data(), streamCount, ranges,
                       rangeCount, RealDeclaration(static_cast<const VertexDeclaration*>(p.declaration)), p.bindings);
}

void GfxDeviceWorker::DecodeDynamicVBOChunk(CommandStreamBuffer::ReadCursor& stream, GfxDevice& device,
                                            const GfxCmdDynamicChunk& p)
{
    DynamicVBO& vbo = device.AcquireDynamicVBO();
    void* vertices = nullptr;
    uint16_t* indices = nullptr;
    // The index pointer is requested only when there are indices. A chunk without vertices is
    // never asked for.
    const bool granted = p.vertexCount > 0 && vbo.GetChunk(p.stride, p.vertexCount, p.indexCount, p.topology, &vertices,
                                                          p.indexCount != 0 ? &indices : nullptr);
    if (!granted)
        vertices = indices = nullptr;
    // Writes straight into the chunk's memory, without a copy in between. After a refusal the
    // destination is null, but the reads are still made, because the bytes are in the stream and
    // must be taken out before the next command.
    stream.ReadStreamingData(vertices, p.stride * p.vertexCount, 4, kGfxStreamChunkSize);
    // Indices are two bytes each, so 6 of them take 12 bytes.
    if (p.indexCount != 0)
        stream.ReadStreamingData(indices, p.indexCount * 2u, 4, kGfxStreamChunkSize);
    if (granted)
        vbo.ReleaseChunk(p.vertexCount, p.indexCount);
}

void GfxDeviceWorker::DecodeCallDisplayList(CommandStreamBuffer::ReadCursor& stream, GfxDevice&, const GfxCmdRef& p)
{
    ThreadedDisplayList* list = PointerFrom<ThreadedDisplayList>(p.object);
    // The patch values lie in the calling stream right behind the command, so they must be read
    // before the push makes the list the current stream. The reference that came with the command
    // goes to PushDisplayList.
    stream.ReadThroughStream([list](CommandStreamBuffer& s) { list->ReadPatchValues(s); });
    PushDisplayList(list);
}

void GfxDeviceWorker::DecodeAcquireOwnership(CommandStreamBuffer::ReadCursor&, GfxDevice& device, const GfxCmdNone&)
{
    // The context is taken before the signal, so that the caller goes on only when this thread can
    // use the device.
    device.TakeContextOwnership();
    SetRenderThread();
    m_OwnsDevice = true;
    Signal();
}

void GfxDeviceWorker::DecodeReleaseOwnership(CommandStreamBuffer::ReadCursor&, GfxDevice& device, const GfxCmdNone&)
{
    // A context can be current on only one thread, so the caller must not take it until the signal
    // says that it is free.
    device.GiveUpContextOwnership();
    m_OwnsDevice = false;
    Signal();
}

void GfxDeviceWorker::DecodeSetComputeBufferData(CommandStreamBuffer::ReadCursor& stream, GfxDevice& device,
                                                 const GfxCmdComputeData& p)
{
    // Streamed into m_Temporary whatever the size, unlike the uploads, which can use small blocks
    // in place.
    m_Temporary.resize_uninitialized(p.size);
    stream.ReadStreamingData(m_Temporary.data(), p.size, 4, kGfxStreamChunkSize);
    device.SetComputeBufferData(p.id, m_Temporary.data(), p.size);
    FreeTemporary();
}

void GfxDeviceWorker::DecodeGetComputeBufferData(CommandStreamBuffer::ReadCursor& stream, GfxDevice& device,
                                                 const GfxCmdComputeRead& p)
{
    // Fills the caller's memory directly; the caller waits, and may read it once the signal has
    // come.
    device.GetComputeBufferData(p.id, p.destination, p.size);
    stream.ReleaseReadData();
    Signal();
}

void GfxDeviceWorker::DecodeCreateComputeProgram(CommandStreamBuffer::ReadCursor& stream, GfxDevice& device,
                                                 const GfxCmdComputeProgram& p)
{
    // The code is put together in m_Temporary first, since it may arrive in chunks. No signal
    // follows: the handle is stored in a cell that later commands read, and these run after this
    // one.
    m_Temporary.resize_uninitialized(p.codeSize);
    stream.ReadStreamingData(m_Temporary.data(), p.codeSize, 4, kGfxStreamChunkSize);
    *static_cast<intptr_t*>(p.handle) = device.CreateComputeProgram(m_Temporary.data(), p.codeSize);
    FreeTemporary();
}

void GfxDeviceWorker::DecodeDestroyComputeProgram(CommandStreamBuffer::ReadCursor&, GfxDevice& device, const GfxCmdRef& p)
{
    // The command carries the address of the handle's cell, not the handle. The cell is deleted
    // here, after its last use.
    intptr_t* handle = PointerFrom<intptr_t>(p.object);
    device.DestroyComputeProgram(*handle);
    delete handle;
}

void GfxDeviceWorker::DecodeCreateComputeConstantBuffers(CommandStreamBuffer::ReadCursor& stream, GfxDevice& device,
                                                         const GfxCmdInt& p)
{
    // A negative count is taken as 0. One four-byte size follows for each buffer, so a count of 3
    // reads 12 bytes.
    const int n = p.value > 0 ? p.value : 0;
    const uint32_t* sizes = reinterpret_cast<const uint32_t*>(stream.GetReadDataPointer(n * 4u));
    dynamic_array<uint32_t> ids(kMemGfxThread);
    ids.resize_initialized(n, 0u);
    device.CreateComputeConstantBuffers(n, sizes, ids.data());
}

void GfxDeviceWorker::DecodeDestroyComputeConstantBuffers(CommandStreamBuffer::ReadCursor& stream, GfxDevice& device,
                                                          const GfxCmdInt& p)
{
    const int n = p.value > 0 ? p.value : 0;
    // The ids are used in place in the stream, four bytes each.
    device.DestroyComputeConstantBuffers(n, reinterpret_cast<const uint32_t*>(stream.GetReadDataPointer(n * 4u)));
}

void GfxDeviceWorker::DecodeUpdateComputeConstantBuffers(CommandStreamBuffer::ReadCursor& stream, GfxDevice& device,
                                                         const GfxCmdInt2& p)
{
    const int count = p.a > 0 ? p.a : 0;
    dynamic_array<uint32_t> ids(kMemGfxThread), sizes(kMemGfxThread), bindings(kMemGfxThread);
    for (int i = 0; i < count; ++i)
    {
        // Each buffer sends its id, size and binding together, while the device wants three
        // parallel arrays. Index i must mean the same buffer in all of them.
        const GfxCmdInt3 entry = Read<GfxCmdInt3>(stream);
        ids.push_back(uint32_t(entry.a));
        sizes.push_back(uint32_t(entry.b));
        bindings.push_back(uint32_t(entry.c));
    }
    // The total size and the contents come after the last entry, so all entries have to be read
    // first.
    const uint32_t dataSize = Read<uint32_t>(stream);
    m_Temporary.resize_uninitialized(dataSize);
    stream.ReadStreamingData(m_Temporary.data(), dataSize, 4, kGfxStreamChunkSize);
    device.UpdateComputeConstantBuffers(count, ids.data(), uint32_t(p.b), m_Temporary.data(), sizes.data(), bindings.data());
    FreeTemporary();
}

// A world matrix before each draw, the draw, and each dynamically batched
// draw's statistics.
constexpr bool IsPerDrawCommand(int id)
{
    return id == kGfxCmd_SetWorldMatrix || id == kGfxCmd_DrawBuffers || id == kGfxCmd_AddDrawCallStats;
}

// After each command. Space goes back to the writer after the commands that
// end a batch of work (draws, creations, presents, data), and at least every
// kReleaseInterval bytes: a release is a full barrier and a possible wake-up,
// too dear for every state change. Without a thread the writer is this
// thread, waiting in its publish: the run releases once at its end.
template <bool Threaded>
inline __attribute__((always_inline)) void GfxDeviceWorker::FinishCommand(CommandStreamBuffer::ReadCursor& stream, int id,
                                                                          bool releases)
{
    if constexpr (Threaded)
    {
        // Unsigned subtraction keeps the distance right when the position wraps: 100 after a mark
        // of 0xFFFFFF00 counts as 356 bytes.
        const uint32_t consumed = stream.GetAbsolutePosition();
        if (releases || consumed - m_LastRelease >= kReleaseInterval)
        {
            stream.ReleaseReadData();
            m_LastRelease = consumed;
        }
    }
    // Relaxed order is enough, as no other data is published through this value. It is stored
    // after the call, so during a command it still names the one before.
    s_LastCommand.store(id, std::memory_order_relaxed);
}

// The table's rows made one switch: each row reads its payload, runs its
// call and finishes with its own id and flags as constants, so that the id
// read is dead once the command is chosen and a register is free for the
// cursor over the device call. Whether a command ends the run is the row's
// flag, known per case. A decoded row reads through a cursor of its own, out
// of line: were the run's cursor to reach a call, it could no longer stay in
// registers over the device calls of every other command.
template <bool Threaded>
inline __attribute__((always_inline)) bool GfxDeviceWorker::ExecuteCommand(CommandStreamBuffer::ReadCursor& stream, const int id,
                                                                           GfxDevice& device, bool changesRunState)
{
// auto&& binds to either kind of payload: a copy lives to the end of the block, and a matrix is a
// reference into the stream. The latter is why FinishCommand, which may release those bytes, has
// to come after the call.
#define GFX_COMMAND_BODY(name, number, Payload, flags, ...)                                                               \
    {                                                                                                                      \
        [[maybe_unused]] auto&& p = ReadPayload<Payload>(stream);                                                          \
        __VA_ARGS__;                                                                                                       \
        FinishCommand<Threaded>(stream, number, ((flags) & kGfxCmdReleases) != 0);                                         \
        return changesRunState || ((flags) & kGfxCmdEndsRun) != 0;                                                        \
    }
// Expands to GFX_COMMAND, whose meaning is looked up when a row is used, so this one definition
// serves both passes over the table below.
#define GFX_COMMAND_DECODED(name, number, Payload, flags)                                                                 \
    GFX_COMMAND(name, number, Payload, flags, stream.ReadThroughStream([&](CommandStreamBuffer& s) {                         \
                    CommandStreamBuffer::ReadCursor cursor(s);                                                            \
                    Decode##name(cursor, device, p);                                                                       \
                }))
    // The commands of every draw are compared first: a compare and a branch
    // each, where the table's jump is a bounds check, a load and an
    // indirect branch.
#define GFX_COMMAND(name, number, Payload, flags, ...)                                                                    \
    if constexpr (IsPerDrawCommand(number))                                                                                \
    {                                                                                                                      \
        if (id == number)                                                                                                  \
            GFX_COMMAND_BODY(name, number, Payload, flags, __VA_ARGS__)                                                     \
    }
#include "Runtime/GfxDeviceThreaded/DeviceCommands.def"
#undef GFX_COMMAND
    // Takes every id that the comparisons above did not. The per-draw rows appear here again, but
    // have already returned.
    switch (id)
    {
#define GFX_COMMAND(name, number, Payload, flags, ...)                                                                    \
    case number:                                                                                                           \
        GFX_COMMAND_BODY(name, number, Payload, flags, __VA_ARGS__)
#include "Runtime/GfxDeviceThreaded/DeviceCommands.def"
#undef GFX_COMMAND
#undef GFX_COMMAND_DECODED
#undef GFX_COMMAND_BODY
        default: break;
    }
    // The payload size of an unknown id can't be known, so only the id itself has been consumed,
    // and the run goes on with whatever follows it.
    ReportUnhandledCommand(s_LastCommand.load(), id);
    FinishCommand<Threaded>(stream, id, false);
    return changesRunState;
}
