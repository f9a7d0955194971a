#pragma once
// The reports a crash left in a crash reporter's folder.
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <sys/mman.h>
#include <vector>

#include "Platform/CrashReporter/CrashReport.h"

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
