// orvix-databuilder: writes the player's "Data" folder from the sources under Assets/.
#include <cerrno>
#include <csignal>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>
#include <utility>

#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Startup/EngineRuntime.h"
#include "Runtime/Serialization/PersistentManager/PathNamePersistentManager.h"
#include "Tools/DataBuilder/DataBuilder.h"
#include "Tools/DataBuilder/Session/ProjectBuild.h"
#include "Tools/DataBuilder/Sources/ClassReference.h"

namespace
{
// The text is a printf format with one argument, the default assets folder, so a literal percent
// sign added to it must be doubled. Asked-for help goes to stdout, while usage after a mistake
// goes to stderr.
void PrintUsage(FILE* out)
{
    fprintf(out,
            "usage: orvix-databuilder [--assets <folder>] [--quiet] <dataFolder>\n"
            "       orvix-databuilder --project <projectFolder> [--quiet]\n"
            "       orvix-databuilder --new <projectFolder>\n"
            "       [--assembly <file>]... [--script|--disabled-script <GameObject>=<Namespace.Class>@<file>]...\n"
            "\n"
            "Writes the player's data into <dataFolder> from the sources of an Assets/ folder:\n"
            "mainData, level{k-1} and sharedassets{k}.assets per level, resources.assets and\n"
            "\"orvix default resources\". The files are written beside <dataFolder> first and then\n"
            "moved in; a failed build leaves <dataFolder> as it was. Relative folders are taken\n"
            "from where the program starts. Script components need their assemblies, and the\n"
            "engine's, in <dataFolder>/Managed. The source format: Assets/SourceFormat.md.\n"
            "\n"
            "  --project <folder> build a project: compile the .cs files below <folder>/Assets\n"
            "                     against the engine's assemblies and write <folder>/Build/Data\n"
            "                     with the player beside it (<folder>/Build/orvix-player); the\n"
            "                     engine's default resources and shaders fill in what the\n"
            "                     project does not have\n"
            "  --new <folder>     make a new project there from the starter\n"
            "  --assets <folder>  the Assets/ folder to build (default: %s)\n"
            "  --quiet            print no line of its own on success (warnings still print)\n"
            "  --reference <file> write the reference of every class and its fields (Markdown)\n"
            "                     to <file> instead of building\n"
            "  --help             print this text\n"
            "\n"
            "For tests of the player (the data they make is not checked):\n"
            "  --assembly <file>  list one more assembly in the scripting manager, as given\n"
            "  --script <GameObject>=<Namespace.Class>@<file>\n"
            "                     put a script component on a root game object of the first\n"
            "                     level; its class is not looked up (--disabled-script: disabled)\n"
            "\n"
            "Exits 0 when the data was written, 1 otherwise (the reason is printed on one line).\n",
            kDataBuilderDefaultAssetsFolder);
}

// "<GameObject>=<Namespace.Class>@<Assembly.dll>"; false when it is not that.
bool ParseScriptArgument(const char* text, bool enabled, DataBuilderScript& script)
{
    const std::string value(text);
    const size_t equals = value.find('=');
    const size_t at = value.rfind('@');
    // Needs at least one character in each part: `at < equals + 2` refuses an empty class as well
    // as an '@' that comes before the '='.
    if (equals == std::string::npos || equals == 0 || at == std::string::npos || at < equals + 2 ||
        at + 1 == value.size())
        return false;
    const std::string fullName = value.substr(equals + 1, at - equals - 1);
    // The last dot ends the namespace, so "A.B.C" gives namespace "A.B" and class "C"; a name
    // without a dot has an empty namespace.
    const size_t dot = fullName.rfind('.');
    script.gameObject = value.substr(0, equals).c_str();
    script.namespaze = dot != std::string::npos ? fullName.substr(0, dot).c_str() : "";
    script.className = (dot != std::string::npos ? fullName.substr(dot + 1) : fullName).c_str();
    script.assembly = value.substr(at + 1).c_str();
    script.enabled = enabled;
    // "Game." gets past the checks above but leaves no class name. By then `script` is already
    // filled in, so the caller must drop it on false.
    return !script.className.empty();
}

// Expects the engine runtime to be started by the caller. The persistent manager lives inside the
// builder engine's lifetime, so the two are taken down in reverse order, and the exit code is kept
// until both are gone.
int BuildProjectFolder(const char* project, bool quiet)
{
    InitializeDataBuilderEngine();
    CreatePersistentManager();
    const int exitCode = BuildProject(project, quiet, GetProjectBuildEngine());
    DestroyPersistentManager();
    ShutdownDataBuilderEngine();
    return exitCode;
}

// Builds the data folder from an assets folder and returns the process exit code. `report` and
// `error` are still read after the builder engine is shut down; they end when this function
// returns, ahead of the runtime shutdown in main.
int BuildInto(const char* dataArgument, const char* assetsArgument, bool quiet, DataBuilderOptions& options)
{
    std::error_code failure;
    const std::filesystem::path folder = std::filesystem::absolute(dataArgument, failure);
    if (failure)
    {
        fprintf(stderr, "orvix-databuilder: \"%s\" is not a usable path: %s\n", dataArgument, failure.message().c_str());
        return 1;
    }
    // Without --assets the options keep the folder they were constructed with.
    if (assetsArgument != nullptr)
        options.assetsFolder = std::filesystem::absolute(assetsArgument, failure).c_str();
    InitializeDataBuilderEngine();
    CreatePersistentManager();
    DataBuilderReport report;
    EngineString error;
    // The reason comes back in `error` and is printed once below, in the tool's own form.
    options.logFailure = false;
    const bool built = BuildPlayerData(folder.c_str(), options, &report, error);
    DestroyPersistentManager();
    ShutdownDataBuilderEngine();
    if (!built)
        fprintf(stderr, "orvix-databuilder: %s\n", error.c_str());
    if (built && !quiet)
    {
        size_t objects = 0;
        for (const DataBuilderWrittenFile& file : report.files)
        {
            // The blank in place of the plural "s" keeps the byte column aligned when a file holds
            // one object.
            printf("  %-26s %6zu object%s %10llu bytes\n", file.name.c_str(), file.objectCount,
                   file.objectCount == 1 ? " " : "s", static_cast<unsigned long long>(file.byteCount));
            objects += file.objectCount;
        }
        printf("orvix-databuilder: wrote %zu files (%zu objects) to %s from %zu sources in %.0f ms\n",
               report.files.size(), objects, folder.c_str(), report.sourceCount, report.seconds * 1000.0);
    }
    return built ? 0 : 1;
}

// Makes the whole text before opening the file, so the engine part is over by the time anything is
// written.
int WriteReference(const char* path)
{
    InitializeDataBuilderEngine();
    const std::string text = WriteClassReference();
    ShutdownDataBuilderEngine();
    // Cleared so that a leftover code from earlier work cannot be reported as the cause. If a
    // write fails without setting errno, the message falls back to EIO.
    errno = 0;
    FILE* file = fopen(path, "wb");
    // Flushing here brings out errors in buffered bytes while errno still belongs to them; a full
    // disk may not show in fwrite itself.
    bool written = file != nullptr && fwrite(text.data(), 1, text.size(), file) == text.size() && fflush(file) == 0;
    int error = errno;
    // An opened file is closed whether or not the write succeeded, since fclose comes before
    // `written` in the test. A close error replaces `error` only when nothing failed earlier,
    // which keeps the first cause.
    if (file != nullptr && fclose(file) != 0 && written)
    {
        written = false;
        error = errno;
    }
    if (!written)
    {
        // A reference cut short is no reference: nothing stays in its place.
        if (file != nullptr)
            remove(path);
        fprintf(stderr, "orvix-databuilder: cannot write the reference to \"%s\": %s\n", path,
                strerror(error != 0 ? error : EIO));
        return 1;
    }
    return 0;
}

// The engine's own start-up lines (the script runtime's folders, the
// graphics device) say nothing about the build: the tool prints its own
// lines and the engine's warnings and errors, in the player's short form.
int BuilderConsoleLine(LogType type, const char* format, va_list args)
{
    // Returns 0 for a line dropped here or printed below, and 1 when ShortLogMessage returns
    // false.
    if (type == kLogTypeLog || type == kLogTypeConsole)
        return 0;
    std::string line;
    if (!ShortLogMessage(type, format, args, line))
        return 1;
    fputs(line.c_str(), stdout);
    // Flushed line by line, so a warning is not left in the buffer if the process ends abruptly.
    fflush(stdout);
    return 0;
}
}

// Parses all arguments before starting anything, then picks one job in a fixed order: reference,
// new project, project build, plain build. With both --reference and --project given, the
// reference is written and no project is built.
int main(int argc, char** argv)
{
    // Installed ahead of engine start-up, so that start-up lines already pass through the filter.
    SetConsolePrintHook(&BuilderConsoleLine);
    const char* data = nullptr;
    const char* assets = nullptr;
    const char* reference = nullptr;
    const char* project = nullptr;
    const char* newProject = nullptr;
    bool quiet = false;
    DataBuilderOptions options;
    // A file-size limit must not end the program: a write past it fails, and
    // the writer names the file and why.
    signal(SIGXFSZ, SIG_IGN);
    for (int i = 1; i < argc; ++i)
    {
        if (strcmp(argv[i], "--help") == 0 || strcmp(argv[i], "-h") == 0)
        {
            PrintUsage(stdout);
            return 0;
        }
        // An option that lacks its value fails its own test and falls through to the last branch,
        // which reports the option as unexpected. A repeated --assets keeps the last folder,
        // --assembly and --script add up, and a second data folder is refused.
        if (strcmp(argv[i], "--quiet") == 0)
            quiet = true;
        else if (strcmp(argv[i], "--assets") == 0 && i + 1 < argc && argv[i + 1][0] != 0)
            assets = argv[++i];
        else if (strcmp(argv[i], "--reference") == 0 && i + 1 < argc && argv[i + 1][0] != 0)
            reference = argv[++i];
        else if (strcmp(argv[i], "--project") == 0 && i + 1 < argc && argv[i + 1][0] != 0)
            project = argv[++i];
        else if (strcmp(argv[i], "--new") == 0 && i + 1 < argc && argv[i + 1][0] != 0)
            newProject = argv[++i];
        else if (strcmp(argv[i], "--assembly") == 0 && i + 1 < argc)
            options.assemblies.push_back(EngineString(argv[++i]));
        else if ((strcmp(argv[i], "--script") == 0 || strcmp(argv[i], "--disabled-script") == 0) && i + 1 < argc)
        {
            DataBuilderScript script;
            // The index moves on after parsing succeeds, so the message can still name the
            // argument that follows the option.
            if (!ParseScriptArgument(argv[i + 1], strcmp(argv[i], "--script") == 0, script))
            {
                fprintf(stderr, "orvix-databuilder: \"%s\" is not <GameObject>=<Namespace.Class>@<Assembly.dll>\n",
                        argv[i + 1]);
                return 1;
            }
            options.scripts.push_back(script);
            ++i;
        }
        else if (argv[i][0] != '-' && argv[i][0] != 0 && data == nullptr)
            data = argv[i];
        else
        {
            fprintf(stderr, "orvix-databuilder: unexpected argument \"%s\"\n", argv[i]);
            PrintUsage(stderr);
            return 1;
        }
    }
    if (reference != nullptr)
    {
        EngineRuntimeStartup();
        const int exitCode = WriteReference(reference);
        EngineRuntimeShutdown();
        return exitCode;
    }
    // This path does not start the engine runtime here, unlike the other jobs.
    if (newProject != nullptr)
        return MakeNewProject(newProject, GetProjectBuildEngine());
    if (project != nullptr)
    {
        // The project folder fixes both where sources are read and where data goes, so another
        // folder would contradict it.
        if (data != nullptr || assets != nullptr)
        {
            fprintf(stderr, "orvix-databuilder: --project builds into <project>/Build/Data and takes no other folder\n");
            return 1;
        }
        EngineRuntimeStartup();
        const int exitCode = BuildProjectFolder(project, quiet);
        EngineRuntimeShutdown();
        return exitCode;
    }
    if (data == nullptr)
    {
        PrintUsage(stderr);
        return 1;
    }
    EngineRuntimeStartup();
    // Declared outside the block so the result outlives the options and can be returned after the
    // runtime is shut down.
    int exitCode = 1;
    {
        // The options hold engine memory: they end before the engine's
        // allocators do, which drop whatever is freed after them.
        DataBuilderOptions buildOptions = std::move(options);
        exitCode = BuildInto(data, assets, quiet, buildOptions);
    }
    // A runtime the script components started is left to the process's exit:
    // its own shutdown waits seconds for its threads and the data is written.
    EngineRuntimeShutdown();
    return exitCode;
}
