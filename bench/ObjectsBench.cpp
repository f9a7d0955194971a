// Resolving instance IDs to objects, the step behind every object reference,
// beside std::unordered_map<int, Object*> holding the same 100,000 objects.
// Both look the IDs up in the same shuffled order (fixed seed). The table at
// the end prints the ratios.
//
//   taskset -c 2-5 orvix_bench_objects --benchmark_repetitions=5 --benchmark_report_aggregates_only=true
#include <benchmark/benchmark.h>
#include <algorithm>
#include <random>
#include <unordered_map>
#include <vector>
#include "Runtime/Core/Objects/EditorExtension.h"
#include "Runtime/Core/Objects/InstanceIDToObjectMap.h"
#include "Runtime/Core/Startup/EngineRuntime.h"
#include "bench/PeerTable.h"

namespace
{
const int kObjectCount = 100000;

std::vector<Object*> s_Objects;
std::vector<int> s_LookupOrder;           // every ID once, shuffled
std::unordered_map<int, Object*> s_PeerMap;
InstanceIDToObjectMap* s_BareMap = nullptr; // the engine's table without the registry around it

void CreateObjects()
{
    s_Objects.reserve(kObjectCount);
    for (int i = 0; i < kObjectCount; ++i)
    {
        Object* object = NewObjectWithLabel<EditorExtension>(kMemBaseObject);
        Object::AssignNewInstanceID(object);
        s_Objects.push_back(object);
        s_LookupOrder.push_back(object->GetInstanceID());
        s_PeerMap.emplace(object->GetInstanceID(), object);
    }
    std::mt19937 random(7u);
    std::shuffle(s_LookupOrder.begin(), s_LookupOrder.end(), random);
    s_BareMap = new InstanceIDToObjectMap();
    for (Object* object : s_Objects)
        s_BareMap->Insert(object->GetInstanceID(), object);
}

template<class Lookup>
void RunLookups(benchmark::State& state, Lookup lookup)
{
    size_t next = 0;
    size_t misses = 0;
    for (auto _ : state)
    {
        const int id = s_LookupOrder[next];
        Object* object = lookup(id);
        misses += object == nullptr;
        benchmark::DoNotOptimize(object);
        if (++next == s_LookupOrder.size())
            next = 0;
    }
    if (misses != 0)
        state.SkipWithError("an object was not found");
}

void EngineIDToPointer(benchmark::State& state)
{
    RunLookups(state, [](int id) { return Object::IDToPointer(id); });
}

void EngineMapOnly(benchmark::State& state)
{
    RunLookups(state, [](int id) { return s_BareMap->Lookup(id); });
}

void PeerUnorderedMap(benchmark::State& state)
{
    RunLookups(state, [](int id) {
        auto it = s_PeerMap.find(id);
        return it != s_PeerMap.end() ? it->second : nullptr;
    });
}
}

int main(int argc, char** argv)
{
    EngineRuntimeStartup();
    CreateObjects();
    benchmark::RegisterBenchmark("Lookup/UnorderedMap", PeerUnorderedMap);
    benchmark::RegisterBenchmark("Lookup/Engine/IDToPointer", EngineIDToPointer);
    benchmark::RegisterBenchmark("Lookup/Engine/MapOnly", EngineMapOnly);
    PeerTable::Add("IDToPointer, 100,000 objects", "Lookup/Engine/IDToPointer", "Lookup/UnorderedMap", 1.5);
    PeerTable::Add("bare map, 100,000 objects", "Lookup/Engine/MapOnly", "Lookup/UnorderedMap");
    PeerTable::Run(argc, argv);
    return 0;
}
