// Internal calls of OrvixEngine.GUI (its per-OnGUI state), OrvixEngine.GUIUtility
// and OrvixEngine.GUIClip: static calls on the process-wide GUI state. Before
// the GUI manager exists (or after it is gone) they read defaults and change
// nothing; control IDs then come from the permanent counter.

#include "Runtime/Core/Math/Color.h"
#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/Core/Math/Rect.h"
#include "Runtime/Core/Math/Vector2.h"
#include "Runtime/Core/Utilities/Strings/Word.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Objects/Object.h"
#include "Runtime/Mono/Interop/InternalCalls.h"
#include "Runtime/Mono/Interop/NativeHandleObjects.h"
#include "Runtime/Mono/Interop/ScriptingObjects.h"
#include "Runtime/IMGUI/GUIClipTexture.h"
#include "Runtime/IMGUI/GUIControls.h"
#include "Runtime/IMGUI/GUIManager.h"
#include "Runtime/IMGUI/GUIStyle.h"
#include "Runtime/IMGUI/GUIWindows.h"
#include "Runtime/Core/Services/GUIServices.h"
#include "Runtime/Scene/Input/InputManager.h"
#include "Runtime/Scene/Scripting/ScriptingHelpers.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/ScriptBindings/BindingVocabulary.h"
#include "Runtime/ScriptBindings/IMGUI/GUIContentConversion.h"

namespace
{
// The on-GUI state, or null without a GUI state.
OnGUIState* OnGUI()
{
    GUIState* state = GetIMGUIStatePtr();
    return state != nullptr ? &state->m_OnGUIState : nullptr;
}

// The clip stack of the GUI state. Used by the calls that only query it; Push, Pop, Reapply and
// SetMatrix need the current event too and therefore fetch the whole state.
GUIClipState* Clips()
{
    GUIState* state = GetIMGUIStatePtr();
    return state != nullptr ? &state->m_ClipState : nullptr;
}

// A reference field of a managed object, by name; null when missing.
void* ReferenceField(ScriptingObjectPtr object, const char* name)
{
    // The helper yields the address of the field, and the second step reads the reference stored
    // there. A field that does not exist and one that holds null both end as null, so callers
    // cannot tell them apart.
    void** field = GetScriptingObjectPointerField(object, name);
    return field != nullptr ? *field : nullptr;
}

}

// Fills a native record from a managed GUIContent. The texts are borrowed from the managed strings
// and not copied, so the record is good only while those strings live; whoever keeps it longer
// must make copies, as windows do.
void GUIContentToNative(ScriptingObjectPtr managed, GUIContentRecord& record)
{
    // Clearing comes first because the record may be a reused one. A null content, or one with no
    // image, then leaves nothing of the previous control behind.
    record.text.Release();
    record.tooltip.Release();
    record.image = 0;
    if (managed == nullptr)
    {
        // A null content is a warning and not an exception: the control goes on with empty text,
        // no tooltip and image 0.
        WarningString("GUIContent is null. Use GUIContent.none.");
        return;
    }
    // Fields are found by their managed names, so renaming one on the script side gives no build
    // error here; the text would simply be missing.
    record.text.BorrowScriptingString(static_cast<ScriptingStringPtr>(ReferenceField(managed, "m_Text")));
    record.tooltip.BorrowScriptingString(static_cast<ScriptingStringPtr>(ReferenceField(managed, "m_Tooltip")));
    // The image is kept as an instance ID, not as a pointer. If the reference has no native object
    // behind it, the ID stays at the 0 set above.
    if (Object* image = ScriptingObjectToObject(static_cast<ScriptingObjectPtr>(ReferenceField(managed, "m_Image"))))
        record.image = image->GetInstanceID();
}

// Converts into one shared static record, which saves building a new one per control. The next
// conversion overwrites it, so a caller must be done with the reference, or have copied from it,
// before another content is converted.
const GUIContentRecord& GUIContentToTempNative(ScriptingObjectPtr managed)
{
    static GUIContentRecord s_Content;
    GUIContentToNative(managed, s_Content);
    return s_Content;
}

namespace
{
// A null source means there is no GUI state and gives opaque white, the neutral tint for a
// multiplied colour.
void CopyColor(ColorRGBAf* out, const ColorRGBAf* source)
{
    *out = source != nullptr ? *source : ColorRGBAf(1.0f, 1.0f, 1.0f, 1.0f);
}

// One of the GUI's colours; white outside OnGUI, where a write changes nothing.
void GetGUIColor(ColorRGBAf* value, ColorRGBAf OnGUIState::*field)
{
    // The member pointer picks which colour is meant, so the three colour properties share this
    // code. It is applied only after the null check, since it needs a live object.
    OnGUIState* onGUI = OnGUI();
    CopyColor(value, onGUI != nullptr ? &(onGUI->*field) : nullptr);
}

// Writes the chosen colour field, alpha included, without clamping. Without a GUI state the value
// is dropped and the next read gives white again.
void SetGUIColor(const ColorRGBAf* value, ColorRGBAf OnGUIState::*field)
{
    if (OnGUIState* onGUI = OnGUI())
        onGUI->*field = *value;
}
}

// --- OrvixEngine.GUI ---------------------------------------------------------------------------

void GUI_CUSTOM_INTERNAL_get_color(ColorRGBAf* value)
{
    GetGUIColor(value, &OnGUIState::color);
}

void GUI_CUSTOM_INTERNAL_set_color(const ColorRGBAf* value)
{
    SetGUIColor(value, &OnGUIState::color);
}

// Same storage object as color but a separate field: setting one of the three colours leaves the
// other two alone.
void GUI_CUSTOM_INTERNAL_get_backgroundColor(ColorRGBAf* value)
{
    GetGUIColor(value, &OnGUIState::backgroundColor);
}

void GUI_CUSTOM_INTERNAL_set_backgroundColor(const ColorRGBAf* value)
{
    SetGUIColor(value, &OnGUIState::backgroundColor);
}

void GUI_CUSTOM_INTERNAL_get_contentColor(ColorRGBAf* value)
{
    GetGUIColor(value, &OnGUIState::contentColor);
}

void GUI_CUSTOM_INTERNAL_set_contentColor(const ColorRGBAf* value)
{
    SetGUIColor(value, &OnGUIState::contentColor);
}

// Reads false without a GUI state. The flag is not reset by reading it; a script clears it through
// the setter.
bool GUI_Get_Custom_PropChanged()
{
    OnGUIState* onGUI = OnGUI();
    return onGUI != nullptr && onGUI->changed;
}

void GUI_Set_Custom_PropChanged(bool value)
{
    if (OnGUIState* onGUI = OnGUI())
        onGUI->changed = value;
}

bool GUI_Get_Custom_PropEnabled()
{
    OnGUIState* onGUI = OnGUI();
    // The test is the reverse of the one for changed: without a GUI state the answer is true, so
    // GUI counts as enabled by default.
    return onGUI == nullptr || onGUI->enabled;
}

void GUI_Set_Custom_PropEnabled(bool value)
{
    if (OnGUIState* onGUI = OnGUI())
        onGUI->enabled = value;
}

// The depth kept in the on-GUI state, 0 without one. It is a different value from GUIUtility's
// Internal_GetGUIDepth, which reads m_OnGUIDepth.
int GUI_Get_Custom_PropDepth()
{
    OnGUIState* onGUI = OnGUI();
    return onGUI != nullptr ? onGUI->depth : 0;
}

void GUI_Set_Custom_PropDepth(int value)
{
    if (OnGUIState* onGUI = OnGUI())
        onGUI->depth = value;
}

// The mouse tooltip, else the keyboard tooltip; null when neither is set.
ScriptingStringPtr GUI_CUSTOM_Internal_GetTooltip()
{
    OnGUIState* onGUI = OnGUI();
    if (onGUI == nullptr)
        return nullptr;
    // The reference avoids copying either text. With an empty mouse tooltip and a keyboard tooltip
    // of "Save" the result is "Save"; when both are set the mouse one wins.
    const Utf16Text& text = !onGUI->mouseTooltip.IsEmpty() ? onGUI->mouseTooltip : onGUI->keyTooltip;
    return text.ToScriptingString();
}

// Both tooltips; an empty or null text clears them.
void GUI_CUSTOM_Internal_SetTooltip(ScriptingStringPtr value)
{
    OnGUIState* onGUI = OnGUI();
    if (onGUI == nullptr)
        return;
    // The managed string is converted to UTF-8 and then back to UTF-16, with the size passed
    // along. Both tooltips get the same text, so Internal_GetTooltip returns it whichever of the
    // two it picks.
    ORVIX_ICALL_GUARD_BEGIN
    const EngineString utf8 = ICallStringToCpp(value);
    const Utf16Text text(utf8.c_str(), utf8.size());
    onGUI->mouseTooltip = text;
    onGUI->keyTooltip = text;
    ORVIX_ICALL_GUARD_END
}

// The mouse tooltip alone, with no fallback to the keyboard one. It can therefore be unset while
// Internal_GetTooltip still returns a text.
ScriptingStringPtr GUI_CUSTOM_Internal_GetMouseTooltip()
{
    OnGUIState* onGUI = OnGUI();
    return onGUI != nullptr ? onGUI->mouseTooltip.ToScriptingString() : nullptr;
}

// The name is meant for the keyboard control that comes next, so the call has to precede that
// control. The converted string lives only until the end of the statement.
void GUI_CUSTOM_SetNextControlName(ScriptingStringPtr name)
{
    if (GUIState* state = GetIMGUIStatePtr())
        state->SetNameOfNextKeyboardControl(ICallStringToCpp(name).c_str());
}

ScriptingStringPtr GUI_CUSTOM_GetNameOfFocusedControl()
{
    GUIState* state = GetIMGUIStatePtr();
    // Without a GUI state the script gets an empty string and not null, so it can compare the
    // result without a null check.
    return ScriptingStringNew(state != nullptr ? state->GetNameOfFocusedControl().c_str() : "");
}

// Asks for focus by the name given earlier through SetNextControlName. Without a GUI state the
// request is dropped and not held for later.
void GUI_CUSTOM_FocusControl(ScriptingStringPtr name)
{
    if (GUIState* state = GetIMGUIStatePtr())
        state->FocusKeyboardControl(ICallStringToCpp(name).c_str());
}

// The content is a managed object and is converted on the way in, while style is already the
// address of a native GUIStyle and is only cast.
void GUI_CUSTOM_INTERNAL_CALL_DoLabel(const Rectf* position, ScriptingRef<ManagedClass::GUIContent> content, void* style)
{
    GUIState* state = GetIMGUIStatePtr();
    if (state == nullptr)
        return;
    ORVIX_ICALL_GUARD_BEGIN
    DoLabel(*state, *position, GUIContentToTempNative(content), static_cast<GUIStyle*>(style));
    ORVIX_ICALL_GUARD_END
}

// True is the control's own answer; a missing GUI state reads as not pressed. The return after the
// guard gives the same false when the guarded block did not complete.
bool GUI_CUSTOM_INTERNAL_CALL_DoButton(const Rectf* position, ScriptingRef<ManagedClass::GUIContent> content, void* style)
{
    GUIState* state = GetIMGUIStatePtr();
    if (state == nullptr)
        return false;
    ORVIX_ICALL_GUARD_BEGIN
    return DoButton(*state, *position, GUIContentToTempNative(content), static_cast<GUIStyle*>(style));
    ORVIX_ICALL_GUARD_END
    return false;
}

// Returns the toggle's value after this event, not whether it was clicked. Each path that cannot
// run the control returns the value passed in, so a failure never flips the script's setting.
bool GUI_CUSTOM_INTERNAL_CALL_DoToggle(const Rectf* position, int id, bool value, ScriptingRef<ManagedClass::GUIContent> content, void* style)
{
    GUIState* state = GetIMGUIStatePtr();
    if (state == nullptr)
        return value;
    ORVIX_ICALL_GUARD_BEGIN
    return DoToggle(*state, *position, value, GUIContentToTempNative(content), static_cast<GUIStyle*>(style), id);
    ORVIX_ICALL_GUARD_END
    return value;
}

// Editor-only answers of the player.
bool GUI_Get_Custom_PropUsePageScrollbars()
{
    return true;
}

void GUI_CUSTOM_InternalRepaintEditorWindow()
{
}

// Makes the clip texture once and binds it as the global "_GUIClipTexture";
// later calls find it made.
void GUI_CUSTOM_InitializeGUIClipTexture()
{
    // Called only for its effect of creating the texture on first use; the returned texture is not
    // needed here.
    ORVIX_ICALL_GUARD_BEGIN
    GetGUIClipTexture();
    ORVIX_ICALL_GUARD_END
}

// The shared materials of GUI image drawing; null without the GUI shaders.
ScriptingRef<Orvix::Material> GUI_Get_Custom_PropBlendMaterial()
{
    // The getter may have to build the material, so it runs inside the guard pair; null is
    // returned if the block does not complete.
    ORVIX_ICALL_GUARD_BEGIN
    return ObjectToScriptingObject(GetGUIBlendMaterial());
    ORVIX_ICALL_GUARD_END
    return nullptr;
}

// Separate from the blend material, with its own getter, so either one can be null while the other
// exists.
ScriptingRef<Orvix::Material> GUI_Get_Custom_PropBlitMaterial()
{
    ORVIX_ICALL_GUARD_BEGIN
    return ObjectToScriptingObject(GetGUIBlitMaterial());
    ORVIX_ICALL_GUARD_END
    return nullptr;
}

// --- Windows -------------------------------------------------------------------------------------

namespace
{
// A new GC handle for an object, or 0 for null. The handle keeps the object reachable after the
// call returns, which a bare native pointer would not. Each call makes another handle, even for
// the same object.
uint32_t HandleOf(ScriptingObjectPtr object)
{
    return object != nullptr ? ScriptingGCHandleNew(object) : 0;
}

// Shared by normal and modal windows. Packs the managed function, skin and style into GC handles,
// converts the title and declares the window to the GUI state. Without a GUI state the caller's
// rectangle comes back unchanged, so a script that stores the result does not lose its window
// position.
Rectf DeclareWindow(int id, const Rectf* clientRect, ScriptingObjectPtr func, ScriptingObjectPtr title,
                    ScriptingObjectPtr style, ScriptingObjectPtr skin, bool forceRect, bool isModal)
{
    GUIState* state = GetIMGUIStatePtr();
    if (state == nullptr)
        return *clientRect;
    // The window keeps owned copies of the borrowed title.
    const GUIContentRecord& content = GUIContentToTempNative(title);
    // The handles travel to DoWindow inside this struct, and nothing here frees them again, so
    // responsibility for them moves on with it.
    GUIWindowHandles handles;
    handles.function = HandleOf(func);
    handles.skin = HandleOf(skin);
    handles.style = HandleOf(style);
    // The native style is stored next to the managed style's handle: the handle keeps the managed
    // object alive, and the record is reached through that object. With no style both are zero.
    handles.styleRecord = style != nullptr ? static_cast<GUIStyle*>(GetNativeHandleRecord(style)) : nullptr;
    return DoWindow(*state, id, *clientRect, handles, content, forceRect, isModal);
}
}

// The script decides whether its rectangle overrides the stored one, and the window is never modal
// here. If the guarded block does not complete, a default rectangle is returned instead of
// clientRect.
Rectf GUI_CUSTOM_INTERNAL_CALL_DoWindow(int id, const Rectf* clientRect, ScriptingRef<ManagedClass::WindowFunction> func,
                                        ScriptingRef<ManagedClass::GUIContent> title, ScriptingRef<ManagedClass::GUIStyle> style, ScriptingRef<ManagedClass::GUISkin> skin,
                                        bool forceRectOnLayout)
{
    ORVIX_ICALL_GUARD_BEGIN
    return DeclareWindow(id, clientRect, func, title, style, skin, forceRectOnLayout, false);
    ORVIX_ICALL_GUARD_END
    return Rectf();
}

// Takes no force flag: a modal window always passes true for forceRect as well as for isModal.
Rectf GUI_CUSTOM_INTERNAL_CALL_DoModalWindow(int id, const Rectf* clientRect, ScriptingRef<ManagedClass::WindowFunction> func,
                                             ScriptingRef<ManagedClass::GUIContent> content, ScriptingRef<ManagedClass::GUIStyle> style,
                                             ScriptingRef<ManagedClass::GUISkin> skin)
{
    ORVIX_ICALL_GUARD_BEGIN
    return DeclareWindow(id, clientRect, func, content, style, skin, true, true);
    ORVIX_ICALL_GUARD_END
    return Rectf();
}

// The window is not named in the call, so the GUI state has to supply which one is being dragged;
// position is the area that reacts.
void GUI_CUSTOM_INTERNAL_CALL_DragWindow(const Rectf* position)
{
    if (GUIState* state = GetIMGUIStatePtr())
        DragWindow(*state, *position);
}

// Changes the window's place in the stacking order and does not ask for focus here; FocusWindow is
// a separate call.
void GUI_CUSTOM_BringWindowToFront(int windowID)
{
    if (GUIState* state = GetIMGUIStatePtr())
        BringWindowToFront(*state, windowID);
}

void GUI_CUSTOM_BringWindowToBack(int windowID)
{
    if (GUIState* state = GetIMGUIStatePtr())
        BringWindowToBack(*state, windowID);
}

// Accepts -1 as well, which has the same effect as UnfocusWindow, since that call comes down to
// this very value.
void GUI_CUSTOM_FocusWindow(int windowID)
{
    if (GUIState* state = GetIMGUIStatePtr())
        FocusWindow(*state, windowID);
}

void GUI_CUSTOM_UnfocusWindow()
{
    // There is no separate unfocus operation underneath; -1 stands for no window.
    if (GUIState* state = GetIMGUIStatePtr())
        FocusWindow(*state, -1);
}

// Windows run from inside an OnGUI: the manager's clip and modal rules do not apply.
void GUI_CUSTOM_Internal_BeginWindows()
{
    if (GUIState* state = GetIMGUIStatePtr())
        BeginWindows(*state, false, true);
}

// Closes what Internal_BeginWindows opened. Both skip their work without a GUI state, so the pair
// stays balanced as long as the state does not come or go between the two.
void GUI_CUSTOM_Internal_EndWindows()
{
    if (GUIState* state = GetIMGUIStatePtr())
        EndWindows(*state, true);
}

// Gives a default rectangle when there is no GUI state. The layout calls sit here with the window
// code because they work on the same window list.
Rectf GUILayoutUtility_CUSTOM_Internal_GetWindowRect(int windowID)
{
    GUIState* state = GetIMGUIStatePtr();
    return state != nullptr ? GetWindowRect(*state, windowID) : Rectf();
}

// Sets the rectangle of a window that is already known by its ID; declaring one is left to
// DoWindow.
void GUILayoutUtility_CUSTOM_INTERNAL_CALL_Internal_MoveWindow(int windowID, const Rectf* r)
{
    if (GUIState* state = GetIMGUIStatePtr())
        MoveWindow(*state, windowID, *r);
}

Rectf GUILayoutUtility_CUSTOM_GetWindowsBounds()
{
    GUIState* state = GetIMGUIStatePtr();
    return state != nullptr ? GetWindowsBounds(*state) : Rectf();
}

// --- OrvixEngine.GUIUtility --------------------------------------------------------------------

int GUIUtility_CUSTOM_GetControlID(int hint, ScriptingEnum<ManagedEnum::FocusType> focus)
{
    GUIState* state = GetIMGUIStatePtr();
    // With a GUI state the ID follows from the hint and focus type. Without one both are ignored,
    // and an ID from the permanent counter is returned, so the caller still has a usable number.
    return state != nullptr ? state->GetControlID(hint, focus) : GetPermanentControlID();
}

// The variant that also tells the state where the control lies. The rectangle is read only when a
// GUI state exists; the fallback does not need it.
int GUIUtility_CUSTOM_INTERNAL_CALL_Internal_GetNextControlID2(int hint, ScriptingEnum<ManagedEnum::FocusType> focus, const Rectf* rect)
{
    GUIState* state = GetIMGUIStatePtr();
    return state != nullptr ? state->GetControlID(hint, focus, *rect) : GetPermanentControlID();
}

// Bypasses the GUI state even when there is one, so the result depends on neither hint nor focus
// type.
int GUIUtility_CUSTOM_GetPermanentControlID()
{
    return GetPermanentControlID();
}

// The mode argument is accepted to fit the managed signature and has no influence: each value gets
// the same default skin.
ScriptingRef<Object> GUIUtility_CUSTOM_Internal_GetDefaultSkin(int /*skinMode*/)
{
    return ObjectToScriptingObject(GetDefaultGUISkin());
}

ScriptingRef<Object> GUIUtility_CUSTOM_Internal_GetBuiltinSkin(int skin)
{
    return ObjectToScriptingObject(GetBuiltinGUISkin(skin));
}

int GUIUtility_CUSTOM_Internal_GetHotControl()
{
    // The hot control is kept in the eternal state and not in the GUIState, so it needs no null
    // check and can be read and written before the GUI manager exists.
    return GetEternalGUIState().hotControl;
}

void GUIUtility_CUSTOM_Internal_SetHotControl(int value)
{
    GetEternalGUIState().hotControl = value;
}

// Unlike the hot control this belongs to the GUI state, so it reads 0 without one, and a write
// made then is lost.
int GUIUtility_Get_Custom_PropKeyboardControl()
{
    GUIState* state = GetIMGUIStatePtr();
    return state != nullptr ? state->m_KeyboardControl : 0;
}

void GUIUtility_Set_Custom_PropKeyboardControl(int value)
{
    if (GUIState* state = GetIMGUIStatePtr())
        state->m_KeyboardControl = value;
}

// A plain flag on the GUI state. It is not the same as Event.Use, which acts on a single event
// record.
bool GUIUtility_Get_Custom_PropMouseUsed()
{
    GUIState* state = GetIMGUIStatePtr();
    return state != nullptr && state->m_MouseUsed;
}

void GUIUtility_Set_Custom_PropMouseUsed(bool value)
{
    if (GUIState* state = GetIMGUIStatePtr())
        state->m_MouseUsed = value;
}

// Answered by the GUI services and not by the GUI state used around it, so no state check is made
// here.
bool GUIUtility_Get_Custom_PropHasModalWindow()
{
    return GetGUIServices().HasModalWindow();
}

// The flag lives in the input manager, not in the GUI state. It reads false when there is no input
// manager, and the setter then does nothing.
bool GUIUtility_Get_Custom_PropTextFieldInput()
{
    InputManager* input = GetInputManagerPtr();
    return input != nullptr && input->GetTextFieldInput();
}

void GUIUtility_Set_Custom_PropTextFieldInput(bool value)
{
    if (InputManager* input = GetInputManagerPtr())
        input->SetTextFieldInput(value);
}

// How deep OnGUI calls are nested at present, as counted by the GUI state; 0 without one.
int GUIUtility_CUSTOM_Internal_GetGUIDepth()
{
    GUIState* state = GetIMGUIStatePtr();
    return state != nullptr ? state->m_OnGUIDepth : 0;
}

// Goes to the GUI manager itself, because the flag concerns event handling across all windows and
// not one OnGUI call.
void GUIUtility_CUSTOM_SetDidGUIWindowsEatLastEvent(bool value)
{
    if (GUIManager* manager = GetGUIManagerPtr())
        manager->SetDidGUIWindowsEatLastEvent(value);
}

// The process-wide copy buffer: text stays inside the process.
ScriptingStringPtr GUIUtility_Get_Custom_PropSystemCopyBuffer()
{
    ORVIX_ICALL_GUARD_BEGIN
    return ScriptingStringFromEngineString(GetCopyBufferText());
    ORVIX_ICALL_GUARD_END
    return nullptr;
}

void GUIUtility_Set_Custom_PropSystemCopyBuffer(ScriptingStringPtr value)
{
    // The converted text is held in a local because the string_view only points into it; a view of
    // a temporary would dangle before the buffer is set. The explicit size keeps text after an
    // embedded zero character.
    ORVIX_ICALL_GUARD_BEGIN
    const EngineString text = ICallStringToCpp(value);
    SetCopyBufferText(std::string_view(text.c_str(), text.size()));
    ORVIX_ICALL_GUARD_END
}

// Both have no effect on this platform.
void GUIUtility_CUSTOM_UpdateUndoName()
{
}

void GUIUtility_CUSTOM_Internal_ExitGUI()
{
}

// --- OrvixEngine.GUIClip -----------------------------------------------------------------------

void GUIClip_CUSTOM_INTERNAL_CALL_Push(const Rectf* screenRect, const Vector2f* scrollOffset,
                                       const Vector2f* renderOffset, bool resetOffset)
{
    // The current event goes along with the new clip, which is why this uses the whole state and
    // not Clips(). Each Push needs a matching Pop; both are skipped without a GUI state.
    if (GUIState* state = GetIMGUIStatePtr())
        state->m_ClipState.Push(state->GetEvent(), *screenRect, *scrollOffset, *renderOffset, resetOffset);
}

void GUIClip_CUSTOM_Pop()
{
    if (GUIState* state = GetIMGUIStatePtr())
        state->m_ClipState.Pop(state->GetEvent());
}

// The rectangle of the clip on top of the stack. Like the other rectangle queries here it gives a
// default Rectf without a GUI state.
Rectf GUIClip_CUSTOM_GetTopRect()
{
    GUIClipState* clips = Clips();
    return clips != nullptr ? clips->GetTopRect() : Rectf();
}

// False without a GUI state, unlike GUI.enabled, which reads true in that case.
bool GUIClip_Get_Custom_PropEnabled()
{
    GUIClipState* clips = Clips();
    return clips != nullptr && clips->GetEnabled();
}

Rectf GUIClip_Get_Custom_PropTopmostRect()
{
    GUIClipState* clips = Clips();
    return clips != nullptr ? clips->GetTopmostRect() : Rectf();
}

Rectf GUIClip_Get_Custom_PropVisibleRect()
{
    GUIClipState* clips = Clips();
    return clips != nullptr ? clips->GetVisibleRect() : Rectf();
}

// Works in place: the argument is both input and result. Without a GUI state it is overwritten
// with a default vector and not left as it was, so the caller must not count on getting its own
// position back.
void GUIClip_CUSTOM_INTERNAL_CALL_Unclip_Vector2(Vector2f* pos)
{
    GUIClipState* clips = Clips();
    *pos = clips != nullptr ? clips->Unclip(*pos) : Vector2f();
}

void GUIClip_CUSTOM_INTERNAL_CALL_Unclip_Rect(Rectf* rect)
{
    GUIClipState* clips = Clips();
    *rect = clips != nullptr ? clips->Unclip(*rect) : Rectf();
}

// The opposite direction of Unclip, from absolute to clip coordinates, with the same overwriting
// when no state exists.
void GUIClip_CUSTOM_INTERNAL_CALL_Clip_Vector2(Vector2f* absolutePos)
{
    GUIClipState* clips = Clips();
    *absolutePos = clips != nullptr ? clips->Clip(*absolutePos) : Vector2f();
}

// The managed name carries an Internal_ part that the vector variant lacks, so the two rows in the
// table do not follow one pattern.
void GUIClip_CUSTOM_INTERNAL_CALL_Internal_Clip_Rect(Rectf* absoluteRect)
{
    GUIClipState* clips = Clips();
    *absoluteRect = clips != nullptr ? clips->Clip(*absoluteRect) : Rectf();
}

// Applies the current clip again without changing the stack; it takes the current event, as Push
// and Pop do.
void GUIClip_CUSTOM_Reapply()
{
    if (GUIState* state = GetIMGUIStatePtr())
        state->m_ClipState.Reapply(state->GetEvent());
}

Matrix4x4f GUIClip_CUSTOM_GetMatrix()
{
    GUIClipState* clips = Clips();
    return clips != nullptr ? clips->GetMatrix() : Matrix4x4f();
}

// Changing the matrix also affects how the current event is seen, so the event is passed with it.
// GetMatrix only reads and needs the clip state alone.
void GUIClip_CUSTOM_INTERNAL_CALL_SetMatrix(const Matrix4x4f* m)
{
    if (GUIState* state = GetIMGUIStatePtr())
        state->m_ClipState.SetMatrix(state->GetEvent(), *m);
}

// The position comes from the clip state and not from the event, whose own mouse position is what
// Event.mousePosition returns.
void GUIClip_CUSTOM_Internal_GetAbsoluteMousePosition(Vector2f* output)
{
    GUIClipState* clips = Clips();
    *output = clips != nullptr ? clips->GetAbsoluteMousePosition() : Vector2f();
}

// --- OrvixEngine.GUISettings -------------------------------------------------------------------

// The text cursor's blink rate on this platform.
float GUISettings_CUSTOM_Internal_GetCursorFlashSpeed()
{
    return 2.0f;
}

void RegisterInternalCalls_OrvixEngineGUI()
{
    // One table serves five managed classes: GUI, GUILayoutUtility, GUIUtility, GUIClip and
    // GUISettings. Overloads get separate names, such as the _Vector2 and _Rect endings, because
    // each row is bound by name. A new call needs its own row here to be reachable from script.
    static const InternalCallEntry kEntries[] = {
        BindInternalCall("OrvixEngine.GUI::INTERNAL_get_color", &GUI_CUSTOM_INTERNAL_get_color),
        BindInternalCall("OrvixEngine.GUI::INTERNAL_set_color", &GUI_CUSTOM_INTERNAL_set_color),
        BindInternalCall("OrvixEngine.GUI::INTERNAL_get_backgroundColor", &GUI_CUSTOM_INTERNAL_get_backgroundColor),
        BindInternalCall("OrvixEngine.GUI::INTERNAL_set_backgroundColor", &GUI_CUSTOM_INTERNAL_set_backgroundColor),
        BindInternalCall("OrvixEngine.GUI::INTERNAL_get_contentColor", &GUI_CUSTOM_INTERNAL_get_contentColor),
        BindInternalCall("OrvixEngine.GUI::INTERNAL_set_contentColor", &GUI_CUSTOM_INTERNAL_set_contentColor),
        ORVIX_BIND_PROPERTY("OrvixEngine.GUI", "changed", GUI_Get_Custom_PropChanged, GUI_Set_Custom_PropChanged),
        ORVIX_BIND_PROPERTY("OrvixEngine.GUI", "enabled", GUI_Get_Custom_PropEnabled, GUI_Set_Custom_PropEnabled),
        ORVIX_BIND_PROPERTY("OrvixEngine.GUI", "depth", GUI_Get_Custom_PropDepth, GUI_Set_Custom_PropDepth),
        BindInternalCall("OrvixEngine.GUI::Internal_GetTooltip", &GUI_CUSTOM_Internal_GetTooltip),
        BindInternalCall("OrvixEngine.GUI::Internal_SetTooltip", &GUI_CUSTOM_Internal_SetTooltip),
        BindInternalCall("OrvixEngine.GUI::Internal_GetMouseTooltip", &GUI_CUSTOM_Internal_GetMouseTooltip),
        BindInternalCall("OrvixEngine.GUI::SetNextControlName", &GUI_CUSTOM_SetNextControlName),
        BindInternalCall("OrvixEngine.GUI::INTERNAL_CALL_DoLabel", &GUI_CUSTOM_INTERNAL_CALL_DoLabel),
        BindInternalCall("OrvixEngine.GUI::INTERNAL_CALL_DoButton", &GUI_CUSTOM_INTERNAL_CALL_DoButton),
        BindInternalCall("OrvixEngine.GUI::INTERNAL_CALL_DoToggle", &GUI_CUSTOM_INTERNAL_CALL_DoToggle),
        BindInternalCall("OrvixEngine.GUI::get_usePageScrollbars", &GUI_Get_Custom_PropUsePageScrollbars),
        BindInternalCall("OrvixEngine.GUI::InternalRepaintEditorWindow", &GUI_CUSTOM_InternalRepaintEditorWindow),
        BindInternalCall("OrvixEngine.GUI::InitializeGUIClipTexture", &GUI_CUSTOM_InitializeGUIClipTexture),
        BindInternalCall("OrvixEngine.GUI::get_blendMaterial", &GUI_Get_Custom_PropBlendMaterial),
        BindInternalCall("OrvixEngine.GUI::get_blitMaterial", &GUI_Get_Custom_PropBlitMaterial),
        BindInternalCall("OrvixEngine.GUI::INTERNAL_CALL_DoWindow", &GUI_CUSTOM_INTERNAL_CALL_DoWindow),
        BindInternalCall("OrvixEngine.GUI::INTERNAL_CALL_DoModalWindow", &GUI_CUSTOM_INTERNAL_CALL_DoModalWindow),
        BindInternalCall("OrvixEngine.GUI::INTERNAL_CALL_DragWindow", &GUI_CUSTOM_INTERNAL_CALL_DragWindow),
        BindInternalCall("OrvixEngine.GUI::BringWindowToFront", &GUI_CUSTOM_BringWindowToFront),
        BindInternalCall("OrvixEngine.GUI::BringWindowToBack", &GUI_CUSTOM_BringWindowToBack),
        BindInternalCall("OrvixEngine.GUI::FocusWindow", &GUI_CUSTOM_FocusWindow),
        BindInternalCall("OrvixEngine.GUI::UnfocusWindow", &GUI_CUSTOM_UnfocusWindow),
        BindInternalCall("OrvixEngine.GUI::Internal_BeginWindows", &GUI_CUSTOM_Internal_BeginWindows),
        BindInternalCall("OrvixEngine.GUI::Internal_EndWindows", &GUI_CUSTOM_Internal_EndWindows),
        BindInternalCall("OrvixEngine.GUILayoutUtility::Internal_GetWindowRect",
                         &GUILayoutUtility_CUSTOM_Internal_GetWindowRect),
        BindInternalCall("OrvixEngine.GUILayoutUtility::INTERNAL_CALL_Internal_MoveWindow",
                         &GUILayoutUtility_CUSTOM_INTERNAL_CALL_Internal_MoveWindow),
        BindInternalCall("OrvixEngine.GUILayoutUtility::GetWindowsBounds", &GUILayoutUtility_CUSTOM_GetWindowsBounds),
        BindInternalCall("OrvixEngine.GUI::GetNameOfFocusedControl", &GUI_CUSTOM_GetNameOfFocusedControl),
        BindInternalCall("OrvixEngine.GUI::FocusControl", &GUI_CUSTOM_FocusControl),

        BindInternalCall("OrvixEngine.GUIUtility::GetControlID", &GUIUtility_CUSTOM_GetControlID),
        BindInternalCall("OrvixEngine.GUIUtility::INTERNAL_CALL_Internal_GetNextControlID2",
                         &GUIUtility_CUSTOM_INTERNAL_CALL_Internal_GetNextControlID2),
        BindInternalCall("OrvixEngine.GUIUtility::GetPermanentControlID", &GUIUtility_CUSTOM_GetPermanentControlID),
        BindInternalCall("OrvixEngine.GUIUtility::Internal_GetDefaultSkin", &GUIUtility_CUSTOM_Internal_GetDefaultSkin),
        BindInternalCall("OrvixEngine.GUIUtility::Internal_GetBuiltinSkin", &GUIUtility_CUSTOM_Internal_GetBuiltinSkin),
        BindInternalCall("OrvixEngine.GUIUtility::Internal_GetHotControl", &GUIUtility_CUSTOM_Internal_GetHotControl),
        BindInternalCall("OrvixEngine.GUIUtility::Internal_SetHotControl", &GUIUtility_CUSTOM_Internal_SetHotControl),
        ORVIX_BIND_PROPERTY("OrvixEngine.GUIUtility", "keyboardControl", GUIUtility_Get_Custom_PropKeyboardControl,
                            GUIUtility_Set_Custom_PropKeyboardControl),
        ORVIX_BIND_PROPERTY("OrvixEngine.GUIUtility", "mouseUsed", GUIUtility_Get_Custom_PropMouseUsed,
                            GUIUtility_Set_Custom_PropMouseUsed),
        BindInternalCall("OrvixEngine.GUIUtility::get_hasModalWindow", &GUIUtility_Get_Custom_PropHasModalWindow),
        ORVIX_BIND_PROPERTY("OrvixEngine.GUIUtility", "textFieldInput", GUIUtility_Get_Custom_PropTextFieldInput,
                            GUIUtility_Set_Custom_PropTextFieldInput),
        BindInternalCall("OrvixEngine.GUIUtility::Internal_GetGUIDepth", &GUIUtility_CUSTOM_Internal_GetGUIDepth),
        BindInternalCall("OrvixEngine.GUIUtility::SetDidGUIWindowsEatLastEvent",
                         &GUIUtility_CUSTOM_SetDidGUIWindowsEatLastEvent),
        ORVIX_BIND_PROPERTY("OrvixEngine.GUIUtility", "systemCopyBuffer", GUIUtility_Get_Custom_PropSystemCopyBuffer,
                            GUIUtility_Set_Custom_PropSystemCopyBuffer),
        BindInternalCall("OrvixEngine.GUIUtility::UpdateUndoName", &GUIUtility_CUSTOM_UpdateUndoName),
        BindInternalCall("OrvixEngine.GUIUtility::Internal_ExitGUI", &GUIUtility_CUSTOM_Internal_ExitGUI),

        BindInternalCall("OrvixEngine.GUIClip::INTERNAL_CALL_Push", &GUIClip_CUSTOM_INTERNAL_CALL_Push),
        BindInternalCall("OrvixEngine.GUIClip::Pop", &GUIClip_CUSTOM_Pop),
        BindInternalCall("OrvixEngine.GUIClip::GetTopRect", &GUIClip_CUSTOM_GetTopRect),
        BindInternalCall("OrvixEngine.GUIClip::get_enabled", &GUIClip_Get_Custom_PropEnabled),
        BindInternalCall("OrvixEngine.GUIClip::get_topmostRect", &GUIClip_Get_Custom_PropTopmostRect),
        BindInternalCall("OrvixEngine.GUIClip::get_visibleRect", &GUIClip_Get_Custom_PropVisibleRect),
        BindInternalCall("OrvixEngine.GUIClip::INTERNAL_CALL_Unclip_Vector2", &GUIClip_CUSTOM_INTERNAL_CALL_Unclip_Vector2),
        BindInternalCall("OrvixEngine.GUIClip::INTERNAL_CALL_Unclip_Rect", &GUIClip_CUSTOM_INTERNAL_CALL_Unclip_Rect),
        BindInternalCall("OrvixEngine.GUIClip::INTERNAL_CALL_Clip_Vector2", &GUIClip_CUSTOM_INTERNAL_CALL_Clip_Vector2),
        BindInternalCall("OrvixEngine.GUIClip::INTERNAL_CALL_Internal_Clip_Rect",
                         &GUIClip_CUSTOM_INTERNAL_CALL_Internal_Clip_Rect),
        BindInternalCall("OrvixEngine.GUIClip::Reapply", &GUIClip_CUSTOM_Reapply),
        BindInternalCall("OrvixEngine.GUIClip::GetMatrix", &GUIClip_CUSTOM_GetMatrix),
        BindInternalCall("OrvixEngine.GUIClip::INTERNAL_CALL_SetMatrix", &GUIClip_CUSTOM_INTERNAL_CALL_SetMatrix),
        BindInternalCall("OrvixEngine.GUIClip::Internal_GetAbsoluteMousePosition",
                         &GUIClip_CUSTOM_Internal_GetAbsoluteMousePosition),

        BindInternalCall("OrvixEngine.GUISettings::Internal_GetCursorFlashSpeed",
                         &GUISettings_CUSTOM_Internal_GetCursorFlashSpeed),
    };
    // The count is taken from the array itself, so adding or removing a row needs no other change.
    RegisterInternalCalls(kEntries, sizeof(kEntries) / sizeof(kEntries[0]));
}
