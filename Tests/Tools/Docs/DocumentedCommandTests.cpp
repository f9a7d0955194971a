// The commands the README and docs/ show run as written, so the documentation
// cannot rot; and the reference in docs/ is generated from the build.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "Tests/Common/TestTempFolder.h"
#include "Tests/Tools/Player/BuiltPlayerSupport.h"

namespace documented_commands
{
namespace fs = std::filesystem;
using built_player::BuildFolder;

const fs::path kSourceFolder = fs::path(ORVIX_GAME_ASSETS).parent_path();

std::string ReadText(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The checkout's top-level folders, build folders and hidden ones left out.
std::vector<fs::path> SourceFolders()
{
    std::vector<fs::path> folders;
    std::error_code error;
    for (fs::directory_iterator it(kSourceFolder, error), end; !error && it != end; it.increment(error))
    {
        const std::string name = it->path().filename().string();
        if (it->is_directory() && name.rfind("build", 0) != 0 && name[0] != '.')
            folders.push_back(it->path());
    }
    std::sort(folders.begin(), folders.end());
    return folders;
}

// The documents people read: the README, everything below docs/, and the
// README of every folder of the code (Runtime/README.md, ...).
std::vector<fs::path> DocumentFiles()
{
    std::vector<fs::path> files{kSourceFolder / "README.md"};
    std::error_code error;
    for (fs::recursive_directory_iterator it(kSourceFolder / "docs", error), end; !error && it != end; it.increment(error))
        if (it->is_regular_file() && it->path().extension() == ".md")
            files.push_back(it->path());
    for (const fs::path& folder : SourceFolders())
    {
        if (folder.filename() == "docs")
            continue;
        for (fs::recursive_directory_iterator it(folder, error), end; !error && it != end; it.increment(error))
            if (it->is_regular_file() && it->path().filename() == "README.md")
                files.push_back(it->path());
    }
    std::sort(files.begin(), files.end());
    return files;
}

// The lines of each fenced block whose info string is "sh".
std::vector<std::vector<std::string> > ShellBlocks(const std::string& text)
{
    std::vector<std::vector<std::string> > blocks;
    std::istringstream lines(text);
    std::string line;
    bool inShell = false, inOther = false;
    while (std::getline(lines, line))
    {
        if (line.rfind("```", 0) == 0)
        {
            if (inShell || inOther)
                inShell = inOther = false;
            else if (line == "```sh")
            {
                inShell = true;
                blocks.emplace_back();
            }
            else
                inOther = true;
        }
        else if (inShell && !line.empty())
            blocks.back().push_back(line);
    }
    return blocks;
}

// A documented line as this test runs it. `./test.sh` is the run this test is
// part of, so it is left out; `./run.sh` installs and builds what this run
// already built and then starts the player, which runs until it is stopped
// unless a frame count is given: the test gives it three frames, headless.
bool CommandForLine(const std::string& line, std::string& command)
{
    if (line == "./test.sh")
        return false;
    if (line.rfind("./run.sh", 0) == 0)
    {
        const std::string arguments = line.substr(strlen("./run.sh"));
        command = "build/orvix-player" + arguments;
        if (arguments.find("-frames") == std::string::npos)
            command += " -batchmode -frames 3";
        return true;
    }
    command = line;
    return true;
}

class DocumentedCommands : public ::testing::TestWithParam<fs::path>
{
};

TEST_P(DocumentedCommands, RunAsWritten)
{
    const std::vector<std::vector<std::string> > blocks = ShellBlocks(ReadText(GetParam()));
    ASSERT_FALSE(blocks.empty());
    // The commands of one document run one after the other in one folder, as a
    // reader at the top of a checkout would run them; the checkout's files and
    // the build are linked in.
    const fs::path folder = MakeTestTempFolder("docs-");
    ASSERT_FALSE(folder.empty());
    std::error_code error;
    fs::create_directory_symlink(BuildFolder(), folder / "build", error);
    for (const char* entry : {"Assets", "templates", "Tests", "tap.events", "scripts"})
        if (fs::exists(kSourceFolder / entry))
            fs::create_symlink(kSourceFolder / entry, folder / entry, error);
    // The folder comes in as the script's argument, never as its text, and is
    // shifted off before the documents' commands.
    std::string script = "set -e\ncd \"$1\"\nshift\nexport LP_NUM_THREADS=0\n";
    for (const std::vector<std::string>& block : blocks)
        for (const std::string& line : block)
        {
            std::string command;
            if (CommandForLine(line, command))
                script += "echo '$ " + command + "'\n" + command + "\n";
        }
    {
        std::ofstream(folder / "commands.sh") << script;
    }
    ProgramLaunch run;
    run.arguments = {ProgramOnPath("bash"), (folder / "commands.sh").string(), folder.string()};
    run.outputFile = (folder / "output.txt").string();
    const int status = RunProgram(run).exitCode;
    const std::string output = ReadText(folder / "output.txt");
    fs::remove_all(folder, error);
    EXPECT_EQ(status, 0) << GetParam() << ":\n" << output.substr(output.size() > 4000 ? output.size() - 4000 : 0);
}

// The documents that show commands.
std::vector<fs::path> CommandDocuments()
{
    std::vector<fs::path> files;
    for (const fs::path& file : DocumentFiles())
        if (!ShellBlocks(ReadText(file)).empty())
            files.push_back(file);
    return files;
}

INSTANTIATE_TEST_SUITE_P(Documents, DocumentedCommands, ::testing::ValuesIn(CommandDocuments()),
                         [](const ::testing::TestParamInfo<fs::path>& info) {
                             std::string name = fs::relative(info.param, kSourceFolder).string();
                             for (char& c : name)
                                 if (!isalnum(static_cast<unsigned char>(c)))
                                     c = '_';
                             return name;
                         });

TEST(Readme, IsShortAndItsLinesFitAScreen)
{
    const std::string text = ReadText(kSourceFolder / "README.md");
    EXPECT_LT(text.size(), 10u * 1024u);
    std::istringstream lines(text);
    std::string line;
    int number = 0;
    while (std::getline(lines, line))
    {
        ++number;
        EXPECT_LE(line.size(), 200u) << "README.md line " << number;
    }
}

// Every relative link of the documents leads to a file of the checkout.
TEST(Documents, RelativeLinksLeadToFiles)
{
    for (const fs::path& file : DocumentFiles())
    {
        const std::string text = ReadText(file);
        for (size_t at = text.find("]("); at != std::string::npos; at = text.find("](", at + 2))
        {
            const size_t end = text.find(')', at);
            std::string target = text.substr(at + 2, end - at - 2);
            if (target.rfind("http", 0) == 0 || target.rfind("#", 0) == 0)
                continue;
            target = target.substr(0, target.find('#'));
            EXPECT_TRUE(fs::exists(file.parent_path() / target)) << file << " links to " << target;
        }
    }
}

bool IsPathCharacter(char c)
{
    return isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '-' || c == '.' || c == '/';
}

bool IsEngineSourceName(const std::string& word)
{
    for (const char* suffix : {".h", ".cpp", ".def", ".cmake", ".allow"})
        if (word.size() > strlen(suffix) && word.compare(word.size() - strlen(suffix), std::string::npos, suffix) == 0)
            return true;
    return false;
}

// The words of `text` that name a file or folder of the checkout: a path whose
// first folder is a top-level folder of the checkout, or, in a document below
// the top, a folder beside the document (Runtime/README.md names
// `Core/Startup/...`). Assets/ is left out at the top: the guide's `Assets/...`
// are a game project's. A word with a placeholder (`<area>`, `*.cs`) is no name, and
// relative links (`../docs/...`) are the link test's.
std::vector<std::pair<std::string, fs::path> > NamedPaths(const fs::path& document, const std::string& text)
{
    std::vector<std::pair<std::string, fs::path> > named;
    const fs::path documentFolder = document.parent_path();
    for (size_t at = 0; at < text.size();)
    {
        if (!IsPathCharacter(text[at]) || (at > 0 && (IsPathCharacter(text[at - 1]) || text[at - 1] == '<' || text[at - 1] == '*')))
        {
            ++at;
            continue;
        }
        size_t end = at;
        while (end < text.size() && IsPathCharacter(text[end]))
            ++end;
        std::string word = text.substr(at, end - at);
        const bool placeholder = end < text.size() && (text[end] == '<' || text[end] == '*' || text[end] == '{');
        at = end;
        while (!word.empty() && (word.back() == '.' || word.back() == '-'))
            word.pop_back();
        const size_t slash = word.find('/');
        if (placeholder || slash == std::string::npos || word[0] == '.' || word[0] == '/' || word.find("//") != std::string::npos)
            continue;
        const std::string first = word.substr(0, slash);
        std::error_code error;
        if (documentFolder != kSourceFolder && fs::is_directory(documentFolder / first, error))
            named.emplace_back(word, documentFolder / word);
        else if (first != "Assets" && first.rfind("build", 0) != 0 && fs::is_directory(kSourceFolder / first, error))
            named.emplace_back(word, kSourceFolder / word);
        else if (IsEngineSourceName(word))
            // The code's own files are named only in the code's folders: a
            // folder renamed away leaves its old name unresolved.
            named.emplace_back(word, documentFolder / word);
    }
    return named;
}

// A file a document names by its path is there: a moved or renamed file fails
// here until the documents follow it.
TEST(Documents, NamedFilesAndFoldersExist)
{
    size_t checked = 0;
    for (const fs::path& file : DocumentFiles())
        for (const std::pair<std::string, fs::path>& named : NamedPaths(file, ReadText(file)))
        {
            ++checked;
            EXPECT_TRUE(fs::exists(named.second)) << fs::relative(file, kSourceFolder) << " names " << named.first;
        }
    // The guides name the code's files; none found means the reading broke.
    EXPECT_GT(checked, 0u);
}

TEST(Documents, PathWordsAreReadAsTheDocumentsMeanThem)
{
    const fs::path runtimeReadme = kSourceFolder / "Runtime" / "README.md";
    const std::string text = "see `Core/Startup/EngineModules.def`, Tests/Common/ChildProcess.h and (Platform/Math/HalfFloat.h).\n"
                             "not `Assets/ProjectSettings.json`, `ScriptBindings/<Area>/`, `Assets/**/*.cs`, "
                             "`build/docs/reference/` or ../docs/README.md; `Scenes/Main.scene.json` is a project's; "
                             "`OldArea/Moved.h` was a folder of the code.";
    std::vector<std::string> words;
    for (const std::pair<std::string, fs::path>& named : NamedPaths(runtimeReadme, text))
        words.push_back(named.first);
    EXPECT_EQ(words, (std::vector<std::string>{"Core/Startup/EngineModules.def", "Tests/Common/ChildProcess.h",
                                               "Platform/Math/HalfFloat.h", "OldArea/Moved.h"}));
    // At the top, Core/ is no folder of the checkout: the name is read from there, and is missing.
    const std::vector<std::pair<std::string, fs::path> > top = NamedPaths(kSourceFolder / "README.md", "`Core/Startup/EngineModules.def`");
    ASSERT_EQ(top.size(), 1u);
    EXPECT_EQ(top[0].second, kSourceFolder / "Core/Startup/EngineModules.def");
    EXPECT_FALSE(fs::exists(top[0].second));
}

TEST(GeneratedReference, ListsTheBuildersFieldsAndTheScriptMembers)
{
    const std::string classes = ReadText(BuildFolder() / "docs" / "reference" / "classes.md");
    const std::string scripting = ReadText(BuildFolder() / "docs" / "reference" / "scripting.md");
    const size_t light = classes.find("\n## Light\n");
    ASSERT_NE(light, std::string::npos);
    const size_t next = classes.find("\n## ", light + 1);
    const std::string lightFields = classes.substr(light, next - light);
    EXPECT_NE(lightFields.find("| `m_Type` | int |"), std::string::npos);
    EXPECT_NE(lightFields.find("| `m_Color.r` | float |"), std::string::npos);
    EXPECT_NE(lightFields.find("| `m_Cookie` | reference to Texture |"), std::string::npos);
    EXPECT_NE(scripting.find("\n## OrvixEngine.Transform\n"), std::string::npos);
    EXPECT_NE(scripting.find("`Vector3 position { get; set; }`"), std::string::npos);
    EXPECT_NE(scripting.find("\n## OrvixEngine.UI.Button\n"), std::string::npos);
}
}
