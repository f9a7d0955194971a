/*
 * Evaluates values and colours that run over a normalized lifetime and can be picked between a
 * lower and an upper bound, and finds the ranges of the curves and of their first and second
 * integrals. Animation curves are turned into cubic segments: a two-segment form for simple
 * curves, a longer table for the rest. Integrate and IntegrateTwice rewrite those coefficients in
 * place, so a form serves one purpose at a time and the callers integrate copies. In each pair of
 * forms, element 0 is the upper curve and element 1 the lower. Gradients take a similar path,
 * through prepared key tables with 16-bit times and integer mixing.
 */
#include "Runtime/Particles/MinMaxCurve.h"

#include <cmath>
#include <limits>

#include "Runtime/Serialization/Transfer/MathTransfer.h"
#include "Runtime/Serialization/Transfer/SerializeMacros.h"
#include "Runtime/Serialization/Transfer/TransferFunctions.h"

namespace
{
// Here t is local time, counted from the start of the segment, not curve time.
inline float EvaluateParticleCubic(const ParticleCubic& c, float t) { return ((c.a * t + c.b) * t + c.c) * t + c.d; }

// t * (d + t * (c + t * (b + t * a))): the first integral of a segment whose
// coefficients were divided by Integrate.
inline float EvaluateIntegratedCubic(const ParticleCubic& c, float t) { return t * (c.d + t * (c.c + t * (c.b + t * c.a))); }

// t^2 * (d + t * (c + t * (b + t * a))) after IntegrateTwice.
inline float EvaluateTwiceIntegratedCubic(const ParticleCubic& c, float t)
{
    return t * t * (c.d + t * (c.c + t * (c.b + t * c.a)));
}

// Both tests run for every value, because a range that starts as (+infinity, -infinity) needs its
// first value on both sides. NaN fails both tests and leaves the range alone.
inline void TakeInRange(float& rangeMin, float& rangeMax, float v)
{
    if (v < rangeMin)
        rangeMin = v;
    if (v > rangeMax)
        rangeMax = v;
}

inline void ScaleParticleCubic(ParticleCubic& c, float factor)
{
    c.a *= factor;
    c.b *= factor;
    c.c *= factor;
    c.d *= factor;
}

// Stationary points of the integral inside [start, end) of one segment: the
// roots of the integrated segment's derivative (the cubic before integration).
template<class Form>
void AccumulateIntegralSegmentRange(const Form& form, const ParticleCubic& integrated, float start, float end, float& rangeMin,
                                    float& rangeMax)
{
    float roots[3];
    // The factors 4, 3 and 2 undo the divisions made by Integrate and give back the original
    // cubic, whose zeros are where the integral turns.
    const int count = SolveCubicRoots(4.0 * integrated.a, 3.0 * integrated.b, 2.0 * integrated.c, integrated.d, roots);
    for (int k = 0; k < count; ++k)
    {
        const float r = roots[k];
        if (r >= 0.0f && start + r < end) // NaN fails both
            TakeInRange(rangeMin, rangeMax, form.EvaluateIntegral(start + r));
    }
    // Only the end is added. The integral is continuous, so the start is either the previous
    // segment's end or the 0 the range began with.
    TakeInRange(rangeMin, rangeMax, form.EvaluateIntegral(end));
}

// A second integral turns where the first integral is zero, and that is a quartic, beyond
// SolveCubicRoots. The range is therefore sampled at 20 steps of 0.05 up to about 1, starting from
// the value 0 at time 0, and is only as fine as those steps.
template<class Form>
void SampleDoubleIntegralRange(const Form& form, float& outMin, float& outMax)
{
    outMin = 0.0f;
    outMax = 0.0f;
    float t = 0.05f;
    for (int i = 0; i < 20; ++i)
    {
        TakeInRange(outMin, outMax, form.EvaluateDoubleIntegral(t));
        t += 0.05f;
    }
}

// Rounds towards negative infinity, where plain integer division would round towards zero: -1
// gives -1, -256 gives -1 and -257 gives -2.
inline int FloorDiv256Signed(int value) { return value >= 0 ? value / 256 : -((-value + 255) / 256); }

float FirstKeyValue(const AnimationCurve& curve) { return curve.GetKeyCount() > 0 ? curve.GetKey(0).value : 0.0f; }

// Returns the union of both ranges. The pair must already have been integrated once or twice to
// match the flag. When no lower curve is in use, both elements hold the upper curve and the union
// changes nothing.
template<class Form>
Vector2f JoinedPairRange(const Form pair[2], bool secondIntegral)
{
    float lowMin, lowMax, upMin, upMax;
    if (secondIntegral)
    {
        pair[1].FindDoubleIntegralRange(lowMin, lowMax);
        pair[0].FindDoubleIntegralRange(upMin, upMax);
    }
    else
    {
        pair[1].FindIntegralRange(lowMin, lowMax);
        pair[0].FindIntegralRange(upMin, upMax);
    }
    return Vector2f(lowMin < upMin ? lowMin : upMin, lowMax > upMax ? lowMax : upMax);
}
}

float EvaluateCurveAt(const AnimationCurve& curve, float t)
{
    if (curve.GetKeyCount() == 0)
        return 0.0f;
    float value = 0.0f;
    curve.EvaluateWithoutCache(t, value);
    return value;
}

ParticleCubic ParticleSegmentCubic(const AnimationCurve& curve, int i)
{
    const Keyframe& k0 = curve.GetKey(i);
    const Keyframe& k1 = curve.GetKey(i + 1);
    ParticleCubic c;
    const float inf = std::numeric_limits<float>::infinity();
    // An infinite slope marks a stepped key: the segment holds the left value, and no infinity
    // reaches the coefficients.
    if (k0.outSlope == inf || k1.inSlope == inf)
    {
        c.a = c.b = c.c = 0.0f;
        c.d = k0.value;
        return c;
    }
    float dx = k1.time - k0.time;
    // Keys at the same time would divide by zero below. The negated comparison also catches a NaN
    // width.
    if (!(dx >= 0.0001f))
        dx = 0.0001f;
    const float dy = k1.value - k0.value;
    const float m1 = k0.outSlope;
    const float m2 = k1.inSlope;
    const float length2 = dx * dx;
    c.a = (m1 * dx + m2 * dx - 2.0f * dy) / (length2 * dx);
    c.b = (3.0f * dy - 2.0f * m1 * dx - m2 * dx) / length2;
    c.c = m1;
    c.d = k0.value;
    return c;
}

// Writes the real roots of a t^3 + b t^2 + c t + d and returns how many slots were filled. Roots
// are unordered, may repeat, may lie outside the segment and may be NaN, so callers keep only
// those that pass both a >= 0 and a < end test.
int SolveCubicRoots(double a, double b, double c, double d, float roots[3])
{
    if (std::fabs(a) >= 0.0001)
    {
        const double p = (b / a) / 3.0;
        const double q = c / a;
        const double r = d / a;
        // Shifting t by p removes the squared term and leaves y^3 + 3Qy + 2R = 0. The sign of D
        // then tells whether one real root comes from cube roots or three need the cosine form.
        const double Q = q / 3.0 - p * p;
        const double R = r / 2.0 + p * p * p - p * q / 2.0;
        const double D = Q * Q * Q + R * R;
        double root;
        if (D >= 0.0)
        {
            const double x = std::sqrt(D) - R;
            const double S = x > 0.0 ? std::pow(x, 1.0 / 3.0) : -std::pow(-x, 1.0 / 3.0);
            root = S - Q / S - p;
        }
        else
        {
            // For roots 1, 2 and 3 (a = 1, b = -6, c = 11, d = -6), p is -2, Q is -1/3 and R is 0,
            // so theta is a right angle. The root found is 2 * 0.577 * cos(30 degrees) + 2 = 3.
            const double theta = std::acos(-R / std::sqrt(-Q * Q * Q));
            const double m = std::pow(std::sqrt(-Q * Q * Q), 1.0 / 3.0);
            root = (m - Q / m) * std::cos(theta / 3.0) - p;
        }
        const float first = static_cast<float>(root);
        roots[0] = first;
        // Dividing out the first root leaves the quadratic a t^2 + b2 t + c2. In the example above
        // b2 = -3 and c2 = 2, the discriminant is 1, and the other roots are 2 and 1.
        const float b2 = static_cast<float>(b + a * first);
        const float c2 = static_cast<float>(c + b * first + a * first * first);
        const float af = static_cast<float>(a);
        const float disc = b2 * b2 - 4.0f * af * c2;
        if (disc < 0.0f)
            return 1;
        const float sq = std::sqrt(disc);
        roots[1] = (0.5f / af) * (sq - b2);
        roots[2] = (0.5f / af) * (-sq - b2);
        return 3;
    }
    // With a negligible cubic term the equation is solved as a quadratic, then as a line. A
    // constant reports no roots, even when it is zero everywhere.
    const float bf = static_cast<float>(b);
    const float cf = static_cast<float>(c);
    const float df = static_cast<float>(d);
    if (std::fabs(bf) < 0.00001f)
    {
        if (std::fabs(cf) > 0.00001f)
        {
            roots[0] = -df / cf;
            return 1;
        }
        return 0;
    }
    const float disc = cf * cf - 4.0f * bf * df;
    if (disc < 0.0f)
        return 0;
    const float sq = std::sqrt(disc);
    roots[0] = (0.5f / bf) * (sq - cf);
    roots[1] = (0.5f / bf) * (-sq - cf);
    return 2;
}

// Widens the given range and never resets it, so several curves can be gathered into one. An empty
// curve leaves it as it was.
void AccumulateCurveRange(float& rangeMin, float& rangeMax, const AnimationCurve& curve)
{
    const int keys = curve.GetKeyCount();
    if (keys == 0)
        return;
    TakeInRange(rangeMin, rangeMax, curve.GetKey(0).value);
    for (int i = 0; i + 1 < keys; ++i)
    {
        const ParticleCubic c = ParticleSegmentCubic(curve, i);
        const float t0 = curve.GetKey(i).time;
        const float t1 = curve.GetKey(i + 1).time;
        const float length = t1 - t0;
        // These are the coefficients of the segment's derivative. For a = -16, b = 12, c = 0 they
        // are -48 and 24, and the roots are 0 and 0.5. On a segment 0.5 long the second root fails
        // the strict end test below, but the end is evaluated anyway.
        const float qa = 3.0f * c.a;
        const float qb = 2.0f * c.b;
        float roots[2];
        int count = 0;
        if (std::fabs(qa) < 0.00001f)
        {
            if (std::fabs(qb) > 0.00001f)
                roots[count++] = -c.c / qb;
        }
        else
        {
            const float disc = qb * qb - 4.0f * qa * c.c;
            if (disc >= 0.0f)
            {
                const float sq = std::sqrt(disc);
                roots[count++] = (0.5f / qa) * (sq - qb);
                roots[count++] = (0.5f / qa) * (-sq - qb);
            }
        }
        for (int k = 0; k < count; ++k)
        {
            if (roots[k] >= 0.0f && t0 + roots[k] < t1)
                TakeInRange(rangeMin, rangeMax, EvaluateParticleCubic(c, roots[k]));
        }
        TakeInRange(rangeMin, rangeMax, EvaluateParticleCubic(c, length));
    }
}

// ---- CubicPairCurve ------------------------------------------------------------

CubicPairCurve::CubicPairCurve() : segments{{0, 0, 0, 0}, {0, 0, 0, 0}}, split(1.0f), splitIntegral(0.0f) {}

// Returns false, leaving the form untouched, when the curve has more than three keys or its outer
// keys are not within 0.0001 of 0 and 1; the negated tests also reject NaN times. An empty curve
// builds as constant zero. The factor is multiplied into the coefficients, so evaluation must not
// apply it again.
bool CubicPairCurve::Build(CubicPairCurve& form, const AnimationCurve& curve, float factor)
{
    const int keys = curve.GetKeyCount();
    if (keys > 3)
        return false;
    if (keys >= 2)
    {
        if (!(std::fabs(curve.GetKey(0).time) <= 0.0001f) || !(std::fabs(curve.GetKey(keys - 1).time - 1.0f) <= 0.0001f))
            return false;
    }
    form = CubicPairCurve();
    if (keys == 0)
        return true;
    if (keys == 1)
    {
        form.segments[0].d = form.segments[1].d = curve.GetKey(0).value * factor;
        return true;
    }
    // Two keys: the second segment repeats the first and starts at 1.
    form.segments[0] = ParticleSegmentCubic(curve, 0);
    form.segments[1] = keys == 3 ? ParticleSegmentCubic(curve, 1) : form.segments[0];
    form.split = keys == 3 ? curve.GetKey(1).time : 1.0f;
    ScaleParticleCubic(form.segments[0], factor);
    ScaleParticleCubic(form.segments[1], factor);
    return true;
}

// Divides each coefficient by its new power, so that EvaluateIntegral only has to multiply by t
// once more. Call it once on a freshly built form; Evaluate no longer gives the curve afterwards.
void CubicPairCurve::Integrate(CubicPairCurve& form)
{
    for (ParticleCubic& c : form.segments)
    {
        c.a /= 4.0f;
        c.b /= 3.0f;
        c.c /= 2.0f;
    }
}

void CubicPairCurve::IntegrateTwice(CubicPairCurve& form)
{
    const ParticleCubic& A = form.segments[0];
    const float s = form.split;
    // The area up to the split needs the original coefficients, so it is taken before the loop
    // changes them. The reference A sees those changes too.
    form.splitIntegral = s * (A.d + s * (A.c / 2.0f + s * (A.b / 3.0f + s * A.a / 4.0f)));
    for (ParticleCubic& c : form.segments)
    {
        // Integrating a t^3 twice gives a t^5 / 20, and likewise 12, 6 and 2 for the lower powers.
        // EvaluateDoubleIntegral supplies the common t^2.
        c.a /= 20.0f;
        c.b /= 12.0f;
        c.c /= 6.0f;
        c.d /= 2.0f;
    }
}

// The second segment runs in its own time from the split. Nothing clamps t, and the form describes
// only 0 to 1.
float CubicPairCurve::Evaluate(float t) const
{
    return t <= split ? EvaluateParticleCubic(segments[0], t) : EvaluateParticleCubic(segments[1], t - split);
}

float CubicPairCurve::EvaluateIntegral(float t) const
{
    if (t <= split)
        return EvaluateIntegratedCubic(segments[0], t);
    return EvaluateIntegratedCubic(segments[0], split) + EvaluateIntegratedCubic(segments[1], t - split);
}

float CubicPairCurve::EvaluateDoubleIntegral(float t) const
{
    // Past the split, the first integral reached there keeps adding linearly. For a constant 2
    // split at 0.5, splitIntegral is 1 and d becomes 1, so at t = 1 the sum is 0.25 + 0.5 + 0.25 =
    // 1, which equals 2 * t^2 / 2.
    const float beyond = t - split > 0.0f ? t - split : 0.0f;
    return EvaluateTwiceIntegratedCubic(segments[0], t < split ? t : split) + splitIntegral * beyond +
           EvaluateTwiceIntegratedCubic(segments[1], beyond);
}

void CubicPairCurve::FindIntegralRange(float& outMin, float& outMax) const
{
    outMin = 0.0f;
    outMax = 0.0f;
    AccumulateIntegralSegmentRange(*this, segments[0], 0.0f, split, outMin, outMax);
    // Segment B's roots are in local time from split; the helper adds its start.
    float roots[3];
    const ParticleCubic& B = segments[1];
    const int count = SolveCubicRoots(4.0 * B.a, 3.0 * B.b, 2.0 * B.c, B.d, roots);
    for (int k = 0; k < count; ++k)
    {
        // In a form without a middle key the split is 1, so every root of the repeated segment is
        // rejected here.
        if (roots[k] >= 0.0f && split + roots[k] < 1.0f)
            TakeInRange(outMin, outMax, EvaluateIntegral(split + roots[k]));
    }
    TakeInRange(outMin, outMax, EvaluateIntegral(1.0f));
}

void CubicPairCurve::FindDoubleIntegralRange(float& outMin, float& outMax) const { SampleDoubleIntegralRange(*this, outMin, outMax); }

// ---- CubicSplineCurve ----------------------------------------------------------

CubicSplineCurve::CubicSplineCurve() : segmentCount(1)
{
    for (int i = 0; i < kMaxSegments; ++i)
    {
        segments[i] = ParticleCubic{0.0f, 0.0f, 0.0f, 0.0f};
        firstIntegralAtStart[i] = 0.0f;
        secondIntegralAtStart[i] = 0.0f;
        segmentEnd[i] = 0.0f;
    }
    segmentEnd[0] = 1.01f;
}

bool CubicSplineCurve::IsConvertible(const AnimationCurve& curve)
{
    const int keys = curve.GetKeyCount();
    if (keys <= 1)
        return true; // one constant segment
    // Counts the segments Build would make, including a flat one before a first key not at 0 and
    // one after a last key not at 1. Nine keys from 0 to 1 make 8 and pass; eight keys from 0.1 to
    // 0.9 make 7 + 1 + 1 = 9 and fail.
    int count = keys - 1;
    if (curve.GetKey(0).time != 0.0f)
        ++count;
    if (curve.GetKey(keys - 1).time != 1.0f)
        ++count;
    return count < 9;
}

void CubicSplineCurve::Build(CubicSplineCurve& form, const AnimationCurve& curve, float factor)
{
    form = CubicSplineCurve();
    const int keys = curve.GetKeyCount();
    if (keys == 0)
        return;
    if (keys == 1)
    {
        form.segments[0].d = curve.GetKey(0).value * factor;
        return;
    }
    int n = 0;
    if (curve.GetKey(0).time != 0.0f)
    {
        // Holds the first key's value until that key is reached. The factor is left out here
        // because the loop at the end scales all segments together.
        form.segments[n].d = curve.GetKey(0).value;
        form.segmentEnd[n] = curve.GetKey(0).time;
        ++n;
    }
    // Never past the table: callers check IsConvertible, stored data may not.
    for (int i = 0; i + 1 < keys && n < kMaxSegments; ++i, ++n)
    {
        form.segments[n] = ParticleSegmentCubic(curve, i);
        form.segmentEnd[n] = curve.GetKey(i + 1).time;
    }
    if (curve.GetKey(keys - 1).time != 1.0f && n < kMaxSegments)
    {
        form.segments[n] = ParticleCubic{0.0f, 0.0f, 0.0f, curve.GetKey(keys - 1).value};
        ++n;
    }
    form.segmentCount = n;
    // The last end is moved just past 1, so a time that rounding pushed slightly over 1 still
    // finds a segment. With two or more keys n is at least 1 here.
    form.segmentEnd[n - 1] = 1.01f;
    for (int i = 0; i < n; ++i)
        ScaleParticleCubic(form.segments[i], factor);
}

namespace
{
// Stores the area gathered before each segment, so evaluation adds just one partial segment. It
// reads undivided coefficients, so it has to run before either integration scales them. The last
// segment's stretched end is never used as a length.
void CumulativeSplineFirstIntegral(CubicSplineCurve& form)
{
    form.firstIntegralAtStart[0] = 0.0f;
    for (int i = 1; i < form.segmentCount; ++i)
    {
        const ParticleCubic& c = form.segments[i - 1];
        const float L = form.segmentEnd[i - 1] - form.SegmentStart(i - 1);
        form.firstIntegralAtStart[i] = form.firstIntegralAtStart[i - 1] + L * (c.d + L * (c.c / 2.0f + L * (c.b / 3.0f + c.a * L / 4.0f)));
    }
}
}

void CubicSplineCurve::Integrate(CubicSplineCurve& form)
{
    CumulativeSplineFirstIntegral(form);
    for (int i = 0; i < form.segmentCount; ++i)
    {
        form.segments[i].a /= 4.0f;
        form.segments[i].b /= 3.0f;
        form.segments[i].c /= 2.0f;
    }
}

void CubicSplineCurve::IntegrateTwice(CubicSplineCurve& form)
{
    CumulativeSplineFirstIntegral(form);
    for (int i = 0; i < form.segmentCount; ++i)
    {
        form.segments[i].a /= 20.0f;
        form.segments[i].b /= 12.0f;
        form.segments[i].c /= 6.0f;
        form.segments[i].d /= 2.0f;
    }
    // This loop comes after the divisions because it uses the twice-integrated form of each
    // segment. Each step adds the first integral carried over the segment's length to the
    // segment's own contribution.
    form.secondIntegralAtStart[0] = 0.0f;
    for (int i = 1; i < form.segmentCount; ++i)
    {
        const ParticleCubic& c = form.segments[i - 1];
        float L = form.segmentEnd[i - 1] - form.SegmentStart(i - 1);
        // Keys out of time order would give a negative length; such a segment adds nothing to the
        // second integral.
        if (L < 0.0f)
            L = 0.0f;
        form.secondIntegralAtStart[i] = form.secondIntegralAtStart[i - 1] + form.firstIntegralAtStart[i - 1] * L +
                                        L * L * (c.d + L * (c.c + L * (c.b + c.a * L)));
    }
}

float CubicSplineCurve::EvaluateIntegral(float t) const
{
    // The first segment whose end is not before t is used. A time beyond the last end, or NaN,
    // matches none and yields 1.
    for (int i = 0; i < segmentCount; ++i)
    {
        if (t <= segmentEnd[i])
            return firstIntegralAtStart[i] + EvaluateIntegratedCubic(segments[i], t - SegmentStart(i));
    }
    return 1.0f;
}

float CubicSplineCurve::EvaluateDoubleIntegral(float t) const
{
    int i = 0;
    // Unlike EvaluateIntegral, the search stops at the last segment, so later times extend its
    // polynomial.
    while (i + 1 < segmentCount && t > segmentEnd[i])
        ++i;
    const float s = t - SegmentStart(i);
    return secondIntegralAtStart[i] + firstIntegralAtStart[i] * s + EvaluateTwiceIntegratedCubic(segments[i], s);
}

void CubicSplineCurve::FindIntegralRange(float& outMin, float& outMax) const
{
    outMin = 0.0f;
    outMax = 0.0f;
    for (int i = 0; i < segmentCount; ++i)
    {
        const float start = SegmentStart(i);
        float roots[3];
        const ParticleCubic& c = segments[i];
        const int count = SolveCubicRoots(4.0 * c.a, 3.0 * c.b, 2.0 * c.c, c.d, roots);
        for (int k = 0; k < count; ++k)
        {
            if (roots[k] >= 0.0f && start + roots[k] < segmentEnd[i])
                TakeInRange(outMin, outMax, EvaluateIntegral(start + roots[k]));
        }
        // For the last segment this end is 1.01, so the range reaches slightly past 1, whereas the
        // two-segment form stops at 1.
        TakeInRange(outMin, outMax, EvaluateIntegral(segmentEnd[i]));
    }
}

void CubicSplineCurve::FindDoubleIntegralRange(float& outMin, float& outMax) const { SampleDoubleIntegralRange(*this, outMin, outMax); }

// ---- MinMaxCurve ---------------------------------------------------------------

MinMaxCurve::MinMaxCurve() : scalar(1.0f), minMaxState(kMinMaxScalar), isOptimized(false), maxCurve(), minCurve()
{
    maxCurve.SetPreInfinityInternal(kInternalWrapModeClamp);
    maxCurve.SetPostInfinityInternal(kInternalWrapModeClamp);
    minCurve.SetPreInfinityInternal(kInternalWrapModeClamp);
    minCurve.SetPostInfinityInternal(kInternalWrapModeClamp);
    // The forms are built with factor 1, which agrees with the scalar set just above.
    SetConstantCurve(maxCurve, maxForm, 1.0f);
    SetConstantCurve(minCurve, minForm, 0.0f);
}

void MinMaxCurve::SetConstantCurve(AnimationCurve& curve, CubicPairCurve& form, float v)
{
    const Keyframe keys[2] = {Keyframe(0.0f, v), Keyframe(1.0f, v)};
    curve.Assign(keys, keys + 2);
    curve.InvalidateCache();
    (void)CubicPairCurve::Build(form, curve, 1.0f); // two keys at 0 and 1 always build
}

// t is the time along the curves and r picks between the lower bound at 0 and the upper at 1. Two
// scalars are kept as the first keys of the curves: with scalar 10, keys 0.2 and 1 and r = 0.25,
// the result is 0.75 * 2 + 0.25 * 10 = 4. The optimized forms already contain the scalar, so only
// the plain curve branches multiply by it.
float MinMaxCurve::Evaluate(float t, float r) const
{
    switch (minMaxState)
    {
        case kMinMaxTwoScalars:
            return (1.0f - r) * scalar * FirstKeyValue(minCurve) + r * scalar * FirstKeyValue(maxCurve);
        case kMinMaxCurve:
            return isOptimized ? maxForm.Evaluate(t) : scalar * EvaluateCurveAt(maxCurve, t);
        case kMinMaxTwoCurves:
            if (isOptimized)
                return (1.0f - r) * minForm.Evaluate(t) + r * maxForm.Evaluate(t);
            return (1.0f - r) * scalar * EvaluateCurveAt(minCurve, t) + r * scalar * EvaluateCurveAt(maxCurve, t);
        default:
            return scalar;
    }
}

bool MinMaxCurve::BuildOptimized()
{
    if (!CubicPairCurve::Build(maxForm, maxCurve, scalar))
        return false;
    // Without a lower curve in use, the lower form copies the upper curve, so code that reads both
    // forms needs no special case.
    return CubicPairCurve::Build(minForm, UsesMinCurve() ? minCurve : maxCurve, scalar);
}

void MinMaxCurve::SetScalar(float value)
{
    scalar = value;
    // The scalar is baked into the forms, so they are rebuilt after it changes. The result can be
    // ignored because Build accepts or rejects a curve by its keys alone, never by the factor.
    BuildOptimized();
}

void MinMaxCurve::FindRangeBeforeScalar(float& low, float& high) const
{
    low = std::numeric_limits<float>::infinity();
    high = -std::numeric_limits<float>::infinity();
    AccumulateCurveRange(low, high, maxCurve);
    if (UsesMinCurve())
        AccumulateCurveRange(low, high, minCurve);
}

bool MinMaxCurve::RangeBeforeScalarIsKept() const
{
    const KeptRange& k = m_KeptRange;
    // A maxStamp of 0 means nothing is kept yet, and a minStamp of 0 means the range was found
    // without the lower curve. Switching to or from a state that uses that curve therefore
    // discards the range. The scalar plays no part, since it is applied afterwards.
    return k.maxStamp != 0 && k.maxStamp == maxCurve.GetStamp() && (UsesMinCurve() ? k.minStamp == minCurve.GetStamp() : k.minStamp == 0);
}

// Being const, this uses a kept range but does not store a new one; FindRangeKept does.
Vector2f MinMaxCurve::FindRange() const
{
    float low, high;
    if (RangeBeforeScalarIsKept())
        low = m_KeptRange.low, high = m_KeptRange.high;
    else
        FindRangeBeforeScalar(low, high);
    return Vector2f(low * scalar, high * scalar);
}

Vector2f MinMaxCurve::FindRangeKept()
{
    KeptRange& k = m_KeptRange;
    if (!RangeBeforeScalarIsKept())
    {
        FindRangeBeforeScalar(k.low, k.high);
        k.maxStamp = maxCurve.GetStamp();
        k.minStamp = UsesMinCurve() ? minCurve.GetStamp() : 0;
    }
    return Vector2f(k.low * scalar, k.high * scalar);
}

bool MinMaxCurve::IsSplineConvertible() const
{
    if (!CubicSplineCurve::IsConvertible(maxCurve))
        return false;
    return !UsesMinCurve() || CubicSplineCurve::IsConvertible(minCurve);
}

void MinMaxCurve::BuildSplinePair(CubicSplineCurve pair[2]) const
{
    CubicSplineCurve::Build(pair[0], maxCurve, scalar);
    CubicSplineCurve::Build(pair[1], UsesMinCurve() ? minCurve : maxCurve, scalar);
}

Vector2f MinMaxCurve::FindIntegralRange() const
{
    if (isOptimized)
    {
        // Integration overwrites coefficients, so it works on copies and the members stay usable
        // by Evaluate.
        CubicPairCurve pair[2] = {maxForm, minForm};
        CubicPairCurve::Integrate(pair[0]);
        CubicPairCurve::Integrate(pair[1]);
        return JoinedPairRange(pair, false);
    }
    CubicSplineCurve pair[2];
    BuildSplinePair(pair);
    CubicSplineCurve::Integrate(pair[0]);
    CubicSplineCurve::Integrate(pair[1]);
    return JoinedPairRange(pair, false);
}

Vector2f MinMaxCurve::FindSecondIntegralRange() const
{
    if (isOptimized)
    {
        CubicPairCurve pair[2] = {maxForm, minForm};
        CubicPairCurve::IntegrateTwice(pair[0]);
        CubicPairCurve::IntegrateTwice(pair[1]);
        return JoinedPairRange(pair, true);
    }
    CubicSplineCurve pair[2];
    BuildSplinePair(pair);
    CubicSplineCurve::IntegrateTwice(pair[0]);
    CubicSplineCurve::IntegrateTwice(pair[1]);
    return JoinedPairRange(pair, true);
}

template<class TransferFunction>
void MinMaxCurve::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(scalar, "scalar");
    transfer.Transfer(maxCurve, "maxCurve");
    transfer.Transfer(minCurve, "minCurve");
    transfer.Transfer(minMaxState, "minMaxState");
    transfer.Align();
    // Whether the curves fit the short form is not stored. It is worked out on reading, once the
    // scalar, both curves and the state are in place.
    if (transfer.IsReading())
        isOptimized = BuildOptimized();
}

INSTANTIATE_OBJECT_TRANSFER(MinMaxCurve)

// ---- MinMaxGradient ------------------------------------------------------------

ColorRGBA32 MixColorRGBA32(const ColorRGBA32& lo, const ColorRGBA32& hi, uint32_t factor)
{
    ColorRGBA32 result;
    for (int c = 0; c < 4; ++c)
        result[c] = static_cast<uint8_t>(lo[c] + FloorDiv256Signed((static_cast<int>(hi[c]) - static_cast<int>(lo[c])) * static_cast<int>(factor)));
    return result;
}

uint32_t NormalizedTimeToGradientKey(float t)
{
    if (t > 1.0f)
        return 65535u;
    const float clamped = t > 0.0f ? t : 0.0f; // NaN becomes 0
    // Adding 0.5 rounds to the nearest step: 0.5 becomes 32767.5 + 0.5 = 32768.
    return static_cast<uint32_t>(clamped * 65535.0f + 0.5f);
}

ColorRGBA32 EvaluateOptimizedGradient(const OptimizedGradient& gradient, uint32_t time16)
{
    const int count = gradient.keyCount;
    // Fewer than two keys cannot be interpolated, so a form left empty reads as opaque white.
    if (count < 2)
        return ColorRGBA32(255, 255, 255, 255);
    uint32_t k = time16;
    // Times outside the keys take the colour of the nearest end key, and the unsigned subtraction
    // below cannot wrap.
    if (k < gradient.times[0])
        k = gradient.times[0];
    if (k > gradient.times[count - 1])
        k = gradient.times[count - 1];
    int j = 1;
    while (j < count - 1 && k > gradient.times[j])
        ++j;
    // A stored reciprocal of the key spacing replaces a division on each lookup. The product is
    // taken in 64 bits before the shift brings it down to the mixing factor.
    const uint64_t f = (static_cast<uint64_t>(k - gradient.times[j - 1]) * gradient.inverseTimeSteps[j]) >> 16;
    return MixColorRGBA32(gradient.colors[j - 1], gradient.colors[j], static_cast<uint32_t>(f));
}

MinMaxGradient::MinMaxGradient()
    : maxGradient(), minGradient(), minColor(255, 255, 255, 255), maxColor(255, 255, 255, 255), minMaxState(kMinMaxGradientColor)
{
}

void MinMaxGradient::BuildForms(Forms& forms) const
{
    // Only the gradients the current state needs are built; a count of 0 marks the others as
    // empty. Forms must be rebuilt after the state or a gradient changes.
    forms.upper.keyCount = 0;
    forms.lower.keyCount = 0;
    if (minMaxState == kMinMaxGradientGradient || minMaxState == kMinMaxGradientTwoGradients)
        maxGradient.BuildOptimized(forms.upper);
    if (minMaxState == kMinMaxGradientTwoGradients)
        minGradient.BuildOptimized(forms.lower);
}

ColorRGBA32 MinMaxGradient::Evaluate(const Forms& forms, uint32_t time16, uint8_t random) const
{
    switch (minMaxState)
    {
        case kMinMaxGradientGradient: return EvaluateOptimizedGradient(forms.upper, time16);
        case kMinMaxGradientTwoColors: return MixColorRGBA32(minColor, maxColor, random);
        case kMinMaxGradientTwoGradients:
            return MixColorRGBA32(EvaluateOptimizedGradient(forms.lower, time16), EvaluateOptimizedGradient(forms.upper, time16), random);
        default: return maxColor;
    }
}

ColorRGBA32 MinMaxGradient::Evaluate(uint32_t time16, uint8_t random) const
{
    // Builds the tables anew for one lookup. Code that evaluates many particles should call
    // BuildForms once and use the other overload.
    Forms forms;
    BuildForms(forms);
    return Evaluate(forms, time16, random);
}

template<class TransferFunction>
void MinMaxGradient::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(maxGradient, "maxGradient");
    transfer.Transfer(minGradient, "minGradient");
    transfer.Transfer(minColor, "minColor");
    transfer.Transfer(maxColor, "maxColor");
    transfer.Transfer(minMaxState, "minMaxState");
    transfer.Align();
}

INSTANTIATE_OBJECT_TRANSFER(MinMaxGradient)

void RangeToScaleOffset(const Vector2f& range, float& scale, float& offset)
{
    // Gives the factors that map the range onto 0 to 1 as value * scale + offset. The range (2, 6)
    // gives 0.25 and -0.5, so 2 maps to 0 and 6 to 1. The two ends must differ.
    scale = 1.0f / (range.y - range.x);
    offset = -range.x * scale;
}
