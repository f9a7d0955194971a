// Internal calls of OrvixEngine.iOS.Device: glue over the platform layer's
// device answers. Texts are never null: what the platform cannot give is "".

#include "Runtime/Core/Utilities/PlatformServices.h"
#include "Runtime/Mono/InternalCalls.h"
#include "Runtime/Scene/ScriptingHelpers.h"

int Device_Get_Custom_PropGeneration()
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
    return ScriptingStringFromEngineString(GetPlatformShellServices().GetAdvertisingIdentifier());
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
        {"OrvixEngine.iOS.Device::get_generation", reinterpret_cast<const void*>(&Device_Get_Custom_PropGeneration)},
        {"OrvixEngine.iOS.Device::get_systemVersion", reinterpret_cast<const void*>(&Device_Get_Custom_PropSystemVersion)},
        {"OrvixEngine.iOS.Device::get_vendorIdentifier", reinterpret_cast<const void*>(&Device_Get_Custom_PropVendorIdentifier)},
        {"OrvixEngine.iOS.Device::get_advertisingIdentifier",
         reinterpret_cast<const void*>(&Device_Get_Custom_PropAdvertisingIdentifier)},
        {"OrvixEngine.iOS.Device::get_advertisingTrackingEnabled",
         reinterpret_cast<const void*>(&Device_Get_Custom_PropAdvertisingTrackingEnabled)},
        {"OrvixEngine.iOS.Device::SetNoBackupFlag", reinterpret_cast<const void*>(&Device_CUSTOM_SetNoBackupFlag)},
        {"OrvixEngine.iOS.Device::ResetNoBackupFlag", reinterpret_cast<const void*>(&Device_CUSTOM_ResetNoBackupFlag)},
    };
    RegisterInternalCalls(kEntries, sizeof(kEntries) / sizeof(kEntries[0]));
}
