/*
 * Checks how an edge collider turns its points into Box2D edge fixtures and how those fixtures act
 * on bodies. The first two tests read shape counts and the error state straight after a change,
 * with no simulation step, while the third runs the world and reads resting positions. The last
 * looks at the mass data of a body that carries edges alone. AddEdge is the shared way in, and an
 * empty list there keeps the points a new collider starts with.
 */
#include <box2d/b2_edge_shape.h>
#include <box2d/b2_fixture.h>
#include <vector>

#include "Runtime/Physics2D/Colliders/EdgeCollider2D.h"
#include "Tests/Physics2D/Physics2DTestSupport.h"

namespace edge_collider2d_tests
{
using namespace Physics2DTest;

class EdgeCollider2DTest : public Physics2DFixture
{
protected:
    EdgeCollider2D* AddEdge(GameObject& go, const std::vector<Vector2f>& points)
    {
        EdgeCollider2D* edge = Add<EdgeCollider2D>(go, ClassID_EdgeCollider2D);
        if (edge != nullptr && !points.empty())
            edge->SetPoints(points.data(), static_cast<int>(points.size()));
        return edge;
    }
};

TEST_F(EdgeCollider2DTest, PointsTooCloseToTheLastKeptOneAreWeldedAway)
{
    struct Case
    {
        const char* name;
        std::vector<Vector2f> points;
        int shapes;
        int error;
    } cases[] = {
        {"sliver dropped", {Vector2f(0.0f, 0.0f), Vector2f(0.001f, 0.0f), Vector2f(1.0f, 0.0f)}, 1, kCollider2DNoError},
        {"collapses to one point", {Vector2f(0.0f, 0.0f), Vector2f(0.001f, 0.0f)}, 0, kCollider2DNoShapes},
        {"three segments", {Vector2f(0.0f, 0.0f), Vector2f(1.0f, 0.0f), Vector2f(1.0f, 1.0f), Vector2f(2.0f, 1.0f)}, 3, kCollider2DNoError},
    };
    GameObject* go = Make("Ledge", Vector3f(5.0f, 0.0f, 0.0f));
    EdgeCollider2D* edge = AddEdge(*go, {});
    ASSERT_NE(nullptr, edge);
    EXPECT_EQ(2, edge->GetPointCount()) << "the default segment";
    EXPECT_EQ(1, edge->GetShapeCount());
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // SetPoints accepts two points by their count, so a collapse by welding shows in the error
        // state and not in the return value.
        ASSERT_TRUE(edge->SetPoints(c.points.data(), static_cast<int>(c.points.size())));
        EXPECT_EQ(c.shapes, edge->GetShapeCount());
        EXPECT_EQ(c.error, edge->GetErrorState());
    }
    // The loop ends on three segments, so the first case is set again: (0.001, 0) welds into (0,
    // 0), leaving one fixture from x = 0 to 1, or 5 to 6 with the object at x = 5.
    edge->SetPoints(cases[0].points.data(), 3);
    const b2EdgeShape* shape = static_cast<const b2EdgeShape*>(edge->GetFixture(0)->GetShape());
    EXPECT_FLOAT_EQ(5.0f, shape->m_vertex1.x) << "world space on the ground body";
    EXPECT_FLOAT_EQ(6.0f, shape->m_vertex2.x);
    EXPECT_FALSE(shape->m_oneSided);
}

TEST_F(EdgeCollider2DTest, FewerThanTwoPointsAreRefusedAndAFlattenedEdgeHasNoShape)
{
    GameObject* go = Make("Ledge");
    EdgeCollider2D* edge = AddEdge(*go, {});
    const Vector2f one(3.0f, 3.0f);
    EXPECT_FALSE(edge->SetPoints(&one, 1));
    EXPECT_EQ(2, edge->GetPointCount());
    EXPECT_EQ(1, edge->GetEdgeCount());
    // Zero x scale brings both points of the default segment together, so nothing is left to
    // build.
    go->GetTransform().SetLocalScale(Vector3f(0.0f, 1.0f, 1.0f));
    EXPECT_EQ(0, edge->GetShapeCount());
    EXPECT_EQ(kCollider2DNoShapes, edge->GetErrorState());
}

TEST_F(EdgeCollider2DTest, AnEdgeStopsBodiesFromAboveAndFromBelow)
{
    GameObject* ledge = Make("Ledge");
    AddEdge(*ledge, {Vector2f(-5.0f, 0.0f), Vector2f(5.0f, 0.0f)});
    GameObject* fallingObject = Make("Falling", Vector3f(0.0f, 2.0f, 0.0f));
    Rigidbody2D* falling = AddBody(*fallingObject);
    AddCircle(*fallingObject, 0.5f);
    GameObject* risingObject = Make("Rising", Vector3f(3.0f, -2.0f, 0.0f));
    Rigidbody2D* rising = AddBody(*risingObject);
    AddCircle(*risingObject, 0.5f);
    rising->SetGravityScale(-1.0f);
    Step(150);
    EXPECT_NEAR(0.5f, falling->GetPosition().y, 0.05f);
    EXPECT_NEAR(-0.5f, rising->GetPosition().y, 0.05f);
}

TEST_F(EdgeCollider2DTest, ABodyWithOnlyEdgesTurnsWithInertiaOneAndIgnoresACentreOverride)
{
    GameObject* go = Make("Rail", Vector3f(0.0f, 0.0f, 0.0f));
    Rigidbody2D* body = AddBody(*go);
    // If the edge were weighed, its centre would lie at x = 2, so a result of 0 tells the two
    // apart.
    AddEdge(*go, {Vector2f(1.0f, 0.0f), Vector2f(3.0f, 0.0f)});
    body->SetMass(4.0f);
    EXPECT_FLOAT_EQ(1.0f, body->GetInertia());
    EXPECT_FLOAT_EQ(4.0f, body->GetBody()->GetMass());
    body->SetCenterOfMass(Vector2f(5.0f, 5.0f));
    EXPECT_NEAR(0.0f, body->GetCenterOfMass().x, 1e-5f) << "edges weigh nothing: the centre stays at the body origin";
    EXPECT_NEAR(0.0f, body->GetCenterOfMass().y, 1e-5f);
}
}
