// A network peer in its own process, for the two-process tests: the network
// manager stepped at 60 Hz, its script messages printed one a line
// ("OnPlayerConnected 1").
//
//   orvix-network-peer server <connections> <port> <password>
//     Prints "port N" once it listens (port 0 picks a free one) and runs until
//     its standard input ends, or for at most a minute.
//   orvix-network-peer client <port> <stay-ms> <password>
//     Connects to 127.0.0.1, stays `stay-ms` once connected, then leaves;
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

#include "Platform/RakNet/RakPeer.h"
#include "Runtime/Core/Managers/ManagerContext.h"
#include "Runtime/Core/Messages/MessageDescriptor.h"
#include "Runtime/Core/Startup/EngineRuntime.h"
#include "Runtime/Networking/NetworkManager.h"
#include "Runtime/Scene/DestroyObject.h"
#include "Tests/Common/ClassesReady.h"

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

int Usage()
{
    fprintf(stderr, "usage: orvix-network-peer server <connections> <port> <password> | "
                    "client <port> <stay-ms> <password>\n");
    return 2;
}

int RunServer(NetworkManager& manager, int connections, int port)
{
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

int RunClient(NetworkManager& manager, int port, int stayMs, const std::string& password)
{
    if (manager.Connect("127.0.0.1", port, 0, password) != 0)
        return 1;
    const uint64_t until = RakNet::GetTimeMS() + kClientLimitMs;
    uint64_t leaveAt = 0;
    while (!g_Failed && RakNet::GetTimeMS() < until)
    {
        manager.NetworkUpdate();
        if (leaveAt == 0 && manager.IsClient() && manager.GetPlayerID() > 0)
        {
            printf("player %d\n", manager.GetPlayerID());
            fflush(stdout);
            leaveAt = RakNet::GetTimeMS() + uint64_t(stayMs);
        }
        if (leaveAt != 0 && RakNet::GetTimeMS() >= leaveAt)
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
    NetworkManager::SetScriptMessageSink(&PrintMessage);
    NetworkManager* manager = dynamic_cast<NetworkManager*>(
        Object::CreateByClassID(ClassID_NetworkManager, 0, kMemBaseObject, kCreateObjectDefault));
    if (manager == nullptr)
        return 1;
    SetManagerInContext(kNetworkManagerIndex, manager);
    const std::string password = strcmp(argv[4], "-") == 0 ? std::string() : std::string(argv[4]);
    int code;
    if (mode == "server")
    {
        manager->SetIncomingPassword(password);
        code = RunServer(*manager, atoi(argv[2]), atoi(argv[3]));
    }
    else
        code = RunClient(*manager, atoi(argv[2]), atoi(argv[3]), password);
    manager->Disconnect(200, true);
    SetManagerInContext(kNetworkManagerIndex, nullptr);
    DestroySingleObject(manager);
    printf("exit\n");
    fflush(stdout);
    return code;
}
