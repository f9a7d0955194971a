// Fuzz target "plist": the XML property-list reader, on a whole document or
// on a provisioning profile's bytes (the list found inside binary), and the
// install mode worked out from the result.
//
// Input: a mode byte, then the document or profile bytes.
//
// Checked: a list that is read stays within the reader's depth and value
// bounds, and the install mode is one of the five values.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>

#include "Platform/UIKit/Foundation/PropertyList.h"
#include "Runtime/iOSPlatform/Device/ApplicationInfo.h"
#include "Runtime/iOSPlatform/Device/DeviceSettings.h"
#include "fuzz/FuzzTargets.h"

namespace
{
size_t CountPlistValues(const PlistValue& value, int depth, int& deepest)
{
    if (depth > deepest)
        deepest = depth;
    size_t count = 1;
    for (const auto& entry : value.entries)
        count += CountPlistValues(*entry.second, depth + 1, deepest);
    for (const auto& item : value.items)
        count += CountPlistValues(*item, depth + 1, deepest);
    return count;
}
}

void InitializePropertyListFuzzTarget()
{
    SilenceFuzzConsole();
}

void RunPropertyListFuzzTarget(const uint8_t* data, size_t size)
{
    FuzzInput input(data, size);
    const uint8_t mode = input.TakeByte();
    const char* text = reinterpret_cast<const char*>(input.Rest());
    EngineString error;
    const std::unique_ptr<PlistValue> root = (mode & 1) != 0
                                                 ? ProvisioningProfileFromBytes(text, input.RestSize(), &error)
                                                 : ParseXMLPropertyList(text, input.RestSize(), &error);
    if (!root)
    {
        if (error.empty())
            abort();
        return;
    }
    int deepest = 0;
    if (CountPlistValues(*root, 1, deepest) > kPlistMaxValues || deepest > kPlistMaxDepth)
        abort();
    const int installMode = InstallModeFromProfile(root.get());
    if (installMode < kInstallModeStore || installMode > kInstallModeEnterprise)
        abort();
}
