// Vehicles of the kit. Each update casts one ray per wheel down its
// suspension line, turns the hit into a spring force that carries the
// wheel's sprung mass at rest, spins the wheel by its torques and the tire's
// reaction, and pushes the actor with the sum as forces of the next step.
#include <algorithm>
#include <cmath>

#include "Platform/PhysicsKit/PxKitInternal.h"
#include "Platform/PhysicsKit/PxVehicle.h"

namespace physx
{
namespace
{
// The solver's choices, in one place.
// Lateral slip is the angle atan(lateral speed / max(|forward speed|, this)).
const PxReal kMinLatSlipDenominator = 1.0f;
// Wheel spin is integrated implicitly in the tire reaction: its slope comes
// from the tire function at the spin plus this (rad/s).
const PxReal kSpinProbe = 0.01f;
// Upper limit that allocate accepts; its error text spells out the same number, so change both
// together.
const PxU32 kMaxWheels = 20;

// Zero counts as positive, so the result is never 0. Advance calls it after the brake test has
// already caught a wheel at rest.
PxReal Sign(PxReal x) { return x < 0.0f ? -1.0f : 1.0f; }

// Wheel forward and lateral axes in the centre-of-mass frame, turned by the steer angle about up.
void SteeredAxes(PxReal steer, PxVec3& forward, PxVec3& lateral)
{
    // Positive steer swings forward (+Z) towards +X: a steer of 0.1 gives forward of about (0.1,
    // 0, 0.995) and lateral of about (0.995, 0, -0.1).
    const PxQuat q(steer, PxVec3(0.0f, 1.0f, 0.0f));
    forward = q.rotate(PxVec3(0.0f, 0.0f, 1.0f));
    lateral = q.rotate(PxVec3(1.0f, 0.0f, 0.0f));
}

// Adapts the batch's plain filter function to the scene's callback interface.
// PxBatchQuery::execute builds one per ray, so the ray's own filter data travels with it.
class BatchPreFilter : public PxQueryFilterCallback
{
public:
    BatchPreFilter(PxBatchQueryPreFilterShader shader, const PxFilterData& rayData) : mShader(shader), mRayData(rayData) {}
    PxQueryHitType::Enum preFilter(const PxFilterData&, const PxShape* shape, const PxRigidActor*, PxHitFlags& flags) override
    {
        // Without a filter function every shape blocks the ray.
        if (mShader == nullptr || shape == nullptr)
            return PxQueryHitType::eBLOCK;
        // Only the closest blocking hit counts for a suspension ray.
        return mShader(mRayData, shape->getQueryFilterData(), nullptr, 0, flags) == PxQueryHitType::eBLOCK ? PxQueryHitType::eBLOCK
                                                                                                         : PxQueryHitType::eNONE;
    }
    // Needed only to complete the interface: execute asks for ePREFILTER and not for post
    // filtering.
    PxQueryHitType::Enum postFilter(const PxFilterData&, const PxQueryHit&) override { return PxQueryHitType::eBLOCK; }

private:
    PxBatchQueryPreFilterShader mShader;
    PxFilterData mRayData;
};

// Solves the 3x3 system m x = b; false when m is (nearly) singular.
bool Solve3(PxReal m[3][3], const PxReal b[3], PxReal x[3])
{
    // Cramer's rule: the determinant is needed first, both as the singularity test and as the
    // divisor of every unknown.
    const PxReal det = m[0][0] * (m[1][1] * m[2][2] - m[1][2] * m[2][1]) - m[0][1] * (m[1][0] * m[2][2] - m[1][2] * m[2][0]) +
                       m[0][2] * (m[1][0] * m[2][1] - m[1][1] * m[2][0]);
    // The test is relative to the product of the diagonal, so it works the same for wheel offsets
    // of any scale. The tiny addend keeps the threshold above zero when a diagonal entry is zero.
    const PxReal scale = std::fabs(m[0][0] * m[1][1] * m[2][2]) + 1e-12f;
    // Written as a negated comparison so that a NaN determinant is rejected too. x is left
    // unwritten in that case.
    if (!(std::fabs(det) > 1e-6f * scale))
        return false;
    for (int i = 0; i < 3; ++i)
    {
        // Copy of m with column i replaced by b; its determinant over det is x[i].
        PxReal t[3][3];
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 3; ++c)
                t[r][c] = c == i ? b[r] : m[r][c];
        x[i] = (t[0][0] * (t[1][1] * t[2][2] - t[1][2] * t[2][1]) - t[0][1] * (t[1][0] * t[2][2] - t[1][2] * t[2][0]) +
                t[0][2] * (t[1][0] * t[2][1] - t[1][1] * t[2][0])) /
               det;
    }
    return true;
}
}

// --- Description -----------------------------------------------------------------------------

void PxVehicleWheelsSimData::setSubStepCount(PxReal thresholdLongitudinalSpeed, PxU32 lowForwardSpeedSubStepCount,
                                             PxU32 highForwardSpeedSubStepCount)
{
    // The negated comparison also refuses NaN. Counts below 1 must not get through, because
    // Advance divides the timestep by the chosen count.
    if (!(thresholdLongitudinalSpeed > 0.0f) || lowForwardSpeedSubStepCount < 1 || highForwardSpeedSubStepCount < 1)
    {
        PX_KIT_ERROR(PxErrorCode::eINVALID_PARAMETER, "PxVehicleWheelsSimData::setSubStepCount: invalid configuration");
        // The earlier settings stay in force after a refused call.
        return;
    }
    // Advance picks the first count while the forward speed is strictly below the threshold, and
    // the second from the threshold upwards.
    mSubStepThreshold = thresholdLongitudinalSpeed;
    mSubStepsBelow = lowForwardSpeedSubStepCount;
    mSubStepsAbove = highForwardSpeedSubStepCount;
}

// --- The vehicle -------------------------------------------------------------------------------

PxVehicleNoDrive* PxVehicleNoDrive::allocate(PxU32 nbWheels)
{
    if (nbWheels == 0 || nbWheels > kMaxWheels)
    {
        PX_KIT_ERROR(PxErrorCode::eINVALID_PARAMETER, "PxVehicleNoDrive::allocate: 1 to 20 wheels");
        return nullptr;
    }
    // Created with new because free() ends with delete this; a vehicle made any other way must not
    // be passed to free().
    PxVehicleNoDrive* vehicle = new PxVehicleNoDrive();
    // The three arrays share one length and are indexed by the same wheel number in Advance and in
    // the suspension raycasts, so they must be resized together.
    vehicle->mWheelsSimData.mWheels.resize(nbWheels);
    vehicle->mWheelsDynData.mWheels.resize(nbWheels);
    vehicle->mHits.resize(nbWheels);
    return vehicle;
}

void PxVehicleNoDrive::free() { delete this; }

// Takes over the actor and a copy of the wheel description, while the wheel count stays as
// allocated. Spin, torques, steer and stored hits are not reset here; setToRestState does that.
void PxVehicleNoDrive::setup(PxPhysics*, PxRigidDynamic* actor, const PxVehicleWheelsSimData& simData)
{
    mActor = actor;
    // Read before the assignment below, which replaces the array and its length. With 4 wheels
    // allocated, a description of 6 is cut to 4 and one of 2 is filled up to 4 with default
    // wheels, so the dynamic data and hits still match.
    const size_t count = mWheelsSimData.mWheels.size();
    mWheelsSimData = simData;
    mWheelsSimData.mWheels.resize(count);
}

// Clears the wheels' motion and inputs but leaves the actor's velocity and the tire function
// alone.
void PxVehicleNoDrive::setToRestState()
{
    for (PxVehicleWheelsDynData::Wheel& wheel : mWheelsDynData.mWheels)
    {
        wheel.omega = 0.0f;
        wheel.angle = 0.0f;
        wheel.driveTorque = 0.0f;
        wheel.brakeTorque = 0.0f;
        wheel.steer = 0.0f;
    }
    // With the hits emptied, the wheels count as airborne until the next suspension raycasts.
    for (PxRaycastHit& hit : mHits)
        hit = PxRaycastHit();
}

// Works from the hits stored by PxVehicleSuspensionRaycasts, so the raycasts have to run first for
// the current pose. Pose and velocities are read once, each wheel adds its suspension and tire
// force to a common sum, and the sum reaches the actor at the end; no wheel sees the effect of
// another within one call.
void PxVehicleNoDrive::Advance(PxReal timestep, const PxVec3& gravity, PxWheelQueryResult* results, PxU32 nbResults)
{
    // A vehicle without an actor, or a zero, negative or NaN timestep, changes nothing, and the
    // result entries are not written either.
    if (mActor == nullptr || !(timestep > 0.0f))
        return;
    // World frame at the centre of mass. Wheel centres and force points are offsets in this frame,
    // and frame.p is the point from which all torques are measured.
    const PxTransform frame = mActor->getGlobalPose() * mActor->getCMassLocalPose();
    const PxVec3 linear = mActor->getLinearVelocity();
    const PxVec3 angular = mActor->getAngularVelocity();
    // Only the strength of gravity is used; the direction of the suspension force comes from the
    // wheel's travel direction.
    const PxReal g = gravity.magnitude();
    const PxVec3 forwardSpeedAxis = frame.rotate(PxVec3(0.0f, 0.0f, 1.0f));
    const PxU32 subSteps = std::fabs(linear.dot(forwardSpeedAxis)) < mWheelsSimData.mSubStepThreshold ? mWheelsSimData.mSubStepsBelow
                                                                                                       : mWheelsSimData.mSubStepsAbove;
    const PxReal dt = timestep / PxReal(subSteps);
    PxVehicleComputeTireForce tireForce = mWheelsDynData.mTireForce;

    PxVec3 totalForce(0.0f), totalTorque(0.0f);
    for (PxU32 w = 0; w < mWheelsSimData.mWheels.size(); ++w)
    {
        const PxVehicleWheelsSimData::Wheel& sim = mWheelsSimData.mWheels[w];
        PxVehicleWheelsDynData::Wheel& dyn = mWheelsDynData.mWheels[w];
        PxWheelQueryResult result;
        if (!sim.enabled)
        {
            // A disabled wheel reports a default result and keeps its spin and angle. The index
            // check also covers a caller without results, as PxVehicleUpdates then passes a count
            // of 0.
            if (w < nbResults)
                results[w] = result;
            continue;
        }
        const PxReal radius = sim.wheel.mRadius;
        const PxReal travel = sim.suspension.mMaxCompression + sim.suspension.mMaxDroop;
        const PxVec3 dirWorld = frame.rotate(sim.travelDir);
        // The line starts one radius above the wheel centre at full compression and ends at the
        // wheel's bottom at full droop. It must match the ray in PxVehicleSuspensionRaycasts,
        // since the hit distance is measured from that start, and it relies on a travel direction
        // of unit length. With compression 0.3, droop 0.1 and radius 0.35 it starts 0.65 above the
        // rest centre and is 1.1 long.
        result.suspLineStart = frame.transform(sim.centre - sim.travelDir * (sim.suspension.mMaxCompression + radius));
        result.suspLineDir = dirWorld;
        result.suspLineLength = travel + 2.0f * radius;
        result.steerAngle = dyn.steer;
        PxVec3 forwardLocal, lateralLocal;
        SteeredAxes(dyn.steer, forwardLocal, lateralLocal);

        const PxRaycastHit& hit = mHits[w];
        const bool grounded = hit.shape != nullptr && hit.distance <= result.suspLineLength;
        PxReal tireLoad = 0.0f;
        PxVec3 forward, lateral;
        if (grounded)
        {
            result.isInAir = false;
            result.tireContactActor = hit.actor;
            result.tireContactShape = hit.shape;
            result.tireSurfaceType = 0;
            result.tireFriction = 1.0f;
            result.tireContactPoint = hit.position;
            result.tireContactNormal = hit.normal;
            // Compression from the rest position, positive upwards. With compression 0.3 and
            // radius 0.35, a hit at 1.0 gives 0.3 + 0.7 - 1.0 = 0, the rest position, and one at
            // 0.9 gives 0.1. The clamp keeps the wheel within its travel.
            result.suspJounce = std::min(sim.suspension.mMaxCompression,
                                         std::max(-sim.suspension.mMaxDroop, sim.suspension.mMaxCompression + 2.0f * radius - hit.distance));
            // The spring carries the sprung mass at rest, and pushes more the more it is compressed.
            const PxVec3 suspPoint = frame.transform(sim.suspForceApp);
            const PxVec3 pointVelocity = linear + angular.cross(suspPoint - frame.p);
            // The travel direction points towards the ground, so a positive speed means the spring
            // is being compressed and the damper adds load.
            const PxReal jounceSpeed = pointVelocity.dot(dirWorld);
            // For a sprung mass of 300, g of 9.81, strength 30000, jounce 0.05, damper 4000 and
            // speed 0.1 this gives 2943 + 1500 + 400 = 4843. The floor at zero stops a fast
            // rebound from pulling the vehicle down.
            tireLoad = std::max(0.0f, sim.suspension.mSprungMass * g + sim.suspension.mSpringStrength * result.suspJounce +
                                          sim.suspension.mSpringDamperRate * jounceSpeed);
            if (!std::isfinite(tireLoad))
                tireLoad = 0.0f;
            result.suspSpringForce = tireLoad;
            const PxVec3 suspensionForce = -dirWorld * tireLoad;
            totalForce += suspensionForce;
            totalTorque += (suspPoint - frame.p).cross(suspensionForce);

            const PxVec3 n = hit.normal.getNormalized();
            const PxVec3 f = frame.rotate(forwardLocal);
            // The steered forward axis is flattened into the contact plane, so tire forces run
            // along the ground on a slope. The order of the cross product matters: with n up and
            // forward +Z it yields +X, the same side as SteeredAxes.
            forward = (f - n * f.dot(n)).getNormalized();
            lateral = n.cross(forward);
        }
        else
        {
            // With nothing to hold it up, the wheel hangs at the end of its droop. Its load stays
            // 0, so evaluate returns no tire force.
            result.suspJounce = -sim.suspension.mMaxDroop;
            forward = frame.rotate(forwardLocal);
            lateral = frame.rotate(lateralLocal);
        }
        result.tireLongitudinalDir = forward;
        result.tireLateralDir = lateral;
        result.localPose = PxTransform(sim.centre - sim.travelDir * result.suspJounce, PxQuat(dyn.steer, PxVec3(0.0f, 1.0f, 0.0f)));

        // The tire's speeds at the contact, frozen over the sub-steps.
        const PxVec3 tirePoint = frame.transform(sim.tireForceApp);
        const PxVec3 contactVelocity = linear + angular.cross(tirePoint - frame.p);
        const PxReal longSpeed = contactVelocity.dot(forward);
        const PxReal latSpeed = contactVelocity.dot(lateral);
        // At 1 sideways and 0.2 forwards the floor applies and the slip is atan(1), about 0.785;
        // at 1 and 10 it is atan(0.1), about 0.1.
        const PxReal latSlip = std::atan(latSpeed / std::max(std::fabs(longSpeed), kMinLatSlipDenominator));
        // The floors keep the slip finite at standstill, even when the configured minimum is zero.
        const PxReal longDenominator = std::max(std::fabs(longSpeed), std::max(mWheelsSimData.mMinLongSlipDenominator, 1e-3f));
        const PxReal inertia = std::max(sim.wheel.mMOI, 1e-6f);
        const PxReal rest = sim.suspension.mSprungMass * g;

        // Tire torque and forces at a given spin, with all else fixed for this wheel. The outputs
        // are zeroed first, so an unloaded wheel, a missing tire function or missing tire data
        // gives a freely spinning wheel.
        auto evaluate = [&](PxReal omega, PxReal& wheelTorque, PxReal& longF, PxReal& latF) {
            wheelTorque = longF = latF = 0.0f;
            if (tireLoad <= 0.0f || tireForce == nullptr || dyn.tireShaderData == nullptr)
                return;
            // Positive when the tread outruns the ground: spin 30 at radius 0.35 over ground speed
            // 10 gives (10.5 - 10) / 10 = 0.05. A locked wheel at that speed gives -1.
            const PxReal longSlip = (omega * radius - longSpeed) / longDenominator;
            PxReal align = 0.0f;
            tireForce(dyn.tireShaderData, 1.0f, longSlip, latSlip, 0.0f, omega, radius, radius > 0.0f ? 1.0f / radius : 0.0f, rest,
                      rest > 0.0f ? tireLoad / rest : 0.0f, tireLoad, g, g > 0.0f ? 1.0f / g : 0.0f, wheelTorque, longF, latF, align);
            // One bad value discards all three, so torque and forces stay consistent with each
            // other.
            if (!std::isfinite(wheelTorque) || !std::isfinite(longF) || !std::isfinite(latF))
                wheelTorque = longF = latF = 0.0f;
        };

        PxReal sumLong = 0.0f, sumLat = 0.0f;
        for (PxU32 s = 0; s < subSteps; ++s)
        {
            PxReal torque0, long0, lat0, torque1, long1, lat1;
            evaluate(dyn.omega, torque0, long0, lat0);
            evaluate(dyn.omega + kSpinProbe, torque1, long1, lat1);
            // d(torque)/d(omega) of the tire and damping: backward Euler keeps a stiff tire stable.
            const PxReal slope = std::min(0.0f, (torque1 - torque0) / kSpinProbe) - sim.wheel.mDampingRate;
            const PxReal net = dyn.driveTorque + torque0 - sim.wheel.mDampingRate * dyn.omega;
            // With inertia 1, dt 0.01, net torque -30 and slope -300, the spin changes by -0.3 /
            // (1 + 3) = -0.075, where a plain step would take the full -0.3 and could overshoot.
            PxReal omega = dyn.omega + dt * net / (inertia - dt * slope);
            // The brake is applied after the other torques as a limit on spin change, so it can
            // stop the wheel but never reverse it. A brake torque of 300 with inertia 1.5 and dt
            // 0.01 removes up to 2: a spin of 5 becomes 3, and a spin of 1.5 becomes 0.
            const PxReal brake = std::fabs(dyn.brakeTorque) * dt / inertia;
            omega = std::fabs(omega) <= brake ? 0.0f : omega - Sign(omega) * brake;
            dyn.omega = std::isfinite(omega) ? omega : 0.0f;
            dyn.angle += dyn.omega * dt;
            // Forces are those at the spin before this sub-step. Their average below, acting over
            // the whole timestep, gives the same push as each acting over its own sub-step.
            sumLong += long0;
            sumLat += lat0;
        }
        // fmod keeps the sign, so the angle stays between minus and plus one turn and does not
        // lose precision as the wheel keeps rolling.
        dyn.angle = std::fmod(dyn.angle, 2.0f * PxPi);
        const PxReal longForce = sumLong / PxReal(subSteps);
        const PxReal latForce = sumLat / PxReal(subSteps);
        // Uses the spin after the last sub-step, whereas the forces come from the spins before
        // each one.
        result.longitudinalSlip = (dyn.omega * radius - longSpeed) / longDenominator;
        result.lateralSlip = latSlip;
        if (grounded)
        {
            const PxVec3 tire = forward * longForce + lateral * latForce;
            totalForce += tire;
            totalTorque += (tirePoint - frame.p).cross(tire);
        }
        if (w < nbResults)
            results[w] = result;
    }
    // A kinematic actor only carries its wheels.
    const bool kinematic = (mActor->getRigidBodyFlags() & PxRigidBodyFlag::eKINEMATIC) != 0;
    // A single non-finite component drops both force and torque. Zero sums are skipped because the
    // calls below ask for the actor to be woken.
    if (!kinematic && totalForce.isFinite() && totalTorque.isFinite() &&
        (totalForce.magnitudeSquared() > 0.0f || totalTorque.magnitudeSquared() > 0.0f))
    {
        // addForce acts through the centre of mass, so the lever arms of the wheels reach the body
        // only through the separate torque.
        mActor->addForce(totalForce, PxForceMode::eFORCE, true);
        mActor->addTorque(totalTorque, PxForceMode::eFORCE, true);
    }
}

// --- Batch queries -------------------------------------------------------------------------------

PxBatchQuery* PxBatchQuery::create(PxScene& scene, const PxBatchQueryDesc& desc)
{
    // A missing buffer is accepted only when no rays can be queued, as execute writes one entry
    // per ray.
    if (desc.raycastResultBuffer == nullptr && desc.maxRaycastResults > 0)
    {
        PX_KIT_ERROR(PxErrorCode::eINVALID_PARAMETER, "PxBatchQuery: no result buffer");
        return nullptr;
    }
    return new PxBatchQuery(scene, desc);
}

void PxBatchQuery::release() { delete this; }

bool PxBatchQuery::raycast(const PxVec3& origin, const PxVec3& unitDir, PxReal distance, const PxFilterData& filterData)
{
    // A full batch refuses the ray and stays as it is; the caller has to check the return value to
    // know which rays have a result.
    if (mRays.size() >= mDesc.maxRaycastResults)
        return false;
    Ray ray;
    ray.origin = origin;
    ray.dir = unitDir;
    ray.distance = distance;
    ray.filter = filterData;
    mRays.push_back(ray);
    return true;
}

void PxBatchQuery::execute()
{
    for (size_t i = 0; i < mRays.size(); ++i)
    {
        const Ray& ray = mRays[i];
        PxRaycastQueryResult& out = mDesc.raycastResultBuffer[i];
        // Reset first, so a ray that misses does not show the hit of an earlier batch. Result i
        // belongs to the i-th accepted ray.
        out.hasBlock = false;
        out.block = PxRaycastHit();
        BatchPreFilter filter(mDesc.preFilterShader, ray.filter);
        PxRaycastBuffer buffer;
        // Without ePREFILTER the scene would not consult the filter object passed below.
        const PxQueryFilterData filterData(PxQueryFlag::eSTATIC | PxQueryFlag::eDYNAMIC | PxQueryFlag::ePREFILTER);
        if (mScene->raycast(ray.origin, ray.dir, ray.distance, buffer, PxHitFlag::eDEFAULT, filterData, &filter) && buffer.hasBlock)
        {
            out.hasBlock = true;
            out.block = buffer.block;
        }
    }
    // Empties the queue for the next round; the results stay in the buffer until a later execute
    // overwrites them.
    mRays.clear();
}

// --- Updates ----------------------------------------------------------------------------------------

void PxVehicleSuspensionRaycasts(PxBatchQuery* batchQuery, PxU32 nbVehicles, PxVehicleNoDrive** vehicles, PxU32 nbResults,
                                 PxRaycastQueryResult* results)
{
    // execute writes to the batch's own buffer and the second pass below reads from results, so
    // the two must be the same memory.
    if (batchQuery == nullptr || results == nullptr || batchQuery->getDesc().raycastResultBuffer != results)
    {
        PX_KIT_ERROR(PxErrorCode::eINVALID_PARAMETER, "PxVehicleSuspensionRaycasts: the results must be the batch's buffer");
        return;
    }
    // Counts the accepted rays. The batch has to be empty on entry, otherwise the first wheel's
    // result would not be at index 0.
    PxU32 queued = 0;
    for (PxU32 v = 0; v < nbVehicles; ++v)
    {
        const PxVehicleNoDrive& vehicle = *vehicles[v];
        const PxVehicleWheelsSimData& sim = vehicle.mWheelsSimData;
        const PxRigidDynamic* actor = vehicle.mActor;
        for (PxU32 w = 0; w < sim.getNbWheels(); ++w)
        {
            if (actor == nullptr || sim.getIsWheelDisabled(w) || queued >= nbResults)
                continue;
            const PxTransform frame = actor->getGlobalPose() * actor->getCMassLocalPose();
            const PxReal radius = sim.getWheelData(w).mRadius;
            const PxVehicleSuspensionData& suspension = sim.getSuspensionData(w);
            const PxVec3 dir = sim.getSuspTravelDirection(w);
            const PxVec3 start = frame.transform(sim.getWheelCentreOffset(w) - dir * (suspension.mMaxCompression + radius));
            const PxReal length = suspension.mMaxCompression + suspension.mMaxDroop + 2.0f * radius;
            // Once the batch is full it refuses every further ray, so the queued rays always
            // belong to the first enabled wheels in order.
            if (batchQuery->raycast(start, frame.rotate(dir).getNormalized(), length, sim.getSceneQueryFilterData(w)))
                ++queued;
        }
    }
    batchQuery->execute();
    PxU32 next = 0;
    // Walks the wheels in the same order and with the same skips as the queuing loop; that is all
    // that ties a result to its wheel. If wheel 1 of 4 is disabled, wheels 0, 2 and 3 read results
    // 0, 1 and 2. Change both loops together.
    for (PxU32 v = 0; v < nbVehicles; ++v)
    {
        PxVehicleNoDrive& vehicle = *vehicles[v];
        for (PxU32 w = 0; w < vehicle.mWheelsSimData.getNbWheels(); ++w)
        {
            // Cleared before any skip, so a wheel without a ray or without a hit becomes airborne
            // and does not keep its old ground.
            vehicle.mHits[w] = PxRaycastHit();
            if (vehicle.mActor == nullptr || vehicle.mWheelsSimData.getIsWheelDisabled(w) || next >= queued)
                continue;
            if (results[next].hasBlock)
                vehicle.mHits[w] = results[next].block;
            // Advances on a miss as well, because a miss also occupies a result slot.
            ++next;
        }
    }
}

void PxVehicleUpdates(PxReal timestep, const PxVec3& gravity, const void*, PxU32 nbVehicles, PxVehicleNoDrive** vehicles,
                      PxVehicleWheelQueryResult* results)
{
    for (PxU32 v = 0; v < nbVehicles; ++v)
    {
        // Results are indexed by vehicle, so a null entry leaves a gap at its place and the later
        // ones do not move up.
        if (vehicles[v] == nullptr)
            continue;
        PxWheelQueryResult* out = results != nullptr ? results[v].wheelQueryResults : nullptr;
        const PxU32 count = results != nullptr && out != nullptr ? results[v].nbWheelQueryResults : 0;
        vehicles[v]->Advance(timestep, gravity, out, count);
    }
}

// The least-squares shares: sum m_i = M, and the moments about the centre
// vanish on the two horizontal axes. Points in a line or a single point
// drop the constraints they cannot meet.
void PxVehicleComputeSprungMasses(PxU32 nbSprungMasses, const PxVec3* coordinates, const PxVec3& centreOfMass, PxReal totalMass,
                                  PxU32 gravityDirection, PxReal* sprungMasses)
{
    if (nbSprungMasses == 0)
        return;
    // The two axes other than gravity's: 0 gives 1 and 2, 1 gives 0 and 2, 2 gives 0 and 1.
    const int a0 = gravityDirection == 0 ? 1 : 0;
    const int a1 = gravityDirection == 2 ? 1 : 2;
    std::vector<PxReal> u(nbSprungMasses), v(nbSprungMasses);
    for (PxU32 i = 0; i < nbSprungMasses; ++i)
    {
        u[i] = coordinates[i][a0] - centreOfMass[a0];
        v[i] = coordinates[i][a1] - centreOfMass[a1];
    }
    // m = A^T (A A^T)^-1 b with the rows 1, u, v and b = (M, 0, 0).
    PxReal m[3][3] = {{0.0f}};
    for (PxU32 i = 0; i < nbSprungMasses; ++i)
    {
        const PxReal row[3] = {1.0f, u[i], v[i]};
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 3; ++c)
                m[r][c] += row[r] * row[c];
    }
    const PxReal b[3] = {totalMass, 0.0f, 0.0f};
    PxReal x[3];
    if (!Solve3(m, b, x))
    {
        // In a line (or one point): balance along the line's widest axis only.
        PxReal su = 0.0f, sv = 0.0f;
        for (PxU32 i = 0; i < nbSprungMasses; ++i)
        {
            su += u[i] * u[i];
            sv += v[i] * v[i];
        }
        // The axis with the larger spread about the centre is the better conditioned one to
        // balance on.
        const std::vector<PxReal>& axis = su >= sv ? u : v;
        PxReal n = PxReal(nbSprungMasses), s1 = 0.0f, s2 = 0.0f;
        for (PxU32 i = 0; i < nbSprungMasses; ++i)
        {
            s1 += axis[i];
            s2 += axis[i] * axis[i];
        }
        // Zero when all points share one coordinate on this axis, as a single point does; there is
        // then nothing to balance and the mass is split evenly.
        const PxReal det = n * s2 - s1 * s1;
        if (!(std::fabs(det) > 1e-9f))
        {
            for (PxU32 i = 0; i < nbSprungMasses; ++i)
                sprungMasses[i] = totalMass / n;
            return;
        }
        // For offsets 1 and -2 and a mass of 900: n = 2, s1 = -1, s2 = 5, det = 9, so l0 = 500 and
        // l1 = 100. The shares are 600 and 300, whose moments cancel.
        const PxReal l0 = totalMass * s2 / det, l1 = -totalMass * s1 / det;
        for (PxU32 i = 0; i < nbSprungMasses; ++i)
            sprungMasses[i] = l0 + l1 * axis[i];
        return;
    }
    // Two wheels at v = 1 and two at v = -2, evenly placed in u, with a mass of 1200 give x =
    // (333.3, 0, 66.7): 400 on each near wheel and 200 on each far one.
    for (PxU32 i = 0; i < nbSprungMasses; ++i)
        sprungMasses[i] = x[0] + x[1] * u[i] + x[2] * v[i];
}
}
