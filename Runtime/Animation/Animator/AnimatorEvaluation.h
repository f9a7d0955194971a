#pragma once
#include <cstdint>
#include <vector>

struct AnimationSetBindings;
struct SampledTransformValues;
namespace trovel
{
struct ControllerConstant;
struct StateMachineMemory;
struct StateMachineOutput;
struct RootMotionRecord;
struct ValueArray;
struct Human;
struct HumanPose;
struct AvatarConstant;
struct float4;
namespace memory { class Allocator; }
}

// The layer pass of one Animator: every layer's current state, cross-faded
// with its next state (or with the frozen result of an interrupted
// transition), sampled through the controller's animation set into the
// dynamic values, and blended layer by layer (override or additive, by the
// layer's weight and mask) into one output array. Runs inside the Animator's
// evaluation job: it touches only its own buffers and the shared constants.
struct AnimatorEvaluation;

// Buffers for `set` (shared, read-only), whose defaults (dynamic values
// layout) stand in for every value no state drives; null for a set without
// dynamic values. `leafCapacity` is the most leaves one state reports. With a `human` (kept
// by the caller) the layers also yield the human pose of their clips.
AnimatorEvaluation* CreateAnimatorEvaluation(const AnimationSetBindings& set, const trovel::ValueArray& defaults,
                                             uint32_t layerCount, uint32_t leafCapacity, const trovel::Human* human,
                                             trovel::memory::Allocator& allocator);
// Null is ignored.
void DestroyAnimatorEvaluation(AnimatorEvaluation* evaluation, trovel::memory::Allocator& allocator);

// A generic avatar's root-motion bone: `avatar` (kept by the caller) and, per
// node of its root-motion chain, three value indices (position, rotation,
// scale; -1 not animated). The motion each clip extracts is then taken out of
// the bone's own values, so the bone does not travel twice.
void SetRootMotionBone(AnimatorEvaluation& evaluation, const trovel::AvatarConstant& avatar,
                       const int32_t* nodeValueIndices, trovel::memory::Allocator& allocator);

// Whether some state of the layer plays without writing defaults, on the
// layer's last result (which is then kept every step); false when made.
void SetLayerKeepsResult(AnimatorEvaluation& evaluation, uint32_t layer, bool keeps);

struct LayerPassInput
{
    const trovel::ControllerConstant* constant;
    const float* layerWeights;                       // per layer; layer 0 always plays at 1
    trovel::StateMachineOutput* const* outputs;      // per state machine
    trovel::StateMachineMemory* const* memories;     // per state machine
    trovel::ValueArray* parameters;                  // curve-driven parameters are copied back here
    float deltaTime;                                 // the step's time (speed applied)
    bool linearVelocityBlending;
    bool stabilizeFeet;                              // measure how fast the clips move the feet
    int32_t targetIndex;                             // the match target (0 root, 1 body, 2-5 goals)
    float targetTime;                                // and its normalized time
    trovel::HumanPose* humanPose;                    // human avatars: the blended pose
    trovel::HumanPose* humanBasePose;                // and the base pose the retarget starts from
    bool clipsHaveEvents;                            // some clip of the controller has events: no lean step
};

// The layers' last results (values, root motion and, for a human, pose) as a
// recording keeps them, and back; a copy of another shape restores nothing (false).
void SaveLayerResults(const AnimatorEvaluation& evaluation, std::vector<uint8_t>& out);
[[nodiscard]] bool RestoreLayerResults(AnimatorEvaluation& evaluation, const std::vector<uint8_t>& in);

// Evaluates all layers into the output values and, when the set has root
// curves, the frame's root motion into `rootMotion` (velocities per second;
// zero with a zero step).
void EvaluateLayers(const LayerPassInput& input, AnimatorEvaluation& evaluation, trovel::RootMotionRecord& rootMotion);
// The output values; those a lean step left to the write are filled first.
const trovel::ValueArray& GetEvaluatedValues(AnimatorEvaluation& evaluation);
// After a lean step (one clip alone over transform values only): its clip
// sampled, and how the transform values map to the samples, for a write
// straight into the transforms. False after a full step: the values are
// then GetEvaluatedValues'. Samples are in the calling thread's buffer,
// valid until its next evaluation.
bool GetLeanSamples(AnimatorEvaluation& evaluation, SampledTransformValues& out);
// Ask for what GetLeanSamples reads, in two stages a pass runs an Animator
// or more apart (the second reads what the first asked for): the record's
// own lines, then the lean clip's memory.
void PrefetchLeanSamples(const AnimatorEvaluation& evaluation);
void PrefetchLeanClipMemory(const AnimatorEvaluation& evaluation);
// The same for the layer pass, after PrefetchLeanSamples: the small arrays
// its step writes.
void PrefetchLayerPass(const AnimatorEvaluation& evaluation);
// With stabilized feet on a human: the fastest the clips moved the left and right foot (linear),
// then the left and right (angular), per second; zero otherwise.
trovel::float4 GetEvaluatedFeetSpeeds(const AnimatorEvaluation& evaluation);

// One clip a layer played in the last step, for events.
struct EvaluatedClip
{
    int32_t clipIndex;  // in the controller's clip list
    int32_t layerIndex;
    uint32_t stateID;   // the state's full path hash
    float weight;
    float previousTime; // normalized times of the state
    float time;
    float speed;
};
uint32_t GetEvaluatedClipCount(const AnimatorEvaluation& evaluation);
const EvaluatedClip& GetEvaluatedClip(const AnimatorEvaluation& evaluation, uint32_t index);
