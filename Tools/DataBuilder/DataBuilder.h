#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>
#include "Runtime/Core/Utilities/Strings/EngineString.h"

struct BuiltinResourceRow;

// Writes the player's "Data" folder from the sources under an Assets/ folder
// (their format: Assets/SourceFormat.md), with the engine's own classes and
// serialization:
//   "mainData"                  the global managers, then the first level;
//   "level{k-1}"                level k (k >= 1);
//   "sharedassets{k}.assets"    level k's PreloadData at path ID 1, then the
//                               assets level k is the first to use;
//   "resources.assets"          the Resources folders' assets (the container
//                               is the ResourceManager in "mainData");
//   "orvix default resources"   Assets/DefaultResources/ at the built-in
//                               table's local IDs.
// The same sources give the same bytes.

extern const char* const kDataBuilderMainDataName;       // "mainData"
extern const char* const kDataBuilderSharedAssetsName;   // "sharedassets0.assets"
extern const char* const kDataBuilderResourcesName;      // "resources.assets"
extern const char* const kDataBuilderDefaultResourcesName; // "orvix default resources"
// The project's own Assets/ folder, which this builder was built from.
extern const char* const kDataBuilderDefaultAssetsFolder;

// A script component the command line puts on a root game object of the
// first level, beside what the sources hold. It stores its script asset and
// its enabled flag only, and its class is not looked up: tests make data for
// assemblies that are installed later, or on purpose never.
struct DataBuilderScript
{
    EngineString gameObject; // the name of a root game object of the first level
    EngineString namespaze;  // may be empty
    EngineString className;
    EngineString assembly;   // a file name inside "Managed"
    bool enabled = true;
};

struct DataBuilderOptions
{
    EngineString assetsFolder; // empty: kDataBuilderDefaultAssetsFolder
    // Where the game's assemblies are read from when the sources hold script
    // components: a folder named "Managed"; empty: the data folder's own.
    EngineString managedFolder;
    // The build moves `managedFolder` in as the data folder's "Managed",
    // replacing the earlier one with the other files: the data and the
    // assemblies it was built against change together or not at all.
    bool installManagedFolder = false;
    // The engine's Assets/ folder, whose default resources and shaders a
    // project takes where it has no file of the same path; empty: none.
    EngineString engineAssetsFolder;
    // Listed in the scripting manager after the sources' assemblies, as they
    // stand (not checked: tests give names the player must refuse).
    std::vector<EngineString> assemblies;
    std::vector<DataBuilderScript> scripts;
    // The built-in resources table; null: the engine's.
    const BuiltinResourceRow* builtinRows = nullptr;
    size_t builtinRowCount = 0;
    // Moves a file as rename(2) does (0, or -1 with errno set); null: rename.
    // Tests make a move fail midway.
    int (*renameFile)(const char* from, const char* to) = nullptr;
    // False: the caller prints the reason itself, as the command-line tool
    // does on its last line, so the log does not say it a second time.
    bool logFailure = true;
};

struct DataBuilderWrittenFile
{
    EngineString name; // below the data folder
    size_t objectCount;
    uint64_t byteCount;
};

struct DataBuilderReport
{
    std::vector<DataBuilderWrittenFile> files; // in writing order
    size_t sourceCount = 0;                    // source files read
    double seconds = 0.0;
};

// The part of the player's engine start-up that making and writing objects
// needs: class registration, class tables and callbacks, message tables,
// manager class IDs and the modules' start list. Once per process; call after
// EngineRuntimeStartup. The shutdown runs the matching clean-ups.
void InitializeDataBuilderEngine();
void ShutdownDataBuilderEngine();

// Makes every object from the sources and writes the files into a new
// folder beside `dataFolder`, then moves them into `dataFolder` (created,
// with missing parents, when absent), replacing the files of an earlier
// build and removing those it no longer makes (other files, such as
// "Managed", stay). Whatever was made is detached from the files and
// destroyed again, so the process stays usable. On failure the reason (one
// line: the source file, the object and the field) is logged and stored in
// `error`, and `dataFolder` holds what it held before. Main thread only.
bool BuildPlayerData(const char* dataFolder, const DataBuilderOptions& options, DataBuilderReport* report,
                     EngineString& error);
// The project's own Assets/ folder.
bool BuildPlayerData(const char* dataFolder, EngineString& error);
