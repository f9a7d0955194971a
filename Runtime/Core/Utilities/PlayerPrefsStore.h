#pragma once
#include <cstdint>
#include <map>
#include <string>
#include "Runtime/Core/Utilities/EngineString.h"

// Typed player preferences kept in one text file: the default store of the
// platform layer until the shell installs its own user defaults. Values keep
// their kind (integer, float, string); a read of one kind never converts a
// value stored as another. Every at sign in a key is an underscore.
//
// The file holds one entry per line, "<kind> <key>\t<value>", kind i, f or s,
// with backslash, tab, newline and carriage return escaped in keys and
// values, so no key or value can forge or overwrite another entry. Writes go
// to a temporary file that replaces the old one, so a crash loses nothing.
// Main thread.
class PlayerPrefsStore
{
public:
    // Nothing is read until the first use; an empty path keeps the store in
    // memory and refuses every write.
    explicit PlayerPrefsStore(const std::string& path);

    const std::string& GetPath() const { return m_Path; }

    // False (reported once per call) when the store cannot be kept: its
    // folder cannot be made or it has no file.
    bool SetInt(const char* key, int32_t value);
    bool SetFloat(const char* key, float value);
    bool SetString(const char* key, const char* value);

    int32_t GetInt(const char* key, int32_t defaultValue);
    float GetFloat(const char* key, float defaultValue);
    std::string GetString(const char* key, const char* defaultValue);
    bool HasKey(const char* key);
    void DeleteKey(const char* key);
    void DeleteAll();

    // Writes the file when something changed; false (reported) when it could not.
    bool Save();
    bool IsDirty() const { return m_Dirty; }

    // The escaped form used in the file, and back; Unescape answers false on
    // a dangling or unknown escape.
    static std::string Escape(const std::string& text);
    static bool Unescape(const std::string& text, std::string& out);
    // The key as stored: '@' becomes '_'.
    static std::string MapKey(const char* key);

private:
    enum Kind
    {
        kKindInt = 'i',
        kKindFloat = 'f',
        kKindString = 's'
    };
    struct Value
    {
        char kind;
        int32_t intValue;
        float floatValue;
        std::string stringValue;
    };

    void EnsureLoaded();
    bool PrepareWrite();
    bool Store(const char* key, const Value& value);
    const Value* Find(const char* key);

    std::string m_Path;
    std::map<std::string, Value> m_Values;
    bool m_Loaded;
    bool m_Dirty;
    bool m_FolderReady;
};

// The process's default store: "<config>/orvix/playerprefs", config being
// $XDG_CONFIG_HOME or else $HOME/.config.
PlayerPrefsStore& GetDefaultPlayerPrefsStore();
EngineString GetDefaultPlayerPrefsPath();
