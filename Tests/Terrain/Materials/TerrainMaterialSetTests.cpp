/*
 * Builds terrain material sets from a small in-memory splat shader and checks what ends up in
 * their pass materials. For each test the fixture makes terrain data of 100 x 30 x 50 m and a
 * template material; a test can then put layers into the data and construct a set, or call Update
 * on one that exists, and read the results back by property name. Two further tests need no set:
 * one compares rows of shader names, the other hashes the template before and after a change.
 */
#include <gtest/gtest.h>
#include <vector>

#include "Runtime/Core/Utilities/Strings/EngineString.h"
#include "Runtime/GfxDevice/Formats/TextureFormats.h"
#include "Runtime/GfxDevice/Shaders/ShaderPropertyName.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Terrain/TerrainMaterialSet.h"
#include "Runtime/Textures/Texture/Texture2D.h"
#include "Tests/Common/CapturedConsole.h"
#include "Tests/Terrain/TerrainDataFixture.h"

namespace terrain_material_set_tests
{
// A four-layer splat shader as the template of a custom terrain.
const char* const kSplatShader =
    "Shader \"Test/Splat\" {\n"
    " Properties {\n"
    "  _MainTex (\"Base\", 2D) = \"white\" {}\n"
    "  _Control (\"Control\", 2D) = \"red\" {}\n"
    "  _Splat0 (\"L0\", 2D) = \"white\" {}\n"
    "  _Splat1 (\"L1\", 2D) = \"white\" {}\n"
    "  _Splat2 (\"L2\", 2D) = \"white\" {}\n"
    "  _Splat3 (\"L3\", 2D) = \"white\" {}\n"
    "  _Specular0 (\"S0\", Color) = (1, 1, 1, 1)\n"
    "  _Specular1 (\"S1\", Color) = (1, 1, 1, 1)\n"
    "  _Metallic0 (\"M0\", Float) = 1\n"
    "  _Metallic1 (\"M1\", Float) = 1\n"
    "  _Smoothness (\"Smoothness\", Float) = 0.5\n"
    " }\n"
    " SubShader { Tags { \"SplatCount\" = \"4\" } Pass { } }\n"
    "}\n";

class TerrainMaterialSetTest : public TerrainDataFixture
{
protected:
    void SetUp() override
    {
        MakeData(Vector3f(100, 30, 50), [](int, int) { return 0.0f; });
        shader = Shader::CreateFromText(EngineString(kSplatShader));
        // Stops here when no shader came out of the text, as the next lines dereference it;
        // googletest then skips the test body.
        ASSERT_NE(nullptr, shader);
        made.push_back(shader);
        materialTemplate = Orvix::Material::CreateFromShader(shader->GetInstanceID(), 0);
        made.push_back(materialTemplate);
    }

    void Layers(int count)
    {
        std::vector<SplatPrototype> layers(count);
        for (int i = 0; i < count; ++i)
        {
            Texture2D* t = Texture2D::Create(4, 4, Orvix::kTexFormatRGBA32, false, false);
            made.push_back(t);
            layers[i].texture = PPtr<Texture2D>(t);
            layers[i].tileSize = Vector2f(10, 25);
            layers[i].tileOffset = Vector2f(5, 5);
            // Red grows by 0.1 a layer, so a material shows which layer it was filled from, and
            // the 0.5 in w differs from the shader's default metallic of 1, so a property left
            // unwritten would be noticed.
            layers[i].specularMetallic = Vector4f(0.1f * i, 0, 0, 0.5f);
        }
        data->GetSplatDatabase().SetAlphamapResolution(16);
        data->GetSplatDatabase().SetBaseMapResolution(16);
        data->GetSplatDatabase().SetSplatPrototypes(layers);
    }

    Texture* TextureOf(Orvix::Material& m, const char* name)
    {
        // An id of 0 means the property has no texture, which the tests see as null.
        const int id = m.GetTextureInstanceID(FastPropertyName::Intern(name));
        return id != 0 ? ObjectCast<Texture>(PPtr<Object>(id)) : nullptr;
    }

    Shader* shader = nullptr;
    Orvix::Material* materialTemplate = nullptr;
};

TEST_F(TerrainMaterialSetTest, NineLayersGiveThreePassesAndTheThirdHoldsLayerEight)
{
    Layers(9);
    ClearReportMessageOnce(); // an earlier test may have had the warning once
    CapturedConsole console;  // the add-pass shader is missing in this fixture
    TerrainMaterialSet set(data, materialTemplate, GetTerrainShaderNames(3), ColorRGBA32(127, 127, 127, 255), 0.5f, -1.0f);
    // A pass takes up to four layers, so nine split into 4 + 4 + 1.
    ASSERT_EQ(3, set.GetPassMaterialCount());
    Orvix::Material& first = *set.GetPassMaterial(0);
    SplatDatabase& splat = data->GetSplatDatabase();
    EXPECT_EQ(splat.GetAlphaTexture(0), TextureOf(first, "_Control"));
    EXPECT_EQ(static_cast<Texture2D*>(splat.GetSplatPrototypes()[1].texture), TextureOf(first, "_Splat1"));
    const int splat1 = FastPropertyName::Intern("_Splat1");
    // The scale is the terrain's size over the tile size, 100 / 10 and 50 / 25; the offset is the
    // tile offset over the tile size, 5 / 10 and 5 / 25.
    EXPECT_EQ(Vector2f(10, 2), first.GetTextureScale(splat1));
    EXPECT_EQ(Vector2f(0.5f, 0.2f), first.GetTextureOffset(splat1));
    EXPECT_FLOAT_EQ(0.1f, first.GetColor(FastPropertyName::Intern("_Specular1")).r);
    EXPECT_FLOAT_EQ(0.5f, first.GetFloat(FastPropertyName::Intern("_Metallic0")));
    // Each add pass draws one queue step after the previous one.
    const int baseQueue = set.GetPassMaterial(1)->GetCustomRenderQueue() - 1;
    EXPECT_EQ(baseQueue + 2, set.GetPassMaterial(2)->GetCustomRenderQueue());
    // No add-pass or base-map shader can be found here, nor the fallback.
    EXPECT_EQ(1, console.Count("Unable to find shaders used for the terrain engine. Please include "
                               "Nature/Terrain/Diffuse shader in Graphics settings."));
    EXPECT_EQ(nullptr, set.GetBasemapMaterial());

    // Fewer layers drop the passes no alphamap feeds.
    Layers(3);
    set.Update();
    EXPECT_EQ(1, set.GetPassMaterialCount());
    // Slot 3 had a layer among the nine, so null here shows that the update clears slots past the
    // last layer instead of keeping the old texture.
    EXPECT_EQ(nullptr, TextureOf(*set.GetPassMaterial(0), "_Splat3"));
    EXPECT_FLOAT_EQ(0.5f, set.GetPassMaterial(0)->GetFloat(FastPropertyName::Intern("_Metallic1")));
}

TEST_F(TerrainMaterialSetTest, NoLayersStillDrawOnePassWithoutAControlMap)
{
    CapturedConsole console;
    TerrainMaterialSet set(data, materialTemplate, GetTerrainShaderNames(3), ColorRGBA32(127, 127, 127, 255), 0.5f, -1.0f);
    ASSERT_EQ(1, set.GetPassMaterialCount());
    EXPECT_EQ(nullptr, TextureOf(*set.GetPassMaterial(0), "_Control"));
    // Taking the data away leaves the one pass material in place.
    set.SetTerrainData(nullptr);
    EXPECT_EQ(1, set.GetPassMaterialCount());
    EXPECT_EQ(nullptr, set.GetBasemapMaterial());
}

TEST_F(TerrainMaterialSetTest, MaterialTypesAboveThreeUseTheLegacyDiffuseRow)
{
    EXPECT_STREQ("Nature/Terrain/Standard", GetTerrainShaderNames(0).firstPass);
    EXPECT_STREQ("Hidden/TerrainEngine/Splatmap/Specular-Base", GetTerrainShaderNames(2).baseMap);
    // Addresses are compared, so types 3 and 5 must return the very row of type 1, not an equal
    // copy.
    for (int type : {1, 3, 5})
        EXPECT_EQ(&GetTerrainShaderNames(1), &GetTerrainShaderNames(type)) << type;
}

TEST_F(TerrainMaterialSetTest, TheTemplateHashFollowsItsProperties)
{
    const uint32_t before = ComputeTerrainMaterialHash(*materialTemplate);
    EXPECT_EQ(before, ComputeTerrainMaterialHash(*materialTemplate));
    materialTemplate->SetFloat(FastPropertyName::Intern("_Smoothness"), 0.25f);
    // The value goes in through the setter and also straight into the saved floats, so the check
    // holds whichever of the two the hash reads.
    materialTemplate->GetWritableSavedProperties().m_Floats[FastPropertyName::Intern("_Smoothness")] = 0.25f;
    EXPECT_NE(before, ComputeTerrainMaterialHash(*materialTemplate));
}
}
