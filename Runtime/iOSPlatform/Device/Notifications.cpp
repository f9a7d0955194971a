#include "Runtime/iOSPlatform/Device/Notifications.h"

#include <cstring>

#include "Platform/UIKit/Application/UIApplication.h"
#include "Platform/UIKit/Application/UIDevice.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Services/NotificationServices.h"

namespace
{
struct NotificationCalendarTable
{
    const char* identifiers[kNotificationCalendarCount];
    int count; // 7, or 11 from system version 4.0 on

    NotificationCalendarTable()
    {
        const char* const all[kNotificationCalendarCount] = {
            NSGregorianCalendar, NSBuddhistCalendar,        NSChineseCalendar, NSHebrewCalendar,
            NSIslamicCalendar,   NSIslamicCivilCalendar,    NSJapaneseCalendar, NSRepublicOfChinaCalendar,
            NSPersianCalendar,   NSIndianCalendar,          NSISO8601Calendar};
        count = CompareVersionTexts(GetSystemVersion().c_str(), "4.0") >= 0 ? kNotificationCalendarCount : 7;
        for (int i = 0; i < kNotificationCalendarCount; ++i)
            identifiers[i] = i < count ? all[i] : nullptr;
    }
};

const NotificationCalendarTable& GetNotificationCalendarTable()
{
    static const NotificationCalendarTable s_Table;
    return s_Table;
}

struct RemoteRegistrationState
{
    bool hasToken = false;
    std::vector<uint8_t> token;
    EngineString error; // empty: none
};

RemoteRegistrationState& GetRemoteRegistration()
{
    static RemoteRegistrationState s_Registration;
    return s_Registration;
}

NSOptionalText* LocalNotificationTextOf(UILocalNotification& notification, int field)
{
    switch (field)
    {
    case kLocalNotificationTimeZone: return &notification.timeZone;
    case kLocalNotificationAlertBody: return &notification.alertBody;
    case kLocalNotificationAlertAction: return &notification.alertAction;
    case kLocalNotificationAlertLaunchImage: return &notification.alertLaunchImage;
    case kLocalNotificationSoundName: return &notification.soundName;
    default: return nullptr;
    }
}

// A text entry of a dictionary, else the empty text.
EngineString PayloadText(const PlistValue* value)
{
    return value != nullptr && value->kind == PlistValue::kString ? value->text : EngineString();
}

int PayloadInt(const PlistValue* value)
{
    if (value == nullptr)
        return 0;
    if (value->kind == PlistValue::kInteger)
        return static_cast<int>(value->integer);
    if (value->kind == PlistValue::kReal)
        return static_cast<int>(value->real);
    if (value->kind == PlistValue::kString)
        return atoi(value->text.c_str());
    return value->kind == PlistValue::kBoolean && value->boolean ? 1 : 0;
}

bool PayloadBool(const PlistValue* value, bool defaultValue)
{
    if (value == nullptr)
        return defaultValue;
    if (value->kind == PlistValue::kBoolean)
        return value->boolean;
    return PayloadInt(value) != 0;
}
}

// --- Local notification handles ------------------------------------------------------

LocalNotificationHandle* LocalNotificationHandle::Create()
{
    std::unique_ptr<UILocalNotification> notification;
    if (UILocalNotification::IsClassAvailable())
        notification.reset(new UILocalNotification());
    return new LocalNotificationHandle(std::move(notification));
}

LocalNotificationHandle* LocalNotificationHandle::Wrap(std::unique_ptr<UILocalNotification> notification)
{
    return new LocalNotificationHandle(std::move(notification));
}

LocalNotificationHandle* LocalNotificationHandle::Copy(const LocalNotificationHandle& other)
{
    std::unique_ptr<UILocalNotification> notification;
    if (other.m_Notification != nullptr)
        notification.reset(new UILocalNotification(*other.m_Notification));
    return new LocalNotificationHandle(std::move(notification));
}

void LocalNotificationHandle::Destroy(LocalNotificationHandle* handle)
{
    delete handle;
}

double LocalNotificationHandle::GetFireDate() const
{
    return m_Notification != nullptr && m_Notification->hasFireDate ? m_Notification->fireDate : 0.0;
}

void LocalNotificationHandle::SetFireDate(double seconds)
{
    if (m_Notification == nullptr)
        return;
    m_Notification->hasFireDate = true;
    m_Notification->fireDate = seconds;
}

bool LocalNotificationHandle::GetText(int field, EngineString& out) const
{
    const NSOptionalText* text = m_Notification != nullptr ? LocalNotificationTextOf(*m_Notification, field) : nullptr;
    if (text == nullptr || !text->present)
        return false;
    out = text->text;
    return true;
}

void LocalNotificationHandle::SetText(int field, const char* value)
{
    NSOptionalText* text = m_Notification != nullptr ? LocalNotificationTextOf(*m_Notification, field) : nullptr;
    if (text == nullptr)
        return;
    if (field == kLocalNotificationTimeZone && value != nullptr && !NSTimeZoneIsKnownName(value))
    {
        // The name is not quoted: it comes from a script and could be anything.
        WarningString("Unknown time zone name: the notification keeps no time zone.");
        value = nullptr;
    }
    text->Set(value);
}

int LocalNotificationHandle::GetNumber(int field) const
{
    if (field == kLocalNotificationRepeatCalendar)
    {
        // Without a notification or a repeat calendar: the current calendar.
        const char* identifier = m_Notification != nullptr && m_Notification->repeatCalendar.present
                                     ? m_Notification->repeatCalendar.text.c_str()
                                     : NSCalendarCurrentIdentifier();
        const int index = FindNotificationCalendarIndex(identifier);
        return index >= 0 ? index : 0;
    }
    if (m_Notification == nullptr)
        return 0;
    switch (field)
    {
    case kLocalNotificationRepeatInterval: return m_Notification->repeatInterval;
    case kLocalNotificationHasAction: return m_Notification->hasAction ? 1 : 0;
    case kLocalNotificationBadgeNumber: return m_Notification->applicationIconBadgeNumber;
    default: return 0;
    }
}

void LocalNotificationHandle::SetNumber(int field, int value)
{
    if (m_Notification == nullptr)
        return;
    switch (field)
    {
    case kLocalNotificationRepeatInterval: m_Notification->repeatInterval = value; break;
    case kLocalNotificationHasAction: m_Notification->hasAction = value != 0; break;
    case kLocalNotificationBadgeNumber: m_Notification->applicationIconBadgeNumber = value; break;
    case kLocalNotificationRepeatCalendar:
    {
        // Outside the table, or a row this system lacks: nothing changes.
        const char* identifier = GetNotificationCalendarIdentifier(value);
        if (identifier != nullptr)
            m_Notification->repeatCalendar.Set(identifier);
        break;
    }
    default: break;
    }
}

// --- Remote notification records ---------------------------------------------------------

RemoteNotificationData* RemoteNotificationData::FromPayload(const PlistValue& payload)
{
    RemoteNotificationData* record = new RemoteNotificationData();
    if (payload.kind != PlistValue::kDictionary)
        return record;
    if (const PlistValue* aps = payload.Find("aps"))
    {
        const PlistValue* alert = aps->Find("alert");
        if (alert != nullptr && alert->kind == PlistValue::kDictionary)
        {
            record->alertBody = PayloadText(alert->Find("body"));
            record->hasAction = PayloadBool(alert->Find("show-view"), true);
        }
        else
        {
            record->alertBody = PayloadText(alert);
        }
        record->badgeNumber = PayloadInt(aps->Find("badge"));
        record->soundName = PayloadText(aps->Find("sound"));
    }
    for (const auto& entry : payload.entries)
    {
        if (entry.first == "aps")
            continue;
        if (record->userInfo == nullptr)
            record->userInfo.reset(new PlistValue(PlistValue::kDictionary));
        record->userInfo->entries.emplace_back(entry.first, entry.second->Clone());
    }
    return record;
}

RemoteNotificationData* RemoteNotificationData::Copy(const RemoteNotificationData& other)
{
    RemoteNotificationData* record = new RemoteNotificationData();
    record->alertBody = other.alertBody;
    record->hasAction = other.hasAction;
    record->badgeNumber = other.badgeNumber;
    record->soundName = other.soundName;
    if (other.userInfo != nullptr)
        record->userInfo = other.userInfo->Clone();
    return record;
}

void RemoteNotificationData::Destroy(RemoteNotificationData* record)
{
    delete record;
}

// --- Calendar table --------------------------------------------------------------------------

const char* GetNotificationCalendarIdentifier(int index)
{
    if (index < 0 || index >= kNotificationCalendarCount)
        return nullptr;
    return GetNotificationCalendarTable().identifiers[index];
}

int FindNotificationCalendarIndex(const char* identifier)
{
    if (identifier == nullptr)
        return -1;
    const NotificationCalendarTable& table = GetNotificationCalendarTable();
    for (int i = 0; i < table.count; ++i)
    {
        if (strcmp(table.identifiers[i], identifier) == 0)
            return i;
    }
    return -1;
}

// --- Registration ------------------------------------------------------------------------------

void SetRemoteNotificationDeviceToken(const std::vector<uint8_t>& token)
{
    RemoteRegistrationState& state = GetRemoteRegistration();
    state.hasToken = true;
    state.token = token;
}

void SetRemoteNotificationRegistrationError(const char* description)
{
    GetRemoteRegistration().error = description != nullptr && description[0] != '\0' ? description : "unknown error";
}

void ClearRemoteNotificationRegistration()
{
    RemoteRegistrationState& state = GetRemoteRegistration();
    state.hasToken = false;
    state.token.clear();
    state.error.clear();
}

bool GetRemoteNotificationDeviceToken(std::vector<uint8_t>& out)
{
    const RemoteRegistrationState& state = GetRemoteRegistration();
    if (!state.hasToken)
        return false;
    out = state.token;
    return true;
}

bool GetRemoteNotificationRegistrationError(EngineString& out)
{
    const RemoteRegistrationState& state = GetRemoteRegistration();
    if (state.error.empty())
        return false;
    out = state.error;
    return true;
}

// --- The application's scheduler and registration ----------------------------------------------

void ScheduleLocalNotification(const LocalNotificationHandle& handle)
{
    UIApplication* application = UIApplication::SharedApplication();
    if (application != nullptr && handle.Get() != nullptr)
        application->ScheduleLocalNotification(*handle.Get());
}

void PresentLocalNotificationNow(const LocalNotificationHandle& handle)
{
    UIApplication* application = UIApplication::SharedApplication();
    if (application != nullptr && handle.Get() != nullptr)
        application->PresentLocalNotificationNow(*handle.Get());
}

void CancelLocalNotification(const LocalNotificationHandle& handle)
{
    UIApplication* application = UIApplication::SharedApplication();
    if (application != nullptr && handle.Get() != nullptr)
        application->CancelLocalNotification(*handle.Get());
}

void CancelAllLocalNotifications()
{
    UIApplication* application = UIApplication::SharedApplication();
    if (application != nullptr && application->AnswersScheduledLocalNotifications())
        application->CancelAllLocalNotifications();
}

void CopyScheduledLocalNotifications(std::vector<LocalNotificationHandle*>& out)
{
    UIApplication* application = UIApplication::SharedApplication();
    if (application == nullptr || !application->AnswersScheduledLocalNotifications())
        return;
    for (const UILocalNotification& scheduled : application->GetScheduledLocalNotifications())
        out.push_back(LocalNotificationHandle::Wrap(std::unique_ptr<UILocalNotification>(new UILocalNotification(scheduled))));
}

void RegisterForNotifications(int types, bool registerForRemote)
{
    UIApplication* application = UIApplication::SharedApplication();
    if (application == nullptr)
        return;
    const bool newer = application->AnswersRegisterForRemoteNotifications();
    if (newer)
        application->RegisterUserNotificationSettings(types);
    if (!registerForRemote)
        return;
    ClearRemoteNotificationRegistration();
    if (newer)
        application->RequestRemoteNotifications();
    else
        application->RequestRemoteNotificationTypes(types);
}

void UnregisterForRemoteNotifications()
{
    ClearRemoteNotificationRegistration();
    if (UIApplication* application = UIApplication::SharedApplication())
        application->UnregisterForRemoteNotifications();
}

int GetEnabledNotificationTypes()
{
    UIApplication* application = UIApplication::SharedApplication();
    if (application == nullptr)
        return 0;
    return application->AnswersRegisterForRemoteNotifications() ? application->GetCurrentUserNotificationTypes()
                                                                 : application->GetEnabledRemoteNotificationTypes();
}
