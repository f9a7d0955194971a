#pragma once
#include <cstdint>
#include <cstring>

// Colour of four floats r, g, b, a (16 bytes), the managed Color's layout.
struct ColorRGBAf
{
    float r, g, b, a;

    constexpr ColorRGBAf() : r(0.0f), g(0.0f), b(0.0f), a(0.0f) {}
    constexpr ColorRGBAf(float inR, float inG, float inB, float inA = 1.0f) : r(inR), g(inG), b(inB), a(inA) {}

    float& operator[](int i) { return (&r)[i]; }
    const float& operator[](int i) const { return (&r)[i]; }
    float* GetPtr() { return &r; }
    const float* GetPtr() const { return &r; }
    void Set(float inR, float inG, float inB, float inA) { r = inR; g = inG; b = inB; a = inA; }

    ColorRGBAf& operator+=(const ColorRGBAf& c) { r += c.r; g += c.g; b += c.b; a += c.a; return *this; }
    ColorRGBAf& operator-=(const ColorRGBAf& c) { r -= c.r; g -= c.g; b -= c.b; a -= c.a; return *this; }
    ColorRGBAf& operator*=(const ColorRGBAf& c) { r *= c.r; g *= c.g; b *= c.b; a *= c.a; return *this; }
    ColorRGBAf& operator*=(float s) { r *= s; g *= s; b *= s; a *= s; return *this; }

    bool operator==(const ColorRGBAf& c) const { return r == c.r && g == c.g && b == c.b && a == c.a; }
    bool operator!=(const ColorRGBAf& c) const { return !(*this == c); }
};
static_assert(sizeof(ColorRGBAf) == 16, "ColorRGBAf is four packed floats");

inline ColorRGBAf operator+(const ColorRGBAf& x, const ColorRGBAf& y) { return ColorRGBAf(x.r + y.r, x.g + y.g, x.b + y.b, x.a + y.a); }
inline ColorRGBAf operator-(const ColorRGBAf& x, const ColorRGBAf& y) { return ColorRGBAf(x.r - y.r, x.g - y.g, x.b - y.b, x.a - y.a); }
// Component-wise (modulating) product.
inline ColorRGBAf operator*(const ColorRGBAf& x, const ColorRGBAf& y) { return ColorRGBAf(x.r * y.r, x.g * y.g, x.b * y.b, x.a * y.a); }
inline ColorRGBAf operator*(const ColorRGBAf& x, float s) { return ColorRGBAf(x.r * s, x.g * s, x.b * s, x.a * s); }
inline ColorRGBAf operator*(float s, const ColorRGBAf& x) { return x * s; }
inline ColorRGBAf Lerp(const ColorRGBAf& x, const ColorRGBAf& y, float t) { return x + (y - x) * t; }

// Colour of four bytes r, g, b, a in that memory order (4 bytes); serialized as one
// little-endian word whose low byte is r.
struct ColorRGBA32
{
    uint8_t r, g, b, a;

    constexpr ColorRGBA32() : r(0), g(0), b(0), a(0) {}
    constexpr ColorRGBA32(uint8_t inR, uint8_t inG, uint8_t inB, uint8_t inA) : r(inR), g(inG), b(inB), a(inA) {}

    uint8_t& operator[](int i) { return (&r)[i]; }
    const uint8_t& operator[](int i) const { return (&r)[i]; }
    void Set(uint8_t inR, uint8_t inG, uint8_t inB, uint8_t inA) { r = inR; g = inG; b = inB; a = inA; }

    // The four bytes as one word in host memory order.
    uint32_t GetUInt32() const { uint32_t v; std::memcpy(&v, &r, 4); return v; }
    void SetUInt32(uint32_t v) { std::memcpy(&r, &v, 4); }

    // Each channel: 0 at or below 0 and for NaN, 255 above 1, else
    // channel * 255 + 0.5 truncated.
    static ColorRGBA32 FromColor(const ColorRGBAf& color);
    // Each channel / 255.
    ColorRGBAf ToColor() const;

    bool operator==(const ColorRGBA32& c) const { return r == c.r && g == c.g && b == c.b && a == c.a; }
    bool operator!=(const ColorRGBA32& c) const { return !(*this == c); }
};
static_assert(sizeof(ColorRGBA32) == 4, "ColorRGBA32 is four bytes");

// Colour-space conversion of one channel (colours are stored in gamma space;
// alpha is never converted).
float GammaToLinearSpace(float value);
float LinearToGammaSpace(float value);
// The curves materials and property blocks read colours back with: the way
// back uses the single-precision exponents 0.41666 and 0.45454547, slightly
// off 1/2.4 and 1/2.2.
float MaterialGammaToLinear(float value);
float MaterialLinearToGamma(float value);
// Red, green and blue to linear; alpha kept.
ColorRGBAf GammaToLinearSpace(const ColorRGBAf& color);
