#pragma once
#include <cstdint>
#include <vector>
#include "Platform/UIKit/NSNotificationCenter.h"

class NSRunLoop;
class UIApplication;

// The application's delegate: the life-cycle callbacks the application
// object makes on the main thread. Defaults do nothing.
class UIApplicationDelegate
{
public:
    virtual ~UIApplicationDelegate() {}

    virtual bool applicationWillFinishLaunching(UIApplication& /*application*/) { return true; }
    virtual bool applicationDidFinishLaunching(UIApplication& /*application*/) { return true; }
    virtual void applicationDidBecomeActive(UIApplication& /*application*/) {}
    virtual void applicationWillResignActive(UIApplication& /*application*/) {}
    virtual void applicationDidEnterBackground(UIApplication& /*application*/) {}
    virtual void applicationWillEnterForeground(UIApplication& /*application*/) {}
    virtual void applicationDidReceiveMemoryWarning(UIApplication& /*application*/) {}
    virtual void applicationWillTerminate(UIApplication& /*application*/) {}

    virtual void didReceiveLocalNotification(UIApplication& /*application*/, const NotificationUserInfo& /*notification*/) {}
    virtual void didReceiveRemoteNotification(UIApplication& /*application*/, const NotificationUserInfo& /*payload*/) {}
    virtual void didRegisterForRemoteNotificationsWithDeviceToken(UIApplication& /*application*/,
                                                                  const std::vector<uint8_t>& /*token*/) {}
    virtual void didFailToRegisterForRemoteNotificationsWithError(UIApplication& /*application*/, const char* /*error*/) {}
    // Null texts are absent arguments.
    virtual bool openURL(UIApplication& /*application*/, const char* /*url*/, const char* /*sourceApplication*/,
                         const char* /*annotation*/) { return false; }

    // Window-level orientation mask.
    virtual int supportedInterfaceOrientationsForWindow(UIApplication& /*application*/) { return 30; }
};

// Posted on the default centre right after the delegate's callback, with the
// application as object.
extern const char* const UIApplicationDidFinishLaunchingNotification;
extern const char* const UIApplicationDidBecomeActiveNotification;
extern const char* const UIApplicationWillResignActiveNotification;
extern const char* const UIApplicationDidEnterBackgroundNotification;
extern const char* const UIApplicationWillEnterForegroundNotification;
extern const char* const UIApplicationDidReceiveMemoryWarningNotification;
extern const char* const UIApplicationWillTerminateNotification;

enum UIApplicationState
{
    UIApplicationStateActive = 0,
    UIApplicationStateInactive = 1,
    UIApplicationStateBackground = 2
};

// The application object: one per process while it runs. Its run loop is the
// main run loop. The platform's events (becoming active, resigning, entering
// the background, memory warnings, URLs, termination) come from
// UIApplicationMain here, or from a test that drives the application: each
// event method calls the delegate and posts the matching notification.
class UIApplication
{
public:
    // Becomes the shared application; the delegate is not owned.
    explicit UIApplication(UIApplicationDelegate* delegate);
    ~UIApplication();

    // Null outside a run.
    static UIApplication* SharedApplication();

    UIApplicationDelegate* GetDelegate() const { return m_Delegate; }
    NSRunLoop& GetRunLoop();
    UIApplicationState GetApplicationState() const { return m_State; }
    bool IsIdleTimerDisabled() const { return m_IdleTimerDisabled; }
    void SetIdleTimerDisabled(bool disabled) { m_IdleTimerDisabled = disabled; }

    // --- The platform's events ------------------------------------------------
    // willFinishLaunching, then didFinishLaunching; false when either answered NO.
    bool Launch();
    void BecomeActive();
    void ResignActive();
    void EnterBackground();
    void EnterForeground();
    void ReceiveMemoryWarning();
    void ReceiveLocalNotification(const NotificationUserInfo& notification);
    void ReceiveRemoteNotification(const NotificationUserInfo& payload);
    void RegisterForRemoteNotifications(const std::vector<uint8_t>& token);
    void FailToRegisterForRemoteNotifications(const char* error);
    bool OpenURL(const char* url, const char* sourceApplication, const char* annotation);
    // The delegate's applicationWillTerminate (once).
    void Terminate();
    bool IsTerminated() const { return m_Terminated; }

    // Async-signal-safe: the run loop ends after its turn and the
    // application terminates.
    static void RequestTermination();

private:
    UIApplication(const UIApplication&) = delete;
    UIApplication& operator=(const UIApplication&) = delete;

    void Post(const char* name);

    UIApplicationDelegate* m_Delegate;
    UIApplicationState m_State = UIApplicationStateInactive;
    bool m_IdleTimerDisabled = false;
    bool m_Terminated = false;
};

// The application loop: makes the application with the delegate, launches it,
// makes it active, turns the main run loop until termination is requested
// (SIGINT and SIGTERM request it; a second one ends the process at once),
// then terminates it. Returns 0.
int UIApplicationMain(int argc, char** argv, UIApplicationDelegate* delegate);
