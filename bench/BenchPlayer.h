#pragma once
// A player in this process on data of its own: the data builder of this
// build writes it into a fresh folder with the benchmark scripts' assembly,
// the engine and script assemblies are installed, and the player is launched
// (runtime, engine, first level). The folder is the caller's: a
// BenchPlayerFolder removes it however main ends.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Objects/Object.h"
#include "Runtime/Core/Startup/EngineRuntime.h"
#include "Runtime/Core/Utilities/Strings/EngineString.h"
#include "Runtime/Scene/GameObject/GameObject.h"
#include "Runtime/Scene/Transform/Transform.h"
#include "Runtime/Scene/Player/PlayerLaunch.h"
#include "Tests/Common/TestPrograms.h"
#include "bench/BenchRatioReporter.h"

// Copies a build product into the player's folder; a missing one (a binary
// run away from its build folder) is named on stderr instead of thrown.
inline bool CopyBenchFile(const std::filesystem::path& from, const std::filesystem::path& to)
{
    std::error_code error;
    if (std::filesystem::copy_file(from, to, error))
        return true;
    fprintf(stderr, "Cannot copy %s to %s: %s\n", from.c_str(), to.c_str(), error.message().c_str());
    return false;
}

// Runs this build's data builder with `arguments`, its output discarded; a
// failure is named on stderr. No shell: the paths reach it as they are.
inline bool RunBenchDataBuilder(const std::vector<std::string>& arguments)
{
    const ChildResult result = RunDataBuilder(arguments, "/dev/null");
    if (result.exitCode == 0)
        return true;
    fprintf(stderr, "The data builder of %s failed (exit code %d) on %s\n", TestBuildFolder().c_str(), result.exitCode,
            arguments.empty() ? "no arguments" : arguments[0].c_str());
    return false;
}

// The player's folder, removed when this ends: on every way out of main,
// early exits for a scene or a check that failed included.
struct BenchPlayerFolder
{
    BenchPlayerFolder() = default;
    BenchPlayerFolder(const BenchPlayerFolder&) = delete;
    BenchPlayerFolder& operator=(const BenchPlayerFolder&) = delete;
    ~BenchPlayerFolder()
    {
        std::error_code ignored;
        if (!path.empty())
            std::filesystem::remove_all(path, ignored);
    }
    std::string path;
};

// `scripts`: the script assembly built beside the benchmarks; `withUI` also
// installs the UI library.
// `startDevice`: the graphics device the player starts (none without).
inline bool LaunchBenchPlayer(std::string& app, const char* scripts = "BenchScripts.dll", bool withUI = false,
                              PlayerGraphicsDeviceStarter startDevice = nullptr)
{
    char pattern[] = "/tmp/orvix_bench_playerXXXXXX";
    if (mkdtemp(pattern) == nullptr)
        return false;
    app = pattern;
    const std::filesystem::path build = TestBuildFolder();
    const std::string data = app + "/Data";
    if (!RunBenchDataBuilder({data, "--assets", ORVIX_TEST_ASSETS, "--assembly", scripts}))
        return false;
    std::error_code error;
    std::filesystem::create_directories(data + "/Managed", error);
    if (!CopyBenchFile(build / "Data" / "Managed" / "OrvixEngine.dll", data + "/Managed/OrvixEngine.dll") ||
        (withUI && !CopyBenchFile(build / "Data" / "Managed" / "OrvixEngine.UI.dll", data + "/Managed/OrvixEngine.UI.dll")) ||
        !CopyBenchFile(build / "bench" / scripts, data + "/Managed/" + scripts))
        return false;
    return PlayerLaunchEngine(EngineString(app.c_str()), startDevice) == 0;
}

// A player on the game's data (the builder's default sources are the game's
// Assets/) with the game's benchmark scripts (bench/GameScripts) beside the
// game's assembly.
inline bool LaunchGameBenchPlayer(std::string& app)
{
    char pattern[] = "/tmp/orvix_bench_gameXXXXXX";
    if (mkdtemp(pattern) == nullptr)
        return false;
    app = pattern;
    const std::filesystem::path build = TestBuildFolder();
    const std::filesystem::path managed = app + "/Data/Managed";
    std::error_code error;
    std::filesystem::create_directories(managed, error);
    for (const std::filesystem::path& assembly :
         {build / "Data" / "Managed" / "OrvixEngine.dll", build / "Data" / "Managed" / "OrvixEngine.UI.dll",
          build / "Data" / "Managed" / "Assembly-CSharp.dll", build / "bench" / "GamePathBenchScripts.dll"})
        if (!CopyBenchFile(assembly, managed / assembly.filename()))
            return false;
    return RunBenchDataBuilder({app + "/Data", "--assembly", "GamePathBenchScripts.dll"}) &&
           PlayerLaunchEngine(EngineString(app.c_str())) == 0;
}

inline int BenchSilentConsole(LogType, const char*, va_list)
{
    return 0;
}

// The player with its first level launched quietly, then that level's game
// objects put away, so only what the benchmark makes is in the scene.
inline bool LaunchBenchPlayerWithEmptyScene(std::string& app, PlayerGraphicsDeviceStarter startDevice = nullptr)
{
    SetConsolePrintHook(&BenchSilentConsole);
    const bool launched = LaunchBenchPlayer(app, "BenchScripts.dll", false, startDevice);
    SetConsolePrintHook(nullptr);
    if (!launched)
        return false;
    dynamic_array<Object*> gameObjects(kMemTempAlloc);
    Object::FindAllDerivedObjectPointers(ClassID_GameObject, &gameObjects, false);
    for (Object* object : gameObjects)
    {
        Orvix::GameObject* go = static_cast<Orvix::GameObject*>(object);
        if (go->IsActive() && go->GetTransformComponent() != nullptr && go->GetTransformComponent()->GetParent() == nullptr)
            go->Deactivate(2);
    }
    return true;
}

// The benchmarks run with `reporter` and its ratios printed (after
// benchmark::Initialize). The exit status.
inline int RunPlayerBenchmarks(BenchRatioReporter& reporter)
{
    PeerTable::RunRounds(reporter);
    reporter.PrintRatios();
    benchmark::Shutdown();
    return 0;
}

// The engine started, `setUp(app)` run with the console quiet (it launches
// the player into `app`), then RunPlayerBenchmarks.
template<class SetUp>
int RunBenchmarksInPlayer(int argc, char** argv, SetUp setUp, BenchRatioReporter& reporter)
{
    EngineRuntimeStartup();
    SetConsolePrintHook(&BenchSilentConsole);
    BenchPlayerFolder app;
    const bool ready = setUp(app.path);
    SetConsolePrintHook(nullptr);
    if (!ready)
    {
        fprintf(stderr, "The player could not be set up for the benchmark\n");
        return 1;
    }
    benchmark::Initialize(&argc, argv);
    return RunPlayerBenchmarks(reporter);
}
