// Contact and trigger reports: recorded while the kit fetches a step's
// results, sent as engine messages once the poses are written back.
#include "Runtime/Physics3D/Reports/PhysicsReports.h"

#include "Platform/PhysicsKit/PxJoint.h"
#include "Platform/PhysicsKit/PxScene.h"
#include "Runtime/Core/Messages/EngineMessages.h"
#include "Runtime/Core/Messages/MessageDescriptor.h"
#include "Runtime/Core/Objects/Object.h"
#include "Runtime/Core/Services/RendererNodeInputs.h"
#include "Runtime/Physics3D/Colliders/Collider.h"
#include "Runtime/Physics3D/Joints/Joint.h"
#include "Runtime/Physics3D/Manager/PhysicsConversions.h"
#include "Runtime/Physics3D/Manager/PhysicsManager.h"
#include "Runtime/Physics3D/Motion/Rigidbody.h"
#include "Runtime/Scene/GameObject/GameObject.h"
#include "Runtime/Scene/Lifecycle/DestroyObject.h"

namespace
{
// Turns the physics kit's callbacks into engine messages in two stages. onTrigger, onContact and
// onConstraintBreak only queue what happened; ProcessReportedEvents later empties the queues in a
// fixed order: trigger enters and exits, trigger stays, collisions, then broken joints. The map of
// trigger stays outlives a step, because Stay is produced from it and not from a kit event. A
// collision travels as one record shared by both sides, which BuildCollisionView turns into the
// receiver's view.
const physx::PxU16 kRemovedEitherShape = physx::PxContactPairFlag::eREMOVED_SHAPE_0 | physx::PxContactPairFlag::eREMOVED_SHAPE_1;
const physx::PxU16 kRemovedEitherActor =
    physx::PxContactPairHeaderFlag::eREMOVED_ACTOR_0 | physx::PxContactPairHeaderFlag::eREMOVED_ACTOR_1;

Rigidbody* BodyOfActor(const physx::PxRigidActor* actor)
{
    // An actor with no user data also gives null, and its collision messages then go to the
    // collider instead.
    return actor != nullptr ? static_cast<Rigidbody*>(actor->userData) : nullptr;
}

int InstanceIDOf(const Object* object)
{
    return object != nullptr ? object->GetInstanceID() : 0;
}

// Sends through the component to every component of its game object that takes the message.
void SendToComponent(Orvix::Component& target, const MessageDescriptor& message, MessageData& data)
{
    target.SendMessageAny(message, data);
}

void SendCollisionMessage(CollisionRecord& record, uint8_t side, const MessageDescriptor& message)
{
    // The side must be set before sending: both sides receive the same record, and
    // BuildCollisionView reads this field to tell who is listening.
    record.side = side;
    // The body is preferred, so a collider on a child object reports to the object holding the
    // body. With neither body nor collider nothing is sent.
    Orvix::Component* target = side == 0 ? static_cast<Orvix::Component*>(record.body0) : record.body1;
    if (target == nullptr)
        target = side == 0 ? record.collider0 : record.collider1;
    if (target == nullptr)
        return;
    MessageData data;
    data.SetRecord(&record, kMessageParameterCollision);
    SendToComponent(*target, message, data);
}

bool HasTaker(const Orvix::GameObject* go, const MessageDescriptor& message)
{
    return go != nullptr && go->WillHandleMessage(message);
}

// Whether a trigger message of the stay could reach a component that takes
// it: on the game object of either collider or of either body.
bool TriggerStayHasTakers(const TriggerStay& stay, const MessageDescriptor& message)
{
    // These are the objects SendTriggerMessage can reach. A receiver added there has to be added
    // here too, or its Stay could be skipped.
    return HasTaker(stay.trigger->GetGameObjectPtr(), message) || HasTaker(stay.other->GetGameObjectPtr(), message) ||
           (stay.triggerBody != nullptr && HasTaker(stay.triggerBody->GetGameObjectPtr(), message)) ||
           (stay.otherBody != nullptr && HasTaker(stay.otherBody->GetGameObjectPtr(), message));
}

void SendTriggerMessage(Collider& trigger, Collider& other, const MessageDescriptor& message)
{
    Rigidbody* triggerBody = trigger.GetRigidbody();
    Rigidbody* otherBody = other.GetRigidbody();
    MessageData withOther;
    withOther.SetObject(&other, ClassID_Collider);
    MessageData withTrigger;
    withTrigger.SetObject(&trigger, ClassID_Collider);

    SendToComponent(trigger, message, withOther);
    // The other side hears through its body when it has one, and through the collider itself
    // otherwise.
    Orvix::Component& target = otherBody != nullptr ? static_cast<Orvix::Component&>(*otherBody) : other;
    SendToComponent(target, message, withTrigger);
    // A send already reaches the whole game object, so the collider is told separately only when
    // it sits on a different object from its body, and only if it is a trigger too. A plain child
    // collider leaves the message to its body.
    if (target.GetGameObjectPtr() != other.GetGameObjectPtr() && other.GetIsTrigger())
        SendToComponent(other, message, withTrigger);
    // The same object comparison keeps a trigger on its body's own object from hearing the message
    // twice.
    if (triggerBody != nullptr && triggerBody->GetGameObjectPtr() != trigger.GetGameObjectPtr())
        SendToComponent(*triggerBody, message, withOther);
}
}

void BuildCollisionView(const CollisionRecord& record, CollisionView& out)
{
    const bool first = record.side == 0;
    // The view of side 0 describes side 1, and the other way round.
    out.rigidbody = first ? record.body1 : record.body0;
    out.collider = first ? record.collider1 : record.collider0;
    // The stored velocity is that of side 0 minus that of side 1. A body 0 falling at (0, -5, 0)
    // onto a resting collider stores (0, -5, 0); side 0 is shown (0, 5, 0) and side 1 is shown (0,
    // -5, 0).
    out.relativeVelocity = first ? -record.relativeVelocity : record.relativeVelocity;
    out.contactCount = record.contactCount;
    // Only the first contactCount entries of the view are written; those after them keep their old
    // content.
    for (int i = 0; i < record.contactCount; ++i)
    {
        const CollisionContactNode& node = record.contacts[i];
        ContactPoint& contact = out.contacts[i];
        contact.point = node.point;
        // Here it is side 1 that gets the flipped sign, the opposite of the velocity. A missing
        // collider shows up below as instance ID 0.
        contact.normal = first ? node.normal : -node.normal;
        contact.thisColliderInstanceID = InstanceIDOf(first ? node.collider0 : node.collider1);
        contact.otherColliderInstanceID = InstanceIDOf(first ? node.collider1 : node.collider0);
    }
}

const CollisionRecord* GetCollisionRecord(const MessageData& data)
{
    // The type is checked before the cast, so a message carrying anything else yields null.
    return data.type == kMessageParameterCollision ? static_cast<const CollisionRecord*>(data.GetRecord()) : nullptr;
}

void PhysicsManager::onTrigger(physx::PxTriggerPair* pairs, physx::PxU32 count)
{
    for (physx::PxU32 i = 0; i < count; ++i)
    {
        const physx::PxTriggerPair& pair = pairs[i];
        if (pair.flags & (physx::PxTriggerPairFlag::eREMOVED_SHAPE_TRIGGER | physx::PxTriggerPairFlag::eREMOVED_SHAPE_OTHER))
        {
            // A shape that left: its address is only a key now.
            for (auto it = m_TriggerStays.begin(); it != m_TriggerStays.end();)
            {
                // The map is keyed by instance IDs, which a removed shape can no longer supply, so
                // every stay is compared by shape address. The stay ends without an Exit message.
                if (it->second.triggerShape == pair.triggerShape && it->second.otherShape == pair.otherShape)
                    it = m_TriggerStays.erase(it);
                else
                    ++it;
            }
            continue;
        }
        TriggerEvent event = {static_cast<uint32_t>(pair.status), ColliderOfShape(pair.triggerShape), ColliderOfShape(pair.otherShape)};
        // A pair lacking either collider is dropped here, which lets ProcessReportedEvents use
        // both pointers without a null check.
        if (event.trigger != nullptr && event.other != nullptr)
            m_TriggerEvents.push_back(event);
    }
}

void PhysicsManager::onContact(const physx::PxContactPairHeader& header, const physx::PxContactPair* pairs, physx::PxU32 count)
{
    // With an actor removed, its user data must not be read, so the whole header is passed over. A
    // removed shape below costs only its own pair.
    if (header.flags & kRemovedEitherActor)
        return;
    // The approach, as the step met it: after the solver a landing body has
    // already lost most of it.
    const Vector3f relativeVelocity = FromPx(header.preSolverVelocities[0]) - FromPx(header.preSolverVelocities[1]);
    for (physx::PxU32 i = 0; i < count; ++i)
    {
        const physx::PxContactPair& pair = pairs[i];
        if (pair.flags & kRemovedEitherShape)
            continue;
        CollisionRecord& record = m_CollisionEvents.push_back();
        record.events = pair.events;
        record.side = 0;
        record.body0 = BodyOfActor(header.actors[0]);
        record.body1 = BodyOfActor(header.actors[1]);
        record.collider0 = ColliderOfShape(pair.shapes[0]);
        record.collider1 = ColliderOfShape(pair.shapes[1]);
        record.relativeVelocity = relativeVelocity;
        physx::PxContactPairPoint points[kMaxContactsPerCollision];
        // Extraction stops at kMaxContactsPerCollision, the size of the buffer; further points of
        // the pair are left out of the record.
        record.contactCount = static_cast<int>(pair.extractContacts(points, kMaxContactsPerCollision));
        for (int p = 0; p < record.contactCount; ++p)
        {
            record.contacts[p].collider0 = record.collider0;
            record.contacts[p].collider1 = record.collider1;
            record.contacts[p].point = FromPx(points[p].position);
            record.contacts[p].normal = FromPx(points[p].normal);
        }
    }
}

void PhysicsManager::onConstraintBreak(physx::PxConstraintInfo* constraints, physx::PxU32 count)
{
    for (physx::PxU32 i = 0; i < count; ++i)
    {
        const physx::PxJoint* kitJoint = static_cast<const physx::PxJoint*>(constraints[i].externalReference);
        // A constraint that leads to no engine joint is skipped, as there would be no one to tell
        // and nothing to destroy.
        const Joint* joint = kitJoint != nullptr ? static_cast<const Joint*>(kitJoint->userData) : nullptr;
        if (joint == nullptr || constraints[i].constraint == nullptr)
            continue;
        const int instanceID = joint->GetInstanceID();
        if (Object::IDToPointer(instanceID) == nullptr)
            continue;
        JointBreakEvent& event = m_JointBreaks.push_back();
        constraints[i].constraint->getBreakForce(event.linearForce, event.angularForce);
        // The ID is kept instead of the pointer, since message handlers run before the break is
        // processed and may destroy the joint.
        event.jointInstanceID = instanceID;
    }
}

void PhysicsManager::ProcessReportedEvents()
{
    const bool wasDisallowed = GetDestroyImmediateDisallowed();
    // Immediate destruction is disallowed while messages go out, because the queued events hold
    // plain pointers to colliders and bodies. The earlier setting is put back at the end.
    SetDestroyImmediateDisallowed(true);

    for (size_t i = 0; i < m_TriggerEvents.size(); ++i)
    {
        // Copied, so the event stays valid if the array grows while a handler runs.
        const TriggerEvent event = m_TriggerEvents[i];
        const physx::PxShape* triggerShape = event.trigger->GetShape();
        const physx::PxShape* otherShape = event.other->GetShape();
        // A collider that lost its shape after the event was queued gets neither a message nor a
        // new stay.
        if (triggerShape == nullptr || otherShape == nullptr)
            continue;
        // The key is ordered, trigger first, so two triggers touching each other can hold two
        // separate stays.
        const TriggerPairKey key(event.trigger->GetInstanceID(), event.other->GetInstanceID());
        const MessageDescriptor* message = nullptr;
        if (event.status == kCollisionTouchLost)
        {
            message = &kOnTriggerExit;
            // Erased before the message goes out, so the loop over the stays below sends no Stay
            // after this Exit.
            m_TriggerStays.erase(key);
        }
        else if (event.status == kCollisionTouchFound)
        {
            message = &kOnTriggerEnter;
            // The shapes are stored as well, so that a collider whose shape was rebuilt can be
            // told from the one that entered. Entering again overwrites the old stay.
            m_TriggerStays[key] = TriggerStay{true, event.trigger, event.other, triggerShape, otherShape};
        }
        if (message != nullptr)
            SendTriggerMessage(*event.trigger, *event.other, *message);
    }
    m_TriggerEvents.clear();

    // Pairs still inside each other; one entered this step hears Stay right after Enter.
    for (auto it = m_TriggerStays.begin(); it != m_TriggerStays.end();)
    {
        // The ID lookups in the test below come first on purpose: if a collider is gone they end
        // the test before its stored pointer is followed.
        TriggerStay& stay = it->second;
        stay.isNew = false;
        // A collider destroyed or rebuilt since the pair entered ends the stay.
        if (Object::IDToPointer(it->first.first) != stay.trigger || Object::IDToPointer(it->first.second) != stay.other ||
            stay.trigger->GetShape() != stay.triggerShape || stay.other->GetShape() != stay.otherShape)
        {
            it = m_TriggerStays.erase(it);
            continue;
        }
        // A Stay no component takes is not sent: the walk over the game
        // objects would find no one.
        Rigidbody* triggerBody = stay.trigger->GetRigidbody();
        Rigidbody* otherBody = stay.other->GetRigidbody();
        // The answer about takers is kept between steps and worked out again only when this
        // version or one of the two bodies differs from what was stored.
        const uint32_t version = GetRendererNodeInputsVersion();
        if (!stay.takersKnown || stay.takersVersion != version || stay.triggerBody != triggerBody || stay.otherBody != otherBody)
        {
            // Both bodies must be stored before the check, because TriggerStayHasTakers reads them
            // from the stay.
            stay.triggerBody = triggerBody;
            stay.otherBody = otherBody;
            stay.takersVersion = version;
            stay.takersKnown = true;
            stay.hasTakers = TriggerStayHasTakers(stay, kOnTriggerStay);
        }
        if (!stay.hasTakers)
        {
            ++it;
            continue;
        }
        // The handler may change the map; go on from the next key as it stands.
        const TriggerPairKey key = it->first;
        SendTriggerMessage(*stay.trigger, *stay.other, kOnTriggerStay);
        // upper_bound finds the first key greater than this one even if the handler erased the
        // entry. With keys (3, 8), (3, 9) and (5, 1), the pass goes from (3, 8) to (3, 9). A
        // smaller key added by the handler waits for the next call.
        it = m_TriggerStays.upper_bound(key);
    }

    for (size_t i = 0; i < m_CollisionEvents.size(); ++i)
    {
        CollisionRecord& record = m_CollisionEvents[i];
        // Events are tested as bits, not compared for equality as trigger statuses are, so one
        // record can send several messages, in the order Enter, Exit, Stay.
        if (record.events & kCollisionTouchFound)
        {
            SendCollisionMessage(record, 0, kOnCollisionEnter);
            SendCollisionMessage(record, 1, kOnCollisionEnter);
        }
        if (record.events & kCollisionTouchLost)
        {
            SendCollisionMessage(record, 0, kOnCollisionExit);
            SendCollisionMessage(record, 1, kOnCollisionExit);
        }
        if (record.events & kCollisionTouchPersists)
        {
            SendCollisionMessage(record, 0, kOnCollisionStay);
            SendCollisionMessage(record, 1, kOnCollisionStay);
        }
    }
    m_CollisionEvents.clear();

    // A broken joint is told, then destroyed even when its game object is inactive.
    for (size_t i = 0; i < m_JointBreaks.size(); ++i)
    {
        const JointBreakEvent event = m_JointBreaks[i];
        Joint* joint = ObjectCast<Joint>(Object::IDToPointer(event.jointInstanceID));
        // An inactive game object hears nothing, but its joint still goes through the destruction
        // below.
        if (joint != nullptr && joint->GetGameObjectPtr() != nullptr && joint->GetGameObjectPtr()->IsActiveInHierarchy())
        {
            MessageData data;
            // The message carries the linear force alone, although the angular force was recorded
            // too.
            data.SetFloat(event.linearForce);
            joint->SendMessageAny(kOnJointBreak, data);
        }
        // Looked up again because the handler for the break may have destroyed the joint; the
        // earlier pointer cannot be reused.
        joint = ObjectCast<Joint>(Object::IDToPointer(event.jointInstanceID));
        if (joint != nullptr && joint->GetGameObjectPtr() != nullptr)
        {
            // The ban is lifted for this one call and set again right after, so the handlers of
            // later broken joints run under it too.
            SetDestroyImmediateDisallowed(false);
            DestroyObjectWithChecks(joint);
            SetDestroyImmediateDisallowed(true);
        }
    }
    m_JointBreaks.clear();

    SetDestroyImmediateDisallowed(wasDisallowed);
}
