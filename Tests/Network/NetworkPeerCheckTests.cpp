#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "Platform/NetKit/BitStream.h"
#include "Platform/NetKit/MessageIdentifiers.h"
#include "Runtime/Core/Math/Quaternion.h"
#include "Runtime/Core/Math/Vector3.h"
#include "Platform/NetKit/RemoteProcedureCall.h"
#include "Runtime/Networking/NetworkMessages.h"
#include "Runtime/Networking/NetworkScriptCalls.h"
#include "Runtime/Networking/StatePacker.h"
#include "Runtime/Scene/Transform/Transform.h"
#include "Tests/Common/AllocationPeak.h"
#include "Tests/Common/CapturedConsole.h"
#include "Tests/Network/NetworkSessionSupport.h"

using namespace NetworkSession;

namespace
{
// A bare kit peer that says whatever a test wants to a manager.
struct RawPeer
{
    // Send addresses everything to `other`, so a connection notice must have been polled first.
    // Packets are not removed from `received`, which makes Got cumulative: once a message has
    // come, it stays true for that peer's lifetime.
    RakNet::RakPeer peer;
    RakNet::SystemAddress other;
    std::vector<RakNet::Packet> received;

    void Poll()
    {
        RakNet::Packet p;
        while (peer.Receive(p))
        {
            // The first notice comes when this peer did the connecting, the second when it plays
            // the server, so `other` is right in both roles.
            if (p.data[0] == ID_CONNECTION_REQUEST_ACCEPTED || p.data[0] == ID_NEW_INCOMING_CONNECTION)
                other = p.systemAddress;
            received.push_back(p);
        }
    }
    bool Got(uint8_t id)
    {
        // Polling here lets a Pump condition drive this peer, which is not in the list of peers
        // Pump is given.
        Poll();
        for (const RakNet::Packet& p : received)
        {
            if (!p.data.empty() && p.data[0] == id)
                return true;
        }
        return false;
    }
    bool ConnectTo(Peer& server, uint16_t port)
    {
        if (!peer.Startup(2, 0, 1) || !peer.Connect("127.0.0.1", port, ""))
            return false;
        // Got is asked again after the wait, so the result rests on what has arrived and not on
        // how the wait ended.
        Pump({&server}, [&] { return Got(ID_CONNECTION_REQUEST_ACCEPTED); });
        return Got(ID_CONNECTION_REQUEST_ACCEPTED);
    }
    // Connected and set up as a player by the server's answer to its initialisation.
    bool JoinAsPlayer(Peer& server, uint16_t port)
    {
        if (!ConnectTo(server, port))
            return false;
        // Being connected does not make a player: the server adds one when it gets this message,
        // and its answer carries the player ID and the view ID batches.
        RakNet::BitStream init;
        WriteClientInitialization(init);
        Send(init);
        Pump({&server}, [&] { return Got(kServerInitialization); });
        return Got(kServerInitialization);
    }
    // The server ended this peer's connection.
    bool Dropped() { return Got(ID_DISCONNECTION_NOTIFICATION) || Got(ID_CONNECTION_LOST); }
    // The first view ID of the first batch the server's answer gave this player.
    NetworkViewID FirstOwnViewID()
    {
        for (const RakNet::Packet& p : received)
        {
            RakNet::BitStream in(p.data.data(), p.data.size());
            ServerInitialization init;
            if (!p.data.empty() && p.data[0] == kServerInitialization && ReadServerInitialization(in, init) &&
                !init.batches.empty())
            {
                NetworkViewID viewID;
                // A batch number times the batch size gives its first ID: batch 2 of size 50
                // starts at 100.
                viewID.id = static_cast<uint32_t>(init.batches[0] * init.batchSize);
                return viewID;
            }
        }
        ADD_FAILURE() << "no server initialisation";
        return NetworkViewID();
    }
    // A message of the identifier alone and one behind a time stamp.
    void SendPlainAndTimeStamped(uint8_t id)
    {
        // The first form has eight zero bytes behind the identifier. The second starts with the
        // time stamp marker and an eight-byte time of 1, which puts the identifier at byte 9,
        // where a state message has its own.
        Send(std::vector<unsigned char>{id, 0, 0, 0, 0, 0, 0, 0, 0});
        Send(std::vector<unsigned char>{ID_TIMESTAMP, 0, 0, 0, 0, 0, 0, 0, 1, id});
    }
    // Sent after the rest on the same channel: once the server logs it, it
    // has handled them.
    bool SentAllTo(Peer& server, const CapturedConsole& console)
    {
        // Relies on the reliable ordered delivery Send uses on channel 0. Tests that expect
        // something not to happen need this: without it, their checks could run before the server
        // had seen the messages.
        Send(std::vector<unsigned char>{200});
        Pump({&server}, [&] { return console.Contains("Unhandled message 200"); });
        return console.Contains("Unhandled message 200");
    }
    void Send(const RakNet::BitStream& bits) { EXPECT_TRUE(peer.Send(bits, RakNet::RELIABLE_ORDERED, 0, other, false)); }
    void Send(const std::vector<unsigned char>& bytes)
    {
        EXPECT_TRUE(peer.Send(bytes.data(), bytes.size(), RakNet::RELIABLE_ORDERED, 0, other, false));
    }
};

// A Transform state as a view packs it: delta against zeros for a 128.
RakNet::BitStream TransformState(uint8_t messageID, const NetworkViewID& viewID, uint64_t timeMs, const Vector3f& position)
{
    // Position, rotation and scale go out in this order because the receiving view reads them by
    // position in the stream. The values are packed from local copies, as the packer works on
    // variables it can change and `position` is const.
    RakNet::BitStream out;
    StateHeader header;
    header.timeMs = timeMs;
    header.messageID = messageID;
    header.viewID = viewID;
    EXPECT_TRUE(WriteStateHeader(out, header));
    // `none` stands for the earlier state to compare with. It is empty, so the result does not
    // depend on any message sent before.
    std::vector<unsigned char> none, record;
    StatePacker packer(out, none, record, false);
    Vector3f p = position, scale(1.0f, 1.0f, 1.0f);
    Quaternionf rotation = Quaternionf::identity();
    packer.SerializeVector3(p, 0.00001f);
    packer.SerializeQuaternion(rotation, 0.0001f);
    packer.SerializeVector3(scale, 0.00001f);
    return out;
}

NetworkViewID AllocatedViewID(uint32_t id)
{
    NetworkViewID viewID;
    viewID.id = id;
    return viewID;
}

TEST_F(NetworkSessionTest, ASecondClientInitialisationIsRefused)
{
    // `later` joins only after the refusal, to see which player ID the server gives out next.
    Peer server("server"), later("later");
    const uint16_t port = StartServer(server);
    RawPeer raw;
    ASSERT_TRUE(raw.JoinAsPlayer(server, port));
    ASSERT_EQ(1u, server.manager->GetPlayers().size());
    RakNet::BitStream init;
    WriteClientInitialization(init);

    CapturedConsole console;
    raw.Send(init);
    Pump({&server}, [&] { return console.Contains("Refused message 131"); });
    EXPECT_TRUE(console.Contains("Refused message 131 from 127.0.0.1")) << console.Text();
    EXPECT_TRUE(console.Contains("a second client initialisation")) << console.Text();
    EXPECT_EQ(1u, server.manager->GetPlayers().size());
    // Player 1 is the raw peer. Had the refused message used up an ID, this client would get 3.
    ASSERT_TRUE(Join(server, later, port));
    EXPECT_EQ(2, later.manager->GetPlayerID()) << "a refused initialisation takes no player ID";
}

TEST_F(NetworkSessionTest, StateIsAppliedOnlyFromTheViewsOwnerInOrder)
{
    Peer server("server");
    const uint16_t port = StartServer(server);
    NetworkView* serverOwned = server.MakeView(SceneViewID(7));
    Transform& serverTransform = serverOwned->GetGameObjectPtr()->GetTransform();
    // A position that no message here carries, so any state wrongly applied to the server's view
    // shows in x.
    serverTransform.SetLocalPosition(Vector3f(1.0f, 1.0f, 1.0f));

    RawPeer raw;
    // Connected only, not yet a player: the first message below has to come before the
    // introduction.
    ASSERT_TRUE(raw.ConnectTo(server, port));
    // State before the client introduced itself.
    {
        CapturedConsole console;
        raw.Send(TransformState(kInitialState, SceneViewID(7), 10, Vector3f(5.0f, 0.0f, 0.0f)));
        Pump({&server}, [&] { return console.Contains("Refused message 128"); });
        EXPECT_TRUE(console.Contains("state from a peer that is not a connected player")) << console.Text();
        EXPECT_EQ(1.0f, serverTransform.GetLocalPosition().x);
    }
    RakNet::BitStream init;
    WriteClientInitialization(init);
    raw.Send(init);
    Pump({&server}, [&] { return raw.Got(kServerInitialization); });
    // The client's first batch: batch 2, IDs 100-149.
    const NetworkViewID clientID = AllocatedViewID(100);
    // Makes sure the assumed ID does belong to player 1; otherwise the later cases would be
    // refused for the wrong reason.
    ASSERT_EQ(1, server.manager->GetViewIDOwner(clientID));
    NetworkView* clientOwned = server.MakeView(clientID);
    Transform& clientTransform = clientOwned->GetGameObjectPtr()->GetTransform();

    // The cases run in order on one connection and build on each other. The client's x stays 0
    // until its own initial state at time 40 sets 6; the update at time 30 is older and leaves 6;
    // the one at time 50 sets 8. A null `logged` means the message must be applied without a word
    // on the console.
    struct Case
    {
        const char* what;
        std::vector<unsigned char> bytes;
        const char* logged;
        float serverX; // the server view's x after the message
        float clientX; // the client view's x after the message
    };
    const auto bytesOf = [](const RakNet::BitStream& b) {
        return std::vector<unsigned char>(b.GetData(), b.GetData() + b.GetNumberOfBytesUsed());
    };
    // Messages that do not parse end the sender's connection: they are in
    // ADropsAClientWhoseMessageDoesNotParse.
    const Case cases[] = {
        {"another's view", bytesOf(TransformState(kInitialState, SceneViewID(7), 20, Vector3f(5.0f, 0.0f, 0.0f))),
         "state for a view the sender does not own", 1.0f, 0.0f},
        {"an update before the initial state",
         bytesOf(TransformState(kStateUpdate, clientID, 20, Vector3f(5.0f, 0.0f, 0.0f))),
         "but no initial state has ever been sent", 1.0f, 0.0f},
        {"a truncated time stamp", {ID_TIMESTAMP, 0, 0}, "Unhandled message 27 from 127.0.0.1", 1.0f, 0.0f},
        {"an unknown view", bytesOf(TransformState(kInitialState, AllocatedViewID(120), 20, Vector3f(5.0f, 0.0f, 0.0f))),
         "but the NetworkView doesn't exist", 1.0f, 0.0f},
        {"an unknown message", {200, 1, 2, 3}, "Unhandled message 200 from 127.0.0.1", 1.0f, 0.0f},
        {"its own view", bytesOf(TransformState(kInitialState, clientID, 40, Vector3f(6.0f, 0.0f, 0.0f))), nullptr,
         1.0f, 6.0f},
        {"an update older than the last", bytesOf(TransformState(kStateUpdate, clientID, 30, Vector3f(7.0f, 0.0f, 0.0f))),
         "older than the state last applied", 1.0f, 6.0f},
        {"a newer update", bytesOf(TransformState(kStateUpdate, clientID, 50, Vector3f(8.0f, 0.0f, 0.0f))), nullptr,
         1.0f, 8.0f},
    };
    for (const Case& c : cases)
    {
        CapturedConsole console;
        raw.Send(c.bytes);
        // Taken before the Pump in which the server handles the message, so a change can be told
        // from the value the previous case left.
        const float before = clientTransform.GetLocalPosition().x;
        // Ends at whichever comes first, a console line or a move, so both refused and applied
        // messages end the wait early.
        Pump({&server}, [&] {
            return console.Text().find("Refused") != std::string::npos || !console.Text().empty() ||
                   clientTransform.GetLocalPosition().x != before;
        });
        // Gives a second effect time to appear, such as a message that is logged and then applied
        // all the same.
        PumpFor({&server}, 5);
        if (c.logged != nullptr)
            EXPECT_TRUE(console.Contains(c.logged)) << c.what << ": " << console.Text();
        else
            EXPECT_EQ("", console.Text()) << c.what;
        EXPECT_EQ(c.serverX, serverTransform.GetLocalPosition().x) << c.what;
        EXPECT_EQ(c.clientX, clientTransform.GetLocalPosition().x) << c.what;
    }
}

TEST_F(NetworkSessionTest, OnlyTheServerBeingJoinedSetsAClientUpAndOnlyOnce)
{
    Peer client("client");
    RawPeer fakeServer;
    // The roles are swapped here: the raw peer listens and the manager connects to it. Its `other`
    // is filled in by the client's incoming connection.
    ASSERT_TRUE(fakeServer.peer.Startup(4, 0, 1));
    fakeServer.peer.SetMaximumIncomingConnections(4);
    client.Enter();
    ASSERT_EQ(0, client.manager->Connect("127.0.0.1", fakeServer.peer.GetBoundPort(), 0, ""));
    Pump({&client}, [&] { return fakeServer.Got(kClientInitialization); });
    ASSERT_TRUE(fakeServer.Got(kClientInitialization));

    ServerInitialization init;
    init.serverPlayerID = 0;
    init.playerID = 4;
    init.batchSize = 50;
    init.batches = {2, 3};
    RakNet::BitStream good;
    WriteServerInitialization(good, init);
    // A batch count past the bits that follow.
    std::vector<unsigned char> overlong(good.GetData(), good.GetData() + good.GetNumberOfBytesUsed());
    // Byte 20 is the low byte of the batch count: one identifier byte and four 32-bit fields come
    // before the count at bytes 17 to 20. The count goes from 2 to 100, while only two batches
    // follow.
    overlong[20] = 100;
    {
        CapturedConsole console;
        fakeServer.Send(overlong);
        Pump({&client}, [&] { return console.Contains("Refused message 129"); });
        EXPECT_TRUE(console.Contains("malformed server initialisation")) << console.Text();
        EXPECT_FALSE(client.manager->IsClient());
    }
    // Goes over the same connection, so this also shows that the malformed answer neither ended
    // the join nor used up the client's one chance to be set up.
    fakeServer.Send(good);
    Pump({&client}, [&] { return client.manager->IsClient(); });
    ASSERT_TRUE(client.manager->IsClient());
    EXPECT_EQ(4, client.manager->GetPlayerID());
    EXPECT_TRUE(Heard("client:OnConnectedToServer"));

    // A different ID from the first answer, so a second setup would be visible in GetPlayerID.
    init.playerID = 9;
    RakNet::BitStream again;
    WriteServerInitialization(again, init);
    CapturedConsole console;
    fakeServer.Send(again);
    Pump({&client}, [&] { return console.Contains("Refused message 129"); });
    EXPECT_TRUE(console.Contains("not the server being connected to")) << console.Text();
    EXPECT_EQ(4, client.manager->GetPlayerID());
    EXPECT_EQ(1u, client.manager->GetPlayers().size());
}
}

namespace
{
// The kit's notices about connection attempts come from the kit alone: a
// connected peer's data posing as one, plain or behind a time stamp, is dropped.
TEST_F(NetworkSessionTest, APeerCannotPassItsDataOffAsTheKitsConnectionNotices)
{
    Peer server("server");
    const uint16_t port = StartServer(server);
    RawPeer raw;
    ASSERT_TRUE(raw.JoinAsPlayer(server, port));
    // Forgets the script messages of the join itself, so that whatever is heard from here on comes
    // from the forged notices.
    Messages().clear();
    CapturedConsole console;
    const uint8_t notices[] = {ID_CONNECTION_REQUEST_ACCEPTED, ID_CONNECTION_ATTEMPT_FAILED, ID_ALREADY_CONNECTED,
                               ID_NEW_INCOMING_CONNECTION, ID_NO_FREE_INCOMING_CONNECTIONS, ID_RSA_PUBLIC_KEY_MISMATCH,
                               ID_CONNECTION_BANNED, ID_INVALID_PASSWORD, ID_MODIFIED_PACKET, ID_PONG};
    for (uint8_t id : notices)
        raw.SendPlainAndTimeStamped(id);
    // The checks below look for things that must be absent, so they mean something only once the
    // server has handled all the notices.
    ASSERT_TRUE(raw.SentAllTo(server, console)) << console.Text();
    // front() is evaluated only when the check fails, and then the list has an entry.
    EXPECT_TRUE(Messages().empty()) << Messages().front();
    for (const char* text : {"failed", "already connected", "not accepting", "RSA", "banned", "password", "tampered",
                             "pong", "New connection", "Connected to"})
        EXPECT_FALSE(console.Contains(text)) << console.Text();
    // Each of the ten notices went out twice, so 20 log lines are expected. sizeof gives the
    // number of elements because each is one byte.
    EXPECT_EQ(2 * sizeof(notices), size_t(console.Count("posing as connection notice"))) << console.Text();
}
}

namespace
{
// Messages a well-behaved peer never sends: each names the reason the
// server gives, and whether the sender must be a player to be heard.
struct MalformedMessage
{
    const char* what;
    std::vector<unsigned char> bytes; // empty: built per sender (its own view's state)
    const char* reason;
    // False for a client initialisation: from a player it would be refused as a second one before
    // its length could matter.
    bool asPlayer;
};

std::vector<MalformedMessage> MalformedMessages()
{
    // Each message breaks in one place. The first remote call gives a name length of 0x40, 64
    // characters, with two there; the second has the full name "abc" but claims 0x100, 256 payload
    // bits, with eight following. The first state stops right after its message ID, at ten bytes.
    return {
        {"a state header without its view ID", {ID_TIMESTAMP, 0, 0, 0, 0, 0, 0, 0, 1, kStateUpdate},
         "truncated state header", true},
        {"a state that ends before its fields do", {}, "the packet ends before the state does", true},
        {"a remote call whose name runs past the end", {ID_RPC, 0x00, 0x40, 'a', 'b'}, "malformed remote call", true},
        {"a remote call claiming more payload bits than follow", {ID_RPC, 0, 3, 'a', 'b', 'c', 0, 0, 1, 0, 0xFF},
         "malformed remote call", true},
        {"a remove request cut short", {kRemoveBufferedRPCs, 0, 0}, "malformed remove request", true},
        {"a client initialisation cut short", {kClientInitialization, 0, 0}, "malformed client initialisation", false},
    };
}

// The initial state of the sender's own view, cut after its header and two bytes.
std::vector<unsigned char> TruncatedOwnState(RawPeer& sender)
{
    // Uses a view the sender owns, so ownership cannot be the reason for the refusal and the
    // server gets as far as reading the fields.
    const RakNet::BitStream state = TransformState(kInitialState, sender.FirstOwnViewID(), 20, Vector3f(5.0f, 0.0f, 0.0f));
    std::vector<unsigned char> bytes(state.GetData(), state.GetData() + state.GetNumberOfBytesUsed());
    bytes.resize(14);
    return bytes;
}

TEST_F(NetworkSessionTest, ADropsAClientWhoseMessageDoesNotParse)
{
    Peer server("server"), good("good");
    const uint16_t port = StartServer(server);
    ASSERT_TRUE(Join(server, good, port));
    good.Enter();
    const NetworkViewID goodID = good.manager->AllocateViewID();
    NetworkView* goodView = good.MakeView(goodID);
    // The server's copy of the good client's view. Its position follows the client's only while
    // state still flows between the two.
    Transform& atServer = server.MakeView(goodID)->GetGameObjectPtr()->GetTransform();
    float x = 1.0f;
    for (const MalformedMessage& m : MalformedMessages())
    {
        // A new peer for each message, as the server ends the connection of the one before.
        RawPeer raw;
        ASSERT_TRUE(m.asPlayer ? raw.JoinAsPlayer(server, port) : raw.ConnectTo(server, port)) << m.what;
        const size_t players = server.manager->GetPlayers().size();
        // The good client is always one of them; a peer that has only connected is not in the
        // list.
        ASSERT_EQ(m.asPlayer ? 2u : 1u, players) << m.what;
        std::vector<unsigned char> bytes = m.bytes;
        if (bytes.empty())
        {
            bytes = TruncatedOwnState(raw);
            // The server needs a view with this ID, or the state would be turned away as one for
            // an unknown view before its fields are read.
            server.MakeView(raw.FirstOwnViewID());
        }
        CapturedConsole console;
        raw.Send(bytes);
        // The good client is pumped along with the server so that its own connection stays alive
        // during the wait.
        Pump({&server, &good}, [&] { return raw.Dropped(); });
        EXPECT_TRUE(raw.Dropped()) << m.what << ": " << console.Text();
        EXPECT_TRUE(console.Contains(m.reason)) << m.what << ": " << console.Text();
        EXPECT_EQ(1, console.Count("Dropped the connection to 127.0.0.1:")) << m.what << ": " << console.Text();
        EXPECT_EQ(1u, server.manager->GetPlayers().size()) << m.what << ": the dropped player is gone";
        // A drop must take the player out once; a second removal for the same connection would log
        // this text.
        EXPECT_FALSE(console.Contains("not in the connected player list")) << m.what << ": " << console.Text();

        // The well-behaved client is still served.
        x += 1.0f;
        // x is new in each pass (2, 3, 4 and so on), so the server can reach it only through an
        // update sent after this drop.
        goodView->GetGameObjectPtr()->GetTransform().SetLocalPosition(Vector3f(x, 0.0f, 0.0f));
        Pump({&server, &good}, [&] { return atServer.GetLocalPosition().x == x; });
        EXPECT_EQ(x, atServer.GetLocalPosition().x) << m.what;
    }
    EXPECT_TRUE(good.manager->IsClient());
}

// Several clients at once send malformed messages, join again and send
// more, a bounded number of rounds; the server drops each, keeps serving the
// well-behaved client, and holds no more memory after the last round than
// after the first.
TEST_F(NetworkSessionTest, AServerFloodedWithMalformedMessagesKeepsServingTheOthersInFlatMemory)
{
    const int kFlooders = 4, kRounds = 8, kMessagesEach = 64;
    // Looked at between rounds only, so a slow machine ends the loop early and the round count
    // below then fails.
    const uint64_t deadline = RakNet::GetTimeMS() + 60000;
    Peer server("server"), good("good");
    const uint16_t port = StartServer(server, kFlooders + 2);
    ASSERT_TRUE(Join(server, good, port));
    good.Enter();
    const NetworkViewID goodID = good.manager->AllocateViewID();
    NetworkView* goodView = good.MakeView(goodID);
    Transform& atServer = server.MakeView(goodID)->GetGameObjectPtr()->GetTransform();
    std::vector<std::vector<unsigned char>> junk;
    for (const MalformedMessage& m : MalformedMessages())
    {
        // Leaves out the state that must be built per sender and the message meant for a peer that
        // is not yet a player. Four fixed messages remain, and any of them gets a player dropped.
        if (m.asPlayer && !m.bytes.empty())
            junk.push_back(m.bytes);
    }
    CapturedConsole console;
    size_t settled = 0;
    int round = 0;
    for (; round < kRounds && RakNet::GetTimeMS() < deadline; ++round)
    {
        std::vector<std::unique_ptr<RawPeer>> flooders;
        for (int f = 0; f < kFlooders; ++f)
        {
            flooders.emplace_back(new RawPeer);
            ASSERT_TRUE(flooders.back()->JoinAsPlayer(server, port)) << "round " << round;
        }
        for (int i = 0; i < kMessagesEach; ++i)
        {
            // All messages are handed over before the next Pump, since Send expects success and
            // would fail on a connection already ended. Adding f makes the flooders start at
            // different messages: at i = 0 they send junk 0, 1, 2 and 3.
            for (size_t f = 0; f < flooders.size(); ++f)
                flooders[f]->Send(junk[(static_cast<size_t>(i) + f) % junk.size()]);
        }
        const float x = 10.0f + static_cast<float>(round);
        goodView->GetGameObjectPtr()->GetTransform().SetLocalPosition(Vector3f(x, 0.0f, 0.0f));
        const auto allDropped = [&] {
            for (const std::unique_ptr<RawPeer>& f : flooders)
            {
                if (!f->Dropped())
                    return false;
            }
            return true;
        };
        // Both conditions have to hold: the drops alone would not show that the good client was
        // served in the same round.
        Pump({&server, &good}, [&] { return allDropped() && atServer.GetLocalPosition().x == x; });
        ASSERT_TRUE(allDropped()) << "round " << round;
        EXPECT_EQ(x, atServer.GetLocalPosition().x) << "round " << round;
        EXPECT_EQ(1u, server.manager->GetPlayers().size()) << "round " << round;
        // Frees the raw peers and their received packets before the heap is measured; the short
        // pump lets the server finish with the closed connections.
        flooders.clear();
        PumpFor({&server, &good}, 20);
        // The baseline is taken after one full round, so memory set up once on first use does not
        // count as growth.
        if (round == 0)
            settled = LiveHeapBytes();
    }
    EXPECT_EQ(kRounds, round) << "the rounds ran past their time";
    EXPECT_TRUE(good.manager->IsClient());
    // Four flooders in eight rounds make 32 drops, one for each connection however many bad
    // messages it had queued.
    EXPECT_EQ(kFlooders * kRounds, console.Count("Dropped the connection to 127.0.0.1:"));
    // 4 MiB. The captured console text grows with the rounds and is part of what this has to
    // cover.
    const size_t kSlack = 4u << 20;
    EXPECT_LT(LiveHeapBytes(), settled + kSlack) << "after round 1: " << settled;
}
}

namespace
{
// A script call as a client's manager writes it: the view, the mode, then
// `argBytes` bytes of arguments.
std::vector<unsigned char> ScriptCall(const char* name, const NetworkViewID& viewID, uint32_t mode, size_t argBytes)
{
    RakNet::BitStream payload;
    EXPECT_TRUE(WriteCompactViewID(payload, viewID));
    // The mode takes three bits, so the arguments behind it need not start on a byte boundary. The
    // receiver must read the fields in the same order and widths.
    payload.WriteBitsValue(mode, 3);
    const std::vector<unsigned char> args(argBytes, 0x5A);
    payload.WriteBytes(args.data(), args.size());
    RakNet::BitStream message;
    EXPECT_TRUE(RakNet::WriteRPC(message, name, payload, true, 1));
    return std::vector<unsigned char>(message.GetData(), message.GetData() + message.GetNumberOfBytesUsed());
}

// Calls sent with this mode are the ones the server's buffered call count goes up for. It has to
// fit the three bits ScriptCall gives it.
const uint32_t kOthersBuffered = 5;

class NetworkBufferTest : public NetworkSessionTest
{
protected:
    void SetUp() override
    {
        NetworkSessionTest::SetUp();
        // The tests below send their calls under this name, both from raw peers and from the
        // server's manager.
        RegisterScriptRPCName("Keep");
    }
};

// Buffered calls stay after their sender leaves, for the players still to
// come: what one player keeps there is bounded in bytes as well as in calls,
// and so is what all of them keep, so a client that joins again and again
// cannot grow the buffer without end. The server's own calls are still kept.
TEST_F(NetworkBufferTest, TheBufferHoldsABoundedShareOfEachPlayerAndABoundedWhole)
{
    const size_t kArgBytes = 64 * 1024;
    // Four calls more than the share could hold by arguments alone, so each player is sure to run
    // into a bound. If the share were 1 MiB, that would be 16 + 4 = 20 calls.
    const size_t kCallsEach = NetworkManager::kMaxBufferedRPCBytesPerPlayer / kArgBytes + 4;
    // Two joins more than the number of full shares that fit the whole buffer, so the last players
    // meet the bound on the whole and not just their own.
    const size_t kJoins = NetworkManager::kMaxBufferedRPCBytes / NetworkManager::kMaxBufferedRPCBytesPerPlayer + 2;
    Peer server("server");
    const uint16_t port = StartServer(server);
    NetworkView* view = server.MakeView(SceneViewID(3));
    const std::vector<unsigned char> call = ScriptCall("Keep", SceneViewID(3), kOthersBuffered, kArgBytes);
    CapturedConsole console;
    // `held` is the number of calls left by players who have gone. It is the base from which the
    // present player's calls are counted, which works only because buffered calls outlive their
    // sender.
    size_t held = 0, firstShare = 0;
    for (size_t join = 0; join < kJoins; ++join)
    {
        RawPeer raw;
        ASSERT_TRUE(raw.JoinAsPlayer(server, port)) << "join " << join;
        // The console is shared by all joins, so this player's refusals are the difference from
        // this count.
        const int refusedBefore = console.Count("Refused remote call 'Keep'");
        for (size_t i = 0; i < kCallsEach; ++i)
            raw.Send(call);
        // Each call is kept or refused.
        Pump({&server}, [&] {
            // New calls in the buffer plus new refusals must add up to all that were sent; only
            // then is `kept` final.
            return server.manager->GetBufferedRPCCount() - held +
                       size_t(console.Count("Refused remote call 'Keep'") - refusedBefore) ==
                   kCallsEach;
        });
        const size_t kept = server.manager->GetBufferedRPCCount() - held;
        ASSERT_EQ(kCallsEach, kept + size_t(console.Count("Refused remote call 'Keep'") - refusedBefore))
            << "join " << join;
        // Counts argument bytes only. The name, view and mode come on top, so the true use is a
        // little higher than what is compared here.
        EXPECT_LE(kept * kArgBytes, NetworkManager::kMaxBufferedRPCBytesPerPlayer) << "join " << join;
        if (join == 0)
            firstShare = kept;
        held += kept;
        EXPECT_LE(held * kArgBytes, NetworkManager::kMaxBufferedRPCBytes) << "join " << join;
        raw.peer.Shutdown(0);
        // The server must see the player leave before the next one joins, so that each join starts
        // with an empty player list and a share of its own.
        Pump({&server}, [&] { return server.manager->GetPlayers().empty(); });
        ASSERT_TRUE(server.manager->GetPlayers().empty()) << "join " << join;
    }
    EXPECT_GT(firstShare, 0u);
    // The first player found the buffer empty, so a refusal there can only come from the bound on
    // its own share.
    EXPECT_LT(firstShare, kCallsEach);
    EXPECT_TRUE(console.Contains("from 127.0.0.1:")) << "a refusal names the sender";
    EXPECT_TRUE(console.Contains("the sender's share of the RPC buffer is full")) << console.Text().substr(0, 2000);
    EXPECT_TRUE(console.Contains("the whole RPC buffer is full")) << console.Text().substr(0, 2000);

    // The server's own call still goes in.
    server.Enter();
    RakNet::BitStream args;
    args.WriteI32(7);
    // The buffer has just turned clients away for being full, yet this call must raise the count
    // by one: the bounds apply to calls that come from players.
    server.manager->SendScriptRPC(*view, "Keep", kOthersBuffered, args);
    EXPECT_EQ(held + 1, server.manager->GetBufferedRPCCount());
}
}

namespace
{
// A player's leaving is the kit's to tell: a client saying so in its data
// (plain or behind a time stamp) stays the player it was, and cannot come
// back as a new one over the same connection. Its real goodbye still counts.
TEST_F(NetworkSessionTest, AClientCannotSayItLeftWhileStayingConnected)
{
    Peer server("server");
    const uint16_t port = StartServer(server);
    RawPeer raw;
    ASSERT_TRUE(raw.JoinAsPlayer(server, port));
    Messages().clear();
    CapturedConsole console;
    for (uint8_t id : {ID_DISCONNECTION_NOTIFICATION, ID_CONNECTION_LOST})
        raw.SendPlainAndTimeStamped(id);
    RakNet::BitStream init;
    WriteClientInitialization(init);
    // Goes out after the false goodbyes. If one of them had removed the player, this would be
    // taken as a first introduction and make a new player on the same connection.
    raw.Send(init);
    ASSERT_TRUE(raw.SentAllTo(server, console)) << console.Text();
    EXPECT_TRUE(Messages().empty()) << Messages().front();
    // 19 and 20 are the two notices, each refused once in its plain form and once behind a time
    // stamp, which makes four reasons in the log.
    EXPECT_EQ(2, console.Count("Refused message 19 from 127.0.0.1:")) << console.Text();
    EXPECT_EQ(2, console.Count("Refused message 20 from 127.0.0.1:")) << console.Text();
    EXPECT_EQ(4, console.Count("a disconnect notice in a connected peer's data")) << console.Text();
    EXPECT_TRUE(console.Contains("a second client initialisation")) << console.Text();
    ASSERT_EQ(1u, server.manager->GetPlayers().size());
    EXPECT_EQ(1, server.manager->GetPlayers()[0].playerID);

    // The real goodbye: the kit itself reports the end of the connection, and the server's scripts
    // hear of player 1 leaving.
    raw.peer.Shutdown(100);
    Pump({&server}, [&] { return Heard("server:OnPlayerDisconnected:1"); });
    EXPECT_TRUE(Heard("server:OnPlayerDisconnected:1"));
    EXPECT_TRUE(server.manager->GetPlayers().empty());
}
}

namespace
{
// While a server's scripts hold its messages back (a level load), what a
// client sends waits in the kit: a client sending past its bound there is
// ended, and a well-behaved one is still served once the messages flow again.
TEST_F(NetworkSessionTest, AServerHoldingItsMessagesBackKeepsABoundedAmountOfAClients)
{
    Peer server("server"), good("good");
    const uint16_t port = StartServer(server);
    ASSERT_TRUE(Join(server, good, port));
    RawPeer raw;
    ASSERT_TRUE(raw.JoinAsPlayer(server, port));
    server.Enter();
    // The server is still pumped below, so the kit goes on receiving, but the manager does not
    // take the messages out and they pile up.
    server.manager->SetMessageQueueRunning(false);
    const size_t before = LiveHeapBytes();
    std::vector<unsigned char> large(RakNet::RakPeer::kMaxMessageBytes, 0);
    large[0] = 200;
    // Together about twice the bound for one connection, in messages of the largest size, so the
    // limit is passed well before the last one.
    const size_t kMessages = 2 * RakNet::RakPeer::kMaxQueuedBytesPerConnection / large.size();
    CapturedConsole console;
    for (size_t i = 0; i < kMessages; ++i)
        raw.Send(large);
    // Given 30000 in place of the default wait, as far more data has to cross than in the other
    // tests.
    Pump({&server, &good}, [&] { return raw.Dropped(); }, 30000);
    EXPECT_TRUE(raw.Dropped()) << "the server keeps all a client sends while its messages are held back";
    // One full connection queue plus 16 MiB for the rest. The sending peer lives in this process,
    // so what it still holds counts as well.
    EXPECT_LT(LiveHeapBytes(), before + RakNet::RakPeer::kMaxQueuedBytesPerConnection + (16u << 20));
    EXPECT_TRUE(console.Contains("RakPeer: ended the connection from 127.0.0.1:")) << console.Text();

    server.manager->SetMessageQueueRunning(true);
    // The manager learns of the ended connection only now that its messages flow again, so the
    // player list is checked after this wait.
    Pump({&server, &good}, [&] { return server.manager->GetPlayers().size() == 1; });
    ASSERT_EQ(1u, server.manager->GetPlayers().size());
    EXPECT_EQ(good.manager->GetPlayerID(), server.manager->GetPlayers()[0].playerID);
    EXPECT_TRUE(good.manager->IsClient());
}
}
