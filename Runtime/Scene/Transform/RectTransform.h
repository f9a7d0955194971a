#pragma once
#include "Runtime/Serialization/Transfer/SerializeMacros.h"
#include "Runtime/Core/Math/Rect.h"
#include "Runtime/Core/Math/Vector2.h"
#include "Runtime/Scene/Transform/Transform.h"

namespace UI
{
// Class 224: the Transform of UI elements. Besides the local pose it holds a
// layout (two anchors as fractions of the parent's rectangle, the anchored
// position of the pivot, a size delta and the pivot as a fraction of its own
// rectangle), derives its rectangle and the local position of its pivot from
// the layout and the parent's rectangle, and keeps both in step.
//
// Directions of the data flow:
// - a layout change or a new parent moves the pivot (local position) and
//   recomputes the rectangle; OnRectTransformDimensionsChange goes to the game
//   objects whose rectangle really changed, children (deepest first) before
//   their parent;
// - a direct move of the local position (scripts, animation) is taken back
//   into the anchored position. The engine's own moves carry the 0x40 bit and
//   are not taken back.
class RectTransform : public Transform
{
public:
    explicit RectTransform(MemLabelIdentifier label);

    // Object and component virtuals.
    void OnCreatedOrLoaded(AwakeFromLoadMode mode) override;
    void Reset() override;
    void ResetDefaults() override;
    ORVIX_DECLARE_CLASS_ID(RectTransform)
    // The serialized fields; bodies in RectTransformTransfer.cpp.
    DECLARE_OBJECT_SERIALIZE()
    void OnMessageBitsChanged(uint32_t bits) override;
    void Deactivate(int operation) override;

    // --- Layout ----------------------------------------------------------------------
    const Vector2f& GetAnchorMin() const { return m_AnchorMin; }
    const Vector2f& GetAnchorMax() const { return m_AnchorMax; }
    const Vector2f& GetAnchoredPosition() const { return m_AnchoredPosition; }
    const Vector2f& GetSizeDelta() const { return m_SizeDelta; }
    const Vector2f& GetPivot() const { return m_Pivot; }
    // A different value is stored and applied (UpdateRectAndNotify); an equal one changes nothing.
    void SetAnchorMin(const Vector2f& value);
    void SetAnchorMax(const Vector2f& value);
    void SetAnchoredPosition(const Vector2f& value);
    void SetSizeDelta(const Vector2f& value);
    void SetPivot(const Vector2f& value);
    // The four placement values at once, applied once when any differs: an
    // edge placement moves several, and each applied change re-places the
    // children and tells the game objects whose rectangle changed.
    void SetPlacement(const Vector2f& anchorMin, const Vector2f& anchorMax, const Vector2f& sizeDelta,
                      const Vector2f& anchoredPosition);

    // Nothing in this system drives RectTransform properties: inert.
    Object* GetDrivenByObject() const { return nullptr; }
    void SetDrivenByObject(Object*) {}
    int GetDrivenProperties() const { return 0; }
    void SetDrivenProperties(int) {}

    // --- Rectangles --------------------------------------------------------------------
    // The cached rectangle relative to the pivot; computed first when never computed.
    Rectf GetRect();
    // The rectangle in the parent's space: from the parent's rectangle (a zero
    // one when the parent is no RectTransform), the anchors, the size delta,
    // the anchored position and the pivot.
    Rectf CalculateParentSpaceRect();
    // The pivot of a parent-space rectangle, with the current local z.
    Vector3f CalculatePivotPosition(const Rectf& parentSpaceRect) const;

    enum UpdateRectBits
    {
        kPivotMoved = 1 << 0,
        kRectChanged = 1 << 1
    };
    // Places the pivot and recomputes the rectangle; messages only for the move (0x41).
    int UpdateRect();
    // UpdateRect; when the rectangle changed, the children follow and the
    // game object hears OnRectTransformDimensionsChange.
    int UpdateRectAndNotify();
    // Every RectTransform child whose rectangle changed: its own children
    // first, then its game object hears OnRectTransformDimensionsChange.
    void UpdateChildRects();

    // OnTransformChanged of the game object.
    void OnTransformChangedHandler(int mask);
    // Asks the managed side to re-apply driven properties; nothing without a
    // scripting manager.
    void SendReapplyDrivenProperties();

protected:
    void SaveStateBeforeReparent() override;
    void RestoreStateAfterReparent() override;
    void TakeLocalPoseFrom(const Transform& source) override;

private:
    Rectf m_Rect;               // relative to the pivot; all zero until first computed
    Vector2f m_AnchorMin;
    Vector2f m_AnchorMax;
    Vector2f m_AnchoredPosition;
    Vector2f m_SizeDelta;
    Vector2f m_Pivot;
    // Kept across a re-parenting that keeps the world pose.
    Vector3f m_SavedWorldPosition;
    Rectf m_SavedRect;
};
}

// What sizing a RectTransform to a sprite needs of the sprite renderer's
// sprite: its rectangle in pixels, pixels per unit and local bounds.
struct RectTransformSpriteInfo
{
    Vector2f rectSize;     // pixels
    float pixelsToUnits;   // pixels per unit
    Vector3f boundsCenter; // local bounds of the sprite
    Vector3f boundsExtent;
};
// RendererServices::GetSpriteRendererInfo fills it; without a renderer
// subsystem every sprite renderer counts as having no sprite.

// The object when it is a RectTransform, else null (null for null).
UI::RectTransform* CastToRectTransform(Object* object);
// How many times a game object has been told its rect transform's dimensions
// changed (the only way a rect change runs script code); wraps.
unsigned GetDimensionsChangeSendCount();

void RegisterClass_RectTransform();
void InitializeClass_RectTransform();
