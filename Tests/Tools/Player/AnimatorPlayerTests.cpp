// A unit's Animator (Tests/Common/AnimatorAssets) built by the data builder
// and run by the player: its script (BuilderScripts.UnitRigCheck) stops time, steps the Animator by hand
// through the unit's states and logs what it found.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "Tests/Common/TestPrograms.h"
#include "Tests/Common/TestTempFolder.h"

namespace animator_player_tests
{
namespace fs = std::filesystem;

std::string ReadFile(const fs::path& path)
{
    std::ifstream in(path);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

class AnimatorPlayer : public ::testing::Test
{
protected:
    void SetUp() override
    {
        const fs::path builder = TestBuildFolder() / "Tools" / "orvix-databuilder";
        ASSERT_TRUE(fs::exists(builder)) << builder;
        app = MakeTestTempFolder("orvix_animator_player");
        ASSERT_FALSE(app.empty());
        // The engine's assembly and the test scripts as the project's.
        const fs::path managed = app / "Data" / "Managed";
        fs::create_directories(managed);
        fs::copy_file(TestBuildFolder() / "Data" / "Managed" / "OrvixEngine.dll", managed / "OrvixEngine.dll");
        fs::copy_file(TestBuildFolder() / "Tests" / "Tools" / "BuilderScripts.dll", managed / "Assembly-CSharp.dll");
        const fs::path assets = fs::path(ORVIX_TEST_ASSETS).parent_path() / "AnimatorAssets";
        ASSERT_EQ(0, RunDataBuilder({"--assets", assets.string(), (app / "Data").string()}, (app / "build.txt").string())
                         .exitCode)
            << ReadFile(app / "build.txt");
    }
    void TearDown() override
    {
        std::error_code ignored;
        fs::remove_all(app, ignored);
    }
    fs::path app;
};

TEST_F(AnimatorPlayer, TheUnitWalksItsStatesUnderManualSteps)
{
    const fs::path player = TestBuildFolder() / "orvix-player";
    ASSERT_TRUE(fs::exists(player)) << player;
    fs::copy_file(player, app / "orvix-player");
    ASSERT_EQ(0, RunPlayerIn(app.string(), {"-batchmode", "-frames", "3"}, (app / "log.txt").string(), {}).exitCode)
        << ReadFile(app / "log.txt");
    const std::string log = ReadFile(app / "log.txt");
    EXPECT_NE(std::string::npos, log.find("UNIT RIG OK")) << log;
    EXPECT_EQ(std::string::npos, log.find("UNIT RIG FAULT")) << log;
    // The controller's script behaviours hear their states in list order: Move's logger in Move,
    // then Attack's two (its own, then Move's logger again) in Attack.
    const char* const expected[] = {"STATE ENTER Move on Unit layer 0 (named)", "STATE EXIT Move",
                                    "STATE ENTER Attack on Unit layer 0 (named)",
                                    "STATE ENTER Move on Unit layer 0 (other name)", "STATE EXIT Attack"};
    size_t at = 0;
    for (const char* line : expected)
    {
        at = log.find(line, at);
        ASSERT_NE(std::string::npos, at) << line << " in order in\n" << log;
    }
    EXPECT_EQ(std::string::npos, log.find("script on this Behaviour is missing")) << log;
    // Play("Nope", -1, 0): the state is looked up in every layer, then the layer -1 is refused.
    const size_t notFound = log.find("Animator.GotoState: State could not be found");
    const size_t badLayer = log.find("Invalid Layer Index");
    ASSERT_NE(std::string::npos, notFound) << log;
    ASSERT_NE(std::string::npos, badLayer) << log;
    EXPECT_LT(notFound, badLayer);
    EXPECT_EQ(log.find("Invalid Layer Index"), log.rfind("Invalid Layer Index"))
        << "the bare Animator's layer weights are read quietly";
}
}
