/*
 * Plans one agent's velocity by trying candidates and keeping the one with the lowest penalty.
 * Reset comes first because the Add methods measure against the agent's position, radius and
 * height; they reduce neighbours, walls and obstacles to circles, walls and rectangles, with the
 * agent shrunk to a point. SampleVelocity then calls Prepare to complete the rectangles and runs
 * ScoreCandidate over rings of velocities that shrink around the best one so far. The lists are
 * fixed arrays, and items beyond kMaxItems are dropped without notice.
 */
#include "Runtime/Navigation/Crowd/AvoidanceSampler.h"

#include <cfloat>
#include <cmath>
#include <vector>

#include "Runtime/Core/Math/MathConstants.h"
#include "Runtime/Core/Math/Vector2.h"
#include "Runtime/Navigation/Carving/ObstacleShapeGeometry.h"
#include "Runtime/Navigation/Crowd/CrowdManager.h"
#include "Runtime/Navigation/NavMesh/NavMeshGeometry.h"

namespace
{
const float kAvoidTouchDistanceSqr = 0.0025f; // 0.05 squared
const float kAvoidLengthEpsilon = 1e-6f;
const float kAvoidWallWeight = 0.5f;
const int kAvoidMaxDivisions = 7;
const int kAvoidMaxRings = 3;

// Projects the point onto the segment and clamps to its ends; a segment of no length counts as the
// point p. For a = (3, 4), p = (0, 0) and q = (2, 0), t is 1.5, clamped to 1, and the result is 1
// + 16 = 17.
float AvoidSegmentDistanceSqr(float ax, float az, float px, float pz, float qx, float qz)
{
    const float ex = qx - px, ez = qz - pz;
    const float d = ex * ex + ez * ez;
    float t = d > 0.0f ? ((ax - px) * ex + (az - pz) * ez) / d : 0.0f;
    t = t < 0.0f ? 0.0f : (t > 1.0f ? 1.0f : t);
    const float dx = px + ex * t - ax, dz = pz + ez * t - az;
    return dx * dx + dz * dz;
}

// Times (t0, t1) at which a point at rel moving with v is at distance r from the origin; false when never.
bool AvoidDiscInterval(float relX, float relZ, float vx, float vz, float r, float& t0, float& t1)
{
    const float A = vx * vx + vz * vz;
    // A relative speed below 0.01 counts as no approach, which also keeps the divisions below away
    // from zero.
    if (A < 0.0001f)
        return false;
    // Relative to the point, the disc centre is at s = -rel.
    const float sx = -relX, sz = -relZ;
    // B is half the usual linear coefficient, so no factors 2 and 4 appear. With rel = (-5, 0), v
    // = (1, 0) and r = 1: A = 1, B = 5, C = 24, D = 1, so contact lasts from 4 to 6.
    const float B = vx * sx + vz * sz;
    const float C = sx * sx + sz * sz - r * r;
    const float D = B * B - A * C;
    if (D < 0.0f)
        return false;
    const float root = std::sqrt(D);
    t0 = (B - root) / A;
    t1 = (B + root) / A;
    return true;
}

// Narrows [t0, t1] to the times at which |p + v t| <= h; false when it never is.
bool AvoidSlabInterval(float p, float v, float h, float& t0, float& t1)
{
    if (std::fabs(v) <= kAvoidLengthEpsilon)
        return std::fabs(p) <= h; // moving along the slab: inside for ever or never
    // Times at the two faces of the slab. A negative v reverses them: p = 5, h = 1, v = -1 gives a
    // = 6 and b = 4, so they are swapped.
    float a = (-h - p) / v, b = (h - p) / v;
    if (a > b)
    {
        const float swap = a;
        a = b;
        b = swap;
    }
    // Intersects with the interval passed in. That can leave t1 < t0 although true is returned, so
    // ScoreCandidate tests for it after the second slab.
    if (a > t0)
        t0 = a;
    if (b < t1)
        t1 = b;
    return true;
}
}

// The class has no constructor, so the counts hold nothing usable before this call. The horizon
// values stay 0 until Prepare sets them.
void AvoidanceSampler::Reset(const Vector3f& position, float radius, float height)
{
    m_CircleCount = m_WallCount = m_RectangleCount = 0;
    m_Position = position;
    m_Radius = radius;
    m_Height = height;
    m_Horizon = m_InvHorizon = m_InvDesiredSpeed = 0.0f;
}

// Adding the agent's own radius lets the scoring treat the agent as a point. The weight sets how
// far the item's velocity, rather than the agent's, enters the relative velocity in
// ScoreCandidate.
void AvoidanceSampler::AddCircle(const Vector3f& position, float radius, float weight, const Vector3f& velocity)
{
    if (m_CircleCount >= kMaxItems)
        return;
    Circle& c = m_Circles[m_CircleCount++];
    c.px = position.x;
    c.pz = position.z;
    c.vx = velocity.x;
    c.vz = velocity.z;
    c.radius = m_Radius + radius;
    c.weight = weight;
}

void AvoidanceSampler::AddWallSegment(const Vector3f& p, const Vector3f& q)
{
    if (m_WallCount >= kMaxItems)
        return;
    const Vector3f& a = m_Position;
    const float d2 = AvoidSegmentDistanceSqr(a.x, a.z, p.x, p.z, q.x, q.z);
    // The cross product is negative when the agent is left of the direction p to q, with x right
    // and z up. For p = (0, 0) and q = (1, 0), an agent at z = 1 drops the wall and one at z = -1
    // keeps it. A wall within touching distance is kept from either side.
    if (d2 >= kAvoidTouchDistanceSqr && (a.x - p.x) * (q.z - p.z) - (q.x - p.x) * (a.z - p.z) < 0.0f)
        return;
    Wall& w = m_Walls[m_WallCount++];
    w.px = p.x;
    w.pz = p.z;
    w.qx = q.x;
    w.qz = q.z;
    w.weight = kAvoidWallWeight;
    w.touch = d2 < kAvoidTouchDistanceSqr;
}

// The radius must already include the agent's, unlike the one given to AddCircle.
void AvoidanceSampler::AddRectangle(float px, float pz, float qx, float qz, float radius, const Vector3f& velocity)
{
    if (m_RectangleCount >= kMaxItems)
        return;
    Rectangle& r = m_Rectangles[m_RectangleCount++];
    r.px = px;
    r.pz = pz;
    r.qx = qx;
    r.qz = qz;
    r.vx = velocity.x;
    r.vz = velocity.z;
    r.cx = r.cz = r.dx = r.dz = r.halfLength = 0.0f; // completed by Prepare
    r.radius = radius;
    r.weight = 1.0f;
}

// Cuts the capsule over the agent's height range. No overlap adds nothing, an upright cut adds one
// circle, and a slanted one adds a circle at each end and a rectangle between them. With a section
// radius of 0.5 and an agent radius of 0.3, both kinds end up 0.8 wide from their middle line.
void AvoidanceSampler::AddCapsuleObstacle(const CrowdObstacle& obstacle)
{
    float segment[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    float sectionRadius = 0.0f;
    const int centres = SliceCapsule(segment, sectionRadius, obstacle.position, obstacle.halfExtents, obstacle.yAxis,
                                     m_Position.y, m_Position.y + m_Height);
    for (int i = 0; i < centres; ++i)
        AddCircle(Vector3f(segment[2 * i], m_Position.y, segment[2 * i + 1]), sectionRadius, 1.0f, obstacle.velocity);
    if (centres == 2)
        AddRectangle(segment[0], segment[1], segment[2], segment[3], sectionRadius + m_Radius, obstacle.velocity);
}

// Turns the sides of the box that face the agent into rectangles of half-width m_Radius, with
// circles of the same radius rounding their corners.
void AvoidanceSampler::AddBoxObstacle(const CrowdObstacle& obstacle)
{
    Vector3f corners[8];
    boxCorners(corners, obstacle.position, obstacle.halfExtents, obstacle.xAxis, obstacle.yAxis, obstacle.zAxis);
    // Per thread and kept: each agent's avoidance outlines its boxes every frame.
    thread_local std::vector<float> segments;
    thread_local std::vector<Vector2f> outline;
    const int n = CalcBoxOutlineSegments(segments, outline, corners, m_Position.y, m_Position.y + m_Height, m_Radius);
    const float ax = m_Position.x, az = m_Position.z;
    // Two neighbouring facing edges share a vertex, and the flag keeps its circle from being added
    // twice. Vertices from index 32 on have no flag and may be entered twice.
    bool vertexAdded[32] = {};
    for (int i = 0; i < n; ++i)
    {
        // Edge i runs from outline[i] to the next vertex; segments[i] is its copy moved out by the radius.
        const int next = (i + 1) % n;
        const Vector2f& u = outline[i];
        const Vector2f& v = outline[next];
        const float* moved = &segments[4 * i];
        // The outline winds clockwise, so a value of zero or less puts the agent outside this edge
        // or on its line. The second test also keeps an edge whose moved copy the agent touches,
        // even from its inner side.
        const bool facing = (ax - u.x) * (v.y - u.y) - (v.x - u.x) * (az - u.y) <= 0.0f ||
                            AvoidSegmentDistanceSqr(ax, az, moved[0], moved[1], moved[2], moved[3]) < kAvoidTouchDistanceSqr;
        if (!facing)
            continue;
        AddRectangle(u.x, u.y, v.x, v.y, m_Radius, obstacle.velocity);
        for (int end : {i, next})
            if (end >= 32 || !vertexAdded[end])
            {
                if (end < 32)
                    vertexAdded[end] = true;
                AddCircle(Vector3f(outline[end].x, m_Position.y, outline[end].y), 0.0f, 1.0f, obstacle.velocity);
            }
    }
}

// Divides by both speed and horizon, so neither may be zero; SampleVelocity returns earlier for
// values below 1e-5. An edge too short to have a direction gets halfLength 0, which ScoreCandidate
// reads as a disc. Call it after the last Add, or the new rectangles have no direction.
void AvoidanceSampler::Prepare(float desiredSpeed, float horizon, const AvoidanceSamplingParams& params)
{
    for (int i = 0; i < m_RectangleCount; ++i)
    {
        Rectangle& r = m_Rectangles[i];
        r.cx = 0.5f * (r.px + r.qx);
        r.cz = 0.5f * (r.pz + r.qz);
        const float ex = r.qx - r.px, ez = r.qz - r.pz;
        const float length = std::sqrt(ex * ex + ez * ez);
        if (length >= kAvoidLengthEpsilon)
        {
            r.dx = ex / length;
            r.dz = ez / length;
            r.halfLength = 0.5f * length;
        }
        else
            r.dx = r.dz = r.halfLength = 0.0f;
    }
    m_Params = params;
    m_Horizon = horizon;
    m_InvHorizon = 1.0f / horizon;
    m_InvDesiredSpeed = 1.0f / desiredSpeed;
}

// Finds the earliest weighted impact time within the horizon and adds the costs of straying from
// the desired and the current velocity. Lower is better. With an impact weight of 2, a candidate
// without a hit pays 2 / 1.1, about 1.8, and one that hits at once pays 2 / 0.1 = 20.
float AvoidanceSampler::ScoreCandidate(const Vector3f& c, const Vector3f& a, const Vector3f& v,
                                       const Vector3f& dv) const
{
    float tmin = m_Horizon;
    for (int i = 0; i < m_CircleCount; ++i)
    {
        const Circle& o = m_Circles[i];
        // The velocity subtracted is a blend: with weight 1 it is the item's own, with weight 0.5
        // the mean of the agent's and the item's, so both sides share the evasion.
        const float vx = c.x - ((1.0f - o.weight) * v.x + o.weight * o.vx);
        const float vz = c.z - ((1.0f - o.weight) * v.z + o.weight * o.vz);
        float t0, t1;
        if (!AvoidDiscInterval(a.x - o.px, a.z - o.pz, vx, vz, o.radius, t0, t1))
            continue;
        // An interval of -1 to 4 gives 0.5 and one of -4 to 1 gives 8, so candidates that soon
        // leave the overlap score better than those heading further in.
        if (t0 < 0.0f && t1 > 0.0f) // already overlapping: deeper overlaps count as sooner
            t0 = -2.0f * t0 / t1;
        if (t0 >= 0.0f && t0 < tmin)
            tmin = t0;
    }
    for (int i = 0; i < m_RectangleCount; ++i)
    {
        const Rectangle& r = m_Rectangles[i];
        const float vx = c.x - ((1.0f - r.weight) * v.x + r.weight * r.vx);
        const float vz = c.z - ((1.0f - r.weight) * v.z + r.weight * r.vz);
        const float relX = a.x - r.cx, relZ = a.z - r.cz;
        float t0, t1;
        if (r.halfLength < kAvoidLengthEpsilon)
        {
            if (!AvoidDiscInterval(relX, relZ, vx, vz, r.radius, t0, t1))
                continue;
        }
        else
        {
            // Works in the edge's own axes: one slab of halfLength along it and one of radius
            // across it. The contact time is where the two intervals overlap.
            const float nx = -r.dz, nz = r.dx;
            const float alongV = vx * r.dx + vz * r.dz, acrossV = vx * nx + vz * nz;
            // Without relative motion neither slab would narrow the interval, and t0 would stay at
            // -FLT_MAX.
            if (std::fabs(alongV) <= kAvoidLengthEpsilon && std::fabs(acrossV) <= kAvoidLengthEpsilon)
                continue;
            t0 = -FLT_MAX;
            t1 = FLT_MAX;
            if (!AvoidSlabInterval(relX * r.dx + relZ * r.dz, alongV, r.halfLength, t0, t1) ||
                !AvoidSlabInterval(relX * nx + relZ * nz, acrossV, r.radius, t0, t1) || t1 < t0)
                continue;
        }
        if (t0 < 0.0f && t1 > 0.0f)
            t0 = -2.0f * t0 / t1;
        // A hit at the middle counts twice as early as one at the ends.
        const float ex = r.qx - r.px, ez = r.qz - r.pz;
        const float lengthSqr = ex * ex + ez * ez;
        float k = 0.0f;
        if (lengthSqr != 0.0f)
        {
            // u is the place of the hit along the edge, 0 at p and 1 at q. A hit at t0 = 2 counts
            // as 1 for u = 0.5, as 1.25 for u = 0.25 and as 2 at the ends.
            const float u = ((a.x + vx * t0 - r.px) * ex + (a.z + vz * t0 - r.pz) * ez) / lengthSqr;
            k = u < 0.0f ? 0.0f : (u > 1.0f ? 2.0f : 2.0f * u);
        }
        const float t = t0 * (0.5f + 0.5f * (1.0f - k) * (1.0f - k));
        if (t >= 0.0f && t < tmin)
            tmin = t;
    }
    for (int i = 0; i < m_WallCount; ++i)
    {
        const Wall& w = m_Walls[i];
        const float ex = w.qx - w.px, ez = w.qz - w.pz;
        if (w.touch)
        {
            // A touching wall has no useful hit time, so the direction decides: a candidate that
            // does not head to the wall's right side gets impact time 0. Nothing can be lower,
            // hence the break.
            if (ez * c.x - ex * c.z <= 0.0f)
            {
                tmin = 0.0f;
                break;
            }
            continue;
        }
        const float D = ex * c.z - ez * c.x;
        float hit = FLT_MAX;
        if (std::fabs(D) >= kAvoidLengthEpsilon)
        {
            // t is the time at which the candidate's path crosses the wall's line, s the place
            // along the wall from 0 to 1. A parallel path leaves hit at FLT_MAX.
            const float t = (ez * (a.x - w.px) - ex * (a.z - w.pz)) / D;
            const float s = ((a.x - w.px) * c.z - (a.z - w.pz) * c.x) / D;
            if (t >= 0.0f && s >= 0.0f && s <= 1.0f)
                hit = t;
        }
        // The weight of 0.5 doubles the time, so a wall reached after 1 second counts like a disc
        // reached after 2.
        const float weighted = hit / w.weight;
        if (weighted < tmin)
            tmin = weighted;
    }
    const float toDesiredX = dv.x - c.x, toDesiredZ = dv.z - c.z;
    const float toCurrentX = v.x - c.x, toCurrentZ = v.z - c.z;
    return m_Params.desiredVelocityWeight * std::sqrt(toDesiredX * toDesiredX + toDesiredZ * toDesiredZ) *
               m_InvDesiredSpeed +
           m_Params.currentVelocityWeight * std::sqrt(toCurrentX * toCurrentX + toCurrentZ * toCurrentZ) *
               m_InvDesiredSpeed +
           m_Params.impactTimeWeight / (tmin * m_InvHorizon + 0.1f);
}

int AvoidanceSampler::SampleVelocity(const Vector3f& velocity, const Vector3f& desiredVelocity, float radius,
                                     float height, float desiredSpeed, Vector3f& plannedVelocity, float horizon,
                                     const AvoidanceSamplingParams& params)
{
    (void)radius;
    (void)height;
    // Rectangles need no test of their own, because the methods that add them add circles too.
    // With nothing to avoid, the desired velocity passes unchanged.
    if (horizon < 1e-5f || (m_CircleCount == 0 && m_WallCount == 0))
    {
        plannedVelocity = desiredVelocity;
        return 0;
    }
    plannedVelocity = Vector3f::zero;
    if (desiredSpeed < 1e-5f)
        return 0;
    Prepare(desiredSpeed, horizon, params);

    // Zero counts as one, and the upper limits keep the pattern within its fixed array of 1 + 7 *
    // 3 = 22 points.
    int divisions = params.sampleDivisions == 0 ? 1 : params.sampleDivisions;
    divisions = divisions > kAvoidMaxDivisions ? kAvoidMaxDivisions : divisions;
    int rings = params.sampleRings == 0 ? 1 : params.sampleRings;
    rings = rings > kAvoidMaxRings ? kAvoidMaxRings : rings;
    const int levels = params.sampleLevels;

    float pattern[2 * (1 + kAvoidMaxDivisions * kAvoidMaxRings)];
    int points = 1;
    pattern[0] = pattern[1] = 0.0f;
    // The pattern is turned so that its first ring has a point straight along the desired
    // direction.
    const float a0 = std::atan2(desiredVelocity.z, desiredVelocity.x);
    const float da = 2.0f * kPI / static_cast<float>(divisions);
    for (int j = 0; j < rings; ++j)
    {
        // Rings run from the outside in: three of them have radii 1, 2/3 and 1/3. Odd ones are
        // turned by half a step so that their points fall between those of their neighbours.
        const float rho = static_cast<float>(rings - j) / static_cast<float>(rings);
        const float start = a0 + ((j & 1) ? 0.5f * da : 0.0f);
        for (int i = 0; i < divisions; ++i, ++points)
        {
            const float angle = start + static_cast<float>(i) * da;
            pattern[2 * points] = rho * std::cos(angle);
            pattern[2 * points + 1] = rho * std::sin(angle);
        }
    }

    // The centre leans a little to the right of the desired direction, seen from above.
    float centreX = params.desiredVelocityBias * desiredVelocity.x + 0.04f * desiredVelocity.z;
    float centreZ = params.desiredVelocityBias * desiredVelocity.z - 0.04f * desiredVelocity.x;
    if (levels == 0)
    {
        plannedVelocity = Vector3f(centreX, 0.0f, centreZ);
        return 0;
    }
    // With a bias of 0.7 and a speed of 2, the centre sits near 1.4 and the radius is 0.6, so the
    // pattern reaches out to about full speed ahead.
    float cr = desiredSpeed * (1.0f - params.desiredVelocityBias);
    const float limitSqr = (desiredSpeed + 0.001f) * (desiredSpeed + 0.001f);
    int scored = 0;
    float bestX = 0.0f, bestZ = 0.0f;
    for (int k = 0; k < levels; ++k)
    {
        float bestPenalty = FLT_MAX;
        bestX = bestZ = 0.0f;
        for (int i = 0; i < points; ++i)
        {
            Vector3f candidate;
            // The desired velocity itself is tried first, without the speed limit, so the first
            // level always has a candidate to score.
            if (k == 0 && i == 0)
                candidate = Vector3f(desiredVelocity.x, 0.0f, desiredVelocity.z);
            else
            {
                candidate = Vector3f(centreX + cr * pattern[2 * i], 0.0f, centreZ + cr * pattern[2 * i + 1]);
                if (candidate.x * candidate.x + candidate.z * candidate.z > limitSqr)
                    continue;
            }
            const float penalty = ScoreCandidate(candidate, m_Position, velocity, desiredVelocity);
            ++scored;
            if (penalty < bestPenalty)
            {
                bestPenalty = penalty;
                bestX = candidate.x;
                bestZ = candidate.z;
            }
        }
        // The next level searches around the winner at half the radius, for example 0.6, 0.3,
        // 0.15. Its point 0 is that winner again, so it competes with its finer neighbours unless
        // it exceeds the speed limit.
        centreX = bestX;
        centreZ = bestZ;
        cr *= 0.5f;
    }
    plannedVelocity = Vector3f(bestX, 0.0f, bestZ);
    return scored;
}
