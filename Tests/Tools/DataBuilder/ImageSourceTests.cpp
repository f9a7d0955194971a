/*
 * Builds small source projects in a temporary form, reads the stored data files back and checks
 * what became of images, sprites and sprite renderers. A test writes its sources into a
 * SourceProject, calls Build, then opens project.Data() through a DataView and looks objects up by
 * class or local ID. Build must succeed before the DataView is used, so success is asserted, while
 * the failing builds are judged by their error text alone. The images come from one generated
 * picture whose rows differ in colour, so a flipped picture shows up in the pixel checks.
 */
#include <gtest/gtest.h>

#include <string>

#include "Runtime/Core/Math/Color.h"
#include "Runtime/Core/Utilities/Containers/dynamic_array.h"
#include "Runtime/GfxDevice/Formats/TextureFormats.h"
#include "Runtime/Meshes/Renderers/SpriteRenderer.h"
#include "Runtime/Textures/Data/SharedTextureData.h"
#include "Runtime/Textures/Images/Image.h"
#include "Runtime/Textures/Images/ImageCodecs.h"
#include "Runtime/Textures/Texture/Sprite.h"
#include "Runtime/Textures/Texture/Texture2D.h"
#include "Tests/Tools/DataBuilder/DataBuilderTestSupport.h"

namespace image_source_tests
{
using namespace data_builder_test_support;

// The listed resource folder is what puts objects from Resources/ into resources.assets, where
// these tests look for them.
const char kSettings[] = R"({"levels": ["Scenes/Main.scene.json"], "resourceFolders": ["Resources"]})";
const char kScene[] = R"({"gameObjects": [{"name": "A"}]})";
const char kDefaultResources[] = "library/orvix default resources";
const int64_t kSoftLocalID = 10001;

// An 8 x 4 picture as PNG bytes: the bottom row red, the top row blue, grey between.
std::string RedBottomBlueTopPNG()
{
    Orvix::OwnedImage image(8, 4, Orvix::kTexFormatRGBA32);
    for (int y = 0; y < 4; ++y)
    {
        for (int x = 0; x < 8; ++x)
        {
            // A pixel takes four bytes, so pixel x starts x * 4 bytes into its row. Row 0 is the
            // bottom: y = 0 gives (255, 0, 0), y = 3 gives (0, 0, 255), and rows 1 and 2 give 128
            // in all three colours.
            uint8_t* p = image.GetRowPtr(y) + x * 4;
            p[0] = y == 0 ? 255 : (y == 3 ? 0 : 128);
            p[1] = y == 0 || y == 3 ? 0 : 128;
            p[2] = y == 3 ? 255 : (y == 0 ? 0 : 128);
            p[3] = 255;
        }
    }
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    // EXPECT rather than ASSERT, because a fatal gtest assertion cannot be used in a function that
    // returns a value.
    EXPECT_TRUE(Orvix::EncodeImageToPNG(image, bytes));
    // Copied by range, since PNG data holds zero bytes and a copy from a C string would stop at
    // the first one.
    return std::string(bytes.begin(), bytes.end());
}

// The stored Texture2D objects of a data file.
std::vector<Texture2D*> ReadTextures(DataView& view, const char* file)
{
    std::vector<Texture2D*> out;
    // Each listed entry pairs an object's local ID with its class ID, so objects of other classes
    // are skipped without being read.
    for (const std::pair<int64_t, int>& entry : view.List(file))
    {
        if (entry.second == ClassID_Texture2D)
            out.push_back(ObjectCast<Texture2D>(view.Read(file, entry.first)));
    }
    // The result can hold null where a read or cast gave nothing, so callers check the element as
    // well as the count.
    return out;
}

TEST(ImageSources, AResourcesPNGIsATextureWithItsTopRowOnTopAndAFullMipChain)
{
    SourceProject project;
    project.Write({{"ProjectSettings.json", kSettings}, {"Scenes/Main.scene.json", kScene},
                   {"Resources/UI/Banner.png", RedBottomBlueTopPNG()}});
    EngineString error;
    ASSERT_TRUE(project.Build(error)) << error.c_str();
    DataView view(project.Data());
    std::vector<Texture2D*> textures = ReadTextures(view, "resources.assets");
    ASSERT_EQ(1u, textures.size());
    Texture2D* texture = textures[0];
    ASSERT_NE(nullptr, texture);
    EXPECT_STREQ("Banner", texture->GetName());
    EXPECT_EQ(8, texture->GetDataWidth());
    EXPECT_EQ(4, texture->GetDataHeight());
    // The chain runs down to a single pixel: 8 x 4, 4 x 2, 2 x 1, 1 x 1, which is four levels.
    EXPECT_EQ(4, texture->GetMipCount());
    EXPECT_TRUE(texture->IsReadable());
    // Rows lie bottom first: the last row is the picture's top.
    EXPECT_FLOAT_EQ(1.0f, texture->GetPixel(0, 2, 3).b);
    // The zero red tells the blue row from the grey ones, which would read about 0.5 in every
    // colour.
    EXPECT_FLOAT_EQ(0.0f, texture->GetPixel(0, 2, 3).r);
    EXPECT_FLOAT_EQ(1.0f, texture->GetPixel(0, 2, 0).r);
}

TEST(ImageSources, AFieldsFileBesideTheImageSetsTheTexturesFields)
{
    SourceProject project;
    // The fields file is found by adding ".json" to the whole image name, extension included. The
    // upper-case ".PNG" also checks that the extension's case does not matter.
    project.Write({{"ProjectSettings.json", kSettings}, {"Scenes/Main.scene.json", kScene},
                   {"Resources/Icon.PNG", RedBottomBlueTopPNG()},
                   {"Resources/Icon.PNG.json", R"({"fields": {"m_IsReadable": false, "m_MipMap": false,
                                                   "m_TextureSettings": {"m_WrapMode": 1}}})"}});
    EngineString error;
    ASSERT_TRUE(project.Build(error)) << error.c_str();
    DataView view(project.Data());
    std::vector<Texture2D*> textures = ReadTextures(view, "resources.assets");
    ASSERT_EQ(1u, textures.size());
    ASSERT_NE(nullptr, textures[0]);
    // With m_MipMap false only the full-size level is stored, against four for the same picture
    // with no fields file.
    EXPECT_EQ(1, textures[0]->GetMipCount());
    EXPECT_FALSE(textures[0]->IsReadable());
    EXPECT_EQ(1, textures[0]->GetSettings().m_WrapMode);
}

TEST(ImageSources, ABrokenImageOrFieldsFileFailsTheBuildNamingTheFile)
{
    struct Case
    {
        const char* path;
        // A std::string, so that PNG bytes with zeros in them keep their full length. A null
        // fieldsFile means that no fields file is written.
        std::string bytes;
        const char* fieldsFile;
        const char* named;
    };
    const std::string png = RedBottomBlueTopPNG();
    // A PNG's signature and header chunk take 8 + 25 = 33 bytes, so cutting at 40 leaves a valid
    // start and stops inside the next chunk's heading. The last case pairs a good image with an
    // unknown key, so its error has to name the fields file and not just the image.
    const Case cases[] = {
        {"Resources/Broken.png", png.substr(0, 40), nullptr, "Resources/Broken.png"},
        {"Resources/Garbage.jpg", "not a picture", nullptr, "Resources/Garbage.jpg"},
        {"Resources/Keys.png", png, R"({"field": {}})", "Resources/Keys.png.json"},
    };
    for (const Case& c : cases)
    {
        // A fresh project for each case keeps one case's broken file from failing the next.
        SourceProject project;
        project.Write({{"ProjectSettings.json", kSettings}, {"Scenes/Main.scene.json", kScene}, {c.path, c.bytes}});
        if (c.fieldsFile != nullptr)
            project.Write(std::string(c.path) + ".json", c.fieldsFile);
        EngineString error;
        EXPECT_FALSE(project.Build(error)) << c.path;
        EXPECT_NE(std::string::npos, std::string(error.c_str()).find(c.named)) << error.c_str();
    }
}

// An image in DefaultResources/ is the built-in texture its path names, at
// that row's local ID; one naming no built-in texture fails the build.
TEST(ImageSources, ADefaultResourcesImageIsTheBuiltinTextureItsPathNames)
{
    // No resource folder is listed, so the image gets into the build through its DefaultResources/
    // path alone.
    const char kLevelOnly[] = R"({"levels": ["Scenes/Main.scene.json"]})";
    SourceProject project;
    project.Write({{"ProjectSettings.json", kLevelOnly}, {"Scenes/Main.scene.json", kScene},
                   {"DefaultResources/GameSkin/box.png", RedBottomBlueTopPNG()}});
    EngineString error;
    ASSERT_TRUE(project.Build(error)) << error.c_str();
    DataView view(project.Data());
    // The path GameSkin/box.png, taken below DefaultResources/, selects local ID 11001. The
    // object's name is the file name without folder or extension.
    Texture2D* box = ObjectCast<Texture2D>(view.Read(kDefaultResources, 11001));
    ASSERT_NE(nullptr, box);
    EXPECT_STREQ("box", box->GetName());
    EXPECT_EQ(8, box->GetDataWidth());

    // "boxes.png" begins like the valid "box.png", so matching on a prefix of the name would
    // wrongly let this build pass.
    SourceProject stray;
    stray.Write({{"ProjectSettings.json", kLevelOnly}, {"Scenes/Main.scene.json", kScene},
                 {"DefaultResources/GameSkin/boxes.png", RedBottomBlueTopPNG()}});
    EXPECT_FALSE(stray.Build(error));
    EXPECT_NE(std::string::npos, std::string(error.c_str()).find("no built-in texture is named \"GameSkin/boxes.png\""))
        << error.c_str();
}

TEST(ImageSources, TheBuiltinSoftTextureIsARoundFalloff)
{
    SourceProject project;
    project.Write({{"ProjectSettings.json", MinimalProjectSettings()}, {"Scenes/Main.scene.json", kScene}});
    EngineString error;
    ASSERT_TRUE(project.Build(error)) << error.c_str();
    DataView view(project.Data());
    Texture2D* soft = ObjectCast<Texture2D>(view.Read(kDefaultResources, kSoftLocalID));
    ASSERT_NE(nullptr, soft);
    EXPECT_EQ(64, soft->GetDataWidth());
    EXPECT_GT(soft->GetMipCount(), 1);
    // Texel (32, 32) lies next to the middle of the 64-wide texture and is nearly opaque, while
    // the corner is exactly transparent. Along row 32, x = 48 is 16 texels out and must be fainter
    // than x = 40, which is 8 out.
    EXPECT_GT(soft->GetPixel(0, 32, 32).a, 0.9f);
    EXPECT_EQ(0.0f, soft->GetPixel(0, 0, 0).a);
    EXPECT_LT(soft->GetPixel(0, 48, 32).a, soft->GetPixel(0, 40, 32).a);
    // The colour stays full even where alpha is 0: the falloff lies in alpha only.
    EXPECT_FLOAT_EQ(1.0f, soft->GetPixel(0, 0, 0).r);
}

// A sprite over the 8 x 4 image at 4 pixels a unit, with `extra` fields.
std::string SpriteSource(const char* extra)
{
    // The extra text lands inside "m_RD", right after "texture", so it must be empty or start with
    // a comma. The closing braces then end m_RD, the fields and the object.
    return std::string(R"({"objects": [{"class": "Sprite", "name": "Banner", "fields": {"m_Rect": [0, 0, 8, 4],
        "m_PixelsToUnits": 4, "m_RD": {"texture": {"asset": "Resources/Banner.png"})") + extra + "}}}]}";
}

Sprite* ReadSprite(DataView& view)
{
    return ObjectCast<Sprite>(view.ReadFirst("resources.assets", ClassID_Sprite));
}

// Sources give a sprite's rectangle, not its mesh: one without vertices is
// the quad of its rectangle, centred, with texture coordinates over it, or it
// would draw nothing in a sprite renderer. Vertices a source gives stay.
TEST(ImageSources, ASpriteWrittenWithoutAMeshIsTheQuadOfItsRectangle)
{
    struct Case
    {
        const char* extra;
        size_t vertices, indices;
    };
    // Without a mesh, two triangles over four shared corners give 4 vertices and 6 indices. The
    // given triangle must come back with its own 3 and 3.
    const Case cases[] = {
        {"", 4, 6},
        {R"(, "vertices": [{"pos": [0, 0, 0]}, {"pos": [1, 0, 0]}, {"pos": [0, 1, 0]}], "indices": [0, 1, 2],
             "textureRect": [0, 0, 8, 4])",
         3, 3},
    };
    for (const Case& c : cases)
    {
        SourceProject project;
        project.Write({{"ProjectSettings.json", kSettings}, {"Scenes/Main.scene.json", kScene},
                       {"Resources/Banner.png", RedBottomBlueTopPNG()},
                       {"Resources/Banner.asset.json", SpriteSource(c.extra)}});
        EngineString error;
        ASSERT_TRUE(project.Build(error)) << error.c_str();
        DataView view(project.Data());
        Sprite* sprite = ReadSprite(view);
        ASSERT_NE(nullptr, sprite);
        const SpriteRenderData& data = sprite->GetRenderData();
        ASSERT_EQ(c.vertices, data.vertices.size()) << c.extra;
        ASSERT_EQ(c.indices, data.indices.size()) << c.extra;
        // Left out, the texture rectangle is the sprite's.
        EXPECT_FLOAT_EQ(8.0f, data.textureRect.width);
        EXPECT_FLOAT_EQ(4.0f, data.textureRect.height);
        // The bounds below hold for the derived quad only; the given triangle spans 0 to 1 on both
        // axes.
        if (c.vertices != 4)
            continue;
        // The lows start huge and the highs hugely negative, so the first vertex replaces them
        // all.
        Vector2f low(1e9f, 1e9f), high(-1e9f, -1e9f), lowUV(1e9f, 1e9f), highUV(-1e9f, -1e9f);
        for (const SpriteVertex& v : data.vertices)
        {
            low = Vector2f(std::min(low.x, v.pos.x), std::min(low.y, v.pos.y));
            high = Vector2f(std::max(high.x, v.pos.x), std::max(high.y, v.pos.y));
            lowUV = Vector2f(std::min(lowUV.x, v.uv.x), std::min(lowUV.y, v.uv.y));
            highUV = Vector2f(std::max(highUV.x, v.uv.x), std::max(highUV.y, v.uv.y));
        }
        // 8 x 4 pixels at 4 a unit about the centre, the whole texture over it.
        const std::vector<float> bounds = {low.x, high.x, low.y, high.y, lowUV.x, highUV.x, lowUV.y, highUV.y};
        // 8 / 4 = 2 units wide gives -1 to 1, and 4 / 4 = 1 unit high gives -0.5 to 0.5. These
        // values are exact in binary, so plain equality works.
        EXPECT_EQ((std::vector<float>{-1.0f, 1.0f, -0.5f, 0.5f, 0.0f, 1.0f, 0.0f, 1.0f}), bounds);
    }
}

// A sprite renderer made in code draws with the default sprite material; one
// from a source that names no materials does too, and one that names its own keeps it.
TEST(ImageSources, ASpriteRendererWithoutMaterialsDrawsWithTheDefaultSpriteMaterial)
{
    SourceProject project;
    project.Write({{"ProjectSettings.json", MinimalProjectSettings()},
                   {"Scenes/Main.scene.json", R"({"gameObjects": [
                       {"name": "Plain", "components": [{"class": "SpriteRenderer"}]},
                       {"name": "Own", "components": [{"class": "SpriteRenderer", "fields": {
                           "m_Materials": [{"asset": "Own.asset.json"}]}}]}]})"},
                   {"Own.asset.json", R"({"objects": [{"class": "Material", "name": "Own"}]})"},
                   {"DefaultResources/Sprites.asset.json",
                    R"({"objects": [{"class": "Material", "name": "Sprites-Default", "builtin": "Sprites-Default.mat"}]})"}});
    EngineString error;
    ASSERT_TRUE(project.Build(error)) << error.c_str();
    DataView view(project.Data());
    std::vector<std::string> materials;
    for (const std::pair<int64_t, int>& entry : view.List("mainData"))
        if (entry.second == ClassID_SpriteRenderer)
        {
            SpriteRenderer* renderer = ObjectCast<SpriteRenderer>(view.Read("mainData", entry.first));
            ASSERT_NE(nullptr, renderer);
            // Holds for "Plain" too: a renderer whose source names no materials still ends up with
            // one slot.
            ASSERT_EQ(1, renderer->GetMaterialCount());
            Orvix::Material* material = renderer->GetMaterial(0);
            // A missing material is recorded as "none", so it shows in the final comparison
            // instead of crashing here.
            materials.push_back(material != nullptr ? material->GetName() : "none");
        }
    // The comparison is ordered, so it also expects the renderers to be listed in the order the
    // scene names their objects.
    EXPECT_EQ((std::vector<std::string>{"Sprites-Default", "Own"}), materials);
}
}
