#include "Tools/DataBuilder/Session/ProjectBuild.h"

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <system_error>
#include <vector>

#include "Runtime/Core/Utilities/Files/FileSystemServices.h"
#include "Tools/DataBuilder/DataBuilder.h"
#include "Tools/DataBuilder/Sources/SourceValue.h"

namespace fs = std::filesystem;

// The engine's build gives these (Tools/CMakeLists.txt).
static const ProjectBuildEngine kBuildEngine = {
    ORVIX_DATABUILDER_ASSETS, ORVIX_DATABUILDER_ENGINE_MANAGED, ORVIX_DATABUILDER_MCS,
    ORVIX_DATABUILDER_MCS_FLAGS, ORVIX_DATABUILDER_PLAYER, ORVIX_DATABUILDER_STARTER};

const ProjectBuildEngine& GetProjectBuildEngine()
{
    return kBuildEngine;
}

namespace
{
const char kProgram[] = "orvix-databuilder";
const char* const kEngineAssemblies[] = {"OrvixEngine.dll", "OrvixEngine.UI.dll"};
const char kGameAssembly[] = "Assembly-CSharp.dll";

int Refuse(const std::string& reason)
{
    fprintf(stderr, "%s: %s\n", kProgram, reason.c_str());
    return 1;
}

// The project's scripts, relative to the project folder, in byte order.
std::vector<std::string> ListScripts(const fs::path& project, std::error_code& failure)
{
    std::vector<std::string> scripts;
    for (fs::recursive_directory_iterator it(project / "Assets", failure), end; !failure && it != end;
         it.increment(failure))
    {
        std::error_code entryFailure;
        if (it->is_regular_file(entryFailure) && it->path().extension() == ".cs")
            scripts.push_back(it->path().lexically_relative(project).generic_string());
    }
    std::sort(scripts.begin(), scripts.end());
    return scripts;
}

// The engine's own assemblies build with warnings as errors; a game's scripts
// do not: an unused variable while trying something out is printed with its
// file and line and the build goes on.
bool TurnsWarningsIntoErrors(const std::string& flag)
{
    return flag.size() > 1 && (flag[0] == '-' || flag[0] == '/') && flag.compare(1, 11, "warnaserror") == 0 &&
           (flag.size() == 12 || flag.compare(12, std::string::npos, "+") == 0);
}

// Runs the compiler in the project folder, so its messages name the scripts
// as the project does ("Assets/Scripts/Spin.cs(12,9): error ..."). No shell:
// the arguments reach the compiler as they are. The compiler's exit code, or
// -1 when it cannot be run.
int RunCompiler(const ProjectBuildEngine& engine, const fs::path& project, const std::vector<std::string>& scripts,
                const fs::path& output)
{
    std::vector<std::string> arguments{engine.compiler};
    std::istringstream flags(engine.compilerFlags);
    for (std::string flag; flags >> flag;)
        if (!TurnsWarningsIntoErrors(flag))
            arguments.push_back(flag);
    arguments.push_back("-out:" + output.string());
    for (const char* assembly : kEngineAssemblies)
        arguments.push_back("-r:" + (fs::path(engine.managedFolder) / assembly).string());
    arguments.insert(arguments.end(), scripts.begin(), scripts.end());
    std::vector<char*> argv;
    for (std::string& argument : arguments)
        argv.push_back(&argument[0]);
    argv.push_back(nullptr);

    fflush(stdout);
    fflush(stderr);
    const pid_t child = fork();
    if (child < 0)
        return -1;
    if (child == 0)
    {
        if (chdir(project.c_str()) == 0)
            execv(argv[0], argv.data());
        _exit(127);
    }
    int status = 0;
    while (waitpid(child, &status, 0) < 0)
        if (errno != EINTR)
            return -1;
    if (!WIFEXITED(status))
        return -1;
    return WEXITSTATUS(status) == 127 ? -1 : WEXITSTATUS(status);
}

std::string PlacingRefusal(const ProjectBuildEngine& engine, const fs::path& bundle)
{
    return "the player \"" + std::string(engine.player) + "\" cannot be placed in \"" + bundle.string() + "\": ";
}

// Readies the player beside the data under a name of its own, a hard link
// when the file systems allow, else a copy: what can fail for want of space
// is done before the data is replaced. `staged` stays empty when the bundle
// already holds this very player.
bool StagePlayer(const ProjectBuildEngine& engine, const fs::path& bundle, fs::path& staged, std::string& error)
{
    const fs::path target = bundle / fs::path(engine.player).filename();
    std::error_code failure;
    if (fs::exists(target, failure) && fs::equivalent(target, engine.player, failure))
        return true;
    if (fs::is_directory(target, failure))
    {
        error = PlacingRefusal(engine, bundle) + "\"" + target.filename().string() + "\" there is a folder";
        return false;
    }
    const fs::path placing = bundle / (".placing-" + target.filename().string());
    fs::remove(placing, failure);
    fs::create_hard_link(engine.player, placing, failure);
    if (failure)
    {
        int copyError = 0;
        if (!CopyRegularFile(engine.player, placing.c_str(), &copyError))
        {
            error = PlacingRefusal(engine, bundle) + std::generic_category().message(copyError);
            return false;
        }
    }
    staged = placing;
    return true;
}

// Puts the staged player in place, once the data is built.
bool PlaceStagedPlayer(const ProjectBuildEngine& engine, const fs::path& bundle, const fs::path& staged,
                       std::string& error)
{
    if (staged.empty())
        return true;
    std::error_code failure;
    fs::rename(staged, bundle / fs::path(engine.player).filename(), failure);
    if (!failure)
        return true;
    error = PlacingRefusal(engine, bundle) + failure.message();
    fs::remove(staged, failure);
    return false;
}

// The compiled scripts and the engine's assemblies, in a folder beside the
// data that the data build moves in.
bool MakeManagedFolder(const ProjectBuildEngine& engine, const fs::path& project, const fs::path& managed,
                       std::string& error)
{
    std::error_code failure;
    for (const char* assembly : kEngineAssemblies)
        for (const std::string& suffix : {std::string(), std::string(".mdb")})
        {
            const fs::path from = fs::path(engine.managedFolder) / (assembly + suffix);
            if (suffix.empty() && !fs::exists(from, failure))
            {
                error = "the engine's assembly \"" + from.string() + "\" is missing: build the engine first";
                return false;
            }
            // Copied by hand: a copy short of room names why, where the
            // library's copy says "Input/output error".
            int copyError = 0;
            if (fs::exists(from, failure) && !CopyRegularFile(from.c_str(), (managed / (assembly + suffix)).c_str(), &copyError))
            {
                error = "\"" + from.string() + "\" cannot be copied: " + std::generic_category().message(copyError);
                return false;
            }
            if (failure)
            {
                error = "\"" + from.string() + "\" cannot be copied: " + failure.message();
                return false;
            }
        }
    const std::vector<std::string> scripts = ListScripts(project, failure);
    if (failure)
    {
        error = "the scripts below \"" + (project / "Assets").string() + "\" cannot be listed: " + failure.message();
        return false;
    }
    if (scripts.empty())
        return true;
    const int status = RunCompiler(engine, project, scripts, managed / kGameAssembly);
    if (status < 0)
    {
        error = "the C# compiler \"" + std::string(engine.compiler) + "\" cannot be run";
        return false;
    }
    if (status != 0)
    {
        error = "the project's scripts do not compile (the compiler's messages are above)";
        return false;
    }
    return true;
}

// Writes `text` beside `path` and renames it over: a write the disk does not
// take leaves the file as it was. False with the reason.
bool ReplaceFileText(const fs::path& path, const std::string& text, std::string& error)
{
    const fs::path writing = path.string() + ".writing";
    std::ofstream out(writing, std::ios::binary | std::ios::trunc);
    out << text;
    out.close();
    std::error_code failure;
    if (out)
        fs::rename(writing, path, failure);
    if (out && !failure)
        return true;
    error = "\"" + path.string() + "\" cannot be written" + (failure ? ": " + failure.message() : std::string());
    fs::remove(writing, failure);
    return false;
}

// The bundle's identifier keys the player's preferences and caches, so each
// project needs its own: PlayerSettings' bundleIdentifier when the project
// gives one (letters, digits, '-' and '.' of it), else
// "com.<company>.<product>" (letters, digits and '-' of each); empty when
// neither names anything.
std::string ProjectBundleIdentifier(const fs::path& settingsFile)
{
    std::ifstream in(settingsFile, std::ios::binary);
    const SourceValue settings = SourceValue::parse(in, nullptr, false);
    const SourceValue* player = nullptr;
    if (settings.is_object() && settings.contains("managers") && settings["managers"].is_object() &&
        settings["managers"].contains("PlayerSettings") && settings["managers"]["PlayerSettings"].is_object())
        player = &settings["managers"]["PlayerSettings"];
    auto text = [&](const char* key) {
        return player != nullptr && player->contains(key) && (*player)[key].is_string() ? (*player)[key].get<std::string>()
                                                                                          : std::string();
    };
    auto part = [](const std::string& name, bool dots) {
        std::string kept;
        for (char c : name)
            if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
                (dots && c == '.'))
                kept += c;
        return kept;
    };
    const std::string given = part(text("bundleIdentifier"), true);
    if (!given.empty())
        return given;
    const std::string company = part(text("companyName"), false);
    const std::string product = part(text("productName"), false);
    if (company.empty() && product.empty())
        return std::string();
    return "com." + (company.empty() ? std::string("company") : company) + "." + (product.empty() ? std::string("product") : product);
}

// Names the bundle in its info file beside the data, keeping the file's
// other lines.
bool WriteBundleIdentifier(const fs::path& bundle, const std::string& identifier, std::string& error)
{
    const fs::path info = bundle / "BundleInfo.txt";
    std::string kept;
    {
        std::ifstream in(info, std::ios::binary);
        std::string line;
        while (std::getline(in, line))
        {
            std::string key = line.substr(0, line.find('='));
            key.erase(0, std::min(key.size(), key.find_first_not_of(" \t")));
            key.erase(key.find_last_not_of(" \t\r") + 1);
            if (line.find('=') == std::string::npos || key != "CFBundleIdentifier")
                kept += line + "\n";
        }
    }
    return ReplaceFileText(info, kept + "CFBundleIdentifier = " + identifier + "\n", error);
}
}

int BuildProject(const char* projectFolder, bool quiet, const ProjectBuildEngine& engine)
{
    std::error_code failure;
    const fs::path project = fs::absolute(projectFolder, failure).lexically_normal();
    if (failure || !fs::is_regular_file(project / "Assets" / "ProjectSettings.json", failure))
        return Refuse("\"" + std::string(projectFolder) +
                      "\" holds no Assets/ProjectSettings.json: it is no project (make one with --new)");
    const fs::path bundle = project / "Build";
    const fs::path data = bundle / "Data";
    const bool madeBundle = !fs::exists(bundle, failure);
    fs::create_directories(bundle, failure);
    if (failure)
        return Refuse("\"" + bundle.string() + "\" cannot be made: " + failure.message());

    // The scripts compile into a "Managed" folder of a staging folder beside
    // the data, which the data build reads them from and then moves in.
    std::string pattern = (bundle / ".compiling-XXXXXX").string();
    if (mkdtemp(&pattern[0]) == nullptr)
        return Refuse("no folder to compile in can be made in \"" + bundle.string() + "\"");
    const fs::path staging = pattern;
    const fs::path managed = staging / "Managed";
    const bool hadData = fs::exists(data, failure);
    size_t sourceCount = 0;
    std::string error;
    fs::path stagedPlayer;
    bool built = StagePlayer(engine, bundle, stagedPlayer, error);
    built = built && fs::create_directory(managed, failure) && MakeManagedFolder(engine, project, managed, error);
    if (failure)
        error = "\"" + managed.string() + "\" cannot be made: " + failure.message();
    if (built)
    {
        DataBuilderOptions options;
        options.assetsFolder = (project / "Assets").c_str();
        options.engineAssetsFolder = engine.assetsFolder;
        options.managedFolder = managed.c_str();
        options.installManagedFolder = true;
        options.logFailure = false;
        DataBuilderReport report;
        EngineString buildError;
        built = BuildPlayerData(data.c_str(), options, &report, buildError);
        if (!built)
            error = buildError.c_str();
        sourceCount = report.sourceCount;
    }
    fs::remove_all(staging, failure);
    if (built && !PlaceStagedPlayer(engine, bundle, stagedPlayer, error))
        return Refuse(error + "; \"" + data.string() + "\" holds the new build");
    const std::string identifier = built ? ProjectBundleIdentifier(project / "Assets" / "ProjectSettings.json") : std::string();
    if (!identifier.empty() && !WriteBundleIdentifier(bundle, identifier, error))
        return Refuse(error + "; \"" + data.string() + "\" holds the new build");
    if (!built)
    {
        if (!stagedPlayer.empty())
            fs::remove(stagedPlayer, failure);
        if (!hadData && fs::is_directory(data, failure) && fs::is_empty(data, failure))
            fs::remove(data, failure);
        if (madeBundle && fs::is_empty(bundle, failure))
            fs::remove(bundle, failure);
        return Refuse(error + "; \"" + bundle.string() + "\" is left as it was");
    }
    if (!quiet)
    {
        printf("%s: built %zu sources of %s into %s\n", kProgram, sourceCount, project.c_str(), data.c_str());
        printf("%s: run it with %s\n", kProgram, (bundle / fs::path(engine.player).filename()).c_str());
    }
    return 0;
}

namespace
{
// Copies the starter into `to` file by file; false, with the file and the
// system's reason, at the first one that cannot be copied whole.
bool CopyStarter(const fs::path& from, const fs::path& to, std::string& error)
{
    std::error_code failure;
    for (fs::recursive_directory_iterator it(from, failure), end; !failure && it != end; it.increment(failure))
    {
        const fs::path relative = it->path().lexically_relative(from);
        int copyError = 0;
        if (it->is_directory(failure))
            fs::create_directory(to / relative, failure);
        else if (!failure && !CopyRegularFile(it->path().c_str(), (to / relative).c_str(), &copyError))
        {
            error = "the starter's \"" + relative.generic_string() + "\" cannot be copied into \"" + to.string() +
                    "\": " + strerror(copyError);
            return false;
        }
    }
    if (failure)
        error = "the starter cannot be copied into \"" + to.string() + "\": " + failure.message();
    return !failure;
}

// The starter's product takes the new project's folder name: the product
// names the bundle, and two projects of one name would share their
// preferences. The starter's text is kept as it is written, but for the name.
void NameTheProduct(const fs::path& settingsFile, const std::string& name)
{
    const std::string starterName = "\"productName\": \"My Game\"";
    std::ifstream in(settingsFile, std::ios::binary);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    in.close();
    const size_t at = text.find(starterName);
    if (name.empty() || at == std::string::npos)
        return;
    text.replace(at, starterName.size(), "\"productName\": " + SourceValue(name).dump());
    // A write the disk does not take keeps the starter's name.
    std::string ignored;
    (void)ReplaceFileText(settingsFile, text, ignored);
}
}

int MakeNewProject(const char* folder, const ProjectBuildEngine& engine)
{
    std::error_code failure;
    const fs::path target = fs::absolute(folder, failure).lexically_normal();
    if (failure)
        return Refuse("\"" + std::string(folder) + "\" is not a usable path");
    if (fs::exists(target, failure) && !(fs::is_directory(target, failure) && fs::is_empty(target, failure)))
        return Refuse("\"" + std::string(folder) + "\" exists and is not an empty folder");
    if (!fs::is_directory(engine.starter, failure))
        return Refuse("the starter project \"" + std::string(engine.starter) + "\" is missing");
    const bool made = !fs::exists(target, failure);
    fs::create_directories(target, failure);
    if (failure)
        return Refuse("\"" + target.string() + "\" cannot be made: " + failure.message());
    std::string error;
    if (!CopyStarter(engine.starter, target, error))
    {
        // A half project would build and run wrong: what was copied goes.
        if (made)
            fs::remove_all(target, failure);
        else
            for (fs::directory_iterator it(target, failure), end; !failure && it != end; it.increment(failure))
                fs::remove_all(it->path(), failure);
        return Refuse(error + "; nothing is left there");
    }
    NameTheProduct(target / "Assets" / "ProjectSettings.json", target.filename().empty()
                                                                   ? target.parent_path().filename().string()
                                                                   : target.filename().string());
    printf("%s: made the project %s; build it with: %s --project %s\n", kProgram, target.c_str(), kProgram, folder);
    return 0;
}
