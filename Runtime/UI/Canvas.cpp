/*
 * Sizes, places, orders and batches UI canvases that can be nested in one another. The canvases
 * form a tree through m_Parent and m_Children: parentless canvases and those that override sorting
 * are listed by the canvas manager, the others by their parent, and LeavePlace and TakePlace move
 * a canvas between the two. Messages about transforms and the hierarchy keep the parent link
 * current, and settings shared by a tree are kept on its root. Changes mostly set dirty flags;
 * UpdateBatches then rebuilds the element list, syncs the renderers and builds the meshes, in that
 * order, and GetBounds recomputes its cached box on demand.
 */
#include "Runtime/UI/Canvas.h"

#include <algorithm>
#include <cmath>

#include "Runtime/Camera/Camera.h"
#include "Runtime/Core/Messages/EngineMessages.h"
#include "Runtime/Core/Messages/MessageDescriptor.h"
#include "Runtime/Core/Messages/MessageHandlerTable.h"
#include "Runtime/Core/Objects/ClassRegistration.h"
#include "Runtime/Core/Services/ScreenServices.h"
#include "Runtime/Scene/GameObject/ComponentTransfer.h"
#include "Runtime/Scene/GameObject/GameObject.h"
#include "Runtime/Scene/Transform/RectTransform.h"
#include "Runtime/Scene/Managers/TagManager.h"
#include "Runtime/Loading/BuiltinResources.h"
#include "Runtime/Meshes/Mesh/Mesh.h"
#include "Runtime/Serialization/Transfer/PPtr.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/UI/CanvasGroup.h"
#include "Runtime/UI/CanvasRenderer.h"
#include "Runtime/UI/UICanvasManager.h"

ORVIX_PPTR_TYPE_STRING(Camera)

namespace UI
{
using Orvix::Material;

namespace
{
const int kDefaultMaterialHideFlags = 61;
Material* s_DefaultCanvasMaterial = nullptr;
Material* s_DefaultCanvasTextMaterial = nullptr;

Object* CanvasFactory(MemLabelIdentifier label, ObjectCreationMode) { return NewObjectWithLabel<Canvas>(label); }

void HandleCanvasTransformChanged(Object* receiver, int, MessageData& data)
{
    if (Canvas* canvas = ObjectCast<Canvas>(receiver))
        canvas->OnTransformChanged(data.GetInt());
}

// AddToManager and other senders reach the canvases below through this message, and each looks for
// its nearest canvas again. An unregistered canvas holds no place that it could leave, so it is
// skipped.
void HandleHierarchyChanged(Object* receiver, int, MessageData&)
{
    if (Canvas* canvas = ObjectCast<Canvas>(receiver))
        if (canvas->IsAddedToManager())
            canvas->UpdateCanvasParent();
}

// Depth first, a parent before its children. RebuildElementList relies on this order: it becomes
// the element order, and its mask stack needs everything below a mask to follow that mask without
// a gap.
void CollectRenderers(Transform& transform, std::vector<CanvasRenderer*>& out)
{
    if (Orvix::GameObject* go = transform.GetGameObjectPtr())
        for (size_t i = 0; i < go->GetComponentCount(); ++i)
            if (CanvasRenderer* r = ObjectCast<CanvasRenderer>(&go->GetComponentAtIndex(i)))
                out.push_back(r);
    for (size_t i = 0; i < transform.GetChildrenCount(); ++i)
        CollectRenderers(transform.GetChild(i), out);
}

// A transform counts as its own ancestor; a null t gives false.
bool IsAncestorOf(const Transform* ancestor, const Transform* t)
{
    for (const Transform* p = t; p != nullptr; p = p->GetParent())
        if (p == ancestor)
            return true;
    return false;
}

// The shader by its name, else the built-in resource of that shader.
Material* MakeDefaultMaterial(const char* shaderName, const char* resourceName, const char* name)
{
    ScriptMapper* mapper = GetScriptMapperPtr();
    Object* shader = mapper != nullptr ? mapper->LookupShaderByName(shaderName) : nullptr;
    if (shader == nullptr)
        shader = GetBuiltinResource<Object>(ClassID_Shader, resourceName);
    // When both lookups fail the material is requested with shader ID 0.
    Material* material = Material::CreateFromShader(shader != nullptr ? shader->GetInstanceID() : 0, kDefaultMaterialHideFlags);
    if (material != nullptr)
        material->SetName(name);
    return material;
}
}

// --- Render data ------------------------------------------------------------------------

UIRenderElement& CanvasRenderData::AppendUnlinkedElement()
{
    // The returned reference points into the list, so fill the element in before appending
    // another: growth can move the elements.
    elements.push_back(UIRenderElement());
    SetDirty();
    return elements.back();
}

// Both indices are taken before anything is appended. They drift apart because elements without a
// slot count only in the first: for a renderer, a placeholder and a renderer, the last slot gets
// elementIndex 2 and slotIndex 1. AssignDepthsFrom finds the placeholders by that gap.
UIRenderElement& CanvasRenderData::AppendElement(CanvasRendererSlot& slot)
{
    slot.container = this;
    slot.elementIndex = static_cast<int>(elements.size());
    slot.slotIndex = static_cast<int>(slots.size());
    slot.absoluteDepth = -1;
    slots.push_back(&slot);
    return AppendUnlinkedElement();
}

void CanvasRenderData::Detach(CanvasRendererSlot& slot)
{
    // The entry is set to null rather than erased, so the slotIndex of the slots behind it stays
    // right. Comparing the pointer as well keeps an outdated index from clearing another
    // renderer's entry.
    if (slot.container == this && slot.slotIndex >= 0 && static_cast<size_t>(slot.slotIndex) < slots.size() &&
        slots[static_cast<size_t>(slot.slotIndex)] == &slot)
        slots[static_cast<size_t>(slot.slotIndex)] = nullptr;
    slot.Reset();
    SetDirty();
}

void CanvasRenderData::Clear()
{
    // A slot that has since joined another container keeps its link; only those that still name
    // this one are reset.
    for (size_t i = 0; i < slots.size(); ++i)
        if (slots[i] != nullptr && slots[i]->container == this)
            slots[i]->Reset();
    slots.clear();
    elements.clear();
}

uint32_t ComputeCanvasSortingValue(int sortingLayerValue, int sortingOrder)
{
    // Packs layer and order so that a plain unsigned comparison sorts by signed layer first, then
    // by signed order. Flipping the top bit and adding 0x8000 move negative values below positive
    // ones: layer 0, order 0 gives 0x80008000, layer 0, order 1 gives 0x80008001, and layer -1,
    // order 0 gives 0x7FFF8000.
    return ((static_cast<uint32_t>(static_cast<uint16_t>(sortingLayerValue)) << 16) ^ 0x80000000u) |
           static_cast<uint16_t>(sortingOrder + 0x8000);
}

// --- Canvas ----------------------------------------------------------------------------

Canvas::Canvas(MemLabelIdentifier label)
    : Behaviour(label), m_RenderMode(kRenderModeWorldSpace), m_Camera(0), m_Parent(nullptr), m_OrderInParent(0.0f),
      m_ScaleFactor(1.0f), m_ReferencePixelsPerUnit(100.0f), m_PixelPerfect(false), m_OverridePixelPerfect(false),
      m_ReceivesEvents(true), m_PlaneDistance(100.0f), m_SortingLayerID(0), m_SortingOrder(0), m_OverrideSorting(false),
      m_BoundsDirty(true), m_SortingLayerValue(0)
{
}

Canvas::~Canvas()
{
    // After MainThreadCleanup the slot list is already empty, so Clear reaches no renderer from
    // here.
    DestroyBatchedMeshes(m_RenderData.batchedMeshes);
    m_RenderData.Clear();
}

// A destroyed canvas's destructor runs on the delete thread: the canvas
// manager's roots and sets, the batched meshes (objects) and the renderers'
// slots are main-thread state, so the canvas leaves them here.
void Canvas::MainThreadCleanup()
{
    if (UICanvasManager* manager = GetUICanvasManagerPtr())
    {
        manager->RemoveCanvas(this);
        manager->ForgetCanvas(this);
    }
    DestroyBatchedMeshes(m_RenderData.batchedMeshes);
    m_RenderData.Clear();
    Behaviour::MainThreadCleanup();
}

template<class TransferFunction>
void Canvas::Transfer(TransferFunction& transfer)
{
    Behaviour::Transfer(transfer);
    transfer.SetVersion(2);
    transfer.Transfer(m_RenderMode, "m_RenderMode");
    // The camera is held as an instance ID and wrapped only for the transfer. Taking the ID back
    // afterwards serves reading and writing alike, since writing leaves it unchanged.
    PPtr<Camera> camera(m_Camera);
    transfer.Transfer(camera, "m_Camera");
    m_Camera = camera.GetInstanceID();
    transfer.Transfer(m_PlaneDistance, "m_PlaneDistance");
    transfer.Transfer(m_PixelPerfect, "m_PixelPerfect");
    transfer.Transfer(m_ReceivesEvents, "m_ReceivesEvents");
    transfer.Transfer(m_OverrideSorting, "m_OverrideSorting");
    transfer.Transfer(m_OverridePixelPerfect, "m_OverridePixelPerfect");
    // Pads the stream after the run of bools so that the integers that follow start aligned.
    transfer.Align();
    transfer.Transfer(m_SortingLayerID, "m_SortingLayerID");
    transfer.Transfer(m_SortingOrder, "m_SortingOrder");
}

IMPLEMENT_OBJECT_SERIALIZE(Canvas)
INSTANTIATE_OBJECT_TRANSFER(Canvas)

void Canvas::Reset()
{
    // The scale factor and the reference pixels per unit keep their values here; they are not
    // among the transferred fields either.
    Behaviour::Reset();
    m_RenderMode = kRenderModeWorldSpace;
    m_Camera = 0;
    m_PlaneDistance = 100.0f;
    m_PixelPerfect = m_OverridePixelPerfect = m_OverrideSorting = false;
    m_ReceivesEvents = true;
    m_SortingLayerID = 0;
    m_SortingOrder = 0;
}

Canvas& Canvas::GetRootCanvas()
{
    // The walk passes through canvases that override sorting: those are listed by the manager, yet
    // they keep their parent and take the shared settings from the top of the tree.
    Canvas* c = this;
    while (c->m_Parent != nullptr)
        c = c->m_Parent;
    return *c;
}

Camera* Canvas::GetCamera()
{
    return ObjectCast<Camera>(Object::IDToPointer(GetRootCanvas().m_Camera));
}

int Canvas::GetEffectiveRenderMode()
{
    Canvas& root = GetRootCanvas();
    // Camera mode without a living camera acts as overlay. A caller that gets the camera mode from
    // here can therefore use GetCamera() without a null test, as GetPixelRect and the placement
    // code do.
    if (root.m_RenderMode == kRenderModeScreenSpaceCamera && GetCamera() == nullptr)
        return kRenderModeScreenSpaceOverlay;
    return root.m_RenderMode;
}

bool Canvas::GetPixelPerfect()
{
    Canvas* c = this;
    while (c->m_Parent != nullptr && c->m_OverridePixelPerfect)
        c = c->m_Parent;
    return c->m_PixelPerfect;
}

int Canvas::GetRenderOrder() const
{
    UICanvasManager* manager = GetUICanvasManagerPtr();
    return manager != nullptr ? manager->IndexOfRoot(this) : 0;
}

Rectf Canvas::GetPixelRect()
{
    if (GetEffectiveRenderMode() == kRenderModeScreenSpaceCamera)
        return GetCamera()->GetPixelRect();
    ScreenServices& screen = GetScreenServices();
    return Rectf(0.0f, 0.0f, static_cast<float>(screen.GetWidth()), static_cast<float>(screen.GetHeight()));
}

float Canvas::GetCanvasAlpha()
{
    // Each level covers the groups between its own transform and its parent canvas's, with the
    // parent's alpha, found by recursion, as the value to go on from. A canvas without a parent
    // starts from 1.
    if (m_Parent != nullptr)
        return ComputeGroupAlpha(GetTransformPtr(), m_Parent->GetTransformPtr(), m_Parent->GetCanvasAlpha());
    return ComputeGroupAlpha(GetTransformPtr(), nullptr, 1.0f);
}

RectTransform* Canvas::GetRectTransform() const
{
    return CastToRectTransform(GetTransformPtr());
}

void Canvas::BroadcastDimensionsChange()
{
    if (Transform* t = GetTransformPtr())
    {
        MessageData data;
        t->BroadcastMessageToHierarchy(kOnRectTransformDimensionsChange, data);
    }
}

void Canvas::SetRenderMode(int mode)
{
    Canvas& root = GetRootCanvas();
    if (root.m_RenderMode == mode)
        return;
    root.m_RenderMode = mode;
    root.UpdateCanvasRectTransform(true);
}

void Canvas::SetCamera(Camera* camera)
{
    GetRootCanvas().m_Camera = camera != nullptr ? camera->GetInstanceID() : 0;
}

void Canvas::SetScaleFactor(float value)
{
    // NaN has to be refused first: it compares false with everything, so std::max would hand it
    // back and it would end up as a divisor in the canvas size. Zero and negative factors become
    // 0.0001.
    if (std::isnan(value))
        return;
    value = std::max(value, 0.0001f);
    Canvas& root = GetRootCanvas();
    if (value == root.m_ScaleFactor)
        return;
    root.m_ScaleFactor = value;
    // The root is resized before the broadcast so that the receivers see the new size.
    root.UpdateCanvasRectTransform(true);
    root.BroadcastDimensionsChange();
}

void Canvas::SetReferencePixelsPerUnit(float value)
{
    value = std::max(value, 0.0001f);
    Canvas& root = GetRootCanvas();
    if (value == root.m_ReferencePixelsPerUnit)
        return;
    root.m_ReferencePixelsPerUnit = value;
    root.BroadcastDimensionsChange();
}

void Canvas::SetPixelPerfect(bool value)
{
    // Stored on this canvas, not on the root; GetPixelPerfect picks the canvas whose value counts.
    if (value == m_PixelPerfect)
        return;
    m_PixelPerfect = value;
    BroadcastDimensionsChange();
}

void Canvas::SetPlaneDistance(float value)
{
    m_PlaneDistance = value;
    // Sizing and placement read the distance only on a canvas without a parent. A nested canvas
    // just stores it, and it takes effect if the canvas becomes a root.
    if (m_Parent == nullptr)
    {
        if (UICanvasManager* manager = GetUICanvasManagerPtr())
            manager->SortRoots();
        m_RenderData.SetDirty();
    }
}

void Canvas::SetOverrideSorting(bool value)
{
    if (m_Parent == nullptr || value == m_OverrideSorting)
        return;
    // LeavePlace reads the flag to tell which list holds the canvas, so it must run before the
    // flag changes and TakePlace after it.
    LeavePlace();
    m_OverrideSorting = value;
    TakePlace();
}

void Canvas::SetSortingOrder(int value)
{
    // Cut to 16 bits, the width ComputeCanvasSortingValue packs: 40000 wraps to -25536.
    m_SortingOrder = static_cast<int16_t>(value);
    if (GetEffectiveRenderMode() == kRenderModeScreenSpaceOverlay)
        if (UICanvasManager* manager = GetUICanvasManagerPtr())
            manager->SortRoots();
}

void Canvas::SetSortingLayerID(int id)
{
    // Sorting layers do not apply to overlay canvases, and CompareCanvasChildren skips them there
    // too. In the other modes an ID the tag manager does not know is replaced by 0.
    if (GetEffectiveRenderMode() == kRenderModeScreenSpaceOverlay)
        return;
    TagManager* tags = GetTagManager();
    if (tags == nullptr || !tags->IsSortingLayerUniqueIDValid(static_cast<uint32_t>(id)))
        id = 0;
    if (id == m_SortingLayerID)
        return;
    m_SortingLayerID = id;
    RecomputeSortingLayerValue();
}

void Canvas::RecomputeSortingLayerValue()
{
    // The ID names a layer, while the value gives its position for sorting. It is cached here, so
    // it has to be derived again whenever the ID changes.
    TagManager* tags = GetTagManager();
    m_SortingLayerValue =
        static_cast<int16_t>(tags != nullptr ? tags->GetSortingLayerValueFromUniqueID(static_cast<uint32_t>(m_SortingLayerID)) : 0);
}

// --- Sizing and placement ----------------------------------------------------------------

void Canvas::UpdateCanvasRectTransform(bool placeInFrontOfCamera)
{
    // Only a parentless canvas in one of the two screen modes has its rect driven; nested and
    // world-space canvases keep the rect they were given.
    if (m_Parent != nullptr || (m_RenderMode != kRenderModeScreenSpaceOverlay && m_RenderMode != kRenderModeScreenSpaceCamera))
        return;
    RectTransform* rt = GetRectTransform();
    if (rt == nullptr)
        return;
    // With both anchors at the same point the size delta is the size itself, and the centred pivot
    // makes the position the middle of the canvas.
    rt->SetAnchorMin(Vector2f(0.0f, 0.0f));
    rt->SetAnchorMax(Vector2f(0.0f, 0.0f));
    rt->SetPivot(Vector2f(0.5f, 0.5f));

    const int mode = GetEffectiveRenderMode();
    float w = 0.0f, h = 0.0f, scale = m_ScaleFactor;
    if (mode == kRenderModeScreenSpaceOverlay)
    {
        ScreenServices& screen = GetScreenServices();
        w = static_cast<float>(screen.GetWidth());
        h = static_cast<float>(screen.GetHeight());
    }
    else
    {
        Camera* camera = GetCamera();
        const Rectf pixels = camera->GetPixelRect();
        w = pixels.width;
        h = pixels.height;
        double worldPerPixel = 1.0;
        // A camera rect without height would divide by zero, so the scale then stays at one world
        // unit per pixel.
        if (h != 0.0f && !std::isnan(h))
        {
            // World units per pixel is the visible height at the canvas divided by the pixel
            // height. Orthographic size 5 on 1000 pixels gives 2 * 5 / 1000 = 0.01. In perspective
            // the height depends on the distance: a 90 degree field of view at distance 100 shows
            // 2 * 100 * tan(45 degrees) = 200 units, so 0.2 per pixel. Dividing by 360 rather than
            // 180 halves the angle.
            if (camera->GetOrthographic())
                worldPerPixel = 2.0 * camera->GetOrthographicSize() / h;
            else
                worldPerPixel = 2.0 * m_PlaneDistance * std::tan(camera->GetFov() * 3.14159265358979323846 / 360.0) / h;
        }
        scale = static_cast<float>(worldPerPixel * m_ScaleFactor);
    }
    // The size is in canvas units and the scale brings it back to pixels: a 1920 x 1080 overlay
    // with factor 2 becomes 960 x 540 at scale 2. Both are written only when they differ, which
    // leaves the transform of an unchanged canvas alone.
    const Vector2f size(w / m_ScaleFactor, h / m_ScaleFactor);
    if (!(rt->GetSizeDelta() == size))
        rt->SetSizeDelta(size);
    const Vector3f scale3(scale, scale, scale);
    if (!(rt->GetLocalScale() == scale3))
        rt->SetLocalScale(scale3);
    if (mode == kRenderModeScreenSpaceCamera)
    {
        if (placeInFrontOfCamera)
            UpdateCameraSpacePlacement();
    }
    else
    {
        // Half the screen size puts the lower left corner at the origin, (960, 540) for 1920 x
        // 1080, which is where ComputeOverlayMatrix expects it.
        rt->SetAnchoredPosition(Vector2f(w * 0.5f, h * 0.5f));
        const Quaternionf rotation = rt->GetRotation();
        if (rotation.x != 0.0f || rotation.y != 0.0f || rotation.z != 0.0f || rotation.w != 1.0f)
            rt->SetRotation(Quaternionf());
    }
}

int Canvas::UpdateCameraSpacePlacement()
{
    // The result tells what had to change: 0x01 for the position, 0x02 for the rotation, 0 when
    // the canvas was in place already or is not driven by a camera.
    if (m_Parent != nullptr || GetEffectiveRenderMode() != kRenderModeScreenSpaceCamera)
        return 0;
    Camera* camera = GetCamera();
    Transform* own = GetTransformPtr();
    Transform* cameraTransform = camera->GetGameObjectPtr() != nullptr ? camera->GetGameObject().GetTransformComponent() : nullptr;
    // A canvas above its own camera is left alone: moving it would carry the camera along, and the
    // target would move away again with every call.
    if (own == nullptr || cameraTransform == nullptr || IsAncestorOf(own, cameraTransform))
        return 0;
    int bits = 0;
    const Quaternionf cameraRotation = cameraTransform->GetRotation();
    const Vector3f target =
        cameraTransform->GetPosition() + RotateVectorByQuat(cameraRotation, Vector3f(0.0f, 0.0f, m_PlaneDistance));
    if (!(own->GetPosition() == target))
    {
        own->SetPosition(target);
        bits |= 0x01;
    }
    const Quaternionf rotation = own->GetRotation();
    if (rotation.x != cameraRotation.x || rotation.y != cameraRotation.y || rotation.z != cameraRotation.z ||
        rotation.w != cameraRotation.w)
    {
        own->SetRotation(cameraRotation);
        bits |= 0x02;
    }
    return bits;
}

Matrix4x4f Canvas::ComputeOverlayMatrix()
{
    ScreenServices& screen = GetScreenServices();
    Matrix4x4f projection;
    // The box spans the screen in pixels, the units an overlay root is placed in. The root's
    // matrix is used even for a nested canvas because element matrices are relative to the root.
    projection.SetOrtho(0.0f, static_cast<float>(screen.GetWidth()), 0.0f, static_cast<float>(screen.GetHeight()), -1000.0f,
                        1000.0f);
    Matrix4x4f out;
    Transform* rootTransform = GetRootCanvas().GetTransformPtr();
    MultiplyMatrices4x4(projection, rootTransform != nullptr ? rootTransform->GetLocalToWorldMatrix() : Matrix4x4f(), out);
    return out;
}

// --- Tree of canvases ---------------------------------------------------------------------

void Canvas::SetBoundsDirtyUpward()
{
    // The bounds of a canvas include those of its children, so a change makes the cached box of
    // each canvas above it stale as well.
    for (Canvas* c = this; c != nullptr; c = c->m_Parent)
        c->m_BoundsDirty = true;
}

void Canvas::LeavePlace()
{
    // Must see the same m_Parent and m_OverrideSorting as when the place was taken, or it looks in
    // the wrong list. Change either of them only between LeavePlace and TakePlace.
    if (m_Parent == nullptr || m_OverrideSorting)
    {
        if (UICanvasManager* manager = GetUICanvasManagerPtr())
            manager->RemoveCanvas(this);
    }
    else
    {
        std::vector<Canvas*>& siblings = m_Parent->m_Children;
        siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
        m_Parent->SetElementsDirty();
    }
}

void Canvas::TakePlace()
{
    if (m_Parent == nullptr || m_OverrideSorting)
    {
        if (UICanvasManager* manager = GetUICanvasManagerPtr())
            manager->AddCanvas(this);
    }
    else
    {
        // Appended at the end for now; the parent's next rebuild sorts the children.
        m_Parent->m_Children.push_back(this);
        m_Parent->SetElementsDirty();
    }
}

void Canvas::UpdateCanvasParent()
{
    Canvas* newParent = nullptr;
    Transform* own = GetTransformPtr();
    // The search starts one level up, so a canvas never finds itself, and it stops at the nearest
    // registered canvas; unregistered ones are passed over.
    for (Transform* t = own != nullptr ? own->GetParent() : nullptr; t != nullptr && newParent == nullptr; t = t->GetParent())
    {
        Orvix::GameObject* go = t->GetGameObjectPtr();
        if (go == nullptr)
            continue;
        for (size_t i = 0; i < go->GetComponentCount(); ++i)
        {
            Canvas* c = ObjectCast<Canvas>(&go->GetComponentAtIndex(i));
            if (c != nullptr && c->IsAddedToManager())
            {
                newParent = c;
                break;
            }
        }
    }
    if (newParent == m_Parent)
        return;
    // The old chain is marked while m_Parent still leads to it; after the switch it could no
    // longer be reached from here.
    SetBoundsDirtyUpward();
    if (newParent != nullptr)
        newParent->SetBoundsDirtyUpward();
    LeavePlace();
    m_Parent = newParent;
    TakePlace();
}

void Canvas::OnTransformChanged(int mask)
{
    if (!IsAddedToManager())
        return;
    // The parent search comes first, because the steps after it use the parent and the root that
    // it may have changed.
    if (mask & 0x20)
        UpdateCanvasParent();
    if ((mask & 0x80) && m_Parent != nullptr)
        m_Parent->SetElementsDirty();
    // Maps world space into the root's space. Nested canvases use the root too, so the elements of
    // a whole tree share one space.
    if (Transform* rootTransform = GetRootCanvas().GetTransformPtr())
        m_RenderData.matrix = rootTransform->GetWorldToLocalMatrix();
    if (m_Parent != nullptr)
        m_Parent->SetBatchesDirty();
}

void Canvas::OnCreatedOrLoaded(AwakeFromLoadMode mode)
{
    Behaviour::OnCreatedOrLoaded(mode);
    m_RenderData.SetDirty();
    if (IsAddedToManager() && mode == 0)
    {
        UpdateCanvasRectTransform(true);
        BroadcastDimensionsChange();
    }
    // Only the layer ID is transferred, so the cached value is derived again after loading. The
    // mask picks the modes with bit 1, 4 or 8 set; modes 0 and 2 leave the value alone.
    if (mode & 0xD)
        RecomputeSortingLayerValue();
}

void Canvas::CheckConsistency()
{
    Behaviour::CheckConsistency();
    m_ScaleFactor = std::max(m_ScaleFactor, 0.001f);
    // A transfer writes m_OverrideSorting directly, without the change of place SetOverrideSorting
    // makes. The canvas may then be in the wrong list, so it is moved to the one its flag calls
    // for.
    if (m_Parent != nullptr && IsAddedToManager())
    {
        std::vector<Canvas*>& siblings = m_Parent->m_Children;
        const bool listed = std::find(siblings.begin(), siblings.end(), this) != siblings.end();
        UICanvasManager* manager = GetUICanvasManagerPtr();
        // An index at or past the number of roots is taken to mean that the canvas is not listed.
        const bool rooted = manager != nullptr && manager->IndexOfRoot(this) < static_cast<int>(manager->GetRoots().size());
        if (m_OverrideSorting)
        {
            if (listed)
                siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
            if (!rooted && manager != nullptr)
                manager->AddCanvas(this);
        }
        else
        {
            if (rooted)
                manager->RemoveCanvas(this);
            if (!listed)
                siblings.push_back(this);
        }
    }
    if (GetEffectiveRenderMode() == kRenderModeScreenSpaceOverlay)
        if (UICanvasManager* manager = GetUICanvasManagerPtr())
            manager->SortRoots();
}

void Canvas::AddToManager()
{
    // The canvas enters the manager's list first; the broadcast then lets the canvases below
    // search for their parent again.
    if (UICanvasManager* manager = GetUICanvasManagerPtr())
        manager->AddCanvas(this);
    if (Transform* t = GetTransformPtr())
    {
        MessageData data;
        t->BroadcastMessageToHierarchy(kOnCanvasHierarchyChanged, data);
    }
    // Read after the broadcast, which can give the canvas a parent and with it another root.
    if (Transform* rootTransform = GetRootCanvas().GetTransformPtr())
        m_RenderData.matrix = rootTransform->GetWorldToLocalMatrix();
    m_RenderData.SetDirty();
    if (m_Parent != nullptr)
        m_Parent->m_RenderData.SetDirty();
}

void Canvas::RemoveFromManager()
{
    // Has to come before m_Parent is cleared, since the parent's list may be the one to leave.
    LeavePlace();
    // The nested canvases find their parent again past this one, which is
    // no longer registered.
    std::vector<Canvas*> children;
    // The list is moved out first, so changes of place made by the children cannot disturb the
    // loop over it.
    children.swap(m_Children);
    m_Parent = nullptr;
    for (size_t i = 0; i < children.size(); ++i)
    {
        children[i]->m_Parent = nullptr;
        if (children[i]->IsAddedToManager())
        {
            // With its parent cleared, the child joins the manager's list first. It stays there if
            // the search finds no canvas; if one is found, UpdateCanvasParent has a place to take
            // it out of.
            children[i]->TakePlace();
            children[i]->UpdateCanvasParent();
        }
    }
    if (UICanvasManager* manager = GetUICanvasManagerPtr())
        manager->ForgetCanvas(this);
    DestroyBatchedMeshes(m_RenderData.batchedMeshes);
    m_RenderData.Clear();
    // Marks the emptied data dirty so that the next UpdateBatches collects the elements again.
    m_RenderData.SetDirty();
}

// --- Element list ------------------------------------------------------------------------

void Canvas::AppendPlaceholderElement(Canvas& child)
{
    // Marks where a nested canvas falls among this canvas's elements. It has no vertices and no
    // slot, and the missing slot is what lets AssignDepthsFrom notice it.
    UIRenderElement& e = m_RenderData.AppendUnlinkedElement();
    Transform* childTransform = child.GetTransformPtr();
    MultiplyMatrices4x4(m_RenderData.matrix, childTransform != nullptr ? childTransform->GetLocalToWorldMatrix() : Matrix4x4f(),
                        e.matrix);
    if (RectTransform* rt = child.GetRectTransform())
    {
        const Rectf r = rt->GetRect();
        // Width and height can be negative: x = 10 with width -4 covers 6 to 10.
        e.bounds = MinMaxAABB(Vector3f(std::min(r.x, r.x + r.width), std::min(r.y, r.y + r.height), 0.0f),
                              Vector3f(std::max(r.x, r.x + r.width), std::max(r.y, r.y + r.height), 0.0f));
        // The bounds stay in the child's own space, while the rect is the upright box around the
        // corners in the root's space, so a rotated child is still covered entirely.
        Vector3f corners[8];
        AABB(e.bounds).GetCorners(corners);
        MinMaxAABB box;
        for (int i = 0; i < 8; ++i)
            box.Encapsulate(e.matrix.MultiplyPoint3(corners[i]));
        const AABB world(box);
        e.rect = Rectf(world.m_Center.x - world.m_Extent.x, world.m_Center.y - world.m_Extent.y, 2.0f * world.m_Extent.x,
                       2.0f * world.m_Extent.y);
    }
    e.vertexCount = 0;
    e.isNestedCanvas = true;
    e.order = static_cast<int>(m_RenderData.elements.size()) - 1;
}

void Canvas::RebuildElementList()
{
    // This also collects the renderers that belong to nested canvases; the canvas AddToCanvas
    // returns tells them apart.
    std::vector<CanvasRenderer*> renderers;
    if (Transform* own = GetTransformPtr())
        CollectRenderers(*own, renderers);
    m_RenderData.Clear();
    // -1 stands for a child that has no placeholder yet.
    for (size_t i = 0; i < m_Children.size(); ++i)
        m_Children[i]->m_OrderInParent = -1.0f;

    std::vector<CanvasRenderer*> masks;
    int placeholders = 0;
    for (size_t i = 0; i < renderers.size(); ++i)
    {
        CanvasRenderer* r = renderers[i];
        // Once a renderer lies outside the innermost open mask, that mask's content is complete,
        // and the mask is added a second time to close it. Mask M with child A, followed by
        // sibling B, gives M, A, M, B.
        while (!masks.empty() && masks.back() != r &&
               !IsAncestorOf(masks.back()->GetTransformPtr(), r->GetTransformPtr()->GetParent()))
        {
            masks.back()->AddToCanvas(this, true);
            masks.pop_back();
        }
        if (r->GetIsMask())
            masks.push_back(r);
        Canvas* found = r->AddToCanvas(this, false);
        if (found == nullptr || found == this)
            continue;
        Canvas* child = found;
        // A renderer may belong to a canvas several levels down, so climb to the direct child that
        // leads there. That child gets a single placeholder, at the first renderer found below it.
        while (child->m_Parent != nullptr && child->m_Parent != this)
            child = child->m_Parent;
        if (child->m_Parent != this ||
            std::find(m_Children.begin(), m_Children.end(), child) == m_Children.end())
            continue;
        if (child->m_OrderInParent == -1.0f)
        {
            AppendPlaceholderElement(*child);
            child->m_OrderInParent = static_cast<float>(placeholders++);
        }
    }
    // Masks still open at the end are closed innermost first.
    while (!masks.empty())
    {
        masks.back()->AddToCanvas(this, true);
        masks.pop_back();
    }
    // Sorting needs the placeholder numbers set above, and numbering the depths needs the sorted
    // children.
    SortChildren();
    Canvas* start = this;
    // Depths are counted through from the top of the group, which is the root or the nearest
    // canvas with its own sorting, so one canvas's rebuild renumbers the whole group.
    while (start->m_Parent != nullptr && !start->m_OverrideSorting)
        start = start->m_Parent;
    start->AssignAbsoluteDepths();
    m_RenderData.batchesDirty = true;
    // Cleared last, because appending elements sets the dirty flags again.
    m_RenderData.elementsDirty = false;
}

// Orders by layer, except in overlay mode, then by sorting order, then by placeholder number.
// Children without a placeholder go last: numbers -1, 1, 0 come out as 0, 1, -1. Equal children
// compare false both ways, as std::sort requires.
bool CompareCanvasChildren(Canvas* a, Canvas* b)
{
    if (a->GetEffectiveRenderMode() != kRenderModeScreenSpaceOverlay && a->GetSortingLayerValue() != b->GetSortingLayerValue())
        return a->GetSortingLayerValue() < b->GetSortingLayerValue();
    if (a->GetSortingOrder() != b->GetSortingOrder())
        return a->GetSortingOrder() < b->GetSortingOrder();
    return a->GetOrderInParent() != -1.0f && (b->GetOrderInParent() == -1.0f || a->GetOrderInParent() < b->GetOrderInParent());
}

void Canvas::SortChildren()
{
    std::sort(m_Children.begin(), m_Children.end(), &CompareCanvasChildren);
}

void Canvas::AssignAbsoluteDepths()
{
    int counter = 0;
    AssignDepthsFrom(counter);
}

void Canvas::AssignDepthsFrom(int& counter)
{
    // j is the element position and child the next nested canvas. A slot whose elementIndex is
    // ahead of j means a placeholder sits at j, and the next child in sorted order is numbered
    // there. With elements renderer, placeholder, renderer and a child holding two renderers, the
    // depths are 0, then 1 and 2 in the child, then 3.
    size_t child = 0;
    int j = 0;
    for (size_t i = 0; i < m_RenderData.slots.size();)
    {
        CanvasRendererSlot* slot = m_RenderData.slots[i];
        if (slot == nullptr)
        {
            // A detached slot left its element in the list, so the position still advances, but no
            // depth is used up.
            ++j;
            ++i;
            continue;
        }
        if (slot->elementIndex > j && child < m_Children.size())
        {
            m_Children[child++]->AssignDepthsFrom(counter);
            ++j;
            continue;
        }
        slot->absoluteDepth = counter++;
        ++j;
        ++i;
    }
    // Children that no placeholder accounted for are numbered after everything else.
    for (; child < m_Children.size(); ++child)
        m_Children[child]->AssignDepthsFrom(counter);
}

bool Canvas::UpdateBatches()
{
    const float alpha = GetCanvasAlpha();
    // The list is rebuilt before the sync and the batching because both work on its elements.
    if (m_RenderData.elementsDirty)
        RebuildElementList();
    if (UICanvasManager* manager = GetUICanvasManagerPtr())
        manager->SyncDirtyRenderers(this);
    if (m_RenderData.batchesDirty)
    {
        // At alpha 0 no elements are handed over, so an invisible canvas is batched as an empty
        // one.
        BuildCanvasBatches(m_RenderData.elements.data(), alpha > 0.0f ? static_cast<int>(m_RenderData.elements.size()) : 0,
                           alpha, m_RenderData.batchedMeshes);
        m_RenderData.batchesDirty = false;
        SetBoundsDirtyUpward();
    }
    return CountCanvasBatches(m_RenderData.batchedMeshes) > 0;
}

AABB Canvas::GetBounds()
{
    if (m_BoundsDirty)
    {
        MinMaxAABB box;
        for (CanvasBatchedMeshMap::iterator it = m_RenderData.batchedMeshes.begin(); it != m_RenderData.batchedMeshes.end();
             ++it)
        {
            if (it->second.mesh == nullptr)
                continue;
            const MinMaxAABB local(it->second.mesh->GetLocalAABB());
            if (it->second.mesh->GetVertexCount() == 0)
                continue;
            box.Encapsulate(local.m_Min);
            box.Encapsulate(local.m_Max);
        }
        for (size_t i = 0; i < m_Children.size(); ++i)
        {
            // The call refreshes the child's m_Bounds, so it has to come before the validity test.
            // The test looks at m_Bounds because the returned box is a default AABB for an empty
            // child and would falsely widen this one.
            const MinMaxAABB child(m_Children[i]->GetBounds());
            if (m_Children[i]->m_Bounds.IsValid())
            {
                box.Encapsulate(child.m_Min);
                box.Encapsulate(child.m_Max);
            }
        }
        m_Bounds = box;
        m_BoundsDirty = false;
    }
    return m_Bounds.IsValid() ? AABB(m_Bounds) : AABB();
}

Material* Canvas::GetDefaultCanvasMaterial()
{
    // Created on first use and shared from then on. If creation fails the pointer stays null, and
    // the next call tries again.
    if (s_DefaultCanvasMaterial == nullptr)
        s_DefaultCanvasMaterial = MakeDefaultMaterial("UI/Default", "UI-Default.shader", "Default UI Material");
    return s_DefaultCanvasMaterial;
}

Material* Canvas::GetDefaultCanvasTextMaterial()
{
    if (s_DefaultCanvasTextMaterial == nullptr)
        s_DefaultCanvasTextMaterial = MakeDefaultMaterial("UI/Default Font", "UI-DefaultFont.shader", "Default Text Material");
    return s_DefaultCanvasTextMaterial;
}

void RegisterClass_Canvas()
{
    // Behaviour needs its class record before Canvas can be registered below it.
    if (Object::GetClassRecord(ClassID_Behaviour) == nullptr)
        RegisterClassByID(ClassID_Behaviour);
    Object::RegisterClass(ClassID_Canvas, ClassID_Behaviour, "Canvas", sizeof(Canvas), &CanvasFactory, false, true);
}

void InitializeClass_Canvas()
{
    // This message carries an int, the change mask that OnTransformChanged tests; the hierarchy
    // message has no parameter.
    RegisterMessageHandler(ClassID_Canvas, kOnTransformChanged, &HandleCanvasTransformChanged, kMessageParameterInt);
    RegisterMessageHandler(ClassID_Canvas, kOnCanvasHierarchyChanged, &HandleHierarchyChanged, kMessageParameterNone);
}

void CleanupClass_Canvas()
{
    // Forgetting the pointers makes the next request create the materials anew instead of
    // returning old ones.
    s_DefaultCanvasMaterial = nullptr;
    s_DefaultCanvasTextMaterial = nullptr;
}
}
