/*
 * Runs RakPeer over loopback UDP sockets, with both ends of a connection in the test's own process
 * and polled from its one thread. A test usually sets up a Server on a port the system picks,
 * connects one or more client peers to it, then waits for message ids on either side. Polling
 * takes packets out of a peer's queue, so what one wait skips is gone for the next, and waits on
 * the same peer have to follow the order of arrival. Where a RakPeer could not misbehave as
 * needed, a plain UDP socket or bare ENet hosts take the place of one end.
 */
#include <gtest/gtest.h>

#include <enet/enet.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <arpa/inet.h>
#include <cstring>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include "Platform/NetKit/BitStream.h"
#include "Platform/NetKit/MessageIdentifiers.h"
#include "Platform/NetKit/RakPeer.h"
#include "Platform/NetKit/StringCompressor.h"
#include "Platform/NetKit/SystemAddress.h"
#include "Tests/Common/AllocationPeak.h"
#include "Tests/Common/CapturedConsole.h"
#include "Tests/Network/NetworkSessionSupport.h"

using RakNet::Packet;
using RakNet::RakPeer;

namespace
{
// Waits end as soon as the awaited packet shows up, so the full five seconds are spent only when
// it does not.
const unsigned kWaitMs = 5000;

// Polls until a packet whose first byte is id arrives; earlier packets are
// kept in seen.
bool WaitFor(RakPeer& peer, uint8_t id, Packet* out = nullptr, std::vector<Packet>* seen = nullptr)
{
    // The deadline is fixed once, so a stream of other packets cannot prolong the wait.
    const uint64_t until = RakNet::GetTimeMS() + kWaitMs;
    while (RakNet::GetTimeMS() < until)
    {
        Packet p;
        if (!peer.Receive(p))
        {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            continue;
        }
        if (p.data[0] == id)
        {
            if (out)
                *out = p;
            return true;
        }
        // A packet with another id has already left the queue here. Without seen it is dropped,
        // and a later WaitFor for its id would time out.
        if (seen)
            seen->push_back(p);
    }
    return false;
}

// A listening peer that is ready once constructed. The constructor checks with EXPECT because
// ASSERT returns from the function, which a constructor does not allow.
struct Server
{
    RakPeer peer;
    explicit Server(unsigned maxIncoming, const std::string& password = "")
    {
        // Two transport slots more than the incoming limit let a caller over the limit still
        // connect far enough to be told why it is refused. With maxIncoming 0 there are two slots,
        // and the caller hears ID_NO_FREE_INCOMING_CONNECTIONS. Port 0 leaves the choice of port
        // to the system.
        EXPECT_TRUE(peer.Startup(maxIncoming + 2, 0, 1));
        peer.SetMaximumIncomingConnections(maxIncoming);
        peer.SetIncomingPassword(password);
    }
    uint16_t Port() const { return peer.GetBoundPort(); }
};

// Starts client and connects it to server, both sides told.
bool ConnectedTo(Server& server, RakPeer& client)
{
    // The steps stop at the first failure. Both notices are consumed, so a test starts with
    // neither of them left in a queue. The password is empty, so the server has to be one built
    // without a password.
    return client.Startup(1, 0, 1) && client.Connect("127.0.0.1", server.Port(), "") &&
           WaitFor(client, ID_CONNECTION_REQUEST_ACCEPTED) && WaitFor(server.peer, ID_NEW_INCOMING_CONNECTION);
}

TEST(RakPeer, HandshakeExchangesGuidsAndReportsBothSides)
{
    Server server(4, "secret");
    ASSERT_NE(0, server.Port());
    RakPeer client;
    ASSERT_TRUE(client.Startup(1, 0, 1));
    EXPECT_NE(client.GetMyGUID(), server.peer.GetMyGUID());
    ASSERT_TRUE(client.Connect("127.0.0.1", server.Port(), "secret"));

    Packet accepted, incoming;
    ASSERT_TRUE(WaitFor(client, ID_CONNECTION_REQUEST_ACCEPTED, &accepted));
    ASSERT_TRUE(WaitFor(server.peer, ID_NEW_INCOMING_CONNECTION, &incoming));
    // Each notice names the other end: the client is given the server's guid, and the server is
    // given the client's.
    EXPECT_EQ(server.peer.GetMyGUID(), accepted.guid);
    EXPECT_EQ(client.GetMyGUID(), incoming.guid);
    EXPECT_EQ(NetworkSession::LoopbackAddress(server.Port()), accepted.systemAddress);
    EXPECT_EQ(client.GetBoundPort(), incoming.systemAddress.port);
    EXPECT_EQ(1u, server.peer.GetNumberOfConnections());
    // A ping of 0 ms is a normal result on loopback, so only a negative value means unknown.
    // Nothing here connects to port 1, so asking for that address must give -1.
    EXPECT_GE(client.GetLastPing(accepted.systemAddress), 0);
    EXPECT_EQ(-1, client.GetLastPing(NetworkSession::LoopbackAddress(1)));

    // A second attempt at the same server is answered locally.
    ASSERT_TRUE(client.Connect("127.0.0.1", server.Port(), "secret"));
    // Connect itself still returned true. The outcome comes as a packet, just as a refusal does.
    EXPECT_TRUE(WaitFor(client, ID_ALREADY_CONNECTED));
}

TEST(RakPeer, EachSideLearnsItsExternalAddressFromTheOther)
{
    Server server(4);
    RakPeer client;
    ASSERT_TRUE(client.Startup(1, 0, 1));
    EXPECT_TRUE(client.GetExternalAddress().IsUnassigned());
    EXPECT_TRUE(server.peer.GetExternalAddress().IsUnassigned());
    ASSERT_TRUE(client.Connect("127.0.0.1", server.Port(), ""));
    ASSERT_TRUE(WaitFor(client, ID_CONNECTION_REQUEST_ACCEPTED));
    ASSERT_TRUE(WaitFor(server.peer, ID_NEW_INCOMING_CONNECTION));
    // Neither side can work out its outside address alone, hence the waits for both notices first.
    // On loopback no address is translated on the way, so the expected value is simply the peer's
    // own bound port.
    EXPECT_EQ(NetworkSession::LoopbackAddress(client.GetBoundPort()), client.GetExternalAddress());
    EXPECT_EQ(NetworkSession::LoopbackAddress(server.Port()), server.peer.GetExternalAddress());
}

TEST(RakPeer, RefusalsArriveAsTheirMessageIds)
{
    struct Case
    {
        unsigned maxIncoming;
        const char* password;
        bool ban;
        uint8_t expected;
    };
    // Each row breaks one condition and keeps the others good, so the refusal has a single cause.
    // The banned client, for instance, gives the right password to a server with two free places.
    const Case cases[] = {
        {2, "wrong", false, ID_INVALID_PASSWORD},
        {0, "right", false, ID_NO_FREE_INCOMING_CONNECTIONS},
        {2, "right", true, ID_CONNECTION_BANNED},
    };
    for (const Case& c : cases)
    {
        Server server(c.maxIncoming, "right");
        if (c.ban)
            server.peer.AddToBanList("127.0.0.1");
        RakPeer client;
        ASSERT_TRUE(client.Startup(1, 0, 1));
        ASSERT_TRUE(client.Connect("127.0.0.1", server.Port(), c.password));
        std::vector<Packet> seen;
        EXPECT_TRUE(WaitFor(client, c.expected, nullptr, &seen)) << int(c.expected);
        // The streamed message is evaluated only when the check fails, and then seen is not empty,
        // so front() has an element to read.
        EXPECT_TRUE(seen.empty()) << int(seen.front().data[0]);
        Packet p;
        // The client already holds its refusal, so the server has made its decision and one
        // Receive is enough, with no further wait.
        EXPECT_FALSE(server.peer.Receive(p)) << "the server reported a refused peer";
        EXPECT_EQ(0u, server.peer.GetNumberOfConnections());
    }
}

// The outcome of one connection attempt with `password`: accepted or the refusal's id.
uint8_t TryPassword(Server& server, const char* password)
{
    // Each attempt is a fresh peer that is destroyed on return. Whatever carries over from one
    // attempt to the next is therefore kept by the server.
    RakPeer client;
    if (!client.Startup(1, 0, 1) || !client.Connect("127.0.0.1", server.Port(), password))
        return 0;
    // WaitFor looks for a single id and would throw the other verdict away, so this loop watches
    // for both.
    for (const uint64_t until = RakNet::GetTimeMS() + kWaitMs; RakNet::GetTimeMS() < until;)
    {
        Packet p;
        if (!client.Receive(p))
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        else if (p.data[0] == ID_CONNECTION_REQUEST_ACCEPTED || p.data[0] == ID_INVALID_PASSWORD)
            return p.data[0];
    }
    // No verdict came in time. A client that could not start gives the same 0.
    return 0;
}

TEST(RakPeer, AHostGivingWrongPasswordsWaitsBeforeItMayTryAgain)
{
    Server server(4, "right");
    // Wrong passwords short of the limit: the right one still gets in, and counting starts again.
    for (unsigned i = 0; i + 1 < RakNet::kWrongPasswordsBeforeWait; ++i)
        EXPECT_EQ(ID_INVALID_PASSWORD, TryPassword(server, "wrong")) << i;
    // The loop above stops one short of the limit: with a limit of 5 it would send 4 wrong
    // passwords. This success has to clear the count, or the next 4 would bring it to 8 and the
    // second right password would be refused.
    EXPECT_EQ(ID_CONNECTION_REQUEST_ACCEPTED, TryPassword(server, "right"));
    for (unsigned i = 0; i + 1 < RakNet::kWrongPasswordsBeforeWait; ++i)
        EXPECT_EQ(ID_INVALID_PASSWORD, TryPassword(server, "wrong")) << i;
    EXPECT_EQ(ID_CONNECTION_REQUEST_ACCEPTED, TryPassword(server, "right"));
    // At the limit even the right password is refused during the wait.
    for (unsigned i = 0; i < RakNet::kWrongPasswordsBeforeWait; ++i)
        EXPECT_EQ(ID_INVALID_PASSWORD, TryPassword(server, "wrong")) << i;
    // The wait is reported with the same id as a wrong password, so the client cannot tell the two
    // apart by the id.
    EXPECT_EQ(ID_INVALID_PASSWORD, TryPassword(server, "right"));
}

TEST(RakPeer, PasswordsCompareWhole)
{
    // The pairs of unequal length appear in both orders. A comparison limited to the shorter
    // length would find "secret" and "secret2" equal over their first six characters.
    const struct
    {
        const char* a;
        const char* b;
        bool same;
    } cases[] = {{"", "", true}, {"secret", "secret", true}, {"secret", "secreT", false}, {"secret", "secret2", false},
                 {"secret2", "secret", false}, {"", "x", false}, {"abc", "ab", false}};
    for (const auto& c : cases)
        EXPECT_EQ(c.same, RakNet::SamePassword(c.a, c.b)) << c.a << " / " << c.b;
    // The explicit length 2 keeps the NUL in the string. A comparison that stopped at a NUL would
    // call both sides equal.
    EXPECT_FALSE(RakNet::SamePassword(std::string("a\0", 2), "a")) << "a NUL is a character";
}

TEST(RakPeer, ReliableOrderedArriveInOrderAndBroadcastSkipsTheTarget)
{
    Server server(4);
    RakPeer a, b;
    // One client finishes its handshake on both sides before the next one starts, so each server
    // notice belongs to the client just connected.
    for (RakPeer* client : {&a, &b})
    {
        ASSERT_TRUE(client->Startup(1, 0, 1));
        ASSERT_TRUE(client->Connect("127.0.0.1", server.Port(), ""));
        ASSERT_TRUE(WaitFor(*client, ID_CONNECTION_REQUEST_ACCEPTED));
        ASSERT_TRUE(WaitFor(server.peer, ID_NEW_INCOMING_CONNECTION));
    }
    const RakNet::SystemAddress serverAddress = NetworkSession::LoopbackAddress(server.Port());
    for (uint32_t i = 0; i < 200; ++i)
    {
        RakNet::BitStream bs;
        bs.WriteU8(ID_USER_PACKET_ENUM);
        bs.WriteU32(i);
        ASSERT_TRUE(a.Send(bs, RakNet::RELIABLE_ORDERED, 0, serverAddress, false));
    }
    for (uint32_t i = 0; i < 200; ++i)
    {
        Packet p;
        // All 200 messages share one id and differ in their number. A lost, repeated or swapped
        // message therefore appears as a wrong number at the first place where the order breaks.
        ASSERT_TRUE(WaitFor(server.peer, ID_USER_PACKET_ENUM, &p));
        RakNet::BitStream bs(p.data.data(), p.data.size());
        uint32_t value = 0;
        ASSERT_TRUE(bs.IgnoreBits(8) && bs.ReadU32(value));
        ASSERT_EQ(i, value);
    }

    // Sent to everyone but a: only b gets it.
    const unsigned char message[] = {ID_USER_PACKET_ENUM + 1, 7};
    const RakNet::SystemAddress aAddress = NetworkSession::LoopbackAddress(a.GetBoundPort());
    // With the last argument true, the address names the one peer to leave out. With false, as in
    // the sends from a above, it names the receiver.
    ASSERT_TRUE(server.peer.Send(message, sizeof(message), RakNet::RELIABLE_ORDERED, 0, aAddress, true));
    Packet got;
    ASSERT_TRUE(WaitFor(b, ID_USER_PACKET_ENUM + 1, &got));
    EXPECT_EQ(2u, got.data.size());
    // b has its copy by now. The pause gives a stray copy for a time to arrive, since a single
    // Receive straight away could miss it.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_FALSE(a.Receive(got));

    // Channels are numbered from 0, so kOrderingChannels itself is the first number out of range,
    // and Send refuses it at once.
    EXPECT_FALSE(server.peer.Send(message, sizeof(message), RakNet::RELIABLE_ORDERED, RakPeer::kOrderingChannels,
                                  aAddress, false));
}

TEST(RakPeer, UnreliableSequencedNeverDeliversAnOlderMessage)
{
    Server server(1);
    RakPeer client;
    ASSERT_TRUE(ConnectedTo(server, client));
    for (unsigned char i = 0; i < 100; ++i)
    {
        const unsigned char message[] = {ID_USER_PACKET_ENUM, i};
        ASSERT_TRUE(client.Send(message, sizeof(message), RakNet::UNRELIABLE_SEQUENCED, 1, NetworkSession::LoopbackAddress(server.Port()), false));
    }
    // Starting at -1 lets message 0 pass the strict comparison below.
    int last = -1, count = 0;
    Packet p;
    // Unreliable messages may be lost, so gaps are fine: 0, 1, 5, 99 passes, while 5 followed by 3
    // fails. If 99 itself is lost, the loop ends when WaitFor times out, and the test can still
    // pass.
    while (WaitFor(server.peer, ID_USER_PACKET_ENUM, &p) && count < 100)
    {
        EXPECT_GT(p.data[1], last);
        last = p.data[1];
        ++count;
        if (last == 99)
            break;
    }
    EXPECT_GT(count, 0);
}

TEST(RakPeer, GracefulEndsAreReportedOnTheOtherSide)
{
    Server server(2);
    RakPeer client;
    ASSERT_TRUE(client.Startup(1, 0, 1));
    ASSERT_TRUE(client.Connect("127.0.0.1", server.Port(), ""));
    ASSERT_TRUE(WaitFor(client, ID_CONNECTION_REQUEST_ACCEPTED));
    Packet incoming;
    ASSERT_TRUE(WaitFor(server.peer, ID_NEW_INCOMING_CONNECTION, &incoming));

    client.CloseConnection(NetworkSession::LoopbackAddress(server.Port()), true);
    Packet gone;
    ASSERT_TRUE(WaitFor(server.peer, ID_DISCONNECTION_NOTIFICATION, &gone));
    // The notice carries the address and guid of the connection that ended, so a server can match
    // it to the one it was told about earlier.
    EXPECT_EQ(incoming.systemAddress, gone.systemAddress);
    EXPECT_EQ(client.GetMyGUID(), gone.guid);

    // The server shutting down tells a connected client the same way.
    ASSERT_TRUE(client.Connect("127.0.0.1", server.Port(), ""));
    // The client was not started again. This succeeds only if closing the connection left the peer
    // running and gave back its single slot.
    ASSERT_TRUE(WaitFor(client, ID_CONNECTION_REQUEST_ACCEPTED));
    server.peer.Shutdown(500);
    EXPECT_TRUE(WaitFor(client, ID_DISCONNECTION_NOTIFICATION));
    EXPECT_FALSE(server.peer.IsActive());
}

TEST(RakPeer, WhatWasSentBeforeAGracefulEndArrivesAheadOfTheNotice)
{
    enum End
    {
        kCloseConnection,
        kShutdown
    };
    for (End end : {kCloseConnection, kShutdown})
    {
        SCOPED_TRACE(end == kCloseConnection ? "close" : "shutdown");
        Server server(2);
        RakPeer client;
        ASSERT_TRUE(ConnectedTo(server, client));
        const unsigned char last[] = {ID_USER_PACKET_ENUM, 42};
        ASSERT_TRUE(client.Send(last, sizeof(last), RakNet::RELIABLE_ORDERED, 0,
                                NetworkSession::LoopbackAddress(server.Port()), false));
        // Nothing is awaited between the send and the end, so the message may still be on its way
        // out when the connection is told to close. Both ways of ending have to deliver it first.
        if (end == kCloseConnection)
            client.CloseConnection(NetworkSession::LoopbackAddress(server.Port()), true);
        else
            client.Shutdown(500);
        std::vector<Packet> before;
        ASSERT_TRUE(WaitFor(server.peer, ID_DISCONNECTION_NOTIFICATION, nullptr, &before));
        std::vector<std::vector<unsigned char>> arrived;
        for (const Packet& p : before)
            arrived.push_back(p.data);
        // Comparing the whole list catches more than a lost message. A duplicate, an extra packet,
        // or a message that comes only after the notice would make it differ too.
        EXPECT_EQ(std::vector<std::vector<unsigned char>>{std::vector<unsigned char>(last, last + sizeof(last))},
                  arrived);
    }
}

// Whether a packet with this id arrives within ms.
bool ArrivesWithin(RakPeer& peer, uint8_t id, int ms)
{
    // Suited to showing that something does not come: a false result costs the whole of ms, so
    // callers keep it short. Packets with other ids are discarded on the way.
    const uint64_t until = RakNet::GetTimeMS() + uint64_t(ms);
    Packet p;
    while (RakNet::GetTimeMS() < until)
    {
        if (!peer.Receive(p))
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        else if (p.data[0] == id)
            return true;
    }
    return false;
}

TEST(RakPeer, AnUnconnectedPingIsAnsweredWithAPongFromThePingedAddress)
{
    Server server(1);
    RakPeer client;
    ASSERT_TRUE(client.Startup(2, 0, 1));
    EXPECT_FALSE(client.Ping("localhost", server.Port(), false)) << "names are never resolved";
    // Read before the ping goes out, so the send time echoed in the pong cannot be smaller.
    const uint64_t before = RakNet::GetTimeMS();
    ASSERT_TRUE(client.Ping("127.0.0.1", server.Port(), false));
    Packet pong;
    ASSERT_TRUE(WaitFor(client, ID_PONG, &pong));
    EXPECT_EQ(NetworkSession::LoopbackAddress(server.Port()), pong.systemAddress);
    // Skips the id byte; the 64-bit send time follows it.
    RakNet::BitStream in(pong.data.data() + 1, pong.data.size() - 1);
    uint64_t sent = 0;
    ASSERT_TRUE(in.ReadU64(sent));
    EXPECT_GE(sent, before);
    EXPECT_EQ(0u, server.peer.GetNumberOfConnections()) << "a ping makes no connection";
    EXPECT_FALSE(ArrivesWithin(client, ID_PONG, 100)) << "one ping, one pong";
}

TEST(RakPeer, OnlyAPongEchoingThePingsTokenIsReported)
{
    // A plain UDP socket stands in for the pinged peer, so it can answer wrongly.
    const int sock = socket(AF_INET, SOCK_DGRAM, 0);
    ASSERT_GE(sock, 0);
    sockaddr_in self = {};
    self.sin_family = AF_INET;
    // The port is left at 0 for bind to choose one. The getsockname call below writes the chosen
    // port back into self, where the pings read it in network byte order.
    self.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(0, bind(sock, reinterpret_cast<sockaddr*>(&self), sizeof(self)));
    socklen_t length = sizeof(self);
    ASSERT_EQ(0, getsockname(sock, reinterpret_cast<sockaddr*>(&self), &length));
    // Keeps recvfrom from blocking without end: if no ping comes within five seconds it returns -1
    // and the length check fails.
    timeval wait = {5, 0};
    setsockopt(sock, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof(wait));

    RakPeer client;
    ASSERT_TRUE(client.Startup(2, 0, 1));
    for (bool echoToken : {false, true})
    {
        SCOPED_TRACE(echoToken ? "the ping's token" : "another token");
        ASSERT_TRUE(client.Ping("127.0.0.1", ntohs(self.sin_port), false));
        unsigned char ping[64];
        sockaddr_in from = {};
        socklen_t fromLength = sizeof(from);
        const ssize_t got = recvfrom(sock, ping, sizeof(ping), 0, reinterpret_cast<sockaddr*>(&from), &fromLength);
        ASSERT_EQ(14, got);
        EXPECT_EQ(0, ping[4]) << "a ping";
        unsigned char pong[14];
        // A pong is the ping sent back with byte 4 changed from 0 to 1, so copying the whole
        // datagram echoes the token as well.
        memcpy(pong, ping, sizeof(pong));
        pong[4] = 1;
        // Flipping one bit always changes the byte, whatever the token holds, and one differing
        // bit has to be enough for the pong to be ignored.
        if (!echoToken)
            pong[12] ^= 0x01;
        ASSERT_EQ(14, sendto(sock, pong, sizeof(pong), 0, reinterpret_cast<sockaddr*>(&from), fromLength));
        EXPECT_EQ(echoToken, ArrivesWithin(client, ID_PONG, 300));
    }
    close(sock);
}

TEST(RakPeer, APingAskingForAFreeSlotGoesUnansweredByAFullPeer)
{
    Server server(1);
    RakPeer occupant, pinger;
    ASSERT_TRUE(occupant.Startup(1, 0, 1));
    ASSERT_TRUE(pinger.Startup(2, 0, 1));
    ASSERT_TRUE(pinger.Ping("127.0.0.1", server.Port(), true));
    EXPECT_TRUE(WaitFor(pinger, ID_PONG)) << "a free slot";
    ASSERT_TRUE(occupant.Connect("127.0.0.1", server.Port(), ""));
    ASSERT_TRUE(WaitFor(occupant, ID_CONNECTION_REQUEST_ACCEPTED));
    // The occupant has been accepted and lives until the end of the test, so the server's one
    // place stays taken for both remaining pings. They differ only in the last argument, which
    // asks for an answer only if a place is free.
    ASSERT_TRUE(pinger.Ping("127.0.0.1", server.Port(), true));
    EXPECT_FALSE(ArrivesWithin(pinger, ID_PONG, 200)) << "the only slot is taken";
    ASSERT_TRUE(pinger.Ping("127.0.0.1", server.Port(), false));
    EXPECT_TRUE(WaitFor(pinger, ID_PONG)) << "an answer whatever the slots";
}

TEST(RakPeer, StartupFailsOnAPortInUseAndConnectRefusesNames)
{
    Server server(1);
    RakPeer second;
    EXPECT_FALSE(second.Startup(2, server.Port(), 1));
    EXPECT_FALSE(second.IsActive());
    EXPECT_FALSE(server.peer.Startup(2, 0, 1)) << "already running";

    EXPECT_FALSE(second.Connect("127.0.0.1", server.Port(), "")) << "not started";
    // The failed Startup above leaves the object usable, and it starts normally on a port of its
    // own. With the peer running, the name is the one reason left for the next Connect to fail.
    ASSERT_TRUE(second.Startup(1, 0, 1));
    EXPECT_FALSE(second.Connect("localhost", server.Port(), ""));
}

// Neither end takes a message past the limit. A sender of the kit refuses
// it; from a sender that ignores the limit, the transport refuses the
// pieces of a message that claims more before it reserves room for them,
// so that sender's claim costs the receiver nothing.
TEST(RakPeer, AMessagePastTheLimitIsRefusedAtBothEnds)
{
    Server server(4);
    RakPeer client;
    ASSERT_TRUE(ConnectedTo(server, client));
    const RakNet::SystemAddress serverAddress = NetworkSession::LoopbackAddress(server.Port());
    // One byte over the limit. The resize below takes off just that byte and keeps the id 200 in
    // front, so the two sends test both sides of the boundary.
    std::vector<unsigned char> message(RakPeer::kMaxMessageBytes + 1, 7);
    message[0] = 200;
    EXPECT_FALSE(client.Send(message.data(), message.size(), RakNet::RELIABLE_ORDERED, 0, serverAddress, false));
    message.resize(RakPeer::kMaxMessageBytes);
    ASSERT_TRUE(client.Send(message.data(), message.size(), RakNet::RELIABLE_ORDERED, 0, serverAddress, false));
    Packet p;
    ASSERT_TRUE(WaitFor(server.peer, 200, &p));
    EXPECT_EQ(RakPeer::kMaxMessageBytes, p.data.size());

    // A bare transport host that shakes hands as the kit does, then sends
    // twice the limit from a block it owns (the pieces point into it).
    ENetHost* raw = enet_host_create(nullptr, 1, 1 + RakPeer::kOrderingChannels, 0, 0);
    ASSERT_NE(nullptr, raw);
    ENetAddress at;
    enet_address_set_host(&at, "127.0.0.1");
    at.port = server.Port();
    // One channel more than the kit's ordering channels: the greeting below goes out on channel 0
    // and the oversized message on channel 1.
    ENetPeer* link = enet_host_connect(raw, &at, 1 + RakPeer::kOrderingChannels, 0);
    ASSERT_NE(nullptr, link);
    // ENet moves traffic only while enet_host_service runs, so every wait that involves raw goes
    // through here. The condition is tested first and again after each pass, and the 1 ms timeout
    // serves as the pause. A received packet belongs to the caller, who has to destroy it.
    const auto serviceFor = [&](unsigned ms, const std::function<bool()>& done) {
        const uint64_t until = RakNet::GetTimeMS() + ms;
        while (!done() && RakNet::GetTimeMS() < until)
        {
            ENetEvent event;
            while (enet_host_service(raw, &event, 1) > 0)
            {
                if (event.type == ENET_EVENT_TYPE_RECEIVE)
                    enet_packet_destroy(event.packet);
            }
        }
    };
    serviceFor(kWaitMs, [&] { return link->state == ENET_PEER_STATE_CONNECTED; });
    ASSERT_EQ(ENET_PEER_STATE_CONNECTED, link->state);
    RakNet::BitStream hello;
    hello.WriteU8(1);
    hello.WriteU64(0x1234);
    ASSERT_TRUE(RakNet::StringCompressor::EncodeString("", 0, hello));
    RakNet::WriteAddress(hello, serverAddress);
    enet_peer_send(link, 0, enet_packet_create(hello.GetData(), hello.GetNumberOfBytesUsed(), ENET_PACKET_FLAG_RELIABLE));
    bool joined = false;
    // The server's queue is drained while raw is being serviced. Once set, joined stays set,
    // because the notice leaves the queue when it is read and cannot be seen again.
    serviceFor(kWaitMs, [&] {
        while (server.peer.Receive(p))
            joined = joined || p.data[0] == ID_NEW_INCOMING_CONNECTION;
        return joined;
    });
    ASSERT_TRUE(joined);

    // ENET_PACKET_FLAG_NO_ALLOCATE makes ENet use this block without copying it, so it has to
    // outlive the packet. The host is destroyed at the end of the test, before the vector goes out
    // of scope.
    std::vector<unsigned char> claimed(2 * RakPeer::kMaxMessageBytes, 9);
    claimed[0] = 201;
    // Measured after the vector exists, so the sender's own block is not counted as growth.
    const size_t before = LiveHeapBytes();
    enet_peer_send(link, 1, enet_packet_create(claimed.data(), claimed.size(), ENET_PACKET_FLAG_RELIABLE | ENET_PACKET_FLAG_NO_ALLOCATE));
    bool arrived = false;
    serviceFor(500, [&] {
        while (server.peer.Receive(p))
            arrived = arrived || p.data[0] == 201;
        return arrived;
    });
    EXPECT_FALSE(arrived);
    // Reserving room for the claim would add at least twice the limit. The allowance of one limit
    // leaves space for the bookkeeping of the pieces.
    EXPECT_LT(LiveHeapBytes(), before + RakPeer::kMaxMessageBytes) << "room was reserved for the claimed message";
    // The two are the kit's client and the raw host.
    EXPECT_EQ(2u, server.peer.GetNumberOfConnections()) << "a refused message ends no connection";
    enet_peer_reset(link);
    enet_host_destroy(raw);
}

// A transport host that connects or accepts as the kit's transport does but
// never says a word of the handshake on top.
struct SilentHost
{
    // Owned by this struct. link points to a peer inside the host, so it is valid only while the
    // host exists.
    ENetHost* host = nullptr;
    ENetPeer* link = nullptr;
    bool ended = false;

    explicit SilentHost(uint16_t listenPort = 0)
    {
        ENetAddress bind;
        bind.host = ENET_HOST_ANY;
        bind.port = listenPort;
        // Without a port the host gets no address to listen on and can only connect outwards.
        // There is room for one peer.
        host = enet_host_create(listenPort != 0 ? &bind : nullptr, 1, 1 + RakPeer::kOrderingChannels, 0, 0);
        EXPECT_NE(nullptr, host);
    }
    ~SilentHost()
    {
        // Once the disconnect event has been delivered, ENet has reset the peer itself, so only a
        // link still open is reset. That has to come before the host and its peers are freed.
        if (link != nullptr && !ended)
            enet_peer_reset(link);
        enet_host_destroy(host);
    }
    void ConnectTo(uint16_t port)
    {
        ENetAddress at;
        enet_address_set_host(&at, "127.0.0.1");
        at.port = port;
        link = enet_host_connect(host, &at, 1 + RakPeer::kOrderingChannels, 0);
        EXPECT_NE(nullptr, link);
    }
    // A timeout of 0 never blocks, so one loop can step several hosts in turn. A listening host
    // learns its link from the connect event; a connecting one already has it from ConnectTo.
    void Service()
    {
        ENetEvent event;
        while (enet_host_service(host, &event, 0) > 0)
        {
            if (event.type == ENET_EVENT_TYPE_CONNECT)
                link = event.peer;
            else if (event.type == ENET_EVENT_TYPE_DISCONNECT)
                ended = true;
            else if (event.type == ENET_EVENT_TYPE_RECEIVE)
                enet_packet_destroy(event.packet);
        }
    }
};

// Binds to port 0 to have the system pick a number, then closes the socket so that the caller can
// bind it. SilentHost takes 0 to mean that it should not listen, so it needs an actual port.
uint16_t FreeUdpPort()
{
    const int s = socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in a;
    memset(&a, 0, sizeof(a));
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof(a);
    EXPECT_EQ(0, bind(s, reinterpret_cast<sockaddr*>(&a), sizeof(a)));
    EXPECT_EQ(0, getsockname(s, reinterpret_cast<sockaddr*>(&a), &length));
    close(s);
    return ntohs(a.sin_port);
}

// Connections that never finish the handshake do not hold the server's
// slots for good, and a connect to something that never answers it fails.
TEST(RakPeer, AConnectionThatNeverFinishesItsHandshakeEndsAfterAWhile)
{
    Server server(1);
    // Every transport slot of the server (one incoming and two spare).
    std::vector<std::unique_ptr<SilentHost>> squatters;
    for (int i = 0; i < 3; ++i)
    {
        squatters.emplace_back(new SilentHost);
        squatters.back()->ConnectTo(server.Port());
    }
    SilentHost mute(FreeUdpPort());
    RakPeer client;
    ASSERT_TRUE(client.Startup(1, 0, 1));
    ASSERT_TRUE(client.Connect("127.0.0.1", mute.host->address.port, ""));

    bool failed = false;
    const auto allEnded = [&] {
        for (const std::unique_ptr<SilentHost>& s : squatters)
        {
            if (!s->ended)
                return false;
        }
        return true;
    };
    const uint64_t start = RakNet::GetTimeMS();
    const uint64_t until = start + RakPeer::kHandshakeTimeoutMs + kWaitMs;
    uint64_t squattersConnectedAt = 0;
    // Runs until the client's attempt has failed and all squatters are cut off. The server's peer
    // is not polled in here, so it has to drop silent connections without its user calling
    // Receive.
    while (RakNet::GetTimeMS() < until && !(failed && allEnded()))
    {
        for (const std::unique_ptr<SilentHost>& s : squatters)
            s->Service();
        mute.Service();
        // Shows that the last squatter really got a transport connection. Without this, the ended
        // flags could come from connects that never succeeded, and the test would prove nothing
        // about held slots.
        if (squattersConnectedAt == 0 && squatters.back()->link->state == ENET_PEER_STATE_CONNECTED)
            squattersConnectedAt = RakNet::GetTimeMS();
        Packet p;
        while (client.Receive(p))
            failed = failed || p.data[0] == ID_CONNECTION_ATTEMPT_FAILED;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_NE(0u, squattersConnectedAt);
    EXPECT_TRUE(allEnded()) << "silent connections still hold the server's slots";
    EXPECT_TRUE(failed) << "the connect to a host that never answers the handshake is still waiting";
    // The loop leaves early only when both kinds of connection have ended, so this measures the
    // slower one. Half a second of slack is allowed: with a timeout of 10000 ms, anything from
    // 9500 ms would pass.
    EXPECT_GE(RakNet::GetTimeMS() - start, uint64_t(RakPeer::kHandshakeTimeoutMs) - 500) << "ended early";

    // The slots are free again.
    RakPeer late;
    EXPECT_TRUE(ConnectedTo(server, late));
}

TEST(RakPeer, SecurityIsUnavailableAndSaysSo)
{
    CapturedConsole console;
    RakPeer peer;
    EXPECT_FALSE(peer.InitializeSecurity());
    EXPECT_TRUE(console.Contains("secure connections are not available")) << console.Text();
}

TEST(RakPeer, TheClockIsMonotonicMilliseconds)
{
    const uint64_t first = RakNet::GetTimeMS();
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    const uint64_t second = RakNet::GetTimeMS();
    // Cutting to whole milliseconds cannot make this fail: a start at 10.9 reads as 10, and 20 ms
    // later 30.9 reads as 30.
    EXPECT_GE(second - first, 20u);
}
} // namespace
