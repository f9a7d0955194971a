/*
 * Edits and cuts animation curves of float, vector and quaternion keys: one set of templates does
 * the work through the Component helpers, and the overloads near the end pick the key type. Slopes
 * come from neighbouring keys, values between keys from a cubic Hermite segment.
 * CopyAnimationClipRange takes a clip's curve records through ExtractCurveRangeT and, when a loop
 * is asked for, CloseLoop, which adds the closing key before setting its slopes. Key searches are
 * linear and rely on ascending key times.
 */
#include "Runtime/Animation/Curves/CurveTools.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "Runtime/Animation/Clips/AnimationClip.h"

namespace
{
const float kFlatSegmentTime = 1e-5f;
const float kSnapDistance = 0.001f;
const float kComponentKeyDistance = 2e-6f;
const float kSmallestSegment = 1.7453293e-07f;
const float kSteepSlope = 5729578.0f;
const float kSteppedSlope = std::numeric_limits<float>::infinity();

// Component access, so that one body serves the three key kinds.
int ComponentCount(const float&) { return 1; }
int ComponentCount(const Vector3f&) { return 3; }
int ComponentCount(const Quaternionf&) { return 4; }
float& Component(float& value, int) { return value; }
float& Component(Vector3f& value, int i) { return value[i]; }
float& Component(Quaternionf& value, int i) { return value[i]; }
float Component(const float& value, int) { return value; }
float Component(const Vector3f& value, int i) { return value[i]; }
float Component(const Quaternionf& value, int i) { return value[i]; }

// Slope between two keys, flat when they are too close in time.
float SafeDivide(float difference, float time)
{
    return std::fabs(time) <= kFlatSegmentTime ? 0.0f : difference / time;
}

template<class T>
void SetBothSlopes(KeyframeTpl<T>& key, int component, float slope)
{
    Component(key.inSlope, component) = slope;
    Component(key.outSlope, component) = slope;
}

template<class T>
void ComputeSlopeFrom(AnimationCurveTpl<T>& curve, int index, int previous, int next, float bias, bool safeEnds)
{
    const KeyframeTpl<T> prev = curve.GetKey(previous);
    const KeyframeTpl<T> after = curve.GetKey(next);
    KeyframeTpl<T>& key = curve.GetKey(index);
    for (int c = 0; c < ComponentCount(key.value); ++c)
    {
        const float v = Component(key.value, c);
        float slope;
        // An open end is its own neighbour on one side, which the weighted mean below would count
        // as 0: a first segment of slope 4 would give 2 at bias 0 instead of the full 4.
        if (!safeEnds && index == 0)
            slope = (Component(after.value, c) - v) / (after.time - key.time);
        else if (!safeEnds && index == curve.GetKeyCount() - 1)
            slope = (v - Component(prev.value, c)) / (key.time - prev.time);
        else
        {
            const float in = SafeDivide(v - Component(prev.value, c), key.time - prev.time);
            const float out = SafeDivide(Component(after.value, c) - v, after.time - key.time);
            // With 2 coming in and 4 going out, bias 0 gives 3, bias 0.5 gives 0.75 * 2 + 0.25 * 4
            // = 2.5, and bias 1 gives the incoming 2.
            slope = 0.5f * (1.0f + bias) * in + 0.5f * (1.0f - bias) * out;
        }
        SetBothSlopes(key, c, slope);
    }
    curve.InvalidateCache();
}

template<class T>
void ComputeKeySlopeT(AnimationCurveTpl<T>& curve, int index, float bias)
{
    const int count = curve.GetKeyCount();
    if (count < 2 || index < 0 || index >= count)
        return;
    const int previous = index == 0 ? 0 : index - 1;
    const int next = index == count - 1 ? count - 1 : index + 1;
    ComputeSlopeFrom(curve, index, previous, next, bias, false);
}

template<class T>
void ComputeLoopKeySlopeT(AnimationCurveTpl<T>& curve, int index, float bias)
{
    const int count = curve.GetKeyCount();
    if (count < 2 || index < 0 || index >= count)
        return;
    const int previous = index == 0 ? count - 2 : index - 1;
    const int next = index == count - 1 ? 1 : index + 1;
    // With five keys, keys 0 and 4 both use keys 3 and 1. With two keys an end is its own
    // neighbour, a time difference of 0, so the ends must go through SafeDivide.
    ComputeSlopeFrom(curve, index, previous, next, bias, true);
}

bool IsStepped(float outSlope, float inSlope) { return outSlope == kSteppedSlope || inSlope == kSteppedSlope; }

template<class T>
KeyframeTpl<T> InterpolateKeyT(const KeyframeTpl<T>& left, const KeyframeTpl<T>& right, float time, bool wholeValueSteps)
{
    KeyframeTpl<T> result;
    result.time = time;
    const float dt = right.time - left.time;
    const float u = (time - left.time) / dt;
    if (u < -1e-5f || u > 1.00001f)
    {
        result.value = u < 0.0f ? left.value : right.value;
        return result;
    }
    const float u2 = u * u, u3 = u2 * u;
    bool anyStepped = false;
    for (int c = 0; c < ComponentCount(result.value); ++c)
    {
        const float v0 = Component(left.value, c), v1 = Component(right.value, c);
        if (IsStepped(Component(left.outSlope, c), Component(right.inSlope, c)))
        {
            anyStepped = true;
            Component(result.value, c) = v0;
            SetBothSlopes(result, c, kSteppedSlope);
            continue;
        }
        // Slopes are per second while u runs from 0 to 1, so they are scaled by dt here and the
        // derivative is divided by dt again. From value 0 at 0 s to 4 at 2 s with flat slopes, 1 s
        // gives u 0.5, value 2 and slope 6 / 2 = 3.
        const float m0 = dt * Component(left.outSlope, c);
        const float m1 = dt * Component(right.inSlope, c);
        Component(result.value, c) = (2 * u3 - 3 * u2 + 1) * v0 + (u3 - 2 * u2 + u) * m0 + (3 * u2 - 2 * u3) * v1 + (u3 - u2) * m1;
        const float derivative = (6 * u2 - 6 * u) * v0 + (3 * u2 - 4 * u + 1) * m0 + (6 * u - 6 * u2) * v1 + (3 * u2 - 2 * u) * m1;
        SetBothSlopes(result, c, dt <= kSmallestSegment ? kSteepSlope : derivative / dt);
    }
    // A rotation with some components held and others moving would match neither key, so for
    // quaternions one stepped component holds all four values. The slopes of the other components
    // stay as computed.
    if (wholeValueSteps && anyStepped)
        result.value = left.value;
    return result;
}

template<class T>
int FindNearestKeyT(const AnimationCurveTpl<T>& curve, float time)
{
    const int count = curve.GetKeyCount();
    if (count == 0)
        return -1;
    // Stops at the first key at or after the time, so the nearest is that key or the one before.
    // With keys at 0, 1 and 3, time 2.5 stops at key 2, which wins with 0.5 against 1.5.
    int at = 0;
    while (at < count && curve.GetKey(at).time < time)
        ++at;
    if (at == count)
        return count - 1;
    if (at == 0)
        return 0;
    const float after = std::fabs(curve.GetKey(at).time - time);
    const float before = std::fabs(curve.GetKey(at - 1).time - time);
    return after < before ? at : at - 1;
}

// Left key of the segment holding `time`, the first or last segment outside
// the keys. Needs two keys.
template<class T>
int FindSegment(const AnimationCurveTpl<T>& curve, float time)
{
    const int last = curve.GetKeyCount() - 1;
    int left = 0;
    // A time on a key belongs to the segment starting there, except on the last key: with keys at
    // 0, 1 and 2, times 1 and 2 both give 1. Stopping at last - 1 keeps left + 1 a valid key.
    while (left < last - 1 && curve.GetKey(left + 1).time <= time)
        ++left;
    return left;
}

template<class T>
KeyframeTpl<T> InterpolateAt(const AnimationCurveTpl<T>& curve, float time)
{
    const int left = FindSegment(curve, time);
    return InterpolateKey(curve.GetKey(left), curve.GetKey(left + 1), time);
}

// The result is a start key, the source keys between and an end key. With keys at 0, 1, 2 and 3,
// cutting 0.5 to 2.5 interpolates both ends, copies keys 1 and 2, and gives times 0, 0.5, 1.5 and
// 2. Expects begin not to exceed end; CopyAnimationClipRange sorts them.
template<class T>
bool ExtractCurveRangeT(const AnimationCurveTpl<T>& curve, AnimationCurveTpl<T>& output, float begin, float end)
{
    const int count = curve.GetKeyCount();
    if (count == 0)
        return false;
    const float first = curve.GetKey(0).time, last = curve.GetKey(count - 1).time;
    const float b = begin < first ? first : std::min(begin, last);
    const float e = end < first ? first : std::min(end, last);
    // A range wholly before or after the keys clamps to one point and fails here, as does a curve
    // with one key. What passes has the two keys that InterpolateAt needs.
    if (std::fabs(b - e) <= kSnapDistance)
        return false;
    int i0 = FindNearestKeyT(curve, b), i1 = FindNearestKeyT(curve, e);
    KeyframeTpl<T> startKey, endKey;
    // From here i0 becomes the first key to copy and i1 one past the last. A snapped start key
    // moves i0 on, since startKey already holds it.
    if (std::fabs(b - curve.GetKey(i0).time) <= kSnapDistance)
        startKey = curve.GetKey(i0++);
    else
    {
        startKey = InterpolateAt(curve, b);
        if (curve.GetKey(i0).time < b)
            ++i0;
    }
    if (std::fabs(e - curve.GetKey(i1).time) <= kSnapDistance)
        endKey = curve.GetKey(i1);
    else
    {
        endKey = InterpolateAt(curve, e);
        if (curve.GetKey(i1).time < e)
            ++i1;
    }
    std::vector<KeyframeTpl<T>> keys;
    keys.reserve(static_cast<size_t>(std::max(0, i1 - i0) + 3));
    keys.push_back(startKey);
    for (int i = i0; i < i1; ++i)
        keys.push_back(curve.GetKey(i));
    keys.push_back(endKey);
    // Shifts by begin, not by the clamped b, so that curves cut together keep their timing: with
    // begin at 1 and a first key at 1.5, the result starts at 0.5.
    for (KeyframeTpl<T>& key : keys)
        key.time -= begin;
    output.Assign(keys.data(), keys.data() + keys.size());
    output.InvalidateCache();
    return true;
}

template<class T>
void AddLoopKeyT(AnimationCurveTpl<T>& curve, float time)
{
    if (curve.GetKeyCount() == 0)
        return;
    KeyframeTpl<T> key = curve.GetKey(0);
    key.time = time;
    key.inSlope = key.outSlope;
    curve.AddKey(key);
    // Both ends get slopes across the seam. The second call takes the new key to be the last, so
    // the time has to lie after the existing keys.
    ComputeLoopKeySlope(curve, 0, 0.0f);
    ComputeLoopKeySlope(curve, curve.GetKeyCount() - 1, 0.0f);
}

// Value and slopes of the float curve at `time` for one target key.
Keyframe SampleComponent(const AnimationCurve& curve, float time)
{
    const int count = curve.GetKeyCount();
    if (count == 0)
        return Keyframe(time, 0.0f);
    if (count == 1)
        return Keyframe(time, curve.GetKey(0).value);
    const int left = FindSegment(curve, time);
    const Keyframe& l = curve.GetKey(left);
    const Keyframe& r = curve.GetKey(left + 1);
    // A time on a key returns that key, because interpolation would lose a differing in or out
    // slope, and a stepped segment would give the left value even at the right key.
    if (std::fabs(time - l.time) <= kComponentKeyDistance)
        return l;
    if (std::fabs(time - r.time) <= kComponentKeyDistance)
        return r;
    return InterpolateKey(l, r, time);
}

template<class T>
void SetCurveComponentT(const AnimationCurve& component, int index, AnimationCurveTpl<T>& target)
{
    if (index == 0)
    {
        target.SetPreInfinityInternal(component.GetPreInfinityInternal());
        target.SetPostInfinityInternal(component.GetPostInfinityInternal());
    }
    if (target.GetKeyCount() == 0)
    {
        std::vector<KeyframeTpl<T>> keys(static_cast<size_t>(component.GetKeyCount()));
        for (size_t i = 0; i < keys.size(); ++i)
        {
            const Keyframe& source = component.GetKey(static_cast<int>(i));
            keys[i].time = source.time;
            Component(keys[i].value, index) = source.value;
            Component(keys[i].inSlope, index) = source.inSlope;
            Component(keys[i].outSlope, index) = source.outSlope;
        }
        target.Assign(keys.data(), keys.data() + keys.size());
        target.InvalidateCache();
        return;
    }
    for (int i = 0; i < component.GetKeyCount(); ++i)
    {
        const float t = component.GetKey(i).time;
        // One key makes no segment to interpolate, so it is copied to the new time and the other
        // components stay constant.
        if (target.GetKeyCount() < 2)
        {
            KeyframeTpl<T> copy = target.GetKey(0);
            copy.time = t;
            target.AddKey(copy);
            continue;
        }
        const int left = FindSegment(target, t);
        // A key within the tolerance is shared instead of doubled.
        if (std::fabs(t - target.GetKey(left).time) > kComponentKeyDistance &&
            std::fabs(t - target.GetKey(left + 1).time) > kComponentKeyDistance)
        {
            // The new key takes interpolated values for the other components, so they keep their
            // course; the pass below overwrites the component being set.
            const KeyframeTpl<T> inserted = InterpolateKey(target.GetKey(left), target.GetKey(left + 1), t);
            target.AddKey(inserted);
        }
    }
    // Target keys that the float curve lacks need a value too. With float keys at 0 and 1, a
    // target key at 2 gets the float curve's value at 1.
    for (int i = 0; i < target.GetKeyCount(); ++i)
    {
        KeyframeTpl<T>& key = target.GetKey(i);
        const Keyframe sample = SampleComponent(component, key.time);
        Component(key.value, index) = sample.value;
        Component(key.inSlope, index) = sample.inSlope;
        Component(key.outSlope, index) = sample.outSlope;
    }
    target.InvalidateCache();
}

void CloseLoop(AnimationCurve& curve, float time) { AddLoopKeyT(curve, time); }
void CloseLoop(AnimationCurveVec3& curve, float time) { AddLoopKeyT(curve, time); }
// The repeated first key may have the opposite sign to the key before it, which would send the
// blend the long way round. The sign can be settled only once the key exists; the quaternion
// AddLoopKey does not do this step.
void CloseLoop(AnimationCurveQuat& curve, float time)
{
    AddLoopKeyT(curve, time);
    AlignLastQuaternionKey(curve);
}

// Appends to the destination while walking the source, so the two have to be different lists.
template<class Record>
void CopyRecordsInRange(const std::vector<Record>& source, std::vector<Record>& destination, float begin, float end,
                        bool addLoopFrame, float sampleRate)
{
    for (const Record& record : source)
    {
        // The copy keeps the record's other fields, but its curve starts empty and clamped at both
        // ends; the source's wrap modes are not carried over.
        Record copy = record;
        copy.curve = decltype(copy.curve)();
        copy.curve.SetPreInfinityInternal(kInternalWrapModeClamp);
        copy.curve.SetPostInfinityInternal(kInternalWrapModeClamp);
        if (!ExtractCurveRangeT(record.curve, copy.curve, begin, end))
            continue;
        // The closing key lies one frame past the cut: 2 s to 3 s at 30 frames per second puts it
        // at 1 + 1 / 30, about 1.033 s.
        if (addLoopFrame)
            CloseLoop(copy.curve, (end - begin) + 1.0f / sampleRate);
        destination.push_back(copy);
    }
}
}

// The float overload uses the curve's own SmoothTangents, so a change to ComputeKeySlopeT reaches
// vector and quaternion curves but not this one. The looping overloads all share one template.
void ComputeKeySlope(AnimationCurve& curve, int index, float bias) { curve.SmoothTangents(index, bias); }
void ComputeKeySlope(AnimationCurveVec3& curve, int index, float bias) { ComputeKeySlopeT(curve, index, bias); }
void ComputeKeySlope(AnimationCurveQuat& curve, int index, float bias) { ComputeKeySlopeT(curve, index, bias); }
void ComputeLoopKeySlope(AnimationCurve& curve, int index, float bias) { ComputeLoopKeySlopeT(curve, index, bias); }
void ComputeLoopKeySlope(AnimationCurveVec3& curve, int index, float bias) { ComputeLoopKeySlopeT(curve, index, bias); }
void ComputeLoopKeySlope(AnimationCurveQuat& curve, int index, float bias) { ComputeLoopKeySlopeT(curve, index, bias); }

void EnsureQuaternionContinuity(AnimationCurveQuat& curve)
{
    const int count = curve.GetKeyCount();
    if (count == 0)
        return;
    // Seeding with the last key's value starts key 0 in that key's hemisphere, which suits a curve
    // that loops.
    Quaternionf reference = curve.GetKey(count - 1).value;
    for (int i = 0; i < count; ++i)
    {
        Quaternionf& value = curve.GetKey(i).value;
        // q and -q are the same rotation, but a blend by components between them takes a long
        // detour. With w at 1, -0.9 and 0.8 and the rest near 0, key 1 flips to 0.9 and key 2
        // stays, as it is compared with the flipped value.
        if (Dot(reference, value) < 0.0f)
            value = Quaternionf(-value.x, -value.y, -value.z, -value.w);
        reference = value;
    }
    // Has to follow the flips, since slopes between mixed signs would be far too steep. It
    // replaces the old slopes, stepped ones included.
    for (int i = 0; i < count; ++i)
        ComputeKeySlopeT(curve, i, 0.0f);
    curve.InvalidateCache();
}

void AlignLastQuaternionKey(AnimationCurveQuat& curve)
{
    const int count = curve.GetKeyCount();
    if (count < 2)
        return;
    Quaternionf& last = curve.GetKey(count - 1).value;
    if (Dot(curve.GetKey(count - 2).value, last) < 0.0f)
        last = Quaternionf(-last.x, -last.y, -last.z, -last.w);
    ComputeLoopKeySlopeT(curve, count - 1, 0.0f);
}

Keyframe InterpolateKey(const Keyframe& left, const Keyframe& right, float time)
{
    return InterpolateKeyT(left, right, time, false);
}
Vector3Keyframe InterpolateKey(const Vector3Keyframe& left, const Vector3Keyframe& right, float time)
{
    return InterpolateKeyT(left, right, time, false);
}
QuaternionKeyframe InterpolateKey(const QuaternionKeyframe& left, const QuaternionKeyframe& right, float time)
{
    return InterpolateKeyT(left, right, time, true);
}

int FindNearestKey(const AnimationCurve& curve, float time) { return FindNearestKeyT(curve, time); }
int FindNearestKey(const AnimationCurveVec3& curve, float time) { return FindNearestKeyT(curve, time); }
int FindNearestKey(const AnimationCurveQuat& curve, float time) { return FindNearestKeyT(curve, time); }

bool ExtractCurveRange(AnimationCurve& curve, AnimationCurve& output, float begin, float end)
{
    return ExtractCurveRangeT(curve, output, begin, end);
}
bool ExtractCurveRange(AnimationCurveVec3& curve, AnimationCurveVec3& output, float begin, float end)
{
    return ExtractCurveRangeT(curve, output, begin, end);
}
bool ExtractCurveRange(AnimationCurveQuat& curve, AnimationCurveQuat& output, float begin, float end)
{
    return ExtractCurveRangeT(curve, output, begin, end);
}

void AddLoopKey(AnimationCurve& curve, float time) { AddLoopKeyT(curve, time); }
void AddLoopKey(AnimationCurveVec3& curve, float time) { AddLoopKeyT(curve, time); }
void AddLoopKey(AnimationCurveQuat& curve, float time) { AddLoopKeyT(curve, time); }

void SetCurveComponent(const AnimationCurve& component, int index, AnimationCurveVec3& target)
{
    SetCurveComponentT(component, index, target);
}
void SetCurveComponent(const AnimationCurve& component, int index, AnimationCurveQuat& target)
{
    SetCurveComponentT(component, index, target);
}

void CopyAnimationClipRange(AnimationClip& source, AnimationClip& destination, float a, float b, bool addLoopFrame)
{
    // One begin for all four lists keeps the cut curves in step with one another. The
    // destination's lists are appended to, not cleared first.
    const float begin = std::min(a, b), end = std::max(a, b);
    const float rate = source.GetSampleRate();
    CopyRecordsInRange(source.GetRotationCurves(), destination.GetRotationCurves(), begin, end, addLoopFrame, rate);
    CopyRecordsInRange(source.GetPositionCurves(), destination.GetPositionCurves(), begin, end, addLoopFrame, rate);
    CopyRecordsInRange(source.GetScaleCurves(), destination.GetScaleCurves(), begin, end, addLoopFrame, rate);
    CopyRecordsInRange(source.GetFloatCurves(), destination.GetFloatCurves(), begin, end, addLoopFrame, rate);
}
