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
#include <sys/wait.h>
#include <unistd.h>

struct ChildResult
{
    int exitCode = -1;     // -1 when the child did not exit normally
    bool signalled = false;
    std::string output;
};

// Reads the child's output until it closes; `onOutput` sees what arrived so
// far after each read and answers true once it has done what it wanted.
inline ChildResult CollectChild(pid_t pid, int fd, const std::function<bool(const std::string&)>& onOutput = nullptr)
{
    ChildResult result;
    bool acted = false;
    char buffer[512];
    ssize_t n;
    while ((n = read(fd, buffer, sizeof(buffer))) > 0)
    {
        result.output.append(buffer, size_t(n));
        if (!acted && onOutput)
            acted = onOutput(result.output);
    }
    close(fd);
    int status = 0;
    waitpid(pid, &status, 0);
    result.signalled = WIFSIGNALED(status);
    result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
}

// Forks with the child's standard output going to a pipe: 0 in the child,
// the child's ID in the parent (with the pipe's read end in `readFd`), -1 when
// it failed.
inline pid_t ForkWithCapturedOutput(int& readFd)
{
    int fds[2];
    if (pipe(fds) != 0)
        return -1;
    fflush(stdout);
    const pid_t pid = fork();
    if (pid == 0)
    {
        close(fds[0]);
        dup2(fds[1], STDOUT_FILENO);
        return 0;
    }
    close(fds[1]);
    readFd = fds[0];
    return pid;
}

// Runs `body` in a forked child; its answer is the child's exit code.
inline ChildResult RunInChild(const std::function<int()>& body)
{
    int fd = -1;
    const pid_t pid = ForkWithCapturedOutput(fd);
    if (pid < 0)
        return ChildResult();
    if (pid == 0)
    {
        const int code = body();
        fflush(stdout);
        _exit(code);
    }
    return CollectChild(pid, fd);
}

// --- Tests that end the engine -----------------------------------------------------
// Such a test runs its body in a fresh process: the test binary again, with a
// filter for that test alone and ORVIX_TEST_CHILD set. Forking the test
// process instead is unsafe once the engine's threads run.
inline bool InFreshTestProcess()
{
    return getenv("ORVIX_TEST_CHILD") != nullptr;
}

// Runs `Suite.Name` of this binary in a fresh process.
inline ChildResult RunTestInFreshProcess(const std::string& suiteAndName)
{
    const std::string filter = "--gtest_filter=" + suiteAndName;
    int fd = -1;
    const pid_t pid = ForkWithCapturedOutput(fd);
    if (pid < 0)
        return ChildResult();
    if (pid == 0)
    {
        setenv("ORVIX_TEST_CHILD", "1", 1);
        execl("/proc/self/exe", "/proc/self/exe", filter.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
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
