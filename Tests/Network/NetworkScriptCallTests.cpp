/*
 * Checks on which peers a script call runs, how often, and which sender it reports there. All
 * peers live in one process and share a single recorder, installed by the fixture, so one list of
 * strings shows the whole spread of a call. Every peer involved makes its own view under the same
 * ID, and a test then sends from one of them and pumps. After the expected entries have arrived,
 * most tests pump a little longer so that an extra run would show up as well.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Runtime/Networking/NetworkScriptCalls.h"
#include "Tests/Common/CapturedConsole.h"
#include "Tests/Network/NetworkSessionSupport.h"

using namespace NetworkSession;

namespace
{
// Records each call as "peer:name:first int argument:sender".
class RecordingScriptCalls : public NetworkScriptCalls
{
public:
    // Shared by all peers in order of execution; tests clear it between steps so that sizes and
    // counts refer to one call.
    std::vector<std::string> calls;
    // One recorder serves every peer, so CurrentPeer supplies the name of the one running the
    // call.
    bool Invoke(NetworkView&, const std::string& name, RakNet::BitStream& args, const NetworkCallInfo& info) override
    {
        int32_t value = -1;
        // A call without an argument records -1.
        (void)args.ReadI32(value);
        calls.push_back(CurrentPeer() + ":" + name + ":" + std::to_string(value) + ":" + std::to_string(info.sender));
        return true;
    }
    // Compares the whole string, so a call that ran twice gives 2 and one with another sender
    // gives 0.
    int Count(const std::string& call) const
    {
        int n = 0;
        for (const std::string& c : calls)
            n += c == call ? 1 : 0;
        return n;
    }
};

// Puts the recorder in the script call slot for the length of each test and makes "Hit" a known
// call name.
class NetworkScriptCallTest : public NetworkSessionTest
{
protected:
    RecordingScriptCalls recorder;

    void SetUp() override
    {
        NetworkSessionTest::SetUp();
        RegisterScriptRPCName("Hit");
        GetNetworkScriptCallsSlot().Install(&recorder);
    }
    void TearDown() override
    {
        // The slot holds a pointer to a member of this fixture, so it must be emptied before the
        // fixture is destroyed.
        GetNetworkScriptCallsSlot().Uninstall(&recorder);
        NetworkSessionTest::TearDown();
    }
    static RakNet::BitStream Args(int32_t value)
    {
        RakNet::BitStream args;
        args.WriteI32(value);
        return args;
    }
};

TEST_F(NetworkScriptCallTest, ACallToAllRunsOnceOnEveryPeer)
{
    Peer server("server"), a("a"), b("b");
    const uint16_t port = StartServer(server);
    ASSERT_TRUE(Join(server, a, port));
    ASSERT_TRUE(Join(server, b, port));
    NetworkView* atServer = server.MakeView(SceneViewID(9));
    NetworkView* atA = a.MakeView(SceneViewID(9));
    b.MakeView(SceneViewID(9));

    a.Enter();
    a.manager->SendScriptRPC(*atA, "Hit", 2, Args(7));
    // Checked before any pumping, so this entry can only come from the local run.
    EXPECT_EQ(1, recorder.Count("a:Hit:7:1")) << "runs at once on the caller";
    Pump({&server, &a, &b}, [&] { return recorder.calls.size() == 3; });
    // Three entries end the wait above; the extra time would reveal a fourth, such as the call
    // being echoed back to a.
    PumpFor({&server, &a, &b}, 20);
    EXPECT_EQ(1, recorder.Count("a:Hit:7:1"));
    EXPECT_EQ(1, recorder.Count("server:Hit:7:1"));
    // The server sees player 1 as sender, but b sees 0 because the call reached it from the
    // server.
    EXPECT_EQ(1, recorder.Count("b:Hit:7:0")) << "the server passes it on";
    EXPECT_EQ(3u, recorder.calls.size());

    // To the server alone.
    recorder.calls.clear();
    a.Enter();
    a.manager->SendScriptRPC(*atA, "Hit", 0, Args(8));
    Pump({&server, &a, &b}, [&] { return !recorder.calls.empty(); });
    PumpFor({&server, &a, &b}, 20);
    // Comparing the whole list also proves that neither a, the caller, nor b ran it.
    EXPECT_EQ((std::vector<std::string>{"server:Hit:8:1"}), recorder.calls);

    // The server's call to the others does not run on the server.
    recorder.calls.clear();
    server.Enter();
    server.manager->SendScriptRPC(*atServer, "Hit", 1, Args(9));
    Pump({&server, &a, &b}, [&] { return recorder.calls.size() == 2; });
    PumpFor({&server, &a, &b}, 20);
    EXPECT_EQ(1, recorder.Count("a:Hit:9:0"));
    EXPECT_EQ(1, recorder.Count("b:Hit:9:0"));
    EXPECT_EQ(2u, recorder.calls.size());
}

TEST_F(NetworkScriptCallTest, ATargetedCallTravelsThroughTheServerToOnePlayer)
{
    Peer server("server"), a("a"), b("b");
    const uint16_t port = StartServer(server);
    ASSERT_TRUE(Join(server, a, port));
    ASSERT_TRUE(Join(server, b, port));
    server.MakeView(SceneViewID(9));
    NetworkView* atA = a.MakeView(SceneViewID(9));
    b.MakeView(SceneViewID(9));
    a.Enter();
    // a is linked only to the server, so the call goes there first. The server has the view too
    // but must pass the call on without running it.
    a.manager->SendScriptRPCToPlayer(*atA, "Hit", b.manager->GetPlayerID(), Args(4));
    Pump({&server, &a, &b}, [&] { return !recorder.calls.empty(); });
    PumpFor({&server, &a, &b}, 20);
    EXPECT_EQ((std::vector<std::string>{"b:Hit:4:0"}), recorder.calls);
}

TEST_F(NetworkScriptCallTest, BufferedCallsReachLaterPlayersUntilRemoved)
{
    Peer server("server"), a("a"), late("late"), later("later");
    const uint16_t port = StartServer(server);
    ASSERT_TRUE(Join(server, a, port));
    server.MakeView(SceneViewID(9));
    NetworkView* atA = a.MakeView(SceneViewID(9));
    // Both latecomers have their view before they join, so a replayed call finds its target on
    // arrival.
    late.MakeView(SceneViewID(9));
    later.MakeView(SceneViewID(9));
    a.Enter();
    a.manager->SendScriptRPC(*atA, "Hit", 6, Args(5));
    // late may join only after the server has stored the call; otherwise it could receive it as an
    // ordinary live call.
    Pump({&server, &a}, [&] { return server.manager->GetBufferedRPCCount() == 1; });
    ASSERT_TRUE(Join(server, late, port));
    Pump({&server, &a, &late}, [&] { return recorder.Count("late:Hit:5:0") == 1; });
    // The sender is 0 although a made the call, as the replay comes from the server.
    EXPECT_EQ(1, recorder.Count("late:Hit:5:0"));

    server.Enter();
    // The one stored call, made by player 1 on scene view 9, must fall under these arguments,
    // which leaves the buffer empty.
    server.manager->RemoveRPCs(-1, NetworkViewID(), 0xFFFFFFFFu);
    EXPECT_EQ(0u, server.manager->GetBufferedRPCCount());
    ASSERT_TRUE(Join(server, later, port));
    // A replay that must not happen gives no condition to wait for, so the peers run for a fixed
    // time instead.
    PumpFor({&server, &a, &late, &later}, 30);
    EXPECT_EQ(0, recorder.Count("later:Hit:5:0"));
}

TEST_F(NetworkScriptCallTest, CallsUnderUnknownNamesOrWithoutAHeaderAreRefused)
{
    Peer server("server"), a("a");
    const uint16_t port = StartServer(server);
    ASSERT_TRUE(Join(server, a, port));
    server.MakeView(SceneViewID(9));
    RakNet::BitStream empty;
    a.Enter();
    CapturedConsole console;
    // An unknown name is refused alone; a call without its header does not
    // parse, so its sender is dropped after it.
    ASSERT_TRUE(a.manager->SendRPC("Unmarked", Args(1), a.manager->GetServerAddress(), false, true));
    ASSERT_TRUE(a.manager->SendRPC("Hit", empty, a.manager->GetServerAddress(), false, true));
    // Waits for both refusals and also for a to notice that it has been cut off, which the later
    // checks rely on.
    Pump({&server, &a}, [&] { return console.Count("Refused") >= 2 && !a.manager->IsClient(); });
    EXPECT_TRUE(console.Contains("Refused remote call 'Hit' from 127.0.0.1")) << console.Text();
    EXPECT_TRUE(console.Contains("truncated call header")) << console.Text();
    EXPECT_TRUE(console.Contains("unknown remote call 'Unmarked'")) << console.Text();
    EXPECT_TRUE(console.Contains("Dropped the connection to 127.0.0.1")) << console.Text();
    EXPECT_FALSE(a.manager->IsClient());
    EXPECT_TRUE(server.manager->GetPlayers().empty());
    EXPECT_TRUE(recorder.calls.empty());
}
}

namespace
{
// A call must name its view: from a view whose ID the compact form cannot
// carry it is refused whole, as no peer could tell which view it is for.
TEST_F(NetworkScriptCallTest, ACallFromAViewWhoseIDCannotBeSentIsRefusedWhole)
{
    Peer server("server"), a("a");
    const uint16_t port = StartServer(server);
    ASSERT_TRUE(Join(server, a, port));
    NetworkViewID far = SceneViewID(9);
    // One above the largest prefix the compact form can hold, the smallest value that must be
    // refused.
    far.levelPrefix = kMaxViewIDLevelPrefix + 1;
    // Both peers hold the view, so a missing view cannot be the reason the call does not run.
    NetworkView* atServer = server.MakeView(far);
    NetworkView* atA = a.MakeView(far);
    struct Case
    {
        Peer* from;
        NetworkView* view;
        bool targeted;
    };
    // Client and server, each sending once to everyone and once to a single player.
    const Case cases[] = {{&a, atA, false}, {&server, atServer, false}, {&a, atA, true}, {&server, atServer, true}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.from->name + (c.targeted ? " targeted" : " all"));
        c.from->Enter();
        CapturedConsole console;
        // A targeted call goes to the other side: a addresses player 0, the server, and the server
        // addresses player 1, which is a.
        if (c.targeted)
            c.from->manager->SendScriptRPCToPlayer(*c.view, "Hit", c.from == &a ? 0 : 1, Args(7));
        else
            c.from->manager->SendScriptRPC(*c.view, "Hit", 2, Args(7));
        PumpFor({&server, &a}, 30);
        // In the untargeted cases this covers the sender too, which would otherwise have run the
        // call at once.
        EXPECT_TRUE(recorder.calls.empty());
        EXPECT_TRUE(console.Contains("Can't send RPC function 'Hit' because the view ID")) << console.Text();
        // One message per call, even where the call would have gone to several places.
        EXPECT_EQ(1, console.Count("Can't send RPC function")) << console.Text();
    }
}
}
