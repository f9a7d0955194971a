#pragma once
// Runs code or programs in a child process with its standard output
// captured, for tests of start-up and shutdown that end the process.
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <thread>
#include <vector>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <gtest/gtest.h>
#include "Tests/Common/SpawnedProgram.h"

// Starts this test binary again, filtered to `test`, with the variables of
// `variables` ("NAME=value") added to its environment. The copy runs nothing
// of this process before its exec (posix_spawn). With `outputVariable` the
// child's standard output is discarded and the pipe's write end stays open
// under the descriptor that variable names; otherwise the pipe is its
// standard output. The child's ID (the read end in `readFd`), or -1.
inline pid_t SpawnTestProcess(const std::string& test, std::vector<std::string> variables, const char* outputVariable,
                              int& readFd)
{
    int fds[2];
    if (pipe(fds) != 0)
        return -1;
    if (outputVariable != nullptr)
        variables.push_back(std::string(outputVariable) + "=" + std::to_string(fds[1]));
    std::vector<char*> environment;
    for (char** variable = environ; *variable != nullptr; ++variable)
        environment.push_back(*variable);
    for (std::string& variable : variables)
        environment.push_back(&variable[0]);
    environment.push_back(nullptr);
    std::string filter = "--gtest_filter=" + test;
    char program[] = "/proc/self/exe";
    char* arguments[] = {program, &filter[0], nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    if (outputVariable != nullptr)
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    else
    {
        posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
        posix_spawn_file_actions_addclose(&actions, fds[1]);
    }
    fflush(stdout);
    pid_t pid = -1;
    const int failed = posix_spawn(&pid, program, &actions, nullptr, arguments, environment.data());
    posix_spawn_file_actions_destroy(&actions);
    close(fds[1]);
    if (failed != 0)
    {
        close(fds[0]);
        return -1;
    }
    readFd = fds[0];
    return pid;
}

// --- Bodies run in a child process ---------------------------------------------------
// RunInChild runs its body in a fresh process, never in a forked copy of the
// test process (see ProgramLaunch): the test binary again, filtered
// to the running test, with ORVIX_TEST_CHILD_CALL naming the call. There the
// test runs up to that call, which runs the body with its standard output
// captured and ends the process with the body's answer (unless the body ended
// it first); earlier calls answer an empty result without running. The rest
// of the child's output is discarded.
//
// A body sees the values the test made before the call as the child made
// them: a value made afresh on each run (a temporary name) must be made once,
// by the test process, through SharedWithChild.

// The calls and shared values of the running test.
struct ChildCallCounts
{
    const void* test = nullptr;
    int calls = 0;
    std::vector<std::string> shared;
};

inline ChildCallCounts& CurrentChildCallCounts()
{
    static ChildCallCounts s_Counts;
    const void* test = ::testing::UnitTest::GetInstance()->current_test_info();
    if (s_Counts.test != test)
    {
        s_Counts = ChildCallCounts();
        s_Counts.test = test;
    }
    return s_Counts;
}

inline bool InChildOfRunInChild()
{
    return getenv("ORVIX_TEST_CHILD_CALL") != nullptr;
}

// In the test process, `make`'s value, handed to the children of the later
// RunInChild calls of the test; in such a child, that value (`make` does not run).
inline std::string SharedWithChild(const std::function<std::string()>& make)
{
    ChildCallCounts& counts = CurrentChildCallCounts();
    if (!InChildOfRunInChild())
    {
        counts.shared.push_back(make());
        return counts.shared.back();
    }
    const std::string name = "ORVIX_TEST_CHILD_SHARED_" + std::to_string(counts.shared.size());
    const char* value = getenv(name.c_str());
    counts.shared.push_back(value != nullptr ? value : "");
    return counts.shared.back();
}

// Runs `body` in a fresh child process; its answer is the child's exit code.
inline ChildResult RunInChild(const std::function<int()>& body)
{
    ChildCallCounts& counts = CurrentChildCallCounts();
    const int call = counts.calls++;
    if (InChildOfRunInChild())
    {
        if (call != atoi(getenv("ORVIX_TEST_CHILD_CALL")))
            return ChildResult();
        const char* output = getenv("ORVIX_TEST_CHILD_OUTPUT");
        fflush(stdout);
        if (output == nullptr || dup2(atoi(output), STDOUT_FILENO) < 0)
            _exit(126);
        const int code = body();
        fflush(stdout);
        _exit(code);
    }
    const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
    if (test == nullptr)
        return ChildResult();
    std::vector<std::string> variables = {"ORVIX_TEST_CHILD_CALL=" + std::to_string(call)};
    for (size_t i = 0; i < counts.shared.size(); ++i)
        variables.push_back("ORVIX_TEST_CHILD_SHARED_" + std::to_string(i) + "=" + counts.shared[i]);
    int fd = -1;
    const pid_t pid = SpawnTestProcess(std::string(test->test_suite_name()) + "." + test->name(), variables,
                                       "ORVIX_TEST_CHILD_OUTPUT", fd);
    if (pid < 0)
        return ChildResult();
    return CollectChild(pid, fd);
}

// --- Tests that end the engine -----------------------------------------------------
// Such a test runs its body in a fresh process: the test binary again, with a
// filter for that test alone and ORVIX_TEST_CHILD set.
inline bool InFreshTestProcess()
{
    return getenv("ORVIX_TEST_CHILD") != nullptr;
}

// Runs `Suite.Name` of this binary in a fresh process.
inline ChildResult RunTestInFreshProcess(const std::string& suiteAndName)
{
    int fd = -1;
    const pid_t pid = SpawnTestProcess(suiteAndName, {"ORVIX_TEST_CHILD=1"}, nullptr, fd);
    if (pid < 0)
        return ChildResult();
    return CollectChild(pid, fd);
}

// In a fresh test process: ends the process as a program does that stops
// without an engine shutdown, while a thread runs `step` without end (static
// objects are destroyed under it). Exits with 0 once `step` has answered true
// 100 times, with 3 when it had not within 30 seconds.
[[noreturn]] inline void ExitWhileAThreadRuns(bool (*step)())
{
    static std::atomic<int> s_Done{0};
    std::thread([step] {
        for (;;)
            if (step())
                s_Done.fetch_add(1);
    }).detach();
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (s_Done.load() < 100 && std::chrono::steady_clock::now() < giveUp)
        std::this_thread::yield();
    fflush(stdout);
    exit(s_Done.load() >= 100 ? 0 : 3);
}

// A fresh-process child's output from its test body on: what follows the
// test framework's "[ RUN      ]" line (the whole output when there is none).
inline std::string TestBodyOutput(const std::string& output)
{
    const size_t run = output.find("[ RUN      ] ");
    if (run == std::string::npos)
        return output;
    const size_t end = output.find('\n', run);
    return end == std::string::npos ? std::string() : output.substr(end + 1);
}

// The lines of the child's output that start with the marker, without it.
inline std::string MarkedLines(const std::string& output, const std::string& marker)
{
    std::string out;
    size_t at = 0;
    while (at < output.size())
    {
        size_t end = output.find('\n', at);
        if (end == std::string::npos)
            end = output.size();
        if (output.compare(at, marker.size(), marker) == 0)
            out += output.substr(at + marker.size(), end - at - marker.size()) + "\n";
        at = end + 1;
    }
    return out;
}
