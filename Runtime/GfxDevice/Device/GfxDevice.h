#pragma once
#include <cstddef>
#include <cstdint>
#include "Runtime/Core/Jobs/JobTypes.h"
#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/Core/Math/Vector4.h"
#include "Runtime/Core/Utilities/Containers/dynamic_array.h"
#include "Runtime/GfxDevice/Device/GfxDeviceStats.h"
#include "Runtime/GfxDevice/Device/GfxDeviceTypes.h"
#include "Runtime/GfxDevice/Device/RecordedValues.h"
#include "Runtime/GfxDevice/Shaders/BuiltinShaderParams.h"

class DynamicVBO;
class GpuProgram;
class GpuParameterSet;
class MaterialPropertyBlock;
class Object;
class ThreadSharedObject;
class TextureCombiners;
struct CreateGpuProgramOutput;
struct GpuTextureBinding;
struct ImageView;
struct TextureCombinerDesc;
namespace Glintor { class PropertySheet; }
class ImmediateModeState;

// A skinning job record: which job, where it finds its destination pointer,
// and the range of the vertex buffer it writes.
struct SkinningJobRecord
{
    uint32_t jobIndex;          // low 24 bits used
    void** destinationAddress;  // the device stores the mapped pointer (or null) here
    VertexBuffer* buffer;
    uint32_t writeOffset;
    uint32_t writeSize;
};

// Where a batched mesh's vertices come from: up to four streams and the
// layout of its channels in them.
struct BatchVertexSource
{
    const uint8_t* streams[4];
    uint32_t strides[4];
    ChannelLayout layout;
};

// Tile size answered by CreateSparseTexture.
struct SparseTextureTileSize
{
    int width;
    int height;
};

// Statistics of the current frame handed to the platform when it presents.
struct GfxPresentRecord;

// Whether passes set their own stencil state (true) or only hand their
// reference to the device (false, while a render loop owns the stencil).
bool GetPassStencilFromPass();
void SetPassStencilFromPass(bool fromPass);

// The one abstract graphics device through which the engine reaches the
// GPU. Operations keep the declaration order every device and the threaded
// client share; "abstract" ones have no body here, the rest give the default
// the devices rely on (Runtime/GfxDevice/*.cpp).
class GfxDevice
{
public:
    GfxDevice();
    virtual ~GfxDevice();

    // --- Lifetime and whole-device state ------------------------------------------------
    // Forgets cached state; devices then reset their own caches.
    virtual void InvalidateState();
    virtual void PreparePluginEvent();
    virtual void FinishPluginEvent();
    virtual void SetMaxQueuedFrames(int frames) { m_MaxQueuedFrames = frames; }
    virtual void Clear(uint32_t clearFlags, const float color[4], float depth, int stencil) = 0;
    virtual void SetInvertProjection(bool invert);
    virtual DeviceBlendState* CreateBlendState(const GfxBlendState& state) = 0;
    virtual DeviceDepthState* CreateDepthState(const GfxDepthState& state) = 0;
    virtual DeviceStencilState* CreateStencilState(const GfxStencilState& state) = 0;
    virtual DeviceRasterState* CreateRasterState(const GfxRasterState& state) = 0;
    virtual void RecordBlendState(const DeviceBlendState* state, const RecordedFloat& alphaRef,
                                  const Glintor::PropertySheet* sheet, const void* context);
    virtual void SetBlendState(const DeviceBlendState* state, float alphaRef) = 0;
    virtual void SetRasterState(const DeviceRasterState* state) = 0;
    virtual void SetDepthState(const DeviceDepthState* state) = 0;
    virtual void SetStencilState(const DeviceStencilState* state, int stencilRef) = 0;
    // While a render loop owns the stencil, a pass hands only its reference here.
    virtual void SetStencilRefOnly(int stencilRef) { m_PassStencilRef = stencilRef; }
    virtual void SetAuxStateValue(int value) { m_AuxStateValue = value; }
    virtual void SetSRGBWrite(bool enable) = 0;
    virtual bool GetSRGBWrite() = 0;
    virtual void SetInvertCulling(bool invert) = 0;
    virtual void SetForcedCullMode(int cullMode) = 0;
    virtual void SetWireframe(bool wire) = 0;
    virtual bool GetWireframe() const = 0;

    // --- Transforms and built-in values -------------------------------------------------------
    virtual void SetWorldMatrixAndWinding(const Matrix4x4f& matrix, int transformType);
    virtual void SetWorldMatrix(const Matrix4x4f& matrix) = 0;
    virtual void SetViewMatrix(const Matrix4x4f& matrix) = 0;
    virtual void SetProjectionMatrix(const Matrix4x4f& matrix) = 0;
    virtual void GetWorldViewMatrix(Matrix4x4f& out) = 0;
    virtual void GetWorldMatrix(Matrix4x4f& out) const = 0;
    virtual void GetViewMatrix(Matrix4x4f& out) const = 0;
    virtual void GetProjectionMatrix(Matrix4x4f& out) const = 0;
    virtual void GetDeviceProjectionMatrix(Matrix4x4f& out) const = 0;
    virtual void SetLODFade(float fade);
    virtual void SetLightmapScaleOffset(const Vector4f& scaleOffset);
    virtual void SetMirroredWinding(bool mirrored) = 0;

    // --- Fixed-function state ---------------------------------------------------------------
    virtual void SetFixedFunctionLighting(bool /*on*/, bool /*separateSpecular*/, int /*colorMaterial*/) {}
    // ambient, diffuse, specular, emission, then the shininess.
    virtual void RecordMaterial(const RecordedVector colors[4], const RecordedFloat& shininess,
                                const Glintor::PropertySheet* sheet, const void* context);
    // ambient, diffuse, specular, emission (four floats each), shininess.
    virtual void SetMaterial(const float /*ambient*/[4], const float /*diffuse*/[4], const float /*specular*/[4],
                             const float /*emissive*/[4], float /*shininess*/) {}
    virtual void RecordColor(const RecordedVector& color, const Glintor::PropertySheet* sheet, const void* context);
    virtual void SetColor(const float /*color*/[4]) {}
    // values: start, end, density.
    virtual void RecordFog(int fogMode, const RecordedVector& color, const RecordedFloat values[3],
                           const Glintor::PropertySheet* sheet, const void* context);
    virtual void SetFog(const GfxFogParams& /*fog*/) {}
    virtual void DisableFog() {}

    // --- Viewport and scissor -----------------------------------------------------------------
    virtual void SetViewport(const RectInt& rect) = 0;
    virtual RectInt GetViewport() const = 0;
    virtual void SetScissorRect(const RectInt& rect) = 0;
    virtual void DisableScissor() = 0;
    virtual bool IsScissorEnabled() const = 0;
    virtual RectInt GetScissorRect() const = 0;

    // --- Programs, parameters and textures ----------------------------------------------------
    virtual TextureCombiners* CreateTextureCombiners(int count, const TextureCombinerDesc* descs,
                                                      const Glintor::PropertySheet* sheet, int flags) = 0;
    virtual void DeleteTextureCombiners(TextureCombiners*& combiners) = 0;
    virtual void SetTextureCombiners(TextureCombiners* /*combiners*/, const Glintor::PropertySheet* /*sheet*/,
                                     const void* /*context*/) {}
    virtual void SetTexture(ShaderType shaderType, int unit, int samplerUnit, TextureID texture,
                            TextureDimension dim, float bias) = 0;
    virtual void SetTextureParams(TextureID texture, TextureDimension dim, int filter, int wrap, int anisoLevel,
                                  bool hasMipMap, int colorSpace) = 0;
    virtual void SetShaderProperties(const MaterialPropertyBlock& properties) = 0;
    virtual GpuProgram* CreateGpuProgram(const char* text, CreateGpuProgramOutput& output);
    virtual void SetShadersMainThread(GpuProgram* const programs[kShaderTypeCount], const Glintor::PropertySheet* sheet,
                                      const void* context) = 0;
    virtual bool IsShaderActive(ShaderType type) const = 0;
    virtual void DestroyGpuProgramParameters(GpuParameterSet* params) = 0;
    virtual void DestroyGpuProgram(GpuProgram* program);
    // Empties the device's cache of linked program binaries (when it keeps one).
    virtual void ClearShaderProgramCache() {}
    virtual void RegisterConstantBuffer(int /*name*/, int /*size*/) {}
    virtual void DisableLights(int startLight) = 0;
    virtual void SetLight(int light, const GfxVertexLight& data) = 0;
    virtual void SetAmbient(const float ambient[4]) = 0;

    // --- Buffers, vertex declarations and drawing ----------------------------------------------
    virtual IndexBuffer* CreateIndexBuffer() { return nullptr; }
    virtual void UpdateIndexBuffer(IndexBuffer* /*buffer*/, int /*usage*/, int /*mode*/, size_t /*size*/,
                                   const void* /*data*/, uint32_t /*flags*/) {}
    virtual void* BeginIndexBufferWrite(IndexBuffer* /*buffer*/, size_t /*offset*/, size_t /*size*/) { return nullptr; }
    virtual void EndIndexBufferWrite(IndexBuffer* /*buffer*/, size_t /*bytesWritten*/) {}
    virtual void DeleteIndexBuffer(IndexBuffer* /*buffer*/) {}
    virtual VertexBuffer* CreateVertexBuffer() { return nullptr; }
    virtual void UpdateVertexBuffer(VertexBuffer* /*buffer*/, int /*usage*/, int /*mode*/, size_t /*size*/,
                                    const void* /*data*/, uint32_t /*flags*/) {}
    virtual void* BeginVertexBufferWrite(VertexBuffer* /*buffer*/, size_t /*offset*/, size_t /*size*/) { return nullptr; }
    virtual void EndVertexBufferWrite(VertexBuffer* /*buffer*/, size_t /*bytesWritten*/) {}
    virtual void DeleteVertexBuffer(VertexBuffer* /*buffer*/) {}
    virtual VertexDeclaration* GetVertexDeclaration(const ChannelLayout& /*layout*/) { return nullptr; }
    virtual void DrawBuffers(IndexBuffer* /*indexBuffer*/, const VertexStreamSource* /*streams*/, int /*streamCount*/,
                             const DrawBuffersRange* /*ranges*/, int /*rangeCount*/, VertexDeclaration* /*declaration*/,
                             const VertexInputBindings& /*bindings*/) {}
    // Always triangles; `unused` is ignored.
    virtual void DrawCustomIndexed(const uint16_t* indices, uint32_t indexCount, int unused,
                                   const VertexStreamSource* streams, int streamCount, uint32_t firstVertex,
                                   uint32_t vertexCount, VertexDeclaration* declaration, const VertexInputBindings& bindings);
    virtual void ScheduleSkinningJobs(JobFunc* function, SkinningJobRecord* jobs, int count);
    virtual void WaitSkinningJob(uint32_t fence);
    virtual void WaitAllSkinningJobs();

    // --- Dynamic batching and statistics hooks -------------------------------------------------
    virtual void AddBatchStats(int primitives, int vertices, int ranges) { m_Stats.AddBatchStats(primitives, vertices, ranges); }
    virtual void BeginDynamicBatching(const VertexInputBindings& bindings, uint32_t channelMask, uint32_t stride,
                                      VertexDeclaration* declaration, uint32_t vertexCount, uint32_t indexCount,
                                      int topology);
    // flags: bit 0 a colour channel was added and takes the default colour;
    // bit 1 normals are transformed with the node's transform.
    virtual void DynamicBatchMesh(const Matrix4x4f& matrix, const BatchVertexSource& source, uint32_t firstVertex,
                                  uint32_t vertexCount, const uint16_t* indices, uint32_t indexCount, int flags);
    virtual void EndDynamicBatching(int transformType);
    // Billboards come from the billboard generator of the meshes code: it
    // writes vertices and rebased indices of up to `count` items. items is an
    // array of itemCount pointers and templates one of count 32-bit words; a
    // threaded device copies both arrays (not what the pointers point at).
    typedef int (*BillboardWriter)(void* vertices, uint16_t* indices, uint32_t vertexBase, const void* items, int itemCount,
                                   const void* templates, int count, uint32_t& outVertices, uint32_t& outIndices);
    virtual void DynamicBatchBillboards(const void* items, int itemCount, const void* templates, int count,
                                        BillboardWriter writer);
    // Sprite vertices are 20-byte records (position, one texture coordinate).
    virtual void DynamicBatchSprite(const Matrix4x4f& matrix, const void* vertices, uint32_t vertexCount,
                                    const uint16_t* indices, uint32_t indexCount, uint32_t color);
    virtual void AddDrawCallStats(int primitives, int vertices, int objects) { m_Stats.AddDrawCallStats(primitives, vertices, objects); }
    virtual void AddImmediateDrawStats() { m_Stats.AddImmediateDrawStats(); }
    // One material pass set up this frame.
    void CountPassSetup() { m_Stats.AddPassSetup(); }

    // --- Skinning and shared data ------------------------------------------------------------
    virtual void ReleaseSharedMeshData(ThreadSharedObject* data);
    virtual void ReleaseSharedTextureData(ThreadSharedObject* data);
    virtual GPUSkinPoseBuffer* CreateGPUSkinPoseBuffer() { return nullptr; }
    virtual void DeleteGPUSkinPoseBuffer(GPUSkinPoseBuffer* /*buffer*/) {}
    virtual void UpdateSkinPoseBuffer(GPUSkinPoseBuffer* /*buffer*/, const Matrix4x4f* /*bones*/, int /*boneCount*/) {}
    // The source stream, the bone-info stream (indices and weights), the pose,
    // the destination; channel mask bits 0 position, 1 normal, 7 tangent. Jobs
    // may wait until a call with `runNow`.
    virtual void RunGpuSkinning(const VertexStreamSource& /*source*/, VertexBuffer* /*boneInfo*/, GPUSkinPoseBuffer* /*pose*/,
                                VertexBuffer* /*destination*/, int /*vertexCount*/, int /*bonesPerVertex*/,
                                uint32_t /*channelMask*/, bool /*runNow*/) {}

    // --- Render surfaces and targets ---------------------------------------------------------
    virtual RenderSurfaceBase* CreateRenderColorSurface(TextureID texture, int width, int height, int samples, int depth,
                                                        TextureDimension dim, int format, uint32_t createFlags) = 0;
    virtual RenderSurfaceBase* CreateRenderDepthSurface(TextureID texture, int width, int height, int samples,
                                                        TextureDimension dim, int depthFormat, uint32_t createFlags) = 0;
    virtual void DestroyRenderSurface(RenderSurfaceBase*& surface) = 0;
    virtual void SetRenderTargets(const RenderTargetSetup& setup) = 0;
    virtual void ResolveMultisampledColor(RenderSurfaceBase* source, RenderSurfaceBase* destination) = 0;
    virtual void DiscardContents(RenderSurfaceBase* surface) = 0;
    virtual void NoteActiveSurfaces() {}
    virtual void NoteRenderSurface(RenderSurfaceBase* /*surface*/) {}
    virtual void CopyDepthToTexture(RenderSurfaceBase* /*color*/, RenderSurfaceBase* /*depth*/) {}
    virtual RenderSurfaceBase* GetActiveRenderColorSurface(int index) const = 0;
    virtual RenderSurfaceBase* GetActiveRenderDepthSurface() const = 0;
    virtual int GetActiveRenderTargetCount() const = 0;
    // The cube face the active targets were set with; -1 when the device keeps none.
    virtual int GetActiveCubemapFace() const { return -1; }
    virtual RenderSurfaceBase* GetBackBufferColorSurface() const { return m_BackBufferColor; }
    virtual RenderSurfaceBase* GetBackBufferDepthSurface() const { return m_BackBufferDepth; }
    virtual void SetBackBufferColorSurface(RenderSurfaceBase* surface) { m_BackBufferColor = surface; }
    virtual void SetBackBufferDepthSurface(RenderSurfaceBase* surface) { m_BackBufferDepth = surface; }
    virtual bool IsTextureSizeSupported(int width, int height) const;
    virtual void SetSurfaceFlags(RenderSurfaceBase* /*surface*/, uint32_t /*flags*/, uint32_t /*keepFlags*/) {}
    virtual TextureID CreateTextureID();
    virtual void FreeTextureID(TextureID /*texture*/) {}
    virtual void RegisterNativeTexture(TextureID texture, intptr_t nativeTexture);
    virtual void UnregisterNativeTexture(TextureID texture);
    virtual void UploadTexture2D(TextureID texture, TextureDimension dim, const uint8_t* data, size_t dataSize, int width,
                                 int height, int format, int mipCount, uint32_t uploadFlags, int usage, int colorSpace) = 0;
    virtual void UploadTextureSubData2D(TextureID texture, const uint8_t* data, size_t dataSize, int mipLevel, int x, int y,
                                        int width, int height, int format, int colorSpace) = 0;
    virtual void UploadTextureCube(TextureID texture, const uint8_t* data, size_t dataSize, size_t faceDataSize, int size,
                                   int format, int mipCount, uint32_t uploadFlags, int colorSpace) = 0;
    virtual void UploadTexture3D(TextureID texture, const uint8_t* data, size_t dataSize, int width, int height, int depth,
                                 int format, int mipCount, uint32_t uploadFlags) = 0;
    virtual void DeleteTexture(TextureID texture) = 0;
    virtual SparseTextureTileSize CreateSparseTexture(TextureID texture, int width, int height, int format, int mipCount,
                                                      int colorSpace);
    virtual void UploadSparseTextureTile(TextureID /*texture*/, int /*tileX*/, int /*tileY*/, int /*mip*/,
                                         const uint8_t* /*data*/, size_t /*dataSize*/, int /*rowPitch*/) {}

    // --- Frames, presentation, threads and displays ---------------------------------------------
    virtual bool HasExternalPresent() const = 0;
    virtual void BeginFrame() = 0;
    virtual void EndFrame() = 0;
    virtual void PresentFrame() = 0;
    virtual void PresentWithRecord(const GfxPresentRecord* /*record*/) { PresentFrame(); }
    virtual bool CanRender() const = 0;
    [[nodiscard]] virtual bool RecoverLostDevice() { return true; }
    virtual void DropDynamicResources() {}
    virtual void FinishRendering() = 0;
    virtual void PlaceCpuFence() {}
    virtual uint32_t NextCpuFenceId() { return 0; }
    virtual void WaitForCpuFence(uint32_t /*fence*/) {}
    virtual void TakeContextOwnership() {}
    virtual void GiveUpContextOwnership() {}

    // --- Immediate mode ----------------------------------------------------------------------
    virtual void ImmediateShape(float x, float y, float z, float scale, int kind);
    virtual void ImmediateVertex(float x, float y, float z);
    virtual void ImmediateNormal(float x, float y, float z);
    virtual void ImmediateColor(float r, float g, float b, float a);
    virtual void ImmediateTexCoordAll(float x, float y, float z);
    virtual void ImmediateTexCoord(int unit, float x, float y, float z);
    virtual void ImmediateBegin(GfxPrimitiveType type, const VertexInputBindings* bindings);
    virtual void ImmediateEnd();

    // --- Read-back -----------------------------------------------------------------------------
    // RGBA 8-bit pixels of the current target into `rgba` (width x 4 bytes a row, bottom row first).
    [[nodiscard]] virtual bool CaptureScreenshot(int x, int y, int width, int height, uint8_t* rgba) = 0;
    [[nodiscard]] virtual bool ReadPixelsToImage(ImageView& image, int x, int y, int width, int height, int destX, int destY) = 0;
    virtual void CopyTargetToSurface(RenderSurfaceBase* color, RenderSurfaceBase* depth, int x, int y, int width,
                                     int height) = 0;
    virtual void PrepareDraw() = 0;
    virtual void SetActiveContextIndex(int /*index*/) {}
    virtual void SetFrameFlag(int /*value*/) {}

    // --- Statistics ----------------------------------------------------------------------------
    virtual void ResetFrameStats() { m_Stats.ResetFrameStats(); }
    virtual void BeginFrameStats() { m_Stats.BeginFrameStats(); }
    virtual void EndFrameStats() { m_Stats.EndFrameStats(); }
    virtual void SaveStats() { m_SavedStats.CopyCountersFrom(m_Stats); }
    virtual void RestoreStats() { m_Stats.CopyCountersFrom(m_SavedStats); }
    virtual void SyncFrameStats() {}
    virtual void SetGlobalDepthBias(float bias, float slopeBias);

    // --- Debug labels ------------------------------------------------------------------------
    virtual void SetTextureName(TextureID /*texture*/, const char* /*name*/) {}
    virtual void SetRenderSurfaceName(RenderSurfaceBase* /*surface*/, const char* /*name*/) {}
    virtual void SetIndexBufferName(IndexBuffer* /*buffer*/, const char* /*name*/) {}
    virtual void SetVertexBufferName(VertexBuffer* /*buffer*/, const char* /*name*/) {}
    virtual void SetGpuProgramName(GpuProgram* /*program*/, const char* /*name*/) {}

    virtual int GetCurrentTargetWidth() const { return 0; }
    virtual int GetCurrentTargetHeight() const { return 0; }
    virtual void SetCurrentTargetSize(int /*width*/, int /*height*/) {}
    virtual void SetCurrentWindowSize(int /*width*/, int /*height*/) {}
    // Converts a projection to the device's clip-space depth range and,
    // unless the OpenGL range is used, flips Y when asked.
    virtual void CalculateDeviceProjection(Matrix4x4f& matrix, bool usesOpenGLDepthRange, bool flipY) const;
    virtual void ReloadResources() = 0;
    virtual int GetDefaultRTFormat() const { return kRTFormatARGB32; }
    virtual int GetDefaultHDRRTFormat() const { return kRTFormatARGBHalf; }
    virtual void* GetNativeDeviceObject() { return nullptr; }
    virtual intptr_t GetNativeTexturePointer(TextureID /*texture*/) { return 0; }
    virtual intptr_t GetTextureHandle(TextureID texture);
    virtual void IssuePluginEvent(int eventID);

    // --- Compute and random-write targets (no device here implements them) -----------------------
    virtual uint32_t CreateComputeBufferID();
    virtual void FreeComputeBufferID(uint32_t /*id*/) {}
    virtual void SetComputeBufferData(uint32_t /*id*/, const void* /*data*/, size_t /*size*/) {}
    virtual void GetComputeBufferData(uint32_t /*id*/, void* /*destination*/, size_t /*size*/) {}
    virtual void CopyComputeBufferCount(uint32_t /*source*/, uint32_t /*destination*/, uint32_t /*offset*/) {}
    virtual void SetRandomWriteTargetTexture(int /*index*/, RenderSurfaceBase* /*surface*/) {}
    virtual void SetRandomWriteTargetBuffer(int /*index*/, uint32_t /*buffer*/) {}
    virtual void ClearRandomWriteTargets() {}
    virtual intptr_t CreateComputeProgram(const uint8_t* /*code*/, size_t /*codeSize*/) { return 0; }
    virtual void DestroyComputeProgram(intptr_t& /*program*/) {}
    virtual void CreateComputeConstantBuffers(int /*count*/, const uint32_t* /*sizes*/, uint32_t* /*outIDs*/) {}
    virtual void DestroyComputeConstantBuffers(int /*count*/, const uint32_t* /*ids*/) {}
    virtual void CreateComputeBuffer(uint32_t /*id*/, size_t /*count*/, size_t /*stride*/, uint32_t /*type*/) {}
    virtual void DestroyComputeBuffer(uint32_t /*id*/) {}
    virtual void UpdateComputeConstantBuffers(int /*count*/, const uint32_t* /*ids*/, uint32_t /*dirtyMask*/,
                                              const uint8_t* /*data*/, const uint32_t* /*sizes*/,
                                              const uint32_t* /*offsetsAndBindings*/) {}
    virtual void UpdateComputeResources(int /*textureCount*/, const void* /*textures*/, const void* /*samplers*/,
                                        int /*bufferCount*/, const void* /*buffers*/) {}
    virtual void DispatchComputeProgramIndirect(uint32_t /*handle*/) {}
    virtual void DispatchComputeProgram(intptr_t /*program*/, int /*threadsX*/, int /*threadsY*/, int /*threadsZ*/) {}
    virtual void DrawWithoutVertices(GfxPrimitiveType /*type*/, int /*vertexCount*/, int /*instanceCount*/) {}
    virtual void DrawWithoutVerticesIndirect(GfxPrimitiveType /*type*/, uint32_t /*argsBuffer*/, uint32_t /*argsOffset*/) {}

    virtual void SetStereoTarget(int /*eye*/) {}
    virtual bool IsStereoSupported() const { return true; }
    virtual bool IsStereoEnabled() const { return false; }
    virtual int PrepareDisplayContext(int /*display*/) { return 0; }
    virtual bool SetActiveDisplay(int /*display*/) { return false; }
    virtual DynamicVBO* CreateDynamicVBO() = 0;

    // --- Base behaviour other code calls -------------------------------------------------------
    DynamicVBO& AcquireDynamicVBO();
    // The shared index buffer of DrawCustomIndexed, grown to a power of two;
    // null (after reporting) when it cannot hold `size` bytes.
    IndexBuffer* GetCustomIndexBuffer(size_t size);
    // A static buffer of opaque white 32-bit colours for at least `vertexCount` vertices.
    VertexStreamSource GetDefaultColorStream(uint32_t vertexCount);
    // Fills the four built-in vectors of light `light` from the view matrix.
    void SetupVertexLight(int light, const GfxVertexLight& data);
    void ReleaseImmediateResources();
    void DropImmediateLayout();
    // Deletes the dynamic VBO and the immediate-mode and custom buffers
    // through this device; concrete destructors call it while their buffer
    // operations still work.
    void ReleaseBaseBuffers();

    bool IsInsideFrame() const { return m_InsideFrame; }
    bool IsRecording() const { return m_IsRecording; }
    bool IsThreadable() const { return m_IsThreadable; }
    int GetRenderer() const { return m_Renderer; }
    bool UsesOpenGLDepthRange() const { return m_UsesOpenGLDepthRange; }
    bool UsesHalfTexelOffset() const { return m_UsesHalfTexelOffset; }
    // The presentation flags the camera reads: with the flip-skip flag set
    // (and projection not inverted) screen rectangles are already in the
    // target's orientation and are not flipped; fixed-function passes are
    // supported. Both are set by each concrete device in its constructor;
    // a device that left the flip-skip flag clear would mirror every later
    // camera viewport.
    bool SkipsRectFlip() const { return m_SkipsRectFlip; }
    bool SupportsFixedFunction() const { return m_SupportsFixedFunction; }
    int GetMaxQueuedFrames() const { return m_MaxQueuedFrames; }
    int GetAuxStateValue() const { return m_AuxStateValue; }
    int GetPassStencilRef() const { return m_PassStencilRef; }
    bool GetInvertProjection() const { return m_InvertProjection; }
    bool GetInvertCulling() const { return m_InvertCulling; }
    int GetForcedCullMode() const { return m_ForcedCullMode; }
    int GetBackBufferDepthFormat() const { return m_BackBufferDepthFormat; }
    float GetGlobalDepthBias() const { return m_GlobalDepthBias; }
    float GetGlobalSlopeDepthBias() const { return m_GlobalSlopeDepthBias; }
    const GfxFogParams& GetFogParams() const { return m_FogParams; }

    BuiltinShaderParamValues& GetBuiltinParamValues() { return m_BuiltinParams; }
    const BuiltinShaderParamValues& GetBuiltinParamValues() const { return m_BuiltinParams; }
    GfxDeviceStats& GetFrameStats() { return m_Stats; }
    const GfxDeviceStats& GetFrameStats() const { return m_Stats; }
    GfxDeviceStats& GetSavedStats() { return m_SavedStats; }

    // The render texture made current last (null: the back buffer).
    Object* GetActiveRenderTexture() const { return m_ActiveRenderTexture; }
    void SetActiveRenderTexture(Object* renderTexture) { m_ActiveRenderTexture = renderTexture; }

    // Every buffer this device made and has not deleted, in creation order.
    int CountIndexBuffers() const;
    int CountVertexBuffers() const;

protected:
    // The reset shared by every constructor; concrete devices run it again
    // at the end of their own.
    void OnCreate();
    void SetRenderer(int renderer) { m_Renderer = renderer; }
    void SetUsesOpenGLDepthRange(bool uses) { m_UsesOpenGLDepthRange = uses; }
    void SetUsesHalfTexelOffset(bool uses) { m_UsesHalfTexelOffset = uses; }
    void SetPresentationFlags(bool skipsRectFlip, bool supportsFixedFunction)
    {
        m_SkipsRectFlip = skipsRectFlip;
        m_SupportsFixedFunction = supportsFixedFunction;
    }
    void SetIsThreadable(bool threadable) { m_IsThreadable = threadable; }
    void SetInsideFrame(bool inside) { m_InsideFrame = inside; }
    void SetRecording(bool recording) { m_IsRecording = recording; }
    void SetBackBufferDepthFormat(int format) { m_BackBufferDepthFormat = format; }
    // Links a new buffer into the device's list.
    void RegisterIndexBuffer(IndexBuffer* buffer);
    void RegisterVertexBuffer(VertexBuffer* buffer);
    // Reports "GfxDevice does not support recording".
    void ReportRecordingUnsupported();
    // The sentinels of the circular lists of the buffers this device made.
    GfxBuffer& GetIndexBufferListHead() { return m_IndexBufferList; }
    GfxBuffer& GetVertexBufferListHead() { return m_VertexBufferList; }

    GfxFogParams m_FogParams;
    GfxDeviceStats m_Stats;
    GfxDeviceStats m_SavedStats;
    BuiltinShaderParamValues m_BuiltinParams;
    // Per stage, the per-draw matrix bindings of the bound program (the
    // empty set when none is bound).
    const struct BuiltinMatrixBindings* m_BuiltinMatrixBindings[kShaderTypeCount];
    bool m_InvertCulling;
    int m_ForcedCullMode;
    float m_GlobalDepthBias;
    float m_GlobalSlopeDepthBias;

private:
    GfxDevice(const GfxDevice&) = delete;
    GfxDevice& operator=(const GfxDevice&) = delete;

    void FlushImmediate();
    [[nodiscard]] bool OpenImmediateWriteArea();
    void EnsureImmediateBuffers();
    void WriteDynamicBatchIndices(const uint16_t* indices, uint32_t indexCount, uint32_t firstVertex);

    bool m_InsideFrame;
    bool m_IsRecording;
    bool m_IsThreadable;
    bool m_InvertProjection;
    Object* m_ActiveRenderTexture; // null: the back buffer
    IndexBuffer* m_CustomIndexBuffer;
    VertexBuffer* m_DefaultColorBuffer;
    int m_AuxStateValue;
    int m_PassStencilRef;
    int m_FurtherState; // -1 after every reset; no visible use
    int m_Renderer;
    bool m_UsesOpenGLDepthRange;
    bool m_UsesHalfTexelOffset;
    bool m_SkipsRectFlip;
    bool m_SupportsFixedFunction;
    int m_MaxQueuedFrames;
    int m_BackBufferDepthFormat;
    RenderSurfaceBase* m_BackBufferColor;
    RenderSurfaceBase* m_BackBufferDepth;
    ImmediateModeState* m_Immediate;

    // Skinning: the buffer each job writes, under its job index.
    struct SkinningEntry
    {
        VertexBuffer* buffer;
        uint32_t size;
        JobFence fence;
    };
    void FinishSkinningEntry(SkinningEntry& entry);
    dynamic_array<SkinningEntry> m_SkinningEntries;
    dynamic_array<uint32_t> m_SkinningFences; // outstanding job indices, sorted

    DynamicVBO* m_DynamicVBO;
    IndexBuffer m_IndexBufferList;   // sentinels of the circular buffer lists
    VertexBuffer m_VertexBufferList;

    // The open dynamic batch.
    struct DynamicBatchState
    {
        int64_t startTicks;
        VertexInputBindings bindings;
        uint32_t channelMask;
        uint32_t stride;
        VertexDeclaration* declaration;
        int topology;               // as asked (quads are written as triangles)
        uint8_t* vertexWrite;
        uint16_t* indexWrite;
        uint32_t vertexCount;       // written
        uint32_t indexCount;
        uint32_t objectCount;
        uint32_t reservedVertices;
        uint32_t reservedIndices;
        bool open;                  // a chunk was granted
    };
    DynamicBatchState m_Batch;
};

// The values the first min(count, 4) fixed-function stages read, looked up
// in the sheet and the global properties (`context` as the passes give it):
// each stage's texture binding, its tiling and offset, and its constant
// colour (one colour property, else each component from its own float
// property or the stage's literal). Entries past those are left as they are.
void ResolveTextureCombinerValues(int count, const TextureCombinerDesc* descs, const Glintor::PropertySheet* sheet,
                                  const void* context, GpuTextureBinding* textures, Vector4f* scaleOffsets,
                                  Vector4f* colors);

// A device that can run on the graphics worker thread: shader inputs arrive
// already resolved by the main thread.
class GfxThreadableDevice : public GfxDevice
{
public:
    // Refused: threadable devices bind programs with resolved values.
    void SetShadersMainThread(GpuProgram* const programs[kShaderTypeCount], const Glintor::PropertySheet* sheet,
                              const void* context) override;

    // Resolves the stages' textures, tilings and constant colours here and
    // hands them to SetTextureCombinersThreadable.
    void SetTextureCombiners(TextureCombiners* combiners, const Glintor::PropertySheet* sheet,
                             const void* context) override;

    virtual void OnCreatedThreaded(bool /*flag*/) {}
    virtual bool IsThreadableReady() const { return true; }
    // Per stage: the texture, its scale and offset, and the constant colour.
    virtual void SetTextureCombinersThreadable(TextureCombiners* combiners, const GpuTextureBinding* textures,
                                               const Vector4f* scaleOffsets, const Vector4f* colors) = 0;
    // Per stage: the program, its parameter description and the values prepared for it.
    virtual void SetShadersThreadable(GpuProgram* const programs[kShaderTypeCount],
                                      const GpuParameterSet* const params[kShaderTypeCount],
                                      const uint8_t* const values[kShaderTypeCount]) = 0;
};
