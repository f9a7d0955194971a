// The draw path of the Metal device: state objects, pipeline and
// depth-stencil states, per-draw constants and drawing.

#include <cmath>
#include <cstring>
#include <limits>
#include <set>

#include "Platform/UIKit/Application/UIDevice.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Utilities/Strings/Word.h"
#include "Runtime/GfxDevice/Shaders/GpuProgram.h"
#include "Runtime/GfxDevice/Shaders/MaterialPropertyBlock.h"
#include "Runtime/GfxDeviceMetal/FixedFunctionProgramMetal.h"
#include "Runtime/GfxDeviceMetal/GfxDeviceMetal.h"
#include "Runtime/GfxDeviceMetal/GpuProgramMetal.h"

namespace
{
// Turns a struct into a byte array that can serve as a map key. Padding bytes take part in the
// comparison, so a key struct has to be zeroed before its fields are set, as DrawBuffers does;
// otherwise two equal keys could miss each other.
template <class Key>
std::array<uint8_t, sizeof(Key)> KeyBytes(const Key& key)
{
    std::array<uint8_t, sizeof(Key)> bytes;
    std::memcpy(bytes.data(), &key, sizeof(Key));
    return bytes;
}

// Keeps one stored object per distinct description. The emplace leaves an existing entry alone, so
// the description is copied in only on first use and later calls get the same pointer. The setters
// and the cache keys rely on this: they compare state pointers instead of state contents.
template <class Stored, class Description, class Map>
Stored* Intern(Map& map, const Description& description)
{
    auto inserted = map.emplace(KeyBytes(description), Stored());
    if (inserted.second)
        inserted.first->second.sourceState = description;
    return &inserted.first->second;
}

// Indexed by the engine's blend value, so the order is fixed: 1 gives One, 5 gives SourceAlpha and
// 10 gives OneMinusSourceAlpha. The bound of 11 in MapBlendFactor must follow the table's length.
const MTLBlendFactor kBlendFactors[] = {
    MTLBlendFactorZero, MTLBlendFactorOne, MTLBlendFactorDestinationColor, MTLBlendFactorSourceColor,
    MTLBlendFactorOneMinusDestinationColor, MTLBlendFactorSourceAlpha, MTLBlendFactorOneMinusSourceColor,
    MTLBlendFactorDestinationAlpha, MTLBlendFactorOneMinusDestinationAlpha, MTLBlendFactorSourceAlphaSaturated,
    MTLBlendFactorOneMinusSourceAlpha};
// Indexed by the engine's compare value. Both ends, 0 and 8, mean Always; 4 gives LessEqual.
const MTLCompareFunction kCompareFunctions[] = {
    MTLCompareFunctionAlways, MTLCompareFunctionNever, MTLCompareFunctionLess, MTLCompareFunctionEqual,
    MTLCompareFunctionLessEqual, MTLCompareFunctionGreater, MTLCompareFunctionNotEqual, MTLCompareFunctionGreaterEqual,
    MTLCompareFunctionAlways};
const MTLStencilOperation kStencilOperations[] = {
    MTLStencilOperationKeep, MTLStencilOperationZero, MTLStencilOperationReplace, MTLStencilOperationIncrementClamp,
    MTLStencilOperationDecrementClamp, MTLStencilOperationInvert, MTLStencilOperationIncrementWrap,
    MTLStencilOperationDecrementWrap};
// Indexed by the range's topology. Entry 2 shares the triangle list with entry 0.
const MTLPrimitiveType kPrimitiveTypes[] = {MTLPrimitiveTypeTriangle, MTLPrimitiveTypeTriangleStrip,
                                            MTLPrimitiveTypeTriangle, MTLPrimitiveTypeLine,
                                            MTLPrimitiveTypeLineStrip, MTLPrimitiveTypePoint};

MTLBlendFactor MapBlendFactor(int value)
{
    return value >= 0 && value < 11 ? kBlendFactors[value] : MTLBlendFactorZero;
}
// The number is cast and not looked up, so the engine's values 0 to 4 have to equal Metal's own:
// add, subtract, reverse subtract, min, max. Other values fall back to add.
MTLBlendOperation MapBlendOperation(int value)
{
    return value >= 0 && value <= 4 ? MTLBlendOperation(value) : MTLBlendOperationAdd;
}
MTLCompareFunction MapCompare(int value)
{
    return value >= 0 && value < 9 ? kCompareFunctions[value] : MTLCompareFunctionAlways;
}
// An unknown value falls back to Keep, which leaves the stencil contents as they are.
MTLStencilOperation MapStencilOperation(int value)
{
    return value >= 0 && value < 8 ? kStencilOperations[value] : MTLStencilOperationKeep;
}
// Off, unknown and unexpected values all end as no culling.
MTLCullMode MapCullMode(int value)
{
    return value == kCullFront ? MTLCullModeFront : value == kCullBack ? MTLCullModeBack : MTLCullModeNone;
}

MTLVertexFormat MapVertexFormat(const ChannelInfo& element)
{
    const int d = element.dimension;
    switch (element.format)
    {
        case kChannelFormatFloat:
        {
            const MTLVertexFormat formats[] = {MTLVertexFormatFloat, MTLVertexFormatFloat2, MTLVertexFormatFloat3,
                                               MTLVertexFormatFloat4};
            return d >= 1 && d <= 4 ? formats[d - 1] : MTLVertexFormatInvalid;
        }
        case kChannelFormatFloat16:
        {
            // There is no one-component entry, so the table starts at dimension 2: dimension 3
            // reads index 1, Half3, and dimension 1 gives Invalid.
            const MTLVertexFormat formats[] = {MTLVertexFormatHalf2, MTLVertexFormatHalf3, MTLVertexFormatHalf4};
            return d >= 2 && d <= 4 ? formats[d - 2] : MTLVertexFormatInvalid;
        }
        // The dimension is not consulted: four bytes are read, each scaled so that 255 becomes
        // 1.0.
        case kChannelFormatByte: return MTLVertexFormatUChar4Normalized;
        case kChannelFormatSByte:
        {
            const MTLVertexFormat formats[] = {MTLVertexFormatUChar2, MTLVertexFormatUChar3, MTLVertexFormatUChar4};
            return d >= 2 && d <= 4 ? formats[d - 2] : MTLVertexFormatInvalid;
        }
        default: return MTLVertexFormatInvalid;
    }
}

// Answers 0, Metal's invalid format, for a missing surface, a surface flagged as never used and a
// missing texture. CreatePipelineState sets up no blending for a color target of format 0. The
// second texture is the one DrawBuffers asks for as stencil.
uint32_t SurfaceFormat(const RenderSurfaceMetal* surface, bool second)
{
    if (surface == nullptr || (surface->flags & kSurfaceCreateNeverUsed))
        return 0;
    const MTLTextureRef& texture = second ? surface->secondTexture : surface->texture;
    return texture ? uint32_t(texture->pixelFormat()) : 0;
}

// The range of inputs the draw binds: the classic inputs 0-11 when one of
// them is fed from a channel below 8, else the generic attributes 12-27.
void InputRange(const VertexInputBindings& bindings, int& first, int& last)
{
    for (int input = 0; input < 12; ++input)
    {
        if (bindings.IsInputBound(input) && bindings.sourceChannels[input] < 8)
        {
            first = 0;
            last = 12;
            return;
        }
    }
    // Also the answer when no input is bound at all. DrawBuffers and CreatePipelineState both call
    // this with the same bindings, so the classicInputs bit in the key agrees with the range the
    // descriptor is built from.
    first = 12;
    last = VertexInputBindings::kInputCount;
}
} // namespace

// ---- State descriptions -----------------------------------------------------------------

DeviceBlendState* GfxDeviceMetal::CreateBlendState(const GfxBlendState& state)
{
    return Intern<BlendStateMetal>(m_BlendStates, state);
}

DeviceDepthState* GfxDeviceMetal::CreateDepthState(const GfxDepthState& state)
{
    return Intern<DepthStateMetal>(m_DepthStates, state);
}

DeviceStencilState* GfxDeviceMetal::CreateStencilState(const GfxStencilState& state)
{
    return Intern<StencilStateMetal>(m_StencilStates, state);
}

DeviceRasterState* GfxDeviceMetal::CreateRasterState(const GfxRasterState& state)
{
    return Intern<RasterStateMetal>(m_RasterStates, state);
}

// No dirty flag is needed, because the blend state is part of the pipeline key that each draw
// builds. The alpha test mode goes into the fixed-function state, from which generated programs
// are chosen, and the reference value is spread over all four components of a built-in vector. A
// null state turns the alpha test off.
void GfxDeviceMetal::SetBlendState(const DeviceBlendState* state, float alphaRef)
{
    m_Blend = static_cast<const BlendStateMetal*>(state);
    m_FF.alphaTest = m_Blend != nullptr ? m_Blend->sourceState.alphaTest : 0;
    m_BuiltinParams.SetVector(kShaderVecFFAlphaTestRef, Vector4f(alphaRef, alphaRef, alphaRef, alphaRef));
}

// Only records the state; DrawBuffers sends it to the encoder when the flag is set. The comparison
// has to come before the assignment, or a change would never be noticed.
void GfxDeviceMetal::SetRasterState(const DeviceRasterState* state)
{
    if (state != m_Raster)
        m_RasterDirty = true;
    m_Raster = static_cast<const RasterStateMetal*>(state);
}

void GfxDeviceMetal::SetDepthState(const DeviceDepthState* state)
{
    if (state != m_Depth)
        m_DepthStencilDirty = true;
    m_Depth = static_cast<const DepthStateMetal*>(state);
}

// The reference value is not part of DepthStencilKey, yet a change of it alone marks the state
// dirty, because DrawBuffers sends the reference together with the depth-stencil state. Going from
// reference 1 to 2 thus finds the cached state again and only updates the number.
void GfxDeviceMetal::SetStencilState(const DeviceStencilState* state, int stencilRef)
{
    if (state != m_Stencil || stencilRef != m_StencilRef)
        m_DepthStencilDirty = true;
    m_Stencil = static_cast<const StencilStateMetal*>(state);
    m_StencilRef = stencilRef;
}

// ---- Programs and constants -------------------------------------------------------------------

void GfxDeviceMetal::SetShadersThreadable(GpuProgram* const programs[kShaderTypeCount],
                                          const GpuParameterSet* const params[kShaderTypeCount],
                                          const uint8_t* const values[kShaderTypeCount])
{
    EnsurePass();
    // The ring is laid out in two passes over the stages: the first announces the block sizes, and
    // only after FinishLayout does the second let the programs write, since they ask the ring for
    // their stage's block.
    m_Ring.BeginLayout();
    for (int stage = 1; stage < kShaderTypeCount; ++stage)
    {
        // Null programs are recorded too; a draw that finds one missing switches to generated
        // programs.
        m_Programs[stage] = programs[stage];
        m_ProgramParams[stage] = params[stage];
        // Only constant buffer 0 gets space in the ring, which matches ApplyGpuProgram: it skips
        // over the values of the other buffers.
        if (programs[stage] != nullptr && params[stage] != nullptr && params[stage]->GetConstantBufferCount() > 0)
            m_Ring.AddStage(stage, params[stage]->GetConstantBuffer(0).size);
    }
    m_Ring.FinishLayout();
    for (int stage = 1; stage < kShaderTypeCount; ++stage)
    {
        if (programs[stage] != nullptr && params[stage] != nullptr)
            programs[stage]->ApplyGpuProgram(*params[stage], values[stage]);
    }
}

// Writes material overrides into the blocks that SetShadersThreadable laid out, on top of the
// values the programs wrote there. It therefore has to run after that call and before the draw,
// where PrepareDraw commits the ring. A property that a stage's program does not declare is
// skipped for that stage.
void GfxDeviceMetal::SetShaderProperties(const MaterialPropertyBlock& properties)
{
    for (int stage = 1; stage < kShaderTypeCount; ++stage)
    {
        if (m_Programs[stage] == nullptr || m_ProgramParams[stage] == nullptr)
            continue;
        GpuParameterSet& params = const_cast<GpuParameterSet&>(*m_ProgramParams[stage]);
        uint8_t* block = m_Ring.StageData(stage);
        const size_t blockSize = params.GetConstantBufferCount() > 0 ? size_t(params.GetConstantBuffer(0).size) : 0;
        for (int i = 0; i < properties.GetPropertyCount(); ++i)
        {
            const MaterialPropertyDesc& desc = properties.GetProperty(i);
            // A non-zero dimension marks a texture property; its first word is the texture ID, and
            // no constant is written for it.
            if (desc.dimension != 0)
            {
                const GpuParameterSet::TextureParameter* texture = params.FindTextureParam(desc.name);
                if (texture != nullptr)
                    SetTexture(ShaderType(stage), texture->index, texture->samplerUnit, TextureID(properties.GetWords(desc)[0]),
                               TextureDimension(texture->dimension), std::numeric_limits<float>::infinity());
                continue;
            }
            int group = -1;
            const GpuParameterSet::ValueParameter* param = params.FindParam(desc.name, &group);
            // Only group 0 is written, because the block and the size taken above are those of
            // constant buffer 0.
            if (param == nullptr || group != 0 || block == nullptr || param->index < 0)
                continue;
            const float* source = properties.GetFloats(desc);
            if (desc.rows == 4)
            {
                // Matrices of any base type but float are stored as halves.
                const int baseType = param->elementCount == kMetalBaseFloat ? kMetalBaseFloat : kMetalBaseHalf;
                // Sixteen floats take 64 bytes and sixteen halves take 32. The size is checked
                // first, so a matrix that would run past the block is skipped whole.
                const size_t bytes = baseType == kMetalBaseFloat ? 64 : 32;
                if (size_t(param->index) + bytes <= blockSize)
                    WriteMetalValue(block + param->index, baseType, source, 16);
            }
            else if (desc.rows == 1)
            {
                // A single float fills x; y, z and w become 0.
                float vector[4] = {source[0], 0.0f, 0.0f, 0.0f};
                if (desc.cols == 4)
                    std::memcpy(vector, source, sizeof(vector));
                // The clamp keeps the read inside the four floats of the local vector, and a
                // column count of 0 counts as 1. Three half columns, for example, write 6 bytes.
                const int columns = std::min(std::max<int>(param->columns, 1), 4);
                const size_t bytes = size_t(columns) * MetalComponentBytes(param->elementCount);
                if (size_t(param->index) + bytes <= blockSize)
                    WriteMetalValue(block + param->index, param->elementCount, vector, columns);
            }
        }
    }
}

// Writes the per-draw matrices into each stage's block, then binds the blocks and commits the
// ring. It runs in every draw that reaches its pipeline, after the program and material values
// were written, so a built-in matrix wins over anything else stored at its offset.
void GfxDeviceMetal::PrepareDraw()
{
    Matrix4x4f worldView;
    GetWorldViewMatrix(worldView);
    EnsurePass();
    if (!m_Encoder)
        return;
    for (int stage = 1; stage < kShaderTypeCount; ++stage)
    {
        if (m_Programs[stage] == nullptr)
            continue;
        uint8_t* block = m_Ring.StageData(stage);
        if (m_ProgramParams[stage] != nullptr && block != nullptr)
        {
            const GpuParameterSet& params = *m_ProgramParams[stage];
            const BuiltinMatrixBindings& bindings = params.GetBuiltinMatrixBindings();
            // Each matrix stays inside its own stage's block, never the next stage's.
            const size_t stageSize = params.GetConstantBufferCount() > 0 ? size_t(params.GetConstantBuffer(0).size) : 0;
            for (int entry = 0; entry < kPerDrawMatrixCount; ++entry)
            {
                const int offset = bindings.matrices[entry].index;
                // A negative offset means there is no place for this matrix. The end is checked as
                // well: in a block of 128 bytes a 64-byte matrix fits at offset 64, but at 80 it
                // would end at 144 and is skipped.
                if (offset < 0 || size_t(offset) + sizeof(Matrix4x4f) > stageSize)
                    continue;
                Matrix4x4f value;
                switch (entry)
                {
                    case kPerDrawMatMVP: MultiplyMatrices4x4(m_DeviceProjection, worldView, value); break;
                    case kPerDrawMatMV: value = worldView; break;
                    case kPerDrawMatObject2World: value = m_World; break;
                    // A singular matrix (a zero scale) gives zeros, which the shader reads as no transform.
                    case kPerDrawMatWorld2Object: (void)Matrix4x4f::Invert(m_World, value); break;
                    case kPerDrawMatTransMV: value = worldView; value.Transpose(); break;
                    case kPerDrawMatInvTransMV: (void)Matrix4x4f::Invert(worldView, value); value.Transpose(); break;
                    default:
                        // The remaining entries get the inverse transpose of the upper 3x3 part,
                        // the form that keeps normals perpendicular under uneven scaling: a scale
                        // of (2, 1, 1) gives the diagonal (0.5, 1, 1). The translation is cleared
                        // before inverting so that it cannot leak in, and the last row and column
                        // are then reset to those of an identity matrix.
                        value = worldView;
                        value.SetPosition(Vector3f(0.0f, 0.0f, 0.0f));
                        (void)Matrix4x4f::Invert(value, value);
                        value.Transpose();
                        value.Get(3, 0) = value.Get(3, 1) = value.Get(3, 2) = 0.0f;
                        value.Get(0, 3) = value.Get(1, 3) = value.Get(2, 3) = 0.0f;
                        value.Get(3, 3) = 1.0f;
                        break;
                }
                std::memcpy(block + offset, &value, sizeof(value));
            }
        }
        m_Ring.Bind(*m_Encoder, stage);
    }
    // Committed once, after the loop, because the blocks of all stages belong to one layout.
    m_Ring.Commit();
}

// ---- Generated fixed-function programs ------------------------------------------------------------

bool GfxDeviceMetal::SelectFixedFunctionPrograms(const VertexInputBindings& bindings)
{
    // The key is built from the current fixed-function state and the vertex inputs, so DrawBuffers
    // has to update the vertex color flag before calling this.
    const FixedFunctionKey key = BuildFixedFunctionKeyMetal(m_FF, bindings);
    GpuProgramMetal* vertex = nullptr;
    GpuProgramMetal* fragment = nullptr;
    // On failure nothing has been replaced yet: the bound programs, their parameters and the ring
    // layout stay as they were.
    if (!m_FFCache.GetPrograms(m_Device, key, m_FFSource, vertex, fragment))
        return false;
    m_Programs[kShaderVertex] = vertex;
    m_Programs[kShaderFragment] = fragment;
    // The cache's layouts take the place of the parameter sets, so PrepareDraw finds the matrix
    // offsets of generated programs in the same way as those of compiled ones.
    m_ProgramParams[kShaderVertex] = &m_FFCache.GetVertexLayout();
    m_ProgramParams[kShaderFragment] = &m_FFCache.GetFragmentLayout();
    // A fresh layout is needed because SetShadersThreadable reserved space only for the programs
    // it was given.
    m_Ring.BeginLayout();
    m_Ring.AddStage(kShaderVertex, m_FFCache.GetVertexLayout().GetConstantBuffer(0).size);
    m_Ring.AddStage(kShaderFragment, m_FFCache.GetFragmentLayout().GetConstantBuffer(0).size);
    m_Ring.FinishLayout();

    for (int i = 0; i < key.stageCount; ++i)
    {
        m_BuiltinParams.SetVector(kShaderVecFFTextureEnvColor0 + i, m_FF.stages[i].color);
        m_BuiltinParams.SetVector(kShaderVecFFTextureST0 + i, m_FF.stages[i].scaleOffset);
    }
    if (m_FF.lighting)
    {
        for (int i = 0; i < key.lightCount; ++i)
        {
            // All four components are halved, so a light color of 1.0 reaches the program as 0.5.
            // The original vector is left alone, otherwise each further draw would halve it again.
            const Vector4f& color = m_BuiltinParams.GetVector(kShaderVecLightColor0 + i);
            m_BuiltinParams.SetVector(kShaderVecFFLightColor0 + i, Vector4f(color.x * 0.5f, color.y * 0.5f, color.z * 0.5f, color.w * 0.5f));
        }
    }
    if (key.fogMode > 0)
    {
        float z = 0.0f, w = 0.0f;
        const float range = m_FF.fogEnd - m_FF.fogStart;
        // In mode 1, distance * z + w falls from 1 at the fog start to 0 at the end. With start 10
        // and end 60 the range is 50, z is -0.02 and w is 1.2, so distance 10 gives 1 and 60 gives
        // 0. A range close to zero would divide by nearly nothing, so z and w then stay 0.
        if (key.fogMode == 1 && std::fabs(range) > 0.0001f)
        {
            z = -1.0f / range;
            w = m_FF.fogEnd / range;
        }
        m_BuiltinParams.SetVector(kShaderVecFFFogColor, m_FF.fogColor);
        m_BuiltinParams.SetVector(kShaderVecFFFogParams, Vector4f(m_FF.fogDensity * 1.2011224f, m_FF.fogDensity * 1.442695f, z, w));
    }
    // Generated programs read their values from the built-ins, by index.
    for (int stage = kShaderVertex; stage <= kShaderFragment; ++stage)
    {
        uint8_t* block = m_Ring.StageData(stage);
        if (block == nullptr)
            continue;
        // The values are copied now, so this has to follow the updates of the built-in vectors
        // above. A parameter's name serves directly as the index of its vector, and names outside
        // the table are skipped.
        for (const GpuParameterSet::ValueParameter& param : m_ProgramParams[stage]->GetConstantBuffer(0).values)
        {
            if (param.name >= 0 && param.name < kBuiltinVectorCount)
                WriteMetalValue(block + param.index, kMetalBaseFloat, m_BuiltinParams.GetVector(param.name).GetPtr(), 4);
        }
    }
    return true;
}

// ---- Pipeline and depth-stencil states ----------------------------------------------------------

MTLRenderPipelineStateRef GfxDeviceMetal::CreatePipelineState(const PipelineKey& key, const VertexDeclarationMetal* declaration,
                                                              const VertexInputBindings& bindings)
{
    // The key has to cover whatever the code below reads from the bound state. If a new state is
    // used in the descriptor without being added to the key, a draw can get a pipeline made for a
    // different state.
    auto found = m_PipelineCache.find(KeyBytes(key));
    if (found != m_PipelineCache.end())
        return found->second;
    auto descriptor = MTLNewInstance<MTLRenderPipelineDescriptor>(MTLLookupClass("MTLRenderPipelineDescriptor"));
    descriptor->depthAttachmentPixelFormat = MTLPixelFormat(key.depthFormat);
    descriptor->stencilAttachmentPixelFormat = MTLPixelFormat(key.stencilFormat);
    descriptor->sampleCount = int(std::max(key.sampleCount, 1u));
    for (int i = 0; i < m_Targets.colorCount; ++i)
    {
        MTLRenderPipelineColorAttachmentDescriptor& a = descriptor->colorAttachments[i];
        a.pixelFormat = MTLPixelFormat(key.colorFormats[i]);
        if (m_Blend == nullptr || key.colorFormats[i] == 0)
            continue;
        const GfxBlendState& b = m_Blend->sourceState;
        // One times source plus zero times destination is a plain overwrite and needs no blending.
        // The write mask is set only in the enabled branch, however, so a partial mask such as 7
        // turns blending on even with these trivial factors.
        const bool trivial = b.srcBlend == kBlendOne && b.dstBlend == kBlendZero && b.srcBlendAlpha == kBlendOne &&
                             b.dstBlendAlpha == kBlendZero && b.blendOp == kBlendOpAdd && b.blendOpAlpha == kBlendOpAdd;
        a.blendingEnabled = !trivial || (b.renderTargetWriteMask & 15) != 15;
        if (a.blendingEnabled)
        {
            a.rgbBlendOperation = MapBlendOperation(b.blendOp);
            a.alphaBlendOperation = MapBlendOperation(b.blendOpAlpha);
            a.sourceRGBBlendFactor = MapBlendFactor(b.srcBlend);
            a.destinationRGBBlendFactor = MapBlendFactor(b.dstBlend);
            a.sourceAlphaBlendFactor = MapBlendFactor(b.srcBlendAlpha);
            a.destinationAlphaBlendFactor = MapBlendFactor(b.dstBlendAlpha);
            a.writeMask = b.renderTargetWriteMask & 15;
        }
    }
    const GpuProgramMetal* vertex = static_cast<const GpuProgramMetal*>(m_Programs[kShaderVertex]);
    const GpuProgramMetal* fragment = static_cast<const GpuProgramMetal*>(m_Programs[kShaderFragment]);
    descriptor->vertexFunction = vertex != nullptr ? vertex->GetFunction() : nullptr;
    descriptor->fragmentFunction = fragment != nullptr ? fragment->GetFunction() : nullptr;
    // The label is taken when the pipeline is made; renaming the program later does not reach a
    // cached pipeline.
    if (fragment != nullptr && !fragment->label.empty())
        descriptor->label = fragment->label;

    auto vertexDescriptor = MTLNewInstance<MTLVertexDescriptor>(MTLLookupClass("MTLVertexDescriptor"));
    int first = 0, last = 0;
    InputRange(bindings, first, last);
    // Four vertex streams, plus stream 4 for the default attribute.
    bool streamUsed[5] = {};
    int attribute = 0;
    for (int input = first; input < last; ++input)
    {
        if (!bindings.IsInputBound(input))
            continue;
        const int channel = bindings.sourceChannels[input];
        // An input whose channel the mesh lacks keeps the default element. DrawBuffers uses the
        // same channel test to decide whether the default buffer gets bound, so the two tests must
        // stay alike.
        ChannelInfo element = m_DefaultElement;
        if (channel >= 0 && channel < kShaderChannelCount && declaration->layout.channels[channel].dimension != 0)
            element = declaration->layout.channels[channel];
        // Classic inputs are numbered in the order they are found bound: inputs 0, 3 and 5 become
        // attributes 0, 1 and 2. Generic inputs keep their position, so input 14 is attribute 2
        // whether or not 12 and 13 are bound.
        const int index = key.classicInputs ? attribute++ : input - 12;
        if (index < 0 || index >= kMTLMaxVertexAttributes || element.stream > 4)
            continue;
        MTLVertexAttributeDescriptor& a = vertexDescriptor->attributes[index];
        a.format = MapVertexFormat(element);
        a.offset = element.offset;
        // Streams start at buffer index 1, the same shift that DrawBuffers applies when it binds
        // the vertex buffers.
        a.bufferIndex = element.stream + 1;
        streamUsed[element.stream] = true;
    }
    for (int stream = 0; stream < 4; ++stream)
    {
        if (streamUsed[stream] && key.strides[stream] != 0)
            vertexDescriptor->layouts[stream + 1].stride = key.strides[stream];
    }
    if (streamUsed[4])
    {
        vertexDescriptor->layouts[5].stride = 16;
        // With a constant step function every vertex reads the same 16 bytes; Metal expects a step
        // rate of 0 for it.
        vertexDescriptor->layouts[5].stepFunction = MTLVertexStepFunctionConstant;
        vertexDescriptor->layouts[5].stepRate = 0;
    }
    descriptor->vertexDescriptor = vertexDescriptor;

    MTLError error;
    MTLRenderPipelineStateRef state = m_Device->newRenderPipelineStateWithDescriptor(*descriptor, &error);
    if (!state)
        ErrorString(Format("Metal: Error creating pipeline state: %s\n%s\n", error.localizedDescription.c_str(),
                           error.localizedFailureReason.c_str()).c_str());
    // A failed state is stored as well. The next draw with this key gets the null back at once,
    // without compiling or reporting again.
    m_PipelineCache[KeyBytes(key)] = state;
    return state;
}

// The key holds state pointers while the descriptor is filled from m_Depth and m_Stencil, so the
// caller has to build the key from these same members.
MTLDepthStencilStateRef GfxDeviceMetal::CreateDepthStencilState(const DepthStencilKey& key)
{
    auto found = m_DepthStencilCache.find(KeyBytes(key));
    if (found != m_DepthStencilCache.end())
        return found->second;
    auto descriptor = MTLNewInstance<MTLDepthStencilDescriptor>(MTLLookupClass("MTLDepthStencilDescriptor"));
    const MTLClass* stencilClass = MTLLookupClass("MTLStencilDescriptor");
    // Both start out null, and a face whose stencil function is disabled stays that way. The two
    // faces are handled independently, with only the read and write masks in common.
    MTLStencilDescriptorRef front, back;
    if (m_Stencil != nullptr)
    {
        const GfxStencilState& s = m_Stencil->sourceState;
        if (s.stencilFuncFront != kFuncDisabled)
        {
            front = MTLNewInstance<MTLStencilDescriptor>(stencilClass);
            front->stencilCompareFunction = MapCompare(s.stencilFuncFront);
            front->stencilFailureOperation = MapStencilOperation(s.stencilFailOpFront);
            front->depthFailureOperation = MapStencilOperation(s.stencilZFailOpFront);
            front->depthStencilPassOperation = MapStencilOperation(s.stencilPassOpFront);
            front->readMask = s.readMask;
            front->writeMask = s.writeMask;
        }
        if (s.stencilFuncBack != kFuncDisabled)
        {
            back = MTLNewInstance<MTLStencilDescriptor>(stencilClass);
            back->stencilCompareFunction = MapCompare(s.stencilFuncBack);
            back->stencilFailureOperation = MapStencilOperation(s.stencilFailOpBack);
            back->depthFailureOperation = MapStencilOperation(s.stencilZFailOpBack);
            back->depthStencilPassOperation = MapStencilOperation(s.stencilPassOpBack);
            back->readMask = s.readMask;
            back->writeMask = s.writeMask;
        }
    }
    // Without a depth state the descriptor keeps Metal's defaults: the comparison always passes
    // and depth is not written.
    if (m_Depth != nullptr)
    {
        descriptor->depthCompareFunction = MapCompare(m_Depth->sourceState.depthFunc);
        descriptor->depthWriteEnabled = m_Depth->sourceState.depthWrite != 0;
    }
    // Systems before 8.1 take the faces of an inverted projection the other way round.
    if (key.invertProjection && !GetPlatformVersionFlags().ios81orNewer)
        std::swap(front, back);
    descriptor->frontFaceStencil = front;
    descriptor->backFaceStencil = back;
    descriptor->label = Format("DepthState_#%i", m_DepthStencilCount++).c_str();
    MTLDepthStencilStateRef state = m_Device->newDepthStencilStateWithDescriptor(*descriptor);
    m_DepthStencilCache[KeyBytes(key)] = state;
    return state;
}

// ---- Drawing ------------------------------------------------------------------------------

template <class Buffer>
void GfxDeviceMetal::NoteDrawn(Buffer* buffer)
{
    // Null is accepted because a draw may have no index buffer, and a stream may have no vertex
    // buffer.
    if (buffer != nullptr)
    {
        buffer->lastDrawnFrame = m_FrameNumber;
        buffer->drawnSinceCreated = true;
    }
}

void GfxDeviceMetal::DrawBuffers(IndexBuffer* indexBuffer, const VertexStreamSource* streams, int streamCount,
                                 const DrawBuffersRange* ranges, int rangeCount, VertexDeclaration* declaration,
                                 const VertexInputBindings& bindings)
{
    // Set first, because the choice of generated programs below depends on it.
    m_FF.vertexColor = bindings.GetSourceChannel(kVertexInputColor) == kShaderChannelColor;
    // If either stage is missing, generated programs replace both, since the two are made as a
    // matching pair.
    if ((m_Programs[kShaderVertex] == nullptr || m_Programs[kShaderFragment] == nullptr) &&
        !SelectFixedFunctionPrograms(bindings))
    {
        // A generated program that failed was reported when it was made; its draws are skipped.
        ++m_SkippedDraws;
        return;
    }
    const VertexDeclarationMetal* metalDeclaration = static_cast<const VertexDeclarationMetal*>(declaration);
    if (metalDeclaration == nullptr)
        return;
    EnsurePass();
    if (!m_Encoder)
        return;

    PipelineKey key;
    // The key is compared byte by byte, so padding and unused array entries must be zero.
    std::memset(&key, 0, sizeof(key));
    key.vertexProgram = m_Programs[kShaderVertex];
    key.fragmentProgram = m_Programs[kShaderFragment];
    key.declaration = metalDeclaration;
    key.blendState = m_Blend;
    key.inputMask = bindings.inputMask;
    key.channelMask = bindings.channelMask;
    for (int input = 0; input < VertexInputBindings::kInputCount; ++input)
        key.sourceChannels[input] = int8_t(bindings.GetSourceChannel(input));
    for (int stream = 0; stream < std::min(streamCount, 4); ++stream)
        key.strides[stream] = uint8_t(streams[stream].stride);
    for (int i = 0; i < m_Targets.colorCount; ++i)
        key.colorFormats[i] = SurfaceFormat(m_Targets.color[i], false);
    key.depthFormat = SurfaceFormat(m_Targets.depth, false);
    key.stencilFormat = SurfaceFormat(m_Targets.depth, true);
    // The first color target decides the sample count; without one, or with a count below 1, the
    // pipeline is made for a single sample.
    key.sampleCount = m_Targets.color[0] != nullptr ? uint32_t(std::max(m_Targets.color[0]->samples, 1)) : 1;
    key.depthWrite = m_Depth != nullptr ? m_Depth->sourceState.depthWrite : 0;
    key.hasStencilTexture = m_Targets.depth != nullptr && m_Targets.depth->secondTexture ? 1 : 0;
    int first = 0, last = 0;
    InputRange(bindings, first, last);
    key.classicInputs = first == 0 ? 1 : 0;
    for (int input = first; input < last; ++input)
    {
        if (!bindings.IsInputBound(input))
            continue;
        const int channel = bindings.sourceChannels[input];
        // One bound input without mesh data is enough to have the default attribute buffer bound
        // for the whole draw.
        if (channel < 0 || channel >= kShaderChannelCount || metalDeclaration->layout.channels[channel].dimension == 0)
            key.needsDefaultAttribute = 1;
    }

    MTLRenderPipelineStateRef pipeline = CreatePipelineState(key, metalDeclaration, bindings);
    PrepareDraw();
    if (!pipeline)
    {
        // A failed pipeline was reported when it was made; its draws are skipped.
        ++m_SkippedDraws;
        return;
    }
    // The encoder keeps its pipeline between draws, so the same one is not sent again.
    if (pipeline.get() != m_LastPipeline)
    {
        m_Encoder->setRenderPipelineState(pipeline);
        m_LastPipeline = pipeline.get();
    }
    if (m_DepthStencilDirty)
    {
        m_DepthStencilDirty = false;
        DepthStencilKey dsKey;
        std::memset(&dsKey, 0, sizeof(dsKey));
        dsKey.depthState = m_Depth;
        dsKey.stencilState = m_Stencil;
        dsKey.invertProjection = GetInvertProjection() ? 1 : 0;
        m_LastDepthStencil = CreateDepthStencilState(dsKey);
        m_Encoder->setDepthStencilState(m_LastDepthStencil);
        // A negative reference is raised to 0, as -1 would turn into 4294967295 when converted to
        // unsigned.
        m_Encoder->setStencilReferenceValue(uint32_t(std::max(m_StencilRef, 0)));
    }
    // While no raster state is set the flag stays up, so the first state that arrives is still
    // sent.
    if (m_RasterDirty && m_Raster != nullptr)
    {
        m_RasterDirty = false;
        // A forced cull mode overrides the raster state's own; kCullUnknown means that none is
        // forced.
        const int cull = m_ForcedCullMode != kCullUnknown ? m_ForcedCullMode : m_Raster->sourceState.cullMode;
        // Mirrored winding, inverted culling and an inverted projection each flip the winding, so
        // two of them cancel out. With all three off the front is clockwise, with just one on it
        // is counterclockwise. When culling is off the winding stays clockwise.
        const bool counterClockwise =
            cull != kCullOff && ((m_MirroredWinding == m_InvertCulling) == GetInvertProjection());
        m_Encoder->setCullMode(MapCullMode(cull));
        m_Encoder->setFrontFacingWinding(counterClockwise ? MTLWindingCounterClockwise : MTLWindingClockwise);
        // The global biases are added to those of the state, and the final 0 means the bias is not
        // clamped.
        m_Encoder->setDepthBias(float(m_Raster->sourceState.depthBias) + m_GlobalDepthBias,
                                m_Raster->sourceState.slopeScaledDepthBias + m_GlobalSlopeDepthBias, 0.0f);
        m_Encoder->setTriangleFillMode(m_Wireframe ? MTLTriangleFillModeLines : MTLTriangleFillModeFill);
    }
    // Sends the remembered textures of all stages again; units without a valid texture are passed
    // over.
    if (m_TexturesDirty)
    {
        for (int stage = 0; stage < kShaderTypeCount; ++stage)
            for (int unit = 0; unit < 32; ++unit)
                if (m_BoundTextures[stage][unit].IsValid())
                    BindTexture(ShaderType(stage), unit, m_BoundTextures[stage][unit]);
        m_TexturesDirty = false;
    }

    IndexBufferMetal* indices = static_cast<IndexBufferMetal*>(indexBuffer);
    NoteDrawn(indices);
    // No base vertex from 0 up equals -1, so the first range goes through the stream binding
    // below.
    int64_t previousBaseVertex = -1;
    for (int r = 0; r < rangeCount; ++r)
    {
        const DrawBuffersRange& range = ranges[r];
        if (int64_t(range.baseVertex) != previousBaseVertex)
        {
            for (int stream = 0; stream < std::min(streamCount, 4); ++stream)
            {
                VertexBufferMetal* vb = static_cast<VertexBufferMetal*>(streams[stream].buffer);
                NoteDrawn(vb);
                MTLBuffer* buffer = vb != nullptr ? vb->metalBuffer.get() : nullptr;
                // The base vertex is applied by moving the buffer start, since the draw calls
                // below do not receive it: stride 32 and base vertex 100 give offset 3200. Ranges
                // with the same base vertex share one binding.
                const int64_t offset = int64_t(streams[stream].stride) * range.baseVertex;
                // Buffer and offset are remembered per stream, so a stream whose pair has not
                // changed is not bound again.
                if (buffer != m_StreamBuffers[stream] || offset != m_StreamOffsets[stream])
                {
                    m_Encoder->setVertexBuffer(vb != nullptr ? vb->metalBuffer : nullptr, size_t(offset), stream + 1);
                    m_StreamBuffers[stream] = buffer;
                    m_StreamOffsets[stream] = offset;
                }
            }
            previousBaseVertex = range.baseVertex;
        }
        // Index 5 is stream 4 plus 1, the slot whose layout steps as a constant in
        // CreatePipelineState.
        if (key.needsDefaultAttribute)
            m_Encoder->setVertexBuffer(m_DefaultAttributeBuffer, 0, 5);
        // A topology outside the table is drawn as a triangle list, entry 0.
        const int topology = range.topology >= 0 && range.topology < kPrimitiveTypeCount ? range.topology : 0;
        int count;
        if (indices != nullptr && indices->metalBuffer)
        {
            // Indices are 16 bits wide, so one range reaches at most 65536 vertices from its base
            // vertex. The last argument is an offset in bytes, not a count of indices.
            m_Encoder->drawIndexedPrimitives(kPrimitiveTypes[topology], int(range.indexCount), MTLIndexTypeUInt16,
                                             indices->metalBuffer, range.firstIndexByte);
            count = int(range.indexCount);
        }
        else
        {
            m_Encoder->drawPrimitives(kPrimitiveTypes[topology], int(range.firstVertex), int(range.vertexCount));
            count = int(range.vertexCount);
        }
        // The count is that of the indices or vertices just drawn, and the last argument is true
        // only for the first range of the call.
        m_Stats.AddDrawRange(GetPrimitiveCount(count, topology), int(range.vertexCount), r == 0);
    }
}
