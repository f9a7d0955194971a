/*
 * Keeps typed preference values in the standard user defaults; a caller's key goes through
 * StoreKey and the store is reached through PrefsStore. The first such access may bring in an
 * older text file: ImportLegacyFile cuts it into lines, and ImportLegacyLine decodes one and adds
 * it where its key is still free. Setters change the store and answer true without writing it out,
 * so a failed write shows up in Sync. The state held here is one flag, which keeps PrefsStore from
 * trying the import twice.
 */
#include "Runtime/iOSPlatform/Services/PlayerPrefs.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "Platform/UIKit/Foundation/NSBundle.h"
#include "Platform/UIKit/Foundation/NSUserDefaults.h"
#include "Runtime/iOSPlatform/Services/StringBridging.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Utilities/Files/PathNameUtility.h"
#include "Runtime/Core/Utilities/Strings/Word.h"

namespace
{
bool s_LegacyFileChecked = false;

NSUserDefaults& PrefsStore()
{
    if (!s_LegacyFileChecked)
    {
        // Set before the import, whose result is dropped: a failed import is not tried again in
        // this process. The old file then still has its name, so the next launch finds it.
        s_LegacyFileChecked = true;
        // Only defaults kept in the folder of the old file take it over (a
        // store moved elsewhere, as tests do, leaves it alone).
        const EngineString legacy = PlayerPrefs::LegacyFilePath();
        if (GetParentPath(legacy) == GetParentPath(NSUserDefaults::GetStandardUserDefaultsPath()))
            static_cast<void>(PlayerPrefs::ImportLegacyFile(legacy.c_str()));
    }
    return NSUserDefaults::StandardUserDefaults();
}

// The old file's escapes; false on a dangling or unknown one.
bool UnescapeLegacyText(const EngineString& text, EngineString& out)
{
    out.clear();
    for (size_t i = 0; i < text.size(); ++i)
    {
        if (text[i] != '\\')
        {
            out += text[i];
            continue;
        }
        // Steps onto the character after the backslash; the loop's own increment then steps past
        // it. A backslash as the last character has nothing to escape and fails. On failure `out`
        // may already hold the part decoded so far.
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

// One line of the old file into the store unless the store holds the key;
// false for a line that is not an entry.
bool ImportLegacyLine(NSUserDefaults& store, const EngineString& line)
{
    // Three characters are the least an entry can have: kind, space and tab, with key and text
    // both empty. In "i score<TAB>42" the tab is at 7, so the key is the 5 characters from 2 and
    // the text is "42". A tab inside a key is escaped, which makes the first raw tab the
    // separator.
    if (line.size() < 3 || line[1] != ' ')
        return false;
    const size_t tab = line.find('\t', 2);
    EngineString key;
    EngineString text;
    if (tab == EngineString::npos || !UnescapeLegacyText(line.substr(2, tab - 2), key) ||
        !UnescapeLegacyText(line.substr(tab + 1), text))
        return false;
    const char kind = line[0];
    char* end = nullptr;
    if (kind == 'i')
    {
        // strtoll sets errno on overflow but never clears it, so an older error would refuse a
        // good line. The empty test is needed because empty text also leaves `end` on the
        // terminator, with value 0. 2147483648 fits a long long but is above INT_MAX and is
        // refused instead of wrapping.
        errno = 0;
        const long long value = strtoll(text.c_str(), &end, 10);
        if (text.empty() || errno != 0 || *end != '\0' || value < INT_MIN || value > INT_MAX)
            return false;
        if (store.ObjectForKey(key.c_str()) == nullptr)
            store.SetInteger(key.c_str(), static_cast<int32_t>(value));
        // Also true when the key was already held: the line was readable, so it does not count as
        // an error.
        return true;
    }
    if (kind == 'f')
    {
        const float value = strtof(text.c_str(), &end);
        // Empty text would otherwise pass as 0; "1.5x" leaves `end` on the x and is refused.
        if (text.empty() || *end != '\0')
            return false;
        if (store.ObjectForKey(key.c_str()) == nullptr)
            store.SetFloat(key.c_str(), value);
        return true;
    }
    if (kind != 's')
        return false;
    if (store.ObjectForKey(key.c_str()) == nullptr)
        store.SetString(key.c_str(), text.c_str());
    return true;
}

// Type codes of integer numbers: signed and unsigned char, int, short, long, long long.
const char* const kIntegerTypeCodes = "cCiIsSlLqQ";
}

// A null key becomes the empty key. Keys that differ only in '@' and '_' share one entry: "a@b"
// and "a_b" both give "a_b".
EngineString PlayerPrefs::StoreKey(const char* key)
{
    EngineString storeKey = key != nullptr ? key : "";
    for (char& c : storeKey)
    {
        if (c == '@')
            c = '_';
    }
    return storeKey;
}

bool PlayerPrefs::SetInt(const char* key, int value)
{
    // The temporary key string lasts until the end of the statement, so its c_str stays valid
    // during the call. Splitting this up needs a named string.
    PrefsStore().SetInteger(StoreKey(key).c_str(), value);
    return true;
}

bool PlayerPrefs::SetFloat(const char* key, float value)
{
    PrefsStore().SetFloat(StoreKey(key).c_str(), value);
    return true;
}

// The store keeps platform strings: a value that is not UTF-8 is stored empty.
bool PlayerPrefs::SetString(const char* key, const char* value)
{
    PrefsStore().SetString(StoreKey(key).c_str(), CStringToNSString(value)->UTF8String());
    return true;
}

int PlayerPrefs::GetInt(const char* key, int defaultValue)
{
    const UserDefaultsValue* value = PrefsStore().ObjectForKey(StoreKey(key).c_str());
    if (value == nullptr || !value->IsNumber())
        return defaultValue;
    // The first character of the type code decides. A number stored as a float has code 'f', which
    // is not in the list, so GetInt answers the default instead of a truncated value.
    const char type = value->ObjCType()[0];
    return strchr(kIntegerTypeCodes, type) != nullptr ? value->IntValue() : defaultValue;
}

float PlayerPrefs::GetFloat(const char* key, float defaultValue)
{
    const UserDefaultsValue* value = PrefsStore().ObjectForKey(StoreKey(key).c_str());
    if (value == nullptr || !value->IsNumber())
        return defaultValue;
    const char* type = value->ObjCType();
    // A double is accepted too and narrowed to float; a stored integer answers the default.
    return strcmp(type, "f") == 0 || strcmp(type, "d") == 0 ? value->FloatValue() : defaultValue;
}

EngineString PlayerPrefs::GetString(const char* key, const char* defaultValue)
{
    const UserDefaultsValue* value = PrefsStore().ObjectForKey(StoreKey(key).c_str());
    // A missing key and a value of another kind are treated alike. A null default becomes empty
    // text, since a string cannot be built from a null pointer.
    if (value == nullptr || !value->IsString())
        return EngineString(defaultValue != nullptr ? defaultValue : "");
    EngineString text;
    NSStringToEngineString(text, EngineStringToNSString(value->text));
    return text;
}

// Looks at presence alone, so it can be true for a key whose typed getter still answers the
// default.
bool PlayerPrefs::HasKey(const char* key)
{
    return PrefsStore().ObjectForKey(StoreKey(key).c_str()) != nullptr;
}

void PlayerPrefs::DeleteKey(const char* key)
{
    PrefsStore().RemoveObjectForKey(StoreKey(key).c_str());
}

void PlayerPrefs::DeleteAll()
{
    // The key list is taken once, before anything is removed.
    const std::vector<EngineString> keys = PrefsStore().GetKeys();
    // These are the store's own keys, so they go back unchanged, without StoreKey. Everything
    // GetKeys lists is removed, whoever stored it.
    for (const EngineString& key : keys)
        PrefsStore().RemoveObjectForKey(key.c_str());
}

bool PlayerPrefs::Sync()
{
    return PrefsStore().Synchronize();
}

EngineString PlayerPrefs::LegacyFilePath()
{
    return JoinPath(UserFolderFromEnvironment("XDG_CONFIG_HOME", ".config"), "orvix/playerprefs");
}

bool PlayerPrefs::ImportLegacyFile(const char* path)
{
    if (path == nullptr || path[0] == '\0')
        return true;
    FILE* file = fopen(path, "rb");
    if (file == nullptr)
        return true; // nothing kept by an earlier build
    EngineString contents;
    char buffer[4096];
    size_t read;
    while ((read = fread(buffer, 1, sizeof(buffer), file)) > 0)
        contents.append(buffer, read);
    fclose(file);

    // Taken directly and not through PrefsStore, which is itself a caller of this function.
    NSUserDefaults& store = NSUserDefaults::StandardUserDefaults();
    int unreadable = 0;
    // With "ab", a newline and "cd", the lines are 0 to 2 and 3 to 5; the missing last newline
    // puts `end` at the size, 5, and `start` at 6, which ends the loop. Blank lines are skipped
    // without being counted.
    for (size_t start = 0; start < contents.size();)
    {
        size_t end = contents.find('\n', start);
        if (end == EngineString::npos)
            end = contents.size();
        const EngineString line = contents.substr(start, end - start);
        start = end + 1;
        if (!line.empty() && !ImportLegacyLine(store, line))
            ++unreadable;
    }
    // Bad lines do not stop the import. Their text is still in the renamed file.
    if (unreadable > 0)
        ErrorString(Format("The player preferences file '%s' has %d unreadable line(s); the readable entries were imported",
                           path, unreadable)
                        .c_str());
    // The old file goes only once its entries are safely in the new store.
    if (!store.Synchronize())
        return false;
    // Under the new name the next fopen of `path` fails, which counts as nothing to import. If the
    // rename fails, a later import reads the same lines again, and keys already in the store keep
    // their values.
    const EngineString kept = EngineString(path) + ".imported";
    if (rename(path, kept.c_str()) != 0)
    {
        ErrorString(Format("Could not rename the imported player preferences file '%s': %s", path, strerror(errno)).c_str());
        return false;
    }
    return true;
}
