// Internal calls of OrvixEngine.iOS.LocalNotification, RemoteNotification and
// NotificationServices. A managed notification keeps its native handle (or
// record) in its field "notificationWrapper"; each owns its own copy. A zero
// field answers empty values. Destroy may run on the finalizer thread: it
// only frees memory.

#include <cstdint>
#include <cstring>
#include <vector>

#include "Runtime/Core/Services/NotificationServices.h"
#include "Runtime/ScriptBindings/BindingVocabulary.h"
#include "Runtime/Mono/Interop/NativeHandleObjects.h"
#include "Runtime/Scene/Scripting/ScriptingHelpers.h"

namespace
{
constexpr char kNotificationWrapperField[] = "notificationWrapper";
using ScriptingLocalNotification =
    ScriptingFieldRecordRef<ManagedClass::LocalNotification, LocalNotificationHandle, kNotificationWrapperField>;
using ScriptingRemoteNotification =
    ScriptingFieldRecordRef<ManagedClass::RemoteNotification, RemoteNotificationData, kNotificationWrapperField>;

// A new managed notification (no constructor runs) over the native copy;
// the copy is freed when no object can be made.
ScriptingObjectPtr NewNotificationObject(const char* className, void* native)
{
    ScriptingClassPtr klass = GetOrvixEngineClassInNamespace(className, "OrvixEngine.iOS", false);
    ScriptingObjectPtr object = klass != nullptr ? ScriptingObjectNew(klass) : nullptr;
    void** slot = GetScriptingObjectPointerField(object, kNotificationWrapperField);
    if (slot == nullptr)
        return nullptr;
    *slot = native;
    return object;
}

ScriptingObjectPtr NewLocalNotificationObject(LocalNotificationHandle* handle)
{
    ScriptingObjectPtr object = NewNotificationObject("LocalNotification", handle);
    if (object == nullptr)
        GetNotificationServices().DestroyLocalNotification(handle);
    return object;
}

ScriptingStringPtr OptionalTextToScripting(bool present, const EngineString& text)
{
    return present ? ScriptingStringFromEngineString(text) : nullptr;
}

ScriptingStringPtr LocalText(ScriptingLocalNotification self, int field)
{
    ORVIX_ICALL_GUARD_BEGIN
    LocalNotificationHandle* handle = self.NativeRecord();
    EngineString text;
    return OptionalTextToScripting(handle != nullptr && GetNotificationServices().GetLocalNotificationText(handle, field, text),
                                   text);
    ORVIX_ICALL_GUARD_END
    return nullptr;
}

void SetLocalText(ScriptingLocalNotification self, int field, ScriptingStringPtr value)
{
    ORVIX_ICALL_GUARD_BEGIN
    LocalNotificationHandle* handle = self.NativeRecord();
    if (handle == nullptr)
        return;
    const EngineString text = ScriptingStringToUtf8(value);
    GetNotificationServices().SetLocalNotificationText(handle, field, value != nullptr ? text.c_str() : nullptr);
    ORVIX_ICALL_GUARD_END
}

int LocalNumber(ScriptingLocalNotification self, int field)
{
    LocalNotificationHandle* handle = self.NativeRecord();
    return handle != nullptr ? GetNotificationServices().GetLocalNotificationNumber(handle, field) : 0;
}

void SetLocalNumber(ScriptingLocalNotification self, int field, int value)
{
    if (LocalNotificationHandle* handle = self.NativeRecord())
        GetNotificationServices().SetLocalNotificationNumber(handle, field, value);
}

// The scheduling calls raise for a null notification.
LocalNotificationHandle* ArgumentHandleOrRaise(ScriptingLocalNotification notification)
{
    if (ThrowIfNullPointer(notification) == nullptr)
        return nullptr;
    return notification.NativeRecord();
}
}

// --- OrvixEngine.iOS.LocalNotification -------------------------------------------------

void LocalNotification_CUSTOM_InitWrapper(ScriptingLocalNotification self)
{
    void** slot = self.Slot();
    if (slot != nullptr)
        *slot = GetNotificationServices().CreateLocalNotification();
}

void LocalNotification_CUSTOM_Destroy(ScriptingLocalNotification self)
{
    void** slot = self.Slot();
    if (slot == nullptr || *slot == nullptr)
        return;
    GetNotificationServices().DestroyLocalNotification(static_cast<LocalNotificationHandle*>(*slot));
    *slot = nullptr;
}

double LocalNotification_CUSTOM_GetFireDate(ScriptingLocalNotification self)
{
    LocalNotificationHandle* handle = self.NativeRecord();
    return handle != nullptr ? GetNotificationServices().GetFireDate(handle) : 0.0;
}

void LocalNotification_CUSTOM_SetFireDate(ScriptingLocalNotification self, double seconds)
{
    if (LocalNotificationHandle* handle = self.NativeRecord())
        GetNotificationServices().SetFireDate(handle, seconds);
}

ScriptingStringPtr LocalNotification_Get_Custom_PropTimeZone(ScriptingLocalNotification self)
{
    return LocalText(self, kLocalNotificationTimeZone);
}

void LocalNotification_Set_Custom_PropTimeZone(ScriptingLocalNotification self, ScriptingStringPtr value)
{
    SetLocalText(self, kLocalNotificationTimeZone, value);
}

ScriptingStringPtr LocalNotification_Get_Custom_PropAlertBody(ScriptingLocalNotification self)
{
    return LocalText(self, kLocalNotificationAlertBody);
}

void LocalNotification_Set_Custom_PropAlertBody(ScriptingLocalNotification self, ScriptingStringPtr value)
{
    SetLocalText(self, kLocalNotificationAlertBody, value);
}

ScriptingStringPtr LocalNotification_Get_Custom_PropAlertAction(ScriptingLocalNotification self)
{
    return LocalText(self, kLocalNotificationAlertAction);
}

void LocalNotification_Set_Custom_PropAlertAction(ScriptingLocalNotification self, ScriptingStringPtr value)
{
    SetLocalText(self, kLocalNotificationAlertAction, value);
}

ScriptingStringPtr LocalNotification_Get_Custom_PropAlertLaunchImage(ScriptingLocalNotification self)
{
    return LocalText(self, kLocalNotificationAlertLaunchImage);
}

void LocalNotification_Set_Custom_PropAlertLaunchImage(ScriptingLocalNotification self, ScriptingStringPtr value)
{
    SetLocalText(self, kLocalNotificationAlertLaunchImage, value);
}

ScriptingStringPtr LocalNotification_Get_Custom_PropSoundName(ScriptingLocalNotification self)
{
    return LocalText(self, kLocalNotificationSoundName);
}

void LocalNotification_Set_Custom_PropSoundName(ScriptingLocalNotification self, ScriptingStringPtr value)
{
    SetLocalText(self, kLocalNotificationSoundName, value);
}

ScriptingEnum<ManagedEnum::CalendarUnit> LocalNotification_Get_Custom_PropRepeatInterval(ScriptingLocalNotification self)
{
    return static_cast<ScriptingEnum<ManagedEnum::CalendarUnit>>(LocalNumber(self, kLocalNotificationRepeatInterval));
}

void LocalNotification_Set_Custom_PropRepeatInterval(ScriptingLocalNotification self, ScriptingEnum<ManagedEnum::CalendarUnit> value)
{
    SetLocalNumber(self, kLocalNotificationRepeatInterval, static_cast<int>(value));
}

ScriptingEnum<ManagedEnum::CalendarIdentifier> LocalNotification_Get_Custom_PropRepeatCalendar(ScriptingLocalNotification self)
{
    return static_cast<ScriptingEnum<ManagedEnum::CalendarIdentifier>>(LocalNumber(self, kLocalNotificationRepeatCalendar));
}

void LocalNotification_Set_Custom_PropRepeatCalendar(ScriptingLocalNotification self, ScriptingEnum<ManagedEnum::CalendarIdentifier> value)
{
    SetLocalNumber(self, kLocalNotificationRepeatCalendar, static_cast<int>(value));
}

bool LocalNotification_Get_Custom_PropHasAction(ScriptingLocalNotification self)
{
    return static_cast<bool>(LocalNumber(self, kLocalNotificationHasAction));
}

void LocalNotification_Set_Custom_PropHasAction(ScriptingLocalNotification self, bool value)
{
    SetLocalNumber(self, kLocalNotificationHasAction, static_cast<int>(value));
}

int LocalNotification_Get_Custom_PropApplicationIconBadgeNumber(ScriptingLocalNotification self)
{
    return static_cast<int>(LocalNumber(self, kLocalNotificationBadgeNumber));
}

void LocalNotification_Set_Custom_PropApplicationIconBadgeNumber(ScriptingLocalNotification self, int value)
{
    SetLocalNumber(self, kLocalNotificationBadgeNumber, static_cast<int>(value));
}

ScriptingStringPtr LocalNotification_Get_Custom_PropDefaultSoundName()
{
    ORVIX_ICALL_GUARD_BEGIN
    EngineString name;
    return OptionalTextToScripting(GetNotificationServices().GetDefaultSoundName(name), name);
    ORVIX_ICALL_GUARD_END
    return nullptr;
}

ScriptingRef<ManagedClass::IDictionary> LocalNotification_Get_Custom_PropUserInfo(ScriptingLocalNotification self)
{
    ORVIX_ICALL_GUARD_BEGIN
    LocalNotificationHandle* handle = self.NativeRecord();
    return handle != nullptr ? GetNotificationServices().GetLocalNotificationUserInfo(handle) : nullptr;
    ORVIX_ICALL_GUARD_END
    return nullptr;
}

void LocalNotification_Set_Custom_PropUserInfo(ScriptingLocalNotification self, ScriptingRef<ManagedClass::IDictionary> dictionary)
{
    ORVIX_ICALL_GUARD_BEGIN
    if (LocalNotificationHandle* handle = self.NativeRecord())
        GetNotificationServices().SetLocalNotificationUserInfo(handle, dictionary);
    ORVIX_ICALL_GUARD_END
}

// --- OrvixEngine.iOS.RemoteNotification ---------------------------------------------------

void RemoteNotification_CUSTOM_Destroy(ScriptingRemoteNotification self)
{
    void** slot = self.Slot();
    if (slot == nullptr || *slot == nullptr)
        return;
    GetNotificationServices().DestroyRemoteNotification(static_cast<RemoteNotificationData*>(*slot));
    *slot = nullptr;
}

ScriptingStringPtr RemoteNotification_Get_Custom_PropAlertBody(ScriptingRemoteNotification self)
{
    ORVIX_ICALL_GUARD_BEGIN
    RemoteNotificationData* record = self.NativeRecord();
    return ScriptingStringFromEngineString(
        record != nullptr ? GetNotificationServices().GetRemoteNotificationText(record, kRemoteNotificationAlertBody)
                          : EngineString());
    ORVIX_ICALL_GUARD_END
    return nullptr;
}

ScriptingStringPtr RemoteNotification_Get_Custom_PropSoundName(ScriptingRemoteNotification self)
{
    ORVIX_ICALL_GUARD_BEGIN
    RemoteNotificationData* record = self.NativeRecord();
    return ScriptingStringFromEngineString(
        record != nullptr ? GetNotificationServices().GetRemoteNotificationText(record, kRemoteNotificationSoundName)
                          : EngineString());
    ORVIX_ICALL_GUARD_END
    return nullptr;
}

bool RemoteNotification_Get_Custom_PropHasAction(ScriptingRemoteNotification self)
{
    RemoteNotificationData* record = self.NativeRecord();
    return record == nullptr || GetNotificationServices().GetRemoteNotificationNumber(record, kRemoteNotificationHasAction) != 0;
}

int RemoteNotification_Get_Custom_PropApplicationIconBadgeNumber(ScriptingRemoteNotification self)
{
    RemoteNotificationData* record = self.NativeRecord();
    return record != nullptr ? GetNotificationServices().GetRemoteNotificationNumber(record, kRemoteNotificationBadgeNumber)
                             : 0;
}

ScriptingRef<ManagedClass::IDictionary> RemoteNotification_Get_Custom_PropUserInfo(ScriptingRemoteNotification self)
{
    ORVIX_ICALL_GUARD_BEGIN
    RemoteNotificationData* record = self.NativeRecord();
    return record != nullptr ? GetNotificationServices().GetRemoteNotificationUserInfo(record) : nullptr;
    ORVIX_ICALL_GUARD_END
    return nullptr;
}

// --- OrvixEngine.iOS.NotificationServices ---------------------------------------------------

int NotificationServices_Get_Custom_PropLocalNotificationCount()
{
    return GetNotificationServices().GetReceivedLocalNotificationCount();
}

int NotificationServices_Get_Custom_PropRemoteNotificationCount()
{
    return GetNotificationServices().GetReceivedRemoteNotificationCount();
}

ScriptingRef<ManagedClass::LocalNotification> NotificationServices_CUSTOM_GetLocalNotification(int index)
{
    NotificationServices& services = GetNotificationServices();
    if (index < 0 || index >= services.GetReceivedLocalNotificationCount())
    {
        RaiseOrvixException("Index out of bounds.");
        return nullptr;
    }
    return NewLocalNotificationObject(services.CopyReceivedLocalNotification(index));
}

ScriptingRef<ManagedClass::RemoteNotification> NotificationServices_CUSTOM_GetRemoteNotification(int index)
{
    NotificationServices& services = GetNotificationServices();
    if (index < 0 || index >= services.GetReceivedRemoteNotificationCount())
    {
        RaiseOrvixException("Index out of bounds.");
        return nullptr;
    }
    RemoteNotificationData* record = services.CopyReceivedRemoteNotification(index);
    ScriptingObjectPtr object = NewNotificationObject("RemoteNotification", record);
    if (object == nullptr)
        services.DestroyRemoteNotification(record);
    return object;
}

void NotificationServices_CUSTOM_ScheduleLocalNotification(ScriptingLocalNotification notification)
{
    if (LocalNotificationHandle* handle = ArgumentHandleOrRaise(notification))
        GetNotificationServices().ScheduleLocalNotification(handle);
}

void NotificationServices_CUSTOM_PresentLocalNotificationNow(ScriptingLocalNotification notification)
{
    if (LocalNotificationHandle* handle = ArgumentHandleOrRaise(notification))
        GetNotificationServices().PresentLocalNotificationNow(handle);
}

void NotificationServices_CUSTOM_CancelLocalNotification(ScriptingLocalNotification notification)
{
    if (LocalNotificationHandle* handle = ArgumentHandleOrRaise(notification))
        GetNotificationServices().CancelLocalNotification(handle);
}

void NotificationServices_CUSTOM_CancelAllLocalNotifications()
{
    GetNotificationServices().CancelAllLocalNotifications();
}

ScriptingArrayOf<ManagedClass::LocalNotification> NotificationServices_Get_Custom_PropScheduledLocalNotifications()
{
    ORVIX_ICALL_GUARD_BEGIN
    std::vector<LocalNotificationHandle*> handles;
    GetNotificationServices().CopyScheduledLocalNotifications(handles);
    ScriptingClassPtr klass = GetOrvixEngineClassInNamespace("LocalNotification", "OrvixEngine.iOS", false);
    ScriptingArrayPtr array = klass != nullptr ? ScriptingArrayNew(klass, sizeof(ScriptingObjectPtr), handles.size()) : nullptr;
    for (size_t i = 0; i < handles.size(); ++i)
    {
        if (array == nullptr)
            GetNotificationServices().DestroyLocalNotification(handles[i]);
        else
            ScriptingArraySetObject(array, i, NewLocalNotificationObject(handles[i]));
    }
    return array;
    ORVIX_ICALL_GUARD_END
    return nullptr;
}

void NotificationServices_CUSTOM_ClearLocalNotifications()
{
    GetNotificationServices().ClearReceivedLocalNotifications();
}

void NotificationServices_CUSTOM_ClearRemoteNotifications()
{
    GetNotificationServices().ClearReceivedRemoteNotifications();
}

void NotificationServices_CUSTOM_RegisterForNotifications(ScriptingEnum<ManagedEnum::NotificationType> types, bool registerForRemote)
{
    GetNotificationServices().RegisterForNotifications(types, registerForRemote);
}

void NotificationServices_CUSTOM_UnregisterForRemoteNotifications()
{
    GetNotificationServices().UnregisterForRemoteNotifications();
}

ScriptingEnum<ManagedEnum::NotificationType> NotificationServices_Get_Custom_PropEnabledNotificationTypes()
{
    return GetNotificationServices().GetEnabledNotificationTypes();
}

ScriptingArrayOf<uint8_t> NotificationServices_Get_Custom_PropDeviceToken()
{
    ORVIX_ICALL_GUARD_BEGIN
    std::vector<uint8_t> token;
    if (!GetNotificationServices().GetDeviceToken(token))
        return nullptr;
    ScriptingClassPtr byteClass = ScriptingClassFromName("mscorlib.dll", "System", "Byte");
    ScriptingArrayPtr array = ScriptingArrayNew(byteClass, 1, token.size());
    if (array != nullptr && !token.empty())
        memcpy(GetScriptingArrayElementPtr(array, 0, 1), token.data(), token.size());
    return array;
    ORVIX_ICALL_GUARD_END
    return nullptr;
}

ScriptingStringPtr NotificationServices_Get_Custom_PropRegistrationError()
{
    ORVIX_ICALL_GUARD_BEGIN
    EngineString error;
    return OptionalTextToScripting(GetNotificationServices().GetRegistrationError(error), error);
    ORVIX_ICALL_GUARD_END
    return nullptr;
}

void RegisterInternalCalls_OrvixEngineiOSNotifications()
{
    static const InternalCallEntry kEntries[] = {
        BindInternalCall("OrvixEngine.iOS.LocalNotification::InitWrapper", &LocalNotification_CUSTOM_InitWrapper),
        BindInternalCall("OrvixEngine.iOS.LocalNotification::Destroy", &LocalNotification_CUSTOM_Destroy),
        BindInternalCall("OrvixEngine.iOS.LocalNotification::GetFireDate", &LocalNotification_CUSTOM_GetFireDate),
        BindInternalCall("OrvixEngine.iOS.LocalNotification::SetFireDate", &LocalNotification_CUSTOM_SetFireDate),
        BindInternalCall("OrvixEngine.iOS.LocalNotification::get_timeZone", &LocalNotification_Get_Custom_PropTimeZone),
        BindInternalCall("OrvixEngine.iOS.LocalNotification::set_timeZone", &LocalNotification_Set_Custom_PropTimeZone),
        BindInternalCall("OrvixEngine.iOS.LocalNotification::get_repeatInterval",
                         &LocalNotification_Get_Custom_PropRepeatInterval),
        BindInternalCall("OrvixEngine.iOS.LocalNotification::set_repeatInterval",
                         &LocalNotification_Set_Custom_PropRepeatInterval),
        BindInternalCall("OrvixEngine.iOS.LocalNotification::get_repeatCalendar",
                         &LocalNotification_Get_Custom_PropRepeatCalendar),
        BindInternalCall("OrvixEngine.iOS.LocalNotification::set_repeatCalendar",
                         &LocalNotification_Set_Custom_PropRepeatCalendar),
        BindInternalCall("OrvixEngine.iOS.LocalNotification::get_alertBody",
                         &LocalNotification_Get_Custom_PropAlertBody),
        BindInternalCall("OrvixEngine.iOS.LocalNotification::set_alertBody",
                         &LocalNotification_Set_Custom_PropAlertBody),
        BindInternalCall("OrvixEngine.iOS.LocalNotification::get_alertAction",
                         &LocalNotification_Get_Custom_PropAlertAction),
        BindInternalCall("OrvixEngine.iOS.LocalNotification::set_alertAction",
                         &LocalNotification_Set_Custom_PropAlertAction),
        BindInternalCall("OrvixEngine.iOS.LocalNotification::get_hasAction",
                         &LocalNotification_Get_Custom_PropHasAction),
        BindInternalCall("OrvixEngine.iOS.LocalNotification::set_hasAction",
                         &LocalNotification_Set_Custom_PropHasAction),
        BindInternalCall("OrvixEngine.iOS.LocalNotification::get_alertLaunchImage",
                         &LocalNotification_Get_Custom_PropAlertLaunchImage),
        BindInternalCall("OrvixEngine.iOS.LocalNotification::set_alertLaunchImage",
                         &LocalNotification_Set_Custom_PropAlertLaunchImage),
        BindInternalCall("OrvixEngine.iOS.LocalNotification::get_applicationIconBadgeNumber",
                         &LocalNotification_Get_Custom_PropApplicationIconBadgeNumber),
        BindInternalCall("OrvixEngine.iOS.LocalNotification::set_applicationIconBadgeNumber",
                         &LocalNotification_Set_Custom_PropApplicationIconBadgeNumber),
        BindInternalCall("OrvixEngine.iOS.LocalNotification::get_soundName",
                         &LocalNotification_Get_Custom_PropSoundName),
        BindInternalCall("OrvixEngine.iOS.LocalNotification::set_soundName",
                         &LocalNotification_Set_Custom_PropSoundName),
        BindInternalCall("OrvixEngine.iOS.LocalNotification::get_defaultSoundName",
                         &LocalNotification_Get_Custom_PropDefaultSoundName),
        BindInternalCall("OrvixEngine.iOS.LocalNotification::get_userInfo", &LocalNotification_Get_Custom_PropUserInfo),
        BindInternalCall("OrvixEngine.iOS.LocalNotification::set_userInfo", &LocalNotification_Set_Custom_PropUserInfo),
        BindInternalCall("OrvixEngine.iOS.RemoteNotification::get_alertBody",
                         &RemoteNotification_Get_Custom_PropAlertBody),
        BindInternalCall("OrvixEngine.iOS.RemoteNotification::get_hasAction",
                         &RemoteNotification_Get_Custom_PropHasAction),
        BindInternalCall("OrvixEngine.iOS.RemoteNotification::get_applicationIconBadgeNumber",
                         &RemoteNotification_Get_Custom_PropApplicationIconBadgeNumber),
        BindInternalCall("OrvixEngine.iOS.RemoteNotification::get_soundName",
                         &RemoteNotification_Get_Custom_PropSoundName),
        BindInternalCall("OrvixEngine.iOS.RemoteNotification::get_userInfo",
                         &RemoteNotification_Get_Custom_PropUserInfo),
        BindInternalCall("OrvixEngine.iOS.RemoteNotification::Destroy", &RemoteNotification_CUSTOM_Destroy),
        BindInternalCall("OrvixEngine.iOS.NotificationServices::get_localNotificationCount",
                         &NotificationServices_Get_Custom_PropLocalNotificationCount),
        BindInternalCall("OrvixEngine.iOS.NotificationServices::GetLocalNotification",
                         &NotificationServices_CUSTOM_GetLocalNotification),
        BindInternalCall("OrvixEngine.iOS.NotificationServices::ScheduleLocalNotification",
                         &NotificationServices_CUSTOM_ScheduleLocalNotification),
        BindInternalCall("OrvixEngine.iOS.NotificationServices::PresentLocalNotificationNow",
                         &NotificationServices_CUSTOM_PresentLocalNotificationNow),
        BindInternalCall("OrvixEngine.iOS.NotificationServices::CancelLocalNotification",
                         &NotificationServices_CUSTOM_CancelLocalNotification),
        BindInternalCall("OrvixEngine.iOS.NotificationServices::CancelAllLocalNotifications",
                         &NotificationServices_CUSTOM_CancelAllLocalNotifications),
        BindInternalCall("OrvixEngine.iOS.NotificationServices::get_scheduledLocalNotifications",
                         &NotificationServices_Get_Custom_PropScheduledLocalNotifications),
        BindInternalCall("OrvixEngine.iOS.NotificationServices::get_remoteNotificationCount",
                         &NotificationServices_Get_Custom_PropRemoteNotificationCount),
        BindInternalCall("OrvixEngine.iOS.NotificationServices::GetRemoteNotification",
                         &NotificationServices_CUSTOM_GetRemoteNotification),
        BindInternalCall("OrvixEngine.iOS.NotificationServices::ClearLocalNotifications",
                         &NotificationServices_CUSTOM_ClearLocalNotifications),
        BindInternalCall("OrvixEngine.iOS.NotificationServices::ClearRemoteNotifications",
                         &NotificationServices_CUSTOM_ClearRemoteNotifications),
        BindInternalCall("OrvixEngine.iOS.NotificationServices::RegisterForNotifications",
                         &NotificationServices_CUSTOM_RegisterForNotifications),
        BindInternalCall("OrvixEngine.iOS.NotificationServices::UnregisterForRemoteNotifications",
                         &NotificationServices_CUSTOM_UnregisterForRemoteNotifications),
        BindInternalCall("OrvixEngine.iOS.NotificationServices::get_enabledNotificationTypes",
                         &NotificationServices_Get_Custom_PropEnabledNotificationTypes),
        BindInternalCall("OrvixEngine.iOS.NotificationServices::get_deviceToken",
                         &NotificationServices_Get_Custom_PropDeviceToken),
        BindInternalCall("OrvixEngine.iOS.NotificationServices::get_registrationError",
                         &NotificationServices_Get_Custom_PropRegistrationError),
    };
    RegisterInternalCalls(kEntries, sizeof(kEntries) / sizeof(kEntries[0]));
}
