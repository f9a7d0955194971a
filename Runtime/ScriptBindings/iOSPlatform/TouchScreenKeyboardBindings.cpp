// Internal calls of OrvixEngine.TouchScreenKeyboard: one native record per
// managed keyboard (its field "m_Ptr") over the application's one on-screen
// keyboard. A destroyed record answers neutrally and raises nothing.

#include <cstdint>

#include "Runtime/Core/Services/PlatformInputServices.h"
#include "Runtime/ScriptBindings/BindingVocabulary.h"
#include "Runtime/Mono/Interop/NativeHandleObjects.h"
#include "Runtime/Scene/Scripting/ScriptingHelpers.h"

// The managed argument record, five 32-bit integers in order.
struct TouchScreenKeyboard_InternalConstructorHelperArguments
{
    static constexpr const char* kManagedName = "OrvixEngine.TouchScreenKeyboard_InternalConstructorHelperArguments";
    int32_t keyboardType;
    int32_t autocorrection;
    int32_t multiline;
    int32_t secure;
    int32_t alert;
};
static_assert(sizeof(TouchScreenKeyboard_InternalConstructorHelperArguments) == 20, "the managed record");

// What one managed keyboard remembers to show the keyboard again.
struct TouchScreenKeyboardRecord
{
    int32_t keyboardType;
    EngineString placeholder;
    bool autocorrection;
    bool multiline;
    bool secure;
    bool alert;
};

namespace
{
constexpr char kKeyboardRecordField[] = "m_Ptr";
using ScriptingTouchScreenKeyboard =
    ScriptingFieldRecordRef<ManagedClass::TouchScreenKeyboard, TouchScreenKeyboardRecord, kKeyboardRecordField>;

void ShowTouchScreenKeyboard(const TouchScreenKeyboardRecord& record, const char* text)
{
    GetPlatformInputServices().KeyboardShow(record.keyboardType, record.autocorrection, record.multiline, record.secure,
                                            record.alert, text, record.placeholder.c_str());
}
}

void TouchScreenKeyboard_CUSTOM_TouchScreenKeyboard_InternalConstructorHelper(
    ScriptingTouchScreenKeyboard self, TouchScreenKeyboard_InternalConstructorHelperArguments* arguments, ScriptingStringPtr text,
    ScriptingStringPtr textPlaceholder)
{
    ORVIX_ICALL_GUARD_BEGIN
    void** slot = self.Slot();
    if (slot == nullptr || arguments == nullptr)
        return;
    TouchScreenKeyboardRecord* record = new TouchScreenKeyboardRecord();
    record->keyboardType = arguments->keyboardType;
    record->placeholder = ScriptingStringToUtf8(textPlaceholder);
    record->autocorrection = arguments->autocorrection != 0;
    record->multiline = arguments->multiline != 0;
    record->secure = arguments->secure != 0;
    record->alert = arguments->alert != 0;
    // A keyboard made again by the same object replaces its record.
    ReplaceOwnedPointerFieldRecord(slot, record);
    const EngineString initialText = ScriptingStringToUtf8(text);
    ShowTouchScreenKeyboard(*record, initialText.c_str());
    ORVIX_ICALL_GUARD_END
}

// May run on the finalizer thread: frees the record only, the keyboard stays.
void TouchScreenKeyboard_CUSTOM_Destroy(ScriptingTouchScreenKeyboard self)
{
    void** slot = self.Slot();
    if (slot != nullptr)
        ReplaceOwnedPointerFieldRecord<TouchScreenKeyboardRecord>(slot, nullptr);
}

ScriptingStringPtr TouchScreenKeyboard_Get_Custom_PropText(ScriptingTouchScreenKeyboard self)
{
    ORVIX_ICALL_GUARD_BEGIN
    if (self.NativeRecord() == nullptr)
        return ScriptingStringNew("");
    return ScriptingStringFromEngineString(GetPlatformInputServices().KeyboardGetText());
    ORVIX_ICALL_GUARD_END
    return nullptr;
}

void TouchScreenKeyboard_Set_Custom_PropText(ScriptingTouchScreenKeyboard self, ScriptingStringPtr value)
{
    ORVIX_ICALL_GUARD_BEGIN
    if (self.NativeRecord() != nullptr)
        GetPlatformInputServices().KeyboardSetText(ScriptingStringToUtf8(value).c_str());
    ORVIX_ICALL_GUARD_END
}

bool TouchScreenKeyboard_Get_Custom_PropActive(ScriptingTouchScreenKeyboard self)
{
    return self.NativeRecord() != nullptr && GetPlatformInputServices().KeyboardIsActive();
}

void TouchScreenKeyboard_Set_Custom_PropActive(ScriptingTouchScreenKeyboard self, bool active)
{
    ORVIX_ICALL_GUARD_BEGIN
    TouchScreenKeyboardRecord* record = self.NativeRecord();
    if (record == nullptr)
        return;
    // Shown again with the stored options and no initial text.
    if (active)
        ShowTouchScreenKeyboard(*record, nullptr);
    else
        GetPlatformInputServices().KeyboardHide();
    ORVIX_ICALL_GUARD_END
}

bool TouchScreenKeyboard_Get_Custom_PropDone(ScriptingTouchScreenKeyboard self)
{
    return self.NativeRecord() != nullptr && GetPlatformInputServices().KeyboardIsDone();
}

bool TouchScreenKeyboard_Get_Custom_PropWasCanceled(ScriptingTouchScreenKeyboard self)
{
    return self.NativeRecord() != nullptr && GetPlatformInputServices().KeyboardWasCanceled();
}

bool TouchScreenKeyboard_Get_Custom_PropHideInput()
{
    return GetPlatformInputServices().KeyboardIsInputHidden();
}

void TouchScreenKeyboard_Set_Custom_PropHideInput(bool hidden)
{
    GetPlatformInputServices().KeyboardSetInputHidden(hidden);
}

// The managed Rect: x, y, width, height.
struct TouchScreenKeyboardArea
{
    static constexpr const char* kManagedName = "OrvixEngine.Rect";
    float x, y, width, height;
};

TouchScreenKeyboardArea TouchScreenKeyboard_Get_Custom_PropArea()
{
    TouchScreenKeyboardArea area{0.0f, 0.0f, 0.0f, 0.0f};
    GetPlatformInputServices().KeyboardGetRect(area.x, area.y, area.width, area.height);
    return area;
}

bool TouchScreenKeyboard_Get_Custom_PropVisible()
{
    return GetPlatformInputServices().KeyboardIsActive();
}

void RegisterInternalCalls_OrvixEngineTouchScreenKeyboard()
{
    static const InternalCallEntry kEntries[] = {
        BindInternalCall("OrvixEngine.TouchScreenKeyboard::TouchScreenKeyboard_InternalConstructorHelper",
                         &TouchScreenKeyboard_CUSTOM_TouchScreenKeyboard_InternalConstructorHelper),
        BindInternalCall("OrvixEngine.TouchScreenKeyboard::Destroy", &TouchScreenKeyboard_CUSTOM_Destroy),
        BindInternalCall("OrvixEngine.TouchScreenKeyboard::get_text", &TouchScreenKeyboard_Get_Custom_PropText),
        BindInternalCall("OrvixEngine.TouchScreenKeyboard::set_text", &TouchScreenKeyboard_Set_Custom_PropText),
        BindInternalCall("OrvixEngine.TouchScreenKeyboard::get_active", &TouchScreenKeyboard_Get_Custom_PropActive),
        BindInternalCall("OrvixEngine.TouchScreenKeyboard::set_active", &TouchScreenKeyboard_Set_Custom_PropActive),
        BindInternalCall("OrvixEngine.TouchScreenKeyboard::get_done", &TouchScreenKeyboard_Get_Custom_PropDone),
        BindInternalCall("OrvixEngine.TouchScreenKeyboard::get_wasCanceled",
                         &TouchScreenKeyboard_Get_Custom_PropWasCanceled),
        BindInternalCall("OrvixEngine.TouchScreenKeyboard::get_hideInput",
                         &TouchScreenKeyboard_Get_Custom_PropHideInput),
        BindInternalCall("OrvixEngine.TouchScreenKeyboard::set_hideInput",
                         &TouchScreenKeyboard_Set_Custom_PropHideInput),
        BindInternalCall("OrvixEngine.TouchScreenKeyboard::get_area", &TouchScreenKeyboard_Get_Custom_PropArea),
        BindInternalCall("OrvixEngine.TouchScreenKeyboard::get_visible", &TouchScreenKeyboard_Get_Custom_PropVisible),
    };
    RegisterInternalCalls(kEntries, sizeof(kEntries) / sizeof(kEntries[0]));
}
