#include "Runtime/IMGUI/GUIClipTexture.h"

#include <algorithm>
#include <cmath>
#include <limits>

uint8_t GetGUIClipTexturePixel(int x, int y)
{
    const int last = kGUIClipTextureSize - 1;
    return (x > 0 && x < last && y > 0 && y < last) ? 255 : 0;
}

Matrix4x4f CalculateGUIClipMatrix(const Rectf& r)
{
    // The opaque inside spans texels 1..14 of 16: 14/16 of the texture,
    // starting one texel in.
    const float kInset = 1.0f / kGUIClipTextureSize;
    const float kSpan = 14.0f / kGUIClipTextureSize;
    const float infinity = std::numeric_limits<float>::infinity();
    const float sx = r.width > 0.0f ? kSpan / r.width : infinity;
    const float sy = r.height > 0.0f ? kSpan / r.height : infinity;
    Matrix4x4f m;
    m.Get(0, 0) = sx;
    m.Get(0, 3) = kInset - r.x * sx;
    m.Get(1, 1) = sy;
    m.Get(1, 3) = kInset - r.y * sy;
    m.Get(2, 2) = 0.0f;
    m.Get(2, 3) = 1.0f;
    m.Get(3, 3) = 1.0f;
    return m;
}

namespace
{
uint8_t ChannelToByte(float c)
{
    if (!(c > 0.0f))
        return 0;
    if (c > 1.0f)
        return 255;
    return static_cast<uint8_t>(c * 255.0f);
}
}

ColorRGBA32 GUIColorToBytes(const ColorRGBAf& color)
{
    return ColorRGBA32(ChannelToByte(color.r), ChannelToByte(color.g), ChannelToByte(color.b), ChannelToByte(color.a));
}

Vector2f GetTextAnchorOrigin(const Rectf& r, int alignment, float textHeight, bool pixelCorrect)
{
    if (alignment < 0 || alignment > 8)
        return Vector2f(0.0f, 0.0f);
    const int column = alignment % 3;
    const int row = alignment / 3;
    float x = r.x + r.width * 0.5f * column;
    float y = r.y + (r.height - textHeight) * 0.5f * row;
    if (pixelCorrect)
    {
        x = std::floor(x + 0.5f);
        y = std::floor(y + 0.5f);
    }
    return Vector2f(x, y);
}

void IntersectRect(Rectf& inOut, const Rectf& other)
{
    const float xMax = std::min(inOut.x + inOut.width, other.x + other.width);
    const float yMax = std::min(inOut.y + inOut.height, other.y + other.height);
    inOut.x = std::max(inOut.x, other.x);
    inOut.y = std::max(inOut.y, other.y);
    inOut.width = std::max(0.0f, xMax - inOut.x);
    inOut.height = std::max(0.0f, yMax - inOut.y);
}
