/*
 * Checks how a dynamic font packs glyphs into its Alpha8 texture, when that texture is repacked or
 * grown, and what depends on the result. A recording device stands in for the GPU, and texels are
 * read from the texture's data in memory. A typical test makes a font with MakeGlyphFont, asks for
 * characters, finds their records and compares the texels under each record's uv with the bitmap
 * ReferenceFace renders for the same character and size. The graphics caps are global state: tests
 * lower maxTextureSize to force failures, and the fixture restores it. Growth is forced by asking
 * for the printable ASCII set at 64 pixels.
 */
#include <gtest/gtest.h>
#include <cstdint>
#include <vector>
#include <set>
#include <string>

#include "Runtime/GfxDevice/Device/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/Device/GpuCapabilities.h"
#include "Runtime/Meshes/Mesh/Mesh.h"
#include "Runtime/Scene/Lifecycle/AddComponent.h"
#include "Runtime/Scene/GameObject/GameObject.h"
#include "Runtime/Scene/GameObject/GameObjectCreation.h"
#include "Runtime/TextRendering/TextMesh.h"
#include "Runtime/TextRendering/TextMeshCache.h"
#include "Runtime/Textures/Data/SharedTextureData.h"
#include "Runtime/Textures/Texture/Texture2D.h"
#include "Runtime/GfxDevice/Formats/TextureFormats.h"
#include "Tests/Common/AllocationPeak.h"
#include "Tests/Common/CapturedConsole.h"
#include "Tests/Common/ServiceTestSupport.h"
#include "Tests/GfxDevice/RecordingDeviceTestSupport.h"
#include "Runtime/TextRendering/TextMeshGenerator.h"
#include "Tests/TextRendering/FontTestSupport.h"

namespace glyph_texture_tests
{
using TextRenderingPrivate::CharacterInfo;
using TextRenderingPrivate::Font;

// In a record's uv the height is negative: uv.y is the bottom edge of the glyph's cell in the data
// and uv.y + uv.height its top row. The tests below turn uv into texels on that basis.
class GlyphTextureTest : public FontFaceTest
{
protected:
    void SetUp() override
    {
        FontFaceTest::SetUp();
        // Saved before the change and put back in TearDown, or the limit would leak into the tests
        // that run after this one.
        m_SavedCaps = GetGraphicsCaps();
        // A fixed limit makes the growth of the texture independent of the machine the tests run
        // on.
        GetGraphicsCaps().maxTextureSize = 4096;
        SetGfxDevice(&device);
    }
    void TearDown() override
    {
        // The base fixture tears down while the recording device is still set. The device is a
        // member of this fixture, so the global pointer to it has to be cleared before the fixture
        // ends.
        FontFaceTest::TearDown();
        SetGfxDevice(nullptr);
        GetGraphicsCaps() = m_SavedCaps;
    }
    // A dynamic font of size 16 (DejaVu Sans unless other data is given) with its glyph texture.
    Font* MakeGlyphFont(int padding = 0, std::vector<char> data = ReadFontFile("DejaVuSans.ttf"))
    {
        Font* font = MakeDynamicFont(std::move(data));
        // Padding and texture are in place before OnCreatedOrLoaded, after which the font has its
        // first texture laid out and can take requests.
        font->m_CharacterPadding = padding;
        Texture2D* texture = static_cast<Texture2D*>(Object::CreateByClassID(ClassID_Texture2D, 0, kMemBaseObject, ObjectCreationMode(0)));
        texture->Reset();
        Keep(texture);
        font->m_Texture = PPtr<Texture>(texture);
        font->OnCreatedOrLoaded(kAwakeDefault);
        // Texel reads through this pointer, so it sees the texture of the font made last, not of
        // earlier ones.
        m_Texture = texture;
        return font;
    }
    // One byte a texel, rows packed without gaps: (3, 2) in a texture 256 wide is byte 2 * 256 + 3
    // = 515. Coordinates are not checked, so callers stay within the data size.
    uint8_t Texel(int x, int y) const
    {
        const Orvix::SharedTextureData* data = m_Texture->GetTextureData();
        return data->GetData()[size_t(y) * size_t(m_Texture->GetDataWidth()) + size_t(x)];
    }
    // Meant for ASCII, as each char is widened to a 16-bit code. Size 0 stands for the font's own
    // size, 16 here, and the style is plain.
    static bool Request(Font& font, const char* text, int size = 0)
    {
        std::vector<uint16_t> codes(text, text + strlen(text));
        return font.RequestCharactersInTexture(codes.data(), int(codes.size()), size, 0);
    }
    // Gives the first record of the code, whatever its size or style, or null. It points into the
    // font's own list, so it is to be used before the next request changes that list.
    static const CharacterInfo* RecordOf(const Font& font, int code)
    {
        for (const CharacterInfo& info : font.GetCharacterInfos())
            if (int(info.index) == code)
                return &info;
        return nullptr;
    }

    RecordingGfxDevice device;
    Texture2D* m_Texture = nullptr;
    ReferenceFace reference;

private:
    GpuCapabilities m_SavedCaps;
};

TEST_F(GlyphTextureTest, ASize16FontStartsWithA256TextureOfFourPages)
{
    Font* font = MakeGlyphFont();
    EXPECT_EQ(256, font->GetGlyphTextureWidth());
    EXPECT_EQ(256, font->GetGlyphTextureHeight());
    // Pages of 128 in a 256 x 256 texture are two across and two down, the four of the test's
    // name.
    EXPECT_EQ(128, font->GetGlyphPageSize());
    // The font's own idea of the size and the texture's data must agree, since uv is divided by
    // the one and texels are found with the other.
    EXPECT_EQ(256, m_Texture->GetDataWidth());
    EXPECT_EQ(256, m_Texture->GetDataHeight());
    EXPECT_EQ(Orvix::kTexFormatAlpha8, m_Texture->GetTextureFormatOrDefault());
    EXPECT_TRUE(m_Texture->IsUploaded());
}

TEST_F(GlyphTextureTest, PaddingGrowsTheCellTheQuadAndOffsetsThePixels)
{
    // A glyph FreeType renders 10 x 12 (taller than wide: stored upright).
    int code = 0;
    // Searched for and not written down as a letter, so the exact numbers below hold for whatever
    // glyph has this size. Both loops stop at the first match because code is then no longer 0.
    int size = 0;
    for (int s = 8; s <= 40 && code == 0; ++s)
        for (int c = 33; c < 127 && code == 0; ++c)
        {
            const ReferenceGlyph g = reference.Render(unsigned(c), s);
            if (g.width == 10 && g.rows == 12)
            {
                code = c;
                size = s;
            }
        }
    ASSERT_NE(0, code) << "no 10 x 12 glyph in DejaVu Sans";
    Font* font = MakeGlyphFont(2);
    const char first[] = {char(code), 0};
    ASSERT_TRUE(Request(*font, first, size));
    // Packed second only to show where the first cell ends.
    ASSERT_TRUE(Request(*font, "l", size));
    ASSERT_EQ(2u, font->GetCharacterInfos().size());
    const CharacterInfo& glyph = font->GetCharacterInfos()[0];
    EXPECT_FALSE(glyph.flipped);
    // Two pixels of padding on each side: 10 + 4 = 14 and 12 + 4 = 16. The height is negative
    // because the quad runs down from its top edge.
    EXPECT_EQ(14.0f, glyph.vert.width);
    EXPECT_EQ(-16.0f, glyph.vert.height);
    // The cell covers rows 0 to 16 of the 256, written from the bottom edge up: y is 16/256 and
    // the height -16/256.
    EXPECT_EQ(Rectf(0.0f, 16.0f / 256.0f, 14.0f / 256.0f, -16.0f / 256.0f), glyph.uv);
    // The cell is 1 + 10 + 4 wide and 1 + 12 + 4 tall: the next glyph starts at the nearer corner (15, 0).
    EXPECT_EQ(15.0f / 256.0f, font->GetCharacterInfos()[1].uv.x);
    // y plus the negative height is the top edge, so 0 means the first row.
    EXPECT_EQ(0.0f, font->GetCharacterInfos()[1].uv.y + font->GetCharacterInfos()[1].uv.height);
    const ReferenceGlyph bitmap = reference.Render(unsigned(code), size);
    // The bitmap starts at (2, 2), inside the padding, and is 10 bytes a row.
    for (int y = 0; y < 12; ++y)
        for (int x = 0; x < 10; ++x)
            ASSERT_EQ(bitmap.bytes[size_t(y * 10 + x)], Texel(2 + x, 2 + y)) << x << ", " << y;
    // A texel of the padding itself, which has to stay empty.
    EXPECT_EQ(0, Texel(1, 1));
}

TEST_F(GlyphTextureTest, AWideGlyphIsStoredTransposed)
{
    Font* font = MakeGlyphFont();
    ASSERT_TRUE(Request(*font, "-"));
    const CharacterInfo* dash = RecordOf(*font, '-');
    ASSERT_NE(nullptr, dash);
    const ReferenceGlyph bitmap = reference.Render('-', 16);
    const int w = bitmap.width;
    const int h = bitmap.rows;
    ASSERT_GT(w, h);
    EXPECT_TRUE(dash->flipped);
    EXPECT_EQ(float(w), dash->vert.width); // the quad stays upright
    EXPECT_EQ(float(-h), dash->vert.height);
    // The area in the texture is h wide and w tall, the reverse of the quad.
    EXPECT_EQ(Rectf(0.0f, float(w) / 256.0f, float(h) / 256.0f, -float(w) / 256.0f), dash->uv);
    int nonZero = 0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
        {
            const uint8_t expected = bitmap.bytes[size_t(y * w + x)];
            nonZero += expected != 0;
            // For a glyph 5 wide and 2 tall, pixel (0, 0) lands in column 1, row 4, and pixel (4,
            // 1) in column 0, row 0.
            ASSERT_EQ(expected, Texel(h - 1 - y, w - 1 - x)) << x << ", " << y;
        }
    // Without this, a blank bitmap and a blank texture would agree and prove nothing.
    EXPECT_GT(nonZero, 0);
}

TEST_F(GlyphTextureTest, ControlCharactersAreNeverRendered)
{
    Font* font = MakeGlyphFont();
    // The space ends the hex escape as well as being a character asked for; an 'A' straight after
    // \x1f would be read as one more hex digit.
    ASSERT_TRUE(Request(*font, "\t\n\x1f A"));
    ASSERT_EQ(2u, font->GetCharacterInfos().size());
    EXPECT_NE(nullptr, RecordOf(*font, ' '));
    EXPECT_NE(nullptr, RecordOf(*font, 'A'));
    // A space has no pixels but still needs a record, as that is where its advance is kept.
    EXPECT_GT(font->GetCharacterWidth(' '), 0.0f);
    // Asked again, nothing is packed twice.
    ASSERT_TRUE(Request(*font, "A A"));
    EXPECT_EQ(2u, font->GetCharacterInfos().size());
}

TEST_F(GlyphTextureTest, ACharacterNoFaceMapsIsPackedOnce)
{
    Font* font = MakeGlyphFont();
    // U+FFFF is a Unicode noncharacter, so no font is expected to map it.
    const uint16_t missing[] = {0xFFFF};
    CapturedConsole console; // the built-in font is not loaded here
    ASSERT_TRUE(font->RequestCharactersInTexture(missing, 1, 0, 0));
    ASSERT_EQ(1u, font->GetCharacterInfos().size());
    // A miss is stored as a record of width 0. The second request finds that record, so it neither
    // searches the faces again nor adds another.
    EXPECT_EQ(0.0f, font->GetCharacterInfos()[0].width);
    ASSERT_TRUE(font->RequestCharactersInTexture(missing, 1, 0, 0));
    EXPECT_EQ(1u, font->GetCharacterInfos().size());
}

TEST_F(GlyphTextureTest, ADeviceBelow256CannotHoldTheTexture)
{
    Font* font = MakeGlyphFont();
    // Lowered only now, after the font got its first texture under the limit of 4096, so that
    // ClearDynamicTexture is the call that meets it.
    GetGraphicsCaps().maxTextureSize = 128;
    CapturedConsole console;
    EXPECT_FALSE(font->ClearDynamicTexture());
    EXPECT_EQ(1, console.Count("Failed to generate dynamic font texture, because all the needed characters do not fit onto "
                               "a single texture. Try using less text or a smaller font size."));
    // The font still takes the largest size the device allows, although the call reports failure.
    EXPECT_EQ(128, font->GetGlyphTextureWidth());
    EXPECT_EQ(128, font->GetGlyphTextureHeight());
}

TEST_F(GlyphTextureTest, WithoutADeviceLimitNoGlyphIsPackedAndNothingDividesByZero)
{
    Font* font = MakeGlyphFont();
    // With a limit of 0 the texture has no width, and a uv computed from it would divide by that
    // width.
    GetGraphicsCaps().maxTextureSize = 0;
    CapturedConsole console;
    EXPECT_FALSE(font->ClearDynamicTexture());
    EXPECT_EQ(0, font->GetGlyphTextureWidth());
    const uint16_t text[] = {'A', ' ', 'b'};
    // A later request has to fail as well, and must not leave a record behind that claims the
    // glyph is there.
    EXPECT_FALSE(font->RequestCharactersInTexture(text, 3, 32, 0));
    EXPECT_FALSE(font->HasCharacterInTexture('A', 32, 0));
}

TEST_F(GlyphTextureTest, AFullTextureIsRepackedThenGrown)
{
    Font* font = MakeGlyphFont();
    // Every printable ASCII glyph at 64 pixels does not fit four 128 pages.
    std::vector<uint16_t> codes;
    // Codes 33 to 126, 94 glyphs. The space is left out because it has no pixels to place.
    for (uint16_t c = 33; c < 127; ++c)
        codes.push_back(c);
    ASSERT_TRUE(font->RequestCharactersInTexture(codes.data(), int(codes.size()), 64, 0));
    // Compared by area, as the texture may grow in one direction at a time.
    EXPECT_GT(font->GetGlyphTextureWidth() * font->GetGlyphTextureHeight(), 256 * 256);
    EXPECT_GE(font->GetGlyphPageSize(), 256);
    EXPECT_EQ(m_Texture->GetDataWidth(), font->GetGlyphTextureWidth());
    EXPECT_EQ(m_Texture->GetDataHeight(), font->GetGlyphTextureHeight());
    // Growing places the glyphs anew, so those packed before the texture ran full are checked
    // along with the rest.
    for (uint16_t c : codes)
        EXPECT_TRUE(font->HasCharacterInTexture(c, 64, 0)) << char(c);
    // Their quads do not overlap in the texture.
    const std::vector<CharacterInfo>& records = font->GetCharacterInfos();
    for (size_t i = 0; i < records.size(); ++i)
        for (size_t j = i + 1; j < records.size(); ++j)
        {
            const Rectf& a = records[i].uv;
            const Rectf& b = records[j].uv;
            // Heights are negative, so a box spans y + height to y: a lies above b when a.y <= b.y
            // + b.height. Touching edges count as apart.
            const bool apart = a.x + a.width <= b.x || b.x + b.width <= a.x || a.y <= b.y + b.height || b.y <= a.y + a.height;
            ASSERT_TRUE(apart) << i << " and " << j;
        }
}

// The glyphs rendered before the texture ran full are placed again from what
// that request kept: every one still holds FreeType's bitmap, transposed or not.
TEST_F(GlyphTextureTest, GlyphsRepackedIntoAGrownTextureKeepTheirBitmaps)
{
    Font* font = MakeGlyphFont();
    std::vector<uint16_t> codes;
    for (uint16_t c = 33; c < 127; ++c)
        codes.push_back(c);
    ASSERT_TRUE(font->RequestCharactersInTexture(codes.data(), int(codes.size()), 64, 0));
    // If the texture had not grown, nothing would have been placed again and the checks below
    // would not test the repacking.
    ASSERT_GT(font->GetGlyphTextureWidth() * font->GetGlyphTextureHeight(), 256 * 256) << "the request repacked";
    const float texWidth = float(font->GetGlyphTextureWidth());
    const float texHeight = float(font->GetGlyphTextureHeight());
    for (uint16_t c : codes)
    {
        const CharacterInfo* info = RecordOf(*font, c);
        ASSERT_NE(nullptr, info) << char(c);
        const ReferenceGlyph bitmap = reference.Render(c, 64);
        // Adding 0.5 rounds to the nearest texel; a plain cast would turn a 14.9999 left by the
        // division and multiplication back into 14.
        const int left = int(info->uv.x * texWidth + 0.5f);
        const int top = int((info->uv.y + info->uv.height) * texHeight + 0.5f);
        const int w = bitmap.width;
        const int h = bitmap.rows;
        // Only a glyph strictly wider than tall is transposed; a square one stays upright.
        ASSERT_EQ(w > h, info->flipped) << char(c);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
            {
                const uint8_t texel = info->flipped ? Texel(left + h - 1 - y, top + w - 1 - x) : Texel(left + x, top + y);
                ASSERT_EQ(bitmap.bytes[size_t(y * w + x)], texel) << char(c) << " at " << x << ", " << y;
            }
    }
}

namespace
{
// The hook is a plain function without a context argument, so what it records goes into this list,
// which each user clears first.
std::vector<Font*> s_Rebuilt;
void RecordRebuild(Font& font)
{
    s_Rebuilt.push_back(&font);
}
}

TEST_F(GlyphTextureTest, ARebuiltTextureIsAnnouncedOnceAndPlainPackingIsNot)
{
    Font* font = MakeGlyphFont();
    s_Rebuilt.clear();
    const TextRenderingPrivate::FontTextureRebuiltHook installed = TextRenderingPrivate::GetFontTextureRebuiltHook().Get();
    ReplaceHook(TextRenderingPrivate::GetFontTextureRebuiltHook(), &RecordRebuild);
    // Two small glyphs fit the first texture, so nothing moves and no one has to be told.
    const uint16_t few[] = {'a', 'b'};
    EXPECT_TRUE(font->RequestCharactersInTexture(few, 2, 16, 0));
    EXPECT_TRUE(s_Rebuilt.empty());
    std::vector<uint16_t> codes;
    for (uint16_t c = 33; c < 127; ++c)
        codes.push_back(c);
    EXPECT_TRUE(font->RequestCharactersInTexture(codes.data(), int(codes.size()), 64, 0));
    // Put back before the ASSERT below, which would leave the test on failure with the hook still
    // installed.
    ReplaceHook(TextRenderingPrivate::GetFontTextureRebuiltHook(), installed);
    // One request counts as one rebuild, however many sizes it goes through on the way.
    ASSERT_EQ(1u, s_Rebuilt.size());
    EXPECT_EQ(font, s_Rebuilt[0]);
}

// A rebuild moves the glyphs: text laid out before it, cached or in a text
// mesh, would show other glyphs' texels.
TEST_F(GlyphTextureTest, ARebuildLaysTextMeshesOutAgain)
{
    Font* font = MakeGlyphFont();
    Orvix::GameObject* go = CreateGameObjectWithComponents("Label", true, 0, "Transform", nullptr);
    ASSERT_NE(nullptr, go);
    ASSERT_NE(nullptr, AddComponent(*go, ClassID_MeshRenderer, nullptr));
    TextRenderingPrivate::TextMesh* text =
        ObjectCast<TextRenderingPrivate::TextMesh>(AddComponent(*go, ClassID_TextMesh, nullptr));
    ASSERT_NE(nullptr, text);
    text->SetFont(font->GetInstanceID());
    text->SetText("a");
    Rectf vert, before, after;
    // Where 'a' lies before the rebuild, kept to prove below that it moved.
    ASSERT_FALSE(font->GetCharacterRenderInfo('a', 0, 0, vert, before));
    std::vector<uint16_t> codes;
    for (uint16_t c = 33; c < 127; ++c)
        codes.push_back(c);
    EXPECT_TRUE(font->RequestCharactersInTexture(codes.data(), int(codes.size()), 64, 0));
    ASSERT_FALSE(font->GetCharacterRenderInfo('a', 0, 0, vert, after));
    // x and y are folded into one number, so a move along either axis shows. Had the glyph stayed
    // in place, stale texture coordinates would pass the checks below unnoticed.
    ASSERT_NE(before.x + 10.0f * before.y, after.x + 10.0f * after.y) << "the glyph moved";

    Mesh* mesh = text->GetOrCreateTextMeshMesh();
    // The one letter is one quad of four vertices.
    ASSERT_GE(mesh->GetVertexCount(), 4);
    std::vector<Vector2f> uvs(size_t(mesh->GetVertexCount()));
    mesh->ExtractUV(0, &uvs[0].x, 2);
    // The fourth vertex carries the record's (uv.x, uv.y) corner; matching the new position means
    // the mesh was laid out after the rebuild.
    EXPECT_FLOAT_EQ(after.x, uvs[3].x);
    EXPECT_FLOAT_EQ(after.y, uvs[3].y);
    DestroyGameObjectHierarchy(*go);
    TextRenderingPrivate::FlushTextMeshCache();
}

// After a lost context the device has none of the glyphs a dynamic font
// packed: every font starts an empty texture, and text meshes pack theirs again.
TEST_F(GlyphTextureTest, ALostContextEmptiesEveryDynamicFontAndTextMeshesPackTheirGlyphsAgain)
{
    Font* font = MakeGlyphFont();
    Orvix::GameObject* go = CreateGameObjectWithComponents("Label", true, 0, "Transform", nullptr);
    ASSERT_NE(nullptr, go);
    ASSERT_NE(nullptr, AddComponent(*go, ClassID_MeshRenderer, nullptr));
    TextRenderingPrivate::TextMesh* text =
        ObjectCast<TextRenderingPrivate::TextMesh>(AddComponent(*go, ClassID_TextMesh, nullptr));
    ASSERT_NE(nullptr, text);
    text->SetFont(font->GetInstanceID());
    text->SetText("a");
    // No text uses these letters, unlike the 'a' of the text mesh, so afterwards nothing brings
    // them back.
    ASSERT_TRUE(Request(*font, "xyz"));
    ASSERT_NE(nullptr, RecordOf(*font, 'x'));

    // The first reload leaves textures out and must not empty the font; the second includes them.
    ReloadGfxResources(kReloadShaders | kReloadRenderTextures);
    EXPECT_NE(nullptr, RecordOf(*font, 'x')) << "the textures were not lost";
    ReloadGfxResources(kReloadTextures | kReloadShaders | kReloadRenderTextures);
    EXPECT_EQ(nullptr, RecordOf(*font, 'x'));
    // Back only because the text mesh asked for it again; the font by itself starts empty.
    EXPECT_NE(nullptr, RecordOf(*font, 'a'));
    DestroyGameObjectHierarchy(*go);
    TextRenderingPrivate::FlushTextMeshCache();
}

TEST_F(GlyphTextureTest, LayoutRequestsSizedAndStyledRunsAtTheirOwnSize)
{
    Font* font = MakeGlyphFont();
    const std::u16string text = u"a<size=32>A</size><b>B</b>";
    TextRenderingPrivate::TextMeshGenerator::Settings settings;
    // Without rich text the tags would be laid out as ordinary letters.
    settings.richText = true;
    // Tall enough that the 32-pixel line is not cut off.
    settings.extents.y = 1000.0f;
    dynamic_array<UIVertex> vertices;
    // Both types are 16-bit units, so the text is passed without a copy; the string has to outlive
    // the generator.
    TextRenderingPrivate::TextMeshGenerator generator(reinterpret_cast<const uint16_t*>(text.data()), int(text.size()),
                                                      *font, settings, vertices);
    generator.BeginLayout();
    EXPECT_TRUE(generator.Generate());
    // Size 0 is the font's own size and style 1 is bold. The 'A' must be there at 32 and missing
    // at 0, or the layout would have asked for glyphs it never draws.
    EXPECT_TRUE(font->HasCharacterInTexture('a', 0, 0));
    EXPECT_TRUE(font->HasCharacterInTexture('A', 32, 0));
    EXPECT_FALSE(font->HasCharacterInTexture('A', 0, 0));
    EXPECT_TRUE(font->HasCharacterInTexture('B', 0, 1));
    // The 32-pixel A is taller than the 16-pixel a.
    const float aHeight = vertices[2].position.y - vertices[0].position.y;
    // Characters of a tag take up vertices too, four each. "a<size=32>" is 10 characters, so the
    // quad of 'A' starts at vertex 40.
    const size_t big = 4 * std::u16string(u"a<size=32>").size();
    const float bigHeight = vertices[big + 2].position.y - vertices[big].position.y;
    EXPECT_GT(bigHeight, 1.5f * aHeight);
}

// A TrueType file whose em square is `units` units (head.unitsPerEm): its
// glyphs scale up by the old em over the new one.
std::vector<char> WithUnitsPerEm(std::vector<char> bytes, uint16_t units)
{
    // TrueType numbers are big-endian. The casts to uint8_t keep a negative char from filling the
    // upper bits with ones.
    const int tables = (uint8_t(bytes[4]) << 8) | uint8_t(bytes[5]);
    for (int i = 0; i < tables; ++i)
    {
        // The table directory starts at byte 12 with 16 bytes an entry: a four-letter tag, a
        // checksum, the offset and the length.
        const char* entry = &bytes[12 + 16 * i];
        if (memcmp(entry, "head", 4) != 0)
            continue;
        size_t offset = 0;
        // Bytes 8 to 11 of the entry, highest first, are the table's offset from the start of the
        // file.
        for (int b = 8; b < 12; ++b)
            offset = offset << 8 | uint8_t(entry[b]);
        // unitsPerEm is the 16-bit number at byte 18 of the head table; 16 is written as the bytes
        // 0 and 16.
        bytes[offset + 18] = char(units >> 8);
        bytes[offset + 19] = char(units & 0xFF);
    }
    return bytes;
}

// A glyph larger than any glyph texture is left out (reported once, packed
// as a miss) before FreeType makes its bitmap of up to 32767 pixels a side;
// the font's glyphs that fit still render. Asked for by a huge size, and
// made huge by the font itself: an em of 16 units where the outlines use 2048.
TEST_F(GlyphTextureTest, AGlyphNoTextureCanHoldIsLeftOutBeforeItsBitmapIsMade)
{
    struct Case
    {
        const char* name;
        std::vector<char> data;
        int hugeSize;   // W at this size is wider than 4096 pixels
        int fittingSize; // A at this size fits a 256 texture
        const char* report;
    };
    // In the second font, outlines drawn for 2048 units count against 16 and come out 2048 / 16 =
    // 128 times larger. Size 64 then acts like 8192 and size 1 like 128, which is why W is too big
    // at the one and A fits at the other.
    const std::vector<Case> cases = {
        {"a real font at size 20000", ReadFontFile("DejaVuSans.ttf"), 20000, 16, "The glyph of character U+0057 at size 20000 is "},
        {"a font of a 16-unit em", WithUnitsPerEm(ReadFontFile("DejaVuSans.ttf"), 16), 64, 1,
         "The glyph of character U+0057 at size 64 is "},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Font* font = MakeGlyphFont(0, c.data);
        CapturedConsole console;
        AllocationPeak peak;
        // Measured from here on, so loading the font does not count.
        peak.Begin();
        EXPECT_TRUE(Request(*font, "W", c.hugeSize));
        // 32 MiB, enough for ordinary glyph work but far less than a grey bitmap of a W at such a
        // size would take, so passing shows that the bitmap was not made.
        EXPECT_LT(peak.Bytes(), size_t(32) << 20);
        EXPECT_EQ(1, console.Count(c.report)) << console.Text();
        // Leaving one glyph out is not the same as a full texture: the request succeeds and the
        // texture keeps its first size.
        EXPECT_FALSE(console.Contains("Failed to generate dynamic font texture")) << console.Text();
        EXPECT_EQ(256, font->GetGlyphTextureWidth());
        const CharacterInfo* record = RecordOf(*font, 'W');
        ASSERT_NE(nullptr, record);
        // The same mark as for a character no face maps, a record of width 0.
        EXPECT_EQ(0.0f, record->width);
        // Asked again it is a known miss: neither rendered nor reported again.
        ASSERT_TRUE(Request(*font, "W", c.hugeSize));
        EXPECT_EQ(1, console.Count(c.report));
        // The huge glyph must not have spoilt the font for later requests.
        ASSERT_TRUE(Request(*font, "A", c.fittingSize));
        EXPECT_TRUE(font->HasCharacterInTexture('A', c.fittingSize, 0));
        EXPECT_GT(font->GetCharacterWidth('A', c.fittingSize), 0.0f);
    }
}

namespace
{
// FNV-1a over bytes, for pinning a whole texture and its records at once.
struct Digest
{
    uint64_t value = 1469598103934665603ull;
    // Each byte is mixed in with an xor and then a multiplication, so the order of the bytes
    // counts as well as their values.
    void Add(const void* data, size_t size)
    {
        const uint8_t* bytes = static_cast<const uint8_t*>(data);
        for (size_t i = 0; i < size; ++i)
            value = (value ^ bytes[i]) * 1099511628211ull;
    }
    // Takes the raw bytes of the value, so it suits only types without padding or pointers. The
    // size of the type counts too: the same number held in a wider field gives another digest.
    template<typename T>
    void Add(const T& v)
    {
        Add(&v, sizeof(v));
    }
};

// Text with rich-text tags as the layout hands them over: each tag's own
// characters stay in the text and are skipped by the request.
struct TaggedText
{
    std::vector<uint16_t> codes;
    std::vector<TextRenderingPrivate::TextFormatTag> tags;
    // Returns the object itself, as Tag does, so calls can be chained in reading order.
    TaggedText& Plain(const char* text)
    {
        codes.insert(codes.end(), text, text + strlen(text));
        return *this;
    }
    TaggedText& Tag(int flags, int size = 0)
    {
        TextRenderingPrivate::TextFormatTag tag;
        // Taken before the tag's characters are added, so it is the index of its '<': after "Wave
        // " it is 5.
        tag.start = int32_t(codes.size());
        // Has to match the three characters added below. They are only a filler; what the tag does
        // is told by its flags and size.
        tag.length = 3;
        tag.flags = flags;
        tag.size = size;
        tags.push_back(tag);
        codes.insert(codes.end(), {'<', 't', '>'});
        return *this;
    }
};
}

// The packed glyph texture and records of fixed requests, pinned: a change
// in rendering, copying or packing that moves one texel or one rectangle
// shows here. The first two are whole printable sets in one request (the
// second outgrows the first texture and is repacked); the third mixes sizes,
// real and synthetic styles and padding across requests; the fourth renders
// mono. In the last the texture cannot grow: the request fails and the
// texture keeps the glyphs packed before it ran full.
TEST_F(GlyphTextureTest, PackedTexturesAndRecordsStayAsPinned)
{
    struct Case
    {
        const char* name;
        // 0 picks the tagged text further down in place of the printable set.
        int size;
        int padding;
        int renderingMode;
        int deviceLimit;
        uint64_t digest;
    };
    const Case cases[] = {
        {"printable at 16", 16, 0, 0, 4096, 0x6a2e9b6998f55405ull},
        {"printable at 64", 64, 0, 0, 4096, 0x86b91b564909351full},
        {"tagged runs", 0, 1, 0, 4096, 0xc36344d49c5b977cull},
        {"mono at 32", 32, 0, 2, 4096, 0xc5fd78a5ea4b88caull},
        {"printable at 64 on a 256 device", 64, 0, 0, 256, 0xbdc221d995067335ull},
    };
    using TextRenderingPrivate::kTagBold;
    using TextRenderingPrivate::kTagClosing;
    using TextRenderingPrivate::kTagItalic;
    using TextRenderingPrivate::kTagSize;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Font* font = MakeGlyphFont(c.padding);
        // Set after loading but before the first request, so every glyph of the case is rendered
        // in this mode.
        font->m_FontRenderingMode = c.renderingMode;
        // The first texture of 256 was made under the limit before this one, so a limit of 256
        // only stops it from growing.
        GetGraphicsCaps().maxTextureSize = c.deviceLimit;
        if (c.size != 0)
        {
            std::vector<uint16_t> codes;
            for (uint16_t code = 32; code < 127; ++code)
                codes.push_back(code);
            CapturedConsole console;
            // On the 256 device the glyphs cannot fit, so there the request has to fail with
            // exactly one message, and elsewhere with none.
            const bool fits = c.deviceLimit > 256;
            ASSERT_EQ(fits, font->RequestCharactersInTexture(codes.data(), int(codes.size()), c.size, 0));
            ASSERT_EQ(fits ? 0 : 1, console.Count("Failed to generate dynamic font texture")) << console.Text();
        }
        else
        {
            TaggedText first;
            // A closing tag ends the innermost open one. "both" is therefore bold and italic, the
            // two closings after it end italic and then bold, and "slant_%" is italic alone.
            first.Plain("Wave ").Tag(kTagSize, 24).Plain("Wide").Tag(kTagClosing).Tag(kTagBold).Plain("Bold mw");
            first.Tag(kTagItalic).Plain("both").Tag(kTagClosing).Tag(kTagClosing).Tag(kTagItalic).Plain("slant_%");
            first.Tag(kTagClosing);
            ASSERT_TRUE(font->RequestCharactersInTexture(first.codes.data(), int(first.codes.size()), 0, 0, first.tags.data(),
                                                         int(first.tags.size())));
            // A second request: some glyphs present, some new at a size seen before.
            TaggedText second;
            // 'W' at 24 is already packed, while 'q' and '!' are new at that size. The last tag is
            // never closed and holds to the end of the text.
            second.Plain("Wax").Tag(kTagSize, 24).Plain("Wq!").Tag(kTagClosing).Tag(kTagItalic | kTagBold).Plain("Mj");
            ASSERT_TRUE(font->RequestCharactersInTexture(second.codes.data(), int(second.codes.size()), 0, 0,
                                                         second.tags.data(), int(second.tags.size())));
        }
        Digest digest;
        digest.Add(font->GetGlyphTextureWidth());
        digest.Add(font->GetGlyphTextureHeight());
        digest.Add(font->GetGlyphPageSize());
        // The texture is hashed by its own data size, so that size must first be known to agree
        // with the font's.
        ASSERT_EQ(font->GetGlyphTextureWidth(), m_Texture->GetDataWidth());
        ASSERT_EQ(font->GetGlyphTextureHeight(), m_Texture->GetDataHeight());
        digest.Add(m_Texture->GetTextureData()->GetData(),
                   size_t(m_Texture->GetDataWidth()) * size_t(m_Texture->GetDataHeight()));
        // Field by field and not as a whole struct, so padding bytes stay out of the digest. The
        // records are taken in list order, so a change in packing order shows as well.
        for (const CharacterInfo& info : font->GetCharacterInfos())
        {
            digest.Add(info.index);
            digest.Add(info.uv);
            digest.Add(info.vert);
            digest.Add(info.width);
            digest.Add(info.size);
            digest.Add(info.style);
            digest.Add(info.flipped);
        }
        // The message gives the new digest in hex, in the form the table above uses.
        EXPECT_EQ(c.digest, digest.value) << std::hex << "0x" << digest.value << std::dec << " over "
                                          << font->GetCharacterInfos().size() << " records";
    }
}
}

namespace glyph_texture_tests
{
// A glyph too big for the pages that earlier, smaller glyphs opened moves on
// to the next page, finds none and grows the texture; it is placed inside
// the texture with its own bitmap, never at a corner of the page before.
TEST_F(GlyphTextureTest, AGlyphBiggerThanThePagesOfEarlierGlyphsIsPlacedInsideTheGrownTexture)
{
    struct Case
    {
        const char* text;
        int size;
    };
    // Only the A is compared with its bitmap; in the second case the other two characters make the
    // request larger.
    const Case cases[] = {{"A", 1000}, {"AW@", 5000}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text);
        Font* font = MakeGlyphFont();
        // Small glyphs first, so that small pages are already open when the big one arrives.
        ASSERT_TRUE(Request(*font, "Ag", 16));
        ASSERT_TRUE(Request(*font, c.text, c.size));
        EXPECT_EQ(m_Texture->GetDataWidth(), font->GetGlyphTextureWidth());
        EXPECT_EQ(m_Texture->GetDataHeight(), font->GetGlyphTextureHeight());
        const ReferenceGlyph glyph = reference.Render('A', c.size);
        ASSERT_GT(glyph.width, 0);
        bool found = false;
        for (const CharacterInfo& info : font->GetCharacterInfos())
        {
            // The A at 16 may have a record too, so the size has to match as well as the
            // character.
            if (info.index != 'A' || info.size != c.size)
                continue;
            found = true;
            const float width = float(font->GetGlyphTextureWidth());
            const float height = float(font->GetGlyphTextureHeight());
            const int left = int(info.uv.x * width + 0.5f);
            const int top = int((info.uv.y + info.uv.height) * height + 0.5f);
            // A transposed glyph takes up as many columns as it has rows, and the other way round.
            const int columns = info.flipped ? glyph.rows : glyph.width;
            const int rows = info.flipped ? glyph.width : glyph.rows;
            // The bounds come first and stop the test, because Texel does not check its
            // coordinates and would read outside the data.
            ASSERT_GE(left, 0);
            ASSERT_GE(top, 0);
            ASSERT_LE(left + columns, int(width));
            ASSERT_LE(top + rows, int(height));
            // Differences are counted and reported once; a glyph of this size has far too many
            // texels for a message each.
            int differing = 0;
            for (int y = 0; y < glyph.rows; ++y)
                for (int x = 0; x < glyph.width; ++x)
                {
                    const int column = info.flipped ? glyph.rows - 1 - y : x;
                    const int row = info.flipped ? glyph.width - 1 - x : y;
                    differing += Texel(left + column, top + row) != glyph.bytes[size_t(y * glyph.width + x)];
                }
            EXPECT_EQ(0, differing) << "the texels are the glyph's bitmap";
        }
        // The loop passes over records that do not match, so without this a missing A would go
        // unnoticed.
        EXPECT_TRUE(found) << "A at " << c.size << " has a record";
    }
}
}
