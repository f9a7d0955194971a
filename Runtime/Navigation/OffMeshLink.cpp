/*
 * Keeps at most one connection in the navigation mesh for each component and replaces it when its
 * ends or settings call for it. Enabling registers the component with the manager and marks it for
 * rebuilding; the manager's UpdateLink call then leads to Rebuild, which removes the old
 * connection, adds a new one and reads back the stored ends and radius. Later end positions are
 * compared with those stored values. Because a mesh reference can outlive its connection, the code
 * checks it against the component's instance ID before using it. Cost and activation are changed
 * in place, while a new area needs a rebuild.
 */
#include "Runtime/Navigation/OffMeshLink.h"

#include <cmath>

#include "Runtime/Core/Managers/ManagerContext.h"
#include "Runtime/Core/Objects/ClassRegistration.h"
#include "Runtime/Navigation/NavMesh/NavMesh.h"
#include "Runtime/Navigation/NavMeshManager.h"
#include "Runtime/Scene/GameObject/ComponentTransfer.h"
#include "Runtime/Scene/GameObject/GameObject.h"
#include "Runtime/Scene/Transform/Transform.h"
#include "Runtime/Serialization/Transfer/TransferFunctions.h"

namespace
{
// The built-in not-walkable area never makes a link.
const uint32_t kLinkNotWalkableArea = 1;

Object* OffMeshLinkFactory(MemLabelIdentifier label, ObjectCreationMode) { return NewObjectWithLabel<OffMeshLink>(label); }

bool LinkFar(const Vector3f& a, const Vector3f& b, float radius)
{
    // Compares squares to avoid a root: with radius 0.5 the limit is 0.25, so a shift of 0.4
    // (0.16) is near and one of 0.6 (0.36) is far. The negated test also makes infinite and NaN
    // distances count as far.
    return !(SqrMagnitude(a - b) <= radius * radius);
}
}

// The infinite last positions make any finite end count as moved until a rebuild stores real ones.
OffMeshLink::OffMeshLink(MemLabelIdentifier label)
    : Behaviour(label), m_LinkRef(0), m_LastEnd(INFINITY, INFINITY, INFINITY), m_LastStart(INFINITY, INFINITY, INFINITY),
      m_LinkRadius(0.5f), m_CostOverride(-1.0f), m_AreaIndex(0), m_ManagerHandle(-1), m_AutoUpdatePositions(false),
      m_NeedsRebuild(false), m_BiDirectional(true), m_Activated(true)
{
}

OffMeshLink::~OffMeshLink() {}

template<class TransferFunction>
void OffMeshLink::Transfer(TransferFunction& transfer)
{
    Behaviour::Transfer(transfer);
    transfer.SetVersion(3);
    transfer.Transfer(m_AreaIndex, "m_AreaIndex");
    transfer.Transfer(m_Start, "m_Start");
    transfer.Transfer(m_End, "m_End");
    transfer.Transfer(m_CostOverride, "m_CostOverride");
    transfer.Align();
    transfer.Transfer(m_BiDirectional, "m_BiDirectional");
    transfer.Transfer(m_Activated, "m_Activated");
    transfer.Transfer(m_AutoUpdatePositions, "m_AutoUpdatePositions");
    // Version 2 kept the area under another name. It is read through a local that starts with the
    // current area, then replaces it.
    if (transfer.IsOldVersion(2))
    {
        uint32_t layer = m_AreaIndex;
        transfer.Transfer(layer, "m_NavMeshLayer");
        m_AreaIndex = layer;
    }
}

IMPLEMENT_OBJECT_SERIALIZE(OffMeshLink)
INSTANTIATE_OBJECT_TRANSFER(OffMeshLink)

void OffMeshLink::Reset() { Behaviour::Reset(); }

void OffMeshLink::MainThreadCleanup()
{
    RemoveLink();
    Behaviour::MainThreadCleanup();
}

// The manager's clean-up reaches registered components only, and a fresh mesh
// hands out the same references again: a reference kept by an unregistered
// component over a clean-up may name another link. Only a link that carries
// this component's instance ID is its own.
bool OffMeshLink::OwnsLinkRef() const
{
    const NavMeshManager* manager = GetNavMeshManager();
    const dtNavMesh* mesh = manager != nullptr ? manager->GetNavMesh() : nullptr;
    uint32_t userID = 0;
    // The tests run in this order because the mesh can be asked only when it exists and the
    // reference is not 0. The user ID is the instance ID that Rebuild passed in. If this component
    // still holds reference 7 and a fresh mesh gave 7 to another component, the IDs differ and the
    // result is false.
    return m_LinkRef != 0 && mesh != nullptr && !NavStatusFailed(mesh->offMeshLinkUserId(m_LinkRef, userID)) &&
           userID == static_cast<uint32_t>(GetInstanceID());
}

// Forgets a reference that is not this component's link.
bool OffMeshLink::HoldsLink()
{
    if (!OwnsLinkRef())
        m_LinkRef = 0;
    return m_LinkRef != 0;
}

void OffMeshLink::OnCreatedOrLoaded(AwakeFromLoadMode mode)
{
    Behaviour::OnCreatedOrLoaded(mode);
    Rebuild();
}

void OffMeshLink::AddToManager()
{
    if (m_ManagerHandle != -1)
        return;
    if (NavMeshManager* manager = GetNavMeshManager())
        manager->RegisterOffMeshLink(*this, m_ManagerHandle);
    // The link is not made here; the next UpdateLink sees the flag and builds it.
    m_NeedsRebuild = true;
}

void OffMeshLink::RemoveFromManager()
{
    // The link goes first, while the component is still registered, so the manager does not keep a
    // connection whose component it no longer knows.
    RemoveLink();
    if (NavMeshManager* manager = GetNavMeshManager())
        if (m_ManagerHandle != -1)
            manager->UnregisterOffMeshLink(m_ManagerHandle);
}

void OffMeshLink::RemoveLink()
{
    // Makes repeated calls harmless: a reference that is 0 or belongs to another component ends
    // the call without touching the mesh.
    if (!HoldsLink())
        return;
    if (NavMeshManager* manager = GetNavMeshManager())
        manager->RemoveOffMeshConnection(m_LinkRef);
    m_LinkRef = 0;
}

void OffMeshLink::Rebuild()
{
    const Orvix::GameObject* go = GetGameObjectPtr();
    // Only the game object's activity is tested, not whether the component is enabled, so a
    // disabled one can gain a link here. On this early return m_NeedsRebuild keeps its value, and
    // a pending request waits.
    if (go == nullptr || !go->IsActiveInHierarchy())
        return;
    // The old connection must go before a new one is added, or its reference would be overwritten
    // and the connection left in the mesh. If an end is missing or the area is not walkable, the
    // component simply ends up without a link.
    RemoveLink();
    const Transform* start = m_Start;
    const Transform* end = m_End;
    NavMeshManager* manager = GetNavMeshManager();
    if (start != nullptr && end != nullptr && m_AreaIndex != kLinkNotWalkableArea)
    {
        const Vector3f a = start->GetPosition(), b = end->GetPosition();
        m_LinkRef = manager != nullptr ? manager->AddOffMeshConnection(a, b, GetInstanceID(), m_BiDirectional ? 1 : 0,
                                                                       static_cast<int>(m_AreaIndex & 0xFFu))
                                       : 0;
        if (m_LinkRef != 0)
        {
            // Cost and activation are not part of the add call, so each new connection has to be
            // given them again.
            static_cast<void>(manager->SetOffMeshConnectionCostModifier(m_LinkRef, m_CostOverride));
            manager->SetOffMeshConnectionActive(m_LinkRef, m_Activated);
            // Reads back what the mesh stored, so that EndHasMoved measures from the link's own
            // ends and with its own radius.
            static_cast<void>(manager->GetOffMeshConnectionEndPoints(m_LinkRef, m_LastStart, m_LastEnd, m_LinkRadius));
        }
        else
        {
            // No link was made, but the attempted positions are remembered. With automatic
            // updates, the next attempt then waits until an end moves farther than m_LinkRadius
            // from them, instead of recurring each update.
            m_LastStart = a;
            m_LastEnd = b;
        }
    }
    m_NeedsRebuild = false;
}

bool OffMeshLink::EndHasMoved() const
{
    const Transform* start = m_Start;
    const Transform* end = m_End;
    // A missing end never counts as moved, so losing a Transform does not by itself trigger a
    // rebuild.
    if (start == nullptr || end == nullptr)
        return false;
    return LinkFar(start->GetPosition(), m_LastStart, m_LinkRadius) || LinkFar(end->GetPosition(), m_LastEnd, m_LinkRadius);
}

void OffMeshLink::UpdateLink(bool playing)
{
    // Outside play every call rebuilds. In play it takes a pending request or, with automatic
    // updates on, a moved end; the positions are not read otherwise.
    if (!playing || m_NeedsRebuild || (m_AutoUpdatePositions && EndHasMoved()))
        Rebuild();
}

void OffMeshLink::SetActivated(bool activated)
{
    if (activated == m_Activated)
        return;
    // Stored even when there is no link, since Rebuild applies it to the next one.
    m_Activated = activated;
    if (HoldsLink())
        if (NavMeshManager* manager = GetNavMeshManager())
            manager->SetOffMeshConnectionActive(m_LinkRef, activated);
}

bool OffMeshLink::GetOccupied() const
{
    const NavMeshManager* manager = GetNavMeshManager();
    // OwnsLinkRef is true only when a manager with a mesh exists, so it must stay on the left: it
    // guards the use of the manager pointer.
    return OwnsLinkRef() && manager->IsOffMeshConnectionOccupied(m_LinkRef);
}

void OffMeshLink::SetCostOverride(float cost)
{
    if (cost == m_CostOverride)
        return;
    m_CostOverride = cost;
    // An existing link takes the new cost in place and keeps its reference; without one, the
    // stored value waits for Rebuild.
    if (HoldsLink())
        if (NavMeshManager* manager = GetNavMeshManager())
            static_cast<void>(manager->SetOffMeshConnectionCostModifier(m_LinkRef, cost));
}

void OffMeshLink::SetArea(uint32_t area)
{
    if (area == m_AreaIndex)
        return;
    m_AreaIndex = area;
    // The area is given to the mesh only when a connection is added, so the link has to be made
    // anew. Changing to the not-walkable area removes it and adds none.
    Rebuild();
}

Transform* OffMeshLink::GetStartTransform() const { return m_Start; }
Transform* OffMeshLink::GetEndTransform() const { return m_End; }

void OffMeshLink::SetStartTransform(Transform* transform)
{
    if (PPtr<Transform>(transform) == m_Start)
        return;
    m_Start = transform;
    // With automatic updates on, the next UpdateLink moves the link to the new Transform;
    // otherwise the change waits for UpdatePositions or another rebuild.
    m_NeedsRebuild = m_AutoUpdatePositions;
}

void OffMeshLink::SetEndTransform(Transform* transform)
{
    if (PPtr<Transform>(transform) == m_End)
        return;
    m_End = transform;
    // Follows the same rule as the start: the link keeps its old end until a rebuild.
    m_NeedsRebuild = m_AutoUpdatePositions;
}

void RegisterClass_OffMeshLink()
{
    // Behaviour must have its class record before a class that names it as base is registered.
    if (Object::GetClassRecord(ClassID_Behaviour) == nullptr)
        RegisterClassByID(ClassID_Behaviour);
    Object::RegisterClass(ClassID_OffMeshLink, ClassID_Behaviour, "OffMeshLink", sizeof(OffMeshLink), &OffMeshLinkFactory,
                          false, true);
}
