#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <ostream>
#include <string>
#include <vector>

#include "Runtime/Core/Objects/ClassIDs.h"
#include "Runtime/Core/Services/GUIServices.h"
#include "Runtime/Scene/Input/InputManager.h"
#include "Runtime/Scene/Player/PlayerLaunch.h"
#include "Tests/Common/ServiceTestSupport.h"
#include "Tests/Mono/MonoTestSupport.h"
#include "Tests/Mono/PlayerDeviceTestSupport.h"

namespace mouse_event_tests
{
using namespace MonoTest;

const int kMouseButton0 = 323;
const int kFrontCameraLayerMask = 1 << 10; // the layer of "Back", see MouseScene.AddFrontCamera

// One frame: where the pointer is (an object of the scene in
// Tests/Mono/Scripts/MouseChecks.cs), whether button 0 is held, and the
// messages the scripts receive in that frame, in order.
struct MouseFrame
{
    const char* at;
    bool held;
    const char* expected;
};

struct MouseCase
{
    const char* name;
    std::vector<MouseFrame> frames;
};

void PrintTo(const MouseCase& c, std::ostream* out)
{
    *out << c.name;
}

// The player on the test board with the mouse scene built, frames driven by
// the pointer and button the test sets before each one.
class MouseEventTest : public PlayerScriptTest
{
protected:
    void SetUp() override
    {
        PlayerScriptTest::SetUp();
        ASSERT_EQ("", CallStringProbe("MouseScene", "Build")) << console.Text();
        // Colliders take their place in the worlds, and the pointer starts on nothing.
        Step({"Empty", false, ""});
    }

    static Vector2f ScreenPointOf(const char* name)
    {
        ScriptingInvocation invocation;
        invocation.AddString(name);
        const std::string text = ToText(CallProbe("MouseScene", "ScreenPointOf", invocation));
        Vector2f point(-1.0f, -1.0f);
        EXPECT_EQ(2, sscanf(text.c_str(), "%f %f", &point.x, &point.y)) << name;
        return point;
    }

    // Nothing in the scene moves, so a point stays valid after its object
    // is gone.
    Vector2f PointOf(const char* name)
    {
        std::map<std::string, Vector2f>::const_iterator found = points.find(name);
        if (found != points.end())
            return found->second;
        return points[name] = ScreenPointOf(name);
    }

    void Step(const MouseFrame& frame)
    {
        InputManager& input = GetInputManager();
        input.SetMousePosition(PointOf(frame.at));
        input.SetKeyState(kMouseButton0, frame.held ? 1 : 0);
        ClearRecordedEvents();
        Frames(1);
        EXPECT_EQ(frame.expected, RecordedEvents()) << "at " << frame.at << (frame.held ? ", held" : ", up");
    }

    void Run(const std::vector<MouseFrame>& frames)
    {
        for (const MouseFrame& frame : frames)
            Step(frame);
    }

    std::map<std::string, Vector2f> points;
};

class MouseSequenceTest : public MouseEventTest, public ::testing::WithParamInterface<MouseCase>
{
};

TEST_P(MouseSequenceTest, MessagesPerFrame)
{
    Run(GetParam().frames);
}

const MouseCase kMouseCases[] = {
    {"PressAndReleaseOnACube",
     {{"Cube", false, "Cube:OnMouseEnter,Cube:OnMouseOver"},
      {"Cube", false, "Cube:OnMouseOver"},
      {"Cube", true, "Cube:OnMouseDown,Cube:OnMouseOver"},
      {"Cube", true, "Cube:OnMouseDrag,Cube:OnMouseOver"},
      {"Cube", false, "Cube:OnMouseUpAsButton,Cube:OnMouseUp,Cube:OnMouseOver"},
      {"Empty", false, "Cube:OnMouseExit"},
      {"Empty", false, ""}}},
    {"PressAndReleaseOnA2DCollider",
     {{"Sprite", false, "Sprite:OnMouseEnter,Sprite:OnMouseOver"},
      {"Sprite", true, "Sprite:OnMouseDown,Sprite:OnMouseOver"},
      {"Sprite", false, "Sprite:OnMouseUpAsButton,Sprite:OnMouseUp,Sprite:OnMouseOver"},
      {"Empty", false, "Sprite:OnMouseExit"}}},
    // Layer 8 is out of the event mask, layer 9 out of the culling mask.
    {"LayersTheCameraIgnores",
     {{"Hidden", false, ""}, {"Hidden", true, ""}, {"Hidden", false, ""}, {"Unseen", true, ""}, {"Unseen", false, ""}}},
    // Drag and up go to where the button went down; up-as-button needs the
    // pointer back over it. The 3D channel is served before the 2D one.
    {"DragOffTheObjectAndReleaseElsewhere",
     {{"Cube", false, "Cube:OnMouseEnter,Cube:OnMouseOver"},
      {"Cube", true, "Cube:OnMouseDown,Cube:OnMouseOver"},
      {"Empty", true, "Cube:OnMouseDrag,Cube:OnMouseExit"},
      {"Empty", true, "Cube:OnMouseDrag"},
      {"Sprite", false, "Cube:OnMouseUp,Sprite:OnMouseEnter,Sprite:OnMouseOver"}}},
    {"DragOffAndBackBeforeRelease",
     {{"Cube", true, "Cube:OnMouseDown,Cube:OnMouseEnter,Cube:OnMouseOver"},
      {"Empty", true, "Cube:OnMouseDrag,Cube:OnMouseExit"},
      {"Cube", true, "Cube:OnMouseDrag,Cube:OnMouseEnter,Cube:OnMouseOver"},
      {"Cube", false, "Cube:OnMouseUpAsButton,Cube:OnMouseUp,Cube:OnMouseOver"}}},
    // A press on nothing drags nothing, and its release is no click.
    {"PressOnNothingAndDragOntoTheObject",
     {{"Empty", true, ""},
      {"Cube", true, "Cube:OnMouseEnter,Cube:OnMouseOver"},
      {"Cube", false, "Cube:OnMouseOver"}}},
};

INSTANTIATE_TEST_SUITE_P(Cases, MouseSequenceTest, ::testing::ValuesIn(kMouseCases),
                         [](const ::testing::TestParamInfo<MouseCase>& info) { return std::string(info.param.name); });

// A GUI that has taken the mouse.
class MouseTakingGUI : public GUIServices
{
public:
    bool GetMouseUsed() override { return true; }
};

// While the GUI holds the mouse nothing is hit: the object under the pointer
// gets its exit at once, and the held drag target its up on release.
TEST_F(MouseEventTest, WithTheMouseUsedByTheGUIOnlyExitAndUpArrive)
{
    Run({{"Cube", false, "Cube:OnMouseEnter,Cube:OnMouseOver"}, {"Cube", true, "Cube:OnMouseDown,Cube:OnMouseOver"}});
    MouseTakingGUI gui;
    ScopedServiceOverride<GUIServices> install(GetGUIServicesSlot(), gui);
    Run({{"Cube", true, "Cube:OnMouseDrag,Cube:OnMouseExit"}, {"Cube", true, "Cube:OnMouseDrag"}, {"Cube", false, "Cube:OnMouseUp"}});
}

// Two cameras over the same pixels: the later one in the list wins when it
// finds something; when it finds nothing, a clearing camera (skybox or
// solid colour) hides what the earlier one found and any other keeps it.
struct TwoCameraCase
{
    const char* name;
    int clearFlags;
    int eventMask;
    const char* at;
    const char* expected;
};


void PrintTo(const TwoCameraCase& c, std::ostream* out)
{
    *out << c.name;
}

class TwoCameraTest : public MouseEventTest, public ::testing::WithParamInterface<TwoCameraCase>
{
};

TEST_P(TwoCameraTest, LaterCameraDecides)
{
    const TwoCameraCase& c = GetParam();
    ScriptingInvocation invocation;
    invocation.AddInt(c.clearFlags);
    invocation.AddInt(c.eventMask);
    ScriptingObjectPtr report = CallProbe("MouseScene", "AddFrontCamera", invocation);
    ASSERT_NE(nullptr, report) << console.Text();
    ASSERT_EQ("", ToText(report));
    Step({c.at, false, c.expected});
}

const TwoCameraCase kTwoCameraCases[] = {
    {"LaterHitWins", 3, kFrontCameraLayerMask, "Cube", "Back:OnMouseEnter,Back:OnMouseOver"},
    {"DepthOnlyKeepsTheEarlierHit", 3, kFrontCameraLayerMask, "Sprite", "Sprite:OnMouseEnter,Sprite:OnMouseOver"},
    {"NothingClearKeepsTheEarlierHit", 4, kFrontCameraLayerMask, "Sprite", "Sprite:OnMouseEnter,Sprite:OnMouseOver"},
    {"SolidColourHidesTheEarlierHit", 2, kFrontCameraLayerMask, "Sprite", ""},
    {"SkyboxHidesTheEarlierHit", 1, kFrontCameraLayerMask, "Cube", "Back:OnMouseEnter,Back:OnMouseOver"},
    {"SkyboxHidesTheEarlier2DHit", 1, kFrontCameraLayerMask, "Sprite", ""},
    // A camera with event mask 0 takes no part in physics hits, whatever it clears.
    {"EventMaskZeroTakesNoPart", 2, 0, "Sprite", "Sprite:OnMouseEnter,Sprite:OnMouseOver"},
};

INSTANTIATE_TEST_SUITE_P(Cases, TwoCameraTest, ::testing::ValuesIn(kTwoCameraCases),
                         [](const ::testing::TestParamInfo<TwoCameraCase>& info) { return std::string(info.param.name); });

// The player loop leaves out cameras that render into a texture: the later
// camera would find Back, but only the main camera's Cube counts.
TEST_F(MouseEventTest, CamerasRenderingIntoATextureAreLeftOut)
{
    ScriptingInvocation add;
    add.AddInt(1);
    add.AddInt(kFrontCameraLayerMask);
    ScriptingObjectPtr report = CallProbe("MouseScene", "AddFrontCamera", add);
    ASSERT_NE(nullptr, report) << console.Text();
    ASSERT_EQ("", ToText(report));
    Object* texture = Object::CreateByClassID(ClassID_RenderTexture, 0, kMemBaseObject, kCreateObjectDefault);
    ASSERT_NE(nullptr, texture);
    EXPECT_EQ("", CallStringProbe("MouseScene", "SetFrontTarget", ObjectToScriptingObject(texture))) << console.Text();
    Step({"Cube", false, "Cube:OnMouseEnter,Cube:OnMouseOver"});
}

// A handler that destroys its object at once ends that object's messages
// for the frame, the 2D channel behind it is still served, and nothing is
// sent to the destroyed object later. Each case presses "Fragile" (with
// "Witness" behind it) for two frames after the pointer arrives, then
// releases; the object destroys itself in the handler named.
struct FragileCase
{
    const char* name;
    const char* destroyOn;
    std::vector<MouseFrame> frames;
};

void PrintTo(const FragileCase& c, std::ostream* out)
{
    *out << c.name;
}

class FragileObjectTest : public MouseEventTest, public ::testing::WithParamInterface<FragileCase>
{
};

TEST_P(FragileObjectTest, NoMessageReachesTheDestroyedObject)
{
    ScriptingInvocation add;
    add.AddString(GetParam().destroyOn);
    ScriptingObjectPtr report = CallProbe("MouseScene", "AddFragile", add);
    ASSERT_NE(nullptr, report) << console.Text();
    ASSERT_EQ("", ToText(report));
    Run(GetParam().frames);
    EXPECT_EQ(0, console.Count("Exception")) << console.Text();
}

const FragileCase kFragileCases[] = {
    {"DestroyedByItsMouseDown",
     "OnMouseDown",
     {{"Fragile", true, "Fragile:OnMouseDown,Witness:OnMouseDown,Witness:OnMouseEnter,Witness:OnMouseOver"},
      {"Fragile", true, "Witness:OnMouseDrag,Witness:OnMouseOver"},
      {"Fragile", false, "Witness:OnMouseUpAsButton,Witness:OnMouseUp,Witness:OnMouseOver"}}},
    {"DestroyedByItsMouseEnter",
     "OnMouseEnter",
     {{"Fragile", false, "Fragile:OnMouseEnter,Witness:OnMouseEnter,Witness:OnMouseOver"},
      {"Fragile", true, "Witness:OnMouseDown,Witness:OnMouseOver"}}},
    {"DestroyedByItsMouseUpAsButton",
     "OnMouseUpAsButton",
     {{"Fragile", false, "Fragile:OnMouseEnter,Fragile:OnMouseOver,Witness:OnMouseEnter,Witness:OnMouseOver"},
      {"Fragile", true, "Fragile:OnMouseDown,Fragile:OnMouseOver,Witness:OnMouseDown,Witness:OnMouseOver"},
      {"Fragile", false, "Fragile:OnMouseUpAsButton,Witness:OnMouseUpAsButton,Witness:OnMouseUp,Witness:OnMouseOver"},
      {"Fragile", false, "Witness:OnMouseOver"}}},
};

INSTANTIATE_TEST_SUITE_P(Cases, FragileObjectTest, ::testing::ValuesIn(kFragileCases),
                         [](const ::testing::TestParamInfo<FragileCase>& info) { return std::string(info.param.name); });

// Channel 0: the GUI elements of the cameras' GUI layers. It runs beside the
// physics channels, ahead of them, with its own enter/exit and down/up.
// A GUI layer takes its new elements when it is drawn, which needs the
// headless device.
class MouseGUILayerTest : public MouseEventTest, public ::testing::WithParamInterface<MouseCase>
{
protected:
    void SetUp() override
    {
        MouseEventTest::SetUp();
        setenv("LP_NUM_THREADS", "0", 1);
        SetHeadlessDisplaySize(64, 64);
        ASSERT_TRUE(StartGraphicsDevice(kRenderingAPIOpenGLES3));
        ASSERT_EQ("", CallStringProbe("MouseScene", "AddGUITextures")) << console.Text();
        Step({"Empty", false, ""});
    }
    void TearDown() override
    {
        DestroyGfxDevice();
        DestroyMainGLESContext();
        MouseEventTest::TearDown();
    }
};

TEST_P(MouseGUILayerTest, MessagesPerFrame)
{
    Run(GetParam().frames);
}

const MouseCase kGUILayerCases[] = {
    {"PressAndReleaseOnAGUITexture",
     {{"Tex", false, "Tex:OnMouseEnter,Tex:OnMouseOver"},
      {"Tex", true, "Tex:OnMouseDown,Tex:OnMouseOver"},
      {"Tex", true, "Tex:OnMouseDrag,Tex:OnMouseOver"},
      {"Tex", false, "Tex:OnMouseUpAsButton,Tex:OnMouseUp,Tex:OnMouseOver"},
      {"Empty", false, "Tex:OnMouseExit"},
      {"Empty", false, ""}}},
    {"AGUITextureOverACubeGetsItsOwnMessages",
     {{"Badge", false, "Badge:OnMouseEnter,Badge:OnMouseOver,Cube:OnMouseEnter,Cube:OnMouseOver"},
      {"Badge", true, "Badge:OnMouseDown,Badge:OnMouseOver,Cube:OnMouseDown,Cube:OnMouseOver"},
      {"Tex", false, "Badge:OnMouseUp,Badge:OnMouseExit,Tex:OnMouseEnter,Tex:OnMouseOver,Cube:OnMouseUp,Cube:OnMouseExit"}}},
};

INSTANTIATE_TEST_SUITE_P(Cases, MouseGUILayerTest, ::testing::ValuesIn(kGUILayerCases),
                         [](const ::testing::TestParamInfo<MouseCase>& info) { return std::string(info.param.name); });

TEST_F(MouseEventTest, CameraPicksReturnTheHitGameObject)
{
    EXPECT_EQ("", CallStringProbe("MouseScene", "Picks")) << console.Text();
}
} // namespace mouse_event_tests
