#pragma once
// The kit's peer over ENet. ENet carries the connections, reliable-ordered
// and unreliable-sequenced delivery and round-trip times; the handshake on
// top (a random 64-bit GUID each way and the password) decides whether a
// connection is reported at all, and refusals travel as disconnect data
// (the refusal's message ID). One thread services the host; callers talk to
// it through queues, so the peer's calls are safe from any one thread.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "Platform/NetKit/SystemAddress.h"

namespace RakNet
{
const unsigned kWrongPasswordsBeforeWait = 5;
const uint64_t kWrongPasswordWaitMs = 10000;

// Whether two passwords are the same, in a time that does not tell how much
// of a guess was right.
bool SamePassword(const std::string& a, const std::string& b);

class BitStream;
struct PeerState;

enum PacketReliability
{
    UNRELIABLE_SEQUENCED = 1,
    RELIABLE_ORDERED = 3
};

struct Packet
{
    SystemAddress systemAddress;
    uint64_t guid = 0;
    std::vector<unsigned char> data; // data[0] is the message ID
    // Raised by the kit itself (a connection accepted, refused or ended, a
    // pong, a punch-through result), not data the other side sent.
    bool notice = false;
};

// Milliseconds of a monotonic clock.
uint64_t GetTimeMS();

class RakPeer
{
public:
    static const unsigned kOrderingChannels = 8;
    // The largest message one send carries. The transport refuses a
    // message that claims more before it reserves room for its pieces, and
    // holds at most twice this much of one connection's data waiting.
    static constexpr size_t kMaxMessageBytes = size_t(1) << 20;
    // How long a connection may take from the transport's connect to the
    // end of the handshake on top before it is ended (an incoming one, so it
    // holds no slot for good) or fails (an outgoing one).
    static const unsigned kHandshakeTimeoutMs = 10000;
    // How much of what one connection, and all of them together, sent may
    // wait here for Receive (while a reader has stopped taking messages):
    // the connection whose message would pass either ends.
    static constexpr size_t kMaxQueuedBytesPerConnection = 32 * kMaxMessageBytes;
    static constexpr size_t kMaxQueuedBytes = 64 * kMaxMessageBytes;

    RakPeer();
    ~RakPeer();
    RakPeer(const RakPeer&) = delete;
    RakPeer& operator=(const RakPeer&) = delete;

    // Binds 0.0.0.0:port (0 picks a free port) with room for maxPeers
    // connections; false when the port is taken or the peer already runs.
    [[nodiscard]] bool Startup(unsigned maxPeers, uint16_t port, unsigned threadSleepMs);
    // Tells every connection (graceful disconnect), waits up to blockMs for
    // them to go, then stops the thread and frees the host.
    void Shutdown(unsigned blockMs);
    bool IsActive() const;
    uint16_t GetBoundPort() const;

    void SetMaximumIncomingConnections(unsigned count);
    unsigned GetMaximumIncomingConnections() const;
    // After kWrongPasswordsBeforeWait wrong passwords in a row from one host,
    // its connections are refused as of a wrong password until
    // kWrongPasswordWaitMs have passed without one: the password cannot be
    // guessed at the handshake's rate.
    void SetIncomingPassword(const std::string& password);
    void AddToBanList(const char* dottedAddress);
    void ClearBanList();
    // Secure connections are not available in this kit: logs and fails.
    [[nodiscard]] bool InitializeSecurity();

    // Dotted numeric host only. The answer arrives as a packet (14, or a
    // refusal 15/18/22/23).
    [[nodiscard]] bool Connect(const char* host, uint16_t port, const std::string& password);
    void CloseConnection(const SystemAddress& target, bool sendNotification);
    // Ends the connection to target at once, telling it (a disconnect
    // notice) without waiting for what is still to be sent to it: its
    // packets still queued here and any that arrive later are dropped, and
    // its going is not reported.
    void DropConnection(const SystemAddress& target);
    // An unconnected ping of host:port (dotted numeric). The peer there
    // answers unless asked to only when it has a free incoming slot; its
    // answer arrives as a 28 packet (u64 send time) from host:port.
    [[nodiscard]] bool Ping(const char* host, uint16_t port, bool onlyReplyOnAcceptingConnections);

    // Sends to target, or to everyone but target when broadcast. Only
    // handshaken connections get user data; a message of more than
    // kMaxMessageBytes is refused.
    [[nodiscard]] bool Send(const BitStream& data, PacketReliability reliability, unsigned orderingChannel, const SystemAddress& target,
              bool broadcast);
    [[nodiscard]] bool Send(const unsigned char* data, size_t bytes, PacketReliability reliability, unsigned orderingChannel,
              const SystemAddress& target, bool broadcast);

    // The next incoming packet, if any.
    [[nodiscard]] bool Receive(Packet& packet);

    uint64_t GetMyGUID() const;
    // This peer's address as the last system it shook hands with sees it;
    // unassigned before any handshake.
    SystemAddress GetExternalAddress() const;
    unsigned GetNumberOfConnections() const;
    // Whether a handshaken connection to target exists.
    bool IsConnected(const SystemAddress& target) const;
    // The last measured round-trip time in ms, -1 when not connected.
    int GetLastPing(const SystemAddress& target) const;
    // The handshaken connection whose peer has this GUID.
    [[nodiscard]] bool GetAddressOfGuid(uint64_t guid, SystemAddress& address) const;
    // The GUID of the handshaken connection to target; 0 without one.
    uint64_t GetGuidOfAddress(const SystemAddress& target) const;

    // Opens a path through the routers between this peer and the peer with
    // `targetGuid`, which the facilitator says is at `target`: both sides
    // send small datagrams from their bound port to each other until one
    // arrives. Success arrives as a 74 packet from the address the other
    // side's datagram came from (data byte 1 when this side started), a
    // time-out as 73 (one bit, set when this side started).
    void Punch(const SystemAddress& target, uint64_t targetGuid, bool initiator);

private:
    PeerState* m_State;
};
} // namespace RakNet
