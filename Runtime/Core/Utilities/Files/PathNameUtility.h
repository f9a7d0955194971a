#pragma once
#include <cstddef>
#include <string_view>
#include "Platform/Files/PlatformPath.h"
#include "Runtime/Core/Utilities/Strings/EngineString.h"

// Path texts; the separator is '/'. JoinPath comes from the platform layers'
// path helpers, which these build on.
// path + "." + extension, or path when the extension is empty.
EngineString AppendPathNameExtension(std::string_view path, std::string_view extension);

// The text after the last '.' of the last component; empty when it has none.
EngineString GetPathExtension(std::string_view path);
// The path without that '.' and extension.
EngineString StripPathExtension(std::string_view path);

// The text before the last '/', empty when there is none.
EngineString GetParentPath(std::string_view path);
// The text after the last '/', the whole path when there is none.
EngineString GetFileNameOfPath(std::string_view path);
// The same on a character range: points at the last component's first character.
const char* FindLastPathComponent(const char* characters, size_t length);

// Drops one leading '/' unless the path is "/" alone or starts with "//".
EngineString StripLeadingSlash(std::string_view path);
// Every backslash becomes '/', in place.
void ConvertSeparatorsToForward(EngineString& text);
void ConvertSeparatorsToForward(char* text);
// Paths need no conversion on this platform.
EngineString ConvertPlatformPath(std::string_view path);

enum SkipPathPrefixMode
{
    kSkipPrefixAnywhere = 0, // skip past the first occurrence anywhere in the path
    kSkipPrefixAtStart = 1   // skip only when the path starts with the prefix
};
// Skips the prefix as the mode says (or nothing when it is not found), then
// every '/' that follows. Returns a pointer into `path`.
const char* SkipPathPrefix(const char* path, const char* prefix, size_t prefixLength, int mode);

// True when the folder is an ASCII case-insensitive prefix of the path and
// the path ends there or continues with '/' (or the folder is empty or ends in '/').
bool IsPathInFolder(std::string_view path, std::string_view folder);

// A relative path that stays inside the folder it is joined to: not empty,
// not absolute, no backslash or colon, no empty, "." or ".." component. Names that
// come from data, the network or scripts must pass it before they touch files.
bool IsContainedRelativePath(std::string_view name);
