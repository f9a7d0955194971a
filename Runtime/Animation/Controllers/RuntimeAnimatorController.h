#pragma once
#include <cstdint>
#include <utility>
#include <vector>
#include "Runtime/Core/Objects/NamedObject.h"
#include "Runtime/Core/Utilities/Containers/dynamic_array.h"
#include "Runtime/Core/Utilities/Strings/EngineString.h"
#include "Runtime/Scene/GameObject/ListenerList.h"
#include "Runtime/Serialization/Transfer/PPtr.h"

class AnimationClip;
struct AnimationSetBindings;
namespace trovel
{
struct ControllerConstant;
namespace memory { class Allocator; }
}

// The behaviours of one state: the state's ID as the blob holds it and its layer.
struct StateKey
{
    uint32_t m_StateID = 0;
    int32_t m_LayerIndex = 0;

    bool operator<(const StateKey& o) const
    {
        return m_StateID != o.m_StateID ? m_StateID < o.m_StateID : m_LayerIndex < o.m_LayerIndex;
    }
    bool operator==(const StateKey& o) const { return m_StateID == o.m_StateID && m_LayerIndex == o.m_LayerIndex; }
};

// m_Count entries of the index array from m_StartIndex on.
struct StateRange
{
    uint32_t m_StartIndex = 0;
    uint32_t m_Count = 0;
};

struct StateMachineBehaviourVectorDescription
{
    std::vector<std::pair<StateKey, StateRange> > m_StateMachineBehaviourRanges; // in stored order
    dynamic_array<uint32_t> m_StateMachineBehaviourIndices;                       // into the behaviour list

    StateMachineBehaviourVectorDescription() : m_StateMachineBehaviourIndices(kMemAnimation) {}
};

typedef dynamic_array<PPtr<AnimationClip> > AnimationClipVector;
// References to the state-machine behaviour scripts (MonoBehaviour objects).
typedef dynamic_array<PPtr<Object> > StateMachineBehaviourVector;

// Class 93: what every controller offers its Animators, and the two lists
// that keep them informed. Animators and override controllers whose base
// this is register in the user list; the dependency list links this
// controller with the users of its clips, so that a clip's change reaches
// it. Main thread only.
class RuntimeAnimatorController : public NamedObject
{
public:
    ~RuntimeAnimatorController() override;
    ORVIX_DECLARE_CLASS_ID(RuntimeAnimatorController)

    // Tells the users, then unlinks both lists.
    void MainThreadCleanup() override;

    virtual const trovel::ControllerConstant* GetControllerConstant() = 0;
    // Null until built after loading.
    virtual AnimationSetBindings* GetAnimationSet() = 0;
    virtual const AnimationClipVector& GetAnimationClips() = 0;
    // The path of a hash, "" when unknown.
    virtual EngineString StringFromID(uint32_t id) = 0;
    virtual const StateMachineBehaviourVector& GetStateMachineBehaviours() = 0;
    virtual const StateMachineBehaviourVectorDescription& GetStateMachineBehaviourVectorDescription() = 0;
    virtual bool GetMultiThreadedStateMachine() = 0;
    // A constant that plays just this clip; no controller here makes one.
    virtual trovel::ControllerConstant* BuildClipControllerConstant(AnimationClip* clip, trovel::memory::Allocator& allocator);
    // Links the dependency list with the users of every clip that loads.
    virtual void RegisterClipDependencies();
    virtual AnimationClipVector CopyAnimationClips() = 0;

    // "OnDidModifyAnimatorController" to every user, the one linked last first.
    void NotifyUsers();
    ListenerList& GetUserList() { return m_UserList; }
    ListenerList& GetDependencyList() { return m_DependencyList; }

protected:
    explicit RuntimeAnimatorController(MemLabelIdentifier label);
    // Unlinks the dependencies, then the users, on both ends.
    void UnlinkAll();

private:
    ListenerList m_UserList;
    ListenerList m_DependencyList;
};

void RegisterClass_RuntimeAnimatorController();

// The animation set of a controller blob playing `clips` (entries may be
// missing): what AnimatorController builds once and an override controller
// builds over its effective clip list. Null without a blob.
AnimationSetBindings* BuildControllerAnimationSet(const trovel::ControllerConstant* constant,
                                                  const AnimationClipVector& clips, trovel::memory::Allocator& allocator);
