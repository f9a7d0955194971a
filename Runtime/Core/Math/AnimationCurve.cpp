/*
 * Samples keyframed curves by turning the segment between two neighbouring keys into a cubic and
 * keeping it in a cache, so further samples in the same segment cost one polynomial. Evaluate
 * applies the wrap modes and fills m_Cache, EvaluateClamp ignores them and fills m_ClampCache, and
 * EvaluateWithoutCache writes neither. The searches need the keys in ascending time, and a change
 * to keys or wrap modes has to go through InvalidateCache. A slope of plus infinity marks a
 * stepped segment, which holds its left key's value. Because sampling writes the caches, threads
 * must not call Evaluate or EvaluateClamp on one curve object at the same time.
 */
#include "Runtime/Core/Math/AnimationCurve.h"
#include <algorithm>
#include <atomic>
#include <cmath>
#include <limits>

namespace
{
// Has three uses: the slope that marks a stepped segment, the start time of an empty cache, and
// the open end of the clamp after the last key.
const float kCurveInfinity = std::numeric_limits<float>::infinity();
// Coincident keys still get a finite cubic in the cache.
const float kMinSegmentLength = 0.0001f;
// Pre-infinity clamp caches the constant from this far before the sampled time.
const float kPreClampCacheSpan = 1000.0f;

// One counter serves the curves of every value type. Relaxed order is enough, since a stamp needs
// to be unique but orders no other memory.
std::atomic<uint64_t> s_CurveStamps(0);

// fetch_add returns the old count, so the first stamp is 1 and 0 stays free.
uint64_t NewCurveStamp() { return s_CurveStamps.fetch_add(1, std::memory_order_relaxed) + 1; }

// Per-component access, so one body serves float, Vector3f and Quaternionf.
template<class T> struct CurveValue;

template<> struct CurveValue<float>
{
    enum { kCount = 1 };
    static float Get(const float& v, int) { return v; }
    static float& At(float& v, int) { return v; }
    static float Zero() { return 0.0f; }
};

template<> struct CurveValue<Vector3f>
{
    enum { kCount = 3 };
    static float Get(const Vector3f& v, int i) { return v[i]; }
    static float& At(Vector3f& v, int i) { return v[i]; }
    static Vector3f Zero() { return Vector3f(0.0f, 0.0f, 0.0f); }
};

template<> struct CurveValue<Quaternionf>
{
    enum { kCount = 4 };
    static float Get(const Quaternionf& v, int i) { return v[i]; }
    static float& At(Quaternionf& v, int i) { return v[i]; }
    // Four zeros, not the identity rotation: this blanks coefficients and is also what
    // EvaluateClamp returns for an empty rotation curve.
    static Quaternionf Zero() { return Quaternionf(0.0f, 0.0f, 0.0f, 0.0f); }
};

// Either side can step the segment: the left key by its outgoing slope or the right key by its
// incoming one. Minus infinity does not count.
inline bool IsStepped(float outSlope, float inSlope)
{
    return outSlope == kCurveInfinity || inSlope == kCurveInfinity;
}

template<class T>
bool AnyComponentStepped(const KeyframeTpl<T>& lhs, const KeyframeTpl<T>& rhs)
{
    for (int c = 0; c < CurveValue<T>::kCount; c++)
        if (IsStepped(CurveValue<T>::Get(lhs.outSlope, c), CurveValue<T>::Get(rhs.inSlope, c)))
            return true;
    return false;
}

// With the three upper coefficients at 0, EvaluateCache returns coeff[3] for any finite distance
// from the segment's start.
template<class T>
void SetCacheComponentConstant(typename AnimationCurveTpl<T>::Cache& cache, int c, float value)
{
    CurveValue<T>::At(cache.coeff[0], c) = 0.0f;
    CurveValue<T>::At(cache.coeff[1], c) = 0.0f;
    CurveValue<T>::At(cache.coeff[2], c) = 0.0f;
    CurveValue<T>::At(cache.coeff[3], c) = value;
}

// Per-component stepping (float, Vector3f).
template<class T>
void HandleSteppedCachePerComponent(const KeyframeTpl<T>& lhs, const KeyframeTpl<T>& rhs, typename AnimationCurveTpl<T>::Cache& cache)
{
    // Runs after the cubic has been computed. An infinite slope has left the two highest
    // coefficients of its component non-finite, so they are replaced; the other components keep
    // their cubic.
    for (int c = 0; c < CurveValue<T>::kCount; c++)
        if (IsStepped(CurveValue<T>::Get(lhs.outSlope, c), CurveValue<T>::Get(rhs.inSlope, c)))
            SetCacheComponentConstant<T>(cache, c, CurveValue<T>::Get(lhs.value, c));
}

template<class T>
void HandleSteppedKeyframesPerComponent(const KeyframeTpl<T>& lhs, const KeyframeTpl<T>& rhs, T& value)
{
    for (int c = 0; c < CurveValue<T>::kCount; c++)
        if (IsStepped(CurveValue<T>::Get(lhs.outSlope, c), CurveValue<T>::Get(rhs.inSlope, c)))
            CurveValue<T>::At(value, c) = CurveValue<T>::Get(lhs.value, c);
}

// Writes the step mark itself into the tangent, so a key that takes this tangent as its slope is
// stepped as well.
template<class T>
void HandleSteppedTangentPerComponent(const KeyframeTpl<T>& lhs, const KeyframeTpl<T>& rhs, T& tangent)
{
    for (int c = 0; c < CurveValue<T>::kCount; c++)
        if (IsStepped(CurveValue<T>::Get(lhs.outSlope, c), CurveValue<T>::Get(rhs.inSlope, c)))
            CurveValue<T>::At(tangent, c) = kCurveInfinity;
}

// The repeat wrap of Evaluate. A zero-length range (first and last key at the same
// time) would divide by zero; it maps every time onto the first key instead.
inline float RepeatTimeForEvaluate(float t, float first, float last)
{
    float range = last - first;
    if (!(range > 0.0f))
        return first;
    // With keys from 1 to 3, time 6 gives 1 + (5 - 2 * 2) = 2. The floor also handles times before
    // the first key: time 0 gives 1 + (-1 + 2) = 2.
    return first + ((t - first) - std::floor((t - first) / range) * range);
}
} // namespace

// --- Keys and caches ---------------------------------------------------------

template<class T>
KeyframeTpl<T>::KeyframeTpl()
    : time(0.0f), value(CurveValue<T>::Zero()), inSlope(CurveValue<T>::Zero()), outSlope(CurveValue<T>::Zero())
{
}

// Zero slopes make the curve flat at the key, so two such keys ease in and out rather than joining
// in a straight line.
template<class T>
KeyframeTpl<T>::KeyframeTpl(float inTime, const T& inValue)
    : time(inTime), value(inValue), inSlope(CurveValue<T>::Zero()), outSlope(CurveValue<T>::Zero())
{
}

// Starts empty: no finite time reaches an infinite start, so the first sample has to compute a
// segment.
template<class T>
AnimationCurveTpl<T>::Cache::Cache()
    : index(0), time(kCurveInfinity), timeEnd(0.0f)
{
    for (int i = 0; i < 4; i++)
        coeff[i] = CurveValue<T>::Zero();
}

// Resetting the start time is enough to make the cache miss, so timeEnd and the coefficients may
// stay stale. Index 0 is just a starting hint for the next search.
template<class T>
void AnimationCurveTpl<T>::Cache::Invalidate()
{
    index = 0;
    time = kCurveInfinity;
}

template<class T>
AnimationCurveTpl<T>::AnimationCurveTpl()
    : m_Stamp(NewCurveStamp()), m_Curve(kMemAnimation), m_PreInfinity(kInternalWrapModeClamp), m_PostInfinity(kInternalWrapModeClamp)
{
}

// Both caches hold copies of key data, so without this a sample inside the cached interval would
// still answer from the old keys. The new stamp marks the curve as changed.
template<class T>
void AnimationCurveTpl<T>::InvalidateCache()
{
    m_Stamp = NewCurveStamp();
    m_Cache.Invalidate();
    m_ClampCache.Invalidate();
}

template<class T>
std::pair<float, float> AnimationCurveTpl<T>::GetRange() const
{
    // An empty curve gives an inverted range, so merging it with another range by min and max
    // leaves the other unchanged.
    if (m_Curve.empty())
        return std::make_pair(kCurveInfinity, -kCurveInfinity);
    return std::make_pair(m_Curve.front().time, m_Curve.back().time);
}

// Inserts in time order and returns the new index, or -1 if a key already has that time. With keys
// at 0, 1 and 2, time 1.5 returns 2 and time 1 returns -1. A refused key still renews the stamp.
template<class T>
int AnimationCurveTpl<T>::AddKey(const KeyframeType& key)
{
    InvalidateCache();
    typename KeyframeContainer::iterator it = std::lower_bound(m_Curve.begin(), m_Curve.end(), key.time,
        [](const KeyframeType& k, float t) { return k.time < t; });
    if (it != m_Curve.end() && !(it->time > key.time))
        return -1;
    int index = (int)(it - m_Curve.begin());
    m_Curve.insert(it, key);
    return index;
}

// Takes the keys as they come, without sorting them or dropping equal times, so the caller must
// pass them in ascending time.
template<class T>
void AnimationCurveTpl<T>::Assign(const KeyframeType* begin, const KeyframeType* end)
{
    m_Curve.assign(begin, end);
    InvalidateCache();
}

template<class T>
void AnimationCurveTpl<T>::SetPreInfinityInternal(int mode)
{
    m_PreInfinity = mode;
    InvalidateCache();
}

template<class T>
void AnimationCurveTpl<T>::SetPostInfinityInternal(int mode)
{
    m_PostInfinity = mode;
    // After a clamp past the end the cached constant reaches to infinity; if it were kept, a
    // switch to repeat would go on answering the last key's value.
    InvalidateCache();
}

// Values other than 2 and 4 become clamp.
static int ScriptWrapModeToInternal(int scriptWrapMode)
{
    if (scriptWrapMode == 2) // loop
        return kInternalWrapModeRepeat;
    if (scriptWrapMode == 4) // ping-pong
        return kInternalWrapModePingPong;
    return kInternalWrapModeClamp;
}

// Clamp reads back as 8 whatever was set, so a script that sets 1 gets 8.
static int InternalWrapModeToScript(int internalWrapMode)
{
    if (internalWrapMode == kInternalWrapModeRepeat)
        return 2; // loop
    if (internalWrapMode == kInternalWrapModePingPong)
        return 4; // ping-pong
    return 8; // clamp forever
}

template<class T>
void AnimationCurveTpl<T>::SetPreInfinity(int scriptWrapMode)
{
    SetPreInfinityInternal(ScriptWrapModeToInternal(scriptWrapMode));
}

template<class T>
void AnimationCurveTpl<T>::SetPostInfinity(int scriptWrapMode)
{
    SetPostInfinityInternal(ScriptWrapModeToInternal(scriptWrapMode));
}

// --- Index searches ----------------------------------------------------------

template<class T>
int AnimationCurveTpl<T>::FindIndex(float curveT) const
{
    // Times on or outside the end keys have no segment here and give -1. A time exactly on a
    // middle key belongs to the segment that ends there: with keys at 0, 1 and 2, time 1 gives 0
    // and time 1.5 gives 1.
    int count = (int)m_Curve.size();
    if (count == 0 || curveT <= m_Curve[0].time || curveT >= m_Curve[count - 1].time)
        return -1;
    typename KeyframeContainer::const_iterator it = std::lower_bound(m_Curve.begin(), m_Curve.end(), curveT,
        [](const KeyframeType& k, float t) { return k.time < t; });
    int index = (int)(it - m_Curve.begin()) - 1;
    return std::min(std::max(index, 0), count - 2);
}

template<class T>
int AnimationCurveTpl<T>::FindIndexWithHint(int hint, float curveT) const
{
    int count = (int)m_Curve.size();
    if (count < 2)
        return -1; // no segment to point at
    // Tries the three segments after the hint, or the three before it, ahead of the binary search.
    // This suits times that move a little between calls.
    if (hint >= 0 && hint < count)
    {
        if (curveT > m_Curve[hint].time && hint + 3 < count)
        {
            for (int i = 0; i < 3; i++)
                if (curveT < m_Curve[hint + i + 1].time)
                    return hint + i;
        }
        else if (curveT <= m_Curve[hint].time && hint - 3 >= 0)
        {
            for (int i = 0; i < 3; i++)
                if (m_Curve[hint - i - 1].time < curveT)
                    return hint - i - 1;
        }
    }
    typename KeyframeContainer::const_iterator it = std::lower_bound(m_Curve.begin(), m_Curve.end(), curveT,
        [](const KeyframeType& k, float t) { return k.time < t; });
    int index = (int)(it - m_Curve.begin()) - 1;
    // Unlike FindIndex, a time outside the keys gets the first or last segment, not -1.
    return std::min(std::max(index, 0), count - 2);
}

// Finds the last key at or before the time (lhs) and the one after it (rhs), starting from the
// cache's index. A time exactly on a key starts a segment, so with keys at 0, 1 and 2, time 1
// gives 1 and 2, where FindIndex gives 0. The curve must have at least one key.
template<class T>
void AnimationCurveTpl<T>::FindIndexForSampling(const Cache& cache, float curveT, int& lhs, int& rhs) const
{
    int count = (int)m_Curve.size();
    int hint = cache.index;
    // A hint outside the keys (keys edited without invalidation) is ignored.
    if (hint >= 0 && hint < count)
    {
        if (m_Curve[hint].time < curveT)
        {
            for (int k = 0; k < 3; k++)
            {
                int c = hint + k + 1;
                // The first later key ends the segment. Keys at exactly this time are passed over,
                // so that lhs lands on them.
                if (c < count && m_Curve[c].time > curveT)
                {
                    lhs = hint + k;
                    rhs = std::min(c, count - 1);
                    return;
                }
            }
        }
        if (m_Curve[hint].time >= curveT)
        {
            for (int k = 0; k < 3; k++)
            {
                int i = hint - k;
                if (i >= 0 && m_Curve[i].time <= curveT)
                {
                    lhs = i;
                    rhs = std::min(i + 1, count - 1);
                    return;
                }
            }
        }
    }

    // Reached when the hint is unusable or the segment is more than a few keys away.
    typename KeyframeContainer::const_iterator it = std::upper_bound(m_Curve.begin(), m_Curve.end(), curveT,
        [](float t, const KeyframeType& k) { return t < k.time; });
    int p = (int)(it - m_Curve.begin());
    // A wrapped time that rounds just below the first key samples the first key
    // rather than a segment at index -1.
    lhs = std::max(p - 1, 0);
    // On or past the last key both indices name that key. The segment then has no length, which
    // CalculateCacheData and EvaluateWithoutCache allow for.
    rhs = std::min(p, count - 1);
}

// --- Segment cubic -----------------------------------------------------------

template<class T>
void AnimationCurveTpl<T>::CalculateCacheData(Cache& cache, int lhsIndex, int rhsIndex, float timeOffset) const
{
    typedef CurveValue<T> V;
    const KeyframeType& lhs = m_Curve[lhsIndex];
    const KeyframeType& rhs = m_Curve[rhsIndex];
    cache.index = lhsIndex;
    // The interval is kept in the caller's unwrapped time, so later samples in the same repeat hit
    // the cache without wrapping again.
    cache.time = lhs.time + timeOffset;
    cache.timeEnd = rhs.time + timeOffset;

    // Widens the divisor alone; the cached interval keeps the real key times.
    float dx = std::max(rhs.time - lhs.time, kMinSegmentLength);
    float k = 1.0f / (dx * dx);
    for (int c = 0; c < V::kCount; c++)
    {
        float dy = V::Get(rhs.value, c) - V::Get(lhs.value, c);
        float m1 = V::Get(lhs.outSlope, c);
        float m2 = V::Get(rhs.inSlope, c);
        // Hermite cubic in the distance d from the left key. Keys (0, 0) and (2, 4) with flat
        // slopes have dx 2, dy 4 and k 0.25, so coeff[0] is -1 and coeff[1] is 3: d = 1 gives 3 -
        // 1 = 2, and d = 2 gives 12 - 8 = 4, the right key.
        V::At(cache.coeff[0], c) = ((m1 * dx + m2 * dx - dy - dy) * k) / dx;
        V::At(cache.coeff[1], c) = (dy + dy + dy - m1 * dx - m1 * dx - m2 * dx) * k;
        V::At(cache.coeff[2], c) = m1;
        V::At(cache.coeff[3], c) = V::Get(lhs.value, c);
    }
    // Must come last, since it overwrites what the loop stored for stepped components.
    HandleSteppedCache(lhs, rhs, cache);
}

// Does not check that the time lies in the cached interval; outside it the cubic would simply run
// on.
template<class T>
T AnimationCurveTpl<T>::EvaluateCache(const Cache& cache, float curveT) const
{
    typedef CurveValue<T> V;
    float d = curveT - cache.time;
    T result = V::Zero();
    for (int c = 0; c < V::kCount; c++)
    {
        V::At(result, c) = V::Get(cache.coeff[3], c) + d * (V::Get(cache.coeff[2], c)
            + d * (V::Get(cache.coeff[1], c) + d * V::Get(cache.coeff[0], c)));
    }
    return result;
}

// Makes the cache answer one value from start up to but not including end. The index matters as
// the hint for the next search.
template<class T>
void AnimationCurveTpl<T>::SetConstantCache(Cache& cache, float start, float end, int index, const T& value) const
{
    cache.index = index;
    cache.time = start;
    cache.timeEnd = end;
    cache.coeff[0] = CurveValue<T>::Zero();
    cache.coeff[1] = CurveValue<T>::Zero();
    cache.coeff[2] = CurveValue<T>::Zero();
    cache.coeff[3] = value;
}

// --- Clamped evaluation (every value type) ------------------------------------

template<class T>
T AnimationCurveTpl<T>::EvaluateClamp(float curveT)
{
    int count = (int)m_Curve.size();
    if (count == 1)
        return m_Curve[0].value;
    // The interval is half open, so a time on the right key moves on to the next segment. That is
    // what makes a stepped segment jump exactly at its right key.
    if (curveT >= m_ClampCache.time && curveT < m_ClampCache.timeEnd)
        return EvaluateCache(m_ClampCache, curveT);
    if (count == 0)
        return CurveValue<T>::Zero();

    float first = m_Curve[0].time;
    float last = m_Curve[count - 1].time;
    // A time exactly on the last key goes on to the search below, which gives that key's value
    // too.
    if (curveT > last)
    {
        SetConstantCache(m_ClampCache, last, kCurveInfinity, count - 1, m_Curve[count - 1].value);
        return m_Curve[count - 1].value;
    }
    if (curveT < first)
    {
        // The start must be finite: from minus infinity the distance in EvaluateCache would be
        // infinite, and infinity times a zero coefficient is NaN. With the first key at 0, a
        // sample at -5 caches -1005 up to 0.
        SetConstantCache(m_ClampCache, curveT - kPreClampCacheSpan, first, 0, m_Curve[0].value);
        return m_Curve[0].value;
    }
    int lhs, rhs;
    FindIndexForSampling(m_ClampCache, curveT, lhs, rhs);
    CalculateCacheData(m_ClampCache, lhs, rhs, 0.0f);
    return EvaluateCache(m_ClampCache, curveT);
}

// --- Float-only members --------------------------------------------------------

template<>
float AnimationCurveTpl<float>::WrapTime(float curveT) const
{
    // Maps a time outside the keys into their range by the wrap mode of that side. Times on the
    // end keys come back unchanged, so here the last key's time does not wrap to the first.
    int count = (int)m_Curve.size();
    if (count == 0)
        return curveT;
    float first = m_Curve[0].time;
    float last = m_Curve[count - 1].time;

    int mode;
    if (curveT < first)
    {
        if (m_PreInfinity == kInternalWrapModeClamp)
            return first;
        mode = m_PreInfinity;
    }
    else if (curveT > last)
    {
        if (m_PostInfinity == kInternalWrapModeClamp)
            return last;
        mode = m_PostInfinity;
    }
    else
        return curveT;

    float range = last - first;
    if (!(range > 0.0f))
        return first; // all keys at one time: nothing to wrap over
    if (mode == kInternalWrapModePingPong)
    {
        float doubleRange = 2.0f * range;
        // u is the place within one forward and backward pass. With keys from 0 to 2, time 3 gives
        // u = 3 and 2 - |3 - 2| = 1, on the way back.
        float u = (curveT - first) - std::floor((curveT - first) / doubleRange) * doubleRange;
        return first + (range - std::fabs(u - range));
    }
    // With keys from 0 to 2, time 5 gives 5 - 2 * 2 = 1, and time -0.5 gives -0.5 + 2 = 1.5.
    return first + (curveT - first) - std::floor((curveT - first) / range) * range;
}

template<>
void AnimationCurveTpl<float>::EvaluateWithoutCache(float curveT, float& output) const
{
    int count = (int)m_Curve.size();
    if (count == 0)
    {
        output = 0.0f;
        return;
    }
    if (count == 1)
    {
        output = m_Curve[0].value;
        return;
    }

    float t = WrapTime(curveT);
    int lhsIndex, rhsIndex;
    // m_Cache is read for its hint alone, so this method can stay const.
    FindIndexForSampling(m_Cache, t, lhsIndex, rhsIndex);
    const Keyframe& lhs = m_Curve[lhsIndex];
    const Keyframe& rhs = m_Curve[rhsIndex];

    float dx = rhs.time - lhs.time;
    float s = 0.0f, m1 = 0.0f, m2 = 0.0f;
    // Both indices name the same key when the time is on the last one. s then stays 0, h00 is 1
    // and the key's value comes out without dividing by zero.
    if (dx != 0.0f)
    {
        s = (t - lhs.time) / dx;
        m1 = lhs.outSlope * dx;
        m2 = rhs.inSlope * dx;
    }
    float s2 = s * s;
    float s3 = s2 * s;
    // Hermite weights over s from 0 to 1, with slopes scaled by dx to match. Halfway they are 0.5
    // for both values, 0.125 for m1 and -0.125 for m2.
    float h00 = 2.0f * s3 - 3.0f * s2 + 1.0f;
    float h10 = s3 - 2.0f * s2 + s;
    float h01 = 3.0f * s2 - 2.0f * s3;
    float h11 = s3 - s2;
    output = h00 * lhs.value + h10 * m1 + h11 * m2 + h01 * rhs.value;
    // An infinite slope has made the sum above meaningless, so it is replaced as a whole.
    if (IsStepped(lhs.outSlope, rhs.inSlope))
        output = lhs.value;
}

template<>
float AnimationCurveTpl<float>::Evaluate(float curveT)
{
    int count = (int)m_Curve.size();
    if (count == 1)
        return m_Curve[0].value;
    if (curveT >= m_Cache.time && curveT < m_Cache.timeEnd)
        return EvaluateCache(m_Cache, curveT);
    if (count == 0)
        return 0.0f;

    float first = m_Curve[0].time;
    float last = m_Curve[count - 1].time;
    int lhs, rhs;
    // Includes the last key's own time, so under repeat that time already wraps to the first key.
    // EvaluateWithoutCache gives the last key's value there.
    if (curveT >= last)
    {
        if (m_PostInfinity == kInternalWrapModeRepeat)
        {
            float w = RepeatTimeForEvaluate(curveT, first, last);
            // Rounding can put the wrapped time just outside the keys; pulling it back keeps the
            // segment and the offset below in step.
            if (w < first)
                w = first;
            if (w > last)
                w = last;
            FindIndexForSampling(m_Cache, w, lhs, rhs);
            // The offset is a whole number of ranges, up to rounding. With keys at 0 and 2, time 5
            // wraps to 1, the offset is 4 and the cache covers 4 up to 6.
            CalculateCacheData(m_Cache, lhs, rhs, curveT - w);
            return EvaluateCache(m_Cache, curveT);
        }
        if (m_PostInfinity == kInternalWrapModeClamp)
        {
            SetConstantCache(m_Cache, last, kCurveInfinity, count - 1, m_Curve[count - 1].value);
            return m_Curve[count - 1].value;
        }
        float result;
        // Ping-pong comes here uncached: on the way back a segment runs in reverse, which the
        // forward cubic cannot express by shifting its start. m_Cache keeps its earlier segment.
        EvaluateWithoutCache(curveT, result);
        return result;
    }
    if (curveT < first)
    {
        if (m_PreInfinity == kInternalWrapModeRepeat)
        {
            float w = RepeatTimeForEvaluate(curveT, first, last);
            FindIndexForSampling(m_Cache, w, lhs, rhs);
            CalculateCacheData(m_Cache, lhs, rhs, curveT - w);
            return EvaluateCache(m_Cache, curveT);
        }
        if (m_PreInfinity == kInternalWrapModeClamp)
        {
            SetConstantCache(m_Cache, curveT - kPreClampCacheSpan, first, 0, m_Curve[0].value);
            return m_Curve[0].value;
        }
        float result;
        EvaluateWithoutCache(curveT, result);
        return result;
    }

    FindIndexForSampling(m_Cache, curveT, lhs, rhs);
    CalculateCacheData(m_Cache, lhs, rhs, 0.0f);
    return EvaluateCache(m_Cache, curveT);
}

// Erases the keys from first up to but not including last and returns how many remain. Limits
// outside the keys are pulled in: with 5 keys, -1 and 2 erase two and return 3. An empty range
// erases nothing but still renews the stamp.
template<>
int AnimationCurveTpl<float>::RemoveKeys(int first, int last)
{
    InvalidateCache();
    int count = (int)m_Curve.size();
    first = std::max(first, 0);
    last = std::min(last, count);
    if (first < last)
        m_Curve.erase(m_Curve.begin() + first, m_Curve.begin() + last);
    return (int)m_Curve.size();
}

// Slopes are value per time, so they shrink as times grow: factor 2 moves a key from 1 to 2 and
// turns slope 4 into 2. The factor must be above 0; a negative one would reverse the key order
// that the searches rely on.
template<>
void AnimationCurveTpl<float>::ScaleTime(float factor)
{
    for (size_t i = 0; i < m_Curve.size(); i++)
    {
        Keyframe& key = m_Curve[i];
        key.time *= factor;
        key.inSlope /= factor;
        key.outSlope /= factor;
    }
    InvalidateCache();
}

namespace
{
// A middle key's segment slope: flat when the keys nearly share a time.
float CurveSegmentSlopeOrFlat(const Keyframe& from, const Keyframe& to)
{
    const float dt = to.time - from.time;
    return std::fabs(dt) > 0.00001f ? (to.value - from.value) / dt : 0.0f;
}
}

// Gives the key one slope for both sides, which also removes a step or a corner there. An index
// outside the keys, or a curve with fewer than two, changes nothing. End keys have one neighbour,
// so they take the slope towards it and ignore bias.
template<>
void AnimationCurveTpl<float>::SmoothTangents(int index, float bias)
{
    const int count = (int)m_Curve.size();
    if (count < 2 || index < 0 || index >= count)
        return;
    Keyframe& key = m_Curve[index];
    float slope;
    if (index == 0)
        slope = (m_Curve[1].value - key.value) / (m_Curve[1].time - key.time);
    else if (index == count - 1)
        slope = (key.value - m_Curve[index - 1].value) / (key.time - m_Curve[index - 1].time);
    else
    {
        const float in = CurveSegmentSlopeOrFlat(m_Curve[index - 1], key);
        const float out = CurveSegmentSlopeOrFlat(key, m_Curve[index + 1]);
        // The weights add up to 1. With in = 2 and out = 4, bias 0 gives 3 and bias 0.5 gives 0.75
        // * 2 + 0.25 * 4 = 2.5; bias 1 uses the incoming slope alone and -1 the outgoing.
        slope = 0.5f * (1.0f + bias) * in + 0.5f * (1.0f - bias) * out;
    }
    key.inSlope = slope;
    key.outSlope = slope;
    InvalidateCache();
}

// Takes the key out, then adds it back under its new time and returns its new index, which can
// differ from the old one. The index must name an existing key, as it is read unchecked.
template<>
int AnimationCurveTpl<float>::MoveKey(int index, const Keyframe& key)
{
    const float oldTime = m_Curve[index].time;
    // Removed first, so that the comparisons below do not find the key itself.
    RemoveKeys(index, index + 1);
    Keyframe moved = key;
    const int count = (int)m_Curve.size();
    const int segment = FindIndex(moved.time);
    bool keepOldTime = false;
    if (segment != -1)
    {
        // Looks a key beyond the segment on each side, within the curve's bounds, for one that
        // nearly shares the new time.
        for (int j = std::max(segment - 1, 0); j <= std::min(segment + 2, count - 1); ++j)
            keepOldTime = keepOldTime || std::fabs(m_Curve[j].time - moved.time) < 0.00001f;
    }
    // Past either end there is no segment, but the last key is still near.
    if (count > 0)
        keepOldTime = keepOldTime || std::fabs(m_Curve[count - 1].time - moved.time) < 0.00001f;
    // A key moved exactly onto another's time keeps its own rather than being lost.
    for (int j = 0; j < count && !keepOldTime; ++j)
        keepOldTime = m_Curve[j].time == moved.time;
    // The old time was freed by the removal, so AddKey can use it. The new value and slopes still
    // apply.
    if (keepOldTime)
        moved.time = oldTime;
    return AddKey(moved);
}

template<>
int AnimationCurveTpl<float>::GetPreInfinity() const
{
    return InternalWrapModeToScript(m_PreInfinity);
}

template<>
int AnimationCurveTpl<float>::GetPostInfinity() const
{
    return InternalWrapModeToScript(m_PostInfinity);
}

// --- Stepped-segment handlers ----------------------------------------------------

void HandleSteppedKeyframes(const Keyframe& lhs, const Keyframe& rhs, float& value)
{
    HandleSteppedKeyframesPerComponent(lhs, rhs, value);
}

void HandleSteppedKeyframes(const Vector3Keyframe& lhs, const Vector3Keyframe& rhs, Vector3f& value)
{
    // Axes step independently: x can hold its left value while y and z go on blending.
    HandleSteppedKeyframesPerComponent(lhs, rhs, value);
}

// A rotation is stepped as a whole: holding some components and blending others
// would produce a quaternion that is neither key.
void HandleSteppedKeyframes(const QuaternionKeyframe& lhs, const QuaternionKeyframe& rhs, Quaternionf& value)
{
    if (AnyComponentStepped(lhs, rhs))
        value = lhs.value;
}

void HandleSteppedTangent(const Keyframe& lhs, const Keyframe& rhs, float& tangent)
{
    HandleSteppedTangentPerComponent(lhs, rhs, tangent);
}

void HandleSteppedTangent(const Vector3Keyframe& lhs, const Vector3Keyframe& rhs, Vector3f& tangent)
{
    HandleSteppedTangentPerComponent(lhs, rhs, tangent);
}

void HandleSteppedTangent(const QuaternionKeyframe& lhs, const QuaternionKeyframe& rhs, Quaternionf& tangent)
{
    // Marks single components, unlike the value and cache versions. One marked component is enough
    // for AnyComponentStepped to hold the whole rotation.
    HandleSteppedTangentPerComponent(lhs, rhs, tangent);
}

void HandleSteppedCache(const Keyframe& lhs, const Keyframe& rhs, AnimationCurve::Cache& cache)
{
    HandleSteppedCachePerComponent<float>(lhs, rhs, cache);
}

void HandleSteppedCache(const Vector3Keyframe& lhs, const Vector3Keyframe& rhs, AnimationCurveVec3::Cache& cache)
{
    HandleSteppedCachePerComponent<Vector3f>(lhs, rhs, cache);
}

void HandleSteppedCache(const QuaternionKeyframe& lhs, const QuaternionKeyframe& rhs, AnimationCurveQuat::Cache& cache)
{
    // With no stepped component the blended cubic stays as computed.
    if (!AnyComponentStepped(lhs, rhs))
        return;
    for (int c = 0; c < 4; c++)
        SetCacheComponentConstant<Quaternionf>(cache, c, lhs.value[c]);
}

// The member templates are defined in a source file, so other files can link to them just for the
// types listed here. A new value type needs its own CurveValue, its HandleStepped overloads and a
// pair of lines here. These stay below the float specialisations, which must be declared before
// the class is instantiated.
template struct KeyframeTpl<float>;
template struct KeyframeTpl<Vector3f>;
template struct KeyframeTpl<Quaternionf>;
template class AnimationCurveTpl<float>;
template class AnimationCurveTpl<Vector3f>;
template class AnimationCurveTpl<Quaternionf>;
