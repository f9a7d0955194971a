// Cloth of the kit: position-based dynamics. Each step runs a number of
// iterations set by the solver frequency; each iteration integrates the free
// particles (Verlet with damping), projects the distance constraints of the
// fabric, the tethers, the motion and separation spheres, then pushes the
// particles (and the triangle centres, as virtual particles) out of the
// collision spheres and capsules.
#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <queue>

#include "Platform/PhysicsKit/PxCloth.h"
#include "Platform/PhysicsKit/PxKitInternal.h"

namespace physx
{
namespace
{
// The solver's choices, in one place.
// An edge within 60 degrees of gravity belongs to the vertical phase.
const PxReal kVerticalCosine = 0.5f;
// Consecutive steps below the sleep velocity before a cloth sleeps.
const PxU32 kStepsBeforeSleep = 10;
// At most this many iterations per step, whatever the frequency.
const PxU32 kMaxIterations = 64;
// Can't clash with a real particle, because PxClothFabricCreate refuses more than 0xFFFF points.
const PxU32 kNoAnchor = 0xFFFFFFFFu;
// A damping coefficient is the share of velocity lost per 1/60 s, whatever the iteration count.
const PxReal kDampingReferenceRate = 60.0f;

const PxVec3& PointAt(const PxClothMeshDesc& desc, PxU32 i)
{
    // The stride counts bytes, hence the char pointer, and the index is widened first so that the
    // product does not wrap at 32 bits.
    return *reinterpret_cast<const PxVec3*>(static_cast<const char*>(desc.points) + size_t(i) * desc.pointsStride);
}

PxReal InvMassAt(const PxClothMeshDesc& desc, PxU32 i)
{
    // Without masses every particle is free, so the fabric gets no fixed particles and therefore
    // no tethers.
    if (desc.invMasses == nullptr)
        return 1.0f;
    return *reinterpret_cast<const PxReal*>(static_cast<const char*>(desc.invMasses) + size_t(i) * desc.invMassesStride);
}

const PxU16* TriangleAt(const PxClothMeshDesc& desc, PxU32 t)
{
    return reinterpret_cast<const PxU16*>(reinterpret_cast<const char*>(desc.triangles) + size_t(t) * desc.trianglesStride);
}

// Moves p out of the sphere (c, r); returns whether it was inside.
bool PushOut(PxVec3& p, const PxVec3& c, PxReal r)
{
    const PxVec3 d = p - c;
    const PxReal m2 = d.magnitudeSquared();
    // A point exactly on the surface counts as outside, so a particle that was just pushed out is
    // not reported again by the same sphere.
    if (m2 >= r * r)
        return false;
    const PxReal m = std::sqrt(m2);
    // The point leaves along the line from the centre: with radius 2, a point 1 away along x ends
    // 2 away along x. At the centre itself there is no direction, so it goes up the local y axis
    // rather than dividing by zero.
    p = m > 1e-9f ? c + d * (r / m) : c + PxVec3(0.0f, r, 0.0f);
    return true;
}

// The sphere of a capsule nearest to p: the closest point on the axis and the radius there.
void CapsuleSphereAt(const PxClothCollisionSphere& a, const PxClothCollisionSphere& b, const PxVec3& p, PxVec3& centre, PxReal& radius)
{
    const PxVec3 axis = b.pos - a.pos;
    const PxReal len2 = axis.magnitudeSquared();
    // Two spheres at one place have no axis, so the first sphere is used instead of dividing by
    // zero.
    PxReal t = len2 > 0.0f ? (p - a.pos).dot(axis) / len2 : 0.0f;
    t = t < 0.0f ? 0.0f : (t > 1.0f ? 1.0f : t);
    centre = a.pos + axis * t;
    // The radius is blended along the axis like the position: radii 1 and 3 give 1.5 a quarter of
    // the way along.
    radius = a.radius + (b.radius - a.radius) * t;
}

// Where on the move from `start` by `move` the sphere's surface is first met, as a fraction of
// the move; above 1 when it is not (a start inside is left to the push).
PxReal SweepFraction(const PxVec3& start, const PxVec3& move, const PxVec3& c, PxReal r)
{
    const PxVec3 m = start - c;
    const PxReal outside = m.magnitudeSquared() - r * r;
    const PxReal a = move.magnitudeSquared();
    const PxReal b = m.dot(move);
    // A start inside or on the sphere, a move of almost no length and a move that does not
    // approach the centre all return 2, which callers read as no hit.
    if (outside <= 0.0f || a < 1e-18f || b >= 0.0f)
        return 2.0f;
    const PxReal disc = b * b - a * outside;
    if (disc < 0.0f)
        return 2.0f;
    // The smaller root is where the move enters. Starting 3 from the centre of a sphere of radius
    // 1 and moving 4 straight at it gives a = 16, b = -12 and a root of 4, so the fraction is 0.5:
    // 2 travelled, 1 left to the centre.
    return (-b - std::sqrt(disc)) / a;
}
}

// --- Fabric ---------------------------------------------------------------------------------------

PxClothFabric* PxClothFabricCreate(PxPhysics&, const PxClothMeshDesc& desc, const PxVec3& gravityDir, bool useGeodesicTether)
{
    // Triangles use 16-bit indices, which is why the number of points is limited. All checks come
    // before the fabric is allocated, so the early returns have nothing to free.
    if (desc.points == nullptr || desc.nbPoints == 0 || (desc.nbTriangles > 0 && desc.triangles == nullptr) || desc.nbPoints > 0xFFFFu)
    {
        PX_KIT_ERROR(PxErrorCode::eINVALID_PARAMETER, "PxClothFabricCreate: invalid mesh description");
        return nullptr;
    }
    for (PxU32 i = 0; i < desc.nbPoints; ++i)
    {
        if (!PointAt(desc, i).isFinite())
        {
            PX_KIT_ERROR(PxErrorCode::eINVALID_PARAMETER, "PxClothFabricCreate: a point is not finite");
            return nullptr;
        }
    }
    // Edges and the triangles on each side of them.
    std::map<std::pair<PxU32, PxU32>, std::vector<PxU32>> edges; // edge -> opposite vertices
    for (PxU32 t = 0; t < desc.nbTriangles; ++t)
    {
        const PxU16* tri = TriangleAt(desc, t);
        // The three indices are checked before any is used, since later steps read points through
        // them without another test.
        for (int k = 0; k < 3; ++k)
        {
            if (tri[k] >= desc.nbPoints)
            {
                PX_KIT_ERROR(PxErrorCode::eINVALID_PARAMETER, "PxClothFabricCreate: a triangle index is past the points");
                return nullptr;
            }
        }
        for (int k = 0; k < 3; ++k)
        {
            const PxU32 a = tri[k], b = tri[(k + 1) % 3], c = tri[(k + 2) % 3];
            // A triangle that repeats a vertex would give an edge from that vertex to itself,
            // which has no use as a constraint.
            if (a == b)
                continue;
            // The smaller index goes first, so two triangles that run along a shared edge in
            // opposite directions still meet in one entry. Each adds the corner facing the edge.
            edges[std::make_pair(std::min(a, b), std::max(a, b))].push_back(c);
        }
    }
    PxClothFabric* fabric = new PxClothFabric();
    fabric->mNbParticles = desc.nbPoints;
    const PxVec3 down = gravityDir.getNormalized();
    // Neighbours for the tethers' walk along the mesh.
    std::vector<std::vector<std::pair<PxU32, PxReal>>> neighbours(desc.nbPoints);
    for (const auto& edge : edges)
    {
        const PxU32 a = edge.first.first, b = edge.first.second;
        const PxVec3 d = PointAt(desc, b) - PointAt(desc, a);
        const PxReal length = d.magnitude();
        // Tests the angle without a division: an edge (1, -1, 0) under gravity along -y has a dot
        // product of 1 against 0.5 times 1.414, so it is vertical. An edge of zero length counts
        // as horizontal.
        const bool vertical = length > 0.0f && std::fabs(d.dot(down)) > kVerticalCosine * length;
        fabric->mPhases[vertical ? PxClothFabricPhaseType::eVERTICAL : PxClothFabricPhaseType::eHORIZONTAL].push_back({a, b, length});
        neighbours[a].push_back(std::make_pair(b, length));
        neighbours[b].push_back(std::make_pair(a, length));
        // Two triangles on this edge: their far corners keep their distance.
        const std::vector<PxU32>& opposite = edge.second;
        // A border edge has one facing corner and adds nothing. Triangles (0, 1, 2) and (2, 1, 3)
        // share the edge 1-2, so corners 0 and 3 are held apart; with three triangles on an edge,
        // neighbours in the list are paired.
        for (size_t i = 0; i + 1 < opposite.size(); ++i)
        {
            const PxU32 c = opposite[i], e = opposite[i + 1];
            if (c != e)
                fabric->mPhases[PxClothFabricPhaseType::eBENDING].push_back({c, e, (PointAt(desc, e) - PointAt(desc, c)).magnitude()});
        }
    }
    // Tethers: each particle to its nearest fixed particle, measured along the
    // mesh (or straight when not geodesic).
    fabric->mTethers.assign(desc.nbPoints, PxClothFabric::Tether{kNoAnchor, 0.0f});
    std::vector<PxU32> fixed;
    for (PxU32 i = 0; i < desc.nbPoints; ++i)
        if (InvMassAt(desc, i) <= 0.0f)
            fixed.push_back(i);
    // With nothing fixed every tether keeps the no-anchor mark, and the solver skips it.
    if (!fixed.empty())
    {
        if (useGeodesicTether)
        {
            // A shortest-path search started from all fixed particles at once, so each particle is
            // reached first from the nearest one. The greater comparison makes the queue give the
            // smallest distance first.
            typedef std::pair<PxReal, PxU32> Entry;
            std::priority_queue<Entry, std::vector<Entry>, std::greater<Entry>> open;
            std::vector<PxReal> best(desc.nbPoints, PX_MAX_F32);
            for (PxU32 f : fixed)
            {
                best[f] = 0.0f;
                fabric->mTethers[f] = {f, 0.0f};
                open.push(Entry(0.0f, f));
            }
            while (!open.empty())
            {
                const Entry top = open.top();
                open.pop();
                // A particle is queued again whenever a shorter way to it is found; entries left
                // from longer ways are dropped here.
                if (top.first > best[top.second])
                    continue;
                for (const auto& next : neighbours[top.second])
                {
                    const PxReal d = top.first + next.second;
                    if (d < best[next.first])
                    {
                        best[next.first] = d;
                        // The anchor is passed along the path. With particle 0 fixed and a chain
                        // 0-1-2 of edges of length 1, particle 2 gets anchor 0 and rest length 2.
                        // Particles with no path to a fixed one keep the no-anchor mark.
                        fabric->mTethers[next.first] = {fabric->mTethers[top.second].anchor, d};
                        open.push(Entry(d, next.first));
                    }
                }
            }
        }
        else
        {
            // Compares every particle with every fixed one, so the cost is their product. On equal
            // distances the fixed particle with the lower index stays.
            for (PxU32 i = 0; i < desc.nbPoints; ++i)
            {
                for (PxU32 f : fixed)
                {
                    const PxReal d = (PointAt(desc, i) - PointAt(desc, f)).magnitude();
                    if (fabric->mTethers[i].anchor == kNoAnchor || d < fabric->mTethers[i].restLength)
                        fabric->mTethers[i] = {f, d};
                }
            }
        }
    }
    return fabric;
}

// --- Cloth -------------------------------------------------------------------------------------------

PxCloth* PxCloth::create(const PxTransform& globalPose, PxClothFabric& fabric, const PxClothParticle* particles)
{
    // The array must hold one entry for each particle of the fabric; its length cannot be checked
    // here.
    if (particles == nullptr || !globalPose.isFinite())
    {
        PX_KIT_ERROR(PxErrorCode::eINVALID_PARAMETER, "PxCloth::create: no particles or an invalid pose");
        return nullptr;
    }
    PxCloth* cloth = new PxCloth();
    // Only the address is kept and simulate reads the constraints through it, so the fabric must
    // outlive the cloth.
    cloth->mFabric = &fabric;
    cloth->mPose = cloth->mTarget = globalPose;
    cloth->mCurrent.assign(particles, particles + fabric.getNbParticles());
    // Velocity is the difference between current and previous positions, so equal copies start the
    // cloth at rest.
    cloth->mPrevious = cloth->mCurrent;
    return cloth;
}

void PxCloth::release()
{
    // The scene must drop the cloth before it is deleted, or its next step would use a dangling
    // pointer.
    if (mScene != nullptr)
        mScene->removeCloth(*this);
    delete this;
}

void PxCloth::setGlobalPose(const PxTransform& pose)
{
    if (!pose.isFinite())
        return;
    // Setting both poses makes this a teleport: simulate sees no frame motion, and the particles
    // ride along without any inertia.
    mPose = mTarget = pose;
}

PxClothParticleData* PxCloth::lockParticleData()
{
    if (mCurrent.empty())
        return nullptr;
    // The pointers lead into the cloth's own arrays, so writes through them change the particles
    // in place.
    mLocked.particles = mCurrent.data();
    mLocked.previousParticles = mPrevious.data();
    return &mLocked;
}

void PxCloth::setParticles(const PxClothParticle* current, const PxClothParticle* previous)
{
    if (current != nullptr)
        std::copy(current, current + mCurrent.size(), mCurrent.begin());
    // Without previous positions the current ones serve for both, which stops the particles dead.
    // Passing only previous positions changes the velocities and leaves the places alone.
    const PxClothParticle* before = previous != nullptr ? previous : current;
    if (before != nullptr)
        std::copy(before, before + mPrevious.size(), mPrevious.begin());
}

void PxCloth::setMotionConstraints(const PxClothParticleMotionConstraint* constraints)
{
    // Null removes the constraints; otherwise the array must hold one entry per particle.
    if (constraints == nullptr)
        mMotion.clear();
    else
        mMotion.assign(constraints, constraints + mCurrent.size());
}

bool PxCloth::getMotionConstraints(PxClothParticleMotionConstraint* out) const
{
    if (mMotion.empty() || out == nullptr)
        return false;
    std::copy(mMotion.begin(), mMotion.end(), out);
    return true;
}

void PxCloth::setSeparationConstraints(const PxClothParticleSeparationConstraint* constraints)
{
    if (constraints == nullptr)
        mSeparation.clear();
    else
        mSeparation.assign(constraints, constraints + mCurrent.size());
}

void PxCloth::setCollisionSpheres(const PxClothCollisionSphere* spheres, PxU32 count)
{
    // A null array empties the list whatever count says.
    mSpheres.assign(spheres, spheres + (spheres != nullptr ? count : 0));
}

void PxCloth::addCollisionCapsule(PxU32 first, PxU32 second)
{
    // Capsules are kept as pairs of sphere indices. They are not checked here but on every use in
    // Collide, so capsules may be added before their spheres.
    mCapsules.push_back(first);
    mCapsules.push_back(second);
}

void PxCloth::setActorFlag(PxActorFlag::Enum flag, bool value)
{
    if (flag == PxActorFlag::eDISABLE_GRAVITY)
        mGravityDisabled = value;
}

void PxCloth::setClothFlag(PxClothFlag::Enum flag, bool value)
{
    if (flag == PxClothFlag::eSWEPT_CONTACT)
        mSweptContact = value;
}

void PxCloth::setVirtualParticles(PxU32 count, const PxU32* indices, PxU32 nbWeights, const PxVec3* weights)
{
    mVirtualIndices.clear();
    // The weights are replaced before the indices are read, because each entry's fourth number is
    // checked against the new table.
    mVirtualWeights.assign(weights, weights + (weights != nullptr ? nbWeights : 0));
    if (indices == nullptr)
        return;
    for (PxU32 i = 0; i < count; ++i)
    {
        // Each entry is four numbers: three particles and a row of weights. Entries that point
        // past either array are left out, which lets Collide index without checks.
        const PxU32* v = indices + 4 * i;
        if (v[0] < mCurrent.size() && v[1] < mCurrent.size() && v[2] < mCurrent.size() && v[3] < mVirtualWeights.size())
            mVirtualIndices.insert(mVirtualIndices.end(), v, v + 4);
    }
}

PxBounds3 PxCloth::getWorldBounds(PxReal inflation) const
{
    PxBounds3 bounds = PxBounds3::empty();
    for (const PxClothParticle& p : mCurrent)
        bounds.include(mPose.transform(p.pos));
    if (bounds.isEmpty())
        return bounds;
    const PxVec3 centre = bounds.getCenter();
    // Inflation scales the half size about the centre: 1 keeps the exact box and 1.1 makes it a
    // tenth larger.
    const PxVec3 extents = bounds.getExtents() * inflation;
    return PxBounds3(centre - extents, centre + extents);
}

void PxCloth::SolveDistance(const std::vector<PxClothFabric::Constraint>& phase, PxReal stiffness)
{
    if (stiffness <= 0.0f)
        return;
    for (const PxClothFabric::Constraint& c : phase)
    {
        PxClothParticle& a = mCurrent[c.a];
        PxClothParticle& b = mCurrent[c.b];
        // The weights are inverse masses, so a sum of zero means both ends are fixed and there is
        // nothing to move.
        const PxReal w = a.invWeight + b.invWeight;
        if (w <= 0.0f)
            continue;
        const PxVec3 d = b.pos - a.pos;
        const PxReal length = d.magnitude();
        if (length < 1e-9f)
            continue;
        // The error is shared by inverse mass. At rest length 1, current length 2, weights of 1
        // and full stiffness, the correction is a quarter of d, or 0.5, and each end moves 0.5. If
        // one end is fixed, the other moves the full 1.
        const PxVec3 correction = d * ((length - c.restLength) / (length * w) * stiffness);
        a.pos += correction * a.invWeight;
        b.pos -= correction * b.invWeight;
    }
}

void PxCloth::Collide(PxReal friction)
{
    // Capsules refer to spheres by index, so without spheres there is nothing to collide with.
    if (mSpheres.empty())
        return;
    const PxU32 sphereCount = PxU32(mSpheres.size());
    // The deepest push of one point out of every sphere and capsule.
    auto resolve = [&](PxVec3& p) {
        bool hit = false;
        // PushOut stands before the "or" so that it runs for every sphere; the other way round,
        // the first hit would skip the rest. Each shape pushes from where the one before left the
        // point.
        for (const PxClothCollisionSphere& s : mSpheres)
            hit = PushOut(p, s.pos, s.radius) || hit;
        for (size_t k = 0; k + 1 < mCapsules.size(); k += 2)
        {
            if (mCapsules[k] >= sphereCount || mCapsules[k + 1] >= sphereCount)
                continue;
            PxVec3 centre;
            PxReal radius;
            CapsuleSphereAt(mSpheres[mCapsules[k]], mSpheres[mCapsules[k + 1]], p, centre, radius);
            hit = PushOut(p, centre, radius) || hit;
        }
        return hit;
    };
    // A fast particle stops where its move this iteration first meets a shape, so it cannot pass
    // through one thinner than the move; a capsule counts as its sphere nearest the move's middle.
    auto sweep = [&](const PxVec3& start, PxVec3& p) {
        const PxVec3 move = p - start;
        // A fraction of 1 stands for the whole move, and only an earlier meeting lowers it.
        PxReal first = 1.0f;
        for (const PxClothCollisionSphere& s : mSpheres)
            first = std::min(first, SweepFraction(start, move, s.pos, s.radius));
        for (size_t k = 0; k + 1 < mCapsules.size(); k += 2)
        {
            if (mCapsules[k] >= sphereCount || mCapsules[k + 1] >= sphereCount)
                continue;
            PxVec3 centre;
            PxReal radius;
            CapsuleSphereAt(mSpheres[mCapsules[k]], mSpheres[mCapsules[k + 1]], start + move * 0.5f, centre, radius);
            first = std::min(first, SweepFraction(start, move, centre, radius));
        }
        if (first >= 1.0f)
            return false;
        p = start + move * first;
        return true;
    };
    for (size_t i = 0; i < mCurrent.size(); ++i)
    {
        PxClothParticle& particle = mCurrent[i];
        if (particle.invWeight <= 0.0f)
            continue;
        // The sweep comes first because it may pull the particle back to a surface. A point on the
        // surface is not inside, so resolve may then report no hit; the swept result makes sure
        // friction still applies.
        const bool swept = mSweptContact && sweep(mStart[i], particle.pos);
        if (!resolve(particle.pos) && !swept)
            continue;
        // Friction takes back part of the slide along the surface this step.
        const PxVec3 moved = particle.pos - mStart[i];
        // The displacement counts from the start of the iteration: a friction of 0.25 takes back
        // 0.1 of a move of 0.4, and a friction of 1 puts the particle back where it began. The
        // previous position is left alone, so the velocity drops too.
        particle.pos -= moved * friction;
    }
    // Virtual particles come after the real ones, so their points are built from corners that have
    // already been pushed out.
    for (size_t v = 0; v + 3 < mVirtualIndices.size(); v += 4)
    {
        const PxU32 i0 = mVirtualIndices[v], i1 = mVirtualIndices[v + 1], i2 = mVirtualIndices[v + 2];
        const PxVec3& w = mVirtualWeights[mVirtualIndices[v + 3]];
        const PxVec3 centre = mCurrent[i0].pos * w.x + mCurrent[i1].pos * w.y + mCurrent[i2].pos * w.z;
        PxVec3 pushed = centre;
        if (!resolve(pushed))
            continue;
        // Moving each corner by the push moves the weighted point by it (weights summing to 1).
        const PxVec3 correction = pushed - centre;
        // A fixed corner stays put, so the point then moves less than the push: with equal weights
        // and one corner fixed, a push of 0.3 moves it 0.2.
        if (mCurrent[i0].invWeight > 0.0f)
            mCurrent[i0].pos += correction;
        if (mCurrent[i1].invWeight > 0.0f)
            mCurrent[i1].pos += correction;
        if (mCurrent[i2].invWeight > 0.0f)
            mCurrent[i2].pos += correction;
    }
}

void PxCloth::simulate(PxReal dt, const PxVec3& gravity)
{
    // The negated comparison also turns away a NaN step, which would otherwise spread into every
    // particle.
    if (mSleeping || !(dt > 0.0f) || mCurrent.empty())
        return;
    // The frame's motion: free particles keep `inertia scale` of their world place.
    if (!(mTarget.p == mPose.p) || !(mTarget.q.x == mPose.q.x && mTarget.q.y == mPose.q.y && mTarget.q.z == mPose.q.z && mTarget.q.w == mPose.q.w))
    {
        for (size_t i = 0; i < mCurrent.size(); ++i)
        {
            // Fixed particles keep their local place, so they follow the frame completely.
            if (mCurrent[i].invWeight <= 0.0f)
                continue;
            const PxVec3 stayCurrent = mTarget.transformInv(mPose.transform(mCurrent[i].pos));
            const PxVec3 stayPrevious = mTarget.transformInv(mPose.transform(mPrevious[i].pos));
            // The target is the local position that keeps the world place. If the frame moves 1
            // along x with a scale of 0.25, the particle shifts -0.25 locally and so moves 0.75 in
            // the world. The previous position is treated the same way, so a shift of the frame
            // adds no velocity.
            mCurrent[i].pos += (stayCurrent - mCurrent[i].pos) * mInertiaScale;
            mPrevious[i].pos += (stayPrevious - mPrevious[i].pos) * mInertiaScale;
        }
        mPose = mTarget;
    }
    // Particles are simulated in the cloth's local frame, so world accelerations are rotated into
    // it. Disabling gravity leaves the external acceleration in force.
    const PxVec3 acceleration = mPose.q.rotateInv((mGravityDisabled ? PxVec3(0.0f) : gravity) + mExternalAcceleration);
    // The small subtraction keeps rounding from adding an iteration: 240 times 1/60 may come out
    // just above 4 and would otherwise round up to 5.
    PxU32 iterations = PxU32(std::ceil(mSolverFrequency * dt - 1e-4f));
    iterations = std::max<PxU32>(1, std::min(kMaxIterations, iterations));
    const PxReal h = dt / PxReal(iterations);
    auto keepOf = [h](PxReal damping) {
        // Raising to a power makes damping independent of the iteration count. A damping of 0.2
        // with h = 1/240 keeps 0.8 to the power 0.25, about 0.946, per iteration, and four of them
        // multiply back to 0.8.
        return std::pow(1.0f - std::min(1.0f, std::max(0.0f, damping)), h * kDampingReferenceRate);
    };
    const PxVec3 keep(keepOf(mDamping.x), keepOf(mDamping.y), keepOf(mDamping.z));
    const PxReal friction = std::min(1.0f, std::max(0.0f, mFriction));
    mStart.resize(mCurrent.size());
    const std::vector<PxClothFabric::Tether>& tethers = mFabric->getTethers();
    PxReal fastest = 0.0f;

    for (PxU32 iteration = 0; iteration < iterations; ++iteration)
    {
        for (size_t i = 0; i < mCurrent.size(); ++i)
        {
            PxClothParticle& p = mCurrent[i];
            // Recorded before the particle moves, because the sweep, the friction and the
            // non-finite reset all measure from here.
            mStart[i] = p.pos;
            if (p.invWeight <= 0.0f)
            {
                // Keeps a fixed particle's velocity at zero, so it adds nothing to the fastest
                // speed, even if the caller has moved it.
                mPrevious[i].pos = p.pos;
                continue;
            }
            const PxVec3 velocity = (p.pos - mPrevious[i].pos).multiply(keep);
            // The velocity has to be taken before this line overwrites the old position, and the
            // position must be saved before it changes.
            mPrevious[i].pos = p.pos;
            p.pos += velocity + acceleration * (h * h);
        }
        // The constraints run one after another on the same positions, so later ones have the last
        // word. Collision comes at the end, so no other constraint pulls a particle back into a
        // shape in the same iteration.
        SolveDistance(mFabric->getPhase(PxClothFabricPhaseType::eVERTICAL), mStretch[PxClothFabricPhaseType::eVERTICAL].stiffness);
        SolveDistance(mFabric->getPhase(PxClothFabricPhaseType::eHORIZONTAL), mStretch[PxClothFabricPhaseType::eHORIZONTAL].stiffness);
        SolveDistance(mFabric->getPhase(PxClothFabricPhaseType::eBENDING), mStretch[PxClothFabricPhaseType::eBENDING].stiffness);
        if (mTetherStiffness > 0.0f && tethers.size() == mCurrent.size())
        {
            for (size_t i = 0; i < mCurrent.size(); ++i)
            {
                const PxClothFabric::Tether& tether = tethers[i];
                if (tether.anchor == kNoAnchor || mCurrent[i].invWeight <= 0.0f)
                    continue;
                const PxVec3 d = mCurrent[i].pos - mCurrent[tether.anchor].pos;
                const PxReal length = d.magnitude();
                // A tether only limits the distance and never pushes outwards. With rest length 2
                // and a stretch limit of 1.1, a particle 2.5 away is 0.3 too far and is pulled
                // back by that much at full stiffness.
                const PxReal limit = tether.restLength * mTetherStretchLimit;
                if (length > limit && length > 1e-9f)
                    mCurrent[i].pos -= d * ((length - limit) / length * mTetherStiffness);
            }
        }
        for (size_t i = 0; i < mMotion.size() && i < mCurrent.size(); ++i)
        {
            if (mCurrent[i].invWeight <= 0.0f)
                continue;
            const PxClothParticleMotionConstraint& m = mMotion[i];
            // A radius of zero pins the particle to the given point; a larger one lets it move
            // freely inside the sphere.
            if (m.radius <= 0.0f)
            {
                mCurrent[i].pos = m.pos;
                continue;
            }
            const PxVec3 d = mCurrent[i].pos - m.pos;
            const PxReal length = d.magnitude();
            if (length > m.radius)
                mCurrent[i].pos = m.pos + d * (m.radius / length);
        }
        for (size_t i = 0; i < mSeparation.size() && i < mCurrent.size(); ++i)
        {
            // The opposite of a motion constraint: the particle is kept outside its sphere.
            if (mCurrent[i].invWeight > 0.0f)
                PushOut(mCurrent[i].pos, mSeparation[i].pos, mSeparation[i].radius);
        }
        Collide(friction);
        for (size_t i = 0; i < mCurrent.size(); ++i)
        {
            // A particle that went non-finite starts again where the iteration began.
            if (!mCurrent[i].pos.isFinite())
                mCurrent[i].pos = mPrevious[i].pos = mStart[i];
            // Measured after all corrections, so a particle held in place by constraints counts as
            // still however hard gravity pulls on it.
            fastest = std::max(fastest, (mCurrent[i].pos - mPrevious[i].pos).magnitude() / h);
        }
    }
    // One particle at or above the sleep velocity in any iteration restarts the count. With a
    // sleep velocity of zero the cloth never sleeps, since no speed is below it.
    mStillSteps = fastest < mSleepVelocity ? mStillSteps + 1 : 0;
    if (mStillSteps >= kStepsBeforeSleep)
        mSleeping = true;
}

// --- Scene ----------------------------------------------------------------------------------------------

PxClothScene* PxClothScene::create(const PxVec3& gravity)
{
    PxClothScene* scene = new PxClothScene();
    scene->mGravity = gravity;
    return scene;
}

void PxClothScene::release()
{
    std::vector<PxCloth*> cloths;
    // The scene releases its cloths with it. The list is moved out and each back pointer cleared
    // first; otherwise every cloth's release would call removeCloth and change the list under this
    // loop.
    cloths.swap(mCloths);
    for (PxCloth* cloth : cloths)
    {
        cloth->mScene = nullptr;
        cloth->release();
    }
    delete this;
}

void PxClothScene::addCloth(PxCloth& cloth)
{
    // Adding a cloth twice must not list it twice, or it would be stepped twice per frame.
    if (cloth.mScene == this)
        return;
    // A cloth belongs to one scene at a time, so it leaves the old one before it joins this one.
    if (cloth.mScene != nullptr)
        cloth.mScene->removeCloth(cloth);
    cloth.mScene = this;
    mCloths.push_back(&cloth);
}

void PxClothScene::removeCloth(PxCloth& cloth)
{
    auto it = std::find(mCloths.begin(), mCloths.end(), &cloth);
    if (it != mCloths.end())
        mCloths.erase(it);
    cloth.mScene = nullptr;
}

void PxClothScene::simulate(PxReal dt)
{
    // Each cloth is stepped on its own, in the order they were added; cloths do not collide with
    // one another.
    for (PxCloth* cloth : mCloths)
        cloth->simulate(dt, mGravity);
}
}
