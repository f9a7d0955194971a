// Internal calls of OrvixEngine.GUIStyleState, OrvixEngine.RectOffset and
// OrvixEngine.GUIStyle: each managed object points at a native record in
// its first field, its own or (states and offsets of a style) the style's.

#include "Runtime/Core/Objects/Object.h"
#include "Runtime/IMGUI/GUIStyle.h"
#include "Runtime/ScriptBindings/BindingVocabulary.h"
#include "Runtime/Mono/NativeHandleObjects.h"
#include "Runtime/Mono/ScriptingObjects.h"
#include "Runtime/Scene/ScriptingHelpers.h"

namespace
{
template<class Record>
Record* RecordOrRaise(ScriptingObjectPtr self)
{
    return static_cast<Record*>(GetNativeHandleRecordOrRaise(self));
}

// The instance ID of a managed engine object's live native object; 0 for
// null or a destroyed object.
int LiveInstanceID(ScriptingObjectPtr managed)
{
    Object* object = ScriptingObjectToObject(managed);
    return object != nullptr ? object->GetInstanceID() : 0;
}

// The managed object of a stored reference when it is of the engine class
// the field declares; a reference to anything else (damaged or foreign
// data) reads as none rather than as a managed value of the wrong type.
ScriptingObjectPtr StoredReferenceOfClass(int instanceID, const char* className)
{
    ScriptingObjectPtr managed = instanceID != 0 ? InstanceIDToScriptingObject(instanceID) : nullptr;
    if (managed == nullptr)
        return nullptr;
    ScriptingClassPtr expected = GetOrvixEngineClass(className, false);
    ScriptingClassPtr actual = ScriptingObjectGetClass(managed);
    return expected != nullptr && (actual == expected || ScriptingClassIsSubclassOf(actual, expected)) ? managed : nullptr;
}

struct ScriptRectValue
{
    float x, y, width, height;
};
}

// Reads and writes of one field of a record, raising "GetRef" without one.
#define ORVIX_RECORD_FIELD(Prefix, Record, Type, Property, field)                 \
    Type Prefix##_Get_Custom_Prop##Property(ScriptingObjectPtr self)               \
    {                                                                              \
        Record* record = RecordOrRaise<Record>(self);                              \
        return record != nullptr ? static_cast<Type>(record->field) : Type();      \
    }                                                                              \
    void Prefix##_Set_Custom_Prop##Property(ScriptingObjectPtr self, Type value)   \
    {                                                                              \
        if (Record* record = RecordOrRaise<Record>(self))                          \
            record->field = value;                                                 \
    }

// --- OrvixEngine.GUIStyleState ------------------------------------------------------------------
void GUIStyleState_CUSTOM_Init(ScriptingObjectPtr self)
{
    SetOwnedNativeHandleRecord(self, new GUIStyleState());
}

void GUIStyleState_CUSTOM_Cleanup(ScriptingObjectPtr self)
{
    DeleteNativeHandleRecord<GUIStyleState>(self);
}

void GUIStyleState_CUSTOM_SetBackgroundInternal(ScriptingObjectPtr self, ScriptingObjectPtr texture)
{
    if (GUIStyleState* state = RecordOrRaise<GUIStyleState>(self))
        state->background = LiveInstanceID(texture);
}

ScriptingObjectPtr GUIStyleState_CUSTOM_GetBackgroundInternal(ScriptingObjectPtr self)
{
    GUIStyleState* state = RecordOrRaise<GUIStyleState>(self);
    return state != nullptr ? StoredReferenceOfClass(state->background, "Texture2D") : nullptr;
}

void GUIStyleState_CUSTOM_INTERNAL_get_textColor(ScriptingObjectPtr self, ColorRGBAf* value)
{
    if (GUIStyleState* state = RecordOrRaise<GUIStyleState>(self))
        *value = state->textColor;
}

void GUIStyleState_CUSTOM_INTERNAL_set_textColor(ScriptingObjectPtr self, const ColorRGBAf* value)
{
    if (GUIStyleState* state = RecordOrRaise<GUIStyleState>(self))
        state->textColor = *value;
}

// --- OrvixEngine.RectOffset ---------------------------------------------------------------------
void RectOffset_CUSTOM_Init(ScriptingObjectPtr self)
{
    SetOwnedNativeHandleRecord(self, new RectOffset());
}

void RectOffset_CUSTOM_Cleanup(ScriptingObjectPtr self)
{
    DeleteNativeHandleRecord<RectOffset>(self);
}

ORVIX_RECORD_FIELD(RectOffset, RectOffset, int, Left, left)
ORVIX_RECORD_FIELD(RectOffset, RectOffset, int, Right, right)
ORVIX_RECORD_FIELD(RectOffset, RectOffset, int, Top, top)
ORVIX_RECORD_FIELD(RectOffset, RectOffset, int, Bottom, bottom)

int RectOffset_Get_Custom_PropHorizontal(ScriptingObjectPtr self)
{
    RectOffset* offset = RecordOrRaise<RectOffset>(self);
    return offset != nullptr ? offset->left + offset->right : 0;
}

int RectOffset_Get_Custom_PropVertical(ScriptingObjectPtr self)
{
    RectOffset* offset = RecordOrRaise<RectOffset>(self);
    return offset != nullptr ? offset->top + offset->bottom : 0;
}

ScriptRectValue RectOffset_CUSTOM_INTERNAL_CALL_Add(ScriptingObjectPtr self, const ScriptRectValue* rect)
{
    RectOffset* o = RecordOrRaise<RectOffset>(self);
    if (o == nullptr)
        return ScriptRectValue();
    return {rect->x - (float)o->left, rect->y - (float)o->top, rect->width + (float)o->left + (float)o->right,
            rect->height + (float)o->top + (float)o->bottom};
}

ScriptRectValue RectOffset_CUSTOM_INTERNAL_CALL_Remove(ScriptingObjectPtr self, const ScriptRectValue* rect)
{
    RectOffset* o = RecordOrRaise<RectOffset>(self);
    if (o == nullptr)
        return ScriptRectValue();
    return {rect->x + (float)o->left, rect->y + (float)o->top, rect->width - (float)o->left - (float)o->right,
            rect->height - (float)o->top - (float)o->bottom};
}

// --- OrvixEngine.GUIStyle -----------------------------------------------------------------------
void GUIStyle_CUSTOM_Init(ScriptingObjectPtr self)
{
    SetOwnedNativeHandleRecord(self, new GUIStyle());
}

void GUIStyle_CUSTOM_InitCopy(ScriptingObjectPtr self, ScriptingObjectPtr other)
{
    GUIStyle* source = RecordOrRaise<GUIStyle>(other);
    if (source == nullptr)
        return;
    ORVIX_ICALL_GUARD_BEGIN
    SetOwnedNativeHandleRecord(self, new GUIStyle(*source));
    ORVIX_ICALL_GUARD_END
}

void GUIStyle_CUSTOM_Cleanup(ScriptingObjectPtr self)
{
    DeleteNativeHandleRecord<GUIStyle>(self);
}

ScriptingStringPtr GUIStyle_Get_Custom_PropName(ScriptingObjectPtr self)
{
    GUIStyle* style = RecordOrRaise<GUIStyle>(self);
    return style != nullptr ? ScriptingStringFromEngineString(style->m_Name) : nullptr;
}

void GUIStyle_Set_Custom_PropName(ScriptingObjectPtr self, ScriptingStringPtr value)
{
    GUIStyle* style = RecordOrRaise<GUIStyle>(self);
    if (style == nullptr)
        return;
    ORVIX_ICALL_GUARD_BEGIN
    style->m_Name = ICallStringToCpp(value);
    ORVIX_ICALL_GUARD_END
}

// The managed class passes indices 0..7 and 0..3 only.
void* GUIStyle_CUSTOM_GetStyleStatePtr(ScriptingObjectPtr self, int index)
{
    GUIStyle* style = RecordOrRaise<GUIStyle>(self);
    return style != nullptr ? &style->m_States[index] : nullptr;
}

// `source` is the native record of the managed state (an IntPtr there); a
// disposed one has none.
void GUIStyle_CUSTOM_AssignStyleState(ScriptingObjectPtr self, int index, void* source)
{
    if (source == nullptr)
    {
        RaiseNullException("The GUIStyleState has no native record");
        return;
    }
    if (GUIStyle* style = RecordOrRaise<GUIStyle>(self))
        style->m_States[index] = *static_cast<const GUIStyleState*>(source);
}

void* GUIStyle_CUSTOM_GetRectOffsetPtr(ScriptingObjectPtr self, int index)
{
    GUIStyle* style = RecordOrRaise<GUIStyle>(self);
    return style != nullptr ? &style->m_Offsets[index] : nullptr;
}

void GUIStyle_CUSTOM_AssignRectOffset(ScriptingObjectPtr self, int index, void* source)
{
    if (source == nullptr)
    {
        RaiseNullException("The RectOffset has no native record");
        return;
    }
    if (GUIStyle* style = RecordOrRaise<GUIStyle>(self))
        style->m_Offsets[index] = *static_cast<const RectOffset*>(source);
}

ORVIX_RECORD_FIELD(GUIStyle, GUIStyle, int, ImagePosition, m_ImagePosition)
ORVIX_RECORD_FIELD(GUIStyle, GUIStyle, int, Alignment, m_Alignment)
ORVIX_RECORD_FIELD(GUIStyle, GUIStyle, bool, WordWrap, m_WordWrap)
ORVIX_RECORD_FIELD(GUIStyle, GUIStyle, int, Clipping, m_Clipping)
ORVIX_RECORD_FIELD(GUIStyle, GUIStyle, float, FixedWidth, m_FixedWidth)
ORVIX_RECORD_FIELD(GUIStyle, GUIStyle, float, FixedHeight, m_FixedHeight)
ORVIX_RECORD_FIELD(GUIStyle, GUIStyle, bool, StretchWidth, m_StretchWidth)
ORVIX_RECORD_FIELD(GUIStyle, GUIStyle, bool, StretchHeight, m_StretchHeight)
ORVIX_RECORD_FIELD(GUIStyle, GUIStyle, int, FontSize, m_FontSize)
ORVIX_RECORD_FIELD(GUIStyle, GUIStyle, int, FontStyle, m_FontStyle)
ORVIX_RECORD_FIELD(GUIStyle, GUIStyle, bool, RichText, m_RichText)
#undef ORVIX_RECORD_FIELD

void GUIStyle_CUSTOM_INTERNAL_get_contentOffset(ScriptingObjectPtr self, Vector2f* value)
{
    if (GUIStyle* style = RecordOrRaise<GUIStyle>(self))
        *value = style->m_ContentOffset;
}

void GUIStyle_CUSTOM_INTERNAL_set_contentOffset(ScriptingObjectPtr self, const Vector2f* value)
{
    if (GUIStyle* style = RecordOrRaise<GUIStyle>(self))
        style->m_ContentOffset = *value;
}

void GUIStyle_CUSTOM_INTERNAL_get_Internal_clipOffset(ScriptingObjectPtr self, Vector2f* value)
{
    if (GUIStyle* style = RecordOrRaise<GUIStyle>(self))
        *value = style->m_ClipOffset;
}

void GUIStyle_CUSTOM_INTERNAL_set_Internal_clipOffset(ScriptingObjectPtr self, const Vector2f* value)
{
    if (GUIStyle* style = RecordOrRaise<GUIStyle>(self))
        style->m_ClipOffset = *value;
}

void GUIStyle_CUSTOM_SetFontInternal(ScriptingObjectPtr self, ScriptingObjectPtr font)
{
    if (GUIStyle* style = RecordOrRaise<GUIStyle>(self))
        style->m_Font = LiveInstanceID(font);
}

ScriptingObjectPtr GUIStyle_CUSTOM_GetFontInternal(ScriptingObjectPtr self)
{
    GUIStyle* style = RecordOrRaise<GUIStyle>(self);
    return style != nullptr ? StoredReferenceOfClass(style->m_Font, "Font") : nullptr;
}

#define ORVIX_GUI_CALL(Class, name, body) BindInternalCall("OrvixEngine." #Class "::" name, &body)
#define ORVIX_GUI_PROPERTY(Class, property, Property)                                  \
    ORVIX_GUI_CALL(Class, "get_" property, Class##_Get_Custom_Prop##Property),        \
    ORVIX_GUI_CALL(Class, "set_" property, Class##_Set_Custom_Prop##Property)

void RegisterInternalCalls_OrvixEngineGUIStyle()
{
    static const InternalCallEntry kEntries[] = {
        ORVIX_GUI_CALL(GUIStyleState, "Init", GUIStyleState_CUSTOM_Init),
        ORVIX_GUI_CALL(GUIStyleState, "Cleanup", GUIStyleState_CUSTOM_Cleanup),
        ORVIX_GUI_CALL(GUIStyleState, "SetBackgroundInternal", GUIStyleState_CUSTOM_SetBackgroundInternal),
        ORVIX_GUI_CALL(GUIStyleState, "GetBackgroundInternal", GUIStyleState_CUSTOM_GetBackgroundInternal),
        ORVIX_GUI_CALL(GUIStyleState, "INTERNAL_get_textColor", GUIStyleState_CUSTOM_INTERNAL_get_textColor),
        ORVIX_GUI_CALL(GUIStyleState, "INTERNAL_set_textColor", GUIStyleState_CUSTOM_INTERNAL_set_textColor),

        ORVIX_GUI_CALL(RectOffset, "Init", RectOffset_CUSTOM_Init),
        ORVIX_GUI_CALL(RectOffset, "Cleanup", RectOffset_CUSTOM_Cleanup),
        ORVIX_GUI_PROPERTY(RectOffset, "left", Left),
        ORVIX_GUI_PROPERTY(RectOffset, "right", Right),
        ORVIX_GUI_PROPERTY(RectOffset, "top", Top),
        ORVIX_GUI_PROPERTY(RectOffset, "bottom", Bottom),
        ORVIX_GUI_CALL(RectOffset, "get_horizontal", RectOffset_Get_Custom_PropHorizontal),
        ORVIX_GUI_CALL(RectOffset, "get_vertical", RectOffset_Get_Custom_PropVertical),
        ORVIX_GUI_CALL(RectOffset, "INTERNAL_CALL_Add", RectOffset_CUSTOM_INTERNAL_CALL_Add),
        ORVIX_GUI_CALL(RectOffset, "INTERNAL_CALL_Remove", RectOffset_CUSTOM_INTERNAL_CALL_Remove),

        ORVIX_GUI_CALL(GUIStyle, "Init", GUIStyle_CUSTOM_Init),
        ORVIX_GUI_CALL(GUIStyle, "InitCopy", GUIStyle_CUSTOM_InitCopy),
        ORVIX_GUI_CALL(GUIStyle, "Cleanup", GUIStyle_CUSTOM_Cleanup),
        ORVIX_GUI_PROPERTY(GUIStyle, "name", Name),
        ORVIX_GUI_CALL(GUIStyle, "GetStyleStatePtr", GUIStyle_CUSTOM_GetStyleStatePtr),
        ORVIX_GUI_CALL(GUIStyle, "AssignStyleState", GUIStyle_CUSTOM_AssignStyleState),
        ORVIX_GUI_CALL(GUIStyle, "GetRectOffsetPtr", GUIStyle_CUSTOM_GetRectOffsetPtr),
        ORVIX_GUI_CALL(GUIStyle, "AssignRectOffset", GUIStyle_CUSTOM_AssignRectOffset),
        ORVIX_GUI_PROPERTY(GUIStyle, "imagePosition", ImagePosition),
        ORVIX_GUI_PROPERTY(GUIStyle, "alignment", Alignment),
        ORVIX_GUI_PROPERTY(GUIStyle, "wordWrap", WordWrap),
        ORVIX_GUI_PROPERTY(GUIStyle, "clipping", Clipping),
        ORVIX_GUI_CALL(GUIStyle, "INTERNAL_get_contentOffset", GUIStyle_CUSTOM_INTERNAL_get_contentOffset),
        ORVIX_GUI_CALL(GUIStyle, "INTERNAL_set_contentOffset", GUIStyle_CUSTOM_INTERNAL_set_contentOffset),
        ORVIX_GUI_CALL(GUIStyle, "INTERNAL_get_Internal_clipOffset", GUIStyle_CUSTOM_INTERNAL_get_Internal_clipOffset),
        ORVIX_GUI_CALL(GUIStyle, "INTERNAL_set_Internal_clipOffset", GUIStyle_CUSTOM_INTERNAL_set_Internal_clipOffset),
        ORVIX_GUI_PROPERTY(GUIStyle, "fixedWidth", FixedWidth),
        ORVIX_GUI_PROPERTY(GUIStyle, "fixedHeight", FixedHeight),
        ORVIX_GUI_PROPERTY(GUIStyle, "stretchWidth", StretchWidth),
        ORVIX_GUI_PROPERTY(GUIStyle, "stretchHeight", StretchHeight),
        ORVIX_GUI_CALL(GUIStyle, "SetFontInternal", GUIStyle_CUSTOM_SetFontInternal),
        ORVIX_GUI_CALL(GUIStyle, "GetFontInternal", GUIStyle_CUSTOM_GetFontInternal),
        ORVIX_GUI_PROPERTY(GUIStyle, "fontSize", FontSize),
        ORVIX_GUI_PROPERTY(GUIStyle, "fontStyle", FontStyle),
        ORVIX_GUI_PROPERTY(GUIStyle, "richText", RichText),
    };
    RegisterInternalCalls(kEntries, sizeof(kEntries) / sizeof(kEntries[0]));
}
#undef ORVIX_GUI_PROPERTY
#undef ORVIX_GUI_CALL
