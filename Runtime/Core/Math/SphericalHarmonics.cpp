#include "Runtime/Core/Math/SphericalHarmonics.h"
#include "Runtime/Core/Math/Color.h"
#include "Runtime/Core/Math/Vector3.h"

// Basis constants.
static const float kY0 = 0.282094792f;  // 1 / (2 sqrt(pi))
static const float kY1 = 0.488602512f;  // sqrt(3 / (4 pi))
static const float kY2 = 1.092548431f;  // sqrt(15 / (4 pi))
static const float kY6 = 0.315391565f;  // sqrt(5 / (16 pi))
static const float kY8 = 0.546274215f;  // sqrt(15 / (16 pi))

const float kSHNormalization[9] = {
    kY0,
    -kY1 * 2.0f / 3.0f, kY1 * 2.0f / 3.0f, -kY1 * 2.0f / 3.0f,
    kY2 * 0.25f, -kY2 * 0.25f, kY6 * 0.25f, -kY2 * 0.25f, kY8 * 0.25f,
};

// 16 pi / 17: scales a unit light so that its constant term is 4/17.
static const float kDirectionalLightScale = 2.956793086f;

void SphericalHarmonicsL2::SetZero()
{
    for (int i = 0; i < kFloatCount; i++)
        sh[i] = 0.0f;
}

void SphericalHarmonicsL2::Add(const SphericalHarmonicsL2& other)
{
    for (int i = 0; i < kFloatCount; i++)
        sh[i] += other.sh[i];
}

void SphericalHarmonicsL2::AddWeighted(const SphericalHarmonicsL2& other, float weight)
{
    for (int i = 0; i < kFloatCount; i++)
        sh[i] += other.sh[i] * weight;
}

void SphericalHarmonicsL2::AddAmbient(const ColorRGBAf& color)
{
    sh[0] += color.r;
    sh[9] += color.g;
    sh[18] += color.b;
}

void SphericalHarmonicsL2::AddDirectionalLight(const Vector3f& direction, const ColorRGBAf& color)
{
    const float x = direction.x, y = direction.y, z = direction.z;
    float basis[kCoeffCount];
    basis[0] = kY0;
    basis[1] = -kY1 * y;
    basis[2] = kY1 * z;
    basis[3] = -kY1 * x;
    basis[4] = kY2 * x * y;
    basis[5] = -kY2 * y * z;
    basis[6] = kY6 * (3.0f * z * z - 1.0f);
    basis[7] = -kY2 * x * z;
    basis[8] = kY8 * (x * x - y * y);

    const float channel[kChannelCount] = {color.r, color.g, color.b};
    for (int i = 0; i < kCoeffCount; i++)
    {
        float lobe = kDirectionalLightScale * basis[i] * kSHNormalization[i];
        for (int c = 0; c < kChannelCount; c++)
            sh[c * kCoeffCount + i] += channel[c] * lobe;
    }
}

SphericalHarmonicsL2 SphericalHarmonicsL1ToL2(const float* l1)
{
    SphericalHarmonicsL2 result;
    result.SetZero();
    for (int c = 0; c < SphericalHarmonicsL2::kChannelCount; c++)
    {
        float* out = result.sh + c * SphericalHarmonicsL2::kCoeffCount;
        const float* in = l1 + c * 4;
        out[0] = in[0];
        out[3] = in[1];
        out[1] = in[2];
        out[2] = in[3];
    }
    return result;
}

void SphericalHarmonicsL2::AddWeightedL1(const float* l1, float weight)
{
    AddWeighted(SphericalHarmonicsL1ToL2(l1), weight);
}

// --- Linear to gamma -------------------------------------------------------------
//
// One lane per colour channel, the fourth idle: the whole conversion is straight-line
// four-wide arithmetic, because light-probe blending runs it for every probe-lit
// renderer each frame.

namespace
{
typedef float Float4 __attribute__((vector_size(16)));

// Triple products of the basis above, the integral of Y_i Y_j Y_k over the sphere, for
// bands 0-2 (symmetric in i, j, k; every unlisted triple is 0). Signs follow from the
// basis signs and are checked against quadrature by the tests:
//   kG0: {0,i,i} +                      kG1: {2,2,6} +
//   kG2: {1,2,5} {1,3,4} {2,3,7} {3,3,8} +, {1,1,8} -
//   kG3: {6,6,6} +, {4,4,6} {6,8,8} -   kG4: {4,5,7} {7,7,8} +, {5,5,8} -
//   kG5: {1,1,6} {3,3,6} -              kG6: {5,5,6} {6,7,7} +
const float kG0 = 0.282094792f;
const float kG1 = 0.252313252f;
const float kG2 = 0.218509686f;
const float kG3 = 0.180223751f;
const float kG4 = 0.156078347f;
const float kG5 = 0.126156626f;
const float kG6 = 0.090111875f;
// Doubled, for the symmetric cross terms of a square; 2 kG5 is kG1 and 2 kG6 is kG3.
const float kSq0 = 0.564189584f;
const float kSq1 = 0.504626504f;
const float kSq2 = 0.437019372f;
const float kSq3 = 0.360447502f;
const float kSq4 = 0.312156694f;

// Band-0-to-2 projection of f * f.
inline void ProjectSquare(const Float4* a, Float4* out)
{
    out[0] = kG0 * (a[0] * a[0] + a[1] * a[1] + a[2] * a[2] + a[3] * a[3] + a[4] * a[4]
                    + a[5] * a[5] + a[6] * a[6] + a[7] * a[7] + a[8] * a[8]);
    out[1] = kSq0 * (a[0] * a[1]) - kG1 * (a[1] * a[6])
             + kSq2 * (a[2] * a[5] + a[3] * a[4] - a[1] * a[8]);
    out[2] = kSq0 * (a[0] * a[2]) + kSq2 * (a[1] * a[5] + a[3] * a[7]) + kSq1 * (a[2] * a[6]);
    out[3] = kSq0 * (a[0] * a[3]) + kSq2 * (a[1] * a[4] + a[2] * a[7] + a[3] * a[8])
             - kG1 * (a[3] * a[6]);
    out[4] = kSq0 * (a[0] * a[4]) + kSq2 * (a[1] * a[3]) - kSq3 * (a[4] * a[6]) + kSq4 * (a[5] * a[7]);
    out[5] = kSq0 * (a[0] * a[5]) + kSq2 * (a[1] * a[2]) + kSq4 * (a[4] * a[7] - a[5] * a[8])
             + kG3 * (a[5] * a[6]);
    out[6] = kSq0 * (a[0] * a[6]) + kG1 * (a[2] * a[2]) - kG5 * (a[1] * a[1] + a[3] * a[3])
             + kG3 * (a[6] * a[6] - a[4] * a[4] - a[8] * a[8]) + kG6 * (a[5] * a[5] + a[7] * a[7]);
    out[7] = kSq0 * (a[0] * a[7]) + kSq2 * (a[2] * a[3]) + kSq4 * (a[4] * a[5] + a[7] * a[8])
             + kG3 * (a[6] * a[7]);
    out[8] = kSq0 * (a[0] * a[8]) + kG2 * (a[3] * a[3] - a[1] * a[1]) + kG4 * (a[7] * a[7] - a[5] * a[5])
             - kSq3 * (a[6] * a[8]);
}

// Band-0-to-2 projection of f * g.
inline void ProjectProduct(const Float4* a, const Float4* b, Float4* out)
{
    out[0] = kG0 * (a[0] * b[0] + a[1] * b[1] + a[2] * b[2] + a[3] * b[3] + a[4] * b[4]
                    + a[5] * b[5] + a[6] * b[6] + a[7] * b[7] + a[8] * b[8]);
    out[1] = kG0 * (a[0] * b[1] + a[1] * b[0]) - kG5 * (a[1] * b[6] + a[6] * b[1])
             + kG2 * ((a[2] * b[5] + a[5] * b[2]) + (a[3] * b[4] + a[4] * b[3]) - (a[1] * b[8] + a[8] * b[1]));
    out[2] = kG0 * (a[0] * b[2] + a[2] * b[0]) + kG2 * ((a[1] * b[5] + a[5] * b[1]) + (a[3] * b[7] + a[7] * b[3]))
             + kG1 * (a[2] * b[6] + a[6] * b[2]);
    out[3] = kG0 * (a[0] * b[3] + a[3] * b[0])
             + kG2 * ((a[1] * b[4] + a[4] * b[1]) + (a[2] * b[7] + a[7] * b[2]) + (a[3] * b[8] + a[8] * b[3]))
             - kG5 * (a[3] * b[6] + a[6] * b[3]);
    out[4] = kG0 * (a[0] * b[4] + a[4] * b[0]) + kG2 * (a[1] * b[3] + a[3] * b[1])
             - kG3 * (a[4] * b[6] + a[6] * b[4]) + kG4 * (a[5] * b[7] + a[7] * b[5]);
    out[5] = kG0 * (a[0] * b[5] + a[5] * b[0]) + kG2 * (a[1] * b[2] + a[2] * b[1])
             + kG4 * ((a[4] * b[7] + a[7] * b[4]) - (a[5] * b[8] + a[8] * b[5])) + kG6 * (a[5] * b[6] + a[6] * b[5]);
    out[6] = kG0 * (a[0] * b[6] + a[6] * b[0]) + kG1 * (a[2] * b[2]) - kG5 * (a[1] * b[1] + a[3] * b[3])
             + kG3 * (a[6] * b[6] - a[4] * b[4] - a[8] * b[8]) + kG6 * (a[5] * b[5] + a[7] * b[7]);
    out[7] = kG0 * (a[0] * b[7] + a[7] * b[0]) + kG2 * (a[2] * b[3] + a[3] * b[2])
             + kG4 * ((a[4] * b[5] + a[5] * b[4]) + (a[7] * b[8] + a[8] * b[7])) + kG6 * (a[6] * b[7] + a[7] * b[6]);
    out[8] = kG0 * (a[0] * b[8] + a[8] * b[0]) + kG2 * (a[3] * b[3] - a[1] * b[1]) + kG4 * (a[7] * b[7] - a[5] * b[5])
             - kG3 * (a[6] * b[8] + a[8] * b[6]);
}

// Per-coefficient factors between stored coefficients and function coefficients.
struct GammaConversionConstants
{
    float toFunction[9];   // S_i / T_i
    float toStored[9];     // T_i / S_i
};

const GammaConversionConstants& GetGammaConversionConstants()
{
    // S_0 = Y0, S_i = 17 / (16 pi) for the higher bands.
    static const GammaConversionConstants constants = []
    {
        GammaConversionConstants c;
        for (int i = 0; i < 9; i++)
        {
            float s = i == 0 ? kY0 : 1.0f / kDirectionalLightScale;
            float inverseS = i == 0 ? 3.544907702f : kDirectionalLightScale;
            c.toFunction[i] = s / kSHNormalization[i];
            c.toStored[i] = inverseS * kSHNormalization[i];
        }
        return c;
    }();
    return constants;
}
} // namespace

void SphericalHarmonicsL2::ConvertLinearToGamma()
{
    // p(f) = 2.3 f - 2.05454993 f^2 + 0.75454497 f^3: p(0) = 0, p(1) = 1.
    const float kLinear = 2.3f;
    const float kSquare = 2.05454993f;
    const float kCube = 0.75454497f;
    const GammaConversionConstants& k = GetGammaConversionConstants();

    Float4 v[kCoeffCount];
    for (int i = 0; i < kCoeffCount; i++)
        v[i] = Float4{sh[i], sh[9 + i], sh[18 + i], 0.0f} * k.toFunction[i];

    Float4 q[kCoeffCount];
    ProjectSquare(v, q);
    // The cube is built from the truncated square.
    Float4 r[kCoeffCount];
    ProjectProduct(q, v, r);

    for (int i = 0; i < kCoeffCount; i++)
    {
        Float4 w = (kLinear * v[i] - kSquare * q[i] + kCube * r[i]) * k.toStored[i];
        sh[i] = w[0];
        sh[9 + i] = w[1];
        sh[18 + i] = w[2];
    }
}
