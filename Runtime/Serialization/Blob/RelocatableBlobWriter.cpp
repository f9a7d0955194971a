#include "Runtime/Serialization/Blob/RelocatableBlobWriter.h"

#include <cstring>
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Serialization/Transfer/SwapEndian.h"

namespace
{
// The host's pointer width: offsets and the debug slot of blobs built for this process.
const uint32_t kHostPointerSize = sizeof(void*);

uint32_t RoundUp(uint32_t value, uint32_t alignment)
{
    if (alignment <= 1)
        return value;
    return (value + alignment - 1) & ~(alignment - 1);
}
}

bool IsTargetPlatformWith64BitOffsets(int targetPlatform)
{
    return targetPlatform == 19 || targetPlatform == 24 || targetPlatform == 25;
}

RelocatableBlobWriter::RelocatableBlobWriter(dynamic_array<uint8_t>& output, uint32_t flags, int targetPlatform)
    : TransferBase(flags)
    , m_Output(output)
    , m_TargetPlatform(targetPlatform)
    , m_StartBlock(true)
    , m_ShareIdenticalBlocks(false)
    , m_Use64BitOffsets(IsTargetPlatformWith64BitOffsets(targetPlatform) ||
                        (targetPlatform == kTargetPlatformNone && kHostPointerSize == 8))
    , m_Swap((flags & kSwapEndianess) != 0)
    , m_BlockStack(kMemSerialization)
{
}

uint32_t RelocatableBlobWriter::GetOffsetPointerSize() const
{
    uint32_t size = m_Use64BitOffsets ? 8 : 4;
    if (HasDebugPointerSlot())
        size += kHostPointerSize;
    return size;
}

void RelocatableBlobWriter::PushBlock(uint32_t size, const void* source, uint32_t alignment)
{
    uint32_t start = RoundUp(static_cast<uint32_t>(m_Output.size()), alignment);
    m_BlockStack.push_back(Block{start, 0, source, size});
    m_Output.resize_initialized(static_cast<size_t>(start) + size, 0);
    m_StartBlock = false;
}

void RelocatableBlobWriter::PopBlock()
{
    if (!m_BlockStack.empty())
        m_BlockStack.pop_back();
}

void RelocatableBlobWriter::AlignCursor(uint32_t mask)
{
    if (m_BlockStack.empty())
        return;
    Block& top = m_BlockStack.back();
    uint32_t absolute = top.start + top.cursor;
    top.cursor = ((absolute + mask) & ~mask) - top.start;
}

uint32_t RelocatableBlobWriter::GetCursorPosition() const
{
    if (m_BlockStack.empty())
        return static_cast<uint32_t>(m_Output.size());
    return m_BlockStack.back().start + m_BlockStack.back().cursor;
}

void RelocatableBlobWriter::WriteValue(const void* bytes, uint32_t size)
{
    if (m_BlockStack.empty() || m_BlockStack.back().cursor + size > m_BlockStack.back().size)
    {
        // The structure's size pass and its transfer disagree: never write past the block.
        ErrorString("Blob structure writes past the end of its block");
        return;
    }
    Block& top = m_BlockStack.back();
    uint8_t* destination = m_Output.data() + top.start + top.cursor;
    memcpy(destination, bytes, size);
    if (m_Swap)
    {
        for (uint32_t i = 0; i < size / 2; ++i)
        {
            uint8_t t = destination[i];
            destination[i] = destination[size - 1 - i];
            destination[size - 1 - i] = t;
        }
    }
    top.cursor += size;
}

void RelocatableBlobWriter::WriteOffset(uint32_t position, uint32_t low, uint32_t high)
{
    uint32_t width = m_Use64BitOffsets ? 8 : 4;
    if (static_cast<size_t>(position) + width > m_Output.size())
    {
        ErrorString("Blob offset pointer lies outside the buffer");
        return;
    }
    uint8_t* destination = m_Output.data() + position;
    if (m_Use64BitOffsets)
    {
        uint64_t value = (static_cast<uint64_t>(high) << 32) | low;
        if (m_Swap)
            value = SwapEndian64(value);
        memcpy(destination, &value, 8);
    }
    else
    {
        uint32_t value = m_Swap ? SwapEndian32(low) : low;
        memcpy(destination, &value, 4);
    }
}

void RelocatableBlobWriter::WriteOffsetPointer(bool nonNull, BlobOffsetReference* reference, uint32_t alignment)
{
    m_StartBlock = nonNull;
    if (m_BlockStack.empty())
    {
        ErrorString("Blob offset pointer written outside a block");
        return;
    }
    Block& top = m_BlockStack.back();
    uint32_t fieldPosition = top.start + top.cursor;
    uint32_t length = static_cast<uint32_t>(m_Output.size());
    uint32_t target = RoundUp(length, alignment);
    int64_t offset = nonNull ? static_cast<int64_t>(target) - fieldPosition : 0;
    WriteOffset(fieldPosition, static_cast<uint32_t>(offset), static_cast<uint32_t>(static_cast<uint64_t>(offset) >> 32));
    if (reference != nullptr)
    {
        if (nonNull)
            *reference = BlobOffsetReference{fieldPosition, target, length};
        else
            *reference = BlobOffsetReference{kNullOffsetReference, kNullOffsetReference, kNullOffsetReference};
    }
    m_BlockStack.back().cursor += GetOffsetPointerSize();
}

void RelocatableBlobWriter::ShareIdenticalBlock(const BlobOffsetReference& reference, uint32_t alignment)
{
    if (!m_ShareIdenticalBlocks || reference.targetPosition == kNullOffsetReference || reference.targetPosition == 0)
        return;
    const uint32_t target = reference.targetPosition;
    const size_t size = m_Output.size();
    if (target >= size)
        return;
    const size_t length = size - target;
    const uint32_t step = alignment == 0 ? 1 : alignment;
    // The earlier copy must lie wholly in the bytes that stay: a copy that ran
    // into the cut-off tail (zero padding right before the target matching a
    // zero block) would leave the pointer designating bytes past the buffer.
    const size_t kept = reference.lengthBeforeTarget;
    for (uint32_t candidate = 0; candidate < target && candidate + length <= kept; candidate += step)
    {
        if (memcmp(m_Output.data() + candidate, m_Output.data() + target, length) != 0)
            continue;
        int64_t offset = static_cast<int64_t>(candidate) - reference.fieldPosition;
        WriteOffset(reference.fieldPosition, static_cast<uint32_t>(offset),
                    static_cast<uint32_t>(static_cast<uint64_t>(offset) >> 32));
        m_Output.resize_uninitialized(reference.lengthBeforeTarget);
        return;
    }
}
