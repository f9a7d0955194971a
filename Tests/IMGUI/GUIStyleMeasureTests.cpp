/*
 * Checks the arithmetic behind GUI styles: the clip texture and its matrix, the choice of style
 * state, the layout of image and text, the measuring of content, and the repair of stored values.
 * The first tests pass plain numbers to the "FromParts" functions and need no font. The later ones
 * use a fake text renderer with simple metrics, installed as a service by the fixture, so that
 * expected sizes can be worked out by hand. The last test writes a style to memory, reads it back
 * and counts the warnings.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

#include "Runtime/Core/Managers/Interfaces/ITextRendering.h"
#include "Runtime/IMGUI/IMGUIServices.h"
#include "Runtime/IMGUI/GUIClipTexture.h"
#include "Runtime/IMGUI/GUIControls.h"
#include "Runtime/IMGUI/GUIStyle.h"
#include "Runtime/Serialization/CachedIO/MemoryCacheReader.h"
#include "Runtime/Serialization/CachedIO/MemoryCacheWriter.h"
#include "Runtime/Serialization/Transfer/SequentialReader.h"
#include "Runtime/Serialization/Transfer/SequentialWriter.h"
#include "Tests/Common/CapturedConsole.h"
#include "Tests/Common/ServiceTestSupport.h"
#include "Tests/IMGUI/Utf16TextChecks.h"

namespace
{
void ExpectRect(const Rectf& expected, const Rectf& actual)
{
    // Compared member by member with a small rounding tolerance, so a failure also names the side
    // that is off.
    EXPECT_FLOAT_EQ(expected.x, actual.x);
    EXPECT_FLOAT_EQ(expected.y, actual.y);
    EXPECT_FLOAT_EQ(expected.width, actual.width);
    EXPECT_FLOAT_EQ(expected.height, actual.height);
}

Vector2f MapThroughClip(const Matrix4x4f& m, float x, float y)
{
    const Vector3f p = m.MultiplyPoint3(Vector3f(x, y, 0.0f));
    return Vector2f(p.x, p.y);
}
}

TEST(GUIClipTexture, OneTransparentPixelFrameAroundAnOpaqueInside)
{
    const int last = kGUIClipTextureSize - 1;
    // Covers two corners and a point on each of the four edges.
    const int transparent[][2] = {{0, 0}, {last, last}, {0, 7}, {7, 0}, {last, 7}, {7, last}};
    for (const auto& p : transparent)
        EXPECT_EQ(0, GetGUIClipTexturePixel(p[0], p[1])) << p[0] << "," << p[1];
    EXPECT_EQ(255, GetGUIClipTexturePixel(1, 1));
    EXPECT_EQ(255, GetGUIClipTexturePixel(14, 14));
    EXPECT_EQ(255, GetGUIClipTexturePixel(1, 14));
}

TEST(GUIClipTexture, ClipMatrixMapsRectCornersOntoTheOpaqueInside)
{
    // The texture is 16 pixels wide, so its opaque inside runs from 1/16 = 0.0625 to 15/16 =
    // 0.9375. Across a width of 100 that is 0.00875 per unit: x = 10 gives 0.0625 and x = 110
    // gives 0.9375.
    const Matrix4x4f m = CalculateGUIClipMatrix(Rectf(10.0f, 20.0f, 100.0f, 50.0f));
    const Vector2f topLeft = MapThroughClip(m, 10.0f, 20.0f);
    const Vector2f bottomRight = MapThroughClip(m, 110.0f, 70.0f);
    EXPECT_FLOAT_EQ(0.0625f, topLeft.x);
    EXPECT_FLOAT_EQ(0.0625f, topLeft.y);
    EXPECT_FLOAT_EQ(0.9375f, bottomRight.x);
    EXPECT_FLOAT_EQ(0.9375f, bottomRight.y);
    // A point just outside falls on the transparent frame.
    const Vector2f outside = MapThroughClip(m, 5.0f, 20.0f);
    // x = 5 gives 0.0625 - 5 x 0.00875 = 0.01875, which lies in the first pixel column.
    EXPECT_LT(outside.x, 1.0f / kGUIClipTextureSize);
}

TEST(GUIClipTexture, EmptyClipRectCutsEverything)
{
    // A width of 0 and a height of -5 are treated alike: the scale is infinite on both axes, and
    // the negative size does not mirror the mapping.
    const Matrix4x4f m = CalculateGUIClipMatrix(Rectf(10.0f, 20.0f, 0.0f, -5.0f));
    EXPECT_TRUE(std::isinf(m.Get(0, 0)));
    EXPECT_TRUE(std::isinf(m.Get(1, 1)));
}

TEST(GUIClipTexture, ColourBytesClampAndTruncate)
{
    const ColorRGBA32 c = GUIColorToBytes(ColorRGBAf(1.5f, -0.2f, 0.5f, 1.0f));
    EXPECT_EQ(255, c.r);
    EXPECT_EQ(0, c.g);
    // 0.5 x 255 = 127.5, which is cut to 127 and not rounded to 128.
    EXPECT_EQ(127, c.b);
    EXPECT_EQ(255, c.a);
}

TEST(GUIClipTexture, TextAnchorOriginByAlignment)
{
    // The alignment is row x 3 + column. The height of 9 is taken off before the row is applied:
    // the middle row starts at 20 + (50 - 9) / 2 = 40.5 and the bottom row at 70 - 9 = 61.
    // Pixel-correct placement turns 60.5 and 40.5 into 61 and 41. Values outside 0 to 8 give the
    // zero point, not the corner of the rect.
    const Rectf r(10.0f, 20.0f, 101.0f, 50.0f);
    struct Case { int alignment; bool pixelCorrect; float x, y; };
    const Case cases[] = {
        {0, false, 10.0f, 20.0f},   {1, false, 60.5f, 20.0f},  {2, false, 111.0f, 20.0f},
        {3, false, 10.0f, 40.5f},   {5, false, 111.0f, 40.5f}, {7, false, 60.5f, 61.0f},
        {8, false, 111.0f, 61.0f},  {4, true, 61.0f, 41.0f},   {9, false, 0.0f, 0.0f},
        {-1, true, 0.0f, 0.0f},
    };
    for (const Case& c : cases)
    {
        const Vector2f origin = GetTextAnchorOrigin(r, c.alignment, 9.0f, c.pixelCorrect);
        EXPECT_FLOAT_EQ(c.x, origin.x) << c.alignment;
        EXPECT_FLOAT_EQ(c.y, origin.y) << c.alignment;
    }
}

TEST(GUIClipTexture, IntersectRectUsesTheOriginalEdges)
{
    Rectf a(0.0f, 0.0f, 100.0f, 50.0f);
    // The right edge is the smaller of 100 and 220, so the width is 100 - 20 = 80. Moving x to 20
    // before working out the right edge would give 120 and a width of 100.
    IntersectRect(a, Rectf(20.0f, 10.0f, 200.0f, 20.0f));
    ExpectRect(Rectf(20.0f, 10.0f, 80.0f, 20.0f), a);

    Rectf disjoint(0.0f, 0.0f, 10.0f, 10.0f);
    IntersectRect(disjoint, Rectf(50.0f, 60.0f, 10.0f, 10.0f));
    // Without a lower limit the sizes would be 10 - 50 = -40 and 10 - 60 = -50; they stop at 0,
    // and the position is still the larger of the two starts.
    ExpectRect(Rectf(50.0f, 60.0f, 0.0f, 0.0f), disjoint);
}

TEST(GUIStyleState, PickedStateFollowsBackgroundsFocusAndEnabled)
{
    enum { N = GUIStyle::kNormal, H = GUIStyle::kHover, A = GUIStyle::kActive, F = GUIStyle::kFocused,
           ON = GUIStyle::kOnNormal, OH = GUIStyle::kOnHover, OA = GUIStyle::kOnActive };
    struct Case
    {
        const char* what;
        // Indexed by the style states, in the order normal, hover, active, focused, followed by
        // the same four for "on". True means that the state has something to show.
        bool counts[GUIStyle::kStateCount];
        bool enabled, hover, active, on, focus;
        int expected;
    };
    // Two rows are easy to misread. Being pressed without being hovered shows normal, so the
    // active state needs both. And focus without a focused background gives hover even though the
    // mouse is elsewhere. If no "on" state counts, the choice goes back to plain normal.
    const Case cases[] = {
        {"hover state without background shows normal", {true, false, true, true, true, true, true, true},
         true, true, false, false, false, N},
        {"hovered with background", {true, true, true, true, true, true, true, true}, true, true, false, false, false, H},
        {"pressed while hovered", {true, true, true, true, true, true, true, true}, true, true, true, false, false, A},
        {"pressed but not hovered", {true, true, true, true, true, true, true, true}, true, false, true, false, false, N},
        {"focus wins over hover", {true, true, false, true, false, false, false, false}, true, true, false, false, true, F},
        {"focus without focused background falls to hover", {true, true, false, false, false, false, false, false},
         true, false, false, false, true, H},
        {"disabled always normal", {true, true, true, true, true, true, true, true}, false, true, true, false, true, N},
        {"disabled on toggle shows on-normal", {true, true, true, true, true, true, true, true}, false, true, false, true, false, ON},
        {"disabled on toggle without on-normal shows normal", {true, true, true, true, false, true, true, true},
         false, true, false, true, false, N},
        {"on and hovered", {true, true, true, true, true, true, true, true}, true, true, false, true, false, OH},
        {"on and pressed", {true, true, true, true, true, true, true, true}, true, true, true, true, false, OA},
        {"on with nothing counting shows normal", {false, false, false, false, false, false, false, false},
         true, true, true, true, true, N},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.expected, GUIStyle::PickGUIStyleState(c.counts, c.enabled, c.hover, c.active, c.on, c.focus)) << c.what;
}

TEST(GUIStyleState, StatesWithoutLiveBackgroundNeverWin)
{
    GUIStyle style;
    style.m_States[GUIStyle::kHover].background = 123456; // no such object
    style.m_States[GUIStyle::kHover].textColor = ColorRGBAf(1.0f, 0.0f, 0.0f, 1.0f);
    // The addresses are compared, so the result must be the style's own entry. A text colour alone
    // does not make the hover state count; its background has to exist.
    EXPECT_EQ(&style.m_States[GUIStyle::kNormal], &style.GetGUIStyleState(true, true, false, false, false));
}

TEST(GUIStyleMeasure, ImageLeftShrinksToFitBesideText)
{
    GUIStyle style;
    Rectf image, text;
    float width = 0.0f, height = 0.0f;
    // The text takes 40 of the 60 pixels, which leaves 20 for the 64 x 64 image, and it shrinks in
    // proportion to 20 x 20.
    style.CalcContentRects(Rectf(0.0f, 0.0f, 60.0f, 32.0f), Vector2f(64.0f, 64.0f), Vector2f(40.0f, 10.0f), image, text,
                           width, height);
    EXPECT_FLOAT_EQ(60.0f, width);
    EXPECT_FLOAT_EQ(20.0f, height);
    ExpectRect(Rectf(0.0f, 0.0f, 20.0f, 20.0f), image);
    // The text begins one pixel after the image, though the width of 60 reported above does not
    // include that pixel. It is centred on the image's height: (20 - 10) / 2 = 5.
    ExpectRect(Rectf(21.0f, 5.0f, 40.0f, 10.0f), text);
}

TEST(GUIStyleMeasure, ContentRectsByImagePositionAndAlignment)
{
    struct Case { int position; int alignment; Rectf image; Rectf text; float width, height; };
    const Rectf content(10.0f, 10.0f, 100.0f, 50.0f);
    // In the first case the block is 30 x 26 and starts at x = 10 + (100 - 30) / 2 = 45, y = 10 +
    // (50 - 26) / 2 = 22. The image is centred over the text at 45 + (30 - 16) / 2 = 52, and the
    // text follows at 22 + 16 = 38. The second case ends flush with 110 and 60, giving 94 and 44.
    const Case cases[] = {
        // Image above, centred: 16 x 16 image over 30 x 10 text.
        {1, 4, Rectf(52.0f, 22.0f, 16.0f, 16.0f), Rectf(45.0f, 38.0f, 30.0f, 10.0f), 30.0f, 26.0f},
        // Image only, lower right.
        {2, 8, Rectf(94.0f, 44.0f, 16.0f, 16.0f), Rectf(), 16.0f, 16.0f},
        // Text only, upper right.
        {3, 2, Rectf(), Rectf(80.0f, 10.0f, 30.0f, 10.0f), 30.0f, 10.0f},
        // Unknown alignment places at the corner.
        {3, 12, Rectf(), Rectf(10.0f, 10.0f, 30.0f, 10.0f), 30.0f, 10.0f},
    };
    for (const Case& c : cases)
    {
        GUIStyle style;
        style.m_ImagePosition = c.position;
        style.m_Alignment = c.alignment;
        Rectf image, text;
        float width = 0.0f, height = 0.0f;
        style.CalcContentRects(content, Vector2f(16.0f, 16.0f), Vector2f(30.0f, 10.0f), image, text, width, height);
        SCOPED_TRACE(c.position);
        ExpectRect(c.image, image);
        ExpectRect(c.text, text);
        EXPECT_FLOAT_EQ(c.width, width);
        EXPECT_FLOAT_EQ(c.height, height);
    }
}

TEST(GUIStyleMeasure, ImageNeverEnlargedAndNegativeRoomHidesIt)
{
    GUIStyle style;
    Rectf image, text;
    float width = 0.0f, height = 0.0f;
    // The text alone is wider than the rect: no room for the image.
    style.CalcContentRects(Rectf(0.0f, 0.0f, 20.0f, 32.0f), Vector2f(8.0f, 8.0f), Vector2f(40.0f, 10.0f), image, text,
                           width, height);
    // The room is 20 - 40 = -20, which counts as 0, so the image disappears and does not get a
    // negative width.
    EXPECT_FLOAT_EQ(0.0f, image.width);
    EXPECT_FLOAT_EQ(40.0f, width);
    // Plenty of room: the image keeps its own size.
    style.CalcContentRects(Rectf(0.0f, 0.0f, 200.0f, 100.0f), Vector2f(8.0f, 8.0f), Vector2f(40.0f, 10.0f), image, text,
                           width, height);
    // 160 pixels are free beside the text, but the scale never goes above 1.
    EXPECT_FLOAT_EQ(8.0f, image.width);
    EXPECT_FLOAT_EQ(8.0f, image.height);
}

TEST(GUIStyleMeasure, SizeOfEmptyContentIsLineHeightPlusPadding)
{
    GUIStyle style;
    // The order is left, right, top, bottom, so the width is 2 + 2 = 4 and the height 13 + 3 + 3 =
    // 19.
    style.m_Offsets[GUIStyle::kPadding] = RectOffset{2, 2, 3, 3};
    const Vector2f size = style.CalcSizeFromParts(false, Vector2f(), false, Vector2f(), 13.0f);
    EXPECT_FLOAT_EQ(4.0f, size.x);
    EXPECT_FLOAT_EQ(19.0f, size.y);
}

TEST(GUIStyleMeasure, FixedSizesReplaceMeasuredOnes)
{
    GUIStyle style;
    style.m_Offsets[GUIStyle::kPadding] = RectOffset{1, 1, 2, 2};
    style.m_FixedWidth = 50.0f;
    Vector2f size = style.CalcSizeFromParts(true, Vector2f(80.0f, 12.0f), false, Vector2f(), 13.0f);
    // The fixed width stands for the whole result, with no padding added, while the height is
    // still measured: 12 + 2 + 2 = 16.
    EXPECT_FLOAT_EQ(50.0f, size.x);
    EXPECT_FLOAT_EQ(16.0f, size.y);
    style.m_FixedHeight = 7.0f;
    size = style.CalcSizeFromParts(true, Vector2f(80.0f, 12.0f), false, Vector2f(), 13.0f);
    EXPECT_FLOAT_EQ(50.0f, size.x);
    EXPECT_FLOAT_EQ(7.0f, size.y);
}

TEST(GUIStyleMeasure, SizeCombinesTextAndImageByPosition)
{
    struct Case { int position; float width, height; };
    // Side by side, the widths add up and the larger height counts: 30 + 20 by 16. Stacked, it is
    // the other way round: 30 by 12 + 16. Positions 2 and 3 measure the image or the text alone,
    // and an unknown position such as 7 gives 0 x 0.
    const Case cases[] = {{0, 50.0f, 16.0f}, {1, 30.0f, 28.0f}, {2, 20.0f, 16.0f}, {3, 30.0f, 12.0f}, {7, 0.0f, 0.0f}};
    for (const Case& c : cases)
    {
        GUIStyle style;
        style.m_ImagePosition = c.position;
        const Vector2f size = style.CalcSizeFromParts(true, Vector2f(30.0f, 12.0f), true, Vector2f(20.0f, 16.0f), 13.0f);
        EXPECT_FLOAT_EQ(c.width, size.x) << c.position;
        EXPECT_FLOAT_EQ(c.height, size.y) << c.position;
    }
}

TEST(GUIStyleMeasure, HeightAndMinMaxWidth)
{
    GUIStyle style;
    style.m_Offsets[GUIStyle::kPadding] = RectOffset{3, 4, 1, 2};
    // Beside each other the larger height counts, 20 + 3 = 23; stacked, both do, 20 + 16 + 3 = 39.
    EXPECT_FLOAT_EQ(23.0f, style.CalcHeightFromParts(20.0f, 16.0f));
    style.m_ImagePosition = 1;
    EXPECT_FLOAT_EQ(39.0f, style.CalcHeightFromParts(20.0f, 16.0f));

    float minWidth = 0.0f, maxWidth = 0.0f;
    style.m_ImagePosition = 0;
    style.m_WordWrap = true;
    // Wrapped text can be squeezed to 32, so with 7 of padding the range is 39 to 127. An image of
    // 10 beside it adds 10 to both ends.
    style.CalcMinMaxWidthFromParts(120.0f, 0.0f, minWidth, maxWidth);
    EXPECT_FLOAT_EQ(39.0f, minWidth);
    EXPECT_FLOAT_EQ(127.0f, maxWidth);
    style.CalcMinMaxWidthFromParts(120.0f, 10.0f, minWidth, maxWidth);
    EXPECT_FLOAT_EQ(49.0f, minWidth);
    EXPECT_FLOAT_EQ(137.0f, maxWidth);
    style.m_ImagePosition = 1;
    // Stacked, the wider part decides. The image's 60 exceeds the text at either end, so both
    // widths are 60 + 7 = 67.
    style.CalcMinMaxWidthFromParts(20.0f, 60.0f, minWidth, maxWidth);
    EXPECT_FLOAT_EQ(67.0f, minWidth);
    EXPECT_FLOAT_EQ(67.0f, maxWidth);
    // A fixed width replaces both ends and again takes no padding.
    style.m_FixedWidth = 90.0f;
    style.CalcMinMaxWidthFromParts(20.0f, 60.0f, minWidth, maxWidth);
    EXPECT_FLOAT_EQ(90.0f, minWidth);
    EXPECT_FLOAT_EQ(90.0f, maxWidth);
}

namespace
{
const int kBuiltinFont = 501;
const int kOwnFont = 502;

// Fonts 501 (line spacing 13 at size 12) and 502 (line spacing 20 at size
// 16); every character 7 pixels wide, wrapped lines broken by width.
class FakeTextRendering : public TextRendering::ITextRendering
{
public:
    // Turning this off removes the built-in font from both lookups, as if it had failed to load.
    bool builtinPresent = true;
    TextRendering::TextLayoutRequest lastRequest;

    bool GetTextSize(const uint16_t*, int length, const TextRendering::TextLayoutRequest& request,
                     Vector2f& size) override
    {
        // Recorded before anything can fail, so tests can inspect the request whatever the result.
        lastRequest = request;
        float spacing = 0.0f;
        int fontSize = 0;
        if (!GetFontMetrics(request.font, spacing, fontSize))
            return false;
        const float width = 7.0f * static_cast<float>(length);
        int lines = 1;
        // 140 pixels wrapped at 50 give 2.8, so 3 lines. An empty text with wrapping gives 0
        // lines, whereas without wrapping it counts as one.
        if (request.wrapWidth > 0.0f)
            lines = static_cast<int>(std::ceil(width / request.wrapWidth));
        // The height uses the font's own line spacing and ignores the requested font size, which
        // matters for the sizes expected below.
        size = Vector2f(request.wrapWidth > 0.0f ? std::min(width, request.wrapWidth) : width, spacing * lines);
        return true;
    }
    bool GetFontMetrics(int font, float& lineSpacing, int& fontSize) override
    {
        if (font == kBuiltinFont && builtinPresent)
        {
            lineSpacing = 13.0f;
            fontSize = 12;
            return true;
        }
        if (font == kOwnFont)
        {
            lineSpacing = 20.0f;
            fontSize = 16;
            return true;
        }
        return false;
    }
    int GetBuiltinDefaultFont() override { return builtinPresent ? kBuiltinFont : 0; }
    int GetNumCharactersThatFitWithinWidth(int font, const uint16_t* text, int length, float width, int fontSize,
                                           int fontStyle) override
    {
        fitFont = font;
        fitText = Units(text, length);
        fitWidth = width;
        fitSize = fontSize;
        fitStyle = fontStyle;
        // Cuts off the fraction and does not look at the text's length, so the count can be larger
        // than the text.
        return static_cast<int>(width / 7.0f);
    }
    // Starting values that no test passes in, so a call that was not made shows up.
    int fitFont = -1, fitSize = -1, fitStyle = -1;
    std::u16string fitText;
    float fitWidth = -1.0f;
};

class GUIStyleFontTest : public ::testing::Test
{
protected:
    // The default font is static and outlives each style, so it is put back to 0 on both sides of
    // a test; with 0 the built-in font is used.
    void SetUp() override { GUIStyle::SetDefaultFont(0); }
    void TearDown() override { GUIStyle::SetDefaultFont(0); }

    FakeTextRendering text;
    // Declared after the fake, so the override is destroyed first and does not refer to a dead
    // object.
    ScopedServiceOverride<TextRendering::ITextRendering> service{GetTextRenderingModuleSlot(), text};
};

GUIContentRecord TextContent(const char* text)
{
    GUIContentRecord content;
    content.text = Utf16Text(text);
    return content;
}
}

TEST_F(GUIStyleFontTest, CurrentFontPrefersTheStylesOwnLiveFont)
{
    GUIStyle style;
    EXPECT_EQ(kBuiltinFont, style.GetCurrentFont());
    style.m_Font = kOwnFont;
    EXPECT_EQ(kOwnFont, style.GetCurrentFont());
    style.m_Font = 999; // gone: falls back to the default
    EXPECT_EQ(kBuiltinFont, style.GetCurrentFont());
    GUIStyle::SetDefaultFont(kOwnFont);
    // The style still names the missing font 999, so this answer comes from the default and not
    // from the style.
    EXPECT_EQ(kOwnFont, style.GetCurrentFont());
}

// Start-up hands styles without a font the built-in one, whatever was set before.
TEST_F(GUIStyleFontTest, StartUpMakesTheBuiltInFontTheDefault)
{
    GUIStyle style;
    GUIStyle::SetDefaultFont(kOwnFont);
    // The default was set to the other font just before, so this only passes if start-up
    // overwrites it.
    GetIMGUIServices().SetDefaultFont();
    EXPECT_EQ(kBuiltinFont, style.GetCurrentFont());
}

TEST_F(GUIStyleFontTest, LineHeightScalesWithTheStylesFontSize)
{
    GUIStyle style;
    EXPECT_FLOAT_EQ(13.0f, style.GetLineHeight());
    style.m_FontSize = 24;
    // The spacing of 13 belongs to size 12, so size 24 gives 13 x 24 / 12 = 26. A style size of 0
    // leaves it unscaled.
    EXPECT_FLOAT_EQ(26.0f, style.GetLineHeight());
}

TEST_F(GUIStyleFontTest, MissingDefaultFontGivesNoLineHeightAndLogsEachTime)
{
    text.builtinPresent = false;
    GUIStyle::SetDefaultFont(0);
    CapturedConsole console;
    GUIStyle style;
    EXPECT_FLOAT_EQ(0.0f, style.GetLineHeight());
    EXPECT_FLOAT_EQ(0.0f, style.GetLineHeight());
    // Two calls, two messages: the failure is not remembered. That is also why the font is found
    // again below without any reset.
    EXPECT_EQ(2, console.Count("Couldn't load default font or font material!"));
    // The font coming back is picked up again.
    text.builtinPresent = true;
    EXPECT_FLOAT_EQ(13.0f, style.GetLineHeight());
}

TEST_F(GUIStyleFontTest, CalcSizeMeasuresTextWithPadding)
{
    GUIStyle style;
    style.m_Offsets[GUIStyle::kPadding] = RectOffset{2, 2, 3, 3};
    style.m_Alignment = 5;
    style.m_FontSize = 14;
    // Five characters of 7 pixels plus 4 of padding make 39. The height is 13 + 6 = 19 despite the
    // font size of 14, because the fake measures unscaled.
    const Vector2f size = style.CalcSize(TextContent("Click"), Vector2f());
    EXPECT_FLOAT_EQ(39.0f, size.x);
    EXPECT_FLOAT_EQ(19.0f, size.y);
    EXPECT_EQ(kBuiltinFont, text.lastRequest.font);
    EXPECT_EQ(5, text.lastRequest.anchor);
    // Derived from the anchor: 5 is row 1, column 2, and the column becomes the text alignment.
    EXPECT_EQ(2, text.lastRequest.alignment);
    EXPECT_FLOAT_EQ(0.0f, text.lastRequest.wrapWidth);
    EXPECT_FLOAT_EQ(16.0f, text.lastRequest.tabSize);
    EXPECT_TRUE(text.lastRequest.pixelCorrect);
    EXPECT_EQ(14, text.lastRequest.fontSize);

    // An empty content is one line high.
    const Vector2f empty = style.CalcSize(GUIContentRecord(), Vector2f());
    EXPECT_FLOAT_EQ(4.0f, empty.x);
    // Here the style's own line height is used, and that one does scale with the font size, which
    // gives about 21.17 and not 19.
    EXPECT_FLOAT_EQ(13.0f * 14.0f / 12.0f + 6.0f, empty.y);
}

TEST_F(GUIStyleFontTest, AFixedSizeNeedsNoFont)
{
    text.builtinPresent = false;
    GUIStyle::SetDefaultFont(0);
    CapturedConsole console;
    GUIStyle style;
    // With both sizes fixed there is nothing to measure, so the missing font must not be looked up
    // or reported, not even for the empty text, whose height would otherwise come from the line
    // height.
    style.m_FixedWidth = 80.0f;
    style.m_FixedHeight = 20.0f;
    for (const char* t : {"Button", ""})
    {
        const Vector2f size = style.CalcSize(TextContent(t), Vector2f());
        EXPECT_FLOAT_EQ(80.0f, size.x) << t;
        EXPECT_FLOAT_EQ(20.0f, size.y) << t;
    }
    EXPECT_EQ(0, console.Count("Couldn't load default font")) << console.Text();
}

TEST_F(GUIStyleFontTest, CalcHeightWrapsInsideThePadding)
{
    GUIStyle style;
    style.m_Offsets[GUIStyle::kPadding] = RectOffset{5, 5, 1, 1};
    style.m_WordWrap = true;
    // 20 characters = 140 pixels, wrapped at 80 - 10 = 70: two lines.
    EXPECT_FLOAT_EQ(28.0f, style.CalcHeight(TextContent("aaaaaaaaaaaaaaaaaaaa"), Vector2f(), 80.0f));
    EXPECT_FLOAT_EQ(70.0f, text.lastRequest.wrapWidth);
    style.m_WordWrap = false;
    // Without wrapping the width of 80 plays no part: one line of 13 plus 2 of padding.
    EXPECT_FLOAT_EQ(15.0f, style.CalcHeight(TextContent("aaaaaaaaaaaaaaaaaaaa"), Vector2f(), 80.0f));
}

TEST_F(GUIStyleFontTest, CalcHeightWrapsBesideAnImageOnTheLeft)
{
    GUIStyle style;
    style.m_Offsets[GUIStyle::kPadding] = RectOffset{5, 5, 1, 1};
    style.m_WordWrap = true;
    GUIContentRecord content = TextContent("aaaaaaaaaaaaaaaaaaaa");
    // Only an ID; the image's size in pixels reaches CalcHeight as a separate argument.
    content.image = 77;
    // The heights include 2 of padding. Three lines give 39 + 2 = 41, more than the image's 20. In
    // the second case the image's full height counts although its width was scaled: 1996 + 2.
    // Stacked it is 20 + 26 + 2 = 48, and with text only 26 + 2 = 28.
    const struct
    {
        int imagePosition;
        Vector2f imageSize;
        float wrapWidth, height;
    } cases[] = {
        // 140 pixels of text at 70 - 20 = 50: three lines beside the image.
        {0, Vector2f(20.0f, 20.0f), 50.0f, 41.0f},
        // A wide image shrinks to the rect's height first: 40 x 0.5 = 20.
        {0, Vector2f(40.0f, 1996.0f), 50.0f, 1998.0f},
        // Above the text the image takes no width: two lines under it.
        {1, Vector2f(20.0f, 20.0f), 70.0f, 48.0f},
        {3, Vector2f(20.0f, 20.0f), 70.0f, 28.0f},
    };
    for (const auto& c : cases)
    {
        style.m_ImagePosition = c.imagePosition;
        EXPECT_FLOAT_EQ(c.height, style.CalcHeight(content, c.imageSize, 80.0f)) << c.imagePosition;
        // Holds the request of the CalcHeight call just above, so the two checks cannot change
        // places.
        EXPECT_FLOAT_EQ(c.wrapWidth, text.lastRequest.wrapWidth) << c.imagePosition;
    }
}

TEST_F(GUIStyleFontTest, MinMaxWidthWithoutTextRenderingWritesNothing)
{
    GUIStyle style;
    style.m_WordWrap = true;
    float minWidth = 0.0f, maxWidth = 0.0f;
    style.CalcMinMaxWidth(TextContent("aaaaaaaaaa"), Vector2f(), minWidth, maxWidth);
    // Ten characters make 70 pixels, the maximum; the minimum is the 32 of wrapped text, here
    // without padding.
    EXPECT_FLOAT_EQ(32.0f, minWidth);
    EXPECT_FLOAT_EQ(70.0f, maxWidth);

    UninstallService(GetTextRenderingModuleSlot());
    // No measurement gives -1, so the checks below show that the outputs were left untouched. A
    // caller has to set them beforehand.
    minWidth = maxWidth = -1.0f;
    style.CalcMinMaxWidth(TextContent("aaaaaaaaaa"), Vector2f(), minWidth, maxWidth);
    EXPECT_FLOAT_EQ(-1.0f, minWidth);
    EXPECT_FLOAT_EQ(-1.0f, maxWidth);
}

TEST_F(GUIStyleFontTest, CharactersThatFitLeaveRoomForThePadding)
{
    GUIStyle style;
    style.m_Offsets[GUIStyle::kPadding] = RectOffset{3, 4, 1, 1};
    style.m_FontSize = 14;
    style.m_FontStyle = 2;
    style.m_Font = kOwnFont;
    // The padding leaves 49 - 3 - 4 = 42 pixels, enough for 6 characters of 7. Without subtracting
    // it the answer would be 7.
    EXPECT_EQ(6, style.GetNumCharactersThatFitWithinWidth(Utf16Text("Click here"), 49.0f));
    EXPECT_EQ(kOwnFont, text.fitFont);
    EXPECT_EQ(u"Click here", text.fitText);
    EXPECT_FLOAT_EQ(42.0f, text.fitWidth);
    EXPECT_EQ(14, text.fitSize);
    EXPECT_EQ(2, text.fitStyle);
    // The empty text is measured as such.
    style.GetNumCharactersThatFitWithinWidth(Utf16Text(), 49.0f);
    // The fake still held "Click here" from the first call, so an empty string here proves that it
    // was called again and that empty text is not cut short earlier.
    EXPECT_EQ(u"", text.fitText);
}

TEST(GUIStyleWithoutText, NoCharactersFitWithoutTextRendering)
{
    // Uses no fixture, so no fake is installed, and any service already present is removed first.
    // The answer is then 0 and no call is attempted.
    UninstallService(GetTextRenderingModuleSlot());
    GUIStyle style;
    EXPECT_EQ(0, style.GetNumCharactersThatFitWithinWidth(Utf16Text("Click"), 100.0f));
}

namespace
{
// A style stored and read back the way loaded data reads it.
GUIStyle StoredAndRead(GUIStyle& style)
{
    dynamic_array<uint8_t> bytes;
    {
        // The inner block destroys the writer and its cache before the bytes are read.
        MemoryCacheWriter cache(bytes);
        SequentialWriter writer(0);
        writer.BeginWriting(cache);
        // The same Transfer serves both directions, so fields are read in the order in which they
        // were written.
        style.Transfer(writer);
        EXPECT_TRUE(writer.FinishWriting());
    }
    GUIStyle read;
    MemoryCacheReader cache(bytes);
    SequentialReader reader(0, kMemDefault);
    reader.BeginReading(cache, 0, static_cast<uint32_t>(bytes.size()));
    read.Transfer(reader);
    reader.End();
    return read;
}
}

TEST(GUIStyleData, OutOfRangeStoredValuesAreRepairedWithAWarningEach)
{
    GUIStyle bad;
    // The name is part of every warning, which lets the counts below tell this style from the good
    // one in the same console.
    bad.m_Name = "broken";
    bad.m_Alignment = 99;
    bad.m_ImagePosition = -1;
    bad.m_Clipping = 4;
    bad.m_FontStyle = 7;
    bad.m_FontSize = -12;
    bad.m_FixedWidth = -5.0f;
    // Every ordered comparison with NaN is false, so a check for "less than 0" alone would let
    // this value through.
    bad.m_FixedHeight = std::nanf("");
    bad.m_ContentOffset = Vector2f(std::numeric_limits<float>::infinity(), 0.0f);
    CapturedConsole console;
    const GUIStyle read = StoredAndRead(bad);
    EXPECT_EQ(0, read.m_Alignment);
    EXPECT_EQ(0, read.m_ImagePosition);
    EXPECT_EQ(0, read.m_Clipping);
    EXPECT_EQ(0, read.m_FontStyle);
    EXPECT_EQ(0, read.m_FontSize);
    EXPECT_FLOAT_EQ(0.0f, read.m_FixedWidth);
    EXPECT_FLOAT_EQ(0.0f, read.m_FixedHeight);
    EXPECT_FLOAT_EQ(0.0f, read.m_ContentOffset.x);
    EXPECT_EQ(1, console.Count("GUIStyle 'broken': alignment 99 is out of range (0 to 8); 0 is used")) << console.Text();
    EXPECT_EQ(1, console.Count("GUIStyle 'broken': font size -12 is negative")) << console.Text();
    EXPECT_EQ(1, console.Count("GUIStyle 'broken': fixed height nan is not a size")) << console.Text();
    // Eight fields were broken and there are eight warnings in all, so each is reported once and
    // writing the style adds none of its own.
    EXPECT_EQ(8, console.Count("GUIStyle 'broken'")) << console.Text();

    // A sound style reads back unchanged and quietly.
    GUIStyle good;
    good.m_Name = "fine";
    // 8 is the last value of the allowed range and must be accepted, so the limit itself belongs
    // to the range.
    good.m_Alignment = 8;
    good.m_ImagePosition = 3;
    good.m_Clipping = 1;
    good.m_FontStyle = 3;
    good.m_FontSize = 40;
    good.m_FixedWidth = 12.5f;
    const GUIStyle same = StoredAndRead(good);
    EXPECT_EQ(8, same.m_Alignment);
    EXPECT_EQ(3, same.m_ImagePosition);
    EXPECT_EQ(1, same.m_Clipping);
    EXPECT_EQ(3, same.m_FontStyle);
    EXPECT_EQ(40, same.m_FontSize);
    EXPECT_FLOAT_EQ(12.5f, same.m_FixedWidth);
    EXPECT_EQ(0, console.Count("GUIStyle 'fine'")) << console.Text();
}
