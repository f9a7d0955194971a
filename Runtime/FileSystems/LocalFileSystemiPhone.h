#pragma once
#include "Runtime/FileSystems/LocalFileSystemPosix.h"

// The registry's local handler: the POSIX operations plus this platform's
// well-known folders.
//
// Folders here: the bundle is the application folder that holds "Data"
// (GetApplicationContentsPath); caches follow the XDG base directories
// ($XDG_CACHE_HOME, else $HOME/.cache, joined with "orvix3d") unless the
// application shell names a caches folder; both variables are the override
// that tests use.
class LocalFileSystemiPhone : public LocalFileSystemPosix
{
public:
    EngineString GetBundlePath() override;
    EngineString GetContentsPath() override;
    EngineString GetManagedFolder() override;
    EngineString GetDataFolder() override;
    EngineString GetCachesFolder() override;
    EngineString GetUserConfigFolder() override;
    EngineString EnsureUserConfigFolder() override;
    EngineString GetLastErrorText() override;
};
