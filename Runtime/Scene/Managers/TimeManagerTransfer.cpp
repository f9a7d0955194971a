#include "Runtime/Serialization/Transfer/TransferFunctions.h"

#include "Runtime/Scene/Managers/TimeManager.h"

// Three floats under the names the settings files use. Range repairs belong
// to CheckConsistency, the derived fixed-clock values to OnCreatedOrLoaded.
template<class TransferFunction>
void TimeManager::Transfer(TransferFunction& transfer)
{
    GlobalGameManager::Transfer(transfer);
    transfer.Transfer(m_FixedTime.deltaTime, "Fixed Timestep");
    transfer.Transfer(m_MaximumDeltaTime, "Maximum Allowed Timestep");
    transfer.Transfer(m_TimeScale, "m_TimeScale");
}

IMPLEMENT_OBJECT_SERIALIZE(TimeManager)
INSTANTIATE_OBJECT_TRANSFER(TimeManager)
