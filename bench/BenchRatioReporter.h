#pragma once
// Prints Google Benchmark's console table, then the time of each engine
// benchmark over its peer's: the best of the repetitions, wall clock and
// process CPU (on a busy machine the best run is the one least disturbed).
#include <benchmark/benchmark.h>
#include <cstdio>
#include <map>
#include <string>
#include <utility>
#include <vector>

class BenchRatioReporter : public benchmark::ConsoleReporter
{
public:
    // (engine benchmark, peer benchmark) function names.
    explicit BenchRatioReporter(std::vector<std::pair<std::string, std::string>> pairs) : m_Pairs(std::move(pairs)) {}

    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& run : runs)
        {
            if (run.run_type != Run::RT_Iteration)
                continue;
            Best& best = m_Best[run.run_name.function_name];
            best.real = best.real > 0 && best.real < run.GetAdjustedRealTime() ? best.real : run.GetAdjustedRealTime();
            best.cpu = best.cpu > 0 && best.cpu < run.GetAdjustedCPUTime() ? best.cpu : run.GetAdjustedCPUTime();
        }
        ConsoleReporter::ReportRuns(runs);
    }

    void PrintRatios()
    {
        for (const auto& pair : m_Pairs)
        {
            if (m_Best.count(pair.first) == 0 || m_Best.count(pair.second) == 0)
                continue;
            const Best& engine = m_Best[pair.first];
            const Best& peer = m_Best[pair.second];
            printf("%s / %s: %.3fx wall clock, %.3fx CPU\n", pair.first.c_str(), pair.second.c_str(), engine.real / peer.real,
                   engine.cpu / peer.cpu);
        }
    }

private:
    struct Best
    {
        double real = 0;
        double cpu = 0;
    };
    std::vector<std::pair<std::string, std::string>> m_Pairs;
    std::map<std::string, Best> m_Best;
};
