/*
 * Keeps a collider's Box2D fixtures matched to its game object, choosing the body that carries
 * them and the matrix that takes collider space into that body's space. Most changes end in
 * RecreateCollider, which destroys the old fixtures and, for an active and enabled collider, calls
 * the subclass's CreateShapes; an implementation gets its placement from GetBodyFrame and hands
 * its shapes to CreateFixtures. That call stores the matrix and the owner's scale, which
 * TransformChanged later compares with fresh ones to skip needless rebuilds. Message handlers
 * registered at the end feed in transform, layer and effector changes.
 */
#include "Runtime/Physics2D/Colliders/Collider2D.h"

#include <box2d/b2_body.h>
#include <box2d/b2_fixture.h>
#include <box2d/b2_shape.h>
#include <cmath>

#include "Runtime/Core/Messages/EngineMessages.h"
#include "Runtime/Core/Messages/MessageHandlerTable.h"
#include "Runtime/Core/Objects/ClassRegistration.h"
#include "Runtime/Core/Services/RendererServices.h"
#include "Runtime/Physics2D/Effectors/Effector2D.h"
#include "Runtime/Physics2D/World/Physics2DManager.h"
#include "Runtime/Physics2D/Settings/Physics2DSettings.h"
#include "Runtime/Physics2D/World/Physics2DWorld.h"
#include "Runtime/Physics2D/Materials/PhysicsMaterial2D.h"
#include "Runtime/Physics2D/Bodies/Rigidbody2D.h"
#include "Runtime/Physics2D/Contacts/CollisionListener2D.h"
#include "Runtime/Scene/GameObject/GameObject.h"
#include "Runtime/Scene/Transform/Transform.h"
#include "Runtime/Serialization/Transfer/TransferFunctions.h"

namespace
{
const float kColliderMatrixTolerance = 1e-5f;
const float kColliderOffsetTolerance = 1e-5f;
// OnTransformChanged bits that matter here.
const int kColliderPositionBit = 1;
const int kColliderRotationBit = 2;
const int kColliderScaleBit = 8;
const int kColliderParentBit = 32;

float SquaredDistance2D(const Vector2f& a, const Vector2f& b)
{
    const float dx = a.x - b.x;
    const float dy = a.y - b.y;
    return dx * dx + dy * dy;
}

bool MatricesClose(const Matrix4x4f& a, const Matrix4x4f& b)
{
    for (int i = 0; i < 16; ++i)
    {
        // Written as a negated <= so that a NaN element counts as a difference; a plain > would
        // let it pass as equal.
        if (!(std::fabs(a.m_Data[i] - b.m_Data[i]) <= kColliderMatrixTolerance))
            return false;
    }
    return true;
}

Rigidbody2D* RigidbodyOfBody2D(const b2Body& body)
{
    // This Box2D hands out user data through non-const bodies only.
    return reinterpret_cast<Rigidbody2D*>(const_cast<b2Body&>(body).GetUserData().pointer);
}

// The scale the body's owner had: the local scale of its rigidbody's
// transform, (1, 1, 1) for the ground body.
Vector3f BodyOwnerScale(const b2Body& body)
{
    const Rigidbody2D* owner = RigidbodyOfBody2D(body);
    const Transform* transform = owner != nullptr ? owner->GetTransformPtr() : nullptr;
    return transform != nullptr ? transform->GetLocalScale() : Vector3f::one;
}

// A rigidbody whose body may carry the collider's fixtures.
bool QualifiesForFixtures2D(const Rigidbody2D* body, const Rigidbody2D* ignore)
{
    // Passing over `ignore` even while its body still exists lets a caller place the fixtures as
    // if that rigidbody were gone. A rigidbody without a body, or on an inactive game object, is
    // skipped the same way, and GetBodyFrame goes on searching up the hierarchy.
    if (body == nullptr || body == ignore || body->GetBody() == nullptr)
        return false;
    const Orvix::GameObject* go = body->GetGameObjectPtr();
    return go != nullptr && go->IsActiveInHierarchy();
}

// The fixtures' body lost or gained fixtures: its mass follows the engine's rule.
void RefreshBodyMass2D(b2Body* body)
{
    if (body == nullptr || body->GetType() == b2_staticBody)
        return;
    if (Rigidbody2D* owner = RigidbodyOfBody2D(*body))
        owner->ApplyMassRule();
}

void HandleCollider2DTransformChanged(Object* receiver, int, MessageData& data)
{
    static_cast<Collider2D*>(receiver)->TransformChanged(data.GetInt());
}

// A layer change affects only which pairs may collide, so the fixtures stay and are just filtered
// again instead of being rebuilt.
void HandleCollider2DLayersChanged(Object* receiver, int, MessageData&)
{
    static_cast<Collider2D*>(receiver)->RefilterFixtures();
}

bool IsEffector2D(const Object* object)
{
    return ObjectCast<Effector2D>(object) != nullptr;
}

void HandleCollider2DComponentAdded(Object* receiver, int, MessageData& data)
{
    if (IsEffector2D(data.GetObject()))
        static_cast<Collider2D*>(receiver)->SetEffector(data.GetObject());
}

void HandleCollider2DComponentRemoved(Object* receiver, int, MessageData& data)
{
    if (IsEffector2D(data.GetObject()))
        static_cast<Collider2D*>(receiver)->SetEffector(nullptr);
}
}

Vector2f TransformPoint2D(const Matrix4x4f& matrix, const Vector2f& p)
{
    const Vector3f q = matrix.MultiplyPoint3(Vector3f(p.x, p.y, 0.0f));
    return Vector2f(q.x, q.y);
}

// Setting a fixture's density does not make Box2D recompute the body's mass, so this loop has no
// effect until a fixture is created or destroyed or the mass is reset some other way.
Box2DMassResetShield2D::Box2DMassResetShield2D(b2Body& body) : m_Body(body.GetType() == b2_staticBody ? nullptr : &body)
{
    if (m_Body == nullptr)
        return;
    for (b2Fixture* fixture = m_Body->GetFixtureList(); fixture != nullptr; fixture = fixture->GetNext())
        fixture->SetDensity(0.0f);
}

// Walks the body's list as it is now, so fixtures created during the shield's life get their
// density here too and destroyed ones are no longer visited. The body must outlive the shield.
Box2DMassResetShield2D::~Box2DMassResetShield2D()
{
    if (m_Body == nullptr)
        return;
    for (b2Fixture* fixture = m_Body->GetFixtureList(); fixture != nullptr; fixture = fixture->GetNext())
        fixture->SetDensity(kCollider2DDensity);
}

Collider2D::Collider2D(MemLabelIdentifier label)
    : Behaviour(label), m_IsTrigger(false), m_UsedByEffector(false), m_ErrorState(kCollider2DNoError), m_Fixtures(kMemPhysics2D),
      m_BodyOwnerScale(Vector3f::zero), m_Effector(nullptr)
{
}

Collider2D::~Collider2D() {}

template<class TransferFunction>
void Collider2D::Transfer(TransferFunction& transfer)
{
    Behaviour::Transfer(transfer);
    transfer.Transfer(m_Material, "m_Material");
    transfer.Transfer(m_IsTrigger, "m_IsTrigger");
    transfer.Transfer(m_UsedByEffector, "m_UsedByEffector");
    // The two bools before this leave the stream off a four-byte boundary; aligning puts the
    // floats of the offset back on one. Reader and writer share this function, so both stay in
    // step.
    transfer.Align();
    transfer.Transfer(m_Offset, "m_Offset");
}

IMPLEMENT_OBJECT_SERIALIZE(Collider2D)
INSTANTIATE_OBJECT_TRANSFER(Collider2D)

void Collider2D::Reset()
{
    Behaviour::Reset();
    m_Material = PPtr<PhysicsMaterial2D>();
    m_Offset = Vector2f(0.0f, 0.0f);
    m_IsTrigger = false;
    m_UsedByEffector = false;
}

bool Collider2D::IsGameObjectActive() const
{
    const Orvix::GameObject* go = GetGameObjectPtr();
    return go != nullptr && go->IsActiveInHierarchy();
}

// Fixtures are rebuilt here for a default awake or an instantiated object; other modes leave them
// alone. The effector is looked up on the game object because the add and remove messages report
// only later changes.
void Collider2D::OnCreatedOrLoaded(AwakeFromLoadMode mode)
{
    Behaviour::OnCreatedOrLoaded(mode);
    if (!IsGameObjectActive())
        return;
    if (mode == kAwakeDefault || (mode & kAwakeInstantiated) != 0)
        RecreateCollider(false, nullptr);
    m_Effector = GetGameObjectPtr()->QueryComponentByType(ClassID_Effector2D);
}

void Collider2D::Deactivate(int operation)
{
    Behaviour::Deactivate(operation);
    // The fixtures go first, so by the time the manager is told, GetFixtureBody and
    // GetAttachedRigidbody already return null for this collider.
    DestroyFixtures(false);
    if (Physics2DManager* manager = GetPhysics2DManager())
    {
        manager->ColliderDeactivated(*this);
        manager->ForgetCollider(*this);
    }
}

void Collider2D::AddToManager()
{
    // OnCreatedOrLoaded may have built the fixtures already. Building again without destroying
    // them would leave the old ones on the body with no pointer to them, since CreateFixtures
    // empties the array without destroying what it held.
    if (m_Fixtures.empty())
        CreateShapes(nullptr);
}

void Collider2D::RemoveFromManager()
{
    DestroyFixtures(false);
}

// Exits are reported only for a collider that is active and enabled; otherwise its contacts are
// dropped silently. Destruction comes first in every case, so a collider that has become disabled
// or inactive ends up with no fixtures.
void Collider2D::RecreateCollider(bool reportExits, const Rigidbody2D* ignore)
{
    if (!IsGameObjectActive())
    {
        DestroyFixtures(false);
        return;
    }
    DestroyFixtures(reportExits && GetEnabled());
    if (GetEnabled())
        CreateShapes(ignore);
}

// Safe to call repeatedly: with no fixtures it only resets the error state and the matrix. When
// the world is gone the stored pointers dangle, so they are discarded without being followed.
void Collider2D::DestroyFixtures(bool reportExits)
{
    // Deleting the world took every fixture with it.
    if (GetPhysics2DWorld() == nullptr)
        m_Fixtures.clear_dealloc();
    if (!m_Fixtures.empty())
    {
        // The manager is told while the fixtures still exist, because destroying them also
        // destroys the Box2D contacts that refer to them.
        if (Physics2DManager* manager = GetPhysics2DManager())
            manager->ColliderShapesDestroyed(*this, reportExits ? kContact2DShapesGone : kContact2DDropped);
        b2Body* body = m_Fixtures[0]->GetBody();
        if (body->GetType() == b2_staticBody && GetPhysics2DGroundBody() != nullptr)
            body = GetPhysics2DGroundBody();
        {
            // DestroyFixture makes Box2D recompute the mass each time, hence the shield. Its scope
            // closes before RefreshBodyMass2D, so the fixtures left on the body have their density
            // back when the mass rule runs.
            Box2DMassResetShield2D shield(*body);
            for (b2Fixture* fixture : m_Fixtures)
                body->DestroyFixture(fixture);
        }
        m_Fixtures.clear_dealloc();
        RefreshBodyMass2D(body);
    }
    m_ErrorState = kCollider2DNoError;
    m_RelativeMatrix.SetIdentity();
}

// Looks for the carrying body in three steps: a rigidbody on the same game object, then the
// nearest qualifying one among the parents, then the ground body. The body is null when there is
// no ground body to fall back on, so callers must check it before building.
Collider2D::BodyFrame Collider2D::GetBodyFrame(const Rigidbody2D* ignore) const
{
    BodyFrame frame;
    frame.body = GetPhysics2DGroundBody();
    const Transform* transform = GetTransformPtr();
    const Orvix::GameObject* go = GetGameObjectPtr();
    if (transform == nullptr || go == nullptr)
    {
        frame.matrix.SetIdentity();
        return frame;
    }
    const Matrix4x4f world = transform->GetLocalToWorldMatrix();
    const Rigidbody2D* own = ObjectCast<Rigidbody2D>(go->QueryComponentExactClassID(ClassID_Rigidbody2D));
    if (QualifiesForFixtures2D(own, ignore))
    {
        // The body carries position and the turn about z; scale and tilt go into the vertices.
        frame.body = own->GetBody();
        // Example: an object at (5, 2), turned 90 degrees about z and scaled by 2. Collider point
        // (1, 0) becomes (0, 2) once the position is cleared, and turning it back gives (2, 0).
        // The body then adds the turn and the position itself, so leaving either in the matrix
        // would apply it twice.
        Matrix4x4f rotationAndScale = world;
        rotationAndScale.SetPosition(Vector3f::zero);
        Matrix4x4f unturn;
        QuaternionToMatrix4x4(Physics2DRotationZ(-Physics2DAngleOfRotation(transform->GetRotation())), unturn);
        MultiplyMatrices4x4(unturn, rotationAndScale, frame.matrix);
        return frame;
    }
    for (const Transform* parent = transform->GetParent(); parent != nullptr; parent = parent->GetParent())
    {
        const Orvix::GameObject* parentObject = parent->GetGameObjectPtr();
        if (parentObject == nullptr)
            continue;
        const Rigidbody2D* candidate = ObjectCast<Rigidbody2D>(parentObject->QueryComponentExactClassID(ClassID_Rigidbody2D));
        if (!QualifiesForFixtures2D(candidate, ignore))
            continue;
        frame.body = candidate->GetBody();
        // Into the space of the owner's position and turn about z; its scale stays out.
        Vector3f ownerPosition;
        Quaternionf ownerRotation;
        // Example: an unrotated owner at x = 10 with scale 2 and a child at local x = 3. The
        // child's origin is at world x = 16 and lands at 6 in body space, so the owner's scale is
        // already contained in the vertices.
        parent->GetPositionAndRotation(ownerPosition, ownerRotation);
        Matrix4x4f toOwner;
        toOwner.SetTRInverse(ownerPosition, Physics2DRotationZ(Physics2DAngleOfRotation(ownerRotation)));
        MultiplyMatrices4x4(toOwner, world, frame.matrix);
        return frame;
    }
    // With no rigidbody to follow, the world matrix itself is used, so moving the object changes
    // the matrix and leads to a rebuild.
    frame.matrix = world;
    return frame;
}

// Expects `relative` and `body` from the same GetBodyFrame call. When `shapes` is null, `def` must
// already hold its shape. Box2D clones each shape, so the caller's may be temporary.
void Collider2D::CreateFixtures(const Matrix4x4f& relative, b2FixtureDef& def, b2Body& body, const b2Shape* const* shapes, int shapeCount)
{
    if (!IsGameObjectActive() || !GetEnabled())
        return;
    float friction = kDefaultFriction2D;
    float restitution = kDefaultBounciness2D;
    // The collider's own material wins, then the default material from the settings, then the two
    // constants. Without settings, the restitution threshold stays at the value `def` came with.
    const PhysicsMaterial2D* material = m_Material;
    const Physics2DSettings* settings = GetPhysics2DSettings();
    if (material == nullptr && settings != nullptr)
        material = settings->GetDefaultMaterial();
    if (settings != nullptr)
        def.restitutionThreshold = settings->GetVelocityThreshold();
    if (material != nullptr)
    {
        friction = material->GetFriction();
        restitution = material->GetBounciness();
    }
    def.friction = friction;
    def.restitution = restitution;
    // On a body that has a mass it is made without density, so Box2D's own mass reset
    // leaves it out; the shield gives it its density.
    def.density = body.GetType() == b2_staticBody ? kCollider2DDensity : 0.0f;
    // FromFixture casts this value straight back to Collider2D*, so it must be stored from a
    // pointer of exactly that type, not from one to a subclass.
    def.userData.pointer = reinterpret_cast<uintptr_t>(this);
    def.isSensor = m_IsTrigger;
    {
        Box2DMassResetShield2D shield(body);
        if (shapes != nullptr)
        {
            // The array is emptied and then reserved once, as the number of fixtures is known.
            // Each shape gets its own copy of `def`, leaving the caller's definition without the
            // shape pointer.
            m_Fixtures.resize_uninitialized(0);
            m_Fixtures.reserve(shapeCount);
            for (int i = 0; i < shapeCount; ++i)
            {
                b2FixtureDef copy = def;
                copy.shape = shapes[i];
                m_Fixtures.push_back(body.CreateFixture(&copy));
            }
        }
        else
        {
            m_Fixtures.push_back(body.CreateFixture(&def));
        }
    }
    // Kept for TransformChanged, which treats the placement as unchanged while both values still
    // match.
    m_RelativeMatrix = relative;
    m_BodyOwnerScale = BodyOwnerScale(body);
    RefreshBodyMass2D(&body);
}

bool Collider2D::GetRendererBounds(AABB& bounds) const
{
    Orvix::GameObject* go = GetGameObjectPtr();
    return go != nullptr && GetRendererServices().GetRendererLocalBounds(*go, bounds);
}

Collider2D* Collider2D::FromFixture(b2Fixture* fixture)
{
    return fixture != nullptr ? reinterpret_cast<Collider2D*>(fixture->GetUserData().pointer) : nullptr;
}

Rigidbody2D* Collider2D::GetAttachedRigidbody() const
{
    b2Body* body = GetFixtureBody();
    if (body == nullptr || body->GetType() == b2_staticBody)
        return nullptr;
    return reinterpret_cast<Rigidbody2D*>(body->GetUserData().pointer);
}

b2Body* Collider2D::GetFixtureBody() const
{
    return m_Fixtures.empty() ? nullptr : m_Fixtures[0]->GetBody();
}

void Collider2D::RefilterFixtures()
{
    for (b2Fixture* fixture : m_Fixtures)
        fixture->Refilter();
}

// Unites the world boxes of every child shape, flat in z at the transform's position. Without
// fixtures the result is a box of zero size at that position.
AABB Collider2D::GetBounds() const
{
    const Transform* transform = GetTransformPtr();
    const Vector3f position = transform != nullptr ? transform->GetPosition() : Vector3f::zero;
    if (m_Fixtures.empty())
        return AABB(position, Vector3f::zero);
    const b2Transform& xf = m_Fixtures[0]->GetBody()->GetTransform();
    b2AABB total;
    total.lowerBound.SetZero();
    total.upperBound.SetZero();
    // The first box replaces `total` instead of joining it; otherwise the world origin would
    // always be included, and a shape spanning x = 5 to 6 would report 0 to 6.
    bool first = true;
    for (const b2Fixture* fixture : m_Fixtures)
    {
        const b2Shape* shape = fixture->GetShape();
        for (int child = 0; child < shape->GetChildCount(); ++child)
        {
            b2AABB box;
            shape->ComputeAABB(&box, xf, child);
            // The polygon skin is not part of the collider's extent.
            if (shape->GetType() == b2Shape::e_edge || shape->GetType() == b2Shape::e_polygon)
            {
                // Box2D widens these boxes by the shape's radius, so a box 1 wide with radius 0.01
                // comes back 1.02 wide and is cut to 1 again. A circle's radius is its real extent
                // and is left in.
                const b2Vec2 skin(shape->m_radius, shape->m_radius);
                box.lowerBound += skin;
                box.upperBound -= skin;
            }
            if (first)
                total = box;
            else
                total.Combine(box);
            first = false;
        }
    }
    const Vector3f min(total.lowerBound.x, total.lowerBound.y, position.z);
    const Vector3f max(total.upperBound.x, total.upperBound.y, position.z);
    AABB bounds;
    bounds.FromMinMax(min, max);
    return bounds;
}

bool Collider2D::OverlapPoint(const Vector2f& point) const
{
    if (!IsGameObjectActive())
        return false;
    // Box2D's edge shapes never contain a point, so a collider made only of edges gives false even
    // for a point on its line.
    for (const b2Fixture* fixture : m_Fixtures)
    {
        if (fixture->GetShape()->TestPoint(fixture->GetBody()->GetTransform(), b2Vec2(point.x, point.y)))
            return true;
    }
    return false;
}

// A collider on its own rigidbody can move and turn about z without a rebuild, because
// GetBodyFrame leaves both out of the matrix. The same holds for a child that moves along with its
// rigidbody parent.
void Collider2D::TransformChanged(int mask)
{
    const Physics2DManager* manager = GetPhysics2DManager();
    if (!IsAddedToManager() || (manager != nullptr && !manager->IsTransformMessageEnabled()))
        return;
    const BodyFrame frame = GetBodyFrame(nullptr);
    b2Body* body = frame.body;
    const Matrix4x4f& matrix = frame.matrix;
    // A new parent can mean another rigidbody even when the matrix comes out the same, so this is
    // checked before the comparison below could return early.
    if ((mask & kColliderParentBit) != 0)
    {
        const Orvix::GameObject* go = GetGameObjectPtr();
        const Rigidbody2D* now = go != nullptr ? Rigidbody2D::FindAttachedRigidbody(*go, nullptr) : nullptr;
        if (now != GetAttachedRigidbody())
        {
            RecreateCollider(true, nullptr);
            return;
        }
    }
    // The owner's scale is compared separately because the matrix can hide a change: doubling the
    // parent and halving a child at its origin gives the same matrix, yet still rebuilds.
    const Vector3f scale = body != nullptr ? BodyOwnerScale(*body) : Vector3f::one;
    const Vector3f ds = scale - m_BodyOwnerScale;
    const bool sameScale = ds.x * ds.x + ds.y * ds.y + ds.z * ds.z <= kColliderMatrixTolerance * kColliderMatrixTolerance;
    // A collider whose last build made nothing holds no matrix to compare with: the
    // identity it keeps would pass a placement that maps to the identity as unchanged.
    if (!m_Fixtures.empty() && sameScale && MatricesClose(matrix, m_RelativeMatrix))
        return;
    if ((mask & (kColliderPositionBit | kColliderRotationBit | kColliderScaleBit)) != 0)
        RecreateCollider(true, nullptr);
}

bool Collider2D::IsTouching(const Collider2D* other) const
{
    const Physics2DManager* manager = GetPhysics2DManager();
    return other != nullptr && manager != nullptr && manager->IsTouching(this, other);
}

bool Collider2D::IsTouchingLayers(int layerMask) const
{
    const Physics2DManager* manager = GetPhysics2DManager();
    return manager != nullptr && manager->IsTouchingLayers(this, layerMask);
}

void Collider2D::SetIsTrigger(bool trigger)
{
    if (trigger == m_IsTrigger)
        return;
    // Set before the rebuild, since CreateFixtures reads it for the sensor flag.
    m_IsTrigger = trigger;
    RecreateCollider(true, nullptr);
}

void Collider2D::SetUsedByEffector(bool used)
{
    m_UsedByEffector = used;
}

void Collider2D::SetOffset(const Vector2f& offset)
{
    // Compares squared lengths, so no root is needed. A shift of 0.000005 is below the tolerance
    // and ignored, keeping the old offset; the negated form also turns away NaN.
    if (!(SquaredDistance2D(offset, m_Offset) > kColliderOffsetTolerance * kColliderOffsetTolerance))
        return;
    m_Offset = offset;
    RecreateCollider(true, nullptr);
}

void Collider2D::SetMaterial(PPtr<PhysicsMaterial2D> material)
{
    // Only the reference changes here; friction and bounciness are read from it when
    // CreateFixtures runs.
    m_Material = material;
}

void RegisterClass_Collider2D()
{
    if (Object::GetClassRecord(ClassID_Behaviour) == nullptr)
        RegisterClassByID(ClassID_Behaviour);
    Object::RegisterClass(ClassID_Collider2D, ClassID_Behaviour, "Collider2D", sizeof(Collider2D), nullptr, true, false);
}

void InitializeClass_Collider2D()
{
    // The handlers cast the receiver to Collider2D without a check, which holds because they are
    // registered under this class's ID. The parameter type given must match what each handler
    // reads from the message data.
    RegisterMessageHandler(ClassID_Collider2D, kOnTransformChanged, &HandleCollider2DTransformChanged, kMessageParameterInt);
    RegisterMessageHandler(ClassID_Collider2D, kOnLayersChanged, &HandleCollider2DLayersChanged, kMessageParameterNone);
    RegisterMessageHandler(ClassID_Collider2D, kOnDidAddComponent, &HandleCollider2DComponentAdded, ClassID_Component);
    RegisterMessageHandler(ClassID_Collider2D, kOnDidRemoveComponent, &HandleCollider2DComponentRemoved, ClassID_Component);
}
