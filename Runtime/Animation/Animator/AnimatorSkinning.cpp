// What skinned meshes ask of an Animator without its transform hierarchy:
// which skeleton node each bone is, and the bones' matrices from the
// Animator's pose.
#include "Runtime/Animation/Animator/AnimatorSkinning.h"

#include <string>

#include "Runtime/Animation/Animator/Animator.h"
#include "Runtime/Animation/Avatars/Avatar.h"
#include "Runtime/Animation/Kernel/Avatar/AvatarRecords.h"
#include "Runtime/Animation/Kernel/Skeleton/Skeleton.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/Meshes/Skinning/SkinnedMeshRenderer.h"

using namespace trovel;

namespace
{
Vector3f PoseVector(const float4& v) { return Vector3f(v.x, v.y, v.z); }
// A rotation that is not of unit length would distort the matrices built from it.
Quaternionf PoseRotation(const float4& q) { return NormalizeSafe(Quaternionf(q.x, q.y, q.z, q.w)); }

// Adapts the call for renderers that hold only an Object: one that is not an Animator gives false.
// The sign is tested before the cast, since a count of -1 would become 4294967295.
bool MapSkinBoneHashes(Object& object, const uint32_t* hashes, int count, uint16_t* out)
{
    Animator* animator = ObjectCast<Animator>(&object);
    return animator != nullptr && count >= 0 &&
           MapBonesToAvatarSkeleton(*animator, hashes, static_cast<uint32_t>(count), out);
}

bool ComputeSkinPalette(Object& object, const uint16_t* nodes, int count, uint16_t rootNode,
                         const Matrix4x4f* bindPoses, Matrix4x4f* out)
{
    Animator* animator = ObjectCast<Animator>(&object);
    return animator != nullptr && count >= 0 &&
           ComputeAnimatorSkinMatrices(*animator, nodes, static_cast<uint32_t>(count), rootNode, bindPoses, out);
}

// Null when the object is not an Animator. Otherwise the address of the Animator's own fence, so a
// caller that stores a new job through it replaces the one kept there.
JobFence* EvaluationFenceOf(Object& object)
{
    Animator* animator = ObjectCast<Animator>(&object);
    return animator != nullptr ? &GetEvaluationFence(*animator) : nullptr;
}

// Filled by position: the order has to follow the members of SkinnedMeshAnimatorHooks.
const SkinnedMeshAnimatorHooks kSkinningHooks = {&MapSkinBoneHashes, &ComputeSkinPalette, &EvaluationFenceOf};
}

namespace
{
// The line the bone-mapping error has always carried.
const int kBonesDoNotMatchLine = 45;
}

bool MapBonesToAvatarSkeleton(Animator& animator, const uint32_t* hashes, uint32_t count, uint16_t* out)
{
    // With its transforms the Animator moves the bones themselves.
    if (animator.GetHasTransformHierarchy())
        return false;
    animator.EnsureBound();
    const Avatar* avatar = animator.GetAvatar();
    const AvatarConstant* constant = avatar != nullptr && avatar->IsValid() ? avatar->GetAsset() : nullptr;
    if (constant == nullptr || constant->m_AvatarSkeleton.IsNull())
        return false;
    const Skeleton* skeleton = constant->m_AvatarSkeleton.Get();
    for (uint32_t i = 0; i < count; ++i)
    {
        const int32_t node = SkeletonFindNode(skeleton, hashes[i]);
        // A node of -1 is stored as 65535, which the range check in ComputeAnimatorSkinMatrices
        // turns down for a pose of up to 65535 nodes.
        out[i] = static_cast<uint16_t>(static_cast<int16_t>(node));
        if (node == -1)
        {
            const std::string message = std::string("The input bones do not match the skeleton of the Avatar(") +
                                        avatar->GetName() +
                                        ").\nPlease check if the Avatar is generated in optimized mode, or if the "
                                        "Avatar is valid for the attached SkinnedMeshRenderer.";
            ReportMessageAtLine(message.c_str(), kLogModeError, kBonesDoNotMatchLine, avatar->GetInstanceID());
            return false;
        }
    }
    return true;
}

JobFence& GetEvaluationFence(Animator& animator)
{
    return animator.GetEvaluationFence();
}

bool ComputeAnimatorSkinMatrices(const Animator& animator, const uint16_t* nodes, uint32_t count, uint16_t rootNode,
                                 const Matrix4x4f* bindPoses, Matrix4x4f* out)
{
    // May receive a pose that this call has to give back, so both exits release it, and pose is
    // not read after that.
    SkeletonPose* temporary = nullptr;
    const SkeletonPose* pose = animator.GetGlobalSkeletonPose(&temporary);
    // The indices are all checked before the first matrix is written, so out ends up either fully
    // computed or all identity, not a mixture.
    bool inRange = pose != nullptr && rootNode < pose->m_Count;
    for (uint32_t i = 0; inRange && i < count; ++i)
        inRange = nodes[i] < pose->m_Count;
    if (!inRange)
    {
        Animator::ReleaseGlobalSkeletonPose(temporary);
        ErrorString("no animated pose. thread failure.");
        for (uint32_t i = 0; i < count; ++i)
            out[i].SetIdentity();
        // True even here, so a caller learns of the failure from the log and the identities, not
        // from the return value.
        return true;
    }
    // The mesh is drawn relative to its root node, whose scale it does not take.
    const xform& root = pose->m_X[rootNode];
    Matrix4x4f rootInverse;
    rootInverse.SetTRInverse(PoseVector(root.t), PoseRotation(root.q));
    for (uint32_t i = 0; i < count; ++i)
    {
        const xform& bone = pose->m_X[nodes[i]];
        Matrix4x4f world;
        world.SetTRS(PoseVector(bone.t), PoseRotation(bone.q), PoseVector(bone.s));
        // Read right to left: mesh space to bone, bone to the pose's space, then into the root
        // node's frame. With unrotated, unscaled nodes, a root at x = 2 and a bone at x = 5 give a
        // shift of 3 after the bind pose.
        out[i] = rootInverse * world * bindPoses[i];
    }
    Animator::ReleaseGlobalSkeletonPose(temporary);
    return true;
}

const SkinnedMeshAnimatorHooks& GetAnimatorSkinningHooks()
{
    return kSkinningHooks;
}
