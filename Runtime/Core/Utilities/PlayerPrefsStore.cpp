/*
 * Keeps preferences in a sorted map that is filled from the file on first use and written back by
 * Save. Setters go through Store, which first checks that the file's folder can exist; getters go
 * through Find, which loads and then looks the key up. Changes just set m_Dirty, so whatever is
 * not saved is gone when the process ends. Each public operation that touches the map loads first,
 * so that file contents can't land on top of newer values.
 */
#include "Runtime/Core/Utilities/PlayerPrefsStore.h"

#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unistd.h>

#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Utilities/Folders.h"
#include "Runtime/Core/Utilities/PathNameUtility.h"
#include "Runtime/Core/Utilities/Word.h"

PlayerPrefsStore::PlayerPrefsStore(const std::string& path)
    : m_Path(path), m_Loaded(false), m_Dirty(false), m_FolderReady(false)
{
}

// Setters, getters and DeleteKey all map the key, so "a@b" and "a_b" name one entry. A null key is
// the empty key.
std::string PlayerPrefsStore::MapKey(const char* key)
{
    std::string mapped = key != nullptr ? key : "";
    for (char& c : mapped)
    {
        if (c == '@')
            c = '_';
    }
    return mapped;
}

// The backslash has to be escaped as well: otherwise a backslash followed by the letter t in a
// value would come back as a tab.
std::string PlayerPrefsStore::Escape(const std::string& text)
{
    std::string out;
    out.reserve(text.size());
    for (char c : text)
    {
        switch (c)
        {
            case '\\': out += "\\\\"; break;
            case '\t': out += "\\t"; break;
            case '\n': out += "\\n"; break;
            case '\r': out += "\\r"; break;
            default: out += c; break;
        }
    }
    return out;
}

// out must not be the same string as text, since it is cleared first. After a false return it
// holds the part decoded so far.
bool PlayerPrefsStore::Unescape(const std::string& text, std::string& out)
{
    out.clear();
    for (size_t i = 0; i < text.size(); ++i)
    {
        if (text[i] != '\\')
        {
            out += text[i];
            continue;
        }
        if (++i == text.size())
            return false;
        switch (text[i])
        {
            case '\\': out += '\\'; break;
            case 't': out += '\t'; break;
            case 'n': out += '\n'; break;
            case 'r': out += '\r'; break;
            default: return false;
        }
    }
    return true;
}

namespace
{
// One line of the file without its newline; false for a malformed line.
bool ParsePlayerPrefsLine(const std::string& line, char& kind, std::string& key, std::string& value)
{
    // The shortest line that passes is kind, space and tab, meaning an empty key and an empty
    // value.
    if (line.size() < 3 || line[1] != ' ')
        return false;
    kind = line[0];
    // Escape leaves no raw tab in a key, so the first one ends the key.
    const size_t tab = line.find('\t', 2);
    if (tab == std::string::npos)
        return false;
    return PlayerPrefsStore::Unescape(line.substr(2, tab - 2), key) &&
           PlayerPrefsStore::Unescape(line.substr(tab + 1), value);
}

bool ParsePlayerPrefsInt(const std::string& text, int32_t& out)
{
    if (text.empty())
        return false;
    // strtoll reports overflow through errno alone and never resets it, hence the clearing.
    // Parsing in 64 bits lets the range check catch values such as 2147483648. out is untouched on
    // failure.
    char* end = nullptr;
    errno = 0;
    const long long parsed = strtoll(text.c_str(), &end, 10);
    if (errno != 0 || *end != '\0' || parsed < INT32_MIN || parsed > INT32_MAX)
        return false;
    out = static_cast<int32_t>(parsed);
    return true;
}

bool ParsePlayerPrefsFloat(const std::string& text, float& out)
{
    if (text.empty())
        return false;
    char* end = nullptr;
    out = strtof(text.c_str(), &end);
    // The whole text must be used up, so "1.5x" fails. "inf" and "nan", which Save can write, are
    // accepted.
    return *end == '\0';
}
}

void PlayerPrefsStore::EnsureLoaded()
{
    if (m_Loaded)
        return;
    // Set before the read, so there is one attempt per store: a file that can't be opened leaves
    // the map empty and isn't tried again.
    m_Loaded = true;
    if (m_Path.empty())
        return;
    FILE* file = fopen(m_Path.c_str(), "rb");
    if (file == nullptr)
        return; // nothing stored yet
    std::string contents;
    char buffer[4096];
    size_t read;
    while ((read = fread(buffer, 1, sizeof(buffer), file)) > 0)
        contents.append(buffer, read);
    fclose(file);

    int badLines = 0;
    size_t start = 0;
    while (start < contents.size())
    {
        size_t end = contents.find('\n', start);
        // A last line without a newline still counts as a line.
        if (end == std::string::npos)
            end = contents.size();
        const std::string line = contents.substr(start, end - start);
        start = end + 1;
        if (line.empty())
            continue;
        char kind;
        std::string key;
        std::string text;
        Value value = {0, 0, 0.0f, std::string()};
        bool ok = ParsePlayerPrefsLine(line, kind, key, text);
        // ok is tested before kind, because a line that is too short leaves kind unset.
        if (ok && kind == kKindInt)
            ok = ParsePlayerPrefsInt(text, value.intValue);
        else if (ok && kind == kKindFloat)
            ok = ParsePlayerPrefsFloat(text, value.floatValue);
        else if (ok && kind == kKindString)
            value.stringValue = text;
        else
            ok = false;
        if (!ok)
        {
            ++badLines;
            continue;
        }
        value.kind = kind;
        // When a key appears twice, the later line wins.
        m_Values[key] = value;
    }
    if (badLines > 0)
    {
        // The damaged file is kept beside the store for whoever wants it back.
        const std::string kept = m_Path + ".damaged";
        rename(m_Path.c_str(), kept.c_str());
        const EngineString message = Format(
            "Player preferences file '%s' has %d unreadable line(s); the readable entries are kept and the file "
            "was moved to '%s'.",
            m_Path.c_str(), badLines, kept.c_str());
        ErrorString(message.c_str());
        // The file has just been moved away, so the readable entries live in memory alone until a
        // Save; without this flag Save would find nothing to do.
        m_Dirty = true;
    }
}

// Success is remembered, failure is not: each later write tries the folder again and reports
// again. A path without a parent folder needs none made.
bool PlayerPrefsStore::PrepareWrite()
{
    EnsureLoaded();
    if (m_FolderReady)
        return true;
    if (m_Path.empty())
    {
        ErrorString("Player preferences cannot be stored: no preferences file is configured.");
        return false;
    }
    const EngineString folder = GetParentPath(m_Path);
    if (!folder.empty() && !CreateDirectoryRecursive(folder))
    {
        const EngineString message = Format("Player preferences cannot be stored: the folder '%s' cannot be made.",
                                            folder.c_str());
        ErrorString(message.c_str());
        return false;
    }
    m_FolderReady = true;
    return true;
}

bool PlayerPrefsStore::Store(const char* key, const Value& value)
{
    if (!PrepareWrite())
        return false;
    // Replaces the old value along with its kind, and marks the store dirty even if the value is
    // the same.
    m_Values[MapKey(key)] = value;
    m_Dirty = true;
    return true;
}

bool PlayerPrefsStore::SetInt(const char* key, int32_t value)
{
    return Store(key, Value{kKindInt, value, 0.0f, std::string()});
}

bool PlayerPrefsStore::SetFloat(const char* key, float value)
{
    return Store(key, Value{kKindFloat, 0, value, std::string()});
}

bool PlayerPrefsStore::SetString(const char* key, const char* value)
{
    return Store(key, Value{kKindString, 0, 0.0f, std::string(value != nullptr ? value : "")});
}

// The pointer leads into the map and holds until that entry is erased; inserting other keys
// doesn't move it. The getters use it at once and return copies.
const PlayerPrefsStore::Value* PlayerPrefsStore::Find(const char* key)
{
    EnsureLoaded();
    std::map<std::string, Value>::const_iterator found = m_Values.find(MapKey(key));
    return found != m_Values.end() ? &found->second : nullptr;
}

int32_t PlayerPrefsStore::GetInt(const char* key, int32_t defaultValue)
{
    const Value* value = Find(key);
    return value != nullptr && value->kind == kKindInt ? value->intValue : defaultValue;
}

float PlayerPrefsStore::GetFloat(const char* key, float defaultValue)
{
    const Value* value = Find(key);
    // After SetInt("a", 1), GetFloat("a", 2.5f) gives 2.5.
    return value != nullptr && value->kind == kKindFloat ? value->floatValue : defaultValue;
}

std::string PlayerPrefsStore::GetString(const char* key, const char* defaultValue)
{
    const Value* value = Find(key);
    if (value != nullptr && value->kind == kKindString)
        return value->stringValue;
    return defaultValue != nullptr ? defaultValue : "";
}

bool PlayerPrefsStore::HasKey(const char* key)
{
    return Find(key) != nullptr;
}

void PlayerPrefsStore::DeleteKey(const char* key)
{
    EnsureLoaded();
    // Deleting an absent key leaves the store clean, so Save won't rewrite the file for it.
    if (m_Values.erase(MapKey(key)) > 0)
        m_Dirty = true;
}

void PlayerPrefsStore::DeleteAll()
{
    EnsureLoaded();
    if (!m_Values.empty())
        m_Dirty = true;
    m_Values.clear();
}

bool PlayerPrefsStore::Save()
{
    EnsureLoaded();
    if (!m_Dirty)
        return true;
    // Deletions and a damaged load set the dirty flag without passing through Store, so the folder
    // may not have been checked yet.
    if (!PrepareWrite())
        return false;
    std::string contents;
    char number[32];
    for (const std::pair<const std::string, Value>& entry : m_Values)
    {
        contents += entry.second.kind;
        contents += ' ';
        contents += Escape(entry.first);
        contents += '\t';
        // Nine significant digits bring any finite float back exactly: 0.1f is written as
        // 0.100000001 and reads back as the same float.
        if (entry.second.kind == kKindInt)
            snprintf(number, sizeof(number), "%d", entry.second.intValue);
        else if (entry.second.kind == kKindFloat)
            snprintf(number, sizeof(number), "%.9g", static_cast<double>(entry.second.floatValue));
        if (entry.second.kind == kKindString)
            contents += Escape(entry.second.stringValue);
        else
            contents += number;
        contents += '\n';
    }

    const std::string temporary = m_Path + ".tmp";
    FILE* file = fopen(temporary.c_str(), "wb");
    bool written = file != nullptr;
    if (written)
    {
        // Each call stands before "&& written" so that it runs even after an earlier failure;
        // otherwise a failed write would leave the file open. fsync comes before the rename so
        // that the new contents are flushed before they take over the real name.
        written = fwrite(contents.data(), 1, contents.size(), file) == contents.size();
        written = fflush(file) == 0 && written;
        written = fsync(fileno(file)) == 0 && written;
        written = fclose(file) == 0 && written;
    }
    if (written)
        written = rename(temporary.c_str(), m_Path.c_str()) == 0;
    if (!written)
    {
        // Saved first because unlink may overwrite errno. m_Dirty stays set on this path, so a
        // later Save tries again.
        const int savedErrno = errno;
        unlink(temporary.c_str());
        const EngineString message =
            Format("Player preferences could not be saved to '%s': %s", m_Path.c_str(), strerror(savedErrno));
        ErrorString(message.c_str());
        return false;
    }
    m_Dirty = false;
    return true;
}

EngineString GetDefaultPlayerPrefsPath()
{
    const char* config = getenv("XDG_CONFIG_HOME");
    EngineString folder;
    // A relative or empty value is passed over and HOME is tried. If that is not absolute either,
    // the path is empty and the default store refuses writes.
    if (config != nullptr && config[0] == '/')
        folder = config;
    else
    {
        const char* home = getenv("HOME");
        if (home == nullptr || home[0] != '/')
            return EngineString();
        folder = JoinPath(EngineString(home), ".config");
    }
    return JoinPath(folder, "orvix/playerprefs");
}

PlayerPrefsStore& GetDefaultPlayerPrefsStore()
{
    // The path is worked out on the first call and kept, so later changes to the environment have
    // no effect.
    static PlayerPrefsStore s_Store(GetDefaultPlayerPrefsPath().c_str());
    return s_Store;
}
