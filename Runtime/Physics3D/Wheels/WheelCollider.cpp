/*
 * Turns a wheel component into one slot of a PhysX vehicle shared by the wheels of a Rigidbody.
 * Create finds the body and either takes over a disabled slot or has AddWheel replace the vehicle
 * with a larger one; Cleanup disables the slot and frees the vehicle when no enabled wheel is
 * left. The fields here are the stored settings, and the Write methods copy them into the slot
 * once the wheel is attached. Torques, steering and contact results live on the vehicle side, so
 * they are lost or read as zero while the wheel is detached.
 */
#include "Runtime/Physics3D/Wheels/WheelCollider.h"

#include <algorithm>
#include <cmath>

#include "Platform/PhysicsKit/PxVehicle.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Messages/EngineMessages.h"
#include "Runtime/Core/Messages/MessageHandlerTable.h"
#include "Runtime/Core/Objects/ClassRegistration.h"
#include "Runtime/Physics3D/Joints/JointTransfer.h"
#include "Runtime/Physics3D/Manager/PhysicsConversions.h"
#include "Runtime/Physics3D/Manager/PhysicsWorld.h"
#include "Runtime/Physics3D/Motion/Rigidbody.h"
#include "Runtime/Physics3D/Wheels/VehicleRegistry.h"
#include "Runtime/Scene/GameObject/GameObject.h"
#include "Runtime/Scene/Transform/Transform.h"
#include "Runtime/Serialization/Transfer/TransferFunctions.h"

namespace
{
// Floor for sizes and masses, which keeps a zero out of the vehicle's divisions.
const float kMinimumSize = 0.00001f;
const float kMinimumDampingRate = 0.001f;
// Also the size of the stack arrays in RecomputeSprungMasses, so AddWheel's limit and those arrays
// change together.
const uint32_t kMaxWheelsPerBody = 20;
const float kWheelWidth = 0.1f;
const float kMaxBrakeTorque = 1500.0f;
// In order: extremum slip and value, asymptote slip and value, stiffness.
const WheelFrictionCurve kDefaultForward = {0.4f, 1.0f, 0.8f, 0.5f, 1.0f};
const WheelFrictionCurve kDefaultSideways = {0.2f, 1.0f, 0.5f, 0.75f, 1.0f};
const JointSpring kDefaultSpring = {35000.0f, 4500.0f, 0.5f};

bool SameCurve(const WheelFrictionCurve& a, const WheelFrictionCurve& b)
{
    return a.extremumSlip == b.extremumSlip && a.extremumValue == b.extremumValue && a.asymptoteSlip == b.asymptoteSlip &&
           a.asymptoteValue == b.asymptoteValue && a.stiffness == b.stiffness;
}

float Finite(float value, float fallback) { return std::isfinite(value) ? value : fallback; }
bool IsFiniteVector(const Vector3f& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

// Values from files or scripts: no NaN or infinity reaches the vehicle.
WheelFrictionCurve FiniteCurve(const WheelFrictionCurve& curve, const WheelFrictionCurve& fallback)
{
    return {Finite(curve.extremumSlip, fallback.extremumSlip), Finite(curve.extremumValue, fallback.extremumValue),
            Finite(curve.asymptoteSlip, fallback.asymptoteSlip), Finite(curve.asymptoteValue, fallback.asymptoteValue),
            Finite(curve.stiffness, fallback.stiffness)};
}

// Matches the exact class ID, so an object of a class derived from Rigidbody would not be found.
Rigidbody* BodyOn(const Orvix::GameObject* go)
{
    return go != nullptr ? ObjectCast<Rigidbody>(go->QueryComponentExactClassID(ClassID_Rigidbody)) : nullptr;
}

void HandleWheelLayersChanged(Object* receiver, int, MessageData&) { static_cast<WheelCollider*>(receiver)->UpdateWheelLayerFilter(); }
}

// A wheel index of -1 means the wheel has no slot; Create, Cleanup and IsAttached go by it.
WheelCollider::WheelCollider(MemLabelIdentifier label)
    : Collider(label), m_Center(Vector3f::zero), m_Radius(0.5f), m_SuspensionSpring(kDefaultSpring), m_SuspensionDistance(0.3f),
      m_ForceAppPointDistance(0.0f), m_Mass(20.0f), m_WheelDampingRate(0.25f), m_AttachedBody(nullptr), m_WheelIndex(-1)
{
    // Index 0 is the forward curve and 1 the sideways one. Both sit in one array because the
    // vehicle is given a single pointer to them.
    m_Friction[0] = kDefaultForward;
    m_Friction[1] = kDefaultSideways;
}

WheelCollider::~WheelCollider() {}

template<class TransferFunction>
void WheelCollider::Transfer(TransferFunction& transfer)
{
    // Calls the component's transfer directly and steps over Collider's, which is why m_Enabled is
    // transferred by hand at the end.
    Orvix::Component::Transfer(transfer);
    TransferTransformValue(transfer, m_Center, "m_Center", kNoTransferMetaFlags);
    transfer.Transfer(m_Radius, "m_Radius", kJointFieldMetaFlag);
    transfer.Transfer(m_SuspensionSpring, "m_SuspensionSpring", kJointFieldMetaFlag);
    transfer.Transfer(m_SuspensionDistance, "m_SuspensionDistance", kJointFieldMetaFlag);
    transfer.Transfer(m_ForceAppPointDistance, "m_ForceAppPointDistance", kJointFieldMetaFlag);
    transfer.Transfer(m_Mass, "m_Mass", kJointFieldMetaFlag);
    transfer.Transfer(m_WheelDampingRate, "m_WheelDampingRate", kJointFieldMetaFlag);
    transfer.Transfer(m_Friction[0], "m_ForwardFriction");
    transfer.Transfer(m_Friction[1], "m_SidewaysFriction");
    transfer.Transfer(m_Enabled, "m_Enabled", kSceneBoolByteMetaFlags | kMetaFlagHideInEditor);
    transfer.Align();
}

IMPLEMENT_OBJECT_SERIALIZE(WheelCollider)
INSTANTIATE_OBJECT_TRANSFER(WheelCollider)

void WheelCollider::Reset()
{
    // Writes the fields directly and leaves the vehicle alone; ResetDefaults goes through the
    // setters, which also update an attached wheel.
    Collider::Reset();
    m_Center = Vector3f::zero;
    m_Radius = 0.5f;
    m_SuspensionSpring = kDefaultSpring;
    m_SuspensionDistance = 0.3f;
    m_ForceAppPointDistance = 0.0f;
    m_Mass = 20.0f;
    m_WheelDampingRate = 0.25f;
    m_Friction[0] = kDefaultForward;
    m_Friction[1] = kDefaultSideways;
}

void WheelCollider::ResetDefaults()
{
    Collider::ResetDefaults();
    SetCenter(Vector3f::zero);
    SetRadius(0.5f);
    SetSuspensionSpring(kDefaultSpring);
    SetSuspensionDistance(0.3f);
    SetForceAppPointDistance(0.0f);
    SetMass(20.0f);
    SetWheelDampingRate(0.25f);
    SetForwardFriction(kDefaultForward);
    SetSidewaysFriction(kDefaultSideways);
}

void WheelCollider::CheckConsistency()
{
    Collider::CheckConsistency();
    // Stored values may come from any file: nothing non-finite, no negative size.
    if (!IsFiniteVector(m_Center))
        m_Center = Vector3f::zero;
    m_Radius = Finite(m_Radius, 0.5f);
    m_SuspensionDistance = Finite(m_SuspensionDistance, 0.3f);
    m_ForceAppPointDistance = Finite(m_ForceAppPointDistance, 0.0f);
    // The finite test comes first so that a NaN turns into the default mass, not the minimum. A
    // stored mass of -3 becomes 0.00001.
    m_Mass = std::max(kMinimumSize, Finite(m_Mass, 20.0f));
    m_WheelDampingRate = std::max(kMinimumDampingRate, Finite(m_WheelDampingRate, 0.25f));
    m_SuspensionSpring.spring = Finite(m_SuspensionSpring.spring, kDefaultSpring.spring);
    m_SuspensionSpring.damper = Finite(m_SuspensionSpring.damper, kDefaultSpring.damper);
    // The target is a fraction of the suspension travel; outside 0 to 1, either the compression or
    // the droop would come out negative.
    m_SuspensionSpring.targetPosition = std::min(1.0f, std::max(0.0f, Finite(m_SuspensionSpring.targetPosition, 0.5f)));
    m_Friction[0] = FiniteCurve(m_Friction[0], kDefaultForward);
    m_Friction[1] = FiniteCurve(m_Friction[1], kDefaultSideways);
}

// When values are loaded over a wheel that already has a slot, they are copied to the vehicle
// here. The friction curves need no copy, because the vehicle reads them through a pointer to
// m_Friction.
void WheelCollider::OnCreatedOrLoaded(AwakeFromLoadMode mode)
{
    if (m_WheelIndex != -1)
    {
        WriteOffsets();
        WriteSuspensionTravel();
        WriteWheelData();
        if (physx::PxVehicleNoDrive* vehicle = Vehicle())
        {
            // Read, changed and written back, so the sprung mass and the travel just set by
            // WriteSuspensionTravel survive.
            physx::PxVehicleSuspensionData suspension = vehicle->mWheelsSimData.getSuspensionData(physx::PxU32(m_WheelIndex));
            suspension.mSpringStrength = m_SuspensionSpring.spring;
            suspension.mSpringDamperRate = m_SuspensionSpring.damper;
            vehicle->mWheelsSimData.setSuspensionData(physx::PxU32(m_WheelIndex), suspension);
        }
    }
    Collider::OnCreatedOrLoaded(mode);
}

// --- Attachment ------------------------------------------------------------------------------------

bool WheelCollider::IsAttached() const
{
    // The slot number is not enough: the body may have lost its actor or its vehicle while this
    // wheel still remembers the slot.
    return m_WheelIndex != -1 && m_AttachedBody != nullptr && m_AttachedBody->GetActor() != nullptr && m_AttachedBody->GetVehicle() != nullptr;
}

// The gate for vehicle access in the setters and getters: null unless the wheel is fully attached,
// so m_WheelIndex can be used as a slot when it returns a vehicle.
physx::PxVehicleNoDrive* WheelCollider::Vehicle() const { return IsAttached() ? m_AttachedBody->GetVehicle() : nullptr; }

const physx::PxWheelQueryResult* WheelCollider::QueryResult() const
{
    const physx::PxWheelQueryResult* results = IsAttached() ? m_AttachedBody->GetWheelResults() : nullptr;
    return results != nullptr ? &results[m_WheelIndex] : nullptr;
}

// Takes the body on the same object, or else the nearest one up the parent chain. The ignored body
// is skipped, and the search goes on above it.
Rigidbody* WheelCollider::FindRigidbody(const Rigidbody* ignore) const
{
    Rigidbody* own = BodyOn(GetGameObjectPtr());
    if (own != nullptr && own != ignore)
        return own;
    const Transform* transform = GetTransformPtr();
    for (const Transform* t = transform != nullptr ? transform->GetParent() : nullptr; t != nullptr; t = t->GetParent())
    {
        Rigidbody* body = BodyOn(t->GetGameObjectPtr());
        if (body != nullptr && body != ignore)
            return body;
    }
    return nullptr;
}

// Gives the wheel object's pose in the space of the body that carries it. Bodies on inactive
// objects are passed over, and a body on the wheel's own active object gives zero and identity.
void WheelCollider::GetPoseRelativeToRigidbody(Vector3f& position, Quaternionf& rotation) const
{
    position = Vector3f::zero;
    rotation = Quaternionf::identity();
    const Rigidbody* own = BodyOn(GetGameObjectPtr());
    if (own != nullptr && own->GetGameObjectPtr()->IsActiveInHierarchy())
        return;
    for (const Transform* t = GetTransformPtr(); t != nullptr; t = t->GetParent())
    {
        // Each level adds its local pose around what was gathered below it: a wheel at (1, 0, 0)
        // under an unrotated pivot at (0, 2, 0) ends at (1, 2, 0). Scale is not applied.
        position = t->GetLocalPosition() + RotateVectorByQuat(t->GetLocalRotation(), position);
        rotation = t->GetLocalRotation() * rotation;
        const Transform* parent = t->GetParent();
        const Rigidbody* body = parent != nullptr ? BodyOn(parent->GetGameObjectPtr()) : nullptr;
        if (body != nullptr && body->GetGameObjectPtr()->IsActiveInHierarchy())
            break;
    }
}

// Gives the sizes in world units for the vehicle. The Y scale is used for the three of them, so a
// wheel under a non-uniform scale stays round.
void WheelCollider::GetScaled(float& radius, float& distance, float& forcePoint) const
{
    const Transform* transform = GetTransformPtr();
    const float sy = transform != nullptr ? transform->GetWorldScaleLossy().y : 1.0f;
    // The absolute value covers mirrored objects: a radius of 0.5 under a Y scale of -2 gives 1.
    radius = std::max(kMinimumSize, std::fabs(m_Radius * sy));
    distance = std::max(kMinimumSize, std::fabs(m_SuspensionDistance * sy));
    forcePoint = std::max(kMinimumSize, std::fabs(m_ForceAppPointDistance * sy));
    // A NaN that got past the checks still never reaches the vehicle.
    radius = Finite(radius, 0.5f);
    distance = Finite(distance, 0.3f);
    forcePoint = Finite(forcePoint, kMinimumSize);
}

// Works out the wheel's resting centre and the point where its forces act, both relative to the
// body's centre of mass, as PhysX vehicles expect. The result changes when the centre of mass
// moves, even if the wheel does not.
void WheelCollider::ComputeWheelOffsets(const physx::PxVec3& travelDir, physx::PxVec3& centre, physx::PxVec3& forceApp) const
{
    float r, d, f;
    GetScaled(r, d, f);
    const float t = m_SuspensionSpring.targetPosition;
    Vector3f relPosition;
    Quaternionf relRotation;
    GetPoseRelativeToRigidbody(relPosition, relRotation);
    const Vector3f top = relPosition + RotateVectorByQuat(relRotation, m_Center);
    physx::PxTransform cmass;
    if (m_AttachedBody != nullptr && m_AttachedBody->GetActor() != nullptr)
        cmass = m_AttachedBody->GetActor()->getCMassLocalPose();
    const physx::PxVec3 c = cmass.transformInv(ToPx(top));
    // The rest position lies below the mount by the part of the travel kept for compression: a
    // distance of 0.3 with target 0.5 puts the centre 0.15 down.
    centre = c + travelDir * (d * (1.0f - t));
    // Starts at the bottom of the tire and moves up by the force distance: radius 0.5 and distance
    // 0.2 give a point 0.3 below the centre.
    forceApp = centre + travelDir * (r - f);
}

// Fills one slot from the stored settings, for a new slot as well as a reused one. The body must
// already hold the vehicle's registry index, because the ray filter below is built from it.
void WheelCollider::SetupWheel(Rigidbody& body, physx::PxVehicleNoDrive& vehicle, uint32_t slot)
{
    physx::PxVehicleWheelsSimData& sim = vehicle.mWheelsSimData;
    sim.enableWheel(slot);
    // Five substeps below a speed of 5 and one above it. This belongs to the whole vehicle, not to
    // the slot.
    sim.setSubStepCount(5.0f, 5, 1);
    m_WheelIndex = int(slot);
    float r, d, f;
    GetScaled(r, d, f);
    const float t = m_SuspensionSpring.targetPosition;

    physx::PxVehicleSuspensionData suspension;
    suspension.mSpringStrength = m_SuspensionSpring.spring;
    suspension.mSpringDamperRate = m_SuspensionSpring.damper;
    // Compression and droop split the travel between them: distance 0.4 with target 0.25 gives 0.3
    // and 0.1.
    suspension.mMaxCompression = d * (1.0f - t);
    suspension.mMaxDroop = d * t;
    // A starting value; RecomputeSprungMasses below replaces it with this wheel's share.
    suspension.mSprungMass = body.GetMass();
    sim.setSuspensionData(slot, suspension);

    physx::PxVehicleWheelData wheel;
    wheel.mRadius = r;
    wheel.mWidth = kWheelWidth;
    wheel.mMass = std::max(kMinimumSize, m_Mass);
    // Moment of inertia of a solid cylinder about its axle: mass 20 and radius 0.5 give 2.5.
    wheel.mMOI = 0.5f * wheel.mMass * r * r;
    // The stored rate: a wheel set up again keeps its damping.
    wheel.mDampingRate = m_WheelDampingRate;
    wheel.mMaxBrakeTorque = kMaxBrakeTorque;
    sim.setWheelData(slot, wheel);
    sim.setTireData(slot, physx::PxVehicleTireData());

    const physx::PxVec3 travelDir(0.0f, -1.0f, 0.0f);
    sim.setSuspTravelDirection(slot, travelDir);
    physx::PxVec3 centre, forceApp;
    ComputeWheelOffsets(travelDir, centre, forceApp);
    sim.setWheelCentreOffset(slot, centre);
    sim.setSuspForceAppPointOffset(slot, forceApp);
    sim.setTireForceAppPointOffset(slot, forceApp);

    // RecomputeSprungMasses finds the component of a slot through this pointer, so it is set
    // before that call and cleared in Cleanup.
    vehicle.mWheelsDynData.setUserData(slot, this);
    // No shape is mapped to the wheel, so PhysX has none to move along with it.
    sim.setWheelShapeMapping(slot, -1);
    const Orvix::GameObject* go = GetGameObjectPtr();
    physx::PxFilterData filter;
    WriteFilterIdentity(filter.word1, filter.word3);
    filter.word0 = go != nullptr ? uint32_t(go->GetLayer()) : 0u;
    // The same tag that the registry writes: index 0 gives 0x00010000, so the ray skips the car's
    // own shapes.
    filter.word2 = uint32_t(body.GetVehicleIndex() + 1) << 16;
    sim.setSceneQueryFilterData(slot, filter);
    RecomputeSprungMasses(body, vehicle, body.GetMass());
    // Hands over a pointer, not a copy. Later curve changes take effect without another write, and
    // m_Friction must stay in place while the slot is in use.
    vehicle.mWheelsDynData.setTireForceShaderData(slot, m_Friction);
}

// A PhysX vehicle has a fixed number of wheels, so this allocates one with an extra slot, carries
// the old wheels over under their slot numbers, and frees the old vehicle last. Existing wheels
// keep their m_WheelIndex because the new slot goes at the end.
void WheelCollider::AddWheel(Rigidbody& body)
{
    physx::PxVehicleNoDrive* old = body.GetVehicle();
    const uint32_t n = old != nullptr ? old->mWheelsSimData.getNbWheels() : 0;
    if (n >= kMaxWheelsPerBody)
    {
        ErrorStringWithContext("Could not create wheel collider.  Maximum number of wheels per actor is 20.", GetInstanceID());
        m_AttachedBody = nullptr;
        return;
    }
    physx::PxVehicleNoDrive* vehicle = physx::PxVehicleNoDrive::allocate(n + 1);
    if (vehicle == nullptr)
        return;
    physx::PxWheelQueryResult* results = new physx::PxWheelQueryResult[n + 1];
    physx::PxWheelQueryResult* oldResults = body.GetWheelResults();
    // Carries the last contacts over, so the other wheels still report their ground until the next
    // vehicle update.
    for (uint32_t w = 0; w < n && oldResults != nullptr; ++w)
        results[w] = oldResults[w];
    // Saved because the body's index is overwritten below, while the old vehicle still has to be
    // unregistered by its own.
    const int oldIndex = body.GetVehicleIndex();
    body.SetVehicle(vehicle, results);
    delete[] oldResults;
    body.SetVehicleIndex(int(RegisterVehicle(*vehicle, results, n + 1)));
    m_WheelIndex = int(n);

    physx::PxVehicleWheelsSimData& sim = vehicle->mWheelsSimData;
    sim.setMinLongSlipDenominator(4.0f);
    if (old != nullptr)
    {
        sim.setTireLoadFilterData(old->mWheelsSimData.getTireLoadFilterData());
        for (uint32_t w = 0; w < n; ++w)
        {
            sim.copy(old->mWheelsSimData, w, w);
            vehicle->mWheelsDynData.setUserData(w, old->mWheelsDynData.getUserData(w));
            physx::PxFilterData filter = old->mWheelsSimData.getSceneQueryFilterData(w);
            // The copied filter holds the old vehicle's tag; the high half is replaced and the low
            // 16 bits are kept.
            filter.word2 = (filter.word2 & 0xFFFFu) | (uint32_t(body.GetVehicleIndex() + 1) << 16);
            sim.setSceneQueryFilterData(w, filter);
        }
    }
    SetupWheel(body, *vehicle, n);
    vehicle->setup(GetPhysicsSDK(), body.GetActor(), sim);
    vehicle->setToRestState();
    // Done after setToRestState, which clears the wheels' motion; copied earlier, the spin of the
    // existing wheels would be lost.
    for (uint32_t w = 0; w < n && old != nullptr; ++w)
    {
        vehicle->mWheelsDynData.setWheelRotationSpeed(w, old->mWheelsDynData.getWheelRotationSpeed(w));
        vehicle->mWheelsDynData.setWheelRotationAngle(w, old->mWheelsDynData.getWheelRotationAngle(w));
        vehicle->mWheelsDynData.setTireForceShaderData(w, old->mWheelsDynData.getTireForceShaderData(w));
    }
    vehicle->mWheelsDynData.setTireForceShaderData(n, m_Friction);
    vehicle->mWheelsDynData.setTireForceShaderFunction(&WheelTireForce);
    if (old != nullptr)
    {
        // Usually moves a vehicle into the gap, often this new one: with five vehicles and the old
        // one at 2, the new one is registered at 5 and then moves to 2. The registry updates the
        // body's index through the actor, so setup must have run before. The free comes after, as
        // unregistering reads the old wheel count.
        UnregisterVehicle(*old, uint32_t(oldIndex));
        old->free();
    }
}

void WheelCollider::Create(const Rigidbody* ignore)
{
    // A wheel that still has a slot gives it up first, otherwise it would end up holding two.
    if (m_WheelIndex != -1)
        Cleanup();
    Rigidbody* body = FindRigidbody(ignore);
    if (body == nullptr)
    {
        ErrorStringWithContext("WheelCollider requires an attached Rigidbody to function.", GetInstanceID());
        return;
    }
    // The wheel may be created before its body, so the body is asked to make its actor now.
    body->Create(true);
    m_AttachedBody = body;
    if (body->GetActor() == nullptr)
    {
        ErrorStringWithContext("Could not create actor. Maybe you are using too many colliders or rigidbodies in your scene?",
                               GetInstanceID());
        return;
    }
    physx::PxVehicleNoDrive* vehicle = body->GetVehicle();
    if (vehicle != nullptr)
    {
        const physx::PxU32 count = vehicle->mWheelsSimData.getNbWheels();
        // A slot left by a removed wheel is used again, which avoids rebuilding the vehicle and
        // leaves the other wheels untouched.
        for (physx::PxU32 slot = 0; slot < count; ++slot)
        {
            if (vehicle->mWheelsSimData.getIsWheelDisabled(slot))
            {
                SetupWheel(*body, *vehicle, slot);
                return;
            }
        }
    }
    AddWheel(*body);
}

// Disables the slot but keeps it in the vehicle, since removing it would shift the slot numbers
// that the other wheels remember. The last enabled wheel to leave takes the vehicle and its
// results array along.
void WheelCollider::Cleanup()
{
    if (m_WheelIndex == -1)
        return;
    Rigidbody* body = m_AttachedBody;
    if (physx::PxVehicleNoDrive* vehicle = body != nullptr ? body->GetVehicle() : nullptr)
    {
        const physx::PxU32 slot = physx::PxU32(m_WheelIndex);
        vehicle->mWheelsDynData.setUserData(slot, nullptr);
        vehicle->mWheelsSimData.disableWheel(slot);
        bool anyEnabled = false;
        for (physx::PxU32 w = 0; w < vehicle->mWheelsSimData.getNbWheels(); ++w)
            anyEnabled = anyEnabled || !vehicle->mWheelsSimData.getIsWheelDisabled(w);
        if (!anyEnabled)
        {
            // Unregistered while the vehicle and the results are still alive, so the registry is
            // not left with pointers to freed memory.
            UnregisterVehicle(*vehicle, uint32_t(body->GetVehicleIndex()));
            vehicle->free();
            // The results go with their vehicle.
            delete[] body->GetWheelResults();
            body->SetVehicle(nullptr, nullptr);
            body->SetVehicleIndex(-1);
        }
    }
    m_AttachedBody = nullptr;
    m_WheelIndex = -1;
}

// Returns null even after attaching the wheel, because a wheel is a vehicle slot and has no PhysX
// shape to hand out.
physx::PxShape* WheelCollider::CreateIfNeeded()
{
    if (m_WheelIndex == -1 && IsActiveAndEnabled())
        Create(nullptr);
    return nullptr;
}

// Shares the body's mass among the enabled wheels by where they stand around the centre of mass.
// It also refreshes their offsets first, since a new centre of mass shifts them too.
void WheelCollider::RecomputeSprungMasses(Rigidbody&, physx::PxVehicleNoDrive& vehicle, float mass)
{
    physx::PxVehicleWheelsSimData& sim = vehicle.mWheelsSimData;
    physx::PxVec3 centres[kMaxWheelsPerBody];
    physx::PxU32 slots[kMaxWheelsPerBody];
    physx::PxU32 count = 0;
    for (physx::PxU32 w = 0; w < sim.getNbWheels() && count < kMaxWheelsPerBody; ++w)
    {
        if (sim.getIsWheelDisabled(w))
            continue;
        const WheelCollider* wheel = static_cast<const WheelCollider*>(vehicle.mWheelsDynData.getUserData(w));
        if (wheel != nullptr)
        {
            physx::PxVec3 centre, forceApp;
            wheel->ComputeWheelOffsets(sim.getSuspTravelDirection(w), centre, forceApp);
            sim.setWheelCentreOffset(w, centre);
            sim.setTireForceAppPointOffset(w, forceApp);
            sim.setSuspForceAppPointOffset(w, forceApp);
        }
        centres[count] = sim.getWheelCentreOffset(w);
        // Enabled wheels are packed together and their slot is remembered: with slot 1 of three
        // disabled, slots holds 0 and 2.
        slots[count++] = w;
    }
    if (count == 0)
        return;
    float shares[kMaxWheelsPerBody];
    // The centres are already relative to the centre of mass, so that point is zero; the 1 selects
    // Y as the gravity axis.
    physx::PxVehicleComputeSprungMasses(count, centres, physx::PxVec3(0.0f), mass, 1, shares);
    bool negative = false;
    for (physx::PxU32 i = 0; i < count; ++i)
        negative = negative || shares[i] < 0.0f || !std::isfinite(shares[i]);
    for (physx::PxU32 i = 0; i < count; ++i)
    {
        physx::PxVehicleSuspensionData suspension = sim.getSuspensionData(slots[i]);
        // A wheel layout that does not surround the centre of mass can yield negative shares. One
        // bad share then discards the whole result for an even split: 1000 over 4 wheels is 250
        // each.
        suspension.mSprungMass = std::max(kMinimumSize, negative ? mass / float(count) : shares[i]);
        sim.setSuspensionData(slots[i], suspension);
    }
}

void WheelCollider::WriteOffsets()
{
    physx::PxVehicleNoDrive* vehicle = Vehicle();
    if (vehicle == nullptr)
        return;
    physx::PxVehicleWheelsSimData& sim = vehicle->mWheelsSimData;
    const physx::PxU32 slot = physx::PxU32(m_WheelIndex);
    physx::PxVec3 centre, forceApp;
    ComputeWheelOffsets(sim.getSuspTravelDirection(slot), centre, forceApp);
    sim.setWheelCentreOffset(slot, centre);
    sim.setTireForceAppPointOffset(slot, forceApp);
    sim.setSuspForceAppPointOffset(slot, forceApp);
}

void WheelCollider::WriteSuspensionTravel()
{
    physx::PxVehicleNoDrive* vehicle = Vehicle();
    if (vehicle == nullptr)
        return;
    float r, d, f;
    GetScaled(r, d, f);
    const float t = m_SuspensionSpring.targetPosition;
    // The current data is read first so that the spring values and the sprung mass are kept.
    physx::PxVehicleSuspensionData suspension = vehicle->mWheelsSimData.getSuspensionData(physx::PxU32(m_WheelIndex));
    suspension.mMaxCompression = d * (1.0f - t);
    suspension.mMaxDroop = d * t;
    vehicle->mWheelsSimData.setSuspensionData(physx::PxU32(m_WheelIndex), suspension);
}

void WheelCollider::WriteWheelData()
{
    physx::PxVehicleNoDrive* vehicle = Vehicle();
    if (vehicle == nullptr)
        return;
    float r, d, f;
    GetScaled(r, d, f);
    physx::PxVehicleWheelData wheel = vehicle->mWheelsSimData.getWheelData(physx::PxU32(m_WheelIndex));
    wheel.mRadius = r;
    wheel.mMass = std::max(kMinimumSize, m_Mass);
    // The inertia depends on both mass and radius, so it is worked out again whichever of them
    // changed.
    wheel.mMOI = 0.5f * wheel.mMass * r * r;
    wheel.mDampingRate = m_WheelDampingRate;
    vehicle->mWheelsSimData.setWheelData(physx::PxU32(m_WheelIndex), wheel);
}

// A sleeping body would not react to a changed setting or torque until something else woke it.
void WheelCollider::WakeBody()
{
    if (IsAttached())
        m_AttachedBody->GetActor()->wakeUp();
}

void WheelCollider::TransformChanged(int mask)
{
    // With this bit set, the sole question is whether the wheel now belongs to a different body.
    // If it does, the wheel is created again there; if not, nothing is rewritten.
    if (mask & 0x20)
    {
        if (FindRigidbody(nullptr) != m_AttachedBody)
            RecreateIfActive(nullptr);
        return;
    }
    physx::PxVehicleNoDrive* vehicle = Vehicle();
    if (vehicle == nullptr)
        return;
    WriteOffsets();
    // Moving one wheel changes the load on the others, so the shares of the whole vehicle are
    // computed again.
    RecomputeSprungMasses(*m_AttachedBody, *vehicle, m_AttachedBody->GetMass());
    // Radius, travel and inertia depend on the scaled sizes and are rewritten for this bit alone;
    // a plain move leaves them as they are.
    if (mask & 8)
    {
        WriteWheelData();
        WriteSuspensionTravel();
    }
    WakeBody();
}

void WheelCollider::UpdateWheelLayerFilter()
{
    physx::PxVehicleNoDrive* vehicle = Vehicle();
    const Orvix::GameObject* go = GetGameObjectPtr();
    if (vehicle == nullptr || go == nullptr)
        return;
    physx::PxFilterData filter = vehicle->mWheelsSimData.getSceneQueryFilterData(physx::PxU32(m_WheelIndex));
    // Replaces the layer word alone; the identity words and the vehicle tag stay. The suspension
    // pre-filter reads this layer for the layer matrix test.
    filter.word0 = uint32_t(go->GetLayer());
    vehicle->mWheelsSimData.setSceneQueryFilterData(physx::PxU32(m_WheelIndex), filter);
}

// --- Settings ------------------------------------------------------------------------------------------

void WheelCollider::SetCenter(const Vector3f& center)
{
    if (!IsFiniteVector(center) || center == m_Center)
        return;
    m_Center = center;
    if (IsAttached())
        TransformChanged(3);
}

void WheelCollider::SetRadius(float radius)
{
    if (!std::isfinite(radius) || radius == m_Radius)
        return;
    m_Radius = radius;
    if (!IsAttached())
        return;
    // The force point hangs below the centre by the radius, so the offsets change along with the
    // wheel data.
    WriteOffsets();
    WriteWheelData();
    WakeBody();
}

void WheelCollider::SetSuspensionSpring(const JointSpring& spring)
{
    // One value that is not finite rejects the whole spring, and the stored one stays.
    if (!std::isfinite(spring.spring) || !std::isfinite(spring.damper) || !std::isfinite(spring.targetPosition))
        return;
    if (spring.spring == m_SuspensionSpring.spring && spring.damper == m_SuspensionSpring.damper &&
        spring.targetPosition == m_SuspensionSpring.targetPosition)
        return;
    m_SuspensionSpring = spring;
    physx::PxVehicleNoDrive* vehicle = Vehicle();
    if (vehicle == nullptr)
        return;
    WriteOffsets();
    WriteSuspensionTravel();
    // Read after WriteSuspensionTravel; a copy taken before it would put the old travel back.
    physx::PxVehicleSuspensionData suspension = vehicle->mWheelsSimData.getSuspensionData(physx::PxU32(m_WheelIndex));
    suspension.mSpringStrength = spring.spring;
    suspension.mSpringDamperRate = spring.damper;
    vehicle->mWheelsSimData.setSuspensionData(physx::PxU32(m_WheelIndex), suspension);
    WakeBody();
}

void WheelCollider::SetSuspensionDistance(float distance)
{
    if (!std::isfinite(distance) || distance == m_SuspensionDistance)
        return;
    m_SuspensionDistance = distance;
    if (!IsAttached())
        return;
    WriteOffsets();
    WriteSuspensionTravel();
    WakeBody();
}

void WheelCollider::SetForceAppPointDistance(float distance)
{
    if (!std::isfinite(distance) || distance == m_ForceAppPointDistance)
        return;
    m_ForceAppPointDistance = distance;
    if (!IsAttached())
        return;
    WriteOffsets();
    WakeBody();
}

void WheelCollider::SetMass(float mass)
{
    if (!std::isfinite(mass))
        return;
    // Clamped before the comparison, so setting a negative mass twice changes nothing the second
    // time and does not wake the body.
    mass = std::max(kMinimumSize, mass);
    if (mass == m_Mass)
        return;
    m_Mass = mass;
    if (!IsAttached())
        return;
    WriteWheelData();
    WakeBody();
}

void WheelCollider::SetWheelDampingRate(float rate)
{
    if (!std::isfinite(rate))
        return;
    rate = std::max(kMinimumDampingRate, rate);
    if (rate == m_WheelDampingRate)
        return;
    m_WheelDampingRate = rate;
    if (!IsAttached())
        return;
    WriteWheelData();
    WakeBody();
}

void WheelCollider::SetForwardFriction(const WheelFrictionCurve& curve)
{
    // A part of the curve that is not finite keeps its current value, while the other parts are
    // taken over. No write to the vehicle follows, as its tire data points at m_Friction.
    const WheelFrictionCurve value = FiniteCurve(curve, m_Friction[0]);
    if (SameCurve(value, m_Friction[0]))
        return;
    m_Friction[0] = value;
    WakeBody();
}

void WheelCollider::SetSidewaysFriction(const WheelFrictionCurve& curve)
{
    const WheelFrictionCurve value = FiniteCurve(curve, m_Friction[1]);
    if (SameCurve(value, m_Friction[1]))
        return;
    m_Friction[1] = value;
    WakeBody();
}

// --- Vehicle-side values -----------------------------------------------------------------------------

void WheelCollider::SetMotorTorque(float torque)
{
    if (physx::PxVehicleNoDrive* vehicle = Vehicle())
    {
        vehicle->setDriveTorque(physx::PxU32(m_WheelIndex), Finite(torque, 0.0f));
        WakeBody();
    }
}

float WheelCollider::GetMotorTorque() const
{
    const physx::PxVehicleNoDrive* vehicle = Vehicle();
    return vehicle != nullptr ? vehicle->getDriveTorque(physx::PxU32(m_WheelIndex)) : 0.0f;
}

void WheelCollider::SetBrakeTorque(float torque)
{
    if (physx::PxVehicleNoDrive* vehicle = Vehicle())
    {
        vehicle->setBrakeTorque(physx::PxU32(m_WheelIndex), Finite(torque, 0.0f));
        WakeBody();
    }
}

float WheelCollider::GetBrakeTorque() const
{
    const physx::PxVehicleNoDrive* vehicle = Vehicle();
    return vehicle != nullptr ? vehicle->getBrakeTorque(physx::PxU32(m_WheelIndex)) : 0.0f;
}

void WheelCollider::SetSteerAngle(float degrees)
{
    if (physx::PxVehicleNoDrive* vehicle = Vehicle())
    {
        // Degrees to radians, the unit the vehicle keeps: 90 becomes about 1.571. GetSteerAngle
        // converts back.
        vehicle->setSteerAngle(physx::PxU32(m_WheelIndex), Finite(degrees, 0.0f) / 360.0f * 2.0f * physx::PxPi);
        WakeBody();
    }
}

float WheelCollider::GetSteerAngle() const
{
    const physx::PxVehicleNoDrive* vehicle = Vehicle();
    return vehicle != nullptr ? vehicle->getSteerAngle(physx::PxU32(m_WheelIndex)) * 0.5f / physx::PxPi * 360.0f : 0.0f;
}

bool WheelCollider::IsGrounded() const
{
    const physx::PxWheelQueryResult* result = QueryResult();
    // Reflects the last vehicle update, not the present position; a detached wheel counts as not
    // grounded.
    return result != nullptr && !result->isInAir;
}

// Copies the contact of the last vehicle update. With no contact shape it returns false and leaves
// hit as it was.
bool WheelCollider::GetGroundHit(WheelGroundHit& hit) const
{
    const physx::PxWheelQueryResult* result = QueryResult();
    if (result == nullptr || result->tireContactShape == nullptr)
        return false;
    hit.point = FromPx(result->tireContactPoint);
    hit.normal = FromPx(result->tireContactNormal);
    hit.forwardDir = FromPx(result->tireLongitudinalDir);
    hit.sidewaysDir = FromPx(result->tireLateralDir);
    hit.force = result->suspSpringForce;
    hit.forwardSlip = result->longitudinalSlip;
    hit.sidewaysSlip = result->lateralSlip;
    hit.collider = ColliderOfShape(result->tireContactShape);
    return true;
}

// Builds the wheel's pose in the body's space from suspension, steering and spin, then takes it to
// the world through the body's transform. Without a body the outputs are left unchanged; with a
// body but no attachment they are the body's own pose.
void WheelCollider::GetWorldPose(Vector3f& position, Quaternionf& rotation) const
{
    Vector3f localPosition = Vector3f::zero;
    Quaternionf localRotation = Quaternionf::identity();
    if (const physx::PxVehicleNoDrive* vehicle = Vehicle())
    {
        const physx::PxU32 slot = physx::PxU32(m_WheelIndex);
        const physx::PxWheelQueryResult* result = QueryResult();
        const physx::PxVec3 c = vehicle->mWheelsSimData.getWheelCentreOffset(slot);
        const physx::PxVec3 dir = vehicle->mWheelsSimData.getSuspTravelDirection(slot);
        const float jounce = result != nullptr ? result->suspJounce : 0.0f;
        const float steer = result != nullptr ? result->steerAngle : 0.0f;
        const physx::PxQuat qSteer(steer, physx::PxVec3(0.0f, 1.0f, 0.0f));
        // The axle turns with the steering, so the spin is about the steered axle and not the
        // body's X axis.
        const physx::PxVec3 axle = qSteer.rotate(physx::PxVec3(1.0f, 0.0f, 0.0f));
        const physx::PxQuat qSpin(vehicle->mWheelsDynData.getWheelRotationAngle(slot), axle);
        const physx::PxTransform cm = m_AttachedBody->GetActor()->getCMassLocalPose();
        // The travel direction points down, so subtracting raises the wheel as the spring
        // compresses: a jounce of 0.1 lifts it by 0.1. The offset is relative to the centre of
        // mass, and cm brings it into the actor's space.
        localPosition = FromPx(cm.transform(c - dir * jounce));
        localRotation = FromPx(cm.q * qSpin * qSteer);
    }
    const Rigidbody* body = GetRigidbody();
    const Transform* transform = body != nullptr ? body->GetTransformPtr() : nullptr;
    if (transform == nullptr)
        return;
    position = transform->TransformPoint(localPosition);
    rotation = transform->GetRotation() * localRotation;
}

float WheelCollider::GetRpm() const
{
    const physx::PxVehicleNoDrive* vehicle = Vehicle();
    if (vehicle == nullptr)
        return 0.0f;
    const double speed = vehicle->mWheelsDynData.getWheelRotationSpeed(physx::PxU32(m_WheelIndex));
    // Radians per second to turns per minute: 10 gives about 95.5.
    return float(speed / (2.0 * 3.14159265358979323846) * 60.0);
}

float WheelCollider::GetSprungMass() const
{
    const physx::PxVehicleNoDrive* vehicle = Vehicle();
    return vehicle != nullptr ? vehicle->mWheelsSimData.getSuspensionData(physx::PxU32(m_WheelIndex)).mSprungMass : 0.0f;
}

void WheelCollider::ConfigureVehicleSubsteps(float speedThreshold, int stepsBelowThreshold, int stepsAboveThreshold)
{
    physx::PxVehicleNoDrive* vehicle = Vehicle();
    if (vehicle == nullptr)
        return;
    // Checked while still signed, as a negative step count would turn into a huge unsigned one.
    // The setting applies to the whole vehicle, so it affects the body's other wheels too.
    if (speedThreshold > 0.0f && stepsBelowThreshold >= 1 && stepsAboveThreshold >= 1)
        vehicle->mWheelsSimData.setSubStepCount(speedThreshold, physx::PxU32(stepsBelowThreshold), physx::PxU32(stepsAboveThreshold));
    else
        ErrorStringWithContext("Invalid configuration of vehicle substeps.", GetInstanceID());
}

namespace
{
Object* WheelColliderFactory(MemLabelIdentifier label, ObjectCreationMode) { return NewObjectWithLabel<WheelCollider>(label); }
}

void RegisterClass_WheelCollider()
{
    // The parent class has to be registered before a class that names it.
    if (Object::GetClassRecord(ClassID_Collider) == nullptr)
        RegisterClassByID(ClassID_Collider);
    Object::RegisterClass(ClassID_WheelCollider, ClassID_Collider, "WheelCollider", sizeof(WheelCollider), &WheelColliderFactory, false,
                          true);
}

void InitializeClass_WheelCollider()
{
    // Keeps the layer in the suspension ray's filter current when the object's layer changes; the
    // message carries no parameter, so the handler reads the layer from the object.
    RegisterMessageHandler(ClassID_WheelCollider, kOnLayersChanged, &HandleWheelLayersChanged, kMessageParameterNone);
}
