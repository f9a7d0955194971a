#include "Runtime/Core/Managers/ColorSpace.h"

#include "Runtime/Core/Managers/ManagerContext.h"
#include "Runtime/Core/Services/GfxDeviceServices.h"

namespace
{
DesiredColorSpaceQuery s_DesiredColorSpace = nullptr;
}

void SetDesiredColorSpaceQuery(DesiredColorSpaceQuery query) { s_DesiredColorSpace = query; }
DesiredColorSpaceQuery GetDesiredColorSpaceQuery() { return s_DesiredColorSpace; }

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
    if (s_DesiredColorSpace == nullptr)
        return kGammaColorSpace;
    return s_DesiredColorSpace() == kLinearColorSpace ? kLinearColorSpace : kGammaColorSpace;
}
