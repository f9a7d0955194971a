#pragma once
#include <box2d/b2_world_callbacks.h>
#include <cstdint>

#include "Runtime/Core/Math/Vector2.h"
#include "Runtime/Core/Utilities/Containers/FlatHashMap.h"
#include "Runtime/Core/Utilities/Containers/dynamic_array.h"

class b2Fixture;
class b2World;
class Collider2D;
class Rigidbody2D;

// Where a contact record stands between two dispatches.
enum ContactState2D
{
    kContact2DDropped = 0,   // erased at the next dispatch, no message
    kContact2DBegan = 1,     // enter to send
    kContact2DEnded = 2,     // exit to send
    kContact2DTouching = 3,  // reported and still touching: stay to send
    kContact2DShapesGone = 4 // fixtures rebuilt: exit unless they touch again this step
};

// One touching pair of colliders, kept across steps by the listener and
// copied into the dispatch queue. A collision message (parameter type
// 100007) carries a pointer to the queued copy; `perspective` names the
// side being told while it is sent.
struct ContactRecord2D
{
    Rigidbody2D* rigidbodyA; // null when collider A sits on the ground body
    Rigidbody2D* rigidbodyB;
    Collider2D* colliderA;
    Collider2D* colliderB;
    int32_t pointCount;       // 0..2 at the last pre-solve; 0 for triggers
    int32_t fixturePairCount; // fixture pairs of these colliders that touch now
    // The world manifold of the last pre-solve, in collider A to B terms.
    Vector2f normal; // from A towards B
    Vector2f points[2];
    float separations[2];
    Vector2f relativeVelocity; // B minus A at the first point
    int32_t state;             // ContactState2D
    uint8_t perspective;       // 1 while A's side is told, 0 for B's
    uint8_t trigger;           // either fixture is a sensor
    uint8_t reported;          // its enter message went out
    uint8_t enabled;           // Box2D's contact-enabled flag at the last begin or pre-solve
};

// ContactPoint2D as a receiving side sees it.
struct ContactPoint2DView
{
    Vector2f point;
    Vector2f normal;       // from the other collider towards the receiver
    Collider2D* collider;  // the other side's
    Collider2D* otherCollider; // the receiver's own
};

// Collision2D as the receiving side (chosen by the record's perspective) sees it.
struct Collision2DView
{
    Rigidbody2D* rigidbody; // the other side's, or null
    Collider2D* collider;   // the other side's
    int pointCount;
    ContactPoint2DView contacts[2];
    Vector2f relativeVelocity; // the receiver's velocity minus the other's
    bool enabled;
};

void BuildCollision2DView(const ContactRecord2D& record, Collision2DView& out);

// Box2D reports contacts per fixture pair and may report them several times
// within one step; scripts hear one enter, stay and exit per collider pair
// and fixed step. The listener keeps one record per ordered collider pair
// (lower instance ID first) during b2World::Step and turns the records into
// messages after it. Main thread.
class CollisionListener2D : public b2ContactListener
{
public:
    CollisionListener2D();
    ~CollisionListener2D() override;

    void BeginContact(b2Contact* contact) override;
    void EndContact(b2Contact* contact) override;
    void PreSolve(b2Contact* contact, const b2Manifold* oldManifold) override;

    // This Box2D never pairs two bodies of which neither is dynamic, yet a
    // trigger on a static or kinematic body meets kinematic colliders: after
    // each step the listener finds those pairs itself (a kinematic body on
    // one side, a sensor on either) and begins and ends them as contacts.
    void UpdateNonDynamicPairs(b2World& world);
    size_t GetNonDynamicPairCount() const { return m_NonDynamicPairs.size(); }

    // Live records of the collider take `state` (0 or 4); queued ones are cancelled.
    void ColliderShapesDestroyed(const Collider2D& collider, int state);
    // Erases the collider's records; queued ones are cancelled.
    void ColliderDeactivated(const Collider2D& collider);
    void RigidbodyRemoved(const Rigidbody2D& rigidbody);

    bool IsTouching(const Collider2D* a, const Collider2D* b) const;
    bool IsTouchingLayers(const Collider2D* collider, int layerMask) const;

    // Turns the records into enter, stay and exit messages and sends them.
    void DispatchContacts();

    // The record of a pair, or null (for tests and the effectors).
    const ContactRecord2D* FindRecord(const Collider2D* a, const Collider2D* b) const;
    size_t GetRecordCount() const { return m_Records.Size(); }
    size_t GetBucketCount() const { return m_Records.GetSlotCount(); }

private:
    // A collider pair, lower instance ID first. Pairs compare by collider;
    // the instance IDs hash without touching the colliders.
    struct Pair
    {
        const Collider2D* first = nullptr;
        const Collider2D* second = nullptr;
        int32_t firstID = 0;
        int32_t secondID = 0;
        bool operator==(const Pair& other) const { return first == other.first && second == other.second; }
    };
    struct PairHash
    {
        uint32_t operator()(const Pair& pair) const;
    };

    static Pair MakePair(const Collider2D* a, const Collider2D* b);
    // Null for a null or self pair, or one without a record.
    ContactRecord2D* Find(const Collider2D* a, const Collider2D* b) const;
    ContactRecord2D& Insert(const Collider2D* a, const Collider2D* b);
    // A fixture pair starts or stops touching (Box2D's or one found here).
    void BeginFixturePair(b2Fixture* fixtureA, b2Fixture* fixtureB, bool enabled);
    void EndColliderPair(Collider2D* a, Collider2D* b);
    // Drops the collider's pairs and the effectors' records of them.
    void ForgetNonDynamicPairs(const Collider2D& collider);

    // Erases every record the predicate picks, then gives room back when sparse.
    template<class Predicate>
    void EraseRecords(Predicate pick);
    void ShrinkIfSparse();
    void CancelQueued(const void* object);
    void SendRecord(size_t index);

    // Erasing while walking it is safe; only the walks' ends shrink it.
    mutable FlatHashMap<Pair, ContactRecord2D, PairHash> m_Records;
    dynamic_array<ContactRecord2D> m_Queue; // empty outside DispatchContacts, kept for its room

public:
    // A touching fixture pair that Box2D does not see, lower fixture address first.
    struct FixturePair
    {
        b2Fixture* fixtureA;
        b2Fixture* fixtureB;
        Collider2D* colliderA;
        Collider2D* colliderB;
        int childA; // the shape children found touching
        int childB;
    };

private:
    dynamic_array<FixturePair> m_NonDynamicPairs; // sorted by fixture addresses
    dynamic_array<FixturePair> m_FoundPairs;      // this step's, kept for its room
};
