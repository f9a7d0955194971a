/*
 * Finds, checks and parses the source files of a build below one or two roots: the project's
 * folder and, behind it, the engine's for a few provided folders. Load goes through the cache,
 * CheckPath, IsFile, the read and ParseSourceText in that order, and stores a value only when all
 * of them succeed. RootOf decides which root serves a path, and FullPath, CheckPath and ListFiles
 * follow its answer, so an override counts the same way in each. Reasons for a refusal come back
 * as text in an out parameter.
 */
#include "Tools/DataBuilder/Session/AssetsFolder.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <set>
#include <system_error>

#include "Runtime/Core/Utilities/Strings/Word.h"
#include "Tools/DataBuilder/Sources/SourceFiles.h"

namespace fs = std::filesystem;

namespace
{
// Whether `inner` lies inside `outer` (both canonical).
bool IsWithin(const fs::path& inner, const fs::path& outer)
{
    auto o = outer.begin();
    auto i = inner.begin();
    // Compares whole names, not characters: for an `outer` of /p/Assets, an `inner` of
    // /p/AssetsOld differs at the third name and fails, while /p/Assets itself passes.
    for (; o != outer.end(); ++o, ++i)
        if (i == inner.end() || *i != *o)
            return false;
    return true;
}
}

// `out` already holds the parsed value when a source is refused for its nesting or a duplicate
// key, so callers must go by the result and not by `out`.
bool ParseSourceText(const std::string& text, SourceValue& out, std::string& problem)
{
    // The parser keeps the last of two equal keys; a source that names a key
    // twice is refused instead, so no value is dropped unseen.
    std::vector<std::set<std::string> > openObjects;
    // Keeps the first key found twice. In {"a": 1, "b": {"a": 2}} the two "a" keys fall into
    // different sets and pass; {"a": 1, "a": 2} sets this to "a".
    std::string duplicate;
    // Deeper values are dropped while parsing, and the source is refused.
    // The engine's own nest 20 deep.
    bool tooDeep = false;
    SourceValue::parser_callback_t watchKeys = [&](int depth, SourceValue::parse_event_t event, SourceValue& parsed) {
        // This test comes before the bookkeeping below, so an object deeper than the limit is not
        // pushed on openObjects and the stack keeps matching the objects that are kept.
        if (depth > kMaxSourceNesting)
        {
            tooDeep = true;
            return false;
        }
        if (event == SourceValue::parse_event_t::object_start)
            openObjects.emplace_back();
        else if (event == SourceValue::parse_event_t::object_end && !openObjects.empty())
            openObjects.pop_back();
        else if (event == SourceValue::parse_event_t::key && !openObjects.empty() && duplicate.empty() &&
                 !openObjects.back().insert(parsed.get<std::string>()).second)
            duplicate = parsed.get<std::string>();
        return true;
    };
    try
    {
        // The last two arguments ask for an exception on a syntax error, caught below, and for
        // comments in the source to count as such errors.
        out = SourceValue::parse(text, watchKeys, true, false);
    }
    catch (const SourceValue::exception& failure)
    {
        // "[json.exception.parse_error.101] parse error at line 2, column 3: ..." without its tag.
        std::string what = failure.what();
        const size_t tagEnd = what.find("] ");
        problem = tagEnd != std::string::npos ? what.substr(tagEnd + 2) : what;
        return false;
    }
    if (tooDeep)
    {
        problem = SourceNestingProblem();
        return false;
    }
    if (!duplicate.empty())
    {
        problem = "the key \"" + duplicate + "\" is given twice in one object";
        return false;
    }
    return true;
}

const char* const kEngineProvidedFolders[2] = {"DefaultResources", "Shaders"};

namespace
{
std::string NormalRoot(const std::string& root)
{
    std::error_code failure;
    fs::path absolute = fs::absolute(root, failure);
    std::string normal = (failure ? fs::path(root) : absolute).lexically_normal().string();
    // lexically_normal keeps a trailing "/", as in /work/Assets/, and FullPath adds one of its
    // own. The size test leaves the root directory "/" whole.
    while (normal.size() > 1 && normal.back() == '/')
        normal.pop_back();
    return normal;
}

bool IsInEngineProvidedFolder(const std::string& path)
{
    for (const char* folder : kEngineProvidedFolders)
    {
        const size_t length = strlen(folder);
        // The comparison is equal only when `path` has at least `length` characters, so
        // path[length] stays in range. "Shaders" and "Shaders/Lit.shader" match;
        // "ShadersOld/Lit.shader" does not.
        if (path.compare(0, length, folder) == 0 && (path.size() == length || path[length] == '/'))
            return true;
    }
    return false;
}
}

AssetsFolder::AssetsFolder(const std::string& root, const std::string& engineRoot) : m_Root(NormalRoot(root))
{
    if (!engineRoot.empty())
    {
        m_EngineRoot = NormalRoot(engineRoot);
        std::error_code failure;
        // When both names lead to the same folder, also through a link, the engine's is dropped
        // and the folder stands alone.
        if (fs::equivalent(m_Root, m_EngineRoot, failure))
            m_EngineRoot.clear();
    }
}

// The project's root is tried first, which is what lets its file override the engine's. The result
// points at the member itself, and ListFiles compares that address to tell the roots apart.
const std::string* AssetsFolder::RootOf(const std::string& path) const
{
    std::error_code failure;
    if (fs::exists(fs::path(m_Root) / path, failure))
        return &m_Root;
    if (!m_EngineRoot.empty() && IsInEngineProvidedFolder(path) && fs::exists(fs::path(m_EngineRoot) / path, failure))
        return &m_EngineRoot;
    return nullptr;
}

std::string AssetsFolder::FullPath(const std::string& path) const
{
    const std::string* root = RootOf(path);
    return (root != nullptr ? *root : m_Root) + "/" + path;
}

bool AssetsFolder::CheckPath(const std::string& path, std::string& problem) const
{
    if (path.empty())
    {
        problem = "the path is empty";
        return false;
    }
    if (path[0] == '/' || path.find('\\') != std::string::npos)
    {
        problem = "the path \"" + path + "\" leaves Assets/ (paths are relative, with \"/\" between names)";
        return false;
    }
    size_t start = 0;
    // The loop also runs with `start` equal to the size, to catch a trailing "/": for "a/" the
    // second round starts at 2, finds an empty name and refuses the path. For "a" `start` becomes
    // 2, past the size of 1, and the loop ends.
    while (start <= path.size())
    {
        size_t end = path.find('/', start);
        if (end == std::string::npos)
            end = path.size();
        const std::string name = path.substr(start, end - start);
        if (name.empty() || name == "." || name == "..")
        {
            problem = "the path \"" + path + "\" leaves Assets/ (no empty, \".\" or \"..\" names)";
            return false;
        }
        start = end + 1;
    }
    // A link inside the folder may still lead out of it.
    std::error_code failure;
    const std::string* from = RootOf(path);
    // The target is compared with the root that serves it; an engine file held against the
    // project's root would look like one that leaves the folder.
    const std::string& base = from != nullptr ? *from : m_Root;
    // weakly_canonical resolves links in the part of a path that exists and keeps the rest, so a
    // path without a file can be compared too.
    const fs::path root = fs::weakly_canonical(base, failure);
    const fs::path target = fs::weakly_canonical(fs::path(base) / path, failure);
    if (!failure && !IsWithin(target, root))
    {
        problem = "the path \"" + path + "\" leaves Assets/ through a link";
        return false;
    }
    return true;
}

std::string AssetsFolder::SamePathInOtherCase(const std::string& path) const
{
    for (const std::string* root : {&m_Root, &m_EngineRoot})
    {
        if (root->empty())
            continue;
        fs::path at(*root);
        std::string found;
        std::error_code failure;
        // Walks down one name at a time and takes the first entry of each folder that is equal but
        // for case, collecting the names as the disk spells them.
        for (size_t start = 0; start <= path.size() && !at.empty();)
        {
            const size_t end = std::min(path.find('/', start), path.size());
            const std::string name = path.substr(start, end - start);
            fs::path match;
            for (fs::directory_iterator it(at, failure), last; !failure && it != last; it.increment(failure))
            {
                if (StrICmp(it->path().filename().c_str(), name.c_str()) == 0)
                {
                    match = it->path();
                    break;
                }
            }
            // Without a match `at` becomes empty, which ends the walk and keeps this root from
            // giving an answer.
            at = match;
            if (!match.empty())
                found += (found.empty() ? "" : "/") + match.filename().string();
            start = end + 1;
        }
        // The engine's folder serves only the files it provides.
        if (!at.empty() && found != path && fs::is_regular_file(at, failure) &&
            (root == &m_Root || IsInEngineProvidedFolder(found)))
            return found;
    }
    return std::string();
}

bool AssetsFolder::IsFile(const std::string& path) const
{
    std::error_code failure;
    return fs::is_regular_file(FullPath(path), failure);
}

const SourceValue* AssetsFolder::Load(const std::string& path, std::string& error)
{
    std::map<std::string, std::unique_ptr<SourceValue> >::const_iterator known = m_Files.find(path);
    // Only files that loaded are in the map, so a known path needs no second check, and a failed
    // one is tried again on the next call.
    if (known != m_Files.end())
        return known->second.get();
    std::string problem;
    if (!CheckPath(path, problem))
    {
        error = problem;
        return nullptr;
    }
    if (!IsFile(path))
    {
        const std::string other = SamePathInOtherCase(path);
        error = path + ": no such file in Assets/" + (other.empty() ? "" : " (did you mean \"" + other + "\"?)");
        return nullptr;
    }
    std::string text;
    if (!ReadWholeSourceFile(FullPath(path), text))
    {
        error = path + ": the file cannot be read";
        return nullptr;
    }
    std::unique_ptr<SourceValue> value(new SourceValue());
    if (!ParseSourceText(text, *value, problem))
    {
        error = path + ": " + problem;
        return nullptr;
    }
    // Taken before the move empties `value`. The map holds each value by pointer, so results
    // handed out earlier stay valid while more files are added.
    const SourceValue* result = value.get();
    m_Files[path] = std::move(value);
    return result;
}

bool AssetsFolder::ListFiles(const std::string& folder, std::vector<std::string>& out, std::string& error) const
{
    out.clear();
    std::string problem;
    // CheckPath refuses an empty path, but here "" stands for the whole folder.
    if (!folder.empty() && !CheckPath(folder, problem))
    {
        error = problem;
        return false;
    }
    bool found = false;
    for (const std::string* root : {&m_Root, &m_EngineRoot})
    {
        if (root->empty())
            continue;
        const fs::path base = folder.empty() ? fs::path(*root) : fs::path(*root) / folder;
        std::error_code failure;
        if (!fs::is_directory(base, failure))
            continue;
        found = true;
        for (fs::recursive_directory_iterator it(base, failure), end; !failure && it != end; it.increment(failure))
        {
            std::error_code entryFailure;
            if (!it->is_regular_file(entryFailure))
                continue;
            // Relative to the root and not to `folder`, so the result can be given to Load as it
            // is.
            const std::string path = it->path().lexically_relative(*root).generic_string();
            // The engine's folder lends only its provided folders, and only
            // the files the project does not override.
            if (root == &m_EngineRoot && (!IsInEngineProvidedFolder(path) || RootOf(path) != &m_EngineRoot))
                continue;
            out.push_back(path);
        }
        if (failure)
        {
            error = "the folder \"" + folder + "\" cannot be listed: " + failure.message();
            return false;
        }
    }
    if (!found)
    {
        error = "\"" + folder + "\" is no folder in Assets/";
        return false;
    }
    // Directory iteration has no fixed order and two roots may have been merged, so the sort is
    // what makes the list the same on each run.
    std::sort(out.begin(), out.end());
    return true;
}
