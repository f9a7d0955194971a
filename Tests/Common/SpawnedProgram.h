#pragma once
// Starts programs with their standard output captured or sent to a file,
// and waits for them. Free of the test framework, so benchmarks use it too.
#include <cstdio>
#include <functional>
#include <string>
#include <vector>
#include <fcntl.h>
#include <spawn.h>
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

// The environment of this process with `variables` ("NAME=value") set over
// it: a variable of the same name is replaced, not shadowed.
inline std::vector<std::string> EnvironmentWith(const std::vector<std::string>& variables)
{
    std::vector<std::string> environment;
    for (char** variable = environ; *variable != nullptr; ++variable)
    {
        const std::string entry = *variable;
        const std::string name = entry.substr(0, entry.find('=') + 1);
        bool replaced = false;
        for (const std::string& given : variables)
            replaced = replaced || given.compare(0, name.size(), name) == 0;
        if (!replaced)
            environment.push_back(entry);
    }
    environment.insert(environment.end(), variables.begin(), variables.end());
    return environment;
}

// How SpawnProgram starts a program: everything the child needs is made here,
// before the spawn, so the copy runs nothing of this process before its exec
// (once the engine's threads run, a forked copy may find a lock, the
// allocator's or a heap's, held by a thread it does not have).
struct ProgramLaunch
{
    std::vector<std::string> arguments; // the program first
    std::vector<std::string> variables; // "NAME=value", set over this environment
    std::string folder;                 // its working folder; empty: this one
    std::string outputFile;             // standard output and error to this file, made afresh; empty: the pipe
    bool errorsToOutput = false;        // with the pipe: standard error into it too
    int inputFd = -1;                   // its standard input, when not this one's
};

// Starts `launch`'s program: its ID, or -1. With no output file its standard
// output goes to a pipe whose read end lands in `readFd` (give null with an
// output file).
inline pid_t SpawnProgram(const ProgramLaunch& launch, int* readFd)
{
    if (launch.arguments.empty())
        return -1;
    int fds[2] = {-1, -1};
    const bool piped = launch.outputFile.empty();
    // Close-on-exec: a program spawned meanwhile by another thread holds no end.
    if (piped && (readFd == nullptr || pipe2(fds, O_CLOEXEC) != 0))
        return -1;
    std::vector<std::string> variables = EnvironmentWith(launch.variables);
    std::vector<char*> environment;
    for (std::string& variable : variables)
        environment.push_back(&variable[0]);
    environment.push_back(nullptr);
    std::vector<std::string> arguments = launch.arguments;
    std::vector<char*> argv;
    for (std::string& argument : arguments)
        argv.push_back(&argument[0]);
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (!launch.folder.empty())
        posix_spawn_file_actions_addchdir_np(&actions, launch.folder.c_str());
    if (launch.inputFd >= 0)
        posix_spawn_file_actions_adddup2(&actions, launch.inputFd, STDIN_FILENO);
    if (piped)
    {
        posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
        if (launch.errorsToOutput)
            posix_spawn_file_actions_adddup2(&actions, fds[1], STDERR_FILENO);
    }
    else
    {
        // Opened after the change of folder: a relative name is the child's.
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, launch.outputFile.c_str(),
                                         O_WRONLY | O_CREAT | O_TRUNC, 0644);
        posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
    }
    fflush(stdout);
    pid_t pid = -1;
    const int failed = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environment.data());
    posix_spawn_file_actions_destroy(&actions);
    if (piped)
        close(fds[1]);
    if (failed != 0)
    {
        if (piped)
            close(fds[0]);
        return -1;
    }
    if (piped)
        *readFd = fds[0];
    return pid;
}

// Runs `launch`'s program to its end, its standard output collected.
inline ChildResult RunProgram(const ProgramLaunch& launch,
                              const std::function<bool(pid_t, const std::string&)>& onOutput = nullptr)
{
    int fd = -1;
    const pid_t pid = SpawnProgram(launch, &fd);
    if (pid < 0)
        return ChildResult();
    if (!onOutput)
        return CollectChild(pid, fd);
    return CollectChild(pid, fd, [&](const std::string& output) { return onOutput(pid, output); });
}
