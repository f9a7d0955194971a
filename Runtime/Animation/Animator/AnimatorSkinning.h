#pragma once
#include <cstdint>

class Animator;
struct JobFence;
struct Matrix4x4f;

// The skeleton node of each bone-name hash, written until the first one the
// avatar lacks (its -1 included), which is reported naming the avatar. False
// with a transform hierarchy (the bones are transforms then), without an
// avatar skeleton, or when a hash is missing.
[[nodiscard]] bool MapBonesToAvatarSkeleton(Animator& animator, const uint32_t* hashes, uint32_t count, uint16_t* out);
// The Animator's fence of the last job reading its pose: a skinned mesh's
// skin-matrix job is scheduled after it and stored in its place.
JobFence& GetEvaluationFence(Animator& animator);
// Skin matrices from the Animator's pose in the world: each bone's frame
// seen from `rootNode` (its position and rotation), times its bind pose.
// Without a pose every matrix is the identity and the failure is reported.
[[nodiscard]] bool ComputeAnimatorSkinMatrices(const Animator& animator, const uint16_t* nodes, uint32_t count, uint16_t rootNode,
                                 const Matrix4x4f* bindPoses, Matrix4x4f* out);
// Skinned meshes reach the two above while installed.
void InstallAnimatorSkinning(bool install);
