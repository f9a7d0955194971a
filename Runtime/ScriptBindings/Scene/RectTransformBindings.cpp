// Internal calls of OrvixEngine.RectTransform. Vector2 travels as two floats,
// Rect as four (x, y, width, height).

#include <algorithm>
#include <cmath>
#include "Runtime/Core/Math/Rect.h"
#include "Runtime/Core/Math/Vector2.h"
#include "Runtime/ScriptBindings/BindingVocabulary.h"
#include "Runtime/Mono/ScriptingObjects.h"
#include "Runtime/Scene/RectTransform.h"
#include "Runtime/Scene/ScriptingHelpers.h"

namespace
{
// Layout code writes back values it just computed; a change this small is no
// change and must not re-run the layout or send the dimension message.
bool RectValueNearlyEqual(float a, float b)
{
    return std::fabs(a - b) < std::max(0.000001f * std::max(std::fabs(a), std::fabs(b)), 0.00008f);
}

// Equal values, the common case of a layout pass, answer without the tolerance.
bool RectVectorNearlyEqual(const Vector2f& a, const Vector2f& b)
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

void SetRectVector(ScriptingObjectPtr self, const Vector2f* value, RectVectorGetter getter, RectVectorSetter setter)
{
    UI::RectTransform* t = NativeOrRaise<UI::RectTransform>(self);
    if (t == nullptr || RectVectorNearlyEqual(*value, (t->*getter)()))
        return;
    (t->*setter)(*value);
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

// SetEdgeInsetAndSize in one call: the layout groups place every child
// through it. Each vector keeps its value when the new one is nearly equal,
// as a script's write of it would, and the rect is applied once. The sums
// are taken in double and rounded once, as the scripts' float arithmetic is.
void RectTransform_CUSTOM_INTERNAL_SetEdgeInsetAndSize(ScriptingObjectPtr self, int edge, float inset, float size)
{
    UI::RectTransform* t = NativeOrRaise<UI::RectTransform>(self);
    if (t == nullptr)
        return;
    const int axis = edge == 2 || edge == 3 ? 1 : 0;
    const bool far = edge == 2 || edge == 1;
    const float anchor = far ? 1.0f : 0.0f;
    const double pivot = t->GetPivot()[axis];
    Vector2f anchorMin = t->GetAnchorMin(), anchorMax = t->GetAnchorMax();
    Vector2f sizeDelta = t->GetSizeDelta(), position = t->GetAnchoredPosition();
    anchorMin[axis] = anchor;
    anchorMax[axis] = anchor;
    sizeDelta[axis] = size;
    position[axis] = static_cast<float>(far ? -static_cast<double>(inset) - static_cast<double>(size) * (1.0 - pivot)
                                            : static_cast<double>(inset) + static_cast<double>(size) * pivot);
    const auto kept = [](const Vector2f& value, const Vector2f& current) {
        return RectVectorNearlyEqual(value, current) ? current : value;
    };
    t->SetPlacement(kept(anchorMin, t->GetAnchorMin()), kept(anchorMax, t->GetAnchorMax()),
                    kept(sizeDelta, t->GetSizeDelta()), kept(position, t->GetAnchoredPosition()));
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
        BindInternalCall("OrvixEngine.RectTransform::get_drivenByObject", &RectTransform_Get_Custom_PropDrivenByObject),
        BindInternalCall("OrvixEngine.RectTransform::set_drivenByObject", &RectTransform_Set_Custom_PropDrivenByObject),
        BindInternalCall("OrvixEngine.RectTransform::get_drivenProperties",
                         &RectTransform_Get_Custom_PropDrivenProperties),
        BindInternalCall("OrvixEngine.RectTransform::set_drivenProperties",
                         &RectTransform_Set_Custom_PropDrivenProperties),
    };
    RegisterInternalCalls(kEntries, sizeof(kEntries) / sizeof(kEntries[0]));
}
