#pragma once
#include <memory>
#include "Platform/UIKit/Foundation/PropertyList.h"
#include "Platform/Memory/PlatformString.h"

// A text that may be absent (nil), as the notification's optional strings are.
struct NSOptionalText
{
    bool present = false;
    PlatformString text;

    void Set(const char* value)
    {
        present = value != nullptr;
        text = value != nullptr ? value : "";
    }
    const char* Get() const { return present ? text.c_str() : nullptr; }
    bool operator==(const NSOptionalText& other) const
    {
        return present == other.present && (!present || text == other.text);
    }
};

// One local notification: what to show and when. A plain value: copies are
// independent, user info included.
class UILocalNotification
{
public:
    UILocalNotification() {}
    UILocalNotification(const UILocalNotification& other);
    UILocalNotification& operator=(const UILocalNotification& other);

    // Whether the class can be looked up by name at run time (tests may
    // take it away to stand for a system without it).
    static bool IsClassAvailable();
    static void SetClassAvailable(bool available);

    bool hasFireDate = false;
    double fireDate = 0.0;        // seconds since 2001-01-01 00:00:00 UTC
    NSOptionalText timeZone;      // a known zone name (NSTimeZoneIsKnownName), or absent
    int repeatInterval = 0;       // a calendar unit; 0 does not repeat
    NSOptionalText repeatCalendar; // a calendar identifier, or absent
    NSOptionalText alertBody;
    NSOptionalText alertAction;
    bool hasAction = true;
    NSOptionalText alertLaunchImage;
    int applicationIconBadgeNumber = 0;
    NSOptionalText soundName;
    std::unique_ptr<PlistValue> userInfo; // a dictionary, or null

    // Same content (what cancelling a copy compares).
    bool IsEqual(const UILocalNotification& other) const;
};

// The platform's name of the default notification sound.
extern const char* const UILocalNotificationDefaultSoundName;

// Notification-type bits.
enum
{
    UIUserNotificationTypeBadge = 1,
    UIUserNotificationTypeSound = 2,
    UIUserNotificationTypeAlert = 4
};

// Time zones come from the system's zone database. A name is known when it
// is a relative path without "." or ".." components that names a zone file
// (one starting "TZif") under the database folder; nothing outside it is read.
bool NSTimeZoneIsKnownName(const char* name);
// Tests point the database elsewhere; null restores /usr/share/zoneinfo.
void NSTimeZoneSetDatabaseFolder(const char* folder);

// Calendar identifiers.
extern const char* const NSGregorianCalendar;
extern const char* const NSBuddhistCalendar;
extern const char* const NSChineseCalendar;
extern const char* const NSHebrewCalendar;
extern const char* const NSIslamicCalendar;
extern const char* const NSIslamicCivilCalendar;
extern const char* const NSJapaneseCalendar;
extern const char* const NSRepublicOfChinaCalendar;
extern const char* const NSPersianCalendar;
extern const char* const NSIndianCalendar;
extern const char* const NSISO8601Calendar;
// The user's current calendar (Gregorian here).
const char* NSCalendarCurrentIdentifier();

// Now, in seconds since 2001-01-01 00:00:00 UTC.
double NSDateNowSinceReferenceDate();
