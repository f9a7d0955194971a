// orvix-databuilder <dataFolder> [--assembly <file>]... [--script <GameObject>=<Namespace.Class>@<file>]...
// writes the player's data into the folder. Exits 0 when both files were
// written, 1 otherwise (the reason is logged).
#include <cstdio>
#include <filesystem>
#include <system_error>

#include "Runtime/Core/Startup/EngineRuntime.h"
#include "Runtime/Serialization/PathNamePersistentManager.h"
#include "Tools/DataBuilder/DataBuilder.h"

namespace
{
int BuildInto(const char* argument, const DataBuilderOptions& options)
{
    // Relative to where the tool was started, not to the engine's data folder.
    std::error_code failure;
    const std::filesystem::path folder = std::filesystem::absolute(argument, failure);
    if (failure)
    {
        fprintf(stderr, "orvix-databuilder: \"%s\" is not a usable path: %s\n", argument, failure.message().c_str());
        return 1;
    }
    InitializeDataBuilderEngine();
    CreatePersistentManager();
    EngineString error;
    const bool built = BuildPlayerData(folder.c_str(), error, options);
    DestroyPersistentManager();
    ShutdownDataBuilderEngine();
    return built ? 0 : 1;
}
}

int main(int argc, char** argv)
{
    DataBuilderOptions options;
    EngineString error;
    if (argc < 2 || argv[1][0] == 0 || !ParseDataBuilderOptions(argc - 2, argv + 2, options, error))
    {
        if (!error.empty())
            fprintf(stderr, "orvix-databuilder: %s\n", error.c_str());
        fputs("usage: orvix-databuilder <dataFolder> [--assembly <file>]... "
              "[--script|--disabled-script <GameObject>=<Namespace.Class>@<file>]...\n",
              stderr);
        return 1;
    }
    EngineRuntimeStartup();
    const int exitCode = BuildInto(argv[1], options);
    EngineRuntimeShutdown();
    return exitCode;
}
