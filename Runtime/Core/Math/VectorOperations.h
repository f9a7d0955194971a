#pragma once
#include "Runtime/Core/Math/Vector3.h"

// A unit vector perpendicular to the unit vector n.
Vector3f OrthoNormalVector(const Vector3f& n);
// Normalises normal ((1, 0, 0) when it is too short) and makes tangent a unit vector
// perpendicular to it.
void OrthoNormalize(Vector3f& normal, Vector3f& tangent);
Vector3f MoveTowards(const Vector3f& current, const Vector3f& target, float maxDistance);
// Turns current towards target by at most maxAngle radians and changes its length by at
// most maxMagnitudeDelta.
Vector3f RotateTowards(const Vector3f& current, const Vector3f& target, float maxAngle, float maxMagnitudeDelta);
// Spherical interpolation of direction with linear interpolation of length; t is not clamped.
Vector3f SlerpVector3(const Vector3f& a, const Vector3f& b, float t);

// Normalisation that scales by the largest component first, so vectors near the float
// limits neither overflow nor underflow. Components within 0.00001 of zero count as zero;
// the zero vector gives (0, 1, 0) with an inverse length of 0.
Vector3f NormalizeRobust(const Vector3f& v, float& invLength);
Vector3f NormalizeRobustDetailed(const Vector3f& v, float& scale, float& leaderMagnitude);
