#pragma once
#include <map>
#include "Platform/Memory/PlatformString.h"

// The application bundle: the folder that holds "Data", and its information
// from the file "BundleInfo.txt" beside "Data" (lines "Key = Value"; blank
// lines and lines starting with '#' are skipped; a line without '=' is
// reported and skipped). The file is optional.
class NSBundle
{
public:
    static NSBundle& MainBundle();

    PlatformString GetBundlePath() const;
    // The value under the key; empty when absent.
    PlatformString ObjectForInfoDictionaryKey(const char* key);
    // "CFBundleIdentifier", or "com.orvix.player" when the bundle names none.
    PlatformString GetBundleIdentifier();
    // Reads the information again on next use (the bundle path changed).
    void Reload();

private:
    void LoadIfNeeded();

    std::map<PlatformString, PlatformString> m_Info;
    bool m_Loaded = false;
};

// The identifier as one file-name component: characters other than letters,
// digits, '.', '-' and '_' become '_', and a leading '.' (or nothing) gets
// a '_' before it, so it can never name another folder.
PlatformString FileNameFromIdentifier(const PlatformString& identifier);
// A folder of the user's: $<variable> when it is an absolute path, else
// $HOME (else "/tmp") joined with `homeRelative` (the XDG rule).
PlatformString UserFolderFromEnvironment(const char* variable, const char* homeRelative);
