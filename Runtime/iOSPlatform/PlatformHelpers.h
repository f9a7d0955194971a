#pragma once
#include <map>
#include <memory>
#include "Runtime/Core/Utilities/EngineString.h"

class PlistValue;

// Small helpers of the platform layer used beyond it.

// A map of texts as a platform dictionary, in key order (HTTP headers).
std::unique_ptr<PlistValue> StringMapToDictionary(const std::map<EngineString, EngineString>& map);

// One face of a system font file.
struct SystemFontEntry
{
    EngineString familyName;
    EngineString styleName;
    int styleFlags = 0;
    int fontFlags = 0;
};
// The system font table: file name, then face index, in order.
typedef std::map<EngineString, std::map<int, SystemFontEntry> > SystemFontTable;

// Stores the values under the file name and face index; an existing entry
// is overwritten.
void AddSystemFontEntry(SystemFontTable& table, const char* fileName, int faceIndex, const char* familyName,
                        const char* styleName, int styleFlags, int fontFlags);
