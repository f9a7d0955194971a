// The meta pass drawn on the OpenGL ES device (Mesa): renderers unwrapped
// into their atlas rectangles and read back as RGBA.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "Runtime/Core/Managers/ColorSpace.h"
#include "Runtime/GI/Enlighten/GIMetaPass.h"
#include "Runtime/Core/Managers/Interfaces/ITerrainManager.h"
#include "Runtime/Terrain/Terrain.h"
#include "Runtime/Terrain/TerrainData.h"
#include "Runtime/Terrain/TerrainManager.h"
#include "Runtime/Textures/Texture/Texture2D.h"
#include "Runtime/GfxDevice/Formats/TextureFormats.h"
#include "Tests/SceneRendering/StandardPixelTestSupport.h"

namespace gi_meta_pass_pixel_tests
{
// Its Meta pass places a vertex at its (x, y) in the renderer's atlas
// rectangle and outputs albedo red (the fragment control's x) and the
// emission control (its y) as blue.
const char* const kMetaShader =
    "Shader \"Test/MetaRed\" { SubShader {\n"
    " Pass { Tags { \"LightMode\" = \"Meta\" }\n"
    "  Program \"vp\" {\n"
    "   SubProgram \"gles3\" { \"!!GLES3#version 300 es\n"
    "#ifdef VERTEX\nin highp vec4 _glesVertex;\nuniform highp mat4 glstate_matrix_mvp;\n"
    "uniform highp vec4 orvix_DynamicLightmapST;\n"
    "void main() { gl_Position = glstate_matrix_mvp * vec4(_glesVertex.xy * orvix_DynamicLightmapST.xy + "
    "orvix_DynamicLightmapST.zw, 0.0, 1.0); }\n#endif\n"
    "#ifdef FRAGMENT\nuniform highp vec4 orvix_MetaFragmentControl;\nout lowp vec4 fragColor;\n"
    "void main() { fragColor = vec4(orvix_MetaFragmentControl.x, 0.0, orvix_MetaFragmentControl.y, 1.0); }\n"
    "#endif\n\" }\n"
    "  }\n"
    " }\n"
    "} }\n";

class GIMetaPassPixelTest : public GroundAndCubePixelTest
{
protected:
    // A unit quad in x and y (both windings) drawn with the meta shader,
    // with the GI flags given.
    MeshRenderer* MakeQuadRenderer(unsigned int giFlags)
    {
        Orvix::Material* material = MaterialFromText(kMetaShader);
        if (material == nullptr)
            return nullptr;
        material->SetLightmapFlags(giFlags);
        m_Material = PPtr<Orvix::Material>(material->GetInstanceID());
        std::vector<Vector3f> p, n;
        std::vector<uint32_t> idx;
        AddQuad(p, n, idx, Vector3f(0.5f, 0.5f, 0.0f), Vector3f(0.5f, 0, 0), Vector3f(0, 0.5f, 0), Vector3f(0, 0, 1));
        return MakeRenderer("quad", NewMesh(p, n, idx), Vector3f(0.0f, 0.0f, 0.0f));
    }

    // A quad at `centre` (sides 1 in x and y, both windings) whose second
    // UV set spans `uvWidth` x 1 of the image from its corner, drawn with
    // the fixture's material.
    MeshRenderer* MakeUV1Quad(const Vector3f& centre, float uvWidth)
    {
        std::vector<Vector3f> p, n;
        std::vector<uint32_t> idx;
        AddQuad(p, n, idx, centre, Vector3f(0.5f, 0, 0), Vector3f(0, 0.5f, 0), Vector3f(0, 0, 1));
        Mesh* mesh = NewMesh(p, n, idx);
        std::vector<Vector2f> uvs;
        for (const Vector3f& v : p)
            uvs.push_back(Vector2f((v.x - centre.x + 0.5f) * uvWidth, v.y - centre.y + 0.5f));
        mesh->SetUV(1, uvs.data(), static_cast<uint32_t>(uvs.size()));
        return MakeRenderer("uv1 quad", mesh, Vector3f(0.0f, 0.0f, 0.0f));
    }

    static std::vector<int> Texel(const std::vector<unsigned char>& image, int width, int x, int y)
    {
        const size_t at = (static_cast<size_t>(y) * width + x) * 4;
        return std::vector<int>{image[at], image[at + 1], image[at + 2], image[at + 3]};
    }
};

// The quad fills the whole 8 x 8 image, red with full alpha in RGBA order.
TEST_F(GIMetaPassPixelTest, AnAlbedoQuadFillsTheImageInRGBAOrder)
{
    MeshRenderer* quad = MakeQuadRenderer(0);
    ASSERT_NE(nullptr, quad);
    GIMetaRenderer record;
    record.rendererInstanceID = quad->GetInstanceID();
    std::vector<unsigned char> image(8 * 8 * 4, 7);
    ASSERT_TRUE(RenderGIAlbedo(8, 8, &record, 1, image.data(), 0, 0, kGIRenderAlbedo, false, nullptr));
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            ASSERT_EQ((std::vector<int>{255, 0, 0, 255}), Texel(image, 8, x, y)) << x << "," << y;
}

// The atlas rectangle places the renderer: the left half only, the rest
// cleared to transparent black; post-processing halves it.
TEST_F(GIMetaPassPixelTest, TheAtlasRectanglePlacesTheRendererAndPostProcessingHalves)
{
    MeshRenderer* quad = MakeQuadRenderer(0);
    ASSERT_NE(nullptr, quad);
    GIMetaRenderer record;
    record.rendererInstanceID = quad->GetInstanceID();
    record.atlasST[0] = 0.5f;
    std::vector<unsigned char> image(8 * 8 * 4, 7);
    ASSERT_TRUE(RenderGIAlbedo(8, 8, &record, 1, image.data(), 0, 0, kGIRenderAlbedo, false, nullptr));
    EXPECT_EQ((std::vector<int>{255, 0, 0, 255}), Texel(image, 8, 3, 5));
    EXPECT_EQ((std::vector<int>{0, 0, 0, 0}), Texel(image, 8, 4, 5));
    std::vector<unsigned char> halved(4 * 4 * 4, 7);
    ASSERT_TRUE(RenderGIAlbedo(8, 8, &record, 1, halved.data(), 0, 1, kGIRenderAlbedo, true, nullptr));
    EXPECT_EQ((std::vector<int>{255, 0, 0, 255}), Texel(halved, 4, 1, 1));
    EXPECT_EQ((std::vector<int>{0, 0, 0, 0}), Texel(halved, 4, 2, 1));
}

// Emission draws a realtime-emissive material with the emission control
// on; GI flags 5 (emission black) never emit.
TEST_F(GIMetaPassPixelTest, EmissionFollowsTheMaterialsGIFlags)
{
    const struct
    {
        unsigned int giFlags;
        std::vector<int> texel;
    } cases[] = {{1, {0, 0, 255, 255}}, {5, {0, 0, 0, 0}}, {2, {0, 0, 0, 0}}};
    for (const auto& c : cases)
    {
        MeshRenderer* quad = MakeQuadRenderer(c.giFlags);
        ASSERT_NE(nullptr, quad);
        GIMetaRenderer record;
        record.rendererInstanceID = quad->GetInstanceID();
        std::vector<unsigned char> image(4 * 4 * 4, 7);
        ASSERT_TRUE(RenderGIEmission(4, 4, &record, 1, image.data(), 0, 0, kGIRenderRealtimeEmission, false, nullptr));
        EXPECT_EQ(c.texel, Texel(image, 4, 2, 2)) << c.giFlags;
        quad->SetEnabled(false);
    }
}

// The game's "Standard" draws its Meta pass placed by the mesh's second UV
// set: albedo as colour x texture below 0.97, emission as linear RGBM of
// range 5 for a realtime-emissive material only.
TEST_F(GIMetaPassPixelTest, StandardDrawsAlbedoAndEmissionByTheLightmapUVs)
{
    Orvix::Material* material = Orvix::Material::CreateFromShader(standardShader, 0);
    ASSERT_NE(nullptr, material);
    KeepAsset(material->GetInstanceID());
    ASSERT_GE(FindMetaPass(*material), 0);
    material->SetColor(FastPropertyName::Intern("_Color"), ColorRGBAf(0.5f, 1.0f, 0.0f, 1.0f));
    material->SetColor(FastPropertyName::Intern("_EmissionColor"), ColorRGBAf(2.0f, 0.5f, 0.0f, 1.0f));
    m_Material = PPtr<Orvix::Material>(material->GetInstanceID());
    // Far from the unit square in space: only the UVs (the left half) place it.
    MeshRenderer* quad = MakeUV1Quad(Vector3f(5.0f, 5.0f, 3.0f), 0.5f);
    ASSERT_NE(nullptr, quad);

    GIMetaRenderer record;
    record.rendererInstanceID = quad->GetInstanceID();
    std::vector<unsigned char> albedo(8 * 8 * 4, 7);
    ASSERT_TRUE(RenderGIAlbedo(8, 8, &record, 1, albedo.data(), 0, 0, kGIRenderAlbedo, false, nullptr));
    const std::vector<int> left = Texel(albedo, 8, 1, 4);
    EXPECT_NEAR(128, left[0], 2);
    EXPECT_EQ(247, left[1]);
    EXPECT_EQ(0, left[2]);
    EXPECT_EQ(255, left[3]);
    EXPECT_EQ((std::vector<int>{0, 0, 0, 0}), Texel(albedo, 8, 6, 4));

    const struct
    {
        unsigned int giFlags;
        bool emits;
    } cases[] = {{1, true}, {2, false}, {5, false}};
    for (const auto& c : cases)
    {
        material->SetLightmapFlags(c.giFlags);
        std::vector<unsigned char> emission(8 * 8 * 4, 7);
        ASSERT_TRUE(RenderGIEmission(8, 8, &record, 1, emission.data(), 0, 0, kGIRenderRealtimeEmission, false, nullptr));
        const std::vector<int> texel = Texel(emission, 8, 1, 4);
        if (!c.emits)
        {
            EXPECT_EQ((std::vector<int>{0, 0, 0, 0}), texel) << c.giFlags;
            continue;
        }
        // Gamma-space colours are made linear first.
        const bool linear = GetActiveColorSpace() == kLinearColorSpace;
        const float m = texel[3] / 255.0f * 5.0f;
        EXPECT_NEAR(linear ? 2.0f : std::pow(2.0f, 2.2f), texel[0] / 255.0f * m, 0.05f);
        EXPECT_NEAR(linear ? 0.5f : std::pow(0.5f, 2.2f), texel[1] / 255.0f * m, 0.05f);
        EXPECT_EQ(0, texel[2]);
    }
}

// A material whose shader has no Meta pass draws with the default
// material's ("Standard", white); without one that has a Meta pass the
// renderer is left out with a console line.
TEST_F(GIMetaPassPixelTest, AMaterialWithoutAMetaPassDrawsWithTheDefaultMaterials)
{
    const char* const plainShader =
        "Shader \"Test/NoMeta\" { SubShader { Pass { Program \"vp\" { SubProgram \"gles3\" { \"!!GLES3#version 300 es\n"
        "#ifdef VERTEX\nin highp vec4 _glesVertex;\nuniform highp mat4 glstate_matrix_mvp;\n"
        "void main() { gl_Position = glstate_matrix_mvp * _glesVertex; }\n#endif\n"
        "#ifdef FRAGMENT\nout lowp vec4 fragColor;\nvoid main() { fragColor = vec4(0.0, 1.0, 0.0, 1.0); }\n#endif\n\" } } } } }";
    Orvix::Material* material = MaterialFromText(plainShader);
    ASSERT_NE(nullptr, material);
    ASSERT_EQ(-1, FindMetaPass(*material));
    m_Material = PPtr<Orvix::Material>(material->GetInstanceID());
    MeshRenderer* quad = MakeUV1Quad(Vector3f(0.5f, 0.5f, 0.0f), 1.0f);
    ASSERT_NE(nullptr, quad);
    GIMetaRenderer record;
    record.rendererInstanceID = quad->GetInstanceID();
    // The default material is made anew from the "Standard" of this test.
    const auto dropDefaultMaterial = []() {
        if (Orvix::Material* made = Orvix::GetDefaultMaterial())
            DestroySingleObject(made);
    };

    UseScriptMapper().AddShader(standardShader, "Standard");
    dropDefaultMaterial();
    std::vector<unsigned char> image(4 * 4 * 4, 7);
    ASSERT_TRUE(RenderGIAlbedo(4, 4, &record, 1, image.data(), 0, 0, kGIRenderAlbedo, false, nullptr));
    EXPECT_EQ((std::vector<int>{247, 247, 247, 255}), Texel(image, 4, 2, 2));
    dropDefaultMaterial();

    // Without "Standard" the default material is the error shader's, which has no Meta pass.
    UseScriptMapper().AddShader(standardShader, "Test/NotStandard");
    CapturedConsole console;
    dropDefaultMaterial();
    ASSERT_TRUE(RenderGIAlbedo(4, 4, &record, 1, image.data(), 0, 0, kGIRenderAlbedo, false, nullptr));
    EXPECT_EQ((std::vector<int>{0, 0, 0, 0}), Texel(image, 4, 2, 2));
    EXPECT_NE(std::string::npos, console.Text().find("GI: material does not have Meta pass, and could not find default "
                                                     "material. Object will not be affecting GI."));
    dropDefaultMaterial();
}

// Terrains draw their base map over the terrain module's unit quad with the
// base-map material's ("Diffuse") Meta pass.
class GITerrainMetaPassPixelTest : public GIMetaPassPixelTest
{
protected:
    void SetUp() override
    {
        GIMetaPassPixelTest::SetUp();
        if (HasFatalFailure())
            return;
        LoadGameShaders({"Diffuse", "Terrain-Standard-AddPass", "Terrain-Standard-FirstPass"});
        if (HasFatalFailure())
            return;
        StartTerrainModule(nullptr);
    }
    void TearDown() override
    {
        if (m_Terrain != nullptr)
            DestroyGameObjectHierarchy(*m_Terrain);
        CleanupTerrainModule(nullptr);
        GIMetaPassPixelTest::TearDown();
    }

    // A flat 17 x 17 terrain of one splat layer in `colour`.
    Terrain& MakeTerrain(ColorRGBA32 colour)
    {
        TerrainData* data = ObjectCast<TerrainData>(
            Object::CreateByClassID(ClassID_TerrainData, 0, kMemBaseObject, kCreateObjectDefault));
        KeepAsset(data->GetInstanceID());
        data->GetHeightmap().SetResolution(17);
        data->GetHeightmap().SetSize(Vector3f(16, 1, 16));
        Texture2D* texture = MakeTexture(colour, colour);
        std::vector<SplatPrototype> layers(1);
        layers[0].texture = PPtr<Texture2D>(texture);
        data->GetSplatDatabase().SetAlphamapResolution(16);
        data->GetSplatDatabase().SetBaseMapResolution(16);
        data->GetSplatDatabase().SetSplatPrototypes(layers);
        m_Terrain = CreateGameObjectWithComponents("Terrain", true, 0, "Transform", "Terrain", nullptr);
        // Far from the unit square: only the quad's UVs place it.
        m_Terrain->GetTransform().SetPosition(Vector3f(40.0f, 3.0f, 40.0f));
        Terrain& terrain = *static_cast<Terrain*>(m_Terrain->QueryComponentExactClassID(ClassID_Terrain));
        terrain.SetTerrainData(PPtr<TerrainData>(data));
        return terrain;
    }

    // 4 x 4 texels, the left half `left` and the right half `right`.
    Texture2D* MakeTexture(ColorRGBA32 left, ColorRGBA32 right)
    {
        Texture2D* texture = Texture2D::Create(4, 4, Orvix::kTexFormatRGBA32, false, false);
        KeepAsset(texture->GetInstanceID());
        texture->SetFilterMode(0);
        std::vector<ColorRGBA32> pixels(16);
        for (int i = 0; i < 16; ++i)
            pixels[i] = i % 4 < 2 ? left : right;
        texture->SetPixels32(0, pixels.data(), 16);
        texture->ApplyFromScript(false, false);
        return texture;
    }

    Orvix::GameObject* m_Terrain = nullptr;
};

// The splat layer's colour reaches the albedo through the base map; the
// atlas rectangle places the terrain like any renderer.
TEST_F(GITerrainMetaPassPixelTest, ATerrainsBaseMapColourFillsItsAtlasRectangle)
{
    Terrain& terrain = MakeTerrain(ColorRGBA32(255, 0, 0, 255));
    GIMetaRenderer record;
    record.rendererInstanceID = terrain.GetInstanceID();
    record.atlasST[0] = 0.5f;
    std::vector<unsigned char> image(8 * 8 * 4, 7);
    ASSERT_TRUE(RenderGIAlbedo(8, 8, &record, 1, image.data(), 0, 0, kGIRenderAlbedo, false, nullptr));
    EXPECT_EQ((std::vector<int>{247, 0, 0, 255}), Texel(image, 8, 1, 3));
    EXPECT_EQ((std::vector<int>{247, 0, 0, 255}), Texel(image, 8, 3, 6));
    EXPECT_EQ((std::vector<int>{0, 0, 0, 0}), Texel(image, 8, 5, 3));
}

// A chunk's rectangle of the base map fills the chunk system's image, and
// the base-map material's texture placement is given back afterwards.
TEST_F(GITerrainMetaPassPixelTest, AChunkDrawsItsRectangleOfTheBaseMap)
{
    Terrain& terrain = MakeTerrain(ColorRGBA32(255, 255, 255, 255));
    Orvix::Material* basemap = GetTerrainManagerModuleSlot().Get().GetBasemapMaterial(&terrain);
    ASSERT_NE(nullptr, basemap);
    const int mainTex = FastPropertyName::Intern("_MainTex");
    basemap->SetTexture(mainTex, MakeTexture(ColorRGBA32(255, 0, 0, 255), ColorRGBA32(0, 0, 255, 255)));

    const struct
    {
        float offsetX;
        std::vector<int> texel;
    } cases[] = {{0.0f, {247, 0, 0, 255}}, {0.5f, {0, 0, 247, 255}}};
    for (const auto& c : cases)
    {
        GIMetaRenderer record;
        record.rendererInstanceID = terrain.GetInstanceID();
        record.chunkST[0] = 0.5f;
        record.chunkST[2] = c.offsetX;
        std::vector<unsigned char> image(8 * 8 * 4, 7);
        ASSERT_TRUE(RenderGIAlbedo(8, 8, &record, 1, image.data(), 0, 0, kGIRenderAlbedo, false, nullptr));
        for (int x : {0, 3, 4, 7})
            EXPECT_EQ(c.texel, Texel(image, 8, x, 4)) << c.offsetX << " at " << x;
        EXPECT_EQ(1.0f, basemap->GetTextureScale(mainTex).x);
        EXPECT_EQ(0.0f, basemap->GetTextureOffset(mainTex).x);
    }
}
}
