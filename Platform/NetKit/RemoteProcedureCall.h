#pragma once
// The kit's named remote procedure call message: an optional time stamp
// (27 and the sender's clock as u64), then 11, the name as a kit string, the
// payload's bit count (u32) and the payload's bits.
#include <cstddef>
#include <cstdint>
#include <string>

#include "Platform/NetKit/BitStream.h"

namespace RakNet
{
const unsigned kMaxRPCNameBytes = 256;

struct RPCMessage
{
    bool hasTime = false;
    uint64_t timeMs = 0;
    std::string name;
    BitStream payload; // positioned at its start
};

// False (nothing written) for a name too long or empty.
[[nodiscard]] bool WriteRPC(BitStream& out, const std::string& name, const BitStream& payload, bool withTime, uint64_t timeMs);
// False for a wrong identifier, a bad name or a bit count past the data.
[[nodiscard]] bool ReadRPC(const unsigned char* data, size_t bytes, RPCMessage& message);
} // namespace RakNet
