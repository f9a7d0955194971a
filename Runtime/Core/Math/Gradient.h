#pragma once
#include <cstdint>
#include "Runtime/Core/Math/Color.h"

// Keys as the script side passes them. Only r, g, b of a colour key are kept.
struct GradientColorKey
{
    ColorRGBAf color;
    float time; // 0..1
};
static_assert(sizeof(GradientColorKey) == 20, "matches the managed GradientColorKey");

struct GradientAlphaKey
{
    float alpha;
    float time; // 0..1
};
static_assert(sizeof(GradientAlphaKey) == 8, "matches the managed GradientAlphaKey");

// Precomputed form evaluated per particle: the gradient's colour at every distinct
// key time, with the reciprocal of each step as a 24-bit fixed-point factor.
struct OptimizedGradient
{
    enum { kMaxKeys = 16 };
    ColorRGBA32 colors[kMaxKeys];
    uint32_t times[kMaxKeys];            // 0..65535, ascending, distinct
    uint32_t inverseTimeSteps[kMaxKeys]; // 2^24 / (times[i] - times[i-1]) + 1; entry 0 unused
    int keyCount;
};

// Colour over normalised time with up to eight colour keys and eight alpha keys.
// The layout is the serialized "GradientNEW" field order, 66 bytes, and must stay so.
// keys[i].rgb belongs to colour key i, keys[i].a to alpha key i: one array for both
// lists. Times are 16-bit fixed point (t * 65535). After any setter or repair both
// key counts are in 2..8.
class Gradient
{
public:
    enum { kMaxKeys = 8 };

    Gradient();          // constant opaque white: two white keys at 0 and 65535
    ~Gradient() = default;

    // count is cut to 8; keys are sorted by time (stable); fewer than two give a
    // constant colour from key 0. Channels and times are clamped into 0..1.
    void SetColorKeys(const GradientColorKey* keys, int count);
    void SetAlphaKeys(const GradientAlphaKey* keys, int count);
    void SetKeys(const GradientColorKey* colorKeys, int colorCount, const GradientAlphaKey* alphaKeys, int alphaCount);

    // Fixed-point evaluation at a time in 0..1 (clamped to the key range).
    ColorRGBA32 Evaluate(float time) const;
    void BuildOptimized(OptimizedGradient& result) const;

    // Readers of stored data call this after filling the fields: key counts below two
    // become a constant, counts above eight are cut to eight.
    void RepairAfterRead();

    const ColorRGBA32& GetKey(int index) const { return m_Keys[index]; }
    uint16_t GetColorTime(int index) const { return m_ColorTimes[index]; }
    uint16_t GetAlphaTime(int index) const { return m_AlphaTimes[index]; }
    int GetNumColorKeys() const { return m_NumColorKeys; }
    int GetNumAlphaKeys() const { return m_NumAlphaKeys; }

    // The "GradientNEW" layout; every read ends with RepairAfterRead. Defined
    // for the transfer classes in the serialization library.
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);

private:
    // A single key (or none) becomes two of its value at the ends.
    void SpreadSingleColorKey();
    void SpreadSingleAlphaKey();

    ColorRGBA32 m_Keys[kMaxKeys];    // offset 0, 32 bytes
    uint16_t m_ColorTimes[kMaxKeys]; // offset 32, 16 bytes
    uint16_t m_AlphaTimes[kMaxKeys]; // offset 48, 16 bytes
    uint8_t m_NumColorKeys;          // offset 64
    uint8_t m_NumAlphaKeys;          // offset 65
};
static_assert(sizeof(Gradient) == 66, "Gradient is stored as 66 bytes");
