#pragma once
#include <cstddef>
#include <cstdint>

// What a device drew in the current frame, and when. The base device holds
// two: the current frame's and a saved copy.
class GfxDeviceStats
{
public:
    // The draw counters, zeroed each frame.
    struct DrawStats
    {
        int32_t calls;           // DrawBuffers calls, procedural draws, immediate draws
        int32_t draws;           // draw ranges
        int32_t triangles;
        int32_t primitives;      // counted like triangles
        int32_t vertices;
        int32_t dynamicBatches;
        int32_t dynamicBatchedObjects;
        int32_t dynamicBatchedPrimitives;
        int32_t dynamicBatchedVertices;
        int32_t staticBatches;
        int32_t staticBatchedSubmeshes;
        int32_t staticBatchedPrimitives;
        int32_t staticBatchedVertices;
        int32_t renderTargetChanges;
        int32_t batches;         // first range of each DrawBuffers call
        int32_t passSetups;      // material passes set
        int32_t vertexUploads;   // vertex buffer uploads and their bytes
        int32_t vertexUploadBytes;
        int32_t indexUploads;    // index buffer uploads and their bytes
        int32_t indexUploadBytes;
        int32_t reserved[10];    // 30 counters in all
        int64_t batchTicks;      // monotonic ticks spent building dynamic batches
    };
    static_assert(sizeof(DrawStats) == 30 * 4 + 8, "thirty counters and the batching time");

    GfxDeviceStats();
    virtual ~GfxDeviceStats() {}

    // width, height, per-sample colour bytes, resolved colour bytes, per-sample
    // depth bytes, samples; a negative argument keeps the stored value (width
    // and height are always replaced). Recomputes the screen memory.
    virtual void SetScreenParams(int width, int height, int backbufferBPP, int frontbufferBPP, int depthBPP, int samples);

    void ResetFrameStats();
    void BeginFrameStats();
    void EndFrameStats();
    // Counters and frame time only; screen parameters, timer start and the
    // timing flag stay.
    void CopyCountersFrom(const GfxDeviceStats& other);

    void AddBatchStats(int primitives, int vertices, int ranges);
    void AddDrawCallStats(int primitives, int vertices, int objects)
    {
        m_Draw.dynamicBatches++;
        m_Draw.dynamicBatchedObjects += objects;
        m_Draw.dynamicBatchedPrimitives += primitives;
        m_Draw.dynamicBatchedVertices += vertices;
    }
    void AddImmediateDrawStats() { m_Draw.calls++; }
    // One DrawBuffers range; the first range of a call also counts the call and a batch.
    void AddDrawRange(int primitives, int vertices, bool firstRangeOfCall);
    // A procedural draw of vertexCount x instanceCount vertices.
    void AddProceduralDraw(int vertexCount, int instanceCount);
    void AddRenderTargetChange() { m_Draw.renderTargetChanges++; }
    void AddPassSetup() { m_Draw.passSetups++; }
    void AddVertexUpload(size_t bytes)
    {
        m_Draw.vertexUploads++;
        m_Draw.vertexUploadBytes += int32_t(bytes);
    }
    void AddIndexUpload(size_t bytes)
    {
        m_Draw.indexUploads++;
        m_Draw.indexUploadBytes += int32_t(bytes);
    }
    void AddBatchTicks(int64_t ticks) { m_Draw.batchTicks += ticks; }

    const DrawStats& GetDrawStats() const { return m_Draw; }
    DrawStats& GetDrawStatsForWrite() { return m_Draw; }
    int GetScreenWidth() const { return m_ScreenWidth; }
    int GetScreenHeight() const { return m_ScreenHeight; }
    int64_t GetScreenBytes() const { return m_ScreenBytes; }
    float GetFrameTime() const { return m_FrameTime; }
    float GetRenderThreadTime() const { return m_RenderThreadTime; }
    bool IsTiming() const { return m_Timing; }

private:
    DrawStats m_Draw;
    int32_t m_ScreenWidth;       // 64 at first
    int32_t m_ScreenHeight;
    int32_t m_FrontBPP;          // resolved colour bytes per pixel
    int32_t m_BackBPP;           // per-sample colour bytes
    int32_t m_DepthBPP;          // per-sample depth bytes
    int32_t m_Samples;           // anti-aliasing samples, 0 at first
    int64_t m_ScreenBytes;       // width x height x (front + max(samples, 1) x (back + depth))
    int32_t m_Spare[2];
    int32_t m_FurtherCounters[8]; // zeroed with the draw counters
    double m_TimerStart;         // seconds since start-up at BeginFrameStats
    float m_FrameTime;           // accumulated seconds between the marks
    float m_RenderThreadTime;    // the graphics worker's share; 0 without a worker
    bool m_Timing;
};
