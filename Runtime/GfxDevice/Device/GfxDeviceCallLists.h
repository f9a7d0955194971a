#pragma once
// Groups of device calls that the devices override with the same
// declarations, each a list X(result, name, parameters). A device declares a
// whole group with GFX_DEVICE_STATE_OBJECT_CALLS(GFX_DEVICE_OVERRIDE), so a
// call added to a group is declared by every device that takes the group.

#define GFX_DEVICE_OVERRIDE(result, name, parameters) result name parameters override;

// The state objects: made once per description, set by record.
#define GFX_DEVICE_STATE_OBJECT_CALLS(X)                                                                                  \
    X(DeviceBlendState*, CreateBlendState, (const GfxBlendState& state))                                                  \
    X(DeviceDepthState*, CreateDepthState, (const GfxDepthState& state))                                                  \
    X(DeviceStencilState*, CreateStencilState, (const GfxStencilState& state))                                            \
    X(DeviceRasterState*, CreateRasterState, (const GfxRasterState& state))                                               \
    X(void, SetBlendState, (const DeviceBlendState* state, float alphaRef))                                               \
    X(void, SetRasterState, (const DeviceRasterState* state))                                                             \
    X(void, SetDepthState, (const DeviceDepthState* state))                                                               \
    X(void, SetStencilState, (const DeviceStencilState* state, int stencilRef))

// The transform setters and the one derived matrix a device keeps.
#define GFX_DEVICE_TRANSFORM_CALLS(X)                                                                                     \
    X(void, SetWorldMatrix, (const Matrix4x4f& matrix))                                                                   \
    X(void, SetViewMatrix, (const Matrix4x4f& matrix))                                                                    \
    X(void, SetProjectionMatrix, (const Matrix4x4f& matrix))                                                              \
    X(void, GetWorldViewMatrix, (Matrix4x4f & out))

// The fixed-function vertex lights.
#define GFX_DEVICE_VERTEX_LIGHT_CALLS(X)                                                                                  \
    X(void, DisableLights, (int startLight))                                                                              \
    X(void, SetLight, (int light, const GfxVertexLight& data))                                                            \
    X(void, SetAmbient, (const float ambient[4]))

// Index and vertex buffers and the declarations that read them.
#define GFX_DEVICE_BUFFER_CALLS(X)                                                                                        \
    X(IndexBuffer*, CreateIndexBuffer, ())                                                                                \
    X(void, UpdateIndexBuffer, (IndexBuffer * buffer, int usage, int mode, size_t size, const void* data, uint32_t flags)) \
    X(void*, BeginIndexBufferWrite, (IndexBuffer * buffer, size_t offset, size_t size))                                   \
    X(void, EndIndexBufferWrite, (IndexBuffer * buffer, size_t bytesWritten))                                             \
    X(void, DeleteIndexBuffer, (IndexBuffer * buffer))                                                                    \
    X(VertexBuffer*, CreateVertexBuffer, ())                                                                              \
    X(void, UpdateVertexBuffer, (VertexBuffer * buffer, int usage, int mode, size_t size, const void* data, uint32_t flags)) \
    X(void*, BeginVertexBufferWrite, (VertexBuffer * buffer, size_t offset, size_t size))                                 \
    X(void, EndVertexBufferWrite, (VertexBuffer * buffer, size_t bytesWritten))                                           \
    X(void, DeleteVertexBuffer, (VertexBuffer * buffer))                                                                  \
    X(VertexDeclaration*, GetVertexDeclaration, (const ChannelLayout& layout))

// The fixed-function material, colour and fog.
#define GFX_DEVICE_FIXED_FUNCTION_CALLS(X)                                                                                \
    X(void, SetFixedFunctionLighting, (bool on, bool separateSpecular, int colorMaterial))                                \
    X(void, SetMaterial,                                                                                                  \
      (const float ambient[4], const float diffuse[4], const float specular[4], const float emissive[4], float shininess)) \
    X(void, SetColor, (const float color[4]))                                                                             \
    X(void, SetFog, (const GfxFogParams& fog))                                                                            \
    X(void, DisableFog, ())

// The texture uploads, by dimension.
#define GFX_DEVICE_TEXTURE_UPLOAD_CALLS(X)                                                                                \
    X(void, UploadTexture2D,                                                                                              \
      (TextureID texture, TextureDimension dim, const uint8_t* data, size_t dataSize, int width, int height, int format,  \
       int mipCount, uint32_t uploadFlags, int usage, int colorSpace))                                                    \
    X(void, UploadTextureSubData2D,                                                                                       \
      (TextureID texture, const uint8_t* data, size_t dataSize, int mipLevel, int x, int y, int width, int height,        \
       int format, int colorSpace))                                                                                       \
    X(void, UploadTextureCube,                                                                                            \
      (TextureID texture, const uint8_t* data, size_t dataSize, size_t faceDataSize, int size, int format, int mipCount,  \
       uint32_t uploadFlags, int colorSpace))                                                                             \
    X(void, UploadTexture3D,                                                                                              \
      (TextureID texture, const uint8_t* data, size_t dataSize, int width, int height, int depth, int format,             \
       int mipCount, uint32_t uploadFlags))

// The render surfaces: made, destroyed and set as the targets.
#define GFX_DEVICE_RENDER_SURFACE_CALLS(X)                                                                                \
    X(RenderSurfaceBase*, CreateRenderColorSurface,                                                                       \
      (TextureID texture, int width, int height, int samples, int depth, TextureDimension dim, int format,                \
       uint32_t createFlags))                                                                                             \
    X(RenderSurfaceBase*, CreateRenderDepthSurface,                                                                       \
      (TextureID texture, int width, int height, int samples, TextureDimension dim, int depthFormat, uint32_t createFlags)) \
    X(void, DestroyRenderSurface, (RenderSurfaceBase * &surface))                                                         \
    X(void, SetRenderTargets, (const RenderTargetSetup& setup))
