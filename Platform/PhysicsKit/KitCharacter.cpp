// Character controllers: collide and slide over the scene's sweeps. A move
// runs three passes, as stairs need: lift by the step offset (plus any
// upward part of the move), slide sideways, then drop back by the lift plus
// any downward part. Side hits slide along the wall's horizontal normal, so
// only the lift climbs: a ledge higher than the step offset blocks.
#include <algorithm>
#include <vector>

#include "Platform/PhysicsKit/PxCharacter.h"
#include "Platform/PhysicsKit/PxExtensions.h"
#include "Platform/PhysicsKit/PxKitInternal.h"

namespace physx
{
// The radius and height start at zero and the material at null, so a default description fails
// isValid until the caller fills in those three.
PxCapsuleControllerDesc::PxCapsuleControllerDesc()
    : upDirection(0.0f, 1.0f, 0.0f), slopeLimit(0.707f), invisibleWallHeight(0.0f), maxJumpHeight(0.0f), contactOffset(0.1f),
      stepOffset(0.5f), density(10.0f), scaleCoeff(0.8f), volumeGrowth(1.5f), reportCallback(nullptr), behaviorCallback(nullptr),
      nonWalkableMode(PxControllerNonWalkableMode::ePREVENT_CLIMBING), material(nullptr), userData(nullptr), radius(0.0f), height(0.0f),
      climbingMode(PxCapsuleClimbingMode::eEASY)
{
}

bool PxCapsuleControllerDesc::isValid() const
{
    // Every comparison is written so that NaN fails it. The last test caps the step at the
    // capsule's full standing height: with radius 0.3 and height 1.0 the step offset may be at
    // most 1.6.
    return std::isfinite(position.x) && std::isfinite(position.y) && std::isfinite(position.z) && scaleCoeff >= 0.0f &&
           volumeGrowth >= 1.0f && density >= 0.0f && slopeLimit >= 0.0f && stepOffset >= 0.0f && contactOffset > 0.0f &&
           material != nullptr && radius > 0.0f && height > 0.0f && std::isfinite(radius) && std::isfinite(height) &&
           stepOffset <= height + 2.0f * radius;
}

namespace
{
// Sliding turns at most this many times per move.
const int kSlideIterations = 4;
// Below this a leftover displacement is no move at all.
const PxReal kMoveEpsilon = 1e-6f;
// A side hit with a normal at least this upward is ground, not a wall.
const PxReal kGroundNormalY = 0.05f;

// The kit's capsule lies along X; a controller stands along Y.
PxQuat UprightRotation() { return PxQuat(PxPi * 0.5f, PxVec3(0.0f, 0.0f, 1.0f)); }

class KitControllerManager;

// The stored position is the capsule's centre, so its lowest point lies half the height plus the
// radius below it. The filter callback is inherited privately because only the controller's own
// sweeps, started in Advance, hand it out.
class KitCapsuleController : public PxCapsuleController, private PxQueryFilterCallback
{
public:
    // The actor and shape arrive already built by createController; from here on the controller
    // owns the actor and releases it in Destroy. The filters and the sweep pose are not set here,
    // since move and Advance write them before any sweep reads them.
    KitCapsuleController(KitControllerManager& manager, const PxCapsuleControllerDesc& desc, PxRigidDynamic& actor, PxShape& shape)
        : mManager(manager), mActor(actor), mShape(shape), mPosition(desc.position), mRadius(desc.radius), mHeight(desc.height),
          mStepOffset(desc.stepOffset), mContactOffset(desc.contactOffset), mSlopeLimit(desc.slopeLimit), mReport(desc.reportCallback),
          mIgnoreOverlaps(false)
    {
        userData = desc.userData;
    }

    void release() override;
    PxControllerCollisionFlags move(const PxVec3& disp, PxReal minDist, PxReal elapsedTime, const PxControllerFilters& filters,
                                    const void* obstacles) override;
    bool setPosition(const PxExtendedVec3& position) override
    {
        if (!std::isfinite(position.x) || !std::isfinite(position.y) || !std::isfinite(position.z))
        {
            PX_KIT_ERROR(PxErrorCode::eINVALID_PARAMETER, "PxController::setPosition: the position is not finite");
            return false;
        }
        // This is a teleport: no sweep runs, so the capsule may end up inside a shape. The next
        // move can still get it out, because the lift and side passes ignore what it already
        // overlaps.
        mPosition = position;
        mActor.setGlobalPose(PxTransform(Center(), UprightRotation()));
        return true;
    }
    const PxExtendedVec3& getPosition() const override { return mPosition; }
    PxRigidDynamic* getActor() const override { return &mActor; }
    // A negative offset becomes 0, and so does NaN, because it fails the comparison.
    void setStepOffset(PxReal offset) override { mStepOffset = offset >= 0.0f ? offset : 0.0f; }
    PxReal getStepOffset() const override { return mStepOffset; }
    PxReal getContactOffset() const override { return mContactOffset; }
    PxReal getSlopeLimit() const override { return mSlopeLimit; }
    void invalidateCache() override {}
    bool setRadius(PxReal radius) override { return Resize(radius, mHeight); }
    PxReal getRadius() const override { return mRadius; }
    bool setHeight(PxReal height) override { return Resize(mRadius, height); }
    PxReal getHeight() const override { return mHeight; }

    PxRigidDynamic& Actor() const { return mActor; }
    // Only the manager frees a controller.
    void Destroy()
    {
        // The object is gone when this returns, so a caller must not touch the controller
        // afterwards, and the manager's list must drop the pointer as well.
        mActor.release();
        delete this;
    }

private:
    ~KitCapsuleController() override {}

    PxVec3 Center() const { return PxVec3(PxReal(mPosition.x), PxReal(mPosition.y), PxReal(mPosition.z)); }
    // The height covers only the straight part between the two round caps, so the standing height
    // is the height plus twice the radius.
    PxCapsuleGeometry Geometry() const { return PxCapsuleGeometry(mRadius, mHeight * 0.5f); }
    bool Resize(PxReal radius, PxReal height)
    {
        // The negated comparisons also catch NaN, and isfinite catches infinity. Nothing is stored
        // before this test, so a refused size leaves the old one in force.
        if (!(radius > 0.0f) || !(height > 0.0f) || !std::isfinite(radius) || !std::isfinite(height))
        {
            PX_KIT_ERROR(PxErrorCode::eINVALID_PARAMETER, "PxCapsuleController: the radius and height must be positive");
            return false;
        }
        mRadius = radius;
        mHeight = height;
        // The shape in the scene must follow the new size, or other queries would still meet the
        // old capsule. The centre stays put, so the feet move: going from height 1.0 to 1.4 lowers
        // the bottom by 0.2.
        mShape.setGeometry(Geometry());
        return true;
    }
    // The slope limit is compared with the normal's upward part, which is the cosine of the
    // incline: 0.707 accepts slopes up to about 45 degrees. The lower bound keeps a vertical wall
    // unwalkable even with a slope limit of 0.
    bool Walkable(const PxVec3& normal) const { return normal.y >= std::max(mSlopeLimit, kGroundNormalY); }
    // Whether the ground under a down-pass hit can be walked: the rounded
    // bottom meets a ledge's edge at a slant, so the surface is sampled just
    // inside the contact, towards the capsule's axis.
    bool WalkableGround(const PxSweepHit& hit, const PxVec3& center) const;

    PxQueryHitType::Enum preFilter(const PxFilterData&, const PxShape* shape, const PxRigidActor* actor, PxHitFlags& flags) override;
    // Advance requests only the pre-filter, so this answer just completes the interface.
    PxQueryHitType::Enum postFilter(const PxFilterData&, const PxQueryHit&) override { return PxQueryHitType::eBLOCK; }

    // Moves the centre along a unit direction as far as the skin allows and
    // reports what blocks it; true on a hit.
    bool Advance(PxVec3& center, const PxVec3& dir, PxReal dist, PxSweepHit& hit, PxReal& travelled);
    void Report(const PxSweepHit& hit, const PxVec3& dir, PxReal length);
    // The three passes moving `center`; the flags they set. `steepLanding`:
    // the lift put the capsule on ground too steep to walk.
    PxControllerCollisionFlags RunPasses(PxVec3& center, const PxVec3& disp, PxReal step, bool& steepLanding);

    KitControllerManager& mManager;
    PxRigidDynamic& mActor;
    PxShape& mShape;
    PxExtendedVec3 mPosition;
    PxReal mRadius;
    PxReal mHeight;
    PxReal mStepOffset;
    PxReal mContactOffset;
    PxReal mSlopeLimit;
    PxUserControllerHitReport* mReport;
    PxControllerFilters mFilters; // of the move running
    PxTransform mSweepPose;       // of the sweep running
    // True during the lift and side passes and false during the drop; preFilter reads it to decide
    // whether overlapped shapes still block.
    bool mIgnoreOverlaps;
};

// Owns its controllers: they are created here, listed here and destroyed with the manager. It also
// tells a controller whether a swept actor belongs to another controller.
class KitControllerManager : public PxControllerManager
{
public:
    explicit KitControllerManager(PxScene& scene) : mScene(scene) {}

    void release() override
    {
        // Destroy is called rather than release, because release would erase from the list this
        // loop is walking.
        for (KitCapsuleController* controller : mControllers)
            controller->Destroy();
        mControllers.clear();
        delete this;
    }
    PxScene& getScene() const override { return mScene; }
    PxU32 getNbControllers() const override { return PxU32(mControllers.size()); }
    // Removing a controller shifts the later ones down, so an index is good only until the next
    // removal.
    PxController* getController(PxU32 index) override { return index < mControllers.size() ? mControllers[index] : nullptr; }
    PxController* createController(const PxCapsuleControllerDesc& desc) override
    {
        if (!desc.isValid())
        {
            PX_KIT_ERROR(PxErrorCode::eINVALID_PARAMETER, "PxControllerManager::createController: invalid description");
            return nullptr;
        }
        const PxTransform pose(PxVec3(PxReal(desc.position.x), PxReal(desc.position.y), PxReal(desc.position.z)), UprightRotation());
        PxRigidDynamic* actor = mScene.getPhysics().createRigidDynamic(pose);
        if (actor == nullptr)
            return nullptr;
        // A kinematic body is not moved by gravity or contacts, so its pose changes only when the
        // controller sets it.
        actor->setRigidBodyFlag(PxRigidBodyFlag::eKINEMATIC, true);
        PxShape* shape = actor->createShape(PxCapsuleGeometry(desc.radius, desc.height * 0.5f), *desc.material);
        if (shape == nullptr)
        {
            // The actor is not in the scene or in any controller yet, so it has to be released
            // here or it would leak.
            actor->release();
            return nullptr;
        }
        shape->setContactOffset(desc.contactOffset);
        mScene.addActor(*actor);
        KitCapsuleController* controller = new KitCapsuleController(*this, desc, *actor, *shape);
        mControllers.push_back(controller);
        return controller;
    }

    void Remove(KitCapsuleController& controller)
    {
        mControllers.erase(std::remove(mControllers.begin(), mControllers.end(), &controller), mControllers.end());
    }
    KitCapsuleController* ControllerOfActor(const PxRigidActor* actor) const
    {
        // A linear search that returns null for an actor that is no controller's. It runs for each
        // candidate shape that reaches that test in preFilter, so its cost grows with the number
        // of controllers.
        for (KitCapsuleController* controller : mControllers)
            if (&controller->Actor() == actor)
                return controller;
        return nullptr;
    }

private:
    ~KitControllerManager() override {}

    PxScene& mScene;
    std::vector<KitCapsuleController*> mControllers;
};

void KitCapsuleController::release()
{
    // The manager must forget the controller before it is deleted; otherwise its list would keep a
    // dangling pointer and its own release would destroy the controller twice.
    mManager.Remove(*this);
    Destroy();
}

PxQueryHitType::Enum KitCapsuleController::preFilter(const PxFilterData&, const PxShape* shape, const PxRigidActor* actor,
                                                     PxHitFlags& flags)
{
    // The controller's own capsule is in the scene at the place where the sweep starts, so without
    // this test it would block its own moves.
    if (actor == &mActor || shape == nullptr)
        return PxQueryHitType::eNONE;
    // A trigger is a zone to walk into, never a wall.
    if (shape->getFlags() & PxShapeFlag::eTRIGGER_SHAPE)
        return PxQueryHitType::eNONE;
    // Side and lift passes go through what the capsule already overlaps: they only get it out.
    if (mIgnoreOverlaps && PxGeometryQuery::overlap(Geometry(), mSweepPose, shape->getGeometry().any(),
                                                    actor->getGlobalPose() * shape->getLocalPose()))
        return PxQueryHitType::eNONE;
    // Without a controller callback, controllers block one another; a callback that returns false
    // lets this pair pass through each other.
    if (KitCapsuleController* other = mManager.ControllerOfActor(actor))
        if (mFilters.mCCTFilterCallback != nullptr && !mFilters.mCCTFilterCallback->filter(*this, *other))
            return PxQueryHitType::eNONE;
    // The caller's filter is asked last, so it sees only shapes the earlier tests let through, and
    // its answer is final. Since Advance looks only at blocking hits, an answer of touch does not
    // stop the capsule.
    if ((mFilters.mFilterFlags & PxQueryFlag::ePREFILTER) && mFilters.mFilterCallback != nullptr)
    {
        const PxFilterData data = mFilters.mFilterData != nullptr ? *mFilters.mFilterData : PxFilterData();
        return mFilters.mFilterCallback->preFilter(data, shape, actor, flags);
    }
    return PxQueryHitType::eBLOCK;
}

void KitCapsuleController::Report(const PxSweepHit& hit, const PxVec3& dir, PxReal length)
{
    if (mReport == nullptr)
        return;
    PxControllerHit common;
    common.controller = this;
    common.worldPos = PxExtendedVec3(hit.position.x, hit.position.y, hit.position.z);
    common.worldNormal = hit.normal;
    common.dir = dir;
    // The length is the distance the pass asked for, not the distance covered before the hit.
    common.length = length;
    if (KitCapsuleController* other = mManager.ControllerOfActor(hit.actor))
    {
        PxControllersHit report;
        // Only the shared base part is copied by this assignment; the fields of the specific
        // report are filled in afterwards.
        static_cast<PxControllerHit&>(report) = common;
        report.other = other;
        mReport->onControllersHit(report);
        return;
    }
    PxControllerShapeHit report;
    static_cast<PxControllerHit&>(report) = common;
    report.shape = hit.shape;
    report.actor = hit.actor;
    mReport->onShapeHit(report);
}

bool KitCapsuleController::Advance(PxVec3& center, const PxVec3& dir, PxReal dist, PxSweepHit& hit, PxReal& travelled)
{
    // Cleared before the early return, because RunPasses reads it after a lift of zero length too.
    travelled = 0.0f;
    if (!(dist > 0.0f))
        return false;
    PxSweepBuffer buffer;
    // Only the static and dynamic choices of the caller go to the scene. The pre-filter is always
    // switched on, and the caller's own pre-filter flag is honoured inside preFilter instead.
    const PxQueryFlags kinds = mFilters.mFilterFlags & (PxQueryFlag::eSTATIC | PxQueryFlag::eDYNAMIC);
    const PxQueryFilterData filterData(PxFilterData(), PxQueryFlags(kinds | PxQueryFlag::ePREFILTER));
    // Stored before the sweep starts, because preFilter tests overlaps against this pose while the
    // sweep is running.
    mSweepPose = PxTransform(center, UprightRotation());
    // The sweep reaches further than the move by the contact offset, so a wall that would end up
    // inside the skin is found as well.
    mManager.getScene().sweep(Geometry(), mSweepPose, dir, dist + mContactOffset, buffer,
                              PxHitFlag::eDEFAULT, filterData, this);
    if (!buffer.hasBlock)
    {
        travelled = dist;
        center += dir * dist;
        return false;
    }
    hit = buffer.block;
    // The capsule stops a contact offset short of the surface and never moves backwards. With a
    // distance of 0.5 and an offset of 0.1, a hit at 0.55 allows 0.45, a hit at 0.3 allows 0.2 and
    // a hit at 0.05 allows 0.
    travelled = std::min(dist, std::max(0.0f, hit.distance - mContactOffset));
    center += dir * travelled;
    // The listener runs in the middle of the move: getPosition still returns the place from before
    // it, because move stores the result only at the end.
    Report(hit, dir, dist);
    return true;
}

bool KitCapsuleController::WalkableGround(const PxSweepHit& hit, const PxVec3& center) const
{
    if (Walkable(hit.normal))
        return true;
    if (hit.shape == nullptr || hit.actor == nullptr)
        return false;
    // Points level from the contact towards the axis. When the contact is within 0.001 of the axis
    // the vector is left unnormalized, almost zero, and the probe goes down practically at the
    // contact itself.
    PxVec3 inward(center.x - hit.position.x, 0.0f, center.z - hit.position.z);
    if (inward.magnitudeSquared() > kMoveEpsilon)
        inward.normalize();
    const PxReal probe = std::max(mContactOffset, 0.01f);
    const PxVec3 origin = hit.position + inward * probe + PxVec3(0.0f, probe, 0.0f);
    PxRaycastHit ground;
    const PxTransform pose = hit.actor->getGlobalPose() * hit.shape->getLocalPose();
    // The ray starts one probe above the contact and is three long, so with an offset of 0.1 it
    // searches from 0.1 above to 0.2 below. Only the shape that was hit is tested, not the scene.
    if (PxGeometryQuery::raycast(origin, PxVec3(0.0f, -1.0f, 0.0f), hit.shape->getGeometry().any(), pose, 3.0f * probe,
                                 PxHitFlag::eDEFAULT, 1, &ground) == 0)
        return false; // only an edge: the capsule's axis is off the shape
    return Walkable(ground.normal);
}

PxControllerCollisionFlags KitCapsuleController::RunPasses(PxVec3& center, const PxVec3& disp, PxReal step, bool& steepLanding)
{
    steepLanding = false;
    const PxReal startBottom = center.y - mHeight * 0.5f - mRadius;
    const PxVec3 up(0.0f, 1.0f, 0.0f);
    // At most one of rise and fall is above zero: rise is added to the lift and fall to the drop.
    const PxReal rise = disp.y > 0.0f ? disp.y : 0.0f;
    const PxReal fall = disp.y < 0.0f ? -disp.y : 0.0f;
    PxControllerCollisionFlags flags = 0;
    PxSweepHit hit;
    PxReal travelled = 0.0f;

    mIgnoreOverlaps = true;
    // A ceiling met only by the step lift is not reported as a collision above; the flag needs a
    // move that itself goes up.
    if (Advance(center, up, rise + step, hit, travelled) && rise > 0.0f)
        flags |= PxControllerCollisionFlag::eCOLLISION_UP;
    // The part of the lift that has to be given back. With a rise of 0.2 and a step of 0.5, a
    // ceiling that stops the lift at 0.4 leaves 0.2 to drop, for a net gain of 0.2; stopped at
    // 0.1, nothing is given back.
    const PxReal lifted = std::max(0.0f, travelled - rise);

    PxVec3 remaining(disp.x, 0.0f, disp.z);
    for (int i = 0; i < kSlideIterations; ++i)
    {
        const PxReal length = remaining.magnitude();
        if (length <= kMoveEpsilon)
            break;
        const PxVec3 dir = remaining * (1.0f / length);
        if (!Advance(center, dir, length, hit, travelled))
            break;
        // A walkable slope is not flagged as a side hit, but the move is still turned along it
        // like a wall.
        if (!Walkable(hit.normal))
            flags |= PxControllerCollisionFlag::eCOLLISION_SIDES;
        remaining = dir * (length - travelled);
        PxVec3 wall(hit.normal.x, 0.0f, hit.normal.z);
        // A normal that points straight up or down gives no wall direction to slide along, so the
        // side pass ends.
        if (wall.magnitudeSquared() <= kMoveEpsilon)
            break;
        wall.normalize();
        // A negative value means the leftover still heads into the wall, and that part is removed.
        // A leftover of (1, 0, 1) against the wall normal (-1, 0, 0) gives -1 and becomes (0, 0,
        // 1).
        const PxReal into = remaining.dot(wall);
        if (into < 0.0f)
            remaining -= wall * into;
    }

    // Overlapped shapes count again for the drop, so ground the capsule already touches can still
    // hold it up.
    mIgnoreOverlaps = false;
    if (Advance(center, -up, lifted + fall, hit, travelled))
    {
        // The step test compares the contact with the lowest point before the move: with the
        // bottom at 0 and a step offset of 0.5, a landing at 0.4 is accepted, while one at 0.6
        // needs walkable ground.
        flags |= PxControllerCollisionFlag::eCOLLISION_DOWN;
        // Anything up to the step offset is a step; above it only walkable ground may be climbed.
        steepLanding = lifted > 0.0f && hit.position.y > startBottom + mStepOffset && !WalkableGround(hit, center);
    }
    return flags;
}

PxControllerCollisionFlags KitCapsuleController::move(const PxVec3& disp, PxReal minDist, PxReal, const PxControllerFilters& filters,
                                                      const void*)
{
    if (!disp.isFinite())
    {
        PX_KIT_ERROR(PxErrorCode::eINVALID_PARAMETER, "PxController::move: the displacement is not finite");
        return 0;
    }
    // A move shorter than the minimum is dropped, not saved up for the next call.
    if (disp.magnitude() < minDist)
        return 0;
    // Has to be set before the passes run, since Advance and preFilter take the filters from here.
    mFilters = filters;
    const PxVec3 start = Center();
    // Uses the same threshold as the slide loop. A purely vertical move gets no step lift, so a
    // standing capsule under gravity is not raised and dropped again.
    const bool sideways = disp.x * disp.x + disp.z * disp.z > kMoveEpsilon * kMoveEpsilon;
    PxVec3 center = start;
    bool steepLanding = false;
    PxControllerCollisionFlags flags = RunPasses(center, disp, sideways ? mStepOffset : 0.0f, steepLanding);
    if (steepLanding)
    {
        // Prevent climbing: the lift may not carry the capsule onto a slope too steep to walk.
        center = start;
        // The second run replaces the result and flags of the first, though the listener has
        // already heard the first run's hits. Without a step nothing is left to give back, so
        // steepLanding stays false and one retry is enough.
        flags = RunPasses(center, disp, 0.0f, steepLanding);
    }
    mPosition = PxExtendedVec3(center.x, center.y, center.z);
    mActor.setGlobalPose(PxTransform(center, UprightRotation()));
    return flags;
}
}

PxControllerManager* PxCreateControllerManager(PxScene& scene) { return new KitControllerManager(scene); }
}
