#pragma once
#include <cstdint>
#include <utility>
#include "Runtime/Core/Utilities/Containers/dynamic_array.h"
#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/Core/Math/Quaternion.h"

// Time-to-value curves: sorted keys joined by cubic Hermite segments, with a wrap
// rule before the first and after the last key. One template serves float,
// Vector3f and Quaternionf values; its members are instantiated in
// AnimationCurve.cpp for exactly those three types. Members marked "float only"
// exist for AnimationCurve alone and do not link for the other two.

// A slope of exactly +infinity on either side of a segment makes it a step that
// holds the left key's value until the right key (-infinity means nothing special).

template<class T>
struct KeyframeTpl
{
    float time;
    T value;
    T inSlope;
    T outSlope;

    KeyframeTpl();                            // everything zero
    KeyframeTpl(float inTime, const T& inValue); // slopes zero
};

typedef KeyframeTpl<float> Keyframe;          // 16 bytes
typedef KeyframeTpl<Vector3f> Vector3Keyframe;   // 40 bytes
typedef KeyframeTpl<Quaternionf> QuaternionKeyframe; // 52 bytes
// Keys are read and written as raw floats by the animation clip formats.
static_assert(sizeof(Keyframe) == 16, "float key layout");
static_assert(sizeof(Vector3Keyframe) == 40, "vector key layout");
static_assert(sizeof(QuaternionKeyframe) == 52, "quaternion key layout");

// Stored wrap modes (m_PreInfinity / m_PostInfinity and serialized data).
enum InternalWrapMode
{
    kInternalWrapModePingPong = 0,
    kInternalWrapModeRepeat = 1,
    kInternalWrapModeClamp = 2
};

template<class T>
class AnimationCurveTpl
{
public:
    typedef KeyframeTpl<T> KeyframeType;
    typedef dynamic_array<KeyframeType> KeyframeContainer;

    // One cached segment: value at time t is c3 + d*(c2 + d*(c1 + d*c0)), d = t - time,
    // valid for time <= t < timeEnd. Invalidated: index 0, time +infinity (timeEnd untouched).
    // An index of -1 gives the segment search no hint.
    struct Cache
    {
        int index;    // left key of the cached segment
        float time;   // segment start in evaluation time (key time + wrap offset)
        float timeEnd;
        T coeff[4];   // c0 (cube term) .. c3 (constant term)

        Cache();
        void Invalidate();
    };

    AnimationCurveTpl();

    // Evaluation with the wrap modes through m_Cache (float only).
    T Evaluate(float curveT);
    // Evaluation that always clamps, through m_ClampCache; quaternions come back un-normalised.
    T EvaluateClamp(float curveT);
    // Hermite evaluation of the wrapped time; reads m_Cache's index as a hint, writes no cache (float only).
    void EvaluateWithoutCache(float curveT, T& output) const;
    // Applies the wrap modes to a time (float only).
    float WrapTime(float curveT) const;

    // Segment search hinted by cache.index; at or after the last key lhs == rhs == count - 1.
    void FindIndexForSampling(const Cache& cache, float curveT, int& lhs, int& rhs) const;
    // Fills cache with the cubic of segment (lhs, rhs), shifted by timeOffset.
    void CalculateCacheData(Cache& cache, int lhs, int rhs, float timeOffset) const;

    // Also gives the curve a new stamp: every change of the keys or wrap
    // modes ends (or starts) with this call.
    void InvalidateCache();
    // A process-wide unique value for the curve's keys and wrap modes, new
    // with every InvalidateCache and kept by a copy: curves with equal
    // stamps are equal, so a value worked out from a curve can be kept
    // against its stamp.
    uint64_t GetStamp() const { return m_Stamp; }
    // (first key time, last key time); (+infinity, -infinity) when empty.
    std::pair<float, float> GetRange() const;

    // Inserts keeping the keys sorted; -1 (and nothing inserted) when a key has that time.
    int AddKey(const KeyframeType& key);
    // Removes keys [first, last); returns the new key count (float only).
    int RemoveKeys(int first, int last);
    // Replaces every key; the keys are taken as given (sorted by the caller).
    void Assign(const KeyframeType* begin, const KeyframeType* end);

    // Left key of the segment holding curveT; -1 outside (first, last) or when empty.
    int FindIndex(float curveT) const;
    int FindIndexWithHint(int hint, float curveT) const;

    // Times times factor, slopes divided by it (float only).
    void ScaleTime(float factor);

    // Both slopes of key `index` from its neighbours: the first and last key
    // take their one segment's slope; a middle key (1 + bias) / 2 of the
    // incoming plus (1 - bias) / 2 of the outgoing slope, a segment shorter
    // than 0.00001 counting as flat. Nothing with fewer than two keys (float only).
    void SmoothTangents(int index, float bias);
    // Removes key `index` and inserts `key` by its time; a time within
    // 0.00001 of a neighbouring key (or equal to any key's) keeps the removed
    // key's time instead. The key's new index, -1 when it could not be
    // inserted. `index` must be valid (float only).
    int MoveKey(int index, const KeyframeType& key);

    // Script-facing wrap modes: set 2 (loop) -> repeat, 4 (ping-pong) -> ping-pong,
    // anything else -> clamp; read back as 2, 4 or 8 (clamp forever). Getters float only.
    void SetPreInfinity(int scriptWrapMode);
    void SetPostInfinity(int scriptWrapMode);
    int GetPreInfinity() const;
    int GetPostInfinity() const;

    // Stored wrap modes as serialized (InternalWrapMode); setters invalidate the caches.
    int GetPreInfinityInternal() const { return m_PreInfinity; }
    int GetPostInfinityInternal() const { return m_PostInfinity; }
    void SetPreInfinityInternal(int mode);
    void SetPostInfinityInternal(int mode);

    int GetKeyCount() const { return (int)m_Curve.size(); }
    const KeyframeType& GetKey(int index) const { return m_Curve[index]; }
    // Editing a key in place leaves the caches stale: call InvalidateCache afterwards.
    KeyframeType& GetKey(int index) { return m_Curve[index]; }
    const KeyframeContainer& GetKeys() const { return m_Curve; }

    const Cache& GetCache() const { return m_Cache; }

    // Version 2: m_Curve, m_PreInfinity, m_PostInfinity; reading invalidates
    // the caches. Defined for the transfer classes in the serialization library.
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);
    const Cache& GetClampCache() const { return m_ClampCache; }

private:
    T EvaluateCache(const Cache& cache, float curveT) const;
    void SetConstantCache(Cache& cache, float start, float end, int index, const T& value) const;

    uint64_t m_Stamp;
    Cache m_Cache;         // Evaluate
    Cache m_ClampCache;    // EvaluateClamp
    KeyframeContainer m_Curve; // sorted by time
    int m_PreInfinity;     // InternalWrapMode
    int m_PostInfinity;    // InternalWrapMode
};

typedef AnimationCurveTpl<float> AnimationCurve;
typedef AnimationCurveTpl<Vector3f> AnimationCurveVec3;
typedef AnimationCurveTpl<Quaternionf> AnimationCurveQuat;

// The float-only members, defined for AnimationCurve alone.
template<> float AnimationCurveTpl<float>::Evaluate(float curveT);
template<> void AnimationCurveTpl<float>::EvaluateWithoutCache(float curveT, float& output) const;
template<> float AnimationCurveTpl<float>::WrapTime(float curveT) const;
template<> int AnimationCurveTpl<float>::RemoveKeys(int first, int last);
template<> void AnimationCurveTpl<float>::ScaleTime(float factor);
template<> void AnimationCurveTpl<float>::SmoothTangents(int index, float bias);
template<> int AnimationCurveTpl<float>::MoveKey(int index, const Keyframe& key);
template<> int AnimationCurveTpl<float>::GetPreInfinity() const;
template<> int AnimationCurveTpl<float>::GetPostInfinity() const;

// Stepped-segment handlers for the key and tangent code of the animation system.
// Keyframes: value becomes lhs.value where the segment steps (quaternions: all four
// components when any steps). Tangent: becomes +infinity where it steps (per component).
// Cache: constant lhs.value where it steps (quaternions: all four when any steps).
void HandleSteppedKeyframes(const Keyframe& lhs, const Keyframe& rhs, float& value);
void HandleSteppedKeyframes(const Vector3Keyframe& lhs, const Vector3Keyframe& rhs, Vector3f& value);
void HandleSteppedKeyframes(const QuaternionKeyframe& lhs, const QuaternionKeyframe& rhs, Quaternionf& value);
void HandleSteppedTangent(const Keyframe& lhs, const Keyframe& rhs, float& tangent);
void HandleSteppedTangent(const Vector3Keyframe& lhs, const Vector3Keyframe& rhs, Vector3f& tangent);
void HandleSteppedTangent(const QuaternionKeyframe& lhs, const QuaternionKeyframe& rhs, Quaternionf& tangent);
void HandleSteppedCache(const Keyframe& lhs, const Keyframe& rhs, AnimationCurve::Cache& cache);
void HandleSteppedCache(const Vector3Keyframe& lhs, const Vector3Keyframe& rhs, AnimationCurveVec3::Cache& cache);
void HandleSteppedCache(const QuaternionKeyframe& lhs, const QuaternionKeyframe& rhs, AnimationCurveQuat::Cache& cache);
