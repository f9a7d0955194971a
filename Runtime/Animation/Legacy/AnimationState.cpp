/*
 * Advances one clip's playback time, folds it into the clip range, fires the events it crosses and
 * runs weight fades. m_Time is the running, unwrapped time and m_WrappedTime its folded position.
 * UpdateAnimationState drives a frame: AdvanceWrapped moves the position through FireEvents, then
 * the end-of-clip check and UpdateFading may stop the state. Event handlers can call back into the
 * state or destroy its clip during the update, so the cursor bits in m_Flags tell the update
 * whether its own result still holds. Init has to supply the clip and its range before playback.
 */
#include "Runtime/Animation/Legacy/AnimationState.h"

#include <cmath>
#include <cstdlib>
#include <limits>

#include "Runtime/Animation/Clips/AnimationClip.h"
#include "Runtime/Animation/Legacy/Animation.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Utilities/Strings/Word.h"
#include "Runtime/Scene/Managers/TimeManager.h"
#include "Runtime/Scene/Transform/Transform.h"

namespace
{
// Stop time of the modes that do not end by themselves; it is negated for backward playback.
const float kUnboundedStopTime = std::numeric_limits<float>::infinity();
// Finishes a fade within one ordinary frame: at a step of 0.01 it covers 1000 times the distance
// left.
const float kInstantFadeRate = 100000.0f;
const float kShortestFade = 0.001f;


// Zero has a sign of its own, so going to or from speed 0 counts as a change of direction in
// SetSpeed and FireEvents.
int Sign(float value) { return value > 0.0f ? 1 : (value < 0.0f ? -1 : 0); }
}

AnimationState::AnimationState()
    : m_ScriptHandle(0), m_Curves(nullptr), m_Weight(0.0f), m_WrappedTime(0.0f), m_Time(0.0), m_LastGlobalTime(0.0), m_Layer(0),
      m_Speed(1.0f), m_EffectiveSpeed(1.0f), m_StopTime(kUnboundedStopTime), m_FadeOutLength(0.0f), m_FadeTarget(0.0f),
      m_Flags(0), m_EventIndex(-1), m_DirtyMask(0), m_WrapMode(kWrapDefault), m_BlendMode(kBlendMix),
      m_FadeSpeed(0.0f), m_StoppedWrappedTime(0.0f), m_SavedWeight(0.0f), m_RangeStart(0.0f), m_RangeStop(0.0f),
      m_Clip(nullptr), m_ClipUser(this)
{
}

AnimationState::~AnimationState()
{
    const AnimationStateScriptRelease release = GetAnimationStateScriptReleaseHook().Get();
    if (m_ScriptHandle != 0 && release != nullptr)
        release(m_ScriptHandle);
    m_MixingTransforms.clear();
    ReleaseCurves();
    // Leaves the clip's user list, through which OnAnimationClipChanged would otherwise still
    // reach this dead state.
    m_ClipUser.Unlink();
}

void AnimationState::Init(const char* name, AnimationClip* clip, double globalTime, int wrapMode, bool isClone)
{
    m_Clip = clip;
    m_Flags = isClone ? (m_Flags | kIsClone) : (m_Flags & ~kIsClone);
    if (clip != nullptr)
    {
        const std::pair<float, float> range = clip->GetRange();
        m_RangeStart = range.first;
        m_RangeStop = range.second;
        // Being in the clip's user list is what brings later range and event changes, and the
        // clip's destruction, to OnClipChanged.
        clip->GetUserList().PushBack(m_ClipUser);
        m_Name = name != nullptr ? name : "";
        m_Flags = clip->HasEvents() ? (m_Flags | kHasEvents) : (m_Flags & ~kHasEvents);
    }
    m_BlendMode = kBlendMix;
    m_Weight = 0.0f;
    m_WrappedTime = 0.0f;
    m_FadeOutLength = 0.0f;
    m_EventIndex = -1;
    m_Time = 0.0;
    m_LastGlobalTime = globalTime;
    m_Layer = 0;
    m_Speed = m_EffectiveSpeed = 1.0f;
    // The state starts disabled and without a fade. kOwnsCurves must survive, or ReleaseCurves
    // would no longer free a table allocated earlier.
    m_Flags = (m_Flags & (kOwnsCurves | kHasEvents | kIsClone)) | kCursorSearch;
    // Needs the range and speed set above, because it derives the stop time from them.
    SetWrapMode(wrapMode);
    m_WrappedTime = static_cast<float>(WrapTime(0.0, m_RangeStart, m_RangeStop, m_WrapMode));
    m_DirtyMask = kDirtyBindings | kDirtyOrder;
}

// Default mode returns the time unfolded. For the range 1 to 3, looping takes 6 to 1 + 5 - 2 * 2 =
// 2, and 0 to 1 - 1 + 2 = 2, as floor rounds down for negative times too. A loop maps the stop
// time itself to the range start, while ping-pong keeps it at the stop.
double AnimationState::WrapTime(double t, float rangeStart, float rangeStop, int wrapMode)
{
    const bool clamps = wrapMode == kWrapOnce || wrapMode == kWrapClampForever;
    if (t >= rangeStop)
    {
        if (clamps)
            return rangeStop;
    }
    else if (t < rangeStart)
    {
        if (clamps)
            return rangeStart;
    }
    else
        return t;
    const double length = static_cast<double>(rangeStop) - rangeStart;
    const double d = t - rangeStart;
    if (wrapMode == kWrapLoop)
        return rangeStart + d - length * std::floor(d / length);
    if (wrapMode == kWrapPingPong)
    {
        // r is the position within a there-and-back trip of twice the length, and the distance
        // from its middle gives the mirrored position. With the range 1 to 3 and t = 4.5, d and r
        // are 3.5, so the result is 1 + (2 - 1.5) = 1.5.
        const double r = d - 2.0 * length * std::floor(d / (2.0 * length));
        return rangeStart + (length - std::fabs(r - length));
    }
    return t;
}

ORVIX_DEFINE_HOOK_SLOT(AnimationStateScriptRelease, AnimationStateScriptRelease)

void AnimationState::SetEnabled(bool enabled)
{
    // Without this the next update would count the whole disabled period as elapsed time.
    if (enabled && !GetEnabled())
        m_LastGlobalTime = GetLegacyGlobalTime();
    m_Flags = enabled ? (m_Flags | kEnabled) : (m_Flags & ~kEnabled);
}

void AnimationState::SetTime(double time)
{
    m_Time = time;
    m_WrappedTime = static_cast<float>(WrapTime(time, m_RangeStart, m_RangeStop, m_WrapMode));
    // Events between the old and new time do not fire. The search bit makes the next FireEvents
    // look up the cursor again, and during a handler it also tells FireEvents that the state was
    // moved.
    m_Flags = (m_Flags & ~kCursorMask) | kCursorSearch;
}

void AnimationState::SetWrapMode(int mode)
{
    m_WrapMode = mode;
    m_WrappedTime = static_cast<float>(WrapTime(m_Time, m_RangeStart, m_RangeStop, m_WrapMode));
    RecomputeStopTime();
}

// Depends on wrap mode, the sign of the speed and the range, so a change to one of them has to be
// followed by this call. Backward playback ends at the range start.
void AnimationState::RecomputeStopTime()
{
    if (m_WrapMode == kWrapDefault || m_WrapMode == kWrapOnce)
        m_StopTime = m_Speed >= 0.0f ? m_RangeStop : m_RangeStart;
    else
        m_StopTime = m_Speed >= 0.0f ? kUnboundedStopTime : -kUnboundedStopTime;
}

// Number of the pass holding the time: 0 for the first run through the range, negative before its
// start. Odd passes run mirrored in ping-pong.
int AnimationState::PassIndex(double time) const
{
    const double length = static_cast<double>(m_RangeStop) - m_RangeStart;
    double quotient = (time - m_RangeStart) / length;
    // The cast truncates towards zero, so negative values are pushed down first: -0.5 becomes
    // about -1.5 and gives pass -1. An exact -1.0 stays in pass -1, since the amount added is just
    // short of one.
    if (quotient < 0.0)
        quotient += -0.99999994;
    return static_cast<int>(quotient);
}

// A parked cursor stands on an event that has already fired, so it moves one step in the new
// direction instead of being searched, which would find and fire that event again.
void AnimationState::SetSpeed(float speed)
{
    if ((m_Flags & kCursorMask) == kCursorParked && speed != 0.0f)
    {
        int direction = speed > 0.0f ? 1 : -1;
        // On an odd ping-pong pass the position runs against the time, so a positive speed moves
        // down the event list.
        if (m_WrapMode == kWrapPingPong && (PassIndex(m_Time) & 1) != 0)
            direction = -direction;
        m_Flags &= ~kCursorMask;
        m_EventIndex += direction;
    }
    else if (Sign(m_Speed) != Sign(speed))
        m_Flags = (m_Flags & ~kCursorMask) | kCursorSearch;
    m_Speed = m_EffectiveSpeed = speed;
    RecomputeStopTime();
}

void AnimationState::SetLayer(int layer)
{
    m_Layer = layer;
    m_DirtyMask |= kDirtyOrder;
}

int AnimationState::TakeDirtyMask()
{
    const int mask = m_DirtyMask;
    m_DirtyMask = 0;
    return mask;
}

void AnimationState::Stop()
{
    // Has to read kEnabled before the next statement clears it: a state that was not playing makes
    // no cleanup request.
    if (GetEnabled() && (m_Flags & kAutoCleanup) != 0)
        m_Flags |= kCleanupRequested;
    m_Flags &= ~(kEnabled | kFading | kStopWhenFaded | kCursorMask);
    m_Time = 0.0;
    m_WrappedTime = static_cast<float>(WrapTime(0.0, m_RangeStart, m_RangeStop, m_WrapMode));
    m_Flags |= kCursorSearch;
}

// A fade from weight 0.25 to 1 over 0.5 seconds runs at 1.5 per second. UpdateFading applies the
// rate from the next update on.
void AnimationState::FadeTo(float target, float length, bool stopWhenFaded)
{
    const float rate = length > kShortestFade ? (target - m_Weight) / length : (target - m_Weight) * kInstantFadeRate;
    // Keeps repeated calls from stretching a fade: the distance left shrinks, so a rate computed
    // anew each time would get slower and slower.
    const bool keepRunning = IsFading() && std::fabs(m_FadeTarget - target) < 0.0001f && std::fabs(m_FadeSpeed) > std::fabs(rate);
    if (!keepRunning)
        m_FadeSpeed = rate;
    // With the weight already at the target the rate is 0 and the fade would never pass it. The
    // large positive rate makes it complete, so a requested stop still happens.
    if (std::fabs(m_FadeSpeed) <= 0.0001f)
        m_FadeSpeed = kInstantFadeRate;
    m_FadeTarget = target;
    m_Flags |= kFading;
    m_Flags = stopWhenFaded ? (m_Flags | kStopWhenFaded) : (m_Flags & ~kStopWhenFaded);
    m_Flags &= ~kEndFadeStarted;
}

void AnimationState::SetWeightImmediate(float weight, bool stopWhenFaded)
{
    m_Weight = weight;
    // Also clears the end fade mark, so the end-of-clip check may start that fade again.
    m_Flags &= ~(kFading | kEndFadeStarted);
    m_Flags = stopWhenFaded ? (m_Flags | kStopWhenFaded) : (m_Flags & ~kStopWhenFaded);
}

// Returns true only when the finished fade also stopped the state. The weight has to go past the
// target, so landing exactly on it completes in a later step, unless completion is forced.
bool AnimationState::UpdateFading(float dt, bool forceComplete)
{
    m_Weight += m_FadeSpeed * dt;
    const bool complete = forceComplete || (m_FadeSpeed > 0.0f && m_Weight > m_FadeTarget) ||
                          (m_FadeSpeed <= 0.0f && m_Weight < m_FadeTarget);
    if (!complete)
        return false;
    m_Weight = m_FadeTarget;
    const bool stop = (m_Flags & kStopWhenFaded) != 0;
    m_Flags &= ~(kFading | kEndFadeStarted);
    if (!stop)
        return false;
    // Saved before Stop rewinds the time; PrepareFinalSample uses it to show the last pose.
    m_StoppedWrappedTime = m_WrappedTime;
    Stop();
    return true;
}

bool AnimationState::UpdateAnimationState(double globalTime, Animation& animation)
{
    const float dt = static_cast<float>(globalTime - m_LastGlobalTime);
    // Moves on even when the speed is 0, so a paused state does not jump ahead once it gets a
    // speed again.
    m_LastGlobalTime = globalTime;
    const float delta = m_EffectiveSpeed * dt;
    if (delta != 0.0f)
    {
        const double oldTime = m_Time;
        // Advanced before events fire, so a handler reads the new time but still the old wrapped
        // time. A handler that sets the time overrides this value.
        m_Time += delta;
        AdvanceWrapped(delta, oldTime, animation);
    }
    bool stopped = false;
    if ((m_Flags & kEndFadeStarted) == 0 && (m_WrapMode == kWrapDefault || m_WrapMode == kWrapOnce))
    {
        // How far playback is past the point where the end fade begins. With stop time 2, fade-out
        // 0.5 and time 1.6 it is 1.6 - 1.5 = 0.1, and the fade is credited with that 0.1. With no
        // fade-out it is forced to complete, which stops the state in this update.
        const double overshoot = m_Speed >= 0.0f ? m_Time - (m_StopTime - m_FadeOutLength)
                                                 : (m_StopTime + m_FadeOutLength) - m_Time;
        if (overshoot > 0.0)
        {
            FadeTo(0.0f, m_FadeOutLength, true);
            // Set after FadeTo, which clears this mark; it keeps later updates from starting the
            // end fade over.
            m_Flags |= kEndFadeStarted;
            stopped = UpdateFading(static_cast<float>(overshoot), m_FadeOutLength == 0.0f);
        }
    }
    if (IsFading())
        stopped = UpdateFading(dt, false);
    return stopped;
}

// Works out the new wrapped position and fires the events on the way there. The position is stored
// only if no handler changed the state, since otherwise it would overwrite what the handler set.
void AnimationState::AdvanceWrapped(float delta, double oldTime, Animation& animation)
{
    const bool events = (m_Flags & kHasEvents) != 0 && m_Clip != nullptr;
    const float candidate = m_WrappedTime + delta;
    const bool forward = delta > 0.0f;
    float wrapped = m_WrappedTime;
    bool interfered = false;
    switch (m_WrapMode)
    {
    case kWrapDefault:
        wrapped = candidate;
        if (events)
            interfered = FireEvents(candidate, forward, 0, animation);
        break;
    case kWrapOnce:
    case kWrapClampForever:
        wrapped = static_cast<float>(WrapTime(m_Time, m_RangeStart, m_RangeStop, m_WrapMode));
        // Events are compared with the unclamped time. The cursor stays beyond an event on the end
        // once that has fired, so holding there does not repeat it.
        if (events)
            interfered = FireEvents(static_cast<float>(m_Time), forward, 0, animation);
        break;
    case kWrapLoop:
        if (candidate >= m_RangeStart && candidate < m_RangeStop)
        {
            wrapped = candidate;
            if (events)
                interfered = FireEvents(candidate, forward, PassIndex(m_Time), animation);
            break;
        }
        // The step crosses an end. In the range 0 to 2, going from 1.75 by 0.5 gives 0.25: events
        // up to 2 fire as pass 0, the cursor restarts at the first event, and those up to 0.25
        // fire as pass 1. Backward steps mirror this from the last event.
        wrapped = static_cast<float>(WrapTime(m_Time, m_RangeStart, m_RangeStop, m_WrapMode));
        if (events)
        {
            const bool pastEnd = candidate >= m_RangeStop;
            // The run up to the end still belongs to the pass that began before this step.
            interfered = FireEvents(pastEnd ? m_RangeStop : m_RangeStart, forward, PassIndex(oldTime), animation);
            // A handler may have destroyed the clip: then nothing is left to fire.
            if (!interfered && m_Clip != nullptr)
            {
                m_Flags &= ~kCursorMask;
                m_EventIndex = pastEnd ? 0 : static_cast<int>(m_Clip->GetEvents().size()) - 1;
                interfered = FireEvents(wrapped, forward, PassIndex(m_Time), animation);
            }
        }
        break;
    case kWrapPingPong:
    {
        wrapped = static_cast<float>(WrapTime(m_Time, m_RangeStart, m_RangeStop, m_WrapMode));
        if (!events)
            break;
        const int oldPass = PassIndex(oldTime), newPass = PassIndex(m_Time);
        // Position follows time on even passes and opposes it on odd ones, so the inequality flips
        // the direction on odd passes.
        const bool oldForward = forward != ((oldPass & 1) != 0);
        const bool newForward = forward != ((newPass & 1) != 0);
        if (oldPass == newPass)
        {
            interfered = FireEvents(wrapped, newForward, newPass, animation);
            break;
        }
        // In the range 0 to 2, going from time 1.75 to 2.25 enters pass 1, which runs backward.
        // The turn is at 2: events fire forward up to 2, then backward down to the wrapped
        // position 1.75.
        const float turn = newForward ? m_RangeStart : m_RangeStop;
        interfered = FireEvents(turn, oldForward, oldPass, animation);
        if (interfered || m_Clip == nullptr)
            break;
        // Restart just inside the turning end: an event on the end fired already.
        const std::vector<AnimationEvent>& list = m_Clip->GetEvents();
        int index = -1;
        if (newForward)
        {
            for (size_t i = 0; i < list.size() && index < 0; ++i)
                if (list[i].time > turn)
                    index = static_cast<int>(i);
        }
        else
        {
            for (size_t i = list.size(); i-- > 0 && index < 0;)
                if (list[i].time < turn)
                    index = static_cast<int>(i);
        }
        m_EventIndex = index;
        m_Flags = (m_Flags & ~kCursorMask) | (index < 0 ? kCursorNone : kCursorValid);
        interfered = FireEvents(wrapped, newForward, newPass, animation);
        break;
    }
    default:
        ErrorString("Unknown wrapMode");
        return;
    }
    if (!interfered)
        m_WrappedTime = wrapped;
}

void AnimationState::SearchCursor(bool forward)
{
    const std::vector<AnimationEvent>& list = m_Clip->GetEvents();
    int index = -1;
    if (forward)
    {
        for (size_t i = 0; i < list.size() && index < 0; ++i)
            if (list[i].time >= m_WrappedTime)
                index = static_cast<int>(i);
    }
    else
    {
        for (size_t i = list.size(); i-- > 0 && index < 0;)
            if (list[i].time <= m_WrappedTime)
                index = static_cast<int>(i);
    }
    m_EventIndex = index;
    m_Flags = (m_Flags & ~kCursorMask) | (index < 0 ? kCursorNone : kCursorValid);
}

bool AnimationState::FireEvents(float toTime, bool forward, int pass, Animation& animation)
{
    if ((m_Flags & kCursorMask) == kCursorSearch)
        SearchCursor(forward);
    if (m_EventIndex < 0)
        return false;
    const int step = forward ? 1 : -1;
    // Clip and list size are read again for each event, because a handler may have changed the
    // events or destroyed the clip.
    while (m_Clip != nullptr && m_EventIndex >= 0 && m_EventIndex < static_cast<int>(m_Clip->GetEvents().size()))
    {
        // A copy, since a reference into the list could dangle once a handler changes the clip.
        AnimationEvent event = m_Clip->GetEvents()[static_cast<size_t>(m_EventIndex)];
        if (forward ? event.time > toTime : event.time < toTime)
            break;
        const int oldSign = Sign(m_EffectiveSpeed);
        const float oldWrapped = m_WrappedTime;
        event.eventState = this;
        // Cleared before the dispatch, so that a search bit found afterwards can only come from
        // the handler.
        m_Flags &= ~kCursorMask;
        AnimationClip::DispatchAnimationEvent(event, animation);
        if ((m_Flags & kCursorMask) != kCursorSearch)
        {
            m_EventIndex += step;
            continue;
        }
        // The handler set another position or stopped the state, so what it set stands and the
        // rest of this run is dropped.
        if (Sign(m_EffectiveSpeed) == oldSign || m_WrappedTime != oldWrapped)
            return true;
        // The handler turned the state around without moving it: stand on the event.
        const double length = static_cast<double>(m_RangeStop) - m_RangeStart;
        // Time and position are both put on the event. In the range 0 to 2, an event at 1.5 in
        // ping-pong pass 1 gives time 2 + (2 - 1.5) = 2.5, which wraps back to 1.5; in a loop the
        // same pass gives 3.5.
        m_WrappedTime = event.time;
        if (m_WrapMode == kWrapLoop)
            m_Time = m_RangeStart + length * pass + (event.time - m_RangeStart);
        else if (m_WrapMode == kWrapPingPong)
        {
            const double passStart = m_RangeStart + length * pass;
            m_Time = (pass & 1) != 0 ? passStart + (m_RangeStop - event.time) : passStart + (event.time - m_RangeStart);
        }
        else
            m_Time = event.time;
        if (m_Speed != 0.0f)
        {
            // Steps back past the event just fired, so the reversed playback does not fire it
            // again.
            m_EventIndex -= step;
            m_Flags &= ~kCursorMask;
        }
        else
            m_Flags = (m_Flags & ~kCursorMask) | kCursorParked;
        return true;
    }
    return false;
}

void AnimationState::AddMixingTransform(Transform* transform, bool recursive)
{
    const int id = transform != nullptr ? transform->GetInstanceID() : 0;
    // Null is stored under ID 0. Adding a transform again keeps its first recursive value, as
    // insert leaves an existing key alone.
    m_MixingTransforms.insert(std::make_pair(id, recursive));
    m_DirtyMask |= kDirtyBindings;
}

bool AnimationState::RemoveMixingTransform(Transform* transform)
{
    m_DirtyMask |= kDirtyBindings;
    const int id = transform != nullptr ? transform->GetInstanceID() : 0;
    if (m_MixingTransforms.erase(id) != 0)
        return true;
    ErrorString(Format("RemoveMixingTransform couldn't find transform '%s' in a list of mixing transforms. You can only "
                       "remove transforms that have been added through AddMixingTransform",
                       transform != nullptr ? transform->GetName() : "")
                    .c_str());
    return false;
}

// An empty set means no restriction. Otherwise the transform must be listed itself or have a
// recursive ancestor: a shoulder added as recursive admits the hand below it, while a
// non-recursive one admits just the shoulder.
bool AnimationState::ShouldMixTransform(Transform& transform) const
{
    if (m_MixingTransforms.empty())
        return true;
    if (m_MixingTransforms.count(transform.GetInstanceID()) != 0)
        return true;
    for (const Transform* parent = transform.GetParent(); parent != nullptr; parent = parent->GetParent())
    {
        std::map<int, bool>::const_iterator found = m_MixingTransforms.find(parent->GetInstanceID());
        if (found != m_MixingTransforms.end() && found->second)
            return true;
    }
    return false;
}

void AnimationState::AllocateCurves(size_t count)
{
    ReleaseCurves();
    // A count of 0 still gets one slot, so HasCurves reports a table. Zeroed entries read as no
    // curve.
    m_Curves = static_cast<void**>(std::calloc(count > 0 ? count : 1, sizeof(void*)));
    m_Flags |= kOwnsCurves;
}

void AnimationState::ShareCurves(AnimationState& source)
{
    // Runs before the ownership bit is cleared, or an owned table would leak. The shared table
    // still belongs to the source and is valid only while the source keeps it.
    ReleaseCurves();
    m_Curves = source.m_Curves;
    m_Flags &= ~kOwnsCurves;
}

void AnimationState::ReleaseCurves()
{
    if ((m_Flags & kOwnsCurves) != 0)
        std::free(m_Curves);
    m_Curves = nullptr;
}

// Puts back the position saved before the stop, with a tiny weight, so the state can be sampled.
// RestoreAfterFinalSample must follow once: it repeats the swap to undo it and disables the state
// again.
void AnimationState::PrepareFinalSample()
{
    std::swap(m_WrappedTime, m_StoppedWrappedTime);
    m_SavedWeight = m_Weight;
    m_Weight = 0.0001001f;
    m_Flags |= kEnabled;
}

void AnimationState::RestoreAfterFinalSample()
{
    std::swap(m_WrappedTime, m_StoppedWrappedTime);
    m_Weight = m_SavedWeight;
    m_Flags &= ~kEnabled;
}

void AnimationState::OnClipChanged(AnimationClip* clip)
{
    if (clip != nullptr)
    {
        const std::pair<float, float> range = clip->GetRange();
        m_RangeStart = range.first;
        m_RangeStop = range.second;
        m_Flags = clip->HasEvents() ? (m_Flags | kHasEvents) : (m_Flags & ~kHasEvents);
        // A state that plays once ends at the clip's end as it is now.
        RecomputeStopTime();
    }
    else
    {
        // Drops the pointer without unlinking the node; OnAnimationClipChanged clears the user
        // list afterwards.
        m_Clip = nullptr;
        m_Flags &= ~kHasEvents;
    }
    m_DirtyMask |= kDirtyBindings;
}

double GetLegacyGlobalTime()
{
    const TimeManager* time = GetTimeManagerPtr();
    return time != nullptr ? time->GetCurTime() : 0.0;
}
