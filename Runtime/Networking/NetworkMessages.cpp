#include "Runtime/Networking/NetworkMessages.h"

#include "Platform/RakNet/BitStream.h"
#include "Platform/RakNet/MessageIdentifiers.h"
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

bool ReadServerInitialization(RakNet::BitStream& in, ServerInitialization& result)
{
    uint8_t id = 0;
    int32_t one = 0, count = 0;
    ServerInitialization m;
    if (!in.ReadU8(id) || id != kServerInitialization || !in.ReadI32(one) || one != 1 || !in.ReadI32(m.serverPlayerID) ||
        !in.ReadI32(m.playerID) || !in.ReadI32(m.batchSize) || !in.ReadI32(count))
        return false;
    if (m.playerID <= 0 || m.batchSize != static_cast<int32_t>(NetworkViewIDAllocator::kBatchSize) || count < 0 ||
        count > static_cast<int32_t>(NetworkViewIDAllocator::kMaxBatchesPerPlayer) ||
        in.GetNumberOfUnreadBits() < static_cast<size_t>(count) * 32u)
        return false;
    m.batches.resize(static_cast<size_t>(count));
    for (int32_t& batch : m.batches)
    {
        in.ReadI32(batch);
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

bool ReadClientInitialization(RakNet::BitStream& in, int32_t& protocolVersion)
{
    uint8_t id = 0;
    int32_t version = 0;
    if (!in.ReadU8(id) || id != kClientInitialization || !in.ReadI32(version))
        return false;
    protocolVersion = version;
    return true;
}

void WriteRemoveRPCs(RakNet::BitStream& out, const RemoveRPCsRequest& m)
{
    out.WriteU8(kRemoveBufferedRPCs);
    out.WriteI32(m.playerID);
    WriteCompactViewID(out, m.viewID);
    out.WriteU32(m.groupMask);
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
