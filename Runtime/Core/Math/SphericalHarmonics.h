#pragma once

struct Vector3f;
struct ColorRGBAf;

// Basis functions (unit direction x, y, z), index i within a channel:
//   0: 0.2820948            1: -0.4886025 y        2: 0.4886025 z
//   3: -0.4886025 x         4: 1.0925485 x y       5: -1.0925485 y z
//   6: 0.3153916 (3z^2 - 1) 7: -1.0925485 x z      8: 0.5462742 (x^2 - y^2)
// Stored coefficients carry kSHNormalization[i] (the basis constant times the cosine
// lobe's band factor 1, 2/3, 1/4), so a probe evaluates with a plain dot product.
extern const float kSHNormalization[9];

// Second-order probe: 27 floats, channel-major (0-8 red, 9-17 green, 18-26 blue).
// Shared with the managed SphericalHarmonicsL2 and stored as "sh[ 0]".."sh[26]".
struct SphericalHarmonicsL2
{
    enum { kCoeffCount = 9, kChannelCount = 3, kFloatCount = 27 };
    float sh[kFloatCount];

    void SetZero();
    void Add(const SphericalHarmonicsL2& other);
    void AddWeighted(const SphericalHarmonicsL2& other, float weight);
    // Adds to the constant terms as given (no basis scaling); colour alpha is ignored.
    void AddAmbient(const ColorRGBAf& color);
    // A directional light of the given colour (intensity included) from a unit
    // direction; the direction is not normalised here.
    void AddDirectionalLight(const Vector3f& direction, const ColorRGBAf& color);
    // Adds a first-order probe (12 floats: constant, x, y, z per channel).
    void AddWeightedL1(const float* l1, float weight);
    // Re-expresses a linear-space probe for gamma-space rendering (cubic fit of the
    // gamma curve applied in the coefficient domain).
    void ConvertLinearToGamma();
};
static_assert(sizeof(SphericalHarmonicsL2) == 27 * 4, "27 packed floats, as stored and as the managed struct");

// Expands a first-order probe: for channel c, inputs 4c..4c+3 (constant, x, y, z) go to
// coefficients 9c+0, 9c+3, 9c+1, 9c+2; the second band is zero.
SphericalHarmonicsL2 SphericalHarmonicsL1ToL2(const float* l1);
