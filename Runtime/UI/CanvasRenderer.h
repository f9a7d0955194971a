#pragma once
#include <cstdint>

#include "Runtime/Core/Geometry/AABB.h"
#include "Runtime/Core/Math/Color.h"
#include "Runtime/Scene/GameObject/Component.h"
#include "Runtime/UI/CanvasRenderData.h"

namespace Orvix
{
class Material;
}
class Object;

namespace UI
{
using Orvix::Material;
class Canvas;

// Change bits a renderer keeps until its canvas synchronises it.
enum CanvasRendererDirtyBits
{
    kRendererDirtyRect = 0x001,
    kRendererDirtyMatrix = 0x002,
    kRendererDirtyBounds = 0x004,
    kRendererDirtyMaterial = 0x008,
    kRendererDirtyStencil = 0x010,
    kRendererDirtyVertices = 0x020,
    kRendererDirtyColor = 0x040,
    kRendererDirtyAlpha = 0x080,
    kRendererDirtyOrder = 0x100,
    kRendererDirtyForce = 0x200,
    kRendererDirtyAll = 0x1FF
};

// Class 222: hands a UI graphic's geometry to the nearest canvas above it.
// A mask owns a second, closing element drawn after everything it masks.
class CanvasRenderer : public Orvix::Component
{
public:
    explicit CanvasRenderer(MemLabelIdentifier label);
    ~CanvasRenderer() override;

    ORVIX_DECLARE_CLASS_ID(CanvasRenderer)
    DECLARE_OBJECT_SERIALIZE()
    void MainThreadCleanup() override;
    void OnCreatedOrLoaded(AwakeFromLoadMode mode) override;
    void CheckConsistency() override;

    void SetColor(const ColorRGBAf& color);
    const ColorRGBAf& GetColor() const { return m_Color; }
    float GetAlpha() const { return m_Color.a; }
    void SetAlpha(float alpha);
    // Copies `count` vertices; false (nothing changed) for a negative count or
    // one over the batcher's 65535 limit.
    bool SetVertices(const UIVertex* vertices, int count);
    int GetVertexCount() const { return m_VertexCount; }
    const UIVertex* GetVertices() const { return m_Vertices; }
    void SetMaterial(Object* material, Object* texture);
    Material* GetMaterial() const;
    int GetMaterialID() const { return m_Material; }
    int GetTextureID() const { return m_Texture; }
    int GetMaskMaterialID() const { return m_MaskMaterial; }
    int GetUnmaskMaterialID() const { return m_UnmaskMaterial; }
    bool GetIsMask() const { return m_IsMask; }
    void SetIsMask(bool mask);
    void Clear();
    int GetRelativeDepth() const { return m_Slot.IsAttached() ? m_Slot.elementIndex : -1; }
    int GetAbsoluteDepth() const { return m_Slot.IsAttached() ? m_Slot.absoluteDepth : -1; }
    uint16_t GetDirtyFlags() const { return m_DirtyFlags; }
    // The canvas found above at the last search, while it exists.
    Canvas* GetCanvas() const;
    const CanvasRendererSlot& GetSlot() const { return m_Slot; }
    const CanvasRendererSlot& GetCloseSlot() const { return m_CloseSlot; }

    // Finds the canvas above; when it is `canvas`, links the (closing) slot
    // into its render data and marks everything changed. Returns the canvas found.
    Canvas* AddToCanvas(Canvas* canvas, bool closing);
    // Copies the pending changes into the element(s); the canvas manager calls it.
    void SyncElement();
    void DetachSlots();
    void OnTransformChanged(int mask);
    void OnCanvasGroupChanged();

private:
    void SetDirty(uint16_t bits);
    void CreateMaskMaterials();
    void DestroyMaskMaterials();
    // Drops the vertex array; one an element still reads is kept as retired.
    void FreeVertices();
    void ReleaseRetiredVertices();
    void MarkCanvasesForRebuild(Canvas* found);

    ColorRGBAf m_Color;
    UIVertex* m_Vertices;
    int m_VertexCount;
    // The array an element of an inactive renderer still reads: freed once the
    // elements take the current vertices. Null most of the time.
    UIVertex* m_RetiredVertices;
    int m_Material;
    int m_MaskMaterial;
    int m_UnmaskMaterial;
    int m_Texture;
    uint16_t m_DirtyFlags;
    bool m_IsMask;
    int m_Canvas; // instance ID: the canvas may go away before the renderer
    CanvasRendererSlot m_Slot;
    CanvasRendererSlot m_CloseSlot;
};

// The nearest Canvas on the game object of `transform` or above it.
Canvas* FindCanvasInParents(Transform* transform);

void RegisterClass_CanvasRenderer();
void InitializeClass_CanvasRenderer();
}
