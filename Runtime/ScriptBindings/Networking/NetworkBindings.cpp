// Internal calls of the legacy networking classes: OrvixEngine.Network,
// NetworkPlayer, NetworkViewID, NetworkMessageInfo and NetworkView. Every
// static body works on the one network manager; without one it does nothing
// and answers a neutral value.

#include <cstdlib>
#include <string>
#include <vector>

#include "Platform/NetKit/RakPeer.h"
#include "Runtime/Core/Math/Quaternion.h"
#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Utilities/Strings/Word.h"
#include "Runtime/Mono/Interop/CommonScriptingClasses.h"
#include "Runtime/Mono/Embedding/MonoManager.h"
#include "Runtime/Mono/Interop/NativeHandleObjects.h"
#include "Runtime/Mono/Interop/ScriptingObjects.h"
#include "Runtime/Networking/NetworkAddresses.h"
#include "Runtime/Networking/NetworkManager.h"
#include "Runtime/Networking/NetworkView.h"
#include "Runtime/Networking/Ping.h"
#include "Runtime/Scene/GameObject/Component.h"
#include "Runtime/Scene/Scripting/ScriptingHelpers.h"
#include "Runtime/ScriptBindings/BindingVocabulary.h"

// OrvixEngine.NetworkPlayer as it crosses: the player ID.
struct ScriptNetworkPlayer
{
    static constexpr const char* kManagedName = "OrvixEngine.NetworkPlayer";
    int32_t index;
};
static_assert(sizeof(ScriptNetworkPlayer) == 4, "NetworkPlayer crosses as one int");
static_assert(sizeof(NetworkViewID) == 12, "NetworkViewID crosses as three ints");

namespace
{
ScriptingStringPtr NewString(const std::string& text)
{
    return ScriptingStringNew(text.c_str());
}

// --- NetworkPlayer ---------------------------------------------------------------------------

// A player's address; -2 through the proxy is this peer as the world sees it.
RakNet::SystemAddress PlayerAddress(int index)
{
    NetworkManager* manager = GetNetworkManagerPtr();
    if (manager == nullptr)
        return RakNet::UNASSIGNED_SYSTEM_ADDRESS;
    RakNet::SystemAddress address;
    uint64_t guid = 0;
    if (index == -2 && manager->GetProxiedSelf(address, guid))
        return address;
    return manager->GetAddressOfPlayer(index);
}

ScriptingStringPtr NetworkPlayer_GetIPAddress(int index)
{
    return NewString(PlayerAddress(index).ToScriptText(false));
}

int NetworkPlayer_GetPort(int index)
{
    const RakNet::SystemAddress address = PlayerAddress(index);
    return address.IsUnassigned() ? 0 : address.port;
}

int NetworkPlayer_GetLocalPort()
{
    NetworkManager* manager = GetNetworkManagerPtr();
    return manager != nullptr ? manager->GetBoundPort() : 0;
}

int NetworkPlayer_GetPlayerIndex()
{
    NetworkManager* manager = GetNetworkManagerPtr();
    return manager != nullptr ? manager->GetPlayerID() : -1;
}

ScriptingStringPtr NetworkPlayer_GetGUID(int index)
{
    NetworkManager* manager = GetNetworkManagerPtr();
    RakNet::SystemAddress proxy;
    uint64_t guid = 0;
    if (index == -2 && manager != nullptr && manager->GetProxiedSelf(proxy, guid))
        return NewString(std::to_string(guid));
    const NetworkPlayerRecord* record = manager != nullptr ? manager->FindPlayer(index) : nullptr;
    return NewString(record != nullptr ? record->guid : std::string("0"));
}

ScriptingStringPtr NetworkPlayer_GetLocalGUID()
{
    NetworkManager* manager = GetNetworkManagerPtr();
    return NewString(manager != nullptr ? std::to_string(manager->GetPeer().GetMyGUID()) : std::string("0"));
}

RakNet::SystemAddress ExternalAddress()
{
    NetworkManager* manager = GetNetworkManagerPtr();
    return manager != nullptr ? manager->GetPeer().GetExternalAddress() : RakNet::UNASSIGNED_SYSTEM_ADDRESS;
}

ScriptingStringPtr NetworkPlayer_GetExternalIP()
{
    return NewString(ExternalAddress().ToScriptText(false));
}

int NetworkPlayer_GetExternalPort()
{
    const RakNet::SystemAddress address = ExternalAddress();
    return address.IsUnassigned() ? 0 : address.port;
}

ScriptingStringPtr NetworkPlayer_GetLocalIP()
{
    return NewString(GetLocalIP());
}

// --- Ping ------------------------------------------------------------------------------------

constexpr char kPingRecordField[] = "m_Ptr";
using ScriptingPing = ScriptingFieldRecordRef<ManagedClass::Ping, PingRecord, kPingRecordField>;

void Ping_Construct(ScriptingPing self, ScriptingStringPtr address)
{
    void** slot = self.Slot();
    if (slot == nullptr)
    {
        RaiseNullException("(null)");
        return;
    }
    PingRecord* ping = new PingRecord(ScriptingStringToUtf8(address).c_str());
    *slot = ping;
    if (NetworkManager* manager = GetNetworkManagerPtr())
        manager->AddPing(*ping);
}

// May run on the finalizer thread: the count is atomic and the record is
// freed by whichever side lets go last.
void Ping_DestroyPing(ScriptingPing self)
{
    void** slot = self.Slot();
    if (slot == nullptr || *slot == nullptr)
        return;
    static_cast<PingRecord*>(*slot)->Release();
    *slot = nullptr;
}

bool Ping_GetIsDone(ScriptingPing self)
{
    PingRecord* ping = self.NativeRecord();
    return ping != nullptr && ping->IsDone();
}

int Ping_GetTime(ScriptingPing self)
{
    PingRecord* ping = self.NativeRecord();
    return ping != nullptr ? ping->GetTime() : -1;
}

ScriptingStringPtr Ping_GetIP(ScriptingPing self)
{
    PingRecord* ping = self.NativeRecord();
    return NewString(ping != nullptr ? ping->GetIP() : std::string());
}

// --- NetworkViewID ---------------------------------------------------------------------------

NetworkViewID NetworkViewID_GetUnassigned()
{
    return NetworkViewID();
}

bool NetworkViewID_IsMine(NetworkViewID* viewID)
{
    NetworkManager* manager = GetNetworkManagerPtr();
    return manager != nullptr && manager->IsViewIDMine(*viewID);
}

void NetworkViewID_GetOwner(NetworkViewID* viewID, ScriptNetworkPlayer* player)
{
    NetworkManager* manager = GetNetworkManagerPtr();
    player->index = manager != nullptr ? manager->GetViewIDOwner(*viewID) : -1;
}

ScriptingStringPtr NetworkViewID_GetString(NetworkViewID* viewID)
{
    return NewString(viewID->ToString());
}

bool NetworkViewID_Compare(NetworkViewID* lhs, NetworkViewID* rhs)
{
    return *lhs == *rhs;
}

ScriptingRef<NetworkView> NetworkMessageInfo_NullNetworkView()
{
    return nullptr;
}

// --- NetworkView -----------------------------------------------------------------------------

ScriptingRef<Orvix::Component> NetworkView_GetObserved(ScriptingRef<NetworkView> self)
{
    NetworkView* view = self.NativeOrRaise();
    return view != nullptr ? ObjectToScriptingObject(view->GetObserved()) : nullptr;
}

void NetworkView_SetObserved(ScriptingRef<NetworkView> self, ScriptingRef<Orvix::Component> value)
{
    if (NetworkView* view = self.NativeOrRaise())
        view->SetObserved(ObjectCast<Orvix::Component>(ScriptingObjectToObject(value)));
}

ORVIX_BINDING_GET(NetworkView, NetworkView_GetStateSynchronization, ScriptingEnum<ManagedEnum::NetworkStateSynchronization>, native->GetStateSynchronization())
ORVIX_BINDING_SET(NetworkView, NetworkView_SetStateSynchronization, ScriptingEnum<ManagedEnum::NetworkStateSynchronization>, native->SetStateSynchronization(value))
ORVIX_BINDING_GET(NetworkView, NetworkView_GetGroup, int, native->GetGroup())
ORVIX_BINDING_SET(NetworkView, NetworkView_SetGroup, int, native->SetGroup(value))
ORVIX_BINDING_GET_REF(NetworkView, NetworkView_GetViewID, NetworkViewID, native->GetViewID())

void NetworkView_SetViewID(ScriptingRef<NetworkView> self, NetworkViewID* viewID)
{
    if (NetworkView* view = NativeOrRaise<NetworkView>(self))
        view->SetViewID(*viewID);
}

bool NetworkView_SetScope(ScriptingRef<NetworkView> self, ScriptNetworkPlayer player, bool inScope)
{
    NetworkView* view = self.NativeOrRaise();
    return view != nullptr && view->SetScope(player.index, inScope);
}

ScriptingRef<NetworkView> NetworkView_Find(NetworkViewID* viewID)
{
    NetworkManager* manager = GetNetworkManagerPtr();
    return manager != nullptr ? ObjectToScriptingObject(manager->ViewIDToNetworkView(*viewID)) : nullptr;
}

// --- Network ---------------------------------------------------------------------------------

ScriptingEnum<ManagedEnum::NetworkConnectionError> Network_InitializeServer(int connections, int listenPort, bool useNat)
{
    NetworkManager* manager = GetNetworkManagerPtr();
    return manager != nullptr ? manager->InitializeServer(connections, listenPort, useNat) : -2;
}

ScriptingEnum<ManagedEnum::NetworkConnectionError> Network_InitializeServerDeprecated(int connections, int listenPort)
{
    return Network_InitializeServer(connections, listenPort, false);
}

ScriptingStringPtr Network_GetIncomingPassword()
{
    NetworkManager* manager = GetNetworkManagerPtr();
    return NewString(manager != nullptr ? manager->GetIncomingPassword() : std::string());
}

void Network_SetIncomingPassword(ScriptingStringPtr password)
{
    if (NetworkManager* manager = GetNetworkManagerPtr())
        manager->SetIncomingPassword(ScriptingStringToCpp(password).c_str());
}

ScriptingEnum<ManagedEnum::NetworkLogLevel> Network_GetLogLevel()
{
    NetworkManager* manager = GetNetworkManagerPtr();
    return manager != nullptr ? manager->GetDebugLevel() : 0;
}

void Network_SetLogLevel(ScriptingEnum<ManagedEnum::NetworkLogLevel> level)
{
    if (NetworkManager* manager = GetNetworkManagerPtr())
        manager->SetDebugLevel(level);
}

void Network_InitializeSecurity()
{
    if (NetworkManager* manager = GetNetworkManagerPtr())
        manager->InitializeSecurity();
}

ScriptingEnum<ManagedEnum::NetworkConnectionError> Network_ConnectToSingleIP(ScriptingStringPtr ip, int remotePort, int localPort, ScriptingStringPtr password)
{
    NetworkManager* manager = GetNetworkManagerPtr();
    if (manager == nullptr)
        return -2;
    return manager->Connect(ScriptingStringToCpp(ip).c_str(), remotePort, localPort,
                            ScriptingStringToCpp(password).c_str());
}

// A null list is an empty one; a null entry an empty address, which is skipped.
ScriptingEnum<ManagedEnum::NetworkConnectionError> Network_ConnectToIPs(ScriptingArrayOf<ScriptingStringPtr> ips, int remotePort, int localPort, ScriptingStringPtr password)
{
    NetworkManager* manager = GetNetworkManagerPtr();
    if (manager == nullptr)
        return -2;
    std::vector<std::string> addresses(ips != nullptr ? GetScriptingArrayLength(ips) : 0);
    for (size_t i = 0; i < addresses.size(); ++i)
        addresses[i] = ScriptingStringToUtf8(reinterpret_cast<ScriptingStringPtr>(ScriptingArrayGetObject(ips, i))).c_str();
    return manager->Connect(addresses, remotePort, localPort, ScriptingStringToCpp(password).c_str());
}

void Network_Disconnect(int timeout)
{
    if (NetworkManager* manager = GetNetworkManagerPtr())
        manager->Disconnect(timeout, true);
}

void Network_CloseConnection(ScriptNetworkPlayer player, bool notify)
{
    if (NetworkManager* manager = GetNetworkManagerPtr())
        manager->CloseConnection(player.index, notify);
}

ScriptingArrayOf<ScriptNetworkPlayer> Network_GetConnections()
{
    NetworkManager* manager = GetNetworkManagerPtr();
    const std::vector<int> ids = manager != nullptr ? manager->GetConnectionIDs() : std::vector<int>();
    ScriptingArrayPtr array =
        ScriptingArrayNew(GetMonoManager().GetCommonClasses().networkPlayer, sizeof(ScriptNetworkPlayer), ids.size());
    for (size_t i = 0; i < ids.size(); ++i)
        static_cast<ScriptNetworkPlayer*>(GetScriptingArrayElementPtr(array, i, sizeof(ScriptNetworkPlayer)))->index =
            ids[i];
    return array;
}

int Network_GetPlayer()
{
    return NetworkPlayer_GetPlayerIndex();
}

void Network_AllocateViewID(NetworkViewID* viewID)
{
    NetworkManager* manager = GetNetworkManagerPtr();
    *viewID = manager != nullptr ? manager->AllocateViewID() : NetworkViewID();
}

ScriptingRef<Object> Network_Instantiate(ScriptingRef<Object> prefab, Vector3f* position, Quaternionf* rotation, int group)
{
    Object* native = ScriptingObjectToObjectOrRaise(prefab);
    NetworkManager* manager = GetNetworkManagerPtr();
    if (native == nullptr || manager == nullptr)
        return nullptr;
    return ObjectToScriptingObject(manager->Instantiate(*native, *position, *rotation, group));
}

void Network_Destroy(NetworkViewID* viewID)
{
    if (NetworkManager* manager = GetNetworkManagerPtr())
        manager->Destroy(*viewID);
}

void Network_DestroyPlayerObjects(ScriptNetworkPlayer player)
{
    if (NetworkManager* manager = GetNetworkManagerPtr())
        manager->DestroyPlayerObjects(player.index);
}

void Network_RemoveRPCs(ScriptNetworkPlayer player, NetworkViewID* viewID, unsigned int groupMask)
{
    if (NetworkManager* manager = GetNetworkManagerPtr())
        manager->RemoveRPCs(player.index, *viewID, groupMask);
}

bool Network_GetIsClient()
{
    NetworkManager* manager = GetNetworkManagerPtr();
    return manager != nullptr && manager->IsClient();
}

bool Network_GetIsServer()
{
    NetworkManager* manager = GetNetworkManagerPtr();
    return manager != nullptr && manager->IsServer();
}

ScriptingEnum<ManagedEnum::NetworkPeerType> Network_GetPeerType()
{
    NetworkManager* manager = GetNetworkManagerPtr();
    return manager != nullptr ? manager->GetPeerType() : 0;
}

void Network_SetLevelPrefix(int prefix)
{
    if (NetworkManager* manager = GetNetworkManagerPtr())
        manager->SetLevelPrefix(prefix);
}

int Network_GetLastPing(ScriptNetworkPlayer player)
{
    NetworkManager* manager = GetNetworkManagerPtr();
    return manager != nullptr ? manager->GetLastPing(player.index) : -1;
}

bool Network_HavePublicAddress()
{
    return HavePublicAddress();
}

int Network_GetAveragePing(ScriptNetworkPlayer player)
{
    NetworkManager* manager = GetNetworkManagerPtr();
    return manager != nullptr ? manager->GetAveragePing(player.index) : -1;
}

float Network_GetSendRate()
{
    NetworkManager* manager = GetNetworkManagerPtr();
    return manager != nullptr ? manager->GetSendRate() : 0.0f;
}

void Network_SetSendRate(float rate)
{
    if (NetworkManager* manager = GetNetworkManagerPtr())
        manager->SetSendRate(rate);
}

bool Network_GetIsMessageQueueRunning()
{
    NetworkManager* manager = GetNetworkManagerPtr();
    return manager != nullptr && manager->GetMessageQueueRunning();
}

void Network_SetIsMessageQueueRunning(bool running)
{
    if (NetworkManager* manager = GetNetworkManagerPtr())
        manager->SetMessageQueueRunning(running);
}

void Network_SetReceivingEnabled(ScriptNetworkPlayer player, int group, bool enabled)
{
    if (NetworkManager* manager = GetNetworkManagerPtr())
        manager->SetReceivingEnabled(player.index, group, enabled);
}

void Network_SetSendingGlobal(int group, bool enabled)
{
    if (NetworkManager* manager = GetNetworkManagerPtr())
        manager->SetSendingEnabled(group, enabled);
}

void Network_SetSendingSpecific(ScriptNetworkPlayer player, int group, bool enabled)
{
    if (NetworkManager* manager = GetNetworkManagerPtr())
        manager->SetSendingEnabled(player.index, group, enabled);
}

void Network_GetTime(double* time)
{
    NetworkManager* manager = GetNetworkManagerPtr();
    *time = manager != nullptr ? manager->GetTime() : 0.0;
}

int Network_GetMinimumAllocatableViewIDs()
{
    NetworkManager* manager = GetNetworkManagerPtr();
    return manager != nullptr ? manager->GetMinimumAllocatableViewIDs() : 0;
}

void Network_SetMinimumAllocatableViewIDs(int count)
{
    if (NetworkManager* manager = GetNetworkManagerPtr())
        manager->SetMinimumAllocatableViewIDs(count);
}

ScriptingEnum<ManagedEnum::ConnectionTesterStatus> Network_TestConnection(bool forceTest)
{
    NetworkManager* manager = GetNetworkManagerPtr();
    return manager != nullptr ? manager->TestConnection(false, forceTest) : -2;
}

ScriptingEnum<ManagedEnum::ConnectionTesterStatus> Network_TestConnectionNAT(bool forceTest)
{
    NetworkManager* manager = GetNetworkManagerPtr();
    return manager != nullptr ? manager->TestConnection(true, forceTest) : -2;
}

ScriptingStringPtr EndpointText(const RakNet::SystemAddress& address, bool withPort)
{
    return NewString(address.ToScriptText(withPort));
}

// Takes a script's dotted IPv4 text into `address`; host names are refused.
bool SetEndpointIP(ScriptingStringPtr text, const char* what, RakNet::SystemAddress& address)
{
    const std::string dotted = ScriptingStringToUtf8(text).c_str();
    if (address.SetBinaryAddress(dotted.c_str()))
        return true;
    ErrorString(Format("%s address '%s' is no dotted IPv4 address", what, dotted.c_str()).c_str());
    return false;
}

// An endpoint setting of the manager, by its accessors.
typedef const RakNet::SystemAddress& (NetworkManager::*EndpointGetter)() const;
typedef void (NetworkManager::*EndpointSetter)(const RakNet::SystemAddress&);

void SetManagerEndpointIP(EndpointGetter get, EndpointSetter set, ScriptingStringPtr text, const char* what)
{
    NetworkManager* manager = GetNetworkManagerPtr();
    if (manager == nullptr)
        return;
    RakNet::SystemAddress address = (manager->*get)();
    if (SetEndpointIP(text, what, address))
        (manager->*set)(address);
}

int GetManagerEndpointPort(EndpointGetter get)
{
    NetworkManager* manager = GetNetworkManagerPtr();
    return manager != nullptr ? (manager->*get)().port : 0;
}

void SetManagerEndpointPort(EndpointGetter get, EndpointSetter set, int port)
{
    NetworkManager* manager = GetNetworkManagerPtr();
    if (manager == nullptr)
        return;
    RakNet::SystemAddress address = (manager->*get)();
    address.port = static_cast<uint16_t>(port);
    (manager->*set)(address);
}

ScriptingStringPtr Network_GetConnectionTesterIP()
{
    NetworkManager* manager = GetNetworkManagerPtr();
    return manager != nullptr ? EndpointText(manager->GetConnectionTesterAddress(), false) : NewString(std::string());
}

void Network_SetConnectionTesterIP(ScriptingStringPtr text)
{
    SetManagerEndpointIP(&NetworkManager::GetConnectionTesterAddress, &NetworkManager::SetConnectionTesterAddress, text,
                         "Connection tester");
}

ScriptingEnum<ManagedEnum::NetworkConnectionError> Network_ConnectToGuid(ScriptingStringPtr guid, ScriptingStringPtr password)
{
    NetworkManager* manager = GetNetworkManagerPtr();
    if (manager == nullptr)
        return -2;
    // Text that is no number connects to ID 0, which no peer has.
    const std::string text = ScriptingStringToUtf8(guid).c_str();
    char* end = nullptr;
    unsigned long long value = text.empty() || text[0] == '-' ? 0 : strtoull(text.c_str(), &end, 10);
    if (end == nullptr || *end != '\0')
        value = 0;
    return manager->ConnectToGUID(value, ScriptingStringToCpp(password).c_str());
}

bool Network_GetUseNat()
{
    NetworkManager* manager = GetNetworkManagerPtr();
    return manager != nullptr && manager->GetUseNat();
}

void Network_SetUseNat(bool use)
{
    if (NetworkManager* manager = GetNetworkManagerPtr())
        manager->SetUseNat(use);
}

ScriptingStringPtr Network_GetNatFacilitatorIP()
{
    NetworkManager* manager = GetNetworkManagerPtr();
    return manager != nullptr ? EndpointText(manager->GetResolvedFacilitatorAddress(), true) : NewString(std::string());
}

void Network_SetNatFacilitatorIP(ScriptingStringPtr text)
{
    SetManagerEndpointIP(&NetworkManager::GetFacilitatorAddress, &NetworkManager::SetFacilitatorAddress, text,
                         "Facilitator");
}

int Network_GetNatFacilitatorPort()
{
    return GetManagerEndpointPort(&NetworkManager::GetFacilitatorAddress);
}

void Network_SetNatFacilitatorPort(int port)
{
    SetManagerEndpointPort(&NetworkManager::GetFacilitatorAddress, &NetworkManager::SetFacilitatorAddress, port);
}

ScriptingStringPtr Network_GetProxyIP()
{
    NetworkManager* manager = GetNetworkManagerPtr();
    return manager != nullptr ? EndpointText(manager->GetProxyAddress(), false) : NewString(std::string());
}

void Network_SetProxyIP(ScriptingStringPtr text)
{
    SetManagerEndpointIP(&NetworkManager::GetProxyAddress, &NetworkManager::SetProxyAddress, text, "Proxy");
}

int Network_GetProxyPort()
{
    return GetManagerEndpointPort(&NetworkManager::GetProxyAddress);
}

void Network_SetProxyPort(int port)
{
    SetManagerEndpointPort(&NetworkManager::GetProxyAddress, &NetworkManager::SetProxyAddress, port);
}

bool Network_GetUseProxy()
{
    NetworkManager* manager = GetNetworkManagerPtr();
    return manager != nullptr && manager->GetUseProxy();
}

void Network_SetUseProxy(bool use)
{
    if (NetworkManager* manager = GetNetworkManagerPtr())
        manager->SetUseProxy(use);
}

ScriptingStringPtr Network_GetProxyPassword()
{
    NetworkManager* manager = GetNetworkManagerPtr();
    return NewString(manager != nullptr ? manager->GetProxyPassword() : std::string());
}

void Network_SetProxyPassword(ScriptingStringPtr password)
{
    if (NetworkManager* manager = GetNetworkManagerPtr())
        manager->SetProxyPassword(ScriptingStringToCpp(password).c_str());
}

int Network_GetConnectionTesterPort()
{
    return GetManagerEndpointPort(&NetworkManager::GetConnectionTesterAddress);
}

void Network_SetConnectionTesterPort(int port)
{
    SetManagerEndpointPort(&NetworkManager::GetConnectionTesterAddress, &NetworkManager::SetConnectionTesterAddress,
                           port);
}

int Network_GetMaxConnections()
{
    NetworkManager* manager = GetNetworkManagerPtr();
    return manager != nullptr ? manager->GetMaxConnections() : 0;
}

void Network_SetMaxConnections(int count)
{
    if (NetworkManager* manager = GetNetworkManagerPtr())
        manager->SetMaxConnections(count);
}
}

void RegisterInternalCalls_OrvixEngineNetwork()
{
    static const InternalCallEntry kEntries[] = {
        BindInternalCall("OrvixEngine.NetworkPlayer::Internal_GetIPAddress", &NetworkPlayer_GetIPAddress),
        BindInternalCall("OrvixEngine.NetworkPlayer::Internal_GetPort", &NetworkPlayer_GetPort),
        BindInternalCall("OrvixEngine.NetworkPlayer::Internal_GetLocalPort", &NetworkPlayer_GetLocalPort),
        BindInternalCall("OrvixEngine.NetworkPlayer::Internal_GetPlayerIndex", &NetworkPlayer_GetPlayerIndex),
        BindInternalCall("OrvixEngine.NetworkPlayer::Internal_GetGUID", &NetworkPlayer_GetGUID),
        BindInternalCall("OrvixEngine.NetworkPlayer::Internal_GetLocalGUID", &NetworkPlayer_GetLocalGUID),
        BindInternalCall("OrvixEngine.NetworkPlayer::Internal_GetLocalIP", &NetworkPlayer_GetLocalIP),
        BindInternalCall("OrvixEngine.NetworkPlayer::Internal_GetExternalIP", &NetworkPlayer_GetExternalIP),
        BindInternalCall("OrvixEngine.NetworkPlayer::Internal_GetExternalPort", &NetworkPlayer_GetExternalPort),

        BindInternalCall("OrvixEngine.Ping::.ctor", &Ping_Construct),
        BindInternalCall("OrvixEngine.Ping::DestroyPing", &Ping_DestroyPing),
        BindInternalCall("OrvixEngine.Ping::get_isDone", &Ping_GetIsDone),
        BindInternalCall("OrvixEngine.Ping::get_time", &Ping_GetTime),
        BindInternalCall("OrvixEngine.Ping::get_ip", &Ping_GetIP),

        BindInternalCall("OrvixEngine.NetworkViewID::get_unassigned", &NetworkViewID_GetUnassigned),
        BindInternalCall("OrvixEngine.NetworkViewID::INTERNAL_CALL_Internal_IsMine", &NetworkViewID_IsMine),
        BindInternalCall("OrvixEngine.NetworkViewID::INTERNAL_CALL_Internal_GetOwner", &NetworkViewID_GetOwner),
        BindInternalCall("OrvixEngine.NetworkViewID::INTERNAL_CALL_Internal_GetString", &NetworkViewID_GetString),
        BindInternalCall("OrvixEngine.NetworkViewID::INTERNAL_CALL_Internal_Compare", &NetworkViewID_Compare),
        BindInternalCall("OrvixEngine.NetworkMessageInfo::NullNetworkView", &NetworkMessageInfo_NullNetworkView),

        ORVIX_BIND_PROPERTY("OrvixEngine.NetworkView", "observed", NetworkView_GetObserved, NetworkView_SetObserved),
        ORVIX_BIND_PROPERTY("OrvixEngine.NetworkView", "stateSynchronization", NetworkView_GetStateSynchronization,
                            NetworkView_SetStateSynchronization),
        ORVIX_BIND_PROPERTY("OrvixEngine.NetworkView", "group", NetworkView_GetGroup, NetworkView_SetGroup),
        BindInternalCall("OrvixEngine.NetworkView::Internal_GetViewID", &NetworkView_GetViewID),
        BindInternalCall("OrvixEngine.NetworkView::INTERNAL_CALL_Internal_SetViewID", &NetworkView_SetViewID),
        BindInternalCall("OrvixEngine.NetworkView::SetScope", &NetworkView_SetScope),
        BindInternalCall("OrvixEngine.NetworkView::INTERNAL_CALL_Find", &NetworkView_Find),

        BindInternalCall("OrvixEngine.Network::InitializeServer", &Network_InitializeServer),
        BindInternalCall("OrvixEngine.Network::Internal_InitializeServerDeprecated",
                         &Network_InitializeServerDeprecated),
        ORVIX_BIND_PROPERTY("OrvixEngine.Network", "incomingPassword", Network_GetIncomingPassword,
                            Network_SetIncomingPassword),
        ORVIX_BIND_PROPERTY("OrvixEngine.Network", "logLevel", Network_GetLogLevel, Network_SetLogLevel),
        BindInternalCall("OrvixEngine.Network::InitializeSecurity", &Network_InitializeSecurity),
        BindInternalCall("OrvixEngine.Network::Internal_ConnectToSingleIP", &Network_ConnectToSingleIP),
        BindInternalCall("OrvixEngine.Network::Internal_ConnectToGuid", &Network_ConnectToGuid),
        BindInternalCall("OrvixEngine.Network::Internal_ConnectToIPs", &Network_ConnectToIPs),
        BindInternalCall("OrvixEngine.Network::Disconnect", &Network_Disconnect),
        BindInternalCall("OrvixEngine.Network::CloseConnection", &Network_CloseConnection),
        BindInternalCall("OrvixEngine.Network::get_connections", &Network_GetConnections),
        BindInternalCall("OrvixEngine.Network::Internal_GetPlayer", &Network_GetPlayer),
        BindInternalCall("OrvixEngine.Network::Internal_AllocateViewID", &Network_AllocateViewID),
        BindInternalCall("OrvixEngine.Network::INTERNAL_CALL_Instantiate", &Network_Instantiate),
        BindInternalCall("OrvixEngine.Network::INTERNAL_CALL_Destroy", &Network_Destroy),
        BindInternalCall("OrvixEngine.Network::DestroyPlayerObjects", &Network_DestroyPlayerObjects),
        BindInternalCall("OrvixEngine.Network::INTERNAL_CALL_Internal_RemoveRPCs", &Network_RemoveRPCs),
        BindInternalCall("OrvixEngine.Network::get_isClient", &Network_GetIsClient),
        BindInternalCall("OrvixEngine.Network::get_isServer", &Network_GetIsServer),
        BindInternalCall("OrvixEngine.Network::get_peerType", &Network_GetPeerType),
        BindInternalCall("OrvixEngine.Network::SetLevelPrefix", &Network_SetLevelPrefix),
        BindInternalCall("OrvixEngine.Network::GetLastPing", &Network_GetLastPing),
        BindInternalCall("OrvixEngine.Network::GetAveragePing", &Network_GetAveragePing),
        BindInternalCall("OrvixEngine.Network::HavePublicAddress", &Network_HavePublicAddress),
        BindInternalCall("OrvixEngine.Network::TestConnection", &Network_TestConnection),
        BindInternalCall("OrvixEngine.Network::TestConnectionNAT", &Network_TestConnectionNAT),
        ORVIX_BIND_PROPERTY("OrvixEngine.Network", "connectionTesterIP", Network_GetConnectionTesterIP,
                            Network_SetConnectionTesterIP),
        ORVIX_BIND_PROPERTY("OrvixEngine.Network", "connectionTesterPort", Network_GetConnectionTesterPort,
                            Network_SetConnectionTesterPort),
        ORVIX_BIND_PROPERTY("OrvixEngine.Network", "useNat", Network_GetUseNat, Network_SetUseNat),
        ORVIX_BIND_PROPERTY("OrvixEngine.Network", "natFacilitatorIP", Network_GetNatFacilitatorIP,
                            Network_SetNatFacilitatorIP),
        ORVIX_BIND_PROPERTY("OrvixEngine.Network", "natFacilitatorPort", Network_GetNatFacilitatorPort,
                            Network_SetNatFacilitatorPort),
        ORVIX_BIND_PROPERTY("OrvixEngine.Network", "proxyIP", Network_GetProxyIP, Network_SetProxyIP),
        ORVIX_BIND_PROPERTY("OrvixEngine.Network", "proxyPort", Network_GetProxyPort, Network_SetProxyPort),
        ORVIX_BIND_PROPERTY("OrvixEngine.Network", "useProxy", Network_GetUseProxy, Network_SetUseProxy),
        ORVIX_BIND_PROPERTY("OrvixEngine.Network", "proxyPassword", Network_GetProxyPassword, Network_SetProxyPassword),
        ORVIX_BIND_PROPERTY("OrvixEngine.Network", "sendRate", Network_GetSendRate, Network_SetSendRate),
        ORVIX_BIND_PROPERTY("OrvixEngine.Network", "isMessageQueueRunning", Network_GetIsMessageQueueRunning,
                            Network_SetIsMessageQueueRunning),
        BindInternalCall("OrvixEngine.Network::SetReceivingEnabled", &Network_SetReceivingEnabled),
        BindInternalCall("OrvixEngine.Network::Internal_SetSendingGlobal", &Network_SetSendingGlobal),
        BindInternalCall("OrvixEngine.Network::Internal_SetSendingSpecific", &Network_SetSendingSpecific),
        BindInternalCall("OrvixEngine.Network::Internal_GetTime", &Network_GetTime),
        ORVIX_BIND_PROPERTY("OrvixEngine.Network", "minimumAllocatableViewIDs", Network_GetMinimumAllocatableViewIDs,
                            Network_SetMinimumAllocatableViewIDs),
        ORVIX_BIND_PROPERTY("OrvixEngine.Network", "maxConnections", Network_GetMaxConnections,
                            Network_SetMaxConnections),
    };
    RegisterInternalCalls(kEntries, sizeof(kEntries) / sizeof(kEntries[0]));
}
