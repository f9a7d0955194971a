/*
 * Keeps a list of soft discs and draws the visible ones for the current camera in a single draw. A
 * Halo component takes a handle from the level's HaloManager when it is added, then copies its
 * position, colour, size and layer mask into the entry with that handle. The manager draws from
 * these copies alone, so a change to a component shows only after its UpdateHalo has run; a
 * transform message triggers that for movement. Rendering moves each entry into view space, drops
 * or fades those near the camera and writes finished vertices. HaloLayer takes no part in this.
 */
#include "Runtime/SceneRendering/Effects/Halo.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "Runtime/Camera/Camera.h"
#include "Runtime/Core/Managers/ColorSpace.h"
#include "Runtime/Core/Managers/ManagerContext.h"
#include "Runtime/Core/Messages/EngineMessages.h"
#include "Runtime/Core/Messages/MessageHandlerTable.h"
#include "Runtime/Core/Objects/ClassRegistration.h"
#include "Runtime/GfxDevice/Batching/DynamicVBO.h"
#include "Runtime/GfxDevice/Device/GfxDevice.h"
#include "Runtime/GfxDevice/Device/GfxDeviceSetup.h"
#include "Runtime/Scene/GameObject/ComponentTransfer.h"
#include "Runtime/Scene/GameObject/GameObject.h"
#include "Runtime/Scene/Transform/Transform.h"
#include "Runtime/SceneRendering/Culling/CameraSceneCulling.h"
#include "Runtime/SceneRendering/RenderLoops/HiddenMaterials.h"
#include "Runtime/Serialization/Transfer/MathTransfer.h"
#include "Runtime/Shaders/Glintor/PropertySheet.h"
#include "Runtime/Shaders/Glintor/RuntimeShader.h"
#include "Runtime/Shaders/Material.h"

namespace
{
const int kHaloQueue = 3000;
// 21 vertices a halo; 3120 of them fill 65,520, the most one chunk holds.
const int kHaloVertices = 21;
const int kMaxHalos = 3120;

// The member order must match the offsets given in BuildHaloLayout: position at 0, colour at 12,
// texture coordinates at 16.
struct HaloVertex
{
    Vector3f position;
    ColorRGBA32 color;
    float u, v;
};
static_assert(sizeof(HaloVertex) == 24, "24-byte halo vertices");

int s_HaloMaterial = 0;

Object* HaloManagerFactory(MemLabelIdentifier label, ObjectCreationMode)
{
    return NewObjectWithLabel<HaloManager>(label);
}
Object* HaloFactory(MemLabelIdentifier label, ObjectCreationMode)
{
    return NewObjectWithLabel<Halo>(label);
}
Object* HaloLayerFactory(MemLabelIdentifier label, ObjectCreationMode)
{
    return NewObjectWithLabel<HaloLayer>(label);
}

// Without this call a moved halo would stay drawn at its old place. The cast lets only a Halo
// receiver through.
void OnHaloTransformChanged(Object* receiver, int /*messageID*/, MessageData& /*data*/)
{
    if (Halo* halo = ObjectCast<Halo>(receiver))
        halo->UpdateHalo();
}

// Fades from nearly nothing at one radius from the camera to full at two.
ColorRGBA32 FadeNear(ColorRGBA32 color, float z, float size)
{
    // In view space z is negative ahead of the camera. With size 2, z = -2 gives k = 0.5 and scale
    // 1, z = -3 gives k = 128 and scale 129, and z = -4 gives k = 255.5 and scale 256, which
    // leaves the colour unchanged.
    float k = -255.0f * z / size - 255.0f + 0.5f;
    if (k < 0.0f)
        k += -0.99999994f;
    const int scale = static_cast<int>(k) + 1;
    // Alpha shrinks along with the other channels; a value of 200 at scale 129 becomes 100.
    for (int i = 0; i < 4; ++i)
        color[i] = static_cast<uint8_t>(color[i] * scale / 256);
    return color;
}

void BuildHaloLayout(ChannelLayout& layout)
{
    memset(&layout, 0, sizeof(layout));
    layout.channels[kShaderChannelVertex] = {0, 0, kChannelFormatFloat, 3};
    layout.channels[kShaderChannelColor] = {0, 12, kChannelFormatByte, 4};
    layout.channels[kShaderChannelTexCoord0] = {0, 16, kChannelFormatFloat, 2};
}
}

Orvix::Material* GetHaloMaterial()
{
    return GetHiddenMaterialForShader("Hidden/Internal-Halo", s_HaloMaterial);
}

HaloManager* GetHaloManagerPtr()
{
    return ObjectCast<HaloManager>(GetManagerPtrFromContext(kHaloManagerIndex));
}

// --- HaloManager -----------------------------------------------------------------------------------

HaloManager::HaloManager(MemLabelIdentifier label) : LevelGameManager(label) {}

HaloManager::~HaloManager() {}

// The halo list is not serialized. Halos enter it again through AddToManager.
template<class TransferFunction>
void HaloManager::Transfer(TransferFunction& transfer)
{
    LevelGameManager::Transfer(transfer);
}

IMPLEMENT_OBJECT_SERIALIZE(HaloManager)
INSTANTIATE_OBJECT_TRANSFER(HaloManager)

void HaloManager::OnCreatedOrLoaded(AwakeFromLoadMode mode)
{
    LevelGameManager::OnCreatedOrLoaded(mode);
    if (CameraManager* cameras = GetCameraManagerPtr())
        cameras->AddRenderable(*this, kHaloQueue);
}

void HaloManager::MainThreadCleanup()
{
    // Taken off the camera manager before the base class cleans up, so that no camera calls
    // RenderRenderable on a manager that is going away.
    if (CameraManager* cameras = GetCameraManagerPtr())
        cameras->RemoveRenderable(*this);
    LevelGameManager::MainThreadCleanup();
}

// The new handle is one above the last entry's, which is the highest because the list stays in
// handle order. With handles 1, 2 and 4 the next is 5; once 4 is deleted, the next is 3. Zero is
// never handed out, as Halo uses it for "not registered". The entry holds placeholder values until
// UpdateHalo fills it.
int HaloManager::AddHalo()
{
    const int handle = m_Halos.empty() ? 1 : m_Halos.back().handle + 1;
    m_Halos.push_back(HaloEntry{Vector3f(0, 0, 0), ColorRGBA32(0, 0, 0, 255), 1.0f, handle, 1u});
    return handle;
}

void HaloManager::UpdateHalo(int handle, const Vector3f& position, const ColorRGBA32& color, float size,
                             uint32_t layerMask)
{
    for (HaloEntry& entry : m_Halos)
    {
        if (entry.handle == handle)
        {
            entry.position = position;
            entry.color = color;
            entry.size = size;
            entry.layerMask = layerMask;
            return;
        }
    }
}

// Erasing keeps the order of the remaining entries, on which AddHalo relies. Handle 0 matches no
// entry.
void HaloManager::DeleteHalo(int handle)
{
    m_Halos.erase(std::remove_if(m_Halos.begin(), m_Halos.end(), [handle](const HaloEntry& e) { return e.handle == handle; }),
                  m_Halos.end());
}

void HaloManager::RenderRenderable(CameraCullingResults& cullResults, Glintor::PropertySheet* passContext)
{
    // A camera that renders with a replacement shader gets no halos.
    if (m_Halos.empty() || cullResults.shaderReplace.shaderInstanceID != 0 || !IsGfxDevicePresent())
        return;
    Orvix::Material* material = GetHaloMaterial();
    const Camera* camera = GetCameraManager().GetCurrentCamera();
    if (material == nullptr || camera == nullptr)
        return;
    GfxDevice& device = GetGfxDevice();
    DynamicVBO& vbo = device.AcquireDynamicVBO();
    // The limit applies before culling: entries after the first 3120 are not looked at, even when
    // earlier ones turn out to be hidden.
    const int count = std::min(static_cast<int>(m_Halos.size()), kMaxHalos);
    void* memory = nullptr;
    if (!vbo.GetChunk(sizeof(HaloVertex), static_cast<uint32_t>(count * kHaloVertices), 0, kPrimitiveTriangleStrip,
                      &memory, nullptr))
        return;
    HaloVertex* out = static_cast<HaloVertex*>(memory);
    const uint32_t mask = camera->GetCullingMask();
    const Matrix4x4f& view = camera->GetWorldToCameraMatrix();
    const bool linear = GetActiveColorSpace() == 1;
    int written = 0;
    for (int i = 0; i < count; ++i)
    {
        const HaloEntry& halo = m_Halos[static_cast<size_t>(i)];
        const Vector3f p = view.MultiplyPoint3(halo.position);
        const float s = halo.size;
        // Skips a halo that is behind the camera or closer than its own radius. Written as a
        // negated test, it also drops a position or size that is not a number.
        if (!(p.z <= -s) || (halo.layerMask & mask) == 0)
            continue;
        // FadeNear divides by the size, but a size of zero never gets there: whatever passed the
        // test above then also passes this one and keeps its full colour.
        ColorRGBA32 color = p.z <= -2.0f * s ? halo.color : FadeNear(halo.color, p.z, s);
        if (linear)
            color = ColorRGBA32::FromColor(GammaToLinearSpace(color.ToColor()));
        // The centre is pulled a third of the radius towards the camera, so the disc becomes a
        // shallow cone; with s = 3 and p.z = -10 its tip lies at about -9.
        const Vector3f c(p.x, p.y, p.z + 0.333f * s);
        // The strip returns to the centre between rim points, so every second triangle has no area
        // and eight real ones remain, from the left edge round and back to it. The doubled centre
        // at both ends makes the triangles that link one halo to the next empty as well.
        const struct
        {
            float x, y, u, v;
            bool centre;
        } ring[kHaloVertices] = {
            {0, 0, 0.5f, 0.5f, true},  {0, 0, 0.5f, 0.5f, true},  {-s, 0, 0, 0.5f, false}, {0, 0, 0.5f, 0.5f, true},
            {-s, -s, 0, 0, false},     {0, 0, 0.5f, 0.5f, true},  {0, -s, 0.5f, 0, false}, {0, 0, 0.5f, 0.5f, true},
            {s, -s, 1, 0, false},      {0, 0, 0.5f, 0.5f, true},  {s, 0, 1, 0.5f, false},  {0, 0, 0.5f, 0.5f, true},
            {s, s, 1, 1, false},       {0, 0, 0.5f, 0.5f, true},  {0, s, 0.5f, 1, false},  {0, 0, 0.5f, 0.5f, true},
            {-s, s, 0, 1, false},      {0, 0, 0.5f, 0.5f, true},  {-s, 0, 0, 0.5f, false}, {0, 0, 0.5f, 0.5f, true},
            {0, 0, 0.5f, 0.5f, true},
        };
        for (const auto& r : ring)
        {
            out->position = r.centre ? c : Vector3f(p.x + r.x, p.y + r.y, p.z);
            out->color = color;
            out->u = r.u;
            out->v = r.v;
            ++out;
        }
        ++written;
    }
    // The chunk was sized for all candidates; only the vertices of halos that were really written
    // are handed over.
    vbo.ReleaseChunk(static_cast<uint32_t>(written * kHaloVertices), 0);
    Matrix4x4f savedView, savedWorld;
    device.GetViewMatrix(savedView);
    device.GetWorldMatrix(savedWorld);
    // The vertices are already in view space, so the device's matrices must not transform them
    // again. The saved ones go back at the end, even when the pass gives no bindings and nothing
    // is drawn.
    device.SetViewMatrix(Matrix4x4f());
    device.SetWorldMatrix(Matrix4x4f());
    (void)passContext;
    const VertexInputBindings* bindings =
        material->SetPass(0, Glintor::GetGlobalShaderState(), material->GetActiveSubShaderIndex());
    if (bindings != nullptr)
    {
        ChannelLayout layout;
        BuildHaloLayout(layout);
        vbo.DrawChunk(*bindings, device.GetVertexDeclaration(layout));
    }
    device.SetViewMatrix(savedView);
    device.SetWorldMatrix(savedWorld);
}

// --- Halo --------------------------------------------------------------------------------------------

Halo::Halo(MemLabelIdentifier label) : Behaviour(label), m_Color(128, 128, 128, 255), m_Size(5.0f), m_Handle(0) {}

Halo::~Halo() {}

// The handle is left out, since it has a meaning only for the running manager.
template<class TransferFunction>
void Halo::Transfer(TransferFunction& transfer)
{
    Behaviour::Transfer(transfer);
    transfer.Transfer(m_Color, "m_Color");
    transfer.Transfer(m_Size, "m_Size");
}

IMPLEMENT_OBJECT_SERIALIZE(Halo)
INSTANTIATE_OBJECT_TRANSFER(Halo)

void Halo::OnCreatedOrLoaded(AwakeFromLoadMode mode)
{
    Behaviour::OnCreatedOrLoaded(mode);
    // The result is dropped; the call is made only so that the material is looked up at load.
    GetHaloMaterial();
    // Skipped when the lowest bit of mode is set. Before AddToManager the handle is 0 and the
    // update returns at once.
    if ((mode & 1) == 0)
        UpdateHalo();
}

// Without a manager the handle stays 0, which turns every later UpdateHalo into a no-op.
void Halo::AddToManager()
{
    HaloManager* manager = GetHaloManagerPtr();
    m_Handle = manager != nullptr ? manager->AddHalo() : 0;
    UpdateHalo();
}

void Halo::RemoveFromManager()
{
    if (HaloManager* manager = GetHaloManagerPtr())
        manager->DeleteHalo(m_Handle);
    m_Handle = 0;
}

// SetColor and SetSize change only the component, so this must run after them. Without a transform
// the halo is placed at the world origin.
void Halo::UpdateHalo()
{
    HaloManager* manager = GetHaloManagerPtr();
    const Orvix::GameObject* go = GetGameObjectPtr();
    if (m_Handle == 0 || manager == nullptr || go == nullptr)
        return;
    manager->UpdateHalo(m_Handle, GetTransformPtr() != nullptr ? GetTransformPtr()->GetPosition() : Vector3f(0, 0, 0),
                        m_Color, m_Size, go->GetLayerMask());
}

template<class TransferFunction>
void HaloLayer::Transfer(TransferFunction& transfer)
{
    Behaviour::Transfer(transfer);
}

IMPLEMENT_OBJECT_SERIALIZE(HaloLayer)
INSTANTIATE_OBJECT_TRANSFER(HaloLayer)

void RegisterClass_HaloManager()
{
    // The base class needs its record first, so it is registered here on demand and the order of
    // these functions does not matter.
    if (Object::GetClassRecord(ClassID_LevelGameManager) == nullptr)
        RegisterClassByID(ClassID_LevelGameManager);
    Object::RegisterClass(ClassID_HaloManager, ClassID_LevelGameManager, "HaloManager", sizeof(HaloManager),
                          &HaloManagerFactory, false, false);
}

void RegisterClass_Halo()
{
    if (Object::GetClassRecord(ClassID_Behaviour) == nullptr)
        RegisterClassByID(ClassID_Behaviour);
    Object::RegisterClass(ClassID_Halo, ClassID_Behaviour, "Halo", sizeof(Halo), &HaloFactory, false, true);
}

void InitializeClass_Halo()
{
    RegisterMessageHandler(ClassID_Halo, kOnTransformChanged, OnHaloTransformChanged, kMessageParameterInt);
}

void RegisterClass_HaloLayer()
{
    if (Object::GetClassRecord(ClassID_Behaviour) == nullptr)
        RegisterClassByID(ClassID_Behaviour);
    Object::RegisterClass(ClassID_HaloLayer, ClassID_Behaviour, "HaloLayer", sizeof(HaloLayer), &HaloLayerFactory, false,
                          true);
}
