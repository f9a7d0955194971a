/*
 * Collects Box2D contact callbacks into one record per collider pair and later sends them as
 * enter, stay and exit messages. BeginContact, PreSolve and EndContact update records in an
 * open-addressed hash table keyed by the two colliders, counting the fixture pairs between them.
 * DispatchContacts then walks the table, moves each record's state on, copies what must be
 * reported into m_Queue and sends from that copy, so callbacks may change the table freely. The
 * removal hooks erase or mark records and also cancel queued copies. While m_Visiting is above
 * zero the table does not shrink, because a loop is walking it.
 */
#include "Runtime/Physics2D/CollisionListener2D.h"

#include <box2d/b2_body.h>
#include <box2d/b2_collision.h>
#include <box2d/b2_contact.h>
#include <box2d/b2_fixture.h>
#include <utility>

#include "Runtime/Core/Messages/EngineMessages.h"
#include "Runtime/Core/Objects/Object.h"
#include "Runtime/Physics2D/Collider2D.h"
#include "Runtime/Physics2D/Effector2D.h"
#include "Runtime/Physics2D/Physics2DSettings.h"
#include "Runtime/Physics2D/Rigidbody2D.h"
#include "Runtime/Scene/GameObject.h"

namespace
{
// Bucket counts must be powers of two, as indices are taken with a mask of count minus one.
const size_t kMinContactBuckets = 32;
// Marks an erased bucket. It differs from null because a search stops at null but must go on past
// an erased entry.
const uintptr_t kErasedContactKey = ~static_cast<uintptr_t>(0);

const Collider2D* ErasedContactKey()
{
    return reinterpret_cast<const Collider2D*>(kErasedContactKey);
}

bool IsColliderLive2D(const Collider2D* collider)
{
    return collider != nullptr && collider->GetEnabled() && collider->IsGameObjectActive();
}

// The smallest power of two (at least 32) that keeps `live` records under half of it.
size_t ContactBucketCountFor(size_t live)
{
    size_t count = kMinContactBuckets;
    // 15 live records fit in 32 buckets, but 16 need 64, since 16 * 2 is not under 32.
    while (live * 2 >= count)
        count *= 2;
    return count;
}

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
    // Any state other than began or ended counts as a stay. DispatchContacts turns the shapes-gone
    // state into ended before it queues the record.
    return record.state == kContact2DEnded ? kOnCollisionExit2D : kOnCollisionStay2D;
}
}

// Turns a record, stored once for both sides, into what one receiver sees. A nonzero perspective
// means the receiver is on side A, so the rigidbody and collider shown are those of B.
void BuildCollision2DView(const ContactRecord2D& record, Collision2DView& out)
{
    const bool receiverIsA = record.perspective != 0;
    out.rigidbody = receiverIsA ? record.rigidbodyB : record.rigidbodyA;
    out.collider = receiverIsA ? record.colliderB : record.colliderA;
    Collider2D* own = receiverIsA ? record.colliderA : record.colliderB;
    // The stored normal points from A to B and the stored velocity is B minus A. Both are flipped
    // for A, so each receiver gets a normal pointing towards itself and its own velocity minus the
    // other's. A stored normal of (0,1) reaches A as (0,-1).
    const float sign = receiverIsA ? -1.0f : 1.0f;
    // Kept within 0 to 2, as a Box2D manifold has at most two points and `contacts` is indexed by
    // this count.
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

CollisionListener2D::CollisionListener2D() : m_Buckets(kMemPhysics2D), m_LiveCount(0), m_ErasedCount(0), m_Visiting(0), m_Queue(kMemPhysics2D)
{
    // The table must have buckets before the first lookup, because the mask is taken from its
    // size.
    Rebuild(kMinContactBuckets);
}

CollisionListener2D::~CollisionListener2D() {}

// Unsigned arithmetic lets the products wrap without undefined behaviour. The result depends on
// the order of the two IDs, so callers pass the smaller one first.
uint32_t CollisionListener2D::HashPair(int32_t a, int32_t b)
{
    const uint32_t t = static_cast<uint32_t>(a) * 4097u + 0x7ED55D16u;
    const uint32_t u = (t ^ static_cast<uint32_t>(b) ^ (t >> 19) ^ 0xC761C23Cu) * 33u;
    return (u + 0xE9F8CC1Du) ^ ((u + 0x165667B1u) << 9);
}

bool CollisionListener2D::IsLive(const Bucket& bucket)
{
    return bucket.first != nullptr && bucket.first != ErasedContactKey();
}

CollisionListener2D::Bucket* CollisionListener2D::FindBucket(const Collider2D* a, const Collider2D* b) const
{
    if (a == nullptr || b == nullptr || a == b)
        return nullptr;
    // Puts the smaller instance ID first, as Insert does, so a pair is found whichever way round
    // it is asked for.
    if (b->GetInstanceID() < a->GetInstanceID())
        std::swap(a, b);
    const size_t mask = m_Buckets.size() - 1;
    size_t index = HashPair(a->GetInstanceID(), b->GetInstanceID()) & mask;
    Bucket* buckets = const_cast<Bucket*>(m_Buckets.data());
    // The step grows by one each time, giving offsets 0, 1, 3, 6 and so on from the home bucket.
    // With a power-of-two size this reaches every bucket once, so the loop ends even if no bucket
    // is null.
    for (size_t step = 1; step <= m_Buckets.size(); ++step)
    {
        Bucket& bucket = buckets[index];
        if (bucket.first == nullptr)
            return nullptr;
        if (bucket.first == a && bucket.second == b)
            return &bucket;
        index = (index + step) & mask;
    }
    return nullptr;
}

// Does not look for an existing entry, so the caller must have had null from FindBucket. The
// returned reference holds until the next rebuild.
ContactRecord2D& CollisionListener2D::Insert(const Collider2D* a, const Collider2D* b)
{
    if (b->GetInstanceID() < a->GetInstanceID())
        std::swap(a, b);
    // Erased buckets count as used here because they lengthen searches too, while the new size
    // depends on live records alone. With 32 buckets and 16 live, the next insert makes 34, over
    // 32, and the table grows to 64.
    if ((m_LiveCount + m_ErasedCount + 1) * 2 > m_Buckets.size())
        Rebuild(ContactBucketCountFor(m_LiveCount + 1));
    const size_t mask = m_Buckets.size() - 1;
    size_t index = HashPair(a->GetInstanceID(), b->GetInstanceID()) & mask;
    // Takes the first bucket that is empty or erased. The check above leaves at least half of the
    // buckets free of live records, so the loop ends.
    for (size_t step = 1; IsLive(m_Buckets[index]); ++step)
        index = (index + step) & mask;
    Bucket& bucket = m_Buckets[index];
    if (bucket.first == ErasedContactKey())
        --m_ErasedCount;
    bucket.first = a;
    bucket.second = b;
    // The IDs are stored so that Rebuild can hash the pair without reading the colliders.
    bucket.firstID = a->GetInstanceID();
    bucket.secondID = b->GetInstanceID();
    bucket.record = ContactRecord2D();
    ++m_LiveCount;
    return bucket.record;
}

// Leaves the erased mark in place of null, so pairs placed further along the same probe path can
// still be found. Outside a visiting loop this may rebuild the table, so the bucket must not be
// used after the call.
void CollisionListener2D::EraseBucket(Bucket& bucket)
{
    bucket.first = ErasedContactKey();
    bucket.second = ErasedContactKey();
    --m_LiveCount;
    ++m_ErasedCount;
    ShrinkIfSparse();
}

void CollisionListener2D::ShrinkIfSparse()
{
    // Shrinks when under a fifth is live: 64 buckets with 12 records go to 32, but 13 records
    // stay. The gap between this and the half-full growth limit keeps the size from flipping back
    // and forth.
    if (m_Visiting == 0 && m_Buckets.size() > kMinContactBuckets && m_LiveCount * 5 < m_Buckets.size())
        Rebuild(ContactBucketCountFor(m_LiveCount));
}

// Copies live buckets into a fresh table and thereby drops the erased marks. The count must be a
// power of two larger than the number of live records, or the probe below could run forever.
void CollisionListener2D::Rebuild(size_t bucketCount)
{
    dynamic_array<Bucket> old(kMemPhysics2D);
    old.swap(m_Buckets);
    Bucket empty = {};
    m_Buckets.resize_initialized(bucketCount, empty);
    m_LiveCount = 0;
    m_ErasedCount = 0;
    const size_t mask = bucketCount - 1;
    for (const Bucket& bucket : old)
    {
        if (!IsLive(bucket))
            continue;
        size_t index = HashPair(bucket.firstID, bucket.secondID) & mask;
        for (size_t step = 1; m_Buckets[index].first != nullptr; ++step)
            index = (index + step) & mask;
        m_Buckets[index] = bucket;
        ++m_LiveCount;
    }
}

const ContactRecord2D* CollisionListener2D::FindRecord(const Collider2D* a, const Collider2D* b) const
{
    const Bucket* bucket = FindBucket(a, b);
    return bucket != nullptr ? &bucket->record : nullptr;
}

void CollisionListener2D::BeginContact(b2Contact* contact)
{
    // Runs before IsEnabled is read, so a change the effector makes to the contact is recorded.
    Effector2D::HandleBeginContact(*contact);
    b2Fixture* fixtureA = contact->GetFixtureA();
    b2Fixture* fixtureB = contact->GetFixtureB();
    Collider2D* a = Collider2D::FromFixture(fixtureA);
    Collider2D* b = Collider2D::FromFixture(fixtureB);
    if (a == nullptr || b == nullptr || a == b)
        return;
    const uint8_t enabled = contact->IsEnabled() ? 1 : 0;
    Bucket* bucket = FindBucket(a, b);
    // Box2D reports each fixture pair, but messages go out per collider pair. A further fixture
    // pair just raises the count, which EndContact lowers again.
    if (bucket != nullptr && (bucket->record.state == kContact2DBegan || bucket->record.state == kContact2DTouching))
    {
        bucket->record.enabled = enabled;
        ++bucket->record.fixturePairCount;
        return;
    }
    ContactRecord2D& record = bucket != nullptr ? bucket->record : Insert(a, b);
    // The colliders' shapes were rebuilt and touch again before dispatch. The contact goes on as
    // touching, so listeners get neither an exit nor a second enter.
    const bool refilled = bucket != nullptr && record.state == kContact2DShapesGone;
    record.enabled = enabled;
    record.fixturePairCount = 1;
    record.rigidbodyA = a->GetAttachedRigidbody();
    record.rigidbodyB = b->GetAttachedRigidbody();
    record.colliderA = a;
    record.colliderB = b;
    record.perspective = 0;
    record.trigger = fixtureA->IsSensor() || fixtureB->IsSensor() ? 1 : 0;
    // Points and velocity stay zero until PreSolve fills them. Box2D does not call PreSolve for
    // sensors, so triggers keep these values.
    record.pointCount = 0;
    record.relativeVelocity = Vector2f(0.0f, 0.0f);
    if (refilled)
    {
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
    Collider2D* a = Collider2D::FromFixture(contact->GetFixtureA());
    Collider2D* b = Collider2D::FromFixture(contact->GetFixtureB());
    Bucket* bucket = FindBucket(a, b);
    if (bucket == nullptr)
        return;
    ContactRecord2D& record = bucket->record;
    // Other fixtures of the same two colliders still touch, so the contact goes on.
    if (--record.fixturePairCount > 0)
        return;
    // A disabled or inactive collider gets no exit message: DispatchContacts erases dropped
    // records silently.
    if (!IsColliderLive2D(a) || !IsColliderLive2D(b))
    {
        record.state = kContact2DDropped;
        return;
    }
    // These states were set when the shapes were destroyed and must survive until dispatch or a
    // new BeginContact settles them.
    if (record.state == kContact2DDropped || record.state == kContact2DShapesGone)
        return;
    // Began and ended within one step: nothing is ever said about it.
    if (!record.reported)
        EraseBucket(*bucket);
    else
        record.state = kContact2DEnded;
}

// Refreshes the record with the contact data of this step before Box2D solves it. If several
// fixture pairs touch, each call overwrites the last, so the final one is what listeners see.
void CollisionListener2D::PreSolve(b2Contact* contact, const b2Manifold*)
{
    Effector2D::HandlePreSolve(*contact);
    b2Fixture* fixtureA = contact->GetFixtureA();
    b2Fixture* fixtureB = contact->GetFixtureB();
    Bucket* bucket = FindBucket(Collider2D::FromFixture(fixtureA), Collider2D::FromFixture(fixtureB));
    if (bucket == nullptr)
        return;
    ContactRecord2D& record = bucket->record;
    record.enabled = contact->IsEnabled() ? 1 : 0;
    if (record.state != kContact2DBegan && record.state != kContact2DTouching && record.state != kContact2DShapesGone)
        return;
    // The record keeps the order of the contact that filled it; a later
    // fixture pair may come the other way round.
    const bool swapped = Collider2D::FromFixture(fixtureA) != record.colliderA;
    const b2Manifold* manifold = contact->GetManifold();
    b2WorldManifold world;
    // Turns the body-local manifold into world points and a normal from fixture A to fixture B.
    world.Initialize(manifold, fixtureA->GetBody()->GetTransform(), fixtureA->GetShape()->m_radius, fixtureB->GetBody()->GetTransform(),
                     fixtureB->GetShape()->m_radius);
    record.pointCount = manifold->pointCount;
    const float sign = swapped ? -1.0f : 1.0f;
    record.normal = Vector2f(world.normal.x * sign, world.normal.y * sign);
    for (int i = 0; i < 2; ++i)
    {
        record.points[i] = Vector2f(world.points[i].x, world.points[i].y);
        record.separations[i] = world.separations[i];
    }
    // The bodies are put in the record's order, so the difference below is B relative to A. It is
    // taken at the first contact point and thus includes spin: A at rest and B falling at 3 gives
    // (0,-3).
    const b2Body& bodyA = *(swapped ? fixtureB : fixtureA)->GetBody();
    const b2Body& bodyB = *(swapped ? fixtureA : fixtureB)->GetBody();
    const Vector2f va = PointVelocity2D(bodyA, world.points[0]);
    const Vector2f vb = PointVelocity2D(bodyB, world.points[0]);
    record.relativeVelocity = Vector2f(vb.x - va.x, vb.y - va.y);
}

// Marks entries instead of removing them, because the send loop works by index and a removal would
// shift the entries after it.
void CollisionListener2D::CancelQueued(const void* object)
{
    for (ContactRecord2D& queued : m_Queue)
    {
        if (queued.colliderA == object || queued.colliderB == object || queued.rigidbodyA == object || queued.rigidbodyB == object)
            queued.state = kContact2DDropped;
    }
}

// Reported contacts take the state chosen by the caller, and records already dropped are left
// alone. No bucket is erased here, so the table keeps its size during the loop.
void CollisionListener2D::ColliderShapesDestroyed(const Collider2D& collider, int state)
{
    for (Bucket& bucket : m_Buckets)
    {
        if (!IsLive(bucket) || (bucket.first != &collider && bucket.second != &collider) || bucket.record.state == kContact2DDropped)
            continue;
        // An exit for a contact whose enter never went out would stand alone.
        bucket.record.state = bucket.record.reported ? state : kContact2DDropped;
    }
    CancelQueued(&collider);
}

void CollisionListener2D::ColliderDeactivated(const Collider2D& collider)
{
    // Keeps EraseBucket from rebuilding the array that this loop is walking. The shrink it puts
    // off is made up for after the loop.
    ++m_Visiting;
    for (Bucket& bucket : m_Buckets)
    {
        if (IsLive(bucket) && (bucket.first == &collider || bucket.second == &collider))
            EraseBucket(bucket);
    }
    --m_Visiting;
    ShrinkIfSparse();
    CancelQueued(&collider);
}

// The table is keyed by colliders, so the rigidbodies have to be looked for in every record.
void CollisionListener2D::RigidbodyRemoved(const Rigidbody2D& rigidbody)
{
    ++m_Visiting;
    for (Bucket& bucket : m_Buckets)
    {
        if (IsLive(bucket) && (bucket.record.rigidbodyA == &rigidbody || bucket.record.rigidbodyB == &rigidbody))
            EraseBucket(bucket);
    }
    --m_Visiting;
    ShrinkIfSparse();
    CancelQueued(&rigidbody);
}

bool CollisionListener2D::IsTouching(const Collider2D* a, const Collider2D* b) const
{
    const Bucket* bucket = FindBucket(a, b);
    return bucket != nullptr && bucket->record.enabled != 0;
}

// The hash finds exact pairs, so a question about one collider has to walk the whole table.
// Contacts that are not enabled do not count.
bool CollisionListener2D::IsTouchingLayers(const Collider2D* collider, int layerMask) const
{
    if (collider == nullptr)
        return false;
    for (const Bucket& bucket : m_Buckets)
    {
        if (!IsLive(bucket) || bucket.record.enabled == 0)
            continue;
        const Collider2D* other = nullptr;
        if (bucket.first == collider)
            other = bucket.second;
        else if (bucket.second == collider)
            other = bucket.first;
        const Orvix::GameObject* go = other != nullptr ? other->GetGameObjectPtr() : nullptr;
        // The layer must be below 32 because the mask has one bit for each of 32 layers.
        if (go != nullptr && go->GetLayer() < 32 && (static_cast<uint32_t>(layerMask) & go->GetLayerMask()) != 0)
            return true;
    }
    return false;
}

// Works in two passes: the first settles every record and queues copies, the second sends them. No
// callback runs during the first, so the table cannot change under the loop.
void CollisionListener2D::DispatchContacts()
{
    ++m_Visiting;
    for (Bucket& bucket : m_Buckets)
    {
        if (!IsLive(bucket))
            continue;
        ContactRecord2D& record = bucket.record;
        switch (record.state)
        {
            case kContact2DDropped:
                EraseBucket(bucket);
                break;
            // No BeginContact revived this record, so the contact is over and listeners get their
            // exit.
            case kContact2DShapesGone:
                record.state = kContact2DEnded;
                m_Queue.push_back(record);
                EraseBucket(bucket);
                break;
            case kContact2DEnded:
                m_Queue.push_back(record);
                EraseBucket(bucket);
                break;
            default:
            {
                // From here on listeners count as told, so a later end sends an exit instead of
                // vanishing.
                record.reported = 1;
                const bool bothAsleep = record.rigidbodyA != nullptr && record.rigidbodyB != nullptr && record.rigidbodyA->IsSleeping() &&
                                        record.rigidbodyB->IsSleeping();
                // An enter is queued even when both bodies sleep, but stays are held back then. A
                // side without a rigidbody does not count as asleep.
                if (record.state == kContact2DBegan || !bothAsleep)
                    m_Queue.push_back(record);
                // Set after the copy is queued, so the copy still says began while the next
                // dispatch sends a stay.
                record.state = kContact2DTouching;
                break;
            }
        }
    }
    --m_Visiting;
    ShrinkIfSparse();

    for (size_t i = 0; i < m_Queue.size(); ++i)
        SendRecord(i);
    m_Queue.clear_dealloc();
}

void CollisionListener2D::SendRecord(size_t index)
{
    // Callbacks may cancel the record through the removal hooks; it is
    // read again by index after every send.
    const ContactRecord2D first = m_Queue[index];
    const MessageDescriptor& message = ContactMessage2D(first);
    // Up to four receivers, side A before side B and the rigidbody before its collider. Where both
    // sit on one game object the collider's entry is cleared, so that object is not told twice.
    Orvix::Component* targets[4] = {first.rigidbodyA, first.colliderA, first.rigidbodyB, first.colliderB};
    if (first.rigidbodyA != nullptr && first.rigidbodyA->GetGameObjectPtr() == first.colliderA->GetGameObjectPtr())
        targets[1] = nullptr;
    if (first.rigidbodyB != nullptr && first.rigidbodyB->GetGameObjectPtr() == first.colliderB->GetGameObjectPtr())
        targets[3] = nullptr;
    const Physics2DSettings* settings = GetPhysics2DSettings();
    const bool changeStops = settings != nullptr && settings->GetChangeStopsCallbacks();
    for (int t = 0; t < 4; ++t)
    {
        // With this setting on, an earlier callback that cancelled the record stops the remaining
        // sends. The state is read from the queue because `first` is a copy that the removal hooks
        // do not touch.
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
            // A trigger message carries just the other side's collider.
            data.SetObject(sideA ? first.colliderB : first.colliderA, ClassID_Collider2D);
        }
        else
        {
            // The message points at the queued record shared by both sides, so the perspective
            // must be set anew before each send for BuildCollision2DView to show the right side.
            m_Queue[index].perspective = sideA ? 1 : 0;
            data.SetRecord(&m_Queue[index], kMessageParameterCollision2D);
        }
        targets[t]->SendMessageAny(message, data);
    }
}
