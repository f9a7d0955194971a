/*
 * Holds the value behaviour of local notifications, meaning deep copying and equality, along with
 * the time zone, calendar and clock helpers that go with their dates. Copies go through the
 * assignment operator, and equality decides which scheduled entries a cancellation removes. Zone
 * names are checked for form first and then looked up as files in a database folder that can be
 * replaced. Times are seconds since the start of 2001.
 */
#include "Platform/UIKit/Application/UILocalNotification.h"

#include <cstdio>
#include <cstring>
#include <ctime>

const char* const UILocalNotificationDefaultSoundName = "UILocalNotificationDefaultSoundName";

const char* const NSGregorianCalendar = "gregorian";
const char* const NSBuddhistCalendar = "buddhist";
const char* const NSChineseCalendar = "chinese";
const char* const NSHebrewCalendar = "hebrew";
const char* const NSIslamicCalendar = "islamic";
const char* const NSIslamicCivilCalendar = "islamic-civil";
const char* const NSJapaneseCalendar = "japanese";
const char* const NSRepublicOfChinaCalendar = "roc";
const char* const NSPersianCalendar = "persian";
const char* const NSIndianCalendar = "indian";
const char* const NSISO8601Calendar = "iso8601";

namespace
{
bool s_LocalNotificationClassAvailable = true;
PlatformString s_TimeZoneDatabase = "/usr/share/zoneinfo";

// A relative path of plain components: letters, digits and "_+-", each
// component neither empty nor made of dots only.
bool IsPlainZoneName(const char* name)
{
    // The later checks read the text freely, so null and empty are ruled out first. A leading
    // slash would make the path absolute.
    if (name == nullptr || name[0] == '\0' || name[0] == '/' || strlen(name) > 255)
        return false;
    const char* component = name;
    for (const char* c = name;; ++c)
    {
        if (*c == '/' || *c == '\0')
        {
            const size_t length = static_cast<size_t>(c - component);
            // Dots may appear inside a component but not first, which rules out "." and "..".
            // "Etc/GMT+5" passes; "Europe/" and "Europe//Rome" fail on an empty component.
            if (length == 0 || component[0] == '.')
                return false;
            if (*c == '\0')
                return true;
            component = c + 1;
            continue;
        }
        const bool plain = (*c >= 'a' && *c <= 'z') || (*c >= 'A' && *c <= 'Z') || (*c >= '0' && *c <= '9') ||
                           *c == '_' || *c == '+' || *c == '-' || *c == '.';
        if (!plain)
            return false;
    }
}
}

UILocalNotification::UILocalNotification(const UILocalNotification& other)
{
    *this = other;
}

// The copy constructor relies on this operator, so a field added to the class must be copied here
// as well, and compared in IsEqual if it tells notifications apart.
UILocalNotification& UILocalNotification::operator=(const UILocalNotification& other)
{
    if (this == &other)
        return *this;
    hasFireDate = other.hasFireDate;
    fireDate = other.fireDate;
    timeZone = other.timeZone;
    repeatInterval = other.repeatInterval;
    repeatCalendar = other.repeatCalendar;
    alertBody = other.alertBody;
    alertAction = other.alertAction;
    hasAction = other.hasAction;
    alertLaunchImage = other.alertLaunchImage;
    applicationIconBadgeNumber = other.applicationIconBadgeNumber;
    soundName = other.soundName;
    // User info goes through Clone instead of sharing the other object's pointer. A null one
    // clears whatever this object held.
    userInfo = other.userInfo != nullptr ? other.userInfo->Clone() : nullptr;
    return *this;
}

bool UILocalNotification::IsClassAvailable()
{
    return s_LocalNotificationClassAvailable;
}

void UILocalNotification::SetClassAvailable(bool available)
{
    s_LocalNotificationClassAvailable = available;
}

// The fire date counts only when both sides have one, so a leftover value in an undated
// notification is ignored. Two notifications differing only in the contents of their user info are
// equal, and cancelling one removes both.
bool UILocalNotification::IsEqual(const UILocalNotification& other) const
{
    // User info takes part through its presence only: the scheduled and the
    // script's copy are told apart by what they show and when.
    return hasFireDate == other.hasFireDate && (!hasFireDate || fireDate == other.fireDate) &&
           timeZone == other.timeZone && repeatInterval == other.repeatInterval &&
           repeatCalendar == other.repeatCalendar && alertBody == other.alertBody &&
           alertAction == other.alertAction && hasAction == other.hasAction &&
           alertLaunchImage == other.alertLaunchImage &&
           applicationIconBadgeNumber == other.applicationIconBadgeNumber && soundName == other.soundName &&
           (userInfo == nullptr) == (other.userInfo == nullptr);
}

bool NSTimeZoneIsKnownName(const char* name)
{
    // Must come before the path is built, since the name is appended to the folder unchanged.
    if (!IsPlainZoneName(name))
        return false;
    const PlatformString path = s_TimeZoneDatabase + "/" + name;
    FILE* file = fopen(path.c_str(), "rb");
    if (file == nullptr)
        return false;
    char magic[4] = {0, 0, 0, 0};
    // Compiled zone files begin with these four bytes. Another file in the folder, or one shorter
    // than four bytes, is not taken for a zone.
    const bool zone = fread(magic, 1, 4, file) == 4 && memcmp(magic, "TZif", 4) == 0;
    fclose(file);
    return zone;
}

void NSTimeZoneSetDatabaseFolder(const char* folder)
{
    // Null brings back the default folder, which lets a caller undo an earlier replacement.
    s_TimeZoneDatabase = folder != nullptr ? folder : "/usr/share/zoneinfo";
}

const char* NSCalendarCurrentIdentifier()
{
    return NSGregorianCalendar;
}

double NSDateNowSinceReferenceDate()
{
    timespec now;
    clock_gettime(CLOCK_REALTIME, &now);
    // 978307200 seconds lie between 1970-01-01 and 2001-01-01.
    return static_cast<double>(now.tv_sec - 978307200) + now.tv_nsec / 1e9;
}
