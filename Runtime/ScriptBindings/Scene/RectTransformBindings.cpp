// Internal calls of OrvixEngine.RectTransform. Vector2 travels as two floats,
// Rect as four (x, y, width, height).

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include "Runtime/Core/Math/Rect.h"
#include "Runtime/Core/Math/Vector2.h"
#include "Runtime/Core/Utilities/dynamic_array.h"
#include "Runtime/Mono/ComponentQueries.h"
#include "Runtime/ScriptBindings/BindingVocabulary.h"
#include "Runtime/Mono/ScriptingObjectQueries.h"
#include "Runtime/Mono/ScriptingObjects.h"
#include "Runtime/Scene/GameObject.h"
#include "Runtime/Scene/RectTransform.h"
#include "Runtime/Scene/ScriptingHelpers.h"

namespace
{
// Layout code writes back values it just computed; a change this small is no
// change and must not re-run the layout or send the dimension message. Out
// of line: the exact compare in front of it answers most calls.
__attribute__((noinline)) bool RectValueNearlyEqual(float a, float b)
{
    return std::fabs(a - b) < std::max(0.000001f * std::max(std::fabs(a), std::fabs(b)), 0.00008f);
}

// Equal values, the common case of a layout pass, answer without the tolerance.
inline bool RectVectorNearlyEqual(const Vector2f& a, const Vector2f& b)
{
    if (a.x == b.x && a.y == b.y)
        return true;
    return RectValueNearlyEqual(a.x, b.x) && RectValueNearlyEqual(a.y, b.y);
}

typedef const Vector2f& (UI::RectTransform::*RectVectorGetter)() const;
typedef void (UI::RectTransform::*RectVectorSetter)(const Vector2f&);

void GetRectVector(ScriptingObjectPtr self, Vector2f* value, RectVectorGetter getter)
{
    if (UI::RectTransform* t = NativeOrRaise<UI::RectTransform>(self))
        *value = (t->*getter)();
}

// A script's write of one rect vector: kept when nearly equal.
void SetNearlyChanged(UI::RectTransform& t, const Vector2f& value, RectVectorGetter getter, RectVectorSetter setter)
{
    if (!RectVectorNearlyEqual(value, (t.*getter)()))
        (t.*setter)(value);
}

void SetRectVector(ScriptingObjectPtr self, const Vector2f* value, RectVectorGetter getter, RectVectorSetter setter)
{
    if (UI::RectTransform* t = NativeOrRaise<UI::RectTransform>(self))
        SetNearlyChanged(*t, *value, getter, setter);
}
}

ORVIX_BINDING_GET_REF(UI::RectTransform, RectTransform_CUSTOM_INTERNAL_get_rect, Rectf, native->GetRect())

void RectTransform_CUSTOM_INTERNAL_get_anchorMin(ScriptingObjectPtr self, Vector2f* value)
{
    GetRectVector(self, value, &UI::RectTransform::GetAnchorMin);
}

void RectTransform_CUSTOM_INTERNAL_set_anchorMin(ScriptingObjectPtr self, const Vector2f* value)
{
    SetRectVector(self, value, &UI::RectTransform::GetAnchorMin, &UI::RectTransform::SetAnchorMin);
}

void RectTransform_CUSTOM_INTERNAL_get_anchorMax(ScriptingObjectPtr self, Vector2f* value)
{
    GetRectVector(self, value, &UI::RectTransform::GetAnchorMax);
}

void RectTransform_CUSTOM_INTERNAL_set_anchorMax(ScriptingObjectPtr self, const Vector2f* value)
{
    SetRectVector(self, value, &UI::RectTransform::GetAnchorMax, &UI::RectTransform::SetAnchorMax);
}

void RectTransform_CUSTOM_INTERNAL_get_anchoredPosition(ScriptingObjectPtr self, Vector2f* value)
{
    GetRectVector(self, value, &UI::RectTransform::GetAnchoredPosition);
}

void RectTransform_CUSTOM_INTERNAL_set_anchoredPosition(ScriptingObjectPtr self, const Vector2f* value)
{
    SetRectVector(self, value, &UI::RectTransform::GetAnchoredPosition, &UI::RectTransform::SetAnchoredPosition);
}

void RectTransform_CUSTOM_INTERNAL_get_sizeDelta(ScriptingObjectPtr self, Vector2f* value)
{
    GetRectVector(self, value, &UI::RectTransform::GetSizeDelta);
}

void RectTransform_CUSTOM_INTERNAL_set_sizeDelta(ScriptingObjectPtr self, const Vector2f* value)
{
    SetRectVector(self, value, &UI::RectTransform::GetSizeDelta, &UI::RectTransform::SetSizeDelta);
}

void RectTransform_CUSTOM_INTERNAL_get_pivot(ScriptingObjectPtr self, Vector2f* value)
{
    GetRectVector(self, value, &UI::RectTransform::GetPivot);
}

void RectTransform_CUSTOM_INTERNAL_set_pivot(ScriptingObjectPtr self, const Vector2f* value)
{
    SetRectVector(self, value, &UI::RectTransform::GetPivot, &UI::RectTransform::SetPivot);
}

namespace
{
// SetEdgeInsetAndSize of one rect: the layout groups place every child
// through it. Each vector keeps its value when the new one is nearly equal,
// as a script's write of it would, and the rect is applied once. The sums
// are taken in double and rounded once, as the scripts' float arithmetic is.
void PlaceOnEdge(UI::RectTransform& t, int edge, float inset, float size)
{
    const int axis = edge == 2 || edge == 3 ? 1 : 0;
    const bool far = edge == 2 || edge == 1;
    const float anchor = far ? 1.0f : 0.0f;
    const double pivot = t.GetPivot()[axis];
    Vector2f anchorMin = t.GetAnchorMin(), anchorMax = t.GetAnchorMax();
    Vector2f sizeDelta = t.GetSizeDelta(), position = t.GetAnchoredPosition();
    anchorMin[axis] = anchor;
    anchorMax[axis] = anchor;
    sizeDelta[axis] = size;
    position[axis] = static_cast<float>(far ? -static_cast<double>(inset) - static_cast<double>(size) * (1.0 - pivot)
                                            : static_cast<double>(inset) + static_cast<double>(size) * pivot);
    const auto kept = [](const Vector2f& value, const Vector2f& current) {
        return RectVectorNearlyEqual(value, current) ? current : value;
    };
    t.SetPlacement(kept(anchorMin, t.GetAnchorMin()), kept(anchorMax, t.GetAnchorMax()),
                   kept(sizeDelta, t.GetSizeDelta()), kept(position, t.GetAnchoredPosition()));
}

// The element slots and count of a managed List<RectTransform>; no slots
// when it is not a list.
struct RectListView
{
    ManagedListSlots slots;
    ScriptingObjectPtr* items; // null without a list
    size_t count;
    size_t capacity;
};

RectListView ViewRectList(ScriptingObjectPtr list)
{
    RectListView view = {GetManagedListSlots(list), nullptr, 0, 0};
    if (view.slots.items == nullptr)
        return view;
    ScriptingArrayPtr items = nullptr;
    memcpy(&items, view.slots.items, sizeof(items));
    if (items == nullptr)
        return view;
    int32_t size = 0;
    memcpy(&size, view.slots.size, sizeof(size));
    view.capacity = GetScriptingArrayLength(items);
    view.count = std::min(static_cast<size_t>(std::max(size, 0)), view.capacity);
    view.items = view.capacity > 0 ? static_cast<ScriptingObjectPtr*>(GetScriptingArrayElementPtr(items, 0, sizeof(void*)))
                                   : nullptr;
    return view;
}
}

void RectTransform_CUSTOM_INTERNAL_SetEdgeInsetAndSize(ScriptingObjectPtr self, int edge, float inset, float size)
{
    if (UI::RectTransform* t = NativeOrRaise<UI::RectTransform>(self))
        PlaceOnEdge(*t, edge, inset, size);
}

// --- Batches for the layout groups ------------------------------------------------------------
// A group places every child: one call per group, where a call per child
// and value cost the bulk of a rebuild. Each child is written exactly as
// the single calls would write it, in list order.

// The rect transform children in child order into `children`, and the
// flags of each (1: active in the hierarchy, 2: has script components,
// 4: has children of its own)
// into `flags` as far as it reaches. Answers the number of children.
int RectTransform_CUSTOM_INTERNAL_GetChildRects(ScriptingObjectPtr self, ScriptingObjectPtr children, ScriptingArrayPtr flags)
{
    UI::RectTransform* t = NativeOrRaise<UI::RectTransform>(self);
    if (t == nullptr)
        return 0;
    RectListView view = ViewRectList(children);
    if (view.slots.items == nullptr)
    {
        RaiseArgumentException("The children need a list of rect transforms.");
        return 0;
    }
    // Room for every child; the plain transforms among them take none.
    const size_t oldCount = view.count;
    const size_t childCount = t->GetChildrenCount();
    if (childCount > view.capacity)
    {
        ScriptingArrayPtr old = nullptr;
        memcpy(&old, view.slots.items, sizeof(old));
        ScriptingClassPtr itemClass = ScriptingClassGetElementType(ScriptingObjectGetClass(reinterpret_cast<ScriptingObjectPtr>(old)));
        ScriptingArrayPtr grown = ScriptingArrayNew(itemClass, sizeof(void*), childCount);
        if (grown == nullptr)
            return 0;
        for (size_t i = 0; i < oldCount; ++i)
            ScriptingArraySetObject(grown, i, view.items[i]);
        ScriptingStoreReference(reinterpret_cast<ScriptingObjectPtr*>(view.slots.items), reinterpret_cast<ScriptingObjectPtr>(grown));
        view = ViewRectList(children);
    }
    const size_t flagCount = flags != nullptr ? GetScriptingArrayLength(flags) : 0;
    int32_t* flagSlots = flagCount > 0 ? static_cast<int32_t*>(GetScriptingArrayElementPtr(flags, 0, sizeof(int32_t))) : nullptr;
    ScriptingArrayPtr items = nullptr;
    memcpy(&items, view.slots.items, sizeof(items));
    size_t written = 0;
    for (size_t i = 0; i < childCount; ++i)
    {
        UI::RectTransform* child = CastToRectTransform(&t->GetChild(i));
        if (child == nullptr)
            continue;
        ScriptingObjectPtr managed = child->GetCachedScriptingObject();
        if (managed == nullptr)
            managed = ObjectToScriptingObject(child);
        // An unchanged slot is not written: a rebuild refills the same list.
        if (view.items[written] != managed)
            ScriptingArraySetObject(items, written, managed);
        if (written < flagCount)
        {
            Orvix::GameObject* go = child->GetGameObjectPtr();
            int32_t bits = 0;
            if (go != nullptr && go->IsActiveInHierarchy())
                bits |= 1;
            if (child->GetChildrenCount() > 0)
                bits |= 4;
            for (size_t c = 0; go != nullptr && c < go->GetComponentCount(); ++c)
            {
                if (go->GetComponentClassIDAtIndex(c) == ClassID_MonoBehaviour)
                {
                    bits |= 2;
                    break;
                }
            }
            flagSlots[written] = bits;
        }
        ++written;
    }
    // What the list held past its new end is let go, as List<T> clears it.
    for (size_t i = written; i < oldCount; ++i)
        ScriptingArraySetObject(items, i, nullptr);
    SetManagedListCount(view.slots, written);
    return static_cast<int>(written);
}

// anchorMin, anchorMax, then sizeDelta of every rect of the list, each
// written as its setter writes it.
void RectTransform_CUSTOM_INTERNAL_SetAnchorsAndSizeOfAll(ScriptingObjectPtr rects, const Vector2f* anchorMin,
                                                          const Vector2f* anchorMax, const Vector2f* sizeDelta)
{
    const RectListView view = ViewRectList(rects);
    for (size_t i = 0; i < view.count; ++i)
    {
        UI::RectTransform* t = NativeOrRaise<UI::RectTransform>(view.items[i]);
        if (t == nullptr)
            return;
        SetNearlyChanged(*t, *anchorMin, &UI::RectTransform::GetAnchorMin, &UI::RectTransform::SetAnchorMin);
        SetNearlyChanged(*t, *anchorMax, &UI::RectTransform::GetAnchorMax, &UI::RectTransform::SetAnchorMax);
        SetNearlyChanged(*t, *sizeDelta, &UI::RectTransform::GetSizeDelta, &UI::RectTransform::SetSizeDelta);
    }
}

// SetEdgeInsetAndSize(firstEdge, inset, size) of every rect with the next
// pair of `placements`, then with a second edge (0..3) the pair after it
// on that edge. Null and destroyed rects are passed over, as the groups
// pass them over.
void RectTransform_CUSTOM_INTERNAL_PlaceOnEdgesOfAll(ScriptingObjectPtr rects, ScriptingArrayPtr placements, int firstEdge,
                                                     int secondEdge)
{
    const RectListView view = ViewRectList(rects);
    const size_t perRect = secondEdge >= 0 && secondEdge <= 3 ? 4 : 2;
    if (firstEdge < 0 || firstEdge > 3 || placements == nullptr || GetScriptingArrayLength(placements) < view.count * perRect)
    {
        RaiseArgumentException("The placements need a known edge and %d values per rect.", static_cast<int>(perRect));
        return;
    }
    if (view.count == 0)
        return;
    const float* values = static_cast<const float*>(GetScriptingArrayElementPtr(placements, 0, sizeof(float)));
    for (size_t i = 0; i < view.count; ++i, values += perRect)
    {
        UI::RectTransform* t = CastToRectTransform(ScriptingObjectToObject(view.items[i]));
        if (t == nullptr)
            continue;
        PlaceOnEdge(*t, firstEdge, values[0], values[1]);
        if (perRect == 4)
            PlaceOnEdge(*t, secondEdge, values[2], values[3]);
    }
}

// The components of the type of every rect of the list in turn into the
// array `results` as far as it reaches, and the number of rect i's into
// counts[i]: a group asks this of all its children in one call where a query
// per child cost the bulk of its measuring. Null and destroyed rects have
// none. Answers the number found.
int RectTransform_CUSTOM_INTERNAL_GetComponentsOfAll(ScriptingObjectPtr rects, ScriptingObjectPtr type, int enabledOnly,
                                                     ScriptingArrayPtr results, ScriptingArrayPtr counts)
{
    const RectListView view = ViewRectList(rects);
    if (view.slots.items == nullptr || counts == nullptr || GetScriptingArrayLength(counts) < view.count)
    {
        RaiseArgumentException("The components need a list of rects and a count for every rect.");
        return 0;
    }
    dynamic_array<Orvix::GameObject*> objects(view.count, nullptr, kMemTempAlloc);
    for (size_t i = 0; i < view.count; ++i)
    {
        UI::RectTransform* t = CastToRectTransform(ScriptingObjectToObject(view.items[i]));
        objects[i] = t != nullptr ? t->GetGameObjectPtr() : nullptr;
    }
    int32_t* countSlots =
        view.count > 0 ? static_cast<int32_t*>(GetScriptingArrayElementPtr(counts, 0, sizeof(int32_t))) : nullptr;
    ORVIX_ICALL_GUARD_BEGIN
    return std::max(FillComponentsOfAll(objects.data(), view.count, type, enabledOnly != 0, results, countSlots), 0);
    ORVIX_ICALL_GUARD_END
    return 0;
}

// No driven-property bookkeeping at run time.
ScriptingObjectPtr RectTransform_Get_Custom_PropDrivenByObject(ScriptingObjectPtr self)
{
    NativeOrRaise<UI::RectTransform>(self);
    return nullptr;
}

void RectTransform_Set_Custom_PropDrivenByObject(ScriptingObjectPtr self, ScriptingObjectPtr)
{
    NativeOrRaise<UI::RectTransform>(self);
}

int RectTransform_Get_Custom_PropDrivenProperties(ScriptingObjectPtr self)
{
    NativeOrRaise<UI::RectTransform>(self);
    return 0;
}

void RectTransform_Set_Custom_PropDrivenProperties(ScriptingObjectPtr self, int)
{
    NativeOrRaise<UI::RectTransform>(self);
}

void RegisterInternalCalls_OrvixEngineRectTransform()
{
    static const InternalCallEntry kEntries[] = {
        BindQuickInternalCall("OrvixEngine.RectTransform::INTERNAL_get_rect", &RectTransform_CUSTOM_INTERNAL_get_rect),
        BindQuickInternalCall("OrvixEngine.RectTransform::INTERNAL_get_anchorMin",
                         &RectTransform_CUSTOM_INTERNAL_get_anchorMin),
        BindQuickInternalCall("OrvixEngine.RectTransform::INTERNAL_set_anchorMin",
                         &RectTransform_CUSTOM_INTERNAL_set_anchorMin),
        BindQuickInternalCall("OrvixEngine.RectTransform::INTERNAL_get_anchorMax",
                         &RectTransform_CUSTOM_INTERNAL_get_anchorMax),
        BindQuickInternalCall("OrvixEngine.RectTransform::INTERNAL_set_anchorMax",
                         &RectTransform_CUSTOM_INTERNAL_set_anchorMax),
        BindQuickInternalCall("OrvixEngine.RectTransform::INTERNAL_get_anchoredPosition",
                         &RectTransform_CUSTOM_INTERNAL_get_anchoredPosition),
        BindQuickInternalCall("OrvixEngine.RectTransform::INTERNAL_set_anchoredPosition",
                         &RectTransform_CUSTOM_INTERNAL_set_anchoredPosition),
        BindQuickInternalCall("OrvixEngine.RectTransform::INTERNAL_get_sizeDelta",
                         &RectTransform_CUSTOM_INTERNAL_get_sizeDelta),
        BindQuickInternalCall("OrvixEngine.RectTransform::INTERNAL_set_sizeDelta",
                         &RectTransform_CUSTOM_INTERNAL_set_sizeDelta),
        BindQuickInternalCall("OrvixEngine.RectTransform::INTERNAL_get_pivot", &RectTransform_CUSTOM_INTERNAL_get_pivot),
        BindQuickInternalCall("OrvixEngine.RectTransform::INTERNAL_set_pivot", &RectTransform_CUSTOM_INTERNAL_set_pivot),
        BindQuickInternalCall("OrvixEngine.RectTransform::INTERNAL_SetEdgeInsetAndSize",
                              &RectTransform_CUSTOM_INTERNAL_SetEdgeInsetAndSize),
        BindQuickInternalCall("OrvixEngine.RectTransform::INTERNAL_GetChildRects", &RectTransform_CUSTOM_INTERNAL_GetChildRects),
        BindQuickInternalCall("OrvixEngine.RectTransform::INTERNAL_SetAnchorsAndSizeOfAll",
                              &RectTransform_CUSTOM_INTERNAL_SetAnchorsAndSizeOfAll),
        BindQuickInternalCall("OrvixEngine.RectTransform::INTERNAL_PlaceOnEdgesOfAll",
                              &RectTransform_CUSTOM_INTERNAL_PlaceOnEdgesOfAll),
        BindQuickInternalCall("OrvixEngine.RectTransform::INTERNAL_GetComponentsOfAll",
                              &RectTransform_CUSTOM_INTERNAL_GetComponentsOfAll),
        BindInternalCall("OrvixEngine.RectTransform::get_drivenByObject", &RectTransform_Get_Custom_PropDrivenByObject),
        BindInternalCall("OrvixEngine.RectTransform::set_drivenByObject", &RectTransform_Set_Custom_PropDrivenByObject),
        BindInternalCall("OrvixEngine.RectTransform::get_drivenProperties",
                         &RectTransform_Get_Custom_PropDrivenProperties),
        BindInternalCall("OrvixEngine.RectTransform::set_drivenProperties",
                         &RectTransform_Set_Custom_PropDrivenProperties),
    };
    RegisterInternalCalls(kEntries, sizeof(kEntries) / sizeof(kEntries[0]));
}
