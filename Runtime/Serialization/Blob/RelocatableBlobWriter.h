#pragma once
#include <cstddef>
#include <cstdint>
#include "Runtime/Core/Utilities/Containers/dynamic_array.h"
#include "Runtime/Serialization/Transfer/SerializeTraits.h"
#include "Runtime/Serialization/Transfer/TransferBase.h"

// Where an offset pointer was written and what it designates: the field's
// position, the target's position and the buffer's length before the target
// was laid out. A null pointer's reference holds kNullOffsetReference three times.
struct BlobOffsetReference
{
    uint32_t fieldPosition;
    uint32_t targetPosition;
    uint32_t lengthBeforeTarget;
};
enum { kNullOffsetReference = 0xFFFFF };

// Target platforms whose offset pointers are 64-bit.
bool IsTargetPlatformWith64BitOffsets(int targetPlatform);

// Lays structures out as one relocatable blob: every structure goes to an
// aligned position of one growable buffer and every pointer field becomes an
// offset pointer, a signed offset from the field to its target. Writes for a
// 64-bit or byte-swapped target, and can fold identical sub-blocks into one.
//
// Offset-pointer width: 4 bytes, 8 for 64-bit targets; without a target
// platform (-2) the blob is used by this process, so the offset is as wide as
// a host pointer and a host-pointer debug slot follows it (8 bytes on a
// 32-bit host, 16 here).
class RelocatableBlobWriter : public TransferBase
{
public:
    enum { kTargetPlatformNone = -2 };

    RelocatableBlobWriter(dynamic_array<uint8_t>& output, uint32_t flags, int targetPlatform);

    void SetShareIdenticalBlocks(bool share) { m_ShareIdenticalBlocks = share; }
    bool HasDebugPointerSlot() const { return m_TargetPlatform == kTargetPlatformNone; }
    bool Uses64BitOffsets() const { return m_Use64BitOffsets; }
    // Bytes one offset-pointer field takes in the output.
    uint32_t GetOffsetPointerSize() const;
    bool IsStartingBlock() const { return m_StartBlock; }
    int GetTargetPlatform() const { return m_TargetPlatform; }

    // A block of `size` zero bytes at the buffer's length rounded up to `alignment` (a power of two).
    void PushBlock(uint32_t size, const void* source, uint32_t alignment);
    void PopBlock();
    // Advances the top block's cursor so that start + cursor is a multiple of mask + 1.
    void AlignCursor(uint32_t mask);
    uint32_t GetCursorPosition() const;

    // `bytes` at the top block's cursor (reversed when swapping); the cursor advances.
    void WriteValue(const void* bytes, uint32_t size);
    void WriteOffset(uint32_t position, uint32_t low, uint32_t high);
    void WriteOffsetPointer(bool nonNull, BlobOffsetReference* reference, uint32_t alignment);
    // Folds the block the reference designates into an earlier identical copy.
    void ShareIdenticalBlock(const BlobOffsetReference& reference, uint32_t alignment);

    // Basic values are aligned to their own size.
    template<class T>
    void TransferBasicData(T& data)
    {
        AlignCursor(sizeof(T) - 1);
        WriteValue(&data, sizeof(T));
    }

    template<class T>
    void Transfer(T& data, const char* = nullptr, uint32_t = kNoTransferMetaFlags)
    {
        SerializeTraits<T>::Transfer(data, *this);
    }

    // An offset pointer to `count` basic values laid out as a new block.
    template<class T>
    void TransferOffsetArray(const T* data, uint32_t count, uint32_t alignment = alignof(T))
    {
        static_assert(SerializeTraits<T>::kIsBasicType, "elements are basic values");
        BlobOffsetReference reference;
        AlignCursor(m_Use64BitOffsets ? 7 : 3);
        bool nonNull = data != nullptr && count != 0;
        WriteOffsetPointer(nonNull, &reference, alignment);
        if (!nonNull)
            return;
        PushBlock(static_cast<uint32_t>(sizeof(T)) * count, data, alignment);
        for (uint32_t i = 0; i < count; ++i)
        {
            T value = data[i];
            TransferBasicData(value);
        }
        PopBlock();
        ShareIdenticalBlock(reference, alignment);
    }

private:
    struct Block
    {
        uint32_t start;  // offset of the block in the buffer
        uint32_t cursor; // write position inside the block
        const void* source;
        uint32_t size;
    };

    dynamic_array<uint8_t>& m_Output; // not owned
    int m_TargetPlatform;             // kTargetPlatformNone when none
    bool m_StartBlock;                // the next structure starts a new block
    bool m_ShareIdenticalBlocks;
    bool m_Use64BitOffsets;
    bool m_Swap;
    dynamic_array<Block> m_BlockStack;
};
