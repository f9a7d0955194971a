/*
 * Draws the sky as a mesh centred on the camera and sets up the light it is shaded with.
 * RenderCameraSkybox and ClearWithSkybox find the camera's material and pass it to RenderSkybox,
 * which sets the matrices and lighting and then draws a cube or a sphere; RenderSkyboxView does
 * the same with matrices its caller has already set. Both mesh paths end in DrawPass. The shared
 * state is the device's: RenderSkybox puts the world and projection matrices back, but the light
 * values from SetupSkyboxLighting stay set. SkyCaptureScope gives wider protection to code that
 * draws the sky into its own texture.
 */
#include "Runtime/SceneRendering/Sky/SkyboxRendering.h"

#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CameraUtil.h"
#include "Runtime/Camera/RenderLoop.h"
#include "Runtime/Core/Managers/ColorSpace.h"
#include "Runtime/Core/Math/Vector4.h"
#include "Runtime/Core/Services/ShaderServices.h"
#include "Runtime/GfxDevice/Shaders/BuiltinShaderParams.h"
#include "Runtime/GfxDevice/Device/GfxDevice.h"
#include "Runtime/GfxDevice/Device/GfxDeviceSetup.h"
#include "Runtime/Lighting/Light.h"
#include "Runtime/Scene/Transform/Transform.h"
#include "Runtime/Scene/GameObject/GameObject.h"
#include "Runtime/SceneRendering/Probes/ReflectionProbeManager.h"
#include "Runtime/SceneRendering/Settings/RenderSettings.h"
#include "Runtime/SceneRendering/Sky/Skybox.h"
#include "Runtime/SceneRendering/Sky/SkyboxMeshes.h"
#include "Runtime/Shaders/Glintor/Pass.h"
#include "Runtime/Shaders/Glintor/RuntimeShader.h"
#include "Runtime/Shaders/Glintor/SubShader.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Textures/RenderTextures/RenderTexture.h"
#include "Runtime/Textures/RenderTextures/TempRenderTextureManager.h"

namespace
{
// A material of exactly this many passes draws the cube, one face a pass.
const int kSixSidedPassCount = 6;
const char* const kAmbientProbeVectors[] = {"orvix_SHAr", "orvix_SHAg", "orvix_SHAb", "orvix_SHBr",
                                            "orvix_SHBg", "orvix_SHBb", "orvix_SHC"};

void SetBuiltinVector(GfxDevice& device, const char* name, const Vector4f& value)
{
    // The index is only meaningful when the lookup succeeds; a name that is not a built-in vector
    // is ignored without a message.
    int index = -1;
    if (LookupBuiltinVector(name, index))
        device.GetBuiltinParamValues().SetVector(index, value);
}

// Position, colour and first texture coordinate (2 or 3 floats), interleaved.
VertexDeclaration* SkyDeclaration(GfxDevice& device, int texCoordDimension)
{
    // The offsets must match both vertex structs: 12 bytes of position, 4 of colour, then the
    // coordinate at 16. Two floats end at 24 bytes and three at 28, which are the strides the
    // callers pass.
    ChannelLayout layout = ChannelLayout();
    layout.channels[kShaderChannelVertex] = ChannelInfo{0, 0, kChannelFormatFloat, 3};
    layout.channels[kShaderChannelColor] = ChannelInfo{0, 12, kChannelFormatByte, 4};
    layout.channels[kShaderChannelTexCoord0] = ChannelInfo{0, 16, kChannelFormatFloat, static_cast<uint8_t>(texCoordDimension)};
    return device.GetVertexDeclaration(layout);
}

// Sets the pass and draws the vertices when the pass is usable.
void DrawPass(GfxDevice& device, Object& material, int pass, VertexBuffer* buffer, uint32_t stride, int firstVertex,
              int vertexCount, int texCoordDimension)
{
    ShaderServices& shaders = GetShaderServices();
    // The pass has to be set first because it yields the bindings the draw needs. It is also set
    // before the buffer is checked, so a missing buffer still leaves the pass applied.
    const VertexInputBindings* bindings = shaders.SetMaterialPass(material, pass, shaders.GetGlobalProperties());
    if (bindings == nullptr || buffer == nullptr)
        return;
    const VertexStreamSource stream = {buffer, stride};
    // No index buffer is used: the range is given by the first vertex and the vertex count alone.
    const DrawBuffersRange range = {kPrimitiveTriangles, 0, 0, 0, static_cast<uint32_t>(firstVertex),
                                    static_cast<uint32_t>(vertexCount)};
    device.DrawBuffers(nullptr, &stream, 1, &range, 1, SkyDeclaration(device, texCoordDimension), *bindings);
}

// The subshader the material draws with; null without a shader.
const Glintor::SubShader* ChosenSubShader(Object& material)
{
    const Orvix::Material* m = ObjectCast<Orvix::Material>(&material);
    const Glintor::RuntimeShader* shader = m != nullptr ? m->GetRuntimeShader() : nullptr;
    // An object that is not an Orvix::Material gets index -1 here, so it falls into the null
    // return below along with a missing shader or an index past the end.
    const int index = m != nullptr ? m->GetActiveSubShaderIndex() : -1;
    if (shader == nullptr || index < 0 || index >= shader->GetSubShaderCount())
        return nullptr;
    return &shader->GetSubShader(index);
}

// Passes after the drawable ones (an unsupported shadow pass kept in the
// list) carry the skip mark: the sky never sets them.
bool IsSkippedPass(const Glintor::SubShader& sub, int pass)
{
    // The pass list can be longer than m_PassCount: with a count of 2 and three listed passes,
    // pass 2 is skipped.
    return pass >= sub.m_PassCount;
}

// A six-pass material draws the cube, a face a pass, unless its shader's
// passes receive shadows (bit 0 of the parsed flags): then the sphere.
bool DrawsSkyboxCube(Object& material)
{
    if (GetShaderServices().GetMaterialPassCount(material) != kSixSidedPassCount)
        return false;
    const Orvix::Material* m = ObjectCast<Orvix::Material>(&material);
    const Glintor::RuntimeShader* shader = m != nullptr ? m->GetRuntimeShader() : nullptr;
    // Without a runtime shader there are no flags to read, so the pass count alone decides and the
    // cube is chosen.
    return shader == nullptr || (shader->GetParsedFlags() & Glintor::kParsedShaderReceivesShadows) == 0;
}

// The face number serves as both pass index and position in the vertex buffer: face 4 sets pass 4
// and draws vertices 24 to 29. A material without a subshader cannot have skipped passes, so it
// goes straight to DrawPass.
void DrawSkyboxCubeFace(GfxDevice& device, Object& material, int face)
{
    const Glintor::SubShader* sub = ChosenSubShader(material);
    if (sub != nullptr && IsSkippedPass(*sub, face))
        return;
    DrawPass(device, material, face, GetSkyboxCubeVertexBuffer(), sizeof(SkyboxCubeVertex),
             face * kSkyboxCubeVerticesPerFace, kSkyboxCubeVerticesPerFace, 2);
}

// Every pass that draws (a normal or a use pass; a grab pass would copy
// the target instead) and carries no skip mark, each over the whole sphere.
// A material the shader system holds no parsed form for has only the pass
// count its services give.
void DrawSkyboxSphere(GfxDevice& device, Object& material)
{
    // The loop covers the full pass list rather than m_PassCount, so the skip test below has to
    // drop the tail.
    const Glintor::SubShader* sub = ChosenSubShader(material);
    const int passes =
        sub != nullptr ? static_cast<int>(sub->m_Passes.size()) : GetShaderServices().GetMaterialPassCount(material);
    // The count is known once the buffer is made.
    VertexBuffer* sphere = GetSkyboxSphereVertexBuffer();
    for (int pass = 0; pass < passes; ++pass)
    {
        // Without a parsed subshader each pass counts as a normal one and is drawn.
        const int kind = sub != nullptr ? sub->m_Passes[pass]->m_Kind : static_cast<int>(Glintor::kParserPassNormal);
        if ((kind != Glintor::kParserPassNormal && kind != Glintor::kParserPassUse) ||
            (sub != nullptr && IsSkippedPass(*sub, pass)))
            continue;
        DrawPass(device, material, pass, sphere, sizeof(SkyboxSphereVertex), 0, GetSkyboxSphereVertexCount(), 3);
    }
}
}

Object* GetCameraSkyboxMaterial(const Camera& camera)
{
    // An enabled Skybox decides even without a material: no fallback then.
    const Orvix::GameObject* go = camera.GetGameObjectPtr();
    const Skybox* own = go != nullptr ? ObjectCast<Skybox>(go->QueryComponentByType(ClassID_Skybox)) : nullptr;
    // A disabled component is treated like an absent one and falls through to the render settings.
    if (own != nullptr && own->GetEnabled())
        return own->GetMaterial();
    RenderSettings* settings = GetRenderSettingsPtr();
    return settings != nullptr ? settings->GetSkyboxMaterial() : nullptr;
}

bool CameraDrawsSkybox(const Camera& camera)
{
    return camera.GetClearFlags() == kCameraClearSkybox && GetCameraSkyboxMaterial(camera) != nullptr;
}

// Records the state before the caller changes anything, so the scope must be created before the
// texture is made active. m_BeganFrame is taken before BeginFrame; read afterwards, it would not
// tell who opened the frame.
SkyCaptureScope::SkyCaptureScope(GfxDevice& device)
    : m_Device(device), m_BeganFrame(!device.IsInsideFrame()), m_Viewport(device.GetViewport()),
      m_Active(RenderTexture::GetActive())
{
    if (m_BeganFrame)
        m_Device.BeginFrame();
    m_Device.GetWorldMatrix(m_World);
    m_Device.GetViewMatrix(m_View);
    m_Device.GetProjectionMatrix(m_Projection);
    m_SRGBWrite = m_Device.GetSRGBWrite();
}

SkyCaptureScope::~SkyCaptureScope()
{
    // The active target is put back only if SetTarget was called; code that switches targets
    // without it must restore them itself. The old target becomes active before the release, so
    // the pool does not get back a texture that is still being drawn to.
    if (m_Target != nullptr)
    {
        RenderTexture::SetActive(m_Active, 0, -1, 0);
        GetTempRenderTextureManager()->Release(m_Target);
    }
    // Set after the target, so that a viewport change caused by switching targets does not outlast
    // the scope.
    m_Device.SetViewport(m_Viewport);
    m_Device.SetWorldMatrix(m_World);
    m_Device.SetViewMatrix(m_View);
    m_Device.SetProjectionMatrix(m_Projection);
    m_Device.SetSRGBWrite(m_SRGBWrite);
    // Comes last, since the restoring calls above belong inside the frame, and only closes a frame
    // the constructor opened.
    if (m_BeganFrame)
        m_Device.EndFrame();
}

void SetupSkyboxLighting()
{
    if (!IsGfxDevicePresent())
        return;
    GfxDevice& device = GetGfxDevice();
    // Without a sun these defaults are used: a direction along negative Z and a black light.
    Vector3f direction(0.0f, 0.0f, -1.0f);
    ColorRGBAf color(0.0f, 0.0f, 0.0f, 0.0f);
    RenderSettings* settings = GetRenderSettingsPtr();
    if (Light* sun = settings != nullptr ? settings->GetSun() : nullptr)
    {
        if (const Transform* transform = sun->GetTransformPtr())
            direction = transform->TransformDirection(Vector3f(0.0f, 0.0f, -1.0f));
        // A probe's faces show the sky without the sun's light.
        if (!IsRenderingReflectionProbe())
            color = sun->GetFinalColor();
    }
    // A w of 0 marks the vector as a direction. It is the sun's local negative Z axis turned into
    // world space, and so points back against the sun's forward axis.
    SetBuiltinVector(device, "_WorldSpaceLightPos0", Vector4f(direction.x, direction.y, direction.z, 0.0f));
    SetBuiltinVector(device, "_LightColor0", Vector4f(color.r, color.g, color.b, color.a));
    for (const char* name : kAmbientProbeVectors)
        SetBuiltinVector(device, name, Vector4f(0.0f, 0.0f, 0.0f, 0.0f));
    device.DisableLights(0);
}

void RenderSkybox(Object* material, const Camera& camera)
{
    if (material == nullptr || !IsGfxDevicePresent())
        return;
    GfxDevice& device = GetGfxDevice();
    // Only these two matrices are saved because only these two are changed; the view matrix is
    // used as the caller left it.
    Matrix4x4f savedWorld, savedProjection;
    device.GetWorldMatrix(savedWorld);
    device.GetProjectionMatrix(savedProjection);

    // In stereo each eye keeps its own projection, so the sky must fit inside the far plane.
    const bool stereo = camera.GetStereoEnabled();
    Matrix4x4f world;
    world.SetScale(Vector3f(1.0f, 1.0f, 1.0f) * GetSkyboxScale(camera.GetFar(), stereo));
    const Vector3f position = camera.GetPosition();
    // Elements 12 to 14 hold the translation. Moving the mesh with the camera keeps the camera at
    // its centre, so walking through the scene never brings the sky nearer.
    world[12] = position.x;
    world[13] = position.y;
    world[14] = position.z;
    device.SetWorldMatrix(world);
    if (!stereo)
    {
        Matrix4x4f projection;
        if (camera.GetOrthographic())
            projection.SetIdentity();
        else
            camera.CalculateProjectionWithNear(GetSkyboxNearPlane(camera.GetNear()), projection);
        // Takes the camera's own near distance, not the shortened one used for the projection
        // above.
        MakeSkyboxProjectionInfinite(projection, camera.GetNear());
        device.SetProjectionMatrix(projection);
    }
    SetupSkyboxLighting();

    if (DrawsSkyboxCube(*material))
    {
        for (int face = 0; face < kSkyboxCubeFaceCount; ++face)
            DrawSkyboxCubeFace(device, *material, face);
    }
    else
        DrawSkyboxSphere(device, *material);
    device.SetWorldMatrix(savedWorld);
    device.SetProjectionMatrix(savedProjection);
}

void RenderSkyboxView(Object* material, int sixSidedPass)
{
    if (material == nullptr || !IsGfxDevicePresent())
        return;
    GfxDevice& device = GetGfxDevice();
    SetupSkyboxLighting();
    // Must follow SetupSkyboxLighting, which may just have written the sun's colour; the direction
    // it set is kept.
    SetBuiltinVector(device, "_LightColor0", Vector4f(0.0f, 0.0f, 0.0f, 0.0f));
    if (DrawsSkyboxCube(*material))
    {
        // For a cube material a pass outside 0 to 5, such as -1, draws nothing. The sphere path
        // ignores the argument.
        if (sixSidedPass >= 0 && sixSidedPass < kSkyboxCubeFaceCount)
            DrawSkyboxCubeFace(device, *material, sixSidedPass);
        return;
    }
    DrawSkyboxSphere(device, *material);
}

void RenderCameraSkybox(const Camera& camera)
{
    // This test also guards the command buffers: a camera that draws no sky runs neither the ones
    // before it nor the ones after it.
    if (!CameraDrawsSkybox(camera) || !IsGfxDevicePresent())
        return;
    GfxDevice& device = GetGfxDevice();
    ExecuteCameraCommandBuffers(camera, kCommandPointBeforeSkybox);
    const bool linear = GetActiveColorSpace() == kLinearColorSpace;
    // Switched on after the first command buffers and off before the last, so sRGB writes cover
    // the sky alone. In linear space they are off when this returns.
    if (linear)
        device.SetSRGBWrite(true);
    RenderSkybox(GetCameraSkyboxMaterial(camera), camera);
    if (linear)
        device.SetSRGBWrite(false);
    ExecuteCameraCommandBuffers(camera, kCommandPointAfterSkybox);
}

// Does not look at the camera's clear flags, so a camera that clears to a colour also gets a sky
// here if a material is found. The projection and view set here remain on the device afterwards.
void ClearWithSkybox(bool clearDepth, const Camera* camera)
{
    if (camera == nullptr || !IsGfxDevicePresent())
        return;
    Object* material = GetCameraSkyboxMaterial(*camera);
    if (material == nullptr)
        return;
    GfxDevice& device = GetGfxDevice();
    Matrix4x4f projection;
    camera->CalculateProjectionWithNear(camera->GetNear(), projection);
    // Has to be set before RenderSkybox, which saves the current projection for restoring and, in
    // stereo, draws with it.
    device.SetProjectionMatrix(projection);
    device.SetViewMatrix(camera->GetWorldToCameraMatrix());
    SetCameraClipPlanes(device);
    if (clearDepth)
    {
        // The colour is only there to fill the argument: the flags select depth and stencil,
        // cleared to 1 and 0.
        const float black[4] = {0.0f, 0.0f, 0.0f, 0.0f};
        device.Clear(kGfxClearDepthStencil, black, 1.0f, 0);
    }
    RenderSkybox(material, *camera);
}
