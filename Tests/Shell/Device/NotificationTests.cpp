// Local and remote notifications on the native side: payload parsing, the
// calendar table, time-zone names, the application's scheduler, the
// received lists and the registration's token and error.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "Classes/OrvixAppController.h"
#include "Platform/UIKit/Foundation/NSRunLoop.h"
#include "Platform/UIKit/Foundation/PropertyList.h"
#include "Platform/UIKit/Application/UIApplication.h"
#include "Runtime/Core/Services/NotificationServices.h"
#include "Runtime/iOSPlatform/Device/Notifications.h"
#include "Runtime/iOSPlatform/Device/ReceivedNotifications.h"
#include "Tests/Common/CapturedConsole.h"
#include "Tests/Common/TestTempFolder.h"

namespace notification_tests
{
// Native notification code is exercised here without scripts. Payload and handle tests work on
// single objects, while the fixture's tests send notifications through a UIApplication and its
// controller into the received lists. Scheduled notifications are delivered by the main run loop,
// so a test must turn it with RunOnce before it looks for them. The lists, the registration, the
// run loop and the class flag belong to the whole process and have to be put back after use.
// Payload records a parse failure without ending the test and then returns null.
std::unique_ptr<PlistValue> Payload(const char* xml)
{
    const std::string text = std::string("<plist version=\"1.0\">") + xml + "</plist>";
    EngineString error;
    std::unique_ptr<PlistValue> value = ParseXMLPropertyList(text.c_str(), text.size(), &error);
    EXPECT_NE(nullptr, value) << error.c_str();
    return value;
}

// Joins the keys in entry order, each followed by a comma, so x and y give "x,y,". A null
// dictionary gives the same empty string as one without entries, so callers can't tell the two
// apart.
std::string KeysOf(const PlistValue* dictionary)
{
    std::string keys;
    if (dictionary != nullptr)
        for (const auto& entry : dictionary->entries)
            keys += std::string(entry.first.c_str()) + ",";
    return keys;
}

// Clears the process-wide notification state both before and after each test, so that a test
// neither sees earlier deliveries nor leaves its own behind. Tests that use the application or the
// received lists belong on this fixture.
class NotificationTest : public ::testing::Test
{
protected:
    NotificationTest() : application(&controller)
    {
        NSRunLoop::Main().Reset();
        // Stays on for the length of a test; the destructor turns it off again for the tests that
        // follow.
        NSRunLoop::Main().SetManualRefresh(true);
        ClearReceivedLocalNotifications();
        ClearReceivedRemoteNotifications();
        ClearRemoteNotificationRegistration();
    }
    ~NotificationTest() override
    {
        ClearReceivedLocalNotifications();
        ClearReceivedRemoteNotifications();
        ClearRemoteNotificationRegistration();
        NSRunLoop::Main().Reset();
        NSRunLoop::Main().SetManualRefresh(false);
        // Restores the class flag whatever a test did with it, since handles created while it is
        // off hold no notification.
        UILocalNotification::SetClassAvailable(true);
    }

    // Must stay declared before application, which is built with its address. Members are
    // destroyed in reverse order, so the controller also outlives the application.
    OrvixAppController controller;
    UIApplication application;
};

TEST(RemoteNotificationPayload, ApsFieldsAreReadAndEveryOtherEntryIsUserInfo)
{
    // The alert may be a plain string or a dictionary with a body. The action is on unless
    // show-view is false, and a missing badge or sound reads as 0 or empty. The last payload has
    // no aps at all: it gets all the defaults and keeps its one entry as user info.
    const struct
    {
        const char* payload;
        const char* body;
        bool hasAction;
        int badge;
        const char* sound;
        const char* userKeys;
    } cases[] = {
        {"<dict><key>aps</key><dict><key>alert</key><string>hello</string><key>badge</key><integer>3</integer>"
         "<key>sound</key><string>ding.caf</string></dict><key>game</key><string>7</string></dict>",
         "hello", true, 3, "ding.caf", "game,"},
        {"<dict><key>aps</key><dict><key>alert</key><dict><key>body</key><string>b</string><key>show-view</key>"
         "<false/></dict></dict></dict>",
         "b", false, 0, "", ""},
        {"<dict><key>aps</key><dict><key>alert</key><dict><key>body</key><string>c</string></dict></dict>"
         "<key>x</key><integer>1</integer><key>y</key><array/></dict>",
         "c", true, 0, "", "x,y,"},
        {"<dict><key>only</key><true/></dict>", "", true, 0, "", "only,"},
    };
    for (const auto& c : cases)
    {
        std::unique_ptr<PlistValue> payload = Payload(c.payload);
        // Stops the test here, because the next line dereferences the payload.
        ASSERT_NE(nullptr, payload);
        // The caller owns the record that FromPayload returns.
        std::unique_ptr<RemoteNotificationData> record(RemoteNotificationData::FromPayload(*payload));
        EXPECT_EQ(c.body, std::string(record->alertBody.c_str())) << c.payload;
        EXPECT_EQ(c.hasAction, record->hasAction) << c.payload;
        EXPECT_EQ(c.badge, record->badgeNumber) << c.payload;
        EXPECT_EQ(c.sound, std::string(record->soundName.c_str())) << c.payload;
        EXPECT_EQ(c.userKeys, KeysOf(record->userInfo.get())) << "\"aps\" is never user info: " << c.payload;
    }
}

TEST(LocalNotificationHandle, TheRepeatCalendarIndexesTheTableAndIgnoresWhatIsNotInIt)
{
    std::unique_ptr<LocalNotificationHandle> handle(LocalNotificationHandle::Create());
    EXPECT_EQ(0, handle->GetNumber(kLocalNotificationRepeatCalendar)) << "no calendar: the current one (Gregorian)";
    // The number is an index into the calendar table, and the notification itself stores the
    // calendar's name: 3 becomes the Hebrew calendar's identifier and is turned back into 3 when
    // read.
    handle->SetNumber(kLocalNotificationRepeatCalendar, 3);
    EXPECT_EQ(3, handle->GetNumber(kLocalNotificationRepeatCalendar));
    EXPECT_STREQ(NSHebrewCalendar, handle->Get()->repeatCalendar.Get());
    for (int outside : {11, 12, -1})
    {
        handle->SetNumber(kLocalNotificationRepeatCalendar, outside);
        EXPECT_EQ(3, handle->GetNumber(kLocalNotificationRepeatCalendar)) << outside << " changes nothing";
    }
    // 10 is the last index the table accepts, one below the smallest too-large value tried above.
    handle->SetNumber(kLocalNotificationRepeatCalendar, 10);
    EXPECT_STREQ(NSISO8601Calendar, handle->Get()->repeatCalendar.Get());
    // An identifier that the table lacks gives -1, which the setter above ignores as an index.
    EXPECT_EQ(-1, FindNotificationCalendarIndex("coptic"));
}

TEST(LocalNotificationHandle, WithoutTheClassEveryCallIsANoOp)
{
    // The class is missing only while Create runs. The flag goes back on at once, so the no-ops
    // below come from the handle holding no notification and not from the flag's current value,
    // and a failing check can't leave it off for other tests.
    UILocalNotification::SetClassAvailable(false);
    std::unique_ptr<LocalNotificationHandle> handle(LocalNotificationHandle::Create());
    UILocalNotification::SetClassAvailable(true);
    EXPECT_EQ(nullptr, handle->Get());
    handle->SetFireDate(5.0);
    handle->SetText(kLocalNotificationAlertBody, "x");
    handle->SetNumber(kLocalNotificationBadgeNumber, 4);
    EngineString text;
    EXPECT_FALSE(handle->GetText(kLocalNotificationAlertBody, text));
    EXPECT_EQ(0.0, handle->GetFireDate());
    EXPECT_EQ(0, handle->GetNumber(kLocalNotificationBadgeNumber));
    EXPECT_EQ(0, handle->GetNumber(kLocalNotificationHasAction));
    // Copying an empty handle gives another empty handle, not a null pointer, so the copy can be
    // used like any other.
    std::unique_ptr<LocalNotificationHandle> copy(LocalNotificationHandle::Copy(*handle));
    EXPECT_EQ(nullptr, copy->Get());
}

// A script's time-zone name is looked up only inside the zone database:
// names that climb out of it or start at the root are refused even when
// they would name a zone file.
TEST(LocalNotificationHandle, TimeZoneNamesAreReadOnlyInsideTheZoneDatabase)
{
    // The file named outside lies beside the db folder and has the same zone header as the real
    // entries. Its refusal therefore has to come from the name, not from a missing or malformed
    // file.
    const std::string root = MakeTestTempFolder("zones");
    ASSERT_FALSE(root.empty());
    std::filesystem::create_directories(root + "/db/Europe");
    for (const char* file : {"/db/Europe/Paris", "/db/UTC", "/outside"})
        std::ofstream(root + file) << "TZif2 zone";
    // This one lies inside the database but lacks the zone header, so a legal name alone is not
    // enough to be accepted.
    std::ofstream(root + "/db/notazone") << "text";
    NSTimeZoneSetDatabaseFolder((root + "/db").c_str());

    const std::string outsideAbsolute = root + "/outside";
    // The last two names would reach real zone files if handed to the file system, yet they are
    // refused: a name has to be written in its plain form, without empty or dot components. The
    // empty name is refused too.
    const struct
    {
        const char* name;
        bool kept;
    } cases[] = {{"Europe/Paris", true}, {"UTC", true},          {"../outside", false}, {"Europe/../../outside", false},
                 {outsideAbsolute.c_str(), false}, {"notazone", false}, {"Nowhere/City", false}, {"", false},
                 {"Europe//Paris", false}, {"./UTC", false}};
    for (const auto& c : cases)
    {
        std::unique_ptr<LocalNotificationHandle> handle(LocalNotificationHandle::Create());
        // A new capture for each name keeps the count of warnings below to this name alone.
        CapturedConsole console;
        handle->SetText(kLocalNotificationTimeZone, c.name);
        EngineString zone;
        EXPECT_EQ(c.kept, handle->GetText(kLocalNotificationTimeZone, zone)) << c.name;
        if (c.kept)
            EXPECT_EQ(c.name, std::string(zone.c_str()));
        else
            EXPECT_EQ(1, console.Count("Unknown time zone name")) << c.name;
        // Three of the refused names contain this word, so finding it in the console would mean
        // that a script's text had been written there.
        EXPECT_EQ(std::string::npos, console.Text().find("outside")) << "the name is never logged";
    }
    // The folder setting is shared by the process, so it must stop naming this tree before the
    // tree is deleted.
    NSTimeZoneSetDatabaseFolder(nullptr);
    std::filesystem::remove_all(root);
}

TEST_F(NotificationTest, ScheduledNotificationsFireOnTheRunLoopAndReachTheReceivedList)
{
    UILocalNotification due;
    due.alertBody.Set("due");
    due.hasFireDate = true;
    // One second in the past, so this one is due on the first turn. The other is an hour ahead and
    // stays scheduled until the test removes it.
    due.fireDate = NSDateNowSinceReferenceDate() - 1.0;
    UILocalNotification later;
    later.alertBody.Set("later");
    later.hasFireDate = true;
    later.fireDate = NSDateNowSinceReferenceDate() + 3600.0;
    application.ScheduleLocalNotification(due);
    application.ScheduleLocalNotification(later);
    // A notification that is already overdue is still listed until the run loop turns.
    EXPECT_EQ(2u, application.GetScheduledLocalNotifications().size());
    EXPECT_EQ(0, GetReceivedLocalNotificationCount()) << "nothing fires inside the call";

    NSRunLoop::Main().RunOnce();
    ASSERT_EQ(1, GetReceivedLocalNotificationCount());
    std::unique_ptr<LocalNotificationHandle> received(CopyReceivedLocalNotification(0));
    EXPECT_STREQ("due", received->Get()->alertBody.Get());
    // Having fired without a repeat interval, the due notification has left the schedule, and only
    // the later one remains.
    ASSERT_EQ(1u, application.GetScheduledLocalNotifications().size());

    // A script's copy cancels the scheduled one it equals.
    UILocalNotification copy = application.GetScheduledLocalNotifications()[0];
    // Cancelling compares contents, so one changed text is enough to spare the scheduled entry.
    copy.alertBody.Set("changed");
    application.CancelLocalNotification(copy);
    EXPECT_EQ(1u, application.GetScheduledLocalNotifications().size()) << "a changed copy matches nothing";
    application.CancelLocalNotification(application.GetScheduledLocalNotifications()[0]);
    EXPECT_EQ(0u, application.GetScheduledLocalNotifications().size());

    // The fire date is still an hour ahead, but presenting ignores it: the next turn takes the
    // received count from 1 to 2.
    application.PresentLocalNotificationNow(later);
    EXPECT_EQ(0u, application.GetScheduledLocalNotifications().size()) << "presented ones are not listed";
    NSRunLoop::Main().RunOnce();
    EXPECT_EQ(2, GetReceivedLocalNotificationCount());
}

// A repeating notification whose fire date is long past fires once, and its
// next occurrence is the first one still to come, not each missed one in
// turn; one without a usable date fires once and does not repeat.
TEST_F(NotificationTest, ARepeatingNotificationFromThePastFiresOnceAndRepeatsFromNow)
{
    // Read once, so that the fire dates below and the lower bound checked at the end use the same
    // moment.
    const double now = NSDateNowSinceReferenceDate();
    // The intervals are calendar unit flags, 64 for a minute and 128 for a second. The first case
    // has missed 1440 occurrences and the second 31,536,000, so delivering them in turn would show
    // at once. A date that is not a number compares false with everything, so no next occurrence
    // can be worked out from it.
    const struct
    {
        const char* what;
        double fireDate;
        int repeatInterval;
        size_t scheduledAfter;
    } cases[] = {
        {"a day ago, every minute", now - 86400.0, 64, 1},
        {"a year ago, every second", now - 365.0 * 86400.0, 128, 1},
        {"not a number, every second", std::nan(""), 128, 0},
    };
    for (const auto& c : cases)
    {
        // The cases share one application, so the repeat that the previous case left scheduled has
        // to go first.
        application.CancelAllLocalNotifications();
        ClearReceivedLocalNotifications();
        UILocalNotification repeating;
        repeating.hasFireDate = true;
        repeating.fireDate = c.fireDate;
        repeating.repeatInterval = c.repeatInterval;
        application.ScheduleLocalNotification(repeating);
        // A schedule that caught up by one missed occurrence per turn would deliver three
        // notifications here instead of one.
        for (int turn = 0; turn < 3; ++turn)
            NSRunLoop::Main().RunOnce();
        EXPECT_EQ(1, GetReceivedLocalNotificationCount()) << c.what;
        const std::vector<UILocalNotification> scheduled = application.GetScheduledLocalNotifications();
        ASSERT_EQ(c.scheduledAfter, scheduled.size()) << c.what;
        if (!scheduled.empty())
        {
            EXPECT_GT(scheduled[0].fireDate, now) << c.what;
            // A minute is the longest interval in the table, so the next occurrence can be at most
            // 60 seconds away.
            EXPECT_LE(scheduled[0].fireDate, NSDateNowSinceReferenceDate() + 60.0) << c.what;
        }
    }
}

TEST_F(NotificationTest, ACancelledNotificationNeverFires)
{
    UILocalNotification notification;
    // Without a fire date it would be due on the next turn, so the cancellation has to take effect
    // before then.
    application.ScheduleLocalNotification(notification);
    application.CancelAllLocalNotifications();
    NSRunLoop::Main().RunOnce();
    EXPECT_EQ(0, GetReceivedLocalNotificationCount());
}

TEST_F(NotificationTest, ReceivedEntriesAreCopiesAndClearingEmptiesTheLists)
{
    UILocalNotification notification;
    notification.applicationIconBadgeNumber = 2;
    notification.userInfo = Payload("<dict><key>k</key><string>v</string></dict>");
    application.ReceiveLocalNotification(notification);
    // Changed after delivery: the entry in the list must keep the 2 it arrived with.
    notification.applicationIconBadgeNumber = 9;

    std::unique_ptr<LocalNotificationHandle> first(CopyReceivedLocalNotification(0));
    // Both copies are taken before either is changed. Emptying the first one's user info must
    // leave the key in the second, which holds only if the property list is copied in depth and
    // not shared.
    std::unique_ptr<LocalNotificationHandle> second(CopyReceivedLocalNotification(0));
    EXPECT_EQ(2, first->GetNumber(kLocalNotificationBadgeNumber)) << "the list kept its own copy";
    first->SetNumber(kLocalNotificationBadgeNumber, 5);
    first->Get()->userInfo->entries.clear();
    EXPECT_EQ(2, second->GetNumber(kLocalNotificationBadgeNumber));
    EXPECT_EQ("k,", KeysOf(second->Get()->userInfo.get()));

    std::unique_ptr<PlistValue> payload = Payload("<dict><key>aps</key><dict><key>badge</key><integer>4</integer></dict></dict>");
    application.ReceiveRemoteNotification(*payload);
    std::unique_ptr<RemoteNotificationData> remote(CopyReceivedRemoteNotification(0));
    EXPECT_EQ(4, remote->badgeNumber);

    ClearReceivedLocalNotifications();
    ClearReceivedRemoteNotifications();
    // Clearing a list that is already empty is allowed and changes nothing.
    ClearReceivedLocalNotifications();
    EXPECT_EQ(0, GetReceivedLocalNotificationCount());
    EXPECT_EQ(0, GetReceivedRemoteNotificationCount());
}

TEST_F(NotificationTest, TheControllerPostsThenKeepsWhatArrives)
{
    std::string log;
    // The block refers to the local log and is registered under the fixture's address, so it has
    // to be removed before the test returns.
    NSNotificationCenter::DefaultCenter().AddObserver(this, kOrvixDidReceiveLocalNotification,
                                                      [&](const NSNotification& n) {
                                                          // Records the length of the list at the moment of
                                                          // posting. 0 here and 1 after the call show that
                                                          // observers run before the entry is added.
                                                          log += "posted:" + std::to_string(GetReceivedLocalNotificationCount());
                                                          EXPECT_NE(nullptr, n.userObject);
                                                      });
    application.ReceiveLocalNotification(UILocalNotification());
    NSNotificationCenter::DefaultCenter().RemoveObserver(this);
    EXPECT_EQ("posted:0", log) << "posted first, then added";
    EXPECT_EQ(1, GetReceivedLocalNotificationCount());

    std::vector<uint8_t> token;
    // Returns false and gives no token until a registration has been answered.
    EXPECT_FALSE(GetRemoteNotificationDeviceToken(token));
    application.RegisterForRemoteNotifications(std::vector<uint8_t>{1, 2, 3});
    ASSERT_TRUE(GetRemoteNotificationDeviceToken(token));
    EXPECT_EQ((std::vector<uint8_t>{1, 2, 3}), token);

    EngineString error;
    EXPECT_FALSE(GetRemoteNotificationRegistrationError(error));
    // A failure without text still counts as an error and is stored with a fixed message. The next
    // failure replaces it.
    application.FailToRegisterForRemoteNotifications(nullptr);
    ASSERT_TRUE(GetRemoteNotificationRegistrationError(error));
    EXPECT_EQ("unknown error", std::string(error.c_str()));
    application.FailToRegisterForRemoteNotifications("offline");
    ASSERT_TRUE(GetRemoteNotificationRegistrationError(error));
    EXPECT_EQ("offline", std::string(error.c_str()));

    // A new remote registration forgets both until the service answers.
    RegisterForNotifications(UIUserNotificationTypeAlert | UIUserNotificationTypeBadge, true);
    EXPECT_FALSE(GetRemoteNotificationRegistrationError(error));
    EXPECT_FALSE(GetRemoteNotificationDeviceToken(token));
    // Alert is 4 and badge is 1, so both together read as 5.
    EXPECT_EQ(5, GetEnabledNotificationTypes());
    EXPECT_TRUE(application.IsRemoteRegistrationRequested());

    // The older scheme registers the types with the remote registration.
    application.SetAnswersRegisterForRemoteNotifications(false);
    RegisterForNotifications(UIUserNotificationTypeSound, true);
    // The new types replace the earlier ones: sound alone is 2, where adding it to the previous 5
    // would have given 7.
    EXPECT_EQ(2, GetEnabledNotificationTypes());
    // Under this scheme, unregistering from remote notifications also drops the enabled types.
    UnregisterForRemoteNotifications();
    EXPECT_EQ(0, GetEnabledNotificationTypes());
}
}
