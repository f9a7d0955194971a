#include "Runtime/Particles/Modules/SubModule.h"

#include "Runtime/Serialization/SerializeMacros.h"
#include "Runtime/Serialization/TransferFunctions.h"

SubModule::SubModule() : ParticleSystemModule(false) {}

template<class TransferFunction>
void SubModule::Transfer(TransferFunction& transfer)
{
    TransferBase(transfer);
    transfer.Transfer(subEmitterBirth, "subEmitterBirth");
    transfer.Transfer(subEmitterBirth1, "subEmitterBirth1");
    transfer.Transfer(subEmitterCollision, "subEmitterCollision");
    transfer.Transfer(subEmitterCollision1, "subEmitterCollision1");
    transfer.Transfer(subEmitterDeath, "subEmitterDeath");
    transfer.Transfer(subEmitterDeath1, "subEmitterDeath1");
}

INSTANTIATE_OBJECT_TRANSFER(SubModule)
