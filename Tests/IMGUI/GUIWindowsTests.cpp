/*
 * Feeds synthetic input events to the GUI manager and checks which objects and windows receive
 * them, in what order, and how focus, stacking and window rects change. A WindowScript joins the
 * manager through its node; its DoGUI logs the event and declares windows, and the window
 * functions reach CallWindowFunction, which writes to the same s_Log. Send runs one event and
 * Taken reads and clears the log, so an expected string covers everything since the previous
 * Taken. The log and the behaviour flags are globals, so SetUp resets them for each test. The last
 * test works on a GUIState of its own instead.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>
#include "Runtime/IMGUI/GUIManager.h"
#include "Runtime/IMGUI/GUIWindows.h"
#include "Runtime/IMGUI/IDList.h"
#include "Tests/Common/CapturedConsole.h"
#include "Tests/Common/ServiceTestSupport.h"

namespace window_tests
{
// Entries look like "zero:7" for a script or "w1:7" for a window, in call order; the number is the
// raw event type.
std::vector<std::string> s_Log;
// What the window functions do beyond logging.
bool s_DeclareInsideWindow = false;
bool s_DragInsideWindow = false;
// Starts at ones so that the empty rect returned by a refused nested declaration shows up as a
// change.
Rectf s_NestedResult(1.0f, 1.0f, 1.0f, 1.0f);

// SetUp installs this as the caller hook, so it runs for each window whatever its handles hold.
void CallWindowFunction(GUIWindow& window)
{
    GUIState& state = GetIMGUIState();
    InputEvent& event = state.GetEvent();
    // Logged before the code below can change the type: after Use() a mouse down would no longer
    // show as 0.
    s_Log.push_back("w" + std::to_string(window.m_ID) + ":" + std::to_string(event.type));
    if (s_DeclareInsideWindow)
    {
        GUIWindowHandles handles;
        handles.function = 1;
        s_NestedResult = DoWindow(state, 99, Rectf(0.0f, 0.0f, 10.0f, 10.0f), handles, GUIContentRecord(), true, false);
    }
    // This has to come before the Use() below, since a used event no longer reads as a mouse down
    // and no drag could start. The huge rect makes the whole window a drag handle.
    if (s_DragInsideWindow)
        DragWindow(state, Rectf(0.0f, 0.0f, 10000.0f, 10000.0f));
    // A window takes the mouse downs inside it.
    if (event.type == kGUIMouseDown)
        event.Use();
}

// The rect is both input and output: DoGUI stores what DoWindow returns, so a drag carries over
// into the next pass and tests can read the current position here.
struct WindowDeclaration
{
    int id;
    Rectf rect;
    bool modal;
};

// An object that logs its events and declares its windows every pass.
struct WindowScript
{
    // The node holds a pointer to this object, which DoGUI and GetState cast back, so a registered
    // script must stay at the same address.
    WindowScript(const char* inName, int inDepth) : name(inName), depth(inDepth), node(this, &kOps) {}

    static bool DoGUI(void* object, int, int)
    {
        WindowScript& self = *static_cast<WindowScript*>(object);
        GUIState& state = GetIMGUIState();
        InputEvent& event = state.GetEvent();
        state.BeginOnGUI(&self.ids);
        state.m_ClipState.BeginOnGUI(event);
        // Windows declared below live in this matrix's space, so with a scale of 2 a screen point
        // (30, 30) is (15, 15) to them.
        state.m_ClipState.SetMatrix(event, self.matrix);
        // A lower depth is nearer the viewer: it gets input earlier and is painted later.
        state.m_OnGUIState.depth = self.depth;
        // Layout passes still declare the windows below; only the log entry is skipped.
        if (event.type != kGUILayout)
            s_Log.push_back(self.name + ":" + std::to_string(event.type));
        for (WindowDeclaration& window : self.windows)
        {
            GUIWindowHandles handles;
            handles.function = 1;
            window.rect = DoWindow(state, window.id, window.rect, handles, GUIContentRecord(), true, window.modal);
        }
        state.m_ClipState.EndOnGUI(event);
        state.EndOnGUI();
        return event.type == kGUIUsed;
    }
    static ObjectGUIState* GetState(void* object) { return &static_cast<WindowScript*>(object)->ids; }
    static bool UsesLayout(void*) { return true; }
    static const GUIReceiverOps kOps;

    std::string name;
    int depth;
    std::vector<WindowDeclaration> windows;
    Matrix4x4f matrix;
    IDList ids;
    GUIListNode node;
};
// Filled by position, so the order must match the fields of GUIReceiverOps.
const GUIReceiverOps WindowScript::kOps = {&WindowScript::DoGUI, &WindowScript::GetState, &WindowScript::UsesLayout};

class GUIWindowsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        InitGUIManager();
        ReplaceHook(GetGUIWindowFunctionCallerHook(), &CallWindowFunction);
        s_Log.clear();
        s_DeclareInsideWindow = false;
        s_DragInsideWindow = false;
        // hotControl is cleared by hand here and in TearDown, so a drag left open by one test
        // cannot hold the mouse in the next.
        GetEternalGUIState().hotControl = 0;
    }
    void TearDown() override
    {
        ReplaceHook(GetGUIWindowFunctionCallerHook(), nullptr);
        CleanupGUIManager();
        GetEternalGUIState().hotControl = 0;
    }

    // Returns the type as the manager left it, such as kGUIUsed or kGUIIgnore, which tells the
    // caller what became of the event.
    static int Send(int type, const Vector2f& mouse)
    {
        InputEvent event;
        event.type = type;
        event.mousePosition = mouse;
        GetGUIManager().DoGUIEvent(event, type != kGUIRepaint);
        return event.type;
    }

    // The log without layout events, then cleared.
    static std::string Taken()
    {
        std::string text;
        for (const std::string& entry : s_Log)
        {
            // Window functions log layout passes too, unlike DoGUI, so those entries are dropped
            // here.
            if (entry.find(":" + std::to_string(kGUILayout)) != std::string::npos)
                continue;
            text += (text.empty() ? "" : ",") + entry;
        }
        s_Log.clear();
        return text;
    }

    static GUIWindowState* Windows() { return GetGUIManager().GetKeyboardState().m_Windows; }
};

TEST_F(GUIWindowsTest, WindowsSitBetweenTheObjectsInFrontAndBehind)
{
    WindowScript five("five", 5);
    WindowScript zero("zero", 0);
    WindowScript minus("minus", -3);
    zero.windows.push_back({1, Rectf(500.0f, 500.0f, 50.0f, 50.0f), false});
    // Added in the reverse of the input order expected below, so the result must come from depth
    // and not from the order of adding.
    for (WindowScript* script : {&five, &zero, &minus})
        GetGUIManager().AddGUIScript(script->node);

    Send(kGUIMouseUp, Vector2f(10.0f, 10.0f));
    EXPECT_EQ("minus:1,zero:1,five:1", Taken()) << "no window under the mouse";
    // Nothing has focus yet, so window 1 is absent from this key event; the click that follows
    // gives it focus. Both events are checked with one Taken.
    Send(kGUIKeyDown, Vector2f(10.0f, 10.0f));
    Send(kGUIMouseDown, Vector2f(510.0f, 510.0f));
    EXPECT_EQ("minus:4,zero:4,five:4,minus:0,zero:0,w1:0", Taken()) << "the window takes the click before five";
    Send(kGUIKeyDown, Vector2f(10.0f, 10.0f));
    EXPECT_EQ("minus:4,zero:4,w1:4,five:4", Taken()) << "the focused window gets keys before five";
    Send(kGUIRepaint, Vector2f(10.0f, 10.0f));
    // Painting runs back to front: window 1 covers the script that declared it but stays under
    // minus.
    EXPECT_EQ("five:7,zero:7,w1:7,minus:7", Taken());
}

TEST_F(GUIWindowsTest, AOneObjectWindowGetsInputFirstAndIsDrawnLast)
{
    WindowScript script("s", 1);
    script.windows.push_back({3, Rectf(0.0f, 0.0f, 100.0f, 100.0f), false});
    GetGUIManager().AddGUIScript(script.node);
    // No earlier event has declared window 3, and the script itself never logs this mouse down, so
    // the window must already be known from the layout pass.
    EXPECT_EQ(kGUIUsed, Send(kGUIMouseDown, Vector2f(50.0f, 50.0f)));
    EXPECT_EQ("w3:0", Taken());
    EXPECT_EQ(3, Windows()->m_FocusedWindow);
    Send(kGUIRepaint, Vector2f(50.0f, 50.0f));
    EXPECT_EQ("s:7,w3:7", Taken());
}

TEST_F(GUIWindowsTest, AClickBringsABackWindowToTheFront)
{
    WindowScript script("s", 1);
    script.windows.push_back({1, Rectf(0.0f, 0.0f, 100.0f, 100.0f), false});
    // Window 1 spans x from 0 to 100 and window 2 from 50 to 150, so x = 120 hits window 2 alone
    // and x = 75 hits both.
    script.windows.push_back({2, Rectf(50.0f, 0.0f, 100.0f, 100.0f), false});
    GetGUIManager().AddGUIScript(script.node);
    Send(kGUIRepaint, Vector2f(500.0f, 500.0f));
    // Window 2 came second, so it is behind: drawn first.
    EXPECT_EQ("s:7,w2:7,w1:7", Taken());
    Send(kGUIMouseDown, Vector2f(120.0f, 50.0f));
    EXPECT_EQ("w2:0", Taken());
    Send(kGUIRepaint, Vector2f(500.0f, 500.0f));
    EXPECT_EQ("s:7,w1:7,w2:7", Taken());
    // In the overlap the front window now takes the click.
    Send(kGUIMouseDown, Vector2f(75.0f, 50.0f));
    EXPECT_EQ("w2:0", Taken());
}

TEST_F(GUIWindowsTest, AWindowNotDeclaredAgainDisappearsAndLosesFocus)
{
    WindowScript script("s", 1);
    script.windows.push_back({7, Rectf(0.0f, 0.0f, 100.0f, 100.0f), false});
    GetGUIManager().AddGUIScript(script.node);
    Send(kGUIMouseDown, Vector2f(50.0f, 50.0f));
    EXPECT_EQ(7, Windows()->m_FocusedWindow);
    EXPECT_EQ("w7:0", Taken());
    // The next pass runs DoGUI without a DoWindow call for window 7, which removes it; a focused
    // window of -1 means none.
    script.windows.clear();
    Send(kGUIRepaint, Vector2f(50.0f, 50.0f));
    EXPECT_TRUE(Windows()->m_Windows.empty());
    EXPECT_EQ(-1, Windows()->m_FocusedWindow);
    EXPECT_EQ("s:7", Taken());
}

TEST_F(GUIWindowsTest, AModalWindowSwallowsTheMouseAndIsDrawnLast)
{
    WindowScript front("front", -5);
    WindowScript script("s", 1);
    script.windows.push_back({1, Rectf(0.0f, 0.0f, 100.0f, 100.0f), false});
    script.windows.push_back({2, Rectf(200.0f, 200.0f, 50.0f, 50.0f), true});
    GetGUIManager().AddGUIScript(script.node);
    GetGUIManager().AddGUIScript(front.node);
    // The first pass declares the windows; from the next one the modal window rules.
    Send(kGUIRepaint, Vector2f(10.0f, 10.0f));
    Taken();
    Send(kGUIRepaint, Vector2f(10.0f, 10.0f));
    // With a modal window up, window 1 is also painted after front, although front has the lower
    // depth.
    EXPECT_EQ("s:7,front:7,w1:7,w2:7", Taken()) << "the modal window last, over everything";

    // A mouse down over the normal window goes to the modal one, which
    // swallows it: every other receiver sees ignore.
    EXPECT_EQ(kGUIIgnore, Send(kGUIMouseDown, Vector2f(10.0f, 10.0f)));
    // The point (10, 10) is inside window 1 and outside window 2, yet window 1 is not called at
    // all.
    EXPECT_EQ("w2:0,front:11,s:11", Taken());
    // Focus requests for other windows do not take effect.
    GUIState& state = GetIMGUIState();
    // Outside an event the window state has to be loaded by hand before FocusWindow can act on it;
    // SaveFromGUIState below hands it back.
    GetGUIManager().GetKeyboardState().LoadIntoGUIState(state);
    FocusWindow(state, 1);
    EXPECT_EQ(2, state.m_Windows->m_FocusedWindow);
    GetGUIManager().GetKeyboardState().SaveFromGUIState(state);
}

TEST_F(GUIWindowsTest, MisuseIsReported)
{
    CapturedConsole console;
    WindowScript script("s", 1);
    script.windows.push_back({1, Rectf(0.0f, 0.0f, 100.0f, 100.0f), false});
    script.windows.push_back({2, Rectf(0.0f, 0.0f, 100.0f, 100.0f), true});
    // The second modal declaration in one pass, which is the one to be refused.
    script.windows.push_back({3, Rectf(5.0f, 5.0f, 10.0f, 10.0f), true});
    GetGUIManager().AddGUIScript(script.node);
    s_DeclareInsideWindow = true;
    Send(kGUIRepaint, Vector2f(500.0f, 500.0f));
    EXPECT_TRUE(console.Contains("GUI Error: You called GUI.Window inside a another window's function. Ensure to call "
                                 "it in a OnGUI code path."));
    EXPECT_EQ(Rectf(), s_NestedResult);
    EXPECT_TRUE(console.Contains("You cannot show two modal windows at once"));
    EXPECT_EQ(Rectf(5.0f, 5.0f, 10.0f, 10.0f), script.windows[2].rect) << "the refused declaration keeps its rect";

    GUIState& state = GetIMGUIState();
    // No window function is running once Send has returned, so this call must be reported.
    DragWindow(state, Rectf(0.0f, 0.0f, 10.0f, 10.0f));
    EXPECT_TRUE(console.Contains("Dragwindow can only be called within a window callback"));
}

TEST_F(GUIWindowsTest, DraggingAScaledWindowFollowsTheMouse)
{
    WindowScript script("s", 1);
    script.matrix.SetScale(Vector3f(2.0f, 2.0f, 1.0f));
    script.windows.push_back({4, Rectf(10.0f, 10.0f, 50.0f, 50.0f), false});
    GetGUIManager().AddGUIScript(script.node);
    // Must be set before the mouse down, because that event is what claims hotControl.
    s_DragInsideWindow = true;
    // (30, 30) on screen is (15, 15) in the window's space: inside it.
    Send(kGUIMouseDown, Vector2f(30.0f, 30.0f));
    EXPECT_NE(0, GetEternalGUIState().hotControl);
    Send(kGUIMouseDrag, Vector2f(50.0f, 40.0f));
    Send(kGUIMouseUp, Vector2f(50.0f, 40.0f));
    EXPECT_EQ(0, GetEternalGUIState().hotControl);
    // The mouse moved (20, 10) on screen: the window moves (10, 5) in its own space.
    Send(kGUIRepaint, Vector2f(50.0f, 40.0f));
    // The script's rect changes only when DoGUI declares the window again, hence the repaint
    // first. Position: 10 + 10 = 20 and 10 + 5 = 15; the size stays 50 by 50.
    EXPECT_EQ(Rectf(20.0f, 15.0f, 50.0f, 50.0f), script.windows[0].rect);
}

TEST_F(GUIWindowsTest, StackingOrderAndBounds)
{
    GUIState state;
    GUIWindowHandles none;
    DoWindow(state, 1, Rectf(0.0f, 0.0f, 10.0f, 10.0f), none, GUIContentRecord(), false, false);
    BringWindowToBack(state, 1);
    // Moving to the back only assigns a depth past the last window, here 1 with a single window.
    // SortWindows then orders the list and renumbers it from 0, front first.
    EXPECT_EQ(1, state.m_Windows->m_Windows[0]->m_Depth);
    state.m_Windows->SortWindows();
    EXPECT_EQ(0, state.m_Windows->m_Windows[0]->m_Depth);
    DoWindow(state, 2, Rectf(20.0f, 30.0f, 10.0f, 10.0f), none, GUIContentRecord(), false, false);
    // The bounds enclose both windows: the right edge is 20 + 10 = 30 and the bottom edge is 30 +
    // 10 = 40.
    EXPECT_EQ(Rectf(0.0f, 0.0f, 30.0f, 40.0f), GetWindowsBounds(state));
    state.m_Windows->SortWindows();
    EXPECT_EQ(2, state.m_Windows->m_Windows[0]->m_ID) << "a new window starts in front";
    BringWindowToFront(state, 1);
    state.m_Windows->SortWindows();
    EXPECT_EQ(1, state.m_Windows->m_Windows[0]->m_ID);
    // The sort just before leaves m_OrderChanged false, so the check below would catch this call
    // setting it.
    BringWindowToFront(state, 42);
    EXPECT_FALSE(state.m_Windows->m_OrderChanged) << "an unknown ID changes nothing";
    MoveWindow(state, 2, Rectf(5.0f, 5.0f, 1.0f, 1.0f));
    EXPECT_EQ(Rectf(5.0f, 5.0f, 1.0f, 1.0f), GetWindowRect(state, 2));
    // A moved window keeps its place against the next declaration.
    EXPECT_EQ(Rectf(5.0f, 5.0f, 1.0f, 1.0f),
              DoWindow(state, 2, Rectf(20.0f, 30.0f, 10.0f, 10.0f), none, GUIContentRecord(), false, false));
    EXPECT_EQ(Rectf(), GetWindowRect(state, 42));
}
}
