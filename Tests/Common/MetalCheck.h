#pragma once
// Runs scripts/check-msl.sh on Metal program texts from a test.
#include <cstdio>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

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
    const std::string command = "'" + MetalCheckScript() + "' '" + path + "' 2>&1";
    if (FILE* pipe = popen(command.c_str(), "r"))
    {
        char buffer[512];
        size_t n;
        while ((n = fread(buffer, 1, sizeof(buffer), pipe)) > 0)
            result.messages.append(buffer, n);
        result.passed = pclose(pipe) == 0;
    }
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
