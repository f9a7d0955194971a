// The tests' way of starting a program (Tests/Common/ChildProcess.h): its
// folder, environment and streams are set up by the spawn, not by a forked
// copy of the test process.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>
#include <sys/stat.h>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include "Tests/Common/ChildProcess.h"
#include "Tests/Common/TestPrograms.h"
#include "Tests/Common/TestTempFolder.h"

namespace child_program_tests
{
class ChildProgram : public ::testing::Test
{
protected:
    void SetUp() override
    {
        folder = MakeTestTempFolder("orvix_child_program");
        ASSERT_FALSE(folder.empty());
        folder = std::filesystem::canonical(folder).string();
    }
    void TearDown() override
    {
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
        unsetenv("ORVIX_CHILD_PROGRAM_PROBE");
    }
    std::string folder;
};

// The program runs in the given folder with the given variable replacing this
// process's value, its standard error in the pipe only when asked.
TEST_F(ChildProgram, RunsInItsFolderWithItsVariablesAndTheStreamsAskedFor)
{
    setenv("ORVIX_CHILD_PROGRAM_PROBE", "parent", 1);
    ProgramLaunch launch;
    launch.arguments = {"/bin/sh", "-c", "pwd; echo \"$ORVIX_CHILD_PROGRAM_PROBE\"; echo to-error >&2; exit 3"};
    launch.variables = {"ORVIX_CHILD_PROGRAM_PROBE=child"};
    launch.folder = folder;

    struct Case
    {
        bool errorsToOutput;
        const char* error;
    };
    for (const Case& c : {Case{false, ""}, Case{true, "to-error\n"}})
    {
        ProgramLaunch run = launch;
        run.errorsToOutput = c.errorsToOutput;
        const ChildResult result = RunProgram(run);
        EXPECT_EQ(3, result.exitCode) << result.output;
        EXPECT_EQ(folder + "\nchild\n" + c.error, result.output) << c.errorsToOutput;
    }
    EXPECT_STREQ("parent", getenv("ORVIX_CHILD_PROGRAM_PROBE"));
}

// With an output file, both streams land in it, named from the program's folder.
TEST_F(ChildProgram, AnOutputFileInTheProgramsFolderTakesBothStreams)
{
    ProgramLaunch launch;
    launch.arguments = {"/bin/sh", "-c", "echo out; echo err >&2"};
    launch.folder = folder;
    launch.outputFile = "log.txt";
    const pid_t pid = SpawnProgram(launch, nullptr);
    ASSERT_GT(pid, 0);
    int status = -1;
    ASSERT_EQ(pid, waitpid(pid, &status, 0));
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    std::ifstream log(folder + "/log.txt");
    EXPECT_EQ("out\nerr\n", std::string(std::istreambuf_iterator<char>(log), std::istreambuf_iterator<char>()));
}

// Standard input comes from the descriptor given; the program sees its end
// once this process closes the write end (the program holds none of it).
TEST_F(ChildProgram, StandardInputComesFromTheDescriptorGivenAndEnds)
{
    int toChild[2];
    ASSERT_EQ(0, pipe2(toChild, O_CLOEXEC));
    ProgramLaunch launch;
    launch.arguments = {"/bin/cat"};
    launch.inputFd = toChild[0];
    int out = -1;
    const pid_t pid = SpawnProgram(launch, &out);
    close(toChild[0]);
    ASSERT_GT(pid, 0);
    ASSERT_EQ(6, write(toChild[1], "hello\n", 6));
    close(toChild[1]);
    const ChildResult result = CollectChild(pid, out);
    EXPECT_EQ(0, result.exitCode);
    EXPECT_EQ("hello\n", result.output);
}

// A program that is not there: no child, no descriptor left open.
TEST_F(ChildProgram, AMissingProgramGivesNoChild)
{
    ProgramLaunch launch;
    launch.arguments = {folder + "/missing"};
    int out = -1;
    EXPECT_EQ(-1, SpawnProgram(launch, &out));
    EXPECT_EQ(-1, out);
    EXPECT_EQ(-1, SpawnProgram(ProgramLaunch(), &out));
}
// Programs run side by side each answer their own exit code, in order; one
// that could not start answers -1, never the status of another child.
TEST_F(ChildProgram, ProgramsSideBySideAnswerEachTheirOwnExitCode)
{
    struct Case
    {
        std::vector<std::string> arguments;
        const char* output;
        int exitCode;
    };
    const Case cases[] = {
        {{"/bin/sh", "-c", "sleep 0.2; exit 3"}, "a.txt", 3},
        {{"/bin/sh", "-c", "echo b"}, "b.txt", 0},
        {{"/bin/sh", "-c", "kill -TERM $$"}, "c.txt", -1},
        {{"/bin/sh", "-c", "exit 0"}, "", -1},          // no output file of its own
        {{folder + "/missing"}, "missing.txt", -1},     // nothing to start
    };
    std::vector<ProgramLaunch> launches;
    for (const Case& c : cases)
    {
        ProgramLaunch launch;
        launch.arguments = c.arguments;
        launch.folder = folder;
        launch.outputFile = c.output;
        launches.push_back(launch);
    }
    const std::vector<ChildResult> results = RunProgramsSideBySide(launches);
    ASSERT_EQ(launches.size(), results.size());
    for (size_t i = 0; i < results.size(); ++i)
        EXPECT_EQ(cases[i].exitCode, results[i].exitCode) << cases[i].arguments.back();
    EXPECT_TRUE(results[2].signalled);
    std::ifstream b(folder + "/b.txt");
    EXPECT_EQ("b\n", std::string(std::istreambuf_iterator<char>(b), std::istreambuf_iterator<char>()));
}

// A program on $PATH is found as the shell would find it: the first folder
// that holds it as an executable file, whatever the folder's name holds.
TEST_F(ChildProgram, ProgramOnPathTakesTheFirstExecutableFile)
{
    const std::string plain = folder + "/plain";
    const std::string quoted = folder + "/it's $here";
    for (const std::string& made : {plain, quoted, quoted + "/folder-named"})
        ASSERT_TRUE(std::filesystem::create_directories(made)) << made;
    for (const std::string& tool : {plain + "/tool", quoted + "/tool", plain + "/data"})
        std::ofstream(tool) << "#!/bin/sh\n";
    ASSERT_EQ(0, chmod((quoted + "/tool").c_str(), 0755));
    const char* saved = getenv("PATH");
    const std::string savedPath = saved != nullptr ? saved : "";
    setenv("PATH", (plain + ":" + quoted).c_str(), 1);
    const std::string tool = ProgramOnPath("tool");
    const std::string data = ProgramOnPath("data");
    const std::string folderNamed = ProgramOnPath("folder-named");
    const std::string missing = ProgramOnPath("missing");
    setenv("PATH", savedPath.c_str(), 1);
    EXPECT_EQ(quoted + "/tool", tool) << "the first folder's copy cannot be run";
    EXPECT_EQ("", data) << "not executable";
    EXPECT_EQ("", folderNamed) << "a folder";
    EXPECT_EQ("", missing);
    EXPECT_NE("", ProgramOnPath("sh")) << "this process's own PATH";
}
} // namespace child_program_tests
