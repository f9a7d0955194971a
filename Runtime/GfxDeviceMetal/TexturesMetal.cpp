// Textures, samplers, render surfaces and read-back of the Metal device.

#include <cmath>
#include <initializer_list>
#include <cstring>

#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Utilities/Strings/Word.h"
#include "Runtime/GfxDevice/Formats/TextureFormat.h"
#include "Runtime/GfxDeviceMetal/GfxDeviceMetal.h"
#include "Runtime/Textures/Images/Image.h"

namespace
{
// Upload formats the device converts to RGBA8 first (the bytes per source pixel).
int ConvertedSourceBytes(int format)
{
    // A result of 0 means the data already has the layout of its Metal texture. SourceLevelBytes
    // and WriteLevel branch on it, so a format listed here also needs a case in ConvertPixel and
    // an RGBA8 entry in MetalFormatForTexture.
    switch (format)
    {
        case Orvix::kTexFormatARGB4444: return 2;
        case Orvix::kTexFormatRGB24: return 3;
        case Orvix::kTexFormatARGB32: return 4;
        case Orvix::kTexFormatBGR24: return 3;
        default: return 0;
    }
}

// Picks the pixel format of the texture an upload lands in. The sRGB flag changes only the 8-bit
// RGBA and BGRA results; for the other formats it has no effect. MTLPixelFormatInvalid is the sign
// on which the upload functions refuse a format.
MTLPixelFormat MetalFormatForTexture(int format, bool sRGB)
{
    using namespace Orvix;
    switch (format)
    {
        case kTexFormatAlpha8: return MTLPixelFormatA8Unorm;
        case kTexFormatARGB4444:
        case kTexFormatRGB24:
        case kTexFormatRGBA32:
        case kTexFormatARGB32:
        // Five upload formats share this result. Four are rewritten pixel by pixel on the way in;
        // RGBA32 already has this byte order and is passed through.
        case kTexFormatBGR24: return sRGB ? MTLPixelFormatRGBA8Unorm_sRGB : MTLPixelFormatRGBA8Unorm;
        case kTexFormatRGB565: return MTLPixelFormatB5G6R5Unorm;
        // Metal names the parts of a packed 16-bit pixel from the lowest bits up, so ABGR4 holds
        // red in the top four bits and alpha in the lowest.
        case kTexFormatRGBA4444: return MTLPixelFormatABGR4Unorm;
        case kTexFormatBGRA32: return sRGB ? MTLPixelFormatBGRA8Unorm_sRGB : MTLPixelFormatBGRA8Unorm;
        case kTexFormatRHalf: return MTLPixelFormatR16Float;
        case kTexFormatRGHalf: return MTLPixelFormatRG16Float;
        case kTexFormatRGBAHalf: return MTLPixelFormatRGBA16Float;
        case kTexFormatRFloat: return MTLPixelFormatR32Float;
        case kTexFormatRGFloat: return MTLPixelFormatRG32Float;
        case kTexFormatRGBAFloat: return MTLPixelFormatRGBA32Float;
        case kTexFormatPVRTC_RGB_2BPP: return MTLPixelFormatPVRTC_RGB_2BPP;
        case kTexFormatPVRTC_RGBA_2BPP: return MTLPixelFormatPVRTC_RGBA_2BPP;
        case kTexFormatPVRTC_RGB_4BPP: return MTLPixelFormatPVRTC_RGB_4BPP;
        case kTexFormatPVRTC_RGBA_4BPP: return MTLPixelFormatPVRTC_RGBA_4BPP;
        case kTexFormatEAC_R11: return MTLPixelFormatEAC_R11Unorm;
        case kTexFormatEAC_R11_SIGNED: return MTLPixelFormatEAC_R11Snorm;
        case kTexFormatEAC_RG11: return MTLPixelFormatEAC_RG11Unorm;
        case kTexFormatEAC_RG11_SIGNED: return MTLPixelFormatEAC_RG11Snorm;
        case kTexFormatETC2_RGB8: return MTLPixelFormatETC2_RGB8;
        case kTexFormatETC2_RGB8_A1: return MTLPixelFormatETC2_RGB8A1;
        case kTexFormatETC2_RGBA8: return MTLPixelFormatEAC_RGBA8;
        default: return MTLPixelFormatInvalid;
    }
}

// One source pixel of a converted format as RGBA8.
void ConvertPixel(int format, const uint8_t* s, uint8_t* d)
{
    // Reads as many bytes from s as ConvertedSourceBytes gives for the format and writes four to
    // d. A format without a case leaves d untouched.
    switch (format)
    {
        case Orvix::kTexFormatARGB4444:
        {
            // The value is stored low byte first, with alpha in the top four bits. Bytes 0x34 0x12
            // give 0x1234, so a is 1, r is 2, g is 3 and b is 4, and the pixel becomes 34, 51, 68,
            // 17.
            const uint16_t v = uint16_t(s[0] | (s[1] << 8));
            const uint8_t a = (v >> 12) & 15, r = (v >> 8) & 15, g = (v >> 4) & 15, b = v & 15;
            // Multiplying by 17 spreads 0..15 evenly over 0..255: 0 stays 0, 15 becomes 255, and
            // 0xA becomes 0xAA.
            d[0] = uint8_t(r * 17);
            d[1] = uint8_t(g * 17);
            d[2] = uint8_t(b * 17);
            d[3] = uint8_t(a * 17);
            break;
        }
        // The 24-bit sources have no alpha, so their pixels are made opaque.
        case Orvix::kTexFormatRGB24: d[0] = s[0]; d[1] = s[1]; d[2] = s[2]; d[3] = 255; break;
        // Alpha is the first byte in memory here and has to move to the end.
        case Orvix::kTexFormatARGB32: d[0] = s[1]; d[1] = s[2]; d[2] = s[3]; d[3] = s[0]; break;
        case Orvix::kTexFormatBGR24: d[0] = s[2]; d[1] = s[1]; d[2] = s[0]; d[3] = 255; break;
        default: break;
    }
}

// Bytes of a level in the upload's own format.
size_t SourceLevelBytes(int format, MTLPixelFormat metal, int width, int height)
{
    // Converted formats are measured by their packed source pixels, because the callers advance
    // through the source data by this amount. A 4x4 level of RGB24 counts as 48 bytes, although it
    // fills 64 in the texture.
    const int converted = ConvertedSourceBytes(format);
    return converted != 0 ? size_t(width) * height * converted : MTLImageBytes(metal, width, height);
}

// Writes one level of one slice; converts the formats stored as RGBA8.
bool WriteLevel(MTLTexture& texture, int format, int level, int slice, int x, int y, int width, int height, int depth,
                const uint8_t* data)
{
    // The region starts at z 0, so depth counts the layers of a volume level from the first one
    // on; 2D textures and cube faces pass 1. The slice selects the cube face and is 0 otherwise.
    const MTLRegion region{{x, y, 0}, {width, height, depth}};
    const int converted = ConvertedSourceBytes(format);
    if (converted == 0)
    {
        MTLPixelFormatInfo info;
        MTLGetPixelFormatInfo(texture.pixelFormat(), info);
        // A row is counted in whole blocks, rounded up. With blocks 4 pixels wide and 8 bytes
        // each, a width of 10 gives (10 + 3) / 4 = 3 blocks, or 24 bytes. With a block width of 1
        // this is simply width times bytes per pixel.
        const size_t row = size_t((width + info.blockWidth - 1) / info.blockWidth) * info.bytesPerBlock;
        return texture.replaceRegion(region, level, slice, data, row, MTLImageBytes(texture.pixelFormat(), width, height));
    }
    // The source is taken as tightly packed, with no padding after rows or layers, so one running
    // index can walk the whole volume. The buffer needs 4 bytes per pixel whatever the source size
    // was.
    std::vector<uint8_t> rgba(size_t(width) * height * depth * 4);
    for (size_t i = 0; i < size_t(width) * height * depth; ++i)
        ConvertPixel(format, data + i * converted, &rgba[i * 4]);
    // The strides describe the converted buffer, not the caller's data: 4 bytes per pixel along a
    // row, and one full layer between depth slices.
    return texture.replaceRegion(region, level, slice, rgba.data(), size_t(width) * 4, size_t(width) * height * 4);
}

// Makes a surface with its description filled in but without any Metal texture; the two create
// functions add those. The object is allocated with new and lives until DestroyRenderSurface
// deletes it. The sample count is raised to at least 1, so the rest of the code can test samples >
// 1 to recognise multisampling.
RenderSurfaceMetal* NewSurface(TextureID texture, int width, int height, int samples, TextureDimension dim, int format,
                               uint32_t flags, bool color)
{
    RenderSurfaceMetal* surface = new RenderSurfaceMetal();
    InitRenderSurface(*surface);
    surface->textureID = texture;
    surface->width = width;
    surface->height = height;
    surface->samples = std::max(samples, 1);
    surface->dimension = dim;
    surface->format = format;
    surface->flags = flags;
    surface->colorSurface = color;
    return surface;
}

// Length of the full mip chain down to 1x1, which depends only on the larger side. For 256x64 the
// sizes run 256, 128 and so on to 1, giving 9 levels; for 5x3 they run 5, 2, 1, giving 3.
int MipCountFor(int width, int height)
{
    int count = 1;
    for (int size = std::max(width, height); size > 1; size >>= 1)
        ++count;
    return count;
}
} // namespace

// Both 8-bit colour formats are stored as BGRA8, and only these two react to sRGB.
// CreateRenderColorSurface refuses to allocate a texture when the result is MTLPixelFormatInvalid.
// Depth surfaces do not come through here; CreateRenderDepthSurface sets its formats itself.
MTLPixelFormat MetalFormatForRenderTexture(int rtFormat, bool sRGB)
{
    switch (rtFormat)
    {
        case kRTFormatARGB32:
        case kRTFormatBGRA32: return sRGB ? MTLPixelFormatBGRA8Unorm_sRGB : MTLPixelFormatBGRA8Unorm;
        case kRTFormatDepth:
        case kRTFormatShadowMap: return MTLPixelFormatDepth32Float;
        case kRTFormatARGBHalf: return MTLPixelFormatRGBA16Float;
        case kRTFormatRGB565: return MTLPixelFormatB5G6R5Unorm;
        case kRTFormatARGB4444: return MTLPixelFormatABGR4Unorm;
        case kRTFormatARGB1555: return MTLPixelFormatBGR5A1Unorm;
        case kRTFormatA2R10G10B10: return MTLPixelFormatRGB10A2Unorm;
        case kRTFormatARGBFloat: return MTLPixelFormatRGBA32Float;
        case kRTFormatRGFloat: return MTLPixelFormatRG32Float;
        case kRTFormatRGHalf: return MTLPixelFormatRG16Float;
        case kRTFormatRFloat: return MTLPixelFormatR32Float;
        case kRTFormatRHalf: return MTLPixelFormatR16Float;
        case kRTFormatR8: return MTLPixelFormatR8Unorm;
        case kRTFormatARGBInt: return MTLPixelFormatRGBA32Uint;
        case kRTFormatRGInt: return MTLPixelFormatRG32Uint;
        case kRTFormatRInt: return MTLPixelFormatR32Uint;
        default: return MTLPixelFormatInvalid;
    }
}

// Looks an id up without adding an entry, which m_Textures[id] would do. The pointer leads into
// the map, so it must not be kept past a DeleteTexture of the same id.
TextureMetal* GfxDeviceMetal::FindTexture(TextureID texture)
{
    auto found = m_Textures.find(texture.m_ID);
    return found != m_Textures.end() ? &found->second : nullptr;
}

// ---- Uploads ----------------------------------------------------------------------------------

void GfxDeviceMetal::UploadTexture2D(TextureID texture, TextureDimension, const uint8_t* data, size_t dataSize, int width,
                                     int height, int format, int mipCount, uint32_t, int, int colorSpace)
{
    // A colour space of 1 asks for the sRGB variant; any other value gives the linear one.
    const MTLPixelFormat metal = MetalFormatForTexture(format, colorSpace == 1);
    if (!texture.IsValid() || metal == MTLPixelFormatInvalid || width <= 0 || height <= 0 || mipCount <= 0)
    {
        ErrorString(Format("Metal: cannot upload texture %u (format %d, %dx%d, %d mips)", texture.m_ID, format, width,
                           height, mipCount).c_str());
        return;
    }
    // The first upload for an id creates its entry. On a later upload the entry stays, and with it
    // the sampler chosen by SetTextureParams, even if the Metal texture is replaced.
    TextureMetal& entry = m_Textures[texture.m_ID];
    // Another size, format or mip count makes a new texture: writing into the old one would overrun it.
    if (!entry.texture || entry.texture->width() != width || entry.texture->height() != height ||
        entry.texture->pixelFormat() != metal || entry.texture->mipmapLevelCount() != mipCount ||
        entry.texture->textureType() != MTLTextureType2D)
    {
        auto descriptor = MTLNewInstance<MTLTextureDescriptor>(MTLLookupClass("MTLTextureDescriptor"));
        descriptor->pixelFormat = metal;
        descriptor->width = width;
        descriptor->height = height;
        descriptor->mipmapLevelCount = mipCount;
        // The debug name is stored on the Metal texture itself, so it has to be carried over by
        // hand or it would be lost with the old object.
        const std::string label = entry.texture ? entry.texture->label : std::string();
        entry.texture = m_Device->newTextureWithDescriptor(*descriptor);
        if (entry.texture)
            entry.texture->label = label;
    }
    // With null data the call ends after this: the texture exists, and its levels can be filled
    // later through UploadTextureSubData2D.
    entry.format = format;
    entry.mipCount = mipCount;
    if (!entry.texture || data == nullptr)
        return;
    // The levels lie back to back in data, largest first, so the offset grows by the source size
    // of each one written.
    size_t offset = 0;
    for (int level = 0; level < mipCount; ++level)
    {
        // Each side is halved separately and stops at 1: an 8x2 texture has levels of 8x2, 4x1,
        // 2x1 and 1x1.
        const int w = std::max(width >> level, 1), h = std::max(height >> level, 1);
        const size_t bytes = SourceLevelBytes(format, metal, w, h);
        // The size is checked before the level is read. When the data is too short, the levels
        // already written stay and the remaining ones are left as they are.
        if (offset + bytes > dataSize)
        {
            ErrorString(Format("Metal: texture %u data ends in mip level %d", texture.m_ID, level).c_str());
            break;
        }
        WriteLevel(*entry.texture, format, level, 0, 0, 0, w, h, 1, data + offset);
        offset += bytes;
    }
    // An encoder may still hold the texture object this upload replaced, so the bound textures are
    // marked for binding again.
    m_TexturesDirty = true;
}

void GfxDeviceMetal::UploadTextureSubData2D(TextureID texture, const uint8_t* data, size_t dataSize, int mipLevel, int x,
                                            int y, int width, int height, int format, int)
{
    // Only an existing texture can be updated; an unknown id is reported and gets no entry. The
    // format describes the incoming data, which must be tightly packed, while the layout of a
    // format that needs no conversion is taken from the texture.
    TextureMetal* entry = FindTexture(texture);
    if (entry == nullptr || !entry->texture || data == nullptr ||
        SourceLevelBytes(format, entry->texture->pixelFormat(), width, height) > dataSize)
    {
        ErrorString(Format("Metal: cannot update texture %u", texture.m_ID).c_str());
        return;
    }
    WriteLevel(*entry->texture, format, mipLevel, 0, x, y, width, height, 1, data);
}

// Makes a new cube texture on each successful call. The data holds six faces of faceDataSize bytes
// one after another, and each face carries its own mip chain from the largest level down.
void GfxDeviceMetal::UploadTextureCube(TextureID texture, const uint8_t* data, size_t dataSize, size_t faceDataSize, int size,
                                       int format, int mipCount, uint32_t, int colorSpace)
{
    const MTLPixelFormat metal = MetalFormatForTexture(format, colorSpace == 1);
    if (!texture.IsValid() || metal == MTLPixelFormatInvalid || size <= 0 || mipCount <= 0 || faceDataSize * 6 > dataSize)
    {
        ErrorString(Format("Metal: cannot upload cube map %u", texture.m_ID).c_str());
        return;
    }
    // Metal does not accept more levels than the size allows, so the count is cut to the full
    // chain: a 64-pixel face has at most 7 levels.
    mipCount = std::min(mipCount, MipCountFor(size, size));
    auto descriptor = MTLNewInstance<MTLTextureDescriptor>(MTLLookupClass("MTLTextureDescriptor"));
    descriptor->textureType = MTLTextureTypeCube;
    descriptor->pixelFormat = metal;
    descriptor->width = descriptor->height = size;
    descriptor->mipmapLevelCount = mipCount;
    TextureMetal& entry = m_Textures[texture.m_ID];
    entry.texture = m_Device->newTextureWithDescriptor(*descriptor);
    entry.format = format;
    entry.mipCount = mipCount;
    for (int face = 0; face < 6 && entry.texture && data != nullptr; ++face)
    {
        // Each face starts at a fixed place, not where the previous one stopped, so a face with
        // fewer levels does not shift those after it. With faceDataSize 100, face 2 covers bytes
        // 200 to 299.
        size_t offset = face * faceDataSize;
        for (int level = 0; level < mipCount; ++level)
        {
            const int s = std::max(size >> level, 1);
            const size_t bytes = SourceLevelBytes(format, metal, s, s);
            // A level that would reach into the next face's bytes ends this face only; the outer
            // loop goes on with the next one.
            if (offset + bytes > (face + 1) * faceDataSize)
                break;
            WriteLevel(*entry.texture, format, level, face, 0, 0, s, s, 1, data + offset);
            offset += bytes;
        }
    }
    m_TexturesDirty = true;
}

void GfxDeviceMetal::UploadTexture3D(TextureID texture, const uint8_t* data, size_t dataSize, int width, int height, int depth,
                                     int format, int mipCount, uint32_t)
{
    // Volume textures have no colour space argument and are created with the linear format.
    const MTLPixelFormat metal = MetalFormatForTexture(format, false);
    if (!texture.IsValid() || metal == MTLPixelFormatInvalid || width <= 0 || height <= 0 || depth <= 0 || mipCount <= 0)
    {
        ErrorString(Format("Metal: cannot upload volume texture %u", texture.m_ID).c_str());
        return;
    }
    auto descriptor = MTLNewInstance<MTLTextureDescriptor>(MTLLookupClass("MTLTextureDescriptor"));
    descriptor->textureType = MTLTextureType3D;
    descriptor->pixelFormat = metal;
    descriptor->width = width;
    descriptor->height = height;
    descriptor->depth = depth;
    // MipCountFor takes two sizes, so the larger of width and depth stands in for one of them. For
    // 16x32x64 the count comes from 64 and 32, which allows 7 levels.
    descriptor->mipmapLevelCount = std::min(mipCount, MipCountFor(std::max(width, depth), height));
    TextureMetal& entry = m_Textures[texture.m_ID];
    entry.texture = m_Device->newTextureWithDescriptor(*descriptor);
    entry.format = format;
    // The entry takes the limited count, so the loop below cannot ask for a level the texture does
    // not have.
    entry.mipCount = descriptor->mipmapLevelCount;
    size_t offset = 0;
    for (int level = 0; level < entry.mipCount && entry.texture && data != nullptr; ++level)
    {
        // Depth shrinks along with width and height in a volume's mip chain, unlike the slices of
        // an array or the faces of a cube.
        const int w = std::max(width >> level, 1), h = std::max(height >> level, 1), d = std::max(depth >> level, 1);
        // One layer's size times the layers of this level. A 4x4x4 RGBA32 volume takes 64 * 4 =
        // 256 bytes, then 16 * 2 = 32, then 4.
        const size_t bytes = SourceLevelBytes(format, metal, w, h) * d;
        if (offset + bytes > dataSize)
            break;
        WriteLevel(*entry.texture, format, level, 0, 0, 0, w, h, d, data + offset);
        offset += bytes;
    }
    m_TexturesDirty = true;
}

// Drops the device's reference held by the entry. The sampler it used stays in m_SamplerCache for
// other textures.
void GfxDeviceMetal::DeleteTexture(TextureID texture)
{
    m_Textures.erase(texture.m_ID);
    // The id is also cleared from the binding table. Otherwise, if it were used again for a new
    // texture, SetTexture would find it already in the slot and skip the bind.
    for (auto& stage : m_BoundTextures)
        for (TextureID& id : stage)
            if (id == texture)
                id = TextureID();
}

// The name goes onto the Metal texture, so it has an effect only once one exists; a name given
// earlier is not remembered.
void GfxDeviceMetal::SetTextureName(TextureID texture, const char* name)
{
    TextureMetal* entry = FindTexture(texture);
    if (entry != nullptr && entry->texture && name != nullptr)
        entry->texture->label = name;
}

// The pointer is borrowed: no reference is added for the caller, so it is good only while
// something else holds the texture. The result is 0 for an unknown id or an entry without a
// texture.
intptr_t GfxDeviceMetal::GetNativeTexturePointer(TextureID texture)
{
    TextureMetal* entry = FindTexture(texture);
    return entry != nullptr ? reinterpret_cast<intptr_t>(entry->texture.get()) : 0;
}

// A native texture is an MTLTexture pointer; the device keeps a reference
// for as long as the id names it.
void GfxDeviceMetal::RegisterNativeTexture(TextureID texture, intptr_t nativeTexture)
{
    GfxDevice::RegisterNativeTexture(texture, nativeTexture);
    // The device takes a reference of its own and leaves the caller's alone.
    MTLTextureRef retained = MTLRetain(reinterpret_cast<MTLTexture*>(nativeTexture));
    if (!retained)
    {
        // Without a texture the old entry is removed, so the id does not go on naming whatever it
        // stood for before.
        m_Textures.erase(texture.m_ID);
        return;
    }
    // Only the texture is swapped; a sampler already chosen for this id stays in use.
    TextureMetal& entry = m_Textures[texture.m_ID];
    entry.texture = std::move(retained);
}

// Goes through DeleteTexture, so the reference taken at registration is dropped and the binding
// slots that name the id are cleared.
void GfxDeviceMetal::UnregisterNativeTexture(TextureID texture)
{
    GfxDevice::UnregisterNativeTexture(texture);
    DeleteTexture(texture);
}

// ---- Samplers and binding ---------------------------------------------------------------------

MTLSamplerStateRef GfxDeviceMetal::GetSamplerState(const SamplerKey& key)
{
    // The cache compares keys as raw bytes, so all bytes of a key count, including any padding.
    // Textures with equal settings share one sampler object.
    std::array<uint8_t, sizeof(SamplerKey)> bytes;
    std::memcpy(bytes.data(), &key, sizeof(key));
    // This is a reference to the cache slot, and a miss inserts an empty one. Assigning to it
    // below fills the cache; if creation yields nothing, the slot stays empty and the next call
    // tries again.
    MTLSamplerStateRef& state = m_SamplerCache[bytes];
    if (state)
        return state;
    auto descriptor = MTLNewInstance<MTLSamplerDescriptor>(MTLLookupClass("MTLSamplerDescriptor"));
    // Filter 0 takes the nearest texel, 1 blends within a level, and 2 also blends between levels.
    // A key with filter 1 and mips therefore gives linear min and mag filters with a nearest mip
    // filter.
    const bool linear = key.filter >= 1;
    descriptor->minFilter = descriptor->magFilter = linear ? MTLSamplerMinMagFilterLinear : MTLSamplerMinMagFilterNearest;
    descriptor->mipFilter = !key.hasMipMap ? MTLSamplerMipFilterNotMipmapped
                            : key.filter >= 2 ? MTLSamplerMipFilterLinear
                                              : MTLSamplerMipFilterNearest;
    const MTLSamplerAddressMode mode = key.wrap == 0 ? MTLSamplerAddressModeRepeat : MTLSamplerAddressModeClampToEdge;
    descriptor->sAddressMode = descriptor->tAddressMode = descriptor->rAddressMode = mode;
    // Metal requires a value of at least 1, which means no anisotropic filtering.
    descriptor->maxAnisotropy = std::max<int>(key.aniso, 1);
    descriptor->label = Format("Sampler_flt%d_wrap%d", key.filter, key.wrap).c_str();
    state = m_Device->newSamplerStateWithDescriptor(*descriptor);
    return state;
}

void GfxDeviceMetal::SetTextureParams(TextureID texture, TextureDimension, int filter, int wrap, int anisoLevel, bool hasMipMap,
                                      int)
{
    TextureMetal* entry = FindTexture(texture);
    if (entry == nullptr)
        return;
    SamplerKey key;
    // Clears the whole key first, so that padding bytes cannot make two equal settings look
    // different to the cache.
    std::memset(&key, 0, sizeof(key));
    // Clamping keeps the values inside int8_t and lets out-of-range requests share a sampler: an
    // anisotropy of 0 becomes 1, and 40 becomes 16.
    key.filter = int8_t(std::min(std::max(filter, 0), 2));
    key.wrap = int8_t(std::min(std::max(wrap, 0), 1));
    key.aniso = int8_t(std::min(std::max(anisoLevel, 1), 16));
    key.hasMipMap = hasMipMap ? 1 : 0;
    entry->sampler = GetSamplerState(key);
    m_TexturesDirty = true;
}

// Sets texture and sampler directly on the open encoder, and does nothing if there is no encoder
// or the id has no texture. Stages other than kShaderVertex go to the fragment slots.
void GfxDeviceMetal::BindTexture(ShaderType stage, int unit, TextureID texture)
{
    TextureMetal* entry = FindTexture(texture);
    if (entry == nullptr || !entry->texture || !m_Encoder)
        return;
    if (!entry->sampler)
    {
        // A texture whose parameters were never set gets a default sampler at its first bind, with
        // mip filtering only if it has more than one level. It is stored in the entry until
        // SetTextureParams replaces it.
        SamplerKey key = {1, 0, 1, int8_t(entry->texture->mipmapLevelCount() > 1 ? 1 : 0)};
        entry->sampler = GetSamplerState(key);
    }
    if (stage == kShaderVertex)
    {
        m_Encoder->setVertexTexture(entry->texture, unit);
        // There are fewer sampler slots than texture slots, so a texture in a higher unit is bound
        // without a sampler.
        if (unit < kMTLMaxSamplers)
            m_Encoder->setVertexSamplerState(entry->sampler, unit);
    }
    else
    {
        m_Encoder->setFragmentTexture(entry->texture, unit);
        if (unit < kMTLMaxSamplers)
            m_Encoder->setFragmentSamplerState(entry->sampler, unit);
    }
}

void GfxDeviceMetal::SetTexture(ShaderType shaderType, int unit, int, TextureID texture, TextureDimension, float)
{
    // The binding table has 32 units per stage, so anything outside 0..31 is dropped before it is
    // used as an index.
    if (shaderType < 0 || shaderType >= kShaderTypeCount || unit < 0 || unit >= 32)
        return;
    if (m_BoundTextures[shaderType][unit] == texture)
        return;
    // The id is recorded even when it is not bound at once. In pass state 1 it goes straight to
    // the encoder; in the other states the dirty flag leaves the binding for later.
    m_BoundTextures[shaderType][unit] = texture;
    if (m_PassState == 1)
        BindTexture(shaderType, unit, texture);
    else
        m_TexturesDirty = true;
}

// ---- Render surfaces ------------------------------------------------------------------------

RenderSurfaceBase* GfxDeviceMetal::CreateRenderColorSurface(TextureID texture, int width, int height, int samples, int depth,
                                                            TextureDimension dim, int format, uint32_t createFlags)
{
    RenderSurfaceMetal* surface = NewSurface(texture, width, height, samples, dim, format, createFlags, true);
    surface->depth = depth;
    // A surface flagged as never used carries its description but gets no memory, so code that
    // uses surfaces has to check the texture first.
    if (createFlags & kSurfaceCreateNeverUsed)
        return surface;
    const MTLPixelFormat metal = MetalFormatForRenderTexture(format, (createFlags & kSurfaceCreateSRGB) != 0);
    if (metal == MTLPixelFormatInvalid || width <= 0 || height <= 0)
    {
        // A refused request still returns a surface, not null; it simply has no texture.
        ErrorString(Format("Metal: render texture format %d (%dx%d) cannot be made", format, width, height).c_str());
        return surface;
    }
    auto descriptor = MTLNewInstance<MTLTextureDescriptor>(MTLLookupClass("MTLTextureDescriptor"));
    descriptor->pixelFormat = metal;
    descriptor->width = width;
    descriptor->height = height;
    descriptor->textureType = dim == kTexDimCUBE ? MTLTextureTypeCube : dim == kTexDim3D ? MTLTextureType3D : MTLTextureType2D;
    descriptor->depth = std::max(depth, 1);
    descriptor->mipmapLevelCount = (createFlags & kSurfaceCreateMipmap) ? MipCountFor(width, height) : 1;
    // Will hold the texture that shaders read, which is not the one drawn into when the surface is
    // multisampled.
    MTLTextureRef sampled;
    if (surface->samples > 1)
    {
        // Drawing goes to a multisampled texture and the resolved result to a plain one. Both
        // share format and size, but Metal allows no mip levels on a multisampled texture, so only
        // the plain one can have a chain.
        auto multisampled = MTLNewInstance<MTLTextureDescriptor>(MTLLookupClass("MTLTextureDescriptor"));
        *multisampled = *descriptor;
        multisampled->textureType = MTLTextureType2DMultisample;
        multisampled->sampleCount = surface->samples;
        multisampled->mipmapLevelCount = 1;
        surface->texture = m_Device->newTextureWithDescriptor(*multisampled);
        surface->secondTexture = m_Device->newTextureWithDescriptor(*descriptor);
        sampled = surface->secondTexture;
    }
    else
    {
        surface->texture = m_Device->newTextureWithDescriptor(*descriptor);
        sampled = surface->texture;
    }
    if (texture.IsValid() && sampled)
    {
        // The id's entry and the surface refer to the same Metal texture, so what is rendered can
        // be sampled without a copy.
        TextureMetal& entry = m_Textures[texture.m_ID];
        entry.texture = sampled;
        entry.mipCount = sampled->mipmapLevelCount();
    }
    return surface;
}

RenderSurfaceBase* GfxDeviceMetal::CreateRenderDepthSurface(TextureID texture, int width, int height, int samples,
                                                            TextureDimension dim, int depthFormat, uint32_t createFlags)
{
    RenderSurfaceMetal* surface = NewSurface(texture, width, height, samples, dim, depthFormat, createFlags, false);
    if ((createFlags & kSurfaceCreateNeverUsed) || depthFormat == kDepthFormatNone || width <= 0 || height <= 0)
        return surface;
    auto descriptor = MTLNewInstance<MTLTextureDescriptor>(MTLLookupClass("MTLTextureDescriptor"));
    // Every depth format is stored as 32-bit float, the 16-bit one included.
    descriptor->pixelFormat = MTLPixelFormatDepth32Float;
    descriptor->width = width;
    descriptor->height = height;
    descriptor->textureType = surface->samples > 1 ? MTLTextureType2DMultisample : MTLTextureType2D;
    descriptor->sampleCount = surface->samples;
    surface->texture = m_Device->newTextureWithDescriptor(*descriptor);
    // Formats above kDepthFormat16 also get stencil, kept in a texture of its own with the same
    // size and sample count. The descriptor can be reused because Metal reads it when a texture is
    // created; changing it later does not affect the depth texture.
    if (depthFormat > kDepthFormat16)
    {
        descriptor->pixelFormat = MTLPixelFormatStencil8;
        surface->secondTexture = m_Device->newTextureWithDescriptor(*descriptor);
    }
    // Only a single-sampled depth texture is offered to shaders through the id, as no resolve
    // texture is made for depth.
    if (texture.IsValid() && surface->texture && surface->samples == 1)
        m_Textures[texture.m_ID].texture = surface->texture;
    return surface;
}

// Deletes the surface and sets the caller's pointer to null. For a back buffer surface it returns
// at once and leaves both the object and the pointer alone.
void GfxDeviceMetal::DestroyRenderSurface(RenderSurfaceBase*& surface)
{
    if (surface == nullptr || surface->backBuffer)
        return;
    RenderSurfaceMetal* metal = static_cast<RenderSurfaceMetal*>(surface);
    // The texture id outlives the surface; its entry must not keep the texture alive.
    if (metal->textureID.IsValid())
        DeleteTexture(metal->textureID);
    // The current targets are plain pointers, so any that name this surface are cleared before the
    // delete; a later pass or read-back would otherwise use freed memory.
    for (RenderSurfaceMetal*& color : m_Targets.color)
        if (color == metal)
            color = nullptr;
    if (m_Targets.depth == metal)
        m_Targets.depth = nullptr;
    delete metal;
    surface = nullptr;
}

void GfxDeviceMetal::SetRenderSurfaceName(RenderSurfaceBase* surface, const char* name)
{
    // Only the main texture is named; the resolve or stencil texture keeps its own label.
    RenderSurfaceMetal* metal = static_cast<RenderSurfaceMetal*>(surface);
    if (metal != nullptr && metal->texture && name != nullptr)
        metal->texture->label = name;
}

void GfxDeviceMetal::ResolveMultisampledColor(RenderSurfaceBase* source, RenderSurfaceBase* destination)
{
    RenderSurfaceMetal* from = static_cast<RenderSurfaceMetal*>(source);
    RenderSurfaceMetal* to = static_cast<RenderSurfaceMetal*>(destination);
    if (from == nullptr || to == nullptr || !from->texture || from->samples < 2)
        return;
    // A multisampled destination receives the result in its resolve texture, since a resolve has
    // to end in a single-sampled one.
    const MTLTextureRef& target = to->samples > 1 ? to->secondTexture : to->texture;
    if (!target)
        return;
    // Metal allows one open encoder per command buffer, so the running pass has to end before the
    // resolve pass can start.
    EndPass();
    if (!m_CommandBuffer)
        BeginFrame();
    // The pass draws nothing. It loads the samples, and ending the encoder performs the store
    // action, which writes the resolved pixels into the target.
    MTLRenderPassDescriptor pass;
    pass.colorAttachments[0].texture = from->texture;
    pass.colorAttachments[0].loadAction = MTLLoadActionLoad;
    pass.colorAttachments[0].storeAction = MTLStoreActionMultisampleResolve;
    pass.colorAttachments[0].resolveTexture = target;
    if (MTLRenderCommandEncoderRef encoder = m_CommandBuffer->renderCommandEncoderWithDescriptor(pass))
        encoder->endEncoding();
}

// ---- Read-back ------------------------------------------------------------------------------

void GfxDeviceMetal::ResetTargetActions()
{
    // Both read-back callers run this before they open or end a pass themselves. Only colour
    // target 0, the one they read, and the depth target are reset.
    for (RenderSurfaceMetal* surface : {m_Targets.color[0], m_Targets.depth})
        if (surface != nullptr)
            surface->loadAction = surface->storeAction = 0;
}

void GfxDeviceMetal::FlushForReadBack()
{
    // Copied by value and put back at the end, so the caller finds the same targets set after the
    // flush.
    const MetalTargets targets = m_Targets;
    EndPass();
    if (m_CommandBuffer)
    {
        MTLCommandBufferRef buffer = TakeCommandBuffer();
        // Only the frame before this one is done when the buffer completes: the
        // rest of this frame still goes into buffers and constants it will read.
        if (m_FrameNumber > 0)
        {
            // In frame 7 this reports frame 6 as completed. Frame 0 has no predecessor, and the
            // unsigned subtraction would wrap, hence the test above.
            const uint32_t previous = m_FrameNumber - 1;
            // The handler has to be added before the commit, as Metal takes none afterwards. It
            // captures the number by value because m_FrameNumber can move on.
            buffer->addCompletedHandler([this, previous](MTLCommandBuffer&) { SetCompletedFrame(previous); });
        }
        buffer->commit();
        // Blocks until the GPU has finished, since getBytes reads only what has already been
        // written. This makes every read-back a full stall.
        buffer->waitUntilCompleted();
        // The rest of the frame is recorded into a fresh buffer, because a committed one takes no
        // more commands.
        m_CommandBuffer = GetCommandQueue()->commandBuffer();
    }
    // The next pass loads what the frame holds so far.
    m_Targets = targets;
    // Back to no open pass. A new encoder starts without any state, so what was set on the old one
    // must be sent again.
    m_PassState = 0;
    InvalidateState();
}

bool GfxDeviceMetal::ReadCurrentTarget(int x, int y, int width, int height, std::vector<float>& rgba)
{
    // Reads a rectangle of colour target 0 as four floats per pixel, bottom row first. False means
    // that nothing was read.
    RenderSurfaceMetal* color = m_Targets.color[0];
    if (color == nullptr || width <= 0 || height <= 0)
        return false;
    ResetTargetActions();
    if (m_PassState == 0)
        EnsurePass();
    FlushForReadBack();
    // A multisampled texture cannot be read by the CPU, so the resolved one is used.
    const MTLTextureRef& texture = color->samples > 1 ? color->secondTexture : color->texture;
    // A rectangle that leaves the target fails as a whole; it is not clipped.
    if (!texture || x < 0 || y < 0 || x + width > texture->width() || y + height > texture->height())
        return false;
    MTLPixelFormatInfo info;
    if (!MTLGetPixelFormatInfo(texture->pixelFormat(), info) || info.compressed)
        return false;
    std::vector<uint8_t> pixels(size_t(width) * height * info.bytesPerBlock);
    // Engine rows run bottom to top; the texture's first row is the top one.
    const int top = texture->height() - (y + height);
    // For a 100-row texture with y 10 and height 20, top is 100 - 30 = 70, so texture rows 70 to
    // 89 are fetched.
    if (!texture->getBytes(pixels.data(), size_t(width) * info.bytesPerBlock, MTLRegionMake2D(x, top, width, height), m_Targets.mipLevel))
        return false;
    rgba.resize(size_t(width) * height * 4);
    // Flips the rows into engine order. With a height of 20, output row 0 comes from fetched row
    // 19, the lowest on screen.
    for (int row = 0; row < height; ++row)
        for (int column = 0; column < width; ++column)
            MTLDecodePixel(texture->pixelFormat(), &pixels[(size_t(height - 1 - row) * width + column) * info.bytesPerBlock],
                           &rgba[(size_t(row) * width + column) * 4]);
    return true;
}

namespace
{
void ToRGBA8(const std::vector<float>& rgba, uint8_t* out)
{
    // Values outside 0..1 are clipped and the rest rounded to the nearest step: 0.5 gives 127.5
    // and becomes 128, 1.7 becomes 255. The output needs one byte per float.
    for (size_t i = 0; i < rgba.size(); ++i)
        out[i] = uint8_t(std::lround(std::min(std::max(rgba[i], 0.0f), 1.0f) * 255.0f));
}
} // namespace

bool GfxDeviceMetal::CaptureScreenshot(int x, int y, int width, int height, uint8_t* rgba)
{
    // The caller's buffer must hold width * height * 4 bytes. It is written only after the read
    // has succeeded, bottom row first.
    std::vector<float> pixels;
    if (rgba == nullptr || !ReadCurrentTarget(x, y, width, height, pixels))
        return false;
    ToRGBA8(pixels, rgba);
    return true;
}

bool GfxDeviceMetal::ReadPixelsToImage(ImageView& image, int x, int y, int width, int height, int destX, int destY)
{
    const uint32_t kind = Orvix::GetPixelLayout(image.format).flags;
    std::vector<float> pixels;
    // The destination rectangle must fit the image completely. The read comes last in the
    // condition, so a bad request is turned down before the costly flush.
    if (kind == 0 || image.data == nullptr || destX < 0 || destY < 0 || destX + width > image.width ||
        destY + height > image.height || !ReadCurrentTarget(x, y, width, height, pixels))
        return false;
    // Half and float images get the target's values as they are; the others
    // go through RGBA8, as a screenshot does.
    std::vector<uint8_t> bytes;
    Orvix::ImageView source(width, height, width * 16, Orvix::kTexFormatRGBAFloat, pixels.data());
    // A red value of 2.5 stays 2.5 in a half or float image, but becomes 255 in an 8-bit one.
    if ((kind & (Orvix::kPixelLayoutHalf | Orvix::kPixelLayoutFloat)) == 0)
    {
        bytes.resize(pixels.size());
        ToRGBA8(pixels, bytes.data());
        // The view only points at the bytes, which is why their vector is declared outside this
        // block: it has to live until the copy below.
        source = Orvix::ImageView(width, height, width * 4, Orvix::kTexFormatRGBA32, bytes.data());
    }
    const Orvix::ImageView destination(image.width, image.height, image.rowBytes, image.format, image.data);
    // The view covers just the target rectangle, so pixels of the image around it are not touched.
    Orvix::CopyImageConverted(Orvix::MakeSubImageView(destination, destX, destY, width, height), source, Orvix::kBlitCopy);
    return true;
}

void GfxDeviceMetal::CopyTargetToSurface(RenderSurfaceBase* color, RenderSurfaceBase*, int x, int y, int width, int height)
{
    RenderSurfaceMetal* destination = static_cast<RenderSurfaceMetal*>(color);
    RenderSurfaceMetal* source = m_Targets.color[0];
    if (destination == nullptr || source == nullptr || width <= 0 || height <= 0)
        return;
    // Holds a reference of its own, which keeps the destination texture alive through the flush.
    const MTLTextureRef target = destination->samples > 1 ? destination->secondTexture : destination->texture;
    if (!target)
        return;
    ResetTargetActions();
    if (m_PassState == 0)
        EnsurePass();
    FlushForReadBack();
    const MTLTextureRef& from = source->samples > 1 ? source->secondTexture : source->texture;
    // The rectangle has to lie inside the source and be no larger than the destination; otherwise
    // nothing is copied.
    if (!from || x < 0 || y < 0 || x + width > from->width() || y + height > from->height() || width > target->width() ||
        height > target->height())
        return;
    MTLPixelFormatInfo fromInfo, toInfo;
    if (!MTLGetPixelFormatInfo(from->pixelFormat(), fromInfo) || !MTLGetPixelFormatInfo(target->pixelFormat(), toInfo) ||
        fromInfo.compressed || toInfo.compressed)
        return;
    // Each pixel goes through RGBA floats, so the copy takes the destination's format.
    const int top = from->height() - (y + height);
    std::vector<uint8_t> in(size_t(width) * height * fromInfo.bytesPerBlock);
    std::vector<uint8_t> out(size_t(width) * height * toInfo.bytesPerBlock);
    // Rows are not flipped here, because both textures store the top row first.
    if (!from->getBytes(in.data(), size_t(width) * fromInfo.bytesPerBlock, MTLRegionMake2D(x, top, width, height), 0))
        return;
    for (size_t i = 0; i < size_t(width) * height; ++i)
    {
        float c[4];
        MTLDecodePixel(from->pixelFormat(), &in[i * fromInfo.bytesPerBlock], c);
        MTLEncodePixel(target->pixelFormat(), c, &out[i * toInfo.bytesPerBlock]);
    }
    // The pixels land in the bottom left corner of the destination, the engine's origin. With a
    // target 256 rows high and a copy of 64, writing starts at row 192.
    target->replaceRegion(MTLRegionMake2D(0, target->height() - height, width, height), 0, 0, out.data(),
                          size_t(width) * toInfo.bytesPerBlock, 0);
}
