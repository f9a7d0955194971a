/*
 * Holds the shape of a navigation obstacle and decides when a change to it is big enough to count.
 * The setters here, the transform messages and loading just raise bits in m_ChangeFlags;
 * UpdateState later weighs those bits against a snapshot of the pose and, when they count, raises
 * m_ChangeCounter and takes a new snapshot. GetCarveShape works from the live transform, not from
 * the snapshot. AddToManager and RemoveFromManager tie the obstacle to the navigation manager
 * through one handle.
 */
#include "Runtime/Navigation/NavMeshObstacle.h"

#include <algorithm>
#include <cmath>

#include "Runtime/Core/Geometry/AABB.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Math/Matrix3x3.h"
#include "Runtime/Core/Messages/EngineMessages.h"
#include "Runtime/Core/Messages/MessageHandlerTable.h"
#include "Runtime/Core/Objects/ClassRegistration.h"
#include "Runtime/Core/Services/RendererServices.h"
#include "Runtime/Navigation/Carving/ObstacleShapeGeometry.h"
#include "Runtime/Navigation/NavMeshManager.h"
#include "Runtime/Scene/GameObject/GameObject.h"
#include "Runtime/Scene/Transform/Transform.h"
#include "Runtime/Serialization/Transfer/TransferFunctions.h"

namespace
{
// Lower bound for sizes and also for the move thresholds in UpdateState, so a threshold of zero
// still leaves a small limit.
const float kObstacleMinSize = 0.00001f;
const float kObstacleFitGrid = 0.001f;
// The game object wants the physics step's velocity-change messages.
const uint32_t kObstacleWantsVelocity = 0x20;

Object* NavMeshObstacleFactory(MemLabelIdentifier label, ObjectCreationMode)
{
    return NewObjectWithLabel<NavMeshObstacle>(label);
}

void HandleObstacleTransformChanged(Object* receiver, int, MessageData& data)
{
    static_cast<NavMeshObstacle*>(receiver)->OnTransformChanged(data.GetInt());
}

void HandleObstacleVelocityChange(Object* receiver, int, MessageData& data)
{
    // A message without a record leaves the velocity as it was.
    if (const Vector3f* velocity = static_cast<const Vector3f*>(data.GetRecord()))
        static_cast<NavMeshObstacle*>(receiver)->SetVelocity(*velocity);
}

// Rounds to the nearest thousandth: 0.5004 becomes 500.4, then floor(500.9) = 500, then 0.5.
float FitToGrid(float v) { return std::floor(v / kObstacleFitGrid + 0.5f) * kObstacleFitGrid; }
Vector3f FitToGrid(const Vector3f& v) { return Vector3f(FitToGrid(v.x), FitToGrid(v.y), FitToGrid(v.z)); }

Vector3f AbsVector(const Vector3f& v) { return Vector3f(std::fabs(v.x), std::fabs(v.y), std::fabs(v.z)); }
}

// The flags start with kChangedSettings because no real snapshot exists yet: the first UpdateState
// then counts one change and records the pose.
NavMeshObstacle::NavMeshObstacle(MemLabelIdentifier label)
    : Behaviour(label), m_ManagerHandle(-1), m_Velocity(Vector3f::zero), m_SnapshotPosition(Vector3f::zero),
      m_SnapshotRotation(Quaternionf::identity()), m_SnapshotScale(Vector3f::one), m_SnapshotSize(0.0f),
      m_ChangeFlags(kChangedSettings), m_Moving(0), m_StationaryTime(0.0f), m_ChangeCounter(0)
{
    Reset();
}

NavMeshObstacle::~NavMeshObstacle() {}

template<class TransferFunction>
void NavMeshObstacle::Transfer(TransferFunction& transfer)
{
    Behaviour::Transfer(transfer);
    transfer.SetVersion(3);
    transfer.Transfer(m_Shape, "m_Shape");
    transfer.Transfer(m_Extents, "m_Extents");
    transfer.Transfer(m_MoveThreshold, "m_MoveThreshold");
    transfer.Transfer(m_Carve, "m_Carve");
    transfer.Transfer(m_CarveOnlyStationary, "m_CarveOnlyStationary");
    transfer.Align();
    transfer.Transfer(m_Center, "m_Center");
    transfer.Transfer(m_TimeToStationary, "m_TimeToStationary");
    // Upgrades run after the current fields are transferred, since they overwrite some of them.
    // Here a radius of 0.5 and a height of 2 give extents (0.5, 1, 0.5) and a centre raised to y =
    // 1.
    if (transfer.IsOldVersion(1))
    {
        float radius = 0.0f, height = 0.0f;
        transfer.Transfer(radius, "m_Radius");
        transfer.Transfer(height, "m_Height");
        m_Extents = Vector3f(radius, height * 0.5f, radius);
        m_Center.y = height * 0.5f;
        m_Shape = kObstacleShapeCapsule;
        m_CarveOnlyStationary = false;
    }
    else if (transfer.IsOldVersion(2))
    {
        Vector3f size = Vector3f::zero;
        transfer.Transfer(size, "m_Size");
        if (m_Shape == kObstacleShapeBox)
            m_Extents = size * 0.5f;
        else
        {
            // For a capsule the old x and z are already radii, so only the height is halved; for a
            // box all three are full sizes. This depends on m_Shape having been read above.
            m_Extents = Vector3f(size.x, size.y * 0.5f, size.z);
            m_Center.y = size.y * 0.5f;
        }
        m_CarveOnlyStationary = false;
    }
}

IMPLEMENT_OBJECT_SERIALIZE(NavMeshObstacle)
INSTANTIATE_OBJECT_TRANSFER(NavMeshObstacle)

void NavMeshObstacle::Reset()
{
    Behaviour::Reset();
    m_Shape = kObstacleShapeBox;
    // Half sizes: the default box is 1 wide, 2 high and 1 deep.
    m_Extents = Vector3f(0.5f, 1.0f, 0.5f);
    m_Center = Vector3f::zero;
    m_MoveThreshold = 0.1f;
    m_TimeToStationary = 0.5f;
    m_Carve = false;
    m_CarveOnlyStationary = true;
}

void NavMeshObstacle::OnCreatedOrLoaded(AwakeFromLoadMode mode)
{
    Behaviour::OnCreatedOrLoaded(mode);
    // Loaded values do not pass through the setters, so the change is flagged here.
    m_ChangeFlags |= kChangedSettings;
}

void NavMeshObstacle::CheckConsistency()
{
    // Any value other than the box becomes a capsule, which matches how the geometry methods
    // branch.
    if (m_Shape != kObstacleShapeBox)
        m_Shape = kObstacleShapeCapsule;
    // The comparisons here and below are written so that a NaN fails them and is replaced by the
    // lower bound.
    m_Extents.x = m_Extents.x > kObstacleMinSize ? m_Extents.x : kObstacleMinSize;
    m_Extents.y = m_Extents.y > kObstacleMinSize ? m_Extents.y : kObstacleMinSize;
    m_Extents.z = m_Extents.z > kObstacleMinSize ? m_Extents.z : kObstacleMinSize;
    if (!(m_MoveThreshold > 0.0f))
        m_MoveThreshold = 0.0f;
    if (!(m_TimeToStationary > 0.0f))
        m_TimeToStationary = 0.0f;
}

uint32_t NavMeshObstacle::GetMessageBits() const { return kObstacleWantsVelocity; }

// Fits centre and extents to the renderer's local bounds, or to a default size when there is no
// game object or no bounds. An unknown shape is reported and leaves both untouched.
void NavMeshObstacle::FitExtents()
{
    if (m_Shape != kObstacleShapeBox && m_Shape != kObstacleShapeCapsule)
    {
        ErrorStringWithContext("Unknown NavMeshObstacle shape", GetInstanceID());
        return;
    }
    AABB bounds;
    Orvix::GameObject* go = GetGameObjectPtr();
    if (go == nullptr || !GetRendererServices().GetRendererLocalBounds(*go, bounds))
    {
        m_Center = Vector3f::zero;
        m_Extents = m_Shape == kObstacleShapeBox ? Vector3f(0.5f, 0.5f, 0.5f) : Vector3f(0.5f, 1.0f, 0.5f);
    }
    else if (m_Shape == kObstacleShapeBox)
    {
        m_Center = FitToGrid(bounds.GetCenter());
        m_Extents = FitToGrid(bounds.GetExtent());
    }
    else
    {
        const Vector3f& e = bounds.GetExtent();
        m_Center = FitToGrid(bounds.GetCenter());
        // A capsule is round about its y axis, so the wider side sets the radius: bounds extents
        // (0.3, 1, 0.5) give (0.5, 1, 0.5).
        const float r = FitToGrid(std::max(FitToGrid(e.x), FitToGrid(e.z)));
        m_Extents = Vector3f(r, FitToGrid(e.y), r);
    }
    m_ChangeFlags |= kChangedSettings;
}

// A real change of shape refits the obstacle and so discards a centre and size set earlier;
// setting the same shape again keeps them.
void NavMeshObstacle::SetShape(int shape)
{
    if (shape == m_Shape)
        return;
    m_Shape = shape;
    FitExtents();
    m_ChangeFlags |= kChangedSettings;
}

void NavMeshObstacle::SetCenter(const Vector3f& center)
{
    m_Center = center;
    m_ChangeFlags |= kChangedSettings;
}

void NavMeshObstacle::SetSize(const Vector3f& size)
{
    m_Extents = size * 0.5f;
    m_ChangeFlags |= kChangedSettings;
}

void NavMeshObstacle::SetRadius(float radius)
{
    const float r = std::max(radius, kObstacleMinSize);
    m_Extents.x = r;
    m_Extents.z = r;
    m_ChangeFlags |= kChangedSettings;
}

void NavMeshObstacle::SetHeight(float height)
{
    m_Extents.y = std::max(height, kObstacleMinSize) * 0.5f;
    m_ChangeFlags |= kChangedSettings;
}

void NavMeshObstacle::SetCarving(bool carve)
{
    if (carve == m_Carve)
        return;
    m_Carve = carve;
    m_ChangeFlags |= kChangedSettings;
}

void NavMeshObstacle::SetCarveOnlyStationary(bool value)
{
    if (value == m_CarveOnlyStationary)
        return;
    m_CarveOnlyStationary = value;
    m_ChangeFlags |= kChangedSettings;
}

// Only notes what kind of change came in; how far it went is measured later in HasMoved.
void NavMeshObstacle::OnTransformChanged(int mask)
{
    if (mask & 1)
        m_ChangeFlags |= kChangedPosition;
    if (mask & 2)
        m_ChangeFlags |= kChangedRotation;
    if (mask & 8)
        m_ChangeFlags |= kChangedScale;
}

Vector3f NavMeshObstacle::GetScaledExtents() const
{
    const Transform* t = GetTransformPtr();
    // A mirrored transform has negative scale, and extents must not turn negative with it.
    const Vector3f s = AbsVector(t != nullptr ? t->GetWorldScaleLossy() : Vector3f::one);
    if (m_Shape == kObstacleShapeBox)
        return Vector3f(m_Extents.x * s.x, m_Extents.y * s.y, m_Extents.z * s.z);
    // The larger horizontal scale wins so that the capsule stays round: radius 0.5 under scale (2,
    // 1, 3) becomes 1.5.
    const float r = m_Extents.x * std::max(s.x, s.z);
    return Vector3f(r, m_Extents.y * s.y, r);
}

void NavMeshObstacle::GetWorldCenterAndAxes(Vector3f& center, Vector3f& xAxis, Vector3f& yAxis, Vector3f& zAxis) const
{
    const Transform* t = GetTransformPtr();
    Matrix3x3f rotation;
    QuaternionToMatrix3x3(t != nullptr ? t->GetRotation() : Quaternionf::identity(), rotation);
    center = t != nullptr ? t->TransformPoint(m_Center) : m_Center;
    // The axes come from the rotation alone and stay unit length; scale enters through
    // GetScaledExtents, and axes that carried it too would apply it twice.
    xAxis = rotation.GetColumn(0);
    yAxis = rotation.GetColumn(1);
    zAxis = rotation.GetColumn(2);
}

void NavMeshObstacle::GetCarveShape(CarveShape& shape) const
{
    shape.kind = m_Shape;
    GetWorldCenterAndAxes(shape.position, shape.xAxis, shape.yAxis, shape.zAxis);
    shape.extents = GetScaledExtents();
    const Vector3f half = m_Shape == kObstacleShapeBox
                              ? CalcBoxWorldExtents(shape.extents, shape.xAxis, shape.yAxis, shape.zAxis)
                              : CalcCapsuleWorldExtents(shape.extents, shape.yAxis);
    shape.boundsMin = shape.position - half;
    shape.boundsMax = shape.position + half;
}

// Makes the present pose the reference for HasMoved and clears the flags, so HasMoved returns
// false until something new is flagged. m_SnapshotSize is a squared length: extents (0.5, 1, 0.5)
// at unit scale give 1.5.
void NavMeshObstacle::TakeSnapshot()
{
    const Transform* t = GetTransformPtr();
    if (t != nullptr)
    {
        m_SnapshotPosition = t->GetPosition();
        m_SnapshotRotation = t->GetRotation();
        m_SnapshotScale = t->GetWorldScaleLossy();
    }
    m_SnapshotSize = SqrMagnitude(GetScaledExtents());
    m_ChangeFlags = 0;
}

// Measures from the last snapshot, not from the last frame. A false result leaves flags and
// snapshot alone, so slow drift adds up: at 0.04 per update and a threshold of 0.1, the third
// update (0.12) counts as a move.
bool NavMeshObstacle::HasMoved(float threshold) const
{
    if (m_ChangeFlags == 0)
        return false;
    if (m_ChangeFlags & kChangedSettings)
        return true;
    const Transform* t = GetTransformPtr();
    if (t == nullptr)
        return false;
    // Distances are compared squared, which saves the square roots.
    const float limit = threshold * threshold;
    if ((m_ChangeFlags & kChangedPosition) && SqrMagnitude(t->GetPosition() - m_SnapshotPosition) > limit)
        return true;
    if (m_ChangeFlags & kChangedRotation)
    {
        // A quaternion and its negative are the same rotation, hence the absolute value; the cap
        // at 1 keeps rounding from pushing acos into NaN. The angle is then weighted by size, so
        // the same turn counts for more on a larger obstacle.
        const float angle = 2.0f * std::acos(std::min(std::fabs(Dot(m_SnapshotRotation, t->GetRotation())), 1.0f));
        if (angle * angle * m_SnapshotSize * SqrMagnitude(m_SnapshotScale) > limit)
            return true;
    }
    if ((m_ChangeFlags & kChangedScale) &&
        m_SnapshotSize * SqrMagnitude(m_SnapshotScale - t->GetWorldScaleLossy()) > limit)
        return true;
    return false;
}

// Raises m_ChangeCounter for changed settings and for moves that count. With m_CarveOnlyStationary
// set, movement raises it only on starting and on coming to rest, not for the steps between.
void NavMeshObstacle::UpdateState(float dt)
{
    if (m_ChangeFlags & kChangedSettings)
    {
        ++m_ChangeCounter;
        // Clears the flags too, so the same change is not counted a second time below.
        TakeSnapshot();
    }
    // Starting to move takes the full threshold, staying in motion a tenth of it, so an obstacle
    // near the limit does not flip between the two states.
    const float small = std::max(m_MoveThreshold * 0.1f, kObstacleMinSize);
    const float large = std::max(m_MoveThreshold, kObstacleMinSize);
    if (m_CarveOnlyStationary)
    {
        if (m_Moving)
        {
            if (HasMoved(small))
            {
                m_StationaryTime = 0.0f;
                TakeSnapshot();
            }
            else
            {
                m_StationaryTime += dt;
                // The quiet time must exceed the limit: with 0.5 and steps of 0.25, the third
                // quiet update ends the movement.
                if (m_StationaryTime > m_TimeToStationary)
                {
                    m_Moving = 0;
                    ++m_ChangeCounter;
                }
            }
        }
        else if (HasMoved(large))
        {
            m_Moving = 1;
            m_StationaryTime = 0.0f;
            ++m_ChangeCounter;
            TakeSnapshot();
        }
        return;
    }
    if (HasMoved(large))
    {
        ++m_ChangeCounter;
        TakeSnapshot();
    }
    // Keeps the moving state cleared in this mode, so turning m_CarveOnlyStationary on later
    // starts from rest.
    m_Moving = 0;
    m_StationaryTime = 0.0f;
}

void NavMeshObstacle::AddToManager()
{
    if (NavMeshManager* manager = GetNavMeshManager())
        manager->RegisterObstacle(*this, m_ManagerHandle);
    // Makes the next UpdateState count a change even if the obstacle has not moved since it was
    // last registered.
    m_ChangeFlags |= kChangedSettings;
}

void NavMeshObstacle::RemoveFromManager()
{
    // The manager may already be destroyed, and an obstacle that was never registered still has
    // the handle -1.
    if (NavMeshManager* manager = GetNavMeshManager())
        if (m_ManagerHandle != -1)
            manager->UnregisterObstacle(m_ManagerHandle);
}

void RegisterClass_NavMeshObstacle()
{
    // The base class record has to exist before a class derived from it is registered.
    if (Object::GetClassRecord(ClassID_Behaviour) == nullptr)
        RegisterClassByID(ClassID_Behaviour);
    Object::RegisterClass(ClassID_NavMeshObstacle, ClassID_Behaviour, "NavMeshObstacle", sizeof(NavMeshObstacle),
                          &NavMeshObstacleFactory, false, true);
}

void InitializeClass_NavMeshObstacle()
{
    // The parameter kind given here must match what the handler reads from the message: an int
    // mask for the transform, a velocity record below.
    RegisterMessageHandler(ClassID_NavMeshObstacle, kOnTransformChanged, &HandleObstacleTransformChanged,
                           kMessageParameterInt);
    RegisterMessageHandler(ClassID_NavMeshObstacle, kOnDidVelocityChange, &HandleObstacleVelocityChange,
                           kMessageParameterVelocityChange);
}
