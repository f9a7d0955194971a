#pragma once
#include "Runtime/GfxDevice/GpuProgram.h"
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
    static bool CompileShader(GLuint shader, int kind, const char* source);
    static bool LinkProgram(GLuint program, GLuint vertexShader, GLuint fragmentShader);
    // Prints a non-empty shader (kind 1 vertex, 2 fragment) or program (kind
    // 0) log, with the source when given; false when the log is empty.
    static bool ReportInfoLog(GLuint object, int kind, const char* source);
    static bool BindAttributes(const char* vertexSource, VertexInputBindings& bindings, GLuint program);
    static void FillParams(GLuint program, GpuParameterSet& params, PropertyUsageRecord* usage);
    static void ReflectParams(GLuint program, GpuParameterSet& params, PropertyUsageRecord* usage, bool assignTextureUnits);
    // The fragment source with the precision line after its leading "#" lines.
    static EngineString AddPrecisionLine(const EngineString& fragmentSource, bool highPrecision);

private:
    bool CompileProgram(const char* text, VertexInputBindings& bindings);
    bool CompileAndLink(const EngineString& vertexSource, const EngineString& fragmentSource, VertexInputBindings& bindings);
    bool LoadFromBinaryCache(const EngineString& cacheFile, const EngineString& vertexSource, VertexInputBindings& bindings);
    void StoreInBinaryCache(const EngineString& cacheFile);

    GLuint m_Program;
    UniformCacheGLES m_UniformCache;
    GLuint m_VertexShader;
    GLuint m_FragmentShader;
};

// The program-binary cache in the caches folder: off when the driver cannot
// store binaries or the caches folder is unknown (it never goes to the
// file-system root). True when it is on.
bool EnableProgramBinaryCache();
void DisableProgramBinaryCache();
// Deletes the folder with its contents and makes it again empty.
void ClearProgramBinaryCache();
const EngineString& GetProgramBinaryCacheFolder();
// The cache file of a program: a hash of both sources, the renderer and the version.
EngineString GetProgramBinaryCacheFile(const EngineString& vertexSource, const EngineString& fragmentSource);

// The factory of "!!GLES3" and "!!GLES" texts.
GpuProgram* CreateGlslGpuProgramGLES(const char* source, CreateGpuProgramOutput& output);
