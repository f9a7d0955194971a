/*
 * Checks how a font turns character codes into glyph records, which of several duplicate records
 * answers, what survives storing and reading, and how data of older versions is converted on load.
 * Most tests fill a font through Record and then ask it for widths. The conversion tests write an
 * OldFont as bytes with a matching type tree and read them into a current Font, so the font's own
 * reading code does the conversion. OldFontTest puts a recording graphics device and a fixed
 * texture size limit in place for those reads and undoes both afterwards.
 */
#include <gtest/gtest.h>
#include <limits>
#include <vector>

#include "Runtime/GfxDevice/Device/GpuCapabilities.h"
#include "Runtime/Core/Utilities/Strings/CommonStrings.h"
#include "Runtime/Textures/Texture/Texture2D.h"
#include "Runtime/GfxDevice/Formats/TextureFormats.h"
#include "Tests/Common/CapturedConsole.h"
#include "Tests/GfxDevice/RecordingDeviceTestSupport.h"
#include "Tests/Scene/Transfer/SceneTransferSupport.h"
#include "Tests/TextRendering/FontTestSupport.h"

namespace font_tests
{
using TextRenderingPrivate::CharacterInfo;
using TextRenderingPrivate::Font;
using namespace SceneTransferTest;

// The quad is a square as wide as the advance, hanging down from y 0. The texture rectangle is the
// same for every record, since the tests tell records apart by their width.
CharacterInfo Record(unsigned int index, float width, int size = 0, int style = 0)
{
    CharacterInfo info;
    info.index = index;
    info.width = width;
    info.size = size;
    info.style = style;
    info.vert = Rectf(0.0f, 0.0f, width, -width);
    info.uv = Rectf(0.0f, 0.0f, 0.5f, 0.5f);
    return info;
}

TEST_F(FontTest, CharacterCodesBecomeGlyphIndicesThroughOffsetAndCase)
{
    Font* font = MakeFont();
    font->m_AsciiStartOffset = 32;
    // The indices are 0 and 33, as 'A' is 65 and the offset takes off 32. Without case conversion
    // 'a' (97) becomes 65, which has no record.
    font->SetCharacterInfos({Record(0, 4.0f), Record('A' - 32, 9.0f)});
    EXPECT_TRUE(font->HasCharacterInTexture(32, 0, 0)); // slot 0
    // 31 - 32 = -1: above 255 unsigned, looked up in the set and missed.
    EXPECT_FALSE(font->HasCharacterInTexture(31, 0, 0));
    Rectf vert, uv;
    EXPECT_FALSE(font->GetCharacterRenderInfo(31, 0, 0, vert, uv));
    EXPECT_EQ(Rectf(), vert);
    EXPECT_EQ(0.0f, font->GetCharacterWidth(31));
    EXPECT_FALSE(font->HasCharacterInTexture('a', 0, 0));

    // Mode 1 converts to upper case before the offset is taken off: 'a' becomes 65, then 33, and
    // finds the record of width 9.
    font->m_ConvertCase = 1;
    EXPECT_TRUE(font->HasCharacterInTexture('a', 0, 0));
    EXPECT_EQ(9.0f, font->GetCharacterWidth('a'));
    // m_Kerning is a factor on the width, not a distance added to it: 9 x 2 is 18, where a sum
    // would give 11.
    font->m_Kerning = 2.0f;
    EXPECT_EQ(18.0f, font->GetCharacterWidth('A'));

    // Lower case: a code above 255 is its low byte first.
    font->m_ConvertCase = 2;
    font->m_AsciiStartOffset = 0;
    EXPECT_EQ('a', font->ConvertCharacterToIndex(0x0141)); // low byte 0x41 'A'
    // 0xF0 is 240, and 240 - 256 is -16. Lower-casing leaves it alone, so the result can be
    // negative even for a positive code.
    EXPECT_EQ(-16, font->ConvertCharacterToIndex(0x01F0)); // 0xF0 as a signed byte
    font->m_ConvertCase = 0;
    // Mode 0 keeps the whole code, high byte included.
    EXPECT_EQ(0x0141, font->ConvertCharacterToIndex(0x0141));

    // A stored offset far from every code wraps like the unsigned index
    // instead of overflowing, and finds nothing.
    for (int offset : {std::numeric_limits<int>::min(), std::numeric_limits<int>::max()})
    {
        // With the smallest int as offset, 65 + 2147483648 is 2147483713, one of the sums a signed
        // int cannot hold. With the largest, -5 - 2147483647 falls below the smallest int.
        font->m_AsciiStartOffset = offset;
        EXPECT_FALSE(font->GetCharacterRenderInfo('A', 0, 0, vert, uv)) << offset;
        EXPECT_EQ(0.0f, font->GetCharacterWidth(-5)) << offset;
    }
}

// Plain records with an index up to 255 go into a table, where a later one overwrites an earlier
// one. The rest go into a set, which keeps the first of two equal keys. Here 300 is too large for
// the table and 'y' carries a size and style, so both are answered from the set.
TEST_F(FontTest, TheLaterTableRecordAndTheEarlierSetRecordWin)
{
    Font* font = MakeFont();
    font->m_ConvertCase = Font::kDynamicFont;
    font->m_FontSize = 16;
    // An index of -1 makes a record answer for its own place in the list. This one comes last of
    // seven, and places count from 0.
    CharacterInfo positional = Record(static_cast<unsigned int>(-1), 7.0f);
    font->SetCharacterInfos({Record('x', 1.0f), Record('x', 2.0f), Record(300, 3.0f), Record(300, 4.0f),
                             Record('y', 5.0f, 20, 1), Record('y', 6.0f, 20, 1), positional});
    EXPECT_EQ(2.0f, font->GetCharacterWidth('x'));
    EXPECT_EQ(3.0f, font->GetCharacterWidth(300));
    EXPECT_EQ(5.0f, font->GetCharacterWidth('y', 20, 1));
    EXPECT_EQ(7.0f, font->GetCharacterWidth(6)); // stored -1 at position 6
    // The font's own size reads the size-0 record; a glyph added at it is stored under 0.
    font->AddCharacterInfo(Rectf(), Rectf(0, 0, 3, -3), 8.0f, 'q', false, 16, 0);
    EXPECT_EQ(0, font->GetCharacterInfos().back().size);
    EXPECT_EQ(8.0f, font->GetCharacterWidth('q', 16, 0));
    // Neither 32 nor 31 has a record here, so this answer does not depend on the glyphs already
    // stored.
    EXPECT_TRUE(font->HasCharacter(32));
    EXPECT_FALSE(font->HasCharacter(31));
}

TEST_F(FontTest, SizeOverridesAndNamesNeedADynamicFont)
{
    Font* font = MakeFont();
    font->SetCharacterInfos({Record('x', 5.0f)});
    CapturedConsole console;
    // MakeFont leaves the font non-dynamic. The requested size 20 is reported once and then
    // dropped, and the width still comes from the size-0 record.
    EXPECT_EQ(5.0f, font->GetCharacterWidth('x', 20, 0));
    EXPECT_EQ(1, console.Count("Font size and style overrides are only supported for dynamic fonts."));
    font->SetFontNames({EngineString("Arial")});
    EXPECT_EQ(1, console.Count("Font.names can only be set for dynamic fonts."));
    EXPECT_TRUE(font->GetFontNames().empty());
}

TEST_F(FontTest, StoredFieldsSurviveEveryReadPathAndDynamicGlyphsAreNotStored)
{
    size_t count = 0;
    const RoundTripCase* cases = AllRoundTripCases(count);
    for (size_t c = 0; c < count; ++c)
    {
        // Both kinds go through each read path with the same two records in the source, so the
        // kind of font alone decides whether the records reach the copy.
        for (bool dynamic : {false, true})
        {
            Font* source = MakeFont();
            source->m_AsciiStartOffset = 32;
            source->m_LineSpacing = 18.0f;
            source->m_CharacterPadding = 2;
            source->m_ConvertCase = dynamic ? Font::kDynamicFont : 1;
            source->m_KerningValues = {{'A', 'V', -1.5f}, {'T', 'o', -2.0f}};
            source->m_FontData = {'a', 'b', 'c'};
            source->m_FontSize = 16;
            source->m_Ascent = 12.5f;
            source->m_DefaultStyle = 1;
            source->m_FontNames = {EngineString("DejaVu Sans"), EngineString("Arial")};
            source->m_FontRenderingMode = 2;
            source->SetCharacterInfos({Record(1, 4.0f), Record(2, 6.0f)});
            // Record has no argument for this flag, so it is set on the font's own list, which
            // SetCharacterInfos must have filled first.
            source->m_CharacterRects[1].flipped = true;
            Font* copy = MakeFont();
            CopyThrough(*source, *copy, cases[c]);
            SCOPED_TRACE(cases[c].label);
            EXPECT_EQ(32, copy->m_AsciiStartOffset);
            EXPECT_EQ(18.0f, copy->m_LineSpacing);
            EXPECT_EQ(2, copy->m_CharacterPadding);
            ASSERT_EQ(2u, copy->m_KerningValues.size());
            EXPECT_EQ('T', copy->m_KerningValues[1].first);
            EXPECT_EQ('o', copy->m_KerningValues[1].second);
            EXPECT_EQ(-2.0f, copy->m_KerningValues[1].value);
            EXPECT_EQ(source->m_FontData, copy->m_FontData);
            EXPECT_EQ(16, copy->m_FontSize);
            EXPECT_EQ(12.5f, copy->m_Ascent);
            EXPECT_EQ(1u, copy->m_DefaultStyle);
            EXPECT_EQ(source->m_FontNames, copy->m_FontNames);
            EXPECT_EQ(2, copy->m_FontRenderingMode);
            if (dynamic)
                EXPECT_TRUE(copy->m_CharacterRects.empty());
            else
            {
                ASSERT_EQ(2u, copy->m_CharacterRects.size());
                EXPECT_EQ(6.0f, copy->m_CharacterRects[1].width);
                EXPECT_TRUE(copy->m_CharacterRects[1].flipped);
            }
        }
    }
}

// The fields an older font stored, as far as the tests need them.
struct OldRect
{
    float x = 0, y = 0, width = 0, height = 0;
    // The type and field names here go into the type tree that guides the read, so they must stay
    // as the stored format spells them, whatever the members of these structs are called.
    static const char* GetTypeString() { return "Rectf"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(x, "x");
        transfer.Transfer(y, "y");
        transfer.Transfer(width, "width");
        transfer.Transfer(height, "height");
    }
};

// A version-1 record: no width of its own.
struct OldCharacterInfo
{
    unsigned int index = 0;
    OldRect uv, vert;
    static const char* GetTypeString() { return "CharacterInfo"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(index, "index");
        transfer.Transfer(uv, "uv");
        transfer.Transfer(vert, "vert");
    }
};

// A character code and the share of the cell width it advances: 0.5 in a cell 16 pixels wide gives
// 8.
struct OldPerCharacter
{
    int first = 0;
    float second = 0;
    static const char* GetTypeString() { return CommonString(pair); }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(first, "first");
        transfer.Transfer(second, "second");
    }
};

struct OldFont
{
    // Goes out through SetVersion and decides which conversions the reading font applies, so each
    // test sets it to the version it is about.
    int version = 1;
    EngineString name;
    int asciiStartOffset = 0;
    float lineSpacing = 0;
    std::vector<OldCharacterInfo> rects;
    PPtr<Texture> texture;
    float pixelScale = 1.0f;
    bool gridFont = false;
    int countX = 0, countY = 0;
    std::vector<OldPerCharacter> perCharacter;

    static const char* GetTypeString() { return "Font"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        // The order of these calls is the order of the fields in the stream that WriteSequential
        // produces.
        transfer.SetVersion(version);
        transfer.Transfer(name, "m_Name", kMetaFlagAlignBytes);
        transfer.Transfer(asciiStartOffset, "m_AsciiStartOffset");
        transfer.Transfer(lineSpacing, "m_LineSpacing");
        transfer.Transfer(rects, "m_CharacterRects");
        transfer.Transfer(texture, "m_Texture");
        transfer.Transfer(pixelScale, "m_PixelScale");
        transfer.Transfer(gridFont, "m_GridFont");
        transfer.Transfer(countX, "m_FontCountX");
        transfer.Transfer(countY, "m_FontCountY");
        transfer.Transfer(perCharacter, "m_PerCharacterKerning");
    }
};

class OldFontTest : public FontTest
{
protected:
    void SetUp() override
    {
        FontTest::SetUp();
        // The capabilities are shared by the whole process. The saved copy goes back in TearDown,
        // or the limit of 4096 would carry over into later tests.
        m_SavedCaps = GetGraphicsCaps();
        GetGraphicsCaps().maxTextureSize = 4096;
        SetGfxDevice(&m_Device);
    }
    void TearDown() override
    {
        // Destroys the fonts and textures while the recording device is still set, so that
        // whatever they release goes to a live device.
        FontTest::TearDown();
        SetGfxDevice(nullptr);
        GetGraphicsCaps() = m_SavedCaps;
    }
    // Tree and bytes come from the same struct and so agree field by field. The font returned
    // belongs to the fixture.
    Font* ReadOld(OldFont& old)
    {
        TypeTree tree;
        GenerateValueTree(old, tree);
        const dynamic_array<uint8_t> bytes = WriteSequential(old, 0);
        Font* font = MakeFont();
        ReadObjectGuided(*font, tree, bytes, 0);
        // Reading only fills the fields; this is the step that follows a load from file, and it
        // must come after all of them are in place.
        font->OnCreatedOrLoaded(kAwakeLoadedFromFile);
        return font;
    }

private:
    RecordingGfxDevice m_Device;
    GpuCapabilities m_SavedCaps;
};

// Version 1 alone turns a spacing of 12 into 13; versions 2 and 4 keep 12. The old record has no
// advance, so in all three the 7 comes from the width of its quad.
TEST_F(OldFontTest, VersionOneGetsOnePixelMoreLineSpacingAndRecordsTheirQuadWidth)
{
    for (int version : {1, 2, 4})
    {
        OldFont old;
        old.version = version;
        old.lineSpacing = 12.0f;
        OldCharacterInfo record;
        record.index = 'A';
        record.vert.width = 7.0f;
        old.rects.push_back(record);
        Font* font = ReadOld(old);
        EXPECT_EQ(version == 1 ? 13.0f : 12.0f, font->GetLineSpacing()) << "version " << version;
        EXPECT_EQ(7.0f, font->GetCharacterWidth('A')) << "version " << version;
    }
}

// A 256-pixel texture of 16 x 16 cells has cells of 16 pixels. Cells are numbered along rows from
// the top, while texture coordinates rise from the bottom: cell 17 is in row 1, whose lower edge
// lies at 1 - 2/16 = 0.875.
TEST_F(OldFontTest, AGridFontBecomesOneRecordPerCellInPixels)
{
    Texture2D* texture = Texture2D::Create(256, 256, Orvix::kTexFormatAlpha8, false, false);
    ASSERT_NE(nullptr, texture);
    Keep(texture);
    OldFont old;
    old.version = 3;
    old.lineSpacing = 1.0f;
    old.asciiStartOffset = 32;
    old.texture = PPtr<Texture>(texture);
    old.gridFont = true;
    old.countX = 16;
    old.countY = 16;
    // '!' is 33, so with the offset of 32 it names cell 1. Of its two pairs the second counts: 0.5
    // x 16 is 8.
    old.perCharacter = {{'!', 0.25f}, {'!', 0.5f}};
    Font* font = ReadOld(old);
    const std::vector<CharacterInfo>& records = font->GetCharacterInfos();
    ASSERT_EQ(256u, records.size());
    // The quad is the full cell for '!' too, although its advance is halved.
    for (const CharacterInfo& info : records)
        EXPECT_EQ(Rectf(0.0f, 0.0f, 16.0f, -16.0f), info.vert) << info.index;
    EXPECT_EQ(16.0f, records[0].width);
    EXPECT_EQ(8.0f, records[1].width); // the last per-character pair of '!'
    // The spacing grows from 1 to 16 while the pixel scale shrinks from 1 to 1/16, so their
    // product stays 1.
    EXPECT_EQ(16.0f, font->GetLineSpacing());
    EXPECT_FLOAT_EQ(1.0f / 16.0f, font->GetPixelScale());
    // Cell 17: column 1, row 1.
    EXPECT_EQ(Rectf(1.0f / 16.0f, 1.0f - 2.0f / 16.0f, 1.0f / 16.0f, 1.0f / 16.0f), records[17].uv);
    // Code 287 less the offset is 255, the last of the 256 cells.
    EXPECT_TRUE(font->HasCharacterInTexture(32 + 255, 0, 0));
}

// A cell is a 16-bit character code past the start offset: a damaged count
// past 65,536 cells makes none instead of millions of records.
TEST_F(OldFontTest, AGridOfMoreCellsThanCharacterCodesMakesNoRecords)
{
    const struct
    {
        int countX, countY;
        // The first two grids hold exactly 65,536 cells and are still converted. 257 x 256 is
        // 65,792 and gives nothing, and so does a negative count.
        size_t records;
    } cases[] = {{256, 256, 65536u}, {1, 65536, 65536u}, {257, 256, 0u}, {4096, 4096, 0u}, {65537, 1, 0u}, {-1, 16, 0u}};
    for (const auto& c : cases)
    {
        OldFont old;
        old.version = 3;
        old.gridFont = true;
        old.countX = c.countX;
        old.countY = c.countY;
        // 70000 lies beyond even the largest grid here, so that pair must be passed over without
        // touching a record, while the pair after it still takes effect.
        old.perCharacter = {{70000, 0.5f}, {3, 0.25f}};
        Font* font = ReadOld(old);
        const std::vector<CharacterInfo>& records = font->GetCharacterInfos();
        ASSERT_EQ(c.records, records.size()) << c.countX << " x " << c.countY;
        if (!records.empty())
        {
            // No texture is set, so the check compares two cells with each other instead of
            // expecting a size in pixels.
            EXPECT_EQ(records[0].width * 0.25f, records[3].width) << "the pair naming cell 3";
        }
    }
}
}
