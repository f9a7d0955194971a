#pragma once
#include <cstdint>
#include <memory>
#include <vector>
#include "Platform/UIKit/Application/UILocalNotification.h"
#include "Runtime/Core/Utilities/Strings/EngineString.h"

// The native side of the scripts' notification classes: a handle around one
// local notification, the parsed record of a remote notification, the remote
// registration's token and error, and the calendar table scripts index.
// Main thread.

// One local notification owned by one managed object (or by a received
// list). Without the platform's notification class the handle holds none:
// getters answer 0, false or absent and setters do nothing.
class LocalNotificationHandle
{
public:
    // A fresh notification when the class is available.
    static LocalNotificationHandle* Create();
    // Takes the notification over.
    static LocalNotificationHandle* Wrap(std::unique_ptr<UILocalNotification> notification);
    // A handle over a copy of the other's notification.
    static LocalNotificationHandle* Copy(const LocalNotificationHandle& other);
    static void Destroy(LocalNotificationHandle* handle);

    UILocalNotification* Get() const { return m_Notification.get(); }

    double GetFireDate() const;
    void SetFireDate(double seconds);
    // Unknown zone names (and any that could name a file outside the zone
    // database) clear the time zone and are reported.
    bool GetText(int field, EngineString& out) const;
    void SetText(int field, const char* text);
    int GetNumber(int field) const;
    void SetNumber(int field, int value);

private:
    explicit LocalNotificationHandle(std::unique_ptr<UILocalNotification> notification)
        : m_Notification(std::move(notification)) {}
    std::unique_ptr<UILocalNotification> m_Notification; // may be null
};

// One received remote notification, parsed from its payload dictionary.
struct RemoteNotificationData
{
    EngineString alertBody;            // "aps" "alert" (its "body" when a dictionary)
    bool hasAction = true;             // "aps" "alert" "show-view", only when "alert" is a dictionary
    int badgeNumber = 0;               // "aps" "badge"
    EngineString soundName;            // "aps" "sound"
    std::unique_ptr<PlistValue> userInfo; // every top-level entry but "aps"; null when there is none

    static RemoteNotificationData* FromPayload(const PlistValue& payload);
    static RemoteNotificationData* Copy(const RemoteNotificationData& other);
    static void Destroy(RemoteNotificationData* record);
};

// --- Calendar table ------------------------------------------------------------------
enum { kNotificationCalendarCount = 11 };
// The identifier of a table index; null for an index outside the table or
// a row the running system version does not have (7-10 before "4.0").
const char* GetNotificationCalendarIdentifier(int index);
// The index of an identifier; -1 when it is not in the table.
int FindNotificationCalendarIndex(const char* identifier);

// --- Registration --------------------------------------------------------------------
// Keeps a copy of the token (replacing the previous one).
void SetRemoteNotificationDeviceToken(const std::vector<uint8_t>& token);
// Keeps the error's description, or "unknown error" for null or an empty one.
void SetRemoteNotificationRegistrationError(const char* description);
void ClearRemoteNotificationRegistration();
bool GetRemoteNotificationDeviceToken(std::vector<uint8_t>& out);
bool GetRemoteNotificationRegistrationError(EngineString& out);

// The application's scheduler and registration, on the shared application
// (nothing without one).
void ScheduleLocalNotification(const LocalNotificationHandle& handle);
void PresentLocalNotificationNow(const LocalNotificationHandle& handle);
void CancelLocalNotification(const LocalNotificationHandle& handle);
void CancelAllLocalNotifications();
void CopyScheduledLocalNotifications(std::vector<LocalNotificationHandle*>& out);
void RegisterForNotifications(int types, bool registerForRemote);
void UnregisterForRemoteNotifications();
int GetEnabledNotificationTypes();
