/*
 * Answers what scripts ask about the application from one process-wide record that is filled on
 * demand. The identifier and the version come from the main bundle, and an empty string there
 * means "not known yet", so an empty answer is looked up again on the next call. The install mode
 * is derived from the embedded provisioning profile by InstallModeFromProfile and has its own
 * flag, because "unknown" is a valid final answer.
 */
#include "Runtime/iOSPlatform/Device/ApplicationInfo.h"

#include <memory>

#include "Platform/UIKit/Foundation/NSBundle.h"
#include "Platform/UIKit/Foundation/PropertyList.h"
#include "Runtime/iOSPlatform/Device/DeviceSettings.h"

namespace
{
struct ApplicationInfo
{
    EngineString bundleIdentifier;
    EngineString version;
    int installMode = kInstallModeUnknown;
    bool installModeWorkedOut = false;
};

ApplicationInfo s_ApplicationInfo;
}

EngineString GetApplicationBundleIdentifier()
{
    if (s_ApplicationInfo.bundleIdentifier.empty())
        s_ApplicationInfo.bundleIdentifier = NSBundle::MainBundle().GetBundleIdentifier();
    return s_ApplicationInfo.bundleIdentifier;
}

EngineString GetApplicationVersion()
{
    if (s_ApplicationInfo.version.empty())
    {
        NSBundle& bundle = NSBundle::MainBundle();
        s_ApplicationInfo.version = bundle.ObjectForInfoDictionaryKey("CFBundleVersion");
        if (s_ApplicationInfo.version.empty())
            s_ApplicationInfo.version = bundle.ObjectForInfoDictionaryKey("CFBundleShortVersionString");
    }
    return s_ApplicationInfo.version;
}

// The order of the tests decides. A profile with "ProvisionsAllDevices" true is enterprise even if
// it lists devices too; "get-task-allow" counts only once a non-empty device list is found. Two
// devices and no entitlements give ad hoc (3).
int InstallModeFromProfile(const PlistValue* profile)
{
    if (profile == nullptr)
        return kInstallModeUnknown;
    if (profile->GetCount() == 0)
        return kInstallModeStore;
    const PlistValue* allDevices = profile->Find("ProvisionsAllDevices");
    if (allDevices != nullptr && allDevices->IsTrue())
        return kInstallModeEnterprise;
    const PlistValue* devices = profile->Find("ProvisionedDevices");
    if (devices == nullptr || devices->GetCount() == 0)
        return kInstallModeStore;
    const PlistValue* entitlements = profile->Find("Entitlements");
    const PlistValue* taskAllow = entitlements != nullptr ? entitlements->Find("get-task-allow") : nullptr;
    return taskAllow != nullptr && taskAllow->IsTrue() ? kInstallModeDeveloper : kInstallModeAdHoc;
}

int GetInstallMode()
{
    ApplicationInfo& info = s_ApplicationInfo;
    if (info.installMode == kInstallModeUnknown && !info.installModeWorkedOut)
    {
        // Set before the read, so that a missing or unreadable profile is not opened, and its
        // error not logged, on each call.
        info.installModeWorkedOut = true;
        const std::unique_ptr<PlistValue> profile = ReadProvisioningProfile();
        info.installMode = InstallModeFromProfile(profile.get());
    }
    return info.installMode;
}
