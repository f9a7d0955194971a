#pragma once
// Every benchmark here runs its peer (the C library or plain C++) in the same
// process; this prints, after the normal output, one line per engine/peer
// pair with both times and their ratio. With --benchmark_repetitions the
// medians are compared, otherwise the single runs.
//
// A ratio is engine time over peer time (lower is better for the engine).
// Threaded runs report wall time divided by the operations of all threads;
// a scale of N turns that back into the time one thread spends per operation.
#include <benchmark/benchmark.h>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

namespace PeerTable
{
struct Pair
{
    std::string label;
    std::string engine;     // run name, e.g. "BM_Alloc/Default/16/threads:1"
    std::string peer;
    double engineScale;
    double peerScale;
    double limit;           // the ratio must stay at or below this; 0 for none
};

inline std::vector<Pair>& Pairs()
{
    static std::vector<Pair> pairs;
    return pairs;
}

inline void Add(const std::string& label, const std::string& engine, const std::string& peer, double limit = 0.0,
                double engineScale = 1.0, double peerScale = 1.0)
{
    Pairs().push_back(Pair{label, engine, peer, engineScale, peerScale, limit});
}

// Keeps the normal console output and remembers each run's time in ns.
class CollectingReporter : public benchmark::ConsoleReporter
{
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        benchmark::ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs)
        {
            if (run.error_occurred)
                continue;
            const double ns = run.GetAdjustedRealTime() * 1e9 / benchmark::GetTimeUnitMultiplier(run.time_unit);
            const std::string name = run.run_name.str();
            if (run.run_type == Run::RT_Aggregate)
            {
                if (run.aggregate_name == "median")
                    m_Medians[name] = ns;
            }
            else
            {
                m_Singles[name] = ns;
            }
        }
    }

    bool Find(const std::string& name, double& ns) const
    {
        auto median = m_Medians.find(name);
        if (median != m_Medians.end())
        {
            ns = median->second;
            return true;
        }
        auto single = m_Singles.find(name);
        if (single == m_Singles.end())
            return false;
        ns = single->second;
        return true;
    }

private:
    std::map<std::string, double> m_Medians;
    std::map<std::string, double> m_Singles;
};

// One row of the engine-vs-peer table. With ORVIX_BENCH_TABLE naming a file,
// the row is appended there too, tab-separated, for scripts/bench-report.sh.
inline void PrintRow(const std::string& label, double engineNs, double peerNs, double limit, bool& header)
{
    if (!header)
    {
        printf("\n%-44s %14s %14s %8s  %s\n", "engine vs peer", "engine ns", "peer ns", "ratio", "limit");
        header = true;
    }
    const double ratio = engineNs / peerNs;
    if (limit > 0.0)
        printf("%-44s %14.1f %14.1f %8.3f  <= %.3f %s\n", label.c_str(), engineNs, peerNs, ratio, limit,
               ratio <= limit ? "ok" : "MISSED");
    else
        printf("%-44s %14.1f %14.1f %8.3f\n", label.c_str(), engineNs, peerNs, ratio);
    if (const char* path = getenv("ORVIX_BENCH_TABLE"))
    {
        if (FILE* file = fopen(path, "a"))
        {
            fprintf(file, "%s\t%.1f\t%.1f\t%.3f\t%.3f\n", label.c_str(), engineNs, peerNs, ratio, limit);
            fclose(file);
        }
    }
}

inline void PrintTable(const CollectingReporter& reporter)
{
    bool header = false;
    for (const Pair& pair : Pairs())
    {
        double engine = 0.0;
        double peer = 0.0;
        if (!reporter.Find(pair.engine, engine) || !reporter.Find(pair.peer, peer) || peer <= 0.0)
            continue;
        PrintRow(pair.label, engine * pair.engineScale, peer * pair.peerScale, pair.limit, header);
    }
    fflush(stdout);
}

// Initialize, run everything the command line selects, print the table.
inline void Run(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    CollectingReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    PrintTable(reporter);
    benchmark::Shutdown();
}
}
