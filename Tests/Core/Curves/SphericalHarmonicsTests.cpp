/*
 * Checks second-order spherical harmonics probes against results computed here in double
 * precision. A probe is 27 floats, nine coefficients for each of red, green and blue, so
 * coefficient i of channel c sits at 9 * c + i. Basis and Normalization restate the formulas, and
 * SphereQuadrature integrates products of basis functions numerically. ReferenceLinearToGamma
 * builds on all three to give an independent answer for the gamma conversion. The remaining tests
 * add lights, ambient colour and first-order probes to a zeroed probe and compare single
 * coefficients.
 */
#include <gtest/gtest.h>
#include <cmath>
#include <vector>
#include "Runtime/Core/Math/Color.h"
#include "Runtime/Core/Math/SphericalHarmonics.h"
#include "Runtime/Core/Math/Vector3.h"

namespace spherical_harmonics_tests
{
namespace
{
const double kPi = 3.14159265358979323846;

// The basis in double precision with exact constants.
double Basis(int i, double x, double y, double z)
{
    // The numbers in the names are basis indices: c0, c6 and c8 serve one function each, c1 serves
    // indices 1 to 3, and c2 serves 4, 5 and 7.
    const double c0 = 0.5 / std::sqrt(kPi), c1 = std::sqrt(3.0 / (4.0 * kPi)), c2 = std::sqrt(15.0 / (4.0 * kPi));
    const double c6 = std::sqrt(5.0 / (16.0 * kPi)), c8 = std::sqrt(15.0 / (16.0 * kPi));
    switch (i)
    {
        case 0: return c0;
        case 1: return -c1 * y;
        case 2: return c1 * z;
        case 3: return -c1 * x;
        case 4: return c2 * x * y;
        case 5: return -c2 * y * z;
        case 6: return c6 * (3.0 * z * z - 1.0);
        case 7: return -c2 * x * z;
        default: return c8 * (x * x - y * y);
    }
}

// Gives the basis constant with its sign times a factor for its band: 1, 2/3 or 1/4. For index 2
// that is 0.4886025 * 2/3 = 0.3257350.
double Normalization(int i)
{
    const double bandFactor[9] = {1.0, 2.0 / 3, 2.0 / 3, 2.0 / 3, 0.25, 0.25, 0.25, 0.25, 0.25};
    const double basisConstant[9] = {0.5 / std::sqrt(kPi), -std::sqrt(3.0 / (4.0 * kPi)), std::sqrt(3.0 / (4.0 * kPi)),
        -std::sqrt(3.0 / (4.0 * kPi)), std::sqrt(15.0 / (4.0 * kPi)), -std::sqrt(15.0 / (4.0 * kPi)),
        std::sqrt(5.0 / (16.0 * kPi)), -std::sqrt(15.0 / (4.0 * kPi)), std::sqrt(15.0 / (16.0 * kPi))};
    return basisConstant[i] * bandFactor[i];
}

// Product quadrature over the sphere: Gauss-Legendre in z, uniform in the azimuth.
// Exact for the polynomials of degree 6 that products of three basis functions make.
struct SphereQuadrature
{
    // A unit direction and the share of the sphere's area it stands for; the weights add up to 4
    // pi.
    struct Node { double x, y, z, weight; };
    std::vector<Node> nodes;

    SphereQuadrature(int zCount, int phiCount)
    {
        for (int i = 0; i < zCount; i++)
        {
            // A starting guess close to the i-th root of the Legendre polynomial of degree zCount,
            // which the Newton loop below refines.
            double z = std::cos(kPi * (i + 0.75) / (zCount + 0.5));
            double dp = 1.0;
            for (int iteration = 0; iteration < 100; iteration++)
            {
                // The recurrence climbs from degree 0 to zCount; afterwards p1 holds the
                // polynomial at z and p2 the one a degree lower, which the derivative needs.
                double p1 = 1.0, p2 = 0.0;
                for (int j = 1; j <= zCount; j++)
                {
                    double p3 = p2;
                    p2 = p1;
                    p1 = ((2.0 * j - 1.0) * z * p2 - (j - 1.0) * p3) / j;
                }
                // Derivative from the two highest degrees. The roots lie strictly between -1 and
                // 1, so the divisor does not reach zero near them.
                dp = zCount * (z * p1 - p2) / (z * z - 1.0);
                double step = p1 / dp;
                z -= step;
                if (std::fabs(step) < 1e-15)
                    break;
            }
            // dp was taken just before the last step, which is below 1e-15 when the loop breaks,
            // so it still fits the final z.
            double zWeight = 2.0 / ((1.0 - z * z) * dp * dp);
            double s = std::sqrt(1.0 - z * z);
            for (int k = 0; k < phiCount; k++)
            {
                double phi = 2.0 * kPi * k / phiCount;
                nodes.push_back({s * std::cos(phi), s * std::sin(phi), z, zWeight * 2.0 * kPi / phiCount});
            }
        }
    }

    // Band-0-to-2 projection of (sum a_i Y_i) * (sum b_i Y_i).
    void ProjectProduct(const double* a, const double* b, double* out) const
    {
        // The output is cleared before the inputs are read, so out must not be the same array as a
        // or b.
        for (int k = 0; k < 9; k++)
            out[k] = 0.0;
        for (const Node& n : nodes)
        {
            double fa = 0.0, fb = 0.0;
            for (int i = 0; i < 9; i++)
            {
                fa += a[i] * Basis(i, n.x, n.y, n.z);
                fb += b[i] * Basis(i, n.x, n.y, n.z);
            }
            // Multiplying by the basis function and the weight and summing over the nodes is the
            // projection integral; parts of the product above band 2 are dropped.
            for (int k = 0; k < 9; k++)
                out[k] += n.weight * fa * fb * Basis(k, n.x, n.y, n.z);
        }
    }
};

// The gamma conversion computed independently by quadrature, in double precision.
void ReferenceLinearToGamma(const SphereQuadrature& quad, SphericalHarmonicsL2& probe)
{
    // Scale that brings the stored coefficients into the form the polynomial works on. Entry 0
    // equals Normalization(0), so the constant term passes through unchanged.
    const double S[9] = {0.5 / std::sqrt(kPi), 17.0 / (16.0 * kPi), 17.0 / (16.0 * kPi), 17.0 / (16.0 * kPi),
        17.0 / (16.0 * kPi), 17.0 / (16.0 * kPi), 17.0 / (16.0 * kPi), 17.0 / (16.0 * kPi), 17.0 / (16.0 * kPi)};
    for (int c = 0; c < 3; c++)
    {
        double v[9], q[9], r[9];
        for (int i = 0; i < 9; i++)
            v[i] = probe.sh[9 * c + i] / Normalization(i) * S[i];
        // q is the square of v, already cut to nine coefficients before it is multiplied by v
        // again. Projecting the full cube in one go would give other values for r.
        quad.ProjectProduct(v, v, q);
        quad.ProjectProduct(q, v, r);
        for (int i = 0; i < 9; i++)
        {
            // The cubic 2.3 v - 2.05454993 v^2 + 0.75454497 v^3, applied to functions on the
            // sphere rather than to single numbers; the next line undoes the scaling.
            double w = 2.3 * v[i] - 2.05454993 * q[i] + 0.75454497 * r[i];
            probe.sh[9 * c + i] = (float)(w / S[i] * Normalization(i));
        }
    }
}

// Fills the probe with a nonzero value first, so a coefficient that SetZero missed would disturb
// the tests that start from here.
SphericalHarmonicsL2 ZeroProbe()
{
    SphericalHarmonicsL2 p;
    for (int i = 0; i < 27; i++)
        p.sh[i] = 123.0f;
    p.SetZero();
    return p;
}

TEST(SphericalHarmonicsL2, NormalizationTableMatchesBasisTimesLobe)
{
    const float expected[9] = {0.2820948f, -0.3257350f, 0.3257350f, -0.3257350f, 0.2731371f, -0.2731371f,
                               0.0788479f, -0.2731371f, 0.1365685f};
    for (int i = 0; i < 9; i++)
        EXPECT_NEAR(expected[i], kSHNormalization[i], 1e-7f) << i;
}

TEST(SphericalHarmonicsL2, QuadratureIsExactForTheBasis)
{
    // Six roots integrate polynomials in z up to degree 11 and sixteen angles cover the azimuth,
    // enough for pairs of basis functions; the result must be 1 on the diagonal and 0 elsewhere.
    SphereQuadrature quad(6, 16);
    for (int i = 0; i < 9; i++)
        for (int j = 0; j < 9; j++)
        {
            double sum = 0.0;
            for (const SphereQuadrature::Node& n : quad.nodes)
                sum += n.weight * Basis(i, n.x, n.y, n.z) * Basis(j, n.x, n.y, n.z);
            EXPECT_NEAR(i == j ? 1.0 : 0.0, sum, 1e-12) << i << "," << j;
        }
}

struct ConstantCase { float d; float expected; };

TEST(SphericalHarmonicsL2, LinearToGammaOfConstantProbe)
{
    // For a constant d the cubic reduces to 2.3 d - 0.579578 d^2 + 0.060045 d^3, since each
    // further factor brings in 0.2820948. With d = 1 that is 1.780467.
    const ConstantCase cases[] = {{0.1f, 0.2242643f}, {0.5f, 1.0126113f}, {1.0f, 1.7804670f},
                                  {2.0f, 2.7620468f}, {4.0f, 3.7696207f}, {0.0f, 0.0f}};
    for (const ConstantCase& c : cases)
    {
        SphericalHarmonicsL2 p = ZeroProbe();
        p.sh[0] = p.sh[9] = p.sh[18] = c.d;
        p.ConvertLinearToGamma();
        for (int ch = 0; ch < 3; ch++)
        {
            EXPECT_NEAR(c.expected, p.sh[9 * ch], 2e-6f * (1.0f + c.expected)) << "d " << c.d;
            for (int i = 1; i < 9; i++)
                EXPECT_EQ(0.0f, p.sh[9 * ch + i]) << "d " << c.d << " coefficient " << i;
        }
    }
}

// Every triple-product coefficient (magnitude and sign) takes part in the conversion of
// a general probe, so agreement with a quadrature of the same steps pins them all.
TEST(SphericalHarmonicsL2, LinearToGammaMatchesQuadrature)
{
    SphereQuadrature quad(6, 16);
    // A fixed seed and a hand-written generator give the same probes on each run and platform, so
    // a failing probe index can be reproduced.
    unsigned state = 2024u;
    for (int probeIndex = 0; probeIndex < 40; probeIndex++)
    {
        SphericalHarmonicsL2 p = ZeroProbe();
        for (int i = 0; i < 27; i++)
        {
            state = state * 1664525u + 1013904223u;
            p.sh[i] = ((state >> 8) & 0xFFFF) / 32767.5f - 1.0f; // -1 .. 1
        }
        // Single-coefficient probes isolate one row of the tables at a time.
        if (probeIndex < 9)
        {
            for (int i = 0; i < 27; i++)
                p.sh[i] = 0.0f;
            p.sh[probeIndex] = 0.7f;
            p.sh[9 + probeIndex] = -0.4f;
            // Blue holds a constant only, so these probes also show whether one channel leaks into
            // another.
            p.sh[18] = 0.3f;
        }
        SphericalHarmonicsL2 expected = p;
        ReferenceLinearToGamma(quad, expected);
        p.ConvertLinearToGamma();
        for (int i = 0; i < 27; i++)
            EXPECT_NEAR(expected.sh[i], p.sh[i], 2e-5f * (1.0f + std::fabs(expected.sh[i])))
                << "probe " << probeIndex << " coefficient " << i;
    }
}

TEST(SphericalHarmonicsL2, WhiteDirectionalLightAlongZ)
{
    SphericalHarmonicsL2 p = ZeroProbe();
    p.AddDirectionalLight(Vector3f(0.0f, 0.0f, 1.0f), ColorRGBAf(1.0f, 1.0f, 1.0f, 1.0f));
    for (int c = 0; c < 3; c++)
    {
        // Each value is 16 pi / 17 times the basis at the direction times the normalization. Index
        // 0 gives 16 pi / 17 / (4 pi) = 4/17, and index 2 gives 16/17 * 3/4 * 2/3 = 8/17.
        EXPECT_NEAR(4.0f / 17.0f, p.sh[9 * c + 0], 1e-7f);  // 0.2352941
        EXPECT_NEAR(8.0f / 17.0f, p.sh[9 * c + 2], 1e-7f);  // 0.4705882
        EXPECT_NEAR(2.5f / 17.0f, p.sh[9 * c + 6], 1e-7f);  // 0.1470588
        for (int i : {1, 3, 4, 5, 7, 8})
            EXPECT_NEAR(0.0f, p.sh[9 * c + i], 1e-7f) << i;
    }
}

// A light's stored coefficients times the basis give the clamped-cosine lobe's
// projection: a general direction and colour checked against the formula per channel.
TEST(SphericalHarmonicsL2, DirectionalLightScalesPerChannelAndDirection)
{
    const float inv = 1.0f / std::sqrt(14.0f);
    Vector3f dir(1.0f * inv, -2.0f * inv, 3.0f * inv);
    // The negative channel must scale like the others instead of being clamped, and the alpha of 7
    // must have no effect.
    ColorRGBAf color(0.5f, 2.0f, -1.0f, 7.0f);
    SphericalHarmonicsL2 p = ZeroProbe();
    p.AddDirectionalLight(dir, color);
    const float channel[3] = {0.5f, 2.0f, -1.0f};
    for (int c = 0; c < 3; c++)
        for (int i = 0; i < 9; i++)
        {
            double expected = channel[c] * 16.0 * kPi / 17.0 * Basis(i, dir.x, dir.y, dir.z) * Normalization(i);
            EXPECT_NEAR(expected, p.sh[9 * c + i], 2e-6) << c << "," << i;
        }

    SphericalHarmonicsL2 unchanged = p;
    // A black light adds zero to each coefficient, so the comparison can be exact although its
    // alpha is 1.
    p.AddDirectionalLight(dir, ColorRGBAf(0.0f, 0.0f, 0.0f, 1.0f));
    for (int i = 0; i < 27; i++)
        EXPECT_EQ(unchanged.sh[i], p.sh[i]);
}

TEST(SphericalHarmonicsL2, AmbientAddsToTheConstantTerms)
{
    SphericalHarmonicsL2 p = ZeroProbe();
    p.AddAmbient(ColorRGBAf(0.1f, 0.2f, 0.3f, 0.9f));
    for (int i = 0; i < 27; i++)
    {
        float expected = i == 0 ? 0.1f : i == 9 ? 0.2f : i == 18 ? 0.3f : 0.0f;
        EXPECT_EQ(expected, p.sh[i]) << i;
    }
}

TEST(SphericalHarmonicsL2, FirstOrderProbeExpandsIntoTheBands)
{
    float l1[12];
    for (int i = 0; i < 12; i++)
        l1[i] = (float)(i + 1);
    SphericalHarmonicsL2 p = SphericalHarmonicsL1ToL2(l1);
    // Each channel's four inputs are the constant, then x, y, z, while the bands store y, z, x.
    // Red 1, 2, 3, 4 therefore becomes 1, 3, 4, 2, and the second band stays zero.
    const float red[9] = {1, 3, 4, 2, 0, 0, 0, 0, 0};
    const float blue[9] = {9, 11, 12, 10, 0, 0, 0, 0, 0};
    for (int i = 0; i < 9; i++)
    {
        EXPECT_EQ(red[i], p.sh[i]) << i;
        EXPECT_EQ(blue[i], p.sh[18 + i]) << i;
    }
    EXPECT_EQ(5.0f, p.sh[9]);

    SphericalHarmonicsL2 acc = ZeroProbe();
    acc.sh[0] = 1.0f;
    acc.AddWeightedL1(l1, 0.5f);
    EXPECT_EQ(1.5f, acc.sh[0]);
    EXPECT_EQ(1.5f, acc.sh[1]);
    // Index 20 is blue's z term: input 12 times the weight 0.5.
    EXPECT_EQ(6.0f, acc.sh[20]);
    EXPECT_EQ(0.0f, acc.sh[4]);
}

TEST(SphericalHarmonicsL2, AddAndAddWeightedAreCoefficientWise)
{
    SphericalHarmonicsL2 a = ZeroProbe(), b = ZeroProbe();
    for (int i = 0; i < 27; i++)
    {
        a.sh[i] = (float)i;
        b.sh[i] = 1.0f;
    }
    // i + 1 - 0.25 is exactly representable for these values, so no tolerance is needed.
    a.Add(b);
    a.AddWeighted(b, -0.25f);
    for (int i = 0; i < 27; i++)
        EXPECT_EQ(i + 0.75f, a.sh[i]);
}
} // namespace
} // namespace spherical_harmonics_tests
