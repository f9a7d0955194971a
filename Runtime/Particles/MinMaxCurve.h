#pragma once
#include <cstdint>
#include "Runtime/Core/Math/AnimationCurve.h"
#include "Runtime/Core/Math/Color.h"
#include "Runtime/Core/Math/Gradient.h"
#include "Runtime/Core/Math/Vector2.h"

// The varying quantities of the particle modules: a float that is a constant,
// a curve over normalized time or a random blend of two of either
// (MinMaxCurve), and the same for colours (MinMaxGradient). Per-particle
// loops evaluate short curves through two-cubic polynomial forms instead of
// a key search; the analytic parts integrate those forms.

// Cubic a t^3 + b t^2 + c t + d in local time.
struct ParticleCubic
{
    float a, b, c, d;
};

// Two cubic segments over [0, 1]: A up to split, B from split on (local time
// t - split). 40 bytes.
struct CubicPairCurve
{
    ParticleCubic segments[2];
    float split;         // 1.0 with two keys
    float splitIntegral; // first integral of A at split; written by IntegrateTwice only

    CubicPairCurve();

    // False (form unchanged) unless the curve has 0 or 1 key, or 2 or 3 keys
    // from time 0 to time 1 within 0.0001.
    [[nodiscard]] static bool Build(CubicPairCurve& form, const AnimationCurve& curve, float factor);
    static void Integrate(CubicPairCurve& form);
    static void IntegrateTwice(CubicPairCurve& form);

    float Evaluate(float t) const;
    // After Integrate.
    float EvaluateIntegral(float t) const;
    // After IntegrateTwice.
    float EvaluateDoubleIntegral(float t) const;
    // Value ranges over [0, 1], always holding 0.
    void FindIntegralRange(float& outMin, float& outMax) const;
    void FindDoubleIntegralRange(float& outMin, float& outMax) const;
};

// Up to eight cubic segments over [0, 1] with cumulative integrals.
struct CubicSplineCurve
{
    enum { kMaxSegments = 8 };
    ParticleCubic segments[kMaxSegments];
    float firstIntegralAtStart[kMaxSegments];
    float secondIntegralAtStart[kMaxSegments];
    float segmentEnd[kMaxSegments]; // the last used one is 1.01
    int segmentCount;

    CubicSplineCurve();

    // At most eight segments counting a leading and a trailing constant one.
    static bool IsConvertible(const AnimationCurve& curve);
    // The caller has checked IsConvertible.
    static void Build(CubicSplineCurve& form, const AnimationCurve& curve, float factor);
    static void Integrate(CubicSplineCurve& form);
    static void IntegrateTwice(CubicSplineCurve& form);

    float SegmentStart(int i) const { return i == 0 ? 0.0f : segmentEnd[i - 1]; }
    // After Integrate; 1.0 beyond the last segment.
    float EvaluateIntegral(float t) const;
    // After IntegrateTwice.
    float EvaluateDoubleIntegral(float t) const;
    void FindIntegralRange(float& outMin, float& outMax) const;
    void FindDoubleIntegralRange(float& outMin, float& outMax) const;
};

// The cubic of the segment between keys i and i + 1 in local time from key i
// (a stepped segment is the constant key i value).
ParticleCubic ParticleSegmentCubic(const AnimationCurve& curve, int i);
// The curve at t without touching its cache (0 for a curve without keys);
// safe for the update jobs to call on shared settings.
float EvaluateCurveAt(const AnimationCurve& curve, float t);
// Real roots of a t^3 + b t^2 + c t + d (up to three; some may be NaN).
int SolveCubicRoots(double a, double b, double c, double d, float roots[3]);
// Widens (min, max) by the values the curve takes.
void AccumulateCurveRange(float& rangeMin, float& rangeMax, const AnimationCurve& curve);

enum MinMaxCurveState
{
    kMinMaxScalar = 0,
    kMinMaxCurve = 1,
    kMinMaxTwoCurves = 2,
    kMinMaxTwoScalars = 3
};

class MinMaxCurve
{
public:
    MinMaxCurve();

    // Value at normalized time t with the particle's random value r.
    float Evaluate(float t, float r) const;
    // Rebuilds both optimized forms; true when both were built.
    bool BuildOptimized();
    // Ends not reordered: a negative scalar gives first > second.
    Vector2f FindRange() const;
    // The same, keeping the curves' part for the next call while the curves
    // keep their stamps (the per-frame bounds; the caller owns the curve).
    Vector2f FindRangeKept();
    Vector2f FindIntegralRange() const;
    Vector2f FindSecondIntegralRange() const;
    bool IsSplineConvertible() const;
    void BuildSplinePair(CubicSplineCurve pair[2]) const;
    // The curve becomes the constant v from 0 to 1, its form rebuilt.
    static void SetConstantCurve(AnimationCurve& curve, CubicPairCurve& form, float v);

    float GetScalar() const { return scalar; }
    // Scripts and validations: the forms are rebuilt, isOptimized is kept.
    void SetScalar(float value);
    int GetMode() const { return minMaxState; }
    bool IsOptimized() const { return isOptimized; }
    bool UsesMinCurve() const { return minMaxState == kMinMaxTwoCurves || minMaxState == kMinMaxTwoScalars; }

    static const char* GetTypeString() { return "MinMaxCurve"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);

    // First what a scalar evaluation and the kept range's check read: the
    // scalar, the mode, the kept range and the max curve's stamp, 40 bytes.
    float scalar;
    int16_t minMaxState; // MinMaxCurveState
    bool isOptimized;

private:
    // The value range of the used curves before the scalar, as FindRangeKept
    // found it for the curves' stamps then (0: none kept; no min curve).
    struct KeptRange
    {
        uint64_t maxStamp = 0;
        uint64_t minStamp = 0;
        float low = 0.0f;
        float high = 0.0f;
    };
    bool RangeBeforeScalarIsKept() const;
    void FindRangeBeforeScalar(float& low, float& high) const;
    KeptRange m_KeptRange;

public:
    AnimationCurve maxCurve; // its stamp first
    CubicPairCurve maxForm;
    CubicPairCurve minForm;
    AnimationCurve minCurve;
};

enum MinMaxGradientState
{
    kMinMaxGradientColor = 0,
    kMinMaxGradientGradient = 1,
    kMinMaxGradientTwoColors = 2,
    kMinMaxGradientTwoGradients = 3
};

// Evaluation of a merged-key gradient at a 16-bit time.
ColorRGBA32 EvaluateOptimizedGradient(const OptimizedGradient& gradient, uint32_t time16);
// Per channel lo + floor((hi - lo) * factor / 256).
ColorRGBA32 MixColorRGBA32(const ColorRGBA32& lo, const ColorRGBA32& hi, uint32_t factor);
// 65535 above 1, else max(0, t) * 65535 + 0.5 truncated.
uint32_t NormalizedTimeToGradientKey(float t);

class MinMaxGradient
{
public:
    MinMaxGradient();

    // The merged-key forms of the gradients a mode uses, built once per batch.
    struct Forms
    {
        OptimizedGradient upper;
        OptimizedGradient lower;
    };
    void BuildForms(Forms& forms) const;
    // Colour at a 16-bit time with the particle's random byte.
    ColorRGBA32 Evaluate(const Forms& forms, uint32_t time16, uint8_t random) const;
    ColorRGBA32 Evaluate(uint32_t time16, uint8_t random) const;

    static const char* GetTypeString() { return "MinMaxGradient"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);

    Gradient maxGradient;
    Gradient minGradient;
    ColorRGBA32 minColor;
    ColorRGBA32 maxColor;
    int16_t minMaxState; // MinMaxGradientState
};

// speed * scale + offset maps range.x to 0 and range.y to 1.
void RangeToScaleOffset(const Vector2f& range, float& scale, float& offset);
