// Every input of the fuzz corpora (the seeds and, under "regressions", the
// inputs that once crashed a target) fed through the same entry the
// libFuzzer program of its target uses. A target that crashes, trips a
// sanitizer or aborts on one of them fails its test.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "fuzz/FuzzTargets.h"

namespace fuzz_corpus_tests
{
namespace fs = std::filesystem;

std::vector<std::string> TargetNames()
{
    std::vector<std::string> names;
    for (size_t i = 0; i < GetFuzzTargetCount(); ++i)
        names.push_back(GetFuzzTarget(i).name);
    return names;
}

std::vector<fs::path> CorpusFiles(const fs::path& folder)
{
    std::vector<fs::path> files;
    std::error_code error;
    for (fs::recursive_directory_iterator it(folder, error), end; !error && it != end; it.increment(error))
    {
        if (it->is_regular_file())
            files.push_back(it->path());
    }
    std::sort(files.begin(), files.end());
    return files;
}

class FuzzCorpus : public ::testing::TestWithParam<std::string>
{
};

TEST_P(FuzzCorpus, EveryInputRunsThroughItsTarget)
{
    const FuzzTarget* target = FindFuzzTarget(GetParam().c_str());
    ASSERT_NE(nullptr, target);
    const std::vector<fs::path> files = CorpusFiles(fs::path(ORVIX_FUZZ_CORPUS_DIR) / target->name);
    ASSERT_FALSE(files.empty()) << "no corpus for " << target->name << ": run scripts/fuzz-corpus.sh";
    target->initialize();
    for (const fs::path& file : files)
    {
        // Named before it runs: a crash ends the process before any report.
        fprintf(stderr, "input %s\n", file.string().c_str());
        std::ifstream in(file, std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        target->run(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
    }
}

INSTANTIATE_TEST_SUITE_P(Targets, FuzzCorpus, ::testing::ValuesIn(TargetNames()),
                         [](const ::testing::TestParamInfo<std::string>& info) { return info.param; });
}
