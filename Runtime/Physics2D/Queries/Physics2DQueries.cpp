// The 2D world's queries: line, ray, circle and box casts, 3D-ray
// intersections and overlaps, with the engine's filtering and ordering on
// top of Box2D's broad and narrow phase.
#include "Runtime/Physics2D/Queries/Physics2DQueries.h"

#include <algorithm>
#include <box2d/b2_body.h>
#include <box2d/b2_chain_shape.h>
#include <box2d/b2_circle_shape.h>
#include <box2d/b2_collision.h>
#include <box2d/b2_edge_shape.h>
#include <box2d/b2_fixture.h>
#include <box2d/b2_polygon_shape.h>
#include <box2d/b2_time_of_impact.h>
#include <box2d/b2_world.h>
#include <cfloat>
#include <cmath>
#include <limits>
#include "Runtime/Core/Geometry/Ray.h"

#include "Runtime/Physics2D/Bodies/Rigidbody2D.h"
#include "Runtime/Physics2D/Colliders/Collider2D.h"
#include "Runtime/Physics2D/Settings/Physics2DSettings.h"
#include "Runtime/Physics2D/World/Physics2DManager.h"
#include "Runtime/Physics2D/World/Physics2DWorld.h"
#include "Runtime/Scene/GameObject/GameObject.h"
#include "Runtime/Scene/Transform/Transform.h"

namespace
{
// Stands in for an infinite distance, since an infinite end point would turn the arithmetic that
// follows into NaN.
const float kQueryInfiniteDistance = 100000.0f;
// Compared with a squared length, so a segment of about 1.2e-7 units or less counts as a point.
const float kQueryMinSegmentSquared = 1.4210855e-14f;
const float kQueryMinCastSize = 0.0001f;
const float kQueryMinCircleRadius = 0.00001f;
// Used twice by the 3D ray query: on the z distance the ray covers and on the z part of its unit
// direction.
const float kQueryParallelTolerance = 0.000001f;
const float kQueryDegreesToRadians = 0.0174533f;

// What a query accepts: layers as bits, and an inclusive range of world z. MakeQueryFilter2D puts
// the range in order, so build filters through it.
struct QueryFilter2D
{
    int layerMask;
    float minDepth;
    float maxDepth;
};

QueryFilter2D MakeQueryFilter2D(int layerMask, float minDepth, float maxDepth)
{
    if (minDepth == -std::numeric_limits<float>::infinity())
        minDepth = -FLT_MAX;
    if (maxDepth == std::numeric_limits<float>::infinity())
        maxDepth = FLT_MAX;
    // Callers may give the range in either order. A 3D ray going from z 10 to z -10 passes (10,
    // -10), and the filter holds [-10, 10]. A NaN limit passes through unchanged and then matches
    // no collider.
    if (maxDepth <= minDepth)
        std::swap(minDepth, maxDepth);
    QueryFilter2D filter = {layerMask, minDepth, maxDepth};
    return filter;
}

float DepthOfCollider2D(const Collider2D& collider)
{
    // World z of the collider's transform, since Box2D itself knows nothing of depth. A collider
    // without a transform counts as lying at 0.
    const Transform* transform = collider.GetTransformPtr();
    return transform != nullptr ? transform->GetPosition().z : 0.0f;
}

// The candidate rule every query applies to a fixture the broad phase reports.
Collider2D* QueryCandidate2D(b2Fixture* fixture, const QueryFilter2D& filter)
{
    const Physics2DSettings* settings = GetPhysics2DSettings();
    // Sensors are dropped only when the settings say so. Without settings they are reported.
    if (fixture->IsSensor() && settings != nullptr && !settings->GetRaycastsHitTriggers())
        return nullptr;
    Collider2D* collider = Collider2D::FromFixture(fixture);
    const Orvix::GameObject* go = collider != nullptr ? collider->GetGameObjectPtr() : nullptr;
    // The mask has 32 bits, so a layer of 32 or more can have no bit in it and is refused before
    // the test.
    if (go == nullptr || go->GetLayer() >= 32 || (static_cast<uint32_t>(filter.layerMask) & go->GetLayerMask()) == 0)
        return nullptr;
    const float z = DepthOfCollider2D(*collider);
    // Written as a negated range test so that a NaN depth is refused as well.
    if (!(z >= filter.minDepth && z <= filter.maxDepth))
        return nullptr;
    return collider;
}

// Lets the casts keep one hit per collider, although a collider can own several fixtures and a
// chain has many children. The pointer leads into the array and is valid only until the next
// push_back.
RaycastHit2D* FindHitOf2D(dynamic_array<RaycastHit2D>& hits, const Collider2D* collider)
{
    for (RaycastHit2D& hit : hits)
    {
        if (hit.collider == collider)
            return &hit;
    }
    return nullptr;
}

void SortHitsByFraction2D(dynamic_array<RaycastHit2D>& hits)
{
    // The sort is not stable, so hits with equal fractions, such as several colliders around the
    // start point, come in no fixed order.
    std::sort(hits.begin(), hits.end(), [](const RaycastHit2D& a, const RaycastHit2D& b) { return a.fraction < b.fraction; });
}

// Lowest z first. The overlap queries that return a single collider take element 0, so this order
// decides which one they give.
void SortCollidersByDepth2D(dynamic_array<Collider2D*>& colliders)
{
    std::sort(colliders.begin(), colliders.end(),
              [](const Collider2D* a, const Collider2D* b) { return DepthOfCollider2D(*a) < DepthOfCollider2D(*b); });
}

// Returns how many hits were copied, not how many were found: 5 hits and a capacity of 3 give 3. A
// capacity of zero or less copies nothing and never touches the buffer.
int CopyHits2D(const dynamic_array<RaycastHit2D>& hits, RaycastHit2D* buffer, int capacity)
{
    int count = 0;
    for (size_t i = 0; i < hits.size() && count < capacity; ++i)
        buffer[count++] = hits[i];
    return count;
}

// Collects the hits along the whole segment instead of stopping at the nearest. It writes into the
// caller's array, which may already hold hits at fraction 0 for colliders around the start. Those
// stay, because only a smaller fraction replaces a known hit.
class RaycastQuery2D : public b2RayCastCallback
{
public:
    RaycastQuery2D(const QueryFilter2D& filter, const b2Vec2& start, dynamic_array<RaycastHit2D>& hits)
        : m_Filter(filter), m_Start(start), m_Hits(hits)
    {
    }

    float ReportFixture(b2Fixture* fixture, const b2Vec2& point, const b2Vec2& normal, float fraction) override
    {
        Collider2D* collider = QueryCandidate2D(fixture, m_Filter);
        // To Box2D, -1 means that this fixture is passed over and the ray goes on at its present
        // length.
        if (collider == nullptr)
            return -1.0f;
        RaycastHit2D hit;
        hit.centroid = Vector2f(point.x, point.y);
        hit.point = hit.centroid;
        hit.normal = Vector2f(normal.x, normal.y);
        hit.distance = fraction <= 0.0f ? 0.0f : (point - m_Start).Length();
        hit.fraction = fraction;
        hit.collider = collider;
        if (RaycastHit2D* known = FindHitOf2D(m_Hits, collider))
        {
            // Box2D reports fixtures in no order along the ray, so a later report for the same
            // collider can be the nearer one.
            if (known->fraction > fraction)
                *known = hit;
        }
        else
            m_Hits.push_back(hit);
        // 1 leaves the ray unclipped. Returning the fraction would cut it there and lose the
        // colliders behind.
        return 1.0f;
    }

private:
    QueryFilter2D m_Filter;
    b2Vec2 m_Start;
    dynamic_array<RaycastHit2D>& m_Hits;
};

// The fixtures whose bounding boxes meet a box, through the filter.
class FixtureGather2D : public b2QueryCallback
{
public:
    FixtureGather2D(const QueryFilter2D& filter, dynamic_array<b2Fixture*>& fixtures) : m_Filter(filter), m_Fixtures(fixtures) {}

    bool ReportFixture(b2Fixture* fixture) override
    {
        // Box2D reports once per child box, so a chain fixture can be added several times. The
        // code that reads the list has to cope with repeats.
        if (QueryCandidate2D(fixture, m_Filter) != nullptr)
            m_Fixtures.push_back(fixture);
        // True keeps the query going, while false would end it at the first fixture.
        return true;
    }

private:
    QueryFilter2D m_Filter;
    dynamic_array<b2Fixture*>& m_Fixtures;
};

void GatherFixtures2D(const b2AABB& box, const QueryFilter2D& filter, dynamic_array<b2Fixture*>& fixtures)
{
    // Cleared before the early returns, so a bad box or a missing world leaves an empty list and
    // not old content.
    fixtures.clear();
    // Every comparison with a NaN bound fails, so Box2D would take such a box to meet every
    // fixture, and a NaN point to lie inside every polygon: no result instead.
    const bool finite = std::isfinite(box.lowerBound.x) && std::isfinite(box.lowerBound.y) && std::isfinite(box.upperBound.x) &&
                        std::isfinite(box.upperBound.y);
    if (!finite)
        return;
    if (b2World* world = GetPhysics2DWorld())
    {
        FixtureGather2D gather(filter, fixtures);
        world->QueryAABB(&gather, box);
    }
}

void AddColliderOnce2D(dynamic_array<Collider2D*>& out, Collider2D* collider)
{
    // Keeps the first entry and drops repeats from further fixtures or children of the same
    // collider.
    if (std::find(out.begin(), out.end(), collider) == out.end())
        out.push_back(collider);
}

// Colliders whose shapes overlap `shape` (placed at the identity transform).
int OverlapShape2D(const b2Shape& shape, const QueryFilter2D& filter, dynamic_array<Collider2D*>& out)
{
    out.clear();
    b2AABB box;
    b2Transform identity;
    identity.SetIdentity();
    // The identity transform means that the shape's own coordinates are already world coordinates,
    // so callers put the position into the shape.
    shape.ComputeAABB(&box, identity, 0);
    dynamic_array<b2Fixture*> fixtures(kMemTempAlloc);
    GatherFixtures2D(box, filter, fixtures);
    for (b2Fixture* fixture : fixtures)
    {
        const b2Shape* other = fixture->GetShape();
        for (int child = 0; child < other->GetChildCount(); ++child)
        {
            // The gathered fixtures only have bounding boxes that meet the query's box. This tests
            // the real shapes, child by child, and one overlapping child is enough.
            if (b2TestOverlap(&shape, 0, other, child, identity, fixture->GetBody()->GetTransform()))
            {
                AddColliderOnce2D(out, Collider2D::FromFixture(fixture));
                break;
            }
        }
    }
    SortCollidersByDepth2D(out);
    return static_cast<int>(out.size());
}

int OverlapPoint2D(const Vector2f& point, const QueryFilter2D& filter, dynamic_array<Collider2D*>& out)
{
    out.clear();
    const b2Vec2 p(point.x, point.y);
    b2AABB box;
    // A box of no size: it meets the bounding boxes that hold the point, and TestPoint then
    // decides. Box2D's edge and chain shapes have no inside and fail that test, so a point query
    // does not find them.
    box.lowerBound = p;
    box.upperBound = p;
    dynamic_array<b2Fixture*> fixtures(kMemTempAlloc);
    GatherFixtures2D(box, filter, fixtures);
    for (b2Fixture* fixture : fixtures)
    {
        if (fixture->GetShape()->TestPoint(fixture->GetBody()->GetTransform(), p))
            AddColliderOnce2D(out, Collider2D::FromFixture(fixture));
    }
    SortCollidersByDepth2D(out);
    return static_cast<int>(out.size());
}

int LinecastAll2D(const Vector2f& start, const Vector2f& end, const QueryFilter2D& filter, dynamic_array<RaycastHit2D>& out)
{
    out.clear();
    const b2Vec2 s(start.x, start.y);
    const b2Vec2 e(end.x, end.y);
    const float lengthSquared = (e - s).LengthSquared();
    const Physics2DSettings* settings = GetPhysics2DSettings();
    // The colliders around the start point are added by hand, because Box2D's ray cast reports no
    // hit on a circle or polygon that it starts inside. Missing settings count as the option being
    // on.
    if (settings == nullptr || settings->GetRaycastsStartInColliders())
    {
        dynamic_array<Collider2D*> inside(kMemTempAlloc);
        OverlapPoint2D(start, filter, inside);
        b2Vec2 back(0.0f, 0.0f);
        // These hits have no surface point, so their normal points back along the segment: from
        // (0, 0) to (10, 0) it is (-1, 0). A segment of no length leaves it zero.
        if (lengthSquared > kQueryMinSegmentSquared)
        {
            back = s - e;
            back.Normalize();
        }
        for (Collider2D* collider : inside)
        {
            RaycastHit2D hit;
            hit.centroid = start;
            hit.point = start;
            hit.normal = Vector2f(back.x, back.y);
            hit.distance = 0.0f;
            hit.fraction = 0.0f;
            hit.collider = collider;
            out.push_back(hit);
        }
    }
    b2World* world = GetPhysics2DWorld();
    // Box2D asserts on a ray of zero length, so a segment that is only a point gets just the hits
    // added above. A NaN length fails this test too.
    if (world != nullptr && lengthSquared > kQueryMinSegmentSquared)
    {
        RaycastQuery2D query(filter, s, out);
        world->RayCast(&query, s, e);
        SortHitsByFraction2D(out);
    }
    return static_cast<int>(out.size());
}

// The far end of a ray cast: infinite distances become 100000.
Vector2f RayEnd2D(const Vector2f& origin, Vector2f& direction, float distance)
{
    b2Vec2 d(direction.x, direction.y);
    // A zero direction stays zero, which puts the end on the origin. The result is also written
    // back to the caller's vector, so callers pass a copy.
    if (d.LengthSquared() > 0.0f)
        d.Normalize();
    direction = Vector2f(d.x, d.y);
    // Replaced before multiplying, because a direction of (1, 0) times infinity would give NaN for
    // y.
    const float length = std::isinf(distance) && distance > 0.0f ? kQueryInfiniteDistance : distance;
    Vector2f end(origin.x + d.x * length, origin.y + d.y * length);
    // Catches an end point that overflowed or became NaN and falls back to the same reach as an
    // infinite ray.
    if (!std::isfinite(end.x - origin.x) || !std::isfinite(end.y - origin.y))
        end = Vector2f(origin.x + d.x * kQueryInfiniteDistance, origin.y + d.y * kQueryInfiniteDistance);
    return end;
}

// For an infinite cast a fraction of the 100000-unit segment would tell the caller little, so it
// becomes a length: 0.00005 turns into 5. The factor is positive, so the sorted order holds.
void ScaleInfiniteFractions2D(float distance, dynamic_array<RaycastHit2D>& hits)
{
    if (std::isinf(distance) && distance > 0.0f)
    {
        for (RaycastHit2D& hit : hits)
            hit.fraction *= kQueryInfiniteDistance;
    }
}

// The contact manifold between a collider's child shape and the cast shape,
// its normal turned to point from the collider towards the cast shape.
bool CastContact2D(const b2Shape& castShape, const b2Transform& castXf, const b2Fixture& fixture, int child, b2WorldManifold& world,
                   int& pointCount)
{
    // Works in Box2D's manifold terms of a shape A and a shape B, where the normal points from A
    // to B. The collider is A except in one case, tracked by castIsA. The outputs may be read only
    // when the result is true.
    const b2Transform& xf = fixture.GetBody()->GetTransform();
    const b2Shape* shape = fixture.GetShape();
    b2EdgeShape edge;
    if (shape->GetType() == b2Shape::e_chain)
    {
        // The collision functions take no chain, so the child is copied out as an edge. It is a
        // local declared outside this block because shape points to it until the end.
        static_cast<const b2ChainShape*>(shape)->GetChildEdge(&edge, child);
        shape = &edge;
    }
    b2Manifold manifold;
    manifold.pointCount = 0;
    bool castIsA = false;
    const bool castIsCircle = castShape.GetType() == b2Shape::e_circle;
    // Only the cast shape's own class: a downcast to the other is undefined.
    const b2CircleShape* castCircle = castIsCircle ? static_cast<const b2CircleShape*>(&castShape) : nullptr;
    const b2PolygonShape* castPolygon = castIsCircle ? nullptr : static_cast<const b2PolygonShape*>(&castShape);
    switch (shape->GetType())
    {
        case b2Shape::e_circle:
            if (castIsCircle)
                b2CollideCircles(&manifold, static_cast<const b2CircleShape*>(shape), xf, castCircle, castXf);
            else
            {
                // Box2D only offers this test with the polygon first, so a cast box against a
                // circle collider makes the cast shape A.
                b2CollidePolygonAndCircle(&manifold, castPolygon, castXf, static_cast<const b2CircleShape*>(shape), xf);
                castIsA = true;
            }
            break;
        case b2Shape::e_polygon:
            if (castIsCircle)
                b2CollidePolygonAndCircle(&manifold, static_cast<const b2PolygonShape*>(shape), xf, castCircle, castXf);
            else
                b2CollidePolygons(&manifold, static_cast<const b2PolygonShape*>(shape), xf, castPolygon, castXf);
            break;
        case b2Shape::e_edge:
            if (castIsCircle)
                b2CollideEdgeAndCircle(&manifold, static_cast<const b2EdgeShape*>(shape), xf, castCircle, castXf);
            else
                b2CollideEdgeAndPolygon(&manifold, static_cast<const b2EdgeShape*>(shape), xf, castPolygon, castXf);
            break;
        default:
            return false;
    }
    pointCount = manifold.pointCount;
    // The shapes can be too far apart for a contact point, and the caller then drops the
    // candidate.
    if (pointCount == 0)
        return false;
    // Transforms and radii have to follow the order used to build the manifold, or its local
    // points would be read in the wrong frame.
    if (castIsA)
        world.Initialize(&manifold, castXf, castShape.m_radius, xf, shape->m_radius);
    else
        world.Initialize(&manifold, xf, shape->m_radius, castXf, castShape.m_radius);
    // With the cast shape as A the normal points at the collider, so it is turned round to match
    // the other cases.
    if (castIsA)
        world.normal = -world.normal;
    return true;
}

// The earliest touch of one fixture, with t as a fraction of the sweep. A child of -1 means that
// no touch has been found.
struct CastCandidate2D
{
    b2Fixture* fixture;
    int child;
    float t;
};

// A circle or box swept from the origin to the end without turning.
int ShapeCastAll2D(const b2Shape& castShape, const Vector2f& origin, float angle, const Vector2f& end, const QueryFilter2D& filter,
                   dynamic_array<RaycastHit2D>& out)
{
    // Runs in three passes: gather the fixtures near the swept area, find when each is first
    // touched, then build the contact at that moment for the normal and point.
    out.clear();
    b2World* world = GetPhysics2DWorld();
    if (world == nullptr)
        return 0;
    b2Sweep sweep;
    // A zero local centre makes c0 and c the positions of the shape's own origin, so the cast
    // shape has to be built around (0, 0).
    sweep.localCenter.SetZero();
    sweep.c0.Set(origin.x, origin.y);
    sweep.c.Set(end.x, end.y);
    sweep.a0 = angle;
    sweep.a = angle;
    sweep.alpha0 = 0.0f;
    b2Transform startXf(sweep.c0, b2Rot(angle));
    b2Transform endXf(sweep.c, b2Rot(angle));
    b2AABB swept;
    b2AABB endBox;
    castShape.ComputeAABB(&swept, startXf, 0);
    castShape.ComputeAABB(&endBox, endXf, 0);
    // The shape does not turn, so the box around its start and end boxes covers each place between
    // them.
    swept.Combine(endBox);
    // Box2D's time of impact squares lengths across the sweep and asserts once they overflow.
    if (!std::isfinite((swept.upperBound - swept.lowerBound).LengthSquared()))
        return 0;
    b2DistanceProxy castProxy;
    castProxy.Set(&castShape, 0);

    dynamic_array<b2Fixture*> fixtures(kMemTempAlloc);
    GatherFixtures2D(swept, filter, fixtures);
    dynamic_array<CastCandidate2D> candidates(kMemTempAlloc);
    for (b2Fixture* fixture : fixtures)
    {
        const b2Body* body = fixture->GetBody();
        // The collider's body is held still for the sweep. Its position goes with a zero local
        // centre, so the sweep gives back the body's own transform and not one shifted by the
        // centre of mass.
        b2Sweep still;
        still.localCenter.SetZero();
        still.c0 = body->GetPosition();
        still.c = still.c0;
        still.a0 = body->GetAngle();
        still.a = still.a0;
        still.alpha0 = 0.0f;
        // t starts at 2, above the sweep's range of 0 to 1, so the first touch found is taken.
        CastCandidate2D best = {fixture, -1, 2.0f};
        for (int child = 0; child < fixture->GetShape()->GetChildCount(); ++child)
        {
            b2TOIInput input;
            input.proxyA = castProxy;
            input.proxyB.Set(fixture->GetShape(), child);
            input.sweepA = sweep;
            input.sweepB = still;
            input.tMax = 1.0f;
            b2TOIOutput output;
            b2TimeOfImpact(&output, &input);
            // Only a real touch counts: a collider the shape starts inside is not reported.
            if (output.state == b2TOIOutput::e_touching && output.t < best.t)
            {
                best.child = child;
                best.t = output.t;
            }
        }
        if (best.child >= 0)
            candidates.push_back(best);
    }
    // Going through the candidates by time gives the output in order of fraction, so no sort
    // follows, and the first contact kept for a collider is its earliest.
    std::sort(candidates.begin(), candidates.end(), [](const CastCandidate2D& a, const CastCandidate2D& b) { return a.t < b.t; });
    for (const CastCandidate2D& candidate : candidates)
    {
        b2Transform atImpact;
        // Places the cast shape where it is at the moment of touch. Its position becomes the hit's
        // centroid.
        sweep.GetTransform(&atImpact, candidate.t);
        b2WorldManifold manifold;
        int points = 0;
        if (!CastContact2D(castShape, atImpact, *candidate.fixture, candidate.child, manifold, points))
            continue;
        Collider2D* collider = Collider2D::FromFixture(candidate.fixture);
        RaycastHit2D hit;
        hit.point = Vector2f(manifold.points[0].x, manifold.points[0].y);
        hit.normal = Vector2f(manifold.normal.x, manifold.normal.y);
        hit.centroid = Vector2f(atImpact.p.x, atImpact.p.y);
        hit.fraction = candidate.t;
        // Measured from the start of the sweep to the contact point, not as the way the centre
        // moved. A circle of radius 1 going from (0, 0) to (10, 0) meets a wall at x = 5 with a
        // fraction of about 0.4, a centroid near (4, 0) and a distance near 5.
        hit.distance = candidate.t <= 0.0f ? 0.0f : (manifold.points[0] - sweep.c0).Length();
        hit.collider = collider;
        if (RaycastHit2D* known = FindHitOf2D(out, collider))
        {
            if (candidate.t < known->fraction)
                *known = hit;
        }
        else
            out.push_back(hit);
    }
    return static_cast<int>(out.size());
}
}

// The hits come sorted by fraction, at most one per collider, and replace what out held before.
int Physics2DManager::LinecastAll(const Vector2f& start, const Vector2f& end, int layerMask, float minDepth, float maxDepth,
                                  dynamic_array<RaycastHit2D>& out) const
{
    return LinecastAll2D(start, end, MakeQueryFilter2D(layerMask, minDepth, maxDepth), out);
}

int Physics2DManager::Linecast(const Vector2f& start, const Vector2f& end, int layerMask, float minDepth, float maxDepth,
                               RaycastHit2D* buffer, int capacity) const
{
    // The full list is gathered first and then cut, so a small buffer gets the nearest hits and
    // not just the first ones reported.
    dynamic_array<RaycastHit2D> hits(kMemTempAlloc);
    LinecastAll(start, end, layerMask, minDepth, maxDepth, hits);
    return CopyHits2D(hits, buffer, capacity);
}

int Physics2DManager::RaycastAll(const Vector2f& origin, const Vector2f& direction, float distance, int layerMask, float minDepth,
                                 float maxDepth, dynamic_array<RaycastHit2D>& out) const
{
    // A copy, because RayEnd2D normalises the direction it is given in place.
    Vector2f d = direction;
    const Vector2f end = RayEnd2D(origin, d, distance);
    LinecastAll(origin, end, layerMask, minDepth, maxDepth, out);
    ScaleInfiniteFractions2D(distance, out);
    return static_cast<int>(out.size());
}

int Physics2DManager::Raycast(const Vector2f& origin, const Vector2f& direction, float distance, int layerMask, float minDepth,
                              float maxDepth, RaycastHit2D* buffer, int capacity) const
{
    dynamic_array<RaycastHit2D> hits(kMemTempAlloc);
    RaycastAll(origin, direction, distance, layerMask, minDepth, maxDepth, hits);
    return CopyHits2D(hits, buffer, capacity);
}

int Physics2DManager::CircleCastAll(const Vector2f& origin, float radius, const Vector2f& direction, float distance, int layerMask,
                                    float minDepth, float maxDepth, dynamic_array<RaycastHit2D>& out) const
{
    out.clear();
    // Refuses a radius that is too small, negative or NaN, with out already emptied.
    if (!(radius > kQueryMinCastSize))
        return 0;
    Vector2f d = direction;
    const Vector2f end = RayEnd2D(origin, d, distance);
    b2CircleShape circle;
    circle.m_radius = radius;
    // Centred on its own origin, since the sweep supplies the position.
    circle.m_p.SetZero();
    ShapeCastAll2D(circle, origin, 0.0f, end, MakeQueryFilter2D(layerMask, minDepth, maxDepth), out);
    ScaleInfiniteFractions2D(distance, out);
    return static_cast<int>(out.size());
}

int Physics2DManager::CircleCast(const Vector2f& origin, float radius, const Vector2f& direction, float distance, int layerMask,
                                 float minDepth, float maxDepth, RaycastHit2D* buffer, int capacity) const
{
    // Returns before the cast, as there is no room for a result.
    if (capacity <= 0)
        return 0;
    dynamic_array<RaycastHit2D> hits(kMemTempAlloc);
    CircleCastAll(origin, radius, direction, distance, layerMask, minDepth, maxDepth, hits);
    return CopyHits2D(hits, buffer, capacity);
}

int Physics2DManager::BoxCastAll(const Vector2f& origin, const Vector2f& size, float angleDegrees, const Vector2f& direction,
                                 float distance, int layerMask, float minDepth, float maxDepth, dynamic_array<RaycastHit2D>& out) const
{
    out.clear();
    if (!(size.x > kQueryMinCastSize) || !(size.y > kQueryMinCastSize))
        return 0;
    Vector2f d = direction;
    const Vector2f end = RayEnd2D(origin, d, distance);
    b2PolygonShape box;
    // SetAsBox takes half extents: a size of (2, 1) becomes 1 and 0.5.
    box.SetAsBox(size.x * 0.5f, size.y * 0.5f);
    // Set after SetAsBox to replace Box2D's default skin with the radius from the solver tuning.
    // It widens the box slightly in the contact tests.
    box.m_radius = GetPhysics2DSolverTuning().polygonRadius;
    ShapeCastAll2D(box, origin, angleDegrees * kQueryDegreesToRadians, end, MakeQueryFilter2D(layerMask, minDepth, maxDepth), out);
    ScaleInfiniteFractions2D(distance, out);
    return static_cast<int>(out.size());
}

int Physics2DManager::BoxCast(const Vector2f& origin, const Vector2f& size, float angleDegrees, const Vector2f& direction, float distance,
                              int layerMask, float minDepth, float maxDepth, RaycastHit2D* buffer, int capacity) const
{
    if (capacity <= 0)
        return 0;
    dynamic_array<RaycastHit2D> hits(kMemTempAlloc);
    BoxCastAll(origin, size, angleDegrees, direction, distance, layerMask, minDepth, maxDepth, hits);
    return CopyHits2D(hits, buffer, capacity);
}

// Finds candidates with a 2D cast along the ray's shadow on the XY plane, then checks each one
// where the ray crosses that collider's own z. Results are ordered by depth along the ray.
int Physics2DManager::GetRayIntersectionAll(const Vector3f& origin, const Vector3f& direction, float distance, int layerMask,
                                            dynamic_array<RaycastHit2D>& out) const
{
    out.clear();
    Vector3f d = direction;
    const float length = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
    if (length > 0.0f)
        d = Vector3f(d.x / length, d.y / length, d.z / length);
    const bool infinite = std::isinf(distance) && distance > 0.0f;
    const float reach = infinite ? kQueryInfiniteDistance : distance;
    // Turns a length into a fraction of the distance. For an infinite ray the factor is 1, so the
    // fraction is the length itself, as in the 2D casts. A distance of 0 gives infinity here but
    // leaves at the parallel test below.
    const float scale = infinite ? 1.0f : 1.0f / distance;
    const Vector3f end(origin.x + d.x * reach, origin.y + d.y * reach, origin.z + d.z * reach);
    if (std::fabs(end.z - origin.z) <= kQueryParallelTolerance)
        return 0;
    dynamic_array<RaycastHit2D> hits(kMemTempAlloc);
    // The z values at the ray's two ends serve as the depth range, so only colliders between them
    // are candidates.
    LinecastAll(Vector2f(origin.x, origin.y), Vector2f(end.x, end.y), layerMask, origin.z, end.z, hits);
    const bool forward = d.z > 0.0f;
    // The cast sorted by position along the shadow, but the ray meets the colliders by depth:
    // rising z when it points up the axis, falling z otherwise.
    std::sort(hits.begin(), hits.end(), [forward](const RaycastHit2D& a, const RaycastHit2D& b) {
        const float za = DepthOfCollider2D(*a.collider);
        const float zb = DepthOfCollider2D(*b.collider);
        return forward ? za < zb : za > zb;
    });
    for (RaycastHit2D hit : hits)
    {
        // Protects the division below. The earlier test used the scaled ray, so a unit z of 5e-7
        // over 100000 units covers 0.05 and passes there, yet is skipped here.
        if (std::fabs(d.z) <= kQueryParallelTolerance)
            continue;
        // Length along the ray to the collider's plane: from z -10 with a unit z of 1, a collider
        // at z 0 gives 10.
        const float t = (DepthOfCollider2D(*hit.collider) - origin.z) / d.z;
        if (t < 0.0f)
            continue;
        const Vector2f p(origin.x + d.x * t, origin.y + d.y * t);
        // The shadow crossing a collider does not mean that the ray does. The crossing point in
        // its plane has to lie inside it.
        if (!hit.collider->OverlapPoint(p))
            continue;
        // Point, distance and fraction now describe the 3D ray, while the normal and centroid keep
        // the values of the 2D cast.
        hit.point = p;
        hit.distance = t;
        hit.fraction = t * scale;
        out.push_back(hit);
    }
    return static_cast<int>(out.size());
}

int Physics2DManager::GetRayIntersection(const Vector3f& origin, const Vector3f& direction, float distance, int layerMask,
                                         RaycastHit2D* buffer, int capacity) const
{
    dynamic_array<RaycastHit2D> hits(kMemTempAlloc);
    // The order is by depth, so a buffer of one gets the first collider that the ray passes
    // through.
    GetRayIntersectionAll(origin, direction, distance, layerMask, hits);
    return CopyHits2D(hits, buffer, capacity);
}

int Physics2DManager::OverlapPointAll(const Vector2f& point, int layerMask, float minDepth, float maxDepth,
                                      dynamic_array<Collider2D*>& out) const
{
    return OverlapPoint2D(point, MakeQueryFilter2D(layerMask, minDepth, maxDepth), out);
}

Collider2D* Physics2DManager::OverlapPoint(const Vector2f& point, int layerMask, float minDepth, float maxDepth) const
{
    dynamic_array<Collider2D*> found(kMemTempAlloc);
    // Element 0 is the collider with the lowest z, and null means that nothing was found.
    return OverlapPointAll(point, layerMask, minDepth, maxDepth, found) > 0 ? found[0] : nullptr;
}

int Physics2DManager::OverlapCircleAll(const Vector2f& center, float radius, int layerMask, float minDepth, float maxDepth,
                                       dynamic_array<Collider2D*>& out) const
{
    // A tiny, negative or NaN radius becomes a point test, which also empties out.
    if (!(radius >= kQueryMinCircleRadius))
        return OverlapPointAll(center, layerMask, minDepth, maxDepth, out);
    b2CircleShape circle;
    // The centre goes into the shape itself, because OverlapShape2D places it at the identity
    // transform.
    circle.m_p.Set(center.x, center.y);
    circle.m_radius = radius;
    return OverlapShape2D(circle, MakeQueryFilter2D(layerMask, minDepth, maxDepth), out);
}

Collider2D* Physics2DManager::OverlapCircle(const Vector2f& center, float radius, int layerMask, float minDepth, float maxDepth) const
{
    dynamic_array<Collider2D*> found(kMemTempAlloc);
    return OverlapCircleAll(center, radius, layerMask, minDepth, maxDepth, found) > 0 ? found[0] : nullptr;
}

int Physics2DManager::OverlapAreaAll(const Vector2f& pointA, const Vector2f& pointB, int layerMask, float minDepth, float maxDepth,
                                     dynamic_array<Collider2D*>& out) const
{
    out.clear();
    // The two points may be any opposite corners. (4, 0) and (0, 2) give half extents 2 and 1
    // around the centre (2, 1).
    const float minX = std::min(pointA.x, pointB.x);
    const float maxX = std::max(pointA.x, pointB.x);
    const float minY = std::min(pointA.y, pointB.y);
    const float maxY = std::max(pointA.y, pointB.y);
    if (!std::isfinite(minX) || !std::isfinite(maxX) || !std::isfinite(minY) || !std::isfinite(maxY))
        return 0;
    const float hx = (maxX - minX) * 0.5f;
    const float hy = (maxY - minY) * 0.5f;
    // A flat rectangle stays a box: its polygon radius still gives it area, so colliders along the line are found.
    b2PolygonShape box;
    box.SetAsBox(hx, hy, b2Vec2(minX + hx, minY + hy), 0.0f);
    box.m_radius = GetPhysics2DSolverTuning().polygonRadius;
    return OverlapShape2D(box, MakeQueryFilter2D(layerMask, minDepth, maxDepth), out);
}

Collider2D* Physics2DManager::OverlapArea(const Vector2f& pointA, const Vector2f& pointB, int layerMask, float minDepth,
                                          float maxDepth) const
{
    dynamic_array<Collider2D*> found(kMemTempAlloc);
    return OverlapAreaAll(pointA, pointB, layerMask, minDepth, maxDepth, found) > 0 ? found[0] : nullptr;
}

Object* Physics2DManager::GetRaycastHitGameObject(const RaycastHit2D& hit) const
{
    if (hit.collider == nullptr)
        return nullptr;
    b2Body* body = hit.collider->GetFixtureBody();
    // A collider on a moving body answers with the rigidbody's object, which may be a parent of
    // its own. A static body, or one without user data, falls through to the collider's object.
    if (body != nullptr && body->GetType() != b2_staticBody)
    {
        // The cast is unchecked, so the user data of a body that is not static has to be either
        // null or the address of its Rigidbody2D.
        if (Rigidbody2D* rigidbody = reinterpret_cast<Rigidbody2D*>(body->GetUserData().pointer))
            return rigidbody->GetGameObjectPtr();
    }
    return hit.collider->GetGameObjectPtr();
}

Object* Physics2DRaycastTry(const Ray& ray, float distance, int layerMask)
{
    // Null from module start to cleanup exactly as the module slot is.
    const Physics2DManager* manager = GetPhysics2DManagerInstance();
    RaycastHit2D hit;
    // Asks for a single hit, the first by depth. Without a manager the test stops before the
    // query, and hit is read only when one was written.
    if (manager == nullptr || manager->GetRayIntersection(ray.GetOrigin(), ray.GetDirection(), distance, layerMask, &hit, 1) == 0)
        return nullptr;
    return manager->GetRaycastHitGameObject(hit);
}
