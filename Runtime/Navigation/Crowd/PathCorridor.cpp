/*
 * Keeps the list of polygons between an agent's position and its target current while the agent
 * moves, and spreads path searches over several updates to produce such lists. A search goes
 * through Request, then Update until the status is final, then TakeResult, whose polygons have the
 * form SetPath accepts. In a corridor, path[0] goes with position and the last entry with target.
 * Moving and shortcutting rewrite the front through the two splice functions and keep the tail
 * unless capacity runs out. Corridor and queue both record the mesh's off-mesh change counter, so
 * a path made before a change can be recognised.
 */
#include "Runtime/Navigation/Crowd/PathCorridor.h"

#include <cstring>

#include "Runtime/Navigation/NavMesh/NavMesh.h"
#include "Runtime/Navigation/NavMesh/NavMeshQuery.h"

namespace
{
// Rounds up to a multiple of step: 33 with step 32 gives (33 + 31) / 32 = 2, so 64, while 32 stays
// 32. A step of zero or less returns count as it is, which avoids dividing by zero.
int CorridorRoundUp(int count, int step)
{
    return step > 0 ? ((count + step - 1) / step) * step : count;
}

// Reallocates a reference buffer; the old one stays when that fails.
bool GrowPolyBuffer(PolyRef*& buffer, int& capacity, int needed, int step)
{
    if (needed <= capacity)
        return true;
    const int newCapacity = CorridorRoundUp(needed, step);
    PolyRef* grown = static_cast<PolyRef*>(NavRealloc(buffer, sizeof(PolyRef) * static_cast<size_t>(newCapacity)));
    if (grown == nullptr)
        return false;
    // Buffer and capacity change together, and only after the reallocation succeeded, so the pair
    // always describes one block.
    buffer = grown;
    capacity = newCapacity;
    return true;
}

// Leaves y out, so a height difference alone counts as no distance. The result is squared; limits
// compared with it must be squared too.
float CorridorHorizontalSqrDistance(const Vector3f& a, const Vector3f& b)
{
    const float dx = b.x - a.x, dz = b.z - a.z;
    return dx * dx + dz * dz;
}
}

// Free runs first, so path must already be null or a block this corridor owns; an uninitialised
// pointer would be handed to NavFree. The requested capacity, at least 1, also becomes the step
// for later growth. Position and target are not set here.
bool AgentCorridor::Init(const dtNavMesh* mesh, int newCapacity)
{
    Free();
    navMesh = mesh;
    growthStep = newCapacity > 0 ? newCapacity : 1;
    path = static_cast<PolyRef*>(NavAlloc(sizeof(PolyRef) * static_cast<size_t>(growthStep)));
    if (path == nullptr)
        return false;
    capacity = growthStep;
    pathCount = 0;
    flags = kCorridorValid;
    stamp = mesh ? mesh->OffMeshChangeCounter() : 0;
    return true;
}

void AgentCorridor::Free()
{
    NavFree(path);
    path = nullptr;
    pathCount = 0;
    capacity = 0;
}

// A zero ref still occupies path[0] with a count of 1, but the corridor is then flagged invalid
// and position and target keep their old values. Either way the stamp is renewed.
void AgentCorridor::Reset(PolyRef ref, const Vector3f& pos)
{
    if (path == nullptr || capacity < 1)
        return;
    path[0] = ref;
    pathCount = 1;
    if (ref != 0)
    {
        position = pos;
        target = pos;
        flags = kCorridorValid;
    }
    else
    {
        flags = 0;
    }
    stamp = navMesh ? navMesh->OffMeshChangeCounter() : 0;
}

// Keeps just the last polygon, the one target belongs to, so that path[0] still matches the new
// position.
void AgentCorridor::SnapToTarget()
{
    position = target;
    if (pathCount > 0)
    {
        path[0] = path[pathCount - 1];
        pathCount = 1;
    }
}

// Replaces target and polygons but neither position nor stamp, so the caller has to see that
// polys[0] fits the present position and to renew the stamp through SetStale. A count of 0 is
// accepted and clears the valid flag.
bool AgentCorridor::SetPath(const Vector3f& newTarget, const dtNavMeshQuery* query, const PolyRef* polys, int count,
                            bool partial)
{
    if (count < 0 || !GrowPolyBuffer(path, capacity, count, growthStep))
        return false;
    target = newTarget;
    if (count > 0)
        memmove(path, polys, sizeof(PolyRef) * static_cast<size_t>(count));
    pathCount = count;
    flags = static_cast<uint8_t>((count != 0 ? kCorridorValid : 0) | (partial ? kCorridorPartial : 0));
    // The given target height is replaced by the surface height of the last polygon; when that
    // lookup fails, the given y stays.
    float height = 0.0f;
    if (count > 0 && query && NavStatusSucceeded(query->polyHeight(path[count - 1], target, height)))
        target.y = height;
    return true;
}

NavStatus AgentCorridor::ComputeCorners(Vector3f* verts, uint8_t* cornerFlags, PolyRef* polys, int& count,
                                        int maxCorners, const dtNavMeshQuery* query) const
{
    count = 0;
    if (query == nullptr || pathCount < 1 || maxCorners < 1)
        return kNavStatusFailure | kNavStatusInvalidParam;
    int n = 0;
    const NavStatus s =
        query->buildStraightPath(position, target, path, pathCount, verts, cornerFlags, polys, n, maxCorners);
    if (n == 0)
        return kNavStatusSuccess;
    // Leading corners within 0.01 units of the agent horizontally (0.0001 squared) are skipped,
    // since they give no direction to steer in. An off-mesh connection is kept however close it
    // is, because the agent still has to cross it.
    int first = 0;
    while (first < n && (cornerFlags[first] & kStraightPathOffMeshConnection) == 0 &&
           CorridorHorizontalSqrDistance(verts[first], position) <= 0.0001f)
        ++first;
    // Moves the remaining corners to the front in place; kept never passes i, so no unread entry
    // is overwritten. The list ends with the first off-mesh connection. With corners P at the
    // agent, A, link L and B, first is 1 and the result is A, L with a count of 2.
    int kept = 0;
    for (int i = first; i < n; ++i)
    {
        verts[kept] = verts[i];
        cornerFlags[kept] = cornerFlags[i];
        polys[kept] = polys[i];
        ++kept;
        if (cornerFlags[i] & kStraightPathOffMeshConnection)
            break;
    }
    count = kept;
    return (s & kNavStatusPartialResult) | kNavStatusSuccess;
}

// Slides from the old position towards pos along the surface, so the agent may end short of pos. A
// move that changes y alone is ignored. If the slide fails, position and path stay and the
// corridor becomes invalid.
void AgentCorridor::MoveStart(const Vector3f& pos, dtNavMeshQuery* query, const dtQueryFilter* filter)
{
    if (CorridorHorizontalSqrDistance(position, pos) == 0.0f || query == nullptr || filter == nullptr || pathCount < 1)
        return;
    PolyRef visited[16];
    int visitedCount = 0;
    Vector3f result;
    const NavStatus s = query->slideAlongSurface(path[0], position, pos, *filter, result, visited, visitedCount, 16);
    if (!NavStatusSucceeded(s))
    {
        SetValid(false);
        return;
    }
    // The splice must come before the height lookup: it makes path[0] the polygon the walk ended
    // in, which is the one result lies on.
    pathCount = SpliceWalkedPrefix(path, pathCount, capacity, visited, visitedCount);
    float height = 0.0f;
    if (NavStatusSucceeded(query->polyHeight(path[0], result, height)))
        result.y = height;
    else
        result.y = position.y;
    position = result;
}

// Cheap retarget without a new search: it works while the new point lies in the polygon the path
// already ends in and the path is not stale. On false nothing has changed.
bool AgentCorridor::RetargetInLastPolygon(PolyRef ref, const Vector3f& pos)
{
    if (pathCount < 1 || ref != path[pathCount - 1] || IsStale())
        return false;
    target = pos;
    return true;
}

bool AgentCorridor::IsStale() const
{
    return stamp == 0 || navMesh == nullptr || stamp != navMesh->OffMeshChangeCounter();
}

void AgentCorridor::SetStale(bool stale)
{
    stamp = stale || navMesh == nullptr ? 0 : navMesh->OffMeshChangeCounter();
}

void AgentCorridor::SetValid(bool valid)
{
    flags = static_cast<uint8_t>(valid ? (flags | kCorridorValid) : (flags & ~kCorridorValid));
}

namespace
{
// The last path index whose polygon occurs in visited, and the first index of visited holding it.
bool FindFurthestShared(const PolyRef* path, int count, const PolyRef* visited, int visitedCount, int& furthestPath,
                        int& furthestVisited)
{
    // The path is scanned from its end and the outer loop stops at the first hit. The inner loop
    // runs on to index 0, so among duplicates in visited the lowest index wins: path A, B, C with
    // visited A, C, E, C gives 2 and 1. Without a match both stay -1.
    furthestPath = furthestVisited = -1;
    for (int i = count - 1; i >= 0 && furthestPath < 0; --i)
        for (int j = visitedCount - 1; j >= 0; --j)
            if (path[i] == visited[j])
            {
                furthestPath = i;
                furthestVisited = j;
            }
    return furthestPath >= 0;
}
}

// The walked polygons go in reversed, newest first, back to the shared one. Path A, B, C, D with
// visited A, B, E shares B, so req is 2 and C, D are kept, giving E, B, C, D. Walking forward
// through A, B instead gives req 1 and leaves B, C, D. Without a shared polygon the path is
// unchanged.
int SpliceWalkedPrefix(PolyRef* path, int count, int capacity, const PolyRef* visited, int visitedCount)
{
    int furthestPath, furthestVisited;
    if (!FindFurthestShared(path, count, visited, visitedCount, furthestPath, furthestVisited))
        return count;
    const int req = visitedCount - furthestVisited;
    const int orig = furthestPath + 1 < count ? furthestPath + 1 : count;
    int keep = count - orig;
    // When space runs out, the polygons at the target end are dropped first; the front has to
    // stay, as it holds the agent's polygon.
    if (req + keep > capacity)
        keep = capacity - req;
    if (keep < 0)
        keep = 0;
    // The tail has to move before the front is written, or the new entries could overwrite
    // polygons still to be kept.
    if (keep > 0)
        memmove(path + req, path + orig, sizeof(PolyRef) * static_cast<size_t>(keep));
    for (int k = 0; k < req && k < capacity; ++k)
        path[k] = visited[visitedCount - 1 - k];
    return req + keep < capacity ? req + keep : capacity;
}

// Here visited runs from the agent onward, so it is copied in order, and the shared polygon comes
// from the kept tail. Path A, B, C, D with visited A, E, D gives req 2 and keep 1, so A, E, D. If
// the shared polygon is visited[0] there is nothing to put before it and the path stays.
int SpliceShortcutPrefix(PolyRef* path, int count, int capacity, const PolyRef* visited, int visitedCount)
{
    int furthestPath, furthestVisited;
    if (!FindFurthestShared(path, count, visited, visitedCount, furthestPath, furthestVisited) || furthestVisited == 0)
        return count;
    const int req = furthestVisited < capacity ? furthestVisited : capacity;
    int keep = count - furthestPath;
    if (req + keep > capacity)
        keep = capacity - req;
    if (keep > 0)
        memmove(path + req, path + furthestPath, sizeof(PolyRef) * static_cast<size_t>(keep));
    for (int k = 0; k < req; ++k)
        path[k] = visited[k];
    return req + (keep > 0 ? keep : 0);
}

void AgentCorridor::ShortcutVisible(const Vector3f& next, const dtNavMeshQuery* query, const dtQueryFilter* filter)
{
    if (query == nullptr || filter == nullptr || pathCount < 1)
        return;
    PolyRef visited[32];
    int visitedCount = 0;
    RayHit hit;
    if (NavStatusFailed(query->castRay(path[0], position, next, *filter, hit, visited, &visitedCount, 32)))
        return;
    // A ray that touched fewer than two polygons offers no shortcut, and one stopped before about
    // 99% of the way does not prove next is reachable in a straight line.
    if (visitedCount >= 2 && hit.t > 0.99f)
        pathCount = SpliceShortcutPrefix(path, pathCount, capacity, visited, visitedCount);
}

// The search state stays inside query between these calls, so do not pass a query that is in the
// middle of another sliced search. Paths under three polygons have nothing between their ends to
// shorten. True means a result was spliced, even if the path came out the same.
bool AgentCorridor::ShortcutLocalSearch(dtNavMeshQuery* query, const dtQueryFilter* filter)
{
    if (query == nullptr || filter == nullptr || pathCount < 3)
        return false;
    if (NavStatusFailed(query->beginPathSearch(path[0], path[pathCount - 1], position, target, filter)))
        return false;
    // Eight iterations limit the cost per call; a search still in progress is not a failure, and
    // the partial ending below takes what it has found towards the existing path.
    if (NavStatusFailed(query->continuePathSearch(8, nullptr)))
        return false;
    int n = 0;
    if (NavStatusFailed(query->endPathSearchPartial(path, pathCount, n)))
        return false;
    PolyRef found[8];
    int foundCount = 0;
    if (NavStatusFailed(query->copySearchPath(found, foundCount, 8)) || foundCount < 1)
        return false;
    pathCount = SpliceShortcutPrefix(path, pathCount, capacity, found, foundCount);
    return true;
}

bool AgentCorridor::CrossOffMeshLink(PolyRef link, Vector3f& start, Vector3f& end, const dtNavMeshQuery* query)
{
    int at = -1;
    for (int i = 0; i < pathCount && at < 0; ++i)
        if (path[i] == link)
            at = i;
    if (at < 0)
        return false;
    // The polygon before the link tells from which side it is entered, so it must be read before
    // the move below overwrites it. For path A, B, L, C and link L, previous is B and the path
    // becomes C.
    const PolyRef previous = at > 0 ? path[at - 1] : 0;
    const int rest = pathCount - (at + 1);
    if (rest > 0)
        memmove(path, path + at + 1, sizeof(PolyRef) * static_cast<size_t>(rest));
    // The path is already shortened when the end points are looked up; if that fails, position
    // stays as it was. A link at the very end leaves an empty path.
    pathCount = rest;
    const dtNavMesh* mesh = query ? query->GetNavMesh() : navMesh;
    if (mesh == nullptr || NavStatusFailed(mesh->offMeshLinkEndPoints(previous, link, start, end)))
        return false;
    position = end;
    return true;
}

PathRequestQueue::PathRequestQueue() : m_NextHandle(1), m_GrowthStep(32), m_Query(nullptr)
{
    // The zero fill also covers filter, so its defaults are assigned afterwards. Handle 0 marks
    // the slot as free.
    memset(static_cast<void*>(&m_Slot), 0, sizeof(m_Slot));
    m_Slot.filter = dtQueryFilter();
}

PathRequestQueue::~PathRequestQueue()
{
    dtNavMeshQuery::Destroy(m_Query);
    NavFree(m_Slot.path);
}

// Can be called again: the old query and buffer are released and a pending request is dropped. The
// handle counter runs on, so handles given out earlier do not match the next request.
bool PathRequestQueue::Init(int growthStep, int maxNodes, const dtNavMesh* mesh)
{
    dtNavMeshQuery::Destroy(m_Query);
    m_Query = nullptr;
    NavFree(m_Slot.path);
    m_Slot.path = nullptr;
    m_Slot.pathCapacity = 0;
    m_Slot.pathCount = 0;
    m_Slot.handle = 0;
    m_Slot.status = 0;
    m_GrowthStep = growthStep > 0 ? growthStep : 32;
    m_Query = dtNavMeshQuery::Create(mesh, maxNodes);
    if (m_Query == nullptr)
        return false;
    m_Slot.path = static_cast<PolyRef*>(NavAlloc(sizeof(PolyRef) * static_cast<size_t>(m_GrowthStep)));
    if (m_Slot.path == nullptr)
        return false;
    m_Slot.pathCapacity = m_GrowthStep;
    return true;
}

int PathRequestQueue::Request(PolyRef start, PolyRef end, const Vector3f& startPos, const Vector3f& endPos,
                              const dtQueryFilter& filter)
{
    if (m_Slot.handle != 0 || m_Query == nullptr)
        return 0;
    m_Slot.handle = m_NextHandle;
    // Wraps to 1 rather than overflowing, because 0 means no request.
    m_NextHandle = m_NextHandle == 0x7FFFFFFF ? 1 : m_NextHandle + 1;
    m_Slot.startRef = start;
    m_Slot.endRef = end;
    m_Slot.startPos = startPos;
    m_Slot.endPos = endPos;
    m_Slot.filter = filter;
    m_Slot.status = 0;
    m_Slot.pathCount = 0;
    m_Slot.finishedUpdates = 0;
    return m_Slot.handle;
}

// Drives the request by its status: 0 means not begun, then in progress, then success or failure.
// One call can begin, advance and finish a short search. The iterations used are reported through
// done, which is 0 if no search was advanced.
void PathRequestQueue::Update(int maxIterations, int* done)
{
    if (done)
        *done = 0;
    if (m_Slot.handle == 0 || m_Query == nullptr)
        return;
    if (m_Slot.status & (kNavStatusSuccess | kNavStatusFailure))
    {
        // An unclaimed result lives for three updates.
        if (m_Slot.finishedUpdates++ >= 2)
        {
            m_Slot.handle = 0;
            m_Slot.status = 0;
        }
        return;
    }
    if (m_Slot.status == 0)
    {
        m_Slot.status = m_Query->beginPathSearch(m_Slot.startRef, m_Slot.endRef, m_Slot.startPos, m_Slot.endPos,
                                                 &m_Slot.filter);
        // Stamped when the search begins, not when it ends, so that an off-mesh change during the
        // search makes the result count as outdated.
        m_Slot.stamp = m_Query->GetNavMesh() ? m_Query->GetNavMesh()->OffMeshChangeCounter() : 0;
    }
    if (NavStatusInProgress(m_Slot.status))
    {
        int used = 0;
        m_Slot.status = m_Query->continuePathSearch(maxIterations, &used);
        if (done)
            *done = used;
    }
    if (NavStatusSucceeded(m_Slot.status))
    {
        int n = 0;
        m_Slot.status = m_Query->endPathSearch(n);
        if (NavStatusSucceeded(m_Slot.status))
        {
            // If growing fails, the old buffer and capacity remain, and the copy is limited to
            // that capacity.
            GrowPolyBuffer(m_Slot.path, m_Slot.pathCapacity, n, m_GrowthStep);
            m_Slot.status = m_Query->copySearchPath(m_Slot.path, m_Slot.pathCount, m_Slot.pathCapacity);
        }
    }
}

NavStatus PathRequestQueue::RequestStatus(int handle) const
{
    return handle != 0 && handle == m_Slot.handle ? m_Slot.status : kNavStatusFailure;
}

int PathRequestQueue::PathCount(int handle) const
{
    return handle != 0 && handle == m_Slot.handle ? m_Slot.pathCount : 0;
}

// Frees the slot, so a result can be taken once. Only the handle is checked, so wait until
// RequestStatus reports success. A path longer than maxCount loses its target end; on a handle
// mismatch no output is written.
NavStatus PathRequestQueue::TakeResult(int handle, PolyRef* path, int& count, Vector3f& endPos, int& stamp, int maxCount)
{
    if (handle == 0 || handle != m_Slot.handle)
        return kNavStatusFailure;
    m_Slot.handle = 0;
    count = m_Slot.pathCount < maxCount ? m_Slot.pathCount : maxCount;
    if (count < 0)
        count = 0;
    if (count > 0)
        memcpy(path, m_Slot.path, sizeof(PolyRef) * static_cast<size_t>(count));
    endPos = m_Slot.endPos;
    stamp = m_Slot.stamp;
    return kNavStatusSuccess;
}

// Takes no handle and drops whichever request holds the slot. The query is left alone, as the next
// request begins its search anew.
void PathRequestQueue::Cancel()
{
    m_Slot.handle = 0;
    m_Slot.status = 0;
    m_Slot.pathCount = 0;
}

// Affects a running search only. Before the first Update a mark would be lost anyway, since Update
// sets the stamp on beginning.
void PathRequestQueue::MarkStale(int handle)
{
    if (handle != 0 && handle == m_Slot.handle && NavStatusInProgress(m_Slot.status))
        m_Slot.stamp = 0;
}
