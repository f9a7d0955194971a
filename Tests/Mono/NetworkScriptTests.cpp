/*
 * Runs groups of script-side networking checks in a launched player, then counts the native bodies
 * registered for the networking classes. The test parameter names the managed method to call, and
 * that method returns its failures as text, so an empty string means success. The fixture swaps
 * its own manager into the manager table before a group runs, so script calls reach that one, and
 * puts the earlier entry back afterwards. Some groups must also leave certain messages in the
 * captured console.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "Runtime/Core/Managers/ManagerContext.h"
#include "Runtime/Mono/Interop/InternalCalls.h"
#include "Runtime/Networking/NetworkManager.h"
#include "Tests/Mono/MonoTestSupport.h"

namespace network_script_tests
{
using namespace MonoTest;

// Scripts' view of the legacy networking (Tests/Mono/Scripts/NetworkChecks.cs)
// over a network manager of the suite's own, put in the manager table.
class NetworkScriptTest : public ::testing::TestWithParam<const char*>
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(LaunchPlayerWithTestScripts());
        // Read before the table entry is overwritten below, because TearDown has to put it back.
        previous = GetManagerFromContext(kNetworkManagerIndex);
        manager = ObjectCast<NetworkManager>(
            Object::CreateByClassID(ClassID_NetworkManager, 0, kMemBaseObject, kCreateObjectDefault));
        ASSERT_NE(nullptr, manager);
        SetManagerInContext(kNetworkManagerIndex, manager);
    }

    void TearDown() override
    {
        // Restored before the destruction below, so the table does not point at a destroyed
        // manager.
        SetManagerInContext(kNetworkManagerIndex, previous);
        // TearDown also runs after a fatal failure in SetUp, when no manager may have been
        // created.
        if (manager != nullptr)
        {
            manager->Disconnect(0, true);
            DestroySingleObject(manager);
        }
    }

    GameManager* previous = nullptr;
    NetworkManager* manager = nullptr;
    CapturedConsole console;
};

TEST_P(NetworkScriptTest, ChecksHold)
{
    ScriptingInvocation invocation;
    ScriptingObjectPtr report = CallProbe("NetworkChecks", GetParam(), invocation);
    ASSERT_NE(nullptr, report) << console.Text();
    EXPECT_EQ("", ToText(report));
    if (std::string(GetParam()) == "Server")
    {
        EXPECT_TRUE(console.Contains("Groups must be between 0 and 31.")) << console.Text();
        EXPECT_TRUE(console.Contains("Player index 0 not found when setting scope in network view AllocatedID: 1"))
            << console.Text();
        // Read natively before TearDown disconnects, so the group itself has to close the server
        // it opened.
        EXPECT_EQ(NetworkManager::kDisconnected, manager->GetPeerType());
    }
    if (std::string(GetParam()) == "HostRecords")
    {
        EXPECT_TRUE(console.Contains("Empty host IP list given in Connect")) << console.Text();
    }
    if (std::string(GetParam()) == "Pings")
    {
        EXPECT_TRUE(console.Contains("No IP present in PingTime structure.")) << console.Text();
    }
}

// The group name becomes part of the test name, so it must be unique and use only letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(Groups, NetworkScriptTest, ::testing::Values("Values", "Server", "Pings", "Services", "HostRecords",
                                                                         "UnsetAddresses"),
                         [](const ::testing::TestParamInfo<const char*>& info) { return std::string(info.param); });

// Each networking class has exactly its bodies registered.
TEST(NetworkInternalCalls, EachClassHasItsBodies)
{
    ASSERT_TRUE(LaunchPlayerWithTestScripts());
    struct Expected
    {
        // The closing "::" keeps classes apart: "NetworkView::" does not match an entry of
        // NetworkViewID.
        const char* prefix;
        int count;
    };
    const Expected classes[] = {{"OrvixEngine.NetworkPlayer::", 9},
                                {"OrvixEngine.BitStream::", 11},
                                {"OrvixEngine.MasterServer::", 13},
                                {"OrvixEngine.Ping::", 5},
                                {"OrvixEngine.NetworkViewID::", 5},
                                {"OrvixEngine.NetworkMessageInfo::", 1},
                                {"OrvixEngine.NetworkView::", 12},
                                {"OrvixEngine.Network::", 58}};
    for (const Expected& c : classes)
    {
        int count = 0;
        for (const InternalCallEntry& entry : GetRegisteredInternalCalls())
            count += strncmp(entry.name, c.prefix, strlen(c.prefix)) == 0 ? 1 : 0;
        // Equality catches a missing body as well as an extra one, so adding a call means raising
        // its class's count.
        EXPECT_EQ(c.count, count) << c.prefix;
    }
}
}
