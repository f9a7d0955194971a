/*
 * Carries an application through its life cycle: events go to the delegate, and the state changes
 * are then posted as notifications on the default centre. UIApplicationMain strings them together:
 * launch, become active, turn the run loop until it is stopped, terminate. Local notifications
 * wait in m_Scheduled under a number; a delayed run-loop call brings that number back to
 * FireScheduled, which removes the entry, schedules any repeat and then delivers it. That call
 * finds the application through s_SharedApplication, which the constructor sets and the destructor
 * clears.
 */
#include "Platform/UIKit/Application/UIApplication.h"

#include <cmath>
#include <csignal>

#include "Platform/UIKit/Foundation/NSRunLoop.h"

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
    // The default action is restored before the stop is requested, so a repeat of this signal no
    // longer depends on the run loop reacting.
    signal(signalNumber, SIG_DFL);
    UIApplication::RequestTermination();
}
}

struct UIApplication::ScheduledNotification
{
    // Taken from m_NextScheduledId and not reused within one application object, so a late
    // run-loop call cannot hit a newer entry.
    uint64_t id;
    bool listed; // presented ones wait for the next turn but are not listed as scheduled
    UILocalNotification notification;
};

UIApplication::UIApplication(UIApplicationDelegate* delegate)
    : m_Delegate(delegate), m_Scheduled(new std::vector<ScheduledNotification>())
{
    s_SharedApplication = this;
}

UIApplication::~UIApplication()
{
    delete m_Scheduled;
    // Another application object may have made itself the shared one since; its pointer must
    // survive this destructor.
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

// With no delegate the launch counts as accepted. When applicationWillFinishLaunching answers
// false, applicationDidFinishLaunching is skipped, but the notification is still posted.
bool UIApplication::Launch(const UIApplicationLaunchOptions* options)
{
    m_LaunchOptions = options;
    bool launched = m_Delegate == nullptr || m_Delegate->applicationWillFinishLaunching(*this);
    if (launched && m_Delegate != nullptr)
        launched = m_Delegate->applicationDidFinishLaunching(*this);
    // The caller owns the options, so the pointer is dropped before returning. It is already null
    // when observers of the notification run; only the delegate's two callbacks can read it.
    m_LaunchOptions = nullptr;
    Post(UIApplicationDidFinishLaunchingNotification);
    return launched;
}

void UIApplication::BecomeActive()
{
    m_State = UIApplicationStateActive;
    if (m_Delegate != nullptr)
        m_Delegate->applicationDidBecomeActive(*this);
    Post(UIApplicationDidBecomeActiveNotification);
}

void UIApplication::ResignActive()
{
    // Unlike the other state changes, the delegate is called first and still reads the active
    // state; observers of the notification read inactive.
    if (m_Delegate != nullptr)
        m_Delegate->applicationWillResignActive(*this);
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
    // Coming to the foreground only reaches inactive; BecomeActive has to follow before the state
    // reads active.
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

void UIApplication::ReceiveLocalNotification(const UILocalNotification& notification)
{
    if (m_Delegate != nullptr)
        m_Delegate->didReceiveLocalNotification(*this, notification);
}

void UIApplication::ReceiveRemoteNotification(const PlistValue& payload)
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
    if (m_Delegate != nullptr)
        m_Delegate->didFailToRegisterForRemoteNotificationsWithError(*this, error);
}

bool UIApplication::OpenURL(const char* url, const char* sourceApplication, const char* annotation)
{
    return m_Delegate != nullptr && m_Delegate->openURL(*this, url, sourceApplication, annotation);
}

void UIApplication::Terminate()
{
    if (m_Terminated)
        return;
    // Set before the callback, so a delegate that calls Terminate again from
    // applicationWillTerminate returns at once instead of recursing.
    m_Terminated = true;
    if (m_Delegate != nullptr)
        m_Delegate->applicationWillTerminate(*this);
    Post(UIApplicationWillTerminateNotification);
}

void UIApplication::RequestTermination()
{
    NSRunLoop::Main().Stop();
}

// The run loop holds only the identifier: a cancelled or already fired
// notification is no longer found, and the application may be gone.
void UIApplication::ArmScheduled(uint64_t id, double fireDate)
{
    // The delay is worked out once, from the wall clock at this moment. A date already past gives
    // a negative delay.
    const double delay = fireDate - NSDateNowSinceReferenceDate();
    GetRunLoop().PerformAfterDelay(
        [id]() {
            if (UIApplication* application = UIApplication::SharedApplication())
                application->FireScheduled(id);
        },
        delay);
}

void UIApplication::FireScheduled(uint64_t id)
{
    for (size_t i = 0; i < m_Scheduled->size(); ++i)
    {
        if ((*m_Scheduled)[i].id != id)
            continue;
        // Copied out because the erase destroys the entry, and because scheduling the repeat may
        // reallocate the vector.
        UILocalNotification fired = (*m_Scheduled)[i].notification;
        m_Scheduled->erase(m_Scheduled->begin() + i);
        if (fired.repeatInterval != 0 && fired.hasFireDate)
        {
            // Calendar units: day 16, hour 32, minute 64, second 128, week 256.
            const struct
            {
                int unit;
                double seconds;
            } kIntervals[] = {{16, 86400.0}, {32, 3600.0}, {64, 60.0}, {128, 1.0}, {256, 7 * 86400.0}, {8192, 7 * 86400.0}};
            // The match is exact, so a value not in the table, such as 48 (16 + 32), fires once
            // and is not scheduled again.
            for (const auto& interval : kIntervals)
            {
                if (interval.unit != fired.repeatInterval)
                    continue;
                // The next occurrence still to come: a fire date long past
                // fires once, not once for every occurrence it missed.
                const double now = NSDateNowSinceReferenceDate();
                // With a fire date of 1000, a 60-second interval and now at 1130, the first
                // candidate is 1060. It lies 70 seconds back, floor(70 / 60 + 1) is 2, and the
                // result is 1180. A candidate equal to now moves on one full interval, so the next
                // date is later than now and keeps the original rhythm.
                double nextDate = fired.fireDate + interval.seconds;
                if (nextDate <= now)
                    nextDate += std::floor((now - nextDate) / interval.seconds + 1.0) * interval.seconds;
                // A date that is not a finite number has no next occurrence.
                if (!std::isfinite(nextDate))
                    break;
                UILocalNotification next = fired;
                next.fireDate = nextDate;
                // The repeat is a new entry with a new number, appended to the end of the list.
                ScheduleLocalNotification(next);
            }
        }
        // Delivery comes last, when the list is already up to date: a delegate that lists or
        // cancels notifications here sees the next occurrence and no longer the fired one.
        ReceiveLocalNotification(fired);
        return;
    }
}

void UIApplication::ScheduleLocalNotification(const UILocalNotification& notification)
{
    const uint64_t id = m_NextScheduledId++;
    m_Scheduled->push_back(ScheduledNotification{id, true, notification});
    // An undated notification is armed for 0.0, the reference date in 2001, so its delay is far
    // below zero.
    ArmScheduled(id, notification.hasFireDate ? notification.fireDate : 0.0);
}

void UIApplication::PresentLocalNotificationNow(const UILocalNotification& notification)
{
    UILocalNotification copy = notification;
    // Without a repeat interval FireScheduled delivers the copy once and drops it. The change also
    // counts in IsEqual: cancelling with a notification that still has its interval does not match
    // this copy.
    copy.repeatInterval = 0;
    const uint64_t id = m_NextScheduledId++;
    m_Scheduled->push_back(ScheduledNotification{id, false, copy});
    ArmScheduled(id, 0.0);
}

void UIApplication::CancelLocalNotification(const UILocalNotification& notification)
{
    // Walks backwards so that an erase shifts only entries already checked. Every equal entry
    // goes, including presented ones still waiting for their turn. The delayed calls stay armed
    // and find nothing.
    for (size_t i = m_Scheduled->size(); i-- > 0;)
    {
        if ((*m_Scheduled)[i].notification.IsEqual(notification))
            m_Scheduled->erase(m_Scheduled->begin() + i);
    }
}

void UIApplication::CancelAllLocalNotifications()
{
    m_Scheduled->clear();
}

std::vector<UILocalNotification> UIApplication::GetScheduledLocalNotifications() const
{
    std::vector<UILocalNotification> copies;
    for (const ScheduledNotification& scheduled : *m_Scheduled)
    {
        if (scheduled.listed)
            copies.push_back(scheduled.notification);
    }
    return copies;
}

void UIApplication::RequestRemoteNotifications()
{
    m_RemoteRequested = true;
    // The types are fixed at the time of the request; a later RegisterUserNotificationSettings
    // does not change what was requested.
    m_RemoteTypes = m_SettingsTypes;
}

void UIApplication::RequestRemoteNotificationTypes(int types)
{
    m_RemoteRequested = true;
    m_RemoteTypes = types;
}

void UIApplication::UnregisterForRemoteNotifications()
{
    m_RemoteRequested = false;
    m_RemoteTypes = 0;
}

int UIApplicationMain(int /*argc*/, char** /*argv*/, UIApplicationDelegate* delegate)
{
    UIApplication application(delegate);
    NSRunLoop& runLoop = application.GetRunLoop();
    signal(SIGINT, OnTerminationSignal);
    signal(SIGTERM, OnTerminationSignal);
    // A delegate that declines the launch still gets the run loop, as on the device.
    (void)application.Launch();
    application.BecomeActive();
    runLoop.Run();
    // Runs while the application object is still alive and shared, so the delegate and observers
    // can use it. The run loop is reset only after they are done, and the object itself goes when
    // this function returns.
    application.Terminate();
    runLoop.Reset();
    return 0;
}
