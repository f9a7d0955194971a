#pragma once
#include <deque>
#include "Runtime/Core/Utilities/Containers/dynamic_array.h"
#include "Runtime/Serialization/SerializedFile/SerializedFileFormat.h"

// The path of the default resources as a file's external names it (matched
// with letter case).
#define kDefaultResourcesExternalPath "library/orvix default resources"
// The path ID of the terrain script in the default resources.
enum { kTerrainScriptPathID = 12000 };

// Replaces a stored class ID that has been retired by the class that now
// reads its data; the terrain script behaviour also loses its script.
void SubstituteStoredClassID(ObjectTableEntry& entry, const dynamic_array<ScriptTypeReference>& scriptTypes,
                             const std::deque<ExternalReference>& externals);
