#pragma once
// The reports a crash left in a crash reporter's folder.
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <sys/mman.h>
#include <vector>

#include "Platform/CrashReporter/CrashReport.h"
#include "Tests/Common/ChildProcess.h"

// The paths of the folder's files (none when it cannot be read).
inline std::vector<std::string> CrashReportFiles(const std::string& folder)
{
    std::vector<std::string> files;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(folder, error))
        files.push_back(entry.path().string());
    return files;
}

// The file decoded; false when it cannot be read or decoded.
inline bool ReadCrashReportRecord(const std::string& path, CrashReportRecord& out)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return DecodeCrashReport(bytes.data(), bytes.size(), out);
}

// A real segmentation fault at an instruction of the calling executable: a
// store to a page mapped without access (a null store would be undefined
// behaviour, which the sanitizer build reports instead of faulting).
inline void FaultOnAnInaccessiblePage()
{
    void* page = mmap(nullptr, 4096, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (page == MAP_FAILED)
        return;
    *static_cast<volatile int*>(page) = 1;
}

// The child died of the fault after its report was written. The reporter
// hands the signal on to the handler that was there before it; in a build
// with AddressSanitizer that handler is the sanitizer's, which reports the
// fault on standard error and exits with 1 instead of dying of the signal.
inline bool DiedOfTheFault(const ChildResult& child)
{
    if (child.signalled)
        return true;
#if defined(__SANITIZE_ADDRESS__)
    return child.exitCode == 1;
#else
    return false;
#endif
}
