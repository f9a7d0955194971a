#include "Runtime/Camera/ImageFilters.h"

#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Managers/ColorSpace.h"
#include "Runtime/Core/Objects/Object.h"
#include "Runtime/Core/Services/TextureServices.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/Scene/Component.h"
#include "Runtime/Scene/GameObject.h"

namespace
{
bool s_WarnedNoRenderTextures = false;

// The owner's place among its game object's components; -1 when it has none.
int OrderingKey(const ImageFilter& filter)
{
    if (filter.owner == nullptr)
        return -1;
    Orvix::GameObject* go = filter.owner->GetGameObjectPtr();
    return go != nullptr ? go->GetComponentIndex(filter.owner) : -1;
}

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
    for (size_t i = list.size(); i-- > 0;)
        if (list[i].owner == filter.owner && list[i].callback == filter.callback)
            list.erase(list.begin() + i);
}

bool LinearColorSpace()
{
    return GetActiveColorSpace() == kLinearColorSpace;
}
}

ImageFilters::ImageFilters() : m_WorkTargetA(nullptr), m_WorkTargetB(nullptr), m_FinalTarget(nullptr) {}

ImageFilters::~ImageFilters()
{
    ReleaseWorkTargets();
}

void ImageFilters::AddImageFilter(const ImageFilter& filter)
{
    InsertSorted(filter.afterOpaque ? m_AfterOpaqueFilters : m_FinalFilters, filter);
}

void ImageFilters::RemoveImageFilter(const ImageFilter& filter)
{
    RemoveMatching(m_AfterOpaqueFilters, filter);
    RemoveMatching(m_FinalFilters, filter);
}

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
    ReleaseWorkTargets();
    const bool linear = LinearColorSpace();
    m_WorkTargetA = GetTemporaryTarget(true, hdr, linear, antiAliasing);
    if (m_WorkTargetA == nullptr)
    {
        if (!s_WarnedNoRenderTextures)
            ErrorString("can't use image filters (npot-RT are not supported or RT are disabled completely)");
        s_WarnedNoRenderTextures = true;
        return;
    }
    bool hdrB = hdr;
    for (const ImageFilter& filter : m_AfterOpaqueFilters)
        if (filter.transformsToLDR)
            hdrB = false;
    m_WorkTargetB = GetTemporaryTarget(false, hdrB, linear, antiAliasing);
}

Object* ImageFilters::GetWorkTarget(bool forceIntoRenderTexture, bool forFinalFilters) const
{
    if (!m_AfterOpaqueFilters.empty() && (!m_FinalFilters.empty() || forceIntoRenderTexture) &&
        !(forFinalFilters && !forceIntoRenderTexture))
        return m_WorkTargetB;
    return m_WorkTargetA;
}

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
    if (m_WorkTargetB != nullptr && m_WorkTargetB != m_WorkTargetA)
        GetTextureServices().ReleaseTemporaryRenderTexture(m_WorkTargetB);
    if (m_FinalTarget == m_WorkTargetA || m_FinalTarget == m_WorkTargetB)
        m_FinalTarget = nullptr;
    m_WorkTargetA = nullptr;
    m_WorkTargetB = nullptr;
}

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

void ImageFilters::DoRender(Object* destination, bool forceIntoRenderTexture, bool afterOpaque,
                            bool copiedFromBackBuffer, bool hdr)
{
    // Without work targets Prepare found no render textures: the camera drew straight to its target. A alone
    // may be gone: an after-opaque filter turning the image LDR releases it, and the final pass then reads B.
    if (m_WorkTargetA == nullptr && m_WorkTargetB == nullptr)
        return;
    TextureServices& textures = GetTextureServices();
    const bool linear = LinearColorSpace();
    m_FinalTarget = textures.GetActiveRenderTexture();

    Object* source;
    Object* end;
    if (afterOpaque)
    {
        source = m_WorkTargetA;
        end = (!m_FinalFilters.empty() && !copiedFromBackBuffer) || forceIntoRenderTexture ? m_WorkTargetB
                                                                                          : destination;
    }
    else
    {
        end = destination;
        const bool fromA = m_AfterOpaqueFilters.empty() || (m_FinalFilters.empty() && !forceIntoRenderTexture) ||
                           (copiedFromBackBuffer && !forceIntoRenderTexture);
        source = fromA ? m_WorkTargetA : m_WorkTargetB;
    }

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
            if (filter.transformsToLDR && hdrNow)
            {
                free = SwapToLDRTarget(free);
                hdrNow = false;
            }
            dst = free != nullptr ? free : GetTemporaryTarget(false, hdrNow, linear, 1);
        }
        filter.callback(filter.owner, current, dst);
        if (filter.transformsToLDR && hdr && current != nullptr && !hdrNow)
            ReleaseWorkTarget(current);
        if (!last)
        {
            free = current;
            current = dst;
        }
    }

    bool copied = false;
    if (!afterOpaque && forceIntoRenderTexture && m_FinalFilters.empty())
    {
        textures.Blit(source, destination, nullptr, -1);
        copied = true;
    }
    if (!list.empty() || copied)
        m_FinalTarget = end;

    ReleaseUnlessWorkTarget(current);
    if (free != current)
        ReleaseUnlessWorkTarget(free);
    if (!afterOpaque)
    {
        const bool finalWasWorkTarget = m_FinalTarget == m_WorkTargetB || m_FinalTarget == m_WorkTargetA;
        Object* keptFinal = m_FinalTarget;
        ReleaseWorkTargets();
        if (!finalWasWorkTarget)
            m_FinalTarget = keptFinal;
    }
    if (IsGfxDevicePresent())
        GetGfxDevice().SetSRGBWrite(false);
}
