/*
 * Answers lookups from a map that the first lookup fills from a small text file, so the file is
 * read once until Reload empties the map again. GetBundleIdentifier goes through
 * ObjectForInfoDictionaryKey, which in turn calls LoadIfNeeded; the bundle path is asked for anew
 * on each call. The two free functions at the end turn an identifier into a file name and an
 * environment variable into a folder.
 */
#include "Platform/UIKit/Foundation/NSBundle.h"

#include <cstdio>
#include <cstdlib>

#include "Platform/Log/PlatformLog.h"
#include "Platform/Files/PlatformFileHost.h"
#include "Platform/Files/PlatformPath.h"

namespace
{
const char* const kBundleInfoFileName = "BundleInfo.txt";
const char* const kDefaultBundleIdentifier = "com.orvix.player";

// Counts '\r' as a blank, so a file with CR LF line ends gives the same keys and values as one
// with LF.
PlatformString TrimBlanks(const PlatformString& text)
{
    size_t begin = 0;
    size_t end = text.size();
    while (begin < end && (text[begin] == ' ' || text[begin] == '\t' || text[begin] == '\r'))
        ++begin;
    while (end > begin && (text[end - 1] == ' ' || text[end - 1] == '\t' || text[end - 1] == '\r'))
        --end;
    return text.substr(begin, end - begin);
}
}

NSBundle& NSBundle::MainBundle()
{
    static NSBundle s_MainBundle;
    return s_MainBundle;
}

PlatformString NSBundle::GetBundlePath() const
{
    return PlatformApplicationFolder();
}

void NSBundle::Reload()
{
    m_Info.clear();
    m_Loaded = false;
}

void NSBundle::LoadIfNeeded()
{
    if (m_Loaded)
        return;
    // Set before the file is opened: when it is missing, later lookups find an empty map and do
    // not try again until Reload.
    m_Loaded = true;
    const PlatformString path = JoinPath(GetBundlePath(), kBundleInfoFileName);
    FILE* file = fopen(path.c_str(), "rb");
    if (file == nullptr)
        return;
    char buffer[1024];
    int lineNumber = 0;
    PlatformString line;
    while (fgets(buffer, sizeof(buffer), file) != nullptr)
    {
        line += buffer;
        if (!line.empty() && line.back() != '\n' && !feof(file))
            continue; // a line longer than the buffer
        // Counted once the whole line is collected, so pieces of a long line do not shift the
        // reported number.
        ++lineNumber;
        if (!line.empty() && line.back() == '\n')
            line.pop_back();
        const PlatformString trimmed = TrimBlanks(line);
        line.clear();
        if (trimmed.empty() || trimmed[0] == '#')
            continue;
        const size_t equals = trimmed.find('=');
        if (equals == PlatformString::npos)
        {
            char message[512];
            snprintf(message, sizeof(message), "%s line %d has no '=': skipped", path.c_str(), lineNumber);
            PlatformErrorString(message);
            continue;
        }
        // Splits at the first '=' only: "A = b = c" gives key "A" and value "b = c". A repeated
        // key keeps its last value.
        m_Info[TrimBlanks(trimmed.substr(0, equals))] = TrimBlanks(trimmed.substr(equals + 1));
    }
    fclose(file);
}

PlatformString NSBundle::ObjectForInfoDictionaryKey(const char* key)
{
    LoadIfNeeded();
    auto found = m_Info.find(PlatformString(key != nullptr ? key : ""));
    return found != m_Info.end() ? found->second : PlatformString();
}

PlatformString NSBundle::GetBundleIdentifier()
{
    const PlatformString identifier = ObjectForInfoDictionaryKey("CFBundleIdentifier");
    // A key present with an empty value also gets the default.
    return identifier.empty() ? PlatformString(kDefaultBundleIdentifier) : identifier;
}

PlatformString FileNameFromIdentifier(const PlatformString& identifier)
{
    PlatformString name;
    for (char c : identifier)
    {
        const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' ||
                           c == '-' || c == '_';
        name += plain ? c : '_';
    }
    // Runs after the replacement: "../a b" is ".._a_b" by now and becomes "_.._a_b".
    if (name.empty() || name[0] == '.')
        name.insert(name.begin(), '_');
    return name;
}

PlatformString UserFolderFromEnvironment(const char* variable, const char* homeRelative)
{
    const char* folder = getenv(variable);
    // A relative or empty value counts as unset.
    if (folder != nullptr && folder[0] == '/')
        return folder;
    const char* home = getenv("HOME");
    return JoinPath(home != nullptr && home[0] != '\0' ? home : "/tmp", homeRelative);
}
