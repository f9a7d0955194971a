/*
 * Draws each tree prototype into its own strip of a shared texture, using a disabled orthographic
 * camera that is set up by hand. The constructor lays out the strips and makes two textures of
 * equal size, one with mips, and the view state picks the one in use. An update first asks the
 * view state whether to draw, then turns the camera to the viewer's pitch and yaw, clears the
 * whole texture and draws the strips one after another. The current camera, render target and main
 * light are global device state, so they are replaced for the drawing and put back afterwards.
 */
#include "Runtime/Terrain/TreeImposterRenderer.h"

#include <algorithm>

#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CameraManager.h"
#include "Runtime/Core/Math/Quaternion.h"
#include "Runtime/GfxDevice/Shaders/BuiltinShaderParams.h"
#include "Runtime/GfxDevice/Batching/DrawUtil.h"
#include "Runtime/GfxDevice/Device/GfxDevice.h"
#include "Runtime/GfxDevice/Device/GfxDeviceSetup.h"
#include "Runtime/Lighting/Light.h"
#include "Runtime/Meshes/Mesh/Mesh.h"
#include "Runtime/Scene/GameObject/GameObject.h"
#include "Runtime/Scene/Lifecycle/DestroyObject.h"
#include "Runtime/Scene/GameObject/GameObjectCreation.h"
#include "Runtime/Scene/Transform/Transform.h"
#include "Runtime/SceneRendering/Settings/RenderSettings.h"
#include "Runtime/Shaders/Glintor/PropertySheet.h"
#include "Runtime/Shaders/Glintor/Pass.h"
#include "Runtime/Shaders/Glintor/RuntimeShader.h"
#include "Runtime/Shaders/Glintor/SubShader.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Terrain/TerrainMaterialSet.h"
#include "Runtime/Terrain/TreeDatabase.h"
#include "Runtime/Textures/RenderTextures/RenderTexture.h"

namespace
{
const float kRadiansToDegrees = 57.29578f;

RenderTexture* MakeImposterTexture(int width, bool mipmapped)
{
    RenderTexture* texture = static_cast<RenderTexture*>(
        Object::CreateByClassID(ClassID_RenderTexture, 0, kMemBaseObject, kCreateObjectDefault));
    if (texture == nullptr)
        return nullptr;
    texture->SetHideFlags(kTerrainGeneratedHideFlags);
    texture->SetName("Tree Imposter Texture");
    texture->SetCreatedFromScript(true);
    texture->SetWidth(width);
    texture->SetHeight(kTreeImposterHeight);
    texture->SetColorFormat(0);
    texture->SetDepthFormat(1);
    texture->SetMipMap(mipmapped);
    texture->SetGenerateMips(mipmapped);
    // A negative bias picks a sharper mip level than the distance alone would.
    texture->SetMipMapBias(-1.0f);
    texture->SetSRGBReadWrite(false);
    texture->OnCreatedOrLoaded(kAwakeInstantiated);
    return texture;
}

// The passes a picture is drawn with: those of the base light and those
// that light nothing, as far as the quality level allows them. The other
// light modes would not draw a picture: a billboard material whose prefab
// shader has no billboard form keeps that shader, whose shadow-caster,
// meta, pre-pass and added-light passes would overwrite the picture with
// depth, lightmap-space or normal output.
bool DrawsPass(const Glintor::Pass& pass, int index, const Orvix::Material& material)
{
    if (pass.m_State.m_LightMode != Glintor::kLightModeForwardBase && pass.m_State.m_LightMode != Glintor::kLightModeAlways)
        return false;
    return material.IsPassAllowedByQuality(index);
}

// The device's main light while the pictures are drawn; restored after.
class ImposterLight
{
public:
    // Saves the two light values before overwriting them, so the destructor can put them back
    // however the scope is left.
    explicit ImposterLight(const Light* sun) : m_Values(GetGfxDevice().GetBuiltinParamValues())
    {
        m_Position = m_Values.GetVector(kShaderVecWorldSpaceLightPos0);
        m_Color = m_Values.GetVector(kShaderVecLightColor0Main);
        // Without a sun the pictures get a black light from straight above, which leaves them the
        // ambient light pushed before.
        Vector4f direction(0, 1, 0, 0), color(0, 0, 0, 0);
        if (sun != nullptr)
        {
            const Vector3f forward = sun->GetGameObject().GetTransform().GetRotation() * Vector3f(0, 0, 1);
            // The shader value points towards the light, hence the negated forward axis; w = 0
            // marks a direction rather than a position.
            direction = Vector4f(-forward.x, -forward.y, -forward.z, 0.0f);
            const ColorRGBAf& c = sun->GetFinalColor();
            color = Vector4f(c.r, c.g, c.b, c.a);
        }
        m_Values.SetVector(kShaderVecWorldSpaceLightPos0, direction);
        m_Values.SetVector(kShaderVecLightColor0Main, color);
    }
    ~ImposterLight()
    {
        m_Values.SetVector(kShaderVecWorldSpaceLightPos0, m_Position);
        m_Values.SetVector(kShaderVecLightColor0Main, m_Color);
    }

private:
    BuiltinShaderParamValues& m_Values;
    Vector4f m_Position, m_Color;
};
} // namespace

// Keeps a reference to the database, which must outlive this object. The strips are laid out once,
// here, in the order of its render data, so strip i belongs to prototype i; a changed prototype
// list needs a new renderer.
TreeImposterRenderer::TreeImposterRenderer(const TreeDatabase& database) : m_Database(database)
{
    // The view state leaves these two without a value, and GetBillboardFade may read the pitch
    // before the first drawing. A pitch of 0 gives the fade pair 0 and 0.1.
    m_View.lastPitch = m_View.lastYaw = 0.0f;
    if (!RenderTexture::IsEnabled())
        return;
    m_Supported = true;
    std::vector<float> aspects;
    for (const TreePrototypeRenderData& prototype : database.GetRenderData())
        aspects.push_back(prototype.treeAspectRatio);
    m_Width = LayoutTreeImposters(aspects, m_Areas);
    // The width is 0 when there are no prototypes; nothing has been created yet at this point.
    if (m_Width == 0)
    {
        m_Supported = false;
        return;
    }
    m_Texture = MakeImposterTexture(m_Width, false);
    m_MipmappedTexture = MakeImposterTexture(m_Width, true);
    // Made while cameras are drawing: it stays out of the camera list (an
    // inactive object) and draws only what is submitted here, never on its own.
    m_CameraObject =
        CreateGameObjectWithComponents("Imposter Camera", false, kTerrainGeneratedHideFlags, "Transform", "Camera", nullptr);
    m_Camera = m_CameraObject != nullptr ? static_cast<Camera*>(m_CameraObject->QueryComponentExactClassID(ClassID_Camera))
                                         : nullptr;
    // Whatever was made before the failure stays in its member and is freed by the destructor,
    // which tests each pointer.
    if (m_Texture == nullptr || m_MipmappedTexture == nullptr || m_Camera == nullptr)
    {
        m_Supported = false;
        return;
    }
    m_Camera->SetEnabled(false);
    // Matches the view state, which starts with the mip-mapped texture in use.
    m_Camera->SetTargetTexture(m_MipmappedTexture);
    m_Camera->SetClearFlags(kCameraClearSolidColor);
    m_Camera->SetBackgroundColor(ColorRGBAf(0.2f, 0.2f, 0.2f, 0.0f));
    m_Camera->SetOrthographic(true);
    // An empty mask keeps scene objects out of the pictures; the trees are submitted directly by
    // DrawPrototype.
    m_Camera->SetCullingMask(0);
}

// The camera goes first, as it still has one of the two textures as its target.
TreeImposterRenderer::~TreeImposterRenderer()
{
    if (m_CameraObject != nullptr)
        DestroyGameObjectHierarchy(*m_CameraObject);
    if (m_Texture != nullptr)
        DestroySingleObject(m_Texture);
    if (m_MipmappedTexture != nullptr)
        DestroySingleObject(m_MipmappedTexture);
}

// Returning false covers three cases: no support, a view that has not turned, and a drawing into
// the same texture as before. The result therefore tells whether to bind another texture, not
// whether the pictures were drawn.
bool TreeImposterRenderer::UpdateImposters(Camera& camera, const Light* sun)
{
    if (!m_Supported)
        return false;
    GfxDevice& device = GetGfxDevice();
    if (!device.IsInsideFrame())
        device.BeginFrame();
    Vector3f euler;
    QuaternionToEuler(camera.GetGameObject().GetTransform().GetRotation(), euler);
    const float pitch = euler.x, yaw = euler.y;
    bool draw = true;
    // The created state is that of the texture in use before the call. Update may switch textures,
    // which is why GetTexture is asked again below for the target.
    const bool changed = m_View.Update(pitch, yaw, GetTexture()->IsCreated(), draw);
    if (!draw)
        return false;
    m_Camera->SetTargetTexture(GetTexture());

    Transform& transform = m_CameraObject->GetTransform();
    // Roll is dropped, so the trees stand upright in their strips even when the viewing camera is
    // tilted sideways.
    transform.SetRotation(EulerToQuaternion(Vector3f(pitch, yaw, 0.0f)));
    // Read once the rotation is set. All strips share that rotation, while DrawPrototype moves the
    // position for each one.
    m_ImposterMatrix = m_Camera->GetCameraToWorldMatrix();

    CameraManager* cameras = GetCameraManagerPtr();
    Camera* previous = cameras != nullptr ? cameras->GetCurrentCamera() : nullptr;
    RenderTexture* previousTarget = RenderTexture::GetActive();
    // The previous drawing left the camera on its last strip with clearing turned off. Both are
    // reset here so that the single clear below covers the whole texture.
    m_Camera->SetViewportRect(Rectf(0, 0, 1, 1));
    m_Camera->SetClearFlags(kCameraClearSolidColor);
    if (cameras != nullptr)
        cameras->SetCurrentCamera(m_Camera);
    Glintor::PropertySheet* context = &Glintor::GetGlobalShaderState().m_Sheet;
    m_Camera->SetupRender(context, kRenderFlagSetRenderTarget);
    m_Camera->Clear(false);
    if (RenderSettings* settings = GetRenderSettingsPtr())
        settings->PushAmbientToDevice();
    {
        // The inner scope ends the light's life before the previous camera is set up again, so
        // that camera finds the earlier light values.
        ImposterLight light(sun);
        for (size_t i = 0; i < m_Areas.size(); ++i)
            DrawPrototype(i);
    }
    ++m_DrawCount;

    if (cameras != nullptr)
        cameras->SetCurrentCamera(previous);
    // Setting up the previous camera also binds its target; only without one is the earlier render
    // target bound directly.
    if (previous != nullptr)
        previous->SetupRender(context, kRenderFlagStandalone | kRenderFlagSetRenderTarget);
    else
        RenderTexture::SetActive(previousTarget, 0, -1, 0);
    return changed;
}

// A prototype without billboard materials or a mesh returns early and its strip keeps the clear
// colour. The index is checked because the strips were counted at construction while the render
// data is read live.
void TreeImposterRenderer::DrawPrototype(size_t index)
{
    const std::vector<TreePrototypeRenderData>& prototypes = m_Database.GetRenderData();
    if (index >= prototypes.size())
        return;
    const TreePrototypeRenderData& prototype = prototypes[index];
    Mesh* mesh = prototype.mesh;
    if (prototype.billboardMaterials.empty() || mesh == nullptr)
        return;
    const float H = prototype.treeHeight, W = prototype.treeWidth;
    Transform& transform = m_CameraObject->GetTransform();
    transform.SetPosition(Vector3f(0.0f, prototype.treeTop - H * 0.5f, 0.0f));
    // Starts at the middle of the tree's height and backs off along the view direction. With a
    // height of 10, a width of 6 and a top of 10, the camera aims at y = 5 from 32 units away,
    // clear of the tree at any angle.
    transform.SetPosition(transform.GetPosition() - transform.TransformDirection(Vector3f(0, 0, 1)) * (2.0f * (H + W)));
    // Clearing here would wipe the strips already drawn.
    m_Camera->SetClearFlags(kCameraClearNothing);
    m_Camera->SetViewportRect(m_Areas[index]);
    m_Camera->SetAspect(std::min(prototype.treeAspectRatio, 1.0f));
    // This is half the visible height. A tree 10 high and 6 wide gets 5, and its aspect of 0.6
    // makes the view 6 wide. One 6 high and 10 wide also gets 5, with the aspect capped at 1, so
    // its full width fits into a square view.
    m_Camera->SetOrthographicSize(std::max(H, W) * 0.5f);
    m_Camera->SetupRender(&Glintor::GetGlobalShaderState().m_Sheet, kRenderFlagSetRenderTarget);

    const Matrix4x4f identity;
    for (size_t i = 0; i < prototype.billboardMaterials.size(); ++i)
    {
        Orvix::Material* material = prototype.billboardMaterials[i];
        Shader* shader = material != nullptr ? ObjectCast<Shader>(PPtr<Object>(material->GetShaderInstanceID())) : nullptr;
        if (shader == nullptr || shader->GetRuntimeShader() == nullptr)
            continue;
        const int subShader = material->GetActiveSubShaderIndex();
        if (subShader < 0 || subShader >= shader->GetRuntimeShader()->GetSubShaderCount())
            continue;
        const Glintor::SubShader& sub = shader->GetRuntimeShader()->GetSubShader(subShader);
        for (int pass = 0; pass < material->GetPassCount(); ++pass)
        {
            if (!DrawsPass(*sub.m_Passes[static_cast<size_t>(pass)], pass, *material))
                continue;
            const VertexInputBindings* bindings = material->SetPass(pass, Glintor::GetGlobalShaderState(), subShader);
            if (bindings == nullptr)
                continue;
            // The mesh stays at the origin; the camera is what moves from one prototype to the
            // next.
            SetDeviceWorldMatrix(identity, 0);
            // Material i draws submesh i, so a skipped material leaves its submesh out without
            // shifting the others.
            DrawMeshSubmesh(*bindings, *mesh, static_cast<int>(i), nullptr);
        }
    }
}
