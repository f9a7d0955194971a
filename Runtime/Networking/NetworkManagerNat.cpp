#include "Runtime/Networking/NetworkManager.h"
#include "Runtime/Networking/NetworkManagerInternal.h"
#include "Runtime/Networking/NetworkManagerInternal.h"

#include <set>

#include "Platform/NetKit/MessageIdentifiers.h"
#include "Platform/NetKit/NatPunchthrough.h"
#include "Platform/NetKit/RakPeer.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Messages/EngineMessages.h"
#include "Runtime/Core/Utilities/Environment/PlatformServices.h"
#include "Runtime/Core/Utilities/Strings/Word.h"
#include "Runtime/Networking/ConnectionTester.h"
#include "Runtime/Networking/MasterServerInterface.h"
#include "Runtime/Networking/NetworkMessages.h"
#include "Runtime/Networking/NetworkScriptCalls.h"
#include "Runtime/Networking/NetworkView.h"
#include "Runtime/Networking/StatePacker.h"
#include "Runtime/Scene/Transform/Transform.h"

using namespace NetworkManagerInternal;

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
            if (!RakNet::SamePassword(init.password, m_IncomingPassword))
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
            // Connected to the facilitator just now; lost meanwhile, its disconnect reports it.
            (void)RakNet::NatPunchthroughClient::OpenNAT(*m_Peer, m_NatTargetGuid, m_FacilitatorAddress);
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
