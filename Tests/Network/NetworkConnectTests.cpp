// Connecting to a host known by several addresses, and closing one
// player's connection from either end.
#include <gtest/gtest.h>

#include <ctime>
#include <string>
#include <vector>

#include "Tests/Common/CapturedConsole.h"
#include "Tests/Network/NetworkSessionSupport.h"

using namespace NetworkSession;

namespace
{
// Documentation addresses (RFC 5737): nothing there answers.
const char* const kSilentA = "192.0.2.1";
const char* const kSilentB = "192.0.2.2";

time_t s_Now = 1000;
time_t TestClock()
{
    return s_Now;
}

class MultiAddressConnectTest : public NetworkSessionTest
{
protected:
    void SetUp() override
    {
        NetworkSessionTest::SetUp();
        s_Now = 1000;
        ReplaceHook(NetworkManager::GetClockHook(), &TestClock);
    }
    void TearDown() override
    {
        ReplaceHook(NetworkManager::GetClockHook(), nullptr);
        NetworkSessionTest::TearDown();
    }
};

TEST_F(MultiAddressConnectTest, TheAddressThatAnswersIsConnectedToWithThePassword)
{
    Peer server("server"), client("client");
    const uint16_t port = StartServer(server, 8, "secret");
    client.Enter();
    CapturedConsole console;
    ASSERT_EQ(0, client.manager->Connect(std::vector<std::string>{kSilentA, "", "127.0.0.1"}, port, 0, "secret"));
    EXPECT_FALSE(client.manager->IsClient()) << "connected only once a pong came";
    Pump({&server, &client}, [&] { return client.manager->IsClient(); });
    ASSERT_TRUE(client.manager->IsClient()) << console.Text();
    EXPECT_TRUE(Heard("server:OnPlayerConnected:1"));
    EXPECT_TRUE(console.Contains(("Received pong from 127.0.0.1:" + std::to_string(port)).c_str())) << console.Text();
    EXPECT_EQ(LoopbackAddress(port), client.manager->GetServerAddress());

    // The wait is over: its time-out passing fails nothing.
    s_Now += 10;
    PumpFor({&server, &client}, 20);
    EXPECT_FALSE(Heard("client:OnFailedToConnect:-5"));
    EXPECT_TRUE(client.manager->IsClient());
}

TEST_F(MultiAddressConnectTest, NoAnswerFailsOnceAfterMoreThanFiveWholeSeconds)
{
    Peer client("client");
    client.Enter();
    ASSERT_EQ(0, client.manager->Connect(std::vector<std::string>{kSilentA, kSilentB}, 25000, 0, ""));
    CapturedConsole console;
    s_Now += 5;
    PumpFor({&client}, 20);
    EXPECT_TRUE(Messages().empty());
    s_Now += 1;
    PumpFor({&client}, 20);
    EXPECT_EQ(std::vector<std::string>{"client:OnFailedToConnect:-5"}, Messages());
    EXPECT_TRUE(console.Contains("Unable to connect internally to NAT target(s), no response.")) << console.Text();
    s_Now += 10;
    PumpFor({&client}, 20);
    EXPECT_EQ(1u, Messages().size());
}

TEST_F(MultiAddressConnectTest, ADisconnectEndsTheWait)
{
    Peer client("client");
    client.Enter();
    ASSERT_EQ(0, client.manager->Connect(std::vector<std::string>{kSilentA, kSilentB}, 25000, 0, ""));
    client.manager->Disconnect(0, true);
    s_Now += 10;
    PumpFor({&client}, 20);
    EXPECT_TRUE(Messages().empty());
}

TEST_F(MultiAddressConnectTest, ListsThatCannotBeTriedAreRefused)
{
    struct Case
    {
        std::vector<std::string> ips;
        int remotePort;
        int localPort;
        int result;
        const char* logged;
    };
    const Case cases[] = {
        {{}, 25000, 0, -4, "Empty host IP list given in Connect"},
        {{kSilentA, kSilentB}, 0, 0, -3, "Failed to connect. This is caused by an incorrect parameters"},
        {{kSilentA, kSilentB}, 25000, 70000, -2, "Failed to initialize network connection before connecting."},
        // No address of the list can be pinged: nothing would ever answer.
        {{"", "not-an-address", "192.0.2"}, 25000, 0, -3, "Failed to connect. This is caused by an incorrect parameters"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.logged);
        Peer client("client");
        client.Enter();
        CapturedConsole console;
        EXPECT_EQ(c.result, client.manager->Connect(c.ips, c.remotePort, c.localPort, ""));
        EXPECT_TRUE(console.Contains(c.logged)) << console.Text();
        s_Now += 10;
        PumpFor({&client}, 20);
        EXPECT_TRUE(Messages().empty()) << "nothing is waited for";
    }
}

TEST_F(MultiAddressConnectTest, AListOfOneConnectsDirectly)
{
    Peer server("server"), client("client");
    const uint16_t port = StartServer(server);
    client.Enter();
    CapturedConsole console;
    ASSERT_EQ(0, client.manager->Connect(std::vector<std::string>{"127.0.0.1"}, port, 0, ""));
    Pump({&server, &client}, [&] { return client.manager->IsClient(); });
    EXPECT_TRUE(client.manager->IsClient());
    EXPECT_FALSE(console.Contains("Received pong")) << console.Text();
}

TEST_F(NetworkSessionTest, ClosingAPlayersConnectionEndsThePlayerOnBothEnds)
{
    for (bool notify : {true, false})
    {
        SCOPED_TRACE(notify ? "with notification" : "silently");
        Messages().clear();
        Peer server("server"), client("client");
        const uint16_t port = StartServer(server);
        ASSERT_TRUE(Join(server, client, port));
        server.Enter();
        server.manager->CloseConnection(1, notify);
        Pump({&server, &client}, [&] {
            return Heard("server:OnPlayerDisconnected:1") && (!notify || Heard("client:OnDisconnectedFromServer:19"));
        });
        EXPECT_TRUE(Heard("server:OnPlayerDisconnected:1"));
        EXPECT_TRUE(server.manager->GetPlayers().empty());
        EXPECT_EQ(notify, !client.manager->IsClient()) << "only a notified client knows";
    }
}

TEST_F(NetworkSessionTest, AClientClosingItsServerSilentlyIsNoLongerAClient)
{
    Peer server("server"), client("client");
    const uint16_t port = StartServer(server);
    ASSERT_TRUE(Join(server, client, port));
    client.Enter();
    client.manager->CloseConnection(0, false);
    EXPECT_TRUE(Heard("client:OnDisconnectedFromServer:19"));
    EXPECT_FALSE(client.manager->IsClient());
    EXPECT_TRUE(client.manager->GetPlayers().empty());

    CapturedConsole console;
    client.manager->CloseConnection(0, true);
    EXPECT_TRUE(console.Contains("Couldn't close connection because the player is not connected.")) << console.Text();
}
} // namespace
