#pragma once
#include <cstdint>

// What an Animator on a human avatar keeps beside its controller records:
// the avatar's evaluation records, and the scene transform of every avatar
// skeleton node. The layer pass fills the output human pose; the retarget
// turns it into the avatar's skeleton pose, scripts may add IK goals, and
// the write pass puts the nodes the human drives onto their transforms.
class Transform;
struct ExposedTransforms;
namespace trovel
{
struct AvatarConstant;
struct AvatarInput;
struct AvatarMemory;
struct AvatarOutput;
struct AvatarWorkspace;
struct ControllerConstant;
struct StateMachineOutput;
struct RootMotionRecord;
struct SkeletonPose;
struct ValueArray;
struct ValueArrayConstant;
struct xform;
namespace memory { class Allocator; }
}

struct AnimatorHumanRig
{
    const trovel::AvatarConstant* avatar;
    trovel::AvatarInput* input;
    trovel::AvatarMemory* memory;
    trovel::AvatarOutput* output;
    trovel::AvatarWorkspace* workspace;
    uint32_t nodeCount;
    // Per avatar skeleton node; null where the scene has none. Without a
    // transform hierarchy only the exposed transforms are here.
    Transform** nodes;
    bool poseReady;    // a retarget left a skeleton pose to write
    bool hierarchy;    // the bones are transforms; otherwise the pose stays in `globalPose`
    trovel::SkeletonPose* globalPose; // without a hierarchy: the skeleton in the world
    // Without a hierarchy: per node the position, rotation and scale value a
    // curve drives (-1 none), for the nodes the human does not drive.
    int32_t* nodeValueIndices;
    ExposedTransforms* exposed; // without a hierarchy: what the pose places
};

// Null unless `avatar` is human. `root` is the transform that plays the
// avatar skeleton's root. With `hierarchy` the nodes are found below it by
// path hash; without, the skeleton is evaluated on its own and only the
// transforms left directly below the root (the exposed ones) are found, by
// their names' hash.
// `values` (may be null) lays out the curves' values by the hash of their
// path below the Animator; `nodePaths` (may be null) gives that hash per
// node, 0 for a node without a known path.
AnimatorHumanRig* CreateAnimatorHumanRig(const trovel::AvatarConstant* avatar, Transform& root, bool hierarchy,
                                         const trovel::ValueArrayConstant* values, const uint32_t* nodePaths,
                                         trovel::memory::Allocator& allocator);
// Null is ignored.
void DestroyAnimatorHumanRig(AnimatorHumanRig* rig, trovel::memory::Allocator& allocator);

// Whether any state the machines play asks for IK on the feet.
bool AnyStateWantsFeetIK(trovel::StateMachineOutput* const* outputs, uint32_t machineCount);

// After the layer pass: the feet pivot. The step's root motion is corrected by
// how far the pivot between the feet slid since the last step (times
// `feetPivotActive`), and the pivot moves toward the foot that moves less.
void MoveHumanFeetPivot(AnimatorHumanRig& rig, trovel::RootMotionRecord& motion, float feetPivotActive);
// The evaluated human pose onto the skeleton, placed at `avatarX` (the
// avatar root in the world): retarget (with the feet's IK when asked), the
// IK of the goals it left, then the avatar skeleton pose; the goals are left
// where the limbs end, for scripts. Job-safe.
// `motion` is the step's root motion: the body frame it predicts tells
// stabilized feet how fast the body went.
void RetargetHumanRig(AnimatorHumanRig& rig, const trovel::ControllerConstant& controller, const trovel::xform& avatarX,
                      const trovel::RootMotionRecord& motion, float deltaTime);
// After scripts set goals: solve them and rebuild the avatar skeleton pose.
void SolveHumanRigGoals(AnimatorHumanRig& rig, const trovel::ControllerConstant& controller);
// The skeleton pose's local frames onto the transforms of every node (the
// root stays where root motion put it; nodes the human does not drive take
// the avatar's pose). Without a hierarchy: the pose in the world instead,
// ready for the exposed transforms and skinning, the nodes the human does
// not drive taken from `values` (or their default pose). Job-safe.
void WriteHumanRigTransforms(AnimatorHumanRig& rig, const trovel::ValueArray* values);
// Without a hierarchy, on the main thread: each exposed transform takes its
// node's place in the world.
void PlaceExposedTransforms(const AnimatorHumanRig& rig);
