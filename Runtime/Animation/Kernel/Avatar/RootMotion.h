#pragma once
#include <cstdint>
#include "Runtime/Animation/Kernel/Shared/KernelMath.h"

// Clip time mapping, the well-known curve groups of a muscle clip, the
// conversions between a motion step and velocities, and generic root motion.
namespace trovel
{
struct ClipMuscleConstant;
struct ClipMemory;
struct HumanPose;
struct ValueDelta;
struct RootMotionRecord; // AvatarRecords.h

// What the layer pass knows of one clip of a state.
struct ClipMotionParams
{
    float time;         // normalized time of the state now
    float previousTime; // and at the previous evaluation
    int32_t targetIndex; // 0 motion, 1 root, 2-5 goals 0-3
    float targetTime;   // normalized
    float speed;        // negative plays the clip backwards
    bool mirror;
    float cycleOffset;  // added to the clip's own

    ClipMotionParams()
        : time(0.0f), previousTime(0.0f), targetIndex(0), targetTime(1.0f), speed(1.0f), mirror(false), cycleOffset(0.0f)
    {
    }
};

// Clip time (seconds) of a normalized time; writes the wrapped normalized
// time and the whole cycles of time + cycleOffset.
float ComputeClipTime(float time, float startTime, float stopTime, float cycleOffset, bool loop, bool reverse,
                      float& normalizedTime, float& wholeCycles);

void SampleMotionX(xform& out, const ClipMuscleConstant* constant, float time, ClipMemory* memory);
void SampleRootX(xform& out, const ClipMuscleConstant* constant, float time, ClipMemory* memory);
void SampleGoalX(xform& out, const ClipMuscleConstant* constant, float time, ClipMemory* memory, int32_t goalIndex);
void GetMotionStartX(xform& out, const ClipMuscleConstant* constant);
void GetMotionStopX(xform& out, const ClipMuscleConstant* constant);
void GetRootStartX(xform& out, const ClipMuscleConstant* constant);
void GetRootStopX(xform& out, const ClipMuscleConstant* constant);
bool HasMotionCurves(const ClipMuscleConstant* constant);
bool HasRootCurves(const ClipMuscleConstant* constant);
uint32_t ClipCurveCount(const ClipMuscleConstant* constant);
// Pose of the clip's sampled values, one float per curve index.
void ValuesToHumanPose(const ClipMuscleConstant* constant, const float* values, HumanPose& pose);
void DeltaStartToHumanPose(const ClipMuscleConstant* constant, const ValueDelta* deltas, HumanPose& pose);
void SamplePrevMotion(const ClipMuscleConstant* constant, const ClipMotionParams& params, RootMotionRecord& record,
                      ClipMemory* memory);

float4 GetDeltaTranslation(const RootMotionRecord& record);
float4 GetDeltaRotation(const RootMotionRecord& record);
void GetDeltaX(xform& out, const RootMotionRecord& record);
void SetVelocityFromTranslation(RootMotionRecord& record, const float4& displacement);
void SetAngularVelocityFromRotation(RootMotionRecord& record, const float4& rotation);
void SetVelocitiesFromDeltaX(RootMotionRecord& record, const xform& delta);
// x composed with itself n times; identity for n < 1.
void XformPower(xform& out, const xform& x, int32_t n);
// The step from previous to current across `wraps` loop boundaries of a clip
// whose motion runs from start to stop.
void ComputeLoopedDelta(xform& out, const xform& current, const xform& previous, const xform& start, const xform& stop,
                        int32_t wraps);

// One clip's root motion on a generic layer.
void ComputeGenericRootMotion(const ClipMuscleConstant* constant, const ClipMotionParams& params,
                              RootMotionRecord& record, ClipMemory* memory);

// One clip's pose and root motion on a human layer, from its sampled
// `values` (one float per curve). The pose's body root and goals come out
// relative to the clip's motion; `record` holds the previous samples that
// SamplePrevMotion left, and its previous feet come out relative to the
// previous motion.
void ComputeHumanRootMotion(const ClipMuscleConstant* constant, const ClipMotionParams& params, const float* values,
                            RootMotionRecord& record, HumanPose& pose, ClipMemory* memory);
}
