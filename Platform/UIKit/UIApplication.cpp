/*
 * Carries the platform's life-cycle events to a delegate and to notification observers.
 * UIApplicationMain builds the application, launches and activates it, then stays in the main run
 * loop until a stop is requested and terminates. Between those points each event method may change
 * the state, calls the delegate if there is one, and in the life-cycle and memory-warning cases
 * posts a notification. Whether the state changes before or after the delegate call decides which
 * state the delegate sees.
 */
#include "Platform/UIKit/UIApplication.h"

#include <csignal>

#include "Platform/UIKit/NSRunLoop.h"

const char* const UIApplicationDidFinishLaunchingNotification = "UIApplicationDidFinishLaunchingNotification";
const char* const UIApplicationDidBecomeActiveNotification = "UIApplicationDidBecomeActiveNotification";
const char* const UIApplicationWillResignActiveNotification = "UIApplicationWillResignActiveNotification";
const char* const UIApplicationDidEnterBackgroundNotification = "UIApplicationDidEnterBackgroundNotification";
const char* const UIApplicationWillEnterForegroundNotification = "UIApplicationWillEnterForegroundNotification";
const char* const UIApplicationDidReceiveMemoryWarningNotification = "UIApplicationDidReceiveMemoryWarningNotification";
const char* const UIApplicationWillTerminateNotification = "UIApplicationWillTerminateNotification";

namespace
{
UIApplication* s_SharedApplication = nullptr;

// The first signal ends the run through the life cycle; a second one,
// should the shutdown hang, ends the process at once.
void OnTerminationSignal(int signalNumber)
{
    // Restores the default action for the signal that arrived, so the same signal sent again kills
    // the process even if the shutdown never finishes.
    signal(signalNumber, SIG_DFL);
    UIApplication::RequestTermination();
}
}

UIApplication::UIApplication(UIApplicationDelegate* delegate)
    : m_Delegate(delegate)
{
    s_SharedApplication = this;
}

UIApplication::~UIApplication()
{
    // Clears the pointer only if it still names this object, as a later application may have taken
    // its place.
    if (s_SharedApplication == this)
        s_SharedApplication = nullptr;
}

UIApplication* UIApplication::SharedApplication()
{
    return s_SharedApplication;
}

NSRunLoop& UIApplication::GetRunLoop()
{
    return NSRunLoop::Main();
}

void UIApplication::Post(const char* name)
{
    NSNotificationCenter::DefaultCenter().PostNotification(name, this);
}

bool UIApplication::Launch()
{
    // A false from applicationWillFinishLaunching skips applicationDidFinishLaunching. The
    // notification is posted either way, and no delegate counts as success.
    bool launched = m_Delegate == nullptr || m_Delegate->applicationWillFinishLaunching(*this);
    if (launched && m_Delegate != nullptr)
        launched = m_Delegate->applicationDidFinishLaunching(*this);
    Post(UIApplicationDidFinishLaunchingNotification);
    return launched;
}

void UIApplication::BecomeActive()
{
    // Set before the callback, so the delegate already reads the active state.
    m_State = UIApplicationStateActive;
    if (m_Delegate != nullptr)
        m_Delegate->applicationDidBecomeActive(*this);
    Post(UIApplicationDidBecomeActiveNotification);
}

void UIApplication::ResignActive()
{
    if (m_Delegate != nullptr)
        m_Delegate->applicationWillResignActive(*this);
    // Changed after the delegate call: the delegate still reads the old state, while observers of
    // the notification read inactive.
    m_State = UIApplicationStateInactive;
    Post(UIApplicationWillResignActiveNotification);
}

void UIApplication::EnterBackground()
{
    m_State = UIApplicationStateBackground;
    if (m_Delegate != nullptr)
        m_Delegate->applicationDidEnterBackground(*this);
    Post(UIApplicationDidEnterBackgroundNotification);
}

void UIApplication::EnterForeground()
{
    // Coming to the foreground gives inactive, not active; BecomeActive has to follow.
    m_State = UIApplicationStateInactive;
    if (m_Delegate != nullptr)
        m_Delegate->applicationWillEnterForeground(*this);
    Post(UIApplicationWillEnterForegroundNotification);
}

void UIApplication::ReceiveMemoryWarning()
{
    if (m_Delegate != nullptr)
        m_Delegate->applicationDidReceiveMemoryWarning(*this);
    Post(UIApplicationDidReceiveMemoryWarningNotification);
}

void UIApplication::ReceiveLocalNotification(const NotificationUserInfo& notification)
{
    if (m_Delegate != nullptr)
        m_Delegate->didReceiveLocalNotification(*this, notification);
}

void UIApplication::ReceiveRemoteNotification(const NotificationUserInfo& payload)
{
    if (m_Delegate != nullptr)
        m_Delegate->didReceiveRemoteNotification(*this, payload);
}

void UIApplication::RegisterForRemoteNotifications(const std::vector<uint8_t>& token)
{
    if (m_Delegate != nullptr)
        m_Delegate->didRegisterForRemoteNotificationsWithDeviceToken(*this, token);
}

void UIApplication::FailToRegisterForRemoteNotifications(const char* error)
{
    // A null error reaches the delegate as an empty string, so delegates need no null check.
    if (m_Delegate != nullptr)
        m_Delegate->didFailToRegisterForRemoteNotificationsWithError(*this, error != nullptr ? error : "");
}

bool UIApplication::OpenURL(const char* url, const char* sourceApplication, const char* annotation)
{
    return m_Delegate != nullptr && m_Delegate->openURL(*this, url, sourceApplication, annotation);
}

void UIApplication::Terminate()
{
    if (m_Terminated)
        return;
    // Set before the delegate runs, so a Terminate call made from inside the callback returns at
    // once.
    m_Terminated = true;
    if (m_Delegate != nullptr)
        m_Delegate->applicationWillTerminate(*this);
    Post(UIApplicationWillTerminateNotification);
}

void UIApplication::RequestTermination()
{
    // Called from the signal handler, so it must do no more than ask the loop to stop; the
    // delegate is told later, by Terminate on the main thread.
    NSRunLoop::Main().Stop();
}

int UIApplicationMain(int /*argc*/, char** /*argv*/, UIApplicationDelegate* delegate)
{
    UIApplication application(delegate);
    NSRunLoop& runLoop = application.GetRunLoop();
    // Installed before Launch, so a signal during launching also goes through RequestTermination.
    signal(SIGINT, OnTerminationSignal);
    signal(SIGTERM, OnTerminationSignal);
    application.Launch();
    application.BecomeActive();
    runLoop.Run();
    application.Terminate();
    // The loop belongs to the process rather than to this application object, so its state is
    // reset after the delegate's last callback.
    runLoop.Reset();
    return 0;
}
