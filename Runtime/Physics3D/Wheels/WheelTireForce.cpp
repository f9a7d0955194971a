/*
 * Turns one wheel's slip and load into tire force: each slip magnitude is looked up on its own
 * curve, its sign is restored, the pair is limited by a friction ellipse, and the stiffnesses
 * scale it last. Nothing is kept between calls.
 */
#include "Runtime/Physics3D/Wheels/WheelTireForce.h"

#include <cmath>

float EvaluateWheelFrictionCurve(const WheelFrictionCurve& curve, float slip)
{
    if (slip < curve.extremumSlip)
    {
        // For slip >= 0 the divisor is positive here. The cubic reaches 1 at t = 1 with zero
        // slope, so it joins the next piece without a kink; t = 0.5 gives 0.625 of the extremum.
        const float t = slip / curve.extremumSlip;
        return curve.extremumValue * (t + t * t - t * t * t);
    }
    if (slip < curve.asymptoteSlip)
    {
        const float u = (slip - curve.extremumSlip) / (curve.asymptoteSlip - curve.extremumSlip);
        return curve.extremumValue + (curve.asymptoteValue - curve.extremumValue) * (3.0f * u * u - 2.0f * u * u * u);
    }
    return curve.asymptoteValue;
}

void WheelTireForce(const void* data, float, float longSlip, float latSlip, float, float, float wheelRadius, float, float, float,
                    float tireLoad, float, float, float& wheelTorque, float& longForce, float& latForce, float& alignMoment)
{
    // Zeroed before the checks so that an early return means no force; alignMoment stays 0
    // throughout.
    wheelTorque = longForce = latForce = alignMoment = 0.0f;
    if (data == nullptr || !std::isfinite(longSlip) || !std::isfinite(latSlip) || !std::isfinite(tireLoad))
        return;
    const WheelFrictionCurve* curves = static_cast<const WheelFrictionCurve*>(data);
    const WheelFrictionCurve& forward = curves[0];
    const WheelFrictionCurve& sideways = curves[1];
    const float l = (longSlip >= 0.0f ? 1.0f : -1.0f) * EvaluateWheelFrictionCurve(forward, std::fabs(longSlip));
    const float a = (latSlip >= 0.0f ? 1.0f : -1.0f) * EvaluateWheelFrictionCurve(sideways, std::fabs(latSlip));
    float longitudinal = l * tireLoad;
    float lateral = -a * tireLoad;
    // The friction ellipse has the two extremum values as axes; a curve
    // whose extremum is 0 has no axis to divide by and adds nothing.
    float k = 0.0f;
    if (forward.extremumValue != 0.0f)
        k += (l / forward.extremumValue) * (l / forward.extremumValue);
    if (sideways.extremumValue != 0.0f)
        k += (a / sideways.extremumValue) * (a / sideways.extremumValue);
    if (k > 1.0f)
    {
        // With both curves at their extremum k is 2, so each force shrinks to about 0.71. One
        // shared factor keeps the force direction.
        const float scale = 1.0f / std::sqrt(k);
        longitudinal *= scale;
        lateral *= scale;
    }
    longForce = longitudinal * forward.stiffness;
    latForce = lateral * sideways.stiffness;
    // The ground's reaction on the wheel, hence opposite in sign to longForce.
    wheelTorque = -longForce * wheelRadius;
    // Curves from files may still hold NaN; nothing of it reaches the vehicle.
    if (!std::isfinite(longForce) || !std::isfinite(latForce) || !std::isfinite(wheelTorque))
        wheelTorque = longForce = latForce = 0.0f;
}
