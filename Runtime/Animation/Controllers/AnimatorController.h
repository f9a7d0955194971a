#pragma once
#include <cstdint>
#include <map>
#include "Runtime/Animation/Controllers/RuntimeAnimatorController.h"
#include "Runtime/Animation/Kernel/Shared/TrovelAllocator.h"
#include "Runtime/Serialization/Transfer/SerializeMacros.h"

// Class 91: the serialized controller. It owns the compiled blob in its own
// allocator with the path strings of the blob's hashes (m_TOS), the clips the
// blob's motions number and the state-machine behaviours of its states.
// After loading it builds, once, the animation set its Animators bind
// against. The blob is checked when it is read; a bad one is refused (the
// controller then plays nothing) with the asset's name and the faulty field.
class AnimatorController : public RuntimeAnimatorController
{
public:
    explicit AnimatorController(MemLabelIdentifier label);
    ~AnimatorController() override;

    ORVIX_DECLARE_CLASS_ID(AnimatorController)
    DECLARE_OBJECT_SERIALIZE()
    // Tells the users while the controller is still whole, then empties it.
    void MainThreadCleanup() override;
    // Builds the animation set and links the clips, once.
    void OnCreatedOrLoaded(AwakeFromLoadMode mode) override;

    const trovel::ControllerConstant* GetControllerConstant() override { return m_Controller; }
    // Built on first use after the blob or the clips changed.
    AnimationSetBindings* GetAnimationSet() override;
    const AnimationClipVector& GetAnimationClips() override { return m_AnimationClips; }
    EngineString StringFromID(uint32_t id) override;
    const StateMachineBehaviourVector& GetStateMachineBehaviours() override { return m_StateMachineBehaviours; }
    const StateMachineBehaviourVectorDescription& GetStateMachineBehaviourVectorDescription() override
    {
        return m_StateMachineBehaviourVectorDescription;
    }
    bool GetMultiThreadedStateMachine() override { return m_MultiThreadedStateMachine; }
    AnimationClipVector CopyAnimationClips() override;

    uint32_t GetControllerSize() const { return m_ControllerSize; }
    const std::map<uint32_t, EngineString>& GetTOS() const { return m_TOS; }

    // For builders and tests that assemble a controller in memory: the blob
    // is laid out in GetBlobAllocator() and adopted with its size (it is
    // checked first; a bad one is refused and false returned).
    trovel::memory::ChainedAllocator& GetBlobAllocator() { return m_Allocator; }
    [[nodiscard]] bool SetControllerConstant(trovel::ControllerConstant* constant, uint32_t size);
    void SetTOS(const std::map<uint32_t, EngineString>& tos) { m_TOS = tos; }
    void SetAnimationClips(const AnimationClipVector& clips);
    void SetStateMachineBehaviours(const StateMachineBehaviourVector& behaviours,
                                   const StateMachineBehaviourVectorDescription& description);
    void SetMultiThreadedStateMachine(bool value) { m_MultiThreadedStateMachine = value; }

private:
    // Empties the controller: blob, set, paths, clips and behaviours.
    void Reset();
    // Drops a blob that could not be read whole (readFault names the array)
    // or does not hold together, naming the faulty field.
    void CheckLoadedConstant(const char* readFault);

    AnimationClipVector m_AnimationClips;
    trovel::memory::ChainedAllocator m_Allocator; // the blob and the animation set
    trovel::ControllerConstant* m_Controller;     // inside m_Allocator; null until loaded
    uint32_t m_ControllerSize;                    // as stored
    AnimationSetBindings* m_AnimationSet;         // inside m_Allocator; null until built
    std::map<uint32_t, EngineString> m_TOS;
    bool m_MultiThreadedStateMachine;
    StateMachineBehaviourVectorDescription m_StateMachineBehaviourVectorDescription;
    StateMachineBehaviourVector m_StateMachineBehaviours;
};

void RegisterClass_AnimatorController();
void InitializeClass_AnimatorController();
