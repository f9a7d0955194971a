/*
 * Turns recorded fixed-function state into a key and caches the compiled programs made for it.
 * BuildFixedFunctionKeyMetal folds equivalent states together, so fewer programs are built.
 * GetPrograms looks the key up in a vertex map and a fragment map, each with its own ordering, and
 * on a miss asks the source function for text, compiles it and wraps the entry point. The
 * constructor builds two parameter layouts from the generator's uniform tables, so their offsets
 * match the generated structures.
 */
#include "Runtime/GfxDeviceMetal/FixedFunctionMetal.h"

#include <cstring>

#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Utilities/Strings/Word.h"
#include "Runtime/GfxDevice/Shaders/BuiltinShaderParams.h"
#include "Runtime/GfxDevice/Shaders/ShaderPropertyName.h"
#include "Runtime/GfxDeviceMetal/FixedFunctionProgramMetal.h"
#include "Runtime/GfxDeviceMetal/GpuProgramMetal.h"

namespace
{
template <typename T>
int Compare(T a, T b)
{
    return a < b ? -1 : (a > b ? 1 : 0);
}

// Compares all four stages, whatever the stage count; unused ones match because the key builder
// leaves them zero.
int CompareStages(const FixedFunctionKey& a, const FixedFunctionKey& b)
{
    for (int i = 0; i < 4; ++i)
    {
        if (int c = Compare(a.colorCombiners[i], b.colorCombiners[i]))
            return c;
        if (int c = Compare(a.alphaCombiners[i], b.alphaCombiners[i]))
            return c;
    }
    return 0;
}

MTLLibraryRef CompileGenerated(const MTLDeviceRef& device, const std::string& source)
{
    MTLError error;
    MTLLibraryRef library = device->newLibraryWithSource(source, &error);
    if (!library)
    {
        // The generated source has no file to open, so it is logged along with the compiler's
        // message.
        std::string message = Format("%s\n%s\n\n", error.localizedDescription.empty() ? "<unknown>" : error.localizedDescription.c_str(),
                                     error.localizedFailureReason.c_str()).c_str();
        message += source;
        ErrorString(message.c_str());
    }
    return library;
}
} // namespace

FixedFunctionKey BuildFixedFunctionKeyMetal(const FixedFunctionStateMetal& state, const VertexInputBindings& bindings)
{
    FixedFunctionKey key;
    // The orderings read unused stage slots and, with lighting off, the light fields, so these
    // must hold zeros rather than stack bytes.
    std::memset(&key, 0, sizeof(key));
    if (state.lighting)
        SetFixedFunctionKeyLighting(key, std::min(std::max(state.lightCount, 0), 8), state.lightTypes,
                                    state.separateSpecular, state.colorMaterial);
    key.stageCount = uint8_t(std::min(std::max(state.stageCount, 0), 4));
    for (int i = 0; i < key.stageCount; ++i)
    {
        key.colorCombiners[i] = state.stages[i].colorCombiner;
        key.alphaCombiners[i] = state.stages[i].alphaCombiner;
        // One bit per stage: a cube map on stage 2 sets the value 4.
        if (state.stages[i].dimension == kTexDimCUBE)
            key.cubeStages |= uint8_t(1 << i);
    }
    key.fogMode = uint8_t(state.fogMode > 0 ? state.fogMode : 0);
    // A disabled test and one that always passes need no discard code, so they share the key value
    // 0.
    key.alphaTest = uint8_t(state.alphaTest == kFuncDisabled || state.alphaTest == kFuncAlways || state.alphaTest == 255
                                ? 0 : state.alphaTest);
    if (!state.vertexColor)
        key.flags |= kFFUseConstantColor;
    // One input fed from the normal channel is enough for the generated vertex program to declare
    // a normal.
    for (int input = 0; input < 12; ++input)
    {
        if (bindings.GetSourceChannel(input) == kShaderChannelNormal)
            key.flags |= kFFNormalFeedsClassicInput;
    }
    return key;
}

// Leaves out alphaTest, which the vertex text does not use, so keys that differ only there share a
// vertex program. Any further field the vertex generator starts to read must be compared here, or
// a program made for another key would be returned.
bool FixedFunctionCacheMetal::VertexLess::operator()(const FixedFunctionKey& a, const FixedFunctionKey& b) const
{
    int c = Compare(a.lightTypes, b.lightTypes);
    if (c == 0) c = Compare(a.cubeStages, b.cubeStages);
    if (c == 0) c = Compare(a.stageCount, b.stageCount);
    if (c == 0) c = Compare(a.lightCount, b.lightCount);
    if (c == 0) c = Compare(a.fogMode, b.fogMode);
    if (c == 0) c = Compare(a.flags, b.flags);
    if (c == 0) c = CompareStages(a, b);
    return c < 0;
}

// Leaves out the light fields and the flags: switching lighting on or off reuses the same fragment
// program.
bool FixedFunctionCacheMetal::FragmentLess::operator()(const FixedFunctionKey& a, const FixedFunctionKey& b) const
{
    int c = Compare(a.cubeStages, b.cubeStages);
    if (c == 0) c = Compare(a.stageCount, b.stageCount);
    if (c == 0) c = Compare(a.fogMode, b.fogMode);
    if (c == 0) c = Compare(a.alphaTest, b.alphaTest);
    if (c == 0) c = CompareStages(a, b);
    return c < 0;
}

namespace
{
// One block of the generator's member table: matrices by name (per-draw
// values), vectors by built-in index, as generated programs name them.
void AddUniformBlock(GpuParameterSet& layout, bool vertex, const char* blockName)
{
    layout.AddConstantBuffer(FastPropertyName::Intern(blockName), GetFixedFunctionMetalUniformBlockSize(vertex), 0);
    int count = 0;
    const FixedFunctionMetalUniform* members = GetFixedFunctionMetalUniforms(vertex, &count);
    for (int i = 0; i < count; ++i)
    {
        const FixedFunctionMetalUniform& member = members[i];
        // 64 bytes mark a float4x4; the other members are float4 vectors.
        if (member.size == 64)
        {
            layout.AddMatrixParam(member.offset, 0, FastPropertyName::Intern(member.builtin.c_str()), 4, 4, 0, nullptr);
            continue;
        }
        int builtin = -1;
        LookupBuiltinVector(member.builtin.c_str(), builtin);
        layout.AddVectorParam(builtin, member.offset, kMetalBaseFloat, 4, 0, nullptr);
    }
}
}

FixedFunctionCacheMetal::FixedFunctionCacheMetal() : m_VertexLayout(new GpuParameterSet()), m_FragmentLayout(new GpuParameterSet())
{
    AddUniformBlock(*m_VertexLayout, true, "ffpMtlVProgUniform");
    AddUniformBlock(*m_FragmentLayout, false, "ffpMtlFShaderUniform");
}

FixedFunctionCacheMetal::~FixedFunctionCacheMetal() {}

bool FixedFunctionCacheMetal::GetPrograms(const MTLDeviceRef& device, const FixedFunctionKey& key,
                                          FixedFunctionSourceFunction source, GpuProgramMetal*& vertex,
                                          GpuProgramMetal*& fragment)
{
    // The halves are looked up apart, so a new alpha test with known vertex state compiles only a
    // fragment program.
    auto vertexEntry = m_Vertex.find(key);
    auto fragmentEntry = m_Fragment.find(key);
    const bool needVertex = vertexEntry == m_Vertex.end();
    const bool needFragment = fragmentEntry == m_Fragment.end();
    for (int part = 0; part < 2; ++part)
    {
        const bool isVertex = part == 0;
        if (isVertex ? !needVertex : !needFragment)
            continue;
        std::string error;
        const std::string text = source != nullptr ? source(key, isVertex, &error) : std::string();
        // Stays null when the text, the library or the entry point is missing, and is stored all
        // the same.
        std::unique_ptr<GpuProgramMetal> program;
        if (text.empty())
            ErrorString(Format("Metal: fixed-function %s program not made: %s", isVertex ? "vertex" : "fragment",
                               error.empty() ? "no source" : error.c_str()).c_str());
        else if (MTLLibraryRef library = CompileGenerated(device, text))
        {
            const char* entry = isVertex ? "ffpMtlVProgMain" : "ffpMtlFShaderMain";
            if (MTLFunctionRef function = library->newFunctionWithName(entry))
                program.reset(new GpuProgramMetal(function, isVertex ? kShaderVertex : kShaderFragment));
            else
                ErrorString(Format("Metal: Failed to get shader entry point '%s'\n", entry).c_str());
        }
        if (isVertex)
            vertexEntry = m_Vertex.emplace(key, std::move(program)).first;
        else
            fragmentEntry = m_Fragment.emplace(key, std::move(program)).first;
    }
    // The maps keep ownership; the raw pointers last as long as the cache, since entries are not
    // erased.
    vertex = vertexEntry->second.get();
    fragment = fragmentEntry->second.get();
    return vertex != nullptr && fragment != nullptr;
}
