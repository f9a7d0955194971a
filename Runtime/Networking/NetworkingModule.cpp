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
    // Tries the two manager classes in turn; a manager of neither class is left alone.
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

// One static instance, because StopNetworking must pass Uninstall the same address that
// StartNetworking installed.
NetworkingServices s_NetworkingServices;
}

namespace
{
// Must list the same classes that StartNetworking overrides, since StopNetworking removes the
// overrides from this array.
const int kNetworkingClasses[] = {ClassID_NetworkView, ClassID_NetworkManager, ClassID_MasterServerInterface};

void StartNetworking()
{
    OverrideRegisterClassFunction(ClassID_NetworkView, &RegisterClass_NetworkView);
    OverrideRegisterClassFunction(ClassID_NetworkManager, &RegisterClass_NetworkManager);
    OverrideRegisterClassFunction(ClassID_MasterServerInterface, &RegisterClass_MasterServerInterface);
    // Installed after the class overrides; StopNetworking goes in reverse and takes the services
    // out first.
    GetNetworkServicesSlot().Install(&s_NetworkingServices);
}

void StopNetworking()
{
    GetNetworkServicesSlot().Uninstall(&s_NetworkingServices);
    RemoveRegisterClassOverrides(kNetworkingClasses, sizeof(kNetworkingClasses) / sizeof(kNetworkingClasses[0]));
}
}

// Only declares the module: the two functions are handed over as pointers and nothing is
// registered or installed by this call itself.
void RegisterEngineModule_Networking()
{
    DeclareEngineModule({"Networking", &StartNetworking, &StopNetworking});
}
