#pragma once
#include <cstdint>
#include <set>
#include <vector>

#include "Runtime/Core/Managers/Interfaces/IAnimationBinding.h"
#include "Runtime/Core/Utilities/Containers/dynamic_array.h"
#include "Runtime/Scene/Behaviour/Behaviour.h"
#include "Runtime/Serialization/Transfer/PPtr.h"

class AnimationClip;
class AnimationState;
class Object;
class Renderer;
class Transform;
ORVIX_PPTR_TYPE_STRING(AnimationClip)

// Play modes of the legacy commands: bit 4 affects every layer; 1 asks Play to queue.
enum LegacyPlayMode
{
    kPlayModeLayer = 0,
    kPlayModeQueued = 1,
    kPlayModeAll = 4
};
enum LegacyQueueMode
{
    kQueueAfterOthers = 0,
    kQueueImmediately = 2
};
enum AnimationCullingType
{
    kAnimateAlways = 0,
    kAnimateWhenVisible = 1
};

// Class 111: the legacy animation component. Plays its legacy clips through
// one AnimationState per clip, with cross-fades, blending by layer, a play
// queue and synchronised layers, and writes the blended curves into the
// transforms and properties below its game object. Updated by the legacy
// animation manager in the frame or in the fixed step. Main thread.
class Animation : public Behaviour
{
public:
    struct QueuedAnimation
    {
        int32_t playMode;
        int32_t reserved;
        float fadeLength;
        AnimationState* state;
    };

    explicit Animation(MemLabelIdentifier label);
    ~Animation() override;

    ORVIX_DECLARE_CLASS_ID(Animation)
    DECLARE_OBJECT_SERIALIZE()
    void MainThreadCleanup() override;
    void OnCreatedOrLoaded(AwakeFromLoadMode mode) override;
    void Deactivate(int operation) override;

    // --- Settings ---------------------------------------------------------------------------
    AnimationClip* GetClip() const;
    void SetClip(AnimationClip* clip);
    bool GetPlayAutomatically() const { return m_PlayAutomatically; }
    void SetPlayAutomatically(bool play) { m_PlayAutomatically = play; }
    int GetWrapMode() const { return m_WrapMode; }
    // Also given to every existing state.
    void SetWrapMode(int mode);
    bool GetAnimatePhysics() const { return m_AnimatePhysics; }
    // Moves a listed component to the other update list.
    void SetAnimatePhysics(bool physics);
    int GetCullingType() const { return m_CullingType; }
    // 2 and 3 are taken as 1 (when visible).
    void SetCullingType(int type);
    bool IsVisible() const { return m_Visible; }
    // Renderer visibility: with AnimateWhenVisible, becoming visible lists
    // the component and updates it at once.
    void SetVisible(bool visible);
    std::vector<PPtr<AnimationClip>>& GetClips() { return m_Animations; }

    // --- Commands ---------------------------------------------------------------------------
    // Mode 1 queues; always true, also for an unknown name.
    bool Play(const char* name, int mode);
    bool PlayDefaultAnimation(int mode);
    void CrossFade(const char* name, float fadeLength, int mode);
    void Blend(const char* name, float targetWeight, float fadeLength);
    // The queued clone, or null for an unknown name.
    AnimationState* CrossFadeQueued(const char* name, float fadeLength, int queueMode, int playMode);
    AnimationState* PlayQueued(const char* name, int queueMode, int playMode);
    void Stop();
    void Stop(const char* name);
    void Rewind();
    void Rewind(const char* name);
    // Writes the current pose of the playing states without advancing time.
    void Sample();
    bool IsPlaying() const;
    bool IsPlaying(const char* name);
    AnimationState* GetState(const char* name);
    // Null outside 0 .. count - 1.
    AnimationState* GetStateAtIndex(int index);
    int GetStateCount();
    // A copy of `clip` under `newName`, cut to the frames (and closed into a
    // loop) when asked; the clip itself when nothing differs.
    void AddClip(AnimationClip* clip, const char* newName, int firstFrame, int lastFrame, bool addLoopFrame);
    void RemoveClip(AnimationClip* clip);
    void RemoveClip(const char* name);
    int GetClipCount() const { return static_cast<int>(m_Animations.size()); }
    void SyncLayer(int layer);

    // --- Engine operations --------------------------------------------------------------------
    void PlayState(AnimationState& state, int mode);
    void CrossFadeState(AnimationState& target, float fadeLength, int playMode, bool clearQueue);
    void BlendState(AnimationState& target, float targetWeight, float fadeLength);
    AnimationState* QueueCrossFadeState(AnimationState& source, float fadeLength, int queueMode, int playMode);
    AnimationState* CloneState(AnimationState& source);
    void BuildAnimationStates();
    AnimationState* FindStateByClip(AnimationClip* clip);
    // One frame: advance the states, run the queue, write the blend.
    void UpdateAnimation(double globalTime);
    const std::vector<AnimationState*>& GetStates() const { return m_States; }
    const std::vector<QueuedAnimation>& GetQueue() const { return m_Queue; }
    const std::vector<BoundCurve>& GetBoundCurves() const { return m_BoundCurves; }
    BehaviourListNode& GetManagerNode() { return m_ManagerNode; }

protected:
    void AddToManager() override;
    void RemoveFromManager() override;

private:
    bool IsLegacyClip(AnimationClip* clip);
    void Cleanup();
    // AnimateWhenVisible: listens to the renderers of the hierarchy and takes
    // their visibility; Clear stops listening.
    void CollectCullingRenderers();
    void ClearCullingRenderers();
    static void OnRendererEvent(void* userData, Object* object, int eventKind);
    void ReleaseBoundCurves();
    void DestroyState(size_t index);
    void SortStates();
    void ProcessQueue(bool& needsSample);
    void SyncLayerNow(int layer);
    void SampleStates();
    void RebuildBindings();
    void FinalSample(std::vector<AnimationState*>& stopped);
    // Blends the states into every bound property; `general` weighs each
    // binding over all states instead of the active ones' masks.
    void BlendMix(bool general);
    void BlendAdditive();
    void ReportStateNotFound(const char* name);
    void ReportNotAttached(const AnimationState& state);
    bool ContainsState(const AnimationState& state) const;

    int32_t m_WrapMode;
    bool m_PlayAutomatically;
    bool m_AnimatePhysics;
    bool m_Visible;
    int32_t m_CullingType;
    std::vector<Transform*> m_AffectedTransforms;
    int m_TransformChangeMask;
    dynamic_array<Renderer*> m_CullingRenderers; // each listened to
    std::vector<BoundCurve> m_BoundCurves;
    std::vector<uint32_t> m_StateMasks; // per bound curve: bit j when active state j drives it
    std::vector<AnimationState*> m_States;
    AnimationState* m_ActiveStates[32];
    int m_ActiveStateCount;
    int m_Dirty;
    bool m_AdvancingState; // a state's update, and so its event handlers, is running
    uint64_t m_TargetsCheckedAt; // the instance ID erase count at the last look at the bound targets
    BehaviourListNode m_ManagerNode;
    std::set<int> m_SyncedLayers;
    PPtr<AnimationClip> m_Animation;
    std::vector<PPtr<AnimationClip>> m_Animations;
    std::vector<QueuedAnimation> m_Queue;
};

void RegisterClass_Animation();
