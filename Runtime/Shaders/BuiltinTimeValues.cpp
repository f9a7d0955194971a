/*
 * Computes the time and colour-space vectors that shaders read and stores them in the device's
 * built-in parameter table. SetBuiltinTimeValues gathers the inputs from the time manager, the
 * device and the active colour space, then hands them to WriteBuiltinTimeValues, which depends on
 * its arguments alone. Each vector is found by name on every call.
 */
#include "Runtime/Shaders/BuiltinTimeValues.h"

#include <cmath>
#include "Runtime/Core/Managers/ColorSpace.h"
#include "Runtime/GfxDevice/Device/GfxDevice.h"
#include "Runtime/GfxDevice/Device/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/Shaders/BuiltinShaderParams.h"
#include "Runtime/Scene/Managers/TimeManager.h"

namespace
{
const float kPi = 3.14159274f;

// The lower limit also keeps the reciprocals finite: a delta of 0 becomes 0.005 with reciprocal
// 200, and a delta of 1 becomes 0.2 with reciprocal 5.
float LimitDeltaTime(float dt)
{
    if (dt < 0.005f)
        return 0.005f;
    return dt > 0.2f ? 0.2f : dt;
}

void SetNamedVector(BuiltinShaderParamValues& values, const char* name, const Vector4f& v)
{
    int index = -1;
    // A name the lookup does not know is skipped, leaving the table as it was.
    if (LookupBuiltinVector(name, index))
        values.SetVector(index, v);
}
}

void WriteBuiltinTimeValues(BuiltinShaderParamValues& values, float t, float deltaTime, float smoothDeltaTime,
                            int colorSpace)
{
    const float dt = LimitDeltaTime(deltaTime);
    const float sdt = LimitDeltaTime(smoothDeltaTime);
    // A time of 20 gives 1, 20, 40 and 60.
    SetNamedVector(values, "_Time", Vector4f(t * 0.05f, t, 2.0f * t, 3.0f * t));
    SetNamedVector(values, "_SinTime", Vector4f(sinf(t / 8.0f), sinf(t / 4.0f), sinf(t / 2.0f), sinf(t)));
    SetNamedVector(values, "_CosTime", Vector4f(cosf(t / 8.0f), cosf(t / 4.0f), cosf(t / 2.0f), cosf(t)));
    // Each multiple wraps at pi by itself: a time of 2 gives about 2, 0.858, 2.858 and 1.717.
    SetNamedVector(values, "_PiTime",
                   Vector4f(fmodf(t, kPi), fmodf(2.0f * t, kPi), fmodf(3.0f * t, kPi), fmodf(4.0f * t, kPi)));
    SetNamedVector(values, "orvix_DeltaTime", Vector4f(dt, 1.0f / dt, sdt, 1.0f / sdt));

    // Any value other than linear selects the gamma constants wherever this flag is used.
    const bool linear = colorSpace == kLinearColorSpace;
    const float dielectricSpecular = linear ? 0.04000205f : 0.22092226f;
    SetNamedVector(values, "orvix_ColorSpaceGrey",
                   linear ? Vector4f(0.21404114f, 0.21404114f, 0.21404114f, 0.5f) : Vector4f(0.5f, 0.5f, 0.5f, 0.5f));
    SetNamedVector(values, "orvix_ColorSpaceDouble",
                   linear ? Vector4f(4.59479380f, 4.59479380f, 4.59479380f, 2.0f) : Vector4f(2.0f, 2.0f, 2.0f, 2.0f));
    SetNamedVector(values, "orvix_ColorSpaceDielectricSpec",
                   Vector4f(dielectricSpecular, dielectricSpecular, dielectricSpecular, 1.0f - dielectricSpecular));
    SetNamedVector(values, "orvix_ColorSpaceLuminance",
                   linear ? Vector4f(0.03968192f, 0.45802179f, 0.00609654f, 1.0f) : Vector4f(0.22f, 0.707f, 0.071f, 0.0f));
    // Every colour space but gamma takes the linear constants here.
    SetNamedVector(values, "orvix_LightGammaCorrectionConsts",
                   colorSpace == kGammaColorSpace ? Vector4f(0.57937318f, 0.02177416f, 97.00586700f, 0.60024792f)
                                                  : Vector4f(0.78539819f, 0.15915494f, 8.0f, 0.79788452f));
}

void SetBuiltinTimeValues(float time)
{
    if (!IsGfxDevicePresent())
        return;
    const TimeManager* timeManager = GetTimeManagerPtr();
    float t = time;
    // Only a negative time asks for the level time; 0 is a valid explicit time and is kept.
    if (t < 0.0f)
        t = timeManager != nullptr ? static_cast<float>(timeManager->GetTimeSinceLevelLoad()) : 0.0f;
    // Without a time manager both deltas are 0, which the limits then raise to 0.005.
    const float dt = timeManager != nullptr ? timeManager->GetDeltaTime() : 0.0f;
    const float sdt = timeManager != nullptr ? timeManager->GetSmoothDeltaTime() : 0.0f;
    WriteBuiltinTimeValues(GetGfxDevice().GetBuiltinParamValues(), t, dt, sdt, GetActiveColorSpace());
}
