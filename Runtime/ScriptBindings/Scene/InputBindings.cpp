// Internal calls of OrvixEngine.Input, Gyroscope, Compass and
// LocationService: the input manager's state of the frame and the platform
// layer's touches and sensors.

#include <vector>

#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Services/PlatformInputServices.h"
#include "Runtime/ScriptBindings/BindingVocabulary.h"
#include "Runtime/Mono/Interop/ScriptingObjectQueries.h"
#include "Runtime/Scene/Input/InputManager.h"
#include "Runtime/Scene/Input/KeyCodes.h"
#include "Runtime/Scene/Scripting/ScriptingHelpers.h"

namespace
{
// Key 0 is false; anything outside 1-569 (negatives too) raises. False when it raised.
bool CheckKeyCode(int key)
{
    // One unsigned comparison covers both ends: -1 turns into 4294967295 and fails like a code
    // that is too large. Key 0 passes this test and is handed on to the input manager.
    if (static_cast<unsigned>(key) >= static_cast<unsigned>(kKeyCodeCount))
    {
        RaiseArgumentException("Invalid KeyCode enum.");
        return false;
    }
    return true;
}

// The key code of a name; 0 (after raising) for an unknown name.
int KeyCodeOfName(ScriptingStringPtr name)
{
    const EngineString text = ICallStringToCpp(name);
    const int key = StringToKey(text.c_str());
    // Code 0 doubles as the "not found" value, so callers must test for it before asking the input
    // manager. The original text is put into the message.
    if (key == 0)
        RaiseArgumentException("Input Key named: %s is unknown", text.c_str());
    return key;
}

// The key code of a mouse button; -1 (after raising) above 6, negatives included.
int MouseButtonKeyCode(int button)
{
    // The cast folds negative buttons into the upper test, as in CheckKeyCode.
    if (static_cast<unsigned>(button) >= static_cast<unsigned>(kMouseButtonCount))
    {
        RaiseArgumentException("Invalid mouse button index.");
        return -1;
    }
    // Mouse buttons occupy consecutive key codes, so button 2 is kMouseButtonKeyCode + 2. This
    // lets the mouse queries use the same key state as the keyboard.
    return kMouseButtonKeyCode + button;
}
}

int Input_CUSTOM_mainGyroIndex_Internal()
{
    // The index is a constant because there is one gyroscope; the functions that receive it back
    // ignore it.
    return 0;
}

bool Input_CUSTOM_GetKeyInt(int key)
{
    // The && keeps an invalid code away from the input manager; the script gets false together
    // with the exception.
    return CheckKeyCode(key) && GetInputManager().GetKey(key);
}

bool Input_CUSTOM_GetKeyUpInt(int key)
{
    // Shares the range check with GetKeyInt but asks for the release of the key, not for its held
    // state.
    return CheckKeyCode(key) && GetInputManager().GetKeyUp(key);
}

bool Input_CUSTOM_GetKeyDownInt(int key)
{
    return CheckKeyCode(key) && GetInputManager().GetKeyDown(key);
}

bool Input_CUSTOM_GetKeyString(ScriptingStringPtr name)
{
    ORVIX_ICALL_GUARD_BEGIN
    const int key = KeyCodeOfName(name);
    // Code 0 means that KeyCodeOfName has raised already, so the state is not queried.
    return key != 0 && GetInputManager().GetKey(key);
    ORVIX_ICALL_GUARD_END
    return false;
}

bool Input_CUSTOM_GetKeyUpString(ScriptingStringPtr name)
{
    ORVIX_ICALL_GUARD_BEGIN
    const int key = KeyCodeOfName(name);
    // Same sequence as GetKeyString: convert the name, stop at 0, then query, here for a release.
    return key != 0 && GetInputManager().GetKeyUp(key);
    ORVIX_ICALL_GUARD_END
    return false;
}

bool Input_CUSTOM_GetKeyDownString(ScriptingStringPtr name)
{
    ORVIX_ICALL_GUARD_BEGIN
    const int key = KeyCodeOfName(name);
    // The name is looked up again on each call; nothing is cached between the string variants.
    return key != 0 && GetInputManager().GetKeyDown(key);
    ORVIX_ICALL_GUARD_END
    return false;
}

float Input_CUSTOM_GetAxis(ScriptingStringPtr name)
{
    // The converted name is a temporary that lives until the end of the full statement, so the
    // pointer from c_str() is valid during the call. It must not be stored beyond it. The 0 behind
    // the guard is the neutral axis value.
    ORVIX_ICALL_GUARD_BEGIN
    return GetInputManager().GetAxis(ICallStringToCpp(name).c_str());
    ORVIX_ICALL_GUARD_END
    return 0.0f;
}

float Input_CUSTOM_GetAxisRaw(ScriptingStringPtr name)
{
    // Goes to a separate query of the input manager, not to a variant of GetAxis computed here.
    ORVIX_ICALL_GUARD_BEGIN
    return GetInputManager().GetAxisRaw(ICallStringToCpp(name).c_str());
    ORVIX_ICALL_GUARD_END
    return 0.0f;
}

bool Input_CUSTOM_GetButton(ScriptingStringPtr name)
{
    // Buttons are passed on by name, without the key-code translation that the key and mouse
    // functions use.
    ORVIX_ICALL_GUARD_BEGIN
    return GetInputManager().GetButton(ICallStringToCpp(name).c_str());
    ORVIX_ICALL_GUARD_END
    return false;
}

bool Input_CUSTOM_GetButtonDown(ScriptingStringPtr name)
{
    // An unknown name is not detected in this layer; the input manager receives the text as it is.
    ORVIX_ICALL_GUARD_BEGIN
    return GetInputManager().GetButtonDown(ICallStringToCpp(name).c_str());
    ORVIX_ICALL_GUARD_END
    return false;
}

bool Input_CUSTOM_GetButtonUp(ScriptingStringPtr name)
{
    ORVIX_ICALL_GUARD_BEGIN
    return GetInputManager().GetButtonUp(ICallStringToCpp(name).c_str());
    ORVIX_ICALL_GUARD_END
    return false;
}

bool Input_Get_Custom_PropCompensateSensors()
{
    // Sensor settings live in the platform services, not in the input manager, so nothing is
    // cached on this side.
    return GetPlatformInputServices().GetCompensateSensors();
}

void Input_Set_Custom_PropCompensateSensors(bool value)
{
    GetPlatformInputServices().SetCompensateSensors(value);
}

bool Input_Get_Custom_PropIsGyroAvailable()
{
    return GetPlatformInputServices().IsGyroAvailable();
}

ScriptingArrayOf<ScriptingStringPtr> Input_CUSTOM_GetJoystickNames()
{
    ORVIX_ICALL_GUARD_BEGIN
    std::vector<EngineString> names;
    // The vector is filled by the platform layer and then copied into a managed array of the same
    // length and order. Its strings need to live just until the conversion is done.
    GetPlatformInputServices().GetJoystickNames(names);
    return StringsToScriptingArray(names.data(), names.size());
    ORVIX_ICALL_GUARD_END
    return nullptr;
}

bool Input_CUSTOM_GetMouseButton(int button)
{
    const int key = MouseButtonKeyCode(button);
    // Compares with 0 because a refused button comes back as -1, whereas the key names use 0 as
    // their failure value.
    return key >= 0 && GetInputManager().GetKey(key);
}

bool Input_CUSTOM_GetMouseButtonDown(int button)
{
    const int key = MouseButtonKeyCode(button);
    // Asks GetKeyDown with the button's key code, so a button press is reported by the same rules
    // as a key press.
    return key >= 0 && GetInputManager().GetKeyDown(key);
}

bool Input_CUSTOM_GetMouseButtonUp(int button)
{
    const int key = MouseButtonKeyCode(button);
    return key >= 0 && GetInputManager().GetKeyUp(key);
}

// Nothing to reset on this platform.
void Input_CUSTOM_ResetInputAxes()
{
}

Vector3f Input_Get_Custom_PropMousePosition()
{
    const Vector2f& mouse = GetInputManager().GetMousePosition();
    // The native position has two coordinates while the managed property is a three-component
    // vector; z is filled with 0.
    return Vector3f(mouse.x, mouse.y, 0.0f);
}

Vector2f Input_Get_Custom_PropMouseScrollDelta()
{
    return GetInputManager().GetMouseScrollDelta();
}

bool Input_Get_Custom_PropSimulateMouseWithTouches()
{
    return GetInputManager().GetSimulateMouseWithTouches();
}

void Input_Set_Custom_PropSimulateMouseWithTouches(bool value)
{
    GetInputManager().SetSimulateMouseWithTouches(value);
}

bool Input_Get_Custom_PropAnyKey()
{
    // The answer comes ready-made from the input manager; no key codes are scanned here.
    return GetInputManager().GetAnyKey();
}

bool Input_Get_Custom_PropAnyKeyDown()
{
    return GetInputManager().GetAnyKeyDown();
}

ScriptingStringPtr Input_Get_Custom_PropInputString()
{
    return ScriptingStringFromEngineString(GetInputManager().GetInputString());
}

Vector3f Input_Get_Custom_PropAcceleration()
{
    return GetPlatformInputServices().GetAcceleration();
}

AccelerationSample Input_CUSTOM_GetAccelerationEvent(int index)
{
    // Value-initialised, so the out-of-range path returns a sample of zeros along with the
    // exception.
    AccelerationSample sample = AccelerationSample();
    PlatformInputServices& platform = GetPlatformInputServices();
    // Valid indices run from 0 to the count minus 1: with 3 events, 2 is accepted and 3 raises.
    // The count is taken from the platform at the time of this call.
    if (index < 0 || index >= platform.GetAccelerationEventCount())
    {
        RaiseArgumentException("Index out of bounds.");
        return sample;
    }
    // The platform may refuse an index that passed the test above. The sample is then reset, so
    // that partly written fields do not get out, and no exception is raised.
    if (!platform.GetAccelerationEvent(index, sample))
        sample = AccelerationSample();
    return sample;
}

int Input_Get_Custom_PropAccelerationEventCount()
{
    // The same count that bounds GetAccelerationEvent, so a loop below this number stays within
    // the accepted range.
    return GetPlatformInputServices().GetAccelerationEventCount();
}

TouchRecord Input_CUSTOM_GetTouch(int index)
{
    TouchRecord touch = TouchRecord();
    PlatformInputServices& platform = GetPlatformInputServices();
    // The bound is the number of active touches, the value that touchCount also returns.
    if (index < 0 || index >= platform.GetActiveTouchCount())
    {
        RaiseArgumentException("Index out of bounds.");
        return touch;
    }
    // Unlike a failed acceleration event, a failed touch raises. The record is cleared first,
    // since the platform may have written part of it.
    if (!platform.GetTouch(index, touch))
    {
        touch = TouchRecord();
        RaiseOrvixException("Internal error.");
    }
    return touch;
}

int Input_Get_Custom_PropTouchCount()
{
    // Read anew on every access, so a script should index touches with the current value and not
    // with one kept from earlier.
    return GetPlatformInputServices().GetActiveTouchCount();
}

bool Input_Get_Custom_PropEatKeyPressOnTextFieldFocus()
{
    return GetInputManager().GetEatKeyPressOnTextFieldFocus();
}

void Input_Set_Custom_PropEatKeyPressOnTextFieldFocus(bool value)
{
    GetInputManager().SetEatKeyPressOnTextFieldFocus(value);
}

bool Input_Get_Custom_PropMultiTouchEnabled()
{
    return GetPlatformInputServices().GetMultiTouchEnabled();
}

void Input_Set_Custom_PropMultiTouchEnabled(bool value)
{
    GetPlatformInputServices().SetMultiTouchEnabled(value);
}

ScriptingEnum<ManagedEnum::DeviceOrientation> Input_Get_Custom_PropDeviceOrientation()
{
    // The platform's value is converted to the managed enum by the return type; its numbers must
    // therefore agree with the managed definition.
    return GetPlatformInputServices().GetDeviceOrientation();
}

ScriptingEnum<ManagedEnum::IMECompositionMode> Input_Get_Custom_PropImeCompositionMode()
{
    return GetInputManager().GetIMECompositionMode();
}

void Input_Set_Custom_PropImeCompositionMode(ScriptingEnum<ManagedEnum::IMECompositionMode> mode)
{
    // The wrapper converts to the native parameter implicitly, with no check of the value in this
    // function.
    GetInputManager().SetIMECompositionMode(mode);
}

ScriptingStringPtr Input_Get_Custom_PropCompositionString()
{
    return ScriptingStringFromEngineString(GetInputManager().GetCompositionString());
}

bool Input_Get_Custom_PropImeIsSelected()
{
    return GetInputManager().GetIMEIsSelected();
}

// The vector is handed back through a pointer instead of a return value, so the managed side must
// supply the storage; the setter reads its argument the same way.
void Input_CUSTOM_INTERNAL_get_compositionCursorPos(Vector2f* value)
{
    *value = GetInputManager().GetCompositionCursorPos();
}

void Input_CUSTOM_INTERNAL_set_compositionCursorPos(const Vector2f* value)
{
    // The pointed-to vector is read during this call.
    GetInputManager().SetCompositionCursorPos(*value);
}

// --- Gyroscope: one device, whatever the index ----------------------------------------------

Vector3f Gyroscope_CUSTOM_rotationRate_Internal(int)
{
    // The device index is unnamed and unused, so any number gives the same reading. Each of these
    // getters fetches the gyroscope state anew and picks one field from it.
    return GetPlatformInputServices().GetGyroscope().rotationRate;
}

Vector3f Gyroscope_CUSTOM_rotationRateUnbiased_Internal(int)
{
    return GetPlatformInputServices().GetGyroscope().rotationRateUnbiased;
}

Vector3f Gyroscope_CUSTOM_gravity_Internal(int)
{
    return GetPlatformInputServices().GetGyroscope().gravity;
}

Vector3f Gyroscope_CUSTOM_userAcceleration_Internal(int)
{
    return GetPlatformInputServices().GetGyroscope().userAcceleration;
}

Quaternionf Gyroscope_CUSTOM_attitude_Internal(int)
{
    // Comes as a quaternion, while the other readings of the same state are vectors.
    return GetPlatformInputServices().GetGyroscope().attitude;
}

bool Gyroscope_CUSTOM_getEnabled_Internal(int)
{
    // Asks the platform for the state instead of remembering what was last set.
    return GetPlatformInputServices().IsGyroEnabled();
}

void Gyroscope_CUSTOM_setEnabled_Internal(int, bool enabled)
{
    // Acts on the one device, so a change made through one index is seen through every other.
    GetPlatformInputServices().SetGyroEnabled(enabled);
}

float Gyroscope_CUSTOM_getUpdateInterval_Internal(int)
{
    return GetPlatformInputServices().GetGyroUpdateInterval();
}

void Gyroscope_CUSTOM_setUpdateInterval_Internal(int, float interval)
{
    // The interval is passed on unchanged; limits, if the platform has them, are not applied here.
    GetPlatformInputServices().SetGyroUpdateInterval(interval);
}

// --- Compass ---------------------------------------------------------------------------

float Compass_Get_Custom_PropMagneticHeading(ScriptingObjectPtr)
{
    // The managed Compass object is unused: all instances show the same heading. Each property
    // makes its own GetHeading() call, so nothing here ties two properties read in turn to one and
    // the same reading.
    return GetPlatformInputServices().GetHeading().magneticHeading;
}

float Compass_Get_Custom_PropTrueHeading(ScriptingObjectPtr)
{
    return GetPlatformInputServices().GetHeading().trueHeading;
}

float Compass_Get_Custom_PropHeadingAccuracy(ScriptingObjectPtr)
{
    return GetPlatformInputServices().GetHeading().headingAccuracy;
}

Vector3f Compass_Get_Custom_PropRawVector(ScriptingObjectPtr)
{
    return GetPlatformInputServices().GetHeading().rawVector;
}

double Compass_Get_Custom_PropTimestamp(ScriptingObjectPtr)
{
    // Returned as a double, unlike the float angles, which keeps finer steps for large values.
    return GetPlatformInputServices().GetHeading().timestamp;
}

bool Compass_Get_Custom_PropEnabled(ScriptingObjectPtr)
{
    // Derived from the service status, not from the last value set. A status other than running
    // reads as false, so a script that has just set true may still read false.
    return GetPlatformInputServices().GetHeadingStatus() == kSensorServiceRunning;
}

void Compass_Set_Custom_PropEnabled(ScriptingObjectPtr, bool enabled)
{
    // Passes on the request; whether it took effect shows in the status that the getter checks.
    GetPlatformInputServices().SetHeadingEnabled(enabled);
}

// --- Location service ----------------------------------------------------------------------

bool LocationService_Get_Custom_PropIsEnabledByUser(ScriptingObjectPtr)
{
    // Tells about the user's permission and is separate from the running state, which status
    // reports.
    return GetPlatformInputServices().IsLocationServiceEnabledByUser();
}

ScriptingEnum<ManagedEnum::LocationServiceStatus> LocationService_Get_Custom_PropStatus(ScriptingObjectPtr)
{
    return GetPlatformInputServices().GetLocationStatus();
}

LocationRecord LocationService_Get_Custom_PropLastData(ScriptingObjectPtr)
{
    PlatformInputServices& platform = GetPlatformInputServices();
    // A service that is not running causes a log message but no exception, and the function goes
    // on. Scripts that need a current position have to check the status themselves.
    if (platform.GetLocationStatus() != kSensorServiceRunning)
        PrintConsoleLog("Location service updates are not enabled. Check LocationService.status before querying last "
                        "location.\n");
    // Returned in both cases, so the record may be what the platform holds from before.
    return platform.GetLastLocation();
}

void LocationService_CUSTOM_Start(ScriptingObjectPtr, float desiredAccuracyInMeters, float updateDistanceInMeters)
{
    // The managed object plays no part: starting affects the one service that all instances share.
    // Both distances are passed on unchecked.
    GetPlatformInputServices().StartLocationService(desiredAccuracyInMeters, updateDistanceInMeters);
}

void LocationService_CUSTOM_Stop(ScriptingObjectPtr)
{
    GetPlatformInputServices().StopLocationService();
}

void RegisterInternalCalls_OrvixEngineInput()
{
    // One table covers four managed classes, so the class part of each text matters as much as the
    // method name. The function's signature must agree with the managed declaration, including
    // parameters that go unused here, such as the gyroscope index and the Compass object.
    static const InternalCallEntry kEntries[] = {
        BindInternalCall("OrvixEngine.Input::mainGyroIndex_Internal", &Input_CUSTOM_mainGyroIndex_Internal),
        BindInternalCall("OrvixEngine.Input::GetKeyInt", &Input_CUSTOM_GetKeyInt),
        BindInternalCall("OrvixEngine.Input::GetKeyString", &Input_CUSTOM_GetKeyString),
        BindInternalCall("OrvixEngine.Input::GetKeyUpInt", &Input_CUSTOM_GetKeyUpInt),
        BindInternalCall("OrvixEngine.Input::GetKeyUpString", &Input_CUSTOM_GetKeyUpString),
        BindInternalCall("OrvixEngine.Input::GetKeyDownInt", &Input_CUSTOM_GetKeyDownInt),
        BindInternalCall("OrvixEngine.Input::GetKeyDownString", &Input_CUSTOM_GetKeyDownString),
        BindInternalCall("OrvixEngine.Input::GetAxis", &Input_CUSTOM_GetAxis),
        BindInternalCall("OrvixEngine.Input::GetAxisRaw", &Input_CUSTOM_GetAxisRaw),
        BindInternalCall("OrvixEngine.Input::GetButton", &Input_CUSTOM_GetButton),
        BindInternalCall("OrvixEngine.Input::get_compensateSensors", &Input_Get_Custom_PropCompensateSensors),
        BindInternalCall("OrvixEngine.Input::set_compensateSensors", &Input_Set_Custom_PropCompensateSensors),
        BindInternalCall("OrvixEngine.Input::get_isGyroAvailable", &Input_Get_Custom_PropIsGyroAvailable),
        BindInternalCall("OrvixEngine.Input::GetButtonDown", &Input_CUSTOM_GetButtonDown),
        BindInternalCall("OrvixEngine.Input::GetButtonUp", &Input_CUSTOM_GetButtonUp),
        BindInternalCall("OrvixEngine.Input::GetJoystickNames", &Input_CUSTOM_GetJoystickNames),
        BindInternalCall("OrvixEngine.Input::GetMouseButton", &Input_CUSTOM_GetMouseButton),
        BindInternalCall("OrvixEngine.Input::GetMouseButtonDown", &Input_CUSTOM_GetMouseButtonDown),
        BindInternalCall("OrvixEngine.Input::GetMouseButtonUp", &Input_CUSTOM_GetMouseButtonUp),
        BindInternalCall("OrvixEngine.Input::ResetInputAxes", &Input_CUSTOM_ResetInputAxes),
        BindInternalCall("OrvixEngine.Input::get_mousePosition", &Input_Get_Custom_PropMousePosition),
        BindInternalCall("OrvixEngine.Input::get_mouseScrollDelta", &Input_Get_Custom_PropMouseScrollDelta),
        BindInternalCall("OrvixEngine.Input::get_simulateMouseWithTouches",
                         &Input_Get_Custom_PropSimulateMouseWithTouches),
        BindInternalCall("OrvixEngine.Input::set_simulateMouseWithTouches",
                         &Input_Set_Custom_PropSimulateMouseWithTouches),
        BindInternalCall("OrvixEngine.Input::get_anyKey", &Input_Get_Custom_PropAnyKey),
        BindInternalCall("OrvixEngine.Input::get_anyKeyDown", &Input_Get_Custom_PropAnyKeyDown),
        BindInternalCall("OrvixEngine.Input::get_inputString", &Input_Get_Custom_PropInputString),
        BindInternalCall("OrvixEngine.Input::get_acceleration", &Input_Get_Custom_PropAcceleration),
        BindInternalCall("OrvixEngine.Input::GetAccelerationEvent", &Input_CUSTOM_GetAccelerationEvent),
        BindInternalCall("OrvixEngine.Input::get_accelerationEventCount", &Input_Get_Custom_PropAccelerationEventCount),
        BindInternalCall("OrvixEngine.Input::GetTouch", &Input_CUSTOM_GetTouch),
        BindInternalCall("OrvixEngine.Input::get_touchCount", &Input_Get_Custom_PropTouchCount),
        BindInternalCall("OrvixEngine.Input::get_eatKeyPressOnTextFieldFocus",
                         &Input_Get_Custom_PropEatKeyPressOnTextFieldFocus),
        BindInternalCall("OrvixEngine.Input::set_eatKeyPressOnTextFieldFocus",
                         &Input_Set_Custom_PropEatKeyPressOnTextFieldFocus),
        BindInternalCall("OrvixEngine.Input::get_multiTouchEnabled", &Input_Get_Custom_PropMultiTouchEnabled),
        BindInternalCall("OrvixEngine.Input::set_multiTouchEnabled", &Input_Set_Custom_PropMultiTouchEnabled),
        BindInternalCall("OrvixEngine.Input::get_deviceOrientation", &Input_Get_Custom_PropDeviceOrientation),
        BindInternalCall("OrvixEngine.Input::get_imeCompositionMode", &Input_Get_Custom_PropImeCompositionMode),
        BindInternalCall("OrvixEngine.Input::set_imeCompositionMode", &Input_Set_Custom_PropImeCompositionMode),
        BindInternalCall("OrvixEngine.Input::get_compositionString", &Input_Get_Custom_PropCompositionString),
        BindInternalCall("OrvixEngine.Input::get_imeIsSelected", &Input_Get_Custom_PropImeIsSelected),
        BindInternalCall("OrvixEngine.Input::INTERNAL_get_compositionCursorPos",
                         &Input_CUSTOM_INTERNAL_get_compositionCursorPos),
        BindInternalCall("OrvixEngine.Input::INTERNAL_set_compositionCursorPos",
                         &Input_CUSTOM_INTERNAL_set_compositionCursorPos),
        BindInternalCall("OrvixEngine.Gyroscope::rotationRate_Internal", &Gyroscope_CUSTOM_rotationRate_Internal),
        BindInternalCall("OrvixEngine.Gyroscope::rotationRateUnbiased_Internal",
                         &Gyroscope_CUSTOM_rotationRateUnbiased_Internal),
        BindInternalCall("OrvixEngine.Gyroscope::gravity_Internal", &Gyroscope_CUSTOM_gravity_Internal),
        BindInternalCall("OrvixEngine.Gyroscope::userAcceleration_Internal",
                         &Gyroscope_CUSTOM_userAcceleration_Internal),
        BindInternalCall("OrvixEngine.Gyroscope::attitude_Internal", &Gyroscope_CUSTOM_attitude_Internal),
        BindInternalCall("OrvixEngine.Gyroscope::getEnabled_Internal", &Gyroscope_CUSTOM_getEnabled_Internal),
        BindInternalCall("OrvixEngine.Gyroscope::setEnabled_Internal", &Gyroscope_CUSTOM_setEnabled_Internal),
        BindInternalCall("OrvixEngine.Gyroscope::getUpdateInterval_Internal",
                         &Gyroscope_CUSTOM_getUpdateInterval_Internal),
        BindInternalCall("OrvixEngine.Gyroscope::setUpdateInterval_Internal",
                         &Gyroscope_CUSTOM_setUpdateInterval_Internal),
        BindInternalCall("OrvixEngine.Compass::get_magneticHeading", &Compass_Get_Custom_PropMagneticHeading),
        BindInternalCall("OrvixEngine.Compass::get_trueHeading", &Compass_Get_Custom_PropTrueHeading),
        BindInternalCall("OrvixEngine.Compass::get_headingAccuracy", &Compass_Get_Custom_PropHeadingAccuracy),
        BindInternalCall("OrvixEngine.Compass::get_rawVector", &Compass_Get_Custom_PropRawVector),
        BindInternalCall("OrvixEngine.Compass::get_timestamp", &Compass_Get_Custom_PropTimestamp),
        BindInternalCall("OrvixEngine.Compass::get_enabled", &Compass_Get_Custom_PropEnabled),
        BindInternalCall("OrvixEngine.Compass::set_enabled", &Compass_Set_Custom_PropEnabled),
        BindInternalCall("OrvixEngine.LocationService::get_isEnabledByUser",
                         &LocationService_Get_Custom_PropIsEnabledByUser),
        BindInternalCall("OrvixEngine.LocationService::get_status", &LocationService_Get_Custom_PropStatus),
        BindInternalCall("OrvixEngine.LocationService::get_lastData", &LocationService_Get_Custom_PropLastData),
        BindInternalCall("OrvixEngine.LocationService::Start", &LocationService_CUSTOM_Start),
        BindInternalCall("OrvixEngine.LocationService::Stop", &LocationService_CUSTOM_Stop),
    };
    // Total size divided by the size of one entry gives the count, which follows the table when
    // entries are added or removed.
    RegisterInternalCalls(kEntries, sizeof(kEntries) / sizeof(kEntries[0]));
}
