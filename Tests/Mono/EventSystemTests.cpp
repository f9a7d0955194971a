/*
 * Runs the event system's managed checks inside a launched player and compares the string each one
 * returns with the expected text. Most tests make a single probe call and leave the work to the
 * script side. The tap test also drives input from here: a fake platform service holds a list of
 * touches, the test edits it between calls to the Frame probe, and each call returns the events
 * raised since as one comma-separated string. Because that string is compared whole, the order of
 * the events is checked along with their presence.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "Runtime/Core/Services/PlatformInputServices.h"
#include "Tests/Common/ServiceTestSupport.h"
#include "Tests/Mono/MonoTestSupport.h"

namespace event_system_tests
{
using namespace MonoTest;

// The managed checks live in Tests/Mono/Scripts/EventSystemChecks.cs; the UI
// library is installed beside the engine assembly.
class EventSystemTest : public ::testing::Test
{
protected:
    // A fatal failure here makes gtest skip the test body, so no probe runs without a player.
    void SetUp() override { ASSERT_TRUE(LaunchPlayerWithTestScripts()) << console.Text(); }
    static std::string Probe(const char* method) { return CallStringProbe("EventSystemChecks", method); }

    // As a member it is constructed before SetUp runs, so the launch message can already read from
    // it.
    CapturedConsole console;
};

TEST_F(EventSystemTest, NavigationDirectionsAndTheDragThreshold)
{
    EXPECT_EQ("", Probe("Directions")) << console.Text();
}

TEST_F(EventSystemTest, HitsOfTheDeeperCameraSortFirstThenLayerOrderDistanceAndIndex)
{
    EXPECT_EQ("", Probe("Sorting")) << console.Text();
}

TEST_F(EventSystemTest, ThePhysicsRaycasterAppendsItsHitsNearestFirst)
{
    EXPECT_EQ("", Probe("PhysicsHits")) << console.Text();
}

TEST_F(EventSystemTest, The2DRaycasterHitsTheBoxesUnderAnOrthographicCameraAndSortsThemByOrder)
{
    EXPECT_EQ("", Probe("PhysicsHits2D")) << console.Text();
}

TEST_F(EventSystemTest, PressesOfOneObjectCloseTogetherCountAsOneRunOfClicks)
{
    EXPECT_EQ("", Probe("ClickCounting")) << console.Text();
}

TEST_F(EventSystemTest, AHandlerThatWalksAnotherHierarchyLeavesTheOuterWalkIntact)
{
    EXPECT_EQ("", Probe("NestedDispatch")) << console.Text();
}

TEST_F(EventSystemTest, AReentrantSelectionIsRefusedAndLogged)
{
    EXPECT_EQ("", Probe("Selection")) << console.Text();
    // Exactly one line must match: a refusal that logs nothing fails, and so does one that logs
    // twice.
    EXPECT_EQ(1, console.Count("Attempting to select Other")) << console.Text();
}

TEST_F(EventSystemTest, TheCallbackComponentFiresTheEntriesOfTheEventsKind)
{
    EXPECT_EQ("", Probe("Callbacks")) << console.Text();
}

// One touch the test sets between frames.
class TouchPlatform : public PlatformInputServices
{
public:
    int GetActiveTouchCount() override { return touches.size() > 0 ? static_cast<int>(touches.size()) : 0; }
    bool GetTouch(int index, TouchRecord& out) override
    {
        // An index outside the list returns false and leaves out unwritten.
        if (index < 0 || static_cast<size_t>(index) >= touches.size())
            return false;
        out = touches[size_t(index)];
        return true;
    }
    static TouchRecord Touch(int finger, float x, float y, int phase)
    {
        TouchRecord touch = TouchRecord();
        touch.fingerId = finger;
        touch.position = Vector2f(x, y);
        touch.rawPosition = touch.position;
        touch.tapCount = 1;
        touch.phase = phase;
        return touch;
    }

    // Tests assign this directly; an edit shows at the next query, as both overrides read the live
    // list.
    std::vector<TouchRecord> touches;
};

TEST_F(EventSystemTest, ATapOnAColliderSendsEntersDownUpClickAndOneExit)
{
    TouchPlatform platform;
    // Declared after platform, so it is destroyed first and the slot never outlasts the object it
    // was given.
    ScopedServiceOverride<PlatformInputServices> installed(GetPlatformInputServicesSlot(), platform);
    const std::string screen = Probe("SetUpTapScene");
    float x = 0, y = 0;
    // The scene probe reports the tap point as two numbers; without both, every later touch would
    // land at a wrong place, so the test stops.
    ASSERT_EQ(2, sscanf(screen.c_str(), "%f %f", &x, &y)) << screen << console.Text();
    EXPECT_EQ("TouchScreenInputModule", Probe("ActiveModule")) << "the only supported module, chosen without touches";
    EXPECT_EQ("not over", Probe("PointerOverUI"));

    // Pressed and released in the first frame it is seen.
    platform.touches = {TouchPlatform::Touch(0, x, y, 3)};
    EXPECT_EQ("Button:enter,Panel:enter,Button:down,Button:up,Button:click 1,Button:exit", Probe("Frame")) << console.Text();
    platform.touches.clear();
    EXPECT_EQ("", Probe("Frame")) << "the released touch is forgotten";

    // A finger held over the button hovers it until it lifts beside it.
    platform.touches = {TouchPlatform::Touch(4, x, y, 0)};
    EXPECT_EQ("Button:enter,Panel:enter,Button:down", Probe("Frame"));
    EXPECT_EQ("over", Probe("PointerOverUI"));
    // The same finger id, 4, continues the earlier press. Lifting 200 to the right is off the
    // button, so the button gets its up and exit but no click.
    platform.touches = {TouchPlatform::Touch(4, x + 200.0f, y, 3)};
    EXPECT_EQ("Button:up,Button:exit", Probe("Frame")) << console.Text();
}
}
