/*
 * Lays out short strings with a fixed-width font and compares tags, vertices, rectangles and
 * messages with numbers worked out by hand. Most tests use one helper that starts the layout,
 * generates, and copies the results out before the generator dies. The vertices stay behind in the
 * fixture and the next run reuses them, so positions must be read before it. Quads are numbered by
 * UTF-16 unit, four vertices each, with one more quad after the text. A glyph advances 8 pixels, a
 * space 4, and a line is 10 high.
 */
#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "Runtime/TextRendering/TextMeshGenerator.h"
#include "Tests/Common/CapturedConsole.h"
#include "Tests/TextRendering/FontTestSupport.h"

namespace text_mesh_generator_tests
{
using TextRenderingPrivate::CharacterInfo;
using TextRenderingPrivate::Font;
using TextRenderingPrivate::TextFormatTag;
using TextRenderingPrivate::TextMeshGenerator;

class TextMeshGeneratorTest : public FontTest
{
protected:
    struct Layout
    {
        std::vector<TextFormatTag> tags;
        std::vector<Vector2f> cursors;
        int quads = 0;
        bool fits = false;
        Rectf rect;
    };
    Layout Run(Font& font, const std::u16string& text, TextMeshGenerator::Settings settings = TextMeshGenerator::Settings())
    {
        // A height of 0 is replaced by 1000, room for 100 lines of 10 pixels, so a test about
        // something else needn't set one.
        if (settings.extents.y == 0.0f)
            settings.extents.y = 1000.0f;
        TextMeshGenerator generator(reinterpret_cast<const uint16_t*>(text.data()), int(text.size()), font, settings, vertices);
        // BeginLayout has to come before Generate: it already sizes the vertex array, and the
        // getters below read what Generate leaves.
        generator.BeginLayout();
        Layout layout;
        layout.fits = generator.Generate();
        layout.tags = generator.GetTags();
        layout.cursors = generator.GetCursorPositions();
        layout.quads = generator.GetVertexCount() / 4;
        layout.rect = generator.GetTextRect();
        return layout;
    }
    bool Degenerate(int quad) const
    {
        for (int v = 1; v < 4; ++v)
            if (vertices[4 * quad + v].position.x != vertices[4 * quad].position.x ||
                vertices[4 * quad + v].position.y != vertices[4 * quad].position.y)
                return false;
        return true;
    }
    static TextMeshGenerator::Settings Rich()
    {
        TextMeshGenerator::Settings settings;
        settings.richText = true;
        return settings;
    }

    dynamic_array<UIVertex> vertices;
};

TEST_F(TextMeshGeneratorTest, TagUnitsGetDegenerateQuadsAndTheTextAroundThemIsLaidOut)
{
    Font* font = MakeFixedFont();
    const Layout layout = Run(*font, u"a<b>b</b>c", Rich());
    ASSERT_EQ(2u, layout.tags.size());
    EXPECT_EQ(11, layout.quads);
    int tagQuads = 0;
    for (int q = 0; q < 10; ++q)
    {
        // Ten units: a is 0, the opening tag 1 to 3, b 4, the closing tag 5 to 8 and c 9. The
        // eleventh quad is the extra one after the text.
        const bool inTag = (q >= 1 && q <= 3) || (q >= 5 && q <= 8);
        EXPECT_EQ(inTag, Degenerate(q)) << q;
        tagQuads += inTag && Degenerate(q);
    }
    EXPECT_EQ(7, tagQuads);
    EXPECT_EQ(8.0f, vertices[4 * 4].position.x);  // b follows a
    EXPECT_EQ(16.0f, vertices[4 * 9].position.x); // c follows b
    EXPECT_EQ(Rectf(0.0f, 0.0f, 24.0f, 10.0f), layout.rect);
}

TEST_F(TextMeshGeneratorTest, BadOrUnknownMarkupStaysLiteral)
{
    Font* font = MakeFixedFont();
    // An unclosed tag, a closing tag alone, an unknown name, and a good pair followed by an
    // unknown tag. In the last one the good pair is dropped too: one bad tag makes the whole
    // string literal.
    const char16_t* const cases[] = {u"<b>x", u"x</b>", u"<u>x</u>", u"<b>a</b><x=1>"};
    for (const char16_t* text : cases)
    {
        const std::u16string s(text);
        const Layout layout = Run(*font, s, Rich());
        EXPECT_TRUE(layout.tags.empty()) << std::string(s.begin(), s.end());
        for (size_t q = 0; q < s.size(); ++q)
            EXPECT_FALSE(Degenerate(int(q))) << std::string(s.begin(), s.end()) << " unit " << q;
    }
    // A tag that reads no value ends right after its name: in <b=1> the "1>" is text.
    const Layout valueless = Run(*font, u"<b=1>x</b>", Rich());
    ASSERT_EQ(2u, valueless.tags.size());
    // The tag covers three units, up to and including the equals sign, so the two units after it,
    // 3 and 4, are drawn.
    EXPECT_EQ(3, valueless.tags[0].length);
    EXPECT_FALSE(Degenerate(3));
    EXPECT_FALSE(Degenerate(4));
    // Without rich text every tag is literal too.
    EXPECT_TRUE(Run(*font, u"<b>x</b>").tags.empty());
}

TEST_F(TextMeshGeneratorTest, TagValuesAreParsedScaledAndClamped)
{
    Font* font = MakeFixedFont();
    struct Case
    {
        const char16_t* text;
        int flags;
        ColorRGBA32 color;
        int size;
    };
    const ColorRGBA32 white(255, 255, 255, 255);
    // Colour rows expect flag 0x4, size rows 0x8. Short hex doubles each digit, so f00 is ff0000;
    // five digits or an unknown name leave white. Sizes are scaled, 20 x 0.5 = 10; the 20-digit
    // one must end at the 4096 cap instead of overflowing, and a negative or unreadable one at 0.
    const Case cases[] = {
        {u"<color=#ff000080>x</color>", 0x4, ColorRGBA32(255, 0, 0, 128), 0},
        {u"<color=#f00>x</color>", 0x4, ColorRGBA32(255, 0, 0, 255), 0},
        {u"<COLOR=\"Navy\">x</color>", 0x4, ColorRGBA32(0, 0, 128, 255), 0},
        {u"<color=nothing>x</color>", 0x4, white, 0},
        {u"<color=#12345>x</color>", 0x4, white, 0},
        {u"<size=20>x</size>", 0x8, white, 10},
        {u"<size=99999999999999999999>x</size>", 0x8, white, 4096},
        {u"<size=-5>x</size>", 0x8, white, 0},
        {u"<size=abc>x</size>", 0x8, white, 0},
    };
    TextMeshGenerator::Settings settings = Rich();
    settings.scale = 0.5f;
    for (const Case& c : cases)
    {
        const std::u16string text(c.text);
        const Layout layout = Run(*font, text, settings);
        ASSERT_EQ(2u, layout.tags.size()) << std::string(text.begin(), text.end());
        EXPECT_EQ(c.flags, layout.tags[0].flags);
        EXPECT_EQ(c.color.GetUInt32(), layout.tags[0].color.GetUInt32()) << std::string(text.begin(), text.end());
        EXPECT_EQ(c.size, layout.tags[0].size) << std::string(text.begin(), text.end());
    }
    // The colour reaches the glyph's vertices.
    Run(*font, u"<color=#ff000080>x</color>", Rich());
    // The opening tag is 17 units long, so x is quad 17 and its first vertex is 68.
    const size_t x = 4 * std::u16string(u"<color=#ff000080>").size();
    EXPECT_EQ(128, vertices[x].color.a);
    EXPECT_EQ(255, vertices[x].color.r);
    EXPECT_EQ(0, vertices[x].color.g);
}

TEST_F(TextMeshGeneratorTest, MaterialsBeyondEightWarnAndUseTheFirst)
{
    Font* font = MakeFixedFont();
    CapturedConsole console;
    TextMeshGenerator::Settings settings = Rich();
    const std::u16string text = u"<material=9>x</material><material=2>y</material>";
    TextMeshGenerator generator(reinterpret_cast<const uint16_t*>(text.data()), int(text.size()), *font, settings, vertices);
    generator.BeginLayout();
    // The counts and messages below are what this looks at.
    (void)generator.Generate();
    EXPECT_EQ(1, console.Count("Only 8 materials are allowed per TextMesh."));
    // Material 9 falls back to 0 and y uses 2, so the count is the highest index plus one.
    EXPECT_EQ(3, generator.GetMaterialCount());
    // Six indices make a quad; a remainder of 6 means an odd number of quads in material 0.
    EXPECT_EQ(6u, generator.GetIndices(0).size() % 12); // x in material 0
    EXPECT_EQ(6u, generator.GetIndices(2).size());
}

TEST_F(TextMeshGeneratorTest, KerningFollowsThePreviousCharacterAcrossSpacesAndMatchesWholeCharacters)
{
    Font* font = MakeFixedFont();
    font->m_KerningValues = {{'A', 'V', -2.0f}};
    Run(*font, u"A V");
    // A ends at 8, the space at 12, and the A-V pair still pulls V back by 2.
    EXPECT_EQ(8.0f + 4.0f - 2.0f, vertices[4 * 2].position.x);
    Run(*font, u"AV");
    EXPECT_EQ(6.0f, vertices[4 * 1].position.x);
    // U+0141 shares its low byte with 'A' but is another character.
    Run(*font, u"\u0141V");
    // The font has no glyph for U+0141, so it advances 0; a match on the low byte 0x41 would put V
    // at -2.
    EXPECT_EQ(0.0f, vertices[4 * 1].position.x);
}

TEST_F(TextMeshGeneratorTest, ATabOfWidthZeroAdvancesNothing)
{
    Font* font = MakeFixedFont();
    TextMeshGenerator::Settings settings;
    settings.tabSize = 0;
    const Layout layout = Run(*font, u"a\tb", settings);
    EXPECT_EQ(8.0f, vertices[4 * 2].position.x);
    EXPECT_TRUE(layout.fits);
    settings.tabSize = 4; // stops every 16 pixels
    Run(*font, u"a\tb", settings);
    // Four spaces of 4 pixels make a stop; a ends at 8, so the tab moves on to 16.
    EXPECT_EQ(16.0f, vertices[4 * 2].position.x);
}

TEST_F(TextMeshGeneratorTest, WordsWrapAtTheWidthAndEmptyTextIsOneBaseLine)
{
    Font* font = MakeFixedFont();
    TextMeshGenerator::Settings settings;
    settings.extents.x = 30.0f;
    const Layout layout = Run(*font, u"aa bb", settings);
    // The letters aa and the space reach 20, the first b 28 and the second 36, past 30, so the
    // whole word moves down; quad 3 is its first b.
    EXPECT_EQ(0.0f, vertices[4 * 3].position.x);
    EXPECT_EQ(10.0f, vertices[4 * 3].position.y);
    // The widest line counts the first line up to where the wrapped word began.
    EXPECT_EQ(Rectf(0.0f, 0.0f, 20.0f, 20.0f), layout.rect);
    // Centred, the first line is centred on its letters alone (the space excluded).
    settings.alignment = 1;
    Run(*font, u"aa bb", settings);
    // Centred text lies around x = 0: both lines are 16 wide, so both start at -8.
    EXPECT_EQ(-8.0f, vertices[0].position.x);
    EXPECT_EQ(-8.0f, vertices[4 * 3].position.x);
    const Layout empty = Run(*font, u"");
    EXPECT_EQ(1, empty.quads);
    EXPECT_EQ(Rectf(0.0f, 0.0f, 0.0f, 10.0f), empty.rect);
}

TEST_F(TextMeshGeneratorTest, TooLongTextIsCutToWhatSixteenBitIndicesHold)
{
    Font* font = MakeFixedFont();
    // 16383 units plus the extra quad would need 16384 x 4 = 65536 vertices. One unit is cut,
    // which leaves 16383 quads, 65532 vertices and 65531 as the highest index.
    const std::u16string text(16383, u'a');
    CapturedConsole console;
    TextMeshGenerator::Settings settings;
    settings.extents.y = 100.0f;
    TextMeshGenerator generator(reinterpret_cast<const uint16_t*>(text.data()), int(text.size()), *font, settings, vertices);
    generator.BeginLayout();
    EXPECT_EQ(1, console.Count("String too long for TextMeshGenerator. Cutting off characters."));
    EXPECT_EQ(65532u, vertices.size());
    (void)generator.Generate();
    EXPECT_EQ(65532, generator.GetVertexCount());
    // Exactly at the limit: no cut.
    const std::u16string longest(16382, u'a');
    CapturedConsole quiet;
    TextMeshGenerator fits(reinterpret_cast<const uint16_t*>(longest.data()), int(longest.size()), *font, settings, vertices);
    fits.BeginLayout();
    EXPECT_EQ(0, quiet.Count("String too long"));
}
}
