#include "Platform/NetKit/RemoteProcedureCall.h"

#include <vector>

#include "Platform/NetKit/MessageIdentifiers.h"
#include "Platform/NetKit/StringCompressor.h"

namespace RakNet
{
bool WriteRPC(BitStream& out, const std::string& name, const BitStream& payload, bool withTime, uint64_t timeMs)
{
    if (name.empty() || name.size() >= kMaxRPCNameBytes)
        return false;
    if (withTime)
    {
        out.WriteU8(ID_TIMESTAMP);
        out.WriteU64(timeMs);
    }
    out.WriteU8(ID_RPC);
    (void)StringCompressor::EncodeString(name, kMaxRPCNameBytes, out); // its length was checked above
    const size_t bits = payload.GetNumberOfBitsUsed();
    out.WriteU32(static_cast<uint32_t>(bits));
    out.WriteBits(payload.GetData(), static_cast<uint32_t>(bits), false);
    return true;
}

bool ReadRPC(const unsigned char* data, size_t bytes, RPCMessage& message)
{
    BitStream in(data, bytes);
    RPCMessage m;
    uint8_t id = 0;
    if (!in.ReadU8(id))
        return false;
    if (id == ID_TIMESTAMP)
    {
        m.hasTime = true;
        if (!in.ReadU64(m.timeMs) || !in.ReadU8(id))
            return false;
    }
    uint32_t bits = 0;
    if (id != ID_RPC || !StringCompressor::DecodeString(m.name, kMaxRPCNameBytes, in) || m.name.empty() ||
        !in.ReadU32(bits) || bits > in.GetNumberOfUnreadBits())
        return false;
    std::vector<unsigned char> payload((bits + 7) / 8);
    (void)in.ReadBits(payload.data(), bits, false); // bounded by the unread bits above
    m.payload.WriteBits(payload.data(), bits, false);
    message.hasTime = m.hasTime;
    message.timeMs = m.timeMs;
    message.name = m.name;
    message.payload = m.payload;
    return true;
}
} // namespace RakNet
