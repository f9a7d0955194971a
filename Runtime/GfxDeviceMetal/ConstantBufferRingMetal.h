#pragma once
#include <atomic>
#include <cstddef>
#include <cstdint>

#include "Platform/Metal/MTLResources.h"
#include "Runtime/GfxDevice/Device/GfxDeviceTypes.h"

class MTLRenderCommandEncoder;

// Per-draw constants: one 64-byte aligned block per draw in a ring of four
// 512 KiB shared Metal buffers, one sub-block per program stage. A buffer is
// written again only after the frame that last used it has completed;
// until then the ring takes a fresh buffer.
class ConstantBufferRing
{
public:
    enum { kBufferSize = 524288, kBufferCount = 4, kAlignment = 64 };

    void SetDevice(const MTLDeviceRef& device) { m_Device = device; }
    void Release();

    void BeginLayout();
    void AddStage(int stage, int bytes);
    void FinishLayout();
    // Binds the block of the stage: stage 1 as vertex buffer 0, others as fragment buffer 0.
    void Bind(MTLRenderCommandEncoder& encoder, int stage) const;
    // After a draw: the next draw starts from a copy of this block.
    void Commit();
    void StartFrame(uint32_t frame);
    void SetCompletedFrame(uint32_t frame)
    {
        m_CompletedFrame.store(frame);
        m_AnyCompleted.store(true);
    }
    // Whether the work of the frame has completed (nothing has before the
    // first completion arrives).
    bool IsFrameCompleted(uint32_t frame) const { return m_AnyCompleted.load() && frame <= m_CompletedFrame.load(); }
    uint32_t GetCompletedFrame() const { return m_CompletedFrame.load(); }
    uint32_t GetCurrentFrame() const { return m_CurrentFrame; }

    // Where the stage's block starts (null before the first frame).
    uint8_t* StageData(int stage) const;
    size_t GetOffset() const { return m_Offset; }
    size_t GetStageOffset(int stage) const { return m_StageOffsets[stage]; }
    size_t GetBlockSize() const { return m_BlockSize; }
    const MTLBufferRef& GetCurrentBuffer() const { return m_Buffers[m_Index]; }
    int GetCurrentIndex() const { return m_Index; }

private:
    void NextBuffer();

    MTLDeviceRef m_Device;
    size_t m_Offset = 0;
    size_t m_StageOffsets[kShaderTypeCount] = {};
    size_t m_BlockSize = 0;
    MTLBufferRef m_Buffers[kBufferCount];
    uint32_t m_LastUseFrame[kBufferCount] = {};
    int m_Index = 0;
    uint32_t m_CurrentFrame = 0;
    std::atomic<uint32_t> m_CompletedFrame{0};
    std::atomic<bool> m_AnyCompleted{false};
};
