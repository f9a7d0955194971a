/*
 * Drives the scripts' MasterServer class against a fake master server on loopback and checks both
 * what the fake receives and what the scripts read back. The fixture puts its own master server
 * interface and a running host in place of the player's managers, then restores them afterwards.
 * Probes start an operation from managed code, and Run steps host, interface and fake in turn
 * until the awaited result shows. Nothing moves over the network between calls to Run.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "Runtime/Networking/MasterServerInterface.h"
#include "Tests/Mono/MonoTestSupport.h"
#include "Tests/Network/FakeMasterServer.h"
#include "Tests/Network/NetworkSessionSupport.h"

namespace master_server_script_tests
{
using namespace MonoTest;
using NetworkSession::Peer;

// Scripts' MasterServer (Tests/Mono/Scripts/MasterServerChecks.cs) against
// a fake master server on loopback, with a running server to register.
class MasterServerScriptTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(LaunchPlayerWithTestScripts());
        // Both managers are saved before anything replaces them, because TearDown puts these
        // pointers back.
        previousNetwork = GetManagerFromContext(kNetworkManagerIndex);
        previousMaster = GetManagerFromContext(kMasterServerInterfaceIndex);
        master = ObjectCast<MasterServerInterface>(
            Object::CreateByClassID(ClassID_MasterServerInterface, 0, kMemBaseObject, kCreateObjectDefault));
        ASSERT_NE(nullptr, master);
        SetManagerInContext(kMasterServerInterfaceIndex, master);
        // The fake has to be started first, since the port it returns is the one the interface is
        // pointed at.
        const uint16_t port = fake.Start();
        ASSERT_NE(0, port);
        master->SetIPAddress("127.0.0.1");
        master->SetPort(port);
        host.reset(new Peer("host"));
        host->Enter();
        ASSERT_EQ(0, host->manager->InitializeServer(4, 0, false));
    }
    void TearDown() override
    {
        // The host goes first, then the saved managers return to the context, and only then is the
        // interface destroyed, so the context does not point at a deleted object.
        host.reset();
        SetManagerInContext(kNetworkManagerIndex, previousNetwork);
        SetManagerInContext(kMasterServerInterfaceIndex, previousMaster);
        DestroySingleObject(master);
        fake.peer.Shutdown(0);
    }
    // Steps the three parties on the calling thread until done holds or 3000 ms have passed.
    // Running out of time is not reported here, so callers must check the result themselves.
    void Run(const std::function<bool()>& done)
    {
        const uint64_t until = RakNet::GetTimeMS() + 3000;
        while (!done() && RakNet::GetTimeMS() < until)
        {
            host->Step();
            master->NetworkUpdate();
            fake.Step();
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    }

    GameManager* previousNetwork = nullptr;
    GameManager* previousMaster = nullptr;
    MasterServerInterface* master = nullptr;
    FakeMaster::FakeMasterServer fake;
    std::unique_ptr<Peer> host;
    CapturedConsole console;
};

TEST_F(MasterServerScriptTest, ARegistrationWithoutCommentSendsTheEmptyComment)
{
    CallStringProbe("MasterServerProbes", "Register");
    Run([&] { return !fake.updates.empty(); });
    ASSERT_EQ(1u, fake.updates.size()) << console.Text();
    bool found = false;
    for (const RakNet::DatabaseUpdateCell& cell : fake.updates[0])
    {
        if (cell.column == "Comment")
        {
            found = true;
            // An empty comment must still be sent as a present cell; checking the bytes alone
            // would not tell it from an absent value.
            EXPECT_TRUE(cell.cell.present);
            EXPECT_EQ("", cell.cell.bytes);
        }
        if (cell.column == "Game name")
        {
            EXPECT_EQ("Duel", cell.cell.bytes);
        }
    }
    EXPECT_TRUE(found);
}

TEST_F(MasterServerScriptTest, EachPollGivesNewRecordsWithTheHostsFields)
{
    RakNet::DatabaseTable table = FakeMaster::HostTable();
    table.rows.push_back(FakeMaster::HostRow("First", "1234"));
    RakNet::BitStream answer;
    RakNet::WriteDatabaseTable(answer, table);
    // The answer is stored before the request is made, so the fake already has it when the query
    // arrives during Run.
    fake.queryAnswer = FakeMaster::Bytes(answer);
    CallStringProbe("MasterServerProbes", "Request");
    Run([&] { return !master->PollHostList().empty(); });
    EXPECT_EQ("1:True:True|First,arena,True,2,9,10.0.0.5;127.0.0.1,25001,True,a comment,1234",
              CallStringProbe("MasterServerProbes", "Hosts"))
        << console.Text();
}

TEST_F(MasterServerScriptTest, SettingsReachTheInterfaceAndAScriptMadeRecordStartsEmpty)
{
    EXPECT_EQ("127.0.0.1:" + std::to_string(master->GetPort()) + ":3:True:True,True,0,False:True",
              CallStringProbe("MasterServerProbes", "Settings"));
    // The script's changes are also read from the native interface, which shows that they went
    // beyond the managed side.
    EXPECT_EQ(3, master->GetUpdateRate());
    EXPECT_TRUE(master->GetDedicatedServer());
}

TEST_F(MasterServerScriptTest, TheConnectionTestersAddressIsASettingAndATestStartsUndetermined)
{
    EXPECT_EQ("127.0.0.1:4567:Undetermined", CallStringProbe("MasterServerProbes", "TesterSettings")) << console.Text();
    EXPECT_EQ(4567, host->manager->GetConnectionTesterAddress().port);
}
}
