/*
 * Arranges a direct path between two peers through a facilitator both are connected to. The server
 * half looks up the requested GUID among its own connections and sends each side the other's
 * address; the client half sends the request and turns the instruction it gets back into
 * RakPeer::Punch. Both handlers return true for a message of their kind even when they refuse it,
 * so true means recognised, not acted on.
 */
#include "Platform/NetKit/NatPunchthrough.h"

#include "Platform/Log/PlatformLog.h"
#include "Platform/NetKit/BitStream.h"
#include "Platform/NetKit/MessageIdentifiers.h"
#include "Platform/NetKit/RakPeer.h"

namespace RakNet
{
namespace
{
const size_t kRequestBytes = 1 + 8;
// Identifier, GUID, address (6 bytes) and initiator byte: 16 in all, which ReadNatConnectAt
// insists on. It has to change together with WriteNatConnectAt.
const size_t kConnectAtBytes = 1 + 8 + 6 + 1;

void SendConnectAt(RakPeer& peer, const SystemAddress& to, uint64_t otherGuid, const SystemAddress& other,
                   bool initiator)
{
    NatConnectAt message;
    message.otherGuid = otherGuid;
    message.other = other;
    message.initiator = initiator;
    BitStream out;
    WriteNatConnectAt(out, message);
    // A refused message is lost like a dropped packet: the peers time out.
    (void)peer.Send(out, RELIABLE_ORDERED, 0, to, false);
}

void Refuse(const Packet& packet, const char* reason)
{
    PlatformErrorString(("NAT punch-through: refused message " + std::to_string(packet.data.empty() ? 0 : packet.data[0]) +
                         " from " + packet.systemAddress.ToString() + ": " + reason)
                            .c_str());
}
} // namespace

bool NatPunchthroughServer::OnPacket(const Packet& packet)
{
    if (packet.data.empty() || packet.data[0] != ID_NAT_PUNCHTHROUGH_REQUEST)
        return false;
    BitStream in(packet.data.data(), packet.data.size());
    uint64_t target = 0;
    if (packet.data.size() != kRequestBytes || !in.IgnoreBits(8) || !in.ReadU64(target))
    {
        Refuse(packet, "malformed request");
        return true;
    }
    SystemAddress targetAddress;
    // A peer asking for itself gets the same answer as one asking for an unknown GUID: there is no
    // second address to punch to.
    if (target == packet.guid || !m_Peer.GetAddressOfGuid(target, targetAddress))
    {
        BitStream out;
        out.WriteU8(ID_NAT_TARGET_NOT_CONNECTED);
        out.WriteU64(target);
        // A refused answer is lost like a dropped packet: the requester times out.
        (void)m_Peer.Send(out, RELIABLE_ORDERED, 0, packet.systemAddress, false);
        return true;
    }
    // The requester is the initiator, the target is not. Both addresses are the ones this server
    // sees on its own connections, not ones the peers claim.
    SendConnectAt(m_Peer, targetAddress, packet.guid, packet.systemAddress, false);
    SendConnectAt(m_Peer, packet.systemAddress, target, targetAddress, true);
    return true;
}

bool NatPunchthroughClient::OpenNAT(RakPeer& peer, uint64_t targetGuid, const SystemAddress& facilitator)
{
    BitStream out;
    out.WriteU8(ID_NAT_PUNCHTHROUGH_REQUEST);
    out.WriteU64(targetGuid);
    return peer.Send(out, RELIABLE_ORDERED, 0, facilitator, false);
}

bool NatPunchthroughClient::OnPacket(RakPeer& peer, const Packet& packet, const SystemAddress& facilitator)
{
    if (packet.data.empty() || packet.data[0] != ID_NAT_CONNECT_AT)
        return false;
    // Probes go to whatever address the message names, so only the facilitator's word is taken.
    if (packet.systemAddress != facilitator)
    {
        Refuse(packet, "punch instruction not from the facilitator");
        return true;
    }
    NatConnectAt message;
    if (!ReadNatConnectAt(packet, message))
    {
        Refuse(packet, "malformed punch instruction");
        return true;
    }
    peer.Punch(message.other, message.otherGuid, message.initiator);
    return true;
}

void WriteNatConnectAt(BitStream& out, const NatConnectAt& message)
{
    out.WriteU8(ID_NAT_CONNECT_AT);
    out.WriteU64(message.otherGuid);
    WriteAddress(out, message.other);
    out.WriteU8(message.initiator ? 1 : 0);
}

bool ReadNatConnectAt(const Packet& packet, NatConnectAt& result)
{
    BitStream in(packet.data.data(), packet.data.size());
    NatConnectAt message;
    uint8_t initiator = 0;
    // The length is compared first, so an empty packet never reaches data[0]. Fields land in a
    // local copy, so result keeps its old value on failure.
    if (packet.data.size() != kConnectAtBytes || packet.data[0] != ID_NAT_CONNECT_AT || !in.IgnoreBits(8) ||
        !in.ReadU64(message.otherGuid) || !ReadAddress(in, message.other) || !in.ReadU8(initiator) || initiator > 1)
        return false;
    message.initiator = initiator == 1;
    result = message;
    return true;
}

// Checks the length but not the identifier, so the caller must have told the packet apart already.
bool ReadNatTargetGuid(const Packet& packet, uint64_t& guid)
{
    if (packet.data.size() != kRequestBytes)
        return false;
    BitStream in(packet.data.data(), packet.data.size());
    return in.IgnoreBits(8) && in.ReadU64(guid);
}
} // namespace RakNet
