/*
 * Maps the preference calls onto the standard user defaults. Calls that take a key pass it through
 * StoreKey first, so writes and reads agree on the name. Setters change the store and leave
 * writing it out to Sync. Typed getters check the kind of the stored value and fall back to the
 * caller's default.
 */
#include "Runtime/iOSPlatform/PlayerPrefs.h"

#include <cstring>
#include <vector>

#include "Platform/UIKit/NSUserDefaults.h"

namespace
{
NSUserDefaults& PrefsStore()
{
    return NSUserDefaults::StandardUserDefaults();
}

// Type codes of integer numbers: signed and unsigned char, int, short, long, long long.
const char* const kIntegerTypeCodes = "cCiIsSlLqQ";
}

// A null key counts as the empty key. Keys that differ only in '@' and '_' share one entry: "a@b"
// and "a_b" both become "a_b".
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
    PrefsStore().SetInteger(StoreKey(key).c_str(), value);
    return true;
}

bool PlayerPrefs::SetFloat(const char* key, float value)
{
    PrefsStore().SetFloat(StoreKey(key).c_str(), value);
    return true;
}

bool PlayerPrefs::SetString(const char* key, const char* value)
{
    PrefsStore().SetString(StoreKey(key).c_str(), value);
    return true;
}

int PlayerPrefs::GetInt(const char* key, int defaultValue)
{
    const UserDefaultsValue* value = PrefsStore().ObjectForKey(StoreKey(key).c_str());
    if (value == nullptr || !value->IsNumber())
        return defaultValue;
    // Only the first character of the type code is tested: "q" reads as an integer, while "d"
    // gives the default.
    const char type = value->ObjCType()[0];
    return strchr(kIntegerTypeCodes, type) != nullptr ? value->IntValue() : defaultValue;
}

float PlayerPrefs::GetFloat(const char* key, float defaultValue)
{
    const UserDefaultsValue* value = PrefsStore().ObjectForKey(StoreKey(key).c_str());
    if (value == nullptr || !value->IsNumber())
        return defaultValue;
    const char* type = value->ObjCType();
    // Whole numbers are not converted: a value typed "i" gives the default.
    return strcmp(type, "f") == 0 || strcmp(type, "d") == 0 ? value->FloatValue() : defaultValue;
}

EngineString PlayerPrefs::GetString(const char* key, const char* defaultValue)
{
    const UserDefaultsValue* value = PrefsStore().ObjectForKey(StoreKey(key).c_str());
    if (value == nullptr || !value->IsString())
        return EngineString(defaultValue != nullptr ? defaultValue : "");
    return value->text;
}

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
    // These names come from the store itself, so they go back without StoreKey, which could change
    // them.
    for (const EngineString& key : keys)
        PrefsStore().RemoveObjectForKey(key.c_str());
}

bool PlayerPrefs::Sync()
{
    return PrefsStore().Synchronize();
}
