#pragma once
#include <cstdint>
#include <vector>

class LocalNotificationHandle;
class PlistValue;
class UILocalNotification;
struct RemoteNotificationData;

// The notifications that reached the application, kept in arrival order
// until a script clears them. Every read hands out an independent copy.
// Main thread.

// Append a copy (of the notification / of the payload dictionary, parsed).
void AddReceivedLocalNotificationEntry(const UILocalNotification& notification);
void AddReceivedRemoteNotificationEntry(const PlistValue& payload);
// The registration's answers, kept for the scripts.
void StoreDeviceTokenEntry(const std::vector<uint8_t>& token);
// The error's description; null: "unknown error".
void StoreRegistrationErrorEntry(const char* description);

int GetReceivedLocalNotificationCount();
int GetReceivedRemoteNotificationCount();
// New copies the caller owns; the index is not checked (callers check it).
LocalNotificationHandle* CopyReceivedLocalNotification(int index);
RemoteNotificationData* CopyReceivedRemoteNotification(int index);
void ClearReceivedLocalNotifications();
void ClearReceivedRemoteNotifications();
