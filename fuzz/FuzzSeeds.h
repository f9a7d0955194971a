#pragma once
// Seed inputs of the corpus, made by our own writers. The corpus maker
// (fuzz/MakeCorpus.cpp) writes them under fuzz/corpus/<target>/; the seeds
// that need a target's own types come from that target's file.
#include <string>
#include <vector>

struct FuzzSeeds
{
    std::vector<std::string> inputs;
    void Add(const std::string& input) { inputs.push_back(input); }
};

void MakeTypeTreeFuzzSeeds(FuzzSeeds& seeds);
void MakeSerializedFileFuzzSeeds(FuzzSeeds& seeds);
void MakeProgramBinaryFuzzSeeds(FuzzSeeds& seeds);
void MakeCrashReportFuzzSeeds(FuzzSeeds& seeds);
// Launches a player (its own process: run it apart from the other makers).
void MakeScriptFieldsFuzzSeeds(FuzzSeeds& seeds);
