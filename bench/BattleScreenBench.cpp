// One frame of the first battle with its screen: the HUD of a selected unit,
// the ability bars and 25 unit overlays following the units, beside the same
// frame with the battle canvas switched off (the overlays still follow). The
// ratio is what the battle's screen costs a frame.
#include <benchmark/benchmark.h>

#include <mono/metadata/object.h>

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Startup/EngineRuntime.h"
#include "Runtime/Mono/Embedding/MonoManager.h"
#include "Runtime/Mono/Interop/ScriptingInvocation.h"
#include "Runtime/Scene/Player/PlayerLaunch.h"
#include "bench/BenchPlayer.h"
#include "bench/BenchRatioReporter.h"

namespace
{
const int kOverlays = 25;

int SilentConsole(LogType, const char*, va_list)
{
    return 0;
}

int CallScreen(const char* method, int argument = -1)
{
    ScriptingInvocation invocation(
        GetMonoManager().GetScriptingClass("BattleScreen", "BattleScreenBenchScripts", "GamePathBenchScripts.dll"), method);
    if (argument >= 0)
        invocation.AddInt(argument);
    ScriptingObjectPtr boxed = invocation.Invoke();
    return boxed == nullptr ? -1 : *static_cast<int*>(mono_object_unbox(reinterpret_cast<MonoObject*>(boxed)));
}

void Frame()
{
    ScriptingInvocation invocation(
        GetMonoManager().GetScriptingClass("BattleScreen", "BattleScreenBenchScripts", "GamePathBenchScripts.dll"), "Frame");
    invocation.Invoke();
    PlayerRunFrameLoop(true, 1);
}

// The battle loaded and running (its deployment and start sequence take a
// few seconds of game time), then its screen prepared.
bool SetUpBattle(std::string& app)
{
    if (!LaunchGameBenchPlayer(app))
        return false;
    CallScreen("LoadBattle");
    for (int i = 0; i < 900 && CallScreen("GameState") != 2; ++i)
        PlayerRunFrameLoop(true, 1);
    return CallScreen("GameState") == 2 && CallScreen("Prepare") == kOverlays;
}
}

static void BM_BattleFrameWithScreen(benchmark::State& state)
{
    CallScreen("SetCanvas", 1);
    for (auto _ : state)
        Frame();
}
BENCHMARK(BM_BattleFrameWithScreen)->Unit(benchmark::kMicrosecond);

static void BM_BattleFrameWithoutScreen(benchmark::State& state)
{
    CallScreen("SetCanvas", 0);
    for (auto _ : state)
        Frame();
    CallScreen("SetCanvas", 1);
}
BENCHMARK(BM_BattleFrameWithoutScreen)->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv)
{
    EngineRuntimeStartup();
    if (getenv("ORVIX_BENCH_LOG") == nullptr)
        SetConsolePrintHook(&SilentConsole);
    BenchPlayerFolder app;
    const bool ready = SetUpBattle(app.path);
    SetConsolePrintHook(nullptr);
    if (!ready)
    {
        fprintf(stderr, "The battle and its screen could not be set up\n");
        return 1;
    }
    benchmark::Initialize(&argc, argv);
    BenchRatioReporter reporter({{"BM_BattleFrameWithScreen", "BM_BattleFrameWithoutScreen", 1.5}});
    return RunPlayerBenchmarks(reporter);
}
