#include "Runtime/Scene/GameObject/ComponentTransfer.h"

#include "Runtime/Scene/Behaviour/Behaviour.h"

// One byte, then alignment to 4. Registration with the managers follows from
// OnCreatedOrLoaded, not from the read.
template<class TransferFunction>
void Behaviour::Transfer(TransferFunction& transfer)
{
    Orvix::Component::Transfer(transfer);
    transfer.Transfer(m_Enabled, "m_Enabled", kSceneBoolByteMetaFlags | kMetaFlagHideInEditor);
    transfer.Align();
}

IMPLEMENT_OBJECT_SERIALIZE(Behaviour)
INSTANTIATE_OBJECT_TRANSFER(Behaviour)
