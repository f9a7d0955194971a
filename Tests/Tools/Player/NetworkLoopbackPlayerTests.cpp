// Two batch-mode players on built data talking over 127.0.0.1: one serves on
// a free port, the other joins it; they greet each other with remote calls
// and the server's counter reaches the client through the view's state
// (Tests/Tools/DataBuilder/Scripts/NetworkLoopbackPeer.cs).
#include <csignal>
#include <fstream>
#include <iterator>
#include <regex>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#include "Tests/Common/ChildProcess.h"
#include "Tests/Tools/Player/BuiltPlayerSupport.h"

namespace network_loopback_player_tests
{
using namespace built_player;

// The parent folder is made first because an output stream creates the file but never its folders;
// text already in the file is replaced.
void WriteText(const fs::path& path, const std::string& text)
{
    fs::create_directories(path.parent_path());
    std::ofstream(path) << text;
}

// A file that is missing or cannot be opened reads as an empty string, so a log can be polled
// before it exists.
std::string ReadText(const fs::path& path)
{
    std::ifstream in(path);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// The peer's scene view: the same scene ID in both players.
const char kPeerScene[] = R"({
  "gameObjects": [
    {"name": "Peer", "components": [
      {"class": "Transform"},
      {"class": "NetworkView", "fields": {"m_ViewID": {"m_ID": 1, "m_Type": 1}}},
      {"script": "BuilderScripts.NetworkLoopbackPeer"}]}
  ]
})";

// Starts the player of `app` in batch mode with its output in app/log.txt.
pid_t StartPlayer(const fs::path& app)
{
    // The program is started by a relative path with `app` as its folder, so a copy has to sit
    // there beside the folder's own Data.
    fs::copy_file(BuildFolder() / "orvix-player", app / "orvix-player", fs::copy_options::overwrite_existing);
    ProgramLaunch launch;
    launch.arguments = {"./orvix-player", "-batchmode"};
    // Mesa's software rasteriser reads this variable: zero means no worker threads.
    launch.variables = {"LP_NUM_THREADS=0"};
    launch.folder = app.string();
    launch.outputFile = "log.txt";
    return SpawnProgram(launch, nullptr);
}

// Waits up to `seconds` for the player to end; -1 when it has not.
int WaitForExit(pid_t pid, int seconds)
{
    // Twenty polls a second, 50 ms apart: 60 seconds make 1200 polls.
    for (int i = 0; i < seconds * 20; ++i)
    {
        int status = 0;
        // A match also reaps the child, so the same pid cannot be waited for again. A player ended
        // by a signal gives 128 plus its number, as shells do: SIGKILL (9) gives 137.
        if (waitpid(pid, &status, WNOHANG) == pid)
            return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return -1;
}

// Takes a child that has not been reaped yet: the test calls it for the client only when the wait
// for its exit timed out.
void Stop(pid_t pid)
{
    if (WaitForExit(pid, 0) != -1)
        return;
    kill(pid, SIGTERM);
    if (WaitForExit(pid, 10) == -1)
    {
        // SIGKILL cannot be caught or ignored, so the blocking wait that follows ends and leaves
        // no zombie.
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
    }
}

class NetworkLoopbackPlayers : public AppFolderTest
{
protected:
    NetworkLoopbackPlayers() : AppFolderTest("orvix_netplayers") {}
};

TEST_F(NetworkLoopbackPlayers, TwoBatchmodePlayersGreetEachOtherAndTheServersStateReachesTheClient)
{
    // Separate folders keep the two players' logs and peer.txt files apart.
    const fs::path server = app / "server", client = app / "client";
    const fs::path assets = app / "Assets";
    WriteText(assets / "ProjectSettings.json",
              R"({"levels": ["Scenes/Peer.scene.json"], "assemblies": ["Assembly-CSharp.dll"]})");
    WriteText(assets / "Scenes" / "Peer.scene.json", kPeerScene);
    const fs::path managed = server / "Data" / "Managed";
    fs::create_directories(managed);
    fs::copy_file(BuildFolder() / "Data" / "Managed" / "OrvixEngine.dll", managed / "OrvixEngine.dll");
    // The scripts take the assembly name that the project settings list.
    fs::copy_file(BuildFolder() / "Tests" / "Tools" / "BuilderScripts.dll", managed / "Assembly-CSharp.dll");
    ASSERT_EQ(0, RunDataBuilder({"--assets", assets.string(), (server / "Data").string()}, (app / "build.txt").string())
                     .exitCode)
        << ReadText(app / "build.txt");
    fs::create_directories(client);
    // The data is built once and copied, which gives both players the same scene and view ID.
    fs::copy(server / "Data", client / "Data", fs::copy_options::recursive);

    WriteText(server / "peer.txt", "server");
    const pid_t serverPid = StartPlayer(server);
    ASSERT_GT(serverPid, 0);
    const std::regex listening("Server listening on port ([0-9]+)");
    std::smatch found;
    std::string serverLog;
    // Waits up to 600 x 50 ms = 30 s. The match points into `serverLog`, so the loop stops before
    // reading the log again, and the string must stay unchanged until the port is taken from it.
    for (int i = 0; i < 600 && !std::regex_search(serverLog, found, listening); ++i)
    {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        serverLog = ReadText(server / "log.txt");
    }
    if (found.empty())
    {
        // FAIL returns from the test, so the server has to be stopped first or it would outlive
        // it.
        Stop(serverPid);
        FAIL() << ReadText(server / "log.txt");
    }

    // If the server logged port 25001, this writes "client 25001".
    WriteText(client / "peer.txt", "client " + found[1].str());
    const pid_t clientPid = StartPlayer(client);
    ASSERT_GT(clientPid, 0);
    const int clientExit = WaitForExit(clientPid, 60);
    if (clientExit == -1)
        Stop(clientPid);
    // The server runs until the client has ended or timed out, and is stopped before its log is
    // read for the checks.
    Stop(serverPid);
    const std::string clientLog = ReadText(client / "log.txt");
    serverLog = ReadText(server / "log.txt");
    EXPECT_EQ(0, clientExit) << clientLog;
    // Each line is searched for on its own, so their order in the log is not checked.
    for (const char* line : {"Client start: NoError", "Connected to the server as player 1",
                             "Greeting 'hello from the server' from player 0", "Counter states arrive from player 0",
                             "Client done"})
        EXPECT_NE(std::string::npos, clientLog.find(line)) << line << "\n" << clientLog;
    for (const char* line : {"Server start: NoError", "Player 1 connected", "Greeting 'hello from the client' from player 1"})
        EXPECT_NE(std::string::npos, serverLog.find(line)) << line << "\n" << serverLog;
}
}
