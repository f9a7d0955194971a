/*
 * Runs a server and its clients inside one process and checks which remote calls the server
 * carries out and which it refuses. Each test starts the server, joins clients to it, and calls
 * Enter on a peer before using that peer's manager. Results that depend on another peer are waited
 * for with Pump, which takes a condition; the same condition is then asserted, since Pump's own
 * result is not used. Refusals are recognised by their console text, and destroyed objects by
 * looking up their instance IDs.
 */
#include <gtest/gtest.h>

#include "Platform/NetKit/RemoteProcedureCall.h"
#include "Runtime/Networking/NetworkMessages.h"
#include "Tests/Common/CapturedConsole.h"
#include "Tests/Network/NetworkSessionSupport.h"

using namespace NetworkSession;

namespace
{
// Works from an instance ID because a view or object pointer must not be followed once the object
// has been destroyed.
bool Alive(int gameObjectID)
{
    return Object::IDToPointer(gameObjectID) != nullptr;
}

TEST_F(NetworkSessionTest, AClientAsksTheServerForMoreViewIDs)
{
    Peer server("server"), a("a");
    const uint16_t port = StartServer(server);
    ASSERT_TRUE(Join(server, a, port));
    // Two batches of 50 IDs each.
    EXPECT_EQ(100u, a.manager->GetAllocator().GetFreeCount());

    // The server keeps batch 0; the client holds batches 1 and 2.
    a.Enter();
    const NetworkViewID first = a.manager->AllocateViewID();
    // Batch 1 starts at 1 * 50, so the first ID handed out is 50.
    EXPECT_EQ(50u, first.id);
    EXPECT_EQ(0, a.manager->GetAllocator().GetRequestedBatches());
    // Below the minimum of 100 now: the next allocation asks for a batch.
    a.manager->AllocateViewID();
    // The first allocation found 100 free and asked for nothing; this one found 99, which is under
    // the minimum.
    EXPECT_EQ(1, a.manager->GetAllocator().GetRequestedBatches());
    Pump({&server, &a}, [&] { return a.manager->GetAllocator().GetRequestedBatches() == 0; });
    EXPECT_EQ(0, a.manager->GetAllocator().GetRequestedBatches());
    // 100 at the start, less 2 allocated, plus the new batch of 50.
    EXPECT_EQ(148u, a.manager->GetAllocator().GetFreeCount());
    NetworkViewID inNewBatch;
    // The first ID of batch 3, which the server must now list under player 1, the client that
    // asked.
    inNewBatch.id = 3 * 50;
    EXPECT_EQ(1, server.manager->GetViewIDOwner(inNewBatch));
}

TEST_F(NetworkSessionTest, DestroyReachesEveryPeerButOnlyFromTheOwner)
{
    Peer server("server"), a("a"), b("b");
    const uint16_t port = StartServer(server);
    ASSERT_TRUE(Join(server, a, port));
    ASSERT_TRUE(Join(server, b, port));
    a.Enter();
    const NetworkViewID aID = a.manager->AllocateViewID();
    // The copies are made by hand under one ID on every peer, so the test needs no networked
    // instantiation.
    NetworkView* aOwn = a.MakeView(aID);
    NetworkView* aAtServer = server.MakeView(aID);
    NetworkView* aAtB = b.MakeView(aID);
    NetworkView* sceneAtServer = server.MakeView(SceneViewID(5));
    NetworkView* sceneAtA = a.MakeView(SceneViewID(5));
    NetworkView* sceneAtB = b.MakeView(SceneViewID(5));
    // The instance IDs are collected while everything still exists; the view pointers are of no
    // use after the destroys below.
    const int aOwnGO = aOwn->GetGameObjectPtr()->GetInstanceID();
    const int aAtServerGO = aAtServer->GetGameObjectPtr()->GetInstanceID();
    const int aAtBGO = aAtB->GetGameObjectPtr()->GetInstanceID();
    const int sceneAtServerGO = sceneAtServer->GetGameObjectPtr()->GetInstanceID();
    const int sceneAtAGO = sceneAtA->GetGameObjectPtr()->GetInstanceID();
    const int sceneAtBGO = sceneAtB->GetGameObjectPtr()->GetInstanceID();

    // b claims a's object and the server's: both refused, nothing goes.
    for (const NetworkViewID& target : {aID, SceneViewID(5)})
    {
        RakNet::BitStream payload;
        ASSERT_TRUE(WriteCompactViewID(payload, target));
        b.Enter();
        // A new capture for each target, so the second refusal cannot be satisfied by the text of
        // the first.
        CapturedConsole console;
        // The call is sent directly instead of through Destroy, which leaves the decision to the
        // ownership check on the receiving server.
        ASSERT_TRUE(b.manager->SendRPC("__RPCNetworkDestroy", payload, b.manager->GetServerAddress(), false, true));
        Pump({&server, &a, &b}, [&] { return console.Contains("Refused remote call"); });
        EXPECT_TRUE(console.Contains("destroy of a view the sender does not own")) << console.Text();
    }
    // Nothing signals that a destroy was not passed on, so the peers run a little longer to let a
    // wrongly forwarded one arrive.
    PumpFor({&server, &a, &b}, 20);
    EXPECT_TRUE(Alive(aAtServerGO));
    EXPECT_TRUE(Alive(sceneAtServerGO));
    EXPECT_TRUE(Alive(aAtBGO));

    // a destroys its own object: the server and b follow.
    a.Enter();
    a.manager->Destroy(aID);
    // No pumping has happened since Destroy, so the caller's own copy must go at once.
    EXPECT_FALSE(Alive(aOwnGO));
    // b has no direct link to a: its copy can only go after the server has handled the call and
    // passed it on.
    Pump({&server, &a, &b}, [&] { return !Alive(aAtBGO); });
    EXPECT_FALSE(Alive(aAtServerGO));
    EXPECT_FALSE(Alive(aAtBGO));

    // The server destroys its scene object everywhere.
    server.Enter();
    server.manager->Destroy(SceneViewID(5));
    Pump({&server, &a, &b}, [&] { return !Alive(sceneAtAGO) && !Alive(sceneAtBGO); });
    EXPECT_FALSE(Alive(sceneAtAGO));
    EXPECT_FALSE(Alive(sceneAtBGO));
}

TEST_F(NetworkSessionTest, UnknownCallsAndCallsFromStrangersAreRefused)
{
    Peer server("server"), a("a");
    const uint16_t port = StartServer(server);
    ASSERT_TRUE(Join(server, a, port));
    RakNet::BitStream empty;
    a.Enter();
    CapturedConsole console;
    ASSERT_TRUE(a.manager->SendRPC("NoSuchCall", empty, a.manager->GetServerAddress(), false, true));
    Pump({&server, &a}, [&] { return console.Contains("Refused message 11"); });
    EXPECT_TRUE(console.Contains("unknown remote call 'NoSuchCall'")) << console.Text();

    // A connected peer that never introduced itself is no player.
    RakNet::RakPeer stranger;
    // A bare RakPeer has no manager behind it, so it connects at the transport level without the
    // exchange that makes a peer a player.
    ASSERT_TRUE(stranger.Startup(2, 0, 1));
    ASSERT_TRUE(stranger.Connect("127.0.0.1", port, ""));
    RakNet::Packet p;
    bool accepted = false;
    Pump({&server}, [&] {
        // The stranger is not among the pumped peers, so the condition itself has to drain its
        // packets. The flag stays set once the awaited packet has been seen, whatever follows it.
        while (stranger.Receive(p))
            accepted = accepted || p.data[0] == 14;
        return accepted;
    });
    ASSERT_TRUE(accepted);
    RakNet::BitStream request;
    ASSERT_TRUE(RakNet::WriteRPC(request, "__RPCRequestViewIDBatch", empty, false, 0));
    // The address comes from the packet received above, which is why p is declared outside the
    // condition.
    ASSERT_TRUE(stranger.Send(request, RakNet::RELIABLE_ORDERED, 0, p.systemAddress, false));
    Pump({&server}, [&] { return console.Contains("not a connected player"); });
    // The text differs from the unknown-name refusal earlier in this capture, so it shows that the
    // sender was turned away.
    EXPECT_TRUE(console.Contains("remote call from a peer that is not a connected player")) << console.Text();
}
}

namespace
{
TEST_F(NetworkSessionTest, APlayersObjectsAreDestroyedTogetherAndOnlyByThemselvesOnAClient)
{
    Peer server("server"), a("a"), b("b");
    const uint16_t port = StartServer(server);
    ASSERT_TRUE(Join(server, a, port));
    ASSERT_TRUE(Join(server, b, port));
    a.Enter();
    const NetworkViewID first = a.manager->AllocateViewID();
    const NetworkViewID second = a.manager->AllocateViewID();
    const int aFirst = a.MakeView(first)->GetGameObjectPtr()->GetInstanceID();
    const int aSecond = a.MakeView(second)->GetGameObjectPtr()->GetInstanceID();
    // The server gets a copy of the first object only and b a copy of the second only, so both
    // destroys have to travel for the test to pass.
    const int atServer = server.MakeView(first)->GetGameObjectPtr()->GetInstanceID();
    const int atB = b.MakeView(second)->GetGameObjectPtr()->GetInstanceID();
    const int sceneAtA = a.MakeView(SceneViewID(2))->GetGameObjectPtr()->GetInstanceID();

    // b may not clear a's objects from a client.
    b.Enter();
    {
        CapturedConsole console;
        b.manager->DestroyPlayerObjects(a.manager->GetPlayerID());
        // Checked without pumping: the refusal comes from b's own manager, and the 1 in the text
        // is a's player ID.
        EXPECT_TRUE(console.Contains("A client can only destroy his own player objects, 1 is a remote player"))
            << console.Text();
    }
    a.Enter();
    a.manager->DestroyPlayerObjects(a.manager->GetPlayerID());
    EXPECT_FALSE(Alive(aFirst));
    EXPECT_FALSE(Alive(aSecond));
    EXPECT_TRUE(Alive(sceneAtA)) << "the server's scene object is not a's";
    Pump({&server, &a, &b}, [&] { return !Alive(atServer) && !Alive(atB); });
    EXPECT_FALSE(Alive(atServer));
    EXPECT_FALSE(Alive(atB));

    CapturedConsole console;
    a.Enter();
    // The second request finds nothing left that belongs to a. The scene object still exists on a
    // but does not count, so the manager reports that nothing was deleted.
    a.manager->DestroyPlayerObjects(a.manager->GetPlayerID());
    EXPECT_TRUE(console.Contains("No objects for the given player ID were deleted 1")) << console.Text();
}
}
