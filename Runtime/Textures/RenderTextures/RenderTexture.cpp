/*
 * Keeps the description of a texture the GPU can draw into and turns it into device surfaces on
 * request. The setters change size, formats, samples and mips only while no surfaces exist; Create
 * then checks the description against the device, adjusts or rejects it, and makes a colour
 * surface, a depth surface and sometimes a resolve surface. Release destroys them but keeps the
 * description, so Create can be called again. OnCreatedOrLoaded repairs loaded values and links
 * the object into a process-wide list, which lets SetEnabled release all linked textures at once.
 * A shared byte total follows Create and FreeSurfaces.
 */
#include "Runtime/Textures/RenderTextures/RenderTexture.h"

#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Managers/ColorSpace.h"
#include "Runtime/Core/Objects/ClassIDs.h"
#include "Runtime/Core/Objects/ClassRegistration.h"
#include "Runtime/Core/Math/Vector2.h"
#include "Runtime/Core/Services/ShaderServices.h"
#include "Runtime/GfxDevice/Device/GfxDevice.h"
#include "Runtime/GfxDevice/Device/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/Device/GpuCapabilities.h"
#include "Runtime/Serialization/Transfer/TransferFunctions.h"
#include "Runtime/GfxDevice/Formats/TextureFormats.h"

namespace
{
// Bytes per pixel of each RenderTextureFormat.
const int kColorBytesPerPixel[kRTFormatCount] = {4, 4, 8, 4, 2, 2, 2, 4, 4, 8, 8, 16, 8, 4, 4, 2, 1, 16, 8, 4, 4, 4};
// Indexed by m_DepthFormat: 0 is no depth buffer, 1 is 16 bit, 2 takes 4 bytes per pixel.
const int kDepthBytesPerPixel[3] = {0, 2, 4};

bool s_Enabled = true;
// Head of a doubly linked list threaded through m_Previous and m_Next. It does not own the
// textures, so each must unlink itself before it is destroyed.
RenderTexture* s_ListHead = nullptr;
// Sum of m_MemorySize over the textures that have surfaces; an estimate, not a figure from the
// driver.
int64_t s_TotalMemory = 0;

Object* RenderTextureFactory(MemLabelIdentifier label, ObjectCreationMode)
{
    return NewObjectWithLabel<RenderTexture>(label);
}

// Goes by the format alone. IsNativeDepthFormat also asks whether the device can sample such a
// depth surface; where it cannot, Create treats the format like a colour format.
bool IsDepthColorFormat(int format)
{
    return format == kRTFormatDepth || format == kRTFormatShadowMap;
}

// The colour format 7 and 9 stand for: the device's defaults.
int ResolveDefaultColorFormat(int format)
{
    // Without a device the placeholder value itself comes back.
    if (!IsGfxDevicePresent())
        return format;
    if (format == kRTFormatDefault)
        return GetGfxDevice().GetDefaultRTFormat();
    if (format == kRTFormatDefaultHDR)
        return GetGfxDevice().GetDefaultHDRRTFormat();
    return format;
}

bool IsNativeDepthFormat(int format)
{
    const GpuCapabilities& caps = GetGraphicsCaps();
    return (format == kRTFormatDepth && caps.hasNativeDepthTexture) ||
           (format == kRTFormatShadowMap && caps.hasNativeShadowMap);
}
}

// Builds only the description; no surface exists until Create. The object joins the list in
// OnCreatedOrLoaded, not here.
RenderTexture::RenderTexture(MemLabelIdentifier label)
    : Texture(label), m_Width(256), m_Height(256), m_AntiAliasing(1), m_VolumeDepth(1), m_ColorFormat(kRTFormatARGB32),
      m_DepthFormat(2), m_Dimension(kTexDim2D), m_MipMap(false), m_GenerateMips(true), m_SRGB(false),
      m_EnableRandomWrite(false), m_CreatedFromScript(false), m_DepthSurfaceOption(false), m_AllowProjectionFlip(true),
      m_DepthIsTexture(false), m_ColorSurface(nullptr), m_ResolvedColorSurface(nullptr), m_DepthSurface(nullptr),
      m_MemorySize(0), m_Previous(nullptr), m_Next(nullptr)
{
    // A second id next to m_TexID, which Create may give to the depth surface so that depth can be
    // sampled apart from colour.
    if (IsGfxDevicePresent())
        m_SecondaryTexID = GetGfxDevice().CreateTextureID();
    m_TextureSettings.m_WrapMode = 1;
}

RenderTexture::~RenderTexture()
{
    // Does nothing if MainThreadCleanup has already unlinked the object.
    UnlinkFromList();
    if (m_SecondaryTexID.IsValid() && IsGfxDevicePresent())
        GetGfxDevice().FreeTextureID(m_SecondaryTexID);
}

void RenderTexture::MainThreadCleanup()
{
    // Surfaces go first, while the texture ids they were made with are still held.
    Release();
    UnlinkFromList();
    ForgetTextureID(m_SecondaryTexID);
    Texture::MainThreadCleanup();
}

// --- The list of all render textures ------------------------------------------------------------

void RenderTexture::LinkToList()
{
    // Makes a second call harmless. If this texture were already the head, m_Next would be set to
    // the texture itself and ReleaseEveryTexture would never reach the end.
    UnlinkFromList();
    m_Next = s_ListHead;
    m_Previous = nullptr;
    if (s_ListHead != nullptr)
        s_ListHead->m_Previous = this;
    s_ListHead = this;
}

void RenderTexture::UnlinkFromList()
{
    // The head is the one linked texture without a predecessor, so a texture that has none and is
    // not the head is not in the list.
    if (s_ListHead != this && m_Previous == nullptr)
        return;
    if (m_Previous != nullptr)
        m_Previous->m_Next = m_Next;
    else
        s_ListHead = m_Next;
    if (m_Next != nullptr)
        m_Next->m_Previous = m_Previous;
    // Cleared links are what the test at the top relies on when this is called again.
    m_Previous = m_Next = nullptr;
}

// --- Description --------------------------------------------------------------------------------

int RenderTexture::CountMipmaps() const
{
    return m_MipMap ? Orvix::ComputeMipCount(m_Width, m_Height, 1) : 1;
}

void RenderTexture::RecomputeTexelSize()
{
    SetUVScale(1.0f, 1.0f);
    // A zero side would divide by zero, so the old texel size is kept. A width of 256 gives 1/256
    // = 0.00390625.
    if (m_Width != 0 && m_Height != 0)
        SetTexelSize(1.0f / float(m_Width), 1.0f / float(m_Height));
}

// Gate for the setters: surfaces are made from the description, so changing it under them would
// make the two disagree. Logs the message and gives false when surfaces exist.
bool RenderTexture::CanChangeWhileCreated(const char* message) const
{
    if (!IsCreated())
        return true;
    ErrorStringWithContext(message, GetInstanceID());
    return false;
}

void RenderTexture::SetWidth(int width)
{
    if (!CanChangeWhileCreated("Can't resize already created RenderTexture"))
        return;
    m_Width = width;
    RecomputeTexelSize();
}

void RenderTexture::SetHeight(int height)
{
    if (!CanChangeWhileCreated("Can't resize already created RenderTexture"))
        return;
    m_Height = height;
    RecomputeTexelSize();
}

void RenderTexture::SetDimension(int dimension)
{
    // Equality is tested first, so setting the current value on a created texture logs no error.
    // Several setters below use the same order.
    if (m_Dimension == dimension ||
        !CanChangeWhileCreated("Setting dimension of already created render texture is not supported!"))
        return;
    m_Dimension = dimension;
}

void RenderTexture::SetVolumeDepth(int depth)
{
    if (m_VolumeDepth == depth ||
        !CanChangeWhileCreated("Setting volume depth of already created render texture is not supported!"))
        return;
    m_VolumeDepth = depth;
}

void RenderTexture::SetAntiAliasing(int samples)
{
    if (m_AntiAliasing == samples)
        return;
    // A power of two shares no bit with the number below it: 4 & 3 is 0 and passes, 6 & 5 is 4 and
    // fails.
    if (samples < 1 || samples > 8 || (samples & (samples - 1)) != 0)
    {
        ErrorStringWithContext("Invalid antiAliasing value (must be 1, 2, 4 or 8)", GetInstanceID());
        return;
    }
    if (!CanChangeWhileCreated("Setting anti-aliasing of already created render texture is not supported!"))
        return;
    m_AntiAliasing = samples;
}

void RenderTexture::SetMipMap(bool mipMap)
{
    // Cube and volume mips are never marked broken on the devices here.
    const bool effective = mipMap && GetGraphicsCaps().hasRenderTextureMips;
    // Compares what the device can do, not the request: asking for mips where render textures have
    // none counts as false.
    if (effective == m_MipMap ||
        !CanChangeWhileCreated("Setting mipmap mode of already render texture is not supported!"))
        return;
    m_MipMap = effective;
}

void RenderTexture::SetGenerateMips(bool generate)
{
    if (generate == m_GenerateMips ||
        !CanChangeWhileCreated("Can't change mipmap generation of already created RenderTexture"))
        return;
    // Manual mip generation is refused for a mipmapped texture with a depth buffer: the call warns
    // and switches automatic generation on instead of failing.
    if (m_MipMap && m_DepthFormat != 0 && !generate)
    {
        WarningStringWithContext("Mipmapped RenderTextures with manual mip generation can't have depth buffer",
                                 GetInstanceID());
        generate = true;
    }
    m_GenerateMips = generate;
}

void RenderTexture::SetSRGBReadWrite(bool sRGB)
{
    if (!CanChangeWhileCreated("Can't change sRGB mode of already created RenderTexture"))
        return;
    // The flag holds only in colour space 1 and for a format other than the default HDR one. The
    // colour format is read now and SetColorFormat does not revisit the flag, so set the format
    // first.
    const int defaultHDR = IsGfxDevicePresent() ? GetGfxDevice().GetDefaultHDRRTFormat() : kRTFormatARGBHalf;
    m_SRGB = sRGB && GetActiveColorSpace() == 1 && m_ColorFormat != defaultHDR;
}

void RenderTexture::SetEnableRandomWrite(bool enable)
{
    if (enable == m_EnableRandomWrite ||
        !CanChangeWhileCreated("Can't change random write mode of already created render texture"))
        return;
    m_EnableRandomWrite = enable;
}

void RenderTexture::SetDepthFormat(int format)
{
    if (!CanChangeWhileCreated("Can't change depth format of already created RenderTexture"))
        return;
    // The range 0 to 2 matters because the value indexes kDepthBytesPerPixel.
    if (format < 0 || format > 2)
    {
        ErrorString("Invalid DepthBufferFormat!");
        return;
    }
    m_DepthFormat = format;
}

void RenderTexture::SetColorFormat(int format)
{
    if (!CanChangeWhileCreated("Can't change color format of already created RenderTexture"))
        return;
    // The plain default is replaced by the device's real format at once. The HDR default is stored
    // as it is and looked up in Create.
    if (format == kRTFormatDefault && IsGfxDevicePresent())
        format = GetGfxDevice().GetDefaultRTFormat();
    // The unsigned cast rejects negative values as well: -1 becomes 4294967295.
    if (uint32_t(format) >= uint32_t(kRTFormatCount))
    {
        ErrorString("Invalid RenderTextureFormat!");
        return;
    }
    m_ColorFormat = format;
    if (IsDepthColorFormat(format))
        m_TextureSettings.m_Aniso = 0;
}

// Loaded values have not passed through the setters, so their limits are applied here by
// correcting the value rather than reporting an error.
void RenderTexture::OnCreatedOrLoaded(AwakeFromLoadMode mode)
{
    Texture::OnCreatedOrLoaded(mode);
    if (m_Width < 1)
        m_Width = 1;
    if (m_Height < 1)
        m_Height = 1;
    if (m_VolumeDepth < 1)
        m_VolumeDepth = 1;
    // Brings the count into 1 to 8: 0 becomes 1 and 16 becomes 8.
    m_AntiAliasing = m_AntiAliasing < 1 ? 1 : (m_AntiAliasing > 8 ? 8 : m_AntiAliasing);
    // Stored formats outside the table would index past it.
    if (uint32_t(m_ColorFormat) >= uint32_t(kRTFormatCount))
        m_ColorFormat = kRTFormatARGB32;
    if (m_DepthFormat < 0 || m_DepthFormat > 2)
        m_DepthFormat = 2;
    if (IsDepthColorFormat(m_ColorFormat))
        m_MipMap = false;
    // Cube faces are square, and Create rejects a cube whose sides differ.
    if (m_Dimension == kTexDimCUBE)
        m_Height = m_Width;
    // Wrap mode 0 is kept only when both sides are powers of two; otherwise it becomes 1.
    if ((!Orvix::IsPowerOfTwoSide(m_Width) || !Orvix::IsPowerOfTwoSide(m_Height)) && m_TextureSettings.m_WrapMode == 0)
        m_TextureSettings.m_WrapMode = 1;
    if (IsDepthColorFormat(m_ColorFormat))
        m_TextureSettings.m_WrapMode = 1;
    // Formats that the device cannot filter linearly fall back to filter mode 0.
    if (Orvix::RenderTextureFormatNeedsPointFilter(m_ColorFormat) && !GetGraphicsCaps().gles.hasHalfLinearFilter)
        m_TextureSettings.m_FilterMode = 0;
    // From here on ReleaseEveryTexture can reach this texture. The texel size comes last because
    // it needs the corrected sides.
    LinkToList();
    RecomputeTexelSize();
}

// --- Creation -----------------------------------------------------------------------------------

bool RenderTexture::Create()
{
    // Fails without logging, unlike the checks below, since disabled render textures or no device
    // are normal states.
    if (!IsEnabled() || !IsGfxDevicePresent())
        return false;
    // Callers may call Create before each use; an existing set of surfaces is kept.
    if (IsCreated())
        return true;
    // Clears a resolve surface that may remain although the texture does not count as created.
    FreeSurfaces();
    const int instanceID = GetInstanceID();
    if (m_Width < 1 || m_Height < 1)
    {
        ErrorStringWithContext("RenderTexture.Create failed: width & height must be larger than 0", instanceID);
        return false;
    }
    if (m_Dimension == kTexDimCUBE && (!Orvix::IsPowerOfTwoSide(m_Width) || m_Width != m_Height))
    {
        ErrorStringWithContext(
            "RenderTexture.Create failed: cube maps must be power of two and width must match height", instanceID);
        return false;
    }
    const GpuCapabilities& caps = GetGraphicsCaps();
    GfxDevice& device = GetGfxDevice();
    const bool powerOfTwo = Orvix::IsPowerOfTwoSide(m_Width) && Orvix::IsPowerOfTwoSide(m_Height);
    if (m_Width > caps.maxRenderTextureSize || m_Height > caps.maxRenderTextureSize)
    {
        if (!powerOfTwo)
        {
            ErrorStringWithContext("RenderTexture.Create failed: requested size is too large.", instanceID);
            return false;
        }
        // The halving below stops at 4, so with a limit of 3 or less it would never end.
        if (caps.maxRenderTextureSize <= 3)
        {
            ErrorStringWithContext("RenderTexture.Create failed: maxRenderTextureSize is too small", instanceID);
            return false;
        }
        // Halves both sides until they fit, which keeps the shape until a side reaches 4. With a
        // limit of 2048, 8192x1024 becomes 4096x512 and then 2048x256. The new size replaces the
        // description, so GetWidth-style readers and later Create calls see the smaller one.
        while (m_Width > caps.maxRenderTextureSize || m_Height > caps.maxRenderTextureSize)
        {
            m_Width = m_Width / 2 < 4 ? 4 : m_Width / 2;
            m_Height = m_Height / 2 < 4 ? 4 : m_Height / 2;
        }
    }
    const int deviceFormat = ResolveDefaultColorFormat(m_ColorFormat);
    // The range test must come first, as the format indexes the capability table.
    if (uint32_t(deviceFormat) >= uint32_t(kRTFormatCount) || !caps.supportsRenderTextureFormat[deviceFormat])
    {
        ErrorStringWithContext("RenderTexture.Create failed: format unsupported.", instanceID);
        return false;
    }
    if (!powerOfTwo && caps.npotRT == 0)
    {
        ErrorStringWithContext("RenderTexture.Create failed: non-power-of-two sizes not supported.", instanceID);
        return false;
    }
    if (m_Dimension == kTexDimCUBE && (!caps.hasRenderToCubemap || IsDepthColorFormat(m_ColorFormat)))
    {
        ErrorStringWithContext("RenderTexture.Create failed: cubemap not supported.", instanceID);
        return false;
    }
    if (m_Dimension == kTexDim3D && !caps.has3DTexture)
    {
        ErrorStringWithContext("RenderTexture.Create failed: volume texture not supported.", instanceID);
        return false;
    }
    const bool nativeDepth = IsNativeDepthFormat(m_ColorFormat);
    // Here the depth surface is the texture itself, so a description without depth would leave
    // nothing to sample. The change to 16 bit stays in the description.
    if (nativeDepth && m_DepthFormat == 0)
    {
        WarningStringWithContext("RenderTexture.Create: Depth|ShadowMap RenderTexture requested without a depth buffer. "
                                 "Changing to a 16 bit depth buffer.",
                                 instanceID);
        m_DepthFormat = 1;
    }
    // Only 2D textures on a multisampling device get more than one sample; others quietly use 1,
    // with m_AntiAliasing unchanged.
    const int samples = (m_Dimension == kTexDim2D && caps.hasMultiSample)
                            ? (m_AntiAliasing < 1 ? 1 : (m_AntiAliasing > 8 ? 8 : m_AntiAliasing))
                            : 1;
    // Mips are dropped without an error when the size is not a power of two or there are several
    // samples.
    const bool mipMap = m_MipMap && caps.hasRenderTextureMips && powerOfTwo && samples == 1;
    // A device that does not resolve by itself needs a second, single-sample surface for shaders
    // to read.
    const bool separateResolve = samples > 1 && !caps.hasMultiSampleAutoResolve;

    // Decides which surface carries m_TexID, the id the texture is sampled by: depth for a native
    // depth format, the resolve surface when there is one, otherwise colour. With 4 samples and no
    // automatic resolve, colorID stays invalid and resolvedID takes m_TexID.
    TextureID colorID, resolvedID, depthID;
    m_DepthIsTexture = false;
    if (nativeDepth)
        depthID = m_TexID;
    else
    {
        if (separateResolve)
            resolvedID = m_TexID;
        else
            colorID = m_TexID;
        // Next to a colour texture, depth is made sampleable through the secondary id when the
        // device can. m_DepthIsTexture makes ApplySettings configure that id too.
        if (m_Dimension == kTexDim2D && samples == 1 && m_DepthFormat != 0 && caps.hasNativeDepthTexture)
        {
            depthID = m_SecondaryTexID;
            m_DepthIsTexture = true;
        }
    }
    uint32_t flags = 0;
    if (mipMap)
        flags |= kSurfaceCreateMipmap;
    if (m_GenerateMips)
        flags |= kSurfaceCreateAutoGenMips;
    if (m_SRGB)
        flags |= kSurfaceCreateSRGB;
    if (m_EnableRandomWrite)
        flags |= 0x10;
    // With one sample, colour lacks an id only in the native depth case, where the colour surface
    // merely accompanies the depth.
    if (samples == 1 && !colorID.IsValid())
        flags |= kSurfaceCreateNeverUsed;

    m_ColorSurface = device.CreateRenderColorSurface(colorID, m_Width, m_Height, samples, m_VolumeDepth,
                                                     TextureDimension(m_Dimension), deviceFormat, flags);
    if (separateResolve)
        m_ResolvedColorSurface = device.CreateRenderColorSurface(resolvedID, m_Width, m_Height, 1, m_VolumeDepth,
                                                                 TextureDimension(m_Dimension), deviceFormat,
                                                                 flags | 0x200);
    uint32_t depthFlags = 0;
    if (m_ColorFormat == kRTFormatShadowMap)
        depthFlags |= kSurfaceCreateShadowmap;
    if (m_DepthSurfaceOption)
        depthFlags |= 0x20;
    // A depth surface is made even for depth format 0, so that colour and depth come as a pair;
    // this marks it as unused.
    if (!depthID.IsValid() && m_DepthFormat == 0)
        depthFlags |= kSurfaceCreateNeverUsed;
    m_DepthSurface = device.CreateRenderDepthSurface(depthID, m_Width, m_Height, samples, TextureDimension(m_Dimension),
                                                     m_DepthFormat, depthFlags);
    if (m_ColorSurface == nullptr || m_DepthSurface == nullptr)
    {
        ErrorStringWithContext("RenderTexture.Create failed", instanceID);
        // Destroys whichever surface did get made. The memory figure is set only after this check,
        // so nothing is subtracted from the total.
        FreeSurfaces();
        return false;
    }
    // The amount is stored so that FreeSurfaces takes off exactly what was added here.
    m_MemorySize = CountMemoryBytes();
    s_TotalMemory += m_MemorySize;
    if (m_CreatedFromScript)
    {
        device.SetSurfaceFlags(m_ColorSurface, 2, ~3u);
        device.SetSurfaceFlags(m_DepthSurface, 2, ~3u);
    }
    device.SetRenderSurfaceName(m_ColorSurface, GetName());
    device.SetRenderSurfaceName(m_DepthSurface, GetName());
    RecordUploadedTextureID(m_TexID);
    // Must come before ApplySettings, which reads the stored colour space back.
    SetStoredColorSpace(m_SRGB ? 1 : 0);
    ApplySettings();
    // The sides may have been halved above, so the texel size is worked out again.
    RecomputeTexelSize();
    return true;
}

void RenderTexture::Release()
{
    if (IsGfxDevicePresent() && GetGfxDevice().GetActiveRenderTexture() == this)
    {
        ErrorStringWithContext("Releasing render texture that is set to be RenderTexture.active!", GetInstanceID());
        // Keeps the device from holding a pointer to a texture whose surfaces are about to go. The
        // release goes ahead in spite of the error.
        GetGfxDevice().SetActiveRenderTexture(nullptr);
    }
    FreeSurfaces();
}

void RenderTexture::FreeSurfaces()
{
    if (!IsCreated() && m_ResolvedColorSurface == nullptr)
        return;
    s_TotalMemory -= m_MemorySize;
    // Zeroed so that a further call cannot subtract the same bytes twice.
    m_MemorySize = 0;
    if (!IsGfxDevicePresent())
        return;
    GfxDevice& device = GetGfxDevice();
    if (m_ColorSurface != nullptr)
        device.DestroyRenderSurface(m_ColorSurface);
    if (m_ResolvedColorSurface != nullptr)
        device.DestroyRenderSurface(m_ResolvedColorSurface);
    if (m_DepthSurface != nullptr)
        device.DestroyRenderSurface(m_DepthSurface);
    m_ColorSurface = m_ResolvedColorSurface = m_DepthSurface = nullptr;
}

void RenderTexture::DiscardContents()
{
    DiscardContents(true, true);
}

// Tells the device that the contents are no longer needed; the surfaces stay. Colour includes the
// resolve surface, since both hold the same picture.
void RenderTexture::DiscardContents(bool color, bool depth)
{
    if (!IsCreated() || !IsGfxDevicePresent())
        return;
    GfxDevice& device = GetGfxDevice();
    if (color && m_ColorSurface != nullptr)
        device.DiscardContents(m_ColorSurface);
    if (color && m_ResolvedColorSurface != nullptr)
        device.DiscardContents(m_ResolvedColorSurface);
    if (depth && m_DepthSurface != nullptr)
        device.DiscardContents(m_DepthSurface);
}

// Makes the surfaces on first use. The texture keeps ownership, and the pointer is dead after
// Release.
RenderSurfaceBase* RenderTexture::GetColorBuffer()
{
    // A texture that cannot be made has no surfaces; the null answer says so.
    (void)Create();
    return m_ColorSurface;
}

RenderSurfaceBase* RenderTexture::GetDepthBuffer()
{
    // A texture that cannot be made has no surfaces; the null answer says so.
    (void)Create();
    return m_DepthSurface;
}

bool RenderTexture::OwnsSurface(const RenderSurfaceBase* surface) const
{
    // The null test is needed because m_ResolvedColorSurface is often null and would match a null
    // argument.
    return surface != nullptr &&
           (surface == m_ColorSurface || surface == m_ResolvedColorSurface || surface == m_DepthSurface);
}

int RenderTexture::CountMemoryBytes() const
{
    // Scales the single-sample estimate: 256x256 with 4 colour and 4 depth bytes per pixel is
    // 524288 bytes, and 4 samples make it 2097152.
    return EstimateRenderTextureBytes(m_Width, m_Height, m_VolumeDepth, m_ColorFormat, m_DepthFormat, m_Dimension,
                                      m_MipMap) *
           m_AntiAliasing;
}

void RenderTexture::ApplySettings()
{
    // Anisotropic filtering is turned off whenever depth may be sampled.
    if (IsDepthColorFormat(m_ColorFormat) || m_DepthIsTexture)
        m_TextureSettings.m_Aniso = 0;
    if (IsGfxDevicePresent())
    {
        // The stored colour space counts only while the active one is 1; otherwise the texture is
        // sampled with 0.
        const int colorSpace = GetActiveColorSpace() == 1 ? GetStoredColorSpace() : 0;
        m_TextureSettings.Apply(m_TexID, m_Dimension, m_MipMap, colorSpace);
        if (m_DepthIsTexture)
            m_TextureSettings.Apply(m_SecondaryTexID, m_Dimension, m_MipMap, colorSpace);
    }
    NotifyMipBiasChanged();
}

// --- Process-wide state -------------------------------------------------------------------------

void RenderTexture::SetGlobalShaderProperty(int name)
{
    ShaderServices& shaders = GetShaderServices();
    shaders.SetPropertyTextureScaleOffset(shaders.GetGlobalProperties(), name, this, Vector2f(1.0f, 1.0f),
                                          Vector2f(0.0f, 0.0f));
}

bool RenderTexture::IsEnabled()
{
    return GetGraphicsCaps().hasRenderToTexture && s_Enabled;
}

void RenderTexture::SetEnabled(bool enabled)
{
    // Switching off frees the surfaces of the linked textures. Switching on again makes none: each
    // texture gets its surfaces back at its next Create.
    if (!enabled)
        ReleaseEveryTexture();
    s_Enabled = enabled;
}

void RenderTexture::ReleaseEveryTexture()
{
    // Binding the back buffer first means no texture is active any more, so Release does not log
    // its error about the active one.
    if (IsGfxDevicePresent())
        SetActive(nullptr, 0, -1, 0);
    // Release leaves the list links alone, so m_Next is still valid after it.
    for (RenderTexture* texture = s_ListHead; texture != nullptr; texture = texture->m_Next)
        texture->Release();
}

bool RenderTexture::SupportsStencil(const RenderTexture* texture)
{
    // Null asks about the back buffer; with no device the answer is depth format 0, hence no
    // stencil.
    const int depthFormat = texture != nullptr ? texture->m_DepthFormat
                                               : (IsGfxDevicePresent() ? GetGfxDevice().GetBackBufferDepthFormat() : 0);
    // Only depth format 2 comes with stencil; the 16 bit format does not.
    return GetGraphicsCaps().hasStencil && depthFormat > 1;
}

int64_t RenderTexture::GetTotalMemory()
{
    return s_TotalMemory;
}

int EstimateRenderTextureBytes(int width, int height, int volumeDepth, int colorFormat, int depthFormat, int dimension,
                               bool mipMap)
{
    int colorBytes = uint32_t(colorFormat) < uint32_t(kRTFormatCount) ? kColorBytesPerPixel[colorFormat] : 0;
    // A native depth format keeps its data in the depth surface, which is counted at the end.
    if (IsNativeDepthFormat(colorFormat))
        colorBytes = 0;
    int size = colorBytes * width * height;
    if (dimension == kTexDimCUBE)
        size *= 6;
    else if (dimension == kTexDim3D)
        size *= volumeDepth;
    // Each mip level has a quarter of the pixels of the one before, and 1/4 + 1/16 + ...
    // approaches 1/3. For 256x256 at 4 bytes, 262144 grows by 87381 to 349525.
    if (GetGraphicsCaps().hasRenderTextureMips && mipMap)
        size += size / 3;
    const int depthBytes = depthFormat >= 0 && depthFormat <= 2 ? kDepthBytesPerPixel[depthFormat] : 0;
    // Depth is counted once, without cube faces, slices or mips. At 4 bytes per pixel the example
    // above ends at 611669.
    return size + width * height * depthBytes;
}

// --- Serialization ------------------------------------------------------------------------------

template<class TransferFunction>
void RenderTexture::Transfer(TransferFunction& transfer)
{
    // Dimension, volume depth and random write are not transferred, so a loaded texture starts
    // with the constructor's values for them. What is read here stays unchecked until
    // OnCreatedOrLoaded.
    NamedObject::Transfer(transfer);
    transfer.Transfer(m_Width, "m_Width");
    transfer.Transfer(m_Height, "m_Height");
    transfer.Transfer(m_AntiAliasing, "m_AntiAliasing");
    transfer.Transfer(m_DepthFormat, "m_DepthFormat");
    transfer.Transfer(m_ColorFormat, "m_ColorFormat");
    transfer.Transfer(m_MipMap, "m_MipMap");
    transfer.Transfer(m_GenerateMips, "m_GenerateMips");
    transfer.Transfer(m_SRGB, "m_SRGB", kMetaFlagAlignBytes);
    transfer.Transfer(m_TextureSettings, "m_TextureSettings");
}

IMPLEMENT_OBJECT_SERIALIZE(RenderTexture)
INSTANTIATE_OBJECT_TRANSFER(RenderTexture)

void RegisterClass_RenderTexture()
{
    // The base class record has to exist before a class derived from it is registered, and this
    // function may run first.
    if (Object::GetClassRecord(ClassID_Texture) == nullptr)
        RegisterClassByID(ClassID_Texture);
    Object::RegisterClass(ClassID_RenderTexture, ClassID_Texture, "RenderTexture", sizeof(RenderTexture),
                          RenderTextureFactory, false, false);
}
