#pragma once
#include <cstdint>

// The skeleton-only form of an Animator whose transform hierarchy was
// optimised away: the avatar skeleton is posed from the curves' values, kept
// in the world for skinned meshes, and the few transforms left below the
// avatar root (the exposed ones) are placed from it.
class Transform;
namespace trovel
{
struct AvatarConstant;
struct Skeleton;
struct SkeletonPose;
struct ValueArray;
struct ValueArrayConstant;
struct xform;
namespace memory { class Allocator; }
}

// The transforms directly below the avatar root whose name is a skeleton
// node's. Each follows its node, or, when it carries a skinned mesh naming a
// root bone, that bone's node (the mesh is skinned relative to it). Held by
// instance ID: a script may destroy one while the Animator stays bound.
struct ExposedTransforms
{
    uint32_t count;
    int32_t* instanceIDs;
    int32_t* nodes;
};

// The node whose name (the last part of its path) `transform` bears; -1 for none, never the root.
int32_t FindExposedNode(const trovel::AvatarConstant& avatar, const Transform& transform);
// Fills nodes[n] (empty entries only) with the first transform directly
// below `root` that bears node n's name: what an optimised hierarchy exposes.
void FindExposedTransforms(const trovel::AvatarConstant& avatar, Transform& root, Transform** nodes);
ExposedTransforms* CreateExposedTransforms(const trovel::AvatarConstant& avatar, Transform& root,
                                           trovel::memory::Allocator& allocator);
// Null is ignored.
void DestroyExposedTransforms(ExposedTransforms* exposed, trovel::memory::Allocator& allocator);
// Main thread: each live exposed transform takes its node's world position and rotation.
void PlaceExposedTransforms(const ExposedTransforms& exposed, const trovel::SkeletonPose& globalPose);

// Three value indices per node (position, rotation, scale; -1 none) of the
// transform curves whose path hash `nodePaths` gives for the node (0: none).
// Node 0, the avatar root, is never bound.
int32_t* BindNodeValues(const trovel::Skeleton& skeleton, const trovel::ValueArrayConstant* values,
                        const uint32_t* nodePaths, trovel::memory::Allocator& allocator);

// The pose a node rests in where no curve drives it: the avatar's default
// pose (the scene's when it was built), else its skeleton pose; null when
// neither covers the skeleton.
const trovel::SkeletonPose* RestPose(const trovel::AvatarConstant& avatar);
// The rest pose with node 0 at `avatarX`, in the world.
void DefaultGlobalPose(const trovel::AvatarConstant& avatar, const trovel::xform& avatarX, trovel::SkeletonPose& out);

// A generic avatar without its transform hierarchy.
struct AnimatorSkeletonRig
{
    const trovel::AvatarConstant* avatar;
    int32_t* nodeValueIndices; // BindNodeValues
    trovel::SkeletonPose* localPose;
    trovel::SkeletonPose* globalPose;
    ExposedTransforms* exposed;
    bool poseReady; // this frame's global pose is written
};

// Null unless the avatar has a skeleton and a rest pose. `root` is the
// avatar root; `values` and `nodePaths` as for BindNodeValues.
AnimatorSkeletonRig* CreateAnimatorSkeletonRig(const trovel::AvatarConstant* avatar, Transform& root,
                                               const trovel::ValueArrayConstant* values, const uint32_t* nodePaths,
                                               trovel::memory::Allocator& allocator);
void DestroyAnimatorSkeletonRig(AnimatorSkeletonRig* rig, trovel::memory::Allocator& allocator);
// Without a hierarchy a value that poses a node and that no clip drives
// rests at the node's rest pose, not at the zero the curve layout starts from.
// `nodeValueIndices` as BindNodeValues gives them; null is ignored.
void SetNodeDefaultValues(const trovel::AvatarConstant& avatar, const int32_t* nodeValueIndices,
                          trovel::ValueArray& defaults);
// The evaluated values onto the skeleton (the rest pose where no curve
// drives a node), node 0 at `avatarX`, then into the world. Job-safe.
void PoseAnimatorSkeletonRig(AnimatorSkeletonRig& rig, const trovel::ValueArray& values, const trovel::xform& avatarX);
