/*
 * Computes UI rectangles from anchors, size delta, anchored position and pivot, and keeps the
 * Transform's local position in step with them. A layout setter stores its value and calls
 * UpdateRectAndNotify, which recomputes m_Rect and, if it changed, lays out the children before
 * sending the dimensions message. Moves made elsewhere arrive through the transform-changed
 * message, and OnTransformChangedHandler folds them into the anchored position. To keep size and
 * world position across a change of parent, SaveStateBeforeReparent must run before it and
 * RestoreStateAfterReparent after it.
 */
#include "Runtime/Scene/Transform/RectTransform.h"
#include "Runtime/Core/Services/RendererServices.h"

#include "Runtime/Core/Managers/ManagerContext.h"
#include "Runtime/Core/Messages/EngineMessages.h"
#include "Runtime/Core/Messages/MessageDescriptor.h"
#include "Runtime/Core/Messages/MessageHandlerTable.h"
#include "Runtime/Core/Objects/ClassRegistration.h"
#include "Runtime/Scene/GameObject/GameObject.h"
#include "Runtime/Scene/Lifecycle/DestroyWatch.h"
#include "Runtime/Scene/Scripting/ScriptComponentBridge.h"
#include "Runtime/Scene/Scripting/ScriptingHelpers.h"

using Orvix::GameObject;

namespace
{

const Vector2f kDefaultAnchor(0.5f, 0.5f);
const Vector2f kDefaultSizeDelta(100.0f, 100.0f);
const Vector2f kDefaultPivot(0.5f, 0.5f);

// GetRect takes an all-zero rectangle to mean that no layout has run yet.
bool IsZeroRect(const Rectf& rect)
{
    return rect.x == 0.0f && rect.y == 0.0f && rect.width == 0.0f && rect.height == 0.0f;
}

unsigned s_DimensionsChangeSends = 0;

void SendDimensionsChange(Transform& transform)
{
    // Counted before the game object is looked up, so a transform without one still raises the
    // count.
    ++s_DimensionsChangeSends;
    GameObject* go = transform.GetGameObjectPtr();
    if (go != nullptr)
        go->SendMessage(kOnRectTransformDimensionsChange);
}
}

namespace UI
{
RectTransform::RectTransform(MemLabelIdentifier label)
    : Transform(label)
    , m_Rect()
    , m_AnchorMin(kDefaultAnchor)
    , m_AnchorMax(kDefaultAnchor)
    , m_AnchoredPosition(0.0f, 0.0f)
    , m_SizeDelta(kDefaultSizeDelta)
    , m_Pivot(kDefaultPivot)
    , m_SavedWorldPosition(0.0f, 0.0f, 0.0f)
    , m_SavedRect()
{
    // The layout follows every move, whatever the other components listen to.
    SetTransformListenerFlag(1);
}

void RectTransform::OnCreatedOrLoaded(AwakeFromLoadMode mode)
{
    // The base class goes first, since the layout below reads and may move the local position.
    Transform::OnCreatedOrLoaded(mode);
    UpdateRectAndNotify();
    SendReapplyDrivenProperties();
}

void RectTransform::Reset()
{
    // Only fields are restored here; m_Rect is not recomputed until a later layout.
    Transform::Reset();
    m_AnchorMin = kDefaultAnchor;
    m_AnchorMax = kDefaultAnchor;
    m_AnchoredPosition = Vector2f(0.0f, 0.0f);
    m_SizeDelta = kDefaultSizeDelta;
    m_Pivot = kDefaultPivot;
}

// A RectTransform added beside a sprite renderer takes the sprite's size,
// with the pivot where the sprite's own origin lies.
void RectTransform::ResetDefaults()
{
    Transform::ResetDefaults();
    GameObject* go = GetGameObjectPtr();
    Orvix::Component* renderer = go != nullptr ? go->QueryComponentExactClassID(ClassID_SpriteRenderer) : nullptr;
    if (renderer == nullptr)
        return;
    RectTransformSpriteInfo sprite;
    if (!GetRendererServices().GetSpriteRendererInfo(*renderer, sprite))
    {
        // Without sprite data the size falls back to one unit by one unit, and the pivot is left
        // alone.
        m_SizeDelta = Vector2f(1.0f, 1.0f);
        return;
    }
    // Pixels become units: a 200 by 100 pixel sprite at 100 pixels per unit gives a size of 2 by
    // 1.
    const Vector2f size(sprite.rectSize.x / sprite.pixelsToUnits, sprite.rectSize.y / sprite.pixelsToUnits);
    m_SizeDelta = size;
    // The sprite's origin lies extent minus center away from the lower edge of its bounds, and
    // dividing by the size makes that a fraction. With extent 1, center 0.5 and size 2 the pivot
    // is 0.25. A zero size would divide by zero, so the pivot then stays as it was.
    if (size.x != 0.0f && size.y != 0.0f)
        m_Pivot = Vector2f((sprite.boundsExtent.x - sprite.boundsCenter.x) / size.x, (sprite.boundsExtent.y - sprite.boundsCenter.y) / size.y);
}

void RectTransform::OnMessageBitsChanged(uint32_t /*bits*/)
{
    // The incoming bits are ignored and the constructor's flag is set again, so that a change in
    // what other components listen to does not cut the layout off from moves.
    SetTransformListenerFlag(1);
}

void RectTransform::Deactivate(int operation)
{
    Transform::Deactivate(operation);
    // 1: this component is being destroyed while its game object stays active.
    if (operation == 1)
    {
        MessageData data;
        BroadcastMessageToHierarchy(kOnRectTransformRemoved, data);
    }
    SendReapplyDrivenProperties();
}

// --- Layout setters ------------------------------------------------------------------

void RectTransform::SetAnchorMin(const Vector2f& value)
{
    if (value == m_AnchorMin)
        return;
    m_AnchorMin = value;
    UpdateRectAndNotify();
}

void RectTransform::SetAnchorMax(const Vector2f& value)
{
    if (value == m_AnchorMax)
        return;
    m_AnchorMax = value;
    UpdateRectAndNotify();
}

void RectTransform::SetAnchoredPosition(const Vector2f& value)
{
    if (value == m_AnchoredPosition)
        return;
    // This shifts the pivot but not the rectangle relative to it, so as a rule neither the
    // children's layout nor the dimensions message follows.
    m_AnchoredPosition = value;
    UpdateRectAndNotify();
}

void RectTransform::SetSizeDelta(const Vector2f& value)
{
    if (value == m_SizeDelta)
        return;
    m_SizeDelta = value;
    UpdateRectAndNotify();
}

void RectTransform::SetPivot(const Vector2f& value)
{
    if (value == m_Pivot)
        return;
    // With both anchors at one point the local position stays and the rectangle slides around it:
    // at width 100, going from pivot 0.5 to 0 moves m_Rect.x from -50 to 0.
    m_Pivot = value;
    UpdateRectAndNotify();
}

void RectTransform::SetPlacement(const Vector2f& anchorMin, const Vector2f& anchorMax, const Vector2f& sizeDelta,
                                 const Vector2f& anchoredPosition)
{
    if (anchorMin == m_AnchorMin && anchorMax == m_AnchorMax && sizeDelta == m_SizeDelta &&
        anchoredPosition == m_AnchoredPosition)
        return;
    // All four values are stored before the single layout, so message receivers do not see a
    // half-applied placement.
    m_AnchorMin = anchorMin;
    m_AnchorMax = anchorMax;
    m_SizeDelta = sizeDelta;
    m_AnchoredPosition = anchoredPosition;
    UpdateRectAndNotify();
}

// --- Rectangles ----------------------------------------------------------------------

Rectf RectTransform::GetRect()
{
    // This lazy layout can move the transform and notify about it, but it sends no dimensions
    // message. A rectangle that really is all zero is recomputed on every call.
    if (IsZeroRect(m_Rect))
        UpdateRect();
    return m_Rect;
}

Rectf RectTransform::CalculateParentSpaceRect()
{
    Rectf parent;
    if (RectTransform* parentRect = CastToRectTransform(GetParent()))
        parent = parentRect->GetRect();
    // Anchors are fractions of the parent's rectangle, and the size delta is added to the span
    // between them. For a parent with x -100 and width 200, anchors 0 and 1, size delta -20, pivot
    // 0.5 and anchored position 0, anchorX is -100, the width 180 and x -90.
    const float anchorX = parent.x + parent.width * m_AnchorMin.x;
    const float anchorY = parent.y + parent.height * m_AnchorMin.y;
    const float width = parent.x + parent.width * m_AnchorMax.x - anchorX + m_SizeDelta.x;
    const float height = parent.y + parent.height * m_AnchorMax.y - anchorY + m_SizeDelta.y;
    const float x = anchorX + m_AnchoredPosition.x - m_SizeDelta.x * m_Pivot.x;
    const float y = anchorY + m_AnchoredPosition.y - m_SizeDelta.y * m_Pivot.y;
    return Rectf(x, y, width, height);
}

Vector3f RectTransform::CalculatePivotPosition(const Rectf& rect) const
{
    // The size delta cancels out here: x comes to anchorX plus the anchor span times the pivot
    // plus the anchored position. Resizing therefore leaves the pivot in place. The z coordinate
    // is not part of the layout and is passed through.
    return Vector3f(rect.x + rect.width * m_Pivot.x, rect.y + rect.height * m_Pivot.y, GetLocalPosition().z);
}

int RectTransform::UpdateRect()
{
    int bits = 0;
    const Rectf parentSpace = CalculateParentSpaceRect();
    const Vector3f pivot = CalculatePivotPosition(parentSpace);
    if (pivot != GetLocalPosition())
    {
        SetLocalPositionWithoutNotification(pivot);
        AddPendingChangeMask(kPositionChanged);
        // Our own move: the 0x40 bit keeps the handler from taking it back.
        NotifyTransformChanged(kSelfSyncChanged | kPositionChanged);
        bits |= kPivotMoved;
    }
    // m_Rect is stored relative to the pivot, which is the origin of the local space the children
    // are placed in. A pure move leaves it equal, so kRectChanged stays clear and the children
    // need no new layout.
    const Rectf relative(parentSpace.x - pivot.x, parentSpace.y - pivot.y, parentSpace.width, parentSpace.height);
    if (relative != m_Rect)
    {
        m_Rect = relative;
        bits |= kRectChanged;
    }
    return bits;
}

// The receivers of the messages sent on the way may destroy any node of
// the hierarchy (scripts can): a layout stops at a node that is gone.
int RectTransform::UpdateRectAndNotify()
{
    DestroyWatch self(this);
    const int bits = UpdateRect();
    if ((bits & kRectChanged) != 0 && !self.IsGone())
    {
        UpdateChildRects();
        if (!self.IsGone())
            SendDimensionsChange(*this);
    }
    return bits;
}

void RectTransform::UpdateChildRects()
{
    DestroyWatch self(this);
    // The child count is read again on each pass because message receivers may change the list.
    // Children that are not RectTransforms are skipped together with everything below them.
    for (size_t i = 0; i < GetChildrenCount(); ++i)
    {
        RectTransform* child = CastToRectTransform(&GetChild(i));
        if (child == nullptr)
            continue;
        DestroyWatch childWatch(child);
        // An unchanged child rectangle ends the descent, since its own children depend on nothing
        // else that moved.
        const bool changed = (child->UpdateRect() & kRectChanged) != 0;
        if (changed && !childWatch.IsGone())
        {
            child->UpdateChildRects();
            if (!childWatch.IsGone())
                SendDimensionsChange(*child);
        }
        if (self.IsGone())
            return;
    }
}

void RectTransform::OnTransformChangedHandler(int mask)
{
    if ((mask & kParentChanged) != 0)
    {
        // A new parent means a new reference rectangle, so the layout values stand and the
        // position is derived from them again.
        UpdateRectAndNotify();
        return;
    }
    // Only a position change that is neither our own synchronisation (0x40)
    // nor a sibling-order change (0x80) is taken into the layout.
    if ((mask & (kSelfSyncChanged | kSiblingOrderChanged | kPositionChanged)) != kPositionChanged)
        return;
    const Vector3f pivot = CalculatePivotPosition(CalculateParentSpaceRect());
    const Vector3f& position = GetLocalPosition();
    // The gap between the actual and the computed position is added to the anchored position. If
    // the layout gives x 10 and the transform was moved to 25, an anchored x of 10 becomes 25, and
    // the layout that follows arrives at the position already set.
    SetAnchoredPosition(Vector2f(m_AnchoredPosition.x + (position.x - pivot.x), m_AnchoredPosition.y + (position.y - pivot.y)));
}

// --- Re-parenting that keeps the world pose --------------------------------------------

void RectTransform::SaveStateBeforeReparent()
{
    // GetRect comes first because it may still run a pending layout that moves the transform.
    m_SavedRect = GetRect();
    m_SavedWorldPosition = GetPosition();
}

void RectTransform::RestoreStateAfterReparent()
{
    // The size is measured under the new parent first. If stretched anchors now give a width of
    // 160 and 100 was saved, the size delta drops by 60.
    UpdateRect();
    // The rectangle keeps its size under the new parent.
    m_SizeDelta.x += m_SavedRect.width - m_Rect.width;
    m_SizeDelta.y += m_SavedRect.height - m_Rect.height;
    UpdateRect();

    // And its pivot keeps its world position: the world offset, taken into the
    // parent's space, goes into the anchored position. A root's parent space
    // is world space itself.
    const Vector3f d = m_SavedWorldPosition - GetPosition();
    if (Transform* parent = GetParent())
    {
        // The offset is a direction, so only the matrix's rotation and scale part is applied and
        // its translation is left out. The resulting z is dropped, as the anchored position has
        // only x and y.
        const Matrix4x4f m = parent->GetWorldToLocalMatrix();
        m_AnchoredPosition.x += m.Get(0, 0) * d.x + m.Get(0, 1) * d.y + m.Get(0, 2) * d.z;
        m_AnchoredPosition.y += m.Get(1, 0) * d.x + m.Get(1, 1) * d.y + m.Get(1, 2) * d.z;
    }
    else
    {
        m_AnchoredPosition.x += d.x;
        m_AnchoredPosition.y += d.y;
    }
    UpdateRectAndNotify();
}

void RectTransform::TakeLocalPoseFrom(const Transform& source)
{
    Transform::TakeLocalPoseFrom(source);
    const Vector3f& position = source.GetLocalPosition();
    // The anchors are not taken into account, and no layout runs here; the value takes effect with
    // the next UpdateRect.
    m_AnchoredPosition = Vector2f(position.x, position.y);
}

// --- Scripting ------------------------------------------------------------------------

void RectTransform::SendReapplyDrivenProperties()
{
    // Without a script manager, the managed class or its method there is nobody to tell, and the
    // call quietly does nothing.
    if (GetManagerPtrFromContext(kMonoManagerIndex) == nullptr)
        return;
    ScriptingClassPtr klass = ScriptingClassFromName("OrvixEngine.dll", "OrvixEngine", "RectTransform");
    if (klass == nullptr)
        return;
    ScriptingMethod method;
    if (!FindScriptingMethod(method, klass, "SendReapplyDrivenProperties", 1, kScriptingMethodStaticOnly))
        return;
    void* arguments[1] = {GetScriptComponentBridge().ObjectToScriptingObject(this)};
    ScriptingExceptionPtr exception = nullptr;
    ScriptingInvokeMethod(method.method, nullptr, arguments, &exception);
    // A managed exception is logged against this object and goes no further, so loading or
    // deactivation carries on.
    if (exception != nullptr)
        GetScriptingRuntime().LogException(exception, GetInstanceID());
}
}

// --- Registration -------------------------------------------------------------------------

unsigned GetDimensionsChangeSendCount()
{
    return s_DimensionsChangeSends;
}

UI::RectTransform* CastToRectTransform(Object* object)
{
    // Callers pass GetParent() unchecked and rely on a null result for anything that is not a
    // RectTransform.
    return ObjectCast<UI::RectTransform>(object);
}

namespace
{
Object* RectTransformFactory(MemLabelIdentifier label, ObjectCreationMode)
{
    // A RectTransform contains a Transform, so it is allocated with Transform's alignment.
    return NewObjectWithLabel<UI::RectTransform>(label, Transform::kAlignment);
}

void OnTransformChangedForRectTransform(Object* receiver, int /*messageID*/, MessageData& data)
{
    if (UI::RectTransform* rect = CastToRectTransform(receiver))
        rect->OnTransformChangedHandler(data.GetInt());
}
}

void RegisterClass_RectTransform()
{
    // The base class must have its record before a class deriving from it is registered.
    if (Object::GetClassRecord(ClassID_Transform) == nullptr)
        RegisterClassByID(ClassID_Transform);
    Object::RegisterClass(ClassID_RectTransform, ClassID_Transform, "RectTransform", sizeof(UI::RectTransform),
                          RectTransformFactory, false, true);
}

void InitializeClass_RectTransform()
{
    // This connects transform changes to the layout; without it, moves and new parents would not
    // reach OnTransformChangedHandler.
    RegisterMessageHandler(ClassID_RectTransform, kOnTransformChanged, OnTransformChangedForRectTransform, kMessageParameterInt);
}
