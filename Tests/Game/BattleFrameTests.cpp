// The first battle as the player program draws it: tiles, obstacles and
// units lit under the sky, and nothing of the camera's clear colour left.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "Tests/Common/FramePixels.h"
#include "Tests/Common/TestPrograms.h"
#include "Tests/Common/TestTempFolder.h"
#include "Tests/Mono/MonoTestSupport.h"

namespace battle_frame_tests
{
namespace fs = std::filesystem;
using nlohmann::json;

// The camera's clear colour, (49, 77, 121) in the frame.
const uint8_t kClearColour[3] = {49, 77, 121};

struct Vec3
{
    double x, y, z;
};

Vec3 Rotate(double qx, double qy, double qz, double qw, const Vec3& v)
{
    // v + 2w(q x v) + 2 q x (q x v)
    const Vec3 t = {2 * (qy * v.z - qz * v.y), 2 * (qz * v.x - qx * v.z), 2 * (qx * v.y - qy * v.x)};
    return {v.x + qw * t.x + (qy * t.z - qz * t.y), v.y + qw * t.y + (qz * t.x - qx * t.z),
            v.z + qw * t.z + (qx * t.y - qy * t.x)};
}

// Where the board's world points show on the screen while the camera rig
// stays where the scene puts it: the main camera 12 units behind the rig,
// whose rotation turns it down, a vertical field of view of 60 degrees.
class BattleCamera
{
public:
    BattleCamera(const json& rig, int width, int height) : m_Width(width), m_Height(height)
    {
        const json& fields = rig.at("components").at(0).at("fields");
        const json& p = fields.at("m_LocalPosition");
        const json& q = fields.at("m_LocalRotation");
        const double qx = q[0], qy = q[1], qz = q[2], qw = q[3];
        m_Right = Rotate(qx, qy, qz, qw, {1, 0, 0});
        m_Up = Rotate(qx, qy, qz, qw, {0, 1, 0});
        m_Forward = Rotate(qx, qy, qz, qw, {0, 0, 1});
        const json& offset = rig.at("children").at(0).at("components").at(0).at("fields").at("m_LocalPosition");
        const double back = offset[2];
        m_Position = {double(p[0]) + m_Forward.x * back, double(p[1]) + m_Forward.y * back,
                      double(p[2]) + m_Forward.z * back};
    }
    // In pixels from the top left.
    void ToScreen(const Vec3& world, int& x, int& y) const
    {
        const Vec3 d = {world.x - m_Position.x, world.y - m_Position.y, world.z - m_Position.z};
        const double depth = Dot(d, m_Forward);
        const double scale = (m_Height / 2.0) / std::tan(30.0 * M_PI / 180.0) / depth;
        x = int(std::lround(m_Width / 2.0 + Dot(d, m_Right) * scale));
        y = int(std::lround(m_Height / 2.0 - Dot(d, m_Up) * scale));
    }

private:
    static double Dot(const Vec3& a, const Vec3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
    int m_Width, m_Height;
    Vec3 m_Position, m_Right, m_Up, m_Forward;
};

const json* FindByName(const json& objects, const std::string& name)
{
    for (const json& object : objects)
    {
        if (object.value("name", "") == name)
            return &object;
        if (object.contains("children"))
            if (const json* found = FindByName(object["children"], name))
                return found;
    }
    return nullptr;
}

// The board's tile centres: tiles written out in full and prefab instances
// moved by their overrides, under a grid at the origin.
std::vector<Vec3> BoardTiles(const json& scene)
{
    std::vector<Vec3> tiles;
    const json* grid = FindByName(scene.at("gameObjects"), "HexGrid");
    if (grid == nullptr)
        return tiles;
    for (const json& tile : grid->at("children"))
    {
        const json& p = tile.contains("prefab") ? tile.at("overrides").at("transform").at("m_LocalPosition")
                                                : tile.at("components").at(0).at("fields").at("m_LocalPosition");
        tiles.push_back({p[0], p[1], p[2]});
    }
    return tiles;
}

// Runs the player for `frames` frames at a fixed step from a fixed seed with
// the folder's "tap.events", dumping the frames into its "frames" and the log
// into its "log.txt"; the exit code.
int RunTapped(const fs::path& player, const fs::path& folder, int frames)
{
    ProgramLaunch launch;
    launch.arguments = {player.string(), "-batchmode", "-fixedstep", "0.05", "-seed", "7", "-frames",
                        std::to_string(frames), "-dumpframes", (folder / "frames").string(), "-inputevents",
                        (folder / "tap.events").string()};
    launch.variables = {"XDG_CONFIG_HOME=" + folder.string(), "LP_NUM_THREADS=0"};
    launch.outputFile = (folder / "log.txt").string();
    return RunProgram(launch).exitCode;
}

// The player program runs into the battle at a fixed step from a fixed seed
// (about ten seconds of game time; the title's start button tapped at its
// centre two seconds after it shows) and dumps its frames; the last is read.
TEST(BattleFrame, TilesAreDrawnUnderTheSkyAndTheClearColourIsGone)
{
    std::ifstream sceneFile(std::string(ORVIX_GAME_ASSETS) + "/Scenes/Battle1.scene.json");
    const json scene = json::parse(sceneFile);
    const std::vector<Vec3> tiles = BoardTiles(scene);
    ASSERT_EQ(22u, tiles.size()) << "the board's tiles";
    const json* rig = FindByName(scene.at("gameObjects"), "CameraRig");
    ASSERT_NE(nullptr, rig);

    const fs::path player = MonoTest::BuildFolder() / "orvix-player";
    ASSERT_TRUE(fs::exists(player)) << player;
    const fs::path folder = MakeTestTempFolder("battle_frame");
    ASSERT_FALSE(folder.empty());
    const int frames = 200;
    std::ofstream(folder / "tap.events") << "59 touch down 0 320 240\n60 touch up 0\n";
    const int status = RunTapped(player, folder, frames);
    char last[32];
    snprintf(last, sizeof(last), "frame_%05d.png", frames - 1);
    FramePixels frame;
    const bool read = ReadFramePNG((folder / "frames" / last).string(), frame);
    std::ifstream logFile(folder / "log.txt");
    const std::string log((std::istreambuf_iterator<char>(logFile)), std::istreambuf_iterator<char>());
    std::error_code ignored;
    fs::remove_all(folder, ignored);
    ASSERT_EQ(0, status) << log;
    ASSERT_TRUE(read) << log;
    // The squad waits to be deployed on the uncovered board.
    ASSERT_NE(std::string::npos, log.find(" deploys ")) << "the battle has not started:\n" << log;

    // At most 1% of the frame shows the clear colour.
    const size_t clear = CountPixelsNear(frame, kClearColour, 2);
    EXPECT_LE(clear * 100, size_t(frame.width) * frame.height) << clear << " pixels of the clear colour";

    // Every board tile's centre differs from the clear colour and from the
    // sky in the frame's four corners.
    const BattleCamera camera(*rig, frame.width, frame.height);
    const uint8_t* corners[4] = {frame.At(0, 0), frame.At(frame.width - 1, 0), frame.At(0, frame.height - 1),
                                 frame.At(frame.width - 1, frame.height - 1)};
    const int kDistinct = 24;
    for (size_t i = 0; i < tiles.size(); ++i)
    {
        int x = 0, y = 0;
        camera.ToScreen(tiles[i], x, y);
        ASSERT_TRUE(frame.Contains(x, y)) << "tile " << i << " at " << x << ", " << y;
        const uint8_t* pixel = frame.At(x, y);
        EXPECT_GT(ColourDistance(pixel, kClearColour), kDistinct) << "tile " << i << " at " << x << ", " << y;
        for (const uint8_t* corner : corners)
            EXPECT_GT(ColourDistance(pixel, corner), kDistinct) << "tile " << i << " at " << x << ", " << y;
    }
}

// The title's overlay canvas as the player program draws it: the start button
// (white, centred) and the smaller buttons over the background, and the
// pressed tint while a finger rests on the start button.
TEST(TitleFrame, TheOverlayCanvasDrawsTheButtonsAndThePressedTint)
{
    const fs::path player = MonoTest::BuildFolder() / "orvix-player";
    ASSERT_TRUE(fs::exists(player)) << player;
    const fs::path folder = MakeTestTempFolder("title_frame");
    ASSERT_FALSE(folder.empty());
    const int frames = 70;
    std::ofstream(folder / "tap.events") << "59 touch down 0 320 240\n";
    const int status = RunTapped(player, folder, frames);
    FramePixels resting, pressed;
    const bool read = ReadFramePNG((folder / "frames" / "frame_00058.png").string(), resting) &&
                      ReadFramePNG((folder / "frames" / "frame_00069.png").string(), pressed);
    std::ifstream logFile(folder / "log.txt");
    const std::string log((std::istreambuf_iterator<char>(logFile)), std::istreambuf_iterator<char>());
    std::error_code ignored;
    fs::remove_all(folder, ignored);
    ASSERT_EQ(0, status) << log;
    ASSERT_TRUE(read) << log;
    ASSERT_EQ(640, resting.width);
    ASSERT_EQ(480, resting.height);

    const uint8_t white[3] = {255, 255, 255};
    const uint8_t* background = resting.At(5, 5);
    EXPECT_GT(ColourDistance(background, white), 200) << "the background is dark";
    struct Point
    {
        int x, y;
    };
    // Inside the start button, left of its label; inside the two smaller buttons.
    for (const Point& at : {Point{220, 240}, Point{250, 324}, Point{250, 374}})
        EXPECT_LE(ColourDistance(resting.At(at.x, at.y), white), 12) << at.x << ", " << at.y;
    // Between the buttons and beside them the background shows.
    for (const Point& at : {Point{320, 290}, Point{100, 240}, Point{540, 240}})
        EXPECT_LE(ColourDistance(resting.At(at.x, at.y), background), 2) << at.x << ", " << at.y;
    // Held down, the start button takes the pressed tint; the others stay white.
    EXPECT_GT(ColourDistance(pressed.At(220, 240), white), 30) << "the pressed tint";
    EXPECT_LE(ColourDistance(pressed.At(250, 324), white), 12);
}
}
