// How a drawn frame grows with the scene: 1,000, 10,000 and 50,000 cubes,
// each a mesh renderer with "Standard" on a fixed grid of 50,000 cells in
// front of the board's camera (the board itself put away), at 256 x 256 on
// Mesa's llvmpipe. Three scenes: one material, four materials (the renderers
// take them in turn), and one material lit by the sun and eight important
// point lights that reach every cube. Each engine frame (culling, light
// selection, queues, the forward loop) stands beside the same draws issued
// directly with GL by this process with the same programs: per cube its base
// pass, then with the lights one additive pass per light. Each frame ends
// with glFinish. Growth rows set the cost per cube at 50,000 over that at
// 1,000; the engine's heap allocations per frame at 10,000 cubes (one
// material, and shadows and depth) are reported after the table. A fourth scene gives the one-material cubes
// the sun's hard shadows and the camera a depth texture, so the shadow
// casters and the depth pass draw them too; it stands beside the engine's
// one-material frame, at 1,000 and 10,000 cubes.
#include <benchmark/benchmark.h>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CameraManager.h"
#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/Core/Services/PreRenderUpdates.h"
#include "Runtime/Core/Startup/EngineRuntime.h"
#include "Runtime/GfxDevice/Device/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/Shaders/ShaderPropertyName.h"
#include "Runtime/GfxDeviceGLES/GLFunctions.h"
#include "Runtime/GfxDeviceGLES/GfxDeviceGLES.h"
#include "Runtime/GfxDeviceGLES/TexturesGLES.h"
#include "Runtime/Lighting/Light.h"
#include "Runtime/Meshes/Renderers/MeshFilter.h"
#include "Runtime/Meshes/Renderers/MeshRenderer.h"
#include "Runtime/Scene/GameObject/GameObjectCreation.h"
#include "Runtime/Scene/Player/PlayerLaunch.h"
#include "Runtime/SceneRendering/Settings/QualitySettings.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Textures/Texture/BuiltinTextures.h"
#include "Runtime/Textures/Texture/Texture2D.h"
#include "Tests/Common/FramePixels.h"
#include "Tools/DataBuilder/Meshes/BuiltinMeshes.h"
#include "bench/AllocationReport.h"
#include "bench/BenchRatioReporter.h"
#include "bench/BoardBenchData.h"

namespace many_renderers_bench
{
namespace fs = std::filesystem;
// The grid has 250 x 200 = 50,000 cells, and MakeScene makes one cube for each. UseScene indexes
// the cube lists by count without a range check, so no benchmark size may exceed kMostRenderers.
enum { kTargetSize = 256, kColumns = 250, kRows = 200, kMostRenderers = kColumns * kRows };
// MakeScene depends on both values: its light angle is an eighth of a turn, and its colour table
// lists one entry per material.
enum { kPointLights = 8, kMaterials = 4 };
enum SceneKind { kOneMaterial, kFourMaterials, kEightPointLights, kShadowsAndDepth };
const int kPixelTolerance = 8;
// A share of the picture: 0.01 of 256 x 256 is 655.36, so SidesAgree accepts 655 differing pixels
// and refuses 656.
const double kMostPixelsApart = 0.01;
// The grid's distance from the camera.
const float kGridDepth = 10.0f;

// An engine light beside the values the direct side uploads for it. GatherDirectValues fills them
// from the light, so they are zero or stale until it has run for the current scene.
struct PointLight
{
    Light* light = nullptr;
    float position[4] = {};
    float color[4] = {};
    Matrix4x4f lightMatrix;
};

// State shared by both sides of the comparison. activeCount and activeKind tell which cubes and
// lights are switched on, and UseScene and the benchmarks compare against them to decide whether
// anything must be rebuilt.
struct Scene
{
    GfxDeviceGLES* device = nullptr;
    Camera* camera = nullptr;
    Mesh* cube = nullptr;
    std::vector<Orvix::GameObject*> objects;
    std::vector<MeshRenderer*> renderers;
    // World matrices of the active cubes, for the direct side. UseScene empties the list on a
    // change, so a size other than activeCount means the values still have to be gathered.
    std::vector<Matrix4x4f> worlds;
    Orvix::Material* materials[kMaterials] = {};
    float materialColors[kMaterials][4] = {};
    PointLight lights[kPointLights];
    Light* sun = nullptr;
    // Read once in MakeScene, before UseScene can overwrite them, so that the scenes without
    // forced shadows get back what the board had.
    int sunShadows = 0; // the board's own settings
    int boardShadows = 0;
    float boardShadowDistance = 0.0f;
    int activeCount = 0;
    SceneKind activeKind = kOneMaterial;

    // The direct side.
    DirectMesh mesh;
    // Two programs and two textures by GL name; MakeDirectSide treats 0 as a failure for the
    // programs and the falloff texture.
    GLuint base = 0, add = 0, white = 0, attenuation = 0;
    // Kept per program, because the linker may give the same attribute a different location in
    // each.
    GLuint baseNormal = 0, baseUV = 0, addNormal = 0, addUV = 0;
    BoardLighting lighting;
    GLint frontFace = GL_CCW;
};
Scene* s_Scene = nullptr;

// Cell i of the grid, row by row from the top left, the cube at 80% of the cell.
Matrix4x4f CellWorld(const Camera& camera, int i)
{
    // The factor turns degrees into radians. With a 60 degree field of view the half height is 10
    // * tan(30°) = 5.77, which makes a cell 11.55 / 200 = 0.058 units, so the 200 rows exactly
    // fill the view's height at this depth.
    const float halfHeight = kGridDepth * std::tan(camera.GetFov() * 0.5f * 0.01745329252f);
    const float cell = 2.0f * halfHeight / kRows;
    const float halfWidth = cell * kColumns * 0.5f;
    // Integer division gives the row and the remainder the column: cell 251 is row 1, column 1.
    // The added 0.5 puts the cube at the middle of its cell. Filling goes by rows, so 1,000 cubes
    // take the top 4 rows and 10,000 the top 40.
    const Vector3f local(-halfWidth + cell * (float(i % kColumns) + 0.5f), halfHeight - cell * (float(i / kColumns) + 0.5f),
                         kGridDepth);
    // The cell is laid out in the camera's own space and carried to the world by its transform, so
    // the grid faces the camera however the board placed it.
    const Transform& eye = camera.GetGameObject().GetTransform();
    Matrix4x4f world;
    world.SetTRS(eye.TransformPoint(local), eye.GetRotation(), Vector3f(cell, cell, cell) * 0.8f);
    return world;
}

// Needs the board already loaded. It gives up at the first missing piece and undoes nothing, which
// is enough because main then exits.
bool MakeScene(Scene& scene)
{
    Transform* board = Transform::FindFromRoot("Board");
    Transform* cameraTransform = Transform::FindFromRoot("Main Camera");
    if (board == nullptr || cameraTransform == nullptr)
        return false;
    scene.camera = static_cast<Camera*>(cameraTransform->GetGameObject().QueryComponentExactClassID(ClassID_Camera));
    if (scene.camera == nullptr)
        return false;
    if (Transform* sun = Transform::FindFromRoot("Sun"))
        scene.sun = static_cast<Light*>(sun->GetGameObject().QueryComponentExactClassID(ClassID_Light));
    if (scene.sun == nullptr)
        return false;
    scene.sunShadows = scene.sun->GetShadows();
    if (const QualitySettings* quality = GetQualitySettingsPtr())
    {
        scene.boardShadows = quality->GetCurrent().shadows;
        scene.boardShadowDistance = quality->GetCurrent().shadowDistance;
    }
    // The same opaque black that DrawDirectFrame clears to; another colour here would make
    // SidesAgree count the whole background as different.
    scene.camera->SetClearFlags(kCameraClearSolidColor);
    scene.camera->SetBackgroundColor(ColorRGBAf(0.0f, 0.0f, 0.0f, 1.0f));

    // The board's first material with "Standard", then three copies in other colours.
    Orvix::Material* material = nullptr;
    // Goes on past children that have no renderer, no material slot or an empty first slot, and
    // stops at the first material found.
    for (size_t i = 0; i < board->GetChildrenCount() && material == nullptr; ++i)
    {
        auto* renderer = static_cast<MeshRenderer*>(
            board->GetChild(i).GetGameObject().QueryComponentExactClassID(ClassID_MeshRenderer));
        if (renderer != nullptr && renderer->GetMaterialCount() > 0)
            material = static_cast<Orvix::Material*>(renderer->GetMaterial(0));
    }
    if (material == nullptr)
        return false;
    // The camera and the sun are found as roots of their own, not under the board, so putting the
    // board away leaves both in use.
    board->GetGameObject().SetActive(false);
    const int colorName = FastPropertyName::Intern("_Color");
    // Dark enough that the sun alone leaves room for the point lights.
    const ColorRGBAf colors[kMaterials] = {ColorRGBAf(0.4f, 0.4f, 0.4f, 1.0f), ColorRGBAf(0.5f, 0.25f, 0.2f, 1.0f),
                                           ColorRGBAf(0.2f, 0.45f, 0.25f, 1.0f), ColorRGBAf(0.2f, 0.25f, 0.5f, 1.0f)};
    for (int m = 0; m < kMaterials; ++m)
    {
        // Slot 0 is the board's material itself, recoloured in place, and the others are copies of
        // it. A copy made after slot 0 was recoloured starts with that colour, and the SetColor
        // below replaces it.
        scene.materials[m] = m == 0 ? material : Orvix::Material::CreateCopy(material, 0);
        if (scene.materials[m] == nullptr)
            return false;
        scene.materials[m]->SetColor(colorName, colors[m]);
        // The direct side hands the colour to glUniform4fv as four plain floats, so it is kept in
        // that form next to the material.
        const float c[4] = {colors[m].r, colors[m].g, colors[m].b, colors[m].a};
        memcpy(scene.materialColors[m], c, sizeof(c));
    }

    // One mesh serves all the cubes, and MakeDirectSide uploads the same one, so both sides draw
    // identical geometry.
    scene.cube = Mesh::Create();
    if (scene.cube == nullptr || !MakeBuiltinMesh("Cube.fbx", *scene.cube))
        return false;
    for (int i = 0; i < kMostRenderers; ++i)
    {
        Orvix::GameObject* go =
            CreateGameObjectWithComponents("Cube", false, 0, "Transform", "MeshFilter", "MeshRenderer", nullptr);
        if (go == nullptr)
            return false;
        const Matrix4x4f world = CellWorld(*scene.camera, i);
        Transform& transform = go->GetTransform();
        transform.SetPosition(world.GetPosition());
        transform.SetRotation(cameraTransform->GetRotation());
        // The matrix was built with one scale for the three axes, and rotation does not change
        // length, so the length of the X axis gives the cube's size: 0.8 of a cell.
        const float scale = Magnitude(world.GetAxisX());
        transform.SetLocalScale(Vector3f(scale, scale, scale));
        static_cast<MeshFilter*>(go->QueryComponentExactClassID(ClassID_MeshFilter))->SetSharedMesh(PPtr<Mesh>(scene.cube));
        auto* renderer = static_cast<MeshRenderer*>(go->QueryComponentExactClassID(ClassID_MeshRenderer));
        renderer->SetMaterialCount(1);
        renderer->SetMaterial(PPtr<Orvix::Material>(material), 0);
        // Both lists grow together, so index i means the same cube in each and also its grid cell.
        // UseScene and GatherDirectValues rely on that.
        scene.objects.push_back(go);
        scene.renderers.push_back(renderer);
    }

    // Eight point lights before the grid, each reaching all of it.
    for (int l = 0; l < kPointLights; ++l)
    {
        Orvix::GameObject* go = CreateGameObjectWithComponents("Point", false, 0, "Transform", "Light", nullptr);
        if (go == nullptr)
            return false;
        // 0.785398 is a quarter of pi, so the eight lights stand 45 degrees apart on a circle of
        // radius 3, halfway between the camera and the grid.
        const float angle = float(l) * 0.785398f;
        go->GetTransform().SetPosition(cameraTransform->TransformPoint(
            Vector3f(3.0f * std::cos(angle), 3.0f * std::sin(angle), kGridDepth * 0.5f)));
        Light& light = *static_cast<Light*>(go->QueryComponentExactClassID(ClassID_Light));
        light.SetType(kLightTypePoint);
        // 40 units, while the grid's plane is 5 units in front of the lights, which leaves ample
        // reach for its corners.
        light.SetRange(4.0f * kGridDepth);
        light.SetIntensity(0.4f);
        // Each bit of l raises one channel from 0.5 to 1, the factors making up for the bit's
        // value. Light 5 (binary 101) gets red 1, green 0.5 and blue 0.5 + 0.125 * 4 = 1, so the
        // eight colours all differ.
        light.SetColor(ColorRGBAf(0.5f + 0.5f * float(l & 1), 0.5f + 0.25f * float(l & 2), 0.5f + 0.125f * float(l & 4), 1.0f));
        light.SetRenderMode(1);
        light.OnTransformChanged();
        scene.lights[l].light = &light;
    }

    return true;
}

// The quality level in force with hard shadows to 40 units, or as the board has it.
void UseShadowQuality(Scene& scene, bool on)
{
    QualitySettings* quality = GetQualitySettingsPtr();
    if (quality == nullptr)
        return;
    // SetLevels takes the whole list, so every level is copied, the current one changed and the
    // list handed back; the other levels go back as they were read.
    std::vector<QualitySetting> levels;
    for (int i = 0; i < quality->GetLevelCount(); ++i)
        levels.push_back(quality->GetLevel(i));
    // A reference into the list, so the edits below are part of what SetLevels receives. The list
    // must not grow while it is held.
    QualitySetting& level = levels[size_t(quality->GetCurrentIndex())];
    level.shadows = on ? 1 : scene.boardShadows;
    level.shadowDistance = on ? 40.0f : scene.boardShadowDistance;
    quality->SetLevels(levels);
}

// The first `count` cubes with the kind's materials and lights; the rest put away.
void UseScene(Scene& scene, SceneKind kind, int count)
{
    // Asking again for the scene in force costs nothing and keeps the gathered world matrices, so
    // repeated runs of one benchmark need no new setup.
    if (scene.activeCount == count && scene.activeKind == kind)
        return;
    // Everything goes off before the first `count` cubes come on; otherwise a change from 50,000
    // to 1,000 would leave 49,000 extra cubes in the picture.
    for (int i = 0; i < kMostRenderers; ++i)
        if (scene.objects[i]->IsActive())
            scene.objects[i]->SetActive(false);
    // The old matrices belong to the previous scene. The empty list makes BM_DirectCubes gather
    // anew.
    scene.worlds.clear();
    for (int i = 0; i < count; ++i)
    {
        // Cube 5 gets material 1, cube 6 material 2. DrawDirectFrame steps through the cubes by
        // the same rule, so the two must change together.
        const int m = kind == kFourMaterials ? i % kMaterials : 0;
        scene.renderers[i]->SetMaterial(PPtr<Orvix::Material>(scene.materials[m]), 0);
        scene.objects[i]->SetActive(true);
    }
    for (const PointLight& light : scene.lights)
        light.light->GetGameObject().SetActive(kind == kEightPointLights);
    // Shadows, depth texture and quality are set on every change, not just for the shadow scene,
    // so nothing of it carries over into the scenes timed after it.
    scene.sun->SetShadows(kind == kShadowsAndDepth ? 1 : scene.sunShadows);
    scene.camera->SetDepthTextureMode(kind == kShadowsAndDepth ? 1 : 0);
    UseShadowQuality(scene, kind == kShadowsAndDepth);
    scene.activeCount = count;
    scene.activeKind = kind;
}

void DrawEngineFrame(Scene& scene)
{
    DrawBoardEngineFrame(*scene.device);
}

// Run after one engine frame of the kind: the renderers' world matrices and
// the lights' final values are known then.
void GatherDirectValues(Scene& scene)
{
    scene.worlds.clear();
    for (int i = 0; i < scene.activeCount; ++i)
        scene.worlds.push_back(scene.renderers[i]->GetWorldMatrix());
    // Read for every kind, though DrawDirectFrame uses the light values just for the point light
    // scene.
    for (PointLight& point : scene.lights)
    {
        const Light& light = *point.light;
        const Vector3f& p = light.GetWorldPosition();
        // The 1 in w marks a point in space, not a direction as for the sun.
        const float position[4] = {p.x, p.y, p.z, 1.0f};
        memcpy(point.position, position, sizeof(position));
        const ColorRGBAf color = light.GetFinalColor();
        const float colorValues[4] = {color.r, color.g, color.b, color.a};
        memcpy(point.color, colorValues, sizeof(colorValues));
        light.ComputeLightTextureMatrix(light.GetWorldToLightMatrix(), point.lightMatrix);
    }
}

bool MakeDirectSide(Scene& scene)
{
    const std::string shader = std::string(ORVIX_GAME_ASSETS) + "/Shaders/Standard.shader";
    // The two passes come from one shader file, picked by the pass name, and are linked as
    // separate programs.
    scene.base = LinkShaderFile(shader, "\"ForwardBase\"");
    scene.add = LinkShaderFile(shader, "\"ForwardAdd\"");
    if (scene.base == 0 || scene.add == 0)
        return false;
    const GLint baseNormal = glGetAttribLocation(scene.base, "_glesNormal");
    const GLint baseUV = glGetAttribLocation(scene.base, "_glesMultiTexCoord0");
    const GLint addNormal = glGetAttribLocation(scene.add, "_glesNormal");
    const GLint addUV = glGetAttribLocation(scene.add, "_glesMultiTexCoord0");
    // GL answers -1 for an attribute the program does not use. This has to be tested while the
    // values are signed, since the casts below would turn -1 into a huge index.
    if (baseNormal < 0 || baseUV < 0 || addNormal < 0 || addUV < 0)
        return false;
    scene.baseNormal = GLuint(baseNormal), scene.baseUV = GLuint(baseUV);
    scene.addNormal = GLuint(addNormal), scene.addUV = GLuint(addUV);
    scene.white = MakeWhiteTexture();
    // The falloff the engine made: the same texture, not a copy.
    Texture2D* attenuation = BuiltinTextures::GetAttenuationTexture();
    scene.attenuation = attenuation != nullptr ? GetGLTextureName(attenuation->GetTextureID()) : 0;
    if (scene.attenuation == 0)
        return false;
    if (!ReadBoardLighting(scene.lighting))
        return false;
    scene.mesh = UploadDirectMesh(*scene.cube);
    // Taken from GL as the engine's frame left it, so main draws one before calling this. With the
    // wrong winding the direct side would cull the front faces instead of the back ones.
    glGetIntegerv(GL_FRONT_FACE, &scene.frontFace);
    return true;
}

// Draws whatever GatherDirectValues last stored; with an empty list it just clears. It sets the GL
// state it needs itself, because an engine frame may have run just before.
void DrawDirectFrame(Scene& scene)
{
    const Camera& camera = *scene.camera;
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glViewport(0, 0, kTargetSize, kTargetSize);
    // glClear obeys the depth mask, so writing must be on before the clear or the old depth would
    // stay.
    glDepthMask(GL_TRUE);
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    glClearDepthf(1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glDisable(GL_BLEND);
    glEnable(GL_DEPTH_TEST);
    // The additive passes draw the same triangles at the same depth as the base pass. GL_LESS
    // would reject them and the lights would add nothing.
    glDepthFunc(GL_LEQUAL);
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    glFrontFace(GLenum(scene.frontFace));
    const bool lit = scene.activeKind == kEightPointLights;
    // The uniform writes in the cube loop go to the program in use, and without point lights
    // nothing later selects one, so this call has to leave the base program current.
    SetStandardBaseValues(scene.base, scene.lighting, scene.white);
    // Unit 3 is the one given to _LightTextureB0 below; the two numbers must agree.
    glActiveTexture(GL_TEXTURE3);
    glBindTexture(GL_TEXTURE_2D, scene.attenuation);
    // Looked up once per frame, outside the cube loop, so the lookups do not weigh on the cost per
    // cube.
    const GLint baseMvp = glGetUniformLocation(scene.base, "glstate_matrix_mvp");
    const GLint baseWorld = glGetUniformLocation(scene.base, "_Object2World");
    const GLint baseColor = glGetUniformLocation(scene.base, "_Color");
    GLint addMvp = -1, addWorld = -1, addPos = -1, addColor = -1, addMatrix = -1;
    if (lit)
    {
        // glUniform calls act on the current program, so the additive one is selected for its
        // constants and the base one put back before the loop.
        glUseProgram(scene.add);
        const float tiling[4] = {1, 1, 0, 0};
        SetBenchVector(scene.add, "_MainTex_ST", tiling);
        glUniform1i(glGetUniformLocation(scene.add, "_MainTex"), 0);
        glUniform1i(glGetUniformLocation(scene.add, "_LightTextureB0"), 3);
        // The point light scene gives every cube material 0, so one colour set per frame is
        // enough.
        glUniform4fv(glGetUniformLocation(scene.add, "_Color"), 1, scene.materialColors[0]);
        addMvp = glGetUniformLocation(scene.add, "glstate_matrix_mvp");
        addWorld = glGetUniformLocation(scene.add, "_Object2World");
        addPos = glGetUniformLocation(scene.add, "_WorldSpaceLightPos0");
        addColor = glGetUniformLocation(scene.add, "_LightColor0");
        addMatrix = glGetUniformLocation(scene.add, "_LightMatrix0");
        glUseProgram(scene.base);
    }
    glEnableVertexAttribArray(0);
    glEnableVertexAttribArray(scene.baseNormal);
    glEnableVertexAttribArray(scene.baseUV);
    glEnableVertexAttribArray(scene.addNormal);
    glEnableVertexAttribArray(scene.addUV);
    const Matrix4x4f& view = camera.GetWorldToCameraMatrix();
    const Matrix4x4f& projection = camera.GetProjectionMatrix();
    // The renderers grouped by material, as a sorted queue draws them.
    const int materials = scene.activeKind == kFourMaterials ? kMaterials : 1;
    // With four materials, pass m draws cubes m, m + 4, m + 8 and so on. For 1,000 cubes that is
    // four groups of 250 and four colour changes instead of 1,000.
    for (int m = 0; m < materials; ++m)
    {
        glUniform4fv(baseColor, 1, scene.materialColors[m]);
        BindDirectMesh(scene.mesh, scene.baseNormal, scene.baseUV);
        for (size_t i = size_t(m); i < scene.worlds.size(); i += size_t(materials))
        {
            const Matrix4x4f& world = scene.worlds[i];
            Matrix4x4f worldView, mvp;
            MultiplyMatrices4x4(view, world, worldView);
            MultiplyMatrices4x4(projection, worldView, mvp);
            glUniformMatrix4fv(baseMvp, 1, GL_FALSE, mvp.GetPtr());
            glUniformMatrix4fv(baseWorld, 1, GL_FALSE, world.GetPtr());
            glDrawElements(GL_TRIANGLES, scene.mesh.indexCount, GL_UNSIGNED_SHORT, nullptr);
            if (!lit)
                continue;
            // Each light adds its share over the base, without writing depth.
            glUseProgram(scene.add);
            // The additive program may keep normals and texture coordinates at other locations, so
            // the mesh is bound again after the switch, and once more on the way back.
            BindDirectMesh(scene.mesh, scene.addNormal, scene.addUV);
            glEnable(GL_BLEND);
            glBlendFunc(GL_ONE, GL_ONE);
            glDepthMask(GL_FALSE);
            glUniformMatrix4fv(addMvp, 1, GL_FALSE, mvp.GetPtr());
            glUniformMatrix4fv(addWorld, 1, GL_FALSE, world.GetPtr());
            // With the base pass this makes nine draws per cube, or 450,000 in a frame of 50,000
            // cubes. Between lights three uniforms change; the matrices of the cube stay.
            for (const PointLight& light : scene.lights)
            {
                glUniform4fv(addPos, 1, light.position);
                glUniform4fv(addColor, 1, light.color);
                glUniformMatrix4fv(addMatrix, 1, GL_FALSE, light.lightMatrix.GetPtr());
                glDrawElements(GL_TRIANGLES, scene.mesh.indexCount, GL_UNSIGNED_SHORT, nullptr);
            }
            // The next cube's base pass must replace colour and write depth, so blending, depth
            // mask, program and mesh binding all return to the base setup.
            glDisable(GL_BLEND);
            glDepthMask(GL_TRUE);
            glUseProgram(scene.base);
            BindDirectMesh(scene.mesh, scene.baseNormal, scene.baseUV);
        }
    }
    // GL may queue draws and return early; waiting here puts their rendering inside the timed
    // frame.
    glFinish();
}


FrameAllocationReport s_EngineAllocations("the engine's frame of 10,000 cubes with one material");
FrameAllocationReport s_ShadowedAllocations("the engine's frame of 10,000 cubes with the sun's shadows and depth");
// The report titles above and the row names printed in main say 10,000 in words, so a change here
// must reach them too.
const int kCountedRenderers = 10000;

void BM_EngineCubes(benchmark::State& state, SceneKind kind)
{
    const int count = static_cast<int>(state.range(0));
    UseScene(*s_Scene, kind, count);
    // Direct frames change GL state without telling the device, whose record of it may be out of
    // date by now.
    s_Scene->device->InvalidateState();
    // Warm: the kept lists have grown to the scene.
    DrawEngineFrame(*s_Scene);
    DrawEngineFrame(*s_Scene);
    // Stays null for the sizes and kinds that are not reported, and then neither Begin nor End
    // runs.
    FrameAllocationReport* counted = nullptr;
    if (count == kCountedRenderers)
        counted = kind == kOneMaterial ? &s_EngineAllocations : kind == kShadowsAndDepth ? &s_ShadowedAllocations : nullptr;
    // Begins after the two warming frames, so the growth of lists is not charged to the steady
    // frame.
    if (counted != nullptr)
        counted->Begin();
    for (auto _ : state)
        DrawEngineFrame(*s_Scene);
    // One iteration is one frame, so the iteration count is the divisor for the figures per frame.
    if (counted != nullptr)
        counted->End(state, static_cast<long>(state.iterations()));
    state.SetItemsProcessed(state.iterations() * count);
}

void BM_DirectCubes(benchmark::State& state, SceneKind kind)
{
    const int count = static_cast<int>(state.range(0));
    // Count and kind alone are not enough: after BM_EngineCubes has set up the same scene they
    // match while the list of matrices is still empty. The engine frame is drawn first because
    // GatherDirectValues reads its results.
    if (s_Scene->activeCount != count || s_Scene->activeKind != kind || s_Scene->worlds.size() != size_t(count))
    {
        UseScene(*s_Scene, kind, count);
        DrawEngineFrame(*s_Scene);
        GatherDirectValues(*s_Scene);
    }
    for (auto _ : state)
        DrawDirectFrame(*s_Scene);
    state.SetItemsProcessed(state.iterations() * count);
}

void Sizes(benchmark::internal::Benchmark* b)
{
    // The argument name becomes part of the benchmark's name, as in "cubes:1000", which the growth
    // rows in main look for. The last size is kMostRenderers.
    b->ArgName("cubes")->Arg(1000)->Arg(10000)->Arg(50000)->Unit(benchmark::kMillisecond);
}

void ShadowSizes(benchmark::internal::Benchmark* b)
{
    b->ArgName("cubes")->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
}

// Both sides draw the same picture of the kind at 1,000 cubes, and the cubes show.
bool SidesAgree(Scene& scene, SceneKind kind)
{
    // The values are gathered after a first engine frame, and a second one is drawn to be
    // compared. It is read back before the direct frame is drawn.
    UseScene(scene, kind, 1000);
    // The direct side's calls pass the device by.
    scene.device->InvalidateState();
    DrawEngineFrame(scene);
    GatherDirectValues(scene);
    DrawEngineFrame(scene);
    const FramePixels engine = ReadBenchFrame(kTargetSize);
    DrawDirectFrame(scene);
    const FramePixels direct = ReadBenchFrame(kTargetSize);
    const size_t apart = CountPixelsBeyond(engine, direct, kPixelTolerance);
    // Takes pixel (0, 0) as background and counts what differs from it: with 64,000 pixels near
    // that colour, 65,536 - 64,000 = 1,536 show cubes.
    const size_t lit = kTargetSize * kTargetSize - CountPixelsNear(engine, engine.At(0, 0), kPixelTolerance);
    printf("scene %d: %zu pixels apart, %zu pixels off the background\n", int(kind), apart, lit);
    // The second test keeps two blank pictures, which would agree perfectly, from passing.
    return double(apart) <= kMostPixelsApart * kTargetSize * kTargetSize && lit > 1000;
}

int FrameObjects(Scene& scene, SceneKind kind)
{
    UseScene(scene, kind, 1000);
    DrawEngineFrame(scene);
    // A copy, since the next frame changes the counters; `after` can be a reference because
    // nothing is drawn past it. The difference leaves the work of one frame.
    const GfxDeviceStats::DrawStats before = scene.device->GetFrameStats().GetDrawStats();
    DrawEngineFrame(scene);
    const GfxDeviceStats::DrawStats& after = scene.device->GetFrameStats().GetDrawStats();
    // A batch counts as one call however many objects it holds, so batches are taken out and their
    // objects put in. For 12 calls, 2 of them batches with 100 objects together, the result is 12
    // - 2 + 100 = 110.
    return (after.calls - before.calls) - (after.dynamicBatches - before.dynamicBatches) +
           (after.dynamicBatchedObjects - before.dynamicBatchedObjects);
}

// The shadow and depth scene draws its cubes into the sun's map and the
// depth texture besides the frame.
bool ShadowsAndDepthDrawMore(Scene& scene)
{
    const int plain = FrameObjects(scene, kOneMaterial);
    const int shadowed = FrameObjects(scene, kShadowsAndDepth);
    printf("one material: %d objects drawn; shadows and depth: %d\n", plain, shadowed);
    // If a plain frame draws 1,000 objects, the shadowed one must reach 2,000, so the scene cannot
    // be timed with its extra passes silently missing.
    return shadowed >= 2 * plain;
}
}

using namespace many_renderers_bench;
// The capture names are repeated as text in main's ratio and growth rows and must stay the same in
// both places.
BENCHMARK_CAPTURE(BM_EngineCubes, OneMaterial, kOneMaterial)->Apply(Sizes);
BENCHMARK_CAPTURE(BM_DirectCubes, OneMaterial, kOneMaterial)->Apply(Sizes);
BENCHMARK_CAPTURE(BM_EngineCubes, FourMaterials, kFourMaterials)->Apply(Sizes);
BENCHMARK_CAPTURE(BM_DirectCubes, FourMaterials, kFourMaterials)->Apply(Sizes);
BENCHMARK_CAPTURE(BM_EngineCubes, EightPointLights, kEightPointLights)->Apply(Sizes);
BENCHMARK_CAPTURE(BM_DirectCubes, EightPointLights, kEightPointLights)->Apply(Sizes);
BENCHMARK_CAPTURE(BM_EngineCubes, ShadowsAndDepth, kShadowsAndDepth)->Apply(ShadowSizes);

int main(int argc, char** argv)
{
    BenchPlayerFolder folder;
    s_Scene = new Scene();
    const bool launched = LaunchBoardPlayer("/tmp/orvix_bench_renderersXXXXXX", kTargetSize, folder);
    // MakeScene looks up objects of the loaded board, so it runs only once the launch has
    // succeeded.
    if (!launched || !MakeScene(*s_Scene))
    {
        fprintf(stderr, "the board could not be built, loaded or filled with cubes\n");
        return 1;
    }
    s_Scene->device = &GetGLESDevice();
    DrawEngineFrame(*s_Scene);
    if (!MakeDirectSide(*s_Scene))
    {
        fprintf(stderr, "the direct side could not be made\n");
        return 1;
    }
    // Checked before any timing, since a ratio between two different pictures would mean nothing.
    // The shadow scene has no direct side and gets its own check below.
    for (SceneKind kind : {kOneMaterial, kFourMaterials, kEightPointLights})
        if (!SidesAgree(*s_Scene, kind))
        {
            fprintf(stderr, "the two sides drew different pictures of scene %d\n", int(kind));
            return 1;
        }
    if (!ShadowsAndDepthDrawMore(*s_Scene))
    {
        fprintf(stderr, "the shadow and depth scene drew no more than the frame\n");
        return 1;
    }

    benchmark::Initialize(&argc, argv);
    // Each row pairs a benchmark with the one it is measured against; the shadow row sets one
    // engine scene against another.
    BenchRatioReporter reporter({{"BM_EngineCubes/OneMaterial", "BM_DirectCubes/OneMaterial", 1.2},
                                 {"BM_EngineCubes/FourMaterials", "BM_DirectCubes/FourMaterials", 1.2},
                                 {"BM_EngineCubes/EightPointLights", "BM_DirectCubes/EightPointLights", 1.2},
                                 {"BM_EngineCubes/ShadowsAndDepth", "BM_EngineCubes/OneMaterial", 0.0}});
    std::vector<BenchRatioReporter::Growth> growth;
    for (const char* kind : {"OneMaterial", "FourMaterials", "EightPointLights"})
    {
        // Compares cost per cube, not per frame: 2 ms for 1,000 cubes is 2 µs each, 120 ms for
        // 50,000 is 2.4 µs each, and the growth is 1.2.
        growth.push_back({std::string("BM_EngineCubes/") + kind, "cubes:1000", "cubes:50000", 1000, 50000, 1.3});
        growth.push_back({std::string("BM_DirectCubes/") + kind, "cubes:1000", "cubes:50000", 1000, 50000, 0.0});
    }
    reporter.AddGrowth(growth);
    // The benchmarks run here, so the ratios and allocation reports printed below have nothing to
    // show before it.
    PeerTable::RunRounds(reporter);
    reporter.PrintRatios();
    s_EngineAllocations.Print();
    s_EngineAllocations.PrintTableRow("BM_EngineCubes/OneMaterial/cubes:10000 heap allocs per frame");
    s_ShadowedAllocations.Print();
    s_ShadowedAllocations.PrintTableRow("BM_EngineCubes/ShadowsAndDepth/cubes:10000 heap allocs per frame");
    benchmark::Shutdown();
    return 0;
}
