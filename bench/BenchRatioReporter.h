#pragma once
// Prints Google Benchmark's console table, then one row per argument set of
// each engine benchmark over its peer: the best of the repetitions, wall
// clock (on a busy machine the best run is the one least disturbed).
#include <benchmark/benchmark.h>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "bench/PeerTable.h"

class BenchRatioReporter : public benchmark::ConsoleReporter
{
public:
    struct Pair
    {
        Pair(std::string engineName, std::string peerName, double goalRatio = 0.0, std::string onlyArgs = std::string())
            : engine(std::move(engineName)), peer(std::move(peerName)), goal(goalRatio), only(std::move(onlyArgs))
        {
        }
        std::string engine; // benchmark function names
        std::string peer;
        double goal;        // the ratio to stay at or below; 0 for none
        std::string only;   // when set, only argument sets containing this text
    };

    explicit BenchRatioReporter(std::vector<Pair> pairs) : m_Pairs(std::move(pairs)) {}

    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& run : runs)
        {
            if (run.run_type != Run::RT_Iteration || run.error_occurred)
                continue;
            const double ns = run.GetAdjustedRealTime() * 1e9 / benchmark::GetTimeUnitMultiplier(run.time_unit);
            std::string args = run.run_name.args;
            if (!run.run_name.threads.empty())
                args += (args.empty() ? "" : "/") + run.run_name.threads;
            double& best = m_Best[run.run_name.function_name][args];
            best = best > 0 && best < ns ? best : ns;
        }
        ConsoleReporter::ReportRuns(runs);
    }

    void PrintRatios()
    {
        for (const Pair& pair : m_Pairs)
        {
            const auto engine = m_Best.find(pair.engine);
            const auto peer = m_Best.find(pair.peer);
            if (engine == m_Best.end() || peer == m_Best.end())
                continue;
            for (const auto& entry : engine->second)
            {
                const auto match = peer->second.find(entry.first);
                if (match == peer->second.end() || match->second <= 0 ||
                    (!pair.only.empty() && entry.first.find(pair.only) == std::string::npos))
                    continue;
                std::string label = pair.engine + (entry.first.empty() ? "" : "/" + entry.first) + " vs " + pair.peer;
                PrintRow(label, entry.second, match->second, pair.goal);
            }
        }
        fflush(stdout);
    }

    // A row measured outside the benchmark runs (e.g. frame-time percentiles).
    void PrintRow(const std::string& label, double engineNs, double peerNs, double goal)
    {
        PeerTable::PrintRow(label, engineNs, peerNs, goal, m_Header);
    }

private:
    bool m_Header = false;
    std::vector<Pair> m_Pairs;
    std::map<std::string, std::map<std::string, double>> m_Best;
};
