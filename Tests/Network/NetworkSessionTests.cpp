/*
 * Plays whole network sessions between managers living in one process and checks what each peer
 * ends up knowing: player IDs, script messages, refused connections and the Transforms that views
 * copy across. The tests start a server, join clients to it and then pump the peers until a
 * condition holds or a time limit runs out, so a result is asserted again after the pump. Views
 * are addressed by their IDs: the same ID on two peers makes one the copy of the other. All peers
 * share one message log and one manager slot, so a call made directly on a manager mostly follows
 * that peer's Enter.
 */
#include <gtest/gtest.h>

#include "Runtime/Networking/NetworkMessages.h"
#include "Runtime/Scene/Transform/Transform.h"
#include "Tests/Common/CapturedConsole.h"
#include "Tests/Network/NetworkSessionSupport.h"

using namespace NetworkSession;

namespace
{
// Player IDs are never handed out twice here, while indices are reused: the first client is player
// 1 at index 0, leaves, and comes back as player 3 at index 0. Player 2 keeps index 1 throughout.
TEST_F(NetworkSessionTest, PlayersGetGrowingIDsAndEveryPeerHearsOfIt)
{
    Peer server("server"), a("a"), b("b");
    const uint16_t port = StartServer(server);
    ASSERT_NE(0, port);
    // No pump comes before this check, so the message has to be sent from within InitializeServer.
    EXPECT_TRUE(Heard("server:OnServerInitialized:0"));
    EXPECT_TRUE(server.manager->IsServer());
    EXPECT_EQ(0, server.manager->GetPlayerID());

    ASSERT_TRUE(Join(server, a, port));
    // Join returns as soon as the client counts itself connected. The server's own message is a
    // separate event, so it is waited for here.
    Pump({&server, &a}, [&] { return Heard("server:OnPlayerConnected:1"); });
    EXPECT_TRUE(Heard("a:OnConnectedToServer"));
    EXPECT_TRUE(Heard("server:OnPlayerConnected:1"));
    EXPECT_EQ(1, a.manager->GetPlayerID());
    // A client's player list holds the server alone, under ID 0.
    ASSERT_EQ(1u, a.manager->GetPlayers().size());
    EXPECT_EQ(0, a.manager->GetPlayers()[0].playerID);
    // Each side's record of the other carries its GUID.
    EXPECT_EQ(std::to_string(server.manager->GetPeer().GetMyGUID()), a.manager->GetPlayers()[0].guid);
    ASSERT_NE(nullptr, server.manager->FindPlayer(1));
    EXPECT_EQ(std::to_string(a.manager->GetPeer().GetMyGUID()), server.manager->FindPlayer(1)->guid);

    ASSERT_TRUE(Join(server, b, port));
    Pump({&server, &b}, [&] { return Heard("server:OnPlayerConnected:2"); });
    EXPECT_EQ(2, b.manager->GetPlayerID());
    EXPECT_EQ((std::vector<int>{1, 2}), server.manager->GetConnectionIDs());

    // Leaving frees the player's index; the next player takes it with a new ID.
    a.Enter();
    // The sink names a line after the peer that entered last. The pump above ended with b, so
    // without the Enter this message would be recorded as b's.
    a.manager->Disconnect(200, true);
    EXPECT_TRUE(Heard("a:OnDisconnectedFromServer:19"));
    // Only the server is stepped: the client has already finished its side inside Disconnect.
    Pump({&server}, [&] { return Heard("server:OnPlayerDisconnected:1"); });
    EXPECT_TRUE(Heard("server:OnPlayerDisconnected:1"));
    ASSERT_TRUE(Join(server, a, port));
    Pump({&server, &a}, [&] { return Heard("server:OnPlayerConnected:3"); });
    EXPECT_EQ(3, a.manager->GetPlayerID());
    const NetworkPlayerRecord* rejoined = server.manager->FindPlayer(3);
    ASSERT_NE(nullptr, rejoined);
    // Index 0 belonged to player 1, which left. The lookup goes by the new ID 3, not by the index.
    EXPECT_EQ(0, rejoined->index);
    ASSERT_NE(nullptr, server.manager->FindPlayer(2));
    EXPECT_EQ(1, server.manager->FindPlayer(2)->index);

    // The client's batches: two of 50, none of them the server's.
    a.Enter();
    // Batches hold 50 IDs, so 100 is the first ID of batch 2 and the bound below rules out batches
    // 0 and 1. The ID is taken on the client, yet the server can name its owner because it keeps
    // track of who got which batch.
    const NetworkViewID first = a.manager->AllocateViewID();
    EXPECT_EQ(a.manager->GetPlayerID(), server.manager->GetViewIDOwner(first));
    EXPECT_GE(first.id, 100u);
}

TEST_F(NetworkSessionTest, AWrongPasswordFailsTheConnect)
{
    Peer server("server"), client("client");
    const uint16_t port = StartServer(server, 8, "secret");
    client.Enter();
    // Connect returns 0 even with the wrong password, since the refusal only arrives with later
    // updates. Join would wait for IsClient until its time limit, so the connect is done by hand
    // and the failure message is what ends the pump.
    ASSERT_EQ(0, client.manager->Connect("127.0.0.1", port, 0, "guess"));
    CapturedConsole console;
    Pump({&server, &client}, [&] { return Heard("client:OnFailedToConnect:23"); });
    EXPECT_TRUE(Heard("client:OnFailedToConnect:23"));
    EXPECT_TRUE(console.Contains("refused our connection because we did not set the correct password"));
    EXPECT_FALSE(client.manager->IsClient());
    // The refused client must leave no player record behind on the server.
    EXPECT_TRUE(server.manager->GetPlayers().empty());
}

TEST_F(NetworkSessionTest, APortInUseFailsTheServerStart)
{
    Peer first("first"), second("second");
    // The first server asks for port 0 and gets a free one, and it keeps that port bound until the
    // end of the test. Asking for the same number again is therefore certain to collide.
    const uint16_t port = StartServer(first);
    second.Enter();
    CapturedConsole console;
    // The failure comes back directly from the call, so nothing is pumped. The peer must stay
    // disconnected and send no script message.
    EXPECT_EQ(-2, second.manager->InitializeServer(4, port, false));
    EXPECT_TRUE(console.Contains("Failed to initialize network interface. Is the listen port already in use?"));
    EXPECT_EQ(NetworkManager::kDisconnected, second.manager->GetPeerType());
    EXPECT_FALSE(Heard("second:OnServerInitialized:0"));
}

TEST_F(NetworkSessionTest, AServerTransformReachesClientsAndLateJoiners)
{
    Peer server("server"), a("a"), late("late");
    const uint16_t port = StartServer(server);
    // The views exist on both sides before the join, so the first state the client gets has a view
    // to land in.
    NetworkView* owned = server.MakeView(SceneViewID(7));
    NetworkView* quiet = server.MakeView(SceneViewID(8), NetworkView::kSyncOff);
    NetworkView* copy = a.MakeView(SceneViewID(7));
    NetworkView* quietCopy = a.MakeView(SceneViewID(8), NetworkView::kSyncOff);
    Transform& source = owned->GetGameObjectPtr()->GetTransform();
    Transform& target = copy->GetGameObjectPtr()->GetTransform();
    source.SetLocalPosition(Vector3f(1.0f, 2.0f, 3.0f));
    quiet->GetGameObjectPtr()->GetTransform().SetLocalPosition(Vector3f(5.0f, 5.0f, 5.0f));

    // The checks below read the server's sends from the console, so the debug level is raised and
    // the capture started before the join triggers the first one.
    server.manager->SetDebugLevel(2);
    CapturedConsole console;
    ASSERT_TRUE(Join(server, a, port));
    Pump({&server, &a}, [&] { return copy->HasInitialState(); });
    ASSERT_TRUE(copy->HasInitialState());
    EXPECT_EQ(Vector3f(1.0f, 2.0f, 3.0f), target.GetLocalPosition());
    EXPECT_TRUE(console.Contains("Sending generic initial state update, broadcast on, view ID 'SceneID: 7 Level Prefix: 0'"));
    // The text stops right after the 8, so it matches whatever level prefix would follow.
    EXPECT_FALSE(console.Contains("view ID 'SceneID: 8"));

    source.SetLocalPosition(Vector3f(4.0f, 2.0f, 3.0f));
    Pump({&server, &a}, [&] { return target.GetLocalPosition().x == 4.0f; });
    EXPECT_EQ(Vector3f(4.0f, 2.0f, 3.0f), target.GetLocalPosition());
    EXPECT_TRUE(console.Contains("Sending generic state update, broadcast on, view ID 'SceneID: 7 Level Prefix: 0'"));

    // Below the threshold nothing changed: no update goes out and the copy
    // keeps the position it has.
    const int updates = console.Count("Sending generic state update");
    // Floats just above 4 lie about 0.00000048 apart, so 4.000005f is some ten steps away from
    // 4.0f. The value really differs, and only the threshold holds the update back.
    source.SetLocalPosition(Vector3f(4.000005f, 2.0f, 3.0f));
    // Something that must not happen gives no condition to wait for, so the peers simply run for
    // 50 ms.
    PumpFor({&server, &a}, 50);
    EXPECT_EQ(updates, console.Count("Sending generic state update"));
    EXPECT_EQ(4.0f, target.GetLocalPosition().x);

    // The quiet view is never sent.
    EXPECT_FALSE(quietCopy->HasInitialState());
    EXPECT_EQ(Vector3f(0.0f, 0.0f, 0.0f), quietCopy->GetGameObjectPtr()->GetTransform().GetLocalPosition());

    // A late joiner gets the whole state first.
    NetworkView* lateCopy = late.MakeView(SceneViewID(7));
    ASSERT_TRUE(Join(server, late, port));
    Pump({&server, &a, &late}, [&] { return lateCopy->HasInitialState(); });
    // The whole state: the drift the updates left out is in it.
    EXPECT_EQ(source.GetLocalPosition(), lateCopy->GetGameObjectPtr()->GetTransform().GetLocalPosition());
    // The late joiner now holds 4.000005 while the earlier client still has 4, so the whole state
    // sent for the join did not change the earlier copy.
    EXPECT_EQ(4.0f, target.GetLocalPosition().x);
}

TEST_F(NetworkSessionTest, AClientStateGoesThroughTheServerToTheOthers)
{
    Peer server("server"), a("a"), b("b");
    const uint16_t port = StartServer(server);
    ASSERT_TRUE(Join(server, a, port));
    ASSERT_TRUE(Join(server, b, port));
    a.Enter();
    // A client allocates from batches the server gave it, so this has to come after the join. The
    // same ID is then given to a view on each of the three peers.
    const NetworkViewID id = a.manager->AllocateViewID();
    NetworkView* mine = a.MakeView(id);
    NetworkView* atServer = server.MakeView(id);
    NetworkView* atB = b.MakeView(id);
    // Ownership follows the ID's batch: the client sees its own address as the owner, and the
    // server sees the address of player 1, the first to join.
    EXPECT_EQ(a.manager->GetOwnAddress(), mine->GetOwnerAddress());
    EXPECT_EQ(server.manager->GetAddressOfPlayer(1), atServer->GetOwnerAddress());
    mine->GetGameObjectPtr()->GetTransform().SetLocalPosition(Vector3f(9.0f, 8.0f, 7.0f));
    Transform& atBTransform = atB->GetGameObjectPtr()->GetTransform();
    // Both clients connect only to the server, so b is the last stop. Once its copy reads 9, the
    // server's copy must have been updated as well.
    Pump({&server, &a, &b}, [&] { return atBTransform.GetLocalPosition().x == 9.0f; });
    EXPECT_EQ(Vector3f(9.0f, 8.0f, 7.0f), atServer->GetGameObjectPtr()->GetTransform().GetLocalPosition());
    EXPECT_EQ(Vector3f(9.0f, 8.0f, 7.0f), atB->GetGameObjectPtr()->GetTransform().GetLocalPosition());
}

TEST_F(NetworkSessionTest, AnInitialStateWithZeroFieldsRoundTrips)
{
    Peer server("server"), a("a");
    const uint16_t port = StartServer(server);
    NetworkView* owned = server.MakeView(SceneViewID(3));
    NetworkView* copy = a.MakeView(SceneViewID(3));
    // Zero position and scale on the sender; the receiver starts elsewhere.
    owned->GetGameObjectPtr()->GetTransform().SetLocalScale(Vector3f(0.0f, 2.0f, 0.0f));
    // The sender's position is left at zero. If the copy also started at zero, the check below
    // would pass even when no position was applied.
    copy->GetGameObjectPtr()->GetTransform().SetLocalPosition(Vector3f(6.0f, 6.0f, 6.0f));
    ASSERT_TRUE(Join(server, a, port));
    Pump({&server, &a}, [&] { return copy->HasInitialState(); });
    ASSERT_TRUE(copy->HasInitialState());
    // Unchanged against zeros on both ends: the copy takes zero, not the
    // position it had.
    EXPECT_EQ(Vector3f(0.0f, 0.0f, 0.0f), copy->GetGameObjectPtr()->GetTransform().GetLocalPosition());
    EXPECT_EQ(Vector3f(0.0f, 2.0f, 0.0f), copy->GetGameObjectPtr()->GetTransform().GetLocalScale());
}
}

namespace
{
// A player left out of a view's updates for a while (out of its scope, or
// its group not sent to it) gets the whole state again when let back in:
// the updates it missed moved the delta base on.
TEST_F(NetworkSessionTest, APlayerLetBackInGetsTheWholeStateAgain)
{
    // One way to shut a player out of a view's updates and to let it in again. Both ways go
    // through the same steps below.
    struct Case
    {
        const char* name;
        std::function<void(NetworkManager&, NetworkView&, int player, bool in)> let;
    };
    const Case cases[] = {
        {"scope",
         [](NetworkManager&, NetworkView& view, int player, bool in) { EXPECT_TRUE(view.SetScope(player, in)); }},
        {"sending group",
         [](NetworkManager& manager, NetworkView&, int player, bool in) { manager.SetSendingEnabled(player, 0, in); }},
    };
    for (const Case& c : cases)
    {
        // Each case gets new peers, but the message log is cleared only in SetUp and still holds
        // the previous case's lines. The steps below therefore look at Transforms and not at
        // messages.
        SCOPED_TRACE(c.name);
        Peer server("server"), a("a"), b("b");
        const uint16_t port = StartServer(server);
        NetworkView* owned = server.MakeView(SceneViewID(7));
        NetworkView* atA = a.MakeView(SceneViewID(7));
        NetworkView* atB = b.MakeView(SceneViewID(7));
        Transform& source = owned->GetGameObjectPtr()->GetTransform();
        Transform& seenByA = atA->GetGameObjectPtr()->GetTransform();
        Transform& seenByB = atB->GetGameObjectPtr()->GetTransform();
        source.SetLocalPosition(Vector3f(1.0f, 0.0f, 0.0f));
        ASSERT_TRUE(Join(server, a, port));
        ASSERT_TRUE(Join(server, b, port));
        Pump({&server, &a, &b}, [&] { return atA->HasInitialState() && atB->HasInitialState(); });
        ASSERT_EQ(1.0f, seenByA.GetLocalPosition().x);

        // The pump left b's manager in the slot, so the server is entered before its view or
        // manager is changed.
        server.Enter();
        c.let(*server.manager, *owned, a.manager->GetPlayerID(), false);
        source.SetLocalPosition(Vector3f(4.0f, 0.0f, 0.0f));
        // The wait is on b: its copy reaching 4 proves the update went out while a was stepped in
        // the same rounds. Only then does a copy still at 1 show that a was left out.
        Pump({&server, &a, &b}, [&] { return seenByB.GetLocalPosition().x == 4.0f; });
        ASSERT_EQ(4.0f, seenByB.GetLocalPosition().x);
        EXPECT_EQ(1.0f, seenByA.GetLocalPosition().x) << "left out";

        server.Enter();
        c.let(*server.manager, *owned, a.manager->GetPlayerID(), true);
        // The source does not move again after the 4 that b already has. A delta against the last
        // sent state would carry no change, so a can reach 4 only through a whole state.
        Pump({&server, &a, &b}, [&] { return seenByA.GetLocalPosition().x == 4.0f; }, 1000);
        EXPECT_EQ(4.0f, seenByA.GetLocalPosition().x);
    }
}
}

namespace
{
// The unassigned view ID names no view: a view not given an ID yet sends no
// state, and nothing sent under that ID reaches another peer's view without one.
TEST_F(NetworkSessionTest, ViewsWithoutAnIDNeitherSendNorReceive)
{
    Peer server("server"), a("a");
    const uint16_t port = StartServer(server);
    // Both peers hold a view with the unassigned ID, so a state sent under it would find a
    // candidate on the other side. The views with ID 5 show that the session itself delivers
    // state.
    NetworkView* owned = server.MakeView(NetworkViewID());
    NetworkView* named = server.MakeView(SceneViewID(5));
    NetworkView* atA = a.MakeView(NetworkViewID());
    NetworkView* namedAtA = a.MakeView(SceneViewID(5));
    owned->GetGameObjectPtr()->GetTransform().SetLocalPosition(Vector3f(3.0f, 0.0f, 0.0f));
    named->GetGameObjectPtr()->GetTransform().SetLocalPosition(Vector3f(2.0f, 0.0f, 0.0f));
    server.manager->SetDebugLevel(2);
    CapturedConsole console;
    ASSERT_TRUE(Join(server, a, port));
    Pump({&server, &a}, [&] { return namedAtA->HasInitialState(); });
    // The named view's arrival ends the first pump. The extra 20 ms give a stray state for the
    // other view time to turn up.
    PumpFor({&server, &a}, 20);
    EXPECT_EQ(2.0f, namedAtA->GetGameObjectPtr()->GetTransform().GetLocalPosition().x);
    EXPECT_EQ(0.0f, atA->GetGameObjectPtr()->GetTransform().GetLocalPosition().x);
    EXPECT_FALSE(atA->HasInitialState());
    EXPECT_FALSE(console.Contains("AllocatedID: 0'")) << console.Text();
    server.Enter();
    // The server does have a view carrying this ID, yet the lookup must not return it.
    EXPECT_EQ(nullptr, server.manager->ViewIDToNetworkView(NetworkViewID()));
}
}
