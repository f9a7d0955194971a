/*
 * Builds box and circle colliders as single Box2D shapes, and holds the polygon test that decides
 * whether points may be given to Box2D. Sizes and radii are clamped when set and again by
 * CheckConsistency, so CreateShapes can start from usable values. Both CreateShapes methods follow
 * one path: leave if the object is inactive or has no body, bring the geometry into body space,
 * fill a shape on the stack and pass it to CreateFixtures. The box must also pass
 * IsValidPolygonShape, while the circle relies on a second clamp of its scaled radius.
 */
#include "Runtime/Physics2D/Colliders/PrimitiveColliders2D.h"

#include <box2d/b2_circle_shape.h>
#include <box2d/b2_fixture.h>
#include <box2d/b2_polygon_shape.h>
#include <cfloat>
#include <cmath>

#include "Runtime/Core/Objects/ClassRegistration.h"
#include "Runtime/Physics2D/World/Physics2DWorld.h"
#include "Runtime/Scene/GameObject/GameObject.h"
#include "Runtime/Scene/Transform/Transform.h"
#include "Runtime/Serialization/Transfer/TransferFunctions.h"

namespace
{
const float kMinColliderSize2D = 1e-4f;
const float kMaxCircleRadius2D = 1e6f;
// Compared squared in SetSize, against the length of the size change.
const float kSizeChangeTolerance2D = 1e-5f;
const float kRadiusChangeTolerance2D = 1e-6f;
// The square of 0.05: points closer together than that count as one.
const float kPolygonWeldSquared = 0.0025f;
const int kMaxPolygonPoints2D = 8;

Object* BoxCollider2DFactory(MemLabelIdentifier label, ObjectCreationMode)
{
    return NewObjectWithLabel<BoxCollider2D>(label);
}

Object* CircleCollider2DFactory(MemLabelIdentifier label, ObjectCreationMode)
{
    return NewObjectWithLabel<CircleCollider2D>(label);
}

float AtLeastMinSize2D(float value)
{
    // NaN fails the comparison and so comes back as the minimum.
    return value > kMinColliderSize2D ? value : kMinColliderSize2D;
}

float ClampRadius2D(float value)
{
    // Written negated so that NaN takes this branch too. 0.00005 becomes 0.0001, and 2000000
    // becomes 1000000.
    if (!(value > kMinColliderSize2D))
        return kMinColliderSize2D;
    return value < kMaxCircleRadius2D ? value : kMaxCircleRadius2D;
}

float Cross2D(const Vector2f& a, const Vector2f& b)
{
    return a.x * b.y - a.y * b.x;
}

Vector2f Sub2D(const Vector2f& a, const Vector2f& b)
{
    return Vector2f(a.x - b.x, a.y - b.y);
}

float LengthSquared2D(const Vector2f& v)
{
    return v.x * v.x + v.y * v.y;
}

// The former offset field of version-1 data.
template<class TransferFunction>
void TransferFormerCenter(TransferFunction& transfer, Vector2f& offset)
{
    if (!transfer.IsVersionSmallerOrEqual(1))
        return;
    // Starts from the offset the base class has just transferred, so this has to run after
    // Collider2D::Transfer. One non-finite component resets both to zero.
    Vector2f center = offset;
    transfer.Transfer(center, "m_Center");
    offset = std::isfinite(center.x) && std::isfinite(center.y) ? center : Vector2f(0.0f, 0.0f);
}
}

// Follows the steps of b2PolygonShape::Set and returns false where that would assert: weld the
// points, wrap a hull, then check edges and area. The input may be in any order, since the hull
// sets its own.
bool IsValidPolygonShape(const Vector2f* points, int count)
{
    if (count < 3 || count > kMaxPolygonPoints2D)
        return false;
    Vector2f kept[kMaxPolygonPoints2D];
    int keptCount = 0;
    for (int i = 0; i < count; ++i)
    {
        bool unique = true;
        // Each point is compared with all kept ones, not just its neighbour. A box 0.04 wide and 1
        // high loses two corners this way (0.0016 is under 0.0025), and with two points left it is
        // refused.
        for (int j = 0; j < keptCount && unique; ++j)
            unique = LengthSquared2D(Sub2D(points[i], kept[j])) >= kPolygonWeldSquared;
        if (unique)
            kept[keptCount++] = points[i];
    }
    if (keptCount < 3)
        return false;

    // Gift wrapping from the rightmost point (lowest on ties), as Box2D does.
    int start = 0;
    for (int i = 1; i < keptCount; ++i)
    {
        if (kept[i].x > kept[start].x || (kept[i].x == kept[start].x && kept[i].y < kept[start].y))
            start = i;
    }
    int hull[kMaxPolygonPoints2D];
    int hullCount = 0;
    int current = start;
    for (;;)
    {
        // Stops the walk before it overruns `hull`, should rounding keep it from returning to the
        // start.
        if (hullCount >= kMaxPolygonPoints2D)
            return false;
        hull[hullCount++] = current;
        int candidate = 0;
        for (int j = 1; j < keptCount; ++j)
        {
            // The current point cannot be its own successor: its zero-length vector would make
            // every cross product 0, so the next point replaces it.
            if (candidate == current)
            {
                candidate = j;
                continue;
            }
            const Vector2f r = Sub2D(kept[candidate], kept[current]);
            const Vector2f v = Sub2D(kept[j], kept[current]);
            const float c = Cross2D(r, v);
            // A negative cross product means j lies clockwise of the candidate, so j takes over
            // and the hull runs counter-clockwise. From (0,0) with candidate (1,0), the point
            // (1,-1) gives -1 and wins. On a tie the farther point wins, which skips points in the
            // middle of an edge.
            if (c < 0.0f || (c == 0.0f && LengthSquared2D(v) > LengthSquared2D(r)))
                candidate = j;
        }
        current = candidate;
        if (candidate == start)
            break;
    }
    if (hullCount < 3)
        return false;

    // The area is summed about the first hull point, as Box2D does: about the origin
    // the terms of a small shape far away round its area away.
    const Vector2f& origin = kept[hull[0]];
    float area = 0.0f;
    for (int i = 0; i < hullCount; ++i)
    {
        const Vector2f& a = kept[hull[i]];
        const Vector2f& b = kept[hull[(i + 1) % hullCount]];
        // The negated form refuses NaN edges along with those that are too short.
        if (!(LengthSquared2D(Sub2D(b, a)) > FLT_EPSILON * FLT_EPSILON))
            return false;
        area += Cross2D(Sub2D(a, origin), Sub2D(b, origin));
    }
    // The cross products sum to twice the area: a unit square gives 2, halved to 1. The
    // counter-clockwise hull makes the sum positive.
    area *= 0.5f;
    return std::isfinite(area) && area > FLT_EPSILON;
}

// --- BoxCollider2D ---------------------------------------------------------------------------------

BoxCollider2D::BoxCollider2D(MemLabelIdentifier label) : Collider2D(label), m_Size(1.0f, 1.0f) {}

BoxCollider2D::~BoxCollider2D() {}

template<class TransferFunction>
void BoxCollider2D::Transfer(TransferFunction& transfer)
{
    Collider2D::Transfer(transfer);
    transfer.SetVersion(2);
    transfer.Transfer(m_Size, "m_Size");
    // Comes last so that a centre found in version-1 data replaces the offset read by the base
    // class.
    TransferFormerCenter(transfer, m_Offset);
}

IMPLEMENT_OBJECT_SERIALIZE(BoxCollider2D)
INSTANTIATE_OBJECT_TRANSFER(BoxCollider2D)

void BoxCollider2D::Reset()
{
    Collider2D::Reset();
    m_Size = Vector2f(1.0f, 1.0f);
}

void BoxCollider2D::ResetDefaults()
{
    AABB bounds;
    if (!GetRendererBounds(bounds))
        return;
    // Extents are half sizes: extents of 0.5 and 1 give a box of 1 by 2.
    m_Size = Vector2f(2.0f * bounds.GetExtent().x, 2.0f * bounds.GetExtent().y);
    m_Offset = Vector2f(bounds.GetCenter().x, bounds.GetCenter().y);
}

void BoxCollider2D::CheckConsistency()
{
    Collider2D::CheckConsistency();
    // One non-finite component resets both sides to 1, while a finite one that is too small is
    // raised on its own.
    if (!std::isfinite(m_Size.x) || !std::isfinite(m_Size.y))
        m_Size = Vector2f(1.0f, 1.0f);
    else
        m_Size = Vector2f(AtLeastMinSize2D(m_Size.x), AtLeastMinSize2D(m_Size.y));
}

void BoxCollider2D::SetSize(const Vector2f& size)
{
    // A NaN component makes the comparison false, so such a size is ignored and the old one stays.
    if (!(LengthSquared2D(Sub2D(size, m_Size)) > kSizeChangeTolerance2D * kSizeChangeTolerance2D))
        return;
    m_Size = Vector2f(AtLeastMinSize2D(size.x), AtLeastMinSize2D(size.y));
    RecreateCollider(true, nullptr);
}

void BoxCollider2D::CreateShapes(const Rigidbody2D* ignore)
{
    if (!IsGameObjectActive())
        return;
    const BodyFrame frame = GetBodyFrame(ignore);
    if (frame.body == nullptr)
        return;
    const Vector2f o = m_Offset;
    const Vector2f h(m_Size.x * 0.5f, m_Size.y * 0.5f);
    // Each corner goes through the matrix by itself, so rotation, scale and shear all show in the
    // result. They run counter-clockwise from the lower left while the matrix does not mirror;
    // Box2D orders them itself in any case.
    const Vector2f corners[4] = {TransformPoint2D(frame.matrix, Vector2f(o.x - h.x, o.y - h.y)), TransformPoint2D(frame.matrix, Vector2f(o.x + h.x, o.y - h.y)),
                                 TransformPoint2D(frame.matrix, Vector2f(o.x + h.x, o.y + h.y)), TransformPoint2D(frame.matrix, Vector2f(o.x - h.x, o.y + h.y))};
    if (!IsValidPolygonShape(corners, 4))
    {
        SetErrorState(kCollider2DNoShapes);
        return;
    }
    b2Vec2 vertices[4];
    for (int i = 0; i < 4; ++i)
        vertices[i].Set(corners[i].x, corners[i].y);
    b2PolygonShape shape;
    shape.Set(vertices, 4);
    shape.m_radius = GetPhysics2DSolverTuning().polygonRadius;
    b2FixtureDef def;
    def.shape = &shape;
    // The shape may live on the stack because Box2D clones it into the fixture. The null list
    // means that the one shape in `def` is used.
    CreateFixtures(frame.matrix, def, *frame.body, nullptr, 0);
}

// --- CircleCollider2D ------------------------------------------------------------------------------

CircleCollider2D::CircleCollider2D(MemLabelIdentifier label) : Collider2D(label), m_Radius(0.5f) {}

CircleCollider2D::~CircleCollider2D() {}

template<class TransferFunction>
void CircleCollider2D::Transfer(TransferFunction& transfer)
{
    Collider2D::Transfer(transfer);
    transfer.SetVersion(2);
    transfer.Transfer(m_Radius, "m_Radius");
    TransferFormerCenter(transfer, m_Offset);
}

IMPLEMENT_OBJECT_SERIALIZE(CircleCollider2D)
INSTANTIATE_OBJECT_TRANSFER(CircleCollider2D)

void CircleCollider2D::Reset()
{
    Collider2D::Reset();
    m_Radius = 0.5f;
}

void CircleCollider2D::ResetDefaults()
{
    AABB bounds;
    if (!GetRendererBounds(bounds))
        return;
    const Vector3f& extent = bounds.GetExtent();
    // The larger half extent becomes the radius: extents of 3 and 1 give 3.
    m_Radius = ClampRadius2D(extent.x > extent.y ? extent.x : extent.y);
    m_Offset = Vector2f(bounds.GetCenter().x, bounds.GetCenter().y);
}

void CircleCollider2D::CheckConsistency()
{
    Collider2D::CheckConsistency();
    m_Radius = ClampRadius2D(m_Radius);
}

void CircleCollider2D::SetRadius(float radius)
{
    // A NaN radius does not return here; the clamp below turns it into the minimum.
    if (std::fabs(radius - m_Radius) <= kRadiusChangeTolerance2D)
        return;
    m_Radius = ClampRadius2D(radius);
    // Without shapes there is nothing to rebuild; the new radius is read when CreateShapes next
    // runs.
    if (GetShapeCount() > 0)
        RecreateCollider(true, nullptr);
}

void CircleCollider2D::CreateShapes(const Rigidbody2D* ignore)
{
    if (!IsGameObjectActive())
        return;
    const BodyFrame frame = GetBodyFrame(ignore);
    if (frame.body == nullptr)
        return;
    const Vector2f center = TransformPoint2D(frame.matrix, m_Offset);
    const Vector3f scale = GetTransformPtr()->GetWorldScaleLossy();
    // A circle cannot take the matrix's scale per axis, so the larger absolute one is used. Radius
    // 0.5 under scale (-2, 1) gives 1.
    const float s = std::fabs(scale.x) > std::fabs(scale.y) ? std::fabs(scale.x) : std::fabs(scale.y);
    b2CircleShape shape;
    shape.m_p.Set(center.x, center.y);
    // Clamped again because the scale can take a valid radius out of range: a scale of 0 gives
    // 0.0001.
    shape.m_radius = ClampRadius2D(m_Radius * s);
    b2FixtureDef def;
    def.shape = &shape;
    CreateFixtures(frame.matrix, def, *frame.body, nullptr, 0);
}

void RegisterClass_BoxCollider2D()
{
    // The base record is needed as parent, so it is registered here if no other collider has done
    // so.
    if (Object::GetClassRecord(ClassID_Collider2D) == nullptr)
        RegisterClassByID(ClassID_Collider2D);
    Object::RegisterClass(ClassID_BoxCollider2D, ClassID_Collider2D, "BoxCollider2D", sizeof(BoxCollider2D), &BoxCollider2DFactory,
                          false, false);
}

void RegisterClass_CircleCollider2D()
{
    if (Object::GetClassRecord(ClassID_Collider2D) == nullptr)
        RegisterClassByID(ClassID_Collider2D);
    Object::RegisterClass(ClassID_CircleCollider2D, ClassID_Collider2D, "CircleCollider2D", sizeof(CircleCollider2D),
                          &CircleCollider2DFactory, false, false);
}
