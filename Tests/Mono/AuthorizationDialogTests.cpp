// The engine's authorization dialog, added the engine's way while a test
// request is pending: where its window goes, when it denies at start-up, its
// styles, its answers and the drawn window whose buttons give them.
#include <gtest/gtest.h>

#include <string>

#include "Runtime/Core/Objects/Object.h"
#include "Runtime/Core/Services/ScreenServices.h"
#include "Runtime/IMGUI/GUIManager.h"
#include "Runtime/IMGUI/GUIWindows.h"
#include "Runtime/Loading/AsyncOperation.h"
#include "Runtime/Scene/Player/PlayerLaunch.h"
#include "Runtime/Scene/Scripting/ScriptComponentBridge.h"
#include "Runtime/Scene/Scripting/UserAuthorization.h"
#include "Tests/Common/ServiceTestSupport.h"
#include "Tests/IMGUI/Utf16TextChecks.h"
#include "Tests/Mono/MonoTestSupport.h"

namespace authorization_dialog_tests
{
const char kTooSmall[] = "The screen is too small to show the authorization dialog";

int s_Completions = 0;

// A pending request's operation: counts how often it was completed.
class TestRequest : public AsyncOperation
{
public:
    TestRequest() { AttachWaiter(&Completed, nullptr, nullptr, &Cleanup); }
    bool IsDone() const override { return false; }
    float GetProgress() const override { return 0.0f; }

private:
    static void Completed(Object*, void*) {}
    static void Cleanup(void*) { ++s_Completions; }
};

class SizedScreen : public ScreenServices
{
public:
    SizedScreen(int width, int height) : m_Width(width), m_Height(height) {}
    int GetWidth() override { return m_Width; }
    int GetHeight() override { return m_Height; }

private:
    int m_Width;
    int m_Height;
};

class AuthorizationDialogTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(MonoTest::LaunchPlayerWithTestScripts());
        // The dialog's script record, as the built-in resources hold it.
        ASSERT_NE(nullptr, GetScriptComponentBridge().CreateScriptRecordForClass(MonoTest::EngineClass("UserAuthorizationDialog")));
        s_Completions = 0;
    }
    void TearDown() override { CloseRequest(); }

    // A camera request as the platform opens it (the record holds one reference).
    void OpenRequest()
    {
        m_Request = new TestRequest();
        m_Request->Retain(); // the test's own
        GetUserAuthorizationState().requestedModes = kUserAuthorizationWebCam;
        GetUserAuthorizationState().pending = m_Request;
    }
    void CloseRequest()
    {
        ReplyToUserAuthorization(false, false);
        UpdateUserAuthorizationDialog();
        if (m_Request != nullptr)
            m_Request->Release();
        m_Request = nullptr;
    }
    static std::string DialogProbe(const char* method, Orvix::Component* dialog)
    {
        return MonoTest::CallStringProbe("AuthorizationDialogChecks", method, ObjectToScriptingObject(dialog));
    }

    TestRequest* m_Request = nullptr;
};

TEST_F(AuthorizationDialogTest, StartUpCentresTheWindowAndDeniesOnceOnAScreenTooSmall)
{
    struct Case
    {
        int width;
        int height;
        const char* window;
        bool denied;
    };
    const Case cases[] = {
        {1024, 768, "320,307,385,155", false},
        {385, 155, "0,0,385,155", false},
        {384, 768, "0,307,385,155", true},
        {1024, 154, "320,0,385,155", true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height));
        SizedScreen screen(c.width, c.height);
        ScopedServiceOverride<ScreenServices> installed(GetScreenServicesSlot(), screen);
        s_Completions = 0;
        OpenRequest();
        Orvix::Component* dialog = nullptr;
        {
            CapturedConsole console;
            dialog = UpdateUserAuthorizationDialog();
            ASSERT_NE(nullptr, dialog);
            EXPECT_EQ(c.denied ? 1 : 0, console.Count(kTooSmall)) << console.Text();
        }
        EXPECT_EQ(c.window, DialogProbe("Window", dialog));
        EXPECT_EQ(c.denied ? 1 : 0, s_Completions);
        EXPECT_EQ(c.denied ? 0 : kUserAuthorizationWebCam, GetUserAuthorizationRequestMode());
        // The dialog stays until the engine removes it, and asks nothing again.
        EXPECT_EQ(c.window, DialogProbe("Window", dialog));
        EXPECT_EQ(c.denied ? 1 : 0, s_Completions);
        CloseRequest();
    }
}

TEST_F(AuthorizationDialogTest, EachDialogKeepsOneSkinWithTheDialogStyles)
{
    SizedScreen screen(1024, 768);
    ScopedServiceOverride<ScreenServices> installed(GetScreenServicesSlot(), screen);
    OpenRequest();
    Orvix::Component* dialog = UpdateUserAuthorizationDialog();
    ASSERT_NE(nullptr, dialog);
    EXPECT_EQ("", DialogProbe("Skin", dialog));
}

TEST_F(AuthorizationDialogTest, EveryButtonAnswersThePendingRequestOnce)
{
    EXPECT_EQ("", MonoTest::CallStringProbe("AuthorizationDialogChecks", "Questions"));
    SizedScreen screen(1024, 768);
    ScopedServiceOverride<ScreenServices> installed(GetScreenServicesSlot(), screen);
    for (const char* button : {"Deny", "AllowAndRemember", "Allow"})
    {
        SCOPED_TRACE(button);
        s_Completions = 0;
        OpenRequest();
        ASSERT_NE(nullptr, UpdateUserAuthorizationDialog());
        EXPECT_EQ("0", MonoTest::CallStringProbe("AuthorizationDialogChecks", button));
        EXPECT_EQ(1, s_Completions);
        EXPECT_EQ("0", MonoTest::CallStringProbe("AuthorizationDialogChecks", button)) << "nothing pending any more";
        EXPECT_EQ(1, s_Completions);
        CloseRequest();
    }
}

// The dialog on a 1024 x 768 screen with a camera request pending, driven by
// whole frames and taps queued as the platform queues them.
class DrawnAuthorizationDialogTest : public AuthorizationDialogTest
{
protected:
    void SetUp() override
    {
        AuthorizationDialogTest::SetUp();
        GetInputEventQueue().Clear();
        OpenRequest();
    }
    void TearDown() override
    {
        GetInputEventQueue().Clear();
        AuthorizationDialogTest::TearDown();
    }
    static void Frames(int count) { PlayerRunFrameLoop(true, count); }
    // The dialog's window as the GUI keeps it between events; null when none was declared.
    static const GUIWindow* DialogWindow()
    {
        const GUIWindowState* windows = GetGUIManager().GetKeyboardState().m_Windows;
        return windows != nullptr ? windows->FindWindowWithID(0) : nullptr;
    }

    SizedScreen m_Screen{1024, 768};
    ScopedServiceOverride<ScreenServices> m_Installed{GetScreenServicesSlot(), m_Screen};
};

TEST_F(DrawnAuthorizationDialogTest, WithoutATapOnAButtonTheWindowIsDrawnAndTheRequestStaysPending)
{
    Frames(2);
    MonoTest::QueueTap(Vector2f(500.0f, 438.0f)); // between Deny and Always allow
    MonoTest::QueueTap(Vector2f(676.0f, 438.0f)); // between Always allow and Allow
    MonoTest::QueueTap(Vector2f(575.0f, 379.0f)); // on the question
    MonoTest::QueueTap(Vector2f(100.0f, 100.0f)); // outside the window
    Frames(2);
    const GUIWindow* window = DialogWindow();
    ASSERT_NE(nullptr, window) << "no window declared";
    EXPECT_EQ(Rectf(320.0f, 307.0f, 385.0f, 155.0f), window->m_Position);
    EXPECT_EQ(u"Authorization request", Units(window->m_Title.text));
    EXPECT_EQ(0, s_Completions);
    EXPECT_EQ(kUserAuthorizationWebCam, GetUserAuthorizationRequestMode());
    EXPECT_NE(nullptr, UpdateUserAuthorizationDialog()) << "the dialog stays while the request is pending";
}

// Each button's place, from the left: Deny at the window's left, Always
// allow at the right beside Allow, which ends the row. The test data have no
// font, so the labels take no room and a button is its padding, 16 x 8 in
// the dialog's skin, in the bottom row at y 434. Each tap is near a
// button's top-left corner, inside the button as the dialog's skin sizes it
// but not as the default skin would. The native side ignores a script's
// remember flag and never grants on its reply, so the answers look alike here.
struct ButtonCase
{
    const char* button;
    Vector2f at;
};

TEST_F(DrawnAuthorizationDialogTest, ATapOnADrawnButtonGivesItsAnswer)
{
    const ButtonCase cases[] = {
        {"Deny", Vector2f(329.0f, 435.0f)},
        {"Always allow", Vector2f(657.0f, 435.0f)},
        {"Allow", Vector2f(682.0f, 435.0f)},
    };
    for (const ButtonCase& c : cases)
    {
        SCOPED_TRACE(c.button);
        s_Completions = 0;
        if (m_Request == nullptr)
            OpenRequest();
        Frames(2);
        MonoTest::QueueTap(c.at);
        Frames(1);
        EXPECT_EQ(1, s_Completions);
        EXPECT_EQ(0, GetUserAuthorizationRequestMode());
        EXPECT_EQ(nullptr, UpdateUserAuthorizationDialog()) << "the answered dialog goes";
        Frames(2);
        EXPECT_EQ(1, s_Completions);
        CloseRequest();
    }
}

TEST_F(DrawnAuthorizationDialogTest, TheDialogsSkinGoesWithTheDialog)
{
    Orvix::Component* dialog = UpdateUserAuthorizationDialog();
    ASSERT_NE(nullptr, dialog);
    const int skin = std::stoi(DialogProbe("SkinObject", dialog));
    Frames(1);
    EXPECT_NE(nullptr, DereferenceInstanceID(skin, kDereferenceMainThread));
    ReplyToUserAuthorization(false, false);
    EXPECT_EQ(nullptr, UpdateUserAuthorizationDialog());
    Frames(1);
    EXPECT_EQ(nullptr, DereferenceInstanceID(skin, kDereferenceMainThread));
}
}
