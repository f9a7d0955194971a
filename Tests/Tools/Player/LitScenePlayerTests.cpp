// The lit scene (Tests/Common/LitScene: a ground, a block on it, a sun that
// casts shadows and a point light) built with the data builder and run by
// the player: the sun's shadow darkens the ground beside the block.
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>

#include "Tests/Common/TestTempFolder.h"
#include "Tests/Tools/Player/BuiltPlayerSupport.h"

namespace lit_scene_player_tests
{
using namespace built_player;

// The fixture with the game's "Standard", lighting and copy shaders copied in (the builder takes
// nothing from outside the folder it builds), with `from` in the scene's
// text replaced.
bool CopyLitScene(const fs::path& to, const std::string& from, const std::string& replacement)
{
    const fs::path fixture = fs::path(ORVIX_TEST_ASSETS).parent_path() / "LitScene";
    const fs::path game = ORVIX_GAME_ASSETS;
    std::error_code error;
    fs::copy(fixture, to, fs::copy_options::recursive, error);
    fs::create_directories(to / "Shaders", error);
    fs::create_directories(to / "DefaultResources", error);
    for (const char* shader : {"Standard.shader", "Internal-PrePassLighting.shader", "Internal-DeferredShading.shader"})
        fs::copy_file(game / "Shaders" / shader, to / "Shaders" / shader, error);
    for (const char* shader : {"Internal-ErrorShader.shader", "Internal-BlitCopy.shader"})
        fs::copy_file(game / "DefaultResources" / shader, to / "DefaultResources" / shader, error);
    if (error)
        return false;
    const fs::path scene = to / "Scenes" / "LitScene.scene.json";
    std::ifstream in(scene);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    in.close();
    const size_t at = text.find(from);
    if (at == std::string::npos)
        return false;
    text.replace(at, from.size(), replacement);
    std::ofstream(scene, std::ios::trunc) << text;
    return true;
}

class LitScenePlayer : public ::testing::Test
{
protected:
    void SetUp() override
    {
        root = MakeTestTempFolder("orvix_lit_scene");
        ASSERT_FALSE(root.empty());
    }
    void TearDown() override
    {
        std::error_code ignored;
        fs::remove_all(root, ignored);
    }

    // The last of three frames of the scene with the sun's shadow type set.
    PNGPixels RunWithSunShadows(int type)
    {
        return Run("shadows" + std::to_string(type), "\"m_Shadows\": { \"m_Type\": 1 }",
                   "\"m_Shadows\": { \"m_Type\": " + std::to_string(type) + " }");
    }
    // The last of three frames of the scene with `from` replaced.
    PNGPixels Run(const std::string& name, const std::string& from, const std::string& replacement)
    {
        const fs::path assets = root / (name + "-assets");
        const fs::path app = root / name;
        PNGPixels pixels;
        EXPECT_TRUE(CopyLitScene(assets, from, replacement));
        fs::create_directories(app);
        EXPECT_TRUE(BuildPlayerData(assets, app)) << "see " << (app / "build.txt");
        EXPECT_TRUE(RunPlayerDumpingFrames(app, 3));
        EXPECT_TRUE(ReadPNGPixels(app / "frames" / "frame_00002.png", pixels));
        return pixels;
    }

    // Where a point of the ground (y = 0) lands: the camera is 10 above the
    // origin looking down with 60 degrees of view over the frame's height.
    static const uint8_t* Ground(const PNGPixels& frame, float x, float z)
    {
        const float pixelsPerUnit = (frame.height / 2.0f) / (10.0f * 0.57735027f);
        return frame.At(static_cast<uint32_t>(frame.width / 2.0f + x * pixelsPerUnit),
                        static_cast<uint32_t>(frame.height / 2.0f - z * pixelsPerUnit));
    }

    fs::path root;
};

TEST_F(LitScenePlayer, TheGroundBesideTheBlockIsDarkerWithTheSunsShadow)
{
    const PNGPixels shadowed = RunWithSunShadows(1);
    const PNGPixels plain = RunWithSunShadows(0);
    ASSERT_EQ(640u, shadowed.width);
    ASSERT_EQ(plain.width, shadowed.width);
    // The sun shines along (1, -1, 0): the block's shadow covers x 0.5 to 1.5.
    const uint8_t* dark = Ground(shadowed, 1.0f, 0.0f);
    const uint8_t* lit = Ground(plain, 1.0f, 0.0f);
    for (int c = 0; c < 3; ++c)
        EXPECT_GT(lit[c], dark[c] + 40) << "channel " << c;
    // Away from the shadow both frames agree.
    const uint8_t* a = Ground(shadowed, -2.0f, 2.0f);
    const uint8_t* b = Ground(plain, -2.0f, 2.0f);
    for (int c = 0; c < 3; ++c)
        EXPECT_NEAR(a[c], b[c], 1) << "channel " << c;
}

// The camera on the light pre-pass path (2) and on the deferred shading one
// (3) shows the forward frame within 3 in each channel.
TEST_F(LitScenePlayer, ThePrePassAndDeferredPathsShowTheForwardFrame)
{
    const std::string path = "\"m_RenderingPath\": 1";
    const PNGPixels forward = Run("forward", path, path);
    ASSERT_EQ(640u, forward.width);
    for (int other : {2, 3})
    {
        const PNGPixels frame = Run("path" + std::to_string(other), path, "\"m_RenderingPath\": " + std::to_string(other));
        ASSERT_EQ(forward.width, frame.width);
        ASSERT_EQ(forward.height, frame.height);
        int differing = 0;
        for (uint32_t y = 0; y < frame.height; ++y)
            for (uint32_t x = 0; x < frame.width; ++x)
                for (int c = 0; c < 3; ++c)
                    if (std::abs(int(frame.At(x, y)[c]) - int(forward.At(x, y)[c])) > 3)
                    {
                        ++differing;
                        break;
                    }
        // The shadow's edges may move by a pixel between the two ways of finding a receiver.
        EXPECT_GE(int(frame.height), differing) << "path " << other;
    }
}

// A spot light lights the disc of its cone on the ground and nothing beside
// it: its falloff texture (the built-in soft one) is clamped, so the ground
// one cone's width away looks as it does without the spot.
TEST_F(LitScenePlayer, ASpotLightLightsOnlyTheGroundInsideItsCone)
{
    const std::string lamp = "\"m_LocalPosition\": [-3, 1.5, -3] } },\n        { \"class\": \"Light\", \"fields\": "
                             "{ \"m_Type\": 2, \"m_Color\": [1, 0.5, 0.25, 1], \"m_Intensity\": 1";
    // Straight down, 1.5 above the ground: the cone's disc has a radius of 1.5 tan 30 = 0.87.
    const std::string spot = "\"m_LocalPosition\": [-3, 1.5, -3], \"m_LocalRotation\": [0.70710678, 0, 0, 0.70710678] } },"
                             "\n        { \"class\": \"Light\", \"fields\": { \"m_Type\": 0, \"m_SpotAngle\": 60, "
                             "\"m_Color\": [1, 0.5, 0.25, 1], \"m_Intensity\": ";
    const PNGPixels lit = Run("spot", lamp, spot + "1");
    const PNGPixels unlit = Run("nospot", lamp, spot + "0");
    ASSERT_EQ(640u, lit.width);
    ASSERT_EQ(lit.width, unlit.width);
    EXPECT_GT(Ground(lit, -3.0f, -3.0f)[0], Ground(unlit, -3.0f, -3.0f)[0] + 40) << "the middle of the disc";
    const float points[][2] = {{-1.27f, -3.0f}, {-3.0f, -1.27f}, {-1.27f, -1.27f}, {-4.5f, -4.5f}, {1.0f, 2.0f}};
    for (const auto& p : points)
        for (int c = 0; c < 3; ++c)
            EXPECT_NEAR(Ground(lit, p[0], p[1])[c], Ground(unlit, p[0], p[1])[c], 1)
                << "(" << p[0] << ", " << p[1] << ") channel " << c;
}
}

