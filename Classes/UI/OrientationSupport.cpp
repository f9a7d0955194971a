/*
 * Does the arithmetic for turning content between interface orientations. Each code maps to an
 * angle, a change of orientation is the difference of two angles, and lookup tables turn a content
 * orientation by that difference. OrvixView chains the last two functions on every rotation.
 */
#include "Classes/UI/OrientationSupport.h"

#include <cmath>

#include "Runtime/Core/Logging/LogAssert.h"

int ConvertToIosScreenOrientation(int orientation)
{
    return orientation > 4 ? 1 : orientation;
}

int ConvertToOrvixScreenOrientation(int orientation)
{
    return orientation > 4 ? 1 : orientation;
}

CGAffineTransform TransformForOrientation(int orientation)
{
    float angle = 0.0f;
    switch (orientation)
    {
    case 2: angle = static_cast<float>(M_PI); break;
    case 3: angle = static_cast<float>(M_PI_2); break;
    case 4: angle = static_cast<float>(-M_PI_2); break;
    default: break;
    }
    return CGAffineTransformMakeRotation(angle);
}

CGAffineTransform TransformBetweenOrientations(int from, int to)
{
    // Rotations commute: the inverse of from's followed by to's is one
    // rotation by the difference of their angles.
    const CGAffineTransform f = TransformForOrientation(from);
    const CGAffineTransform t = TransformForOrientation(to);
    // From 2 to 4 the difference is -90 - 180 = -270 degrees, the same rotation as 90.
    return CGAffineTransformMakeRotation(std::atan2(t.b, t.a) - std::atan2(f.b, f.a));
}

int OrientationAfterTransform(int orientation, const CGAffineTransform& transform)
{
    // atan2 folds the angle into -180 to 180, and rounding absorbs float error. A half turn can
    // come out with either sign, hence both cases below.
    const int degrees = static_cast<int>(std::lround(std::atan2(transform.b, transform.a) * 57.29577951308232));
    if (degrees == 0)
        return orientation;
    if (orientation < 1 || orientation > 4)
    {
        PrintConsoleLog("rotation unhandled: %d\n", degrees);
        return orientation;
    }
    // Indexed by orientation - 1. A quarter turn takes 1 to 3, 3 to 2, 2 to 4 and 4 to 1; the
    // second table is its inverse.
    static const int kQuarterTurn[4] = {3, 4, 2, 1};
    static const int kQuarterTurnBack[4] = {4, 3, 1, 2};
    static const int kHalfTurn[4] = {2, 1, 4, 3};
    switch (degrees)
    {
    case 90: return kQuarterTurn[orientation - 1];
    case -90: return kQuarterTurnBack[orientation - 1];
    case 180:
    case -180: return kHalfTurn[orientation - 1];
    default:
        ErrorString("rotDeg == 0 || rotDeg == 90 || rotDeg == -90 || rotDeg == 180 || rotDeg == -180");
        return orientation;
    }
}
