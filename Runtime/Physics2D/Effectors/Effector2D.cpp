/*
 * Keeps a list of the contacts an effector's colliders take part in and decides which pairs
 * effectors let touch. A begin event is looked at from both sides: a side with an effector gets a
 * record, which is stored and then passed to OnContactBegin, and the matching end event takes it
 * out again. Pre-solve events are passed on without being stored. Force effectors read the list in
 * FixedUpdate and share their force and drag fields through ForceEffector2D. Records hold raw
 * pointers, so they are usable only until the matching end event.
 */
#include "Runtime/Physics2D/Effectors/Effector2D.h"

#include <box2d/b2_body.h>
#include <box2d/b2_contact.h>
#include <box2d/b2_fixture.h>

#include "Runtime/Core/Objects/ClassRegistration.h"
#include "Runtime/Physics2D/Colliders/Collider2D.h"
#include "Runtime/Physics2D/World/Physics2DManager.h"
#include "Runtime/Physics2D/World/Physics2DWorld.h"
#include "Runtime/Scene/GameObject/GameObject.h"
#include "Runtime/Serialization/Transfer/MathTransfer.h"
#include "Runtime/Serialization/Transfer/TransferFunctions.h"

namespace
{
// Exactly 2^-23: 23 random bits stay below 1.
const float kEffectorRandomScale = 1.0f / 8388608.0f;

// A touching fixture pair seen from one side; false when that side has no acting effector.
bool MakeEffectorContact(b2Fixture* fixtureA, int childA, b2Fixture* fixtureB, int childB, b2Contact* contact, bool sideA,
                         EffectorContact& out, Effector2D*& effector)
{
    b2Fixture* own = sideA ? fixtureA : fixtureB;
    b2Fixture* other = sideA ? fixtureB : fixtureA;
    Collider2D* ownCollider = Collider2D::FromFixture(own);
    Collider2D* otherCollider = Collider2D::FromFixture(other);
    // On a false return out is untouched and effector may be unset or null, so callers must use
    // neither.
    if (ownCollider == nullptr || otherCollider == nullptr || !ownCollider->GetUsedByEffector())
        return false;
    effector = Effector2D::OfCollider(*ownCollider);
    if (effector == nullptr)
        return false;
    out.ownBody = own->GetBody();
    out.ownCollider = ownCollider;
    out.ownFixture = own;
    out.ownChildIndex = sideA ? childA : childB;
    out.otherBody = other->GetBody();
    out.otherCollider = otherCollider;
    out.otherFixture = other;
    out.otherChildIndex = sideA ? childB : childA;
    out.contact = contact;
    out.ownIsA = sideA;
    return true;
}

bool MakeEffectorContact(b2Contact& contact, bool sideA, EffectorContact& out, Effector2D*& effector)
{
    return MakeEffectorContact(contact.GetFixtureA(), contact.GetChildIndexA(), contact.GetFixtureB(), contact.GetChildIndexB(), &contact,
                               sideA, out, effector);
}

// Drops at most one record, the first that matches, and keeps the others in order. Returning right
// after the erase matters, since the elements behind it have moved down one place.
template<class Predicate>
void ForgetEffectorContact(Effector2D* effector, dynamic_array<EffectorContact>& contacts, Predicate matches)
{
    if (effector == nullptr)
        return;
    for (size_t i = 0; i < contacts.size(); ++i)
    {
        if (matches(contacts[i]))
        {
            contacts.erase(contacts.begin() + i);
            return;
        }
    }
}

Effector2D* EffectorOfFixture2D(b2Fixture* fixture)
{
    const Collider2D* collider = Collider2D::FromFixture(fixture);
    return collider != nullptr ? Effector2D::OfCollider(*collider) : nullptr;
}
}

// Shifts the four state words along and mixes a new w from the old x and w. The low 23 bits become
// the result, few enough for a float to hold exactly. From the starting state t is 0, w becomes
// 0x714AC516, its low bits are 4900118, and the first draw is about 0.584.
float EffectorRandom::Draw()
{
    uint32_t t = x ^ (x << 11);
    t ^= t >> 8;
    x = y;
    y = z;
    z = w;
    w = w ^ (w >> 19) ^ t;
    return static_cast<float>(w & 0x7FFFFFu) * kEffectorRandomScale;
}

// Drag 2 with a dt of 0.02 gives 1 / 1.04, about 0.962. For a non-negative dt the factor stays
// above 0 and at most 1, so even a huge drag slows a body without reversing it, which a plain 1 -
// drag * dt would not ensure.
float EffectorDragFactor(float drag, float dt)
{
    return drag > 0.0f ? 1.0f / (1.0f + drag * dt) : 1.0f;
}

void ApplyEffectorDrag2D(b2Body& body, float drag, float angularDrag, float dt)
{
    if (body.GetType() == b2_staticBody)
        return;
    if (drag > 0.0f)
    {
        const b2Vec2 velocity = EffectorDragFactor(drag, dt) * body.GetLinearVelocity();
        body.SetLinearVelocity(velocity);
        if (velocity.x != 0.0f || velocity.y != 0.0f)
            body.SetAwake(true);
    }
    if (angularDrag > 0.0f)
    {
        const float velocity = EffectorDragFactor(angularDrag, dt) * body.GetAngularVelocity();
        body.SetAngularVelocity(velocity);
        if (velocity != 0.0f)
            body.SetAwake(true);
    }
}

Effector2D::Effector2D(MemLabelIdentifier label) : Behaviour(label), m_Contacts(kMemPhysics2D), m_ManagerNode(this) {}

Effector2D::~Effector2D()
{
    // Takes the node out of whatever list still holds it, so that no list is left pointing at a
    // destroyed effector.
    m_ManagerNode.Unlink();
}

template<class TransferFunction>
void Effector2D::Transfer(TransferFunction& transfer)
{
    Behaviour::Transfer(transfer);
    transfer.Transfer(m_ColliderMask, "m_ColliderMask");
}

IMPLEMENT_OBJECT_SERIALIZE(Effector2D)
INSTANTIATE_OBJECT_TRANSFER(Effector2D)

void Effector2D::Reset()
{
    Behaviour::Reset();
    // All 32 bits set, so a reset effector accepts any layer.
    m_ColliderMask.m_Bits = 0xFFFFFFFFu;
}

void Effector2D::OnCreatedOrLoaded(AwakeFromLoadMode mode)
{
    Behaviour::OnCreatedOrLoaded(mode);
    // Under other modes, pairs that were already filtered keep their verdict until something else
    // refilters them.
    if (mode == kAwakeDefault || (mode & (kAwakeInstantiated | kAwakeActivated)) != 0)
        RefilterColliders();
}

void Effector2D::AddToManager()
{
    Physics2DManager* manager = GetPhysics2DManager();
    if (NeedsContacts() && manager != nullptr)
        manager->AddEffector(*this);
}

// NeedsContacts must answer the same here as it did in AddToManager; an override that changed its
// answer in between would leave an added effector in the manager's care.
void Effector2D::RemoveFromManager()
{
    Physics2DManager* manager = GetPhysics2DManager();
    if (NeedsContacts() && manager != nullptr)
        manager->RemoveEffector(*this);
}

void Effector2D::RefilterColliders()
{
    const Orvix::GameObject* go = GetGameObjectPtr();
    if (!GetEnabled() || go == nullptr)
        return;
    for (size_t i = 0; i < go->GetComponentCount(); ++i)
    {
        Collider2D* collider = ObjectCast<Collider2D>(go->GetComponentAtIndex(i));
        // Colliders not used by an effector are left alone, as their pairs do not depend on this
        // one's mask unless the other side does.
        if (collider != nullptr && collider->GetEnabled() && collider->GetUsedByEffector() && collider->GetShapeCount() > 0)
            collider->RefilterFixtures();
    }
}

void Effector2D::SetColliderMask(int mask)
{
    // The cast keeps the bit pattern: -1 is stored as 0xFFFFFFFF and GetColliderMask gives -1
    // back.
    m_ColliderMask.m_Bits = static_cast<uint32_t>(mask);
    RefilterColliders();
}

Effector2D* Effector2D::OfCollider(const Collider2D& collider)
{
    return ObjectCast<Effector2D>(collider.GetEffector());
}

void Effector2D::HandleBeginContact(b2Contact& contact)
{
    BeginContacts(contact.GetFixtureA(), contact.GetChildIndexA(), contact.GetFixtureB(), contact.GetChildIndexB(), &contact);
}

void Effector2D::HandleBeginFixturePair(b2Fixture* fixtureA, int childA, b2Fixture* fixtureB, int childB)
{
    BeginContacts(fixtureA, childA, fixtureB, childB, nullptr);
}

void Effector2D::BeginContacts(b2Fixture* fixtureA, int childA, b2Fixture* fixtureB, int childB, b2Contact* contact)
{
    // Both colliders may belong to effectors. Each then gets its own record with the own and other
    // roles swapped, so one contact can produce two records.
    for (int side = 0; side < 2; ++side)
    {
        EffectorContact record;
        Effector2D* effector;
        if (!MakeEffectorContact(fixtureA, childA, fixtureB, childB, contact, side == 0, record, effector))
            continue;
        // Gates the storing alone: an effector that needs no contact list is still told of the
        // contact. Storing comes first, so GetContacts already includes the record inside
        // OnContactBegin.
        if (effector->NeedsContacts())
            effector->m_Contacts.push_back(record);
        effector->OnContactBegin(record);
    }
}

void Effector2D::HandlePreSolve(b2Contact& contact)
{
    for (int side = 0; side < 2; ++side)
    {
        EffectorContact record;
        Effector2D* effector;
        if (MakeEffectorContact(contact, side == 0, record, effector))
            effector->OnContactPreSolve(record);
    }
}

void Effector2D::HandleEndContact(b2Contact& contact)
{
    // The contact's address is the key. Records of pairs without a Box2D contact hold null there
    // and can never match.
    const auto sameContact = [&](const EffectorContact& record) { return record.contact == &contact; };
    // The lookup does not ask GetUsedByEffector, unlike the one at the begin, so a flag cleared in
    // between does not by itself keep a stale record in the list.
    Effector2D* a = EffectorOfFixture2D(contact.GetFixtureA());
    if (a != nullptr)
        ForgetEffectorContact(a, a->m_Contacts, sameContact);
    Effector2D* b = EffectorOfFixture2D(contact.GetFixtureB());
    if (b != nullptr)
        ForgetEffectorContact(b, b->m_Contacts, sameContact);
}

// Reads only the colliders: the fixtures may be on their way out and serve as keys.
void Effector2D::HandleEndFixturePair(const Collider2D& colliderA, const b2Fixture* fixtureA, const Collider2D& colliderB,
                                      const b2Fixture* fixtureB)
{
    for (int side = 0; side < 2; ++side)
    {
        const b2Fixture* own = side == 0 ? fixtureA : fixtureB;
        const b2Fixture* other = side == 0 ? fixtureB : fixtureA;
        Effector2D* effector = OfCollider(side == 0 ? colliderA : colliderB);
        if (effector != nullptr)
            ForgetEffectorContact(effector, effector->m_Contacts, [&](const EffectorContact& record) {
                // Requiring a null contact leaves alone a record that a real Box2D contact made
                // for the same two fixtures; that one goes through HandleEndContact.
                return record.contact == nullptr && record.ownFixture == own && record.otherFixture == other;
            });
    }
}

bool Effector2D::Accepts(const Collider2D& other) const
{
    if (RejectsAllContacts())
        return false;
    const Orvix::GameObject* go = other.GetGameObjectPtr();
    // Without a game object the collider counts as layer 0, whose bit is 1. A mask of 4 would turn
    // it away, a mask of 5 would accept it.
    const uint32_t layerBit = go != nullptr ? go->GetLayerMask() : 1u;
    if ((m_ColliderMask.m_Bits & layerBit) == 0)
        return false;
    const b2Body* body = other.GetFixtureBody();
    // The other collider also needs a body that can move, so an effector never accepts static
    // ground or a collider without a body.
    return body != nullptr && body->GetType() != b2_staticBody;
}

bool Effector2D::ShouldCollide(const Collider2D& a, const Collider2D& b)
{
    if (!a.GetEnabled() || !b.GetEnabled())
        return false;
    // Each side used by an effector has to accept the other, so with two effectors both must
    // agree. A collider marked as used by an effector but having none collides with nothing.
    if (a.GetUsedByEffector())
    {
        const Effector2D* effector = OfCollider(a);
        if (effector == nullptr || !effector->Accepts(b))
            return false;
    }
    if (b.GetUsedByEffector())
    {
        const Effector2D* effector = OfCollider(b);
        if (effector == nullptr || !effector->Accepts(a))
            return false;
    }
    return true;
}

void RegisterClass_Effector2D()
{
    if (Object::GetClassRecord(ClassID_Behaviour) == nullptr)
        RegisterClassByID(ClassID_Behaviour);
    // No factory is given, since the pure virtual functions keep this class from being
    // instantiated.
    Object::RegisterClass(ClassID_Effector2D, ClassID_Behaviour, "Effector2D", sizeof(Effector2D), nullptr, true, false);
}

// --- ForceEffector2D -------------------------------------------------------------------------------

ForceEffector2D::ForceEffector2D(MemLabelIdentifier label, float defaultMagnitude)
    : Effector2D(label), m_ForceMagnitude(defaultMagnitude), m_ForceVariation(0.0f), m_Drag(0.0f), m_AngularDrag(0.0f),
      m_ForceTarget(kEffectorSelectRigidbody2D), m_DefaultMagnitude(defaultMagnitude)
{
}

// Goes back to the magnitude the subclass passed to the constructor, 10 for the area effector. The
// random state is not rewound, so the draws go on where they were.
void ForceEffector2D::ResetForce()
{
    m_ForceMagnitude = m_DefaultMagnitude;
    m_ForceVariation = 0.0f;
    m_Drag = 0.0f;
    m_AngularDrag = 0.0f;
    m_ForceTarget = kEffectorSelectRigidbody2D;
}

void ForceEffector2D::ClampForce()
{
    SetForceMagnitude(m_ForceMagnitude);
    SetForceVariation(m_ForceVariation);
    SetDrag(m_Drag);
    SetAngularDrag(m_AngularDrag);
    // SetForceTarget and loading store the byte unchecked, so this is where a value such as 7
    // falls back to the centre of mass. The field is unsigned and needs no lower test.
    if (m_ForceTarget >= 2)
        m_ForceTarget = kEffectorSelectRigidbody2D;
}

void ForceEffector2D::SetForceMagnitude(float magnitude)
{
    // The range is symmetric because a negative magnitude is valid and pushes the opposite way.
    m_ForceMagnitude = ClampPhysics2DValue(magnitude, -kMaxValue, kMaxValue);
}

void ForceEffector2D::SetForceVariation(float variation)
{
    m_ForceVariation = ClampPhysics2DValue(variation, -kMaxValue, kMaxValue);
}

void ForceEffector2D::SetDrag(float drag)
{
    // Zero is the floor, and EffectorDragFactor reads it as no drag at all.
    m_Drag = ClampPhysics2DValue(drag, 0.0f, kMaxValue);
}

void ForceEffector2D::SetAngularDrag(float drag)
{
    m_AngularDrag = ClampPhysics2DValue(drag, 0.0f, kMaxValue);
}
