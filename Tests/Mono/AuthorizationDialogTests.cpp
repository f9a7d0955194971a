// The engine's authorization dialog, added the engine's way while a test
// request is pending: where its window goes, when it denies at start-up, its
// styles and its answers.
#include <gtest/gtest.h>

#include <string>

#include "Runtime/Core/Services/ScreenServices.h"
#include "Runtime/Loading/AsyncOperation.h"
#include "Runtime/Scene/ScriptComponentBridge.h"
#include "Runtime/Scene/UserAuthorization.h"
#include "Tests/Common/ServiceTestSupport.h"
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
}
