/*
 * Takes path texts apart and tests them by their characters alone, without asking the disk, so the
 * paths need not exist. Functions returning EngineString hand out copies, while
 * FindLastPathComponent and SkipPathPrefix point into the caller's text and are valid only as long
 * as it is. The extension functions share FindExtensionDot, so they agree on where an extension
 * begins.
 */
#include "Runtime/Core/Utilities/Files/PathNameUtility.h"
#include "Runtime/Core/Utilities/Strings/Word.h"
#include <cstring>

EngineString AppendPathNameExtension(std::string_view path, std::string_view extension)
{
    EngineString result(path.data(), path.size());
    if (!extension.empty())
    {
        result += '.';
        result.append(extension.data(), extension.size());
    }
    return result;
}

// Position of the extension's '.', or npos when the last component has none.
static size_t FindExtensionDot(std::string_view path)
{
    size_t dot = path.rfind('.');
    if (dot == std::string_view::npos)
        return dot;
    size_t slash = path.rfind('/');
    // A dot before the last slash belongs to a folder: "v1.2/readme" has no extension.
    if (slash != std::string_view::npos && slash > dot)
        return std::string_view::npos;
    return dot;
}

EngineString GetPathExtension(std::string_view path)
{
    size_t dot = FindExtensionDot(path);
    if (dot == std::string_view::npos)
        return EngineString();
    // Only the last dot counts: "a.tar.gz" gives "gz". "name." gives an empty text, and so does
    // "name".
    return EngineString(path.data() + dot + 1, path.size() - dot - 1);
}

EngineString StripPathExtension(std::string_view path)
{
    size_t dot = FindExtensionDot(path);
    return EngineString(path.data(), dot == std::string_view::npos ? path.size() : dot);
}

EngineString GetParentPath(std::string_view path)
{
    size_t slash = path.rfind('/');
    if (slash == std::string_view::npos)
        return EngineString();
    // "/a" gives an empty text just as "a" does, and "a/b/" gives "a/b".
    return EngineString(path.data(), slash);
}

EngineString GetFileNameOfPath(std::string_view path)
{
    size_t slash = path.rfind('/');
    if (slash == std::string_view::npos)
        return EngineString(path.data(), path.size());
    return EngineString(path.data() + slash + 1, path.size() - slash - 1);
}

const char* FindLastPathComponent(const char* characters, size_t length)
{
    // `i` stays one past the character tested, so it is already the component's start when a slash
    // is found. With "a/b" the slash is seen at i = 2; a trailing slash yields the end of the
    // range.
    for (size_t i = length; i > 0; --i)
    {
        if (characters[i - 1] == '/')
            return characters + i;
    }
    return characters;
}

EngineString StripLeadingSlash(std::string_view path)
{
    if (path.size() >= 2 && path[0] == '/' && path[1] != '/')
        return EngineString(path.data() + 1, path.size() - 1);
    return EngineString(path.data(), path.size());
}

void ConvertSeparatorsToForward(EngineString& text)
{
    for (char& c : text)
    {
        if (c == '\\')
            c = '/';
    }
}

void ConvertSeparatorsToForward(char* text)
{
    for (; text != nullptr && *text != '\0'; ++text)
    {
        if (*text == '\\')
            *text = '/';
    }
}

EngineString ConvertPlatformPath(std::string_view path)
{
    return EngineString(path.data(), path.size());
}

const char* SkipPathPrefix(const char* path, const char* prefix, size_t prefixLength, int mode)
{
    const char* p = path;
    if (prefixLength > 0)
    {
        if (mode == kSkipPrefixAtStart)
        {
            if (strncmp(path, prefix, prefixLength) == 0)
                p = path + prefixLength;
        }
        else
        {
            std::string_view view(path);
            size_t found = view.find(std::string_view(prefix, prefixLength));
            if (found != std::string_view::npos)
                p = path + found + prefixLength;
        }
    }
    // Runs without a match too, so leading slashes go either way. Prefix "Data" turns "Data//x/y"
    // into "x/y".
    while (*p == '/')
        ++p;
    return p;
}

bool IsPathInFolder(std::string_view path, std::string_view folder)
{
    // Keeps path[i] in range in the loop below.
    if (folder.size() > path.size())
        return false;
    for (size_t i = 0; i < folder.size(); ++i)
    {
        if (ToLowerASCII(path[i]) != ToLowerASCII(folder[i]))
            return false;
    }
    // A matching prefix must end at a component border: folder "a/b" holds "a/b/c" but not "a/bc".
    // Equal sizes are tested first, so path[folder.size()] is read only when it exists.
    return folder.size() == path.size() || folder.empty() || path[folder.size()] == '/' || folder.back() == '/';
}

bool IsContainedRelativePath(std::string_view name)
{
    // A colon could name another file system ("mem:") wherever it stands.
    if (name.empty() || name.front() == '/' || name.find('\\') != std::string_view::npos ||
        name.find(':') != std::string_view::npos)
        return false;
    size_t start = 0;
    for (;;)
    {
        const size_t slash = name.find('/', start);
        const std::string_view component =
            name.substr(start, slash == std::string_view::npos ? std::string_view::npos : slash - start);
        // A trailing slash fails here as well: for "a/" the last round starts at the end of the
        // name and finds an empty component. "a/../b" is refused although it would resolve inside
        // the folder.
        if (component.empty() || component == "." || component == "..")
            return false;
        if (slash == std::string_view::npos)
            return true;
        start = slash + 1;
    }
}
