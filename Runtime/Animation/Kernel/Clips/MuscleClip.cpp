/*
 * Creates default muscle-clip blobs and empty clips from an allocator, and measures the memory a
 * filled blob spans. The measurement walks from the blob to its deltas, then through the clip to
 * its curve data and binding, carrying one running total from piece to piece.
 */
#include "Runtime/Animation/Kernel/Clips/MuscleClip.h"

#include <algorithm>
#include "Runtime/Animation/Kernel/Clips/Clip.h"
#include "Runtime/Animation/Kernel/Shared/TrovelAllocator.h"
#include "Runtime/Animation/Kernel/Clips/ValueArray.h"

namespace trovel
{
ClipMuscleConstant::ClipMuscleConstant()
    : m_StartTime(0.0f), m_StopTime(1.0f), m_OrientationOffsetY(0.0f), m_Level(0.0f), m_CycleOffset(0.0f),
      m_AverageAngularSpeed(0.0f), m_ValueArrayDeltaCount(0), m_Mirror(false), m_LoopTime(false), m_LoopBlend(false),
      m_LoopBlendOrientation(false), m_LoopBlendPositionY(false), m_LoopBlendPositionXZ(false),
      m_KeepOriginalOrientation(false), m_KeepOriginalPositionY(true), m_KeepOriginalPositionXZ(false),
      m_HeightFromFeet(false)
{
    // Zero is a real curve index, so an unused slot needs -1.
    std::fill(m_IndexArray, m_IndexArray + kClipMuscleIndexCount, -1);
}

ClipMuscleConstant* CreateClipMuscleConstant(memory::Allocator& alloc)
{
    return alloc.Construct<ClipMuscleConstant>(16);
}

Clip* CreateEmptyClip(memory::Allocator& alloc)
{
    return alloc.Construct<Clip>(); // value-initialised: every count and offset zero
}

namespace
{
// Rounds the total up to the alignment, which must be a power of two, then adds the bytes: total
// 10, bytes 8, alignment 4 gives 12 + 8 = 20.
size_t AddAlignedBytes(size_t total, size_t bytes, size_t alignment)
{
    return ((total + alignment - 1) & ~(alignment - 1)) + bytes;
}
}

size_t GetClipMuscleConstantSize(const ClipMuscleConstant* constant)
{
    if (constant == nullptr)
        return 0;
    // Inline members such as the index array are already inside this size; only pointed-to data is
    // added below.
    size_t total = sizeof(ClipMuscleConstant);
    total = AddAlignedBytes(total, constant->m_ValueArrayDeltaCount * sizeof(ValueDelta), 4);
    const Clip* clip = constant->m_Clip.Get();
    if (clip != nullptr)
    {
        total = AddAlignedBytes(total, sizeof(Clip), alignof(Clip));
        total = AddAlignedBytes(total, clip->m_StreamedClip.dataSize * sizeof(uint32_t), 4);
        total = AddAlignedBytes(total, clip->m_DenseClip.m_SampleArraySize * sizeof(float), 4);
        total = AddAlignedBytes(total, clip->m_ConstantClip.dataSize * sizeof(float), 4);
        const ValueArrayConstant* binding = clip->m_Binding.Get();
        if (binding != nullptr)
        {
            total = AddAlignedBytes(total, sizeof(ValueArrayConstant), alignof(ValueArrayConstant));
            total = AddAlignedBytes(total, binding->m_Count * sizeof(ValueConstant), 4);
        }
    }
    return total;
}
}
