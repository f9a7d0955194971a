/*
 * Gives shader text Metal programs by translating the GLES3 programs it already holds. A scanner
 * that knows strings and comments finds the SubShader, Program and SubProgram blocks; each GLES3
 * source goes through the translator once per stage, and the results form a copy placed after the
 * original SubShader. The translator looks in an on-disk cache first, and otherwise runs
 * glslangValidator and spirv-cross in a scratch folder and derives the binding directives from the
 * reflection and the Metal text. Failures travel up as false with one reason in `problem`.
 */
#include "Tools/DataBuilder/Graphics/MetalPrograms.h"
#include "Runtime/Core/Utilities/Hashing/SpookyHash.h"
#include "Tools/DataBuilder/Sources/SourceFiles.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <regex>
#include <spawn.h>
#include <sys/stat.h>
#include <sstream>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace
{
// --- Running the tools -----------------------------------------------------------------------

// A folder of its own for one translation, removed with everything in it.
class ScratchFolder
{
public:
    ScratchFolder()
    {
        // An empty TMPDIR counts as unset. mkdtemp writes the final name into its argument, hence
        // the writable, zero-terminated buffer; when it fails, m_Path stays empty, which is what
        // Ok() tests.
        const char* root = getenv("TMPDIR");
        std::string pattern = std::string(root != nullptr && *root != 0 ? root : "/tmp") + "/orvix-msl-XXXXXX";
        std::vector<char> buffer(pattern.begin(), pattern.end());
        buffer.push_back(0);
        if (mkdtemp(buffer.data()) != nullptr)
            m_Path = buffer.data();
    }
    // rmdir removes empty folders only, so the files go first. A file written here without going
    // through File() would keep the folder on disk. Unlinking a name that was never written just
    // fails, which is ignored.
    ~ScratchFolder()
    {
        for (const std::string& file : m_Files)
            unlink(file.c_str());
        if (!m_Path.empty())
            rmdir(m_Path.c_str());
    }
    bool Ok() const { return !m_Path.empty(); }
    // Only records the name for the clean-up and returns the path; nothing is created yet.
    std::string File(const char* name)
    {
        m_Files.push_back(m_Path + "/" + name);
        return m_Files.back();
    }

private:
    std::string m_Path;
    std::vector<std::string> m_Files;
};

// True only when every byte reached the file: the close flushes, and a full
// disk often shows only there.
bool WriteFile(const std::string& path, const std::string& text)
{
    std::ofstream out(path, std::ios::binary);
    out << text;
    out.close();
    return !out.fail();
}

// Runs a program with these arguments (no shell), its output into `log`.
bool RunTool(const std::vector<std::string>& arguments, const std::string& log, std::string& problem)
{
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The order matters: standard output is opened on the log first, then standard error is made a
    // duplicate of it, so both write through one file position. O_TRUNC starts the log afresh for
    // each tool, so an error message quotes just the tool that failed.
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
    // These pointers lead into `arguments`, which has to stay unchanged until the spawn has
    // returned.
    std::vector<char*> argv;
    for (const std::string& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    pid_t pid = 0;
    // Searches PATH for the program, and returns an error number directly instead of setting
    // errno.
    const int spawned = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0)
    {
        problem = arguments[0] + " cannot be started (scripts/install-deps.sh installs it)";
        return false;
    }
    int status = 0;
    // A signal can interrupt the wait while the tool is still running; EINTR therefore means wait
    // again, not failure.
    while (waitpid(pid, &status, 0) < 0)
    {
        if (errno != EINTR)
        {
            problem = arguments[0] + " could not be waited for";
            return false;
        }
    }
    // A tool ended by a signal has no exit status and counts as failed.
    if (WIFEXITED(status) && WEXITSTATUS(status) == 0)
        return true;
    std::string output;
    ReadWholeSourceFile(log, output);
    problem = arguments[0] + " failed: " + output;
    return false;
}

// --- Reading what the tools wrote ------------------------------------------------------------

// Metal source as a quoted string of the shader language can hold it: the
// quoted lines spirv-cross writes are compiler pragmas, dropped.
bool MakeQuotable(std::string& source, std::string& problem)
{
    std::string kept;
    std::istringstream lines(source);
    std::string line;
    while (std::getline(lines, line))
    {
        if (line.find('"') != std::string::npos)
        {
            if (line.compare(0, 7, "#pragma") != 0)
            {
                problem = "the Metal program has a quote the shader text cannot hold: " + line;
                return false;
            }
            continue;
        }
        kept += line + "\n";
    }
    source = kept;
    return true;
}

// Ties a GLSL vertex input to the two names its "Bind" line carries and to the number that sets
// its place in the attribute order.
struct ClassicInput
{
    const char* glslName;
    const char* channel; // source channel name of a "Bind" directive
    const char* target;  // vertex input
    int input;           // vertex input number, for the running attribute order
};

// The tangent is missing here because its place depends on which of the other inputs a program
// uses.
const ClassicInput kClassicInputs[] = {
    {"_glesVertex", "vertex", "Vertex", 0},          {"_glesColor", "color", "Color", 1},
    {"_glesNormal", "normal", "Normal", 2},          {"_glesMultiTexCoord0", "texcoord", "TexCoord0", 4},
    {"_glesMultiTexCoord1", "texcoord1", "TexCoord1", 5}, {"_glesMultiTexCoord2", "texcoord2", "TexCoord2", 6},
    {"_glesMultiTexCoord3", "texcoord3", "TexCoord3", 7}};

// The tangent's possible places: the channel on vertex inputs 6-10.
const ClassicInput kTangentInput = {"_glesTANGENT", "tangent", "", -1};
// Places 6 and 7 are shared with TexCoord2 and TexCoord3 above. A program that reads
// _glesMultiTexCoord2 but not _glesMultiTexCoord3 gets its tangent on 7; one that reads both gets
// it on 8.
const ClassicInput kTangentPlaces[] = {{"_glesTANGENT", "tangent", "TexCoord2", 6},
                                       {"_glesTANGENT", "tangent", "TexCoord3", 7},
                                       {"_glesTANGENT", "tangent", "TexCoord4", 8},
                                       {"_glesTANGENT", "tangent", "TexCoord5", 9},
                                       {"_glesTANGENT", "tangent", "TexCoord6", 10}};

// Null means the input has no entry, which the caller reports as an error; the tangent must be
// handled before this is asked.
const ClassicInput* FindClassicInput(const std::string& name)
{
    for (const ClassicInput& input : kClassicInputs)
        if (name == input.glslName)
            return &input;
    return nullptr;
}

// Vertex inputs take a running attribute index in vertex-input order, as the
// device numbers them; spirv-cross numbered them in declaration order.
bool RenumberAttributes(const nlohmann::json& reflection, std::string& source, std::string& directives, std::string& problem)
{
    // Works in three steps: collect the inputs the reflection lists, place the tangent once the
    // others are known, then number them in sorted order. With _glesMultiTexCoord0, _glesVertex
    // and _glesNormal declared in that order, the sorted numbers are 0, 2 and 4, so the vertex
    // gets attribute 0, the normal 1 and the texture coordinate 2.
    std::vector<const ClassicInput*> inputs;
    bool tangent = false;
    if (reflection.contains("inputs"))
        for (const nlohmann::json& input : reflection["inputs"])
        {
            const std::string name = input.value("name", "");
            if (name == kTangentInput.glslName)
            {
                tangent = true;
                continue;
            }
            const ClassicInput* classic = FindClassicInput(name);
            if (classic == nullptr)
            {
                problem = "the vertex input " + name + " has no vertex channel for Metal";
                return false;
            }
            inputs.push_back(classic);
        }
    // The tangent takes the first free input of TexCoord2-TexCoord6, as the
    // OpenGL ES device places it.
    if (tangent)
    {
        // This waits until every other input has been collected; placed earlier, the tangent could
        // take a number that a later input needs.
        const ClassicInput* place = nullptr;
        for (const ClassicInput& candidate : kTangentPlaces)
            if (std::none_of(inputs.begin(), inputs.end(),
                             [&](const ClassicInput* used) { return used->input == candidate.input; }))
            {
                place = &candidate;
                break;
            }
        if (place == nullptr)
        {
            problem = "the vertex input _glesTANGENT has no free vertex input for Metal";
            return false;
        }
        inputs.push_back(place);
    }
    std::sort(inputs.begin(), inputs.end(), [](const ClassicInput* a, const ClassicInput* b) { return a->input < b->input; });
    for (size_t index = 0; index < inputs.size(); ++index)
    {
        // The leading space and the attribute mark right after the name make the pattern match the
        // whole declared name, not the end of a longer one or a use in the body.
        const std::regex declared(std::string(" ") + inputs[index]->glslName + " \\[\\[attribute\\(\\d+\\)\\]\\]");
        const std::string renumbered = std::string(" ") + inputs[index]->glslName + " [[attribute(" + std::to_string(index) + ")]]";
        if (!std::regex_search(source, declared))
        {
            problem = std::string("spirv-cross wrote no attribute for ") + inputs[index]->glslName;
            return false;
        }
        source = std::regex_replace(source, declared, renumbered);
        // The "Bind" lines come out in the same sorted order as the attribute indices, so the two
        // lists agree.
        directives += std::string("Bind \"") + inputs[index]->channel + "\" " + inputs[index]->target + "\n";
    }
    return true;
}

// The loose uniforms, in the constant buffer spirv-cross binds at buffer 0.
bool AddConstantBuffer(const nlohmann::json& reflection, std::string& directives, std::string& problem)
{
    // A program without uniform blocks is valid and gets no buffer directives.
    if (!reflection.contains("ubos"))
        return true;
    for (const nlohmann::json& ubo : reflection["ubos"])
    {
        const std::string name = ubo.value("name", "");
        const std::string type = ubo.value("type", "");
        // Indexing a const json object with an absent key is undefined behaviour, so contains()
        // has to come before each lookup. A key that is present with the wrong type makes value()
        // throw, which TranslateUncached catches.
        if (!reflection.contains("types") || !reflection["types"].contains(type))
        {
            problem = "the reflection does not describe the uniform block " + name;
            return false;
        }
        const nlohmann::json& block = reflection["types"][type];
        if (!block.contains("members") || !block["members"].is_array())
        {
            problem = "the reflection lists no members of the uniform block " + name;
            return false;
        }
        directives += "ConstBuffer \"" + name + "\" " + std::to_string(ubo.value("block_size", 0)) + "\n";
        for (const nlohmann::json& member : block["members"])
        {
            const std::string memberName = member.value("name", "");
            const std::string memberType = member.value("type", "");
            const std::string offset = std::to_string(member.value("offset", 0));
            static const std::map<std::string, std::string> kDirectives = {
                {"mat4", "Matrix"},       {"mat3", "Matrix"},        {"mat2", "Matrix"},          {"vec4", "Vector"},
                {"vec3", "Vector"},       {"vec2", "Vector"},        {"float", "Float"},          {"int", "ScalarInt"},
                {"ivec2", "VectorInt"},   {"ivec3", "VectorInt"},    {"ivec4", "VectorInt"},      {"bool", "ScalarBool"}};
            const auto directive = kDirectives.find(memberType);
            // No directive written here carries an element count, so an array is refused like an
            // unknown type; otherwise its length would be lost without notice.
            if (directive == kDirectives.end() || member.contains("array"))
            {
                problem = "the uniform " + memberName + " (" + memberType + (member.contains("array") ? " array" : "") +
                          ") has no Metal parameter form";
                return false;
            }
            directives += directive->second + " " + offset + " [" + memberName + "]";
            // The type's last character gives the size suffix. A vec3 at offset 64 becomes "Vector
            // 64 [name] 3" and an ivec4 ends in " 4", while vec4 and mat4 get no suffix and float,
            // int and bool do not end in a digit.
            const char last = memberType.back();
            if (last == '2' || last == '3' || (last == '4' && memberType[0] == 'i'))
                directives += std::string(" ") + last;
            directives += "\n";
        }
        directives += "BindCB \"" + name + "\" 0\n";
    }
    return true;
}

// Textures and their samplers as spirv-cross bound them in the entry point.
bool AddTextures(const std::string& source, std::string& directives, std::string& problem)
{
    // The slots are read from the Metal text because that is where spirv-cross assigns them.
    // "texture2d<float> _MainTex [[texture(0)]]" with "sampler _MainTexSmplr [[sampler(0)]]" gives
    // "SetTexture 0 [_MainTex] 2D 0".
    static const std::regex kTexture("(texture2d|texturecube|depth2d|depthcube|texture3d)<[^>]*> (\\w+) \\[\\[texture\\((\\d+)\\)\\]\\]");
    for (std::sregex_iterator it(source.begin(), source.end(), kTexture), end; it != end; ++it)
    {
        const std::string kind = (*it)[1];
        const std::string name = (*it)[2];
        // The name was matched as word characters only, so it can go into the pattern without
        // escaping.
        const std::regex samplerPattern("sampler " + name + "Smplr \\[\\[sampler\\((\\d+)\\)\\]\\]");
        std::smatch sampler;
        if (!std::regex_search(source, sampler, samplerPattern))
        {
            problem = "the texture " + name + " has no sampler in the Metal program";
            return false;
        }
        const char* dimension = kind == "texture3d" ? "3D" : (kind == "texturecube" || kind == "depthcube") ? "Cube" : "2D";
        directives += "SetTexture " + std::string((*it)[3]) + " [" + name + "] " + dimension + " " + std::string(sampler[1]) + "\n";
    }
    return true;
}

// The program for one stage: the "#version" line first, the stage's define after it.
std::string StageSource(const std::string& glsl, bool vertex)
{
    // One source holds both stages, and this define selects the one to compile. It cannot go first
    // when there is a "#version" line, since GLSL wants that line ahead of all other code.
    const char* define = vertex ? "#define VERTEX\n" : "#define FRAGMENT\n";
    if (glsl.compare(0, 8, "#version") != 0)
        return define + glsl;
    const size_t lineEnd = glsl.find('\n');
    if (lineEnd == std::string::npos)
        return glsl + "\n" + define;
    return glsl.substr(0, lineEnd + 1) + define + glsl.substr(lineEnd + 1);
}

// --- Translation cache -----------------------------------------------------------------------

// Translating takes three tool runs per stage, so results are kept by the
// hash of what went in: ORVIX_METAL_PROGRAM_CACHE names the folder, else the
// user's cache folder. Bump kCacheFormat whenever the translation changes.
const char kCacheFormat[] = "orvix-metal-1";

// An empty result turns the cache off, which is also what setting ORVIX_METAL_PROGRAM_CACHE to an
// empty value does. The named folder is taken as it stands; the other two variables count only
// when they hold absolute paths.
std::string CacheFolder()
{
    if (const char* named = getenv("ORVIX_METAL_PROGRAM_CACHE"))
        return named;
    if (const char* cache = getenv("XDG_CACHE_HOME"))
        if (*cache == '/')
            return std::string(cache) + "/orvix-metal-programs";
    if (const char* home = getenv("HOME"))
        if (*home == '/')
            return std::string(home) + "/.cache/orvix-metal-programs";
    return std::string();
}

std::string CacheKey(const std::string& glsl, bool vertex)
{
    // The stage is part of the hashed text because the same GLSL gives a different program for
    // each stage. The format tag in front makes older entries unreachable once it is changed.
    const std::string input = std::string(kCacheFormat) + (vertex ? "\nvert\n" : "\nfrag\n") + glsl;
    uint64_t low = 0;
    uint64_t high = 0;
    ComputeSpookyHash128(input.data(), input.size(), &low, &high);
    // Two 16-digit halves and the closing zero need 33 bytes.
    char name[40];
    snprintf(name, sizeof(name), "%016llx%016llx", static_cast<unsigned long long>(high), static_cast<unsigned long long>(low));
    return name;
}

// An entry: the directives' length in decimal on the first line, the
// directives, then the program.
bool ReadCached(const std::string& path, MetalStageProgram& out)
{
    std::string entry;
    if (!ReadWholeSourceFile(path, entry))
        return false;
    const size_t lineEnd = entry.find('\n');
    // The length line must hold one to nine characters, which keeps the number small enough that
    // the sum below cannot overflow.
    if (lineEnd == std::string::npos || lineEnd == 0 || lineEnd > 9)
        return false;
    const size_t length = strtoul(entry.substr(0, lineEnd).c_str(), nullptr, 10);
    if (lineEnd + 1 + length > entry.size())
        return false;
    // From here `out` may be filled although the result is false; the caller then translates
    // afresh and overwrites both fields.
    out.directives = entry.substr(lineEnd + 1, length);
    out.program = entry.substr(lineEnd + 1 + length);
    // Stored programs begin with "metal_vs" or "metal_fs", so another beginning marks a damaged
    // entry, which is treated as a miss.
    return out.program.compare(0, 6, "metal_") == 0;
}

// Written under a temporary name and renamed, so a reader never sees half.
void WriteCached(const std::string& folder, const std::string& path, const MetalStageProgram& program)
{
    // Creates the folder and its direct parent, no further levels. Errors are ignored throughout,
    // an existing folder being the usual one: without an entry the next run simply translates
    // again.
    const size_t slash = folder.rfind('/');
    if (slash != std::string::npos && slash > 0)
        mkdir(folder.substr(0, slash).c_str(), 0755);
    mkdir(folder.c_str(), 0755);
    // The process ID keeps two builds that translate the same program from writing into one
    // partial file.
    const std::string partial = path + "." + std::to_string(getpid()) + ".partial";
    if (WriteFile(partial, std::to_string(program.directives.size()) + "\n" + program.directives + program.program))
        rename(partial.c_str(), path.c_str());
    // After a successful rename this name is gone and the call does nothing; after a failed write
    // or rename it removes the leftover.
    unlink(partial.c_str());
}

bool TranslateUncached(const std::string& glsl, bool vertex, MetalStageProgram& out, std::string& problem);

// --- Shader text scanning --------------------------------------------------------------------

// A position past a string literal, comment or single character.
size_t SkipToken(const std::string& text, size_t at)
{
    // A string runs to the next quote, with no escape characters, which is why MakeQuotable
    // refuses quotes inside a program. An unclosed string or comment runs to the end of the text.
    // The result lies beyond `at` whenever `at` is inside the text, so the scanning loops come to
    // an end.
    if (text[at] == '"')
    {
        const size_t close = text.find('"', at + 1);
        return close == std::string::npos ? text.size() : close + 1;
    }
    if (text.compare(at, 2, "//") == 0)
    {
        const size_t lineEnd = text.find('\n', at);
        return lineEnd == std::string::npos ? text.size() : lineEnd + 1;
    }
    if (text.compare(at, 2, "/*") == 0)
    {
        const size_t close = text.find("*/", at + 2);
        return close == std::string::npos ? text.size() : close + 2;
    }
    return at + 1;
}

bool IsWordChar(char c)
{
    // isalnum is undefined for negative values, which a plain char above 127 can be.
    return isalnum(static_cast<unsigned char>(c)) || c == '_';
}

// The word at `at` when it starts there.
bool WordAt(const std::string& text, size_t at, const char* word)
{
    // Both neighbours are checked, so a search for "Program" does not stop inside "SubProgram".
    const size_t length = strlen(word);
    return text.compare(at, length, word) == 0 && (at == 0 || !IsWordChar(text[at - 1])) &&
           (at + length >= text.size() || !IsWordChar(text[at + length]));
}

// The position after the brace that closes the one at `open`; npos when unbalanced.
size_t BlockEnd(const std::string& text, size_t open)
{
    // Stepping with SkipToken leaves out braces in strings and comments, so the GLSL inside a
    // quoted program does not upset the depth.
    int depth = 0;
    for (size_t at = open; at < text.size(); at = SkipToken(text, at))
    {
        if (text[at] == '{')
            ++depth;
        else if (text[at] == '}' && --depth == 0)
            return at + 1;
    }
    return std::string::npos;
}

// Blocks "<word> ... {...}" inside [from, to), at any depth: (start, end).
std::vector<std::pair<size_t, size_t>> FindBlocks(const std::string& text, size_t from, size_t to, const char* word)
{
    // The blocks come back in text order and do not overlap: after a match the scan goes on behind
    // its end, so a block of the same word nested inside is not listed. `from` must not lie within
    // a string or comment.
    std::vector<std::pair<size_t, size_t>> blocks;
    for (size_t at = from; at < to;)
    {
        if (!WordAt(text, at, word))
        {
            at = SkipToken(text, at);
            continue;
        }
        size_t open = at;
        while (open < to && text[open] != '{')
            open = SkipToken(text, open);
        const size_t end = open < to ? BlockEnd(text, open) : std::string::npos;
        // An unbalanced block, or one reaching past `to`, ends the search without an error; the
        // blocks found before it are still returned.
        if (end == std::string::npos || end > to)
            break;
        blocks.emplace_back(at, end);
        at = end;
    }
    return blocks;
}

bool IsProgramBlockOfType(const std::string& text, size_t start, const char* type)
{
    // The first quoted string after the block's start is its type. The closing quote is compared
    // as well, so a longer type beginning with the same letters does not match.
    const size_t quote = text.find('"', start);
    return quote != std::string::npos && text.compare(quote + 1, strlen(type) + 1, std::string(type) + "\"") == 0;
}

// A "vp" block's Metal replacement: its GLES3 sub-programs become Metal
// vertex programs in a "vp" block and Metal fragment programs in an "fp" block.
bool TranslateProgramBlock(const std::string& text, size_t start, size_t end, std::string& out, bool& hadGLES3,
                           std::string& problem)
{
    // `hadGLES3` must be false on entry, since it decides at the end whether the block is replaced
    // or copied as it stands. Sub-programs for other platforms are left out of a replaced block.
    std::string vertexPrograms;
    std::string fragmentPrograms;
    for (const auto& sub : FindBlocks(text, start + 1, end, "SubProgram"))
    {
        const std::string block = text.substr(sub.first, sub.second - sub.first);
        const size_t literal = block.find("\"!!GLES3");
        if (literal == std::string::npos)
            continue;
        const size_t close = block.find('"', literal + 1);
        if (close == std::string::npos)
        {
            problem = "a GLES3 sub-program is not closed";
            return false;
        }
        hadGLES3 = true;
        // The variant's keywords carry over; its parameters are laid out anew.
        std::string carried = " ";
        // The scan skips strings, so the word "Keywords" inside the GLSL source is not taken for a
        // block.
        for (const auto& keywords : FindBlocks(block, 0, block.size(), "Keywords"))
            carried += block.substr(keywords.first, keywords.second - keywords.first) + " ";
        // Eight is the length of the opening quote and "!!GLES3". With the literal at 10 and the
        // closing quote at 50, the GLSL starts at 18 and is 32 characters long.
        const std::string glsl = block.substr(literal + 8, close - literal - 8);
        for (int stage = 0; stage < 2; ++stage)
        {
            MetalStageProgram program;
            if (!TranslateGLES3Program(glsl, stage == 0, program, problem))
                return false;
            std::string& list = stage == 0 ? vertexPrograms : fragmentPrograms;
            // The directives follow the quoted program inside the same braces, along with the
            // keywords of the variant it came from.
            list += "                SubProgram \"metal\" {" + carried + "\"" + program.program + "\"\n" + program.directives + "}\n";
        }
    }
    if (!hadGLES3)
    {
        out += text.substr(start, end - start);
        return true;
    }
    out += "Program \"vp\" {\n" + vertexPrograms + "            }\n            Program \"fp\" {\n" + fragmentPrograms + "            }";
    return true;
}

// The copy of a SubShader with Metal programs; empty when it has no GLES3 program.
bool MetalSubShader(const std::string& text, size_t start, size_t end, std::string& copy, std::string& problem)
{
    // Builds the copy piece by piece: the text between program blocks is taken over as it stands,
    // and `at` marks how far the original has been copied.
    bool any = false;
    bool hasFragmentBlock = false;
    size_t at = start;
    for (const auto& program : FindBlocks(text, start, end, "Program"))
    {
        copy += text.substr(at, program.first - at);
        at = program.second;
        if (IsProgramBlockOfType(text, program.first, "fp"))
        {
            hasFragmentBlock = true;
            copy += text.substr(program.first, program.second - program.first);
            continue;
        }
        bool hadGLES3 = false;
        if (!TranslateProgramBlock(text, program.first, program.second, copy, hadGLES3, problem))
            return false;
        any = any || hadGLES3;
    }
    copy += text.substr(at, end - at);
    // Can only be decided after the loop, because the fragment block may come before or after the
    // one with GLES3 programs.
    if (any && hasFragmentBlock)
    {
        problem = "a SubShader with GLES3 programs also has a fragment program block; its Metal copy would hold two";
        return false;
    }
    // Until now `copy` holds a plain duplicate; emptying it tells the caller to add nothing.
    if (!any)
        copy.clear();
    return true;
}
}

// Only successful translations are stored, so a program that fails runs the tools again each time.
// Failing to store a result does not fail the translation.
bool TranslateGLES3Program(const std::string& glsl, bool vertex, MetalStageProgram& out, std::string& problem)
{
    const std::string folder = CacheFolder();
    const std::string path = folder.empty() ? std::string() : folder + "/" + CacheKey(glsl, vertex);
    if (!path.empty() && ReadCached(path, out))
        return true;
    if (!TranslateUncached(glsl, vertex, out, problem))
        return false;
    if (!path.empty())
        WriteCached(folder, path, out);
    return true;
}

namespace
{
bool TranslateUncached(const std::string& glsl, bool vertex, MetalStageProgram& out, std::string& problem)
{
    ScratchFolder folder;
    if (!folder.Ok())
    {
        problem = "no temporary folder for the Metal translation";
        return false;
    }
    const char* stage = vertex ? "vert" : "frag";
    const std::string source = folder.File(vertex ? "program.vert" : "program.frag");
    const std::string spirv = folder.File("program.spv");
    const std::string metal = folder.File("program.metal");
    const std::string reflect = folder.File("program.json");
    const std::string log = folder.File("tool.log");
    // Each step reads the files of the one before: the GLSL source gives the SPIR-V, and that
    // gives both the Metal text and the reflection. `folder` has to live until the last two are
    // read, as its destructor deletes them.
    if (!WriteFile(source, StageSource(glsl, vertex)))
    {
        problem = "the GLSL program cannot be written for the translation";
        return false;
    }
    // The relaxed rules let glslangValidator accept loose uniforms for Vulkan SPIR-V by gathering
    // them into a block, and the automatic mapping supplies bindings and locations the source does
    // not give. The chain stops at the first failing tool, so `problem` and the log belong to that
    // one.
    if (!RunTool({"glslangValidator", "-R", "-V", "--amb", "--aml", "--glsl-version", "310es", "-S", stage, source, "-o", spirv}, log, problem) ||
        !RunTool({"spirv-cross", spirv, "--msl", "--rename-entry-point", "main", "xlatMtlMain", stage, "--output", metal}, log, problem) ||
        !RunTool({"spirv-cross", spirv, "--reflect", "--output", reflect}, log, problem))
        return false;

    std::string msl;
    std::string json;
    if (!ReadWholeSourceFile(metal, msl) || !ReadWholeSourceFile(reflect, json))
    {
        problem = "spirv-cross wrote no output";
        return false;
    }
    // Exceptions are turned off for the parse, so malformed text comes back as a discarded value;
    // a valid document that is no object is refused too.
    const nlohmann::json reflection = nlohmann::json::parse(json, nullptr, false);
    if (reflection.is_discarded() || !reflection.is_object())
    {
        problem = "spirv-cross's reflection cannot be read";
        return false;
    }
    if (!MakeQuotable(msl, problem))
        return false;
    // The helpers below append, and a rejected cache entry may have left text here.
    out.directives.clear();
    try
    {
        // Only the vertex stage has vertex channels to bind. This step also rewrites attribute
        // numbers in `msl`, so the program text can be put together only afterwards.
        if (vertex && !RenumberAttributes(reflection, msl, out.directives, problem))
            return false;
        if (!AddConstantBuffer(reflection, out.directives, problem) || !AddTextures(msl, out.directives, problem))
            return false;
    }
    catch (const nlohmann::json::exception& error)
    {
        problem = std::string("spirv-cross's reflection has an unexpected form: ") + error.what();
        return false;
    }
    out.program = (vertex ? "metal_vs\n" : "metal_fs\n") + msl;
    return true;
}
}

// Original SubShaders are kept, with each Metal copy right behind its own, and text without GLES3
// programs comes back unchanged. Running this on its own output would add further copies, since
// the originals still hold their GLES3 programs. After a failure `out` holds only the part
// finished so far.
bool AddMetalPrograms(const std::string& shaderText, std::string& out, std::string& problem)
{
    out.clear();
    size_t at = 0;
    for (const auto& sub : FindBlocks(shaderText, 0, shaderText.size(), "SubShader"))
    {
        std::string copy;
        if (!MetalSubShader(shaderText, sub.first, sub.second, copy, problem))
            return false;
        out += shaderText.substr(at, sub.second - at);
        at = sub.second;
        if (!copy.empty())
            out += "\n    " + copy;
    }
    out += shaderText.substr(at);
    return true;
}
