#pragma once
#include <cstdint>
#include "Runtime/Core/Math/Color.h"
#include "Runtime/Core/Math/Vector2.h"
#include "Runtime/Core/Utilities/EngineString.h"

// The native records behind the managed GUIStyle, GUIStyleState and
// RectOffset. Only the data and its stored form live here; drawing,
// measuring and fonts come with the immediate-mode GUI. References to
// textures and fonts are kept as instance IDs (0: none) so the records
// stay plain data that the managed wrappers can point into.

struct GUIStyleState
{
    int32_t background;   // Texture2D instance ID; 0 for none
    ColorRGBAf textColor; // (0, 0, 0, 1) by default

    GUIStyleState();
    static const char* GetTypeString() { return "GUIStyleState"; }
    // "m_Background" (PPtr<Texture2D>), "m_TextColor" (ColorRGBA).
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);
};

struct RectOffset
{
    int32_t left = 0;
    int32_t right = 0;
    int32_t top = 0;
    int32_t bottom = 0;

    static const char* GetTypeString();
    // "m_Left", "m_Right", "m_Top", "m_Bottom".
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);
};
static_assert(sizeof(RectOffset) == 16, "four 32-bit sides, as the managed side reads them");

class GUIStyle
{
public:
    enum { kStateCount = 8, kOffsetCount = 4 };
    // State and offset indices as the managed class passes them.
    enum { kNormal, kHover, kActive, kFocused, kOnNormal, kOnHover, kOnActive, kOnFocused };
    enum { kBorder, kMargin, kPadding, kOverflow };

    GUIStyle();
    GUIStyle(const GUIStyle& other) = default;
    GUIStyle& operator=(const GUIStyle& other) = default;

    static const char* GetTypeString();
    // The stored layout: name, the eight states, the four offsets, font,
    // size, style and alignment, word wrap and rich text, clipping and image
    // position, content offset, fixed sizes, stretching.
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);

    EngineString m_Name;
    GUIStyleState m_States[kStateCount];
    RectOffset m_Offsets[kOffsetCount];
    int32_t m_Font;          // Font instance ID; 0: the default font
    int32_t m_Alignment;     // text anchor 0..8
    bool m_WordWrap;
    bool m_RichText;
    int32_t m_Clipping;      // 0 overflow, 1 clip
    int32_t m_ImagePosition; // 0 left, 1 above, 2 image only, 3 text only
    Vector2f m_ContentOffset;
    Vector2f m_ClipOffset;   // run-time only, never stored
    float m_FixedWidth;      // 0: not fixed
    float m_FixedHeight;
    int32_t m_FontSize;      // 0: the font's own size
    int32_t m_FontStyle;
    bool m_StretchWidth;
    bool m_StretchHeight;
};
