#pragma once
// Runs scripts/check-msl.sh on Metal program texts from a test.
#include <cstdio>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

#include "Tests/Common/SpawnedProgram.h"
#include "Tests/Common/TestTempFolder.h"

// The checker beside the test assets' checkout (Tests/Common/Assets).
inline std::string MetalCheckScript()
{
    return std::string(ORVIX_TEST_ASSETS) + "/../../../scripts/check-msl.sh";
}

struct MetalCheckResult
{
    bool passed = false;
    std::string messages; // the compiler's output when it fails
};

// Checks one file's text as it is.
inline MetalCheckResult CheckMetalText(const std::string& text)
{
    MetalCheckResult result;
    const std::string folder = MakeTestTempFolder("msl");
    if (folder.empty())
    {
        result.messages = "no temporary folder";
        return result;
    }
    const std::string path = folder + "/program.metal";
    {
        std::ofstream out(path, std::ios::binary);
        out << text;
    }
    ProgramLaunch check;
    check.arguments = {MetalCheckScript(), path};
    check.errorsToOutput = true;
    const ChildResult run = RunProgram(check);
    result.messages = run.output;
    result.passed = run.exitCode == 0;
    unlink(path.c_str());
    rmdir(folder.c_str());
    return result;
}

// Checks many complete programs in one compiler run: each goes into a
// namespace of its own, so their equal structure names do not meet.
inline MetalCheckResult CheckMetalTexts(const std::vector<std::string>& texts)
{
    std::string batch = "#include <metal_stdlib>\n";
    for (size_t i = 0; i < texts.size(); ++i)
        batch += "namespace program" + std::to_string(i) + "\n{\n" + texts[i] + "\n}\n";
    return CheckMetalText(batch);
}
