/*
 * Rewrites the class ID of an object table entry in place when its stored class is retired, so
 * that code reading the entry afterwards sees the successor. Only script behaviours need the
 * file's script types and externals, to tell the terrain script from other scripts.
 */
#include "Runtime/Serialization/PersistentManager/ClassIDSubstitution.h"
#include <cstring>
#include "Runtime/Core/Objects/ClassIDs.h"

namespace
{
bool IsTerrainScript(const ObjectTableEntry& entry, const dynamic_array<ScriptTypeReference>& scriptTypes,
                     const std::deque<ExternalReference>& externals)
{
    if (entry.scriptTypeIndex < 0 || size_t(entry.scriptTypeIndex) >= scriptTypes.size())
        return false;
    const ScriptTypeReference& script = scriptTypes[entry.scriptTypeIndex];
    // Externals count from 1: localFileIndex 1 means externals[0], a value equal to size() is
    // still valid, and 0 or less names no external.
    if (script.localFileIndex <= 0 || size_t(script.localFileIndex) > externals.size() ||
        script.pathID != kTerrainScriptPathID)
        return false;
    const ExternalReference& external = externals[script.localFileIndex - 1];
    const GUIDWords defaultResourcesGUID = {{0, 0, 14, 0}};
    // One match is enough: an external may be recognised by its GUID or by its path.
    return external.guid == defaultResourcesGUID || strcmp(external.pathName.c_str(), kDefaultResourcesExternalPath) == 0;
}
}

void SubstituteStoredClassID(ObjectTableEntry& entry, const dynamic_array<ScriptTypeReference>& scriptTypes,
                             const std::deque<ExternalReference>& externals)
{
    switch (entry.classID)
    {
    case ClassID_MonoBehaviour:
        if (IsTerrainScript(entry, scriptTypes, externals))
        {
            entry.classID = ClassID_Terrain;
            // A negative index fails the range check above, so the entry no longer leads to a
            // script type.
            entry.scriptTypeIndex = -1;
        }
        break;
    case 241: entry.classID = ClassID_AudioMixer; break;
    case 243: entry.classID = ClassID_AudioMixerGroup; break;
    case 245: entry.classID = ClassID_AudioMixerSnapshot; break;
    // Both lie outside the class table (0-300): the registry answers "unknown
    // class" for them, so the object is simply not creatable.
    case 1012: entry.classID = 1011; break;
    default: break;
    }
}
