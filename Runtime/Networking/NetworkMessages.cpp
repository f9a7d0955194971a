/*
 * Turns the connection, state and relay messages into bit streams and back, with a writer and
 * usually a matching reader for each layout. Fields must be read in the order they were written,
 * as nothing but the leading message ID identifies them. Readers fill a local value and copy it
 * out once the checks pass; ReadRelayedMessage instead writes straight to its outputs. Writers
 * that depend on a compact view ID return false without touching the output when it does not fit.
 */
#include "Runtime/Networking/NetworkMessages.h"

#include "Platform/NetKit/BitStream.h"
#include "Platform/NetKit/MessageIdentifiers.h"
#include "Runtime/Networking/NetworkViewIDAllocator.h"

void WriteServerInitialization(RakNet::BitStream& out, const ServerInitialization& m)
{
    out.WriteU8(kServerInitialization);
    out.WriteI32(1);
    out.WriteI32(m.serverPlayerID);
    out.WriteI32(m.playerID);
    out.WriteI32(m.batchSize);
    out.WriteI32(static_cast<int32_t>(m.batches.size()));
    for (int32_t batch : m.batches)
        out.WriteI32(batch);
}

// The literal 1 after the message ID must match what the writer sends. The result is left alone on
// failure.
bool ReadServerInitialization(RakNet::BitStream& in, ServerInitialization& result)
{
    uint8_t id = 0;
    int32_t one = 0, count = 0;
    ServerInitialization m;
    if (!in.ReadU8(id) || id != kServerInitialization || !in.ReadI32(one) || one != 1 || !in.ReadI32(m.serverPlayerID) ||
        !in.ReadI32(m.playerID) || !in.ReadI32(m.batchSize) || !in.ReadI32(count))
        return false;
    // The batch size must equal the local constant, since both ends have to agree on it. The count
    // is checked against the bits present before the resize, so a short message cannot cause a
    // large allocation: 3 batches need 96 unread bits.
    if (m.playerID <= 0 || m.batchSize != static_cast<int32_t>(NetworkViewIDAllocator::kBatchSize) || count < 0 ||
        count > static_cast<int32_t>(NetworkViewIDAllocator::kMaxBatchesPerPlayer) ||
        in.GetNumberOfUnreadBits() < static_cast<size_t>(count) * 32u)
        return false;
    m.batches.resize(static_cast<size_t>(count));
    for (int32_t& batch : m.batches)
    {
        (void)in.ReadI32(batch); // the unread bits were checked above
        if (batch < 0 || static_cast<uint32_t>(batch) >= NetworkViewIDAllocator::kMaxBatches)
            return false;
    }
    result = m;
    return true;
}

void WriteClientInitialization(RakNet::BitStream& out)
{
    out.WriteU8(kClientInitialization);
    out.WriteI32(kNetworkProtocolVersion);
}

// Accepts any version number; comparing it with kNetworkProtocolVersion is left to the caller.
bool ReadClientInitialization(RakNet::BitStream& in, int32_t& protocolVersion)
{
    uint8_t id = 0;
    int32_t version = 0;
    if (!in.ReadU8(id) || id != kClientInitialization || !in.ReadI32(version))
        return false;
    protocolVersion = version;
    return true;
}

// The view ID is tested before the first write, so on false the caller's stream holds no
// half-written message.
bool WriteRemoveRPCs(RakNet::BitStream& out, const RemoveRPCsRequest& m)
{
    if (!FitsCompactViewID(m.viewID))
        return false;
    out.WriteU8(kRemoveBufferedRPCs);
    out.WriteI32(m.playerID);
    (void)WriteCompactViewID(out, m.viewID); // checked above
    out.WriteU32(m.groupMask);
    return true;
}

bool ReadRemoveRPCs(RakNet::BitStream& in, RemoveRPCsRequest& result)
{
    uint8_t id = 0;
    RemoveRPCsRequest m;
    if (!in.ReadU8(id) || id != kRemoveBufferedRPCs || !in.ReadI32(m.playerID) || !ReadCompactViewID(in, m.viewID) ||
        !in.ReadU32(m.groupMask))
        return false;
    result = m;
    return true;
}

// Built in a separate stream because the view ID is tested last; a failure then leaves out
// unchanged. The copy counts bits, as the compact ID need not fill whole bytes.
bool WriteStateHeader(RakNet::BitStream& out, const StateHeader& h)
{
    RakNet::BitStream header;
    header.WriteU8(ID_TIMESTAMP);
    header.WriteU64(h.timeMs);
    header.WriteU8(h.messageID);
    if (!WriteCompactViewID(header, h.viewID))
        return false;
    out.WriteBits(header.GetData(), static_cast<uint32_t>(header.GetNumberOfBitsUsed()), false);
    return true;
}

// Only the two state message IDs are accepted. On success the read position is just behind the
// view ID, ready for the state data.
bool ReadStateHeader(RakNet::BitStream& in, StateHeader& result)
{
    uint8_t stamp = 0;
    StateHeader h;
    if (!in.ReadU8(stamp) || stamp != ID_TIMESTAMP || !in.ReadU64(h.timeMs) || !in.ReadU8(h.messageID) ||
        (h.messageID != kStateUpdate && h.messageID != kInitialState) || !ReadCompactViewID(in, h.viewID))
        return false;
    result = h;
    return true;
}

namespace
{
// An empty password takes a single clear bit. Otherwise the set bit is followed by a 32-bit length
// and the bytes, so three characters take 1 + 32 + 24 = 57 bits, and later fields are not
// byte-aligned.
void WriteRelayPassword(RakNet::BitStream& out, const std::string& password)
{
    out.WriteBit(!password.empty());
    if (password.empty())
        return;
    out.WriteI32(static_cast<int32_t>(password.size()));
    out.WriteBytes(password.data(), password.size());
}

bool ReadRelayPassword(RakNet::BitStream& in, std::string& password)
{
    bool present = false;
    if (!in.ReadBit(present))
        return false;
    password.clear();
    if (!present)
        return true;
    int32_t length = 0;
    // A zero length is refused because an empty password is written as a clear bit. Testing the
    // sign first keeps the casts valid, and testing the unread bits avoids a resize for bytes that
    // did not arrive.
    if (!in.ReadI32(length) || length <= 0 || static_cast<size_t>(length) > kMaxRelayPasswordBytes ||
        in.GetNumberOfUnreadBits() < static_cast<size_t>(length) * 8u)
        return false;
    password.resize(static_cast<size_t>(length));
    return in.ReadBytes(&password[0], password.size());
}
} // namespace

void WriteProxyClientInitialization(RakNet::BitStream& out, const ProxyClientInitialization& m)
{
    out.WriteU8(kProxyClientInitialization);
    out.WriteI32(1);
    RakNet::WriteAddress(out, m.server);
    WriteRelayPassword(out, m.password);
    out.WriteBit(m.useNat);
    out.WriteI32(1);
}

// The literal 1 near the start and the one at the end must both be present; the last also shows
// that the variable-length password was read in step.
bool ReadProxyClientInitialization(RakNet::BitStream& in, ProxyClientInitialization& result)
{
    uint8_t id = 0;
    int32_t one = 0, last = 0;
    ProxyClientInitialization m;
    if (!in.ReadU8(id) || id != kProxyClientInitialization || !in.ReadI32(one) || one != 1 ||
        !RakNet::ReadAddress(in, m.server) || !ReadRelayPassword(in, m.password) || !in.ReadBit(m.useNat) ||
        !in.ReadI32(last) || last != 1)
        return false;
    result = m;
    return true;
}

// Uses the same message ID as WriteClientInitialization but puts proxyVersion first. The ID cannot
// tell the two apart, so the receiver must know which reader applies: ReadClientInitialization
// would take proxyVersion for the protocol version.
void WriteRelayedClientInitialization(RakNet::BitStream& out, const RelayedClientInitialization& m)
{
    out.WriteU8(kClientInitialization);
    out.WriteI32(m.proxyVersion);
    out.WriteI32(m.protocolVersion);
    WriteRelayPassword(out, m.password);
}

bool ReadRelayedClientInitialization(RakNet::BitStream& in, RelayedClientInitialization& result)
{
    uint8_t id = 0;
    RelayedClientInitialization m;
    if (!in.ReadU8(id) || id != kClientInitialization || !in.ReadI32(m.proxyVersion) ||
        !in.ReadI32(m.protocolVersion) || !ReadRelayPassword(in, m.password))
        return false;
    result = m;
    return true;
}

void WriteRelayServiceRequest(RakNet::BitStream& out)
{
    out.WriteU8(kRelayService);
    out.WriteI32(1);
}

// Shares its ID with the request, and both continue with a 32-bit number. The port at the end is
// what makes a reply longer.
void WriteRelayServiceReply(RakNet::BitStream& out, int32_t proxyVersion, uint16_t relayPort)
{
    out.WriteU8(kRelayService);
    out.WriteI32(proxyVersion);
    out.WriteU16(relayPort);
}

bool ReadRelayServiceReply(RakNet::BitStream& in, int32_t& proxyVersion, uint16_t& relayPort)
{
    uint8_t id = 0;
    int32_t version = 0;
    uint16_t port = 0;
    // A reply is 1 + 4 + 2 = 7 bytes. A request ends before the port and fails, and an eighth byte
    // leaves 8 unread bits and is refused too.
    if (!in.ReadU8(id) || id != kRelayService || !in.ReadI32(version) || !in.ReadU16(port) ||
        in.GetNumberOfUnreadBits() >= 8)
        return false;
    proxyVersion = version;
    relayPort = port;
    return true;
}

// Unwraps a client's message that arrived through the relay. The client address may already be set
// when false is returned, so use the outputs only on true.
bool ReadRelayedMessage(const std::vector<unsigned char>& data, RakNet::SystemAddress& client,
                        std::vector<unsigned char>& inner, uint8_t& innerID)
{
    // The wrapper is one ID byte and six address bytes, so the inner message starts at 7. If it
    // opens with a timestamp, one marker byte and eight time bytes come before its real ID: 7 + 9
    // = 16.
    const size_t kInnerAt = 7, kStampedInnerAt = 16;
    if (data.size() <= kInnerAt || data[0] != kRelayedFromClient)
        return false;
    RakNet::BitStream in(data.data(), kInnerAt);
    if (!in.IgnoreBits(8) || !RakNet::ReadAddress(in, client))
        return false;
    if (data[kInnerAt] == ID_TIMESTAMP)
    {
        if (data.size() <= kStampedInnerAt)
            return false;
        innerID = data[kStampedInnerAt];
    }
    else
        innerID = data[kInnerAt];
    // The copy starts at the timestamp, if there is one, so inner keeps the layout that
    // ReadStateHeader expects while innerID already names the message behind it.
    inner.assign(data.begin() + static_cast<long>(kInnerAt), data.end());
    return true;
}
