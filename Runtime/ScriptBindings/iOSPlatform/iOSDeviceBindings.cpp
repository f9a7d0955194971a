// Internal calls of OrvixEngine.iOS.Device: glue over the platform layer's
// device answers. What the platform cannot give is "", except the advertising
// identifier, which scripts test against null.

#include "Runtime/Core/Utilities/Environment/PlatformServices.h"
#include "Runtime/ScriptBindings/BindingVocabulary.h"
#include "Runtime/Scene/Scripting/ScriptingHelpers.h"

ScriptingEnum<ManagedEnum::DeviceGenerationCode> Device_Get_Custom_PropGeneration()
{
    return GetPlatformShellServices().GetDeviceGeneration();
}

ScriptingStringPtr Device_Get_Custom_PropSystemVersion()
{
    ORVIX_ICALL_GUARD_BEGIN
    return ScriptingStringFromEngineString(GetPlatformShellServices().GetSystemVersion());
    ORVIX_ICALL_GUARD_END
    return nullptr;
}

ScriptingStringPtr Device_Get_Custom_PropVendorIdentifier()
{
    ORVIX_ICALL_GUARD_BEGIN
    return ScriptingStringFromEngineString(GetPlatformShellServices().GetVendorIdentifier());
    ORVIX_ICALL_GUARD_END
    return nullptr;
}

ScriptingStringPtr Device_Get_Custom_PropAdvertisingIdentifier()
{
    ORVIX_ICALL_GUARD_BEGIN
    const EngineString identifier = GetPlatformShellServices().GetAdvertisingIdentifier();
    return identifier.empty() ? nullptr : ScriptingStringFromEngineString(identifier);
    ORVIX_ICALL_GUARD_END
    return nullptr;
}

bool Device_Get_Custom_PropAdvertisingTrackingEnabled()
{
    return GetPlatformShellServices().IsAdvertisingTrackingEnabled();
}

void Device_CUSTOM_SetNoBackupFlag(ScriptingStringPtr path)
{
    ORVIX_ICALL_GUARD_BEGIN
    GetPlatformShellServices().SetExcludedFromBackup(ICallStringToCpp(path).c_str(), true);
    ORVIX_ICALL_GUARD_END
}

void Device_CUSTOM_ResetNoBackupFlag(ScriptingStringPtr path)
{
    ORVIX_ICALL_GUARD_BEGIN
    GetPlatformShellServices().SetExcludedFromBackup(ICallStringToCpp(path).c_str(), false);
    ORVIX_ICALL_GUARD_END
}

void RegisterInternalCalls_OrvixEngineiOSDevice()
{
    static const InternalCallEntry kEntries[] = {
        BindInternalCall("OrvixEngine.iOS.Device::get_generation", &Device_Get_Custom_PropGeneration),
        BindInternalCall("OrvixEngine.iOS.Device::get_systemVersion", &Device_Get_Custom_PropSystemVersion),
        BindInternalCall("OrvixEngine.iOS.Device::get_vendorIdentifier", &Device_Get_Custom_PropVendorIdentifier),
        BindInternalCall("OrvixEngine.iOS.Device::get_advertisingIdentifier",
                         &Device_Get_Custom_PropAdvertisingIdentifier),
        BindInternalCall("OrvixEngine.iOS.Device::get_advertisingTrackingEnabled",
                         &Device_Get_Custom_PropAdvertisingTrackingEnabled),
        BindInternalCall("OrvixEngine.iOS.Device::SetNoBackupFlag", &Device_CUSTOM_SetNoBackupFlag),
        BindInternalCall("OrvixEngine.iOS.Device::ResetNoBackupFlag", &Device_CUSTOM_ResetNoBackupFlag),
    };
    RegisterInternalCalls(kEntries, sizeof(kEntries) / sizeof(kEntries[0]));
}
