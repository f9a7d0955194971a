#include <gtest/gtest.h>

#include "Runtime/Core/Math/Quaternion.h"
#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/Networking/StatePacker.h"
#include "Runtime/Scene/Transform/Transform.h"
#include "Tests/Common/CapturedConsole.h"
#include "Tests/Network/NetworkSessionSupport.h"

using namespace NetworkSession;

namespace
{
// One prefab, a game object with a view, registered under one GUID with
// every peer.
class NetworkInstantiateTest : public NetworkSessionTest
{
protected:
    Orvix::GameObject* prefab = nullptr;

    void SetUp() override
    {
        NetworkSessionTest::SetUp();
        SetManagerInContext(kNetworkManagerIndex, nullptr);
        prefab = CreateGameObject("prefab", "Transform", "NetworkView", nullptr);
    }
    void TearDown() override
    {
        SetManagerInContext(kNetworkManagerIndex, nullptr);
        DestroyGameObjectHierarchy(*prefab);
        NetworkSessionTest::TearDown();
    }
    void Register(Peer& peer)
    {
        NetworkPrefabEntry entry;
        entry.first.data[0] = 1;
        entry.first.data[3] = 4;
        entry.second = prefab;
        peer.manager->GetAssetToPrefab().push_back(entry);
        peer.manager->OnCreatedOrLoaded(kAwakeDefault);
    }
    // Both registered, the client joined to the serving peer.
    bool ServeOne(Peer& server, Peer& client)
    {
        Register(server);
        Register(client);
        return Join(server, client, StartServer(server));
    }
    // The prefab instantiated at the origin by the server's only client,
    // once the server buffered the call; null when it was not made.
    Orvix::GameObject* MadeAndBuffered(Peer& server, Peer& client)
    {
        client.Enter();
        Orvix::GameObject* made = ObjectCast<Orvix::GameObject>(
            client.manager->Instantiate(*prefab, Vector3f(0.0f, 0.0f, 0.0f), Quaternionf::identity(), 0));
        if (made == nullptr)
            return nullptr;
        client.objects.push_back(made->GetInstanceID());
        Pump({&server, &client}, [&] { return server.manager->GetBufferedRPCCount() == 1; });
        return made;
    }
    // All three registered, `first` joined to the serving peer; the port.
    uint16_t ServeFirstOfTwo(Peer& server, Peer& first, Peer& late)
    {
        Register(server);
        Register(first);
        Register(late);
        const uint16_t port = StartServer(server);
        return Join(server, first, port) ? port : 0;
    }
    // The copy of the view a player joining later gets from the buffer.
    NetworkView* LateCopy(Peer& server, Peer& first, Peer& late, uint16_t port, const NetworkViewID& id)
    {
        if (!Join(server, late, port))
            return nullptr;
        NetworkView* atLate = nullptr;
        Pump({&server, &first, &late}, [&] { return (atLate = CopyAt(late, id)) != nullptr; });
        return atLate;
    }
    // The copy this peer holds of the view, remembered for clean-up.
    NetworkView* CopyAt(Peer& peer, const NetworkViewID& id)
    {
        peer.Enter();
        CapturedConsole quiet;
        NetworkView* view = peer.manager->ViewIDToNetworkView(id);
        if (view != nullptr && view->GetGameObjectPtr() != prefab)
            peer.objects.push_back(view->GetGameObjectPtr()->GetInstanceID());
        return view;
    }
};

// The instantiation call of the fixture's prefab (GUID 1, 0, 0, 4) for the
// given view IDs.
RakNet::BitStream InstantiateCall(const std::vector<NetworkViewID>& ids)
{
    RakNet::BitStream payload;
    StatePacker packer(payload, false);
    int32_t values[] = {0, 1, 0, 0, 4};
    for (int32_t& v : values)
        packer.SerializeInt(v);
    unsigned char whole = 255;
    packer.SerializeChar(whole);
    Vector3f p(0.0f, 0.0f, 0.0f);
    Quaternionf q = Quaternionf::identity();
    packer.SerializeVector3(p, 0.0f);
    packer.SerializeQuaternion(q, 0.0f);
    int32_t count = static_cast<int32_t>(ids.size());
    packer.SerializeInt(count);
    for (NetworkViewID id : ids)
        packer.SerializeViewID(id);
    return payload;
}

TEST_F(NetworkInstantiateTest, ACopyAppearsOnEveryPeerAndLaterPlayersGetItFromTheBuffer)
{
    Peer server("server"), a("a"), late("late");
    const uint16_t port = ServeFirstOfTwo(server, a, late);
    ASSERT_NE(0, port);

    a.Enter();
    Object* made = a.manager->Instantiate(*prefab, Vector3f(1.0f, 2.0f, 3.0f), Quaternionf::identity(), 0);
    Orvix::GameObject* mine = ObjectCast<Orvix::GameObject>(made);
    ASSERT_NE(nullptr, mine);
    a.objects.push_back(mine->GetInstanceID());
    NetworkView* view = ObjectCast<NetworkView>(mine->QueryComponentByType(ClassID_NetworkView));
    ASSERT_NE(nullptr, view);
    const NetworkViewID id = view->GetViewID();
    EXPECT_EQ(a.manager->GetPlayerID(), server.manager->GetViewIDOwner(id));
    EXPECT_EQ(a.manager->GetOwnAddress(), view->GetOwnerAddress());
    EXPECT_EQ(Vector3f(1.0f, 2.0f, 3.0f), mine->GetTransform().GetPosition());

    Pump({&server, &a}, [&] { return server.manager->GetBufferedRPCCount() == 1; });
    NetworkView* atServer = CopyAt(server, id);
    ASSERT_NE(nullptr, atServer);
    EXPECT_EQ(Vector3f(1.0f, 2.0f, 3.0f), atServer->GetGameObjectPtr()->GetTransform().GetPosition());
    EXPECT_EQ(server.manager->GetAddressOfPlayer(a.manager->GetPlayerID()), atServer->GetOwnerAddress());

    NetworkView* atLate = LateCopy(server, a, late, port, id);
    ASSERT_NE(nullptr, atLate);
    EXPECT_EQ(Vector3f(1.0f, 2.0f, 3.0f), atLate->GetGameObjectPtr()->GetTransform().GetPosition());
}

// A copy's views are in the group the call named, on the instantiating peer,
// on the server and on a later player, so that switching the group off for a
// player stops their state too.
TEST_F(NetworkInstantiateTest, EveryCopysViewsAreInTheGroupOfTheCall)
{
    Peer server("server"), a("a"), late("late");
    const uint16_t port = ServeFirstOfTwo(server, a, late);
    ASSERT_NE(0, port);

    a.Enter();
    Orvix::GameObject* mine = ObjectCast<Orvix::GameObject>(
        a.manager->Instantiate(*prefab, Vector3f(0.0f, 0.0f, 0.0f), Quaternionf::identity(), 7));
    ASSERT_NE(nullptr, mine);
    a.objects.push_back(mine->GetInstanceID());
    NetworkView* view = ObjectCast<NetworkView>(mine->QueryComponentByType(ClassID_NetworkView));
    ASSERT_NE(nullptr, view);
    EXPECT_EQ(7, view->GetGroup());
    const NetworkViewID id = view->GetViewID();

    NetworkView* atServer = nullptr;
    Pump({&server, &a}, [&] { return (atServer = CopyAt(server, id)) != nullptr; });
    ASSERT_NE(nullptr, atServer);
    EXPECT_EQ(7, atServer->GetGroup());
    NetworkView* atLate = LateCopy(server, a, late, port, id);
    ASSERT_NE(nullptr, atLate);
    EXPECT_EQ(7, atLate->GetGroup());
}

TEST_F(NetworkInstantiateTest, ClientsCannotChooseOtherPlayersIDsNorRemoveOthersCalls)
{
    Peer server("server"), a("a"), b("b");
    Register(server);
    Register(a);
    Register(b);
    const uint16_t port = StartServer(server);
    ASSERT_TRUE(Join(server, a, port));
    ASSERT_TRUE(Join(server, b, port));

    // b names the server's first ID for its copy.
    NetworkViewID serverID;
    serverID.id = 1;
    const RakNet::BitStream payload = InstantiateCall({serverID});
    {
        b.Enter();
        CapturedConsole console;
        ASSERT_TRUE(b.manager->SendRPC("__RPCNetworkInstantiate", payload, b.manager->GetServerAddress(), false, true));
        Pump({&server, &b}, [&] { return console.Contains("was refused"); });
        EXPECT_TRUE(console.Contains("view ID AllocatedID: 1 does not belong to player 2")) << console.Text();
        EXPECT_EQ(0u, server.manager->GetBufferedRPCCount());
    }

    server.Enter();
    Object* serverCopy = server.manager->Instantiate(*prefab, Vector3f(0.0f, 0.0f, 0.0f), Quaternionf::identity(), 0);
    ASSERT_NE(nullptr, serverCopy);
    server.objects.push_back(serverCopy->GetInstanceID());
    a.Enter();
    Object* aCopy = a.manager->Instantiate(*prefab, Vector3f(0.0f, 0.0f, 0.0f), Quaternionf::identity(), 0);
    ASSERT_NE(nullptr, aCopy);
    a.objects.push_back(aCopy->GetInstanceID());
    Pump({&server, &a, &b}, [&] { return server.manager->GetBufferedRPCCount() == 2; });
    ASSERT_EQ(2u, server.manager->GetBufferedRPCCount());

    // b asks to remove everything: it holds nothing, so nothing goes.
    b.Enter();
    b.manager->RemoveRPCs(-1, NetworkViewID(), 0xFFFFFFFFu);
    PumpFor({&server, &a, &b}, 30);
    EXPECT_EQ(2u, server.manager->GetBufferedRPCCount());
    // a naming the server's calls is refused and keeps its own.
    {
        a.Enter();
        CapturedConsole console;
        a.manager->RemoveRPCs(server.manager->GetPlayerID(), NetworkViewID(), 0xFFFFFFFFu);
        Pump({&server, &a, &b}, [&] { return console.Contains("removal of another player's buffered calls"); });
        EXPECT_TRUE(console.Contains("removal of another player's buffered calls")) << console.Text();
        EXPECT_EQ(2u, server.manager->GetBufferedRPCCount());
    }
    // a's request removes a's call alone.
    a.Enter();
    a.manager->RemoveRPCs(-1, NetworkViewID(), 0xFFFFFFFFu);
    Pump({&server, &a, &b}, [&] { return server.manager->GetBufferedRPCCount() == 1; });
    EXPECT_EQ(1u, server.manager->GetBufferedRPCCount());
    // The server itself may empty the buffer.
    server.Enter();
    server.manager->RemoveRPCs(-1, NetworkViewID(), 0xFFFFFFFFu);
    EXPECT_EQ(0u, server.manager->GetBufferedRPCCount());

    // Clean-up of the copies the others made.
    std::vector<NetworkViewID> ids;
    for (Object* copy : {serverCopy, aCopy})
        ids.push_back(ObjectCast<NetworkView>(ObjectCast<Orvix::GameObject>(copy)->QueryComponentByType(
                                                     ClassID_NetworkView))
                          ->GetViewID());
    for (Peer* p : {&server, &a, &b})
    {
        for (const NetworkViewID& id : ids)
            CopyAt(*p, id);
    }
}
}

namespace
{
// Every other peer refuses an instantiation outside groups 0 to 31, so the
// instantiating peer makes no copy of its own either.
TEST_F(NetworkInstantiateTest, AGroupOutsideTheThirtyTwoIsRefusedBeforeAnythingIsMade)
{
    Peer server("server"), a("a");
    ASSERT_TRUE(ServeOne(server, a));
    for (Peer* peer : {&server, &a})
    {
        for (int group : {32, -1})
        {
            SCOPED_TRACE(peer->name + " " + std::to_string(group));
            peer->Enter();
            CapturedConsole console;
            Object* made = peer->manager->Instantiate(*prefab, Vector3f(1.0f, 0.0f, 0.0f), Quaternionf::identity(), group);
            if (made != nullptr)
                peer->objects.push_back(made->GetInstanceID());
            EXPECT_EQ(nullptr, made);
            EXPECT_TRUE(console.Contains("Groups must be between 0 and 31.")) << console.Text();
        }
    }
    PumpFor({&server, &a}, 50);
    EXPECT_EQ(0u, server.manager->GetBufferedRPCCount());
}
}

namespace
{
// Without its ID the peers would read the destroy or remove command from the
// fields after it, so a view ID the compact form cannot carry sends nothing.
TEST_F(NetworkInstantiateTest, AViewIDTheCompactFormCannotCarryIsNotSentToDestroyOrRemove)
{
    Peer server("server"), a("a");
    ASSERT_TRUE(ServeOne(server, a));
    Orvix::GameObject* made = MadeAndBuffered(server, a);
    ASSERT_NE(nullptr, made);
    ASSERT_EQ(1u, server.manager->GetBufferedRPCCount());
    const NetworkViewID madeID = ObjectCast<NetworkView>(made->QueryComponentByType(ClassID_NetworkView))->GetViewID();

    NetworkViewID tooLarge;
    tooLarge.id = kMaxAllocatedViewID + 1;
    const std::string refusedDestroy = "Couldn't destroy object because the view ID " + tooLarge.ToString() +
                                       " cannot be sent.";
    const std::string refusedRemove =
        "Can't send remove RPCs command because the view ID " + tooLarge.ToString() + " cannot be sent.";
    for (Peer* peer : {&server, &a})
    {
        SCOPED_TRACE(peer->name);
        NetworkView* view = peer->MakeView(tooLarge);
        const int kept = view->GetGameObjectPtr()->GetInstanceID();
        CapturedConsole console;
        peer->manager->Destroy(tooLarge);
        EXPECT_TRUE(console.Contains(refusedDestroy.c_str()))
            << console.Text();
        EXPECT_NE(nullptr, ObjectCast<Orvix::GameObject>(Object::IDToPointer(kept)));
    }
    {
        a.Enter();
        CapturedConsole console;
        a.manager->RemoveRPCs(-1, tooLarge, 0xFFFFFFFFu);
        EXPECT_TRUE(console.Contains(refusedRemove.c_str()))
            << console.Text();
    }
    PumpFor({&server, &a}, 50);
    EXPECT_EQ(1u, server.manager->GetBufferedRPCCount());
    CopyAt(server, madeID);
}
}

namespace
{
// A call replayed, or naming one ID for two views, would leave two objects
// under one view ID on every peer: the server refuses it, and the sender's
// fresh IDs still instantiate.
TEST_F(NetworkInstantiateTest, AServerRefusesAnInstantiationOfViewIDsInUse)
{
    Orvix::GameObject* child = CreateGameObject("prefab child", "Transform", "NetworkView", nullptr);
    child->GetTransform().SetParent(&prefab->GetTransform());
    Peer server("server"), a("a");
    ASSERT_TRUE(ServeOne(server, a));
    Orvix::GameObject* made = MadeAndBuffered(server, a);
    ASSERT_NE(nullptr, made);
    ASSERT_EQ(1u, server.manager->GetBufferedRPCCount());
    std::vector<NetworkViewID> used;
    for (Orvix::GameObject* go : {made, made->GetTransform().GetChild(0).GetGameObjectPtr()})
        used.push_back(ObjectCast<NetworkView>(go->QueryComponentByType(ClassID_NetworkView))->GetViewID());
    ASSERT_NE(nullptr, CopyAt(server, used[0]));

    a.Enter();
    const NetworkViewID fresh = a.manager->AllocateViewID();
    struct Case
    {
        const char* what;
        std::vector<NetworkViewID> ids;
        std::string refusal;
    };
    const Case cases[] = {
        {"a replay", used, "view ID " + used[0].ToString() + " is in use"},
        {"an ID of the last call", {fresh, used[1]}, "view ID " + used[1].ToString() + " is in use"},
        {"one ID twice", {fresh, fresh}, "view ID " + fresh.ToString() + " is named twice"},
    };
    for (const Case& c : cases)
    {
        a.Enter();
        CapturedConsole console;
        ASSERT_TRUE(a.manager->SendRPC("__RPCNetworkInstantiate", InstantiateCall(c.ids), a.manager->GetServerAddress(),
                                       false, true));
        Pump({&server, &a}, [&] { return console.Contains("was refused"); });
        EXPECT_TRUE(console.Contains(c.refusal.c_str())) << c.what << ": " << console.Text();
        EXPECT_EQ(1u, server.manager->GetBufferedRPCCount()) << c.what;
    }
    // The first copy's views are the only ones under their IDs.
    NetworkView* first = CopyAt(server, used[0]);
    ASSERT_NE(nullptr, first);
    server.Enter();
    DestroyGameObjectHierarchy(*first->GetGameObjectPtr());
    EXPECT_EQ(nullptr, CopyAt(server, used[0]));
    EXPECT_EQ(nullptr, CopyAt(server, used[1]));

    const NetworkViewID second = a.manager->AllocateViewID();
    a.Enter();
    ASSERT_TRUE(a.manager->SendRPC("__RPCNetworkInstantiate", InstantiateCall({fresh, second}),
                                   a.manager->GetServerAddress(), false, true));
    Pump({&server, &a}, [&] { return server.manager->GetBufferedRPCCount() == 2; });
    EXPECT_EQ(2u, server.manager->GetBufferedRPCCount());
    EXPECT_NE(nullptr, CopyAt(server, fresh));
    EXPECT_NE(nullptr, CopyAt(server, second));
}
}
