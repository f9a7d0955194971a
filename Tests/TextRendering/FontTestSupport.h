/*
 * Builds fonts for the text rendering tests and supplies independent glyph images to compare them
 * with. FontTest makes objects through the engine's class factory and destroys them in TearDown,
 * so a test holds plain pointers and deletes nothing. FontFaceTest adds a folder of font files,
 * names it to the engine through an environment variable and restarts the font engine before and
 * after each test. ReferenceFace opens a DejaVu file with a FreeType library of its own, so its
 * glyphs pass through none of the engine's code.
 */
#pragma once
// Fonts made for one test and destroyed with it.
#include <gtest/gtest.h>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <ft2build.h>
#include FT_FREETYPE_H

#include "Runtime/Core/Objects/Object.h"
#include "Runtime/FileSystems/FileHelpers.h"
#include "Runtime/TextRendering/FontFaces.h"
#include "Runtime/Scene/Lifecycle/DestroyObject.h"
#include "Runtime/TextRendering/Font.h"
#include "Tests/Common/ClassesReady.h"
#include "Tests/Common/TestTempFolder.h"

class FontTest : public ::testing::Test
{
protected:
    void SetUp() override { EnsureClassesAndMessagesReady(); }
    void TearDown() override
    {
        // Newest first, so an object that refers to an earlier one is gone before the one it
        // refers to.
        for (auto it = m_Objects.rbegin(); it != m_Objects.rend(); ++it)
            DestroyObjectWithChecks(*it);
    }
    TextRenderingPrivate::Font* MakeFont()
    {
        TextRenderingPrivate::Font* font = static_cast<TextRenderingPrivate::Font*>(
            Object::CreateByClassID(ClassID_Font, 0, kMemBaseObject, ObjectCreationMode(0)));
        font->Reset();
        m_Objects.push_back(font);
        return font;
    }
    // Hands an object the test made itself to the fixture. TearDown destroys it, so the test must
    // neither destroy it nor register it twice.
    void Keep(Object* object) { m_Objects.push_back(object); }
    // A fixed font: every printable ASCII glyph 8 wide (the space 4), quads 8 x 10, lines 10 apart.
    TextRenderingPrivate::Font* MakeFixedFont()
    {
        TextRenderingPrivate::Font* font = MakeFont();
        font->m_LineSpacing = 10.0f;
        std::vector<TextRenderingPrivate::CharacterInfo> records;
        for (unsigned int c = 32; c < 127; ++c)
        {
            TextRenderingPrivate::CharacterInfo info;
            info.index = c;
            info.width = c == ' ' ? 4.0f : 8.0f;
            // The negative height makes the quad run from y 0 down to y -10.
            info.vert = Rectf(0.0f, 0.0f, 8.0f, -10.0f);
            info.uv = Rectf(0.0f, 0.0f, 0.1f, 0.1f);
            records.push_back(info);
        }
        font->SetCharacterInfos(records);
        return font;
    }

private:
    std::vector<Object*> m_Objects;
};

const char* const kDejaVuFolder = "/usr/share/fonts/truetype/dejavu";

inline std::vector<char> ReadFontFile(const char* name)
{
    // A file that cannot be opened gives an empty vector, not an error, so callers that need the
    // bytes check for that.
    std::ifstream in(std::string(kDejaVuFolder) + "/" + name, std::ios::binary);
    return std::vector<char>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void CopyFile(const char* name, const std::string& to)
{
    const std::vector<char> bytes = ReadFontFile(name);
    ASSERT_FALSE(bytes.empty()) << name;
    ASSERT_TRUE(WriteWholeFile(bytes.data(), bytes.size(), to.c_str()));
}

// A TrueType file whose table directory no longer names its "name" table.
inline std::vector<char> WithoutNameTable(std::vector<char> bytes)
{
    // The table count is big-endian at byte 4; the casts keep a byte of 0x80 or more from becoming
    // negative. Directory entries of 16 bytes follow the 12-byte header, so the tag of entry 2
    // starts at byte 44.
    const int tables = (static_cast<unsigned char>(bytes[4]) << 8) | static_cast<unsigned char>(bytes[5]);
    for (int i = 0; i < tables; ++i)
    {
        char* tag = &bytes[12 + 16 * i];
        if (memcmp(tag, "name", 4) == 0)
            memcpy(tag, "nam_", 4);
    }
    return bytes;
}

// The OS fonts come from a folder of the test's own making: the regular and
// the bold DejaVu Sans, beside files that are not fonts.
class FontFaceTest : public FontTest
{
protected:
    void SetUp() override
    {
        FontTest::SetUp();
        m_Folder = MakeTestTempFolder("fonts");
        ASSERT_FALSE(m_Folder.empty());
        CopyFile("DejaVuSans.ttf", m_Folder + "/DejaVuSans.ttf");
        CopyFile("DejaVuSans-Bold.ttf", m_Folder + "/DejaVuSans-Bold.TTF");
        ASSERT_TRUE(WriteWholeFile("x", 1, (m_Folder + "/readme.txt").c_str()));
        ASSERT_TRUE(WriteWholeFile("not a font", 10, (m_Folder + "/broken.otf").c_str()));
        // Set after the files are written and before the restart, so the engine starts out with
        // this folder and its full contents.
        setenv("ORVIX_SYSTEM_FONT_FOLDERS", m_Folder.c_str(), 1);
        RestartFontEngine();
    }
    void TearDown() override
    {
        FontTest::TearDown(); // fonts close their faces before the library goes
        unsetenv("ORVIX_SYSTEM_FONT_FOLDERS");
        RestartFontEngine();
        // Best effort on the way out.
        (void)DeletePath(m_Folder.c_str());
    }
    // A test that adds files to the folder calls this again, so that the engine does not go on
    // with what it knew of the old contents.
    static void RestartFontEngine()
    {
        TextRenderingPrivate::CleanupFontEngine();
        TextRenderingPrivate::InitializeFontEngine();
    }
    // Only fills the fields and opens no face. With empty data the font has nothing of its own to
    // open and depends on OS or fallback fonts.
    TextRenderingPrivate::Font* MakeDynamicFont(std::vector<char> data, std::vector<EngineString> names = {})
    {
        TextRenderingPrivate::Font* font = MakeFont();
        font->m_ConvertCase = TextRenderingPrivate::Font::kDynamicFont;
        font->m_FontSize = 16;
        font->m_FontData = std::move(data);
        font->m_FontNames = std::move(names);
        return font;
    }

    std::string m_Folder;
};

// What FreeType alone makes of a DejaVu Sans glyph, unhinted, at a pixel size.
struct ReferenceGlyph
{
    int width = 0;
    int rows = 0;
    std::vector<uint8_t> bytes; // rows x width
};

class ReferenceFace
{
public:
    ReferenceFace()
    {
        m_Data = ReadFontFile("DejaVuSans.ttf");
        if (FT_Init_FreeType(&m_Library) == 0)
            FT_New_Memory_Face(m_Library, reinterpret_cast<const FT_Byte*>(m_Data.data()), FT_Long(m_Data.size()), 0, &m_Face);
    }
    ~ReferenceFace()
    {
        if (m_Face != nullptr)
            FT_Done_Face(m_Face);
        if (m_Library != nullptr)
            FT_Done_FreeType(m_Library);
    }
    ReferenceGlyph Render(unsigned int code, int size) const
    {
        ReferenceGlyph glyph;
        // Sizes are in 64ths of a point and 72 dpi makes a point one pixel: size 16 becomes 1024,
        // or 16 pixels per em. Any failure returns an empty 0 x 0 glyph.
        if (m_Face == nullptr || FT_Set_Char_Size(m_Face, 0, size * 64, 72, 72) != 0 ||
            FT_Load_Char(m_Face, code, FT_LOAD_NO_HINTING | FT_LOAD_RENDER) != 0)
            return glyph;
        const FT_Bitmap& bitmap = m_Face->glyph->bitmap;
        glyph.width = int(bitmap.width);
        glyph.rows = int(bitmap.rows);
        // Rows lie pitch bytes apart, which can be more than the width; copying width bytes from
        // each leaves the padding out.
        for (int y = 0; y < glyph.rows; ++y)
            glyph.bytes.insert(glyph.bytes.end(), bitmap.buffer + y * bitmap.pitch, bitmap.buffer + y * bitmap.pitch + glyph.width);
        return glyph;
    }

private:
    // FT_New_Memory_Face does not copy these bytes, so they must outlive the face. The destructor
    // closes it before the members are freed.
    std::vector<char> m_Data;
    FT_Library m_Library = nullptr;
    FT_Face m_Face = nullptr;
};
