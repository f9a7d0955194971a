#pragma once
// The build's programs as the tests start them: with an argument vector,
// never through a shell, so a path holding a quote, a space or a dollar
// reaches the program as it is.
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>
#include <unistd.h>

#include "Tests/Common/SpawnedProgram.h"

// build/ of this build: the suites run as build/Tests/<suite>.
inline std::filesystem::path TestBuildFolder()
{
    std::error_code error;
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
    return error ? std::filesystem::path() : self.parent_path().parent_path();
}

// Where `name` lies on $PATH, as the shell would find it; empty when nowhere.
inline std::string ProgramOnPath(const std::string& name)
{
    const char* path = getenv("PATH");
    const std::string folders = path != nullptr ? path : "";
    for (size_t start = 0; start <= folders.size();)
    {
        size_t end = folders.find(':', start);
        if (end == std::string::npos)
            end = folders.size();
        const std::string folder = end > start ? folders.substr(start, end - start) : ".";
        const std::string candidate = folder + "/" + name;
        std::error_code error;
        if (std::filesystem::is_regular_file(candidate, error) && access(candidate.c_str(), X_OK) == 0)
            return candidate;
        start = end + 1;
    }
    return std::string();
}

// Runs the build's data builder with `arguments`, its standard output and
// error into `log` ("/dev/null" drops them; empty: into the result's output).
inline ChildResult RunDataBuilder(const std::vector<std::string>& arguments, const std::string& log)
{
    ProgramLaunch launch;
    launch.arguments.push_back((TestBuildFolder() / "Tools" / "orvix-databuilder").string());
    launch.arguments.insert(launch.arguments.end(), arguments.begin(), arguments.end());
    launch.outputFile = log;
    launch.errorsToOutput = true;
    return RunProgram(launch);
}

// Runs the player copied into `app` as "./orvix-player" from there, with
// `arguments` and `variables` ("NAME=value"), its standard output and error
// into `log` (a relative name is app's).
inline ChildResult RunPlayerIn(const std::string& app, const std::vector<std::string>& arguments,
                               const std::string& log, const std::vector<std::string>& variables)
{
    ProgramLaunch launch;
    launch.arguments.push_back("./orvix-player");
    launch.arguments.insert(launch.arguments.end(), arguments.begin(), arguments.end());
    launch.variables = variables;
    launch.folder = app;
    launch.outputFile = log;
    return RunProgram(launch);
}

// Starts the programs of `launches` side by side, each writing its own
// output file, and waits for them all: their results, in order (one that
// could not start answers exit code -1).
inline std::vector<ChildResult> RunProgramsSideBySide(const std::vector<ProgramLaunch>& launches)
{
    std::vector<pid_t> started;
    for (const ProgramLaunch& launch : launches)
        started.push_back(launch.outputFile.empty() ? -1 : SpawnProgram(launch, nullptr));
    std::vector<ChildResult> results;
    for (const pid_t pid : started)
        results.push_back(pid < 0 ? ChildResult() : CollectChild(pid, -1));
    return results;
}
