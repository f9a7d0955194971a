/*
 * Builds a terrain data object and colliders that refer to it, changes either side, and checks the
 * outcome by casting rays down into the scene and by looking at the physics shapes directly. The
 * first fixture owns the data and hands it to colliders by reference, so edits to the heightmap
 * reach a collider without further calls from the test. The tree fixture adds prototypes and
 * instances to the same data; these are written directly to its lists, so a collider that already
 * exists is disabled and enabled again to take them in. The last group needs no terrain data and
 * checks only the stored form of the collider's settings.
 */
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "Runtime/Core/Managers/Interfaces/IRaycast.h"
#include "Runtime/Core/Managers/Interfaces/ITerrainPhysics.h"
#include "Runtime/Physics3D/HeightFields/TerrainCollider.h"
#include "Runtime/Physics3D/Manager/PhysicsScripting.h"
#include "Runtime/Physics3D/Queries/PhysicsQueries.h"
#include "Runtime/Scene/Lifecycle/DestroyObject.h"
#include "Runtime/Terrain/TerrainData.h"
#include "Tests/Physics3D/PhysicsTestSupport.h"
#include "Tests/Scene/Transfer/SceneTransferSupport.h"

namespace terrain_collider_tests
{
using namespace PhysicsTest;

const float kInfinity = std::numeric_limits<float>::infinity();
// As a layer mask, -1 has all bits set, so no layer is filtered out of the rays.
const int kEveryLayer = -1;

// A 33 x 33 terrain data (64 wide, 20 high, 32 long) and a game object at
// kOrigin that collides with it.
class TerrainColliderTest : public PhysicsFixture
{
protected:
    // The physics fixture is set up before the data is made. A failed assertion in here makes the
    // test framework skip the test body but still run TearDown, which therefore copes with null
    // data.
    void SetUp() override
    {
        PhysicsFixture::SetUp();
        data = ObjectCast<TerrainData>(Object::CreateByClassID(ClassID_TerrainData, 0, kMemBaseObject, kCreateObjectDefault));
        ASSERT_NE(nullptr, data);
        // 33 samples a side make 32 cells, so with the size below a cell is 64 / 32 = 2 units
        // along x and 32 / 32 = 1 along z.
        data->GetHeightmap().SetResolution(33);
        data->GetHeightmap().SetSize(Vector3f(64, 20, 32));
    }

    // The data outlives the base fixture's tear-down. A test that destroys the data itself must
    // set the pointer to null, or it would be destroyed a second time here.
    void TearDown() override
    {
        PhysicsFixture::TearDown();
        if (data != nullptr)
            DestroySingleObject(data);
    }

    // Returns null when the component could not be added, so callers assert on the result. The
    // data is assigned after the component exists; heights, prototypes and trees that the first
    // shapes should show have to be in place before this call.
    TerrainCollider* MakeTerrain(const Vector3f& position = kOrigin)
    {
        GameObject* go = Make("Terrain", position);
        TerrainCollider* collider = Add<TerrainCollider>(*go, ClassID_TerrainCollider);
        if (collider != nullptr)
            collider->SetTerrainData(DataRef());
        return collider;
    }

    // Refers to the data by instance ID, with 0 standing for no object.
    PPtr<TerrainData> DataRef() const
    {
        PPtr<TerrainData> ref;
        ref.SetInstanceID(data != nullptr ? data->GetInstanceID() : 0);
        return ref;
    }

    // Heights as fractions of the full height, sample (x, y) from f.
    template<class F>
    void FillHeights(F f)
    {
        // Samples are stored row by row along x: sample (3, 4) lands at 4 * 33 + 3 = 135.
        std::vector<float> values(33 * 33);
        for (int y = 0; y < 33; ++y)
            for (int x = 0; x < 33; ++x)
                values[y * 33 + x] = f(x, y);
        // A failure here only leaves this helper; the calling test is marked as failed but carries
        // on.
        ASSERT_TRUE(data->GetHeightmap().SetHeights(0, 0, 33, 33, values.data(), false));
    }

    // Where a ray straight down at (x, z) meets anything; NaN for a miss.
    static float HitBelow(float x, float z, RaycastHit* out = nullptr)
    {
        // The ray starts at y 500, far above all surfaces used here, and has no length limit. A
        // miss leaves the caller's hit untouched, and its NaN result fails any EXPECT_NEAR,
        // because comparisons with NaN are false.
        RaycastHit hit;
        if (!PhysicsScripting::Raycast(Vector3f(x, 500.0f, z), Vector3f(0.0f, -1.0f, 0.0f), kInfinity, kEveryLayer, hit))
            return std::numeric_limits<float>::quiet_NaN();
        if (out != nullptr)
            *out = hit;
        return hit.point.y;
    }

    // Differs on all three axes, so an offset that is lost or applied to the wrong axis shows up
    // in the hits.
    static const Vector3f kOrigin;
    TerrainData* data = nullptr;
};

// With the default size the terrain covers x 100 to 164 and z -20 to 12, with heights from y 5 to
// 25.
const Vector3f TerrainColliderTest::kOrigin(100.0f, 5.0f, -20.0f);

TEST_F(TerrainColliderTest, ARayFromAboveHitsTheFlatTerrainAtItsScaledHeight)
{
    // The full height is 32766 stored steps. Choosing a whole number of steps keeps rounding out
    // of the expected value: 12345 * 20 / 32766 is about 7.535, so the surface lies at about y
    // 12.535.
    const int16_t stored = 12345;
    FillHeights([&](int, int) { return stored / 32766.0f; });
    // Checks that the fraction was stored as exactly the intended step; otherwise the height
    // expected below would be wrong from the start.
    ASSERT_EQ(stored, data->GetHeightmap().GetRawHeight(3, 4));
    TerrainCollider* collider = MakeTerrain();
    ASSERT_NE(nullptr, collider);
    ASSERT_NE(nullptr, collider->GetShape());
    const float expected = kOrigin.y + stored * 20.0f / 32766.0f;
    struct Point
    {
        // One point is half a unit inside the near corner, one in the interior, one half a unit
        // inside the far corner.
        float x, z;
    } points[] = {{100.5f, -19.5f}, {130.25f, -7.75f}, {163.5f, 11.5f}};
    for (const Point& p : points)
    {
        RaycastHit hit;
        EXPECT_NEAR(expected, HitBelow(p.x, p.z, &hit), 1e-3f) << p.x << " " << p.z;
        EXPECT_EQ(collider, hit.collider);
        // The texture coordinate is the hit's share of the terrain's extent. For (130.25, -7.75)
        // that is 30.25 / 64 = 0.4727 and 12.25 / 32 = 0.3828.
        const Vector2f uv = CalculateRaycastTexCoord(hit.collider, hit.uv, hit.point, static_cast<int>(hit.faceID), 0);
        EXPECT_NEAR((p.x - kOrigin.x) / 64.0f, uv.x, 1e-5f);
        EXPECT_NEAR((p.z - kOrigin.z) / 32.0f, uv.y, 1e-5f);
    }
    EXPECT_FLOAT_EQ(1.0f / 64.0f, collider->GetInvTerrainSize().x);
    EXPECT_FLOAT_EQ(1.0f / 20.0f, collider->GetInvTerrainSize().y);
    EXPECT_FLOAT_EQ(1.0f / 32.0f, collider->GetInvTerrainSize().z);
    // Outside the terrain's rectangle there is nothing.
    EXPECT_TRUE(std::isnan(HitBelow(99.5f, -10.0f)));
    // Here x is well inside, so the miss is due to z alone, half a unit past the far edge at 12.
    // The check before it does the same for x, half a unit short of 100.
    EXPECT_TRUE(std::isnan(HitBelow(120.0f, 12.5f)));
}

TEST_F(TerrainColliderTest, HitsOnHillyTerrainFollowTheInterpolatedHeight)
{
    // Rows along x and columns along z must not be swapped: x and z differ in size and shape.
    FillHeights([](int x, int y) { return 0.5f + 0.4f * std::sin(x * 0.3f) * std::cos(y * 0.17f) + x / 200.0f; });
    // The heights are written before the collider is made, so this covers the first build of the
    // shape rather than an update.
    ASSERT_NE(nullptr, MakeTerrain());
    const Heightmap& map = data->GetHeightmap();
    // A cell spans 2 x 1 world units and 20 / 32766 per stored step; the
    // surface's triangles and the renderer's bilinear height differ by a few cm.
    for (float u = 0.03f; u < 1.0f; u += 0.091f)
    {
        for (float v = 0.05f; v < 1.0f; v += 0.127f)
        {
            // u and v are fractions of the extent: u 0.5 and v 0.5 would be the world point x 132,
            // z -4.
            const float x = kOrigin.x + u * 64.0f, z = kOrigin.z + v * 32.0f;
            EXPECT_NEAR(kOrigin.y + map.GetInterpolatedHeight(u, v), HitBelow(x, z), 0.15f) << u << " " << v;
        }
    }
    // At the samples themselves both agree exactly.
    for (int x = 0; x < 33; x += 7)
        for (int y = 0; y < 33; y += 5)
            EXPECT_NEAR(kOrigin.y + map.GetHeight(x, y), HitBelow(kOrigin.x + x * 2.0f, kOrigin.z + y * 1.0f), 2e-3f) << x << " " << y;
}

TEST_F(TerrainColliderTest, EditingHeightsOrSizeRebuildsTheShape)
{
    FillHeights([](int, int) { return 0.25f; });
    TerrainCollider* collider = MakeTerrain();
    ASSERT_NE(nullptr, collider);
    // A quarter of the 20 unit height is 5, on top of the origin's 5.
    EXPECT_NEAR(kOrigin.y + 5.0f, HitBelow(120.0f, -10.0f), 1e-3f);

    // A bump in one block: only the hit under it changes.
    std::vector<float> bump(3 * 3, 0.75f);
    // Writes samples 9 to 11 on both axes, which is x 18 to 22 and z 9 to 11 from the terrain's
    // corner.
    ASSERT_TRUE(data->GetHeightmap().SetHeights(9, 9, 3, 3, bump.data(), false));
    // Offset (20, 10) is sample (10, 10), the middle of the bump: 0.75 * 20 = 15. The next line
    // looks at sample (20, 10), outside the block, which keeps its height of 5.
    EXPECT_NEAR(kOrigin.y + 15.0f, HitBelow(kOrigin.x + 20.0f, kOrigin.z + 10.0f), 1e-3f);
    EXPECT_NEAR(kOrigin.y + 5.0f, HitBelow(kOrigin.x + 40.0f, kOrigin.z + 10.0f), 1e-3f);
    ASSERT_NE(nullptr, collider->GetShape());

    // A taller, wider terrain: heights and extent scale with it.
    data->GetHeightmap().SetSize(Vector3f(128, 40, 32));
    // Cells are now 4 units wide, so offset 120 is sample 30, a place beyond the former width of
    // 64. Row 2 avoids the bump, and the height doubles with the scale: 0.25 * 40 = 10.
    EXPECT_NEAR(kOrigin.y + 10.0f, HitBelow(kOrigin.x + 120.0f, kOrigin.z + 2.0f), 1e-3f);
    EXPECT_FLOAT_EQ(1.0f / 128.0f, collider->GetInvTerrainSize().x);
}

TEST_F(TerrainColliderTest, ABodyDroppedOnTheTerrainComesToRestOnItsSurface)
{
    FillHeights([](int, int) { return 0.125f; });
    ASSERT_NE(nullptr, MakeTerrain());
    // The crate starts 12.5 units above the surface, over the terrain's interior, so it cannot
    // slip past an edge.
    GameObject* crate = Make("Crate", Vector3f(130.0f, 20.0f, -5.0f));
    ASSERT_NE(nullptr, AddBox(*crate));
    Rigidbody* body = AddBody(*crate);
    ASSERT_NE(nullptr, body);
    // The crate needs enough steps both to fall and to settle, since the velocity is checked as
    // well as the position.
    Step(300);
    // 5 + 0.125 * 20 = 7.5. The box's centre rests half its height above that, at about 8.
    const float surface = kOrigin.y + 0.125f * 20.0f;
    EXPECT_NEAR(surface + 0.5f, body->GetPosition().y, 0.05f);
    EXPECT_LT(Magnitude(body->GetVelocity()), 0.05f);
}

// A height field on a moving body cannot take part in the simulation: it
// only answers queries until the body turns kinematic.
TEST_F(TerrainColliderTest, OnANonKinematicBodyTheTerrainOnlyAnswersQueries)
{
    FillHeights([](int, int) { return 0.25f; });
    TerrainCollider* collider = MakeTerrain();
    ASSERT_NE(nullptr, collider);
    // The body joins an object whose collider already has a shape, so the shape has to move over
    // to the body's actor.
    Rigidbody* body = AddBody(*collider->GetGameObjectPtr());
    ASSERT_NE(nullptr, body);
    // The cases run in order on the same body. The last one returns to the first state to show
    // that simulation is switched off again, not just on.
    struct Case
    {
        const char* name;
        bool kinematic;
        bool simulated;
    } cases[] = {{"non-kinematic", false, false}, {"kinematic", true, true}, {"non-kinematic again", false, false}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        body->SetIsKinematic(c.kinematic);
        // The shape is fetched anew for each case, because a pointer from before the switch might
        // no longer be the collider's shape.
        const physx::PxShape* shape = collider->GetShape();
        ASSERT_NE(nullptr, shape);
        EXPECT_EQ(physx::PxGeometryType::eHEIGHTFIELD, shape->getGeometryType());
        EXPECT_EQ(physx::PxActorType::eRIGID_DYNAMIC, shape->getActor()->getType());
        // PhysX does not support height fields as simulation shapes on dynamic actors unless they
        // are kinematic, so this flag has to follow the body's state while the query flag below
        // stays set.
        EXPECT_EQ(c.simulated, bool(shape->getFlags() & physx::PxShapeFlag::eSIMULATION_SHAPE));
        EXPECT_TRUE(shape->getFlags() & physx::PxShapeFlag::eSCENE_QUERY_SHAPE);
        EXPECT_NEAR(kOrigin.y + 5.0f, HitBelow(120.0f, -10.0f), 1e-3f);
    }
}

TEST_F(TerrainColliderTest, OnlyTheGameObjectsPositionPlacesTheSurface)
{
    // A ramp along x that climbs the full 20 units over the width of 64, so a height tells how far
    // along x the ray landed.
    FillHeights([](int x, int) { return x / 32.0f; });
    TerrainCollider* collider = MakeTerrain();
    ASSERT_NE(nullptr, collider);
    Transform& transform = *collider->GetTransformPtr();
    // The quaternion holds the half angle: sin and cos of 22.5 degrees.
    transform.SetRotation(Quaternionf(0.0f, 0.3826834f, 0.0f, 0.9238795f)); // 45 degrees about y
    transform.SetLocalScale(Vector3f(3.0f, 3.0f, 3.0f));
    // Still axis-aligned at its own size: a quarter along x is a quarter of the height.
    EXPECT_NEAR(kOrigin.y + 5.0f, HitBelow(kOrigin.x + 16.0f, kOrigin.z + 1.0f), 1e-2f);
    // Moving the transform is enough; the test does not assign the data again or toggle the
    // collider.
    transform.SetPosition(Vector3f(0.0f, 0.0f, 0.0f));
    EXPECT_NEAR(5.0f, HitBelow(16.0f, 1.0f), 1e-2f);
    // This spot was hit before the move. The terrain now covers x 0 to 64, which x 116 lies
    // outside of.
    EXPECT_TRUE(std::isnan(HitBelow(kOrigin.x + 16.0f, kOrigin.z + 1.0f)));
    // Texture coordinates follow the moved terrain too.
    RaycastHit hit;
    // The point is 48 of 64 along x and 8 of 32 along z, hence 0.75 and 0.25 below. Only the
    // filled-in hit matters here, not the returned height.
    HitBelow(48.0f, 8.0f, &hit);
    const Vector2f uv = CalculateRaycastTexCoord(hit.collider, hit.uv, hit.point, static_cast<int>(hit.faceID), 0);
    EXPECT_NEAR(0.75f, uv.x, 1e-5f);
    EXPECT_NEAR(0.25f, uv.y, 1e-5f);
}

TEST_F(TerrainColliderTest, ATerrainColliderIsNeverATrigger)
{
    TerrainCollider* collider = MakeTerrain();
    ASSERT_NE(nullptr, collider);
    // Capturing has to begin before the call that logs.
    CapturedConsole console;
    collider->SetIsTrigger(true);
    EXPECT_EQ(1, console.Count("TerrainColliders can no longer act as triggers since Orvix 5.0"));
    EXPECT_FALSE(collider->GetIsTrigger());
    // No heights were filled in, so the surface lies flat at the origin's height.
    EXPECT_NEAR(kOrigin.y, HitBelow(120.0f, -10.0f), 1e-3f) << "still solid to queries";
}

TEST_F(TerrainColliderTest, ShapeFollowsTheDataReference)
{
    TerrainCollider* collider = MakeTerrain();
    ASSERT_NE(nullptr, collider);
    // Kept only to compare addresses after the same reference is assigned again.
    physx::PxShape* shape = collider->GetShape();
    ASSERT_NE(nullptr, shape);
    collider->SetTerrainData(DataRef());
    EXPECT_EQ(shape, collider->GetShape()) << "the same data does not rebuild";
    // An empty reference takes the shape away at once, so rays pass through where the ground was.
    collider->SetTerrainData(PPtr<TerrainData>());
    EXPECT_EQ(nullptr, collider->GetShape());
    EXPECT_TRUE(std::isnan(HitBelow(120.0f, -10.0f)));
    // Without data, height edits have nothing to tell it.
    FillHeights([](int, int) { return 0.5f; });
    EXPECT_EQ(nullptr, collider->GetShape());
    // The heights written while no data was assigned are picked up now: 0.5 * 20 = 10.
    collider->SetTerrainData(DataRef());
    EXPECT_NEAR(kOrigin.y + 10.0f, HitBelow(120.0f, -10.0f), 1e-3f);
    // Disabled: no shape, and edits leave it so.
    collider->SetEnabled(false);
    FillHeights([](int, int) { return 0.25f; });
    EXPECT_EQ(nullptr, collider->GetShape());
    // Enabling builds from the data as it is now, so the edit made while disabled appears: 0.25 *
    // 20 = 5.
    collider->SetEnabled(true);
    EXPECT_NEAR(kOrigin.y + 5.0f, HitBelow(120.0f, -10.0f), 1e-3f);
}

TEST_F(TerrainColliderTest, ATerrainOfNoHeightHasNoShape)
{
    // With no height to scale by, the collider exists but builds no shape.
    data->GetHeightmap().SetSize(Vector3f(64, 0, 32));
    TerrainCollider* collider = MakeTerrain();
    ASSERT_NE(nullptr, collider);
    EXPECT_EQ(nullptr, collider->GetShape());
    data->GetHeightmap().SetSize(Vector3f(64, 10, 32));
    // A collider without a shape does not hear of size changes, so a valid height alone brings
    // nothing back. It takes the disable and enable below to build one.
    EXPECT_EQ(nullptr, collider->GetShape()) << "not linked without a shape";
    collider->SetEnabled(false);
    collider->SetEnabled(true);
    EXPECT_NE(nullptr, collider->GetShape());
}

TEST_F(TerrainColliderTest, DestroyingTheDataDropsTheShapeOfItsUsers)
{
    TerrainCollider* collider = MakeTerrain();
    ASSERT_NE(nullptr, collider);
    // Registers the collider's game object as a user of the data by hand, before the data is
    // destroyed.
    ASSERT_TRUE(data->AddUser(collider->GetGameObjectPtr()));
    ASSERT_NE(nullptr, collider->GetShape());
    DestroySingleObject(data);
    // The object is gone, and TearDown would otherwise destroy it again.
    data = nullptr;
    EXPECT_EQ(nullptr, collider->GetShape());
    EXPECT_TRUE(std::isnan(HitBelow(120.0f, -10.0f)));
    // The reference still exists in the collider but no longer resolves to an object.
    EXPECT_EQ(nullptr, collider->GetTerrainData());
}

TEST_F(TerrainColliderTest, DestroyingTheColliderStopsHeightNotices)
{
    TerrainCollider* collider = MakeTerrain();
    ASSERT_NE(nullptr, collider);
    // Taken before the destruction, since the collider can't be asked for its game object
    // afterwards.
    GameObject* go = collider->GetGameObjectPtr();
    DestroyObjectWithChecks(collider);
    // The heightmap must not call into the destroyed collider.
    FillHeights([](int, int) { return 0.5f; });
    EXPECT_TRUE(std::isnan(HitBelow(120.0f, -10.0f)));
    EXPECT_EQ(nullptr, go->QueryComponentByType(ClassID_TerrainCollider));
}

TEST_F(TerrainColliderTest, TheTerrainPhysicsModuleAddsACollider)
{
    ASSERT_TRUE(GetTerrainPhysicsModuleSlot().IsInstalled());
    FillHeights([](int, int) { return 0.5f; });
    GameObject* go = Make("Made", kOrigin);
    // The module both adds the component and assigns the data, which the lookups below check
    // separately.
    GetTerrainPhysicsModuleSlot().Get().CreateTerrainCollider(*go, data);
    TerrainCollider* collider = ObjectCast<TerrainCollider>(go->QueryComponentByType(ClassID_TerrainCollider));
    ASSERT_NE(nullptr, collider);
    EXPECT_EQ(data, collider->GetTerrainData());
    EXPECT_NEAR(kOrigin.y + 10.0f, HitBelow(120.0f, -10.0f), 1e-3f);
}
}

namespace terrain_tree_collider_tests
{
using namespace PhysicsTest;
using terrain_collider_tests::TerrainColliderTest;

TEST(TerrainTreeCells, AboutSixtyFourTreesShareACell)
{
    // The side is the smallest whose square, times 64, holds all the trees. 256 trees still fit 2
    // x 2 cells (4 * 64), and 257 need 3 x 3. No trees means no grid.
    struct Case
    {
        int trees, side;
    } cases[] = {{0, 0}, {1, 1}, {64, 1}, {65, 2}, {256, 2}, {257, 3}, {6400, 10}, {6401, 11}};
    for (const Case& c : cases)
        EXPECT_EQ(c.side, TerrainCollider::GetTreeCellGridSizeFor(c.trees)) << c.trees;
}

// Terrain data with tree prototypes whose prefabs lie far below the terrain.
class TerrainTreeColliderTest : public TerrainColliderTest
{
protected:
    // Each call appends one prototype, so the first prefab has index 0, the next 1. The prefab is
    // a live object in the scene with colliders of its own; its depth keeps them from being hit
    // before the terrain.
    GameObject* Prefab(const char* name)
    {
        GameObject* prefab = Make(name, Vector3f(0.0f, -1000.0f, 0.0f));
        PPtr<GameObject> ref;
        ref.SetInstanceID(prefab->GetInstanceID());
        TreePrototype prototype;
        prototype.prefab = ref;
        data->GetTreeDatabase().m_TreePrototypes.push_back(prototype);
        return prefab;
    }

    // x and z are fractions of the terrain's extent: (0.5, 0.25) stands at offset (32, 8). The
    // list is written directly, so a collider that is already built does not change until it is
    // rebuilt.
    void AddTree(float x, float z, int prototype, float width = 1.0f, float height = 1.0f)
    {
        TreeInstance tree;
        tree.position = Vector3f(x, 0.0f, z);
        tree.widthScale = width;
        tree.heightScale = height;
        tree.index = prototype;
        data->GetTreeDatabase().m_TreeInstances.push_back(tree);
    }

    // Counts over all cells and allows for null entries, which add nothing.
    static int ShapeCount(const TerrainCollider& collider)
    {
        int count = 0;
        for (physx::PxRigidStatic* cell : collider.GetTreeCells())
            count += cell != nullptr ? static_cast<int>(cell->getNbShapes()) : 0;
        return count;
    }
};

TEST_F(TerrainTreeColliderTest, AScaledTreeGetsItsPrefabBoxScaledAndPlacedOnTheTerrain)
{
    GameObject* prefab = Prefab("Tree");
    BoxCollider* trunk = AddBox(*prefab, Vector3f(1.0f, 4.0f, 0.5f));
    ASSERT_NE(nullptr, trunk);
    trunk->SetCenter(Vector3f(0.0f, 2.0f, 0.0f));
    // Width 2 applies to x and z, height 3 to y. The half extents (0.5, 2, 0.25) become (1, 6,
    // 0.5), and the centre rises from 2 to 6.
    AddTree(0.5f, 0.25f, 0, 2.0f, 3.0f);
    TerrainCollider* collider = MakeTerrain();
    ASSERT_NE(nullptr, collider);
    EXPECT_EQ(1, collider->GetTreeCellGridSize());
    ASSERT_EQ(1u, collider->GetTreeCells().size());
    physx::PxRigidStatic* cell = collider->GetTreeCells()[0];
    ASSERT_NE(nullptr, cell);
    ASSERT_EQ(1u, cell->getNbShapes());
    physx::PxShape* shape = nullptr;
    // Fetches the one shape into a buffer of one, which is why the count is asserted first.
    cell->getShapes(&shape, 1);
    physx::PxBoxGeometry box;
    ASSERT_TRUE(shape->getBoxGeometry(box));
    EXPECT_FLOAT_EQ(2.0f * 0.5f, box.halfExtents.x);
    EXPECT_FLOAT_EQ(3.0f * 2.0f, box.halfExtents.y);
    EXPECT_FLOAT_EQ(2.0f * 0.25f, box.halfExtents.z);
    // The box's centre scales with the tree's height; the tree stands at (32, 0, 8) in the terrain.
    const float top = kOrigin.y + 2.0f * 3.0f + 6.0f;
    RaycastHit hit;
    EXPECT_NEAR(top, HitBelow(kOrigin.x + 32.0f, kOrigin.z + 8.0f, &hit), 1e-3f);
    EXPECT_EQ(collider, hit.collider) << "tree shapes answer as the terrain collider";
    // The scaled trunk spans offsets 31 to 33 along x, so offset 34 meets the bare ground.
    EXPECT_NEAR(kOrigin.y, HitBelow(kOrigin.x + 34.0f, kOrigin.z + 8.0f), 1e-3f) << "beside the trunk";
    // Moving the terrain carries the trees.
    collider->GetTransformPtr()->SetPosition(Vector3f(0.0f, 0.0f, 0.0f));
    // The same top without the origin's 5: centre 6 plus half height 6.
    EXPECT_NEAR(12.0f, HitBelow(32.0f, 8.0f), 1e-3f);
}

TEST_F(TerrainTreeColliderTest, TreesAreGroupedIntoASquareGridOfCells)
{
    GameObject* prefab = Prefab("Tree");
    ASSERT_NE(nullptr, AddBox(*prefab));
    // Spreads the trees evenly in eight rows of eight; tree 10 stands at (0.26, 0.135). 64 is the
    // largest count that still makes a single cell.
    for (int i = 0; i < 64; ++i)
        AddTree((i % 8) / 8.0f + 0.01f, (i / 8) / 8.0f + 0.01f, 0);
    TerrainCollider* collider = MakeTerrain();
    ASSERT_NE(nullptr, collider);
    EXPECT_EQ(1, collider->GetTreeCellGridSize());
    EXPECT_EQ(64, ShapeCount(*collider));

    // One more: 2 x 2 cells. Trees on or past the far edges land in border cells.
    AddTree(1.0f, 1.0f, 0);
    // Scaled to a 2 x 2 grid this tree would be at column 2.4 and row -0.6, outside the valid 0 to
    // 1 on both axes. It must still be counted.
    AddTree(1.2f, -0.3f, 0);
    collider->SetEnabled(false);
    collider->SetEnabled(true);
    EXPECT_EQ(2, collider->GetTreeCellGridSize());
    ASSERT_EQ(4u, collider->GetTreeCells().size());
    // The total is the proof that neither of the two border trees was dropped.
    EXPECT_EQ(66, ShapeCount(*collider));
    for (physx::PxRigidStatic* cell : collider->GetTreeCells())
        EXPECT_NE(nullptr, cell);
    // A height edit rebuilds the trees too; without the data they go.
    FillHeights([](int, int) { return 0.1f; });
    EXPECT_EQ(66, ShapeCount(*collider));
    collider->SetTerrainData(PPtr<TerrainData>());
    EXPECT_EQ(0u, collider->GetTreeCells().size());
}

TEST_F(TerrainTreeColliderTest, OnlyActiveEnabledPrimitivesOnThePrefabMakeShapes)
{
    GameObject* prefab = Prefab("Tree");
    // A mesh collider is not supported on trees, so it is skipped with a message instead of making
    // a shape.
    ASSERT_NE(nullptr, Add<Collider>(*prefab, ClassID_MeshCollider));
    GameObject* child = Make("Hidden", Vector3f(0.0f, -1000.0f, 0.0f), &prefab->GetTransform());
    ASSERT_NE(nullptr, AddBox(*child));
    child->SetActive(false);
    // Here the object is active and only its collider is disabled, the counterpart to the inactive
    // child above.
    BoxCollider* off = AddBox(*Make("Off", Vector3f(0.0f, -1000.0f, 0.0f), &prefab->GetTransform()));
    ASSERT_NE(nullptr, off);
    off->SetEnabled(false);
    AddTree(0.5f, 0.5f, 0);
    // The message is logged while the shapes are built, so capturing starts before the terrain is
    // made.
    CapturedConsole console;
    TerrainCollider* collider = MakeTerrain();
    ASSERT_NE(nullptr, collider);
    EXPECT_EQ(1, console.Count("TerrainCollider: MeshCollider is not supported on terrain at the moment.")) << console.Text();
    EXPECT_EQ(0u, collider->GetTreeCells().size()) << "no supported collider: no cells";
    EXPECT_NE(nullptr, collider->GetShape()) << "the ground stays";

    // A sphere on a child counts, with the child's offset from the root.
    GameObject* crown = Make("Crown", Vector3f(0.0f, -995.0f, 0.0f), &prefab->GetTransform());
    ASSERT_NE(nullptr, Add<SphereCollider>(*crown, ClassID_SphereCollider));
    // The prefab changed after the build, so the collider is toggled to read it again. The mesh
    // collider and the two switched-off boxes still add nothing.
    collider->SetEnabled(false);
    collider->SetEnabled(true);
    EXPECT_EQ(1, ShapeCount(*collider));
    // The crown is at -995 and its root at -1000, an offset of 5. The sphere's radius of 0.5 puts
    // its top 5.5 above the ground.
    EXPECT_NEAR(kOrigin.y + 5.5f, HitBelow(kOrigin.x + 32.0f, kOrigin.z + 16.0f), 1e-3f);
}

TEST_F(TerrainTreeColliderTest, TreesNamingMissingPrototypesAreSkipped)
{
    GameObject* prefab = Prefab("Tree");
    ASSERT_NE(nullptr, AddBox(*prefab));
    AddTree(0.2f, 0.2f, 0);
    // Only prototype 0 exists: index 5 is past the end of the list and -1 before its start.
    AddTree(0.4f, 0.4f, 5);
    AddTree(0.6f, 0.6f, -1);
    TerrainCollider* collider = MakeTerrain();
    ASSERT_NE(nullptr, collider);
    EXPECT_EQ(1, ShapeCount(*collider));
}
}

namespace terrain_collider_transfer_tests
{
using namespace PhysicsTest;

// The tree-collider switch under its former name, as older files store it.
struct OldTerrainCollider
{
    // The opposite of the collider's default, so a value that was not read can be told from one
    // that was.
    bool create = false;
    static const char* GetTypeString() { return "TerrainCollider"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(create, "m_CreateTreeColliders");
    }
};

class TerrainColliderTransferTest : public PhysicsFixture
{
protected:
    // Makes a collider without terrain data, as these tests look only at stored settings.
    TerrainCollider* NewCollider(const char* name)
    {
        GameObject* go = Make(name);
        return Add<TerrainCollider>(*go, ClassID_TerrainCollider);
    }
};

TEST_F(TerrainColliderTransferTest, StoresNoTriggerFlagAndItsOwnFieldsAfterTheColliders)
{
    TerrainCollider* collider = NewCollider("stored");
    ASSERT_NE(nullptr, collider);
    TypeTree tree;
    GenerateTypeTree(*collider, tree, 0);
    EXPECT_TRUE(tree.Root().FindByPath("m_IsTrigger").IsNull());
    EXPECT_FALSE(tree.Root().FindByPath("m_Material").IsNull());
    EXPECT_FALSE(tree.Root().FindByPath("m_Enabled").IsNull());
    // Children in stored order: the collider's, then the terrain's own two.
    std::vector<std::string> names;
    // Only the direct children are walked, so the names inside nested references do not get into
    // the list.
    for (TypeTreeIterator child = tree.Root().Children(); !child.IsNull(); child = child.Next())
        names.push_back(child.Name());
    ASSERT_GE(names.size(), 2u);
    EXPECT_EQ("m_TerrainData", names[names.size() - 2]);
    EXPECT_EQ("m_EnableTreeColliders", names.back());
    // Game object and material references (4 + 8 bytes each), the enabled
    // flag aligned to 4, the data reference, the switch.
    dynamic_array<uint8_t> bytes;
    ASSERT_TRUE(WriteObjectToVector(*collider, bytes, 0));
    // The parts start at 0, 12, 24, 28 and 40: two references of 12 bytes, one flag byte padded to
    // 4, a third reference, then a single byte for the switch.
    ASSERT_EQ(41u, bytes.size());
    EXPECT_EQ(1, bytes[40]) << "tree colliders on by default";
}

TEST_F(TerrainColliderTransferTest, TheFormerSwitchNameIsReadAndEverythingRoundTrips)
{
    TerrainCollider* collider = NewCollider("old");
    ASSERT_NE(nullptr, collider);
    EXPECT_TRUE(collider->GetEnableTreeColliders());
    OldTerrainCollider old;
    TypeTree tree;
    GenerateValueTree(old, tree);
    const dynamic_array<uint8_t> bytes = WriteSequential(old, 0);
    // The bytes hold just the one old field, and the type tree tells the reader which field it is.
    SceneTransferTest::ReadObjectGuided(*collider, tree, bytes, 0);
    EXPECT_FALSE(collider->GetEnableTreeColliders());

    size_t count;
    const SceneTransferTest::RoundTripCase* cases = SceneTransferTest::AllRoundTripCases(count);
    for (size_t i = 0; i < count; ++i)
    {
        // A fresh copy starts with the switch on, so a false value can only have come through the
        // transfer.
        TerrainCollider* copy = NewCollider("copy");
        ASSERT_NE(nullptr, copy);
        SceneTransferTest::CopyThrough(*collider, *copy, cases[i]);
        EXPECT_FALSE(copy->GetEnableTreeColliders()) << cases[i].label;
        EXPECT_FALSE(copy->GetIsTrigger()) << cases[i].label;
    }
}
}
