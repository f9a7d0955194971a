/*
 * Runs script-side checks of the navigation classes over a small walled tile, and counts the
 * native bodies registered for those classes. The fixture builds the tile in memory, stores it in
 * a NavMeshData object and loads that into the manager before a probe runs. A probe answers with
 * text: an empty report means its checks held, anything else describes the failure. The count test
 * launches the player but loads no mesh.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>

#include "Runtime/Mono/Interop/InternalCalls.h"
#include "Runtime/Navigation/NavMeshData.h"
#include "Runtime/Navigation/NavMeshManager.h"
#include "Tests/Mono/MonoTestSupport.h"
#include "Tests/Navigation/NavMeshTestSupport.h"

namespace navigation_script_tests
{
using namespace MonoTest;

// Navigation as scripts see it (Tests/Mono/Scripts/NavigationChecks.cs), over
// one 8 x 8 tile from (96, 96) to (104, 104) whose walls leave a zigzag:
// rows 1 and 5 open only at x 0, row 3 only at x 7.
class NavigationScriptTest : public ::testing::TestWithParam<const char*>
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(LaunchPlayerWithTestScripts());
        manager = GetNavMeshManager();
        ASSERT_NE(nullptr, manager);
        data = ObjectCast<NavMeshData>(
            Object::CreateByClassID(ClassID_NavMeshData, 0, kMemBaseObject, kCreateObjectDefault));
        ASSERT_NE(nullptr, data);
        data->SetNavMeshParams(NavMeshTest::DefaultParams(8.0f));
        std::set<int> walls;
        // A cell's index is x + row * 8. Row 1 blocks 9 to 15 and row 5 blocks 41 to 47, so cells
        // 8 and 40 stay open.
        for (int x = 1; x < 8; ++x)
        {
            walls.insert(x + 1 * 8);
            walls.insert(x + 5 * 8);
        }
        // Row 3 blocks 24 to 30 and leaves 31 open, at the opposite end from the other gaps.
        for (int x = 0; x < 7; ++x)
            walls.insert(x + 3 * 8);
        // Tile (12, 12) with a side of 8 starts at 12 * 8 = 96 on both axes. The side must agree
        // with the one given to DefaultParams.
        const NavMeshTest::TileBlob blob = NavMeshTest::MakeGridTile(12, 12, 8.0f, 8, walls);
        NavMeshTileData tile;
        tile.m_MeshData.assign(blob.data(), blob.data() + blob.size());
        data->GetNavMeshTiles().push_back(tile);
        ASSERT_NE(0, manager->LoadData(*data));
    }

    void TearDown() override
    {
        // GoogleTest runs TearDown even after a failed assertion in SetUp, so data can still be
        // null here.
        if (data != nullptr)
            DestroySingleObject(data);
    }

    NavMeshManager* manager = nullptr;
    NavMeshData* data = nullptr;
    CapturedConsole console;
};

TEST_P(NavigationScriptTest, ChecksHold)
{
    ScriptingInvocation invocation;
    ScriptingObjectPtr report = CallProbe("NavigationChecks", GetParam(), invocation);
    ASSERT_NE(nullptr, report) << console.Text();
    EXPECT_EQ("", ToText(report));
}

INSTANTIATE_TEST_SUITE_P(Groups, NavigationScriptTest,
                         ::testing::Values("Records", "Paths", "Agent", "Obstacle", "Link"),
                         [](const ::testing::TestParamInfo<const char*>& info) { return std::string(info.param); });
}

namespace navigation_internal_call_tests
{
// Every navigation class has exactly its bodies registered, under its full managed name.
TEST(NavigationInternalCalls, EachClassHasItsBodies)
{
    ASSERT_TRUE(MonoTest::LaunchPlayerWithTestScripts());
    struct Expected
    {
        const char* prefix;
        int count;
    } classes[] = {{"OrvixEngine.NavMeshAgent::", 68},    {"OrvixEngine.NavMesh::", 18},
                   {"OrvixEngine.NavMeshObstacle::", 21}, {"OrvixEngine.NavMeshPath::", 6},
                   {"OrvixEngine.OffMeshLinkData::", 1},  {"OrvixEngine.OffMeshLink::", 18}};
    int total = 0;
    for (const Expected& c : classes)
    {
        int count = 0;
        // The "::" that ends the prefix keeps NavMesh from also counting the entries of
        // NavMeshAgent or NavMeshPath.
        for (const InternalCallEntry& entry : GetRegisteredInternalCalls())
            count += strncmp(entry.name, c.prefix, strlen(c.prefix)) == 0 ? 1 : 0;
        EXPECT_EQ(c.count, count) << c.prefix;
        total += count;
    }
    EXPECT_EQ(132, total);
}
}
