// A skinned bar imported from glTF (Tests/Common/SkinnedAssets, written by
// scripts/make-skinned-model.py) whose tip bone stands 1.5 to the right of
// its bind pose: the player's frames show the bar bent over, on the CPU and
// on the device's transform-feedback path alike. With a cloth on it, the bar
// is drawn from the cloth's particles: pinned at the tip, it hangs.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <iterator>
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
    bool RunScene(bool gpuSkinning, PNGPixels& frame) { return RunScene(gpuSkinning, nullptr, 3, frame); }

    // The same with `cloth` (a component's text) added to the bar, the last
    // of `frames` frames at 30 frames a second.
    bool RunScene(bool gpuSkinning, const char* cloth, int frames, PNGPixels& frame)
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
        if (cloth != nullptr && !AddToBar(assets / "Scenes" / "Skinned.scene.json", cloth))
            return false;
        fs::create_directories(app, error);
        if (!BuildPlayerData(assets, app))
            return false;
        if (cloth == nullptr && !RunPlayerDumpingFrames(app, frames))
            return false;
        if (cloth != nullptr)
        {
            fs::copy_file(BuildFolder() / "orvix-player", app / "orvix-player", error);
            fs::create_directory(app / "frames", error);
            const std::vector<std::string> arguments = {"-batchmode", "-fixedstep", "0.0333", "-dumpframes", "frames",
                                                        "-dumpfrom", std::to_string(frames - 1), "-frames",
                                                        std::to_string(frames)};
            if (RunPlayerIn(app.string(), arguments, (app / "log.txt").string(), {"LP_NUM_THREADS=0"}).exitCode != 0)
                return false;
        }
        char name[32];
        snprintf(name, sizeof(name), "frame_%05d.png", frames - 1);
        return ReadPNGPixels(app / "frames" / name, frame);
    }
    // Appends a component to the bar's component list.
    static bool AddToBar(const fs::path& scene, const char* component)
    {
        std::ifstream in(scene);
        std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        const size_t materials = text.find("\"m_Materials\"");
        const size_t end = materials == std::string::npos ? std::string::npos : text.find("} }", materials);
        if (end == std::string::npos)
            return false;
        text.insert(end + 3, std::string(",\n        ") + component);
        std::ofstream(scene) << text;
        return true;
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

// A cloth on the bar, its two top vertices held at their skinned place
// (under the tip bone), the others free: after two seconds the bar hangs
// straight down from the tip instead of leaning along its bones.
TEST_F(SkinnedPlayer, AClothPinnedAtTheTipMakesTheBarHang)
{
    const char* cloth =
        R"({ "class": "Cloth", "fields": { "m_Damping": 0.5, "m_Coefficients": [
             {"maxDistance": 1e30, "collisionSphereDistance": 1e30}, {"maxDistance": 1e30, "collisionSphereDistance": 1e30},
             {"maxDistance": 1e30, "collisionSphereDistance": 1e30}, {"maxDistance": 1e30, "collisionSphereDistance": 1e30},
             {"maxDistance": 0, "collisionSphereDistance": 1e30}, {"maxDistance": 0, "collisionSphereDistance": 1e30} ] } })";
    PNGPixels image;
    ASSERT_TRUE(RunScene(false, cloth, 60, image)) << "see " << (root / "cpu").string();
    // The tip row stays at x 1 to 2, y 2; the rest hangs below it.
    EXPECT_TRUE(IsRed(PixelAt(image, 1.5f, 1.9f))) << "the pinned tip";
    EXPECT_TRUE(IsRed(PixelAt(image, 1.5f, 1.0f))) << "the middle hangs under the tip";
    EXPECT_TRUE(IsRed(PixelAt(image, 1.5f, 0.1f))) << "the base hangs under the tip";
    EXPECT_TRUE(IsBlack(PixelAt(image, 0.0f, 0.1f))) << "where the skinned base would be";
    EXPECT_TRUE(IsBlack(PixelAt(image, 0.6f, 1.0f))) << "where the skinned middle would be";
}
}
