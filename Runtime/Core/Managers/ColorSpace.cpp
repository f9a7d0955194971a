/*
 * Works out the active colour space afresh on each call from the manager table, the graphics
 * device and the installed query, in that order.
 */
#include "Runtime/Core/Managers/ColorSpace.h"

#include "Runtime/Core/Managers/ManagerContext.h"
#include "Runtime/Core/Services/GfxDeviceServices.h"

ORVIX_DEFINE_HOOK_SLOT(DesiredColorSpaceQuery, DesiredColorSpaceQuery)

bool IsLinearRenderingSupported()
{
    return GetGfxDeviceServices().SupportsLinearRendering();
}

int GetActiveColorSpace()
{
    if (GetManagerPtrFromContext(kPlayerSettingsIndex) == nullptr)
        return kUninitializedColorSpace;
    if (!IsLinearRenderingSupported())
        return kGammaColorSpace;
    DesiredColorSpaceQuery query = GetDesiredColorSpaceQueryHook().Get();
    if (query == nullptr)
        return kGammaColorSpace;
    // Only an answer of 1 gives linear; a -1 from the query comes back as gamma, not as
    // uninitialized.
    return query() == kLinearColorSpace ? kLinearColorSpace : kGammaColorSpace;
}
