/*
 * Poses an avatar's skeleton without needing a transform for every node. CreateAnimatorSkeletonRig
 * does the matching once: curve values to nodes by path hash, and the root's direct children to
 * nodes by name hash. After that PoseAnimatorSkeletonRig turns evaluated values into a local and
 * then a global pose, and PlaceExposedTransforms moves the matched children to their nodes in a
 * global pose. Node 0 stands for the avatar root, so name and curve matching start at node 1 and
 * the root's place comes from the avatarX passed in.
 */
#include "Runtime/Animation/Animator/AvatarSkeletonRig.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "Runtime/Animation/Kernel/Avatar/AvatarPasses.h"
#include "Runtime/Animation/Kernel/Avatar/AvatarRecords.h"
#include "Runtime/Animation/Kernel/Skeleton/Skeleton.h"
#include "Runtime/Animation/Kernel/Shared/TrovelAllocator.h"
#include "Runtime/Animation/Kernel/Clips/ValueArray.h"
#include "Runtime/Core/Utilities/Hashing/CRC32.h"
#include "Runtime/Meshes/Mesh/Mesh.h"
#include "Runtime/Meshes/Skinning/SkinnedMeshRenderer.h"
#include "Runtime/Scene/GameObject/GameObject.h"
#include "Runtime/Scene/Transform/Transform.h"

using namespace trovel;

int32_t FindExposedNode(const AvatarConstant& avatar, const Transform& transform)
{
    const Skeleton* skeleton = avatar.m_AvatarSkeleton.Get();
    if (skeleton == nullptr)
        return -1;
    const uint32_t count = std::min(avatar.m_SkeletonNameIDCount, skeleton->m_Count);
    const char* name = transform.GetName();
    const uint32_t hash = ComputeCRC32(name, std::strlen(name));
    // Only hashes are compared, and of nodes sharing a name the lowest index wins.
    for (uint32_t n = 1; n < count; ++n)
        if (avatar.m_SkeletonNameIDArray[n] == hash)
            return static_cast<int32_t>(n);
    return -1;
}

// The array needs an entry for every node FindExposedNode can return, with null where a transform
// is wanted. Grandchildren are not searched.
void FindExposedTransforms(const AvatarConstant& avatar, Transform& root, Transform** nodes)
{
    for (size_t c = 0; c < root.GetChildrenCount(); ++c)
    {
        const int32_t node = FindExposedNode(avatar, root.GetChild(c));
        if (node > 0 && nodes[node] == nullptr)
            nodes[node] = &root.GetChild(c);
    }
}

ExposedTransforms* CreateExposedTransforms(const AvatarConstant& avatar, Transform& root, memory::Allocator& alloc)
{
    ExposedTransforms* exposed = alloc.Construct<ExposedTransforms>();
    exposed->count = 0;
    exposed->instanceIDs = nullptr;
    exposed->nodes = nullptr;
    const Skeleton* skeleton = avatar.m_AvatarSkeleton.Get();
    if (skeleton == nullptr)
        return exposed;
    std::vector<std::pair<int32_t, int32_t> > found;
    for (size_t c = 0; c < root.GetChildrenCount(); ++c)
    {
        Transform& child = root.GetChild(c);
        int32_t node = FindExposedNode(avatar, child);
        // A child must bear a node's name to be listed at all; a root bone only changes which node
        // it follows.
        if (node < 0)
            continue;
        // A skinned mesh is drawn relative to its root bone's node.
        const SkinnedMeshRenderer* skin = static_cast<const SkinnedMeshRenderer*>(
            child.GetGameObject().QueryComponentByType(SkinnedMeshRenderer::kClassID));
        const Mesh* mesh = skin != nullptr ? skin->GetMesh() : nullptr;
        if (mesh != nullptr && mesh->GetRootBoneNameHash() != 0)
        {
            const int32_t rootBone = SkeletonFindNode(skeleton, mesh->GetRootBoneNameHash());
            // Node 0 is accepted here, unlike in the name search. A hash that the skeleton lacks
            // leaves the child on the node of its own name.
            if (rootBone >= 0)
                node = rootBone;
        }
        found.push_back(std::make_pair(child.GetInstanceID(), node));
    }
    exposed->count = static_cast<uint32_t>(found.size());
    // One spare entry keeps the allocation from being empty when nothing was found; count excludes
    // it.
    exposed->instanceIDs = alloc.ConstructArray<int32_t>(found.size() + 1);
    exposed->nodes = alloc.ConstructArray<int32_t>(found.size() + 1);
    for (size_t i = 0; i < found.size(); ++i)
    {
        exposed->instanceIDs[i] = found[i].first;
        exposed->nodes[i] = found[i].second;
    }
    return exposed;
}

void DestroyExposedTransforms(ExposedTransforms* exposed, memory::Allocator& alloc)
{
    if (exposed == nullptr)
        return;
    alloc.Deallocate(exposed->instanceIDs);
    alloc.Deallocate(exposed->nodes);
    alloc.Deallocate(exposed);
}

void PlaceExposedTransforms(const ExposedTransforms& exposed, const SkeletonPose& globalPose)
{
    for (uint32_t i = 0; i < exposed.count; ++i)
    {
        Transform* transform = ObjectCast<Transform>(Object::IDToPointer(exposed.instanceIDs[i]));
        const int32_t node = exposed.nodes[i];
        // An entry whose transform has been destroyed is skipped. The node range is tested against
        // the pose given here, since the entries were made without it.
        if (transform == nullptr || node < 0 || static_cast<uint32_t>(node) >= globalPose.m_Count)
            continue;
        const xform& x = globalPose.m_X[node];
        const Quaternionf q = NormalizeSafe(Quaternionf(x.q.x, x.q.y, x.q.z, x.q.w));
        // The node's scale is not passed on; the transform keeps its own.
        transform->SetPositionAndRotation(Vector3f(x.t.x, x.t.y, x.t.z), q);
    }
}

// Entry 3 * node + part holds the value's index, so the rotation of node 4 sits at 13. A value of
// another type gets part -1 and skips the search; if two values name the same node and part, the
// later one stays. The caller has to free the array with the same allocator.
int32_t* BindNodeValues(const Skeleton& skeleton, const ValueArrayConstant* values, const uint32_t* nodePaths,
                        memory::Allocator& alloc)
{
    int32_t* indices = alloc.ConstructArray<int32_t>(3 * skeleton.m_Count + 1);
    std::fill(indices, indices + 3 * skeleton.m_Count + 1, -1);
    for (uint32_t v = 0; values != nullptr && nodePaths != nullptr && v < values->m_Count; ++v)
    {
        const ValueConstant& value = values->m_ValueArray[v];
        const int part = value.m_Type == kPositionType ? 0 : value.m_Type == kQuaternionType ? 1
                         : value.m_Type == kScaleType ? 2 : -1;
        for (uint32_t node = 1; part >= 0 && node < skeleton.m_Count; ++node)
            if (nodePaths[node] != 0 && nodePaths[node] == value.m_ID)
            {
                indices[3 * node + part] = static_cast<int32_t>(value.m_Index);
                break;
            }
    }
    return indices;
}

// A pose with fewer nodes than the skeleton counts as absent, because callers index it up to the
// skeleton's node count: for 50 nodes, a default pose of 40 gives way to the skeleton pose.
const SkeletonPose* RestPose(const AvatarConstant& avatar)
{
    const Skeleton* skeleton = avatar.m_AvatarSkeleton.Get();
    const SkeletonPose* pose = avatar.m_DefaultPose.Get();
    if (pose == nullptr || skeleton == nullptr || pose->m_Count < skeleton->m_Count)
        pose = avatar.m_AvatarSkeletonPose.Get();
    return pose != nullptr && skeleton != nullptr && pose->m_Count >= skeleton->m_Count ? pose : nullptr;
}

// Leaves out untouched when there is no rest pose or out has too few nodes.
void DefaultGlobalPose(const AvatarConstant& avatar, const xform& avatarX, SkeletonPose& out)
{
    const Skeleton* skeleton = avatar.m_AvatarSkeleton.Get();
    const SkeletonPose* pose = RestPose(avatar);
    if (skeleton == nullptr || pose == nullptr || out.m_Count < skeleton->m_Count || pose->m_Count < skeleton->m_Count)
        return;
    // Composing in place is safe: a node's parent comes before it.
    for (uint32_t i = 0; i < skeleton->m_Count; ++i)
        out.m_X[i] = pose->m_X[i];
    out.m_X[0] = avatarX;
    SkeletonPoseLocalToGlobal(skeleton, &out, &out);
}

// The rest pose is demanded here because PoseAnimatorSkeletonRig passes it on without a test. The
// rig borrows the avatar, which has to outlive it, and owns its other members.
AnimatorSkeletonRig* CreateAnimatorSkeletonRig(const AvatarConstant* avatar, Transform& root,
                                               const ValueArrayConstant* values, const uint32_t* nodePaths,
                                               memory::Allocator& alloc)
{
    if (avatar == nullptr || avatar->m_AvatarSkeleton.IsNull() || avatar->m_AvatarSkeleton->m_Count == 0 ||
        RestPose(*avatar) == nullptr)
        return nullptr;
    const Skeleton& skeleton = *avatar->m_AvatarSkeleton;
    AnimatorSkeletonRig* rig = alloc.Construct<AnimatorSkeletonRig>();
    rig->avatar = avatar;
    rig->nodeValueIndices = BindNodeValues(skeleton, values, nodePaths, alloc);
    rig->localPose = SkeletonPoseCreate(&skeleton, alloc);
    rig->globalPose = SkeletonPoseCreate(&skeleton, alloc);
    rig->exposed = CreateExposedTransforms(*avatar, root, alloc);
    rig->poseReady = false;
    return rig;
}

void DestroyAnimatorSkeletonRig(AnimatorSkeletonRig* rig, memory::Allocator& alloc)
{
    if (rig == nullptr)
        return;
    DestroyExposedTransforms(rig->exposed, alloc);
    SkeletonPoseDestroy(rig->globalPose, alloc);
    SkeletonPoseDestroy(rig->localPose, alloc);
    alloc.Deallocate(rig->nodeValueIndices);
    alloc.Deallocate(rig);
}

void SetNodeDefaultValues(const AvatarConstant& avatar, const int32_t* nodeValueIndices, ValueArray& defaults)
{
    const SkeletonPose* pose = RestPose(avatar);
    if (pose == nullptr || nodeValueIndices == nullptr)
        return;
    const uint32_t count = avatar.m_AvatarSkeleton->m_Count;
    for (uint32_t n = 1; n < count; ++n)
    {
        const int32_t* i = nodeValueIndices + 3 * n;
        const xform& x = pose->m_X[n];
        // Position, rotation and scale indices count in separate arrays, so each is tested against
        // its own count. For indices 5, -1 and 0, position 5 and scale 0 are written and no
        // rotation.
        if (i[0] >= 0 && static_cast<uint32_t>(i[0]) < defaults.m_PositionCount)
            defaults.m_PositionValues[i[0]] = float4(x.t.x, x.t.y, x.t.z, 0.0f);
        if (i[1] >= 0 && static_cast<uint32_t>(i[1]) < defaults.m_QuaternionCount)
            defaults.m_QuaternionValues[i[1]] = x.q;
        if (i[2] >= 0 && static_cast<uint32_t>(i[2]) < defaults.m_ScaleCount)
            defaults.m_ScaleValues[i[2]] = float4(x.s.x, x.s.y, x.s.z, 1.0f);
    }
}

void PoseAnimatorSkeletonRig(AnimatorSkeletonRig& rig, const ValueArray& values, const xform& avatarX)
{
    const Skeleton* skeleton = rig.avatar->m_AvatarSkeleton.Get();
    // BindNodeValues leaves node 0 unbound, so its place is written directly, before the global
    // pass that carries it down to the other nodes.
    rig.localPose->m_X[0] = avatarX;
    SkeletonPoseFromValues(skeleton, RestPose(*rig.avatar), &values, rig.nodeValueIndices,
                           rig.localPose, nullptr, 1);
    SkeletonPoseLocalToGlobal(skeleton, rig.localPose, rig.globalPose);
    rig.poseReady = true;
}
