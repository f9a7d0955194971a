#pragma once
#include "Runtime/Core/Math/Quaternion.h"
#include "Runtime/Core/Math/Vector3.h"

// What the 2D and 3D physics share when they move transforms to their
// bodies' poses: the switches that tell the transform-change handlers to
// stand aside while the physics writes, and the interpolation between the
// last two fixed steps.

// The handlers of colliders (transform) and bodies (body) read these and
// return while they are off.
struct TransformMessageSwitches
{
    bool transform = true;
    bool body = true;
};

// Turns the switches off for a write-back and back on when it ends.
class ScopedBodyWriteBack
{
public:
    // `bodiesToo`: the bodies' own handlers stand aside as well (interpolation).
    ScopedBodyWriteBack(TransformMessageSwitches& switches, bool bodiesToo) : m_Switches(switches), m_BodiesToo(bodiesToo)
    {
        m_Switches.transform = false;
        if (m_BodiesToo)
            m_Switches.body = false;
    }
    ~ScopedBodyWriteBack()
    {
        m_Switches.transform = true;
        if (m_BodiesToo)
            m_Switches.body = true;
    }
    ScopedBodyWriteBack(const ScopedBodyWriteBack&) = delete;
    ScopedBodyWriteBack& operator=(const ScopedBodyWriteBack&) = delete;

private:
    TransformMessageSwitches& m_Switches;
    bool m_BodiesToo;
};

// How far the frame is between the last fixed step and the next, in [0, 1];
// 1 without a positive step. The clocks are subtracted in double: after hours
// of play a float difference loses a tenth of a step.
float BodyInterpolationFraction(double frameTime, double lastFixedTime, float fixedDeltaTime);

// The pose at fraction t (clamped to [0, 1]) from the previous to the latest.
void BlendBodyPose(const Vector3f& previousPosition, const Quaternionf& previousRotation, const Vector3f& latestPosition,
                   const Quaternionf& latestRotation, float t, Vector3f& position, Quaternionf& rotation);
