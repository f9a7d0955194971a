#include "Runtime/Core/Services/PreRenderUpdates.h"

#include "Runtime/Core/Managers/Interfaces/IParticleSystem.h"
#include "Runtime/Core/Services/RendererServices.h"

void RunPreRenderUpdates()
{
    // The particle jobs finish first: renderers joining the scene read their bounds.
    GetParticleSystemModuleSlot().Get().SyncJobs();
    GetRendererServices().ProcessPendingSceneUpdates();
}
