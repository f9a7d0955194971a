#pragma once
#include <cstddef>
#include <vector>
#include "Runtime/Core/Utilities/EngineString.h"

// Writes the player's "Data" folder with the engine's own serialization:
//   "mainData"              the global managers, then the first level's objects,
//                           then the script assets;
//   "sharedassets0.assets"  the first level's PreloadData at path ID 1.
// The player opens "mainData" for its managers and then loads it as level 0
// with "sharedassets0.assets" as that level's preload file.

extern const char* const kDataBuilderMainDataName;     // "mainData"
extern const char* const kDataBuilderSharedAssetsName; // "sharedassets0.assets"
// The first level's path as the build settings list it (levels[0]).
extern const char* const kDataBuilderFirstLevelPath;

// One game object of the first level: a GameObject with a Transform.
struct DataBuilderSceneNode
{
    const char* name;
    int parent;        // index of an earlier node, -1 for a root
    float position[3]; // local position
};
// The first level's game objects, parents before their children.
const DataBuilderSceneNode* GetDataBuilderScene(size_t& count);

// A script component put on a game object of the first level. The builder
// runs no managed code: the component stores its script asset and its
// enabled flag only.
struct DataBuilderScript
{
    EngineString gameObject; // the name of a first-level node
    EngineString namespaze;  // may be empty
    EngineString className;
    EngineString assembly;   // a file name inside "Managed"
    bool enabled = true;
};

// What a build adds to the fixed content: the assemblies the scripting
// manager lists after the engine's two entries, and script components.
struct DataBuilderOptions
{
    std::vector<EngineString> assemblies;
    std::vector<DataBuilderScript> scripts;
};

// Reads "--assembly <file>" and "--script <GameObject>=<Namespace.Class>@<file>"
// ("--disabled-script" for a disabled component) from argument lists; false,
// with the reason in `error`, for anything else.
bool ParseDataBuilderOptions(int argc, const char* const* argv, DataBuilderOptions& options, EngineString& error);

// The part of the player's engine start-up that making and writing objects
// needs: class registration, class tables and callbacks, message tables,
// manager class IDs and the modules' start list. Once per process; call after
// EngineRuntimeStartup. The shutdown runs the matching clean-ups.
void InitializeDataBuilderEngine();
void ShutdownDataBuilderEngine();

// Makes the managers, the first level and its preload data from code and
// writes them into `dataFolder` (created, with missing parents, when absent)
// through the process's persistent manager. Whatever was made is detached
// from the files and destroyed again, so the process stays usable. On failure
// the reason is logged and stored in `error`, and no output file is left
// behind. Main thread only.
bool BuildPlayerData(const char* dataFolder, EngineString& error,
                     const DataBuilderOptions& options = DataBuilderOptions());
