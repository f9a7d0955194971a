/*
 * Keeps one UI renderer's vertices, colour, texture and materials and copies them into its
 * elements in a canvas's list. Setters store the value here and collect dirty bits through
 * SetDirty; SyncElement later writes just the flagged parts and marks the canvas's batches dirty.
 * Changes to the list itself go another way: they set elementsDirty on the canvases concerned, and
 * AddToCanvas then links a fresh element. A mask can own two elements, an opening and a closing
 * one. Elements point straight at the vertex array owned here, so an array may be freed only once
 * no element reads it.
 */
#include "Runtime/UI/CanvasRenderer.h"

#include <cstring>

#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Core/Messages/EngineMessages.h"
#include "Runtime/Core/Messages/MessageDescriptor.h"
#include "Runtime/Core/Messages/MessageHandlerTable.h"
#include "Runtime/Core/Objects/ClassRegistration.h"
#include "Runtime/GfxDevice/Shaders/ShaderPropertyName.h"
#include "Runtime/Scene/GameObject/ComponentTransfer.h"
#include "Runtime/Scene/GameObject/GameObject.h"
#include "Runtime/Scene/Lifecycle/DestroyObject.h"
#include "Runtime/Scene/Transform/Transform.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/UI/Canvas.h"
#include "Runtime/UI/CanvasGroup.h"
#include "Runtime/UI/UICanvasManager.h"

namespace UI
{
using Orvix::Material;

namespace
{
const int kMaskMaterialHideFlags = 61;

Object* CanvasRendererFactory(MemLabelIdentifier label, ObjectCreationMode)
{
    return NewObjectWithLabel<CanvasRenderer>(label);
}

void HandleRendererTransformChanged(Object* receiver, int, MessageData& data)
{
    if (CanvasRenderer* renderer = ObjectCast<CanvasRenderer>(receiver))
        renderer->OnTransformChanged(data.GetInt());
}

void HandleCanvasGroupChanged(Object* receiver, int, MessageData&)
{
    if (CanvasRenderer* renderer = ObjectCast<CanvasRenderer>(receiver))
        renderer->OnCanvasGroupChanged();
}

// Gives null for a detached slot or an index outside the list. The result points into the element
// array, so do not keep it across an append.
UIRenderElement* ElementOf(const CanvasRendererSlot& slot)
{
    if (!slot.IsAttached() || slot.elementIndex < 0 ||
        static_cast<size_t>(slot.elementIndex) >= slot.container->elements.size())
        return nullptr;
    return &slot.container->elements[static_cast<size_t>(slot.elementIndex)];
}

// Sets elements-dirty on each ancestor canvas of `canvas` in turn, stopping
// after the first whose element list is not empty.
void PropagateElementsDirty(Canvas* canvas)
{
    for (Canvas* c = canvas->GetParentCanvas(); c != nullptr; c = c->GetParentCanvas())
    {
        // Marked before the test, so the canvas that ends the walk is dirty too. With an empty
        // parent and a filled grandparent, both are marked and nothing above them is.
        c->SetElementsDirty();
        if (!c->GetRenderData().elements.empty())
            break;
    }
}

// Computes the axis-aligned extent of the bounds after the transform. All eight corners are needed
// because a rotation can make any of them the outermost. A resulting centre of (10, 5) with extent
// (2, 1) gives x 8, y 4, width 4 and height 2.
void RectFromBounds(const MinMaxAABB& bounds, const Matrix4x4f& m, Rectf& rect)
{
    // Bounds without vertices are not valid; they yield a zero-sized rect at the transformed
    // origin instead of meaningless corners.
    if (!bounds.IsValid())
    {
        const Vector3f c = m.MultiplyPoint3(Vector3f::zero);
        rect = Rectf(c.x, c.y, 0.0f, 0.0f);
        return;
    }
    AABB local(bounds);
    Vector3f corners[8];
    local.GetCorners(corners);
    MinMaxAABB box;
    for (int i = 0; i < 8; ++i)
        box.Encapsulate(m.MultiplyPoint3(corners[i]));
    const AABB world(box);
    const Vector3f& c = world.GetCenter();
    const Vector3f& e = world.GetExtent();
    rect.x = c.x - e.x;
    rect.y = c.y - e.y;
    rect.width = (c.x + e.x) - rect.x;
    rect.height = (c.y + e.y) - rect.y;
}
}

// The search starts at the transform itself, so a canvas on the same game object wins over one
// further up. Null when there is none.
Canvas* FindCanvasInParents(Transform* transform)
{
    for (Transform* t = transform; t != nullptr; t = t->GetParent())
    {
        Orvix::GameObject* go = t->GetGameObjectPtr();
        if (go == nullptr)
            continue;
        if (Canvas* canvas = ObjectCast<Canvas>(go->QueryComponentByType(ClassID_Canvas)))
            return canvas;
    }
    return nullptr;
}

CanvasRenderer::CanvasRenderer(MemLabelIdentifier label)
    : Orvix::Component(label), m_Color(1.0f, 1.0f, 1.0f, 1.0f), m_Vertices(nullptr), m_VertexCount(0),
      m_RetiredVertices(nullptr), m_Material(0),
      m_MaskMaterial(0), m_UnmaskMaterial(0), m_Texture(0), m_DirtyFlags(0), m_IsMask(false), m_Canvas(0)
{
}

// A destroyed renderer's destructor runs on the delete thread: the canvas
// manager's sets are main-thread state, left by MainThreadCleanup.
CanvasRenderer::~CanvasRenderer()
{
    // The container holds pointers to the slots embedded in this object, so they must be unlinked
    // before the memory goes. After MainThreadCleanup these three calls find nothing left to do.
    DetachSlots();
    FreeVertices();
    ReleaseRetiredVertices();
}

template<class TransferFunction>
void CanvasRenderer::Transfer(TransferFunction& transfer)
{
    // Only the base class's data is transferred. Vertices, colour, texture, material and the mask
    // flag are runtime state that has to be set again after loading.
    Orvix::Component::Transfer(transfer);
}

IMPLEMENT_OBJECT_SERIALIZE(CanvasRenderer)
INSTANTIATE_OBJECT_TRANSFER(CanvasRenderer)

void CanvasRenderer::SetDirty(uint16_t bits)
{
    // Bits add up until SyncElement clears them. Without a canvas they simply wait here, as no
    // manager entry is made.
    m_DirtyFlags = static_cast<uint16_t>(m_DirtyFlags | bits);
    if (Canvas* canvas = GetCanvas())
        if (UICanvasManager* manager = GetUICanvasManagerPtr())
            manager->MarkRendererDirty(canvas, this);
}

Canvas* CanvasRenderer::GetCanvas() const
{
    // The canvas is kept as an instance ID and looked up on each call, so callers have to handle
    // null.
    return ObjectCast<Canvas>(Object::IDToPointer(m_Canvas));
}

void CanvasRenderer::SetColor(const ColorRGBAf& color)
{
    if (!(color == m_Color))
        m_Color = color;
    SetDirty(kRendererDirtyColor);
}

void CanvasRenderer::SetAlpha(float alpha)
{
    // Changes the renderer's own colour alpha. The product of the canvas groups is separate and
    // goes into the element's alpha field.
    ColorRGBAf color = m_Color;
    color.a = alpha;
    SetColor(color);
}

void CanvasRenderer::FreeVertices()
{
    // Elements take new vertices only when synchronised, which an inactive
    // renderer is not: its elements go on reading the array they were given.
    const UIRenderElement* opening = ElementOf(m_Slot);
    const UIRenderElement* closing = ElementOf(m_CloseSlot);
    // Whether an element still points at the array decides its fate. Suppose an inactive
    // renderer's element reads A and SetVertices brings B, then C, each of another size: A is
    // retired when B arrives, B is freed when C arrives because no element saw it, and A stays
    // retired. One retired pointer is therefore enough.
    const bool read = m_Vertices != nullptr && ((opening != nullptr && opening->vertices == m_Vertices) ||
                                                (closing != nullptr && closing->vertices == m_Vertices));
    if (read)
    {
        // An older retired array is read no more: the elements read this one.
        ReleaseRetiredVertices();
        m_RetiredVertices = m_Vertices;
    }
    else if (m_Vertices != nullptr)
        ORVIX_FREE(GetMemoryLabel(), m_Vertices);
    m_Vertices = nullptr;
    m_VertexCount = 0;
}

// Call only when no element can still read the retired array: after new vertices were
// synchronised, after detaching, or when a newer array is about to take its place.
void CanvasRenderer::ReleaseRetiredVertices()
{
    if (m_RetiredVertices != nullptr)
        ORVIX_FREE(GetMemoryLabel(), m_RetiredVertices);
    m_RetiredVertices = nullptr;
}

bool CanvasRenderer::SetVertices(const UIVertex* vertices, int count)
{
    // Sizes are checked before any byte count is formed: a negative count or
    // one the batcher refuses would otherwise overflow or draw nothing.
    if (count < 0 || count > kMaxCanvasMeshVertices)
    {
        ErrorStringWithContext("CanvasRenderer vertex count must be between 0 and 65535.", GetInstanceID());
        return false;
    }
    // A null pointer is treated as no vertices, whatever the count says.
    if (count > 0 && vertices == nullptr)
        count = 0;
    // An equal count reuses the array in place, so elements pointing at it see the new vertices at
    // once, while their bounds and rect wait for the next SyncElement.
    if (count != m_VertexCount)
    {
        FreeVertices();
        if (count > 0)
            m_Vertices = static_cast<UIVertex*>(
                ORVIX_MALLOC_ALIGNED(GetMemoryLabel(), static_cast<size_t>(count) * sizeof(UIVertex), 16));
        m_VertexCount = count;
    }
    if (count > 0)
        std::memcpy(m_Vertices, vertices, static_cast<size_t>(count) * sizeof(UIVertex));
    // Bounds derive from the vertices and the rect from the bounds, so the three are flagged
    // together.
    SetDirty(kRendererDirtyRect | kRendererDirtyBounds | kRendererDirtyVertices);
    return true;
}

Material* CanvasRenderer::GetMaterial() const
{
    return ObjectCast<Material>(Object::IDToPointer(m_Material));
}

void CanvasRenderer::SetMaterial(Object* material, Object* texture)
{
    const int materialID = material != nullptr ? material->GetInstanceID() : 0;
    const int textureID = texture != nullptr ? texture->GetInstanceID() : 0;
    const bool materialChanged = materialID != m_Material;
    if (!materialChanged && textureID == m_Texture)
        return;
    m_Material = materialID;
    m_Texture = textureID;
    // The mask materials are copies of the base material and go stale with it; a change of texture
    // alone keeps them. m_Material must already hold the new ID, since CreateMaskMaterials reads
    // it through GetMaterial.
    if (materialChanged)
    {
        DestroyMaskMaterials();
        if (m_IsMask)
            CreateMaskMaterials();
    }
    SetDirty(kRendererDirtyMaterial);
}

void CanvasRenderer::SetIsMask(bool mask)
{
    if (mask == m_IsMask)
        return;
    m_IsMask = mask;
    if (mask)
        CreateMaskMaterials();
    else
        DestroyMaskMaterials();
    // A mask has a closing element and a plain renderer has none, so the list needs rebuilding and
    // not just a new stencil state.
    OnTransformChanged(0x80);
    SetDirty(kRendererDirtyMaterial);
}

// Makes the two copies used by the opening and closing elements. Callers have destroyed any
// earlier pair, so without a base material both IDs stay 0.
void CanvasRenderer::CreateMaskMaterials()
{
    Material* base = GetMaterial();
    if (base == nullptr)
        return;
    static const int stencil = FastPropertyName::Intern("_Stencil");
    static const int stencilOp = FastPropertyName::Intern("_StencilOp");
    static const int readMask = FastPropertyName::Intern("_StencilReadMask");
    static const int writeMask = FastPropertyName::Intern("_StencilWriteMask");
    static const int colorMask = FastPropertyName::Intern("_ColorMask");
    // What the copies get depends on what the base material has.
    const bool hasStencil = base->HasProperty(stencil);
    const bool hasOp = base->HasProperty(stencilOp);
    const bool hasRead = base->HasProperty(readMask);
    const bool hasWrite = base->HasProperty(writeMask);
    const int s = hasStencil ? static_cast<int>(base->GetFloat(stencil)) : 0;
    // A reference of 0 gives bit 1, and 1 gives bit 2. In the latter case the mask copy gets read
    // mask 1, write mask 2 and reference 3, and the unmask copy read mask 3, write mask 2 and
    // reference 3. Outside 0 to 31 the shift would be undefined, so no bit is used.
    const int bit = s >= 0 && s < 32 ? (1 << s) : 0;

    Material* mask = Material::CreateCopy(base, kMaskMaterialHideFlags);
    if (hasOp)
        mask->SetFloat(stencilOp, 2.0f);
    if (hasRead && hasStencil)
        mask->SetFloat(readMask, static_cast<float>(s));
    if (hasWrite && hasStencil)
        mask->SetFloat(writeMask, static_cast<float>(bit));
    if (hasStencil)
        mask->SetFloat(stencil, static_cast<float>(s | bit));
    m_MaskMaterial = mask->GetInstanceID();

    Material* unmask = Material::CreateCopy(base, kMaskMaterialHideFlags);
    unmask->SetFloat(stencilOp, 1.0f);
    unmask->SetFloat(colorMask, 0.0f);
    if (hasRead && hasStencil)
        unmask->SetFloat(readMask, static_cast<float>(s | bit));
    if (hasWrite && hasStencil)
        unmask->SetFloat(writeMask, static_cast<float>(bit));
    if (hasStencil)
        unmask->SetFloat(stencil, static_cast<float>(s | bit));
    m_UnmaskMaterial = unmask->GetInstanceID();
}

void CanvasRenderer::DestroyMaskMaterials()
{
    if (Material* mask = ObjectCast<Material>(Object::IDToPointer(m_MaskMaterial)))
        DestroyObjectWithChecks(mask);
    if (Material* unmask = ObjectCast<Material>(Object::IDToPointer(m_UnmaskMaterial)))
        DestroyObjectWithChecks(unmask);
    // Zeroed so that a repeated call finds nothing to destroy and SyncElement cannot hand out the
    // old IDs.
    m_MaskMaterial = m_UnmaskMaterial = 0;
}

// Drops the content but keeps the slots and m_IsMask: an attached renderer remains in its canvas's
// list.
void CanvasRenderer::Clear()
{
    FreeVertices();
    const ColorRGBAf white(1.0f, 1.0f, 1.0f, 1.0f);
    if (!(m_Color == white))
        m_Color = white;
    const bool hadMaterial = m_Material != 0;
    m_Material = 0;
    if (hadMaterial)
    {
        DestroyMaskMaterials();
        if (m_IsMask)
            CreateMaskMaterials();
    }
    m_Texture = 0;
    SetDirty(0x26d);
}

// Appends an element only if the given canvas is the nearest one above. The nearest canvas is
// remembered and returned in either case, so the caller can tell from the result that the renderer
// belongs elsewhere.
Canvas* CanvasRenderer::AddToCanvas(Canvas* canvas, bool closing)
{
    Canvas* found = FindCanvasInParents(GetTransformPtr());
    m_Canvas = found != nullptr ? found->GetInstanceID() : 0;
    if (found != nullptr && found == canvas)
    {
        CanvasRendererSlot& slot = closing ? m_CloseSlot : m_Slot;
        canvas->GetRenderData().AppendElement(slot);
        // The appended element holds only defaults, so every part has to be written by the next
        // SyncElement.
        SetDirty(kRendererDirtyAll);
    }
    return found;
}

void CanvasRenderer::SyncElement()
{
    // Bit 1 stands for the opening element and bit 2 for the closing one, matching the loop's
    // target values. Unattached renderers keep their dirty flags for later.
    const int targets = (m_Slot.IsAttached() ? 1 : 0) | (m_CloseSlot.IsAttached() ? 2 : 0);
    if (m_DirtyFlags == 0 || targets == 0)
        return;
    Orvix::GameObject* go = GetGameObjectPtr();
    // An inactive renderer keeps both its flags and its old element data unless the force bit is
    // set, which is why replaced vertex arrays may have to be retired.
    if ((go == nullptr || !go->IsActiveInHierarchy()) && (m_DirtyFlags & kRendererDirtyForce) == 0)
        return;

    Transform* transform = GetTransformPtr();
    const uint16_t flags = m_DirtyFlags;
    for (int target = 1; target <= 2; ++target)
    {
        if ((targets & target) == 0)
            continue;
        const CanvasRendererSlot& slot = target == 1 ? m_Slot : m_CloseSlot;
        UIRenderElement* e = ElementOf(slot);
        if (e == nullptr)
            continue;
        CanvasRenderData& data = *slot.container;
        // The order of the steps below matters: bounds read the element's vertices, the rect reads
        // bounds and matrix, and the material choice reads the stencil state.
        if (flags & kRendererDirtyOrder)
        {
            if (target == 1)
                e->order = slot.elementIndex;
            else
                e->order = m_Slot.IsAttached() ? m_Slot.elementIndex : -1;
        }
        if ((flags & kRendererDirtyMatrix) && transform != nullptr)
            MultiplyMatrices4x4(data.matrix, transform->GetLocalToWorldMatrix(), e->matrix);
        if (flags & kRendererDirtyVertices)
        {
            e->vertices = m_Vertices;
            e->vertexCount = m_VertexCount;
        }
        if (flags & kRendererDirtyBounds)
        {
            // Starts from empty bounds, so an element without vertices ends up invalid and
            // RectFromBounds takes its zero-size path.
            e->bounds = MinMaxAABB();
            for (int v = 0; v < e->vertexCount; ++v)
                e->bounds.Encapsulate(e->vertices[v].position);
        }
        if (flags & kRendererDirtyRect)
            RectFromBounds(e->bounds, e->matrix, e->rect);
        if (flags & kRendererDirtyStencil)
            e->stencilState = target == 2 ? kStencilUnmask : (m_IsMask ? kStencilMask : kStencilPlain);
        if (flags & kRendererDirtyColor)
            e->color = m_Color;
        if (flags & kRendererDirtyAlpha)
        {
            Canvas* own = GetCanvas();
            Transform* stop = own != nullptr ? own->GetTransformPtr() : nullptr;
            // The walk stops below the canvas, so a group on the canvas's own game object is not
            // included here. Without a canvas it runs to the top.
            e->alpha = ComputeGroupAlpha(transform, stop, 1.0f);
        }
        if (flags & kRendererDirtyMaterial)
        {
            e->material = e->stencilState == kStencilUnmask ? m_UnmaskMaterial
                                                            : (e->stencilState == kStencilMask ? m_MaskMaterial : m_Material);
            e->texture = m_Texture;
        }
        data.batchesDirty = true;
    }
    // Each element reached above now points at the current array, so the retired one has no reader
    // left.
    if (flags & kRendererDirtyVertices)
        ReleaseRetiredVertices();
    m_DirtyFlags = 0;
}

void CanvasRenderer::DetachSlots()
{
    if (m_Slot.IsAttached())
        m_Slot.container->Detach(m_Slot);
    if (m_CloseSlot.IsAttached())
        m_CloseSlot.container->Detach(m_CloseSlot);
}

// Marks the canvas found above and its ancestors, and also the container the renderer is still
// linked to if that is a different one, so that the old list drops it. With no canvas found, only
// the old container is marked.
void CanvasRenderer::MarkCanvasesForRebuild(Canvas* found)
{
    if (found != nullptr)
    {
        found->SetElementsDirty();
        if (m_Slot.IsAttached() && m_Slot.container != &found->GetRenderData())
            m_Slot.container->elementsDirty = true;
        PropagateElementsDirty(found);
    }
    else if (m_Slot.IsAttached())
        m_Slot.container->elementsDirty = true;
}

void CanvasRenderer::OnTransformChanged(int mask)
{
    if (mask & 0x20)
    {
        // m_Canvas still names the previous canvas here, because only AddToCanvas and
        // OnCreatedOrLoaded reassign it; that is the one whose dirty entry has to go.
        if (UICanvasManager* manager = GetUICanvasManagerPtr())
            manager->ForgetRenderer(GetCanvas(), this);
        Canvas* found = FindCanvasInParents(GetTransformPtr());
        MarkCanvasesForRebuild(found);
    }
    if ((mask & 0x80) && m_Slot.IsAttached())
        m_Slot.container->elementsDirty = true;
    Canvas* canvas = GetCanvas();
    if ((mask & 0x0b) && canvas != nullptr && canvas->GetEffectiveRenderMode() != kRenderModeWorldSpace &&
        canvas->GetPixelPerfect() && GetGameObjectPtr() != nullptr)
        GetGameObject().SendMessage(kOnRectTransformDimensionsChange);
    // With a list rebuild pending, partial flags are pointless: AddToCanvas sets all of them when
    // it links the new element.
    if (!m_Slot.IsAttached() || !m_Slot.container->elementsDirty)
        SetDirty(0x193);
}

void CanvasRenderer::OnCanvasGroupChanged() { SetDirty(kRendererDirtyAlpha); }

void CanvasRenderer::OnCreatedOrLoaded(AwakeFromLoadMode mode)
{
    Orvix::Component::OnCreatedOrLoaded(mode);
    Orvix::GameObject* go = GetGameObjectPtr();
    // An attached renderer is already in a list, and an inactive one is not to be drawn. Bit 1 of
    // the mode also skips the request.
    if (go == nullptr || !go->IsActiveInHierarchy() || m_Slot.IsAttached() || (mode & 1) != 0)
        return;
    Canvas* found = FindCanvasInParents(GetTransformPtr());
    if (found == nullptr)
        return;
    // Set ahead of AddToCanvas so that setters called before the rebuild can already register with
    // the manager.
    m_Canvas = found->GetInstanceID();
    found->SetElementsDirty();
    PropagateElementsDirty(found);
}

void CanvasRenderer::CheckConsistency()
{
    Orvix::Component::CheckConsistency();
    if (m_Slot.IsAttached())
        m_Slot.container->elementsDirty = true;
}

void CanvasRenderer::MainThreadCleanup()
{
    // Detaching first means FreeVertices, called by Clear, finds no reading element and frees the
    // array directly.
    DetachSlots();
    Clear();
    ReleaseRetiredVertices();
    // Has to follow Clear, whose SetDirty can enter this renderer in the manager's sets again and
    // would leave a dangling pointer there.
    if (UICanvasManager* manager = GetUICanvasManagerPtr())
        manager->ForgetRendererEverywhere(this);
    Orvix::Component::MainThreadCleanup();
}

void RegisterClass_CanvasRenderer()
{
    if (Object::GetClassRecord(ClassID_Component) == nullptr)
        RegisterClassByID(ClassID_Component);
    Object::RegisterClass(ClassID_CanvasRenderer, ClassID_Component, "CanvasRenderer", sizeof(CanvasRenderer),
                          &CanvasRendererFactory, false, true);
}

void InitializeClass_CanvasRenderer()
{
    // The integer parameter is the change mask that the handler passes on to OnTransformChanged.
    RegisterMessageHandler(ClassID_CanvasRenderer, kOnTransformChanged, &HandleRendererTransformChanged, kMessageParameterInt);
    RegisterMessageHandler(ClassID_CanvasRenderer, kOnCanvasGroupChanged, &HandleCanvasGroupChanged, kMessageParameterNone);
}
}
