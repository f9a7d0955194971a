/*
 * Finds how far a frame lies past the last fixed step and blends two body poses by that fraction.
 */
#include "Runtime/PhysicsBodies/BodyWriteBack.h"

namespace
{
float ClampToUnit(float t) { return t < 0.0f ? 0.0f : (t > 1.0f ? 1.0f : t); }
}

float BodyInterpolationFraction(double frameTime, double lastFixedTime, float fixedDeltaTime)
{
    // Written negated so that NaN also yields 1, the latest pose.
    if (!(fixedDeltaTime > 0.0f))
        return 1.0f;
    // 0.01 s into a 0.02 s step gives 0.5.
    return ClampToUnit(static_cast<float>((frameTime - lastFixedTime) / static_cast<double>(fixedDeltaTime)));
}

void BlendBodyPose(const Vector3f& previousPosition, const Quaternionf& previousRotation, const Vector3f& latestPosition,
                   const Quaternionf& latestRotation, float t, Vector3f& position, Quaternionf& rotation)
{
    const float s = ClampToUnit(t);
    position = previousPosition * (1.0f - s) + latestPosition * s;
    rotation = Slerp(previousRotation, latestRotation, s);
}
