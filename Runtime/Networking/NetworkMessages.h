#pragma once
// Builders and checked parsers of the engine's own messages. A parser
// returns false, leaving its output untouched, on anything a well-behaved
// peer would not send: a wrong leading value, a count past the bits that
// remain, or a value out of range.
#include <cstdint>
#include <vector>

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
    kClientInitialization = 131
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
bool ReadServerInitialization(RakNet::BitStream& in, ServerInitialization& message);

void WriteClientInitialization(RakNet::BitStream& out);
bool ReadClientInitialization(RakNet::BitStream& in, int32_t& protocolVersion);

struct RemoveRPCsRequest
{
    int32_t playerID = -1; // -1: any player
    NetworkViewID viewID;  // unassigned: any view
    uint32_t groupMask = 0xFFFFFFFFu;
};

void WriteRemoveRPCs(RakNet::BitStream& out, const RemoveRPCsRequest& message);
bool ReadRemoveRPCs(RakNet::BitStream& in, RemoveRPCsRequest& message);

// 127/128 header: time stamp (27, u64 ms), message ID, compact view ID; the
// packed state follows.
struct StateHeader
{
    uint64_t timeMs = 0;
    uint8_t messageID = kStateUpdate;
    NetworkViewID viewID;
};

bool WriteStateHeader(RakNet::BitStream& out, const StateHeader& header);
bool ReadStateHeader(RakNet::BitStream& in, StateHeader& header);
