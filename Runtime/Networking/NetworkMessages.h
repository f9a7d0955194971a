#pragma once
// Builders and checked parsers of the engine's own messages. A parser
// returns false, leaving its output untouched, on anything a well-behaved
// peer would not send: a wrong leading value, a count past the bits that
// remain, or a value out of range.
#include <cstdint>
#include <string>
#include <vector>

#include "Platform/NetKit/SystemAddress.h"

#include "Runtime/Networking/NetworkViewID.h"

namespace RakNet
{
class BitStream;
}

enum NetworkMessageID
{
    kStateUpdate = 127,
    kInitialState = 128,
    kServerInitialization = 129,
    kRemoveBufferedRPCs = 130,
    kClientInitialization = 131,
    kProxyClientInitialization = 132,
    kRelayToServer = 133,
    kRelayToClient = 134,
    kRelayedFromClient = 135,
    kRelayService = 136
};

const int32_t kNetworkProtocolVersion = 1;

struct ServerInitialization
{
    int32_t serverPlayerID = 0;
    int32_t playerID = 0;
    int32_t batchSize = 0;
    std::vector<int32_t> batches;
};

void WriteServerInitialization(RakNet::BitStream& out, const ServerInitialization& message);
[[nodiscard]] bool ReadServerInitialization(RakNet::BitStream& in, ServerInitialization& message);

void WriteClientInitialization(RakNet::BitStream& out);
[[nodiscard]] bool ReadClientInitialization(RakNet::BitStream& in, int32_t& protocolVersion);

struct RemoveRPCsRequest
{
    int32_t playerID = -1; // -1: any player
    NetworkViewID viewID;  // unassigned: any view
    uint32_t groupMask = 0xFFFFFFFFu;
};

// False, writing nothing, for a view ID the compact form cannot carry.
[[nodiscard]] bool WriteRemoveRPCs(RakNet::BitStream& out, const RemoveRPCsRequest& message);
[[nodiscard]] bool ReadRemoveRPCs(RakNet::BitStream& in, RemoveRPCsRequest& message);

// 127/128 header: time stamp (27, u64 ms), message ID, compact view ID; the
// packed state follows.
struct StateHeader
{
    uint64_t timeMs = 0;
    uint8_t messageID = kStateUpdate;
    NetworkViewID viewID;
};

[[nodiscard]] bool WriteStateHeader(RakNet::BitStream& out, const StateHeader& header);
[[nodiscard]] bool ReadStateHeader(RakNet::BitStream& in, StateHeader& header);

// The longest password a relayed connection carries.
const size_t kMaxRelayPasswordBytes = 256;

// 132: a client asks the proxy for the server it wants. The password is
// the server's; the proxy hands it on with the client's 131.
struct ProxyClientInitialization
{
    RakNet::SystemAddress server;
    std::string password;
    bool useNat = false;
};

void WriteProxyClientInitialization(RakNet::BitStream& out, const ProxyClientInitialization& message);
[[nodiscard]] bool ReadProxyClientInitialization(RakNet::BitStream& in, ProxyClientInitialization& message);

// 131 as the proxy relays it: the proxy's version, the client's protocol
// version and the password the client gave for the server.
struct RelayedClientInitialization
{
    int32_t proxyVersion = 0;
    int32_t protocolVersion = 0;
    std::string password;
};

void WriteRelayedClientInitialization(RakNet::BitStream& out, const RelayedClientInitialization& message);
[[nodiscard]] bool ReadRelayedClientInitialization(RakNet::BitStream& in, RelayedClientInitialization& message);

// 136: the server's request (int 1) and the proxy's reply.
void WriteRelayServiceRequest(RakNet::BitStream& out);
void WriteRelayServiceReply(RakNet::BitStream& out, int32_t proxyVersion, uint16_t relayPort);
[[nodiscard]] bool ReadRelayServiceReply(RakNet::BitStream& in, int32_t& proxyVersion, uint16_t& relayPort);

// 135: the proxy's envelope of a client's message; `inner` gets the
// client's bytes and `innerID` their identifier (after a time stamp).
[[nodiscard]] bool ReadRelayedMessage(const std::vector<unsigned char>& data, RakNet::SystemAddress& client,
                                      std::vector<unsigned char>& inner, uint8_t& innerID);
