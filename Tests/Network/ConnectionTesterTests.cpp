// The connection test against a fake connection tester on loopback.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "Platform/NetKit/BitStream.h"
#include "Platform/NetKit/MessageIdentifiers.h"
#include "Platform/NetKit/RakPeer.h"
#include "Runtime/Networking/ConnectionTester.h"
#include "Tests/Common/CapturedConsole.h"
#include "Tests/Network/NetworkSessionSupport.h"

namespace connection_tester_tests
{
using namespace NetworkSession;

// The reference lets a test move the clock by adding seconds. The value lives as long as the
// process and is not reset between tests, so tests may rely on differences only.
time_t& FakeNow()
{
    static time_t now = 5000;
    return now;
}

time_t FakeClock()
{
    return FakeNow();
}

// Shared by all tests in the process, so SetUp puts it back to false.
bool& PublicAddress()
{
    static bool value = false;
    return value;
}

bool FakePublicAddressCheck()
{
    return PublicAddress();
}

// Answers a NAT type request with `natType`; a port test by connecting back
// to the port, or with 254 when `portBlocked`.
struct FakeTester
{
    RakNet::RakPeer peer;
    int natType = 0;
    bool portBlocked = false;
    int requests = 0;
    int connections = 0;

    // A return of 0 means the peer did not start; SetUp asserts against it.
    uint16_t Start()
    {
        peer.SetMaximumIncomingConnections(4);
        return peer.Startup(8, 0, 1) ? peer.GetBoundPort() : 0;
    }
    void Step()
    {
        RakNet::Packet packet;
        while (peer.Receive(packet))
        {
            // Without a first byte there is no message identifier to switch on.
            if (packet.data.empty())
                continue;
            RakNet::BitStream answer;
            switch (packet.data[0])
            {
                // Counted apart from requests, so a test can show that the tester was not even
                // contacted.
                case ID_NEW_INCOMING_CONNECTION: ++connections; break;
                case ID_NAT_TYPE_DETECTION_REQUEST:
                    ++requests;
                    answer.WriteU8(ID_NAT_TYPE_DETECTION_RESULT);
                    answer.WriteU8(static_cast<uint8_t>(natType));
                    EXPECT_TRUE(peer.Send(answer, RakNet::RELIABLE_ORDERED, 0, packet.systemAddress, false));
                    break;
                case ID_CONNECTION_TEST_REQUEST:
                {
                    ++requests;
                    RakNet::BitStream in(packet.data.data(), packet.data.size());
                    EXPECT_TRUE(in.IgnoreBits(8));
                    // The port goes as a full int, with nothing after it.
                    int32_t port = 0;
                    // A failed ASSERT leaves only Step, not the test that called it; the test then
                    // sees a missing answer.
                    ASSERT_TRUE(in.ReadI32(port));
                    ASSERT_EQ(0u, in.GetNumberOfUnreadBits());
                    // An open port gets no message at all: the incoming connection at the tested
                    // server is the answer.
                    if (portBlocked)
                    {
                        answer.WriteU8(ID_CONNECTION_TEST_PORT_BLOCKED);
                        EXPECT_TRUE(peer.Send(answer, RakNet::RELIABLE_ORDERED, 0, packet.systemAddress, false));
                    }
                    else
                        EXPECT_TRUE(peer.Connect("127.0.0.1", static_cast<uint16_t>(port), ""));
                    break;
                }
                default: break;
            }
        }
    }
};

class ConnectionTesterTest : public NetworkSessionTest
{
protected:
    void SetUp() override
    {
        NetworkSessionTest::SetUp();
        ReplaceHook(ConnectionTester::GetClockHook(), &FakeClock);
        ReplaceHook(ConnectionTester::GetPublicAddressCheckHook(), &FakePublicAddressCheck);
        PublicAddress() = false;
        // Taken before the peer is created, so TearDown can put it back once the peer is gone.
        previous = GetManagerFromContext(kNetworkManagerIndex);
        // The tester starts before the peer is configured, because its port is known only once it
        // is bound.
        testerPort = tester.Start();
        ASSERT_NE(0, testerPort);
        peer.reset(new Peer("peer"));
        peer->Enter();
        RakNet::SystemAddress address;
        ASSERT_TRUE(address.SetBinaryAddress("127.0.0.1"));
        address.port = testerPort;
        peer->manager->SetConnectionTesterAddress(address);
    }
    void TearDown() override
    {
        // The peer goes first, while the tester and the replaced hooks it uses are still in place.
        peer.reset();
        SetManagerInContext(kNetworkManagerIndex, previous);
        tester.peer.Shutdown(0);
        ReplaceHook(ConnectionTester::GetClockHook(), nullptr);
        ReplaceHook(ConnectionTester::GetPublicAddressCheckHook(), nullptr);
        NetworkSessionTest::TearDown();
    }
    // Steps until the test has an answer; that answer.
    int Settle(bool forceNAT = false)
    {
        // -1 means the test is still under way. The 3 second limit runs on real time while FakeNow
        // stands still, so waiting here cannot set off the 60 second timeout. If the limit passes,
        // -1 is returned and fails the caller's comparison.
        int result = -1;
        const uint64_t until = RakNet::GetTimeMS() + 3000;
        while (result == -1 && RakNet::GetTimeMS() < until)
        {
            peer->Step();
            tester.Step();
            // The false asks for the current answer without forcing a new test, so polling does
            // not restart the one under way.
            result = peer->manager->TestConnection(forceNAT, false);
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return result;
    }

    GameManager* previous = nullptr;
    FakeTester tester;
    uint16_t testerPort = 0;
    std::unique_ptr<Peer> peer;
};

TEST_F(ConnectionTesterTest, TheTestersNATTypeBecomesTheResultAndAnUnknownTypeIsAnError)
{
    // Pairs of the NAT type sent and the result expected. 7 is a type the manager does not know,
    // so it gives -2.
    const std::pair<int, int> cases[] = {{0, 2}, {1, 7}, {2, 8}, {3, 5}, {4, 6}, {7, -2}};
    for (const std::pair<int, int>& c : cases)
    {
        CapturedConsole console;
        tester.natType = c.first;
        FakeNow() += 100;
        // Forcing drops the result kept from the previous case, so the call answers -1 again.
        EXPECT_EQ(-1, peer->manager->TestConnection(false, true)) << "NAT type " << c.first;
        EXPECT_EQ(c.second, Settle()) << "NAT type " << c.first;
        EXPECT_EQ(c.second == -2 ? 1 : 0, console.Count("Connection Tester returned invalid NAT type."))
            << console.Text();
    }
}

TEST_F(ConnectionTesterTest, AnUnforcedSecondCallAnswersTheKeptResultWithoutANewTest)
{
    tester.natType = 1;
    peer->manager->TestConnection(false, false);
    ASSERT_EQ(7, Settle());
    EXPECT_EQ(1, tester.requests);
    EXPECT_EQ(7, peer->manager->TestConnection(false, false));
    // Gives a stray request time to arrive. Without this the count would stay at 1 even if a
    // second one had been sent.
    PumpFor({peer.get()}, 50);
    tester.Step();
    EXPECT_EQ(1, tester.requests);
}

TEST_F(ConnectionTesterTest, APublicAddressWithoutServerGives4WithoutAskingTheTester)
{
    PublicAddress() = true;
    // The answer comes from the first call, with no polling.
    EXPECT_EQ(4, peer->manager->TestConnection(false, false));
    PumpFor({peer.get()}, 50);
    tester.Step();
    EXPECT_EQ(0, tester.connections);
    EXPECT_EQ(0, tester.requests);
}

TEST_F(ConnectionTesterTest, APublicServerIsReachedOrHearsItsPortIsBlocked)
{
    PublicAddress() = true;
    // With a server running, a public address is no longer enough for an answer: the tester has to
    // try the server's port.
    ASSERT_EQ(0, peer->manager->InitializeServer(4, 0, false));
    EXPECT_EQ(-1, peer->manager->TestConnection(false, false));
    EXPECT_EQ(2, Settle()) << "the tester connected to the server's port";

    // A result of 2 also comes from NAT type 0, the fake's default, but no NAT type gives 3, so
    // this half shows that a port test is what ran.
    tester.portBlocked = true;
    FakeNow() += 100;
    EXPECT_EQ(-1, peer->manager->TestConnection(false, true));
    EXPECT_EQ(3, Settle());
}

TEST_F(ConnectionTesterTest, AfterAnErrorAForcedTestWaits61Seconds)
{
    tester.natType = 9;
    peer->manager->TestConnection(false, false);
    ASSERT_EQ(-2, Settle());
    // At 60 seconds the forced call still gets the old error; one second more and it starts a
    // test.
    FakeNow() += 60;
    EXPECT_EQ(-2, peer->manager->TestConnection(false, true));
    EXPECT_EQ(1, tester.requests);
    FakeNow() += 1;
    tester.natType = 0;
    EXPECT_EQ(-1, peer->manager->TestConnection(false, true));
    EXPECT_EQ(2, Settle());
    // Also covers the refused call: had it sent a request, the count would be 3.
    EXPECT_EQ(2, tester.requests);
}

TEST_F(ConnectionTesterTest, ATestThatHearsNothingFor60SecondsIsAnErrorForOneFrame)
{
    // With the tester gone nothing can answer, so only the clock can end the test.
    tester.peer.Shutdown(0);
    EXPECT_EQ(-1, peer->manager->TestConnection(false, false));
    peer->Step();
    FakeNow() += 61;
    CapturedConsole console;
    // The timeout is noticed in Step, not in TestConnection, so the peer must step after the clock
    // moves.
    peer->Step();
    EXPECT_EQ(-2, peer->manager->TestConnection(false, false)) << "this frame's answer";
    EXPECT_TRUE(console.Contains("Timeout during connection test"));
    peer->Step();
    // The tester's own result is back, so the next call starts a new test.
    EXPECT_EQ(-1, peer->manager->TestConnection(false, false)) << console.Text();
}
}
