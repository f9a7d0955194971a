#pragma once
#include <array>
#include <map>
#include <type_traits>

#include "Runtime/GfxDevice/Device/GfxDeviceCallLists.h"
#include "Runtime/Core/Threads/CommandStreamBuffer.h"
#include "Runtime/GfxDevice/Device/GfxDevice.h"
#include "Runtime/GfxDevice/Shaders/GpuProgram.h"
#include "Runtime/GfxDeviceThreaded/DeviceCommands.h"
#include "Runtime/GfxDeviceThreaded/ThreadedProxies.h"

class GfxDeviceWorker;
class ThreadedDisplayList;

// Flags of CreateDeviceClient.
enum
{
    kGfxClientThreaded = 1 << 0,      // the worker runs a thread
    kGfxClientDeviceFlag = 1 << 1,    // passed on to the real-device factory
    kGfxClientDirectDevice = 1 << 2,  // make the real device alone, no client
    kGfxClientWithoutWorker = 1 << 3, // a client without worker and real device
    kGfxClientNoThread = 1 << 4       // threaded stream, but the worker runs on the calling thread
};

// A recording context: a stream and what recording gathers beside it.
struct ClientRecordingContext
{
    ClientRecordingContext();
    ~ClientRecordingContext();
    void Reset();

    CommandStreamBuffer* stream; // owned
    GpuPatchList patches;
    bool unrecordable;
    bool shadersSet;
    uint8_t activeStages[kShaderTypeCount];
    int fogRecord; // -1 none recorded, -2 disabled, else offset of the fog record
    int auxValue;
    dynamic_array<ThreadedDisplayList*> heldLists; // lists called while recording, one reference each
};

// The device the engine talks to when the device runs on the worker: each
// operation is written into the command stream (serializing) or forwarded to
// the real device on the calling thread (direct). State the engine reads
// back is mirrored here, so getters never wait for the worker.
//
// It takes shader values already resolved on the main thread (a threadable
// device to its callers), so that parameter filling reads this client's
// built-in values, never the worker's.
class GfxDeviceClient final : public GfxThreadableDevice
{
public:
    GfxDeviceClient(bool threaded, bool withoutWorker);
    ~GfxDeviceClient() override;

    // Creation steps after construction (CreateDeviceClient runs them).
    [[nodiscard]] bool StartWorker(int renderer, bool startThread, int deviceFlag);
    void AttachRealDevice(GfxDevice* device);
    void SetPropertiesWithoutDevice();

    void InvalidateState() override;
    void PreparePluginEvent() override {}
    void FinishPluginEvent() override {}
    void SetMaxQueuedFrames(int frames) override;
    void Clear(uint32_t clearFlags, const float color[4], float depth, int stencil) override;
    void SetInvertProjection(bool invert) override;
    GFX_DEVICE_STATE_OBJECT_CALLS(GFX_DEVICE_OVERRIDE)
    void SetAuxStateValue(int value) override;
    void SetSRGBWrite(bool enable) override;
    bool GetSRGBWrite() override { return m_SRGBWrite; }
    void SetInvertCulling(bool invert) override;
    void SetForcedCullMode(int cullMode) override;
    void SetWireframe(bool wire) override;
    bool GetWireframe() const override { return m_Wireframe; }

    GFX_DEVICE_TRANSFORM_CALLS(GFX_DEVICE_OVERRIDE)
    void GetWorldMatrix(Matrix4x4f& out) const override { out = m_WorldMatrix; }
    void GetViewMatrix(Matrix4x4f& out) const override;
    void GetProjectionMatrix(Matrix4x4f& out) const override { out = m_ProjectionAsGiven; }
    void GetDeviceProjectionMatrix(Matrix4x4f& out) const override;
    void SetLODFade(float fade) override;
    void SetLightmapScaleOffset(const Vector4f& scaleOffset) override;

    void SetMaterial(const float ambient[4], const float diffuse[4], const float specular[4], const float emissive[4],
                     float shininess) override;
    void SetFog(const GfxFogParams& fog) override;
    void DisableFog() override;
    // Recording operations: each value is a constant or comes from a property
    // of the sheet; while a list is recorded, property values that may change
    // later (global, built-in or not found yet) become patch points, written
    // anew at every play. Outside a recording they set the resolved values.
    void RecordBlendState(const DeviceBlendState* state, const RecordedFloat& alphaRef, const Glintor::PropertySheet* sheet,
                          const void* context) override;
    // Ambient, diffuse, specular and emission vector properties, then the shininess float.
    void RecordMaterial(const RecordedVector colors[4], const RecordedFloat& shininess, const Glintor::PropertySheet* sheet,
                        const void* context) override;
    void RecordColor(const RecordedVector& color, const Glintor::PropertySheet* sheet, const void* context) override;
    // Properties: the colour (a vector), then start, end and density (floats).
    void RecordFog(int fogMode, const RecordedVector& color, const RecordedFloat values[3], const Glintor::PropertySheet* sheet,
                   const void* context) override;

    void SetViewport(const RectInt& rect) override;
    RectInt GetViewport() const override { return m_Viewport; }
    void SetScissorRect(const RectInt& rect) override;
    void DisableScissor() override;
    bool IsScissorEnabled() const override { return m_ScissorState == 1; }
    RectInt GetScissorRect() const override { return m_ScissorRect; }

    TextureCombiners* CreateTextureCombiners(int count, const TextureCombinerDesc* descs, const Glintor::PropertySheet* sheet,
                                             int flags) override;
    void DeleteTextureCombiners(TextureCombiners*& combiners) override;
    void SetTextureCombiners(TextureCombiners* combiners, const Glintor::PropertySheet* sheet, const void* context) override;
    void SetTextureCombinersThreadable(TextureCombiners* combiners, const GpuTextureBinding* textures,
                                       const Vector4f* scaleOffsets, const Vector4f* colors) override;
    void SetTextureParams(TextureID texture, TextureDimension dim, int filter, int wrap, int anisoLevel, bool hasMipMap,
                          int colorSpace) override;
    void SetShaderProperties(const MaterialPropertyBlock& properties) override;
    GpuProgram* CreateGpuProgram(const char* text, CreateGpuProgramOutput& output) override;
    void SetShadersMainThread(GpuProgram* const programs[kShaderTypeCount], const Glintor::PropertySheet* sheet,
                              const void* context) override;
    void SetShadersThreadable(GpuProgram* const programs[kShaderTypeCount], const GpuParameterSet* const params[kShaderTypeCount],
                              const uint8_t* const values[kShaderTypeCount]) override;
    bool IsShaderActive(ShaderType type) const override;
    void DestroyGpuProgramParameters(GpuParameterSet* params) override;
    GFX_DEVICE_VERTEX_LIGHT_CALLS(GFX_DEVICE_OVERRIDE)

    GFX_DEVICE_BUFFER_CALLS(GFX_DEVICE_OVERRIDE)
    void DrawBuffers(IndexBuffer* indexBuffer, const VertexStreamSource* streams, int streamCount,
                     const DrawBuffersRange* ranges, int rangeCount, VertexDeclaration* declaration,
                     const VertexInputBindings& bindings) override;
    void ScheduleSkinningJobs(JobFunc* function, SkinningJobRecord* jobs, int count) override;
    void WaitSkinningJob(uint32_t fence) override;
    void WaitAllSkinningJobs() override;

    void AddBatchStats(int primitives, int vertices, int ranges) override;
    void BeginDynamicBatching(const VertexInputBindings& bindings, uint32_t channelMask, uint32_t stride,
                              VertexDeclaration* declaration, uint32_t vertexCount, uint32_t indexCount,
                              int topology) override;
    void DynamicBatchMesh(const Matrix4x4f& matrix, const BatchVertexSource& source, uint32_t firstVertex,
                          uint32_t vertexCount, const uint16_t* indices, uint32_t indexCount, int flags) override;
    void EndDynamicBatching(int transformType) override;
    void DynamicBatchBillboards(const void* items, int itemCount, const void* templates, int count,
                                BillboardWriter writer) override;
    void DynamicBatchSprite(const Matrix4x4f& matrix, const void* vertices, uint32_t vertexCount, const uint16_t* indices,
                            uint32_t indexCount, uint32_t color) override;
    void AddDrawCallStats(int primitives, int vertices, int objects) override;
    void AddImmediateDrawStats() override;

    void ReleaseSharedMeshData(ThreadSharedObject* data) override;
    void ReleaseSharedTextureData(ThreadSharedObject* data) override;
    GPUSkinPoseBuffer* CreateGPUSkinPoseBuffer() override;
    void DeleteGPUSkinPoseBuffer(GPUSkinPoseBuffer* buffer) override;
    void UpdateSkinPoseBuffer(GPUSkinPoseBuffer* buffer, const Matrix4x4f* bones, int boneCount) override;
    void RunGpuSkinning(const VertexStreamSource& source, VertexBuffer* boneInfo, GPUSkinPoseBuffer* pose,
                        VertexBuffer* destination, int vertexCount, int bonesPerVertex, uint32_t channelMask,
                        bool runNow) override;

    GFX_DEVICE_RENDER_SURFACE_CALLS(GFX_DEVICE_OVERRIDE)
    void DiscardContents(RenderSurfaceBase* surface) override;
    void NoteActiveSurfaces() override;
    void NoteRenderSurface(RenderSurfaceBase* surface) override;
    RenderSurfaceBase* GetActiveRenderColorSurface(int index) const override;
    RenderSurfaceBase* GetActiveRenderDepthSurface() const override { return m_ActiveDepth; }
    int GetActiveRenderTargetCount() const override { return m_ActiveColorCount; }
    int GetActiveCubemapFace() const override { return m_CubemapFace; }
    bool IsTextureSizeSupported(int width, int height) const override;
    void RegisterNativeTexture(TextureID texture, intptr_t nativeTexture) override;
    void UnregisterNativeTexture(TextureID texture) override;
    GFX_DEVICE_TEXTURE_UPLOAD_CALLS(GFX_DEVICE_OVERRIDE)
    SparseTextureTileSize CreateSparseTexture(TextureID texture, int width, int height, int format, int mipCount,
                                              int colorSpace) override;
    void UploadSparseTextureTile(TextureID texture, int tileX, int tileY, int mip, const uint8_t* data, size_t dataSize,
                                 int rowPitch) override;

    bool HasExternalPresent() const override;
    void BeginFrame() override;
    void EndFrame() override;
    void PresentFrame() override { PresentWithRecord(nullptr); }
    void PresentWithRecord(const GfxPresentRecord* record) override;
    bool CanRender() const override;
    [[nodiscard]] bool RecoverLostDevice() override;
    void DropDynamicResources() override;
    void FinishRendering() override;
    void PlaceCpuFence() override;
    uint32_t NextCpuFenceId() override;
    void WaitForCpuFence(uint32_t fence) override;
    void TakeContextOwnership() override;
    void GiveUpContextOwnership() override;

    void ImmediateVertex(float x, float y, float z) override;
    void ImmediateBegin(GfxPrimitiveType type, const VertexInputBindings* bindings) override;
    void ImmediateEnd() override;

    [[nodiscard]] bool CaptureScreenshot(int x, int y, int width, int height, uint8_t* rgba) override;
    [[nodiscard]] bool ReadPixelsToImage(ImageView& image, int x, int y, int width, int height, int destX, int destY) override;
    void CopyTargetToSurface(RenderSurfaceBase* color, RenderSurfaceBase* depth, int x, int y, int width, int height) override;
    void PrepareDraw() override;
    void SetFrameFlag(int value) override;

    void ResetFrameStats() override;
    void BeginFrameStats() override;
    void EndFrameStats() override;
    void SaveStats() override;
    void RestoreStats() override;
    void SyncFrameStats() override;
    void SetGlobalDepthBias(float bias, float slopeBias) override;

    void SetTextureName(TextureID texture, const char* name) override;
    void SetRenderSurfaceName(RenderSurfaceBase* surface, const char* name) override;
    void SetIndexBufferName(IndexBuffer* buffer, const char* name) override;
    void SetVertexBufferName(VertexBuffer* buffer, const char* name) override;
    void SetGpuProgramName(GpuProgram* program, const char* name) override;

    void ReloadResources() override {}
    int GetDefaultRTFormat() const override;
    int GetDefaultHDRRTFormat() const override;
    void* GetNativeDeviceObject() override;
    intptr_t GetNativeTexturePointer(TextureID texture) override;
    intptr_t GetTextureHandle(TextureID texture) override;

    void SetComputeBufferData(uint32_t id, const void* data, size_t size) override;
    void GetComputeBufferData(uint32_t id, void* destination, size_t size) override;
    intptr_t CreateComputeProgram(const uint8_t* code, size_t codeSize) override;
    void DestroyComputeProgram(intptr_t& program) override;
    void CreateComputeConstantBuffers(int count, const uint32_t* sizes, uint32_t* outIDs) override;
    void DestroyComputeConstantBuffers(int count, const uint32_t* ids) override;
    void DestroyComputeBuffer(uint32_t id) override;
    void UpdateComputeConstantBuffers(int count, const uint32_t* ids, uint32_t dirtyMask, const uint8_t* data,
                                      const uint32_t* sizes, const uint32_t* offsetsAndBindings) override;
    void UpdateComputeResources(int textureCount, const void* textures, const void* samplers, int bufferCount,
                                const void* buffers) override;
    void DispatchComputeProgramIndirect(uint32_t handle) override;
    void DispatchComputeProgram(intptr_t program, int threadsX, int threadsY, int threadsZ) override;

    bool IsStereoSupported() const override;
    bool IsStereoEnabled() const override { return m_StereoAnswer != 0; }
    bool SetActiveDisplay(int display) override;
    DynamicVBO* CreateDynamicVBO() override;

    // The overrides that only forward, from the command table.
#define GFX_COMMAND(name, id, payload, flags, ...)
#define GFX_COMMAND_DECODED(name, id, payload, flags)
#define GFX_COMMAND_FORWARD(name, id, payload, flags, parameters, arguments, value, ...) void name parameters override;
#include "Runtime/GfxDeviceThreaded/DeviceCommands.def"
#undef GFX_COMMAND
#undef GFX_COMMAND_DECODED
#undef GFX_COMMAND_FORWARD

    // Display-list recording.
    virtual bool BeginRecording();
    virtual bool EndRecording(ThreadedDisplayList** outList, const Glintor::PropertySheet* properties);

    // --- The client's side of the stream, for its own objects -----------------------------------
    bool IsThreaded() const { return m_Threaded; }
    bool IsSerializing() const { return m_Serializing; }
    GfxDevice* GetRealDevice() const { return m_RealDevice; }
    GfxDeviceWorker* GetWorker() const { return m_Worker; }
    // The stream itself, its write position handed back first: what is
    // written through it lands after every command sent so far.
    CommandStreamBuffer& GetCurrentStream() { return DirectStream(); }
    ClientRecordingContext& GetCurrentContext() { return *m_CurrentContext; }
    // Inline at every call: a call of its own would cost about as much as the write.
    __attribute__((always_inline)) void WriteCommand(DeviceCommandId id)
    {
        m_Writer.Write<int32_t>(static_cast<int32_t>(id));
    }
    template <class T>
    __attribute__((always_inline)) void WriteCommand(DeviceCommandId id, const T& payload);
    // A command with the payload its table row names.
    template <DeviceCommandId Id>
    __attribute__((always_inline)) void Send(const typename GfxCommandTraits<Id>::Payload& payload)
    {
        WriteCommand(Id, payload);
    }
    template <DeviceCommandId Id>
    __attribute__((always_inline)) void Send()
    {
        static_assert(std::is_same<typename GfxCommandTraits<Id>::Payload, GfxCmdNone>::value, "the row names a payload");
        WriteCommand(Id);
    }
    // Makes the written commands visible to the worker (and, without a
    // worker thread, executes them).
    void Publish();
    // Publishes, then waits until the worker has executed the last command.
    void PublishAndWait();
    // Whether requests that wait for an answer go to the worker (else the
    // real device answers on this thread).
    bool AnswersOnWorker() const;
    // Writes a request into the ring (also while recording), publishes it and
    // waits until the worker has executed it.
    // Through the ring even while recording: the list would run the request
    // only after the wait, which would never end.
    template <DeviceCommandId Id, class... Payload>
    void SendAndWait(const Payload&... payload);
    // A data block in one of three forms (by pointer, streamed, in place).
    void WriteBufferData(const void* data, uint32_t size, bool byPointer);
    // Writes a block always in chunks (dynamic vertex data, compute data);
    // the caller publishes once its command is complete.
    void WriteStreamedData(const void* data, uint32_t size);
    // Publishes without running anything (the command is not complete yet).
    void SubmitOnly();
    // The fog a played list leaves behind.
    void SetFogMirror(const GfxFogParams& fog) { m_FogParams = fog; }
    int GetPresentWaits() const { return m_PresentWaits; }
    uint32_t GetIssuedFences() const { return m_IssuedFences; }

private:
    // The current stream for writes that go through it rather than the held
    // writer (blocks, alignment, publishing, positions): the held position is
    // handed back first, and the next command sent takes it again.
    CommandStreamBuffer& DirectStream()
    {
        m_Writer.Detach();
        return *m_CurrentStream;
    }
    void SetCurrentStream(CommandStreamBuffer* stream)
    {
        m_Writer.Bind(stream);
        m_CurrentStream = stream;
    }
    // A value source: the constant or the property's value into `out`; while
    // recording, a patch point at `offset` in the list when the value may change.
    void FloatSource(const RecordedFloat& source, const Glintor::PropertySheet* sheet, const void* context, float& out,
                     uint32_t offset);
    void VectorSource(const RecordedVector& source, const Glintor::PropertySheet* sheet, const void* context, float out[4],
                      uint32_t offset);
    // Where the payload of a recorded command starts, once its id is written.
    uint32_t BeginRecordedPayload(DeviceCommandId id);

    template <DeviceCommandId Id, class Record, class Desc, class Real>
    Real* FindOrCreateState(std::map<std::array<uint8_t, sizeof(Desc)>, Record*>& cache, const Desc& desc,
                            Real* (GfxDevice::*create)(const Desc&));
    template <DeviceCommandId Id>
    void WriteLabel(const typename GfxCommandTraits<Id>::Payload& handle, const char* name);
    void ReleaseStaging(uint8_t*& staging, size_t& offset, size_t& size);
    template <DeviceCommandId Id, class Wrapper>
    void WriteBufferUpdate(Wrapper* wrapper, int usage, int mode, size_t size, const void* data,
                           uint32_t flags);
    template <class Wrapper>
    void* StageBufferWrite(Wrapper* wrapper, size_t offset, size_t size);
    template <DeviceCommandId Id, class Wrapper>
    void WriteStagedBuffer(Wrapper* wrapper, size_t bytesWritten);
    template <DeviceCommandId Id, class Wrapper, class Base>
    Base* CreateBufferProxy(Base* (GfxDevice::*create)());
    template <DeviceCommandId Id, class Wrapper, class Base>
    void UpdateBufferProxy(Base* buffer, int usage, int mode, size_t size, const void* data, uint32_t flags,
                           void (GfxDevice::*update)(Base*, int, int, size_t, const void*, uint32_t));
    template <class Wrapper, class Base>
    void* BeginBufferProxyWrite(Base* buffer, size_t offset, size_t size, void* (GfxDevice::*begin)(Base*, size_t, size_t));
    template <DeviceCommandId Id, class Wrapper, class Base>
    void EndBufferProxyWrite(Base* buffer, size_t bytesWritten, void (GfxDevice::*end)(Base*, size_t));
    template <DeviceCommandId Id, class Wrapper, class Base>
    void DeleteBufferProxy(Base* buffer, void (GfxDevice::*remove)(Base*));
    void LinkBuffer(IndexBuffer* buffer) { RegisterIndexBuffer(buffer); }
    void LinkBuffer(VertexBuffer* buffer) { RegisterVertexBuffer(buffer); }
    // Unlinks the wrapper; true when the worker deletes it (serializing).
    template <DeviceCommandId Id, class Wrapper>
    [[nodiscard]] bool SendBufferDelete(Wrapper* wrapper);
    RenderSurfaceBase* RealColorSurface(RenderSurfaceBase* surface) const;
    RenderSurfaceBase* RealDepthSurface(RenderSurfaceBase* surface) const;
    void SetUseState(RenderSurfaceBase* surface, int state);
    bool StatsTiming() const { return m_StatsTiming; }
    void MarkUnrecordable();
    void ResetTransformMirror();
    void CopyBackBufferSizes();

    GfxDeviceWorker* m_Worker;   // owned; null without a worker
    GfxDevice* m_RealDevice;     // owned by the worker
    bool m_Threaded;
    bool m_Serializing;
    int m_RecordingDepth;
    CommandStreamBuffer* m_CurrentStream;
    ClientRecordingContext m_Contexts[2]; // main, recording
    ClientRecordingContext* m_CurrentContext;
    // The commands' write position in the current stream, held here between
    // calls: a command costs the compare and the stores, with no look into
    // the stream. After the contexts: it is gone before their streams.
    CommandStreamBuffer::HeldWriter m_Writer;

    std::map<std::array<uint8_t, sizeof(GfxBlendState)>, ClientBlendRecord*> m_BlendStates;
    std::map<std::array<uint8_t, sizeof(GfxDepthState)>, ClientDepthRecord*> m_DepthStates;
    std::map<std::array<uint8_t, sizeof(GfxStencilState)>, ClientStencilRecord*> m_StencilStates;
    std::map<std::array<uint8_t, sizeof(GfxRasterState)>, ClientRasterRecord*> m_RasterStates;
    std::map<std::array<uint8_t, sizeof(ChannelLayout)>, ThreadedVertexDeclaration*> m_Declarations;

    Matrix4x4f m_WorldMatrix;
    Matrix4x4f m_ProjectionAsGiven;
    Matrix4x4f m_WorldViewMatrix;
    int m_TransformDirty; // 1 world, 2 view, 4 projection
    RectInt m_Viewport;
    RectInt m_ScissorRect;
    int m_ScissorState; // -1 unknown, 0 off, 1 on
    RenderSurfaceBase* m_ActiveColor[RenderTargetSetup::kMaxColorSurfaces];
    RenderSurfaceBase* m_ActiveDepth;
    int m_ActiveColorCount;
    int m_CubemapFace;
    int m_OwnershipCount;
    uint32_t m_IssuedFences;
    int m_StereoAnswer;
    int m_PresentCounter;
    bool m_PresentOutstanding;
    int m_PresentWaits;
    bool m_Wireframe;
    bool m_SRGBWrite;
    bool m_StatsTiming;
    ClientSurfaceRecord* m_BackBufferColorRecord; // owned
    ClientSurfaceRecord* m_BackBufferDepthRecord;
    dynamic_array<uint8_t> m_ValueScratch; // parameter values prepared on the main thread
};

template <class T>
inline void GfxDeviceClient::WriteCommand(DeviceCommandId id, const T& payload)
{
    m_Writer.WritePair(static_cast<int32_t>(id), payload);
}

template <DeviceCommandId Id, class... Payload>
void GfxDeviceClient::SendAndWait(const Payload&... payload)
{
    CommandStreamBuffer* saved = m_CurrentStream;
    SetCurrentStream(m_Contexts[0].stream);
    Send<Id>(payload...);
    PublishAndWait();
    SetCurrentStream(saved);
}

// Creates the engine's device: the real device alone (flag bit 2), or a
// client over a real device made by the worker. Prints
// "GfxDevice: creating device client; threaded=%i".
GfxDevice* CreateDeviceClient(int renderer, int flags);
