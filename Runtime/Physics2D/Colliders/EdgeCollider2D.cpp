/*
 * Turns a list of points into an open line of Box2D edge segments, one fixture per segment.
 * CreateShapes runs through the base class's rebuild: it moves the points into the body's space,
 * drops those too close to their predecessor, and passes the resulting edges to CreateFixtures.
 * SetPoints replaces the list and triggers that rebuild, while Reset only restores a default
 * segment.
 */
#include "Runtime/Physics2D/Colliders/EdgeCollider2D.h"

#include <box2d/b2_edge_shape.h>
#include <box2d/b2_fixture.h>

#include <vector>

#include "Runtime/Core/Objects/ClassRegistration.h"
#include "Runtime/Physics2D/World/Physics2DWorld.h"
#include "Runtime/Serialization/Transfer/TransferFunctions.h"

namespace
{
// Consecutive chain vertices must stay farther apart than Box2D's linear
// slop squared; this bound (single-precision 0x3852C386) keeps a margin.
const float kEdgeWeldSquared = 5.0249997e-5f;

Object* EdgeCollider2DFactory(MemLabelIdentifier label, ObjectCreationMode)
{
    return NewObjectWithLabel<EdgeCollider2D>(label);
}

float EdgeDistanceSquared(const Vector2f& a, const Vector2f& b)
{
    const float dx = a.x - b.x;
    const float dy = a.y - b.y;
    return dx * dx + dy * dy;
}
}

EdgeCollider2D::EdgeCollider2D(MemLabelIdentifier label) : Collider2D(label), m_Points(kMemPhysics2D) {}

EdgeCollider2D::~EdgeCollider2D() {}

template<class TransferFunction>
void EdgeCollider2D::Transfer(TransferFunction& transfer)
{
    Collider2D::Transfer(transfer);
    transfer.Transfer(m_Points, "m_Points");
}

IMPLEMENT_OBJECT_SERIALIZE(EdgeCollider2D)
INSTANTIATE_OBJECT_TRANSFER(EdgeCollider2D)

void EdgeCollider2D::Reset()
{
    Collider2D::Reset();
    SetDefaultPoints();
}

// A segment one unit long, centred on the collider's origin. It only fills the list; fixtures
// already built stay as they are.
void EdgeCollider2D::SetDefaultPoints()
{
    m_Points.clear();
    m_Points.push_back(Vector2f(-0.5f, 0.0f));
    m_Points.push_back(Vector2f(0.5f, 0.0f));
}

void EdgeCollider2D::ResetDefaults()
{
    AABB bounds;
    if (!GetRendererBounds(bounds))
        return;
    const Vector3f& center = bounds.GetCenter();
    const float halfWidth = bounds.GetExtent().x;
    // Too narrow a renderer would give a segment no chain can be built from.
    if (halfWidth < kEdgeWeldSquared)
    {
        SetDefaultPoints();
        return;
    }
    const Vector2f points[] = {Vector2f(center.x - halfWidth, center.y), Vector2f(center.x + halfWidth, center.y)};
    SetPoints(points, 2);
}

// A null pointer or fewer than two points is refused, and the old points and fixtures stay
// untouched.
bool EdgeCollider2D::SetPoints(const Vector2f* points, int count)
{
    if (points == nullptr || count < 2)
        return false;
    m_Points.assign(points, points + count);
    RecreateCollider(true, nullptr);
    return true;
}

// `out` needs room for as many entries as m_Points has, the case where nothing is dropped. The
// return value is the number actually written.
int EdgeCollider2D::TransformPoints(const Matrix4x4f& relative, Vector2f* out) const
{
    int written = 0;
    for (const Vector2f& p : m_Points)
    {
        // The offset is added before the matrix, so it is scaled and turned too: point 0.5 with
        // offset 1 under a scale of 2 lands at 3.
        const Vector2f q = TransformPoint2D(relative, Vector2f(p.x + m_Offset.x, p.y + m_Offset.y));
        // Measured from the last point kept, not the last one read. With x = 0, 0.005 and 0.01,
        // the second is dropped (0.000025 is under the bound), but the third is 0.0001 from the
        // first and stays.
        if (written == 0 || EdgeDistanceSquared(q, out[written - 1]) > kEdgeWeldSquared)
            out[written++] = q;
    }
    return written;
}

void EdgeCollider2D::CreateShapes(const Rigidbody2D* ignore)
{
    if (!IsGameObjectActive())
        return;
    if (m_Points.size() < 2)
    {
        SetErrorState(kCollider2DNoShapes);
        return;
    }
    const BodyFrame frame = GetBodyFrame(ignore);
    if (frame.body == nullptr)
        return;
    dynamic_array<Vector2f> points(kMemTempAlloc);
    points.resize_uninitialized(m_Points.size());
    const int count = TransformPoints(frame.matrix, points.data());
    // Points that were apart in collider space can merge under a small scale, so the count is
    // checked again after the transform.
    if (count < 2)
    {
        SetErrorState(kCollider2DNoShapes);
        return;
    }
    for (int i = 1; i < count; ++i)
    {
        // Here a pair exactly at the bound still passes.
        if (EdgeDistanceSquared(points[i], points[i - 1]) < kEdgeWeldSquared)
        {
            SetErrorState(kCollider2DNoShapes);
            return;
        }
    }
    // This Box2D's chains collide from one side only; an edge collider is
    // solid from both, so each segment is a two-sided edge of its own.
    const float skin = GetPhysics2DSolverTuning().polygonRadius;
    // Sized once and never grown, because `shapes` holds pointers into it. Four points give three
    // edges.
    std::vector<b2EdgeShape> edges(static_cast<size_t>(count - 1));
    dynamic_array<const b2Shape*> shapes(kMemTempAlloc);
    shapes.resize_uninitialized(count - 1);
    for (int i = 0; i + 1 < count; ++i)
    {
        edges[i].SetTwoSided(b2Vec2(points[i].x, points[i].y), b2Vec2(points[i + 1].x, points[i + 1].y));
        // GetBounds takes this same radius off again, so it does not widen the reported bounds.
        edges[i].m_radius = skin;
        shapes[i] = &edges[i];
    }
    b2FixtureDef def;
    CreateFixtures(frame.matrix, def, *frame.body, shapes.data(), count - 1);
}

void RegisterClass_EdgeCollider2D()
{
    if (Object::GetClassRecord(ClassID_Collider2D) == nullptr)
        RegisterClassByID(ClassID_Collider2D);
    Object::RegisterClass(ClassID_EdgeCollider2D, ClassID_Collider2D, "EdgeCollider2D", sizeof(EdgeCollider2D), &EdgeCollider2DFactory,
                          false, true);
}
