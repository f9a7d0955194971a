#include "Platform/Metal/MTLDeviceLoader.h"

namespace
{
MTLDeviceRef& MetalDeviceSlot()
{
    static MTLDeviceRef s_Device;
    return s_Device;
}
} // namespace

bool LoadMetalDevice()
{
    if (!MetalDeviceSlot())
        MetalDeviceSlot() = MTLCreateSystemDefaultDevice();
    return MetalDeviceSlot() != nullptr;
}

MTLDeviceRef GetMetalDevice()
{
    return MetalDeviceSlot();
}
