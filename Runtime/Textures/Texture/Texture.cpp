/*
 * Holds what textures share: sampling settings, the device ID they upload under, back-linked lists
 * of the bindings and sheet entries that show them, and process-wide anisotropy and mip policies.
 * A changed setting goes through ApplySettings, which combines it with the policies, sends it to
 * the device and passes the mip bias to the users. A changed policy is stored first and then
 * pushed over the loaded textures, either by applying settings again or by a reload. The policies
 * and the ID map are unlocked function statics. MainThreadCleanup gives the device ID back and
 * detaches the users; the destructor repeats the unlinking but frees no ID.
 */
#include "Runtime/Textures/Texture/Texture.h"

#include <map>

#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Managers/ColorSpace.h"
#include "Runtime/Core/Objects/ClassIDs.h"
#include "Runtime/Core/Objects/ClassRegistration.h"
#include "Runtime/Core/Services/ProceduralTextureServices.h"
#include "Runtime/Core/Utilities/Containers/dynamic_array.h"
#include "Runtime/GfxDevice/Device/GfxDevice.h"
#include "Runtime/GfxDevice/Device/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/Device/GpuCapabilities.h"
#include "Runtime/GfxDevice/Formats/TextureFormats.h"
#include "Runtime/Serialization/Transfer/TransferFunctions.h"
#include "Runtime/Settings/PlayerSettings.h"
#include "Runtime/Textures/Data/TextureData.h"
#include "Runtime/Textures/Texture/Sprite.h"
#include "Runtime/Textures/Texture/TextureBinding.h"

namespace
{
// Main-thread policies, one each per process.
struct TexturePolicies
{
    int anisoMode = 1;
    int forcedMinimumAniso = 9;
    int maximumAniso = 16;
    // The range Apply clamps to, derived from the mode and the two limits above by
    // SetAnisotropicFilteringMode.
    int userMinAniso = 1;
    int userMaxAniso = 16;
    int masterTextureLimit = 0;
};

TexturePolicies& Policies()
{
    static TexturePolicies policies;
    return policies;
}

// The pointers are not owned. A texture must take its entry out before it dies, or FindTextureByID
// would return a dangling pointer.
std::map<uint32_t, Texture*>& TextureIDMap()
{
    static std::map<uint32_t, Texture*> map;
    return map;
}

// The 1x1 ARGB32 pixel a texture whose every level is too large shows.
const uint8_t kTooLargePixel[4] = {255, 128, 128, 255};

// Every loaded texture but procedural ones, in instance-ID order.
void CollectReloadableTextures(dynamic_array<Object*>& out)
{
    // The result is filtered in place: kept never runs ahead of i, so no entry is overwritten
    // before it is read, and the order survives.
    Object::FindAllDerivedObjectPointers(ClassID_Texture, &out, true);
    size_t kept = 0;
    for (size_t i = 0; i < out.size(); ++i)
    {
        if (out[i]->GetClassIDVirtual() != ClassID_ProceduralTexture)
            out[kept++] = out[i];
    }
    out.resize_uninitialized(kept);
}
}

// The strings are the names the fields are stored under, so they must stay in step with existing
// data even if a member is renamed.
template<class TransferFunction>
void GLTextureSettings::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(m_FilterMode, "m_FilterMode");
    transfer.Transfer(m_Aniso, "m_Aniso");
    transfer.Transfer(m_MipBias, "m_MipBias");
    transfer.Transfer(m_WrapMode, "m_WrapMode");
}
INSTANTIATE_OBJECT_TRANSFER(GLTextureSettings)

void GLTextureSettings::Apply(TextureID texture, int dimension, bool hasMipMap, int colorSpace) const
{
    if (!IsGfxDevicePresent() || !texture.IsValid())
        return;
    const TexturePolicies& policies = Policies();
    int aniso = 1;
    // Point filtering or a stored level of 0 opts out of anisotropy, even when the policy forces
    // it. Otherwise the level is clamped to the policy range: with the forced range 9 to 16, a
    // level of 1 becomes 9 and 20 becomes 16; with anisotropy disabled the range is 1 to 1.
    if (m_FilterMode != 0 && m_Aniso != 0)
    {
        aniso = m_Aniso < policies.userMinAniso ? policies.userMinAniso : m_Aniso;
        aniso = aniso > policies.userMaxAniso ? policies.userMaxAniso : aniso;
    }
    GetGfxDevice().SetTextureParams(texture, TextureDimension(dimension), m_FilterMode, m_WrapMode, aniso, hasMipMap,
                                    colorSpace);
}

Texture::Texture(MemLabelIdentifier label)
    : NamedObject(label), m_UsageMode(0), m_ColorSpace(0), m_UVScaleX(1.0f), m_UVScaleY(1.0f), m_TexelSizeX(1.0f),
      m_TexelSizeY(1.0f), m_HasMipMaps(false), m_Users(kMemDynamicArray),
      m_SheetUsers(kMemDynamicArray)
{
    // The counter is the device's; tools that build data have no device and
    // never upload, so their textures keep ID 0.
    if (IsGfxDevicePresent())
        m_TexID = GetGfxDevice().CreateTextureID();
}

void Texture::EnsureTextureID()
{
    if (!m_TexID.IsValid() && IsGfxDevicePresent())
        m_TexID = GetGfxDevice().CreateTextureID();
}

Texture::~Texture()
{
    ForgetTextureID(m_TexID);
    ReleaseUsers();
}

// Clears the links by hand instead of calling RemoveTextureUser, which would reorder and shrink
// the list during the walk. The users themselves are not freed.
void Texture::ReleaseUsers()
{
    for (Glintor::TextureBinding* binding : m_Users)
    {
        binding->m_Texture = nullptr;
        binding->m_UserIndex = -1;
    }
    m_Users.clear_dealloc();
    for (TextureUser* user : m_SheetUsers)
    {
        user->m_UserTexture = nullptr;
        user->m_UserIndex = -1;
    }
    m_SheetUsers.clear_dealloc();
}

void Texture::AddTextureUser(Glintor::TextureBinding* binding)
{
    if (binding->m_Texture == this)
        return;
    // A binding sits in one texture's list at a time. It must leave the old list while its index
    // still refers to that list.
    if (binding->m_Texture != nullptr)
        binding->m_Texture->RemoveTextureUser(binding);
    binding->m_Texture = this;
    binding->m_UserIndex = int(m_Users.size());
    m_Users.push_back(binding);
}

void Texture::RemoveTextureUser(Glintor::TextureBinding* binding)
{
    // The stored index makes removal constant time. A binding that belongs to another texture, or
    // whose index doesn't lead back to it, is ignored.
    const int index = binding->m_UserIndex;
    if (binding->m_Texture != this || index < 0 || size_t(index) >= m_Users.size() || m_Users[index] != binding)
        return;
    // With users A, B, C, removing A moves C to slot 0 and gives it index 0. When the binding is
    // itself the last one, it is assigned to its own slot, so its index may be set to -1 only
    // after the move.
    Glintor::TextureBinding* last = m_Users.back();
    m_Users[index] = last;
    last->m_UserIndex = index;
    m_Users.pop_back();
    binding->m_Texture = nullptr;
    binding->m_UserIndex = -1;
}

// Stored in the user as m_Leave, so that an entry can detach through a plain function pointer. The
// user must still be linked, since its texture pointer is dereferenced.
void Texture::LeaveUserTexture(TextureUser& user)
{
    user.m_UserTexture->RemoveTextureUser(user);
}

void Texture::AddTextureUser(TextureUser& user)
{
    if (user.m_UserTexture == this)
        return;
    // Has to run before m_UserTexture is overwritten, because leaving goes through the texture
    // that pointer names.
    user.LeaveTexture();
    user.m_UserTexture = this;
    user.m_Leave = &Texture::LeaveUserTexture;
    user.m_UserIndex = int(m_SheetUsers.size());
    m_SheetUsers.push_back(&user);
}

void Texture::RemoveTextureUser(TextureUser& user)
{
    const int index = user.m_UserIndex;
    if (user.m_UserTexture != this || index < 0 || size_t(index) >= m_SheetUsers.size() || m_SheetUsers[index] != &user)
        return;
    TextureUser* last = m_SheetUsers.back();
    m_SheetUsers[index] = last;
    last->m_UserIndex = index;
    m_SheetUsers.pop_back();
    user.m_UserTexture = nullptr;
    user.m_UserIndex = -1;
}

// The callbacks must not add or remove users of this texture, as the lists are being iterated.
void Texture::NotifyMipBiasChanged()
{
    for (Glintor::TextureBinding* binding : m_Users)
        binding->SetMipBias(m_TextureSettings.m_MipBias);
    for (TextureUser* user : m_SheetUsers)
        user->OnTextureMipBiasChanged(m_TextureSettings.m_MipBias);
}

void Texture::NotifyUVScaleChanged()
{
    for (Glintor::TextureBinding* binding : m_Users)
        binding->SetUVScale(m_UVScaleX, m_UVScaleY);
    for (TextureUser* user : m_SheetUsers)
        user->OnTextureUVScaleChanged(m_UVScaleX, m_UVScaleY);
}

// Unlike the sampling setters, this notifies the users even when the scale is unchanged.
void Texture::SetUVScale(float x, float y)
{
    m_UVScaleX = x;
    m_UVScaleY = y;
    NotifyUVScaleChanged();
}

void Texture::MainThreadCleanup()
{
    // The map entry is looked up by ID, so it goes before m_TexID is cleared. Clearing the ID
    // afterwards keeps a second cleanup from freeing it twice.
    ForgetTextureID(m_TexID);
    if (m_TexID.IsValid() && IsGfxDevicePresent())
        GetGfxDevice().FreeTextureID(m_TexID);
    m_TexID = TextureID();
    ReleaseUsers();
    NamedObject::MainThreadCleanup();
}

void Texture::Reset()
{
    NamedObject::Reset();
    m_UsageMode = 0;
    m_ColorSpace = 0;
}

void Texture::CheckConsistency()
{
    NamedObject::CheckConsistency();
    GLTextureSettings& s = m_TextureSettings;
    // Brings stored values into range: a filter mode of 5 becomes 2, a wrap mode of -1 becomes 0.
    // Anisotropy is left alone here because Apply clamps it at use.
    s.m_FilterMode = s.m_FilterMode < 0 ? 0 : (s.m_FilterMode > 2 ? 2 : s.m_FilterMode);
    s.m_WrapMode = s.m_WrapMode < 0 ? 0 : (s.m_WrapMode > 1 ? 1 : s.m_WrapMode);
}

// Without player settings the result is 0, the same as when the player does not render in linear
// space.
int Texture::GetActiveSamplingColorSpace() const
{
    PlayerSettings* settings = GetPlayerSettingsPtr();
    return settings != nullptr && settings->GetActiveColorSpace() == kLinearColorSpace ? m_ColorSpace : 0;
}

// Runs after any setting changes, so users are told the mip bias even when only the filter or wrap
// mode changed.
void Texture::ApplySettings()
{
    m_TextureSettings.Apply(m_TexID, GetDimension(), HasMipMap(), GetActiveSamplingColorSpace());
    NotifyMipBiasChanged();
}

void Texture::SetFilterMode(int mode)
{
    if (m_TextureSettings.m_FilterMode == mode)
        return;
    m_TextureSettings.m_FilterMode = mode;
    ApplySettings();
}

void Texture::SetAnisoLevel(int level)
{
    if (m_TextureSettings.m_Aniso == level)
        return;
    m_TextureSettings.m_Aniso = level;
    ApplySettings();
}

void Texture::SetMipMapBias(float bias)
{
    if (m_TextureSettings.m_MipBias == bias)
        return;
    m_TextureSettings.m_MipBias = bias;
    ApplySettings();
}

void Texture::SetWrapMode(int mode)
{
    if (m_TextureSettings.m_WrapMode == mode)
        return;
    m_TextureSettings.m_WrapMode = mode;
    ApplySettings();
}

void Texture::SetUsageMode(int mode)
{
    if (m_UsageMode == mode)
        return;
    m_UsageMode = mode;
    ApplySettings();
}

// A later upload under the same ID replaces the earlier owner. Invalid IDs are not entered, so
// textures without a device ID never share an entry.
void Texture::RecordUploadedTextureID(TextureID texture)
{
    if (texture.IsValid())
        TextureIDMap()[texture.m_ID] = this;
}

void Texture::ForgetTextureID(TextureID texture)
{
    std::map<uint32_t, Texture*>& map = TextureIDMap();
    std::map<uint32_t, Texture*>::iterator it = map.find(texture.m_ID);
    // The owner check leaves the entry alone when another texture has since recorded the same ID.
    if (it != map.end() && it->second == this)
        map.erase(it);
}

Texture* Texture::FindTextureByID(TextureID texture)
{
    std::map<uint32_t, Texture*>& map = TextureIDMap();
    std::map<uint32_t, Texture*>::const_iterator it = map.find(texture.m_ID);
    return it != map.end() ? it->second : nullptr;
}

int Texture::GetMasterTextureLimit()
{
    return Policies().masterTextureLimit;
}

// A device with npot 1 allows such sizes only without mip maps; 2 allows both, 0 neither.
bool IsNPOTAllowed(bool hasMipMaps)
{
    const int npot = GetGraphicsCaps().npot;
    return hasMipMaps ? npot == 2 : npot >= 1;
}

void SetAnisoLimits(int minimum, int maximum)
{
    if (minimum <= 0)
        ErrorString("gUserMinAniso < 1");
    if (maximum > 16)
        ErrorString("gUserMaxAniso > 16");
    Policies().userMinAniso = minimum;
    Policies().userMaxAniso = maximum;
}

void GetAnisoLimits(int& minimum, int& maximum)
{
    minimum = Policies().userMinAniso;
    maximum = Policies().userMaxAniso;
}

int GetAnisotropicFilteringMode()
{
    return Policies().anisoMode;
}

// The limits are set before the loop because each texture's Apply reads them. Procedural textures
// are included here, unlike in ReloadAllTextures.
void SetAnisotropicFilteringMode(int mode, bool force)
{
    TexturePolicies& policies = Policies();
    if (mode == policies.anisoMode && !force)
        return;
    policies.anisoMode = mode;
    if (mode == 2)
        SetAnisoLimits(policies.forcedMinimumAniso, policies.maximumAniso);
    else if (mode == 0)
        SetAnisoLimits(1, 1);
    else
        SetAnisoLimits(1, policies.maximumAniso);
    dynamic_array<Object*> textures(kMemTempAlloc);
    Object::FindAllDerivedObjectPointers(ClassID_Texture, &textures, true);
    for (Object* object : textures)
        static_cast<Texture*>(object)->ApplySettings();
}

void SetGlobalAnisoLimits(int forcedMinimum, int maximum)
{
    // -1 selects the default, 9 for the forced minimum and 16 for the maximum. The replacement
    // comes before the comparison, so passing -1 while the defaults are active does nothing.
    if (forcedMinimum == -1)
        forcedMinimum = 9;
    if (maximum == -1)
        maximum = 16;
    TexturePolicies& policies = Policies();
    if (forcedMinimum == policies.forcedMinimumAniso && maximum == policies.maximumAniso)
        return;
    policies.forcedMinimumAniso = forcedMinimum;
    policies.maximumAniso = maximum;
    // Forced, since the mode itself is unchanged and the call would otherwise return before
    // deriving the new range.
    SetAnisotropicFilteringMode(policies.anisoMode, true);
}

void SetMasterTextureLimit(int limit, bool reload)
{
    TexturePolicies& policies = Policies();
    if (policies.masterTextureLimit == limit)
        return;
    // Stored before the reload so that the uploads it starts can read the new limit.
    policies.masterTextureLimit = limit;
    if (reload)
        ReloadAllTextures(true, true, false);
}

void ReloadAllTextures(bool unload, bool upload, bool forceUnloadAll)
{
    dynamic_array<Object*> textures(kMemTempAlloc);
    CollectReloadableTextures(textures);
    for (Object* object : textures)
    {
        Texture* texture = static_cast<Texture*>(object);
        if (unload)
            texture->UnloadFromGfxDevice(forceUnloadAll);
        if (upload)
            texture->UploadToGfxDevice();
    }
    // Procedural outputs come back from their materials.
    GetProceduralTextureServicesSlot().Get().ReloadAll(unload, upload);
    // Device sizes may have changed under the sprites' texture coordinates.
    MarkAllSpritesForUVRefresh();
}

void UploadTexture2DData(TextureID texture, const uint8_t* data, size_t dataSize, int width, int height, int mipCount,
                         int format, uint32_t uploadFlags, int usageMode, int colorSpace, int masterLimit)
{
    if (!IsGfxDevicePresent())
        return;
    GfxDevice& device = GetGfxDevice();
    const Orvix::Texture2DUploadLevels levels = Orvix::ComputeTexture2DUploadLevels(
        width, height, format, mipCount, masterLimit, GetGraphicsCaps().maxTextureSize);
    // Taken when no level fits or the first usable level would start beyond the data. The texture
    // then still gets valid contents under its ID, as a single level.
    if (levels.fallbackPixel || levels.byteOffset > int64_t(dataSize))
    {
        device.UploadTexture2D(texture, kTexDim2D, kTooLargePixel, sizeof(kTooLargePixel), 1, 1, Orvix::kTexFormatARGB32, 1,
                               uploadFlags, usageMode, colorSpace);
        return;
    }
    // Pointer and size move together past the skipped levels: an offset of 262144 into 349524
    // bytes leaves 87380 to upload.
    device.UploadTexture2D(texture, kTexDim2D, data + levels.byteOffset, dataSize - size_t(levels.byteOffset), levels.width,
                           levels.height, format, levels.mipCount, uploadFlags, usageMode, colorSpace);
}

void RegisterClass_Texture()
{
    // The base class has to be registered before a class that names it as parent; the check avoids
    // registering it twice.
    if (Object::GetClassRecord(ClassID_NamedObject) == nullptr)
        RegisterClassByID(ClassID_NamedObject);
    Object::RegisterClass(ClassID_Texture, ClassID_NamedObject, "Texture", sizeof(Texture), nullptr, true, false);
}
