/*
 * Checks the life of an OffMeshLink: when its component builds, changes and removes the matching
 * link in the mesh. The component holds a reference to that link, with 0 meaning none, and the
 * tests follow it to the mesh's record to compare both sides. A rebuild comes from
 * UpdatePositions, from some setters, or from the manager's UpdateOffMeshLinks when automatic
 * updates are on. The last tests cover components that are disabled and so not registered, whose
 * links and references the manager's clean-up does not look after.
 */
#include <algorithm>
#include <cmath>

#include "Runtime/Navigation/NavMesh/NavMesh.h"
#include "Runtime/Navigation/OffMeshLink.h"
#include "Tests/Navigation/NavComponentTestSupport.h"

namespace off_mesh_link_tests
{
using NavComponentTest::GameObject;

// Its helpers give both views of a link, the component and the record in the mesh, since a setter
// may change one without the other.
class OffMeshLinkTest : public NavComponentTest::NavComponentFixture
{
protected:
    // A link component between two end objects over the floor.
    OffMeshLink* MakeLink(const Vector3f& start, const Vector3f& end)
    {
        GameObject* a = Make("start", start);
        GameObject* b = Make("end", end);
        GameObject* owner = Make("link", Vector3f::zero);
        OffMeshLink* link = Add<OffMeshLink>(*owner);
        if (link == nullptr)
            return nullptr;
        // Setting the ends only tells the component where to look. The tests call UpdatePositions
        // or switch on automatic updates to get a link.
        link->SetStartTransform(&a->GetTransform());
        link->SetEndTransform(&b->GetTransform());
        return link;
    }

    // Null when there is no mesh or when the reference names no link in it.
    const OffMeshLinkRecord* MeshRecord(const OffMeshLink& link) const
    {
        return manager->GetNavMesh() != nullptr ? manager->GetNavMesh()->offMeshLinkByRef(link.GetLinkRef()) : nullptr;
    }
};

TEST_F(OffMeshLinkTest, RebuildMakesTheLinkWithTheComponentsSettings)
{
    LoadFloor();
    OffMeshLink* link = MakeLink(Vector3f(1.0f, 0.0f, 1.0f), Vector3f(6.0f, 0.0f, 6.0f));
    ASSERT_NE(nullptr, link);
    EXPECT_EQ(0u, link->GetLinkRef()); // replacing a Transform without automatic updates rebuilds nothing
    EXPECT_FALSE(link->NeedsRebuild());
    link->UpdatePositions();
    ASSERT_NE(0u, link->GetLinkRef());
    const OffMeshLinkRecord* record = MeshRecord(*link);
    ASSERT_NE(nullptr, record);
    // The record carries the component's instance ID, which ties a link in the mesh to its owner.
    EXPECT_EQ(static_cast<uint32_t>(link->GetInstanceID()), record->userId);
    EXPECT_EQ(0.5f, link->GetLinkRadius()); // the mesh's walkable radius
    EXPECT_NEAR(1.0f, link->GetLastStartPosition().x, 1e-4f);
    EXPECT_NEAR(6.0f, link->GetLastEndPosition().z, 1e-4f);
    EXPECT_FALSE(link->GetOccupied());

    link->SetCostOverride(-3.0f);
    EXPECT_EQ(-3.0f, link->GetCostOverride());
    // The component keeps the -3 it was given, but the mesh gets -1 for a negative cost. A
    // positive cost such as 2.5 is passed on as it is.
    EXPECT_EQ(-1.0f, MeshRecord(*link)->costModifier);
    link->SetCostOverride(2.5f);
    EXPECT_EQ(2.5f, MeshRecord(*link)->costModifier);

    link->SetActivated(false);
    EXPECT_EQ(0u, MeshRecord(*link)->flags);
    link->SetActivated(true);
    // The flags hold one bit for the area: area 0 gives 1 << 0 = 1, and an inactive link has no
    // bit at all.
    EXPECT_EQ(1u, MeshRecord(*link)->flags);

    // Unloading the data removes the link; the component stays registered.
    manager->Cleanup();
    EXPECT_EQ(0u, link->GetLinkRef());
    EXPECT_EQ(1, manager->GetOffMeshLinkCount());
}

TEST_F(OffMeshLinkTest, AreaOneNeverMakesALink)
{
    LoadFloor();
    OffMeshLink* link = MakeLink(Vector3f(1.0f, 0.0f, 1.0f), Vector3f(6.0f, 0.0f, 6.0f));
    link->SetAutoUpdatePositions(true);
    link->SetArea(1);
    EXPECT_EQ(0u, link->GetLinkRef());
    // Infinity marks the ends as never placed, so they differ from the Transforms at each update
    // and the build is tried again.
    EXPECT_TRUE(std::isinf(link->GetLastStartPosition().x));
    // With automatic updates it is rebuilt, and again not made, every update.
    manager->UpdateOffMeshLinks();
    EXPECT_EQ(0u, link->GetLinkRef());
    EXPECT_TRUE(std::isinf(link->GetLastEndPosition().x));
    link->SetArea(3);
    // SetArea rebuilds at once, without waiting for the manager's update.
    EXPECT_NE(0u, link->GetLinkRef());
    EXPECT_EQ(3u, MeshRecord(*link)->area);
    EXPECT_EQ(1u << 3, MeshRecord(*link)->flags);
}

TEST_F(OffMeshLinkTest, LinkWithoutDataKeepsTheTransformsPositionsUntilRebuilt)
{
    OffMeshLink* link = MakeLink(Vector3f(1.0f, 0.0f, 1.0f), Vector3f(6.0f, 0.0f, 6.0f));
    link->UpdatePositions();
    EXPECT_EQ(0u, link->GetLinkRef());
    // The positions are remembered even though no link could be made. After the floor loads, the
    // ends therefore seem not to have moved, and the update below has no reason to rebuild.
    EXPECT_EQ(Vector3f(1.0f, 0.0f, 1.0f), link->GetLastStartPosition());
    LoadFloor();
    manager->UpdateOffMeshLinks();
    EXPECT_EQ(0u, link->GetLinkRef()); // no rebuild occasion yet
    // Moving an end beyond the link radius rebuilds with automatic updates.
    link->SetAutoUpdatePositions(true);
    // The start moves by 1, which is more than the link radius of 0.5.
    link->GetStartTransform()->SetPosition(Vector3f(2.0f, 0.0f, 1.0f));
    manager->UpdateOffMeshLinks();
    EXPECT_NE(0u, link->GetLinkRef());
    EXPECT_NEAR(2.0f, link->GetLastStartPosition().x, 1e-4f);
}

TEST_F(OffMeshLinkTest, BiDirectionalWaitsForTheNextRebuild)
{
    LoadFloor();
    OffMeshLink* link = MakeLink(Vector3f(1.0f, 0.0f, 1.0f), Vector3f(6.0f, 0.0f, 6.0f));
    link->UpdatePositions();
    ASSERT_NE(nullptr, MeshRecord(*link));
    EXPECT_EQ(1, MeshRecord(*link)->linkDirection);
    link->SetBiDirectional(false);
    // The setter changes only the component; the record keeps its old direction until
    // UpdatePositions builds the link again.
    EXPECT_EQ(1, MeshRecord(*link)->linkDirection);
    link->UpdatePositions();
    EXPECT_EQ(0, MeshRecord(*link)->linkDirection);
}

// A disabled component is not registered, yet a rebuild still makes its link.
TEST_F(OffMeshLinkTest, LinkOfADisabledComponentGoesWithTheComponent)
{
    LoadFloor();
    OffMeshLink* link = MakeLink(Vector3f(1.0f, 0.0f, 1.0f), Vector3f(6.0f, 0.0f, 6.0f));
    ASSERT_NE(nullptr, link);
    link->SetEnabled(false);
    link->UpdatePositions();
    // Copied now, because the component is destroyed before the reference is looked up in the
    // mesh.
    const PolyRef ref = link->GetLinkRef();
    ASSERT_NE(0u, ref);
    GameObject* owner = link->GetGameObjectPtr();
    // Taken off the fixture's list first, so that its clean-up does not delete the same object a
    // second time.
    made.erase(std::find(made.begin(), made.end(), owner));
    SceneTest::DeleteHierarchyNow(owner);
    EXPECT_EQ(nullptr, manager->GetNavMesh()->offMeshLinkByRef(ref));
}

// A reference kept over a clean-up may name another component's link in the next mesh.
TEST_F(OffMeshLinkTest, ReferenceFromAnEarlierMeshNeverTouchesAnotherLink)
{
    LoadFloor();
    OffMeshLink* stale = MakeLink(Vector3f(1.0f, 0.0f, 1.0f), Vector3f(6.0f, 0.0f, 6.0f));
    ASSERT_NE(nullptr, stale);
    // Disabling takes the component out of the manager, so the clean-up below does not reach it
    // and its reference stays as it was.
    stale->SetEnabled(false);
    stale->UpdatePositions();
    ASSERT_NE(0u, stale->GetLinkRef());
    manager->Cleanup();
    LoadFloor();
    OffMeshLink* other = MakeLink(Vector3f(2.0f, 0.0f, 2.0f), Vector3f(5.0f, 0.0f, 5.0f));
    other->UpdatePositions();
    ASSERT_NE(0u, other->GetLinkRef());
    ASSERT_NE(nullptr, MeshRecord(*other));

    // These calls act through the old reference. If it were followed without checking whose link
    // it names, they would change the other link, whose flags of 1 and cost of -1 must hold.
    stale->SetActivated(false);
    stale->SetCostOverride(4.0f);
    EXPECT_FALSE(stale->GetOccupied());
    ASSERT_NE(nullptr, MeshRecord(*other));
    EXPECT_EQ(1u, MeshRecord(*other)->flags);
    EXPECT_EQ(-1.0f, MeshRecord(*other)->costModifier);
    stale->UpdatePositions(); // removes its old link before making a new one
    ASSERT_NE(nullptr, MeshRecord(*other));
    EXPECT_NE(nullptr, MeshRecord(*stale));
    // Both links now exist side by side, so the rebuild added one and did not replace the other.
    EXPECT_NE(stale->GetLinkRef(), other->GetLinkRef());
}
}
