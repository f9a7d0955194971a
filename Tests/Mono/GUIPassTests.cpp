// OnGUI in script behaviours: joining the GUI list, the order of passes by
// GUI.depth, the state every pass starts from, control IDs and the ways a
// pass ends.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "Runtime/Core/Managers/Interfaces/ITextRendering.h"
#include "Runtime/IMGUI/GUIManager.h"
#include "Runtime/IMGUI/GUIStyle.h"
#include "Runtime/Mono/Behaviours/MonoBehaviour.h"
#include "Runtime/Scene/Input/InputEventQueue.h"
#include "Runtime/Scene/Lifecycle/DestroyObject.h"
#include "Tests/Common/ServiceTestSupport.h"
#include "Tests/IMGUI/Utf16TextChecks.h"
#include "Tests/Mono/MonoTestSupport.h"

namespace gui_pass_tests
{
using namespace MonoTest;

// Matched as a substring of the console, so the text must stay exactly as it is logged; a changed
// wording would let the check for its absence pass for the wrong reason.
const char kPushingMore[] = "GUI Error: You are pushing more GUIClips than you are popping";

// Base of the fixtures below. Scripts record what they see, the helpers push events through the
// GUI manager, and the tests compare the joined records, so the order of records is the order of
// passes.
class GUIPassTest : public PlayerScriptTest
{
protected:
    void SetUp() override
    {
        PlayerScriptTest::SetUp();
        ASSERT_NE(nullptr, GetGUIManagerPtr());
        // The queue is reached through a global accessor and holds events until something uses
        // them, so one left by earlier code would go through the GUI together with this test's
        // own.
        GetInputEventQueue().Clear();
    }
    // Some tests end with an event still queued, such as a mouse down that no control used; it
    // must not reach the next test.
    void TearDown() override { GetInputEventQueue().Clear(); }

    // Bypasses the queue and hands one event straight to the manager. Each call makes the scripts
    // run a layout pass first and then the event itself, which is why most expected strings hold
    // every script twice. The flag gives the order of the second pass: true for input, false for
    // repaint.
    static void Dispatch(int type, bool frontToBack)
    {
        // A fresh event for each call, because DoGUIEvent works on the caller's event and changes
        // its type to kGUIUsed when a control uses it.
        InputEvent event;
        event.type = type;
        event.mousePosition = Vector2f(20.0f, 20.0f);
        GetGUIManager().DoGUIEvent(event, frontToBack);
    }

    // What the scripts recorded while a tap at the point went through the GUI.
    static std::string RecordedForTap(const Vector2f& at)
    {
        QueueTap(at);
        // Cleared after queueing and just before processing, so the answer holds only what the two
        // events of the tap, mouse down and mouse up, made the scripts record.
        ClearRecordedEvents();
        GetGUIManager().ProcessInputEvents();
        return RecordedEvents();
    }

    // The object's name matters: probes put it into their records, and the depth probes are named
    // after the depth they stand at. Answers null when no object could be made, so callers assert
    // on the result.
    MonoBehaviour* AddOn(const char* goName, const char* className)
    {
        Orvix::GameObject* go = NewGameObject(goName);
        return go != nullptr ? Add(*go, className) : nullptr;
    }
};

// A lower depth is nearer the front: the mouse down runs -3, 0, 5 and the repaint 5, 0, -3. The
// objects are added deepest first, so for the repaint the back-to-front order happens to equal the
// list order; the mouse down is what tells the two apart.
TEST_F(GUIPassTest, PassesRunByDepthInputFrontToBackRepaintBackToFront)
{
    ASSERT_NE(nullptr, AddOn("d5", "GUIDepthProbe"));
    ASSERT_NE(nullptr, AddOn("d0", "GUIDepthProbe"));
    ASSERT_NE(nullptr, AddOn("d-3", "GUIDepthProbe"));
    ClearRecordedEvents();

    Dispatch(kGUIMouseDown, true);
    // The layout pass in list order, then the mouse down from the front;
    // every pass starts at depth 1 with one pass open.
    EXPECT_EQ("d5:1:1,d0:1:1,d-3:1:1,d-3:1:1,d0:1:1,d5:1:1", RecordedEvents());

    ClearRecordedEvents();
    Dispatch(kGUIRepaint, false);
    EXPECT_EQ("d5:1:1,d0:1:1,d-3:1:1,d5:1:1,d0:1:1,d-3:1:1", RecordedEvents());
}

TEST_F(GUIPassTest, DisabledOrDestroyedBehavioursLeaveTheGUIList)
{
    MonoBehaviour* disabled = AddOn("d1", "GUIDepthProbe");
    MonoBehaviour* destroyed = AddOn("d2", "GUIDepthProbe");
    ASSERT_NE(nullptr, AddOn("d3", "GUIDepthProbe"));
    ASSERT_NE(nullptr, disabled);
    ASSERT_NE(nullptr, destroyed);
    // One behaviour leaves by being disabled and one by being destroyed; the single d3 left over
    // then records once for layout and once for repaint. The destroyed pointer must not be used
    // after the next line.
    disabled->SetEnabled(false);
    DestroyObjectWithChecks(destroyed);
    ClearRecordedEvents();
    Dispatch(kGUIRepaint, false);
    EXPECT_EQ("d3:1:1,d3:1:1", RecordedEvents());

    disabled->SetEnabled(true);
    ClearRecordedEvents();
    Dispatch(kGUIRepaint, false);
    // Enabling again joins the end of the list: d1 was added before d3, yet the layout pass now
    // runs d3 first. The repaint gives the same order for another reason, since depth 3 lies
    // behind depth 1.
    EXPECT_EQ("d3:1:1,d1:1:1,d3:1:1,d1:1:1", RecordedEvents());
}

TEST_F(GUIPassTest, EveryPassStartsWithAFreshGUIState)
{
    ASSERT_NE(nullptr, AddOn("S", "GUIStateDirtier"));
    ClearRecordedEvents();
    Dispatch(kGUIRepaint, false);
    // One record from the layout pass and one from the repaint. They must be equal, so nothing the
    // script changed in the first pass may show in the second.
    EXPECT_EQ("state:True:True:False:1,state:True:True:False:1", RecordedEvents());
}

// The IDs themselves are not spelled out beyond the prefix. Two repaints, each with its layout
// pass, make four records, and the first is taken as the pattern the other three must repeat.
TEST_F(GUIPassTest, ControlIDsAreStableAcrossPasses)
{
    ASSERT_NE(nullptr, AddOn("I", "GUIControlIDs"));
    ClearRecordedEvents();
    Dispatch(kGUIRepaint, false);
    Dispatch(kGUIRepaint, false);
    const std::string events = RecordedEvents();
    const size_t comma = events.find(',');
    // Without a comma there is only one record, and substr would take the whole text as the
    // pattern.
    ASSERT_NE(std::string::npos, comma) << events;
    const std::string first = events.substr(0, comma);
    // A find result of 0 means the record starts with this text, not merely contains it.
    EXPECT_EQ(0u, first.find("ids:1:1:")) << events;
    EXPECT_EQ(first + "," + first + "," + first + "," + first, events);
}

TEST_F(GUIPassTest, TheGUIsOwnExitEndsThePassQuietly)
{
    ASSERT_NE(nullptr, AddOn("E", "GUIExits"));
    ASSERT_NE(nullptr, AddOn("W", "GUIExitsWrapped"));
    ASSERT_NE(nullptr, AddOn("d1", "GUIDepthProbe"));
    ClearRecordedEvents();
    Dispatch(kGUIRepaint, false);
    // All three scripts appear in both passes, so an exit ends only the pass of the script that
    // made it. The repaint runs them in the reverse of the layout order.
    EXPECT_EQ("exits,wrapped,d1:1:1,d1:1:1,wrapped,exits", RecordedEvents());
    EXPECT_FALSE(console.Contains("Exception")) << console.Text();
    EXPECT_FALSE(console.Contains(kPushingMore)) << console.Text();
    // An exit leaves OnGUI in the middle, so the pass counter and the clip stack must be unwound
    // by whoever ran the pass; a remainder here would carry over into later passes.
    EXPECT_EQ(0, GetIMGUIState().m_OnGUIDepth);
    EXPECT_EQ(0u, GetIMGUIState().m_ClipState.GetCount());
}

TEST_F(GUIPassTest, OtherExceptionsAreLoggedAndTheNextPassStillRuns)
{
    ASSERT_NE(nullptr, AddOn("T", "GUIThrows"));
    ASSERT_NE(nullptr, AddOn("W2", "GUIExitsWrappedTwice"));
    ASSERT_NE(nullptr, AddOn("d1", "GUIDepthProbe"));
    ClearRecordedEvents();
    Dispatch(kGUIRepaint, false);
    EXPECT_EQ("throws,wrappedTwice,d1:1:1,d1:1:1,wrappedTwice,throws", RecordedEvents());
    // Each exception is counted twice because the script throws in the layout pass and again in
    // the repaint: the first failure does not take it off the GUI list.
    EXPECT_EQ(2, console.Count("InvalidOperationException: gui failed")) << console.Text();
    EXPECT_EQ(2, console.Count("InvalidOperationException: twice")) << console.Text();
    EXPECT_EQ(0, GetIMGUIState().m_OnGUIDepth);
}

TEST_F(GUIPassTest, ScriptsConvertPointsThroughTheClipStack)
{
    ASSERT_NE(nullptr, AddOn("C", "GUIClipUser"));
    ClearRecordedEvents();
    Dispatch(kGUIRepaint, false);
    EXPECT_EQ("clip:10,10:5,10:11,12,clip:10,10:5,10:11,12", RecordedEvents());
    EXPECT_FALSE(console.Contains("GUIClip")) << console.Text();
}

// Goes through the queue instead of Dispatch, so it also shows what happens to an event after the
// GUI has seen it: unused, it is kept for other readers.
TEST_F(GUIPassTest, QueuedClicksReachOnGUIInTheFrame)
{
    ASSERT_NE(nullptr, AddOn("d1", "GUIDepthProbe"));
    InputEvent down;
    down.type = kGUIMouseDown;
    down.mousePosition = Vector2f(5.0f, 5.0f);
    GetInputEventQueue().Add(down);
    ClearRecordedEvents();
    GetGUIManager().ProcessInputEvents();
    // Layout, then the mouse down; nothing used it, so it stays queued.
    EXPECT_EQ("d1:1:1,d1:1:1", RecordedEvents());
    EXPECT_EQ(1u, GetInputEventQueue().GetCount());
}

TEST_F(GUIPassTest, OutsideAPassTheGUIRefusesAndCountsPermanently)
{
    // The checks run in the managed probe, which answers with text. Any text other than the empty
    // one fails the test, and gtest prints it as the reason; the other probes compared with ""
    // work the same way.
    EXPECT_EQ("", CallStringProbe("GUIPassChecks", "OutsideAPass"));
}

TEST_F(GUIPassTest, TooltipAreaKeepsTheLastStoredRect)
{
    EXPECT_EQ("", CallStringProbe("GUIPassChecks", "TooltipArea"));
}

TEST_F(GUIPassTest, StateObjectsAreKeptPerControlAndReplacedForAnotherClass)
{
    EXPECT_EQ("", CallStringProbe("GUIPassChecks", "StateObjects"));
}
}

namespace gui_pass_tests
{
TEST_F(GUIPassTest, EventCurrentIsTheGUIStatesEventAndUsingItStopsTheEvent)
{
    ASSERT_NE(nullptr, AddOn("back", "GUIEventUser"));
    MonoBehaviour* front = AddOn("front", "GUIEventUser");
    ASSERT_NE(nullptr, front);
    front->SetUseGUILayout(false);
    InputEvent down;
    down.type = kGUIMouseDown;
    down.mousePosition = Vector2f(12.0f, 5.0f);
    GetInputEventQueue().Add(down);
    // The same struct is changed and added a second time. The records below show a mouse down and
    // then a mouse up, so each Add has to keep its own copy of the event.
    down.type = kGUIMouseUp;
    GetInputEventQueue().Add(down);
    ClearRecordedEvents();
    GetGUIManager().ProcessInputEvents();
    // The object without layout gets each event first and never a layout
    // event; it uses the mouse down, so only the mouse up reaches the other.
    EXPECT_EQ("front:MouseDown:12,back:Layout:12,front:MouseUp:12,back:Layout:12,back:MouseUp:12", RecordedEvents());
    // Only one event is left at x 12: the mouse down was used by the front object and left the
    // queue, while the mouse up was seen by both and used by neither.
    EXPECT_EQ("1:1@12,", CallStringProbe("GUIEventChecks", "PopQueued"));
}

TEST_F(GUIPassTest, KeyboardEventsFromKeyBindingText)
{
    EXPECT_EQ("", CallStringProbe("GUIEventChecks", "KeyboardEvents"));
    // Has to be read before the next probe, which logs this very message three times; the count
    // covers everything logged so far in the test.
    EXPECT_EQ(0, console.Count("Unable to find key name"));
    EXPECT_EQ("4/0/0/0,4/2/0/0,4/1/0/0", CallStringProbe("GUIEventChecks", "UnknownKeyNames"));
    EXPECT_EQ(1, console.Count("Unable to find key name that matches '$a'")) << console.Text();
    EXPECT_EQ(1, console.Count("Unable to find key name that matches '99999999999'")) << console.Text();
    EXPECT_EQ(1, console.Count("Unable to find key name that matches ''")) << console.Text();
}

TEST_F(GUIPassTest, EventFieldsCopiesAndEquality)
{
    EXPECT_EQ("", CallStringProbe("GUIEventChecks", "Fields"));
}

TEST_F(GUIPassTest, SettingCurrentToNullReturnsToTheMasterEvent)
{
    // The master event exists once a GUI event has been set up.
    ASSERT_NE(nullptr, AddOn("d1", "GUIDepthProbe"));
    Dispatch(kGUIRepaint, false);
    EXPECT_EQ("", CallStringProbe("GUIEventChecks", "CurrentAndQueue"));
}
}

namespace gui_pass_tests
{
TEST_F(GUIPassTest, ContentsHashAndShareTheirTemporaries)
{
    EXPECT_EQ("", CallStringProbe("GUIContentChecks", "Contents"));
}

TEST_F(GUIPassTest, NonAsciiTooltipsRoundTripAndTheEmptyOneIsNull)
{
    ASSERT_NE(nullptr, AddOn("U", "GUIUnicodeTooltipUser"));
    ClearRecordedEvents();
    Dispatch(kGUIRepaint, false);
    EXPECT_EQ("unicode:True:True:True,unicode:True:True:True", RecordedEvents());
    // Read after Dispatch has returned, so the tooltip the script saw during the pass must have
    // been dropped when the pass ended.
    EXPECT_TRUE(GetIMGUIState().m_OnGUIState.mouseTooltip.IsEmpty());
}

// Records the units of the last measured text.
class RecordingTextRendering : public TextRendering::ITextRendering
{
public:
    // Overwritten by every measurement, so a test sees the last text only. It owns its units and
    // stays readable after the call that passed the pointer.
    std::u16string measured;
    bool GetTextSize(const uint16_t* text, int length, const TextRendering::TextLayoutRequest&, Vector2f& size) override
    {
        measured = Units(text, length);
        // A fixed size is enough, as the tests using this class look at the text and not at the
        // layout that follows from it.
        size = Vector2f(1.0f, 1.0f);
        return true;
    }
};

TEST_F(GUIPassTest, ContentTextReachesTheTextServiceAsItsExactUnits)
{
    // Declared before the override that refers to it, so it is destroyed after it and the slot
    // never points at a dead object.
    RecordingTextRendering text;
    ScopedServiceOverride<TextRendering::ITextRendering> service{GetTextRenderingModuleSlot(), text};
    EXPECT_EQ("", CallStringProbe("GUIContentChecks", "MeasureUnicode"));
    // Eight units for seven characters: 0x00EF is one unit, while the last character lies beyond
    // the 16-bit range and takes the surrogate pair 0xD83D, 0xDE00. A conversion that dropped or
    // replaced half of the pair would show here.
    EXPECT_EQ((std::u16string{u'n', u'a', 0x00EF, u'v', u'e', u' ', 0xD83D, 0xDE00}), text.measured);
}

// Its repaint lays out the label's own content.
TEST_F(GUIPassTest, APrefixLabelDrawsItsOwnContent)
{
    RecordingTextRendering text;
    ScopedServiceOverride<TextRendering::ITextRendering> service{GetTextRenderingModuleSlot(), text};
    ASSERT_NE(nullptr, AddOn("P", "GUIPrefixLabelUser"));
    Dispatch(kGUIRepaint, false);
    // The recorder keeps the last measured text, so this also fails if some other text is measured
    // after the label's own.
    EXPECT_EQ((std::u16string{u'p', u'r', 0x00E9, u'f', u'i', u'x'}), text.measured);
}

TEST_F(GUIPassTest, TooltipsAreNeverNullAndEndWithThePass)
{
    ASSERT_NE(nullptr, AddOn("T", "GUITooltipUser"));
    ClearRecordedEvents();
    Dispatch(kGUIRepaint, false);
    EXPECT_EQ("tooltip:True:tip/tip:True:True,tooltip:True:tip/tip:True:True", RecordedEvents());
    EXPECT_TRUE(GetIMGUIState().m_OnGUIState.mouseTooltip.IsEmpty());
}
}

namespace gui_pass_tests
{
TEST_F(GUIPassTest, LayoutRowsShareSpaceBetweenMinimaMaximaAndStretch)
{
    EXPECT_EQ("", CallStringProbe("GUILayoutChecks", "RowShares"));
    EXPECT_EQ("10,20,31", CallStringProbe("GUILayoutChecks", "Rounding"));
    EXPECT_EQ("", CallStringProbe("GUILayoutChecks", "Margins"));
    EXPECT_EQ("", CallStringProbe("GUILayoutChecks", "Hints"));
}

TEST_F(GUIPassTest, LayoutItemTextNamesStylePlaceBoundsAndStretch)
{
    // The two literals join into one string, and the bar separates the two items. Ranges read
    // from-to for the place and min-max for the size, with a plus after a size that stretches: the
    // first item stretches in width, the second in height.
    EXPECT_EQ("wide:GUILayoutItem x 10-40 y 20-60 width 5-50+ height 6-60"
              "|(null style):UnstyledItem x 0-0 y 0-0 width 0-0 height 0-0+",
              CallStringProbe("GUILayoutChecks", "ItemText"));
}

TEST_F(GUIPassTest, LayoutContainerTextIndentsChildrenFourPerLevel)
{
    // After the text the indentation is back to 0.
    EXPECT_EQ("column:GUILayoutContainer x 0-30 y 0-15 width 30-30+ height 15-15 childMinHeight: 15\n"
              "    leaf:GUILayoutItem x 0-20 y 0-5 width 20-20 height 5-5\n"
              "    row:GUILayoutContainer x 0-30 y 5-15 width 30-30+ height 10-10 childMinHeight: 10\n"
              "        leaf:GUILayoutItem x 0-30 y 5-15 width 30-30 height 10-10\n"
              "    end\n"
              "end|0",
              CallStringProbe("GUILayoutChecks", "NestedText"));
    // The indentation is shared between calls, so a child that fails while its container is being
    // written must still put it back to 0; otherwise the next item would be printed shifted.
    EXPECT_EQ("0|after:GUILayoutItem x 0-0 y 0-0 width 0-0+ height 0-0",
              CallStringProbe("GUILayoutChecks", "IndentAfterAFailingChild"));
}

TEST_F(GUIPassTest, LastRectBeforeAnyRequestLogsAndAnswersTheDummy)
{
    EXPECT_EQ("0,0,1,1", CallStringProbe("GUILayoutChecks", "LastRectOutsideRequests"));
    EXPECT_EQ(1, console.Count("No control has been laid out in this group yet")) << console.Text();
}

TEST_F(GUIPassTest, LayoutRequestsGetTheRectsOfTheLayoutPass)
{
    ASSERT_NE(nullptr, AddOn("L", "GUILayoutUser"));
    ClearRecordedEvents();
    Dispatch(kGUIRepaint, false);
    Dispatch(kGUIRepaint, false);
    // Four passes but two records, so the script records nothing during layout. The second rect
    // starts at y 20, right under the first one's height of 20, and the last rect repeats the
    // second request.
    EXPECT_EQ("rects:0,0,40,20|0,20,30,10|0,20,30,10,rects:0,0,40,20|0,20,30,10|0,20,30,10", RecordedEvents());
    EXPECT_FALSE(console.Contains("Error")) << console.Text();
}

TEST_F(GUIPassTest, RequestsThatDifferFromTheLayoutEventAreReported)
{
    ASSERT_NE(nullptr, AddOn("M", "GUILayoutMismatch"));
    Dispatch(kGUIRepaint, false);
    // Controls count from 0: layout saw one control, so the repaint's second request asks for
    // control 1 and finds no place. One message, because the layout pass itself has nothing to
    // complain about.
    EXPECT_EQ(1, console.Count("ArgumentException: Getting control 1's position in a group with only 1 controls when doing Repaint"))
        << console.Text();
    EXPECT_EQ(0, GetIMGUIState().m_OnGUIDepth);
}
}

namespace gui_pass_tests
{
TEST_F(GUIPassTest, SkinsFindStylesByNameIgnoringCaseAndMissToTheErrorStyle)
{
    EXPECT_EQ("", CallStringProbe("GUISkinChecks", "Lookups"));
    EXPECT_EQ(1, console.Count("Unable to find style 'missing'")) << console.Text();
}

TEST_F(GUIPassTest, AStringNamesTheCurrentSkinsStyleAndWithoutALiveSkinTheErrorStyle)
{
    EXPECT_EQ("", CallStringProbe("GUISkinChecks", "NamedStyles"));
    EXPECT_EQ(1, console.Count("Unable to find style 'missing'")) << console.Text();
    EXPECT_EQ(2, console.Count("Unable to use a named GUIStyle without a current skin")) << console.Text();
}

class GUISkinFontTest : public GUIPassTest
{
protected:
    void TearDown() override
    {
        // The tests of this fixture change the current skin, which is reached globally, so it is
        // put back before the rest of the teardown.
        CallStringProbe("GUISkinChecks", "RestoreTheSkin");
        GUIPassTest::TearDown();
    }
    // atoi gives 0 for text that does not start with a number, so the checks against 0 catch a
    // probe that answers with an error text as well as one without a font.
    static int FontOf(const char* probe) { return std::atoi(CallStringProbe("GUISkinChecks", probe).c_str()); }
};

TEST_F(GUISkinFontTest, TheCurrentSkinsFontIsTheDefaultFontOfStyles)
{
    const int made = FontOf("MakeASkinWithAFontCurrent");
    ASSERT_NE(0, made);
    // The probe answers with the font's ID from the managed side, and the default is read on the
    // native side, so equality shows that the change crossed over.
    EXPECT_EQ(made, GetDefaultGUIFont());
    const int changed = FontOf("ChangeTheCurrentSkinsFont");
    ASSERT_NE(0, changed);
    EXPECT_EQ(changed, GetDefaultGUIFont()) << "a new font of the current skin takes over at once";
    const int elsewhere = FontOf("ChangeAnotherSkinsFont");
    ASSERT_NE(0, elsewhere);
    EXPECT_EQ(changed, GetDefaultGUIFont()) << "a skin that is not current leaves the default alone";
}

TEST_F(GUIPassTest, CursorFlashSpeedFallsBackToThePlatformRate)
{
    EXPECT_EQ("", CallStringProbe("GUISkinChecks", "Settings"));
}

TEST_F(GUIPassTest, StylesMeasureContentsWithPaddingAndFixedSizes)
{
    EXPECT_EQ("", CallStringProbe("GUISkinChecks", "Measuring"));
    EXPECT_EQ(1, console.Count("GUIContent is null")) << console.Text();
}
}

namespace gui_pass_tests
{
TEST_F(GUIPassTest, AQueuedTapClicksAScriptButtonOnce)
{
    ASSERT_NE(nullptr, AddOn("B", "GUIButtonUser"));
    QueueTap(Vector2f(20.0f, 20.0f));
    QueueTap(Vector2f(20.0f, 70.0f));
    ClearRecordedEvents();
    GetGUIManager().ProcessInputEvents();
    // A further pass after the taps must record nothing: a click is reported for the mouse up that
    // made it and not again on the next event.
    Dispatch(kGUIRepaint, false);
    EXPECT_EQ("clicked:True:0,toggled:True", RecordedEvents());
    EXPECT_EQ(0u, GetInputEventQueue().GetCount()) << "the controls used every event";
    EXPECT_TRUE(console.Contains("GUIContent is null. Use GUIContent.none.")) << console.Text();
}
}

namespace gui_pass_tests
{
TEST_F(GUIPassTest, AScriptWindowRunsItsFunctionAndTakesATapOnItsButton)
{
    ASSERT_NE(nullptr, AddOn("W", "GUIWindowUser"));
    // Each event: the window's layout, then the event itself inside the window.
    EXPECT_EQ("win5:Layout:1,win5:MouseDown:1,win5:Layout:1,win5:MouseUp:1,window button",
              RecordedForTap(Vector2f(20.0f, 15.0f)));
    // Once for each of the four runs of the window function, in layout passes too.
    EXPECT_EQ(4, console.Count("GUI Error: You called GUI.Window inside a another window's function.")) << console.Text();
    EXPECT_EQ(0u, GetInputEventQueue().GetCount());
    EXPECT_EQ(0, GetIMGUIState().m_OnGUIDepth);
}
}

namespace gui_pass_tests
{
// The text form of a modal window opens it with the skin's window style.
TEST_F(GUIPassTest, AModalWindowNamedByItsTextRunsItsFunction)
{
    ASSERT_NE(nullptr, AddOn("M", "GUIModalWindowUser"));
    ClearRecordedEvents();
    Dispatch(kGUIRepaint, false);
    EXPECT_EQ("Layout:True:True,Repaint:True:True", RecordedEvents()) << console.Text();
    EXPECT_FALSE(console.Contains("Exception")) << console.Text();
}

TEST_F(GUIPassTest, FillGapPushesToTheRowsEndAndAreasStayBalancedOnUsedEvents)
{
    ASSERT_NE(nullptr, AddOn("A", "GUIAreaUser"));
    QueueTap(Vector2f(310.0f, 10.0f));
    ClearRecordedEvents();
    GetGUIManager().ProcessInputEvents();
    Dispatch(kGUIRepaint, false);
    EXPECT_EQ("area button,row:0,170,30:0,30,20", RecordedEvents());
    // The tap is used by a button inside the area, so the rest of the pass runs with a used event.
    // The area still has to close the clip it opened, or the stack would be reported as
    // unbalanced.
    EXPECT_FALSE(console.Contains("GUIClip")) << console.Text();
    EXPECT_FALSE(console.Contains("Exception")) << console.Text();
}
}

namespace gui_pass_tests
{
TEST_F(GUIPassTest, AWindowFunctionRunsWithTheSkinItsWindowWasDeclaredWith)
{
    ASSERT_NE(nullptr, AddOn("W", "GUIWindowSkinUser"));
    // The skin is the same for the layout pass and the event itself, on both the press and the
    // release.
    EXPECT_EQ("Layout:Window skin:True,MouseDown:Window skin:True,Layout:Window skin:True,MouseUp:Window skin:True",
              RecordedForTap(Vector2f(20.0f, 15.0f)));
    EXPECT_FALSE(console.Contains("Exception")) << console.Text();
}
}

namespace gui_pass_tests
{
TEST_F(GUIPassTest, TextEditorDeletesMovesAndSelects)
{
    EXPECT_EQ("", CallStringProbe("TextEditorChecks", "Editing"));
}

TEST_F(GUIPassTest, TextEditorPastesIntoOneLineWithoutBreaksAndPasswordsCopyNothing)
{
    EXPECT_EQ("", CallStringProbe("TextEditorChecks", "Clipboard"));
}

// The measuring editor checks use a dynamic font, whose glyphs need room in
// a texture.
class TextEditorMeasureTest : public GUIPassTest
{
    // A member, so the limit is in place before SetUp runs and lasts until after TearDown.
    ScopedTextureLimit textureLimit;
};

TEST_F(TextEditorMeasureTest, KeyEventsRunTheirBoundOperationsWhateverCapsLock)
{
    EXPECT_EQ("", CallStringProbe("TextEditorChecks", "KeyTable"));
}

TEST_F(TextEditorMeasureTest, OperationsWithoutAMethodLogTheirNameAndChangeNothing)
{
    EXPECT_EQ("", CallStringProbe("TextEditorChecks", "Operations"));
    // The newline closes the match: without it "8" would also be found in a longer number that
    // begins with 8.
    for (const char* name : {"8", "9", "24", "25", "46", "-1"})
        EXPECT_EQ(1, console.Count((std::string("Unimplemented text edit operation: ") + name + "\n").c_str()))
            << name << "\n" << console.Text();
    EXPECT_FALSE(console.Contains("operation: Backspace")) << console.Text();
}

TEST_F(TextEditorMeasureTest, MovesByLinesAsTheStyleLaysThemOut)
{
    EXPECT_EQ("", CallStringProbe("TextEditorChecks", "LineMoves"));
}

TEST_F(TextEditorMeasureTest, PlacesAndDragsTheSelectionByPoints)
{
    EXPECT_EQ("", CallStringProbe("TextEditorChecks", "PositionQueries"));
}

TEST_F(TextEditorMeasureTest, ScrollKeepsTheCursorInsideTheField)
{
    EXPECT_EQ("", CallStringProbe("TextEditorChecks", "Scrolling")) << console.Text();
}
}

namespace gui_pass_tests
{
TEST_F(GUIPassTest, GizmosDrawNothingAndReadWhiteAndIdentity)
{
    EXPECT_EQ("", CallStringProbe("GizmoChecks", "Inert"));
    EXPECT_FALSE(console.Contains("Exception")) << console.Text();
}
}

namespace gui_pass_tests
{
TEST_F(GUIPassTest, SlidersDragTheThumbAndJumpToATrackClick)
{
    ASSERT_NE(nullptr, AddOn("S", "GUISliderUser"));
    InputEvent e;
    const struct
    {
        int type;
        float x;
    } steps[] = {{kGUIMouseDown, 55.0f}, {kGUIMouseDrag, 75.0f}, {kGUIMouseUp, 75.0f},
                 {kGUIMouseDown, 5.0f},  {kGUIMouseUp, 5.0f},    {kGUIMouseDrag, 90.0f}};
    // Six events but two changes of value. The final drag has no press before it, so it tests that
    // the release let go of the thumb.
    for (const auto& step : steps)
    {
        e.type = step.type;
        e.mousePosition = Vector2f(step.x, 10.0f);
        GetInputEventQueue().Add(e);
    }
    ClearRecordedEvents();
    GetGUIManager().ProcessInputEvents();
    // Grabbing the thumb keeps the value; dragging 20 pixels moves it 20;
    // a click on the track centres the thumb there; a drag after release does nothing.
    EXPECT_EQ("slider:70,slider:0", RecordedEvents());
    // A control that stayed hot after the release would keep taking the mouse from every other
    // control.
    EXPECT_EQ(0, GetEternalGUIState().hotControl);
}
}

namespace gui_pass_tests
{
TEST_F(GUIPassTest, GridAndAspectItemsSizeThemselves)
{
    EXPECT_EQ("", CallStringProbe("GUIAutoLayoutChecks", "Grid"));
    EXPECT_EQ("", CallStringProbe("GUIAutoLayoutChecks", "Aspect"));
}

TEST_F(GUIPassTest, LayoutControlsReserveTheirRectsAndTakeATap)
{
    ASSERT_NE(nullptr, AddOn("A", "GUIAutoLayoutUser"));
    ClearRecordedEvents();
    Dispatch(kGUIRepaint, false);
    // The button's margins become the column's own, so it starts at the
    // column's edge; the grid follows 5 below (the larger of bottom 5 and
    // top 3), 40 x 2 + 4 wide and 20 x 3 + 10 high.
    EXPECT_EQ("auto:0,0,40,20|0,25,84,70", RecordedEvents());

    QueueTap(Vector2f(20.0f, 10.0f));
    // The grid spans y 25 to 95 with rows 20 high and 5 apart, so y 85 is 60 into it, inside the
    // third row at 50 to 70. The tap lies within the grid's rect but must pick nothing.
    QueueTap(Vector2f(70.0f, 85.0f)); // second column, third row: nothing there
    QueueTap(Vector2f(70.0f, 60.0f)); // second column, second row
    ClearRecordedEvents();
    GetGUIManager().ProcessInputEvents();
    // Cells count from 0 along each row. The last tap is 35 into the grid, in the second row at 25
    // to 45, and x 70 is in the second column at 44 to 84, so the index is 1 x 2 + 1 = 3.
    EXPECT_EQ("layout button,picked 3", RecordedEvents());
    EXPECT_FALSE(console.Contains("Exception")) << console.Text();
}

TEST_F(GUIPassTest, BlocksCloseWhatTheyOpenedOnceWhenDisposed)
{
    ASSERT_NE(nullptr, AddOn("S", "GUIScopeUser"));
    ClearRecordedEvents();
    Dispatch(kGUIRepaint, false);
    EXPECT_EQ("scopes:10,10:5,6:0:0,30,0", RecordedEvents());
    // A block left open, or closed a second time, would leave the clip stack unbalanced, so these
    // two checks matter as much as the recorded positions.
    EXPECT_FALSE(console.Contains("GUIClip")) << console.Text();
    EXPECT_FALSE(console.Contains("Exception")) << console.Text();
}

TEST_F(GUIPassTest, ALayoutScrollViewLaysItsContentOutAtFullSizeAndScrolls)
{
    ASSERT_NE(nullptr, AddOn("S", "GUILayoutScrollUser"));
    ClearRecordedEvents();
    Dispatch(kGUIRepaint, false);
    // Content 100 high in a view 60 high: room is made for the vertical bar.
    EXPECT_EQ("scroll:True:100:0:80", RecordedEvents());

    InputEvent wheel;
    wheel.type = kGUIScrollWheel;
    wheel.mousePosition = Vector2f(30.0f, 30.0f);
    // One unit scrolls 20 pixels. That is below the limit of 100 - 60 = 40, so the result shows
    // the step itself and not the clamping.
    wheel.delta = Vector2f(0.0f, 1.0f);
    // Sent directly, since Dispatch has no wheel delta. The new offset is read from the repaint
    // that follows.
    GetGUIManager().DoGUIEvent(wheel, true);
    ClearRecordedEvents();
    Dispatch(kGUIRepaint, false);
    EXPECT_EQ("scroll:True:100:20:80", RecordedEvents());
    EXPECT_FALSE(console.Contains("Exception")) << console.Text();
    EXPECT_FALSE(console.Contains("GUIClip")) << console.Text();
}

TEST_F(GUIPassTest, ALayoutWindowTakesTheSizeItsContentsAllow)
{
    ASSERT_NE(nullptr, AddOn("W", "GUILayoutWindowUser"));
    ClearRecordedEvents();
    Dispatch(kGUIRepaint, false);
    Dispatch(kGUIRepaint, false);
    const std::string events = RecordedEvents();
    // The window widens to its content's 80 and keeps its declared height,
    // which its stretching column allows.
    EXPECT_NE(std::string::npos, events.rfind("window:10,10,80,50:0,0,80,30")) << events;
    EXPECT_FALSE(console.Contains("Exception")) << console.Text();
}

TEST_F(GUIPassTest, ImageRectsByScaleMode)
{
    EXPECT_EQ("", CallStringProbe("GUIAutoLayoutChecks", "ImageRects"));
}

// Every font answers one line spacing at size 12.
class LineSpacingFont : public TextRendering::ITextRendering
{
public:
    float spacing = 0.0f;
    bool GetFontMetrics(int font, float& lineSpacing, int& fontSize) override
    {
        lineSpacing = spacing;
        fontSize = 12;
        // Font 0 means no font and gets no metrics. The built-in default below is not 0, so a
        // style that falls back to it is measured.
        return font != 0;
    }
    int GetBuiltinDefaultFont() override { return 501; }
};

TEST_F(GUIPassTest, LineHeightRoundsHalvesToTheEvenNeighbour)
{
    LineSpacingFont font;
    ScopedServiceOverride<TextRendering::ITextRendering> service{GetTextRenderingModuleSlot(), font};
    const struct
    {
        float spacing;
        const char* lineHeight;
    } cases[] = {{15.5f, "16"}, {16.5f, "16"}, {13.2f, "13"}, {13.7f, "14"}};
    for (const auto& c : cases)
    {
        font.spacing = c.spacing;
        EXPECT_EQ(c.lineHeight, CallStringProbe("GUISkinChecks", "LineHeight")) << c.spacing;
    }
}

class GUIEndButtonTest : public GUIPassTest
{
protected:
    void TearDown() override
    {
        ScriptingInvocation invocation;
        // Hands the clock back so that a time set by At does not reach into later tests.
        CallProbe("GUIScrollbarHolder", "ReleaseClock", invocation);
        GUIPassTest::TearDown();
    }
    // Sets an absolute time, so the delays can be tested to the millisecond without waiting.
    static void At(int milliseconds)
    {
        ScriptingInvocation invocation;
        invocation.AddInt(milliseconds);
        CallProbe("GUIScrollbarHolder", "SetClock", invocation);
    }
    // Like Dispatch, but at the end button's position; the order flag follows from the type, with
    // the repaint alone running back to front.
    static void Send(int type)
    {
        InputEvent event;
        event.type = type;
        event.mousePosition = Vector2f(199.0f, 10.0f);
        GetGUIManager().DoGUIEvent(event, type != kGUIRepaint);
    }
};

TEST_F(GUIEndButtonTest, AHeldEndButtonStepsAtOnceAfter250MsThenEvery30Ms)
{
    ASSERT_NE(nullptr, AddOn("S", "GUIScrollbarHolder"));
    At(0);
    Send(kGUIMouseDown);
    // Drops what the press recorded, so the first entry below is what the repaint at 0 ms adds.
    ClearRecordedEvents();
    const struct
    {
        int milliseconds;
        // Steps of 10 fall due at 0, 250, 280 and 310, and the entries at 249 and 309 sit one
        // millisecond before a boundary. At 400, 90 ms after the last step, there is still just
        // one: missed steps are not made up.
        const char* recorded;
    } repaints[] = {{0, "step:510"},   {100, ""},         {249, ""}, {250, "step:520"}, {270, ""},
                    {280, "step:530"}, {309, ""},         {310, "step:540"}, {400, "step:550"}};
    for (const auto& r : repaints)
    {
        At(r.milliseconds);
        Send(kGUIRepaint);
        EXPECT_EQ(r.recorded, RecordedEvents()) << "at " << r.milliseconds << " ms";
        ClearRecordedEvents();
    }
    // Released, the next press steps at once again.
    At(405);
    Send(kGUIMouseUp);
    ClearRecordedEvents();
    Send(kGUIMouseDown);
    Send(kGUIRepaint);
    // Nothing is cleared between the press and the repaint, so the single record shows that the
    // step is taken in one of them only. The last step was 5 ms ago, too soon for a repeat, so the
    // release must have reset the timing.
    EXPECT_EQ("step:560", RecordedEvents());
}
}
