#pragma once
// Runs code or programs in a child process with its standard output
// captured, for tests of start-up and shutdown that end the process.
#include <functional>
#include <string>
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

// Runs `body` in a forked child; its answer is the child's exit code.
inline ChildResult RunInChild(const std::function<int()>& body)
{
    int fds[2];
    if (pipe(fds) != 0)
        return ChildResult();
    fflush(stdout);
    const pid_t pid = fork();
    if (pid == 0)
    {
        close(fds[0]);
        dup2(fds[1], STDOUT_FILENO);
        const int code = body();
        fflush(stdout);
        _exit(code);
    }
    close(fds[1]);
    return CollectChild(pid, fds[0]);
}
