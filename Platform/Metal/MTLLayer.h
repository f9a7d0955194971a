#pragma once
#include <memory>

#include "Platform/Metal/MTLResources.h"

// The display layer of the recording Metal layer: it hands out drawables,
// each a texture of the layer's size and format, from a ring of three.

class CAMetalLayer;

class CAMetalDrawable : public MTLObject
{
public:
    CAMetalDrawable(MTLTextureRef texture, std::weak_ptr<CAMetalLayer> layer)
        : m_Texture(std::move(texture)), m_Layer(std::move(layer)) {}
    const MTLTextureRef& texture() const { return m_Texture; }
    bool presented() const { return m_Presented; }
    // Called when the committed command buffer that presents it runs.
    void MarkPresented();

private:
    MTLTextureRef m_Texture;
    std::weak_ptr<CAMetalLayer> m_Layer;
    bool m_Presented = false;
};
typedef std::shared_ptr<CAMetalDrawable> CAMetalDrawableRef;

class CAMetalLayer : public MTLObject
{
public:
    MTLDeviceRef device;
    MTLPixelFormat pixelFormat = MTLPixelFormatBGRA8Unorm;
    bool framebufferOnly = true;
    bool presentsWithTransaction = false;
    bool drawsAsynchronously = false;
    float backgroundColor[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    int drawableWidth = 0;
    int drawableHeight = 0;

    static std::shared_ptr<CAMetalLayer> New();
    // Null without a device or with an empty drawable size.
    CAMetalDrawableRef nextDrawable();
    // Drawables presented so far, and the texture presented last.
    int presentedCount() const { return m_PresentedCount; }
    const MTLTextureRef& lastPresentedTexture() const { return m_LastPresented; }

private:
    friend class CAMetalDrawable;
    MTLTextureRef m_Textures[3];
    int m_Next = 0;
    int m_PresentedCount = 0;
    MTLTextureRef m_LastPresented;
    std::weak_ptr<CAMetalLayer> m_Self;
};
typedef std::shared_ptr<CAMetalLayer> CAMetalLayerRef;
