// Update dispatched from the behaviour manager to script components, beside
// the same calls made through the runtime's generic invoke in a plain loop
// (the peer) and through delegates inside the managed runtime (the floor).
// The goal: the manager's dispatch within 2x of the plain invoke loop.
// Beside it, the cost of one engine call from a script (transform position,
// rect size, component look-ups), against an internal call that does nothing
// (the transition alone; also without the collector-state switch, as the
// quick bindings are made) and, for the position, the same native call made
// from C++.
#include <benchmark/benchmark.h>

#include <mono/metadata/loader.h>
#include <mono/metadata/object.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Startup/EngineRuntime.h"
#include "Runtime/Mono/Behaviours/MonoBehaviour.h"
#include "Runtime/Mono/Embedding/MonoManager.h"
#include "Runtime/Mono/Interop/ScriptingInvocation.h"
#include "Runtime/Mono/Interop/ScriptingObjects.h"
#include "Runtime/Scene/Behaviour/BehaviourManager.h"
#include "Runtime/Scene/GameObject/GameObject.h"
#include "Runtime/Scene/GameObject/GameObjectCreation.h"
#include "Runtime/Scene/Lifecycle/AddComponent.h"
#include "Runtime/Scene/Player/PlayerLaunch.h"
#include "Runtime/Scene/Scripting/ScriptingHelpers.h"
#include "Runtime/Scene/Transform/Transform.h"
#include "bench/BenchPlayer.h"
#include "bench/BenchRatioReporter.h"

namespace
{
const int kBehaviourCount = 10000;
// The scaled rows reach this many; those past kBehaviourCount stay disabled
// except while a scaled row runs.
const int kMostBehaviours = 100000;

std::vector<ScriptingObjectPtr> s_Instances;
std::vector<MonoBehaviour*> s_Behaviours; // all kMostBehaviours
MonoMethod* s_Update = nullptr;

// Calls per invocation of a binding loop: enough that the one invoke into
// the loop is lost in the figure.
const int kBindingCalls = 10000;

void EmptyInternalCall(ScriptingObjectPtr)
{
}

ScriptingClassPtr BindingCallsClass()
{
    return GetMonoManager().GetScriptingClass("BindingCalls", "BenchScripts", "BenchScripts.dll");
}

// A player on data of its own, with 10,000 game objects carrying a Counter.
bool SetUpPlayer(std::string& app)
{
    if (!LaunchBenchPlayer(app))
        return false;

    ScriptingClassPtr counter = GetMonoManager().GetScriptingClass("Counter", "BenchScripts", "BenchScripts.dll");
    ScriptingObjectPtr type = ScriptingClassToSystemType(counter);
    for (int i = 0; i < kMostBehaviours; ++i)
    {
        Orvix::GameObject* go = CreateGameObjectWithComponents("Counter", true, 0, "Transform", nullptr);
        ScriptingObjectPtr instance = AddComponentWithType(*go, type);
        MonoBehaviour* behaviour = ObjectCast<MonoBehaviour>(go->QueryComponentExactClassID(ClassID_MonoBehaviour));
        if (instance == nullptr || behaviour == nullptr)
            return false;
        if (i < kBehaviourCount)
            s_Instances.push_back(instance);
        else
            behaviour->SetEnabled(false);
        s_Behaviours.push_back(behaviour);
    }
    ScriptingMethod update;
    if (!FindScriptingMethod(update, counter, "Update", 0, kScriptingMethodInstanceOnly))
        return false;
    s_Update = reinterpret_cast<MonoMethod*>(update.method);

    ScriptingArrayPtr array = ScriptingArrayNew(counter, sizeof(void*), s_Instances.size());
    for (size_t i = 0; i < s_Instances.size(); ++i)
        ScriptingArraySetObject(array, i, s_Instances[i]);
    void* args[1] = {array};
    if (CallMethodByName(GetMonoManager().GetScriptingClass("DelegateLoop", "BenchScripts", "BenchScripts.dll"),
                         "Prepare", args) != nullptr)
        return false;

    mono_add_internal_call("BenchScripts.BindingCalls::Empty", reinterpret_cast<const void*>(&EmptyInternalCall));
    mono_dangerous_add_raw_internal_call("BenchScripts.BindingCalls::EmptyQuick",
                                         reinterpret_cast<const void*>(&EmptyInternalCall));
    ScriptingInvocation prepare(BindingCallsClass(), "Prepare");
    ScriptingExceptionPtr exception = nullptr;
    prepare.Invoke(&exception);
    return exception == nullptr;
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

// The manager's pass and the plain invoke loop over 1,000 to 100,000
// behaviours: the first `count` enabled for the run, the rest disabled.
void EnableFirstBehaviours(size_t count)
{
    for (size_t i = 0; i < s_Behaviours.size(); ++i)
        if (s_Behaviours[i]->GetEnabled() != (i < count))
            s_Behaviours[i]->SetEnabled(i < count);
}

static void BM_BehaviourManagerUpdateScaled(benchmark::State& state)
{
    EnableFirstBehaviours(static_cast<size_t>(state.range(0)));
    for (auto _ : state)
        GetBehaviourManager().Update();
    state.SetItemsProcessed(state.iterations() * state.range(0));
    EnableFirstBehaviours(kBehaviourCount);
}
BENCHMARK(BM_BehaviourManagerUpdateScaled)->ArgName("behaviours")->Arg(1000)->Arg(10000)->Arg(100000)
    ->Unit(benchmark::kMillisecond);

static void BM_RawRuntimeInvokeScaled(benchmark::State& state)
{
    const size_t count = static_cast<size_t>(state.range(0));
    std::vector<ScriptingObjectPtr> instances;
    for (size_t i = 0; i < count; ++i)
        instances.push_back(s_Behaviours[i]->GetInstance());
    for (auto _ : state)
    {
        for (ScriptingObjectPtr instance : instances)
        {
            MonoObject* exception = nullptr;
            mono_runtime_invoke(s_Update, instance, nullptr, &exception);
            benchmark::DoNotOptimize(exception);
        }
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_RawRuntimeInvokeScaled)->ArgName("behaviours")->Arg(1000)->Arg(10000)->Arg(100000)
    ->Unit(benchmark::kMillisecond);

// One managed loop of kBindingCalls calls to one binding; the figure is per call.
static void BM_Binding(benchmark::State& state, const char* loop)
{
    ScriptingInvocation run(BindingCallsClass(), loop);
    run.AddInt(kBindingCalls);
    for (auto _ : state)
        run.Invoke();
    state.SetItemsProcessed(state.iterations() * kBindingCalls);
    state.counters["per_call"] =
        benchmark::Counter(kBindingCalls, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK_CAPTURE(BM_Binding, EmptyCall, "EmptyCall")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_Binding, EmptyQuickCall, "EmptyQuickCall")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_Binding, TransformGetPosition, "GetPosition")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_Binding, TransformGetChildPosition, "GetChildPosition")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_Binding, TransformSetPosition, "SetPosition")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_Binding, RectTransformGetSizeDelta, "GetSizeDelta")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_Binding, RectTransformSetSizeDelta, "SetSizeDelta")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_Binding, GetComponentOfType, "GetComponentOfType")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_Binding, ComponentTransform, "ComponentTransform")->Unit(benchmark::kMicrosecond);

// The position set by plain C++ on the same transform: the engine's own work
// under the binding.
static void BM_PlainSetPosition(benchmark::State& state)
{
    Orvix::GameObject* go = CreateGameObjectWithComponents("PlainPosition", true, 0, "Transform", nullptr);
    Transform* transform = go->GetTransformComponent();
    for (auto _ : state)
    {
        for (int i = 0; i < kBindingCalls; ++i)
            transform->SetPosition(Vector3f(static_cast<float>(i), 0, 0));
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kBindingCalls);
    state.counters["per_call"] =
        benchmark::Counter(kBindingCalls, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_PlainSetPosition)->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv)
{
    // The bindings have no goal ratio here: each stands beside the empty
    // call, so the row shows what a binding adds to the transition.
    BenchRatioReporter reporter({{"BM_BehaviourManagerUpdate", "BM_RawRuntimeInvoke", 2.0},
                                 {"BM_Binding/TransformGetPosition", "BM_Binding/EmptyCall"},
                                 {"BM_Binding/TransformGetChildPosition", "BM_Binding/EmptyCall"},
                                 {"BM_Binding/TransformSetPosition", "BM_Binding/EmptyCall"},
                                 {"BM_Binding/RectTransformGetSizeDelta", "BM_Binding/EmptyCall"},
                                 {"BM_Binding/RectTransformSetSizeDelta", "BM_Binding/EmptyCall"},
                                 {"BM_Binding/GetComponentOfType", "BM_Binding/EmptyCall"},
                                 {"BM_Binding/ComponentTransform", "BM_Binding/EmptyCall"},
                                 {"BM_Binding/TransformSetPosition", "BM_PlainSetPosition"},
                                 {"BM_BehaviourManagerUpdateScaled", "BM_RawRuntimeInvokeScaled"}});
    reporter.AddGrowth(
        {{"BM_BehaviourManagerUpdateScaled", "behaviours:1000", "behaviours:100000", 1000, 100000, 1.3},
         {"BM_RawRuntimeInvokeScaled", "behaviours:1000", "behaviours:100000", 1000, 100000, 0.0}});
    return RunBenchmarksInPlayer(argc, argv, &SetUpPlayer, reporter);
}
