// Making a render texture, several colour surfaces or the back buffer the
// device's current target.
#include <algorithm>

#include "Runtime/Core/Managers/ColorSpace.h"
#include "Runtime/Core/Services/CameraServices.h"
#include "Runtime/GfxDevice/Device/GfxDevice.h"
#include "Runtime/GfxDevice/Device/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/Device/GfxDeviceTypes.h"
#include "Runtime/GfxDevice/Formats/TextureFormats.h"
#include "Runtime/Textures/RenderTextures/RenderTexture.h"

namespace
{
// Caller flags of SetActive and SetActiveMRT.
enum
{
    // Callers combine these bits freely. Their values differ from those of the setup flags below
    // (discarding colour is 4 here and 1 there), so SetActiveMRT translates them bit by bit
    // instead of copying the value.
    kActiveKeepViewport = 1,
    kActivePassThrough = 2,
    kActiveDiscardColor = 4,
    kActiveDiscardDepth = 8
};
// Flags of the target setup.
enum
{
    kSetupDiscardColor = 1,
    kSetupDiscardDepth = 2,
    kSetupPassThrough = 8
};

// The mip level to render into, inside the chain of every colour surface
// of the setup. A surface made without a mip chain has level 0 only: a
// larger level would leave the framebuffer incomplete, and the viewport,
// which shifts the size by the level, would be too small.
int ClampTargetMipLevel(int mipLevel, RenderSurfaceBase* const* colors, int count)
{
    // -1 means no surface has been seen yet, which is distinct from 0, a surface with a single
    // level.
    int highestLevel = -1;
    for (int i = 0; i < count; ++i)
    {
        const RenderSurfaceBase* surface = colors[i];
        if (surface == nullptr)
            continue;
        const int last = !surface->backBuffer && (surface->flags & kSurfaceCreateMipmap) != 0
                             ? Orvix::ComputeMipCount(surface->width, surface->height, 1) - 1
                             : 0;
        // The shortest chain decides, because the same level is used for every target: last levels
        // of 8 and 0 together allow only level 0.
        highestLevel = highestLevel < 0 ? last : std::min(highestLevel, last);
    }
    // The outer max covers a negative request and the case where every entry was null and
    // highestLevel is still -1; both give level 0.
    return std::max(0, std::min(mipLevel, highestLevel));
}
}

RenderTexture* RenderTexture::GetActive()
{
    if (!IsGfxDevicePresent())
        return nullptr;
    return static_cast<RenderTexture*>(GetGfxDevice().GetActiveRenderTexture());
}

// A null result tells SetActive to use the back buffer. It comes from a null argument, from render
// textures being disabled, or from a texture that has no surfaces even after Create.
RenderTexture* RenderTexture::PrepareAsTarget(RenderTexture* texture)
{
    if (texture == nullptr || !IsEnabled())
        return nullptr;
    // IsCreated() below gives the answer.
    (void)texture->Create();
    return texture->IsCreated() ? texture : nullptr;
}

bool RenderTexture::SetActive(RenderTexture* texture, int mipLevel, int face, int flags)
{
    // Without a device there is no target to change.
    if (!IsGfxDevicePresent())
        return true;
    texture = PrepareAsTarget(texture);
    GfxDevice& device = GetGfxDevice();
    RenderSurfaceBase* color;
    RenderSurfaceBase* depth;
    if (texture != nullptr)
    {
        color = texture->m_ColorSurface;
        depth = texture->m_DepthSurface;
        if (!texture->m_MipMap)
            mipLevel = 0;
    }
    else
    {
        color = device.GetBackBufferColorSurface();
        depth = device.GetBackBufferDepthSurface();
        mipLevel = 0;
    }
    // Passing the address of a local is enough for a one-entry array, since SetActiveMRT copies
    // the pointer into its setup.
    return SetActiveMRT(1, &color, depth, texture, mipLevel, face, flags);
}

// Binds up to kMaxColorSurfaces surfaces and consumes their pending load and store actions. Both
// exits return true, so the result does not tell a caller whether its own surfaces or the back
// buffer became the target.
bool RenderTexture::SetActiveMRT(int count, RenderSurfaceBase* const* colors, RenderSurfaceBase* depth,
                                 RenderTexture* texture, int mipLevel, int face, int flags)
{
    if (!IsGfxDevicePresent())
        return true;
    GfxDevice& device = GetGfxDevice();
    const bool enabled = IsEnabled();
    // A count of 0 is raised to 1 as well, so while render textures are enabled `colors` needs at
    // least one readable entry, which may be null.
    if (!enabled || count < 1)
        count = 1;
    if (count > RenderTargetSetup::kMaxColorSurfaces)
        count = RenderTargetSetup::kMaxColorSurfaces;
    RenderTargetSetup setup = MakeRenderTargetSetup();
    for (int i = 0; i < count; ++i)
    {
        RenderSurfaceBase* surface = enabled ? colors[i] : nullptr;
        // Applies to every slot, not just the first: a null entry in the middle of the array also
        // becomes the back buffer's colour surface.
        if (surface == nullptr)
            surface = device.GetBackBufferColorSurface();
        setup.color[i] = surface;
        if (surface != nullptr)
        {
            // The discard flag replaces only the load action; the store action still comes from
            // the surface.
            setup.colorLoadAction[i] = (flags & kActiveDiscardColor) ? uint8_t(kSurfaceActionDontCare) : surface->loadAction;
            setup.colorStoreAction[i] = surface->storeAction;
            // Pending actions last for one bind. Without the reset, the next bind of this surface
            // would repeat them. A surface listed twice hands its actions to the first slot, and
            // the second slot reads 0.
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
    // Clamps against setup.color, not `colors`, so back buffer surfaces put in place of null
    // entries count too and force level 0.
    setup.mipLevel = ClampTargetMipLevel(mipLevel, setup.color, count);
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
    // The outgoing texture is resolved when the first colour surface changes or depth is about to
    // be discarded. Rebinding the same first surface without a depth discard skips the resolve.
    // This has to precede the two device calls below, which replace the active texture that is
    // read here.
    if (device.GetActiveRenderColorSurface(0) != first || (setup.flags & kSetupDiscardDepth) != 0)
    {
        RenderTexture* previous = static_cast<RenderTexture*>(device.GetActiveRenderTexture());
        if (previous != nullptr && previous->m_AntiAliasing >= 2)
            ResolveAntiAliasedSurface(*previous);
    }
    device.SetRenderTargets(setup);
    device.SetActiveRenderTexture(texture);
    if ((flags & kActiveKeepViewport) != 0)
        return;
    if (backBuffer)
    {
        RectInt viewport;
        // When no viewport is supplied, the device keeps the one it has.
        if (GetCameraServices().GetBackBufferViewport(viewport))
            device.SetViewport(viewport);
        return;
    }
    RectInt viewport;
    viewport.x = 0;
    viewport.y = 0;
    // Each level halves the size: 1024x512 at level 3 gives 128x64. A narrow surface can shift
    // down to zero, as 256x2 at level 2 gives 64x0, so both sides are raised to at least 1 below.
    viewport.width = first->width >> setup.mipLevel;
    viewport.height = first->height >> setup.mipLevel;
    if (viewport.width < 1)
        viewport.width = 1;
    if (viewport.height < 1)
        viewport.height = 1;
    device.SetViewport(viewport);
}

void RenderTexture::SetTargetsFromBuffers(RenderTexture* texture, int count, RenderSurfaceBase* const* colors,
                                          RenderSurfaceBase* depth, int mipLevel, int face, const uint8_t* colorLoads,
                                          const uint8_t* colorStores, uint8_t depthLoad, uint8_t depthStore)
{
    if (!IsGfxDevicePresent())
        return;
    GfxDevice& device = GetGfxDevice();
    if (count < 1)
        count = 1;
    if (count > RenderTargetSetup::kMaxColorSurfaces)
        count = RenderTargetSetup::kMaxColorSurfaces;
    // The first entry alone decides this. On this path the caller's depth surface, mip level, face
    // and explicit actions are all ignored, and SetActive uses the back buffer surfaces' own
    // pending actions.
    if (texture == nullptr || colors[0] == nullptr || colors[0]->backBuffer)
    {
        SetActive(nullptr, 0, -1, 0);
        return;
    }
    RenderTargetSetup setup = MakeRenderTargetSetup();
    setup.mipLevel = ClampTargetMipLevel(mipLevel, colors, count);
    setup.cubemapFace = face;
    if (!IsEnabled())
    {
        setup.colorCount = 1;
        setup.color[0] = device.GetBackBufferColorSurface();
        setup.depth = device.GetBackBufferDepthSurface();
        BindTargetSetup(nullptr, setup, 0);
        return;
    }
    setup.colorCount = count;
    for (int i = 0; i < count; ++i)
    {
        RenderSurfaceBase* surface = colors[i];
        // A null entry after the first stays null here, whereas SetActiveMRT would fill it with
        // the back buffer.
        setup.color[i] = surface;
        // colorLoads selects the mode for the whole call. When it is given, colorStores must be
        // given too, both with an entry for each of the `count` slots, and the surfaces' pending
        // actions stay untouched for a later bind.
        if (colorLoads != nullptr)
        {
            setup.colorLoadAction[i] = colorLoads[i];
            setup.colorStoreAction[i] = colorStores[i];
        }
        else if (surface != nullptr)
        {
            setup.colorLoadAction[i] = surface->loadAction;
            setup.colorStoreAction[i] = surface->storeAction;
            surface->loadAction = surface->storeAction = 0;
        }
    }
    setup.depth = depth;
    // Depth follows the same switch, so depthLoad and depthStore are ignored when colorLoads is
    // null.
    if (colorLoads != nullptr)
    {
        setup.depthLoadAction = depthLoad;
        setup.depthStoreAction = depthStore;
    }
    else if (depth != nullptr)
    {
        setup.depthLoadAction = depth->loadAction;
        setup.depthStoreAction = depth->storeAction;
        depth->loadAction = depth->storeAction = 0;
    }
    BindTargetSetup(texture, setup, 0);
}

void RenderTexture::ApplySRGBWrite(const RenderTexture* texture)
{
    if (!IsGfxDevicePresent())
        return;
    // A null texture stands for the back buffer and counts as sRGB, so there the colour space
    // alone decides.
    const bool sRGB = GetActiveColorSpace() == 1 && (texture == nullptr || texture->m_SRGB);
    GetGfxDevice().SetSRGBWrite(sRGB);
}

void RenderTexture::ResolveAntiAliasedSurface(RenderTexture& texture)
{
    // Without a resolved surface this does nothing, so callers need not check for one first.
    if (texture.m_ResolvedColorSurface != nullptr && IsGfxDevicePresent())
        GetGfxDevice().ResolveMultisampledColor(texture.m_ColorSurface, texture.m_ResolvedColorSurface);
}

void RenderTexture::GrabPixels(RenderTexture& texture, int x, int y, int width, int height)
{
    if (!texture.IsCreated())
        // A texture that cannot be made has no surface; the check below returns.
        (void)texture.Create();
    // A multisampled texture receives the pixels in its resolved surface, not in the multisampled
    // one.
    RenderSurfaceBase* destination =
        texture.m_AntiAliasing > 1 ? texture.m_ResolvedColorSurface : texture.m_ColorSurface;
    if (destination == nullptr || !IsGfxDevicePresent())
        return;
    // Cuts off the part left of the origin: x = -10 with width 100 becomes x = 0 with width 90.
    if (x < 0)
    {
        width += x;
        x = 0;
    }
    if (y < 0)
    {
        height += y;
        y = 0;
    }
    // Limiting to the texture's size comes after the origin cut. With x = -10, width 300 and a 256
    // wide texture, the width goes to 290 and then 256; the other order would end at 246.
    if (width > texture.m_Width)
        width = texture.m_Width;
    if (height > texture.m_Height)
        height = texture.m_Height;
    // The origin cut can leave nothing: x = -50 with width 40 gives -10.
    if (width <= 0 || height <= 0)
        return;
    GetGfxDevice().CopyTargetToSurface(destination, texture.m_DepthSurface, x, y, width, height);
}

void RenderTexture::SetTexelHeightSign(RenderTexture& texture, bool positive)
{
    // The GL devices keep textures upright, so no texture here is upside
    // down; the sign follows the request.
    const float height = texture.GetTexelSizeY();
    // Flips only when the sign differs from the request, so repeated calls with the same value
    // change nothing: 0.002 with `positive` false becomes -0.002 and then stays. A height of zero
    // matches neither test.
    if ((positive && height < 0.0f) || (!positive && height > 0.0f))
        texture.SetTexelSize(texture.GetTexelSizeX(), -height);
}
