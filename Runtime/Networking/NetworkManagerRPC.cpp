/*
 * Carries named remote calls between peers and keeps the server's buffer of calls to replay.
 * Outgoing script calls are packed as view ID, three-bit mode and arguments, then wrapped by
 * SendRPC. Incoming packets enter at HandleRPC, which checks the sender and picks a registered
 * handler or ReceiveScriptRPC. A client sends its script calls to the server, which runs, passes
 * on or stores them according to the mode. AddRPCToBuffer fills m_RPCBuffer within the limits of
 * BufferRefusal, SendBufferedRPCs replays it and RemoveRPCs trims it.
 */
#include "Runtime/Networking/NetworkManager.h"
#include "Runtime/Networking/NetworkManagerInternal.h"
#include "Runtime/Networking/NetworkManagerInternal.h"


#include "Platform/NetKit/NatPunchthrough.h"
#include "Platform/NetKit/RakPeer.h"
#include "Platform/NetKit/RemoteProcedureCall.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Utilities/Environment/PlatformServices.h"
#include "Runtime/Core/Utilities/Strings/Word.h"
#include "Runtime/Networking/ConnectionTester.h"
#include "Runtime/Networking/MasterServerInterface.h"
#include "Runtime/Networking/NetworkMessages.h"
#include "Runtime/Networking/NetworkScriptCalls.h"
#include "Runtime/Networking/NetworkView.h"
#include "Runtime/Networking/StatePacker.h"
#include "Runtime/Scene/Transform/Transform.h"

using namespace NetworkManagerInternal;

namespace
{
// The mode travels in three bits: the low two choose who gets the call, and the bit worth 4 asks
// for buffering. A mode of 6 is thus kModeAll with buffering: 6 & 3 is 2 and 6 & 4 is not zero.
// Mask with 3 before comparing with the first three constants.
const int kModeServer = 0;
const int kModeAll = 2;
const int kModeTarget = 3;
const int kModeBuffered = 4;

// The bits of `in` from its read position on, appended to `out`.
void CopyRemainingBits(RakNet::BitStream& in, RakNet::BitStream& out)
{
    // Arguments need not end on a byte boundary, so the length is kept in bits and the buffer is
    // rounded up: 13 unread bits need (13 + 7) / 8 = 2 bytes, yet just 13 bits are written.
    const uint32_t bits = static_cast<uint32_t>(in.GetNumberOfUnreadBits());
    std::vector<unsigned char> rest((bits + 7) / 8);
    (void)in.ReadBits(rest.data(), bits, false); // exactly the unread bits
    out.WriteBits(rest.data(), bits, false);
}
}

// Registering a name again replaces its handler. HandleRPC searches this map before it tests for a
// script name, so a registered name hides a script function of the same name.
void NetworkManager::RegisterRPC(const std::string& name, RPCHandler handler)
{
    m_RPCHandlers[name] = handler;
}

// Stamps the call with the current time. To pass on a call that already has a time, use the
// overload below, which keeps it.
bool NetworkManager::SendRPC(const std::string& name, const RakNet::BitStream& payload,
                             const RakNet::SystemAddress& target, bool broadcast, bool withTime)
{
    return SendRPC(name, payload, target, broadcast, withTime, RakNet::GetTimeMS());
}

// With broadcast set, the message goes straight to the peer and, as in RakNet, target is the
// address to leave out, not the recipient. A call that cannot be wrapped is not sent at all and
// gives false.
bool NetworkManager::SendRPC(const std::string& name, const RakNet::BitStream& payload,
                             const RakNet::SystemAddress& target, bool broadcast, bool withTime, uint64_t timeMs)
{
    RakNet::BitStream message;
    if (!RakNet::WriteRPC(message, name, payload, withTime, timeMs))
        return false;
    if (broadcast)
        return m_Peer->Send(message, RakNet::RELIABLE_ORDERED, 0, target, true);
    return Send(message, RakNet::RELIABLE_ORDERED, target);
}

// Sends one by one rather than with a peer broadcast, because each player has its own group mask.
// The shared timeMs gives all recipients the same stamp. Passing UNASSIGNED_SYSTEM_ADDRESS as
// except is how the server addresses everyone.
void NetworkManager::BroadcastRPC(const char* name, const RakNet::BitStream& payload,
                                  const RakNet::SystemAddress& except, int group, bool withTime, uint64_t timeMs)
{
    for (const NetworkPlayerRecord& p : m_Players)
    {
        // Masking with 31 keeps the shift inside the 32-bit group mask; group 33 would therefore
        // test bit 1.
        if (p.address == except || ((p.sendingGroups >> (group & 31)) & 1u) == 0 || p.disconnected)
            continue;
        // A failed send is logged and the loop goes on, so one bad connection does not cost the
        // other players the call.
        if (!SendRPC(name, payload, p.address, false, withTime, timeMs))
            ErrorString(Format("Couldn't send RPC function '%s'\n", name).c_str());
    }
}

// Logs and nothing more: the sender stays connected unless the caller also calls DropSender, as
// ReceiveScriptRPC does for truncated headers.
void NetworkManager::RefuseCall(const NetworkRPCCall& call, const char* reason) const
{
    ErrorString(
        Format("Refused remote call '%s' from %s: %s", call.name.c_str(), call.sender.ToString().c_str(), reason)
            .c_str());
}

// Checks run from the outside in: the message must parse, its sender must be a known player, and
// its name must be registered or a script name. Handlers can therefore count on a sender that was
// in the player list on arrival.
void NetworkManager::HandleRPC(const RakNet::Packet& packet, const char* errorFormat)
{
    RakNet::RPCMessage message;
    if (!RakNet::ReadRPC(packet.data.data(), packet.data.size(), message))
    {
        RefuseMalformed(packet, "malformed remote call", errorFormat);
        return;
    }
    if (m_PeerType == kDisconnected || GetPlayerIDForAddress(packet.systemAddress) == -1)
    {
        Refuse(packet, "remote call from a peer that is not a connected player", errorFormat);
        return;
    }
    std::map<std::string, RPCHandler>::const_iterator found = m_RPCHandlers.find(message.name);
    const bool script = found == m_RPCHandlers.end() && IsScriptRPCName(message.name);
    if (found == m_RPCHandlers.end() && !script)
    {
        Refuse(packet, Format("unknown remote call '%s'", message.name.c_str()).c_str(), errorFormat);
        return;
    }
    NetworkRPCCall call;
    call.name = message.name;
    call.payload = message.payload;
    call.sender = packet.systemAddress;
    // Milliseconds become seconds, so 1500 gives 1.5. A call sent without a stamp gets 0.0, which
    // handlers cannot tell from a real time of zero.
    call.time = message.hasTime ? static_cast<double>(message.timeMs) / 1000.0 : 0.0;
    if (script)
        ReceiveScriptRPC(call);
    else
        found->second(*this, call);
}

bool NetworkManager::SendRPCToRecord(const std::string& name, const RakNet::BitStream& payload,
                                     const NetworkPlayerRecord& target)
{
    return SendRPC(name, payload, target.address, false, true);
}

// Shared by local and received calls. The read position of args must already be at the first
// argument, since the stream still holds the header before it.
void NetworkManager::InvokeScriptRPC(NetworkView& view, const std::string& name, RakNet::BitStream& args, int sender,
                                     double time)
{
    NetworkCallInfo info;
    info.time = time;
    info.sender = sender;
    info.view = view.GetViewID();
    GetNetworkScriptCallsSlot().Get().Invoke(view, name, args, info);
}

// Common gate for both script send paths. It reports its own reason, so callers just return on
// false.
bool NetworkManager::MaySendScriptRPC(const NetworkView& view, const std::string& name) const
{
    if (m_PeerType == kDisconnected)
    {
        ErrorString("Can't send RPC function since no connection was started.");
        return false;
    }
    // A disabled group is a normal state, not an error: the call is dropped, with a log line from
    // debug level 1 up.
    if (((m_SendingGroups >> (view.GetGroup() & 31)) & 1u) == 0)
    {
        if (m_DebugLevel >= 1)
            LogString(Format("RPC %s is ignored since the group of its network view is disabled.", name.c_str()).c_str());
        return false;
    }
    // Without its view ID a call would be read from its mode and arguments.
    if (!FitsCompactViewID(view.GetViewID()))
    {
        ErrorString(Format("Can't send RPC function '%s' because the view ID %s cannot be sent.", name.c_str(),
                           view.GetViewID().ToString().c_str())
                        .c_str());
        return false;
    }
    return true;
}

// Builds one payload and uses it for the local run, the network and the buffer. A server sends it
// to its players itself; a client sends it to the server, which reads the mode and does the
// fan-out in ReceiveScriptRPC.
void NetworkManager::SendScriptRPC(NetworkView& view, const std::string& name, int mode, const RakNet::BitStream& args)
{
    if (!MaySendScriptRPC(view, name))
        return;
    RakNet::BitStream payload;
    (void)WriteCompactViewID(payload, view.GetViewID()); // fits: MaySendScriptRPC checked it
    payload.WriteBitsValue(static_cast<uint32_t>(mode), 3);
    const size_t argsStart = payload.GetNumberOfBitsUsed();
    payload.WriteBits(args.GetData(), static_cast<uint32_t>(args.GetNumberOfBitsUsed()), false);
    if ((mode & 3) == kModeAll)
    {
        // A copy is read so that the payload's own read position stays at the start for sending.
        // Running before the send means that calls made by the invoked script leave before this
        // one.
        RakNet::BitStream local(payload);
        (void)local.IgnoreBits(static_cast<uint32_t>(argsStart)); // written just above
        InvokeScriptRPC(view, name, local, m_PlayerID, GetTime());
    }
    if (m_PeerType == kServer)
    {
        BroadcastRPC(name.c_str(), payload, RakNet::UNASSIGNED_SYSTEM_ADDRESS, view.GetGroup(), true,
                     RakNet::GetTimeMS());
        if (m_DebugLevel >= 1)
            LogString(Format("Sent RPC call '%s' to all connected clients\n", name.c_str()).c_str());
        // The stored payload includes view ID and mode, so SendBufferedRPCs can replay it
        // unchanged.
        if ((mode & kModeBuffered) != 0)
            AddRPCToBuffer(name, view.GetViewID(), m_PlayerID, view.GetGroup(), payload);
    }
    else if (!SendRPC(name, payload, m_ServerAddress, false, true))
        ErrorString(Format("Couldn't send RPC function '%s' to server\n", name.c_str()).c_str());
}

// The payload has one more header field than SendScriptRPC writes: a relay bit after the mode,
// followed by the target's player ID when the bit is set. ReceiveScriptRPC must read them in this
// order, before the arguments.
void NetworkManager::SendScriptRPCToPlayer(NetworkView& view, const std::string& name, int player,
                                           const RakNet::BitStream& args)
{
    if (!MaySendScriptRPC(view, name))
        return;
    RakNet::BitStream payload;
    (void)WriteCompactViewID(payload, view.GetViewID()); // fits: MaySendScriptRPC checked it
    payload.WriteBitsValue(kModeTarget, 3);
    // A target in the local player list is called directly with the relay bit clear. Otherwise a
    // client addresses its first player record and names the real target in the payload, while a
    // server has nobody to ask and reports an error.
    const NetworkPlayerRecord* destination = FindPlayer(player);
    if (destination != nullptr)
        payload.WriteBit(false);
    else if (m_PeerType == kClient)
    {
        // The server passes it on.
        payload.WriteBit(true);
        payload.WriteI32(player);
        destination = FindPlayer(m_Players.empty() ? 0 : m_Players.front().playerID);
    }
    if (destination == nullptr)
    {
        ErrorString("Can't send RPC function because the target is not connected to the server.");
        return;
    }
    payload.WriteBits(args.GetData(), static_cast<uint32_t>(args.GetNumberOfBitsUsed()), false);
    // MaySendScriptRPC tested this peer's own group mask; this tests the mask kept for the
    // destination. A disabled group ends the call without a message.
    if (((destination->sendingGroups >> (view.GetGroup() & 31)) & 1u) == 0)
        return;
    if (!SendRPCToRecord(name, payload, *destination))
        ErrorString(Format("Couldn't send RPC function '%s'\n", name.c_str()).c_str());
}

// Works in stages: read the header, check where the call came from, relay it if it is for another
// player, find the view and check its group, then on a server buffer and forward, and at last run
// it here. A return at any stage skips all the later ones.
void NetworkManager::ReceiveScriptRPC(NetworkRPCCall& call)
{
    NetworkViewID viewID;
    uint32_t mode = 0;
    if (!ReadCompactViewID(call.payload, viewID) || !call.payload.ReadBitsValue(mode, 3))
    {
        RefuseCall(call, "truncated call header");
        DropSender(call.sender);
        return;
    }
    if (m_DebugLevel >= 2)
        LogString(Format("Received RPC '%s'- mode %d - sender %s", call.name.c_str(), static_cast<int>(mode & 3),
                         call.sender.ToString().c_str())
                      .c_str());
    // Clients take calls from the server alone.
    if (m_PeerType == kClient && call.sender != m_ServerAddress)
    {
        RefuseCall(call, "call from a peer that is not the server");
        return;
    }
    const int sender = GetPlayerIDForAddress(call.sender);
    // Targeted calls carry the extra relay bit, so it must be consumed here even when clear, or
    // the arguments would be read one bit off.
    if ((mode & 3) == kModeTarget)
    {
        bool relay = false;
        if (!call.payload.ReadBit(relay))
        {
            RefuseCall(call, "truncated call header");
            DropSender(call.sender);
            return;
        }
        if (relay)
        {
            int32_t target = -1;
            // Relaying is the server's job. The target ID is read just when the relay bit is set,
            // matching SendScriptRPCToPlayer.
            if (m_PeerType != kServer || !call.payload.ReadI32(target))
            {
                RefuseCall(call, "a call to pass on that this peer cannot pass on");
                return;
            }
            const NetworkPlayerRecord* destination = FindPlayer(target);
            if (destination == nullptr)
            {
                ErrorString(Format("Couldn't relay RPC call '%s' because the player %d is not connected",
                                   call.name.c_str(), target)
                                .c_str());
                return;
            }
            // The header is rebuilt with the relay bit clear and the target ID left out, so the
            // destination reads it as a direct call. Only the arguments are copied from the old
            // payload.
            RakNet::BitStream relayed;
            (void)WriteCompactViewID(relayed, viewID); // read from the compact form, so it fits
            relayed.WriteBitsValue(mode, 3);
            relayed.WriteBit(false);
            CopyRemainingBits(call.payload, relayed);
            // Adding 0.5 before the cast rounds to the nearest millisecond. A stamp of 1234 became
            // 1.234 seconds, and a product just under 1234 would otherwise be cut to 1233.
            if (!SendRPC(call.name, relayed, destination->address, false, true,
                         static_cast<uint64_t>(call.time * 1000.0 + 0.5)))
                ErrorString(Format("Couldn't relay RPC call '%s'", call.name.c_str()).c_str());
            return;
        }
    }
    // Looked up after the relay branch, so a server can pass on a call for a view it does not have
    // itself.
    NetworkView* view = FindView(viewID);
    if (view == nullptr)
    {
        ErrorString(Format("Could't invoke RPC function '%s' because the networkView '%s' doesn't exist",
                           call.name.c_str(), viewID.ToString().c_str())
                        .c_str());
        return;
    }
    const NetworkPlayerRecord* record = FindPlayer(sender);
    // The player record is the sender's, so its receivingGroups decides which groups are accepted
    // from that player. A sender without a record is treated like a disabled group.
    if (record == nullptr || ((record->receivingGroups >> (view->GetGroup() & 31)) & 1u) == 0)
    {
        if (m_DebugLevel >= 1)
            LogString(Format("RPC %s is ignored since the group of the network view is disabled.", call.name.c_str())
                          .c_str());
        return;
    }
    // Remembered because the header length varies: targeted calls have an extra bit. The arguments
    // are found again from this offset after the payload has been rewound for forwarding.
    const size_t argsStart = call.payload.GetReadOffset();
    if (m_PeerType == kServer && (mode & 3) != kModeTarget)
    {
        if ((mode & kModeBuffered) != 0)
        {
            // Tested before anything is forwarded, so a call that does not fit in the buffer is
            // refused whole: it is neither passed on, nor stored, nor run here.
            if (const char* full = BufferRefusal(sender, BufferedRPCBytes(call.name, call.payload)))
            {
                RefuseCall(call, full);
                return;
            }
        }
        if ((mode & 3) != kModeServer)
        {
            // Rewound so that the call is passed on from its header. The sender is left out
            // because with kModeAll it has already run the call locally.
            call.payload.ResetReadPointer();
            BroadcastRPC(call.name.c_str(), call.payload, call.sender, view->GetGroup(), true,
                         static_cast<uint64_t>(call.time * 1000.0 + 0.5));
        }
        if ((mode & kModeBuffered) != 0)
            AddRPCToBuffer(call.name, viewID, sender, view->GetGroup(), call.payload);
    }
    call.payload.ResetReadPointer();
    (void)call.payload.IgnoreBits(static_cast<uint32_t>(argsStart)); // read before: the header
    // Running last means that calls the script makes in response go out after the forwarded one,
    // and that the view is not used here after script code has run.
    InvokeScriptRPC(*view, call.name, call.payload, sender, call.time);
}

// Server side of the view ID exchange: takes a new batch for the asking player and answers with
// its index. A negative result from the allocator ends the request without an answer.
void NetworkManager::ReceiveViewIDBatchRequest(NetworkManager& manager, NetworkRPCCall& call)
{
    const int sender = manager.GetPlayerIDForAddress(call.sender);
    if (!manager.IsServer() || sender == -1)
    {
        ErrorString("Failed to send RPC batch to because he is not in the player list!");
        return;
    }
    const int batch = manager.m_Allocator.NewBatchForPlayer(sender);
    if (batch < 0)
        return;
    RakNet::BitStream answer;
    answer.WriteI32(batch);
    if (!manager.SendRPC(kReceiveViewIDBatch, answer, call.sender, false, false))
        ErrorString("Failed to send RPC batch to client!");
    else if (manager.m_DebugLevel >= 2)
        LogString(Format("Sent batch %d of size %u to %d\n", batch, manager.m_Allocator.GetBatchSize(), sender).c_str());
}

void NetworkManager::ReceiveViewIDBatch(NetworkManager& manager, NetworkRPCCall& call)
{
    int32_t batch = -1;
    // The tests stop at the first failure, so the payload is read only for a client hearing from
    // its server. A negative index must be caught before the unsigned cast below, which would turn
    // -1 into 4294967295.
    if (!manager.IsClient() || call.sender != manager.m_ServerAddress || !call.payload.ReadI32(batch) || batch < 0)
    {
        ErrorString("Failed receiving RPC batch index");
        return;
    }
    // A refused batch is logged; the client allocates from what it holds.
    (void)manager.m_Allocator.AddReceivedBatch(static_cast<uint32_t>(batch), true);
}

void NetworkManager::AddRPCToBuffer(const std::string& name, const NetworkViewID& viewID, int playerID, int group,
                                    const RakNet::BitStream& payload)
{
    const size_t bytes = BufferedRPCBytes(name, payload);
    // ReceiveScriptRPC has already asked this for client calls. For the server's own calls this is
    // the first test, made after they were broadcast, so a refusal costs the later replay but not
    // the call itself.
    if (const char* full = BufferRefusal(playerID, bytes))
    {
        ErrorString(Format("RPC '%s' of player %d was not buffered: %s", name.c_str(), playerID, full).c_str());
        return;
    }
    BufferedRPC entry;
    entry.name = name;
    entry.viewID = viewID;
    entry.playerID = playerID;
    entry.group = group;
    entry.payload = payload;
    entry.bytes = bytes;
    m_RPCBuffer.push_back(entry);
    if (m_DebugLevel >= 1)
        LogString(Format("Added RPC '%s' to buffer.", name.c_str()).c_str());
}

// Counts the entry itself as well as name and payload, so many calls with empty payloads still use
// up the byte limits. The same figure must be used for the test and for the stored entry.
size_t NetworkManager::BufferedRPCBytes(const std::string& name, const RakNet::BitStream& payload)
{
    return sizeof(BufferedRPC) + name.size() + payload.GetNumberOfBytesUsed();
}

// Returns the reason for refusal, or null when the call fits. The totals are added up from the
// buffer on each call, so removing entries frees room without any counters to update.
const char* NetworkManager::BufferRefusal(int playerID, size_t bytes) const
{
    size_t calls = 0, playerBytes = 0, clientBytes = 0;
    for (const BufferedRPC& entry : m_RPCBuffer)
    {
        if (entry.playerID == playerID)
        {
            ++calls;
            playerBytes += entry.bytes;
        }
        if (entry.playerID != m_PlayerID)
            clientBytes += entry.bytes;
    }
    // The call count binds every player, this peer included; the byte limits below bind the others
    // alone. A call that brings a byte total exactly to its limit still fits.
    if (calls >= kMaxBufferedRPCsPerPlayer)
        return "the sender's share of the RPC buffer is full";
    if (playerID == m_PlayerID)
        return nullptr;
    if (playerBytes + bytes > kMaxBufferedRPCBytesPerPlayer)
        return "the sender's share of the RPC buffer is full";
    if (clientBytes + bytes > kMaxBufferedRPCBytes)
        return "the whole RPC buffer is full";
    return nullptr;
}

// Replays in the order of buffering, which later calls may depend on. Each call is stamped with
// the time of this send, not of the original call.
void NetworkManager::SendBufferedRPCs(const NetworkPlayerRecord& player)
{
    for (const BufferedRPC& entry : m_RPCBuffer)
    {
        if (!SendRPC(entry.name, entry.payload, player.address, false, true))
            ErrorString("Couldn't send buffered RPCs to client");
    }
}

// The three filters must all match, and each has a value that lets everything through: -1 for
// player, an unassigned viewID, and a groupMask with all bits set. A client does not touch its own
// buffer but sends the filters to the server.
void NetworkManager::RemoveRPCs(int player, const NetworkViewID& viewID, uint32_t groupMask)
{
    if (m_PeerType == kClient)
    {
        RemoveRPCsRequest request;
        request.playerID = player;
        request.viewID = viewID;
        request.groupMask = groupMask;
        // The scratch stream is a member that keeps its contents between uses, so it is cleared
        // before writing.
        m_Scratch.Reset();
        if (!WriteRemoveRPCs(m_Scratch, request))
        {
            ErrorString(Format("Can't send remove RPCs command because the view ID %s cannot be sent.",
                               viewID.ToString().c_str())
                            .c_str());
            return;
        }
        if (Send(m_Scratch, RakNet::RELIABLE_ORDERED, m_ServerAddress))
        {
            if (m_DebugLevel >= 1)
                LogString("Sent remove RPCs player command to server");
        }
        else
            ErrorString("Failed to send remove RPCs command to network");
        return;
    }
    int removed = 0;
    for (size_t i = 0; i < m_RPCBuffer.size();)
    {
        const BufferedRPC& entry = m_RPCBuffer[i];
        // Bit n of the mask stands for group n: a mask of 8 selects group 3, as 8 >> 3 is 1.
        const bool matches = ((groupMask >> (entry.group & 31)) & 1u) != 0 &&
                             (viewID.IsUnassigned() || entry.viewID == viewID) &&
                             (player == -1 || entry.playerID == player);
        if (!matches)
        {
            ++i;
            continue;
        }
        if (m_DebugLevel >= 1)
            LogString(Format("RPC %s with %s, player ID %d and group %d, removed from RPC buffer.", entry.name.c_str(),
                             entry.viewID.ToString().c_str(), entry.playerID, entry.group)
                          .c_str());
        // Erasing moves the next entry into slot i, so the index advances only for entries that
        // are kept. The log line comes first because entry refers to the slot being erased.
        m_RPCBuffer.erase(m_RPCBuffer.begin() + static_cast<long>(i));
        ++removed;
    }
    if (m_DebugLevel >= 1)
        LogString(Format("%d RPC function were removed with RemoveRPC", removed).c_str());
}

void NetworkManager::HandleRemoveRPCs(const RakNet::Packet& packet)
{
    const int sender = GetPlayerIDForAddress(packet.systemAddress);
    if (m_PeerType != kServer || sender == -1)
    {
        Refuse(packet, "remove request from a peer that is not a connected client");
        return;
    }
    RakNet::BitStream in(packet.data.data(), packet.data.size());
    RemoveRPCsRequest request;
    if (!ReadRemoveRPCs(in, request))
    {
        RefuseMalformed(packet, "malformed remove request");
        return;
    }
    // A client removes its own buffered calls only. Naming another player is
    // refused: taking the sender's own calls instead would drop what it kept.
    if (request.playerID != -1 && request.playerID != sender)
    {
        Refuse(packet, "removal of another player's buffered calls");
        return;
    }
    // The sender's ID is passed, not request.playerID. A request with -1 from player 3 thus
    // removes player 3's calls, where -1 itself would match everyone's.
    RemoveRPCs(sender, request.viewID, request.groupMask);
}
