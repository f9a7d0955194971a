/*
 * Keeps the drawing counters and timing of a frame, along with an estimate of the screen's memory.
 * A frame goes through ResetFrameStats, BeginFrameStats, the Add calls made while drawing, and
 * EndFrameStats. The counters are cleared by the reset, while the frame time is a running sum that
 * the reset leaves alone.
 */
#include "Runtime/GfxDevice/Device/GfxDeviceStats.h"

#include <cstring>

#include "Runtime/Core/Utilities/Environment/PlatformServices.h"

GfxDeviceStats::GfxDeviceStats()
    : m_ScreenWidth(64), m_ScreenHeight(64), m_FrontBPP(4), m_BackBPP(4), m_DepthBPP(4), m_Samples(0),
      m_ScreenBytes(0), m_TimerStart(0.0), m_FrameTime(0.0f), m_RenderThreadTime(0.0f), m_Timing(false)
{
    memset(&m_Draw, 0, sizeof(m_Draw));
    memset(m_Spare, 0, sizeof(m_Spare));
    memset(m_FurtherCounters, 0, sizeof(m_FurtherCounters));
    // Negative arguments keep the initial values, so this only works out the memory: 64 x 64 x (4
    // + 1 x (4 + 4)) = 49152 bytes. Called from a constructor, it runs this class's version even
    // when a derived class overrides it.
    SetScreenParams(64, 64, -1, -1, -1, -1);
}

void GfxDeviceStats::SetScreenParams(int width, int height, int backbufferBPP, int frontbufferBPP, int depthBPP, int samples)
{
    m_ScreenWidth = width;
    m_ScreenHeight = height;
    // Zero is a real value and is stored; only negative arguments mean "keep".
    if (backbufferBPP >= 0)
        m_BackBPP = backbufferBPP;
    if (frontbufferBPP >= 0)
        m_FrontBPP = frontbufferBPP;
    if (depthBPP >= 0)
        m_DepthBPP = depthBPP;
    if (samples >= 0)
        m_Samples = samples;
    // Sample counts of 0 and 1 both mean one stored sample per pixel.
    const int64_t sampleCount = m_Samples > 1 ? m_Samples : 1;
    // Widened before the first multiplication so large screens do not overflow 32 bits. At 1920 x
    // 1080 with 4 bytes each and 4 samples, it is 2073600 x (4 + 4 x 8) = 74649600 bytes.
    m_ScreenBytes = int64_t(m_ScreenWidth) * m_ScreenHeight * (m_FrontBPP + sampleCount * (m_BackBPP + m_DepthBPP));
}

void GfxDeviceStats::ResetFrameStats()
{
    memset(&m_Draw, 0, sizeof(m_Draw));
    memset(m_FurtherCounters, 0, sizeof(m_FurtherCounters));
}

void GfxDeviceStats::BeginFrameStats()
{
    m_Timing = true;
    m_TimerStart = GetTimeSinceStartup();
}

void GfxDeviceStats::EndFrameStats()
{
    m_Timing = false;
    // Adds to the sum, so two timed spans of 4 ms and 6 ms give 10 ms. The subtraction is done in
    // double and only the small difference is narrowed to float.
    m_FrameTime += static_cast<float>(GetTimeSinceStartup() - m_TimerStart);
}

void GfxDeviceStats::CopyCountersFrom(const GfxDeviceStats& other)
{
    m_Draw = other.m_Draw;
    memcpy(m_FurtherCounters, other.m_FurtherCounters, sizeof(m_FurtherCounters));
    m_FrameTime = other.m_FrameTime;
}

void GfxDeviceStats::AddBatchStats(int primitives, int vertices, int ranges)
{
    m_Draw.staticBatches++;
    m_Draw.staticBatchedSubmeshes += ranges;
    m_Draw.staticBatchedPrimitives += primitives;
    m_Draw.staticBatchedVertices += vertices;
}

void GfxDeviceStats::AddDrawRange(int primitives, int vertices, bool firstRangeOfCall)
{
    // A DrawBuffers call with three ranges raises calls and batches by 1 and draws by 3.
    if (firstRangeOfCall)
    {
        m_Draw.calls++;
        m_Draw.batches++;
    }
    m_Draw.draws++;
    m_Draw.triangles += primitives;
    m_Draw.primitives += primitives;
    m_Draw.vertices += vertices;
}

void GfxDeviceStats::AddProceduralDraw(int vertexCount, int instanceCount)
{
    const int total = vertexCount * instanceCount;
    m_Draw.calls++;
    m_Draw.draws++;
    m_Draw.triangles += total;
    m_Draw.primitives += total;
    m_Draw.vertices += total;
}
