/*
 * Runs a camera's image filters as two chains, one after the opaque geometry and one at the end,
 * each filter reading the previous one's output. Prepare acquires work targets A and B,
 * GetWorkTarget picks between them, and DoRender runs one chain per call. The after-opaque call
 * must come before the final one, which releases both work targets. Extra temporaries are acquired
 * as a chain needs them and released when it ends. The current source and destination are
 * published to the texture services for the blits that the filters make.
 */
#include "Runtime/Camera/ImageFilters.h"

#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Managers/ColorSpace.h"
#include "Runtime/Core/Objects/Object.h"
#include "Runtime/Core/Services/TextureServices.h"
#include "Runtime/GfxDevice/Device/GfxDevice.h"
#include "Runtime/GfxDevice/Device/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/Device/GfxDeviceTypes.h"
#include "Runtime/Scene/GameObject/Component.h"
#include "Runtime/Scene/GameObject/GameObject.h"

namespace
{
// Shared by all instances, so the error is logged once per process and not once per camera or
// frame.
bool s_WarnedNoRenderTextures = false;

// The owner's place among its game object's components; -1 when it has none.
int OrderingKey(const ImageFilter& filter)
{
    if (filter.owner == nullptr)
        return -1;
    Orvix::GameObject* go = filter.owner->GetGameObjectPtr();
    return go != nullptr ? go->GetComponentIndex(filter.owner) : -1;
}

// Searches from the back and stops at an equal key, so filters with the same key keep the order
// they were added in: into keys 0, 2, 2 a new 2 goes last and a 1 goes second. Filters without an
// owner have key -1 and come first. Keys are read only on insertion, so a later change of
// component order does not re-sort the list.
void InsertSorted(std::vector<ImageFilter>& list, const ImageFilter& filter)
{
    const int key = OrderingKey(filter);
    size_t at = list.size();
    while (at > 0 && OrderingKey(list[at - 1]) > key)
        --at;
    list.insert(list.begin() + at, filter);
}

void RemoveMatching(std::vector<ImageFilter>& list, const ImageFilter& filter)
{
    // Goes backwards so that erasing does not shift entries still to be visited. Duplicates are
    // all removed.
    for (size_t i = list.size(); i-- > 0;)
        if (list[i].owner == filter.owner && list[i].callback == filter.callback)
            list.erase(list.begin() + i);
}

bool LinearColorSpace()
{
    return GetActiveColorSpace() == kLinearColorSpace;
}
}

ImageFilters::ImageFilters()
    : m_WorkTargetA(nullptr), m_WorkTargetB(nullptr), m_FinalTarget(nullptr), m_AfterOpaqueSource(nullptr)
{
}

ImageFilters::~ImageFilters()
{
    ReleaseWorkTargets();
}

void ImageFilters::AddImageFilter(const ImageFilter& filter)
{
    InsertSorted(filter.afterOpaque ? m_AfterOpaqueFilters : m_FinalFilters, filter);
}

// The match ignores afterOpaque, so both lists are searched and the caller need not pass the flag
// it registered with.
void ImageFilters::RemoveImageFilter(const ImageFilter& filter)
{
    RemoveMatching(m_AfterOpaqueFilters, filter);
    RemoveMatching(m_FinalFilters, filter);
}

// Can return null, which Prepare takes to mean that render textures are unavailable. The caller
// owns the texture and must release it.
Object* ImageFilters::GetTemporaryTarget(bool withDepth, bool hdr, bool linear, int antiAliasing)
{
    const int readWrite = linear && !hdr ? 2 : 1;
    Object* texture = GetTextureServices().AcquireTemporaryRenderTexture(
        -1, -1, withDepth ? 2 : 0, hdr ? kRTFormatDefaultHDR : kRTFormatDefault, 0, readWrite, antiAliasing);
    if (texture != nullptr)
        texture->SetName("ImageEffects Temp");
    return texture;
}

void ImageFilters::Prepare(bool forceIntoRenderTexture, bool hdr, int antiAliasing)
{
    if (!HasFilters() && !forceIntoRenderTexture)
        return;
    // Targets left from an earlier Prepare go back first, or overwriting the members would leak
    // them.
    ReleaseWorkTargets();
    const bool linear = LinearColorSpace();
    // A carries a depth buffer and the requested antialiasing. B gets colour only.
    m_WorkTargetA = GetTemporaryTarget(true, hdr, linear, antiAliasing);
    if (m_WorkTargetA == nullptr)
    {
        if (!s_WarnedNoRenderTextures)
            ErrorString("can't use image filters (npot-RT are not supported or RT are disabled completely)");
        s_WarnedNoRenderTextures = true;
        return;
    }
    // B receives the after-opaque chain's output, so one filter in that chain that turns the image
    // LDR is enough to make B LDR.
    bool hdrB = hdr;
    for (const ImageFilter& filter : m_AfterOpaqueFilters)
        if (filter.transformsToLDR)
            hdrB = false;
    m_WorkTargetB = GetTemporaryTarget(false, hdrB, linear, antiAliasing);
}

Object* ImageFilters::GetWorkTarget(bool forceIntoRenderTexture, bool forFinalFilters) const
{
    // B is chosen only when after-opaque filters exist and something follows them, either final
    // filters or a forced render texture. With filters in both lists and nothing forced, the
    // answer is B normally but A when asked for the final filters.
    if (!m_AfterOpaqueFilters.empty() && (!m_FinalFilters.empty() || forceIntoRenderTexture) &&
        !(forFinalFilters && !forceIntoRenderTexture))
        return m_WorkTargetB;
    return m_WorkTargetA;
}

// Nulls the caller's pointer as well as the matching member, so neither DoRender's cleanup nor
// ReleaseWorkTargets releases the texture a second time.
void ImageFilters::ReleaseWorkTarget(Object*& texture)
{
    GetTextureServices().ReleaseTemporaryRenderTexture(texture);
    if (m_WorkTargetA == texture)
        m_WorkTargetA = nullptr;
    if (m_WorkTargetB == texture)
        m_WorkTargetB = nullptr;
    texture = nullptr;
}

void ImageFilters::ReleaseUnlessWorkTarget(Object* texture)
{
    if (texture != nullptr && texture != m_WorkTargetA && texture != m_WorkTargetB)
        GetTextureServices().ReleaseTemporaryRenderTexture(texture);
}

void ImageFilters::ReleaseWorkTargets()
{
    if (m_WorkTargetA != nullptr)
        GetTextureServices().ReleaseTemporaryRenderTexture(m_WorkTargetA);
    // The second test prevents a double release should both members name one texture.
    if (m_WorkTargetB != nullptr && m_WorkTargetB != m_WorkTargetA)
        GetTextureServices().ReleaseTemporaryRenderTexture(m_WorkTargetB);
    // The final target must not go on naming a texture that has just been released.
    if (m_FinalTarget == m_WorkTargetA || m_FinalTarget == m_WorkTargetB)
        m_FinalTarget = nullptr;
    m_WorkTargetA = nullptr;
    m_WorkTargetB = nullptr;
    m_AfterOpaqueSource = nullptr;
}

// Trades a texture for a new LDR one and releases the old. If it was a work target the member
// follows the replacement, so ReleaseWorkTargets later frees the right texture.
Object* ImageFilters::SwapToLDRTarget(Object* texture)
{
    if (texture == nullptr)
        return nullptr;
    Object* ldr = GetTemporaryTarget(false, false, LinearColorSpace(), 1);
    GetTextureServices().ReleaseTemporaryRenderTexture(texture);
    if (texture == m_WorkTargetA)
        m_WorkTargetA = ldr;
    else if (texture == m_WorkTargetB)
        m_WorkTargetB = ldr;
    return ldr;
}

namespace
{
// Before a filter writes dst: what it held is not needed, nor its depth,
// unless that depth is the scene's (shared from the chain's source) or the
// back buffer's.
void DiscardFilterTarget(Object* dst, bool hasSource, RenderSurfaceBase* sourceDepth)
{
    if (!IsGfxDevicePresent())
        return;
    GfxDevice& device = GetGfxDevice();
    RenderSurfaceBase* color = nullptr;
    RenderSurfaceBase* depth = nullptr;
    GetTextureServices().GetBlitSurfaces(dst, color, depth);
    if (color != nullptr && !color->backBuffer)
        device.DiscardContents(color);
    if (depth == nullptr)
        return;
    // With no source there is no scene depth to protect, so the target's depth is discarded
    // whatever it is.
    if (!hasSource || (depth != sourceDepth && !depth->backBuffer))
        device.DiscardContents(depth);
    else
        device.NoteRenderSurface(depth);
}

// After the chain: the target the last filter left active goes on with the
// source's depth, so what is drawn next still meets the scene.
void KeepSourceDepth(Object* destination, RenderSurfaceBase* sourceDepth)
{
    if (!IsGfxDevicePresent())
        return;
    GfxDevice& device = GetGfxDevice();
    RenderSurfaceBase* active = device.GetActiveRenderDepthSurface();
    const int width = active != nullptr ? active->width : 0;
    const int height = active != nullptr ? active->height : 0;
    const int samples = active != nullptr ? active->samples : 1;
    // Colour and depth bound together must agree in size and sample count, so the scene's depth is
    // attached only when it matches the depth now bound. With no active depth the size counts as 0
    // by 0.
    if (active == sourceDepth || width != sourceDepth->width || height != sourceDepth->height ||
        samples != sourceDepth->samples)
        return;
    RenderSurfaceBase* color = device.GetActiveRenderColorSurface(0);
    GetTextureServices().SetActiveRenderTargets(1, &color, sourceDepth, destination, 0, -1);
}
}

void ImageFilters::DoRender(Object* destination, bool forceIntoRenderTexture, bool afterOpaque,
                            bool copiedFromBackBuffer, bool hdr)
{
    // Without work targets Prepare found no render textures: the camera drew straight to its target. A alone
    // may be gone: an after-opaque filter turning the image LDR releases it, and the final pass then reads B.
    if (m_WorkTargetA == nullptr && m_WorkTargetB == nullptr)
        return;
    TextureServices& textures = GetTextureServices();
    const bool linear = LinearColorSpace();
    // Stands as the final target if this call neither runs a filter nor copies.
    m_FinalTarget = textures.GetActiveRenderTexture();

    Object* source;
    Object* end;
    if (afterOpaque)
    {
        source = m_WorkTargetA;
        // The result goes to B when the final chain will read it from there or a render texture is
        // forced. When the image was copied from the back buffer and nothing is forced, it goes
        // straight to the destination.
        end = (!m_FinalFilters.empty() && !copiedFromBackBuffer) || forceIntoRenderTexture ? m_WorkTargetB
                                                                                          : destination;
    }
    else
    {
        end = destination;
        // Must mirror the choice of end above. With filters in both lists and neither flag set,
        // the after-opaque chain ended in B, so this one reads B. With only copiedFromBackBuffer
        // set, that chain ended in the destination, so this one reads A.
        const bool fromA = m_AfterOpaqueFilters.empty() || (m_FinalFilters.empty() && !forceIntoRenderTexture) ||
                           (copiedFromBackBuffer && !forceIntoRenderTexture);
        source = fromA ? m_WorkTargetA : m_WorkTargetB;
    }
    // The chain as the blits see it; restored on the way out, for a chain
    // run from inside another's filter.
    const ImageFilterPass saved = textures.GetImageFilterPass();
    ImageFilterPass pass;
    pass.source = source;
    pass.destination = end;
    textures.SetImageFilterPass(pass);
    RenderSurfaceBase* sourceColor = nullptr;
    RenderSurfaceBase* sourceDepth = nullptr;
    if (source != nullptr)
        (void)textures.GetRenderTextureSurfaces(*source, sourceColor, sourceDepth); // none: the chain reads the screen
    if (afterOpaque)
        m_AfterOpaqueSource = source;

    // Copied: a filter may remove itself (or others) while it runs.
    const std::vector<ImageFilter> list = afterOpaque ? m_AfterOpaqueFilters : m_FinalFilters;
    bool hdrNow = hdr;
    Object* free = nullptr;
    Object* current = source;
    for (size_t i = 0; i < list.size(); ++i)
    {
        const ImageFilter& filter = list[i];
        const bool last = i + 1 == list.size();
        Object* dst;
        if (last)
            dst = end;
        else
        {
            // The spare texture was made for HDR, so it is replaced before this filter writes its
            // LDR output. The last filter skips this because its target is fixed.
            if (filter.transformsToLDR && hdrNow)
            {
                free = SwapToLDRTarget(free);
                hdrNow = false;
            }
            // Two textures alternate however long the chain is. Three filters without an LDR
            // change go from source to a temporary T, from T back to source, then from source to
            // end. The source's contents are therefore overwritten from the second filter on.
            dst = free != nullptr ? free : GetTemporaryTarget(false, hdrNow, linear, 1);
        }
        // Set only around the callback, so the pass reads as active just while a filter runs.
        pass.active = true;
        textures.SetImageFilterPass(pass);
        DiscardFilterTarget(dst, source != nullptr, sourceDepth);
        filter.callback(filter.owner, current, dst);
        pass.active = false;
        textures.SetImageFilterPass(pass);
        // The HDR input is of no use once the image is LDR. Releasing it nulls current, so the
        // spare becomes null too and the next filter gets a fresh LDR target.
        if (filter.transformsToLDR && hdr && current != nullptr && !hdrNow)
            ReleaseWorkTarget(current);
        if (!last)
        {
            free = current;
            current = dst;
        }
    }

    bool copied = false;
    // No final filter ran to move the image out of the forced render texture, so it is copied to
    // the destination here.
    if (!afterOpaque && forceIntoRenderTexture && m_FinalFilters.empty())
    {
        textures.Blit(source, destination, nullptr, -1);
        copied = true;
    }
    if (!list.empty() && source != nullptr && end != nullptr && sourceDepth != nullptr)
        KeepSourceDepth(end, sourceDepth);
    if (!list.empty() || copied)
        m_FinalTarget = end;

    // These are the last filter's input and the spare. Work targets are skipped because the final
    // chain may still read them, and the comparison keeps one texture from being released twice.
    ReleaseUnlessWorkTarget(current);
    if (free != current)
        ReleaseUnlessWorkTarget(free);
    // After the opaque chain A and B must survive, so only the final call gives them back.
    if (!afterOpaque)
    {
        const bool finalWasWorkTarget = m_FinalTarget == m_WorkTargetB || m_FinalTarget == m_WorkTargetA;
        Object* keptFinal = m_FinalTarget;
        ReleaseWorkTargets();
        if (!finalWasWorkTarget)
            m_FinalTarget = keptFinal;
    }
    // A filter may leave sRGB writing on, which would change the colours of whatever is drawn
    // next. It is switched off, not restored to its earlier state.
    if (IsGfxDevicePresent())
        GetGfxDevice().SetSRGBWrite(false);
    textures.SetImageFilterPass(saved);
}
