/*
 * Stateless light maths: the curve takes a squared ratio, so callers need no square root.
 */
#include "Runtime/Camera/LightAttenuation.h"

float GetLightImportanceBias(int renderMode)
{
    if (renderMode == 1)
        return kImportantLightBias;
    if (renderMode == 2)
        return -kImportantLightBias;
    return 0.0f;
}

float GetLightQuadraticAttenuation(float range)
{
    return 25.0f / (range * range);
}

float LightAttenuation(float t)
{
    // Both computed in single precision: t0 is 0.64000005, not 0.64.
    const float kFadeStart = 0.8f * 0.8f;
    const float a = 1.0f / (1.0f + 25.0f * t);
    if (t < kFadeStart)
        return a;
    if (t > 1.0f)
        return 0.0f;
    // The factor falls from 1 at kFadeStart to 0 at t = 1; at t = 0.82 it is about 0.5.
    return a * ((t - kFadeStart) / (kFadeStart - 1.0f) + 1.0f);
}
