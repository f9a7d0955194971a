#pragma once
#include <cstdint>
#include <memory>
#include <vector>
#include "Platform/UIKit/Foundation/NSNotificationCenter.h"
#include "Platform/UIKit/Application/UILocalNotification.h"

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

    virtual void didReceiveLocalNotification(UIApplication& /*application*/, const UILocalNotification& /*notification*/) {}
    // The payload is a dictionary.
    virtual void didReceiveRemoteNotification(UIApplication& /*application*/, const PlistValue& /*payload*/) {}
    virtual void didRegisterForRemoteNotificationsWithDeviceToken(UIApplication& /*application*/,
                                                                  const std::vector<uint8_t>& /*token*/) {}
    // The error's localized description; null when it has none.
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

// What the application was launched for; each part may be absent.
struct UIApplicationLaunchOptions
{
    std::unique_ptr<UILocalNotification> localNotification;
    std::unique_ptr<PlistValue> remoteNotification; // a dictionary
};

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
    // The interface orientation the status bar is shown in (1-4; 0 until set).
    int GetStatusBarOrientation() const { return m_StatusBarOrientation; }
    void SetStatusBarOrientation(int orientation) { m_StatusBarOrientation = orientation; }
    bool IsStatusBarHidden() const { return m_StatusBarHidden; }
    void SetStatusBarHidden(bool hidden) { m_StatusBarHidden = hidden; }

    // --- The platform's events ------------------------------------------------
    // willFinishLaunching, then didFinishLaunching; false when either answered
    // NO. The options (not owned, may be null) are readable during the launch.
    [[nodiscard]] bool Launch(const UIApplicationLaunchOptions* options = nullptr);
    // Null outside Launch.
    const UIApplicationLaunchOptions* GetLaunchOptions() const { return m_LaunchOptions; }
    void BecomeActive();
    void ResignActive();
    void EnterBackground();
    void EnterForeground();
    void ReceiveMemoryWarning();
    void ReceiveLocalNotification(const UILocalNotification& notification);
    void ReceiveRemoteNotification(const PlistValue& payload);
    // The push service's answers to a registration.
    void RegisterForRemoteNotifications(const std::vector<uint8_t>& token);
    void FailToRegisterForRemoteNotifications(const char* error);
    bool OpenURL(const char* url, const char* sourceApplication, const char* annotation);
    // The delegate's applicationWillTerminate (once).
    void Terminate();
    bool IsTerminated() const { return m_Terminated; }

    // Async-signal-safe: the run loop ends after its turn and the
    // application terminates.
    static void RequestTermination();

    // --- Local notifications --------------------------------------------------------
    // Scheduling keeps a copy that fires on the run loop once its date has
    // come (no date: at once), delivered as a received notification. A
    // repeating one is scheduled again one interval later.
    void ScheduleLocalNotification(const UILocalNotification& notification);
    // Delivered on the next run-loop turn.
    void PresentLocalNotificationNow(const UILocalNotification& notification);
    // Removes the scheduled ones equal to it.
    void CancelLocalNotification(const UILocalNotification& notification);
    void CancelAllLocalNotifications();
    // Copies, in scheduling order.
    std::vector<UILocalNotification> GetScheduledLocalNotifications() const;
    // Whether the "scheduledLocalNotifications" query is answered.
    bool AnswersScheduledLocalNotifications() const { return true; }

    // --- Remote notifications ----------------------------------------------------------
    // Whether the newer scheme (user-notification settings, registration
    // without types) is there; tests may take it away.
    bool AnswersRegisterForRemoteNotifications() const { return m_NewerRegistration; }
    void SetAnswersRegisterForRemoteNotifications(bool answers) { m_NewerRegistration = answers; }
    void RegisterUserNotificationSettings(int types) { m_SettingsTypes = types; }
    int GetCurrentUserNotificationTypes() const { return m_SettingsTypes; }
    // Asks the push service for a token; its answer comes later through
    // RegisterForRemoteNotifications or FailToRegisterForRemoteNotifications.
    void RequestRemoteNotifications();
    void RequestRemoteNotificationTypes(int types);
    void UnregisterForRemoteNotifications();
    bool IsRemoteRegistrationRequested() const { return m_RemoteRequested; }
    int GetEnabledRemoteNotificationTypes() const { return m_RemoteRequested ? m_RemoteTypes : 0; }

private:
    UIApplication(const UIApplication&) = delete;
    UIApplication& operator=(const UIApplication&) = delete;

    void Post(const char* name);

    struct ScheduledNotification;
    void ArmScheduled(uint64_t id, double fireDate);
    void FireScheduled(uint64_t id);

    UIApplicationDelegate* m_Delegate;
    const UIApplicationLaunchOptions* m_LaunchOptions = nullptr;
    std::vector<ScheduledNotification>* m_Scheduled;
    uint64_t m_NextScheduledId = 1;
    bool m_NewerRegistration = true;
    int m_SettingsTypes = 0;
    bool m_RemoteRequested = false;
    int m_RemoteTypes = 0;
    UIApplicationState m_State = UIApplicationStateInactive;
    bool m_IdleTimerDisabled = false;
    int m_StatusBarOrientation = 0;
    bool m_StatusBarHidden = false;
    bool m_Terminated = false;
};

// The application loop: makes the application with the delegate, launches it,
// makes it active, turns the main run loop until termination is requested
// (SIGINT and SIGTERM request it; a second one ends the process at once),
// then terminates it. Returns 0.
int UIApplicationMain(int argc, char** argv, UIApplicationDelegate* delegate);
