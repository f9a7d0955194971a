// Material pass set-up per draw through the OpenGL ES device on Mesa's
// llvmpipe, beside the same GL calls issued directly in this process: 1,000
// quads a frame (a 40 x 25 grid of a 64 x 64 back buffer), cycling four
// materials, two on a shader of 4 vector properties and two on one of 16.
// Each quad is Material::SetPass plus one draw; the direct side binds the
// material's program, sends its properties and the quad's matrix, and
// draws. Frames end with glFinish so both sides pay the same rasterisation;
// the ratio is the material and device overhead. On a busy machine run it
// with --benchmark_repetitions=10 --benchmark_enable_random_interleaving=true.
#include <benchmark/benchmark.h>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "Platform/UIKit/Display/OrvixGLES.h"
#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/GfxDevice/Device/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/Shaders/GpuProgram.h"
#include "Runtime/GfxDevice/Shaders/ShaderPropertyName.h"
#include "Runtime/GfxDeviceGLES/GLFunctions.h"
#include "Runtime/GfxDeviceGLES/GfxDeviceGLES.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "bench/BenchRatioReporter.h"
#include "bench/GLESBenchFrame.h"
#include "bench/QuadGrid.h"
#include "bench/EngineSetup.h"

namespace
{
enum { kQuadCount = 1000, kColumns = 40, kRows = 25, kTargetSize = 64, kMaterialCount = 4 };

// A cleared pixel reads back as (0, 0, 0, 255), so its alpha already passes the picture check in
// main; only a red above 0 shows that a quad was drawn there.
const float kClearColor[4] = {0, 0, 0, 1};

// The GLSL of a program reading `count` vector properties _P0.._Pn-1; the
// fragment is their sum.
std::string VertexSource()
{
    // The version line must stay first and exactly 16 characters long, newline included:
    // ShaderText cuts it off with substr(16).
    return "#version 300 es\n"
           "in vec4 _glesVertex;\n"
           "uniform mat4 glstate_matrix_mvp;\n"
           "void main() { gl_Position = glstate_matrix_mvp * _glesVertex; }\n";
}

std::string FragmentSource(int count)
{
    std::string text = "#version 300 es\nprecision mediump float;\n";
    for (int i = 0; i < count; ++i)
        text += "uniform vec4 _P" + std::to_string(i) + ";\n";
    // Starting from vec4(0.0) lets every property be appended as " + _Pi", so a count of 2 gives
    // vec4(0.0) + _P0 + _P1. Each uniform takes part in the sum, which keeps the linker from
    // dropping it.
    text += "out vec4 fragColor;\nvoid main() { fragColor = vec4(0.0)";
    for (int i = 0; i < count; ++i)
        text += " + _P" + std::to_string(i);
    return text + "; }\n";
}

std::string ShaderText(int count)
{
    std::string properties;
    for (int i = 0; i < count; ++i)
        properties += "_P" + std::to_string(i) + " (\"P\", Vector) = (0, 0, 0, 0)\n";
    // GLSL allows one #version, ahead of everything else, so it is written once and cut from both
    // stages, which then sit under their own #ifdef. The pass states match the glDisable calls of
    // DrawDirectFrame; change them together.
    return "Shader \"Bench/Props" + std::to_string(count) + "\" {\nProperties {\n" + properties +
           "}\nSubShader { Pass { Cull Off ZTest Always ZWrite Off\nProgram \"vp\" { SubProgram \"gles3\" { \"!!GLES3" +
           "#version 300 es\n#ifdef VERTEX\n" + VertexSource().substr(16) + "#endif\n#ifdef FRAGMENT\n" +
           FragmentSource(count).substr(16) + "#endif\n\" } }\n} }\n}\n";
}

// Material m's value of property i: small, so the sums stay below 1.
float PropertyValue(int material, int property, int component)
{
    // The red sums of materials 0 to 3 are 0.046, 0.44, 0.126 and 0.76. For material 0 that is 4 x
    // 0.01 + (0 + 1 + 2 + 3) x 0.001, about 12 of 255. They differ from each other and none rounds
    // to 0, which the check in main needs.
    return 0.01f * float((material + 1) * (component + 1)) + 0.001f * float(property);
}

int PropertyCountOf(int material)
{
    // The parity must agree with the m % 2 that picks the shader or program in both scenes: index
    // 0 has 4 properties, index 1 has 16.
    return material % 2 == 0 ? 4 : 16;
}


// --- Through materials and the device -------------------------------------------------------------

struct MaterialScene
{
    GfxDeviceGLES* device = nullptr;
    VertexBuffer* vertices = nullptr;
    IndexBuffer* indices = nullptr;
    VertexDeclaration* declaration = nullptr;
    Orvix::Material* materials[kMaterialCount] = {};
    std::vector<Matrix4x4f> worlds;
};
MaterialScene* s_Materials = nullptr;

// Needs a started graphics device. On failure it returns false and leaves the scene half filled,
// so the scene may be drawn only after a true result.
bool MakeMaterialScene()
{
    s_Materials = new MaterialScene();
    MaterialScene& scene = *s_Materials;
    scene.device = &GetGLESDevice();
    GfxDeviceGLES& device = *scene.device;
    Shader* shaders[2] = {Shader::CreateFromText(EngineString(ShaderText(4).c_str())),
                          Shader::CreateFromText(EngineString(ShaderText(16).c_str()))};
    if (shaders[0] == nullptr || shaders[1] == nullptr || !shaders[0]->IsSupported() || !shaders[1]->IsSupported())
        return false;
    for (int m = 0; m < kMaterialCount; ++m)
    {
        // Materials 0 and 2 share the first shader, 1 and 3 the second, so each quad of a frame
        // changes both material and shader from the one before it.
        scene.materials[m] = Orvix::Material::CreateFromShader(shaders[m % 2]->GetInstanceID(), 0);
        if (scene.materials[m] == nullptr)
            return false;
        for (int p = 0; p < PropertyCountOf(m); ++p)
        {
            // Names are turned into integer ids here, during set-up, so this string work stays out
            // of the timed frames.
            const int name = FastPropertyName::Intern(("_P" + std::to_string(p)).c_str());
            // With alpha 1 in every property the sum is 4 or 16, which the back buffer clamps to
            // 1; that is the 255 main expects.
            scene.materials[m]->SetColor(name, ColorRGBAf(PropertyValue(m, p, 0), PropertyValue(m, p, 1),
                                                          PropertyValue(m, p, 2), 1.0f));
        }
    }
    scene.vertices = device.CreateVertexBuffer();
    device.UpdateVertexBuffer(scene.vertices, kGfxBufferUsageStatic, 0, sizeof(kQuadGridCorners), kQuadGridCorners, 0);
    scene.indices = device.CreateIndexBuffer();
    device.UpdateIndexBuffer(scene.indices, kGfxBufferUsageStatic, 0, sizeof(kQuadGridIndices), kQuadGridIndices, 0);
    // Zeroed first, so that position is the one channel with a format and dimension filled in. Its
    // three floats make up the 12-byte stride used when drawing.
    ChannelLayout layout;
    memset(&layout, 0, sizeof(layout));
    layout.channels[kShaderChannelVertex].format = kChannelFormatFloat;
    layout.channels[kShaderChannelVertex].dimension = 3;
    scene.declaration = device.GetVertexDeclaration(layout);
    scene.worlds = MakeQuadGridWorlds(kQuadCount, kColumns, kRows);
    return true;
}

// quadCount must not exceed kQuadCount, the number of world matrices made; the index is not
// checked.
void DrawMaterialFrame(MaterialScene& scene, int quadCount)
{
    GfxDeviceGLES& device = *scene.device;
    device.BeginFrame();
    device.Clear(kGfxClearColor | kGfxClearDepth, kClearColor, 1.0f, 0);
    device.SetViewMatrix(Matrix4x4f());
    device.SetProjectionMatrix(Matrix4x4f());
    const VertexStreamSource stream = {scene.vertices, 12};
    // Six indices over four vertices, the two triangles that the direct side draws with its
    // glDrawElements call.
    const DrawBuffersRange range = {kPrimitiveTriangles, 0, 6, 0, 0, 4};
    for (int i = 0; i < quadCount; ++i)
    {
        device.SetWorldMatrix(scene.worlds[i]);
        const VertexInputBindings* bindings = scene.materials[i % kMaterialCount]->SetPassChecked(0);
        // Without bindings the quad is skipped and its cell keeps the clear colour. For the first
        // quad of each material, main would see that as a red of 0.
        if (bindings != nullptr)
            device.DrawBuffers(scene.indices, &stream, 1, &range, 1, scene.declaration, *bindings);
    }
    device.EndFrame();
    GL().glFinish();
}

void BM_MaterialSetPassAndDraw(benchmark::State& state)
{
    MaterialScene& scene = *s_Materials;
    // Direct frames change GL state without going through the device, so whatever it remembers of
    // that state may be stale. Once before the loop is enough, since the loop draws through the
    // device alone.
    scene.device->InvalidateState();
    for (auto _ : state)
        DrawMaterialFrame(scene, kQuadCount);
    state.SetItemsProcessed(state.iterations() * kQuadCount);
}

// --- The same GL calls, directly ----------------------------------------------------------------

struct DirectScene
{
    GLuint programs[2] = {};
    GLint mvpLocations[2] = {-1, -1};
    // The first index is the program, m % 2. The 4-property program fills only the first 4
    // entries, and PropertyCountOf keeps the loops from reading the rest.
    GLint propertyLocations[2][16] = {};
    float values[kMaterialCount][16][4] = {};
    GLuint vertices = 0;
    GLuint indices = 0;
    std::vector<Matrix4x4f> worlds;
};
DirectScene* s_Direct = nullptr;


bool MakeDirectScene()
{
    s_Direct = new DirectScene();
    DirectScene& scene = *s_Direct;
    for (int kind = 0; kind < 2; ++kind)
    {
        const int count = kind == 0 ? 4 : 16;
        const GLuint vertex = CompileBenchStage(GL_VERTEX_SHADER, VertexSource().c_str());
        const GLuint fragment = CompileBenchStage(GL_FRAGMENT_SHADER, FragmentSource(count).c_str());
        if (vertex == 0 || fragment == 0)
            return false;
        GLuint program = glCreateProgram();
        glAttachShader(program, vertex);
        glAttachShader(program, fragment);
        // An attribute binding takes effect at the next link, so this must come before
        // glLinkProgram. Slot 0 is the one DrawDirectFrame points at the vertices.
        glBindAttribLocation(program, 0, "_glesVertex");
        glLinkProgram(program);
        GLint linked = 0;
        glGetProgramiv(program, GL_LINK_STATUS, &linked);
        if (!linked)
            return false;
        scene.programs[kind] = program;
        // Locations stay fixed once a program is linked, so they are looked up here and the timed
        // frames only send values.
        scene.mvpLocations[kind] = glGetUniformLocation(program, "glstate_matrix_mvp");
        for (int p = 0; p < count; ++p)
            scene.propertyLocations[kind][p] = glGetUniformLocation(program, ("_P" + std::to_string(p)).c_str());
    }
    for (int m = 0; m < kMaterialCount; ++m)
        for (int p = 0; p < PropertyCountOf(m); ++p)
        {
            // Three components from PropertyValue and a fourth of 1, exactly what SetColor
            // receives on the material side; any difference would fail the picture check.
            for (int c = 0; c < 3; ++c)
                scene.values[m][p][c] = PropertyValue(m, p, c);
            scene.values[m][p][3] = 1.0f;
        }
    GLuint buffers[2];
    glGenBuffers(2, buffers);
    scene.vertices = buffers[0];
    scene.indices = buffers[1];
    glBindBuffer(GL_ARRAY_BUFFER, scene.vertices);
    glBufferData(GL_ARRAY_BUFFER, sizeof(kQuadGridCorners), kQuadGridCorners, GL_STATIC_DRAW);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, scene.indices);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, sizeof(kQuadGridIndices), kQuadGridIndices, GL_STATIC_DRAW);
    scene.worlds = MakeQuadGridWorlds(kQuadCount, kColumns, kRows);
    return true;
}

void DrawDirectFrame(DirectScene& scene, int quadCount)
{
    // The device's frames use the same context and may leave other state behind, so each direct
    // frame sets what it depends on again.
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glViewport(0, 0, kTargetSize, kTargetSize);
    glClearColor(kClearColor[0], kClearColor[1], kClearColor[2], kClearColor[3]);
    glClearDepthf(1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glDisable(GL_CULL_FACE);
    // With the depth test disabled GL writes no depth either, so this covers both ZTest Always and
    // ZWrite Off.
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_BLEND);
    glBindBuffer(GL_ARRAY_BUFFER, scene.vertices);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, scene.indices);
    // The null pointer means offset 0 in the buffer bound to GL_ARRAY_BUFFER at this moment, so
    // the bind has to come first.
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 12, nullptr);
    glEnableVertexAttribArray(0);
    const Matrix4x4f view;
    const Matrix4x4f projection;
    for (int i = 0; i < quadCount; ++i)
    {
        const int m = i % kMaterialCount;
        const int kind = m % 2;
        // glUniform calls write to the program in use, so this must precede them.
        glUseProgram(scene.programs[kind]);
        // Uniform values belong to the program, not the material. Quads 0 and 2 share one, so
        // without sending them again quad 2 would show quad 0's colour.
        for (int p = 0; p < PropertyCountOf(m); ++p)
            glUniform4fv(scene.propertyLocations[kind][p], 1, scene.values[m][p]);
        Matrix4x4f worldView;
        Matrix4x4f mvp;
        MultiplyMatrices4x4(view, scene.worlds[i], worldView);
        MultiplyMatrices4x4(projection, worldView, mvp);
        glUniformMatrix4fv(scene.mvpLocations[kind], 1, GL_FALSE, mvp.GetPtr());
        // The null pointer is offset 0 in the bound index buffer, and the type requires
        // kQuadGridIndices to hold 16-bit values.
        glDrawElements(GL_TRIANGLES, 6, GL_UNSIGNED_SHORT, nullptr);
    }
    glFinish();
}

void BM_DirectSetPassAndDraw(benchmark::State& state)
{
    DirectScene& scene = *s_Direct;
    for (auto _ : state)
        DrawDirectFrame(scene, kQuadCount);
    state.SetItemsProcessed(state.iterations() * kQuadCount);
}

// The centre of quad `quad` after a frame, as RGBA.
std::vector<int> QuadPixel(int quad)
{
    uint8_t pixel[4] = {};
    const float cellWidth = float(kTargetSize) / kColumns;
    const float cellHeight = float(kTargetSize) / kRows;
    // Cells are 1.6 x 2.56 pixels. Quad 3 gives x = int(1.6 x 3.5) = 5 and y = int(2.56 x 0.5) =
    // 1; quads 0 to 3 read columns 0, 2, 4 and 5, so no two share a pixel.
    const int x = int(cellWidth * (float(quad % kColumns) + 0.5f));
    const int y = int(cellHeight * (float(quad / kColumns) + 0.5f));
    glReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel);
    return std::vector<int>{pixel[0], pixel[1], pixel[2], pixel[3]};
}
}

// Registration happens before main starts, but the functions run only in RunRounds, once both
// scene pointers are set.
BENCHMARK(BM_MaterialSetPassAndDraw)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DirectSetPassAndDraw)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    // llvmpipe with no worker thread (a worker can still be unlocking a fence
    // the drawing thread frees), fixed before the driver loads.
    setenv("LP_NUM_THREADS", "0", 1);
    StartEngineForScenes();
    SetHeadlessDisplaySize(kTargetSize, kTargetSize);
    // The order matters: both scenes need the running device, and the first failure stops the
    // steps after it.
    if (!StartGraphicsDevice(kRenderingAPIOpenGLES3) || !MakeMaterialScene() || !MakeDirectScene())
    {
        fprintf(stderr, "the OpenGL ES device, the materials or the direct scene could not be made\n");
        return 1;
    }
    // Both sides draw the same picture: the first quads of each material.
    std::vector<std::vector<int>> materialPixels;
    std::vector<std::vector<int>> directPixels;
    // Quads 0 to 3 use materials 0 to 3, so four quads cover every material. Their pixels must be
    // read before the direct frame overwrites the same back buffer.
    DrawMaterialFrame(*s_Materials, kMaterialCount);
    for (int q = 0; q < kMaterialCount; ++q)
        materialPixels.push_back(QuadPixel(q));
    DrawDirectFrame(*s_Direct, kMaterialCount);
    for (int q = 0; q < kMaterialCount; ++q)
        directPixels.push_back(QuadPixel(q));
    for (int q = 0; q < kMaterialCount; ++q)
    {
        const std::vector<int>& a = materialPixels[q];
        const std::vector<int>& b = directPixels[q];
        if (a != b || a[3] != 255 || a[0] == 0)
        {
            fprintf(stderr, "quad %d: the two sides drew different pictures: (%d, %d, %d, %d) and (%d, %d, %d, %d)\n", q,
                    a[0], a[1], a[2], a[3], b[0], b[1], b[2], b[3]);
            return 1;
        }
    }

    // Reads the benchmark flags from the command line, so it comes before the rounds they control.
    benchmark::Initialize(&argc, argv);
    BenchRatioReporter reporter({{"BM_MaterialSetPassAndDraw", "BM_DirectSetPassAndDraw", 1.3}});
    PeerTable::RunRounds(reporter);
    reporter.PrintRatios();
    benchmark::Shutdown();
    return 0;
}
