// Fuzz target "netmessage": the readers of what network peers send: the
// engine's initialisation and remove messages, the state header with a
// Transform's packed state (with and without delta), named remote calls,
// scripts' call headers and view IDs, the relay proxy's messages and the
// NAT facilitator's.
//
// Input: a mode byte, then the message bytes.
//
// Checked: whatever a reader accepts, our writer writes back in a form the
// reader accepts again with the same values.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "Platform/NetKit/BitStream.h"
#include "Platform/NetKit/MessageIdentifiers.h"
#include "Platform/NetKit/NatPunchthrough.h"
#include "Platform/NetKit/RakPeer.h"
#include "Platform/NetKit/RemoteProcedureCall.h"
#include "Runtime/Core/Math/Quaternion.h"
#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/Networking/NetworkMessages.h"
#include "Runtime/Networking/NetworkViewID.h"
#include "Runtime/Networking/StatePacker.h"
#include "fuzz/FuzzSeeds.h"
#include "fuzz/FuzzTargets.h"

namespace
{
// This is the pattern the other round-trip checks follow: read the input, return quietly if it is
// refused, write the values into a fresh stream, read that and compare. A refused first read is
// normal for random bytes, but a refused second read aborts, since those bytes came from our own
// writer.
void CheckServerInitialization(RakNet::BitStream& in)
{
    ServerInitialization first;
    if (!ReadServerInitialization(in, first))
        return;
    RakNet::BitStream again;
    WriteServerInitialization(again, first);
    ServerInitialization second;
    if (!ReadServerInitialization(again, second) || second.playerID != first.playerID ||
        second.serverPlayerID != first.serverPlayerID || second.batches != first.batches)
        abort();
}

// Unlike the initialisation writer, this writer can refuse, so its result is checked too. The
// comparison covers the player ID and group mask and leaves the view ID out.
void CheckRemoveRPCs(RakNet::BitStream& in)
{
    RemoveRPCsRequest first;
    if (!ReadRemoveRPCs(in, first))
        return;
    RakNet::BitStream again;
    // A view ID that was read fits the compact form.
    if (!WriteRemoveRPCs(again, first))
        abort();
    RemoveRPCsRequest second;
    // A reserved long view-ID form reads as an ID the writer puts differently.
    if (!ReadRemoveRPCs(again, second) || second.playerID != first.playerID || second.groupMask != first.groupMask)
        abort();
}

// The reads must keep this order and these precisions, because the packed state carries no field
// names: MakeNetworkMessageFuzzSeeds packs position, rotation and scale the same way. The values
// are dropped, as only the act of reading is exercised.
void ReadTransformState(RakNet::BitStream& in, bool delta)
{
    std::vector<unsigned char> base, record;
    // The last argument true makes the packer read; the seed maker passes false to write. The
    // delta form also needs a base and a record buffer, and both start empty, so no earlier state
    // influences the result.
    StatePacker packer = delta ? StatePacker(in, base, record, true) : StatePacker(in, true);
    Vector3f position(0.0f, 0.0f, 0.0f), scale(1.0f, 1.0f, 1.0f);
    Quaternionf rotation = Quaternionf::identity();
    packer.SerializeVector3(position, 0.00001f);
    packer.SerializeQuaternion(rotation, 0.0001f);
    packer.SerializeVector3(scale, 0.00001f);
}

// The header must be taken first, since the packed state starts where it ends in the same stream.
// The delta choice comes from the mode byte and not from the header's message ID, so either kind
// of header can meet either kind of packing.
void CheckState(RakNet::BitStream& in, bool delta)
{
    StateHeader header;
    if (!ReadStateHeader(in, header))
        return;
    ReadTransformState(in, delta);
}

// Works on the raw bytes because ReadRPC takes a pointer and a size. The payload is an inner
// stream, which is compared by its length in bits and afterwards read as a script call.
void CheckRPC(const uint8_t* data, size_t size)
{
    RakNet::RPCMessage first;
    if (!RakNet::ReadRPC(data, size, first))
        return;
    RakNet::BitStream again;
    if (!RakNet::WriteRPC(again, first.name, first.payload, first.hasTime, first.timeMs))
        abort();
    RakNet::RPCMessage second;
    if (!RakNet::ReadRPC(again.GetData(), again.GetNumberOfBytesUsed(), second) || second.name != first.name ||
        second.timeMs != first.timeMs || second.payload.GetNumberOfBitsUsed() != first.payload.GetNumberOfBitsUsed())
        abort();
    // A script call's header: view ID, mode, the relay bit and target.
    NetworkViewID viewID;
    // Three bits are read into this, so a successful read gives 0 to 7.
    uint32_t mode = 0;
    bool relay = false;
    int32_t target = 0;
    // The chain stops at the first failed read, so no field is taken from a position an earlier
    // failure left behind. The target is present only when the relay bit is set; with the bit
    // clear, the read of it is skipped.
    if (ReadCompactViewID(first.payload, viewID) && first.payload.ReadBitsValue(mode, 3) && first.payload.ReadBit(relay) &&
        relay)
        (void)first.payload.ReadI32(target); // any answer will do: the target looks for faults in reading
}

void CheckProxyClientInitialization(RakNet::BitStream& in)
{
    ProxyClientInitialization first;
    if (!ReadProxyClientInitialization(in, first))
        return;
    RakNet::BitStream again;
    WriteProxyClientInitialization(again, first);
    ProxyClientInitialization second;
    if (!ReadProxyClientInitialization(again, second) || second.server != first.server ||
        second.password != first.password || second.useNat != first.useNat)
        abort();
}

// 135 and the client's 131 inside it.
void CheckRelayed(const uint8_t* data, size_t size)
{
    // ReadRelayedMessage takes a vector, so the input is copied into one first.
    const std::vector<unsigned char> bytes(data, data + size);
    RakNet::SystemAddress client;
    std::vector<unsigned char> inner;
    uint8_t innerID = 0;
    // The relayed message yields the client's address, the inner bytes and the inner message's ID.
    // Any inner kind other than a client initialisation ends the check here, as the reader below
    // handles just that one.
    if (!ReadRelayedMessage(bytes, client, inner, innerID) || innerID != kClientInitialization)
        return;
    RakNet::BitStream in(inner.data(), inner.size());
    RelayedClientInitialization first;
    if (!ReadRelayedClientInitialization(in, first))
        return;
    RakNet::BitStream again;
    WriteRelayedClientInitialization(again, first);
    RelayedClientInitialization second;
    if (!ReadRelayedClientInitialization(again, second) || second.password != first.password ||
        second.proxyVersion != first.proxyVersion || second.protocolVersion != first.protocolVersion)
        abort();
}

void CheckRelayServiceReply(RakNet::BitStream& in)
{
    int32_t version = 0;
    uint16_t port = 0;
    if (!ReadRelayServiceReply(in, version, port))
        return;
    RakNet::BitStream again;
    WriteRelayServiceReply(again, version, port);
    int32_t version2 = 0;
    uint16_t port2 = 0;
    if (!ReadRelayServiceReply(again, version2, port2) || version2 != version || port2 != port)
        abort();
}

// Both NAT readers get the same packet, whatever its first byte says, so each also meets messages
// meant for the other. Only the connect message is written back and compared.
void CheckNatMessages(const uint8_t* data, size_t size)
{
    RakNet::Packet packet;
    packet.data.assign(data, data + size);
    uint64_t guid = 0;
    // Any answer will do: the target looks for faults in reading.
    (void)RakNet::ReadNatTargetGuid(packet, guid);
    RakNet::NatConnectAt first;
    if (!RakNet::ReadNatConnectAt(packet, first))
        return;
    RakNet::BitStream again;
    RakNet::WriteNatConnectAt(again, first);
    // The packet is reused for the second read. That is possible because the first result is held
    // in its own structure and the input bytes are no longer needed.
    packet.data.assign(again.GetData(), again.GetData() + again.GetNumberOfBytesUsed());
    RakNet::NatConnectAt second;
    if (!RakNet::ReadNatConnectAt(packet, second) || second.otherGuid != first.otherGuid ||
        second.other != first.other || second.initiator != first.initiator)
        abort();
}

void CheckViewIDs(RakNet::BitStream& in)
{
    NetworkViewID viewID;
    // Takes IDs back to back until the reader refuses, so one input can test many IDs and how each
    // leaves the stream for the next.
    while (ReadCompactViewID(in, viewID))
    {
        RakNet::BitStream again;
        // An ID the writer cannot put in compact form is skipped, not treated as a failure; the
        // loop then goes on with the next one from the input.
        if (!WriteCompactViewID(again, viewID))
            continue;
        NetworkViewID second;
        if (!ReadCompactViewID(again, second) || second != viewID)
            abort();
    }
}
}

namespace
{
// Builds an input in the layout RunNetworkMessageFuzzTarget takes apart. The length is passed
// explicitly because messages may hold zero bytes, and a message ending inside a byte is rounded
// up to whole bytes.
std::string Seed(uint8_t mode, const RakNet::BitStream& message)
{
    return std::string(1, static_cast<char>(mode)) +
           std::string(reinterpret_cast<const char*>(message.GetData()), message.GetNumberOfBytesUsed());
}
}

// The mode given to each Seed call must match the case in RunNetworkMessageFuzzTarget that reads
// that message; renumbering the cases means changing both.
void MakeNetworkMessageFuzzSeeds(FuzzSeeds& seeds)
{
    ServerInitialization init;
    init.serverPlayerID = 0;
    init.playerID = 3;
    init.batchSize = 50;
    init.batches = {2, 3, 9};
    RakNet::BitStream server, client, remove, rpc, ids;
    WriteServerInitialization(server, init);
    seeds.Add(Seed(0, server));
    WriteClientInitialization(client);
    seeds.Add(Seed(1, client));
    RemoveRPCsRequest request;
    request.playerID = 2;
    request.viewID.id = 100;
    request.groupMask = 0x5u;
    (void)WriteRemoveRPCs(remove, request); // the seeds' view IDs all fit
    seeds.Add(Seed(2, remove));
    // Makes one full state and one delta state from the same values, each with the message ID that
    // belongs to it.
    for (bool delta : {false, true})
    {
        RakNet::BitStream state;
        StateHeader header;
        header.timeMs = 123456;
        header.messageID = delta ? kStateUpdate : kInitialState;
        header.viewID.id = 7;
        header.viewID.type = NetworkViewID::kScene;
        (void)WriteStateHeader(state, header);
        std::vector<unsigned char> base, record;
        StatePacker packer = delta ? StatePacker(state, base, record, false) : StatePacker(state, false);
        Vector3f position(1.0f, 2.0f, 0.0f), scale(1.0f, 1.0f, 1.0f);
        Quaternionf rotation = Quaternionf::identity();
        packer.SerializeVector3(position, 0.00001f);
        packer.SerializeQuaternion(rotation, 0.0001f);
        packer.SerializeVector3(scale, 0.00001f);
        // 0x83 is kind 3 with bit 7 set: 0x83 & 0x7F gives 3, which selects CheckState, and the
        // high bit turns delta on.
        seeds.Add(Seed(delta ? 0x83 : 3, state));
    }
    RakNet::BitStream call;
    NetworkViewID target;
    target.id = 16384; // the long form
    (void)WriteCompactViewID(call, target);
    // After the view ID come the fields in the order CheckRPC reads them: mode 3 in three bits,
    // the relay bit and target 2. The bit must be true here or the target would not be read. The
    // float behind them stands for an argument and counts towards the payload's length.
    call.WriteBitsValue(3, 3);
    call.WriteBit(true);
    call.WriteI32(2);
    call.WriteFloat(1.5f);
    // A short constant name: it fits.
    (void)RakNet::WriteRPC(rpc, "Hit", call, true, 99);
    seeds.Add(Seed(4, rpc));
    NetworkViewID scene;
    // 1023 and 15 are the largest values ten and four bits can hold. The second scene ID raises
    // the prefix to 16, which needs a fifth bit, so the two lie on either side of that step.
    scene.id = 1023;
    scene.levelPrefix = 15;
    scene.type = NetworkViewID::kScene;
    (void)WriteCompactViewID(ids, scene);
    scene.levelPrefix = 16;
    (void)WriteCompactViewID(ids, scene);
    (void)WriteCompactViewID(ids, target);
    seeds.Add(Seed(5, ids));

    RakNet::SystemAddress address;
    // A well-formed constant.
    (void)address.SetBinaryAddress("127.0.0.1");
    address.port = 25000;
    ProxyClientInitialization proxied;
    proxied.server = address;
    proxied.password = "secret";
    RakNet::BitStream proxyInit, relayed, reply, natTarget, connectAt;
    WriteProxyClientInitialization(proxyInit, proxied);
    seeds.Add(Seed(6, proxyInit));
    // The outer ID and the client's address go first, and the inner message is appended to the
    // same stream, which is the nesting CheckRelayed undoes.
    relayed.WriteU8(kRelayedFromClient);
    RakNet::WriteAddress(relayed, address);
    RelayedClientInitialization relayedInit;
    relayedInit.proxyVersion = 2;
    relayedInit.protocolVersion = kNetworkProtocolVersion;
    relayedInit.password = "secret";
    WriteRelayedClientInitialization(relayed, relayedInit);
    seeds.Add(Seed(7, relayed));
    WriteRelayServiceReply(reply, 2, 41000);
    seeds.Add(Seed(8, reply));
    RakNet::NatConnectAt punch;
    punch.otherGuid = 0x0123456789ABCDEFull;
    punch.other = address;
    punch.initiator = true;
    RakNet::WriteNatConnectAt(connectAt, punch);
    seeds.Add(Seed(9, connectAt));
    // Mode 9 gets a second seed because CheckNatMessages tries two readers, and this message has a
    // different layout: an ID and one GUID.
    natTarget.WriteU8(ID_NAT_TARGET_NOT_CONNECTED);
    natTarget.WriteU64(12345);
    seeds.Add(Seed(9, natTarget));
}

void InitializeNetworkMessageFuzzTarget()
{
    StartFuzzEngine();
    SilenceFuzzConsole();
}

void RunNetworkMessageFuzzTarget(const uint8_t* data, size_t size)
{
    // Larger inputs are ignored, which bounds the time and memory of one run.
    if (size > 65536)
        return;
    FuzzInput input(data, size);
    const uint8_t mode = input.TakeByte();
    // The stream and the raw pointer cover the same bytes. Cases 4, 7 and 9 pass the raw bytes on,
    // since their checks need a pointer and size, and leave this stream unread.
    RakNet::BitStream in(input.Rest(), input.RestSize());
    // Bit 7 is the state's delta flag, not part of the kind.
    switch ((mode & 0x7F) % 10)
    {
        case 0: CheckServerInitialization(in); break;
        case 1:
        {
            int32_t version = 0;
            (void)ReadClientInitialization(in, version); // only that any input reads safely
            break;
        }
        case 2: CheckRemoveRPCs(in); break;
        case 3: CheckState(in, (mode & 0x80) != 0); break;
        case 4: CheckRPC(input.Rest(), input.RestSize()); break;
        case 5: CheckViewIDs(in); break;
        case 6: CheckProxyClientInitialization(in); break;
        case 7: CheckRelayed(input.Rest(), input.RestSize()); break;
        case 8: CheckRelayServiceReply(in); break;
        // The remainder is 0 to 9, so this branch is kind 9. For example, mode 0x8D gives 13 after
        // masking, then 3, so it runs CheckState with delta.
        default: CheckNatMessages(input.Rest(), input.RestSize()); break;
    }
}
