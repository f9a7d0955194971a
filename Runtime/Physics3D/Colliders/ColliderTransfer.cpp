#include "Runtime/Serialization/Transfer/TransferFunctions.h"

#include "Runtime/Physics3D/Colliders/Collider.h"
#include "Runtime/Physics3D/Materials/PhysicMaterial.h"
#include "Runtime/Scene/GameObject/ComponentTransfer.h"

// The fields every collider stores before its own: the material and the
// trigger flag only where the class supports them.
template<class TransferFunction>
void Collider::Transfer(TransferFunction& transfer)
{
    Orvix::Component::Transfer(transfer);
    if (SupportsMaterial())
        transfer.Transfer(m_Material, "m_Material");
    if (SupportsIsTrigger())
    {
        transfer.Transfer(m_IsTrigger, "m_IsTrigger");
        transfer.Align();
    }
    transfer.Transfer(m_Enabled, "m_Enabled");
    transfer.Align();
}

INSTANTIATE_OBJECT_TRANSFER(Collider)
