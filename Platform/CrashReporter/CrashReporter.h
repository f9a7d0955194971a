#pragma once
#include <cstdint>
#include <string>

// Our own crash reporter. Handlers for the fatal signals run on an alternate
// stack and write one report (CrashReport.h) into the folder with
// async-signal-safe calls only; the signal then takes the course it had
// before (the earlier handler, or the default that ends the process).
// Only the installing thread has the alternate stack: a stack overflow on
// another thread ends the process without a report.

// Creates the folder when needed; false (nothing installed) when it cannot
// be made or the reporter is already installed.
[[nodiscard]] bool InstallCrashReporter(const char* folder);
void UninstallCrashReporter();
bool IsCrashReporterInstalled();

// The running executable as the reports name it.
struct ExecutableImageInfo
{
    std::string buildId; // raw bytes of the GNU build-ID note; empty without one
    uint64_t loadAddress = 0;
    uint64_t imageSize = 0;
    std::string path;
};
const ExecutableImageInfo& GetExecutableImageInfo();
// The build ID as lower-case hexadecimal digits (32 for an MD5 build ID).
std::string GetExecutableUUID();
