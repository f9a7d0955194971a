// Local addresses and ICMP pings.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <chrono>
#include <cstring>
#include <netinet/in.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

#include "Platform/NetKit/RakPeer.h"
#include "Runtime/Core/Objects/ClassIDs.h"
#include "Runtime/Core/Objects/Object.h"
#include "Runtime/Networking/NetworkAddresses.h"
#include "Runtime/Networking/NetworkManager.h"
#include "Runtime/Networking/Ping.h"
#include "Runtime/Scene/Lifecycle/DestroyObject.h"
#include "Tests/Common/CapturedConsole.h"
#include "Tests/Common/ClassesReady.h"

TEST(NetworkUtility, TheChecksumFollowsTheInternetAlgorithm)
{
    // The worked example of RFC 1071: the folded sum is DDF2.
    const uint8_t words[] = {0x00, 0x01, 0xF2, 0x03, 0xF4, 0xF5, 0xF6, 0xF7};
    // 0001 + F203 + F4F5 + F6F7 = 2DDF0. Adding the carry 2 to DDF0 gives DDF2, and its complement
    // is 220D.
    EXPECT_EQ(0x220D, InternetChecksum(words, sizeof(words)));
    // An odd byte counts as the high half of a last word.
    const uint8_t odd[] = {0x12};
    // The complement is computed as an int and has its upper bits set, so it is cut to 16 bits
    // before comparing: 1200 becomes EDFF.
    EXPECT_EQ(uint16_t(~0x1200), InternetChecksum(odd, 1));
}

TEST(NetworkUtility, TheEchoRequestIsType8FilledWithXAndChecksummed)
{
    uint8_t packet[kEchoRequestSize];
    // A fill value found nowhere in the expected packet exposes any byte that MakeEchoRequest
    // leaves unwritten.
    memset(packet, 0xEE, sizeof(packet));
    MakeEchoRequest(packet);
    EXPECT_EQ(8, packet[0]);
    EXPECT_EQ(0, packet[1]);
    for (int i = 4; i < 8; ++i)
        EXPECT_EQ(0, packet[i]) << "identifier and sequence, byte " << i;
    // The fill stops one byte short: byte 63 stays zero and is checked separately.
    for (int i = 8; i < 63; ++i)
        EXPECT_EQ(0x58, packet[i]) << i;
    EXPECT_EQ(0, packet[63]);
    // A packet with its checksum in place sums to zero.
    EXPECT_EQ(0, InternetChecksum(packet, sizeof(packet)));
    // Without the checksum field, bytes 0 to 63 sum to 0800 + 27 * 5858 + 5800 = 9B148, which
    // folds to B151. The field thus holds the complement 4EAE and cannot be zero.
    EXPECT_NE(0, packet[2] | packet[3]);
}

TEST(NetworkUtility, PrivateLinkLocalAndLoopbackAddressesAreNotPublic)
{
    const struct
    {
        const char* address;
        bool isPublic;
    } cases[] = {
        {"10.0.0.1", false},      {"10.255.255.254", false}, {"9.255.255.255", true},   {"11.0.0.1", true},
        {"169.254.0.1", false},   {"169.254.255.254", false}, {"169.253.1.1", true},    {"172.15.255.255", true},
        {"172.16.0.1", false},    {"172.31.255.254", false}, {"172.32.0.1", true},      {"192.168.0.1", false},
        {"192.168.255.254", false}, {"192.169.0.1", true},   {"127.0.0.1", false},      {"203.0.113.5", true},
        {"not an address", false}, {"", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.isPublic, IsPublicAddress(c.address)) << c.address;
}

TEST(NetworkUtility, AnyPublicAddressInTheListCountsNotOnlyTheLast)
{
    InterfaceAddressList list = {};
    strcpy(list[0], "203.0.113.5");
    strcpy(list[1], "192.168.1.20");
    EXPECT_TRUE(AnyPublicAddress(list, 2)) << "a private last address hides no public one";
    // The public address is still in slot 0, but a count of 0 means no slot is looked at.
    EXPECT_FALSE(AnyPublicAddress(list, 0));
    strcpy(list[0], "10.1.2.3");
    EXPECT_FALSE(AnyPublicAddress(list, 2));
}

TEST(NetworkUtility, InterfaceAddressesAreUpIPv4WithoutLoopbackAndZeroPadded)
{
    InterfaceAddressList list;
    // The list starts out full of non-zero bytes, so the terminators and the empty unused slots
    // checked below must have been written by the call.
    memset(list, 0x7F, sizeof(list));
    const int count = GetInterfaceAddresses(list);
    // Zero is a valid result, for a machine that has nothing but loopback.
    ASSERT_GE(count, 0);
    ASSERT_LE(count, kMaxInterfaceAddresses);
    for (int i = 0; i < count; ++i)
    {
        in_addr parsed;
        EXPECT_EQ(1, inet_pton(AF_INET, list[i], &parsed)) << list[i];
        EXPECT_STRNE("127.0.0.1", list[i]);
        EXPECT_EQ('\0', list[i][kInterfaceAddressLength - 1]);
    }
    for (int i = count; i < kMaxInterfaceAddresses; ++i)
        EXPECT_EQ('\0', list[i][0]) << "unused slot " << i;
    // Whether the machine has a public address is unknown here, so the two functions are only
    // compared with each other.
    EXPECT_EQ(AnyPublicAddress(list, count), HavePublicAddress());
}

TEST(NetworkUtility, TheLocalIPIsTheSocketsOwnAddressElseTheFirstInterface)
{
    // Towards loopback, the system picks the loopback address.
    SetLocalIPProbeAddress("127.0.0.1");
    EXPECT_EQ("127.0.0.1", GetLocalIP());

    // A probe that cannot be connected falls back.
    SetLocalIPProbeAddress("not an address");
    // The failed connect is reported on stderr, so the capture spans just the one call.
    testing::internal::CaptureStderr();
    const std::string fallback = GetLocalIP();
    const std::string errors = testing::internal::GetCapturedStderr();
    // The probe address stays set for the whole process, so the unusable one is replaced before
    // any later test asks for the local IP.
    SetLocalIPProbeAddress("192.0.2.1");
    EXPECT_NE(std::string::npos, errors.find("GetLocalIP: Error during connect")) << errors;
    InterfaceAddressList list;
    const int count = GetInterfaceAddresses(list);
    // With no interface to fall back on, the answer is 0.0.0.0.
    EXPECT_EQ(count > 0 ? std::string(list[0]) : std::string("0.0.0.0"), fallback);
}

namespace
{
// Drives pings through a manager that has no session: NetworkUpdate alone hands queued records to
// the worker and lets go of finished ones.
class PingTest : public ::testing::Test
{
protected:
    NetworkManager* manager = nullptr;
    void SetUp() override
    {
        EnsureClassesAndMessagesReady();
        manager = ObjectCast<NetworkManager>(
            Object::CreateByClassID(ClassID_NetworkManager, 0, kMemBaseObject, kCreateObjectDefault));
        ASSERT_NE(nullptr, manager);
    }
    void TearDown() override { DestroySingleObject(manager); }
    // Frames until the worker is idle with nothing queued.
    void RunPings()
    {
        // The deadline keeps a worker that never finishes from hanging the test. The checks after
        // the call then fail instead.
        const uint64_t until = RakNet::GetTimeMS() + 5000;
        // The body runs before the first check, so at least one update happens. Both conditions
        // are needed because the worker may be idle between two pings while one is still queued.
        do
        {
            manager->NetworkUpdate();
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        } while ((manager->GetPingWorker().IsBusy() || manager->GetPingWorker().GetQueuedCount() > 0) &&
                 RakNet::GetTimeMS() < until);
    }
};

// Whether a process may open ICMP datagram sockets depends on the system's settings, so a socket
// is opened and closed again to find out.
bool IcmpSocketsAllowed()
{
    const int fd = socket(AF_INET, SOCK_DGRAM, IPPROTO_ICMP);
    if (fd < 0)
        return false;
    close(fd);
    return true;
}
}

TEST_F(PingTest, APingOfLoopbackEndsWithATimeOrTheSocketError)
{
    // The new record starts with one reference, the test's own. AddPing raises the count to 2 and
    // the end of the measurement brings it back to 1.
    PingRecord* ping = new PingRecord("127.0.0.1");
    EXPECT_FALSE(ping->IsDone());
    EXPECT_EQ(-1, ping->GetTime());
    testing::internal::CaptureStderr();
    manager->AddPing(*ping);
    EXPECT_EQ(2, ping->GetReferenceCount()) << "the manager holds one";
    RunPings();
    const std::string errors = testing::internal::GetCapturedStderr();
    EXPECT_TRUE(ping->IsDone()) << errors;
    EXPECT_EQ(1, ping->GetReferenceCount()) << "the manager let go once measured";
    EXPECT_EQ("127.0.0.1", ping->GetIP());
    // Both outcomes are valid. Without permission for the socket, the ping still ends as done, but
    // its time stays at -1 and the error is logged.
    if (IcmpSocketsAllowed())
        EXPECT_GE(ping->GetTime(), 0) << errors;
    else
    {
        EXPECT_NE(std::string::npos, errors.find("Ping: Error creating socket")) << errors;
        EXPECT_EQ(-1, ping->GetTime());
    }
    ping->Release();
}

TEST_F(PingTest, PingsWaitTheirTurnAndOutliveAReleasedScriptReference)
{
    CapturedConsole console;
    PingRecord* empty = new PingRecord("");
    PingRecord* second = new PingRecord("127.0.0.1");
    testing::internal::CaptureStderr();
    manager->AddPing(*empty);
    manager->AddPing(*second);
    // Two pings were added and one is queued, so the first has already gone to the worker.
    EXPECT_EQ(1u, manager->GetPingWorker().GetQueuedCount()) << "one at a time";
    // The script lets go of the queued one: the manager's share keeps it.
    second->Release();
    // From here on the manager holds the last reference. It drops it once the ping is over, so
    // `second` must not be used after RunPings.
    EXPECT_EQ(1, second->GetReferenceCount());
    RunPings();
    // The captured text is thrown away: whether a socket error shows up in it depends on the
    // machine.
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(0u, manager->GetPingWorker().GetQueuedCount());
    EXPECT_FALSE(manager->GetPingWorker().IsBusy());
    EXPECT_TRUE(empty->IsDone());
    // A ping that could not be measured still ends as done, and its time stays at -1.
    EXPECT_EQ(-1, empty->GetTime());
    EXPECT_TRUE(console.Contains("No IP present in PingTime structure."));
    empty->Release();
}
