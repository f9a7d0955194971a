#include "Runtime/Core/Services/PreRenderUpdates.h"

#include "Runtime/Core/Services/LightingServices.h"
#include "Runtime/Core/Services/RendererServices.h"

void RunPreRenderUpdates()
{
    GetRendererServices().ProcessPendingSceneUpdates();
    GetLightingServices().RunPreRenderUpdates();
}
