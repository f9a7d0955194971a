// Update dispatched from the behaviour manager to script components, beside
// the same calls made through the runtime's generic invoke in a plain loop
// (the peer) and through delegates inside the managed runtime (the floor).
// The goal: the manager's dispatch within 2x of the plain invoke loop.
#include <benchmark/benchmark.h>

#include <mono/metadata/object.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Startup/EngineRuntime.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/ScriptingInvocation.h"
#include "Runtime/Mono/ScriptingObjects.h"
#include "Runtime/Scene/AddComponent.h"
#include "Runtime/Scene/BehaviourManager.h"
#include "Runtime/Scene/GameObject.h"
#include "Runtime/Scene/GameObjectCreation.h"
#include "Runtime/Scene/Player/PlayerLaunch.h"
#include "Runtime/Scene/ScriptingHelpers.h"
#include "bench/BenchPlayer.h"
#include "bench/BenchRatioReporter.h"

namespace
{
const int kBehaviourCount = 10000;

std::vector<ScriptingObjectPtr> s_Instances;
MonoMethod* s_Update = nullptr;

// A player on data of its own, with 10,000 game objects carrying a Counter.
bool SetUpPlayer(std::string& app)
{
    if (!LaunchBenchPlayer(app))
        return false;

    ScriptingClassPtr counter = GetMonoManager().GetScriptingClass("Counter", "BenchScripts", "BenchScripts.dll");
    ScriptingObjectPtr type = ScriptingClassToSystemType(counter);
    for (int i = 0; i < kBehaviourCount; ++i)
    {
        Orvix::GameObject* go = CreateGameObjectWithComponents("Counter", true, 0, "Transform", nullptr);
        ScriptingObjectPtr instance = AddComponentWithType(*go, type);
        if (instance == nullptr)
            return false;
        s_Instances.push_back(instance);
    }
    ScriptingMethod update;
    if (!FindScriptingMethod(update, counter, "Update", 0, kScriptingMethodInstanceOnly))
        return false;
    s_Update = reinterpret_cast<MonoMethod*>(update.method);

    ScriptingArrayPtr array = ScriptingArrayNew(counter, sizeof(void*), s_Instances.size());
    for (size_t i = 0; i < s_Instances.size(); ++i)
        ScriptingArraySetObject(array, i, s_Instances[i]);
    void* args[1] = {array};
    return CallMethodByName(GetMonoManager().GetScriptingClass("DelegateLoop", "BenchScripts", "BenchScripts.dll"),
                            "Prepare", args) == nullptr;
}
}

// The engine's path: the behaviour manager's frame pass over its members.
static void BM_BehaviourManagerUpdate(benchmark::State& state)
{
    for (auto _ : state)
        GetBehaviourManager().Update();
    state.SetItemsProcessed(state.iterations() * kBehaviourCount);
}
BENCHMARK(BM_BehaviourManagerUpdate)->Unit(benchmark::kMillisecond);

// The peer: the runtime's generic invoke in a plain loop over the same instances.
static void BM_RawRuntimeInvoke(benchmark::State& state)
{
    for (auto _ : state)
    {
        for (ScriptingObjectPtr instance : s_Instances)
        {
            MonoObject* exception = nullptr;
            mono_runtime_invoke(s_Update, instance, nullptr, &exception);
            benchmark::DoNotOptimize(exception);
        }
    }
    state.SetItemsProcessed(state.iterations() * kBehaviourCount);
}
BENCHMARK(BM_RawRuntimeInvoke)->Unit(benchmark::kMillisecond);

// The floor: one call into managed code that calls every Update through a delegate.
static void BM_ManagedDelegateLoop(benchmark::State& state)
{
    ScriptingClassPtr loop = GetMonoManager().GetScriptingClass("DelegateLoop", "BenchScripts", "BenchScripts.dll");
    ScriptingInvocation run(loop, "Run");
    for (auto _ : state)
        run.Invoke();
    state.SetItemsProcessed(state.iterations() * kBehaviourCount);
}
BENCHMARK(BM_ManagedDelegateLoop)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    BenchRatioReporter reporter({{"BM_BehaviourManagerUpdate", "BM_RawRuntimeInvoke", 2.0}});
    return RunBenchmarksInPlayer(argc, argv, &SetUpPlayer, reporter);
}
