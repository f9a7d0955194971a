#include "Runtime/Networking/MasterServerInterface.h"

#include <climits>
#include <cstring>

#include "Platform/NetKit/BitStream.h"
#include "Platform/NetKit/MessageIdentifiers.h"
#include "Platform/NetKit/RakPeer.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Managers/ManagerContext.h"
#include "Runtime/Core/Messages/EngineMessages.h"
#include "Runtime/Core/Objects/ClassRegistration.h"
#include "Runtime/Core/Utilities/Strings/Word.h"
#include "Runtime/Networking/NetworkAddresses.h"
#include "Runtime/Networking/NetworkManager.h"
#include "Runtime/Serialization/Transfer/TransferFunctions.h"

namespace
{
const uint8_t kRowIdentifier = 200;
const uint8_t kRedirect = 201;
const uint8_t kServerMessage = 202;
const unsigned kShutdownBlockMs = 200;
// Registrations closer together than this are dropped.
const time_t kMinimumRegistrationGap = 2;
const time_t kQueryPeerIdleSeconds = 20;

enum MasterServerEvent
{
    kEmptyGameType = 0,
    kEmptyGameName = 1,
    kHostNotRunning = 2,
    kRegistrationSucceeded = 3,
    kHostListReceived = 4
};

// Cells of a query answer row, by index; 0-3 are the master server's own.
enum HostCell
{
    kCellUseNat = 4,
    kCellGameName,
    kCellConnectedPlayers,
    kCellPlayerLimit,
    kCellPasswordProtected,
    kCellIPAddresses,
    kCellPort,
    kCellComment,
    kCellGUID,
    kHostCellCount
};

std::string s_DefaultHost;

time_t WallClock()
{
    return time(nullptr);
}

time_t MasterServerNow()
{
    MasterServerInterface::Clock clock = MasterServerInterface::GetClockHook().Get();
    return clock != nullptr ? clock() : WallClock();
}

RakNet::DatabaseUpdateCell NumericCell(const char* column, double value)
{
    RakNet::DatabaseUpdateCell cell;
    cell.column = column;
    cell.cell.type = RakNet::DatabaseCell::kNumeric;
    cell.cell.present = true;
    cell.cell.number = value;
    return cell;
}

RakNet::DatabaseUpdateCell TextCell(const char* column, const std::string& text, bool binary)
{
    RakNet::DatabaseUpdateCell cell;
    cell.column = column;
    cell.cell.type = binary ? RakNet::DatabaseCell::kBinary : RakNet::DatabaseCell::kString;
    cell.cell.present = true;
    cell.cell.bytes = text;
    return cell;
}

void SendScripts(const MessageDescriptor& message, int argument)
{
    NetworkManager::SendScriptMessageWith(message, argument);
}

Object* MasterServerInterfaceFactory(MemLabelIdentifier label, ObjectCreationMode)
{
    return NewObjectWithLabel<MasterServerInterface>(label);
}
}

MasterServerInterface::MasterServerInterface(MemLabelIdentifier label)
    : GlobalGameManager(label), m_QueryPeer(new RakNet::RakPeer())
{
    m_MasterServerAddress = RakNet::UNASSIGNED_SYSTEM_ADDRESS;
    m_MasterServerAddress.port = kDefaultPort;
}

MasterServerInterface::~MasterServerInterface() {}

template<class TransferFunction>
void MasterServerInterface::Transfer(TransferFunction& transfer)
{
    GlobalGameManager::Transfer(transfer);
}

IMPLEMENT_OBJECT_SERIALIZE(MasterServerInterface)
INSTANTIATE_OBJECT_TRANSFER(MasterServerInterface)

void MasterServerInterface::MainThreadCleanup()
{
    if (m_QueryPeer)
        m_QueryPeer->Shutdown(0);
    GlobalGameManager::MainThreadCleanup();
}

void MasterServerInterface::Reset()
{
    m_QueryPeer->Shutdown(100);
    m_HostList.clear();
    m_MasterServerAddress = RakNet::UNASSIGNED_SYSTEM_ADDRESS;
    m_MasterServerAddress.port = kDefaultPort;
    m_GameType.clear();
    m_GameName.clear();
    m_Comment.clear();
    m_RegistrationPending = m_QueryPending = m_Registered = false;
    m_RowID = -1;
    m_UpdateRate = kDefaultUpdateRate;
    m_DedicatedServer = false;
}

void MasterServerInterface::SetDefaultMasterServerHost(const char* dotted)
{
    s_DefaultHost = dotted != nullptr ? dotted : "";
}

EngineHookSlot<MasterServerInterface::Clock>& MasterServerInterface::GetClockHook()
{
    static EngineHookSlot<Clock> s_Hook("MasterServerClock");
    return s_Hook;
}

std::string MasterServerInterface::GetIPAddress() const
{
    return m_MasterServerAddress.ToScriptText(false);
}

void MasterServerInterface::SetIPAddress(const std::string& address)
{
    if (!m_MasterServerAddress.SetBinaryAddress(address.c_str()))
        ErrorString(Format("Master server address '%s' is no dotted IPv4 address", address.c_str()).c_str());
}

bool MasterServerInterface::ResolveAddress()
{
    if (m_MasterServerAddress.binaryAddress != RakNet::UNASSIGNED_SYSTEM_ADDRESS.binaryAddress)
        return true;
    RakNet::SystemAddress resolved = m_MasterServerAddress;
    if (s_DefaultHost.empty() || !resolved.SetBinaryAddress(s_DefaultHost.c_str()))
    {
        ErrorString("Cannot resolve master server address, you must be connected to the internet before using it or "
                    "set the address to something accessible to you.");
        return false;
    }
    m_MasterServerAddress.binaryAddress = resolved.binaryAddress;
    return true;
}

void MasterServerInterface::NotifyFailed(int code) const
{
    SendScripts(kOnFailedToConnectToMasterServer, code);
}

bool MasterServerInterface::ConnectForRegistration()
{
    NetworkManager* network = GetNetworkManagerPtr();
    if (network == nullptr || !ResolveAddress())
        return false;
    RakNet::RakPeer& peer = network->GetPeer();
    if (peer.IsActive() && peer.IsConnected(m_MasterServerAddress))
        return true;
    if (!peer.Connect(m_MasterServerAddress.ToString(false).c_str(), m_MasterServerAddress.port, ""))
    {
        ErrorString("Internal error while attempting to connect to master server\n");
        NotifyFailed(-5);
        return false;
    }
    if (network->GetDebugLevel() >= 1)
        LogString(Format("Attempting to connect to master server at %s:%d", GetIPAddress().c_str(),
                         m_MasterServerAddress.port)
                      .c_str());
    m_RegistrationPending = true;
    return false;
}

void MasterServerInterface::ConnectQueryPeer()
{
    if (!ResolveAddress())
        return;
    if (!m_QueryPeer->IsActive() && !m_QueryPeer->Startup(1, 0, 30))
    {
        NotifyFailed(-2);
        return;
    }
    if (!m_QueryPeer->Connect(m_MasterServerAddress.ToString(false).c_str(), m_MasterServerAddress.port, ""))
    {
        if (m_QueryPeer->GetNumberOfConnections() >= 1)
            ErrorString("Internal error while connecting to master server. Too many connected peers.");
        else
        {
            ErrorString("Internal error while attempting to connect to master server.");
            NotifyFailed(-3);
        }
        return;
    }
    m_QueryPending = true;
}

bool MasterServerInterface::RefreshCells()
{
    NetworkManager* network = GetNetworkManagerPtr();
    if (network == nullptr)
        return false;
    InterfaceAddressList addresses;
    const int count = GetInterfaceAddresses(addresses);
    std::string block;
    if (count <= 0)
        ErrorString("Could not retrieve internal IP address. Host registration failed.");
    for (int i = 0; i < count; ++i)
        block.append(addresses[i], kInterfaceAddressLength);
    const int extra = m_DedicatedServer ? 0 : 1;
    std::vector<RakNet::DatabaseUpdateCell> cells;
    cells.push_back(NumericCell("NAT", network->GetUseNat() ? 1 : 0));
    cells.push_back(TextCell("Game name", m_GameName, false));
    cells.push_back(NumericCell("Connected players", double(network->GetConnectionIDs().size()) + extra));
    cells.push_back(NumericCell("Player limit", double(network->GetMaxConnections()) + extra));
    cells.push_back(NumericCell("Password protected", network->GetIncomingPassword().empty() ? 0 : 1));
    cells.push_back(TextCell("IP address", block, true));
    cells.push_back(NumericCell("Port", network->GetBoundPort()));
    cells.push_back(TextCell("Comment", m_Comment, false));
    bool same = cells.size() == m_Cells.size();
    for (size_t i = 0; same && i < cells.size(); ++i)
        same = cells[i].column == m_Cells[i].column && cells[i].cell == m_Cells[i].cell;
    if (same)
        return false;
    m_Cells.swap(cells);
    return true;
}

void MasterServerInterface::SendRowUpdate(bool withRowID)
{
    NetworkManager* network = GetNetworkManagerPtr();
    if (network == nullptr)
        return;
    RakNet::BitStream out;
    RakNet::WriteDatabaseUpdate(out, m_GameType, withRowID, static_cast<uint32_t>(m_RowID), m_Cells);
    // Sent only once connected (ConnectForRegistration); a connection lost
    // meanwhile is reported by its disconnect.
    (void)network->GetPeer().Send(out, RakNet::RELIABLE_ORDERED, 0, m_MasterServerAddress, false);
}

void MasterServerInterface::RegisterHost(const std::string& gameType, const std::string& gameName,
                                         const std::string& comment)
{
    const time_t now = MasterServerNow();
    if (m_RegistrationPending || now - m_LastUpdateTime < kMinimumRegistrationGap)
        return;
    NetworkManager* network = GetNetworkManagerPtr();
    if (gameType.empty())
    {
        ErrorString("Empty game type given during host registration, aborting");
        SendScripts(kOnMasterServerEvent, kEmptyGameType);
        return;
    }
    if (gameName.empty())
    {
        ErrorString("Empty game name given during host registration, aborting");
        SendScripts(kOnMasterServerEvent, kEmptyGameName);
        return;
    }
    if (network == nullptr || !network->GetPeer().IsActive() || network->GetBoundPort() == 0)
    {
        ErrorString("It's not possible to register a host until it is running.");
        SendScripts(kOnMasterServerEvent, kHostNotRunning);
        return;
    }
    m_GameType = gameType;
    m_GameName = gameName;
    m_Comment = comment;
    if (!ConnectForRegistration())
        return;
    RefreshCells();
    m_LastUpdateTime = now;
    SendRowUpdate(false);
    if (network->GetDebugLevel() >= 1)
    {
        const int extra = m_DedicatedServer ? 0 : 1;
        LogString(Format("Sent host registration to master server, registering a %sNAT assisted game as\n \"%s\", %d, "
                         "%d, %s, \"%s\"",
                         network->GetUseNat() ? "" : "non-", m_GameName.c_str(),
                         int(network->GetConnectionIDs().size()) + extra, network->GetMaxConnections() + extra,
                         network->GetIncomingPassword().empty() ? "not password protected" : "password protected",
                         m_Comment.c_str())
                      .c_str());
    }
    m_Registered = true;
}

void MasterServerInterface::HostUpdate()
{
    if (!ConnectForRegistration() || !RefreshCells())
        return;
    NetworkManager* network = GetNetworkManagerPtr();
    m_LastUpdateTime = MasterServerNow();
    SendRowUpdate(m_RowID != -1);
    if (network != nullptr && network->GetDebugLevel() >= 1)
        LogString(m_RowID == -1 ? std::string("Sent new host update to master server").c_str()
                                : Format("Sent host update to master server with identifier %d", m_RowID).c_str());
    m_Registered = true;
}

void MasterServerInterface::UnregisterHost()
{
    if (NetworkManager* network = GetNetworkManagerPtr())
    {
        RakNet::RakPeer& peer = network->GetPeer();
        if (peer.IsActive() && peer.IsConnected(m_MasterServerAddress) && m_RowID != -1)
        {
            RakNet::BitStream out;
            RakNet::WriteDatabaseRemove(out, m_GameType, static_cast<uint32_t>(m_RowID));
            (void)peer.Send(out, RakNet::RELIABLE_ORDERED, 0, m_MasterServerAddress, false); // connected: checked above
        }
    }
    m_RowID = -1;
    m_GameType.clear();
    m_GameName.clear();
    m_Comment.clear();
    m_Cells.clear();
    m_Registered = false;
}

void MasterServerInterface::QueryHostList(const std::string& gameType)
{
    m_LastQueryTime = MasterServerNow();
    if (m_QueryPending)
        return;
    if (gameType.empty())
    {
        ErrorString("Empty game type given in QueryHostList(), aborting query.");
        return;
    }
    m_GameType = gameType;
    if (!ResolveAddress())
        return;
    if (m_QueryPeer->IsActive() && m_QueryPeer->IsConnected(m_MasterServerAddress))
    {
        RakNet::BitStream out;
        RakNet::WriteDatabaseQuery(out, m_GameType);
        (void)m_QueryPeer->Send(out, RakNet::RELIABLE_ORDERED, 0, m_MasterServerAddress, false); // connected: checked above
        return;
    }
    ConnectQueryPeer();
}

void MasterServerInterface::NetworkDisconnected()
{
    UnregisterHost();
    m_QueryPeer->Shutdown(kShutdownBlockMs);
}

void MasterServerInterface::NetworkUpdate()
{
    const time_t now = MasterServerNow();
    if (m_UpdateRate > 0 && m_Registered && now - m_LastUpdateTime > m_UpdateRate && m_GameName.size() >= 2 &&
        !m_RegistrationPending)
        HostUpdate();
    if (!m_QueryPeer->IsActive())
        return;
    if (!m_Registered && !m_RegistrationPending && now - m_LastQueryTime > kQueryPeerIdleSeconds)
    {
        m_QueryPeer->Shutdown(50);
        return;
    }
    RakNet::Packet packet;
    while (m_QueryPeer->Receive(packet))
        ProcessPacket(packet, true);
}

void MasterServerInterface::ReadHostList(const RakNet::Packet& packet)
{
    NetworkManager* network = GetNetworkManagerPtr();
    if (network != nullptr && network->GetDebugLevel() >= 1)
        LogString("Incoming host list query response from master server.");
    RakNet::BitStream in(packet.data.data(), packet.data.size());
    (void)in.IgnoreBits(8); // the message ID the dispatch read
    RakNet::DatabaseTable table;
    const bool read = RakNet::ReadDatabaseTable(in, table);
    m_HostList.clear();
    if (!read)
        ErrorString(Format("Refused message 78 from %s: the host table cannot be read",
                           packet.systemAddress.ToString().c_str())
                        .c_str());
    for (size_t r = 0; read && r < table.rows.size(); ++r)
    {
        const std::vector<RakNet::DatabaseCell>& cells = table.rows[r].cells;
        auto present = [&](int index) { return size_t(index) < cells.size() && cells[index].present; };
        // A number the master server sent outside int's range (or NaN) reads as 0:
        // converting it would be undefined.
        auto number = [&](int index) {
            const double value = present(index) ? cells[index].number : 0.0;
            return value >= double(INT_MIN) && value <= double(INT_MAX) ? int(value) : 0;
        };
        if (!present(kCellGameName) || !present(kCellIPAddresses) || cells[kCellIPAddresses].bytes.empty() ||
            number(kCellPort) == 0 || !present(kCellGUID))
        {
            ErrorString("Received malformed data in the host list from the master server\n");
            continue;
        }
        HostRecord host;
        host.useNat = number(kCellUseNat);
        host.gameType = m_GameType;
        host.gameName = cells[kCellGameName].bytes;
        host.connectedPlayers = number(kCellConnectedPlayers);
        host.playerLimit = number(kCellPlayerLimit);
        host.passwordProtected = number(kCellPasswordProtected) != 0;
        host.port = number(kCellPort);
        host.comment = present(kCellComment) ? cells[kCellComment].bytes : std::string();
        host.guid = cells[kCellGUID].bytes;
        const std::string& block = cells[kCellIPAddresses].bytes;
        if (block.size() % kInterfaceAddressLength != 0)
            ErrorString(Format("Malformed data inside IP information packet. Size was %f", double(block.size())).c_str());
        else
        {
            for (size_t at = 0; at < block.size() && block[at] != '\0'; at += kInterfaceAddressLength)
                host.ip.push_back(std::string(block.c_str() + at, strnlen(block.c_str() + at, kInterfaceAddressLength)));
        }
        m_HostList.push_back(host);
    }
    SendScripts(kOnMasterServerEvent, kHostListReceived);
}

void MasterServerInterface::Redirect(const RakNet::Packet& packet)
{
    RakNet::BitStream in(packet.data.data(), packet.data.size());
    (void)in.IgnoreBits(8); // the message ID the dispatch read
    RakNet::SystemAddress master, facilitator;
    if (!RakNet::ReadAddress(in, master) || !RakNet::ReadAddress(in, facilitator))
    {
        ErrorString(Format("Refused message 201 from %s: truncated redirect", packet.systemAddress.ToString().c_str())
                        .c_str());
        return;
    }
    NetworkManager* network = GetNetworkManagerPtr();
    const RakNet::SystemAddress previous = m_MasterServerAddress;
    if (network != nullptr)
    {
        network->ChangeFacilitator(facilitator);
        network->SetPreviousMasterServerAddress(previous);
    }
    m_MasterServerAddress = master;
    m_RegistrationPending = m_Registered = false;
    const bool verbose = network != nullptr && network->GetDebugLevel() >= 1;
    if (network != nullptr && network->IsServer())
    {
        network->GetPeer().CloseConnection(previous, true);
        if (verbose)
        {
            LogString(Format("Redirecting master server host updates to %s", master.ToString().c_str()).c_str());
            LogString(Format("Changing facilitator location to %s", facilitator.ToString().c_str()).c_str());
        }
        HostUpdate();
        return;
    }
    if (verbose)
    {
        LogString(Format("Redirecting master server host list queries to %s", master.ToString().c_str()).c_str());
        LogString(Format("Changing facilitator location to %s", facilitator.ToString().c_str()).c_str());
    }
    m_QueryPeer->Shutdown(kShutdownBlockMs);
    m_QueryPending = false;
    QueryHostList(m_GameType);
}

void MasterServerInterface::ProcessPacket(const RakNet::Packet& packet, bool fromQueryPeer)
{
    if (packet.data.empty())
        return;
    NetworkManager* network = GetNetworkManagerPtr();
    const bool verbose = network != nullptr && network->GetDebugLevel() >= 1;
    const std::string from = packet.systemAddress.ToString();
    switch (packet.data[0])
    {
        case ID_CONNECTION_REQUEST_ACCEPTED:
            if (verbose)
                LogString(Format("Connected to master server at %s", from.c_str()).c_str());
            // One peer accepted says nothing of the other, which would
            // connect again.
            if (m_RegistrationPending && !fromQueryPeer)
            {
                m_RegistrationPending = false;
                m_LastUpdateTime = 0;
                const std::string type = m_GameType, name = m_GameName, comment = m_Comment;
                RegisterHost(type, name, comment);
            }
            if (m_QueryPending && fromQueryPeer)
            {
                m_QueryPending = false;
                QueryHostList(m_GameType);
            }
            return;
        case ID_CONNECTION_ATTEMPT_FAILED:
            ErrorString(Format("Failed to connect to master server at %s", from.c_str()).c_str());
            NotifyFailed(ID_CONNECTION_ATTEMPT_FAILED);
            // Nothing waits on the connection that failed: a later request
            // connects again instead of being ignored.
            ConnectFailed(fromQueryPeer);
            if (!fromQueryPeer)
                m_Registered = false;
            return;
        case ID_ALREADY_CONNECTED:
            ErrorString("Already connected to the master server, the server probably hasn't cleaned up because of an "
                        "abrupt disconnection.");
            NotifyFailed(ID_ALREADY_CONNECTED);
            m_QueryPending = false;
            return;
        case ID_DISCONNECTION_NOTIFICATION:
            if (verbose)
                LogString("Disconnected from master server");
            SendScripts(kOnDisconnectedFromMasterServer, ID_DISCONNECTION_NOTIFICATION);
            m_QueryPending = false;
            return;
        case ID_CONNECTION_LOST:
            if (network != nullptr && network->IsServer())
            {
                if (verbose)
                    LogString("Lost connection to master server, reconnecting and resending host info");
                m_RegistrationPending = m_Registered = false;
                m_Cells.clear();
                HostUpdate();
                return;
            }
            ErrorString("Connection with master server lost");
            SendScripts(kOnDisconnectedFromMasterServer, ID_CONNECTION_LOST);
            m_QueryPending = false;
            return;
        case ID_CONNECTION_BANNED:
            ErrorString("Temporarily banned from the master server");
            NotifyFailed(ID_CONNECTION_BANNED);
            ConnectFailed(fromQueryPeer);
            return;
        case RakNet::ID_DATABASE_QUERY_REPLY: ReadHostList(packet); return;
        case RakNet::ID_DATABASE_UNKNOWN_TABLE: ErrorString("Unkown game type"); return;
        case RakNet::ID_DATABASE_INCORRECT_PASSWORD: ErrorString("Incorrect master server password"); return;
        case kRowIdentifier:
        {
            RakNet::BitStream in(packet.data.data(), packet.data.size());
            (void)in.IgnoreBits(8); // the message ID the dispatch read
            uint32_t rowID = 0;
            if (!in.ReadU32(rowID))
            {
                ErrorString(Format("Refused message 200 from %s: truncated", from.c_str()).c_str());
                return;
            }
            if (verbose)
                LogString(Format("Received identifier %u from master server", rowID).c_str());
            SendScripts(kOnMasterServerEvent, kRegistrationSucceeded);
            m_RowID = static_cast<int>(rowID);
            return;
        }
        case kRedirect: Redirect(packet); return;
        case kServerMessage:
        {
            RakNet::BitStream in(packet.data.data(), packet.data.size());
            (void)in.IgnoreBits(8); // the message ID the dispatch read
            uint32_t length = 0;
            std::string text;
            if (!in.ReadU32(length) || uint64_t(length) * 8 > in.GetNumberOfUnreadBits())
            {
                ErrorString(Format("Refused message 202 from %s: truncated", from.c_str()).c_str());
                return;
            }
            text.resize(length);
            if (length != 0)
                (void)in.ReadBytes(&text[0], length); // bounded by the unread bits above
            LogString(Format("Message from master server: %s", text.c_str()).c_str());
            return;
        }
        default:
            ErrorString(Format("Unknown message from master server (%s) %d", from.c_str(), packet.data[0]).c_str());
            return;
    }
}

void MasterServerInterface::ConnectFailed(bool queryPeer)
{
    (queryPeer ? m_QueryPending : m_RegistrationPending) = false;
}

MasterServerInterface* GetMasterServerInterfacePtr()
{
    return ObjectCast<MasterServerInterface>(GetManagerFromContext(kMasterServerInterfaceIndex));
}

void RegisterClass_MasterServerInterface()
{
    if (Object::GetClassRecord(ClassID_GlobalGameManager) == nullptr)
        RegisterClassByID(ClassID_GlobalGameManager);
    Object::RegisterClass(ClassID_MasterServerInterface, ClassID_GlobalGameManager, "MasterServerInterface",
                          sizeof(MasterServerInterface), &MasterServerInterfaceFactory, false, false);
}
