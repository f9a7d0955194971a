#pragma once
#include "Runtime/Animation/Kernel/KernelMath.h"

namespace trovel
{
struct Axes;

// Local rotation of a joint to its three muscle values (x twist, y, z) and
// back, through the joint frame's parameterisation and limits.
float4 AxesToMuscles(const Axes& axes, const float4& q);
float4 AxesFromMuscles(const Axes& axes, const float4& muscles);

// Angle <-> muscle value through one axis's limits.
float AngleToMuscle(float angle, float limitMin, float limitMax);
float MuscleToAngle(float muscle, float limitMin, float limitMax);
}
