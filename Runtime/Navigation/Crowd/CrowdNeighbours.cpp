/*
 * Finds what a crowd agent has to avoid: nearby walls, other agents and obstacles.
 * RebuildActiveLists packs the slots in use into dense lists, UpdateProximityGrid enters those
 * lists into the grid under one run of ids, and CollectNeighbours turns the ids back into agents
 * or obstacles and keeps the soonest contacts. The three must run in that order with the lists
 * unchanged in between, since a grid id is only a position in them. WallSegmentCache works apart
 * from the grid: it queries the navmesh around one position and holds the closest blocked edges,
 * sorted by distance.
 */
#include <cfloat>
#include <cmath>

#include "Runtime/Navigation/Crowd/AgentHashGrid.h"
#include "Runtime/Navigation/Crowd/CrowdManager.h"
#include "Runtime/Navigation/NavMesh/NavMesh.h"
#include "Runtime/Navigation/NavMesh/NavMeshGeometry.h"
#include "Runtime/Navigation/NavMesh/NavMeshQuery.h"

namespace
{
const int kNeighbourQueryIds = 64;
const int kBoundaryMaxPolys = 16;
const int kBoundaryMaxSegments = 18;

struct NeighbourCandidate
{
    int id;
    float t;
};
}

// Insertion into a list kept in ascending squared distance. With 1, 4 and 9 stored, a new 5 goes
// to index 2 and 9 moves up. When the list is full the farthest entry drops out, and a newcomer no
// closer than the last one is ignored.
void WallSegmentCache::AddSegment(float squaredDistance, const Vector3f& p, const Vector3f& q)
{
    int at;
    if (segmentCount == 0)
        at = 0;
    else if (squaredDistance >= segments[segmentCount - 1].squaredDistance)
    {
        if (segmentCount >= kCrowdMaxWallSegments)
            return;
        at = segmentCount;
    }
    else
    {
        at = 0;
        while (at < segmentCount && segments[at].squaredDistance < squaredDistance)
            ++at;
        // At capacity the shift starts at the last slot, so the old last entry is overwritten and
        // nothing is written past the array.
        const int last = segmentCount < kCrowdMaxWallSegments ? segmentCount : kCrowdMaxWallSegments - 1;
        for (int k = last; k > at; --k)
            segments[k] = segments[k - 1];
    }
    segments[at].p = p;
    segments[at].q = q;
    segments[at].squaredDistance = squaredDistance;
    segmentCount = segmentCount < kCrowdMaxWallSegments ? segmentCount + 1 : kCrowdMaxWallSegments;
}

void WallSegmentCache::Update(PolyRef ref, const Vector3f& position, float range, dtNavMeshQuery* query,
                              const dtQueryFilter& filter)
{
    if (ref == 0 || query == nullptr || query->GetNavMesh() == nullptr)
    {
        Reset();
        return;
    }
    // FindNeighboursAndWalls compares this centre with the agent's later positions to decide when
    // the walls must be collected again.
    centre = position;
    PolyRef polys[kBoundaryMaxPolys];
    int polyCount = 0;
    // Failures leave the counts at 0: no walls is the answer for a reference that went stale.
    static_cast<void>(
        query->collectNeighbourhood(ref, position, range, filter, polys, nullptr, polyCount, kBoundaryMaxPolys));
    segmentCount = 0;
    const dtNavMesh* mesh = query->GetNavMesh();
    for (int i = 0; i < polyCount; ++i)
    {
        float walls[kBoundaryMaxSegments * 6];
        PolyRef across[kBoundaryMaxSegments];
        int n = 0;
        static_cast<void>(query->wallSegments(polys[i], filter, walls, across, n, kBoundaryMaxSegments));
        for (int k = 0; k < n; ++k)
        {
            // An edge is a wall unless the polygon beyond it passes this filter, so areas closed
            // to this agent alone bound it too.
            if (across[k] != 0 && filter.PassFilter(mesh->polyFlags(across[k])))
                continue;
            const float* s = walls + 6 * k;
            const Vector3f p(s[0], s[1], s[2]), q(s[3], s[4], s[5]);
            float t = 0.0f;
            const float d2 = distancePointSegmentSqr2D(position, p, q, t);
            if (d2 <= range * range)
                AddSegment(d2, p, q);
        }
    }
}

void CrowdManager::RebuildActiveLists()
{
    m_ActiveAgentCount = 0;
    for (int i = 0; i < m_AgentCapacity; ++i)
        if (m_Agents[i].flags & FlagActive)
            m_ActiveAgents[m_ActiveAgentCount++] = i;
    m_ActiveObstacleCount = 0;
    for (int i = 0; i < m_ObstacleCapacity; ++i)
        if (m_Obstacles[i].shape != kCrowdObstacleUnused)
            m_ActiveObstacles[m_ActiveObstacleCount++] = i;
}

void CrowdManager::UpdateProximityGrid()
{
    if (m_Grid == nullptr)
        return;
    const float T = m_AvoidancePredictionTime;
    // Ids are 16 bits wide and agents take the first ones. If agents alone use up the 65535 places
    // no obstacle is entered, so comparing an id with m_ActiveAgentCount still tells the two kinds
    // apart.
    const int nA = m_ActiveAgentCount < 65535 ? m_ActiveAgentCount : 65535;
    const int nO = m_ActiveObstacleCount < 65535 - nA ? m_ActiveObstacleCount : 65535 - nA;
    float sizeX = 1.0f, sizeZ = 1.0f;
    if (nA + nO > 0)
    {
        // The cell size is the mean footprint swept in T seconds: a lone agent of radius 0.5
        // moving at 2 along x, with T = 1, gives cells of 3 by 1.
        float sumX = 0.0f, sumZ = 0.0f;
        for (int i = 0; i < nA; ++i)
        {
            const CrowdAgent& a = m_Agents[m_ActiveAgents[i]];
            sumX += 2.0f * a.params.radius + T * std::fabs(a.velocity.x);
            sumZ += 2.0f * a.params.radius + T * std::fabs(a.velocity.z);
        }
        for (int j = 0; j < nO; ++j)
        {
            const CrowdObstacle& o = m_Obstacles[m_ActiveObstacles[j]];
            sumX += 2.0f * o.worldExtents.x + T * std::fabs(o.velocity.x);
            sumZ += 2.0f * o.worldExtents.z + T * std::fabs(o.velocity.z);
        }
        sizeX = sumX / static_cast<float>(nA + nO);
        sizeZ = sumZ / static_cast<float>(nA + nO);
        // Items that neither move nor have a size would make cells of zero size.
        if (!(sizeX > 0.0f))
            sizeX = 1.0f;
        if (!(sizeZ > 0.0f))
            sizeZ = 1.0f;
    }
    m_Grid->Clear(sizeX, sizeZ);
    for (int i = 0; i < nA; ++i)
    {
        const CrowdAgent& a = m_Agents[m_ActiveAgents[i]];
        // The box spans the item's path from now to T seconds ahead, so a query also finds things
        // that are still on their way.
        const Vector3f end = a.position + a.velocity * T;
        const Vector3f lo = Min(a.position, end), hi = Max(a.position, end);
        const float r = a.params.radius;
        m_Grid->AddItem(static_cast<uint16_t>(i), lo.x - r, lo.z - r, hi.x + r, hi.z + r);
    }
    for (int j = 0; j < nO; ++j)
    {
        const CrowdObstacle& o = m_Obstacles[m_ActiveObstacles[j]];
        const Vector3f end = o.position + o.velocity * T;
        const Vector3f lo = Min(o.position, end), hi = Max(o.position, end);
        m_Grid->AddItem(static_cast<uint16_t>(nA + j), lo.x - o.worldExtents.x, lo.z - o.worldExtents.z,
                        hi.x + o.worldExtents.x, hi.z + o.worldExtents.z);
    }
}

void CrowdManager::CollectNeighbours(int index)
{
    if (index < 0 || index >= m_AgentCapacity || m_Grid == nullptr)
        return;
    CrowdAgent& agent = m_Agents[index];
    agent.neighbourCount = 0;
    const float T = m_AvoidancePredictionTime;
    const float radius = agent.params.radius, speed = agent.params.speed;
    const float range = radius + speed * T;
    uint16_t ids[kNeighbourQueryIds];
    const int n = m_Grid->QueryItems(agent.position.x - range, agent.position.z - range, agent.position.x + range,
                                     agent.position.z + range, ids, kNeighbourQueryIds);
    const float desiredLength = Magnitude(agent.desiredVelocity);
    // In Update this runs before SteerAgent, so the desired velocity is the previous frame's. Near
    // standstill there is no direction, and nothing counts as behind.
    const bool hasDir = desiredLength > 0.01f;
    const float dirX = hasDir ? agent.desiredVelocity.x / desiredLength : 0.0f;
    const float dirZ = hasDir ? agent.desiredVelocity.z / desiredLength : 0.0f;

    NeighbourCandidate kept[kNeighbourQueryIds];
    int keptCount = 0;
    for (int k = 0; k < n; ++k)
    {
        const int id = ids[k];
        Vector3f centre, velocity;
        float otherRadius, bottom, top;
        if (id < m_ActiveAgentCount)
        {
            const int other = m_ActiveAgents[id];
            // Agents of smaller priority are left out, so giving way is up to them.
            if (other == index || m_Agents[other].params.priority < agent.params.priority)
                continue;
            const CrowdAgent& o = m_Agents[other];
            centre = o.position;
            otherRadius = o.params.radius;
            bottom = o.position.y;
            top = o.position.y + o.params.height;
            velocity = o.velocity;
        }
        else
        {
            const int slot = id - m_ActiveAgentCount;
            if (slot >= m_ActiveObstacleCount)
                continue;
            const CrowdObstacle& o = m_Obstacles[m_ActiveObstacles[slot]];
            centre = o.position;
            otherRadius = std::sqrt(o.worldExtents.x * o.worldExtents.x + o.worldExtents.z * o.worldExtents.z);
            bottom = o.position.y - o.worldExtents.y;
            top = o.position.y + o.worldExtents.y;
            velocity = o.velocity;
        }
        const float ox = centre.x - agent.position.x, oz = centre.z - agent.position.z;
        if (hasDir && dirX * ox + dirZ * oz < -(radius + otherRadius))
            continue;
        if (agent.position.y + agent.params.height < bottom || top < agent.position.y)
            continue;
        const float closing = speed + Magnitude(velocity);
        const float gap = std::sqrt(ox * ox + oz * oz) - otherRadius - radius;
        // Worst case, both heading straight at each other: radii 0.5, centres 4 apart and speeds 3
        // and 1 give 3 / 4 = 0.75. Overlapping pairs come out negative and sort first. If neither
        // can move, only an overlap is kept.
        const float t = closing > 0.0f ? gap / closing : (gap > 0.0f ? FLT_MAX : -FLT_MAX);
        if (t > T)
            continue;
        kept[keptCount].id = id;
        kept[keptCount].t = t;
        ++keptCount;
    }
    // The few smallest times to contact, ascending.
    for (int i = 0; i < keptCount && i < kCrowdMaxNeighbours; ++i)
    {
        // A selection sort that stops once the neighbour slots are filled; the rest of kept stays
        // unsorted.
        int best = i;
        for (int j = i + 1; j < keptCount; ++j)
            if (kept[j].t < kept[best].t)
                best = j;
        const NeighbourCandidate swap = kept[i];
        kept[i] = kept[best];
        kept[best] = swap;
        agent.neighbours[i].gridId = kept[i].id;
        agent.neighbours[i].timeToContact = kept[i].t;
    }
    agent.neighbourCount = keptCount < kCrowdMaxNeighbours ? keptCount : kCrowdMaxNeighbours;
}
