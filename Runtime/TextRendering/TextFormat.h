#pragma once
#include <cstdint>

#include "Runtime/Core/Math/Color.h"

namespace TextRenderingPrivate
{
// Bits of TextFormatTag::flags.
enum
{
    kTagBold = 0x1,
    kTagItalic = 0x2,
    kTagColor = 0x4,
    kTagSize = 0x8,
    kTagMaterial = 0x10,
    kTagQuad = 0x20,
    kTagClosing = 0x8000
};

// One rich-text tag, in text order.
struct TextFormatTag
{
    int32_t start;       // text index of its '<'
    int32_t length;      // UTF-16 units it covers; 0 for the closing record of a quad
    ColorRGBA32 color;
    int32_t size;        // pixels, scaled; 0 = unchanged
    int32_t material;
    float quadX, quadY, quadWidth, quadHeight;
    int32_t flags;

    TextFormatTag()
        : start(0), length(0), color(255, 255, 255, 255), size(0), material(0), quadX(0.0f), quadY(0.0f),
          quadWidth(1.0f), quadHeight(1.0f), flags(0)
    {
    }
};

// One entry of the format stack.
struct TextFormat
{
    int32_t style; // 1 bold, 2 italic
    ColorRGBA32 color;
    int32_t size;
    int32_t material;
};
}
