// Billboard renderers drawn by the forward loop on the OpenGL ES device
// (Mesa, 128 x 128): the quad of the asset faces the camera at the
// renderer's place, alone and in a batched run.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "Runtime/Meshes/Billboards/BillboardAsset.h"
#include "Runtime/Meshes/Billboards/BillboardBatchManager.h"
#include "Runtime/GfxDevice/Batching/BatchRenderer.h"
#include "Runtime/GfxDevice/Shaders/MaterialPropertyBlock.h"
#include "Runtime/Meshes/Billboards/BillboardRenderer.h"
#include "Runtime/Scene/Transform/Transform.h"
#include "Runtime/SceneRendering/RenderLoops/ForwardRenderLoop.h"
#include "Runtime/SceneRendering/Culling/LODGroup.h"
#include "Runtime/SceneRendering/Culling/LODGroupManager.h"
#include "Runtime/SceneRendering/Settings/QualitySettings.h"
#include "Runtime/Textures/Texture/Texture2D.h"
#include "Runtime/GfxDevice/Formats/TextureFormats.h"
#include "Tests/SceneRendering/StandardPixelTestSupport.h"

namespace billboard_pixel_tests
{
// A billboard shader that spreads the outline along the camera's tangent by
// slot 0's size, in the colour the vertex program computes from `uniforms`.
std::string BillboardShaderText(const char* name, const char* passTags, const char* uniforms, const char* colour)
{
    return std::string("Shader \"") + name + "\" {\n"
           " SubShader { Tags { \"Queue\" = \"Geometry\" }\n"
           "  Pass { " + passTags + " Cull Off\n"
           "   Program \"vp\" { SubProgram \"gles3\" { \"!!GLES3#version 300 es\n"
           "#ifdef VERTEX\n"
           "in highp vec4 _glesVertex;\n"
           "in mediump vec4 _glesMultiTexCoord0;\n"
           "uniform highp mat4 glstate_matrix_mvp;\n"
           "uniform highp vec4 _TreeSize0;\n"
           "uniform highp vec4 _BillboardTangent;\n" + uniforms +
           "out lowp vec4 xlv_COLOR;\n"
           "void main() {\n"
           "    highp vec2 c = _glesMultiTexCoord0.xy;\n"
           "    highp vec3 offset = _BillboardTangent.xyz * (_TreeSize0.x * (c.x - 0.5)) +\n"
           "                        vec3(0.0, _TreeSize0.z + _TreeSize0.y * c.y, 0.0);\n"
           "    gl_Position = glstate_matrix_mvp * vec4(_glesVertex.xyz + offset, 1.0);\n"
           "    xlv_COLOR = " + colour + ";\n"
           "}\n"
           "#endif\n"
           "#ifdef FRAGMENT\n"
           "in lowp vec4 xlv_COLOR;\n"
           "out lowp vec4 fragColor;\n"
           "void main() { fragColor = xlv_COLOR; }\n"
           "#endif\n"
           "\" } }\n"
           "  }\n"
           " }\n"
           "}\n";
}

// After the objects went: the next test starts with neither batches nor
// records (an emptied record would wait for a refresh).
void EndBillboards()
{
    DestroyBillboardRendererRegistry();
    DestroyBillboardBatchManager();
}

class BillboardPixelTest : public GroundAndCubePixelTest
{
protected:
    void SetUp() override
    {
        GroundAndCubePixelTest::SetUp();
        if (HasFatalFailure())
            return;
        Shader* shader = Shader::CreateFromText(EngineString(ShaderText().c_str()));
        ASSERT_NE(nullptr, shader);
        KeepAsset(shader->GetInstanceID());
        Orvix::Material* material = Orvix::Material::CreateFromShader(shader->GetInstanceID(), 0);
        KeepAsset(material->GetInstanceID());
        m_Asset = static_cast<BillboardAsset*>(
            Object::CreateByClassID(ClassID_BillboardAsset, 0, kMemBaseObject, kCreateObjectDefault));
        KeepAsset(m_Asset->GetInstanceID());
        BillboardAssetData& d = m_Asset->GetData();
        d.width = 2.0f;
        d.height = 4.0f;
        d.bottom = 0.0f;
        d.imageTexCoords = {Vector4f(0, 0, 1, 1)};
        d.rotated = {0};
        d.vertices = {Vector2f(0, 0), Vector2f(0, 1), Vector2f(1, 1), Vector2f(1, 0)};
        d.indices = {0, 1, 2, 2, 3, 0};
        m_Asset->SetMaterial(PPtr<Orvix::Material>(material));
        StartBillboardBatchRefresh();
        AfterAssetMade();
        StartFrameDump();
        // Looking along +z from the origin.
        m_Camera = &MakeCamera(Vector3f(0, 0, 0), Quaternionf(0, 0, 0, 1));
    }
    void TearDown() override
    {
        StopBillboardBatchRefresh();
        GroundAndCubePixelTest::TearDown();
        EndBillboards();
    }
    // White, in a pass for every light mode.
    virtual std::string ShaderText() const { return BillboardShaderText("Test/Billboard", "", "", "vec4(1.0)"); }
    // Before the frame dump and the camera: the scene's further objects.
    virtual void AfterAssetMade() {}
    void Place(const Vector3f& position)
    {
        Orvix::GameObject* go = MakeObject("billboard", "BillboardRenderer");
        m_Placed.push_back(go);
        go->GetTransform().SetPosition(position);
        static_cast<BillboardRenderer*>(go->QueryComponentExactClassID(ClassID_BillboardRenderer))
            ->SetBillboard(PPtr<BillboardAsset>(m_Asset));
    }
    // Gives the billboard's renderer a property the test shaders do not read.
    void SetOwnProperty(size_t index, float value)
    {
        Renderer* renderer = static_cast<Renderer*>(m_Placed[index]->QueryComponentExactClassID(ClassID_BillboardRenderer));
        MaterialPropertyBlock& block = renderer->GetOrCreatePropertyBlock();
        const float tint[4] = {value, 0, 0, 1};
        block.AddVector(FastPropertyName::Intern("_Tint"), tint);
        block.ComputeHash();
    }
    // The frame and the batched draws and objects it took.
    FramePixels RenderCounted(int& batches, int& objects)
    {
        const GfxDeviceStats::DrawStats before = GetGfxDevice().GetFrameStats().GetDrawStats();
        const FramePixels frame = RenderFrame();
        const GfxDeviceStats::DrawStats after = GetGfxDevice().GetFrameStats().GetDrawStats();
        batches = after.dynamicBatches - before.dynamicBatches;
        objects = after.dynamicBatchedObjects - before.dynamicBatchedObjects;
        return frame;
    }
    // Two alike billboards batch; once the second has properties of its own
    // they draw apart, both still shown (their red channel full).
    void ExpectOwnPropertiesKeepTwoApart()
    {
        for (float x : {-3.0f, 3.0f})
            Place(Vector3f(x, -2, 14));
        RenderFrame();
        int batches = 0, objects = 0;
        RenderCounted(batches, objects);
        ASSERT_EQ(1, batches) << "alike, they batch";
        SetOwnProperty(1, 1.0f);
        const FramePixels frame = RenderCounted(batches, objects);
        EXPECT_EQ(0, batches);
        for (float x : {-3.0f, 3.0f})
            EXPECT_EQ(255, frame.RGBA(kSize / 2 + static_cast<int>(x * 7.9f), kSize / 2)[0]) << x;
    }
    static int White(const FramePixels& frame, int x0, int x1)
    {
        int white = 0;
        for (int y = 0; y < frame.height; ++y)
            for (int x = x0; x < x1; ++x)
                white += frame.At(x, y)[0] == 255 && frame.At(x, y)[2] == 255 ? 1 : 0;
        return white;
    }
    BillboardAsset* m_Asset = nullptr;
    std::vector<Orvix::GameObject*> m_Placed;
};

TEST_F(BillboardPixelTest, OneBillboardStandsWhereItsRendererIs)
{
    Place(Vector3f(0, -2, 10)); // 2 wide, 4 high, centred ahead
    const FramePixels frame = RenderFrame();
    // 10 m away with a 60 degree view: 1 m is 64 / (10 tan 30) = 11 pixels.
    const int covered = White(frame, 0, kSize);
    EXPECT_GT(covered, 2 * 11 * 4 * 11 * 8 / 10);
    EXPECT_LT(covered, 2 * 11 * 4 * 11 * 12 / 10);
    EXPECT_EQ(255, frame.RGBA(kSize / 2, kSize / 2)[0]);
    EXPECT_EQ(0, frame.RGBA(kSize / 2 + 20, kSize / 2)[0]) << "nothing beside the quad";
}

TEST_F(BillboardPixelTest, ThreeBillboardsDrawSideBySide)
{
    for (float x : {-4.0f, 0.0f, 4.0f})
        Place(Vector3f(x, -2, 10));
    const FramePixels frame = RenderFrame();
    const int third = kSize / 3;
    EXPECT_GT(White(frame, 0, third), 60);
    EXPECT_GT(White(frame, third, 2 * third), 60);
    EXPECT_GT(White(frame, 2 * third, kSize), 60);
}

TEST_F(BillboardPixelTest, TheForwardLoopDrawsARunOfBillboardsAsOneBatch)
{
    const float xs[] = {-6.0f, -3.0f, 0.0f, 3.0f, 6.0f};
    for (float x : xs)
        Place(Vector3f(x, -2, 14));
    RenderFrame(); // registers the renderers
    const GfxDeviceStats::DrawStats before = GetGfxDevice().GetFrameStats().GetDrawStats();
    const FramePixels frame = RenderFrame();
    const GfxDeviceStats::DrawStats after = GetGfxDevice().GetFrameStats().GetDrawStats();
    EXPECT_EQ(1, after.dynamicBatches - before.dynamicBatches);
    EXPECT_EQ(5, after.dynamicBatchedObjects - before.dynamicBatchedObjects);
    // 14 m away: 1 m is 7.9 pixels; each one stands where its renderer is.
    for (float x : xs)
        EXPECT_EQ(255, frame.RGBA(kSize / 2 + static_cast<int>(x * 7.9f), kSize / 2)[0]) << x;
    EXPECT_EQ(0, frame.RGBA(kSize / 2 + static_cast<int>(1.5f * 7.9f), kSize / 2)[0]) << "nothing between them";
}

// Billboards whose own properties differ are not drawn in one batch: the
// run's set-up could serve only one of them.
TEST_F(BillboardPixelTest, BillboardsWithDifferentOwnPropertiesDrawApart)
{
    ExpectOwnPropertiesKeepTwoApart();
}

// The same billboards seen by a vertex-lit camera under a red sun.
class VertexLitBillboardPixelTest : public BillboardPixelTest
{
protected:
    // Coloured by the first vertex light.
    std::string ShaderText() const override
    {
        return BillboardShaderText("Test/VertexLitBillboard", "Tags { \"LightMode\" = \"Vertex\" }",
                                   "uniform highp vec4 orvix_LightColor0;\n", "vec4(orvix_LightColor0.rgb, 1.0)");
    }
    void AfterAssetMade() override { MakeWhiteSun(Quaternionf(0, 0, 0, 1)).SetColor(ColorRGBAf(1, 0, 0, 1)); }
    void SetUp() override
    {
        BillboardPixelTest::SetUp();
        if (HasFatalFailure())
            return;
        m_Camera->SetRenderingPath(kRenderPathVertexLit);
    }
    static bool IsRed(const std::vector<int>& p) { return p[0] == 255 && p[1] == 0 && p[2] == 0; }
};

TEST_F(VertexLitBillboardPixelTest, ARunOfBillboardsDrawsAsOneBatchWithThePixelsOfOneByOne)
{
    ASSERT_EQ(kRenderPathVertexLit, m_Camera->CalculateRenderingPath());
    const float xs[] = {-6.0f, -3.0f, 0.0f, 3.0f, 6.0f};
    for (float x : xs)
        Place(Vector3f(x, -2, 14));
    RenderFrame(); // registers the renderers
    int batches = 0, objects = 0;
    const FramePixels batched = RenderCounted(batches, objects);
    EXPECT_EQ(1, batches);
    EXPECT_EQ(5, objects);
    // 14 m away: 1 m is 7.9 pixels; each stands where its renderer is, in the sun's colour.
    for (float x : xs)
        EXPECT_TRUE(IsRed(batched.RGBA(kSize / 2 + static_cast<int>(x * 7.9f), kSize / 2))) << x;
    EXPECT_FALSE(IsRed(batched.RGBA(kSize / 2 + static_cast<int>(1.5f * 7.9f), kSize / 2))) << "nothing between them";

    // Each with properties of its own: drawn one by one.
    for (size_t i = 0; i < m_Placed.size(); ++i)
        SetOwnProperty(i, static_cast<float>(i));
    const FramePixels single = RenderCounted(batches, objects);
    EXPECT_EQ(0, batches);
    ASSERT_EQ(batched.rgba.size(), single.rgba.size());
    size_t differing = 0;
    for (size_t i = 0; i < batched.rgba.size(); ++i)
        differing += batched.rgba[i] != single.rgba[i] ? 1 : 0;
    EXPECT_EQ(0u, differing);
}

TEST_F(VertexLitBillboardPixelTest, BillboardsWithDifferentOwnPropertiesDrawApart)
{
    ExpectOwnPropertiesKeepTwoApart();
}

// The head's vertex lights serve a whole run: a lamp that reaches only one
// of two billboards keeps them apart.
TEST_F(VertexLitBillboardPixelTest, BillboardsLitByDifferentLightsDrawApart)
{
    for (float x : {-3.0f, 3.0f})
        Place(Vector3f(x, -2, 14));
    Orvix::GameObject* go = MakeObject("lamp", "Light");
    Light& lamp = *static_cast<Light*>(go->QueryComponentExactClassID(ClassID_Light));
    lamp.SetType(kLightTypePoint);
    lamp.SetColor(ColorRGBAf(0, 1, 0, 1));
    lamp.SetIntensity(1.0f);
    lamp.SetRange(2.0f);
    go->GetTransform().SetPosition(Vector3f(-3, 0, 13));
    lamp.OnTransformChanged();
    RenderFrame();
    int batches = 0, objects = 0;
    const FramePixels frame = RenderCounted(batches, objects);
    EXPECT_EQ(0, batches);
    EXPECT_TRUE(IsRed(frame.RGBA(kSize / 2 + static_cast<int>(3.0f * 7.9f), kSize / 2))) << "the sun alone";
    EXPECT_NE(frame.RGBA(1, 1), frame.RGBA(kSize / 2 - static_cast<int>(3.0f * 7.9f), kSize / 2)) << "drawn too";
}

// The game's billboard shader on an asset of two images, side by side in a
// 2 x 1 atlas: red and green, each cut out along a triangle's outline.
class BillboardShaderPixelTest : public GroundAndCubePixelTest
{
protected:
    void SetUp() override
    {
        GroundAndCubePixelTest::SetUp();
        if (HasFatalFailure())
            return;
        Shader* shader = Shader::CreateFromText(EngineString(GameShaderText("Shaders/Billboard.shader").c_str()));
        ASSERT_NE(nullptr, shader);
        KeepAsset(shader->GetInstanceID());
        Texture2D* atlas = Texture2D::Create(2, 1, Orvix::kTexFormatRGBA32, false, false);
        KeepAsset(atlas->GetInstanceID());
        const ColorRGBA32 pixels[2] = {ColorRGBA32(255, 0, 0, 255), ColorRGBA32(0, 255, 0, 255)};
        atlas->SetPixels32(0, pixels, 2);
        atlas->SetFilterMode(0);
        atlas->ApplyFromScript(false, false);
        Orvix::Material* material = Orvix::Material::CreateFromShader(shader->GetInstanceID(), 0);
        KeepAsset(material->GetInstanceID());
        material->SetTexture(FastPropertyName::Intern("_MainTex"), atlas);
        m_Asset = static_cast<BillboardAsset*>(
            Object::CreateByClassID(ClassID_BillboardAsset, 0, kMemBaseObject, kCreateObjectDefault));
        KeepAsset(m_Asset->GetInstanceID());
        BillboardAssetData& d = m_Asset->GetData();
        d.width = 4.0f;
        d.height = 4.0f;
        d.bottom = 0.0f;
        d.imageTexCoords = {Vector4f(0, 0, 0.5f, 1), Vector4f(0.5f, 0, 0.5f, 1)};
        d.rotated = {0, 0};
        // A triangle with its tip up: the upper corners of the quad stay empty.
        d.vertices = {Vector2f(0, 0), Vector2f(0.5f, 1), Vector2f(1, 0)};
        d.indices = {0, 1, 2};
        m_Asset->SetMaterial(PPtr<Orvix::Material>(material));
        MakeWhiteSun(Quaternionf(0, 0, 0, 1));
        StartBillboardBatchRefresh();
        StartFrameDump();
        m_Camera = &MakeCamera(Vector3f(0, 0, 0), Quaternionf(0, 0, 0, 1)); // along +z
    }
    void TearDown() override
    {
        StopBillboardBatchRefresh();
        GroundAndCubePixelTest::TearDown();
        EndBillboards();
    }
    Orvix::GameObject* Place(const Vector3f& position, float turnDegrees)
    {
        Orvix::GameObject* go = MakeObject("billboard", "BillboardRenderer");
        go->GetTransform().SetPosition(position);
        go->GetTransform().SetRotation(AxisRotation(Vector3f(0, 1, 0), turnDegrees));
        static_cast<BillboardRenderer*>(go->QueryComponentExactClassID(ClassID_BillboardRenderer))
            ->SetBillboard(PPtr<BillboardAsset>(m_Asset));
        return go;
    }
    static bool IsRed(const std::vector<int>& p) { return p[0] > 150 && p[1] < 60 && p[2] < 60; }
    static bool IsGreen(const std::vector<int>& p) { return p[1] > 150 && p[0] < 60 && p[2] < 60; }
    BillboardAsset* m_Asset = nullptr;
};

// A camera looking along +z stands at angle pi / 2: of two images the
// second faces it; the billboard turned a quarter round shows the first.
// The outline cuts the quad to a triangle.
TEST_F(BillboardShaderPixelTest, TheImageFacingTheCameraIsShownInItsOutline)
{
    struct Case
    {
        float turn;
        bool red;
    } cases[] = {{0.0f, false}, {90.0f, true}};
    for (const Case& c : cases)
    {
        Orvix::GameObject* go = Place(Vector3f(0, -2, 10), c.turn);
        const FramePixels frame = RenderFrame();
        // 10 m away 1 m is 11 pixels; the eye is level with the triangle's middle.
        const std::vector<int> middle = frame.RGBA(kSize / 2, kSize / 2);
        EXPECT_EQ(c.red, IsRed(middle)) << c.turn;
        EXPECT_EQ(!c.red, IsGreen(middle)) << c.turn;
        // 1.8 m above and below the middle, 1.6 m aside: beside the base the
        // triangle covers it, beside the tip the background shows.
        int covered = 0;
        for (int dy : {-20, 20})
        {
            const std::vector<int> centre = frame.RGBA(kSize / 2, kSize / 2 + dy);
            EXPECT_TRUE(IsRed(centre) || IsGreen(centre)) << c.turn << " " << dy;
            const std::vector<int> aside = frame.RGBA(kSize / 2 - 18, kSize / 2 + dy);
            covered += IsRed(aside) || IsGreen(aside) ? 1 : 0;
        }
        EXPECT_EQ(1, covered) << c.turn << ": the outline is cut out";
        go->GetTransform().SetPosition(Vector3f(0, -2, -100)); // behind the camera
    }
}

// Three billboards of one batch material: each stands where its renderer
// is, with the image its own turn chooses.
TEST_F(BillboardShaderPixelTest, BillboardsOfOneBatchEachStandAndTurnAsTheirRenderers)
{
    Place(Vector3f(-5, -2, 12), 90.0f);
    Place(Vector3f(0, -2, 12), 0.0f);
    Place(Vector3f(5, -2, 12), 90.0f);
    const FramePixels frame = RenderFrame();
    // 12 m away: 1 m is 9.2 pixels.
    const int step = static_cast<int>(5 * 9.2f);
    const int y = kSize / 2;
    EXPECT_TRUE(IsRed(frame.RGBA(kSize / 2 - step, y)));
    EXPECT_TRUE(IsGreen(frame.RGBA(kSize / 2, y)));
    EXPECT_TRUE(IsRed(frame.RGBA(kSize / 2 + step, y)));
    EXPECT_FALSE(IsRed(frame.RGBA(kSize / 2 - step / 2, y)) || IsGreen(frame.RGBA(kSize / 2 - step / 2, y)))
        << "nothing between them";
}

// With the quality level's billboardsFaceCameraPosition a billboard turns
// to the camera's position rather than to its plane: one off to the side
// then shows the image for the direction from the eye to it.
TEST_F(BillboardShaderPixelTest, FacingTheCameraPositionTurnsABillboardToTheEye)
{
    QualitySettings* quality = static_cast<QualitySettings*>(
        Object::CreateByClassID(ClassID_QualitySettings, 0, kMemBaseObject, kCreateObjectDefault));
    GameManager* previous = GetManagerPtrFromContext(kQualitySettingsIndex);
    SetManagerInContext(kQualitySettingsIndex, quality);
    BillboardRenderer* renderer = static_cast<BillboardRenderer*>(
        Place(Vector3f(3, -2, 8), 0.0f)->QueryComponentExactClassID(ClassID_BillboardRenderer));
    // The plane's angle is pi / 2 (the second, green image); the eye sees
    // the billboard from atan2(8, 3) = 1.21, nearer the first, red one.
    for (bool face : {false, true, false})
    {
        QualitySetting level;
        level.name = "Level";
        level.billboardsFaceCameraPosition = face;
        quality->SetLevels(std::vector<QualitySetting>{level});
        quality->SetCurrentIndex(0, false);
        const FramePixels frame = RenderFrame();
        Orvix::Material* material = static_cast<Orvix::Material*>(renderer->GetMaterial(0));
        ASSERT_NE(nullptr, material);
        EXPECT_EQ(face, material->IsKeywordEnabled("BILLBOARD_FACE_CAMERA_POS"));
        // 8 m away 1 m is 13.9 pixels: the middle of the triangle at 3 m aside, level with the eye.
        const std::vector<int> middle = frame.RGBA(kSize / 2 + 42, kSize / 2);
        EXPECT_EQ(face, IsRed(middle)) << face;
        EXPECT_EQ(!face, IsGreen(middle)) << face;
    }
    SetManagerInContext(kQualitySettingsIndex, previous);
    DestroySingleObject(quality);
}

// Five assets of four images with one material make batches of four and
// one; two billboards of each, drawn by the loop in the sun, make one
// batched draw per batch, each billboard with its own asset's image.
TEST_F(BillboardShaderPixelTest, BillboardsOfFiveAssetsDrawInOneBatchedDrawPerBatch)
{
    std::vector<BillboardAsset*> assets;
    for (int i = 0; i < 5; ++i)
    {
        BillboardAsset* asset = static_cast<BillboardAsset*>(
            Object::CreateByClassID(ClassID_BillboardAsset, 0, kMemBaseObject, kCreateObjectDefault));
        KeepAsset(asset->GetInstanceID());
        asset->GetData() = m_Asset->GetData();
        // Four images: the one facing a camera along +z (the second) is green for odd assets.
        const Vector4f red(0, 0, 0.5f, 1), green(0.5f, 0, 0.5f, 1);
        asset->GetData().imageTexCoords = {red, i % 2 == 1 ? green : red, red, red};
        asset->GetData().rotated = {0, 0, 0, 0};
        asset->SetMaterial(m_Asset->GetMaterial());
        assets.push_back(asset);
    }
    for (int i = 0; i < 5; ++i)
        for (int k = 0; k < 2; ++k)
        {
            BillboardRenderer* r = static_cast<BillboardRenderer*>(
                Place(Vector3f(-10.0f + 5.0f * i, k == 0 ? -5.0f : 1.0f, 20), 0.0f)
                    ->QueryComponentExactClassID(ClassID_BillboardRenderer));
            r->SetBillboard(PPtr<BillboardAsset>(assets[static_cast<size_t>(i)]));
        }
    RenderFrame(); // registers the renderers
    EXPECT_EQ(2, GetBillboardBatchManager().GetBatchCount());
    std::vector<int> shares;
    for (BillboardAsset* asset : assets)
        shares.push_back(GetBillboardBatchManager().GetBatchAssetCount(asset->GetInstanceID()));
    std::sort(shares.begin(), shares.end());
    EXPECT_EQ((std::vector<int>{1, 4, 4, 4, 4}), shares);
    const GfxDeviceStats::DrawStats before = GetGfxDevice().GetFrameStats().GetDrawStats();
    const FramePixels frame = RenderFrame();
    const GfxDeviceStats::DrawStats after = GetGfxDevice().GetFrameStats().GetDrawStats();
    EXPECT_EQ(2, after.dynamicBatches - before.dynamicBatches);
    EXPECT_EQ(10, after.dynamicBatchedObjects - before.dynamicBatchedObjects);
    // 20 m away: 1 m is 5.5 pixels; the lower row's middles lie 3 m below the eye.
    for (int i = 0; i < 5; ++i)
        for (float y : {-3.0f, 3.0f})
        {
            const std::vector<int> p = frame.RGBA(kSize / 2 + static_cast<int>((-10.0f + 5.0f * i) * 5.5f),
                                                  kSize / 2 + static_cast<int>(y * 5.5f));
            EXPECT_TRUE(i % 2 == 1 ? IsGreen(p) : IsRed(p)) << i << " " << y << ": " << p[0] << "," << p[1] << "," << p[2];
        }
}

// A billboard as level 0 of a group, half-way through its cross-fade band
// to an empty level 1: the shader keeps about half of its pixels, the same
// billboard without a fade all of them.
TEST_F(BillboardShaderPixelTest, ACrossFadingBillboardKeepsItsFadesShareOfThePixels)
{
    const bool ownsManager = GetLODGroupManagerPtr() == nullptr;
    if (ownsManager)
        CreateGlobalLODGroupManager();
    GetLODGroupManager().Clear();
    GetLODGroupManager().SetLODBias(1.0f);
    GetLODGroupManager().SetMaximumLODLevel(0);
    // Level 0 ends at 4 / 0.3 = 13.3 (distance x 2 tan 30), its band starts at
    // 4 / (0.3 + 0.5 x 0.7) = 6.15; at 8.44 m the measure is 9.74, fade 0.5.
    Orvix::GameObject* go = MakeObject("billboard", "BillboardRenderer", "LODGroup");
    go->GetTransform().SetPosition(Vector3f(0, -2, 8.44f));
    go->GetTransform().SetRotation(AxisRotation(Vector3f(0, 1, 0), 90.0f));
    BillboardRenderer& renderer =
        *static_cast<BillboardRenderer*>(go->QueryComponentExactClassID(ClassID_BillboardRenderer));
    renderer.SetBillboard(PPtr<BillboardAsset>(m_Asset));
    LODGroup& group = *static_cast<LODGroup*>(go->QueryComponentExactClassID(ClassID_LODGroup));
    group.SetSize(4.0f);
    group.SetLocalReferencePoint(Vector3f(0, 2, 0));
    const auto redPixels = [&](int fadeMode) {
        std::vector<LOD> lods(2);
        lods[0].screenRelativeHeight = 0.3f;
        lods[0].fadeMode = fadeMode;
        lods[0].fadeTransitionWidth = 0.5f;
        lods[0].renderers.resize(1);
        lods[0].renderers[0].renderer = PPtr<Renderer>(renderer.GetInstanceID());
        lods[1].screenRelativeHeight = 0.001f;
        group.SetLODs(lods);
        const FramePixels frame = RenderFrame();
        int red = 0;
        for (int y = 0; y < kSize; ++y)
            for (int x = 0; x < kSize; ++x)
                red += IsRed(frame.RGBA(x, y)) ? 1 : 0;
        return red;
    };
    const int whole = redPixels(kLODFadeNone);
    const int faded = redPixels(kLODFadeCrossFade);
    EXPECT_GT(whole, 200);
    EXPECT_NEAR(0.5, static_cast<double>(faded) / whole, 0.1) << faded << " of " << whole;
    go->SetActive(false);
    if (ownsManager)
        DestroyGlobalLODGroupManager();
}

// Three billboards handed to the renderer as one batched run (the render
// loop here draws them one by one): the expanded vertices carry each
// instance's place, scale and turn, and the slot picks the asset's sizes
// and images. The middle one shows a second asset of the batch whose two
// images are the first's swapped: unturned, it is red too.
TEST_F(BillboardShaderPixelTest, ABatchedRunDrawsEachInstanceInPlaceWithItsImage)
{
    BillboardAsset* swapped = static_cast<BillboardAsset*>(
        Object::CreateByClassID(ClassID_BillboardAsset, 0, kMemBaseObject, kCreateObjectDefault));
    KeepAsset(swapped->GetInstanceID());
    swapped->GetData() = m_Asset->GetData();
    std::swap(swapped->GetData().imageTexCoords[0], swapped->GetData().imageTexCoords[1]);
    swapped->SetMaterial(m_Asset->GetMaterial());
    std::vector<BillboardRenderer*> renderers;
    for (float x : {-5.0f, 0.0f, 5.0f})
        renderers.push_back(static_cast<BillboardRenderer*>(
            Place(Vector3f(x, -2, 12), x == 0.0f ? 0.0f : 90.0f)->QueryComponentExactClassID(ClassID_BillboardRenderer)));
    renderers[1]->SetBillboard(PPtr<BillboardAsset>(swapped));
    RenderFrame(); // registers the renderers and places them
    ASSERT_EQ(1, GetBillboardBatchManager().GetSlot(swapped->GetInstanceID()));

    Orvix::Material* material = static_cast<Orvix::Material*>(renderers[0]->GetMaterial(0));
    ASSERT_NE(nullptr, material);
    std::vector<RenderNode> nodes;
    for (BillboardRenderer* r : renderers)
        nodes.push_back(RenderNode{r->GetWorldMatrix(), r, 0, r->GetTransformType()});
    m_Camera->SetupRender(&Glintor::GetGlobalShaderState().m_Sheet, kRenderFlagSetRenderTarget);
    m_Camera->Clear(false);
    const VertexInputBindings* bindings =
        material->SetPass(0, Glintor::GetGlobalShaderState(), material->GetActiveSubShaderIndex());
    ASSERT_NE(nullptr, bindings);
    const int batchesBefore = GetGfxDevice().GetFrameStats().GetDrawStats().dynamicBatches;
    renderers[0]->RenderMultiple(nodes.data(), static_cast<int>(nodes.size()), true, *bindings);
    EXPECT_EQ(batchesBefore + 1, GetGfxDevice().GetFrameStats().GetDrawStats().dynamicBatches) << "one batch for the run";
    GetGLESDevice().PresentFrame();
    const FramePixels frame = ReadDumpedFrame(m_Frame++);
    // Lit by whatever light the device last had: compare hues only.
    const auto reddish = [](const std::vector<int>& p) { return p[0] > 40 && 2 * p[1] < p[0] && 2 * p[2] < p[0]; };
    const auto greenish = [](const std::vector<int>& p) { return p[1] > 40 && 2 * p[0] < p[1] && 2 * p[2] < p[1]; };
    const int step = static_cast<int>(5 * 9.2f);
    EXPECT_TRUE(reddish(frame.RGBA(kSize / 2 - step, kSize / 2)));
    EXPECT_TRUE(reddish(frame.RGBA(kSize / 2, kSize / 2)));
    EXPECT_TRUE(reddish(frame.RGBA(kSize / 2 + step, kSize / 2)));
    const std::vector<int> between = frame.RGBA(kSize / 2 - step / 2, kSize / 2);
    EXPECT_FALSE(reddish(between) || greenish(between)) << "nothing between them";
}
}

