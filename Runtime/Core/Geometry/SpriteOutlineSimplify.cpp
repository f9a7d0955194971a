/*
 * Turns a traced contour into a path with few points, in two stages. BuildOutlinePath thins the
 * contour to the ends of its straight stretches, offsets it and stores the result in savedPoints.
 * ReduceOutlinePath restarts from there and removes one vertex at a time, the cheapest in added
 * area first. Normals, convexity and costs live on the points and are recomputed only for the
 * indices in workList, which each removal refills with vertices it affected. Paths are closed, so
 * neighbour indices wrap. ComputeAutomaticReduction reads savedPoints across the outline and needs
 * all paths built first.
 */
#include "Runtime/Core/Geometry/SpriteOutlineSimplify.h"
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstring>
#include "Runtime/Core/Geometry/SpriteOutlineTrace.h"

namespace
{
const float kNormalEpsilon = 0.00001f;
const float kPushEpsilon = 0.00001f;
const float kCrossingEpsilon = 0.00001f;
const int kParallelUlps = 10;
// Points per path below which reduction leaves a path alone, and the fewest it cuts down to.
const size_t kMinReduciblePoints = 5;
// Fraction of the area per remaining point that automatic reduction aims at (bits 0x39D55555).
const float kAutomaticReductionFactor = 0x1.aaaaaap-12f;

inline float Cross(float ax, float ay, float bx, float by)
{
    return ax * by - ay * bx;
}

// Floats mapped onto integers that order like the floats, -0 and +0 both 0.
inline int64_t OrderedFloatBits(float f)
{
    int32_t i;
    memcpy(&i, &f, sizeof(i));
    // -0.0 has the bits INT32_MIN and maps to 0, the next float below it to -1. The 64-bit result
    // lets WithinUlps subtract any two values without overflow.
    return i < 0 ? static_cast<int64_t>(INT32_MIN) - i : static_cast<int64_t>(i);
}

inline bool WithinUlps(float a, float b, int ulps)
{
    const int64_t d = OrderedFloatBits(a) - OrderedFloatBits(b);
    return (d < 0 ? -d : d) <= ulps;
}

inline size_t Wrap(ptrdiff_t i, size_t n)
{
    const ptrdiff_t m = static_cast<ptrdiff_t>(n);
    // The remainder takes the sign of the dividend: -1 % 5 is -1, which becomes 4. n must not be
    // 0.
    ptrdiff_t r = i % m;
    return static_cast<size_t>(r < 0 ? r + m : r);
}

int StepDirection(const OutlinePoint& from, const OutlinePoint& to)
{
    const int sx = (to.x > from.x) - (to.x < from.x);
    const int sy = (to.y > from.y) - (to.y < from.y);
    return ContourStartDirection(0, 0, sx, sy);
}

OutlinePoint MakeOutlinePoint(float x, float y)
{
    OutlinePoint p;
    p.x = x;
    p.y = y;
    p.normalX = 0.0f;
    p.normalY = 0.0f;
    p.convexity = 0;
    p.accumulatedCost = 0.0f;
    p.removalCost = -1.0f;
    p.displacement = 0.0f;
    return p;
}

void EdgeNormal(float ex, float ey, float& nx, float& ny)
{
    const float length = std::sqrt(ex * ex + ey * ey);
    if (length <= kNormalEpsilon)
    {
        nx = ny = 0.0f;
        return;
    }
    // Right-hand normal of the edge: (4, 0) gives (0, -1). The opaque area lies to the left of
    // counter-clockwise outers and clockwise holes alike, so this side faces away from it.
    nx = ey / length;
    ny = -ex / length;
}
}

// Splits the span where it strays furthest from its chord until the pieces fit, as Douglas-Peucker
// does. It marks only the end of a span, so the begin has to be marked as the end of another one;
// SimplifyContour ensures that by running spans round the whole ring.
void SimplifyContourSpan(const dynamic_array<OutlinePoint>& points, size_t a, size_t b, bool* keep)
{
    const size_t n = points.size();
    // Pending spans; an explicit stack, as long contours split one point at a time.
    dynamic_array<size_t> pending(points.label());
    pending.push_back(a);
    pending.push_back(b);
    while (!pending.empty())
    {
        const size_t end = pending.back();
        pending.pop_back();
        const size_t begin = pending.back();
        pending.pop_back();
        keep[end] = true;

        const OutlinePoint& pa = points[begin];
        const OutlinePoint& pb = points[end];
        const float chordX = pb.x - pa.x;
        const float chordY = pb.y - pa.y;
        float largest = -1.0f;
        size_t split = end;
        // The span may run past the last index: with n = 10, going from 8 to 1 visits 9 and 0.
        for (size_t i = (begin + 1) % n; i != end; i = (i + 1) % n)
        {
            const float d = std::fabs(Cross(chordX, chordY, points[i].x - pa.x, points[i].y - pa.y));
            if (d > largest)
            {
                largest = d;
                split = i;
            }
        }
        if (split == end)
            continue; // no inner point
        // The cross product divided by the longer chord component is the deviation along the other
        // axis, and half a pixel of that is allowed. For chord (4, 2), an inner point at (1, 1)
        // from the start gives 4 * 1 - 2 * 1 = 2, within 0.5 * 4 = 2, while (2, 2) gives 4 and
        // splits the span.
        const float tolerance = 0.5f * std::fmax(std::fabs(chordX), std::fabs(chordY));
        if (largest <= tolerance)
            continue;
        pending.push_back(split);
        pending.push_back(end);
        pending.push_back(begin);
        pending.push_back(split);
    }
}

void ComputeOutlineNormal(dynamic_array<OutlinePoint>& points, size_t index)
{
    const size_t n = points.size();
    OutlinePoint& q = points[index];
    const OutlinePoint& p = points[Wrap(static_cast<ptrdiff_t>(index) - 1, n)];
    const OutlinePoint& next = points[Wrap(static_cast<ptrdiff_t>(index) + 1, n)];
    float n1x, n1y, n2x, n2y;
    EdgeNormal(q.x - p.x, q.y - p.y, n1x, n1y);
    EdgeNormal(next.x - q.x, next.y - q.y, n2x, n2y);
    // The sum bisects the two edge normals: for edges (4, 0) and (0, 4) they are (0, -1) and (1,
    // 0), giving about (0.71, -0.71). Edges that double back cancel out and leave (0, 0).
    const float sx = n1x + n2x;
    const float sy = n1y + n2y;
    const float length = std::sqrt(sx * sx + sy * sy);
    if (length <= kNormalEpsilon)
    {
        q.normalX = q.normalY = 0.0f;
        return;
    }
    q.normalX = sx / length;
    q.normalY = sy / length;
}

void SimplifyContour(dynamic_array<OutlinePoint>& points, float offset)
{
    const size_t n = points.size();
    if (n < 3)
        return;

    // Anchors where the run of step directions breaks. A run may hold its first
    // direction and the two ring neighbours of it, but not all three: a digital
    // straight line uses at most two neighbouring directions.
    dynamic_array<size_t> anchors(points.label());
    anchors.push_back(0);
    bool inRun = false;
    int runDirection = 0;
    int used[3] = {0, 0, 0};
    int usedCount = 0;
    for (size_t i = 0; i + 1 < n; ++i)
    {
        const int d = StepDirection(points[i], points[i + 1]);
        if (d < 0)
            continue; // zero-length step: keeps the current run
        if (!inRun)
        {
            inRun = true;
            runDirection = d;
            used[0] = d;
            usedCount = 1;
            continue;
        }
        // Directions form a ring of eight, hence the masks: for runDirection 0 the neighbours are
        // 1 and 7.
        bool breaks = d != runDirection && d != ((runDirection + 1) & 7) && d != ((runDirection + 7) & 7);
        if (!breaks)
        {
            bool seen = false;
            for (int k = 0; k < usedCount; ++k)
                seen = seen || used[k] == d;
            if (!seen)
                used[usedCount++] = d;
            // The steps 0, 1, 0, 7 break at the 7. Ending the run at three also keeps used within
            // its bounds.
            breaks = usedCount == 3;
        }
        if (breaks)
        {
            if (anchors.back() != i)
                anchors.push_back(i);
            inRun = false;
        }
    }

    dynamic_array<bool> keep(n, false, points.label());
    for (size_t k = 0; k < anchors.size(); ++k)
        SimplifyContourSpan(points, anchors[k], anchors[(k + 1) % anchors.size()], keep.data());

    // Kept points in span order: from the one after anchor 0 round to anchor 0.
    dynamic_array<OutlinePoint> kept(points.label());
    for (size_t i = 1; i <= n; ++i)
    {
        const size_t index = i % n;
        if (keep[index])
            kept.push_back(points[index]);
    }
    points.swap(kept);

    const size_t m = points.size();
    // All normals are computed before any point moves; otherwise later normals would be taken from
    // neighbours already offset.
    for (size_t i = 0; i < m; ++i)
        ComputeOutlineNormal(points, i);
    for (size_t i = 0; i < m; ++i)
    {
        points[i].x += offset * points[i].normalX;
        points[i].y += offset * points[i].normalY;
    }
}

void ComputeOutlineConvexity(dynamic_array<OutlinePoint>& points, size_t index)
{
    const size_t n = points.size();
    const OutlinePoint& p = points[Wrap(static_cast<ptrdiff_t>(index) - 1, n)];
    OutlinePoint& q = points[index];
    const OutlinePoint& next = points[Wrap(static_cast<ptrdiff_t>(index) + 1, n)];
    // Positive when Q lies to the left of the line from P to N. P = (0, 0), Q = (4, 0), N = (4, 4)
    // gives 4 * 0 - 4 * 4 = -16, a convex corner of a counter-clockwise path.
    const float c = Cross(next.x - p.x, next.y - p.y, q.x - p.x, q.y - p.y);
    int sign = -1;
    if (c > 0.0f)
    {
        sign = 1;
    }
    else if (c == 0.0f)
    {
        // Collinear: decided by the first non-zero component of P->N's right-hand normal.
        const float first = p.y - next.y;
        const float second = next.x - p.x;
        // A straight stretch towards +y therefore gets 1 and is cut at no cost, while one towards
        // +x gets -1 and is costed as a push. When P and N coincide, -1 stays.
        if (first != 0.0f)
            sign = first < 0.0f ? 1 : -1;
        else if (second != 0.0f)
            sign = second < 0.0f ? 1 : -1;
    }
    q.convexity = sign;
}

void ComputeVertexCutCost(dynamic_array<OutlinePoint>& points, size_t index)
{
    const size_t n = points.size();
    const OutlinePoint& p = points[Wrap(static_cast<ptrdiff_t>(index) - 1, n)];
    OutlinePoint& q = points[index];
    const OutlinePoint& next = points[Wrap(static_cast<ptrdiff_t>(index) + 1, n)];
    // Twice the area of triangle P, Q, N: what cutting Q off adds.
    const float k = (q.y - p.y) * (next.x - p.x) - (p.x - q.x) * (p.y - next.y);
    q.displacement = 0.0f;
    // k is the same cross product that decides convexity, so a vertex marked 1 has k >= 0, and a
    // collinear one costs 0.
    q.removalCost = k >= 0.0f ? k : -1.0f;
}

// Costs the removal of Q by sliding both neighbours along their normals until the line between
// them passes through Q. The neighbours' normals must be up to date. Each early return leaves Q
// marked as not removable.
void ComputeVertexPushCost(dynamic_array<OutlinePoint>& points, size_t index)
{
    const size_t n = points.size();
    OutlinePoint& q = points[index];
    q.removalCost = -1.0f;
    q.displacement = 0.0f;
    if (n < kMinReduciblePoints)
        return;
    const ptrdiff_t i = static_cast<ptrdiff_t>(index);
    const OutlinePoint& p2 = points[Wrap(i - 2, n)];
    const OutlinePoint& p = points[Wrap(i - 1, n)];
    const OutlinePoint& next = points[Wrap(i + 1, n)];
    const OutlinePoint& n2 = points[Wrap(i + 2, n)];

    // Pushing P and N out along their normals only works when the normals diverge a little.
    const float d = p.normalX * next.normalX + p.normalY * next.normalY;
    // A negative product means the normals are more than 90 degrees apart. The test near 0 also
    // catches a neighbour with the degenerate normal (0, 0).
    if (d < 0.0f || WithinUlps(d, 0.0f, kParallelUlps) || WithinUlps(d, 1.0f, kParallelUlps))
        return;

    // Q on the line through P' = P + t nP and N' = N + t nN:
    // cross(D + t E, F - t nP) = 0 with D = N - P, E = nN - nP, F = Q - P.
    const float dx = next.x - p.x, dy = next.y - p.y;
    const float ex = next.normalX - p.normalX, ey = next.normalY - p.normalY;
    const float fx = q.x - p.x, fy = q.y - p.y;
    // P = (-2, 0), Q = (0, -1), N = (2, 0) with normals (-0.6, -0.8) and (0.6, -0.8) give qa =
    // 0.96, qb = 2 and qc = -4. The roots are about -3.33 and 1.25; t = 1.25 moves P to (-2.75,
    // -1) and N to (2.75, -1), level with Q.
    const float qa = -Cross(next.normalX, next.normalY, p.normalX, p.normalY);
    const float qb = Cross(ex, ey, fx, fy) - Cross(dx, dy, p.normalX, p.normalY);
    const float qc = Cross(dx, dy, fx, fy);
    float t;
    if (std::fabs(qa) >= kPushEpsilon)
    {
        const float discriminant = qb * qb - 4.0f * qa * qc;
        if (discriminant < 0.0f)
            return;
        const float root = std::sqrt(discriminant);
        float t1 = (-qb - root) / (2.0f * qa);
        float t2 = (-qb + root) / (2.0f * qa);
        if (t1 > t2)
        {
            const float s = t1;
            t1 = t2;
            t2 = s;
        }
        // The shortest forward push wins: the smaller root when both are positive, else the
        // larger, which may still be negative and is refused below.
        t = (t1 > 0.0f && t2 > 0.0f) ? t1 : t2;
    }
    else
    {
        if (std::fabs(qb) <= kPushEpsilon)
            return;
        t = -qc / qb;
    }
    if (t < 0.0f)
        return;

    const float ppx = p.x + t * p.normalX, ppy = p.y + t * p.normalY;
    const float npx = next.x + t * next.normalX, npy = next.y + t * next.normalY;
    // Twice the signed areas of the triangles P2 P' P, P' Q P, Q N' N and N' N2 N, which lie
    // between the old and the new outline. The doubling matches the cut cost, so the search can
    // compare both kinds directly. A negative sum keeps Q out of the search.
    const float cost = Cross(ppx - p2.x, ppy - p2.y, p.x - p2.x, p.y - p2.y)
        + Cross(q.x - ppx, q.y - ppy, p.x - ppx, p.y - ppy)
        + Cross(npx - q.x, npy - q.y, next.x - q.x, next.y - q.y)
        + Cross(n2.x - npx, n2.y - npy, next.x - npx, next.y - npy);
    q.removalCost = cost;
    q.displacement = t;
}

int FindCheapestOutlineVertex(const OutlinePath& path)
{
    float best = FLT_MAX;
    int found = -1;
    for (size_t i = 0; i < path.points.size(); ++i)
    {
        const OutlinePoint& p = path.points[i];
        // Written as a negation so that NaN is passed over like -1.
        if (!(p.removalCost >= 0.0f))
            continue;
        // Counting what earlier removals added beside this vertex steers the next one elsewhere
        // instead of wearing away one spot. Ties go to the lowest index.
        const float total = p.removalCost + p.accumulatedCost;
        if (total < best)
        {
            best = total;
            found = static_cast<int>(i);
        }
    }
    return found;
}

bool SegmentCrossesOutline(const OutlinePath& path, float ax, float ay, float bx, float by, int skipVertex)
{
    const size_t n = path.points.size();
    const ptrdiff_t skip = skipVertex;
    for (size_t i = 0; i < n; ++i)
    {
        const size_t j = (i + 1) % n;
        if (static_cast<ptrdiff_t>(i) == skip || static_cast<ptrdiff_t>(j) == skip)
            continue;
        const OutlinePoint& c = path.points[i];
        const OutlinePoint& d = path.points[j];
        // A new edge between outline vertices always touches the edges that meet it there; without
        // this exact comparison those would count as crossings and block every cut.
        const bool sharesEnd = (c.x == ax && c.y == ay) || (c.x == bx && c.y == by) ||
                               (d.x == ax && d.y == ay) || (d.x == bx && d.y == by);
        if (sharesEnd)
            continue;
        const float denominator = (d.y - c.y) * (bx - ax) - (d.x - c.x) * (by - ay);
        const float numeratorA = (d.x - c.x) * (ay - c.y) - (d.y - c.y) * (ax - c.x);
        const float numeratorB = (bx - ax) * (ay - c.y) - (by - ay) * (ax - c.x);
        if (std::fabs(numeratorA) < kCrossingEpsilon && std::fabs(numeratorB) < kCrossingEpsilon &&
            std::fabs(denominator) < kCrossingEpsilon)
            continue; // collinear overlap is not a crossing
        if (std::fabs(denominator) < kCrossingEpsilon)
            continue; // parallel
        // ua runs along a-b and ub along c-d: (0, 0)-(2, 2) against (0, 2)-(2, 0) gives -4 / -8 =
        // 0.5 for both. The ends are included, so mere touching blocks a removal too.
        const float ua = numeratorA / denominator;
        const float ub = numeratorB / denominator;
        if (ua >= 0.0f && ua <= 1.0f && ub >= 0.0f && ub <= 1.0f)
            return true;
    }
    return false;
}

bool RemoveCheapestOutlineVertex(OutlinePath& path)
{
    dynamic_array<OutlinePoint>& points = path.points;
    const size_t n = points.size();
    if (n < kMinReduciblePoints)
        return false;
    // A blocked candidate gets cost -1 and the search runs again, so each attempt rules out a
    // different vertex and n attempts are enough. The mark lasts until a later pass recomputes
    // that vertex.
    for (size_t attempt = 0; attempt < n; ++attempt)
    {
        const int found = FindCheapestOutlineVertex(path);
        if (found < 0)
            return false;
        const ptrdiff_t qi = found;
        const size_t ip2 = Wrap(qi - 2, n), ip = Wrap(qi - 1, n), in = Wrap(qi + 1, n), in2 = Wrap(qi + 2, n);
        OutlinePoint& q = points[qi];
        OutlinePoint& p = points[ip];
        OutlinePoint& next = points[in];
        const size_t listedFrom = path.workList.size();

        if (q.convexity == -1)
        {
            const float t = q.displacement;
            const float ppx = p.x + t * p.normalX, ppy = p.y + t * p.normalY;
            const float npx = next.x + t * next.normalX, npy = next.y + t * next.normalY;
            const OutlinePoint& p2 = points[ip2];
            const OutlinePoint& n2 = points[in2];
            // Q lies on P'N' by construction, so the edges through Q always meet
            // P'N' at Q; they go away with Q and are not tested.
            if (SegmentCrossesOutline(path, p2.x, p2.y, ppx, ppy, found) ||
                SegmentCrossesOutline(path, ppx, ppy, npx, npy, found) ||
                SegmentCrossesOutline(path, npx, npy, n2.x, n2.y, found))
            {
                q.removalCost = -1.0f;
                continue;
            }
            // Nothing moves until all three new edges have passed, so a refused push leaves the
            // outline as it was.
            p.x = ppx;
            p.y = ppy;
            next.x = npx;
            next.y = npy;
            p.accumulatedCost += q.removalCost;
            next.accumulatedCost += q.removalCost;
            path.workList.push_back(static_cast<int>(ip2));
            path.workList.push_back(static_cast<int>(ip));
            path.workList.push_back(static_cast<int>(in));
            path.workList.push_back(static_cast<int>(in2));
        }
        else
        {
            if (SegmentCrossesOutline(path, p.x, p.y, next.x, next.y))
            {
                q.removalCost = -1.0f;
                continue;
            }
            p.accumulatedCost += q.removalCost;
            next.accumulatedCost += q.removalCost;
            // The vertex before changes its neighbour too, so it is listed with
            // the removed index and the one after it.
            path.workList.push_back(static_cast<int>(ip));
            path.workList.push_back(static_cast<int>(qi));
            path.workList.push_back(static_cast<int>(in));
        }

        // The references p, q and next must not be used after this, since erasing shifts the
        // points.
        points.erase(points.begin() + qi);
        const size_t remaining = points.size();
        // The new entries still hold indices from before the erase. With six points and vertex 5
        // cut, the entries 4, 5, 0 become 4, 0, 0: the removed index wraps round to the vertex
        // that followed it. Double entries merely repeat the same calculation.
        for (size_t k = listedFrom; k < path.workList.size(); ++k)
        {
            int& listed = path.workList[k];
            if (listed > found)
                --listed;
            listed = static_cast<int>(static_cast<size_t>(listed) % remaining);
        }
        return true;
    }
    return false;
}

void CalculateOutlineBounds(OutlinePath& path)
{
    float minX = FLT_MAX, minY = FLT_MAX;
    float maxX = FLT_MIN, maxY = FLT_MIN;
    const float width = static_cast<float>(path.width);
    const float height = static_cast<float>(path.height);
    for (size_t i = 0; i < path.points.size(); ++i)
    {
        // An offset can carry points past the image: on one 64 wide, x = 65.3 counts as 64. The
        // points themselves stay where they are.
        const float x = std::fmin(std::fmax(path.points[i].x, 0.0f), width);
        const float y = std::fmin(std::fmax(path.points[i].y, 0.0f), height);
        minX = std::fmin(minX, x);
        minY = std::fmin(minY, y);
        maxX = std::fmax(maxX, x);
        maxY = std::fmax(maxY, y);
    }
    path.minX = minX;
    path.minY = minY;
    path.maxX = maxX;
    path.maxY = maxY;
}

OutlinePoint IntersectOutlineEdgeWithBoundsSide(const OutlinePoint& s, const OutlinePoint& e, int side, float value)
{
    if (side < 2)
    {
        // Callers pass only edges whose ends lie on different sides of the bound, so the divisor
        // is not 0. The bounded coordinate is set to value itself, which keeps it free of rounding
        // error.
        const float t = (value - s.x) / (e.x - s.x);
        return MakeOutlinePoint(value, s.y + t * (e.y - s.y));
    }
    const float t = (value - s.y) / (e.y - s.y);
    return MakeOutlinePoint(s.x + t * (e.x - s.x), value);
}

// Pushes during reduction can carry vertices past the bounds taken before it; this cuts them back.
// It clips against one side at a time (Sutherland-Hodgman), each pass working on the result of the
// last, and stops once no points are left.
void ClipOutlineToBounds(OutlinePath& path)
{
    const float values[4] = {path.minX, path.maxX, path.minY, path.maxY};
    dynamic_array<OutlinePoint> clipped(path.points.label());
    for (int side = 0; side < 4; ++side)
    {
        const size_t n = path.points.size();
        if (n == 0)
            return;
        const float value = values[side];
        clipped.clear();
        for (size_t i = 0; i < n; ++i)
        {
            const OutlinePoint& s = path.points[(i + n - 1) % n];
            const OutlinePoint& e = path.points[i];
            bool sInside, eInside;
            switch (side)
            {
                case 0: sInside = s.x >= value; eInside = e.x >= value; break;
                case 1: sInside = s.x <= value; eInside = e.x <= value; break;
                case 2: sInside = s.y >= value; eInside = e.y >= value; break;
                default: sInside = s.y <= value; eInside = e.y <= value; break;
            }
            if (eInside)
            {
                if (!sInside)
                    clipped.push_back(IntersectOutlineEdgeWithBoundsSide(s, e, side, value));
                clipped.push_back(e);
            }
            else if (sInside)
            {
                clipped.push_back(IntersectOutlineEdgeWithBoundsSide(s, e, side, value));
            }
        }
        path.points.swap(clipped);
    }
}

void ReduceOutlinePath(OutlinePath& path, float reduction)
{
    // Restarting from savedPoints lets a path be reduced again by another amount without the
    // results piling up.
    path.points.assign(path.savedPoints.begin(), path.savedPoints.end());
    path.workList.clear();
    const size_t n = path.points.size();
    const float kept = 1.0f - (reduction >= 0.0f ? std::fmin(1.0f, reduction) : 0.0f);
    size_t target = static_cast<size_t>(static_cast<float>(n) * kept);

    if (n >= kMinReduciblePoints)
    {
        if (target < kMinReduciblePoints)
            target = kMinReduciblePoints;
        for (size_t i = 0; i < n; ++i)
            path.workList.push_back(static_cast<int>(i));
        for (;;)
        {
            dynamic_array<OutlinePoint>& points = path.points;
            // Normals need a pass of their own: push costs read those of the neighbours, which may
            // come later in the list.
            for (size_t k = 0; k < path.workList.size(); ++k)
                ComputeOutlineNormal(points, static_cast<size_t>(path.workList[k]));
            for (size_t k = 0; k < path.workList.size(); ++k)
                ComputeOutlineConvexity(points, static_cast<size_t>(path.workList[k]));
            for (size_t k = 0; k < path.workList.size(); ++k)
            {
                const size_t index = static_cast<size_t>(path.workList[k]);
                if (points[index].convexity == -1)
                    ComputeVertexPushCost(points, index);
                else
                    ComputeVertexCutCost(points, index);
            }
            path.workList.clear();
            const size_t before = points.size();
            if (!RemoveCheapestOutlineVertex(path) || before <= target)
                break;
        }
        path.workList.clear();
    }

    // Hole normals point into the hole, so pushes there shrink it rather than move it outwards.
    if (path.kind == kOutlinePathOuter)
        ClipOutlineToBounds(path);
}

void BuildOutlinePath(OutlinePath& path, const ContourCorner* corners, size_t count, int kind, float area,
                      int width, int height, float offset)
{
    path.width = width;
    path.height = height;
    path.kind = kind;
    path.area = area;
    path.points.clear();
    path.points.reserve(count);
    for (size_t i = 0; i < count; ++i)
        path.points.push_back(MakeOutlinePoint(static_cast<float>(corners[i].x), static_cast<float>(corners[i].y)));
    // The bounds and savedPoints must be taken after simplification, so that they include the
    // offset and a reduction does not have to apply it again.
    SimplifyContour(path.points, offset);
    CalculateOutlineBounds(path);
    path.savedPoints.assign(path.points.begin(), path.points.end());
}

float ComputeAutomaticReduction(const SpriteOutline& outline, float totalArea)
{
    float pointBudget = 0.0f;
    for (int i = 0; i < outline.GetPathCount(); ++i)
    {
        const OutlinePath& path = outline.GetPath(i);
        // An outer polygon of n points makes n - 2 triangles; a hole counts as a flat 2 whatever
        // its size.
        if (path.kind == kOutlinePathOuter)
            pointBudget += static_cast<float>(path.savedPoints.size()) - 2.0f;
        else
            pointBudget += 2.0f;
    }
    // No budget would divide by zero: keep every point.
    if (!(pointBudget > 0.0f))
        return 0.0f;
    // The factor is about 0.000407: an area of 65536 with a budget of 100 gives 1 - 26.67 / 100, a
    // reduction of about 0.73. A larger area with the same points loses fewer of them.
    const float r = 1.0f - kAutomaticReductionFactor * totalArea / pointBudget;
    if (!(r > 0.0f))
        return 0.0f;
    return r > 1.0f ? 1.0f : r;
}
