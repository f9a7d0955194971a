/*
 * Runs one network peer as a server or a client and keeps the player table, view lists, view-ID
 * allocator and group masks that belong to that role. InitializeServer and the connect calls first
 * run Disconnect, which resets the session, and then start the peer. A server has its role at
 * once; a client gets it when the server's initialisation arrives. NetworkUpdate drives the rest:
 * it receives packets, hands them to the master server interface or to Dispatch, and then sends a
 * round of view state. Send wraps the messages that must travel through the proxy.
 */
#include "Runtime/Networking/NetworkManager.h"
#include "Runtime/Networking/NetworkManagerInternal.h"

#include <algorithm>
#include <set>

#include "Platform/NetKit/MessageIdentifiers.h"
#include "Platform/NetKit/NatPunchthrough.h"
#include "Platform/NetKit/RakPeer.h"
#include "Platform/NetKit/RemoteProcedureCall.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Managers/ManagerContext.h"
#include "Runtime/Core/Messages/EngineMessages.h"
#include "Runtime/Core/Objects/ClassRegistration.h"
#include "Runtime/Core/Utilities/Environment/PlatformServices.h"
#include "Runtime/Core/Utilities/Strings/Word.h"
#include "Runtime/Networking/ConnectionTester.h"
#include "Runtime/Networking/MasterServerInterface.h"
#include "Runtime/Networking/NetworkMessages.h"
#include "Runtime/Networking/NetworkScriptCalls.h"
#include "Runtime/Networking/NetworkView.h"
#include "Runtime/Networking/Ping.h"
#include "Runtime/Networking/StatePacker.h"
#include "Runtime/Scene/Lifecycle/CloneObject.h"
#include "Runtime/Scene/GameObject/ComponentTransfer.h"
#include "Runtime/Scene/Lifecycle/DestroyObject.h"
#include "Runtime/Scene/GameObject/GameObject.h"
#include "Runtime/Scene/Transform/Transform.h"
#include "Runtime/Scene/Player/BroadcastMessages.h"
#include "Runtime/Serialization/Transfer/TransferFunctions.h"

using namespace NetworkManagerInternal;

namespace
{
const unsigned kThreadSleepMs = 1;
// These three defaults are shared by the whole process and start empty. While one is empty, an
// endpoint without an IP of its own cannot be resolved and the operation that needs it fails.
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
    // Just the IP is compared. The constructor gives the endpoints a port but no IP, and such an
    // address still counts as unset.
    if (address.binaryAddress != RakNet::UNASSIGNED_SYSTEM_ADDRESS.binaryAddress)
        return true;
    // Resolved on a copy, so a failure leaves the endpoint unset and the next call tries again. On
    // success the IP alone is copied back and the endpoint keeps its port, for instance 50005 for
    // the facilitator.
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
const char* const kPeerNotStarted = "Failed to initialize network connection before connecting.";
const char* const kRequestViewIDBatch = "__RPCRequestViewIDBatch";

std::set<std::string>& ScriptRPCNames()
{
    // Built on first use, so a name can be registered during static initialisation, whatever order
    // the source files are initialised in.
    static std::set<std::string> names;
    return names;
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

void SinkScriptMessage(const MessageDescriptor& message, bool hasArgument, int argument)
{
    // A sink in the hook replaces the broadcast; it does not run beside it. The slot is read for
    // each message, so a sink installed later takes effect from the next one.
    NetworkManager::ScriptMessageSink sink = NetworkManager::GetScriptMessageSinkHook().Get();
    (sink != nullptr ? sink : &BroadcastScriptMessage)(message, hasArgument, argument);
}

// Looks past a timestamp prefix to the message's own ID. The prefix takes bytes 0 to 8, so the ID
// is byte 9 and the packet needs at least 10 bytes. A shorter timestamped packet yields
// ID_TIMESTAMP itself, and an empty one yields 0 instead of reading out of bounds.
uint8_t MessageIDOf(const RakNet::Packet& packet)
{
    if (packet.data.empty())
        return 0;
    if (packet.data[0] == ID_TIMESTAMP && packet.data.size() >= 10)
        return packet.data[9];
    return packet.data[0];
}

// Removes every occurrence and keeps the order of the others. A view that is not in the list
// changes nothing, so callers need not check first.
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
    // The three service endpoints start with a port and no IP, the form that ResolveEndpoint
    // completes from the default hosts on first use.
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
    // Gives the session fields their starting values through the same code that ends a session,
    // such as player ID -1 and no sending groups. It uses m_Peer without a null check, so the peer
    // must exist by now.
    Disconnect(0, true);
}

NetworkManager::~NetworkManager()
{
    // Views hold a link to the manager and may outlive it. DetachFromManager must not unlink the
    // view from here, as that would change the list under this loop.
    for (NetworkView* view : m_AllViews)
        view->DetachFromManager();
}

template<class TransferFunction>
void NetworkManager::Transfer(TransferFunction& transfer)
{
    // Reading and writing share this one body, so a field added here takes part in both.
    GlobalGameManager::Transfer(transfer);
    transfer.Transfer(m_DebugLevel, "m_DebugLevel");
    transfer.Transfer(m_Sendrate, "m_Sendrate");
    transfer.Transfer(m_AssetToPrefab, "m_AssetToPrefab");
}

IMPLEMENT_OBJECT_SERIALIZE(NetworkManager)
INSTANTIATE_OBJECT_TRANSFER(NetworkManager)

void NetworkManager::MainThreadCleanup()
{
    // The peer stops before the views are let go.
    if (m_Peer)
        m_Peer->Shutdown(0);
    for (NetworkView* view : m_AllViews)
        view->DetachFromManager();
    // Emptied so that the destructor's loop finds no views to detach a second time, or views that
    // have been deleted since.
    m_AllViews.clear();
    m_SendingViews.clear();
    m_QuietViews.clear();
    GlobalGameManager::MainThreadCleanup();
}

EngineHookSlot<NetworkManager::ScriptMessageSink>& NetworkManager::GetScriptMessageSinkHook()
{
    static EngineHookSlot<ScriptMessageSink> s_Hook("NetworkScriptMessageSink");
    return s_Hook;
}

void NetworkManager::SendScriptMessageWith(const MessageDescriptor& message, int argument)
{
    SinkScriptMessage(message, true, argument);
}

void NetworkManager::SendScriptMessage(const MessageDescriptor& message) const
{
    SinkScriptMessage(message, false, 0);
}

void NetworkManager::SendScriptMessage(const MessageDescriptor& message, int argument) const
{
    SinkScriptMessage(message, true, argument);
}

void NetworkManager::Refuse(const RakNet::Packet& packet, const char* reason, const char* errorFormat) const
{
    // The refusal is built first and then passed as an argument, so a percent sign in it is not
    // taken as formatting. The errorFormat must therefore hold exactly one %s.
    const EngineString refusal = Format("Refused message %d from %s: %s", MessageIDOf(packet),
                                        packet.systemAddress.ToString().c_str(), reason);
    ErrorString(Format(errorFormat, refusal.c_str()).c_str());
}

// Logs the refusal before dropping the sender, so the log gives the reason ahead of the drop. On a
// client DropSender returns at once and the message is merely refused.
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
    // Looked up before the connection goes. A peer that connected but has not sent its
    // initialisation is no player yet: the ID is -1 and the record null.
    const int player = GetPlayerIDForAddress(sender);
    const NetworkPlayerRecord* record = FindPlayer(player);
    if (record != nullptr && record->relayed)
    {
        CloseConnection(player, true);
        return;
    }
    m_Peer->DropConnection(sender);
    // RemovePlayer would log an error for an address that is not in the player list.
    if (record != nullptr)
        RemovePlayer(sender);
}

int NetworkManager::InitializeServer(int connections, int listenPort, bool useNat)
{
    // The incoming password is kept, so one set before the server starts still applies. This comes
    // before the assignments below because it resets several of the same fields.
    Disconnect(kConnectBlockMs, false);
    // Checked before the casts: as a 16-bit value, port 65536 would turn into 0, and a negative
    // connection count would become a huge unsigned one.
    if (connections < 0 || listenPort < 0 || listenPort > 0xFFFF)
    {
        ErrorString("Failed to initialize network interface. Is the listen port already in use?");
        return -2;
    }
    m_MaxConnections = connections;
    m_UseNat = useNat;
    // Two connections more than there may be players, which leaves room for those the server
    // itself opens to the facilitator and the proxy. With 32 connections the peer starts with 34,
    // and the incoming limit below stays at 32.
    if (!m_Peer->Startup(static_cast<unsigned>(connections) + 2, static_cast<uint16_t>(listenPort), kThreadSleepMs))
    {
        ErrorString("Failed to initialize network interface. Is the listen port already in use?");
        return -2;
    }
    m_Peer->SetMaximumIncomingConnections(static_cast<unsigned>(connections));
    // The server is player 0. AddPlayer increments m_LastPlayerID before using it, so the first
    // client becomes player 1.
    m_PlayerID = 0;
    m_LastPlayerID = 0;
    m_SendingGroups = 0xFFFFFFFFu;
    // The table is emptied before the server takes its own batch, and both happen before a client
    // can be given one.
    m_Allocator.ResetForServer(m_MinimumAllocatableViewIDs, 0);
    (void)m_Allocator.NewBatchForPlayer(0); // an emptied table has room for the first batch
    m_PeerType = kServer;
    if (m_DebugLevel >= 1)
        LogString("Running as server. Player ID is 0.");
    // A failed facilitator connect is logged, but the server keeps running and still reports
    // success.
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

// Sends to one player, directly or through the proxy. The server writes kRelayToClient, the
// client's address and then the message, as the proxy must know whom it is for. A client writes
// just kRelayToServer before the message. A target that fits neither case is sent to directly, so
// direct and relayed players can share one server.
bool NetworkManager::Send(const RakNet::BitStream& message, int reliability, const RakNet::SystemAddress& target)
{
    const RakNet::PacketReliability how = static_cast<RakNet::PacketReliability>(reliability);
    if (m_UseProxy && m_PeerType == kServer)
    {
        for (const NetworkPlayerRecord& p : m_Players)
        {
            // The player list decides whether a target is relayed, so a player must be in it
            // before the first message goes to it.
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

// When the address cannot be resolved, the error is logged and the address comes back with its IP
// still unset, so the caller has to check for that.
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
    // Disconnect leaves this flag as it is, so it may be set first. ConnectCore clears it again
    // for a direct connect.
    m_UseNat = true;
    Disconnect(kConnectBlockMs, true);
    // Local port 0 leaves the choice of port to the system.
    if (!m_Peer->Startup(2, 0, kThreadSleepMs))
    {
        ErrorString(kPeerNotStarted);
        return -2;
    }
    // ConnectToFacilitator runs before the call is entered and the address is passed by reference,
    // so the log lines show the IP it has just resolved.
    const int result = ServiceConnectResult(ConnectToFacilitator(), m_FacilitatorAddress,
                                            "Failed to connect to NAT facilitator at %s\n",
                                            "Sent connect request to facilitator at %s\n", password);
    // Set after Disconnect, which clears it, and only when the request went out.
    if (result == 0)
        m_NatTargetGuid = guid;
    return result;
}

// Turns the outcome of a connect request to the facilitator or the proxy into a log line and a
// result. The password is the one for the game server behind the service, so it is stored for
// later and not sent to the service here. A result of 0 means that the request went out, not that
// a connection exists. Both format strings take one %s, the address.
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

namespace
{
const time_t kPingConnectTimeoutSeconds = 6;

time_t ManagerWallClock()
{
    return time(nullptr);
}

time_t ManagerNow()
{
    NetworkManager::Clock clock = NetworkManager::GetClockHook().Get();
    return clock != nullptr ? clock() : ManagerWallClock();
}

// False for a port outside 0 to 65535 as well as for a failed start, so callers report both in the
// same way. The range is checked before the cast could wrap the value.
bool StartClientPeer(RakNet::RakPeer& peer, int localPort)
{
    return localPort >= 0 && localPort <= 0xFFFF && peer.Startup(2, static_cast<uint16_t>(localPort), kThreadSleepMs);
}
}

EngineHookSlot<NetworkManager::Clock>& NetworkManager::GetClockHook()
{
    static EngineHookSlot<Clock> s_Hook("NetworkManagerClock");
    return s_Hook;
}

// Returns 0 when the request has been sent, -2 when the peer did not start and -3 when the address
// or port was refused. The outcome of the connection itself comes later, as a packet through
// Dispatch, and until the server's initialisation the role stays kDisconnected.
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

// Finds out which of a host's addresses answers: it pings them, and HandlePong connects to the
// first that replies. This suits a host with both a local and a public address, of which a client
// may reach just one. An empty list gives -4 and leaves the current session alone; a single
// address needs no ping and goes to the direct connect.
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
    // Stored after Disconnect, which clears it, and read again by HandlePong.
    if (!password.empty())
        m_ConnectPassword = password;
    // Becomes true once a ping has gone out. Below, Ping stands to the left of the ||, so each
    // usable address is pinged; the other way round, the first success would skip the rest.
    bool pinged = false;
    for (const std::string& ip : ips)
    {
        if (ip.empty())
            continue;
        // Started at the first usable address, so a list of empty strings does not start the peer.
        // Later rounds find it active.
        if (!m_Peer->IsActive() && !StartClientPeer(*m_Peer, localPort))
        {
            ErrorString(kPeerNotStarted);
            return -2;
        }
        // An address that is no IP address is passed over, as an empty one.
        pinged = m_Peer->Ping(ip.c_str(), static_cast<uint16_t>(remotePort), false) || pinged;
    }
    // Nothing to wait for: refused as a single address would be.
    if (!pinged)
    {
        ErrorString(kConnectRefused);
        return -3;
    }
    m_PingConnectPending = true;
    // NetworkUpdate gives up once kPingConnectTimeoutSeconds have passed since this moment.
    m_PingConnectStart = ManagerNow();
    return 0;
}

void NetworkManager::HandlePong(const RakNet::Packet& packet)
{
    LogString(Format("Received pong from %s", packet.systemAddress.ToString().c_str()).c_str());
    // Without a pending connect the pong is logged and goes no further.
    if (!m_PingConnectPending)
        return;
    // The first pong wins. Cleared before connecting, so that pongs from the host's other
    // addresses do not start a second connect. The session is not reset here, as Disconnect would
    // clear the password passed below by reference.
    m_PingConnectPending = false;
    // A refused connect is logged there, as for a direct connect.
    (void)ConnectCore(packet.systemAddress.ToString(false).c_str(), packet.systemAddress.port, m_ConnectPassword);
}

// The part shared by the direct connect and the pong. Without a proxy it connects to the given
// address. With one it connects to the proxy and just remembers the server. It expects a started
// peer and a session already reset.
int NetworkManager::ConnectCore(const char* ip, int remotePort, const std::string& password)
{
    m_UseNat = false;
    if (m_UseProxy)
    {
        RakNet::SystemAddress server;
        // Null is tested before the text is parsed. With a proxy this peer does not contact the
        // server itself, so a bad address has to be caught here.
        if (ip == nullptr || remotePort <= 0 || remotePort > 0xFFFF || !server.SetBinaryAddress(ip))
        {
            ErrorString(kConnectRefused);
            return -3;
        }
        server.port = static_cast<uint16_t>(remotePort);
        const int result = ServiceConnectResult(ConnectToProxy(), m_ProxyAddress, "Failed to connect to proxy server at %s\n",
                                                "Sent connect request to proxy at %s\n", password);
        // Names the real server until HandleServerInitialization puts the proxy's address in its
        // place. It is stored only when the request went out, so a failed connect leaves no server
        // behind.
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
    // A negative time is raised to 0 first, since -1 cast to unsigned would ask for a wait of
    // 4294967295 ms.
    m_Peer->Shutdown(static_cast<unsigned>(std::max(blockMilliseconds, 0)));
    // Sent while the role and the player list still describe the old session, so a handler can
    // read them. A peer that had no role sends nothing, so disconnecting twice announces it once.
    if (m_PeerType == kServer || m_PeerType == kClient)
        SendScriptMessage(kOnDisconnectedFromServer, ID_DISCONNECTION_NOTIFICATION);
    if (resetPassword)
        SetIncomingPassword("");
    // From here on the session fields go back to their starting values. A new per-session field
    // needs its reset here too, or it carries over into the next connection.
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
    // Lies before any start-up time, so the first state round is not held back by the last
    // session. At 15 rounds a second the next one is due after -1 + 0.067 = -0.933, which any time
    // from 0 on has passed.
    m_LastSendTime = -1.0;
    m_PlayerSlots.clear();
    m_RPCBuffer.clear();
    // This walks all linked views, including those not active now. ResetForDisconnect must not
    // link or unlink views, as that would change the list under the loop.
    for (NetworkView* view : m_AllViews)
        view->ResetForDisconnect();
}

void NetworkManager::OnCreatedOrLoaded(AwakeFromLoadMode mode)
{
    GlobalGameManager::OnCreatedOrLoaded(mode);
    // The reverse table is rebuilt from the loaded one. Clearing it first drops entries that a
    // reload no longer holds. If two entries name the same prefab, the later one wins.
    m_PrefabToAsset.clear();
    for (const NetworkPrefabEntry& entry : m_AssetToPrefab)
        m_PrefabToAsset[entry.second.GetInstanceID()] = entry.first;
}

// Ends one player's connection. With a notification to a directly connected player, the record
// stays until the peer reports the disconnect; a relayed player or a silent close is removed
// within this call.
void NetworkManager::CloseConnection(int player, bool sendNotification)
{
    const NetworkPlayerRecord* record = FindPlayer(player);
    if (record == nullptr)
    {
        ErrorString("Couldn't close connection because the player is not connected.");
        return;
    }
    // A copy, because RemovePlayer erases the record while still taking the address by reference.
    const RakNet::SystemAddress address = record->address;
    if (record->relayed)
    {
        // The proxy holds a relayed player's connection, not this peer: the
        // player hears the goodbye through it and leaves here at once.
        if (sendNotification)
        {
            m_Scratch.Reset();
            m_Scratch.WriteU8(ID_DISCONNECTION_NOTIFICATION);
            // The player leaves here whether or not the goodbye goes out.
            (void)Send(m_Scratch, RakNet::RELIABLE_ORDERED, address);
        }
        RemovePlayer(address);
        return;
    }
    m_Peer->CloseConnection(address, sendNotification);
    // A silent close is reported by nobody, so it ends the player here.
    if (sendNotification)
        return;
    // On a server one player leaves and the others stay. On a client the player closed is the
    // server, so the whole session ends.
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
    (void)m_Peer->InitializeSecurity(); // never available: the peer says so itself
}

void NetworkManager::ShutdownForQuit()
{
    Disconnect(100, true);
    // Set directly, without telling the allocator, which receives the value at its next reset for
    // a server or a client.
    m_MinimumAllocatableViewIDs = 100;
    m_MaxConnections = 0;
}

void NetworkManager::SetMinimumAllocatableViewIDs(int count)
{
    // Kept in both places: the allocator applies it now, while the field is used again when the
    // allocator is reset and when AddPlayer works out a new client's batches.
    m_MinimumAllocatableViewIDs = count;
    m_Allocator.SetMinimumAvailable(count);
}

void NetworkManager::SetMaxConnections(int count)
{
    // -1 stands for the present number of players: with 5 connected the limit becomes 5, so nobody
    // new gets in. Other negative values are ignored.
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

// 0 while the peer is not running, which also makes the port of GetOwnAddress 0.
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

// Each player record has a 32-bit mask of the groups accepted from that player, and HandleState
// tests it. Group 3 is the bit 1 << 3 = 8: enabling sets it and disabling clears it, with the
// other groups unchanged.
void NetworkManager::SetReceivingEnabled(int player, int group, bool enabled)
{
    NetworkPlayerRecord* record = FindPlayer(player);
    if (record == nullptr)
    {
        ErrorString("SetReceivingEnabled failed because the player is not connected.");
        return;
    }
    // Shifting a 32-bit value by 32 or more, or by a negative count, is undefined, so other groups
    // are ignored.
    if (group < 0 || group > 31)
        return;
    if (enabled)
        record->receivingGroups |= 1u << group;
    else
        record->receivingGroups &= ~(1u << group);
}

// The mask for this peer as a whole. SendStateRound skips a view whose group is off here before
// any player is considered, while the overload below rules on a single player. Disconnect turns
// all groups off; starting a server or being set up as a client turns them all on.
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
        // Reset just on the change from off to on; enabling a group twice does not send whole
        // states again. The loop covers m_AllViews, so a view that is inactive now also starts
        // from a whole state later. Views are told the player's slot index, not the player ID.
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

// Answers for one player's group mask. An address that belongs to no player gets false, so nothing
// is sent to a peer that has not been initialised.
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

// Points into m_Players, so the result is valid until a player is added or removed. Code that may
// run a script handler should copy what it needs first. An unknown ID gives null.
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

// Loopback with the bound port is how this peer marks itself as a view's owner. SendStateRound and
// HandleState compare owner addresses with it. It is no address that another machine could use.
RakNet::SystemAddress NetworkManager::GetOwnAddress() const
{
    RakNet::SystemAddress own;
    (void)own.SetBinaryAddress("127.0.0.1"); // a well-formed constant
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
    // Taken out of both lists first, so a view is in just one of them and a call with another
    // value of sends moves it.
    RemoveActiveView(view);
    (sends ? m_SendingViews : m_QuietViews).push_back(&view);
}

void NetworkManager::RemoveActiveView(NetworkView& view)
{
    EraseView(m_SendingViews, &view);
    EraseView(m_QuietViews, &view);
}

// Searches the active views, sending and quiet, and not m_AllViews: a view that is linked but
// inactive is not found, and state for it is reported as having no view.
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

// Tops up the view-ID batches before it takes an ID. The server grants them to itself at once,
// while a client sends one request for each batch and does not wait. While disconnected neither
// happens, and the ID comes from what the allocator holds.
NetworkViewID NetworkManager::AllocateViewID()
{
    const int needed = m_Allocator.BatchesNeeded();
    // A client asks the server; until the answers come it allocates from
    // what it holds.
    if (m_PeerType == kServer)
    {
        // A full table is logged; views then come from the batches held.
        for (int i = 0; i < needed; ++i)
            (void)m_Allocator.NewBatchForPlayer(m_PlayerID);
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
    // The role has to be tested as well: LoseServer keeps the player ID and the allocator, so the
    // views of a lost session would otherwise still count as this peer's.
    return m_PeerType != kDisconnected && m_Allocator.FindOwner(viewID) == m_PlayerID;
}

// Hands out the lowest free slot, so the per-player state that views keep by index stays compact.
// If slots 0, 1 and 2 are taken and slot 1 is freed, the next player gets slot 1, although its
// player ID is a new one.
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
    // The old result was about another tester, so it is dropped and the next TestConnection starts
    // a new test.
    m_ConnectionTestResult = ConnectionTester::kUndetermined;
}

// Meant to be called repeatedly: a result that is settled is returned at once unless forceTest
// asks for a new run. NetworkUpdate moves a running test along and stores its result in the same
// field.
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
        // A tester created earlier still holds the address without an IP.
        if (m_ConnectionTester)
            m_ConnectionTester->SetAddress(m_ConnectionTesterAddress);
    }
    if (!m_ConnectionTester)
        m_ConnectionTester.reset(new ConnectionTester(m_ConnectionTesterAddress));
    m_ConnectionTestResult = m_ConnectionTester->Start(forceNAT, IsServer(), GetBoundPort());
    return m_ConnectionTestResult;
}

// One step of the network: pings and timeouts, then received packets, then outgoing state. State
// goes last so that it reflects what has just been received.
void NetworkManager::NetworkUpdate()
{
    m_Pings->Update();
    if (m_PingConnectPending && ManagerNow() - m_PingConnectStart >= kPingConnectTimeoutSeconds)
    {
        // Cleared before the failure is announced, since a handler may start a new connect, whose
        // own pending flag must survive. Started at second 100, the wait ends at second 106.
        m_PingConnectPending = false;
        FailedToConnect("Unable to connect internally to NAT target(s), no response.", -5);
    }
    if (m_ConnectionTester)
        m_ConnectionTestResult = m_ConnectionTester->Update(GetBoundPort());
    // While the queue is paused the packets stay with the peer, but state is still sent.
    if (m_MessageQueueRunning)
    {
        RakNet::Packet packet;
        while (m_Peer->Receive(packet))
        {
            // The master server's answers to this host's registration.
            MasterServerInterface* master = GetMasterServerInterfacePtr();
            // Taken out before Dispatch, which would otherwise treat the master server's accepted
            // connection as the game server's and store it in m_ServerAddress.
            if (master != nullptr && master->IsMasterServerAddress(packet.systemAddress))
            {
                master->ProcessPacket(packet);
                continue;
            }
            Dispatch(packet);
            // A handler may have paused the queue. The packets left are then received after it is
            // turned on again.
            if (!m_MessageQueueRunning)
                break;
        }
    }
    // Asked again here, because a handler may have shut the peer down.
    if (m_Peer->IsActive())
        SendStateRound();
}

void NetworkManager::SendStateRound()
{
    const double now = GetTimeSinceStartup();
    // The rate is tested first, which keeps 0 out of the division. At 15 a second, rounds are at
    // least 1/15 = 0.067 seconds apart. A slow frame sends one round and does not make up for the
    // missed ones.
    if (m_Sendrate <= 0.0f || now <= m_LastSendTime + 1.0 / m_Sendrate || m_Players.empty())
        return;
    const RakNet::SystemAddress own = GetOwnAddress();
    // A view may leave the list while it sends (a script destroying it).
    const std::vector<NetworkView*> views = m_SendingViews;
    for (NetworkView* view : views)
    {
        // Compares the pointer without following it, because the view may have been destroyed
        // since the copy was made.
        if (std::find(m_SendingViews.begin(), m_SendingViews.end(), view) == m_SendingViews.end())
            continue;
        // Without an ID a view has no copies to update.
        if (((m_SendingGroups >> (view->GetGroup() & 31)) & 1u) == 0 || view->GetViewID().IsUnassigned())
            continue;
        // A client sends the state of the views it owns, to the server. The server sends the views
        // of any owner, which is how one client's state reaches the others.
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

// Sorts one packet by its message ID. The tester, NAT and proxy handling come first, as their
// packets carry IDs that would mean something else below. Failures to connect end in
// FailedToConnect with the message ID as the code for scripts.
void NetworkManager::Dispatch(const RakNet::Packet& packet)
{
    const int id = MessageIDOf(packet);
    // The tester's connection to this server's port answers the public-address test.
    if (m_ConnectionTester && packet.systemAddress == m_ConnectionTester->GetAddress())
    {
        // A connection coming in from the tester proves that this port can be reached from
        // outside. It is no player, so the packet stops here.
        if (id == ID_NEW_INCOMING_CONNECTION)
        {
            m_ConnectionTester->PublicAddressReached();
            m_ConnectionTestResult = ConnectionTester::kPublicIPIsConnectable;
            return;
        }
        // Passed on, this would reach HandleDisconnect, which takes the sender for a player or for
        // the server.
        if (id == ID_DISCONNECTION_NOTIFICATION || id == ID_CONNECTION_LOST)
            return;
    }
    // These return true for a packet they have dealt with.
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
            // A connection alone makes no player: that happens when the client's initialisation
            // arrives. A peer that is not a server closes the connection again.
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

// The first half of the client's handshake. It sends the client's initialisation and notes the
// server's address, against which HandleServerInitialization checks the sender of the reply. There
// is still no player ID, and the role stays kDisconnected.
void NetworkManager::HandleConnectionAccepted(const RakNet::Packet& packet)
{
    // This buffer is shared by the manager's methods, so it is reset before writing and its
    // content does not outlast the next message.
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
    // Without this, one connection could become several players that share an address, and lookups
    // by address would find just the first.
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
    // The version has been read and logged, but it does not decide whether the client is accepted.
    AddPlayer(packet.systemAddress, packet.guid, false);
}

// Turns a connected peer into a player. The order matters: the record goes into the list, then the
// initialisation is sent, then the buffered RPCs, and last the scripts are told. The client thus
// has its ID and batches before it gets RPCs, and what a handler sends comes after the buffered
// ones.
void NetworkManager::AddPlayer(const RakNet::SystemAddress& address, uint64_t guid, bool relayed)
{
    // IDs go up through a session and are not reused, whereas the slot below may have belonged to
    // a player who left.
    const int playerID = ++m_LastPlayerID;
    NetworkPlayerRecord record;
    record.playerID = playerID;
    record.index = AllocatePlayerSlot();
    record.address = address;
    record.relayed = relayed;
    record.guid = GuidText(guid);
    if (relayed)
        LogString(Format("Registering new proxied client %s", address.ToString().c_str()).c_str());
    // The slot's last user may have left its marks in the views, so the newcomer starts unsent and
    // in scope in each of them.
    for (NetworkView* view : m_AllViews)
    {
        view->SetInitialStateSent(record.index, false);
        view->SetInScope(record.index, true);
    }
    // Must come before the Send below, which finds out from this list whether the address is
    // relayed and needs wrapping.
    m_Players.push_back(record);

    ServerInitialization init;
    init.serverPlayerID = m_PlayerID;
    init.playerID = playerID;
    init.batchSize = static_cast<int32_t>(m_Allocator.GetBatchSize());
    // The division rounded up, so that the batches cover the minimum. With batches of 50, a
    // minimum of 100 gives 99 / 50 + 1 = 2 and a minimum of 101 gives 100 / 50 + 1 = 3.
    const int batchCount = (m_MinimumAllocatableViewIDs - 1) / static_cast<int>(m_Allocator.GetBatchSize()) + 1;
    for (int i = 0; i < batchCount; ++i)
    {
        const int batch = m_Allocator.NewBatchForPlayer(playerID);
        // A full table is no reason to refuse the player, who is set up with the batches granted
        // so far.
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

// The second half of the client's handshake, which gives this peer its ID, its view-ID batches and
// the client role. Everything is checked before the first member changes, so a refused message
// leaves the manager as it was.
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
    // Filled apart from m_Allocator, so a repeated batch halfway through the list does not leave a
    // half-built table in use.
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
    // Behind the proxy this is the proxy's address, which is what Send looks for when it decides
    // to wrap a client's message.
    m_ServerAddress = packet.systemAddress;
    m_PlayerID = init.playerID;
    NetworkPlayerRecord server;
    server.playerID = init.serverPlayerID;
    server.index = 0;
    server.address = packet.systemAddress;
    // Through the proxy the sender is the proxy: the server's GUID is not known.
    server.guid = GuidText(m_UseProxy ? 0 : packet.guid);
    // The server is the one player a client knows; other clients do not appear in its list.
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
        // A client saying it left would stay connected as no player, free
        // to introduce itself again as a new one.
        if (!packet.notice)
        {
            Refuse(packet, "a disconnect notice in a connected peer's data");
            return;
        }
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
    // A client arrives here when its server goes, and so does a peer whose connection ended before
    // the server had initialised it.
    LoseServer(id);
}

// Ends a client's session without stopping the peer. The other session fields stay until the next
// Disconnect, which finds no role any more and so does not announce the loss again. The message
// goes first, while the server is still in the player list.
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
        // The record stays in the list, marked, while the scripts hear of it, so a handler can
        // still look the player up.
        m_Players[i].disconnected = true;
        const int playerID = m_Players[i].playerID;
        SendScriptMessage(kOnPlayerDisconnected, playerID);
        // The message may have changed the list.
        for (size_t j = 0; j < m_Players.size(); ++j)
        {
            // Found again by ID, since the index from before the message may now name another
            // player. If the handler has already removed this one, nothing is left to do.
            if (m_Players[j].playerID == playerID)
            {
                // The slot is freed after the message, so it cannot go to a new player while the
                // old one is still listed.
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

// Checks a state message step by step before the view reads it: the header, the sender, the view,
// the group and the right to send it. A client takes state from the server, for views it does not
// own itself. The server takes it from the player to whom the view's ID was allocated.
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
    // Copied, so that nothing below depends on a pointer into the player list.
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
        // The owner's own copy is the authoritative one, so an echo from the server must not
        // overwrite it.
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
    // The header's time is in milliseconds and the view takes seconds, so 1500 becomes 1.5. A body
    // that does not parse costs the sender its connection, just as a bad header does.
    if (view->ReceiveState(in, header.messageID, static_cast<double>(header.timeMs) / 1000.0, senderID) ==
        NetworkView::kStateMalformed)
        DropSender(packet.systemAddress);
}

ORVIX_DEFINE_SERVICE_SLOT(NetworkScriptCalls)

void RegisterScriptRPCName(const char* name)
{
    // Null is tested before the text is read, and an empty name is not registered. Repeating a
    // name has no effect, as the names form a set.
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
    // The base class has to be known before a class that derives from it. The test keeps it from
    // being registered twice when another manager has done so already.
    if (Object::GetClassRecord(ClassID_GlobalGameManager) == nullptr)
        RegisterClassByID(ClassID_GlobalGameManager);
    Object::RegisterClass(ClassID_NetworkManager, ClassID_GlobalGameManager, "NetworkManager", sizeof(NetworkManager),
                          &NetworkManagerFactory, false, false);
}
