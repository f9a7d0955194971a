#pragma once
#include <atomic>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>
#include "Platform/Memory/PlatformString.h"

// Where the platform layers find the application's folder and ask whether a
// file exists. They sit below the engine, so they cannot ask its file
// services; the engine's core installs a host at start-up
// (EngineRuntimeStartup) that answers with its application folder (which the
// engine can set) and its file query (which mounted file systems answer
// too). Before that, or in a program without the engine, the executable's
// folder and the file on disk answer.
//
// Header only: the host lives in a function-local static of an inline
// function, one instance for the whole program.

struct PlatformFileHost
{
    PlatformString (*applicationFolder)();
    bool (*fileExists)(const char* path);
};

// The folder of the running executable ("/" for one at the root); empty when
// the system does not tell.
inline PlatformString PlatformExecutableFolder()
{
    char buffer[4096];
    ssize_t length = readlink("/proc/self/exe", buffer, sizeof(buffer) - 1);
    if (length <= 0)
        return PlatformString();
    buffer[length] = '\0';
    char* lastSlash = strrchr(buffer, '/');
    if (lastSlash == nullptr)
        return PlatformString();
    return PlatformString(buffer, lastSlash == buffer ? 1 : static_cast<size_t>(lastSlash - buffer));
}

// True when the path names something on disk that is not a folder.
inline bool PlatformFileExistsOnDisk(const char* path)
{
    if (path == nullptr || path[0] == '\0')
        return false;
    struct stat st;
    return stat(path, &st) == 0 && !S_ISDIR(st.st_mode);
}

inline std::atomic<const PlatformFileHost*>& PlatformFileHostSlot()
{
    static std::atomic<const PlatformFileHost*> s_Host(nullptr);
    return s_Host;
}

// The host must outlive its installation; null restores the fallbacks.
inline void SetPlatformFileHost(const PlatformFileHost* host)
{
    PlatformFileHostSlot().store(host);
}

inline PlatformString PlatformApplicationFolder()
{
    const PlatformFileHost* host = PlatformFileHostSlot().load();
    return host != nullptr ? host->applicationFolder() : PlatformExecutableFolder();
}

inline bool PlatformFileExists(const char* path)
{
    const PlatformFileHost* host = PlatformFileHostSlot().load();
    return host != nullptr ? host->fileExists(path) : PlatformFileExistsOnDisk(path);
}
