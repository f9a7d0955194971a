#pragma once
#include <cstdint>
#include "Runtime/Core/Math/Color.h"
#include "Runtime/Core/Math/Rect.h"
#include "Runtime/Core/Math/Vector2.h"
#include "Runtime/Core/Utilities/Strings/EngineString.h"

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

struct GUIContentRecord;
class Utf16Text;
class GUIState;
namespace TextRendering
{
struct TextLayoutRequest;
}

// The default GUI font: the remembered one while it lives, else the built-in
// "Arial.ttf" (remembered when found). 0 when neither is there.
int GetDefaultGUIFont();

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
    // Values a stored style may hold that no drawing understands (an
    // anchor past 8, a negative size, ...) go back to their defaults, each
    // with a warning naming the style. Runs after every read.
    void RepairStoredValues();

    // Which of the eight states draws: a state counts only when its
    // background resolves to a live texture, and a disabled GUI always shows
    // the normal (or on-normal) look.
    const GUIStyleState& GetGUIStyleState(bool guiEnabled, bool isHover, bool isActive, bool on,
                                          bool hasKeyboardFocus) const;
    // The same choice over given per-state flags; returns the state index.
    static int PickGUIStyleState(const bool counts[kStateCount], bool guiEnabled, bool isHover, bool isActive,
                                 bool on, bool hasKeyboardFocus);

    // Places image and text inside contentRect by image position and
    // alignment, shrinking the image to fit where the position calls for it.
    void CalcContentRects(const Rectf& contentRect, const Vector2f& imageSize, const Vector2f& textSize,
                          Rectf& imageRect, Rectf& textRect, float& contentWidth, float& contentHeight) const;
    // The size a content asks for, from its measured text and image sizes
    // (hasText / hasImage: whether the content carries them at all), with
    // padding and fixed sizes applied.
    Vector2f CalcSizeFromParts(bool hasText, const Vector2f& textSize, bool hasImage, const Vector2f& imageSize,
                               float lineHeight) const;
    // The height for a given measured text and image height.
    float CalcHeightFromParts(float textHeight, float imageHeight) const;
    // Minimum and maximum widths from a measured text width and image width
    // (0: no image).
    void CalcMinMaxWidthFromParts(float textWidth, float imageWidth, float& minWidth, float& maxWidth) const;

    // The style's own font when it lives, else the default GUI font; 0: none.
    int GetCurrentFont() const;
    // Remembers the default GUI font; 0 goes back to the built-in one.
    static void SetDefaultFont(int font);
    // The current font's line spacing at the style's font size; 0 without a font.
    float GetLineHeight() const;
    // The laid-out size of the content's text at the given wrap width (0: no
    // wrapping); false without text rendering or a font.
    bool CalcTextSize(const GUIContentRecord& content, float wrapWidth, Vector2f& size) const;
    // The width text wraps at inside a content rect: 0 without word wrap;
    // an image on the left (imageSize zero: none) takes its drawn width.
    float WrapWidth(const Rectf& contentRect, const Vector2f& imageSize) const;
    // The size a content asks for; imageSize is its image's pixel size (zero
    // without one).
    Vector2f CalcSize(const GUIContentRecord& content, const Vector2f& imageSize) const;
    float CalcHeight(const GUIContentRecord& content, const Vector2f& imageSize, float width) const;
    void CalcMinMaxWidth(const GUIContentRecord& content, const Vector2f& imageSize, float& minWidth,
                         float& maxWidth) const;

    // --- Drawing, during the repaint event (GUIStyleDraw.cpp) ---------------
    // Snaps the rect to pixels, skips it when it lies wholly above or below
    // the visible rect, picks the state and draws background and content.
    void Draw(GUIState& state, const Rectf& rect, const GUIContentRecord& content, bool isHover, bool isActive,
              bool on, bool hasKeyboardFocus) const;
    // Draw with hover, press and focus read from the GUI state for the
    // control; also sets the tooltips.
    void DrawWithControlID(GUIState& state, const Rectf& rect, const GUIContentRecord& content, int controlID,
                           bool on) const;
    void DrawBackground(GUIState& state, const Rectf& rect, const GUIStyleState& styleState) const;
    void DrawContent(GUIState& state, const Rectf& rect, const GUIContentRecord& content,
                     const GUIStyleState& styleState) const;
    // A one-pixel cursor before character `index`.
    void DrawCursor(GUIState& state, const Rectf& rect, const GUIContentRecord& content, int index,
                    const ColorRGBAf& cursorColor) const;
    // A text field: background, then the selection (or composition
    // underline) and cursor when focused, then the content.
    void DrawWithTextSelection(GUIState& state, const Rectf& rect, const GUIContentRecord& content, bool isHover,
                               bool isActive, bool on, bool hasKeyboardFocus, bool drawSelectionAsComposition,
                               int firstSelected, int lastSelected, const ColorRGBAf& cursorColor,
                               const ColorRGBAf& selectionColor) const;
    // Where the cursor before character `index` stands in the content laid
    // out inside rect; (0, 0) without text rendering.
    Vector2f GetCursorPixelPosition(GUIState& state, const Rectf& rect, const GUIContentRecord& content,
                                    int index) const;
    // The character index nearest to a pixel; 0 without text rendering.
    int GetCursorStringIndex(GUIState& state, const Rectf& rect, const GUIContentRecord& content,
                             const Vector2f& pixel) const;
    // How many characters of a text fit, glyph by glyph, within width less
    // the horizontal padding; -1 when one without a glyph comes first, 0
    // without text rendering.
    int GetNumCharactersThatFitWithinWidth(const Utf16Text& text, float width) const;
    // The layout request of this style's text at a wrap width and colour.
    void FillTextRequest(TextRendering::TextLayoutRequest& request, float wrapWidth, const ColorRGBA32& color) const;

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
