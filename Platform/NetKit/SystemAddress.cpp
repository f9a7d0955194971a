#include "Platform/NetKit/SystemAddress.h"

#include <arpa/inet.h>
#include <cstdio>
#include <cstring>

#include "Platform/NetKit/BitStream.h"

namespace RakNet
{
bool SystemAddress::SetBinaryAddress(const char* dotted)
{
    in_addr parsed;
    if (dotted == nullptr || inet_pton(AF_INET, dotted, &parsed) != 1)
        return false;
    binaryAddress = parsed.s_addr;
    return true;
}

std::string SystemAddress::ToString(bool withPort) const
{
    const unsigned char* b = reinterpret_cast<const unsigned char*>(&binaryAddress);
    char text[32];
    if (withPort)
        snprintf(text, sizeof(text), "%u.%u.%u.%u:%u", b[0], b[1], b[2], b[3], port);
    else
        snprintf(text, sizeof(text), "%u.%u.%u.%u", b[0], b[1], b[2], b[3]);
    return text;
}

std::string SystemAddress::ToScriptText(bool withPort) const
{
    return binaryAddress == 0xFFFFFFFFu ? std::string(kUnassignedAddressText) : ToString(withPort);
}

void WriteAddress(BitStream& out, const SystemAddress& address)
{
    unsigned char b[4];
    memcpy(b, &address.binaryAddress, 4);
    for (unsigned char byte : b)
        out.WriteU8(static_cast<uint8_t>(~byte));
    out.WriteU16(address.port);
}

bool ReadAddress(BitStream& in, SystemAddress& address)
{
    if (in.GetNumberOfUnreadBits() < 48)
        return false;
    unsigned char b[4];
    for (unsigned char& byte : b)
    {
        uint8_t v = 0;
        (void)in.ReadU8(v); // the 48 bits were checked above
        byte = static_cast<unsigned char>(~v);
    }
    memcpy(&address.binaryAddress, b, 4);
    return in.ReadU16(address.port);
}
} // namespace RakNet
