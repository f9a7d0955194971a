#pragma once
// Shared by the suites that build an Assets-format folder with the data
// builder and run the built player on it in a folder of the test's own.
#include <gtest/gtest.h>
#include <png.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "Tests/Common/TestPrograms.h"
#include "Tests/Common/TestTempFolder.h"

namespace built_player
{
namespace fs = std::filesystem;

inline fs::path BuildFolder()
{
    return TestBuildFolder();
}

// Builds `assets` into app/Data with the build's managed assemblies beside
// it; the builder's output goes to app/build.txt. `extra` are further
// builder arguments, each passed as given.
inline bool BuildPlayerData(const fs::path& assets, const fs::path& app,
                            const std::vector<std::string>& extra = std::vector<std::string>())
{
    const fs::path builder = BuildFolder() / "Tools" / "orvix-databuilder";
    if (!fs::exists(builder))
        return false;
    std::vector<std::string> arguments = {"--assets", assets.string(), (app / "Data").string()};
    arguments.insert(arguments.end(), extra.begin(), extra.end());
    if (RunDataBuilder(arguments, (app / "build.txt").string()).exitCode != 0)
        return false;
    std::error_code error;
    fs::copy(BuildFolder() / "Data" / "Managed", app / "Data" / "Managed", fs::copy_options::recursive, error);
    return !error;
}

// Runs the player in batch mode for `frames` frames, dumping them to app/frames.
inline bool RunPlayerDumpingFrames(const fs::path& app, int frames)
{
    std::error_code error;
    fs::copy_file(BuildFolder() / "orvix-player", app / "orvix-player", fs::copy_options::overwrite_existing, error);
    fs::create_directory(app / "frames", error);
    // No rasteriser worker thread: one can still be unlocking a fence the drawing thread frees.
    return RunPlayerIn(app.string(), {"-batchmode", "-dumpframes", "frames", "-frames", std::to_string(frames)},
                       (app / "log.txt").string(), {"LP_NUM_THREADS=0"})
               .exitCode == 0;
}

struct PNGPixels
{
    uint32_t width = 0;
    uint32_t height = 0;
    std::vector<uint8_t> rgba;
    const uint8_t* At(uint32_t x, uint32_t y) const { return &rgba[(size_t(y) * width + x) * 4]; }
};

inline bool ReadPNGPixels(const fs::path& path, PNGPixels& out)
{
    png_image image;
    std::memset(&image, 0, sizeof(image));
    image.version = PNG_IMAGE_VERSION;
    if (png_image_begin_read_from_file(&image, path.string().c_str()) == 0)
        return false;
    image.format = PNG_FORMAT_RGBA;
    out.rgba.resize(PNG_IMAGE_SIZE(image));
    out.width = image.width;
    out.height = image.height;
    return png_image_finish_read(&image, nullptr, out.rgba.data(), 0, nullptr) != 0;
}

// A test with a temporary application folder of its own, removed after it.
class AppFolderTest : public ::testing::Test
{
protected:
    explicit AppFolderTest(const char* prefix) : m_Prefix(prefix) {}
    void SetUp() override
    {
        app = MakeTestTempFolder(m_Prefix);
        ASSERT_FALSE(app.empty());
    }
    void TearDown() override
    {
        std::error_code ignored;
        fs::remove_all(app, ignored);
    }
    fs::path app;

private:
    const char* m_Prefix;
};
}
