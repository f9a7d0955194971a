// The engine's flat hash map beside std::unordered_map with the same keys, in
// the same run: lookups of present keys in a shuffled order, lookups of
// absent keys, filling a map of 100,000 entries, and a churn of inserting
// and erasing short-lived keys. The table at the end prints the ratios.
//
//   taskset -c 2-5 orvix_bench_flathashmap --benchmark_repetitions=5 --benchmark_report_aggregates_only=true
#include <benchmark/benchmark.h>
#include <algorithm>
#include <cstdint>
#include <random>
#include <unordered_map>
#include <vector>
#include "Runtime/Core/Startup/EngineRuntime.h"
#include "Runtime/Core/Utilities/Containers/FlatHashMap.h"
#include "bench/PeerTable.h"

namespace
{
// Length of both key lists and entry count of both long-lived maps; the fill benchmarks also use
// it to index s_Keys.
const int kEntryCount = 100000;

std::vector<int32_t> s_Keys;   // instance-ID-like: even, spread over a range
std::vector<int32_t> s_Absent; // odd keys in the same range
// Both maps are null until MakeKeys allocates them, and they then live until the process ends. The
// lookup benchmarks only read them, so they can share one pair.
FlatHashMap<int32_t, uint32_t>* s_Flat = nullptr;
std::unordered_map<int32_t, uint32_t>* s_Peer = nullptr;

void MakeKeys()
{
    // A fixed seed gives every run of the same build the same key order.
    std::mt19937 random(11u);
    for (int i = 0; i < kEntryCount; ++i)
    {
        // Present keys are the multiples of 6 from 6 to 600,000, and each absent key is one above
        // a present one: i = 0 gives 6 and 7. An absent key is therefore never a multiple of 6 and
        // cannot be in either map.
        s_Keys.push_back(2 * (i + 1) * 3);
        s_Absent.push_back(2 * (i + 1) * 3 + 1);
    }
    std::shuffle(s_Keys.begin(), s_Keys.end(), random);
    std::shuffle(s_Absent.begin(), s_Absent.end(), random);
    s_Flat = new FlatHashMap<int32_t, uint32_t>();
    s_Peer = new std::unordered_map<int32_t, uint32_t>();
    for (int i = 0; i < kEntryCount; ++i)
    {
        // Both maps take the same keys in the same order. The value is the key's position at this
        // moment; the lookups check only presence, so the shuffle below does no harm.
        s_Flat->Insert(s_Keys[i], uint32_t(i));
        s_Peer->emplace(s_Keys[i], uint32_t(i));
    }
    // Shuffled again so that lookups don't follow insertion order. Otherwise the peer's nodes,
    // allocated one by one during insertion, could be visited in nearly the order they lie in
    // memory.
    std::shuffle(s_Keys.begin(), s_Keys.end(), random);
}

// Both sides pass a plain function of the same type, so the cost of the call is alike. The key
// list must not be empty, as the first key is read before any size check.
template<class Lookup>
void RunLookups(benchmark::State& state, const std::vector<int32_t>& keys, bool present, Lookup lookup)
{
    size_t next = 0;
    size_t wrong = 0;
    for (auto _ : state)
    {
        const uint32_t* found = lookup(keys[next]);
        // Adds 1 for each wrong answer: with present true, a null result gives false != true. The
        // count is examined only after the loop, which keeps error reporting out of the timing.
        wrong += (found != nullptr) != present;
        benchmark::DoNotOptimize(found);
        // Wrapping by comparison avoids a division in each timed step.
        if (++next == keys.size())
            next = 0;
    }
    if (wrong != 0)
        state.SkipWithError("a lookup gave the wrong answer");
}

const uint32_t* FlatFind(int32_t key)
{
    return s_Flat->Find(key);
}

const uint32_t* PeerFind(int32_t key)
{
    auto it = s_Peer->find(key);
    // Turns the iterator into a pointer or null, the form RunLookups tests for both maps.
    return it != s_Peer->end() ? &it->second : nullptr;
}

void FlatLookupHit(benchmark::State& state) { RunLookups(state, s_Keys, true, FlatFind); }
void PeerLookupHit(benchmark::State& state) { RunLookups(state, s_Keys, true, PeerFind); }
void FlatLookupMiss(benchmark::State& state) { RunLookups(state, s_Absent, false, FlatFind); }
void PeerLookupMiss(benchmark::State& state) { RunLookups(state, s_Absent, false, PeerFind); }

void FlatFill(benchmark::State& state)
{
    for (auto _ : state)
    {
        // The map is built and destroyed inside the timed loop, so growing from empty and freeing
        // the storage both count. Nothing is reserved up front, here or in PeerFill.
        FlatHashMap<int32_t, uint32_t> map;
        for (int i = 0; i < kEntryCount; ++i)
            map.Insert(s_Keys[i], uint32_t(i));
        benchmark::DoNotOptimize(map.Size());
    }
}

void PeerFill(benchmark::State& state)
{
    for (auto _ : state)
    {
        std::unordered_map<int32_t, uint32_t> map;
        for (int i = 0; i < kEntryCount; ++i)
            map.emplace(s_Keys[i], uint32_t(i));
        benchmark::DoNotOptimize(map.size());
    }
}

// 1,000 live keys; each step inserts a new key and erases the oldest.
const int kChurnLive = 1000;

void FlatChurn(benchmark::State& state)
{
    FlatHashMap<int32_t, uint32_t> map;
    int32_t next = 0;
    // Runs before the timed loop, so the first measured step already finds 1,000 live keys.
    for (; next < kChurnLive; ++next)
        map.Insert(next, uint32_t(next));
    for (auto _ : state)
    {
        // The first step inserts 1000 and erases 0, the next inserts 1001 and erases 1. Inserting
        // first means the map briefly holds 1,001 entries.
        map.Insert(next, uint32_t(next));
        map.Erase(next - kChurnLive);
        ++next;
    }
    benchmark::DoNotOptimize(map.Size());
}

void PeerChurn(benchmark::State& state)
{
    std::unordered_map<int32_t, uint32_t> map;
    int32_t next = 0;
    for (; next < kChurnLive; ++next)
        map.emplace(next, uint32_t(next));
    for (auto _ : state)
    {
        map.emplace(next, uint32_t(next));
        map.erase(next - kChurnLive);
        ++next;
    }
    benchmark::DoNotOptimize(map.size());
}
}

int main(int argc, char** argv)
{
    EngineRuntimeStartup();
    // Must come before the benchmarks run, since they index s_Keys and dereference the two maps.
    MakeKeys();
    benchmark::RegisterBenchmark("LookupHit/UnorderedMap", PeerLookupHit);
    benchmark::RegisterBenchmark("LookupHit/Flat", FlatLookupHit);
    benchmark::RegisterBenchmark("LookupMiss/UnorderedMap", PeerLookupMiss);
    benchmark::RegisterBenchmark("LookupMiss/Flat", FlatLookupMiss);
    benchmark::RegisterBenchmark("Fill100k/UnorderedMap", PeerFill)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("Fill100k/Flat", FlatFill)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("Churn/UnorderedMap", PeerChurn);
    benchmark::RegisterBenchmark("Churn/Flat", FlatChurn);
    PeerTable::Add("lookup of present keys, 100,000 entries", "LookupHit/Flat", "LookupHit/UnorderedMap");
    PeerTable::Add("lookup of absent keys, 100,000 entries", "LookupMiss/Flat", "LookupMiss/UnorderedMap");
    PeerTable::Add("filling 100,000 entries", "Fill100k/Flat", "Fill100k/UnorderedMap");
    PeerTable::Add("insert and erase, 1,000 live", "Churn/Flat", "Churn/UnorderedMap");
    PeerTable::Run(argc, argv);
    return 0;
}
