#pragma once
#include <vector>

#include "Platform/PhysicsKit/PxScene.h"

// Wheeled vehicles of the kit: a dynamic actor carried by up to 20 wheels,
// each a suspension ray with a spring, a spinning wheel and a tire. The
// wheels have no drive train: motor torque, brake torque and steer angle are
// set per wheel. The tire force comes from a function the user installs.
namespace physx
{
class PxBatchQuery;
class PxVehicleNoDrive;
struct PxRaycastQueryResult;
struct PxVehicleWheelQueryResult;

void PxVehicleSuspensionRaycasts(PxBatchQuery* batchQuery, PxU32 nbVehicles, PxVehicleNoDrive** vehicles, PxU32 nbResults,
                                 PxRaycastQueryResult* results);
void PxVehicleUpdates(PxReal timestep, const PxVec3& gravity, const void* frictionPairs, PxU32 nbVehicles,
                      PxVehicleNoDrive** vehicles, PxVehicleWheelQueryResult* results);

struct PxVehicleSuspensionData
{
    PxVehicleSuspensionData()
        : mSpringStrength(0.0f), mSpringDamperRate(0.0f), mMaxCompression(0.3f), mMaxDroop(0.1f), mSprungMass(0.0f),
          mCamberAtRest(0.0f), mCamberAtMaxCompression(0.0f), mCamberAtMaxDroop(0.0f)
    {
    }

    PxReal mSpringStrength;
    PxReal mSpringDamperRate;
    PxReal mMaxCompression;
    PxReal mMaxDroop;
    PxReal mSprungMass; // the load the spring carries at rest
    PxReal mCamberAtRest;
    PxReal mCamberAtMaxCompression;
    PxReal mCamberAtMaxDroop;
};

struct PxVehicleWheelData
{
    PxVehicleWheelData()
        : mRadius(0.0f), mWidth(0.0f), mMass(20.0f), mMOI(0.0f), mDampingRate(0.25f), mMaxBrakeTorque(1500.0f),
          mMaxHandBrakeTorque(0.0f), mMaxSteer(0.0f), mToeAngle(0.0f)
    {
    }

    PxReal mRadius;
    PxReal mWidth;
    PxReal mMass;
    PxReal mMOI; // moment of inertia about the axle
    PxReal mDampingRate;
    PxReal mMaxBrakeTorque;
    PxReal mMaxHandBrakeTorque;
    PxReal mMaxSteer;
    PxReal mToeAngle;
};

// Kept for the user's tire function; the kit's own step does not read it.
struct PxVehicleTireData
{
    PxVehicleTireData()
        : mLatStiffX(2.0f), mLatStiffY(17.90493f), mLongitudinalStiffnessPerUnitGravity(1000.0f),
          mCamberStiffnessPerUnitGravity(5.729578f), mType(0)
    {
        mFrictionVsSlipGraph[0][0] = 0.0f;
        mFrictionVsSlipGraph[0][1] = 1.0f;
        mFrictionVsSlipGraph[1][0] = 0.1f;
        mFrictionVsSlipGraph[1][1] = 1.0f;
        mFrictionVsSlipGraph[2][0] = 1.0f;
        mFrictionVsSlipGraph[2][1] = 1.0f;
    }

    PxReal mLatStiffX;
    PxReal mLatStiffY;
    PxReal mLongitudinalStiffnessPerUnitGravity;
    PxReal mCamberStiffnessPerUnitGravity;
    PxReal mFrictionVsSlipGraph[3][2];
    PxU32 mType;
};

// Kept for the user's tire function; the kit's own step does not read it.
struct PxVehicleTireLoadFilterData
{
    PxVehicleTireLoadFilterData() : mMinNormalisedLoad(0.0f), mMinFilteredNormalisedLoad(0.2308f), mMaxNormalisedLoad(3.0f), mMaxFilteredNormalisedLoad(3.0f) {}

    PxReal mMinNormalisedLoad;
    PxReal mMinFilteredNormalisedLoad;
    PxReal mMaxNormalisedLoad;
    PxReal mMaxFilteredNormalisedLoad;
};

// The tire force of one wheel: slips and load in, wheel torque and forces out.
typedef void (*PxVehicleComputeTireForce)(const void* shaderData, PxReal tireFriction, PxReal longSlip, PxReal latSlip,
                                          PxReal camber, PxReal wheelOmega, PxReal wheelRadius, PxReal recipWheelRadius,
                                          PxReal restTireLoad, PxReal normalisedTireLoad, PxReal tireLoad, PxReal gravity,
                                          PxReal recipGravity, PxReal& wheelTorque, PxReal& tireLongForceMag,
                                          PxReal& tireLatForceMag, PxReal& tireAlignMoment);

// Per-wheel description, in the centre-of-mass frame of the actor.
class PxVehicleWheelsSimData
{
public:
    PxU32 getNbWheels() const { return PxU32(mWheels.size()); }
    void setSuspensionData(PxU32 id, const PxVehicleSuspensionData& data) { mWheels[id].suspension = data; }
    const PxVehicleSuspensionData& getSuspensionData(PxU32 id) const { return mWheels[id].suspension; }
    void setWheelData(PxU32 id, const PxVehicleWheelData& data) { mWheels[id].wheel = data; }
    const PxVehicleWheelData& getWheelData(PxU32 id) const { return mWheels[id].wheel; }
    void setTireData(PxU32 id, const PxVehicleTireData& data) { mWheels[id].tire = data; }
    const PxVehicleTireData& getTireData(PxU32 id) const { return mWheels[id].tire; }
    void setSuspTravelDirection(PxU32 id, const PxVec3& dir) { mWheels[id].travelDir = dir; }
    const PxVec3& getSuspTravelDirection(PxU32 id) const { return mWheels[id].travelDir; }
    // The wheel's centre at rest.
    void setWheelCentreOffset(PxU32 id, const PxVec3& offset) { mWheels[id].centre = offset; }
    const PxVec3& getWheelCentreOffset(PxU32 id) const { return mWheels[id].centre; }
    void setSuspForceAppPointOffset(PxU32 id, const PxVec3& offset) { mWheels[id].suspForceApp = offset; }
    const PxVec3& getSuspForceAppPointOffset(PxU32 id) const { return mWheels[id].suspForceApp; }
    void setTireForceAppPointOffset(PxU32 id, const PxVec3& offset) { mWheels[id].tireForceApp = offset; }
    const PxVec3& getTireForceAppPointOffset(PxU32 id) const { return mWheels[id].tireForceApp; }
    // What the wheel's suspension ray carries into the pre-filter.
    void setSceneQueryFilterData(PxU32 id, const PxFilterData& data) { mWheels[id].queryFilter = data; }
    const PxFilterData& getSceneQueryFilterData(PxU32 id) const { return mWheels[id].queryFilter; }
    void setWheelShapeMapping(PxU32 id, PxI32 shapeId) { mWheels[id].shapeMapping = shapeId; }
    PxI32 getWheelShapeMapping(PxU32 id) const { return mWheels[id].shapeMapping; }
    // A disabled wheel casts no ray and takes no part in the step.
    void disableWheel(PxU32 id) { mWheels[id].enabled = false; }
    void enableWheel(PxU32 id) { mWheels[id].enabled = true; }
    bool getIsWheelDisabled(PxU32 id) const { return !mWheels[id].enabled; }
    // Sub-steps of a step: `below` while the forward speed is under the threshold, `above` otherwise.
    void setSubStepCount(PxReal thresholdLongitudinalSpeed, PxU32 lowForwardSpeedSubStepCount, PxU32 highForwardSpeedSubStepCount);
    PxReal getSubStepThreshold() const { return mSubStepThreshold; }
    PxU32 getSubStepsBelow() const { return mSubStepsBelow; }
    PxU32 getSubStepsAbove() const { return mSubStepsAbove; }
    void setMinLongSlipDenominator(PxReal value) { mMinLongSlipDenominator = value; }
    PxReal getMinLongSlipDenominator() const { return mMinLongSlipDenominator; }
    void setTireLoadFilterData(const PxVehicleTireLoadFilterData& data) { mTireLoadFilter = data; }
    const PxVehicleTireLoadFilterData& getTireLoadFilterData() const { return mTireLoadFilter; }
    // Copies everything of one wheel of `src` into wheel `trgWheel` of this.
    void copy(const PxVehicleWheelsSimData& src, PxU32 srcWheel, PxU32 trgWheel) { mWheels[trgWheel] = src.mWheels[srcWheel]; }

private:
    friend class PxVehicleNoDrive;
    struct Wheel
    {
        Wheel() : travelDir(0.0f, -1.0f, 0.0f), shapeMapping(-1), enabled(false) {}
        PxVehicleSuspensionData suspension;
        PxVehicleWheelData wheel;
        PxVehicleTireData tire;
        PxVec3 travelDir;
        PxVec3 centre;
        PxVec3 suspForceApp;
        PxVec3 tireForceApp;
        PxFilterData queryFilter;
        PxI32 shapeMapping;
        bool enabled;
    };

    std::vector<Wheel> mWheels;
    PxReal mSubStepThreshold = 5.0f;
    PxU32 mSubStepsBelow = 3;
    PxU32 mSubStepsAbove = 1;
    PxReal mMinLongSlipDenominator = 4.0f;
    PxVehicleTireLoadFilterData mTireLoadFilter;
};

// Per-wheel state that changes as the vehicle runs.
class PxVehicleWheelsDynData
{
public:
    void setWheelRotationSpeed(PxU32 id, PxReal speed) { mWheels[id].omega = speed; }
    PxReal getWheelRotationSpeed(PxU32 id) const { return mWheels[id].omega; }
    void setWheelRotationAngle(PxU32 id, PxReal angle) { mWheels[id].angle = angle; }
    PxReal getWheelRotationAngle(PxU32 id) const { return mWheels[id].angle; }
    void setUserData(PxU32 id, void* data) { mWheels[id].userData = data; }
    void* getUserData(PxU32 id) const { return mWheels[id].userData; }
    void setTireForceShaderData(PxU32 id, const void* data) { mWheels[id].tireShaderData = data; }
    const void* getTireForceShaderData(PxU32 id) const { return mWheels[id].tireShaderData; }
    void setTireForceShaderFunction(PxVehicleComputeTireForce function) { mTireForce = function; }
    PxVehicleComputeTireForce getTireForceShaderFunction() const { return mTireForce; }

private:
    friend class PxVehicleNoDrive;
    struct Wheel
    {
        PxReal omega = 0.0f;
        PxReal angle = 0.0f;
        PxReal driveTorque = 0.0f;
        PxReal brakeTorque = 0.0f;
        PxReal steer = 0.0f; // radians
        void* userData = nullptr;
        const void* tireShaderData = nullptr;
    };

    std::vector<Wheel> mWheels;
    PxVehicleComputeTireForce mTireForce = nullptr;
};

// What one wheel found in the last update.
struct PxWheelQueryResult
{
    PxWheelQueryResult()
        : suspLineLength(0.0f), isInAir(true), tireContactActor(nullptr), tireContactShape(nullptr), tireSurfaceMaterial(nullptr),
          tireSurfaceType(0xFFFFFFFFu), tireFriction(0.0f), suspJounce(0.0f), suspSpringForce(0.0f), longitudinalSlip(0.0f),
          lateralSlip(0.0f), steerAngle(0.0f)
    {
    }

    PxVec3 suspLineStart;
    PxVec3 suspLineDir;
    PxReal suspLineLength;
    bool isInAir;
    PxRigidActor* tireContactActor;
    PxShape* tireContactShape;
    const PxMaterial* tireSurfaceMaterial;
    PxU32 tireSurfaceType;
    PxVec3 tireContactPoint;
    PxVec3 tireContactNormal;
    PxReal tireFriction;
    PxReal suspJounce; // compression from rest: positive pushed up, negative hanging down
    PxReal suspSpringForce;
    PxVec3 tireLongitudinalDir;
    PxVec3 tireLateralDir;
    PxReal longitudinalSlip;
    PxReal lateralSlip;
    PxReal steerAngle;
    PxTransform localPose;
};

// The results array of one vehicle, filled by PxVehicleUpdates.
struct PxVehicleWheelQueryResult
{
    PxWheelQueryResult* wheelQueryResults;
    PxU32 nbWheelQueryResults;
};

// A vehicle whose wheels are driven one by one.
class PxVehicleNoDrive
{
public:
    // A vehicle with room for `nbWheels` wheels, every one disabled.
    static PxVehicleNoDrive* allocate(PxU32 nbWheels);
    void free();
    // Binds the vehicle to its actor and takes the wheels' description.
    void setup(PxPhysics* physics, PxRigidDynamic* actor, const PxVehicleWheelsSimData& simData);
    // Every wheel still, inputs zero.
    void setToRestState();

    void setDriveTorque(PxU32 id, PxReal torque) { mWheelsDynData.mWheels[id].driveTorque = torque; }
    PxReal getDriveTorque(PxU32 id) const { return mWheelsDynData.mWheels[id].driveTorque; }
    void setBrakeTorque(PxU32 id, PxReal torque) { mWheelsDynData.mWheels[id].brakeTorque = torque; }
    PxReal getBrakeTorque(PxU32 id) const { return mWheelsDynData.mWheels[id].brakeTorque; }
    // Radians.
    void setSteerAngle(PxU32 id, PxReal angle) { mWheelsDynData.mWheels[id].steer = angle; }
    PxReal getSteerAngle(PxU32 id) const { return mWheelsDynData.mWheels[id].steer; }

    PxRigidDynamic* getRigidDynamicActor() const { return mActor; }

    PxVehicleWheelsSimData mWheelsSimData;
    PxVehicleWheelsDynData mWheelsDynData;

private:
    friend void PxVehicleUpdates(PxReal, const PxVec3&, const void*, PxU32, PxVehicleNoDrive**, PxVehicleWheelQueryResult*);
    friend void PxVehicleSuspensionRaycasts(PxBatchQuery*, PxU32, PxVehicleNoDrive**, PxU32, PxRaycastQueryResult*);
    PxVehicleNoDrive() : mActor(nullptr) {}
    ~PxVehicleNoDrive() {}
    void Advance(PxReal timestep, const PxVec3& gravity, PxWheelQueryResult* results, PxU32 nbResults);

    PxRigidDynamic* mActor;
    // Per wheel: the closest ground hit of the last suspension ray (shape null for none).
    std::vector<PxRaycastHit> mHits;
};
typedef PxVehicleNoDrive PxVehicleWheels;

// --- Batched suspension rays -------------------------------------------------------------

// Decides per candidate shape: the ray's filter data first, the shape's second.
typedef PxQueryHitType::Enum (*PxBatchQueryPreFilterShader)(PxFilterData queryFilterData, PxFilterData objectFilterData,
                                                            const void* constantBlock, PxU32 constantBlockSize,
                                                            PxHitFlags& hitFlags);

// The closest hit of one ray of the batch.
struct PxRaycastQueryResult
{
    PxRaycastHit block;
    bool hasBlock;
};

struct PxBatchQueryDesc
{
    PxBatchQueryDesc() : preFilterShader(nullptr), raycastResultBuffer(nullptr), raycastTouchBuffer(nullptr), maxRaycastResults(0), maxRaycastTouches(0) {}

    PxBatchQueryPreFilterShader preFilterShader;
    PxRaycastQueryResult* raycastResultBuffer;
    PxRaycastHit* raycastTouchBuffer;
    PxU32 maxRaycastResults;
    PxU32 maxRaycastTouches;
};

// Rays against one scene, run together, into the caller's buffers.
class PxBatchQuery
{
public:
    // Null for a description without a result buffer.
    static PxBatchQuery* create(PxScene& scene, const PxBatchQueryDesc& desc);
    void release();
    const PxBatchQueryDesc& getDesc() const { return mDesc; }
    // Queues a closest-hit ray; false when the result buffer is full.
    bool raycast(const PxVec3& origin, const PxVec3& unitDir, PxReal distance, const PxFilterData& filterData);
    // Runs the queued rays into the result buffer in queue order and empties the queue.
    void execute();

private:
    PxBatchQuery(PxScene& scene, const PxBatchQueryDesc& desc) : mScene(&scene), mDesc(desc) {}
    struct Ray
    {
        PxVec3 origin;
        PxVec3 dir;
        PxReal distance;
        PxFilterData filter;
    };
    PxScene* mScene;
    PxBatchQueryDesc mDesc;
    std::vector<Ray> mRays;
};

// One suspension ray per enabled wheel of every vehicle, wheels in slot order
// (at most `nbResults`); each vehicle keeps its wheels' closest hits.
void PxVehicleSuspensionRaycasts(PxBatchQuery* batchQuery, PxU32 nbVehicles, PxVehicleNoDrive** vehicles, PxU32 nbResults,
                                 PxRaycastQueryResult* results);
// Advances every vehicle by `timestep` from its last rays: suspension, wheel
// spin and tire forces go onto the actor as forces of the next step, and each
// wheel's results are written (disabled wheels read as in the air).
// `frictionPairs` is handed on unread: the tire function decides the friction.
void PxVehicleUpdates(PxReal timestep, const PxVec3& gravity, const void* frictionPairs, PxU32 nbVehicles,
                      PxVehicleNoDrive** vehicles, PxVehicleWheelQueryResult* results);
// The share of `totalMass` each point carries so that they balance about the
// centre of mass (points and centre in the same frame; `gravityDirection` 0,
// 1 or 2 names the up axis). Shares may come out negative.
void PxVehicleComputeSprungMasses(PxU32 nbSprungMasses, const PxVec3* sprungMassCoordinates, const PxVec3& centreOfMass,
                                  PxReal totalMass, PxU32 gravityDirection, PxReal* sprungMasses);
}
