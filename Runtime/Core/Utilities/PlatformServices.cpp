/*
 * Forwards preference and folder requests to whichever shell service GetPlatformShellServices
 * returns at the time of the call, and answers the processor count and the clock straight from
 * POSIX.
 */
#include "Runtime/Core/Utilities/PlatformServices.h"
#include <time.h>
#include <unistd.h>

EngineString PlatformShellServices::PrefsGetString(const char*, const char* defaultValue)
{
    return EngineString(defaultValue != nullptr ? defaultValue : "");
}

void PlatformShellServices::PrefsSetString(const char*, const char*)
{
}

ORVIX_DEFINE_SERVICE_SLOT(PlatformShellServices)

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
    // sysconf gives -1 on failure, which becomes 1. The static is set once, even with several
    // threads calling, so processors brought online later go unnoticed.
    static const int s_Count = []() {
        long n = sysconf(_SC_NPROCESSORS_ONLN);
        return n > 0 ? static_cast<int>(n) : 1;
    }();
    return s_Count;
}

static double MonotonicSeconds()
{
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

double GetTimeSinceStartup()
{
    // Read before s_Start is initialised, so the first call subtracts a value from itself.
    double now = MonotonicSeconds();
    static const double s_Start = now; // the first caller's time: it reads 0
    return now - s_Start;
}
