/*
 * Implements the graphics device on OpenGL ES. Setters mostly record values in a mirror of the GL
 * state, in the built-in shader parameters or in the render target object, and GL is called when a
 * recorded value differs or when a draw needs it. A draw sets up its attributes, then PrepareDraw
 * applies the pending targets, picks the bound GLSL program or a generated fixed-function one, and
 * sends the matrices marked dirty. The mirror has to agree with the real context, so whatever
 * changes GL behind it, such as a plugin or a context switch, must be followed by InvalidateState.
 * OnDeviceLost instead forgets all GL names and reloads the resources.
 */
#include "Runtime/GfxDeviceGLES/GfxDeviceGLES.h"

#include <cstring>
#include <limits>

#include "Platform/UIKit/Display/OrvixGLES.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Math/Matrix3x3.h"
#include "Runtime/GfxDevice/Batching/DynamicVBO.h"
#include "Runtime/GfxDevice/Device/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/Device/GpuCapabilities.h"
#include "Runtime/GfxDevice/Formats/TextureFormat.h"
#include "Runtime/GfxDevice/Shaders/MaterialPropertyBlock.h"
#include "Runtime/GfxDevice/Shaders/ShaderPropertyName.h"
#include "Runtime/GfxDeviceGLES/FixedFunctionGLES.h"
#include "Runtime/GfxDeviceGLES/GLESFramePresentation.h"
#include "Runtime/GfxDeviceGLES/GLFunctions.h"
#include "Runtime/GfxDeviceGLES/GLSLParamsGLES.h"
#include "Runtime/GfxDeviceGLES/GlslGpuProgramGLES.h"
#include "Runtime/GfxDeviceGLES/RenderSurfacesGLES.h"
#include "Runtime/GfxDeviceGLES/SkinningGLES.h"
#include "Runtime/GfxDeviceGLES/TexturesGLES.h"

namespace
{
// Passed as the mip bias by callers that have none to give. SetTexture takes the argument but does
// not read it.
const float kNoMipBias = std::numeric_limits<float>::infinity();

GLenum TopologyToGLMode(int topology)
{
    switch (topology)
    {
        case kPrimitiveTriangleStrip: return GL_TRIANGLE_STRIP;
        case kPrimitiveLines: return GL_LINES;
        case kPrimitiveLineStrip: return GL_LINE_STRIP;
        case kPrimitivePoints: return GL_POINTS;
        default: return GL_TRIANGLES; // quads are drawn as triangles
    }
}

// Indexed by the wrap setting: 1 clamps, and SetTextureParams turns any other value into 0, which
// repeats.
const GLenum kWrapModes[2] = {GL_REPEAT, GL_CLAMP_TO_EDGE};
// Indexed by the filter setting, 0 to 2, for textures with mipmaps. Entry 2 is the one that also
// blends between mip levels.
const GLenum kMipmapMinFilters[3] = {GL_NEAREST_MIPMAP_NEAREST, GL_LINEAR_MIPMAP_NEAREST, GL_LINEAR_MIPMAP_LINEAR};

void CopyColor(float out[4], const float in[4])
{
    memcpy(out, in, 4 * sizeof(float));
}

// The per-draw built-in matrices a program reads, from the transform state.
struct PerDrawMatrices
{
    Matrix4x4f mvp;
    Matrix4x4f worldView;
    Matrix4x4f world;
    Matrix4x4f worldInverse;
    Matrix4x4f worldViewTranspose;
    Matrix4x4f worldViewInverseTranspose;
    Matrix4x4f normalMatrix; // upper-left 3x3 in a 4x4
};
}

// The cast is unchecked, so this may be called only while the underlying device is the OpenGL ES
// one.
GfxDeviceGLES& GetGLESDevice()
{
    return static_cast<GfxDeviceGLES&>(GetUnderlyingGfxDevice());
}

GfxDeviceGLES::GfxDeviceGLES()
    : m_CombinerStageCount(0), m_CurrentProgram(nullptr), m_CurrentParams(nullptr), m_ParamValues(kMemGfxDevice),
      m_MirroredWinding(false), m_FixedFunctionCache(new FixedFunctionCacheGLES()),
      m_SkinningCache(new SkinningCacheGLES())
{
    m_State.scissor = RectInt();
    // The call filter writes through this pointer when a buffer is bound, so it must stay valid
    // until the destructor clears it.
    SetGLCallFilterDirtyMask(&m_State.transformDirty);
    int width = 0;
    int height = 0;
    GetRenderingResolution(width, height);
    // The back buffer surfaces handed to the base class below come from this call, so it has to
    // run before them.
    m_Targets.Setup(*this, width, height);
    SetBackBufferColorSurface(m_Targets.GetBackBufferColor());
    SetBackBufferDepthSurface(m_Targets.GetBackBufferDepth());
    m_Stats.ResetFrameStats();
    m_Stats.SetScreenParams(width, height, 4, 4, 4, 0);

    GfxDepthState depth;
    memset(&depth, 0, sizeof(depth));
    // Must be interned before IssueInitialGLState, which takes this state as the current depth
    // state.
    m_State.defaultDepth = InternDepth(depth);
    GfxBlendState noColor = MakeDefaultBlendState();
    // A blend state that differs from the default just in writing no colour channel, made once and
    // kept for later use.
    noColor.renderTargetWriteMask = 0;
    m_State.noColorWriteBlend = InternBlend(noColor);
    ResetStateMirror();
    IssueInitialGLState();
    // Resets the mirror and GL once more, and adds what the two calls above leave out: the front
    // face, the call filter and the remembered viewport and scissor.
    InvalidateState();

    OnCreate();
    SetIsThreadable(true);
    SetUsesOpenGLDepthRange(true);
    SetUsesHalfTexelOffset(false);
    // Viewports are sent as the engine gives them; camera code must not flip them again.
    SetPresentationFlags(true, true);
    SetBackBufferDepthFormat(kDepthFormat24);
    SetGlobalDepthBias(0.0f, 0.0f);
}

GfxDeviceGLES::~GfxDeviceGLES()
{
    // Skinning jobs use buffers and programs released further down, so they are finished first.
    WaitAllSkinningJobs();
    ReleaseBaseBuffers();
    m_ConstantBuffers.Release();
    m_Targets.ForgetFramebuffers(true);
    m_VertexDeclarations.Clear();
    GetDataBufferPoolGLES().DeleteAll();
    // GL keeps a deleted program alive while it is current. Unbinding it first lets the caches
    // below really free theirs.
    UseProgram(0);
    // The argument asks for the GL objects to be deleted too; OnDeviceLost passes false because
    // its objects went with the context.
    m_FixedFunctionCache->Clear(true);
    m_SkinningCache->Release(true);
    delete m_FixedFunctionCache;
    delete m_SkinningCache;
    // DeleteVertexBuffer and DeleteGPUSkinPoseBuffer test this pointer, so clearing it keeps a
    // later call from reaching the deleted cache.
    m_SkinningCache = nullptr;
    m_State.blendMap.clear();
    m_State.depthMap.clear();
    m_State.stencilMap.clear();
    m_State.rasterMap.clear();
    // The mask lives in m_State, which ends with this object, while the filter is process-wide and
    // would keep pointing at it.
    SetGLCallFilterDirtyMask(nullptr);
}

// --- State reset ---------------------------------------------------------------------------------

void GfxDeviceGLES::ResetStateMirror()
{
    GLStateMirror& state = m_State;
    state.world.SetIdentity();
    state.projection.SetIdentity();
    state.worldView.SetIdentity();
    // Marks all matrices as unsent, since nothing is known about what the programs hold now.
    state.transformDirty = GLStateMirror::kDirtyAll;
    for (int i = 0; i < GLStateMirror::kMaxTextureUnits; ++i)
    {
        TextureUnitGLES& unit = state.units[i];
        for (int k = 0; k < 4; ++k)
        {
            // -1 and the other odd values in this method lie outside the usual range of their
            // fields, so the first real value compares as different.
            unit.combinerColor[k] = -1.0f;
            unit.scaleOffset[k] = 0.0f;
        }
        unit.bias = 1000000.0f;
        // -1 stands for an unknown binding. It differs from 0, which is the valid GL name for no
        // texture.
        unit.textureName = -1;
        unit.combinerWords[0] = unit.combinerWords[1] = -1;
        unit.dimension = 0;
    }
    // With no unit counted as in use, SetTexture binds on its next call for a unit without
    // trusting the record.
    state.unitsInUse = 0;
    // No real unit is -1, so the next SetTexture call selects its unit explicitly.
    state.activeUnit = -1;
    state.currentProgram = 0;
    for (int i = 0; i < 8; ++i)
        state.lightTypes[i] = 1;
    state.enabledLights = 0;
    for (int m = 0; m < 4; ++m)
        for (int k = 0; k < 4; ++k)
            state.material[m][k] = -1.0f;
    state.shininess = -1.0f;
    for (int k = 0; k < 4; ++k)
        state.constantColor[k] = -1.0f;
    state.alphaRef = -1.0f;
    state.stencilRef = -1;
    state.colorMaterial = 255;
    state.lighting = 0;
    state.separateSpecular = 0;
    state.vertexColorsPresent = 1;
    state.scissorEnabled = false;
}

// Sends each default without comparing it first, so that afterwards the mirror and the context
// agree whatever the context held before. The mirror pointers set here are non-null from then on,
// which ClearBuffers relies on.
void GfxDeviceGLES::IssueInitialGLState()
{
    GLFunctions& gl = GL();
    GLStateMirror& state = m_State;

    state.depth = state.defaultDepth;
    gl.glDepthFunc(GL_NEVER);
    gl.glDisable(GL_DEPTH_TEST);
    gl.glDepthMask(GL_FALSE);

    state.blend = InternBlend(MakeDefaultBlendState());
    gl.glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    gl.glDisable(GL_BLEND);
    gl.glBlendFuncSeparate(GL_ONE, GL_ZERO, GL_ONE, GL_ZERO);
    gl.glBlendEquationSeparate(GL_FUNC_ADD, GL_FUNC_ADD);
    // The enum exists only with the extension; without it the call would raise a GL error.
    if (GetGraphicsCaps().gles.hasAlphaTestQCOM)
        gl.glDisable(GL_ALPHA_TEST);

    GfxStencilState stencil;
    // Zeroing the whole structure first gives fields not named below, and any padding, the same
    // bytes on each call, so the same interned state can be found again.
    memset(&stencil, 0, sizeof(stencil));
    stencil.readMask = 255;
    stencil.writeMask = 255;
    stencil.stencilFuncFront = kFuncAlways;
    stencil.stencilFuncBack = kFuncAlways;
    state.stencil = InternStencil(stencil);
    gl.glDisable(GL_STENCIL_TEST);
    const GLenum faces[2] = {GL_FRONT, GL_BACK};
    for (GLenum face : faces)
    {
        gl.glStencilFuncSeparate(face, GL_ALWAYS, 0, 255);
        gl.glStencilOpSeparate(face, GL_KEEP, GL_KEEP, GL_KEEP);
    }
    gl.glStencilMask(255);

    state.raster = InternRaster(MakeDefaultRasterState());
    // Recorded as the state asked for as well, so SetForcedCullMode has something to reapply
    // before the first raster state is set.
    state.requestedRaster = state.raster;
    gl.glCullFace(GL_BACK);
    gl.glEnable(GL_CULL_FACE);
    gl.glDisable(GL_POLYGON_OFFSET_FILL);

    state.scissorEnabled = false;
    gl.glDisable(GL_SCISSOR_TEST);
}

// To be called whenever GL may have changed without the mirror knowing. It also drops the bound
// program, so until shaders are set again a draw goes through a generated fixed-function program.
void GfxDeviceGLES::InvalidateState()
{
    GfxThreadableDevice::InvalidateState();
    ResetStateMirror();
    IssueInitialGLState();
    m_State.transformDirty = GLStateMirror::kDirtyAll;
    // The front face after the invert-culling and mirrored-winding flags, unconditionally.
    GL().glFrontFace(m_InvertCulling == m_MirroredWinding ? GL_CW : GL_CCW);
    // The filter compares against what it last passed on, and that no longer describes the
    // context. Without the reset it could swallow a buffer bind that is needed.
    ResetGLCallFilter();
    // Makes the next Apply send the viewport and scissor again instead of taking them as already
    // set.
    m_Targets.ForgetAppliedViewportAndScissor();
    m_CurrentProgram = nullptr;
    m_CurrentParams = nullptr;
}

void GfxDeviceGLES::PreparePluginEvent()
{
    // Target changes wait until a draw, so they are applied here to let the plugin render into the
    // targets the engine last chose.
    m_Targets.Apply();
}

void GfxDeviceGLES::FinishPluginEvent()
{
    // The plugin may have changed any GL state, so the mirror is rebuilt rather than trusted.
    InvalidateState();
}

void GfxDeviceGLES::UseProgram(GLuint program)
{
    // Skipping here also avoids marking the matrices dirty, so consecutive draws with one program
    // do not resend them on this account.
    if (program == m_State.currentProgram)
        return;
    GL().glUseProgram(program);
    m_State.currentProgram = program;
    // A new program has not received the built-in matrices yet.
    m_State.transformDirty |= GLStateMirror::kDirtyAll;
}

// Drops the device's pointers if they refer to this program, so that no later draw follows them.
// The parameter set goes along because PrepareDraw uses the two together.
void GfxDeviceGLES::ForgetGpuProgram(const GlslGpuProgramGLES* program)
{
    if (m_CurrentProgram != program)
        return;
    m_CurrentProgram = nullptr;
    m_CurrentParams = nullptr;
}

// --- Clearing -------------------------------------------------------------------------------------

void GfxDeviceGLES::Clear(uint32_t clearFlags, const float color[4], float depth, int stencil)
{
    const RenderTargetSetup& pending = m_Targets.GetPending();
    if (GetGraphicsCaps().gles.powerVROrMaliSwitch && pending.colorCount > 0 && pending.color[0] != nullptr)
    {
        const RectInt full(0, 0, pending.color[0]->width, pending.color[0]->height);
        // The clear replaces the whole contents: nothing needs loading.
        if (m_Targets.GetPendingViewport() == full)
        {
            pending.color[0]->loadAction = 0;
            if (pending.depth != nullptr)
                pending.depth->loadAction = 0;
        }
    }
    // ClearBuffers looks at the active targets, so the pending ones must be made active first.
    m_Targets.Apply();
    ClearBuffers(clearFlags, color, depth, stencil);
}

void GfxDeviceGLES::ClearBuffers(uint32_t clearFlags, const float color[4], float depth, int stencil)
{
    GLFunctions& gl = GL();
    const RenderTargetSetup& active = m_Targets.GetActive();
    // A target without a real buffer behind it is left out of the clear mask.
    const bool hasColor = active.colorCount > 0 && !RenderTargetsGLES::IsNoBufferSurface(active.color[0]);
    const bool hasDepth = !RenderTargetsGLES::IsNoBufferSurface(active.depth);
    GLbitfield mask = 0;
    if ((clearFlags & kGfxClearColor) && hasColor)
    {
        // glClear obeys the colour write mask. If the last draw wrote no colour, the clear would
        // do nothing, so all channels are opened first. The change is made on a copy and interned,
        // because an interned state may be shared.
        GfxBlendState blend = m_State.blend->sourceState;
        blend.renderTargetWriteMask = kColorWriteAll;
        ApplyBlend(InternBlend(blend), m_State.alphaRef);
        gl.glClearColor(color[0], color[1], color[2], color[3]);
        mask |= GL_COLOR_BUFFER_BIT;
        if (GetGraphicsCaps().gles.hasNVCoverageSample)
            mask |= GL_COVERAGE_BUFFER_BIT_NV;
    }
    if ((clearFlags & kGfxClearDepth) && hasDepth)
    {
        GfxDepthState depthState = m_State.depth->sourceState;
        // The depth mask limits glClear in the same way; with depth writes off the depth buffer
        // would keep its contents.
        depthState.depthWrite = 1;
        ApplyDepth(InternDepth(depthState));
        gl.glClearDepthf(depth);
        mask |= GL_DEPTH_BUFFER_BIT;
    }
    // Stencil has no surface of its own here, so it is cleared only when there is a real depth
    // surface.
    if ((clearFlags & kGfxClearStencil) && hasDepth)
    {
        GfxStencilState stencilState = m_State.stencil->sourceState;
        // Stencil bits outside the write mask would survive the clear, so all eight are opened.
        // The reference value stays as it was.
        stencilState.writeMask = 255;
        ApplyStencil(InternStencil(stencilState), m_State.stencilRef);
        gl.glClearStencil(stencil);
        mask |= GL_STENCIL_BUFFER_BIT;
    }
    gl.glClear(mask);
}

// --- Transforms -------------------------------------------------------------------------------

void GfxDeviceGLES::SetWorldMatrix(const Matrix4x4f& matrix)
{
    // Just stores the matrix. The product with the view is worked out when it is asked for or at
    // the next draw, so several changes between draws cost one multiplication.
    m_State.world = matrix;
    m_State.transformDirty |= GLStateMirror::kDirtyWorldView;
}

void GfxDeviceGLES::SetViewMatrix(const Matrix4x4f& matrix)
{
    m_State.transformDirty |= GLStateMirror::kDirtyWorldView | GLStateMirror::kDirtyView;
    m_BuiltinParams.SetMatrix(kShaderMatView, matrix);
    Matrix4x4f viewProjection;
    // The product is projection times view, so the stored view-projection matrix is renewed here
    // and in SetProjectionMatrix, whichever of the two changes.
    MultiplyMatrices4x4(m_BuiltinParams.GetMatrix(kShaderMatProj), matrix, viewProjection);
    m_BuiltinParams.SetMatrix(kShaderMatViewProj, viewProjection);
    // Setting a view discards the world matrix, so callers must set the view first and the world
    // after it.
    m_State.world.SetIdentity();
}

void GfxDeviceGLES::SetProjectionMatrix(const Matrix4x4f& matrix)
{
    // Two versions are kept: the matrix as given, which GetProjectionMatrix returns, and the
    // device form in the built-in parameters, which the shaders receive.
    m_State.projection = matrix;
    Matrix4x4f device = matrix;
    CalculateDeviceProjection(device, UsesOpenGLDepthRange(), false);
    m_BuiltinParams.SetMatrix(kShaderMatProj, device);
    Matrix4x4f viewProjection;
    MultiplyMatrices4x4(device, m_BuiltinParams.GetMatrix(kShaderMatView), viewProjection);
    m_BuiltinParams.SetMatrix(kShaderMatViewProj, viewProjection);
    m_State.transformDirty |= GLStateMirror::kDirtyProjection;
}

void GfxDeviceGLES::GetWorldViewMatrix(Matrix4x4f& out)
{
    if (m_State.transformDirty & (GLStateMirror::kDirtyWorldView | GLStateMirror::kDirtyView))
    {
        MultiplyMatrices4x4(m_BuiltinParams.GetMatrix(kShaderMatView), m_State.world, m_State.worldView);
        m_State.transformDirty &= ~uint32_t(GLStateMirror::kDirtyWorldView | GLStateMirror::kDirtyView);
    }
    out = m_State.worldView;
}

void GfxDeviceGLES::GetWorldMatrix(Matrix4x4f& out) const
{
    out = m_State.world;
}

void GfxDeviceGLES::GetViewMatrix(Matrix4x4f& out) const
{
    out = m_BuiltinParams.GetMatrix(kShaderMatView);
}

void GfxDeviceGLES::GetProjectionMatrix(Matrix4x4f& out) const
{
    out = m_State.projection;
}

void GfxDeviceGLES::GetDeviceProjectionMatrix(Matrix4x4f& out) const
{
    GetProjectionMatrix(out);
}

// The two flags cancel out: with neither or both set the front face is clockwise, and with exactly
// one set it is counter-clockwise.
void GfxDeviceGLES::ApplyFrontFace()
{
    GL().glFrontFace(m_InvertCulling == m_MirroredWinding ? GL_CW : GL_CCW);
}

void GfxDeviceGLES::SetInvertCulling(bool invert)
{
    // Returning on an unchanged flag saves a GL call. It is correct because InvalidateState sends
    // the front face without comparing.
    if (invert == m_InvertCulling)
        return;
    m_InvertCulling = invert;
    ApplyFrontFace();
}

void GfxDeviceGLES::SetMirroredWinding(bool mirrored)
{
    if (mirrored == m_MirroredWinding)
        return;
    m_MirroredWinding = mirrored;
    ApplyFrontFace();
}

void GfxDeviceGLES::SetForcedCullMode(int cullMode)
{
    if (cullMode == m_ForcedCullMode)
        return;
    m_ForcedCullMode = cullMode;
    // Applies the requested state again, not the one in effect, so that ending a forced mode
    // brings back what the caller had asked for.
    if (m_State.requestedRaster != nullptr)
        SetRasterState(m_State.requestedRaster);
}

// --- Fixed-function values ---------------------------------------------------------------------

void GfxDeviceGLES::SetFixedFunctionLighting(bool on, bool separateSpecular, int colorMaterial)
{
    // Nothing is sent to GL: lighting is done by generated programs, so these values wait in the
    // mirror until a draw.
    m_State.lighting = on ? 1 : 0;
    m_State.separateSpecular = separateSpecular ? 1 : 0;
    m_State.colorMaterial = static_cast<uint8_t>(colorMaterial);
}

void GfxDeviceGLES::SetMaterial(const float ambient[4], const float diffuse[4], const float specular[4],
                                const float emissive[4], float shininess)
{
    CopyColor(m_State.material[0], ambient);
    CopyColor(m_State.material[1], diffuse);
    CopyColor(m_State.material[2], specular);
    CopyColor(m_State.material[3], emissive);
    // Ambient, specular and emissive alpha are fixed at 1, which leaves diffuse as the one colour
    // whose alpha the caller decides.
    m_State.material[0][3] = 1.0f;
    m_State.material[2][3] = 1.0f;
    m_State.material[3][3] = 1.0f;
    // Clamps to 0-1 and scales to an exponent of 0-128: 0.5 gives 64, 2 gives 128 and -1 gives 0.
    m_State.shininess = shininess < 0.0f ? 0.0f : (shininess > 1.0f ? 1.0f : shininess) * 128.0f;
}

void GfxDeviceGLES::SetColor(const float color[4])
{
    // The colour is stored twice: here for generated programs, which read it as a built-in vector,
    // and below as the current colour of immediate-mode vertices.
    CopyColor(m_State.constantColor, color);
    ImmediateColor(color[0], color[1], color[2], color[3]);
}

void GfxDeviceGLES::SetFog(const GfxFogParams& fog)
{
    m_FogParams = fog;
}

void GfxDeviceGLES::DisableFog()
{
    // Mode 0 is what turns fog off. Colour, start and end stay as they were.
    if (m_FogParams.mode != 0)
    {
        m_FogParams.mode = 0;
        m_FogParams.density = 0.0f;
    }
}

// --- Viewport and scissor ------------------------------------------------------------------

void GfxDeviceGLES::SetViewport(const RectInt& rect)
{
    m_Targets.SetViewport(rect);
}

// The one the next draw uses: a new target (and the first, the back buffer)
// starts with all of itself.
RectInt GfxDeviceGLES::GetViewport() const
{
    return m_Targets.GetPendingViewport();
}

void GfxDeviceGLES::SetScissorRect(const RectInt& rect)
{
    // The test is switched on at once, while the rectangle goes through the target object. The
    // flag keeps repeated calls from enabling it again.
    if (!m_State.scissorEnabled)
    {
        GL().glEnable(GL_SCISSOR_TEST);
        m_State.scissorEnabled = true;
    }
    m_State.scissor = rect;
    m_Targets.SetScissor(rect);
}

void GfxDeviceGLES::DisableScissor()
{
    // The stored rectangle is kept, so GetScissorRect still returns the last one after the test is
    // off.
    if (!m_State.scissorEnabled)
        return;
    GL().glDisable(GL_SCISSOR_TEST);
    m_State.scissorEnabled = false;
}

bool GfxDeviceGLES::IsScissorEnabled() const
{
    return m_State.scissorEnabled;
}

RectInt GfxDeviceGLES::GetScissorRect() const
{
    return m_State.scissor;
}

// --- Textures and programs ------------------------------------------------------------------

TextureCombiners* GfxDeviceGLES::CreateTextureCombiners(int count, const TextureCombinerDesc* descs,
                                                        const Glintor::PropertySheet*, int)
{
    // The stages' coordinates plus position, normal and colour must fit the attributes.
    if (count + 3 >= GetGraphicsCaps().gles.maxAttributes)
        return nullptr;
    // The stage descriptions are referenced, not copied, so the caller's array has to outlive the
    // combiners: SetTextureCombinersThreadable reads it each time.
    TextureCombiners* combiners = new TextureCombiners();
    combiners->count = count;
    combiners->stages = descs;
    return combiners;
}

void GfxDeviceGLES::DeleteTextureCombiners(TextureCombiners*& combiners)
{
    delete combiners;
    combiners = nullptr;
}

// On return the unit is the active one even if the texture was already bound. SetTextureParams
// depends on that, because glTexParameteri acts on the active unit.
void GfxDeviceGLES::SetTexture(ShaderType, int unit, int, TextureID texture, TextureDimension dim, float)
{
    if (unit < 0 || unit >= GLStateMirror::kMaxTextureUnits)
        return;
    const GLuint name = GetGLTextureName(texture);
    GLFunctions& gl = GL();
    if (unit != m_State.activeUnit)
    {
        gl.glActiveTexture(GL_TEXTURE0 + unit);
        m_State.activeUnit = unit;
    }
    TextureUnitGLES& record = m_State.units[unit];
    // The dimension is compared too, since GL keeps a separate binding per target within one unit.
    // Units at or beyond unitsInUse have no trusted record.
    if (unit < m_State.unitsInUse && record.textureName == static_cast<GLint>(name) && record.dimension == dim)
        return;
    // Grows to cover the unit: setting unit 5 when two are in use makes it six, and units 2-4 keep
    // their unknown names and so will not match.
    if (m_State.unitsInUse < unit + 1)
        m_State.unitsInUse = unit + 1;
    const GLenum target = GetGLTextureTarget(dim);
    if (target == 0)
        return;
    gl.glBindTexture(target, name);
    record.textureName = static_cast<GLint>(name);
    record.dimension = dim;
}

void GfxDeviceGLES::BindDrawTexture(int unit, TextureID texture, TextureDimension dim)
{
    // Unlike SetTexture, this returns before selecting the unit when the texture is already there,
    // so a repeated draw makes no GL call. Callers cannot assume that the unit is active
    // afterwards.
    if (unit >= 0 && unit < m_State.unitsInUse && unit < GLStateMirror::kMaxTextureUnits)
    {
        const TextureUnitGLES& record = m_State.units[unit];
        if (record.textureName == static_cast<GLint>(GetGLTextureName(texture)) && record.dimension == dim)
            return;
    }
    SetTexture(kShaderFragment, unit, unit, texture, dim, kNoMipBias);
}

void GfxDeviceGLES::SetTextureParams(TextureID texture, TextureDimension dim, int filter, int wrap, int anisoLevel,
                                     bool hasMipMap, int)
{
    // Makes sure a GL name exists first, because SetTexture looks the name up and does not create
    // one.
    GetOrCreateGLTextureName(texture);
    // Parameters belong to the bound texture, so it is bound to unit 0 and stays there; the record
    // for that unit is updated with it.
    SetTexture(kShaderFragment, 0, 0, texture, dim, kNoMipBias);
    const GLenum target = GetGLTextureTarget(dim);
    if (target == 0)
        return;
    GLFunctions& gl = GL();
    const GpuCapabilities& caps = GetGraphicsCaps();
    // The level is capped at what the hardware supports: a request for 16 with a maximum of 8
    // sends 8.
    if (caps.hasAnisoFilter)
        gl.glTexParameteri(target, GL_TEXTURE_MAX_ANISOTROPY_EXT, anisoLevel < caps.maxAnisoLevel ? anisoLevel : caps.maxAnisoLevel);
    const GLenum wrapMode = kWrapModes[wrap == 1 ? 1 : 0];
    gl.glTexParameteri(target, GL_TEXTURE_WRAP_S, static_cast<GLint>(wrapMode));
    gl.glTexParameteri(target, GL_TEXTURE_WRAP_T, static_cast<GLint>(wrapMode));
    // Out-of-range filters become 1, which also keeps the table index below within its three
    // entries.
    if (filter < 0 || filter > 2)
        filter = 1;
    // Blending between mip levels needs mip levels, so without them setting 2 falls back to 1.
    if (filter == 2 && !hasMipMap)
        filter = 1;
    const GLenum magnify = filter == 0 ? GL_NEAREST : GL_LINEAR;
    gl.glTexParameteri(target, GL_TEXTURE_MAG_FILTER, static_cast<GLint>(magnify));
    // A mipmap filter on a texture without its mip levels would make the texture incomplete in GL,
    // and it would sample as black. Such textures use the magnification filter for both.
    gl.glTexParameteri(target, GL_TEXTURE_MIN_FILTER, static_cast<GLint>(hasMipMap ? kMipmapMinFilters[filter] : magnify));
}

void GfxDeviceGLES::DeleteTexture(TextureID texture)
{
    GLuint name = GetGLTextureName(texture);
    // No GL name means nothing was created for this texture, so there is nothing to delete or
    // forget.
    if (name == 0)
        return;
    GL().glDeleteTextures(1, &name);
    const int units = GetGraphicsCaps().maxTexCoords < GLStateMirror::kMaxTextureUnits ? GetGraphicsCaps().maxTexCoords
                                                                                       : int(GLStateMirror::kMaxTextureUnits);
    for (int i = 0; i < units; ++i)
    {
        // GL may hand the freed name to the next texture it creates. A record still holding it
        // would make SetTexture take the new texture for one already bound.
        if (m_State.units[i].textureName == static_cast<GLint>(name))
        {
            m_State.units[i].textureName = -1;
            m_State.units[i].dimension = 0;
        }
    }
    RemoveGLTextureName(texture);
}

// Overrides single values of the bound program between setting the shaders and drawing. It does
// nothing when no GLSL program is bound, and entries that the program has no matching parameter
// for are skipped.
void GfxDeviceGLES::SetShaderProperties(const MaterialPropertyBlock& properties)
{
    if (m_CurrentProgram == nullptr || m_CurrentParams == nullptr)
        return;
    GpuParameterSet& params = const_cast<GpuParameterSet&>(*m_CurrentParams);
    UniformCacheGLES& cache = m_CurrentProgram->GetUniformCache();
    for (int i = 0; i < properties.GetPropertyCount(); ++i)
    {
        const MaterialPropertyDesc& desc = properties.GetProperty(i);
        if (desc.dimension != 0)
        {
            // The dimension has to match as well as the name, so a cube map is not bound where the
            // shader samples a 2D texture.
            const GpuParameterSet::TextureParameter* texture = params.FindTextureParam(desc.name);
            if (texture != nullptr && texture->dimension == desc.dimension)
                BindDrawTexture(texture->index, TextureID(properties.GetWords(desc)[0]),
                                static_cast<TextureDimension>(desc.dimension));
            continue;
        }
        const GpuParameterSet::ValueParameter* param = params.FindParam(desc.name);
        // Besides unknown names this rejects a shape mismatch, such as a matrix entry for a vector
        // parameter.
        if (param == nullptr || param->index < 0 || param->rows != desc.rows)
            continue;
        const float* values = properties.GetFloats(desc);
        if (desc.rows == 4)
        {
            // Matrices are sent directly because the uniform cache holds vectors only.
            GL().glUniformMatrix4fv(param->index, 1, GL_FALSE, values);
            continue;
        }
        // A float or vector entry fills the parameter's own columns.
        float vector[4] = {0.0f, 0.0f, 0.0f, 0.0f};
        // Copies the columns the entry has over a vector of zeros, so a two-column value for a
        // four-column parameter arrives as x, y, 0, 0.
        memcpy(vector, values, size_t(desc.cols < 4 ? desc.cols : 4) * 4);
        // Goes through the program's cache, so the next ApplyProgram sees the override and sends
        // its own value again if it differs.
        SetUniformVector(cache, param->elementCount, param->index, vector, param->columns);
    }
}

bool GfxDeviceGLES::IsShaderActive(ShaderType type) const
{
    // GLSL programs have vertex and fragment stages only.
    return m_CurrentProgram != nullptr && (type == kShaderVertex || type == kShaderFragment);
}

void GfxDeviceGLES::ClearShaderProgramCache()
{
    ClearProgramBinaryCache();
}

void GfxDeviceGLES::DestroyGpuProgramParameters(GpuParameterSet* params)
{
    // The device keeps a bare pointer to the current set. Clearing it before the delete stops the
    // next draw from reading freed memory.
    if (params == m_CurrentParams)
    {
        m_CurrentParams = nullptr;
        m_CurrentProgram = nullptr;
    }
    delete params;
}

void GfxDeviceGLES::RegisterConstantBuffer(int name, int size)
{
    m_ConstantBuffers.Register(name, size);
}

void GfxDeviceGLES::DisableLights(int startLight)
{
    // A reported maximum of zero or less counts as 8, the number of light slots in the built-in
    // parameters.
    const int maxLights = GetGraphicsCaps().maxLights > 0 ? GetGraphicsCaps().maxLights : 8;
    m_State.enabledLights = startLight < maxLights ? startLight : maxLights;
    // Clears the slots from startLight up: a call with 2 leaves lights 0 and 1 and turns 2 to 7
    // black, so a shader that still reads them adds no light.
    for (int light = startLight < 0 ? 0 : startLight; light < 8; ++light)
    {
        m_BuiltinParams.SetVector(kShaderVecLightColor0 + light, Vector4f(0.0f, 0.0f, 0.0f, 0.0f));
        m_BuiltinParams.SetVector(kShaderVecLightPosition0 + light, Vector4f(0.0f, 0.0f, 1.0f, 0.0f));
    }
}

void GfxDeviceGLES::SetLight(int light, const GfxVertexLight& data)
{
    if (light < 0 || light >= 8)
        return;
    // The light's type goes to the mirror and the rest to SetupVertexLight. The number of enabled
    // lights is not changed here; it comes from DisableLights.
    m_State.lightTypes[light] = data.type;
    SetupVertexLight(light, data);
}

void GfxDeviceGLES::SetAmbient(const float ambient[4])
{
    m_BuiltinParams.SetVector(kShaderVecLightModelAmbient, Vector4f(ambient[0], ambient[1], ambient[2], ambient[3]));
}

void GfxDeviceGLES::SetTextureCombinersThreadable(TextureCombiners* combiners, const GpuTextureBinding* textures,
                                                  const Vector4f* scaleOffsets, const Vector4f* colors)
{
    // Null combiners mean no stages, which also keeps the loop below from reading through the null
    // pointer.
    const int count = combiners != nullptr ? combiners->count : 0;
    const int maxStages = GetGraphicsCaps().maxTexCoords;
    // Stages beyond what the hardware can texture from are dropped.
    m_CombinerStageCount = count < maxStages ? count : maxStages;
    for (int i = 0; i < m_CombinerStageCount; ++i)
    {
        if (textures != nullptr)
            SetTexture(kShaderFragment, i, i, TextureID(textures[i].textureID),
                       static_cast<TextureDimension>(textures[i].dimension & 0xF), textures[i].mipBias);
        TextureUnitGLES& unit = m_State.units[i];
        for (int k = 0; k < 4; ++k)
        {
            unit.combinerColor[k] = colors != nullptr ? colors[i][k] : 0.0f;
            // Without a given scale and offset a stage gets 1, 1, 0, 0, which leaves its
            // coordinates unchanged.
            unit.scaleOffset[k] = scaleOffsets != nullptr ? scaleOffsets[i][k] : (k < 2 ? 1.0f : 0.0f);
        }
        unit.combinerWords[0] = static_cast<int>(combiners->stages[i].colorCombiner);
        unit.combinerWords[1] = static_cast<int>(combiners->stages[i].alphaCombiner);
    }
    // The combiners draw through the generated programs.
    m_CurrentProgram = nullptr;
    // PrepareDraw chooses the generated program when the current program is null, so both pointers
    // must go or the combiners would have no effect.
    m_CurrentParams = nullptr;
    // Leaves unit 0 active after the loop, with the mirror following, whatever the number of
    // stages was.
    GL().glActiveTexture(GL_TEXTURE0);
    m_State.activeUnit = 0;
}

void GfxDeviceGLES::SetShadersThreadable(GpuProgram* const programs[kShaderTypeCount],
                                         const GpuParameterSet* const params[kShaderTypeCount],
                                         const uint8_t* const values[kShaderTypeCount])
{
    // A GLSL program covers both stages, so the vertex slot alone is looked at for the program,
    // its parameters and its values.
    GpuProgram* vertex = programs[kShaderVertex];
    if (vertex == nullptr || vertex->GetProgramType() != GpuProgram::kProgramTypeGLSL || params[kShaderVertex] == nullptr)
    {
        // Without a usable GLSL program the device falls back to fixed function at the next draw.
        m_CurrentProgram = nullptr;
        m_CurrentParams = nullptr;
        return;
    }
    GlslGpuProgramGLES* program = static_cast<GlslGpuProgramGLES*>(vertex);
    const GpuParameterSet* parameters = params[kShaderVertex];
    m_CurrentProgram = program;
    m_CurrentParams = parameters;
    const uint8_t* stream = values[kShaderVertex];
    if (stream != nullptr)
    {
        // The values are read from the device's own copy. ApplyProgram reads floats in place from
        // it, so it must not be changed until that call returns.
        m_ParamValues.assign(stream, stream + parameters->GetValuesSize());
        stream = m_ParamValues.data();
    }
    // Has to run before ApplyProgram: without a value stream the program's parameters are filled
    // from these built-in values.
    SetFixedFunctionBuiltins();
    ApplyProgram(*this, *program, *parameters, stream);
}

// --- Buffers ---------------------------------------------------------------------------------

IndexBuffer* GfxDeviceGLES::CreateIndexBuffer()
{
    IndexBufferGLES* buffer = new IndexBufferGLES();
    // Registered buffers are linked into the list that OnDeviceLost walks to drop their GL names.
    RegisterIndexBuffer(buffer);
    return buffer;
}

void GfxDeviceGLES::UpdateIndexBuffer(IndexBuffer* buffer, int usage, int mode, size_t size, const void* data, uint32_t)
{
    IndexBufferGLES* gles = static_cast<IndexBufferGLES*>(buffer);
    // The size, usage and mode are recorded first because Update is handed the buffer object
    // itself along with the data.
    gles->SetSize(size, usage, mode);
    gles->GetDrawBuffer().Update(*gles, usage, mode, size, data);
}

void* GfxDeviceGLES::BeginIndexBufferWrite(IndexBuffer* buffer, size_t offset, size_t size)
{
    IndexBufferGLES* gles = static_cast<IndexBufferGLES*>(buffer);
    // Each begun write is to be closed with EndIndexBufferWrite on the same buffer, which says how
    // many bytes were really written.
    return gles->GetDrawBuffer().BeginWrite(*gles, offset, size);
}

void GfxDeviceGLES::EndIndexBufferWrite(IndexBuffer* buffer, size_t bytesWritten)
{
    IndexBufferGLES* gles = static_cast<IndexBufferGLES*>(buffer);
    gles->GetDrawBuffer().EndWrite(*gles, bytesWritten);
}

void GfxDeviceGLES::DeleteIndexBuffer(IndexBuffer* buffer)
{
    delete static_cast<IndexBufferGLES*>(buffer);
}

VertexBuffer* GfxDeviceGLES::CreateVertexBuffer()
{
    VertexBufferGLES* buffer = new VertexBufferGLES();
    RegisterVertexBuffer(buffer);
    return buffer;
}

void GfxDeviceGLES::UpdateVertexBuffer(VertexBuffer* buffer, int usage, int mode, size_t size, const void* data, uint32_t)
{
    VertexBufferGLES* gles = static_cast<VertexBufferGLES*>(buffer);
    gles->SetSize(size, usage, mode);
    gles->GetDrawBuffer().Update(*gles, usage, mode, size, data);
}

void* GfxDeviceGLES::BeginVertexBufferWrite(VertexBuffer* buffer, size_t offset, size_t size)
{
    VertexBufferGLES* gles = static_cast<VertexBufferGLES*>(buffer);
    return gles->GetDrawBuffer().BeginWrite(*gles, offset, size);
}

void GfxDeviceGLES::EndVertexBufferWrite(VertexBuffer* buffer, size_t bytesWritten)
{
    VertexBufferGLES* gles = static_cast<VertexBufferGLES*>(buffer);
    gles->GetDrawBuffer().EndWrite(*gles, bytesWritten);
}

void GfxDeviceGLES::DeleteVertexBuffer(VertexBuffer* buffer)
{
    if (m_SkinningCache != nullptr)
        m_SkinningCache->DropJobsUsing(buffer);
    delete static_cast<VertexBufferGLES*>(buffer);
}

VertexDeclaration* GfxDeviceGLES::GetVertexDeclaration(const ChannelLayout& layout)
{
    return m_VertexDeclarations.Get(layout);
}

DynamicVBO* GfxDeviceGLES::CreateDynamicVBO()
{
    return new GenericDynamicVBO(*this, 1, 0, 0);
}

// --- Drawing ------------------------------------------------------------------------------------

void GfxDeviceGLES::SendBuiltinMatrices(const GpuParameterSet& params, uint32_t dirty)
{
    const BuiltinMatrixBindings& bindings = params.GetBuiltinMatrixBindings();
    const bool worldChanged = (dirty & GLStateMirror::kDirtyWorldView) != 0;
    const bool viewChanged = (dirty & GLStateMirror::kDirtyView) != 0;
    const bool projectionChanged = (dirty & GLStateMirror::kDirtyProjection) != 0;
    // One flag per matrix, in entry order. The first needs all three inputs, the third and fourth
    // just the world, the rest world and view. If only the projection changed, just the first is
    // sent again.
    const bool triggers[kPerDrawMatrixCount] = {
        worldChanged || viewChanged || projectionChanged, worldChanged || viewChanged, worldChanged, worldChanged,
        worldChanged || viewChanged, worldChanged || viewChanged, worldChanged || viewChanged};
    GLFunctions& gl = GL();
    for (int entry = 0; entry < kPerDrawMatrixCount; ++entry)
    {
        const BuiltinMatrixBinding& binding = bindings.matrices[entry];
        // A negative index means the program does not use this matrix, so neither the inverse nor
        // the product is computed for it.
        if (binding.index < 0 || !triggers[entry])
            continue;
        Matrix4x4f value;
        switch (entry)
        {
            case kPerDrawMatMVP:
                MultiplyMatrices4x4(m_BuiltinParams.GetMatrix(kShaderMatProj), m_State.worldView, value);
                break;
            case kPerDrawMatMV:
                value = m_State.worldView;
                break;
            case kPerDrawMatObject2World:
                value = m_State.world;
                break;
            case kPerDrawMatWorld2Object:
                // A singular matrix gives zeros, which the shader reads as no transform.
                (void)InvertMatrix3x4(m_State.world, value);
                break;
            case kPerDrawMatTransMV:
                value = m_State.worldView;
                value.Transpose();
                break;
            case kPerDrawMatInvTransMV:
                // A singular matrix gives zeros, which the shader reads as no transform.
                (void)InvertMatrix3x4(m_State.worldView, value);
                value.Transpose();
                break;
            default:
            {
                Matrix3x3f normal;
                Matrix3x3FromMatrix4x4(m_State.worldView, normal);
                // The inverse transpose keeps normals perpendicular under uneven scaling: a
                // surface stretched by 2 along x has the x of its normals scaled by 0.5.
                InvertTransposeMatrix3x3(normal);
                value.SetIdentity();
                // Widened to a 4x4 matrix so that the sending code below can treat all entries
                // alike; it picks the 3x3 part out again.
                for (int column = 0; column < 3; ++column)
                    for (int row = 0; row < 3; ++row)
                        value.Get(row, column) = normal.Get(row, column);
                break;
            }
        }
        const bool normalMatrix = entry == kPerDrawMatNormalMatrix;
        // No name and no size mark a plain uniform, whose index is a GL location. In a block the
        // same index is a byte offset into the buffer.
        if (binding.bufferName == 0 && binding.bufferSize == 0)
        {
            if (normalMatrix)
            {
                const float upperLeft[9] = {value[0], value[1], value[2], value[4], value[5], value[6], value[8], value[9], value[10]};
                gl.glUniformMatrix3fv(binding.index, 1, GL_FALSE, upperLeft);
            }
            else
                gl.glUniformMatrix4fv(binding.index, 1, GL_FALSE, value.GetPtr());
            continue;
        }
        // Inside a uniform block: its binding point was taken at reflection.
        if (binding.bufferBindIndex < 0)
            continue;
        const int buffer = m_ConstantBuffers.Find(binding.bufferName, binding.bufferBindIndex, binding.bufferSize);
        // No such buffer exists on the device, so the matrix is left out rather than written
        // elsewhere.
        if (buffer < 0)
            continue;
        if (normalMatrix)
        {
            // std140 keeps each of the three columns in four floats.
            const float columns[12] = {value[0], value[1], value[2], 0.0f, value[4], value[5], value[6], 0.0f,
                                       value[8], value[9], value[10], 0.0f};
            m_ConstantBuffers.SetData(buffer, static_cast<size_t>(binding.index), columns, sizeof(columns));
        }
        else
            m_ConstantBuffers.SetData(buffer, static_cast<size_t>(binding.index), value.GetPtr(), 64);
    }
}

static Vector4f VectorFromFloats(const float values[4])
{
    return Vector4f(values[0], values[1], values[2], values[3]);
}

// Turns the recorded fixed-function state into built-in vectors. Groups that are switched off are
// not written, so with lighting or fog off their vectors keep older values.
void GfxDeviceGLES::SetFixedFunctionBuiltins()
{
    BuiltinShaderParamValues& builtins = m_BuiltinParams;
    if (m_State.lighting)
    {
        builtins.SetVector(kShaderVecFFMatEmission, VectorFromFloats(m_State.material[3]));
        builtins.SetVector(kShaderVecFFMatAmbient, VectorFromFloats(m_State.material[0]));
        builtins.SetVector(kShaderVecFFMatDiffuse, VectorFromFloats(m_State.material[1]));
        builtins.SetVector(kShaderVecFFMatSpecular, VectorFromFloats(m_State.material[2]));
        const float shininess = m_State.shininess;
        builtins.SetVector(kShaderVecFFMatShininess, Vector4f(shininess, shininess, shininess, shininess));
        for (int i = 0; i < m_State.enabledLights && i < 8; ++i)
        {
            const Vector4f& color = builtins.GetVector(kShaderVecLightColor0 + i);
            // Fixed-function lights get half the colour that other shaders see: 1.0 becomes 0.5.
            // The full colour stays in its own slot, so repeated calls do not halve it again.
            builtins.SetVector(kShaderVecFFLightColor0 + i, Vector4f(color.x * 0.5f, color.y * 0.5f, color.z * 0.5f, color.w * 0.5f));
        }
    }
    const GfxFogParams& fog = m_FogParams;
    if (fog.mode >= 1)
    {
        builtins.SetVector(kShaderVecFFFogColor, VectorFromFloats(fog.color));
        // exp2 of these gives the exponential forms: 1.442695 is 1 / ln 2,
        // 1.2011224 its square root.
        const float range = fog.end - fog.start;
        // Start and end that nearly coincide would divide by almost zero, so the scale becomes 0
        // instead.
        const float scale = (range > 0.0001f || range < -0.0001f) ? 1.0f / range : 0.0f;
        // For linear fog the last two values give distance * z + w. With start 10 and end 110 they
        // are -0.01 and 1.1, so the factor is 1 at 10, 0.5 at 60 and 0 at 110.
        if (fog.mode == 1)
            builtins.SetVector(kShaderVecFFFogParams, Vector4f(fog.density * 1.2011224f, fog.density * 1.442695f, -scale, fog.end * scale));
        else
            builtins.SetVector(kShaderVecFFFogParams, Vector4f(fog.density * 1.2011224f, fog.density * 1.442695f, 0.0f, 0.0f));
    }
    const float alphaRef = m_State.alphaRef;
    builtins.SetVector(kShaderVecFFAlphaTestRef, Vector4f(alphaRef, alphaRef, alphaRef, alphaRef));
}

// Finds the generated program for the current state and makes it current. The parameter set it
// returns belongs to the cache entry and is what PrepareDraw needs to send the matrices; null
// means there is no program.
const GpuParameterSet* GfxDeviceGLES::ApplyFixedFunctionProgram()
{
    BuiltinShaderParamValues& builtins = m_BuiltinParams;
    builtins.SetVector(kShaderVecFFColor, VectorFromFloats(m_State.constantColor));
    // The built-in parameters have slots for four stages, so later ones get neither colour nor
    // coordinate transform here.
    for (int i = 0; i < m_CombinerStageCount && i < 4; ++i)
    {
        builtins.SetVector(kShaderVecFFTextureEnvColor0 + i, VectorFromFloats(m_State.units[i].combinerColor));
        builtins.SetVector(kShaderVecFFTextureST0 + i, VectorFromFloats(m_State.units[i].scaleOffset));
    }
    FixedFunctionInputsGLES inputs;
    inputs.stageCount = m_CombinerStageCount;
    inputs.fogMode = m_FogParams.mode;
    inputs.alphaTest = m_State.blend != nullptr ? static_cast<int>(m_State.blend->sourceState.alphaTest) : static_cast<int>(kFuncDisabled);
    inputs.hasAlphaTestQCOM = GetGraphicsCaps().gles.hasAlphaTestQCOM;
    // The key is built from the whole mirror, so anything the generated shader depends on must be
    // recorded there before this point.
    FFProgramGLES* program = m_FixedFunctionCache->Find(BuildFixedFunctionKeyGLES(m_State, inputs));
    if (program == nullptr)
    {
        // Shaders that failed stay failed: the draw runs without a program.
        UseProgram(0);
        m_ConstantBuffers.ResetBindings();
        return nullptr;
    }
    UseProgram(program->program);
    if (GetGraphicsCaps().gles.hasUniformBuffers)
        m_ConstantBuffers.ResetBindings();
    // No stream is passed, so the values come from the built-in vectors written just above and in
    // SetFixedFunctionBuiltins.
    ApplyValueParams(program->uniformCache, program->params, builtins, nullptr);
    return &program->params;
}

// Brings GL up to date for one draw. Vertex inputs and the vertex colour flag must already be set,
// since the fixed-function key depends on the mirror.
void GfxDeviceGLES::PrepareDraw()
{
    m_Targets.Apply();
    const GpuParameterSet* drawParams = m_CurrentParams;
    // Fixed-function values reach a shader program when it is bound; only a
    // generated program takes them per draw.
    if (m_CurrentProgram == nullptr)
    {
        SetFixedFunctionBuiltins();
        drawParams = ApplyFixedFunctionProgram();
    }
    else
        UseProgram(m_CurrentProgram->GetGLProgram()); // a program made since the bind used its own
    // Read after the program is chosen, because switching programs marks all matrices dirty. The
    // copy also keeps the bits that are cleared below, which SendBuiltinMatrices still needs.
    const uint32_t dirty = m_State.transformDirty;
    if (dirty & (GLStateMirror::kDirtyWorldView | GLStateMirror::kDirtyView))
    {
        MultiplyMatrices4x4(m_BuiltinParams.GetMatrix(kShaderMatView), m_State.world, m_State.worldView);
        m_State.transformDirty &= ~uint32_t(GLStateMirror::kDirtyWorldView | GLStateMirror::kDirtyView);
    }
    if (drawParams != nullptr)
        SendBuiltinMatrices(*drawParams, dirty);
    // Comes last so that the matrices just written into uniform buffers are included.
    if (m_ConstantBuffers.GetCount() > 0)
        m_ConstantBuffers.Flush();
}

void GfxDeviceGLES::DrawBuffers(IndexBuffer* indexBuffer, const VertexStreamSource* streams, int streamCount,
                                const DrawBuffersRange* ranges, int rangeCount, VertexDeclaration* declaration,
                                const VertexInputBindings& bindings)
{
    if (declaration == nullptr)
        return;
    // Runs before PrepareDraw because the buffer binds it causes can mark the matrices dirty, and
    // PrepareDraw reads that mask.
    SetupVertexInputs(*this, bindings, *static_cast<VertexDeclarationGLES*>(declaration), streams, streamCount);
    // Set before PrepareDraw, which builds the fixed-function key from the mirror. It is 1 only if
    // the colour input is really fed by the colour channel.
    m_State.vertexColorsPresent = bindings.GetSourceChannel(kVertexInputColor) == kShaderChannelColor ? 1 : 0;
    PrepareDraw();
    GLFunctions& gl = GL();
    IndexBufferGLES* indices = static_cast<IndexBufferGLES*>(indexBuffer);
    for (int i = 0; i < rangeCount; ++i)
    {
        const DrawBuffersRange& range = ranges[i];
        const GLenum mode = TopologyToGLMode(range.topology);
        int count = 0;
        if (indices != nullptr)
        {
            gl.glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, indices->GetDrawBuffer().GetName());
            // Indices are 16-bit. With a bound element buffer the pointer argument is a byte
            // offset into it, so the range's byte position is passed unchanged.
            gl.glDrawElements(mode, static_cast<GLsizei>(range.indexCount), GL_UNSIGNED_SHORT,
                              reinterpret_cast<const void*>(static_cast<uintptr_t>(range.firstIndexByte)));
            count = static_cast<int>(range.indexCount);
        }
        else
        {
            gl.glDrawArrays(mode, static_cast<GLint>(range.firstVertex), static_cast<GLsizei>(range.vertexCount));
            count = static_cast<int>(range.vertexCount);
        }
        // The primitive count comes from the indices or vertices actually drawn; the last argument
        // marks the first range of the call.
        m_Stats.AddDrawRange(GetPrimitiveCount(count, range.topology), static_cast<int>(range.vertexCount), i == 0);
    }
    // The pool must not recycle buffers the GPU reads in this frame.
    if (indices != nullptr)
        indices->GetDrawBuffer().MarkUsed();
    for (int s = 0; s < streamCount; ++s)
    {
        if (streams[s].buffer != nullptr)
            static_cast<VertexBufferGLES*>(streams[s].buffer)->GetDrawBuffer().MarkUsed();
    }
}

void GfxDeviceGLES::DrawWithoutVertices(GfxPrimitiveType type, int vertexCount, int instanceCount)
{
    // Instancing is not available on this path: any count other than 1 draws nothing.
    if (vertexCount <= 0 || instanceCount != 1)
        return;
    GLFunctions& gl = GL();
    // No attribute may read a buffer left bound by an earlier draw.
    const int maxAttributes = GetGraphicsCaps().gles.maxAttributes;
    for (int location = 0; location < maxAttributes; ++location)
        gl.glDisableVertexAttribArray(static_cast<GLuint>(location));
    // No attribute delivers a colour in this draw, and PrepareDraw needs to know before it picks a
    // program.
    m_State.vertexColorsPresent = 0;
    PrepareDraw();
    gl.glDrawArrays(TopologyToGLMode(type), 0, static_cast<GLsizei>(vertexCount));
}

// --- GPU skinning ------------------------------------------------------------------------------

GPUSkinPoseBuffer* GfxDeviceGLES::CreateGPUSkinPoseBuffer()
{
    // Null tells the caller that GPU skinning is not available. The update and run methods below
    // accept that null and do nothing.
    return GetGraphicsCaps().hasGPUSkinning ? new TransformFeedbackSkinPoseBuffer() : nullptr;
}

void GfxDeviceGLES::DeleteGPUSkinPoseBuffer(GPUSkinPoseBuffer* buffer)
{
    if (m_SkinningCache != nullptr)
        m_SkinningCache->DropJobsUsing(buffer);
    delete buffer;
}

void GfxDeviceGLES::UpdateSkinPoseBuffer(GPUSkinPoseBuffer* buffer, const Matrix4x4f* bones, int boneCount)
{
    if (buffer != nullptr)
        UpdateSkinPoseBufferGLES(*static_cast<TransformFeedbackSkinPoseBuffer*>(buffer), bones, boneCount);
}

void GfxDeviceGLES::RunGpuSkinning(const VertexStreamSource& source, VertexBuffer* boneInfo, GPUSkinPoseBuffer* pose,
                                   VertexBuffer* destination, int vertexCount, int bonesPerVertex, uint32_t channelMask,
                                   bool runNow)
{
    if (pose != nullptr)
        RunGpuSkinningGLES(source, boneInfo, *static_cast<TransformFeedbackSkinPoseBuffer*>(pose), destination, vertexCount,
                           bonesPerVertex, channelMask, runNow);
}

// --- Render surfaces and targets -------------------------------------------------------------

RenderSurfaceBase* GfxDeviceGLES::CreateRenderColorSurface(TextureID texture, int width, int height, int samples, int,
                                                           TextureDimension dim, int format, uint32_t createFlags)
{
    SurfaceDescriptionGLES description = {width, height, samples, false};
    return CreateColorSurfaceGLES(*this, format, texture, 0, dim, createFlags, description);
}

RenderSurfaceBase* GfxDeviceGLES::CreateRenderDepthSurface(TextureID texture, int width, int height, int samples,
                                                           TextureDimension dim, int depthFormat, uint32_t createFlags)
{
    SurfaceDescriptionGLES description = {width, height, samples, false};
    return CreateDepthSurfaceGLES(*this, depthFormat, texture, 0, dim, createFlags, description);
}

void GfxDeviceGLES::DestroyRenderSurface(RenderSurfaceBase*& surface)
{
    m_Targets.DestroySurface(surface);
}

void GfxDeviceGLES::SetRenderTargets(const RenderTargetSetup& setup)
{
    m_Targets.SetRenderTargets(setup);
}

// Resolves a multisampled renderbuffer into a texture. The framebuffer binding is put back at the
// end, but a scissor test that was on stays off.
void GfxDeviceGLES::ResolveMultisampledColor(RenderSurfaceBase* source, RenderSurfaceBase* destination)
{
    if (source == nullptr || destination == nullptr || !source->colorSurface || !destination->colorSurface)
    {
        WarningString("RenderTexture: Resolving non-color surfaces.");
        return;
    }
    GLRenderSurface* from = static_cast<GLRenderSurface*>(source);
    GLRenderSurface* to = static_cast<GLRenderSurface*>(destination);
    // The destination must be a texture and the source a renderbuffer; a zero name on either side
    // means that storage does not exist.
    if (GetGLTextureName(to->textureID) == 0 || from->renderbuffer == 0)
    {
        WarningString("RenderTexture: Resolving NULL buffers.");
        return;
    }
    m_Targets.Apply();
    GLFunctions& gl = GL();
    // The scissor rectangle clips the resolve, so leaving it on would copy just part of the
    // surface.
    if (m_State.scissorEnabled)
        DisableScissor();
    // Source and destination are attached to framebuffers of their own, because a resolve reads
    // from one binding and writes to the other.
    gl.glBindFramebuffer(GL_READ_FRAMEBUFFER, m_Targets.GetSingleSurfaceFramebuffer(from));
    gl.glBindFramebuffer(GL_DRAW_FRAMEBUFFER, m_Targets.GetSingleSurfaceFramebuffer(to));
    // Both rectangles use the destination's size: a multisampled blit cannot scale or shift.
    // Without the blit function, the APPLE resolve works on the same two bindings.
    if (GetGraphicsCaps().gles.hasBlitFramebuffer && gl.glBlitFramebuffer != nullptr)
        gl.glBlitFramebuffer(0, 0, to->width, to->height, 0, 0, to->width, to->height, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    else if (GLExt().glResolveMultisampleFramebufferAPPLE != nullptr)
        GLExt().glResolveMultisampleFramebufferAPPLE();
    // Puts back the framebuffer of the active targets, which the mirror still takes as bound.
    m_Targets.RestoreFramebufferBinding();
}

void GfxDeviceGLES::DiscardContents(RenderSurfaceBase* surface)
{
    m_Targets.DiscardContents(surface);
}

void GfxDeviceGLES::CopyDepthToTexture(RenderSurfaceBase*, RenderSurfaceBase* depth)
{
    m_Targets.Apply();
    CopyDepthToTextureGLES(*this, depth);
}

RenderSurfaceBase* GfxDeviceGLES::GetActiveRenderColorSurface(int index) const
{
    // Reports the pending target, the one the next draw will use, even if it has not reached GL
    // yet. An index out of range gives null.
    return index >= 0 && index < RenderTargetSetup::kMaxColorSurfaces ? m_Targets.GetPending().color[index] : nullptr;
}

RenderSurfaceBase* GfxDeviceGLES::GetActiveRenderDepthSurface() const
{
    return m_Targets.GetPending().depth;
}

int GfxDeviceGLES::GetActiveRenderTargetCount() const
{
    return m_Targets.GetPending().colorCount;
}

int GfxDeviceGLES::GetActiveCubemapFace() const
{
    return m_Targets.GetPending().cubemapFace;
}

// --- Texture uploads ---------------------------------------------------------------------------

void GfxDeviceGLES::UploadTexture2D(TextureID texture, TextureDimension, const uint8_t* data, size_t dataSize, int width,
                                    int height, int format, int mipCount, uint32_t, int, int colorSpace)
{
    // A 2D texture counts as a single face, so the total size is passed as the face size too, with
    // a depth of 1.
    UploadTextureGLES(*this, texture, kTexDim2D, format, data, dataSize, dataSize, width, height, 1, mipCount, colorSpace);
}

void GfxDeviceGLES::UploadTextureSubData2D(TextureID texture, const uint8_t* data, size_t dataSize, int mipLevel, int x, int y,
                                           int width, int height, int format, int colorSpace)
{
    UploadTextureSubRectGLES(*this, texture, format, mipLevel, x, y, width, height, data, dataSize, colorSpace);
}

void GfxDeviceGLES::UploadTextureCube(TextureID texture, const uint8_t* data, size_t dataSize, size_t faceDataSize, int size,
                                      int format, int mipCount, uint32_t, int colorSpace)
{
    // The total covers all faces, while faceDataSize is the distance from one face's data to the
    // next. Faces are square, so size serves as width and height.
    UploadTextureGLES(*this, texture, kTexDimCUBE, format, data, dataSize, faceDataSize, size, size, 1, mipCount, colorSpace);
}

void GfxDeviceGLES::UploadTexture3D(TextureID texture, const uint8_t* data, size_t dataSize, int width, int height, int depth,
                                    int format, int mipCount, uint32_t)
{
    UploadTextureGLES(*this, texture, kTexDim3D, format, data, dataSize, dataSize, width, height, depth, mipCount, 0);
}

// --- Frames -----------------------------------------------------------------------------------

void GfxDeviceGLES::BeginFrame()
{
    SetInsideFrame(true);
    m_Targets.BeginFrame();
}

void GfxDeviceGLES::EndFrame()
{
    m_Targets.EndFrame();
    // Advances the pool's frame count, by which it judges when buffers marked as used by a draw
    // may be recycled.
    GetDataBufferPoolGLES().AdvanceFrame();
    SetInsideFrame(false);
}

void GfxDeviceGLES::PresentFrame()
{
    PresentGLESFrame();
}

bool GfxDeviceGLES::RecoverLostDevice()
{
    // The platform never asks for a rebuilt context here.
    bool lost = false;
    if (GLESIsDeviceLost(lost) && lost)
        OnDeviceLost();
    // Runs whether or not the device was lost, since the state of the context is not relied on at
    // this point.
    InvalidateState();
    return true;
}

void GfxDeviceGLES::FinishRendering()
{
    // Blocks the calling thread until the GPU has completed all earlier commands, unlike a flush,
    // which just submits them.
    GL().glFinish();
}

void GfxDeviceGLES::TakeContextOwnership()
{
    GLESMakeContextCurrent(-1);
}

void GfxDeviceGLES::GiveUpContextOwnership()
{
    // A context can be current on one thread at a time, so this thread lets go of it before
    // another one calls TakeContextOwnership.
    GLESClearCurrentContext();
}

// The caller's buffer must hold width * height * 4 bytes; 100 by 50 pixels need 20000. GL returns
// the bottom row first.
bool GfxDeviceGLES::CaptureScreenshot(int x, int y, int width, int height, uint8_t* rgba)
{
    if (rgba == nullptr || width <= 0 || height <= 0)
        return false;
    // Reads come from the bound framebuffer, so pending targets have to be applied first.
    m_Targets.Apply();
    // RGBA rows are a multiple of four bytes long, so an alignment of 4 adds no padding between
    // them.
    GL().glPixelStorei(GL_PACK_ALIGNMENT, 4);
    GL().glReadPixels(x, y, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
    return true;
}

bool GfxDeviceGLES::ReadPixelsToImage(ImageView& image, int x, int y, int width, int height, int destX, int destY)
{
    m_Targets.Apply();
    return ReadPixelsToImageGLES(*this, image, x, y, width, height, destX, destY);
}

void GfxDeviceGLES::CopyTargetToSurface(RenderSurfaceBase* color, RenderSurfaceBase*, int x, int y, int width, int height)
{
    // The back buffer has no texture to copy into, so it is refused as a destination.
    if (color == nullptr || color->backBuffer)
        return;
    m_Targets.Apply();
    CopyTargetToSurfaceGLES(*this, color, x, y, width, height);
}

// --- Debug labels --------------------------------------------------------------------------------

namespace
{
void LabelGLObject(GLenum type, GLuint name, const char* label)
{
    // Labels are a debugging aid, so a missing extension, object or text is passed over silently.
    if (!GetGraphicsCaps().gles.hasDebugLabel || GLExt().glLabelObjectEXT == nullptr || name == 0 || label == nullptr)
        return;
    // A length of 0 tells the extension that the label ends at its terminating zero.
    GLExt().glLabelObjectEXT(type, name, 0, label);
}
}

void GfxDeviceGLES::SetTextureName(TextureID texture, const char* name)
{
    LabelGLObject(GL_TEXTURE, GetGLTextureName(texture), name);
}

void GfxDeviceGLES::SetRenderSurfaceName(RenderSurfaceBase* surface, const char* name)
{
    if (surface == nullptr || RenderTargetsGLES::IsNoBufferSurface(surface))
        return;
    const GLRenderSurface* gles = static_cast<const GLRenderSurface*>(surface);
    // A surface is backed either by a texture or by a renderbuffer, and the label has to go to the
    // object that exists.
    if (gles->textureID.IsValid())
        LabelGLObject(GL_TEXTURE, GetGLTextureName(gles->textureID), name);
    else
        LabelGLObject(GL_RENDERBUFFER, gles->renderbuffer, name);
}

void GfxDeviceGLES::SetIndexBufferName(IndexBuffer* buffer, const char* name)
{
    if (buffer != nullptr)
        LabelGLObject(GL_BUFFER_OBJECT_EXT, static_cast<IndexBufferGLES*>(buffer)->GetDrawBuffer().GetName(), name);
}

void GfxDeviceGLES::SetVertexBufferName(VertexBuffer* buffer, const char* name)
{
    if (buffer != nullptr)
        LabelGLObject(GL_BUFFER_OBJECT_EXT, static_cast<VertexBufferGLES*>(buffer)->GetDrawBuffer().GetName(), name);
}

void GfxDeviceGLES::SetGpuProgramName(GpuProgram* program, const char* name)
{
    // The type is checked before the cast, because other kinds of program are not
    // GlslGpuProgramGLES objects.
    if (program != nullptr && program->GetProgramType() == GpuProgram::kProgramTypeGLSL)
        LabelGLObject(GL_PROGRAM_OBJECT_EXT, static_cast<GlslGpuProgramGLES*>(program)->GetGLProgram(), name);
}

// --- Resources, formats and displays --------------------------------------------------------------

void GfxDeviceGLES::OnDeviceLost()
{
    // The old context is gone: every GL object is forgotten, never deleted.
    GetDataBufferPoolGLES().ReleaseAll();
    GfxBuffer* heads[2] = {&GetIndexBufferListHead(), &GetVertexBufferListHead()};
    for (int list = 0; list < 2; ++list)
    {
        // The lists are circular with the head as an end marker, so the walk stops when it returns
        // to the head, and an empty list is not entered.
        for (GfxBuffer* it = heads[list]->m_ListNext; it != heads[list]; it = it->m_ListNext)
        {
            DrawBufferGLES& buffer = list == 0 ? static_cast<IndexBufferGLES*>(it)->GetDrawBuffer()
                                               : static_cast<VertexBufferGLES*>(it)->GetDrawBuffer();
            if (DataBufferGLES* data = buffer.GetDataBuffer())
            {
                // The name has to be forgotten before the delete. It belonged to the old context,
                // and deleting it now could hit an object of the new one that got the same number.
                data->ForgetName();
                delete data;
            }
            // Clears the pointer to the object just deleted; the buffer itself stays alive and
            // registered.
            buffer.ForgetDataBuffer();
        }
    }
    m_ConstantBuffers.ForgetNames();
    m_FixedFunctionCache->Clear(false);
    m_SkinningCache->Release(false);
    m_Targets.ForgetFramebuffers(false);
    ForgetGLTextureNames();
    // Reloading creates new GL objects, so it must wait until all old names have been forgotten
    // above.
    ReloadGfxResources(kReloadTextures | kReloadShaders | kReloadRenderTextures);
    // Comes last because the reload itself binds textures and buffers, which leaves the mirror and
    // the context in an arbitrary state.
    InvalidateState();
}

void GfxDeviceGLES::ReloadResources()
{
    // The context is still valid on this path, so unlike OnDeviceLost nothing is forgotten before
    // the reload.
    DropImmediateLayout();
    ReloadGfxResources(kReloadTextures | kReloadShaders | kReloadRenderTextures);
    InvalidateState();
}

int GfxDeviceGLES::GetCurrentColorSurfaceRTFormat() const
{
    const RenderTargetSetup& active = m_Targets.GetActive();
    const GLRenderSurface* surface = active.colorCount > 0 ? static_cast<const GLRenderSurface*>(active.color[0]) : nullptr;
    // With no real colour surface there is no format to read, so the common 32-bit one is
    // reported.
    if (surface == nullptr || RenderTargetsGLES::IsNoBufferSurface(surface))
        return kRTFormatARGB32;
    if (!surface->backBuffer)
        return GetRenderTextureFormatOfInternal(surface->internalFormat);
    // The platform chose the back buffer's format, so its channel sizes are asked from GL. 5, 6, 5
    // and 0 bits give RGB565; sizes that match none of the three cases, such as 8 each, give
    // ARGB32.
    GLint red = 0, green = 0, blue = 0, alpha = 0;
    GLFunctions& gl = GL();
    gl.glGetIntegerv(GL_RED_BITS, &red);
    gl.glGetIntegerv(GL_GREEN_BITS, &green);
    gl.glGetIntegerv(GL_BLUE_BITS, &blue);
    gl.glGetIntegerv(GL_ALPHA_BITS, &alpha);
    if (red == 4 && green == 4 && blue == 4 && alpha == 4)
        return kRTFormatARGB4444;
    if (red == 5 && green == 5 && blue == 5 && alpha == 1)
        return kRTFormatARGB1555;
    if (red == 5 && green == 6 && blue == 5 && alpha == 0)
        return kRTFormatRGB565;
    return kRTFormatARGB32;
}

int GfxDeviceGLES::GetDefaultRTFormat() const
{
    const int format = GetCurrentColorSurfaceRTFormat();
    // The range is tested before the format is used as an index into the support table. An unknown
    // or unsupported format falls back to 0.
    return format >= 0 && format < kRTFormatCodeCount && GetGraphicsCaps().supportsRenderTextureFormat[format] ? format : 0;
}

int GfxDeviceGLES::GetDefaultHDRRTFormat() const
{
    return GetGraphicsCaps().supportsRenderTextureFormat[kRTFormatARGBHalf] ? static_cast<int>(kRTFormatARGBHalf)
                                                                            : GetDefaultRTFormat();
}

intptr_t GfxDeviceGLES::GetNativeTexturePointer(TextureID texture)
{
    return static_cast<intptr_t>(GetGLTextureName(texture));
}

void GfxDeviceGLES::RegisterNativeTexture(TextureID texture, intptr_t nativeTexture)
{
    // The base class keeps the handle as registered; UnregisterNativeTexture later compares it
    // with the GL name in use.
    GfxDevice::RegisterNativeTexture(texture, nativeTexture);
    if (nativeTexture != 0)
        SetGLTextureName(texture, static_cast<GLuint>(nativeTexture));
}

void GfxDeviceGLES::UnregisterNativeTexture(TextureID texture)
{
    // The name is removed only if it is still the registered one, so a texture that has since been
    // given another GL name keeps it. The GL object is not deleted, as it was created elsewhere.
    if (GfxDevice::GetTextureHandle(texture) != 0 &&
        GetGLTextureName(texture) == static_cast<GLuint>(GfxDevice::GetTextureHandle(texture)))
        RemoveGLTextureName(texture);
    // Done last because the comparison above still needs the handle kept by the base class.
    GfxDevice::UnregisterNativeTexture(texture);
}

int GfxDeviceGLES::PrepareDisplayContext(int display)
{
    GLESCreateContext(display);
    return 0;
}

bool GfxDeviceGLES::SetActiveDisplay(int display)
{
    GLESMakeContextCurrent(display);
    // Each context has its own GL state, so after the switch the mirror describes the wrong one
    // and has to be rebuilt.
    InvalidateState();
    return true;
}
