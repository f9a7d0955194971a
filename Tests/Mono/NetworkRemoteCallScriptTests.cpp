/*
 * Sends remote calls, a network instantiation and observed script state between a server and a
 * client in one process, and compares what the scripts recorded with an expected event string.
 * Both peers share the process, so a test enters a peer before acting as it, then pumps both until
 * the awaited event shows up. The event log is common to both peers, and a prefix such as
 * "client:" tells whose copy ran. Refused calls are checked twice: by the logged message and by an
 * event log that stays empty.
 */
#include <gtest/gtest.h>

#include <string>

#include "Runtime/Core/Managers/ManagerContext.h"
#include "Runtime/Mono/Interop/ScriptingObjects.h"
#include "Runtime/Scene/Lifecycle/AddComponent.h"
#include "Runtime/Scene/Lifecycle/DestroyObject.h"
#include "Tests/Mono/MonoTestSupport.h"
#include "Tests/Network/NetworkSessionSupport.h"

namespace network_remote_call_script_tests
{
using namespace MonoTest;
using NetworkSession::Peer;
using NetworkSession::Pump;
using NetworkSession::PumpFor;
using NetworkSession::SceneViewID;

// Two peers in one process, each with a copy of one scene view whose game
// object carries Tests/Mono/Scripts/RemoteCalls.cs's target.
class NetworkRemoteCallScriptTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(LaunchPlayerWithTestScripts());
        // Saved before the first Enter, so that TearDown can put back the manager that was in the
        // context before the peers.
        previous = GetManagerFromContext(kNetworkManagerIndex);
        server.reset(new Peer("server"));
        client.reset(new Peer("client"));
        server->Enter();
        ASSERT_EQ(0, server->manager->InitializeServer(4, 0, false));
        // Both copies get the same scene view ID, 4, which is how a call sent from one peer's view
        // finds its counterpart on the other.
        atServer = MakeTarget(*server);
        atClient = MakeTarget(*client);
        client->Enter();
        // The client asks the server which port it bound, so the test depends on no fixed port
        // number.
        ASSERT_EQ(0, client->manager->Connect("127.0.0.1", server->manager->GetBoundPort(), 0, ""));
        Pump({server.get(), client.get()}, [&] { return client->manager->IsClient(); });
        ASSERT_TRUE(client->manager->IsClient());
        // Whatever was recorded while connecting is dropped; the tests compare the whole log, not
        // a part of it.
        ClearRecordedEvents();
    }

    void TearDown() override
    {
        client.reset();
        server.reset();
        SetManagerInContext(kNetworkManagerIndex, previous);
    }

    NetworkView* MakeTarget(Peer& peer)
    {
        NetworkView* view = peer.MakeView(SceneViewID(4));
        // The object carries its peer's name, the same "server" or "client" that starts the
        // expected events.
        view->GetGameObjectPtr()->SetName(peer.name.c_str());
        EXPECT_NE(nullptr, AddScript(*view->GetGameObjectPtr(), "RemoteCallTarget"));
        return view;
    }

    // Calls a probe of RemoteCallProbes from `peer` with the view and ints.
    void Send(Peer& peer, NetworkView* view, const char* probe, std::initializer_list<int> ints = {})
    {
        // The probe acts as whichever peer was entered last, so entering comes before the call.
        // The view is the first argument and the ints follow in order.
        peer.Enter();
        ScriptingInvocation invocation;
        invocation.AddObject(ObjectToScriptingObject(view));
        for (int i : ints)
            invocation.AddInt(i);
        CallProbe("RemoteCallProbes", probe, invocation);
    }

    // Keeps both peers running after the awaited event, so that a duplicate or a call on the wrong
    // peer has time to show in the log.
    void Settle() { PumpFor({server.get(), client.get()}, 40); }

    GameManager* previous = nullptr;
    std::unique_ptr<Peer> server, client;
    // Made through the peers' MakeView; the fixture does not destroy them itself.
    NetworkView* atServer = nullptr;
    NetworkView* atClient = nullptr;
    CapturedConsole console;
};

TEST_F(NetworkRemoteCallScriptTest, ACallToAllRunsOnceOnEachPeerWithItsMessageInfo)
{
    // The first int, 2, sends to both peers; 7 and 3 come back in the event as the number and the
    // string's length. The last field is the sender's player ID: 1 for the client, 0 for the
    // server.
    Send(*client, atClient, "SendHit", {2, 7, 3});
    // Waiting for a log that is not empty would stop too early, as the client's own event comes
    // first.
    Pump({server.get(), client.get()}, [&] { return RecordedEvents().find("server:") != std::string::npos; });
    Settle();
    EXPECT_EQ("client:Hit:7:3:1,server:Hit:7:3:1", RecordedEvents()) << console.Text();
}

TEST_F(NetworkRemoteCallScriptTest, ArraysBoolsAndFloatsArrive)
{
    Send(*server, atServer, "SendPoints");
    Pump({server.get(), client.get()}, [&] { return !RecordedEvents().empty(); });
    Settle();
    EXPECT_EQ("client:Points:2:5:True:2.5", RecordedEvents()) << console.Text();
}

TEST_F(NetworkRemoteCallScriptTest, StringsUpTo4095BytesPassAndLongerOnesFailTheCall)
{
    // With 1 as the first int the sender's own copy does not run, so only the client records an
    // event.
    Send(*server, atServer, "SendHit", {1, 1, 4095});
    Pump({server.get(), client.get()}, [&] { return !RecordedEvents().empty(); });
    Settle();
    EXPECT_EQ("client:Hit:1:4095:0", RecordedEvents()) << console.Text();
    EXPECT_FALSE(console.Contains("Strings sent via RPC calls may not be larger than 4096 UTF8 characters"));

    ClearRecordedEvents();
    // One byte more is refused. The first int is 2 here, so an empty log also shows that the
    // server's own copy did not run.
    Send(*server, atServer, "SendHit", {2, 1, 4096});
    Settle();
    EXPECT_TRUE(console.Contains("Strings sent via RPC calls may not be larger than 4096 UTF8 characters"));
    EXPECT_EQ("", RecordedEvents()) << "the call fails whole, here too";
}

TEST_F(NetworkRemoteCallScriptTest, CallsThatDoNotFitTheDeclarationAreRefused)
{
    struct Case
    {
        const char* probe;
        const char* logged;
    };
    const Case cases[] = {
        {"SendNames", "Sending RPC failed because 'Names' parameter 0 (String[]) is not supported."},
        {"SendUnmarked", "RPC call failed because the function 'Unmarked' in 'RemoteCallTarget' does not have the RPC "
                         "attribute."},
        {"SendWrongType", "Sending RPC failed because 'Hit' parameter 0 didn't match the RPC declaration. Expected "
                          "'Int32' but got 'Single'"},
        {"SendTooFew", "Sending RPC 'Hit' failed because the number of supplied parameters doesn't match the rpc "
                       "declaration. Expected 3 but got 1 parameters."},
    };
    for (const Case& c : cases)
    {
        // A console per case, so a message logged by an earlier case cannot satisfy a later one.
        // The event log is not cleared between cases: an event that slips through fails the
        // following cases too.
        CapturedConsole caseConsole;
        Send(*client, atClient, c.probe);
        Settle();
        EXPECT_TRUE(caseConsole.Contains(c.logged)) << c.probe << ": " << caseConsole.Text();
        EXPECT_EQ("", RecordedEvents()) << c.probe;
    }
}

// A view ID argument is sent in the compact form: one it cannot carry fails
// the call whole, where leaving it out had the receiver read the next bits.
TEST_F(NetworkRemoteCallScriptTest, AViewIDArgumentTheCompactFormCannotCarryFailsTheCall)
{
    NetworkViewID far = SceneViewID(5);
    // One above the largest prefix the compact form holds; the scene ID itself is as ordinary as
    // the 6 below.
    far.levelPrefix = kMaxViewIDLevelPrefix + 1;
    NetworkView* sendable = server->MakeView(SceneViewID(6));
    NetworkView* unsendable = server->MakeView(far);
    // The sendable view goes first and shows that the probe works, so the refusal of the second
    // comes down to its prefix. Both views exist only on the server: the client's event shows the
    // ID, not an object.
    for (NetworkView* target : {sendable, unsendable})
    {
        ClearRecordedEvents();
        CapturedConsole caseConsole;
        server->Enter();
        ScriptingInvocation invocation;
        invocation.AddObject(ObjectToScriptingObject(atServer));
        invocation.AddObject(ObjectToScriptingObject(target));
        CallProbe("RemoteCallProbes", "SendAim", invocation);
        Settle();
        if (target == sendable)
        {
            EXPECT_EQ("client:Aim:SceneID: 6 Level Prefix: 0", RecordedEvents()) << caseConsole.Text();
            continue;
        }
        EXPECT_TRUE(caseConsole.Contains("Sending RPC failed because 'Aim' parameter 0 (NetworkViewID) cannot be sent."))
            << caseConsole.Text();
        EXPECT_EQ("", RecordedEvents());
    }
}

// A bool array crosses as a byte per element; any byte but 0 arrives as true,
// never as a bool that is neither true nor false.
TEST_F(NetworkRemoteCallScriptTest, BoolArrayBytesArriveAsTrueOrFalse)
{
    // Written by hand so that a byte of 2 can be sent as a bool. The order is what the receiver
    // reads: view ID, three bits for the receivers, element count, then the bytes.
    RakNet::BitStream payload;
    ASSERT_TRUE(WriteCompactViewID(payload, SceneViewID(4)));
    payload.WriteBitsValue(1, 3); // to the others: the server runs it
    payload.WriteI32(3);
    const unsigned char bytes[] = {2, 0, 1};
    payload.WriteBytes(bytes, sizeof(bytes));
    client->Enter();
    ASSERT_TRUE(client->manager->SendRPC("Flags", payload, client->manager->GetServerAddress(), false, true));
    Pump({server.get(), client.get()}, [&] { return !RecordedEvents().empty(); });
    // Bytes 2, 0, 1 arrive as True, False, True. Each pair shows an element beside its opposite,
    // so a bool holding a raw 2 could not pass unnoticed.
    EXPECT_EQ("server:Flags:True/False:False/True:True/False", RecordedEvents()) << console.Text();
}

TEST_F(NetworkRemoteCallScriptTest, ATargetedCallRunsOnlyOnTheTarget)
{
    Send(*server, atServer, "SendHitTo", {client->manager->GetPlayerID(), 5});
    Pump({server.get(), client.get()}, [&] { return !RecordedEvents().empty(); });
    Settle();
    EXPECT_EQ("client:Hit:5:2:0", RecordedEvents()) << console.Text();
}

TEST_F(NetworkRemoteCallScriptTest, ScriptsOfANetworkInstantiatedObjectHearOfItOnEveryPeer)
{
    server->Enter();
    Orvix::GameObject* prefab = NewGameObject("prefab");
    ASSERT_NE(nullptr, AddComponent(*prefab, ClassID_NetworkView, nullptr));
    ASSERT_NE(nullptr, AddScript(*prefab, "InstantiatedProbe"));
    // Both managers map the same key to the one prefab, so the server can resolve what the client
    // instantiates.
    for (Peer* peer : {server.get(), client.get()})
    {
        NetworkPrefabEntry entry;
        entry.first.data[0] = 7;
        entry.second = prefab;
        peer->manager->GetAssetToPrefab().push_back(entry);
        peer->manager->OnCreatedOrLoaded(kAwakeDefault);
    }
    client->Enter();
    Object* copy = client->manager->Instantiate(*prefab, Vector3f(0.0f, 1.0f, 0.0f), Quaternionf::identity(), 0);
    ASSERT_NE(nullptr, copy);
    client->objects.push_back(copy->GetInstanceID());
    // The instantiating peer's script is told during the call, before any pumping.
    EXPECT_EQ("OnNetworkInstantiate:1:True", RecordedEvents());
    // One event is 27 characters long, so a length above 30 means that the second has been
    // recorded.
    Pump({server.get(), client.get()}, [&] { return RecordedEvents().size() > 30; });
    EXPECT_EQ("OnNetworkInstantiate:1:True,OnNetworkInstantiate:1:True", RecordedEvents()) << console.Text();
    // No network manager is in the context while the prefab and its view are destroyed; TearDown
    // restores the earlier one.
    SetManagerInContext(kNetworkManagerIndex, nullptr);
    DestroyGameObjectHierarchy(*prefab);
}

// Each peer's view observes a StateCarrier (Tests/Mono/Scripts/StateStreams.cs).
TEST_F(NetworkRemoteCallScriptTest, AnObservedScriptCarriesItsValuesThroughTheStreamAndAKeptStreamRaises)
{
    // The views' first Transform state may still be on its way: it lands
    // first, or the client's carrier would read it as its own.
    Settle();
    // Both ends must observe their own carrier: the server's is written to the stream and the
    // client's reads from it.
    for (Peer* peer : {server.get(), client.get()})
    {
        NetworkView* view = peer == server.get() ? atServer : atClient;
        peer->Enter();
        Orvix::Component* carrier = AddScript(*view->GetGameObjectPtr(), "StateCarrier");
        ASSERT_NE(nullptr, carrier);
        view->SetObserved(carrier);
    }
    // Changes only the server's carrier, so a new count can reach the client through the stream
    // alone.
    auto fill = [&](int count) {
        server->Enter();
        ScriptingInvocation invocation;
        invocation.AddObject(ObjectToScriptingObject(atServer));
        invocation.AddInt(count);
        CallProbe("StateStreamProbes", "Fill", invocation);
    };
    fill(123456);
    Pump({server.get(), client.get()}, [&] { return !RecordedEvents().empty(); });
    Settle();
    // The character crosses as its low byte; the player as its ID.
    EXPECT_EQ("client:read:True:65:-7:123456:2.5:3:0.5:1:True:h\xc3\xa9llo:from 0", RecordedEvents()) << console.Text();

    ClearRecordedEvents();
    Settle();
    EXPECT_EQ("", RecordedEvents()) << "unchanged values send nothing";
    // A further change still arrives, so the silence before it came from unchanged values and not
    // from a stalled stream.
    fill(9);
    Pump({server.get(), client.get()}, [&] { return !RecordedEvents().empty(); });
    EXPECT_EQ("client:read:True:65:-7:9:2.5:3:0.5:1:True:h\xc3\xa9llo:from 0", RecordedEvents()) << console.Text();

    // Five uses of the kept stream, and each must report CHECK_PTR instead of a value.
    EXPECT_EQ("CHECK_PTR;CHECK_PTR;CHECK_PTR;CHECK_PTR;CHECK_PTR;", CallStringProbe("StateStreamProbes", "UseKept"));
}
}
