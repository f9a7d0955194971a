// Internal calls of OrvixEngine.Time: the time manager's clocks, narrowed to
// float at the moment of the call.

#include "Runtime/ScriptBindings/BindingVocabulary.h"
#include "Runtime/Scene/Managers/TimeManager.h"

// Gives scripts their view of engine time by forwarding small free functions to the object that
// GetTimeManager() returns. No value is kept here: each getter asks the manager again on the call,
// and each setter hands its argument straight on, so a later read shows whatever the manager made
// of it. The functions become reachable from scripts through the table at the end, which ties a
// managed name to a function address. That registration has to run before a script uses the
// properties.
float Time_Get_Custom_PropTime()
{
    return static_cast<float>(GetTimeManager().GetCurTime());
}

float Time_Get_Custom_PropTimeSinceLevelLoad()
{
    // Narrowing costs precision as the clock grows: around 100000 seconds neighbouring floats lie
    // 1/128 second apart, so two close readings can come out equal.
    return static_cast<float>(GetTimeManager().GetTimeSinceLevelLoad());
}

float Time_Get_Custom_PropDeltaTime()
{
    return GetTimeManager().GetDeltaTime();
}

float Time_Get_Custom_PropFixedTime()
{
    return static_cast<float>(GetTimeManager().GetFixedTime());
}

float Time_Get_Custom_PropUnscaledTime()
{
    return static_cast<float>(GetTimeManager().GetUnscaledTime());
}

float Time_Get_Custom_PropUnscaledDeltaTime()
{
    return static_cast<float>(GetTimeManager().GetUnscaledDeltaTime());
}

float Time_Get_Custom_PropFixedDeltaTime()
{
    return GetTimeManager().GetFixedDeltaTime();
}

void Time_Set_Custom_PropFixedDeltaTime(float value)
{
    // The value is passed on unclamped, zero and negatives included. Limits on the step, if
    // wanted, belong in the manager and not in this layer.
    GetTimeManager().SetFixedDeltaTime(value);
}

float Time_Get_Custom_PropMaximumDeltaTime()
{
    return GetTimeManager().GetMaximumDeltaTime();
}

void Time_Set_Custom_PropMaximumDeltaTime(float value)
{
    GetTimeManager().SetMaximumDeltaTime(value);
}

float Time_Get_Custom_PropSmoothDeltaTime()
{
    return GetTimeManager().GetSmoothDeltaTime();
}

float Time_Get_Custom_PropTimeScale()
{
    return GetTimeManager().GetTimeScale();
}

void Time_Set_Custom_PropTimeScale(float value)
{
    GetTimeManager().SetTimeScale(value);
}

int Time_Get_Custom_PropFrameCount()
{
    return GetTimeManager().GetFrameCount();
}

int Time_Get_Custom_PropRenderedFrameCount()
{
    return GetTimeManager().GetRenderedFrameCount();
}

float Time_Get_Custom_PropRealtimeSinceStartup()
{
    // The same float step applies here, so short intervals measured late in a long session get
    // coarser.
    return static_cast<float>(GetTimeManager().GetRealtimeSinceStartup());
}

int Time_Get_Custom_PropCaptureFramerate()
{
    return GetTimeManager().GetCaptureFramerate();
}

void Time_Set_Custom_PropCaptureFramerate(int value)
{
    GetTimeManager().SetCaptureFramerate(value);
}

void RegisterInternalCalls_OrvixEngineTime()
{
    // The table is static, so it is built on the first call and its address stays valid after the
    // function returns. A new property needs a function above and an entry here.
    static const InternalCallEntry kEntries[] = {
        BindInternalCall("OrvixEngine.Time::get_time", &Time_Get_Custom_PropTime),
        BindInternalCall("OrvixEngine.Time::get_timeSinceLevelLoad", &Time_Get_Custom_PropTimeSinceLevelLoad),
        BindInternalCall("OrvixEngine.Time::get_deltaTime", &Time_Get_Custom_PropDeltaTime),
        BindInternalCall("OrvixEngine.Time::get_fixedTime", &Time_Get_Custom_PropFixedTime),
        BindInternalCall("OrvixEngine.Time::get_unscaledTime", &Time_Get_Custom_PropUnscaledTime),
        BindInternalCall("OrvixEngine.Time::get_unscaledDeltaTime", &Time_Get_Custom_PropUnscaledDeltaTime),
        BindInternalCall("OrvixEngine.Time::get_fixedDeltaTime", &Time_Get_Custom_PropFixedDeltaTime),
        BindInternalCall("OrvixEngine.Time::set_fixedDeltaTime", &Time_Set_Custom_PropFixedDeltaTime),
        BindInternalCall("OrvixEngine.Time::get_maximumDeltaTime", &Time_Get_Custom_PropMaximumDeltaTime),
        BindInternalCall("OrvixEngine.Time::set_maximumDeltaTime", &Time_Set_Custom_PropMaximumDeltaTime),
        BindInternalCall("OrvixEngine.Time::get_smoothDeltaTime", &Time_Get_Custom_PropSmoothDeltaTime),
        BindInternalCall("OrvixEngine.Time::get_timeScale", &Time_Get_Custom_PropTimeScale),
        BindInternalCall("OrvixEngine.Time::set_timeScale", &Time_Set_Custom_PropTimeScale),
        BindInternalCall("OrvixEngine.Time::get_frameCount", &Time_Get_Custom_PropFrameCount),
        BindInternalCall("OrvixEngine.Time::get_renderedFrameCount", &Time_Get_Custom_PropRenderedFrameCount),
        BindInternalCall("OrvixEngine.Time::get_realtimeSinceStartup", &Time_Get_Custom_PropRealtimeSinceStartup),
        BindInternalCall("OrvixEngine.Time::get_captureFramerate", &Time_Get_Custom_PropCaptureFramerate),
        BindInternalCall("OrvixEngine.Time::set_captureFramerate", &Time_Set_Custom_PropCaptureFramerate),
    };
    // The count is taken from the array itself, 18 at present, so adding an entry needs no other
    // change. This works only while kEntries is an array and not a pointer.
    RegisterInternalCalls(kEntries, sizeof(kEntries) / sizeof(kEntries[0]));
}
