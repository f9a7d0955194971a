// A network peer in its own process, for the two-process tests: the network
// manager stepped at 60 Hz, its script messages printed one a line
// ("OnPlayerConnected 1"). Every peer has a scene view (ID 7) observing a
// Transform that the server places at (1, 2, 3); a client prints
// "state x y z" once the view's first state arrived.
//
//   orvix-network-peer server <connections> <port> <password>
//     Prints "port N" once it listens (port 0 picks a free one) and runs until
//     its standard input ends, or for at most a minute.
//   orvix-network-peer client <port> <stay-ms> <password>
//     Connects to 127.0.0.1, stays `stay-ms` once connected (and until the
//     view's state came, three seconds more at most), then leaves;
//     gives up after ten seconds, or at once when the connection fails.
//
// A password of "-" means none. Prints "exit" last.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <poll.h>
#include <string>
#include <thread>
#include <unistd.h>

#include "Platform/NetKit/RakPeer.h"
#include "Runtime/Core/Managers/ManagerContext.h"
#include "Runtime/Core/Messages/MessageDescriptor.h"
#include "Runtime/Core/Startup/EngineRuntime.h"
#include "Runtime/Networking/NetworkManager.h"
#include "Runtime/Networking/NetworkView.h"
#include "Runtime/Networking/NetworkViewID.h"
#include "Runtime/Scene/Lifecycle/AddComponent.h"
#include "Runtime/Scene/GameObject/GameObject.h"
#include "Runtime/Scene/GameObject/GameObjectCreation.h"
#include "Runtime/Scene/Transform/Transform.h"
#include "Runtime/Scene/Lifecycle/DestroyObject.h"
#include "Tests/Common/ClassesReady.h"
#include "Tests/Common/ServiceTestSupport.h"

namespace
{
const int kFrameMs = 1000 / 60;
const uint64_t kServerLimitMs = 60000;
const uint64_t kClientLimitMs = 10000;

bool g_Failed = false;

void PrintMessage(const MessageDescriptor& message, bool hasArgument, int argument)
{
    if (hasArgument)
        printf("%s %d\n", message.name, argument);
    else
        printf("%s\n", message.name);
    fflush(stdout);
    if (strcmp(message.name, "OnFailedToConnect") == 0)
        g_Failed = true;
}

bool StandardInputEnded()
{
    pollfd in = {STDIN_FILENO, POLLIN, 0};
    if (poll(&in, 1, 0) <= 0)
        return false;
    char byte;
    return read(STDIN_FILENO, &byte, 1) <= 0;
}

NetworkView* MakeSceneView()
{
    Orvix::GameObject* go = CreateGameObject("shared", "Transform", nullptr);
    go->SetActive(false);
    NetworkView* view = ObjectCast<NetworkView>(AddComponent(*go, ClassID_NetworkView, nullptr));
    if (view == nullptr)
        return nullptr;
    NetworkViewID id;
    id.id = 7;
    id.type = NetworkViewID::kScene;
    view->SetObserved(go->GetTransformComponent());
    view->SetViewID(id);
    go->SetActive(true);
    return view;
}

int Usage()
{
    fprintf(stderr, "usage: orvix-network-peer server <connections> <port> <password> | "
                    "client <port> <stay-ms> <password>\n");
    return 2;
}

int RunServer(NetworkManager& manager, NetworkView& view, int connections, int port)
{
    view.GetGameObjectPtr()->GetTransform().SetLocalPosition(Vector3f(1.0f, 2.0f, 3.0f));
    const int result = manager.InitializeServer(connections, port, false);
    printf("initialize %d\n", result);
    if (result != 0)
        return 1;
    printf("port %u\n", unsigned(manager.GetBoundPort()));
    fflush(stdout);
    const uint64_t until = RakNet::GetTimeMS() + kServerLimitMs;
    while (!StandardInputEnded() && RakNet::GetTimeMS() < until)
    {
        manager.NetworkUpdate();
        std::this_thread::sleep_for(std::chrono::milliseconds(kFrameMs));
    }
    return 0;
}

int RunClient(NetworkManager& manager, NetworkView& view, int port, int stayMs, const std::string& password)
{
    bool stateShown = false;
    if (manager.Connect("127.0.0.1", port, 0, password) != 0)
        return 1;
    const uint64_t until = RakNet::GetTimeMS() + kClientLimitMs;
    uint64_t leaveAt = 0;
    while (!g_Failed && RakNet::GetTimeMS() < until)
    {
        manager.NetworkUpdate();
        if (!stateShown && view.HasInitialState())
        {
            const Vector3f at = view.GetGameObjectPtr()->GetTransform().GetLocalPosition();
            printf("state %g %g %g\n", at.x, at.y, at.z);
            fflush(stdout);
            stateShown = true;
        }
        if (leaveAt == 0 && manager.IsClient() && manager.GetPlayerID() > 0)
        {
            printf("player %d\n", manager.GetPlayerID());
            fflush(stdout);
            leaveAt = RakNet::GetTimeMS() + uint64_t(stayMs);
        }
        // Stays for the view's state too, a while at most.
        const uint64_t now = RakNet::GetTimeMS();
        if (leaveAt != 0 && now >= leaveAt && (stateShown || now >= leaveAt + 3000))
        {
            manager.Disconnect(200, true);
            return 0;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(kFrameMs));
    }
    return g_Failed ? 1 : 3;
}
}

int main(int argc, char** argv)
{
    if (argc != 5)
        return Usage();
    const std::string mode = argv[1];
    if (mode != "server" && mode != "client")
        return Usage();
    EngineRuntimeStartup();
    EnsureClassesAndMessagesReady();
    ReplaceHook(NetworkManager::GetScriptMessageSinkHook(), &PrintMessage);
    NetworkManager* manager = ObjectCast<NetworkManager>(
        Object::CreateByClassID(ClassID_NetworkManager, 0, kMemBaseObject, kCreateObjectDefault));
    if (manager == nullptr)
        return 1;
    SetManagerInContext(kNetworkManagerIndex, manager);
    const std::string password = strcmp(argv[4], "-") == 0 ? std::string() : std::string(argv[4]);
    NetworkView* view = MakeSceneView();
    if (view == nullptr)
        return 1;
    int code;
    if (mode == "server")
    {
        manager->SetIncomingPassword(password);
        code = RunServer(*manager, *view, atoi(argv[2]), atoi(argv[3]));
    }
    else
        code = RunClient(*manager, *view, atoi(argv[2]), atoi(argv[3]), password);
    manager->Disconnect(200, true);
    DestroyGameObjectHierarchy(*view->GetGameObjectPtr());
    SetManagerInContext(kNetworkManagerIndex, nullptr);
    DestroySingleObject(manager);
    printf("exit\n");
    fflush(stdout);
    return code;
}
