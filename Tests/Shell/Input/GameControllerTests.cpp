// Connected game controllers as the engine's joysticks: their keys, axes,
// pause button and names, on the running shell's input manager.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <linux/input.h>
#include <stdlib.h>
#include <unistd.h>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "Platform/UIKit/Device/GameController.h"
#include "Runtime/Scene/Input/InputManager.h"
#include "Runtime/Scene/Input/KeyCodes.h"
#include "Runtime/iOSPlatform/Input/GameControllers.h"
#include "Tests/Common/TestTempFolder.h"
#include "Tests/Shell/ShellTestSupport.h"

namespace game_controller_tests
{
using namespace ShellTest;

bool KeyHeld(const char* name)
{
    return GetInputManager().GetKey(StringToKey(name));
}

float Axis(int joystick, int axis)
{
    return GetInputManager().GetJoystickPosition(joystick, axis);
}

// A press and a release within one frame read as held for that frame: end it first.
void NextFrame()
{
    GetInputManager().EndFrame();
    UpdateGameControllers();
}

// The shell running with no event devices to read, and the controllers the test connects.
class GameControllerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        folder = MakeTestTempFolder("orvix-pads-");
        ASSERT_FALSE(folder.empty());
        SetInputDeviceFolder(folder.c_str());
        ASSERT_TRUE(PrepareShellData());
        run.reset(new ShellRun());
        ASSERT_TRUE(run->Start());
    }
    void TearDown() override
    {
        for (const std::string& file : files)
            unlink(file.c_str());
        rmdir(folder.c_str());
    }
    std::shared_ptr<GCController> Connect(const char* vendor, bool extended, bool attached)
    {
        std::shared_ptr<GCController> controller(new GCController(vendor, extended, attached));
        GCController::Connect(controller);
        return controller;
    }

    std::string folder;
    std::vector<std::string> files;
    std::unique_ptr<ShellRun> run;
};

TEST_F(GameControllerTest, WithoutReadableDevicesThereIsNoControllerClass)
{
    // An event file that is not a device: readable, so the class exists, but no pad.
    files.push_back(folder + "/event0");
    std::ofstream(files.back()) << "not a device";
    LoadGameControllerSupport();
    EXPECT_TRUE(GCController::IsAvailable());
    EXPECT_EQ(0, GetJoystickCount());
    std::vector<EngineString> names(1, "stale");
    CollectJoystickNames(names);
    EXPECT_TRUE(names.empty());
    UpdateGameControllers();
    EXPECT_FALSE(KeyHeld("joystick button 0"));
}

// Regular files cannot stand for pads (the reader asks each device for its
// buttons with ioctl, which a file refuses), so this only shows when the
// folder is scanned: once at the probe, again after each change.
TEST_F(GameControllerTest, TheDeviceFolderIsScannedAgainOnlyAfterItChanged)
{
    files.push_back(folder + "/event0");
    std::ofstream(files.back()) << "not a device";
    LoadGameControllerSupport();
    ASSERT_TRUE(GCController::IsAvailable());
    EXPECT_EQ(1, GetInputDeviceScanCount());
    UpdateGameControllers();
    UpdateGameControllers();
    EXPECT_EQ(1, GetInputDeviceScanCount()) << "nothing changed";

    files.push_back(folder + "/event1");
    std::ofstream(files.back()) << "plugged in";
    UpdateGameControllers();
    EXPECT_EQ(2, GetInputDeviceScanCount());
    EXPECT_EQ(0, GetJoystickCount()) << "a file is no pad";
    UpdateGameControllers();
    EXPECT_EQ(2, GetInputDeviceScanCount());

    unlink(files.back().c_str());
    files.pop_back();
    UpdateGameControllers();
    EXPECT_EQ(3, GetInputDeviceScanCount()) << "unplugged";
}

TEST_F(GameControllerTest, AnEmptyDeviceFolderLeavesTheClassMissingAndInjectedPadsUnseen)
{
    LoadGameControllerSupport();
    EXPECT_FALSE(GCController::IsAvailable());
    EXPECT_EQ(0, GetJoystickCount());
}

TEST_F(GameControllerTest, ButtonsSetBothKeyFormsAndTheirAxisAndSticksReadUpNegative)
{
    std::shared_ptr<GCController> first = Connect("Forwarded Pad", true, false);
    std::shared_ptr<GCController> second = Connect("Plain Pad", false, true);
    LoadGameControllerSupport();
    ASSERT_EQ(2, GetJoystickCount());

    first->SetElement(GCController::kButtonA, 0.75f);
    first->SetElement(GCController::kLeftStickY, 1.0f);
    first->SetElement(GCController::kLeftTrigger, 0.5f);
    second->SetElement(GCController::kDpadY, 1.0f);
    UpdateGameControllers();
    EXPECT_TRUE(KeyHeld("joystick 1 button 14"));
    EXPECT_TRUE(KeyHeld("joystick button 14"));
    EXPECT_FALSE(KeyHeld("joystick 2 button 14"));
    EXPECT_EQ(0.75f, Axis(1, 14));
    EXPECT_EQ(-1.0f, Axis(1, 1)) << "stick up";
    EXPECT_EQ(0.5f, Axis(1, 10));
    EXPECT_TRUE(KeyHeld("joystick 1 button 10"));
    EXPECT_EQ(-1.0f, Axis(2, 1)) << "the standard pad's d-pad up";
    EXPECT_TRUE(KeyHeld("joystick 2 button 4")) << "d-pad up";
    EXPECT_EQ(1.0f, Axis(2, 4));

    // The second pad shares the "joystick button" keys.
    first->SetElement(GCController::kButtonA, 0.0f);
    second->SetElement(GCController::kButtonA, 1.0f);
    NextFrame();
    EXPECT_FALSE(KeyHeld("joystick 1 button 14"));
    EXPECT_TRUE(KeyHeld("joystick 2 button 14"));
    EXPECT_TRUE(KeyHeld("joystick button 14"));
    second->SetElement(GCController::kButtonA, 0.0f);
    NextFrame();
    EXPECT_FALSE(KeyHeld("joystick button 14"));
    EXPECT_EQ(0.0f, Axis(1, 14));
}

TEST_F(GameControllerTest, PauseReadsAsButtonZeroForOneFrameAndTwoPressesCancel)
{
    std::shared_ptr<GCController> pad = Connect("Pad", true, true);
    LoadGameControllerSupport();
    UpdateGameControllers(); // installs the pause handler
    pad->PressPause();
    NextFrame();
    EXPECT_TRUE(KeyHeld("joystick 1 button 0"));
    EXPECT_TRUE(KeyHeld("joystick button 0"));
    NextFrame();
    EXPECT_FALSE(KeyHeld("joystick 1 button 0"));
    pad->PressPause();
    pad->PressPause();
    NextFrame();
    EXPECT_FALSE(KeyHeld("joystick 1 button 0"));
}

// A pause press read among other events of the pad: the pause handler's look
// at the controller list reads no pad again, so the events after the press
// apply in the order they came and a release that came last stays released.
TEST_F(GameControllerTest, APausePressAmongAPadsEventsKeepsTheirOrder)
{
    std::shared_ptr<GCController> pad = Connect("Pipe Pad", true, true);
    int ends[2];
    ASSERT_EQ(0, pipe2(ends, O_NONBLOCK | O_CLOEXEC));
    pad->AttachDevice(ends[0]); // the controller closes it
    LoadGameControllerSupport();
    UpdateGameControllers(); // installs the pause handler
    // More events than one read takes: the release is read after the press.
    std::vector<input_event> events(65); // zero-filled: synchronisation events
    events[0].type = EV_KEY;
    events[0].code = BTN_START;
    events[0].value = 1;
    events[1].type = EV_KEY;
    events[1].code = BTN_SOUTH;
    events[1].value = 1;
    events[64].type = EV_KEY;
    events[64].code = BTN_SOUTH;
    events[64].value = 0;
    const ssize_t bytes = static_cast<ssize_t>(events.size() * sizeof(input_event));
    ASSERT_EQ(bytes, write(ends[1], events.data(), static_cast<size_t>(bytes)));
    NextFrame();
    EXPECT_FALSE(KeyHeld("joystick 1 button 14")) << "the release came last";
    EXPECT_TRUE(KeyHeld("joystick 1 button 0")) << "the pause press";
    close(ends[1]);
}

TEST_F(GameControllerTest, NamesSayProfileConnectionNumberAndVendor)
{
    Connect("Forwarded Pad", true, true);
    Connect("USB Pad", false, true);
    Connect("BT Pad", true, false);
    Connect(std::string(200, 'v').c_str(), false, false);
    LoadGameControllerSupport();
    std::vector<EngineString> names;
    CollectJoystickNames(names);
    ASSERT_EQ(4u, names.size());
    EXPECT_EQ("[extended,unknown] joystick 1 by Forwarded Pad", names[0]);
    EXPECT_EQ("[basic,wired] joystick 2 by USB Pad", names[1]);
    EXPECT_EQ("[extended,wireless] joystick 3 by BT Pad", names[2]);
    EXPECT_EQ(127u, names[3].size());
    EXPECT_EQ(std::string(names[0].c_str()) + "|" + names[1].c_str() + "|" + names[2].c_str() + "|" + names[3].c_str(),
              MonoTest::CallStringProbe("ShellProbes", "JoystickNames"));
    char name[32];
    GetJoystickName(7, name, sizeof(name));
    EXPECT_STREQ("unknown", name);
}
}
