// The scripts' notification classes in a running shell: properties, user
// information both ways, scheduling, the received lists and registration.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "Platform/UIKit/Foundation/PropertyList.h"
#include "Tests/Common/CapturedConsole.h"
#include "Tests/Shell/ShellTestSupport.h"

namespace notification_script_tests
{
using namespace ShellTest;

// Native calls put notifications, payloads, tokens and errors into a running shell, and named
// script probes hand back text describing what scripts see of them. Each test must first start the
// shell that the fixture made, through Start or by launching it by hand, because probes run inside
// it. The ClearAll probe runs at teardown while that shell still exists. ScriptPayload wraps a
// fragment in a plist element and drops the parser's error text, so callers check the result for
// null before using it.
std::unique_ptr<PlistValue> ScriptPayload(const char* xml)
{
    const std::string text = std::string("<plist version=\"1.0\">") + xml + "</plist>";
    EngineString error;
    return ParseXMLPropertyList(text.c_str(), text.size(), &error);
}

// A check group's failures ("" when all held); a group that threw or is
// missing reports that instead of passing quietly.
std::string NotificationChecks(const char* group)
{
    ScriptingInvocation invocation;
    ScriptingObjectPtr report = MonoTest::CallProbe("NotificationChecks", group, invocation);
    return report != nullptr ? MonoTest::ToText(report) : std::string("no report from ") + group;
}

class NotificationScriptTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(PrepareShellData());
        run.reset(new ShellRun());
    }
    void TearDown() override
    {
        // GoogleTest calls TearDown even when an assertion in SetUp failed, so run can still be
        // null here. The probe needs a live shell and therefore comes before the reset.
        if (run != nullptr)
            MonoTest::CallStringProbe("NotificationChecks", "ClearAll");
        run.reset();
    }
    std::unique_ptr<ShellRun> run;
};

TEST_F(NotificationScriptTest, ChecksHold)
{
    ASSERT_TRUE(run->Start());
    for (const char* group : {"LocalProperties", "UserInfo", "UnconvertibleUserInfo", "Scheduling", "ReceivedBounds"})
        EXPECT_EQ("", NotificationChecks(group)) << group;
}

TEST_F(NotificationScriptTest, ALaunchNotificationIsThereBeforeTheFirstFrameAndReadsAsCopies)
{
    UIApplicationLaunchOptions options;
    options.localNotification.reset(new UILocalNotification());
    options.localNotification->alertBody.Set("launched");
    ASSERT_TRUE(run->application.Launch(&options));
    run->application.BecomeActive();
    NSRunLoop::Main().RunOnce();
    ASSERT_TRUE(GetShellState().engineStarted);
    // One run-loop turn after activation is enough: the launch notification is already listed when
    // scripts are first asked.
    EXPECT_EQ("launched", MonoTest::CallStringProbe("NotificationChecks", "LocalBodies"));
    EXPECT_EQ("", NotificationChecks("ReceivedBounds"));
    // The same answer as before the bounds check shows that reading entries leaves the list as it
    // was.
    EXPECT_EQ("launched", MonoTest::CallStringProbe("NotificationChecks", "LocalBodies"));
    EXPECT_EQ("0,0", MonoTest::CallStringProbe("NotificationChecks", "ClearAll"));
    EXPECT_EQ("", NotificationChecks("ReceivedBounds")) << "index 0 of an empty list raises";
}

TEST_F(NotificationScriptTest, RemotePayloadsReadAsTheirApsFieldsAndTheRestAsUserInfo)
{
    ASSERT_TRUE(run->Start());
    const char* payloads[] = {
        "<dict><key>aps</key><dict><key>alert</key><string>text</string><key>badge</key><integer>2</integer>"
        "<key>sound</key><string>s.caf</string></dict><key>b</key><string>x</string><key>a</key><integer>1</integer></dict>",
        "<dict><key>aps</key><dict><key>alert</key><dict><key>body</key><string>dict</string><key>show-view</key>"
        "<false/></dict></dict></dict>",
    };
    for (const char* payload : payloads)
    {
        std::unique_ptr<PlistValue> value = ScriptPayload(payload);
        ASSERT_NE(nullptr, value);
        run->application.ReceiveRemoteNotification(*value);
    }
    // Each line is body, action, badge, sound and user keys. The first payload has no show-view,
    // so its action stays True, and its keys b and a come out as a,b. The second turns the action
    // off and has no badge or sound, which read as 0 and empty.
    EXPECT_EQ("text|True|2|s.caf|a,b\ndict|False|0||", MonoTest::CallStringProbe("NotificationChecks", "RemoteSummary"));
}

TEST_F(NotificationScriptTest, ScheduledNotificationsComeBackAsReceivedOnesWhenDue)
{
    ASSERT_TRUE(run->Start());
    UILocalNotification due;
    due.alertBody.Set("due");
    // No fire date is set, and the notification still counts as due on the next turn.
    run->application.ScheduleLocalNotification(due);
    NSRunLoop::Main().RunOnce();
    EXPECT_EQ("due", MonoTest::CallStringProbe("NotificationChecks", "LocalBodies"));
}

TEST_F(NotificationScriptTest, TheTokenAndErrorReachScriptsAndANewRegistrationForgetsThem)
{
    ASSERT_TRUE(run->Start());
    EXPECT_EQ("null|null|0", MonoTest::CallStringProbe("NotificationChecks", "Registration"));
    run->application.RegisterForRemoteNotifications(std::vector<uint8_t>{0xAB, 0x01});
    run->application.FailToRegisterForRemoteNotifications(nullptr);
    // The later failure leaves the token in place. Bytes 0xAB and 0x01 read as AB-01, and the null
    // error text as "unknown error".
    EXPECT_EQ("AB-01|unknown error|0", MonoTest::CallStringProbe("NotificationChecks", "Registration"));
    // The last field is the type mask: alert 4 plus badge 1 gives 5.
    EXPECT_EQ("null|null|5", MonoTest::CallStringProbe("NotificationChecks", "RegisterAlertAndBadge"));
    EXPECT_TRUE(run->application.IsRemoteRegistrationRequested());
}
}
