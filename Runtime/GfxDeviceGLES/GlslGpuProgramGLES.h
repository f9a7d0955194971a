#pragma once
#include <cstddef>
#include <cstdint>
#include "Runtime/Core/Utilities/Containers/dynamic_array.h"
#include "Runtime/Core/Utilities/Strings/EngineString.h"
#include "Runtime/GfxDevice/Shaders/GpuProgram.h"
#include "Runtime/GfxDeviceGLES/GLSLParamsGLES.h"
#include "Runtime/GfxDeviceGLES/IncludesGLES.h"

// One linked GLSL program made from a GPU program text: the text split into
// its vertex and fragment parts, compiled and linked (or taken from the
// program-binary cache), its attributes bound to fixed locations and its
// parameters reflected. A program that cannot be built stays alive and
// reports itself unsupported.
class GlslGpuProgramGLES : public GpuProgram
{
public:
    GlslGpuProgramGLES(const char* source, CreateGpuProgramOutput& output);
    ~GlslGpuProgramGLES() override;

    void ApplyGpuProgram(const GpuParameterSet&, const uint8_t*) override {}

    GLuint GetGLProgram() const { return m_Program; }
    UniformCacheGLES& GetUniformCache() { return m_UniformCache; }

    // Shared with the generated fixed-function programs.
    [[nodiscard]] static bool CompileShader(GLuint shader, int kind, const char* source);
    static bool LinkProgram(GLuint program, GLuint vertexShader, GLuint fragmentShader);
    // Prints a non-empty shader (kind 1 vertex, 2 fragment) or program (kind
    // 0) log, with the source when given; false when the log is empty.
    static bool ReportInfoLog(GLuint object, int kind, const char* source);
    [[nodiscard]] static bool BindAttributes(const char* vertexSource, VertexInputBindings& bindings, GLuint program);
    // Every attribute name at its fixed location (generated programs).
    static void BindAllAttributeNames(GLuint program);
    static void FillParams(GLuint program, GpuParameterSet& params, PropertyUsageRecord* usage);
    static void ReflectParams(GLuint program, GpuParameterSet& params, PropertyUsageRecord* usage, bool assignTextureUnits);
    // The fragment source with the precision line after its leading "#" lines.
    static EngineString AddPrecisionLine(const EngineString& fragmentSource, bool highPrecision);

private:
    [[nodiscard]] bool CompileProgram(const char* text, VertexInputBindings& bindings);
    [[nodiscard]] bool CompileAndLink(const EngineString& vertexSource, const EngineString& fragmentSource, VertexInputBindings& bindings);
    [[nodiscard]] bool LoadFromBinaryCache(const EngineString& cacheFile, const EngineString& vertexSource, VertexInputBindings& bindings);
    void StoreInBinaryCache(const EngineString& cacheFile);

    GLuint m_Program;
    UniformCacheGLES m_UniformCache;
    GLuint m_VertexShader;
    GLuint m_FragmentShader;
};

// The program-binary cache in the caches folder: off when the driver cannot
// store binaries or the caches folder is unknown (it never goes to the
// file-system root). True when it is on.
[[nodiscard]] bool EnableProgramBinaryCache();
void DisableProgramBinaryCache();
// Deletes the folder with its contents and makes it again empty.
void ClearProgramBinaryCache();
const EngineString& GetProgramBinaryCacheFolder();
// The cache file of a program: a hash of both sources, the renderer and the version.
EngineString GetProgramBinaryCacheFile(const EngineString& vertexSource, const EngineString& fragmentSource);

// A program-binary cache file is a 32-byte header (magic, the driver's
// binary format, the binary's length and CRC-32, the key hash the file is
// named after), then the binary. Reading answers false, with nothing to
// use, for a missing, short, damaged, stale or misnamed file; on success
// `entry` points into `file`.
struct ProgramBinaryCacheEntry
{
    uint32_t binaryFormat = 0;
    const uint8_t* binary = nullptr;
    size_t binaryLength = 0;
};
[[nodiscard]] bool ReadProgramBinaryCacheFile(const EngineString& cacheFile, dynamic_array<uint8_t>& file, ProgramBinaryCacheEntry& entry);
// The bytes of the cache file for a binary, keyed by the file's name.
void BuildProgramBinaryCacheFile(const EngineString& cacheFile, uint32_t binaryFormat, const uint8_t* binary,
                                 size_t binaryLength, dynamic_array<uint8_t>& file);

// The factory of "!!GLES3" and "!!GLES" texts.
GpuProgram* CreateGlslGpuProgramGLES(const char* source, CreateGpuProgramOutput& output);
