#pragma once
#include "Runtime/Core/Math/AnimationCurve.h"

class AnimationClip;

// Key and slope tools for the clip curves of every kind, and the cutting and
// merging that build legacy clips from parts of others. Every change resets
// the curve's evaluation caches. Main thread.

// Both slopes of key `index` from its neighbours (open curve): the first and
// last key take their one segment's slope; a middle key takes
// (1 + bias) / 2 of the incoming plus (1 - bias) / 2 of the outgoing slope,
// a segment of 1e-5 s or less counting as flat. Nothing with fewer than two keys.
void ComputeKeySlope(AnimationCurve& curve, int index, float bias);
void ComputeKeySlope(AnimationCurveVec3& curve, int index, float bias);
void ComputeKeySlope(AnimationCurveQuat& curve, int index, float bias);
// The same for a looping curve whose last key repeats the first: key 0's
// previous key is the last but one, the last key's next is key 1.
void ComputeLoopKeySlope(AnimationCurve& curve, int index, float bias);
void ComputeLoopKeySlope(AnimationCurveVec3& curve, int index, float bias);
void ComputeLoopKeySlope(AnimationCurveQuat& curve, int index, float bias);

// Walks the keys from the first, flipping each whose value lies in the other
// hemisphere from the one before it (the last key's value seeds the walk),
// then recomputes every key's slopes.
void EnsureQuaternionContinuity(AnimationCurveQuat& curve);
// Brings the last key into the hemisphere of the one before it and gives it
// looping slopes.
void AlignLastQuaternionKey(AnimationCurveQuat& curve);

// The Hermite value and slope of the segment (left, right) at `time`; before
// or after the segment, the nearer key's value with zero slopes. Stepped
// segments hold the left value with infinite slopes.
Keyframe InterpolateKey(const Keyframe& left, const Keyframe& right, float time);
Vector3Keyframe InterpolateKey(const Vector3Keyframe& left, const Vector3Keyframe& right, float time);
QuaternionKeyframe InterpolateKey(const QuaternionKeyframe& left, const QuaternionKeyframe& right, float time);

// The key nearest to `time` (ties go to the earlier key); -1 when empty.
int FindNearestKey(const AnimationCurve& curve, float time);
int FindNearestKey(const AnimationCurveVec3& curve, float time);
int FindNearestKey(const AnimationCurveQuat& curve, float time);

// The part of `curve` between begin and end (clamped to its keys; ends within
// 0.001 of a key snap to it), moved so that `begin` lands at 0. False, and
// `output` untouched, for an empty curve or a range of 0.001 or less.
[[nodiscard]] bool ExtractCurveRange(AnimationCurve& curve, AnimationCurve& output, float begin, float end);
[[nodiscard]] bool ExtractCurveRange(AnimationCurveVec3& curve, AnimationCurveVec3& output, float begin, float end);
[[nodiscard]] bool ExtractCurveRange(AnimationCurveQuat& curve, AnimationCurveQuat& output, float begin, float end);

// Closes a curve into a loop: a key at `time` repeating the first key, then
// looping slopes for the first and last key.
void AddLoopKey(AnimationCurve& curve, float time);
void AddLoopKey(AnimationCurveVec3& curve, float time);
void AddLoopKey(AnimationCurveQuat& curve, float time);

// Fills the destination's rotation, position, scale and float curve lists
// with the source's curves cut to [min(a, b), max(a, b)] seconds and moved to
// start at 0, each closed into a loop one source frame later when asked.
// Curves with nothing in the range are left out.
void CopyAnimationClipRange(AnimationClip& source, AnimationClip& destination, float a, float b, bool addLoopFrame);

// Makes one component (x 0, y 1, z 2, w 3) of `target` follow `component`,
// keeping the others: the target gains a key at every key time of the float
// curve it lacks. Component 0 also takes the float curve's wrap modes.
void SetCurveComponent(const AnimationCurve& component, int index, AnimationCurveVec3& target);
void SetCurveComponent(const AnimationCurve& component, int index, AnimationCurveQuat& target);
