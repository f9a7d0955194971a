#pragma once
#include <cstddef>
#include <cstdint>

#include "Runtime/Animation/Kernel/Avatar/AvatarRecords.h"
#include "Runtime/Animation/Kernel/Shared/TrovelAllocator.h"

class AnimationClip;
class RuntimeAnimatorController;
struct AnimatorEvaluation;
struct AnimatorGenericBindings;
struct AnimatorHumanRig;
struct AnimatorSkeletonRig;
namespace trovel
{
struct ControllerConstant;
struct ValueArray;
struct GotoStateInfo;
struct StateMachineMemory;
struct StateMachineWorkspace;
struct StateMachineOutput;
struct ClipMuscleConstant;
}

// What the files that build the Animator share; not for use outside
// Runtime/Animation/Animator/Animator*.cpp.
namespace AnimatorInternal
{
// The game object's supported-message bit of a script with OnAnimatorMove.
const uint32_t kSupportsAnimatorMove = 0x40;
// ... and of one with OnAnimatorIK.
const uint32_t kSupportsAnimatorIK = 0x80;

trovel::memory::TrovelAllocator& RecordAllocator();
// The layer index of the first non-synchronized layer whose state machine
// holds the state; -1 for none.
int FindLayerOfState(const trovel::ControllerConstant& constant, uint32_t stateID);
// Frees a frame the recorder kept (the playback's release function).
void ReleaseRecordedFrame(void* frame);
}

// Records of one Animator come from a block of their own: on the heap,
// blocks of like size are pooled together, which spread one Animator's
// hundred small arrays over megabytes and made each pass over many Animators
// miss the cache at nearly every array.
const size_t kRecordBlockSize = 16 * 1024;

// The controller's runtime records of one bound Animator: live parameter
// values, layer weights and requests, and per state machine its memory,
// scratch and output. All from the records' own blocks; freed by ClearBindings.
struct AnimatorControllerRecords
{
    AnimatorControllerRecords() : arena(kRecordBlockSize) {}
    // Hot first: the fields up to rootMotion are what the passes read of
    // every Animator on every frame, and all a pass asks for ahead of it
    // (PrefetchRecords); the root-motion record is touched in part, the
    // arena only on binding.
    const trovel::ControllerConstant* constant = nullptr;
    RuntimeAnimatorController* controller = nullptr;
    trovel::ValueArray* values = nullptr;
    uint32_t layerCount = 0;
    float* layerWeights = nullptr;
    trovel::GotoStateInfo* gotoStates = nullptr;
    uint32_t machineCount = 0;
    trovel::StateMachineMemory** memories = nullptr;
    trovel::StateMachineWorkspace** workspaces = nullptr;
    trovel::StateMachineOutput** outputs = nullptr;
    float** timingWeights = nullptr; // per state machine, one per motion set
    int32_t* curveControl = nullptr; // per declared value; -1: no curve drives it
    bool* triggerResetMask = nullptr;
    const trovel::ClipMuscleConstant** clips = nullptr;
    // The clip objects themselves; the controller tells its users before any goes.
    AnimationClip** clipObjects = nullptr;
    uint32_t clipCount = 0;
    bool hasCurveOnlyClips = false; // some clip has no muscle clip and is posed from its curves
    // Per clip whether it has events, and whether any has: a clip's events
    // changing tells its users, which bind anew.
    bool* clipHasEvents = nullptr;
    bool anyClipHasEvents = false;
    bool multiThreadedStateMachine = false; // the controller's, taken at bind
    int32_t evaluationStage = 0;
    AnimatorGenericBindings* bindings = nullptr; // null without an animation set
    AnimatorEvaluation* evaluation = nullptr;
    AnimatorHumanRig* human = nullptr; // human avatars only
    AnimatorSkeletonRig* skeleton = nullptr; // generic avatars without a transform hierarchy
    float stepDeltaTime = 0.0f;
    bool writePending = false;
    // The last write job left no transform change for the root's walk to send.
    bool transformChangesSettled = false;
    bool firstEvaluation = true;
    // The evaluation's settings scripts may change while bound.
    float feetPivotActive = 1.0f;
    bool stabilizeFeet = false;
    bool layersAffectMassCenter = false;
    trovel::RootMotionRecord rootMotion;
    // Frees nothing until the records go: nothing of them is freed earlier.
    trovel::memory::ChainedAllocator arena;
};
