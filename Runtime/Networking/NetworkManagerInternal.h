#pragma once
#include <cstdint>
#include <string>

// What the files that build the NetworkManager share; not for use outside
// Runtime/Networking/NetworkManager*.cpp.
namespace NetworkManagerInternal
{
const char* const kConnectRefused =
    "Failed to connect. This is caused by an incorrect parameters, internal error or too many existing connections.";
const char* const kReceiveViewIDBatch = "__RPCReceiveViewIDBatch";
const char* const kNetworkDestroy = "__RPCNetworkDestroy";
const char* const kNetworkInstantiate = "__RPCNetworkInstantiate";

inline std::string GuidText(uint64_t guid)
{
    return std::to_string(static_cast<unsigned long long>(guid));
}
}
