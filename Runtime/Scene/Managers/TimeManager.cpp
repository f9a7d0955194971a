#include "Runtime/Scene/Managers/TimeManager.h"

#include <cmath>
#include <cstdlib>

#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Managers/ManagerContext.h"
#include "Runtime/Core/Objects/ClassRegistration.h"
#include "Runtime/Core/Utilities/Environment/PlatformServices.h"

namespace
{
const float kDefaultFixedStep = 0.02f;
const float kDefaultMaximumDeltaTime = 0.33333334f; // 0x3EAAAAAB
const float kMinimumFixedStep = 0.0001f;
const float kMaximumFixedStep = 10.0f;
// The single-precision 1e-5 widened to double: frames shorter than this still
// advance time by 1e-5 scaled, so deltaTime never reaches 0 at scale 1.
const double kMinimumFrameInterval = 9.999999747378752e-6;

float s_FixedFrameStep = 0.0f;
double s_FrameClock = 0.0; // advanced by the fixed frame step, once per frame

float ClampFixedStep(float step)
{
    // NaN takes the smallest step: a step that is no number would never let the fixed loop end.
    if (!(step >= kMinimumFixedStep))
        return kMinimumFixedStep;
    if (step > kMaximumFixedStep)
        return kMaximumFixedStep;
    return step;
}

bool IsTimeScaleInRange(float scale)
{
    return scale >= 0.0f && scale <= 100.0f; // false for NaN
}

void ReportTimeScaleOutOfRange()
{
    ReportMessageAtLine("Time.timeScale is out of range. Needs to be between 0 and 100.", kLogModeError, 383);
}

Object* TimeManagerFactory(MemLabelIdentifier label, ObjectCreationMode)
{
    return NewObjectWithLabel<TimeManager>(label);
}
}

float CalcInvDeltaTime(float x)
{
    return x > 1e-5f ? 1.0f / x : 1.0f;
}

ORVIX_DEFINE_HOOK_SLOT(TimeManagerClock, TimeManagerClockFunction)

double GetTimeManagerClockNow()
{
    if (s_FixedFrameStep > 0.0f)
        return s_FrameClock;
    const TimeManagerClockFunction clock = GetTimeManagerClockHook().Get();
    return clock != nullptr ? clock() : GetTimeSinceStartup();
}

bool SetFixedFrameStep(float seconds)
{
    if (!std::isfinite(seconds) || seconds < 0.0f || seconds > kMaximumFixedStep)
    {
        ErrorString("The fixed frame step must be a number of seconds from 0 to 10.");
        return false;
    }
    s_FixedFrameStep = seconds;
    return true;
}

float GetFixedFrameStep()
{
    return s_FixedFrameStep;
}

TimeManager::TimeManager(MemLabelIdentifier label)
    : GlobalGameManager(label)
    , m_FixedTime()
    , m_DynamicTime()
    , m_ActiveTime()
    , m_SkipNextUpdate(false)
    , m_FirstFrame(false)
    , m_FirstFixedStep(false)
    , m_FrameCount(0)
    , m_RenderedFrameCount(0)
    , m_CaptureFramerate(0)
    , m_ZeroTime(0.0)
    , m_StartupTime(0.0)
    , m_LevelLoadTimeOffset(0.0)
    , m_RealtimeSinceStartup(0.0)
    , m_UnscaledDeltaTime(0.0)
    , m_InFixedTimeStep(false)
    , m_TimeScale(1.0f)
    , m_MaximumDeltaTime(kDefaultMaximumDeltaTime)
    , m_VSyncFrameRate(-1)
{
    m_FixedTime.deltaTime = kDefaultFixedStep;
    ResetTime(IsPlayModeActive());
}

void TimeManager::OnCreatedOrLoaded(AwakeFromLoadMode mode)
{
    // Loading wakes objects without their consistency check: stored values
    // are brought into range here, before the clocks use them.
    if ((mode & kAwakeLoadedFromFile) != 0)
        CheckConsistency();
    m_FixedTime.invDeltaTime = CalcInvDeltaTime(m_FixedTime.deltaTime);
    m_FixedTime.smoothDeltaTime = m_FixedTime.deltaTime;
}

void TimeManager::CheckConsistency()
{
    m_FixedTime.deltaTime = ClampFixedStep(m_FixedTime.deltaTime);
    // Written so that a maximum that is no number takes the fixed step too:
    // it would bound no frame.
    if (!(m_MaximumDeltaTime >= m_FixedTime.deltaTime))
        m_MaximumDeltaTime = m_FixedTime.deltaTime;
    // A stored scale the setter would refuse falls back to the default. A
    // scale that is no number would make game time NaN, which fixed time
    // never catches up with.
    if (!IsTimeScaleInRange(m_TimeScale))
    {
        ReportTimeScaleOutOfRange();
        m_TimeScale = 1.0f;
    }
}

void TimeManager::ResetTime(bool isPlaying)
{
    m_DynamicTime = TimeHolder();
    if (isPlaying)
    {
        m_DynamicTime.deltaTime = kDefaultFixedStep;
        m_DynamicTime.invDeltaTime = 50.0f;
    }
    m_FixedTime.curTime = 0.0;
    m_FixedTime.lastTime = 0.0;
    m_FixedTime.invDeltaTime = CalcInvDeltaTime(m_FixedTime.deltaTime);
    m_ActiveTime = m_DynamicTime;

    m_SkipNextUpdate = true;
    m_FirstFrame = true;
    m_FirstFixedStep = true;
    m_FrameCount = 0;
    m_RenderedFrameCount = 0;
    m_CaptureFramerate = 0;
    m_LevelLoadTimeOffset = 0.0;
    m_RealtimeSinceStartup = 0.0;
    m_UnscaledDeltaTime = 0.0;

    double now = GetTimeManagerClockNow();
    m_ZeroTime = now;
    m_StartupTime = now;
}

void TimeManager::Update()
{
    // Counters wrap instead of overflowing (after 400 days at 60 frames a second).
    m_FrameCount = static_cast<int>(static_cast<unsigned>(m_FrameCount) + 1u);
    m_RenderedFrameCount = static_cast<int>(static_cast<unsigned>(m_RenderedFrameCount) + 1u);

    const float fixedFrameStep = s_FixedFrameStep;
    if (fixedFrameStep > 0.0f)
        s_FrameClock += fixedFrameStep;
    const double now = GetTimeManagerClockNow();
    const double realtime = now - m_StartupTime;
    m_UnscaledDeltaTime = realtime - m_RealtimeSinceStartup;
    m_RealtimeSinceStartup = realtime;

    // Game time advances from c to t. The branches keep the precision of each
    // term as chosen: scaled increments are single-precision products added
    // to the double clock, except at scale 1, where the clock follows the host
    // exactly and never drifts.
    const double c = m_DynamicTime.curTime;
    const float s = m_TimeScale;
    double t;
    if (m_CaptureFramerate >= 1)
    {
        t = c + (1.0f / static_cast<float>(m_CaptureFramerate)) * s;
    }
    else if (fixedFrameStep > 0.0f)
    {
        t = c + fixedFrameStep * s;
    }
    else if (m_SkipNextUpdate)
    {
        m_SkipNextUpdate = false;
        return;
    }
    else if (m_FirstFrame)
    {
        t = c + kDefaultFixedStep * s;
    }
    else
    {
        const double elapsed = (now - m_ZeroTime) - c;
        if (elapsed > m_MaximumDeltaTime)
            t = c + m_MaximumDeltaTime * s;
        else if (elapsed < kMinimumFrameInterval)
            t = c + 1e-5f * s;
        else if (std::fabs(s - 1.0f) <= 1e-6f)
            t = now - m_ZeroTime;
        else
            t = c + s * static_cast<float>(elapsed);
    }

    m_DynamicTime.lastTime = c;
    m_DynamicTime.curTime = t;
    const float d = static_cast<float>(t - c);
    m_DynamicTime.deltaTime = d;
    m_DynamicTime.invDeltaTime = CalcInvDeltaTime(d);

    // Exponential smoothing with factor 0.2 whose weight starts at 0, so the
    // first frame after a restart takes its delta unsmoothed.
    const float w = m_DynamicTime.smoothingWeight * 0.8f + 0.2f;
    const float a = 0.2f / w;
    m_DynamicTime.smoothDeltaTime = (1.0f - a) * m_DynamicTime.smoothDeltaTime + a * d;
    m_DynamicTime.smoothingWeight = w;

    m_ActiveTime = m_DynamicTime;
    m_ZeroTime = now - t;

    if (m_FirstFrame)
    {
        m_FirstFrame = false;
        m_DynamicTime.smoothingWeight = 0.0f;
    }
}

bool TimeManager::StepFixedTime()
{
    const double f = m_FixedTime.curTime;
    const float step = m_FixedTime.deltaTime;
    if (f + step > m_DynamicTime.curTime)
    {
        if (!m_FirstFixedStep)
        {
            m_ActiveTime = m_DynamicTime;
            m_InFixedTimeStep = false;
            return false;
        }
        m_FixedTime.lastTime = f;
    }
    else
    {
        m_FixedTime.lastTime = f;
        if (!m_FirstFixedStep)
            m_FixedTime.curTime = f + step;
    }
    m_ActiveTime = m_FixedTime;
    m_InFixedTimeStep = true;
    m_FirstFixedStep = false;
    return true;
}

void TimeManager::DidLoadLevel()
{
    m_LevelLoadTimeOffset = -m_DynamicTime.curTime;
    m_SkipNextUpdate = true;
    m_FirstFrame = true;
}

void TimeManager::SetFixedDeltaTime(float step)
{
    step = ClampFixedStep(step);
    m_FixedTime.deltaTime = step;
    m_FixedTime.smoothDeltaTime = step;
    m_FixedTime.invDeltaTime = CalcInvDeltaTime(step);
    if (m_MaximumDeltaTime < step)
        m_MaximumDeltaTime = step;
}

void TimeManager::SetMaximumDeltaTime(float maximum)
{
    m_MaximumDeltaTime = maximum > m_FixedTime.deltaTime ? maximum : m_FixedTime.deltaTime;
}

void TimeManager::SetTimeScale(float scale)
{
    if (IsTimeScaleInRange(scale))
        m_TimeScale = scale;
    else
        ReportTimeScaleOutOfRange();
}

double TimeManager::GetRealtimeSinceStartup() const
{
    return GetTimeManagerClockNow() - m_StartupTime;
}

TimeManager* GetTimeManagerPtr()
{
    return ObjectCast<TimeManager>(GetManagerFromContext(kTimeManagerIndex));
}

TimeManager& GetTimeManager()
{
    TimeManager* manager = GetTimeManagerPtr();
    if (manager == nullptr)
    {
        FatalErrorString("The time manager is not loaded.");
        abort();
    }
    return *manager;
}

void RegisterClass_TimeManager()
{
    if (Object::GetClassRecord(ClassID_GlobalGameManager) == nullptr)
        RegisterClassByID(ClassID_GlobalGameManager);
    Object::RegisterClass(ClassID_TimeManager, ClassID_GlobalGameManager, "TimeManager", sizeof(TimeManager),
                          TimeManagerFactory, false, false);
}
