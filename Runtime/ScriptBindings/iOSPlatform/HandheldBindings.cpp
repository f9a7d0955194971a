// Internal calls of OrvixEngine.Handheld: the shell's movie player,
// vibrator and activity indicator (through the handheld services), the
// player settings' indicator style and display-buffer depth, and the
// graphics device's shader program cache.

#include <cmath>
#include <cstdint>

#include "Runtime/Core/Math/Color.h"
#include "Runtime/Core/Services/HandheldServices.h"
#include "Runtime/GfxDevice/Device/GfxDevice.h"
#include "Runtime/GfxDevice/Device/GfxDeviceSetup.h"
#include "Runtime/ScriptBindings/BindingVocabulary.h"
#include "Runtime/Scene/Scripting/ScriptingHelpers.h"
#include "Runtime/Settings/PlayerSettings.h"

namespace
{
// 0 or less (and not a number) 0, above 1 255, else rounded to the nearest step.
uint8_t HandheldColorByte(float value)
{
    // Written as a negated comparison because every comparison with a NaN is false: a NaN lands
    // here and gives 0. With value <= 0.0f it would slip through to the cast below, where
    // converting it to an integer is undefined.
    if (!(value > 0.0f))
        return 0;
    // Exactly 1 is not caught here; it becomes 255.5 below, which the cast cuts to 255.
    if (value > 1.0f)
        return 255;
    // The cast drops the fraction, so adding a half first rounds to nearest: 0.5 gives 127.5 + 0.5
    // = 128, and 0.001 gives 0.755, hence 0.
    return static_cast<uint8_t>(value * 255.0f + 0.5f);
}
}

// The player can play the path or not: scripts are told true either way.
bool Handheld_CUSTOM_INTERNAL_CALL_PlayFullScreenMovie(ScriptingStringPtr path, const ColorRGBAf* bgColor, ScriptingEnum<ManagedEnum::FullScreenMovieControlMode> controlMode,
                                                       ScriptingEnum<ManagedEnum::FullScreenMovieScalingMode> scalingMode)
{
    ORVIX_ICALL_GUARD_BEGIN
    const EngineString utf8 = ICallStringToCpp(path);
    // A null colour means opaque black, which becomes the bytes 0, 0, 0, 255.
    const ColorRGBAf color = bgColor != nullptr ? *bgColor : ColorRGBAf(0.0f, 0.0f, 0.0f, 1.0f);
    // The order is red, green, blue, alpha, each clamped on its own.
    const uint8_t rgba[4] = {HandheldColorByte(color.r), HandheldColorByte(color.g), HandheldColorByte(color.b),
                             HandheldColorByte(color.a)};
    // The path text and the colour bytes are locals of this call, so the pointers are valid only
    // until it returns; playback that goes on longer needs its own copies.
    GetHandheldServices().PlayMovieFromScripts(utf8.c_str(), rgba, controlMode, scalingMode);
    return true;
    ORVIX_ICALL_GUARD_END
    return true;
}

void Handheld_CUSTOM_Vibrate()
{
    GetHandheldServices().VibrateDevice();
}

bool Handheld_Get_Custom_PropUse32BitDisplayBuffer()
{
    // Without player settings the property reads as false.
    const PlayerSettings* settings = GetPlayerSettingsPtr();
    return settings != nullptr && settings->use32BitDisplayBuffer;
}

void Handheld_Set_Custom_PropUse32BitDisplayBuffer(bool value)
{
    // Without player settings the value is dropped, and a later read still gives false. Only the
    // setting is stored; the graphics device is not touched here.
    if (PlayerSettings* settings = GetPlayerSettingsPtr())
        settings->use32BitDisplayBuffer = value;
}

void Handheld_CUSTOM_SetActivityIndicatorStyleImpl(int style)
{
    // The number is stored unchecked and read back unchanged by GetActivityIndicatorStyle. An
    // indicator that is already showing is not told about the new style.
    if (PlayerSettings* settings = GetPlayerSettingsPtr())
        settings->iosShowActivityIndicatorOnLoading = style;
}

// -1 (none shown) without player settings.
int Handheld_CUSTOM_GetActivityIndicatorStyle()
{
    const PlayerSettings* settings = GetPlayerSettingsPtr();
    return settings != nullptr ? settings->iosShowActivityIndicatorOnLoading : -1;
}

void Handheld_CUSTOM_StartActivityIndicator()
{
    // No style is passed along with the request; it lives only in the player settings.
    GetHandheldServices().ActivityIndicatorStart();
}

void Handheld_CUSTOM_StopActivityIndicator()
{
    GetHandheldServices().ActivityIndicatorStop();
}

void Handheld_CUSTOM_ClearShaderCache()
{
    // The check comes first because GetGfxDevice is used without a null test. Without a device the
    // request is dropped and not kept for a device created later.
    if (IsGfxDevicePresent())
        GetGfxDevice().ClearShaderProgramCache();
}

void RegisterInternalCalls_OrvixEngineHandheld()
{
    static const InternalCallEntry kEntries[] = {
        BindInternalCall("OrvixEngine.Handheld::INTERNAL_CALL_PlayFullScreenMovie",
                         &Handheld_CUSTOM_INTERNAL_CALL_PlayFullScreenMovie),
        BindInternalCall("OrvixEngine.Handheld::Vibrate", &Handheld_CUSTOM_Vibrate),
        BindInternalCall("OrvixEngine.Handheld::get_use32BitDisplayBuffer",
                         &Handheld_Get_Custom_PropUse32BitDisplayBuffer),
        BindInternalCall("OrvixEngine.Handheld::set_use32BitDisplayBuffer",
                         &Handheld_Set_Custom_PropUse32BitDisplayBuffer),
        BindInternalCall("OrvixEngine.Handheld::SetActivityIndicatorStyleImpl",
                         &Handheld_CUSTOM_SetActivityIndicatorStyleImpl),
        BindInternalCall("OrvixEngine.Handheld::GetActivityIndicatorStyle", &Handheld_CUSTOM_GetActivityIndicatorStyle),
        BindInternalCall("OrvixEngine.Handheld::StartActivityIndicator", &Handheld_CUSTOM_StartActivityIndicator),
        BindInternalCall("OrvixEngine.Handheld::StopActivityIndicator", &Handheld_CUSTOM_StopActivityIndicator),
        BindInternalCall("OrvixEngine.Handheld::ClearShaderCache", &Handheld_CUSTOM_ClearShaderCache),
    };
    // The count comes from the table itself, so a new entry needs no other change.
    RegisterInternalCalls(kEntries, sizeof(kEntries) / sizeof(kEntries[0]));
}
