/*
 * Turns Box2D's begin, end and pre-solve callbacks into a map of records keyed by collider pair,
 * then into queued messages. During a step the callbacks only edit records, with the effectors
 * called ahead of them. UpdateNonDynamicPairs feeds sensor pairs without a dynamic body through
 * the same begin and end path, so it has to run before DispatchContacts for its changes to be told
 * in the same step. Dispatch first walks the map and copies records into the queue, then sends, so
 * callbacks run when the walk is over. Removal hooks edit both the map and the queue.
 */
#include "Runtime/Physics2D/Contacts/CollisionListener2D.h"

#include <box2d/b2_body.h>
#include <box2d/b2_collision.h>
#include <box2d/b2_contact.h>
#include <box2d/b2_fixture.h>
#include <box2d/b2_world.h>
#include <algorithm>
#include <utility>

#include "Runtime/Core/Messages/EngineMessages.h"
#include "Runtime/Core/Objects/Object.h"
#include "Runtime/Physics2D/Bodies/Rigidbody2D.h"
#include "Runtime/Physics2D/Colliders/Collider2D.h"
#include "Runtime/Physics2D/Contacts/ContactFilter2D.h"
#include "Runtime/Physics2D/Effectors/Effector2D.h"
#include "Runtime/Physics2D/Settings/Physics2DSettings.h"
#include "Runtime/Physics2D/World/Physics2DWorld.h"
#include "Runtime/Scene/GameObject/GameObject.h"

namespace
{
bool IsColliderLive2D(const Collider2D* collider)
{
    return collider != nullptr && collider->GetEnabled() && collider->IsGameObjectActive();
}

// Includes the body's spin: a body turning in place still has a velocity at a point away from its
// centre.
Vector2f PointVelocity2D(const b2Body& body, const b2Vec2& point)
{
    const b2Vec2 v = body.GetLinearVelocityFromWorldPoint(point);
    return Vector2f(v.x, v.y);
}

// The messages of a queued record: enter, exit or stay of the trigger or collision kind.
const MessageDescriptor& ContactMessage2D(const ContactRecord2D& record)
{
    if (record.trigger)
    {
        if (record.state == kContact2DBegan)
            return kOnTriggerEnter2D;
        return record.state == kContact2DEnded ? kOnTriggerExit2D : kOnTriggerStay2D;
    }
    if (record.state == kContact2DBegan)
        return kOnCollisionEnter2D;
    return record.state == kContact2DEnded ? kOnCollisionExit2D : kOnCollisionStay2D;
}
}

// Flips the stored A-to-B terms for whoever is being told. With A moving at (3, 0) and B at rest
// the record holds B minus A, (-3, 0); told to A the sign is -1 and the view reads (3, 0), told to
// B it stays (-3, 0). The normal flips by the same rule, so it points at the receiver on both
// sides.
void BuildCollision2DView(const ContactRecord2D& record, Collision2DView& out)
{
    const bool receiverIsA = record.perspective != 0;
    out.rigidbody = receiverIsA ? record.rigidbodyB : record.rigidbodyA;
    out.collider = receiverIsA ? record.colliderB : record.colliderA;
    Collider2D* own = receiverIsA ? record.colliderA : record.colliderB;
    const float sign = receiverIsA ? -1.0f : 1.0f;
    // Bounds the loop to the two-element arrays of the record and the view: a count of 5 becomes
    // 2, and -1 becomes 0.
    out.pointCount = record.pointCount < 0 ? 0 : (record.pointCount > 2 ? 2 : record.pointCount);
    for (int i = 0; i < out.pointCount; ++i)
    {
        out.contacts[i].point = record.points[i];
        out.contacts[i].normal = Vector2f(record.normal.x * sign, record.normal.y * sign);
        out.contacts[i].collider = out.collider;
        out.contacts[i].otherCollider = own;
    }
    out.relativeVelocity = Vector2f(record.relativeVelocity.x * sign, record.relativeVelocity.y * sign);
    out.enabled = record.enabled != 0;
}

CollisionListener2D::CollisionListener2D() : m_Records(kMemPhysics2D), m_Queue(kMemPhysics2D)
{
}

CollisionListener2D::~CollisionListener2D() {}

// Mixes the IDs in unsigned arithmetic, where overflow wraps by definition. The result depends on
// which ID comes first, so keys have to come from MakePair; equal pairs hash alike only while the
// colliders keep their instance IDs.
uint32_t CollisionListener2D::PairHash::operator()(const Pair& pair) const
{
    const uint32_t t = static_cast<uint32_t>(pair.firstID) * 4097u + 0x7ED55D16u;
    const uint32_t u = (t ^ static_cast<uint32_t>(pair.secondID) ^ (t >> 19) ^ 0xC761C23Cu) * 33u;
    return (u + 0xE9F8CC1Du) ^ ((u + 0x165667B1u) << 9);
}

// Gives both argument orders one key: IDs 40 and 12 become (12, 40) whichever is passed first.
// Both pointers are dereferenced, so callers rule out null beforehand, as Find does. The key order
// says nothing about which collider is A in the record.
CollisionListener2D::Pair CollisionListener2D::MakePair(const Collider2D* a, const Collider2D* b)
{
    if (b->GetInstanceID() < a->GetInstanceID())
        std::swap(a, b);
    Pair pair;
    pair.first = a;
    pair.second = b;
    pair.firstID = a->GetInstanceID();
    pair.secondID = b->GetInstanceID();
    return pair;
}

ContactRecord2D* CollisionListener2D::Find(const Collider2D* a, const Collider2D* b) const
{
    if (a == nullptr || b == nullptr || a == b)
        return nullptr;
    return m_Records.Find(MakePair(a, b));
}

// The map may already hold the pair, so the record is blanked after the insertion in either case.
// A blank record has state 0, which is kContact2DDropped; the caller has to set a state before the
// next dispatch or the record is erased there.
ContactRecord2D& CollisionListener2D::Insert(const Collider2D* a, const Collider2D* b)
{
    ContactRecord2D* record = m_Records.Insert(MakePair(a, b), ContactRecord2D()).first;
    *record = ContactRecord2D();
    return *record;
}

// The predicate gets the record by mutable reference and may do more than pick: DispatchContacts
// also queues records and advances their states in it. Shrinking waits until the walk is over,
// because it rebuilds the storage being walked.
template<class Predicate>
void CollisionListener2D::EraseRecords(Predicate pick)
{
    m_Records.ForEach([&](const Pair& pair, ContactRecord2D& record) {
        if (pick(pair, record))
            m_Records.Erase(pair);
    });
    ShrinkIfSparse();
}

// Room goes back once under a fifth of the slots hold records.
void CollisionListener2D::ShrinkIfSparse()
{
    // With 64 slots, 12 records give 60 and the map shrinks, while 13 give 65 and it stays. The
    // first test keeps a map at its minimum size from being shrunk again and again.
    if (m_Records.GetSlotCount() > FlatHashMap<Pair, ContactRecord2D, PairHash>::kMinSlotCount &&
        m_Records.Size() * 5 < m_Records.GetSlotCount())
        m_Records.ShrinkToFit();
}

const ContactRecord2D* CollisionListener2D::FindRecord(const Collider2D* a, const Collider2D* b) const
{
    return Find(a, b);
}

void CollisionListener2D::BeginContact(b2Contact* contact)
{
    // Goes first because it is handed the contact itself: whatever it does to the enabled flag is
    // then part of the value read on the next line.
    Effector2D::HandleBeginContact(*contact);
    BeginFixturePair(contact->GetFixtureA(), contact->GetFixtureB(), contact->IsEnabled());
}

// Folds fixture pairs into one record per collider pair. The first touching pair fills the record
// and later ones only raise the count, so the A and B order and the trigger flag are those of the
// first. PreSolve has to allow for later pairs that arrive in the opposite order.
void CollisionListener2D::BeginFixturePair(b2Fixture* fixtureA, b2Fixture* fixtureB, bool touchingEnabled)
{
    Collider2D* a = Collider2D::FromFixture(fixtureA);
    Collider2D* b = Collider2D::FromFixture(fixtureB);
    // Fixtures without a collider get no record, nor do two fixtures that belong to the same
    // collider.
    if (a == nullptr || b == nullptr || a == b)
        return;
    const uint8_t enabled = touchingEnabled ? 1 : 0;
    ContactRecord2D* found = Find(a, b);
    if (found != nullptr && (found->state == kContact2DBegan || found->state == kContact2DTouching))
    {
        found->enabled = enabled;
        ++found->fixturePairCount;
        return;
    }
    ContactRecord2D& record = found != nullptr ? *found : Insert(a, b);
    // Has to be read before the state is overwritten below. Only a record whose fixtures were
    // rebuilt since the last dispatch counts as refilled.
    const bool refilled = found != nullptr && record.state == kContact2DShapesGone;
    record.enabled = enabled;
    record.fixturePairCount = 1;
    record.rigidbodyA = a->GetAttachedRigidbody();
    record.rigidbodyB = b->GetAttachedRigidbody();
    record.colliderA = a;
    record.colliderB = b;
    record.perspective = 0;
    record.trigger = fixtureA->IsSensor() || fixtureB->IsSensor() ? 1 : 0;
    // Hides points left in a reused record until a pre-solve supplies new ones. Box2D runs no
    // pre-solve for sensors, so trigger records stay at 0.
    record.pointCount = 0;
    record.relativeVelocity = Vector2f(0.0f, 0.0f);
    if (refilled)
    {
        // `reported` stays set, so scripts hear a stay instead of an exit and a second enter when
        // a shape is rebuilt and touches again.
        record.state = kContact2DTouching;
    }
    else
    {
        record.state = kContact2DBegan;
        record.reported = 0;
    }
}

void CollisionListener2D::EndContact(b2Contact* contact)
{
    Effector2D::HandleEndContact(*contact);
    contact->SetEnabled(true);
    EndColliderPair(Collider2D::FromFixture(contact->GetFixtureA()), Collider2D::FromFixture(contact->GetFixtureB()));
}

// Undoes one BeginFixturePair. With two fixture pairs touching, the first end takes the count from
// 2 to 1 and returns; the second reaches 0 and settles the record's fate. Null colliders and pairs
// already erased by a removal hook have no record and end here quietly.
void CollisionListener2D::EndColliderPair(Collider2D* a, Collider2D* b)
{
    ContactRecord2D* found = Find(a, b);
    if (found == nullptr)
        return;
    ContactRecord2D& record = *found;
    if (--record.fixturePairCount > 0)
        return;
    // Comes before the state test, so a disabled or inactive collider drops the record whatever
    // its state, and no exit is sent for it.
    if (!IsColliderLive2D(a) || !IsColliderLive2D(b))
    {
        record.state = kContact2DDropped;
        return;
    }
    // These states were set by ColliderShapesDestroyed. An end that arrives afterwards must not
    // turn them into a plain exit, or a rebuilt shape could no longer carry on its contact.
    if (record.state == kContact2DDropped || record.state == kContact2DShapesGone)
        return;
    // Began and ended within one step: nothing is ever said about it.
    if (!record.reported)
    {
        // The record reference is dead after this, so nothing below may read it.
        m_Records.Erase(MakePair(a, b));
        ShrinkIfSparse();
    }
    else
        record.state = kContact2DEnded;
}

// Refreshes the geometry that collision messages carry. When several fixture pairs of the same
// colliders touch, each call overwrites the last, so the record describes the latest one.
void CollisionListener2D::PreSolve(b2Contact* contact, const b2Manifold*)
{
    Effector2D::HandlePreSolve(*contact);
    b2Fixture* fixtureA = contact->GetFixtureA();
    b2Fixture* fixtureB = contact->GetFixtureB();
    ContactRecord2D* found = Find(Collider2D::FromFixture(fixtureA), Collider2D::FromFixture(fixtureB));
    if (found == nullptr)
        return;
    ContactRecord2D& record = *found;
    // Read after the effectors had the contact, and stored even for records whose geometry is left
    // alone below.
    record.enabled = contact->IsEnabled() ? 1 : 0;
    if (record.state != kContact2DBegan && record.state != kContact2DTouching && record.state != kContact2DShapesGone)
        return;
    // The record keeps the order of the contact that filled it; a later
    // fixture pair may come the other way round.
    const bool swapped = Collider2D::FromFixture(fixtureA) != record.colliderA;
    const b2Manifold* manifold = contact->GetManifold();
    b2WorldManifold world;
    // Box2D's manifold is in body-local terms; this gives world points and a normal from the
    // contact's fixture A to its fixture B.
    world.Initialize(manifold, fixtureA->GetBody()->GetTransform(), fixtureA->GetShape()->m_radius, fixtureB->GetBody()->GetTransform(),
                     fixtureB->GetShape()->m_radius);
    record.pointCount = manifold->pointCount;
    const float sign = swapped ? -1.0f : 1.0f;
    record.normal = Vector2f(world.normal.x * sign, world.normal.y * sign);
    // Copies both slots whatever the count. With one contact point the second slot holds nothing
    // meaningful, so readers must go by pointCount.
    for (int i = 0; i < 2; ++i)
    {
        record.points[i] = Vector2f(world.points[i].x, world.points[i].y);
        record.separations[i] = world.separations[i];
    }
    // Puts the bodies in the record's order, matching the flipped normal. If the record's A moves
    // at (3, 0) and its B at (-1, 0), the result is (-4, 0) whichever way round the contact came.
    // The velocities are those from before the solver answers this contact.
    const b2Body& bodyA = *(swapped ? fixtureB : fixtureA)->GetBody();
    const b2Body& bodyB = *(swapped ? fixtureA : fixtureB)->GetBody();
    const Vector2f va = PointVelocity2D(bodyA, world.points[0]);
    const Vector2f vb = PointVelocity2D(bodyB, world.points[0]);
    record.relativeVelocity = Vector2f(vb.x - va.x, vb.y - va.y);
}

// Marks entries and leaves them in place, since SendRecord works by index and a message may hold a
// pointer into the queue. Outside a dispatch the queue is empty and this does nothing. The match
// is by address, so pass the collider or rigidbody pointer itself.
void CollisionListener2D::CancelQueued(const void* object)
{
    for (ContactRecord2D& queued : m_Queue)
    {
        if (queued.colliderA == object || queued.colliderB == object || queued.rigidbodyA == object || queued.rigidbodyB == object)
            queued.state = kContact2DDropped;
    }
}

namespace
{
// Orders by address, first fixture then second. The sort, the duplicate removal and the merge walk
// in UpdateNonDynamicPairs all rely on this one order. Colliders and child indices are left out,
// so one fixture pair found through different children counts as a duplicate.
bool FixturePairLess(const CollisionListener2D::FixturePair& x, const CollisionListener2D::FixturePair& y)
{
    return x.fixtureA != y.fixtureA ? x.fixtureA < y.fixtureA : x.fixtureB < y.fixtureB;
}

// Collects the fixtures of non-dynamic bodies whose boxes meet the query
// fixture's, that are sensors or meet a sensor, pass the pair filter and
// really overlap it.
class NonDynamicPairQuery : public b2QueryCallback
{
public:
    NonDynamicPairQuery(b2Fixture& fixture, int child, b2ContactFilter* filter, dynamic_array<CollisionListener2D::FixturePair>& out)
        : m_Fixture(fixture), m_Child(child), m_Filter(filter), m_Out(out) {}

    // Returning true tells Box2D to carry on with the query, so rejected fixtures return it too.
    // The cheap tests come first and the exact overlap test last.
    bool ReportFixture(b2Fixture* other) override
    {
        b2Body* body = m_Fixture.GetBody();
        b2Body* otherBody = other->GetBody();
        // Box2D pairs everything with a dynamic body itself; a kinematic
        // pair is taken from its lower body only.
        if (otherBody == body || otherBody->GetType() == b2_dynamicBody || !otherBody->IsEnabled() ||
            (otherBody->GetType() == b2_kinematicBody && otherBody < body))
            return true;
        if (!m_Fixture.IsSensor() && !other->IsSensor())
            return true;
        Collider2D* a = Collider2D::FromFixture(&m_Fixture);
        Collider2D* b = Collider2D::FromFixture(other);
        if (a == nullptr || b == nullptr || a == b)
            return true;
        if (m_Filter != nullptr && !m_Filter->ShouldCollide(&m_Fixture, other))
            return true;
        for (int j = 0; j < other->GetShape()->GetChildCount(); ++j)
        {
            if (b2TestOverlap(m_Fixture.GetShape(), m_Child, other->GetShape(), j, body->GetTransform(), otherBody->GetTransform()))
            {
                // Fixtures, colliders and children swap together, so each child index stays with
                // its own fixture. The fixed order lets the same pair compare equal from one step
                // to the next.
                const bool ordered = &m_Fixture < other;
                CollisionListener2D::FixturePair pair = {ordered ? &m_Fixture : other, ordered ? other : &m_Fixture,
                                                         ordered ? a : b, ordered ? b : a, ordered ? m_Child : j, ordered ? j : m_Child};
                m_Out.push_back(pair);
                // One overlapping child is enough, as the pair is tracked per fixture and not per
                // child.
                break;
            }
        }
        return true;
    }

private:
    b2Fixture& m_Fixture;
    int m_Child;
    b2ContactFilter* m_Filter;
    dynamic_array<CollisionListener2D::FixturePair>& m_Out;
};
}

// Finds the current pairs and compares them with those of the previous call. Box2D sends no begin
// or end for these, so the difference between the two lists stands in for its callbacks.
void CollisionListener2D::UpdateNonDynamicPairs(b2World& world)
{
    m_FoundPairs.clear();
    b2ContactFilter* filter = GetPhysics2DWorldRecord().filter;
    for (b2Body* body = world.GetBodyList(); body != nullptr; body = body->GetNext())
    {
        if (body->GetType() != b2_kinematicBody || !body->IsEnabled())
            continue;
        for (b2Fixture* fixture = body->GetFixtureList(); fixture != nullptr; fixture = fixture->GetNext())
        {
            for (int child = 0; child < fixture->GetShape()->GetChildCount(); ++child)
            {
                NonDynamicPairQuery query(*fixture, child, filter, m_FoundPairs);
                world.QueryAABB(&query, fixture->GetAABB(child));
            }
        }
    }
    // Sorting brings duplicates side by side for std::unique and sets up the walk below. Which
    // child indices survive among duplicates is not fixed.
    std::sort(m_FoundPairs.begin(), m_FoundPairs.end(), FixturePairLess);
    m_FoundPairs.erase(std::unique(m_FoundPairs.begin(), m_FoundPairs.end(),
                                   [](const FixturePair& x, const FixturePair& y) { return !FixturePairLess(x, y) && !FixturePairLess(y, x); }),
                       m_FoundPairs.end());
    // Both lists are sorted: walk them together.
    size_t f = 0, p = 0;
    // With P1 and P3 known before and P1 and P2 found now, P1 matches and both indices advance, P2
    // sorts before P3 and begins, then P3 is left over and ends. The size tests come first in each
    // condition, so neither list is read past its end.
    while (f < m_FoundPairs.size() || p < m_NonDynamicPairs.size())
    {
        if (p == m_NonDynamicPairs.size() || (f < m_FoundPairs.size() && FixturePairLess(m_FoundPairs[f], m_NonDynamicPairs[p])))
        {
            const FixturePair& found = m_FoundPairs[f];
            Effector2D::HandleBeginFixturePair(found.fixtureA, found.childA, found.fixtureB, found.childB);
            BeginFixturePair(found.fixtureA, found.fixtureB, true);
            ++f;
        }
        else if (f == m_FoundPairs.size() || FixturePairLess(m_NonDynamicPairs[p], m_FoundPairs[f]))
        {
            const FixturePair& gone = m_NonDynamicPairs[p];
            // The stored pointers are dereferenced here, which is why ForgetNonDynamicPairs must
            // take out a collider's pairs before its fixtures go.
            Effector2D::HandleEndFixturePair(*gone.colliderA, gone.fixtureA, *gone.colliderB, gone.fixtureB);
            EndColliderPair(gone.colliderA, gone.colliderB);
            ++p;
        }
        else
        {
            ++f;
            ++p;
        }
    }
    // The found list becomes the known one, child indices included; the old one is cleared at the
    // next call and its room reused.
    m_NonDynamicPairs.swap(m_FoundPairs);
}

// The collider's fixtures are going: its pairs end with them, through the records.
void CollisionListener2D::ForgetNonDynamicPairs(const Collider2D& collider)
{
    // Compacts in place and keeps the remaining order, so the list stays sorted for the next merge
    // walk. Record counts are not lowered here; the callers change or erase the records
    // themselves.
    size_t kept = 0;
    for (size_t i = 0; i < m_NonDynamicPairs.size(); ++i)
    {
        const FixturePair& pair = m_NonDynamicPairs[i];
        if (pair.colliderA != &collider && pair.colliderB != &collider)
            m_NonDynamicPairs[kept++] = pair;
        else
            Effector2D::HandleEndFixturePair(*pair.colliderA, pair.fixtureA, *pair.colliderB, pair.fixtureB);
    }
    m_NonDynamicPairs.resize_uninitialized(kept);
}

// State 4 keeps a reported contact open until dispatch, where it becomes an exit unless the new
// fixtures touch first; state 0 ends it without a message. Records already dropped stay so, and
// later end callbacks leave either state standing.
void CollisionListener2D::ColliderShapesDestroyed(const Collider2D& collider, int state)
{
    ForgetNonDynamicPairs(collider);
    m_Records.ForEach([&](const Pair& pair, ContactRecord2D& record) {
        if ((pair.first != &collider && pair.second != &collider) || record.state == kContact2DDropped)
            return;
        // An exit for a contact whose enter never went out would stand alone.
        record.state = record.reported ? state : kContact2DDropped;
    });
    CancelQueued(&collider);
}

// Erases outright, so no exit is sent for these pairs. An end callback that comes later finds no
// record and returns.
void CollisionListener2D::ColliderDeactivated(const Collider2D& collider)
{
    ForgetNonDynamicPairs(collider);
    EraseRecords([&](const Pair& pair, const ContactRecord2D&) { return pair.first == &collider || pair.second == &collider; });
    CancelQueued(&collider);
}

void CollisionListener2D::RigidbodyRemoved(const Rigidbody2D& rigidbody)
{
    EraseRecords([&](const Pair&, const ContactRecord2D& record) {
        return record.rigidbodyA == &rigidbody || record.rigidbodyB == &rigidbody;
    });
    CancelQueued(&rigidbody);
}

// Goes by the enabled flag of the last begin or pre-solve, so a pair whose contact was switched
// off does not count. Trigger pairs count like any other.
bool CollisionListener2D::IsTouching(const Collider2D* a, const Collider2D* b) const
{
    const ContactRecord2D* record = Find(a, b);
    return record != nullptr && record->enabled != 0;
}

bool CollisionListener2D::IsTouchingLayers(const Collider2D* collider, int layerMask) const
{
    if (collider == nullptr)
        return false;
    bool touching = false;
    m_Records.ForEach([&](const Pair& pair, const ContactRecord2D& record) {
        // The walk has no early exit, so once a match is found the remaining records are passed
        // over here.
        if (touching || record.enabled == 0)
            return;
        const Collider2D* other = nullptr;
        if (pair.first == collider)
            other = pair.second;
        else if (pair.second == collider)
            other = pair.first;
        const Orvix::GameObject* go = other != nullptr ? other->GetGameObjectPtr() : nullptr;
        // The mask has 32 bits, so a layer of 32 or above cannot match.
        touching = go != nullptr && go->GetLayer() < 32 && (static_cast<uint32_t>(layerMask) & go->GetLayerMask()) != 0;
    });
    return touching;
}

// Works in two passes. The walk settles each record's state and queues copies; only then are
// messages sent, so callbacks that add or erase records cannot disturb the walk.
void CollisionListener2D::DispatchContacts()
{
    EraseRecords([&](const Pair&, ContactRecord2D& record) {
        switch (record.state)
        {
            case kContact2DDropped:
                return true;
            case kContact2DShapesGone:
                // Has to change before the copy is queued: ContactMessage2D would read
                // kContact2DShapesGone as a stay.
                record.state = kContact2DEnded;
                m_Queue.push_back(record);
                return true;
            case kContact2DEnded:
                m_Queue.push_back(record);
                return true;
            default:
            {
                // Set once the enter is about to be queued. From here on the end of the contact
                // yields an exit, where an unreported one vanishes without a word.
                record.reported = 1;
                const bool bothAsleep = record.rigidbodyA != nullptr && record.rigidbodyB != nullptr && record.rigidbodyA->IsSleeping() &&
                                        record.rigidbodyB->IsSleeping();
                // An enter always goes out, but stays pause while both rigidbodies sleep. The copy
                // is taken before the state moves on to touching, so the queued record still says
                // began and is sent as an enter.
                if (record.state == kContact2DBegan || !bothAsleep)
                    m_Queue.push_back(record);
                record.state = kContact2DTouching;
                return false;
            }
        }
    });

    for (size_t i = 0; i < m_Queue.size(); ++i)
        SendRecord(i);
    // Its room stays for the next step's messages.
    m_Queue.clear();
}

// Tells up to four components in a fixed order: rigidbody and collider of side A, then those of
// side B. The local copy fixes the targets and the message for the whole round, while the queued
// record supplies the current state.
void CollisionListener2D::SendRecord(size_t index)
{
    // Callbacks may cancel the record through the removal hooks; it is
    // read again by index after every send.
    const ContactRecord2D first = m_Queue[index];
    const MessageDescriptor& message = ContactMessage2D(first);
    Orvix::Component* targets[4] = {first.rigidbodyA, first.colliderA, first.rigidbodyB, first.colliderB};
    // A rigidbody and collider on one GameObject would otherwise have it told twice. A collider on
    // a different GameObject from its rigidbody keeps its own message.
    if (first.rigidbodyA != nullptr && first.rigidbodyA->GetGameObjectPtr() == first.colliderA->GetGameObjectPtr())
        targets[1] = nullptr;
    if (first.rigidbodyB != nullptr && first.rigidbodyB->GetGameObjectPtr() == first.colliderB->GetGameObjectPtr())
        targets[3] = nullptr;
    const Physics2DSettings* settings = GetPhysics2DSettings();
    // Without a settings object the remaining targets are still told.
    const bool changeStops = settings != nullptr && settings->GetChangeStopsCallbacks();
    for (int t = 0; t < 4; ++t)
    {
        if (t > 0 && changeStops)
        {
            const int state = m_Queue[index].state;
            if (state == kContact2DDropped || state == kContact2DShapesGone)
                return;
        }
        if (targets[t] == nullptr)
            continue;
        const bool sideA = t < 2;
        MessageData data;
        if (first.trigger)
        {
            data.SetObject(sideA ? first.colliderB : first.colliderA, ClassID_Collider2D);
        }
        else
        {
            // Written before each send because both sides share one record: 1 for targets 0 and 1,
            // 0 for targets 2 and 3. BuildCollision2DView reads it to pick the other side. The
            // message holds a pointer into m_Queue, so the queue must not grow while messages are
            // being sent.
            m_Queue[index].perspective = sideA ? 1 : 0;
            data.SetRecord(&m_Queue[index], kMessageParameterCollision2D);
        }
        targets[t]->SendMessageAny(message, data);
    }
}
