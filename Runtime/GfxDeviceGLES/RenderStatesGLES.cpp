// Render-state objects of the OpenGL ES device: descriptions interned once
// into records, and each record applied by sending GL only what differs
// from the current one.

#include <cstring>

#include "Runtime/GfxDevice/Device/GpuCapabilities.h"
#include "Runtime/GfxDeviceGLES/GLFunctions.h"
#include "Runtime/GfxDeviceGLES/GfxDeviceGLES.h"

namespace
{
// Operations GL does not have: glBlendEquationSeparate rejects the value
// and keeps the previous equations.
const GLenum kUnsupportedBlendOp = 0xFFFF;

// The table is indexed directly by the engine's comparison value, so its order must follow that
// enumeration. An index outside it becomes GL_ALWAYS, which passes every fragment.
GLenum ToGLCompare(int function)
{
    static const GLenum kCompare[kFuncCount] = {GL_ALWAYS, GL_NEVER, GL_LESS, GL_EQUAL, GL_LEQUAL,
                                                GL_GREATER, GL_NOTEQUAL, GL_GEQUAL, GL_ALWAYS};
    return function >= 0 && function < kFuncCount ? kCompare[function] : GL_ALWAYS;
}

// Same direct indexing as ToGLCompare. An out-of-range mode becomes GL_ONE, for a source and a
// destination factor alike.
GLenum ToGLBlendFactor(int mode)
{
    static const GLenum kFactors[kBlendModeCount] = {GL_ZERO, GL_ONE, GL_DST_COLOR, GL_SRC_COLOR, GL_ONE_MINUS_DST_COLOR,
                                                     GL_SRC_ALPHA, GL_ONE_MINUS_SRC_COLOR, GL_DST_ALPHA,
                                                     GL_ONE_MINUS_DST_ALPHA, GL_SRC_ALPHA_SATURATE, GL_ONE_MINUS_SRC_ALPHA};
    return mode >= 0 && mode < kBlendModeCount ? kFactors[mode] : GL_ONE;
}

// Only the first five operations have a GL equation. Any other value gets the marker instead of a
// fallback, so the record still differs from one that asks for GL_FUNC_ADD.
GLenum ToGLBlendOp(int op)
{
    static const GLenum kOps[5] = {GL_FUNC_ADD, GL_FUNC_SUBTRACT, GL_FUNC_REVERSE_SUBTRACT, GL_MIN, GL_MAX};
    return op >= 0 && op < 5 ? kOps[op] : kUnsupportedBlendOp;
}

GLenum ToGLStencilOp(int op)
{
    static const GLenum kOps[kStencilOpCount] = {GL_KEEP, GL_ZERO, GL_REPLACE, GL_INCR, GL_DECR,
                                                 GL_INVERT, GL_INCR_WRAP, GL_DECR_WRAP};
    return op >= 0 && op < kStencilOpCount ? kOps[op] : GL_KEEP;
}

// Turns a description into a map key by copying its raw bytes. Equality is therefore bytewise:
// floats 0.0 and -0.0 give different keys, and padding, if a description has any, counts too. Such
// a mismatch costs an extra record, not a wrong one.
template<size_t N, class T>
std::array<uint8_t, N> DescriptionKey(const T& description)
{
    static_assert(sizeof(T) == N, "the key is the whole description");
    std::array<uint8_t, N> key;
    memcpy(key.data(), &description, N);
    return key;
}

// Looks at the factors alone. Under GL_FUNC_ADD, one and zero give src * 1 + dst * 0, which is the
// source unchanged, so ApplyBlend can disable GL_BLEND for such a record.
bool IsBlendingOff(const BlendStateGLES& state)
{
    return state.srcColor == GL_ONE && state.dstColor == GL_ZERO && state.srcAlpha == GL_ONE && state.dstAlpha == GL_ZERO;
}

bool IsMinOrMax(GLenum equation)
{
    return equation == GL_MIN || equation == GL_MAX;
}
}

// Equal descriptions get the same record, which is what lets ApplyBlend compare states by pointer.
// m_State keeps these pointers between calls, so records must stay at their address and must not
// be erased while one is current.
const BlendStateGLES* GfxDeviceGLES::InternBlend(const GfxBlendState& state)
{
    const std::array<uint8_t, sizeof(GfxBlendState)> key = DescriptionKey<sizeof(GfxBlendState)>(state);
    auto it = m_State.blendMap.find(key);
    if (it != m_State.blendMap.end())
        return &it->second;
    BlendStateGLES record;
    // The untranslated description stays in the record because ApplyBlend copies it to derive
    // variants and reads the write mask and alpha test from it.
    record.sourceState = state;
    record.srcColor = ToGLBlendFactor(state.srcBlend);
    record.dstColor = ToGLBlendFactor(state.dstBlend);
    record.srcAlpha = ToGLBlendFactor(state.srcBlendAlpha);
    record.dstAlpha = ToGLBlendFactor(state.dstBlendAlpha);
    record.colorEquation = ToGLBlendOp(state.blendOp);
    record.alphaEquation = ToGLBlendOp(state.blendOpAlpha);
    record.alphaFunction = ToGLCompare(state.alphaTest);
    return &m_State.blendMap.emplace(key, record).first->second;
}

const DepthStateGLES* GfxDeviceGLES::InternDepth(const GfxDepthState& state)
{
    const std::array<uint8_t, sizeof(GfxDepthState)> key = DescriptionKey<sizeof(GfxDepthState)>(state);
    auto it = m_State.depthMap.find(key);
    if (it != m_State.depthMap.end())
        return &it->second;
    DepthStateGLES record;
    record.sourceState = state;
    record.function = ToGLCompare(state.depthFunc);
    return &m_State.depthMap.emplace(key, record).first->second;
}

// Translates both faces even if the device has no two-sided stencil; ApplyStencil then uses the
// front values alone.
const StencilStateGLES* GfxDeviceGLES::InternStencil(const GfxStencilState& state)
{
    const std::array<uint8_t, sizeof(GfxStencilState)> key = DescriptionKey<sizeof(GfxStencilState)>(state);
    auto it = m_State.stencilMap.find(key);
    if (it != m_State.stencilMap.end())
        return &it->second;
    StencilStateGLES record;
    record.sourceState = state;
    record.frontFunction = ToGLCompare(state.stencilFuncFront);
    record.frontPass = ToGLStencilOp(state.stencilPassOpFront);
    record.frontFail = ToGLStencilOp(state.stencilFailOpFront);
    record.frontDepthFail = ToGLStencilOp(state.stencilZFailOpFront);
    record.backFunction = ToGLCompare(state.stencilFuncBack);
    record.backPass = ToGLStencilOp(state.stencilPassOpBack);
    record.backFail = ToGLStencilOp(state.stencilFailOpBack);
    record.backDepthFail = ToGLStencilOp(state.stencilZFailOpBack);
    return &m_State.stencilMap.emplace(key, record).first->second;
}

// Nothing is translated here: SetRasterState reads cull mode and biases straight from the stored
// description.
const RasterStateGLES* GfxDeviceGLES::InternRaster(const GfxRasterState& state)
{
    const std::array<uint8_t, sizeof(GfxRasterState)> key = DescriptionKey<sizeof(GfxRasterState)>(state);
    auto it = m_State.rasterMap.find(key);
    if (it != m_State.rasterMap.end())
        return &it->second;
    RasterStateGLES record;
    record.sourceState = state;
    return &m_State.rasterMap.emplace(key, record).first->second;
}

// The result is the shared interned record, so two calls with equal descriptions return the same
// pointer and the map keeps ownership. The const_cast only fits the return type; writing through
// the pointer would make the record disagree with its key.
DeviceBlendState* GfxDeviceGLES::CreateBlendState(const GfxBlendState& state)
{
    return const_cast<BlendStateGLES*>(InternBlend(state));
}

DeviceDepthState* GfxDeviceGLES::CreateDepthState(const GfxDepthState& state)
{
    return const_cast<DepthStateGLES*>(InternDepth(state));
}

DeviceStencilState* GfxDeviceGLES::CreateStencilState(const GfxStencilState& state)
{
    return const_cast<StencilStateGLES*>(InternStencil(state));
}

DeviceRasterState* GfxDeviceGLES::CreateRasterState(const GfxRasterState& state)
{
    return const_cast<RasterStateGLES*>(InternRaster(state));
}

// A null state leaves the current one in force. The downcast requires a record that came from this
// device's CreateBlendState.
void GfxDeviceGLES::SetBlendState(const DeviceBlendState* state, float alphaRef)
{
    if (state == nullptr)
        return;
    ApplyBlend(static_cast<const BlendStateGLES*>(state), alphaRef);
}

// First replaces the request with the record that fits the pending targets and capabilities, then
// sends the differences from m_State.blend. Since the pending targets take part in the choice, the
// same request can resolve to another record after they change.
void GfxDeviceGLES::ApplyBlend(const BlendStateGLES* state, float alphaRef)
{
    const GpuCapabilities& caps = GetGraphicsCaps();
    const RenderTargetSetup& pending = m_Targets.GetPending();
    // A target without colour storage takes no colour writes.
    if (pending.colorCount > 0 && RenderTargetsGLES::IsNoBufferSurface(pending.color[0]))
    {
        GfxBlendState variant = state->sourceState;
        variant.renderTargetWriteMask = 0;
        state = InternBlend(variant);
    }
    else if (state->sourceState.renderTargetWriteMask == 0)
    {
        // With colour writes off the blend factors have no visible effect, so such states collapse
        // into one shared record and switching between them sends nothing. An enabled alpha test
        // must survive, because it still discards fragments and so decides what reaches depth and
        // stencil.
        if (state->sourceState.alphaTest == kFuncDisabled)
            state = m_State.noColorWriteBlend;
        else
        {
            GfxBlendState variant = m_State.noColorWriteBlend->sourceState;
            variant.alphaTest = state->sourceState.alphaTest;
            state = InternBlend(variant);
        }
    }
    // An alpha test that cannot reject anything is dropped.
    if (caps.gles.dropTrivialAlphaTest && state->sourceState.alphaTest == kFuncGreater && double(alphaRef) <= 0.01)
    {
        GfxBlendState variant = state->sourceState;
        variant.alphaTest = kFuncDisabled;
        state = InternBlend(variant);
    }
    const BlendStateGLES* current = m_State.blend;
    if (state == current && alphaRef == m_State.alphaRef)
        return;
    GLFunctions& gl = GL();
    if (state != current)
    {
        // The new record is stored at once; the comparisons below use the local pointer to the old
        // one, which is null before the first call.
        m_State.blend = state;
        const uint32_t mask = state->sourceState.renderTargetWriteMask;
        if (current == nullptr || mask != current->sourceState.renderTargetWriteMask)
            gl.glColorMask((mask & kColorWriteR) != 0, (mask & kColorWriteG) != 0, (mask & kColorWriteB) != 0,
                           (mask & kColorWriteA) != 0);
        // No previous record counts as blending off, which matches GL's initial state, so a first
        // opaque state sends no glDisable.
        const bool wasOff = current == nullptr || IsBlendingOff(*current);
        if (IsBlendingOff(*state))
        {
            if (!wasOff)
                gl.glDisable(GL_BLEND);
        }
        else
        {
            // Factors are not sent while blending is off, so GL may still hold those of an older
            // state. Going from alpha blending to opaque to additive, the last step must send its
            // factors without comparing them to the opaque record.
            if (wasOff)
            {
                gl.glEnable(GL_BLEND);
                gl.glBlendFuncSeparate(state->srcColor, state->dstColor, state->srcAlpha, state->dstAlpha);
            }
            else if (state->srcColor != current->srcColor || state->dstColor != current->dstColor ||
                     state->srcAlpha != current->srcAlpha || state->dstAlpha != current->dstAlpha)
                gl.glBlendFuncSeparate(state->srcColor, state->dstColor, state->srcAlpha, state->dstAlpha);
            if (wasOff || state->colorEquation != current->colorEquation || state->alphaEquation != current->alphaEquation)
            {
                // Without min/max support the whole call is skipped, so GL keeps the equations it
                // already has for both colour and alpha.
                const bool needsMinMax = IsMinOrMax(state->colorEquation) || IsMinOrMax(state->alphaEquation);
                if (caps.hasBlendMinMax || !needsMinMax)
                    gl.glBlendEquationSeparate(state->colorEquation, state->alphaEquation);
            }
        }
    }
    // m_State.alphaRef still holds the previous reference here. A call that changes only the
    // reference, say from 0.3 to 0.5 on the same record, skips the block above and sends just the
    // new alpha function.
    if (caps.gles.hasAlphaTestQCOM && GLExt().glAlphaFuncQCOM != nullptr &&
        (current == nullptr || state->sourceState.alphaTest != current->sourceState.alphaTest || alphaRef != m_State.alphaRef))
    {
        if (state->sourceState.alphaTest != kFuncDisabled)
        {
            GLExt().glAlphaFuncQCOM(state->alphaFunction, alphaRef);
            gl.glEnable(GL_ALPHA_TEST);
        }
        else
            gl.glDisable(GL_ALPHA_TEST);
    }
    // Must stay after the comparison above, or a changed reference would go unnoticed. It is
    // stored even without the extension, so that the early return works on the next call.
    m_State.alphaRef = alphaRef;
}

void GfxDeviceGLES::SetDepthState(const DeviceDepthState* state)
{
    if (state != nullptr)
        ApplyDepth(static_cast<const DepthStateGLES*>(state));
}

void GfxDeviceGLES::ApplyDepth(const DepthStateGLES* state)
{
    // Without a depth surface the requested state is replaced by the default record, so different
    // requests end up as the same pointer and return early.
    if (RenderTargetsGLES::IsNoBufferSurface(m_Targets.GetPending().depth))
        state = m_State.defaultDepth;
    const DepthStateGLES* current = m_State.depth;
    if (state == current)
        return;
    m_State.depth = state;
    GLFunctions& gl = GL();
    // The -1 stands for no state applied yet and lies outside the comparison table, so the first
    // call sends the depth function or the disable.
    const int oldFunction = current != nullptr ? current->sourceState.depthFunc : -1;
    const int newFunction = state->sourceState.depthFunc;
    if (oldFunction != newFunction)
    {
        if (newFunction != kFuncDisabled)
        {
            // The enable is needed only when coming from a disabled test or from no state. Less to
            // greater sends just glDepthFunc; less to disabled and back to less sends both, since
            // the old function is then the disabled value.
            if (oldFunction == kFuncDisabled || current == nullptr)
                gl.glEnable(GL_DEPTH_TEST);
            gl.glDepthFunc(state->function);
        }
        else
            gl.glDisable(GL_DEPTH_TEST);
    }
    if (current == nullptr || current->sourceState.depthWrite != state->sourceState.depthWrite)
        gl.glDepthMask(state->sourceState.depthWrite ? GL_TRUE : GL_FALSE);
}

void GfxDeviceGLES::SetStencilState(const DeviceStencilState* state, int stencilRef)
{
    if (state != nullptr)
        ApplyStencil(static_cast<const StencilStateGLES*>(state), stencilRef);
}

// Unlike blend and depth, there is no comparison field by field: a change of record or reference
// sends the whole stencil state again.
void GfxDeviceGLES::ApplyStencil(const StencilStateGLES* state, int stencilRef)
{
    if (state == m_State.stencil && stencilRef == m_State.stencilRef)
        return;
    m_State.stencil = state;
    GLFunctions& gl = GL();
    const GfxStencilState& desc = state->sourceState;
    if (desc.stencilEnable)
        gl.glEnable(GL_STENCIL_TEST);
    else
        gl.glDisable(GL_STENCIL_TEST);
    if (GetGraphicsCaps().hasTwoSidedStencil)
    {
        gl.glStencilFuncSeparate(GL_FRONT, state->frontFunction, stencilRef, desc.readMask);
        // GL takes the operations in the order stencil fail, depth fail, pass, which is not the
        // order in which the record is filled.
        gl.glStencilOpSeparate(GL_FRONT, state->frontFail, state->frontDepthFail, state->frontPass);
        gl.glStencilFuncSeparate(GL_BACK, state->backFunction, stencilRef, desc.readMask);
        gl.glStencilOpSeparate(GL_BACK, state->backFail, state->backDepthFail, state->backPass);
    }
    else
    {
        gl.glStencilFunc(state->frontFunction, stencilRef, desc.readMask);
        gl.glStencilOp(state->frontFail, state->frontDepthFail, state->frontPass);
    }
    gl.glStencilMask(desc.writeMask);
    m_State.stencilRef = stencilRef;
}

void GfxDeviceGLES::SetRasterState(const DeviceRasterState* stateBase)
{
    if (stateBase == nullptr)
        return;
    const RasterStateGLES* state = static_cast<const RasterStateGLES*>(stateBase);
    // Keeps the caller's record rather than the derived one below. Passing m_State.raster back in
    // instead would add the global biases a second time.
    m_State.requestedRaster = state;
    if (m_GlobalDepthBias != 0.0f || m_GlobalSlopeDepthBias != 0.0f)
    {
        GfxRasterState variant = state->sourceState;
        // The sum is made in float and the cast truncates toward zero: 1 + 0.5 is stored as 1, and
        // -1 + 0.5 as 0. The slope bias below keeps its fraction.
        variant.depthBias = static_cast<int32_t>(static_cast<float>(variant.depthBias) + m_GlobalDepthBias);
        variant.slopeScaledDepthBias = variant.slopeScaledDepthBias + m_GlobalSlopeDepthBias;
        state = InternRaster(variant);
    }
    // kCullUnknown means nothing is forced. Any other value replaces the requested cull mode, on
    // top of the bias variant if one was made.
    if (m_ForcedCullMode != kCullUnknown)
    {
        GfxRasterState variant = state->sourceState;
        variant.cullMode = m_ForcedCullMode;
        state = InternRaster(variant);
    }
    const RasterStateGLES* current = m_State.raster;
    if (state == current)
        return;
    m_State.raster = state;
    GLFunctions& gl = GL();
    const GfxRasterState& desc = state->sourceState;
    if (current == nullptr || current->sourceState.cullMode != desc.cullMode)
    {
        switch (desc.cullMode)
        {
            case kCullBack:
                gl.glCullFace(GL_BACK);
                gl.glEnable(GL_CULL_FACE);
                break;
            case kCullFront:
                gl.glCullFace(GL_FRONT);
                gl.glEnable(GL_CULL_FACE);
                break;
            case kCullOff:
                gl.glDisable(GL_CULL_FACE);
                break;
            // An unlisted cull mode leaves GL's culling as it was, though the record still becomes
            // the current one.
            default:
                break;
        }
    }
    if (current == nullptr || current->sourceState.depthBias != desc.depthBias ||
        current->sourceState.slopeScaledDepthBias != desc.slopeScaledDepthBias)
    {
        // Either bias alone is enough to enable the offset. GL takes the slope factor first and
        // the constant units second.
        if (desc.depthBias != 0 || desc.slopeScaledDepthBias != 0.0f)
        {
            gl.glPolygonOffset(desc.slopeScaledDepthBias, static_cast<float>(desc.depthBias));
            gl.glEnable(GL_POLYGON_OFFSET_FILL);
        }
        else
            gl.glDisable(GL_POLYGON_OFFSET_FILL);
    }
}
