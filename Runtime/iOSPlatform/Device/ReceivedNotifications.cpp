/*
 * Keeps arrived notifications in two process-wide lists, one of local handles and one of parsed
 * remote records. Adding appends an object the list owns, reading copies one by index and clearing
 * destroys them, so no pointer held here is handed out. The device token and the registration
 * error touch neither list; they go straight on to the registration's own functions.
 */
#include "Runtime/iOSPlatform/Device/ReceivedNotifications.h"

#include <memory>

#include "Runtime/iOSPlatform/Device/Notifications.h"

namespace
{
// Owns its entries: what the scripts never cleared goes with the process.
struct ReceivedNotificationLists
{
    std::vector<LocalNotificationHandle*> local;
    std::vector<RemoteNotificationData*> remote;

    ~ReceivedNotificationLists()
    {
        for (LocalNotificationHandle* handle : local)
            LocalNotificationHandle::Destroy(handle);
        for (RemoteNotificationData* record : remote)
            RemoteNotificationData::Destroy(record);
    }
};

// Built by the first call; its destructor runs at normal process exit.
ReceivedNotificationLists& GetReceivedNotificationLists()
{
    static ReceivedNotificationLists s_Lists;
    return s_Lists;
}
}

void AddReceivedLocalNotificationEntry(const UILocalNotification& notification)
{
    GetReceivedNotificationLists().local.push_back(
        LocalNotificationHandle::Wrap(std::unique_ptr<UILocalNotification>(new UILocalNotification(notification))));
}

void AddReceivedRemoteNotificationEntry(const PlistValue& payload)
{
    GetReceivedNotificationLists().remote.push_back(RemoteNotificationData::FromPayload(payload));
}

void StoreDeviceTokenEntry(const std::vector<uint8_t>& token)
{
    SetRemoteNotificationDeviceToken(token);
}

void StoreRegistrationErrorEntry(const char* description)
{
    SetRemoteNotificationRegistrationError(description);
}

int GetReceivedLocalNotificationCount()
{
    return static_cast<int>(GetReceivedNotificationLists().local.size());
}

int GetReceivedRemoteNotificationCount()
{
    return static_cast<int>(GetReceivedNotificationLists().remote.size());
}

LocalNotificationHandle* CopyReceivedLocalNotification(int index)
{
    // The index must lie between 0 and the count minus 1; a negative one becomes a huge size_t.
    return LocalNotificationHandle::Copy(*GetReceivedNotificationLists().local[static_cast<size_t>(index)]);
}

RemoteNotificationData* CopyReceivedRemoteNotification(int index)
{
    return RemoteNotificationData::Copy(*GetReceivedNotificationLists().remote[static_cast<size_t>(index)]);
}

void ClearReceivedLocalNotifications()
{
    std::vector<LocalNotificationHandle*>& local = GetReceivedNotificationLists().local;
    // The vector holds raw pointers, so clear() alone would free nothing, and entries left in
    // after Destroy would be destroyed again at exit.
    for (LocalNotificationHandle* handle : local)
        LocalNotificationHandle::Destroy(handle);
    local.clear();
}

void ClearReceivedRemoteNotifications()
{
    std::vector<RemoteNotificationData*>& remote = GetReceivedNotificationLists().remote;
    for (RemoteNotificationData* record : remote)
        RemoteNotificationData::Destroy(record);
    remote.clear();
}
