#pragma once
#include <cstdint>
#include <vector>

#include "Runtime/Core/Geometry/AABB.h"
#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/Core/Math/Rect.h"
#include "Runtime/Scene/Behaviour/Behaviour.h"
#include "Runtime/UI/CanvasRenderData.h"

class Camera;
namespace Orvix
{
class Material;
}

namespace UI
{
using Orvix::Material;
class RectTransform;

enum RenderMode
{
    kRenderModeScreenSpaceOverlay = 0,
    kRenderModeScreenSpaceCamera = 1,
    kRenderModeWorldSpace = 2
};

// Class 223: the root of a UI branch. Decides where the branch draws, drives
// its RectTransform to cover the screen in screen-space modes, finds its
// place among nested canvases and owns the render data its renderers batch into.
class Canvas : public Behaviour
{
public:
    explicit Canvas(MemLabelIdentifier label);
    ~Canvas() override;
    void MainThreadCleanup() override;

    ORVIX_DECLARE_CLASS_ID(Canvas)
    DECLARE_OBJECT_SERIALIZE()
    void OnCreatedOrLoaded(AwakeFromLoadMode mode) override;
    void CheckConsistency() override;
    void Reset() override;

    // --- Queries (the first ones answer for the root canvas) -----------------
    Canvas& GetRootCanvas();
    int GetEffectiveRenderMode();
    int GetRenderMode() const { return m_RenderMode; }
    Camera* GetCamera();
    float GetScaleFactor() { return GetRootCanvas().m_ScaleFactor; }
    float GetReferencePixelsPerUnit() { return GetRootCanvas().m_ReferencePixelsPerUnit; }
    bool GetPixelPerfect();
    bool GetOwnPixelPerfect() const { return m_PixelPerfect; }
    bool GetOverridePixelPerfect() const { return m_OverridePixelPerfect; }
    bool IsRootCanvas() const { return m_Parent == nullptr; }
    int GetRenderOrder() const;
    Rectf GetPixelRect();
    float GetCanvasAlpha();
    float GetPlaneDistance() const { return m_PlaneDistance; }
    bool GetOverrideSorting() const { return m_OverrideSorting; }
    int GetSortingOrder() const { return m_SortingOrder; }
    int GetSortingLayerID() const { return m_SortingLayerID; }
    int GetSortingLayerValue() const { return m_SortingLayerValue; }
    Canvas* GetParentCanvas() const { return m_Parent; }
    float GetOrderInParent() const { return m_OrderInParent; }
    const std::vector<Canvas*>& GetChildren() const { return m_Children; }
    CanvasRenderData& GetRenderData() { return m_RenderData; }
    RectTransform* GetRectTransform() const;

    // --- Setters ----------------------------------------------------------------
    void SetRenderMode(int mode);
    void SetCamera(Camera* camera);
    void SetScaleFactor(float value);
    void SetReferencePixelsPerUnit(float value);
    void SetPixelPerfect(bool value);
    void SetOverridePixelPerfect(bool value) { m_OverridePixelPerfect = value; }
    void SetPlaneDistance(float value);
    void SetOverrideSorting(bool value);
    void SetSortingOrder(int value);
    void SetSortingLayerID(int id);

    // --- Frame work ---------------------------------------------------------------
    void UpdateCanvasRectTransform(bool placeInFrontOfCamera);
    // Change bits of the placement (0x01 position, 0x02 rotation), 0 for none.
    int UpdateCameraSpacePlacement();
    // Brings the element list and batches up to date; true when anything is batched.
    bool UpdateBatches();
    AABB GetBounds();
    // Projection x root local-to-world, recomputed at each use.
    Matrix4x4f ComputeOverlayMatrix();

    // --- Render data ---------------------------------------------------------------
    void RebuildElementList();
    void AssignAbsoluteDepths();
    void SetElementsDirty() { m_RenderData.elementsDirty = true; }
    void SetBatchesDirty() { m_RenderData.batchesDirty = true; }
    void SetBoundsDirtyUpward();

    void OnTransformChanged(int mask);
    void UpdateCanvasParent();

    // The shared default materials for "UI/Default" and "UI/Default Font".
    static Material* GetDefaultCanvasMaterial();
    static Material* GetDefaultCanvasTextMaterial();

protected:
    void AddToManager() override;
    void RemoveFromManager() override;

private:
    void AppendPlaceholderElement(Canvas& child);
    void AssignDepthsFrom(int& counter);
    void SortChildren();
    void LeavePlace();
    void TakePlace();
    void RecomputeSortingLayerValue();
    void BroadcastDimensionsChange();

    int m_RenderMode;
    int m_Camera; // instance ID
    CanvasRenderData m_RenderData;
    Canvas* m_Parent;
    float m_OrderInParent;
    float m_ScaleFactor;
    float m_ReferencePixelsPerUnit;
    bool m_PixelPerfect;
    bool m_OverridePixelPerfect;
    bool m_ReceivesEvents;
    float m_PlaneDistance;
    int m_SortingLayerID;
    int16_t m_SortingOrder;
    bool m_OverrideSorting;
    MinMaxAABB m_Bounds;
    bool m_BoundsDirty;
    int16_t m_SortingLayerValue;
    std::vector<Canvas*> m_Children;
};

// The child order: a strict order of nested canvases.
bool CompareCanvasChildren(Canvas* a, Canvas* b);
// The sorting value of a canvas's per-frame renderers.
uint32_t ComputeCanvasSortingValue(int sortingLayerValue, int sortingOrder);

void RegisterClass_Canvas();
void InitializeClass_Canvas();
void CleanupClass_Canvas();
}
