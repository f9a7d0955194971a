/*
 * Hands out drawables whose textures come from a ring of three and are made again only when the
 * layer's size or format changes; presenting one reports back to the layer through the weak
 * pointer that New() sets up.
 */
#include "Platform/Metal/MTLLayer.h"

std::shared_ptr<CAMetalLayer> CAMetalLayer::New()
{
    std::shared_ptr<CAMetalLayer> layer = std::make_shared<CAMetalLayer>();
    // Held weakly, since an owning pointer to itself would keep the layer alive forever.
    layer->m_Self = layer;
    return layer;
}

void CAMetalDrawable::MarkPresented()
{
    // A repeated call must not count the same drawable twice.
    if (m_Presented)
        return;
    m_Presented = true;
    if (std::shared_ptr<CAMetalLayer> layer = m_Layer.lock())
    {
        ++layer->m_PresentedCount;
        layer->m_LastPresented = m_Texture;
    }
}

CAMetalDrawableRef CAMetalLayer::nextDrawable()
{
    if (!device || drawableWidth <= 0 || drawableHeight <= 0)
        return nullptr;
    MTLTextureRef& texture = m_Textures[m_Next];
    m_Next = (m_Next + 1) % 3;
    if (!texture || texture->width() != drawableWidth || texture->height() != drawableHeight ||
        texture->pixelFormat() != pixelFormat)
    {
        MTLTextureDescriptor descriptor;
        descriptor.pixelFormat = pixelFormat;
        descriptor.width = drawableWidth;
        descriptor.height = drawableHeight;
        texture = device->newTextureWithDescriptor(descriptor);
        if (!texture)
            return nullptr;
        texture->label = "drawable";
    }
    return std::make_shared<CAMetalDrawable>(texture, m_Self);
}
