/*
 * Turns the text of a GLSL shader into a linked GL program with its parameter list, and keeps
 * driver binaries on disk so that a later run can skip compiling. The constructor drives it all:
 * the text is split into a vertex and a fragment source, the cache is tried, otherwise both are
 * compiled, linked and stored, and then the active uniforms are read back as parameters. Attribute
 * locations must be set before the link, and the program must be current before its samplers get
 * their units. The cache folder is shared by all programs, and an empty folder name means the
 * cache is off.
 */
#include "Runtime/GfxDeviceGLES/GlslGpuProgramGLES.h"

#include <cstdint>
#include <cstdio>
#include <cstring>

#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Utilities/Hashing/CRC32.h"
#include "Runtime/Core/Utilities/Files/FileSystemServices.h"
#include "Runtime/Core/Utilities/Files/Folders.h"
#include "Runtime/Core/Utilities/Hashing/Hash128.h"
#include "Runtime/Core/Utilities/Hashing/SpookyHash.h"
#include "Runtime/Core/Utilities/Files/PathNameUtility.h"
#include "Runtime/Core/Utilities/Environment/PlatformServices.h"
#include "Runtime/Core/Utilities/Containers/dynamic_array.h"
#include "Runtime/GfxDevice/Device/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/Device/GpuCapabilities.h"
#include "Runtime/GfxDevice/Shaders/ShaderPropertyName.h"
#include "Runtime/GfxDeviceGLES/GLFunctions.h"
#include "Runtime/GfxDeviceGLES/GfxDeviceGLES.h"

namespace
{
// The fixed attribute table: GLSL name, location, shader channel name, vertex input.
struct AttributeBindingRow
{
    const char* glslName;
    int location;
    const char* channelName;
    int vertexInput;
};

// Location and vertex input are the same for the first three rows, but from TexCoord on the
// location is one less than the input, because input 3 has no attribute: TexCoord2 is input 6 at
// location 5. The tangent code in BindAttributes relies on this offset. A location of -1 makes the
// binding loops skip the row.
const AttributeBindingRow kAttributeBindings[12] = {
    {"_glesVertex", 0, "Vertex", 0},
    {"_glesColor", 1, "Color", 1},
    {"_glesNormal", 2, "Normal", 2},
    {"_gles_unused__", -1, "", 3},
    {"_glesMultiTexCoord0", 3, "TexCoord", 4},
    {"_glesMultiTexCoord1", 4, "TexCoord1", 5},
    {"_glesMultiTexCoord2", 5, "TexCoord2", 6},
    {"_glesMultiTexCoord3", 6, "TexCoord3", 7},
    {"_glesMultiTexCoord4", 7, "TexCoord4", 8},
    {"_glesMultiTexCoord5", 8, "TexCoord5", 9},
    {"_glesMultiTexCoord6", 9, "TexCoord6", 10},
    {"_glesMultiTexCoord7", 10, "TexCoord7", 11}};

// Names GLSL programs may declare for built-in parameters. Reflection skips
// every "gl_" name, so only the underscore rows take effect.
struct BuiltinAliasRow
{
    const char* glslName;
    const char* parameterName;
};

const BuiltinAliasRow kBuiltinAliases[23] = {
    {"gl_ProjectionMatrix", "glstate_matrix_projection"},
    {"gl_NormalMatrix", "_glesNormalMatrix"},
    {"gl_ModelViewProjectionMatrix", "glstate_matrix_mvp"},
    {"gl_ModelViewMatrixTranspose", "glstate_matrix_transpose_modelview0"},
    {"gl_ModelViewMatrixInverseTranspose", "glstate_matrix_invtrans_modelview0"},
    {"gl_ModelViewMatrix", "glstate_matrix_modelview0"},
    {"_glesLightSource[0].diffuse", "orvix_LightColor0"},
    {"_glesLightSource[1].diffuse", "orvix_LightColor1"},
    {"_glesLightSource[2].diffuse", "orvix_LightColor2"},
    {"_glesLightSource[3].diffuse", "orvix_LightColor3"},
    {"_glesLightSource[0].position", "orvix_LightPosition0"},
    {"_glesLightSource[1].position", "orvix_LightPosition1"},
    {"_glesLightSource[2].position", "orvix_LightPosition2"},
    {"_glesLightSource[3].position", "orvix_LightPosition3"},
    {"_glesLightSource[0].spotDirection", "orvix_SpotDirection0"},
    {"_glesLightSource[1].spotDirection", "orvix_SpotDirection1"},
    {"_glesLightSource[2].spotDirection", "orvix_SpotDirection2"},
    {"_glesLightSource[3].spotDirection", "orvix_SpotDirection3"},
    {"_glesLightSource[0].atten", "orvix_LightAtten0"},
    {"_glesLightSource[1].atten", "orvix_LightAtten1"},
    {"_glesLightSource[2].atten", "orvix_LightAtten2"},
    {"_glesLightSource[3].atten", "orvix_LightAtten3"},
    {"_glesLightModel.ambient", "glstate_lightmodel_ambient"}};

// Limit that ReflectParams puts on arrays reported with a bracketed name; a longer one is cut to
// elements 0 to 98 after an error message.
enum { kMaxUniformArraySize = 99 };

EngineString* s_BinaryCacheFolder = nullptr;

// Made on first use and not deleted, so it can be called at any point of startup or shutdown. The
// string itself is the cache's on/off switch: empty is off.
EngineString& BinaryCacheFolder()
{
    if (s_BinaryCacheFolder == nullptr)
        s_BinaryCacheFolder = new EngineString();
    return *s_BinaryCacheFolder;
}

// A cache file: this header, then the driver's program binary. The key
// hash and the checksum keep a stale or foreign file from being linked as
// the wrong program.
struct ProgramBinaryFileHeader
{
    uint32_t magic;          // kProgramBinaryMagic
    uint32_t binaryFormat;   // as glGetProgramBinary gave it
    uint32_t binaryLength;   // bytes after the header
    uint32_t binaryChecksum; // CRC-32 of those bytes
    uint64_t keyHash[2];     // the hash the file is named after
};
// The header is copied to and from the file as raw bytes, so its layout is the file format. Four
// 32-bit fields take 16 bytes, which leaves the two 64-bit hashes aligned without padding: 16 + 16
// = 32.
static_assert(sizeof(ProgramBinaryFileHeader) == 32, "the cache header is 32 bytes");
// Change this value whenever the header layout changes; ReadProgramBinaryCacheFile refuses a file
// with another value, and the program is then compiled and stored afresh.
const uint32_t kProgramBinaryMagic = 0x3142504Fu; // "OPB1"

// Hashes everything the binary depends on here: both sources, and the renderer and driver version,
// because a program binary is only good for the driver that made it. After a driver update the
// same shader gets another file name, and the old file is no longer looked up.
Hash128 ProgramBinaryKey(const EngineString& vertexSource, const EngineString& fragmentSource)
{
    const GpuCapabilities& caps = GetGraphicsCaps();
    EngineString key;
    key.reserve(vertexSource.size() + fragmentSource.size() + 256);
    key += vertexSource;
    // The zero bytes keep the parts apart: without them the sources "ab" and "c" would give the
    // same key as "a" and "bc".
    key += '\0';
    key += fragmentSource;
    key += '\0';
    key += caps.rendererString;
    key += '\0';
    key += caps.driverVersionString;
    uint64_t first = 0;
    uint64_t second = 0;
    ComputeSpookyHash128(key.data(), key.size(), &first, &second);
    Hash128 hash;
    hash.hashData.u64[0] = first;
    hash.hashData.u64[1] = second;
    return hash;
}

// Returns true with an empty array for an empty file. After a false return the array may hold
// partly read data and must not be used.
bool ReadWholeFile(const char* path, dynamic_array<uint8_t>& out)
{
    FILE* file = fopen(path, "rb");
    if (file == nullptr)
        return false;
    bool ok = fseek(file, 0, SEEK_END) == 0;
    // ftell gives -1 on failure, the same value as a failed seek gets here, so the one test for a
    // negative size covers both.
    const long size = ok ? ftell(file) : -1;
    ok = ok && size >= 0 && fseek(file, 0, SEEK_SET) == 0;
    if (ok)
    {
        out.resize_uninitialized(static_cast<size_t>(size));
        ok = size == 0 || fread(out.data(), 1, static_cast<size_t>(size), file) == static_cast<size_t>(size);
    }
    fclose(file);
    return ok;
}

// Exact, case-sensitive match. Null means that the uniform keeps its own name, so callers must
// test for it.
const char* LookupBuiltinAlias(const char* name)
{
    for (const BuiltinAliasRow& row : kBuiltinAliases)
    {
        if (strcmp(row.glslName, name) == 0)
            return row.parameterName;
    }
    return nullptr;
}

int CountOccurrences(const EngineString& text, const char* word)
{
    int count = 0;
    // The search resumes one character after the last hit, so overlapping matches count too. It is
    // a plain text search: a word in a comment or inside a longer name counts as well.
    for (size_t at = text.find(word); at != EngineString::npos; at = text.find(word, at + 1))
        ++count;
    return count;
}

// Value type of a GL uniform: kind (0 float, 1 int, 2 bool) and columns; -1
// kind for matrices and others.
bool GetValueUniformType(GLenum type, int& kind, int& columns)
{
    switch (type)
    {
        case GL_FLOAT: kind = 0; columns = 1; return true;
        case GL_FLOAT_VEC2: kind = 0; columns = 2; return true;
        case GL_FLOAT_VEC3: kind = 0; columns = 3; return true;
        case GL_FLOAT_VEC4: kind = 0; columns = 4; return true;
        case GL_INT: kind = 1; columns = 1; return true;
        case GL_INT_VEC2: kind = 1; columns = 2; return true;
        case GL_INT_VEC3: kind = 1; columns = 3; return true;
        case GL_INT_VEC4: kind = 1; columns = 4; return true;
        case GL_BOOL: kind = 2; columns = 1; return true;
        case GL_BOOL_VEC2: kind = 2; columns = 2; return true;
        case GL_BOOL_VEC3: kind = 2; columns = 3; return true;
        case GL_BOOL_VEC4: kind = 2; columns = 4; return true;
        default: return false;
    }
}

// Zero stands for "not a sampler handled here"; ReflectParams uses it to tell textures from
// values. Shadow samplers share the dimension of their plain kind.
int GetSamplerDimension(GLenum type)
{
    switch (type)
    {
        case GL_SAMPLER_2D: case GL_SAMPLER_2D_SHADOW: return kTexDim2D;
        case GL_SAMPLER_3D: return kTexDim3D;
        case GL_SAMPLER_CUBE: case GL_SAMPLER_CUBE_SHADOW: return kTexDimCUBE;
        default: return 0;
    }
}

// The meaning of `location` depends on `block`: with block -1 it is a GL uniform location,
// otherwise the byte offset inside that uniform block. Types that are neither a listed value type
// nor a 3x3 or 4x4 float matrix are dropped without a message.
void RegisterReflectedUniform(GpuParameterSet& params, PropertyUsageRecord* usage, GLenum type, int name, int location, int block)
{
    int kind = 0;
    int columns = 0;
    if (GetValueUniformType(type, kind, columns))
        params.AddVectorParam(name, location, kind, columns, block, usage);
    else if (type == GL_FLOAT_MAT3)
        params.AddMatrixParam(location, 1, name, 3, 3, block, usage);
    else if (type == GL_FLOAT_MAT4)
        params.AddMatrixParam(location, 1, name, 4, 4, block, usage);
}

// Replaces "EXT" after "textureCube" + stem with `replacement` (three characters).
void ReplaceCubeLodSuffix(EngineString& source, const char* stem, const char* replacement)
{
    const EngineString pattern = EngineString("textureCube") + stem + "EXT";
    for (size_t at = source.find(pattern); at != EngineString::npos; at = source.find(pattern, at + 1))
        memcpy(&source[at + pattern.size() - 3], replacement, 3);
}
}

// --- Program binary cache -----------------------------------------------------------------------

bool EnableProgramBinaryCache()
{
    const GpuCapabilities& caps = GetGraphicsCaps();
    GLFunctions& gl = GL();
    // Renderers with either text in their name do without the cache, whatever else they report.
    if (strstr(caps.rendererString.c_str(), "Immersion") != nullptr || strstr(caps.rendererString.c_str(), "GC1000") != nullptr)
        return false;
    // The table entries are null when the driver lacks the functions, so this test has to come
    // before any use of them.
    if (gl.glGetProgramBinary == nullptr || gl.glProgramBinary == nullptr)
        return false;
    GLint formats = 0;
    gl.glGetIntegerv(GL_NUM_PROGRAM_BINARY_FORMATS, &formats);
    // A driver may have the functions and still offer no binary format, in which case there is
    // nothing to store.
    if (formats <= 0)
        return false;
    // Without a caches folder there is no cache: never the file-system root.
    const EngineString caches = GetPlatformCachesFolder();
    if (caches.empty())
    {
        BinaryCacheFolder().clear();
        return false;
    }
    EngineString& folder = BinaryCacheFolder();
    folder = JoinPath(caches, "OrvixShaderCache");
    // A folder that cannot be made clears the name again, so that later programs do not try to
    // read or write files there.
    if (!DirectoryExists(folder.c_str()) && !CreateDirectoryRecursive(folder))
    {
        folder.clear();
        return false;
    }
    return true;
}

// Files on disk stay; programs created from now on just get an empty file name and are compiled
// from source.
void DisableProgramBinaryCache()
{
    BinaryCacheFolder().clear();
}

void ClearProgramBinaryCache()
{
    EngineString& folder = BinaryCacheFolder();
    // With the cache off there is no path, and an empty one must not reach the delete call below.
    if (folder.empty())
        return;
    // Best effort: without the folder the binaries are simply not cached.
    (void)DeleteFileOrDirectory(folder.c_str());
    (void)CreateDirectoryRecursive(folder);
}

// Hands out the live string, not a copy: what it reads changes when the cache is enabled or
// disabled.
const EngineString& GetProgramBinaryCacheFolder()
{
    return BinaryCacheFolder();
}

// The name is the key hash in text form plus ".bin". ReadProgramBinaryCacheFile checks that form
// against the header, so the naming here and there must change together. An empty result tells
// CompileAndLink to skip the cache.
EngineString GetProgramBinaryCacheFile(const EngineString& vertexSource, const EngineString& fragmentSource)
{
    if (BinaryCacheFolder().empty())
        return EngineString();
    return JoinPath(BinaryCacheFolder(), Hash128ToString(ProgramBinaryKey(vertexSource, fragmentSource)) + ".bin");
}

// --- Shared compile, link and log routines ----------------------------------------------------------

bool GlslGpuProgramGLES::ReportInfoLog(GLuint object, int kind, const char* source)
{
    GLFunctions& gl = GL();
    char log[4096];
    GLsizei length = 0;
    if (kind != 0)
        gl.glGetShaderInfoLog(object, sizeof(log), &length, log);
    else
        gl.glGetProgramInfoLog(object, sizeof(log), &length, log);
    if (length <= 0)
        return false;
    // The length is clamped to the last index, 4095, so that the terminator stays inside the
    // buffer even if a driver reports more than it wrote.
    log[length < int(sizeof(log)) ? length : int(sizeof(log)) - 1] = '\0';
    if (source != nullptr)
    {
        PrintConsoleLog("-------- failed compiling %s:\n", kind == 1 ? "vertex program" : "fragment shader");
        PrintLongTextToConsole(source, 1023);
    }
    PrintConsoleLog("-------- GLSL error: %s\n\n", log);
    return true;
}

bool GlslGpuProgramGLES::CompileShader(GLuint shader, int kind, const char* source)
{
    GLFunctions& gl = GL();
    gl.glShaderSource(shader, 1, &source, nullptr);
    gl.glCompileShader(shader);
    // Starting from 0 makes a query that fails and writes nothing count as a failed compile.
    // LinkProgram does the same.
    GLint status = 0;
    gl.glGetShaderiv(shader, GL_COMPILE_STATUS, &status);
    if (status != 0)
        return true;
    ReportInfoLog(shader, kind, source);
    return false;
}

bool GlslGpuProgramGLES::LinkProgram(GLuint program, GLuint vertexShader, GLuint fragmentShader)
{
    // GL returns 0 when it cannot create an object, so a failed creation ends here.
    if (program == 0 || vertexShader == 0 || fragmentShader == 0)
        return false;
    GLFunctions& gl = GL();
    gl.glAttachShader(program, vertexShader);
    gl.glAttachShader(program, fragmentShader);
    gl.glLinkProgram(program);
    GLint status = 0;
    gl.glGetProgramiv(program, GL_LINK_STATUS, &status);
    if (status != 0)
        return true;
    ReportInfoLog(program, 0, nullptr);
    return false;
}

// Does two jobs from one search of the source text: it fixes the GL locations, which take effect
// at the next link, and records in `bindings` which vertex input feeds each shader channel. It
// must therefore run before linking. False means that an attribute needs a location the device
// does not have.
bool GlslGpuProgramGLES::BindAttributes(const char* vertexSource, VertexInputBindings& bindings, GLuint program)
{
    GLFunctions& gl = GL();
    const EngineString source(vertexSource);
    const int maxAttributes = GetGraphicsCaps().gles.maxAttributes;
    for (const AttributeBindingRow& row : kAttributeBindings)
    {
        // Attributes the source does not mention are left out, so they neither count against the
        // device's limit nor appear in the bindings.
        if (row.location < 0 || source.find(row.glslName) == EngineString::npos)
            continue;
        if (row.location >= maxAttributes)
        {
            ErrorString("Shader uses too many vertex attributes for this platform");
            return false;
        }
        gl.glBindAttribLocation(program, static_cast<GLuint>(row.location), row.glslName);
        const int channel = ShaderChannelFromName(row.channelName);
        if (channel >= 0)
            bindings.Bind(channel, row.vertexInput);
    }
    // A tangent that is declared and used goes on the first free input of 6-10.
    if (CountOccurrences(source, "TANGENT") >= 2)
    {
        for (int input = kVertexInputTexCoord2; input <= 10; ++input)
        {
            if (bindings.IsInputBound(input))
                continue;
            bindings.Bind(kShaderChannelTangent, input);
            // The location is the input less one, as in the table: a tangent on input 6 goes to
            // location 5, the place TexCoord2 would have taken.
            gl.glBindAttribLocation(program, static_cast<GLuint>(input - 1), "_glesTANGENT");
            break;
        }
    }
    return true;
}

// The variant for callers without a source to search. GL accepts names the program does not have,
// so all rows can be bound; those beyond the device's limit are skipped instead of failing. It
// takes effect at the next link and fills no input bindings.
void GlslGpuProgramGLES::BindAllAttributeNames(GLuint program)
{
    GLFunctions& gl = GL();
    const int maxAttributes = GetGraphicsCaps().gles.maxAttributes;
    for (const AttributeBindingRow& row : kAttributeBindings)
    {
        if (row.location >= 0 && row.location < maxAttributes)
            gl.glBindAttribLocation(program, static_cast<GLuint>(row.location), row.glslName);
    }
}

// GLSL ES gives fragment floats no default precision, so one must be declared before the first
// float. It cannot simply go on top, since #version has to come first and #extension lines must
// precede other code. For "#version 100", a line break and "void main()", the new line lands just
// before "void".
EngineString GlslGpuProgramGLES::AddPrecisionLine(const EngineString& fragmentSource, bool highPrecision)
{
    size_t at = 0;
    const size_t length = fragmentSource.size();
    for (;;)
    {
        while (at < length && (fragmentSource[at] == ' ' || fragmentSource[at] == '\t' || fragmentSource[at] == '\n' ||
                               fragmentSource[at] == '\r' || fragmentSource[at] == '\v' || fragmentSource[at] == '\f'))
            ++at;
        // The first text that is neither white space nor a directive ends the scan; a comment does
        // so too.
        if (at >= length || fragmentSource[at] != '#')
            break;
        while (at < length && fragmentSource[at] != '\n' && fragmentSource[at] != '\r')
            ++at;
    }
    EngineString result = fragmentSource.substr(0, at);
    result += highPrecision ? "precision highp float;\n" : "precision mediump float;\n";
    result += fragmentSource.substr(at);
    return result;
}

// Asks the linked program for its uniforms and adds each as a block, texture, value or matrix
// parameter. With `assignTextureUnits` the program must be the current one, because glUniform1i
// writes to whichever program is current.
void GlslGpuProgramGLES::ReflectParams(GLuint program, GpuParameterSet& params, PropertyUsageRecord* usage,
                                       bool assignTextureUnits)
{
    GLFunctions& gl = GL();
    const GpuCapabilities& caps = GetGraphicsCaps();
    char name[1024];
    if (caps.gles.hasUniformBuffers && gl.glGetActiveUniformBlockiv != nullptr)
    {
        GLint blockCount = 0;
        gl.glGetProgramiv(program, GL_ACTIVE_UNIFORM_BLOCKS, &blockCount);
        // The block list is rebuilt from nothing, so that the indices recorded with the block's
        // members match this program.
        params.ClearConstantBuffers();
        for (GLint block = 0; block < blockCount; ++block)
        {
            GLsizei length = 0;
            gl.glGetActiveUniformBlockName(program, block, sizeof(name), &length, name);
            GLint size = 0;
            gl.glGetActiveUniformBlockiv(program, block, GL_UNIFORM_BLOCK_DATA_SIZE, &size);
            params.AddConstantBuffer(FastPropertyName::Intern(name), size, block);
            // Block n reads from binding point n, so the block index stored in the parameters also
            // serves as the binding point.
            gl.glUniformBlockBinding(program, block, block);
        }
    }

    GLint uniformCount = 0;
    gl.glGetProgramiv(program, GL_ACTIVE_UNIFORMS, &uniformCount);
    for (GLint uniform = 0; uniform < uniformCount; ++uniform)
    {
        GLsizei length = 0;
        GLint arraySize = 0;
        GLenum type = 0;
        gl.glGetActiveUniform(program, uniform, sizeof(name), &length, &arraySize, &type, name);
        // These uniforms do not become parameters, so no value is set for them through the
        // parameter list.
        if (length <= 0 || strcmp(name, "_orvix_FogParams") == 0 || strcmp(name, "_orvix_FogColor") == 0 ||
            strncmp(name, "gl_", 3) == 0)
            continue;
        // Looked up before the name is altered below, since the table holds names in the form GL
        // reports, such as "_glesLightSource[0].diffuse".
        const char* alias = LookupBuiltinAlias(name);
        GLint location = gl.glGetUniformLocation(program, name);
        int block = -1;
        // Members of a uniform block have no location. Their byte offset and block index are taken
        // instead, which is how RegisterReflectedUniform tells the two cases apart.
        if (location == -1 && gl.glGetActiveUniformsiv != nullptr)
        {
            const GLuint index = static_cast<GLuint>(uniform);
            GLint offset = -1;
            GLint blockIndex = -1;
            gl.glGetActiveUniformsiv(program, 1, &index, GL_UNIFORM_OFFSET, &offset);
            gl.glGetActiveUniformsiv(program, 1, &index, GL_UNIFORM_BLOCK_INDEX, &blockIndex);
            location = offset;
            block = blockIndex;
        }
        bool bracketed = false;
        const size_t nameLength = strlen(name);
        if (IsArrayParameterName(name, nameLength, arraySize, bracketed) && bracketed)
        {
            // Cut before the loop below, which registers one parameter for each element.
            if (arraySize > kMaxUniformArraySize)
            {
                ErrorString("GLSL: array sizes larger than 99 not supported");
                arraySize = kMaxUniformArraySize;
            }
            // a[0] becomes a0.
            name[nameLength - 3] = '0';
            name[nameLength - 2] = '\0';
        }

        const int dimension = GetSamplerDimension(type);
        if (dimension != 0)
        {
            // The caller did not ask for units to be set, so samplers are left out altogether and
            // the uniform state of the current program is not touched.
            if (!assignTextureUnits)
                continue;
            // The number of textures added so far is the next free unit, so the first sampler gets
            // 0, the second 1, and so on. The constructor later compares the final count with the
            // device's limit.
            const int unit = static_cast<int>(params.GetTextureParams().size());
            gl.glUniform1i(location, unit);
            params.AddTextureParam(unit, unit, FastPropertyName::Intern(alias != nullptr ? alias : name), dimension, usage);
            continue;
        }
        // An array of one element ends up here as well: "a[0]" has already become "a0" and is
        // registered under that name.
        if (arraySize <= 1)
        {
            RegisterReflectedUniform(params, usage, type, FastPropertyName::Intern(alias != nullptr ? alias : name), location, block);
            continue;
        }
        // Each element on its own, under the base name and its index.
        EngineString base(name, strlen(name) - (bracketed ? 1 : 0));
        // For "a[0]" with size 3 the name is now "a0"; the base drops the last digit and is "a".
        // The loop asks GL for "a[0]", "a[1]" and "a[2]" and registers them as "a0", "a1" and
        // "a2". A driver that reports plain "a" arrives with bracketed false, and the whole name
        // is the base.
        for (int element = 0; element < arraySize; ++element)
        {
            char suffix[16];
            snprintf(suffix, sizeof(suffix), "%d", element);
            char indexed[16];
            snprintf(indexed, sizeof(indexed), "[%d]", element);
            const GLint elementLocation = gl.glGetUniformLocation(program, (base + indexed).c_str());
            RegisterReflectedUniform(params, usage, type, FastPropertyName::Intern((base + suffix).c_str()), elementLocation, block);
        }
    }
}

void GlslGpuProgramGLES::FillParams(GLuint program, GpuParameterSet& params, PropertyUsageRecord* usage)
{
    GfxDeviceGLES& device = GetGLESDevice();
    // Must come before ReflectParams, which sets sampler units on the current program. Going
    // through the device keeps its record of the current program right.
    device.UseProgram(program);
    ReflectParams(program, params, usage, true);
    for (int i = 0; i < params.GetConstantBufferCount(); ++i)
    {
        const GpuParameterSet::ConstantBuffer& buffer = params.GetConstantBuffer(i);
        GetUnderlyingGfxDevice().RegisterConstantBuffer(buffer.name, buffer.size);
    }
    // Comes last, after every parameter and buffer has been added.
    params.Finalize();
}

// --- The program object -----------------------------------------------------------------------------

GlslGpuProgramGLES::GlslGpuProgramGLES(const char* source, CreateGpuProgramOutput& output)
    : m_Program(0), m_VertexShader(0), m_FragmentShader(0)
{
    // The handles start at 0 and the uniform cache empty, so the destructor can run after any of
    // the early returns below.
    m_ProgramType = kProgramTypeGLSL;
    m_UniformCache.slots = nullptr;
    m_UniformCache.count = 0;
    if (source == nullptr || source[0] == '\0')
        return;
    // Assumed unsupported until everything has succeeded, so each early return from here on leaves
    // the program marked as unusable. Callers learn of a failure from this flag, not from an
    // exception or a null pointer.
    m_NotSupported = true;
    if (!CompileProgram(source, output.GetBindings()))
    {
        PrintConsoleLog("Note: Creation of internal variant of shader '%s' failed.\n", output.GetShaderName());
        return;
    }
    GpuParameterSet& params = output.GetParams();
    FillParams(m_Program, params, output.usage);
    // Needs the finished parameter list, so it follows FillParams.
    CreateUniformCache(m_UniformCache, params, -1, -1);
    if (static_cast<int>(params.GetTextureParams().size()) > GetGraphicsCaps().maxTexImageUnits)
    {
        PrintConsoleLog("Warning: Shader '%s' exceeds the number of texture image units, marking as unsupported.\n",
                        output.GetShaderName());
        return;
    }
    m_NotSupported = false;
}

GlslGpuProgramGLES::~GlslGpuProgramGLES()
{
    GLFunctions& gl = GL();
    if (m_VertexShader != 0)
        gl.glDeleteShader(m_VertexShader);
    // GL keeps a shader that is still attached to a program and frees it once the program goes, so
    // deleting the shaders first does no harm.
    if (m_FragmentShader != 0)
        gl.glDeleteShader(m_FragmentShader);
    if (IsGfxDevicePresent())
    {
        // The device holds a pointer to its current program and must drop it before this object is
        // gone. The cast gives null when the underlying device is of another class.
        if (GfxDeviceGLES* device = dynamic_cast<GfxDeviceGLES*>(&GetUnderlyingGfxDevice()))
            device->ForgetGpuProgram(this);
    }
    if (m_Program != 0)
    {
        if (IsGfxDevicePresent())
        {
            GfxDeviceGLES& device = GetGLESDevice();
            // GL only marks a program for deletion while it is in use. Unbinding it first frees it
            // at once, and keeps the state mirror from holding a name that GL may give to a later
            // program.
            if (device.GetState().currentProgram == m_Program)
                device.UseProgram(0);
        }
        gl.glDeleteProgram(m_Program);
    }
    DestroyUniformCache(m_UniformCache);
}

bool GlslGpuProgramGLES::CompileProgram(const char* text, VertexInputBindings& bindings)
{
    m_Program = GL().glCreateProgram();
    EngineString vertexBlocks;
    EngineString rest;
    // The vertex blocks are taken out first and the fragment blocks from what is left, so what
    // remains in the end is the text common to both stages. It goes in front of each stage's own
    // blocks, which can then use its declarations.
    ExtractDefineBlocks("VERTEX", text, vertexBlocks, rest);
    EngineString fragmentBlocks;
    EngineString common;
    ExtractDefineBlocks("FRAGMENT", rest.c_str(), fragmentBlocks, common);
    const EngineString vertexSource = common + vertexBlocks;
    const EngineString fragmentSource = common + fragmentBlocks;
    if (CompileAndLink(vertexSource, fragmentSource, bindings))
        return true;
    ReportInfoLog(m_Program, 0, nullptr);
    return false;
}

// On success entry.binary points into `file`, so the array must stay alive and unchanged for as
// long as the entry is used. Any mismatch returns false, and the caller then compiles from source.
bool ReadProgramBinaryCacheFile(const EngineString& cacheFile, dynamic_array<uint8_t>& file, ProgramBinaryCacheEntry& entry)
{
    if (!ReadWholeFile(cacheFile.c_str(), file) || file.size() < sizeof(ProgramBinaryFileHeader))
        return false;
    ProgramBinaryFileHeader header;
    memcpy(&header, file.data(), sizeof(header));
    const uint8_t* binary = file.data() + sizeof(header);
    const size_t binaryLength = file.size() - sizeof(header);
    // The length must match before the checksum means anything: a file of 1032 bytes has to state
    // 1000. This catches files that were cut short as well as damaged ones.
    if (header.magic != kProgramBinaryMagic || header.binaryLength != binaryLength ||
        header.binaryChecksum != ComputeCRC32(binary, binaryLength))
        return false;
    Hash128 storedKey;
    memcpy(&storedKey.hashData, header.keyHash, sizeof(header.keyHash));
    const EngineString expectedName = Hash128ToString(storedKey) + ".bin";
    // The stored hash is turned back into a file name, so a file that was copied or renamed to
    // another key is refused although its contents are intact.
    if (GetFileNameOfPath(cacheFile) != expectedName)
        return false;
    entry.binaryFormat = header.binaryFormat;
    entry.binary = binary;
    entry.binaryLength = binaryLength;
    return true;
}

// Counterpart of ReadProgramBinaryCacheFile. The key hash is parsed back out of the file name, so
// `cacheFile` must be a name made by GetProgramBinaryCacheFile; the reader repeats the comparison.
void BuildProgramBinaryCacheFile(const EngineString& cacheFile, uint32_t binaryFormat, const uint8_t* binary,
                                 size_t binaryLength, dynamic_array<uint8_t>& file)
{
    ProgramBinaryFileHeader header;
    memset(&header, 0, sizeof(header));
    header.magic = kProgramBinaryMagic;
    header.binaryFormat = binaryFormat;
    header.binaryLength = static_cast<uint32_t>(binaryLength);
    header.binaryChecksum = ComputeCRC32(binary, binaryLength);
    const Hash128 key = StringToHash128(StripPathExtension(GetFileNameOfPath(cacheFile)));
    memcpy(header.keyHash, &key.hashData, sizeof(header.keyHash));
    file.resize_uninitialized(sizeof(header) + binaryLength);
    memcpy(file.data(), &header, sizeof(header));
    if (binaryLength != 0)
        memmove(file.data() + sizeof(header), binary, binaryLength);
}

bool GlslGpuProgramGLES::LoadFromBinaryCache(const EngineString& cacheFile, const EngineString& vertexSource,
                                             VertexInputBindings& bindings)
{
    dynamic_array<uint8_t> file(kMemTempAlloc);
    ProgramBinaryCacheEntry entry;
    if (!ReadProgramBinaryCacheFile(cacheFile, file, entry))
        return false;
    // Needed even though the binary already has its locations: this call also fills `bindings`,
    // which no other step of the cached path does.
    if (!BindAttributes(vertexSource.c_str(), bindings, m_Program))
        return false;
    GLFunctions& gl = GL();
    gl.glProgramBinary(m_Program, entry.binaryFormat, entry.binary, static_cast<GLsizei>(entry.binaryLength));
    GLint status = 0;
    gl.glGetProgramiv(m_Program, GL_LINK_STATUS, &status);
    // Loading a binary counts as a link, and the driver may refuse one it made earlier. False
    // sends CompileAndLink on to the sources with the same program object.
    return status != 0;
}

// Stores the program just linked. Every failure simply returns, since the program works without
// its file and will be compiled again next time.
void GlslGpuProgramGLES::StoreInBinaryCache(const EngineString& cacheFile)
{
    GLFunctions& gl = GL();
    GLint length = 0;
    gl.glGetProgramiv(m_Program, GL_PROGRAM_BINARY_LENGTH, &length);
    if (length <= 0)
        return;
    dynamic_array<uint8_t> binary(kMemTempAlloc);
    binary.resize_uninitialized(size_t(length));
    GLsizei written = 0;
    GLenum format = 0;
    gl.glGetProgramBinary(m_Program, length, &written, &format, binary.data());
    // The driver states the real size here, which may be less than the announced length; only
    // these bytes are saved.
    if (written <= 0)
        return;
    dynamic_array<uint8_t> file(kMemTempAlloc);
    BuildProgramBinaryCacheFile(cacheFile, format, binary.data(), size_t(written), file);
    // Written aside and renamed, so a reader never sees half a file; a file
    // that cannot be written is skipped.
    const EngineString temporary = cacheFile + ".tmp";
    FILE* out = fopen(temporary.c_str(), "wb");
    if (out == nullptr)
        return;
    const bool ok = fwrite(file.data(), 1, file.size(), out) == file.size();
    // fclose stands first so that the file is closed even after a short write, and its result
    // counts because buffered data may fail to reach the disk only then. The temporary file lies
    // in the same folder, so the rename replaces the target in one step.
    if (fclose(out) != 0 || !ok || rename(temporary.c_str(), cacheFile.c_str()) != 0)
        remove(temporary.c_str());
}

// Tries the cache, then the sources. The shader objects are kept in members as soon as they are
// made, so the destructor frees them whichever step fails.
bool GlslGpuProgramGLES::CompileAndLink(const EngineString& vertexSource, const EngineString& fragmentSource,
                                        VertexInputBindings& bindings)
{
    GLFunctions& gl = GL();
    const GpuCapabilities& caps = GetGraphicsCaps();
    // Named after the sources as passed in. The fragment text is altered below, but loading and
    // storing use this one name, so a later run finds the file without repeating those changes.
    const EngineString cacheFile = GetProgramBinaryCacheFile(vertexSource, fragmentSource);
    if (!cacheFile.empty() && LoadFromBinaryCache(cacheFile, vertexSource, bindings))
        return true;

    if (caps.gles.maxVertexTextureUnits == 0 &&
        (vertexSource.find("texture2D") != EngineString::npos || vertexSource.find("tex2D") != EngineString::npos))
    {
        ErrorString("GLES20: vprog textures are used, but not supported.\n");
        return false;
    }
    m_VertexShader = gl.glCreateShader(GL_VERTEX_SHADER);
    // Has to precede LinkProgram, as GL applies attribute locations only when linking.
    if (!BindAttributes(vertexSource.c_str(), bindings, m_Program))
        return false;
    if (!CompileShader(m_VertexShader, 1, vertexSource.c_str()))
        return false;

    m_FragmentShader = gl.glCreateShader(GL_FRAGMENT_SHADER);
    EngineString fragment = AddPrecisionLine(fragmentSource, caps.gles.useHighpInFragment);
    if (!CompileShader(m_FragmentShader, 2, fragment.c_str()))
    {
        // The second attempt is made only on devices with this driver problem and only when the
        // text uses one of the two functions; any other compile error is final.
        if (!caps.gles.buggyTextureCubeLod || (fragment.find("textureCubeLodEXT") == EngineString::npos &&
                                               fragment.find("textureCubeGradEXT") == EngineString::npos))
            return false;
        PrintConsoleLog("textureCubeLodEXT or textureCubeGradEXT usage detected.\n");
        PrintConsoleLog("GL_EXT_shader_texture_lod extension is buggy on PowerVR drivers.\n");
        PrintConsoleLog("replacing textureCubeLodEXT->textureCubeLod and textureCubeGradEXT->textureCubeGradARB as a workaround.\n");
        // Three spaces blank out the suffix: "textureCubeLodEXT(" becomes "textureCubeLod   (",
        // which still reads as a call.
        ReplaceCubeLodSuffix(fragment, "Lod", "   ");
        ReplaceCubeLodSuffix(fragment, "Grad", "ARB");
        // The same shader object is used again, since setting a new source replaces the old one.
        if (!CompileShader(m_FragmentShader, 2, fragment.c_str()))
            return false;
    }
    if (!LinkProgram(m_Program, m_VertexShader, m_FragmentShader))
        return false;
    if (!cacheFile.empty())
        StoreInBinaryCache(cacheFile);
    return true;
}

// Hands back an object even when compiling failed; the caller owns it and has to look at its
// unsupported flag.
GpuProgram* CreateGlslGpuProgramGLES(const char* source, CreateGpuProgramOutput& output)
{
    return new GlslGpuProgramGLES(source, output);
}
