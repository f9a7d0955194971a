// The legacy networking's registration (see Core/Startup/EngineModules.def).
#include "Runtime/Core/Objects/ClassRegistration.h"
#include "Runtime/Core/Services/NetworkServices.h"
#include "Runtime/Core/Startup/EngineModules.h"
#include "Runtime/Networking/MasterServerInterface.h"
#include "Runtime/Networking/NetworkManager.h"
#include "Runtime/Networking/NetworkView.h"

namespace
{
// The player loop's network step and the quit.
class NetworkingServices : public NetworkServices
{
public:
    void UpdateManager(GameManager& manager) override
    {
        if (NetworkManager* network = ObjectCast<NetworkManager>(&manager))
            network->NetworkUpdate();
        else if (MasterServerInterface* master = ObjectCast<MasterServerInterface>(&manager))
            master->NetworkUpdate();
    }
    void ShutdownManager(GameManager& manager) override
    {
        if (NetworkManager* network = ObjectCast<NetworkManager>(&manager))
            network->ShutdownForQuit();
    }
};

NetworkingServices s_NetworkingServices;
}

void RegisterEngineModule_Networking()
{
    OverrideRegisterClassFunction(ClassID_NetworkView, &RegisterClass_NetworkView);
    OverrideRegisterClassFunction(ClassID_NetworkManager, &RegisterClass_NetworkManager);
    OverrideRegisterClassFunction(ClassID_MasterServerInterface, &RegisterClass_MasterServerInterface);
    GetNetworkServicesSlot().Install(&s_NetworkingServices);
}
