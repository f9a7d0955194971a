#include <gtest/gtest.h>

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
        TextRenderingPrivate::InstallTextRenderingService();
        TextRenderingPrivate::FlushTextMeshCache();
    }
    void TearDown() override
    {
        TextRenderingPrivate::FlushTextMeshCache();
        FontTest::TearDown();
    }
    TextRendering::ITextRendering& Service() { return GetTextRenderingModuleSlot().Get(); }
};

TEST_F(TextRenderingServiceTest, MeasuresUtf8TextAsTheCachedLayoutDoes)
{
    TextRenderingPrivate::Font* font = MakeFixedFont();
    ASSERT_TRUE(GetTextRenderingModuleSlot().IsInstalled());
    TextRendering::TextLayoutRequest request;
    request.font = font->GetInstanceID();
    Vector2f size;
    ASSERT_TRUE(Service().GetTextSize("Hello", request, size));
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
    ASSERT_TRUE(Service().GetTextSize("Hello, world", request, longer));
    EXPECT_GT(longer.x, size.x);
}

TEST_F(TextRenderingServiceTest, UnknownFontsAreRefused)
{
    TextRendering::TextLayoutRequest request;
    request.font = 987654;
    Vector2f size(-1.0f, -1.0f);
    EXPECT_FALSE(Service().GetTextSize("Hello", request, size));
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

TEST_F(TextRenderingServiceTest, CharactersThatFitCountWholeGlyphsOnTheFirstLine)
{
    // Glyphs advance 8, a space 4.
    const int font = MakeFixedFont()->GetInstanceID();
    const struct
    {
        const char* text;
        float width;
        int expected;
    } cases[] = {
        {"Hello", 20.0f, 2},  // the third glyph would end at 24
        {"Hello", 24.0f, 3},  // a glyph ending exactly at the width fits
        {"Hello", 100.0f, 5}, // the whole text
        {"Hello", 0.0f, 0},   {"Hello", -5.0f, 0}, {"", 50.0f, 0},
        {"a b", 20.0f, 3},    // 8 + 4 + 8
        {"ab\ncd", 100.0f, 2}, // the count stops at the line break
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.expected, Service().GetNumCharactersThatFitWithinWidth(font, c.text, c.width, 0, 0))
            << c.text << " in " << c.width;
    EXPECT_EQ(0, Service().GetNumCharactersThatFitWithinWidth(987654, "Hello", 100.0f, 0, 0));
}
}
