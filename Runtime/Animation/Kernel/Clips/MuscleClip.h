#pragma once
#include <cstddef>
#include <cstdint>
#include "Runtime/Animation/Kernel/Human/HumanPose.h"
#include "Runtime/Animation/Kernel/Shared/KernelMath.h"
#include "Runtime/Animation/Kernel/Shared/OffsetPtr.h"

namespace trovel
{
namespace memory { class Allocator; }
struct Clip;

// A curve's value at the clip's start and stop.
struct ValueDelta
{
    float m_Start;
    float m_Stop;
};
static_assert(sizeof(ValueDelta) == 8, "two floats");

enum { kClipMuscleIndexCount = 134 }; // one slot per fixed Animator curve name

// The Animator's form of a clip: one relocatable blob that the kernel samples
// in place. Only ever read from a file; nothing builds one from curves.
// Curves are numbered streamed, dense, then constant; m_IndexArray and
// m_ValueArrayDelta use that numbering.
struct alignas(16) ClipMuscleConstant
{
    HumanPose m_DeltaPose;
    xform m_StartX;
    xform m_LeftFootStartX;
    xform m_RightFootStartX;
    float4 m_AverageSpeed;
    OffsetPtr<Clip> m_Clip; // null until read or written
    float m_StartTime;
    float m_StopTime;
    float m_OrientationOffsetY;
    float m_Level;
    float m_CycleOffset;
    float m_AverageAngularSpeed;
    int32_t m_IndexArray[kClipMuscleIndexCount]; // curve index per slot, -1 for none
    uint32_t m_ValueArrayDeltaCount;
    OffsetPtr<ValueDelta> m_ValueArrayDelta;
    bool m_Mirror;
    bool m_LoopTime;
    bool m_LoopBlend;
    bool m_LoopBlendOrientation;
    bool m_LoopBlendPositionY;
    bool m_LoopBlendPositionXZ;
    bool m_KeepOriginalOrientation;
    bool m_KeepOriginalPositionY;
    bool m_KeepOriginalPositionXZ;
    bool m_HeightFromFeet;

    ClipMuscleConstant(); // the defaults of a new blob; holds offsets, so never copied
    ClipMuscleConstant(const ClipMuscleConstant&) = delete;
    ClipMuscleConstant& operator=(const ClipMuscleConstant&) = delete;
};

// A default blob (16-byte aligned) from `alloc`; null when the allocator has nothing left.
ClipMuscleConstant* CreateClipMuscleConstant(memory::Allocator& alloc);
// A zeroed Clip from `alloc`; null when the allocator has nothing left.
Clip* CreateEmptyClip(memory::Allocator& alloc);

// Bytes the blob and everything it points to take in memory, alignment gaps
// included; what a reader reserves to lay it out again in one block.
size_t GetClipMuscleConstantSize(const ClipMuscleConstant* constant);
}
