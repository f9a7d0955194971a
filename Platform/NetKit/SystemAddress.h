#pragma once
// A peer's IPv4 address and port, and the kit's wire form of it: the four
// address bytes in network order with every bit inverted, then the port as
// u16.
#include <cstdint>
#include <string>

namespace RakNet
{
class BitStream;

struct SystemAddress
{
    uint32_t binaryAddress = 0; // network byte order, as in sockaddr_in
    uint16_t port = 0;

    bool operator==(const SystemAddress& o) const { return binaryAddress == o.binaryAddress && port == o.port; }
    bool operator!=(const SystemAddress& o) const { return !(*this == o); }
    bool operator<(const SystemAddress& o) const
    {
        return binaryAddress != o.binaryAddress ? binaryAddress < o.binaryAddress : port < o.port;
    }
    bool IsUnassigned() const { return binaryAddress == 0xFFFFFFFFu && port == 0xFFFF; }

    // Dotted numeric address only: host names are never resolved here.
    [[nodiscard]] bool SetBinaryAddress(const char* dotted);
    std::string ToString(bool withPort = true) const;
    // What scripts read: the dotted text, or kUnassignedAddressText while
    // the IP was never set (whatever the port).
    std::string ToScriptText(bool withPort) const;
};

const char* const kUnassignedAddressText = "UNASSIGNED_SYSTEM_ADDRESS";

const SystemAddress UNASSIGNED_SYSTEM_ADDRESS = {0xFFFFFFFFu, 0xFFFF};

void WriteAddress(BitStream& out, const SystemAddress& address);
[[nodiscard]] bool ReadAddress(BitStream& in, SystemAddress& address);
} // namespace RakNet
