#pragma once
#include <cstdint>
#include <map>
#include <vector>
#include "Platform/Memory/PlatformString.h"

// One stored object: a number with its type code, or a text.
struct UserDefaultsValue
{
    enum Kind
    {
        kNumber,
        kString
    };
    Kind kind = kNumber;
    // The number's type code: 'i' 32-bit int, 'q' 64-bit int, 'c' bool,
    // 'f' float, 'd' double.
    char numberType = 'i';
    int64_t integer = 0; // 'i', 'q', 'c'
    double real = 0.0;   // 'f', 'd'
    PlatformString text;   // kString

    bool IsNumber() const { return kind == kNumber; }
    bool IsString() const { return kind == kString; }
    // objCType of the number: "i", "q", "c", "f" or "d".
    const char* ObjCType() const;
    int IntValue() const;
    float FloatValue() const;
};

// The user's defaults: typed values under text keys, kept in memory and
// written to one file by Synchronize. The file is replaced atomically (a
// temporary file beside it, flushed to disk, then renamed over it), so a
// crash leaves either the old or the new contents. A damaged file is
// reported line by line; its readable entries are used, and the file is
// kept as "<file>.damaged" before it is first replaced.
class NSUserDefaults
{
public:
    static NSUserDefaults& StandardUserDefaults();

    // The file of the standard defaults: unless set, "orvix/<bundle
    // identifier>.defaults" in the user's configuration folder. Setting it
    // drops what the standard defaults held (they load from the new file).
    static void SetStandardUserDefaultsPath(const char* path);
    static PlatformString GetStandardUserDefaultsPath();

    explicit NSUserDefaults(const char* path);

    void SetInteger(const char* key, int32_t value);
    void SetInteger64(const char* key, int64_t value);
    void SetBool(const char* key, bool value);
    void SetFloat(const char* key, float value);
    void SetDouble(const char* key, double value);
    void SetString(const char* key, const char* value);
    // Null when nothing is stored under the key.
    const UserDefaultsValue* ObjectForKey(const char* key);
    void RemoveObjectForKey(const char* key);
    std::vector<PlatformString> GetKeys();

    // Writes the values when they changed since the last write. False, with
    // the reason reported, when the file could not be written; the values
    // stay in memory and the next Synchronize tries again.
    [[nodiscard]] bool Synchronize();

    const PlatformString& GetPath() const { return m_Path; }

private:
    void LoadIfNeeded();
    void Store(const char* key, const UserDefaultsValue& value);
    void StoreInteger(const char* key, char numberType, int64_t value);
    void StoreReal(const char* key, char numberType, double value);

    PlatformString m_Path;
    std::map<PlatformString, UserDefaultsValue> m_Values;
    bool m_Loaded = false;
    bool m_Dirty = false;
    bool m_LoadedDamagedFile = false;
};
