// A level with a prewarmed, playing particle system (Tests/Common/ParticleAssets)
// built by the data builder and run by the player: the dumped frames show
// its particles in front of the camera's background.
#include <gtest/gtest.h>
#include <png.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "Tests/Common/TestTempFolder.h"
#include "Tests/Tools/Player/BuiltPlayerSupport.h"

namespace particle_player_tests
{
using namespace built_player;

class ParticlePlayer : public ::testing::Test
{
protected:
    void SetUp() override
    {
        app = MakeTestTempFolder("orvix_particle_player");
        ASSERT_FALSE(app.empty());
        ASSERT_TRUE(BuildPlayerData(fs::path(ORVIX_TEST_ASSETS).parent_path() / "ParticleAssets", app));
    }
    void TearDown() override
    {
        std::error_code ignored;
        fs::remove_all(app, ignored);
    }
    fs::path app;
};

TEST_F(ParticlePlayer, DumpedFramesShowThePlayingSystemsParticles)
{
    ASSERT_TRUE(RunPlayerDumpingFrames(app, 3));
    PNGPixels image;
    ASSERT_TRUE(ReadPNGPixels(app / "frames" / "frame_00002.png", image));
    // White particles over the blue background, all near the centre (a
    // cone of particles flying away from the camera).
    size_t white = 0, whiteFarOut = 0;
    for (uint32_t y = 0; y < image.height; ++y)
    {
        for (uint32_t x = 0; x < image.width; ++x)
        {
            const uint8_t* p = image.At(x, y);
            if (p[0] != 255 || p[1] != 255 || p[2] != 255)
                continue;
            ++white;
            const int dx = int(x) - int(image.width / 2), dy = int(y) - int(image.height / 2);
            if (dx * dx + dy * dy > 160 * 160)
                ++whiteFarOut;
        }
    }
    EXPECT_GT(white, 2000u) << "the particles cover part of the frame";
    EXPECT_LT(white, image.width * image.height / 4) << "and leave the background around them";
    EXPECT_EQ(0u, whiteFarOut);
    const uint8_t* corner = image.At(0, 0);
    EXPECT_NEAR(49, corner[0], 1);
    EXPECT_NEAR(77, corner[1], 1);
    EXPECT_NEAR(121, corner[2], 1);
}
}
