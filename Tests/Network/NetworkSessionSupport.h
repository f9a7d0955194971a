#pragma once
// Several network managers in one process on loopback: each peer's manager
// takes the manager table's network slot while it steps, so the views it
// makes link into it, and the script messages it sends are recorded under
// its name.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "Platform/NetKit/RakPeer.h"
#include "Runtime/Core/Managers/ManagerContext.h"
#include "Runtime/Core/Messages/MessageDescriptor.h"
#include "Runtime/Core/Objects/ClassIDs.h"
#include "Runtime/Core/Objects/Object.h"
#include "Runtime/Networking/NetworkManager.h"
#include "Runtime/Networking/NetworkView.h"
#include "Runtime/Scene/GameObject/GameObject.h"
#include "Runtime/Scene/Lifecycle/AddComponent.h"
#include "Runtime/Scene/GameObject/GameObjectCreation.h"
#include "Runtime/Scene/Transform/Transform.h"
#include "Runtime/Scene/Lifecycle/DestroyObject.h"
#include "Tests/Common/ClassesReady.h"
#include "Tests/Common/ServiceTestSupport.h"

namespace NetworkSession
{
inline std::string& CurrentPeer()
{
    static std::string name;
    return name;
}

inline std::vector<std::string>& Messages()
{
    static std::vector<std::string> messages;
    return messages;
}

inline void RecordMessage(const MessageDescriptor& message, bool hasArgument, int argument)
{
    std::string line = CurrentPeer() + ":" + message.name;
    if (hasArgument)
        line += ":" + std::to_string(argument);
    Messages().push_back(line);
}

inline bool Heard(const std::string& line)
{
    for (const std::string& m : Messages())
    {
        if (m == line)
            return true;
    }
    return false;
}

struct Peer
{
    std::string name;
    NetworkManager* manager = nullptr;
    std::vector<int> objects; // instance IDs: some are destroyed over the network

    explicit Peer(const char* peerName) : name(peerName)
    {
        manager = ObjectCast<NetworkManager>(
            Object::CreateByClassID(ClassID_NetworkManager, 0, kMemBaseObject, kCreateObjectDefault));
        EXPECT_NE(nullptr, manager);
        manager->SetSendRate(1000.0f);
    }
    virtual ~Peer()
    {
        Enter();
        for (int id : objects)
        {
            if (Orvix::GameObject* go = ObjectCast<Orvix::GameObject>(Object::IDToPointer(id)))
                DestroyGameObjectHierarchy(*go);
        }
        manager->Disconnect(0, true);
        SetManagerInContext(kNetworkManagerIndex, nullptr);
        DestroySingleObject(manager);
    }
    // This peer's manager is the process's network manager until the next Enter.
    void Enter()
    {
        SetManagerInContext(kNetworkManagerIndex, manager);
        CurrentPeer() = name;
    }
    virtual void Step()
    {
        Enter();
        manager->NetworkUpdate();
    }
    // A game object with a view observing its Transform, with viewID set
    // after this peer started.
    NetworkView* MakeView(const NetworkViewID& viewID, int synchronization = NetworkView::kSyncReliableDeltaCompressed)
    {
        Enter();
        Orvix::GameObject* go = CreateGameObject((name + " view").c_str(), "Transform", nullptr);
        objects.push_back(go->GetInstanceID());
        go->SetActive(false);
        Orvix::Component* added = AddComponent(*go, ClassID_NetworkView, nullptr);
        NetworkView* view = ObjectCast<NetworkView>(added);
        EXPECT_NE(nullptr, view);
        view->SetStateSynchronization(synchronization);
        view->SetObserved(go->GetTransformComponent());
        view->SetViewID(viewID);
        go->SetActive(true);
        return view;
    }
};

inline void Pump(std::vector<Peer*> peers, const std::function<bool()>& done, int timeoutMs = 5000)
{
    const uint64_t until = RakNet::GetTimeMS() + static_cast<uint64_t>(timeoutMs);
    while (!done() && RakNet::GetTimeMS() < until)
    {
        for (Peer* p : peers)
            p->Step();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

// Steps the peers for a while, whatever happens.
inline void PumpFor(std::vector<Peer*> peers, int ms)
{
    Pump(peers, [] { return false; }, ms);
}

inline RakNet::SystemAddress LoopbackAddress(uint16_t port)
{
    RakNet::SystemAddress address;
    EXPECT_TRUE(address.SetBinaryAddress("127.0.0.1"));
    address.port = port;
    return address;
}

inline NetworkViewID SceneViewID(uint32_t id)
{
    NetworkViewID viewID;
    viewID.id = id;
    viewID.type = NetworkViewID::kScene;
    return viewID;
}

class NetworkSessionTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        EnsureClassesAndMessagesReady();
        ReplaceHook(NetworkManager::GetScriptMessageSinkHook(), &RecordMessage);
        Messages().clear();
    }
    void TearDown() override { ReplaceHook(NetworkManager::GetScriptMessageSinkHook(), nullptr); }

    // Starts `server` on a free port and returns the port.
    uint16_t StartServer(Peer& server, int connections = 8, const char* password = nullptr)
    {
        server.Enter();
        if (password != nullptr)
            server.manager->SetIncomingPassword(password);
        EXPECT_EQ(0, server.manager->InitializeServer(connections, 0, false));
        return server.manager->GetBoundPort();
    }
    // Connects `client` and steps both until the server has set it up.
    bool Join(Peer& server, Peer& client, uint16_t port, const char* password = "")
    {
        client.Enter();
        if (client.manager->Connect("127.0.0.1", port, 0, password) != 0)
            return false;
        Pump({&server, &client}, [&] { return client.manager->IsClient(); });
        return client.manager->IsClient();
    }
};
}
