// Making a render texture, several colour surfaces or the back buffer the
// device's current target.
#include "Runtime/Core/Managers/ColorSpace.h"
#include "Runtime/Core/Services/CameraServices.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/Textures/RenderTexture.h"
#include "Runtime/Textures/TextureFormats.h"

namespace
{
// Caller flags of SetActive and SetActiveMRT.
enum
{
    kActiveKeepViewport = 1,
    kActivePassThrough = 2,
    kActiveDiscardColor = 4,
    kActiveDiscardDepth = 8
};
// Flags of the target setup.
enum
{
    // These bits differ from the caller's: SetActiveMRT turns 4 into 1, 8 into 2 and 2 into 8, so
    // caller flags must not be copied into setup.flags as they are.
    kSetupDiscardColor = 1,
    kSetupDiscardDepth = 2,
    kSetupPassThrough = 8
};
}

RenderTexture* RenderTexture::GetActive()
{
    // Null stands both for the back buffer and for no device at all.
    if (!IsGfxDevicePresent())
        return nullptr;
    return static_cast<RenderTexture*>(GetGfxDevice().GetActiveRenderTexture());
}

// Gives the texture back only when it has surfaces, making them if needed. Null sends SetActive to
// the back buffer, so a texture whose Create fails is drawn to the screen's surfaces instead.
RenderTexture* RenderTexture::PrepareAsTarget(RenderTexture* texture)
{
    if (texture == nullptr || !IsEnabled())
        return nullptr;
    texture->Create();
    return texture->IsCreated() ? texture : nullptr;
}

bool RenderTexture::SetActive(RenderTexture* texture, int mipLevel, int face, int flags)
{
    texture = PrepareAsTarget(texture);
    GfxDevice& device = GetGfxDevice();
    RenderSurfaceBase* color;
    RenderSurfaceBase* depth;
    if (texture != nullptr)
    {
        color = texture->m_ColorSurface;
        depth = texture->m_DepthSurface;
        // Without a mip chain there is only level 0 to bind.
        if (!texture->m_MipMap)
            mipLevel = 0;
    }
    else
    {
        color = device.GetBackBufferColorSurface();
        depth = device.GetBackBufferDepthSurface();
        mipLevel = 0;
    }
    return SetActiveMRT(1, &color, depth, texture, mipLevel, face, flags);
}

bool RenderTexture::SetActiveMRT(int count, RenderSurfaceBase* const* colors, RenderSurfaceBase* depth,
                                 RenderTexture* texture, int mipLevel, int face, int flags)
{
    GfxDevice& device = GetGfxDevice();
    const bool enabled = IsEnabled();
    // When render textures are disabled the colors array is not read and one back buffer surface
    // is bound. When enabled, colors needs at least one entry, since a count of 0 is raised to 1.
    if (!enabled || count < 1)
        count = 1;
    if (count > RenderTargetSetup::kMaxColorSurfaces)
        count = RenderTargetSetup::kMaxColorSurfaces;
    RenderTargetSetup setup = MakeRenderTargetSetup();
    for (int i = 0; i < count; ++i)
    {
        RenderSurfaceBase* surface = enabled ? colors[i] : nullptr;
        if (surface == nullptr)
            surface = device.GetBackBufferColorSurface();
        setup.color[i] = surface;
        if (surface != nullptr)
        {
            // The discard flag overrides the load action set on the surface; the store action is
            // taken from the surface in either case.
            setup.colorLoadAction[i] = (flags & kActiveDiscardColor) ? uint8_t(kSurfaceActionDontCare) : surface->loadAction;
            setup.colorStoreAction[i] = surface->storeAction;
            // Load and store actions last for one bind: they are copied into the setup and then
            // reset, so the next bind starts from 0 unless they are set again.
            surface->loadAction = 0;
            surface->storeAction = 0;
        }
    }
    RenderSurfaceBase* depthSurface = enabled ? depth : nullptr;
    if (depthSurface == nullptr)
        depthSurface = device.GetBackBufferDepthSurface();
    setup.depth = depthSurface;
    if (depthSurface != nullptr)
    {
        setup.depthLoadAction =
            (flags & kActiveDiscardDepth) ? uint8_t(kSurfaceActionDontCare) : depthSurface->loadAction;
        setup.depthStoreAction = depthSurface->storeAction;
        depthSurface->loadAction = 0;
        depthSurface->storeAction = 0;
    }
    setup.colorCount = count;
    int highestLevel = 0;
    RenderSurfaceBase* first = setup.color[0];
    // The back buffer keeps level 0. Otherwise the mip count less one is the last level: a count
    // of 9 allows 0 to 8, so a request for 12 binds 8 and one for -1 binds 0.
    if (first != nullptr && !first->backBuffer)
        highestLevel = Orvix::ComputeMipCount(first->width, first->height, 1) - 1;
    setup.mipLevel = mipLevel < 0 ? 0 : (mipLevel > highestLevel ? highestLevel : mipLevel);
    setup.cubemapFace = face;
    setup.flags = 0;
    if (flags & kActiveDiscardColor)
        setup.flags |= kSetupDiscardColor;
    if (flags & kActiveDiscardDepth)
        setup.flags |= kSetupDiscardDepth;
    if (flags & kActivePassThrough)
        setup.flags |= kSetupPassThrough;
    BindTargetSetup(enabled ? texture : nullptr, setup, flags);
    return true;
}

void RenderTexture::BindTargetSetup(RenderTexture* texture, RenderTargetSetup& setup, int flags)
{
    GfxDevice& device = GetGfxDevice();
    RenderSurfaceBase* first = setup.color[0];
    const bool backBuffer = first == nullptr || first->backBuffer;
    // Leaving an antialiased target is the moment its samples are resolved. This has to come
    // before SetActiveRenderTexture, which replaces the only record of the previous texture.
    // Discarding depth also triggers it, even when the colour surface stays the same.
    if (device.GetActiveRenderColorSurface(0) != first || (setup.flags & kSetupDiscardDepth) != 0)
    {
        RenderTexture* previous = static_cast<RenderTexture*>(device.GetActiveRenderTexture());
        if (previous != nullptr && previous->m_AntiAliasing >= 2)
            ResolveAntiAliasedSurface(*previous);
    }
    device.SetRenderTargets(setup);
    device.SetActiveRenderTexture(texture);
    // The targets are already bound here; the flag only leaves the device's viewport as it was.
    if ((flags & kActiveKeepViewport) != 0)
        return;
    if (backBuffer)
    {
        // If the camera services have no viewport to give, the current one stays.
        RectInt viewport;
        if (GetCameraServices().GetBackBufferViewport(viewport))
            device.SetViewport(viewport);
        return;
    }
    RectInt viewport;
    viewport.x = 0;
    viewport.y = 0;
    // The viewport covers the whole bound level. A 256x64 surface at level 7 shifts to 2x0, and
    // the checks below raise the height to 1.
    viewport.width = first->width >> setup.mipLevel;
    viewport.height = first->height >> setup.mipLevel;
    if (viewport.width < 1)
        viewport.width = 1;
    if (viewport.height < 1)
        viewport.height = 1;
    device.SetViewport(viewport);
}

void RenderTexture::ApplySRGBWrite(const RenderTexture* texture)
{
    // A null texture means the back buffer, which gets sRGB writes whenever the active colour
    // space is 1.
    const bool sRGB = GetActiveColorSpace() == 1 && (texture == nullptr || texture->m_SRGB);
    GetGfxDevice().SetSRGBWrite(sRGB);
}

void RenderTexture::ResolveAntiAliasedSurface(RenderTexture& texture)
{
    // Create makes a resolve surface only for several samples on a device that does not resolve by
    // itself; otherwise there is nothing to do.
    if (texture.m_ResolvedColorSurface != nullptr)
        GetGfxDevice().ResolveMultisampledColor(texture.m_ColorSurface, texture.m_ResolvedColorSurface);
}

void RenderTexture::GrabPixels(RenderTexture& texture, int x, int y, int width, int height)
{
    if (!texture.IsCreated())
        texture.Create();
    // With antialiasing the copy goes to the resolve surface, as the colour surface holds several
    // samples per pixel. A null destination, such as after a failed Create, ends the call without
    // copying.
    RenderSurfaceBase* destination =
        texture.m_AntiAliasing > 1 ? texture.m_ResolvedColorSurface : texture.m_ColorSurface;
    if (destination == nullptr)
        return;
    if (x < 0)
    {
        // Cuts off the part before the origin: x = -10 with width 100 becomes x = 0 with width 90.
        // A rectangle wholly outside on this side ends with a width of 0 or less and is dropped
        // below.
        width += x;
        x = 0;
    }
    if (y < 0)
    {
        height += y;
        y = 0;
    }
    if (width > texture.m_Width)
        width = texture.m_Width;
    if (height > texture.m_Height)
        height = texture.m_Height;
    if (width <= 0 || height <= 0)
        return;
    GetGfxDevice().CopyTargetToSurface(destination, texture.m_DepthSurface, x, y, width, height);
}

void RenderTexture::SetTexelHeightSign(RenderTexture& texture, bool positive)
{
    // The GL devices keep textures upright, so no texture here is upside
    // down; the sign follows the request.
    const float height = texture.GetTexelSizeY();
    // Only the sign changes, and a height of 0 matches neither case. RecomputeTexelSize, which
    // Create and the size setters call, makes the value positive again, so set the sign after
    // them.
    if ((positive && height < 0.0f) || (!positive && height > 0.0f))
        texture.SetTexelSize(texture.GetTexelSizeX(), -height);
}
