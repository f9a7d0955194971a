// Peers in processes of their own (orvix-network-peer) on 127.0.0.1: a server
// on a free port, clients joining it one after another, each getting the
// state of the server's scene view.
#include <gtest/gtest.h>

#include <csignal>
#include <poll.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

#include "Platform/NetKit/RakPeer.h"
#include "Tests/Common/ChildProcess.h"

namespace
{
// A peer program with its standard input held open (a server runs until it
// closes) and its output, both streams, read back.
struct PeerProcess
{
    pid_t pid = -1;
    int in = -1;
    int out = -1;
    std::string output;

    PeerProcess(const char* mode, const std::string& a, const std::string& b, const std::string& password)
    {
        // Both ends close on exec: the peer gets the read end as its standard
        // input, and must not hold the write end open itself.
        int toChild[2];
        if (pipe2(toChild, O_CLOEXEC) != 0)
            return;
        ProgramLaunch launch;
        launch.arguments = {ORVIX_NETWORK_PEER, mode, a, b, password};
        launch.errorsToOutput = true;
        launch.inputFd = toChild[0];
        pid = SpawnProgram(launch, &out);
        close(toChild[0]);
        if (pid < 0)
        {
            close(toChild[1]);
            return;
        }
        in = toChild[1];
    }
    ~PeerProcess()
    {
        if (pid > 0 && out >= 0)
        {
            kill(pid, SIGKILL);
            Finish();
        }
    }
    // Reads until `text` has been printed; false after `timeoutMs` or at the end.
    bool WaitFor(const std::string& text, int timeoutMs = 10000, size_t from = 0)
    {
        const uint64_t until = RakNet::GetTimeMS() + uint64_t(timeoutMs);
        while (output.find(text, from) == std::string::npos)
        {
            const uint64_t now = RakNet::GetTimeMS();
            if (now >= until || out < 0)
                return false;
            pollfd p = {out, POLLIN, 0};
            if (poll(&p, 1, int(until - now)) <= 0)
                return false;
            char buffer[256];
            const ssize_t n = read(out, buffer, sizeof(buffer));
            if (n <= 0)
                return false;
            output.append(buffer, size_t(n));
        }
        return true;
    }
    // Closes its input and reads the rest; the exit code.
    int Finish()
    {
        if (in >= 0)
        {
            close(in);
            in = -1;
        }
        const ChildResult result = CollectChild(pid, out);
        out = -1;
        output += result.output;
        return result.exitCode;
    }
    unsigned Port()
    {
        if (!WaitFor("port "))
            return 0;
        const size_t at = output.find("port ");
        if (!WaitFor("\n", 10000, at))
            return 0;
        return unsigned(std::stoul(output.substr(at + 5)));
    }
};

// Runs a client to its end; its output.
std::string RunClient(unsigned port, int stayMs, const std::string& password = "-")
{
    PeerProcess client("client", std::to_string(port), std::to_string(stayMs), password);
    client.Finish();
    return client.output;
}

bool Has(const std::string& output, const std::string& line)
{
    return ("\n" + output).find("\n" + line + "\n") != std::string::npos;
}
}

TEST(NetworkLoopback, ClientsJoinAServerProcessAndALateJoinerGetsTheNextID)
{
    PeerProcess server("server", "8", "0", "-");
    const unsigned port = server.Port();
    ASSERT_NE(0u, port) << server.output;
    EXPECT_TRUE(Has(server.output, "OnServerInitialized 0")) << server.output;

    // Two clients at once: 1 and 2.
    PeerProcess first("client", std::to_string(port), "600", "-");
    PeerProcess second("client", std::to_string(port), "600", "-");
    EXPECT_EQ(0, first.Finish()) << first.output;
    EXPECT_EQ(0, second.Finish()) << second.output;
    for (const std::string* output : {&first.output, &second.output})
    {
        EXPECT_TRUE(Has(*output, "OnConnectedToServer")) << *output;
        EXPECT_TRUE(Has(*output, "state 1 2 3")) << *output << "the server's view state";
    }
    EXPECT_NE(Has(first.output, "player 1"), Has(second.output, "player 1")) << first.output << second.output;
    EXPECT_NE(Has(first.output, "player 2"), Has(second.output, "player 2")) << first.output << second.output;
    ASSERT_TRUE(server.WaitFor("OnPlayerDisconnected 2")) << server.output;
    ASSERT_TRUE(server.WaitFor("OnPlayerDisconnected 1")) << server.output;

    // A late joiner gets the next ID.
    const std::string late = RunClient(port, 100);
    EXPECT_TRUE(Has(late, "player 3")) << late;
    EXPECT_TRUE(Has(late, "state 1 2 3")) << late;
    EXPECT_TRUE(server.WaitFor("OnPlayerConnected 3")) << server.output;

    EXPECT_EQ(0, server.Finish()) << server.output;
    EXPECT_TRUE(Has(server.output, "OnPlayerConnected 1")) << server.output;
    EXPECT_TRUE(Has(server.output, "OnPlayerConnected 2")) << server.output;
    EXPECT_TRUE(Has(server.output, "exit")) << server.output;
}

TEST(NetworkLoopback, AWrongPasswordIsRefusedWith23AndTheRightOneJoins)
{
    PeerProcess server("server", "4", "0", "secret");
    const unsigned port = server.Port();
    ASSERT_NE(0u, port) << server.output;
    const std::string wrong = RunClient(port, 100, "guess");
    EXPECT_TRUE(Has(wrong, "OnFailedToConnect 23")) << wrong;
    EXPECT_FALSE(Has(wrong, "OnConnectedToServer")) << wrong;
    EXPECT_EQ(std::string::npos, wrong.find("state ")) << wrong << "no state reaches a refused client";
    const std::string right = RunClient(port, 100, "secret");
    EXPECT_TRUE(Has(right, "OnConnectedToServer")) << right;
    EXPECT_TRUE(Has(right, "player 1")) << right << "the refused client took no ID";
    server.Finish();
    EXPECT_FALSE(Has(server.output, "OnPlayerConnected 2")) << server.output;
}

TEST(NetworkLoopback, ASecondServerOnATakenPortFailsWithMinusTwo)
{
    PeerProcess server("server", "4", "0", "-");
    const unsigned port = server.Port();
    ASSERT_NE(0u, port) << server.output;
    PeerProcess clash("server", "4", std::to_string(port), "-");
    EXPECT_EQ(1, clash.Finish()) << clash.output;
    EXPECT_TRUE(Has(clash.output, "initialize -2")) << clash.output;
    EXPECT_NE(std::string::npos,
              clash.output.find("Failed to initialize network interface. Is the listen port already in use?"))
        << clash.output;
    EXPECT_FALSE(Has(clash.output, "OnServerInitialized 0")) << clash.output;
    EXPECT_EQ(0, server.Finish()) << server.output;
}
