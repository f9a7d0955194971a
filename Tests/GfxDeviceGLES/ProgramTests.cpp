/*
 * Makes GLES programs from text on the direct device and checks what reflection reports, how
 * failures are logged and marked, and what drawing does once a program is gone. The second half
 * turns on the on-disk binary cache and counts glCompileShader calls to tell a program loaded from
 * a file from one compiled anew. A compiled program costs two calls, one per stage, and a cached
 * one costs none. Pixels are read back as well, so a wrong binary that happens to load would still
 * show.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <dirent.h>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "Runtime/GfxDevice/Device/GpuCapabilities.h"
#include "Runtime/GfxDevice/Shaders/GpuProgram.h"
#include "Runtime/GfxDevice/Shaders/ShaderPropertyName.h"
#include "Runtime/GfxDeviceGLES/GlslGpuProgramGLES.h"
#include "Tests/Common/CapturedConsole.h"
#include "Tests/Common/ServiceTestSupport.h"
#include "Tests/GfxDeviceGLES/GLCallCounting.h"
#include "Tests/GfxDeviceGLES/GLESTestSupport.h"

namespace program_tests
{
// A fragment stage over the colour program's vertex stage.
std::string WithFragment(const char* fragment)
{
    // The caller's text supplies its own uniforms and main and writes to fragColor. It has to end
    // with a newline, because the #endif added after it must start a line of its own.
    return std::string("!!GLES3#version 300 es\n"
                       "#ifdef VERTEX\n"
                       "in vec4 _glesVertex;\n"
                       "void main() { gl_Position = _glesVertex; }\n"
                       "#endif\n"
                       "#ifdef FRAGMENT\n"
                       "precision highp float;\n"
                       "out vec4 fragColor;\n") +
           fragment + "#endif\n";
}

// Looks among the value parameters only; samplers are kept apart and are found with
// FindTextureParam.
bool HasValueParam(GpuParameterSet& params, const char* name)
{
    return params.FindParam(FastPropertyName::Intern(name)) != nullptr;
}

// Direct mode only, so a test may use device and the GL function table on its own thread.
typedef GLESDeviceTest ProgramTest;

TEST_F(ProgramTest, ReflectsValuesSamplersAndEachArrayElement)
{
    CreateGpuProgramOutput output;
    // The shader reads every uniform it declares, since a GLSL compiler may drop an unused one and
    // reflection would then not list it. Array elements appear as separate parameters with the
    // index joined to the name, so _Weights[3] gives _Weights0 to _Weights2.
    GpuProgram* program = MakeProgram(WithFragment("uniform vec4 _Tint;\n"
                                                   "uniform float _Weights[3];\n"
                                                   "uniform sampler2D _MainTex;\n"
                                                   "uniform sampler2D _Detail;\n"
                                                   "void main() { fragColor = _Tint * (_Weights[0] + _Weights[1] + _Weights[2])"
                                                   " * texture(_MainTex, vec2(0.5)) * texture(_Detail, vec2(0.5)); }\n"),
                                      output);
    ASSERT_NE(nullptr, program);
    EXPECT_TRUE(program->IsSupported());
    GpuParameterSet& params = output.GetParams();
    EXPECT_TRUE(HasValueParam(params, "_Tint"));
    EXPECT_TRUE(HasValueParam(params, "_Weights0"));
    EXPECT_TRUE(HasValueParam(params, "_Weights1"));
    EXPECT_TRUE(HasValueParam(params, "_Weights2"));
    EXPECT_FALSE(HasValueParam(params, "_Weights3"));
    ASSERT_EQ(2u, params.GetTextureParams().size());
    // Samplers take consecutive units from 0.
    EXPECT_EQ(0, params.GetTextureParams()[0].index);
    EXPECT_EQ(1, params.GetTextureParams()[1].index);
    EXPECT_NE(nullptr, params.FindTextureParam(FastPropertyName::Intern("_MainTex")));
    EXPECT_NE(nullptr, params.FindTextureParam(FastPropertyName::Intern("_Detail")));
}

TEST_F(ProgramTest, ArraysAreCutToNinetyNineElementsWithAnError)
{
    CapturedConsole console;
    CreateGpuProgramOutput output;
    // Indexing by a uniform keeps the compiler from narrowing the array to a few constant
    // elements. Of the 120 elements, 0 to 98 get parameters, which makes _Big98 the last one; the
    // program is still created.
    GpuProgram* program = MakeProgram(WithFragment("uniform vec4 _Big[120];\n"
                                                   "uniform int _Index;\n"
                                                   "void main() { fragColor = _Big[_Index]; }\n"),
                                      output);
    ASSERT_NE(nullptr, program);
    EXPECT_TRUE(console.Contains("GLSL: array sizes larger than 99 not supported"));
    GpuParameterSet& params = output.GetParams();
    EXPECT_TRUE(HasValueParam(params, "_Big0"));
    EXPECT_TRUE(HasValueParam(params, "_Big98"));
    EXPECT_FALSE(HasValueParam(params, "_Big99"));
}

TEST_F(ProgramTest, MoreSamplersThanTextureUnitsMarkTheProgramUnsupported)
{
    CapturedConsole console;
    GpuCapabilities& caps = GetGraphicsCaps();
    // The limit is lowered to 2 only while a program with three samplers is made.
    const int units = caps.maxTexImageUnits;
    caps.maxTexImageUnits = 2;
    CreateGpuProgramOutput output;
    output.shaderName = "Three Textures";
    GpuProgram* program = MakeProgram(WithFragment("uniform sampler2D _A;\n"
                                                   "uniform sampler2D _B;\n"
                                                   "uniform sampler2D _C;\n"
                                                   "void main() { fragColor = texture(_A, vec2(0.5)) + texture(_B, vec2(0.5))"
                                                   " + texture(_C, vec2(0.5)); }\n"),
                                      output);
    // Put back before the first ASSERT, which leaves the test on failure and would otherwise leave
    // the changed limit in the shared capabilities.
    caps.maxTexImageUnits = units;
    ASSERT_NE(nullptr, program);
    EXPECT_FALSE(program->IsSupported());
    EXPECT_TRUE(console.Contains(
        "Warning: Shader 'Three Textures' exceeds the number of texture image units, marking as unsupported.\n"));
}

TEST_F(ProgramTest, AProgramThatDoesNotCompileReportsItsLogAndIsUnsupported)
{
    CapturedConsole console;
    CreateGpuProgramOutput output;
    output.shaderName = "Broken";
    GpuProgram* program = MakeProgram(WithFragment("void main() { fragColor = undefinedThing; }\n"), output);
    // A failed compile still returns an object, so callers have to ask IsSupported and not just
    // test for null.
    ASSERT_NE(nullptr, program);
    EXPECT_FALSE(program->IsSupported());
    EXPECT_TRUE(console.Contains("-------- failed compiling fragment shader:\n"));
    EXPECT_TRUE(console.Contains("undefinedThing"));
    EXPECT_TRUE(console.Contains("Note: Creation of internal variant of shader 'Broken' failed.\n"));
}

TEST_F(ProgramTest, ADestroyedProgramIsNoLongerCurrentAndTheNextDrawRunsWithoutIt)
{
    CreateGpuProgramOutput output;
    // Created through gfx and not MakeProgram, because TearDown deletes whatever MakeProgram has
    // recorded and this program is destroyed in the test itself.
    GpuProgram* program = gfx->CreateGpuProgram(kGLESColorProgram, output);
    ASSERT_TRUE(program != nullptr && program->IsSupported());
    ClearToBlack();
    const float red[4] = {1, 0, 0, 1};
    DrawColoredQuad(program, output, red);
    EXPECT_TRUE(PixelNear(ReadPixel(32, 32), {255, 0, 0, 255}));
    EXPECT_TRUE(gfx->IsShaderActive(kShaderVertex));
    gfx->DestroyGpuProgram(program);
    EXPECT_FALSE(gfx->IsShaderActive(kShaderVertex));
    // Without a program the draw takes the generated one, in the constant colour.
    Matrix4x4f identity;
    // The quad's corners are already in clip space (-1 to 1), so identity matrices keep it
    // covering the whole target. Green over the earlier red shows that the second draw really
    // happened.
    identity.SetIdentity();
    gfx->SetWorldMatrix(identity);
    gfx->SetViewMatrix(identity);
    gfx->SetProjectionMatrix(identity);
    const float green[4] = {0, 1, 0, 1};
    gfx->SetColor(green);
    DrawFullScreenQuad(output.GetBindings());
    EXPECT_TRUE(PixelNear(ReadPixel(32, 32), {0, 255, 0, 255}));
}

TEST_F(ProgramTest, WithoutACachesFolderThereIsNoBinaryCache)
{
    EXPECT_TRUE(GetProgramBinaryCacheFolder().empty());
    EXPECT_FALSE(GetGraphicsCaps().gles.hasBinaryShaders);
}

// The device is made with a caches folder, so the binary cache is on.
class ProgramBinaryCacheTest : public GLESDeviceTest
{
protected:
    // The caches path and the shell override have to be in place before the base SetUp, which
    // creates the device and with it decides whether there is a binary cache.
    void SetUp() override
    {
        shell.caches = caches.Path();
        shellOverride.reset(new ScopedServiceOverride<PlatformShellServices>(GetPlatformShellServicesSlot(), shell));
        GLESDeviceTest::SetUp();
    }
    // The device goes first, while the override still stands. The cache is then turned off so that
    // it does not carry over to tests in the same process that expect none, and the real shell
    // services come back last.
    void TearDown() override
    {
        GLESDeviceTest::TearDown();
        DisableProgramBinaryCache();
        shellOverride.reset();
    }

    // Lists full paths in whatever order readdir gives, so callers must not rely on positions once
    // there are two files. Names starting with a dot are skipped, which covers the "." and ".."
    // entries. A folder that cannot be opened gives an empty list.
    std::vector<std::string> CacheFiles()
    {
        std::vector<std::string> files;
        DIR* folder = opendir(GetProgramBinaryCacheFolder().c_str());
        if (folder == nullptr)
            return files;
        while (dirent* entry = readdir(folder))
        {
            if (entry->d_name[0] != '.')
                files.push_back(std::string(GetProgramBinaryCacheFolder().c_str()) + "/" + entry->d_name);
        }
        closedir(folder);
        return files;
    }

    // Makes the colour program and draws the colour with it.
    std::vector<int> DrawWithNewColorProgram(const float color[4])
    {
        // Each call creates another program from the same text, and the earlier ones live on until
        // TearDown. A second call therefore asks the cache again for the same program.
        EXPECT_TRUE(DrawQuadInColor(color));
        return ReadPixel(7, 7);
    }

    // Members are destroyed in reverse order, so the override goes before the shell it was given,
    // and the temporary folder goes last.
    TemporaryFolder caches;
    FolderShell shell;
    std::unique_ptr<ScopedServiceOverride<PlatformShellServices>> shellOverride;
};

TEST_F(ProgramBinaryCacheTest, TheSecondCreationLoadsTheBinaryWithoutCompiling)
{
    ASSERT_TRUE(GetGraphicsCaps().gles.hasBinaryShaders);
    EXPECT_EQ(caches.Path() + "/OrvixShaderCache", std::string(GetProgramBinaryCacheFolder().c_str()));
    device->BeginFrame();
    GLCallCounting counting;
    // The reference stays tied to the running counter, so later checks read the total since this
    // line and not a copy.
    int& compiles = GLCallCounting::Count<&GLFunctions::glCompileShader>(GL());
    const float blue[4] = {0, 0, 1, 1};
    EXPECT_TRUE(PixelNear(DrawWithNewColorProgram(blue), {0, 0, 255, 255}));
    // One compile for the vertex stage and one for the fragment stage; the program has also been
    // written out as a single file.
    EXPECT_EQ(2, compiles);
    ASSERT_EQ(1u, CacheFiles().size());
    EXPECT_NE(std::string::npos, CacheFiles()[0].find(".bin"));

    // A different colour shows that the uniform can still be set on a program loaded from its
    // binary.
    const float yellow[4] = {1, 1, 0, 1};
    EXPECT_TRUE(PixelNear(DrawWithNewColorProgram(yellow), {255, 255, 0, 255}));
    // Still 2: the total did not grow, so the second program came from the file.
    EXPECT_EQ(2, compiles);
    device->EndFrame();
}

TEST_F(ProgramBinaryCacheTest, ClearingTheCacheTwiceLeavesOneEmptyFolder)
{
    device->BeginFrame();
    const float blue[4] = {0, 0, 1, 1};
    DrawWithNewColorProgram(blue);
    device->EndFrame();
    ASSERT_EQ(1u, CacheFiles().size());
    device->ClearShaderProgramCache();
    // The second call meets a folder that is already empty; it must neither fail nor remove the
    // folder or change its path.
    device->ClearShaderProgramCache();
    EXPECT_TRUE(CacheFiles().empty());
    EXPECT_TRUE(std::filesystem::is_directory(caches.Path() + "/OrvixShaderCache"));
    EXPECT_EQ(caches.Path() + "/OrvixShaderCache", std::string(GetProgramBinaryCacheFolder().c_str()));
}

TEST_F(ProgramBinaryCacheTest, ADamagedCacheFileIsCompiledAgainAndReplaced)
{
    device->BeginFrame();
    const float blue[4] = {0, 0, 1, 1};
    DrawWithNewColorProgram(blue);
    ASSERT_EQ(1u, CacheFiles().size());
    const std::string file = CacheFiles()[0];
    // One byte of the binary flipped: its checksum no longer matches.
    FILE* stream = fopen(file.c_str(), "r+b");
    ASSERT_NE(nullptr, stream);
    ASSERT_EQ(0, fseek(stream, 40, SEEK_SET));
    const int byte = fgetc(stream);
    // Reading moved the position to 41, so it is set back to 40 to overwrite the same byte. C also
    // requires a positioning call between a read and a write on a stream opened for update.
    ASSERT_EQ(0, fseek(stream, 40, SEEK_SET));
    // XOR with a nonzero value changes any byte, for example 0x00 to 0x5A. The fclose that follows
    // flushes it to disk before the next program is made.
    fputc(byte ^ 0x5A, stream);
    fclose(stream);

    GLCallCounting counting;
    int& compiles = GLCallCounting::Count<&GLFunctions::glCompileShader>(GL());
    const float red[4] = {1, 0, 0, 1};
    EXPECT_TRUE(PixelNear(DrawWithNewColorProgram(red), {255, 0, 0, 255}));
    // The damaged file was turned down and both stages were compiled from source.
    EXPECT_EQ(2, compiles);
    // The file written again is good.
    EXPECT_TRUE(PixelNear(DrawWithNewColorProgram(blue), {0, 0, 255, 255}));
    // No further compiles, so this draw used the rewritten file; the count of one below shows that
    // it took the old file's place.
    EXPECT_EQ(2, compiles);
    EXPECT_EQ(1u, CacheFiles().size());
    device->EndFrame();
}

TEST_F(ProgramBinaryCacheTest, AnotherProgramsBinaryUnderThisProgramsNameIsNotUsed)
{
    device->BeginFrame();
    const float blue[4] = {0, 0, 1, 1};
    DrawWithNewColorProgram(blue);
    ASSERT_EQ(1u, CacheFiles().size());
    const std::string colorFile = CacheFiles()[0];
    // Different program text gets a cache file of its own, hence two files after this program is
    // made.
    const std::string greenText = WithFragment("void main() { fragColor = vec4(0.0, 1.0, 0.0, 1.0); }\n");
    {
        CreateGpuProgramOutput output;
        ASSERT_NE(nullptr, MakeProgram(greenText, output));
    }
    ASSERT_EQ(2u, CacheFiles().size());
    // The folder order is not fixed, so the green file is whichever one is not the colour file
    // noted earlier.
    const std::string greenFile = CacheFiles()[0] == colorFile ? CacheFiles()[1] : CacheFiles()[0];
    // The colour program's binary put where the green program's belongs.
    ASSERT_EQ(0, rename(colorFile.c_str(), greenFile.c_str()));

    GLCallCounting counting;
    // The moved file is whole and undamaged, so a check for damage alone would accept it. Counting
    // from zero here shows whether the mismatch with the green program is noticed.
    int& compiles = GLCallCounting::Count<&GLFunctions::glCompileShader>(GL());
    CreateGpuProgramOutput output;
    GpuProgram* green = MakeProgram(greenText, output);
    ASSERT_NE(nullptr, green);
    // Both stages were compiled, so the file found under the green program's name was not used.
    EXPECT_EQ(2, compiles);
    // The green shader has no uniforms, so there are no values to pass.
    BindProgram(green, &output.GetParams(), nullptr);
    DrawFullScreenQuad(output.GetBindings());
    EXPECT_TRUE(PixelNear(ReadPixel(7, 7), {0, 255, 0, 255}));
    device->EndFrame();
}
}
