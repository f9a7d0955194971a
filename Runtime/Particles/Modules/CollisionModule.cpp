/*
 * Finds for each particle a plane it may have hit in this step, then bounces, ages or kills the
 * particle against it. Update drives the order: a find step fills m_Candidates, index for index
 * with the particle arrays, and Resolve consumes them. Candidates come from the scene planes that
 * PreUpdate has put into the runtime state, or from segment raycasts. With quality above 0 a
 * budgeted window of particles casts rays, its hits go into a voxel-keyed plane cache, and the
 * other particles look their plane up there. The window moves on from step to step through
 * state.nextRayIndex.
 */
#include "Runtime/Particles/Modules/CollisionModule.h"

#include <cmath>
#include <cstdint>
#include <limits>
#include <mutex>
#include <unordered_map>

#include "Runtime/Core/Geometry/BatchedRaycastBounds.h"
#include "Runtime/Core/Managers/Interfaces/IRaycast.h"
#include "Runtime/Particles/ParticleStorage.h"
#include "Runtime/Particles/ParticleSubEmitters.h"
#include "Runtime/Particles/ParticleSystem.h"
#include "Runtime/Scene/Transform/Transform.h"
#include "Runtime/Serialization/Transfer/MathTransfer.h"
#include "Runtime/Serialization/Transfer/SerializeMacros.h"
#include "Runtime/Serialization/Transfer/TransferFunctions.h"

namespace
{
// Marks an entry without a candidate. Resolve tests it with ==, which works because the value is
// copied and never computed.
const float kNoCandidate = std::numeric_limits<float>::max();

// The physics queries keep lazily rebuilt state: jobs of several colliding
// systems take turns instead of querying at the same time.
std::mutex s_ParticleRaycastMutex;

// NaN fails the first comparison and so comes back as lo.
float ClampCollisionSetting(float v, float lo, float hi)
{
    if (!(v >= lo))
        return lo;
    return v > hi ? hi : v;
}

// Particles that start in the same cell and head mainly the same way share one cached plane.
struct CollisionCacheKey
{
    int x, y, z;
    int direction; // 0..5: +x, -x, +y, -y, +z, -z by the largest component
    bool operator==(const CollisionCacheKey& o) const { return x == o.x && y == o.y && z == o.z && direction == o.direction; }
};

// Different keys may hash alike; operator== tells them apart. Coordinates pass through uint32_t so
// that negative cells wrap in a defined way instead of sign-extending into the upper bits.
struct CollisionCacheKeyHash
{
    size_t operator()(const CollisionCacheKey& k) const
    {
        uint64_t h = static_cast<uint32_t>(k.x) * 73856093u;
        h ^= static_cast<uint64_t>(static_cast<uint32_t>(k.y)) * 19349663u;
        h ^= static_cast<uint64_t>(static_cast<uint32_t>(k.z)) * 83492791u;
        h ^= static_cast<uint64_t>(k.direction) << 40;
        return static_cast<size_t>(h);
    }
};

// Rounds down rather than toward zero, so the cells on both sides of 0 stay apart: -0.2 with cell
// 0.5 gives -1, and 0.2 gives 0.
int VoxelCoordinate(float v, float cell)
{
    const float c = std::floor(v / cell);
    // Far or invalid coordinates share the outermost cells instead of
    // overflowing the conversion.
    if (!(c > -2.0e9f))
        return -2000000000;
    if (c > 2.0e9f)
        return 2000000000;
    return static_cast<int>(c);
}

// Cells are four times as tall in y as they are wide. With voxelSize 0.5, start (0.7, 3.0, -0.2)
// falls into cell (1, 1, -1), and direction (0.1, -0.9, 0.2) gives 3. Ties prefer x, then y; a
// zero direction gives 1.
CollisionCacheKey MakeCollisionCacheKey(const Vector3f& start, const Vector3f& direction, float voxelSize)
{
    CollisionCacheKey key;
    key.x = VoxelCoordinate(start.x, voxelSize);
    key.y = VoxelCoordinate(start.y, 4.0f * voxelSize);
    key.z = VoxelCoordinate(start.z, voxelSize);
    const float ax = std::fabs(direction.x), ay = std::fabs(direction.y), az = std::fabs(direction.z);
    if (ax >= ay && ax >= az)
        key.direction = direction.x > 0.0f ? 0 : 1;
    else if (ay >= az)
        key.direction = direction.y > 0.0f ? 2 : 3;
    else
        key.direction = direction.z > 0.0f ? 4 : 5;
    return key;
}

// The id goes to both collider and body. Plane candidates keep their 0, for which Resolve records
// no collision event.
CollisionCandidate NoCollisionCandidate(bool exact, int id)
{
    CollisionCandidate c;
    c.normal = Vector3f::zero;
    c.distance = kNoCandidate;
    c.exact = exact;
    c.colliderInstanceID = id;
    c.bodyInstanceID = id;
    return c;
}
}

// Holds the latest plane found for a key; a later hit with the same key replaces it.
struct CollisionPlaneCache
{
    std::unordered_map<CollisionCacheKey, CollisionCandidate, CollisionCacheKeyHash> entries;
};

CollisionModule::CollisionModule()
    : ParticleSystemModule(false), type(kCollisionPlanes), dampen(0.0f), bounce(1.0f), energyLossOnCollision(0.0f), minKillSpeed(0.0f),
      particleRadius(0.01f), collidesWith(0xFFFFFFFFu), quality(0), voxelSize(0.5f), collisionMessages(false),
      m_Cache(new CollisionPlaneCache()), m_Candidates(kMemParticles), m_RaysCast(0), m_CachedParticles(0), m_CandidatesFound(0)
{
}

// The constructor allocates the cache and this module owns it alone through a raw pointer.
CollisionModule::~CollisionModule() { delete m_Cache; }

size_t CollisionModule::GetCacheSize() const { return m_Cache->entries.size(); }

template<class TransferFunction>
void CollisionModule::Transfer(TransferFunction& transfer)
{
    // Has one name per plane slot; raising kMaxPlanes without adding names here would leave null
    // pointers at the end.
    static const char* const kPlaneNames[kMaxPlanes] = {"plane0", "plane1", "plane2", "plane3", "plane4", "plane5"};
    TransferBase(transfer);
    transfer.Transfer(type, "type");
    for (int i = 0; i < kMaxPlanes; ++i)
        transfer.Transfer(planes[i], kPlaneNames[i]);
    transfer.Transfer(dampen, "dampen");
    transfer.Transfer(bounce, "bounce");
    transfer.Transfer(energyLossOnCollision, "energyLossOnCollision");
    transfer.Transfer(minKillSpeed, "minKillSpeed");
    transfer.Transfer(particleRadius, "particleRadius");
    transfer.Align();
    transfer.Transfer(collidesWith, "collidesWith");
    transfer.Transfer(quality, "quality");
    transfer.Align();
    transfer.Transfer(voxelSize, "voxelSize");
    transfer.Transfer(collisionMessages, "collisionMessages");
    transfer.Align();
}

INSTANTIATE_OBJECT_TRANSFER(CollisionModule)

void CollisionModule::Validate()
{
    dampen = ClampCollisionSetting(dampen, 0.0f, 1.0f);
    bounce = ClampCollisionSetting(bounce, 0.0f, 2.0f);
    energyLossOnCollision = ClampCollisionSetting(energyLossOnCollision, 0.0f, 1.0f);
    // Bounded from below only; the negated test replaces NaN too.
    if (!(particleRadius >= 0.01f))
        particleRadius = 0.01f;
}

// Rebuilds the list from the plane transforms, each plane passing through the transform's position
// with its rotated y axis as the normal. Slots without a transform are skipped, so list indices
// need not match slot indices.
void CollisionModule::PreUpdate(const ParticleSystemMainState& mainState, ParticleSystemRuntimeState& state) const
{
    state.collisionPlanes.clear();
    for (int i = 0; i < kMaxPlanes; ++i)
    {
        Transform* transform = planes[i].Dereference();
        if (transform == nullptr)
            continue;
        Vector3f p = transform->GetPosition();
        Vector3f n = transform->GetRotation() * Vector3f(0.0f, 1.0f, 0.0f);
        if (mainState.moveWithTransform)
        {
            // With moveWithTransform the particles are simulated in local space, so the plane has
            // to be brought there as well.
            n = state.worldToLocal.MultiplyVector3(n);
            p = state.worldToLocal.MultiplyPoint3(p);
        }
        // The matrix can change the normal's length, so both parts are divided by it. With n = (0,
        // 2, 0) and p = (0, 3, 0) the normal is (0, 1, 0) and the distance -3, which gives 0 at
        // height 3. A normal of length zero or NaN adds no plane.
        const float length = Magnitude(n);
        if (!(length > 0.0f))
            continue;
        ParticleCollisionPlane plane;
        plane.normal = n / length;
        plane.distance = -Dot(n, p) / length;
        state.collisionPlanes.push_back(plane);
    }
}

void CollisionModule::ReleasePlanes(ParticleSystemRuntimeState& state) { state.collisionPlanes.clear_dealloc(); }

void CollisionModule::Update(const ParticleSystemMainState& mainState, ParticleSystemRuntimeState& state, ParticleSystem& system,
                             ParticleStorage& storage, size_t first, float dt)
{
    const size_t count = storage.array_size();
    // Reset before the early return, so a step without particles reports zeros and not the last
    // step's counts.
    m_RaysCast = m_CachedParticles = m_CandidatesFound = 0;
    if (first >= count)
        return;
    storage.SetUsesCollisionEvents(collisionMessages);
    // Needs no initialization: both find functions write each entry from first on, and the entries
    // below first are not read.
    m_Candidates.resize_uninitialized(count);
    const int budget = state.jobRaycastBudget > 0 ? state.jobRaycastBudget : 0;
    const size_t next = state.nextRayIndex > 0 ? static_cast<size_t>(state.nextRayIndex) : 0;
    // A start outside the range falls back to first, which is also how the window wraps. With 100
    // particles, first 0 and budget 30 the windows start at 0, 30, 60 and 90, and the stored 120
    // then leads back to 0.
    const size_t rayStart = (next < count && next >= first) ? next : first;
    if (type == kCollisionPlanes)
        FindPlaneCandidates(state, storage, first);
    else
        FindWorldCandidates(mainState, state, storage, first, rayStart, budget, dt);
    // Summed in 64 bits because start plus budget can exceed an int; in that case the next step
    // starts over.
    const int64_t nextIndex = static_cast<int64_t>(rayStart) + budget;
    state.nextRayIndex = nextIndex > std::numeric_limits<int>::max() ? 0 : static_cast<int>(nextIndex);
    // The unspent rays go back into the state. Held at zero, since without the cache each particle
    // casts a ray regardless of the budget.
    state.jobRaycastBudget = budget - m_RaysCast > 0 ? budget - m_RaysCast : 0;
    if (m_CandidatesFound > 0)
    {
        Resolve(mainState, state, system, storage, first, dt);
        if (storage.usesCollisionEvents)
            storage.collisionEvents.SortCurrentByBody();
    }
    // Resolve may have killed particles, so the candidates shrink to the current count.
    m_Candidates.resize_uninitialized(storage.array_size());
}

void CollisionModule::FindPlaneCandidates(const ParticleSystemRuntimeState& state, const ParticleStorage& storage, size_t first)
{
    const size_t count = storage.array_size();
    const dynamic_array<ParticleCollisionPlane>& list = state.collisionPlanes;
    for (size_t i = first; i < count; ++i)
    {
        CollisionCandidate& c = m_Candidates[i];
        c = NoCollisionCandidate(true, 0);
        for (size_t k = 0; k < list.size(); ++k)
        {
            // Tests the signed distance, so a particle anywhere behind the plane qualifies too.
            // The first matching plane in list order wins, not the nearest, and a particle gets
            // one candidate at most.
            if (Dot(list[k].normal, storage.position[i]) + list[k].distance <= particleRadius)
            {
                c.normal = list[k].normal;
                c.distance = list[k].distance;
                ++m_CandidatesFound;
                break;
            }
        }
    }
}

void CollisionModule::FindWorldCandidates(const ParticleSystemMainState& mainState, const ParticleSystemRuntimeState& state,
                                          const ParticleStorage& storage, size_t first, size_t rayStart, int budget, float dt)
{
    const size_t count = storage.array_size();
    const bool cached = quality > 0;
    // Done before the raycast lookup, so that the early return leaves valid empty entries.
    for (size_t i = first; i < count; ++i)
        m_Candidates[i] = NoCollisionCandidate(!cached, -1);
    IRaycast* raycast = GetRaycastModuleSlot().GetInstalled();
    if (raycast == nullptr)
        return;
    const bool local = mainState.moveWithTransform;
    const size_t rayBegin = cached ? rayStart : first;
    size_t rayEnd = count;
    // A budget of 0 gives an empty window, and then all particles go to the cache.
    if (cached)
        rayEnd = static_cast<size_t>(std::min<int64_t>(static_cast<int64_t>(count), static_cast<int64_t>(rayStart) + budget));
    // For a positive voxelSize this is the cell height used in MakeCollisionCacheKey, the longest
    // edge of a cell.
    const float probeLength = std::max(voxelSize, 4.0f * voxelSize);

    dynamic_array<RaycastSegment> segments(kMemParticles);
    if (rayEnd > rayBegin)
        segments.resize_uninitialized(rayEnd - rayBegin);
    for (size_t i = rayBegin; i < rayEnd; ++i)
    {
        const Vector3f position = storage.position[i];
        // The start of the step is worked back from the current position, so the position must
        // already have been advanced by this velocity and dt.
        const Vector3f prev = position - (storage.velocity[i] + storage.animatedVelocity[i]) * dt;
        Vector3f end = position;
        if (cached)
        {
            const Vector3f step = position - prev;
            const float length = Magnitude(step);
            // A cached ray keeps the direction of the step but has the probe's length, so it can
            // find a surface the particle has not reached yet. These candidates stay inexact, and
            // Resolve checks the crossing itself.
            end = prev + (length > 0.0f ? step / length : Vector3f::zero) * probeLength;
        }
        RaycastSegment& segment = segments[i - rayBegin];
        segment.header = 0;
        segment.start = local ? state.localToWorld.MultiplyPoint3(prev) : prev;
        segment.end = local ? state.localToWorld.MultiplyPoint3(end) : end;
    }
    if (!segments.empty())
    {
        dynamic_array<BatchedRaycastResult> hits(kMemParticles);
        hits.resize_uninitialized(segments.size());
        int found = 0;
        {
            // Held for the cast alone; the hits are in a local array and are processed after the
            // release.
            std::lock_guard<std::mutex> lock(s_ParticleRaycastMutex);
            found = raycast->BatchSegmentCast(segments.data(), static_cast<int>(segments.size()), hits.data(), collidesWith.m_Bits, false);
        }
        m_RaysCast = static_cast<int>(segments.size());
        for (int h = 0; h < found && h < static_cast<int>(hits.size()); ++h)
        {
            const BatchedRaycastResult& hit = hits[h];
            // The index addresses both segments and m_Candidates, so a hit outside the batch is
            // dropped.
            if (hit.segmentIndex < 0 || static_cast<size_t>(hit.segmentIndex) >= segments.size())
                continue;
            Vector3f point = hit.point;
            Vector3f normal = hit.normal;
            if (local)
            {
                // Rays run in world space, while Resolve compares candidates with particle
                // positions in the simulation space.
                point = state.worldToLocal.MultiplyPoint3(point);
                normal = state.worldToLocal.MultiplyVector3(normal);
            }
            CollisionCandidate& c = m_Candidates[rayBegin + hit.segmentIndex];
            c.normal = normal;
            // Chosen so that Dot(normal, p) + distance is 0 for points on the surface.
            c.distance = -Dot(normal, point);
            c.colliderInstanceID = hit.colliderInstanceID;
            c.bodyInstanceID = hit.bodyOrColliderInstanceID;
            ++m_CandidatesFound;
            if (cached)
            {
                const RaycastSegment& segment = segments[hit.segmentIndex];
                // The stored copy is inexact because a particle that looks it up has cast no ray
                // of its own along its step.
                CollisionCandidate stored = c;
                stored.exact = false;
                m_Cache->entries[MakeCollisionCacheKey(segment.start, segment.end - segment.start, voxelSize)] = stored;
            }
        }
    }
    if (!cached)
        return;
    // The particles without a ray this step look their plane up.
    for (size_t i = first; i < count; ++i)
    {
        // Jumps over the window, whose particles already have their ray results. With first 0 and
        // window 30 to 60, i runs to 29, is set to 59 here and goes on at 60.
        if (i == rayBegin && rayEnd > rayBegin)
        {
            i = rayEnd - 1;
            continue;
        }
        // Counts lookups, including those that find nothing.
        ++m_CachedParticles;
        const Vector3f position = storage.position[i];
        Vector3f prev = position - (storage.velocity[i] + storage.animatedVelocity[i]) * dt;
        Vector3f step = position - prev;
        if (local)
        {
            // The keys were made from world-space segments, so the lookup has to use world space
            // too.
            prev = state.localToWorld.MultiplyPoint3(prev);
            step = state.localToWorld.MultiplyVector3(step);
        }
        const auto entry = m_Cache->entries.find(MakeCollisionCacheKey(prev, step, voxelSize));
        if (entry == m_Cache->entries.end())
            continue;
        m_Candidates[i] = entry->second;
        ++m_CandidatesFound;
    }
}

// Mirrors the overshoot beyond contact point c at the plane, scales it by 1 - dampen and its
// normal part once more by bounce. With n = (0, 1, 0), c at the origin, both settings 0.5 and
// position (0.2, -0.1, 0), the steps give (0.2, 0.1, 0), (0.1, 0.05, 0) and (0.1, 0.025, 0). The
// mirroring holds for a unit-length n.
void CollisionModule::CollideParticle(ParticleStorage& storage, size_t i, const Vector3f& c, const Vector3f& n, const Vector3f& v) const
{
    const float k = 1.0f - dampen;
    const float b = bounce;
    Vector3f w = storage.position[i] - c;
    w = w - n * (2.0f * Dot(n, w));
    w = w * k;
    w = w - n * ((1.0f - b) * Dot(n, w));
    storage.position[i] = c + w;
    // The total velocity v gets the same treatment, so (4, -10, 0) ends as (2, 2.5, 0) with those
    // settings. The animated part is taken off last because it is added again wherever the total
    // is needed.
    Vector3f u = v - n * (2.0f * Dot(n, v));
    u = u * k;
    u = u - n * ((1.0f - b) * Dot(n, u));
    storage.velocity[i] = u - storage.animatedVelocity[i];
}

// Handles each remaining candidate in place. The loop reads the particle count anew each time,
// since kills shrink the storage while it runs.
void CollisionModule::Resolve(const ParticleSystemMainState& mainState, const ParticleSystemRuntimeState& state, ParticleSystem& system,
                              ParticleStorage& storage, size_t first, float dt)
{
    const bool world = type != kCollisionPlanes;
    const float minKillSpeedSqr = minKillSpeed * minKillSpeed;
    size_t i = first;
    while (i < storage.array_size())
    {
        const CollisionCandidate candidate = m_Candidates[i];
        if (candidate.distance == kNoCandidate)
        {
            ++i;
            continue;
        }
        const Vector3f v = storage.velocity[i] + storage.animatedVelocity[i];
        const Vector3f& n = candidate.normal;
        const float d = candidate.distance;
        Vector3f contact;
        if (world)
        {
            const Vector3f step = v * dt;
            const float dn = Dot(n, step);
            // A step along the surface has no crossing point.
            if (!(dn < 0.0f || (candidate.exact && dn != 0.0f)))
            {
                ++i;
                continue;
            }
            const Vector3f prev = storage.position[i] - step;
            // Fraction of the step at which the plane is crossed: starting 0.3 above it with a
            // step of -0.4 along the normal gives 0.75.
            const float t = -(Dot(n, prev) + d) / dn;
            // An inexact plane is unbounded and may lie ahead or behind: t above 1 is not reached
            // yet, below 0 already passed. An exact hit comes from a ray over the step itself and
            // skips the test.
            if (!candidate.exact && !(t >= 0.0f && t <= 1.0f))
            {
                ++i;
                continue;
            }
            // The small shift along the normal keeps the contact point just off the surface.
            contact = prev + step * t + n * 0.00001f;
        }
        else
        {
            const float dist = Dot(n, storage.position[i]) + d;
            const float nv = Dot(n, v);
            if (!(dist <= particleRadius && nv != 0.0f))
            {
                ++i;
                continue;
            }
            // Moves along v to where the distance equals the radius. With radius 0.5, distance 0.3
            // and nv = -2 the factor is -0.1, a tenth of a second back. The nv test above keeps
            // this from dividing by zero.
            contact = storage.position[i] + v * ((particleRadius - dist) / nv);
        }
        CollideParticle(storage, i, contact, n, v);
        // Runs after the bounce and before a possible kill, while index i still refers to this
        // particle.
        system.TriggerSubEmitters(storage, kSubEmitterCollision, i);
        // The loss is a share of the start lifetime, not of what remains: 0.25 of 8 seconds costs
        // 2 seconds per collision.
        storage.lifetime[i] -= energyLossOnCollision * storage.startLifetime[i];
        if (storage.usesCollisionEvents && candidate.colliderInstanceID != 0)
        {
            ParticleCollisionEventRecord event;
            // Events are recorded in world space, with the velocity from before the bounce.
            event.intersection = mainState.moveWithTransform ? state.localToWorld.MultiplyPoint3(contact) : contact;
            event.normal = mainState.moveWithTransform ? state.localToWorld.MultiplyVector3(n) : n;
            event.velocity = mainState.moveWithTransform ? state.localToWorld.MultiplyVector3(v) : v;
            event.colliderInstanceID = candidate.colliderInstanceID;
            event.bodyInstanceID = candidate.bodyInstanceID;
            storage.collisionEvents.Add(event);
        }
        const Vector3f after = storage.velocity[i] + storage.animatedVelocity[i];
        // The comparison is strict, so a minKillSpeed of 0 kills no particle for its speed.
        if (storage.lifetime[i] < 0.0f || SqrMagnitude(after) < minKillSpeedSqr)
        {
            // The last candidate takes the freed slot, matching a removal that moves the last
            // particle to i. It has to be copied before KillParticle changes the count, and i
            // stays put so that the moved particle is resolved next.
            m_Candidates[i] = m_Candidates[storage.array_size() - 1];
            system.KillParticle(storage, i);
            continue;
        }
        ++i;
    }
}
