/*
 * Keeps the one Metal device in a slot that loading fills and the other functions read, so loading
 * must succeed before a frame texture can be made.
 */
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
    // A failed creation leaves the slot null, so the next call tries again.
    if (!MetalDeviceSlot())
        MetalDeviceSlot() = MTLCreateSystemDefaultDevice();
    return MetalDeviceSlot() != nullptr;
}

MTLDeviceRef GetMetalDevice()
{
    return MetalDeviceSlot();
}

std::shared_ptr<MTLTexture> NewMetalFrameTexture(const uint8_t* bgra, unsigned width, unsigned height)
{
    const MTLDeviceRef& device = MetalDeviceSlot();
    static const MTLClass* s_DescriptorClass = MTLLookupClass("MTLTextureDescriptor");
    auto descriptor = MTLNewInstance<MTLTextureDescriptor>(s_DescriptorClass);
    if (!device || !descriptor)
        return nullptr;
    descriptor->pixelFormat = MTLPixelFormatBGRA8Unorm;
    descriptor->width = int(width);
    descriptor->height = int(height);
    MTLTextureRef texture = device->newTextureWithDescriptor(*descriptor);
    // Rows are tightly packed: width 1920 means 7680 bytes a row. A failed upload drops the
    // texture instead of returning it without its pixels.
    if (!texture || !texture->replaceRegion(MTLRegionMake2D(0, 0, int(width), int(height)), 0, bgra, size_t(width) * 4))
        return nullptr;
    return texture;
}
