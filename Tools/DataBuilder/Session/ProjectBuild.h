#pragma once

// A game maker's project: a folder holding Assets/ (ProjectSettings.json,
// scenes, assets, the game's .cs scripts). Its build writes the bundle
// <project>/Build/: "Data" (with the compiled scripts and the engine's
// assemblies in "Data/Managed") and the player program beside it.

// Where the engine's parts are found; the build's own by default.
struct ProjectBuildEngine
{
    const char* assetsFolder;  // the engine's Assets/: its default resources and shaders
    const char* managedFolder; // OrvixEngine.dll and OrvixEngine.UI.dll, with their .mdb
    const char* compiler;      // Mono's C# compiler
    const char* compilerFlags; // the engine's flags, separated by spaces (warnings as errors is left out)
    const char* player;        // the orvix-player program
    const char* starter;       // the starter project's folder
};
const ProjectBuildEngine& GetProjectBuildEngine();

// Compiles the project's scripts against the engine's assemblies and builds
// its data. A compile error (the compiler's own file:line messages, paths
// relative to the project) or a source error fails the build, and Build/ is
// left as it was: the data and the assemblies it runs change together. A
// compiler warning is printed the same way and fails nothing.
// Returns the process exit code: 0 built, 1 not. Main thread only; call
// after InitializeDataBuilderEngine and with a persistent manager.
int BuildProject(const char* projectFolder, bool quiet, const ProjectBuildEngine& engine);

// Makes a new project in `folder` (absent or empty) from the starter. 0 or 1.
int MakeNewProject(const char* folder, const ProjectBuildEngine& engine);
