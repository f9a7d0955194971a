/*
 * Gives fixed-function draws a GL program: the current state is condensed into a key, and the key
 * is looked up in three maps, for vertex shaders, fragment shaders and linked programs. The shader
 * maps leave out key fields that matter to the other stage alone, so one shader can serve several
 * programs. A miss runs from generated source through compiling and linking to a record with
 * reflected parameters and a uniform cache. A Find that misses and a Clear that deletes need a
 * current GL context.
 */
#include "Runtime/GfxDeviceGLES/FixedFunctionGLES.h"
#include <cstring>
#include <map>
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/GfxDevice/Device/GpuCapabilities.h"
#include "Runtime/GfxDeviceGLES/FixedFunctionGLSL.h"
#include "Runtime/GfxDeviceGLES/GLFunctions.h"
#include "Runtime/GfxDeviceGLES/GfxDeviceGLES.h"
#include "Runtime/GfxDeviceGLES/GlslGpuProgramGLES.h"

namespace
{
// Bounds the combiner words compared, the sampler uniforms set and the stage count stored in a
// key.
const int kFFMaxStages = 4;

// Compares two values unsigned; 0 when equal.
template <typename T>
int CompareFFField(T a, T b)
{
    return a < b ? -1 : (a > b ? 1 : 0);
}

// Runs after the stage counts have compared equal, so the count of one key serves for both. Words
// past the count are ignored.
int CompareFFStageWords(const FixedFunctionKey& a, const FixedFunctionKey& b)
{
    const int stages = a.stageCount < kFFMaxStages ? a.stageCount : kFFMaxStages;
    for (int i = 0; i < stages; ++i)
    {
        if (int c = CompareFFField(a.colorCombiners[i], b.colorCombiners[i]))
            return c;
        if (int c = CompareFFField(a.alphaCombiners[i], b.alphaCombiners[i]))
            return c;
    }
    return 0;
}

// The vertex program reads no alpha test, the fragment program no lights, so
// keys differing only there share that shader. Fields compare in this order.
enum { kFFCompareLights = 1, kFFCompareAlphaTest = 2 };

// The first differing field decides, which gives the consistent order that std::map needs. A field
// left out makes keys that differ there equivalent: with the lights bit clear, light types, light
// count and flags have no say, so a lit and an unlit key can share a fragment shader.
int CompareFFKeys(const FixedFunctionKey& a, const FixedFunctionKey& b, int fields)
{
    const bool lights = (fields & kFFCompareLights) != 0;
    int c = lights ? CompareFFField(a.lightTypes, b.lightTypes) : 0;
    if (c == 0) c = CompareFFField(a.cubeStages, b.cubeStages);
    if (c == 0) c = CompareFFField(a.stageCount, b.stageCount);
    if (c == 0 && lights) c = CompareFFField(a.lightCount, b.lightCount);
    if (c == 0) c = CompareFFField(a.fogMode, b.fogMode);
    if (c == 0 && (fields & kFFCompareAlphaTest)) c = CompareFFField(a.alphaTest, b.alphaTest);
    if (c == 0 && lights) c = CompareFFField(a.flags, b.flags);
    if (c == 0) c = CompareFFStageWords(a, b);
    return c;
}

}

// Outside the unnamed namespace: the device's cache (a named class) holds maps ordered by them.
template <int Fields>
struct FFKeyLess
{
    bool operator()(const FixedFunctionKey& a, const FixedFunctionKey& b) const { return CompareFFKeys(a, b, Fields) < 0; }
};
typedef FFKeyLess<kFFCompareLights> FFVertexKeyLess;
typedef FFKeyLess<kFFCompareAlphaTest> FFFragmentKeyLess;
typedef FFKeyLess<kFFCompareLights | kFFCompareAlphaTest> FFProgramKeyLess;

namespace
{

// The cached shader of a key, compiled on first use; a failed compile is
// cached too. `usable` tells whether the name can be linked.
template <typename Cache>
GLuint GetOrCompileFFShader(Cache& cache, const FixedFunctionKey& key, GLenum type, bool& usable)
{
    typename Cache::iterator found = cache.find(key);
    if (found != cache.end())
    {
        usable = found->second != 0;
        return found->second;
    }
    const GpuCapabilities& caps = GetGraphicsCaps();
    const bool vertex = type == GL_VERTEX_SHADER;
    // The feature level is passed on as the GLSL version. The vertex generator alone is told about
    // uniform buffers, since the matrices are declared there.
    const EngineString source = vertex ? GenerateFFVertexProgram(key, caps.gles.featureLevel, caps.gles.useUniformBuffers)
                                       : GenerateFFFragmentProgram(key, caps.gles.featureLevel);
    GLuint shader = GL().glCreateShader(type);
    // A zero name from glCreateShader skips the compile and leaves the shader unusable; the zero
    // is still stored below.
    usable = shader != 0 && GlslGpuProgramGLES::CompileShader(shader, vertex ? 1 : 2, source.c_str());
    cache.insert(std::make_pair(key, shader));
    return shader;
}

// Links two shaders that stay owned by the shader maps; the record just copies their names. On
// failure the new program object is deleted and null is returned.
FFProgramGLES* MakeFFProgram(GLuint vertexShader, GLuint fragmentShader)
{
    GLFunctions& gl = GL();
    const GLuint program = gl.glCreateProgram();
    if (program == 0)
        return nullptr;
    // Attribute locations take effect at link time, so they are bound before LinkProgram.
    GlslGpuProgramGLES::BindAllAttributeNames(program);
    if (!GlslGpuProgramGLES::LinkProgram(program, vertexShader, fragmentShader))
    {
        gl.glDeleteProgram(program);
        return nullptr;
    }
    FFProgramGLES* made = new FFProgramGLES();
    made->program = program;
    made->vertexShader = vertexShader;
    made->fragmentShader = fragmentShader;
    made->uniformCache.slots = nullptr;
    made->uniformCache.count = 0;

    GfxDeviceGLES& device = GetGLESDevice();
    // glUniform1i writes to the program in use, so the new program has to be made current before
    // the samplers are set.
    device.UseProgram(program);
    GlslGpuProgramGLES::ReflectParams(program, made->params, nullptr, false);
    for (int i = 0; i < kFFMaxStages; ++i)
    {
        char sampler[24];
        snprintf(sampler, sizeof(sampler), "u_sampler%d", i);
        // Sampler i reads texture unit i. The value is stored in the program, so setting it once
        // is enough. With two stages, u_sampler2 and u_sampler3 do not exist, their location is -1
        // and they are skipped.
        const GLint location = gl.glGetUniformLocation(program, sampler);
        if (location >= 0)
            gl.glUniform1i(location, i);
    }
    // The generated sources declare at most one uniform block, the matrix block of the vertex
    // shader.
    for (int i = 0; i < made->params.GetConstantBufferCount(); ++i)
    {
        const GpuParameterSet::ConstantBuffer& block = made->params.GetConstantBuffer(i);
        device.RegisterConstantBuffer(block.name, block.size);
    }
    made->params.Finalize();
    CreateUniformCache(made->uniformCache, made->params, -1, -1);
    // Label length 0 tells GL that the string is null-terminated.
    if (GetGraphicsCaps().gles.hasDebugLabel && GLExt().glLabelObjectEXT != nullptr)
        GLExt().glLabelObjectEXT(GL_PROGRAM_OBJECT_EXT, program, 0, "FFP emulation");
    return made;
}
}

FixedFunctionKey BuildFixedFunctionKeyGLES(const GLStateMirror& state, const FixedFunctionInputsGLES& inputs)
{
    FixedFunctionKey key;
    // Gives every byte a fixed value, so fields the state does not fill, such as the combiner
    // words of unused stages, are the same in each key. The three fields zeroed next collect bits
    // or may stay untouched, so they cannot start at 255.
    memset(&key, 255, sizeof(key));
    key.cubeStages = 0;
    key.flags = 0;
    key.lightCount = 0;
    if (state.lighting)
        SetFixedFunctionKeyLighting(key, state.enabledLights, state.lightTypes, state.separateSpecular != 0,
                                    state.colorMaterial);
    if (!state.vertexColorsPresent)
        key.flags |= kFFUseConstantColor;

    // Clamped to 0 through 4: -1 becomes 0 and 6 becomes 4, which keeps the loop inside the
    // combiner arrays.
    const int stages = inputs.stageCount < 0 ? 0 : (inputs.stageCount > kFFMaxStages ? kFFMaxStages : inputs.stageCount);
    key.stageCount = static_cast<uint8_t>(stages);
    for (int i = 0; i < stages; ++i)
    {
        const TextureUnitGLES& unit = state.units[i];
        // One bit per stage: cube maps on stages 0 and 2 give 5.
        if (unit.dimension == kTexDimCUBE)
            key.cubeStages |= static_cast<uint8_t>(1 << i);
        key.colorCombiners[i] = static_cast<uint32_t>(unit.combinerWords[0]);
        key.alphaCombiners[i] = static_cast<uint32_t>(unit.combinerWords[1]);
    }
    // An unknown mode of -1 becomes 0, no fog. Cast directly it would be 255, which the vertex
    // generator would treat as an exponential mode.
    key.fogMode = static_cast<uint8_t>(inputs.fogMode < 0 ? 0 : inputs.fogMode);
    const int alphaTest = inputs.alphaTest;
    // Zero stands for no test in the program, so draws whose test runs in GL or lets everything
    // pass share one program.
    key.alphaTest = static_cast<uint8_t>(
        (inputs.hasAlphaTestQCOM || alphaTest == kFuncDisabled || alphaTest == kFuncAlways || alphaTest == 255) ? 0 : alphaTest);
    return key;
}

// Two keys that differ just in their alpha test take one entry in vertexShaders but two in each of
// the other maps. The programs map owns its records.
struct FixedFunctionCacheGLES::Tables
{
    std::map<FixedFunctionKey, GLuint, FFVertexKeyLess> vertexShaders;
    std::map<FixedFunctionKey, GLuint, FFFragmentKeyLess> fragmentShaders;
    std::map<FixedFunctionKey, FFProgramGLES*, FFProgramKeyLess> programs;
    // Consecutive draws mostly share their state: the last answer is kept
    // so they skip the map.
    bool hasLast = false;
    // Holds a meaningful key only while hasLast is true.
    FixedFunctionKey lastKey;
    // May be null for a key that failed, which is why hasLast is a separate flag.
    FFProgramGLES* lastProgram = nullptr;
};

FixedFunctionCacheGLES::FixedFunctionCacheGLES()
    : m_Tables(new Tables())
{
}

FixedFunctionCacheGLES::~FixedFunctionCacheGLES()
{
    // Frees the program records and their uniform caches, which destroying the maps alone would
    // leave allocated.
    Clear(false);
    delete m_Tables;
}

FFProgramGLES* FixedFunctionCacheGLES::Find(const FixedFunctionKey& key)
{
    Tables& tables = *m_Tables;
    const FFProgramKeyLess less;
    // Keys match when neither orders before the other, the same test the map uses, so ignored
    // fields cannot cause a miss here.
    if (tables.hasLast && !less(key, tables.lastKey) && !less(tables.lastKey, key))
        return tables.lastProgram;
    FFProgramGLES* program = nullptr;
    std::map<FixedFunctionKey, FFProgramGLES*, FFProgramKeyLess>::iterator found = tables.programs.find(key);
    if (found != tables.programs.end())
        program = found->second;
    else
    {
        bool vertexUsable = false;
        bool fragmentUsable = false;
        // Both shaders are looked up or compiled before either result is checked, so each is
        // cached even when the other fails.
        const GLuint vertexShader = GetOrCompileFFShader(tables.vertexShaders, key, GL_VERTEX_SHADER, vertexUsable);
        const GLuint fragmentShader = GetOrCompileFFShader(tables.fragmentShaders, key, GL_FRAGMENT_SHADER, fragmentUsable);
        program = (vertexUsable && fragmentUsable) ? MakeFFProgram(vertexShader, fragmentShader) : nullptr;
        // A null program is inserted as well, and later calls for this key return it without
        // compiling.
        tables.programs.insert(std::make_pair(key, program));
    }
    tables.hasLast = true;
    tables.lastKey = key;
    tables.lastProgram = program;
    return program;
}

void FixedFunctionCacheGLES::Clear(bool deleteGLObjects)
{
    GLFunctions& gl = GL();
    // Without loaded GL functions the cache is emptied on the CPU side alone.
    const bool hasContext = deleteGLObjects && gl.glDeleteShader != nullptr;
    // Deleting shaders ahead of programs is allowed: GL keeps a shader that is still attached
    // until its program is gone.
    for (const auto& entry : m_Tables->vertexShaders)
        if (hasContext && entry.second != 0)
            gl.glDeleteShader(entry.second);
    for (const auto& entry : m_Tables->fragmentShaders)
        if (hasContext && entry.second != 0)
            gl.glDeleteShader(entry.second);
    for (const auto& entry : m_Tables->programs)
    {
        FFProgramGLES* program = entry.second;
        if (program == nullptr)
            continue;
        if (hasContext)
            gl.glDeleteProgram(program->program);
        // The uniform cache and the record are CPU memory, so they are freed even when the GL
        // names are merely forgotten.
        DestroyUniformCache(program->uniformCache);
        delete program;
    }
    m_Tables->vertexShaders.clear();
    m_Tables->fragmentShaders.clear();
    m_Tables->programs.clear();
    // The last answer points at a record deleted above; if it were kept, the next Find with the
    // same key would return a dangling pointer.
    m_Tables->hasLast = false;
    m_Tables->lastProgram = nullptr;
}

// Can be lower than the program count, as programs that differ just in alpha test share a vertex
// shader.
size_t FixedFunctionCacheGLES::GetVertexShaderCount() const
{
    return m_Tables->vertexShaders.size();
}

// Can be lower than the program count too, as programs that differ just in lighting share a
// fragment shader.
size_t FixedFunctionCacheGLES::GetFragmentShaderCount() const
{
    return m_Tables->fragmentShaders.size();
}

size_t FixedFunctionCacheGLES::GetProgramCount() const
{
    return m_Tables->programs.size();
}
