// Internal calls of OrvixEngine.RectTransform. Vector2 travels as two floats,
// Rect as four (x, y, width, height).

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <mono/metadata/object.h>
#include "Runtime/Core/Math/Rect.h"
#include "Runtime/Core/Math/Vector2.h"
#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/Core/Utilities/Containers/dynamic_array.h"
#include "Runtime/IMGUI/GUIStyle.h"
#include "Runtime/Mono/Interop/ComponentQueries.h"
#include "Runtime/Mono/Behaviours/MonoBehaviour.h"
#include "Runtime/Mono/Interop/NativeHandleObjects.h"
#include "Runtime/ScriptBindings/BindingVocabulary.h"
#include "Runtime/Mono/Interop/ScriptingObjectQueries.h"
#include "Runtime/Mono/Interop/ScriptingObjects.h"
#include "Runtime/Scene/Behaviour/Behaviour.h"
#include "Runtime/Scene/GameObject/GameObject.h"
#include "Runtime/Scene/Transform/RectTransform.h"
#include "Runtime/Scene/Scripting/ScriptingHelpers.h"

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

// The layout calls cast every child on every pass: an object whose stored
// class ID is the rect transform's answers from that field, without the
// virtual class calls or the derived-class table. The field holds what the
// object's own class answered when it was made, and a stand-in only ever
// carries a class that is not built, so the ID names a rect transform
// exactly; any other object takes the general cast.
inline UI::RectTransform* AsRectTransform(Object* object)
{
    if (object != nullptr && object->GetClassID() == ClassID_RectTransform)
        return static_cast<UI::RectTransform*>(object);
    return CastToRectTransform(object);
}

inline const UI::RectTransform* AsRectTransform(const Object* object)
{
    return AsRectTransform(const_cast<Object*>(object));
}

typedef const Vector2f& (UI::RectTransform::*RectVectorGetter)() const;
typedef void (UI::RectTransform::*RectVectorSetter)(const Vector2f&);

void GetRectVector(ScriptingRef<UI::RectTransform> self, Vector2f* value, RectVectorGetter getter)
{
    if (UI::RectTransform* t = self.NativeOrRaise())
        *value = (t->*getter)();
}

// A script's write of one rect vector: kept when nearly equal.
void SetNearlyChanged(UI::RectTransform& t, const Vector2f& value, RectVectorGetter getter, RectVectorSetter setter)
{
    if (!RectVectorNearlyEqual(value, (t.*getter)()))
        (t.*setter)(value);
}

void SetRectVector(ScriptingRef<UI::RectTransform> self, const Vector2f* value, RectVectorGetter getter, RectVectorSetter setter)
{
    if (UI::RectTransform* t = self.NativeOrRaise())
        SetNearlyChanged(*t, *value, getter, setter);
}
}

ORVIX_BINDING_GET_REF(UI::RectTransform, RectTransform_CUSTOM_INTERNAL_get_rect, Rectf, native->GetRect())

void RectTransform_CUSTOM_INTERNAL_get_anchorMin(ScriptingRef<UI::RectTransform> self, Vector2f* value)
{
    GetRectVector(self, value, &UI::RectTransform::GetAnchorMin);
}

void RectTransform_CUSTOM_INTERNAL_set_anchorMin(ScriptingRef<UI::RectTransform> self, const Vector2f* value)
{
    SetRectVector(self, value, &UI::RectTransform::GetAnchorMin, &UI::RectTransform::SetAnchorMin);
}

void RectTransform_CUSTOM_INTERNAL_get_anchorMax(ScriptingRef<UI::RectTransform> self, Vector2f* value)
{
    GetRectVector(self, value, &UI::RectTransform::GetAnchorMax);
}

void RectTransform_CUSTOM_INTERNAL_set_anchorMax(ScriptingRef<UI::RectTransform> self, const Vector2f* value)
{
    SetRectVector(self, value, &UI::RectTransform::GetAnchorMax, &UI::RectTransform::SetAnchorMax);
}

void RectTransform_CUSTOM_INTERNAL_get_anchoredPosition(ScriptingRef<UI::RectTransform> self, Vector2f* value)
{
    GetRectVector(self, value, &UI::RectTransform::GetAnchoredPosition);
}

void RectTransform_CUSTOM_INTERNAL_set_anchoredPosition(ScriptingRef<UI::RectTransform> self, const Vector2f* value)
{
    SetRectVector(self, value, &UI::RectTransform::GetAnchoredPosition, &UI::RectTransform::SetAnchoredPosition);
}

void RectTransform_CUSTOM_INTERNAL_get_sizeDelta(ScriptingRef<UI::RectTransform> self, Vector2f* value)
{
    GetRectVector(self, value, &UI::RectTransform::GetSizeDelta);
}

void RectTransform_CUSTOM_INTERNAL_set_sizeDelta(ScriptingRef<UI::RectTransform> self, const Vector2f* value)
{
    SetRectVector(self, value, &UI::RectTransform::GetSizeDelta, &UI::RectTransform::SetSizeDelta);
}

void RectTransform_CUSTOM_INTERNAL_get_pivot(ScriptingRef<UI::RectTransform> self, Vector2f* value)
{
    GetRectVector(self, value, &UI::RectTransform::GetPivot);
}

void RectTransform_CUSTOM_INTERNAL_set_pivot(ScriptingRef<UI::RectTransform> self, const Vector2f* value)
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
    const float placed = static_cast<float>(far ? -static_cast<double>(inset) - static_cast<double>(size) * (1.0 - pivot)
                                                : static_cast<double>(inset) + static_cast<double>(size) * pivot);
    // A rebuild mostly places a child where it is: with every value on the
    // axis equal, each would be kept and nothing is applied.
    if (t.GetAnchorMin()[axis] == anchor && t.GetAnchorMax()[axis] == anchor && t.GetSizeDelta()[axis] == size &&
        t.GetAnchoredPosition()[axis] == placed)
        return;
    Vector2f anchorMin = t.GetAnchorMin(), anchorMax = t.GetAnchorMax();
    Vector2f sizeDelta = t.GetSizeDelta(), position = t.GetAnchoredPosition();
    anchorMin[axis] = anchor;
    anchorMax[axis] = anchor;
    sizeDelta[axis] = size;
    position[axis] = placed;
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

void RectTransform_CUSTOM_INTERNAL_SetEdgeInsetAndSize(ScriptingRef<UI::RectTransform> self, int edge, float inset, float size)
{
    if (UI::RectTransform* t = self.NativeOrRaise())
        PlaceOnEdge(*t, edge, inset, size);
}

namespace
{
// The script bits of a child's flags (2, 8, 16 and 32 of GetChildRects).
int ScriptFlagsOfChild(const Orvix::GameObject& go);

// Whether no rect child of `t` takes part in a layout pass beyond its
// parent's: none has scripts other than exactly the hints, nor hints and
// children of its own.
bool ChildrenPassive(const UI::RectTransform& t)
{
    for (size_t i = 0; i < t.GetChildrenCount(); ++i)
    {
        const UI::RectTransform* child = AsRectTransform(&t.GetChild(i));
        const Orvix::GameObject* go = child != nullptr ? child->GetGameObjectPtr() : nullptr;
        if (go == nullptr)
            continue;
        const int bits = ScriptFlagsOfChild(*go);
        if (bits != 0 && ((bits & 32) == 0 || child->GetChildrenCount() > 0))
            return false;
    }
    return true;
}
}

// --- Batches for the layout groups ------------------------------------------------------------
// A group places every child: one call per group, where a call per child
// and value cost the bulk of a rebuild. Each child is written exactly as
// the single calls would write it, in list order.

// The rect transform children in child order into `children`, and the
// flags of each (1: active in the hierarchy, 2: has script components,
// 4: has children of its own, 8: its script components are all exactly the
// hints or the groups, 16: with 8, the first hints exclude it from layout,
// 32: its script components are all exactly the hints; with option 1, 64:
// none of its children takes part, as ChildrenPassive says) into `flags` as
// far as it reaches. Answers the number of children.
int RectTransform_CUSTOM_INTERNAL_GetChildRects(ScriptingRef<UI::RectTransform> self, ScriptingObjectPtr children, ScriptingArrayOf<int> flags,
                                                int options)
{
    UI::RectTransform* t = self.NativeOrRaise();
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
        UI::RectTransform* child = AsRectTransform(&t->GetChild(i));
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
                bits |= (options & 1) != 0 && ChildrenPassive(*child) ? 4 | 64 : 4;
            // Most children have no scripts: those are told apart here.
            for (size_t c = 0; go != nullptr && c < go->GetComponentCount(); ++c)
            {
                if (go->GetComponentClassIDAtIndex(c) == ClassID_MonoBehaviour)
                {
                    bits |= ScriptFlagsOfChild(*go);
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
void RectTransform_CUSTOM_INTERNAL_PlaceOnEdgesOfAll(ScriptingObjectPtr rects, ScriptingArrayOf<float> placements, int firstEdge,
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
        UI::RectTransform* t = AsRectTransform(ScriptingObjectToObject(view.items[i]));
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
int RectTransform_CUSTOM_INTERNAL_GetComponentsOfAll(ScriptingObjectPtr rects, ScriptingRef<ManagedClass::Type> type, int enabledOnly,
                                                     ScriptingArrayOf<Orvix::Component> results, ScriptingArrayOf<int> counts)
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
        UI::RectTransform* t = AsRectTransform(ScriptingObjectToObject(view.items[i]));
        objects[i] = t != nullptr ? t->GetGameObjectPtr() : nullptr;
    }
    int32_t* countSlots =
        view.count > 0 ? static_cast<int32_t*>(GetScriptingArrayElementPtr(counts, 0, sizeof(int32_t))) : nullptr;
    ORVIX_ICALL_GUARD_BEGIN
    return std::max(FillComponentsOfAll(objects.data(), view.count, type, enabledOnly != 0, results, countSlots), 0);
    ORVIX_ICALL_GUARD_END
    return 0;
}

// --- Rows and columns measured and placed natively -------------------------------------------
// A row or column group's children whose layout elements are all of the
// built-in kinds whose values are plain fields (the hints, and the groups'
// stored totals) are measured and placed here in one call per axis, as the
// managed group code does it: the same choices, and the same arithmetic,
// each expression taken in double and rounded to float where the scripts
// store a float. Any other element sends the group down the managed path.

namespace
{
enum LayoutElementKind
{
    kNotLayoutElement,
    kLayoutHints,   // priority 1; six float fields
    kLayoutGroup,   // priority 0; three Vector2 totals
    kOtherLayoutElement
};

struct NativeLayoutKinds
{
    ScriptingClassPtr elementInterface = nullptr;
    ScriptingClassPtr hints = nullptr;
    ScriptingClassPtr groups[3] = {nullptr, nullptr, nullptr};
    int hintOffsets[2][3] = {{-1, -1, -1}, {-1, -1, -1}}; // [axis][min, preferred, flexible]
    int totalOffsets[3] = {-1, -1, -1};                   // min, preferred, flexible; x then y
    int excludeOffset = -1;                               // the hints' bool
    // The hints' and the groups' vtables in this domain, learnt from their
    // first instances: an instance's vtable is in the object it starts,
    // which the values are read from anyway, where its behaviour's class is
    // two loads away. A vtable belongs to exactly one class.
    const MonoVTable* hintsVTable = nullptr;
    const MonoVTable* groupVTables[3] = {nullptr, nullptr, nullptr};
    // The last classes answered: a group's children are mostly of one kind.
    static const int kRemembered = 4;
    ScriptingClassPtr rememberedClass[kRemembered] = {};
    LayoutElementKind rememberedKind[kRemembered] = {};
    int nextRemembered = 0;
};

NativeLayoutKinds s_LayoutKinds;

int FieldOffsetOfKind(ScriptingClassPtr klass, const char* name, int typeKind)
{
    ScriptingFieldPtr field = klass != nullptr ? ScriptingClassGetField(klass, name) : nullptr;
    if (field == nullptr || ScriptingTypeGetKind(ScriptingFieldGetType(field)) != typeKind)
        return -1;
    return ScriptingFieldGetOffset(field);
}

LayoutElementKind ClassifyLayoutElement(ScriptingClassPtr klass)
{
    NativeLayoutKinds& kinds = s_LayoutKinds;
    for (int i = 0; i < NativeLayoutKinds::kRemembered; ++i)
        if (kinds.rememberedClass[i] == klass)
            return kinds.rememberedKind[i];
    LayoutElementKind kind = kNotLayoutElement;
    if (klass == kinds.hints)
        kind = kLayoutHints;
    else if (klass == kinds.groups[0] || klass == kinds.groups[1] || klass == kinds.groups[2])
        kind = kLayoutGroup;
    else if (ScriptingClassIsSubclassOf(klass, kinds.elementInterface))
        kind = kOtherLayoutElement;
    const int slot = kinds.nextRemembered;
    kinds.rememberedClass[slot] = klass;
    kinds.rememberedKind[slot] = kind;
    kinds.nextRemembered = (slot + 1) % NativeLayoutKinds::kRemembered;
    return kind;
}

// The kind of a behaviour's bound instance: by its vtable once learnt, else
// by the behaviour's class, learning the vtable of an exact hints or group.
LayoutElementKind KindOfInstance(const MonoBehaviour& behaviour, ScriptingObjectPtr instance)
{
    NativeLayoutKinds& kinds = s_LayoutKinds;
    const MonoVTable* vtable = reinterpret_cast<const MonoObject*>(instance)->vtable;
    if (vtable == kinds.hintsVTable)
        return kLayoutHints;
    for (int g = 0; g < 3; ++g)
        if (vtable == kinds.groupVTables[g])
            return kLayoutGroup;
    ScriptingClassPtr klass = behaviour.GetClass();
    if (klass == nullptr)
        return kNotLayoutElement;
    const LayoutElementKind kind = ClassifyLayoutElement(klass);
    if ((kind == kLayoutHints || kind == kLayoutGroup) && ScriptingObjectGetClass(instance) == klass)
    {
        if (kind == kLayoutHints)
            kinds.hintsVTable = vtable;
        for (int g = 0; g < 3; ++g)
            if (klass == kinds.groups[g])
                kinds.groupVTables[g] = vtable;
    }
    return kind;
}

// The kind of a behaviour, bound or not.
inline LayoutElementKind KindOfBehaviour(const MonoBehaviour& behaviour, ScriptingObjectPtr instance)
{
    if (instance != nullptr)
        return KindOfInstance(behaviour, instance);
    ScriptingClassPtr klass = behaviour.GetClass();
    return klass != nullptr ? ClassifyLayoutElement(klass) : kNotLayoutElement;
}

int ScriptFlagsOfChild(const Orvix::GameObject& go)
{
    const NativeLayoutKinds& kinds = s_LayoutKinds;
    int bits = 0;
    bool known = kinds.hints != nullptr, onlyHints = known, excluded = false, firstHints = true;
    for (size_t c = 0; c < go.GetComponentCount(); ++c)
    {
        if (go.GetComponentClassIDAtIndex(c) != ClassID_MonoBehaviour)
            continue;
        bits |= 2;
        if (!known)
            break;
        const MonoBehaviour& behaviour = static_cast<const MonoBehaviour&>(go.GetComponentAtIndex(c));
        ScriptingObjectPtr instance = behaviour.GetInstance();
        const LayoutElementKind kind = KindOfBehaviour(behaviour, instance);
        if (kind == kLayoutHints)
        {
            if (instance == nullptr)
            {
                known = onlyHints = false;
                break;
            }
            // The first exclusion decides, enabled or not.
            if (firstHints)
                excluded = reinterpret_cast<const char*>(instance)[kinds.excludeOffset] != 0;
            firstHints = false;
        }
        else if (kind == kLayoutGroup)
        {
            onlyHints = false; // a group excludes nothing
        }
        else
        {
            known = onlyHints = false;
            break;
        }
    }
    if (bits == 0)
        return 0;
    if (known)
        bits |= excluded ? 8 | 16 : 8;
    if (onlyHints)
        bits |= 32;
    return bits;
}

inline float ManagedFloatAt(ScriptingObjectPtr object, int offset)
{
    float value;
    memcpy(&value, reinterpret_cast<const char*>(object) + offset, sizeof(value));
    return value;
}

// Mathf's forms, which differ from std's for NaN.
inline float MathfMax(float a, float b)
{
    return a > b ? a : b;
}

inline float MathfClamp01(float value)
{
    return value < 0.0f ? 0.0f : (value > 1.0f ? 1.0f : value);
}

// A higher priority with an opinion replaces the value; an equal one raises it.
inline void ConsiderLayoutValue(float property, int priority, float& value, int& bestPriority)
{
    if (property < 0)
        return;
    if (priority > bestPriority)
    {
        value = property;
        bestPriority = priority;
    }
    else if (property > value)
    {
        value = property;
    }
}

// One child's values as the group measured them (the managed group's record).
struct MeasuredChildValues
{
    float minimum, preferred, flex;
};

// The child's minimum, preferred and flexible size on the axis from its
// enabled layout elements, in component order; false when one of them is
// not of a kind read here. With `excluded`, also whether the first hints,
// enabled or not, exclude the child; false then for any script component
// other than the hints and the groups. With `vertical` (axis 0), the
// vertical values too, from the same elements, and in `fromGroup` whether
// an enabled group gave values.
bool ReadChildAxisValues(const Orvix::GameObject& go, int axis, MeasuredChildValues& out, bool* excluded,
                         MeasuredChildValues* vertical = nullptr, bool* fromGroup = nullptr)
{
    const int axes = vertical != nullptr ? 2 : 1;
    MeasuredChildValues* outs[2] = {&out, vertical};
    out = {0.0f, 0.0f, 0.0f};
    if (vertical != nullptr)
        *vertical = {0.0f, 0.0f, 0.0f};
    if (fromGroup != nullptr)
        *fromGroup = false;
    const NativeLayoutKinds& kinds = s_LayoutKinds;
    int priorities[2][3] = {{INT32_MIN, INT32_MIN, INT32_MIN}, {INT32_MIN, INT32_MIN, INT32_MIN}};
    bool firstHints = true;
    for (size_t c = 0; c < go.GetComponentCount(); ++c)
    {
        if (go.GetComponentClassIDAtIndex(c) != ClassID_MonoBehaviour)
            continue;
        const MonoBehaviour& behaviour = static_cast<const MonoBehaviour&>(go.GetComponentAtIndex(c));
        ScriptingObjectPtr instance = behaviour.GetInstance();
        const LayoutElementKind kind = KindOfBehaviour(behaviour, instance);
        if (excluded != nullptr)
        {
            if (kind != kLayoutHints && kind != kLayoutGroup)
                return false;
            if (kind == kLayoutHints && firstHints)
            {
                if (instance == nullptr)
                    return false;
                *excluded = reinterpret_cast<const char*>(instance)[kinds.excludeOffset] != 0;
                firstHints = false;
            }
        }
        if (kind == kNotLayoutElement || !behaviour.GetEnabled() || !behaviour.IsAddedToManager())
            continue;
        if (kind == kOtherLayoutElement || instance == nullptr)
            return false;
        if (kind == kLayoutGroup && fromGroup != nullptr)
            *fromGroup = true;
        for (int i = 0; i < axes; ++i)
        {
            const int on = axis + i;
            int priority;
            float minimum, preferred, flex;
            if (kind == kLayoutHints)
            {
                priority = 1;
                minimum = ManagedFloatAt(instance, kinds.hintOffsets[on][0]);
                preferred = ManagedFloatAt(instance, kinds.hintOffsets[on][1]);
                flex = ManagedFloatAt(instance, kinds.hintOffsets[on][2]);
            }
            else
            {
                priority = 0;
                const int component = on * static_cast<int>(sizeof(float));
                minimum = ManagedFloatAt(instance, kinds.totalOffsets[0] + component);
                preferred = ManagedFloatAt(instance, kinds.totalOffsets[1] + component);
                flex = ManagedFloatAt(instance, kinds.totalOffsets[2] + component);
            }
            MeasuredChildValues& values = *outs[i];
            int* best = priorities[i];
            if (priority >= best[0])
                ConsiderLayoutValue(minimum, priority, values.minimum, best[0]);
            if (priority >= best[1])
                ConsiderLayoutValue(preferred, priority, values.preferred, best[1]);
            if (priority >= best[2])
                ConsiderLayoutValue(flex, priority, values.flex, best[2]);
        }
    }
    for (int i = 0; i < axes; ++i)
        outs[i]->preferred = MathfMax(outs[i]->minimum, outs[i]->preferred);
    return true;
}

// A row's or column's totals on the axis from its children's records, as
// the group script sums them.
Vector3f LinearAxisTotals(const MeasuredChildValues* records, size_t count, bool mainAxis, float combinedPadding,
                          float spacing)
{
    float totalMin = combinedPadding, totalPreferred = combinedPadding, totalFlexible = 0.0f;
    for (size_t i = 0; i < count; ++i)
    {
        const MeasuredChildValues& v = records[i];
        if (mainAxis)
        {
            totalMin = static_cast<float>(static_cast<double>(totalMin) + (static_cast<double>(v.minimum) + spacing));
            totalPreferred =
                static_cast<float>(static_cast<double>(totalPreferred) + (static_cast<double>(v.preferred) + spacing));
            totalFlexible = static_cast<float>(static_cast<double>(totalFlexible) + v.flex);
        }
        else
        {
            totalMin = MathfMax(static_cast<float>(static_cast<double>(v.minimum) + combinedPadding), totalMin);
            totalPreferred = MathfMax(static_cast<float>(static_cast<double>(v.preferred) + combinedPadding), totalPreferred);
            totalFlexible = MathfMax(v.flex, totalFlexible);
        }
    }
    if (mainAxis && count > 0)
    {
        totalMin = static_cast<float>(static_cast<double>(totalMin) - spacing);
        totalPreferred = static_cast<float>(static_cast<double>(totalPreferred) - spacing);
    }
    return Vector3f(totalMin, MathfMax(totalMin, totalPreferred), totalFlexible);
}

// Where a block of `required` units starts in `available`, by the 3 x 3 anchor.
inline float LinearStartOffset(int axis, int childAnchor, float leadingPadding, float combinedPadding, float available,
                               float required)
{
    const float surplus = static_cast<float>(static_cast<double>(available) -
                                             (static_cast<double>(required) + static_cast<double>(combinedPadding)));
    const float alignment = static_cast<float>(axis == 0 ? childAnchor % 3 : childAnchor / 3) * 0.5f;
    return static_cast<float>(static_cast<double>(leadingPadding) + static_cast<double>(surplus) * alignment);
}

// The group's padding on the axis: the leading side and both sides, as the
// scripts take them (int sums, wrapping, then float).
bool PaddingOnAxis(ScriptingObjectPtr padding, int axis, float& leading, float& combined)
{
    const RectOffset* offset = static_cast<const RectOffset*>(GetNativeHandleRecordOrRaise(padding));
    if (offset == nullptr)
        return false;
    const int32_t first = axis == 0 ? offset->left : offset->top, second = axis == 0 ? offset->right : offset->bottom;
    leading = static_cast<float>(first);
    combined = static_cast<float>(static_cast<int32_t>(static_cast<uint32_t>(first) + static_cast<uint32_t>(second)));
    return true;
}

MeasuredChildValues* MeasuredValuesOf(ScriptingArrayPtr measured, size_t count)
{
    if (measured == nullptr || GetScriptingArrayLength(measured) < count)
    {
        RaiseArgumentException("The measured values need a record for every child.");
        return nullptr;
    }
    return count > 0 ? static_cast<MeasuredChildValues*>(
                           GetScriptingArrayElementPtr(measured, 0, sizeof(MeasuredChildValues)))
                     : nullptr;
}
}

// The classes whose layout values are read natively: the element interface,
// the hints and up to three group classes, each exactly (a subclass may
// override the values). False, and nothing read natively, when a field is
// missing. Each domain tells them before its layout code reads a flag or
// measures, so the classes of an unloaded domain are never compared.
int RectTransform_CUSTOM_INTERNAL_SetNativeLayoutKinds(ScriptingRef<ManagedClass::Type> elementInterface, ScriptingRef<ManagedClass::Type> hints,
                                                       ScriptingRef<ManagedClass::Type> group0, ScriptingRef<ManagedClass::Type> group1,
                                                       ScriptingRef<ManagedClass::Type> group2)
{
    NativeLayoutKinds kinds;
    kinds.elementInterface = elementInterface != nullptr ? ScriptingClassFromSystemType(elementInterface) : nullptr;
    kinds.hints = hints != nullptr ? ScriptingClassFromSystemType(hints) : nullptr;
    ScriptingObjectPtr groups[3] = {group0, group1, group2};
    for (int i = 0; i < 3; ++i)
        kinds.groups[i] = groups[i] != nullptr ? ScriptingClassFromSystemType(groups[i]) : nullptr;
    const char* const hintFields[2][3] = {{"m_MinimumWidth", "m_PreferredWidth", "m_FlexWidth"},
                                          {"m_MinimumHeight", "m_PreferredHeight", "m_FlexHeight"}};
    const char* const totalFields[3] = {"m_MinimumTotals", "m_PreferredTotals", "m_FlexTotals"};
    bool complete = kinds.elementInterface != nullptr && kinds.hints != nullptr && kinds.groups[0] != nullptr;
    for (int axis = 0; axis < 2; ++axis)
        for (int i = 0; i < 3; ++i)
        {
            kinds.hintOffsets[axis][i] = FieldOffsetOfKind(kinds.hints, hintFields[axis][i], 0x0c); // float
            complete = complete && kinds.hintOffsets[axis][i] >= 0;
        }
    kinds.excludeOffset = FieldOffsetOfKind(kinds.hints, "m_ExcludeFromLayout", 0x02); // bool
    complete = complete && kinds.excludeOffset >= 0;
    for (int i = 0; i < 3; ++i)
    {
        kinds.totalOffsets[i] = FieldOffsetOfKind(kinds.groups[0], totalFields[i], 0x11); // a value type
        complete = complete && kinds.totalOffsets[i] >= 0;
        for (int g = 1; g < 3; ++g)
            complete = complete && (kinds.groups[g] == nullptr ||
                                    FieldOffsetOfKind(kinds.groups[g], totalFields[i], 0x11) == kinds.totalOffsets[i]);
    }
    s_LayoutKinds = complete ? kinds : NativeLayoutKinds();
    return complete ? 1 : 0;
}

// A row's or column's measuring of one axis: each child's values into
// `measured` (flexible expanded when forced), and the group's totals.
// Answers 0 when a child has a layout element of a kind not read natively:
// the managed measuring then refills the records.
int RectTransform_CUSTOM_INTERNAL_MeasureLinearAxis(ScriptingObjectPtr children, int axis, int mainAxis, int forceExpand,
                                                    ScriptingRef<ManagedClass::RectOffset> padding, float spacing, ScriptingArrayPtr measured,
                                                    Vector3f* totals)
{
    float leadingPadding, combinedPadding;
    if (s_LayoutKinds.hints == nullptr || axis < 0 || axis > 1 || !PaddingOnAxis(padding, axis, leadingPadding, combinedPadding))
        return 0;
    const RectListView view = ViewRectList(children);
    if (view.slots.items == nullptr)
        return 0;
    MeasuredChildValues* records = MeasuredValuesOf(measured, view.count);
    if (records == nullptr && view.count > 0)
        return 0;
    for (size_t i = 0; i < view.count; ++i)
    {
        const UI::RectTransform* t = AsRectTransform(ScriptingObjectToObject(view.items[i]));
        const Orvix::GameObject* go = t != nullptr ? t->GetGameObjectPtr() : nullptr;
        if (go == nullptr)
            records[i] = {0.0f, 0.0f, 0.0f};
        else if (!ReadChildAxisValues(*go, axis, records[i], nullptr))
            return 0;
        if (forceExpand != 0)
            records[i].flex = MathfMax(records[i].flex, 1.0f);
    }
    *totals = LinearAxisTotals(records, view.count, mainAxis != 0, combinedPadding, spacing);
    return 1;
}

// The collection of a row's or column's children (the active rect
// children that are not excluded, in child order, into `children`) and the
// measuring of one axis as above, in one pass, when every script component
// of every child is exactly the hints or a group. Answers 0, with the list
// untouched, otherwise, or when the list or `measured` is too short: the
// managed collection and measuring then run.
namespace
{
// The vertical measuring taken with the horizontal one: its records, its
// totals, and whether they hold (no child took values from a group, whose
// vertical totals its own vertical measuring has yet to renew).
struct VerticalAlongside
{
    int mainAxis;
    int forceExpand;
    ScriptingArrayPtr measured;
    Vector3f totals;
    bool measuredAll;
};

int CollectAndMeasure(ScriptingRef<UI::RectTransform> self, ScriptingObjectPtr children, int axis, int mainAxis, int forceExpand,
                      ScriptingObjectPtr padding, float spacing, ScriptingArrayPtr measured, Vector3f* totals,
                      VerticalAlongside* vertical)
{
    UI::RectTransform* t = self.NativeOrRaise();
    float leadingPadding, combinedPadding;
    if (t == nullptr || s_LayoutKinds.hints == nullptr || axis < 0 || axis > 1 ||
        !PaddingOnAxis(padding, axis, leadingPadding, combinedPadding))
        return 0;
    const RectListView view = ViewRectList(children);
    const size_t childCount = t->GetChildrenCount();
    if (view.items == nullptr || childCount > view.capacity || measured == nullptr)
        return 0;
    const size_t recordCount = GetScriptingArrayLength(measured);
    MeasuredChildValues* records =
        recordCount > 0 ? static_cast<MeasuredChildValues*>(GetScriptingArrayElementPtr(measured, 0, sizeof(MeasuredChildValues)))
                        : nullptr;
    // The vertical records while there is room for every child kept.
    MeasuredChildValues* verticalRecords = nullptr;
    const size_t verticalCount =
        vertical != nullptr && vertical->measured != nullptr ? GetScriptingArrayLength(vertical->measured) : 0;
    if (vertical != nullptr)
    {
        vertical->measuredAll = false;
        if (axis == 0 && verticalCount > 0)
            verticalRecords = static_cast<MeasuredChildValues*>(
                GetScriptingArrayElementPtr(vertical->measured, 0, sizeof(MeasuredChildValues)));
    }
    bool verticalHolds = verticalRecords != nullptr;
    dynamic_array<UI::RectTransform*> kept(kMemTempAlloc);
    kept.reserve(childCount);
    for (size_t i = 0; i < childCount; ++i)
    {
        UI::RectTransform* child = AsRectTransform(&t->GetChild(i));
        const Orvix::GameObject* go = child != nullptr ? child->GetGameObjectPtr() : nullptr;
        if (go == nullptr)
            continue;
        MeasuredChildValues values, verticalValues;
        bool excluded = false, fromGroup = false;
        if (!ReadChildAxisValues(*go, axis, values, &excluded, verticalHolds ? &verticalValues : nullptr, &fromGroup))
            return 0;
        if (!go->IsActiveInHierarchy() || excluded)
            continue;
        if (kept.size() >= recordCount)
            return 0;
        if (forceExpand != 0)
            values.flex = MathfMax(values.flex, 1.0f);
        records[kept.size()] = values;
        verticalHolds = verticalHolds && kept.size() < verticalCount;
        if (verticalHolds)
        {
            if (vertical->forceExpand != 0)
                verticalValues.flex = MathfMax(verticalValues.flex, 1.0f);
            verticalRecords[kept.size()] = verticalValues;
            verticalHolds = !fromGroup;
        }
        kept.push_back(child);
    }
    ScriptingArrayPtr items = nullptr;
    memcpy(&items, view.slots.items, sizeof(items));
    for (size_t i = 0; i < kept.size(); ++i)
    {
        ScriptingObjectPtr managed = kept[i]->GetCachedScriptingObject();
        if (managed == nullptr)
            managed = ObjectToScriptingObject(kept[i]);
        // An unchanged slot is not written: a rebuild refills the same list.
        if (view.items[i] != managed)
            ScriptingArraySetObject(items, i, managed);
    }
    for (size_t i = kept.size(); i < view.count; ++i)
        ScriptingArraySetObject(items, i, nullptr);
    SetManagedListCount(view.slots, kept.size());
    *totals = LinearAxisTotals(records, kept.size(), mainAxis != 0, combinedPadding, spacing);
    if (verticalHolds && PaddingOnAxis(padding, 1, leadingPadding, combinedPadding))
    {
        vertical->totals = LinearAxisTotals(verticalRecords, kept.size(), vertical->mainAxis != 0, combinedPadding, spacing);
        vertical->measuredAll = true;
    }
    return 1;
}
}

// The collection of a row's or column's children (the active rect
// children that are not excluded, in child order, into `children`) and the
// measuring of one axis as above, in one pass, when every script component
// of every child is exactly the hints or a group. Answers 0, with the list
// untouched, otherwise, or when the list or `measured` is too short: the
// managed collection and measuring then run.
int RectTransform_CUSTOM_INTERNAL_CollectAndMeasureLinearAxis(ScriptingRef<UI::RectTransform> self, ScriptingObjectPtr children, int axis,
                                                              int mainAxis, int forceExpand, ScriptingRef<ManagedClass::RectOffset> padding,
                                                              float spacing, ScriptingArrayPtr measured, Vector3f* totals)
{
    return CollectAndMeasure(self, children, axis, mainAxis, forceExpand, padding, spacing, measured, totals, nullptr);
}

// The same collection and horizontal measuring, and the vertical measuring
// from the same reading of each child's elements, into `verticalMeasured`
// and `verticalTotals` (vertical main axis and forced expansion as given).
// Answers 0 as above, 1 with the horizontal axis alone (the vertical
// records fall short or a child is a group), 2 with both; `stamp` is
// GetDimensionsChangeSendCount at the reading. The vertical values hold for
// the group's vertical measuring as long as no script can have run since.
int RectTransform_CUSTOM_INTERNAL_CollectAndMeasureLinearAxes(ScriptingRef<UI::RectTransform> self, ScriptingObjectPtr children,
                                                              int horizontalMain, int forceExpandWidth, int verticalMain,
                                                              int forceExpandHeight, ScriptingRef<ManagedClass::RectOffset> padding, float spacing,
                                                              ScriptingArrayPtr measured, ScriptingArrayPtr verticalMeasured,
                                                              Vector3f* totals, Vector3f* verticalTotals, int* stamp)
{
    VerticalAlongside vertical = {verticalMain, forceExpandHeight, verticalMeasured, Vector3f(0.0f, 0.0f, 0.0f), false};
    *stamp = static_cast<int>(GetDimensionsChangeSendCount());
    if (CollectAndMeasure(self, children, 0, horizontalMain, forceExpandWidth, padding, spacing, measured, totals, &vertical) == 0)
        return 0;
    if (!vertical.measuredAll)
        return 1;
    *verticalTotals = vertical.totals;
    return 2;
}

// GetDimensionsChangeSendCount, for the groups' vertical values read alongside.
int RectTransform_CUSTOM_INTERNAL_GetDimensionsChangeStamp()
{
    return static_cast<int>(GetDimensionsChangeSendCount());
}

// A row's or column's placing of one axis from the values its measuring
// stored: each child's position and size on the axis, written as
// PlaceOnEdgesOfAll writes them (from the left or the top edge).
// `padding` is the group's RectOffset.
// `totals` are the group's min, preferred and flexible totals on the axis.
void RectTransform_CUSTOM_INTERNAL_PlaceLinearAxis(ScriptingRef<UI::RectTransform> self, ScriptingObjectPtr children,
                                                   ScriptingArrayPtr measured, int axis, int mainAxis, int childAnchor,
                                                   ScriptingRef<ManagedClass::RectOffset> padding, float spacing, const Vector3f* totals)
{
    UI::RectTransform* group = self.NativeOrRaise();
    if (group == nullptr)
        return;
    if (axis < 0 || axis > 1)
    {
        RaiseArgumentException("The axis is 0 or 1.");
        return;
    }
    float leadingPadding, combinedPadding;
    if (!PaddingOnAxis(padding, axis, leadingPadding, combinedPadding))
        return;
    const RectListView view = ViewRectList(children);
    const MeasuredChildValues* records = MeasuredValuesOf(measured, view.count);
    if (records == nullptr)
        return;
    const float totalMin = totals->x, totalPreferred = totals->y, totalFlex = totals->z;
    const Rectf rect = group->GetRect();
    const float size = axis == 0 ? rect.width : rect.height;
    const int edge = axis == 0 ? 0 : 2;
    if (mainAxis == 0)
    {
        const float innerSize = static_cast<float>(static_cast<double>(size) - combinedPadding);
        for (size_t i = 0; i < view.count; ++i)
        {
            const MeasuredChildValues& v = records[i];
            const float limit = v.flex > 0.0f ? size : v.preferred;
            const float childSize = innerSize < v.minimum ? v.minimum : (innerSize > limit ? limit : innerSize);
            const float position = LinearStartOffset(axis, childAnchor, leadingPadding, combinedPadding, size, childSize);
            if (UI::RectTransform* t = AsRectTransform(ScriptingObjectToObject(view.items[i])))
                PlaceOnEdge(*t, edge, position, childSize);
        }
        return;
    }
    float position = leadingPadding;
    if (totalFlex == 0.0f && totalPreferred < size)
        position = LinearStartOffset(axis, childAnchor, leadingPadding, combinedPadding, size,
                                     static_cast<float>(static_cast<double>(totalPreferred) - combinedPadding));
    float lerp = 0.0f, multiplier = 0.0f;
    if (totalMin != totalPreferred)
        lerp = MathfClamp01(static_cast<float>((static_cast<double>(size) - totalMin) /
                                               (static_cast<double>(totalPreferred) - totalMin)));
    if (size > totalPreferred && totalFlex > 0.0f)
        multiplier = static_cast<float>((static_cast<double>(size) - totalPreferred) / totalFlex);
    for (size_t i = 0; i < view.count; ++i)
    {
        const MeasuredChildValues& v = records[i];
        const float childSize =
            static_cast<float>(static_cast<double>(v.minimum) + (static_cast<double>(v.preferred) - v.minimum) * lerp +
                               static_cast<double>(v.flex) * multiplier);
        if (UI::RectTransform* t = AsRectTransform(ScriptingObjectToObject(view.items[i])))
            PlaceOnEdge(*t, edge, position, childSize);
        position = static_cast<float>(static_cast<double>(position) + (static_cast<double>(childSize) + spacing));
    }
}

// No driven-property bookkeeping at run time.
ScriptingRef<Object> RectTransform_Get_Custom_PropDrivenByObject(ScriptingRef<UI::RectTransform> self)
{
    self.NativeOrRaise();
    return nullptr;
}

void RectTransform_Set_Custom_PropDrivenByObject(ScriptingRef<UI::RectTransform> self, ScriptingRef<Object>)
{
    self.NativeOrRaise();
}

ScriptingEnum<ManagedEnum::DrivenTransformProperties> RectTransform_Get_Custom_PropDrivenProperties(ScriptingRef<UI::RectTransform> self)
{
    self.NativeOrRaise();
    return 0;
}

void RectTransform_Set_Custom_PropDrivenProperties(ScriptingRef<UI::RectTransform> self, ScriptingEnum<ManagedEnum::DrivenTransformProperties>)
{
    self.NativeOrRaise();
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
        BindQuickInternalCall("OrvixEngine.RectTransform::INTERNAL_SetNativeLayoutKinds",
                              &RectTransform_CUSTOM_INTERNAL_SetNativeLayoutKinds),
        BindQuickInternalCall("OrvixEngine.RectTransform::INTERNAL_MeasureLinearAxis",
                              &RectTransform_CUSTOM_INTERNAL_MeasureLinearAxis),
        BindQuickInternalCall("OrvixEngine.RectTransform::INTERNAL_CollectAndMeasureLinearAxis",
                              &RectTransform_CUSTOM_INTERNAL_CollectAndMeasureLinearAxis),
        BindQuickInternalCall("OrvixEngine.RectTransform::INTERNAL_CollectAndMeasureLinearAxes",
                              &RectTransform_CUSTOM_INTERNAL_CollectAndMeasureLinearAxes),
        BindQuickInternalCall("OrvixEngine.RectTransform::INTERNAL_GetDimensionsChangeStamp",
                              &RectTransform_CUSTOM_INTERNAL_GetDimensionsChangeStamp),
        BindQuickInternalCall("OrvixEngine.RectTransform::INTERNAL_PlaceLinearAxis",
                              &RectTransform_CUSTOM_INTERNAL_PlaceLinearAxis),
        BindInternalCall("OrvixEngine.RectTransform::get_drivenByObject", &RectTransform_Get_Custom_PropDrivenByObject),
        BindInternalCall("OrvixEngine.RectTransform::set_drivenByObject", &RectTransform_Set_Custom_PropDrivenByObject),
        BindInternalCall("OrvixEngine.RectTransform::get_drivenProperties",
                         &RectTransform_Get_Custom_PropDrivenProperties),
        BindInternalCall("OrvixEngine.RectTransform::set_drivenProperties",
                         &RectTransform_Set_Custom_PropDrivenProperties),
    };
    RegisterInternalCalls(kEntries, sizeof(kEntries) / sizeof(kEntries[0]));
}
