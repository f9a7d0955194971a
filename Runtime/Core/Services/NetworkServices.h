#pragma once
#include "Runtime/Core/Startup/EngineService.h"

class GameManager;

// What the engine asks of legacy networking. Until it exists the network
// managers do nothing each frame or at quit.
class NetworkServices
{
public:
    virtual ~NetworkServices() {}

    // Per-frame update of the network manager or the master-server interface.
    virtual void UpdateManager(GameManager& /*manager*/) {}
    virtual void ShutdownManager(GameManager& /*manager*/) {}
};

EngineServiceSlot<NetworkServices>& GetNetworkServicesSlot();
inline NetworkServices& GetNetworkServices()
{
    return GetNetworkServicesSlot().Get();
}
