#include "Runtime/GfxDeviceMetal/GfxDeviceMetal.h"

#include <cstring>

#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/GfxDevice/Batching/DynamicVBO.h"
#include "Runtime/GfxDevice/Device/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/Shaders/GpuProgram.h"
#include "Runtime/GfxDeviceGLES/GLESFramePresentation.h"
#include "Runtime/GfxDeviceMetal/FixedFunctionProgramMetal.h"
#include "Runtime/Textures/Blitting/ImmediateOperations.h"

namespace
{
const char* const kDescriptorClassNames[14] = {
    "MTLDepthStencilDescriptor", "MTLStencilDescriptor", "MTLRenderPipelineDescriptor",
    "MTLRenderPipelineColorAttachmentDescriptor", "MTLRenderPassDescriptor", "MTLRenderPassAttachmentDescriptor",
    "MTLRenderPassColorAttachmentDescriptor", "MTLRenderPassDepthAttachmentDescriptor",
    "MTLRenderPassStencilAttachmentDescriptor", "MTLSamplerDescriptor", "MTLVertexDescriptor",
    "MTLVertexAttributeDescriptor", "MTLVertexBufferLayoutDescriptor", "MTLTextureDescriptor"};
enum { kClassRenderPassDescriptor = 4 };

// The one Metal device of the process.
GfxDeviceMetal* s_CurrentDevice = nullptr;

void InitBackBufferRecord(RenderSurfaceMetal& surface, bool color)
{
    InitRenderSurface(surface);
    surface.samples = 1;
    surface.flags = 0;
    surface.backBuffer = true;
    surface.colorSurface = color;
}
} // namespace

GfxDeviceMetal::GfxDeviceMetal(const MTLDeviceRef& device)
    : m_Device(device), m_FFSource(&GenerateFixedFunctionMetalProgram)
{
    std::memset(&m_Targets, 0, sizeof(m_Targets));
    for (auto& stage : m_BoundTextures)
        for (TextureID& id : stage)
            id = TextureID();
    for (int i = 0; i < 14; ++i)
        m_Classes[i] = MTLLookupClass(kDescriptorClassNames[i]);
    InitBackBufferRecord(m_BackBufferColorSurface, true);
    InitBackBufferRecord(m_BackBufferDepthSurface, false);
    SetBackBufferColorSurface(&m_BackBufferColorSurface);
    SetBackBufferDepthSurface(&m_BackBufferDepthSurface);
    m_Ring.SetDevice(m_Device);
    m_Ring.StartFrame(0);
    m_World.SetIdentity();
    m_View.SetIdentity();
    m_Projection.SetIdentity();
    m_DeviceProjection.SetIdentity();
    m_WorldView.SetIdentity();

    OnCreate();
    InvalidateState();
    ResetFrameStats();
    SetRenderer(kGfxRendererMetal);
    SetUsesOpenGLDepthRange(false);
    SetUsesHalfTexelOffset(false);
    // The back buffer's rows start at the top: rectangles are flipped for it.
    SetPresentationFlags(false, true);
    SetIsThreadable(true);
    SetMaxQueuedFrames(-1);
    SetBackBufferDepthFormat(kDepthFormat24);
    GfxDevice::SetGlobalDepthBias(0.0f, 0.0f);
    m_InvertCulling = false;
    const float ones[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    m_DefaultAttributeBuffer = m_Device->newBufferWithBytes(ones, sizeof(ones));
    m_DefaultElement = ChannelInfo{4, 0, kChannelFormatFloat, 4};
    s_CurrentDevice = this;
}

GfxDeviceMetal* GetCurrentGfxDeviceMetal()
{
    return s_CurrentDevice;
}

GfxDeviceMetal::~GfxDeviceMetal()
{
    if (s_CurrentDevice == this)
        s_CurrentDevice = nullptr;
    // Handlers run in commit order: once the last frame's have run, none is left to call this device.
    if (m_LastTaken)
        m_LastTaken->waitUntilCompleted();
    ReleaseBaseBuffers();
    m_Encoder.reset();
    m_Ring.Release();
    m_SamplerCache.clear();
    m_PipelineCache.clear();
    m_DepthStencilCache.clear();
    m_DefaultAttributeBuffer.reset();
    m_Declarations.Clear();
    m_Textures.clear();
}

// ---- Frame ------------------------------------------------------------------------------

const MTLCommandQueueRef& GfxDeviceMetal::GetCommandQueue()
{
    if (!m_Queue)
        m_Queue = m_Device->newCommandQueue();
    return m_Queue;
}

void GfxDeviceMetal::StartFrameRendering(RenderSurfaceBase* color, RenderSurfaceBase* depth, uint32_t frame)
{
    if (!m_CommandBuffer)
        m_CommandBuffer = GetCommandQueue()->commandBuffer();
    SetBackBufferSurfaces(color, depth);
    // The device's own copies are the back buffer the engine targets.
    SetBackBufferColorSurface(&m_BackBufferColorSurface);
    SetBackBufferDepthSurface(&m_BackBufferDepthSurface);
    m_BackBufferColorSurface.loadAction = kSurfaceActionDontCare;
    m_BackBufferDepthSurface.loadAction = kSurfaceActionDontCare;
    RenderTargetSetup setup = MakeRenderTargetSetup();
    setup.color[0] = &m_BackBufferColorSurface;
    setup.depth = &m_BackBufferDepthSurface;
    setup.colorCount = 1;
    SetRenderTargets(setup);
    m_FrameNumber = frame;
    m_Ring.StartFrame(frame);
}

MTLCommandBufferRef GfxDeviceMetal::TakeCommandBuffer()
{
    MTLCommandBufferRef taken = std::move(m_CommandBuffer);
    m_CommandBuffer.reset();
    m_LastTaken = taken;
    return taken;
}

void GfxDeviceMetal::SetBackBufferSurfaces(RenderSurfaceBase* color, RenderSurfaceBase* depth)
{
    if (color != nullptr && color != &m_BackBufferColorSurface)
        m_BackBufferColorSurface = *static_cast<RenderSurfaceMetal*>(color);
    if (depth != nullptr && depth != &m_BackBufferDepthSurface)
        m_BackBufferDepthSurface = *static_cast<RenderSurfaceMetal*>(depth);
}

void GfxDeviceMetal::BeginFrame()
{
    SetInsideFrame(true);
    GetCommandQueue();
    if (!m_CommandBuffer)
        m_CommandBuffer = m_Queue->commandBuffer();
}

void GfxDeviceMetal::EndFrame()
{
    SetInsideFrame(false);
}

void GfxDeviceMetal::PresentFrame()
{
    EndPass();
    // Behind a device client the client captures and notifies on its own thread.
    if (IsGfxDeviceDirect())
    {
        if (IsPresentAllowed())
            RunPresentCapture();
        NotifyPresentOfCurrentDevice();
    }
    InvalidateState();
}

void GfxDeviceMetal::ResetTargets()
{
    std::memset(&m_Targets, 0, sizeof(m_Targets));
    m_Viewport = RectInt();
    m_Scissor = RectInt();
}

// ---- Targets and passes -----------------------------------------------------------------

void GfxDeviceMetal::SetRenderTargets(const RenderTargetSetup& setup)
{
    MetalTargets targets;
    std::memset(&targets, 0, sizeof(targets));
    const int count = std::min<int>(std::max(setup.colorCount, 0), RenderTargetSetup::kMaxColorSurfaces);
    for (int i = 0; i < count; ++i)
        targets.color[i] = static_cast<RenderSurfaceMetal*>(setup.color[i]);
    targets.depth = static_cast<RenderSurfaceMetal*>(setup.depth);
    targets.colorCount = count;
    targets.mipLevel = setup.mipLevel;
    targets.face = std::min(std::max(setup.cubemapFace, 0), 5);
    if (std::memcmp(&targets, &m_Targets, sizeof(targets)) == 0)
        return;
    m_Stats.AddRenderTargetChange();
    InvalidateState();
    SetCurrentTargets(targets);
}

void GfxDeviceMetal::SetCurrentTargets(const MetalTargets& targets)
{
    EndPass();
    m_Targets = targets;
    const RenderSurfaceMetal* color = m_Targets.color[0];
    const int width = color != nullptr ? std::max(color->width >> m_Targets.mipLevel, 1) : 0;
    const int height = color != nullptr ? std::max(color->height >> m_Targets.mipLevel, 1) : 0;
    m_Viewport = RectInt(0, 0, width, height);
    m_Scissor = m_Viewport;
    m_PassState = 0;
}

void GfxDeviceMetal::EnsurePass()
{
    if (m_PassState != 1)
    {
        const float black[4] = {0.0f, 0.0f, 0.0f, 0.0f};
        BeginPass(0, black, 1.0f, 0);
    }
}

namespace
{
void SetAttachmentActions(MTLRenderPassAttachmentDescriptor& a, const RenderSurfaceMetal& surface, bool clear,
                          bool storeMultisampled)
{
    if (clear)
        a.loadAction = MTLLoadActionClear;
    else if (surface.loadAction == kSurfaceActionDontCare)
        a.loadAction = MTLLoadActionDontCare;
    else
        a.loadAction = MTLLoadActionLoad;
    if (surface.storeAction == 1 || (!storeMultisampled && surface.samples >= 2))
        a.storeAction = MTLStoreActionDontCare;
    else
        a.storeAction = MTLStoreActionStore;
}
} // namespace

void GfxDeviceMetal::BeginPass(uint32_t clearFlags, const float color[4], float depth, int stencil)
{
    if (!m_CommandBuffer)
        BeginFrame();
    auto pass = MTLNewInstance<MTLRenderPassDescriptor>(m_Classes[kClassRenderPassDescriptor]);
    for (int i = 0; i < m_Targets.colorCount; ++i)
    {
        const RenderSurfaceMetal* surface = m_Targets.color[i];
        if (surface == nullptr || !surface->texture)
            continue;
        MTLRenderPassColorAttachmentDescriptor& a = pass->colorAttachments[i];
        a.texture = surface->texture;
        a.slice = m_Targets.face;
        a.level = m_Targets.mipLevel;
        a.clearColor = {color[0], color[1], color[2], color[3]};
        SetAttachmentActions(a, *surface, (clearFlags & kGfxClearColor) != 0, true);
        if (surface->samples >= 2 && surface->storeAction != 1)
        {
            a.storeAction = MTLStoreActionMultisampleResolve;
            a.resolveTexture = surface->secondTexture;
        }
    }
    if (const RenderSurfaceMetal* surface = m_Targets.depth)
    {
        if (surface->texture)
        {
            MTLRenderPassDepthAttachmentDescriptor& a = pass->depthAttachment;
            a.texture = surface->texture;
            a.slice = m_Targets.face;
            a.clearDepth = depth;
            SetAttachmentActions(a, *surface, (clearFlags & kGfxClearDepth) != 0, false);
        }
        if (surface->secondTexture)
        {
            MTLRenderPassStencilAttachmentDescriptor& a = pass->stencilAttachment;
            a.texture = surface->secondTexture;
            a.slice = m_Targets.face;
            a.clearStencil = uint32_t(stencil);
            SetAttachmentActions(a, *surface, (clearFlags & kGfxClearStencil) != 0, false);
        }
    }
    m_Encoder = m_CommandBuffer->renderCommandEncoderWithDescriptor(*pass);
    if (!m_Encoder)
        return;
    m_PassState = 1;
    ApplyViewportAndScissor();
}

void GfxDeviceMetal::ApplyViewportAndScissor()
{
    if (m_PassState != 1 || !m_Encoder)
        return;
    m_Encoder->setViewport(MTLViewport{double(m_Viewport.x), double(m_Viewport.y), double(m_Viewport.width),
                                       double(m_Viewport.height), 0.0, 1.0});
    m_Encoder->setScissorRect(MTLScissorRect{m_Scissor.x, m_Scissor.y, m_Scissor.width, m_Scissor.height});
}

void GfxDeviceMetal::EndPass()
{
    if (m_PassState != 1)
        return;
    if (m_Encoder)
        m_Encoder->endEncoding();
    m_Encoder.reset();
    const RenderSurfaceMetal* color = m_Targets.color[0];
    if (color != nullptr && color->texture && (color->flags & kSurfaceCreateMipmap) &&
        (color->flags & kSurfaceCreateAutoGenMips))
    {
        MTLTextureRef mipped = color->samples >= 2 ? color->secondTexture : color->texture;
        if (MTLBlitCommandEncoderRef blit = m_CommandBuffer->blitCommandEncoder())
        {
            blit->generateMipmapsForTexture(mipped);
            blit->endEncoding();
        }
    }
    m_PassState = 2;
    m_Targets.color[0] = nullptr;
    m_Targets.depth = nullptr;
}

void GfxDeviceMetal::Clear(uint32_t clearFlags, const float color[4], float depth, int stencil)
{
    if (m_PassState == 0)
    {
        BeginPass(clearFlags, color, depth, stencil);
        return;
    }
    ClearWithQuad(clearFlags, color);
}

void GfxDeviceMetal::DiscardContents(RenderSurfaceBase* surface)
{
    if (surface != nullptr)
        surface->loadAction = kSurfaceActionDontCare;
}

RenderSurfaceBase* GfxDeviceMetal::GetActiveRenderColorSurface(int index) const
{
    return index >= 0 && index < RenderTargetSetup::kMaxColorSurfaces ? m_Targets.color[index] : nullptr;
}

int GfxDeviceMetal::GetCurrentTargetWidth() const
{
    return m_Targets.color[0] != nullptr ? m_Targets.color[0]->width : 0;
}

int GfxDeviceMetal::GetCurrentTargetHeight() const
{
    return m_Targets.color[0] != nullptr ? m_Targets.color[0]->height : 0;
}

// ---- Viewport and scissor -----------------------------------------------------------------

void GfxDeviceMetal::SetViewport(const RectInt& rect)
{
    m_Viewport = rect;
    if (m_PassState == 1 && m_Encoder)
        m_Encoder->setViewport(MTLViewport{double(rect.x), double(rect.y), double(rect.width), double(rect.height), 0.0, 1.0});
}

void GfxDeviceMetal::SetScissorRect(const RectInt& rect)
{
    m_Scissor = rect;
    if (m_PassState == 1 && m_Encoder)
        m_Encoder->setScissorRect(MTLScissorRect{rect.x, rect.y, rect.width, rect.height});
}

void GfxDeviceMetal::DisableScissor()
{
    SetScissorRect(RectInt(0, 0, GetCurrentTargetWidth(), GetCurrentTargetHeight()));
}

// ---- Matrices and winding -------------------------------------------------------------------

void GfxDeviceMetal::SetWorldMatrix(const Matrix4x4f& matrix)
{
    m_World = matrix;
    m_WorldViewDirty = true;
}

void GfxDeviceMetal::SetViewMatrix(const Matrix4x4f& matrix)
{
    m_View = matrix;
    Matrix4x4f viewProjection;
    MultiplyMatrices4x4(m_Projection, m_View, viewProjection);
    m_BuiltinParams.SetMatrix(kShaderMatViewProj, viewProjection);
    m_BuiltinParams.SetMatrix(kShaderMatView, m_View);
    m_World.SetIdentity();
    m_WorldViewDirty = true;
}

void GfxDeviceMetal::GetViewMatrix(Matrix4x4f& out) const
{
    out = m_View;
}

void GfxDeviceMetal::SetProjectionMatrix(const Matrix4x4f& matrix)
{
    m_Projection = matrix;
    m_DeviceProjection = matrix;
    CalculateDeviceProjection(m_DeviceProjection, UsesOpenGLDepthRange(), GetInvertProjection());
    m_BuiltinParams.SetMatrix(kShaderMatProj, m_Projection);
}

void GfxDeviceMetal::GetWorldViewMatrix(Matrix4x4f& out)
{
    if (m_WorldViewDirty)
    {
        MultiplyMatrices4x4(m_View, m_World, m_WorldView);
        m_WorldViewDirty = false;
    }
    out = m_WorldView;
}

void GfxDeviceMetal::SetInvertProjection(bool invert)
{
    if (invert == GetInvertProjection())
        return;
    GfxDevice::SetInvertProjection(invert);
    m_RasterDirty = true;
    m_DepthStencilDirty = true;
}

void GfxDeviceMetal::SetInvertCulling(bool invert)
{
    if (m_InvertCulling != invert)
        m_RasterDirty = true;
    m_InvertCulling = invert;
}

void GfxDeviceMetal::SetMirroredWinding(bool mirrored)
{
    if (m_MirroredWinding != mirrored)
        m_RasterDirty = true;
    m_MirroredWinding = mirrored;
}

void GfxDeviceMetal::SetWireframe(bool wire)
{
    if (m_Wireframe != wire)
        m_RasterDirty = true;
    m_Wireframe = wire;
}

void GfxDeviceMetal::SetForcedCullMode(int cullMode)
{
    if (m_ForcedCullMode != cullMode)
        m_RasterDirty = true;
    m_ForcedCullMode = cullMode;
}

void GfxDeviceMetal::SetGlobalDepthBias(float bias, float slopeBias)
{
    GfxDevice::SetGlobalDepthBias(bias, slopeBias);
    m_RasterDirty = true;
}

void GfxDeviceMetal::InvalidateState()
{
    GfxDevice::InvalidateState();
    m_RasterDirty = true;
    m_DepthStencilDirty = true;
    m_TexturesDirty = true;
    for (int i = 0; i < 4; ++i)
    {
        m_StreamBuffers[i] = nullptr;
        m_StreamOffsets[i] = -1;
    }
    m_LastPipeline = nullptr;
    m_StencilRef = -1;
    m_FF.stageCount = 0;
    for (FixedFunctionStateMetal::Stage& stage : m_FF.stages)
        stage = FixedFunctionStateMetal::Stage();
}

// ---- Fixed-function state the generated programs read ----------------------------------------

TextureCombiners* GfxDeviceMetal::CreateTextureCombiners(int count, const TextureCombinerDesc* descs,
                                                         const Glintor::PropertySheet*, int)
{
    TextureCombiners* combiners = new TextureCombiners();
    combiners->count = count;
    combiners->stages = descs;
    return combiners;
}

void GfxDeviceMetal::DeleteTextureCombiners(TextureCombiners*& combiners)
{
    delete combiners;
    combiners = nullptr;
}

void GfxDeviceMetal::SetTextureCombinersThreadable(TextureCombiners* combiners, const GpuTextureBinding* textures,
                                                   const Vector4f* scaleOffsets, const Vector4f* colors)
{
    m_FF.stageCount = combiners != nullptr ? std::min(combiners->count, 4) : 0;
    for (int i = 0; i < m_FF.stageCount; ++i)
    {
        FixedFunctionStateMetal::Stage& stage = m_FF.stages[i];
        stage.colorCombiner = combiners->stages != nullptr ? combiners->stages[i].colorCombiner : 0;
        stage.alphaCombiner = combiners->stages != nullptr ? combiners->stages[i].alphaCombiner : 0;
        stage.scaleOffset = scaleOffsets != nullptr ? scaleOffsets[i] : Vector4f(1.0f, 1.0f, 0.0f, 0.0f);
        stage.color = colors != nullptr ? colors[i] : Vector4f(0.0f, 0.0f, 0.0f, 0.0f);
        stage.dimension = textures != nullptr ? int(textures[i].dimension & 15) : kTexDim2D;
        if (textures != nullptr)
            SetTexture(kShaderFragment, i, i, TextureID(textures[i].textureID), TextureDimension(stage.dimension),
                       textures[i].mipBias);
    }
}

void GfxDeviceMetal::SetFixedFunctionLighting(bool on, bool separateSpecular, int colorMaterial)
{
    m_FF.lighting = on;
    m_FF.separateSpecular = separateSpecular;
    m_FF.colorMaterial = colorMaterial;
}

void GfxDeviceMetal::SetMaterial(const float ambient[4], const float diffuse[4], const float specular[4],
                                 const float emissive[4], float shininess)
{
    m_BuiltinParams.SetVector(kShaderVecFFMatAmbient, Vector4f(ambient[0], ambient[1], ambient[2], 1.0f));
    m_BuiltinParams.SetVector(kShaderVecFFMatDiffuse, Vector4f(diffuse[0], diffuse[1], diffuse[2], diffuse[3]));
    m_BuiltinParams.SetVector(kShaderVecFFMatSpecular, Vector4f(specular[0], specular[1], specular[2], 1.0f));
    m_BuiltinParams.SetVector(kShaderVecFFMatEmission, Vector4f(emissive[0], emissive[1], emissive[2], 1.0f));
    const float value = shininess < 0.0f ? 0.0f : std::min(shininess, 1.0f) * 128.0f;
    m_BuiltinParams.SetVector(kShaderVecFFMatShininess, Vector4f(value, value, value, value));
}

void GfxDeviceMetal::SetColor(const float color[4])
{
    m_BuiltinParams.SetVector(kShaderVecFFColor, Vector4f(color[0], color[1], color[2], color[3]));
}

void GfxDeviceMetal::SetFog(const GfxFogParams& fog)
{
    m_FogParams = fog;
    m_FF.fogMode = fog.mode;
    m_FF.fogColor = Vector4f(fog.color[0], fog.color[1], fog.color[2], fog.color[3]);
    m_FF.fogStart = fog.start;
    m_FF.fogEnd = fog.end;
    m_FF.fogDensity = fog.density;
}

void GfxDeviceMetal::DisableFog()
{
    m_FogParams.mode = 0;
    m_FogParams.density = 0.0f;
    m_FF.fogMode = 0;
    m_FF.fogDensity = 0.0f;
}

void GfxDeviceMetal::DisableLights(int startLight)
{
    const int count = std::min(std::max(startLight, 0), 8);
    m_FF.lightCount = count;
    for (int i = count; i < 8; ++i)
    {
        GfxVertexLight off;
        std::memset(&off, 0, sizeof(off));
        off.position[2] = 1.0f;
        SetupVertexLight(i, off);
    }
}

void GfxDeviceMetal::SetLight(int light, const GfxVertexLight& data)
{
    if (light < 0 || light >= 8)
        return;
    m_FF.lightTypes[light] = data.type;
    SetupVertexLight(light, data);
}

void GfxDeviceMetal::SetAmbient(const float ambient[4])
{
    m_BuiltinParams.SetVector(kShaderVecLightModelAmbient, Vector4f(ambient[0], ambient[1], ambient[2], ambient[3]));
}

DynamicVBO* GfxDeviceMetal::CreateDynamicVBO()
{
    return new GenericDynamicVBO(*this, 2, 0x400000, 0x10000);
}

void GfxDeviceMetal::DestroyGpuProgramParameters(GpuParameterSet* params)
{
    for (const GpuParameterSet*& bound : m_ProgramParams)
        if (bound == params)
            bound = nullptr;
    delete params;
}

void GfxDeviceMetal::ForgetGpuProgram(const GpuProgram* program)
{
    for (int stage = 0; stage < kShaderTypeCount; ++stage)
    {
        if (m_Programs[stage] == program)
        {
            m_Programs[stage] = nullptr;
            m_ProgramParams[stage] = nullptr;
        }
    }
    // Pipeline keys name their programs by address.
    bool erased = false;
    for (auto it = m_PipelineCache.begin(); it != m_PipelineCache.end();)
    {
        PipelineKey key;
        std::memcpy(&key, it->first.data(), sizeof(key));
        if (key.vertexProgram == program || key.fragmentProgram == program)
        {
            it = m_PipelineCache.erase(it);
            erased = true;
        }
        else
            ++it;
    }
    // A freed state's address may come back for another one.
    if (erased)
        m_LastPipeline = nullptr;
}
