#include <gtest/gtest.h>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <ft2build.h>
#include FT_FREETYPE_H

#include "Runtime/Core/Utilities/Environment/PlatformServices.h"
#include "Runtime/TextRendering/FontFaces.h"
#include "Tests/Common/CapturedConsole.h"
#include "Tests/TextRendering/FontTestSupport.h"

namespace font_face_tests
{
using TextRenderingPrivate::Font;
using TextRenderingPrivate::FontFaceKey;

TEST_F(FontFaceTest, EmbeddedDataNamesTheFontAndGivesItsMetrics)
{
    Font* font = MakeDynamicFont(ReadFontFile("DejaVuSans.ttf"), {EngineString("Arial")});
    font->LoadFontData();
    ASSERT_EQ(2u, font->GetFontNames().size());
    EXPECT_EQ("DejaVu Sans", font->GetFontNames()[0]);
    EXPECT_EQ("Arial", font->GetFontNames()[1]);
    // DejaVu Sans: 2048 units per em, ascender 1901, height 2384.
    EXPECT_FLOAT_EQ(1901.0f * 16.0f / 2048.0f, font->GetAscent());
    EXPECT_FLOAT_EQ(2384.0f * 16.0f / 2048.0f, font->GetLineSpacing());
    EXPECT_NE(nullptr, font->GetFaceCache().Find(FontFaceKey{"DejaVu Sans", 0}));
    // Loading again opens nothing new and keeps one copy of the name.
    font->LoadFontData();
    EXPECT_EQ(2u, font->GetFontNames().size());
}

TEST_F(FontFaceTest, AFaceWithoutAFamilyNameIsNamedUnreadeable)
{
    Font* font = MakeDynamicFont(WithoutNameTable(ReadFontFile("DejaVuSans.ttf")));
    font->LoadFontData();
    ASSERT_FALSE(font->GetFontNames().empty());
    EXPECT_EQ("Unreadeable font name.", font->GetFontNames()[0]);
    EXPECT_NE(nullptr, font->GetFaceCache().Find(FontFaceKey{"Unreadeable font name.", 0}));
    EXPECT_GT(font->GetAscent(), 0.0f);
}

TEST_F(FontFaceTest, BytesFreeTypeCannotReadFallBackToTheFontsNames)
{
    const std::vector<char> real = ReadFontFile("DejaVuSans.ttf");
    const std::vector<std::vector<char> > cases = {
        std::vector<char>(real.begin(), real.begin() + 40), // truncated inside the table directory
        std::vector<char>(4096, 'x'),                       // no font at all
        {'t', 't', 'c', 'f', 0, 1, 0, 0, 0, 0, 0, 0},       // a collection with no faces
    };
    for (size_t i = 0; i < cases.size(); ++i)
    {
        Font* font = MakeDynamicFont(cases[i], {EngineString("DejaVu Sans")});
        CapturedConsole console;
        font->LoadFontData();
        EXPECT_EQ(1, console.Count("Failed to load font from memory")) << "case " << i;
        EXPECT_TRUE(font->GetFaceCache().IsEmpty() || font->GetFaceCache().Find(FontFaceKey{"DejaVu Sans", 0}) != nullptr);
        ASSERT_EQ(1u, font->GetFontNames().size()) << "case " << i;
        // The OS font of the same name measures it.
        EXPECT_FLOAT_EQ(1901.0f * 16.0f / 2048.0f, font->GetAscent()) << "case " << i;
    }
}

TEST_F(FontFaceTest, ABoldOnlyFileAlsoAnswersPlainRequests)
{
    Font* font = MakeDynamicFont(ReadFontFile("DejaVuSans-Bold.ttf"));
    font->LoadFontData();
    FT_Face bold = font->GetFaceCache().Find(FontFaceKey{"DejaVu Sans", TextRenderingPrivate::kFontStyleBold});
    FT_Face plain = font->GetFaceCache().Find(FontFaceKey{"DejaVu Sans", 0});
    ASSERT_NE(nullptr, bold);
    ASSERT_NE(nullptr, plain);
    EXPECT_NE(bold, plain);
    EXPECT_TRUE(plain->style_flags & FT_STYLE_FLAG_BOLD);
}

// A platform whose system font table knows two of the folder's files.
class TablePlatform : public PlatformShellServices
{
public:
    void FillSystemFontTable(SystemFontTable& table) override
    {
        ++fills;
        if (!table.empty())
            return;
        AddSystemFontEntry(table, "broken", 0, "Table Sans", "Regular", 0, 0x819);
        AddSystemFontEntry(table, "broken", 1, "Table Sans", "Bold", 2, 0x819);
        AddSystemFontEntry(table, "DejaVuSans", 0, "Listed Sans", "Regular", 0, 0x859);
        AddSystemFontEntry(table, "DejaVuSans", 1, "Bitmap Only", "Regular", 0, 0x1A);
    }
    int fills = 0;
};

// Files the table lists are taken from it, unopened (the broken file too);
// the others are opened; faces that do not scale are left out.
TEST_F(FontFaceTest, TheSystemFontTableAnswersForTheFilesItLists)
{
    TablePlatform platform;
    ASSERT_TRUE(GetPlatformShellServicesSlot().Install(&platform));
    const std::vector<EngineString> names = TextRenderingPrivate::ListOSFontNames();
    GetPlatformShellServicesSlot().Uninstall(&platform);
    EXPECT_EQ(1, platform.fills);
    EXPECT_EQ((std::vector<EngineString>{"DejaVu Sans Bold", "Listed Sans", "Table Sans", "Table Sans Bold"}), names);
    EXPECT_EQ(2u, TextRenderingPrivate::GetSystemFontTable().size());
}

TEST_F(FontFaceTest, OSFontsComeFromTheFolderAndAnswerStyledNames)
{
    const std::vector<EngineString> files = TextRenderingPrivate::FindOSFontFiles();
    ASSERT_EQ(3u, files.size()); // the text file is left out; extensions in any case count
    EXPECT_EQ(m_Folder + "/DejaVuSans-Bold.TTF", files[0].c_str());
    EXPECT_EQ(m_Folder + "/DejaVuSans.ttf", files[1].c_str());
    EXPECT_EQ(m_Folder + "/broken.otf", files[2].c_str());
    const std::vector<EngineString> names = TextRenderingPrivate::ListOSFontNames();
    ASSERT_EQ(2u, names.size()); // the unreadable file is left out
    EXPECT_EQ("DejaVu Sans", names[0]);
    EXPECT_EQ("DejaVu Sans Bold", names[1]);

    // No family is named "DejaVu Sans Bold": the suffix is read as the style.
    Font* font = MakeDynamicFont({});
    FT_Face face = font->FindFaceForCharacter({EngineString("DejaVu Sans Bold")}, 0, 'A');
    ASSERT_NE(nullptr, face);
    EXPECT_TRUE(face->style_flags & FT_STYLE_FLAG_BOLD);
    // An italic request on a family without italics gets the regular face.
    FT_Face italic = font->FindFaceForCharacter({EngineString("DejaVu Sans")}, TextRenderingPrivate::kFontStyleItalic, 'A');
    ASSERT_NE(nullptr, italic);
    EXPECT_EQ(0, italic->style_flags & (FT_STYLE_FLAG_BOLD | FT_STYLE_FLAG_ITALIC));
    // Unknown names fall back to the OS fallback list, which none of these fonts is on.
    EXPECT_EQ(nullptr, font->FindFaceForCharacter({EngineString("Nothing")}, 0, 'A'));
}

// Files sharing the family name: the plain request gets the book face,
// whatever files sort before or after it.
TEST_F(FontFaceTest, ThePlainFaceOfAFamilyIsTheBookOneNotALightOrCondensedOne)
{
    CopyFile("DejaVuSans-ExtraLight.ttf", m_Folder + "/DejaVuSans-ExtraLight.ttf");
    CopyFile("DejaVuSansCondensed.ttf", m_Folder + "/DejaVuSansCondensed.ttf");
    CopyFile("DejaVuSansCondensed-Bold.ttf", m_Folder + "/DejaVuSansCondensed-Bold.ttf");
    RestartFontEngine();
    Font* font = MakeDynamicFont({});
    FT_Face plain = font->FindFaceForCharacter({EngineString("DejaVu Sans")}, 0, 'A');
    ASSERT_NE(nullptr, plain);
    EXPECT_STREQ("Book", plain->style_name);
    FT_Face bold = font->FindFaceForCharacter({EngineString("DejaVu Sans")}, TextRenderingPrivate::kFontStyleBold, 'A');
    ASSERT_NE(nullptr, bold);
    EXPECT_STREQ("Bold", bold->style_name);
}

TEST_F(FontFaceTest, AFallbackFontLendsOnlyFacesItHasOpen)
{
    Font* own = MakeDynamicFont(WithoutNameTable(ReadFontFile("DejaVuSans.ttf")));
    own->LoadFontData();
    Font* font = MakeDynamicFont({});
    font->m_FallbackFonts.push_back(PPtr<Font>(own));
    FT_Face face = font->FindFaceForCharacter({EngineString("Unreadeable font name.")}, 0, 'A');
    EXPECT_EQ(own->GetFaceCache().Find(FontFaceKey{"Unreadeable font name.", 0}), face);
    EXPECT_EQ(nullptr, font->FindFaceForCharacter({EngineString("Unreadeable font name.")}, 0, 0x10FFFF));
}
}
