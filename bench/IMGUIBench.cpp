// An immediate-mode GUI pass (the layout event and the repaint) of one
// script drawing 500 buttons placed by automatic layout, beside the same 500
// buttons at rects the script computes itself, both through the embedded
// runtime and the GUI manager. Before the runs a tap at one point must click
// exactly one button in each, so both place the same rects. The goal: the
// automatic layout within 2x of the fixed rects.
#include <benchmark/benchmark.h>

#include <mono/metadata/object.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Startup/EngineRuntime.h"
#include "Runtime/IMGUI/GUIManager.h"
#include "Runtime/Mono/Embedding/MonoManager.h"
#include "Runtime/Mono/Interop/ScriptingInvocation.h"
#include "Runtime/Scene/Input/InputEventQueue.h"
#include "Runtime/Scene/Player/PlayerLaunch.h"
#include "bench/BenchPlayer.h"
#include "bench/BenchRatioReporter.h"

namespace
{
const char* const kAssembly = "IMGUIBenchScripts.dll";
const int kButtons = 500;

int SilentConsole(LogType, const char*, va_list)
{
    return 0;
}

ScriptingClassPtr ScriptClass(const char* name)
{
    return GetMonoManager().GetScriptingClass(name, "IMGUIBenchScripts", kAssembly);
}

int CallInt(const char* method, int argument = -1)
{
    ScriptingInvocation invocation(ScriptClass("GUIScene"), method);
    if (argument >= 0)
        invocation.AddInt(argument);
    ScriptingObjectPtr boxed = invocation.Invoke();
    return boxed == nullptr ? 0 : *static_cast<int*>(mono_object_unbox(reinterpret_cast<MonoObject*>(boxed)));
}

void Repaint()
{
    InputEvent event;
    event.type = InputEvent::kRepaint;
    event.mousePosition = Vector2f(-1.0f, -1.0f);
    GetGUIManager().DoGUIEvent(event, false);
}

// A tap on the 13th button's rect clicks exactly one button.
bool TapClicksOnce(int layout)
{
    CallInt("Select", layout);
    InputEventQueue& queue = GetInputEventQueue();
    InputEvent tap;
    tap.mousePosition = Vector2f(40.0f, 250.0f);
    tap.type = InputEvent::kMouseDown;
    queue.Add(tap);
    tap.type = InputEvent::kMouseUp;
    queue.Add(tap);
    GetGUIManager().ProcessInputEvents();
    queue.Clear();
    return CallInt("Clicks", layout) == 1;
}

bool SetUpPlayer(std::string& app)
{
    return LaunchBenchPlayer(app, kAssembly) && GetGUIManagerPtr() != nullptr && CallInt("Prepare") == kButtons;
}
}

static void BM_AutoLayoutButtons(benchmark::State& state)
{
    CallInt("Select", 1);
    for (auto _ : state)
        Repaint();
    state.SetItemsProcessed(state.iterations() * kButtons);
}
BENCHMARK(BM_AutoLayoutButtons)->Unit(benchmark::kMicrosecond);

static void BM_FixedRectButtons(benchmark::State& state)
{
    CallInt("Select", 0);
    for (auto _ : state)
        Repaint();
    state.SetItemsProcessed(state.iterations() * kButtons);
}
BENCHMARK(BM_FixedRectButtons)->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv)
{
    EngineRuntimeStartup();
    if (getenv("ORVIX_BENCH_LOG") == nullptr)
        SetConsolePrintHook(&SilentConsole);
    BenchPlayerFolder app;
    const bool ready = SetUpPlayer(app.path);
    const bool same = ready && TapClicksOnce(1) && TapClicksOnce(0);
    SetConsolePrintHook(nullptr);
    if (!ready || !same)
    {
        fprintf(stderr, ready ? "A tap does not click exactly one button in each placement\n"
                              : "The player could not be set up for the benchmark\n");
        return 1;
    }
    benchmark::Initialize(&argc, argv);
    BenchRatioReporter reporter({{"BM_AutoLayoutButtons", "BM_FixedRectButtons", 2.0}});
    return RunPlayerBenchmarks(reporter);
}
