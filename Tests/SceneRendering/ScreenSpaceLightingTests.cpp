#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "Runtime/Camera/CameraManager.h"
#include "Runtime/Camera/LightAttenuation.h"
#include "Runtime/Core/Managers/ManagerContext.h"
#include "Runtime/Core/Objects/ClassIDs.h"
#include "Runtime/Core/Objects/PersistentManagerServices.h"
#include "Runtime/GfxDevice/Commands/RenderingCommandBuffer.h"
#include "Runtime/GfxDevice/Device/GpuCapabilities.h"
#include "Runtime/Loading/BuiltinResources.h"
#include "Runtime/SceneRendering/RenderLoops/ScreenSpaceLighting.h"
#include "Runtime/SceneRendering/Settings/GraphicsSettings.h"
#include "Runtime/Shaders/Glintor/RuntimeShader.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Textures/RenderTextures/RenderTexture.h"
#include "Runtime/Textures/Texture/Texture2D.h"
#include "Tests/Common/CapturedConsole.h"
#include "Tests/SceneRendering/StandardPixelTestSupport.h"

namespace
{
TEST(LayerStencilMapTest, TheFirstFourExcludedLayersGetBitsThreeToZeroAndTheFifthNone)
{
    LayerStencilMap map;
    const uint32_t excluded = (1u << 1) | (1u << 4) | (1u << 5) | (1u << 9) | (1u << 20);
    BuildLayerStencilMap(map, excluded);
    EXPECT_EQ(excluded, map.excludedLayers);
    EXPECT_EQ(5, map.count);
    const struct
    {
        int layer;
        int bit;
    } cases[] = {{0, -1}, {1, 3}, {4, 2}, {5, 1}, {9, 0}, {20, -1}, {31, -1}};
    for (const auto& c : cases)
        EXPECT_EQ(c.bit, map.stencilBits[c.layer]) << "layer " << c.layer;

    LayerStencilMap none;
    BuildLayerStencilMap(none, 0);
    EXPECT_EQ(0, none.count);
    for (int layer = 0; layer < 32; ++layer)
        EXPECT_EQ(-1, none.stencilBits[layer]);
}

TEST(LayerStencilMapTest, ALightsMaskHoldsTheBitsOfTheLayersItLeavesOut)
{
    LayerStencilMap map;
    BuildLayerStencilMap(map, (1u << 1) | (1u << 4) | (1u << 5) | (1u << 9) | (1u << 20));
    const struct
    {
        uint32_t cullingMask;
        uint8_t mask;
    } cases[] = {
        {0xFFFFFFFFu, 0},                        // every layer: no test on layer bits
        {~(1u << 4), 1u << 2},                   // one excluded layer
        {~((1u << 1) | (1u << 9)), 0x08 | 0x01}, // two
        {~(1u << 20), 0},                        // the fifth layer has no bit to test
        {~(1u << 7), 0},                         // a layer no light excludes has none either
        {0, 0x0F},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.mask, GetLightStencilMask(c.cullingMask, map)) << std::hex << c.cullingMask;
}

TEST(PrePassStencilTest, TheByteCarriesDrawnUnbakedBeyondShadowsAndLayer)
{
    const struct
    {
        bool baked;
        bool beyond;
        int layerBit;
        int expected;
    } cases[] = {
        {true, false, -1, 0x80}, {false, false, -1, 0xC0}, {false, true, -1, 0xE0},
        {true, true, 3, 0xA8},   {false, false, 0, 0xC1},  {true, false, 7, 0x80},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.expected, PrePassStencilByte(c.baked, c.beyond, c.layerBit))
            << c.baked << " " << c.beyond << " " << c.layerBit;
}

TEST(PrePassAmbientTest, LinearSpaceConvertsColourButNotAlpha)
{
    const ColorRGBAf low = PrePassAmbient(ColorRGBAf(0.04045f, 1.0f, 2.0f, 0.5f), 1.0f, true);
    EXPECT_FLOAT_EQ(0.04045f / 12.92f, low.r);
    EXPECT_FLOAT_EQ(1.0f, low.g);
    EXPECT_NEAR(std::pow(2.0f, 2.2f), low.b, 1e-5f);
    EXPECT_FLOAT_EQ(0.5f, low.a);

    const ColorRGBAf mid = PrePassAmbient(ColorRGBAf(0.25f, 0.25f, 0.25f, 1.0f), 2.0f, true);
    EXPECT_NEAR(std::pow((0.5f + 0.055f) / 1.055f, 2.4f), mid.r, 1e-6f);
    EXPECT_FLOAT_EQ(2.0f, mid.a);

    const ColorRGBAf gamma = PrePassAmbient(ColorRGBAf(0.25f, 0.5f, 0.75f, 1.0f), 2.0f, false);
    EXPECT_FLOAT_EQ(0.5f, gamma.r);
    EXPECT_FLOAT_EQ(1.5f, gamma.b);
}

// Each case makes a and b differ in two fields, the earlier of which must decide.
TEST(PrePassQueueTest, OrdersByLayerQueueLightmapsBatchThenNearToFar)
{
    struct Case
    {
        const char* what;
        void (*make)(RenderQueueEntry& a, RenderQueueEntry& b);
        bool aFirst;
    };
    const Case cases[] = {
        {"equal entries", [](RenderQueueEntry&, RenderQueueEntry&) {}, false},
        {"the sorting key before the queue",
         [](RenderQueueEntry& a, RenderQueueEntry& b) { a.sortingKey = 1; b.queue = 3000; }, false},
        {"the queue before the lightmaps",
         [](RenderQueueEntry& a, RenderQueueEntry& b) { a.queue = 1000; b.lightmapIndices = 0; }, true},
        {"static batches descending, before the distance",
         [](RenderQueueEntry& a, RenderQueueEntry& b) { a.staticBatchIndex = 2; b.staticBatchIndex = 1; b.sortDistance = 9.0f; }, true},
        {"the larger sort distance first, before the custom value",
         [](RenderQueueEntry& a, RenderQueueEntry& b) { a.sortDistance = 5.0f; b.sortDistance = 1.0f; b.extraSortValue = 9; }, true},
        {"the custom value descending",
         [](RenderQueueEntry& a, RenderQueueEntry&) { a.extraSortValue = 9; }, true},
    };
    for (const Case& c : cases)
    {
        RenderQueueEntry a = {}, b = {};
        a.queue = b.queue = 2000;
        a.lightmapIndices = b.lightmapIndices = 0xFFFF;
        c.make(a, b);
        EXPECT_EQ(c.aFirst, PrePassQueueLess(a, b)) << c.what;
        if (c.aFirst)
        {
            EXPECT_FALSE(PrePassQueueLess(b, a)) << c.what;
        }
    }
}

// The paths' lighting shaders in the graphics settings, over the ground and
// cube of the shadow tests.
class ScreenSpaceLightingPixelTest : public SunAndCubePixelTest
{
protected:
    void SetUp() override
    {
        SunAndCubePixelTest::SetUp();
        if (HasFatalFailure())
            return;
        m_Graphics = static_cast<GraphicsSettings*>(
            Object::CreateByClassID(ClassID_GraphicsSettings, 0, kMemBaseObject, kCreateObjectDefault));
        m_PreviousGraphics = GetManagerPtrFromContext(kGraphicsSettingsIndex);
        SetManagerInContext(kGraphicsSettingsIndex, m_Graphics);
        Shader* lighting = Shader::CreateFromText(
            EngineString(GameShaderText("Shaders/Internal-PrePassLighting.shader").c_str()));
        ASSERT_NE(nullptr, lighting);
        KeepAsset(lighting->GetInstanceID());
        m_Graphics->SetLegacyDeferredShader(lighting->GetInstanceID());
        Shader* shading = Shader::CreateFromText(
            EngineString(GameShaderText("Shaders/Internal-DeferredShading.shader").c_str()));
        ASSERT_NE(nullptr, shading);
        KeepAsset(shading->GetInstanceID());
        m_Graphics->SetDeferredShader(shading->GetInstanceID());
        // "Standard" again with its deferred pass, which devices here drop.
        GetGraphicsCaps().hasDeferredPasses = true;
        Shader* standard = Shader::CreateFromText(EngineString(GameShaderText("Shaders/Standard.shader").c_str()));
        GetGraphicsCaps().hasDeferredPasses = false;
        ASSERT_NE(nullptr, standard);
        KeepAsset(standard->GetInstanceID());
        ASSERT_EQ(0, standard->GetRuntimeShader()->m_PathSubShader[4]);
        Orvix::Material* grey = Orvix::Material::CreateFromShader(standard->GetInstanceID(), 0);
        KeepAsset(grey->GetInstanceID());
        grey->SetColor(FastPropertyName::Intern("_Color"), ColorRGBAf(0.5f, 0.5f, 0.5f, 1.0f));
        m_Material = PPtr<Orvix::Material>(grey->GetInstanceID());
        m_Ground->SetMaterial(m_Material, 0);
        m_Cube->SetMaterial(m_Material, 0);
        // The scene target reaches the screen through the copy shader.
        Shader* copy = Shader::CreateFromText(EngineString(GameShaderText("DefaultResources/Internal-BlitCopy.shader").c_str()));
        ASSERT_NE(nullptr, copy);
        KeepAsset(copy->GetInstanceID());
        UseAsBlitCopyShader(*copy);
    }
    void TearDown() override
    {
        SetManagerInContext(kGraphicsSettingsIndex, m_PreviousGraphics);
        if (m_Graphics != nullptr)
            DestroySingleObject(m_Graphics);
        SunAndCubePixelTest::TearDown();
    }

    // A grey material of Standard's forward passes alone (the others renamed
    // to a mode no loop draws): the screen-space loops hand it back.
    PPtr<Orvix::Material> ForwardOnlyMaterial()
    {
        std::string text = GameShaderText("Shaders/Standard.shader");
        for (const char* mode : {"PrePassBase", "PrePassFinal", "Deferred"})
        {
            const std::string tag = std::string("\"LightMode\" = \"") + mode + "\"";
            text.replace(text.find(tag), tag.size(), "\"LightMode\" = \"ShadowCollector\"");
        }
        text.replace(text.find("Shader \"Standard\""), 17, "Shader \"StandardForwardOnly\"");
        Shader* shader = Shader::CreateFromText(EngineString(text.c_str()));
        if (shader == nullptr)
            return PPtr<Orvix::Material>();
        KeepAsset(shader->GetInstanceID());
        EXPECT_EQ(-1, shader->GetRuntimeShader()->m_PathSubShader[3]);
        EXPECT_EQ(-1, shader->GetRuntimeShader()->m_PathSubShader[4]);
        Orvix::Material* material = Orvix::Material::CreateFromShader(shader->GetInstanceID(), 0);
        KeepAsset(material->GetInstanceID());
        material->SetColor(FastPropertyName::Intern("_Color"), ColorRGBAf(0.5f, 0.5f, 0.5f, 1.0f));
        return PPtr<Orvix::Material>(material->GetInstanceID());
    }

    // A grey material of Standard's vertex-lit passes alone (the others
    // renamed to a mode no loop draws) in the queue: no forward subshader.
    PPtr<Orvix::Material> VertexLitOnlyMaterial(const char* queue)
    {
        std::string text = GameShaderText("Shaders/Standard.shader");
        for (const char* mode : {"ForwardBase", "ForwardAdd", "PrePassBase", "PrePassFinal", "Deferred"})
        {
            const std::string tag = std::string("\"LightMode\" = \"") + mode + "\"";
            text.replace(text.find(tag), tag.size(), "\"LightMode\" = \"ShadowCollector\"");
        }
        const std::string geometry = "\"Queue\" = \"Geometry\"";
        text.replace(text.find(geometry), geometry.size(), std::string("\"Queue\" = \"") + queue + "\"");
        text.replace(text.find("Shader \"Standard\""), 17, std::string("Shader \"StandardVertexLitOnly") + queue + "\"");
        Shader* shader = Shader::CreateFromText(EngineString(text.c_str()));
        if (shader == nullptr)
            return PPtr<Orvix::Material>();
        KeepAsset(shader->GetInstanceID());
        EXPECT_EQ(-1, shader->GetRuntimeShader()->m_PathSubShader[2]);
        EXPECT_EQ(0, shader->GetRuntimeShader()->m_PathSubShader[0]);
        Orvix::Material* material = Orvix::Material::CreateFromShader(shader->GetInstanceID(), 0);
        KeepAsset(material->GetInstanceID());
        material->SetColor(FastPropertyName::Intern("_Color"), ColorRGBAf(0.5f, 0.5f, 0.5f, 1.0f));
        return PPtr<Orvix::Material>(material->GetInstanceID());
    }

    // Inside a frame, as the player renders: a render that begins and ends
    // its own frame loses what it drew into the scene target on the way out.
    FramePixels RenderPath(int path)
    {
        m_Camera->SetRenderingPath(path);
        if (!GetGfxDevice().IsInsideFrame())
            GetGfxDevice().BeginFrame();
        return RenderFrame();
    }

    // Every pixel of the two frames within the tolerance; the count of those that are not.
    static int CountDifferences(const FramePixels& a, const FramePixels& b, int tolerance, std::string& first)
    {
        int count = 0;
        for (int y = 0; y < kSize; ++y)
        {
            for (int x = 0; x < kSize; ++x)
            {
                const std::vector<int> pa = a.RGBA(x, y), pb = b.RGBA(x, y);
                for (int c = 0; c < 3; ++c)
                {
                    if (std::abs(pa[c] - pb[c]) > tolerance)
                    {
                        if (count == 0)
                            first = "(" + std::to_string(x) + ", " + std::to_string(y) + ") channel " +
                                    std::to_string(c) + ": " + std::to_string(pa[c]) + " vs " + std::to_string(pb[c]);
                        ++count;
                        break;
                    }
                }
            }
        }
        return count;
    }

    // A clamped cookie lit in a disc of 0.8 of the cone.
    Texture2D* MakeDiscCookie()
    {
        const int kCookieSize = 32;
        Texture2D* cookie = Texture2D::Create(kCookieSize, kCookieSize, Orvix::kTexFormatRGBA32, false, true);
        if (cookie == nullptr)
            return nullptr;
        KeepAsset(cookie->GetInstanceID());
        for (int y = 0; y < kCookieSize; ++y)
        {
            for (int x = 0; x < kCookieSize; ++x)
            {
                const float dx = (x + 0.5f) / kCookieSize - 0.5f, dy = (y + 0.5f) / kCookieSize - 0.5f;
                const float alpha = dx * dx + dy * dy < 0.4f * 0.4f ? 1.0f : 0.0f;
                cookie->SetPixel(0, x, y, ColorRGBAf(1.0f, 1.0f, 1.0f, alpha));
            }
        }
        cookie->GetSettingsForWriting().m_WrapMode = 1;
        cookie->ApplySettings();
        cookie->ApplyFromScript(false, false);
        return cookie;
    }

    GraphicsSettings* m_Graphics = nullptr;

private:
    GameManager* m_PreviousGraphics = nullptr;
};

const int kScreenSpacePaths[] = {kRenderPathPrePass, kRenderPathDeferred};
// The pixels of a local light's shadow outline behind the unit cube (about
// 1.5 by 1.1 units at 11 pixels a unit) that may land one pixel apart.
const int kShadowOutlinePixels = 60;

TEST_F(ScreenSpaceLightingPixelTest, ASunAndAPointLightLightTheFrameAsForwardDoes)
{
    MakeLamp(Vector3f(-2.0f, 3.0f, 1.0f), ColorRGBAf(0.3f, 0.2f, 0.1f, 1.0f), 30.0f);
    const FramePixels forward = RenderPath(kRenderPathForward);
    for (int path : kScreenSpacePaths)
    {
        const FramePixels frame = RenderPath(path);
        std::string first;
        EXPECT_EQ(0, CountDifferences(forward, frame, 3, first)) << "path " << path << ", first at " << first;
        // Not both black: the lights reached the ground.
        EXPECT_GT(Ground(frame, -1.5f, 0.0f)[0], 100) << "path " << path;
        // Every texture the loop took went back after the camera rendered.
        EXPECT_EQ(0, GetTempRenderTextureManager()->GetInUseCount()) << "path " << path;
        // And passes drawn after the loop set their own stencil again.
        EXPECT_TRUE(GetPassStencilFromPass()) << "path " << path;
    }
}

// A point light of range 4 at (-2, 1, 0), the sun dark: on every path the
// ground gets its Lambert term times the falloff of the squared distance
// over the squared range, and nothing past the range.
TEST_F(ScreenSpaceLightingPixelTest, APointLightFallsOffOverItsRangeOnEveryPath)
{
    m_Sun->SetIntensity(0.0f);
    MakeLamp(Vector3f(-2.0f, 1.0f, 0.0f), ColorRGBAf(1.0f, 1.0f, 1.0f, 1.0f), 4.0f);
    const struct
    {
        float x, z;
    } points[] = {{-2.0f, -1.0f}, {-3.5f, -2.0f}, {-2.0f, 3.0f}, {-2.0f, 4.5f}};
    for (int path : {kRenderPathForward, kRenderPathPrePass, kRenderPathDeferred})
    {
        const FramePixels frame = RenderPath(path);
        for (const auto& p : points)
        {
            const float squared = (p.x + 2.0f) * (p.x + 2.0f) + 1.0f + p.z * p.z;
            const float lit = 1.0f / std::sqrt(squared) * LightAttenuation(squared / 16.0f);
            const int expected = static_cast<int>(std::lround(255.0f * 0.5f * (lit + 0.2f)));
            EXPECT_NEAR(expected, Ground(frame, p.x, p.z)[1], 3)
                << "path " << path << " at (" << p.x << ", " << p.z << "), distance^2 " << squared;
        }
    }
}

// A spot light 4 above the ground pointing down, its cookie a disc of 0.8 of
// the cone: every path lights the same disc with the same falloff.
TEST_F(ScreenSpaceLightingPixelTest, ASpotLightsCookieAndFalloffAgreeOnEveryPath)
{
    Texture2D* cookie = MakeDiscCookie();
    ASSERT_NE(nullptr, cookie);
    m_Sun->SetIntensity(0.0f);
    MakeSpot(Vector3f(-2.0f, 4.0f, 0.0f), AxisRotation(Vector3f(1.0f, 0.0f, 0.0f), 90.0f), 10.0f, 60.0f)
        .SetCookie(cookie->GetInstanceID());

    const int ambient = static_cast<int>(std::lround(255.0f * 0.5f * 0.2f));
    const int below = static_cast<int>(std::lround(255.0f * 0.5f * (LightAttenuation(0.16f) + 0.2f)));
    const FramePixels forward = RenderPath(kRenderPathForward);
    EXPECT_NEAR(below, Ground(forward, -2.0f, 0.0f)[1], 3) << "below the spot";
    EXPECT_NEAR(ambient, Ground(forward, -2.0f, 2.5f)[1], 2) << "outside the cookie's disc";
    EXPECT_NEAR(ambient, Ground(forward, 2.0f, 0.0f)[1], 2) << "outside the cone";
    for (int path : kScreenSpacePaths)
    {
        const FramePixels frame = RenderPath(path);
        std::string first;
        EXPECT_EQ(0, CountDifferences(forward, frame, 3, first)) << "path " << path << ", first at " << first;
    }
}

// The light passes sample the cookie at its sharpest mip, but the cookie is
// the scene's texture: its own bias is back once the light is drawn.
TEST_F(ScreenSpaceLightingPixelTest, TheCookieKeepsItsOwnMipBiasAfterTheLightPasses)
{
    Texture2D* cookie = MakeDiscCookie();
    ASSERT_NE(nullptr, cookie);
    cookie->SetMipMapBias(0.5f);
    m_Sun->SetIntensity(0.0f);
    MakeSpot(Vector3f(-2.0f, 4.0f, 0.0f), AxisRotation(Vector3f(1.0f, 0.0f, 0.0f), 90.0f), 10.0f, 60.0f)
        .SetCookie(cookie->GetInstanceID());
    for (int path : kScreenSpacePaths)
    {
        for (bool hdr : {false, true})
        {
            m_Camera->SetHDR(hdr);
            RenderPath(path);
            EXPECT_FLOAT_EQ(0.5f, cookie->GetSettings().m_MipBias) << "path " << path << (hdr ? ", high range" : "");
        }
    }
}

TEST_F(ScreenSpaceLightingPixelTest, TheSunsShadowFallsAsInTheForwardFrame)
{
    m_Sun->SetShadows(1);
    const int shadowed = static_cast<int>(std::lround(255.0f * 0.5f * 0.2f));
    const int lit = static_cast<int>(std::lround(255.0f * 0.5f * (0.70710678f + 0.2f)));
    for (int path : kScreenSpacePaths)
    {
        const FramePixels frame = RenderPath(path);
        EXPECT_NEAR(shadowed, Ground(frame, 1.0f, 0.0f)[0], 3) << "behind the cube, path " << path;
        EXPECT_NEAR(lit, Ground(frame, -1.5f, 0.0f)[0], 3) << "on the sun's side, path " << path;
        // The paths find the receiver's position differently: the shadow's
        // edge may move by a pixel, so at most its length (16 pixels) differs.
        const FramePixels forward = RenderPath(kRenderPathForward);
        std::string first;
        EXPECT_GE(16, CountDifferences(forward, frame, 3, first)) << "path " << path << ", first at " << first;
    }
}

// With the collector loaded the paths collect their suns into the screen
// over their own depth, as the forward loop does its main light: soft
// shadows through the 5 x 5 filter and 1, 2 or 4 cascades give the forward
// frame on every path but for a pixel along the shadow's outline. (Low
// resolution: the filter's texels are wide enough to see.)
TEST_F(ScreenSpaceLightingPixelTest, ASoftCascadedSunFallsAsInTheForwardFrame)
{
    ASSERT_NE(0, LoadShadowCollector());
    SetQualityShadows(2);
    m_Sun->SetShadows(2);
    m_Sun->GetShadowSettings().m_Resolution = 0;
    for (int cascades : {1, 2, 4})
    {
        m_Quality->SetShadowCascades(cascades);
        const FramePixels forward = RenderPath(kRenderPathForward);
        ASSERT_LE(4, CountPixelsBetween(forward, Vector3f(1.0f, 0.0f, 0.0f), Vector3f(2.0f, 0.0f, 0.0f), Expected(false),
                                        Expected(true)))
            << cascades << " cascades: the forward shadow is soft";
        for (int path : kScreenSpacePaths)
        {
            const FramePixels frame = RenderPath(path);
            std::string first;
            EXPECT_GE(16, CountDifferences(forward, frame, 3, first))
                << cascades << " cascades, path " << path << ", first at " << first;
            EXPECT_EQ(0, GetTempRenderTextureManager()->GetInUseCount()) << cascades << " cascades, path " << path;
        }
    }
}

// A second sun shining the other way, along (-1, -1, 0), throws the cube's
// shadow to -x. The paths collect every sun, so its shadow is soft there
// too (in the forward loop only the main light's is collected), and each
// shadow keeps the other sun's light.
TEST_F(ScreenSpaceLightingPixelTest, EverySunOfThePathsIsCollected)
{
    ASSERT_NE(0, LoadShadowCollector());
    SetQualityShadows(2);
    m_Sun->SetShadows(2);
    m_Sun->GetShadowSettings().m_Resolution = 0;
    Light& second = MakeWhiteSun(AxisRotation(Vector3f(0.0f, 1.0f, 0.0f), -90.0f) *
                                 AxisRotation(Vector3f(1.0f, 0.0f, 0.0f), 45.0f));
    second.SetShadows(2);
    second.GetShadowSettings().m_Resolution = 0;
    // One sun's light and the ambient; both suns'.
    const int one = Expected(true);
    const int both = static_cast<int>(std::lround(255.0f * 0.5f * (2.0f * 0.70710678f + 0.2f)));
    for (int path : kScreenSpacePaths)
    {
        const FramePixels frame = RenderPath(path);
        // The filter at this resolution reaches a little into the shadow's middle.
        EXPECT_NEAR(one, Ground(frame, 1.0f, 0.0f)[0], 16) << "the main sun's shadow, path " << path;
        EXPECT_NEAR(one, Ground(frame, -1.0f, 0.0f)[0], 16) << "the second sun's shadow, path " << path;
        EXPECT_NEAR(both, Ground(frame, 3.0f, 2.5f)[0], 3) << "in both suns' light, path " << path;
        for (float sign : {1.0f, -1.0f})
            EXPECT_LE(4, CountPixelsBetween(frame, Vector3f(sign * 1.0f, 0.0f, 0.0f), Vector3f(sign * 2.0f, 0.0f, 0.0f),
                                            one, both))
                << (sign > 0.0f ? "the main" : "the second") << " sun's soft edge, path " << path;
        EXPECT_EQ(0, GetTempRenderTextureManager()->GetInUseCount()) << "path " << path;
    }
}

// A receiver the deferred loop leaves to the forward passes (the fixture's
// first "Standard", whose deferred pass the device dropped) is not in the
// loop's depth, so a sun collected over it would leave that receiver lit:
// with such a receiver the suns keep their maps, and both suns' shadows fall
// on it as in the forward frame.
TEST_F(ScreenSpaceLightingPixelTest, AForwardReceiverOfTheDeferredLoopKeepsBothSunsShadows)
{
    ASSERT_NE(0, LoadShadowCollector());
    Shader* forwardOnly = ObjectCast<Shader>(Object::IDToPointer(standardShader));
    ASSERT_NE(nullptr, forwardOnly);
    ASSERT_EQ(-1, forwardOnly->GetRuntimeShader()->m_PathSubShader[4]);
    m_Ground->SetMaterial(MakeGreyMaterial(), 0);
    m_Sun->SetShadows(1);
    Light& second = MakeWhiteSun(AxisRotation(Vector3f(0.0f, 1.0f, 0.0f), -90.0f) *
                                 AxisRotation(Vector3f(1.0f, 0.0f, 0.0f), 45.0f));
    second.SetShadows(1);
    const FramePixels forward = RenderPath(kRenderPathForward);
    const FramePixels deferred = RenderPath(kRenderPathDeferred);
    for (float x : {1.0f, -1.0f})
    {
        EXPECT_NEAR(Expected(true), Ground(forward, x, 0.0f)[0], 3) << "forward: one sun's shadow at x = " << x;
        EXPECT_NEAR(Expected(true), Ground(deferred, x, 0.0f)[0], 3) << "deferred: one sun's shadow at x = " << x;
    }
    std::string first;
    EXPECT_GE(kShadowOutlinePixels, CountDifferences(forward, deferred, 3, first)) << "first at " << first;
}

// The ground 10 below the camera and a shadow distance of 10.5 (close
// fit): shadows fade from 8.4 (the last fifth of the distance), so at the
// ground the sun's shadow is 0.76 gone, on every path.
TEST_F(ScreenSpaceLightingPixelTest, ShadowsFadeOutTowardsTheShadowDistanceOnEveryPath)
{
    m_Sun->SetShadows(1);
    m_Quality->SetShadowDistance(10.5f);
    const float fade = (10.0f - 8.4f) / (10.5f - 8.4f);
    const int shadowed = static_cast<int>(std::lround(255.0f * 0.5f * (0.2f + 0.70710678f * fade)));
    const int lit = static_cast<int>(std::lround(255.0f * 0.5f * (0.2f + 0.70710678f)));
    for (int path : {kRenderPathForward, kRenderPathPrePass, kRenderPathDeferred})
    {
        const FramePixels frame = RenderPath(path);
        EXPECT_NEAR(shadowed, Ground(frame, 1.0f, 0.0f)[0], 3) << "behind the cube, path " << path;
        EXPECT_NEAR(lit, Ground(frame, -1.5f, 0.0f)[0], 3) << "on the sun's side, path " << path;
    }
}

// A spot and a point light at (-3, 3, 0) shining past the cube, the sun
// dark: on every path the ground behind the cube keeps the ambient and the
// frame is the forward one but for the shadow's outline, whose pixels the
// paths may place one apart (the receiver's position comes from the depth).
TEST_F(ScreenSpaceLightingPixelTest, SpotAndPointShadowsFallAsInTheForwardFrame)
{
    const GpuCapabilities& caps = GetGraphicsCaps();
    const bool cubeMaps = caps.supportsRenderTextureFormat[kRTFormatRFloat] || caps.supportsRenderTextureFormat[kRTFormatRHalf];
    m_Sun->SetIntensity(0.0f);
    const int ambient = static_cast<int>(std::lround(255.0f * 0.5f * 0.2f));
    Light& spot = MakeSpot(Vector3f(-3.0f, 3.0f, 0.0f),
                           AxisRotation(Vector3f(0.0f, 1.0f, 0.0f), 90.0f) * AxisRotation(Vector3f(1.0f, 0.0f, 0.0f), 45.0f),
                           20.0f, 120.0f);
    // The cone of a cookie of its own: the paths agree on what it lights.
    Texture2D* cookie = MakeDiscCookie();
    ASSERT_NE(nullptr, cookie);
    spot.SetCookie(cookie->GetInstanceID());
    Light& lamp = MakeLamp(Vector3f(-3.0f, 3.0f, 0.0f), ColorRGBAf(1.0f, 1.0f, 1.0f, 1.0f), 20.0f);
    Light* const lights[] = {&spot, &lamp};
    for (Light* light : lights)
    {
        if (light == &lamp && !cubeMaps)
            continue; // point shadows need float colour targets
        spot.GetGameObject().SetActive(light == &spot);
        lamp.GetGameObject().SetActive(light == &lamp);
        light->SetShadows(1);
        const char* kind = light == &spot ? "spot" : "point";
        const FramePixels forward = RenderPath(kRenderPathForward);
        ASSERT_NEAR(ambient, Ground(forward, 1.5f, 0.0f)[0], 3) << kind << ": the forward frame has the shadow";
        ASSERT_GT(Ground(forward, -1.5f, 0.0f)[0], ambient + 20) << kind << ": the forward frame is lit before the cube";
        for (int path : kScreenSpacePaths)
        {
            const FramePixels frame = RenderPath(path);
            EXPECT_NEAR(ambient, Ground(frame, 1.5f, 0.0f)[0], 3) << kind << " behind the cube, path " << path;
            EXPECT_NEAR(Ground(forward, -1.5f, 0.0f)[0], Ground(frame, -1.5f, 0.0f)[0], 3)
                << kind << " before the cube, path " << path;
            std::string first;
            EXPECT_GE(kShadowOutlinePixels, CountDifferences(forward, frame, 3, first))
                << kind << ", path " << path << ", first at " << first;
            EXPECT_EQ(0, GetTempRenderTextureManager()->GetInUseCount()) << kind << ", path " << path;
        }
        // Without its shadow the light reaches behind the cube on the paths as well.
        light->SetShadows(0);
        EXPECT_GT(Ground(RenderPath(kRenderPathDeferred), 1.5f, 0.0f)[0], ambient + 20) << kind;
    }
}

// No light on screen: the objects show their ambient alone, as forward
// draws them (the pre-pass reads its stand-in light buffer as no light).
TEST_F(ScreenSpaceLightingPixelTest, WithoutVisibleLightsTheObjectsKeepTheirAmbient)
{
    m_Sun->GetGameObject().SetActive(false);
    const int ambient = static_cast<int>(std::lround(255.0f * 0.5f * 0.2f));
    for (int path : kScreenSpacePaths)
    {
        const FramePixels frame = RenderPath(path);
        EXPECT_NEAR(ambient, Ground(frame, 2.0f, 2.0f)[1], 2) << "path " << path;
        const FramePixels forward = RenderPath(kRenderPathForward);
        std::string first;
        EXPECT_EQ(0, CountDifferences(forward, frame, 2, first)) << "path " << path << ", first at " << first;
    }
}

// What the pre-pass loop holds in its light-buffer and depth slots, read by a
// final filter before the camera hands its targets back; the filter shows
// the light buffer in place of the frame.
struct HeldPrePassTargets
{
    std::string lightBuffer, depth;
    int width = 0, height = 0;
    bool basePassDepth = false;
};
Camera* s_HoldingCamera = nullptr;
HeldPrePassTargets s_Held;
void ShowLightBufferFilter(Orvix::Component*, Object* source, Object* destination)
{
    const int kSlotDepth = 5, kSlotBasePassDepth = 6, kSlotLightBuffer = 8;
    const RenderLoop& loop = s_HoldingCamera->GetRenderLoop();
    s_Held = HeldPrePassTargets();
    Object* light = loop.GetBuiltinTarget(kSlotLightBuffer);
    if (light != nullptr && light->IsDerivedFrom(ClassID_RenderTexture))
    {
        const RenderTexture& texture = *static_cast<RenderTexture*>(light);
        s_Held.lightBuffer = texture.GetName();
        s_Held.width = texture.GetWidth();
        s_Held.height = texture.GetHeight();
    }
    if (Object* depth = loop.GetBuiltinTarget(kSlotDepth))
        s_Held.depth = depth->GetName();
    s_Held.basePassDepth = loop.GetBuiltinTarget(kSlotBasePassDepth) != nullptr;
    GetTextureServices().Blit(light != nullptr ? light : source, destination, nullptr, 0);
}

// No light on screen: the light buffer is a small stand-in that reads as no
// light, white in the low range's encoding and black in the high range's.
// On GLES3 the lights sample the base pass's copied depth.
TEST_F(ScreenSpaceLightingPixelTest, WithoutVisibleLightsThePrePassHoldsASmallStandInLightBuffer)
{
    m_Sun->GetGameObject().SetActive(false);
    s_HoldingCamera = m_Camera;
    AddCameraFilter(&ShowLightBufferFilter);
    ASSERT_EQ(kGfxRendererOpenGLES30, GetGfxDevice().GetRenderer());
    for (bool hdr : {false, true})
    {
        m_Camera->SetHDR(hdr);
        const FramePixels frame = RenderPath(kRenderPathPrePass);
        EXPECT_EQ("Fake Light Buffer", s_Held.lightBuffer) << (hdr ? "high range" : "low range");
        EXPECT_EQ(16, s_Held.width);
        EXPECT_EQ(16, s_Held.height);
        EXPECT_EQ("Deferred Depth", s_Held.depth);
        EXPECT_FALSE(s_Held.basePassDepth) << "GLES3 copies the depth instead of drawing it again";
        for (int c = 0; c < 3; ++c)
        {
            EXPECT_EQ(hdr ? 0 : 255, frame.RGBA(kSize / 2, kSize / 2)[c]) << "channel " << c << (hdr ? ", high range" : "");
            EXPECT_EQ(hdr ? 0 : 255, frame.RGBA(2, 2)[c]) << "channel " << c << (hdr ? ", high range" : "");
        }
    }
    // A visible light draws into the camera-sized buffer instead.
    m_Sun->GetGameObject().SetActive(true);
    m_Camera->SetHDR(false);
    RenderPath(kRenderPathPrePass);
    EXPECT_EQ("Light Buffer", s_Held.lightBuffer);
    EXPECT_EQ(kSize, s_Held.width);
}

// A light that leaves the cube's layer out lights the ground only: the
// layer's stencil bit keeps it off the cube's pixels.
TEST_F(ScreenSpaceLightingPixelTest, ALightsCullingMaskKeepsItOffTheLayersItExcludes)
{
    const int cubeLayer = 9;
    m_Cube->GetGameObject().SetLayer(cubeLayer);
    m_Sun->SetCullingMask(~(1u << cubeLayer));
    const FramePixels forward = RenderPath(kRenderPathForward);
    const int ambient = static_cast<int>(std::lround(255.0f * 0.5f * 0.2f));
    for (int path : kScreenSpacePaths)
    {
        const FramePixels frame = RenderPath(path);
        std::string first;
        EXPECT_EQ(0, CountDifferences(forward, frame, 3, first)) << "path " << path << ", first at " << first;
        EXPECT_NEAR(ambient, frame.RGBA(kSize / 2, kSize / 2)[0], 3) << "the cube's top, path " << path;
    }
}

TEST_F(ScreenSpaceLightingPixelTest, AnObjectWithoutPassesForThePathIsDrawnForward)
{
    const PPtr<Orvix::Material> forwardOnly = ForwardOnlyMaterial();
    ASSERT_NE(0, forwardOnly.GetInstanceID());
    m_Cube->SetMaterial(forwardOnly, 0);
    const FramePixels forward = RenderPath(kRenderPathForward);
    for (int path : kScreenSpacePaths)
    {
        const FramePixels frame = RenderPath(path);
        std::string first;
        EXPECT_EQ(0, CountDifferences(forward, frame, 3, first)) << "path " << path << ", first at " << first;
    }
}

// A high-range camera: the light buffer starts black and adds, the
// deferred lights add into the camera's own target; with and without lights.
TEST_F(ScreenSpaceLightingPixelTest, AHighRangeCameraLightsTheFrameAsForwardDoes)
{
    m_Camera->SetHDR(true);
    MakeLamp(Vector3f(-2.0f, 3.0f, 1.0f), ColorRGBAf(0.3f, 0.2f, 0.1f, 1.0f), 30.0f);
    for (bool lights : {true, false})
    {
        m_Sun->GetGameObject().SetActive(lights);
        const FramePixels forward = RenderPath(kRenderPathForward);
        for (int path : kScreenSpacePaths)
        {
            const FramePixels frame = RenderPath(path);
            std::string first;
            EXPECT_EQ(0, CountDifferences(forward, frame, 3, first))
                << "path " << path << (lights ? " with" : " without") << " the sun, first at " << first;
        }
    }
}

// The built-in light volumes, made here: the unit cube stands for the
// icosahedra (a unit across), handed out by a store of our own for the
// resources' path IDs.
class LightVolumeStore : public IPersistentManagerServices
{
public:
    std::map<int64_t, int> ids;
    int InstanceIDForLocalID(const char*, int64_t pathID) override
    {
        const auto found = ids.find(pathID);
        return found != ids.end() ? found->second : 0;
    }
};

// A lighting shader without falloff: every pixel its volume's pass reaches
// gets the whole light colour.
const char kFlatLightShader[] = R"(Shader "Hidden/Test-FlatLight" {
    SubShader {
        Pass {
            ZWrite Off Blend DstColor Zero
            Program "vp" {
                SubProgram "gles3" { "!!GLES3#version 300 es
#ifdef VERTEX
in highp vec4 _glesVertex;
uniform highp mat4 glstate_matrix_mvp;
void main() {
    gl_Position = glstate_matrix_mvp * _glesVertex;
}
#endif
#ifdef FRAGMENT
uniform highp vec4 _LightColor;
out highp vec4 fragColor;
void main() {
    fragColor = vec4(exp2(-_LightColor.rgb), 1.0);
}
#endif
" }
            }
        }
        Pass {
            ZWrite Off Blend One One
        }
    }
    Fallback Off
})";

class LightVolumePixelTest : public ScreenSpaceLightingPixelTest
{
protected:
    void SetUp() override
    {
        ScreenSpaceLightingPixelTest::SetUp();
        if (HasFatalFailure())
            return;
        DefaultResourceManager& resources = GetDefaultResourceManager();
        ASSERT_TRUE(resources.GetEntries().empty());
        // Wound once: the marking counts the faces in front of the scene.
        Mesh* volume = MakeCube(false);
        m_Store.ids[10211] = m_Store.ids[10212] = volume->GetInstanceID();
        SetPersistentManagerServices(&m_Store);
        resources.AddResource(10211, "icosphere.fbx", "Mesh");
        resources.AddResource(10212, "icosahedron.fbx", "Mesh");
        resources.SortEntries();
    }
    void TearDown() override
    {
        GetDefaultResourceManager().Clear();
        SetPersistentManagerServices(nullptr);
        ScreenSpaceLightingPixelTest::TearDown();
    }
    LightVolumeStore m_Store;
};

// The volume of a light floating above the ground holds no part of the
// scene: marked first, it lights nothing. Two lights at the ground share
// their volume: each clears its mark after it, so both add their light.
TEST_F(LightVolumePixelTest, ALightLightsOnlyWhatLiesInsideItsVolume)
{
    Shader* flat = Shader::CreateFromText(EngineString(kFlatLightShader));
    ASSERT_NE(nullptr, flat);
    KeepAsset(flat->GetInstanceID());
    m_Graphics->SetLegacyDeferredShader(flat->GetInstanceID());
    m_Sun->GetGameObject().SetActive(false);
    MakeLamp(Vector3f(2.0f, 3.0f, 2.0f), ColorRGBAf(1.0f, 1.0f, 1.0f, 1.0f), 1.0f);
    for (int i = 0; i < 2; ++i)
        MakeLamp(Vector3f(-2.0f, 0.5f, -2.0f), ColorRGBAf(0.5f, 0.5f, 0.5f, 1.0f), 1.0f);
    const FramePixels frame = RenderPath(kRenderPathPrePass);
    const int ambient = static_cast<int>(std::lround(255.0f * 0.5f * 0.2f));
    const int lit = static_cast<int>(std::lround(255.0f * 0.5f * (1.0f + 0.2f)));
    EXPECT_NEAR(ambient, Ground(frame, 2.0f, 2.0f)[1], 2) << "below the floating light";
    EXPECT_NEAR(lit, Ground(frame, -2.0f, -2.0f)[1], 3) << "inside both lights' volume";
    EXPECT_NEAR(ambient, Ground(frame, -2.0f, 1.0f)[1], 2) << "past the volume";
}

// With their volumes the paths' point lights still agree with forward.
TEST_F(LightVolumePixelTest, PointLightsDrawnAsVolumesLightTheFrameAsForwardDoes)
{
    MakeLamp(Vector3f(-2.0f, 1.0f, 1.0f), ColorRGBAf(0.6f, 0.4f, 0.2f, 1.0f), 3.0f);
    MakeLamp(Vector3f(2.0f, 2.0f, -1.0f), ColorRGBAf(0.2f, 0.4f, 0.6f, 1.0f), 4.0f);
    const FramePixels forward = RenderPath(kRenderPathForward);
    for (int path : kScreenSpacePaths)
    {
        const FramePixels frame = RenderPath(path);
        std::string first;
        EXPECT_EQ(0, CountDifferences(forward, frame, 3, first)) << "path " << path << ", first at " << first;
    }
}

// The camera stands inside a lamp's volume, which crosses the near plane
// but not the far one: its back faces are drawn where they lie behind the
// scene (front faces culled, depth test Greater), as the front ones are
// clipped away.
TEST_F(LightVolumePixelTest, ALightAroundTheCameraIsDrawnFromInsideItsVolume)
{
    m_Sun->GetGameObject().SetActive(false);
    MakeLamp(Vector3f(0.0f, 8.0f, 0.0f), ColorRGBAf(0.6f, 0.5f, 0.4f, 1.0f), 40.0f);
    const FramePixels forward = RenderPath(kRenderPathForward);
    const int ambient = static_cast<int>(std::lround(255.0f * 0.5f * 0.2f));
    ASSERT_GT(Ground(forward, 1.5f, 0.0f)[0], ambient + 20) << "the lamp reaches the ground beside the cube";
    for (int path : kScreenSpacePaths)
    {
        const FramePixels frame = RenderPath(path);
        std::string first;
        EXPECT_EQ(0, CountDifferences(forward, frame, 3, first)) << "path " << path << ", first at " << first;
    }
}

// Shows the camera's depth-normals texture in place of its frame: the
// camera's own (forward), else the one its loop combined.
Camera* s_DepthNormalsCamera = nullptr;
void ShowDepthNormalsFilter(Orvix::Component*, Object* source, Object* destination)
{
    Object* shown = s_DepthNormalsCamera->GetDepthNormalsTexture();
    if (shown == nullptr)
        shown = s_DepthNormalsCamera->GetRenderLoop().GetBuiltinTarget(4);
    GetTextureServices().Blit(shown != nullptr ? shown : source, destination, nullptr, 0);
}

// The screen-space paths make the depth-normals texture from their own
// normals and depth: it holds what the forward camera's depth-normals pass
// writes (view normals, linear depth; the background as cleared).
class DepthNormalsPixelTest : public ScreenSpaceLightingPixelTest
{
protected:
    // The camera shows its depth-normals texture; the depth-normals shader
    // also draws transparent objects when asked (a second subshader).
    void ShowDepthNormals(bool withTransparent)
    {
        for (const char* name : {"DefaultResources/Camera-DepthNormalTexture.shader",
                                 "DefaultResources/Internal-CombineDepthNormals.shader"})
        {
            std::string text = GameShaderText(name);
            const size_t first = text.find("    SubShader {");
            const size_t end = text.find("    Fallback Off");
            if (withTransparent && first != std::string::npos && end != std::string::npos &&
                text.find("\"RenderType\" = \"Opaque\"") != std::string::npos)
            {
                std::string transparent = text.substr(first, end - first);
                transparent.replace(transparent.find("\"Opaque\""), 8, "\"Transparent\"");
                text.insert(end, transparent);
            }
            Shader* shader = Shader::CreateFromText(EngineString(text.c_str()));
            ASSERT_NE(nullptr, shader) << name;
            KeepAsset(shader->GetInstanceID());
            UseScriptMapper().AddShader(shader->GetInstanceID(), shader->GetName());
        }
        m_Camera->SetDepthTextureMode(kDepthTextureModeDepthNormals);
        s_DepthNormalsCamera = m_Camera;
        AddCameraFilter(&ShowDepthNormalsFilter);
        // The cube tilted, so that its faces show other normals than the ground's.
        m_Cube->GetGameObject().GetTransform().SetRotation(AxisRotation(Vector3f(1.0f, 0.0f, 0.0f), 40.0f));
    }
    // Each screen-space path's frame against the forward path's.
    void ExpectScreenSpacePathsMatchForward(const char* what)
    {
        const FramePixels forward = RenderPath(kRenderPathForward);
        // The ground faces the camera: its normal encodes as (0.5, 0.5).
        EXPECT_NEAR(128, Ground(forward, -2.0f, 2.0f)[0], 1) << what;
        EXPECT_NEAR(128, Ground(forward, -2.0f, 2.0f)[1], 1) << what;
        for (int path : kScreenSpacePaths)
        {
            const FramePixels frame = RenderPath(path);
            std::string first;
            EXPECT_EQ(0, CountDifferences(forward, frame, 2, first)) << "path " << path << ", " << what << ", first at " << first;
            EXPECT_EQ(255, frame.RGBA(2, 2)[2]) << "the background, path " << path;
        }
    }
};

TEST_F(DepthNormalsPixelTest, TheLoopsCombineTheDepthNormalsTheForwardPassWrites)
{
    ShowDepthNormals(false);

    ExpectScreenSpacePathsMatchForward("cube drawn by the loop");
    // Also as an object the loops hand back to the forward pass.
    const PPtr<Orvix::Material> forwardOnly = ForwardOnlyMaterial();
    ASSERT_NE(0, forwardOnly.GetInstanceID());
    m_Cube->SetMaterial(forwardOnly, 0);
    ExpectScreenSpacePathsMatchForward("cube drawn forward");
}

// A transparent object, drawn forward after every loop, joins a
// screen-space loop's depth-normals texture as the forward camera's own
// depth-normals pass writes it.
TEST_F(DepthNormalsPixelTest, TransparentObjectsJoinTheDepthNormalsTheLoopsCombine)
{
    ShowDepthNormals(true);
    std::string text = GameShaderText("Shaders/Standard.shader");
    const std::string tags = "\"Queue\" = \"Geometry\" \"RenderType\" = \"Opaque\"";
    ASSERT_NE(std::string::npos, text.find(tags));
    text.replace(text.find(tags), tags.size(), "\"Queue\" = \"Transparent\" \"RenderType\" = \"Transparent\"");
    text.replace(text.find("Shader \"Standard\""), 17, "Shader \"StandardTransparent\"");
    Shader* shader = Shader::CreateFromText(EngineString(text.c_str()));
    ASSERT_NE(nullptr, shader);
    KeepAsset(shader->GetInstanceID());
    Orvix::Material* material = Orvix::Material::CreateFromShader(shader->GetInstanceID(), 0);
    ASSERT_NE(nullptr, material);
    KeepAsset(material->GetInstanceID());
    m_Cube->SetMaterial(PPtr<Orvix::Material>(material->GetInstanceID()), 0);
    ExpectScreenSpacePathsMatchForward("transparent cube");
}

// Command buffers at the camera's points. A buffer clearing the current
// target: before the final pass (or the forward objects) only the
// background keeps its colour; after it the whole frame has it. Cleared at
// the start of the G-buffer the objects are drawn after it; at its end they
// lose what they wrote and show no light.
class CameraCommandPointTest : public ScreenSpaceLightingPixelTest
{
protected:
    void TearDown() override
    {
        if (m_Camera != nullptr)
            m_Camera->GetCommandBuffers().RemoveAll();
        for (RenderingCommandBuffer* buffer : m_Buffers)
            buffer->Release();
        ScreenSpaceLightingPixelTest::TearDown();
    }
    RenderingCommandBuffer& AddBuffer(int point)
    {
        RenderingCommandBuffer* buffer = new RenderingCommandBuffer();
        m_Buffers.push_back(buffer);
        m_Camera->GetCommandBuffers().Add(point, buffer);
        return *buffer;
    }
    void AddClear(int point, const ColorRGBAf& color)
    {
        const float c[4] = {color.r, color.g, color.b, color.a};
        AddBuffer(point).ClearRenderTarget(false, true, c, 1.0f);
    }

private:
    std::vector<RenderingCommandBuffer*> m_Buffers;
};

TEST_F(CameraCommandPointTest, ClearsAtEachPointShowWhereThePointLies)
{
    const ColorRGBAf red(1.0f, 0.0f, 0.0f, 1.0f), black(0.0f, 0.0f, 0.0f, 0.0f);
    const int lit = static_cast<int>(std::lround(255.0f * 0.5f * (0.70710678f + 0.2f)));
    const int ambient = static_cast<int>(std::lround(255.0f * 0.5f * 0.2f));
    const struct
    {
        int path;
        int point;
        ColorRGBAf color;
        bool backgroundRed;
        int ground; // green channel of a lit ground pixel; -1: red
    } cases[] = {
        {kRenderPathForward, kCommandPointBeforeForwardOpaque, red, true, lit},
        {kRenderPathForward, kCommandPointAfterForwardOpaque, red, true, -1},
        {kRenderPathPrePass, kCommandPointBeforeFinalPass, red, true, lit},
        {kRenderPathPrePass, kCommandPointAfterFinalPass, red, true, -1},
        {kRenderPathPrePass, kCommandPointBeforeGBuffer, black, false, lit},
        {kRenderPathPrePass, kCommandPointAfterGBuffer, black, false, ambient},
        {kRenderPathDeferred, kCommandPointBeforeFinalPass, red, true, lit},
        {kRenderPathDeferred, kCommandPointAfterFinalPass, red, true, -1},
        {kRenderPathDeferred, kCommandPointBeforeGBuffer, black, false, lit},
    };
    for (const auto& c : cases)
    {
        m_Camera->GetCommandBuffers().RemoveAll();
        AddClear(c.point, c.color);
        const FramePixels frame = RenderPath(c.path);
        const std::vector<int> corner = frame.RGBA(2, 2), ground = Ground(frame, -1.5f, 0.0f);
        EXPECT_EQ(c.backgroundRed ? 255 : 0, corner[0]) << "path " << c.path << ", point " << c.point;
        if (c.ground < 0)
        {
            EXPECT_EQ(255, ground[0]) << "path " << c.path << ", point " << c.point;
            EXPECT_EQ(0, ground[1]) << "path " << c.path << ", point " << c.point;
        }
        else
            EXPECT_NEAR(c.ground, ground[1], 3) << "path " << c.path << ", point " << c.point;
    }
}

// The deferred G-buffer wiped at its end: no object is left to shade, the
// frame keeps the camera's clear.
TEST_F(CameraCommandPointTest, WipingTheGBufferAtItsEndLeavesTheClear)
{
    AddClear(kCommandPointAfterGBuffer, ColorRGBAf(0.0f, 0.0f, 0.0f, 0.0f));
    const FramePixels frame = RenderPath(kRenderPathDeferred);
    const std::vector<int> ground = Ground(frame, -1.5f, 0.0f);
    EXPECT_EQ(0, ground[0]);
    EXPECT_EQ(255, ground[2]);
}

// Every point of both loops runs its buffers once a frame, the high range
// too (where the final pass is not drawn).
TEST_F(CameraCommandPointTest, EveryPointOfTheScreenSpaceLoopsRuns)
{
    const int points[] = {kCommandPointBeforeGBuffer,   kCommandPointAfterGBuffer,    kCommandPointBeforeLighting,
                          kCommandPointAfterLighting,   kCommandPointBeforeFinalPass, kCommandPointAfterFinalPass,
                          kCommandPointBeforeForwardAlpha, kCommandPointAfterForwardAlpha};
    for (int point : points)
        AddBuffer(point).SetGlobalFloat(FastPropertyName::Intern(("_RanAt" + std::to_string(point)).c_str()), 1.0f);
    std::map<int, float>& floats = Glintor::GetGlobalShaderState().m_Sheet.m_Floats;
    for (bool hdr : {false, true})
    {
        m_Camera->SetHDR(hdr);
        for (int path : kScreenSpacePaths)
        {
            for (int point : points)
                floats.erase(FastPropertyName::Intern(("_RanAt" + std::to_string(point)).c_str()));
            RenderPath(path);
            for (int point : points)
                EXPECT_EQ(1u, floats.count(FastPropertyName::Intern(("_RanAt" + std::to_string(point)).c_str())))
                    << "path " << path << (hdr ? " high range" : "") << ", point " << point;
        }
    }
}

// Counts its draws.
class CountingRenderable : public Renderable
{
public:
    void RenderRenderable(CameraCullingResults&, Glintor::PropertySheet*) override { ++draws; }
    int draws = 0;
};

// The forward-opaque points belong to the forward loop: the screen-space
// loops reach them only when they hand objects back to it. A renderable of
// the opaque range is drawn once a frame either way.
TEST_F(CameraCommandPointTest, TheForwardOpaquePointsRunOnlyWhenObjectsAreDrawnForward)
{
    const int points[] = {kCommandPointBeforeForwardOpaque, kCommandPointAfterForwardOpaque};
    auto name = [](int point) { return FastPropertyName::Intern(("_RanAt" + std::to_string(point)).c_str()); };
    for (int point : points)
        AddBuffer(point).SetGlobalFloat(name(point), 1.0f);
    std::map<int, float>& floats = Glintor::GetGlobalShaderState().m_Sheet.m_Floats;
    CountingRenderable renderable;
    ASSERT_NE(nullptr, GetCameraManagerPtr());
    GetCameraManager().AddRenderable(renderable, 2000);
    const PPtr<Orvix::Material> forwardOnly = ForwardOnlyMaterial();
    ASSERT_NE(0, forwardOnly.GetInstanceID());
    for (bool leftovers : {false, true})
    {
        if (leftovers)
            m_Cube->SetMaterial(forwardOnly, 0);
        for (int path : {kRenderPathForward, kRenderPathPrePass, kRenderPathDeferred})
        {
            for (int point : points)
                floats.erase(name(point));
            renderable.draws = 0;
            RenderPath(path);
            const size_t expected = path == kRenderPathForward || leftovers ? 1u : 0u;
            for (int point : points)
                EXPECT_EQ(expected, floats.count(name(point)))
                    << "path " << path << (leftovers ? " with" : " without") << " leftovers, point " << point;
            EXPECT_EQ(1, renderable.draws) << "path " << path << (leftovers ? " with" : " without") << " leftovers";
        }
    }
    GetCameraManager().RemoveRenderable(renderable);
}

// Without the deferred shader the loop draws no opaque object: the frame
// holds the camera's clear only.
TEST_F(ScreenSpaceLightingPixelTest, DeferredShadingWithoutItsShaderDrawsNoOpaqueObject)
{
    m_Graphics->SetDeferredShader(0);
    const FramePixels frame = RenderPath(kRenderPathDeferred);
    const std::vector<int> centre = frame.RGBA(kSize / 2, kSize / 2);
    EXPECT_EQ(0, centre[0]);
    EXPECT_EQ(255, centre[2]);
}

TEST_F(ScreenSpaceLightingPixelTest, ALightingShaderOfOnePassIsRefusedAndTheMaterialKept)
{
    Orvix::Material* slot = nullptr;
    SetCustomRenderPathShader(m_Graphics->GetLegacyDeferred().m_Shader, slot, 2);
    ASSERT_NE(nullptr, slot);
    Orvix::Material* const kept = slot;
    KeepAsset(kept->GetInstanceID());
    const int first = kept->GetShaderInstanceID();

    Shader* onePass = Shader::CreateFromText(EngineString(GameShaderText("DefaultResources/Internal-BlitCopy.shader").c_str()));
    ASSERT_NE(nullptr, onePass);
    KeepAsset(onePass->GetInstanceID());
    {
        CapturedConsole console;
        SetCustomRenderPathShader(PPtr<Shader>(onePass->GetInstanceID()), slot, 2);
        EXPECT_NE(std::string::npos,
                  console.Text().find("This custom render path shader needs to have at least 2 passes."))
            << console.Text();
    }
    EXPECT_EQ(kept, slot);
    EXPECT_EQ(first, slot->GetShaderInstanceID());

    // Another lighting shader switches the same material over.
    Shader* second = Shader::CreateFromText(
        EngineString(GameShaderText("Shaders/Internal-PrePassLighting.shader").c_str()));
    ASSERT_NE(nullptr, second);
    KeepAsset(second->GetInstanceID());
    SetCustomRenderPathShader(PPtr<Shader>(second->GetInstanceID()), slot, 2);
    EXPECT_EQ(kept, slot);
    EXPECT_EQ(second->GetInstanceID(), slot->GetShaderInstanceID());

    // A missing shader changes nothing, silently.
    CapturedConsole quiet;
    SetCustomRenderPathShader(PPtr<Shader>(), slot, 2);
    EXPECT_EQ(second->GetInstanceID(), slot->GetShaderInstanceID());
    EXPECT_EQ(std::string(), quiet.Text());
}

// A cube whose shader has only vertex-lit passes, opaque or transparent, on
// every path: the forward loop that draws it (the opaque pass, a
// screen-space loop's leftovers, every transparent pass) lights its "Vertex"
// pass as the vertex-lit loop does, the sun per vertex and twice the ambient.
TEST_F(ScreenSpaceLightingPixelTest, AShaderWithOnlyVertexLitPassesIsLitByTheSunOnEveryPath)
{
    const int lit = static_cast<int>(std::lround(255.0f * 0.5f * (2.0f * 0.2f + 0.70710678f)));
    for (const char* queue : {"Geometry", "Transparent"})
    {
        m_Cube->SetMaterial(VertexLitOnlyMaterial(queue), 0);
        for (int path : {kRenderPathForward, kRenderPathPrePass, kRenderPathDeferred})
        {
            const std::vector<int> top = Ground(RenderPath(path), 0.0f, 0.0f);
            for (int c = 0; c < 3; ++c)
                EXPECT_NEAR(lit, top[c], 3) << queue << " on path " << path << ", channel " << c;
        }
    }
}

// Eight more cubes on the ground: on the deferred path the G-buffer takes
// the ground and all nine cubes as one batch, with the pixels they have one
// by one; the light pre-pass draws its objects' base passes alone (their
// final passes are tested against that depth).
TEST_F(ScreenSpaceLightingPixelTest, TheDeferredGBufferDrawsARunOfCubesAsOneBatch)
{
    AddCubesAroundCentre();
    BuildSettingsScope build;
    for (int path : kScreenSpacePaths)
    {
        FramePixels frames[2];
        int batches[2] = {0, 0};
        RenderPath(path); // the first frame uploads the meshes
        for (int batched = 1; batched >= 0; --batched)
        {
            build.SetDynamicBatching(batched != 0);
            const int before = GetGfxDevice().GetFrameStats().GetDrawStats().dynamicBatches;
            frames[batched] = RenderPath(path);
            batches[batched] = GetGfxDevice().GetFrameStats().GetDrawStats().dynamicBatches - before;
        }
        EXPECT_EQ(path == kRenderPathDeferred ? 1 : 0, batches[1]) << "path " << path;
        EXPECT_EQ(0, batches[0]) << "path " << path;
        std::string first;
        EXPECT_EQ(0, CountDifferences(frames[1], frames[0], 0, first)) << "path " << path << ", first at " << first;
        EXPECT_GT(Ground(frames[1], 2.0f, 2.0f)[0], 100) << "path " << path << ": a cube is lit";
    }
}
}
