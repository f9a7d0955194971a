#pragma once
#include "Platform/PhysicsKit/PxScene.h"

// Character controllers of the kit: an upright capsule moved by
// collide-and-slide sweeps against the scene (step up, slide sideways, step
// down), never by the simulation. Its kinematic actor makes it an obstacle
// for bodies and queries.
namespace physx
{
// A position in double precision (far from the origin floats lose the step sizes).
struct PxExtendedVec3
{
    PxExtendedVec3() : x(0.0), y(0.0), z(0.0) {}
    PxExtendedVec3(double ax, double ay, double az) : x(ax), y(ay), z(az) {}

    double x, y, z;
};

struct PxControllerCollisionFlag
{
    enum Enum
    {
        eCOLLISION_SIDES = 1,
        eCOLLISION_UP = 2,
        eCOLLISION_DOWN = 4
    };
};
typedef PxU32 PxControllerCollisionFlags;

struct PxControllerNonWalkableMode
{
    enum Enum
    {
        ePREVENT_CLIMBING = 0,
        ePREVENT_CLIMBING_AND_FORCE_SLIDING = 1
    };
};

struct PxCapsuleClimbingMode
{
    enum Enum
    {
        eEASY = 0,
        eCONSTRAINED = 1
    };
};

class PxController;
class PxControllerManager;

// What a move touched: where, the surface normal, and the move's direction and length.
struct PxControllerHit
{
    PxController* controller;
    PxExtendedVec3 worldPos;
    PxVec3 worldNormal;
    PxVec3 dir;
    PxReal length;
};

struct PxControllerShapeHit : PxControllerHit
{
    PxShape* shape;
    PxRigidActor* actor;
};

struct PxControllersHit : PxControllerHit
{
    PxController* other;
};

// Told about every blocking touch of a move, during the move.
class PxUserControllerHitReport
{
public:
    virtual void onShapeHit(const PxControllerShapeHit& hit) = 0;
    virtual void onControllersHit(const PxControllersHit& hit) = 0;
    virtual ~PxUserControllerHitReport() {}
};

// Whether two controllers block each other.
class PxControllerFilterCallback
{
public:
    virtual ~PxControllerFilterCallback() {}
    virtual bool filter(const PxController& a, const PxController& b) = 0;
};

// What a move may hit: the query flags (static, dynamic, pre-filter), the
// data handed to the pre-filter, and the controller-pair filter.
struct PxControllerFilters
{
    PxControllerFilters() : mFilterData(nullptr), mFilterCallback(nullptr), mFilterFlags(PxQueryFlag::eSTATIC | PxQueryFlag::eDYNAMIC | PxQueryFlag::ePREFILTER), mCCTFilterCallback(nullptr) {}

    const PxFilterData* mFilterData;
    PxQueryFilterCallback* mFilterCallback;
    PxQueryFlags mFilterFlags;
    PxControllerFilterCallback* mCCTFilterCallback;
};

class PxCapsuleControllerDesc
{
public:
    PxCapsuleControllerDesc();
    // The tests a controller must pass to be made.
    bool isValid() const;

    PxExtendedVec3 position; // the capsule's centre
    PxVec3 upDirection;      // the kit takes +Y whatever is given
    PxReal slopeLimit;       // cosine of the steepest walkable slope; 0 walks anything
    PxReal invisibleWallHeight;
    PxReal maxJumpHeight;
    PxReal contactOffset; // the skin kept between the capsule and what it touches
    PxReal stepOffset;
    PxReal density;
    PxReal scaleCoeff;
    PxReal volumeGrowth;
    PxUserControllerHitReport* reportCallback;
    void* behaviorCallback;
    PxControllerNonWalkableMode::Enum nonWalkableMode;
    PxMaterial* material;
    void* userData;
    PxReal radius;
    PxReal height; // between the two cap centres
    PxCapsuleClimbingMode::Enum climbingMode;
};

class PxController
{
public:
    // Removes the actor from the scene and frees the controller.
    virtual void release() = 0;
    // Moves by `disp` (collide and slide); a move shorter than minDist does nothing.
    virtual PxControllerCollisionFlags move(const PxVec3& disp, PxReal minDist, PxReal elapsedTime, const PxControllerFilters& filters,
                                            const void* obstacles = nullptr) = 0;
    // Teleports the capsule centre without any test.
    virtual bool setPosition(const PxExtendedVec3& position) = 0;
    virtual const PxExtendedVec3& getPosition() const = 0;
    virtual PxRigidDynamic* getActor() const = 0;
    virtual void setStepOffset(PxReal offset) = 0;
    virtual PxReal getStepOffset() const = 0;
    virtual PxReal getContactOffset() const = 0;
    virtual PxReal getSlopeLimit() const = 0;
    // Nothing is cached between moves; kept for callers that ask.
    virtual void invalidateCache() = 0;

    void* userData;

protected:
    PxController() : userData(nullptr) {}
    virtual ~PxController() {}
};

class PxCapsuleController : public PxController
{
public:
    virtual bool setRadius(PxReal radius) = 0;
    virtual PxReal getRadius() const = 0;
    virtual bool setHeight(PxReal height) = 0;
    virtual PxReal getHeight() const = 0;
};

// Makes and owns the controllers of one scene.
class PxControllerManager
{
public:
    // Frees every controller still alive, then the manager.
    virtual void release() = 0;
    virtual PxScene& getScene() const = 0;
    virtual PxU32 getNbControllers() const = 0;
    virtual PxController* getController(PxU32 index) = 0;
    // Null (reported) for an invalid description.
    virtual PxController* createController(const PxCapsuleControllerDesc& desc) = 0;

protected:
    virtual ~PxControllerManager() {}
};

PxControllerManager* PxCreateControllerManager(PxScene& scene);
}
