/*
 * Ties a component's serialized settings and its Transform to one agent in the crowd simulation,
 * addressed by a handle that is -1 while the component is not placed. Settings flow one way: they
 * are clamped, scaled by the Transform and pushed to the crowd. Position flows both ways: external
 * Transform changes are synced into the crowd, and the crowd's result is written back to the
 * Transform after a step. Path, query and link calls read or steer that same crowd agent, so they
 * need a successful AddToCrowd first; unplaced, they log an error or return a neutral value. The
 * heading is not taken from the crowd but turned here towards its velocity, with infinity marking
 * a cached value that must be read again.
 */
#include "Runtime/Navigation/NavMeshAgent.h"

#include <cmath>
#include <cstring>

#include "Runtime/Core/Geometry/AABB.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Managers/ManagerContext.h"
#include "Runtime/Core/Messages/EngineMessages.h"
#include "Runtime/Core/Messages/MessageHandlerTable.h"
#include "Runtime/Core/Objects/ClassRegistration.h"
#include "Runtime/Core/Services/RendererServices.h"
#include "Runtime/Core/Utilities/Strings/Word.h"
#include "Runtime/Navigation/Crowd/CrowdManager.h"
#include "Runtime/Navigation/NavMesh/NavMesh.h"
#include "Runtime/Navigation/NavMeshAreas.h"
#include "Runtime/Navigation/NavMeshManager.h"
#include "Runtime/Navigation/OffMeshLink.h"
#include "Runtime/Scene/GameObject/GameObject.h"
#include "Runtime/Scene/Transform/Transform.h"
#include "Runtime/Serialization/Transfer/TransferFunctions.h"

namespace
{
const float kAgentMinSize = 0.00001f;
const float kAgentMaxSpeed = 1e15f;
// As a speed this is about 0.032 units per second, the square root of 0.001. Slower drift gives no
// dependable direction, so the agent keeps facing where it was.
const float kAgentTurnThreshold = 0.001f; // squared horizontal speed below which the heading holds
const int kAgentRemainingCorners = 4;
const float kAgentPi = 3.14159265358979323846f;

// One switch shared by all agents, not a per-agent setting. While it is off, a Transform change
// does not reach OnTransformChanged, so it neither moves the crowd agent nor drops the cached
// heading.
bool s_AgentTransformMessages = true;

Object* NavMeshAgentFactory(MemLabelIdentifier label, ObjectCreationMode) { return NewObjectWithLabel<NavMeshAgent>(label); }

// The cast relies on the handler being registered for this class ID in
// InitializeClass_NavMeshAgent, and GetInt on the int parameter type given there.
void HandleAgentTransformChanged(Object* receiver, int, MessageData& data)
{
    if (s_AgentTransformMessages)
        static_cast<NavMeshAgent*>(receiver)->OnTransformChanged(data.GetInt());
}

// Null when there is no navigation manager or it has no crowd. Callers must test the result, or
// have passed RequirePlaced, before using it.
CrowdManager* AgentCrowd()
{
    NavMeshManager* manager = GetNavMeshManager();
    return manager != nullptr ? manager->GetCrowdManager() : nullptr;
}

// Stands for "no destination" in GetDestination, since any finite point could be a real one.
const Vector3f kAgentInfinite(INFINITY, INFINITY, INFINITY);

void ClearLinkData(OffMeshLinkData& data) { data = OffMeshLinkData(); }

// valid, activated, instance ID and link type of a link record.
void FillLinkData(OffMeshLinkData& data, const OffMeshLinkRecord& link)
{
    data.valid = 1;
    data.activated = link.flags != 0 ? 1 : 0;
    data.instanceID = static_cast<int32_t>(link.userId);
    data.linkType = link.linkType;
}
}

// The two handles are set here and not in Reset, because Reset can also run on a live agent and
// must not lose its crowd slot or registration.
NavMeshAgent::NavMeshAgent(MemLabelIdentifier label) : Behaviour(label), m_CrowdHandle(-1), m_ManagerHandle(-1)
{
    Reset();
}

// Frees nothing itself; the crowd agent and the manager registration are given up in
// RemoveFromManager.
NavMeshAgent::~NavMeshAgent() {}

template<class TransferFunction>
void NavMeshAgent::Transfer(TransferFunction& transfer)
{
    Behaviour::Transfer(transfer);
    transfer.Transfer(m_Radius, "m_Radius");
    transfer.Transfer(m_Speed, "m_Speed");
    transfer.Transfer(m_Acceleration, "m_Acceleration");
    // The names are the keys of the saved data, and this one has no "m_" prefix, unlike the
    // others. Renaming it to match would stop existing named data from being found.
    transfer.Transfer(m_AvoidancePriority, "avoidancePriority");
    transfer.Transfer(m_AngularSpeed, "m_AngularSpeed");
    transfer.Transfer(m_StoppingDistance, "m_StoppingDistance");
    transfer.Transfer(m_AutoTraverseOffMeshLink, "m_AutoTraverseOffMeshLink");
    transfer.Transfer(m_AutoBraking, "m_AutoBraking");
    transfer.Transfer(m_AutoRepath, "m_AutoRepath");
    // The three bools above are followed by four-byte values, so the stream is aligned again here.
    // Adding or moving a bool must keep this call after the last of them.
    transfer.Align();
    transfer.Transfer(m_Height, "m_Height");
    transfer.Transfer(m_BaseOffset, "m_BaseOffset");
    transfer.Transfer(m_WalkableMask, "m_WalkableMask");
    transfer.Transfer(m_ObstacleAvoidanceType, "m_ObstacleAvoidanceType");
}

IMPLEMENT_OBJECT_SERIALIZE(NavMeshAgent)
INSTANTIATE_OBJECT_TRANSFER(NavMeshAgent)

void NavMeshAgent::Reset()
{
    Behaviour::Reset();
    m_Radius = 0.5f;
    m_Height = 2.0f;
    m_BaseOffset = 0.0f;
    m_Speed = 3.5f;
    m_AngularSpeed = 120.0f;
    m_Heading = INFINITY;
    m_Acceleration = 8.0f;
    m_StoppingDistance = 0.0f;
    m_RememberedLinkInstanceID = 0;
    m_RememberedLinkRef = 0;
    m_ObstacleAvoidanceType = 4;
    m_WalkableMask = 0xFFFFFFFFu;
    m_AvoidancePriority = 50;
    m_AutoTraverseOffMeshLink = true;
    m_AutoBraking = true;
    m_AutoRepath = true;
    m_UpdateFlags = kUpdatePosition | kUpdateRotation;
}

// Takes sizes from the local origin to the positive faces of the bounds. A box centred on the
// origin with extent (0.5, 1, 0.5) gives radius 0.5, height 2 and base offset 1, which puts the
// foot point on its bottom face. Without a game object or renderer bounds, the size defaults of
// Reset are used.
void NavMeshAgent::ResetDefaults()
{
    AABB bounds;
    Orvix::GameObject* go = GetGameObjectPtr();
    if (go == nullptr || !GetRendererServices().GetRendererLocalBounds(*go, bounds))
    {
        SetRadius(0.5f);
        SetHeight(2.0f);
        SetBaseOffset(0.0f);
        return;
    }
    const Vector3f& c = bounds.GetCenter();
    const Vector3f& e = bounds.GetExtent();
    SetRadius(std::max(c.x + e.x, c.z + e.z));
    SetHeight(2.0f * (c.y + e.y));
    SetBaseOffset(c.y + e.y);
}

void NavMeshAgent::OnCreatedOrLoaded(AwakeFromLoadMode mode)
{
    Behaviour::OnCreatedOrLoaded(mode);
    // Loaded values have not passed through the setters, so they are clamped here, and also pushed
    // if the agent is already placed.
    UpdateParameters();
}

void NavMeshAgent::CheckConsistency()
{
    Behaviour::CheckConsistency();
    // The range 0 to 99 is what lets BuildCrowdSettings store 99 minus this value in an unsigned
    // byte.
    m_AvoidancePriority = m_AvoidancePriority < 0 ? 0 : (m_AvoidancePriority > 99 ? 99 : m_AvoidancePriority);
    m_Speed = m_Speed < 0.0f ? 0.0f : std::min(m_Speed, kAgentMaxSpeed);
    // Written as a negated comparison so that NaN, for which every comparison is false, also ends
    // up at the lower limit. The tests below work the same way.
    if (!(m_StoppingDistance > 0.0f))
        m_StoppingDistance = 0.0f;
    if (!(m_Acceleration > 0.0f))
        m_Acceleration = 0.0f;
    if (!(m_AngularSpeed > 0.0f))
        m_AngularSpeed = 0.0f;
    if (!(m_Height > kAgentMinSize))
        m_Height = kAgentMinSize;
    if (!(m_Radius > kAgentMinSize))
        m_Radius = kAgentMinSize;
}

// Expects fields that CheckConsistency has already clamped; both callers in this file run it
// first. The base offset and angular speed are not passed on, because only the Transform side uses
// them.
void NavMeshAgent::BuildCrowdSettings(CrowdAgentSettings& out) const
{
    const Transform* t = GetTransformPtr();
    const Vector3f s = t != nullptr ? t->GetWorldScaleLossy() : Vector3f::one;
    // The agent is an upright cylinder, so the larger horizontal scale decides: radius 0.5 at
    // scale (2, 1, -3) becomes 0.5 * 3 = 1.5. The absolute value handles mirrored scales, and the
    // lower limit keeps a zero scale from giving an agent without size.
    out.radius = std::max(m_Radius * std::max(std::fabs(s.x), std::fabs(s.z)), kAgentMinSize);
    out.height = std::max(m_Height * std::fabs(s.y), kAgentMinSize);
    out.acceleration = m_Acceleration;
    out.speed = m_Speed;
    out.stoppingDistance = m_StoppingDistance;
    out.walkableMask = m_WalkableMask;
    // The order is reversed for the crowd: a setting of 0 becomes 99, 50 becomes 49 and 99 becomes
    // 0.
    out.priority = static_cast<uint8_t>(99 - m_AvoidancePriority);
    uint8_t flags = 0;
    if (m_ObstacleAvoidanceType != 0)
        flags |= kCrowdBehaviourAvoidance;
    if (m_AutoTraverseOffMeshLink)
        flags |= kCrowdBehaviourAutoTraverseLinks;
    if (m_AutoBraking)
        flags |= kCrowdBehaviourAutoBraking;
    if (m_AutoRepath)
        flags |= kCrowdBehaviourAutoRepath;
    out.behaviourFlags = flags;
    out.obstacleAvoidanceType = static_cast<uint8_t>(m_ObstacleAvoidanceType);
}

void NavMeshAgent::UpdateParameters()
{
    // Clamping comes before the placement test, so the stored fields are put in range even when
    // there is no crowd agent to update.
    CheckConsistency();
    CrowdManager* crowd = AgentCrowd();
    if (m_CrowdHandle == -1 || crowd == nullptr)
        return;
    CrowdAgentSettings settings;
    BuildCrowdSettings(settings);
    crowd->UpdateAgentParameters(m_CrowdHandle, settings);
}

// Each generated setter stores the raw value and lets UpdateParameters clamp it, so the getter may
// return something else: SetAvoidancePriority(150) reads back as 99. On a placed agent, each call
// also sends the whole settings block to the crowd.
#define NAVMESHAGENT_SETTER(Name, field, Type) \
    void NavMeshAgent::Set##Name(Type v)        \
    {                                           \
        field = v;                              \
        UpdateParameters();                     \
    }
NAVMESHAGENT_SETTER(Radius, m_Radius, float)
NAVMESHAGENT_SETTER(Height, m_Height, float)
NAVMESHAGENT_SETTER(Speed, m_Speed, float)
NAVMESHAGENT_SETTER(AngularSpeed, m_AngularSpeed, float)
NAVMESHAGENT_SETTER(Acceleration, m_Acceleration, float)
NAVMESHAGENT_SETTER(StoppingDistance, m_StoppingDistance, float)
NAVMESHAGENT_SETTER(AvoidancePriority, m_AvoidancePriority, int)
NAVMESHAGENT_SETTER(ObstacleAvoidanceType, m_ObstacleAvoidanceType, int)
NAVMESHAGENT_SETTER(WalkableMask, m_WalkableMask, uint32_t)
NAVMESHAGENT_SETTER(AutoTraverseOffMeshLink, m_AutoTraverseOffMeshLink, bool)
NAVMESHAGENT_SETTER(AutoBraking, m_AutoBraking, bool)
NAVMESHAGENT_SETTER(AutoRepath, m_AutoRepath, bool)
#undef NAVMESHAGENT_SETTER

void NavMeshAgent::SetBaseOffset(float v)
{
    m_BaseOffset = v;
    if (m_CrowdHandle != -1 && GetUpdatePosition())
        PlaceTransformAtCrowdPosition();
}

void NavMeshAgent::SetUpdatePosition(bool v)
{
    m_UpdateFlags = v ? (m_UpdateFlags | kUpdatePosition) : (m_UpdateFlags & ~kUpdatePosition);
}

void NavMeshAgent::SetUpdateRotation(bool v)
{
    // While the flag was off, OnTransformChanged ignored rotations, so the cached heading may be
    // out of date. Infinity makes UpdateHeading start from the Transform's present rotation.
    if (v && !GetUpdateRotation())
        m_Heading = INFINITY;
    m_UpdateFlags = v ? (m_UpdateFlags | kUpdateRotation) : (m_UpdateFlags & ~kUpdateRotation);
}

// The point on the ground that the crowd works with, including the Transform's rotation and scale.
// With base offset 1 at scale 1, an upright pivot at y = 3 has its foot at y = 2.
Vector3f NavMeshAgent::FootPoint() const
{
    const Transform* t = GetTransformPtr();
    return t != nullptr ? t->TransformPoint(Vector3f(0.0f, -m_BaseOffset, 0.0f)) : Vector3f::zero;
}

// Inverse of FootPoint: for a foot at y = 2 in that example it returns a pivot at y = 3. Without a
// Transform the point comes back unchanged.
Vector3f NavMeshAgent::TransformPositionAt(const Vector3f& p) const
{
    const Transform* t = GetTransformPtr();
    return t != nullptr ? t->GetPositionForLocalPointAt(p, Vector3f(0.0f, -m_BaseOffset, 0.0f)) : p;
}

void NavMeshAgent::PlaceTransformAtCrowdPosition()
{
    const CrowdAgent* agent = CrowdRecord();
    Transform* t = GetTransformPtr();
    if (agent != nullptr && t != nullptr)
        t->SetPosition(TransformPositionAt(agent->position));
}

const CrowdAgent* NavMeshAgent::CrowdRecord() const
{
    const CrowdManager* crowd = AgentCrowd();
    return crowd != nullptr && m_CrowdHandle != -1 ? crowd->Agent(m_CrowdHandle) : nullptr;
}

// Guard for calls that make no sense without a crowd agent. True means both the handle and the
// crowd exist, which is why callers use AgentCrowd() afterwards without testing it.
bool NavMeshAgent::RequirePlaced(const char* operation) const
{
    if (m_CrowdHandle != -1 && AgentCrowd() != nullptr)
        return true;
    ErrorString(Format("\"%s\" can only be called on an active agent that has been placed on a NavMesh.", operation).c_str());
    return false;
}

void NavMeshAgent::AddToManager()
{
    if (NavMeshManager* manager = GetNavMeshManager())
        manager->RegisterAgent(*this, m_ManagerHandle);
    AddToCrowd();
}

void NavMeshAgent::RemoveFromManager()
{
    // Runs in the reverse order of AddToManager, so the crowd agent is gone before the
    // registration is given up.
    RemoveFromCrowd();
    if (NavMeshManager* manager = GetNavMeshManager())
        if (m_ManagerHandle != -1)
            manager->UnregisterAgent(m_ManagerHandle);
}

// Does nothing outside play mode or when already placed, so repeated calls cannot create a second
// crowd agent. If it fails, the handle stays -1 and a later call may try again.
void NavMeshAgent::AddToCrowd()
{
    if (!IsPlayModeActive() || m_CrowdHandle != -1)
        return;
    NavMeshManager* manager = GetNavMeshManager();
    if (manager == nullptr || manager->GetNavMesh() == nullptr || manager->GetCrowdManager() == nullptr)
    {
        WarningString("Failed to create agent because there is no valid NavMesh");
        return;
    }
    // Needed before the settings are built, since fields can have been set by loading or Reset
    // without a clamp.
    CheckConsistency();
    CrowdAgentSettings settings;
    BuildCrowdSettings(settings);
    CrowdManager& crowd = *manager->GetCrowdManager();
    // A local handle is used so that m_CrowdHandle changes only after the crowd has accepted the
    // agent.
    int handle = -1;
    if (!crowd.AddAgent(handle, FootPoint(), settings))
    {
        WarningStringWithContext("Failed to create agent because it is not close enough to the NavMesh", GetInstanceID());
        return;
    }
    m_CrowdHandle = handle;
    // The Transform may have turned while the agent was not placed, so the heading is read afresh.
    m_Heading = INFINITY;
    // A new crowd agent starts with the shared area costs, or 1 for each area if there are none.
    // Costs set earlier through SetAreaCost do not survive removal and re-adding, which includes
    // Warp.
    float costs[kNavMeshAreaCount];
    const NavMeshAreas* areas = GetNavMeshAreas();
    for (int i = 0; i < kNavMeshAreaCount; ++i)
        costs[i] = areas != nullptr ? areas->GetAreaCost(static_cast<unsigned>(i)) : 1.0f;
    crowd.SetAgentAreaCosts(m_CrowdHandle, costs, kNavMeshAreaCount);
}

void NavMeshAgent::RemoveFromCrowd()
{
    if (m_CrowdHandle == -1)
        return;
    if (CrowdManager* crowd = AgentCrowd())
        crowd->RemoveAgent(m_CrowdHandle);
    // Cleared even if the crowd itself is already gone; otherwise IsOnNavMesh would stay true and
    // AddToCrowd would refuse to run.
    m_CrowdHandle = -1;
}

void NavMeshAgent::SetTransformMessagesEnabled(bool enabled) { s_AgentTransformMessages = enabled; }

// Bits 1 and 2 are position and rotation, as in the mask UpdateTransform returns. Bit 8 leads to a
// rebuild of the settings, whose radius and height depend on the world scale. Position and
// rotation count only while the agent drives them; otherwise the Transform and the crowd agent
// move independently.
void NavMeshAgent::OnTransformChanged(int mask)
{
    CrowdManager* crowd = AgentCrowd();
    if (m_CrowdHandle == -1 || crowd == nullptr)
        return;
    if (GetUpdatePosition() && (mask & 1))
        crowd->SyncAgentPosition(m_CrowdHandle, FootPoint());
    if (GetUpdateRotation() && (mask & 2))
        m_Heading = INFINITY;
    if (mask & 8)
        UpdateParameters();
}

// Turns the cached heading towards the horizontal velocity and returns it in radians. It does not
// test the crowd or the handle, so it may only be called once CrowdRecord has returned an agent,
// as UpdateTransform does.
float NavMeshAgent::UpdateHeading(float dt)
{
    if (m_Heading == INFINITY)
    {
        Vector3f euler;
        const Transform* t = GetTransformPtr();
        QuaternionToEuler(t != nullptr ? t->GetRotation() : Quaternionf::identity(), euler);
        m_Heading = euler.y;
    }
    const CrowdAgent* agent = AgentCrowd()->Agent(m_CrowdHandle);
    const float vx = agent->velocity.x, vz = agent->velocity.z;
    const float speedSq = vx * vx + vz * vz;
    if (speedSq > kAgentTurnThreshold)
    {
        const float twoPi = 2.0f * kAgentPi;
        // atan2(x, z) measures the angle from +z towards +x, matching a rotation about the up
        // axis.
        float d = std::atan2(vx, vz) - m_Heading;
        // Brings the difference into 0 to two pi, and the next test into the range from minus pi
        // to pi, so the agent takes the shorter way round. A difference of 270 degrees becomes
        // -90.
        d -= std::floor(d / twoPi) * twoPi;
        if (d > kAgentPi)
            d -= twoPi;
        // The turn rate grows with the remaining angle and the speed, and is capped by the angular
        // speed, converted from degrees. With 90 degrees (1.571) to go at speed 1, it would be
        // 3.14 rad/s; the default 120 degrees per second caps it at 2.094. For dt = 0.02 the step
        // is then about 0.042.
        const float turn = std::min(std::fabs(d) * (std::sqrt(speedSq) + 1.0f), m_AngularSpeed * kAgentPi / 180.0f);
        // Limiting the step to the angle left prevents overshooting and swinging back and forth on
        // long frames.
        const float step = std::min(turn * dt, std::fabs(d));
        m_Heading = d >= 0.0f ? m_Heading + step : m_Heading - step;
    }
    return m_Heading;
}

// Uses the silent setters and reports through the mask what was changed: 1 for position, 2 for
// rotation, 3 for both. On 0 nothing was written, though changed may still point to the Transform.
int NavMeshAgent::UpdateTransform(float dt, Transform*& changed)
{
    changed = GetTransformPtr();
    const CrowdAgent* agent = CrowdRecord();
    if (agent == nullptr || changed == nullptr)
        return 0;
    int mask = 0;
    if (GetUpdatePosition())
    {
        changed->SetPositionSilently(TransformPositionAt(agent->position));
        mask |= 1;
    }
    if (GetUpdateRotation())
    {
        const float heading = UpdateHeading(dt);
        // A pure rotation about the up axis, so any pitch or roll the Transform had is replaced. A
        // heading of 90 degrees gives (0, 0.707, 0, 0.707).
        changed->SetRotationSilently(Quaternionf(0.0f, std::sin(heading * 0.5f), 0.0f, std::cos(heading * 0.5f)));
        mask |= 2;
    }
    return mask;
}

bool NavMeshAgent::SetDestination(const Vector3f& position)
{
    if (!RequirePlaced("SetDestination"))
        return false;
    return AgentCrowd()->SetDestination(m_CrowdHandle, position);
}

Vector3f NavMeshAgent::GetDestination() const
{
    Vector3f out = kAgentInfinite;
    // The sentinel is assigned again so that nothing written to out by an unsuccessful lookup is
    // returned.
    if (m_CrowdHandle != -1 && AgentCrowd() != nullptr && !AgentCrowd()->AgentDestination(m_CrowdHandle, out))
        out = kAgentInfinite;
    return out;
}

// Removes the agent and adds it again at the new place, so its crowd state, including the path,
// starts anew. The Transform has moved even when this returns false; the agent is then left
// unplaced.
bool NavMeshAgent::Warp(const Vector3f& position)
{
    // Must come before the Transform moves: with the handle at -1, OnTransformChanged ignores the
    // jump instead of syncing it into the old crowd agent.
    RemoveFromCrowd();
    if (Transform* t = GetTransformPtr())
        t->SetPosition(position);
    AddToCrowd();
    return m_CrowdHandle != -1;
}

void NavMeshAgent::Move(const Vector3f& offset)
{
    if (!RequirePlaced("Move"))
        return;
    CrowdManager* crowd = AgentCrowd();
    crowd->MoveAgentCorridor(m_CrowdHandle, crowd->Agent(m_CrowdHandle)->position + offset);
    // Reads the position back from the crowd, as the corridor move need not end exactly at the
    // requested point.
    if (GetUpdatePosition())
        PlaceTransformAtCrowdPosition();
}

// Gives a pivot position, not a foot point. It follows the crowd even while position updates are
// off, so a caller can move the Transform itself.
Vector3f NavMeshAgent::GetNextPosition() const
{
    const CrowdAgent* agent = CrowdRecord();
    const Transform* t = GetTransformPtr();
    if (agent == nullptr)
        return t != nullptr ? t->GetPosition() : Vector3f::zero;
    return TransformPositionAt(agent->position);
}

void NavMeshAgent::SetNextPosition(const Vector3f& position)
{
    CrowdManager* crowd = AgentCrowd();
    const Transform* t = GetTransformPtr();
    if (m_CrowdHandle == -1 || crowd == nullptr || t == nullptr)
        return;
    // The base offset as a world vector, with rotation and scale applied. With offset 1 and a
    // vertical scale of 2 it is (0, 2, 0), so a requested pivot at y = 5 sends the foot to y = 3.
    const Vector3f pivotOffset = t->TransformPoint(Vector3f(0.0f, m_BaseOffset, 0.0f)) - t->GetPosition();
    crowd->MoveAgentCorridor(m_CrowdHandle, position - pivotOffset);
    if (GetUpdatePosition())
        PlaceTransformAtCrowdPosition();
}

Vector3f NavMeshAgent::GetVelocity() const
{
    const CrowdAgent* agent = CrowdRecord();
    return agent != nullptr ? agent->actualVelocity : Vector3f::zero;
}

void NavMeshAgent::SetVelocity(const Vector3f& velocity)
{
    if (CrowdManager* crowd = AgentCrowd())
        if (m_CrowdHandle != -1)
            crowd->SetAgentVelocity(m_CrowdHandle, velocity);
}

Vector3f NavMeshAgent::GetDesiredVelocity() const
{
    const CrowdAgent* agent = CrowdRecord();
    return agent != nullptr ? agent->plannedVelocity : Vector3f::zero;
}

Vector3f NavMeshAgent::GetSteeringTarget() const
{
    const CrowdManager* crowd = AgentCrowd();
    Vector3f out;
    if (m_CrowdHandle != -1 && crowd != nullptr && crowd->AgentSteeringTarget(m_CrowdHandle, out))
        return out;
    const Transform* t = GetTransformPtr();
    return t != nullptr ? t->GetPosition() : Vector3f::zero;
}

// Unplaced: the Transform's position, as the neighbouring read-outs give.
Vector3f NavMeshAgent::GetPathEndPosition() const
{
    const CrowdAgent* agent = CrowdRecord();
    if (agent != nullptr)
        return agent->corridor.target;
    const Transform* t = GetTransformPtr();
    return t != nullptr ? t->GetPosition() : Vector3f::zero;
}

void NavMeshAgent::Stop()
{
    if (RequirePlaced("Stop"))
        AgentCrowd()->SetAgentStopped(m_CrowdHandle, true);
}

void NavMeshAgent::Resume()
{
    if (RequirePlaced("Resume"))
        AgentCrowd()->SetAgentStopped(m_CrowdHandle, false);
}

void NavMeshAgent::ResetPath()
{
    if (RequirePlaced("ResetPath"))
        AgentCrowd()->ResetAgentPath(m_CrowdHandle);
}

bool NavMeshAgent::HasPath() const
{
    const CrowdManager* crowd = AgentCrowd();
    return m_CrowdHandle != -1 && crowd != nullptr && crowd->AgentHasPath(m_CrowdHandle);
}

bool NavMeshAgent::PathPending() const
{
    const CrowdManager* crowd = AgentCrowd();
    return m_CrowdHandle != -1 && crowd != nullptr && crowd->AgentPathPending(m_CrowdHandle);
}

bool NavMeshAgent::IsPathStale() const
{
    const CrowdManager* crowd = AgentCrowd();
    return m_CrowdHandle != -1 && crowd != nullptr && crowd->AgentPathStale(m_CrowdHandle);
}

// An unplaced agent and one with an invalid corridor both report an invalid path, so callers
// cannot tell the two apart here.
int NavMeshAgent::GetPathStatus() const
{
    const CrowdAgent* agent = CrowdRecord();
    if (agent == nullptr || !agent->corridor.IsValid())
        return kPathInvalid;
    return agent->corridor.IsPartial() ? kPathPartial : kPathComplete;
}

float NavMeshAgent::GetRemainingDistance() const
{
    if (!RequirePlaced("GetRemainingDistance"))
        return INFINITY;
    const CrowdManager* crowd = AgentCrowd();
    const CrowdAgent* agent = crowd->Agent(m_CrowdHandle);
    // A negative value means the crowd holds no ready distance, and only then is it worked out
    // below.
    if (agent->remainingDistance >= 0.0f)
        return agent->remainingDistance;
    if (agent->state == AgentStateOffMesh)
        return INFINITY;
    Vector3f corners[kAgentRemainingCorners];
    uint8_t flags[kAgentRemainingCorners];
    PolyRef polys[kAgentRemainingCorners];
    int count = 0;
    // If the corners cannot be found, the distance is still asked for, but with none of the
    // possibly half-filled arrays in use.
    if (NavStatusFailed(agent->corridor.ComputeCorners(corners, flags, polys, count, kAgentRemainingCorners,
                                                       crowd->CrowdQuery())))
        count = 0;
    return crowd->RemainingDistance(agent->position, count, flags, corners, *agent);
}

int NavMeshAgent::CalculatePolygonPath(const Vector3f& target, NavMeshPath& path)
{
    if (!RequirePlaced("CalculatePolygonPath"))
        return 0;
    // Rejects NaN and infinity before they reach the path search; path is left untouched in that
    // case.
    if (!std::isfinite(target.x) || !std::isfinite(target.y) || !std::isfinite(target.z))
        return 0;
    const CrowdManager* crowd = AgentCrowd();
    // Starts from the corridor's position and uses the agent's own filter, so its walkable mask
    // and area costs shape the result.
    return GetNavMeshManager()->CalculatePath(path, crowd->Agent(m_CrowdHandle)->corridor.position, target,
                                              *crowd->AgentFilter(m_CrowdHandle));
}

// An invalid or empty path also clears the path the agent was following. The early return
// guarantees that data() and back() below have at least one polygon.
bool NavMeshAgent::SetPath(const NavMeshPath& path)
{
    if (!RequirePlaced("SetPath"))
        return false;
    if (path.status == kPathInvalid || path.polygons.empty())
    {
        ResetPath();
        return false;
    }
    CrowdManager* crowd = AgentCrowd();
    crowd->SetAgentPath(m_CrowdHandle, path.sourcePosition, path.targetPosition, path.polygons.data(),
                        static_cast<int>(path.polygons.size()), path.status == kPathPartial);
    // Success is read from the corridor: it must now end in the last polygon of the given path.
    return crowd->Agent(m_CrowdHandle)->corridor.LastPoly() == path.polygons.back();
}

// For an unplaced agent only the polygons and status are reset; the two positions in path keep
// their old values.
int NavMeshAgent::CopyPathTo(NavMeshPath& path) const
{
    const CrowdAgent* agent = CrowdRecord();
    if (agent == nullptr)
    {
        path.polygons.resize_uninitialized(0);
        path.status = kPathInvalid;
        return kPathInvalid;
    }
    const AgentCorridor& corridor = agent->corridor;
    const size_t count = static_cast<size_t>(corridor.pathCount);
    // Capacity is rounded up to a multiple of 32, so 33 polygons reserve 64, and a path object
    // reused for slowly growing paths reallocates less often.
    if (path.polygons.capacity() < count)
        path.polygons.reserve((count + 31) / 32 * 32);
    path.polygons.assign(corridor.path, corridor.path + count);
    path.targetPosition = corridor.target;
    path.sourcePosition = corridor.position;
    path.status = static_cast<NavMeshPathStatus>(GetPathStatus());
    return path.status;
}

bool NavMeshAgent::Raycast(const Vector3f& target, NavMeshHit& hit)
{
    if (!RequirePlaced("Raycast"))
        return false;
    const CrowdManager* crowd = AgentCrowd();
    return GetNavMeshManager()->Raycast(hit, crowd->Agent(m_CrowdHandle)->corridor.position, target,
                                        *crowd->AgentFilter(m_CrowdHandle));
}

bool NavMeshAgent::DistanceToEdge(NavMeshHit& hit)
{
    if (!RequirePlaced("DistanceToEdge"))
        return false;
    const CrowdManager* crowd = AgentCrowd();
    return GetNavMeshManager()->FindClosestEdge(hit, crowd->Agent(m_CrowdHandle)->corridor.position,
                                                *crowd->AgentFilter(m_CrowdHandle));
}

// Looks ahead along the agent's current corners for up to maxDistance. True means something
// stopped the walk: a disallowed polygon underfoot or a raycast hit. False means no obstacle was
// met.
bool NavMeshAgent::SamplePathPosition(int areaMask, float maxDistance, NavMeshHit& hit)
{
    if (!RequirePlaced("SamplePathPosition"))
        return false;
    const CrowdManager* crowd = AgentCrowd();
    const NavMeshManager* manager = GetNavMeshManager();
    const CrowdAgent& agent = *crowd->Agent(m_CrowdHandle);
    const dtNavMesh* mesh = manager->GetNavMesh();
    const CrowdAgentLinkTraversal* traversal = crowd->AgentLinkTraversal(m_CrowdHandle);
    // While a link is being crossed, the mask is reported for the link; otherwise for the polygon
    // the corridor starts in.
    const PolyRef standing = traversal != nullptr && traversal->linkRef != 0 ? traversal->linkRef : agent.corridor.FirstPoly();
    const Vector3f start = agent.corridor.position;
    // No corners or no positive distance, NaN included, means there is nothing to walk, so the
    // present position is reported as free.
    if (agent.cornerCount == 0 || !(maxDistance > 0.0f))
    {
        hit.position = agent.position;
        hit.normal = Vector3f::zero;
        hit.distance = 0.0f;
        hit.mask = static_cast<int>(mesh->polyFlags(standing));
        hit.hit = false;
        return false;
    }
    dtQueryFilter filter = *crowd->AgentFilter(m_CrowdHandle);
    // Works on a copy, so the agent's real filter is unchanged. The argument can only narrow the
    // allowed areas, never add to them.
    filter.areaMask &= static_cast<uint32_t>(areaMask);
    if (!filter.PassFilter(mesh->polyFlags(agent.corridor.FirstPoly())))
    {
        hit.position = start;
        hit.normal = Vector3f::zero;
        hit.distance = 0.0f;
        hit.mask = static_cast<int>(mesh->polyFlags(standing));
        hit.hit = true;
        return true;
    }
    Vector3f from = start;
    float travelled = 0.0f;
    for (int i = 0; i < agent.cornerCount; ++i)
    {
        const Vector3f corner = agent.cornerVerts[i];
        const float length = Magnitude(corner - from);
        const float rest = maxDistance - travelled;
        const bool usedUp = length >= rest;
        // Shortens the last leg to the distance left. With corners 3 and 7 units along the path
        // and maxDistance 5, the first leg uses 3; the second is 4 long with 2 left, so it ends
        // halfway.
        const Vector3f end = usedUp ? from + (corner - from) * (length > 0.0f ? rest / length : 0.0f) : corner;
        if (manager->Raycast(hit, from, end, filter))
        {
            // The raycast measures from the start of its own leg, so the earlier legs are added to
            // give the distance along the path.
            hit.distance += travelled;
            return true;
        }
        if (usedUp)
        {
            hit.distance = maxDistance;
            return false;
        }
        from = corner;
        travelled += length;
    }
    return false;
}

void NavMeshAgent::SetAreaCost(int area, float cost)
{
    if (!RequirePlaced("SetAreaCost"))
        return;
    // The unsigned comparison covers both ends of the range: -1 turns into a very large number and
    // is rejected too.
    if (static_cast<unsigned>(area) >= static_cast<unsigned>(kNavMeshAreaCount))
    {
        ErrorString("Area index out of bounds");
        return;
    }
    AgentCrowd()->SetAgentAreaCost(m_CrowdHandle, area, cost);
}

float NavMeshAgent::GetAreaCost(int area) const
{
    if (!RequirePlaced("GetAreaCost"))
        return 0.0f;
    if (static_cast<unsigned>(area) >= static_cast<unsigned>(kNavMeshAreaCount))
    {
        ErrorString("Area index out of bounds");
        return 0.0f;
    }
    return AgentCrowd()->AgentFilter(m_CrowdHandle)->areaCost[area];
}

bool NavMeshAgent::IsOnOffMeshLink() const
{
    const CrowdAgent* agent = CrowdRecord();
    return agent != nullptr && agent->state == AgentStateOffMesh;
}

PolyRef NavMeshAgent::GetCurrentLinkRef() const
{
    const CrowdManager* crowd = AgentCrowd();
    if (m_CrowdHandle == -1 || crowd == nullptr)
        return 0;
    const CrowdAgentLinkTraversal* traversal = crowd->AgentLinkTraversal(m_CrowdHandle);
    return traversal != nullptr ? traversal->linkRef : 0;
}

void NavMeshAgent::SetCurrentLinkRef(PolyRef ref)
{
    if (CrowdManager* crowd = AgentCrowd())
        if (m_CrowdHandle != -1)
            crowd->SetAgentLink(m_CrowdHandle, ref);
}

bool NavMeshAgent::GetCurrentOffMeshLinkData(OffMeshLinkData& data) const
{
    // Cleared first, so valid is 0 on each false return, whatever the caller passed in.
    ClearLinkData(data);
    if (!IsOnOffMeshLink())
        return false;
    const CrowdAgentLinkTraversal* traversal = AgentCrowd()->AgentLinkTraversal(m_CrowdHandle);
    const OffMeshLinkRecord* link = GetNavMeshManager()->GetNavMesh()->offMeshLinkByRef(traversal->linkRef);
    if (link == nullptr)
        return false;
    FillLinkData(data, *link);
    // Taken from the crowd's traversal record, not from the link record, so they describe the
    // crossing now under way.
    data.start = traversal->linkStart;
    data.end = traversal->linkEnd;
    return true;
}

bool NavMeshAgent::GetNextOffMeshLinkData(OffMeshLinkData& data) const
{
    ClearLinkData(data);
    const CrowdAgent* agent = CrowdRecord();
    if (agent == nullptr || !agent->corridor.IsValid() || agent->corridor.pathCount <= 1)
        return false;
    const dtNavMesh* mesh = GetNavMeshManager()->GetNavMesh();
    // Starts at 1 because the end points are looked up from the polygon before the link. Only the
    // first link ahead is considered.
    for (int i = 1; i < agent->corridor.pathCount; ++i)
    {
        const PolyRef ref = agent->corridor.path[i];
        if (!IsOffMeshLinkRef(ref))
            continue;
        const OffMeshLinkRecord* link = mesh->offMeshLinkByRef(ref);
        if (link == nullptr || NavStatusFailed(mesh->offMeshLinkEndPoints(agent->corridor.path[i - 1], ref, data.start, data.end)))
        {
            // The failed lookup may already have written an end point, so the data is cleared
            // again.
            ClearLinkData(data);
            return false;
        }
        FillLinkData(data, *link);
        return true;
    }
    return false;
}

// Deactivating remembers the link under the agent; activating then applies to that remembered
// link, not to the current one, and forgets it. Both need the agent to be on a link at the time of
// the call.
void NavMeshAgent::ActivateCurrentOffMeshLink(bool activated)
{
    if (!IsOnOffMeshLink())
        return;
    NavMeshManager* manager = GetNavMeshManager();
    if (!activated)
    {
        m_RememberedLinkRef = GetCurrentLinkRef();
        const OffMeshLinkRecord* link = manager->GetNavMesh()->offMeshLinkByRef(m_RememberedLinkRef);
        m_RememberedLinkInstanceID = link != nullptr ? static_cast<int>(link->userId) : 0;
    }
    // The component is looked up by ID on each call because it may have been destroyed since. If
    // there is none, the connection is switched directly in the mesh by its reference.
    OffMeshLink* component = ObjectCast<OffMeshLink>(Object::IDToPointer(m_RememberedLinkInstanceID));
    if (component != nullptr)
        component->SetActivated(activated);
    else
        manager->SetOffMeshConnectionActive(m_RememberedLinkRef, activated);
    if (activated)
    {
        m_RememberedLinkInstanceID = 0;
        m_RememberedLinkRef = 0;
    }
}

void NavMeshAgent::CompleteOffMeshLink()
{
    if (RequirePlaced("CompleteOffMeshLink"))
        AgentCrowd()->CompleteOffMeshLink(m_CrowdHandle, true);
}

void RegisterClass_NavMeshAgent()
{
    // The parent must be known before this class names it as its base, and this test makes the
    // order of registration calls unimportant.
    if (Object::GetClassRecord(ClassID_Behaviour) == nullptr)
        RegisterClassByID(ClassID_Behaviour);
    Object::RegisterClass(ClassID_NavMeshAgent, ClassID_Behaviour, "NavMeshAgent", sizeof(NavMeshAgent), &NavMeshAgentFactory,
                          false, true);
}

void InitializeClass_NavMeshAgent()
{
    RegisterMessageHandler(ClassID_NavMeshAgent, kOnTransformChanged, &HandleAgentTransformChanged, kMessageParameterInt);
}
