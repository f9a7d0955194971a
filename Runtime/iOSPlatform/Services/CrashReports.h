#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "Runtime/Core/Utilities/Strings/EngineString.h"

// Crash reports an earlier run left in <caches>/CrashReports, read as
// crash-log text. Frames of this very executable are named after the
// script method at their address when one is found there.

// <caches>/CrashReports; empty when there is no caches folder.
EngineString GetCrashReportsFolder();
// Starts our crash reporter on that folder; false (reported) when it cannot.
[[nodiscard]] bool StartCrashReporter();

// Names the script method whose code holds the address; false when none does.
class CrashFrameLookup
{
public:
    virtual ~CrashFrameLookup() {}
    virtual bool Describe(uint64_t address, std::string& outDescription);
};
// Null restores the default, which asks the script runtime (not owned).
void SetCrashFrameLookup(CrashFrameLookup* lookup);

// The binary-images block: from the line starting "Binary Images Description:"
// (else "Binary Images:") up to the first empty line; empty when neither heading is there.
std::vector<std::string> CollectBinaryImagesBlock(const std::string& text);

// The executable as the text is matched against it.
struct CrashTextImage
{
    std::string uuid;     // hex digits of the build ID; empty: nothing is rewritten
    uint64_t loadAddress; // where it is loaded in this run
    std::string name;     // the image name its frames carry
};

// The text with this executable's frames rewritten as
// "%-3d %-34s *0x%08llx %s" where the lookup names the method at the
// address plus the slide; unchanged when there is no binary-images block or
// the UUIDs differ (case-insensitive).
std::string RewriteCrashReportFrames(const std::string& text, const CrashTextImage& image, CrashFrameLookup& lookup);

// Reads a report file: decoded, formatted and rewritten, with its time. On
// failure prints "CrashReporter: failed to init crash report\n" and leaves
// the outputs as they were.
[[nodiscard]] bool ReadCrashReportFile(const char* path, double& outSeconds, EngineString& outText);
// A report name a script may use: not empty, no '/', not "." or "..".
bool IsCrashReportName(const char* name);
