#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "Tests/Common/FramePixels.h"
#include "Tests/Common/TestPrograms.h"
#include "Tests/Common/TestTempFolder.h"
#include "Tests/Mono/MonoTestSupport.h"

namespace playthrough_tests
{
namespace fs = std::filesystem;

std::string ReadFile(const fs::path& path)
{
    std::ifstream in(path);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

size_t CountOf(const std::string& text, const std::string& what)
{
    size_t count = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        ++count;
    return count;
}

fs::path Events()
{
    return fs::path(__FILE__).parent_path() / "Playthrough" / "campaign.events";
}

// The player program on the shipped data with the campaign's taps; `frames`
// frames, those from `dumpFrom` on dumped into the folder's "frames" (none
// when -1). Returns the log.
std::string Play(const fs::path& folder, int frames, int dumpFrom, int& status)
{
    const fs::path player = MonoTest::BuildFolder() / "orvix-player";
    ProgramLaunch launch;
    launch.arguments = {player.string(), "-batchmode", "-fixedstep", "0.0333", "-seed", "7", "-frames",
                        std::to_string(frames), "-inputevents", Events().string()};
    if (dumpFrom >= 0)
        launch.arguments.insert(launch.arguments.end(),
                                {"-dumpframes", (folder / "frames").string(), "-dumpfrom", std::to_string(dumpFrom)});
    launch.variables = {"XDG_CONFIG_HOME=" + folder.string(), "LP_NUM_THREADS=0"};
    launch.outputFile = (folder / "log.txt").string();
    status = RunProgram(launch).exitCode;
    return ReadFile(folder / "log.txt");
}

// From the title through the menus (mission menu, squad builder) into the
// first mission, whose battle the taps fight until the squad is lost; the
// game-over screen shows 2 s later, in the last dumped frame.
TEST(Playthrough, TheCampaignGoesFromTheTitleThroughTheMenusToTheBattlesEnd)
{
    ASSERT_TRUE(fs::exists(Events())) << Events();
    const fs::path folder = MakeTestTempFolder("playthrough");
    ASSERT_FALSE(folder.empty());
    int status = -1;
    const std::string log = Play(folder, 3515, 3514, status);
    FramePixels over;
    const bool read = ReadFramePNG((folder / "frames" / "frame_03514.png").string(), over);
    std::error_code ignored;
    fs::remove_all(folder, ignored);
    ASSERT_EQ(0, status) << log;
    ASSERT_TRUE(read) << log;

    // Intro to title, title to menus, menus to the battle: three level
    // changes before the battle selects its first unit.
    EXPECT_EQ(1u, CountOf(log, "[frame 104] Embarking 1 units for Battle1\n")) << log;
    // The squad is deployed by hand before the battle's first selection.
    EXPECT_EQ(1u, CountOf(log, "[frame 113] Faction Player deploys 3 units\n")) << log;
    EXPECT_EQ(3u, CountOf(log, " deployed on tile ")) << log;
    const size_t selected = log.find(" selected on tile ");
    ASSERT_NE(std::string::npos, selected) << log;
    EXPECT_EQ(3u, CountOf(log.substr(0, selected), "UnloadTime:")) << log;
    EXPECT_EQ(1u, CountOf(log, "Card Card1(Clone) played for Soldier(Clone)\n")) << log;
    EXPECT_LE(1u, CountOf(log, "End of turn asked for ")) << log;
    EXPECT_EQ(0u, CountOf(log, "Level 1 cleared")) << log;
    EXPECT_EQ(1u, CountOf(log, "Game over, winner faction ")) << log;
    EXPECT_EQ(1u, CountOf(log, "[frame 3402] Game over, winner faction 1: the battle is lost\n")) << log;
    EXPECT_EQ(0u, CountOf(log, "Exception")) << log;

    // The game-over screen: its three white buttons (continue, restart,
    // main menu) stacked at the centre.
    const uint8_t white[3] = {255, 255, 255};
    for (int y : {250, 300, 350})
        EXPECT_LE(ColourDistance(over.At(245, y), white), 12) << "y " << y;

    // Its backdrop covers the battle screen: the level banner's panel at the
    // top and the first-level hints below the buttons show only the backdrop
    // colour of the screen's corner.
    const uint8_t* backdrop = over.At(2, 2);
    const uint8_t black[3] = {0, 0, 0};
    EXPECT_LE(ColourDistance(backdrop, black), 80);
    struct Area
    {
        const char* what;
        int left, top, right, bottom;
    };
    const Area covered[] = {{"level banner", 120, 40, 520, 140}, {"hints", 150, 375, 490, 425}};
    for (const Area& area : covered)
    {
        int shown = 0;
        for (int y = area.top; y < area.bottom; ++y)
            for (int x = area.left; x < area.right; ++x)
                if (ColourDistance(over.At(x, y), backdrop) > 12)
                    ++shown;
        EXPECT_EQ(0, shown) << area.what;
    }
}

// The first frames of the same run, dumped: the title, the mission menu, the
// squad builder with the recruited unit, the deployment on an uncovered board,
// and the battle with its HUD.
TEST(Playthrough, TheDumpedFramesShowTheTitleTheMenusAndTheBattlesHUD)
{
    const fs::path folder = MakeTestTempFolder("playthrough_frames");
    ASSERT_FALSE(folder.empty());
    int status = -1;
    const std::string log = Play(folder, 200, 0, status);
    FramePixels title, menu, squad, deployment, battle;
    const bool read = ReadFramePNG((folder / "frames" / "frame_00038.png").string(), title) &&
                      ReadFramePNG((folder / "frames" / "frame_00058.png").string(), menu) &&
                      ReadFramePNG((folder / "frames" / "frame_00088.png").string(), squad) &&
                      ReadFramePNG((folder / "frames" / "frame_00140.png").string(), deployment) &&
                      ReadFramePNG((folder / "frames" / "frame_00199.png").string(), battle);
    std::error_code ignored;
    fs::remove_all(folder, ignored);
    ASSERT_EQ(0, status) << log;
    ASSERT_TRUE(read) << log;

    const uint8_t white[3] = {255, 255, 255};
    const uint8_t orange[3] = {255, 150, 0};
    // The title's start button, white at the centre.
    EXPECT_LE(ColourDistance(title.At(220, 240), white), 12);
    // The mission menu: mission 1 highlighted in orange, mission 2 white.
    EXPECT_LE(ColourDistance(menu.At(60, 130), orange), 40);
    EXPECT_LE(ColourDistance(menu.At(60, 180), white), 12);
    // The squad builder: the selected recruit's button is tinted red, the
    // first squad slot shows the recruited unit (a white button) below.
    const uint8_t red[3] = {255, 75, 75};
    EXPECT_LE(ColourDistance(squad.At(30, 125), red), 12);
    EXPECT_LE(ColourDistance(squad.At(12, 260), white), 12);
    EXPECT_GT(ColourDistance(menu.At(12, 260), white), 100) << "no squad slot on the mission menu";
    // The deployment (from frame 113): the fader has uncovered the board, the
    // start tile 16 (320, 240) and the rim tile 21 (345, 229) are marked as
    // deployment tiles, and the panel's action button is up at the bottom.
    const uint8_t black[3] = {0, 0, 0};
    const uint8_t yellow[3] = {255, 227, 54};
    EXPECT_GT(ColourDistance(deployment.At(2, 2), black), 80) << "the board is still covered";
    EXPECT_LE(ColourDistance(deployment.At(320, 240), yellow), 40);
    EXPECT_LE(ColourDistance(deployment.At(345, 229), yellow), 40);
    EXPECT_LE(ColourDistance(deployment.At(450, 435), white), 12);
    EXPECT_EQ(1u, CountOf(log, "[frame 113] Faction Player deploys 3 units\n")) << log;
    // The battle: the end-turn button at the lower right.
    EXPECT_LE(ColourDistance(battle.At(530, 450), white), 40);

    // The units' icons, badges in the squad's blue: in the squad builder's
    // first squad slot, the deployment panel's first slot and the HUD's
    // picture of the selected unit.
    const uint8_t squadBlue[3] = {41, 107, 209};
    auto blueIn = [&](const FramePixels& frame, int left, int top, int right, int bottom) {
        return CountPixelsNearIn(frame, squadBlue, 20, left, top, right, bottom);
    };
    EXPECT_LE(200u, blueIn(deployment, 158, 414, 202, 458)) << "the first deployment slot's icon";
    EXPECT_LE(600u, blueIn(battle, 8, 12, 62, 72)) << "the HUD's unit icon";
    EXPECT_LE(300u, blueIn(squad, 8, 238, 52, 282)) << "the squad slot's icon";
    // The recruit's cost sits below its icon, in the label's dark grey: none
    // of it on the icon (x 14-46, y 87-119), the digits in the strip beneath.
    const uint8_t labelGrey[3] = {31, 31, 41};
    EXPECT_EQ(0u, CountPixelsNearIn(squad, labelGrey, 40, 14, 87, 46, 119)) << "the cost is drawn over the icon";
    EXPECT_LE(10u, CountPixelsNearIn(squad, labelGrey, 40, 12, 120, 52, 133)) << "the cost below the icon";
    EXPECT_EQ(0u, blueIn(menu, 8, 238, 52, 282)) << "no squad slot on the mission menu";
}
}
