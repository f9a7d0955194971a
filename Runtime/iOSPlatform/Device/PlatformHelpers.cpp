/*
 * Turns a sorted text map into a newly built dictionary value owned by the caller; an empty map
 * gives a dictionary without entries, not null.
 */
#include "Runtime/iOSPlatform/Device/PlatformHelpers.h"

#include "Platform/UIKit/Foundation/PropertyList.h"

std::unique_ptr<PlistValue> StringMapToDictionary(const std::map<EngineString, EngineString>& map)
{
    std::unique_ptr<PlistValue> dictionary(new PlistValue(PlistValue::kDictionary));
    dictionary->entries.reserve(map.size());
    for (const auto& entry : map)
    {
        std::unique_ptr<PlistValue> value(new PlistValue(PlistValue::kString));
        value->text = entry.second;
        dictionary->entries.emplace_back(entry.first, std::move(value));
    }
    return dictionary;
}
