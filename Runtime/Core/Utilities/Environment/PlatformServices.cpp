#include "Runtime/Core/Utilities/Environment/PlatformServices.h"
#include "Platform/Time/PlatformClock.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Utilities/Strings/Word.h"
#include <sched.h>
#include <cstdio>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

EngineString PlatformShellServices::PrefsGetString(const char*, const char* defaultValue)
{
    return EngineString(defaultValue != nullptr ? defaultValue : "");
}

void PlatformShellServices::PrefsSetString(const char*, const char*)
{
}

namespace
{
bool RefusePlayerPrefsWrite()
{
    ErrorString("Player preferences cannot be stored: no preference store is installed.");
    return false;
}
}

bool PlatformShellServices::PlayerPrefsSetInt(const char*, int)
{
    return RefusePlayerPrefsWrite();
}

bool PlatformShellServices::PlayerPrefsSetFloat(const char*, float)
{
    return RefusePlayerPrefsWrite();
}

bool PlatformShellServices::PlayerPrefsSetString(const char*, const char*)
{
    return RefusePlayerPrefsWrite();
}

int PlatformShellServices::PlayerPrefsGetInt(const char*, int defaultValue)
{
    return defaultValue;
}

float PlatformShellServices::PlayerPrefsGetFloat(const char*, float defaultValue)
{
    return defaultValue;
}

EngineString PlatformShellServices::PlayerPrefsGetString(const char*, const char* defaultValue)
{
    return EngineString(defaultValue != nullptr ? defaultValue : "");
}

bool PlatformShellServices::PlayerPrefsHasKey(const char*)
{
    return false;
}

void PlatformShellServices::PlayerPrefsDeleteKey(const char*)
{
}

void PlatformShellServices::PlayerPrefsDeleteAll()
{
}

// Nothing was kept, so nothing is left to write.
bool PlatformShellServices::PlayerPrefsSave()
{
    return true;
}

void PlatformShellServices::FlushPlayerPrefs()
{
}

bool PlatformShellServices::FormatCrashReport(const char* path, double& outSeconds, EngineString& outText)
{
    outSeconds = 0.0;
    outText.clear();
    FILE* file = fopen(path, "rb");
    if (file == nullptr)
        return false;
    struct stat info;
    if (fstat(fileno(file), &info) == 0)
        outSeconds = static_cast<double>(info.st_mtim.tv_sec) + static_cast<double>(info.st_mtim.tv_nsec) * 1e-9;
    char buffer[4096];
    size_t read;
    while ((read = fread(buffer, 1, sizeof(buffer), file)) > 0)
        outText.append(buffer, read);
    fclose(file);
    return true;
}

bool PlatformShellServices::OpenURL(const char* url)
{
    return SpawnURLOpener(url);
}

ORVIX_DEFINE_SERVICE_SLOT(PlatformShellServices)

namespace
{
EngineString& URLOpenerProgram()
{
    static EngineString s_Program("xdg-open");
    return s_Program;
}
}

extern char** environ;

void SetURLOpenerProgram(const char* program)
{
    URLOpenerProgram() = program != nullptr ? program : "";
}

bool SpawnURLOpener(const char* url)
{
    if (url == nullptr || url[0] == '\0')
        return false;
    if (url[0] == '-')
    {
        ErrorString("OpenURL refused a URL that starts with '-'");
        return false;
    }
    // argv, not a command line: nothing in the URL is interpreted.
    const EngineString program = URLOpenerProgram();
    char* const arguments[] = {const_cast<char*>(program.c_str()), const_cast<char*>(url), nullptr};
    pid_t child = 0;
    const int result = posix_spawnp(&child, program.c_str(), nullptr, nullptr, arguments, environ);
    if (result != 0)
    {
        ErrorString(Format("OpenURL could not start '%s'", program.c_str()).c_str());
        return false;
    }
    // The opener hands the URL on and exits; reap it so no zombie is left.
    int status = 0;
    waitpid(child, &status, 0);
    return true;
}

EngineString PlatformPrefsGetString(const char* key, const char* defaultValue)
{
    return GetPlatformShellServices().PrefsGetString(key, defaultValue);
}

void PlatformPrefsSetString(const char* key, const char* value)
{
    GetPlatformShellServices().PrefsSetString(key, value);
}

EngineString GetPlatformDocumentsFolder()
{
    return GetPlatformShellServices().GetDocumentsFolder();
}

EngineString GetPlatformCachesFolder()
{
    return GetPlatformShellServices().GetCachesFolder();
}

int GetProcessorCount()
{
    static const int s_Count = []() {
        // The processors this process may run on: the job system starts a
        // worker per processor, and workers spinning on a core the main
        // thread shares cost it their spin time.
        cpu_set_t set;
        if (sched_getaffinity(0, sizeof(set), &set) == 0 && CPU_COUNT(&set) > 0)
            return CPU_COUNT(&set);
        long n = sysconf(_SC_NPROCESSORS_ONLN);
        return n > 0 ? static_cast<int>(n) : 1;
    }();
    return s_Count;
}

double GetTimeSinceStartup()
{
    return PlatformTimeSinceStartup();
}
