#pragma once
#include <atomic>
#include <cstdint>

#include "Runtime/Core/Threads/CommandStreamBuffer.h"
#include "Runtime/Core/Threads/CountingSemaphore.h"
#include "Runtime/Core/Threads/Mutex.h"
#include "Runtime/Core/Utilities/Containers/dynamic_array.h"
#include "Runtime/GfxDevice/Device/GfxDeviceStats.h"
#include "Runtime/GfxDeviceThreaded/DeviceCommands.h"

class GfxDevice;
class GfxThreadableDevice;
class Thread;
class ThreadedDisplayList;
struct RenderSurfaceBase;

// The render-thread half of the threaded device: owns the real device and
// executes the client's commands on it, in stream order, on the thread
// "OrvixGfxDeviceWorker" (or on the calling thread when no thread runs).
class GfxDeviceWorker
{
public:
    GfxDeviceWorker(int playbackDepth, CommandStreamBuffer* mainStream);
    virtual ~GfxDeviceWorker();

    virtual void ReportUnhandledCommand(int lastCommand, int command);
    virtual int GetThreadProcessor() const { return -1; }
    virtual int GetThreadPriority() const { return 2; }
    virtual void RunLoop();

    // Creates the real device (null on failure) and, when startThread is 1,
    // the worker thread, which takes the device context.
    GfxDevice* Startup(int renderer, int startThread, int deviceFlag);
    bool HasThread() const { return m_Thread != nullptr; }

    // Reads and executes exactly one command.
    void RunCommand(CommandStreamBuffer& stream);
    // Without a thread: executes everything published on the main stream.
    void RunPublishedCommands();

    void WaitForSignal() { m_SignalSemaphore.WaitForSignal(); }
    void WaitOnSemaphore(int index);
    // Polls the completed-fence count (1 ms sleeps); answers the final difference.
    int WaitForCpuFence(uint32_t fence);
    uint32_t GetCompletedFences() const { return m_CompletedFences.load(std::memory_order_acquire); }
    void GetFrameStats(GfxDeviceStats& out);

    // Plays a list on the calling thread (its values already patched).
    void CallDisplayListImmediate(ThreadedDisplayList* list);
    int GetPlaybackTop() const { return m_PlaybackTop; }

    // Address of a data block the client wrote with WriteBufferData.
    const uint8_t* ReadBufferData(CommandStreamBuffer& stream, uint32_t size, bool byPointer);

    GfxDevice* GetRealDevice() const { return m_RealDevice; }
    static int GetLastCommand();

private:
    GfxDeviceWorker(const GfxDeviceWorker&) = delete;
    GfxDeviceWorker& operator=(const GfxDeviceWorker&) = delete;

    enum RunMode
    {
        kRunOne,        // exactly one command
        kRunUntilQuit,  // the thread's loop
        kRunPublished,  // everything published on the main stream (no thread)
        kRunToDepth     // until the playback stack is back at the base depth
    };
    void RunCommands(CommandStreamBuffer& first, RunMode mode, int baseDepth);
    // Commands from `stream` while bytes known to be published wait, until
    // one changes the run's state (after the first when `runOne`).
    // `Threaded`: the worker runs a thread of its own, so reads are given
    // back as it goes; made once for each, so that a command tests neither.
    template <bool Threaded>
    void RunKnownCommands(CommandStreamBuffer& stream, GfxDevice& device, bool runOne);
    // Executes the command `id`, already read, whose payload follows at the
    // cursor. Answers whether the command changed the stream read from, the
    // playback depth or the quit flag, which end or redirect a run (always
    // when `changesRunState` comes in true).
    template <bool Threaded>
    void FinishCommand(CommandStreamBuffer::ReadCursor& stream, int id, bool releases);
    template <bool Threaded>
    bool ExecuteCommand(CommandStreamBuffer::ReadCursor& stream, int id, GfxDevice& device, bool changesRunState);
    // ReadBufferData at a run's cursor.
    const uint8_t* ReadBufferData(CommandStreamBuffer::ReadCursor& cursor, uint32_t size, bool byPointer);
    bool HasPublishedCommands() const;
    static int ThreadEntry(void* worker);
    void Signal() { m_SignalSemaphore.Signal(); }
    GfxThreadableDevice* Threadable() const;
    RenderSurfaceBase* TranslateColor(const void* record) const;
    RenderSurfaceBase* TranslateDepth(const void* record) const;
    void PushDisplayList(ThreadedDisplayList* list);
    void PopDisplayList();
    void FreeTemporary();
    void EndUpload(CommandStreamBuffer::ReadCursor& stream);
    template <class Buffer>
    void WriteBuffer(CommandStreamBuffer::ReadCursor& stream, GfxDevice& device, const GfxCmdWriteBuffer& p, Buffer* real,
                     const char* refusal, void* (GfxDevice::*begin)(Buffer*, size_t, size_t),
                     void (GfxDevice::*end)(Buffer*, size_t));
    // The table's decoded rows, one function each.
#define GFX_COMMAND(name, id, payload, flags, ...)
#define GFX_COMMAND_DECODED(name, id, payload, flags)                                                                     \
    __attribute__((noinline)) void Decode##name(CommandStreamBuffer::ReadCursor& stream, GfxDevice& device, const payload& p);
#include "Runtime/GfxDeviceThreaded/DeviceCommands.def"
#undef GFX_COMMAND
#undef GFX_COMMAND_DECODED

    dynamic_array<uint8_t> m_Temporary; // streamed blocks land here
    CountingSemaphore m_PresentSemaphore;
    CountingSemaphore m_SignalSemaphore;
    Mutex m_StatsLock;
    GfxDeviceStats m_StatsSnapshot; // guarded by m_StatsLock
    GfxDevice* m_RealDevice;        // owned
    Thread* m_Thread;               // null without a thread
    CommandStreamBuffer* m_CurrentStream;
    CommandStreamBuffer* m_MainStream; // not owned
    CommandStreamBuffer* m_PlaybackStreams; // playbackDepth read-only views
    ThreadedDisplayList** m_PlayingLists;   // each holds one reference
    int m_PlaybackTop;
    int m_PlaybackDepth;
    std::atomic<uint32_t> m_CompletedFences;
    uint32_t m_LastRelease; // absolute read position of the last release
    enum { kReleaseInterval = 64 * 1024 };
    bool m_OwnsDevice;
    bool m_Quit;
};
