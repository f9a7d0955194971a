#pragma once
#include <map>
#include "Runtime/Core/Utilities/EngineString.h"

// The application bundle: the folder that holds "Data", and its information
// from the file "BundleInfo.txt" beside "Data" (lines "Key = Value"; blank
// lines and lines starting with '#' are skipped; a line without '=' is
// reported and skipped). The file is optional.
class NSBundle
{
public:
    static NSBundle& MainBundle();

    EngineString GetBundlePath() const;
    // The value under the key; empty when absent.
    EngineString ObjectForInfoDictionaryKey(const char* key);
    // "CFBundleIdentifier", or "com.orvix.player" when the bundle names none.
    EngineString GetBundleIdentifier();
    // Reads the information again on next use (the bundle path changed).
    void Reload();

private:
    void LoadIfNeeded();

    std::map<EngineString, EngineString> m_Info;
    bool m_Loaded = false;
};

// A bundle identifier as one file name: only plain characters, never a
// folder ("a/../b" -> "a_.._b", a leading '.' gets a '_' in front).
EngineString PlainFileNameForIdentifier(const EngineString& identifier);
// The folder an XDG variable names when it holds an absolute path, else
// that folder of $HOME (of /tmp without a home).
EngineString GetUserBaseFolder(const char* variable, const char* homeFolder);
// The user's caches folder for this bundle: $XDG_CACHE_HOME (absolute) or
// ~/.cache, then "orvix/<bundle identifier>". Not created here.
EngineString GetUserCachesDirectory();
