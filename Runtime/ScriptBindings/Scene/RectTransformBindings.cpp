// Internal calls of OrvixEngine.RectTransform. Vector2 travels as two floats,
// Rect as four (x, y, width, height).

#include <algorithm>
#include <cmath>
#include "Runtime/Core/Math/Rect.h"
#include "Runtime/Core/Math/Vector2.h"
#include "Runtime/Mono/InternalCalls.h"
#include "Runtime/Mono/ScriptingObjects.h"
#include "Runtime/Scene/RectTransform.h"
#include "Runtime/Scene/ScriptingHelpers.h"

namespace
{
UI::RectTransform* RectTransformOrRaise(ScriptingObjectPtr self)
{
    return static_cast<UI::RectTransform*>(ScriptingObjectToObjectOrRaise(self));
}

// Layout code writes back values it just computed; a change this small is no
// change and must not re-run the layout or send the dimension message.
bool RectValueNearlyEqual(float a, float b)
{
    return std::fabs(a - b) < std::max(0.000001f * std::max(std::fabs(a), std::fabs(b)), 0.00008f);
}

bool RectVectorNearlyEqual(const Vector2f& a, const Vector2f& b)
{
    return RectValueNearlyEqual(a.x, b.x) && RectValueNearlyEqual(a.y, b.y);
}

typedef const Vector2f& (UI::RectTransform::*RectVectorGetter)() const;
typedef void (UI::RectTransform::*RectVectorSetter)(const Vector2f&);

void GetRectVector(ScriptingObjectPtr self, Vector2f* value, RectVectorGetter getter)
{
    if (UI::RectTransform* t = RectTransformOrRaise(self))
        *value = (t->*getter)();
}

void SetRectVector(ScriptingObjectPtr self, const Vector2f* value, RectVectorGetter getter, RectVectorSetter setter)
{
    UI::RectTransform* t = RectTransformOrRaise(self);
    if (t == nullptr || RectVectorNearlyEqual(*value, (t->*getter)()))
        return;
    (t->*setter)(*value);
}
}

void RectTransform_CUSTOM_INTERNAL_get_rect(ScriptingObjectPtr self, Rectf* value)
{
    if (UI::RectTransform* t = RectTransformOrRaise(self))
        *value = t->GetRect();
}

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

// No driven-property bookkeeping at run time.
ScriptingObjectPtr RectTransform_Get_Custom_PropDrivenByObject(ScriptingObjectPtr self)
{
    RectTransformOrRaise(self);
    return nullptr;
}

void RectTransform_Set_Custom_PropDrivenByObject(ScriptingObjectPtr self, ScriptingObjectPtr)
{
    RectTransformOrRaise(self);
}

int RectTransform_Get_Custom_PropDrivenProperties(ScriptingObjectPtr self)
{
    RectTransformOrRaise(self);
    return 0;
}

void RectTransform_Set_Custom_PropDrivenProperties(ScriptingObjectPtr self, int)
{
    RectTransformOrRaise(self);
}

void RegisterInternalCalls_OrvixEngineRectTransform()
{
    static const InternalCallEntry kEntries[] = {
        {"OrvixEngine.RectTransform::INTERNAL_get_rect", reinterpret_cast<const void*>(&RectTransform_CUSTOM_INTERNAL_get_rect)},
        {"OrvixEngine.RectTransform::INTERNAL_get_anchorMin",
         reinterpret_cast<const void*>(&RectTransform_CUSTOM_INTERNAL_get_anchorMin)},
        {"OrvixEngine.RectTransform::INTERNAL_set_anchorMin",
         reinterpret_cast<const void*>(&RectTransform_CUSTOM_INTERNAL_set_anchorMin)},
        {"OrvixEngine.RectTransform::INTERNAL_get_anchorMax",
         reinterpret_cast<const void*>(&RectTransform_CUSTOM_INTERNAL_get_anchorMax)},
        {"OrvixEngine.RectTransform::INTERNAL_set_anchorMax",
         reinterpret_cast<const void*>(&RectTransform_CUSTOM_INTERNAL_set_anchorMax)},
        {"OrvixEngine.RectTransform::INTERNAL_get_anchoredPosition",
         reinterpret_cast<const void*>(&RectTransform_CUSTOM_INTERNAL_get_anchoredPosition)},
        {"OrvixEngine.RectTransform::INTERNAL_set_anchoredPosition",
         reinterpret_cast<const void*>(&RectTransform_CUSTOM_INTERNAL_set_anchoredPosition)},
        {"OrvixEngine.RectTransform::INTERNAL_get_sizeDelta",
         reinterpret_cast<const void*>(&RectTransform_CUSTOM_INTERNAL_get_sizeDelta)},
        {"OrvixEngine.RectTransform::INTERNAL_set_sizeDelta",
         reinterpret_cast<const void*>(&RectTransform_CUSTOM_INTERNAL_set_sizeDelta)},
        {"OrvixEngine.RectTransform::INTERNAL_get_pivot", reinterpret_cast<const void*>(&RectTransform_CUSTOM_INTERNAL_get_pivot)},
        {"OrvixEngine.RectTransform::INTERNAL_set_pivot", reinterpret_cast<const void*>(&RectTransform_CUSTOM_INTERNAL_set_pivot)},
        {"OrvixEngine.RectTransform::get_drivenByObject",
         reinterpret_cast<const void*>(&RectTransform_Get_Custom_PropDrivenByObject)},
        {"OrvixEngine.RectTransform::set_drivenByObject",
         reinterpret_cast<const void*>(&RectTransform_Set_Custom_PropDrivenByObject)},
        {"OrvixEngine.RectTransform::get_drivenProperties",
         reinterpret_cast<const void*>(&RectTransform_Get_Custom_PropDrivenProperties)},
        {"OrvixEngine.RectTransform::set_drivenProperties",
         reinterpret_cast<const void*>(&RectTransform_Set_Custom_PropDrivenProperties)},
    };
    RegisterInternalCalls(kEntries, sizeof(kEntries) / sizeof(kEntries[0]));
}
