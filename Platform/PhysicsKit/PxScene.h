#pragma once
#include <atomic>
#include "Platform/PhysicsKit/PxPhysics.h"

// The scene of the kit: simulation with its filter shader and event
// callback, scene queries, and the task interface that runs a step.
namespace physx
{
// --- Tasks -------------------------------------------------------------------------------

class PxBaseTask;

// Runs tasks somewhere: the scene hands it the work of each step.
class PxCpuDispatcher
{
public:
    virtual ~PxCpuDispatcher() {}
    // Runs the task (run, then release) now or later, on any thread.
    virtual void submitTask(PxBaseTask& task) = 0;
    virtual PxU32 getWorkerCount() const = 0;
};

// What the scene's tasks run through.
class PxTaskManager
{
public:
    explicit PxTaskManager(PxCpuDispatcher* dispatcher) : mDispatcher(dispatcher) {}
    PxCpuDispatcher* getCpuDispatcher() const { return mDispatcher; }
    void setCpuDispatcher(PxCpuDispatcher* dispatcher) { mDispatcher = dispatcher; }

private:
    PxCpuDispatcher* mDispatcher;
};

class PxBaseTask
{
public:
    PxBaseTask() : mTm(nullptr) {}
    virtual ~PxBaseTask() {}
    virtual void run() = 0;
    virtual const char* getName() const = 0;
    // Called once run returned.
    virtual void release() = 0;
    PxTaskManager* getTaskManager() const { return mTm; }

protected:
    PxTaskManager* mTm;
};

// A task that runs once its reference count drops to zero. The count may
// drop on any thread; the last removeReference submits the task to the task
// manager's dispatcher (or runs it at once without one).
class PxLightCpuTask : public PxBaseTask
{
public:
    PxLightCpuTask();
    // Reference count 1, with the continuation (or none) to release after this task.
    void setContinuation(PxTaskManager& taskManager, PxBaseTask* continuation);
    void addReference();
    void removeReference();
    PxI32 getReference() const;
    void release() override;

protected:
    PxBaseTask* mCont;
    std::atomic<PxI32> mRefCount; // dropped from several threads
};

// --- Filtering ---------------------------------------------------------------------------

struct PxPairFlag
{
    enum Enum
    {
        eSOLVE_CONTACT = 1,
        eMODIFY_CONTACTS = 2,
        eNOTIFY_TOUCH_FOUND = 4,
        eNOTIFY_TOUCH_PERSISTS = 8,
        eNOTIFY_TOUCH_LOST = 16,
        eNOTIFY_TOUCH_CCD = 32,
        eNOTIFY_CONTACT_POINTS = 512,
        eDETECT_DISCRETE_CONTACT = 1024,
        eDETECT_CCD_CONTACT = 2048
    };
};
typedef PxU16 PxPairFlags;

struct PxFilterFlag
{
    enum Enum
    {
        eDEFAULT = 0,
        eKILL = 1,
        eSUPPRESS = 2,
        eCALLBACK = 4
    };
};
typedef PxU16 PxFilterFlags;

struct PxFilterObjectType
{
    enum Enum
    {
        eRIGID_STATIC = 0,
        eRIGID_DYNAMIC = 1
    };
};

struct PxFilterObjectFlag
{
    enum Enum
    {
        eKINEMATIC = 16,
        eTRIGGER = 32
    };
};
typedef PxU32 PxFilterObjectAttributes;

// Decides for each pair of shapes whose bounds meet: eSUPPRESS or eKILL
// drops the pair (no contacts, no reports); otherwise pairFlags say what
// the pair produces. Runs inside the step, on the thread running it.
typedef PxFilterFlags (*PxSimulationFilterShader)(PxFilterObjectAttributes attributes0, PxFilterData filterData0,
                                                  PxFilterObjectAttributes attributes1, PxFilterData filterData1,
                                                  PxPairFlags& pairFlags, const void* constantBlock,
                                                  PxU32 constantBlockSize);

// --- Simulation events ----------------------------------------------------------------------

struct PxContactPairPoint
{
    PxVec3 position;
    PxReal separation;
    PxVec3 normal; // from the second shape towards the first
    PxU32 internalFaceIndex0;
    PxVec3 impulse;
    PxU32 internalFaceIndex1;
};

struct PxContactPairFlag
{
    enum Enum
    {
        eREMOVED_SHAPE_0 = 1,
        eREMOVED_SHAPE_1 = 2
    };
};
typedef PxU16 PxContactPairFlags;

struct PxContactPair
{
    PxContactPair() : contactPoints(nullptr), contactCount(0), events(0), flags(0) { shapes[0] = shapes[1] = nullptr; }
    // Copies at most bufferSize points; returns the count copied.
    PxU32 extractContacts(PxContactPairPoint* userBuffer, PxU32 bufferSize) const;

    PxShape* shapes[2];                      // a removed shape's address is only a key: never dereference it
    const PxContactPairPoint* contactPoints; // contactCount points, valid during the callback
    PxU32 contactCount;
    PxPairFlags events;      // touch found, persists or lost
    PxContactPairFlags flags;
};

struct PxContactPairHeaderFlag
{
    enum Enum
    {
        eREMOVED_ACTOR_0 = 1,
        eREMOVED_ACTOR_1 = 2
    };
};

struct PxContactPairHeader
{
    PxContactPairHeader() : flags(0)
    {
        actors[0] = actors[1] = nullptr;
        preSolverVelocities[0] = preSolverVelocities[1] = PxVec3(0.0f);
    }

    PxRigidActor* actors[2];
    // Each actor's linear velocity as the step's solver found it, before the
    // contacts were resolved: a landing body's approach, not its rebound.
    // Zero for a static actor and for an actor that has left.
    PxVec3 preSolverVelocities[2];
    PxU16 flags;
};

struct PxTriggerPairFlag
{
    enum Enum
    {
        eREMOVED_SHAPE_TRIGGER = 1,
        eREMOVED_SHAPE_OTHER = 2
    };
};

struct PxTriggerPair
{
    PxShape* triggerShape;
    PxRigidActor* triggerActor;
    PxShape* otherShape;
    PxRigidActor* otherActor;
    PxPairFlag::Enum status; // eNOTIFY_TOUCH_FOUND or eNOTIFY_TOUCH_LOST
    PxU8 flags;              // PxTriggerPairFlag
};

class PxConstraint;
struct PxConstraintInfo
{
    PxConstraint* constraint;
    void* externalReference;
    PxU32 type;
};

// Everything the step reports arrives inside PxScene::fetchResults, on the
// thread calling it.
class PxSimulationEventCallback
{
public:
    virtual void onConstraintBreak(PxConstraintInfo* constraints, PxU32 count) = 0;
    virtual void onWake(PxActor** actors, PxU32 count) = 0;
    virtual void onSleep(PxActor** actors, PxU32 count) = 0;
    virtual void onContact(const PxContactPairHeader& pairHeader, const PxContactPair* pairs, PxU32 nbPairs) = 0;
    virtual void onTrigger(PxTriggerPair* pairs, PxU32 count) = 0;
    virtual ~PxSimulationEventCallback() {}
};

// --- Scene queries -------------------------------------------------------------------------------

struct PxQueryFlag
{
    enum Enum
    {
        eSTATIC = 1,
        eDYNAMIC = 2,
        ePREFILTER = 4,
        ePOSTFILTER = 8,
        eANY_HIT = 16,
        eNO_BLOCK = 32
    };
};
typedef PxU16 PxQueryFlags;

struct PxHitFlag
{
    enum Enum
    {
        ePOSITION = 1,
        eNORMAL = 2,
        eDISTANCE = 4,
        eUV = 8,
        eMESH_BOTH_SIDES = 128,
        eDEFAULT = 7
    };
};
typedef PxU16 PxHitFlags;

struct PxQueryHitType
{
    enum Enum
    {
        eNONE = 0,
        eTOUCH = 1,
        eBLOCK = 2
    };
};

struct PxQueryFilterData
{
    PxQueryFilterData() : flags(PxQueryFlag::eDYNAMIC | PxQueryFlag::eSTATIC) {}
    PxQueryFilterData(const PxFilterData& fd, PxQueryFlags f) : data(fd), flags(f) {}
    explicit PxQueryFilterData(PxQueryFlags f) : flags(f) {}

    PxFilterData data;
    PxQueryFlags flags;
};

struct PxQueryHit
{
    PxQueryHit() : actor(nullptr), shape(nullptr), faceIndex(0xFFFFFFFFu) {}

    PxRigidActor* actor;
    PxShape* shape;
    PxU32 faceIndex; // triangle of a triangle mesh (cooked order); all bits set otherwise
};

struct PxLocationHit : PxQueryHit
{
    PxLocationHit() : flags(0), distance(PX_MAX_F32) {}

    PxHitFlags flags;
    PxVec3 position;
    PxVec3 normal;
    PxReal distance;
};

struct PxRaycastHit : PxLocationHit
{
    PxRaycastHit() : u(0.0f), v(0.0f) {}

    PxReal u, v; // barycentric: position = (1 - u - v) v0 + u v1 + v v2
};

struct PxSweepHit : PxLocationHit
{
};

struct PxOverlapHit : PxQueryHit
{
};

// Decides per candidate shape (preFilter) and per hit (postFilter).
class PxQueryFilterCallback
{
public:
    virtual PxQueryHitType::Enum preFilter(const PxFilterData& filterData, const PxShape* shape, const PxRigidActor* actor,
                                           PxHitFlags& queryFlags) = 0;
    virtual PxQueryHitType::Enum postFilter(const PxFilterData& filterData, const PxQueryHit& hit) = 0;
    virtual ~PxQueryFilterCallback() {}
};

// Receives a query's results: the closest blocking hit in `block`, touches
// in `touches`. When the touch buffer is full, processTouches gets it and the
// buffer is reused (false stops the query); touches left at the end stay in
// the buffer (nbTouches), then finalizeQuery runs. Touches farther than the
// block are dropped.
template<class HitType>
struct PxHitCallback
{
    PxHitCallback(HitType* aTouches, PxU32 aMaxNbTouches)
        : hasBlock(false), touches(aTouches), maxNbTouches(aMaxNbTouches), nbTouches(0) {}
    virtual ~PxHitCallback() {}
    virtual bool processTouches(const HitType* buffer, PxU32 nbHits) = 0;
    virtual void finalizeQuery() {}
    bool hasAnyHits() const { return hasBlock || nbTouches > 0; }

    HitType block;
    bool hasBlock;
    HitType* touches;
    PxU32 maxNbTouches;
    PxU32 nbTouches;
};

// Keeps what fits in its buffer and drops the rest.
template<class HitType>
struct PxHitBuffer : PxHitCallback<HitType>
{
    explicit PxHitBuffer(HitType* aTouches = nullptr, PxU32 aMaxNbTouches = 0) : PxHitCallback<HitType>(aTouches, aMaxNbTouches) {}
    bool processTouches(const HitType*, PxU32) override { return false; }
};

typedef PxHitCallback<PxRaycastHit> PxRaycastCallback;
typedef PxHitCallback<PxSweepHit> PxSweepCallback;
typedef PxHitCallback<PxOverlapHit> PxOverlapCallback;
typedef PxHitBuffer<PxRaycastHit> PxRaycastBuffer;
typedef PxHitBuffer<PxSweepHit> PxSweepBuffer;
typedef PxHitBuffer<PxOverlapHit> PxOverlapBuffer;

// --- The scene -----------------------------------------------------------------------------

struct PxSceneFlag
{
    enum Enum
    {
        eENABLE_ACTIVETRANSFORMS = 1,
        eENABLE_CCD = 4,
        eADAPTIVE_FORCE = 16
    };
};
typedef PxU32 PxSceneFlags;

struct PxActorTypeSelectionFlag
{
    enum Enum
    {
        eRIGID_STATIC = 1,
        eRIGID_DYNAMIC = 2
    };
};
typedef PxU16 PxActorTypeSelectionFlags;

class PxSceneDesc
{
public:
    // The defaults for a tolerance scale.
    explicit PxSceneDesc(const PxTolerancesScale& scale);
    bool isValid() const { return filterShader != nullptr && gravity.isFinite() && bounceThresholdVelocity > 0.0f; }

    PxVec3 gravity;
    PxSimulationEventCallback* simulationEventCallback;
    PxSimulationFilterShader filterShader;
    PxCpuDispatcher* cpuDispatcher;
    PxSceneFlags flags;
    PxReal meshContactMargin;
    PxReal contactCorrelationDistance;
    PxReal frictionOffsetThreshold;
    PxReal bounceThresholdVelocity;
    PxU32 dynamicTreeRebuildRateHint;
    PxU32 solverBatchSize;
    PxU32 contactReportStreamBufferSize;
    PxU32 ccdMaxPasses;
    PxReal wakeCounterResetValue;
};

class PxScene
{
public:
    virtual void release() = 0;
    virtual PxPhysics& getPhysics() = 0;
    // An actor belongs to one scene at a time.
    virtual void addActor(PxActor& actor) = 0;
    virtual void removeActor(PxActor& actor, bool wakeOnLostTouch = true) = 0;
    virtual PxU32 getNbActors(PxActorTypeSelectionFlags types) const = 0;
    virtual PxU32 getActors(PxActorTypeSelectionFlags types, PxActor** buffer, PxU32 bufferSize, PxU32 startIndex = 0) const = 0;
    virtual void setGravity(const PxVec3& gravity) = 0;
    virtual PxVec3 getGravity() const = 0;
    virtual void setBounceThresholdVelocity(PxReal velocity) = 0;
    virtual PxReal getBounceThresholdVelocity() const = 0;
    virtual void setSimulationEventCallback(PxSimulationEventCallback* callback) = 0;
    virtual PxSimulationEventCallback* getSimulationEventCallback() const = 0;
    virtual PxSceneFlags getFlags() const = 0;
    // The pairs of the actor's shapes are filtered again at the next step.
    virtual void resetFiltering(PxActor& actor) = 0;
    // The filter shader's own inputs changed: every pair is filtered again
    // at the next step, keeping its contacts until then.
    virtual void refilterPairs() = 0;
    virtual PxTaskManager* getTaskManager() const = 0;
    // Starts one step of `elapsedTime` as a task of the dispatcher; the
    // completion task (when given) gets a reference that the step removes
    // when it is done.
    virtual void simulate(PxReal elapsedTime, PxBaseTask* completionTask = nullptr, void* scratchMemBlock = nullptr,
                          PxU32 scratchMemBlockSize = 0, bool controlSimulation = true) = 0;
    virtual bool checkResults(bool block = false) = 0;
    // Ends the step: poses become visible and the events are reported.
    virtual bool fetchResults(bool block = false, PxU32* errorState = nullptr) = 0;

    // Queries run on the calling thread; true when anything was hit.
    virtual bool raycast(const PxVec3& origin, const PxVec3& unitDir, PxReal distance, PxRaycastCallback& hitCall,
                         PxHitFlags hitFlags = PxHitFlag::eDEFAULT, const PxQueryFilterData& filterData = PxQueryFilterData(),
                         PxQueryFilterCallback* filterCall = nullptr) const = 0;
    virtual bool sweep(const PxGeometry& geometry, const PxTransform& pose, const PxVec3& unitDir, PxReal distance,
                       PxSweepCallback& hitCall, PxHitFlags hitFlags = PxHitFlag::eDEFAULT,
                       const PxQueryFilterData& filterData = PxQueryFilterData(), PxQueryFilterCallback* filterCall = nullptr) const = 0;
    virtual bool overlap(const PxGeometry& geometry, const PxTransform& pose, PxOverlapCallback& hitCall,
                         const PxQueryFilterData& filterData = PxQueryFilterData(), PxQueryFilterCallback* filterCall = nullptr) const = 0;
    // The box around everything in the scene (empty for an empty scene).
    virtual PxBounds3 getSceneBounds() const = 0;

protected:
    virtual ~PxScene() {}
};
}
