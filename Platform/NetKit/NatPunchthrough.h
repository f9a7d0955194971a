#pragma once
// NAT punch-through over a facilitator both peers are connected to. A client
// asks the facilitator for a target GUID; the facilitator tells each side
// where the other is and which one started, and both punch (RakPeer::Punch).
#include <cstdint>

#include "Platform/NetKit/SystemAddress.h"

namespace RakNet
{
class BitStream;
class RakPeer;
struct Packet;

// The facilitator's side: answers requests among its own connections.
class NatPunchthroughServer
{
public:
    explicit NatPunchthroughServer(RakPeer& peer) : m_Peer(peer) {}
    // True when the packet was a punch-through request (handled or refused).
    bool OnPacket(const Packet& packet);

private:
    RakPeer& m_Peer;
};

// The plug-in on a game's peer.
class NatPunchthroughClient
{
public:
    // Asks the facilitator to open a path to the target.
    [[nodiscard]] static bool OpenNAT(RakPeer& peer, uint64_t targetGuid, const SystemAddress& facilitator);
    // Handles the facilitator's instruction to punch; true when the packet
    // was one (handled or refused).
    static bool OnPacket(RakPeer& peer, const Packet& packet, const SystemAddress& facilitator);
};

// The GUID of a 69 or 71 packet; false when the packet is not that long.
[[nodiscard]] bool ReadNatTargetGuid(const Packet& packet, uint64_t& guid);

// The facilitator's instruction to punch (72).
struct NatConnectAt
{
    uint64_t otherGuid = 0;
    SystemAddress other;
    bool initiator = false;
};
void WriteNatConnectAt(BitStream& out, const NatConnectAt& message);
[[nodiscard]] bool ReadNatConnectAt(const Packet& packet, NatConnectAt& message);
} // namespace RakNet
