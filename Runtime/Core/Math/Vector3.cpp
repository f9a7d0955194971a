/*
 * Defines the shared Vector3f constants; constexpr construction from constant values makes them
 * ready before dynamic static constructors in other files run.
 */
#include "Runtime/Core/Math/Vector3.h"
#include <limits>

const Vector3f Vector3f::zero(0.0f, 0.0f, 0.0f);
const Vector3f Vector3f::one(1.0f, 1.0f, 1.0f);
const Vector3f Vector3f::xAxis(1.0f, 0.0f, 0.0f);
const Vector3f Vector3f::yAxis(0.0f, 1.0f, 0.0f);
const Vector3f Vector3f::zAxis(0.0f, 0.0f, 1.0f);
const Vector3f Vector3f::infinityVec(std::numeric_limits<float>::infinity(), std::numeric_limits<float>::infinity(),
                                     std::numeric_limits<float>::infinity());
