/*
 * Places per-draw shader constants in a ring of shared buffers. BeginLayout, AddStage and
 * FinishLayout fix the block's size and position; the caller then writes through StageData, binds,
 * draws and calls Commit. NextBuffer alone picks or allocates buffers, and it compares frame
 * numbers to keep the CPU from overwriting bytes the GPU may still read.
 */
#include "Runtime/GfxDeviceMetal/ConstantBufferRingMetal.h"

#include <cstdio>
#include <cstring>

#include "Platform/Metal/MTLCommandBuffer.h"

void ConstantBufferRing::Release()
{
    for (MTLBufferRef& buffer : m_Buffers)
        buffer.reset();
}

void ConstantBufferRing::BeginLayout()
{
    // Step past the last block, which recorded draws may still read; after StartFrame its size is
    // 0, so nothing is skipped.
    m_Offset += m_BlockSize;
    for (size_t& offset : m_StageOffsets)
        offset = 0;
    m_BlockSize = 0;
}

void ConstantBufferRing::AddStage(int stage, int bytes)
{
    if (stage < 0 || stage >= kShaderTypeCount || bytes < 0)
        return;
    m_StageOffsets[stage] = m_BlockSize;
    m_BlockSize += size_t(bytes);
}

void ConstantBufferRing::FinishLayout()
{
    // Round the size up so the next block starts aligned: 100 bytes become 163 & ~63 = 128.
    m_BlockSize = (m_BlockSize + kAlignment - 1) & ~size_t(kAlignment - 1);
    if (!m_Buffers[m_Index] || m_Offset + m_BlockSize > kBufferSize)
        NextBuffer();
}

void ConstantBufferRing::NextBuffer()
{
    m_Index = (m_Index + 1) % kBufferCount;
    // A block larger than a ring buffer gets a buffer of its own size.
    const size_t length = m_BlockSize > size_t(kBufferSize) ? m_BlockSize : size_t(kBufferSize);
    // Reuse needs all three: a buffer exists, its last frame has completed, and it is long enough.
    if (!m_Buffers[m_Index] || m_LastUseFrame[m_Index] > m_CompletedFrame.load() || m_Buffers[m_Index]->length() < length)
    {
        // The old buffer stays alive as long as a command buffer reads it.
        m_Buffers[m_Index] = m_Device ? m_Device->newBufferWithLength(length) : nullptr;
        if (m_Buffers[m_Index])
        {
            char label[32];
            std::snprintf(label, sizeof(label), "ConstBuffer_%u", m_CurrentFrame);
            m_Buffers[m_Index]->label = label;
        }
    }
    m_LastUseFrame[m_Index] = m_CurrentFrame;
    m_Offset = 0;
}

void ConstantBufferRing::Bind(MTLRenderCommandEncoder& encoder, int stage) const
{
    const MTLBufferRef& buffer = m_Buffers[m_Index];
    if (stage == kShaderVertex)
        encoder.setVertexBuffer(buffer, m_Offset + m_StageOffsets[kShaderVertex], 0);
    else
        encoder.setFragmentBuffer(buffer, m_Offset + m_StageOffsets[kShaderFragment], 0);
}

void ConstantBufferRing::Commit()
{
    if (m_BlockSize == 0 || !m_Buffers[m_Index])
        return;
    const size_t oldOffset = m_Offset;
    m_Offset += m_BlockSize;
    // Both the old block and its copy must fit: with 256-byte blocks, the copy stays in this
    // buffer up to old offset 523776.
    if (oldOffset + 2 * m_BlockSize <= kBufferSize)
    {
        uint8_t* contents = static_cast<uint8_t*>(m_Buffers[m_Index]->contents());
        std::memcpy(contents + m_Offset, contents + oldOffset, m_BlockSize);
        return;
    }
    const MTLBufferRef old = m_Buffers[m_Index];
    NextBuffer();
    // Without a new buffer nothing is copied, and StageData then returns null.
    if (m_Buffers[m_Index])
        std::memcpy(m_Buffers[m_Index]->contents(), static_cast<const uint8_t*>(old->contents()) + oldOffset, m_BlockSize);
}

void ConstantBufferRing::StartFrame(uint32_t frame)
{
    m_CurrentFrame = frame;
    NextBuffer();
    for (size_t& offset : m_StageOffsets)
        offset = 0;
    m_BlockSize = 0;
}

uint8_t* ConstantBufferRing::StageData(int stage) const
{
    if (!m_Buffers[m_Index] || stage < 0 || stage >= kShaderTypeCount)
        return nullptr;
    return static_cast<uint8_t*>(m_Buffers[m_Index]->contents()) + m_Offset + m_StageOffsets[stage];
}
