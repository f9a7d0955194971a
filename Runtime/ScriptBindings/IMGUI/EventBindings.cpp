// Internal calls of OrvixEngine.Event: each managed event points at an
// InputEvent record in its first field; the type questions go through the
// GUI state's filters, and the queue calls pump the input event queue.

#include "Runtime/IMGUI/GUIState.h"
#include "Runtime/Mono/Interop/InternalCalls.h"
#include "Runtime/Mono/Interop/NativeHandleObjects.h"
#include "Runtime/Scene/Input/InputEvent.h"
#include "Runtime/Scene/Input/InputEventQueue.h"
#include "Runtime/Scene/Scripting/ScriptingHelpers.h"
#include "Runtime/ScriptBindings/BindingVocabulary.h"

using ScriptingEvent = ScriptingRecordRef<ManagedClass::Event, InputEvent>;

// Gives the managed event a fresh heap record and stores it in the handle field. The other calls
// here reach the event through that field, so one of the Init variants has to run before them.
void Event_CUSTOM_Init(ScriptingEvent self)
{
    SetOwnedNativeHandleRecord(self, new InputEvent());
}

// Counterpart of the Init calls: deletes the InputEvent behind the handle. The type is spelled out
// so that the record is destroyed as an InputEvent.
void Event_CUSTOM_Cleanup(ScriptingEvent self)
{
    DeleteNativeHandleRecord<InputEvent>(self);
}

void Event_CUSTOM_InitCopy(ScriptingEvent self, ScriptingEvent other)
{
    // The source is resolved before self is touched. If it is null or has no record, the exception
    // is raised and self keeps the handle it had.
    InputEvent* source = other.RecordOrRaise();
    if (source == nullptr)
        return;
    // Copy construction gives self a record of its own, so later changes to either event do not
    // show in the other. The copy runs inside the guard pair.
    ORVIX_ICALL_GUARD_BEGIN
    SetOwnedNativeHandleRecord(self, new InputEvent(*source));
    ORVIX_ICALL_GUARD_END
}

// Adopts the record behind ptr without copying it, through the same owning call that Init uses.
// Writes made through self therefore change that very record, unlike after InitCopy.
void Event_CUSTOM_InitPtr(ScriptingEvent self, void* ptr)
{
    SetOwnedNativeHandleRecord(self, static_cast<InputEvent*>(ptr));
}

// The stored type with no GUI filter applied. Compare the type getter below, which may answer
// differently for the same record.
ScriptingEnum<ManagedEnum::EventType> Event_Get_Custom_PropRawType(ScriptingEvent self)
{
    InputEvent* event = self.RecordOrRaise();
    return event != nullptr ? event->type : 0;
}

// Without a GUI state no filter applies.
ScriptingEnum<ManagedEnum::EventType> Event_Get_Custom_PropType(ScriptingEvent self)
{
    InputEvent* event = self.RecordOrRaise();
    if (event == nullptr)
        return 0;
    GUIState* state = GetIMGUIStatePtr();
    // The filter answers for the control currently being processed, so one event can read
    // differently from one control to the next while its stored type stays the same.
    return state != nullptr ? GetEventTypeForCurrentControl(*state, *event) : event->type;
}

// Writes the stored type, the one rawType returns. Reading type back can still give another value,
// because the getter filters.
void Event_Set_Custom_PropType(ScriptingEvent self, ScriptingEnum<ManagedEnum::EventType> value)
{
    if (InputEvent* event = self.RecordOrRaise())
        event->type = value;
}

// Like the type getter, but for a control named by the caller instead of the current one. Without
// a GUI state controlID plays no part and the stored type is returned.
ScriptingEnum<ManagedEnum::EventType> Event_CUSTOM_GetTypeForControl(ScriptingEvent self, int controlID)
{
    InputEvent* event = self.RecordOrRaise();
    if (event == nullptr)
        return 0;
    GUIState* state = GetIMGUIStatePtr();
    return state != nullptr ? GetEventTypeForControl(*state, *event, controlID) : event->type;
}

// The vector arrives by pointer and is copied into the record, so the caller's variable need not
// outlive the call.
void Event_CUSTOM_INTERNAL_CALL_Internal_SetMousePosition(ScriptingEvent evt, const Vector2f* value)
{
    if (InputEvent* event = evt.RecordOrRaise())
        event->mousePosition = *value;
}

// The output is always written. For a missing record the script gets a default vector in addition
// to the raised exception, so no stale value is left behind.
void Event_CUSTOM_Internal_GetMousePosition(ScriptingEvent self, Vector2f* value)
{
    InputEvent* event = self.RecordOrRaise();
    *value = event != nullptr ? event->mousePosition : Vector2f();
}

// Changes only the delta; the mouse position is a separate field and is not moved along with it.
void Event_CUSTOM_INTERNAL_CALL_Internal_SetMouseDelta(ScriptingEvent evt, const Vector2f* value)
{
    if (InputEvent* event = evt.RecordOrRaise())
        event->delta = *value;
}

void Event_CUSTOM_Internal_GetMouseDelta(ScriptingEvent self, Vector2f* value)
{
    InputEvent* event = self.RecordOrRaise();
    *value = event != nullptr ? event->delta : Vector2f();
}

// Plain reads and writes of one field of the record.
int Event_Get_Custom_PropButton(ScriptingEvent self)
{
    // The result of RecordOrRaise, null included, goes straight to the field helper. The field
    // properties from here to character all share this shape.
    return ReadNativeField<int>(self.RecordOrRaise(), &InputEvent::button);
}

void Event_Set_Custom_PropButton(ScriptingEvent self, int value)
{
    WriteNativeField(self.RecordOrRaise(), &InputEvent::button, value);
}

// The enum type is named as the template argument so that the field comes back as the managed enum
// and not as its stored integer type.
ScriptingEnum<ManagedEnum::EventModifiers> Event_Get_Custom_PropModifiers(ScriptingEvent self)
{
    return ReadNativeField<ScriptingEnum<ManagedEnum::EventModifiers>>(self.RecordOrRaise(), &InputEvent::modifiers);
}

void Event_Set_Custom_PropModifiers(ScriptingEvent self, ScriptingEnum<ManagedEnum::EventModifiers> value)
{
    WriteNativeField(self.RecordOrRaise(), &InputEvent::modifiers, value);
}

float Event_Get_Custom_PropPressure(ScriptingEvent self)
{
    return ReadNativeField<float>(self.RecordOrRaise(), &InputEvent::pressure);
}

void Event_Set_Custom_PropPressure(ScriptingEvent self, float value)
{
    WriteNativeField(self.RecordOrRaise(), &InputEvent::pressure, value);
}

int Event_Get_Custom_PropClickCount(ScriptingEvent self)
{
    return ReadNativeField<int>(self.RecordOrRaise(), &InputEvent::clickCount);
}

void Event_Set_Custom_PropClickCount(ScriptingEvent self, int value)
{
    WriteNativeField(self.RecordOrRaise(), &InputEvent::clickCount, value);
}

// One UTF-16 code unit. A character outside the basic plane, such as an emoji, needs two units and
// does not fit in one event.
char16_t Event_Get_Custom_PropCharacter(ScriptingEvent self)
{
    return ReadNativeField<char16_t>(self.RecordOrRaise(), &InputEvent::character);
}

void Event_Set_Custom_PropCharacter(ScriptingEvent self, char16_t value)
{
    WriteNativeField(self.RecordOrRaise(), &InputEvent::character, value);
}

ScriptingStringPtr Event_Get_Custom_PropCommandName(ScriptingEvent self)
{
    InputEvent* event = self.RecordOrRaise();
    if (event == nullptr)
        return nullptr;
    // A record without a command name gives an empty string; the null string is returned only when
    // the record itself is missing.
    const char* name = event->GetCommandName();
    return ScriptingStringNew(name != nullptr ? name : "");
}

void Event_Set_Custom_PropCommandName(ScriptingEvent self, ScriptingStringPtr value)
{
    InputEvent* event = self.RecordOrRaise();
    if (event == nullptr)
        return;
    // Null is passed through as null instead of being converted. In the other branch the converted
    // text is a temporary that dies at the end of the statement, so its pointer is good only
    // during the SetCommandName call.
    ORVIX_ICALL_GUARD_BEGIN
    if (value == nullptr)
        event->SetCommandName(nullptr);
    else
        event->SetCommandName(ICallStringToCpp(value).c_str());
    ORVIX_ICALL_GUARD_END
}

ScriptingEnum<ManagedEnum::KeyCode> Event_Get_Custom_PropKeyCode(ScriptingEvent self)
{
    InputEvent* event = self.RecordOrRaise();
    return event != nullptr ? event->keyCode : 0;
}

// The record keeps 16 bits of the key code.
void Event_Set_Custom_PropKeyCode(ScriptingEvent self, ScriptingEnum<ManagedEnum::KeyCode> value)
{
    // The mask drops everything above bit 15: 0x10041 is stored as 0x0041, and the getter then
    // returns 0x41.
    if (InputEvent* event = self.RecordOrRaise())
        event->keyCode = static_cast<uint16_t>(value & 0xFFFF);
}

// Makes ptr the GUI state's current event record. It is a raw pointer with no managed event
// involved, so no null-reference exception is raised here, and without a GUI state nothing
// happens.
void Event_CUSTOM_Internal_SetNativeEvent(void* ptr)
{
    if (GUIState* state = GetIMGUIStatePtr())
        state->SetCurrentEventRecord(static_cast<InputEvent*>(ptr));
}

void Event_CUSTOM_Use(ScriptingEvent self)
{
    if (InputEvent* event = self.RecordOrRaise())
        event->Use();
}

bool Event_CUSTOM_PopEvent(ScriptingEvent outEvent)
{
    // The handle is checked before the queue is touched, so a bad outEvent does not cost the queue
    // an event. The managed event must already have a record, because Pop fills that one in place.
    InputEvent* event = outEvent.RecordOrRaise();
    if (event == nullptr)
        return false;
    ORVIX_ICALL_GUARD_BEGIN
    return GetInputEventQueue().Pop(*event);
    // The return after the guard is reached only when the guarded block did not return itself, and
    // it reports that no event was popped.
    ORVIX_ICALL_GUARD_END
    return false;
}

int Event_CUSTOM_GetEventCount()
{
    return static_cast<int>(GetInputEventQueue().GetCount());
}

void RegisterInternalCalls_OrvixEngineEvent()
{
    // rawType has a getter only, since writing goes through type. Names must keep their full
    // spelling, the INTERNAL_CALL_ prefix included, because each row ties that exact string to its
    // function.
    static const InternalCallEntry kEntries[] = {
        BindInternalCall("OrvixEngine.Event::Init", &Event_CUSTOM_Init),
        BindInternalCall("OrvixEngine.Event::Cleanup", &Event_CUSTOM_Cleanup),
        BindInternalCall("OrvixEngine.Event::InitCopy", &Event_CUSTOM_InitCopy),
        BindInternalCall("OrvixEngine.Event::InitPtr", &Event_CUSTOM_InitPtr),
        BindInternalCall("OrvixEngine.Event::get_rawType", &Event_Get_Custom_PropRawType),
        ORVIX_BIND_PROPERTY("OrvixEngine.Event", "type", Event_Get_Custom_PropType, Event_Set_Custom_PropType),
        BindInternalCall("OrvixEngine.Event::GetTypeForControl", &Event_CUSTOM_GetTypeForControl),
        BindInternalCall("OrvixEngine.Event::INTERNAL_CALL_Internal_SetMousePosition",
                         &Event_CUSTOM_INTERNAL_CALL_Internal_SetMousePosition),
        BindInternalCall("OrvixEngine.Event::Internal_GetMousePosition", &Event_CUSTOM_Internal_GetMousePosition),
        BindInternalCall("OrvixEngine.Event::INTERNAL_CALL_Internal_SetMouseDelta",
                         &Event_CUSTOM_INTERNAL_CALL_Internal_SetMouseDelta),
        BindInternalCall("OrvixEngine.Event::Internal_GetMouseDelta", &Event_CUSTOM_Internal_GetMouseDelta),
        ORVIX_BIND_PROPERTY("OrvixEngine.Event", "button", Event_Get_Custom_PropButton, Event_Set_Custom_PropButton),
        ORVIX_BIND_PROPERTY("OrvixEngine.Event", "modifiers", Event_Get_Custom_PropModifiers,
                            Event_Set_Custom_PropModifiers),
        ORVIX_BIND_PROPERTY("OrvixEngine.Event", "pressure", Event_Get_Custom_PropPressure,
                            Event_Set_Custom_PropPressure),
        ORVIX_BIND_PROPERTY("OrvixEngine.Event", "clickCount", Event_Get_Custom_PropClickCount,
                            Event_Set_Custom_PropClickCount),
        ORVIX_BIND_PROPERTY("OrvixEngine.Event", "character", Event_Get_Custom_PropCharacter,
                            Event_Set_Custom_PropCharacter),
        ORVIX_BIND_PROPERTY("OrvixEngine.Event", "commandName", Event_Get_Custom_PropCommandName,
                            Event_Set_Custom_PropCommandName),
        ORVIX_BIND_PROPERTY("OrvixEngine.Event", "keyCode", Event_Get_Custom_PropKeyCode,
                            Event_Set_Custom_PropKeyCode),
        BindInternalCall("OrvixEngine.Event::Internal_SetNativeEvent", &Event_CUSTOM_Internal_SetNativeEvent),
        BindInternalCall("OrvixEngine.Event::Use", &Event_CUSTOM_Use),
        BindInternalCall("OrvixEngine.Event::PopEvent", &Event_CUSTOM_PopEvent),
        BindInternalCall("OrvixEngine.Event::GetEventCount", &Event_CUSTOM_GetEventCount),
    };
    RegisterInternalCalls(kEntries, sizeof(kEntries) / sizeof(kEntries[0]));
}
