/*
 * Keeps a collider's physics shape in step with its game object, its Rigidbody and its settings. A
 * subclass's Create hands the geometry to CreateWithGeometry, which picks the actor (a body's, or
 * a static one of the collider's own); CreateShapeOnActor then makes the shape and writes its
 * filter words, flags and offsets. The actor's user data is the shared switch: a Rigidbody there
 * means the body owns the actor, null means the collider does, and Cleanup, GetRigidbody and
 * OnMessageBitsChanged rely on it. Registered message handlers re-create or re-filter the shape
 * when layers or parents change.
 */
#include "Runtime/Physics3D/Colliders/Collider.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>

#include "Platform/PhysicsKit/PxExtensions.h"
#include "Runtime/Core/Geometry/Ray.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Managers/Interfaces/IRaycast.h"
#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/Core/Messages/EngineMessages.h"
#include "Runtime/Core/Messages/MessageHandlerTable.h"
#include "Runtime/Core/Objects/ClassRegistration.h"
#include "Runtime/Core/Utilities/Strings/Word.h"
#include "Runtime/Physics3D/Colliders/ColliderHandles.h"
#include "Runtime/Physics3D/Manager/PhysicsConversions.h"
#include "Runtime/Physics3D/Manager/PhysicsManager.h"
#include "Runtime/Physics3D/Manager/PhysicsWorld.h"
#include "Runtime/Physics3D/Materials/PhysicMaterial.h"
#include "Runtime/Physics3D/Motion/Rigidbody.h"
#include "Runtime/Physics3D/Queries/PhysicsQueries.h"
#include "Runtime/Physics3D/Reports/PhysicsFiltering.h"
#include "Runtime/Scene/GameObject/GameObject.h"
#include "Runtime/Scene/Transform/Transform.h"

namespace
{
const char* const kCouldNotCreateActor = "Could not create actor. Maybe you are using too many colliders or rigidbodies in your scene?";

Rigidbody* RigidbodyOn(const Orvix::GameObject& go)
{
    return ObjectCast<Rigidbody>(go.QueryComponentExactClassID(ClassID_Rigidbody));
}

// Falls back to the default material for a null material and for one without an SDK object. The
// result is null only when the default is missing too, so callers test it.
physx::PxMaterial* KitMaterialOf(PhysicMaterial* material)
{
    physx::PxMaterial* kit = material != nullptr ? material->GetPxMaterial() : nullptr;
    return kit != nullptr ? kit : GetDefaultPhysicsMaterial();
}

// The shape's world box, whatever a subclass answers for its bounds.
bool ShapeWorldBounds(const physx::PxShape& shape, AABB& out)
{
    // The actor's pose times the shape's local pose: without rotation, an actor at x = 10 and a
    // shape at local x = 2 give x = 12.
    const physx::PxTransform pose = shape.getActor()->getGlobalPose() * shape.getLocalPose();
    // Factor 1.0 keeps the box exact; the SDK's default inflation would pad it.
    const physx::PxBounds3 bounds = physx::PxGeometryQuery::getWorldBounds(shape.getGeometry().any(), pose, 1.0f);
    if (bounds.isEmpty())
        return false;
    out = AABB(FromPx(bounds.getCenter()), FromPx(bounds.getExtents()));
    return true;
}

void HandleLayersChanged(Object* receiver, int, MessageData&)
{
    static_cast<Collider*>(receiver)->UpdateLayerFilter();
}

void HandleForceRecreateCollider(Object* receiver, int, MessageData&)
{
    Collider* collider = static_cast<Collider*>(receiver);
    // An inactive or disabled collider must stay without a shape.
    if (collider->IsActiveAndEnabled())
        collider->Create(nullptr);
}

void HandleColliderTransformChanged(Object* receiver, int, MessageData& data)
{
    // Off while the physics writes poses back (the colliders moved with their actors).
    const PhysicsManager* manager = GetPhysicsManagerPtr();
    if (manager != nullptr && !manager->IsTransformMessageEnabled())
        return;
    // The integer is the mask of what changed, such as kParentChanged or kScaleChanged.
    static_cast<Collider*>(receiver)->TransformChanged(data.GetInt());
}
}

uint32_t ReportRequestForMessageMask(uint32_t mask)
{
    // Stay is tested first, so a mask with both bits asks for stay reports. With neither bit, word
    // 0 carries no request.
    if (mask & kSupportsCollisionStay)
        return kReportRequestCollisionStay;
    if (mask & kSupportsCollisionEnterExit)
        return kReportRequestCollisionEnterExit;
    return 0;
}

// Relies on CreateShapeOnActor having stored the collider in the shape's user data.
Collider* ColliderOfShape(const physx::PxShape* shape)
{
    return shape != nullptr ? static_cast<Collider*>(shape->userData) : nullptr;
}

Collider::Collider(MemLabelIdentifier label)
    : Orvix::Component(label), m_Shape(nullptr), m_IsTrigger(false), m_Enabled(true), m_IgnoreSet(kMemPhysics), m_ContactOffset(0.0f),
      m_Handle(0)
{
    // Without a manager the offset stays 0 until SetContactOffset is given a positive one.
    if (const PhysicsManager* manager = GetPhysicsManagerPtr())
        m_ContactOffset = manager->GetDefaultContactOffset();
    // Zero when the handle table is full; such a collider cannot be found from its filter word.
    m_Handle = AllocateColliderHandle(*this);
}

Collider::~Collider()
{
    // Normally freed by MainThreadCleanup: destructors may run on the batch-delete thread.
    if (m_Handle != 0)
        FreeColliderHandle(m_Handle);
}

// The gate for CreateIfNeeded and RecreateIfActive. A collider with no game object counts as
// inactive.
bool Collider::IsActiveAndEnabled() const
{
    const Orvix::GameObject* go = GetGameObjectPtr();
    return m_Enabled && go != nullptr && go->IsActiveInHierarchy();
}

void Collider::OnCreatedOrLoaded(AwakeFromLoadMode mode)
{
    Orvix::Component::OnCreatedOrLoaded(mode);
    if (!IsActiveAndEnabled())
    {
        // Loading may have switched the collider off while a shape from before still exists.
        Cleanup();
        return;
    }
    // A shape that survived the load still has the old settings, so the loaded ones are pushed
    // again through the setters. A shape made by CreateIfNeeded below takes them by itself.
    if (m_Shape != nullptr)
    {
        // The check keeps SetMaterial from reporting an error for types without a material.
        if (SupportsMaterial())
            SetMaterial(m_Material);
        SetIsTrigger(m_IsTrigger);
    }
    CreateIfNeeded();
    UpdateAttachedBodyMass();
}

void Collider::Deactivate(int operation)
{
    Orvix::Component::Deactivate(operation);
    Cleanup();
    // The pairs this collider ignored are forgotten on both sides.
    for (Collider* other : m_IgnoreSet)
        other->SetIgnoreCollision(*this, false);
    // Cleared only after the loop: each call above edits the other collider's set, so this one
    // stays unchanged while it is walked.
    m_IgnoreSet.clear();
}

void Collider::MainThreadCleanup()
{
    // The shape goes first, since its filter words carry the handle that is freed next.
    Deactivate(2);
    FreeColliderHandle(m_Handle);
    // Zero tells the destructor that there is nothing left to free.
    m_Handle = 0;
    Orvix::Component::MainThreadCleanup();
}

void Collider::OnMessageBitsChanged(uint32_t bits)
{
    // A body's shapes are the body's business.
    if (m_Shape == nullptr || m_Shape->getActor()->userData != nullptr)
        return;
    physx::PxFilterData data = m_Shape->getSimulationFilterData();
    // Keeps the layer bits and replaces the rest of word 0. On layer 5, a change of messages
    // leaves 5 in the low bits and swaps only the report request.
    data.word0 = (data.word0 & kFilterLayerMask) | ReportRequestForMessageMask(bits);
    m_Shape->setSimulationFilterData(data);
}

// --- Attachment and creation -------------------------------------------------------------------------

Rigidbody* Collider::FindNewAttachedRigidbody(const Rigidbody* ignore) const
{
    const Orvix::GameObject* go = GetGameObjectPtr();
    if (go == nullptr)
        return nullptr;
    // The collider's own game object wins over its ancestors, and then the nearest ancestor wins.
    // Bodies on inactive game objects are passed over. With body B on the parent and A on the
    // grandparent, the result is B, or A when B is `ignore`. Null means the collider needs a
    // static actor.
    Rigidbody* own = RigidbodyOn(*go);
    if (own != nullptr && own->GetGameObjectPtr() != nullptr && own != ignore && go->IsActiveInHierarchy())
        return own;
    const Transform* transform = GetTransformPtr();
    for (const Transform* t = transform != nullptr ? transform->GetParent() : nullptr; t != nullptr; t = t->GetParent())
    {
        const Orvix::GameObject* ancestor = t->GetGameObjectPtr();
        Rigidbody* body = ancestor != nullptr ? RigidbodyOn(*ancestor) : nullptr;
        if (body != nullptr && body != ignore && ancestor->IsActiveInHierarchy())
            return body;
    }
    return nullptr;
}

void Collider::CreateWithGeometry(const physx::PxGeometry& geometry, const Rigidbody* ignore)
{
    physx::PxPhysics* sdk = GetPhysicsSDK();
    physx::PxScene* scene = GetPhysicsScene();
    // Before the SDK and scene exist nothing is made, and m_Shape is left as it was.
    if (sdk == nullptr || scene == nullptr)
        return;
    Rigidbody* body = FindNewAttachedRigidbody(ignore);
    if (body == nullptr)
    {
        physx::PxRigidStatic* actor = sdk->createRigidStatic(physx::PxTransform());
        if (actor == nullptr)
        {
            ErrorStringWithContext(kCouldNotCreateActor, GetInstanceID());
            return;
        }
        // Null user data marks the actor as this collider's own, so Cleanup releases the whole
        // actor and GetRigidbody answers null.
        actor->userData = nullptr;
        CreateShapeOnActor(geometry, *actor, kCollisionDetectionDiscrete, false);
        if (m_Shape == nullptr)
        {
            // CreateShapeOnActor reports failure only through a null m_Shape. The actor is not in
            // the scene yet and nothing else refers to it, so it is released here.
            actor->release();
            return;
        }
        // Posed before it joins the scene, so it never appears there at a wrong place.
        SetStaticActorPose();
        scene->addActor(*actor);
        if (const Orvix::GameObject* go = GetGameObjectPtr())
            OnMessageBitsChanged(go->GetSupportedMessages());
        return;
    }

    // The body's actor must exist before a shape can be put on it.
    body->Create(true);
    physx::PxRigidDynamic* actor = body->GetActor();
    if (actor == nullptr)
    {
        ErrorStringWithContext(kCouldNotCreateActor, GetInstanceID());
        return;
    }
    const int mode = body->GetCollisionDetectionMode();
    // The body flag is switched on for both continuous modes; which kinds of partner are swept is
    // told apart by the bits in word 2.
    actor->setRigidBodyFlag(physx::PxRigidBodyFlag::eENABLE_CCD,
                            mode == kCollisionDetectionContinuous || mode == kCollisionDetectionContinuousDynamic);
    CreateShapeOnActor(geometry, *actor, mode, !body->GetDetectCollisions());
    if (m_Shape == nullptr)
        return;
    Matrix4x4f local;
    // The shape hangs on the body's actor, so its pose is relative to the body: a body at x = 10
    // and a collider at x = 12, both unrotated, give local x = 2. If the matrix is not finite, the
    // shape keeps the pose it was created with.
    if (body->GetTransformPtr() != nullptr && ComputeShapeLocalMatrix(*body->GetTransformPtr(), local))
    {
        Quaternionf rotation;
        Matrix4x4ToQuaternion(local, rotation);
        m_Shape->setLocalPose(ToPxTransform(local.GetPosition(), rotation));
    }
    // Keeps the actor's total mass but spreads it again over the shapes, now including this one.
    // Triggers and other query-only shapes are left out by the last argument, so adding one needs
    // no update, and kinematic bodies are skipped.
    if (body->HasAutomaticMass() && (m_Shape->getFlags() & physx::PxShapeFlag::eSIMULATION_SHAPE) &&
        !(actor->getRigidBodyFlags() & physx::PxRigidBodyFlag::eKINEMATIC))
        physx::PxRigidBodyExt::setMassAndUpdateInertia(*actor, actor->getMass(), nullptr, false);
}

void Collider::CreateShapeOnActor(const physx::PxGeometry& geometry, physx::PxRigidActor& actor, int detectionMode,
                                  bool collisionsDisabled)
{
    // The SDK needs a material to make a shape; with none at all, m_Shape is not set and the
    // caller sees the failure.
    physx::PxMaterial* material = KitMaterialOf(m_Material);
    if (material == nullptr)
        return;
    if (physx::PxFoundation* foundation = GetPhysicsWorld().foundation)
        foundation->setErrorLevel(physx::PxErrorCode::eMASK_ALL);
    m_Shape = actor.createShape(geometry, *material,
                                physx::PxShapeFlag::eSIMULATION_SHAPE | physx::PxShapeFlag::eSCENE_QUERY_SHAPE |
                                    physx::PxShapeFlag::eVISUALIZATION);
    if (m_Shape == nullptr)
        return;
    // ColliderOfShape reads this back, for example when a query returns a shape.
    m_Shape->userData = this;
    uint32_t word0, word1, word2, word3;
    FillFilterData(word0, word2, actor, detectionMode, collisionsDisabled);
    WriteFilterIdentity(word1, word3);
    m_Shape->setSimulationFilterData(physx::PxFilterData(word0, word1, word2, word3));
    // Queries get the same layer and identity, but word 2 is zero: actor kind, continuous modes
    // and the disabled bit matter only to the simulation.
    m_Shape->setQueryFilterData(physx::PxFilterData(word0, word1, 0, word3));
    // Needs the shape to be on its actor already, as the flags depend on the actor's type.
    ApplyShapeFlags();
    m_Shape->setRestOffset(0.0f);
    m_Shape->setContactOffset(m_ContactOffset);
    SetCollisionsDisabled(collisionsDisabled);
}

// Word 0 joins the layer with the report request, word 2 holds the actor kind and detection bits.
// The messages of the body's game object count too, so a collider on a child still asks for
// reports when only the body's object listens.
void Collider::FillFilterData(uint32_t& word0, uint32_t& word2, physx::PxRigidActor& actor, int detectionMode,
                              bool collisionsDisabled) const
{
    const Orvix::GameObject* go = GetGameObjectPtr();
    uint32_t mask = go != nullptr ? go->GetSupportedMessages() : 0;
    const Rigidbody* body = static_cast<const Rigidbody*>(actor.userData);
    if (body != nullptr && body->GetGameObjectPtr() != nullptr)
        mask |= body->GetGameObjectPtr()->GetSupportedMessages();
    word0 = (go != nullptr ? go->GetLayer() : 0) | ReportRequestForMessageMask(mask);
    word2 = actor.getType() == physx::PxActorType::eRIGID_STATIC ? kFilterStaticActor : kFilterDynamicActor;
    // Continuous-dynamic includes continuous-static: mode kCollisionDetectionContinuousDynamic
    // sets both bits, kCollisionDetectionContinuous only the first, and other modes neither.
    if (detectionMode == kCollisionDetectionContinuous)
        word2 |= kFilterContinuousStatic;
    else if (detectionMode == kCollisionDetectionContinuousDynamic)
        word2 |= kFilterContinuousStatic | kFilterContinuousDynamic;
    if (collisionsDisabled)
        word2 |= kFilterCollisionsDisabled;
}

void Collider::WriteFilterIdentity(uint32_t& word1, uint32_t& word3) const
{
    word1 = m_Handle;
    word3 = 0;
}

void Collider::ApplyShapeFlags()
{
    if (m_Shape == nullptr)
        return;
    // The flags are put together in a local and written once. The SDK does not allow simulation
    // and trigger on one shape, so changing them one by one on the shape could pass through a
    // refused state.
    physx::PxShapeFlags flags = m_Shape->getFlags();
    if (m_IsTrigger)
    {
        flags &= ~physx::PxShapeFlag::eSIMULATION_SHAPE;
        flags |= physx::PxShapeFlag::eSCENE_QUERY_SHAPE | physx::PxShapeFlag::eTRIGGER_SHAPE;
    }
    else
    {
        flags |= physx::PxShapeFlag::eSIMULATION_SHAPE;
        // A concave mesh or a height field on a simulated body only answers queries.
        const physx::PxRigidActor* actor = m_Shape->getActor();
        const physx::PxGeometryType::Enum type = m_Shape->getGeometryType();
        if (actor->getType() == physx::PxActorType::eRIGID_DYNAMIC &&
            (type == physx::PxGeometryType::eTRIANGLEMESH || type == physx::PxGeometryType::eHEIGHTFIELD) &&
            !(static_cast<const physx::PxRigidDynamic*>(actor)->getRigidBodyFlags() & physx::PxRigidBodyFlag::eKINEMATIC))
            flags &= ~physx::PxShapeFlag::eSIMULATION_SHAPE;
        flags |= physx::PxShapeFlag::eSCENE_QUERY_SHAPE;
        flags &= ~physx::PxShapeFlag::eTRIGGER_SHAPE;
    }
    m_Shape->setFlags(flags);
}

void Collider::SetCollisionsDisabled(bool disabled)
{
    if (m_Shape == nullptr)
        return;
    physx::PxFilterData data = m_Shape->getSimulationFilterData();
    // Touches one bit of word 2, so the actor kind and detection bits written at creation survive.
    data.word2 = disabled ? (data.word2 | kFilterCollisionsDisabled) : (data.word2 & ~static_cast<uint32_t>(kFilterCollisionsDisabled));
    m_Shape->setSimulationFilterData(data);
}

void Collider::UpdateLayerFilter()
{
    const Orvix::GameObject* go = GetGameObjectPtr();
    if (m_Shape == nullptr || go == nullptr)
        return;
    physx::PxFilterData simulation = m_Shape->getSimulationFilterData();
    physx::PxFilterData query = m_Shape->getQueryFilterData();
    // Swaps the layer and keeps the report request. The simulation word is the source for both,
    // since OnMessageBitsChanged updates only that one.
    const uint32_t word0 = go->GetLayer() | (simulation.word0 & ~static_cast<uint32_t>(kFilterLayerMask));
    simulation.word0 = query.word0 = word0;
    WriteFilterIdentity(simulation.word1, simulation.word3);
    WriteFilterIdentity(query.word1, query.word3);
    m_Shape->setSimulationFilterData(simulation);
    m_Shape->setQueryFilterData(query);
}

// Does nothing when a shape exists, so it can be called repeatedly. The result is null when the
// collider is inactive or creation failed.
physx::PxShape* Collider::CreateIfNeeded()
{
    if (m_Shape == nullptr && IsActiveAndEnabled())
        Create(nullptr);
    return m_Shape;
}

void Collider::Cleanup()
{
    if (m_Shape == nullptr)
        return;
    physx::PxShape* shape = m_Shape;
    // Cleared before the SDK calls, so the collider no longer points at a shape that is going
    // away.
    m_Shape = nullptr;
    physx::PxRigidActor* actor = shape->getActor();
    // On a body only this shape is detached, which also destroys it because the actor held it; the
    // body and its other shapes stay, and touching objects are woken. A static actor belongs to
    // this collider alone, and releasing it takes the shape along.
    if (actor->userData != nullptr)
        actor->detachShape(*shape, true);
    else
        actor->release();
}

void Collider::ReCreate()
{
    // Without a shape there is nothing to rebuild, so a disabled collider is not brought to life
    // here.
    if (m_Shape == nullptr)
        return;
    Cleanup();
    Create(nullptr);
}

void Collider::RecreateIfActive(const Rigidbody* ignore)
{
    if (IsActiveAndEnabled())
        Create(ignore);
}

// --- Settings -------------------------------------------------------------------------------------------

void Collider::SetEnabled(bool enabled)
{
    if (enabled == m_Enabled)
        return;
    // Stored before CreateIfNeeded, which reads it through IsActiveAndEnabled: when switching off,
    // Cleanup drops the shape and no new one is made.
    m_Enabled = enabled;
    Cleanup();
    CreateIfNeeded();
}

// Has no early return for an unchanged value, because OnCreatedOrLoaded calls it with the current
// one to push it into an older shape.
void Collider::SetIsTrigger(bool trigger)
{
    m_IsTrigger = trigger;
    if (m_Shape == nullptr)
        return;
    ApplyShapeFlags();
    // Pairs that already touch were filtered under the old flags; this makes the scene filter them
    // again.
    if (physx::PxScene* scene = GetPhysicsScene())
        scene->resetFiltering(*m_Shape->getActor());
    // A trigger is no simulation shape, so the switch can change what the body's mass is spread
    // over.
    UpdateAttachedBodyMass();
}

Rigidbody* Collider::GetRigidbody() const
{
    // Tells where the shape is now, not where it would go: null without a shape, even if an
    // ancestor has a body. FindNewAttachedRigidbody answers the other question.
    return m_Shape != nullptr ? static_cast<Rigidbody*>(m_Shape->getActor()->userData) : nullptr;
}

void Collider::SetMaterial(PPtr<PhysicMaterial> material)
{
    if (!SupportsMaterial())
        ErrorStringWithContext(Format("Setting the Material property is not supported for Colliders of type %s.", GetClassName()).c_str(),
                               GetInstanceID());
    m_Material = material;
    if (m_Shape == nullptr)
        return;
    // A null material puts the default one on the shape, while m_Material stays null.
    physx::PxMaterial* kit = KitMaterialOf(m_Material);
    if (kit != nullptr)
        m_Shape->setMaterials(&kit, 1);
}

PhysicMaterial* Collider::GetMaterialInstance()
{
    PhysicMaterial* source = m_Material;
    PhysicMaterial* instance = PhysicMaterial::CreateInstance(source, GetInstanceID());
    // When CreateInstance hands back the material already in use, the shape is left alone.
    if (instance != nullptr && instance != source)
        SetMaterial(instance);
    return instance;
}

void Collider::SetContactOffset(float offset)
{
    // Kept also without a shape (the shape made later takes it).
    if (!(offset > 0.0f))
    {
        ErrorStringWithContext("Contact offset must be greater than zero", GetInstanceID());
        return;
    }
    m_ContactOffset = offset;
    if (m_Shape != nullptr)
        m_Shape->setContactOffset(offset);
}

// Does nothing for a collider without a shape or on a static actor.
void Collider::UpdateAttachedBodyMass()
{
    if (Rigidbody* body = GetRigidbody())
        body->UpdateMassDistribution();
}

// Changes this collider's set only; a pair ignored on both sides takes a call on each.
void Collider::SetIgnoreCollision(Collider& other, bool ignore)
{
    if (&other == this)
        return;
    Collider** end = m_IgnoreSet.data() + m_IgnoreSet.size();
    // std::less gives a total order even for pointers to unrelated objects. Adding B to {A, C}
    // finds C at index 1 and inserts there, giving {A, B, C}; adding it again finds it present and
    // changes nothing.
    Collider** at = std::lower_bound(m_IgnoreSet.data(), end, &other, std::less<Collider*>());
    const bool present = at != end && *at == &other;
    const size_t index = static_cast<size_t>(at - m_IgnoreSet.data());
    if (ignore && !present)
    {
        Collider* value = &other;
        m_IgnoreSet.insert(m_IgnoreSet.begin() + index, &value, &value + 1);
    }
    else if (!ignore && present)
    {
        m_IgnoreSet.erase(m_IgnoreSet.begin() + index);
    }
}

bool Collider::IsIgnoring(const Collider& other) const
{
    // Must use the same order as SetIgnoreCollision. The cast only matches the element type; the
    // collider is compared by address.
    return std::binary_search(m_IgnoreSet.begin(), m_IgnoreSet.end(), const_cast<Collider*>(&other), std::less<Collider*>());
}

// --- Poses and bounds --------------------------------------------------------------------------------

void Collider::ComputeWorldMatrix(const Transform& transform, Matrix4x4f& out) const
{
    Vector3f position;
    Quaternionf rotation;
    // Scale is left out because a shape's pose can hold only rotation and translation.
    transform.GetPositionAndRotation(position, rotation);
    out.SetTR(position, rotation);
}

bool Collider::ComputeShapeLocalMatrix(const Transform& bodyTransform, Matrix4x4f& out) const
{
    const Transform* transform = GetTransformPtr();
    if (transform == nullptr)
        return false;
    Matrix4x4f world;
    ComputeWorldMatrix(*transform, world);
    // World to body space, then the collider's world pose, gives the pose relative to the body.
    MultiplyMatrices4x4(bodyTransform.GetWorldToLocalMatrixNoScale(), world, out);
    // The bottom row (3, 7, 11, 15) is not checked, as the pose does not use it. When the result
    // is false, `out` holds the bad values and must not be used.
    static const int kRotationAndTranslation[12] = {0, 1, 2, 4, 5, 6, 8, 9, 10, 12, 13, 14};
    for (int index : kRotationAndTranslation)
    {
        if (!std::isfinite(out.m_Data[index]))
        {
            ErrorStringWithContext("Infinity or nan floating point numbers appear when calculating matrices for collider.", GetInstanceID());
            return false;
        }
    }
    return true;
}

void Collider::UpdateShapeOnBody(int mask, bool massOnOwnGameObject)
{
    Rigidbody* body = GetRigidbody();
    // A null body also covers a missing shape, so m_Shape can be used below without a test.
    if (body == nullptr || body->GetTransformPtr() == nullptr)
        return;
    Matrix4x4f local;
    if (ComputeShapeLocalMatrix(*body->GetTransformPtr(), local))
    {
        Quaternionf rotation;
        Matrix4x4ToQuaternion(local, rotation);
        m_Shape->setLocalPose(ToPxTransform(local.GetPosition(), rotation));
    }
    // A collider on the body's own game object moves along with it, so a plain move leaves the
    // mass distribution as it was. One on a child shifts relative to the body, and a new scale
    // changes the shape's volume, so both need the update.
    if (body->GetGameObjectPtr() != GetGameObjectPtr() || (mask & kScaleChanged) ||
        (massOnOwnGameObject && (mask & kColliderForceMassUpdate)))
        UpdateAttachedBodyMass();
}

void Collider::TransformChanged(int mask)
{
    if (m_Shape == nullptr || !(mask & kParentChanged))
        return;
    // A new parent matters only if it leads to another body. Moving between two parents under the
    // same Rigidbody keeps the shape; gaining, losing or swapping a body needs a new actor, hence
    // a rebuild.
    if (GetRigidbody() != FindNewAttachedRigidbody(nullptr))
        ReCreate();
}

void Collider::SetStaticActorPose()
{
    const Transform* transform = GetTransformPtr();
    if (m_Shape == nullptr || transform == nullptr)
        return;
    Vector3f position;
    Quaternionf rotation;
    transform->GetPositionAndRotation(position, rotation);
    // Moves the whole actor, so it is meant for a collider on its own static actor, not on a body.
    m_Shape->getActor()->setGlobalPose(ToPxTransform(position, rotation), true);
}

AABB Collider::GetBounds() const
{
    AABB bounds;
    if (m_Shape != nullptr && ShapeWorldBounds(*m_Shape, bounds))
        return bounds;
    // Without a usable shape the result is a box of zero size at the transform's position, or at
    // the origin without a transform.
    const Transform* transform = GetTransformPtr();
    return AABB(transform != nullptr ? transform->GetPosition() : Vector3f::zero, Vector3f::zero);
}

void Collider::ClosestPointOnBounds(const Vector3f& point, Vector3f& closest, float& sqrDistance) const
{
    sqrDistance = std::numeric_limits<float>::infinity();
    AABB bounds;
    if (m_Shape != nullptr && ShapeWorldBounds(*m_Shape, bounds))
    {
        CalculateClosestPointOnAABB(point, bounds, closest, sqrDistance);
        return;
    }
    // The position stands in for the box: a collider at (3, 0, 0) and a point at (0, 4, 0) give a
    // squared distance of 25.
    const Transform* transform = GetTransformPtr();
    closest = transform != nullptr ? transform->GetPosition() : Vector3f::zero;
    sqrDistance = SqrMagnitude(closest - point);
}

bool Collider::Raycast(const Ray& ray, float maxDistance, RaycastHit& hit) const
{
    if (m_Shape == nullptr)
        return false;
    // Positive infinity becomes the SDK's largest finite distance; other values pass unchanged.
    const float distance = std::isinf(maxDistance) && maxDistance > 0.0f ? physx::PX_MAX_F32 : maxDistance;
    const physx::PxTransform pose = m_Shape->getActor()->getGlobalPose() * m_Shape->getLocalPose();
    physx::PxRaycastHit kitHit;
    const physx::PxHitFlags flags = physx::PxHitFlag::ePOSITION | physx::PxHitFlag::eNORMAL | physx::PxHitFlag::eDISTANCE | physx::PxHitFlag::eUV;
    // Tests this geometry alone, without the scene, so layers and filter words play no part. A ray
    // that starts inside the shape can report distance 0, which counts as no hit.
    if (physx::PxGeometryQuery::raycast(ToPx(ray.GetOrigin()), ToPx(ray.GetDirection()), m_Shape->getGeometry().any(), pose, distance,
                                        flags, 1, &kitHit) == 0 ||
        !(kitHit.distance > 0.0f))
        return false;
    // The geometry query knows neither shape nor actor, so both are filled in before the
    // conversion.
    kitHit.shape = m_Shape;
    kitHit.actor = m_Shape->getActor();
    ConvertRaycastHit(kitHit, hit);
    return true;
}

void RegisterClass_Collider()
{
    // The base class must have its record before a class derived from it is registered.
    if (Object::GetClassRecord(ClassID_Component) == nullptr)
        RegisterClassByID(ClassID_Component);
    Object::RegisterClass(ClassID_Collider, ClassID_Component, "Collider", sizeof(Collider), nullptr, true, false);
}

void InitializeClass_Collider()
{
    RegisterMessageHandler(ClassID_Collider, kOnLayersChanged, &HandleLayersChanged, kMessageParameterNone);
    RegisterMessageHandler(ClassID_Collider, kForceRecreateCollider, &HandleForceRecreateCollider, kMessageParameterNone);
    // The only one of the three with a parameter: the change mask that TransformChanged tests.
    RegisterMessageHandler(ClassID_Collider, kOnTransformChanged, &HandleColliderTransformChanged, kMessageParameterInt);
}
