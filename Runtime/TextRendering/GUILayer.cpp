#include "Runtime/TextRendering/GUILayer.h"

#include <algorithm>
#include <cmath>
#include <set>
#include <vector>

#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CameraManager.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/Core/Objects/ClassRegistration.h"
#include "Runtime/GfxDevice/Batching/DynamicVBO.h"
#include "Runtime/GfxDevice/Device/GfxDevice.h"
#include "Runtime/GfxDevice/Device/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/Device/GfxDeviceTypes.h"
#include "Runtime/GfxDevice/Shaders/ShaderPropertyName.h"
#include "Runtime/Loading/BuiltinResources.h"
#include "Runtime/Scene/GameObject/GameObject.h"
#include "Runtime/Scene/Lifecycle/DestroyObject.h"
#include "Runtime/Scene/Transform/Transform.h"
#include "Runtime/Serialization/Transfer/TransferFunctions.h"
#include "Runtime/Shaders/Glintor/PropertySheet.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/MaterialPassServices.h"
#include "Runtime/Textures/Texture/Texture.h"

namespace TextRenderingPrivate
{
namespace
{
// The process's GUI elements by instance ID, and the changes queued by
// enabling and disabling them; the next layer render applies the changes in
// order, so a change made while a layer draws shows at the next frame.
struct GUIElementRegistry
{
    std::set<int> elements;
    std::vector<std::pair<bool, int> > pending; // (add, instance ID)

    void ApplyPending()
    {
        for (const std::pair<bool, int>& change : pending)
        {
            if (change.first)
                elements.insert(change.second);
            else
                elements.erase(change.second);
        }
        pending.clear();
    }
};

GUIElementRegistry* s_Registry = nullptr;
// By instance ID: the player destroys every object before the class
// cleanup runs, so a kept pointer would dangle there.
int s_GUITextureMaterial = 0;
const int kNeverHitLayer = 2;
const int kGUIMaterialHideFlags = 61;

Object* GUILayerFactory(MemLabelIdentifier label, ObjectCreationMode)
{
    return NewObjectWithLabel<GUILayer>(label);
}

GUIElement* ResolveElement(int instanceID)
{
    return ObjectCast<GUIElement>(Object::IDToPointer(instanceID));
}

bool IsOnLayers(const GUIElement& element, uint32_t mask)
{
    const Orvix::GameObject* go = element.GetGameObjectPtr();
    return go != nullptr && (mask & go->GetLayerMask()) != 0;
}

float ElementDepth(const GUIElement& element)
{
    const Orvix::GameObject* go = element.GetGameObjectPtr();
    const Transform* transform = go != nullptr ? go->GetTransformComponent() : nullptr;
    return transform != nullptr ? transform->GetLocalPosition().z : 0.0f;
}

Camera* CameraOf(const Behaviour& behaviour)
{
    const Orvix::GameObject* go = behaviour.GetGameObjectPtr();
    return go != nullptr ? ObjectCast<Camera>(go->QueryComponentExactClassID(ClassID_Camera)) : nullptr;
}

VertexDeclaration* GUIVertexDeclaration(GfxDevice& device)
{
    ChannelLayout layout = ChannelLayout();
    layout.channels[kShaderChannelVertex] = ChannelInfo{0, 0, kChannelFormatFloat, 3};
    layout.channels[kShaderChannelColor] = ChannelInfo{0, 12, kChannelFormatByte, 4};
    layout.channels[kShaderChannelTexCoord0] = ChannelInfo{0, 16, kChannelFormatFloat, 2};
    return device.GetVertexDeclaration(layout);
}

float Nearest(float value)
{
    return std::floor(value + 0.5f);
}

// The texture is drawn whole, at its own UV scale: the material's tiling and
// offset of "_MainTex" give way in its runtime sheet, its saved values stay.
void SetDrawnMainTexture(Orvix::Material& material, Texture& texture)
{
    const int name = FastPropertyName::Intern("_MainTex");
    material.SetTexture(name, &texture);
    if (Glintor::PropertySheet* sheet = material.GetRuntimeSheet())
    {
        sheet->SetTextureScale(name, Vector2f(1.0f, 1.0f));
        sheet->SetTextureOffset(name, Vector2f(0.0f, 0.0f));
        material.InvalidateStateForProperty(name);
    }
}
}

const uint16_t kNineSliceIndices[54] = {0, 4, 1, 1, 4, 5, 1, 5, 2, 2, 5, 6, 2, 6, 3, 3, 6, 7, 4, 8, 5, 5, 8, 9, 5, 9, 6,
                                        6, 9, 10, 6, 10, 7, 7, 10, 11, 8, 12, 9, 9, 12, 13, 9, 13, 10, 10, 13, 14, 10, 14, 11, 11, 14, 15};

// --- GUIElement --------------------------------------------------------------------------

GUIElement::GUIElement(MemLabelIdentifier label) : Behaviour(label) {}

template<class TransferFunction>
void GUIElement::Transfer(TransferFunction& transfer)
{
    Behaviour::Transfer(transfer);
}

IMPLEMENT_OBJECT_SERIALIZE(GUIElement)
INSTANTIATE_OBJECT_TRANSFER(GUIElement)

void GUIElement::AddToManager()
{
    if (s_Registry != nullptr)
        s_Registry->pending.push_back(std::make_pair(true, GetInstanceID()));
}

void GUIElement::RemoveFromManager()
{
    if (s_Registry != nullptr)
        s_Registry->pending.push_back(std::make_pair(false, GetInstanceID()));
}

bool GUIElement::HitTest(const Vector2f& point, const Rectf& pixelRect)
{
    const Rectf r = GetScreenRect(pixelRect);
    return r.x <= point.x && point.x < r.x + r.width && r.y <= point.y && point.y < r.y + r.height;
}

// --- GUILayer ----------------------------------------------------------------------------

GUILayer::GUILayer(MemLabelIdentifier label) : Behaviour(label) {}

template<class TransferFunction>
void GUILayer::Transfer(TransferFunction& transfer)
{
    Behaviour::Transfer(transfer);
}

IMPLEMENT_OBJECT_SERIALIZE(GUILayer)
INSTANTIATE_OBJECT_TRANSFER(GUILayer)

void GUILayer::RenderGUILayer()
{
    if (s_Registry == nullptr)
        return;
    s_Registry->ApplyPending();
    if (s_Registry->elements.empty())
        return;
    std::vector<GUIElement*> elements;
    elements.reserve(s_Registry->elements.size());
    for (int id : s_Registry->elements)
        if (GUIElement* element = ResolveElement(id))
            elements.push_back(element);
    std::sort(elements.begin(), elements.end(),
              [](const GUIElement* a, const GUIElement* b) { return ElementDepth(*a) < ElementDepth(*b); });
    Camera* camera = CameraOf(*this);
    if (camera == nullptr)
        return;
    const uint32_t mask = camera->GetCullingMask();
    const Rectf pixelRect = camera->GetPixelRect();
    for (GUIElement* element : elements)
        if (IsOnLayers(*element, mask))
            element->RenderGUIElement(pixelRect);
}

GUIElement* GUILayer::HitTest(const Vector2f& screenPosition)
{
    Camera* camera = CameraOf(*this);
    if (camera == nullptr || s_Registry == nullptr)
        return nullptr;
    const Vector3f viewport = camera->ScreenToViewportPoint(Vector3f(screenPosition.x, screenPosition.y, camera->GetNear()));
    if (!(viewport.x >= 0.0f && viewport.x < 1.0f && viewport.y >= 0.0f && viewport.y < 1.0f))
        return nullptr;
    const Rectf pixelRect = camera->GetPixelRect();
    Rectf window = pixelRect;
    if (CameraManager* manager = GetCameraManagerPtr())
        window = manager->GetWindowRect();
    const Vector2f point(viewport.x * window.width, viewport.y * window.height);
    const uint32_t mask = camera->GetCullingMask() & ~(1u << kNeverHitLayer);
    GUIElement* best = nullptr;
    float bestDepth = 0.0f;
    for (int id : s_Registry->elements)
    {
        GUIElement* element = ResolveElement(id);
        if (element == nullptr || !IsOnLayers(*element, mask) || !element->HitTest(point, pixelRect))
            continue;
        // Strictly greater: on equal depth the lower instance ID, found first, stays.
        const float depth = ElementDepth(*element);
        if (best == nullptr || depth > bestDepth)
        {
            best = element;
            bestDepth = depth;
        }
    }
    return best;
}

void RenderCameraGUILayer(Camera& camera)
{
    const Orvix::GameObject* go = camera.GetGameObjectPtr();
    GUILayer* layer = go != nullptr ? ObjectCast<GUILayer>(go->QueryComponentExactClassID(ClassID_GUILayer)) : nullptr;
    if (layer != nullptr && layer->GetEnabled())
        layer->RenderGUILayer();
}

// --- Drawing -----------------------------------------------------------------------------

Orvix::Material* GetGUITextureMaterial()
{
    Orvix::Material* material = ObjectCast<Orvix::Material>(Object::IDToPointer(s_GUITextureMaterial));
    if (material == nullptr)
    {
        Object* shader = GetBuiltinResource<Object>(ClassID_Shader, "Internal-GUITexture.shader");
        if (shader == nullptr)
            return nullptr;
        material = Orvix::Material::CreateFromShader(shader->GetInstanceID(), kGUIMaterialHideFlags);
        s_GUITextureMaterial = material != nullptr ? material->GetInstanceID() : 0;
    }
    return material;
}

void DrawGUIVertices(const GUIVertex* vertices, int vertexCount, const uint16_t* indices, int indexCount,
                     Orvix::Material& material)
{
    if (!IsGfxDevicePresent())
        return;
    GfxDevice& device = GetGfxDevice();
    DynamicVBO& vbo = device.AcquireDynamicVBO();
    void* vertexMemory = nullptr;
    uint16_t* indexMemory = nullptr;
    if (!vbo.GetChunk(sizeof(GUIVertex), static_cast<uint32_t>(vertexCount), static_cast<uint32_t>(indexCount),
                      kPrimitiveTriangles, &vertexMemory, &indexMemory))
        return;
    memcpy(vertexMemory, vertices, sizeof(GUIVertex) * static_cast<size_t>(vertexCount));
    memcpy(indexMemory, indices, sizeof(uint16_t) * static_cast<size_t>(indexCount));
    vbo.ReleaseChunk(static_cast<uint32_t>(vertexCount), static_cast<uint32_t>(indexCount));
    VertexDeclaration* declaration = GUIVertexDeclaration(device);
    const int passes = GetMaterialPassCountOf(material);
    for (int pass = 0; pass < passes; ++pass)
    {
        if (const VertexInputBindings* bindings = SetMaterialPassOf(material, pass))
            vbo.DrawChunk(*bindings, declaration);
    }
}

void DrawGUITexture(const Rectf& screenRect, Texture* texture, const Rectf& sourceRect, int leftBorder,
                    int rightBorder, int topBorder, int bottomBorder, const ColorRGBA32& color,
                    Orvix::Material* material)
{
    Orvix::Material* guiMaterial = GetGUITextureMaterial();
    if (texture == nullptr)
    {
        ErrorString("DrawGUITexture: texture is null");
        return;
    }
    if (material == nullptr)
        material = guiMaterial;
    if (material == nullptr)
        return;
    const float x0 = Nearest(screenRect.x), x3 = Nearest(screenRect.x + screenRect.width);
    const float y0 = Nearest(screenRect.y), y3 = Nearest(screenRect.y + screenRect.height);
    const float u0 = sourceRect.x, u1 = sourceRect.x + sourceRect.width;
    const float v0 = sourceRect.y, v1 = sourceRect.y + sourceRect.height;
    SetDrawnMainTexture(*material, *texture);
    if (leftBorder == 0 && rightBorder == 0 && topBorder == 0 && bottomBorder == 0)
    {
        const GUIVertex quad[4] = {{x0, y3, 0.0f, color, u0, v0},
                                   {x3, y3, 0.0f, color, u1, v0},
                                   {x0, y0, 0.0f, color, u0, v1},
                                   {x3, y0, 0.0f, color, u1, v1}};
        const uint16_t indices[6] = {0, 2, 1, 1, 2, 3};
        DrawGUIVertices(quad, 4, indices, 6, *material);
        return;
    }
    const float texWidth = static_cast<float>(std::max(texture->GetDataWidth(), 1));
    const float texHeight = static_cast<float>(std::max(texture->GetDataHeight(), 1));
    const float xs[4] = {x0, x0 + leftBorder, x3 - rightBorder, x3};
    const float us[4] = {u0, u0 + leftBorder / texWidth, u1 - rightBorder / texWidth, u1};
    const float ys[4] = {y3, y3 - bottomBorder, y0 + topBorder, y0};
    const float vs[4] = {v0, v0 + bottomBorder / texHeight, v1 - topBorder / texHeight, v1};
    GUIVertex grid[16];
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            grid[r * 4 + c] = GUIVertex{xs[c], ys[r], 0.0f, color, us[c], vs[r]};
    DrawGUIVertices(grid, 16, kNineSliceIndices, 54, *material);
}

void DrawGUITexture(const Rectf& screenRect, Texture* texture, const ColorRGBA32& color, Orvix::Material* material)
{
    DrawGUITexture(screenRect, texture, Rectf(0.0f, 0.0f, 1.0f, 1.0f), 0, 0, 0, 0, color, material);
}

void DrawGUITexture(const Rectf& screenRect, Texture* texture, int leftBorder, int rightBorder, int topBorder,
                    int bottomBorder, const ColorRGBA32& color, Orvix::Material* material)
{
    DrawGUITexture(screenRect, texture, Rectf(0.0f, 0.0f, 1.0f, 1.0f), leftBorder, rightBorder, topBorder,
                   bottomBorder, color, material);
}

// --- Registration --------------------------------------------------------------------------

void RegisterClass_GUIElement()
{
    if (Object::GetClassRecord(ClassID_Behaviour) == nullptr)
        RegisterClassByID(ClassID_Behaviour);
    Object::RegisterClass(ClassID_GUIElement, ClassID_Behaviour, "GUIElement", sizeof(GUIElement), nullptr, true, false);
}

void RegisterClass_GUILayer()
{
    if (Object::GetClassRecord(ClassID_Behaviour) == nullptr)
        RegisterClassByID(ClassID_Behaviour);
    Object::RegisterClass(ClassID_GUILayer, ClassID_Behaviour, "GUILayer", sizeof(GUILayer), &GUILayerFactory, false, false);
}

void CreateGUIElementRegistry()
{
    if (s_Registry == nullptr)
        s_Registry = new GUIElementRegistry();
}

void DestroyGUIElementRegistry()
{
    delete s_Registry;
    s_Registry = nullptr;
}

bool HasGUIElementRegistry()
{
    return s_Registry != nullptr;
}

void CleanupClass_GUILayer()
{
    if (Object* material = Object::IDToPointer(s_GUITextureMaterial))
        DestroySingleObject(material);
    s_GUITextureMaterial = 0;
}
}
