#pragma once
// Prints Google Benchmark's console table, then one row per argument set of
// each engine benchmark over its peer (the argument set of the same text),
// measured in rounds as bench/PeerTable.h describes. A growth row sets one
// benchmark's cost per item at its largest size over that at its smallest,
// both run side by side like a pair: 1 where the cost grows with the count.
#include <string>
#include <utility>
#include <vector>

#include "bench/PeerTable.h"

class BenchRatioReporter : public PeerTable::RoundReporter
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

    struct Growth
    {
        std::string function; // benchmark function name
        std::string small;    // argument sets, as the run names show them
        std::string large;
        double smallItems;
        double largeItems;
        double goal;          // 0 for none
    };

    explicit BenchRatioReporter(std::vector<Pair> pairs) : m_Pairs(std::move(pairs)) {}

    // Adds growth rows after the pairs' rows; call before the runs.
    void AddGrowth(std::vector<Growth> growth) { m_Growth.insert(m_Growth.end(), growth.begin(), growth.end()); }

    std::vector<RunPair> RunPairs() const override
    {
        std::vector<RunPair> runs;
        for (const Pair& pair : m_Pairs)
        {
            for (const RunName& engine : Names())
            {
                if (engine.function != pair.engine ||
                    (!pair.only.empty() && engine.args.find(pair.only) == std::string::npos))
                    continue;
                for (const RunName& peer : Names())
                {
                    if (peer.function != pair.peer || peer.args != engine.args)
                        continue;
                    const std::string label =
                        pair.engine + (engine.args.empty() ? "" : "/" + engine.args) + " vs " + pair.peer;
                    runs.push_back(RunPair{label, engine.full, peer.full, 1.0, 1.0, pair.goal});
                }
            }
        }
        for (const Growth& growth : m_Growth)
        {
            const RunName* small = nullptr;
            const RunName* large = nullptr;
            for (const RunName& run : Names())
                if (run.function == growth.function)
                {
                    if (run.args == growth.small)
                        small = &run;
                    if (run.args == growth.large)
                        large = &run;
                }
            if (small == nullptr || large == nullptr)
                continue;
            runs.push_back(RunPair{"growth " + growth.function + " " + growth.large + " over " + growth.small,
                                   large->full, small->full, 1.0 / growth.largeItems, 1.0 / growth.smallItems,
                                   growth.goal});
        }
        return runs;
    }

private:
    std::vector<Pair> m_Pairs;
    std::vector<Growth> m_Growth;
};
