// Internal calls of OrvixEngine.GUIStyleState, OrvixEngine.RectOffset and
// OrvixEngine.GUIStyle: each managed object points at a native record in
// its first field, its own or (states and offsets of a style) the style's.

#include "Runtime/Core/Objects/Object.h"
#include "Runtime/IMGUI/GUIManager.h"
#include "Runtime/IMGUI/GUIState.h"
#include "Runtime/IMGUI/GUIStyle.h"
#include "Runtime/IMGUI/GUIControls.h"
#include "Runtime/ScriptBindings/BindingVocabulary.h"
#include "Runtime/ScriptBindings/IMGUI/GUIContentConversion.h"
#include "Runtime/Textures/Texture/Texture.h"
#include "Runtime/Mono/Interop/NativeHandleObjects.h"
#include "Runtime/Mono/Interop/ScriptingObjects.h"
#include "Runtime/Scene/Scripting/ScriptingHelpers.h"

using ScriptingGUIStyleState = ScriptingRecordRef<ManagedClass::GUIStyleState, GUIStyleState>;
using ScriptingRectOffset = ScriptingRecordRef<ManagedClass::RectOffset, RectOffset>;
using ScriptingGUIStyle = ScriptingRecordRef<ManagedClass::GUIStyle, GUIStyle>;

namespace
{
// The instance ID of a managed engine object's live native object; 0 for
// null or a destroyed object.
int LiveInstanceID(ScriptingObjectPtr managed)
{
    // The callers keep this ID in a native record instead of a pointer. If the object is destroyed
    // later, the record holds a number that no longer resolves, not a dangling pointer, and
    // StoredReferenceOfClass sorts that out when the field is read back.
    Object* object = ScriptingObjectToObject(managed);
    return object != nullptr ? object->GetInstanceID() : 0;
}

// The managed object of a stored reference when it is of the engine class
// the field declares; a reference to anything else (damaged or foreign
// data) reads as none rather than as a managed value of the wrong type.
ScriptingObjectPtr StoredReferenceOfClass(int instanceID, const char* className)
{
    // ID 0 is the stored form of "no reference", written by LiveInstanceID for null, so it is
    // answered without a lookup.
    ScriptingObjectPtr managed = instanceID != 0 ? InstanceIDToScriptingObject(instanceID) : nullptr;
    if (managed == nullptr)
        return nullptr;
    // A class that cannot be found leaves expected null. The test below then answers none, because
    // without the class nothing shows that the object fits the declared type.
    ScriptingClassPtr expected = GetOrvixEngineClass(className, false);
    ScriptingClassPtr actual = ScriptingObjectGetClass(managed);
    // Subclasses pass as well as the exact class, since a managed field of the base type may hold
    // them. A style whose m_Font holds the ID of a Texture2D, for example, gives null here when
    // asked for "Font".
    return expected != nullptr && (actual == expected || ScriptingClassIsSubclassOf(actual, expected)) ? managed : nullptr;
}

// The style record a measuring call names; raises "GetRef" without one.
GUIStyle* StyleOrRaise(void* target)
{
    // When the raise returns, the null goes on to the caller. Each caller therefore tests the
    // result before using it and leaves with a zero result or without drawing.
    if (target == nullptr)
        RaiseNullException("GetRef");
    // The cast from void* checks nothing, so target has to be the native GUIStyle pointer itself,
    // not a managed object or a pointer to one of the style's states or offsets.
    return static_cast<GUIStyle*>(target);
}

// The pixel size of a content's image; zero without a live texture.
Vector2f ContentImageSize(const GUIContentRecord& content)
{
    // The record names its image by instance ID, so the texture is looked up anew on each
    // measurement. A texture destroyed since the content was made then counts as no image.
    const Texture* texture = content.image != 0 ? ObjectCast<Texture>(Object::IDToPointer(content.image)) : nullptr;
    if (texture == nullptr)
        return Vector2f(0.0f, 0.0f);
    // The size is taken in whole pixels and only widened to float for the layout functions: a 64
    // by 32 texture gives (64, 32).
    return Vector2f(static_cast<float>(texture->GetDataWidth()), static_cast<float>(texture->GetDataHeight()));
}

// Crosses the managed boundary by pointer on the way in and by value on the way out, so it has to
// stay four floats in this order. It is also an aggregate: the brace lists in Add and Remove fill
// it by position, and ScriptRectValue() gives four zeros.
struct ScriptRectValue
{
    static constexpr const char* kManagedName = "OrvixEngine.Rect";
    float x, y, width, height;
};
}

// Reads and writes of one field of a record, raising "GetRef" without one.
// --- OrvixEngine.GUIStyleState ------------------------------------------------------------------
void GUIStyleState_CUSTOM_Init(ScriptingGUIStyleState self)
{
    // The new record belongs to the managed object from here on and is released by the matching
    // Cleanup. States that belong to a style do not come this way; they get their pointer from
    // GUIStyle_CUSTOM_GetStyleStatePtr.
    SetOwnedNativeHandleRecord(self, new GUIStyleState());
}

void GUIStyleState_CUSTOM_Cleanup(ScriptingGUIStyleState self)
{
    // Pairs with the new in Init, so it is meant for a state that owns its record. A state that
    // points into a style's m_States is part of a larger object and must not be deleted by itself;
    // it goes away with the style.
    DeleteNativeHandleRecord<GUIStyleState>(self);
}

void GUIStyleState_CUSTOM_SetBackgroundInternal(ScriptingGUIStyleState self, ScriptingRef<Texture2D> texture)
{
    // The texture is kept as an ID and is not owned. Passing null stores 0, which clears the
    // background.
    if (GUIStyleState* state = self.RecordOrRaise())
        state->background = LiveInstanceID(texture);
}

ScriptingRef<Texture2D> GUIStyleState_CUSTOM_GetBackgroundInternal(ScriptingGUIStyleState self)
{
    GUIStyleState* state = self.RecordOrRaise();
    // The return type promises a Texture2D to managed code, so the class is checked before the
    // object is handed out. No record, no reference, a destroyed texture and an object of another
    // class all come back as null.
    return state != nullptr ? StoredReferenceOfClass(state->background, "Texture2D") : nullptr;
}

void GUIStyleState_CUSTOM_INTERNAL_get_textColor(ScriptingGUIStyleState self, ColorRGBAf* value)
{
    // Without a record *value is left as the caller had it; it is not cleared. The measuring calls
    // further down behave differently and zero their outputs first.
    if (GUIStyleState* state = self.RecordOrRaise())
        *value = state->textColor;
}

void GUIStyleState_CUSTOM_INTERNAL_set_textColor(ScriptingGUIStyleState self, const ColorRGBAf* value)
{
    if (GUIStyleState* state = self.RecordOrRaise())
        state->textColor = *value;
}

// --- OrvixEngine.RectOffset ---------------------------------------------------------------------
void RectOffset_CUSTOM_Init(ScriptingRectOffset self)
{
    // Ownership works as for GUIStyleState: this record is the managed object's own, while the
    // offsets of a style are reached through GUIStyle_CUSTOM_GetRectOffsetPtr and stay part of the
    // style.
    SetOwnedNativeHandleRecord(self, new RectOffset());
}

void RectOffset_CUSTOM_Cleanup(ScriptingRectOffset self)
{
    // Only for a record made by Init. An offset that lies inside a style's m_Offsets was not
    // allocated separately and cannot be deleted here.
    DeleteNativeHandleRecord<RectOffset>(self);
}

int RectOffset_Get_Custom_PropLeft(ScriptingRectOffset self)
{
    // The pointer from RecordOrRaise may be null and is passed on untested, so it is the helper
    // that deals with a missing record. The other edges and the plain style properties below
    // follow the same pattern, differing in the member they name.
    return ReadNativeField<int>(self.RecordOrRaise(), &RectOffset::left);
}

void RectOffset_Set_Custom_PropLeft(ScriptingRectOffset self, int value)
{
    // The value is passed on as given, with no range check here, so a negative offset is possible.
    // Add and Remove then move that edge the opposite way.
    WriteNativeField(self.RecordOrRaise(), &RectOffset::left, value);
}

int RectOffset_Get_Custom_PropRight(ScriptingRectOffset self)
{
    return ReadNativeField<int>(self.RecordOrRaise(), &RectOffset::right);
}

void RectOffset_Set_Custom_PropRight(ScriptingRectOffset self, int value)
{
    // The sum read by get_horizontal is worked out on demand, so changing one edge needs no
    // further update.
    WriteNativeField(self.RecordOrRaise(), &RectOffset::right, value);
}

int RectOffset_Get_Custom_PropTop(ScriptingRectOffset self)
{
    return ReadNativeField<int>(self.RecordOrRaise(), &RectOffset::top);
}

void RectOffset_Set_Custom_PropTop(ScriptingRectOffset self, int value)
{
    WriteNativeField(self.RecordOrRaise(), &RectOffset::top, value);
}

int RectOffset_Get_Custom_PropBottom(ScriptingRectOffset self)
{
    return ReadNativeField<int>(self.RecordOrRaise(), &RectOffset::bottom);
}

void RectOffset_Set_Custom_PropBottom(ScriptingRectOffset self, int value)
{
    WriteNativeField(self.RecordOrRaise(), &RectOffset::bottom, value);
}


int RectOffset_Get_Custom_PropHorizontal(ScriptingRectOffset self)
{
    // Computed from the two edges at each call and not stored: left 4 and right 6 give 10. It is
    // the amount by which Add widens a rectangle and Remove narrows it.
    RectOffset* offset = self.RecordOrRaise();
    return offset != nullptr ? offset->left + offset->right : 0;
}

int RectOffset_Get_Custom_PropVertical(ScriptingRectOffset self)
{
    // The vertical counterpart, which matches the height change in Add and Remove: top 4 and
    // bottom 5 give 9.
    RectOffset* offset = self.RecordOrRaise();
    return offset != nullptr ? offset->top + offset->bottom : 0;
}

ScriptRectValue RectOffset_CUSTOM_INTERNAL_CALL_Add(ScriptingRectOffset self, const ScriptRectValue* rect)
{
    RectOffset* o = self.RecordOrRaise();
    // A missing record yields an all-zero rectangle, not the input rectangle unchanged.
    if (o == nullptr)
        return ScriptRectValue();
    // Grows the rectangle outwards. The origin moves back by left and top, so the size must gain
    // both edges of each axis for the far side to move out by right and bottom. With left 2, right
    // 3, top 4 and bottom 5, the rectangle (10, 10, 100, 20) becomes (8, 6, 105, 29).
    return {rect->x - (float)o->left, rect->y - (float)o->top, rect->width + (float)o->left + (float)o->right,
            rect->height + (float)o->top + (float)o->bottom};
}

ScriptRectValue RectOffset_CUSTOM_INTERNAL_CALL_Remove(ScriptingRectOffset self, const ScriptRectValue* rect)
{
    RectOffset* o = self.RecordOrRaise();
    if (o == nullptr)
        return ScriptRectValue();
    // The inverse of Add: with the same offsets, (8, 6, 105, 29) goes back to (10, 10, 100, 20).
    // The size is not clamped, so a width of 4 less edges of 2 and 3 comes out as -1, and callers
    // have to expect negative sizes.
    return {rect->x + (float)o->left, rect->y + (float)o->top, rect->width - (float)o->left - (float)o->right,
            rect->height - (float)o->top - (float)o->bottom};
}

// --- OrvixEngine.GUIStyle -----------------------------------------------------------------------
void GUIStyle_CUSTOM_Init(ScriptingGUIStyle self)
{
    // Starts from the native default style, and the managed object becomes the owner of the
    // record.
    SetOwnedNativeHandleRecord(self, new GUIStyle());
}

void GUIStyle_CUSTOM_InitCopy(ScriptingGUIStyle self, ScriptingGUIStyle other)
{
    // The source is resolved before anything is allocated. If it has no record, self is left as it
    // was and there is no half-made copy to release.
    GUIStyle* source = other.RecordOrRaise();
    if (source == nullptr)
        return;
    // The copy is a separate record owned by self, so later changes to either style, or the
    // Cleanup of one, do not touch the other's record.
    ORVIX_ICALL_GUARD_BEGIN
    SetOwnedNativeHandleRecord(self, new GUIStyle(*source));
    ORVIX_ICALL_GUARD_END
}

void GUIStyle_CUSTOM_Cleanup(ScriptingGUIStyle self)
{
    // Frees the style together with the states and offsets inside it. Pointers handed out earlier
    // by GetStyleStatePtr and GetRectOffsetPtr are invalid after this, so the managed wrappers
    // holding them must not be used any longer than the style.
    DeleteNativeHandleRecord<GUIStyle>(self);
}

ScriptingStringPtr GUIStyle_Get_Custom_PropName(ScriptingGUIStyle self)
{
    GUIStyle* style = self.RecordOrRaise();
    // A style without a record gives a null string, which a caller can tell apart from the empty
    // name of a style that has one.
    return style != nullptr ? ScriptingStringFromEngineString(style->m_Name) : nullptr;
}

void GUIStyle_Set_Custom_PropName(ScriptingGUIStyle self, ScriptingStringPtr value)
{
    // The record is checked first, so no text is converted for a style that cannot take it.
    GUIStyle* style = self.RecordOrRaise();
    if (style == nullptr)
        return;
    ORVIX_ICALL_GUARD_BEGIN
    style->m_Name = ICallStringToCpp(value);
    ORVIX_ICALL_GUARD_END
}

// The managed class passes indices 0..7 and 0..3 only.
void* GUIStyle_CUSTOM_GetStyleStatePtr(ScriptingGUIStyle self, int index)
{
    // The result points into the style and is not a copy: a colour or background set through it
    // changes the style at once. The index is used without a bounds check, so the range kept by
    // the managed class is what keeps the access inside m_States.
    GUIStyle* style = self.RecordOrRaise();
    return style != nullptr ? &style->m_States[index] : nullptr;
}

// `source` is the native record of the managed state (an IntPtr there); a
// disposed one has none.
void GUIStyle_CUSTOM_AssignStyleState(ScriptingGUIStyle self, int index, void* source)
{
    // The source is tested before the style. If both are missing, the message about the state is
    // the one raised, and the style is not looked up.
    if (source == nullptr)
    {
        RaiseNullException("The GUIStyleState has no native record");
        return;
    }
    // The state is copied by value into the style's slot and its pointer is not kept. The managed
    // state may change or be disposed afterwards without affecting the style, and pointers handed
    // out earlier for this slot stay valid and see the new values.
    if (GUIStyle* style = self.RecordOrRaise())
        style->m_States[index] = *static_cast<const GUIStyleState*>(source);
}

void* GUIStyle_CUSTOM_GetRectOffsetPtr(ScriptingGUIStyle self, int index)
{
    // As with the states, this is a pointer into the style, valid while the style lives. The index
    // has to be within 0..3, because it is not checked here.
    GUIStyle* style = self.RecordOrRaise();
    return style != nullptr ? &style->m_Offsets[index] : nullptr;
}

void GUIStyle_CUSTOM_AssignRectOffset(ScriptingGUIStyle self, int index, void* source)
{
    // Same order as in AssignStyleState: a disposed offset is reported before the style is
    // resolved.
    if (source == nullptr)
    {
        RaiseNullException("The RectOffset has no native record");
        return;
    }
    // Copies the four edges into the style's own slot, so the style and the managed offset stay
    // independent from then on.
    if (GUIStyle* style = self.RecordOrRaise())
        style->m_Offsets[index] = *static_cast<const RectOffset*>(source);
}

ScriptingEnum<ManagedEnum::ImagePosition> GUIStyle_Get_Custom_PropImagePosition(ScriptingGUIStyle self)
{
    // The template argument states the type handed back to managed code and has to agree with this
    // function's return type. The field itself is picked by the pointer to member.
    return ReadNativeField<ScriptingEnum<ManagedEnum::ImagePosition>>(self.RecordOrRaise(), &GUIStyle::m_ImagePosition);
}

void GUIStyle_Set_Custom_PropImagePosition(ScriptingGUIStyle self, ScriptingEnum<ManagedEnum::ImagePosition> value)
{
    WriteNativeField(self.RecordOrRaise(), &GUIStyle::m_ImagePosition, value);
}

ScriptingEnum<ManagedEnum::TextAnchor> GUIStyle_Get_Custom_PropAlignment(ScriptingGUIStyle self)
{
    return ReadNativeField<ScriptingEnum<ManagedEnum::TextAnchor>>(self.RecordOrRaise(), &GUIStyle::m_Alignment);
}

void GUIStyle_Set_Custom_PropAlignment(ScriptingGUIStyle self, ScriptingEnum<ManagedEnum::TextAnchor> value)
{
    // Writes the field and nothing else: no layout is recomputed here. The measuring and drawing
    // calls below go to the style record when they are made, so they see the new value the next
    // time they run.
    WriteNativeField(self.RecordOrRaise(), &GUIStyle::m_Alignment, value);
}

bool GUIStyle_Get_Custom_PropWordWrap(ScriptingGUIStyle self)
{
    // The flags are reached through pointers to members. They must therefore remain ordinary
    // members of GUIStyle, since C++ has no pointer to a bit-field.
    return ReadNativeField<bool>(self.RecordOrRaise(), &GUIStyle::m_WordWrap);
}

void GUIStyle_Set_Custom_PropWordWrap(ScriptingGUIStyle self, bool value)
{
    WriteNativeField(self.RecordOrRaise(), &GUIStyle::m_WordWrap, value);
}

ScriptingEnum<ManagedEnum::TextClipping> GUIStyle_Get_Custom_PropClipping(ScriptingGUIStyle self)
{
    return ReadNativeField<ScriptingEnum<ManagedEnum::TextClipping>>(self.RecordOrRaise(), &GUIStyle::m_Clipping);
}

void GUIStyle_Set_Custom_PropClipping(ScriptingGUIStyle self, ScriptingEnum<ManagedEnum::TextClipping> value)
{
    WriteNativeField(self.RecordOrRaise(), &GUIStyle::m_Clipping, value);
}

float GUIStyle_Get_Custom_PropFixedWidth(ScriptingGUIStyle self)
{
    return ReadNativeField<float>(self.RecordOrRaise(), &GUIStyle::m_FixedWidth);
}

void GUIStyle_Set_Custom_PropFixedWidth(ScriptingGUIStyle self, float value)
{
    // Passed through without rounding or a lower limit on this side.
    WriteNativeField(self.RecordOrRaise(), &GUIStyle::m_FixedWidth, value);
}

float GUIStyle_Get_Custom_PropFixedHeight(ScriptingGUIStyle self)
{
    return ReadNativeField<float>(self.RecordOrRaise(), &GUIStyle::m_FixedHeight);
}

void GUIStyle_Set_Custom_PropFixedHeight(ScriptingGUIStyle self, float value)
{
    WriteNativeField(self.RecordOrRaise(), &GUIStyle::m_FixedHeight, value);
}

bool GUIStyle_Get_Custom_PropStretchWidth(ScriptingGUIStyle self)
{
    return ReadNativeField<bool>(self.RecordOrRaise(), &GUIStyle::m_StretchWidth);
}

void GUIStyle_Set_Custom_PropStretchWidth(ScriptingGUIStyle self, bool value)
{
    WriteNativeField(self.RecordOrRaise(), &GUIStyle::m_StretchWidth, value);
}

bool GUIStyle_Get_Custom_PropStretchHeight(ScriptingGUIStyle self)
{
    return ReadNativeField<bool>(self.RecordOrRaise(), &GUIStyle::m_StretchHeight);
}

void GUIStyle_Set_Custom_PropStretchHeight(ScriptingGUIStyle self, bool value)
{
    WriteNativeField(self.RecordOrRaise(), &GUIStyle::m_StretchHeight, value);
}

int GUIStyle_Get_Custom_PropFontSize(ScriptingGUIStyle self)
{
    return ReadNativeField<int>(self.RecordOrRaise(), &GUIStyle::m_FontSize);
}

void GUIStyle_Set_Custom_PropFontSize(ScriptingGUIStyle self, int value)
{
    WriteNativeField(self.RecordOrRaise(), &GUIStyle::m_FontSize, value);
}

ScriptingEnum<ManagedEnum::FontStyle> GUIStyle_Get_Custom_PropFontStyle(ScriptingGUIStyle self)
{
    return ReadNativeField<ScriptingEnum<ManagedEnum::FontStyle>>(self.RecordOrRaise(), &GUIStyle::m_FontStyle);
}

void GUIStyle_Set_Custom_PropFontStyle(ScriptingGUIStyle self, ScriptingEnum<ManagedEnum::FontStyle> value)
{
    WriteNativeField(self.RecordOrRaise(), &GUIStyle::m_FontStyle, value);
}

bool GUIStyle_Get_Custom_PropRichText(ScriptingGUIStyle self)
{
    return ReadNativeField<bool>(self.RecordOrRaise(), &GUIStyle::m_RichText);
}

void GUIStyle_Set_Custom_PropRichText(ScriptingGUIStyle self, bool value)
{
    WriteNativeField(self.RecordOrRaise(), &GUIStyle::m_RichText, value);
}


void GUIStyle_CUSTOM_INTERNAL_get_contentOffset(ScriptingGUIStyle self, Vector2f* value)
{
    // The vector goes back through an out pointer, so these accessors test the record themselves
    // instead of using the field helpers. Without a record *value keeps its earlier content.
    if (GUIStyle* style = self.RecordOrRaise())
        *value = style->m_ContentOffset;
}

void GUIStyle_CUSTOM_INTERNAL_set_contentOffset(ScriptingGUIStyle self, const Vector2f* value)
{
    if (GUIStyle* style = self.RecordOrRaise())
        style->m_ContentOffset = *value;
}

void GUIStyle_CUSTOM_INTERNAL_get_Internal_clipOffset(ScriptingGUIStyle self, Vector2f* value)
{
    // Same contract as contentOffset: a missing record leaves the output untouched.
    if (GUIStyle* style = self.RecordOrRaise())
        *value = style->m_ClipOffset;
}

void GUIStyle_CUSTOM_INTERNAL_set_Internal_clipOffset(ScriptingGUIStyle self, const Vector2f* value)
{
    if (GUIStyle* style = self.RecordOrRaise())
        style->m_ClipOffset = *value;
}

void GUIStyle_CUSTOM_SetFontInternal(ScriptingGUIStyle self, ScriptingRef<TextRenderingPrivate::Font> font)
{
    // The font is stored as an ID and not owned, like a state's background; null stores 0.
    if (GUIStyle* style = self.RecordOrRaise())
        style->m_Font = LiveInstanceID(font);
}

ScriptingRef<TextRenderingPrivate::Font> GUIStyle_CUSTOM_GetFontInternal(ScriptingGUIStyle self)
{
    GUIStyle* style = self.RecordOrRaise();
    // The ID is checked against the Font class at each read, so a font destroyed after it was set
    // reads as null.
    return style != nullptr ? StoredReferenceOfClass(style->m_Font, "Font") : nullptr;
}

// From here on many calls take the style's native pointer directly instead of the managed object.
// That is why they go through StyleOrRaise and not RecordOrRaise.
float GUIStyle_CUSTOM_Internal_GetLineHeight(void* target)
{
    GUIStyle* style = StyleOrRaise(target);
    return style != nullptr ? style->GetLineHeight() : 0.0f;
}

void GUIStyle_CUSTOM_SetDefaultFont(ScriptingRef<TextRenderingPrivate::Font> font)
{
    // Static and therefore shared by the whole process, so no style record is needed and nothing
    // can be raised for one. A null or destroyed font sets the default to 0.
    GUIStyle::SetDefaultFont(LiveInstanceID(font));
}

void GUIStyle_CUSTOM_Internal_CalcSize(void* target, ScriptingRef<ManagedClass::GUIContent> managedContent, Vector2f* ret)
{
    *ret = Vector2f(0.0f, 0.0f);
    // The output was zeroed beforehand, so a missing style still leaves a defined size of (0, 0).
    if (GUIStyle* style = StyleOrRaise(target))
    {
        // This is a reference to the shared record, not a copy. It has to be used up before
        // anything converts another content, because that would overwrite it; ContentImageSize
        // only reads it.
        const GUIContentRecord& content = GUIContentToTempNative(managedContent);
        *ret = style->CalcSize(content, ContentImageSize(content));
    }
}

float GUIStyle_CUSTOM_Internal_CalcHeight(void* target, ScriptingRef<ManagedClass::GUIContent> managedContent, float width)
{
    // The style is checked before the content is converted, so a failing call leaves the shared
    // record alone.
    GUIStyle* style = StyleOrRaise(target);
    if (style == nullptr)
        return 0.0f;
    const GUIContentRecord& content = GUIContentToTempNative(managedContent);
    // The image size is passed beside the content because the record holds just the texture's ID.
    // The width is an input here, and the height is worked out for it.
    return style->CalcHeight(content, ContentImageSize(content), width);
}

void GUIStyle_CUSTOM_Internal_CalcMinMaxWidth(void* target, ScriptingRef<ManagedClass::GUIContent> managedContent, float* minWidth,
                                              float* maxWidth)
{
    *minWidth = 0.0f;
    *maxWidth = 0.0f;
    // Both outputs already hold 0, which is what the caller sees if there is no style.
    if (GUIStyle* style = StyleOrRaise(target))
    {
        const GUIContentRecord& content = GUIContentToTempNative(managedContent);
        // The last two arguments are the dereferenced output pointers, so the results are written
        // straight to the caller's variables.
        style->CalcMinMaxWidth(content, ContentImageSize(content), *minWidth, *maxWidth);
    }
}

// --- Drawing -----------------------------------------------------------------------------------
namespace
{
// The managed argument records (sequential layout; flags are 1 or 0).
struct DrawArguments
{
    static constexpr const char* kManagedName = "OrvixEngine.Internal_DrawArguments";
    // The native style pointer, read through StyleOrRaise like the target parameter of the other
    // calls.
    void* target;
    Rectf position;
    // The flags are 32-bit integers because a C++ bool usually takes one byte and would shift the
    // fields after it. They are turned into bool by comparing with 0 at the call.
    int32_t isHover;
    int32_t isActive;
    int32_t on;
    int32_t hasKeyboardFocus;
};
// The rect takes 16 bytes and the four flags another 16, hence 32 beside the pointer: 40 bytes in
// a 64-bit build, 36 in a 32-bit one. Only the total is checked. Swapping two flags would still
// compile and would mix up their meaning, so the field order must be kept by hand.
static_assert(sizeof(DrawArguments) == sizeof(void*) + 32, "target, rect and four flags");

// The managed side fills this field by field, so a field added, removed or moved there has to be
// changed here in the same place.
struct DrawWithTextSelectionArguments
{
    static constexpr const char* kManagedName = "OrvixEngine.Internal_DrawWithTextSelectionArguments";
    void* target;
    Rectf position;
    // These two positions are handed to the style in this order and as given, without being sorted
    // or limited here.
    int32_t firstPos;
    int32_t lastPos;
    ColorRGBAf cursorColor;
    ColorRGBAf selectionColor;
    int32_t isHover;
    int32_t isActive;
    int32_t on;
    int32_t hasKeyboardFocus;
    int32_t drawSelectionAsComposition;
};

// Drawing needs a GUI pass (a GUI state); outside one nothing is drawn.
GUIState* DrawingState()
{
    // Null outside a GUI pass. Callers test it and return quietly, whereas a missing style is
    // raised as an error.
    return GetIMGUIStatePtr();
}
}

void GUIStyle_CUSTOM_Internal_Draw(ScriptingRef<ManagedClass::GUIContent> managedContent, const DrawArguments* arguments)
{
    // The style is resolved before the GUI state, so a missing style is reported even when no pass
    // is running.
    GUIStyle* style = StyleOrRaise(arguments->target);
    GUIState* state = DrawingState();
    if (style == nullptr || state == nullptr)
        return;
    // The content is converted only now, after both checks, so a call that draws nothing does not
    // overwrite the shared record.
    ORVIX_ICALL_GUARD_BEGIN
    style->Draw(*state, arguments->position, GUIContentToTempNative(managedContent), arguments->isHover != 0,
                arguments->isActive != 0, arguments->on != 0, arguments->hasKeyboardFocus != 0);
    ORVIX_ICALL_GUARD_END
}

namespace
{
// A prefix label keeps its content in a record of its own, apart from the
// shared one that its control's content is converted into.
GUIContentRecord s_PrefixLabelContent;

// Into the given record, or the shared one when none is given.
void DrawWithControlIDFrom(void* target, const Rectf* position, ScriptingObjectPtr managedContent, int controlID, bool on,
                           GUIContentRecord* record)
{
    // Common body of Internal_Draw2 and Internal_DrawPrefixLabel, which differ only in the record
    // that receives the content.
    GUIStyle* style = StyleOrRaise(target);
    GUIState* state = DrawingState();
    if (style == nullptr || state == nullptr)
        return;
    // A caller's record is filled here, before the draw. The shared one is filled inside the
    // argument list below, so just one conversion takes place in either case.
    ORVIX_ICALL_GUARD_BEGIN
    if (record != nullptr)
        GUIContentToNative(managedContent, *record);
    // Both branches of the conditional are lvalues of the same class, so the chosen record is
    // passed by reference and not copied.
    style->DrawWithControlID(*state, *position, record != nullptr ? *record : GUIContentToTempNative(managedContent),
                             controlID, on);
    ORVIX_ICALL_GUARD_END
}
}

void GUIStyle_CUSTOM_INTERNAL_CALL_Internal_Draw2(void* target, const Rectf* position, ScriptingRef<ManagedClass::GUIContent> managedContent,
                                                  int controlID, bool on)
{
    // The null record selects the shared one, as in the other drawing calls.
    DrawWithControlIDFrom(target, position, managedContent, controlID, on, nullptr);
}

void GUIStyle_CUSTOM_INTERNAL_CALL_Internal_DrawPrefixLabel(void* target, const Rectf* position,
                                                            ScriptingRef<ManagedClass::GUIContent> managedContent, int controlID, bool on)
{
    // Filling s_PrefixLabelContent leaves the shared record as it was, so a reference to the
    // control's content stays good across the label. The next prefix label overwrites this record
    // in turn.
    DrawWithControlIDFrom(target, position, managedContent, controlID, on, &s_PrefixLabelContent);
}

float GUIStyle_CUSTOM_Internal_GetCursorFlashOffset()
{
    // Needs neither a style nor a GUI pass. It hands out the time of the last input event, or 0
    // without a manager, as the reference point for the cursor's flashing.
    GUIManager* manager = GetGUIManagerPtr();
    return manager != nullptr ? manager->GetLastInputEventTime() : 0.0f;
}

void GUIStyle_CUSTOM_INTERNAL_CALL_Internal_DrawCursor(void* target, const Rectf* position,
                                                       ScriptingRef<ManagedClass::GUIContent> managedContent, int pos,
                                                       const ColorRGBAf* cursorColor)
{
    // Follows the same order as Internal_Draw: raise for a missing style, then return quietly
    // outside a pass.
    GUIStyle* style = StyleOrRaise(target);
    GUIState* state = DrawingState();
    if (style == nullptr || state == nullptr)
        return;
    // The position and the colour arrive as pointers and are dereferenced only once the call is
    // certain to draw.
    ORVIX_ICALL_GUARD_BEGIN
    style->DrawCursor(*state, *position, GUIContentToTempNative(managedContent), pos, *cursorColor);
    ORVIX_ICALL_GUARD_END
}

void GUIStyle_CUSTOM_Internal_DrawWithTextSelection(ScriptingRef<ManagedClass::GUIContent> managedContent,
                                                    const DrawWithTextSelectionArguments* a)
{
    GUIStyle* style = StyleOrRaise(a->target);
    GUIState* state = DrawingState();
    if (style == nullptr || state == nullptr)
        return;
    // The arguments do not follow the order of the record: the composition flag is last in the
    // struct but comes before the two positions here. Several neighbours share a type, so the
    // compiler would not notice a swap.
    ORVIX_ICALL_GUARD_BEGIN
    style->DrawWithTextSelection(*state, a->position, GUIContentToTempNative(managedContent), a->isHover != 0,
                                 a->isActive != 0, a->on != 0, a->hasKeyboardFocus != 0,
                                 a->drawSelectionAsComposition != 0, a->firstPos, a->lastPos, a->cursorColor,
                                 a->selectionColor);
    ORVIX_ICALL_GUARD_END
}

void GUIStyle_CUSTOM_INTERNAL_CALL_Internal_GetCursorPixelPosition(void* target, const Rectf* position,
                                                                   ScriptingRef<ManagedClass::GUIContent> managedContent,
                                                                   int cursorStringIndex, Vector2f* ret)
{
    *ret = Vector2f(0.0f, 0.0f);
    // The output is already (0, 0), which the caller gets when the style or the GUI state is
    // missing.
    GUIStyle* style = StyleOrRaise(target);
    GUIState* state = DrawingState();
    if (style == nullptr || state == nullptr)
        return;
    *ret = style->GetCursorPixelPosition(*state, *position, GUIContentToTempNative(managedContent), cursorStringIndex);
}

int GUIStyle_CUSTOM_INTERNAL_CALL_Internal_GetCursorStringIndex(void* target, const Rectf* position,
                                                                ScriptingRef<ManagedClass::GUIContent> managedContent,
                                                                const Vector2f* cursorPixelPosition)
{
    // The opposite direction to GetCursorPixelPosition: a pixel position goes in and a string
    // index comes out. The 0 returned without a style or a pass is also a valid index, so the
    // caller cannot tell the two apart.
    GUIStyle* style = StyleOrRaise(target);
    GUIState* state = DrawingState();
    if (style == nullptr || state == nullptr)
        return 0;
    // The content is converted into the shared record within the call, and the index refers to
    // that content's text.
    return style->GetCursorStringIndex(*state, *position, GUIContentToTempNative(managedContent),
                                       *cursorPixelPosition);
}

int GUIStyle_CUSTOM_Internal_GetNumCharactersThatFitWithinWidth(void* target, ScriptingStringPtr text, float width)
{
    // Measures plain text without a content record or a GUI pass, so it works outside drawing and
    // leaves the shared record alone.
    GUIStyle* style = StyleOrRaise(target);
    if (style == nullptr)
        return 0;
    // A null string counts as the empty one.
    const EngineString utf8 = text != nullptr ? ICallStringToCpp(text) : EngineString();
    // The converted text sits in a named local, so its characters outlive the whole call. The
    // length is passed along with the pointer, so the end of the text does not depend on a
    // terminator.
    return style->GetNumCharactersThatFitWithinWidth(Utf16Text(utf8.c_str(), utf8.size()), width);
}

void RegisterInternalCalls_OrvixEngineGUIStyle()
{
    // Binds each managed method, named as Class::Method, to its function above; a new binding
    // needs its own entry here. Properties with both accessors use the pair macro, while
    // horizontal and vertical have no setter and are bound by their get_ names. The table is
    // static, so its entries remain valid after this function returns.
    static const InternalCallEntry kEntries[] = {
        BindInternalCall("OrvixEngine.GUIStyleState::Init", &GUIStyleState_CUSTOM_Init),
        BindInternalCall("OrvixEngine.GUIStyleState::Cleanup", &GUIStyleState_CUSTOM_Cleanup),
        BindInternalCall("OrvixEngine.GUIStyleState::SetBackgroundInternal",
                         &GUIStyleState_CUSTOM_SetBackgroundInternal),
        BindInternalCall("OrvixEngine.GUIStyleState::GetBackgroundInternal",
                         &GUIStyleState_CUSTOM_GetBackgroundInternal),
        BindInternalCall("OrvixEngine.GUIStyleState::INTERNAL_get_textColor",
                         &GUIStyleState_CUSTOM_INTERNAL_get_textColor),
        BindInternalCall("OrvixEngine.GUIStyleState::INTERNAL_set_textColor",
                         &GUIStyleState_CUSTOM_INTERNAL_set_textColor),

        BindInternalCall("OrvixEngine.RectOffset::Init", &RectOffset_CUSTOM_Init),
        BindInternalCall("OrvixEngine.RectOffset::Cleanup", &RectOffset_CUSTOM_Cleanup),
        ORVIX_BIND_PROPERTY("OrvixEngine.RectOffset", "left",
                            RectOffset_Get_Custom_PropLeft, RectOffset_Set_Custom_PropLeft),
        ORVIX_BIND_PROPERTY("OrvixEngine.RectOffset", "right",
                            RectOffset_Get_Custom_PropRight, RectOffset_Set_Custom_PropRight),
        ORVIX_BIND_PROPERTY("OrvixEngine.RectOffset", "top",
                            RectOffset_Get_Custom_PropTop, RectOffset_Set_Custom_PropTop),
        ORVIX_BIND_PROPERTY("OrvixEngine.RectOffset", "bottom",
                            RectOffset_Get_Custom_PropBottom, RectOffset_Set_Custom_PropBottom),
        BindInternalCall("OrvixEngine.RectOffset::get_horizontal", &RectOffset_Get_Custom_PropHorizontal),
        BindInternalCall("OrvixEngine.RectOffset::get_vertical", &RectOffset_Get_Custom_PropVertical),
        BindInternalCall("OrvixEngine.RectOffset::INTERNAL_CALL_Add", &RectOffset_CUSTOM_INTERNAL_CALL_Add),
        BindInternalCall("OrvixEngine.RectOffset::INTERNAL_CALL_Remove", &RectOffset_CUSTOM_INTERNAL_CALL_Remove),

        BindInternalCall("OrvixEngine.GUIStyle::Init", &GUIStyle_CUSTOM_Init),
        BindInternalCall("OrvixEngine.GUIStyle::InitCopy", &GUIStyle_CUSTOM_InitCopy),
        BindInternalCall("OrvixEngine.GUIStyle::Cleanup", &GUIStyle_CUSTOM_Cleanup),
        ORVIX_BIND_PROPERTY("OrvixEngine.GUIStyle", "name", GUIStyle_Get_Custom_PropName, GUIStyle_Set_Custom_PropName),
        BindInternalCall("OrvixEngine.GUIStyle::GetStyleStatePtr", &GUIStyle_CUSTOM_GetStyleStatePtr),
        BindInternalCall("OrvixEngine.GUIStyle::AssignStyleState", &GUIStyle_CUSTOM_AssignStyleState),
        BindInternalCall("OrvixEngine.GUIStyle::GetRectOffsetPtr", &GUIStyle_CUSTOM_GetRectOffsetPtr),
        BindInternalCall("OrvixEngine.GUIStyle::AssignRectOffset", &GUIStyle_CUSTOM_AssignRectOffset),
        ORVIX_BIND_PROPERTY("OrvixEngine.GUIStyle", "imagePosition",
                            GUIStyle_Get_Custom_PropImagePosition, GUIStyle_Set_Custom_PropImagePosition),
        ORVIX_BIND_PROPERTY("OrvixEngine.GUIStyle", "alignment",
                            GUIStyle_Get_Custom_PropAlignment, GUIStyle_Set_Custom_PropAlignment),
        ORVIX_BIND_PROPERTY("OrvixEngine.GUIStyle", "wordWrap",
                            GUIStyle_Get_Custom_PropWordWrap, GUIStyle_Set_Custom_PropWordWrap),
        ORVIX_BIND_PROPERTY("OrvixEngine.GUIStyle", "clipping",
                            GUIStyle_Get_Custom_PropClipping, GUIStyle_Set_Custom_PropClipping),
        BindInternalCall("OrvixEngine.GUIStyle::INTERNAL_get_contentOffset",
                         &GUIStyle_CUSTOM_INTERNAL_get_contentOffset),
        BindInternalCall("OrvixEngine.GUIStyle::INTERNAL_set_contentOffset",
                         &GUIStyle_CUSTOM_INTERNAL_set_contentOffset),
        BindInternalCall("OrvixEngine.GUIStyle::INTERNAL_get_Internal_clipOffset",
                         &GUIStyle_CUSTOM_INTERNAL_get_Internal_clipOffset),
        BindInternalCall("OrvixEngine.GUIStyle::INTERNAL_set_Internal_clipOffset",
                         &GUIStyle_CUSTOM_INTERNAL_set_Internal_clipOffset),
        ORVIX_BIND_PROPERTY("OrvixEngine.GUIStyle", "fixedWidth",
                            GUIStyle_Get_Custom_PropFixedWidth, GUIStyle_Set_Custom_PropFixedWidth),
        ORVIX_BIND_PROPERTY("OrvixEngine.GUIStyle", "fixedHeight",
                            GUIStyle_Get_Custom_PropFixedHeight, GUIStyle_Set_Custom_PropFixedHeight),
        ORVIX_BIND_PROPERTY("OrvixEngine.GUIStyle", "stretchWidth",
                            GUIStyle_Get_Custom_PropStretchWidth, GUIStyle_Set_Custom_PropStretchWidth),
        ORVIX_BIND_PROPERTY("OrvixEngine.GUIStyle", "stretchHeight",
                            GUIStyle_Get_Custom_PropStretchHeight, GUIStyle_Set_Custom_PropStretchHeight),
        BindInternalCall("OrvixEngine.GUIStyle::SetFontInternal", &GUIStyle_CUSTOM_SetFontInternal),
        BindInternalCall("OrvixEngine.GUIStyle::GetFontInternal", &GUIStyle_CUSTOM_GetFontInternal),
        BindInternalCall("OrvixEngine.GUIStyle::Internal_GetLineHeight", &GUIStyle_CUSTOM_Internal_GetLineHeight),
        BindInternalCall("OrvixEngine.GUIStyle::SetDefaultFont", &GUIStyle_CUSTOM_SetDefaultFont),
        BindInternalCall("OrvixEngine.GUIStyle::Internal_CalcSize", &GUIStyle_CUSTOM_Internal_CalcSize),
        BindInternalCall("OrvixEngine.GUIStyle::Internal_Draw", &GUIStyle_CUSTOM_Internal_Draw),
        BindInternalCall("OrvixEngine.GUIStyle::INTERNAL_CALL_Internal_Draw2",
                         &GUIStyle_CUSTOM_INTERNAL_CALL_Internal_Draw2),
        BindInternalCall("OrvixEngine.GUIStyle::INTERNAL_CALL_Internal_DrawPrefixLabel",
                         &GUIStyle_CUSTOM_INTERNAL_CALL_Internal_DrawPrefixLabel),
        BindInternalCall("OrvixEngine.GUIStyle::Internal_GetCursorFlashOffset",
                         &GUIStyle_CUSTOM_Internal_GetCursorFlashOffset),
        BindInternalCall("OrvixEngine.GUIStyle::INTERNAL_CALL_Internal_DrawCursor",
                         &GUIStyle_CUSTOM_INTERNAL_CALL_Internal_DrawCursor),
        BindInternalCall("OrvixEngine.GUIStyle::Internal_DrawWithTextSelection",
                         &GUIStyle_CUSTOM_Internal_DrawWithTextSelection),
        BindInternalCall("OrvixEngine.GUIStyle::INTERNAL_CALL_Internal_GetCursorPixelPosition",
                         &GUIStyle_CUSTOM_INTERNAL_CALL_Internal_GetCursorPixelPosition),
        BindInternalCall("OrvixEngine.GUIStyle::INTERNAL_CALL_Internal_GetCursorStringIndex",
                         &GUIStyle_CUSTOM_INTERNAL_CALL_Internal_GetCursorStringIndex),
        BindInternalCall("OrvixEngine.GUIStyle::Internal_GetNumCharactersThatFitWithinWidth",
                         &GUIStyle_CUSTOM_Internal_GetNumCharactersThatFitWithinWidth),
        BindInternalCall("OrvixEngine.GUIStyle::Internal_CalcHeight", &GUIStyle_CUSTOM_Internal_CalcHeight),
        BindInternalCall("OrvixEngine.GUIStyle::Internal_CalcMinMaxWidth", &GUIStyle_CUSTOM_Internal_CalcMinMaxWidth),
        ORVIX_BIND_PROPERTY("OrvixEngine.GUIStyle", "fontSize",
                            GUIStyle_Get_Custom_PropFontSize, GUIStyle_Set_Custom_PropFontSize),
        ORVIX_BIND_PROPERTY("OrvixEngine.GUIStyle", "fontStyle",
                            GUIStyle_Get_Custom_PropFontStyle, GUIStyle_Set_Custom_PropFontStyle),
        ORVIX_BIND_PROPERTY("OrvixEngine.GUIStyle", "richText",
                            GUIStyle_Get_Custom_PropRichText, GUIStyle_Set_Custom_PropRichText),
    };
    // The count comes from the array itself, so added or removed entries are picked up without
    // further change.
    RegisterInternalCalls(kEntries, sizeof(kEntries) / sizeof(kEntries[0]));
}
