#pragma once
#include "Runtime/Core/Utilities/Strings/EngineString.h"

// Player preferences: integers, floats and texts under text keys, kept in
// the standard user defaults (Platform/UIKit/Foundation/NSUserDefaults.h) with no copy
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

// Earlier builds kept the preferences in a file of their own,
// "orvix/playerprefs" in the user's configuration folder: one entry a line,
// "<kind> <key>TAB<value>", kind i, f or s, with backslash, tab, newline and
// carriage return escaped by a backslash. The first use of the store reads
// that file once when the user defaults live beside it: its entries join the user defaults (a key the defaults
// already hold keeps its value), and once they are written the file is
// renamed "<file>.imported", so it is never read again and nothing is lost.
EngineString LegacyFilePath();
// Imports the file at `path` as above; false (reported) when it exists but
// its entries could not be kept. No file: true.
[[nodiscard]] bool ImportLegacyFile(const char* path);
}
