#pragma once
#include <array>
#include <map>
#include <memory>

#include "Runtime/GfxDevice/Device/GfxDeviceCallLists.h"
#include "Platform/Metal/MTLCommandBuffer.h"
#include "Runtime/GfxDevice/Shaders/FixedFunctionKey.h"
#include "Runtime/GfxDevice/Device/GfxDevice.h"
#include "Runtime/GfxDeviceMetal/BuffersMetal.h"
#include "Runtime/GfxDeviceMetal/ConstantBufferRingMetal.h"
#include "Runtime/GfxDeviceMetal/FixedFunctionMetal.h"
#include "Runtime/GfxDeviceMetal/RenderSurfacesMetal.h"

struct GpuCapabilities;
class GpuProgramMetal;

// Stored state descriptions: the address of each is the state object callers keep.
struct BlendStateMetal : DeviceBlendState {};
struct DepthStateMetal : DeviceDepthState {};
struct StencilStateMetal : DeviceStencilState {};
struct RasterStateMetal : DeviceRasterState {};

// Compared as raw bytes: zero-filled before use.
struct PipelineKey
{
    const void* vertexProgram;
    const void* fragmentProgram;
    const void* declaration;
    const void* blendState;
    uint32_t inputMask;
    uint32_t channelMask;
    int8_t sourceChannels[VertexInputBindings::kInputCount];
    uint8_t strides[4];
    uint32_t colorFormats[RenderTargetSetup::kMaxColorSurfaces];
    uint32_t depthFormat;
    uint32_t stencilFormat;
    uint32_t sampleCount;
    uint8_t depthWrite;
    uint8_t hasStencilTexture;
    uint8_t classicInputs;
    uint8_t needsDefaultAttribute;
};

struct DepthStencilKey
{
    const void* depthState;
    const void* stencilState;
    uint8_t invertProjection;
};

// The targets of the current pass, compared bytewise.
struct MetalTargets
{
    RenderSurfaceMetal* color[RenderTargetSetup::kMaxColorSurfaces];
    RenderSurfaceMetal* depth;
    int32_t colorCount;
    int32_t mipLevel;
    int32_t face;
};

// The sampler key: filter, wrap, anisotropy, whether the texture has mipmaps.
struct SamplerKey
{
    int8_t filter;
    int8_t wrap;
    int8_t aniso;
    int8_t hasMipMap;
};

// A texture of the device: its Metal texture and the sampler bound with it.
struct TextureMetal
{
    MTLTextureRef texture;
    MTLSamplerStateRef sampler;
    int format = -1; // engine texture format of the upload
    int mipCount = 0;
};

// The Metal device over our recording Metal layer (Platform/Metal). State is
// kept lazily: setters record what the engine asked for; DrawBuffers turns it
// into Metal objects (cached by value) and sets only what changed.
class GfxDeviceMetal : public GfxThreadableDevice
{
public:
    explicit GfxDeviceMetal(const MTLDeviceRef& device);
    ~GfxDeviceMetal() override;

    // --- Platform side of the frame -------------------------------------------------------
    void StartFrameRendering(RenderSurfaceBase* color, RenderSurfaceBase* depth, uint32_t frame);
    const MTLCommandBufferRef& CurrentCommandBuffer() const { return m_CommandBuffer; }
    MTLCommandBufferRef TakeCommandBuffer();
    void SetCompletedFrame(uint32_t frame) { m_Ring.SetCompletedFrame(frame); }
    void SetBackBufferSurfaces(RenderSurfaceBase* color, RenderSurfaceBase* depth);
    void SetCurrentTargets(const MetalTargets& targets);
    void EndPass();
    void ResetTargets();
    // The frames' queue: the main display's once the platform layer handed it
    // over, else one of the device's own (made on first use).
    const MTLCommandQueueRef& GetCommandQueue();
    // The main display's queue, which the platform layer hands over as each
    // frame starts; without one the device makes a queue of its own.
    void SetCommandQueue(const MTLCommandQueueRef& queue)
    {
        if (queue)
            m_Queue = queue;
    }
    // 0 targets set, 1 encoder open, 2 pass ended.
    int GetPassState() const { return m_PassState; }
    const MTLRenderCommandEncoderRef& GetEncoder() const { return m_Encoder; }
    const MTLDeviceRef& GetMetalDevice() const { return m_Device; }
    ConstantBufferRing& GetConstantRing() { return m_Ring; }
    size_t GetPipelineCacheSize() const { return m_PipelineCache.size(); }
    // A program being destroyed: it is unbound and its pipeline states go, so
    // a program later made at the same address never gets them.
    void ForgetGpuProgram(const GpuProgram* program);
    // The states last set on the encoder (null after InvalidateState / before the first draw).
    const MTLRenderPipelineState* GetLastPipelineState() const { return m_LastPipeline; }
    const MTLDepthStencilStateRef& GetLastDepthStencilState() const { return m_LastDepthStencil; }
    // Draws skipped because their pipeline state or program could not be made.
    int GetSkippedDrawCount() const { return m_SkippedDraws; }
    MTLSamplerStateRef GetSamplerState(const SamplerKey& key);
    TextureMetal* FindTexture(TextureID texture);
    const FixedFunctionStateMetal& GetFixedFunctionState() const { return m_FF; }
    const FixedFunctionCacheMetal& GetFixedFunctionCache() const { return m_FFCache; }
    // Where generated program sources come from (the generator by default).
    void SetFixedFunctionSource(FixedFunctionSourceFunction source) { m_FFSource = source; }
    // Makes sure a pass is open (a new one loads what the target holds).
    void EnsurePass();

    // --- GfxDevice -------------------------------------------------------------------------
    void InvalidateState() override;
    void Clear(uint32_t clearFlags, const float color[4], float depth, int stencil) override;
    void SetInvertProjection(bool invert) override;
    GFX_DEVICE_STATE_OBJECT_CALLS(GFX_DEVICE_OVERRIDE)
    void SetSRGBWrite(bool) override {}
    bool GetSRGBWrite() override { return false; }
    void SetInvertCulling(bool invert) override;
    void SetForcedCullMode(int cullMode) override;
    void SetWireframe(bool wire) override;
    bool GetWireframe() const override { return m_Wireframe; }

    GFX_DEVICE_TRANSFORM_CALLS(GFX_DEVICE_OVERRIDE)
    void GetWorldMatrix(Matrix4x4f& out) const override { out = m_World; }
    void GetViewMatrix(Matrix4x4f& out) const override;
    void GetProjectionMatrix(Matrix4x4f& out) const override { out = m_Projection; }
    void GetDeviceProjectionMatrix(Matrix4x4f& out) const override { out = m_DeviceProjection; }
    void SetMirroredWinding(bool mirrored) override;

    GFX_DEVICE_FIXED_FUNCTION_CALLS(GFX_DEVICE_OVERRIDE)

    void SetViewport(const RectInt& rect) override;
    RectInt GetViewport() const override { return m_Viewport; }
    void SetScissorRect(const RectInt& rect) override;
    void DisableScissor() override;
    bool IsScissorEnabled() const override { return false; }
    RectInt GetScissorRect() const override { return m_Scissor; }

    TextureCombiners* CreateTextureCombiners(int count, const TextureCombinerDesc* descs, const Glintor::PropertySheet* sheet,
                                             int flags) override;
    void DeleteTextureCombiners(TextureCombiners*& combiners) override;
    void SetTexture(ShaderType shaderType, int unit, int samplerUnit, TextureID texture, TextureDimension dim,
                    float bias) override;
    void SetTextureParams(TextureID texture, TextureDimension dim, int filter, int wrap, int anisoLevel, bool hasMipMap,
                          int colorSpace) override;
    void SetShaderProperties(const MaterialPropertyBlock& properties) override;
    bool IsShaderActive(ShaderType type) const override { return m_Programs[type] != nullptr; }
    void DestroyGpuProgramParameters(GpuParameterSet* params) override;
    GFX_DEVICE_VERTEX_LIGHT_CALLS(GFX_DEVICE_OVERRIDE)

    IndexBuffer* CreateIndexBuffer() override;
    void UpdateIndexBuffer(IndexBuffer* buffer, int usage, int mode, size_t size, const void* data, uint32_t flags) override;
    void* BeginIndexBufferWrite(IndexBuffer* buffer, size_t offset, size_t size) override;
    void EndIndexBufferWrite(IndexBuffer*, size_t) override {}
    void DeleteIndexBuffer(IndexBuffer* buffer) override;
    VertexBuffer* CreateVertexBuffer() override;
    void UpdateVertexBuffer(VertexBuffer* buffer, int usage, int mode, size_t size, const void* data, uint32_t flags) override;
    void* BeginVertexBufferWrite(VertexBuffer* buffer, size_t offset, size_t size) override;
    void EndVertexBufferWrite(VertexBuffer*, size_t) override {}
    void DeleteVertexBuffer(VertexBuffer* buffer) override;
    VertexDeclaration* GetVertexDeclaration(const ChannelLayout& layout) override;
    void DrawBuffers(IndexBuffer* indexBuffer, const VertexStreamSource* streams, int streamCount,
                     const DrawBuffersRange* ranges, int rangeCount, VertexDeclaration* declaration,
                     const VertexInputBindings& bindings) override;

    GFX_DEVICE_RENDER_SURFACE_CALLS(GFX_DEVICE_OVERRIDE)
    void ResolveMultisampledColor(RenderSurfaceBase* source, RenderSurfaceBase* destination) override;
    void DiscardContents(RenderSurfaceBase* surface) override;
    RenderSurfaceBase* GetActiveRenderColorSurface(int index) const override;
    RenderSurfaceBase* GetActiveRenderDepthSurface() const override { return m_Targets.depth; }
    int GetActiveRenderTargetCount() const override { return m_Targets.colorCount; }
    int GetActiveCubemapFace() const override { return m_Targets.face; }
    int GetCurrentTargetWidth() const override;
    int GetCurrentTargetHeight() const override;

    GFX_DEVICE_TEXTURE_UPLOAD_CALLS(GFX_DEVICE_OVERRIDE)
    void DeleteTexture(TextureID texture) override;
    void SetTextureName(TextureID texture, const char* name) override;
    void SetRenderSurfaceName(RenderSurfaceBase* surface, const char* name) override;
    void SetIndexBufferName(IndexBuffer* buffer, const char* name) override;
    void SetVertexBufferName(VertexBuffer* buffer, const char* name) override;
    void SetGpuProgramName(GpuProgram* program, const char* name) override;
    intptr_t GetNativeTexturePointer(TextureID texture) override;
    void RegisterNativeTexture(TextureID texture, intptr_t nativeTexture) override;
    void UnregisterNativeTexture(TextureID texture) override;

    bool HasExternalPresent() const override { return true; }
    void BeginFrame() override;
    void EndFrame() override;
    void PresentFrame() override;
    bool CanRender() const override { return true; }
    void FinishRendering() override {}
    [[nodiscard]] bool CaptureScreenshot(int x, int y, int width, int height, uint8_t* rgba) override;
    [[nodiscard]] bool ReadPixelsToImage(ImageView& image, int x, int y, int width, int height, int destX, int destY) override;
    void CopyTargetToSurface(RenderSurfaceBase* color, RenderSurfaceBase* depth, int x, int y, int width, int height) override;
    void PrepareDraw() override;
    void SetGlobalDepthBias(float bias, float slopeBias) override;
    void ReloadResources() override {}
    void* GetNativeDeviceObject() override { return m_Device.get(); }
    DynamicVBO* CreateDynamicVBO() override;

    void SetTextureCombinersThreadable(TextureCombiners* combiners, const GpuTextureBinding* textures,
                                       const Vector4f* scaleOffsets, const Vector4f* colors) override;
    void SetShadersThreadable(GpuProgram* const programs[kShaderTypeCount], const GpuParameterSet* const params[kShaderTypeCount],
                              const uint8_t* const values[kShaderTypeCount]) override;

private:
    void BeginPass(uint32_t clearFlags, const float color[4], float depth, int stencil);
    void ApplyViewportAndScissor();
    // Reads the current colour target as RGBA floats, rows bottom up, after
    // running the frame so far; the next pass loads what it holds.
    [[nodiscard]] bool ReadCurrentTarget(int x, int y, int width, int height, std::vector<float>& rgba);
    // What is read back is needed: the passes around the read load and store the targets.
    void ResetTargetActions();
    void FlushForReadBack();
    MTLRenderPipelineStateRef CreatePipelineState(const PipelineKey& key, const VertexDeclarationMetal* declaration,
                                                  const VertexInputBindings& bindings);
    MTLDepthStencilStateRef CreateDepthStencilState(const DepthStencilKey& key);
    void BindTexture(ShaderType stage, int unit, TextureID texture);
    // The generated pair for the current fixed-function state, bound with its
    // built-in values; false when either program cannot be made.
    [[nodiscard]] bool SelectFixedFunctionPrograms(const VertexInputBindings& bindings);
    template <class Buffer>
    void UpdateMetalBuffer(Buffer& buffer, int usage, int mode, const void* data, size_t size);
    template <class Buffer>
    void* BeginWrite(Buffer& buffer, size_t offset);
    template <class Buffer>
    void NoteDrawn(Buffer* buffer);

    MTLDeviceRef m_Device;
    MTLCommandQueueRef m_Queue;
    MTLCommandBufferRef m_CommandBuffer;
    MTLCommandBufferRef m_LastTaken; // its completion handler may still reach this device
    MTLRenderCommandEncoderRef m_Encoder;
    const MTLClass* m_Classes[14];
    MetalTargets m_Targets;
    RectInt m_Viewport;
    RectInt m_Scissor;
    int m_PassState = 0;
    RenderSurfaceMetal m_BackBufferColorSurface;
    RenderSurfaceMetal m_BackBufferDepthSurface;

    ConstantBufferRing m_Ring;
    GpuProgram* m_Programs[kShaderTypeCount] = {};
    const GpuParameterSet* m_ProgramParams[kShaderTypeCount] = {};
    std::map<std::array<uint8_t, sizeof(PipelineKey)>, MTLRenderPipelineStateRef> m_PipelineCache;
    std::map<std::array<uint8_t, sizeof(DepthStencilKey)>, MTLDepthStencilStateRef> m_DepthStencilCache;
    int m_DepthStencilCount = 0;
    std::map<std::array<uint8_t, sizeof(GfxBlendState)>, BlendStateMetal> m_BlendStates;
    std::map<std::array<uint8_t, sizeof(GfxDepthState)>, DepthStateMetal> m_DepthStates;
    std::map<std::array<uint8_t, sizeof(GfxStencilState)>, StencilStateMetal> m_StencilStates;
    std::map<std::array<uint8_t, sizeof(GfxRasterState)>, RasterStateMetal> m_RasterStates;
    const BlendStateMetal* m_Blend = nullptr;
    const RasterStateMetal* m_Raster = nullptr;
    const DepthStateMetal* m_Depth = nullptr;
    const StencilStateMetal* m_Stencil = nullptr;
    int m_StencilRef = -1;
    bool m_RasterDirty = true;
    bool m_DepthStencilDirty = true;
    bool m_TexturesDirty = true;
    TextureID m_BoundTextures[kShaderTypeCount][32];
    MTLBuffer* m_StreamBuffers[4] = {};
    int64_t m_StreamOffsets[4] = {-1, -1, -1, -1};
    MTLRenderPipelineState* m_LastPipeline = nullptr;
    MTLDepthStencilStateRef m_LastDepthStencil;
    VertexDeclarationCacheMetal m_Declarations;
    std::map<uint32_t, SamplerKey> m_SamplerKeys;
    std::map<std::array<uint8_t, sizeof(SamplerKey)>, MTLSamplerStateRef> m_SamplerCache;
    std::map<uint32_t, TextureMetal> m_Textures;
    MTLBufferRef m_DefaultAttributeBuffer;
    ChannelInfo m_DefaultElement;
    bool m_MirroredWinding = false;
    bool m_Wireframe = false;
    int m_SkippedDraws = 0;
    uint32_t m_FrameNumber = 0;

    Matrix4x4f m_World;
    Matrix4x4f m_View;
    Matrix4x4f m_Projection;
    Matrix4x4f m_DeviceProjection;
    Matrix4x4f m_WorldView;
    bool m_WorldViewDirty = true;
    FixedFunctionStateMetal m_FF;
    FixedFunctionCacheMetal m_FFCache;
    FixedFunctionSourceFunction m_FFSource;
};

// Fills the capability record for the Metal device.
void InitMetalCaps(GpuCapabilities& caps, const MTLDevice& device);
// Makes the device; null without a Metal device.
GfxDevice* CreateGfxDeviceMetal();
// The live Metal device (only one exists), or null.
GfxDeviceMetal* GetCurrentGfxDeviceMetal();
