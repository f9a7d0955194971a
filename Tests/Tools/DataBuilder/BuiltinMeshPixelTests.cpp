// The generated cube drawn through a mesh renderer on the OpenGL ES device
// (Mesa, 64 x 64) covers exactly the pixels of its own triangle list drawn
// by plain GL calls.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "Runtime/Core/Math/Quaternion.h"
#include "Runtime/GfxDevice/Batching/DrawUtil.h"
#include "Runtime/Meshes/Mesh/Mesh.h"
#include "Runtime/Meshes/Renderers/MeshFilter.h"
#include "Runtime/Meshes/Renderers/MeshRenderer.h"
#include "Runtime/Meshes/Mesh/VertexData.h"
#include "Runtime/Scene/Lifecycle/DestroyObject.h"
#include "Runtime/Scene/GameObject/GameObject.h"
#include "Runtime/Scene/GameObject/GameObjectCreation.h"
#include "Runtime/Scene/Transform/Transform.h"
#include "Tests/GfxDeviceGLES/GLESTestSupport.h"
#include "Tests/Tools/DataBuilder/DataBuilderTestSupport.h"
#include "Tools/DataBuilder/Meshes/BuiltinMeshes.h"

namespace builtin_mesh_pixel_tests
{
const float kWhite[4] = {1, 1, 1, 1};

class BuiltinMeshPixelTest : public GLESDeviceTest
{
protected:
    void SetUp() override
    {
        data_builder_test_support::EnsureBuilderReady();
        GLESDeviceTest::SetUp();
    }
    void TearDown() override
    {
        if (go != nullptr)
            DestroyGameObjectHierarchy(*go);
        if (cube != nullptr)
            DestroySingleObject(cube);
        GLESDeviceTest::TearDown();
    }

    // Every pixel's red byte, bottom row first.
    std::vector<uint8_t> ReadRed()
    {
        std::vector<uint8_t> rgba(kTargetSize * kTargetSize * 4);
        EXPECT_TRUE(device->CaptureScreenshot(0, 0, kTargetSize, kTargetSize, rgba.data()));
        std::vector<uint8_t> red(kTargetSize * kTargetSize);
        for (size_t p = 0; p < red.size(); ++p)
            red[p] = rgba[p * 4];
        return red;
    }

    Mesh* cube = nullptr;
    Orvix::GameObject* go = nullptr;
};

TEST_F(BuiltinMeshPixelTest, TheCubeThroughItsRendererCoversExactlyItsTriangleList)
{
    cube = Mesh::Create();
    ASSERT_TRUE(MakeBuiltinMesh("Cube.fbx", *cube));
    go = CreateGameObjectWithComponents("Cube", true, 0, "Transform", "MeshFilter", "MeshRenderer", nullptr);
    ASSERT_NE(nullptr, go);
    static_cast<MeshFilter*>(go->QueryComponentExactClassID(ClassID_MeshFilter))->SetSharedMesh(PPtr<Mesh>(cube));
    MeshRenderer& renderer = *static_cast<MeshRenderer*>(go->QueryComponentExactClassID(ClassID_MeshRenderer));
    // Turned so that three faces show, within clip space.
    go->GetTransform().SetRotation(Quaternionf(0.2798481f, 0.3647052f, 0.1159169f, 0.8804762f));
    go->GetTransform().SetLocalScale(Vector3f(1.1f, 1.1f, 1.1f));

    // Through the renderer: its world matrix, then one Render per material.
    ClearToBlack();
    CreateGpuProgramOutput output;
    GpuProgram* program = MakeProgram(
        "!!GLES3#version 300 es\n#ifdef VERTEX\nin vec4 _glesVertex;\nuniform mat4 glstate_matrix_mvp;\n"
        "void main() { gl_Position = glstate_matrix_mvp * _glesVertex; }\n#endif\n#ifdef FRAGMENT\nuniform vec4 _Color;\n"
        "out vec4 fragColor;\nvoid main() { fragColor = _Color; }\n#endif\n",
        output);
    ASSERT_TRUE(program != nullptr && program->IsSupported());
    uint8_t values[16];
    memcpy(values, kWhite, sizeof(values));
    GfxRasterState raster = MakeDefaultRasterState();
    raster.cullMode = kCullOff;
    device->SetRasterState(device->CreateRasterState(raster));
    device->SetViewMatrix(Matrix4x4f());
    device->SetProjectionMatrix(Matrix4x4f());
    BindProgram(program, &output.GetParams(), values);
    SetDeviceWorldMatrix(renderer.GetWorldMatrix(), renderer.GetTransformType());
    for (int m = 0; m < renderer.GetMaterialCount(); ++m)
        renderer.Render(renderer.GetSubsetIndex(m), output.GetBindings());
    const std::vector<uint8_t> throughRenderer = ReadRed();

    // The same triangle list, transformed on the CPU, drawn by plain GL.
    std::vector<Vector3f> positions(cube->GetVertexCount());
    cube->ExtractVertices(positions.data());
    const Matrix4x4f world = renderer.GetWorldMatrix();
    std::vector<float> clip;
    std::vector<uint32_t> triangles;
    cube->GetTriangles(triangles);
    ASSERT_EQ(36u, triangles.size());
    for (uint32_t index : triangles)
    {
        const Vector3f p = world.MultiplyPoint3(positions[index]);
        clip.insert(clip.end(), {p.x, p.y, p.z});
    }
    device->EndFrame();
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glViewport(0, 0, kTargetSize, kTargetSize);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    glDisable(GL_CULL_FACE);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_BLEND);
    const GLuint vs = glCreateShader(GL_VERTEX_SHADER);
    const char* vsText = "#version 300 es\nin vec4 p;\nvoid main() { gl_Position = p; }\n";
    glShaderSource(vs, 1, &vsText, nullptr);
    glCompileShader(vs);
    const GLuint fs = glCreateShader(GL_FRAGMENT_SHADER);
    const char* fsText = "#version 300 es\nprecision mediump float;\nout vec4 c;\nvoid main() { c = vec4(1.0); }\n";
    glShaderSource(fs, 1, &fsText, nullptr);
    glCompileShader(fs);
    const GLuint direct = glCreateProgram();
    glAttachShader(direct, vs);
    glAttachShader(direct, fs);
    glBindAttribLocation(direct, 0, "p");
    glLinkProgram(direct);
    glUseProgram(direct);
    GLuint buffer = 0;
    glGenBuffers(1, &buffer);
    glBindBuffer(GL_ARRAY_BUFFER, buffer);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(clip.size() * sizeof(float)), clip.data(), GL_STATIC_DRAW);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 12, nullptr);
    glEnableVertexAttribArray(0);
    glDrawArrays(GL_TRIANGLES, 0, 36);
    glFinish();
    const std::vector<uint8_t> byHand = ReadRed();
    glDeleteBuffers(1, &buffer);
    glDeleteProgram(direct);
    glDeleteShader(vs);
    glDeleteShader(fs);
    device->InvalidateState();

    size_t covered = 0, differing = 0;
    for (size_t p = 0; p < byHand.size(); ++p)
    {
        covered += byHand[p] == 255 ? 1 : 0;
        differing += byHand[p] != throughRenderer[p] ? 1 : 0;
    }
    EXPECT_GT(covered, 900u) << "the turned cube covers a good part of the target";
    EXPECT_LT(covered, size_t(kTargetSize * kTargetSize)) << "and not all of it";
    EXPECT_EQ(0u, differing) << "the renderer covers exactly the pixels of the triangle list";
}
} // namespace builtin_mesh_pixel_tests
