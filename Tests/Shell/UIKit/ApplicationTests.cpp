#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "Classes/OrvixAppController.h"
#include "Platform/UIKit/Foundation/NSNotificationCenter.h"
#include "Platform/UIKit/Application/UIApplication.h"
#include "Runtime/iOSPlatform/Services/PlatformSystemServices.h"
#include "Tests/Common/CapturedConsole.h"

namespace application_tests
{
// Records the delegate's calls and the notifications, in one list.
class RecordingDelegate : public UIApplicationDelegate
{
public:
    std::string* log = nullptr;
    bool applicationDidFinishLaunching(UIApplication&) override { *log += "launched,"; return true; }
    void applicationDidBecomeActive(UIApplication&) override { *log += "active,"; }
    void applicationWillResignActive(UIApplication&) override { *log += "resign,"; }
    void applicationDidEnterBackground(UIApplication&) override { *log += "background,"; }
    void applicationWillEnterForeground(UIApplication&) override { *log += "foreground,"; }
    void applicationDidReceiveMemoryWarning(UIApplication&) override { *log += "memory,"; }
    void applicationWillTerminate(UIApplication&) override { *log += "terminate,"; }
};

class RecordingListener : public LifeCycleListener
{
public:
    std::string log;
    void didFinishLaunching() override { log += "L:launched,"; }
    void didBecomeActive() override { log += "L:active,"; }
    void willResignActive() override { log += "L:resign,"; }
    void didEnterBackground() override { log += "L:background,"; }
    void willEnterForeground() override { log += "L:foreground,"; }
    void willTerminate() override { log += "L:terminate,"; }
};

class Application : public ::testing::Test
{
protected:
    void TearDown() override { NSNotificationCenter::DefaultCenter().RemoveAllObservers(); }
};

TEST_F(Application, EachEventReachesTheDelegateThenItsListenersOnce)
{
    std::string log;
    RecordingDelegate delegate;
    delegate.log = &log;
    UIApplication application(&delegate);
    EXPECT_EQ(&application, UIApplication::SharedApplication());
    RecordingListener listener;
    RegisterLifeCycleListener(&listener);
    ASSERT_TRUE(application.Launch());
    application.BecomeActive();
    EXPECT_EQ(UIApplicationStateActive, application.GetApplicationState());
    application.ResignActive();
    EXPECT_EQ(UIApplicationStateInactive, application.GetApplicationState());
    application.EnterBackground();
    EXPECT_EQ(UIApplicationStateBackground, application.GetApplicationState());
    application.EnterForeground();
    application.ReceiveMemoryWarning();
    application.Terminate();
    application.Terminate();
    EXPECT_TRUE(application.IsTerminated());
    EXPECT_EQ("launched,active,resign,background,foreground,memory,terminate,", log);
    EXPECT_EQ("L:launched,L:active,L:resign,L:background,L:foreground,L:terminate,", listener.log);
    UnregisterLifeCycleListener(&listener);
    application.BecomeActive();
    EXPECT_EQ("L:launched,L:active,L:resign,L:background,L:foreground,L:terminate,", listener.log);
}

TEST_F(Application, ObserversSeeOnlyTheirNameInOrderAndChangesWaitForTheNextPost)
{
    NSNotificationCenter& center = NSNotificationCenter::DefaultCenter();
    std::string log;
    int owner1 = 0;
    int owner2 = 0;
    center.AddObserver(&owner1, "A", [&](const NSNotification& n) {
        log += std::string("1") + n.name + ",";
        center.AddObserver(&owner2, "A", [&](const NSNotification&) { log += "late,"; });
    });
    center.AddObserver(&owner2, "B", [&](const NSNotification&) { log += "2B,"; });
    center.PostNotification("A", nullptr);
    EXPECT_EQ("1A,", log);
    center.RemoveObserver(&owner1);
    center.PostNotification("A", nullptr);
    center.PostNotification("B", nullptr);
    EXPECT_EQ("1A,late,2B,", log);
}

// An observer removed while a notification is posted (its owner going away
// in another observer's callback) is not called by that post any more; one
// that removes itself finishes its own call.
TEST_F(Application, AnObserverRemovedDuringAPostIsNotCalledByIt)
{
    NSNotificationCenter& center = NSNotificationCenter::DefaultCenter();
    std::string log;
    int first = 0;
    std::unique_ptr<std::string> second(new std::string("second"));
    const void* secondOwner = second.get();
    center.AddObserver(&first, "A", [&](const NSNotification&) {
        log += "first,";
        center.RemoveObserver(&first);
        center.RemoveObserver(secondOwner);
        second.reset();
        log += "after,";
    });
    std::string* secondText = second.get();
    center.AddObserver(secondOwner, "A", [&log, secondText](const NSNotification&) { log += *secondText + ","; });
    center.PostNotification("A", nullptr);
    EXPECT_EQ("first,after,", log);
    center.PostNotification("A", nullptr);
    EXPECT_EQ("first,after,", log);
}

TEST_F(Application, OpenedURLsPostOnlyTheArgumentsGiven)
{
    OrvixAppController controller;
    UIApplication application(&controller);
    NotificationUserInfo seen;
    const void* object = nullptr;
    NSNotificationCenter::DefaultCenter().AddObserver(this, kOrvixOnOpenURL, [&](const NSNotification& n) {
        seen = *n.userInfo;
        object = n.object;
    });
    EXPECT_TRUE(application.OpenURL("orvix://open", nullptr, nullptr));
    ASSERT_EQ(1u, seen.size());
    EXPECT_EQ("url", std::string(seen[0].first.c_str()));
    EXPECT_EQ("orvix://open", std::string(seen[0].second.c_str()));
    EXPECT_EQ(static_cast<const void*>(static_cast<UIApplicationDelegate*>(&controller)), object);
    EXPECT_TRUE(application.OpenURL("orvix://x", "com.example.source", "note"));
    ASSERT_EQ(3u, seen.size());
    EXPECT_EQ("sourceApplication", std::string(seen[1].first.c_str()));
    EXPECT_EQ("annotation", std::string(seen[2].first.c_str()));
}

TEST_F(Application, NotificationCallbacksArePostedUnderTheirNames)
{
    OrvixAppController controller;
    UIApplication application(&controller);
    std::string log;
    const char* names[] = {kOrvixDidReceiveLocalNotification, kOrvixDidReceiveRemoteNotification,
                           kOrvixDidRegisterForRemoteNotificationsWithDeviceToken,
                           kOrvixDidFailToRegisterForRemoteNotificationsWithError};
    for (const char* name : names)
        NSNotificationCenter::DefaultCenter().AddObserver(this, name, [&](const NSNotification& n) {
            log += std::string(n.name) + ";";
        });
    UILocalNotification notification;
    PlistValue payload(PlistValue::kDictionary);
    application.ReceiveLocalNotification(notification);
    application.ReceiveRemoteNotification(payload);
    application.RegisterForRemoteNotifications(std::vector<uint8_t>{1, 2, 3});
    application.FailToRegisterForRemoteNotifications("no network");
    EXPECT_EQ("kOrvixDidReceiveLocalNotification;kOrvixDidReceiveRemoteNotification;"
              "kOrvixDidRegisterForRemoteNotificationsWithDeviceToken;"
              "kOrvixDidFailToRegisterForRemoteNotificationsWithError;",
              log);
}

TEST_F(Application, BackgroundAndMemoryWarningsOnlyPrintTheirLines)
{
    OrvixAppController controller;
    UIApplication application(&controller);
    CapturedConsole console;
    application.EnterBackground();
    application.ReceiveMemoryWarning();
    application.EnterForeground();
    EXPECT_EQ("-> applicationDidEnterBackground()\nWARNING -> applicationDidReceiveMemoryWarning()\n"
              "-> applicationWillEnterForeground()\n",
              console.Text());
}
} // namespace application_tests
