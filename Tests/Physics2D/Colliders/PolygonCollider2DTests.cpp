#include <box2d/b2_fixture.h>
#include <box2d/b2_polygon_shape.h>
#include <limits>
#include <vector>

#include "Runtime/Core/Services/TextureServices.h"
#include "Runtime/Physics2D/Colliders/PolygonCollider2D.h"
#include "Runtime/Physics2D/Materials/PhysicsMaterial2D.h"
#include "Tests/Physics2D/Physics2DTestSupport.h"
#include "Tests/Scene/Transfer/SceneTransferSupport.h"

namespace polygon_collider2d_tests
{
using namespace Physics2DTest;

typedef std::vector<Vector2f> Path;

// An L of width 3 and height 3 with a 2 x 2 notch taken out of its top right.
const Path kLShape = {Vector2f(0.0f, 0.0f), Vector2f(3.0f, 0.0f), Vector2f(3.0f, 1.0f),
                      Vector2f(1.0f, 1.0f), Vector2f(1.0f, 3.0f), Vector2f(0.0f, 3.0f)};

// Runs counterclockwise from the lower left, so index 2 is the upper right corner and index 3 the
// upper left, which the round trip test reads.
Path Square(float half, const Vector2f& centre = Vector2f(0.0f, 0.0f))
{
    return {Vector2f(centre.x - half, centre.y - half), Vector2f(centre.x + half, centre.y - half),
            Vector2f(centre.x + half, centre.y + half), Vector2f(centre.x - half, centre.y + half)};
}

// A collider as an older version stored it: the paths under their former name.
struct FormerPolygon
{
    std::vector<dynamic_array<Vector2f> > paths;
    static const char* GetTypeString() { return "PolygonCollider2D"; }
    struct Poly
    {
        std::vector<dynamic_array<Vector2f> >* paths;
        static const char* GetTypeString() { return "Polygon2D"; }
        template<class TransferFunction>
        void Transfer(TransferFunction& transfer)
        {
            transfer.Transfer(*paths, "m_Paths");
        }
    };
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        // Poly only points at the paths, so the nested level m_Poly / m_Paths appears in the
        // stored data without a copy of the points.
        Poly poly = {&paths};
        transfer.Transfer(poly, "m_Poly");
    }
};

// Stands for a sprite renderer (class 212) beside the collider.
class FakeSpriteRenderer : public Component
{
public:
    explicit FakeSpriteRenderer(MemLabelIdentifier label) : Component(label) {}
    int GetClassIDVirtual() const override { return ClassID_SpriteRenderer; }
};

// Outlines one sprite as a unit square, with the arguments it was asked with; other sprites have no outline.
struct SquareSpriteOutline : TextureServices
{
    Object* sprite = nullptr;
    float detail = 0.0f;
    // No uint8_t converts to -1, so finding this value later means the service was not called.
    int alphaTolerance = -1;
    bool holeDetection = false;

    // Records the arguments before looking at the sprite, so a request for one without an outline
    // can be checked too. Returns the number of paths added.
    int GenerateSpriteOutline(Object& of, float detailAsked, uint8_t tolerance, bool holes, Polygon2D& out) override
    {
        detail = detailAsked;
        alphaTolerance = tolerance;
        holeDetection = holes;
        if (&of != sprite)
            return 0;
        const Vector2f square[] = {Vector2f(0.0f, 0.0f), Vector2f(0.0f, 1.0f), Vector2f(1.0f, 1.0f), Vector2f(1.0f, 0.0f)};
        Polygon2D::Path& path = out.AddPath();
        path.assign(square, square + 4);
        return 1;
    }
};

class PolygonCollider2DTest : public Physics2DFixture
{
protected:
    void TearDown() override
    {
        for (Object* object : standIns)
            DestroySingleObject(object);
        Physics2DFixture::TearDown();
    }
    // An empty list skips SetPoints and so keeps the shape the collider chose when it was added. A
    // null result is left for the caller's ASSERT.
    PolygonCollider2D* AddPolygon(GameObject& go, const Path& points)
    {
        PolygonCollider2D* polygon = Add<PolygonCollider2D>(go, ClassID_PolygonCollider2D);
        if (polygon != nullptr && !points.empty())
            polygon->SetPoints(points.data(), points.size());
        return polygon;
    }

    std::vector<Object*> standIns;

    // Every fixture is a convex polygon of at most 8 vertices.
    static void ExpectConvexPieces(const PolygonCollider2D& polygon)
    {
        for (int i = 0; i < polygon.GetShapeCount(); ++i)
        {
            const b2Shape* shape = polygon.GetFixture(i)->GetShape();
            // Guards the cast below. A failed ASSERT leaves only this helper, and the calling test
            // goes on.
            ASSERT_EQ(b2Shape::e_polygon, shape->GetType());
            const b2PolygonShape* piece = static_cast<const b2PolygonShape*>(shape);
            EXPECT_GE(piece->m_count, 3);
            EXPECT_LE(piece->m_count, 8);
        }
    }
};

TEST_F(PolygonCollider2DTest, ANewColliderIsTheDefaultPentagonAndPrimitivesRunClockwiseFromTheTop)
{
    GameObject* go = Make("Gem");
    PolygonCollider2D* polygon = AddPolygon(*go, {});
    ASSERT_NE(nullptr, polygon);
    ASSERT_EQ(1u, polygon->GetPolygon().GetPathCount());
    EXPECT_EQ(5, polygon->GetTotalPointCount());
    EXPECT_EQ(1, polygon->GetShapeCount()) << "a convex pentagon is one piece";

    polygon->CreatePrimitive(4, Vector2f(1.0f, 1.0f), Vector2f(0.0f, 0.0f), true);
    const Polygon2D::Path& diamond = polygon->GetPolygon().GetPath(0);
    ASSERT_EQ(4u, diamond.size());
    const Vector2f expected[4] = {Vector2f(0.0f, 1.0f), Vector2f(1.0f, 0.0f), Vector2f(0.0f, -1.0f), Vector2f(-1.0f, 0.0f)};
    for (int k = 0; k < 4; ++k)
    {
        EXPECT_NEAR(expected[k].x, diamond[k].x, 1e-6f) << k;
        EXPECT_NEAR(expected[k].y, diamond[k].y, 1e-6f) << k;
    }
    // The first corner is (0, 1) before scaling, so it lands at x = 10 + 0 * 2 = 10 and y = 20 + 1
    // * 3 = 23.
    polygon->CreatePrimitive(3, Vector2f(2.0f, 3.0f), Vector2f(10.0f, 20.0f), true);
    EXPECT_NEAR(10.0f, polygon->GetPolygon().GetPath(0)[0].x, 1e-6f);
    EXPECT_NEAR(23.0f, polygon->GetPolygon().GetPath(0)[0].y, 1e-5f) << "scale and offset apply";
    EXPECT_EQ(1, polygon->GetShapeCount());
}

TEST_F(PolygonCollider2DTest, AConcaveOutlineBecomesSeveralConvexFixturesThatCoverOnlyItsInside)
{
    GameObject* go = Make("Corner");
    PolygonCollider2D* polygon = AddPolygon(*go, kLShape);
    ASSERT_NE(nullptr, polygon);
    // The corner at (1, 1) points inwards, so no single convex piece can cover the L.
    EXPECT_GE(polygon->GetShapeCount(), 2);
    EXPECT_EQ(kCollider2DNoError, polygon->GetErrorState());
    ExpectConvexPieces(*polygon);
    EXPECT_TRUE(polygon->OverlapPoint(Vector2f(2.5f, 0.5f)));
    EXPECT_TRUE(polygon->OverlapPoint(Vector2f(0.5f, 2.5f)));
    EXPECT_FALSE(polygon->OverlapPoint(Vector2f(2.0f, 2.0f))) << "the notch stays empty";

    // The same outline wound the other way and closed by a repeated first point.
    Path reversed(kLShape.rbegin(), kLShape.rend());
    // Seven points now, the last equal to the first; the closing duplicate must not spoil the
    // build as a zero-length edge.
    reversed.push_back(reversed.front());
    polygon->SetPoints(reversed.data(), reversed.size());
    EXPECT_GE(polygon->GetShapeCount(), 2);
    EXPECT_EQ(kCollider2DNoError, polygon->GetErrorState());
    EXPECT_FALSE(polygon->OverlapPoint(Vector2f(2.0f, 2.0f)));
    EXPECT_TRUE(polygon->OverlapPoint(Vector2f(2.5f, 0.5f)));
}

TEST_F(PolygonCollider2DTest, AnInnerPathIsAHole)
{
    GameObject* go = Make("Frame", Vector3f(10.0f, 0.0f, 0.0f));
    PolygonCollider2D* polygon = AddPolygon(*go, Square(2.0f));
    ASSERT_NE(nullptr, polygon);
    // The second slot has to exist before SetPath can fill index 1. Both squares are wound the
    // same way, so the hole is recognised without opposite winding.
    polygon->SetPathCount(2);
    const Path hole = Square(1.0f);
    polygon->SetPath(1, hole.data(), hole.size());
    EXPECT_GE(polygon->GetShapeCount(), 3) << "no convex piece can wrap a hole";
    ExpectConvexPieces(*polygon);
    // Around the object at x = 10 the outer square spans 8 to 12 and the hole 9 to 11, so solid
    // ground lies only between them.
    EXPECT_FALSE(polygon->OverlapPoint(Vector2f(10.0f, 0.0f)));
    EXPECT_FALSE(polygon->OverlapPoint(Vector2f(10.5f, -0.5f)));
    EXPECT_TRUE(polygon->OverlapPoint(Vector2f(11.5f, 0.0f)));
    EXPECT_TRUE(polygon->OverlapPoint(Vector2f(10.0f, -1.5f)));
    EXPECT_FALSE(polygon->OverlapPoint(Vector2f(12.5f, 0.0f)));
}

TEST_F(PolygonCollider2DTest, PathsThatCannotBeBuiltLeaveNoFixtureAndAnErrorState)
{
    // NaN makes every ordered comparison false, so a range check written as "too large" would miss
    // it; hence its own case beside infinity.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    // One collider serves all cases in order. The valid triangle comes first, so the next case
    // also shows that its old fixture is removed. A short path 0 empties the whole collider
    // although path 1 is a good triangle, whereas an out-of-range later path is merely left out.
    struct Case
    {
        const char* name;
        std::vector<Path> paths;
        int shapes; // -1: at least one
        int error;
    } cases[] = {
        {"valid triangle", {{Vector2f(0.0f, 0.0f), Vector2f(1.0f, 0.0f), Vector2f(0.0f, 1.0f)}}, 1, kCollider2DNoError},
        {"path 0 of two points", {{Vector2f(0.0f, 0.0f), Vector2f(1.0f, 0.0f)}, {Vector2f(0.0f, 0.0f), Vector2f(1.0f, 0.0f), Vector2f(0.0f, 1.0f)}},
         0, kCollider2DNoShapes},
        {"no paths", {}, 0, kCollider2DNoShapes},
        {"a point beyond 1e6", {{Vector2f(0.0f, 0.0f), Vector2f(2e6f, 0.0f), Vector2f(0.0f, 1.0f)}}, 0, kCollider2DNoShapes},
        {"a NaN point", {{Vector2f(0.0f, 0.0f), Vector2f(nan, 0.0f), Vector2f(0.0f, 1.0f)}}, 0, kCollider2DNoShapes},
        {"an infinite point", {{Vector2f(0.0f, 0.0f), Vector2f(1.0f, inf), Vector2f(0.0f, 1.0f)}}, 0, kCollider2DNoShapes},
        {"collinear points", {{Vector2f(0.0f, 0.0f), Vector2f(1.0f, 0.0f), Vector2f(2.0f, 0.0f)}}, 0, kCollider2DNoShapes},
        {"a far path beside a good one",
         {{Vector2f(0.0f, 0.0f), Vector2f(1.0f, 0.0f), Vector2f(0.0f, 1.0f)}, {Vector2f(5.0f, 5.0f), Vector2f(3e6f, 5.0f), Vector2f(5.0f, 6.0f)}},
         1, kCollider2DNoError},
    };
    GameObject* go = Make("Shape");
    PolygonCollider2D* polygon = AddPolygon(*go, {});
    ASSERT_NE(nullptr, polygon);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Sizing first drops paths left by the case before and makes the indexes below valid; with
        // no paths the inner loop does not run.
        polygon->SetPathCount(static_cast<int>(c.paths.size()));
        for (size_t i = 0; i < c.paths.size(); ++i)
            polygon->SetPath(static_cast<int>(i), c.paths[i].data(), c.paths[i].size());
        EXPECT_EQ(c.shapes, polygon->GetShapeCount());
        EXPECT_EQ(c.error, polygon->GetErrorState());
        for (int i = 0; i < polygon->GetShapeCount(); ++i)
        {
            const b2PolygonShape* piece = static_cast<const b2PolygonShape*>(polygon->GetFixture(i)->GetShape());
            for (int k = 0; k < piece->m_count; ++k)
                EXPECT_TRUE(std::isfinite(piece->m_vertices[k].x) && std::isfinite(piece->m_vertices[k].y));
        }
    }
}

TEST_F(PolygonCollider2DTest, TransformPathWeldsNearPointsAndAppliesTheOffsetAndMatrix)
{
    Matrix4x4f m;
    m.SetTranslate(Vector3f(1.0f, 2.0f, 0.0f));
    const Polygon2D::Path path = [] {
        Polygon2D::Path p(kMemTempAlloc);
        p.push_back(Vector2f(0.0f, 0.0f));
        p.push_back(Vector2f(0.004f, 0.0f)); // squared distance 1.6e-5: dropped
        p.push_back(Vector2f(1.0f, 0.0f));
        p.push_back(Vector2f(1.0f, 0.006f)); // 3.6e-5: kept
        return p;
    }();
    Vector2f out[4];
    // Each kept point gets both the offset 0.5 in x and the translation (1, 2): (0, 0) becomes
    // (1.5, 2) and (1, 0) becomes (2.5, 2).
    ASSERT_EQ(3, PolygonCollider2D::TransformPath(path, m, Vector2f(0.5f, 0.0f), out));
    EXPECT_EQ(Vector2f(1.5f, 2.0f), out[0]);
    EXPECT_EQ(Vector2f(2.5f, 2.0f), out[1]);
    EXPECT_NEAR(2.006f, out[2].y, 1e-6f);
}

TEST_F(PolygonCollider2DTest, TheFormerFieldNameLoadsAndThePathsRoundTrip)
{
    GameObject* go = Make("Old");
    PolygonCollider2D* polygon = AddPolygon(*go, {});
    ASSERT_NE(nullptr, polygon);
    FormerPolygon old;
    old.paths.resize(2);
    const Path outer = Square(3.0f);
    const Path inner = Square(1.0f);
    old.paths[0].assign(outer.data(), outer.data() + outer.size());
    old.paths[1].assign(inner.data(), inner.data() + inner.size());
    TypeTree tree;
    // The tree describes the former layout, and the guided read uses it to find the paths in the
    // bytes and fill the collider's present fields.
    GenerateValueTree(old, tree);
    SceneTransferTest::ReadObjectGuided(*polygon, tree, WriteSequential(old, 0), 0);
    ASSERT_EQ(2u, polygon->GetPolygon().GetPathCount());
    EXPECT_EQ(Vector2f(3.0f, 3.0f), polygon->GetPolygon().GetPath(0)[2]);
    EXPECT_EQ(8, polygon->GetTotalPointCount());

    GameObject* copyObject = Make("Copy");
    PolygonCollider2D* copy = AddPolygon(*copyObject, {});
    size_t count = 0;
    const SceneTransferTest::RoundTripCase* cases = SceneTransferTest::AllRoundTripCases(count);
    for (size_t i = 0; i < count; ++i)
    {
        // A triangle is put back before each route, so two paths can only come from this copy and
        // not from the route before.
        copy->CreatePrimitive(3, Vector2f(1.0f, 1.0f), Vector2f(0.0f, 0.0f), false);
        SceneTransferTest::CopyThrough(*polygon, *copy, cases[i]);
        ASSERT_EQ(2u, copy->GetPolygon().GetPathCount()) << cases[i].label;
        EXPECT_EQ(Vector2f(-1.0f, 1.0f), copy->GetPolygon().GetPath(1)[3]) << cases[i].label;
    }
}

TEST_F(PolygonCollider2DTest, ABoxComesToRestOnAnLShapedGround)
{
    // This position puts the low arm's top at -3 + 1 = -2 and the tall arm's right side at -1.5 +
    // 1 = -0.5. A crate of half size 0.25 therefore rests at y = -1.75 and keeps its centre right
    // of x = -0.25, less 0.01 of slack.
    GameObject* ground = Make("Ground", Vector3f(-1.5f, -3.0f, 0.0f));
    PolygonCollider2D* polygon = AddPolygon(*ground, kLShape);
    ASSERT_NE(nullptr, polygon);
    // Drops onto the low arm (top at y = -2) beside the tall one.
    GameObject* crateObject = Make("Crate", Vector3f(1.0f, 2.0f, 0.0f));
    Rigidbody2D* crate = AddBody(*crateObject);
    AddBox(*crateObject, Vector2f(0.5f, 0.5f));
    Step(250);
    const Vector3f p = crateObject->GetTransform().GetPosition();
    EXPECT_NEAR(-1.75f, p.y, 0.05f);
    EXPECT_GT(p.x, -0.5f + 0.24f) << "stays beside the tall arm";
    EXPECT_NEAR(0.0f, crate->GetVelocity().y, 0.05f);
}
// Without an outline the collider becomes a pentagon centred on the renderer's bounds, with the
// larger of the x and y extents as its radius: centre (1, 2) and extent (3, 0.5) put the top at y
// = 2 + 3 = 5. When both are zero the radius is 1, giving y = 3, and the z extent of 2 plays no
// part. With no renderer it is a unit pentagon at the origin.
TEST_F(PolygonCollider2DTest, ANewColliderTakesTheSpritesOutlineElseAPentagonRoundTheRenderer)
{
    FixedRendererBounds renderers;
    renderers.bounds = AABB(Vector3f(1.0f, 2.0f, 0.0f), Vector3f(3.0f, 0.5f, 0.0f));
    SquareSpriteOutline outlines;
    // The overrides refer to renderers and outlines, which are declared earlier and so are
    // destroyed later.
    ScopedServiceOverride<RendererServices> rendererOverride(GetRendererServicesSlot(), renderers);
    ScopedServiceOverride<TextureServices> textureOverride(GetTextureServicesSlot(), outlines);
    // Any objects stand for the sprites.
    Object* outlined = PhysicsMaterial2D::Create("OutlinedSprite");
    Object* blank = PhysicsMaterial2D::Create("BlankSprite");
    // Handed to TearDown, which destroys them even if an ASSERT ends the test early.
    standIns = {outlined, blank};
    outlines.sprite = outlined;
    struct Case
    {
        const char* name;
        bool spriteRenderer;
        Object* sprite;
        bool hasRenderer;
        Vector3f extent;
        Vector2f firstPoint; // the square's first corner, else the pentagon's top
        int pointCount;
    } cases[] = {
        {"sprite with an outline", true, outlined, true, Vector3f(3.0f, 0.5f, 0.0f), Vector2f(0.0f, 0.0f), 4},
        {"sprite without an outline", true, blank, true, Vector3f(3.0f, 0.5f, 0.0f), Vector2f(1.0f, 5.0f), 5},
        {"sprite renderer without a sprite", true, nullptr, true, Vector3f(3.0f, 0.5f, 0.0f), Vector2f(1.0f, 5.0f), 5},
        {"other renderer", false, outlined, true, Vector3f(0.5f, 3.0f, 0.0f), Vector2f(1.0f, 5.0f), 5},
        {"renderer flat in the plane", false, nullptr, true, Vector3f(0.0f, 0.0f, 2.0f), Vector2f(1.0f, 3.0f), 5},
        {"no renderer", false, nullptr, false, Vector3f(3.0f, 0.5f, 0.0f), Vector2f(0.0f, 1.0f), 5},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // All of this is set before AddPolygon, because the collider asks for sprite and bounds
        // while it is being added. Resetting alphaTolerance lets the check below tell whether this
        // case made a call.
        renderers.hasRenderer = c.hasRenderer;
        renderers.sprite = c.sprite;
        renderers.bounds = AABB(Vector3f(1.0f, 2.0f, 0.0f), c.extent);
        outlines.alphaTolerance = -1;
        GameObject* go = Make("Sprite");
        if (c.spriteRenderer)
        {
            FakeSpriteRenderer* spriteRenderer = NewObjectWithLabel<FakeSpriteRenderer>(kMemBaseObject);
            Object::AssignNewInstanceID(spriteRenderer);
            // Has to be on the object before the collider arrives, or the collider would find no
            // sprite renderer.
            go->AddComponentInternal(spriteRenderer);
        }
        PolygonCollider2D* polygon = AddPolygon(*go, {});
        ASSERT_NE(nullptr, polygon);
        ASSERT_EQ(1u, polygon->GetPolygon().GetPathCount());
        const Polygon2D::Path& path = polygon->GetPolygon().GetPath(0);
        ASSERT_EQ(static_cast<size_t>(c.pointCount), path.size());
        EXPECT_NEAR(c.firstPoint.x, path[0].x, 1e-5f);
        EXPECT_NEAR(c.firstPoint.y, path[0].y, 1e-5f);
        if (c.spriteRenderer && c.sprite != nullptr)
        {
            EXPECT_FLOAT_EQ(0.25f, outlines.detail);
            EXPECT_EQ(200, outlines.alphaTolerance);
            EXPECT_TRUE(outlines.holeDetection);
        }
        else
        {
            EXPECT_EQ(-1, outlines.alphaTolerance) << "no outline is asked for without a sprite";
        }
        EXPECT_EQ(1, polygon->GetShapeCount());
        SceneTest::DeleteMadeGameObjects(made);
    }
}
}
