#pragma once
#include "Runtime/FileSystems/FileSystemHandler.h"

// The device's own file system adds the application's well-known folders.
// The queries call each other through the virtual table, so a derived
// handler that replaces one changes those built on it.
class LocalFileSystemHandler : public FileSystemHandler
{
public:
    // The folder that holds "Data".
    virtual EngineString GetBundlePath() = 0;
    virtual EngineString GetContentsPath() = 0;
    // The data folder joined with "Managed".
    virtual EngineString GetManagedFolder() = 0;
    // The contents path joined with "Data".
    virtual EngineString GetDataFolder() = 0;
    virtual EngineString GetCachesFolder() = 0;
    virtual EngineString GetUserConfigFolder() = 0;
    // HOME joined with ".config/orvix3d", created when missing.
    virtual EngineString EnsureUserConfigFolder() = 0;
    // Text of the calling thread's last platform error.
    virtual EngineString GetLastErrorText() = 0;
};
