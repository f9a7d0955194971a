// The built-in default font: DejaVu Sans's bytes under the name "Arial", with
// its material and glyph texture; and the errors of a bad "fontFile".
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "Runtime/GfxDevice/Formats/TextureFormats.h"
#include "Runtime/Loading/BuiltinResources.h"
#include "Runtime/GfxDevice/Shaders/ShaderPropertyName.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/TextRendering/Font.h"
#include "Runtime/Textures/Texture/Texture2D.h"
#include "Tests/Common/CapturedConsole.h"
#include "Tests/Tools/DataBuilder/DataBuilderTestSupport.h"
#include "Tests/Common/TestTempFolder.h"

namespace font_source_tests
{
using namespace data_builder_test_support;

const char kScene[] = R"({"gameObjects": [{"name": "A"}]})";
const char kDefaultResources[] = "library/orvix default resources";
const std::string kGameAssets = ORVIX_GAME_ASSETS;

std::string ReadText(const std::string& path)
{
    const Bytes bytes = ReadFileBytes(path);
    return std::string(bytes.begin(), bytes.end());
}

// A project with the game's own default-font sources.
void WriteDefaultFontSources(SourceProject& project)
{
    // The two font sources keep the relative paths they have under the game's assets. The settings
    // and the one-object scene are there to make a complete project around them.
    project.Write({{"ProjectSettings.json", MinimalProjectSettings()},
                   {"Scenes/Main.scene.json", kScene},
                   {"DefaultResources/Arial.asset.json", ReadText(kGameAssets + "/DefaultResources/Arial.asset.json")},
                   {"DefaultResources/Font.shader", ReadText(kGameAssets + "/DefaultResources/Font.shader")}});
}

TEST(FontSources, TheDefaultFontHoldsDejaVuSansAsADynamicArialWithItsMaterialAndTexture)
{
    SourceProject project;
    WriteDefaultFontSources(project);
    EngineString error;
    ASSERT_TRUE(project.Build(error)) << error.c_str();
    DataView view(project.Data());
    // The default resources are read by fixed ids: 10100 the material, 10101 the shader, 10102 the
    // font and 10103 the glyph texture. A changed id makes the cast give null and stops the test
    // at the assertion after it.
    TextRenderingPrivate::Font* font = ObjectCast<TextRenderingPrivate::Font>(view.Read(kDefaultResources, 10102));
    ASSERT_NE(nullptr, font);
    EXPECT_TRUE(font->IsDynamic());
    EXPECT_EQ(16, font->GetFontSize());
    // Loading puts the face's own family first.
    ASSERT_EQ(2u, font->GetFontNames().size());
    EXPECT_STREQ("DejaVu Sans", font->GetFontNames()[0].c_str());
    EXPECT_STREQ("Arial", font->GetFontNames()[1].c_str());
    // The expected bytes come from the font installed on the machine, so the test needs that file.
    // The check for empty bytes matters because two empty arrays would compare equal. The copy
    // into a vector of char is there to match the type of the font's own data.
    const Bytes dejaVu = ReadFileBytes("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf");
    ASSERT_FALSE(dejaVu.empty());
    EXPECT_TRUE(std::vector<char>(dejaVu.begin(), dejaVu.end()) == font->GetFontData());

    Orvix::Material* material = ObjectCast<Orvix::Material>(view.Read(kDefaultResources, 10100));
    Shader* shader = ObjectCast<Shader>(view.Read(kDefaultResources, 10101));
    Texture2D* texture = ObjectCast<Texture2D>(view.Read(kDefaultResources, 10103));
    ASSERT_NE(nullptr, material);
    ASSERT_NE(nullptr, shader);
    ASSERT_NE(nullptr, texture);
    EXPECT_EQ(Orvix::kTexFormatAlpha8, texture->GetTextureFormatOrDefault());
    EXPECT_EQ(font->GetGlyphTextureWidth(), texture->GetDataWidth());
    // Instance ids show that the references lead to the very objects read above, not to equal
    // copies: font to material, font to texture, material to shader, and material to the same
    // texture through _MainTex.
    EXPECT_EQ(material->GetInstanceID(), font->GetMaterialInstanceID());
    EXPECT_EQ(texture->GetInstanceID(), font->GetTexture().GetInstanceID());
    EXPECT_EQ(shader->GetInstanceID(), material->GetShaderInstanceID());
    EXPECT_EQ(texture->GetInstanceID(), material->GetTextureInstanceID(FastPropertyName::Intern("_MainTex")));
}

// The scenes are made before the default resources: making the font
// refreshes their text meshes, which ask for the default font the build is
// making, not for the file this process has none of.
TEST(FontSources, TextMeshesMadeBeforeTheDefaultFontFindTheOneBeingBuilt)
{
    SourceProject project;
    WriteDefaultFontSources(project);
    // Takes the place of the plain scene the helper wrote. "Plain" names no font and so depends on
    // the default one, while "Named" refers to the font object of the asset itself, so both ways
    // of reaching the font are built.
    project.Write("Scenes/Main.scene.json", R"({"gameObjects": [
        {"name": "Plain", "components": [{"class": "Transform"}, {"class": "MeshRenderer"},
            {"class": "TextMesh", "fields": {"m_Text": "Scout"}}]},
        {"name": "Named", "components": [{"class": "Transform"}, {"class": "MeshRenderer"},
            {"class": "TextMesh", "fields": {"m_Text": "Soldier",
                "m_Font": {"asset": "DefaultResources/Arial.asset.json", "ref": "font"}}}]}]})");
    EnsureBuilderReady();
    // Both baselines are taken after the builder is ready and before the build, so a difference
    // later can only come from the build.
    const int tableBefore = GetDefaultResourceManager().GetResourceInstanceID(ClassID_Font, "Arial.ttf");
    const size_t rowsBefore = GetDefaultResourceManager().GetEntries().size();
    EngineString error;
    {
        // The capture covers the build alone; what reading the data back may log is not part of
        // these checks.
        CapturedConsole console;
        ASSERT_TRUE(project.Build(error)) << error.c_str();
        EXPECT_FALSE(console.Contains("could not be loaded")) << console.Text();
        EXPECT_FALSE(console.Contains("No font to generate text with")) << console.Text();
    }
    // The table is as it was: the built objects are gone with the build.
    EXPECT_EQ(tableBefore, GetDefaultResourceManager().GetResourceInstanceID(ClassID_Font, "Arial.ttf"));
    // The lookup above tells only about the "Arial.ttf" row. The row count also catches rows the
    // build might leave under other names.
    EXPECT_EQ(rowsBefore, GetDefaultResourceManager().GetEntries().size());
    DataView view(project.Data());
    EXPECT_NE(nullptr, ObjectCast<TextRenderingPrivate::Font>(view.Read(kDefaultResources, 10102)));
}

TEST(FontSources, ABadFontFileFailsTheBuildNamingIt)
{
    // fontFile is raw JSON pasted into the asset, so strings carry their own quotes and the 7 is a
    // number. named is a piece of the expected error, not the whole of it.
    struct Case
    {
        const char* fontFile;
        const char* named;
    };
    // The cases fall into four kinds: a name that is not found, files that are found but are no
    // font, paths in place of a bare name, and a value that is not a string. The DejaVuSans.ttf
    // paths are refused for their form, even where the absolute one names an installed font.
    const Case cases[] = {
        {"\"NoSuchFont.ttf\"", "\"NoSuchFont.ttf\" is not in the font folders"},
        {"\"Broken.ttf\"", "Broken.ttf\" cannot be read as a font"},
        {"\"Empty.ttf\"", "Empty.ttf\" cannot be read as a font"},
        {"\"../dejavu/DejaVuSans.ttf\"", "by its file name alone, not \"../dejavu/DejaVuSans.ttf\""},
        {"\"/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf\"", "by its file name alone"},
        {"\"..\"", "by its file name alone"},
        {"7", "expects the file name of an installed font"},
    };
    const std::string folder = MakeTestTempFolder("orvix_fonts_");
    ASSERT_FALSE(folder.empty());
    { std::ofstream(folder + "/Broken.ttf") << "not a font at all"; }
    { std::ofstream(folder + "/Empty.ttf"); }
    // Set before the loop so that each build looks in the temporary folder, where the broken and
    // empty files lie and NoSuchFont.ttf does not.
    setenv("ORVIX_SYSTEM_FONT_FOLDERS", folder.c_str(), 1);
    for (const Case& c : cases)
    {
        SourceProject project;
        // For the ".." case the asset text becomes {"objects": [{"class": "Font", "builtin":
        // "Arial.ttf", "fontFile": ".."}]}.
        project.Write({{"ProjectSettings.json", MinimalProjectSettings()},
                       {"Scenes/Main.scene.json", kScene},
                       {"DefaultResources/F.asset.json",
                        std::string(R"({"objects": [{"class": "Font", "builtin": "Arial.ttf", "fontFile": )") +
                            c.fontFile + "}]}"}});
        EngineString error;
        EXPECT_FALSE(project.Build(error)) << c.fontFile;
        const std::string text = error.c_str();
        // The error must lead with the asset's path, the object's index in "objects" and its
        // class, so an author can find the entry; the reason is checked apart from it.
        EXPECT_NE(std::string::npos, text.find("DefaultResources/F.asset.json: object 0 (Font): ")) << text;
        EXPECT_NE(std::string::npos, text.find(c.named)) << text;
    }
    // The variable belongs to the whole process and would reach later tests. The loop uses only
    // EXPECT checks, so a failing case still gets to this cleanup.
    unsetenv("ORVIX_SYSTEM_FONT_FOLDERS");
    std::error_code ignored;
    // With an error code passed, a folder that cannot be removed neither throws nor fails the
    // test.
    std::filesystem::remove_all(folder, ignored);
}

TEST(FontSources, OnlyAFontTakesAFontFile)
{
    SourceProject project;
    // The file name is a bare one, of the form a Font accepts, so the class is what the build has
    // to refuse. The settings list the "Resources" folder that holds the material.
    project.Write({{"ProjectSettings.json", R"({"levels": ["Scenes/Main.scene.json"], "resourceFolders": ["Resources"]})"},
                   {"Scenes/Main.scene.json", kScene},
                   {"Resources/M.asset.json", R"({"objects": [{"class": "Material", "fontFile": "DejaVuSans.ttf"}]})"}});
    EngineString error;
    EXPECT_FALSE(project.Build(error));
    EXPECT_NE(std::string::npos, std::string(error.c_str()).find("\"fontFile\" is only for a Font")) << error.c_str();
}
}
