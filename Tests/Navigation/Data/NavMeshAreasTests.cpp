/*
 * Checks the area table of NavMeshAreas: name and cost lookups, indices out of range, and what
 * reading stored data does to it. The fixture creates the objects by class ID, resets them to the
 * default table unless told otherwise, and destroys them after the test. Two small stand-alone
 * types write bytes under the same type name, so the real class can be fed a short list or none at
 * all. Console output is captured wherever a message, or its absence, is part of the behaviour.
 */
#include <string>

#include "Runtime/Navigation/NavMeshAreas.h"
#include "Tests/Common/CapturedConsole.h"
#include "Tests/Core/Objects/ObjectTestSupport.h"
#include "Tests/Scene/Transfer/SceneTransferSupport.h"

namespace nav_mesh_areas_tests
{
using namespace SceneTransferTest;

// The table as an older or damaged file holds it: fewer entries, an obsolete name.
struct StoredAreas
{
    std::vector<NavMeshAreaData> areas;

    static const char* GetTypeString() { return "NavMeshAreas"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        // The field name has to match the real class, which is also what the type tree test below
        // looks for, along with the 0x800 flag.
        transfer.Transfer(areas, "areas", 0x800);
    }
};

// A table stored without its list.
struct NoAreas
{
    int other = 5;
    static const char* GetTypeString() { return "NavMeshAreas"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer) { transfer.Transfer(other, "m_Other"); }
};

class NavMeshAreasTest : public ::testing::Test
{
protected:
    // Has to run before Make, which creates its objects by class ID.
    void SetUp() override { EnsureClassesRegistered(); }
    void TearDown() override
    {
        for (Object* o : made)
            DestroySingleObject(o);
    }

    // Pass false for an object that is about to be read into, so that it does not get the default
    // table from Reset first. The object is recorded before it is returned, so a failed assertion
    // in a test does not leak it.
    NavMeshAreas* Make(bool reset = true)
    {
        NavMeshAreas* areas = ObjectCast<NavMeshAreas>(Object::CreateByClassID(ClassID_NavMeshAreas, 0, kMemBaseObject, kCreateObjectDefault));
        if (areas == nullptr)
            return nullptr;
        made.push_back(areas);
        if (reset)
            areas->Reset();
        return areas;
    }

    std::vector<Object*> made;
};

TEST_F(NavMeshAreasTest, DefaultTableAnswersNameLookups)
{
    NavMeshAreas* areas = Make();
    ASSERT_NE(nullptr, areas);
    // Names are matched with their case, so "walkable" is not found. An unknown name gives -1 and
    // no message.
    struct Case
    {
        const char* name;
        int area;
    } cases[] = {{"Walkable", 0}, {"Not Walkable", 1}, {"Jump", 2}, {"walkable", -1}, {"", 3}, {"Swim", -1}};
    for (const Case& c : cases)
    {
        CapturedConsole console;
        EXPECT_EQ(c.area, areas->GetAreaFromName(EngineString(c.name))) << c.name;
        EXPECT_EQ("", console.Text()) << c.name;
    }
    EXPECT_EQ(2.0f, areas->GetAreaCost(2));
    EXPECT_EQ(1.0f, areas->GetAreaCost(31));
}

TEST_F(NavMeshAreasTest, ObsoleteDefaultNameWarnsAndGivesAreaZero)
{
    NavMeshAreas* areas = Make();
    CapturedConsole console;
    // The old name still resolves, to the area now called "Walkable", so callers keep working and
    // only get a warning.
    EXPECT_EQ(0, areas->GetAreaFromName(EngineString("Default")));
    EXPECT_EQ(1, console.Count("The area name 'Default' is obsolete, please use 'Walkable' instead."));
}

TEST_F(NavMeshAreasTest, IndicesBeyondTheTableAreReportedAndChangeNothing)
{
    NavMeshAreas* areas = Make();
    CapturedConsole console;
    areas->SetAreaCost(32, 9.0f);
    // As an unsigned value -1 is the largest index, so it lies beyond the table just like 32. The
    // read gives a cost of 0.
    EXPECT_EQ(0.0f, areas->GetAreaCost(static_cast<unsigned int>(-1)));
    // One message comes from the refused write and one from the refused read.
    EXPECT_EQ(2, console.Count("Index out of bounds"));
    areas->SetAreaCost(2, 3.5f);
    EXPECT_EQ(3.5f, areas->GetAreaCost(2));
    // Shows that the write to 32 did not land in another entry: all but area 2 still have the
    // default cost of 1.
    for (unsigned int i = 0; i < 32; ++i)
    {
        if (i != 2)
        {
            EXPECT_EQ(1.0f, areas->GetAreaCost(i)) << i;
        }
    }
}

TEST_F(NavMeshAreasTest, RoundTripsUnderEveryTransferKind)
{
    size_t count = 0;
    const RoundTripCase* cases = AllRoundTripCases(count);
    for (size_t i = 0; i < count; ++i)
    {
        NavMeshAreas* source = Make();
        // A cost that differs from the default, so a destination that was not read into cannot
        // pass.
        source->SetAreaCost(5, 4.25f);
        NavMeshAreas* destination = Make(false);
        CopyThrough(*source, *destination, cases[i]);
        EXPECT_EQ(4.25f, destination->GetAreaCost(5)) << cases[i].label;
        EXPECT_EQ(2, destination->GetAreaFromName(EngineString("Jump"))) << cases[i].label;
        EXPECT_EQ(EngineString("Not Walkable"), destination->GetAreaName(1)) << cases[i].label;
    }
}

TEST_F(NavMeshAreasTest, TypeTreeNamesTheAreaList)
{
    NavMeshAreas* areas = Make();
    TypeTree tree;
    GenerateTypeTree(*areas, tree, 0);
    TypeTreeIterator list = tree.Root().FindByPath("areas");
    ASSERT_FALSE(list.IsNull());
    EXPECT_STREQ("vector", list.Type());
    EXPECT_NE(0u, list.GetNode().m_MetaFlag & 0x800u);
    EXPECT_FALSE(tree.Root().FindByPath("areas.Array.data.name").IsNull());
    EXPECT_FALSE(tree.Root().FindByPath("areas.Array.data.cost").IsNull());
    EXPECT_EQ(2, tree.Root().GetNode().m_Version);
}

TEST_F(NavMeshAreasTest, StoredObsoleteNameIsRenamedAndShortListsLeaveTheRest)
{
    StoredAreas stored;
    NavMeshAreaData first;
    first.name = "Default";
    first.cost = 1.5f;
    NavMeshAreaData second;
    second.name = "Road";
    second.cost = 0.5f;
    stored.areas = {first, second};
    const dynamic_array<uint8_t> bytes = WriteSequential(stored, 0);

    NavMeshAreas* areas = Make();
    // Entry 2 lies past the two stored ones, and the unusual cost shows whether the read resets
    // it.
    areas->SetAreaCost(2, 7.0f);
    ASSERT_TRUE(ReadObjectFromVector(*areas, bytes, 0));
    // The old name is replaced while reading, but the stored cost of 1.5 is kept with it.
    EXPECT_EQ(EngineString("Walkable"), areas->GetAreaName(0));
    EXPECT_EQ(1.5f, areas->GetAreaCost(0));
    EXPECT_EQ(1, areas->GetAreaFromName(EngineString("Road")));
    // Entries the file did not hold stay as they were.
    EXPECT_EQ(EngineString("Jump"), areas->GetAreaName(2));
    EXPECT_EQ(7.0f, areas->GetAreaCost(2));
    CapturedConsole console;
    EXPECT_EQ(0, areas->GetAreaFromName(EngineString("Default")));
}

TEST_F(NavMeshAreasTest, GuidedReadWithoutTheListKeepsTheTable)
{
    NoAreas stored;
    TypeTree tree;
    GenerateValueTree(stored, tree);
    const dynamic_array<uint8_t> bytes = WriteSequential(stored, 0);
    NavMeshAreas* areas = Make();
    areas->SetAreaCost(4, 6.0f);
    // The stored type tree has no "areas" field to match, so the read must leave the table alone,
    // including the cost of 6 set above.
    ReadObjectGuided(*areas, tree, bytes, 0);
    EXPECT_EQ(6.0f, areas->GetAreaCost(4));
    EXPECT_EQ(EngineString("Walkable"), areas->GetAreaName(0));
}
}
