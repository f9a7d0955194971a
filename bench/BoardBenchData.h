#pragma once
// What the benchmarks drawn on the fixed battle board share: the board's
// data built into a folder of the caller's, the programs of the game's
// shader sources linked for direct GL, and a mesh's bytes uploaded for the
// direct side. Needs ORVIX_TEST_ASSETS and ORVIX_GAME_ASSETS.
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <system_error>

#include "Platform/UIKit/Display/OrvixGLES.h"
#include "Runtime/Camera/CameraManager.h"
#include "Runtime/Core/Services/PreRenderUpdates.h"
#include "Runtime/Core/Startup/EngineRuntime.h"
#include "Runtime/GfxDevice/Device/GfxDeviceSetup.h"
#include "Runtime/GfxDeviceGLES/GLFunctions.h"
#include "Runtime/GfxDeviceGLES/GfxDeviceGLES.h"
#include "Runtime/Lighting/Light.h"
#include "Runtime/Meshes/Mesh/Mesh.h"
#include "Runtime/Meshes/Mesh/VertexData.h"
#include "Runtime/Scene/GameObject/GameObject.h"
#include "Runtime/Scene/Player/PlayerLaunch.h"
#include "Runtime/Scene/Transform/Transform.h"
#include "Tests/Common/BattleBoardAssets.h"
#include "Tests/Common/FramePixels.h"
#include "bench/BenchPlayer.h"
#include "bench/GLESBenchFrame.h"

inline bool BuildBoardData(const std::filesystem::path& app)
{
    namespace fs = std::filesystem;
    if (!GatherBattleBoardAssets(app / "Assets"))
        return false;
    if (!RunBenchDataBuilder({"--quiet", "--assets", (app / "Assets").string(), (app / "Data").string()}))
        return false;
    const fs::path build = TestBuildFolder();
    std::error_code error;
    fs::copy(build / "Data" / "Managed", app / "Data" / "Managed", fs::copy_options::recursive, error);
    return !error;
}

// Starts the runtime with a headless back buffer of `size` x `size`, builds
// the board's data in a fresh folder under /tmp and launches the player on
// it with the OpenGL ES 3 device. llvmpipe draws with no worker
// thread: a worker can still be unlocking a fence the drawing thread frees.
inline bool LaunchBoardPlayer(const char* folderPattern, int size, BenchPlayerFolder& folder)
{
    // Fixed before the driver loads.
    setenv("LP_NUM_THREADS", "0", 1);
    std::string pattern = folderPattern;
    if (mkdtemp(&pattern[0]) == nullptr)
        return false;
    folder.path = pattern;
    EngineRuntimeStartup();
    SetHeadlessDisplaySize(size, size);
    return BuildBoardData(folder.path) &&
           PlayerLaunchEngine(EngineString(pattern.c_str()),
                              []() { return StartGraphicsDevice(kRenderingAPIOpenGLES3); }) == 0;
}

// One engine frame as the player draws it, finished.
inline void DrawBoardEngineFrame(GfxDeviceGLES& device)
{
    device.BeginFrame();
    RunPreRenderUpdates();
    GetCameraManager().RenderCameras();
    device.EndFrame();
    GL().glFinish();
}

// The back buffer, rows bottom first as GL reads them; both sides are read alike.
inline FramePixels ReadBenchFrame(int size)
{
    FramePixels frame;
    frame.width = frame.height = size;
    frame.rgba.resize(size_t(size) * size * 4);
    glReadPixels(0, 0, size, size, GL_RGBA, GL_UNSIGNED_BYTE, frame.rgba.data());
    return frame;
}

// The first GLES3 program of a shader source after the text `after` (from
// the start when null): the text between "!!GLES3" and the closing quote,
// one stage selected by its define.
inline std::string ProgramStage(const std::string& shaderFile, const char* stage, const char* after = nullptr)
{
    std::ifstream in(shaderFile);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const size_t from = after != nullptr ? text.find(after) : 0;
    if (from == std::string::npos)
        return std::string();
    const size_t begin = text.find("!!GLES3", from);
    const size_t end = text.find("\" }", begin);
    if (begin == std::string::npos || end == std::string::npos)
        return std::string();
    std::string program = text.substr(begin + 7, end - begin - 7);
    const size_t firstLine = program.find('\n') + 1;
    program.insert(firstLine, std::string("#define ") + stage + "\n");
    return program;
}

// Position is attribute 0; the others are where the linker put them.
inline GLuint LinkShaderFile(const std::string& shaderFile, const char* after = nullptr)
{
    return LinkBenchProgram(ProgramStage(shaderFile, "VERTEX", after).c_str(),
                            ProgramStage(shaderFile, "FRAGMENT", after).c_str());
}

// A 1 x 1 white texture, sampled nearest.
inline GLuint MakeWhiteTexture()
{
    const uint8_t white[4] = {255, 255, 255, 255};
    GLuint texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, white);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    return texture;
}

// One mesh's bytes on the direct side: position, normal and first UV.
struct DirectMesh
{
    const Mesh* source = nullptr;
    GLuint vertices = 0, indices = 0;
    GLsizei indexCount = 0;
    GLsizei stride[3] = {};
    size_t offset[3] = {};
};

inline DirectMesh UploadDirectMesh(const Mesh& mesh)
{
    DirectMesh direct;
    direct.source = &mesh;
    const VertexData& data = mesh.GetVertexData();
    const int channels[3] = {kShaderChannelVertex, kShaderChannelNormal, kShaderChannelTexCoord0};
    for (int c = 0; c < 3; ++c)
    {
        const ChannelInfo& info = data.GetChannel(channels[c]);
        const VertexStream& stream = data.GetStream(info.stream);
        direct.stride[c] = GLsizei(stream.stride);
        direct.offset[c] = stream.offset + info.offset;
    }
    direct.indexCount = GLsizei(mesh.GetSubMesh(0).indexCount);
    GLuint buffers[2];
    glGenBuffers(2, buffers);
    direct.vertices = buffers[0];
    direct.indices = buffers[1];
    glBindBuffer(GL_ARRAY_BUFFER, direct.vertices);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(data.GetDataSize()), data.GetDataPtr(), GL_STATIC_DRAW);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, direct.indices);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(direct.indexCount) * 2, mesh.GetSubMeshIndexPointer(0), GL_STATIC_DRAW);
    return direct;
}

// Binds the mesh's buffers and points position, normal and UV at them.
inline void BindDirectMesh(const DirectMesh& mesh, GLuint normal, GLuint uv)
{
    glBindBuffer(GL_ARRAY_BUFFER, mesh.vertices);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, mesh.indices);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, mesh.stride[0], reinterpret_cast<void*>(mesh.offset[0]));
    glVertexAttribPointer(normal, 3, GL_FLOAT, GL_FALSE, mesh.stride[1], reinterpret_cast<void*>(mesh.offset[1]));
    glVertexAttribPointer(uv, 2, GL_FLOAT, GL_FALSE, mesh.stride[2], reinterpret_cast<void*>(mesh.offset[2]));
}

inline void SetBenchVector(GLuint program, const char* name, const float* value)
{
    glUniform4fv(glGetUniformLocation(program, name), 1, value);
}

// The board's sun as the forward base pass sees it (toward the light, its
// final colour) and the board's flat ambient (its scene's render settings).
struct BoardLighting
{
    float lightPos[4] = {};
    float lightColor[4] = {};
    float ambient[4] = {0.36f, 0.38f, 0.42f, 1.0f};
};

// Run after one engine frame, when the light's final colour is known.
inline bool ReadBoardLighting(BoardLighting& out)
{
    Transform* sun = Transform::FindFromRoot("Sun");
    const Light* light =
        sun != nullptr ? static_cast<Light*>(sun->GetGameObject().QueryComponentExactClassID(ClassID_Light)) : nullptr;
    if (light == nullptr)
        return false;
    const Vector3f toLight = sun->TransformDirection(Vector3f(0.0f, 0.0f, -1.0f));
    const ColorRGBAf color = light->GetFinalColor();
    const float values[2][4] = {{toLight.x, toLight.y, toLight.z, 0.0f}, {color.r, color.g, color.b, color.a}};
    memcpy(out.lightPos, values[0], sizeof(out.lightPos));
    memcpy(out.lightColor, values[1], sizeof(out.lightColor));
    return true;
}

// The values the forward base pass of "Standard" reads besides the draw's
// own: the sun, the ambient in the probe's constant term, no fog, untiled
// white on unit 0. The program is in use after.
inline void SetStandardBaseValues(GLuint program, const BoardLighting& lighting, GLuint white)
{
    const float* lightPos = lighting.lightPos;
    const float* lightColor = lighting.lightColor;
    const float* ambient = lighting.ambient;
    glUseProgram(program);
    const float tiling[4] = {1, 1, 0, 0};
    const float zero[4] = {0, 0, 0, 0};
    const float shR[4] = {0, 0, 0, ambient[0]}, shG[4] = {0, 0, 0, ambient[1]}, shB[4] = {0, 0, 0, ambient[2]};
    SetBenchVector(program, "_MainTex_ST", tiling);
    SetBenchVector(program, "orvix_FogParams", zero);
    SetBenchVector(program, "orvix_FogColor", zero);
    SetBenchVector(program, "_WorldSpaceLightPos0", lightPos);
    SetBenchVector(program, "_LightColor0", lightColor);
    SetBenchVector(program, "orvix_SHAr", shR);
    SetBenchVector(program, "orvix_SHAg", shG);
    SetBenchVector(program, "orvix_SHAb", shB);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, white);
    glUniform1i(glGetUniformLocation(program, "_MainTex"), 0);
    // Samplers of different types may not share a unit, even unread (nothing here is metallic).
    glUniform1i(glGetUniformLocation(program, "orvix_SpecCube0"), 1);
    glUniform1i(glGetUniformLocation(program, "orvix_SpecCube1"), 2);
}
