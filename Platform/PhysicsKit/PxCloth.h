#pragma once
#include <vector>

#include "Platform/PhysicsKit/PxPhysics.h"

// Cloth of the kit: particles joined by distance constraints (stretch,
// bend, tethers to fixed particles), integrated by position-based dynamics
// in the cloth's own frame, held by motion and separation constraints and
// pushed out of collision spheres and capsules. Cloths live in a cloth scene
// of their own, apart from the rigid bodies.
namespace physx
{
// A particle: position and inverse mass (0 fixes it).
struct PxClothParticle
{
    PxClothParticle() : invWeight(0.0f) {}
    PxClothParticle(const PxVec3& p, PxReal w) : pos(p), invWeight(w) {}

    PxVec3 pos;
    PxReal invWeight;
};

// A sphere around a point: the particle stays inside it (motion) or outside it (separation).
struct PxClothParticleMotionConstraint
{
    PxVec3 pos;
    PxReal radius;
};
typedef PxClothParticleMotionConstraint PxClothParticleSeparationConstraint;

struct PxClothCollisionSphere
{
    PxVec3 pos;
    PxReal radius;
};

struct PxClothMeshDesc
{
    PxClothMeshDesc() : points(nullptr), pointsStride(16), invMasses(nullptr), invMassesStride(16), nbPoints(0), triangles(nullptr), trianglesStride(6), nbTriangles(0) {}

    const void* points;
    PxU32 pointsStride;
    const void* invMasses;
    PxU32 invMassesStride;
    PxU32 nbPoints;
    const PxU16* triangles; // three 16-bit indices per triangle
    PxU32 trianglesStride;
    PxU32 nbTriangles;
};

struct PxClothFabricPhaseType
{
    enum Enum
    {
        eVERTICAL = 0,
        eHORIZONTAL = 1,
        eBENDING = 2,
        eCOUNT = 3
    };
};

struct PxClothStretchConfig
{
    PxClothStretchConfig() : stiffness(1.0f) {}
    PxReal stiffness;
};

struct PxClothFlag
{
    enum Enum
    {
        eSWEPT_CONTACT = 1
    };
};

// The constraints cooked from a mesh: rest lengths of edges (stretch, split
// into vertical and horizontal by the gravity direction), of the far
// corners of triangle pairs (bend), and to the nearest fixed particle (tethers).
class PxClothFabric
{
public:
    struct Constraint
    {
        PxU32 a, b;
        PxReal restLength;
    };
    struct Tether
    {
        PxU32 anchor; // a fixed particle; all bits set for none
        PxReal restLength;
    };

    void release() { delete this; }
    PxU32 getNbParticles() const { return mNbParticles; }
    const std::vector<Constraint>& getPhase(PxClothFabricPhaseType::Enum type) const { return mPhases[type]; }
    const std::vector<Tether>& getTethers() const { return mTethers; }

private:
    friend PxClothFabric* PxClothFabricCreate(PxPhysics&, const PxClothMeshDesc&, const PxVec3&, bool);
    PxClothFabric() : mNbParticles(0) {}
    ~PxClothFabric() {}
    PxU32 mNbParticles;
    std::vector<Constraint> mPhases[PxClothFabricPhaseType::eCOUNT];
    std::vector<Tether> mTethers;
};

// Null (reported) for a description without points or with an index past them.
PxClothFabric* PxClothFabricCreate(PxPhysics& physics, const PxClothMeshDesc& desc, const PxVec3& gravityDir,
                                   bool useGeodesicTether = true);

// The particles while locked: current positions, read and written in place.
struct PxClothParticleData
{
    PxClothParticle* particles;
    PxClothParticle* previousParticles;
};

class PxClothScene;

class PxCloth
{
public:
    // A cloth over `fabric` (still owned by the caller) with the given particles.
    static PxCloth* create(const PxTransform& globalPose, PxClothFabric& fabric, const PxClothParticle* particles);
    // Removes it from its scene and frees it (not its fabric).
    void release();
    PxClothFabric* getFabric() const { return mFabric; }
    PxU32 getNbParticles() const { return PxU32(mCurrent.size()); }

    void setGlobalPose(const PxTransform& pose);
    const PxTransform& getGlobalPose() const { return mPose; }
    // Where the cloth's frame goes over the next step.
    void setTargetPose(const PxTransform& pose) { mTarget = pose; }
    void clearInterpolation() { mTarget = mPose; }

    // Null when the cloth holds no particles; unlock before the next step.
    PxClothParticleData* lockParticleData();
    void unlockParticleData() {}
    // Current and previous positions (both or only the current one).
    void setParticles(const PxClothParticle* current, const PxClothParticle* previous);

    // Null clears. An array has one entry per particle.
    void setMotionConstraints(const PxClothParticleMotionConstraint* constraints);
    PxU32 getNbMotionConstraints() const { return PxU32(mMotion.size()); }
    bool getMotionConstraints(PxClothParticleMotionConstraint* out) const;
    void setSeparationConstraints(const PxClothParticleSeparationConstraint* constraints);
    PxU32 getNbSeparationConstraints() const { return PxU32(mSeparation.size()); }

    // In the cloth's frame; capsules join two spheres by index.
    void setCollisionSpheres(const PxClothCollisionSphere* spheres, PxU32 count);
    PxU32 getNbCollisionSpheres() const { return PxU32(mSpheres.size()); }
    const PxClothCollisionSphere* getCollisionSpheres() const { return mSpheres.empty() ? nullptr : mSpheres.data(); }
    void addCollisionCapsule(PxU32 first, PxU32 second);
    void removeCollisionCapsules() { mCapsules.clear(); }
    PxU32 getNbCollisionCapsules() const { return PxU32(mCapsules.size() / 2); }

    void setStretchConfig(PxClothFabricPhaseType::Enum type, const PxClothStretchConfig& config) { mStretch[type] = config; }
    PxClothStretchConfig getStretchConfig(PxClothFabricPhaseType::Enum type) const { return mStretch[type]; }
    void setTetherConfig(PxReal stiffness, PxReal stretchLimit)
    {
        mTetherStiffness = stiffness;
        mTetherStretchLimit = stretchLimit;
    }
    PxReal getTetherStiffness() const { return mTetherStiffness; }
    void setActorFlag(PxActorFlag::Enum flag, bool value);
    bool getGravityDisabled() const { return mGravityDisabled; }
    void setDampingCoefficient(const PxVec3& damping) { mDamping = damping; }
    PxVec3 getDampingCoefficient() const { return mDamping; }
    void setInertiaScale(PxReal scale) { mInertiaScale = scale; }
    PxReal getInertiaScale() const { return mInertiaScale; }
    void setFrictionCoefficient(PxReal friction) { mFriction = friction; }
    PxReal getFrictionCoefficient() const { return mFriction; }
    void setCollisionMassScale(PxReal scale) { mCollisionMassScale = scale; }
    PxReal getCollisionMassScale() const { return mCollisionMassScale; }
    void setClothFlag(PxClothFlag::Enum flag, bool value);
    bool getSweptContact() const { return mSweptContact; }
    // Each virtual particle: three particle indices and a weight-table index.
    void setVirtualParticles(PxU32 count, const PxU32* indices, PxU32 nbWeights, const PxVec3* weights);
    PxU32 getNbVirtualParticles() const { return PxU32(mVirtualIndices.size() / 4); }
    void setSolverFrequency(PxReal frequency) { mSolverFrequency = frequency; }
    PxReal getSolverFrequency() const { return mSolverFrequency; }
    void setSleepLinearVelocity(PxReal threshold) { mSleepVelocity = threshold; }
    PxReal getSleepLinearVelocity() const { return mSleepVelocity; }
    void setExternalAcceleration(const PxVec3& acceleration) { mExternalAcceleration = acceleration; }
    PxVec3 getExternalAcceleration() const { return mExternalAcceleration; }
    void wakeUp() { mSleeping = false; mStillSteps = 0; }
    void putToSleep() { mSleeping = true; }
    bool isSleeping() const { return mSleeping; }
    // The box around the particles in world space, extents scaled by `inflation`.
    PxBounds3 getWorldBounds(PxReal inflation = 1.01f) const;

    // One step of `dt` in a scene with `gravity` (world space).
    void simulate(PxReal dt, const PxVec3& gravity);

    void* userData;

private:
    friend class PxClothScene;
    PxCloth() : userData(nullptr) {}
    ~PxCloth() {}
    void SolveDistance(const std::vector<PxClothFabric::Constraint>& phase, PxReal stiffness);
    void Collide(PxReal friction);

    PxClothFabric* mFabric = nullptr;
    PxClothScene* mScene = nullptr;
    PxTransform mPose;
    PxTransform mTarget;
    std::vector<PxClothParticle> mCurrent;
    std::vector<PxClothParticle> mPrevious;
    std::vector<PxVec3> mStart; // positions at the start of the step, for friction
    PxClothParticleData mLocked;
    std::vector<PxClothParticleMotionConstraint> mMotion;
    std::vector<PxClothParticleSeparationConstraint> mSeparation;
    std::vector<PxClothCollisionSphere> mSpheres;
    std::vector<PxU32> mCapsules;
    std::vector<PxU32> mVirtualIndices;
    std::vector<PxVec3> mVirtualWeights;
    PxClothStretchConfig mStretch[PxClothFabricPhaseType::eCOUNT];
    PxReal mTetherStiffness = 0.0f;
    PxReal mTetherStretchLimit = 1.0f;
    bool mGravityDisabled = false;
    PxVec3 mDamping;
    PxReal mInertiaScale = 1.0f;
    PxReal mFriction = 0.0f;
    PxReal mCollisionMassScale = 0.0f;
    bool mSweptContact = false;
    PxReal mSolverFrequency = 60.0f;
    PxReal mSleepVelocity = 0.0f;
    PxVec3 mExternalAcceleration;
    bool mSleeping = false;
    PxU32 mStillSteps = 0;
};

// The scene cloths are simulated in: its own gravity, stepped by the caller.
class PxClothScene
{
public:
    static PxClothScene* create(const PxVec3& gravity);
    // Releases the cloths still in it.
    void release();
    void setGravity(const PxVec3& gravity) { mGravity = gravity; }
    PxVec3 getGravity() const { return mGravity; }
    void addCloth(PxCloth& cloth);
    void removeCloth(PxCloth& cloth);
    PxU32 getNbCloths() const { return PxU32(mCloths.size()); }
    PxCloth* getCloth(PxU32 index) const { return index < mCloths.size() ? mCloths[index] : nullptr; }
    // Steps every cloth that is not asleep.
    void simulate(PxReal dt);

private:
    PxClothScene() {}
    ~PxClothScene() {}
    PxVec3 mGravity;
    std::vector<PxCloth*> mCloths;
};
}
