#pragma once
// Class 149: the game's one peer of the networking kit. It starts the peer
// as a server or a client, keeps the connected players, dispatches every
// incoming message once per frame, sends the views' state at the send rate
// and tells scripts about connection events. Every message a peer sends is
// checked before it changes anything: a refused one is logged with its
// sender and dropped.
#include <cstdint>
#include <ctime>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Platform/NetKit/BitStream.h"
#include "Platform/NetKit/SystemAddress.h"
#include "Runtime/Core/Managers/GameManager.h"
#include "Runtime/Core/Startup/EngineService.h"
#include "Runtime/Networking/NetworkViewIDAllocator.h"
#include "Runtime/Serialization/Transfer/PPtr.h"
#include "Runtime/Serialization/Transfer/SerializeMacros.h"

namespace RakNet
{
class RakPeer;
struct Packet;
}
namespace Orvix
{
class GameObject;
}
class NetworkView;
struct MessageDescriptor;
struct Quaternionf;
struct Vector3f;

struct NetworkPlayerRecord
{
    int playerID = -1;
    int index = 0;
    RakNet::SystemAddress address;
    uint32_t receivingGroups = 0xFFFFFFFFu;
    uint32_t sendingGroups = 0xFFFFFFFFu;
    bool disconnected = false;
    bool relayed = false;
    std::string guid;
};

struct NetworkPrefabGUID
{
    uint32_t data[4] = {0, 0, 0, 0};

    static const char* GetTypeString() { return "GUID"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);
};

// A prefab that may be instantiated over the network, by its asset GUID.
struct NetworkPrefabEntry
{
    NetworkPrefabGUID first;
    PPtr<Orvix::GameObject> second;

    static const char* GetTypeString() { return "pair"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);
};

// A named remote call as it arrives: the payload is positioned at its start.
struct NetworkRPCCall
{
    std::string name;
    RakNet::BitStream payload;
    RakNet::SystemAddress sender;
    double time = 0.0; // seconds of the sender's clock; 0 without a time stamp
};

class PingRecord;
class PingWorker;
class ConnectionTester;

class NetworkManager : public GlobalGameManager
{
public:
    enum PeerType
    {
        kDisconnected = 0,
        kServer = 1,
        kClient = 2
    };

    explicit NetworkManager(MemLabelIdentifier label);
    ~NetworkManager() override;

    ORVIX_DECLARE_CLASS_ID(NetworkManager)
    DECLARE_OBJECT_SERIALIZE()
    void MainThreadCleanup() override;
    bool GetClassQueryFlag() const override { return true; }

    // 0, or -2 when the port cannot be bound.
    [[nodiscard]] int InitializeServer(int connections, int listenPort, bool useNat);
    // 0, -2 (the peer did not start) or -3 (the kit refused the connect).
    [[nodiscard]] int Connect(const char* ip, int remotePort, int localPort, const std::string& password);
    // Several addresses of one host: each non-empty one is pinged and the
    // first to answer is connected to. 0, -2 (the peer did not start) or -4
    // (an empty list); when none answers within 5 whole seconds,
    // OnFailedToConnect(-5). A list of one connects directly.
    [[nodiscard]] int Connect(const std::vector<std::string>& ips, int remotePort, int localPort,
                              const std::string& password);
    // Through the NAT facilitator to the server with this GUID: 0 when the
    // request to the facilitator went out, -2 otherwise.
    [[nodiscard]] int ConnectToGUID(uint64_t guid, const std::string& password);
    void Disconnect(int blockMilliseconds, bool resetPassword);
    void CloseConnection(int player, bool sendNotification);
    // Only before the peer starts.
    void InitializeSecurity();
    // The per-frame step: dispatch what arrived, then send state.
    void NetworkUpdate();
    // After the application asked to quit.
    void ShutdownForQuit();

    bool IsServer() const { return m_PeerType == kServer; }
    bool IsClient() const { return m_PeerType == kClient; }
    int GetPeerType() const { return m_PeerType; }
    int GetPlayerID() const { return m_PlayerID; }
    std::vector<int> GetConnectionIDs() const;
    float GetSendRate() const { return m_Sendrate; }
    void SetSendRate(float rate) { m_Sendrate = rate; }
    bool GetMessageQueueRunning() const { return m_MessageQueueRunning; }
    void SetMessageQueueRunning(bool running) { m_MessageQueueRunning = running; }
    int GetDebugLevel() const { return m_DebugLevel; }
    void SetDebugLevel(int level) { m_DebugLevel = level; }
    int GetMinimumAllocatableViewIDs() const { return m_MinimumAllocatableViewIDs; }
    void SetMinimumAllocatableViewIDs(int count);
    int GetLevelPrefix() const { return m_LevelPrefix; }
    void SetLevelPrefix(int prefix) { m_LevelPrefix = prefix; }
    int GetMaxConnections() const { return m_MaxConnections; }
    bool GetUseNat() const { return m_UseNat; }
    void SetUseNat(bool use) { m_UseNat = use; }

    // The outside services' endpoints. While an IP is unset, the default
    // host setting of that service is used (dotted IPv4, never resolved).
    const RakNet::SystemAddress& GetFacilitatorAddress() const { return m_FacilitatorAddress; }
    void SetFacilitatorAddress(const RakNet::SystemAddress& address) { m_FacilitatorAddress = address; }
    // The facilitator's address after the default host filled an unset IP.
    const RakNet::SystemAddress& GetResolvedFacilitatorAddress();
    // The master server's redirect: leaves the current facilitator (its
    // disconnect is then ignored) and connects a server to the new one.
    void ChangeFacilitator(const RakNet::SystemAddress& address);
    static void SetDefaultFacilitatorHost(const char* dotted);
    // The relay proxy: a server asks it for a relay port, a client reaches
    // its server through it.
    bool GetUseProxy() const { return m_UseProxy; }
    void SetUseProxy(bool use) { m_UseProxy = use; }
    const RakNet::SystemAddress& GetProxyAddress() const { return m_ProxyAddress; }
    void SetProxyAddress(const RakNet::SystemAddress& address) { m_ProxyAddress = address; }
    const std::string& GetProxyPassword() const { return m_ProxyPassword; }
    void SetProxyPassword(const std::string& password) { m_ProxyPassword = password; }
    // The port the proxy relays to this server; 0 without one.
    uint16_t GetRelayPort() const { return m_RelayPort; }
    static void SetDefaultProxyHost(const char* dotted);
    // Player -2 through the proxy: this peer as the world sees it (the
    // proxy's IP and GUID; a server's relay port, a client's proxy port).
    [[nodiscard]] bool GetProxiedSelf(RakNet::SystemAddress& address, uint64_t& guid) const;
    // Sends to a peer, through the proxy when that peer is reached through it.
    [[nodiscard]] bool Send(const RakNet::BitStream& message, int reliability, const RakNet::SystemAddress& target);

    // A master server left by a redirect: its disconnect is expected.
    void SetPreviousMasterServerAddress(const RakNet::SystemAddress& address) { m_PreviousMasterServerAddress = address; }

    // The connection test: the kept result unless none is kept or forced.
    int TestConnection(bool forceNAT, bool forceTest);
    // A new tester endpoint: the kept result is forgotten.
    void SetConnectionTesterAddress(const RakNet::SystemAddress& address);
    const RakNet::SystemAddress& GetConnectionTesterAddress() const { return m_ConnectionTesterAddress; }
    // The tester endpoint while no address is set: dotted IPv4, never resolved.
    static void SetDefaultConnectionTesterHost(const char* dotted);
    void SetMaxConnections(int count);
    // Whole seconds, for the multi-address connect's time-out: the wall clock
    // while empty; tests install their own.
    typedef time_t (*Clock)();
    static EngineHookSlot<Clock>& GetClockHook();
    void SetIncomingPassword(const std::string& password);
    std::string GetIncomingPassword() const { return m_IncomingPassword; }
    double GetTime() const;
    int GetLastPing(int player) const;
    int GetAveragePing(int player) const { return GetLastPing(player); }
    uint16_t GetBoundPort() const;

    void SetReceivingEnabled(int player, int group, bool enabled);
    void SetSendingEnabled(int group, bool enabled);
    void SetSendingEnabled(int player, int group, bool enabled);
    uint32_t GetSendingGroups() const { return m_SendingGroups; }
    bool MaySendToAddress(const RakNet::SystemAddress& address, int group) const;

    int GetPlayerIDForAddress(const RakNet::SystemAddress& address) const;
    NetworkPlayerRecord* FindPlayer(int playerID);
    const std::vector<NetworkPlayerRecord>& GetPlayers() const { return m_Players; }
    RakNet::SystemAddress GetAddressOfPlayer(int playerID) const;
    // This peer's own address, which owned views carry as owner address.
    RakNet::SystemAddress GetOwnAddress() const;
    const RakNet::SystemAddress& GetServerAddress() const { return m_ServerAddress; }
    int GetPlayerSlotCount() const { return static_cast<int>(m_PlayerSlots.size()); }

    // Views: every loaded view, and the enabled ones split by whether they send.
    void LinkView(NetworkView& view);
    void UnlinkView(NetworkView& view);
    void AddActiveView(NetworkView& view, bool sends);
    void RemoveActiveView(NetworkView& view);
    NetworkView* ViewIDToNetworkView(const NetworkViewID& viewID) const;
    NetworkViewID AllocateViewID();
    int GetViewIDOwner(const NetworkViewID& viewID) const { return m_Allocator.FindOwner(viewID); }
    bool IsViewIDMine(const NetworkViewID& viewID) const;
    NetworkViewIDAllocator& GetAllocator() { return m_Allocator; }

    // Remote calls: every name has one handler; a call to an unknown name is
    // refused.
    typedef void (*RPCHandler)(NetworkManager& manager, NetworkRPCCall& call);
    void RegisterRPC(const std::string& name, RPCHandler handler);
    [[nodiscard]] bool SendRPC(const std::string& name, const RakNet::BitStream& payload,
                               const RakNet::SystemAddress& target, bool broadcast, bool withTime);
    [[nodiscard]] bool SendRPC(const std::string& name, const RakNet::BitStream& payload,
                               const RakNet::SystemAddress& target, bool broadcast, bool withTime, uint64_t timeMs);
    // Destroys the view's game object here and on the other peers.
    void Destroy(const NetworkViewID& viewID);
    // Every object whose view the player owns; a client only its own.
    void DestroyPlayerObjects(int player);
    // A copy of a registered prefab (a game object or one of its components)
    // here and on every peer, late joiners included; null on failure.
    [[nodiscard]] Object* Instantiate(Object& prefab, const Vector3f& position, const Quaternionf& rotation, int group);
    // A script method called by name on the view's copies; `args` holds the
    // marshalled arguments. Mode bits 0-1: 0 server, 1 others, 2 all;
    // bit 2 keeps the call for later players.
    void SendScriptRPC(NetworkView& view, const std::string& name, int mode, const RakNet::BitStream& args);
    void SendScriptRPCToPlayer(NetworkView& view, const std::string& name, int player, const RakNet::BitStream& args);
    // Player -1 and the unassigned view ID match any; a client asks the server.
    void RemoveRPCs(int player, const NetworkViewID& viewID, uint32_t groupMask);
    size_t GetBufferedRPCCount() const { return m_RPCBuffer.size(); }
    // What the RPC buffer keeps of one player, in calls and in bytes (the
    // payload, the name and the entry), and of all clients together: the
    // calls of players who left stay for those still to come, so a client
    // joining again and again would otherwise grow it without end. The
    // server's own calls count against their player's number only.
    static const size_t kMaxBufferedRPCsPerPlayer = 1024;
    static constexpr size_t kMaxBufferedRPCBytesPerPlayer = size_t(1) << 20;
    static constexpr size_t kMaxBufferedRPCBytes = size_t(16) << 20;

    // The prefabs that may be instantiated; the lookup by instance ID is
    // rebuilt after a load.
    std::vector<NetworkPrefabEntry>& GetAssetToPrefab() { return m_AssetToPrefab; }
    void OnCreatedOrLoaded(AwakeFromLoadMode mode) override;

    RakNet::RakPeer& GetPeer() { return *m_Peer; }
    RakNet::BitStream& GetScratchStream() { return m_Scratch; }

    // Measures the ping in the background; takes a reference to it.
    void AddPing(PingRecord& ping);
    PingWorker& GetPingWorker() { return *m_Pings; }

    // Where script messages go; while empty they go to every active game
    // object. Tests install their own sink.
    typedef void (*ScriptMessageSink)(const MessageDescriptor& message, bool hasArgument, int argument);
    static EngineHookSlot<ScriptMessageSink>& GetScriptMessageSinkHook();
    // Through the sink, for the network's other managers.
    static void SendScriptMessageWith(const MessageDescriptor& message, int argument);

private:
    void Dispatch(const RakNet::Packet& packet);
    void HandleConnectionAccepted(const RakNet::Packet& packet);
    // Connects the started peer to ip:remotePort, through the proxy when it is in use.
    [[nodiscard]] int ConnectCore(const char* ip, int remotePort, const std::string& password);
    void HandlePong(const RakNet::Packet& packet);
    // A client without its server: scripts hear why, the client role ends.
    void LoseServer(int id);
    // True when the packet was the facilitator's or a punch-through result.
    bool HandleNatPacket(const RakNet::Packet& packet, int id);
    [[nodiscard]] bool ConnectToFacilitator();
    [[nodiscard]] bool ConnectToProxy();
    // Logs how a client's connect request to a service went: 0 or -2.
    [[nodiscard]] int ServiceConnectResult(bool requested, const RakNet::SystemAddress& service, const char* failed,
                                           const char* sent, const std::string& password);
    // True when the packet was the proxy's.
    bool HandleProxyPacket(const RakNet::Packet& packet, int id);
    void HandleRelayed(const RakNet::Packet& packet);
    // A new player (the client's 131, directly or through the proxy).
    void AddPlayer(const RakNet::SystemAddress& address, uint64_t guid, bool relayed);
    void HandleClientInitialization(const RakNet::Packet& packet);
    void HandleServerInitialization(const RakNet::Packet& packet);
    void HandleDisconnect(const RakNet::Packet& packet, int id);
    void HandleState(const RakNet::Packet& packet);
    // Refusals are logged in `errorFormat`, with their text as its one "%s".
    void HandleRPC(const RakNet::Packet& packet, const char* errorFormat = "%s");
    static void ReceiveViewIDBatchRequest(NetworkManager& manager, NetworkRPCCall& call);
    static void ReceiveViewIDBatch(NetworkManager& manager, NetworkRPCCall& call);
    static void ReceiveNetworkDestroy(NetworkManager& manager, NetworkRPCCall& call);
    static void ReceiveNetworkInstantiate(NetworkManager& manager, NetworkRPCCall& call);
    void ReceiveScriptRPC(NetworkRPCCall& call);
    // Connected, and the view's group may send.
    bool MaySendScriptRPC(const NetworkView& view, const std::string& name) const;
    void InvokeScriptRPC(NetworkView& view, const std::string& name, RakNet::BitStream& args, int sender, double time);
    [[nodiscard]] bool SendRPCToRecord(const std::string& name, const RakNet::BitStream& payload,
                                       const NetworkPlayerRecord& target);
    [[nodiscard]] Object* InstantiateFromStream(RakNet::BitStream& payload, int senderID, double time);
    // False (logged) when an ID the prefab's views would take names a view
    // already, or another of them.
    bool ViewIDsAreFree(Orvix::GameObject& prefab, const std::vector<NetworkViewID>& ids) const;
    // Why a call of `bytes` from playerID may not join the RPC buffer, or null.
    const char* BufferRefusal(int playerID, size_t bytes) const;
    static size_t BufferedRPCBytes(const std::string& name, const RakNet::BitStream& payload);
    void HandleRemoveRPCs(const RakNet::Packet& packet);
    // Logs a call refused because the buffer may not take it.
    void AddRPCToBuffer(const std::string& name, const NetworkViewID& viewID, int playerID, int group,
                        const RakNet::BitStream& payload);
    void SendBufferedRPCs(const NetworkPlayerRecord& player);
    // To every player but `except` whose sending mask has the group.
    void BroadcastRPC(const char* name, const RakNet::BitStream& payload, const RakNet::SystemAddress& except,
                      int group, bool withTime, uint64_t timeMs);
    void RefuseCall(const NetworkRPCCall& call, const char* reason) const;
    // The enabled view with this ID, without logging.
    NetworkView* FindView(const NetworkViewID& viewID) const;
    void RemovePlayer(const RakNet::SystemAddress& address);
    void FailedToConnect(const char* message, int code);
    void SendStateRound();
    void Refuse(const RakNet::Packet& packet, const char* reason, const char* errorFormat = "%s") const;
    // A message that does not parse: refused, and on a server its sender dropped.
    void RefuseMalformed(const RakNet::Packet& packet, const char* reason, const char* errorFormat = "%s");
    void DropSender(const RakNet::SystemAddress& sender);
    void SendScriptMessage(const MessageDescriptor& message) const;
    void SendScriptMessage(const MessageDescriptor& message, int argument) const;
    [[nodiscard]] int AllocatePlayerSlot();

    bool m_MessageQueueRunning = true;
    float m_Sendrate = 15.0f;
    double m_LastSendTime = -1.0;
    int m_PeerType = kDisconnected;
    int m_PlayerID = -1;
    int m_LastPlayerID = 0;
    int m_MinimumAllocatableViewIDs = 100;
    std::unique_ptr<RakNet::RakPeer> m_Peer;
    std::unique_ptr<PingWorker> m_Pings;
    std::unique_ptr<ConnectionTester> m_ConnectionTester;
    RakNet::SystemAddress m_ConnectionTesterAddress;
    int m_ConnectionTestResult = -1;
    int m_LevelPrefix = 0;
    RakNet::BitStream m_Scratch;
    RakNet::SystemAddress m_ServerAddress = RakNet::UNASSIGNED_SYSTEM_ADDRESS;
    std::vector<NetworkView*> m_SendingViews;
    std::vector<NetworkView*> m_QuietViews;
    std::vector<NetworkView*> m_AllViews;
    std::vector<NetworkPlayerRecord> m_Players;
    int m_DebugLevel = 0;
    NetworkViewIDAllocator m_Allocator;
    uint32_t m_SendingGroups = 0;
    bool m_UseNat = false;
    RakNet::SystemAddress m_FacilitatorAddress;
    RakNet::SystemAddress m_PreviousFacilitatorAddress = RakNet::UNASSIGNED_SYSTEM_ADDRESS;
    RakNet::SystemAddress m_PreviousMasterServerAddress = RakNet::UNASSIGNED_SYSTEM_ADDRESS;
    uint64_t m_NatTargetGuid = 0;
    bool m_UseProxy = false;
    RakNet::SystemAddress m_ProxyAddress;
    std::string m_ProxyPassword;
    uint16_t m_RelayPort = 0;
    std::string m_ConnectPassword;
    // A multi-address connect waiting for the first pong, since when.
    bool m_PingConnectPending = false;
    time_t m_PingConnectStart = 0;
    std::vector<bool> m_PlayerSlots;
    int m_MaxConnections = 0;
    std::string m_IncomingPassword;
    std::vector<NetworkPrefabEntry> m_AssetToPrefab;
    std::map<std::string, RPCHandler> m_RPCHandlers;
    std::map<int, NetworkPrefabGUID> m_PrefabToAsset;

    struct BufferedRPC
    {
        std::string name;
        NetworkViewID viewID;
        int playerID;
        int group;
        RakNet::BitStream payload;
        size_t bytes; // BufferedRPCBytes of it
    };
    std::vector<BufferedRPC> m_RPCBuffer;
};

// The manager of the manager table, or null.
NetworkManager* GetNetworkManagerPtr();

void RegisterClass_NetworkManager();
