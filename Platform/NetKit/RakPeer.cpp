/*
 * Runs a message peer on top of ENet, with one service thread per started peer. Calls such as
 * Connect and Send queue a closure; the thread runs the closures, services the socket and puts
 * data and notices in one incoming queue that Receive empties. A transport connection counts only
 * after a hello and a welcome have passed on channel 0. Punch probes and pings share ENet's socket
 * and are picked out before ENet parses them. While the thread runs, ENet is used on it alone; the
 * connections and both queues are under one mutex, which closures and event handlers already hold.
 */
#include "Platform/NetKit/RakPeer.h"

#include <enet/enet.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <ctime>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <random>
#include <set>
#include <thread>

#include "Platform/Log/PlatformLog.h"
#include "Platform/NetKit/BitStream.h"
#include "Platform/NetKit/MessageIdentifiers.h"
#include "Platform/NetKit/StringCompressor.h"

namespace RakNet
{
// Milliseconds on a clock that does not jump when the wall time is set, so the difference between
// two readings can serve as a timeout. 5 s and 250000000 ns give 5250.
uint64_t GetTimeMS()
{
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<uint64_t>(now.tv_sec) * 1000u + static_cast<uint64_t>(now.tv_nsec) / 1000000u;
}

// Goes through the longer of the two instead of stopping at the first difference, so the time
// taken does not tell how much of a guess was right. The length difference is noted first because
// missing characters count as 0: without it a string and the same string with a zero byte added
// would match.
bool SamePassword(const std::string& a, const std::string& b)
{
    const size_t length = std::max(a.size(), b.size());
    unsigned char differ = a.size() != b.size() ? 1 : 0;
    for (size_t i = 0; i < length; ++i)
        differ |= static_cast<unsigned char>((i < a.size() ? a[i] : 0) ^ (i < b.size() ? b[i] : 0));
    return differ == 0;
}

namespace
{
// ENet channel 0 carries the handshake; ordering channel c is ENet channel c + 1.
const enet_uint8 kControlChannel = 0;
// Each side also tells the other the address it sees it at: that is the
// other side's external address.
const uint8_t kHello = 1;   // client: u64 GUID, password string, the server's address
const uint8_t kWelcome = 2; // server: u64 GUID, the client's address
// One more than a password may fill: Connect takes at most 255 bytes.
const unsigned kMaxPasswordBytes = 256;
const size_t kMaxWaitingHosts = 4096; // hosts whose wrong passwords are counted

// A punch datagram: the magic, the sender's GUID, 0 for a probe or 1 for the
// answer to one. Anything else reaching the socket goes to ENet.
const unsigned char kPunchMagic[4] = {'O', 'X', 'P', 'N'};
// 13 bytes, while a ping or pong has 14, so the two kinds differ in length as well as in magic.
const size_t kPunchBytes = sizeof(kPunchMagic) + 8 + 1;
const unsigned kPunchIntervalMs = 50;
// 40 probes 50 ms apart: a punch that hears nothing fails after about two seconds.
const unsigned kPunchAttempts = 40;

// An unconnected ping or its pong: the magic, 0 for a ping or 1 for a pong,
// the pinger's random token (a pong echoes it, so only a pong to a ping this
// peer sent is reported) and, in a ping, 1 when only a peer with a free
// incoming slot should answer.
const unsigned char kPingMagic[4] = {'O', 'X', 'P', 'G'};
// 14 bytes: magic at 0 to 3, kind at 4, token at 5 to 12, flag at 13. A pong has the same length
// and leaves the flag 0.
const size_t kPingBytes = sizeof(kPingMagic) + 1 + 8 + 1;
const size_t kMaxOutstandingPings = 64;
const uint64_t kPingExpiryMs = 10000;

struct OutstandingPing
{
    SystemAddress target;
    uint64_t token = 0;
    uint64_t sentMs = 0;
};

// A punch under way. Probes go to target, while a datagram from the other side is matched by guid
// and IP. nextSendMs starts at 0, so the first probe is due at once.
struct Punch
{
    SystemAddress target;
    uint64_t guid = 0;
    bool initiator = false;
    uint64_t nextSendMs = 0;
    unsigned attemptsLeft = kPunchAttempts;
};

// One ENet peer and how far its handshake has come. Connect makes the outgoing entries, before the
// transport is up, and OnConnect makes the incoming ones. Until accepted is set, guid is 0, no
// user data passes either way and the public queries do not see the connection.
struct Connection
{
    SystemAddress address;
    uint64_t guid = 0;
    bool outgoing = false;
    bool accepted = false;
    int ping = -1;        // last round-trip time, copied by the service thread
    bool dropped = false; // DropConnection: nothing more from it is reported
    uint64_t handshakeFromMs = 0; // the transport's connect; 0 before it
    size_t queuedBytes = 0;       // of its data waiting for Receive
    std::string password; // what an outgoing connection offers
};

SystemAddress AddressOf(const ENetAddress& a)
{
    SystemAddress result;
    result.binaryAddress = a.host;
    result.port = a.port;
    return result;
}

ENetAddress ToENet(const SystemAddress& a)
{
    ENetAddress result;
    result.host = a.binaryAddress;
    result.port = a.port;
    return result;
}

// enet_packet_create copies the bytes, so the stream may go out of scope right after.
void SendControl(ENetPeer* peer, const BitStream& bs)
{
    enet_peer_send(peer, kControlChannel,
                   enet_packet_create(bs.GetData(), bs.GetNumberOfBytesUsed(), ENET_PACKET_FLAG_RELIABLE));
}

// The notices the kit raises itself about a connection attempt. Data from a
// connection posing as one, plain or behind a time stamp, would reach
// whoever reads the notices (a server's scripts hearing of a failed connect).
// Disconnect notices are not among them: a relay proxy passes one on.
// The identifier posed as, or -1.
int PosedConnectionNotice(const unsigned char* data, size_t bytes)
{
    // Behind a time stamp the real identifier follows the stamp's own byte and 8 bytes of time, at
    // data[9]. A stamped message of 9 bytes or fewer has none and is judged by its first byte. The
    // caller has already ruled out empty data.
    const uint8_t id = data[0] == ID_TIMESTAMP && bytes >= 10 ? data[9] : data[0];
    switch (id)
    {
        case ID_CONNECTION_REQUEST_ACCEPTED:
        case ID_CONNECTION_ATTEMPT_FAILED:
        case ID_ALREADY_CONNECTED:
        case ID_NEW_INCOMING_CONNECTION:
        case ID_NO_FREE_INCOMING_CONNECTIONS:
        case ID_RSA_PUBLIC_KEY_MISMATCH:
        case ID_CONNECTION_BANNED:
        case ID_INVALID_PASSWORD:
        case ID_MODIFIED_PACKET:
        case ID_PONG: return id;
        default: return -1;
    }
}

void InitializeENetOnce()
{
    // ENet's start-up is process-wide, and several peers may be started, even from different
    // threads.
    static std::once_flag once;
    std::call_once(once, [] {
        if (enet_initialize() != 0)
            PlatformErrorString("RakPeer: the ENet transport failed to initialize");
    });
}
} // namespace

struct PeerState;
namespace
{
// The peer whose service thread this is, for ENet's datagram intercept.
thread_local PeerState* t_Serving = nullptr;
int InterceptDatagram(ENetHost* host, ENetEvent*);
} // namespace

// The state behind a RakPeer, shared by its callers and its service thread. host changes only
// while that thread is not running, so the thread reads it without the lock. The mutex is not
// recursive: Push, Purge, Unqueued and the event handlers expect it held, while Queue,
// PushPunchResult and OnPingDatagram take it themselves and must be called without it.
struct PeerState
{
    mutable std::mutex mutex;
    ENetHost* host = nullptr;
    std::thread thread;
    std::atomic<bool> running{false};
    unsigned sleepMs = 1;
    uint16_t boundPort = 0;
    uint64_t guid = 0;
    SystemAddress externalAddress = UNASSIGNED_SYSTEM_ADDRESS;
    unsigned maxIncoming = 0;
    std::string incomingPassword;
    std::set<uint32_t> banned;
    struct WrongPasswords
    {
        unsigned count = 0;
        uint64_t lastMs = 0;
    };
    // By host; a host leaves once its wait is over or it gives the password.
    std::map<uint32_t, WrongPasswords> wrongPasswords;
    std::map<ENetPeer*, Connection> connections;
    std::deque<std::function<void()>> commands;
    std::deque<Packet> incoming;
    // Whatever adds a data packet to incoming or takes one out must adjust this too, or the total
    // limit in OnReceive drifts.
    size_t queuedDataBytes = 0; // of the data packets in incoming
    std::vector<Punch> punches; // the service thread's only
    std::deque<OutstandingPing> pings; // the service thread's only
    std::mt19937_64 tokens{std::random_device{}()};

    void SendPingDatagram(const SystemAddress& to, uint8_t kind, uint64_t token, bool onlyWhenAccepting)
    {
        unsigned char bytes[kPingBytes];
        memcpy(bytes, kPingMagic, sizeof(kPingMagic));
        bytes[sizeof(kPingMagic)] = kind;
        // The token goes out high byte first, the order OnPingDatagram rebuilds it in: 0x0102 ends
        // in the bytes 01 02.
        for (int i = 0; i < 8; ++i)
            bytes[sizeof(kPingMagic) + 1 + i] = static_cast<unsigned char>(token >> (56 - 8 * i));
        bytes[kPingBytes - 1] = onlyWhenAccepting ? 1 : 0;
        SendDatagram(to, bytes, kPingBytes);
    }

    // Beside ENet's own traffic, from the same socket.
    void SendDatagram(const SystemAddress& to, unsigned char* bytes, size_t count)
    {
        const ENetAddress address = ToENet(to);
        ENetBuffer buffer;
        buffer.data = bytes;
        buffer.dataLength = count;
        // The result is not looked at: a punch repeats its probes, and a ping that is lost just
        // gets no pong.
        enet_socket_send(host->socket, &address, &buffer, 1);
    }

    void SendPing(const SystemAddress& to, bool onlyWhenAccepting)
    {
        const uint64_t now = GetTimeMS();
        // Entries are in order of sending, so the front is the oldest. It goes once it is older
        // than 10 seconds, or to make room when 64 are waiting, so there are at most 64 after the
        // push.
        while (!pings.empty() && (pings.size() >= kMaxOutstandingPings || now - pings.front().sentMs > kPingExpiryMs))
            pings.pop_front();
        OutstandingPing ping;
        ping.target = to;
        ping.token = tokens();
        ping.sentMs = now;
        pings.push_back(ping);
        SendPingDatagram(to, 0, ping.token, onlyWhenAccepting);
    }

    // A ping is answered with its token; a pong is reported only when it
    // answers an outstanding ping from the address that was pinged.
    void OnPingDatagram(const SystemAddress& sender, const unsigned char* data)
    {
        const uint8_t kind = data[sizeof(kPingMagic)];
        uint64_t token = 0;
        for (int i = 0; i < 8; ++i)
            token = (token << 8) | data[sizeof(kPingMagic) + 1 + i];
        if (kind == 0)
        {
            // A ping without the flag is answered however full this peer is. The lock covers only
            // the count and is released before the answer is sent.
            bool answer = data[kPingBytes - 1] == 0;
            if (!answer)
            {
                std::lock_guard<std::mutex> lock(mutex);
                answer = AcceptedIncoming() < maxIncoming;
            }
            if (answer)
                SendPingDatagram(sender, 1, token, false);
            return;
        }
        for (auto it = pings.begin(); it != pings.end(); ++it)
        {
            if (it->token != token || it->target != sender)
                continue;
            Packet p;
            p.systemAddress = sender;
            p.data.push_back(ID_PONG);
            BitStream sent;
            // The notice carries the send time, so the reader can get the round trip by
            // subtracting it from GetTimeMS.
            sent.WriteU64(it->sentMs);
            p.data.insert(p.data.end(), sent.GetData(), sent.GetData() + sent.GetNumberOfBytesUsed());
            // Used up, so a pong that arrives twice is reported once. The send time has been
            // copied out by now.
            pings.erase(it);
            p.notice = true;
            std::lock_guard<std::mutex> lock(mutex);
            incoming.push_back(std::move(p));
            return;
        }
    }

    void SendPunchDatagram(const SystemAddress& to, uint8_t kind)
    {
        unsigned char bytes[kPunchBytes];
        memcpy(bytes, kPunchMagic, sizeof(kPunchMagic));
        for (int i = 0; i < 8; ++i)
            bytes[sizeof(kPunchMagic) + i] = static_cast<unsigned char>(guid >> (56 - 8 * i));
        bytes[kPunchBytes - 1] = kind;
        SendDatagram(to, bytes, kPunchBytes);
    }

    // Takes the lock itself, because both callers, Intercept and StepPunches, run without it. For
    // an initiator the second byte is 1 on success and 0x80 on failure; for the other side it is 0
    // in both cases.
    void PushPunchResult(const SystemAddress& from, uint64_t theirGuid, uint8_t id, bool initiator)
    {
        Packet p;
        p.systemAddress = from;
        p.guid = theirGuid;
        p.data.push_back(id);
        // 74 carries a byte, 73 a bit.
        p.data.push_back(id == ID_NAT_PUNCHTHROUGH_SUCCEEDED ? (initiator ? 1 : 0) : (initiator ? 0x80 : 0));
        p.notice = true;
        std::lock_guard<std::mutex> lock(mutex);
        incoming.push_back(std::move(p));
    }

    // Called by ENet for each datagram on the service thread; 1 consumes it.
    int Intercept(const ENetAddress& from, const unsigned char* data, size_t bytes)
    {
        // Reached from inside enet_host_service, which Run calls without the lock, so the
        // functions called from here can take it.
        if (bytes == kPingBytes && memcmp(data, kPingMagic, sizeof(kPingMagic)) == 0)
        {
            OnPingDatagram(AddressOf(from), data);
            return 1;
        }
        if (bytes != kPunchBytes || memcmp(data, kPunchMagic, sizeof(kPunchMagic)) != 0)
            return 0;
        uint64_t theirGuid = 0;
        for (int i = 0; i < 8; ++i)
            theirGuid = (theirGuid << 8) | data[sizeof(kPunchMagic) + i];
        const uint8_t kind = data[kPunchBytes - 1];
        // Only a punch this peer was told to make answers: a stray datagram
        // cannot make it send anything.
        for (size_t i = 0; i < punches.size(); ++i)
        {
            // The port may change on the way through a router, the IP may not.
            const SystemAddress sender = AddressOf(from);
            if (punches[i].guid != theirGuid || sender.binaryAddress != punches[i].target.binaryAddress)
                continue;
            // A probe is answered but an answer is not, or the two sides would go on answering
            // each other. Either one shows that the other side's datagrams get in, so the punch
            // ends here in both cases.
            if (kind == 0)
                SendPunchDatagram(sender, 1);
            const bool initiator = punches[i].initiator;
            punches.erase(punches.begin() + static_cast<long>(i));
            // The address reported is where the datagram came from, not target: if target has port
            // 5000 and the router sent from 6000, the reader gets 6000.
            PushPunchResult(sender, theirGuid, ID_NAT_PUNCHTHROUGH_SUCCEEDED, initiator);
            return 1;
        }
        // A punch datagram that matches no punch is swallowed too, as it is not ENet's to parse.
        return 1;
    }

    void StepPunches()
    {
        if (punches.empty())
            return;
        const uint64_t now = GetTimeMS();
        for (size_t i = 0; i < punches.size();)
        {
            Punch& punch = punches[i];
            if (now < punch.nextSendMs)
            {
                ++i;
                continue;
            }
            // Reached one interval after the last probe, which leaves that probe time for its
            // answer: probes go at 0, 50 and so on to 1950 ms, and failure comes at 2000 ms at the
            // earliest.
            if (punch.attemptsLeft == 0)
            {
                // A copy, because erase shifts the elements the reference points into. i stays, as
                // the next punch has taken this place.
                const Punch failed = punch;
                punches.erase(punches.begin() + static_cast<long>(i));
                PushPunchResult(failed.target, failed.guid, ID_NAT_PUNCHTHROUGH_FAILED, failed.initiator);
                continue;
            }
            SendPunchDatagram(punch.target, 0);
            --punch.attemptsLeft;
            punch.nextSendMs = now + kPunchIntervalMs;
            ++i;
        }
    }

    // Queues a notice whose identifier is its only byte. The notice mark keeps it out of the byte
    // counts and lets Purge spare it.
    void Push(const Connection& c, uint8_t id)
    {
        Packet p;
        p.systemAddress = c.address;
        p.guid = c.guid;
        p.data.push_back(id);
        p.notice = true;
        incoming.push_back(std::move(p));
    }

    // Counted afresh from the map each time, so it cannot fall out of step when a connection ends.
    // Handshakes still under way do not count against maxIncoming.
    unsigned AcceptedIncoming() const
    {
        unsigned n = 0;
        for (const auto& entry : connections)
            n += (!entry.second.outgoing && entry.second.accepted) ? 1 : 0;
        return n;
    }

    void OnConnect(ENetPeer* peer)
    {
        // An outgoing entry that is already there was made by Connect; otherwise the other side
        // opened the connection.
        auto found = connections.find(peer);
        if (found != connections.end() && found->second.outgoing)
        {
            found->second.handshakeFromMs = GetTimeMS();
            BitStream hello;
            hello.WriteU8(kHello);
            hello.WriteU64(guid);
            // Connect refused a password that does not fit.
            (void)StringCompressor::EncodeString(found->second.password, kMaxPasswordBytes, hello);
            WriteAddress(hello, found->second.address);
            SendControl(peer, hello);
            return;
        }
        Connection c;
        c.address = AddressOf(peer->address);
        c.handshakeFromMs = GetTimeMS();
        connections[peer] = c;
        // The entry is made first even for a banned host, so that its disconnect event finds
        // something to remove. It was never accepted, so it ends without a notice.
        if (banned.count(peer->address.host))
            enet_peer_disconnect(peer, ID_CONNECTION_BANNED);
    }

    // A host that is waiting out its wrong passwords is refused whatever it
    // gives, and each try starts the wait again.
    bool AcceptsPassword(uint32_t host, const std::string& password)
    {
        const uint64_t now = GetTimeMS();
        // Old counts are dropped before the lookup, so a host that has waited long enough starts
        // from nothing. A count still below the limit is forgotten after the same time.
        for (auto it = wrongPasswords.begin(); it != wrongPasswords.end();)
            it = now - it->second.lastMs >= kWrongPasswordWaitMs ? wrongPasswords.erase(it) : std::next(it);
        auto found = wrongPasswords.find(host);
        const bool waiting = found != wrongPasswords.end() && found->second.count >= kWrongPasswordsBeforeWait;
        if (!waiting && SamePassword(password, incomingPassword))
        {
            if (found != wrongPasswords.end())
                wrongPasswords.erase(found);
            return true;
        }
        // With 4096 hosts counted, a new one is still refused but leaves no entry, which keeps the
        // map bounded.
        if (found == wrongPasswords.end() && wrongPasswords.size() >= kMaxWaitingHosts)
            return false;
        WrongPasswords& wrong = wrongPasswords[host];
        ++wrong.count;
        wrong.lastMs = now;
        return false;
    }

    // Moves a connection to accepted. The listening side takes a hello and the connecting side a
    // welcome, each once; other messages are ignored, and a connection that never gets the one it
    // needs is ended by EndLateHandshakes.
    void OnControl(ENetPeer* peer, Connection& c, BitStream& bs)
    {
        uint8_t kind = 0;
        uint64_t theirGuid = 0;
        if (!bs.ReadU8(kind) || !bs.ReadU64(theirGuid))
            return;
        if (kind == kHello && !c.outgoing && !c.accepted)
        {
            std::string password;
            SystemAddress seenAs;
            // The order decides which reason the other side is told. A full server answers that it
            // has no free slot before it looks at the password, so such a try is not counted as a
            // wrong one.
            if (!StringCompressor::DecodeString(password, kMaxPasswordBytes, bs) || !ReadAddress(bs, seenAs))
                enet_peer_disconnect(peer, ID_CONNECTION_ATTEMPT_FAILED);
            else if (AcceptedIncoming() >= maxIncoming)
                enet_peer_disconnect(peer, ID_NO_FREE_INCOMING_CONNECTIONS);
            else if (!AcceptsPassword(peer->address.host, password))
                enet_peer_disconnect(peer, ID_INVALID_PASSWORD);
            else
            {
                c.guid = theirGuid;
                c.accepted = true;
                // Each finished handshake overwrites this, so the address told last is the one
                // GetExternalAddress returns.
                externalAddress = seenAs;
                BitStream welcome;
                welcome.WriteU8(kWelcome);
                welcome.WriteU64(guid);
                WriteAddress(welcome, c.address);
                SendControl(peer, welcome);
                Push(c, ID_NEW_INCOMING_CONNECTION);
            }
        }
        else if (kind == kWelcome && c.outgoing && !c.accepted)
        {
            SystemAddress seenAs;
            if (!ReadAddress(bs, seenAs))
            {
                enet_peer_disconnect(peer, ID_CONNECTION_ATTEMPT_FAILED);
                return;
            }
            externalAddress = seenAs;
            c.guid = theirGuid;
            c.accepted = true;
            Push(c, ID_CONNECTION_REQUEST_ACCEPTED);
        }
    }

    void OnReceive(ENetPeer* peer, enet_uint8 channel, const ENetPacket* packet)
    {
        auto found = connections.find(peer);
        // A dropped connection can still deliver until its disconnect is complete; what comes in
        // that time is discarded here.
        if (found == connections.end() || packet->dataLength == 0 || found->second.dropped)
            return;
        Connection& c = found->second;
        // Only channel 0 reaches OnControl, and Send cannot address that channel, so user data
        // does not pass for a hello or a welcome.
        if (channel == kControlChannel)
        {
            BitStream bs(packet->data, packet->dataLength);
            OnControl(peer, c, bs);
        }
        else if (const int posed = c.accepted ? PosedConnectionNotice(packet->data, packet->dataLength) : -1; posed >= 0)
            PlatformErrorString(("RakPeer: dropped data from " + c.address.ToString() +
                                 " posing as connection notice " + std::to_string(posed))
                                    .c_str());
        else if (c.accepted && (c.queuedBytes + packet->dataLength > RakPeer::kMaxQueuedBytesPerConnection ||
                                queuedDataBytes + packet->dataLength > RakPeer::kMaxQueuedBytes))
            EndOverflowing(peer, c);
        else if (c.accepted) // user data before the handshake ends is dropped
        {
            // Added here and taken off by Unqueued. The bytes are copied, because Handle destroys
            // the ENet packet as soon as this returns.
            c.queuedBytes += packet->dataLength;
            queuedDataBytes += packet->dataLength;
            Packet p;
            p.systemAddress = c.address;
            p.guid = c.guid;
            p.data.assign(packet->data, packet->data + packet->dataLength);
            incoming.push_back(std::move(p));
        }
    }

    // A data packet leaves the queue.
    void Unqueued(const Packet& p)
    {
        // Notices were never counted. Data may outlive its connection, so the total is lowered in
        // any case, but a connection's share only where address and GUID match one still there.
        // The size check keeps a share from wrapping below zero when a new connection has the
        // address and GUID of one that ended.
        if (p.notice)
            return;
        queuedDataBytes -= p.data.size();
        for (auto& entry : connections)
        {
            Connection& c = entry.second;
            if (c.address == p.systemAddress && c.guid == p.guid && c.queuedBytes >= p.data.size())
            {
                c.queuedBytes -= p.data.size();
                return;
            }
        }
    }

    // Drops what waits to be read from target; its notices stay when asked.
    void Purge(const SystemAddress& target, bool keepNotices)
    {
        for (auto it = incoming.begin(); it != incoming.end();)
        {
            if (it->systemAddress != target || (keepNotices && it->notice))
            {
                ++it;
                continue;
            }
            // Before the erase, since it reads the packet's size and sender.
            Unqueued(*it);
            it = incoming.erase(it);
        }
    }

    // A connection whose data would pass what may wait for the reader (who
    // has stopped taking messages, or takes them slower than they come)
    // ends, reported as lost: its data still waiting goes with it.
    void EndOverflowing(ENetPeer* peer, Connection& c)
    {
        LogEnded(c, "sent more than may wait to be read");
        Purge(c.address, true);
        // With this set, OnDisconnect later removes the entry without a second report; the loss is
        // reported just below. The purge kept earlier notices, so the reader still learns that the
        // connection began before hearing that it was lost.
        c.dropped = true;
        enet_peer_disconnect(peer, ID_DISCONNECTION_NOTIFICATION);
        Push(c, ID_CONNECTION_LOST);
    }

    void OnDisconnect(ENetPeer* peer, enet_uint32 data)
    {
        auto found = connections.find(peer);
        if (found == connections.end())
            return;
        // Copied, because the entry is erased before Push reads it.
        const Connection c = found->second;
        connections.erase(found);
        if (c.dropped)
            return;
        // An incoming connection that never finished its handshake ends in silence: nobody was
        // told that it began.
        if (c.outgoing && !c.accepted)
        {
            // data is the reason the other side gave. Only these three are passed on; others, such
            // as the 0 that comes with a timeout, become a plain failure. The cast to one byte
            // therefore loses nothing.
            const bool refusal =
                data == ID_NO_FREE_INCOMING_CONNECTIONS || data == ID_CONNECTION_BANNED || data == ID_INVALID_PASSWORD;
            Push(c, refusal ? static_cast<uint8_t>(data) : static_cast<uint8_t>(ID_CONNECTION_ATTEMPT_FAILED));
        }
        else if (c.accepted)
            Push(c, data == ID_DISCONNECTION_NOTIFICATION ? ID_DISCONNECTION_NOTIFICATION : ID_CONNECTION_LOST);
    }

    static void LogEnded(const Connection& c, const char* why)
    {
        PlatformErrorString(("RakPeer: ended the connection " + std::string(c.outgoing ? "to " : "from ") +
                             c.address.ToString() + ", which " + why)
                                .c_str());
    }

    // A connection whose other side never finishes the handshake ends: an
    // incoming one would hold one of the slots for as long as its transport
    // stays up, and a connect would wait for a welcome that never comes.
    void EndLateHandshakes()
    {
        const uint64_t now = GetTimeMS();
        for (auto it = connections.begin(); it != connections.end();)
        {
            const Connection& c = it->second;
            // handshakeFromMs is 0 while the transport is still connecting, a wait that ENet times
            // out itself. The limit here covers the handshake alone.
            if (c.accepted || c.handshakeFromMs == 0 || now - c.handshakeFromMs <= RakPeer::kHandshakeTimeoutMs)
            {
                ++it;
                continue;
            }
            LogEnded(c, "did not finish its handshake in time");
            // This resets the peer at once and raises no disconnect event, so the notice and the
            // erase have to happen here. Only an outgoing attempt is reported.
            enet_peer_disconnect_now(it->first, ID_CONNECTION_ATTEMPT_FAILED);
            if (c.outgoing && !c.dropped)
                Push(c, ID_CONNECTION_ATTEMPT_FAILED);
            it = connections.erase(it);
        }
    }

    void Handle(const ENetEvent& ev)
    {
        switch (ev.type)
        {
        case ENET_EVENT_TYPE_CONNECT:
            OnConnect(ev.peer);
            break;
        case ENET_EVENT_TYPE_RECEIVE:
            OnReceive(ev.peer, ev.channelID, ev.packet);
            enet_packet_destroy(ev.packet);
            break;
        case ENET_EVENT_TYPE_DISCONNECT:
            OnDisconnect(ev.peer, ev.data);
            break;
        default:
            break;
        }
    }

    void Run()
    {
        // Lets InterceptDatagram find this state from a callback that is given only the ENet host.
        t_Serving = this;
        while (running.load())
        {
            {
                // Closures run in the order they were queued and with the mutex held, so they use
                // Push and the map directly and must not call Queue.
                std::lock_guard<std::mutex> lock(mutex);
                while (!commands.empty())
                {
                    commands.front()();
                    commands.pop_front();
                }
            }
            // Outside the lock, since a punch that fails takes it to queue its notice.
            StepPunches();
            ENetEvent ev;
            // Waits up to sleepMs for traffic without the lock, so callers can queue and read
            // meanwhile. A closure queued during the wait runs on the next pass, so a send can be
            // held back by about that long.
            int got = enet_host_service(host, &ev, sleepMs);
            // Held to the end of the pass. enet_host_check_events only hands out events already
            // received and does not read the socket, so Intercept cannot run here and try to lock
            // again.
            std::lock_guard<std::mutex> lock(mutex);
            while (got > 0)
            {
                Handle(ev);
                got = enet_host_check_events(host, &ev);
            }
            EndLateHandshakes();
            // Copied so that GetLastPing need not read ENet's peer from another thread.
            for (auto& entry : connections)
                entry.second.ping = static_cast<int>(entry.first->roundTripTime);
        }
    }

    // Lets the thread run fn on the host.
    void Queue(std::function<void()> fn)
    {
        std::lock_guard<std::mutex> lock(mutex);
        commands.push_back(std::move(fn));
    }
};

namespace
{
int InterceptDatagram(ENetHost* host, ENetEvent*)
{
    // Shutdown services the host from its caller's thread, where t_Serving is not set. Returning 0
    // leaves the datagram to ENet.
    if (t_Serving == nullptr || t_Serving->host != host)
        return 0;
    return t_Serving->Intercept(host->receivedAddress, host->receivedData, host->receivedDataLength);
}
} // namespace

RakPeer::RakPeer() : m_State(new PeerState)
{
    std::random_device device;
    std::mt19937_64 engine((static_cast<uint64_t>(device()) << 32) ^ device() ^ GetTimeMS());
    // 0 is what GetGuidOfAddress returns for no match, so it cannot be a real GUID; the all-ones
    // value is left out as well.
    do
        m_State->guid = engine();
    while (m_State->guid == 0 || m_State->guid == ~0ull);
}

RakPeer::~RakPeer()
{
    // Joins the service thread before the state it works on is deleted.
    Shutdown(0);
    delete m_State;
}

bool RakPeer::Startup(unsigned maxPeers, uint16_t port, unsigned threadSleepMs)
{
    if (m_State->host != nullptr || maxPeers == 0)
        return false;
    InitializeENetOnce();
    ENetAddress address;
    address.host = ENET_HOST_ANY;
    address.port = port;
    ENetHost* host = enet_host_create(&address, maxPeers, 1 + kOrderingChannels, 0, 0);
    if (host == nullptr)
        return false;
    ENetAddress bound;
    // The port is read back because with port 0 the system picks one, and GetBoundPort has to
    // report it.
    if (enet_socket_get_address(host->socket, &bound) != 0)
    {
        enet_host_destroy(host);
        return false;
    }
    host->intercept = &InterceptDatagram;
    // ENet's own limits (32 MB each) would let one connection claim that
    // much per message before its pieces arrive.
    host->maximumPacketSize = kMaxMessageBytes;
    host->maximumWaitingData = 2 * kMaxMessageBytes;
    m_State->host = host;
    m_State->boundPort = bound.port;
    m_State->externalAddress = UNASSIGNED_SYSTEM_ADDRESS;
    m_State->sleepMs = threadSleepMs;
    // Set before the thread starts, or Run would see false and end at once. The host and its
    // intercept are in place by now too.
    m_State->running = true;
    m_State->thread = std::thread([this] { m_State->Run(); });
    return true;
}

void RakPeer::Shutdown(unsigned blockMs)
{
    PeerState& s = *m_State;
    if (s.host == nullptr)
        return;
    // The thread is joined first: from there on this thread is the only one using ENet, so the
    // calls below are allowed here.
    s.running = false;
    s.thread.join();
    {
        // What callers sent before the shutdown still goes, ahead of the goodbye.
        std::lock_guard<std::mutex> lock(s.mutex);
        while (!s.commands.empty())
        {
            s.commands.front()();
            s.commands.pop_front();
        }
    }
    // A plain disconnect drops the connection's unsent data; this one waits
    // for it to be delivered while the block lasts.
    for (auto& entry : s.connections)
        enet_peer_disconnect_later(entry.first, ID_DISCONNECTION_NOTIFICATION);
    // With blockMs 0 the loop does not run. Messages that arrive during the wait are thrown away,
    // as the incoming queue is about to be cleared.
    const uint64_t until = GetTimeMS() + blockMs;
    ENetEvent ev;
    while (!s.connections.empty() && GetTimeMS() < until)
    {
        if (enet_host_service(s.host, &ev, 1) <= 0)
            continue;
        if (ev.type == ENET_EVENT_TYPE_DISCONNECT)
            s.connections.erase(ev.peer);
        else if (ev.type == ENET_EVENT_TYPE_RECEIVE)
            enet_packet_destroy(ev.packet);
    }
    // Out of time: what is still queued goes once, then the goodbye.
    enet_host_flush(s.host);
    // enet_peer_disconnect discards what has not gone out, hence the flush before it. The flush
    // after it sends the goodbyes, which destroying the host would not do.
    for (auto& entry : s.connections)
        enet_peer_disconnect(entry.first, ID_DISCONNECTION_NOTIFICATION);
    enet_host_flush(s.host);
    enet_host_destroy(s.host);
    s.host = nullptr;
    s.boundPort = 0;
    // The GUID, incoming limit, password, bans and wrong-password counts are kept, so they still
    // apply when the peer is started again.
    s.connections.clear();
    s.commands.clear();
    s.incoming.clear();
    s.queuedDataBytes = 0;
    s.punches.clear();
    s.pings.clear();
}

bool RakPeer::IsActive() const { return m_State->host != nullptr; }
uint16_t RakPeer::GetBoundPort() const { return m_State->boundPort; }

// Looked at when a hello or a flagged ping arrives, so lowering it closes nothing that is already
// accepted.
void RakPeer::SetMaximumIncomingConnections(unsigned count)
{
    std::lock_guard<std::mutex> lock(m_State->mutex);
    m_State->maxIncoming = count;
}

unsigned RakPeer::GetMaximumIncomingConnections() const
{
    std::lock_guard<std::mutex> lock(m_State->mutex);
    return m_State->maxIncoming;
}

void RakPeer::SetIncomingPassword(const std::string& password)
{
    std::lock_guard<std::mutex> lock(m_State->mutex);
    m_State->incomingPassword = password;
}

// Bans the IP whatever the port. The list is read when a connection comes in, so one that is
// already up stays. An address that does not parse is ignored.
void RakPeer::AddToBanList(const char* dottedAddress)
{
    SystemAddress a;
    if (!a.SetBinaryAddress(dottedAddress))
        return;
    std::lock_guard<std::mutex> lock(m_State->mutex);
    m_State->banned.insert(a.binaryAddress);
}

void RakPeer::ClearBanList()
{
    std::lock_guard<std::mutex> lock(m_State->mutex);
    m_State->banned.clear();
}

bool RakPeer::InitializeSecurity()
{
    PlatformErrorString("RakPeer: secure connections are not available");
    return false;
}

// True means the attempt was queued; how it ends comes later as a notice through Receive. The
// closure holds copies of its values, since it runs on the service thread after this call may have
// returned.
bool RakPeer::Connect(const char* host, uint16_t port, const std::string& password)
{
    SystemAddress target;
    if (!IsActive() || !target.SetBinaryAddress(host) || password.size() >= kMaxPasswordBytes)
        return false;
    target.port = port;
    PeerState* s = m_State;
    s->Queue([s, target, password] {
        for (const auto& entry : s->connections)
        {
            // Any entry counts, even one whose handshake is still under way or that the other side
            // opened.
            if (entry.second.address == target)
            {
                s->Push(entry.second, ID_ALREADY_CONNECTED);
                return;
            }
        }
        const ENetAddress address = ToENet(target);
        Connection c;
        c.address = target;
        c.outgoing = true;
        c.password = password;
        ENetPeer* peer = enet_host_connect(s->host, &address, 1 + kOrderingChannels, 0);
        // ENet gives no peer when all the slots from Startup are in use. Otherwise the entry goes
        // in the map now, so that OnConnect can recognise it as outgoing.
        if (peer == nullptr)
            s->Push(c, ID_CONNECTION_ATTEMPT_FAILED);
        else
            s->connections[peer] = c;
    });
    return true;
}

bool RakPeer::Ping(const char* host, uint16_t port, bool onlyReplyOnAcceptingConnections)
{
    SystemAddress target;
    if (!IsActive() || host == nullptr || !target.SetBinaryAddress(host))
        return false;
    target.port = port;
    PeerState* s = m_State;
    s->Queue([s, target, onlyReplyOnAcceptingConnections] { s->SendPing(target, onlyReplyOnAcceptingConnections); });
    return true;
}

void RakPeer::CloseConnection(const SystemAddress& target, bool sendNotification)
{
    if (!IsActive())
        return;
    PeerState* s = m_State;
    s->Queue([s, target, sendNotification] {
        for (auto it = s->connections.begin(); it != s->connections.end(); ++it)
        {
            if (it->second.address != target)
                continue;
            // The notice follows the data already sent to the connection.
            if (sendNotification)
                enet_peer_disconnect_later(it->first, ID_DISCONNECTION_NOTIFICATION);
            else
            {
                // A reset tells the other side nothing and raises no event here, so the entry is
                // removed by hand. The loop has to end after that, because the iterator is no
                // longer valid.
                enet_peer_reset(it->first);
                s->connections.erase(it);
            }
            return;
        }
    });
}

void RakPeer::DropConnection(const SystemAddress& target)
{
    if (!IsActive())
        return;
    PeerState* s = m_State;
    // Unlike CloseConnection, this takes effect before it returns: what was waiting is purged, and
    // the dropped mark silences what comes later. Only the ENet call waits for the service thread.
    // Its closure is pushed directly, since Queue would lock the mutex a second time.
    std::lock_guard<std::mutex> lock(s->mutex);
    s->Purge(target, false);
    for (auto& entry : s->connections)
    {
        if (entry.second.address != target)
            continue;
        entry.second.dropped = true;
        ENetPeer* peer = entry.first;
        // Queued, so it runs on the service thread after the sends before it.
        s->commands.push_back([s, peer] {
            // The connection may have ended before this closure runs; its entry is then gone and
            // the peer is left alone.
            if (s->connections.count(peer) != 0)
                enet_peer_disconnect(peer, ID_DISCONNECTION_NOTIFICATION);
        });
    }
}

bool RakPeer::Send(const BitStream& data, PacketReliability reliability, unsigned orderingChannel,
                   const SystemAddress& target, bool broadcast)
{
    return Send(data.GetData(), data.GetNumberOfBytesUsed(), reliability, orderingChannel, target, broadcast);
}

// True means queued, not delivered: a target that is not connected when the closure runs gets
// nothing, and nothing is reported.
bool RakPeer::Send(const unsigned char* data, size_t bytes, PacketReliability reliability, unsigned orderingChannel,
                   const SystemAddress& target, bool broadcast)
{
    if (!IsActive() || data == nullptr || bytes == 0 || bytes > kMaxMessageBytes || orderingChannel >= kOrderingChannels)
        return false;
    // The caller's buffer may be gone when the closure runs, so the bytes are copied now.
    std::vector<unsigned char> copy(data, data + bytes);
    // Anything but RELIABLE_ORDERED goes unreliably: such a packet may be lost, and ENet discards
    // one that arrives after a later one on the same channel.
    const enet_uint32 flags = reliability == RELIABLE_ORDERED ? ENET_PACKET_FLAG_RELIABLE : 0;
    const enet_uint8 channel = static_cast<enet_uint8>(orderingChannel + 1);
    PeerState* s = m_State;
    s->Queue([s, copy, flags, channel, target, broadcast] {
        for (const auto& entry : s->connections)
        {
            // The comparison with broadcast covers both modes. With connections A, B and C and
            // target B, it picks B alone without broadcast, and A and C with it. Each gets a
            // packet of its own, because ENet takes a packet over on sending.
            const bool match = entry.second.address == target;
            if (entry.second.accepted && match != broadcast)
                enet_peer_send(entry.first, channel, enet_packet_create(copy.data(), copy.size(), flags));
        }
    });
    return true;
}

bool RakPeer::Receive(Packet& packet)
{
    // Does not wait for a message: an empty queue returns false at once, so a reader calls this
    // until it does.
    std::lock_guard<std::mutex> lock(m_State->mutex);
    if (m_State->incoming.empty())
        return false;
    packet = std::move(m_State->incoming.front());
    m_State->incoming.pop_front();
    // Gives back the room the packet took. It has been moved to the caller's variable, which now
    // holds the size and sender that Unqueued reads.
    m_State->Unqueued(packet);
    return true;
}

uint64_t RakPeer::GetMyGUID() const { return m_State->guid; }

SystemAddress RakPeer::GetExternalAddress() const
{
    std::lock_guard<std::mutex> lock(m_State->mutex);
    return m_State->externalAddress;
}

unsigned RakPeer::GetNumberOfConnections() const
{
    std::lock_guard<std::mutex> lock(m_State->mutex);
    unsigned n = 0;
    for (const auto& entry : m_State->connections)
        n += entry.second.accepted ? 1 : 0;
    return n;
}

bool RakPeer::IsConnected(const SystemAddress& target) const
{
    std::lock_guard<std::mutex> lock(m_State->mutex);
    for (const auto& entry : m_State->connections)
    {
        if (entry.second.accepted && entry.second.address == target)
            return true;
    }
    return false;
}

// Gives -1 both for an address that is not connected and for one not measured yet. The value is in
// milliseconds and is refreshed on each pass of Run.
int RakPeer::GetLastPing(const SystemAddress& target) const
{
    std::lock_guard<std::mutex> lock(m_State->mutex);
    for (const auto& entry : m_State->connections)
    {
        if (entry.second.accepted && entry.second.address == target)
            return entry.second.ping;
    }
    return -1;
}
} // namespace RakNet

namespace RakNet
{
// Matches the GUID the other side gave in its hello or welcome, and leaves address as it was when
// nothing matches. NatPunchthroughServer uses it to turn a requested GUID into an address.
bool RakPeer::GetAddressOfGuid(uint64_t guid, SystemAddress& address) const
{
    std::lock_guard<std::mutex> lock(m_State->mutex);
    for (const auto& entry : m_State->connections)
    {
        if (entry.second.accepted && entry.second.guid == guid)
        {
            address = entry.second.address;
            return true;
        }
    }
    return false;
}

uint64_t RakPeer::GetGuidOfAddress(const SystemAddress& target) const
{
    std::lock_guard<std::mutex> lock(m_State->mutex);
    for (const auto& entry : m_State->connections)
    {
        if (entry.second.accepted && entry.second.address == target)
            return entry.second.guid;
    }
    return 0;
}

// The outcome arrives through Receive as a succeeded or failed notice.
void RakPeer::Punch(const SystemAddress& target, uint64_t targetGuid, bool initiator)
{
    if (!IsActive())
        return;
    PeerState* s = m_State;
    s->Queue([s, target, targetGuid, initiator] {
        // One punch per GUID at a time: a repeat is ignored and the first keeps its address and
        // remaining attempts. The name is qualified because inside this class plain Punch is the
        // method.
        for (const RakNet::Punch& p : s->punches)
        {
            if (p.guid == targetGuid)
                return;
        }
        RakNet::Punch punch;
        punch.target = target;
        punch.guid = targetGuid;
        punch.initiator = initiator;
        // Run steps the punches right after the closures, so the first probe leaves in the same
        // pass.
        s->punches.push_back(punch);
    });
}
} // namespace RakNet
