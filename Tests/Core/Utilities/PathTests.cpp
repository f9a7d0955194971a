/*
 * Checks the functions that join, split, strip and compare paths, working on text alone without
 * touching the file system. Most tests walk a table that pairs inputs with expected results and
 * print the input on failure, so a new edge case is usually one more row. Results that are
 * EngineStrings are turned into std::string for comparison, while results that point into the
 * input are compared as C strings or addresses.
 */
#include <gtest/gtest.h>
#include <cstring>
#include <string>
#include "Runtime/Core/Utilities/Files/PathNameUtility.h"

namespace path_tests
{
static std::string S(const EngineString& s) { return std::string(s.c_str(), s.size()); }

TEST(Path, JoinPathPutsExactlyOneSeparatorBetween)
{
    struct Case { const char* a; const char* b; const char* joined; };
    // When both sides bring a slash, just one is dropped, so "a//" and "/b" still give two. An
    // empty side adds no separator.
    const Case cases[] = {
        {"a/", "/b", "a/b"}, {"a", "b", "a/b"},   {"", "b", "b"},     {"a", "", "a"},
        {"a/", "b", "a/b"},  {"a", "/b", "a/b"},  {"", "", ""},       {"/", "/x", "/x"},
        {"a//", "/b", "a//b"}, {"dir/sub", "file.txt", "dir/sub/file.txt"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.joined, S(JoinPath(c.a, c.b))) << "'" << c.a << "' + '" << c.b << "'";
    EXPECT_EQ("x/y", S(JoinPath(EngineString("x"), EngineString("y"))));
}

TEST(Path, Extensions)
{
    struct Case { const char* path; const char* extension; const char* stripped; };
    // Only a dot after the last slash counts, and the last such dot wins: "dir.v2/file" has no
    // extension and "archive.tar.gz" has "gz". A final dot is stripped although its extension is
    // empty, and ".hidden" is all extension.
    const Case cases[] = {
        {"dir.v2/file", "", "dir.v2/file"},
        {"dir/archive.tar.gz", "gz", "dir/archive.tar"},
        {"file.", "", "file"},
        {"noext", "", "noext"},
        {"a.b/c.d", "d", "a.b/c"},
        {".hidden", "hidden", ""},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(c.extension, S(GetPathExtension(c.path))) << c.path;
        EXPECT_EQ(c.stripped, S(StripPathExtension(c.path))) << c.path;
    }
    EXPECT_EQ("level.assets", S(AppendPathNameExtension("level", "assets")));
    // No dot is added when there is no extension to append.
    EXPECT_EQ("level", S(AppendPathNameExtension("level", "")));
}

TEST(Path, ParentAndFileName)
{
    struct Case { const char* path; const char* parent; const char* name; };
    // The slash between the two parts belongs to neither, so "/a" has an empty parent rather than
    // "/", and "dir/" has an empty name.
    const Case cases[] = {
        {"/a", "", "a"},
        {"a/b/c.txt", "a/b", "c.txt"},
        {"file", "", "file"},
        {"dir/", "dir", ""},
        {"", "", ""},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(c.parent, S(GetParentPath(c.path))) << c.path;
        EXPECT_EQ(c.name, S(GetFileNameOfPath(c.path))) << c.path;
        const char* component = FindLastPathComponent(c.path, strlen(c.path));
        EXPECT_STREQ(c.name, component) << c.path;
    }
    // The character-range form looks only inside the range.
    const char* text = "a/b/c";
    // The first three characters are "a/b", so the last component starts at index 2. Comparing
    // addresses shows that the result points into the input.
    EXPECT_EQ(text + 2, FindLastPathComponent(text, 3));
}

TEST(Path, StripLeadingSlashDropsOnlyASingleOne)
{
    struct Case { const char* path; const char* stripped; };
    // The slash goes only if it is followed by something other than a second slash, so "/" and
    // "//a" stay whole.
    const Case cases[] = {{"/a", "a"}, {"//a", "//a"}, {"/", "/"}, {"a/b", "a/b"}, {"", ""}, {"/a/b", "a/b"}};
    for (const Case& c : cases)
        EXPECT_EQ(c.stripped, S(StripLeadingSlash(c.path))) << c.path;
}

TEST(Path, SeparatorsAndPlatformPaths)
{
    EngineString s("a\\b\\c/d");
    ConvertSeparatorsToForward(s);
    EXPECT_EQ("a/b/c/d", S(s));
    // An array rather than a pointer to a literal, because this overload changes the characters in
    // place.
    char raw[] = "\\x\\y";
    ConvertSeparatorsToForward(raw);
    EXPECT_STREQ("/x/y", raw);
    EXPECT_EQ("C:\\keep", S(ConvertPlatformPath("C:\\keep")));
}

TEST(Path, SkipPathPrefix)
{
    struct Case { const char* path; const char* prefix; int mode; const char* rest; };
    // Slashes after a matched prefix are skipped too, and "/lead" loses its leading slash even
    // without a match. The prefix is matched by characters, not by whole components, so "DataRaw"
    // leaves "Raw".
    const Case cases[] = {
        {"Data//Raw/file", "Data", kSkipPrefixAtStart, "Raw/file"},
        {"x/Data/Raw", "Data", kSkipPrefixAtStart, "x/Data/Raw"},
        {"x/Data/Raw", "Data", kSkipPrefixAnywhere, "Raw"},
        {"x/Other/Raw", "Data", kSkipPrefixAnywhere, "x/Other/Raw"},
        {"/lead", "none", kSkipPrefixAtStart, "lead"},
        {"DataRaw", "Data", kSkipPrefixAtStart, "Raw"},
    };
    for (const Case& c : cases)
        EXPECT_STREQ(c.rest, SkipPathPrefix(c.path, c.prefix, strlen(c.prefix), c.mode)) << c.path << " " << c.mode;
}

TEST(Path, IsPathInFolder)
{
    struct Case { const char* path; const char* folder; bool inside; };
    // Letter case is ignored, but a match must end at a component boundary: "TexturesX/Grass" is
    // not in "textures". A folder contains itself, and a slash at the end of the folder name makes
    // no difference.
    const Case cases[] = {
        {"Textures/Grass", "textures", true},
        {"TexturesX/Grass", "textures", false},
        {"Textures", "TEXTURES", true},
        {"Textures/Grass", "", true},
        {"Textures/Grass", "Textures/", true},
        {"Tex", "Textures", false},
        {"Textures/Grass/Blade", "textures/grass", true},
        {"Textures/GrassBlade", "textures/grass", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.inside, IsPathInFolder(c.path, c.folder)) << c.path << " in " << c.folder;
}
} // namespace path_tests
