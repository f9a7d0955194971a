#pragma once
// Prints Google Benchmark's console table, then one row per argument set of
// each engine benchmark over its peer (the argument set of the same text),
// measured in rounds as bench/PeerTable.h describes.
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

    explicit BenchRatioReporter(std::vector<Pair> pairs) : m_Pairs(std::move(pairs)) {}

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
        return runs;
    }

private:
    std::vector<Pair> m_Pairs;
};
