#pragma once
// Fonts made for one test and destroyed with it.
#include <gtest/gtest.h>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "Runtime/Core/Objects/Object.h"
#include "Runtime/FileSystems/FileHelpers.h"
#include "Runtime/TextRendering/FontFaces.h"
#include "Runtime/Scene/DestroyObject.h"
#include "Runtime/TextRendering/Font.h"
#include "Tests/Common/ClassesReady.h"
#include "Tests/Common/TestTempFolder.h"

class FontTest : public ::testing::Test
{
protected:
    void SetUp() override { EnsureClassesAndMessagesReady(); }
    void TearDown() override
    {
        for (auto it = m_Objects.rbegin(); it != m_Objects.rend(); ++it)
            DestroyObjectWithChecks(*it);
    }
    TextRenderingPrivate::Font* MakeFont()
    {
        TextRenderingPrivate::Font* font = static_cast<TextRenderingPrivate::Font*>(
            Object::CreateByClassID(ClassID_Font, 0, kMemBaseObject, ObjectCreationMode(0)));
        Object::AssignNewInstanceID(font);
        font->Reset();
        m_Objects.push_back(font);
        return font;
    }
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
        setenv("ORVIX_SYSTEM_FONT_FOLDERS", m_Folder.c_str(), 1);
        RestartFontEngine();
    }
    void TearDown() override
    {
        FontTest::TearDown(); // fonts close their faces before the library goes
        unsetenv("ORVIX_SYSTEM_FONT_FOLDERS");
        RestartFontEngine();
        DeletePath(m_Folder.c_str());
    }
    static void RestartFontEngine()
    {
        TextRenderingPrivate::CleanupFontEngine();
        TextRenderingPrivate::InitializeFontEngine();
    }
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

