/*
 * Checks the 2D colliders by reading back the Box2D fixtures they build, and their stored values
 * where a setter, a load or a fit to renderer bounds may change them. The tests make game objects
 * through the shared fixture, change a collider or its transform, then look at shape count, error
 * state, vertices or fixture pointers. Most colliders here have no rigidbody, so their fixtures
 * sit on the shared ground body and the expected vertices are world positions. Settings and
 * manager state is shared within a test, so steps that change it are often undone before the next
 * check.
 */
#include <box2d/b2_body.h>
#include <box2d/b2_circle_shape.h>
#include <box2d/b2_fixture.h>
#include <box2d/b2_polygon_shape.h>
#include <cmath>
#include <limits>
#include <vector>

#include "Runtime/Physics2D/Colliders/EdgeCollider2D.h"
#include "Runtime/Physics2D/Contacts/ContactFilter2D.h"
#include "Runtime/Physics2D/Materials/PhysicsMaterial2D.h"
#include "Tests/Physics2D/Physics2DTestSupport.h"
#include "Tests/Scene/Transfer/SceneTransferSupport.h"

namespace collider2d_tests
{
using namespace Physics2DTest;

const float kPiInTest = 3.14159265f;

// Takes degrees for readability and hands radians to the physics helper: 90 becomes 90 *
// 3.14159265 / 180, about 1.5708.
Quaternionf RotationZDegrees(float degrees)
{
    return Physics2DRotationZ(degrees * kPiInTest / 180.0f);
}

// The cast is unchecked, so the collider must have at least one shape and its first one must be a
// polygon. The vertices are relative to the body that holds the fixture. They are copied out, so
// the result stays usable after the collider rebuilds and its old shape is gone.
std::vector<Vector2f> PolygonVertices(const Collider2D& collider)
{
    std::vector<Vector2f> out;
    const b2PolygonShape* shape = static_cast<const b2PolygonShape*>(collider.GetFixture(0)->GetShape());
    for (int i = 0; i < shape->m_count; ++i)
        out.push_back(Vector2f(shape->m_vertices[i].x, shape->m_vertices[i].y));
    return out;
}

// Searches by position rather than index, because Box2D builds a hull and may store the corners in
// another order than they were given. Each axis may differ by just under 1e-4, which absorbs
// rounding from rotation and scale.
bool HasVertexNear(const std::vector<Vector2f>& vertices, const Vector2f& p)
{
    for (const Vector2f& v : vertices)
    {
        if (std::fabs(v.x - p.x) < 1e-4f && std::fabs(v.y - p.y) < 1e-4f)
            return true;
    }
    return false;
}

// A box written by an older version: the offset under its former name.
struct Version1Box
{
    Vector2f size = Vector2f(2.0f, 3.0f);
    Vector2f center = Vector2f(1.0f, 2.0f);
    // Carries the type name of the current box, so the bytes written from this struct stand for
    // that collider when they are read back.
    static const char* GetTypeString() { return "BoxCollider2D"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        // The version belongs to the written data. Together with the name m_Center it lets the
        // reader recognise the former layout and move the value into the offset.
        transfer.SetVersion(1);
        transfer.Transfer(size, "m_Size");
        transfer.Transfer(center, "m_Center");
    }
};

class Collider2DTest : public Physics2DFixture
{
protected:
    void TearDown() override
    {
        // The list needs no clearing, since the test framework constructs a new fixture object for
        // each test.
        for (PhysicsMaterial2D* material : materials)
            DestroySingleObject(material);
        Physics2DFixture::TearDown();
    }

    // The fixture keeps the material and destroys it in TearDown, so a test must not destroy it as
    // well.
    PhysicsMaterial2D* NewMaterial(float friction, float bounciness)
    {
        PhysicsMaterial2D* material = PhysicsMaterial2D::Create("Surface");
        material->SetFriction(friction);
        material->SetBounciness(bounciness);
        materials.push_back(material);
        return material;
    }

    std::vector<PhysicsMaterial2D*> materials;
};

TEST_F(Collider2DTest, ABoxWithoutABodyIsBuiltInWorldSpaceOnTheGroundBody)
{
    GameObject* go = Make("Crate", Vector3f(10.0f, 0.0f, 0.0f));
    go->GetTransform().SetRotation(RotationZDegrees(90.0f));
    go->GetTransform().SetLocalScale(Vector3f(2.0f, 1.0f, 1.0f));
    BoxCollider2D* box = AddBox(*go);
    ASSERT_NE(nullptr, box);
    ASSERT_EQ(1, box->GetShapeCount());
    EXPECT_EQ(GetPhysics2DGroundBody(), box->GetFixtureBody());
    EXPECT_EQ(nullptr, box->GetAttachedRigidbody());
    const b2Fixture* fixture = box->GetFixture(0);
    // The lookup also works backwards, from a Box2D fixture to its collider. The const_cast is
    // there because FromFixture takes a non-const pointer.
    EXPECT_EQ(box, Collider2D::FromFixture(const_cast<b2Fixture*>(fixture)));
    EXPECT_FALSE(fixture->IsSensor());
    EXPECT_FLOAT_EQ(1.0f, fixture->GetDensity());
    // Width 2 along x turned 90 degrees: 1 wide and 2 high around (10, 0).
    const std::vector<Vector2f> vertices = PolygonVertices(*box);
    ASSERT_EQ(4u, vertices.size());
    // Traced for one corner: local (0.5, 0.5) scales to (1, 0.5), turns to (-0.5, 1) and moves by
    // (10, 0) to (9.5, 1).
    for (const Vector2f& corner : {Vector2f(9.5f, -1.0f), Vector2f(10.5f, -1.0f), Vector2f(10.5f, 1.0f), Vector2f(9.5f, 1.0f)})
        EXPECT_TRUE(HasVertexNear(vertices, corner)) << corner.x << ", " << corner.y;
    // For a polygon, m_radius is the skin around the shape. It has to come from the project's
    // settings rather than stay at Box2D's own constant.
    EXPECT_FLOAT_EQ(settings->GetMinPenetrationForPenalty(), fixture->GetShape()->m_radius);
}

TEST_F(Collider2DTest, FixturesTakeTheMaterialTheDefaultMaterialOrTheBuiltInValues)
{
    GameObject* go = Make("Floor");
    BoxCollider2D* box = AddBox(*go);
    ASSERT_NE(nullptr, box);
    // With neither an own nor a default material, the built-in friction of 0.4 and bounciness of 0
    // apply.
    EXPECT_FLOAT_EQ(0.4f, box->GetFixture(0)->GetFriction());
    EXPECT_FLOAT_EQ(0.0f, box->GetFixture(0)->GetRestitution());

    settings->SetDefaultMaterial(NewMaterial(0.9f, 0.2f));
    // The offset itself is irrelevant here. Changing it forces a rebuild, so the fixture read next
    // is one created after the default material was set.
    box->SetOffset(Vector2f(1.0f, 0.0f));
    EXPECT_FLOAT_EQ(0.9f, box->GetFixture(0)->GetFriction());
    EXPECT_FLOAT_EQ(0.2f, box->GetFixture(0)->GetRestitution());

    PhysicsMaterial2D* own = NewMaterial(0.1f, 0.7f);
    box->SetMaterial(own);
    EXPECT_FLOAT_EQ(0.9f, box->GetFixture(0)->GetFriction()) << "a new material waits for the next rebuild";
    // Switching the trigger flag rebuilds the fixture, which now picks up the waiting material.
    // The default with friction 0.9 is still set, so reading 0.1 shows that the collider's own
    // material wins.
    box->SetIsTrigger(true);
    EXPECT_FLOAT_EQ(0.1f, box->GetFixture(0)->GetFriction());
    EXPECT_FLOAT_EQ(0.7f, box->GetFixture(0)->GetRestitution());
    EXPECT_TRUE(box->GetFixture(0)->IsSensor());
    // Clears the default because TearDown destroys the material it refers to.
    settings->SetDefaultMaterial(PPtr<PhysicsMaterial2D>());
}

TEST_F(Collider2DTest, BoxSizesThatWeldTogetherLeaveNoShapeAndAnError)
{
    // Corners that lie too close are merged, and a box needs more than two distinct ones. The
    // cases bracket the cutoff: 0.04 wide fails, 0.06 wide builds.
    struct Case
    {
        const char* name;
        Vector2f size;
        int shapes;
        int error;
    } cases[] = {
        {"zero", Vector2f(0.0f, 0.0f), 0, kCollider2DNoShapes},
        {"0.04 wide", Vector2f(0.04f, 1.0f), 0, kCollider2DNoShapes},
        {"0.06 wide", Vector2f(0.06f, 1.0f), 1, kCollider2DNoError},
        {"unit", Vector2f(1.0f, 1.0f), 1, kCollider2DNoError},
    };
    GameObject* go = Make("Sliver");
    BoxCollider2D* box = AddBox(*go, Vector2f(3.0f, 3.0f));
    ASSERT_NE(nullptr, box);
    // The same box goes through the cases in order, so the third one also shows that a valid size
    // brings the shape back and clears the error left by the second.
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        box->SetSize(c.size);
        EXPECT_EQ(c.shapes, box->GetShapeCount());
        EXPECT_EQ(c.error, box->GetErrorState());
    }
    // Zero is never stored: each axis is raised to 1e-4. The zero case above therefore fails
    // through merged corners, not through a size of exactly zero.
    box->SetSize(Vector2f(0.0f, 0.0f));
    EXPECT_FLOAT_EQ(1e-4f, box->GetSize().x);
    EXPECT_FLOAT_EQ(1e-4f, box->GetSize().y);
}

TEST_F(Collider2DTest, ASmallBoxFarFromTheOriginIsBuilt)
{
    // Near 10000 neighbouring floats are about 0.001 apart, still fine enough for edges of 0.1. An
    // area taken from absolute coordinates would multiply values to about 3e7, where floats are 2
    // apart, and lose the box's 0.01 entirely.
    BoxCollider2D* box = AddBox(*Make("Pebble", Vector3f(10000.0f, -3000.0f, 0.0f)), Vector2f(0.1f, 0.1f));
    ASSERT_NE(nullptr, box);
    EXPECT_EQ(1, box->GetShapeCount());
    EXPECT_EQ(kCollider2DNoError, box->GetErrorState());
}

TEST_F(Collider2DTest, AMirroredBoxIsStillValid)
{
    GameObject* go = Make("Mirror", Vector3f(1.0f, 0.0f, 0.0f));
    // A negative scale on one axis reverses the winding of the corners, while Box2D needs polygons
    // counter-clockwise. The box still has to span x from 0 to 2 around its centre at 1.
    go->GetTransform().SetLocalScale(Vector3f(-1.0f, 1.0f, 1.0f));
    BoxCollider2D* box = AddBox(*go, Vector2f(2.0f, 1.0f));
    ASSERT_NE(nullptr, box);
    ASSERT_EQ(1, box->GetShapeCount());
    EXPECT_TRUE(HasVertexNear(PolygonVertices(*box), Vector2f(0.0f, 0.5f)));
    EXPECT_TRUE(HasVertexNear(PolygonVertices(*box), Vector2f(2.0f, -0.5f)));
}

TEST_F(Collider2DTest, PolygonPreCheckFollowsBox2DsRules)
{
    // The points go straight to the check, with no collider involved. Box2D accepts three to eight
    // vertices. The welded corner lies 0.01 from its neighbour, leaving two distinct points, and
    // the inner point of the square is merely dropped from the hull. The thin triangle is valid
    // with an area of about 0.0005, although its coordinates are near 1000.
    struct Case
    {
        const char* name;
        std::vector<Vector2f> points;
        bool valid;
    } cases[] = {
        {"triangle", {Vector2f(0, 0), Vector2f(1, 0), Vector2f(0, 1)}, true},
        {"two points", {Vector2f(0, 0), Vector2f(1, 0)}, false},
        {"nine points", std::vector<Vector2f>(9, Vector2f(0, 0)), false},
        {"welded corner", {Vector2f(0, 0), Vector2f(0.01f, 0.0f), Vector2f(0, 1)}, false},
        {"collinear", {Vector2f(0, 0), Vector2f(1, 0), Vector2f(2, 0)}, false},
        {"square with inner point", {Vector2f(0, 0), Vector2f(1, 0), Vector2f(1, 1), Vector2f(0, 1), Vector2f(0.5f, 0.5f)}, true},
        {"tiny area", {Vector2f(0, 0), Vector2f(1000, 0), Vector2f(0, 1e-10f)}, false},
        {"small box far out",
         {Vector2f(9999.95f, -3000.05f), Vector2f(10000.05f, -3000.05f), Vector2f(10000.05f, -2999.95f), Vector2f(9999.95f, -2999.95f)},
         true},
        {"thin triangle far out", {Vector2f(1000, 1000), Vector2f(1001, 1000), Vector2f(1002, 1000.001f)}, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.valid, IsValidPolygonShape(c.points.data(), static_cast<int>(c.points.size())));
    }
}

TEST_F(Collider2DTest, ACircleTakesTheLargerWorldScaleAxisWithoutSign)
{
    GameObject* go = Make("Ball", Vector3f(2.0f, 3.0f, 0.0f));
    go->GetTransform().SetLocalScale(Vector3f(2.0f, -3.0f, 1.0f));
    CircleCollider2D* circle = AddCircle(*go, 0.5f);
    ASSERT_NE(nullptr, circle);
    ASSERT_EQ(1, circle->GetShapeCount());
    const b2CircleShape* shape = static_cast<const b2CircleShape*>(circle->GetFixture(0)->GetShape());
    // The scales are 2 and -3, so the larger magnitude is 3 and the radius becomes 0.5 * 3 = 1.5.
    EXPECT_FLOAT_EQ(1.5f, shape->m_radius);
    EXPECT_FLOAT_EQ(2.0f, shape->m_p.x);
    EXPECT_FLOAT_EQ(3.0f, shape->m_p.y);

    // Kept for comparing addresses only: the same pointer after a setter means that no rebuild
    // took place. It must not be dereferenced once a rebuild may have happened.
    const b2Fixture* before = circle->GetFixture(0);
    circle->SetRadius(0.5000005f);
    EXPECT_EQ(before, circle->GetFixture(0)) << "changes within 1e-6 are ignored";
    // The tiny change must not be stored either. 0.5000005 is about eight float steps above 0.5,
    // beyond the four that this comparison tolerates.
    EXPECT_FLOAT_EQ(0.5f, circle->GetRadius());
    struct Case
    {
        float given;
        float stored;
    } cases[] = {{0.0f, 1e-4f}, {2e6f, 1e6f}, {0.25f, 0.25f}};
    // The stored radius is held between 1e-4 and 1e6: 0 is raised to 1e-4, 2e6 is cut to 1e6, and
    // 0.25 passes unchanged.
    for (const Case& c : cases)
    {
        circle->SetRadius(c.given);
        EXPECT_FLOAT_EQ(c.stored, circle->GetRadius()) << c.given;
    }
}

TEST_F(Collider2DTest, ADisabledCircleKeepsItsNewRadiusAndBuildsWithItWhenEnabled)
{
    GameObject* go = Make("Ball");
    CircleCollider2D* circle = AddCircle(*go, 0.5f);
    ASSERT_NE(nullptr, circle);
    circle->SetEnabled(false);
    EXPECT_EQ(0, circle->GetShapeCount());
    // The setter stores the value but must not build a fixture while the collider is disabled.
    // Enabling it later uses the stored 2.0.
    circle->SetRadius(2.0f);
    EXPECT_EQ(0, circle->GetShapeCount());
    circle->SetEnabled(true);
    ASSERT_EQ(1, circle->GetShapeCount());
    EXPECT_FLOAT_EQ(2.0f, circle->GetFixture(0)->GetShape()->m_radius);

    // Deactivating the game object removes the fixtures just as disabling the collider does, and
    // activating it builds them again.
    go->SetActive(false);
    EXPECT_EQ(0, circle->GetShapeCount());
    go->SetActive(true);
    EXPECT_EQ(1, circle->GetShapeCount());
}

TEST_F(Collider2DTest, TinyOffsetChangesLeaveTheFixturesAlone)
{
    GameObject* go = Make("Crate");
    BoxCollider2D* box = AddBox(*go);
    ASSERT_NE(nullptr, box);
    const b2Fixture* before = box->GetFixture(0);
    box->SetOffset(Vector2f(1e-6f, 0.0f));
    EXPECT_EQ(before, box->GetFixture(0));
    // The small value is dropped, not stored for a later rebuild, so the offset is still exactly
    // zero.
    EXPECT_EQ(0.0f, box->GetOffset().x);
    box->SetOffset(Vector2f(0.5f, 0.0f));
    // The offset of 0.5 plus the half width of 0.5 puts the right edge at x = 1.
    EXPECT_TRUE(HasVertexNear(PolygonVertices(*box), Vector2f(1.0f, 0.5f)));
}

TEST_F(Collider2DTest, MovingTheTransformRebuildsUnlessThePhysicsWritesIt)
{
    GameObject* go = Make("Crate");
    BoxCollider2D* box = AddBox(*go);
    ASSERT_NE(nullptr, box);
    go->GetTransform().SetPosition(Vector3f(5.0f, 0.0f, 0.0f));
    EXPECT_TRUE(HasVertexNear(PolygonVertices(*box), Vector2f(5.5f, 0.5f)));

    // Stands in for the simulation writing a pose. With messages off, the move to x = 7 does not
    // reach the collider, and switching them back on does not replay it, so the corner stays at 5
    // + 0.5.
    manager->SetTransformMessageEnabled(false);
    go->GetTransform().SetPosition(Vector3f(7.0f, 0.0f, 0.0f));
    manager->SetTransformMessageEnabled(true);
    EXPECT_TRUE(HasVertexNear(PolygonVertices(*box), Vector2f(5.5f, 0.5f))) << "writes from the physics rebuild nothing";
}

// The collapsed box builds nothing; scaled back, its placement maps to the
// identity again: on its own rigidbody's object, or on the ground at the origin.
TEST_F(Collider2DTest, ABoxScaledFlatAndBackIsBuiltAgain)
{
    GameObject* carried = Make("Carried", Vector3f(3.0f, 4.0f, 0.0f));
    AddBody(*carried);
    GameObject* grounded = Make("Grounded");
    for (GameObject* go : {carried, grounded})
    {
        SCOPED_TRACE(go->GetName());
        BoxCollider2D* box = AddBox(*go);
        ASSERT_NE(nullptr, box);
        ASSERT_EQ(1, box->GetShapeCount());
        // The width drops to 0.01, below the merging distance, so the rebuild leaves no shape.
        go->GetTransform().SetLocalScale(Vector3f(0.01f, 1.0f, 1.0f));
        EXPECT_EQ(0, box->GetShapeCount());
        EXPECT_EQ(kCollider2DNoShapes, box->GetErrorState());
        // The placement now equals the one of the first build. If a rebuild were skipped because
        // the placement looks unchanged, the box would stay without a shape, so the failed build
        // in between has to count.
        go->GetTransform().SetLocalScale(Vector3f(1.0f, 1.0f, 1.0f));
        EXPECT_EQ(1, box->GetShapeCount());
        EXPECT_EQ(kCollider2DNoError, box->GetErrorState());
    }
}

TEST_F(Collider2DTest, BoundsLeaveOutThePolygonSkin)
{
    GameObject* go = Make("Crate", Vector3f(3.0f, 4.0f, 5.0f));
    BoxCollider2D* box = AddBox(*go, Vector2f(2.0f, 1.0f));
    ASSERT_NE(nullptr, box);
    // Box2D's own polygon bounds include the skin radius. Here the extents must be the plain half
    // sizes, 1 and 0.5, with the depth taken from the transform's z and no thickness.
    const AABB bounds = box->GetBounds();
    EXPECT_NEAR(3.0f, bounds.GetCenter().x, 1e-5f);
    EXPECT_NEAR(4.0f, bounds.GetCenter().y, 1e-5f);
    EXPECT_FLOAT_EQ(5.0f, bounds.GetCenter().z);
    EXPECT_NEAR(1.0f, bounds.GetExtent().x, 1e-5f);
    EXPECT_NEAR(0.5f, bounds.GetExtent().y, 1e-5f);
    EXPECT_FLOAT_EQ(0.0f, bounds.GetExtent().z);

    // Without fixtures there is nothing to measure, so the bounds shrink to a point at the
    // object's position.
    box->SetEnabled(false);
    EXPECT_EQ(AABB(Vector3f(3.0f, 4.0f, 5.0f), Vector3f::zero), box->GetBounds());
}

TEST_F(Collider2DTest, PointTestsHitInsideTheShapesOnly)
{
    GameObject* go = Make("Ball", Vector3f(1.0f, 1.0f, 0.0f));
    CircleCollider2D* circle = AddCircle(*go, 1.0f);
    ASSERT_NE(nullptr, circle);
    // This point is about 0.71 from the centre, inside the radius of 1. The next one is 1.5 away
    // and misses.
    EXPECT_TRUE(circle->OverlapPoint(Vector2f(1.5f, 1.5f)));
    EXPECT_FALSE(circle->OverlapPoint(Vector2f(2.5f, 1.0f)));
    go->SetActive(false);
    // Even the centre misses now, because an inactive collider has no fixtures to test against.
    EXPECT_FALSE(circle->OverlapPoint(Vector2f(1.0f, 1.0f)));
    go->SetActive(true);
}

TEST_F(Collider2DTest, LoadingOldOrDamagedDataGivesSaneShapes)
{
    GameObject* go = Make("Crate");
    BoxCollider2D* box = AddBox(*go);
    ASSERT_NE(nullptr, box);
    Version1Box old;
    // The tree describes the old layout and guides the reader through the bytes, so fields are
    // matched by the tree and not by the current class's order.
    TypeTree tree;
    GenerateValueTree(old, tree);
    const dynamic_array<uint8_t> bytes = WriteSequential(old, 0);
    SceneTransferTest::ReadObjectGuided(*box, tree, bytes, 0);
    EXPECT_EQ(Vector2f(1.0f, 2.0f), box->GetOffset());
    EXPECT_EQ(Vector2f(2.0f, 3.0f), box->GetSize());

    // Non-finite values stand for damaged data. The infinite offset has to read back as zero
    // straight after loading.
    old.center = Vector2f(std::numeric_limits<float>::infinity(), 0.0f);
    old.size = Vector2f(std::numeric_limits<float>::quiet_NaN(), 1.0f);
    GenerateValueTree(old, tree);
    SceneTransferTest::ReadObjectGuided(*box, tree, WriteSequential(old, 0), 0);
    EXPECT_EQ(Vector2f(0.0f, 0.0f), box->GetOffset());
    // The size is compared only after this call, by which point the NaN width must have been
    // replaced and the box be 1 by 1.
    box->CheckConsistency();
    EXPECT_EQ(Vector2f(1.0f, 1.0f), box->GetSize());
}

TEST_F(Collider2DTest, CollidersRoundTripInEveryForm)
{
    GameObject* go = Make("Crate");
    BoxCollider2D* box = AddBox(*go, Vector2f(2.0f, 0.5f));
    CircleCollider2D* circle = AddCircle(*go, 0.75f);
    ASSERT_NE(nullptr, box);
    ASSERT_NE(nullptr, circle);
    // The source gets values that differ from a new collider's, so a field that is not transferred
    // shows up in the copy.
    box->SetOffset(Vector2f(0.25f, -1.0f));
    box->SetIsTrigger(true);
    box->SetUsedByEffector(true);
    size_t count;
    const SceneTransferTest::RoundTripCase* cases = SceneTransferTest::AllRoundTripCases(count);
    for (size_t i = 0; i < count; ++i)
    {
        // Each form gets its own copy, so values left by an earlier form cannot hide a failed
        // transfer.
        GameObject* other = Make("Copy");
        BoxCollider2D* boxCopy = AddBox(*other);
        CircleCollider2D* circleCopy = AddCircle(*other);
        ASSERT_NE(nullptr, boxCopy);
        SceneTransferTest::CopyThrough(*box, *boxCopy, cases[i]);
        SceneTransferTest::CopyThrough(*circle, *circleCopy, cases[i]);
        EXPECT_EQ(Vector2f(2.0f, 0.5f), boxCopy->GetSize()) << cases[i].label;
        EXPECT_EQ(Vector2f(0.25f, -1.0f), boxCopy->GetOffset()) << cases[i].label;
        EXPECT_TRUE(boxCopy->GetIsTrigger()) << cases[i].label;
        EXPECT_TRUE(boxCopy->GetUsedByEffector()) << cases[i].label;
        EXPECT_FLOAT_EQ(0.75f, circleCopy->GetRadius()) << cases[i].label;
    }
}

TEST_F(Collider2DTest, ThePairFilterAppliesLayersIgnoredPairsAndDisabledColliders)
{
    GameObject* a = Make("A");
    GameObject* b = Make("B");
    BoxCollider2D* boxA = AddBox(*a);
    BoxCollider2D* boxB = AddBox(*b);
    ASSERT_NE(nullptr, boxA);
    ASSERT_NE(nullptr, boxB);
    boxA->SetIsTrigger(true); // two static fixtures meet only through a trigger
    // The filter is called directly, so the checks need no simulation step and no touching
    // contact.
    ContactFilter2D filter;
    EXPECT_TRUE(filter.ShouldCollide(boxA->GetFixture(0), boxB->GetFixture(0)));

    a->SetLayer(3);
    b->SetLayer(7);
    settings->IgnoreLayerCollision(3, 7, true);
    EXPECT_FALSE(filter.ShouldCollide(boxA->GetFixture(0), boxB->GetFixture(0)));
    // The layer rule has to be lifted first. Otherwise the false result expected from the ignored
    // pair would prove nothing.
    settings->IgnoreLayerCollision(3, 7, false);

    manager->IgnoreCollision(boxA, boxB, true);
    // The pair has no order: it is set as A and B, and here it is queried and filtered as B and A.
    // It is also cleared in reverse further down.
    EXPECT_TRUE(manager->GetIgnoreCollision(boxB, boxA));
    EXPECT_FALSE(filter.ShouldCollide(boxB->GetFixture(0), boxA->GetFixture(0)));
    // Pairing a collider with itself or with null must record nothing, and the queries for such
    // pairs answer false.
    manager->IgnoreCollision(boxA, boxA, true);
    manager->IgnoreCollision(boxA, nullptr, true);
    EXPECT_FALSE(manager->GetIgnoreCollision(boxA, boxA));
    EXPECT_FALSE(manager->GetIgnoreCollision(nullptr, boxA));
    manager->IgnoreCollision(boxB, boxA, false);
    EXPECT_TRUE(filter.ShouldCollide(boxA->GetFixture(0), boxB->GetFixture(0)));

    manager->IgnoreCollision(boxA, boxB, true);
    a->SetActive(false);
    EXPECT_FALSE(manager->GetIgnoreCollision(boxA, boxB)) << "deactivation forgets the collider's pairs";
    a->SetActive(true);
}

TEST_F(Collider2DTest, CollidersOutliveAWorldThatWasDestroyedFirst)
{
    GameObject* go = Make("Crate");
    BoxCollider2D* box = AddBox(*go);
    ASSERT_NE(nullptr, box);
    ASSERT_EQ(1, box->GetShapeCount());
    DestroyPhysics2DWorld();
    box->SetEnabled(false); // its fixtures went with the world: nothing left to destroy
    EXPECT_EQ(0, box->GetShapeCount());
    // The world comes first, then the settings run their load step for it, and only then is the
    // box enabled, so its fixture is built in a world that is already set up.
    CreatePhysics2DWorld();
    settings->OnCreatedOrLoaded(kAwakeDefault);
    box->SetEnabled(true);
    ASSERT_EQ(1, box->GetShapeCount());
    // The ground body is asked for again because the earlier one went away with its world.
    EXPECT_EQ(GetPhysics2DGroundBody(), box->GetFixtureBody());
}
TEST_F(Collider2DTest, NewCollidersFitTheirRenderersBounds)
{
    FixedRendererBounds renderers;
    // Declared after the renderers object, so it is destroyed first, while the object it installed
    // still exists.
    ScopedServiceOverride<RendererServices> installed(GetRendererServicesSlot(), renderers);
    // Extents are half sizes. The wide renderer, centred at (1, 2) with extent (3, 0.5), gives a
    // box of 6 by 1, a radius of 3 from the larger extent, and an edge from 1 - 3 = -2 to 1 + 3 =
    // 4 at y = 2. Depth plays no part, as the tall case shows with its z values.
    struct Case
    {
        const char* name;
        bool hasRenderer;
        Vector3f center, extent;
        Vector2f boxSize, offset;
        float radius;
        Vector2f edgeStart, edgeEnd;
    } cases[] = {
        {"wide renderer", true, Vector3f(1.0f, 2.0f, 0.0f), Vector3f(3.0f, 0.5f, 0.0f), Vector2f(6.0f, 1.0f), Vector2f(1.0f, 2.0f), 3.0f,
         Vector2f(-2.0f, 2.0f), Vector2f(4.0f, 2.0f)},
        {"tall renderer", true, Vector3f(0.0f, -1.0f, 5.0f), Vector3f(0.25f, 2.0f, 9.0f), Vector2f(0.5f, 4.0f), Vector2f(0.0f, -1.0f),
         2.0f, Vector2f(-0.25f, -1.0f), Vector2f(0.25f, -1.0f)},
        {"too narrow for a segment", true, Vector3f(1.0f, 1.0f, 0.0f), Vector3f(1e-5f, 0.5f, 0.0f), Vector2f(2e-5f, 1.0f),
         Vector2f(1.0f, 1.0f), 0.5f, Vector2f(-0.5f, 0.0f), Vector2f(0.5f, 0.0f)},
        {"huge renderer", true, Vector3f::zero, Vector3f(2e6f, 1.0f, 0.0f), Vector2f(4e6f, 2.0f), Vector2f(0.0f, 0.0f), 1e6f,
         Vector2f(-2e6f, 0.0f), Vector2f(2e6f, 0.0f)},
        {"no renderer", false, Vector3f(1.0f, 2.0f, 0.0f), Vector3f(3.0f, 0.5f, 0.0f), Vector2f(1.0f, 1.0f), Vector2f(0.0f, 0.0f), 0.5f,
         Vector2f(-0.5f, 0.0f), Vector2f(0.5f, 0.0f)},
    };
    // The limits differ by collider. A width of 2e-5 is too short for an edge, which keeps its
    // default segment, while the circle still fits. The huge renderer caps the radius at 1e6, but
    // the box and edge take the full width of 4e6.
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Both values must be in place before the colliders are added, since the fit happens then.
        // The last case keeps real bounds but reports no renderer, so the default sizes must
        // remain.
        renderers.hasRenderer = c.hasRenderer;
        renderers.bounds = AABB(c.center, c.extent);
        GameObject* go = Make("Sprite");
        BoxCollider2D* box = Add<BoxCollider2D>(*go, ClassID_BoxCollider2D);
        CircleCollider2D* circle = Add<CircleCollider2D>(*go, ClassID_CircleCollider2D);
        EdgeCollider2D* edge = Add<EdgeCollider2D>(*go, ClassID_EdgeCollider2D);
        ASSERT_TRUE(box != nullptr && circle != nullptr && edge != nullptr);
        EXPECT_EQ(c.boxSize, box->GetSize());
        EXPECT_EQ(c.offset, box->GetOffset());
        EXPECT_FLOAT_EQ(c.radius, circle->GetRadius());
        EXPECT_EQ(c.offset, circle->GetOffset());
        ASSERT_EQ(2, edge->GetPointCount());
        EXPECT_EQ(c.edgeStart, edge->GetPoints()[0]);
        EXPECT_EQ(c.edgeEnd, edge->GetPoints()[1]);
        // Box and circle carry the renderer's centre in their offset. The edge has it in its
        // points instead, so its offset stays zero.
        EXPECT_EQ(Vector2f(0.0f, 0.0f), edge->GetOffset());
        // Removes this round's objects, so the next case starts without them.
        SceneTest::DeleteMadeGameObjects(made);
    }
}

TEST_F(Collider2DTest, AFittedBoxIsBuiltAtItsFittedSize)
{
    FixedRendererBounds renderers;
    // hasRenderer is not set here, so the test relies on its default reporting a renderer.
    renderers.bounds = AABB(Vector3f(1.0f, 2.0f, 0.0f), Vector3f(3.0f, 0.5f, 0.0f));
    ScopedServiceOverride<RendererServices> installed(GetRendererServicesSlot(), renderers);
    GameObject* go = Make("Sprite");
    BoxCollider2D* box = Add<BoxCollider2D>(*go, ClassID_BoxCollider2D);
    ASSERT_NE(nullptr, box);
    // One shape must already exist without any setter call. Its corners at 1 + 3 and 2 + 0.5, and
    // at 1 - 3 and 2 - 0.5, show that the fixture uses the fitted size and not the default of 1 by
    // 1.
    ASSERT_EQ(1, box->GetShapeCount());
    const std::vector<Vector2f> corners = PolygonVertices(*box);
    EXPECT_TRUE(HasVertexNear(corners, Vector2f(4.0f, 2.5f)));
    EXPECT_TRUE(HasVertexNear(corners, Vector2f(-2.0f, 1.5f)));
}
}
