/*
 * Converts channels between gamma and linear space with the piecewise sRGB curve, continued above
 * 1 by a plain power so brighter values are not clamped, and turns float colours into bytes and
 * back. The colour overload and MaterialGammaToLinear both go through the scalar
 * GammaToLinearSpace, while MaterialLinearToGamma has its own exponents. The byte conversions
 * apply no curve, so the caller picks the space.
 */
#include "Runtime/Core/Math/Color.h"

#include <cmath>

float GammaToLinearSpace(float value)
{
    // Negative input also takes this linear part and stays negative, whereas LinearToGammaSpace
    // returns 0 for it.
    if (value <= 0.04045f)
        return value / 12.92f;
    if (value < 1.0f)
        return std::pow((value + 0.055f) / 1.055f, 2.4f);
    return std::pow(value, 2.2f);
}

float LinearToGammaSpace(float value)
{
    if (value <= 0.0f)
        return 0.0f;
    if (value <= 0.0031308f)
        return 12.92f * value;
    if (value < 1.0f)
        return 1.055f * std::pow(value, 1.0f / 2.4f) - 0.055f;
    return std::pow(value, 1.0f / 2.2f);
}

float MaterialGammaToLinear(float value)
{
    return GammaToLinearSpace(value);
}

float MaterialLinearToGamma(float value)
{
    const float kExponentBelowOne = 0.41666f;
    const float kExponentAboveOne = 0.45454547f;
    if (value <= 0.0f)
        return 0.0f;
    if (value <= 0.0031308f)
        return value * 12.92f;
    if (value < 1.0f)
        return 1.055f * std::pow(value, kExponentBelowOne) - 0.055f;
    return std::pow(value, kExponentAboveOne);
}

ColorRGBAf GammaToLinearSpace(const ColorRGBAf& color)
{
    return ColorRGBAf(GammaToLinearSpace(color.r), GammaToLinearSpace(color.g), GammaToLinearSpace(color.b), color.a);
}

ColorRGBAf ColorRGBA32::ToColor() const
{
    return ColorRGBAf(r / 255.0f, g / 255.0f, b / 255.0f, a / 255.0f);
}

ColorRGBA32 ColorRGBA32::FromColor(const ColorRGBAf& color)
{
    const float channels[4] = {color.r, color.g, color.b, color.a};
    uint8_t bytes[4];
    for (int i = 0; i < 4; ++i)
    {
        // Adding a half before truncating rounds to nearest: 0.5 gives 127.5 + 0.5 = 128, which
        // ToColor reads back as about 0.502.
        const float value = channels[i];
        // The negated test also sends NaN to 0.
        if (!(value > 0.0f))
            bytes[i] = 0;
        else if (value > 1.0f)
            bytes[i] = 255;
        else
            bytes[i] = static_cast<uint8_t>(value * 255.0f + 0.5f);
    }
    return ColorRGBA32(bytes[0], bytes[1], bytes[2], bytes[3]);
}
