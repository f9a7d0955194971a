#pragma once
#include <array>
#include <map>
#include "Runtime/GfxDevice/Device/GfxDeviceCallLists.h"
#include "Runtime/Core/Utilities/Containers/dynamic_array.h"
#include "Runtime/GfxDevice/Shaders/FixedFunctionKey.h"
#include "Runtime/GfxDevice/Device/GfxDevice.h"
#include "Runtime/GfxDeviceGLES/BuffersGLES.h"
#include "Runtime/GfxDeviceGLES/IncludesGLES.h"
#include "Runtime/GfxDeviceGLES/RenderTargetsGLES.h"

class FixedFunctionCacheGLES;
class SkinningCacheGLES;
class GlslGpuProgramGLES;
struct UniformCacheGLES;

// --- Render-state records ------------------------------------------------------------------
// The device-ready form of each description: the description itself (the
// key of its map) and the GL values it converts to. A record lives as long
// as the device; pointers to it are compared to skip redundant changes.

struct BlendStateGLES : DeviceBlendState
{
    GLenum srcColor, dstColor, srcAlpha, dstAlpha; // factors
    GLenum colorEquation, alphaEquation;
    GLenum alphaFunction;
};

struct DepthStateGLES : DeviceDepthState
{
    GLenum function;
};

struct StencilStateGLES : DeviceStencilState
{
    GLenum frontFunction, frontPass, frontFail, frontDepthFail;
    GLenum backFunction, backPass, backFail, backDepthFail;
};

struct RasterStateGLES : DeviceRasterState
{
};

// One texture unit as the device last set it.
struct TextureUnitGLES
{
    float combinerColor[4];   // -1 after a reset
    float scaleOffset[4];
    float bias;               // 1,000,000 after a reset
    GLint textureName;        // -1: unknown
    int combinerWords[2];     // -1 after a reset
    int dimension;            // 0 after a reset
};

// The GL state the device last set, so that calls that would not change it
// are dropped.
struct GLStateMirror
{
    enum { kMaxTextureUnits = 32 };
    // Transform dirty bits: world-view out of date, view changed, projection changed.
    enum { kDirtyWorldView = 1, kDirtyView = 2, kDirtyProjection = 4, kDirtyAll = 7 };

    Matrix4x4f world;
    Matrix4x4f projection;  // as last given to SetProjectionMatrix
    Matrix4x4f worldView;   // view x world, recomputed lazily
    uint32_t transformDirty;
    TextureUnitGLES units[kMaxTextureUnits];
    int unitsInUse;         // one more than the highest unit bound since the reset
    int activeUnit;
    GLuint currentProgram;  // 0 after a reset
    int lightTypes[8];
    int enabledLights;
    float material[4][4];   // ambient, diffuse, specular, emission
    float shininess;
    float constantColor[4];

    const BlendStateGLES* blend;
    const DepthStateGLES* depth;
    const StencilStateGLES* stencil;
    const RasterStateGLES* raster;          // as applied (with the global bias and forced cull)
    const RasterStateGLES* requestedRaster; // as last asked for
    std::map<std::array<uint8_t, sizeof(GfxBlendState)>, BlendStateGLES> blendMap;
    std::map<std::array<uint8_t, sizeof(GfxDepthState)>, DepthStateGLES> depthMap;
    std::map<std::array<uint8_t, sizeof(GfxStencilState)>, StencilStateGLES> stencilMap;
    std::map<std::array<uint8_t, sizeof(GfxRasterState)>, RasterStateGLES> rasterMap;
    const DepthStateGLES* defaultDepth;       // test off, no writes
    const BlendStateGLES* noColorWriteBlend;  // write mask 0

    RectInt scissor;
    float alphaRef;        // -1 after a reset
    int stencilRef;        // -1 after a reset
    uint8_t colorMaterial; // 255 after a reset
    uint8_t lighting;
    uint8_t separateSpecular;
    uint8_t vertexColorsPresent;
    bool scissorEnabled;
};

// The OpenGL ES device. All GL calls go through the function table.
class GfxDeviceGLES : public GfxThreadableDevice
{
public:
    GfxDeviceGLES();
    ~GfxDeviceGLES() override;

    void InvalidateState() override;
    void PreparePluginEvent() override;
    void FinishPluginEvent() override;
    void Clear(uint32_t clearFlags, const float color[4], float depth, int stencil) override;
    void SetInvertProjection(bool) override {}
    GFX_DEVICE_STATE_OBJECT_CALLS(GFX_DEVICE_OVERRIDE)
    void SetSRGBWrite(bool) override {}
    bool GetSRGBWrite() override { return false; }
    void SetInvertCulling(bool invert) override;
    void SetForcedCullMode(int cullMode) override;
    // OpenGL ES has no wireframe mode.
    void SetWireframe(bool) override {}
    bool GetWireframe() const override { return false; }

    GFX_DEVICE_TRANSFORM_CALLS(GFX_DEVICE_OVERRIDE)
    void GetWorldMatrix(Matrix4x4f& out) const override;
    void GetViewMatrix(Matrix4x4f& out) const override;
    void GetProjectionMatrix(Matrix4x4f& out) const override;
    void GetDeviceProjectionMatrix(Matrix4x4f& out) const override;
    void SetMirroredWinding(bool mirrored) override;

    GFX_DEVICE_FIXED_FUNCTION_CALLS(GFX_DEVICE_OVERRIDE)

    void SetViewport(const RectInt& rect) override;
    RectInt GetViewport() const override;
    void SetScissorRect(const RectInt& rect) override;
    void DisableScissor() override;
    bool IsScissorEnabled() const override;
    RectInt GetScissorRect() const override;

    TextureCombiners* CreateTextureCombiners(int count, const TextureCombinerDesc* descs, const Glintor::PropertySheet* sheet,
                                             int flags) override;
    void DeleteTextureCombiners(TextureCombiners*& combiners) override;
    void SetTexture(ShaderType shaderType, int unit, int samplerUnit, TextureID texture, TextureDimension dim,
                    float bias) override;
    // A draw's texture: as SetTexture, but the active unit is left as it
    // is when the unit already holds the texture.
    void BindDrawTexture(int unit, TextureID texture, TextureDimension dim);
    void SetTextureParams(TextureID texture, TextureDimension dim, int filter, int wrap, int anisoLevel, bool hasMipMap,
                          int colorSpace) override;
    void SetShaderProperties(const MaterialPropertyBlock& properties) override;
    bool IsShaderActive(ShaderType type) const override;
    void DestroyGpuProgramParameters(GpuParameterSet* params) override;
    void ClearShaderProgramCache() override;
    void RegisterConstantBuffer(int name, int size) override;
    GFX_DEVICE_VERTEX_LIGHT_CALLS(GFX_DEVICE_OVERRIDE)

    GFX_DEVICE_BUFFER_CALLS(GFX_DEVICE_OVERRIDE)
    GPUSkinPoseBuffer* CreateGPUSkinPoseBuffer() override;
    void DeleteGPUSkinPoseBuffer(GPUSkinPoseBuffer* buffer) override;
    void UpdateSkinPoseBuffer(GPUSkinPoseBuffer* buffer, const Matrix4x4f* bones, int boneCount) override;
    void RunGpuSkinning(const VertexStreamSource& source, VertexBuffer* boneInfo, GPUSkinPoseBuffer* pose,
                        VertexBuffer* destination, int vertexCount, int bonesPerVertex, uint32_t channelMask,
                        bool runNow) override;
    void DrawBuffers(IndexBuffer* indexBuffer, const VertexStreamSource* streams, int streamCount,
                     const DrawBuffersRange* ranges, int rangeCount, VertexDeclaration* declaration,
                     const VertexInputBindings& bindings) override;
    // Vertices numbered 0 to vertexCount - 1 with no attribute bound; one
    // instance only (the caps report no instancing).
    void DrawWithoutVertices(GfxPrimitiveType type, int vertexCount, int instanceCount) override;

    GFX_DEVICE_RENDER_SURFACE_CALLS(GFX_DEVICE_OVERRIDE)
    void ResolveMultisampledColor(RenderSurfaceBase* source, RenderSurfaceBase* destination) override;
    void DiscardContents(RenderSurfaceBase* surface) override;
    void CopyDepthToTexture(RenderSurfaceBase* color, RenderSurfaceBase* depth) override;
    RenderSurfaceBase* GetActiveRenderColorSurface(int index) const override;
    RenderSurfaceBase* GetActiveRenderDepthSurface() const override;
    int GetActiveRenderTargetCount() const override;
    int GetActiveCubemapFace() const override;
    void SetSurfaceFlags(RenderSurfaceBase*, uint32_t, uint32_t) override {}

    GFX_DEVICE_TEXTURE_UPLOAD_CALLS(GFX_DEVICE_OVERRIDE)
    void DeleteTexture(TextureID texture) override;

    bool HasExternalPresent() const override { return true; }
    void BeginFrame() override;
    void EndFrame() override;
    void PresentFrame() override;
    bool CanRender() const override { return true; }
    [[nodiscard]] bool RecoverLostDevice() override;
    void FinishRendering() override;
    void TakeContextOwnership() override;
    void GiveUpContextOwnership() override;

    [[nodiscard]] bool CaptureScreenshot(int x, int y, int width, int height, uint8_t* rgba) override;
    [[nodiscard]] bool ReadPixelsToImage(ImageView& image, int x, int y, int width, int height, int destX, int destY) override;
    void CopyTargetToSurface(RenderSurfaceBase* color, RenderSurfaceBase* depth, int x, int y, int width, int height) override;
    void PrepareDraw() override;

    void SetTextureName(TextureID texture, const char* name) override;
    void SetRenderSurfaceName(RenderSurfaceBase* surface, const char* name) override;
    void SetIndexBufferName(IndexBuffer* buffer, const char* name) override;
    void SetVertexBufferName(VertexBuffer* buffer, const char* name) override;
    void SetGpuProgramName(GpuProgram* program, const char* name) override;

    void ReloadResources() override;
    int GetDefaultRTFormat() const override;
    int GetDefaultHDRRTFormat() const override;
    intptr_t GetNativeTexturePointer(TextureID texture) override;
    // A GL texture made elsewhere (video frames) is sampled under the ID; the
    // device does not own it.
    void RegisterNativeTexture(TextureID texture, intptr_t nativeTexture) override;
    void UnregisterNativeTexture(TextureID texture) override;
    int PrepareDisplayContext(int display) override;
    bool SetActiveDisplay(int display) override;
    DynamicVBO* CreateDynamicVBO() override;

    void SetTextureCombinersThreadable(TextureCombiners* combiners, const GpuTextureBinding* textures,
                                       const Vector4f* scaleOffsets, const Vector4f* colors) override;
    void SetShadersThreadable(GpuProgram* const programs[kShaderTypeCount], const GpuParameterSet* const params[kShaderTypeCount],
                              const uint8_t* const values[kShaderTypeCount]) override;

    // --- For the rest of the OpenGL ES code --------------------------------------------------
    // Every glUseProgram goes through here: a new program gets all transform
    // dirty bits (it has not received the built-in matrices yet).
    void UseProgram(GLuint program);
    // A program being destroyed stops being the current one: the next draw
    // without a new binding takes the fixed-function path.
    void ForgetGpuProgram(const GlslGpuProgramGLES* program);
    GLStateMirror& GetState() { return m_State; }
    RenderTargetsGLES& GetRenderTargets() { return m_Targets; }
    ConstantBufferSetGLES& GetConstantBuffers() { return m_ConstantBuffers; }
    FixedFunctionCacheGLES& GetFixedFunctionCache() { return *m_FixedFunctionCache; }
    SkinningCacheGLES& GetSkinningCache() { return *m_SkinningCache; }
    // The clear path without applying the pending target (the target code
    // clears freshly bound surfaces through it).
    void ClearBuffers(uint32_t clearFlags, const float color[4], float depth, int stencil);
    // Forgets every GL object without deleting it: the context is gone.
    void OnDeviceLost();
    // The format of the current colour surface as a render-texture format.
    int GetCurrentColorSurfaceRTFormat() const;

private:
    void ResetStateMirror();
    void IssueInitialGLState();
    void ApplyFrontFace();
    const BlendStateGLES* InternBlend(const GfxBlendState& state);
    const DepthStateGLES* InternDepth(const GfxDepthState& state);
    const StencilStateGLES* InternStencil(const GfxStencilState& state);
    const RasterStateGLES* InternRaster(const GfxRasterState& state);
    void ApplyBlend(const BlendStateGLES* state, float alphaRef);
    void ApplyStencil(const StencilStateGLES* state, int stencilRef);
    void ApplyDepth(const DepthStateGLES* state);
    void SendBuiltinMatrices(const GpuParameterSet& params, uint32_t dirty);
    // Built-in values the generated fixed-function programs read, every draw.
    void SetFixedFunctionBuiltins();
    // Without a GLSL program: the generated program of the current state,
    // made current with its values; its parameters, or null when it failed.
    const GpuParameterSet* ApplyFixedFunctionProgram();

    GLStateMirror m_State;
    int m_CombinerStageCount;
    GlslGpuProgramGLES* m_CurrentProgram;   // null: no GLSL program (fixed function)
    const GpuParameterSet* m_CurrentParams;
    dynamic_array<uint8_t> m_ParamValues;   // copy of the values bound with the program
    ConstantBufferSetGLES m_ConstantBuffers;
    VertexDeclarationCacheGLES m_VertexDeclarations;
    RenderTargetsGLES m_Targets;
    bool m_MirroredWinding;
    // The generated programs live and die with this device (and its context).
    FixedFunctionCacheGLES* m_FixedFunctionCache; // owned
    SkinningCacheGLES* m_SkinningCache;           // owned
};

// The OpenGL ES device the engine talks to (the device-side one).
GfxDeviceGLES& GetGLESDevice();

// Creation paths of the two levels.
GfxDevice* CreateGfxDeviceGLES20();
GfxDevice* CreateGfxDeviceGLES30();
