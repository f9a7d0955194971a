// The fixed step, the write-back of poses by hierarchy depth and the
// interpolation between steps.
#include <cmath>

#include "Platform/PhysicsKit/PxPhysics.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Messages/EngineMessages.h"
#include "Runtime/Core/Messages/MessageHandlerTable.h"
#include "Runtime/Core/Services/RendererNodeInputs.h"
#include "Runtime/Physics3D/Manager/PhysicsConversions.h"
#include "Runtime/Physics3D/Manager/PhysicsManager.h"
#include "Runtime/Physics3D/Manager/PhysicsWorld.h"
#include "Runtime/Physics3D/Motion/Rigidbody.h"
#include "Runtime/Physics3D/Wheels/VehicleRegistry.h"
#include "Runtime/Scene/GameObject/GameObject.h"
#include "Runtime/Scene/Managers/TimeManager.h"
#include "Runtime/Scene/Transform/Transform.h"

namespace
{
const int kDeepestOrderedDepth = kPhysicsDepthListCount - 1;

// The OnTransformChanged handler a class has, null without one.
MessageHandlerFunction TransformChangedHandlerOf(const MessageHandlerTable& table, int classID)
{
    const int messageID = kOnTransformChanged.messageID;
    const ClassMessageHandlers* entry = table.GetClassEntry(classID);
    // The sign is tested before the cast, which would turn a negative ID into a huge index. A
    // handler list too short for the message counts as having no handler.
    if (entry == nullptr || messageID < 0 || static_cast<size_t>(messageID) >= entry->handlers.size())
        return nullptr;
    return entry->handlers[static_cast<size_t>(messageID)];
}

// The handlers that return at once from a pose written back: the colliders'
// while the write-back runs, and an awake, non-kinematic body's own.
struct WriteBackQuietHandlers
{
    MessageHandlerFunction collider;
    MessageHandlerFunction body;
    bool switchesRead; // the handlers read this manager's switches, so they stay quiet
};

// Sorts the OnTransformChanged takers on the body's game object by which
// quiet handler they are, and notes OnDidVelocityChange in its mask.
uint8_t WriteBackTakersOf(const Orvix::GameObject& go, const Rigidbody& body, const WriteBackQuietHandlers& quiet)
{
    const MessageHandlerTable& table = GetMessageHandlerTable();
    const int messageID = kOnTransformChanged.messageID;
    uint8_t takers = (go.GetSupportedMessages() & kSupportsVelocityChange) ? Rigidbody::kWriteBackVelocityTaker : 0;
    for (size_t i = 0; i < go.GetComponentCount(); ++i)
    {
        const int classID = go.GetComponentClassIDAtIndex(i);
        if (!table.IsSupported(classID, messageID))
            continue;
        const MessageHandlerFunction handler = TransformChangedHandlerOf(table, classID);
        // Handlers are compared as functions, so a class whose table entry holds the collider's
        // handler counts as a collider. The null tests stop a missing handler from matching a
        // missing quiet one; such a component lands in the last branch and the message is still
        // sent. Another body's handler lands there too, since only this body's state is known to
        // the caller.
        if (handler != nullptr && handler == quiet.collider)
            takers |= Rigidbody::kWriteBackColliderTaker;
        else if (handler != nullptr && handler == quiet.body && &go.GetComponentAtIndex(i) == &body)
            takers |= Rigidbody::kWriteBackOwnTaker;
        else
            takers |= Rigidbody::kWriteBackOtherTaker;
    }
    return takers;
}

// The body's view of its game object, derived again only after a change to
// some component list, owner, script or message table.
const Rigidbody::WriteBackView& CurrentWriteBackView(Rigidbody& body, const WriteBackQuietHandlers& quiet)
{
    // The view is stored in the body and refreshed in place, so references from earlier calls see
    // the new values as well.
    Rigidbody::WriteBackView& view = body.GetWriteBackView();
    const uint32_t version = GetRendererNodeInputsVersion();
    if (view.valid && view.version == version)
        return view;
    Orvix::GameObject* go = body.GetGameObjectPtr();
    view.transform = body.GetTransformPtr();
    view.takers = go != nullptr ? WriteBackTakersOf(*go, body, quiet) : 0;
    view.version = version;
    // Without a game object the view stays invalid and is derived again on the next call, whatever
    // the version.
    view.valid = go != nullptr;
    return view;
}

// Whether some OnTransformChanged handler on the body's game object would act
// on the pose written back; false when they all return at once, so the
// message is not sent.
bool TransformChangeHasTakers(uint8_t takers, bool bodyQuiet, const WriteBackQuietHandlers& quiet)
{
    if (takers & Rigidbody::kWriteBackOtherTaker)
        return true;
    if ((takers & Rigidbody::kWriteBackColliderTaker) && !quiet.switchesRead)
        return true;
    // With only the collider and own bits set, the answer is false for a non-kinematic body whose
    // handlers read this manager's switches. A kinematic body's own handler counts as a taker, so
    // the same bits then give true.
    return (takers & Rigidbody::kWriteBackOwnTaker) && !(bodyQuiet && quiet.switchesRead);
}

// Carries one simulated pose from the actor to the transform, then announces the velocity if
// something on the game object listens. Sleeping bodies are left out entirely, so they cost
// neither a transform write nor a message.
void WriteBackBody(Rigidbody& body, const WriteBackQuietHandlers& quiet)
{
    physx::PxRigidDynamic* actor = body.GetActor();
    if (actor == nullptr || actor->isSleeping())
        return;
    // Runs before the pose and velocity are read, so whatever the constraints change on the actor
    // reaches the transform in this step.
    if (body.GetConstraints() != 0)
        body.ApplyConstraints();
    // A body with this bit set still had its constraints applied, but gets neither the pose nor
    // the velocity message.
    if (body.GetKinematicPoseFlags() & 1)
        return;
    const Rigidbody::WriteBackView& view = CurrentWriteBackView(body, quiet);
    Transform* transform = view.transform;
    if (transform == nullptr)
        return;
    const physx::PxTransform pose = actor->getGlobalPose();
    // Sleeping actors have already returned, so being non-kinematic is all that is left to check
    // for the quiet case.
    const bool bodyQuiet = !body.GetIsKinematic();
    // The route without the message needs a valid view, because the takers of an invalid one are 0
    // and would look like nobody listening.
    if (view.valid && transform->IsTransformListener() && !TransformChangeHasTakers(view.takers, bodyQuiet, quiet))
        transform->SetPositionAndRotationWithoutOwnMessage(FromPx(pose.p), FromPx(pose.q));
    else
        transform->SetPositionAndRotation(FromPx(pose.p), FromPx(pose.q));
    // A handler of the move may have changed who takes OnDidVelocityChange.
    const Rigidbody::WriteBackView& after = CurrentWriteBackView(body, quiet);
    if (after.valid && (after.takers & Rigidbody::kWriteBackVelocityTaker))
    {
        // The message carries the address of this local, which lives until the send returns.
        Vector3f velocity = FromPx(actor->getLinearVelocity());
        MessageData data;
        data.SetRecord(&velocity, kMessageParameterVelocityChange);
        body.GetGameObjectPtr()->SendMessageAny(kOnDidVelocityChange, data);
    }
}

// A rotation by |w| dt about w; the identity for a tiny turn.
Quaternionf ExtrapolatedTurn(const Vector3f& angularVelocity, float dt)
{
    const float speed = Magnitude(angularVelocity);
    if (!(speed > Vector3f::epsilon))
        return Quaternionf::identity();
    // The axis must be unit length, hence the division: (0, 2, 0) over 0.01 s gives a turn of 0.02
    // radians about y.
    const Quaternionf q = AxisAngleToQuaternion(angularVelocity / speed, speed * dt);
    return Magnitude(q) < Vector3f::epsilon ? Quaternionf::identity() : q;
}
}

void PhysicsManager::AddRigidbodyToDepthList(int depth, IntrusiveListNode<Rigidbody>& node)
{
    // Depth 62 is the last with a list of its own; 63 and deeper share list 63, where a nested
    // body is no longer sorted from its parent by depth.
    if (depth > kDeepestOrderedDepth - 1)
    {
        ErrorString("Too deep hierarchy to perform rigidbody ordering. Nested rigidbodies might look strange");
        depth = kDeepestOrderedDepth;
    }
    m_DepthLists.Add(depth, node);
}

void PhysicsManager::FixedUpdate()
{
    // Reported before the scene check, so queued errors come out even when there is nothing to
    // simulate.
    m_DeferredErrors.ForEach([](DeferredError& error) {
        ReportMessageAtLine(error.text, kLogModeError, __LINE__, error.contextInstanceID);
    });
    m_DeferredErrors.Clear();
    if (GetPhysicsScene() == nullptr)
        return;

    // Must run before the step: the pose read here becomes the start of the blend, and the actor's
    // pose after the step its end. Extrapolating bodies store nothing, as they start from the
    // current pose and velocity.
    m_InterpolatedBodies.ForEach([](InterpolationRecord& record) {
        record.reset = false;
        physx::PxRigidDynamic* actor = record.body->GetActor();
        if (record.body->GetInterpolation() == kInterpolate && actor != nullptr)
        {
            const physx::PxTransform pose = actor->getGlobalPose();
            record.storedPosition = FromPx(pose.p);
            record.storedRotation = FromPx(pose.q);
        }
    });

    TimeManager* time = GetTimeManagerPtr();
    const float step = time != nullptr ? time->GetFixedDeltaTime() : 0.02f;
    // Vehicles come first so that what they change takes part in the step that follows.
    UpdateVehicles(step);
    StepPhysicsScene(step);
    m_PhysicsTime += static_cast<double>(step);

    {
        // The block ends this scope before ProcessReportedEvents, so the write-back's switch
        // settings do not cover the event handlers.
        ScopedBodyWriteBack writing(m_Switches, false);
        // The handlers read the switches of the manager in the context.
        const MessageHandlerTable& table = GetMessageHandlerTable();
        // If another manager is in the context, the handlers read its switches, not the ones set
        // here, and would act; the messages must then be sent.
        const bool switchesRead = GetPhysicsManagerPtr() == this;
        const WriteBackQuietHandlers quiet = {TransformChangedHandlerOf(table, ClassID_Collider),
                                              TransformChangedHandlerOf(table, ClassID_Rigidbody), switchesRead};
        // Moving a parent carries its children along, so a nested body has to be written after its
        // parent. Say the parent goes from x 0 to 2 and its child from 1 to 3.5: parent first
        // carries the child to 3, then sets 3.5; child first would leave it at 5.5.
        m_DepthLists.ForEach([&quiet](Rigidbody& body) { WriteBackBody(body, quiet); });
    }

    // Comes after the write-back so that handlers of contacts and triggers find the transforms at
    // their new poses.
    ProcessReportedEvents();
}

// Replaces the poses shown by InterpolateBodies with the simulated ones, so that code reading the
// transforms does not work from a blended or predicted pose.
void PhysicsManager::RestoreInterpolatedTransforms()
{
    m_InterpolatedBodies.ForEach([](InterpolationRecord& record) {
        physx::PxRigidDynamic* actor = record.body->GetActor();
        Transform* transform = record.body->GetTransformPtr();
        if (actor == nullptr || transform == nullptr || actor->isSleeping())
            return;
        const physx::PxTransform pose = actor->getGlobalPose();
        transform->SetPositionAndRotation(FromPx(pose.p), FromPx(pose.q));
    });
}

void PhysicsManager::InterpolateBodies()
{
    if (!m_RigidbodyClassPresent)
        return;
    TimeManager* time = GetTimeManagerPtr();
    if (time == nullptr)
        return;
    // Keeps the bodies from taking the displayed poses as moves, which would feed them back into
    // the simulation.
    ScopedBodyWriteBack writing(m_Switches, true);
    // Time since the last fixed step, used for extrapolation: 1.005 against 1.000 gives 0.005 s.
    // The blend uses the fraction t instead.
    const float dt = static_cast<float>(time->GetCurTime() - time->GetFixedTime());
    const float t = BodyInterpolationFraction(time->GetCurTime(), time->GetFixedTime(), time->GetFixedDeltaTime());

    m_InterpolatedBodies.ForEach([dt, t](InterpolationRecord& record) {
        Rigidbody& body = *record.body;
        physx::PxRigidDynamic* actor = body.GetActor();
        Transform* transform = body.GetTransformPtr();
        // A record still marked reset has no stored pose to blend from, and a pose just placed by
        // script must not be overwritten.
        if (record.reset || actor == nullptr || transform == nullptr || actor->isSleeping())
            return;
        const physx::PxTransform pose = actor->getGlobalPose();
        const Vector3f position = FromPx(pose.p);
        const Quaternionf rotation = FromPx(pose.q);
        if (body.GetInterpolation() == kExtrapolate)
        {
            const Vector3f moved = position + FromPx(actor->getLinearVelocity()) * dt;
            // The turn multiplies from the left because the angular velocity is in world space. At
            // x 2 with velocity 4 and dt 0.005, the position shown is 2.02.
            transform->SetPositionAndRotation(moved, ExtrapolatedTurn(FromPx(actor->getAngularVelocity()), dt) * rotation);
        }
        else if (body.GetInterpolation() == kInterpolate)
        {
            Vector3f blended;
            Quaternionf turned;
            // Both ends are poses already simulated, so the motion shown trails the actor, whereas
            // extrapolation runs ahead of it on a guess.
            BlendBodyPose(record.storedPosition, record.storedRotation, position, rotation, t, blended, turned);
            transform->SetPositionAndRotation(blended, turned);
        }
    });
}
