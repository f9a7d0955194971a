#pragma once
// Every benchmark here runs its peer (the C library or plain C++) in the same
// process; this prints, after the normal output, one line per engine/peer
// pair with both times and their ratio.
//
// This host's speed swings several-fold over minutes, so a ratio is only
// sound when both sides ran at nearly the same moment. RunRounds runs every
// benchmark once in registration order, then, with ORVIX_BENCH_ROUNDS=N,
// N more rounds of the paired benchmarks alone, each run on its own right
// beside its partner (the order flipping every round). A row's ratio is the
// median of the per-round ratios; its two times are the median of each
// side's rounds. Without rounds (or with --benchmark_repetitions alone) the
// samples of the single pass are paired in their order.
//
// A ratio is engine time over peer time (lower is better for the engine).
// Threaded runs report wall time divided by the operations of all threads;
// a scale of N turns that back into the time one thread spends per operation.
#include <benchmark/benchmark.h>
#include <algorithm>
#include <cstdint>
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

inline double Median(std::vector<double> values)
{
    if (values.empty())
        return 0.0;
    std::sort(values.begin(), values.end());
    const size_t middle = values.size() / 2;
    return values.size() % 2 != 0 ? values[middle] : 0.5 * (values[middle - 1] + values[middle]);
}

// One row of the engine-vs-peer table. With ORVIX_BENCH_TABLE naming a file,
// the row is appended there too, tab-separated, for scripts/bench-report.sh.
inline void PrintRow(const std::string& label, double engineNs, double peerNs, double ratio, double limit,
                     bool& header)
{
    if (!header)
    {
        printf("\n%-44s %14s %14s %8s  %s\n", "engine vs peer", "engine ns", "peer ns", "ratio", "limit");
        header = true;
    }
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

inline void PrintRow(const std::string& label, double engineNs, double peerNs, double limit, bool& header)
{
    PrintRow(label, engineNs, peerNs, engineNs / peerNs, limit, header);
}

// Keeps the normal console output and remembers each run's wall time in ns,
// by round. The pairs to compare come from the derived reporter, as full
// run names, once the first round has named every run.
class RoundReporter : public benchmark::ConsoleReporter
{
public:
    struct RunPair
    {
        std::string label;
        std::string engine;
        std::string peer;
        double engineScale;
        double peerScale;
        double limit;
    };

    // What a run is called in the first round: its function and its
    // arguments with the thread count.
    struct RunName
    {
        std::string full;
        std::string function;
        std::string args;
    };

    virtual std::vector<RunPair> RunPairs() const = 0;

    bool ReportContext(const Context& context) override
    {
        // Each run of a round is a run of the library of its own: the machine
        // is described once.
        if (m_ContextShown)
            return true;
        m_ContextShown = true;
        return ConsoleReporter::ReportContext(context);
    }

    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs)
        {
            if (run.run_type != Run::RT_Iteration || run.error_occurred)
                continue;
            const double ns = run.GetAdjustedRealTime() * 1e9 / benchmark::GetTimeUnitMultiplier(run.time_unit);
            const std::string name = run.run_name.str();
            std::vector<std::vector<double>>& rounds = m_Samples[name];
            if (rounds.empty())
            {
                std::string args = run.run_name.args;
                if (!run.run_name.threads.empty())
                    args += (args.empty() ? "" : "/") + run.run_name.threads;
                m_Names.push_back(RunName{name, run.run_name.function_name, args});
            }
            if (rounds.size() <= m_Round)
                rounds.resize(m_Round + 1);
            rounds[m_Round].push_back(ns);
        }
    }

    void SetRound(size_t round) { m_Round = round; }
    const std::vector<RunName>& Names() const { return m_Names; }

    // Per-round ratios of the rounds both sides ran in (the first round only
    // when no later one paired them), with each side's times.
    bool Measure(const RunPair& pair, double& engineNs, double& peerNs, double& ratio) const
    {
        const auto engine = m_Samples.find(pair.engine);
        const auto peer = m_Samples.find(pair.peer);
        if (engine == m_Samples.end() || peer == m_Samples.end())
            return false;
        std::vector<double> engineTimes, peerTimes, ratios;
        const auto collect = [&](size_t first, size_t end) {
            for (size_t round = first; round < end && round < engine->second.size() && round < peer->second.size(); ++round)
            {
                const std::vector<double>& ours = engine->second[round];
                const std::vector<double>& theirs = peer->second[round];
                for (size_t i = 0; i < ours.size() && i < theirs.size(); ++i)
                {
                    if (theirs[i] <= 0.0)
                        continue;
                    engineTimes.push_back(ours[i] * pair.engineScale);
                    peerTimes.push_back(theirs[i] * pair.peerScale);
                    ratios.push_back(engineTimes.back() / peerTimes.back());
                }
            }
        };
        collect(1, SIZE_MAX);
        if (ratios.empty())
            collect(0, 1);
        if (ratios.empty())
            return false;
        engineNs = Median(engineTimes);
        peerNs = Median(peerTimes);
        ratio = Median(ratios);
        return true;
    }

    void PrintRatios()
    {
        for (const RunPair& pair : RunPairs())
        {
            double engine = 0.0, peer = 0.0, ratio = 0.0;
            if (Measure(pair, engine, peer, ratio))
                PeerTable::PrintRow(pair.label, engine, peer, ratio, pair.limit, m_Header);
        }
        fflush(stdout);
    }

    // A row measured outside the benchmark runs (e.g. frame-time percentiles).
    void PrintRow(const std::string& label, double engineNs, double peerNs, double goal)
    {
        PeerTable::PrintRow(label, engineNs, peerNs, goal, m_Header);
    }

private:
    bool m_ContextShown = false;
    bool m_Header = false;
    size_t m_Round = 0;
    std::vector<RunName> m_Names;
    std::map<std::string, std::vector<std::vector<double>>> m_Samples;
};

// The run names of `pairs`, each pair's two next to each other (a peer
// shared by several pairs sits beside each engine run that uses it).
inline std::vector<std::string> PairedOrder(const std::vector<RoundReporter::RunPair>& pairs)
{
    std::vector<std::string> order;
    for (const RoundReporter::RunPair& pair : pairs)
    {
        const auto engine = std::find(order.begin(), order.end(), pair.engine);
        const auto peer = std::find(order.begin(), order.end(), pair.peer);
        if (engine != order.end() && peer != order.end())
            continue;
        if (engine != order.end())
            order.insert(engine + 1, pair.peer);
        else if (peer != order.end())
            order.insert(peer + 1, pair.engine);
        else
        {
            order.push_back(pair.engine);
            order.push_back(pair.peer);
        }
    }
    return order;
}

// A filter matching exactly one run name.
inline std::string ExactFilter(const std::string& name)
{
    std::string filter = "^";
    for (char c : name)
    {
        if (std::string("\\^$.|?*+()[]{}").find(c) != std::string::npos)
            filter += '\\';
        filter += c;
    }
    return filter + "$";
}

// Runs what the command line selects, then the rounds ORVIX_BENCH_ROUNDS
// asks for (see the top of this file).
inline void RunRounds(RoundReporter& reporter)
{
    reporter.SetRound(0);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const char* text = getenv("ORVIX_BENCH_ROUNDS");
    const int rounds = text != nullptr ? atoi(text) : 0;
    if (rounds < 1)
        return;
    // Only what the first round ran (the command line's filter, no failures).
    std::vector<std::string> order;
    for (const std::string& name : PairedOrder(reporter.RunPairs()))
    {
        const auto& names = reporter.Names();
        if (std::any_of(names.begin(), names.end(), [&](const RoundReporter::RunName& run) { return run.full == name; }))
            order.push_back(name);
    }
    for (int round = 1; round <= rounds; ++round)
    {
        reporter.SetRound(static_cast<size_t>(round));
        for (size_t i = 0; i < order.size(); ++i)
            benchmark::RunSpecifiedBenchmarks(&reporter, ExactFilter(order[round % 2 != 0 ? i : order.size() - 1 - i]));
    }
}

// The pairs Add registered, as full run names.
class CollectingReporter : public RoundReporter
{
public:
    std::vector<RunPair> RunPairs() const override
    {
        std::vector<RunPair> pairs;
        for (const Pair& pair : Pairs())
            pairs.push_back(RunPair{pair.label, pair.engine, pair.peer, pair.engineScale, pair.peerScale, pair.limit});
        return pairs;
    }
};

inline void PrintTable(CollectingReporter& reporter) { reporter.PrintRatios(); }

// Initialize, run everything the command line selects, print the table.
inline void Run(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    CollectingReporter reporter;
    RunRounds(reporter);
    PrintTable(reporter);
    benchmark::Shutdown();
}
}
