#pragma once
#include "Runtime/Core/Startup/EngineService.h"
#include <cstdint>
#include <map>
#include <string>

#include "Runtime/Core/Utilities/Containers/IntrusiveList.h"

class Animation;
class AnimationClip;
class Transform;

// The TimeManager's current time (0 without one): the clock of legacy states.
double GetLegacyGlobalTime();

// Legacy wrap modes of clips and states; other codes are invalid.
enum LegacyWrapMode
{
    kWrapDefault = 0,
    kWrapOnce = 1,
    kWrapLoop = 2,
    kWrapPingPong = 4,
    kWrapClampForever = 8
};

enum AnimationBlendMode
{
    kBlendMix = 0,
    kBlendAdditive = 1
};

// The playback record of one clip inside one legacy Animation: its own time,
// speed, weight, wrap mode, layer and fading, and the transforms it may
// drive. Owned by its component; not an engine object. Main thread.
// Frees a dying state's script handle; installed by the script bindings.
typedef void (*AnimationStateScriptRelease)(uint32_t handle);
EngineHookSlot<AnimationStateScriptRelease>& GetAnimationStateScriptReleaseHook();

class AnimationState
{
public:
    enum Flags
    {
        kFading = 0x001,
        kEnabled = 0x002,
        kStopWhenFaded = 0x004,
        kAutoCleanup = 0x008,
        kOwnsCurves = 0x010,
        kEndFadeStarted = 0x020,
        kCleanupRequested = 0x040,
        kHasEvents = 0x080,
        kIsClone = 0x100,
        // Event cursor status.
        kCursorMask = 0x600,
        kCursorValid = 0x000,
        kCursorSearch = 0x200,   // the time was set: search the cursor again
        kCursorNone = 0x400,     // searched, no event ahead
        kCursorParked = 0x600    // on an event after a handler reversed the direction
    };
    enum DirtyBits
    {
        kDirtyBindings = 1,
        kDirtyOrder = 2
    };

    AnimationState();
    ~AnimationState();

    // Fresh playback of `clip` under `name` at the global time: weight 0, time
    // 0, speed 1, layer 0, blend mix, bindings and order marked dirty.
    void Init(const char* name, AnimationClip* clip, double globalTime, int wrapMode, bool isClone);

    // Time folded into [rangeStart, rangeStop] by a wrap mode.
    static double WrapTime(double t, float rangeStart, float rangeStop, int wrapMode);

    bool GetEnabled() const { return (m_Flags & kEnabled) != 0; }
    // Enabling a disabled state starts its clock at the current global time.
    void SetEnabled(bool enabled);
    float GetWeight() const { return m_Weight; }
    // A running fade continues from the new weight.
    void SetWeight(float weight) { m_Weight = weight; }
    double GetTime() const { return m_Time; }
    float GetWrappedTime() const { return m_WrappedTime; }
    void SetTime(double time);
    float GetNormalizedTime() const { return static_cast<float>(m_Time / m_RangeStop); }
    void SetNormalizedTime(float value) { SetTime(static_cast<double>(value) * m_RangeStop); }
    int GetWrapMode() const { return m_WrapMode; }
    void SetWrapMode(int mode);
    float GetSpeed() const { return m_Speed; }
    void SetSpeed(float speed);
    float GetEffectiveSpeed() const { return m_EffectiveSpeed; }
    void SetEffectiveSpeed(float speed) { m_EffectiveSpeed = speed; }
    float GetNormalizedSpeed() const { return m_Speed / m_RangeStop; }
    // Through SetSpeed, so the stop time follows the new direction.
    void SetNormalizedSpeed(float value) { SetSpeed(value * m_RangeStop); }
    float GetLength() const { return m_RangeStop; }
    float GetRangeStart() const { return m_RangeStart; }
    float GetStopTime() const { return m_StopTime; }
    int GetLayer() const { return m_Layer; }
    void SetLayer(int layer);
    int GetBlendMode() const { return m_BlendMode; }
    void SetBlendMode(int mode) { m_BlendMode = mode; }
    AnimationClip* GetClip() const { return m_Clip; }
    const std::string& GetName() const { return m_Name; }
    void SetName(const char* name) { m_Name = name != nullptr ? name : ""; }
    const std::string& GetParentName() const { return m_ParentName; }
    void SetParentName(const std::string& name) { m_ParentName = name; }
    bool IsClone() const { return (m_Flags & kIsClone) != 0; }
    bool IsFading() const { return (m_Flags & kFading) != 0; }
    float GetFadeTarget() const { return m_FadeTarget; }
    float GetFadeSpeed() const { return m_FadeSpeed; }
    uint16_t GetFlags() const { return m_Flags; }
    void SetAutoCleanup() { m_Flags |= kAutoCleanup; }
    bool IsCleanupRequested() const { return (m_Flags & kCleanupRequested) != 0; }
    void RequestCleanup() { m_Flags |= kCleanupRequested | kAutoCleanup; }
    int GetDirtyMask() const { return m_DirtyMask; }
    // The dirty bits, cleared.
    int TakeDirtyMask();
    int GetEventIndex() const { return m_EventIndex; }

    // Disables, rewinds and ends any fade; a playing queued clone asks to be removed.
    void Stop();
    // Moves the weight towards `target` over `length` seconds (at once for
    // 0.001 or less); a running fade to the same target that is faster is kept.
    void FadeTo(float target, float length, bool stopWhenFaded);
    void SetWeightImmediate(float weight, bool stopWhenFaded);
    void SetFadeOutLength(float length) { m_FadeOutLength = length; }
    float GetFadeOutLength() const { return m_FadeOutLength; }
    // Advances the state to the global time, firing the events it crosses.
    // True when a completed fade stopped it in this update.
    bool UpdateAnimationState(double globalTime, Animation& animation);

    // Transforms this state may drive (instance ID -> recursive).
    void AddMixingTransform(Transform* transform, bool recursive);
    // False (with an error) when the transform was never added.
    bool RemoveMixingTransform(Transform* transform);
    bool ShouldMixTransform(Transform& transform) const;

    // Per binding of the component: the clip curve driving it, or null.
    void AllocateCurves(size_t count);
    void ShareCurves(AnimationState& source);
    void ReleaseCurves();
    void* GetCurve(size_t binding) const { return m_Curves != nullptr ? m_Curves[binding] : nullptr; }
    void SetCurve(size_t binding, void* curve) { m_Curves[binding] = curve; }
    bool HasCurves() const { return m_Curves != nullptr; }
    // The whole table (null without curves), for blends that read it once per frame.
    void* const* GetCurves() const { return m_Curves; }

    // The last pose of a state that stopped in this update, sampled once.
    void PrepareFinalSample();
    void RestoreAfterFinalSample();

    // The script object standing for this state: a handle of the script
    // runtime, 0 when none. The binding layer installs how a dying state
    // lets go of it, so that the script object then reads as destroyed.
    uint32_t GetScriptHandle() const { return m_ScriptHandle; }
    void SetScriptHandle(uint32_t handle) { m_ScriptHandle = handle; }

    // Told by the clip: its range or events changed, or (null) it is going away.
    void OnClipChanged(AnimationClip* clip);
    IntrusiveListNode<AnimationState>& GetClipUserNode() { return m_ClipUser; }

private:
    AnimationState(const AnimationState&) = delete;
    AnimationState& operator=(const AnimationState&) = delete;

    bool UpdateFading(float dt, bool forceComplete);
    void RecomputeStopTime();
    // Fires the clip's events from the cursor up to `toTime`; true when a
    // handler changed the state (the caller then leaves its time alone).
    // `pass` is the loop or ping-pong pass the fired run belongs to.
    bool FireEvents(float toTime, bool forward, int pass, Animation& animation);
    void SearchCursor(bool forward);
    // Unwrapped start of the loop or ping-pong pass holding `time`.
    int PassIndex(double time) const;
    void AdvanceWrapped(float delta, double oldTime, Animation& animation);

    uint32_t m_ScriptHandle;
    void** m_Curves;
    float m_Weight;
    float m_WrappedTime;
    double m_Time;
    double m_LastGlobalTime;
    int m_Layer;
    float m_Speed;
    float m_EffectiveSpeed;
    float m_StopTime;
    float m_FadeOutLength;
    float m_FadeTarget;
    uint16_t m_Flags;
    int m_EventIndex;
    int m_DirtyMask;
    int m_WrapMode;
    int m_BlendMode;
    float m_FadeSpeed;
    float m_StoppedWrappedTime;
    float m_SavedWeight;
    float m_RangeStart;
    float m_RangeStop;
    AnimationClip* m_Clip;
    IntrusiveListNode<AnimationState> m_ClipUser;
    std::string m_Name;
    std::string m_ParentName;
    std::map<int, bool> m_MixingTransforms;
};
