/*
 * Maps engine texture ids to GL names, translates engine formats to GL formats, and moves pixel
 * data into GL textures. An upload binds the texture, picks a format the device takes, decodes or
 * converts the source where needed, gets storage and then sends each face and level. Two
 * process-wide maps hold the state: id to GL name, and id to the shape of the immutable storage
 * made for it; the two must be cleared together. The storage and render surface allocators work on
 * the texture currently bound, so binding has to come first.
 */
#include "Runtime/GfxDeviceGLES/TexturesGLES.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <unordered_map>

#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Services/TextureServices.h"
#include "Runtime/Core/Utilities/Containers/dynamic_array.h"
#include "Runtime/GfxDevice/Device/GpuCapabilities.h"
#include "Runtime/GfxDevice/Formats/TextureFormat.h"
#include "Runtime/GfxDeviceGLES/GLFunctions.h"
#include "Runtime/GfxDeviceGLES/GfxDeviceGLES.h"

namespace
{
std::unordered_map<uint32_t, GLuint>& GetTextureNameMap()
{
    // Allocated once and never deleted, so the map stays usable while other static objects are
    // being destroyed at exit.
    static std::unordered_map<uint32_t, GLuint>* s_Names = new std::unordered_map<uint32_t, GLuint>();
    return *s_Names;
}

// The immutable storage an upload made for a texture id. Its size, format
// and levels are fixed: an upload of another shape (a loaded image, a
// resize, another mip limit) cannot be written into it.
struct UploadedStorage
{
    TextureDimension dimension;
    GLenum internalFormat;
    int width, height, depth, mipCount;

    // Every field takes part, because a difference in any one means the existing storage can't be
    // reused. A 512x512 texture with 10 levels reloaded as 256x256 with 9 differs in three fields
    // and gets a new GL name.
    bool operator==(const UploadedStorage& o) const
    {
        return dimension == o.dimension && internalFormat == o.internalFormat && width == o.width && height == o.height &&
               depth == o.depth && mipCount == o.mipCount;
    }
};

// Has an entry only for ids whose last full upload took the immutable storage path. Textures
// specified with glTexImage are absent, since their levels can be specified again with another
// shape.
std::unordered_map<uint32_t, UploadedStorage>& GetUploadedStorageMap()
{
    static std::unordered_map<uint32_t, UploadedStorage>* s_Storage = new std::unordered_map<uint32_t, UploadedStorage>();
    return *s_Storage;
}

// Covers the values GetTextureInternalFormat returns for the four PVRTC formats, in the linear
// range and in the sRGB range.
bool IsPVRTCInternal(GLenum format)
{
    return (format >= 0x8C00 && format <= 0x8C03) || (format >= 0x8A54 && format <= 0x8A57);
}

bool IsPVRTC2BitInternal(GLenum format)
{
    return format == 0x8C01 || format == 0x8C03 || format == 0x8A54 || format == 0x8A55;
}

bool IsAlphaOrLuminanceAlpha(GLenum format)
{
    return format == GL_ALPHA || format == GL_ALPHA8_EXT || format == GL_LUMINANCE_ALPHA || format == GL_LUMINANCE8_ALPHA8_EXT;
}

// Tells whether a format goes through glTexStorage and sub-image calls or through glTexImage.
// Allocation and upload both ask here and must get the same answer, or a level would be written
// into storage that was never made. Alpha and luminance-alpha qualify only when their sized names
// are in use, because glTexStorage accepts no unsized formats.
bool UsesStoragePath(GLenum internalFormat)
{
    const GpuCapabilitiesGLES& gles = GetGraphicsCaps().gles;
    return gles.hasTexStorage && GL().glTexStorage2D != nullptr &&
           (!IsAlphaOrLuminanceAlpha(internalFormat) || gles.useSizedLuminanceAlpha);
}

// Length of the full mip chain, driven by the largest side and counting the level of size 1.
// 256x64 halves eight times to reach 1 and gives 9; 5 goes 5, 2, 1 and gives 3. Sizes of 1 or less
// give 1.
int MipCountOfSize(int width, int height, int depth)
{
    int size = width > height ? width : height;
    size = size > depth ? size : depth;
    int count = 1;
    while (size > 1)
    {
        size >>= 1;
        ++count;
    }
    return count;
}

// The range tests depend on the PVRTC and DXT codes being contiguous in the enum. Null means the
// format has no warning text, not that it needs no decompression: ETC2 and ASTC formats get null
// here.
const char* DecompressionWarning(int format)
{
    if (format >= Orvix::kTexFormatPVRTC_RGB_2BPP && format <= Orvix::kTexFormatPVRTC_RGBA_4BPP)
        return "WARNING: PVRTC texture format is not supported, decompressing texture\n";
    if (format >= Orvix::kTexFormatDXT1 && format <= Orvix::kTexFormatDXT5)
        return "WARNING: DXT texture format is not supported, decompressing texture\n";
    if (format == Orvix::kTexFormatETC1_RGB)
        return "WARNING: ETC texture format is not supported, decompressing texture\n";
    if (format == Orvix::kTexFormatATC_RGB || format == Orvix::kTexFormatATC_RGBA)
        return "WARNING: ATC texture format is not supported, decompressing texture\n";
    return nullptr;
}

// The glTex calls after this act on whatever texture is bound to the target, so the uploads call
// it before touching storage, and again once a texture has been given a new name.
void BindTextureOnUnitZero(GfxDeviceGLES& device, TextureID texture, TextureDimension dimension)
{
    device.SetTexture(kShaderFragment, 0, 0, texture, dimension, std::numeric_limits<float>::infinity());
}

void ReportSkippedUpload(const char* why, int format)
{
    // snprintf cuts a longer text to fit the buffer and still terminates it.
    char message[160];
    snprintf(message, sizeof(message), "Texture upload skipped: %s (texture format %d)", why, format);
    ErrorString(message);
}

// One level into GL: immutable storage takes sub-image uploads.
void UploadLevel(GLenum target, TextureDimension dimension, bool storage, int level, GLenum internalFormat, int width,
                 int height, int depth, const uint8_t* data, size_t byteSize)
{
    GLFunctions& gl = GL();
    // Compressed levels need their exact byte size and take the internal format itself as the data
    // format. For uncompressed levels `byteSize` is not used, as GL works out the size from the
    // dimensions, format and type.
    if (IsCompressedGLFormat(internalFormat))
    {
        if (storage)
            gl.glCompressedTexSubImage2D(target, level, 0, 0, width, height, internalFormat, static_cast<GLsizei>(byteSize), data);
        else
            gl.glCompressedTexImage2D(target, level, internalFormat, width, height, 0, static_cast<GLsizei>(byteSize), data);
        return;
    }
    GLenum format = 0;
    GLenum type = 0;
    GetUploadFormatAndType(internalFormat, format, type);
    if (dimension == kTexDim3D)
    {
        if (storage)
            gl.glTexSubImage3D(target, level, 0, 0, 0, width, height, depth, format, type, data);
        else if (gl.glTexImage3D != nullptr)
            gl.glTexImage3D(target, level, static_cast<GLint>(GetTexImageInternalArgument(internalFormat)), width, height, depth,
                            0, format, type, data);
        return;
    }
    if (storage)
        gl.glTexSubImage2D(target, level, 0, 0, width, height, format, type, data);
    else
        gl.glTexImage2D(target, level, static_cast<GLint>(GetTexImageInternalArgument(internalFormat)), width, height, 0,
                        format, type, data);
}

// Decodes one level into `out` as w x h RGBA (rows packed); false when the
// decoder does not handle the format.
bool DecompressLevel(int format, int width, int height, const uint8_t* source, dynamic_array<uint8_t>& out)
{
    const int block = Orvix::GetTextureFormatBlockWidth(format);
    // The decoder writes whole blocks, so both sides are rounded up to a multiple of the block
    // size. With 4-pixel blocks, a 5x3 level is decoded into 8x4 pixels, 128 bytes, of which only
    // 5x3 are wanted.
    const int paddedWidth = (width + block - 1) / block * block;
    const int paddedHeight = (height + block - 1) / block * block;
    out.resize_uninitialized(size_t(paddedWidth) * paddedHeight * 4);
    if (!GetTextureServices().DecompressTexture(format, width, height, source, paddedWidth, paddedHeight, out.data()))
        return false;
    // Pack the rows to the level's width.
    for (int row = 1; row < height; ++row)
        memmove(out.data() + size_t(row) * width * 4, out.data() + size_t(row) * paddedWidth * 4, size_t(width) * 4);
    if (format == Orvix::kTexFormatDXT3 || format == Orvix::kTexFormatDXT5)
    {
        // Reverses the four bytes of each pixel for these two formats, so 10 20 30 40 becomes 40
        // 30 20 10 and the byte the decoder put first ends up as alpha in the RGBA upload.
        for (size_t i = 0; i < size_t(width) * height; ++i)
        {
            uint8_t* pixel = out.data() + i * 4;
            const uint8_t a = pixel[0], b = pixel[1];
            pixel[0] = pixel[3];
            pixel[1] = pixel[2];
            pixel[2] = b;
            pixel[3] = a;
        }
    }
    return true;
}

// Converts one 2D image between two engine formats, with row strides derived from the width and no
// padding between rows. The destination must already have room for the whole slice in
// `uploadFormat`.
bool ConvertSlice(int width, int height, int sourceFormat, const uint8_t* source, int uploadFormat, uint8_t* destination)
{
    ImageView from(width, height, static_cast<int>(Orvix::RowBytesOfFormat(width, sourceFormat)), sourceFormat,
                   const_cast<uint8_t*>(source));
    ImageView to(width, height, static_cast<int>(Orvix::RowBytesOfFormat(width, uploadFormat)), uploadFormat, destination);
    return GetTextureServices().ConvertImage(from, to);
}
}

// --- Texture names ------------------------------------------------------------------------------

GLuint GetGLTextureName(TextureID texture)
{
    // An unknown id gives 0, which GL never hands out as a texture name, so callers can use 0 as
    // "none yet".
    std::unordered_map<uint32_t, GLuint>& names = GetTextureNameMap();
    std::unordered_map<uint32_t, GLuint>::const_iterator it = names.find(texture.m_ID);
    return it != names.end() ? it->second : 0;
}

GLuint GetOrCreateGLTextureName(TextureID texture)
{
    GLuint name = GetGLTextureName(texture);
    if (name == 0)
    {
        // This only reserves a name. The texture object gets its type from the first target it is
        // bound to, so a name can't later serve another dimension.
        GL().glGenTextures(1, &name);
        SetGLTextureName(texture, name);
    }
    return name;
}

void SetGLTextureName(TextureID texture, GLuint name)
{
    // Replaces an earlier entry without deleting the GL texture it named; the caller remains
    // responsible for that one.
    GetTextureNameMap()[texture.m_ID] = name;
}

void RemoveGLTextureName(TextureID texture)
{
    // Only the bookkeeping goes; no GL call is made here. The shape has to go along with the name,
    // or a later upload under the same id would be compared with storage its new name doesn't
    // have.
    GetTextureNameMap().erase(texture.m_ID);
    GetUploadedStorageMap().erase(texture.m_ID);
}

// Drops all names and shapes without deleting anything in GL, which suits a context whose objects
// no longer exist. Ids used afterwards get new names on demand.
void ForgetGLTextureNames()
{
    GetTextureNameMap().clear();
    GetUploadedStorageMap().clear();
}

GLenum GetGLTextureTarget(TextureDimension dimension)
{
    switch (dimension)
    {
        case kTexDim2D: return GL_TEXTURE_2D;
        case kTexDim3D: return GL_TEXTURE_3D;
        case kTexDimCUBE: return GL_TEXTURE_CUBE_MAP;
        // 0 is not a valid GL target. UploadTextureGLES turns other dimensions away before it gets
        // here.
        default: return 0;
    }
}

// --- Format tables ------------------------------------------------------------------------------

GLenum GetTextureInternalFormat(int format, bool sRGB)
{
    // Expects a format that has been through UploadFormatOf: ARGB32 and BGR24 have no entry and
    // give 0, the value for "no GL format". The sRGB flag changes the result only for RGB24,
    // RGBA32, DXT and PVRTC, and only where the capability for that group is present.
    const GpuCapabilitiesGLES& gles = GetGraphicsCaps().gles;
    switch (format)
    {
        case Orvix::kTexFormatAlpha8: return gles.useSizedLuminanceAlpha ? GL_ALPHA8_EXT : GL_ALPHA;
        case Orvix::kTexFormatARGB4444:
        case Orvix::kTexFormatRGBA4444: return GL_RGBA4;
        case Orvix::kTexFormatRGB24: return sRGB && gles.hasSRGB ? gles.sRGBFormat : GL_RGB8;
        case Orvix::kTexFormatRGBA32: return sRGB && gles.hasSRGB ? gles.sRGBAlphaFormat : GL_RGBA8;
        case Orvix::kTexFormatARGBFloat:
        case Orvix::kTexFormatRGBAFloat: return GL_RGBA32F;
        case Orvix::kTexFormatRGB565: return GL_RGB565;
        case Orvix::kTexFormatLuminanceAlpha16: return gles.useSizedLuminanceAlpha ? GL_LUMINANCE8_ALPHA8_EXT : GL_LUMINANCE_ALPHA;
        case Orvix::kTexFormatDXT1: return sRGB && gles.hasNVsRGBFormats ? 0x8C4C : 0x83F0;
        case Orvix::kTexFormatDXT3: return sRGB && gles.hasNVsRGBFormats ? 0x8C4E : 0x83F2;
        case Orvix::kTexFormatDXT5: return sRGB && gles.hasNVsRGBFormats ? 0x8C4F : 0x83F3;
        case Orvix::kTexFormatBGRA32: return GL_BGRA8_EXT;
        case Orvix::kTexFormatRHalf: return GL_R16F;
        case Orvix::kTexFormatRGHalf: return GL_RG16F;
        case Orvix::kTexFormatRGBAHalf: return GL_RGBA16F;
        case Orvix::kTexFormatRFloat: return GL_R32F;
        case Orvix::kTexFormatRGFloat: return GL_RG32F;
        case Orvix::kTexFormatPVRTC_RGB_2BPP: return sRGB && gles.hasPVRTCsRGB ? 0x8A54 : 0x8C01;
        case Orvix::kTexFormatPVRTC_RGBA_2BPP: return sRGB && gles.hasPVRTCsRGB ? 0x8A55 : 0x8C03;
        case Orvix::kTexFormatPVRTC_RGB_4BPP: return sRGB && gles.hasPVRTCsRGB ? 0x8A56 : 0x8C00;
        case Orvix::kTexFormatPVRTC_RGBA_4BPP: return sRGB && gles.hasPVRTCsRGB ? 0x8A57 : 0x8C02;
        case Orvix::kTexFormatETC1_RGB: return gles.etc1Format;
        case Orvix::kTexFormatATC_RGB: return 0x8C92;
        case Orvix::kTexFormatATC_RGBA: return 0x87EE;
        default: break;
    }
    if (format >= Orvix::kTexFormatEAC_R11 && format <= Orvix::kTexFormatETC2_RGBA8)
    {
        // Indexed by distance from the first EAC code, so the order must follow the enum. A table
        // is needed because the GL values are not contiguous: the sixth entry is 0x9276, not
        // 0x9275.
        const GLenum formats[7] = {0x9270, 0x9271, 0x9272, 0x9273, 0x9274, 0x9276, 0x9278};
        return formats[format - Orvix::kTexFormatEAC_R11];
    }
    if (format >= Orvix::kTexFormatASTC_4x4_RGB && format <= Orvix::kTexFormatASTC_12x12_RGBA)
    {
        const GLenum formats[6] = {0x93B0, 0x93B2, 0x93B4, 0x93B7, 0x93BB, 0x93BD};
        // The enum lists the six block sizes for RGB and then again for RGBA, and GL has one
        // format for both. A code 8 places after the first gives 8 % 6 = 2 and so 0x93B4, the same
        // as the code at place 2.
        return formats[(format - Orvix::kTexFormatASTC_4x4_RGB) % 6];
    }
    return 0;
}

bool IsCompressedGLFormat(GLenum format)
{
    // Rests on 0 standing for "not compressed". A compressed format added to
    // GetTextureInternalFormat also needs a case in GetTextureFormatOfCompressed; otherwise its
    // data would go to the uncompressed GL calls with no valid format or type.
    return GetTextureFormatOfCompressed(format) != 0;
}

int GetTextureFormatOfCompressed(GLenum format)
{
    // Linear and sRGB variants fold into one engine format, and ASTC values come back as the RGB
    // code even if the texture began as RGBA, since GL doesn't tell them apart.
    switch (format)
    {
        case 0x83F0: case 0x8C4C: return Orvix::kTexFormatDXT1;
        case 0x83F2: case 0x8C4E: return Orvix::kTexFormatDXT3;
        case 0x83F3: case 0x8C4F: return Orvix::kTexFormatDXT5;
        case 0x8C01: case 0x8A54: return Orvix::kTexFormatPVRTC_RGB_2BPP;
        case 0x8C03: case 0x8A55: return Orvix::kTexFormatPVRTC_RGBA_2BPP;
        case 0x8C00: case 0x8A56: return Orvix::kTexFormatPVRTC_RGB_4BPP;
        case 0x8C02: case 0x8A57: return Orvix::kTexFormatPVRTC_RGBA_4BPP;
        case 0x8C92: return Orvix::kTexFormatATC_RGB;
        case 0x87EE: return Orvix::kTexFormatATC_RGBA;
        case 0x8D64: return Orvix::kTexFormatETC1_RGB;
        case 0x9270: return Orvix::kTexFormatEAC_R11;
        case 0x9271: return Orvix::kTexFormatEAC_R11_SIGNED;
        case 0x9272: return Orvix::kTexFormatEAC_RG11;
        case 0x9273: return Orvix::kTexFormatEAC_RG11_SIGNED;
        case 0x9274: return Orvix::kTexFormatETC2_RGB8;
        case 0x9276: return Orvix::kTexFormatETC2_RGB8_A1;
        case 0x9278: return Orvix::kTexFormatETC2_RGBA8;
        case 0x93B0: return Orvix::kTexFormatASTC_4x4_RGB;
        case 0x93B2: return Orvix::kTexFormatASTC_4x4_RGB + 1;
        case 0x93B4: return Orvix::kTexFormatASTC_4x4_RGB + 2;
        case 0x93B7: return Orvix::kTexFormatASTC_4x4_RGB + 3;
        case 0x93BB: return Orvix::kTexFormatASTC_4x4_RGB + 4;
        case 0x93BD: return Orvix::kTexFormatASTC_4x4_RGB + 5;
        default: return 0;
    }
}

void GetUploadFormatAndType(GLenum internalFormat, GLenum& outFormat, GLenum& outType)
{
    // The half float type has a different value in the OpenGL ES 2.0 extension than in core ES
    // 3.0, so the capability's value wins if one is set.
    const GLenum halfFloat = GetGraphicsCaps().gles.halfFloatType != 0 ? GetGraphicsCaps().gles.halfFloatType : GLenum(GL_HALF_FLOAT);
    // Formats without a case, compressed ones included, leave both outputs at 0.
    outFormat = 0;
    outType = 0;
    switch (internalFormat)
    {
        case GL_ALPHA: case GL_ALPHA8_EXT: outFormat = GL_ALPHA; outType = GL_UNSIGNED_BYTE; break;
        case GL_LUMINANCE_ALPHA: case GL_LUMINANCE8_ALPHA8_EXT: outFormat = GL_LUMINANCE_ALPHA; outType = GL_UNSIGNED_BYTE; break;
        case GL_RGB8: outFormat = GL_RGB; outType = GL_UNSIGNED_BYTE; break;
        case GL_RGBA8: outFormat = GL_RGBA; outType = GL_UNSIGNED_BYTE; break;
        // Red sits in the highest four bits of this packed type, which is why UploadFormatOf has
        // ARGB4444 data reordered to RGBA4444 before it is sent.
        case GL_RGBA4: outFormat = GL_RGBA; outType = GL_UNSIGNED_SHORT_4_4_4_4; break;
        case GL_RGB5_A1: outFormat = GL_RGBA; outType = GL_UNSIGNED_SHORT_5_5_5_1; break;
        case GL_RGB10_A2: outFormat = GL_RGBA; outType = GL_UNSIGNED_INT_2_10_10_10_REV; break;
        case GL_RGB565: outFormat = GL_RGB; outType = GL_UNSIGNED_SHORT_5_6_5; break;
        case GL_BGRA8_EXT: outFormat = GL_BGRA_EXT; outType = GL_UNSIGNED_BYTE; break;
        case GL_SRGB_ALPHA_EXT: case GL_SRGB8_ALPHA8: outFormat = GL_RGBA; outType = GL_UNSIGNED_BYTE; break;
        case GL_R8: outFormat = GL_RED; outType = GL_UNSIGNED_BYTE; break;
        case GL_R16F: outFormat = GL_RED; outType = halfFloat; break;
        case GL_RG16F: outFormat = GL_RG; outType = halfFloat; break;
        case GL_R32F: outFormat = GL_RED; outType = GL_FLOAT; break;
        case GL_RG32F: outFormat = GL_RG; outType = GL_FLOAT; break;
        case GL_RGBA16F: outFormat = GL_RGBA; outType = halfFloat; break;
        case GL_RGBA32F: outFormat = GL_RGBA; outType = GL_FLOAT; break;
        case GL_R11F_G11F_B10F: outFormat = GL_RGB; outType = GL_UNSIGNED_INT_10F_11F_11F_REV; break;
        case GL_R32I: outFormat = GL_RED_INTEGER; outType = GL_INT; break;
        case GL_RG32I: outFormat = GL_RG_INTEGER; outType = GL_INT; break;
        case GL_RGBA32I: outFormat = GL_RGBA_INTEGER; outType = GL_INT; break;
        case GL_DEPTH_COMPONENT16: case GL_DEPTH_COMPONENT16_NONLINEAR_NV:
            outFormat = GL_DEPTH_COMPONENT; outType = GL_UNSIGNED_SHORT; break;
        case GL_DEPTH_COMPONENT24: outFormat = GL_DEPTH_COMPONENT; outType = GL_UNSIGNED_BYTE; break;
        case GL_DEPTH24_STENCIL8: case GL_DEPTH_STENCIL: outFormat = GL_DEPTH_STENCIL; outType = GL_UNSIGNED_INT_24_8; break;
        default: break;
    }
}

GLenum GetTexImageInternalArgument(GLenum internalFormat)
{
    const GpuCapabilitiesGLES& gles = GetGraphicsCaps().gles;
    // Without sized formats, glTexImage wants its internal format to equal the data format, so
    // GL_RGBA8 becomes GL_RGBA. BGRA is the special case below: lacking texture storage it is
    // declared as GL_RGBA while the data format stays GL_BGRA_EXT.
    if (gles.useSizedInternalFormats)
        return internalFormat;
    if (internalFormat == GL_BGRA8_EXT && !gles.hasTexStorage)
        return GL_RGBA;
    GLenum format = 0;
    GLenum type = 0;
    GetUploadFormatAndType(internalFormat, format, type);
    return format;
}

// Side length of the smallest mip level that AllocateTextureStorage counts as filled. A full
// 256x256 chain has 9 levels; a result of 4 ends it at the 4x4 level, and 2 ends it at 2x2.
int GetSmallestStoredMipSize(GLenum internalFormat, int dimension)
{
    if (IsPVRTCInternal(internalFormat))
        return IsPVRTC2BitInternal(internalFormat) || dimension != kTexDim2D ? 16 : 8;
    if (IsCompressedGLFormat(internalFormat))
        return 4;
    return 2;
}

GLenum GetRenderTextureInternalFormat(int format)
{
    // 0 means there is no GL format for the code. ARGB32 and ARGB64 share GL_RGBA8, so the engine
    // format can't be recovered from the GL one.
    switch (format)
    {
        case kRTFormatARGB32: return GL_RGBA8;
        case kRTFormatARGBHalf: return GL_RGBA16F;
        case kRTFormatRGB565: return GL_RGB565;
        case kRTFormatARGB4444: return GL_RGBA4;
        case kRTFormatARGB1555: return GL_RGB5_A1;
        case kRTFormatA2R10G10B10: return GL_RGB10_A2;
        case kRTFormatDefaultHDR: return GL_R11F_G11F_B10F;
        case kRTFormatARGB64: return GL_RGBA8;
        case kRTFormatARGBFloat: return GL_RGBA32F;
        case kRTFormatRGFloat: return GL_RG32F;
        case kRTFormatRGHalf: return GL_RG16F;
        case kRTFormatRFloat: return GL_R32F;
        case kRTFormatRHalf: return GL_R16F;
        case kRTFormatR8: return GL_R8;
        case kRTFormatARGBInt: return GL_RGBA32I;
        case kRTFormatRGInt: return GL_RG32I;
        case kRTFormatRInt: return GL_R32I;
        case kRTFormatBGRA32: return GL_BGRA8_EXT;
        default: return 0;
    }
}

int GetRenderTextureFormatOfInternal(GLenum format)
{
    switch (format)
    {
        case GL_RGBA4: return kRTFormatARGB4444;
        case GL_RGB5_A1: return kRTFormatARGB1555;
        case GL_RGB10_A2: return kRTFormatA2R10G10B10;
        case GL_R8: return kRTFormatR8;
        case GL_R16F: return kRTFormatRHalf;
        case GL_R32F: return kRTFormatRFloat;
        case GL_RG16F: return kRTFormatRGHalf;
        case GL_RG32F: return kRTFormatRGFloat;
        case GL_R32I: return kRTFormatRInt;
        case GL_RG32I: return kRTFormatRGInt;
        case GL_RGBA32F: return kRTFormatARGBFloat;
        case GL_RGBA16F: return kRTFormatARGBHalf;
        case GL_RGB565: return kRTFormatRGB565;
        case GL_RGBA32I: return kRTFormatARGBInt;
        case GL_BGRA8_EXT: return kRTFormatBGRA32;
        // GL_RGBA8 is answered here, as is any value without a case, so ARGB32 does not prove that
        // the format was recognised.
        default: return kRTFormatARGB32;
    }
}

// --- Uploads --------------------------------------------------------------------------------------

bool NeedsSoftwareDecompression(int format)
{
    // The range test has to come before the capability array is indexed. A true result also logs
    // the warning for the format, so every call for an unsupported texture prints it again.
    if (!Orvix::IsCompressedTextureFormat(format) || format < 0 || format >= kTextureFormatCodeCount ||
        GetGraphicsCaps().supportsTextureFormat[format])
        return false;
    if (const char* warning = DecompressionWarning(format))
        PrintConsoleLog("%s", warning);
    return true;
}

// Picks the layout the pixels are converted to before upload. Full and partial uploads both use
// it, so a patch arrives in the same layout as the texture it lands in. Float ARGB falls back to 8
// bits per channel on a device without it, which loses range and precision.
int UploadFormatOf(int format)
{
    const GpuCapabilities& caps = GetGraphicsCaps();
    switch (format)
    {
        case Orvix::kTexFormatARGB4444: return Orvix::kTexFormatRGBA4444;
        case Orvix::kTexFormatARGB32: return Orvix::kTexFormatRGBA32;
        case Orvix::kTexFormatBGR24: return Orvix::kTexFormatRGB24;
        case Orvix::kTexFormatARGBFloat: return caps.supportsTextureFormat[Orvix::kTexFormatARGBFloat] ? format : Orvix::kTexFormatRGBA32;
        case Orvix::kTexFormatBGRA32: return caps.supportsTextureFormat[Orvix::kTexFormatBGRA32] ? format : Orvix::kTexFormatRGBA32;
        default: return format;
    }
}

int AllocateTextureStorage(GfxDeviceGLES& device, TextureDimension dimension, GLenum internalFormat, int width, int height,
                           int depth, int mipCount)
{
    (void)device;
    // Nothing is allocated on this path. The caller creates each level itself with glTexImage, so
    // every level counts.
    if (!UsesStoragePath(internalFormat))
        return mipCount;
    GLFunctions& gl = GL();
    const GLenum target = GetGLTextureTarget(dimension);
    GLint immutable = 0;
    gl.glGetTexParameteriv(target, GL_TEXTURE_IMMUTABLE_FORMAT, &immutable);
    // GL rejects a second glTexStorage call on an immutable texture. Existing storage is kept as
    // it is, and the caller is expected to have checked that its shape matches.
    if (immutable != 0)
        return mipCount;
    int levels = 1;
    if (mipCount != 1)
    {
        // Finds how many levels to fill. For 256x256 with 9 levels and a smallest size of 4,
        // `keep` is 3 (4, 2, 1) and 9 - 3 + 1 = 7, so levels 0 to 6 are filled and the last is
        // 4x4. A short chain can go below one, for example 2 - 3 + 1 = 0, and is raised to 1.
        const int smallest = GetSmallestStoredMipSize(internalFormat, dimension);
        const int keep = MipCountOfSize(smallest, smallest, dimension == kTexDim3D ? depth : 1);
        levels = mipCount - keep + 1;
        levels = levels < 1 ? 1 : levels;
    }
    if (dimension == kTexDim3D)
        gl.glTexStorage3D(GL_TEXTURE_3D, mipCount, internalFormat, width, height, depth);
    else
        gl.glTexStorage2D(target, mipCount, internalFormat, width, height);
    // The storage was made with all `mipCount` levels, but the tail past `levels` receives no
    // data. Capping the maximum level keeps sampling away from it.
    if (GetGraphicsCaps().hasMipMaxLevel)
        gl.glTexParameteri(target, GL_TEXTURE_MAX_LEVEL, levels - 1);
    return levels;
}

void UploadTextureGLES(GfxDeviceGLES& device, TextureID texture, TextureDimension dimension, int sourceFormat,
                       const uint8_t* data, size_t dataSize, size_t faceDataSize, int width, int height, int depth,
                       int mipCount, int colorSpace)
{
    if (dimension != kTexDim2D && dimension != kTexDim3D && dimension != kTexDimCUBE)
        return;
    if (width <= 0 || height <= 0 || mipCount <= 0)
        return;
    // Only volumes have depth. Forcing 1 elsewhere keeps the size products and the stored shape
    // independent of what the caller passed.
    if (depth < 1 || dimension != kTexDim3D)
        depth = 1;
    GetOrCreateGLTextureName(texture);
    BindTextureOnUnitZero(device, texture, dimension);
    // Rows are sent without padding. A 3-pixel RGB24 row is 9 bytes, and GL's default alignment of
    // 4 would step 12 and skew the image.
    GL().glPixelStorei(GL_UNPACK_ALIGNMENT, 1);

    const bool decompress = NeedsSoftwareDecompression(sourceFormat);
    const int uploadFormat = decompress ? static_cast<int>(Orvix::kTexFormatRGBA32) : UploadFormatOf(sourceFormat);
    const bool sRGB = colorSpace == 1 || colorSpace == 2;
    const GLenum internalFormat = GetTextureInternalFormat(uploadFormat, sRGB);
    if (internalFormat == 0)
    {
        ReportSkippedUpload("the device has no format for it", sourceFormat);
        return;
    }
    // Shared by all levels. The check below leaves face 0, level 0 decoded in it, and the loop
    // uses that result, so nothing may write to it in between.
    dynamic_array<uint8_t> scratch(kMemTempAlloc);
    // Only formats the software decoder handles are decompressed; nothing is
    // uploaded from memory the decoder did not fill. Data too short for the
    // first level is left to the level loop, which reports it unread.
    const bool firstLevelFits = data != nullptr && uint64_t(Orvix::GetTextureByteSize(width, height, sourceFormat)) * uint64_t(depth) <= dataSize;
    // Runs before any existing storage is replaced, so a format the decoder refuses leaves the
    // earlier contents alone. Null data is refused too, as there would be nothing to decode.
    if (decompress && (data == nullptr || (firstLevelFits && !DecompressLevel(sourceFormat, width, height, data, scratch))))
    {
        ReportSkippedUpload("the software decoder does not handle it", sourceFormat);
        return;
    }
    const bool storage = UsesStoragePath(internalFormat);
    const UploadedStorage shape{dimension, internalFormat, width, height, depth, mipCount};
    std::unordered_map<uint32_t, UploadedStorage>& uploaded = GetUploadedStorageMap();
    std::unordered_map<uint32_t, UploadedStorage>::const_iterator made = uploaded.find(texture.m_ID);
    // Immutable storage can't be reshaped, nor can glTexImage be used on it, so either case needs
    // a fresh GL name. `made` must not be read after this block, because removing a texture's name
    // erases the entry it points to.
    if (made != uploaded.end() && (!storage || !(made->second == shape)))
    {
        // The caller sets the sampling of the new name, as after every upload.
        device.DeleteTexture(texture);
        GetOrCreateGLTextureName(texture);
        BindTextureOnUnitZero(device, texture, dimension);
    }
    // May be fewer than `mipCount`, in which case the smallest levels in the data are skipped.
    const int levels = AllocateTextureStorage(device, dimension, internalFormat, width, height, depth, mipCount);
    if (storage)
        uploaded[texture.m_ID] = shape;
    const int faces = dimension == kTexDimCUBE ? 6 : 1;
    for (int face = 0; face < faces; ++face)
    {
        // The six cube face targets are consecutive values in GL, in the order +X, -X, +Y, -Y, +Z,
        // -Z, and the data must hold the faces in that order.
        const GLenum target = dimension == kTexDimCUBE ? GLenum(GL_TEXTURE_CUBE_MAP_POSITIVE_X + face) : GetGLTextureTarget(dimension);
        // Each face starts from its own multiple of `faceDataSize` rather than where the last one
        // stopped, so skipped tail levels don't shift the faces after it.
        size_t offset = size_t(face) * faceDataSize;
        for (int level = 0; level < levels; ++level)
        {
            // Each side halves separately and stops at 1: an 8x2 texture goes 8x2, 4x1, 2x1, 1x1.
            // The shift binds tighter than the comparison, so the test is on the shifted size.
            const int w = width >> level > 0 ? width >> level : 1;
            const int h = height >> level > 0 ? height >> level : 1;
            const int d = depth >> level > 0 ? depth >> level : 1;
            const size_t levelSize = Orvix::GetTextureByteSize(w, h, sourceFormat) * d;
            if (data == nullptr || offset + levelSize > dataSize)
            {
                if (data != nullptr)
                    ReportSkippedUpload("the data ends before the level", sourceFormat);
                else
                    UploadLevel(target, dimension, storage, level, internalFormat, w, h, d, nullptr,
                                Orvix::GetTextureByteSize(w, h, uploadFormat) * d);
                // The offset moves on even though the level was not read, so a smaller level
                // further on can't be filled from the wrong bytes.
                offset += levelSize;
                continue;
            }
            const uint8_t* levelData = data + offset;
            if (decompress)
            {
                // Face 0, level 0 is not decoded twice. It gets here only if its data fits, which
                // is the same condition under which the earlier check decoded it.
                if (!(face == 0 && level == 0) && !DecompressLevel(sourceFormat, w, h, levelData, scratch))
                {
                    ReportSkippedUpload("the software decoder does not handle it", sourceFormat);
                    return;
                }
                UploadLevel(target, dimension, storage, level, internalFormat, w, h, d, scratch.data(), size_t(w) * h * 4);
            }
            else if (uploadFormat != sourceFormat)
            {
                scratch.resize_uninitialized(Orvix::GetTextureByteSize(w, h, uploadFormat) * d);
                // The converter works on 2D images, so a volume goes slice by slice, with separate
                // strides as the two formats can differ in size. A 4x4 slice of float ARGB reduced
                // to RGBA32 steps 256 bytes in and 64 out.
                const size_t sliceIn = Orvix::GetTextureByteSize(w, h, sourceFormat);
                const size_t sliceOut = Orvix::GetTextureByteSize(w, h, uploadFormat);
                bool converted = true;
                for (int slice = 0; slice < d && converted; ++slice)
                    converted = ConvertSlice(w, h, sourceFormat, levelData + slice * sliceIn, uploadFormat, scratch.data() + slice * sliceOut);
                if (!converted)
                {
                    ReportSkippedUpload("the image converter does not handle it", sourceFormat);
                    // Gives up the whole upload; levels already sent stay in the texture.
                    return;
                }
                UploadLevel(target, dimension, storage, level, internalFormat, w, h, d, scratch.data(), sliceOut * d);
            }
            else
                UploadLevel(target, dimension, storage, level, internalFormat, w, h, d, levelData, levelSize);
            offset += levelSize;
        }
    }
}

void UploadTextureSubRectGLES(GfxDeviceGLES& device, TextureID texture, int sourceFormat, int level, int x, int y,
                              int width, int height, const uint8_t* data, size_t dataSize, int colorSpace)
{
    // Bad sizes and short data return without a report, unlike a full upload. Comparing in 64 bits
    // keeps the size from being narrowed first.
    if (data == nullptr || width <= 0 || height <= 0 || uint64_t(Orvix::GetTextureByteSize(width, height, sourceFormat)) > dataSize)
        return;
    GetOrCreateGLTextureName(texture);
    // Only sub-image calls follow, so the 2D texture must already have this level, and the
    // rectangle must lie inside it.
    BindTextureOnUnitZero(device, texture, kTexDim2D);
    GLFunctions& gl = GL();
    gl.glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    const int uploadFormat = UploadFormatOf(sourceFormat);
    // For compressed data GL requires this to match the format the texture was created with, so
    // `colorSpace` has to be the one given to the full upload.
    const GLenum internalFormat = GetTextureInternalFormat(uploadFormat, colorSpace == 1 || colorSpace == 2);
    dynamic_array<uint8_t> converted(kMemTempAlloc);
    // Points at the caller's bytes unless a conversion is needed; `converted` must then outlive
    // the GL call, which is why it is declared outside the branch.
    const uint8_t* pixels = data;
    if (uploadFormat != sourceFormat)
    {
        converted.resize_uninitialized(Orvix::GetTextureByteSize(width, height, uploadFormat));
        if (!ConvertSlice(width, height, sourceFormat, data, uploadFormat, converted.data()))
        {
            ReportSkippedUpload("the image converter does not handle it", sourceFormat);
            return;
        }
        pixels = converted.data();
    }
    if (IsCompressedGLFormat(internalFormat))
    {
        // GL wants `x` and `y` on block boundaries here, and a size in whole blocks unless the
        // rectangle reaches the edge of the level.
        gl.glCompressedTexSubImage2D(GL_TEXTURE_2D, level, x, y, width, height, internalFormat,
                                     static_cast<GLsizei>(Orvix::GetTextureByteSize(width, height, uploadFormat)), pixels);
        return;
    }
    GLenum format = 0;
    GLenum type = 0;
    GetUploadFormatAndType(internalFormat, format, type);
    gl.glTexSubImage2D(GL_TEXTURE_2D, level, x, y, width, height, format, type, pixels);
}

void AllocateRenderSurfaceTexture(GfxDeviceGLES& device, TextureDimension dimension, GLenum internalFormat, int width,
                                  int height, bool mipmapped)
{
    // The target texture must already be bound. Depth counts as 1, so 1024x512 with mipmaps gets
    // 11 levels.
    const int mipCount = mipmapped ? MipCountOfSize(width, height, 1) : 1;
    AllocateTextureStorage(device, dimension, internalFormat, width, height, 1, mipCount);
    GLFunctions& gl = GL();
    // Where storage isn't used, AllocateTextureStorage has made nothing, so level 0 is defined
    // here with a null pointer: memory without contents, ready to be rendered into. A cube map
    // needs all six faces at one size to be complete.
    if (!UsesStoragePath(internalFormat))
    {
        GLenum format = 0;
        GLenum type = 0;
        GetUploadFormatAndType(internalFormat, format, type);
        const GLint argument = static_cast<GLint>(GetTexImageInternalArgument(internalFormat));
        if (dimension == kTexDimCUBE)
        {
            for (int face = 0; face < 6; ++face)
                gl.glTexImage2D(GL_TEXTURE_CUBE_MAP_POSITIVE_X + face, 0, argument, width, height, 0, format, type, nullptr);
        }
        else
            gl.glTexImage2D(GL_TEXTURE_2D, 0, argument, width, height, 0, format, type, nullptr);
    }
    // On the glTexImage path this is what creates the levels above 0, so it has to come after
    // level 0 is defined. The contents are meaningless until something is rendered and the mipmaps
    // are generated again.
    if (mipmapped)
        gl.glGenerateMipmap(GetGLTextureTarget(dimension));
}
