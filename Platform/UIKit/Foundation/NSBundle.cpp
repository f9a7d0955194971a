#include "Platform/UIKit/Foundation/NSBundle.h"

#include <cstdio>
#include <cstdlib>

#include "Platform/Log/PlatformLog.h"
#include "Runtime/Core/Utilities/FileSystemServices.h"
#include "Runtime/Core/Utilities/PathNameUtility.h"

namespace
{
const char* const kBundleInfoFileName = "BundleInfo.txt";
const char* const kDefaultBundleIdentifier = "com.orvix.player";

EngineString TrimBlanks(const EngineString& text)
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

EngineString NSBundle::GetBundlePath() const
{
    return GetApplicationContentsPath();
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
    m_Loaded = true;
    const EngineString path = JoinPath(GetBundlePath(), kBundleInfoFileName);
    FILE* file = fopen(path.c_str(), "rb");
    if (file == nullptr)
        return;
    char buffer[1024];
    int lineNumber = 0;
    EngineString line;
    while (fgets(buffer, sizeof(buffer), file) != nullptr)
    {
        line += buffer;
        if (!line.empty() && line.back() != '\n' && !feof(file))
            continue; // a line longer than the buffer
        ++lineNumber;
        if (!line.empty() && line.back() == '\n')
            line.pop_back();
        const EngineString trimmed = TrimBlanks(line);
        line.clear();
        if (trimmed.empty() || trimmed[0] == '#')
            continue;
        const size_t equals = trimmed.find('=');
        if (equals == EngineString::npos)
        {
            char message[512];
            snprintf(message, sizeof(message), "%s line %d has no '=': skipped", path.c_str(), lineNumber);
            PlatformErrorString(message);
            continue;
        }
        m_Info[TrimBlanks(trimmed.substr(0, equals))] = TrimBlanks(trimmed.substr(equals + 1));
    }
    fclose(file);
}

EngineString NSBundle::ObjectForInfoDictionaryKey(const char* key)
{
    LoadIfNeeded();
    auto found = m_Info.find(EngineString(key != nullptr ? key : ""));
    return found != m_Info.end() ? found->second : EngineString();
}

EngineString NSBundle::GetBundleIdentifier()
{
    const EngineString identifier = ObjectForInfoDictionaryKey("CFBundleIdentifier");
    return identifier.empty() ? EngineString(kDefaultBundleIdentifier) : identifier;
}

EngineString FileNameFromIdentifier(const EngineString& identifier)
{
    EngineString name;
    for (char c : identifier)
    {
        const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' ||
                           c == '-' || c == '_';
        name += plain ? c : '_';
    }
    if (name.empty() || name[0] == '.')
        name.insert(name.begin(), '_');
    return name;
}

EngineString UserFolderFromEnvironment(const char* variable, const char* homeRelative)
{
    const char* folder = getenv(variable);
    if (folder != nullptr && folder[0] == '/')
        return folder;
    const char* home = getenv("HOME");
    return JoinPath(home != nullptr && home[0] != '\0' ? home : "/tmp", homeRelative);
}
