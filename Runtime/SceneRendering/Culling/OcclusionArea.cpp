/*
 * Implements two components: an area that only stores a box and a flag, and a portal that drives a
 * gate in the renderer scene. Whatever changes a portal's state goes through TellGate, which needs
 * both a portal index and a live scene. The gate is shut only while an active object's portal is
 * set to closed.
 */
#include "Runtime/SceneRendering/Culling/OcclusionArea.h"

#include "Runtime/Core/Objects/ClassRegistration.h"
#include "Runtime/Scene/GameObject/ComponentTransfer.h"
#include "Runtime/Scene/GameObject/GameObject.h"
#include "Runtime/SceneRendering/RendererScene/RendererScene.h"
#include "Runtime/Serialization/Transfer/MathTransfer.h"

namespace
{
Object* OcclusionAreaFactory(MemLabelIdentifier label, ObjectCreationMode)
{
    return NewObjectWithLabel<OcclusionArea>(label);
}
Object* OcclusionPortalFactory(MemLabelIdentifier label, ObjectCreationMode)
{
    return NewObjectWithLabel<OcclusionPortal>(label);
}

// Does nothing while the portal has no gate (-1) or there is no renderer scene, so it can be
// called at any point of a portal's life.
void TellGate(int portalIndex, bool open)
{
    if (portalIndex == -1)
        return;
    if (RendererScene* scene = GetRendererScenePtr())
        scene->SetPortalOpen(portalIndex, open);
}
}

OcclusionArea::OcclusionArea(MemLabelIdentifier label)
    : Orvix::Component(label), m_Size(0, 0, 0), m_Center(0, 0, 0), m_IsViewVolume(true)
{
}

OcclusionArea::~OcclusionArea() {}

template<class TransferFunction>
void OcclusionArea::Transfer(TransferFunction& transfer)
{
    Orvix::Component::Transfer(transfer);
    transfer.SetVersion(2);
    transfer.Transfer(m_Size, "m_Size");
    transfer.Transfer(m_Center, "m_Center");
    transfer.Transfer(m_IsViewVolume, "m_IsViewVolume");
    // Pads after the single-byte flag so that whatever follows starts aligned; reading and writing
    // share this code and stay in step.
    transfer.Align();
}

IMPLEMENT_OBJECT_SERIALIZE(OcclusionArea)
INSTANTIATE_OBJECT_TRANSFER(OcclusionArea)

void OcclusionArea::Reset()
{
    Orvix::Component::Reset();
    // A reset area is a unit box, whereas a newly constructed one has zero size.
    m_Size = Vector3f(1, 1, 1);
    m_Center = Vector3f(0, 0, 0);
    m_IsViewVolume = true;
}

// Starts open and without a gate. The index is not serialized, so loading leaves it alone.
OcclusionPortal::OcclusionPortal(MemLabelIdentifier label)
    : Orvix::Component(label), m_Open(true), m_Center(0, 0, 0), m_Size(1, 1, 1), m_PortalIndex(-1)
{
}

OcclusionPortal::~OcclusionPortal() {}

template<class TransferFunction>
void OcclusionPortal::Transfer(TransferFunction& transfer)
{
    Orvix::Component::Transfer(transfer);
    transfer.Transfer(m_Open, "m_Open");
    transfer.Align();
    transfer.Transfer(m_Center, "m_Center");
    transfer.Transfer(m_Size, "m_Size");
}

IMPLEMENT_OBJECT_SERIALIZE(OcclusionPortal)
INSTANTIATE_OBJECT_TRANSFER(OcclusionPortal)

bool OcclusionPortal::IsEffectivelyOpen() const
{
    const Orvix::GameObject* go = GetGameObjectPtr();
    // A portal with no object, or on an inactive one, counts as open and so blocks nothing.
    return go == nullptr || !go->IsActiveInHierarchy() || m_Open;
}

void OcclusionPortal::SetOpen(bool open)
{
    m_Open = open;
    // Sends the effective state, not the argument: SetOpen(false) on an inactive object stores
    // false but tells the gate true.
    TellGate(m_PortalIndex, IsEffectivelyOpen());
}

void OcclusionPortal::OnCreatedOrLoaded(AwakeFromLoadMode mode)
{
    Orvix::Component::OnCreatedOrLoaded(mode);
    // Sent after the base class has loaded, so the gate follows the m_Open just read.
    TellGate(m_PortalIndex, IsEffectivelyOpen());
}

void OcclusionPortal::Deactivate(int operation)
{
    Orvix::Component::Deactivate(operation);
    // Opens the gate whatever m_Open says. The stored value is kept, so a later OnCreatedOrLoaded
    // can shut it again.
    TellGate(m_PortalIndex, true);
}

void RegisterClass_OcclusionArea()
{
    // The base class must have its record before a class is registered under it; the check avoids
    // registering it twice.
    if (Object::GetClassRecord(ClassID_Component) == nullptr)
        RegisterClassByID(ClassID_Component);
    Object::RegisterClass(ClassID_OcclusionArea, ClassID_Component, "OcclusionArea", sizeof(OcclusionArea),
                          &OcclusionAreaFactory, false, true);
}

void RegisterClass_OcclusionPortal()
{
    if (Object::GetClassRecord(ClassID_Component) == nullptr)
        RegisterClassByID(ClassID_Component);
    Object::RegisterClass(ClassID_OcclusionPortal, ClassID_Component, "OcclusionPortal", sizeof(OcclusionPortal),
                          &OcclusionPortalFactory, false, true);
}
