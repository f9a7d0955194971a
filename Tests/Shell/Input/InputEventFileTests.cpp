// Input played from a file: its lines, and their delivery to the engine
// view, the on-screen keyboard and the sensors before the frame they name.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "Classes/InputEventFile.h"
#include "Classes/UI/Keyboard.h"
#include "Platform/UIKit/Device/CoreLocation.h"
#include "Platform/UIKit/Device/CoreMotion.h"
#include "Platform/UIKit/Foundation/NSRunLoop.h"
#include "Runtime/iOSPlatform/Input/KeyboardBridge.h"
#include "Tests/Common/CapturedConsole.h"
#include "Tests/Common/TestTempFolder.h"
#include "Tests/Shell/Input/TouchGlass.h"

namespace input_event_file_tests
{
TEST(InputEventFile, LinesAreReadInFrameOrderAndMalformedOnesAreReportedByNumberOnly)
{
    CapturedConsole console;
    std::vector<InputFileEvent> events;
    EXPECT_FALSE(ParseInputEvents("# a comment\n"
                                  "3 touch up 1\n"
                                  "\n"
                                  "1 touch down 1 10.5 20\r\n"
                                  "2 type hello world\n"
                                  "2 secretword\n"
                                  "-1 tap done\n"
                                  "4 tap done extra\n"
                                  "5 touch move 1 3\n"
                                  "6 accel 0 -1 0.5\n"
                                  "7 tap cancel\n",
                                  events));
    ASSERT_EQ(5u, events.size());
    EXPECT_EQ(1, events[0].frame);
    EXPECT_EQ("down", events[0].action);
    EXPECT_EQ(10.5, events[0].values[0]);
    EXPECT_EQ(2, events[1].frame);
    EXPECT_EQ("hello world", events[1].text);
    EXPECT_EQ("up", events[2].action);
    EXPECT_EQ(-1.0, events[3].values[1]);
    EXPECT_EQ("cancel", events[4].action);
    for (int line : {6, 7, 8, 9})
        EXPECT_EQ(1, console.Count(("Input events: line " + std::to_string(line) + " is not an event").c_str())) << line;
    EXPECT_FALSE(console.Contains("secretword")) << "a line's text is never logged";
}

TEST(InputEventFile, TouchesReachTheViewBeforeTheirFrame)
{
    ShellTest::TouchGlass glass;
    std::vector<InputFileEvent> events;
    ASSERT_TRUE(ParseInputEvents("1 touch down 0 10 20\n2 touch move 0 30 20\n3 touch up 0\n3 touch up 0\n", events));
    InputEventPlayer player;
    player.SetEvents(events);
    const int phases[] = {UITouchPhaseBegan, UITouchPhaseMoved, UITouchPhaseEnded};
    for (int frame = 1; frame <= 3; ++frame)
    {
        player.DeliverDue(frame, glass.view, frame / 60.0);
        std::vector<TouchRecord> touches = glass.Frame();
        ASSERT_EQ(1u, touches.size()) << frame;
        EXPECT_EQ(phases[frame - 1], touches[0].phase) << frame;
    }
    EXPECT_TRUE(glass.Frame().empty()) << "lifted; a second lift of the same finger is dropped";
    EXPECT_TRUE(player.IsFinished());
}

TEST(InputEventFile, TypedTextAndTapsReachTheOnScreenKeyboard)
{
    ShellTest::TouchGlass glass;
    NSRunLoop::Main().Reset();
    KeyboardDelegate::Initialize();
    KeyboardShow(0, false, false, false, false, "", "");
    NSRunLoop::Main().RunOnce();
    std::vector<InputFileEvent> events;
    ASSERT_TRUE(ParseInputEvents("1 type abc\n1 type  def\n2 tap done\n", events));
    InputEventPlayer player;
    player.SetEvents(events);
    player.DeliverDue(1, glass.view, 0.0);
    EXPECT_EQ("abc def", KeyboardGetText());
    EXPECT_FALSE(KeyboardIsDone());
    player.DeliverDue(2, glass.view, 0.0);
    EXPECT_TRUE(KeyboardIsDone());
    EXPECT_FALSE(KeyboardWasCanceled());
    KeyboardDelegate::Destroy();
    NSRunLoop::Main().Reset();
}

TEST(InputEventFile, AFileThatCannotBeReadOrHasNoEndIsRefusedByName)
{
    const std::string folder = MakeTestTempFolder("input-events-");
    ASSERT_FALSE(folder.empty());
    const struct
    {
        std::string path;
        std::string reason;
    } cases[] = {
        {"/nonexistent/folder/events.txt", "cannot read the file '/nonexistent/folder/events.txt'."},
        {folder, "cannot read the file '" + folder + "'."},
        // Endless: read up to the limit, not until memory runs out.
        {"/dev/zero", "the file '/dev/zero' is larger than 16 MB."},
    };
    for (const auto& c : cases)
    {
        CapturedConsole console;
        InputEventPlayer player;
        EXPECT_FALSE(player.Load(c.path.c_str())) << c.path;
        EXPECT_EQ(1, console.Count(("Input events: " + c.reason).c_str())) << c.path;
    }
    EXPECT_EQ("", RemoveTestFolder(folder));
}

// Samples of a sensor the run does not have reach no script: the player says
// so once, with the setting that gives the run the sensor.
TEST(InputEventFile, SamplesOfASensorTheRunLacksAreSaidOnceWithTheSettingThatGivesIt)
{
    const std::string folder = MakeTestTempFolder("input-events-");
    ASSERT_FALSE(folder.empty());
    const std::string path = folder + "/sensors.events";
    std::ofstream(path) << "2 accel -1 0 0\n3 accel 0 0 1\n4 heading 90 92\n5 heading 91 93\n";
    CMMotionManager::SetAvailableSensors(0);
    CLLocationManager::SetAvailableServices(0);
    {
        CapturedConsole console;
        InputEventPlayer player;
        ASSERT_TRUE(player.Load(path.c_str()));
        EXPECT_EQ(1, console.Count("Input events: the file has accelerometer samples, but this run has no accelerometer "
                                   "(ORVIX_MOTION_SENSORS=accelerometer gives it one)"));
        EXPECT_EQ(1, console.Count("Input events: the file has compass headings, but this run has no compass "
                                   "(ORVIX_LOCATION_SERVICES=heading gives it one)"));
    }
    CMMotionManager::SetAvailableSensors(kCMSensorAccelerometer);
    CLLocationManager::SetAvailableServices(2);
    {
        CapturedConsole console;
        InputEventPlayer player;
        ASSERT_TRUE(player.Load(path.c_str()));
        EXPECT_FALSE(console.Contains("Input events")) << "the run has both sensors";
    }
    CMMotionManager::SetAvailableSensors(-1);
    CLLocationManager::SetAvailableServices(-1);
    EXPECT_EQ("", RemoveTestFolder(folder));
}
}
