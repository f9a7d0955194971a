/*
 * Checks the tyre force calculation by running WheelTireForce on hand-picked curves and slips and
 * comparing the results with values worked out by hand. Tire fixes the remaining arguments and
 * gathers the outputs. Curve pairs go forward first, sideways second. An expected force is load
 * times curve value times stiffness, cut down when the two curves together leave the friction
 * ellipse.
 */
#include <cmath>
#include <gtest/gtest.h>
#include <limits>

#include "Runtime/Physics3D/Wheels/WheelTireForce.h"

namespace wheel_tire_force_tests
{
// The wheel collider's default curves: forward, then sideways.
const WheelFrictionCurve kForward = {0.4f, 1.0f, 0.8f, 0.5f, 1.0f};
// Both curves list extremum slip, extremum value, asymptote slip, asymptote value and stiffness,
// in that order.
const WheelFrictionCurve kSideways = {0.2f, 1.0f, 0.5f, 0.75f, 1.0f};

struct TireResult
{
    float torque;
    float longForce;
    float latForce;
    float align;
};

TireResult Tire(const WheelFrictionCurve (&curves)[2], float longSlip, float latSlip, float load = 1000.0f, float radius = 0.5f)
{
    // Starts at 7, a value no test expects, so an output left unwritten fails the checks for 0.
    TireResult r = {7.0f, 7.0f, 7.0f, 7.0f};
    WheelTireForce(curves, 0.3f, longSlip, latSlip, 0.1f, 12.0f, radius, 1.0f / radius, 900.0f, 1.1f, load, 9.81f, 1.0f / 9.81f,
                   r.torque, r.longForce, r.latForce, r.align);
    return r;
}

TEST(WheelTireForce, TheCurveRisesToItsExtremumThenEasesToItsAsymptote)
{
    // Slip 0.2 is halfway to the extremum yet gives 0.625, above a straight line's 0.5. Slip 0.6
    // is halfway down from 1 to 0.5, hence 0.75.
    const struct
    {
        float slip;
        float value;
    } cases[] = {{0.0f, 0.0f}, {0.2f, 0.625f}, {0.4f, 1.0f}, {0.6f, 0.75f}, {0.8f, 0.5f}, {1.0f, 0.5f}, {50.0f, 0.5f}};
    for (const auto& c : cases)
        EXPECT_NEAR(c.value, EvaluateWheelFrictionCurve(kForward, c.slip), 1e-6f) << c.slip;
}

TEST(WheelTireForce, ForcesFollowTheSlipSignsLoadAndStiffness)
{
    const WheelFrictionCurve curves[2] = {kForward, kSideways};
    TireResult r = Tire(curves, 0.2f, 0.0f);
    EXPECT_NEAR(625.0f, r.longForce, 1e-3f);
    EXPECT_FLOAT_EQ(0.0f, r.latForce);
    EXPECT_NEAR(-312.5f, r.torque, 1e-3f) << "minus the longitudinal force times the radius";
    EXPECT_FLOAT_EQ(0.0f, r.align);
    // Sideways slip 0.1 is half of its extremum slip 0.2, so it also yields 0.625. The two squares
    // sum to 0.78, below 1, so neither force is scaled.
    r = Tire(curves, -0.2f, 0.1f);
    EXPECT_NEAR(-625.0f, r.longForce, 1e-3f);
    EXPECT_NEAR(-625.0f, r.latForce, 1e-3f) << "lateral force opposes the lateral slip";
    const WheelFrictionCurve stiff[2] = {{0.4f, 1.0f, 0.8f, 0.5f, 2.0f}, {0.2f, 1.0f, 0.5f, 0.75f, 0.0f}};
    r = Tire(stiff, 0.2f, 0.1f);
    EXPECT_NEAR(1250.0f, r.longForce, 1e-3f);
    EXPECT_FLOAT_EQ(0.0f, r.latForce) << "no stiffness, no force";
}

TEST(WheelTireForce, SaturatingBothCurvesScalesBothForcesOntoTheEllipse)
{
    const WheelFrictionCurve curves[2] = {kForward, kSideways};
    // Both slips sit at their extremum, so the squared ratios sum to 2 and each force of 1000 is
    // divided by the root of 2, giving about 707.
    const TireResult r = Tire(curves, 0.4f, 0.2f);
    const float root2 = std::sqrt(2.0f);
    EXPECT_NEAR(1000.0f / root2, r.longForce, 1e-2f);
    EXPECT_NEAR(-1000.0f / root2, r.latForce, 1e-2f);
}

TEST(WheelTireForce, AZeroExtremumOrNonFiniteInputNeverGivesNaN)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const WheelFrictionCurve flat[2] = {{0.4f, 0.0f, 0.8f, 0.0f, 1.0f}, kSideways};
    TireResult r = Tire(flat, 0.3f, 0.6f);
    EXPECT_FLOAT_EQ(0.0f, r.longForce);
    EXPECT_TRUE(std::isfinite(r.latForce));
    EXPECT_NEAR(-750.0f, r.latForce, 1e-2f) << "the other curve alone decides the ellipse";
    // An extremum of 0 under a non-zero asymptote: its term is left out of the
    // ellipse instead of dividing by zero and wiping out both forces.
    const WheelFrictionCurve risingTail[2] = {{0.4f, 0.0f, 0.8f, 0.5f, 1.0f}, kSideways};
    r = Tire(risingTail, 1.0f, 0.6f);
    EXPECT_NEAR(500.0f, r.longForce, 1e-2f);
    EXPECT_NEAR(-750.0f, r.latForce, 1e-2f);
    const WheelFrictionCurve zeroSlip[2] = {{0.0f, 1.0f, 0.0f, 0.5f, 1.0f}, kSideways};
    r = Tire(zeroSlip, 0.3f, 0.0f);
    EXPECT_NEAR(500.0f, r.longForce, 1e-3f) << "a zero extremum slip goes straight to the asymptote";
    const WheelFrictionCurve broken[2] = {{nan, nan, nan, nan, nan}, kSideways};
    const struct
    {
        // A pointer to the whole array keeps the length 2 in the type, which Tire's reference
        // parameter requires.
        const WheelFrictionCurve (*curves)[2];
        float longSlip;
        float latSlip;
        float load;
    } cases[] = {{&broken, 0.1f, 0.1f, 1000.0f}, {&flat, nan, 0.1f, 1000.0f}, {&flat, 0.1f, 0.1f, nan},
                 {&flat, std::numeric_limits<float>::infinity(), 0.0f, 1000.0f}};
    for (const auto& c : cases)
    {
        r = Tire(*c.curves, c.longSlip, c.latSlip, c.load);
        EXPECT_TRUE(std::isfinite(r.longForce) && std::isfinite(r.latForce) && std::isfinite(r.torque));
    }
}
}
