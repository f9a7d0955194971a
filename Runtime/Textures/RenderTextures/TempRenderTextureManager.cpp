/*
 * Lends render textures out and takes them back, keeping two lists of instance IDs: textures on
 * loan and textures waiting for reuse. A request is first normalised (default formats, sRGB,
 * camera-relative size, sample count), then compared with the waiting list, and a new object is
 * made when nothing matches. Giving a texture back stamps it with the frame counter, which the
 * ageing pass advances and measures against. The free functions at the end own the single shared
 * instance.
 */
#include "Runtime/Textures/RenderTextures/TempRenderTextureManager.h"

#include <algorithm>
#include <cstdio>

#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Managers/ColorSpace.h"
#include "Runtime/Core/Objects/ClassIDs.h"
#include "Runtime/Core/Services/CameraServices.h"
#include "Runtime/GfxDevice/Device/GfxDevice.h"
#include "Runtime/GfxDevice/Device/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/Device/GfxDeviceTypes.h"
#include "Runtime/GfxDevice/Formats/TextureFormats.h"
#include "Runtime/Scene/Lifecycle/DestroyObject.h"
#include "Runtime/Textures/RenderTextures/RenderTexture.h"

namespace
{
const int kTempHideFlags = 61;

TempRenderTextureManager* s_Manager = nullptr;

// An ID in the lists can outlive its texture, so the lists are read through this lookup; null
// means the texture is gone or the ID names another type.
RenderTexture* LiveTexture(int instanceID)
{
    Object* object = Object::IDToPointer(instanceID);
    return object != nullptr && object->IsDerivedFrom(ClassID_RenderTexture) ? static_cast<RenderTexture*>(object)
                                                                             : nullptr;
}

// Relative sizes follow the current camera: -n is an n-th of its side, any
// other value all of it.
bool ResolveRelativeSize(int& width, int& height)
{
    RectInt camera;
    if (!GetCameraServices().GetCurrentCameraPixelRect(camera))
        return false;
    // Both sides are resolved even if one was positive: 256 by -2 under a 1920 x 1080 camera
    // becomes 1920 by 540.
    width = width < 0 ? camera.width / -width : camera.width;
    height = height < 0 ? camera.height / -height : camera.height;
    return true;
}

// Release finds entries by binary search, which works only while the list stays ascending.
void InsertInOrder(std::vector<int>& ids, int id)
{
    ids.insert(std::lower_bound(ids.begin(), ids.end(), id), id);
}
}

TempRenderTextureManager::TempRenderTextureManager() : m_CreatedCount(0), m_FrameCounter(0)
{
}

TempRenderTextureManager::~TempRenderTextureManager()
{
}

RenderTexture* TempRenderTextureManager::Acquire(int width, int height, int depthFormat, int colorFormat, int flags,
                                                 int readWrite, int antiAliasing)
{
    // Needed even when another format is requested, because the sRGB decision below compares
    // against it.
    const int defaultHDR = IsGfxDevicePresent() ? GetGfxDevice().GetDefaultHDRRTFormat() : kRTFormatARGBHalf;
    // Placeholders are replaced before the search, since pooled textures are compared by their
    // concrete format. Without a device kRTFormatDefault stays as it is.
    if (colorFormat == kRTFormatDefaultHDR)
        colorFormat = defaultHDR;
    else if (colorFormat == kRTFormatDefault && IsGfxDevicePresent())
        colorFormat = GetGfxDevice().GetDefaultRTFormat();
    const bool cube = (flags & kFlagCubemap) != 0;
    const int dimension = cube ? kTexDimCUBE : kTexDim2D;
    const bool linear = GetActiveColorSpace() == 1;
    const bool requestSRGB = (readWrite == 2 || (readWrite == 0 && linear)) && colorFormat != defaultHDR;
    // Matched on what a texture stores: sRGB only holds in linear colour
    // space, so a gamma-space sRGB request still finds the texture it made.
    const bool storedSRGB = requestSRGB && linear;
    // A cube map has no camera-relative size, so a side below 1 refuses it; other textures are
    // refused when there is no current camera.
    if (width < 1 || height < 1)
    {
        if (cube || !ResolveRelativeSize(width, height))
            return nullptr;
    }
    if (cube && (width != height || !Orvix::IsPowerOfTwoSide(width)))
        return nullptr;
    // Leaves 1, 2, 4 and 8: 4 & 3 is 0 and passes, 6 & 5 is 4 and is refused.
    if (antiAliasing < 1 || antiAliasing > 8 || (antiAliasing & (antiAliasing - 1)) != 0)
        return nullptr;
    const bool depthOption = (flags & kFlagDepthSurfaceOption) != 0;

    // The longest-waiting match wins. Entries whose texture is gone are passed over here and
    // dropped later by the ageing pass.
    for (std::vector<FreeEntry>::iterator it = m_Free.begin(); it != m_Free.end(); ++it)
    {
        RenderTexture* texture = LiveTexture(it->instanceID);
        if (texture == nullptr || texture->GetDepthFormat() != depthFormat || texture->GetColorFormat() != colorFormat ||
            texture->GetDimension() != dimension || texture->GetSRGBReadWrite() != storedSRGB ||
            texture->GetAntiAliasing() != antiAliasing || texture->GetDepthSurfaceOption() != depthOption ||
            texture->GetWidth() != width || texture->GetHeight() != height)
            continue;
        // The ID is read before the erase invalidates the iterator, and the loop is left without
        // touching it again.
        InsertInOrder(m_InUse, it->instanceID);
        m_Free.erase(it);
        // Sampler settings changed by the previous borrower must not reach the next one, so they
        // go back to defaults with wrap mode 1 and no anisotropy.
        GLTextureSettings& settings = texture->GetSettingsForWriting();
        settings = GLTextureSettings();
        settings.m_WrapMode = 1;
        settings.m_Aniso = 0;
        texture->ApplySettings();
        texture->SetCreatedFromScript((flags & kFlagScript) != 0);
        if ((flags & kFlagScript) != 0)
            texture->DiscardContents(true, true);
        return texture;
    }

    // Counts attempts, so a failed creation also uses up a number in the buffer names.
    ++m_CreatedCount;
    RenderTexture* texture = NewObjectWithLabel<RenderTexture>(kMemBaseObject);
    if (texture == nullptr || Object::AssignNewInstanceID(texture) == nullptr)
        return nullptr;
    texture->Reset();
    texture->SetHideFlags(kTempHideFlags);
    char name[64];
    snprintf(name, sizeof(name), "TempBuffer %d %ix%i", m_CreatedCount, width, height);
    texture->SetName(name);
    texture->SetWidth(width);
    texture->SetHeight(height);
    texture->SetColorFormat(colorFormat);
    texture->SetDepthFormat(depthFormat);
    texture->SetDimension(dimension);
    texture->SetSRGBReadWrite(requestSRGB);
    texture->SetAntiAliasing(antiAliasing);
    texture->SetDepthSurfaceOption(depthOption);
    texture->SetCreatedFromScript((flags & kFlagScript) != 0);
    texture->OnCreatedOrLoaded(kAwakeInstantiated);
    InsertInOrder(m_InUse, texture->GetInstanceID());
    return texture;
}

void TempRenderTextureManager::Release(RenderTexture* texture)
{
    if (texture == nullptr)
        return;
    const int instanceID = texture->GetInstanceID();
    std::vector<int>::iterator found = std::lower_bound(m_InUse.begin(), m_InUse.end(), instanceID);
    // lower_bound gives the nearest position, not a match, so the ID is compared too. A second
    // release of the same texture ends up here.
    if (found == m_InUse.end() || *found != instanceID)
    {
        ErrorStringWithContext("Attempting to release RenderTexture that were not gotten as a temp buffer", instanceID);
        return;
    }
    m_InUse.erase(found);
    FreeEntry entry = {m_FrameCounter, instanceID};
    m_Free.push_back(entry);
}

void TempRenderTextureManager::AgeFreeTextures(int maxAge)
{
    ++m_FrameCounter;
    // By index: nothing holds an iterator while a texture is destroyed.
    for (size_t i = 0; i < m_Free.size();)
    {
        // With maxAge 2, a texture released at frame 10 survives frames 11 and 12 and goes at 13.
        // A negative age also destroys it.
        const int age = m_FrameCounter - m_Free[i].releaseFrame;
        if (age <= maxAge && age >= 0)
        {
            ++i;
            continue;
        }
        // The entry leaves the list before its texture is destroyed. The next entry moves into
        // slot i, so i is not advanced.
        const int instanceID = m_Free[i].instanceID;
        m_Free.erase(m_Free.begin() + static_cast<std::ptrdiff_t>(i));
        if (RenderTexture* texture = LiveTexture(instanceID))
            DestroyObjectWithChecks(texture);
    }
}

void TempRenderTextureManager::DestroyAllTextures()
{
    // Both lists are emptied before the first destruction. Textures still on loan are destroyed
    // too, so borrowers must not use their pointers afterwards.
    std::vector<FreeEntry> free;
    free.swap(m_Free);
    std::vector<int> inUse;
    inUse.swap(m_InUse);
    for (const FreeEntry& entry : free)
        if (RenderTexture* texture = LiveTexture(entry.instanceID))
            DestroyObjectWithChecks(texture);
    for (int instanceID : inUse)
        if (RenderTexture* texture = LiveTexture(instanceID))
            DestroyObjectWithChecks(texture);
}

void CreateTempRenderTextureManager()
{
    if (s_Manager == nullptr)
        s_Manager = new TempRenderTextureManager();
}

void DestroyTempRenderTextureManager()
{
    if (s_Manager == nullptr)
        return;
    // The destructor destroys no textures, so this has to come before the delete.
    s_Manager->DestroyAllTextures();
    delete s_Manager;
    s_Manager = nullptr;
}

TempRenderTextureManager* GetTempRenderTextureManager()
{
    return s_Manager;
}
