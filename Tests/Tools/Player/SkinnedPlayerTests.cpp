// A skinned bar imported from glTF (Tests/Common/SkinnedAssets, written by
// scripts/make-skinned-model.py) whose tip bone stands 1.5 to the right of
// its bind pose: the player's frames show the bar bent over, on the CPU and
// on the device's transform-feedback path alike.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "Tests/Common/TestTempFolder.h"
#include "Tests/Tools/Player/BuiltPlayerSupport.h"

namespace skinned_player_tests
{
using namespace built_player;

class SkinnedPlayer : public ::testing::Test
{
protected:
    void SetUp() override
    {
        root = MakeTestTempFolder("orvix_skinned_player");
        ASSERT_FALSE(root.empty());
    }
    void TearDown() override
    {
        std::error_code ignored;
        fs::remove_all(root, ignored);
    }
    // Builds and runs the scene with the player setting "gpuSkinning" as
    // given; the last of three frames.
    bool RunScene(bool gpuSkinning, PNGPixels& frame)
    {
        const fs::path assets = root / (gpuSkinning ? "gpu-assets" : "cpu-assets");
        const fs::path app = root / (gpuSkinning ? "gpu" : "cpu");
        std::error_code error;
        fs::copy(fs::path(ORVIX_TEST_ASSETS).parent_path() / "SkinnedAssets", assets, fs::copy_options::recursive, error);
        if (error)
            return false;
        std::ofstream(assets / "ProjectSettings.json")
            << "{ \"levels\": [\"Scenes/Skinned.scene.json\"], \"resourceFolders\": [], \"managers\": { "
               "\"PlayerSettings\": { \"companyName\": \"Orvix\", \"productName\": \"Orvix\", \"gpuSkinning\": "
            << (gpuSkinning ? "true" : "false") << " }, \"QualitySettings\": { \"m_CurrentQuality\": 3 } } }\n";
        fs::create_directories(app, error);
        return BuildPlayerData(assets, app) && RunPlayerDumpingFrames(app, 3) &&
               ReadPNGPixels(app / "frames" / "frame_00002.png", frame);
    }
    fs::path root;
};

// The pixel of world point (x, y): an orthographic camera of size 2 at
// height 1 shows y from -1 to 3 over the frame's height.
const uint8_t* PixelAt(const PNGPixels& image, float x, float y)
{
    const float perUnit = image.height / 4.0f;
    const int px = static_cast<int>(image.width / 2.0f + x * perUnit);
    const int py = static_cast<int>(image.height / 2.0f - (y - 1.0f) * perUnit);
    return image.At(static_cast<uint32_t>(px), static_cast<uint32_t>(py));
}

bool IsRed(const uint8_t* p) { return p[0] == 255 && p[1] == 0 && p[2] == 0; }
bool IsBlack(const uint8_t* p) { return p[0] == 0 && p[1] == 0 && p[2] == 0; }

void ExpectBentBar(const PNGPixels& image)
{
    // Bind pose: x from -0.5 to 0.5 over y 0..2. Posed: the bottom row
    // stays, the middle row moves 0.75 right, the top row 1.5.
    EXPECT_TRUE(IsRed(PixelAt(image, 0.0f, 0.1f))) << "the base stays";
    EXPECT_TRUE(IsRed(PixelAt(image, 1.5f, 1.9f))) << "the tip moved right";
    EXPECT_TRUE(IsRed(PixelAt(image, 0.75f, 1.0f))) << "the middle moved half as far";
    EXPECT_TRUE(IsBlack(PixelAt(image, -0.3f, 1.9f))) << "where the unposed tip would be";
    EXPECT_TRUE(IsBlack(PixelAt(image, -0.3f, 1.1f)));
    EXPECT_TRUE(IsBlack(PixelAt(image, 0.0f, 2.5f))) << "above the bar";
}

TEST_F(SkinnedPlayer, TheBarIsDrawnInItsBonesPose)
{
    PNGPixels cpu;
    ASSERT_TRUE(RunScene(false, cpu)) << "see " << (root / "cpu").string();
    ExpectBentBar(cpu);
}

TEST_F(SkinnedPlayer, SkinningOnTheDeviceDrawsTheSamePixels)
{
    PNGPixels cpu, gpu;
    ASSERT_TRUE(RunScene(false, cpu));
    ASSERT_TRUE(RunScene(true, gpu)) << "see " << (root / "gpu").string();
    ExpectBentBar(gpu);
    ASSERT_EQ(cpu.width, gpu.width);
    ASSERT_EQ(cpu.height, gpu.height);
    size_t differing = 0;
    for (size_t i = 0; i < cpu.rgba.size(); ++i)
        differing += cpu.rgba[i] != gpu.rgba[i];
    EXPECT_EQ(0u, differing);
}
}
