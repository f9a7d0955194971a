#include "Runtime/Core/Math/Gradient.h"
#include <cstddef>
#include <type_traits>

static_assert(std::is_trivially_copyable<Gradient>::value, "readers fill a Gradient as plain bytes");

namespace
{
const uint16_t kMaxTime = 65535;

// NaN and negative values become 0, values above 1 the maximum.
uint8_t NormalizedFloatToByte(float value)
{
    if (value > 1.0f)
        return 255;
    float clamped = value > 0.0f ? value : 0.0f;
    return (uint8_t)(int)(clamped * 255.0f + 0.5f);
}

uint16_t NormalizedTimeToFixed(float time)
{
    if (time > 1.0f)
        return kMaxTime;
    float clamped = time > 0.0f ? time : 0.0f;
    return (uint16_t)(int)(clamped * 65535.0f + 0.5f);
}

// Floor division by 256 of a signed product (rounds towards -infinity).
inline int FloorDiv256(int value)
{
    return value >= 0 ? value / 256 : -((-value + 255) / 256);
}

inline uint8_t BlendByte(uint8_t from, uint8_t to, uint32_t fraction256)
{
    return (uint8_t)(from + FloorDiv256(((int)to - (int)from) * (int)fraction256));
}

// Finds the segment around u within times[0..count) and returns its left index and
// the position in it as 0..256. u is clamped to [times[0], times[count - 1]].
int FindSegment(const uint16_t* times, int count, uint32_t u, uint32_t& fraction256)
{
    if (u < times[0])
        u = times[0];
    if (u > times[count - 1])
        u = times[count - 1];
    int j = 1;
    while (j < count - 1 && u > times[j])
        j++;
    uint32_t start = times[j - 1];
    uint32_t length = times[j] > start ? (uint32_t)times[j] - start : 1u;
    // Only unsorted stored keys can leave u before the segment; hold its start then.
    uint32_t offset = u > start ? u - start : 0u;
    uint32_t f = (offset * 65536u) / length;
    fraction256 = f >> 8;
    if (fraction256 > 256u)
        fraction256 = 256u;
    return j - 1;
}

// Stable in-place sort of up to 16 entries; equal times keep their order. The swap
// callback moves whatever travels with a time.
template<class Swap>
void GnomeSortTimes(uint16_t* times, int count, Swap swapPayload)
{
    int i = 0;
    while (i + 1 < count)
    {
        if (times[i] > times[i + 1])
        {
            uint16_t t = times[i];
            times[i] = times[i + 1];
            times[i + 1] = t;
            swapPayload(i, i + 1);
            if (i > 0)
                i--;
        }
        else
            i++;
    }
}

inline int ClampKeyCount(int count)
{
    if (count < 0)
        return 0;
    return count > Gradient::kMaxKeys ? (int)Gradient::kMaxKeys : count;
}
} // namespace

Gradient::Gradient()
{
    for (int i = 0; i < kMaxKeys; i++)
    {
        m_Keys[i] = i < 2 ? ColorRGBA32(255, 255, 255, 255) : ColorRGBA32(0, 0, 0, 0);
        m_ColorTimes[i] = 0;
        m_AlphaTimes[i] = 0;
    }
    m_ColorTimes[1] = kMaxTime;
    m_AlphaTimes[1] = kMaxTime;
    m_NumColorKeys = 2;
    m_NumAlphaKeys = 2;
}

void Gradient::SetColorKeys(const GradientColorKey* keys, int count)
{
    int n = ClampKeyCount(count);
    for (int i = 0; i < n; i++)
    {
        m_Keys[i].r = NormalizedFloatToByte(keys[i].color.r);
        m_Keys[i].g = NormalizedFloatToByte(keys[i].color.g);
        m_Keys[i].b = NormalizedFloatToByte(keys[i].color.b);
        m_ColorTimes[i] = NormalizedTimeToFixed(keys[i].time);
    }
    m_NumColorKeys = (uint8_t)n;

    GnomeSortTimes(m_ColorTimes, n, [this](int a, int b)
    {
        ColorRGBA32 ka = m_Keys[a];
        m_Keys[a].r = m_Keys[b].r; m_Keys[a].g = m_Keys[b].g; m_Keys[a].b = m_Keys[b].b;
        m_Keys[b].r = ka.r; m_Keys[b].g = ka.g; m_Keys[b].b = ka.b;
    });

    if (n <= 1)
        SpreadSingleColorKey();
}

void Gradient::SpreadSingleColorKey()
{
    m_NumColorKeys = 2;
    m_Keys[1].r = m_Keys[0].r;
    m_Keys[1].g = m_Keys[0].g;
    m_Keys[1].b = m_Keys[0].b;
    m_ColorTimes[0] = 0;
    m_ColorTimes[1] = kMaxTime;
}

void Gradient::SpreadSingleAlphaKey()
{
    m_NumAlphaKeys = 2;
    m_Keys[1].a = m_Keys[0].a;
    m_AlphaTimes[0] = 0;
    m_AlphaTimes[1] = kMaxTime;
}

void Gradient::SetAlphaKeys(const GradientAlphaKey* keys, int count)
{
    int n = ClampKeyCount(count);
    for (int i = 0; i < n; i++)
    {
        m_Keys[i].a = NormalizedFloatToByte(keys[i].alpha);
        m_AlphaTimes[i] = NormalizedTimeToFixed(keys[i].time);
    }
    m_NumAlphaKeys = (uint8_t)n;

    GnomeSortTimes(m_AlphaTimes, n, [this](int a, int b)
    {
        uint8_t alpha = m_Keys[a].a;
        m_Keys[a].a = m_Keys[b].a;
        m_Keys[b].a = alpha;
    });

    if (n <= 1)
        SpreadSingleAlphaKey();
}

void Gradient::SetKeys(const GradientColorKey* colorKeys, int colorCount, const GradientAlphaKey* alphaKeys, int alphaCount)
{
    SetColorKeys(colorKeys, colorCount);
    SetAlphaKeys(alphaKeys, alphaCount);
}

void Gradient::RepairAfterRead()
{
    // Stored counts index fixed arrays of eight: larger values would read past them.
    if (m_NumColorKeys > kMaxKeys)
        m_NumColorKeys = kMaxKeys;
    if (m_NumAlphaKeys > kMaxKeys)
        m_NumAlphaKeys = kMaxKeys;
    if (m_NumColorKeys < 2)
        SpreadSingleColorKey();
    if (m_NumAlphaKeys <= 1)
        SpreadSingleAlphaKey();
}

ColorRGBA32 Gradient::Evaluate(float time) const
{
    uint32_t u = NormalizedTimeToFixed(time);
    int numColor = m_NumColorKeys > kMaxKeys ? (int)kMaxKeys : m_NumColorKeys;
    int numAlpha = m_NumAlphaKeys > kMaxKeys ? (int)kMaxKeys : m_NumAlphaKeys;

    ColorRGBA32 result(255, 255, 255, 255);
    if (numColor >= 2)
    {
        uint32_t f;
        int i = FindSegment(m_ColorTimes, numColor, u, f);
        const ColorRGBA32& from = m_Keys[i];
        const ColorRGBA32& to = m_Keys[i + 1];
        result.r = BlendByte(from.r, to.r, f);
        result.g = BlendByte(from.g, to.g, f);
        result.b = BlendByte(from.b, to.b, f);
        result.a = BlendByte(from.a, to.a, f);
    }
    if (numAlpha >= 2)
    {
        uint32_t f;
        int i = FindSegment(m_AlphaTimes, numAlpha, u, f);
        result.a = BlendByte(m_Keys[i].a, m_Keys[i + 1].a, f);
    }
    return result;
}

void Gradient::BuildOptimized(OptimizedGradient& result) const
{
    int numColor = m_NumColorKeys > kMaxKeys ? (int)kMaxKeys : m_NumColorKeys;
    int numAlpha = m_NumAlphaKeys > kMaxKeys ? (int)kMaxKeys : m_NumAlphaKeys;

    uint16_t times[OptimizedGradient::kMaxKeys];
    int count = 0;
    for (int i = 0; i < numColor; i++)
        times[count++] = m_ColorTimes[i];
    for (int i = 0; i < numAlpha; i++)
        times[count++] = m_AlphaTimes[i];

    for (int i = 0; i < count; i++)
    {
        int j = i + 1;
        while (j < count)
        {
            if (times[j] == times[i])
                times[j] = times[--count];
            else
                j++;
        }
    }
    GnomeSortTimes(times, count, [](int, int) {});

    for (int i = 0; i < count; i++)
    {
        result.times[i] = times[i];
        result.colors[i] = Evaluate((float)times[i] / 65535.0f);
    }
    for (int i = 1; i < count; i++)
    {
        uint32_t step = result.times[i] - result.times[i - 1];
        result.inverseTimeSteps[i] = 16777216u / (step != 0 ? step : 1u) + 1u;
    }
    result.keyCount = count;
}
