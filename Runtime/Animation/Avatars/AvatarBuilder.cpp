#include "Runtime/Animation/Avatars/AvatarBuilder.h"

#include <map>
#include <vector>

#include "Runtime/Animation/Avatars/Avatar.h"
#include "Runtime/Animation/Avatars/PathTable.h"
#include "Runtime/Animation/Kernel/AvatarRecords.h"
#include "Runtime/Animation/Kernel/KernelMath.h"
#include "Runtime/Animation/Kernel/Skeleton.h"
#include "Runtime/Animation/Kernel/TrovelAllocator.h"
#include "Runtime/Core/Utilities/Word.h"
#include "Runtime/Scene/GameObject.h"
#include "Runtime/Scene/Transform.h"

using namespace trovel;

namespace
{
// One build's records live in blocks of this size until the avatar has copied them.
const size_t kScratchBlockSize = 30720;

struct TransformRecord
{
    EngineString name;
    EngineString path; // from just below the top ancestor; empty for the top itself
    Transform* transform;
};

Transform* TopAncestor(Transform& transform)
{
    Transform* top = &transform;
    while (top->GetParent() != nullptr)
        top = top->GetParent();
    return top;
}

// Depth first, each transform before its children, children in their order.
void CollectTransforms(Transform& transform, const Transform* top, std::vector<TransformRecord>& records)
{
    TransformRecord record;
    record.name = transform.GetName();
    record.path = transform.GetPathFrom(top);
    record.transform = &transform;
    records.push_back(record);
    for (size_t i = 0; i < transform.GetChildrenCount(); ++i)
        CollectTransforms(transform.GetChild(i), top, records);
}

int FindRecordByName(const std::vector<TransformRecord>& records, const std::string& name)
{
    for (size_t i = 0; i < records.size(); ++i)
        if (name == records[i].name.c_str())
            return static_cast<int>(i);
    return -1;
}

// The name ID: the hash of the path's last component (the whole path without '/').
uint32_t NameID(const EngineString& path)
{
    const std::string text(path.c_str());
    const size_t slash = text.rfind('/');
    return AvatarPathHash(slash == std::string::npos ? text.c_str() : text.c_str() + slash + 1);
}

std::string Failure(const Orvix::GameObject& go, const std::string& reason)
{
    return std::string(Format("AvatarBuilder '%s': %s", go.GetName(), reason.c_str()).c_str());
}

xform LocalPoseOf(const Transform& transform)
{
    const Vector3f& t = transform.GetLocalPosition();
    const Quaternionf& q = transform.GetLocalRotation();
    const Vector3f& s = transform.GetLocalScale();
    return xform(float4(t.x, t.y, t.z, 0.0f), float4(q.x, q.y, q.z, q.w), float4(s.x, s.y, s.z, 1.0f));
}
}

std::string BuildGenericAvatar(Avatar& avatar, Orvix::GameObject& go, const std::string& rootMotionBoneName)
{
    Transform* root = go.GetTransformComponent();
    if (root == nullptr)
        return Failure(go, "the game object has no Transform");
    std::vector<TransformRecord> records;
    CollectTransforms(*root, TopAncestor(*root), records);
    if (!rootMotionBoneName.empty() && FindRecordByName(records, rootMotionBoneName) < 0)
        return Failure(go, "Cannot find root motion transform '" + rootMotionBoneName + "'");

    memory::ChainedAllocator scratch(kScratchBlockSize);
    PathTable paths;
    const uint32_t count = static_cast<uint32_t>(records.size());
    Skeleton* skeleton = SkeletonCreate(count, 0, scratch);
    uint32_t* nameIDs = scratch.ConstructArray<uint32_t>(count, 4);
    SkeletonPose* skeletonPose = SkeletonPoseCreate(skeleton, scratch);
    SkeletonPose* globalPose = SkeletonPoseCreate(skeleton, scratch);
    SkeletonPose* defaultPose = SkeletonPoseCreate(skeleton, scratch);
    if (skeleton == nullptr || nameIDs == nullptr || skeletonPose == nullptr || globalPose == nullptr || defaultPose == nullptr)
        return Failure(go, "out of memory");
    std::map<const Transform*, int32_t> nodeOf;
    for (uint32_t i = 0; i < count; ++i)
    {
        const TransformRecord& record = records[i];
        nodeOf.insert(std::make_pair(record.transform, static_cast<int32_t>(i)));
        const std::map<const Transform*, int32_t>::const_iterator parent = nodeOf.find(record.transform->GetParent());
        skeleton->m_Node[i].m_ParentId = parent != nodeOf.end() && parent->second != static_cast<int32_t>(i) ? parent->second : -1;
        skeleton->m_Node[i].m_AxesId = -1;
        skeleton->m_ID[i] = AddPathToTable(paths, record.path.c_str());
        nameIDs[i] = NameID(record.path);
        // A generic description carries no reference pose: identities.
        skeletonPose->m_X[i] = XformIdentity();
        defaultPose->m_X[i] = LocalPoseOf(*record.transform);
    }
    SkeletonPoseLocalToGlobal(skeleton, skeletonPose, globalPose);

    // The root-motion node: the first transform of that name; the chain from
    // node 0 down to it becomes the root-motion skeleton.
    const int rootMotion = FindRecordByName(records, rootMotionBoneName);
    Skeleton* rootMotionSkeleton = nullptr;
    xform rootMotionX = XformIdentity();
    if (rootMotion >= 0)
    {
        rootMotionX = globalPose->m_X[rootMotion];
        std::vector<int32_t> chain;
        for (int32_t node = rootMotion; node >= 0; node = node == 0 ? -1 : skeleton->m_Node[node].m_ParentId)
            chain.insert(chain.begin(), node);
        rootMotionSkeleton = SkeletonCreate(static_cast<uint32_t>(chain.size()), 0, scratch);
        if (rootMotionSkeleton == nullptr)
            return Failure(go, "out of memory");
        for (size_t k = 0; k < chain.size(); ++k)
        {
            rootMotionSkeleton->m_Node[k].m_ParentId = static_cast<int32_t>(k) - 1;
            rootMotionSkeleton->m_Node[k].m_AxesId = -1;
            rootMotionSkeleton->m_ID[k] = skeleton->m_ID[chain[k]];
        }
    }
    AvatarConstant* constant = CreateAvatarConstant(skeleton, skeletonPose, defaultPose, nullptr, rootMotionSkeleton,
                                                    rootMotion, rootMotionX, scratch);
    if (constant == nullptr)
        return Failure(go, "out of memory");
    constant->m_SkeletonNameIDCount = count;
    constant->m_SkeletonNameIDArray.Set(nameIDs);
    avatar.SetAsset(constant, paths);
    return std::string();
}
