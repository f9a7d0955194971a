#pragma once

const float kPI = 3.14159265358979323846f;
const float kTwoPI = 6.28318530717958647692f;
const float kHalfPI = 1.57079632679489661923f;
// Degree conversions used by the Euler-angle accessors: one float step above the float
// nearest to pi/180 (0x3C8EFA36) and one step below the float nearest to 180/pi
// (0x42652EE0). Stored values and script results depend on these exact bits.
const float kDeg2Rad = 0x1.1df46cp-6f;
const float kRad2Deg = 0x1.ca5dcp+5f;

inline float Deg2Rad(float degrees) { return degrees * kDeg2Rad; }
inline float Rad2Deg(float radians) { return radians * kRad2Deg; }
