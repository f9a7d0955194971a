// Internal calls of OrvixEngine.QualitySettings: static, on the current
// quality level. Without quality settings reads give zero and writes are dropped.

#include <algorithm>
#include <vector>

#include "Runtime/Core/Managers/ColorSpace.h"
#include "Runtime/Core/Managers/ManagerContext.h"
#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/GfxDevice/Device/GfxDevice.h"
#include "Runtime/GfxDevice/Device/GfxDeviceSetup.h"
#include "Runtime/Mono/Interop/ScriptingObjectQueries.h"
#include "Runtime/ScriptBindings/BindingVocabulary.h"
#include "Runtime/SceneRendering/Settings/QualitySettings.h"
#include "Runtime/Settings/PlayerSettings.h"

// Not a quality level's field: the device's limit of frames queued ahead.
int QualitySettings_Get_Custom_PropMaxQueuedFrames()
{
    // GetGfxDevice gives no pointer that could be tested, so the presence check has to come first;
    // the conditional calls the device only when there is one. The fallback 0 lies inside the
    // range the setter accepts, so a script can't tell from 0 alone that the device is missing.
    return IsGfxDevicePresent() ? GetGfxDevice().GetMaxQueuedFrames() : 0;
}

// A write without a device is lost, not kept for later: nothing here stores the value, so a script
// has to set it again once a device exists.
void QualitySettings_Set_Custom_PropMaxQueuedFrames(int value)
{
    // The inner max lifts the value to at least -1, then the outer min cuts it to at most 10: -5
    // becomes -1, 3 stays 3 and 25 becomes 10. The script gets no error for a value out of range,
    // so the number read back may differ from the number written.
    if (IsGfxDevicePresent())
        GetGfxDevice().SetMaxQueuedFrames(std::min(std::max(value, -1), 10));
}

// Pattern of the field getters below: fetch the settings pointer, then read one field of the
// current level. Nothing is cached between calls, so after a level switch the next read sees the
// new level's value.
int QualitySettings_Get_Custom_PropPixelLightCount()
{
    QualitySettings* native = GetQualitySettingsPtr();
    // The null test guards the call to GetCurrent, which goes through the pointer. A result of 0
    // can mean that there are no settings or that the level really holds 0.
    return native != nullptr ? native->GetCurrent().pixelLightCount : 0;
}

// Writes go through a setter of QualitySettings and not into the data that GetCurrent gives, so
// any work the setter does besides storing the value isn't bypassed. A new property should follow
// the same split: read the field, write by the setter.
void QualitySettings_Set_Custom_PropPixelLightCount(int value)
{
    // The pointer declared in the condition lives only as long as the if statement, so it can't be
    // used by mistake where it may be null. The value is handed on unchanged.
    if (QualitySettings* native = GetQualitySettingsPtr())
        native->SetPixelLightCount(value);
}

// The native field and the fallback 0 both convert to the ScriptingEnum return type. No table here
// maps one set of names to the other, so the native numbers have to agree with those of the
// managed enum.
ScriptingEnum<ManagedEnum::ShadowProjection> QualitySettings_Get_Custom_PropShadowProjection()
{
    QualitySettings* native = GetQualitySettingsPtr();
    return native != nullptr ? native->GetCurrent().shadowProjection : 0;
}

// A C# script can cast any integer to an enum, and this binding doesn't check that the value is a
// declared member before it reaches the native setter.
void QualitySettings_Set_Custom_PropShadowProjection(ScriptingEnum<ManagedEnum::ShadowProjection> value)
{
    if (QualitySettings* native = GetQualitySettingsPtr())
        native->SetShadowProjection(value);
}

int QualitySettings_Get_Custom_PropShadowCascades()
{
    QualitySettings* native = GetQualitySettingsPtr();
    return native != nullptr ? native->GetCurrent().shadowCascades : 0;
}

// Only the count is passed on. The split positions are separate properties with their own setters,
// so a script that changes the number of cascades sets the matching split itself if it wants
// another one.
void QualitySettings_Set_Custom_PropShadowCascades(int value)
{
    if (QualitySettings* native = GetQualitySettingsPtr())
        native->SetShadowCascades(value);
}

// Float properties use 0.0f as the fallback, so both branches of the conditional are floating
// point and no integer conversion comes in.
float QualitySettings_Get_Custom_PropShadowDistance()
{
    QualitySettings* native = GetQualitySettingsPtr();
    return native != nullptr ? native->GetCurrent().shadowDistance : 0.0f;
}

// No range is applied here: a negative distance, an infinity or a NaN from script reaches
// SetShadowDistance as it is.
void QualitySettings_Set_Custom_PropShadowDistance(float value)
{
    if (QualitySettings* native = GetQualitySettingsPtr())
        native->SetShadowDistance(value);
}

// One float describes this split, so it is returned by value. The split for four cascades is a
// vector and goes through the pair of pointer functions near the end.
float QualitySettings_Get_Custom_PropShadowCascade2Split()
{
    QualitySettings* native = GetQualitySettingsPtr();
    return native != nullptr ? native->GetCurrent().shadowCascade2Split : 0.0f;
}

void QualitySettings_Set_Custom_PropShadowCascade2Split(float value)
{
    if (QualitySettings* native = GetQualitySettingsPtr())
        native->SetShadowCascade2Split(value);
}

// The script name and the native name differ: masterTextureLimit is the level's textureQuality.
// Search for the native name to find where the value is used.
int QualitySettings_Get_Custom_PropMasterTextureLimit()
{
    QualitySettings* native = GetQualitySettingsPtr();
    return native != nullptr ? native->GetCurrent().textureQuality : 0;
}

// Counterpart of the getter under the native name. The number is neither inverted nor scaled on
// the way, so a limit of 1 arrives at SetTextureQuality as 1.
void QualitySettings_Set_Custom_PropMasterTextureLimit(int value)
{
    if (QualitySettings* native = GetQualitySettingsPtr())
        native->SetTextureQuality(value);
}

// Another pair whose names differ: anisotropicFiltering in script is anisotropicTextures in the
// level. The enum's number passes through unchanged in both directions.
ScriptingEnum<ManagedEnum::AnisotropicFiltering> QualitySettings_Get_Custom_PropAnisotropicFiltering()
{
    QualitySettings* native = GetQualitySettingsPtr();
    return native != nullptr ? native->GetCurrent().anisotropicTextures : 0;
}

void QualitySettings_Set_Custom_PropAnisotropicFiltering(ScriptingEnum<ManagedEnum::AnisotropicFiltering> value)
{
    if (QualitySettings* native = GetQualitySettingsPtr())
        native->SetAnisotropicTextures(value);
}

float QualitySettings_Get_Custom_PropLodBias()
{
    QualitySettings* native = GetQualitySettingsPtr();
    return native != nullptr ? native->GetCurrent().lodBias : 0.0f;
}

void QualitySettings_Set_Custom_PropLodBias(float value)
{
    if (QualitySettings* native = GetQualitySettingsPtr())
        native->SetLODBias(value);
}

int QualitySettings_Get_Custom_PropMaximumLODLevel()
{
    QualitySettings* native = GetQualitySettingsPtr();
    return native != nullptr ? native->GetCurrent().maximumLODLevel : 0;
}

void QualitySettings_Set_Custom_PropMaximumLODLevel(int value)
{
    if (QualitySettings* native = GetQualitySettingsPtr())
        native->SetMaximumLODLevel(value);
}

int QualitySettings_Get_Custom_PropParticleRaycastBudget()
{
    QualitySettings* native = GetQualitySettingsPtr();
    return native != nullptr ? native->GetCurrent().particleRaycastBudget : 0;
}

// Unlike the queued frame limit, whose range is enforced in its binding, a negative budget isn't
// cut off here but goes to the setter.
void QualitySettings_Set_Custom_PropParticleRaycastBudget(int value)
{
    if (QualitySettings* native = GetQualitySettingsPtr())
        native->SetParticleRaycastBudget(value);
}

// For the boolean properties the fallback is false, so missing settings look to a script like a
// feature that is switched off.
bool QualitySettings_Get_Custom_PropSoftVegetation()
{
    QualitySettings* native = GetQualitySettingsPtr();
    return native != nullptr ? native->GetCurrent().softVegetation : false;
}

void QualitySettings_Set_Custom_PropSoftVegetation(bool value)
{
    if (QualitySettings* native = GetQualitySettingsPtr())
        native->SetSoftVegetation(value);
}

bool QualitySettings_Get_Custom_PropRealtimeReflectionProbes()
{
    QualitySettings* native = GetQualitySettingsPtr();
    return native != nullptr ? native->GetCurrent().realtimeReflectionProbes : false;
}

void QualitySettings_Set_Custom_PropRealtimeReflectionProbes(bool value)
{
    if (QualitySettings* native = GetQualitySettingsPtr())
        native->SetRealtimeReflectionProbes(value);
}

bool QualitySettings_Get_Custom_PropBillboardsFaceCameraPosition()
{
    QualitySettings* native = GetQualitySettingsPtr();
    return native != nullptr ? native->GetCurrent().billboardsFaceCameraPosition : false;
}

void QualitySettings_Set_Custom_PropBillboardsFaceCameraPosition(bool value)
{
    if (QualitySettings* native = GetQualitySettingsPtr())
        native->SetBillboardsFaceCameraPosition(value);
}

// This count is read from the quality level, while the queued frame limit comes from the device.
// Their fallbacks therefore have different causes: here it is missing settings, there a missing
// device.
int QualitySettings_Get_Custom_PropVSyncCount()
{
    QualitySettings* native = GetQualitySettingsPtr();
    return native != nullptr ? native->GetCurrent().vSyncCount : 0;
}

void QualitySettings_Set_Custom_PropVSyncCount(int value)
{
    if (QualitySettings* native = GetQualitySettingsPtr())
        native->SetVSyncCount(value);
}

// Gives the number stored in the level. The device isn't asked, so this says what was requested
// and not what is in use.
int QualitySettings_Get_Custom_PropAntiAliasing()
{
    QualitySettings* native = GetQualitySettingsPtr();
    return native != nullptr ? native->GetCurrent().antiAliasing : 0;
}

void QualitySettings_Set_Custom_PropAntiAliasing(int value)
{
    if (QualitySettings* native = GetQualitySettingsPtr())
        native->SetAntiAliasing(value);
}

ScriptingEnum<ManagedEnum::BlendWeights> QualitySettings_Get_Custom_PropBlendWeights()
{
    QualitySettings* native = GetQualitySettingsPtr();
    return native != nullptr ? native->GetCurrent().blendWeights : 0;
}

void QualitySettings_Set_Custom_PropBlendWeights(ScriptingEnum<ManagedEnum::BlendWeights> value)
{
    if (QualitySettings* native = GetQualitySettingsPtr())
        native->SetBlendWeights(value);
}

// Lists the names of the levels, not the current level's data, so the result doesn't depend on
// which level is selected.
ScriptingArrayOf<ScriptingStringPtr> QualitySettings_Get_Custom_PropNames()
{
    // The vector stays empty when there are no settings, which lets both cases share the
    // conversion below instead of returning null separately.
    std::vector<EngineString> names;
    if (QualitySettings* native = GetQualitySettingsPtr())
        names = native->GetLevelNames();
    // For an empty vector data() may be null, so it is the count of 0 that tells the conversion to
    // read nothing. The strings are owned by the local vector and end with this function; the
    // script gets the managed array.
    return StringsToScriptingArray(names.data(), names.size());
}

// The fallback 0 is also a valid index, that of the first level, so it doesn't show whether
// settings exist.
int QualitySettings_CUSTOM_GetQualityLevel()
{
    QualitySettings* native = GetQualitySettingsPtr();
    return native != nullptr ? native->GetCurrentIndex() : 0;
}

// The index goes on as the script gave it, so the handling of an index outside the list of levels
// rests with SetCurrentIndex. The flag is passed on too, leaving the choice about expensive
// changes to the caller.
void QualitySettings_CUSTOM_SetQualityLevel(int index, bool applyExpensiveChanges)
{
    if (QualitySettings* native = GetQualitySettingsPtr())
        native->SetCurrentIndex(index, applyExpensiveChanges);
}

// Setting the level by property applies expensive changes.
// The property reads the same level, typed as the managed enum.
ScriptingEnum<ManagedEnum::QualityLevel> QualitySettings_Get_Custom_PropCurrentLevel()
{
    // Calls the method binding instead of reading the index again, so the property and
    // GetQualityLevel can't drift apart. The int converts to the enum type on return.
    return QualitySettings_CUSTOM_GetQualityLevel();
}

void QualitySettings_Set_Custom_PropCurrentLevel(ScriptingEnum<ManagedEnum::QualityLevel> index)
{
    // A script that wants to avoid the expensive changes has to call SetQualityLevel with false,
    // since an assignment has no room for the flag.
    QualitySettings_CUSTOM_SetQualityLevel(index, true);
}

// The step is relative to the index at the time of the call: from level 2 it asks for 3. At the
// last level it asks for one index past the end, and SetCurrentIndex decides what becomes of that.
void QualitySettings_CUSTOM_IncreaseLevel(bool applyExpensiveChanges)
{
    if (QualitySettings* native = GetQualitySettingsPtr())
        native->SetCurrentIndex(native->GetCurrentIndex() + 1, applyExpensiveChanges);
}

// Mirror of the increase: from level 2 it asks for 1, and from level 0 it asks for -1, which is
// passed to SetCurrentIndex without a test here.
void QualitySettings_CUSTOM_DecreaseLevel(bool applyExpensiveChanges)
{
    if (QualitySettings* native = GetQualitySettingsPtr())
        native->SetCurrentIndex(native->GetCurrentIndex() - 1, applyExpensiveChanges);
}

// The vector comes back through a pointer to the caller's storage. Without settings nothing is
// written, so that storage keeps what it held before the call.
void QualitySettings_CUSTOM_INTERNAL_get_shadowCascade4Split(Vector3f* value)
{
    if (QualitySettings* native = GetQualitySettingsPtr())
        *value = native->GetCurrent().shadowCascade4Split;
}

// The vector is read through the pointer only when settings exist, and it is passed on whole: the
// three components can't be set one at a time from here.
void QualitySettings_CUSTOM_INTERNAL_set_shadowCascade4Split(const Vector3f* value)
{
    if (QualitySettings* native = GetQualitySettingsPtr())
        native->SetShadowCascade4Split(*value);
}

// The desired colour space belongs to the player settings, so it stays the same across quality
// levels and is available without quality settings. When the manager can't be had as
// PlayerSettings, the answer is gamma.
ScriptingEnum<ManagedEnum::ColorSpace> QualitySettings_Get_Custom_PropDesiredColorSpace()
{
    PlayerSettings* settings = ObjectCast<PlayerSettings>(GetManagerPtrFromContext(kPlayerSettingsIndex));
    return settings != nullptr ? settings->GetDesiredColorSpace() : kGammaColorSpace;
}

// The space in use, which may differ from the desired one. Every value other than linear is
// reported as gamma, so a script sees just these two.
ScriptingEnum<ManagedEnum::ColorSpace> QualitySettings_Get_Custom_PropActiveColorSpace()
{
    return GetActiveColorSpace() == kLinearColorSpace ? kLinearColorSpace : kGammaColorSpace;
}

// Ties the managed method names to the functions above. A name has to match the managed
// declaration exactly, and each function's signature has to match it as well, because a mismatch
// isn't visible in this file.
void RegisterInternalCalls_OrvixEngineQualitySettings()
{
    // The table is static, so it is built on the first call and stays valid after the function
    // returns. The two colour space rows bind a getter alone, which makes them read-only for
    // scripts.
    static const InternalCallEntry kEntries[] = {
        BindInternalCall("OrvixEngine.QualitySettings::get_names", &QualitySettings_Get_Custom_PropNames),
        BindInternalCall("OrvixEngine.QualitySettings::GetQualityLevel", &QualitySettings_CUSTOM_GetQualityLevel),
        BindInternalCall("OrvixEngine.QualitySettings::SetQualityLevel", &QualitySettings_CUSTOM_SetQualityLevel),
        ORVIX_BIND_PROPERTY("OrvixEngine.QualitySettings", "currentLevel", QualitySettings_Get_Custom_PropCurrentLevel,
                            QualitySettings_Set_Custom_PropCurrentLevel),
        BindInternalCall("OrvixEngine.QualitySettings::IncreaseLevel", &QualitySettings_CUSTOM_IncreaseLevel),
        BindInternalCall("OrvixEngine.QualitySettings::DecreaseLevel", &QualitySettings_CUSTOM_DecreaseLevel),
        ORVIX_BIND_PROPERTY("OrvixEngine.QualitySettings", "pixelLightCount",
                            QualitySettings_Get_Custom_PropPixelLightCount,
                            QualitySettings_Set_Custom_PropPixelLightCount),
        ORVIX_BIND_PROPERTY("OrvixEngine.QualitySettings", "shadowProjection",
                            QualitySettings_Get_Custom_PropShadowProjection,
                            QualitySettings_Set_Custom_PropShadowProjection),
        ORVIX_BIND_PROPERTY("OrvixEngine.QualitySettings", "shadowCascades",
                            QualitySettings_Get_Custom_PropShadowCascades,
                            QualitySettings_Set_Custom_PropShadowCascades),
        ORVIX_BIND_PROPERTY("OrvixEngine.QualitySettings", "shadowDistance",
                            QualitySettings_Get_Custom_PropShadowDistance,
                            QualitySettings_Set_Custom_PropShadowDistance),
        ORVIX_BIND_PROPERTY("OrvixEngine.QualitySettings", "shadowCascade2Split",
                            QualitySettings_Get_Custom_PropShadowCascade2Split,
                            QualitySettings_Set_Custom_PropShadowCascade2Split),
        BindInternalCall("OrvixEngine.QualitySettings::INTERNAL_get_shadowCascade4Split",
                         &QualitySettings_CUSTOM_INTERNAL_get_shadowCascade4Split),
        BindInternalCall("OrvixEngine.QualitySettings::INTERNAL_set_shadowCascade4Split",
                         &QualitySettings_CUSTOM_INTERNAL_set_shadowCascade4Split),
        ORVIX_BIND_PROPERTY("OrvixEngine.QualitySettings", "masterTextureLimit",
                            QualitySettings_Get_Custom_PropMasterTextureLimit,
                            QualitySettings_Set_Custom_PropMasterTextureLimit),
        ORVIX_BIND_PROPERTY("OrvixEngine.QualitySettings", "anisotropicFiltering",
                            QualitySettings_Get_Custom_PropAnisotropicFiltering,
                            QualitySettings_Set_Custom_PropAnisotropicFiltering),
        ORVIX_BIND_PROPERTY("OrvixEngine.QualitySettings", "lodBias", QualitySettings_Get_Custom_PropLodBias,
                            QualitySettings_Set_Custom_PropLodBias),
        ORVIX_BIND_PROPERTY("OrvixEngine.QualitySettings", "maximumLODLevel",
                            QualitySettings_Get_Custom_PropMaximumLODLevel,
                            QualitySettings_Set_Custom_PropMaximumLODLevel),
        ORVIX_BIND_PROPERTY("OrvixEngine.QualitySettings", "particleRaycastBudget",
                            QualitySettings_Get_Custom_PropParticleRaycastBudget,
                            QualitySettings_Set_Custom_PropParticleRaycastBudget),
        ORVIX_BIND_PROPERTY("OrvixEngine.QualitySettings", "softVegetation",
                            QualitySettings_Get_Custom_PropSoftVegetation,
                            QualitySettings_Set_Custom_PropSoftVegetation),
        ORVIX_BIND_PROPERTY("OrvixEngine.QualitySettings", "realtimeReflectionProbes",
                            QualitySettings_Get_Custom_PropRealtimeReflectionProbes,
                            QualitySettings_Set_Custom_PropRealtimeReflectionProbes),
        ORVIX_BIND_PROPERTY("OrvixEngine.QualitySettings", "billboardsFaceCameraPosition",
                            QualitySettings_Get_Custom_PropBillboardsFaceCameraPosition,
                            QualitySettings_Set_Custom_PropBillboardsFaceCameraPosition),
        ORVIX_BIND_PROPERTY("OrvixEngine.QualitySettings", "vSyncCount", QualitySettings_Get_Custom_PropVSyncCount,
                            QualitySettings_Set_Custom_PropVSyncCount),
        ORVIX_BIND_PROPERTY("OrvixEngine.QualitySettings", "antiAliasing", QualitySettings_Get_Custom_PropAntiAliasing,
                            QualitySettings_Set_Custom_PropAntiAliasing),
        BindInternalCall("OrvixEngine.QualitySettings::get_desiredColorSpace",
                         &QualitySettings_Get_Custom_PropDesiredColorSpace),
        BindInternalCall("OrvixEngine.QualitySettings::get_activeColorSpace",
                         &QualitySettings_Get_Custom_PropActiveColorSpace),
        ORVIX_BIND_PROPERTY("OrvixEngine.QualitySettings", "maxQueuedFrames",
                            QualitySettings_Get_Custom_PropMaxQueuedFrames,
                            QualitySettings_Set_Custom_PropMaxQueuedFrames),
        ORVIX_BIND_PROPERTY("OrvixEngine.QualitySettings", "blendWeights", QualitySettings_Get_Custom_PropBlendWeights,
                            QualitySettings_Set_Custom_PropBlendWeights),
    };
    // The count is worked out from the array's size, so rows can be added or removed without
    // changing a number.
    RegisterInternalCalls(kEntries, sizeof(kEntries) / sizeof(kEntries[0]));
}
