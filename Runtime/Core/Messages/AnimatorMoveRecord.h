#pragma once
#include "Runtime/Core/Math/Quaternion.h"
#include "Runtime/Core/Math/Vector3.h"

// What an animator hands to the bodies of its game object when it applies
// root motion (message parameter type 100006). The first body that takes it
// over sets `applied`, so the motion is applied once.
struct AnimatorMoveRecord
{
    Vector3f deltaPosition;
    Quaternionf targetRotation;
    float gravityWeight; // 1: gravity keeps its full pull on the vertical motion
    bool applied;
};
