#pragma once
#include "Runtime/Core/Utilities/EngineString.h"

// Player preferences: integers, floats and texts under text keys, kept in
// the standard user defaults (Platform/UIKit/NSUserDefaults.h) with no copy
// on the engine side. Every '@' of a key becomes '_' before the store sees
// it. A typed getter reads only its own kind and otherwise answers the
// default. Main thread only.
namespace PlayerPrefs
{
// The store key of a preference key.
EngineString StoreKey(const char* key);

// True: the value is stored in memory; Sync writes it.
bool SetInt(const char* key, int value);
bool SetFloat(const char* key, float value);
bool SetString(const char* key, const char* value);
int GetInt(const char* key, int defaultValue = 0);
float GetFloat(const char* key, float defaultValue = 0.0f);
EngineString GetString(const char* key, const char* defaultValue = "");
bool HasKey(const char* key);
void DeleteKey(const char* key);
void DeleteAll();
// Writes the store to disk now. False, reported, when the write failed.
[[nodiscard]] bool Sync();
}
