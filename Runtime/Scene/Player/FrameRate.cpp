/*
 * Holds the target frame rate and derives from it, or from the screen's refresh rate, the player's
 * frame rate limit and the display link's tick interval.
 */
#include "Runtime/Scene/Player/FrameRate.h"

#include "Runtime/Core/Services/ScreenServices.h"

namespace
{
int s_TargetFrameRate = -1;
const float kNoFrameRateLimit = 1000.0f;
}

int GetTargetFrameRate()
{
    return s_TargetFrameRate;
}

void SetTargetFrameRate(int target)
{
    s_TargetFrameRate = target;
    GetScreenServices().SetDisplayLinkFrameRate(target);
}

float ComputeFrameRateLimit(int vSyncCount)
{
    float rate;
    if (vSyncCount < 1)
    {
        rate = static_cast<float>(s_TargetFrameRate);
    }
    else
    {
        int refresh = GetScreenServices().GetRefreshRate();
        if (refresh <= 0)
            refresh = 60;
        rate = static_cast<float>(refresh) / static_cast<float>(vSyncCount);
    }
    // Without vsync the default target of -1 ends here and gives 1000; a 60 Hz screen with a
    // vSyncCount of 2 gives 30.
    if (rate <= 0.0f)
        return kNoFrameRateLimit;
    return rate < kNoFrameRateLimit ? rate : kNoFrameRateLimit;
}

int GetDisplayLinkIntervalAtCreation(int target)
{
    if (target <= 0)
        target = 30;
    else if (target > 60)
        target = 60;
    return GetDisplayLinkInterval(target);
}

int GetDisplayLinkInterval(int target)
{
    if (target < 1)
        return 1;
    // Integer division: a target of 25 gives 2, and 120 gives 0, which is raised to 1.
    const int interval = 60 / target;
    return interval < 1 ? 1 : interval;
}
