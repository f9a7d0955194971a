#include "Runtime/Core/Managers/ColorSpace.h"

#include "Runtime/Core/Managers/ManagerContext.h"

namespace
{
DesiredColorSpaceQuery s_DesiredColorSpace = nullptr;
LinearRenderingSupportQuery s_LinearRenderingSupported = nullptr;
}

void SetDesiredColorSpaceQuery(DesiredColorSpaceQuery query) { s_DesiredColorSpace = query; }
void SetLinearRenderingSupportQuery(LinearRenderingSupportQuery query) { s_LinearRenderingSupported = query; }

bool IsLinearRenderingSupported()
{
    return s_LinearRenderingSupported != nullptr && s_LinearRenderingSupported();
}

int GetActiveColorSpace()
{
    if (GetManagerPtrFromContext(kPlayerSettingsIndex) == nullptr)
        return kUninitializedColorSpace;
    if (s_LinearRenderingSupported == nullptr || !s_LinearRenderingSupported())
        return kGammaColorSpace;
    if (s_DesiredColorSpace == nullptr)
        return kGammaColorSpace;
    return s_DesiredColorSpace() == kLinearColorSpace ? kLinearColorSpace : kGammaColorSpace;
}
