// Mass properties from shapes, forces at points and body sweeps.
#include "Platform/PhysicsKit/PxKitInternal.h"

namespace physx
{
namespace
{
// The summed mass properties of the shapes at unit density; false without any.
bool ExtSumShapes(const KitActorCore& core, bool includeNonSimShapes, PxReal& mass, PxVec3& center, btMatrix3x3& inertia)
{
    mass = 0.0f;
    PxVec3 weighted(0.0f);
    struct Part
    {
        KitMassProperties properties;
        PxTransform pose;
    };
    // Two passes are needed: the common centre is known only after the first, and the second moves
    // each tensor to it. The parts keep the computed properties in between.
    std::vector<Part> parts;
    for (const KitShape* shape : core.shapes)
    {
        const bool simulates = (shape->flags & PxShapeFlag::eSIMULATION_SHAPE) != 0;
        if (!simulates && !includeNonSimShapes)
            continue;
        Part part;
        // The negated comparison also drops a NaN mass. Since each kept part has a positive mass,
        // the division below cannot be by zero.
        if (!ComputeGeometryMass(shape->geometry, part.properties) || !(part.properties.mass > 0.0f))
            continue;
        part.pose = shape->localPose;
        mass += part.properties.mass;
        weighted += part.pose.transform(part.properties.centerOfMass) * part.properties.mass;
        parts.push_back(part);
    }
    if (parts.empty())
        return false;
    // Mass-weighted mean in the actor's frame: masses 1 at x = 0 and 3 at x = 4 give 12 / 4 = 3.
    center = weighted * (1.0f / mass);
    inertia.setValue(0, 0, 0, 0, 0, 0, 0, 0, 0);
    for (const Part& part : parts)
    {
        const btMatrix3x3 rotation(ToBt(part.pose.q));
        const float* i = part.properties.inertia;
        const btMatrix3x3 local(i[0], i[1], i[2], i[3], i[4], i[5], i[6], i[7], i[8]);
        // Parallel axes from the part's centre to the body's.
        const btVector3 d = ToBt(part.pose.transform(part.properties.centerOfMass) - center);
        const btScalar m = part.properties.mass;
        // A mass of 1 lying 2 along x from the centre adds 4 to the y and z diagonal entries and
        // nothing to x.
        const btMatrix3x3 shift(m * (d.y() * d.y() + d.z() * d.z()), -m * d.x() * d.y(), -m * d.x() * d.z(),
                                -m * d.x() * d.y(), m * (d.x() * d.x() + d.z() * d.z()), -m * d.y() * d.z(),
                                -m * d.x() * d.z(), -m * d.y() * d.z(), m * (d.x() * d.x() + d.y() * d.y()));
        // Turns the tensor from the shape's axes to the actor's; tensors can be summed only in
        // shared axes.
        const btMatrix3x3 turned = rotation * local * rotation.transpose();
        for (int r = 0; r < 3; ++r)
            inertia[r] = inertia[r] + turned[r] + shift[r];
    }
    return true;
}

// Mass properties scaled from unit density by `scale`, pushed into the body.
bool ExtApply(PxRigidBody& body, bool haveShapes, PxReal mass, PxReal scale, const PxVec3& center, btMatrix3x3 inertia,
              const PxVec3* massLocalPose)
{
    // With no shape to derive a tensor from, the body gets unit inertia and an unrotated mass
    // frame at the given point or the actor's origin.
    if (!haveShapes)
    {
        body.setMass(mass);
        body.setCMassLocalPose(PxTransform(massLocalPose != nullptr ? *massLocalPose : PxVec3(0.0f)));
        body.setMassSpaceInertiaTensor(PxVec3(1.0f));
        return true;
    }
    // Inertia is proportional to mass, so one factor converts the whole tensor. It must come
    // before the shift below, which already uses the final mass.
    for (int r = 0; r < 3; ++r)
        inertia[r] *= scale;
    PxVec3 centre = center;
    if (massLocalPose != nullptr)
    {
        // About another centre: move the tensor there.
        const btVector3 d = ToBt(center - *massLocalPose);
        const btScalar m = mass;
        const btMatrix3x3 shift(m * (d.y() * d.y() + d.z() * d.z()), -m * d.x() * d.y(), -m * d.x() * d.z(),
                                -m * d.x() * d.y(), m * (d.x() * d.x() + d.z() * d.z()), -m * d.y() * d.z(),
                                -m * d.x() * d.z(), -m * d.y() * d.z(), m * (d.x() * d.x() + d.y() * d.y()));
        for (int r = 0; r < 3; ++r)
            inertia[r] = inertia[r] + shift[r];
        centre = *massLocalPose;
    }
    btMatrix3x3 axes;
    // Leaves the principal moments on the diagonal and their axes in `axes`. The body takes just
    // three moments, so the rotation has to go into the mass frame's pose.
    inertia.diagonalize(axes, 1e-6f, 32);
    btQuaternion q;
    axes.getRotation(q);
    body.setMass(mass);
    body.setCMassLocalPose(PxTransform(centre, ToPx(q).getNormalized()));
    // Rounding can push a tiny moment below zero; it is raised to zero.
    body.setMassSpaceInertiaTensor(PxVec3(btMax(inertia[0][0], btScalar(0.0f)), btMax(inertia[1][1], btScalar(0.0f)),
                                          btMax(inertia[2][2], btScalar(0.0f))));
    return true;
}

// Sweeps each convex shape of the body through the scene.
template<class Handle>
void ExtSweepShapes(PxRigidBody& body, PxScene& scene, const PxVec3& unitDir, PxReal distance, PxHitFlags outputFlags,
                    PxSweepCallback& callback, const PxQueryFilterData& filterData, PxQueryFilterCallback* filterCall,
                    Handle handle)
{
    const KitActorCore& core = CoreOf(body);
    for (size_t i = 0; i < core.shapes.size(); ++i)
    {
        const KitShape& shape = *core.shapes[i];
        // A triangle mesh cannot be swept, as KitScene::sweep would report an error for it. The
        // index still counts it: with a mesh first and a box second, the box is shape 1.
        if (shape.geometry.getType() == PxGeometryType::eTRIANGLEMESH)
            continue;
        scene.sweep(shape.geometry.any(), shape.GetWorldPose(), unitDir, distance, callback, outputFlags, filterData, filterCall);
        // Runs after each sweep and before the next one resets the callback, so this is the moment
        // to read that shape's result.
        handle(static_cast<PxU32>(i));
    }
}
}

bool PxRigidBodyExt::setMassAndUpdateInertia(PxRigidBody& body, PxReal mass, const PxVec3* massLocalPose, bool includeNonSimShapes)
{
    PxReal unitMass;
    PxVec3 center;
    btMatrix3x3 inertia;
    const bool haveShapes = ExtSumShapes(CoreOf(body), includeNonSimShapes, unitMass, center, inertia);
    // The scale is the wanted mass over the mass at unit density: 10 wanted and 4 computed give
    // 2.5. The division happens only when shapes were found.
    return ExtApply(body, haveShapes, mass, haveShapes ? mass / unitMass : 0.0f, center, inertia, massLocalPose);
}

bool PxRigidBodyExt::updateMassAndInertia(PxRigidBody& body, PxReal density, const PxVec3* massLocalPose, bool includeNonSimShapes)
{
    PxReal unitMass;
    PxVec3 center;
    btMatrix3x3 inertia;
    // The density is tested first, so a zero, negative or NaN value fails before the shapes are
    // summed, and the body is left unchanged.
    if (!(density > 0.0f) || !ExtSumShapes(CoreOf(body), includeNonSimShapes, unitMass, center, inertia))
    {
        PX_KIT_ERROR(PxErrorCode::eINVALID_PARAMETER, "PxRigidBodyExt::updateMassAndInertia: no density or no shape with a volume");
        return false;
    }
    // At unit density, density itself is the scale: 4 computed at density 2 gives mass 8 and a
    // doubled tensor.
    return ExtApply(body, true, unitMass * density, density, center, inertia, massLocalPose);
}

void PxRigidBodyExt::addForceAtPos(PxRigidBody& body, const PxVec3& force, const PxVec3& pos, PxForceMode::Enum mode, bool wakeup)
{
    // The lever arm starts at the centre of mass in world space, not at the actor's origin. A
    // force (0, 10, 0) applied 2 along x from it adds a torque of (0, 0, 20); one through the
    // centre adds none.
    const PxVec3 centre = body.getGlobalPose().transform(body.getCMassLocalPose().p);
    body.addForce(force, mode, wakeup);
    body.addTorque((pos - centre).cross(force), mode, wakeup);
}

void PxRigidBodyExt::addLocalForceAtLocalPos(PxRigidBody& body, const PxVec3& force, const PxVec3& pos, PxForceMode::Enum mode,
                                             bool wakeup)
{
    const PxTransform pose = body.getGlobalPose();
    // The force is a direction and is only rotated, while the position is also translated. Both
    // are given in the actor's frame, not in the mass frame.
    addForceAtPos(body, pose.rotate(force), pose.transform(pos), mode, wakeup);
}

PxVec3 PxRigidBodyExt::getVelocityAtPos(const PxRigidBody& body, const PxVec3& pos)
{
    const PxVec3 centre = body.getGlobalPose().transform(body.getCMassLocalPose().p);
    // Spin adds the cross product with the arm: a rate of 2 about z gives a point 1 along x an
    // extra velocity of 2 along y.
    return body.getLinearVelocity() + body.getAngularVelocity().cross(pos - centre);
}

bool PxRigidBodyExt::linearSweepSingle(PxRigidBody& body, PxScene& scene, const PxVec3& unitDir, PxReal distance,
                                       PxHitFlags outputFlags, PxSweepHit& closestHit, PxU32& shapeIndex,
                                       const PxQueryFilterData& filterData, PxQueryFilterCallback* filterCall)
{
    PxSweepBuffer buffer;
    bool found = false;
    ExtSweepShapes(body, scene, unitDir, distance, outputFlags, buffer, filterData, filterCall, [&](PxU32 index) {
        // One buffer serves all the sweeps, so hasBlock refers to the current shape alone. On
        // equal distances the earlier shape stays. If nothing blocks, closestHit and shapeIndex
        // are left untouched.
        if (buffer.hasBlock && (!found || buffer.block.distance < closestHit.distance))
        {
            closestHit = buffer.block;
            shapeIndex = index;
            found = true;
        }
    });
    return found;
}

namespace
{
// Collects the touches of every shape sweep into one caller buffer.
struct ExtTouchCollector : PxSweepCallback
{
    // The base gets the small local array as its touch buffer, and Take copies from there to the
    // caller's. A sweep with 20 touches delivers 16 through processTouches and the last 4 through
    // finalizeQuery.
    ExtTouchCollector(PxSweepHit* buffer, PxU32 size) : PxSweepCallback(mLocal, 16), out(buffer), capacity(size), count(0), overflow(false), shape(0), indices(nullptr) {}

    bool processTouches(const PxSweepHit* hits, PxU32 n) override
    {
        Take(hits, n);
        return true;
    }
    void finalizeQuery() override
    {
        Take(touches, nbTouches);
        // These touches have been copied out, so the count is cleared to keep them from being
        // taken twice.
        nbTouches = 0;
    }
    void Take(const PxSweepHit* hits, PxU32 n)
    {
        for (PxU32 i = 0; i < n; ++i)
        {
            // Overflow is raised only by a hit that finds no room, so a buffer filled exactly does
            // not count. With capacity 0 the caller's array is not written to at all.
            if (count == capacity)
            {
                overflow = true;
                return;
            }
            // Filled in step with `out`, so entry n names the shape whose sweep produced hit n.
            // The index array is optional.
            if (indices != nullptr)
                indices[count] = shape;
            out[count++] = hits[i];
        }
    }

    PxSweepHit mLocal[16];
    PxSweepHit* out;
    PxU32 capacity;
    PxU32 count;
    bool overflow;
    PxU32 shape;
    PxU32* indices;
};
}

PxU32 PxRigidBodyExt::linearSweepMultiple(PxRigidBody& body, PxScene& scene, const PxVec3& unitDir, PxReal distance,
                                          PxHitFlags outputFlags, PxSweepHit* touchHitBuffer, PxU32* touchHitShapeIndices,
                                          PxU32 touchHitBufferSize, PxSweepHit& block, PxI32& blockingShapeIndex, bool& overflow,
                                          const PxQueryFilterData& filterData, PxQueryFilterCallback* filterCall)
{
    ExtTouchCollector collector(touchHitBuffer, touchHitBufferSize);
    collector.indices = touchHitShapeIndices;
    // -1 also marks that no block has been found yet, so the first one is taken without reading
    // the caller's `block`.
    blockingShapeIndex = -1;
    const KitActorCore& core = CoreOf(body);
    for (size_t i = 0; i < core.shapes.size(); ++i)
    {
        const KitShape& shape = *core.shapes[i];
        if (shape.geometry.getType() == PxGeometryType::eTRIANGLEMESH)
            continue;
        // Must be set before the sweep, because the touches are recorded while it runs.
        collector.shape = static_cast<PxU32>(i);
        scene.sweep(shape.geometry.any(), shape.GetWorldPose(), unitDir, distance, collector, outputFlags, filterData, filterCall);
        if (collector.hasBlock && (blockingShapeIndex < 0 || collector.block.distance < block.distance))
        {
            block = collector.block;
            blockingShapeIndex = static_cast<PxI32>(i);
        }
    }
    overflow = collector.overflow;
    // Counts the touches written, not those found, and leaves the block out.
    return collector.count;
}
}
