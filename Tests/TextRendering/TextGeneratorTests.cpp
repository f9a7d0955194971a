/*
 * Drives PopulateTextGenerator and checks the lines, characters, vertices and extents it leaves
 * behind. Each test makes a fixed font, fills a UITextSettings, runs the fixture's Populate and
 * then reads the shared data member, which the next Populate in the same test works on again. The
 * best-fit tests vary the height and the size range, while the layout tests place the pivot at the
 * top left so that expected positions can be read straight from the line height. One test calls
 * FillUILineInfos directly instead.
 */
#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "Runtime/TextRendering/TextGenerator.h"
#include "Tests/TextRendering/FontTestSupport.h"

namespace text_generator_tests
{
using TextRenderingPrivate::Font;
using TextRenderingPrivate::PopulateTextGenerator;
using TextRenderingPrivate::TextGeneratorData;
using TextRenderingPrivate::UILineInfo;
using TextRenderingPrivate::UITextSettings;

// The fixed font at size 10 with lines 10 apart: a line is as high as the size it is laid out at.
class TextGeneratorTest : public FontTest
{
protected:
    Font* MakeSizedFont()
    {
        Font* font = MakeFixedFont();
        font->m_FontSize = 10;
        return font;
    }
    // The length is counted in UTF-16 units and a newline counts as one, so character indexes in
    // the results match indexes into the literal. A null font is passed through unchanged.
    void Populate(Font* font, const std::u16string& text, const UITextSettings& settings)
    {
        PopulateTextGenerator(data, reinterpret_cast<const uint16_t*>(text.data()), static_cast<int>(text.size()), font,
                              settings);
    }
    // The width of 1000 is far more than these short texts need, so only the height limits the
    // size. The requested fontSize keeps its default unless a test sets it.
    static UITextSettings BestFit(int minSize, int maxSize, float height)
    {
        UITextSettings settings;
        settings.bestFit = true;
        settings.minSize = minSize;
        settings.maxSize = maxSize;
        settings.extents = Vector2f(1000.0f, height);
        return settings;
    }

    // Survives from one Populate to the next within a test, which is what lets the last test look
    // for old results. GoogleTest builds a new fixture for each test.
    TextGeneratorData data;
};

TEST_F(TextGeneratorTest, BestFitSettlesOnTheLargestSizeThatFits)
{
    Font* font = MakeSizedFont();
    // Two lines of size s need 2 s: 51 holds size 25 but not 26.
    Populate(font, u"AB\nCD", BestFit(10, 40, 51.0f));
    ASSERT_TRUE(data.populated);
    EXPECT_EQ(25, data.fontSizeUsedForBestFit);
    ASSERT_EQ(2u, data.lines.size());
    EXPECT_EQ(25, data.lines[0].height);
    EXPECT_EQ(25, data.lines[1].height);
    // A, B and the newline take indexes 0 to 2, so the second line starts at 3.
    EXPECT_EQ(3, data.lines[1].firstCharacterIndex);
}

TEST_F(TextGeneratorTest, BestFitWhereNothingFitsEndsAtTheClampedRequestedSize)
{
    struct Case
    {
        int fontSize;
        int expected;
    } cases[] = {{0, 10}, {16, 16}, {50, 40}, {4, 10}};
    // Even at the minimum of 10 the two lines need 20, and only 5 is available. The result then
    // comes from the request held to 10..40: 4 rises to 10, 16 stays and 50 drops to 40.
    for (const Case& c : cases)
    {
        Font* font = MakeSizedFont();
        UITextSettings settings = BestFit(10, 40, 5.0f);
        settings.fontSize = c.fontSize;
        Populate(font, u"AB\nCD", settings);
        EXPECT_TRUE(data.populated) << c.fontSize;
        EXPECT_EQ(c.expected, data.fontSizeUsedForBestFit) << c.fontSize;
    }
}

TEST_F(TextGeneratorTest, MaximumBelowMinimumCountsAsTheMinimum)
{
    Font* font = MakeSizedFont();
    // The height of 1000 has room for either size, so the range alone decides: 20, not 12.
    Populate(font, u"A", BestFit(20, 12, 1000.0f));
    EXPECT_EQ(20, data.fontSizeUsedForBestFit);
}

TEST_F(TextGeneratorTest, LineHeightsAreTruncatedToWholePixels)
{
    dynamic_array<UILineInfo> lines;
    // 23.7 is the telling value, since rounding to nearest would give 24.
    TextRenderingPrivate::FillUILineInfos({0, 4}, {23.7f, 10.2f}, lines);
    ASSERT_EQ(2u, lines.size());
    EXPECT_EQ(0, lines[0].firstCharacterIndex);
    EXPECT_EQ(23, lines[0].height);
    EXPECT_EQ(4, lines[1].firstCharacterIndex);
    EXPECT_EQ(10, lines[1].height);
}

TEST_F(TextGeneratorTest, ResultsAreFlippedToYUpWithOneCharacterRecordPerPosition)
{
    Font* font = MakeSizedFont();
    UITextSettings settings;
    settings.extents = Vector2f(200.0f, 100.0f);
    settings.pivot = Vector2f(0.0f, 1.0f); // the rectangle's top left is the origin
    Populate(font, u"AB\nC", settings);
    ASSERT_TRUE(data.populated);
    // Four characters, newline included, plus one record for the position after the last.
    EXPECT_EQ(5u, data.characters.size());
    EXPECT_EQ(data.vertexCount, static_cast<int>(data.vertices.size()));
    // 'C' starts the second line, one line (10) below the top: y -10 after the flip.
    EXPECT_FLOAT_EQ(0.0f, data.characters[3].cursorPosition.x);
    EXPECT_FLOAT_EQ(-10.0f, data.characters[3].cursorPosition.y);
    EXPECT_FLOAT_EQ(8.0f, data.characters[0].advanceWidth);
    // With the origin at the top edge and y pointing up, text inside the rectangle can't have a
    // positive y.
    for (const auto& v : data.vertices)
        EXPECT_LE(v.position.y, 0.0f);
    EXPECT_FLOAT_EQ(200.0f, data.extentsWidth);
    EXPECT_FLOAT_EQ(100.0f, data.extentsHeight);
}

TEST_F(TextGeneratorTest, OverflowWithRecomputedExtentsTakesTheTextSize)
{
    Font* font = MakeSizedFont();
    UITextSettings settings;
    settings.extents = Vector2f(200.0f, 5.0f);
    settings.verticalOverflow = 1;
    settings.horizontalOverflow = 1;
    settings.updateBounds = true;
    Populate(font, u"AB\nC", settings);
    ASSERT_TRUE(data.populated);
    // The widest line is "AB", 2 x 8 = 16, and two lines of 10 make 20. The width shrinks from 200
    // while the height grows from 5.
    EXPECT_FLOAT_EQ(16.0f, data.extentsWidth);
    EXPECT_FLOAT_EQ(20.0f, data.extentsHeight);
}

TEST_F(TextGeneratorTest, ALineTallerThanTheRectangleIsAnchoredAtTheTop)
{
    Font* font = MakeSizedFont();
    UITextSettings settings;
    settings.extents = Vector2f(200.0f, 6.0f);
    settings.pivot = Vector2f(0.0f, 1.0f);
    settings.generateOutOfBounds = true;
    UITextSettings upper = settings;
    upper.anchor = 0;
    Populate(font, u"A", upper);
    const float top = data.characters[0].cursorPosition.y;
    // Anchors 0, 3 and 6 share the left column and differ in row. A line of 10 in a height of 6
    // leaves -4 to spare, so plain centring would shift it by 2 and bottom alignment by 4; both
    // must stay at the top instead.
    for (int anchor : {3, 6})
    {
        settings.anchor = anchor;
        Populate(font, u"A", settings);
        EXPECT_FLOAT_EQ(top, data.characters[0].cursorPosition.y) << anchor;
    }
}

TEST_F(TextGeneratorTest, NoFontLeavesTheOldResultsAndReportsNothingPopulated)
{
    Font* font = MakeSizedFont();
    UITextSettings settings;
    settings.extents = Vector2f(200.0f, 100.0f);
    Populate(font, u"AB", settings);
    ASSERT_TRUE(data.populated);
    const size_t vertices = data.vertices.size();
    // Six characters would give seven records, so the three still found below belong to "AB". Only
    // the populated flag tells a caller that the call did nothing.
    Populate(nullptr, u"ABCDEF", settings);
    EXPECT_FALSE(data.populated);
    EXPECT_EQ(vertices, data.vertices.size());
    EXPECT_EQ(3u, data.characters.size());
}
}
