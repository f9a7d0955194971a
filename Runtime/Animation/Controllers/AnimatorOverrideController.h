#pragma once
#include <cstdint>
#include "Runtime/Animation/Controllers/RuntimeAnimatorController.h"
#include "Runtime/Animation/Kernel/Shared/TrovelAllocator.h"
#include "Runtime/Serialization/Transfer/SerializeMacros.h"

// One override: the source's clip and the clip that plays instead (may be null).
struct AnimationClipOverride
{
    PPtr<AnimationClip> m_OriginalClip;
    PPtr<AnimationClip> m_OverrideClip;
};

// Class 221: runs the state machines of another controller, its source,
// with some of the source's clips replaced. It forwards the controller
// operations to the source and builds its own animation set over the
// effective clip list, on demand. It is a user of its source, so a change of
// the source reaches the Animators of every override controller chained on it.
// Main thread only.
class AnimatorOverrideController : public RuntimeAnimatorController
{
public:
    explicit AnimatorOverrideController(MemLabelIdentifier label);
    ~AnimatorOverrideController() override;

    ORVIX_DECLARE_CLASS_ID(AnimatorOverrideController)
    DECLARE_OBJECT_SERIALIZE()
    void MainThreadCleanup() override;
    // Links itself to its source, then tells its own users.
    void OnCreatedOrLoaded(AwakeFromLoadMode mode) override;

    const trovel::ControllerConstant* GetControllerConstant() override;
    // Built on the first request after every change.
    AnimationSetBindings* GetAnimationSet() override;
    // The effective list: each clip with an override that loads replaced by it.
    const AnimationClipVector& GetAnimationClips() override;
    EngineString StringFromID(uint32_t id) override;
    const StateMachineBehaviourVector& GetStateMachineBehaviours() override;
    const StateMachineBehaviourVectorDescription& GetStateMachineBehaviourVectorDescription() override;
    bool GetMultiThreadedStateMachine() override;
    trovel::ControllerConstant* BuildClipControllerConstant(AnimationClip* clip, trovel::memory::Allocator& allocator) override;
    // The override list: each clip with an entry replaced by its override as stored (null included).
    AnimationClipVector CopyAnimationClips() override;

    RuntimeAnimatorController* GetSourceController() const;
    // Nothing for the current source; otherwise relinks to the new one and
    // tells the users. The overrides stay. A source that leads back to this
    // controller is refused (logged, false) and the old one kept.
    bool SetSourceController(RuntimeAnimatorController* controller);
    AnimationClipVector GetOriginalClipList();
    AnimationClip* FindOriginalClipByName(const char* name);
    // Null for an unknown name. With an entry: the override (effective: the
    // original when the override does not load). Without: the original.
    AnimationClip* GetClipByName(const char* name, bool effective);
    // Nothing for an unknown name; else sets (or adds) the entry's override,
    // drops the set and tells the users.
    void SetClipByName(const char* name, AnimationClip* clip);
    const dynamic_array<AnimationClipOverride>& GetOverrides() const { return m_Clips; }

    void BuildAnimationSetBindings();
    void ClearAnimationSetBindings();
    // A change of the source or of a clip: drop the set, tell the users.
    void OnSourceOrClipChanged();

private:
    PPtr<RuntimeAnimatorController> m_Controller;
    dynamic_array<AnimationClipOverride> m_Clips;
    AnimationSetBindings* m_AnimationSetBindings;
    trovel::memory::TrovelAllocator m_ControllerAllocator;
    ListenerListNode m_ControllerNode; // this controller in its source's user list
    AnimationClipVector m_EffectiveClips;
};

void RegisterClass_AnimatorOverrideController();
void InitializeClass_AnimatorOverrideController();
