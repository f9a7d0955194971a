/*
 * Fades lens flares in and out by whether their source can be seen, and draws them as textured
 * quads in view space. LensFlare components copy their settings into slots of one shared
 * FlareManager, while each FlareLayer signs up its camera, for which the manager keeps one
 * visibility value per slot. RenderFlares first calls Update, which casts a ray to each source on
 * screen and moves its value, then draws every source whose value is above zero. A Flare supplies
 * the texture and the elements, which DrawFlare spreads along the line from the source through the
 * view centre.
 */
#include "Runtime/SceneRendering/Effects/LensFlare.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CameraManager.h"
#include "Runtime/Core/Geometry/Ray.h"
#include "Runtime/Core/Managers/ColorSpace.h"
#include "Runtime/Core/Managers/Interfaces/IRaycast.h"
#include "Runtime/Core/Managers/ManagerContext.h"
#include "Runtime/Core/Messages/EngineMessages.h"
#include "Runtime/Core/Messages/MessageHandlerTable.h"
#include "Runtime/Core/Objects/ClassRegistration.h"
#include "Runtime/GfxDevice/Batching/DynamicVBO.h"
#include "Runtime/GfxDevice/Device/GfxDevice.h"
#include "Runtime/GfxDevice/Device/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/Shaders/ShaderPropertyName.h"
#include "Runtime/Scene/GameObject/ComponentTransfer.h"
#include "Runtime/Scene/GameObject/GameObject.h"
#include "Runtime/Scene/Managers/TimeManager.h"
#include "Runtime/Scene/Transform/Transform.h"
#include "Runtime/SceneRendering/RenderLoops/HiddenMaterials.h"
#include "Runtime/SceneRendering/Settings/RenderSettings.h"
#include "Runtime/Serialization/Transfer/BitField.h"
#include "Runtime/Serialization/Transfer/MathTransfer.h"
#include "Runtime/Shaders/Glintor/PropertySheet.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Textures/Texture/Texture.h"

namespace
{
int s_FlareMaterial = 0;

// The member order must match the offsets in BuildFlareLayout: 0, 12 and 16.
struct FlareVertex
{
    Vector3f position;
    ColorRGBA32 color;
    float u, v;
};
static_assert(sizeof(FlareVertex) == 24, "24-byte flare vertices");

Object* FlareFactory(MemLabelIdentifier label, ObjectCreationMode)
{
    return NewObjectWithLabel<Flare>(label);
}
Object* LensFlareFactory(MemLabelIdentifier label, ObjectCreationMode)
{
    return NewObjectWithLabel<LensFlare>(label);
}
Object* FlareLayerFactory(MemLabelIdentifier label, ObjectCreationMode)
{
    return NewObjectWithLabel<FlareLayer>(label);
}

// The manager holds a copy of the position or direction, so each move or turn of the transform has
// to be passed on.
void OnLensFlareTransformChanged(Object* receiver, int /*messageID*/, MessageData& /*data*/)
{
    if (LensFlare* flare = ObjectCast<LensFlare>(receiver))
        flare->UpdateFlare();
}

// Linear to sRGB curve, continued above 1 by a plain power because a brightness may exceed 1. An
// input of 0.5 gives about 0.735, 1 gives 1 and 2 gives about 1.37; zero or less gives 0.
float LinearToGammaBrightness(float b)
{
    if (b <= 0.0f)
        return 0.0f;
    if (b <= 0.0031308f)
        return 12.92f * b;
    if (b < 1.0f)
        return 1.055f * std::pow(b, 1.0f / 2.4f) - 0.055f;
    return std::pow(b, 1.0f / 2.2f);
}

}

// Finds the cell of the flare texture that an element shows, with v counted from the top of the
// image. The half texels hu and hv move cell borders inwards, so that filtering does not pick up
// the neighbouring cell.
void FlareSubImage(int layout, int index, float hu, float hv, float& u0, float& v0, float& u1, float& v1)
{
    if (layout == 0)
    {
        // Layout 0 has one wide image in the top half and four smaller ones below it, two to a
        // row. Index 4 gives k = 3, so u runs from 0.5 to 1 and v from 0.75 to 1, before the
        // inset.
        if (index == 0)
        {
            u0 = hu, u1 = 1 - hu, v0 = hv, v1 = 0.5f - hv;
            return;
        }
        const int k = index - 1;
        u0 = 0.5f * (k % 2) + hu, u1 = 0.5f * (k % 2 + 1) - hu;
        v0 = 0.5f + 0.25f * (k >> 1) + hv, v1 = 0.5f + 0.25f * ((k >> 1) + 1) - hv;
        return;
    }
    if (layout == 1)
    {
        // Layout 1 has the same wide image on top, two medium ones at the lower left, and eight
        // small ones at the lower right as indices 3 to 10. Index 6 gives k = 3, so u runs from
        // 0.75 to 1 and v from 0.625 to 0.75, before the inset.
        if (index == 0)
            u0 = 0, u1 = 1 - hu, v0 = 0, v1 = 0.5f - hv;
        else if (index == 1)
            u0 = 0, u1 = 0.5f - hu, v0 = 0.5f, v1 = 0.75f - hv;
        else if (index == 2)
            u0 = 0, u1 = 0.5f - hu, v0 = 0.75f, v1 = 1 - hv;
        else
        {
            const int k = index - 3;
            u0 = 0.5f + 0.25f * (k % 2) + hu, u1 = 0.5f + 0.25f * (k % 2 + 1) - hu;
            v0 = 0.5f + 0.125f * (k >> 1) + hv, v1 = 0.5f + 0.125f * ((k >> 1) + 1) - hv;
        }
        return;
    }
    // From layout 2 on, the texture is an even grid of n by n cells, numbered row by row from 0 to
    // n * n - 1. Layout 4 means n = 3, where index 5 is the last cell of the middle row: u from
    // 2/3 to 1, v from 1/3 to 2/3.
    const int n = layout - 1;
    const float fn = static_cast<float>(n);
    u0 = static_cast<float>(index % n) / fn + hu, u1 = static_cast<float>(index % n + 1) / fn - hu;
    v0 = static_cast<float>(index / n) / fn + hv, v1 = static_cast<float>(index / n + 1) / fn - hv;
}

namespace
{
void BuildFlareLayout(ChannelLayout& layout)
{
    memset(&layout, 0, sizeof(layout));
    layout.channels[kShaderChannelVertex] = {0, 0, kChannelFormatFloat, 3};
    layout.channels[kShaderChannelColor] = {0, 12, kChannelFormatByte, 4};
    layout.channels[kShaderChannelTexCoord0] = {0, 16, kChannelFormatFloat, 2};
}

// Draws one source's elements in view space around P with brightness b.
void DrawFlare(Flare& flare, const Vector3f& p, float b, const FlareEntry& entry, const VertexInputBindings& bindings)
{
    Texture* texture = ObjectCast<Texture>(flare.GetTexture());
    // A value of -1 marks the half texels as not yet worked out. They are computed at the first
    // draw and kept until the Flare is loaded again.
    if (flare.m_HalfTexelU == -1.0f)
    {
        flare.m_HalfTexelU = texture != nullptr ? 0.5f * texture->GetTexelSizeX() : 0.0f;
        flare.m_HalfTexelV = texture != nullptr ? 0.5f * texture->GetTexelSizeY() : 0.0f;
    }
    float dx = 1.0f, dy = 0.0f;
    const float lengthSq = p.x * p.x + p.y * p.y;
    // Unit direction from the view centre to the source, used to turn rotating elements. A source
    // almost on the view axis has no usable direction, so it keeps (1, 0) and the division by a
    // tiny length is avoided.
    if (lengthSq > 1e-5f)
    {
        const float length = std::sqrt(lengthSq);
        dx = p.x / length;
        dy = p.y / length;
    }
    if (flare.GetUseFog())
        if (const RenderSettings* settings = GetRenderSettingsPtr())
            b *= 1.0f - settings->GetFogAmountAtDistance(p.z);
    const std::vector<FlareElement>& elements = flare.GetElements();
    if (elements.empty())
        return;
    GfxDevice& device = GetGfxDevice();
    DynamicVBO& vbo = device.AcquireDynamicVBO();
    void* memory = nullptr;
    const uint32_t vertexCount = static_cast<uint32_t>(elements.size() * 4);
    if (!vbo.GetChunk(sizeof(FlareVertex), vertexCount, 0, kPrimitiveQuads, &memory, nullptr))
        return;
    FlareVertex* out = static_cast<FlareVertex*>(memory);
    const bool linear = GetActiveColorSpace() == 1;
    // Colours are scaled by the gamma-curved brightness, while the zoom below uses b itself.
    const float g = LinearToGammaBrightness(b);
    for (const FlareElement& element : elements)
    {
        float u0, v0, u1, v1;
        FlareSubImage(flare.GetTextureLayout(), static_cast<int>(element.m_ImageIndex), flare.m_HalfTexelU,
                 flare.m_HalfTexelV, u0, v0, u1, v1);
        const float scale = element.m_Zoom ? 0.01f * b : 0.01f;
        // Size grows with depth, which keeps an element equally large on screen at any distance. A
        // size of 10 at p.z = -20 gives h = -2, a quad 4 units wide. h is negative ahead of the
        // camera, which the corner order below counts on.
        const float h = element.m_Size * p.z * scale;
        // For a rotating element the corners turn with the source's direction. The factor 1.4 is
        // close to the square root of 2, so they stay about as far from the centre as the corners
        // of an unrotated quad.
        const float a = element.m_Rotate ? 1.4f * h * dy : h;
        const float c = element.m_Rotate ? 1.4f * h * dx : h;
        // Position 0 lies on the source, 1 on the view centre and 2 mirrored on the far side. A
        // source at (4, 2) puts an element of position 1.5 at (-2, -1).
        const float cx = (1.0f - element.m_Position) * p.x, cy = (1.0f - element.m_Position) * p.y;
        ColorRGBAf tint = element.m_Color;
        // m_Fade counts only together with the light colour: such an element keeps its full tint
        // when m_Fade is off, while one without the light colour is always scaled by brightness.
        if (element.m_UseLightColor)
        {
            tint = ColorRGBAf(tint.r * entry.color.r, tint.g * entry.color.g, tint.b * entry.color.b, tint.a * entry.color.a);
            if (element.m_Fade)
                tint = tint * g;
        }
        else
            tint = tint * g;
        ColorRGBA32 color = ColorRGBA32::FromColor(tint);
        if (linear)
            color = ColorRGBA32::FromColor(GammaToLinearSpace(color.ToColor()));
        // Turns v over, because FlareSubImage counts from the top and the quad's texture
        // coordinates from the bottom.
        const float t0 = 1.0f - v0, t1 = 1.0f - v1;
        // With h negative and no rotation the corners come out as top right, top left, bottom left
        // and bottom right.
        const FlareVertex quad[4] = {
            {Vector3f(cx - c, cy - a, p.z), color, u1, t0},
            {Vector3f(cx + a, cy - c, p.z), color, u0, t0},
            {Vector3f(cx + c, cy + a, p.z), color, u0, t1},
            {Vector3f(cx - a, cy + c, p.z), color, u1, t1},
        };
        for (const FlareVertex& v : quad)
            *out++ = v;
    }
    vbo.ReleaseChunk(vertexCount, 0);
    ChannelLayout layout;
    BuildFlareLayout(layout);
    vbo.DrawChunk(bindings, device.GetVertexDeclaration(layout));
}
}

// --- Flare ---------------------------------------------------------------------------------------------

template<class TransferFunction>
void FlareElement::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(m_ImageIndex, "m_ImageIndex");
    transfer.Transfer(m_Position, "m_Position");
    transfer.Transfer(m_Size, "m_Size");
    transfer.Transfer(m_Color, "m_Color");
    transfer.Transfer(m_UseLightColor, "m_UseLightColor");
    transfer.Transfer(m_Rotate, "m_Rotate");
    transfer.Transfer(m_Zoom, "m_Zoom");
    transfer.Transfer(m_Fade, "m_Fade");
}

Flare::Flare(MemLabelIdentifier label)
    : NamedObject(label), m_HalfTexelU(-1.0f), m_HalfTexelV(-1.0f), m_TextureLayout(0), m_UseFog(true)
{
}

Flare::~Flare() {}

// The half texels are not stored, as they follow from the texture.
template<class TransferFunction>
void Flare::Transfer(TransferFunction& transfer)
{
    NamedObject::Transfer(transfer);
    transfer.TransferWithTypeString(m_FlareTexture, "m_FlareTexture", "PPtr<Texture>", 0);
    transfer.Transfer(m_TextureLayout, "m_TextureLayout");
    transfer.Transfer(m_Elements, "m_Elements");
    transfer.Transfer(m_UseFog, "m_UseFog");
    transfer.Align();
}

IMPLEMENT_OBJECT_SERIALIZE(Flare)
INSTANTIATE_OBJECT_TRANSFER(Flare)

void Flare::Reset()
{
    NamedObject::Reset();
    m_Elements.assign(1, FlareElement());
    m_TextureLayout = 0;
    m_UseFog = true;
}

void Flare::OnCreatedOrLoaded(AwakeFromLoadMode mode)
{
    NamedObject::OnCreatedOrLoaded(mode);
    // The loaded data may name another texture, so the next draw has to measure it again.
    m_HalfTexelU = m_HalfTexelV = -1.0f;
}

// --- FlareManager ----------------------------------------------------------------------------------------

FlareManager& GetFlareManager()
{
    static FlareManager s_Manager;
    return s_Manager;
}

// A handle is an index into m_Flares, so 0 is valid. The first free slot is reused before the list
// grows. Every camera's value list must stay as long as m_Flares, and the slot starts at 0 for
// each camera, so a new source fades in instead of taking over the visibility of the previous one.
int FlareManager::AddFlare()
{
    for (size_t i = 0; i < m_Flares.size(); ++i)
    {
        if (!m_Flares[i].used)
        {
            m_Flares[i].used = true;
            for (auto& camera : m_Cameras)
                camera.second[i] = 0.0f;
            return static_cast<int>(i);
        }
    }
    m_Flares.push_back(FlareEntry{ColorRGBAf(0, 0, 0, 0), Vector3f(0, 0, 0), 0, ~0u, ~0u, 0.0f, 3.0f, false, true});
    for (auto& camera : m_Cameras)
        camera.second.push_back(0.0f);
    return static_cast<int>(m_Flares.size()) - 1;
}

// Stores the Flare's instance ID, which RenderFlares looks up again at each draw, skipping the
// source if no Flare is found. For a directional source, position holds a direction. A handle out
// of range, such as -1, changes nothing.
void FlareManager::UpdateFlare(int handle, Object* flare, const Vector3f& position, bool directional, float brightness,
                               const ColorRGBAf& color, float fadeSpeed, uint32_t layerMask, uint32_t ignoreLayers)
{
    if (handle < 0 || static_cast<size_t>(handle) >= m_Flares.size())
        return;
    FlareEntry& entry = m_Flares[static_cast<size_t>(handle)];
    entry.color = color;
    entry.position = position;
    entry.flare = flare != nullptr ? flare->GetInstanceID() : 0;
    entry.layerMask = layerMask;
    entry.ignoreLayers = ignoreLayers;
    entry.brightness = brightness;
    entry.fadeSpeed = fadeSpeed;
    entry.directional = directional;
}

// The slot is only marked free. Erasing it would shift the later entries and break the handles
// other components hold.
void FlareManager::DeleteFlare(int handle)
{
    if (handle >= 0 && static_cast<size_t>(handle) < m_Flares.size())
        m_Flares[static_cast<size_t>(handle)].used = false;
}

// All sources start out invisible for the camera; adding the same camera again sets its values
// back to 0.
void FlareManager::AddCamera(Camera* camera)
{
    m_Cameras[camera].assign(m_Flares.size(), 0.0f);
}

void FlareManager::RemoveCamera(Camera* camera)
{
    m_Cameras.erase(camera);
}

// Gives null for a camera that was never added, which is how RenderFlares skips cameras without a
// FlareLayer. The pointer leads into the map and is valid until that camera is removed.
const std::vector<float>* FlareManager::GetVisibility(const Camera* camera) const
{
    std::map<const Camera*, std::vector<float>>::const_iterator found = m_Cameras.find(camera);
    return found != m_Cameras.end() ? &found->second : nullptr;
}

// Moves the current camera's values one step. Each call uses a whole delta time, so a second call
// in the same frame would fade twice as fast.
void FlareManager::Update()
{
    const Camera* camera = GetCameraManager().GetCurrentCamera();
    std::map<const Camera*, std::vector<float>>::iterator found = m_Cameras.find(camera);
    if (camera == nullptr || found == m_Cameras.end() || m_Flares.empty())
        return;
    std::vector<float>& values = found->second;
    const TimeManager* time = GetTimeManagerPtr();
    // Outside play mode a step of a whole second is used, so at the default fade speed of 3 a
    // flare appears or vanishes at once.
    const float dt = IsPlayModeActive() && time != nullptr ? time->GetDeltaTime() : 1.0f;
    const Vector3f origin = camera->GetPosition();
    IRaycast& raycast = GetRaycastModuleSlot().Get();
    for (size_t i = 0; i < m_Flares.size() && i < values.size(); ++i)
    {
        const FlareEntry& entry = m_Flares[i];
        if (!entry.used)
            continue;
        // Fading out takes twice as long as fading in. Speed 3 with dt = 0.02 gives steps of 0.06
        // up and 0.03 down, so about a third of a second to appear and two thirds to vanish.
        const float fadeIn = entry.fadeSpeed * dt, fadeOut = fadeIn * 0.5f;
        float target = 0.0f;
        const Vector3f viewport =
            camera->WorldToViewportPoint(entry.directional ? origin + entry.position : entry.position);
        // Only a source with a place is held against the far plane; a directional one has no
        // distance.
        const bool onScreen = viewport.x > 0.0f && viewport.x < 1.0f && viewport.y > 0.0f && viewport.y < 1.0f &&
                              (entry.directional || viewport.z < camera->GetFar());
        if (onScreen)
        {
            // The ray runs from the camera to the source. For a directional source that is against
            // its direction, over a fixed 10000 units.
            Vector3f direction = entry.directional ? -entry.position : entry.position - origin;
            const float distance = entry.directional ? 10000.0f : Magnitude(direction);
            // A source exactly at the camera has distance 0 and keeps its zero vector, which
            // avoids a division by zero.
            direction = distance > 0.0f ? (entry.directional ? Normalize(direction) : direction / distance) : direction;
            RaycastHit hit;
            // A hit before the source hides it. Layers set in ignoreLayers are left out of the
            // cast and so cannot block.
            target = raycast.Raycast(Ray(origin, direction), distance, ~entry.ignoreLayers, hit) ? 0.0f : 1.0f;
        }
        // The clamps stop the value at 1 or 0, so a large step cannot overshoot.
        float& v = values[i];
        if (target > v)
            v = std::min(v + fadeIn, 1.0f);
        else if (target < v)
            v = std::max(v - fadeOut, 0.0f);
    }
}

void FlareManager::RenderFlares()
{
    Orvix::Material* material = GetHiddenMaterialForShader("Hidden/Internal-Flare", s_FlareMaterial);
    Camera* camera = GetCameraManager().GetCurrentCamera();
    if (material == nullptr || camera == nullptr || !IsGfxDevicePresent())
        return;
    // Must come before the values are read, or the flares would be drawn with the visibility of
    // the previous call.
    Update();
    const std::vector<float>* values = GetVisibility(camera);
    if (values == nullptr)
        return;
    GfxDevice& device = GetGfxDevice();
    Matrix4x4f savedView, savedWorld;
    device.GetViewMatrix(savedView);
    device.GetWorldMatrix(savedWorld);
    // DrawFlare writes positions in view space, so the device's matrices are replaced for the
    // draws and restored after the loop.
    device.SetViewMatrix(Matrix4x4f());
    device.SetWorldMatrix(Matrix4x4f());
    const Matrix4x4f& view = camera->GetWorldToCameraMatrix();
    const int textureName = FastPropertyName::Intern("_FlareTexture");
    Object* previousTexture = nullptr;
    const VertexInputBindings* bindings = nullptr;
    for (size_t i = 0; i < m_Flares.size() && i < values->size(); ++i)
    {
        const FlareEntry& entry = m_Flares[i];
        const float v = (*values)[i];
        Flare* flare = ObjectCast<Flare>(Object::IDToPointer(entry.flare));
        // As with halos, a source on a layer the camera does not show is not drawn.
        if (!entry.used || v <= 0.0f || flare == nullptr || (entry.layerMask & camera->GetCullingMask()) == 0)
            continue;
        // A directional source is placed against its direction at twice the near distance, for
        // instance 0.6 units away for a near plane of 0.3, so that the near plane does not cut it
        // off around the view centre. The short distance does not shrink it, as DrawFlare scales
        // with depth.
        const Vector3f p = entry.directional
                               ? -view.MultiplyVector3(entry.position * (2.0f * camera->GetNear()))
                               : view.MultiplyPoint3(entry.position);
        Object* texture = flare->GetTexture();
        if (texture == nullptr)
            continue;
        // Sources in a row that share a texture also share the pass; a failed SetPass is tried
        // again at the next source.
        if (texture != previousTexture || bindings == nullptr)
        {
            material->SetTexture(textureName, texture);
            bindings = material->SetPass(0, Glintor::GetGlobalShaderState(), material->GetActiveSubShaderIndex());
            previousTexture = texture;
        }
        if (bindings != nullptr)
            DrawFlare(*flare, p, v * entry.brightness, entry, *bindings);
    }
    device.SetViewMatrix(savedView);
    device.SetWorldMatrix(savedWorld);
}

// --- LensFlare ---------------------------------------------------------------------------------------------

LensFlare::LensFlare(MemLabelIdentifier label)
    : Behaviour(label), m_Color(1, 1, 1, 0), m_Brightness(1.0f), m_FadeSpeed(3.0f), m_IgnoreLayers(6u),
      m_Directional(false), m_Handle(-1)
{
}

LensFlare::~LensFlare() {}

// The handle is left out, as AddToManager hands out a fresh one.
template<class TransferFunction>
void LensFlare::Transfer(TransferFunction& transfer)
{
    Behaviour::Transfer(transfer);
    transfer.TransferWithTypeString(m_Flare, "m_Flare", "PPtr<Flare>", 0);
    transfer.Transfer(m_Color, "m_Color");
    transfer.Transfer(m_Brightness, "m_Brightness");
    transfer.Transfer(m_FadeSpeed, "m_FadeSpeed");
    transfer.Transfer(m_IgnoreLayers, "m_IgnoreLayers");
    transfer.Transfer(m_Directional, "m_Directional");
    transfer.Align();
}

IMPLEMENT_OBJECT_SERIALIZE(LensFlare)
INSTANTIATE_OBJECT_TRANSFER(LensFlare)

void LensFlare::Reset()
{
    Behaviour::Reset();
    m_Color = ColorRGBAf(1, 1, 1, 0);
    m_Brightness = 1.0f;
    m_FadeSpeed = 3.0f;
    // The value 6 sets bits 1 and 2, so objects on layers 1 and 2 do not hide the source.
    m_IgnoreLayers.m_Bits = 6u;
    m_Directional = false;
}

void LensFlare::OnCreatedOrLoaded(AwakeFromLoadMode mode)
{
    Behaviour::OnCreatedOrLoaded(mode);
    if ((mode & 1) == 0)
        UpdateFlare();
}

void LensFlare::AddToManager()
{
    m_Handle = GetFlareManager().AddFlare();
    UpdateFlare();
}

// The handle goes back to -1 so that a later UpdateFlare cannot write into a slot that may belong
// to another source by then.
void LensFlare::RemoveFromManager()
{
    GetFlareManager().DeleteFlare(m_Handle);
    m_Handle = -1;
}

// Copies the current settings into the manager's slot and has to run after any change to them.
// Without a handle, game object or transform it does nothing.
void LensFlare::UpdateFlare()
{
    const Orvix::GameObject* go = GetGameObjectPtr();
    const Transform* t = GetTransformPtr();
    if (m_Handle == -1 || go == nullptr || t == nullptr)
        return;
    // A directional source passes its world-space forward axis in place of a position.
    const Vector3f position = m_Directional ? t->TransformDirection(Vector3f(0, 0, 1)) : t->GetPosition();
    const int layer = go->GetLayer();
    GetFlareManager().UpdateFlare(m_Handle, ObjectCast<Flare>(m_Flare.Dereference()), position, m_Directional,
                                  m_Brightness, m_Color, m_FadeSpeed, LayerToMask(layer),
                                  m_IgnoreLayers.m_Bits);
}

// --- FlareLayer ---------------------------------------------------------------------------------------------

template<class TransferFunction>
void FlareLayer::Transfer(TransferFunction& transfer)
{
    Behaviour::Transfer(transfer);
}

IMPLEMENT_OBJECT_SERIALIZE(FlareLayer)
INSTANTIATE_OBJECT_TRANSFER(FlareLayer)

namespace
{
// Finds the camera on the component's own game object; null when there is no object or no camera
// on it. The lookup by exact class is what permits the static cast.
Camera* CameraOf(const Orvix::Component& component)
{
    const Orvix::GameObject* go = component.GetGameObjectPtr();
    return go != nullptr ? static_cast<Camera*>(go->QueryComponentExactClassID(ClassID_Camera)) : nullptr;
}
}

// From here on Update and RenderFlares have an entry for this camera and work for it.
void FlareLayer::AddToManager()
{
    GetFlareManager().AddCamera(CameraOf(*this));
}

void FlareLayer::RemoveFromManager()
{
    GetFlareManager().RemoveCamera(CameraOf(*this));
}

void RegisterClass_Flare()
{
    // Registers the base class first if nothing has done so yet, as the new record refers to it.
    if (Object::GetClassRecord(ClassID_NamedObject) == nullptr)
        RegisterClassByID(ClassID_NamedObject);
    Object::RegisterClass(ClassID_Flare, ClassID_NamedObject, "Flare", sizeof(Flare), &FlareFactory, false, false);
}

void RegisterClass_LensFlare()
{
    if (Object::GetClassRecord(ClassID_Behaviour) == nullptr)
        RegisterClassByID(ClassID_Behaviour);
    Object::RegisterClass(ClassID_LensFlare, ClassID_Behaviour, "LensFlare", sizeof(LensFlare), &LensFlareFactory,
                          false, true);
}

// Ties transform changes to OnLensFlareTransformChanged; without it a moving source would keep its
// old position in the manager.
void InitializeClass_LensFlare()
{
    RegisterMessageHandler(ClassID_LensFlare, kOnTransformChanged, OnLensFlareTransformChanged, kMessageParameterInt);
}

void RegisterClass_FlareLayer()
{
    if (Object::GetClassRecord(ClassID_Behaviour) == nullptr)
        RegisterClassByID(ClassID_Behaviour);
    Object::RegisterClass(ClassID_FlareLayer, ClassID_Behaviour, "FlareLayer", sizeof(FlareLayer), &FlareLayerFactory,
                          false, true);
}
