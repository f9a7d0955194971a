// Internal calls of OrvixEngine.Screen and OrvixEngine.Cursor over the
// screen manager of the platform layer.

#include "Runtime/Core/Math/Vector2.h"
#include "Runtime/Core/Misc/CursorState.h"
#include "Runtime/Core/Services/ScreenServices.h"
#include "Runtime/Core/Utilities/Containers/dynamic_array.h"
#include "Runtime/Mono/Interop/CommonScriptingClasses.h"
#include "Runtime/ScriptBindings/BindingVocabulary.h"
#include "Runtime/Mono/Interop/ScriptingObjects.h"
#include "Runtime/Scene/Scripting/ScriptingHelpers.h"
#include "Runtime/Settings/PlayerSettings.h"

namespace
{
// Without the shell's screen manager the player runs headless: the screen
// is the configured default size at this density.
const float kHeadlessScreenDPI = 96.0f;

// Looks into the slot itself, so the answer depends on what is installed and not on what
// GetScreenServices returns.
bool ScreenIsHeadless()
{
    return GetScreenServicesSlot().GetInstalled() == nullptr;
}

// The pointer to member picks the field, so one helper serves both sides:
// &PlayerSettings::defaultScreenWidth reads the width. Without player settings the side is 0.
int HeadlessScreenSide(int32_t PlayerSettings::*side)
{
    PlayerSettings* settings = GetPlayerSettingsPtr();
    return settings != nullptr ? settings->*side : 0;
}

// The argument is a mask and not an index. With an enabled set of 5 (1 + 4), bits 1 and 4 give
// true, while 5 & 2 is 0 and gives false.
bool ScreenOrientationEnabled(int bit)
{
    return (GetScreenServices().GetIsOrientationEnabled() & bit) != 0;
}
}

ScriptingArrayOf<ScreenResolution> Screen_Get_Custom_PropResolutions()
{
    ORVIX_ICALL_GUARD_BEGIN
    dynamic_array<ScreenResolution> modes(kMemTempAlloc);
    // The list is filled before the managed array is made, because the array's length is fixed at
    // creation.
    GetScreenServices().GetResolutions(modes);
    ScriptingArrayPtr array =
        ScriptingArrayNew(GetScriptingRuntime().GetCommonClass(kCommon_resolution), sizeof(ScreenResolution), modes.size());
    // Elements are copied as whole structs, so the native layout must equal that of the managed
    // resolution struct. The element size here has to be the one the array was created with. With
    // no modes the loop does not run and the array has length 0.
    for (size_t i = 0; i < modes.size(); ++i)
        *static_cast<ScreenResolution*>(GetScriptingArrayElementPtr(array, i, sizeof(ScreenResolution))) = modes[i];
    return array;
    ORVIX_ICALL_GUARD_END
    return nullptr;
}

int Screen_Get_Custom_PropWidth()
{
    // The headless test comes first, so the configured default answers in place of the screen
    // services.
    if (ScreenIsHeadless())
        return HeadlessScreenSide(&PlayerSettings::defaultScreenWidth);
    return GetScreenServices().GetWidth();
}

int Screen_Get_Custom_PropHeight()
{
    if (ScreenIsHeadless())
        return HeadlessScreenSide(&PlayerSettings::defaultScreenHeight);
    return GetScreenServices().GetHeight();
}

ScreenResolution Screen_Get_Custom_PropCurrentResolution()
{
    // Going through the two getters gives width and height their headless fallback; the refresh
    // rate is asked of the services directly. The braces fill the fields by position, so this
    // order must follow the struct's declaration.
    ScreenResolution current = {Screen_Get_Custom_PropWidth(), Screen_Get_Custom_PropHeight(),
                                GetScreenServices().GetRefreshRate()};
    return current;
}

void Screen_CUSTOM_SetResolution(int width, int height, bool fullScreen, int preferredRefreshRate)
{
    // Passed on as a request with the values as given; any limits on them are up to the screen
    // services.
    GetScreenServices().RequestResolution(width, height, fullScreen, preferredRefreshRate);
}

float Screen_Get_Custom_PropDpi()
{
    if (ScreenIsHeadless())
        return kHeadlessScreenDPI;
    return GetScreenServices().GetDPI();
}

bool Screen_Get_Custom_PropFullScreen()
{
    // Reports the present state only. A pending request, which the setter below does take into
    // account, does not show here.
    return GetScreenServices().IsFullscreen();
}

// Compared with a pending request first, so asking twice records one request.
void Screen_Set_Custom_PropFullScreen(bool value)
{
    ScreenServices& screen = GetScreenServices();
    // -1 means that no request is pending; otherwise 1 stands for full screen and any other value
    // for windowed.
    const int pending = screen.GetRequestedFullscreen();
    const bool current = pending == -1 ? screen.IsFullscreen() : pending == 1;
    // Example: the screen is windowed and a request for full screen is pending (1). Setting false
    // finds current true, so a request to stay windowed is sent. Comparing with IsFullscreen alone
    // would drop it and let the pending switch go ahead.
    if (value != current)
        screen.RequestSetFullscreen(value);
}

bool Screen_Get_Custom_PropAutorotateToPortrait()
{
    // The four autorotate properties use the bits 1, 2, 4 and 8, one each. A getter and its setter
    // must name the same bit, or the property would read back another orientation's state.
    return ScreenOrientationEnabled(1);
}

void Screen_Set_Custom_PropAutorotateToPortrait(bool value)
{
    // The setter passes the bit and the wanted state separately, so it does not have to read the
    // mask and write it back.
    GetScreenServices().SetIsOrientationEnabled(1, value);
}

bool Screen_Get_Custom_PropAutorotateToPortraitUpsideDown()
{
    return ScreenOrientationEnabled(2);
}

void Screen_Set_Custom_PropAutorotateToPortraitUpsideDown(bool value)
{
    // Bit 2, the same as in the getter above.
    GetScreenServices().SetIsOrientationEnabled(2, value);
}

bool Screen_Get_Custom_PropAutorotateToLandscapeLeft()
{
    return ScreenOrientationEnabled(4);
}

void Screen_Set_Custom_PropAutorotateToLandscapeLeft(bool value)
{
    // Bit 4, the third value of the mask; it is not the index 3.
    GetScreenServices().SetIsOrientationEnabled(4, value);
}

bool Screen_Get_Custom_PropAutorotateToLandscapeRight()
{
    return ScreenOrientationEnabled(8);
}

void Screen_Set_Custom_PropAutorotateToLandscapeRight(bool value)
{
    // Bit 8, the last of the four.
    GetScreenServices().SetIsOrientationEnabled(8, value);
}

ScriptingEnum<ManagedEnum::ScreenOrientation> Screen_Get_Custom_PropOrientation()
{
    // The value is the services' own orientation, returned as the managed enum without a mapping
    // table, so the numbers on both sides must agree.
    return GetScreenServices().GetScreenOrientation();
}

void Screen_Set_Custom_PropOrientation(ScriptingEnum<ManagedEnum::ScreenOrientation> orientation)
{
    // Sent as a request, like the resolution, so the getter need not show the new value at once.
    GetScreenServices().RequestOrientation(orientation);
}

int Screen_Get_Custom_PropSleepTimeout()
{
    return GetScreenServices().GetScreenTimeout();
}

void Screen_Set_Custom_PropSleepTimeout(int timeout)
{
    // The number goes through unchanged, negative values included; its meaning is settled by the
    // screen services.
    GetScreenServices().SetScreenTimeout(timeout);
}

// --- Cursor -------------------------------------------------------------------------------

// A null or destroyed texture selects the default cursor; nothing is raised.
void Cursor_CUSTOM_INTERNAL_CALL_SetCursor(ScriptingRef<Texture2D> texture, const Vector2f* hotspot, ScriptingEnum<ManagedEnum::CursorMode> /*mode*/)
{
    // The hotspot is read whatever the texture is, so it must point to a vector even when the
    // default cursor is being selected.
    SetCursor(ScriptingObjectToObject(texture), hotspot->x, hotspot->y);
}

bool Cursor_Get_Custom_PropVisible()
{
    return GetScreenServices().GetCursorVisible();
}

void Cursor_Set_Custom_PropVisible(bool visible)
{
    // Goes straight to the services, with no comparison against the current state such as the full
    // screen setter makes.
    GetScreenServices().SetCursorVisible(visible);
}

ScriptingEnum<ManagedEnum::CursorLockMode> Cursor_Get_Custom_PropLockState()
{
    return GetScreenServices().GetCursorLockState();
}

void Cursor_Set_Custom_PropLockState(ScriptingEnum<ManagedEnum::CursorLockMode> state)
{
    // As with the orientation, the enum value crosses without translation, so the managed and
    // native numbering must stay the same.
    GetScreenServices().SetCursorLockState(state);
}

void RegisterInternalCalls_OrvixEngineScreen()
{
    // One table serves both managed classes. A managed property compiles to methods named get_ and
    // set_ plus its name, which is why the strings have that form. The resolutions, current
    // resolution, width, height and dpi have a getter only.
    static const InternalCallEntry kEntries[] = {
        BindInternalCall("OrvixEngine.Screen::get_resolutions", &Screen_Get_Custom_PropResolutions),
        BindInternalCall("OrvixEngine.Screen::get_currentResolution", &Screen_Get_Custom_PropCurrentResolution),
        BindInternalCall("OrvixEngine.Screen::SetResolution", &Screen_CUSTOM_SetResolution),
        BindInternalCall("OrvixEngine.Screen::get_width", &Screen_Get_Custom_PropWidth),
        BindInternalCall("OrvixEngine.Screen::get_height", &Screen_Get_Custom_PropHeight),
        BindInternalCall("OrvixEngine.Screen::get_dpi", &Screen_Get_Custom_PropDpi),
        BindInternalCall("OrvixEngine.Screen::get_fullScreen", &Screen_Get_Custom_PropFullScreen),
        BindInternalCall("OrvixEngine.Screen::set_fullScreen", &Screen_Set_Custom_PropFullScreen),
        BindInternalCall("OrvixEngine.Screen::get_autorotateToPortrait", &Screen_Get_Custom_PropAutorotateToPortrait),
        BindInternalCall("OrvixEngine.Screen::set_autorotateToPortrait", &Screen_Set_Custom_PropAutorotateToPortrait),
        BindInternalCall("OrvixEngine.Screen::get_autorotateToPortraitUpsideDown",
                         &Screen_Get_Custom_PropAutorotateToPortraitUpsideDown),
        BindInternalCall("OrvixEngine.Screen::set_autorotateToPortraitUpsideDown",
                         &Screen_Set_Custom_PropAutorotateToPortraitUpsideDown),
        BindInternalCall("OrvixEngine.Screen::get_autorotateToLandscapeLeft",
                         &Screen_Get_Custom_PropAutorotateToLandscapeLeft),
        BindInternalCall("OrvixEngine.Screen::set_autorotateToLandscapeLeft",
                         &Screen_Set_Custom_PropAutorotateToLandscapeLeft),
        BindInternalCall("OrvixEngine.Screen::get_autorotateToLandscapeRight",
                         &Screen_Get_Custom_PropAutorotateToLandscapeRight),
        BindInternalCall("OrvixEngine.Screen::set_autorotateToLandscapeRight",
                         &Screen_Set_Custom_PropAutorotateToLandscapeRight),
        BindInternalCall("OrvixEngine.Screen::get_orientation", &Screen_Get_Custom_PropOrientation),
        BindInternalCall("OrvixEngine.Screen::set_orientation", &Screen_Set_Custom_PropOrientation),
        BindInternalCall("OrvixEngine.Screen::get_sleepTimeout", &Screen_Get_Custom_PropSleepTimeout),
        BindInternalCall("OrvixEngine.Screen::set_sleepTimeout", &Screen_Set_Custom_PropSleepTimeout),
        BindInternalCall("OrvixEngine.Cursor::INTERNAL_CALL_SetCursor", &Cursor_CUSTOM_INTERNAL_CALL_SetCursor),
        BindInternalCall("OrvixEngine.Cursor::get_visible", &Cursor_Get_Custom_PropVisible),
        BindInternalCall("OrvixEngine.Cursor::set_visible", &Cursor_Set_Custom_PropVisible),
        BindInternalCall("OrvixEngine.Cursor::get_lockState", &Cursor_Get_Custom_PropLockState),
        BindInternalCall("OrvixEngine.Cursor::set_lockState", &Cursor_Set_Custom_PropLockState),
    };
    // The count is worked out from the array, so a new entry needs no other change here.
    RegisterInternalCalls(kEntries, sizeof(kEntries) / sizeof(kEntries[0]));
}
