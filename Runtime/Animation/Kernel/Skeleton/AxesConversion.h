#pragma once
#include "Runtime/Animation/Kernel/Shared/KernelMath.h"

namespace trovel
{
struct Axes;

// Local rotation of a joint to its three muscle values (x twist, y, z) and
// back, through the joint frame's parameterisation and limits.
float4 AxesToMuscles(const Axes& axes, const float4& q);
float4 AxesFromMuscles(const Axes& axes, const float4& muscles);

// The joint-frame rotation of three muscle values with the roll applied
// before the two swings, whatever the frame's parameterisation.
float4 AxesZYRoll(const Axes& axes, const float4& muscles);
// The world rotation `q` of a bone whose parent's is `parentQ`, with its
// roll about its own axis taken out and its swing kept within the limits.
float4 AxesZYPostQ(const Axes& axes, const float4& parentQ, const float4& q);

// Angle <-> muscle value through one axis's limits.
float AngleToMuscle(float angle, float limitMin, float limitMax);
float MuscleToAngle(float muscle, float limitMin, float limitMax);
}
