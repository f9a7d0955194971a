// Internal calls of OrvixEngine.Time: the time manager's clocks, narrowed to
// float at the moment of the call.

#include "Runtime/Mono/InternalCalls.h"
#include "Runtime/Scene/TimeManager.h"

float Time_Get_Custom_PropTime()
{
    return static_cast<float>(GetTimeManager().GetCurTime());
}

float Time_Get_Custom_PropTimeSinceLevelLoad()
{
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
    static const InternalCallEntry kEntries[] = {
        {"OrvixEngine.Time::get_time", reinterpret_cast<const void*>(&Time_Get_Custom_PropTime)},
        {"OrvixEngine.Time::get_timeSinceLevelLoad", reinterpret_cast<const void*>(&Time_Get_Custom_PropTimeSinceLevelLoad)},
        {"OrvixEngine.Time::get_deltaTime", reinterpret_cast<const void*>(&Time_Get_Custom_PropDeltaTime)},
        {"OrvixEngine.Time::get_fixedTime", reinterpret_cast<const void*>(&Time_Get_Custom_PropFixedTime)},
        {"OrvixEngine.Time::get_unscaledTime", reinterpret_cast<const void*>(&Time_Get_Custom_PropUnscaledTime)},
        {"OrvixEngine.Time::get_unscaledDeltaTime", reinterpret_cast<const void*>(&Time_Get_Custom_PropUnscaledDeltaTime)},
        {"OrvixEngine.Time::get_fixedDeltaTime", reinterpret_cast<const void*>(&Time_Get_Custom_PropFixedDeltaTime)},
        {"OrvixEngine.Time::set_fixedDeltaTime", reinterpret_cast<const void*>(&Time_Set_Custom_PropFixedDeltaTime)},
        {"OrvixEngine.Time::get_maximumDeltaTime", reinterpret_cast<const void*>(&Time_Get_Custom_PropMaximumDeltaTime)},
        {"OrvixEngine.Time::set_maximumDeltaTime", reinterpret_cast<const void*>(&Time_Set_Custom_PropMaximumDeltaTime)},
        {"OrvixEngine.Time::get_smoothDeltaTime", reinterpret_cast<const void*>(&Time_Get_Custom_PropSmoothDeltaTime)},
        {"OrvixEngine.Time::get_timeScale", reinterpret_cast<const void*>(&Time_Get_Custom_PropTimeScale)},
        {"OrvixEngine.Time::set_timeScale", reinterpret_cast<const void*>(&Time_Set_Custom_PropTimeScale)},
        {"OrvixEngine.Time::get_frameCount", reinterpret_cast<const void*>(&Time_Get_Custom_PropFrameCount)},
        {"OrvixEngine.Time::get_renderedFrameCount", reinterpret_cast<const void*>(&Time_Get_Custom_PropRenderedFrameCount)},
        {"OrvixEngine.Time::get_realtimeSinceStartup",
         reinterpret_cast<const void*>(&Time_Get_Custom_PropRealtimeSinceStartup)},
        {"OrvixEngine.Time::get_captureFramerate", reinterpret_cast<const void*>(&Time_Get_Custom_PropCaptureFramerate)},
        {"OrvixEngine.Time::set_captureFramerate", reinterpret_cast<const void*>(&Time_Set_Custom_PropCaptureFramerate)},
    };
    RegisterInternalCalls(kEntries, sizeof(kEntries) / sizeof(kEntries[0]));
}
