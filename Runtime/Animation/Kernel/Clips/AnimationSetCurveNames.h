#pragma once
#include <cstdint>

namespace trovel
{
// The Animator's own curves: root and motion components, goal components
// and muscles, each named once. Index layout: 0-6 motion, 7-13 root, 14-41
// the four goals (7 each), 42-93 body muscles, 94-113 left-hand and 114-133
// right-hand finger muscles.
enum
{
    kAnimationSetCurveCount = 134,
    kFirstMotionCurve = 0,
    kFirstRootCurve = 7,
    kFirstGoalCurve = 14,
    kFirstBodyMuscleCurve = 42,
    kFirstLeftHandMuscleCurve = 94,
    kFirstRightHandMuscleCurve = 114
};

// The name of curve `index`; "" outside 0-133.
const char* GetAnimationSetCurveName(int32_t index);
// The curve whose name has this CRC32 ID; -1 for none.
int32_t FindAnimationSetCurveIndex(uint32_t id);
}
