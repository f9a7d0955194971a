// Internal calls of OrvixEngine.PlayerPrefs over the platform's preference
// store. A null key or string arrives as the empty string.

#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Utilities/Environment/PlatformServices.h"
#include "Runtime/Core/Utilities/Strings/Word.h"
#include "Runtime/ScriptBindings/BindingVocabulary.h"
#include "Runtime/Scene/Scripting/ScriptingHelpers.h"

namespace
{
// The store takes zero-terminated texts: a key or text holding NUL would
// be cut there, stored short or read, replaced or deleted under another
// key. It is refused instead, with an error naming it: a write then raises
// the store exception and stores nothing, a read gives the default.
bool IsStorableText(ScriptingStringPtr text, const char* what, ScriptingStringPtr key)
{
    // A null text counts as empty and so holds no NUL. This also lets a null value be stored.
    if (text == nullptr)
        return true;
    IScriptingRuntime& runtime = GetScriptingRuntime();
    const uint16_t* units = runtime.GetStringChars(text);
    // The length is asked of the runtime, not found by looking for a terminator, since a managed
    // string can hold NUL in its middle.
    const size_t length = runtime.GetStringLength(text);
    size_t nul = 0;
    // Stops at the first NUL or at the end. "ab", NUL, "c" has length 4 and stops at 2, so it is
    // refused; "abc" stops at 3, its length, and passes.
    while (nul < length && units[nul] != 0)
        ++nul;
    if (nul == length)
        return true;
    // The key shown with each NUL written as \0.
    EngineString shown;
    for (char c : ScriptingStringToUtf8(key))
    {
        if (c == '\0')
            shown += "\\0";
        else
            shown += c;
    }
    // The index counts UTF-16 units of the tested text, while the name shown is the key's. When a
    // value is refused, the two therefore describe different strings.
    ErrorString(Format("PlayerPrefs %s '%s' holds a NUL character at index %zu; preference keys and "
                       "texts cannot hold NUL, so nothing was read or stored",
                       what, shown.c_str(), nul)
                    .c_str());
    return false;
}

// The key is both the text tested and the name shown in the error.
bool IsStorableKey(ScriptingStringPtr key) { return IsStorableText(key, "key", key); }
}

bool PlayerPrefs_CUSTOM_TrySetInt(ScriptingStringPtr key, int value)
{
    // The && keeps a refused key from reaching the store. False thus means either a refused key,
    // already logged, or a write the store answered with false.
    ORVIX_ICALL_GUARD_BEGIN
    return IsStorableKey(key) && GetPlatformShellServices().PlayerPrefsSetInt(ICallStringToCpp(key).c_str(), value);
    ORVIX_ICALL_GUARD_END
    return false;
}

bool PlayerPrefs_CUSTOM_TrySetFloat(ScriptingStringPtr key, float value)
{
    // Follows the same order as TrySetInt: the key is tested before anything is converted or
    // written.
    ORVIX_ICALL_GUARD_BEGIN
    return IsStorableKey(key) && GetPlatformShellServices().PlayerPrefsSetFloat(ICallStringToCpp(key).c_str(), value);
    ORVIX_ICALL_GUARD_END
    return false;
}

// The misspelled name is the managed class's.
bool PlayerPrefs_CUSTOM_TrySetSetString(ScriptingStringPtr key, ScriptingStringPtr value)
{
    // The key is tested before the value, so when both hold a NUL only the key is reported. Both
    // converted strings are temporaries that last until the store call has returned.
    ORVIX_ICALL_GUARD_BEGIN
    return IsStorableKey(key) && IsStorableText(value, "text for key", key) &&
           GetPlatformShellServices().PlayerPrefsSetString(ICallStringToCpp(key).c_str(), ICallStringToCpp(value).c_str());
    ORVIX_ICALL_GUARD_END
    return false;
}

int PlayerPrefs_CUSTOM_GetInt(ScriptingStringPtr key, int defaultValue)
{
    ORVIX_ICALL_GUARD_BEGIN
    if (!IsStorableKey(key))
        return defaultValue;
    // The default goes to the store too, which answers for a key it does not have; the returns
    // around this line cover a refused key and leaving the guarded block without an answer.
    return GetPlatformShellServices().PlayerPrefsGetInt(ICallStringToCpp(key).c_str(), defaultValue);
    ORVIX_ICALL_GUARD_END
    return defaultValue;
}

float PlayerPrefs_CUSTOM_GetFloat(ScriptingStringPtr key, float defaultValue)
{
    ORVIX_ICALL_GUARD_BEGIN
    if (!IsStorableKey(key))
        return defaultValue;
    // The default takes the same three ways out as in GetInt.
    return GetPlatformShellServices().PlayerPrefsGetFloat(ICallStringToCpp(key).c_str(), defaultValue);
    ORVIX_ICALL_GUARD_END
    return defaultValue;
}

ScriptingStringPtr PlayerPrefs_CUSTOM_GetString(ScriptingStringPtr key, ScriptingStringPtr defaultValue)
{
    // A refused key gives back the caller's own default object, or the empty string for a null
    // default, so that path does not answer null.
    ORVIX_ICALL_GUARD_BEGIN
    if (!IsStorableKey(key))
        return defaultValue != nullptr ? defaultValue : GetScriptingRuntime().GetEmptyString();
    // Held in a named variable for the store call. The answer is built from engine text, so on
    // this path a default comes back as converted text and not as the caller's object.
    const EngineString fallback = ICallStringToCpp(defaultValue);
    return ScriptingStringFromEngineString(
        GetPlatformShellServices().PlayerPrefsGetString(ICallStringToCpp(key).c_str(), fallback.c_str()));
    ORVIX_ICALL_GUARD_END
    return nullptr;
}

bool PlayerPrefs_CUSTOM_HasKey(ScriptingStringPtr key)
{
    // A refused key reads as absent, with the error logged.
    ORVIX_ICALL_GUARD_BEGIN
    return IsStorableKey(key) && GetPlatformShellServices().PlayerPrefsHasKey(ICallStringToCpp(key).c_str());
    ORVIX_ICALL_GUARD_END
    return false;
}

void PlayerPrefs_CUSTOM_DeleteKey(ScriptingStringPtr key)
{
    // There is no result to return, so a refused key shows only in the log, and nothing is
    // deleted.
    ORVIX_ICALL_GUARD_BEGIN
    if (IsStorableKey(key))
        GetPlatformShellServices().PlayerPrefsDeleteKey(ICallStringToCpp(key).c_str());
    ORVIX_ICALL_GUARD_END
}

void PlayerPrefs_CUSTOM_DeleteAll()
{
    // Takes no key, so there is no text to test or convert, and the guard used by the keyed calls
    // is absent.
    GetPlatformShellServices().PlayerPrefsDeleteAll();
}

// Whatever the store answers is dropped by the void cast, so the script gets no result from a
// save.
void PlayerPrefs_CUSTOM_Save()
{
    (void)GetPlatformShellServices().PlayerPrefsSave();
}

void RegisterInternalCalls_OrvixEnginePlayerPrefs()
{
    // The entry names follow the managed class letter for letter, including TrySetSetString;
    // correcting the spelling here alone would break that match.
    static const InternalCallEntry kEntries[] = {
        BindInternalCall("OrvixEngine.PlayerPrefs::TrySetInt", &PlayerPrefs_CUSTOM_TrySetInt),
        BindInternalCall("OrvixEngine.PlayerPrefs::TrySetFloat", &PlayerPrefs_CUSTOM_TrySetFloat),
        BindInternalCall("OrvixEngine.PlayerPrefs::TrySetSetString", &PlayerPrefs_CUSTOM_TrySetSetString),
        BindInternalCall("OrvixEngine.PlayerPrefs::GetInt", &PlayerPrefs_CUSTOM_GetInt),
        BindInternalCall("OrvixEngine.PlayerPrefs::GetFloat", &PlayerPrefs_CUSTOM_GetFloat),
        BindInternalCall("OrvixEngine.PlayerPrefs::GetString", &PlayerPrefs_CUSTOM_GetString),
        BindInternalCall("OrvixEngine.PlayerPrefs::HasKey", &PlayerPrefs_CUSTOM_HasKey),
        BindInternalCall("OrvixEngine.PlayerPrefs::DeleteKey", &PlayerPrefs_CUSTOM_DeleteKey),
        BindInternalCall("OrvixEngine.PlayerPrefs::DeleteAll", &PlayerPrefs_CUSTOM_DeleteAll),
        BindInternalCall("OrvixEngine.PlayerPrefs::Save", &PlayerPrefs_CUSTOM_Save),
    };
    RegisterInternalCalls(kEntries, sizeof(kEntries) / sizeof(kEntries[0]));
}
