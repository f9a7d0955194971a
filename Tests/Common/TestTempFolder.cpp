#include "Tests/Common/TestTempFolder.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <system_error>
#include <unistd.h>
#include <vector>

namespace
{
// Names the process's folder to the processes it starts (death-test
// children re-run the executable and must not make a folder of their own).
const char kTestTempRootVariable[] = "ORVIX_TEST_TEMP_ROOT";

std::string s_TestTempRoot;
pid_t s_TestTempOwner = 0;

// Runs at exit, after the handlers registered later (the process-wide
// folders some suites remove at exit) and before the static destructors of
// objects built before main.
void CheckAndRemoveTestTempRoot()
{
    // A forked child that exits normally shares the folder with its parent.
    if (s_TestTempOwner != getpid())
        return;
    namespace fs = std::filesystem;
    std::error_code error;
    std::vector<std::string> left;
    for (fs::directory_iterator it(s_TestTempRoot, error), end; !error && it != end; it.increment(error))
        left.push_back(it->path().filename().string());
    fs::remove_all(s_TestTempRoot, error);
    if (left.empty())
        return;
    fprintf(stderr, "\nThe test left %zu file(s) in its temporary folder %s:\n", left.size(), s_TestTempRoot.c_str());
    for (const std::string& name : left)
        fprintf(stderr, "  %s\n", name.c_str());
    fflush(stderr);
    _exit(1);
}
}

void CreateTestTempRoot()
{
    if (const char* inherited = getenv(kTestTempRootVariable))
    {
        s_TestTempRoot = inherited;
        return;
    }
    const char* base = getenv("TMPDIR");
    std::string pattern = std::string(base != nullptr && base[0] != 0 ? base : "/tmp") + "/orvix-test-XXXXXX";
    if (mkdtemp(&pattern[0]) == nullptr)
    {
        perror("mkdtemp");
        abort();
    }
    s_TestTempRoot = pattern;
    s_TestTempOwner = getpid();
    setenv(kTestTempRootVariable, s_TestTempRoot.c_str(), 1);
    setenv("TMPDIR", s_TestTempRoot.c_str(), 1);
    atexit(CheckAndRemoveTestTempRoot);
}

std::string TestTempRoot()
{
    return s_TestTempRoot.empty() ? std::string("/tmp") : s_TestTempRoot;
}

std::string MakeTestTempFolder(const char* prefix)
{
    std::string pattern = TestTempRoot() + "/" + prefix + "XXXXXX";
    return mkdtemp(&pattern[0]) != nullptr ? pattern : std::string();
}

std::string RemoveTestFolder(const std::string& folder)
{
    std::error_code error;
    std::filesystem::remove_all(folder, error);
    return error ? error.message() : std::string();
}
