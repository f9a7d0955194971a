/*
 * Checks the order in which GUIManager calls its registered GUI objects, and what then happens to
 * the event, the mouse-used flag and the keyboard focus. FakeScript objects play the scripts: the
 * manager reaches them through a GUIListNode and a table of callbacks, and DoGUI appends to one
 * log owned by the fixture. Tests pass events in directly through DoGUIEvent, or queue them and
 * call ProcessInputEvents, then compare log, queue and manager state. Manager and queue are
 * reached through global accessors, so the fixture resets both around each test.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>
#include "Runtime/Core/Services/ScreenServices.h"
#include "Runtime/IMGUI/GUIManager.h"
#include "Runtime/IMGUI/IDList.h"
#include "Runtime/Scene/Input/InputEventQueue.h"
#include "Tests/Common/ServiceTestSupport.h"

namespace
{
const int kScriptHint = 77;

// A GUI object whose OnGUI writes "name:type" to a shared log, sets its
// depth, asks for one focusable control ID and uses the event types it is
// told to use.
struct FakeScript
{
    // The node is given this object's address, which the callbacks cast back to FakeScript, so a
    // script must stay at one address while it is listed.
    FakeScript(const char* inName, int inDepth, std::vector<std::string>& inLog, bool inLayout = true)
        : name(inName), depth(inDepth), usesLayout(inLayout), log(inLog), node(this, &kOps)
    {
    }

    static bool DoGUI(void* object, int layoutMode, int /*skinMode*/)
    {
        FakeScript& self = *static_cast<FakeScript*>(object);
        GUIState& state = GetIMGUIState();
        InputEvent& event = state.GetEvent();
        // BeginOnGUI resets the depth to 1, so the script's own depth has to be written after it.
        // The manager can learn the depth only by running DoGUI, since no other callback reports
        // it.
        state.BeginOnGUI(&self.ids);
        state.m_ClipState.BeginOnGUI(event);
        state.m_OnGUIState.depth = self.depth;
        // Logged before the event can be marked as used, so the entry shows the type that arrived.
        // The "!" marks a call with layout mode 0.
        self.log.push_back(self.name + ":" + std::to_string(event.type) + (layoutMode == 0 ? "!" : ""));
        self.lastMouse = event.mousePosition;
        // Asked for before the loop below, because a used event yields -1 instead of an ID. The
        // second argument makes the control focusable by keyboard.
        self.controlID = state.GetControlID(kScriptHint, 1);
        bool used = false;
        for (int type : self.useTypes)
        {
            if (event.type == type)
            {
                event.type = kGUIUsed;
                used = true;
            }
        }
        // Runs after the event was marked, so a callback can tell from kGUIUsed that this script
        // has just used it.
        if (self.onGUI)
            self.onGUI();
        state.m_ClipState.EndOnGUI(event);
        state.EndOnGUI();
        return used;
    }
    static ObjectGUIState* GetState(void* object) { return &static_cast<FakeScript*>(object)->ids; }
    static bool UsesLayout(void* object) { return static_cast<FakeScript*>(object)->usesLayout; }
    static const GUIReceiverOps kOps;

    std::string name;
    int depth;
    bool usesLayout;
    std::vector<std::string>& log;
    std::vector<int> useTypes;
    // A plain function pointer, so a lambda given here cannot capture; callbacks share data
    // through statics.
    void (*onGUI)() = nullptr;
    Vector2f lastMouse;
    int controlID = 0;
    IDList ids;
    // Declared last and so destroyed first, while the ids and the name its callbacks reach still
    // exist.
    GUIListNode node;
};
const GUIReceiverOps FakeScript::kOps = {&FakeScript::DoGUI, &FakeScript::GetState, &FakeScript::UsesLayout};

std::string Type(int type)
{
    // The colon is the separator DoGUI writes, so a search for a type does not hit a digit in a
    // name.
    return ":" + std::to_string(type);
}

InputEvent MakeEvent(int type, const Vector2f& mouse = Vector2f(10.0f, 10.0f))
{
    InputEvent event;
    event.type = type;
    event.mousePosition = mouse;
    return event;
}

class GUIManagerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        InitGUIManager();
        GetInputEventQueue().Clear();
    }
    void TearDown() override
    {
        GetInputEventQueue().Clear();
        CleanupGUIManager();
    }

    // The log without the layout pass.
    std::vector<std::string> Dispatched() const
    {
        std::vector<std::string> out;
        for (const std::string& entry : log)
        {
            if (entry.find(Type(kGUILayout)) == std::string::npos)
                out.push_back(entry);
        }
        return out;
    }

    // Shared by the scripts of a test, so the order of entries is the order of calls across
    // objects. It outlives the scripts, which are locals of the test body and hold a reference to
    // it.
    std::vector<std::string> log;
};

class LockedCursorScreen : public ScreenServices
{
public:
    int GetCursorLockState() override { return 1; }
};
}

TEST_F(GUIManagerTest, InputTravelsFrontToBackAndRepaintBackToFront)
{
    // Depths 5, 0 and -3: the lowest is in front. Input therefore runs -3, 0, 5 and the repaint 5,
    // 0, -3.
    FakeScript five("five", 5, log);
    FakeScript zero("zero", 0, log);
    FakeScript minus("minus", -3, log);
    for (FakeScript* script : {&five, &zero, &minus})
        GetGUIManager().AddGUIScript(script->node);

    InputEvent down = MakeEvent(kGUIMouseDown);
    GetGUIManager().DoGUIEvent(down, true);
    EXPECT_EQ((std::vector<std::string>{"minus" + Type(kGUIMouseDown), "zero" + Type(kGUIMouseDown),
                                        "five" + Type(kGUIMouseDown)}),
              Dispatched());
    // Every object gets the layout pass first, in list order.
    EXPECT_EQ("five" + Type(kGUILayout), log[0]);
    EXPECT_EQ("minus" + Type(kGUILayout), log[2]);

    log.clear();
    InputEvent repaint = MakeEvent(kGUIRepaint);
    GetGUIManager().DoGUIEvent(repaint, false);
    EXPECT_EQ((std::vector<std::string>{"five" + Type(kGUIRepaint), "zero" + Type(kGUIRepaint),
                                        "minus" + Type(kGUIRepaint)}),
              Dispatched());
}

TEST_F(GUIManagerTest, TheFirstObjectToUseAnEventStopsIt)
{
    // The back object still gets its layout call, but the mouse down stops at depth 1 and never
    // reaches depth 2.
    FakeScript back("back", 2, log);
    FakeScript front("front", 1, log);
    front.useTypes = {kGUIMouseDown};
    GetGUIManager().AddGUIScript(back.node);
    GetGUIManager().AddGUIScript(front.node);

    InputEvent down = MakeEvent(kGUIMouseDown);
    GetGUIManager().DoGUIEvent(down, true);
    // The result is written into the caller's event, which is how the caller learns that the GUI
    // took it.
    EXPECT_EQ(kGUIUsed, down.type);
    EXPECT_EQ((std::vector<std::string>{"front" + Type(kGUIMouseDown)}), Dispatched());
    EXPECT_TRUE(GetGUIManager().GetMouseUsed());

    log.clear();
    InputEvent up = MakeEvent(kGUIMouseUp);
    GetGUIManager().DoGUIEvent(up, true);
    EXPECT_EQ(kGUIMouseUp, up.type);
    // Nobody uses the mouse up, so it passes through both objects.
    EXPECT_EQ(2u, Dispatched().size());
    // Still true: the flag is cleared by the repaint.
    EXPECT_TRUE(GetGUIManager().GetMouseUsed());
    InputEvent repaint = MakeEvent(kGUIRepaint);
    GetGUIManager().DoGUIEvent(repaint, false);
    EXPECT_FALSE(GetGUIManager().GetMouseUsed());
}

TEST_F(GUIManagerTest, OnlyUnusedQueuedEventsStayQueued)
{
    FakeScript script("script", 1, log);
    script.useTypes = {kGUIMouseUp};
    GetGUIManager().AddGUIScript(script.node);
    InputEventQueue& queue = GetInputEventQueue();
    queue.Add(MakeEvent(kGUIMouseDown, Vector2f(1.0f, 1.0f)));
    queue.Add(MakeEvent(kGUIMouseMove, Vector2f(2.0f, 2.0f)));
    queue.Add(MakeEvent(kGUIMouseUp, Vector2f(3.0f, 3.0f)));

    // Only the mouse up is used and taken out; the two events ahead of it keep their order.
    GetGUIManager().ProcessInputEvents();
    ASSERT_EQ(2u, queue.GetCount());
    EXPECT_EQ(kGUIMouseDown, queue.At(0).type);
    EXPECT_EQ(kGUIMouseMove, queue.At(1).type);
    // Mouse moves never reach OnGUI from the queue.
    for (const std::string& entry : log)
        EXPECT_EQ(std::string::npos, entry.find(Type(kGUIMouseMove)));

    // The repaint carries the newest queued event's mouse.
    log.clear();
    GetGUIManager().Repaint();
    // The mouse up at (3, 3) has left the queue by now, and the events still queued lie at (1, 1)
    // and (2, 2), so the position must have been remembered apart from the queue.
    EXPECT_EQ(Vector2f(3.0f, 3.0f), script.lastMouse);
}

// A managed reader may pop the oldest queued event from inside OnGUI; the
// events used are still the ones taken out, and none is skipped.
TEST_F(GUIManagerTest, EventsPoppedDuringOnGUIKeepTheQueueStraight)
{
    struct Case
    {
        int usedType; // the script uses this type and pops the oldest event while it runs
        std::vector<int> queued;
        std::vector<int> dispatched;
        std::vector<int> left;
    };
    // In the first case the mouse up is used while the callback pops the mouse down, so both go
    // and the move is left. In the second the callback pops the very event being used, and nothing
    // further may be removed: the mouse up still runs and stays. In the third the first mouse down
    // is popped and the second one remains.
    const Case cases[] = {
        {kGUIMouseUp, {kGUIMouseDown, kGUIMouseUp, kGUIMouseMove}, {kGUIMouseDown, kGUIMouseUp}, {kGUIMouseMove}},
        {kGUIMouseDown, {kGUIMouseDown, kGUIMouseUp}, {kGUIMouseDown, kGUIMouseUp}, {kGUIMouseUp}},
        {kGUIMouseUp, {kGUIMouseDown, kGUIMouseDown, kGUIMouseUp}, {kGUIMouseDown, kGUIMouseDown, kGUIMouseUp},
         {kGUIMouseDown}},
    };
    // Static, so that the lambda can reach it without a capture.
    static int s_PopOn;
    for (const Case& c : cases)
    {
        log.clear();
        FakeScript script("script", 1, log);
        script.useTypes = {c.usedType};
        s_PopOn = c.usedType;
        script.onGUI = [] {
            // The layout pass and unused events return here. Setting s_PopOn to -1 limits each
            // case to one pop.
            if (GetIMGUIState().GetEvent().type != kGUIUsed || s_PopOn < 0)
                return;
            s_PopOn = -1;
            InputEvent popped;
            GetInputEventQueue().Pop(popped);
        };
        GetGUIManager().AddGUIScript(script.node);
        InputEventQueue& queue = GetInputEventQueue();
        queue.Clear();
        for (int type : c.queued)
            queue.Add(MakeEvent(type));

        GetGUIManager().ProcessInputEvents();
        std::vector<std::string> expected;
        for (int type : c.dispatched)
            expected.push_back("script" + Type(type));
        EXPECT_EQ(expected, Dispatched()) << "used type " << c.usedType;
        std::vector<int> left;
        for (size_t i = 0; i < queue.GetCount(); ++i)
            left.push_back(queue.At(i).type);
        EXPECT_EQ(c.left, left) << "used type " << c.usedType;
    }
}

TEST_F(GUIManagerTest, WithoutGUIObjectsNothingRunsAndTheQueueStays)
{
    InputEventQueue& queue = GetInputEventQueue();
    queue.Add(MakeEvent(kGUIMouseDown));
    queue.Add(MakeEvent(kGUIMouseUp));
    // With no object to use them, both events are left for other readers and the mouse does not
    // count as used.
    GetGUIManager().ProcessInputEvents();
    EXPECT_EQ(2u, queue.GetCount());
    EXPECT_FALSE(GetGUIManager().GetMouseUsed());
}

TEST_F(GUIManagerTest, ObjectsWithoutLayoutRunFirstAndNeverSeeLayout)
{
    // Both have depth 1 and laid is registered first, so neither depth nor registration explains
    // why plain runs first; only its missing layout does.
    FakeScript plain("plain", 1, log, false);
    FakeScript laid("laid", 1, log);
    GetGUIManager().AddGUIScript(laid.node);
    GetGUIManager().AddGUIScript(plain.node);

    InputEvent repaint = MakeEvent(kGUIRepaint);
    GetGUIManager().DoGUIEvent(repaint, false);
    EXPECT_EQ((std::vector<std::string>{"plain" + Type(kGUIRepaint) + "!", "laid" + Type(kGUILayout),
                                        "laid" + Type(kGUIRepaint)}),
              log);
    // The flag must start out false here, or the check at the end would prove nothing about the
    // mouse down.
    ASSERT_FALSE(GetGUIManager().GetMouseUsed());

    // When it uses a mouse down, no object with layout gets that mouse down,
    // and the GUI counts the mouse as used, so the scene behind does not.
    log.clear();
    plain.useTypes = {kGUIMouseDown};
    InputEvent down = MakeEvent(kGUIMouseDown);
    GetGUIManager().DoGUIEvent(down, true);
    EXPECT_EQ(kGUIUsed, down.type);
    for (const std::string& entry : log)
        EXPECT_NE("laid" + Type(kGUIMouseDown), entry);
    EXPECT_TRUE(GetGUIManager().GetMouseUsed());
}

TEST_F(GUIManagerTest, LockedCursorPutsTheMouseFarAway)
{
    // Declared before the override, so it is still alive when the override is destroyed.
    LockedCursorScreen screen;
    ScopedServiceOverride<ScreenServices> install(GetScreenServicesSlot(), screen);
    FakeScript script("script", 1, log);
    GetGUIManager().AddGUIScript(script.node);
    InputEvent down = MakeEvent(kGUIMouseDown, Vector2f(50.0f, 60.0f));
    GetGUIManager().DoGUIEvent(down, true);
    // With a free cursor this would be (50, 60). So far away, the locked mouse is over no ordinary
    // control.
    EXPECT_EQ(Vector2f(-10000.0f, -10000.0f), script.lastMouse);
}

TEST_F(GUIManagerTest, TabAndShiftTabMoveKeyboardFocusAcrossObjects)
{
    FakeScript a("a", 1, log);
    FakeScript b("b", 2, log);
    GetGUIManager().AddGUIScript(a.node);
    GetGUIManager().AddGUIScript(b.node);
    InputEvent repaint = MakeEvent(kGUIRepaint);
    // This pass fills in both control IDs. They are copied into the cases below and would still be
    // 0 without it.
    GetGUIManager().DoGUIEvent(repaint, false);

    struct Case
    {
        int modifiers;
        uint16_t character;
        int expected;
    };
    // a is in front (depth 1), so Tab from nothing goes to a, then to b, then wraps.
    const Case cases[] = {{0, 9, a.controlID}, {0, 9, b.controlID}, {0, 9, a.controlID}, {1, 25, b.controlID},
                          {1, 9, a.controlID}};
    for (const Case& c : cases)
    {
        InputEvent tab = MakeEvent(kGUIKeyDown);
        tab.character = c.character;
        tab.modifiers = c.modifiers;
        GetGUIManager().DoGUIEvent(tab, true);
        EXPECT_EQ(c.expected, GetGUIManager().GetKeyboardState().m_KeyboardControl);
    }
}

TEST_F(GUIManagerTest, UnusedMouseDownClearsKeyboardFocus)
{
    FakeScript script("script", 1, log);
    GetGUIManager().AddGUIScript(script.node);
    // Set by hand, with no control behind it. The key down comes first to show that an unused
    // event of another kind leaves the focus alone.
    GetGUIManager().GetKeyboardState().m_KeyboardControl = 42;
    InputEvent key = MakeEvent(kGUIKeyDown);
    GetGUIManager().DoGUIEvent(key, true);
    EXPECT_EQ(42, GetGUIManager().GetKeyboardState().m_KeyboardControl);
    InputEvent down = MakeEvent(kGUIMouseDown);
    GetGUIManager().DoGUIEvent(down, true);
    EXPECT_EQ(0, GetGUIManager().GetKeyboardState().m_KeyboardControl);
}

namespace
{
std::unique_ptr<FakeScript> s_Victim;
void DestroyVictim()
{
    // The killer calls this in its layout call and again for the mouse down; the second reset
    // finds an empty pointer and does nothing.
    s_Victim.reset();
}
}

TEST_F(GUIManagerTest, AnObjectDestroyedDuringAnEventIsSkipped)
{
    FakeScript killer("killer", 1, log);
    killer.onGUI = &DestroyVictim;
    s_Victim.reset(new FakeScript("victim", 2, log));
    FakeScript last("last", 3, log);
    // The killer is first in the list, so the victim is gone before its own layout turn and leaves
    // no entry at all, while the object after it still gets both calls.
    GetGUIManager().AddGUIScript(killer.node);
    GetGUIManager().AddGUIScript(s_Victim->node);
    GetGUIManager().AddGUIScript(last.node);

    InputEvent down = MakeEvent(kGUIMouseDown);
    GetGUIManager().DoGUIEvent(down, true);
    EXPECT_EQ((std::vector<std::string>{"killer" + Type(kGUILayout), "last" + Type(kGUILayout),
                                        "killer" + Type(kGUIMouseDown), "last" + Type(kGUIMouseDown)}),
              log);
    EXPECT_FALSE(s_Victim);
}

TEST_F(GUIManagerTest, RemovedObjectsLeaveTheList)
{
    FakeScript stays("stays", 1, log);
    FakeScript leaves("leaves", 1, log);
    GetGUIManager().AddGUIScript(stays.node);
    GetGUIManager().AddGUIScript(leaves.node);
    // Removal goes through the node, without the manager, and takes effect before the next layout
    // pass.
    leaves.node.RemoveFromList();
    EXPECT_FALSE(leaves.node.IsInList());
    InputEvent repaint = MakeEvent(kGUIRepaint);
    GetGUIManager().DoGUIEvent(repaint, false);
    EXPECT_EQ((std::vector<std::string>{"stays" + Type(kGUILayout), "stays" + Type(kGUIRepaint)}), log);
}
