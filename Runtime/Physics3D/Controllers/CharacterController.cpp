/*
 * Moves an upright capsule through the scene with a PhysX character controller and copies the
 * result into the transform. Move is the hub: SimpleMove and ApplyRootMotion add gravity to
 * m_FallSpeed and pass a displacement to it. During the sweep ControllerContactFilter picks what
 * blocks and ControllerHitReport queues hits, which are sent as messages once the sweep is over.
 * The controllers belong to one shared manager, and a generation counter tells components when
 * that manager, and with it their controller, is gone. Size changes adjust the live controller; a
 * new centre or slope limit recreates it.
 */
#include "Runtime/Physics3D/Controllers/CharacterController.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "Platform/PhysicsKit/PxCharacter.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Messages/AnimatorMoveRecord.h"
#include "Runtime/Core/Messages/EngineMessages.h"
#include "Runtime/Core/Messages/MessageHandlerTable.h"
#include "Runtime/Core/Objects/ClassRegistration.h"
#include "Runtime/Core/Services/RendererServices.h"
#include "Runtime/Physics3D/Colliders/ColliderHandles.h"
#include "Runtime/Physics3D/Manager/PhysicsManager.h"
#include "Runtime/Physics3D/Manager/PhysicsWorld.h"
#include "Runtime/Physics3D/Reports/PhysicsFiltering.h"
#include "Runtime/Scene/GameObject/ComponentTransfer.h"
#include "Runtime/Scene/GameObject/GameObject.h"
#include "Runtime/Scene/Managers/TimeManager.h"
#include "Runtime/Scene/Transform/Transform.h"
#include "Runtime/Serialization/Transfer/TransferFunctions.h"

// Which shapes block a move: not the mover's own, not what the layer matrix
// or an ignore pair rules out, never a collider on the mover's game object or below it.
class ControllerContactFilter : public physx::PxQueryFilterCallback
{
public:
    physx::PxQueryHitType::Enum preFilter(const physx::PxFilterData& filterData, const physx::PxShape* shape, const physx::PxRigidActor*,
                                          physx::PxHitFlags&) override;
    physx::PxQueryHitType::Enum postFilter(const physx::PxFilterData&, const physx::PxQueryHit&) override
    {
        return physx::PxQueryHitType::eBLOCK;
    }

    // Set at the end of Create and cleared by ReleaseController, since the shape dies with its
    // controller.
    const physx::PxShape* ownShape = nullptr;
};

namespace
{
const float kMinimumCapsuleSize = 0.00001f;
const uint32_t kCollisionBelow = 4u;

bool LayersOrPairIgnored(const physx::PxFilterData& a, const physx::PxFilterData& b)
{
    const PhysicsManager* manager = GetPhysicsManagerPtr();
    if (manager != nullptr && manager->GetIgnoreLayerCollision(int(a.word0 & kFilterLayerMask), int(b.word0 & kFilterLayerMask)))
        return true;
    return IsCollisionIgnored(a, b);
}

// Whether two controllers block each other: the layer matrix, then the ignore pairs of their shapes.
class ControllerFilterCallback : public physx::PxControllerFilterCallback
{
public:
    bool filter(const physx::PxController& a, const physx::PxController& b) override
    {
        const CharacterController* ca = static_cast<const CharacterController*>(a.userData);
        const CharacterController* cb = static_cast<const CharacterController*>(b.userData);
        const physx::PxShape* sa = ca != nullptr ? ca->GetShape() : nullptr;
        const physx::PxShape* sb = cb != nullptr ? cb->GetShape() : nullptr;
        // With a shape missing there is no filter data to compare, so the two controllers block
        // each other.
        if (sa == nullptr || sb == nullptr)
            return true;
        return !LayersOrPairIgnored(sa->getQueryFilterData(), sb->getQueryFilterData());
    }
};

// Queues what moves touch, only for movers whose game object listens.
class ControllerHitReport : public physx::PxUserControllerHitReport
{
public:
    void onShapeHit(const physx::PxControllerShapeHit& hit) override { Record(hit, ColliderOfShape(hit.shape)); }
    void onControllersHit(const physx::PxControllersHit& hit) override
    {
        // Create stores a CharacterController pointer in userData, so the void pointer is cast
        // back to that type before it converts to Collider.
        Record(hit, hit.other != nullptr ? static_cast<CharacterController*>(hit.other->userData) : nullptr);
    }

    std::vector<ControllerHitRecord> pending;

private:
    void Record(const physx::PxControllerHit& hit, Collider* collider)
    {
        const CharacterController* mover = hit.controller != nullptr ? static_cast<CharacterController*>(hit.controller->userData) : nullptr;
        const Orvix::GameObject* go = mover != nullptr ? mover->GetGameObjectPtr() : nullptr;
        if (go == nullptr || collider == nullptr || !go->WillHandleMessage(kOnControllerColliderHit))
            return;
        ControllerHitRecord record;
        record.collider = collider;
        record.point = Vector3f(float(hit.worldPos.x), float(hit.worldPos.y), float(hit.worldPos.z));
        record.normal = Vector3f(hit.worldNormal.x, hit.worldNormal.y, hit.worldNormal.z);
        record.moveDirection = Vector3f(hit.dir.x, hit.dir.y, hit.dir.z);
        record.moveLength = hit.length;
        pending.push_back(record);
    }
};

physx::PxControllerManager* s_ControllerManager = nullptr;
// Raised on both creation and release of the manager; a component whose copy differs holds a
// dangling m_Controller. Just equality matters, not the value.
uint32_t s_ControllerGeneration = 0;
ControllerFilterCallback s_ControllerFilter;
ControllerHitReport s_HitReport;
// On while a controller writes its own move back into its transform.
bool s_WritingBack = false;

// Sends the queued hits to the mover's game object; false when a handler released the mover's controller.
bool DispatchControllerHits(CharacterController& mover)
{
    if (s_HitReport.pending.empty())
        return true;
    // A handler could destroy colliders still named in the queue, so immediate destruction is off
    // during the loop. The earlier setting is kept and put back, which lets a Move inside a
    // handler nest.
    const bool wasDisallowed = GetDestroyImmediateDisallowed();
    SetDestroyImmediateDisallowed(true);
    // Taken over, so a move started by a handler records into a fresh list.
    std::vector<ControllerHitRecord> hits;
    hits.swap(s_HitReport.pending);
    bool alive = true;
    for (const ControllerHitRecord& hit : hits)
    {
        MessageData data;
        data.type = kMessageParameterManagedObject;
        data.value.record = const_cast<ControllerHitRecord*>(&hit);
        ControllerHitObjectBuilder builder = GetControllerHitObjectBuilderHook().Get();
        data.scriptingObject = builder != nullptr ? builder(mover, hit) : nullptr;
        mover.SendMessageAny(kOnControllerColliderHit, data);
        // The rest of the hits are dropped once the controller is gone, and Move is told to stop.
        if (mover.GetController() == nullptr)
        {
            alive = false;
            break;
        }
    }
    SetDestroyImmediateDisallowed(wasDisallowed);
    return alive;
}

void HandleRootMotion(Object* receiver, int, MessageData& data)
{
    if (data.type == kMessageParameterAnimatorMove && data.GetRecord() != nullptr)
        static_cast<CharacterController*>(receiver)->ApplyRootMotion(*static_cast<AnimatorMoveRecord*>(data.GetRecord()));
}

float CurrentDeltaTime()
{
    const TimeManager* time = GetTimeManagerPtr();
    return time != nullptr ? time->GetDeltaTime() : 0.0f;
}

float GravityY()
{
    const PhysicsManager* manager = GetPhysicsManagerPtr();
    return manager != nullptr ? manager->GetGravity().y : 0.0f;
}

}

physx::PxQueryHitType::Enum ControllerContactFilter::preFilter(const physx::PxFilterData& filterData, const physx::PxShape* shape,
                                                               const physx::PxRigidActor*, physx::PxHitFlags&)
{
    // The sweep starts inside the mover's own capsule, which would otherwise block it at once.
    if (shape == ownShape)
        return physx::PxQueryHitType::eNONE;
    if (shape == nullptr)
        return physx::PxQueryHitType::eBLOCK;
    const physx::PxFilterData shapeData = shape->getQueryFilterData();
    if (LayersOrPairIgnored(filterData, shapeData))
        return physx::PxQueryHitType::eNONE;
    const Collider* mover = ownShape != nullptr ? ColliderOfShape(ownShape) : nullptr;
    const Collider* touched = ColliderFromFilterWord(shapeData.word1);
    const Transform* moverTransform = mover != nullptr ? mover->GetTransformPtr() : nullptr;
    // Climbs from the touched collider's transform to the root. A collider on the mover or on its
    // child or grandchild meets moverTransform and is passed through; one on the mover's parent
    // does not and blocks. If either collider is unknown the loop does not run, and the shape
    // blocks.
    for (const Transform* t = touched != nullptr ? touched->GetTransformPtr() : nullptr; t != nullptr && moverTransform != nullptr;
         t = t->GetParent())
        if (t == moverTransform)
            return physx::PxQueryHitType::eNONE;
    return physx::PxQueryHitType::eBLOCK;
}

ORVIX_DEFINE_HOOK_SLOT(ControllerHitObjectBuilder, ControllerHitObjectBuilder)

void CreateControllerManager()
{
    // The old manager must go first, as its pointer is about to be overwritten. With no scene the
    // manager stays null and CharacterController::Create reports an error.
    ReleaseControllerManager();
    if (physx::PxScene* scene = GetPhysicsScene())
    {
        s_ControllerManager = physx::PxCreateControllerManager(*scene);
        ++s_ControllerGeneration;
    }
}

void ReleaseControllerManager()
{
    if (s_ControllerManager == nullptr)
        return;
    // PhysX releases the manager's controllers along with it, so the components must not release
    // theirs afterwards; LiveController sees to that.
    s_ControllerManager->release();
    s_ControllerManager = nullptr;
    // Components still pointing at controllers of this manager see them as gone.
    ++s_ControllerGeneration;
}

// Sizes start at zero and come from Reset or loaded data. The contact filter is owned here and
// lives as long as the component, as Move hands out its address.
CharacterController::CharacterController(MemLabelIdentifier label)
    : Collider(label), m_Controller(nullptr), m_ContactFilter(new ControllerContactFilter()), m_ControllerGeneration(0), m_MinMoveDistance(0.0f), m_SkinWidth(0.0f), m_SlopeLimit(0.0f),
      m_StepOffset(0.0f), m_Height(0.0f), m_Radius(0.0f), m_Center(Vector3f::zero), m_DetectCollisions(true), m_FallSpeed(0.0f),
      m_Velocity(Vector3f::zero), m_GroundVelocity(Vector3f::zero), m_CollisionFlags(0), m_LastMoveTime(0.0)
{
}

CharacterController::~CharacterController() { delete m_ContactFilter; }

template<class TransferFunction>
void CharacterController::Transfer(TransferFunction& transfer)
{
    Collider::Transfer(transfer);
    transfer.SetVersion(2);
    transfer.Transfer(m_Height, "m_Height", kSceneValueMetaFlags);
    transfer.Transfer(m_Radius, "m_Radius", kSceneValueMetaFlags);
    transfer.Transfer(m_SlopeLimit, "m_SlopeLimit", kSceneValueMetaFlags);
    transfer.Transfer(m_StepOffset, "m_StepOffset", kSceneValueMetaFlags);
    transfer.Transfer(m_SkinWidth, "m_SkinWidth", kSceneValueMetaFlags);
    transfer.Transfer(m_MinMoveDistance, "m_MinMoveDistance");
    TransferTransformValue(transfer, m_Center, "m_Center", kNoTransferMetaFlags);
    // Version 1 data is capped at 45 degrees: a stored 60 becomes 45, a stored 30 stays.
    if (transfer.IsReading() && transfer.IsVersionSmallerOrEqual(1))
        m_SlopeLimit = std::min(m_SlopeLimit, 45.0f);
}

IMPLEMENT_OBJECT_SERIALIZE(CharacterController)
INSTANTIATE_OBJECT_TRANSFER(CharacterController)

void CharacterController::Reset()
{
    Collider::Reset();
    m_MinMoveDistance = 0.001f;
    m_SkinWidth = 0.08f;
    m_StepOffset = 0.3f;
    m_Height = 2.0f;
    m_Radius = 0.3f;
    m_SlopeLimit = 45.0f;
    m_Center = Vector3f::zero;
}

void CharacterController::ResetDefaults()
{
    Collider::ResetDefaults();
    AABB bounds;
    Orvix::GameObject* go = GetGameObjectPtr();
    if (go != nullptr && GetRendererServices().GetRendererLocalBounds(*go, bounds) && bounds.GetExtent() != Vector3f::zero)
    {
        const Vector3f top = bounds.GetCenter() + bounds.GetExtent();
        SetRadius(std::max(top.x, top.z));
        SetHeight(2.0f * top.y);
        return;
    }
    SetRadius(0.5f);
    SetHeight(2.0f);
}

void CharacterController::OnCreatedOrLoaded(AwakeFromLoadMode mode)
{
    const Orvix::GameObject* go = GetGameObjectPtr();
    if (go != nullptr && go->IsActiveInHierarchy())
        Create(nullptr);
    Collider::OnCreatedOrLoaded(mode);
}

physx::PxCapsuleController* CharacterController::LiveController() const
{
    // The generation is compared before anything touches the pointer. Code here should reach the
    // controller through this method, since m_Controller can still hold an address the manager has
    // freed.
    return m_Controller != nullptr && m_ControllerGeneration == s_ControllerGeneration ? m_Controller : nullptr;
}

void CharacterController::GetScaledRadiusAndHeight(float& radius, float& height) const
{
    const Transform* transform = GetTransformPtr();
    const Vector3f s = transform != nullptr ? transform->GetWorldScaleLossy() : Vector3f::one;
    radius = std::max(kMinimumCapsuleSize, m_Radius * std::max(std::fabs(s.x), std::fabs(s.z)));
    // The result is the cylinder without its caps, as PhysX wants it. m_Height 2 and m_Radius 0.5
    // under scale (1, 2, 1) give radius 0.5 and height 4 - 1 = 3. A capsule shorter than its two
    // caps ends at the minimum, nearly a sphere.
    height = std::max(kMinimumCapsuleSize, std::max(kMinimumCapsuleSize, std::fabs(m_Height * s.y)) - 2.0f * radius);
}

Vector3f CharacterController::WorldCenter() const
{
    const Transform* transform = GetTransformPtr();
    return transform != nullptr ? transform->TransformPoint(m_Center) : m_Center;
}

void CharacterController::ReleaseController()
{
    if (physx::PxCapsuleController* controller = LiveController())
        controller->release();
    // Cleared even if the controller was stale. m_Shape belonged to the controller's actor, so it
    // is forgotten and not released.
    m_Controller = nullptr;
    m_Shape = nullptr;
    m_ContactFilter->ownShape = nullptr;
}

void CharacterController::Create(const Rigidbody*)
{
    physx::PxCapsuleControllerDesc desc;
    const Vector3f center = WorldCenter();
    desc.position = physx::PxExtendedVec3(center.x, center.y, center.z);
    desc.upDirection = physx::PxVec3(0.0f, 1.0f, 0.0f);
    // PhysX takes the cosine of the limit: 45 degrees gives about 0.707, and between 90 and 180
    // the negative cosine is raised to 0.
    desc.slopeLimit = std::max(0.0f, std::cos(m_SlopeLimit / 360.0f * 2.0f * physx::PxPi));
    desc.invisibleWallHeight = 0.0f;
    desc.maxJumpHeight = 0.0f;
    desc.contactOffset = m_SkinWidth;
    desc.stepOffset = m_StepOffset;
    desc.density = 10.0f;
    desc.scaleCoeff = 0.8f;
    desc.volumeGrowth = 1.5f;
    desc.reportCallback = &s_HitReport;
    desc.nonWalkableMode = physx::PxControllerNonWalkableMode::ePREVENT_CLIMBING;
    physx::PxPhysics* sdk = GetPhysicsSDK();
    desc.material = nullptr;
    // Borrows the first material the SDK knows. If there is none the pointer stays null and
    // isValid fails below.
    if (sdk != nullptr)
        sdk->getMaterials(&desc.material, 1, 0);
    desc.userData = this;
    GetScaledRadiusAndHeight(desc.radius, desc.height);
    desc.climbingMode = physx::PxCapsuleClimbingMode::eCONSTRAINED;

    // Released before the check, so invalid settings leave the component with no controller
    // instead of one with outdated settings.
    ReleaseController();
    if (!desc.isValid() || s_ControllerManager == nullptr)
    {
        ErrorStringWithContext("CharacterController settings are invalid.", GetInstanceID());
        return;
    }
    m_Controller = static_cast<physx::PxCapsuleController*>(s_ControllerManager->createController(desc));
    if (m_Controller == nullptr)
        return;
    m_ControllerGeneration = s_ControllerGeneration;
    physx::PxShape* shape = nullptr;
    m_Controller->getActor()->getShapes(&shape, 1, 0);
    m_Shape = shape;
    if (m_Shape == nullptr)
        return;
    m_Shape->userData = this;
    UpdateLayerFilter();
    // A new shape knows nothing of an earlier SetDetectCollisions call, so the stored flag is
    // applied again.
    SetCollisionsDisabled(!m_DetectCollisions);
    m_ContactFilter->ownShape = m_Shape;
}

void CharacterController::Cleanup() { ReleaseController(); }

void CharacterController::ApplyScaledSize()
{
    physx::PxCapsuleController* controller = LiveController();
    if (controller == nullptr)
        return;
    float radius, height;
    GetScaledRadiusAndHeight(radius, height);
    controller->setRadius(radius);
    controller->setHeight(height);
}

void CharacterController::ScaleChanged() { ApplyScaledSize(); }

void CharacterController::TransformChanged(int mask)
{
    physx::PxCapsuleController* controller = LiveController();
    // Move's own SetPosition can lead back here; without the s_WritingBack test such a move would
    // count as a teleport and reset m_FallSpeed, so a fall would not speed up.
    if (controller == nullptr || s_WritingBack)
        return;
    if (mask & 8)
        ApplyScaledSize();
    if (mask & 1)
    {
        const Vector3f center = WorldCenter();
        // An outside change of position teleports the controller with no sweep, so nothing blocks
        // it, and a fall starts anew.
        controller->setPosition(physx::PxExtendedVec3(center.x, center.y, center.z));
        m_FallSpeed = 0.0f;
    }
}

uint32_t CharacterController::Move(const Vector3f& displacement)
{
    physx::PxCapsuleController* controller = LiveController();
    if (controller == nullptr || m_Shape == nullptr)
        return 0;
    const physx::PxExtendedVec3 before = controller->getPosition();
    const Vector3f old(float(before.x), float(before.y), float(before.z));
    // PhysX keeps nearby geometry from the last move; dropping it makes this sweep see shapes as
    // they are now.
    controller->invalidateCache();

    const physx::PxFilterData filterData = m_Shape->getQueryFilterData();
    physx::PxControllerFilters filters;
    // The filters hold a pointer, so filterData has to live until move returns.
    filters.mFilterData = &filterData;
    filters.mFilterCallback = m_ContactFilter;
    filters.mFilterFlags = physx::PxQueryFlag::eSTATIC | physx::PxQueryFlag::eDYNAMIC | physx::PxQueryFlag::ePREFILTER;
    filters.mCCTFilterCallback = &s_ControllerFilter;

    const PhysicsManager* manager = GetPhysicsManagerPtr();
    const double now = manager != nullptr ? manager->GetPhysicsTime() : 0.0;
    // Zero on the first move. Moves at physics times 1.00 and 1.02 yield 0.02; two moves at the
    // same physics time yield 0.
    const double elapsed = m_LastMoveTime > 0.0 ? now - m_LastMoveTime : 0.0;
    m_LastMoveTime = now;

    const uint32_t flags = controller->move(physx::PxVec3(displacement.x, displacement.y, displacement.z), m_MinMoveDistance,
                                            float(elapsed), filters);
    if (!DispatchControllerHits(*this))
        return flags;
    // Fetched again because a handler may have called SetCenter or SetSlopeLimit, which replace
    // the controller and leave the old pointer dangling.
    controller = LiveController();
    if (controller == nullptr)
        return flags;

    m_CollisionFlags = flags;
    // Landing ends the fall; otherwise gravity would pile up in m_FallSpeed while the capsule
    // stands. An upward speed is kept.
    if ((flags & kCollisionBelow) && m_FallSpeed < 0.0f)
        m_FallSpeed = 0.0f;
    const physx::PxExtendedVec3 after = controller->getPosition();
    const Vector3f now3(float(after.x), float(after.y), float(after.z));
    const TimeManager* time = GetTimeManagerPtr();
    // The distance really covered, not the one asked for: 0.1 units at an inverse delta time of 50
    // is a velocity of 5, and a fully blocked move gives 0.
    m_Velocity = (now3 - old) * (time != nullptr ? time->GetInvDeltaTime() : 0.0f);
    if (Transform* transform = GetTransformPtr())
    {
        s_WritingBack = true;
        // Shifts the transform by the gap between the controller's centre and its own. With
        // m_Center (0, 1, 0), a transform at the origin and now3 at (2, 1, 0) the gap is (2, 0,
        // 0), so m_Center does not end up in the position.
        transform->SetPosition(transform->GetPosition() + (now3 - transform->TransformPoint(m_Center)));
        s_WritingBack = false;
    }
    return flags;
}

bool CharacterController::SimpleMove(const Vector3f& speed)
{
    const float dt = CurrentDeltaTime();
    m_FallSpeed += GravityY() * dt;
    Vector3f v;
    // The flags are those of the previous Move. speed.y is ignored, and in the air speed counts
    // for nothing: the last ground velocity carries on, which is zero before the first landing.
    if (m_CollisionFlags & kCollisionBelow)
    {
        v = Vector3f(speed.x, m_FallSpeed, speed.z);
        m_GroundVelocity = v;
    }
    else
    {
        v = Vector3f(m_GroundVelocity.x, m_FallSpeed, m_GroundVelocity.z);
    }
    Move(v * dt);
    return (m_CollisionFlags & kCollisionBelow) != 0;
}

void CharacterController::ApplyRootMotion(AnimatorMoveRecord& record)
{
    if (!m_Enabled)
        return;
    const float dt = CurrentDeltaTime();
    m_FallSpeed += GravityY() * dt;
    const float w = std::min(1.0f, std::max(0.0f, record.gravityWeight));
    Vector3f displacement = record.deltaPosition;
    // Blends the fall with the animation's own vertical motion. With w 0.25, a fall step of -0.2
    // and a delta of 0.1 the result is -0.05 + 0.075 = 0.025.
    displacement.y = dt * m_FallSpeed * w + record.deltaPosition.y * (1.0f - w);
    Move(displacement);
    if (Transform* transform = GetTransformPtr())
        transform->SetRotation(record.targetRotation);
    // Not reached when the component is disabled, so the record's owner can tell whether the
    // motion was used.
    record.applied = true;
}

void CharacterController::SetRadius(float radius)
{
    m_Radius = radius;
    ApplyScaledSize();
}

void CharacterController::SetHeight(float height)
{
    m_Height = height;
    ApplyScaledSize();
}

void CharacterController::SetSlopeLimit(float degrees)
{
    m_SlopeLimit = degrees;
    if (LiveController() != nullptr)
        Create(nullptr);
}

void CharacterController::SetCenter(const Vector3f& center)
{
    m_Center = center;
    // The centre feeds the controller's position, so a live one is rebuilt from WorldCenter.
    // Without one the value waits for the next Create.
    if (LiveController() != nullptr)
        Create(nullptr);
}

void CharacterController::SetStepOffset(float offset)
{
    if (offset < 0.0f)
    {
        ErrorStringWithContext("Step offset can't be negative", GetInstanceID());
        offset = 0.0f;
    }
    // Compared with the unscaled m_Height: for height 2 an offset of 2.5 is cut to 2.
    if (offset > m_Height)
    {
        ErrorStringWithContext("Step offset can't be greater than the height of the character controller", GetInstanceID());
        offset = m_Height;
    }
    m_StepOffset = offset;
    if (physx::PxCapsuleController* controller = LiveController())
        controller->setStepOffset(offset);
}

void CharacterController::SetDetectCollisions(bool detect)
{
    m_DetectCollisions = detect;
    if (LiveController() != nullptr && m_Shape != nullptr)
        SetCollisionsDisabled(!detect);
}

void CharacterController::SetIsTrigger(bool trigger)
{
    if (trigger)
        ErrorStringWithContext("A Character Controller cannot be a trigger.", GetInstanceID());
    m_IsTrigger = false;
}

AABB CharacterController::GetBounds() const
{
    if (m_Shape == nullptr)
        return Collider::GetBounds();
    float radius, height;
    // height lacks the caps, so the radius is added again below: m_Radius 0.3 and m_Height 2 at
    // scale 1 give 1.4 * 0.5 + 0.3 = 1, half the full height.
    GetScaledRadiusAndHeight(radius, height);
    // Always upright in world space, whatever the transform's rotation.
    return AABB(WorldCenter(), Vector3f(radius, height * 0.5f + radius, radius));
}

namespace
{
Object* CharacterControllerFactory(MemLabelIdentifier label, ObjectCreationMode)
{
    return NewObjectWithLabel<CharacterController>(label);
}
}

void RegisterClass_CharacterController()
{
    if (Object::GetClassRecord(ClassID_Collider) == nullptr)
        RegisterClassByID(ClassID_Collider);
    Object::RegisterClass(ClassID_CharacterController, ClassID_Collider, "CharacterController", sizeof(CharacterController),
                          &CharacterControllerFactory, false, true);
}

void InitializeClass_CharacterController()
{
    // The parameter type given here is the one HandleRootMotion checks for before it reads the
    // record.
    RegisterMessageHandler(ClassID_CharacterController, kOnAnimatorMoveBuiltin, &HandleRootMotion, kMessageParameterAnimatorMove);
}
