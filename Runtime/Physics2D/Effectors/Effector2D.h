#pragma once
#include <cstdint>

#include "Runtime/Core/Utilities/Containers/dynamic_array.h"
#include "Runtime/Core/Utilities/Containers/IntrusiveList.h"
#include "Runtime/Scene/Behaviour/Behaviour.h"
#include "Runtime/Serialization/Transfer/BitField.h"
#include "Runtime/Serialization/Transfer/SerializeMacros.h"

class b2Body;
class b2Contact;
class b2Fixture;
class Collider2D;
struct b2Vec2;

// One reported contact of an effector-side collider.
struct EffectorContact
{
    b2Body* ownBody;
    Collider2D* ownCollider; // has m_UsedByEffector
    b2Fixture* ownFixture;
    int ownChildIndex;
    b2Body* otherBody;
    Collider2D* otherCollider;
    b2Fixture* otherFixture;
    int otherChildIndex;
    b2Contact* contact; // null for a pair Box2D does not pair itself (see CollisionListener2D)
    bool ownIsA; // the effector side is the contact's fixture A
};

// Xorshift-128 draws in [0, 1); every effector starts from the same state.
struct EffectorRandom
{
    uint32_t x = 0, y = 1, z = 0x6C078966u, w = 0x714ACB3Fu;

    float Draw();
};

// The effector drag: value * 1 / (1 + drag * dt) for drag > 0, else value.
float EffectorDragFactor(float drag, float dt);
// Applies the effector drag to a non-static body's linear or angular velocity and wakes it unless it stopped.
void ApplyEffectorDrag2D(b2Body& body, float drag, float angularDrag, float dt);

// Class 248 (abstract): acts on the contacts of the colliders of its game
// object that have m_UsedByEffector. The contact listener reports those
// contacts here, the pair filter asks it which pairs may touch, and the 2D
// manager runs its fixed update while it holds contacts. Main thread.
class Effector2D : public Behaviour
{
public:
    explicit Effector2D(MemLabelIdentifier label);
    ~Effector2D() override;

    ORVIX_DECLARE_CLASS_ID(Effector2D)
    DECLARE_OBJECT_SERIALIZE()
    void Reset() override;
    void OnCreatedOrLoaded(AwakeFromLoadMode mode) override;

    virtual void OnContactBegin(const EffectorContact&) {}
    virtual void OnContactPreSolve(const EffectorContact&) {}
    virtual void FixedUpdate(float) {}
    virtual bool NeedsContacts() const { return true; }
    virtual bool RejectsAllContacts() const { return false; }
    virtual bool GetRequiresCollider() const { return true; }
    virtual bool GetDesignedForTrigger() const = 0;
    virtual bool GetDesignedForNonTrigger() const = 0;
    // While enabled: Box2D asks the pair filter again for every effector collider of the game object.
    virtual void RefilterColliders();

    void SetColliderMask(int mask);
    int GetColliderMask() const { return static_cast<int>(m_ColliderMask.m_Bits); }
    const dynamic_array<EffectorContact>& GetContacts() const { return m_Contacts; }
    IntrusiveListNode<Effector2D>& GetManagerNode() { return m_ManagerNode; }

    // Hooks of the contact listener and the pair filter.
    static void HandleBeginContact(b2Contact& contact);
    static void HandlePreSolve(b2Contact& contact);
    static void HandleEndContact(b2Contact& contact);
    // The same for a touching fixture pair that Box2D does not pair itself; its records have no contact.
    static void HandleBeginFixturePair(b2Fixture* fixtureA, int childA, b2Fixture* fixtureB, int childB);
    static void HandleEndFixturePair(const Collider2D& colliderA, const b2Fixture* fixtureA, const Collider2D& colliderB,
                                     const b2Fixture* fixtureB);
    static bool ShouldCollide(const Collider2D& a, const Collider2D& b);
    // The effector of a collider's game object, or null.
    static Effector2D* OfCollider(const Collider2D& collider);

protected:
    void AddToManager() override;
    void RemoveFromManager() override;

    BitField m_ColliderMask;

private:
    bool Accepts(const Collider2D& other) const;
    static void BeginContacts(b2Fixture* fixtureA, int childA, b2Fixture* fixtureB, int childB, b2Contact* contact);

    dynamic_array<EffectorContact> m_Contacts;
    IntrusiveListNode<Effector2D> m_ManagerNode;
};

// Where an effector's force acts on a touching body.
enum EffectorSelection2D
{
    kEffectorSelectRigidbody2D = 0, // the centre of mass
    kEffectorSelectCollider2D = 1   // the centre of the touching shape's bounds
};

// What the area and point effectors share: a trigger-only effector with a
// force magnitude that may vary from step to step, a force target and a drag.
// Each subclass transfers the fields in its own order.
class ForceEffector2D : public Effector2D
{
public:
    bool GetDesignedForTrigger() const override { return true; }
    bool GetDesignedForNonTrigger() const override { return false; }

    // Clamped to the fields' ranges; the force target is stored as given.
    void SetForceMagnitude(float magnitude);
    float GetForceMagnitude() const { return m_ForceMagnitude; }
    void SetForceVariation(float variation);
    float GetForceVariation() const { return m_ForceVariation; }
    void SetDrag(float drag);
    float GetDrag() const { return m_Drag; }
    void SetAngularDrag(float drag);
    float GetAngularDrag() const { return m_AngularDrag; }
    void SetForceTarget(int target) { m_ForceTarget = static_cast<uint8_t>(target); }
    int GetForceTarget() const { return m_ForceTarget; }

protected:
    static constexpr float kMaxValue = 1000000.0f;

    ForceEffector2D(MemLabelIdentifier label, float defaultMagnitude);

    // The shared fields back to their defaults, or into their ranges.
    void ResetForce();
    void ClampForce();
    // This step's magnitude: one draw per step, every touching body gets the same.
    float DrawForceMagnitude() { return m_ForceMagnitude + m_ForceVariation * m_Random.Draw(); }

    float m_ForceMagnitude; // [-1000000, 1000000]
    float m_ForceVariation; // [-1000000, 1000000]
    float m_Drag;           // [0, 1000000]
    float m_AngularDrag;    // [0, 1000000]
    uint8_t m_ForceTarget;  // EffectorSelection2D

private:
    float m_DefaultMagnitude;
    EffectorRandom m_Random;
};

void RegisterClass_Effector2D();
