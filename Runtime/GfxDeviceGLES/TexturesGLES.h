#pragma once
#include <cstddef>
#include <cstdint>
#include "Runtime/GfxDevice/Device/GfxDeviceTypes.h"
#include "Runtime/GfxDeviceGLES/IncludesGLES.h"

class GfxDeviceGLES;

// Texture names, formats and uploads of the OpenGL ES device.

// The device's texture map: engine texture id -> GL texture name.
GLuint GetGLTextureName(TextureID texture);
// The name, generated and entered in the map when the id has none.
GLuint GetOrCreateGLTextureName(TextureID texture);
void SetGLTextureName(TextureID texture, GLuint name);
void RemoveGLTextureName(TextureID texture);
// Forgets every name without deleting it (lost context).
void ForgetGLTextureNames();

// GL_TEXTURE_2D, GL_TEXTURE_3D or GL_TEXTURE_CUBE_MAP; 0 for other dimensions.
GLenum GetGLTextureTarget(TextureDimension dimension);

// --- Format tables ------------------------------------------------------------------------
// The GL internal format of an engine texture format (0 for none).
GLenum GetTextureInternalFormat(int textureFormat, bool sRGB);
bool IsCompressedGLFormat(GLenum internalFormat);
// The texture format a compressed internal format stands for (sRGB forms
// stand for their plain format); 0 when it is none.
int GetTextureFormatOfCompressed(GLenum internalFormat);
// The format and type for glTexImage and glReadPixels (0, 0 for none).
void GetUploadFormatAndType(GLenum internalFormat, GLenum& outFormat, GLenum& outType);
// The internal-format argument of glTexImage2D/3D.
GLenum GetTexImageInternalArgument(GLenum internalFormat);
// The smallest side a stored mip level of the format keeps.
int GetSmallestStoredMipSize(GLenum internalFormat, int dimension);
// Render-texture format -> internal format and back.
GLenum GetRenderTextureInternalFormat(int renderTextureFormat);
int GetRenderTextureFormatOfInternal(GLenum internalFormat);

// --- Uploads ----------------------------------------------------------------------------------
// Compressed formats the device lacks are decoded in software (with a
// warning for some); only formats the decoder handles are uploaded that way.
bool NeedsSoftwareDecompression(int textureFormat);
// The format an upload of the format is made in.
int UploadFormatOf(int textureFormat);
// Levels to upload; allocates immutable storage when the device has it.
int AllocateTextureStorage(GfxDeviceGLES& device, TextureDimension dimension, GLenum internalFormat, int width, int height,
                           int depth, int mipCount);
// Uploads every face and level (dimension 2, 3 or 4; others do nothing).
// Levels that would read past `dataSize` are not uploaded (reported).
void UploadTextureGLES(GfxDeviceGLES& device, TextureID texture, TextureDimension dimension, int sourceFormat,
                       const uint8_t* data, size_t dataSize, size_t faceDataSize, int width, int height, int depth,
                       int mipCount, int colorSpace);
void UploadTextureSubRectGLES(GfxDeviceGLES& device, TextureID texture, int sourceFormat, int level, int x, int y,
                              int width, int height, const uint8_t* data, size_t dataSize, int colorSpace);
// The storage of a render surface's texture (bound on unit 0).
void AllocateRenderSurfaceTexture(GfxDeviceGLES& device, TextureDimension dimension, GLenum internalFormat, int width,
                                  int height, bool mipmapped);
