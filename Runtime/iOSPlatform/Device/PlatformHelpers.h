#pragma once
#include <map>
#include <memory>
#include "Runtime/Core/Utilities/Environment/SystemFontTable.h"
#include "Runtime/Core/Utilities/Strings/EngineString.h"

class PlistValue;

// Small helpers of the platform layer used beyond it.

// A map of texts as a platform dictionary, in key order (HTTP headers).
std::unique_ptr<PlistValue> StringMapToDictionary(const std::map<EngineString, EngineString>& map);
