// NAT punch-through on loopback: a facilitator peer in the test's process,
// a server that stays connected to it and a client that connects by GUID.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <memory>
#include <string>
#include <vector>

#include "Platform/NetKit/BitStream.h"
#include "Platform/NetKit/MessageIdentifiers.h"
#include "Platform/NetKit/NatPunchthrough.h"
#include "Tests/Common/CapturedConsole.h"
#include "Tests/Network/NetworkSessionSupport.h"

using namespace NetworkSession;

namespace
{
// A facilitator: serves punch-through requests unless told to stay quiet,
// and remembers who connected and what it got.
struct Facilitator : Peer
{
    RakNet::RakPeer peer;
    RakNet::NatPunchthroughServer service{peer};
    bool serve = true;
    std::vector<RakNet::SystemAddress> connected;
    std::vector<std::vector<unsigned char>> received;

    Facilitator() : Peer("facilitator") {}
    uint16_t Start()
    {
        peer.SetMaximumIncomingConnections(8);
        return peer.Startup(8, 0, 1) ? peer.GetBoundPort() : 0;
    }
    void Step() override
    {
        RakNet::Packet packet;
        while (peer.Receive(packet))
        {
            if (packet.data.empty())
                continue;
            if (packet.data[0] == ID_NEW_INCOMING_CONNECTION)
                connected.push_back(packet.systemAddress);
            received.push_back(packet.data);
            if (serve)
                service.OnPacket(packet);
        }
    }
    void SendTo(const RakNet::SystemAddress& to, const RakNet::BitStream& message)
    {
        EXPECT_TRUE(peer.Send(message, RakNet::RELIABLE_ORDERED, 0, to, false));
    }
};

class NatPunchthroughTest : public NetworkSessionTest
{
protected:
    void SetUp() override
    {
        NetworkSessionTest::SetUp();
        facilitatorPeer.reset(new Facilitator);
        facilitator = facilitatorPeer.get();
        facilitatorPort = facilitator->Start();
        ASSERT_NE(0, facilitatorPort);
    }
    // A NAT server known to the facilitator.
    void StartNatServer(Peer& server)
    {
        server.Enter();
        server.manager->SetFacilitatorAddress(LoopbackAddress(facilitatorPort));
        ASSERT_EQ(0, server.manager->InitializeServer(8, 0, true));
        Pump({&server, facilitator}, [&] { return facilitator->connected.size() == 1 && LinkedToFacilitator(server); });
        ASSERT_EQ(1u, facilitator->connected.size());
        ASSERT_TRUE(LinkedToFacilitator(server));
        PumpFor({&server, facilitator}, 20);
    }
    // The facilitator counts a link when it welcomes the peer; the peer only when the welcome arrives.
    bool LinkedToFacilitator(Peer& peer) const
    {
        return peer.manager->GetPeer().IsConnected(LoopbackAddress(facilitatorPort));
    }
    void ConnectClient(Peer& client, uint64_t guid, const char* password = "")
    {
        client.Enter();
        client.manager->SetFacilitatorAddress(LoopbackAddress(facilitatorPort));
        ASSERT_EQ(0, client.manager->ConnectToGUID(guid, password));
    }

    // Made after the classes are ready: it has a manager of its own.
    std::unique_ptr<Facilitator> facilitatorPeer;
    Facilitator* facilitator = nullptr;
    uint16_t facilitatorPort = 0;
};

TEST_F(NatPunchthroughTest, AClientReachesAServerByItsGUIDThroughTheFacilitator)
{
    Peer server("server"), client("client");
    StartNatServer(server);
    server.manager->SetIncomingPassword("secret");
    ConnectClient(client, server.manager->GetPeer().GetMyGUID(), "secret");
    Pump({&server, &client, facilitator}, [&] { return client.manager->IsClient(); });
    ASSERT_TRUE(client.manager->IsClient());
    EXPECT_TRUE(Heard("server:OnServerInitialized:0"));
    EXPECT_TRUE(Heard("client:OnConnectedToServer"));
    Pump({&server, &client, facilitator}, [&] { return Heard("server:OnPlayerConnected:1"); });
    EXPECT_TRUE(Heard("server:OnPlayerConnected:1"));
    EXPECT_EQ(server.manager->GetBoundPort(), client.manager->GetServerAddress().port);
}

TEST_F(NatPunchthroughTest, AWrongPasswordAfterThePunchIsRefusedByTheServer)
{
    Peer server("server"), client("client");
    StartNatServer(server);
    server.manager->SetIncomingPassword("secret");
    ConnectClient(client, server.manager->GetPeer().GetMyGUID(), "guess");
    Pump({&server, &client, facilitator}, [&] { return Heard("client:OnFailedToConnect:23"); });
    EXPECT_TRUE(Heard("client:OnFailedToConnect:23"));
    EXPECT_FALSE(client.manager->IsClient());
}

TEST_F(NatPunchthroughTest, AnUnknownGUIDFailsWith69)
{
    Peer client("client");
    CapturedConsole console;
    ConnectClient(client, 12345);
    Pump({&client, facilitator}, [&] { return Heard("client:OnFailedToConnect:69"); });
    EXPECT_TRUE(Heard("client:OnFailedToConnect:69"));
    EXPECT_TRUE(console.Contains("NAT target 12345 not connected to NAT facilitator 127.0.0.1")) << console.Text();
}

TEST_F(NatPunchthroughTest, FacilitatorFailuresAndAFailedPunchTellTheScripts)
{
    struct Case
    {
        std::vector<unsigned char> message; // sent by the facilitator to the client
        const char* heard;
        const char* logged;
    };
    // 72 to a port nobody answers on: the punch times out (73, this side started).
    RakNet::BitStream connectAtNobody;
    connectAtNobody.WriteU8(ID_NAT_CONNECT_AT);
    connectAtNobody.WriteU64(777);
    RakNet::WriteAddress(connectAtNobody, LoopbackAddress(9));
    connectAtNobody.WriteU8(1);
    const Case cases[] = {
        {{ID_NAT_TARGET_NOT_CONNECTED, 0, 0, 0, 0, 0, 0, 0, 5}, "client:OnFailedToConnect:69", "NAT target 5 not connected"},
        {{ID_NAT_CONNECTION_TO_TARGET_LOST, 0, 0, 0, 0, 0, 0, 1, 0}, "client:OnFailedToConnect:71", "Connection to target 256 lost"},
        {std::vector<unsigned char>(connectAtNobody.GetData(), connectAtNobody.GetData() + connectAtNobody.GetNumberOfBytesUsed()),
         "client:OnFailedToConnect:73", "Initiating NAT punchthrough attempt to target 777 failed"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.heard);
        Messages().clear();
        facilitator->serve = false;
        facilitator->connected.clear();
        Peer client("client");
        CapturedConsole console;
        ConnectClient(client, 99);
        Pump({&client, facilitator}, [&] { return facilitator->received.size() > 0 && facilitator->connected.size() == 1; });
        ASSERT_EQ(1u, facilitator->connected.size());
        facilitator->peer.Send(c.message.data(), c.message.size(), RakNet::RELIABLE_ORDERED, 0, facilitator->connected[0],
                              false);
        Pump({&client, facilitator}, [&] { return Heard(c.heard); });
        EXPECT_TRUE(Heard(c.heard));
        EXPECT_TRUE(console.Contains(c.logged)) << console.Text();
    }
}

TEST_F(NatPunchthroughTest, MalformedOrMisdirectedPunchMessagesAreRefusedAndChangeNothing)
{
    struct Case
    {
        std::vector<unsigned char> message;
        const char* logged;
    };
    const Case cases[] = {
        {{ID_NAT_TARGET_NOT_CONNECTED, 0, 0}, "Refused message 69"},
        {{ID_NAT_CONNECTION_TO_TARGET_LOST}, "Refused message 71"},
        {{ID_NAT_CONNECT_AT, 1, 2, 3}, "malformed punch instruction"},
        // Results only come from the peer's own punch, never over a connection.
        {{ID_NAT_PUNCHTHROUGH_SUCCEEDED, 1}, "Refused message 74"},
        {{ID_NAT_PUNCHTHROUGH_FAILED, 0x80}, "Refused message 73"},
    };
    facilitator->serve = false;
    Peer client("client");
    ConnectClient(client, 99);
    Pump({&client, facilitator}, [&] { return facilitator->connected.size() == 1; });
    ASSERT_EQ(1u, facilitator->connected.size());
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.logged);
        Messages().clear();
        CapturedConsole console;
        facilitator->peer.Send(c.message.data(), c.message.size(), RakNet::RELIABLE_ORDERED, 0, facilitator->connected[0],
                              false);
        Pump({&client, facilitator}, [&] { return console.Contains(c.logged); });
        EXPECT_TRUE(console.Contains(c.logged)) << console.Text();
        EXPECT_TRUE(Messages().empty());
        EXPECT_FALSE(client.manager->IsClient());
    }
}

TEST_F(NatPunchthroughTest, AServerReconnectsToALostFacilitatorAndFollowsANewOne)
{
    Peer server("server");
    StartNatServer(server);
    // The facilitator drops the server: it connects again.
    facilitator->peer.CloseConnection(facilitator->connected[0], true);
    Pump({&server, facilitator}, [&] { return facilitator->connected.size() == 2 && LinkedToFacilitator(server); });
    EXPECT_EQ(2u, facilitator->connected.size());
    ASSERT_TRUE(LinkedToFacilitator(server));

    Facilitator next;
    const uint16_t nextPort = next.Start();
    server.Enter();
    server.manager->ChangeFacilitator(LoopbackAddress(nextPort));
    Pump({&server, facilitator, &next}, [&] { return next.connected.size() == 1; });
    EXPECT_EQ(1u, next.connected.size());
    EXPECT_EQ(nextPort, server.manager->GetFacilitatorAddress().port);
    // The old one's goodbye is not taken for a lost facilitator.
    PumpFor({&server, facilitator, &next}, 100);
    EXPECT_EQ(2u, facilitator->connected.size());
}

// A UDP socket on a loopback address, sending a punch datagram as a peer would.
struct RawSocket
{
    int fd = -1;
    uint16_t port = 0;
    explicit RawSocket(const char* ip)
    {
        fd = socket(AF_INET, SOCK_DGRAM, 0);
        sockaddr_in a = {};
        a.sin_family = AF_INET;
        inet_pton(AF_INET, ip, &a.sin_addr);
        bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof(a));
        socklen_t length = sizeof(a);
        getsockname(fd, reinterpret_cast<sockaddr*>(&a), &length);
        port = ntohs(a.sin_port);
    }
    ~RawSocket() { close(fd); }
    void SendProbe(uint16_t to, uint64_t guid)
    {
        unsigned char bytes[13] = {'O', 'X', 'P', 'N'};
        for (int i = 0; i < 8; ++i)
            bytes[4 + i] = static_cast<unsigned char>(guid >> (56 - 8 * i));
        sockaddr_in a = {};
        a.sin_family = AF_INET;
        a.sin_port = htons(to);
        inet_pton(AF_INET, "127.0.0.1", &a.sin_addr);
        sendto(fd, bytes, sizeof(bytes), 0, reinterpret_cast<sockaddr*>(&a), sizeof(a));
    }
};

bool WaitForPacket(RakNet::RakPeer& peer, RakNet::Packet& packet, int ms)
{
    const uint64_t until = RakNet::GetTimeMS() + static_cast<uint64_t>(ms);
    while (RakNet::GetTimeMS() < until)
    {
        if (peer.Receive(packet))
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return false;
}

TEST(NatPunch, OnlyADatagramFromTheTargetsIPWithItsGUIDCompletesThePunch)
{
    RakNet::RakPeer peer;
    ASSERT_TRUE(peer.Startup(2, 0, 1));
    const uint64_t target = 0x1122334455667788ull;
    // The facilitator said 127.0.0.1; the router may change the port.
    peer.Punch(LoopbackAddress(9), target, true);
    RakNet::Packet packet;
    RawSocket elsewhere("127.0.0.2"), wrongGuid("127.0.0.1"), right("127.0.0.1");
    elsewhere.SendProbe(peer.GetBoundPort(), target);
    wrongGuid.SendProbe(peer.GetBoundPort(), target + 1);
    EXPECT_FALSE(WaitForPacket(peer, packet, 200)) << int(packet.data[0]);
    right.SendProbe(peer.GetBoundPort(), target);
    ASSERT_TRUE(WaitForPacket(peer, packet, 1000));
    ASSERT_EQ(2u, packet.data.size());
    EXPECT_EQ(ID_NAT_PUNCHTHROUGH_SUCCEEDED, packet.data[0]);
    EXPECT_EQ(1, packet.data[1]) << "this side started";
    EXPECT_EQ(right.port, packet.systemAddress.port);
    EXPECT_EQ(target, packet.guid);
    // The probe is answered, so the other side completes too.
    unsigned char answer[32];
    timeval wait = {1, 0};
    setsockopt(right.fd, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof(wait));
    ASSERT_EQ(13, recv(right.fd, answer, sizeof(answer), 0));
    EXPECT_EQ(1, answer[12]);
    peer.Shutdown(0);
}
} // namespace
