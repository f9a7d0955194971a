#pragma once
#include <cstdint>
#include <vector>
#include "Runtime/Core/Startup/EngineService.h"
#include "Runtime/Core/Utilities/Strings/EngineString.h"

typedef struct _MonoObject* ScriptingObjectPtr;
class LocalNotificationHandle;
struct RemoteNotificationData;

// What the scripts' notification classes ask of the platform layer: local
// notifications (a handle each, owned by its managed object), the received
// local and remote notifications, and the remote registration. Until the
// shell installs its implementation there are no notifications: handles are
// null and every answer is empty. Main thread.

// Optional texts of a local notification.
enum LocalNotificationTextField
{
    kLocalNotificationTimeZone = 0,
    kLocalNotificationAlertBody,
    kLocalNotificationAlertAction,
    kLocalNotificationAlertLaunchImage,
    kLocalNotificationSoundName
};

// Numbers and flags of a local notification.
enum LocalNotificationNumberField
{
    kLocalNotificationRepeatInterval = 0,
    kLocalNotificationRepeatCalendar, // an index of the calendar table
    kLocalNotificationHasAction,      // 0 or 1
    kLocalNotificationBadgeNumber
};

// Fields of a received remote notification.
enum RemoteNotificationField
{
    kRemoteNotificationAlertBody = 0, // text
    kRemoteNotificationSoundName,     // text
    kRemoteNotificationHasAction,     // 0 or 1
    kRemoteNotificationBadgeNumber
};

class NotificationServices
{
public:
    virtual ~NotificationServices() {}

    // --- Local notifications -------------------------------------------------------------
    // A handle with a new notification (empty when the platform has none); the caller owns it.
    virtual LocalNotificationHandle* CreateLocalNotification() { return nullptr; }
    virtual void DestroyLocalNotification(LocalNotificationHandle* /*handle*/) {}
    // Seconds since 2001-01-01 00:00:00 UTC; 0 without a notification or date.
    virtual double GetFireDate(LocalNotificationHandle* /*handle*/) { return 0.0; }
    virtual void SetFireDate(LocalNotificationHandle* /*handle*/, double /*seconds*/) {}
    // False when the text is absent; null sets it absent.
    [[nodiscard]] virtual bool GetLocalNotificationText(LocalNotificationHandle* /*handle*/, int /*field*/, EngineString& /*out*/)
    {
        return false;
    }
    virtual void SetLocalNotificationText(LocalNotificationHandle* /*handle*/, int /*field*/, const char* /*text*/) {}
    virtual int GetLocalNotificationNumber(LocalNotificationHandle* /*handle*/, int /*field*/) { return 0; }
    virtual void SetLocalNotificationNumber(LocalNotificationHandle* /*handle*/, int /*field*/, int /*value*/) {}
    [[nodiscard]] virtual bool GetDefaultSoundName(EngineString& /*out*/) { return false; }
    // A new managed hash table (null without a notification); setting
    // converts any managed dictionary and raises "Invalid key/value type."
    // for what cannot be converted.
    virtual ScriptingObjectPtr GetLocalNotificationUserInfo(LocalNotificationHandle* /*handle*/) { return nullptr; }
    virtual void SetLocalNotificationUserInfo(LocalNotificationHandle* /*handle*/, ScriptingObjectPtr /*dictionary*/) {}

    virtual void ScheduleLocalNotification(LocalNotificationHandle* /*handle*/) {}
    virtual void PresentLocalNotificationNow(LocalNotificationHandle* /*handle*/) {}
    virtual void CancelLocalNotification(LocalNotificationHandle* /*handle*/) {}
    virtual void CancelAllLocalNotifications() {}
    // New handles over copies of the scheduled ones; the caller owns them.
    virtual void CopyScheduledLocalNotifications(std::vector<LocalNotificationHandle*>& /*out*/) {}

    // --- Remote notifications ------------------------------------------------------------
    virtual void DestroyRemoteNotification(RemoteNotificationData* /*record*/) {}
    virtual EngineString GetRemoteNotificationText(RemoteNotificationData* /*record*/, int /*field*/)
    {
        return EngineString();
    }
    virtual int GetRemoteNotificationNumber(RemoteNotificationData* /*record*/, int /*field*/) { return 0; }
    // A new managed hash table; empty when the payload had nothing besides "aps".
    virtual ScriptingObjectPtr GetRemoteNotificationUserInfo(RemoteNotificationData* /*record*/) { return nullptr; }

    // --- Received notifications (copies; the caller owns them; no index check) ---------------
    virtual int GetReceivedLocalNotificationCount() { return 0; }
    virtual LocalNotificationHandle* CopyReceivedLocalNotification(int /*index*/) { return nullptr; }
    virtual int GetReceivedRemoteNotificationCount() { return 0; }
    virtual RemoteNotificationData* CopyReceivedRemoteNotification(int /*index*/) { return nullptr; }
    virtual void ClearReceivedLocalNotifications() {}
    virtual void ClearReceivedRemoteNotifications() {}

    // --- Registration ------------------------------------------------------------------------
    virtual void RegisterForNotifications(int /*types*/, bool /*registerForRemote*/) {}
    virtual void UnregisterForRemoteNotifications() {}
    virtual int GetEnabledNotificationTypes() { return 0; }
    // False when there is no token / no error.
    [[nodiscard]] virtual bool GetDeviceToken(std::vector<uint8_t>& /*out*/) { return false; }
    [[nodiscard]] virtual bool GetRegistrationError(EngineString& /*out*/) { return false; }
};

EngineServiceSlot<NotificationServices>& GetNotificationServicesSlot();
inline NotificationServices& GetNotificationServices()
{
    return GetNotificationServicesSlot().Get();
}
