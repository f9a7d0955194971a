#pragma once
// What scripts' remote calls need from the scripting bridge, which installs
// it: running a script method with arguments read from a stream. Until it is
// installed no script method runs.
#include <string>

#include "Runtime/Core/Startup/EngineService.h"
#include "Runtime/Networking/NetworkViewID.h"

namespace RakNet
{
class BitStream;
}
class NetworkView;
class Object;
class StatePacker;
namespace Orvix
{
class GameObject;
}

// Where a call came from, as scripts read it (NetworkMessageInfo).
struct NetworkCallInfo
{
    double time;
    int sender;
    NetworkViewID view;
};

class NetworkScriptCalls
{
public:
    virtual ~NetworkScriptCalls() {}
    // Runs the named method of the scripts on the view's game object, the
    // first that takes the arguments; false when none ran.
    virtual bool Invoke(NetworkView& /*view*/, const std::string& /*name*/, RakNet::BitStream& /*args*/,
                        const NetworkCallInfo& /*info*/)
    {
        return false;
    }
    // Tells the scripts of a hierarchy that network instantiation made
    // (OnNetworkInstantiate, with the info).
    virtual void Instantiated(Orvix::GameObject& /*root*/, const NetworkCallInfo& /*info*/) {}
    // Runs OnSerializeNetworkView of the observed script with a stream on
    // the packer, which writes or reads by its direction.
    virtual void SerializeState(Object& /*script*/, StatePacker& /*packer*/, const NetworkCallInfo& /*info*/) {}
};

EngineServiceSlot<NetworkScriptCalls>& GetNetworkScriptCallsSlot();

// The names of script methods marked as remote calls, as the bridge loads
// their classes; calls under other names are refused.
void RegisterScriptRPCName(const char* name);
bool IsScriptRPCName(const std::string& name);
