#include "Runtime/Networking/NetworkManager.h"

#include <algorithm>
#include <cstdio>
#include <set>

#include "Platform/NetKit/MessageIdentifiers.h"
#include "Platform/NetKit/NatPunchthrough.h"
#include "Platform/NetKit/RakPeer.h"
#include "Platform/NetKit/RemoteProcedureCall.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Managers/ManagerContext.h"
#include "Runtime/Core/Messages/EngineMessages.h"
#include "Runtime/Core/Objects/ClassRegistration.h"
#include "Runtime/Core/Utilities/PlatformServices.h"
#include "Runtime/Core/Utilities/Word.h"
#include "Runtime/Networking/ConnectionTester.h"
#include "Runtime/Networking/MasterServerInterface.h"
#include "Runtime/Networking/NetworkMessages.h"
#include "Runtime/Networking/NetworkScriptCalls.h"
#include "Runtime/Networking/NetworkView.h"
#include "Runtime/Networking/Ping.h"
#include "Runtime/Networking/StatePacker.h"
#include "Runtime/Scene/CloneObject.h"
#include "Runtime/Scene/ComponentTransfer.h"
#include "Runtime/Scene/DestroyObject.h"
#include "Runtime/Scene/GameObject.h"
#include "Runtime/Scene/Transform.h"
#include "Runtime/Scene/Player/BroadcastMessages.h"
#include "Runtime/Serialization/TransferFunctions.h"

namespace
{
const unsigned kThreadSleepMs = 1;
std::string s_DefaultConnectionTesterHost;
std::string s_DefaultFacilitatorHost;
std::string s_DefaultProxyHost;
const uint16_t kDefaultFacilitatorPort = 50005;
const uint16_t kDefaultProxyPort = 10746;
const char* const kProxyUnresolved =
    "Cannot resolve proxy address, make sure you are connected to the internet before connecting to a server.";
const char* const kFacilitatorUnresolved = "Cannot resolve facilitator address, make sure you are connected to the "
                                           "internet before connecting to a server with NAT punchthrough enabled";

// An endpoint whose IP is unset takes the default host setting's.
bool ResolveEndpoint(RakNet::SystemAddress& address, const std::string& defaultHost, const char* failure)
{
    if (address.binaryAddress != RakNet::UNASSIGNED_SYSTEM_ADDRESS.binaryAddress)
        return true;
    RakNet::SystemAddress resolved = address;
    if (defaultHost.empty() || !resolved.SetBinaryAddress(defaultHost.c_str()))
    {
        ErrorString(failure);
        return false;
    }
    address.binaryAddress = resolved.binaryAddress;
    return true;
}
const unsigned kConnectBlockMs = 200;
const char* const kConnectRefused =
    "Failed to connect. This is caused by an incorrect parameters, internal error or too many existing connections.";
const char* const kPeerNotStarted = "Failed to initialize network connection before connecting.";
const char* const kRequestViewIDBatch = "__RPCRequestViewIDBatch";
const char* const kReceiveViewIDBatch = "__RPCReceiveViewIDBatch";
const char* const kNetworkDestroy = "__RPCNetworkDestroy";
const char* const kNetworkInstantiate = "__RPCNetworkInstantiate";
const uint8_t kWholeGameObject = 255;
const int kModeServer = 0;
const int kModeAll = 2;
const int kModeTarget = 3;
const int kModeBuffered = 4;

std::set<std::string>& ScriptRPCNames()
{
    static std::set<std::string> names;
    return names;
}

// The bits of `in` from its read position on, appended to `out`.
void CopyRemainingBits(RakNet::BitStream& in, RakNet::BitStream& out)
{
    const uint32_t bits = static_cast<uint32_t>(in.GetNumberOfUnreadBits());
    std::vector<unsigned char> rest((bits + 7) / 8);
    in.ReadBits(rest.data(), bits, false);
    out.WriteBits(rest.data(), bits, false);
}

// The views of a hierarchy, depth first: a game object's in component
// order, then its children's.
void CollectViews(Orvix::GameObject& go, std::vector<NetworkView*>& views)
{
    for (size_t i = 0; i < go.GetComponentCount(); ++i)
    {
        if (NetworkView* view = ObjectCast<NetworkView>(&go.GetComponentAtIndex(i)))
            views.push_back(view);
    }
    if (Transform* transform = go.GetTransformComponent())
    {
        for (size_t i = 0; i < transform->GetChildrenCount(); ++i)
        {
            if (Orvix::GameObject* child = transform->GetChild(i).GetGameObjectPtr())
                CollectViews(*child, views);
        }
    }
}

Orvix::GameObject* GameObjectOf(Object* object)
{
    if (Orvix::GameObject* go = ObjectCast<Orvix::GameObject>(object))
        return go;
    if (Orvix::Component* component = ObjectCast<Orvix::Component>(object))
        return component->GetGameObjectPtr();
    return nullptr;
}

Object* NetworkManagerFactory(MemLabelIdentifier label, ObjectCreationMode)
{
    return NewObjectWithLabel<NetworkManager>(label);
}

void BroadcastScriptMessage(const MessageDescriptor& message, bool hasArgument, int argument)
{
    if (hasArgument)
        BroadcastToActiveGameObjectsInt(message, argument);
    else
        BroadcastToActiveGameObjects(message);
}

NetworkManager::ScriptMessageSink s_ScriptMessageSink = &BroadcastScriptMessage;

uint8_t MessageIDOf(const RakNet::Packet& packet)
{
    if (packet.data.empty())
        return 0;
    if (packet.data[0] == ID_TIMESTAMP && packet.data.size() >= 10)
        return packet.data[9];
    return packet.data[0];
}

std::string GuidText(uint64_t guid)
{
    return std::to_string(static_cast<unsigned long long>(guid));
}

template<class T>
void EraseView(std::vector<T*>& list, T* view)
{
    list.erase(std::remove(list.begin(), list.end(), view), list.end());
}
}

template<class TransferFunction>
void NetworkPrefabGUID::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(data[0], "data[0]");
    transfer.Transfer(data[1], "data[1]");
    transfer.Transfer(data[2], "data[2]");
    transfer.Transfer(data[3], "data[3]");
}

template<class TransferFunction>
void NetworkPrefabEntry::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(first, "first");
    transfer.Transfer(second, "second");
}

NetworkManager::NetworkManager(MemLabelIdentifier label) : GlobalGameManager(label), m_Peer(new RakNet::RakPeer()), m_Pings(new PingWorker())
{
    m_ConnectionTesterAddress = RakNet::UNASSIGNED_SYSTEM_ADDRESS;
    m_ConnectionTesterAddress.port = ConnectionTester::kDefaultPort;
    m_FacilitatorAddress = RakNet::UNASSIGNED_SYSTEM_ADDRESS;
    m_FacilitatorAddress.port = kDefaultFacilitatorPort;
    m_ProxyAddress = RakNet::UNASSIGNED_SYSTEM_ADDRESS;
    m_ProxyAddress.port = kDefaultProxyPort;
    RegisterRPC(kRequestViewIDBatch, &NetworkManager::ReceiveViewIDBatchRequest);
    RegisterRPC(kReceiveViewIDBatch, &NetworkManager::ReceiveViewIDBatch);
    RegisterRPC(kNetworkDestroy, &NetworkManager::ReceiveNetworkDestroy);
    RegisterRPC(kNetworkInstantiate, &NetworkManager::ReceiveNetworkInstantiate);
    Disconnect(0, true);
}

NetworkManager::~NetworkManager()
{
    for (NetworkView* view : m_AllViews)
        view->DetachFromManager();
}

template<class TransferFunction>
void NetworkManager::Transfer(TransferFunction& transfer)
{
    GlobalGameManager::Transfer(transfer);
    transfer.Transfer(m_DebugLevel, "m_DebugLevel");
    transfer.Transfer(m_Sendrate, "m_Sendrate");
    transfer.Transfer(m_AssetToPrefab, "m_AssetToPrefab");
}

IMPLEMENT_OBJECT_SERIALIZE(NetworkManager)
INSTANTIATE_OBJECT_TRANSFER(NetworkManager)

void NetworkManager::MainThreadCleanup()
{
    if (m_Peer)
        m_Peer->Shutdown(0);
    for (NetworkView* view : m_AllViews)
        view->DetachFromManager();
    m_AllViews.clear();
    m_SendingViews.clear();
    m_QuietViews.clear();
    GlobalGameManager::MainThreadCleanup();
}

void NetworkManager::SetScriptMessageSink(ScriptMessageSink sink)
{
    s_ScriptMessageSink = sink != nullptr ? sink : &BroadcastScriptMessage;
}

void NetworkManager::SendScriptMessageWith(const MessageDescriptor& message, int argument)
{
    s_ScriptMessageSink(message, true, argument);
}

void NetworkManager::SendScriptMessage(const MessageDescriptor& message) const
{
    s_ScriptMessageSink(message, false, 0);
}

void NetworkManager::SendScriptMessage(const MessageDescriptor& message, int argument) const
{
    s_ScriptMessageSink(message, true, argument);
}

void NetworkManager::Refuse(const RakNet::Packet& packet, const char* reason, const char* errorFormat) const
{
    const EngineString refusal = Format("Refused message %d from %s: %s", MessageIDOf(packet),
                                        packet.systemAddress.ToString().c_str(), reason);
    ErrorString(Format(errorFormat, refusal.c_str()).c_str());
}

void NetworkManager::RefuseMalformed(const RakNet::Packet& packet, const char* reason, const char* errorFormat)
{
    Refuse(packet, reason, errorFormat);
    DropSender(packet.systemAddress);
}

// A client whose message does not parse is trusted with nothing more: the
// server drops it at once, without waiting for what is still to be sent
// to it, and its player leaves as after a disconnect. The others go on.
// The proxy, the facilitator and the connection tester speak for others
// and are kept; a client behind the proxy is dropped through it.
void NetworkManager::DropSender(const RakNet::SystemAddress& sender)
{
    if (m_PeerType != kServer || m_Peer == nullptr || sender == m_ProxyAddress || sender == m_FacilitatorAddress ||
        sender == m_ConnectionTesterAddress)
        return;
    LogString(Format("Dropped the connection to %s, which sent a malformed message", sender.ToString().c_str()).c_str());
    const int player = GetPlayerIDForAddress(sender);
    const NetworkPlayerRecord* record = FindPlayer(player);
    if (record != nullptr && record->relayed)
    {
        CloseConnection(player, true);
        return;
    }
    m_Peer->DropConnection(sender);
    if (record != nullptr)
        RemovePlayer(sender);
}

int NetworkManager::InitializeServer(int connections, int listenPort, bool useNat)
{
    Disconnect(kConnectBlockMs, false);
    if (connections < 0 || listenPort < 0 || listenPort > 0xFFFF)
    {
        ErrorString("Failed to initialize network interface. Is the listen port already in use?");
        return -2;
    }
    m_MaxConnections = connections;
    m_UseNat = useNat;
    if (!m_Peer->Startup(static_cast<unsigned>(connections) + 2, static_cast<uint16_t>(listenPort), kThreadSleepMs))
    {
        ErrorString("Failed to initialize network interface. Is the listen port already in use?");
        return -2;
    }
    m_Peer->SetMaximumIncomingConnections(static_cast<unsigned>(connections));
    m_PlayerID = 0;
    m_LastPlayerID = 0;
    m_SendingGroups = 0xFFFFFFFFu;
    m_Allocator.ResetForServer(m_MinimumAllocatableViewIDs, 0);
    m_Allocator.NewBatchForPlayer(0);
    m_PeerType = kServer;
    if (m_DebugLevel >= 1)
        LogString("Running as server. Player ID is 0.");
    if (m_UseNat && !m_Peer->IsConnected(m_FacilitatorAddress) && !ConnectToFacilitator())
        ErrorString("Failed to connect to NAT facilitator\n");
    // Through the proxy the server is ready once it has a relay port.
    if (m_UseProxy)
    {
        if (!ConnectToProxy())
            ErrorString(Format("Failed to connect to proxy server at %s.", m_ProxyAddress.ToString().c_str()).c_str());
        return 0;
    }
    SendScriptMessage(kOnServerInitialized, 0);
    return 0;
}

bool NetworkManager::ConnectToProxy()
{
    return ResolveEndpoint(m_ProxyAddress, s_DefaultProxyHost, kProxyUnresolved) &&
           m_Peer->Connect(m_ProxyAddress.ToString(false).c_str(), m_ProxyAddress.port, m_ProxyPassword);
}

bool NetworkManager::Send(const RakNet::BitStream& message, int reliability, const RakNet::SystemAddress& target)
{
    const RakNet::PacketReliability how = static_cast<RakNet::PacketReliability>(reliability);
    if (m_UseProxy && m_PeerType == kServer)
    {
        for (const NetworkPlayerRecord& p : m_Players)
        {
            if (!p.relayed || p.address != target)
                continue;
            RakNet::BitStream wrapped;
            wrapped.WriteU8(kRelayToClient);
            RakNet::WriteAddress(wrapped, target);
            wrapped.WriteBytes(message.GetData(), message.GetNumberOfBytesUsed());
            return m_Peer->Send(wrapped, how, 0, m_ProxyAddress, false);
        }
    }
    else if (m_UseProxy && m_PeerType == kClient && target == m_ProxyAddress)
    {
        RakNet::BitStream wrapped;
        wrapped.WriteU8(kRelayToServer);
        wrapped.WriteBytes(message.GetData(), message.GetNumberOfBytesUsed());
        return m_Peer->Send(wrapped, how, 0, m_ProxyAddress, false);
    }
    return m_Peer->Send(message, how, 0, target, false);
}

bool NetworkManager::HandleProxyPacket(const RakNet::Packet& packet, int id)
{
    if (id == kRelayedFromClient || id == kRelayService)
    {
        if (m_PeerType != kServer || !m_UseProxy || packet.systemAddress != m_ProxyAddress)
        {
            Refuse(packet, "relay message not from the proxy");
            return true;
        }
        if (id == kRelayedFromClient)
        {
            HandleRelayed(packet);
            return true;
        }
        RakNet::BitStream in(packet.data.data(), packet.data.size());
        int32_t version = 0;
        uint16_t port = 0;
        if (!ReadRelayServiceReply(in, version, port))
        {
            Refuse(packet, "malformed relay service reply");
            return true;
        }
        if (m_DebugLevel >= 2)
            LogString(Format("Proxy version %d", version).c_str());
        m_RelayPort = port;
        if (port != 0)
        {
            if (m_DebugLevel >= 2)
                LogString(
                    Format("Successfully initialized relay service from proxy server. Using port %u.", unsigned(port))
                        .c_str());
            SendScriptMessage(kOnServerInitialized, -2);
        }
        else
        {
            if (m_DebugLevel >= 2)
                LogString("Failed to initialize relay service from proxy server. No available ports reported.");
            SendScriptMessage(kOnServerInitialized, -1);
        }
        return true;
    }
    if (id == ID_CONNECTION_REQUEST_ACCEPTED && !m_UseProxy && m_PeerType == kServer &&
        !m_ProxyAddress.IsUnassigned() && packet.systemAddress == m_ProxyAddress)
    {
        ErrorString("Connected to proxy server but proxy support not enabled.");
        return true;
    }
    if (!m_UseProxy || packet.systemAddress != m_ProxyAddress || m_ProxyAddress.IsUnassigned())
        return false;
    const std::string proxy = m_ProxyAddress.ToString();
    switch (id)
    {
        case ID_CONNECTION_REQUEST_ACCEPTED:
            if (m_PeerType == kServer)
            {
                m_Scratch.Reset();
                WriteRelayServiceRequest(m_Scratch);
                if (!m_Peer->Send(m_Scratch, RakNet::RELIABLE_ORDERED, 0, m_ProxyAddress, false))
                    ErrorString("Failed to send server init to proxy server.");
                else if (m_DebugLevel >= 1)
                    LogString(Format("Sending init req. to proxy server at %s", proxy.c_str()).c_str());
            }
            else
            {
                ProxyClientInitialization init;
                init.server = m_ServerAddress;
                init.password = m_ConnectPassword;
                init.useNat = m_UseNat;
                m_Scratch.Reset();
                WriteProxyClientInitialization(m_Scratch, init);
                if (!m_Peer->Send(m_Scratch, RakNet::RELIABLE_ORDERED, 0, m_ProxyAddress, false))
                    ErrorString("Failed to send client init to server.");
                else if (m_DebugLevel >= 1)
                    LogString(Format("Sending init req. to %s, relayed through proxy", m_ServerAddress.ToString().c_str())
                                  .c_str());
            }
            return true;
        case ID_DISCONNECTION_NOTIFICATION:
        case ID_CONNECTION_LOST:
            if (m_DebugLevel >= 2)
                LogString(Format("Lost connection to proxy server at %s", proxy.c_str()).c_str());
            if (m_PeerType == kClient)
                LoseServer(id);
            return true;
        case ID_INVALID_PASSWORD:
            FailedToConnect("The proxy server is using a password and has refused our connection because we did not "
                            "set it correctly.",
                            id);
            return true;
        default:
            return false;
    }
}

void NetworkManager::HandleRelayed(const RakNet::Packet& packet)
{
    RakNet::Packet inner;
    uint8_t innerID = 0;
    if (!ReadRelayedMessage(packet.data, inner.systemAddress, inner.data, innerID))
    {
        Refuse(packet, "truncated relayed message");
        return;
    }
    const std::string client = inner.systemAddress.ToString();
    switch (innerID)
    {
        case ID_RPC:
            HandleRPC(inner, "Error receiving proxy RPC: %s");
            return;
        case ID_DISCONNECTION_NOTIFICATION:
        {
            const int player = GetPlayerIDForAddress(inner.systemAddress);
            if (player == -1)
            {
                Refuse(packet, "relayed disconnect of a client that is not a player");
                return;
            }
            if (m_DebugLevel >= 1)
                LogString(Format("A proxied client has disconnected from this server. Player ID %d, IP %s", player,
                                 client.c_str())
                              .c_str());
            RemovePlayer(inner.systemAddress);
            return;
        }
        case kStateUpdate:
        case kInitialState:
            if (m_DebugLevel >= 2)
                LogString(Format("State update from client %s, through proxy", client.c_str()).c_str());
            HandleState(inner);
            return;
        case kClientInitialization:
        {
            RakNet::BitStream in(inner.data.data(), inner.data.size());
            RelayedClientInitialization init;
            if (!ReadRelayedClientInitialization(in, init))
            {
                Refuse(packet, "malformed relayed client initialisation");
                return;
            }
            if (GetPlayerIDForAddress(inner.systemAddress) != -1)
            {
                Refuse(packet, "a second client initialisation from a connected player");
                return;
            }
            // The proxy cannot check the server's password: the server does.
            if (init.password != m_IncomingPassword)
            {
                Refuse(packet, "relayed client with a wrong password");
                return;
            }
            // Relayed clients count against the same limit as direct ones.
            if (m_Players.size() >= static_cast<size_t>(m_MaxConnections))
            {
                Refuse(packet, "relayed client while no connections are free");
                return;
            }
            if (m_DebugLevel >= 2)
                LogString(Format("Proxy version %d", init.proxyVersion).c_str());
            AddPlayer(inner.systemAddress, 0, true);
            return;
        }
        default:
            ErrorString(Format("Unhandled relayed message %d from %s", innerID, client.c_str()).c_str());
            return;
    }
}

const RakNet::SystemAddress& NetworkManager::GetResolvedFacilitatorAddress()
{
    ResolveEndpoint(m_FacilitatorAddress, s_DefaultFacilitatorHost, kFacilitatorUnresolved);
    return m_FacilitatorAddress;
}

bool NetworkManager::ConnectToFacilitator()
{
    return ResolveEndpoint(m_FacilitatorAddress, s_DefaultFacilitatorHost, kFacilitatorUnresolved) &&
           m_Peer->Connect(m_FacilitatorAddress.ToString(false).c_str(), m_FacilitatorAddress.port, "");
}

int NetworkManager::ConnectToGUID(uint64_t guid, const std::string& password)
{
    m_UseNat = true;
    Disconnect(kConnectBlockMs, true);
    if (!m_Peer->Startup(2, 0, kThreadSleepMs))
    {
        ErrorString(kPeerNotStarted);
        return -2;
    }
    const int result = ServiceConnectResult(ConnectToFacilitator(), m_FacilitatorAddress,
                                            "Failed to connect to NAT facilitator at %s\n",
                                            "Sent connect request to facilitator at %s\n", password);
    if (result == 0)
        m_NatTargetGuid = guid;
    return result;
}

int NetworkManager::ServiceConnectResult(bool requested, const RakNet::SystemAddress& service, const char* failed,
                                         const char* sent, const std::string& password)
{
    const std::string address = service.ToString();
    if (!requested)
    {
        ErrorString(Format(failed, address.c_str()).c_str());
        return -2;
    }
    if (m_DebugLevel >= 1)
        LogString(Format(sent, address.c_str()).c_str());
    m_ConnectPassword = password;
    return 0;
}

void NetworkManager::ChangeFacilitator(const RakNet::SystemAddress& address)
{
    const bool wasConnected = m_Peer->IsConnected(m_FacilitatorAddress);
    if (wasConnected)
        m_Peer->CloseConnection(m_FacilitatorAddress, true);
    m_PreviousFacilitatorAddress = m_FacilitatorAddress;
    m_FacilitatorAddress = address;
    if (wasConnected && !ConnectToFacilitator())
        ErrorString("Internal problem connecting to new facilitator address");
}

bool NetworkManager::HandleNatPacket(const RakNet::Packet& packet, int id)
{
    const bool fromFacilitator = packet.systemAddress == m_FacilitatorAddress;
    const std::string facilitator = m_FacilitatorAddress.ToString();
    // Services this peer left on a redirect say goodbye.
    if (!fromFacilitator && (id == ID_DISCONNECTION_NOTIFICATION || id == ID_CONNECTION_LOST) &&
        (packet.systemAddress == m_PreviousFacilitatorAddress || packet.systemAddress == m_PreviousMasterServerAddress))
        return true;
    if (fromFacilitator && id == ID_CONNECTION_REQUEST_ACCEPTED)
    {
        if (m_DebugLevel >= 1)
            LogString(Format("Connected to facilitator at %s\n", facilitator.c_str()).c_str());
        if (m_PeerType != kServer && m_UseNat && m_NatTargetGuid != 0)
        {
            if (m_DebugLevel >= 1)
                LogString(Format("Doing NAT punch through to %s using %s\n", GuidText(m_NatTargetGuid).c_str(),
                                 facilitator.c_str())
                              .c_str());
            RakNet::NatPunchthroughClient::OpenNAT(*m_Peer, m_NatTargetGuid, m_FacilitatorAddress);
        }
        return true;
    }
    if (fromFacilitator && (id == ID_DISCONNECTION_NOTIFICATION || id == ID_CONNECTION_LOST))
    {
        if (m_PeerType == kServer && m_UseNat)
        {
            if (ConnectToFacilitator())
                LogString("Connection lost to NAT facilitator, reconnecting.\n");
            else
                ErrorString(Format("Failed to reconnect to NAT facilitator at %s\n", facilitator.c_str()).c_str());
        }
        return true;
    }
    if (id == ID_NAT_CONNECT_AT)
    {
        if (m_UseNat)
            RakNet::NatPunchthroughClient::OnPacket(*m_Peer, packet, m_FacilitatorAddress);
        else
            Refuse(packet, "punch instruction without NAT punch-through in use");
        return true;
    }
    if (id == ID_NAT_TARGET_NOT_CONNECTED || id == ID_NAT_CONNECTION_TO_TARGET_LOST)
    {
        uint64_t target = 0;
        if (!fromFacilitator || !RakNet::ReadNatTargetGuid(packet, target))
        {
            Refuse(packet, "malformed or not from the facilitator");
            return true;
        }
        m_NatTargetGuid = 0;
        const std::string shown = GuidText(target);
        if (id == ID_NAT_TARGET_NOT_CONNECTED)
            FailedToConnect(
                Format("NAT target %s not connected to NAT facilitator %s\n", shown.c_str(), facilitator.c_str()).c_str(),
                id);
        else
            FailedToConnect(Format("Connection to target %s lost\n", shown.c_str()).c_str(), id);
        return true;
    }
    if (id != ID_NAT_PUNCHTHROUGH_FAILED && id != ID_NAT_PUNCHTHROUGH_SUCCEEDED)
        return false;
    // Both come from this peer's own punch, never from a connection.
    if (packet.data.size() != 2 || !m_UseNat || m_Peer->IsConnected(packet.systemAddress))
    {
        Refuse(packet, "punch-through result not from a punch of this peer");
        return true;
    }
    const std::string other = packet.systemAddress.ToString();
    const std::string guid = GuidText(packet.guid);
    if (id == ID_NAT_PUNCHTHROUGH_FAILED)
    {
        if ((packet.data[1] & 0x80) != 0)
        {
            m_NatTargetGuid = 0;
            FailedToConnect(Format("Initiating NAT punchthrough attempt to target %s failed\n", guid.c_str()).c_str(),
                            id);
        }
        else
            ErrorString(Format("Receiving NAT punchthrough attempt from target %s failed\n", guid.c_str()).c_str());
        return true;
    }
    if (packet.data[1] == 0)
    {
        if (m_DebugLevel >= 1)
            LogString(Format("Successfully accepted NAT punchthrough connection from %s\n", other.c_str()).c_str());
        return true;
    }
    if (m_PeerType == kServer || m_NatTargetGuid == 0 || packet.guid != m_NatTargetGuid)
    {
        Refuse(packet, "punch-through to a target this peer did not ask for");
        return true;
    }
    if (m_DebugLevel >= 1)
        LogString(Format("Successfully performed NAT punchthrough to %s\n", other.c_str()).c_str());
    m_NatTargetGuid = 0;
    m_ServerAddress = packet.systemAddress;
    if (!m_Peer->Connect(packet.systemAddress.ToString(false).c_str(), packet.systemAddress.port, m_ConnectPassword))
        ErrorString(kConnectRefused);
    return true;
}

namespace
{
const time_t kPingConnectTimeoutSeconds = 6;

time_t ManagerWallClock()
{
    return time(nullptr);
}

NetworkManager::Clock s_ManagerClock = &ManagerWallClock;

bool StartClientPeer(RakNet::RakPeer& peer, int localPort)
{
    return localPort >= 0 && localPort <= 0xFFFF && peer.Startup(2, static_cast<uint16_t>(localPort), kThreadSleepMs);
}
}

void NetworkManager::SetClock(Clock clock)
{
    s_ManagerClock = clock != nullptr ? clock : &ManagerWallClock;
}

int NetworkManager::Connect(const char* ip, int remotePort, int localPort, const std::string& password)
{
    Disconnect(kConnectBlockMs, true);
    if (!StartClientPeer(*m_Peer, localPort))
    {
        ErrorString(kPeerNotStarted);
        return -2;
    }
    return ConnectCore(ip, remotePort, password);
}

int NetworkManager::Connect(const std::vector<std::string>& ips, int remotePort, int localPort,
                            const std::string& password)
{
    if (ips.empty())
    {
        ErrorString("Empty host IP list given in Connect\n");
        return -4;
    }
    if (ips.size() == 1)
        return Connect(ips[0].c_str(), remotePort, localPort, password);
    // As every connect does, this one starts from a clean peer.
    Disconnect(kConnectBlockMs, true);
    if (remotePort <= 0 || remotePort > 0xFFFF)
    {
        ErrorString(kConnectRefused);
        return -3;
    }
    if (!password.empty())
        m_ConnectPassword = password;
    for (const std::string& ip : ips)
    {
        if (ip.empty())
            continue;
        if (!m_Peer->IsActive() && !StartClientPeer(*m_Peer, localPort))
        {
            ErrorString(kPeerNotStarted);
            return -2;
        }
        m_Peer->Ping(ip.c_str(), static_cast<uint16_t>(remotePort), false);
    }
    m_PingConnectPending = true;
    m_PingConnectStart = s_ManagerClock();
    return 0;
}

void NetworkManager::HandlePong(const RakNet::Packet& packet)
{
    LogString(Format("Received pong from %s", packet.systemAddress.ToString().c_str()).c_str());
    if (!m_PingConnectPending)
        return;
    m_PingConnectPending = false;
    ConnectCore(packet.systemAddress.ToString(false).c_str(), packet.systemAddress.port, m_ConnectPassword);
}

int NetworkManager::ConnectCore(const char* ip, int remotePort, const std::string& password)
{
    m_UseNat = false;
    if (m_UseProxy)
    {
        RakNet::SystemAddress server;
        if (ip == nullptr || remotePort <= 0 || remotePort > 0xFFFF || !server.SetBinaryAddress(ip))
        {
            ErrorString(kConnectRefused);
            return -3;
        }
        server.port = static_cast<uint16_t>(remotePort);
        const int result = ServiceConnectResult(ConnectToProxy(), m_ProxyAddress, "Failed to connect to proxy server at %s\n",
                                                "Sent connect request to proxy at %s\n", password);
        if (result == 0)
            m_ServerAddress = server;
        return result;
    }
    if (ip == nullptr || remotePort <= 0 || remotePort > 0xFFFF ||
        !m_Peer->Connect(ip, static_cast<uint16_t>(remotePort), password))
    {
        ErrorString(kConnectRefused);
        return -3;
    }
    if (m_DebugLevel >= 1)
        LogString("Running as client. No player ID set yet.");
    return 0;
}

void NetworkManager::Disconnect(int blockMilliseconds, bool resetPassword)
{
    // Before the peer goes: the host's row is removed over it.
    if (MasterServerInterface* master = GetMasterServerInterfacePtr())
        master->NetworkDisconnected();
    m_Peer->Shutdown(static_cast<unsigned>(std::max(blockMilliseconds, 0)));
    if (m_PeerType == kServer || m_PeerType == kClient)
        SendScriptMessage(kOnDisconnectedFromServer, ID_DISCONNECTION_NOTIFICATION);
    if (resetPassword)
        SetIncomingPassword("");
    m_Players.clear();
    m_PeerType = kDisconnected;
    m_MessageQueueRunning = true;
    m_SendingGroups = 0;
    m_LevelPrefix = 0;
    m_ServerAddress = RakNet::UNASSIGNED_SYSTEM_ADDRESS;
    m_PreviousFacilitatorAddress = RakNet::UNASSIGNED_SYSTEM_ADDRESS;
    m_PreviousMasterServerAddress = RakNet::UNASSIGNED_SYSTEM_ADDRESS;
    m_NatTargetGuid = 0;
    m_ConnectPassword.clear();
    m_PingConnectPending = false;
    m_RelayPort = 0;
    m_PlayerID = -1;
    m_LastPlayerID = 0;
    m_LastSendTime = -1.0;
    m_PlayerSlots.clear();
    m_RPCBuffer.clear();
    for (NetworkView* view : m_AllViews)
        view->ResetForDisconnect();
}

void NetworkManager::OnCreatedOrLoaded(AwakeFromLoadMode mode)
{
    GlobalGameManager::OnCreatedOrLoaded(mode);
    m_PrefabToAsset.clear();
    for (const NetworkPrefabEntry& entry : m_AssetToPrefab)
        m_PrefabToAsset[entry.second.GetInstanceID()] = entry.first;
}

void NetworkManager::CloseConnection(int player, bool sendNotification)
{
    const NetworkPlayerRecord* record = FindPlayer(player);
    if (record == nullptr)
    {
        ErrorString("Couldn't close connection because the player is not connected.");
        return;
    }
    const RakNet::SystemAddress address = record->address;
    if (record->relayed)
    {
        // The proxy holds a relayed player's connection, not this peer: the
        // player hears the goodbye through it and leaves here at once.
        if (sendNotification)
        {
            m_Scratch.Reset();
            m_Scratch.WriteU8(ID_DISCONNECTION_NOTIFICATION);
            Send(m_Scratch, RakNet::RELIABLE_ORDERED, address);
        }
        RemovePlayer(address);
        return;
    }
    m_Peer->CloseConnection(address, sendNotification);
    // A silent close is reported by nobody, so it ends the player here.
    if (sendNotification)
        return;
    if (m_PeerType == kServer)
        RemovePlayer(address);
    else if (m_PeerType == kClient)
        LoseServer(ID_DISCONNECTION_NOTIFICATION);
}

void NetworkManager::InitializeSecurity()
{
    if (m_Peer->IsActive())
    {
        ErrorString("You may not be connected when initializing security layer.");
        return;
    }
    m_Peer->InitializeSecurity();
}

void NetworkManager::ShutdownForQuit()
{
    Disconnect(100, true);
    m_MinimumAllocatableViewIDs = 100;
    m_MaxConnections = 0;
}

void NetworkManager::SetMinimumAllocatableViewIDs(int count)
{
    m_MinimumAllocatableViewIDs = count;
    m_Allocator.SetMinimumAvailable(count);
}

void NetworkManager::SetMaxConnections(int count)
{
    if (count == -1)
        count = static_cast<int>(m_Players.size());
    if (count < 0)
        return;
    m_Peer->SetMaximumIncomingConnections(static_cast<unsigned>(count));
    m_MaxConnections = count;
}

void NetworkManager::SetIncomingPassword(const std::string& password)
{
    m_IncomingPassword = password;
    m_Peer->SetIncomingPassword(password);
}

double NetworkManager::GetTime() const
{
    return static_cast<double>(RakNet::GetTimeMS()) / 1000.0;
}

int NetworkManager::GetLastPing(int player) const
{
    return m_Peer->GetLastPing(GetAddressOfPlayer(player));
}

uint16_t NetworkManager::GetBoundPort() const
{
    return m_Peer->IsActive() ? m_Peer->GetBoundPort() : 0;
}

std::vector<int> NetworkManager::GetConnectionIDs() const
{
    std::vector<int> ids;
    for (const NetworkPlayerRecord& p : m_Players)
        ids.push_back(p.playerID);
    return ids;
}

void NetworkManager::SetReceivingEnabled(int player, int group, bool enabled)
{
    NetworkPlayerRecord* record = FindPlayer(player);
    if (record == nullptr)
    {
        ErrorString("SetReceivingEnabled failed because the player is not connected.");
        return;
    }
    if (group < 0 || group > 31)
        return;
    if (enabled)
        record->receivingGroups |= 1u << group;
    else
        record->receivingGroups &= ~(1u << group);
}

void NetworkManager::SetSendingEnabled(int group, bool enabled)
{
    if (group < 0 || group > 31)
        return;
    if (enabled)
        m_SendingGroups |= 1u << group;
    else
        m_SendingGroups &= ~(1u << group);
}

void NetworkManager::SetSendingEnabled(int player, int group, bool enabled)
{
    NetworkPlayerRecord* record = FindPlayer(player);
    if (record == nullptr)
    {
        ErrorString("SetSendingEnabled failed because the player is not connected.");
        return;
    }
    if (group < 0 || group > 31)
        return;
    if (m_DebugLevel >= 1)
        LogString(Format(enabled ? "Enabling sending group %d for player %d" : "Disabling sending group %d for player %d",
                         group, player)
                      .c_str());
    // Sent the group again after updates it missed, the player starts over
    // from a whole state of each of its views.
    if (enabled && ((record->sendingGroups >> group) & 1u) == 0)
    {
        for (NetworkView* view : m_AllViews)
        {
            if (view->GetGroup() == group)
                view->SetInitialStateSent(record->index, false);
        }
    }
    if (enabled)
        record->sendingGroups |= 1u << group;
    else
        record->sendingGroups &= ~(1u << group);
}

bool NetworkManager::MaySendToAddress(const RakNet::SystemAddress& address, int group) const
{
    for (const NetworkPlayerRecord& p : m_Players)
    {
        if (p.address == address)
            return (p.sendingGroups >> (group & 31)) & 1u;
    }
    if (m_DebugLevel >= 1)
        LogString(Format("NetworkPlayer instance not found for address %s, probably not connected",
                         address.ToString().c_str())
                      .c_str());
    return false;
}

int NetworkManager::GetPlayerIDForAddress(const RakNet::SystemAddress& address) const
{
    for (const NetworkPlayerRecord& p : m_Players)
    {
        if (p.address == address)
            return p.playerID;
    }
    return -1;
}

NetworkPlayerRecord* NetworkManager::FindPlayer(int playerID)
{
    for (NetworkPlayerRecord& p : m_Players)
    {
        if (p.playerID == playerID)
            return &p;
    }
    return nullptr;
}

RakNet::SystemAddress NetworkManager::GetAddressOfPlayer(int playerID) const
{
    for (const NetworkPlayerRecord& p : m_Players)
    {
        if (p.playerID == playerID)
            return p.address;
    }
    return RakNet::UNASSIGNED_SYSTEM_ADDRESS;
}

bool NetworkManager::GetProxiedSelf(RakNet::SystemAddress& address, uint64_t& guid) const
{
    if (!m_UseProxy || m_PeerType == kDisconnected || !m_Peer->IsConnected(m_ProxyAddress))
        return false;
    address = m_ProxyAddress;
    if (m_PeerType == kServer)
        address.port = m_RelayPort;
    guid = m_Peer->GetGuidOfAddress(m_ProxyAddress);
    return true;
}

RakNet::SystemAddress NetworkManager::GetOwnAddress() const
{
    RakNet::SystemAddress own;
    own.SetBinaryAddress("127.0.0.1");
    own.port = GetBoundPort();
    return own;
}

void NetworkManager::LinkView(NetworkView& view)
{
    if (std::find(m_AllViews.begin(), m_AllViews.end(), &view) == m_AllViews.end())
        m_AllViews.push_back(&view);
}

void NetworkManager::UnlinkView(NetworkView& view)
{
    EraseView(m_AllViews, &view);
    RemoveActiveView(view);
}

void NetworkManager::AddActiveView(NetworkView& view, bool sends)
{
    RemoveActiveView(view);
    (sends ? m_SendingViews : m_QuietViews).push_back(&view);
}

void NetworkManager::RemoveActiveView(NetworkView& view)
{
    EraseView(m_SendingViews, &view);
    EraseView(m_QuietViews, &view);
}

NetworkView* NetworkManager::FindView(const NetworkViewID& viewID) const
{
    // Views not given an ID yet all share the unassigned one: it names none.
    if (viewID.IsUnassigned())
        return nullptr;
    for (const std::vector<NetworkView*>* list : {&m_SendingViews, &m_QuietViews})
    {
        for (NetworkView* view : *list)
        {
            if (view->GetViewID() == viewID)
                return view;
        }
    }
    return nullptr;
}

NetworkView* NetworkManager::ViewIDToNetworkView(const NetworkViewID& viewID) const
{
    if (NetworkView* view = FindView(viewID))
        return view;
    ErrorString(
        Format("View ID %s not found during lookup. Strange behaviour may occur", viewID.ToString().c_str()).c_str());
    return nullptr;
}

NetworkViewID NetworkManager::AllocateViewID()
{
    const int needed = m_Allocator.BatchesNeeded();
    // A client asks the server; until the answers come it allocates from
    // what it holds.
    if (m_PeerType == kServer)
    {
        for (int i = 0; i < needed; ++i)
            m_Allocator.NewBatchForPlayer(m_PlayerID);
    }
    else if (m_PeerType == kClient)
    {
        const RakNet::BitStream empty;
        for (int i = 0; i < needed; ++i)
        {
            if (!SendRPC(kRequestViewIDBatch, empty, m_ServerAddress, false, false))
                ErrorString("Failed to request view id batch");
        }
        m_Allocator.AddRequestedBatches(needed);
    }
    const NetworkViewID id = m_Allocator.AllocateViewID();
    if (m_DebugLevel >= 1)
        LogString(Format("Allocating view ID %s.\n", id.ToString().c_str()).c_str());
    return id;
}

bool NetworkManager::IsViewIDMine(const NetworkViewID& viewID) const
{
    return m_PeerType != kDisconnected && m_Allocator.FindOwner(viewID) == m_PlayerID;
}

int NetworkManager::AllocatePlayerSlot()
{
    for (size_t i = 0; i < m_PlayerSlots.size(); ++i)
    {
        if (!m_PlayerSlots[i])
        {
            m_PlayerSlots[i] = true;
            return static_cast<int>(i);
        }
    }
    m_PlayerSlots.push_back(true);
    return static_cast<int>(m_PlayerSlots.size() - 1);
}

void NetworkManager::AddPing(PingRecord& ping)
{
    m_Pings->Add(ping);
}


void NetworkManager::SetDefaultProxyHost(const char* dotted)
{
    s_DefaultProxyHost = dotted != nullptr ? dotted : "";
}

void NetworkManager::SetDefaultFacilitatorHost(const char* dotted)
{
    s_DefaultFacilitatorHost = dotted != nullptr ? dotted : "";
}

void NetworkManager::SetDefaultConnectionTesterHost(const char* dotted)
{
    s_DefaultConnectionTesterHost = dotted != nullptr ? dotted : "";
}

void NetworkManager::SetConnectionTesterAddress(const RakNet::SystemAddress& address)
{
    m_ConnectionTesterAddress = address;
    if (!m_ConnectionTester)
        m_ConnectionTester.reset(new ConnectionTester(address));
    m_ConnectionTester->SetAddress(address);
    m_ConnectionTestResult = ConnectionTester::kUndetermined;
}

int NetworkManager::TestConnection(bool forceNAT, bool forceTest)
{
    if (m_ConnectionTestResult != ConnectionTester::kUndetermined && !forceTest)
        return m_ConnectionTestResult;
    if (m_ConnectionTesterAddress.binaryAddress == RakNet::UNASSIGNED_SYSTEM_ADDRESS.binaryAddress)
    {
        if (!ResolveEndpoint(m_ConnectionTesterAddress, s_DefaultConnectionTesterHost,
                             "Cannot resolve connection tester address, you must be connected to the internet before "
                             "performing this or set the address to something accessible to you."))
            return ConnectionTester::kError;
        if (m_ConnectionTester)
            m_ConnectionTester->SetAddress(m_ConnectionTesterAddress);
    }
    if (!m_ConnectionTester)
        m_ConnectionTester.reset(new ConnectionTester(m_ConnectionTesterAddress));
    m_ConnectionTestResult = m_ConnectionTester->Start(forceNAT, IsServer(), GetBoundPort());
    return m_ConnectionTestResult;
}

void NetworkManager::NetworkUpdate()
{
    m_Pings->Update();
    if (m_PingConnectPending && s_ManagerClock() - m_PingConnectStart >= kPingConnectTimeoutSeconds)
    {
        m_PingConnectPending = false;
        FailedToConnect("Unable to connect internally to NAT target(s), no response.", -5);
    }
    if (m_ConnectionTester)
        m_ConnectionTestResult = m_ConnectionTester->Update(GetBoundPort());
    if (m_MessageQueueRunning)
    {
        RakNet::Packet packet;
        while (m_Peer->Receive(packet))
        {
            // The master server's answers to this host's registration.
            MasterServerInterface* master = GetMasterServerInterfacePtr();
            if (master != nullptr && master->IsMasterServerAddress(packet.systemAddress))
            {
                master->ProcessPacket(packet);
                continue;
            }
            Dispatch(packet);
            if (!m_MessageQueueRunning)
                break;
        }
    }
    if (m_Peer->IsActive())
        SendStateRound();
}

void NetworkManager::SendStateRound()
{
    const double now = GetTimeSinceStartup();
    if (m_Sendrate <= 0.0f || now <= m_LastSendTime + 1.0 / m_Sendrate || m_Players.empty())
        return;
    const RakNet::SystemAddress own = GetOwnAddress();
    // A view may leave the list while it sends (a script destroying it).
    const std::vector<NetworkView*> views = m_SendingViews;
    for (NetworkView* view : views)
    {
        if (std::find(m_SendingViews.begin(), m_SendingViews.end(), view) == m_SendingViews.end())
            continue;
        // Without an ID a view has no copies to update.
        if (((m_SendingGroups >> (view->GetGroup() & 31)) & 1u) == 0 || view->GetViewID().IsUnassigned())
            continue;
        if (m_PeerType == kClient)
        {
            if (view->GetOwnerAddress() == own)
                view->SendState(m_ServerAddress, false);
        }
        else if (m_PeerType == kServer)
            view->SendState(view->GetOwnerAddress(), true);
    }
    m_LastSendTime = now;
}

void NetworkManager::FailedToConnect(const char* message, int code)
{
    ErrorString(message);
    SendScriptMessage(kOnFailedToConnect, code);
}

void NetworkManager::Dispatch(const RakNet::Packet& packet)
{
    const int id = MessageIDOf(packet);
    // The tester's connection to this server's port answers the public-address test.
    if (m_ConnectionTester && packet.systemAddress == m_ConnectionTester->GetAddress())
    {
        if (id == ID_NEW_INCOMING_CONNECTION)
        {
            m_ConnectionTester->PublicAddressReached();
            m_ConnectionTestResult = ConnectionTester::kPublicIPIsConnectable;
            return;
        }
        if (id == ID_DISCONNECTION_NOTIFICATION || id == ID_CONNECTION_LOST)
            return;
    }
    if (HandleNatPacket(packet, id) || HandleProxyPacket(packet, id))
        return;
    const std::string from = packet.systemAddress.ToString();
    switch (id)
    {
        case 1:
            return;
        case ID_CONNECTION_REQUEST_ACCEPTED:
            HandleConnectionAccepted(packet);
            return;
        case ID_CONNECTION_ATTEMPT_FAILED:
            FailedToConnect(
                Format("The connection request to %s failed. Are you sure the server can be connected to?", from.c_str())
                    .c_str(),
                id);
            return;
        case ID_ALREADY_CONNECTED:
            FailedToConnect(Format("Failed to connect to %s because this system is already connected. This can occur "
                                   "when the network connection is disconnected too quickly for the remote system to "
                                   "receive the disconnect notification, for example when using Network.Disconnect(0).",
                                   from.c_str())
                                .c_str(),
                            id);
            return;
        case ID_NEW_INCOMING_CONNECTION:
            if (m_PeerType == kServer)
            {
                if (m_DebugLevel >= 1)
                    LogString(Format("New connection established (%s)", from.c_str()).c_str());
            }
            else
            {
                m_Peer->CloseConnection(packet.systemAddress, true);
                ErrorString("New incoming connection but not a server.");
            }
            return;
        case ID_NO_FREE_INCOMING_CONNECTIONS:
            FailedToConnect("The system we attempted to connect to is not accepting new connections.", id);
            return;
        case ID_DISCONNECTION_NOTIFICATION:
        case ID_CONNECTION_LOST:
            HandleDisconnect(packet, id);
            return;
        case ID_RSA_PUBLIC_KEY_MISMATCH:
            FailedToConnect("We preset an RSA public key which does not match what the system we connected to is using.",
                            id);
            return;
        case ID_CONNECTION_BANNED:
            FailedToConnect("We are banned from the system we attempted to connect to.", id);
            return;
        case ID_INVALID_PASSWORD:
            FailedToConnect("The remote system is using a password and has refused our connection because we did not "
                            "set the correct password.",
                            id);
            return;
        case ID_MODIFIED_PACKET:
            ErrorString("A packet has been tampered with in transit.");
            return;
        case ID_PONG:
            HandlePong(packet);
            return;
        case ID_RPC:
            HandleRPC(packet);
            return;
        case kStateUpdate:
        case kInitialState:
            HandleState(packet);
            return;
        case kServerInitialization:
            HandleServerInitialization(packet);
            return;
        case kClientInitialization:
            HandleClientInitialization(packet);
            return;
        case kRemoveBufferedRPCs:
            HandleRemoveRPCs(packet);
            return;
        default:
            ErrorString(Format("Unhandled message %d from %s", id, from.c_str()).c_str());
            return;
    }
}

void NetworkManager::HandleConnectionAccepted(const RakNet::Packet& packet)
{
    m_Scratch.Reset();
    WriteClientInitialization(m_Scratch);
    if (!m_Peer->Send(m_Scratch, RakNet::RELIABLE_ORDERED, 0, packet.systemAddress, false))
        ErrorString("Failed to send client init to server.");
    m_ServerAddress = packet.systemAddress;
    if (m_DebugLevel >= 1)
        LogString(Format("Connected to %s\n", packet.systemAddress.ToString().c_str()).c_str());
}

void NetworkManager::HandleClientInitialization(const RakNet::Packet& packet)
{
    if (m_PeerType != kServer)
    {
        Refuse(packet, "client initialisation sent to a peer that is not a server");
        return;
    }
    if (GetPlayerIDForAddress(packet.systemAddress) != -1)
    {
        Refuse(packet, "a second client initialisation from a connected player");
        return;
    }
    RakNet::BitStream in(packet.data.data(), packet.data.size());
    int32_t version = 0;
    if (!ReadClientInitialization(in, version))
    {
        RefuseMalformed(packet, "malformed client initialisation");
        return;
    }
    if (m_DebugLevel >= 2)
        LogString(Format("Network protocol version %d connected", version).c_str());
    AddPlayer(packet.systemAddress, packet.guid, false);
}

void NetworkManager::AddPlayer(const RakNet::SystemAddress& address, uint64_t guid, bool relayed)
{
    const int playerID = ++m_LastPlayerID;
    NetworkPlayerRecord record;
    record.playerID = playerID;
    record.index = AllocatePlayerSlot();
    record.address = address;
    record.relayed = relayed;
    record.guid = GuidText(guid);
    if (relayed)
        LogString(Format("Registering new proxied client %s", address.ToString().c_str()).c_str());
    for (NetworkView* view : m_AllViews)
    {
        view->SetInitialStateSent(record.index, false);
        view->SetInScope(record.index, true);
    }
    m_Players.push_back(record);

    ServerInitialization init;
    init.serverPlayerID = m_PlayerID;
    init.playerID = playerID;
    init.batchSize = static_cast<int32_t>(m_Allocator.GetBatchSize());
    const int batchCount = (m_MinimumAllocatableViewIDs - 1) / static_cast<int>(m_Allocator.GetBatchSize()) + 1;
    for (int i = 0; i < batchCount; ++i)
    {
        const int batch = m_Allocator.NewBatchForPlayer(playerID);
        if (batch < 0)
            break;
        init.batches.push_back(batch);
    }
    if (m_DebugLevel >= 2)
        LogString(Format("Allocated %d batches of size %d for player %d", static_cast<int>(init.batches.size()),
                         init.batchSize, playerID)
                      .c_str());
    m_Scratch.Reset();
    WriteServerInitialization(m_Scratch, init);
    if (Send(m_Scratch, RakNet::RELIABLE_ORDERED, address))
    {
        if (m_DebugLevel >= 1)
            LogString(Format("Sent initalization to player %d", playerID).c_str());
    }
    else
        ErrorString("Failed to send initialization message to new client");
    SendBufferedRPCs(m_Players.back());
    SendScriptMessage(kOnPlayerConnected, playerID);
}

void NetworkManager::HandleServerInitialization(const RakNet::Packet& packet)
{
    // Only the server this client connected to, and only once, may set it up.
    // Through the proxy the server's messages come from the proxy.
    const RakNet::SystemAddress expected = m_UseProxy ? m_ProxyAddress : m_ServerAddress;
    if (m_PeerType != kDisconnected || m_ServerAddress.IsUnassigned() || packet.systemAddress != expected)
    {
        Refuse(packet, "server initialisation from a peer that is not the server being connected to");
        return;
    }
    RakNet::BitStream in(packet.data.data(), packet.data.size());
    ServerInitialization init;
    if (!ReadServerInitialization(in, init))
    {
        Refuse(packet, "malformed server initialisation");
        return;
    }
    NetworkViewIDAllocator allocator;
    allocator.ResetForClient(static_cast<uint32_t>(init.batchSize), m_MinimumAllocatableViewIDs, init.serverPlayerID,
                             init.playerID);
    for (int32_t batch : init.batches)
    {
        if (!allocator.AddReceivedBatch(static_cast<uint32_t>(batch), false))
        {
            Refuse(packet, "server initialisation with a repeated view-ID batch");
            return;
        }
    }
    m_Allocator = allocator;
    m_ServerAddress = packet.systemAddress;
    m_PlayerID = init.playerID;
    NetworkPlayerRecord server;
    server.playerID = init.serverPlayerID;
    server.index = 0;
    server.address = packet.systemAddress;
    // Through the proxy the sender is the proxy: the server's GUID is not known.
    server.guid = GuidText(m_UseProxy ? 0 : packet.guid);
    m_Players.push_back(server);
    m_PeerType = kClient;
    m_SendingGroups = 0xFFFFFFFFu;
    SendScriptMessage(kOnConnectedToServer);
    if (m_DebugLevel >= 1)
        LogString(Format("Set player ID to %d\n", m_PlayerID).c_str());
}

void NetworkManager::HandleDisconnect(const RakNet::Packet& packet, int id)
{
    if (m_PeerType == kServer)
    {
        if (m_DebugLevel >= 1)
            LogString(Format("A client has disconnected from this server. Player ID %d, IP %s",
                             GetPlayerIDForAddress(packet.systemAddress), packet.systemAddress.ToString().c_str())
                          .c_str());
        RemovePlayer(packet.systemAddress);
        return;
    }
    if (m_PeerType == kClient && packet.systemAddress != m_ServerAddress)
    {
        Refuse(packet, "disconnect notice from a peer that is not the server");
        return;
    }
    LogString("The server has disconnected from the client. Most likely the server has shut down.");
    LoseServer(id);
}

void NetworkManager::LoseServer(int id)
{
    SendScriptMessage(kOnDisconnectedFromServer, id);
    m_PeerType = kDisconnected;
    m_Players.clear();
}

void NetworkManager::RemovePlayer(const RakNet::SystemAddress& address)
{
    for (size_t i = 0; i < m_Players.size(); ++i)
    {
        if (m_Players[i].address != address)
            continue;
        m_Players[i].disconnected = true;
        const int playerID = m_Players[i].playerID;
        SendScriptMessage(kOnPlayerDisconnected, playerID);
        // The message may have changed the list.
        for (size_t j = 0; j < m_Players.size(); ++j)
        {
            if (m_Players[j].playerID == playerID)
            {
                if (m_Players[j].index >= 0 && static_cast<size_t>(m_Players[j].index) < m_PlayerSlots.size())
                    m_PlayerSlots[m_Players[j].index] = false;
                m_Players.erase(m_Players.begin() + static_cast<long>(j));
                break;
            }
        }
        return;
    }
    ErrorString("A client which was not in the connected player list disconnected. ???");
}

void NetworkManager::HandleState(const RakNet::Packet& packet)
{
    RakNet::BitStream in(packet.data.data(), packet.data.size());
    StateHeader header;
    if (!ReadStateHeader(in, header))
    {
        RefuseMalformed(packet, "truncated state header");
        return;
    }
    const NetworkPlayerRecord* sender = nullptr;
    for (const NetworkPlayerRecord& p : m_Players)
    {
        if (p.address == packet.systemAddress)
            sender = &p;
    }
    if (m_PeerType == kDisconnected || sender == nullptr)
    {
        Refuse(packet, "state from a peer that is not a connected player");
        return;
    }
    const int senderID = sender->playerID;
    const uint32_t receiving = sender->receivingGroups;
    NetworkView* view = FindView(header.viewID);
    if (view == nullptr)
    {
        ErrorString(Format("Received state update for view id' %s' but the NetworkView doesn't exist",
                           header.viewID.ToString().c_str())
                        .c_str());
        return;
    }
    if (((receiving >> (view->GetGroup() & 31)) & 1u) == 0)
    {
        if (m_DebugLevel >= 1)
            LogString(Format("Received state update for view '%s' and ignored it because the channel %d is disabled.\n",
                             header.viewID.ToString().c_str(), view->GetGroup())
                          .c_str());
        return;
    }
    if (m_PeerType == kClient)
    {
        if (!view->GetOwnerAddress().IsUnassigned() && view->GetOwnerAddress() == GetOwnAddress())
        {
            ErrorString("State update for an object this players owns has been received. Packet was ignored.");
            return;
        }
        if (packet.systemAddress != m_ServerAddress)
        {
            ErrorString(Format("State update was received from someone else than the server. Packet was ignored. "
                               "Sender was %s",
                               packet.systemAddress.ToString().c_str())
                            .c_str());
            return;
        }
    }
    else if (m_Allocator.FindOwner(header.viewID) != senderID)
    {
        // A client may only send the state of the views it owns.
        Refuse(packet, "state for a view the sender does not own");
        return;
    }
    if (view->ReceiveState(in, header.messageID, static_cast<double>(header.timeMs) / 1000.0, senderID) ==
        NetworkView::kStateMalformed)
        DropSender(packet.systemAddress);
}

void NetworkManager::RegisterRPC(const std::string& name, RPCHandler handler)
{
    m_RPCHandlers[name] = handler;
}

bool NetworkManager::SendRPC(const std::string& name, const RakNet::BitStream& payload,
                             const RakNet::SystemAddress& target, bool broadcast, bool withTime)
{
    return SendRPC(name, payload, target, broadcast, withTime, RakNet::GetTimeMS());
}

bool NetworkManager::SendRPC(const std::string& name, const RakNet::BitStream& payload,
                             const RakNet::SystemAddress& target, bool broadcast, bool withTime, uint64_t timeMs)
{
    RakNet::BitStream message;
    if (!RakNet::WriteRPC(message, name, payload, withTime, timeMs))
        return false;
    if (broadcast)
        return m_Peer->Send(message, RakNet::RELIABLE_ORDERED, 0, target, true);
    return Send(message, RakNet::RELIABLE_ORDERED, target);
}

void NetworkManager::BroadcastRPC(const char* name, const RakNet::BitStream& payload,
                                  const RakNet::SystemAddress& except, int group, bool withTime, uint64_t timeMs)
{
    for (const NetworkPlayerRecord& p : m_Players)
    {
        if (p.address == except || ((p.sendingGroups >> (group & 31)) & 1u) == 0 || p.disconnected)
            continue;
        if (!SendRPC(name, payload, p.address, false, withTime, timeMs))
            ErrorString(Format("Couldn't send RPC function '%s'\n", name).c_str());
    }
}

void NetworkManager::RefuseCall(const NetworkRPCCall& call, const char* reason) const
{
    ErrorString(
        Format("Refused remote call '%s' from %s: %s", call.name.c_str(), call.sender.ToString().c_str(), reason)
            .c_str());
}

void NetworkManager::HandleRPC(const RakNet::Packet& packet, const char* errorFormat)
{
    RakNet::RPCMessage message;
    if (!RakNet::ReadRPC(packet.data.data(), packet.data.size(), message))
    {
        RefuseMalformed(packet, "malformed remote call", errorFormat);
        return;
    }
    if (m_PeerType == kDisconnected || GetPlayerIDForAddress(packet.systemAddress) == -1)
    {
        Refuse(packet, "remote call from a peer that is not a connected player", errorFormat);
        return;
    }
    std::map<std::string, RPCHandler>::const_iterator found = m_RPCHandlers.find(message.name);
    const bool script = found == m_RPCHandlers.end() && IsScriptRPCName(message.name);
    if (found == m_RPCHandlers.end() && !script)
    {
        Refuse(packet, Format("unknown remote call '%s'", message.name.c_str()).c_str(), errorFormat);
        return;
    }
    NetworkRPCCall call;
    call.name = message.name;
    call.payload = message.payload;
    call.sender = packet.systemAddress;
    call.time = message.hasTime ? static_cast<double>(message.timeMs) / 1000.0 : 0.0;
    if (script)
        ReceiveScriptRPC(call);
    else
        found->second(*this, call);
}

bool NetworkManager::SendRPCToRecord(const std::string& name, const RakNet::BitStream& payload,
                                     const NetworkPlayerRecord& target)
{
    return SendRPC(name, payload, target.address, false, true);
}

void NetworkManager::InvokeScriptRPC(NetworkView& view, const std::string& name, RakNet::BitStream& args, int sender,
                                     double time)
{
    NetworkCallInfo info;
    info.time = time;
    info.sender = sender;
    info.view = view.GetViewID();
    GetNetworkScriptCallsSlot().Get().Invoke(view, name, args, info);
}

bool NetworkManager::MaySendScriptRPC(const NetworkView& view, const std::string& name) const
{
    if (m_PeerType == kDisconnected)
    {
        ErrorString("Can't send RPC function since no connection was started.");
        return false;
    }
    if (((m_SendingGroups >> (view.GetGroup() & 31)) & 1u) == 0)
    {
        if (m_DebugLevel >= 1)
            LogString(Format("RPC %s is ignored since the group of its network view is disabled.", name.c_str()).c_str());
        return false;
    }
    // Without its view ID a call would be read from its mode and arguments.
    if (!FitsCompactViewID(view.GetViewID()))
    {
        ErrorString(Format("Can't send RPC function '%s' because the view ID %s cannot be sent.", name.c_str(),
                           view.GetViewID().ToString().c_str())
                        .c_str());
        return false;
    }
    return true;
}

void NetworkManager::SendScriptRPC(NetworkView& view, const std::string& name, int mode, const RakNet::BitStream& args)
{
    if (!MaySendScriptRPC(view, name))
        return;
    RakNet::BitStream payload;
    WriteCompactViewID(payload, view.GetViewID());
    payload.WriteBitsValue(static_cast<uint32_t>(mode), 3);
    const size_t argsStart = payload.GetNumberOfBitsUsed();
    payload.WriteBits(args.GetData(), static_cast<uint32_t>(args.GetNumberOfBitsUsed()), false);
    if ((mode & 3) == kModeAll)
    {
        RakNet::BitStream local(payload);
        local.IgnoreBits(static_cast<uint32_t>(argsStart));
        InvokeScriptRPC(view, name, local, m_PlayerID, GetTime());
    }
    if (m_PeerType == kServer)
    {
        BroadcastRPC(name.c_str(), payload, RakNet::UNASSIGNED_SYSTEM_ADDRESS, view.GetGroup(), true,
                     RakNet::GetTimeMS());
        if (m_DebugLevel >= 1)
            LogString(Format("Sent RPC call '%s' to all connected clients\n", name.c_str()).c_str());
        if ((mode & kModeBuffered) != 0)
            AddRPCToBuffer(name, view.GetViewID(), m_PlayerID, view.GetGroup(), payload);
    }
    else if (!SendRPC(name, payload, m_ServerAddress, false, true))
        ErrorString(Format("Couldn't send RPC function '%s' to server\n", name.c_str()).c_str());
}

void NetworkManager::SendScriptRPCToPlayer(NetworkView& view, const std::string& name, int player,
                                           const RakNet::BitStream& args)
{
    if (!MaySendScriptRPC(view, name))
        return;
    RakNet::BitStream payload;
    WriteCompactViewID(payload, view.GetViewID());
    payload.WriteBitsValue(kModeTarget, 3);
    const NetworkPlayerRecord* destination = FindPlayer(player);
    if (destination != nullptr)
        payload.WriteBit(false);
    else if (m_PeerType == kClient)
    {
        // The server passes it on.
        payload.WriteBit(true);
        payload.WriteI32(player);
        destination = FindPlayer(m_Players.empty() ? 0 : m_Players.front().playerID);
    }
    if (destination == nullptr)
    {
        ErrorString("Can't send RPC function because the target is not connected to the server.");
        return;
    }
    payload.WriteBits(args.GetData(), static_cast<uint32_t>(args.GetNumberOfBitsUsed()), false);
    if (((destination->sendingGroups >> (view.GetGroup() & 31)) & 1u) == 0)
        return;
    if (!SendRPCToRecord(name, payload, *destination))
        ErrorString(Format("Couldn't send RPC function '%s'\n", name.c_str()).c_str());
}

void NetworkManager::ReceiveScriptRPC(NetworkRPCCall& call)
{
    NetworkViewID viewID;
    uint32_t mode = 0;
    if (!ReadCompactViewID(call.payload, viewID) || !call.payload.ReadBitsValue(mode, 3))
    {
        RefuseCall(call, "truncated call header");
        DropSender(call.sender);
        return;
    }
    if (m_DebugLevel >= 2)
        LogString(Format("Received RPC '%s'- mode %d - sender %s", call.name.c_str(), static_cast<int>(mode & 3),
                         call.sender.ToString().c_str())
                      .c_str());
    // Clients take calls from the server alone.
    if (m_PeerType == kClient && call.sender != m_ServerAddress)
    {
        RefuseCall(call, "call from a peer that is not the server");
        return;
    }
    const int sender = GetPlayerIDForAddress(call.sender);
    if ((mode & 3) == kModeTarget)
    {
        bool relay = false;
        if (!call.payload.ReadBit(relay))
        {
            RefuseCall(call, "truncated call header");
            DropSender(call.sender);
            return;
        }
        if (relay)
        {
            int32_t target = -1;
            if (m_PeerType != kServer || !call.payload.ReadI32(target))
            {
                RefuseCall(call, "a call to pass on that this peer cannot pass on");
                return;
            }
            const NetworkPlayerRecord* destination = FindPlayer(target);
            if (destination == nullptr)
            {
                ErrorString(Format("Couldn't relay RPC call '%s' because the player %d is not connected",
                                   call.name.c_str(), target)
                                .c_str());
                return;
            }
            RakNet::BitStream relayed;
            WriteCompactViewID(relayed, viewID);
            relayed.WriteBitsValue(mode, 3);
            relayed.WriteBit(false);
            CopyRemainingBits(call.payload, relayed);
            if (!SendRPC(call.name, relayed, destination->address, false, true,
                         static_cast<uint64_t>(call.time * 1000.0 + 0.5)))
                ErrorString(Format("Couldn't relay RPC call '%s'", call.name.c_str()).c_str());
            return;
        }
    }
    NetworkView* view = FindView(viewID);
    if (view == nullptr)
    {
        ErrorString(Format("Could't invoke RPC function '%s' because the networkView '%s' doesn't exist",
                           call.name.c_str(), viewID.ToString().c_str())
                        .c_str());
        return;
    }
    const NetworkPlayerRecord* record = FindPlayer(sender);
    if (record == nullptr || ((record->receivingGroups >> (view->GetGroup() & 31)) & 1u) == 0)
    {
        if (m_DebugLevel >= 1)
            LogString(Format("RPC %s is ignored since the group of the network view is disabled.", call.name.c_str())
                          .c_str());
        return;
    }
    const size_t argsStart = call.payload.GetReadOffset();
    if (m_PeerType == kServer && (mode & 3) != kModeTarget)
    {
        if ((mode & kModeBuffered) != 0 && BufferedRPCCountOf(sender) >= kMaxBufferedRPCsPerPlayer)
        {
            RefuseCall(call, "the sender's share of the RPC buffer is full");
            return;
        }
        if ((mode & 3) != kModeServer)
        {
            call.payload.ResetReadPointer();
            BroadcastRPC(call.name.c_str(), call.payload, call.sender, view->GetGroup(), true,
                         static_cast<uint64_t>(call.time * 1000.0 + 0.5));
        }
        if ((mode & kModeBuffered) != 0)
            AddRPCToBuffer(call.name, viewID, sender, view->GetGroup(), call.payload);
    }
    call.payload.ResetReadPointer();
    call.payload.IgnoreBits(static_cast<uint32_t>(argsStart));
    InvokeScriptRPC(*view, call.name, call.payload, sender, call.time);
}

void NetworkManager::ReceiveViewIDBatchRequest(NetworkManager& manager, NetworkRPCCall& call)
{
    const int sender = manager.GetPlayerIDForAddress(call.sender);
    if (!manager.IsServer() || sender == -1)
    {
        ErrorString("Failed to send RPC batch to because he is not in the player list!");
        return;
    }
    const int batch = manager.m_Allocator.NewBatchForPlayer(sender);
    if (batch < 0)
        return;
    RakNet::BitStream answer;
    answer.WriteI32(batch);
    if (!manager.SendRPC(kReceiveViewIDBatch, answer, call.sender, false, false))
        ErrorString("Failed to send RPC batch to client!");
    else if (manager.m_DebugLevel >= 2)
        LogString(Format("Sent batch %d of size %u to %d\n", batch, manager.m_Allocator.GetBatchSize(), sender).c_str());
}

void NetworkManager::ReceiveViewIDBatch(NetworkManager& manager, NetworkRPCCall& call)
{
    int32_t batch = -1;
    if (!manager.IsClient() || call.sender != manager.m_ServerAddress || !call.payload.ReadI32(batch) || batch < 0)
    {
        ErrorString("Failed receiving RPC batch index");
        return;
    }
    manager.m_Allocator.AddReceivedBatch(static_cast<uint32_t>(batch), true);
}

void NetworkManager::Destroy(const NetworkViewID& viewID)
{
    if (m_DebugLevel > 0)
        LogString(Format("Destroying object with view ID '%s'", viewID.ToString().c_str()).c_str());
    NetworkView* view = ViewIDToNetworkView(viewID);
    if (view == nullptr)
    {
        ErrorString("Couldn't destroy object because the associate network view was not found");
        return;
    }
    const int group = view->GetGroup();
    if (Orvix::GameObject* go = view->GetGameObjectPtr())
        DestroyGameObjectHierarchy(*go);
    RakNet::BitStream payload;
    WriteCompactViewID(payload, viewID);
    if (m_PeerType == kClient)
    {
        if (MaySendToAddress(m_ServerAddress, group))
            SendRPC(kNetworkDestroy, payload, m_ServerAddress, false, true);
    }
    else if (m_PeerType == kServer)
        BroadcastRPC(kNetworkDestroy, payload, RakNet::UNASSIGNED_SYSTEM_ADDRESS, group, false, 0);
}

void NetworkManager::DestroyPlayerObjects(int player)
{
    if (m_PeerType == kClient && player != m_PlayerID)
    {
        ErrorString(Format("A client can only destroy his own player objects, %d is a remote player", player).c_str());
        return;
    }
    if (m_DebugLevel >= 1)
        LogString(Format("Destroying objects belonging to player %d", player).c_str());
    std::vector<NetworkViewID> owned;
    for (const std::vector<NetworkView*>* list : {&m_SendingViews, &m_QuietViews})
    {
        for (NetworkView* view : *list)
        {
            if (m_Allocator.FindOwner(view->GetViewID()) == player)
                owned.push_back(view->GetViewID());
        }
    }
    for (const NetworkViewID& id : owned)
        Destroy(id);
    if (owned.empty())
        LogString(Format("No objects for the given player ID were deleted %d", player).c_str());
}

void NetworkManager::ReceiveNetworkDestroy(NetworkManager& manager, NetworkRPCCall& call)
{
    NetworkViewID viewID;
    if (!ReadCompactViewID(call.payload, viewID))
    {
        manager.RefuseCall(call, "truncated view ID");
        return;
    }
    if (manager.m_DebugLevel >= 2)
        LogString(Format("Network destroying view ID '%s'", viewID.ToString().c_str()).c_str());
    const int sender = manager.GetPlayerIDForAddress(call.sender);
    // A client destroys only its own views; clients take destroys from the
    // server alone.
    if (manager.IsServer() ? manager.m_Allocator.FindOwner(viewID) != sender : call.sender != manager.m_ServerAddress)
    {
        manager.RefuseCall(call, "destroy of a view the sender does not own");
        return;
    }
    int group = 0;
    NetworkView* view = manager.FindView(viewID);
    if (view != nullptr)
    {
        group = view->GetGroup();
        if (Orvix::GameObject* go = view->GetGameObjectPtr())
            DestroyGameObjectHierarchy(*go);
    }
    else
        ErrorString(Format("Couldn't perform remote Network.Destroy because the network view '%s' could not be located.",
                           viewID.ToString().c_str())
                        .c_str());
    if (!manager.IsServer())
        return;
    call.payload.ResetReadPointer();
    manager.BroadcastRPC(kNetworkDestroy, call.payload, call.sender, group, false, 0);
}

bool NetworkManager::AddRPCToBuffer(const std::string& name, const NetworkViewID& viewID, int playerID, int group,
                                    const RakNet::BitStream& payload)
{
    const size_t held = BufferedRPCCountOf(playerID);
    if (held >= kMaxBufferedRPCsPerPlayer)
    {
        ErrorString(Format("RPC '%s' of player %d was not buffered: the player holds %u buffered calls", name.c_str(),
                           playerID, static_cast<unsigned>(held))
                        .c_str());
        return false;
    }
    BufferedRPC entry;
    entry.name = name;
    entry.viewID = viewID;
    entry.playerID = playerID;
    entry.group = group;
    entry.payload = payload;
    m_RPCBuffer.push_back(entry);
    if (m_DebugLevel >= 1)
        LogString(Format("Added RPC '%s' to buffer.", name.c_str()).c_str());
    return true;
}

size_t NetworkManager::BufferedRPCCountOf(int playerID) const
{
    size_t held = 0;
    for (const BufferedRPC& entry : m_RPCBuffer)
        held += entry.playerID == playerID ? 1 : 0;
    return held;
}

void NetworkManager::SendBufferedRPCs(const NetworkPlayerRecord& player)
{
    for (const BufferedRPC& entry : m_RPCBuffer)
    {
        if (!SendRPC(entry.name, entry.payload, player.address, false, true))
            ErrorString("Couldn't send buffered RPCs to client");
    }
}

void NetworkManager::RemoveRPCs(int player, const NetworkViewID& viewID, uint32_t groupMask)
{
    if (m_PeerType == kClient)
    {
        RemoveRPCsRequest request;
        request.playerID = player;
        request.viewID = viewID;
        request.groupMask = groupMask;
        m_Scratch.Reset();
        WriteRemoveRPCs(m_Scratch, request);
        if (Send(m_Scratch, RakNet::RELIABLE_ORDERED, m_ServerAddress))
        {
            if (m_DebugLevel >= 1)
                LogString("Sent remove RPCs player command to server");
        }
        else
            ErrorString("Failed to send remove RPCs command to network");
        return;
    }
    int removed = 0;
    for (size_t i = 0; i < m_RPCBuffer.size();)
    {
        const BufferedRPC& entry = m_RPCBuffer[i];
        const bool matches = ((groupMask >> (entry.group & 31)) & 1u) != 0 &&
                             (viewID.IsUnassigned() || entry.viewID == viewID) &&
                             (player == -1 || entry.playerID == player);
        if (!matches)
        {
            ++i;
            continue;
        }
        if (m_DebugLevel >= 1)
            LogString(Format("RPC %s with %s, player ID %d and group %d, removed from RPC buffer.", entry.name.c_str(),
                             entry.viewID.ToString().c_str(), entry.playerID, entry.group)
                          .c_str());
        m_RPCBuffer.erase(m_RPCBuffer.begin() + static_cast<long>(i));
        ++removed;
    }
    if (m_DebugLevel >= 1)
        LogString(Format("%d RPC function were removed with RemoveRPC", removed).c_str());
}

void NetworkManager::HandleRemoveRPCs(const RakNet::Packet& packet)
{
    const int sender = GetPlayerIDForAddress(packet.systemAddress);
    if (m_PeerType != kServer || sender == -1)
    {
        Refuse(packet, "remove request from a peer that is not a connected client");
        return;
    }
    RakNet::BitStream in(packet.data.data(), packet.data.size());
    RemoveRPCsRequest request;
    if (!ReadRemoveRPCs(in, request))
    {
        RefuseMalformed(packet, "malformed remove request");
        return;
    }
    // A client removes its own buffered calls only, whatever player it names.
    RemoveRPCs(sender, request.viewID, request.groupMask);
}

Object* NetworkManager::Instantiate(Object& prefab, const Vector3f& position, const Quaternionf& rotation, int group)
{
    if (m_PeerType == kDisconnected)
    {
        ErrorString("Failed Network.Instantiate because we are not connected.");
        return nullptr;
    }
    // Every other peer refuses a group outside the mask's bits.
    if (group < 0 || group > 31)
    {
        ErrorString("Groups must be between 0 and 31.");
        return nullptr;
    }
    Orvix::GameObject* go = GameObjectOf(&prefab);
    if (go == nullptr)
    {
        ErrorString(Format("The prefab '%s' reference must be a component or game object.", prefab.GetName()).c_str());
        return nullptr;
    }
    std::map<int, NetworkPrefabGUID>::const_iterator asset = m_PrefabToAsset.find(go->GetInstanceID());
    if (asset == m_PrefabToAsset.end())
    {
        ErrorString(Format("The object %s must be a prefab in the project view.", go->GetName()).c_str());
        return nullptr;
    }
    const bool whole = &prefab == go;
    const int index = whole ? kWholeGameObject : go->GetComponentIndex(ObjectCast<Orvix::Component>(&prefab));
    // 255 stands for the game object itself.
    if (!whole && (index < 0 || index >= kWholeGameObject))
    {
        ErrorString("Network.Instantiate component index is out of bounds.");
        return nullptr;
    }
    std::vector<NetworkView*> views;
    CollectViews(*go, views);
    std::vector<NetworkViewID> ids;
    for (size_t i = 0; i < views.size(); ++i)
        ids.push_back(AllocateViewID());

    RakNet::BitStream payload;
    {
        StatePacker packer(payload, false);
        int32_t groupValue = group;
        packer.SerializeInt(groupValue);
        NetworkPrefabGUID guid = asset->second;
        for (uint32_t& word : guid.data)
        {
            int32_t value = static_cast<int32_t>(word);
            packer.SerializeInt(value);
        }
        unsigned char componentIndex = static_cast<unsigned char>(index);
        packer.SerializeChar(componentIndex);
        Vector3f p = position;
        Quaternionf q = rotation;
        packer.SerializeVector3(p, 0.0f);
        packer.SerializeQuaternion(q, 0.0f);
        int32_t count = static_cast<int32_t>(ids.size());
        packer.SerializeInt(count);
        for (NetworkViewID& id : ids)
            packer.SerializeViewID(id);
    }
    const NetworkViewID first = ids.empty() ? NetworkViewID() : ids[0];
    if (m_PeerType == kServer)
    {
        BroadcastRPC(kNetworkInstantiate, payload, RakNet::UNASSIGNED_SYSTEM_ADDRESS, group, true, RakNet::GetTimeMS());
        AddRPCToBuffer(kNetworkInstantiate, first, m_PlayerID, group, payload);
    }
    else if (!SendRPC(kNetworkInstantiate, payload, m_ServerAddress, false, true))
        ErrorString(Format("Couldn't send RPC function '%s' to server\n", kNetworkInstantiate).c_str());
    payload.ResetReadPointer();
    return InstantiateFromStream(payload, m_PlayerID, GetTime());
}

Object* NetworkManager::InstantiateFromStream(RakNet::BitStream& payload, int senderID, double time)
{
    StatePacker packer(payload, true);
    int32_t group = 0, count = 0;
    int32_t words[4] = {0, 0, 0, 0};
    unsigned char componentIndex = 0;
    Vector3f position;
    Quaternionf rotation;
    packer.SerializeInt(group);
    for (int32_t& word : words)
        packer.SerializeInt(word);
    packer.SerializeChar(componentIndex);
    packer.SerializeVector3(position, 0.0f);
    packer.SerializeQuaternion(rotation, 0.0f);
    packer.SerializeInt(count);
    // Each ID takes at least 16 bits: a count past what remains is refused
    // before anything is allocated.
    if (!packer.IsOk() || count < 0 || static_cast<size_t>(count) > payload.GetNumberOfUnreadBits() / 16)
    {
        ErrorString("Network.Instantiate was refused: the call ends before its view IDs do");
        return nullptr;
    }
    std::vector<NetworkViewID> ids(static_cast<size_t>(count));
    for (NetworkViewID& id : ids)
        packer.SerializeViewID(id);
    if (!packer.IsOk())
    {
        ErrorString("Network.Instantiate was refused: the call ends before its view IDs do");
        return nullptr;
    }
    // The copies' IDs must be the instantiating player's own (a client takes
    // the server's word for the players it relays).
    for (const NetworkViewID& id : ids)
    {
        if (IsServer() && m_Allocator.FindOwner(id) != senderID)
        {
            ErrorString(Format("Network.Instantiate was refused: view ID %s does not belong to player %d",
                               id.ToString().c_str(), senderID)
                            .c_str());
            return nullptr;
        }
    }
    Orvix::GameObject* prefab = nullptr;
    for (const NetworkPrefabEntry& entry : m_AssetToPrefab)
    {
        if (std::equal(entry.first.data, entry.first.data + 4, reinterpret_cast<const uint32_t*>(words)))
        {
            prefab = entry.second;
            if (prefab == nullptr)
            {
                ErrorString("Network.Instantiate sent component but found asset is not a prefab.");
                return nullptr;
            }
        }
    }
    if (prefab == nullptr)
    {
        ErrorString("Network.Instantiate on the receiving client failed because the asset couldn't be found in the "
                    "project");
        return nullptr;
    }
    Object* source = prefab;
    if (componentIndex != kWholeGameObject)
    {
        if (componentIndex >= prefab->GetComponentCount())
        {
            ErrorString("Network.Instantiate component index is out of bounds.");
            return nullptr;
        }
        source = &prefab->GetComponentAtIndex(componentIndex);
    }
    Object* copy = InstantiateObjectAt(source, position, rotation);
    Orvix::GameObject* copyGO = GameObjectOf(copy);
    if (copyGO == nullptr)
        return nullptr;
    std::vector<NetworkView*> views;
    CollectViews(*copyGO, views);
    for (size_t i = 0; i < views.size() && i < ids.size(); ++i)
        views[i]->SetViewID(ids[i]);
    if (views.size() != ids.size())
        ErrorString("Network.Instantiate received non-matching number of view id's as contained in prefab");
    NetworkCallInfo info;
    info.time = time;
    info.sender = senderID;
    info.view = NetworkViewID();
    GetNetworkScriptCallsSlot().Get().Instantiated(*copyGO, info);
    return copy;
}

void NetworkManager::ReceiveNetworkInstantiate(NetworkManager& manager, NetworkRPCCall& call)
{
    const int sender = manager.GetPlayerIDForAddress(call.sender);
    int32_t group = 0;
    if (!call.payload.ReadI32(group) || group < 0 || group > 31)
    {
        manager.RefuseCall(call, "malformed instantiate");
        return;
    }
    const NetworkPlayerRecord* record = manager.FindPlayer(sender);
    if (record == nullptr || ((record->receivingGroups >> group) & 1u) == 0)
    {
        if (manager.m_DebugLevel >= 1)
            LogString("Network.Instantiate was ignored since the group of the network view is disabled.");
        return;
    }
    if (manager.IsClient() && call.sender != manager.m_ServerAddress)
    {
        manager.RefuseCall(call, "instantiate from a peer that is not the server");
        return;
    }
    if (manager.IsServer() && manager.BufferedRPCCountOf(sender) >= kMaxBufferedRPCsPerPlayer)
    {
        manager.RefuseCall(call, "the sender's share of the RPC buffer is full");
        return;
    }
    call.payload.ResetReadPointer();
    if (manager.InstantiateFromStream(call.payload, sender, call.time) == nullptr || !manager.IsServer())
        return;
    // Pass it on and keep it for later players, under the sender.
    manager.AddRPCToBuffer(kNetworkInstantiate, NetworkViewID(), sender, group, call.payload);
    manager.BroadcastRPC(kNetworkInstantiate, call.payload, call.sender, group, true,
                         static_cast<uint64_t>(call.time * 1000.0 + 0.5));
}

ORVIX_DEFINE_SERVICE_SLOT(NetworkScriptCalls)

void RegisterScriptRPCName(const char* name)
{
    if (name != nullptr && *name != '\0')
        ScriptRPCNames().insert(name);
}

bool IsScriptRPCName(const std::string& name)
{
    return ScriptRPCNames().count(name) != 0;
}

NetworkManager* GetNetworkManagerPtr()
{
    return ObjectCast<NetworkManager>(GetManagerFromContext(kNetworkManagerIndex));
}

void RegisterClass_NetworkManager()
{
    if (Object::GetClassRecord(ClassID_GlobalGameManager) == nullptr)
        RegisterClassByID(ClassID_GlobalGameManager);
    Object::RegisterClass(ClassID_NetworkManager, ClassID_GlobalGameManager, "NetworkManager", sizeof(NetworkManager),
                          &NetworkManagerFactory, false, false);
}
