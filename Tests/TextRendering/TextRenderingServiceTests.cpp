#include <gtest/gtest.h>

#include <string>

#include "Runtime/Core/Managers/Interfaces/ITextRendering.h"
#include "Runtime/TextRendering/TextMeshCache.h"
#include "Runtime/TextRendering/TextRenderingService.h"
#include "Tests/TextRendering/FontTestSupport.h"

namespace text_rendering_service_tests
{
// The service as another subsystem reaches it, through its slot.
class TextRenderingServiceTest : public FontTest
{
protected:
    void SetUp() override
    {
        FontTest::SetUp();
        // The module's start installed it.
        ASSERT_EQ(&TextRenderingPrivate::GetTextRenderingService(), GetTextRenderingModuleSlot().GetInstalled());
        TextRenderingPrivate::FlushTextMeshCache();
    }
    void TearDown() override
    {
        TextRenderingPrivate::FlushTextMeshCache();
        FontTest::TearDown();
    }
    TextRendering::ITextRendering& Service() { return GetTextRenderingModuleSlot().Get(); }
};

// A UTF-16 literal as the service takes it: units and their count.
struct Units
{
    explicit Units(const char16_t* text)
        : chars(reinterpret_cast<const uint16_t*>(text)), length(static_cast<int>(std::char_traits<char16_t>::length(text)))
    {
    }
    const uint16_t* chars;
    int length;
};

TEST_F(TextRenderingServiceTest, MeasuresTextAsTheCachedLayoutDoes)
{
    TextRenderingPrivate::Font* font = MakeFixedFont();
    ASSERT_TRUE(GetTextRenderingModuleSlot().IsInstalled());
    TextRendering::TextLayoutRequest request;
    request.font = font->GetInstanceID();
    Vector2f size;
    const Units hello(u"Hello");
    ASSERT_TRUE(Service().GetTextSize(hello.chars, hello.length, request, size));
    TextRenderingPrivate::TextMeshRequest direct;
    direct.font = font;
    const std::u16string units = u"Hello";
    const TextRenderingPrivate::CachedTextMesh* entry = TextRenderingPrivate::GetCachedTextMesh(
        reinterpret_cast<const uint16_t*>(units.data()), static_cast<int>(units.size()), direct);
    EXPECT_GT(size.x, 0.0f);
    EXPECT_FLOAT_EQ(entry->textRect.width, size.x);
    EXPECT_FLOAT_EQ(entry->textRect.height, size.y);
    // A longer text is wider.
    Vector2f longer;
    const Units helloWorld(u"Hello, world");
    ASSERT_TRUE(Service().GetTextSize(helloWorld.chars, helloWorld.length, request, longer));
    EXPECT_GT(longer.x, size.x);
}

TEST_F(TextRenderingServiceTest, UnknownFontsAreRefused)
{
    TextRendering::TextLayoutRequest request;
    request.font = 987654;
    Vector2f size(-1.0f, -1.0f);
    const Units hello(u"Hello");
    EXPECT_FALSE(Service().GetTextSize(hello.chars, hello.length, request, size));
    EXPECT_FLOAT_EQ(-1.0f, size.x);
    float spacing = 0.0f;
    int fontSize = 0;
    EXPECT_FALSE(Service().GetFontMetrics(987654, spacing, fontSize));
}

TEST_F(TextRenderingServiceTest, FontMetricsAreTheFontsOwn)
{
    TextRenderingPrivate::Font* font = MakeFixedFont();
    float spacing = 0.0f;
    int fontSize = -1;
    ASSERT_TRUE(Service().GetFontMetrics(font->GetInstanceID(), spacing, fontSize));
    EXPECT_FLOAT_EQ(10.0f, spacing);
    EXPECT_EQ(font->GetFontSize(), fontSize);
}

TEST_F(TextRenderingServiceTest, CharactersThatFitCountWholeGlyphAdvances)
{
    // Glyphs advance 8, a space 4; codes outside 32..126 have no glyph.
    const int font = MakeFixedFont()->GetInstanceID();
    const struct
    {
        const char16_t* text;
        float width;
        int expected;
    } cases[] = {
        {u"Hello", 20.0f, 2},  // the third glyph would end at 24
        {u"Hello", 24.0f, 3},  // a glyph ending exactly at the width fits
        {u"Hello", 100.0f, 5}, // the whole text
        {u"Hello", 0.0f, 0},   {u"Hello", -5.0f, 0}, {u"", 50.0f, 0},
        {u"a b", 20.0f, 3},    // 8 + 4 + 8
        {u"ab\ncd", 100.0f, -1}, // a line break has no advance to measure
        {u"a\u00e9b", 100.0f, -1}, // nor has a character the font lacks
        {u"a\u00e9b", 4.0f, 0},    // unless the width runs out before it
    };
    for (size_t i = 0; i < sizeof(cases) / sizeof(cases[0]); ++i)
    {
        const Units text(cases[i].text);
        EXPECT_EQ(cases[i].expected,
                  Service().GetNumCharactersThatFitWithinWidth(font, text.chars, text.length, cases[i].width, 0, 0))
            << "case " << i;
    }
    const Units hello(u"Hello");
    EXPECT_EQ(0, Service().GetNumCharactersThatFitWithinWidth(987654, hello.chars, hello.length, 100.0f, 0, 0));
}
}
