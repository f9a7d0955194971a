// The relay proxy on loopback: a fake proxy in the test's process relays
// between a server that asked it for a relay port and clients that reach
// the server only through it.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Platform/NetKit/BitStream.h"
#include "Platform/NetKit/MessageIdentifiers.h"
#include "Runtime/Networking/NetworkMessages.h"
#include "Tests/Common/CapturedConsole.h"
#include "Tests/Network/NetworkSessionSupport.h"

using namespace NetworkSession;

namespace
{
// Acts as the proxy for both legs through one RakPeer and tells them apart by the sender's
// address. Whoever asks for the relay service becomes server, and whoever sends an initialization
// for the relay port joins clients. Being a Peer, it can be handed to Pump with the real ones, and
// its Step then does the forwarding.
struct FakeProxy : Peer
{
    RakNet::RakPeer peer;
    // A number that appears only in messages; the proxy binds no socket to it. A test sets it to 0
    // to play a proxy with no port to give.
    uint16_t relayPort = 41000;
    // Stays unassigned until a server asks for the relay service, which lets a test check that
    // none did.
    RakNet::SystemAddress server = RakNet::UNASSIGNED_SYSTEM_ADDRESS;
    // Used as a set: membership is what counts, and the stored value is never read.
    std::map<RakNet::SystemAddress, bool> clients;

    FakeProxy() : Peer("proxy") {}
    // Returns the bound port, or 0 when the peer could not start. The password guards the proxy
    // itself and is separate from the one a server sets for its players.
    uint16_t Start(const char* password)
    {
        peer.SetMaximumIncomingConnections(8);
        peer.SetIncomingPassword(password);
        return peer.Startup(8, 0, 1) ? peer.GetBoundPort() : 0;
    }
    // Puts an id byte and the client's address in front of the untouched message. Every relayed
    // message reaches the server from the proxy's address, so this prefix is how the server tells
    // the clients apart.
    void ToServer(const RakNet::SystemAddress& client, const unsigned char* bytes, size_t count)
    {
        RakNet::BitStream out;
        out.WriteU8(kRelayedFromClient);
        RakNet::WriteAddress(out, client);
        out.WriteBytes(bytes, count);
        EXPECT_TRUE(peer.Send(out, RakNet::RELIABLE_ORDERED, 0, server, false));
    }
    void Step() override
    {
        RakNet::Packet packet;
        while (peer.Receive(packet))
        {
            const uint8_t id = packet.data.empty() ? 0 : packet.data[0];
            RakNet::BitStream in(packet.data.data(), packet.data.size());
            if (id == kRelayService)
            {
                // Stored before the reply is sent, because the reply and all later forwarding go
                // to this address, and only this sender may use kRelayToClient.
                server = packet.systemAddress;
                RakNet::BitStream reply;
                WriteRelayServiceReply(reply, 2, relayPort);
                EXPECT_TRUE(peer.Send(reply, RakNet::RELIABLE_ORDERED, 0, server, false));
            }
            else if (id == kProxyClientInitialization)
            {
                ProxyClientInitialization init;
                ASSERT_TRUE(ReadProxyClientInitialization(in, init));
                // An initialization for another port belongs to no server known here. It is
                // dropped without an answer, and the sender is not registered.
                if (init.server.port != relayPort)
                    continue;
                // From here on the client's kRelayToServer messages are passed along; before this
                // they are ignored.
                clients[packet.systemAddress] = true;
                RelayedClientInitialization relayed;
                relayed.proxyVersion = 2;
                relayed.protocolVersion = kNetworkProtocolVersion;
                // The server's password is handed on without a check, since judging it is the
                // server's task. The proxy's own password was already tested when the client
                // connected.
                relayed.password = init.password;
                RakNet::BitStream out;
                WriteRelayedClientInitialization(out, relayed);
                ToServer(packet.systemAddress, out.GetData(), out.GetNumberOfBytesUsed());
            }
            else if (id == kRelayToServer && clients.count(packet.systemAddress))
                ToServer(packet.systemAddress, packet.data.data() + 1, packet.data.size() - 1);
            else if (id == kRelayToClient && packet.systemAddress == server)
            {
                // The message is one id byte, six bytes of address, then the payload, so the
                // payload begins at 1 + 6 = 7. That is the offset used in the send below.
                RakNet::SystemAddress client;
                in.IgnoreBits(8);
                ASSERT_TRUE(RakNet::ReadAddress(in, client));
                peer.Send(packet.data.data() + 7, packet.data.size() - 7, RakNet::RELIABLE_ORDERED, 0, client, false);
            }
            else if ((id == ID_DISCONNECTION_NOTIFICATION || id == ID_CONNECTION_LOST) &&
                     clients.count(packet.systemAddress))
            {
                // The server has no connection of its own to a relayed client that could end. A
                // polite goodbye and a lost connection are therefore both passed on as a
                // disconnection notice in the client's name.
                const unsigned char goodbye = ID_DISCONNECTION_NOTIFICATION;
                ToServer(packet.systemAddress, &goodbye, 1);
                clients.erase(packet.systemAddress);
            }
        }
    }
};

class RelayProxyTest : public NetworkSessionTest
{
protected:
    void SetUp() override
    {
        NetworkSessionTest::SetUp();
        proxyPeer.reset(new FakeProxy);
        proxy = proxyPeer.get();
        proxyPort = proxy->Start("relay");
        // A fatal failure in SetUp keeps the test body from running, so tests can rely on a proxy
        // that is up.
        ASSERT_NE(0, proxyPort);
    }
    // Has to run before InitializeServer or Connect, which act on these settings. The address is
    // the port the proxy really listens on, not the relay port.
    void UseProxy(Peer& peer, const char* password = "relay")
    {
        peer.Enter();
        peer.manager->SetUseProxy(true);
        peer.manager->SetProxyAddress(LoopbackAddress(proxyPort));
        peer.manager->SetProxyPassword(password);
    }
    // The client reaches the proxied server's relay port through the proxy.
    bool JoinThroughProxy(Peer& server, Peer& client)
    {
        UseProxy(client);
        // Nothing listens on the relay port. The connection itself goes to the proxy, and the port
        // given here tells the proxy which server is meant. A result of 0 means only that the
        // attempt has begun, so the outcome is awaited below.
        if (client.manager->Connect("127.0.0.1", proxy->relayPort, 0, "") != 0)
            return false;
        Pump({&server, &client, proxy}, [&] { return client.manager->IsClient(); });
        return client.manager->IsClient();
    }
    void StartProxiedServer(Peer& server)
    {
        UseProxy(server);
        ASSERT_EQ(0, server.manager->InitializeServer(8, 0, false));
        // Nothing has been pumped yet, so the proxy cannot have answered. Heard looks through a
        // log shared by all peers, so a test that starts a second server has to clear it first, or
        // an earlier server's entry would count.
        EXPECT_FALSE(Heard("server:OnServerInitialized:0")) << "the server waits for its relay";
        Pump({&server, proxy}, [&] { return Heard("server:OnServerInitialized:-2"); });
        ASSERT_TRUE(Heard("server:OnServerInitialized:-2"));
    }

    // Owns the proxy. The raw pointer beside it refers to the same object and is what the Pump
    // lists take.
    std::unique_ptr<FakeProxy> proxyPeer;
    FakeProxy* proxy = nullptr;
    uint16_t proxyPort = 0;
};

TEST_F(RelayProxyTest, AClientBehindTheProxyReachesTheServerAndStateFlowsBothWays)
{
    Peer server("server"), client("client");
    StartProxiedServer(server);
    EXPECT_EQ(proxy->relayPort, server.manager->GetRelayPort());
    // Player -2: the server as the world sees it, at the proxy's relay port.
    RakNet::SystemAddress seenAt;
    uint64_t seenGuid = 0;
    // What the server reports about itself is borrowed from the proxy: its address with the relay
    // port, and the proxy's guid in place of the server's own.
    ASSERT_TRUE(server.manager->GetProxiedSelf(seenAt, seenGuid));
    EXPECT_EQ("127.0.0.1", seenAt.ToString(false));
    EXPECT_EQ(proxy->relayPort, seenAt.port);
    EXPECT_EQ(proxy->peer.GetMyGUID(), seenGuid);
    CapturedConsole console;
    ASSERT_TRUE(JoinThroughProxy(server, client));
    EXPECT_TRUE(console.Contains("Registering new proxied client 127.0.0.1")) << console.Text();
    EXPECT_TRUE(Heard("client:OnConnectedToServer"));
    EXPECT_TRUE(Heard("server:OnPlayerConnected:1"));
    EXPECT_EQ(1, client.manager->GetPlayerID());
    ASSERT_EQ(1u, server.manager->GetPlayers().size());
    EXPECT_TRUE(server.manager->GetPlayers()[0].relayed);

    // Server to client, wrapped for the proxy.
    NetworkView* owned = server.MakeView(SceneViewID(7));
    NetworkView* copy = client.MakeView(SceneViewID(7));
    owned->GetGameObjectPtr()->GetTransform().SetLocalPosition(Vector3f(1.0f, 2.0f, 3.0f));
    Transform& seen = copy->GetGameObjectPtr()->GetTransform();
    // Pumping stops as soon as x has changed, and the check below then requires the other two
    // coordinates to be there as well.
    Pump({&server, &client, proxy}, [&] { return seen.GetLocalPosition().x == 1.0f; });
    EXPECT_EQ(Vector3f(1.0f, 2.0f, 3.0f), seen.GetLocalPosition());

    // Client to server: its own view's state goes out behind 133.
    client.Enter();
    // The id comes from the client's manager, so the client owns this view and the state flows the
    // other way. The server's copy takes the same id.
    const NetworkViewID mine = client.manager->AllocateViewID();
    NetworkView* clientOwned = client.MakeView(mine);
    NetworkView* serverCopy = server.MakeView(mine);
    clientOwned->GetGameObjectPtr()->GetTransform().SetLocalPosition(Vector3f(4.0f, 5.0f, 6.0f));
    Transform& serverSeen = serverCopy->GetGameObjectPtr()->GetTransform();
    Pump({&server, &client, proxy}, [&] { return serverSeen.GetLocalPosition().x == 4.0f; });
    EXPECT_EQ(Vector3f(4.0f, 5.0f, 6.0f), serverSeen.GetLocalPosition());

    // The client leaves: the proxy tells the server.
    client.Enter();
    client.manager->Disconnect(200, true);
    // The client has left and is not pumped any more. The server's news can come only from the
    // proxy, which notices the closed connection and sends a goodbye in the client's name.
    Pump({&server, proxy}, [&] { return Heard("server:OnPlayerDisconnected:1"); });
    EXPECT_TRUE(Heard("server:OnPlayerDisconnected:1"));
    EXPECT_TRUE(server.manager->GetPlayers().empty());
}

TEST_F(RelayProxyTest, ClosingARelayedPlayerEndsItAtOnceAndTellsItThroughTheProxy)
{
    for (bool notify : {true, false})
    {
        SCOPED_TRACE(notify ? "with notification" : "silently");
        // The rounds share one message log. Without this, the first round's OnServerInitialized
        // and OnPlayerDisconnected entries would be taken for the second's.
        Messages().clear();
        Peer server("server"), client("client");
        StartProxiedServer(server);
        ASSERT_TRUE(JoinThroughProxy(server, client));
        client.Enter();
        // Allocated while the client is still connected; the silent round uses it later to send
        // state.
        const NetworkViewID mine = client.manager->AllocateViewID();

        server.Enter();
        // No pumping happens between this call and the two checks after it, so the player has to
        // be removed within the call, whether or not the client is told.
        server.manager->CloseConnection(1, notify);
        EXPECT_TRUE(Heard("server:OnPlayerDisconnected:1"));
        EXPECT_TRUE(server.manager->GetPlayers().empty());
        if (notify)
        {
            Pump({&server, &client, proxy}, [&] { return Heard("client:OnDisconnectedFromServer:19"); });
            EXPECT_TRUE(Heard("client:OnDisconnectedFromServer:19"));
            EXPECT_FALSE(client.manager->IsClient());
            continue;
        }
        // Not told, the client goes on sending; the server takes none of it.
        NetworkView* clientOwned = client.MakeView(mine);
        // The server gets a view under this id too, so the refusal awaited below is due to the
        // sender and not to an unknown view.
        server.MakeView(mine);
        clientOwned->GetGameObjectPtr()->GetTransform().SetLocalPosition(Vector3f(4.0f, 5.0f, 6.0f));
        CapturedConsole console;
        Pump({&server, &client, proxy}, [&] { return console.Contains("not a connected player"); });
        EXPECT_TRUE(console.Contains("Refused message 128")) << console.Text();
        EXPECT_TRUE(server.manager->GetPlayers().empty());
    }
}

TEST_F(RelayProxyTest, AProxyWithoutAPortToGiveMakesTheServerInitializedWithMinusOne)
{
    Peer server("server");
    // Set before the server is pumped, because Step reads the port at the moment it answers the
    // request.
    proxy->relayPort = 0;
    UseProxy(server);
    // Still returns 0: starting succeeds, and the missing port is reported later through the
    // callback.
    ASSERT_EQ(0, server.manager->InitializeServer(8, 0, false));
    Pump({&server, proxy}, [&] { return Heard("server:OnServerInitialized:-1"); });
    EXPECT_TRUE(Heard("server:OnServerInitialized:-1"));
    EXPECT_EQ(0, server.manager->GetRelayPort());
}

// A server that reaches the proxy after its proxy support was turned off
// says so and asks for no relay.
TEST_F(RelayProxyTest, AServerConnectedToTheProxyWithoutProxySupportAsksForNoRelay)
{
    Peer server("server");
    UseProxy(server);
    ASSERT_EQ(0, server.manager->InitializeServer(8, 0, false));
    // InitializeServer has already begun to connect to the proxy, but nothing has been pumped, so
    // the setting changes before the connection is reported.
    server.manager->SetUseProxy(false);
    CapturedConsole console;
    Pump({&server, proxy}, [&] { return console.Contains("proxy support not enabled"); });
    EXPECT_TRUE(console.Contains("Connected to proxy server but proxy support not enabled.")) << console.Text();
    // The console line alone does not show that no request follows. The extra pumping gives one
    // time to arrive, so an unassigned server address means that none was sent.
    PumpFor({&server, proxy}, 300);
    EXPECT_TRUE(proxy->server == RakNet::UNASSIGNED_SYSTEM_ADDRESS) << "no relay asked for";
    EXPECT_FALSE(Heard("server:OnServerInitialized:-2"));
    EXPECT_TRUE(server.manager->GetPlayers().empty()) << "the proxy is no client";
}

TEST_F(RelayProxyTest, AWrongProxyPasswordFailsTheConnectWith23)
{
    Peer client("client");
    UseProxy(client, "wrong");
    CapturedConsole console;
    // Connect returns 0 because the attempt can begin; the refusal arrives later as a callback. No
    // server is needed, since the client does not get past the proxy.
    ASSERT_EQ(0, client.manager->Connect("127.0.0.1", proxy->relayPort, 0, ""));
    Pump({&client, proxy}, [&] { return Heard("client:OnFailedToConnect:23"); });
    EXPECT_TRUE(Heard("client:OnFailedToConnect:23"));
    EXPECT_TRUE(console.Contains("The proxy server is using a password")) << console.Text();
}

TEST_F(RelayProxyTest, TheServersPasswordHoldsForRelayedClientsToo)
{
    Peer server("server"), guesser("guesser"), knower("knower");
    server.Enter();
    server.manager->SetIncomingPassword("secret");
    StartProxiedServer(server);
    // Both clients give the proxy its correct password through the default argument, so they
    // differ only in the password meant for the server.
    UseProxy(guesser);
    ASSERT_EQ(0, guesser.manager->Connect("127.0.0.1", proxy->relayPort, 0, "guess"));
    CapturedConsole console;
    Pump({&server, &guesser, proxy}, [&] { return console.Contains("wrong password"); });
    EXPECT_TRUE(console.Contains("Refused message 135")) << console.Text();
    EXPECT_TRUE(server.manager->GetPlayers().empty());
    EXPECT_FALSE(guesser.manager->IsClient());

    UseProxy(knower);
    ASSERT_EQ(0, knower.manager->Connect("127.0.0.1", proxy->relayPort, 0, "secret"));
    Pump({&server, &knower, proxy}, [&] { return knower.manager->IsClient(); });
    EXPECT_TRUE(knower.manager->IsClient());
}

TEST_F(RelayProxyTest, AClientThatLosesTheProxyIsDisconnectedFromItsServer)
{
    Peer server("server"), client("client");
    StartProxiedServer(server);
    ASSERT_TRUE(JoinThroughProxy(server, client));
    proxy->peer.Shutdown(100);
    // The proxy has been shut down and is left out of the pumping.
    Pump({&server, &client}, [&] { return Heard("client:OnDisconnectedFromServer:19"); });
    EXPECT_TRUE(Heard("client:OnDisconnectedFromServer:19"));
    EXPECT_FALSE(client.manager->IsClient());
    // Both ends lose the same connection, but only for the client was it the way to its server.
    EXPECT_FALSE(Heard("server:OnDisconnectedFromServer:19")) << "a server keeps running without its proxy";
}

TEST_F(RelayProxyTest, EndpointsWithoutAnAddressOrDefaultHostFailTheConnect)
{
    struct Case
    {
        bool proxied;
        const char* logged;
    };
    const Case cases[] = {
        {true, "Cannot resolve proxy address"},
        {false, "Cannot resolve facilitator address"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.logged);
        Peer client("client");
        client.Enter();
        CapturedConsole console;
        client.manager->SetUseProxy(c.proxied);
        // Each row takes the call that needs the missing address: a proxied Connect needs the
        // proxy's, and ConnectToGUID needs the facilitator's. The failure is the return value
        // itself, so nothing has to be pumped.
        const int result = c.proxied ? client.manager->Connect("127.0.0.1", 25000, 0, "")
                                     : client.manager->ConnectToGUID(42, "");
        EXPECT_EQ(-2, result);
        EXPECT_TRUE(console.Contains(c.logged)) << console.Text();
    }
}

TEST_F(RelayProxyTest, RelayedClientsCountAgainstTheConnectionLimit)
{
    Peer server("server"), first("first"), second("second");
    UseProxy(server);
    // StartProxiedServer would allow eight connections, so the server is started by hand with a
    // limit of one. The first client can join only if the server's own link to the proxy does not
    // use up that place.
    ASSERT_EQ(0, server.manager->InitializeServer(1, 0, false));
    Pump({&server, proxy}, [&] { return Heard("server:OnServerInitialized:-2"); });
    UseProxy(first);
    ASSERT_EQ(0, first.manager->Connect("127.0.0.1", proxy->relayPort, 0, ""));
    Pump({&server, &first, proxy}, [&] { return first.manager->IsClient(); });
    ASSERT_TRUE(first.manager->IsClient());
    UseProxy(second);
    CapturedConsole console;
    ASSERT_EQ(0, second.manager->Connect("127.0.0.1", proxy->relayPort, 0, ""));
    Pump({&server, &first, &second, proxy}, [&] { return console.Contains("no connections are free"); });
    EXPECT_TRUE(console.Contains("Refused message 135")) << console.Text();
    EXPECT_EQ(1u, server.manager->GetPlayers().size());
    EXPECT_FALSE(second.manager->IsClient());
}

TEST_F(RelayProxyTest, RelayMessagesNotFromTheProxyOrMalformedAreRefused)
{
    Peer server("server"), direct("direct");
    StartProxiedServer(server);
    // This client joins without the proxy. It gives the cases a connected sender that is not the
    // proxy, and a player whose presence can be checked after each refusal.
    ASSERT_TRUE(Join(server, direct, server.manager->GetBoundPort()));
    // Clears the callbacks from starting and joining, so that an empty log after each case means
    // the refused message set off none.
    Messages().clear();
    struct Case
    {
        bool fromProxy;
        std::vector<unsigned char> message;
        const char* logged;
    };
    const Case cases[] = {
        // A connected client pretending to relay another client's join.
        {false, {kRelayedFromClient, 0x80, 0xFF, 0xFF, 0xFE, 0x10, 0x00, kClientInitialization, 0, 0, 0, 2, 0, 0, 0, 1, 0},
         "relay message not from the proxy"},
        {false, {kRelayService, 0, 0, 0, 2, 0x10, 0x00}, "relay message not from the proxy"},
        {true, {kRelayedFromClient, 0x80, 0xFF}, "truncated relayed message"},
        {true, {kRelayedFromClient, 0x80, 0xFF, 0xFF, 0xFE, 0x10, 0x00, ID_TIMESTAMP, 1, 2}, "truncated relayed message"},
        {true, {kRelayedFromClient, 0x80, 0xFF, 0xFF, 0xFE, 0x10, 0x00, kClientInitialization, 0, 0},
         "malformed relayed client initialisation"},
        {true, {kRelayService, 0, 0, 0}, "malformed relay service reply"},
        {true, {kRelayedFromClient, 0x80, 0xFF, 0xFF, 0xFE, 0x10, 0x00, 200}, "Unhandled relayed message 200"},
        {true, {kRelayedFromClient, 0x80, 0xFF, 0xFF, 0xFE, 0x10, 0x00, ID_DISCONNECTION_NOTIFICATION},
         "relayed disconnect of a client that is not a player"},
        {true, {kRelayedFromClient, 0x80, 0xFF, 0xFF, 0xFE, 0x10, 0x00, ID_RPC, 0},
         "Error receiving proxy RPC: Refused message"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.logged);
        CapturedConsole console;
        // Sent as it stands over the proxy's connection, past ToServer, which would add a correct
        // prefix of its own.
        if (c.fromProxy)
            proxy->peer.Send(c.message.data(), c.message.size(), RakNet::RELIABLE_ORDERED, 0, proxy->server, false);
        else
        {
            direct.Enter();
            direct.manager->GetPeer().Send(c.message.data(), c.message.size(), RakNet::RELIABLE_ORDERED, 0,
                                           direct.manager->GetServerAddress(), false);
        }
        Pump({&server, &direct, proxy}, [&] { return console.Contains(c.logged); });
        EXPECT_TRUE(console.Contains(c.logged)) << console.Text();
        EXPECT_EQ(1u, server.manager->GetPlayers().size());
        // A relay service reply that was wrongly accepted would replace this port, so the check
        // matters most for the kRelayService rows.
        EXPECT_EQ(proxy->relayPort, server.manager->GetRelayPort());
        EXPECT_TRUE(Messages().empty());
    }
}
} // namespace
