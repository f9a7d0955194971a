// orvix-databuilder: writes the player's "Data" folder from the sources under Assets/.
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "Runtime/Core/Startup/EngineRuntime.h"
#include "Runtime/Serialization/PathNamePersistentManager.h"
#include "Tools/DataBuilder/DataBuilder.h"

namespace
{
void PrintUsage(FILE* out)
{
    fprintf(out,
            "usage: orvix-databuilder [--assets <folder>] [--quiet] <dataFolder>\n"
            "\n"
            "Writes the player's data into <dataFolder> from the sources of an Assets/ folder:\n"
            "mainData, level{k-1} and sharedassets{k}.assets per level, resources.assets and\n"
            "\"orvix default resources\". The files are written beside <dataFolder> first and then\n"
            "moved in; a failed build leaves <dataFolder> as it was. Relative folders are taken\n"
            "from where the program starts. The source format: Assets/SourceFormat.md.\n"
            "\n"
            "  --assets <folder>  the Assets/ folder to build (default: %s)\n"
            "  --quiet            print nothing on success\n"
            "  --help             print this text\n"
            "\n"
            "Exits 0 when the data was written, 1 otherwise (the reason is printed on one line).\n",
            kDataBuilderDefaultAssetsFolder);
}

int BuildInto(const char* dataArgument, const char* assetsArgument, bool quiet)
{
    std::error_code failure;
    const std::filesystem::path folder = std::filesystem::absolute(dataArgument, failure);
    if (failure)
    {
        fprintf(stderr, "orvix-databuilder: \"%s\" is not a usable path: %s\n", dataArgument, failure.message().c_str());
        return 1;
    }
    DataBuilderOptions options;
    if (assetsArgument != nullptr)
        options.assetsFolder = std::filesystem::absolute(assetsArgument, failure).c_str();
    InitializeDataBuilderEngine();
    CreatePersistentManager();
    DataBuilderReport report;
    EngineString error;
    const bool built = BuildPlayerData(folder.c_str(), options, &report, error);
    DestroyPersistentManager();
    ShutdownDataBuilderEngine();
    if (built && !quiet)
    {
        size_t objects = 0;
        for (const DataBuilderWrittenFile& file : report.files)
        {
            printf("  %-26s %6zu object%s %10llu bytes\n", file.name.c_str(), file.objectCount,
                   file.objectCount == 1 ? " " : "s", static_cast<unsigned long long>(file.byteCount));
            objects += file.objectCount;
        }
        printf("orvix-databuilder: wrote %zu files (%zu objects) to %s from %zu sources in %.0f ms\n",
               report.files.size(), objects, folder.c_str(), report.sourceCount, report.seconds * 1000.0);
    }
    return built ? 0 : 1;
}
}

int main(int argc, char** argv)
{
    const char* data = nullptr;
    const char* assets = nullptr;
    bool quiet = false;
    for (int i = 1; i < argc; ++i)
    {
        if (strcmp(argv[i], "--help") == 0 || strcmp(argv[i], "-h") == 0)
        {
            PrintUsage(stdout);
            return 0;
        }
        if (strcmp(argv[i], "--quiet") == 0)
            quiet = true;
        else if (strcmp(argv[i], "--assets") == 0 && i + 1 < argc && argv[i + 1][0] != 0)
            assets = argv[++i];
        else if (argv[i][0] != '-' && argv[i][0] != 0 && data == nullptr)
            data = argv[i];
        else
        {
            fprintf(stderr, "orvix-databuilder: unexpected argument \"%s\"\n", argv[i]);
            PrintUsage(stderr);
            return 1;
        }
    }
    if (data == nullptr)
    {
        PrintUsage(stderr);
        return 1;
    }
    EngineRuntimeStartup();
    const int exitCode = BuildInto(data, assets, quiet);
    EngineRuntimeShutdown();
    return exitCode;
}
