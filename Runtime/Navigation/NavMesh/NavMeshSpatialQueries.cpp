// The queries of dtNavMeshQuery that look at the mesh around a position:
// nearest polygon, straight paths, raycasts, sliding along the surface,
// neighbourhoods, wall segments and the distance to the nearest wall.
#include <cfloat>
#include <cmath>

#include "Runtime/Navigation/NavMesh/NavMesh.h"
#include "Runtime/Navigation/NavMesh/NavMeshGeometry.h"
#include "Runtime/Navigation/NavMesh/NavMeshQuery.h"

namespace
{
// Size of the ring buffer behind NodeQueue, smaller than the 64-node pool that feeds it, so push
// has to cope with a full queue.
const int kBreadthFirstQueueSize = 48;
// Row length of the neighbour tables: the neighbours across edge j start at neis[j * 4], and a 0
// reference ends a shorter row.
const int kNeighboursPerEdge = 4;
// Links kept per external edge in wallSegments. The array there has two more slots, so the end
// markers fit even when all 16 are taken.
const int kMaxWallIntervals = 16;
// Straight-path points closer than 1/16384 count as one.
const float kStraightPathEqualDistanceSqr = 3.7252903e-09f;

// Takes the height difference into account as well, so two points at the same x and z on different
// levels stay distinct.
bool StraightPathPointsEqual(const Vector3f& a, const Vector3f& b)
{
    return SqrMagnitude(a - b) < kStraightPathEqualDistanceSqr;
}

// A first-in, first-out queue of at most 48 nodes.
struct NodeQueue
{
    // Borrowed pointers into the small pool; they stay usable until that pool is cleared for the
    // next query.
    SearchNode* nodes[kBreadthFirstQueueSize];
    int head;
    int count;

    NodeQueue() : head(0), count(0) {}
    bool Full() const { return count >= kBreadthFirstQueueSize; }
    bool empty() const { return count == 0; }
    // A push onto a full queue drops the node without telling the caller. Both callers mark a node
    // closed before pushing it, so a dropped polygon is not expanded later through another
    // neighbour either.
    void push(SearchNode* node)
    {
        if (Full())
            return;
        // The free slot wraps around the array: with head 46 and count 5 the node goes to slot 51
        // % 48 = 3.
        nodes[(head + count) % kBreadthFirstQueueSize] = node;
        ++count;
    }
    // Needs a non-empty queue, since count would go negative otherwise; the callers loop on
    // empty() first.
    SearchNode* pop()
    {
        SearchNode* node = nodes[head];
        head = (head + 1) % kBreadthFirstQueueSize;
        --count;
        return node;
    }
};

// Swaps the parent and leaves the open and closed bits as they were. The parent is a pool index
// plus one, as IndexPlusOne returns it, and 0 means no parent.
void SetNodeParent(SearchNode* node, uint32_t parentIndexPlusOne)
{
    node->flags = (node->flags & ~kSearchNodeParentMask) | (parentIndexPlusOne & kSearchNodeParentMask);
}

// Keeps the nearest accepted polygon in its members, so the result builds up over however many
// batches the mesh hands to processPolys. It refers to the query and the filter without owning
// them, so both must outlive it.
class FilteredNearestQuery : public dtQueryCallback
{
public:
    FilteredNearestQuery(const dtNavMeshQuery& query, const dtQueryFilter& filter, const Vector3f& center)
        : m_Query(query), m_Filter(filter), nearestRef(0), nearestDistanceSqr(FLT_MAX), center(center)
    {
    }

    void processPolys(const dtMeshTile* tile, const PolyRef* refs, const TilePoly* const* polys, int count) override
    {
        for (int i = 0; i < count; ++i)
        {
            // The flag test comes first because it is far cheaper than finding the nearest point.
            if (!m_Filter.PassFilter(polys[i]->flags))
                continue;
            Vector3f closest;
            if (NavStatusFailed(m_Query.nearestPointOnPoly(tile, polys[i], center, closest)))
                continue;
            const float d = SqrMagnitude(closest - center);
            // Strictly less, so of several polygons at the same distance the first one seen is
            // kept. The FLT_MAX start lets any ordinary distance win the first comparison.
            if (d < nearestDistanceSqr)
            {
                nearestDistanceSqr = d;
                nearestRef = refs[i];
                nearestPoint = closest;
            }
        }
    }

private:
    const dtNavMeshQuery& m_Query;
    const dtQueryFilter& m_Filter;

public:
    PolyRef nearestRef;
    float nearestDistanceSqr;
    Vector3f center;
    // Assigned together with nearestRef; while that is still 0, this holds no result of the query.
    Vector3f nearestPoint;
};

// The output of buildStraightPath.
struct StraightPathOut
{
    // The caller's buffer, which must have room for maxPoints entries; flags and refs are parallel
    // to it and either may be null.
    Vector3f* points;
    uint8_t* flags;
    PolyRef* refs;
    int count;
    int maxPoints;

    void Write(int at, const Vector3f& point, uint8_t flag, PolyRef ref)
    {
        points[at] = point;
        if (flags)
            flags[at] = flag;
        if (refs)
            refs[at] = ref;
    }
    // Emits a new apex of the funnel: an equal last point only takes its flag
    // and reference. True when the path is complete (an end point, or the
    // buffer is full), with the result in status.
    bool EmitApex(const Vector3f& point, PolyRef ref, NavStatus& status)
    {
        // Reference 0 marks the end of the path: buildStraightPath gives it to the portal that has
        // collapsed onto the end position. Other references are either an off-mesh link or a plain
        // corner.
        const uint8_t flag = ref == 0 ? kStraightPathEnd : (IsOffMeshLinkRef(ref) ? kStraightPathOffMeshConnection : 0);
        if (count > 0 && StraightPathPointsEqual(points[count - 1], point))
        {
            // The count does not change here, so a corner that falls on the start point overwrites
            // the start flag instead of adding a second point.
            Write(count - 1, point, flag, ref);
            return false;
        }
        if (count < maxPoints)
            Write(count++, point, flag, ref);
        // Goes on only for a corner that is not the end and while there is room for at least one
        // more point.
        if (flag != kStraightPathEnd && count < maxPoints)
            return false;
        // A buffer that is exactly full reports kNavStatusBufferTooSmall, even when the last point
        // written is the end of the path.
        status = count >= maxPoints ? (kNavStatusSuccess | kNavStatusBufferTooSmall) : kNavStatusSuccess;
        return true;
    }
    // Replaces the last point when equal to it, else appends when room is left.
    void PutOrReplace(const Vector3f& point, uint8_t flag, PolyRef ref)
    {
        // Replacing needs no free slot, so a full buffer can still have its last point turned into
        // the end point.
        if (count > 0 && StraightPathPointsEqual(points[count - 1], point))
            Write(count - 1, point, flag, ref);
        else if (count < maxPoints)
            Write(count++, point, flag, ref);
    }
};
}

// Succeeds even when no polygon passes the filter within the extents, so callers must test the
// returned reference for 0 before they use the point. Either output may be null.
NavStatus dtNavMeshQuery::findNearestPoly(const Vector3f& center, const Vector3f& extents, const dtQueryFilter& filter,
                                          PolyRef* nearestRef, Vector3f* nearestPt) const
{
    FilteredNearestQuery query(*this, filter, center);
    static_cast<void>(m_Mesh->collectPolys(center, extents, query)); // never fails; nothing found leaves ref 0
    if (nearestRef)
        *nearestRef = query.nearestRef;
    if (nearestPt)
        *nearestPt = query.nearestPoint;
    return kNavStatusSuccess;
}

// Pulls a string through the portals between consecutive path polygons. A funnel opens from the
// current apex; each portal narrows its sides, and when one side crosses the other, the crossed
// corner is emitted and becomes the next apex. The points written so far are counted in count on
// the failure and partial exits too.
NavStatus dtNavMeshQuery::buildStraightPath(const Vector3f& startPos, const Vector3f& endPos, const PolyRef* path,
                                            int pathSize, Vector3f* points, uint8_t* flags, PolyRef* refs, int& count,
                                            int maxPoints) const
{
    count = 0;
    if (path == nullptr || pathSize <= 0 || path[0] == 0 || points == nullptr || maxPoints < 1)
        return kNavStatusFailure | kNavStatusInvalidParam;

    StraightPathOut out = {points, flags, refs, 0, maxPoints};
    // The start is written without a capacity check, which is why maxPoints below 1 was refused
    // above.
    out.Write(out.count++, startPos, kStraightPathStart, path[0]);

    // The funnel's two sides, right (0) and left (1). The left side is the
    // right one mirrored: its area tests take the opposite sign.
    struct FunnelSide
    {
        // One side of the funnel: its corner, the polygon entered through the portal that corner
        // belongs to, and the position of that portal in the path, from which the scan resumes if
        // the corner becomes the apex.
        Vector3f portal;
        PolyRef ref;
        int index;
    };
    Vector3f apex = startPos;
    int apexIndex = 0;
    // Both sides start on the apex. Such a degenerate funnel accepts the first portal it meets
    // whatever its direction.
    FunnelSide sides[2] = {{apex, path[0], 0}, {apex, path[0], 0}};
    const float sideSign[2] = {1.0f, -1.0f};

    // The funnel restarts from its apex; a broken mesh must not keep it going forever.
    int steps = 0;
    // A path of 10 polygons gets 10 * 64 + 1024 = 1664 steps. When they run out, the loop simply
    // ends and the end position is still added below if there is room.
    const int maxSteps = pathSize * 64 + 1024;

    // With a single polygon there is no portal to pass, so the result is the start and the end
    // alone.
    if (pathSize >= 2)
    {
        for (int i = 0; i < pathSize && steps < maxSteps; ++i, ++steps)
        {
            Vector3f left, right;
            PolyRef nextRef = 0;
            if (i + 1 < pathSize)
            {
                nextRef = path[i + 1];
                // A portal that cannot be found means the path is broken between these two
                // polygons. The result then stops at the point on the last good polygon's edge
                // nearest to the end, marked as partial.
                if (NavStatusFailed(portalPoints(path[i], path[i + 1], left, right)))
                {
                    Vector3f p;
                    if (NavStatusFailed(nearestPointOnPolyEdge(path[i], endPos, p)))
                    {
                        count = out.count;
                        return kNavStatusFailure | kNavStatusInvalidParam;
                    }
                    if (out.count < maxPoints)
                        out.Write(out.count++, p, 0, path[i]);
                    count = out.count;
                    return out.count >= maxPoints ? (kNavStatusSuccess | kNavStatusPartialResult | kNavStatusBufferTooSmall)
                                                  : (kNavStatusSuccess | kNavStatusPartialResult);
                }
                float t;
                // The start lies within 0.001 of the first portal. Seen from there the portal
                // spans no useful angle and the area signs would be noise, so it is skipped and
                // the funnel opens on the next one.
                if (i == 0 && distancePointSegmentSqr2D(apex, left, right, t) < 0.000001f)
                {
                    // Skipping the portal would also lose the entry of an off-mesh link, so that
                    // point is recorded here; it replaces the start point when the two coincide.
                    if (IsOffMeshLinkRef(path[1]))
                        out.PutOrReplace(left, kStraightPathOffMeshConnection, path[1]);
                    continue;
                }
            }
            else
            {
                // After the last polygon the end position acts as a portal of zero width. nextRef
                // stays 0, which EmitApex reads as the end of the path.
                left = endPos;
                right = endPos;
            }

            // Same order as sides: right first, then left.
            const Vector3f next[2] = {right, left};
            bool restarted = false;
            for (int side = 0; side < 2 && !restarted; ++side)
            {
                FunnelSide& narrowing = sides[side];
                const FunnelSide& other = sides[1 - side];
                // The new point lies outside this side and would widen the funnel, so the side
                // keeps its old corner.
                if (sideSign[side] * TriArea2D(apex, narrowing.portal, next[side]) > 0.0f)
                    continue;
                // The side may move in when it is still collapsed on the apex or when the new
                // point has not passed the opposite side. The collapsed case is tested first
                // because its area is zero and says nothing about direction.
                if (StraightPathPointsEqual(apex, narrowing.portal) || sideSign[side] * TriArea2D(apex, other.portal, next[side]) > 0.0f)
                {
                    narrowing.portal = next[side];
                    narrowing.ref = nextRef;
                    narrowing.index = i;
                    continue;
                }
                // The point crossed the other side: that side's portal point is the new apex.
                apex = other.portal;
                apexIndex = other.index;
                NavStatus done = 0;
                if (out.EmitApex(apex, other.ref, done))
                {
                    count = out.count;
                    return done;
                }
                // Both sides collapse onto the new apex. Their refs are left alone because the
                // next portal replaces both sides completely.
                for (FunnelSide& reset : sides)
                {
                    reset.portal = apex;
                    reset.index = apexIndex;
                }
                // The loop's increment moves on to the portal after the apex: if the scan had
                // reached portal 7 and the corner came from portal 3, it resumes at 4. The portals
                // in between are scanned again because they look different from the new apex.
                i = apexIndex;
                restarted = true;
            }
        }
    }

    // Covers the case where the last stretch ran straight to the end without a corner, and marks
    // an equal last point as the end instead of doubling it.
    out.PutOrReplace(endPos, kStraightPathEnd, 0);
    count = out.count;
    return out.count >= maxPoints ? (kNavStatusSuccess | kNavStatusBufferTooSmall) : kNavStatusSuccess;
}

// Walks from polygon to polygon along the segment. Each one is clipped against the whole segment
// to find the edge through which the ray leaves, then the link on that edge which covers the
// crossing point gives the next polygon. All t values are therefore fractions of the full
// start-end distance.
NavStatus dtNavMeshQuery::castRay(PolyRef start, const Vector3f& startPos, const Vector3f& endPos,
                                  const dtQueryFilter& filter, RayHit& hit, PolyRef* path, int* pathCount,
                                  int maxPath) const
{
    // Cleared before the arguments are checked, so a failed call leaves a defined, empty hit.
    hit.t = 0.0f;
    hit.normalX = 0.0f;
    hit.normalZ = 0.0f;
    hit.pathCost = 0.0f;
    hit.lastPolygon = 0;
    hit.nextPolygon = 0;
    if (pathCount)
        *pathCount = 0;
    if (start == 0 || !m_Mesh->isRefValid(start))
        return kNavStatusFailure | kNavStatusInvalidParam;
    // Without a path buffer the walk still runs to its end, but the status then carries
    // kNavStatusBufferTooSmall from the first crossed polygon on.
    if (path == nullptr)
        maxPath = 0;

    // The largest exit fraction so far. It never goes back, and it becomes hit.t when the ray
    // stops early.
    float tprev = 0.0f;
    float cost = 0.0f;
    int n = 0;
    NavStatus status = kNavStatusSuccess;
    PolyRef cur = start;
    PolyRef previous = start;
    Vector3f verts[kNavMeshMaxVertsPerPoly];

    enum
    {
        kRayReachedEnd,
        kRayHitWall,
        kRayMissed
    } outcome = kRayMissed;
    PolyRef next = 0;
    int leaving = -1;
    int nv = 0;
    // Each polygon is left forward along the segment; a loop can only come from a broken mesh.
    const int kMaxRaySteps = 1 << 20;
    for (int step = 0;; ++step)
    {
        nv = m_Mesh->polyVertsAndNeighbours(cur, verts, nullptr, 0);
        if (nv == 0 || step >= kMaxRaySteps)
        {
            outcome = kRayMissed;
            break;
        }
        float tmin, tmax;
        int entering;
        // A segment that does not cross the polygon has missed it, whether or
        // not the clipping got as far as a leaving edge: it never reached the end.
        const bool crosses = clipSegmentByPoly2D(startPos, endPos, verts, nv, tmin, tmax, entering, leaving);
        if (!crosses)
        {
            outcome = kRayMissed;
            break;
        }
        // Charges the stretch inside this polygon at its area's cost. Half the ray at cost 1 and
        // half at cost 2 add up to 1.5, which the ray's length turns into a path cost at the end.
        // An area number outside the table uses entry 0.
        if (tmax > tprev)
        {
            const uint8_t area = m_Mesh->polyArea(cur);
            cost += (tmax - tprev) * filter.areaCost[area < kNavMeshAreaCount ? area : 0];
            tprev = tmax;
        }
        if (n < maxPath)
            path[n++] = cur;
        else
            status |= kNavStatusBufferTooSmall;
        // No leaving edge: the segment ends inside this polygon.
        if (leaving == -1)
        {
            outcome = kRayReachedEnd;
            break;
        }

        // Reset for each polygon, so a leaving edge without a usable link ends as a wall with
        // nextPolygon 0.
        next = 0;
        const Vector3f& v0 = verts[leaving];
        const Vector3f& v1 = verts[(leaving + 1) % nv];
        for (const PolyLink* link = m_Mesh->firstLink(cur); link != nullptr; link = m_Mesh->NextLink(link))
        {
            if (link->ref == 0 || IsOffMeshLinkRef(link->ref) || link->edge != leaving)
                continue;
            // An internal link, or a border link with the full range 0 to 255, covers the whole
            // edge and needs no range test.
            if (link->side == kNavMeshLinkInternal || (link->bmin == 0 && link->bmax == 255))
            {
                next = link->ref;
                break;
            }
            // The side tells which axis the tile border runs along, and so which coordinate
            // measures the position on the edge. Links on other sides are passed over.
            const bool alongZ = link->side == 0 || link->side == 4;
            const bool alongX = link->side == 2 || link->side == 6;
            if (!alongZ && !alongX)
                continue;
            // The link covers part of the edge, in 255ths. On an edge from z = 0 to z = 10, bmin
            // 51 and bmax 204 give the stretch from z = 2 to z = 8.
            const Vector3f lmin = v0 + (v1 - v0) * (link->bmin / 255.0f);
            const Vector3f lmax = v0 + (v1 - v0) * (link->bmax / 255.0f);
            float lo = alongZ ? lmin.z : lmin.x;
            float hi = alongZ ? lmax.z : lmax.x;
            // The edge may run against the axis, which would turn the range around.
            if (lo > hi)
            {
                const float tmp = lo;
                lo = hi;
                hi = tmp;
            }
            // Where the ray leaves the polygon, on the border's axis. Both ends of the range count
            // as inside, so a ray through the point where two links meet takes the first of them.
            const float at = alongZ ? startPos.z + (endPos.z - startPos.z) * tmax : startPos.x + (endPos.x - startPos.x) * tmax;
            if (at >= lo && at <= hi)
            {
                next = link->ref;
                break;
            }
        }
        // The zero test must come first so that no flags are asked for a missing neighbour. A
        // neighbour the filter refuses stays in next and is reported as nextPolygon.
        if (next == 0 || !filter.PassFilter(m_Mesh->polyFlags(next)))
        {
            outcome = kRayHitWall;
            break;
        }
        previous = cur;
        cur = next;
    }

    switch (outcome)
    {
        case kRayReachedEnd:
            hit.t = 1.0f;
            hit.lastPolygon = cur;
            hit.nextPolygon = cur;
            break;
        case kRayHitWall:
        {
            // verts, nv and leaving still describe the polygon in which the walk stopped, so they
            // must not change between the loop and this point.
            hit.t = tprev;
            const Vector3f& va = verts[leaving];
            const Vector3f& vb = verts[(leaving + 1) % nv];
            // The edge direction turned by a quarter: an edge running along x from 0 to 4 gives
            // (0, -4), hence the normal (0, -1). An edge without horizontal length leaves the
            // normal at zero.
            const float nx = vb.z - va.z;
            const float nz = -(vb.x - va.x);
            const float len = std::sqrt(nx * nx + nz * nz);
            if (len > 0.0f)
            {
                hit.normalX = nx / len;
                hit.normalZ = nz / len;
            }
            hit.lastPolygon = cur;
            hit.nextPolygon = next;
            break;
        }
        case kRayMissed:
            // The ray lost the mesh on its way from previous to cur. If that happens in the first
            // polygon, both references are the start.
            hit.t = tprev;
            hit.lastPolygon = previous;
            hit.nextPolygon = cur;
            break;
    }
    // cost is a sum of fractions weighted by area cost, so it is scaled by the full segment length
    // rather than by the distance travelled.
    hit.pathCost = cost * Magnitude(endPos - startPos);
    if (pathCount)
        *pathCount = n;
    return status;
}

// Searches breadth first from the start polygon for one that contains the end position, and
// otherwise settles for the closest point found on an edge. The parent links then give the
// polygons walked through. It clears the small pool, as collectNeighbourhood does, so nodes of an
// earlier query are gone.
NavStatus dtNavMeshQuery::slideAlongSurface(PolyRef start, const Vector3f& startPos, const Vector3f& endPos,
                                            const dtQueryFilter& filter, Vector3f& resultPos, PolyRef* visited,
                                            int& visitedCount, int maxVisited)
{
    visitedCount = 0;
    if (start == 0 || !m_Mesh->isRefValid(start))
        return kNavStatusFailure | kNavStatusInvalidParam;
    // A valid start that the filter refuses fails without kNavStatusInvalidParam, so callers can
    // tell the two cases apart.
    if (!filter.PassFilter(m_Mesh->polyFlags(start)))
        return kNavStatusFailure;

    m_SmallPool->clear();
    SearchNode* startNode = m_SmallPool->acquireNode(start);
    // Closed simply means already reached in this search; the open bit is not used. Plain
    // assignment also clears the parent, which ends the chain at the start.
    startNode->flags = kSearchNodeClosed;
    Vector3f bestPos = startPos;
    float bestDist = FLT_MAX;
    SearchNode* bestNode = startNode;
    const Vector3f center = (startPos + endPos) * 0.5f;
    // Portals must touch a circle around the middle of the move. Moving from x = 0 to x = 4 gives
    // center 2 and radius 2.001; the small margin keeps portals right at the start or end from
    // being lost to rounding and keeps the radius above zero for a move of no length.
    const float radius = Magnitude(endPos - startPos) * 0.5f + 0.001f;
    const float radiusSqr = radius * radius;

    NodeQueue queue;
    queue.push(startNode);
    Vector3f verts[kNavMeshMaxVertsPerPoly];
    PolyRef neis[kNavMeshMaxVertsPerPoly * kNeighboursPerEdge];
    while (!queue.empty())
    {
        SearchNode* cur = queue.pop();
        const int nv = m_Mesh->polyVertsAndNeighbours(cur->id, verts, neis, kNeighboursPerEdge);
        if (nv == 0)
            continue;
        // The test ignores height, and the result is endPos exactly as given, not lifted onto the
        // surface.
        if (pointInConvexPoly2D(endPos, verts, nv))
        {
            bestNode = cur;
            bestPos = endPos;
            break;
        }
        for (int i = 0, j = nv - 1; i < nv; j = i++)
        {
            int counted = 0;
            for (int k = 0; k < kNeighboursPerEdge; ++k)
            {
                // Edge j runs from verts[j] to verts[i], so its neighbours are found under j, not
                // i.
                const PolyRef nei = neis[j * kNeighboursPerEdge + k];
                if (nei == 0)
                    break;
                SearchNode* node = m_SmallPool->acquireNode(nei);
                if (node == nullptr || (node->flags & kSearchNodeClosed))
                    continue;
                if (!filter.PassFilter(m_Mesh->polyFlags(nei)))
                    continue;
                float t;
                if (distancePointSegmentSqr2D(center, verts[j], verts[i], t) > radiusSqr)
                    continue;
                node->flags = kSearchNodeClosed;
                SetNodeParent(node, m_SmallPool->IndexPlusOne(cur));
                queue.push(node);
                ++counted;
            }
            if (counted == 0)
            {
                float t;
                const float d = distancePointSegmentSqr2D(endPos, verts[j], verts[i], t);
                if (d < bestDist)
                {
                    bestDist = d;
                    // t is the fraction along the edge left by the distance call, so the point
                    // takes its height from the edge while the distance was measured in the
                    // horizontal plane.
                    bestPos = verts[j] + (verts[i] - verts[j]) * t;
                    bestNode = cur;
                }
            }
        }
    }

    // Reverse the chain so it runs from the start to the best node.
    uint32_t previous = 0;
    SearchNode* node = bestNode;
    // With A, B, C from start to best node, the parents run C, B, A before the loop and A, B, C
    // after it, and previous ends as the handle of A. The guard bounds the walk by the number of
    // nodes in the pool.
    for (int guard = 0; node != nullptr && guard <= m_SmallPool->NodeCount(); ++guard)
    {
        SearchNode* parent = m_SmallPool->NodeAtIndex(node->flags & kSearchNodeParentMask);
        SetNodeParent(node, previous);
        previous = m_SmallPool->IndexPlusOne(node);
        node = parent;
    }
    resultPos = bestPos;
    NavStatus status = kNavStatusSuccess;
    int count = 0;
    for (node = m_SmallPool->NodeAtIndex(previous); node != nullptr && count <= m_SmallPool->NodeCount();
         node = m_SmallPool->NodeAtIndex(node->flags & kSearchNodeParentMask))
    {
        // Also taken when the caller passes no buffer: the position is still returned, with no
        // polygons listed.
        if (count >= maxVisited || visited == nullptr)
        {
            status |= kNavStatusBufferTooSmall;
            break;
        }
        visited[count++] = node->id;
        // A list that exactly fills the buffer is reported as too small as well. What is kept is
        // the beginning of the path, from the start polygon on.
        if (count == maxVisited)
        {
            status |= kNavStatusBufferTooSmall;
            break;
        }
    }
    visitedCount = count;
    return status;
}

// Spreads breadth first through portals that touch the circle and keeps polygons that do not
// overlap the ones already kept in the horizontal plane, so the result can be treated as a flat
// patch. parents is parallel to refs and gives the polygon each one was reached from.
NavStatus dtNavMeshQuery::collectNeighbourhood(PolyRef start, const Vector3f& centerPos, float radius,
                                               const dtQueryFilter& filter, PolyRef* refs, PolyRef* parents, int& count,
                                               int maxResult)
{
    count = 0;
    if (start == 0 || !m_Mesh->isRefValid(start))
        return kNavStatusFailure | kNavStatusInvalidParam;

    m_SmallPool->clear();
    SearchNode* startNode = m_SmallPool->acquireNode(start);
    startNode->flags = kSearchNodeClosed;
    int n = 0;
    NavStatus status = kNavStatusSuccess;
    if (maxResult > 0 && refs != nullptr)
    {
        refs[0] = start;
        if (parents)
            parents[0] = 0;
        n = 1;
    }
    else
        status |= kNavStatusBufferTooSmall;

    const float radiusSqr = radius * radius;
    NodeQueue queue;
    queue.push(startNode);
    Vector3f targetVerts[kNavMeshMaxVertsPerPoly];
    Vector3f otherVerts[kNavMeshMaxVertsPerPoly];
    while (!queue.empty())
    {
        SearchNode* cur = queue.pop();
        const PolyRef curRef = cur->id;
        for (const PolyLink* link = m_Mesh->firstLink(curRef); link != nullptr; link = m_Mesh->NextLink(link))
        {
            const PolyRef target = link->ref;
            if (target == 0 || IsOffMeshLinkRef(target))
                continue;
            // Acquired before the filter and distance tests, so rejected polygons take a place in
            // the 64-node pool too. Once it is full, new polygons are skipped without a status
            // flag.
            SearchNode* node = m_SmallPool->acquireNode(target);
            if (node == nullptr || (node->flags & kSearchNodeClosed))
                continue;
            if (!filter.PassFilter(m_Mesh->polyFlags(target)))
                continue;
            Vector3f va, vb;
            if (NavStatusFailed(portalPoints(curRef, target, va, vb)))
                continue;
            float t;
            // The distance is to the portal, not to the polygon behind it, because the spread has
            // to pass through that opening.
            if (distancePointSegmentSqr2D(centerPos, va, vb, t) > radiusSqr)
                continue;
            // Closed before the overlap test, so a polygon rejected for overlapping is not tried
            // again from another neighbour.
            node->flags = kSearchNodeClosed;
            SetNodeParent(node, m_SmallPool->IndexPlusOne(cur));

            const int nt = m_Mesh->polyVertsAndNeighbours(target, targetVerts, nullptr, 0);
            bool overlaps = false;
            for (int k = 0; k < n && !overlaps; ++k)
            {
                bool linkedFromCur = false;
                for (const PolyLink* l = m_Mesh->firstLink(curRef); l != nullptr; l = m_Mesh->NextLink(l))
                {
                    // Kept polygons that the current one links to are direct neighbours around it
                    // and are left out of the overlap test.
                    if (l->ref == refs[k])
                    {
                        linkedFromCur = true;
                        break;
                    }
                }
                if (linkedFromCur)
                    continue;
                const int no = m_Mesh->polyVertsAndNeighbours(refs[k], otherVerts, nullptr, 0);
                overlaps = polygonsOverlap2D(targetVerts, nt, otherVerts, no);
            }
            // An overlapping polygon is neither reported nor expanded, so the spread does not
            // continue through it.
            if (overlaps)
                continue;
            if (n < maxResult && refs != nullptr)
            {
                refs[n] = target;
                if (parents)
                    parents[n] = curRef;
                ++n;
            }
            else
                status |= kNavStatusBufferTooSmall;
            // Queued even when the result buffer is full; later overlap tests then compare against
            // the stored polygons alone.
            queue.push(node);
        }
    }
    count = n;
    return status;
}

namespace
{
// A stretch of one edge in 255ths of its length, with the polygon behind it, or 0 for an end
// marker. The bounds are signed 16-bit because the markers use -1 and 256, which a byte cannot
// hold.
struct WallInterval
{
    PolyRef ref;
    int16_t tmin;
    int16_t tmax;
};

struct WallSegmentOut
{
    float* segments;
    PolyRef* segmentRefs;
    int count;
    int maxSegments;
    NavStatus status;

    void Emit(const Vector3f& a, const Vector3f& b, PolyRef ref)
    {
        if (count >= maxSegments || segments == nullptr)
        {
            status |= kNavStatusBufferTooSmall;
            return;
        }
        // Six floats per segment, so segment 2 starts at segments[12]; the buffer must hold
        // maxSegments * 6 floats.
        float* s = segments + count * 6;
        s[0] = a.x;
        s[1] = a.y;
        s[2] = a.z;
        s[3] = b.x;
        s[4] = b.y;
        s[5] = b.z;
        if (segmentRefs)
            segmentRefs[count] = ref;
        ++count;
    }
};

// Keeps the intervals in order along the edge by shifting later ones up. Once capacity is reached,
// further intervals are ignored.
void InsertWallInterval(WallInterval* intervals, int& count, int capacity, PolyRef ref, int tmin, int tmax)
{
    if (count >= capacity)
        return;
    int at = 0;
    // Stops at the first interval that begins at or after the new one's end. With 0-100 and
    // 200-255 stored, 100-200 goes between them.
    while (at < count && intervals[at].tmin < tmax)
        ++at;
    for (int m = count; m > at; --m)
        intervals[m] = intervals[m - 1];
    intervals[at].ref = ref;
    intervals[at].tmin = static_cast<int16_t>(tmin);
    intervals[at].tmax = static_cast<int16_t>(tmax);
    ++count;
}
}

// Goes round the polygon's edges and writes each stretch as two end points. With segmentRefs the
// portals are written too, each with the polygon behind it, while walls carry reference 0; without
// it just walls are written.
NavStatus dtNavMeshQuery::wallSegments(PolyRef ref, const dtQueryFilter& filter, float* segments, PolyRef* segmentRefs,
                                       int& count, int maxSegments) const
{
    count = 0;
    const dtMeshTile* tile;
    const TilePoly* poly;
    if (IsOffMeshLinkRef(ref) || NavStatusFailed(m_Mesh->resolveRef(ref, &tile, &poly)))
        return kNavStatusFailure | kNavStatusInvalidParam;
    WallSegmentOut out = {segments, segmentRefs, 0, maxSegments, kNavStatusSuccess};
    // The tile's part of a reference; or-ing in a polygon index gives the full reference of a
    // polygon in the same tile.
    const PolyRef base = m_Mesh->polyRefBase(tile);
    const int nv = poly->vertCount;
    for (int i = 0, j = nv - 1; i < nv; j = i++)
    {
        // 0 means a border with nothing behind it, the external bit means the neighbours are found
        // through links, and any other value is a polygon index in this tile plus one.
        const uint16_t code = poly->neis[j];
        const Vector3f& vj = tile->verts[poly->verts[j]];
        const Vector3f& vi = tile->verts[poly->verts[i]];
        if (code & kNavMeshExternalLink)
        {
            WallInterval intervals[kMaxWallIntervals + 2];
            int n = 0;
            for (const PolyLink* link = m_Mesh->firstLink(ref); link != nullptr; link = m_Mesh->NextLink(link))
            {
                if (link->edge != j || link->ref == 0 || !filter.PassFilter(m_Mesh->polyFlags(link->ref)))
                    continue;
                InsertWallInterval(intervals, n, kMaxWallIntervals, link->ref, link->bmin, link->bmax);
            }
            // Empty markers at both ends of the edge, so the loop below also sees the gaps before
            // the first link and after the last one.
            InsertWallInterval(intervals, n, kMaxWallIntervals + 2, 0, -1, 0);
            InsertWallInterval(intervals, n, kMaxWallIntervals + 2, 0, 255, 256);
            for (int k = 1; k < n; ++k)
            {
                if (segmentRefs && intervals[k].ref)
                    out.Emit(vj + (vi - vj) * (intervals[k].tmin / 255.0f), vj + (vi - vj) * (intervals[k].tmax / 255.0f),
                             intervals[k].ref);
                // The gap between two neighbouring intervals is wall. A single link 51-204 leaves
                // 0-51 and 204-255, the first and last fifth of the edge; links that meet exactly
                // leave nothing.
                if (intervals[k - 1].tmax != intervals[k].tmin)
                    out.Emit(vj + (vi - vj) * (intervals[k - 1].tmax / 255.0f), vj + (vi - vj) * (intervals[k].tmin / 255.0f),
                             0);
            }
        }
        else if (code != 0)
        {
            const PolyRef neighbour = base | static_cast<PolyRef>(code - 1);
            if (segmentRefs)
                out.Emit(vj, vi, neighbour);
            else if (!filter.PassFilter(m_Mesh->polyFlags(neighbour)))
                out.Emit(vj, vi, 0);
        }
        else
            out.Emit(vj, vi, 0);
    }
    count = out.count;
    return out.status;
}

// Expands polygons in order of distance travelled from the center and keeps the closest impassable
// edge found. That distance shrinks as walls turn up and cuts off the portals beyond it. The main
// pool and open heap are shared with the path search, so this call discards the nodes of one still
// in progress.
NavStatus dtNavMeshQuery::distanceToWall(PolyRef start, const Vector3f& centerPos, const dtQueryFilter& filter,
                                         float& hitDist, Vector3f& hitPos, Vector3f& hitNormal, uint32_t* hitFlags)
{
    if (start == 0 || !m_Mesh->isRefValid(start))
        return kNavStatusFailure | kNavStatusInvalidParam;
    if (m_MainPool == nullptr || m_OpenHeap == nullptr)
        return kNavStatusFailure | kNavStatusOutOfMemory;

    m_MainPool->clear();
    m_OpenHeap->clear();
    SearchNode* startNode = m_MainPool->acquireNode(start);
    startNode->pos = centerPos;
    startNode->cost = 0.0f;
    startNode->total = 0.0f;
    startNode->id = start;
    startNode->flags = kSearchNodeOpen;
    m_OpenHeap->push(startNode);

    // A squared distance. If no wall is found it stays FLT_MAX, hitDist comes out near 1.8e19, and
    // hitFlags is not written.
    float best = FLT_MAX;
    // No wall at all: the hit stays at the center with no normal.
    hitPos = centerPos;
    NavStatus status = kNavStatusSuccess;
    Vector3f verts[kNavMeshMaxVertsPerPoly];
    PolyRef neis[kNavMeshMaxVertsPerPoly * kNeighboursPerEdge];
    while (!m_OpenHeap->empty())
    {
        SearchNode* cur = m_OpenHeap->pop();
        // The parent bits survive this change, and the next line reads them.
        cur->flags = (cur->flags & ~kSearchNodeOpen) | kSearchNodeClosed;
        const SearchNode* parent = m_MainPool->NodeAtIndex(cur->flags & kSearchNodeParentMask);
        const PolyRef parentRef = parent ? parent->id : 0;
        const int nv = m_Mesh->polyVertsAndNeighbours(cur->id, verts, neis, kNeighboursPerEdge);

        for (int i = 0, j = nv - 1; i < nv; j = i++)
        {
            // One neighbour that passes makes the whole edge passable, even if its link covers
            // part of the edge.
            bool passable = false;
            for (int k = 0; k < kNeighboursPerEdge && !passable; ++k)
            {
                const PolyRef nei = neis[j * kNeighboursPerEdge + k];
                if (nei == 0)
                    break;
                passable = filter.PassFilter(m_Mesh->polyFlags(nei));
            }
            if (passable)
                continue;
            float t;
            const float d = distancePointSegmentSqr2D(centerPos, verts[j], verts[i], t);
            // On equal distances the later edge wins, and hitFlags follows it with the flags of
            // the polygon that owns the wall.
            if (d <= best)
            {
                best = d;
                hitPos = verts[j] + (verts[i] - verts[j]) * t;
                if (hitFlags)
                    *hitFlags = m_Mesh->polyFlags(cur->id);
            }
        }

        // A second round over the edges, after all walls of this polygon have lowered best, so
        // that the distance test below rejects as many portals as possible.
        for (int i = 0, j = nv - 1; i < nv; j = i++)
        {
            for (int k = 0; k < kNeighboursPerEdge; ++k)
            {
                const PolyRef nei = neis[j * kNeighboursPerEdge + k];
                if (nei == 0)
                    break;
                if (nei == parentRef || IsOffMeshLinkRef(nei))
                    continue;
                float t;
                // Whatever lies behind a portal farther away than the best wall cannot hold a
                // closer one.
                if (distancePointSegmentSqr2D(centerPos, verts[j], verts[i], t) > best)
                    continue;
                if (!filter.PassFilter(m_Mesh->polyFlags(nei)))
                    continue;
                SearchNode* node = m_MainPool->acquireNode(nei);
                if (node == nullptr)
                {
                    // The search goes on with the nodes it has, so the reported wall may then not
                    // be the nearest one; the flag tells the caller.
                    status |= kNavStatusOutOfNodes;
                    continue;
                }
                if (node->flags & kSearchNodeClosed)
                    continue;
                const bool open = (node->flags & kSearchNodeOpen) != 0;
                // The position is fixed at the edge's middle when the node is first reached. An
                // open node reached again keeps it, and just its total and parent can improve.
                if (!open)
                    node->pos = (verts[j] + verts[i]) * 0.5f;
                const float total = cur->total + Magnitude(cur->pos - node->pos);
                if (open && total >= node->total)
                    continue;
                node->id = nei;
                // Must be set before push or modify, because the heap orders its entries by a copy
                // of the node's total.
                node->total = total;
                SetNodeParent(node, m_MainPool->IndexPlusOne(cur));
                node->flags &= ~kSearchNodeClosed;
                if (open)
                    m_OpenHeap->modify(node);
                else
                {
                    node->flags |= kSearchNodeOpen;
                    m_OpenHeap->push(node);
                }
            }
        }
    }

    const float dx = centerPos.x - hitPos.x;
    const float dz = centerPos.z - hitPos.z;
    const float len = std::sqrt(dx * dx + dz * dz);
    // Points from the wall towards the center, in the horizontal plane. It is zero when the center
    // lies on the wall or no wall was found, so callers must not expect unit length in those
    // cases.
    hitNormal = len > 0.0f ? Vector3f(dx / len, 0.0f, dz / len) : Vector3f::zero;
    hitDist = std::sqrt(best);
    return status;
}
