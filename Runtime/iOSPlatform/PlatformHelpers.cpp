/*
 * Builds a platform dictionary from a text map and fills the two-level system font table.
 */
#include "Runtime/iOSPlatform/PlatformHelpers.h"

#include "Platform/UIKit/PropertyList.h"

std::unique_ptr<PlistValue> StringMapToDictionary(const std::map<EngineString, EngineString>& map)
{
    std::unique_ptr<PlistValue> dictionary(new PlistValue(PlistValue::kDictionary));
    dictionary->entries.reserve(map.size());
    for (const auto& entry : map)
    {
        std::unique_ptr<PlistValue> value(new PlistValue(PlistValue::kString));
        value->text = entry.second;
        // The dictionary takes over each value, so the caller owns the whole tree through the one
        // returned pointer.
        dictionary->entries.emplace_back(entry.first, std::move(value));
    }
    return dictionary;
}

void AddSystemFontEntry(SystemFontTable& table, const char* fileName, int faceIndex, const char* familyName,
                        const char* styleName, int styleFlags, int fontFlags)
{
    // operator[] creates a missing file or face level, and the reference points into the table, so
    // the fields are set in place.
    SystemFontEntry& entry = table[fileName != nullptr ? fileName : ""][faceIndex];
    entry.familyName = familyName != nullptr ? familyName : "";
    entry.styleName = styleName != nullptr ? styleName : "";
    entry.styleFlags = styleFlags;
    entry.fontFlags = fontFlags;
}
