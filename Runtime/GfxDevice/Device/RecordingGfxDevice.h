/*
 * Runs engine code against the device interface with no GPU behind it and lets the caller inspect
 * what was issued. Calls fall into three groups: some store state that getters return or that
 * later records copy, some append to a record list or raise a counter, and the rest do nothing or
 * return a fixed answer. A typical use issues calls, reads the lists through the accessors, and
 * calls ClearRecords before the next step. Draw records point at declarations the device owns, so
 * they should not be followed after the device is gone.
 */
#pragma once
#include <array>
#include <map>
#include <string>
#include <vector>
#include "Runtime/GfxDevice/Device/GfxDeviceCallLists.h"
#include "Runtime/GfxDevice/Device/GfxDevice.h"

// A device without a GPU for tests of what runs above the device: buffers
// live in memory, state objects are interned like a real device's, and
// every draw, clear and target change is recorded with copies of what it
// would have read.
class RecordingGfxDevice : public GfxThreadableDevice
{
public:
    // Filled by DrawBuffers. Contents are held by value, apart from the declaration, which stays a
    // pointer to the device's interned object and can be compared to check that two draws used the
    // same layout.
    struct RecordedDraw
    {
        int streamCount;
        std::vector<DrawBuffersRange> ranges;
        std::vector<uint8_t> vertices;  // stream 0's bytes at the time of the draw
        // 0 when the draw had no streams.
        uint32_t stride;                // stream 0's stride
        std::vector<uint16_t> indices;  // the index buffer's contents, or empty
        VertexDeclaration* declaration;
        VertexInputBindings bindings;
        // The world matrix when the draw was issued; the view and projection are not recorded with
        // it.
        Matrix4x4f world;
        bool mirrored;                  // the mirrored-winding flag at the time of the draw
    };
    struct RecordedClear
    {
        uint32_t flags;
        float color[4];
        float depth;
        int stencil;
        // When this is false the rectangle below is still filled, with whatever the device last
        // held, and did not limit the clear.
        bool scissorEnabled;  // the scissor at the time of the clear
        RectInt scissor;
    };

    explicit RecordingGfxDevice(int renderer = kGfxRendererOpenGLES30);
    ~RecordingGfxDevice() override;

    void Clear(uint32_t clearFlags, const float color[4], float depth, int stencil) override;
    // Expands to the override declarations of the create and set calls for blend, depth, stencil
    // and raster states, which the source file defines.
    GFX_DEVICE_STATE_OBJECT_CALLS(GFX_DEVICE_OVERRIDE)
    void SetSRGBWrite(bool) override {}
    // Stays false whatever SetSRGBWrite was given, since the setter stores nothing; the wireframe
    // pair behaves the same way.
    bool GetSRGBWrite() override { return false; }
    void SetInvertCulling(bool invert) override;
    void SetForcedCullMode(int cullMode) override { m_ForcedCullMode = cullMode; }
    void SetWireframe(bool) override {}
    bool GetWireframe() const override { return false; }

    // Has to follow SetViewMatrix, which resets this matrix to identity.
    void SetWorldMatrix(const Matrix4x4f& matrix) override { m_World = matrix; }
    void SetViewMatrix(const Matrix4x4f& matrix) override;
    void SetProjectionMatrix(const Matrix4x4f& matrix) override { m_Projection = matrix; }
    void GetWorldViewMatrix(Matrix4x4f& out) override;
    void GetWorldMatrix(Matrix4x4f& out) const override { out = m_World; }
    void GetViewMatrix(Matrix4x4f& out) const override { out = m_View; }
    void GetProjectionMatrix(Matrix4x4f& out) const override { out = m_Projection; }
    // Returns the projection exactly as it was set, with no conversion for an API's clip space.
    void GetDeviceProjectionMatrix(Matrix4x4f& out) const override { out = m_Projection; }
    // Copied into each later draw, so it must be set before the draw it belongs to.
    void SetMirroredWinding(bool mirrored) override { m_MirroredWinding = mirrored; }

    void SetViewport(const RectInt& rect) override { m_Viewport = rect; }
    RectInt GetViewport() const override { return m_Viewport; }
    void SetScissorRect(const RectInt& rect) override;
    // Only the flag changes: GetScissorRect keeps returning the last rectangle, and SetScissorRect
    // turns the scissor on again.
    void DisableScissor() override { m_ScissorEnabled = false; }
    bool IsScissorEnabled() const override { return m_ScissorEnabled; }
    RectInt GetScissorRect() const override { return m_Scissor; }

    // No combiners object is ever made, so the result is null for any input and the delete call
    // below has only the caller's pointer to reset.
    TextureCombiners* CreateTextureCombiners(int, const TextureCombinerDesc*, const Glintor::PropertySheet*, int) override
    {
        return nullptr;
    }
    void DeleteTextureCombiners(TextureCombiners*& combiners) override { combiners = nullptr; }
    void SetTexture(ShaderType, int unit, int, TextureID texture, TextureDimension, float) override;
    void SetTextureParams(TextureID, TextureDimension, int, int, int, bool, int) override {}
    // Counts the calls without keeping the properties, so a test can check how often they were
    // applied but not their values.
    void SetShaderProperties(const MaterialPropertyBlock& properties) override;
    bool IsShaderActive(ShaderType) const override { return false; }
    void DestroyGpuProgramParameters(GpuParameterSet* params) override;
    void DisableLights(int) override {}
    // Lights go through the shared base code, unlike the ambient colour, which is dropped.
    void SetLight(int light, const GfxVertexLight& data) override { SetupVertexLight(light, data); }
    void SetAmbient(const float[4]) override {}

    GFX_DEVICE_BUFFER_CALLS(GFX_DEVICE_OVERRIDE)
    void DrawBuffers(IndexBuffer* indexBuffer, const VertexStreamSource* streams, int streamCount,
                     const DrawBuffersRange* ranges, int rangeCount, VertexDeclaration* declaration,
                     const VertexInputBindings& bindings) override;

    GFX_DEVICE_RENDER_SURFACE_CALLS(GFX_DEVICE_OVERRIDE)
    void ResolveMultisampledColor(RenderSurfaceBase*, RenderSurfaceBase*) override {}
    void DiscardContents(RenderSurfaceBase* surface) override;
    RenderSurfaceBase* GetActiveRenderColorSurface(int index) const override;
    RenderSurfaceBase* GetActiveRenderDepthSurface() const override { return m_Targets.depth; }
    int GetActiveRenderTargetCount() const override { return m_Targets.colorCount; }
    int GetActiveCubemapFace() const override { return m_Targets.cubemapFace; }

    // Texture uploads are discarded and leave no record, so pixel data passed here cannot be read
    // back.
    void UploadTexture2D(TextureID, TextureDimension, const uint8_t*, size_t, int, int, int, int, uint32_t, int, int) override {}
    void UploadTextureSubData2D(TextureID, const uint8_t*, size_t, int, int, int, int, int, int, int) override {}
    void UploadTextureCube(TextureID, const uint8_t*, size_t, size_t, int, int, int, uint32_t, int) override {}
    void UploadTexture3D(TextureID, const uint8_t*, size_t, int, int, int, int, int, uint32_t) override {}
    void DeleteTexture(TextureID) override {}

    bool HasExternalPresent() const override { return true; }
    // Begin and end only switch the base class's inside-frame flag; records are not cleared
    // between frames.
    void BeginFrame() override { SetInsideFrame(true); }
    void EndFrame() override { SetInsideFrame(false); }
    void PresentFrame() override { ++m_PresentCount; }
    bool CanRender() const override { return true; }
    void FinishRendering() override {}
    // Reports failure without touching the output buffer, as does the image read below, so callers
    // take their failure path.
    [[nodiscard]] bool CaptureScreenshot(int, int, int, int, uint8_t*) override { return false; }
    [[nodiscard]] bool ReadPixelsToImage(ImageView&, int, int, int, int, int, int) override { return false; }
    void CopyTargetToSurface(RenderSurfaceBase*, RenderSurfaceBase*, int, int, int, int) override {}
    void PrepareDraw() override {}
    void ReloadResources() override {}
    DynamicVBO* CreateDynamicVBO() override;

    void SetTextureCombinersThreadable(TextureCombiners*, const GpuTextureBinding*, const Vector4f*, const Vector4f*) override {}
    void SetShadersThreadable(GpuProgram* const[kShaderTypeCount], const GpuParameterSet* const[kShaderTypeCount],
                              const uint8_t* const[kShaderTypeCount]) override {}

    // --- What the tests read --------------------------------------------------------------------
    const std::vector<RecordedDraw>& GetDraws() const { return m_Draws; }
    // The accessors return references to the live lists. A later recording may move the elements
    // and ClearRecords removes them, so copy whatever has to outlast either.
    const std::vector<RecordedClear>& GetClears() const { return m_Clears; }
    const std::vector<RenderTargetSetup>& GetTargetChanges() const { return m_TargetChanges; }
    int GetShaderPropertyCalls() const { return m_ShaderPropertyCalls; }
    // Runs over the life of the device, because ClearRecords does not reset it.
    int GetPresentCount() const { return m_PresentCount; }
    bool GetMirroredWinding() const { return m_MirroredWinding; }
    // Counts distinct blend descriptions rather than create calls: creating A, B and A again gives
    // 2. ClearRecords leaves it alone.
    size_t GetBlendStateCount() const { return m_Blends.size(); }
    void ClearRecords();

private:
    // A byte array compares lexicographically, which gives the maps an ordering without the
    // descriptions needing a comparison operator.
    template<size_t N> using Key = std::array<uint8_t, N>;

    std::vector<RecordedDraw> m_Draws;
    std::vector<RecordedClear> m_Clears;
    std::vector<RenderTargetSetup> m_TargetChanges;
    // These four maps own their state objects by value. Callers hold pointers into them, so
    // erasing an entry would leave those pointers dangling.
    std::map<Key<sizeof(GfxBlendState)>, DeviceBlendState> m_Blends;
    std::map<Key<sizeof(GfxDepthState)>, DeviceDepthState> m_Depths;
    std::map<Key<sizeof(GfxStencilState)>, DeviceStencilState> m_Stencils;
    std::map<Key<sizeof(GfxRasterState)>, DeviceRasterState> m_Rasters;
    // Owns its declarations through raw pointers, which the destructor deletes.
    std::map<Key<sizeof(ChannelLayout)>, VertexDeclaration*> m_Declarations;
    Matrix4x4f m_World;
    Matrix4x4f m_View;
    Matrix4x4f m_Projection;
    RectInt m_Viewport;
    RectInt m_Scissor;
    bool m_ScissorEnabled;
    bool m_MirroredWinding;
    // The two back buffer surfaces live inside the device, so a pointer to either is valid only as
    // long as the device is.
    RenderSurfaceBase m_BackColor;
    RenderSurfaceBase m_BackDepth;
    // The targets bound now, which SetRenderTargets compares against to skip repeated setups.
    RenderTargetSetup m_Targets;
    int m_ShaderPropertyCalls;
    int m_PresentCount;
};
