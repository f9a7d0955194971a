#pragma once
#include "Runtime/Core/Utilities/Strings/EngineString.h"

class PlistValue;

// What scripts read of the application: its bundle identifier, version and
// how it was installed. Each is worked out on first request and kept.

EngineString GetApplicationBundleIdentifier();
// "CFBundleVersion", else "CFBundleShortVersionString", else empty.
EngineString GetApplicationVersion();

enum InstallMode
{
    kInstallModeUnknown = 0,   // no provisioning profile could be read
    kInstallModeStore = 1,
    kInstallModeDeveloper = 2, // devices listed, "get-task-allow" true
    kInstallModeAdHoc = 3,     // devices listed otherwise
    kInstallModeEnterprise = 4 // "ProvisionsAllDevices" true
};
// From the embedded provisioning profile, read once per process.
int GetInstallMode();
int InstallModeFromProfile(const PlistValue* profile);
