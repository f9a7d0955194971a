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

namespace particle_player_tests
{
namespace fs = std::filesystem;

fs::path BuildFolder()
{
    std::error_code error;
    return fs::read_symlink("/proc/self/exe", error).parent_path().parent_path();
}

class ParticlePlayer : public ::testing::Test
{
protected:
    void SetUp() override
    {
        const fs::path builder = BuildFolder() / "Tools" / "orvix-databuilder";
        ASSERT_TRUE(fs::exists(builder)) << builder;
        app = MakeTestTempFolder("orvix_particle_player");
        ASSERT_FALSE(app.empty());
        const fs::path assets = fs::path(ORVIX_TEST_ASSETS).parent_path() / "ParticleAssets";
        const std::string command = builder.string() + " --assets '" + assets.string() + "' '" + (app / "Data").string() +
                                    "' > '" + (app / "build.txt").string() + "' 2>&1";
        ASSERT_EQ(0, system(command.c_str()));
        fs::copy(BuildFolder() / "Data" / "Managed", app / "Data" / "Managed", fs::copy_options::recursive);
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
    const fs::path player = BuildFolder() / "orvix-player";
    ASSERT_TRUE(fs::exists(player)) << player;
    fs::copy_file(player, app / "orvix-player");
    fs::create_directory(app / "frames");
    const std::string command = "cd '" + app.string() + "' && LP_NUM_THREADS=1 ./orvix-player -batchmode -dumpframes frames -frames 3 > '" +
                                (app / "log.txt").string() + "' 2>&1";
    ASSERT_EQ(0, system(command.c_str()));
    const fs::path last = app / "frames" / "frame_00002.png";
    ASSERT_TRUE(fs::exists(last));

    png_image image;
    std::memset(&image, 0, sizeof(image));
    image.version = PNG_IMAGE_VERSION;
    ASSERT_NE(0, png_image_begin_read_from_file(&image, last.string().c_str()));
    image.format = PNG_FORMAT_RGBA;
    std::vector<uint8_t> pixels(PNG_IMAGE_SIZE(image));
    ASSERT_NE(0, png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr));
    // White particles over the blue background, all near the centre (a
    // cone of particles flying away from the camera).
    size_t white = 0, whiteFarOut = 0;
    for (uint32_t y = 0; y < image.height; ++y)
    {
        for (uint32_t x = 0; x < image.width; ++x)
        {
            const uint8_t* p = &pixels[(size_t(y) * image.width + x) * 4];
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
    const uint8_t* corner = &pixels[0];
    EXPECT_NEAR(49, corner[0], 1);
    EXPECT_NEAR(77, corner[1], 1);
    EXPECT_NEAR(121, corner[2], 1);
}
}
