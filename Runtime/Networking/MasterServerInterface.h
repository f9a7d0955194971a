#pragma once
// Class 155: a server's registration with the master server, kept current,
// and host-list queries for one game type. The master server keeps a table
// per game type and a row per host. Registration goes over the game's own
// peer; queries over a peer of this interface's own.
#include <cstdint>
#include <ctime>
#include <memory>
#include <string>
#include <vector>

#include "Platform/NetKit/LightweightDatabase.h"
#include "Platform/NetKit/SystemAddress.h"
#include "Runtime/Core/Managers/GameManager.h"
#include "Runtime/Core/Startup/EngineService.h"
#include "Runtime/Serialization/Transfer/SerializeMacros.h"

namespace RakNet
{
class RakPeer;
struct Packet;
}
class NetworkManager;

struct HostRecord
{
    int useNat = 0;
    std::string gameType;
    std::string gameName;
    int connectedPlayers = 0;
    int playerLimit = 0;
    std::vector<std::string> ip;
    int port = 0;
    bool passwordProtected = false;
    std::string comment;
    std::string guid;
};

class MasterServerInterface : public GlobalGameManager
{
public:
    enum
    {
        kDefaultPort = 23466,
        kDefaultUpdateRate = 10
    };

    explicit MasterServerInterface(MemLabelIdentifier label);
    ~MasterServerInterface() override;

    ORVIX_DECLARE_CLASS_ID(MasterServerInterface)
    DECLARE_OBJECT_SERIALIZE()
    void MainThreadCleanup() override;
    void Reset() override;

    void RegisterHost(const std::string& gameType, const std::string& gameName, const std::string& comment);
    void UnregisterHost();
    void QueryHostList(const std::string& gameType);
    const std::vector<HostRecord>& PollHostList() const { return m_HostList; }
    void ClearHostList() { m_HostList.clear(); }

    std::string GetIPAddress() const;
    void SetIPAddress(const std::string& address);
    int GetPort() const { return m_MasterServerAddress.port; }
    void SetPort(int port) { m_MasterServerAddress.port = static_cast<uint16_t>(port); }
    int GetUpdateRate() const { return m_UpdateRate; }
    void SetUpdateRate(int seconds) { m_UpdateRate = seconds; }
    bool GetDedicatedServer() const { return m_DedicatedServer; }
    void SetDedicatedServer(bool dedicated) { m_DedicatedServer = dedicated; }
    int GetRowID() const { return m_RowID; }
    bool IsRegistered() const { return m_Registered; }

    void NetworkUpdate();
    // Packets of the game's peer from the master server, or of the query
    // peer: each peer's connection answers only for what waits on it.
    void ProcessPacket(const RakNet::Packet& packet, bool fromQueryPeer = false);
    bool IsMasterServerAddress(const RakNet::SystemAddress& address) const { return address == m_MasterServerAddress; }
    // The network manager's disconnect.
    void NetworkDisconnected();

    // The endpoint used while no address is set: a dotted IPv4 address,
    // never resolved (empty: none).
    static void SetDefaultMasterServerHost(const char* dotted);
    // The wall clock in whole seconds while empty; tests install their own.
    typedef time_t (*Clock)();
    static EngineHookSlot<Clock>& GetClockHook();

private:
    [[nodiscard]] bool ResolveAddress();
    [[nodiscard]] bool ConnectForRegistration();
    void ConnectQueryPeer();
    // Whether the row's cells changed; they are rebuilt either way.
    bool RefreshCells();
    void SendRowUpdate(bool withRowID);
    void HostUpdate();
    void ReadHostList(const RakNet::Packet& packet);
    void Redirect(const RakNet::Packet& packet);
    void NotifyFailed(int code) const;
    // The request waiting on the refused peer's connection no longer waits.
    void ConnectFailed(bool queryPeer);

    std::unique_ptr<RakNet::RakPeer> m_QueryPeer;
    bool m_RegistrationPending = false;
    bool m_QueryPending = false;
    std::string m_GameType, m_GameName, m_Comment;
    std::vector<HostRecord> m_HostList;
    int m_RowID = -1;
    bool m_Registered = false;
    time_t m_LastUpdateTime = 0;
    RakNet::SystemAddress m_MasterServerAddress;
    int m_UpdateRate = kDefaultUpdateRate;
    std::vector<RakNet::DatabaseUpdateCell> m_Cells;
    bool m_DedicatedServer = false;
    time_t m_LastQueryTime = 0;
};

MasterServerInterface* GetMasterServerInterfacePtr();
void RegisterClass_MasterServerInterface();
