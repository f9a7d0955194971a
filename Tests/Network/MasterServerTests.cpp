// The master-server interface against a fake master server on loopback: a
// kit peer in this process that answers the database messages as told.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "Platform/NetKit/BitStream.h"
#include "Platform/NetKit/LightweightDatabase.h"
#include "Platform/NetKit/MessageIdentifiers.h"
#include "Platform/NetKit/RakPeer.h"
#include "Runtime/Networking/MasterServerInterface.h"
#include "Tests/Common/CapturedConsole.h"
#include "Tests/Network/FakeMasterServer.h"
#include "Tests/Network/NetworkSessionSupport.h"

namespace master_server_tests
{
using namespace NetworkSession;
using RakNet::DatabaseCell;
using namespace FakeMaster;

// Tests move this clock by adding to it. It keeps its value from one test to the next, so only
// differences count.
time_t& FakeNow()
{
    static time_t now = 1000;
    return now;
}

time_t FakeClock()
{
    return FakeNow();
}

// Runs a real server peer and a master server interface against the fake on loopback. Registration
// limits follow FakeNow, in seconds, while messages need real time to arrive, so tests jump the
// first by hand and wait for the second in Run.
class MasterServerTest : public NetworkSessionTest
{
protected:
    void SetUp() override
    {
        NetworkSessionTest::SetUp();
        ReplaceHook(MasterServerInterface::GetClockHook(), &FakeClock);
        // Kept so that TearDown can put it back before it destroys `master`; the context then
        // never holds a destroyed object.
        previous = GetManagerFromContext(kMasterServerInterfaceIndex);
        master = ObjectCast<MasterServerInterface>(
            Object::CreateByClassID(ClassID_MasterServerInterface, 0, kMemBaseObject, kCreateObjectDefault));
        ASSERT_NE(nullptr, master);
        SetManagerInContext(kMasterServerInterfaceIndex, master);
        fakePort = fake.Start();
        ASSERT_NE(0, fakePort);
        // The address must be set before a test registers or queries, and the port is known only
        // after the fake has started.
        master->SetIPAddress("127.0.0.1");
        master->SetPort(fakePort);
        host.reset(new Peer("host"));
        StartServer(*host, 5);
    }
    void TearDown() override
    {
        // The host goes first, while the interface is still installed and the fake still listens,
        // because a host's disconnect also deals with its registered row.
        host.reset();
        SetManagerInContext(kMasterServerInterfaceIndex, previous);
        DestroySingleObject(master);
        fake.peer.Shutdown(0);
        ReplaceHook(MasterServerInterface::GetClockHook(), nullptr);
        NetworkSessionTest::TearDown();
    }
    // Steps the host, the interface and the fake until `done`.
    void Run(const std::function<bool()>& done, int timeoutMs = 3000)
    {
        // Running out of time is not reported, so callers check the outcome afterwards. A
        // condition that stays false makes Run step for the whole time, which is how tests show
        // that something does not happen.
        const uint64_t until = RakNet::GetTimeMS() + uint64_t(timeoutMs);
        while (!done() && RakNet::GetTimeMS() < until)
        {
            // Each turn lets the host handle its messages, then the interface act on them, then
            // the fake answer; the answer is picked up in a later turn.
            host->Step();
            master->NetworkUpdate();
            fake.Step();
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    }
    // The table is turned into bytes here, so rows must be added or changed before this call. A
    // test can still damage the bytes afterwards.
    void AnswerQueriesWith(const RakNet::DatabaseTable& table)
    {
        RakNet::BitStream answer;
        RakNet::WriteDatabaseTable(answer, table);
        fake.queryAnswer = FakeMaster::Bytes(answer);
    }
    static std::string Cell(const std::vector<RakNet::DatabaseUpdateCell>& cells, const char* column)
    {
        for (const RakNet::DatabaseUpdateCell& c : cells)
        {
            // Numbers become whole-number text, so both kinds of cell can be compared as strings.
            if (c.column == column)
                return c.cell.type == DatabaseCell::kNumeric ? std::to_string(int(c.cell.number)) : c.cell.bytes;
        }
        // Differs from an empty string, so a missing column is not taken for an empty one.
        return "(none)";
    }

    GameManager* previous = nullptr;
    MasterServerInterface* master = nullptr;
    FakeMasterServer fake;
    uint16_t fakePort = 0;
    std::unique_ptr<Peer> host;
};

TEST_F(MasterServerTest, ARegistrationWaitsForTheConnectionThenSendsTheHostsRowAndKeepsItsIdentifier)
{
    master->RegisterHost("arena", "Duel", "come in");
    // Nothing can have arrived yet: the fake has not been stepped since the call.
    EXPECT_TRUE(fake.updates.empty());
    // The row identifier stays -1 until the fake's answer to the new row has been handled, so this
    // waits for the full round trip.
    Run([&] { return master->GetRowID() != -1; });
    ASSERT_EQ(1u, fake.updates.size());
    const std::vector<RakNet::DatabaseUpdateCell>& row = fake.updates[0];
    EXPECT_EQ("Duel", Cell(row, "Game name"));
    EXPECT_EQ("1", Cell(row, "Connected players")) << "the host counts itself";
    // The server was started for 5 players, and the host adds itself: 5 + 1 = 6.
    EXPECT_EQ("6", Cell(row, "Player limit"));
    EXPECT_EQ(std::to_string(host->manager->GetBoundPort()), Cell(row, "Port"));
    EXPECT_EQ("come in", Cell(row, "Comment"));
    // Addresses are packed in slots of 16 bytes. A missing column fails here too, since the 6
    // characters of "(none)" are no multiple of 16.
    EXPECT_EQ(0u, Cell(row, "IP address").size() % 16);
    EXPECT_EQ(7, master->GetRowID());
    EXPECT_TRUE(Heard("host:OnMasterServerEvent:3"));
}

TEST_F(MasterServerTest, ASecondRegistrationWithinTwoSecondsIsIgnored)
{
    master->RegisterHost("arena", "Duel", "");
    Run([&] { return master->GetRowID() != -1; });
    ASSERT_EQ(1u, fake.updates.size());
    // One second after the first registration the call falls inside the limit and is dropped; the
    // later step of 2 makes it 3 seconds, and the same call goes through.
    FakeNow() += 1;
    master->RegisterHost("arena", "Renamed", "");
    // Runs for the full 200 ms, so a row sent by mistake would have time to arrive.
    Run([] { return false; }, 200);
    EXPECT_EQ(1u, fake.updates.size());
    FakeNow() += 2;
    master->RegisterHost("arena", "Renamed", "");
    Run([&] { return fake.updates.size() == 2; });
    ASSERT_EQ(2u, fake.updates.size());
    EXPECT_EQ("Renamed", Cell(fake.updates[1], "Game name"));
}

TEST_F(MasterServerTest, AnUpdatePeriodWithNothingChangedSendsNoRow)
{
    master->RegisterHost("arena", "Duel", "");
    Run([&] { return master->GetRowID() != -1; });
    // The clock jumps once and the interface is then updated many times; the count stays at the
    // row sent on registration because no cell has changed.
    FakeNow() += 11;
    Run([] { return false; }, 200);
    EXPECT_EQ(1u, fake.updates.size());
}

TEST_F(MasterServerTest, ADisconnectRemovesTheHostsRowBeforeThePeerGoes)
{
    master->RegisterHost("arena", "Duel", "");
    Run([&] { return master->GetRowID() != -1; });
    ASSERT_EQ(7, master->GetRowID());
    host->Enter();
    host->manager->Disconnect(200, true);
    // The removal travels over the host's own connection, so it reaches the fake only if it is
    // sent before that connection closes.
    Run([&] { return !fake.removals.empty(); }, 1000);
    // 7 is the identifier the fake gave out for this row.
    EXPECT_EQ(std::vector<uint32_t>{7}, fake.removals);
    EXPECT_EQ(-1, master->GetRowID());
}

// A refused connect leaves nothing waiting on it, and only what waited on
// that peer's connection: the other peer's request still waits.
TEST_F(MasterServerTest, ARefusedConnectReleasesTheRequestWaitingOnThatPeerOnly)
{
    // Nothing answers there, so both connects stay under way until the refusal.
    fake.peer.Shutdown(0);
    // These two lines serve as probes. A request with an empty type logs its line only if no
    // earlier request of the same kind is still waiting; otherwise it is ignored before the check.
    const char* const queryLine = "Empty game type given in QueryHostList(), aborting query.";
    const char* const registrationLine = "Empty game type given during host registration, aborting";
    for (uint8_t refusal : {uint8_t(ID_CONNECTION_ATTEMPT_FAILED), uint8_t(ID_CONNECTION_BANNED)})
    {
        for (bool queryPeer : {false, true})
        {
            SCOPED_TRACE(std::to_string(refusal) + (queryPeer ? " query peer" : " game peer"));
            // Moves past the two-second limit, so that a dropped registration can only mean that
            // an earlier one is still waiting.
            FakeNow() += 5;
            master->QueryHostList("arena");
            master->RegisterHost("arena", "Duel", "");
            RakNet::Packet packet;
            packet.systemAddress = LoopbackAddress(fakePort);
            packet.data.push_back(refusal);
            // The refusal is handed in directly, with the flag naming the peer it came to. The
            // console is captured only after this, so what the refusal itself logs does not count.
            master->ProcessPacket(packet, queryPeer);
            // A request that is not ignored reaches its check.
            CapturedConsole console;
            FakeNow() += 5;
            master->QueryHostList("");
            master->RegisterHost("", "Duel", "");
            // A refusal at the query peer frees the query, so its line appears and the
            // registration's does not; at the game peer it is the other way round.
            EXPECT_EQ(queryPeer, console.Contains(queryLine)) << console.Text();
            EXPECT_EQ(!queryPeer, console.Contains(registrationLine)) << console.Text();
            // Let the other one go for the next case.
            packet.data[0] = ID_CONNECTION_BANNED;
            // Refuses the peer that was spared, so neither request is left waiting when the next
            // of the four cases begins.
            master->ProcessPacket(packet, !queryPeer);
        }
    }
}

// The game's peer and the query peer connect to the master server on their
// own: one being accepted is no sign that the other is.
TEST_F(MasterServerTest, ARegistrationAndAQueryUnderWayTogetherEachWaitForTheirOwnConnection)
{
    RakNet::DatabaseTable table = HostTable();
    table.rows.push_back(HostRow("First", "1234"));
    AnswerQueriesWith(table);
    CapturedConsole console;
    master->RegisterHost("arena", "Duel", "");
    const RakNet::SystemAddress masterAddress = LoopbackAddress(fakePort);
    const uint64_t until = RakNet::GetTimeMS() + 3000;
    // The host is deliberately not stepped here: its peer is connected, but the acceptance stays
    // unhandled until the query has been started.
    while (!host->manager->GetPeer().IsConnected(masterAddress) && RakNet::GetTimeMS() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ASSERT_TRUE(host->manager->GetPeer().IsConnected(masterAddress));
    // The query peer only starts connecting now; the game peer's acceptance
    // is handled first.
    master->QueryHostList("arena");
    // Handles the game peer's acceptance while the query peer is still connecting. If that
    // acceptance counted for both, the query would go out too early.
    host->Step();
    // Both must finish: the registration has its identifier and the scripts have heard of the host
    // list.
    Run([&] { return master->GetRowID() != -1 && Heard("host:OnMasterServerEvent:4"); });
    EXPECT_EQ(7, master->GetRowID());
    EXPECT_TRUE(Heard("host:OnMasterServerEvent:4"));
    EXPECT_EQ(1u, master->PollHostList().size());
    EXPECT_FALSE(Heard("host:OnFailedToConnectToMasterServer:16")) << console.Text();
    EXPECT_FALSE(console.Contains("Already connected to the master server")) << console.Text();
}

TEST_F(MasterServerTest, RegistrationRefusalsTellTheScripts)
{
    struct Case
    {
        const char* type;
        const char* name;
        const char* logged;
        const char* heard;
    };
    // `heard` is only the end of the message; the current peer's name is put in front when it is
    // checked.
    const Case cases[] = {
        {"", "Duel", "Empty game type given during host registration, aborting", ":OnMasterServerEvent:0"},
        {"arena", "", "Empty game name given during host registration, aborting", ":OnMasterServerEvent:1"},
    };
    for (const Case& c : cases)
    {
        CapturedConsole console;
        // Drops events from earlier cases, which would otherwise satisfy Heard.
        Messages().clear();
        FakeNow() += 5;
        master->RegisterHost(c.type, c.name, "");
        EXPECT_TRUE(console.Contains(c.logged)) << console.Text();
        EXPECT_TRUE(Heard(CurrentPeer() + c.heard)) << c.logged;
    }
    // From here on the type and name are valid, so the stopped server is the only reason left to
    // refuse.
    host->manager->Disconnect(0, false);
    CapturedConsole console;
    FakeNow() += 5;
    master->RegisterHost("arena", "Duel", "");
    EXPECT_TRUE(console.Contains("It's not possible to register a host until it is running.")) << console.Text();
    EXPECT_TRUE(Heard("host:OnMasterServerEvent:2"));
}

TEST_F(MasterServerTest, AHostListSkipsARowWithoutGUIDAndKeepsTheOthers)
{
    RakNet::DatabaseTable table = HostTable();
    table.rows.push_back(HostRow("First", "1234"));
    // The row without a GUID sits between two good ones, to show that reading goes on after it and
    // keeps the order.
    table.rows.push_back(HostRow("NoGUID", nullptr));
    table.rows.push_back(HostRow("Second", "5678"));
    AnswerQueriesWith(table);
    CapturedConsole console;
    master->QueryHostList("arena");
    Run([&] { return !master->PollHostList().empty(); });
    ASSERT_EQ(std::vector<std::string>{"arena"}, fake.queries);
    const std::vector<HostRecord>& hosts = master->PollHostList();
    ASSERT_EQ(2u, hosts.size());
    EXPECT_EQ("First", hosts[0].gameName);
    EXPECT_EQ("Second", hosts[1].gameName);
    EXPECT_EQ("arena", hosts[0].gameType);
    // These values come from HostRow: cell 4 is the NAT flag, 6 and 7 the player counts, 8 the
    // password flag.
    EXPECT_EQ(1, hosts[0].useNat);
    EXPECT_EQ(2, hosts[0].connectedPlayers);
    EXPECT_EQ(9, hosts[0].playerLimit);
    EXPECT_TRUE(hosts[0].passwordProtected);
    // The 32-byte block holds two 16-byte slots padded with zeros; each address ends at its first
    // zero.
    EXPECT_EQ((std::vector<std::string>{"10.0.0.5", "127.0.0.1"}), hosts[0].ip);
    EXPECT_EQ(25001, hosts[0].port);
    EXPECT_EQ("a comment", hosts[0].comment);
    EXPECT_EQ("1234", hosts[0].guid);
    // One line for the one row that was left out.
    EXPECT_EQ(1, console.Count("Received malformed data in the host list from the master server")) << console.Text();
    EXPECT_TRUE(Heard("host:OnMasterServerEvent:4"));
}

TEST_F(MasterServerTest, NumbersOutsideAnIntReadAsZeroAndAPortLikeThatRefusesItsRow)
{
    RakNet::DatabaseTable table = HostTable();
    table.rows.push_back(HostRow("HugePort", "1"));
    // Converting a double that does not fit into an int is undefined in C++, so the range has to
    // be checked before the conversion.
    table.rows[0].cells[10].number = 1.9e214;
    table.rows.push_back(HostRow("NaNPort", "2"));
    // NaN compares false with everything, so a check that only looks for values too small or too
    // large would let it through.
    table.rows[1].cells[10].number = std::nan("");
    table.rows.push_back(HostRow("OddCounts", "3"));
    table.rows[2].cells[6].number = -3e9;
    table.rows[2].cells[7].number = std::nan("");
    // The largest int, which a double holds exactly, so the upper bound itself must be accepted.
    table.rows[2].cells[4].number = 2147483647.0;
    AnswerQueriesWith(table);
    CapturedConsole console;
    master->QueryHostList("arena");
    // Waits for the event rather than the list, since the number of rows that survive is what is
    // being tested.
    Run([&] { return Heard("host:OnMasterServerEvent:4"); });
    const std::vector<HostRecord>& hosts = master->PollHostList();
    ASSERT_EQ(1u, hosts.size()) << console.Text();
    EXPECT_EQ("OddCounts", hosts[0].gameName);
    EXPECT_EQ(0, hosts[0].connectedPlayers);
    EXPECT_EQ(0, hosts[0].playerLimit);
    EXPECT_EQ(2147483647, hosts[0].useNat);
    EXPECT_EQ(25001, hosts[0].port);
    // Two lines for the two bad ports; the odd counts are replaced by 0 without one.
    EXPECT_EQ(2, console.Count("Received malformed data in the host list from the master server")) << console.Text();
}

TEST_F(MasterServerTest, AnUnreadableAnswerEmptiesTheListAndStillTellsTheScripts)
{
    RakNet::DatabaseTable table = HostTable();
    table.rows.push_back(HostRow("First", "1234"));
    AnswerQueriesWith(table);
    // Cuts into the end of the only row, so the columns and most cells are still readable, yet no
    // partial host may appear.
    fake.queryAnswer.resize(fake.queryAnswer.size() - 3);
    CapturedConsole console;
    master->QueryHostList("arena");
    // The list stays empty here, so only the event can tell that the answer was handled.
    Run([&] { return Heard("host:OnMasterServerEvent:4"); });
    EXPECT_TRUE(Heard("host:OnMasterServerEvent:4"));
    EXPECT_TRUE(master->PollHostList().empty());
    EXPECT_TRUE(console.Contains("the host table cannot be read")) << console.Text();
}

TEST_F(MasterServerTest, AnIPBlockNotAMultipleOf16KeepsTheHostWithoutAddresses)
{
    RakNet::DatabaseTable table = HostTable();
    table.rows.push_back(HostRow("Odd", "1"));
    // 20 bytes are one slot of 16 and 4 left over. The whole block is rejected, not just the
    // remainder.
    table.rows[0].cells[9].bytes = std::string(20, 'x');
    AnswerQueriesWith(table);
    CapturedConsole console;
    master->QueryHostList("arena");
    Run([&] { return !master->PollHostList().empty(); });
    ASSERT_EQ(1u, master->PollHostList().size());
    EXPECT_TRUE(master->PollHostList()[0].ip.empty());
    EXPECT_TRUE(console.Contains("Malformed data inside IP information packet. Size was 20.000000")) << console.Text();
}

TEST(DatabaseMessages, TablesAndUpdatesRoundTripAndCountsPastTheEndAreRefused)
{
    RakNet::DatabaseTable table = HostTable();
    table.rows.push_back(HostRow("First", "1234"));
    RakNet::BitStream out;
    RakNet::WriteDatabaseTable(out, table);
    RakNet::BitStream in(out.GetData(), out.GetNumberOfBytesUsed());
    // Skips the message identifier, which the writer puts in and the reader expects to be gone.
    EXPECT_TRUE(in.IgnoreBits(8));
    RakNet::DatabaseTable read;
    ASSERT_TRUE(RakNet::ReadDatabaseTable(in, read));
    ASSERT_EQ(1u, read.rows.size());
    // The block has zero bytes in the middle, so it survives only if cells carry their length and
    // do not stop at a zero.
    EXPECT_EQ(table.rows[0].cells[9].bytes, read.rows[0].cells[9].bytes);
    EXPECT_EQ(25001.0, read.rows[0].cells[10].number);

    // A row count far past what the message holds.
    RakNet::BitStream lying;
    lying.WriteU8(RakNet::ID_DATABASE_QUERY_REPLY);
    // No columns, then a count of 0x7FFFFFFF rows with nothing behind it. The count has to be
    // refused rather than used to size the table.
    lying.WriteU16(0);
    lying.WriteU32(0x7FFFFFFF);
    RakNet::BitStream lyingIn(lying.GetData(), lying.GetNumberOfBytesUsed());
    EXPECT_TRUE(lyingIn.IgnoreBits(8));
    EXPECT_FALSE(RakNet::ReadDatabaseTable(lyingIn, read));

    std::vector<RakNet::DatabaseUpdateCell> cells(1);
    cells[0].column = "Port";
    cells[0].cell.present = true;
    cells[0].cell.number = 80;
    RakNet::BitStream update;
    // The true marks an update of the existing row 9; without an identifier the fake treats the
    // message as a new row and answers with a number.
    RakNet::WriteDatabaseUpdate(update, "arena", true, 9, cells);
    RakNet::BitStream updateIn(update.GetData(), update.GetNumberOfBytesUsed());
    EXPECT_TRUE(updateIn.IgnoreBits(8));
    std::string name;
    bool hasRowID = false;
    uint32_t rowID = 0;
    std::vector<RakNet::DatabaseUpdateCell> readCells;
    ASSERT_TRUE(RakNet::ReadDatabaseUpdate(updateIn, name, hasRowID, rowID, readCells));
    EXPECT_EQ("arena", name);
    EXPECT_TRUE(hasRowID);
    EXPECT_EQ(9u, rowID);
    ASSERT_EQ(1u, readCells.size());
    EXPECT_EQ(80.0, readCells[0].cell.number);
}
}

namespace master_server_tests
{
// Adds a second fake master server for the first one to redirect to. The facilitator is only an
// address to pass on and compare.
class MasterServerRedirectTest : public MasterServerTest
{
protected:
    void SetUp() override
    {
        MasterServerTest::SetUp();
        nextPort = next.Start();
        ASSERT_NE(0, nextPort);
    }
    void TearDown() override
    {
        next.peer.Shutdown(0);
        MasterServerTest::TearDown();
    }
    void Run(const std::function<bool()>& done, int timeoutMs = 3000)
    {
        // Hides the base class's Run, which knows nothing of `next`. The base calls the condition
        // before each turn, so stepping `next` inside it keeps both fakes going.
        MasterServerTest::Run([&] {
            next.Step();
            return done();
        }, timeoutMs);
    }

    FakeMasterServer next;
    uint16_t nextPort = 0;
    const RakNet::SystemAddress facilitator = LoopbackAddress(50123);
};

TEST_F(MasterServerRedirectTest, AServerMovesItsRegistrationAndFacilitatorToTheNewAddresses)
{
    master->RegisterHost("arena", "Duel", "");
    // The redirect goes to whoever sent the fake its last database message, so a row must have
    // arrived first.
    Run([&] { return master->GetRowID() != -1; });
    ASSERT_EQ(1u, fake.updates.size());
    // Puts the clock past the two-second limit between registrations.
    FakeNow() += 3;
    CapturedConsole console;
    fake.Redirect(LoopbackAddress(nextPort), facilitator);
    // The test does not register again: the interface sends the row to the new address by itself.
    Run([&] { return next.updates.size() == 1; });
    ASSERT_EQ(1u, next.updates.size());
    EXPECT_EQ("Duel", Cell(next.updates[0], "Game name"));
    EXPECT_TRUE(master->IsMasterServerAddress(LoopbackAddress(nextPort)));
    EXPECT_EQ(facilitator, host->manager->GetFacilitatorAddress());
    // The old master server's goodbye is expected, not a lost player.
    Run([] { return false; }, 150);
    EXPECT_FALSE(console.Contains("disconnected")) << console.Text();
    // The old master server must not get a second copy of the row.
    EXPECT_EQ(1u, fake.updates.size());
}

TEST_F(MasterServerRedirectTest, AQueryGoesAgainToTheNewMasterServer)
{
    host->Enter();
    // With the server stopped only the query is in play, so the redirect is tested on the query
    // peer alone.
    host->manager->Disconnect(0, true);
    // The identifier alone is the whole answer, so the query brings no hosts.
    fake.queryAnswer = {RakNet::ID_DATABASE_UNKNOWN_TABLE};
    master->QueryHostList("arena");
    // Once the fake has seen the query it knows the query peer's address, which Redirect sends to.
    Run([&] { return fake.queries.size() == 1; });
    ASSERT_EQ(1u, fake.queries.size());
    fake.Redirect(LoopbackAddress(nextPort), facilitator);
    Run([&] { return next.queries.size() == 1; });
    EXPECT_EQ(std::vector<std::string>{"arena"}, next.queries);
    EXPECT_EQ(facilitator, host->manager->GetFacilitatorAddress());
}

TEST_F(MasterServerRedirectTest, ATruncatedRedirectIsRefusedAndChangesNothing)
{
    master->RegisterHost("arena", "Duel", "");
    Run([&] { return master->GetRowID() != -1; });
    CapturedConsole console;
    // A full redirect takes 13 bytes: the identifier and two addresses of 6 bytes. These 8 hold
    // one whole address and a single byte of the second, so the first is readable but must not be
    // applied on its own.
    const unsigned char truncated[] = {201, 1, 2, 3, 4, 5, 6, 7};
    EXPECT_TRUE(fake.peer.Send(truncated, sizeof(truncated), RakNet::RELIABLE_ORDERED, 0, fake.lastSender, false));
    Run([&] { return console.Contains("Refused message 201"); });
    EXPECT_TRUE(console.Contains("truncated redirect")) << console.Text();
    EXPECT_TRUE(master->IsMasterServerAddress(LoopbackAddress(fakePort)));
    // The facilitator keeps the port it had before the message.
    EXPECT_EQ(50005, host->manager->GetFacilitatorAddress().port);
}
} // namespace master_server_tests
