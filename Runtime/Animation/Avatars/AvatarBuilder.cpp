/*
 * Builds an avatar from a live transform hierarchy, either as a humanoid from a HumanDescription
 * or as a generic rig with an optional root-motion bone. Both entry points flatten the hierarchy
 * into a depth-first list, turn record i into skeleton node i and finish in Assemble. The humanoid
 * path first checks description and hierarchy, since later steps index by those results untested,
 * and then derives a smaller human skeleton with joint axes. The parts live in a scratch allocator
 * that dies with the call, so Avatar::SetAsset must copy them. Functions that return a string use
 * an empty one for success.
 */
#include "Runtime/Animation/Avatars/AvatarBuilder.h"

#include <map>
#include <vector>

#include "Runtime/Animation/Avatars/Avatar.h"
#include "Runtime/Animation/Avatars/PathTable.h"
#include "Runtime/Animation/Kernel/Avatar/AvatarRecords.h"
#include "Runtime/Animation/Kernel/Human/HumanBody.h"
#include "Runtime/Animation/Kernel/Human/HumanBuild.h"
#include "Runtime/Animation/Kernel/Skeleton/Skeleton.h"
#include "Runtime/Animation/Kernel/Shared/TrovelAllocator.h"
#include "Runtime/Core/Utilities/Strings/Word.h"
#include "Runtime/Scene/GameObject/GameObject.h"
#include "Runtime/Scene/Transform/Transform.h"

using namespace trovel;

namespace
{
// One build's records live in blocks of this size until the avatar has copied them.
const size_t kScratchBlockSize = 30720;
const float kLimitDegToRad = 0.017453292f;

// One collected transform. Its position in the list becomes its node index in the avatar skeleton,
// so the list must not be reordered or trimmed once skeleton parts have been built from it.
struct TransformRecord
{
    EngineString name;
    EngineString path; // from just below the top ancestor; empty for the top itself
    // Borrowed from the scene, not owned.
    Transform* transform;
};

typedef std::vector<TransformRecord> TransformRecords;

Transform* TopAncestor(Transform& transform)
{
    Transform* top = &transform;
    while (top->GetParent() != nullptr)
        top = top->GetParent();
    return top;
}

bool PassesFilter(const std::vector<SkeletonBoneDescription>* filter, const char* name)
{
    // A missing filter and an empty one both let everything through, so a description without
    // skeleton bones keeps the whole hierarchy.
    if (filter == nullptr || filter->empty())
        return true;
    for (const SkeletonBoneDescription& bone : *filter)
        if (bone.name == name)
            return true;
    return false;
}

// Depth first, each transform before its children, children in their order;
// the filter drops transforms but never their children.
void CollectTransforms(Transform& transform, const Transform* top, const std::vector<SkeletonBoneDescription>* filter,
                       TransformRecords& records)
{
    if (PassesFilter(filter, transform.GetName()))
    {
        TransformRecord record;
        record.name = transform.GetName();
        // Paths start below the top ancestor, not below the object being built: with Model under
        // Scene, Model has the path "Model" and its child Hips has "Model/Hips".
        record.path = transform.GetPathFrom(top);
        record.transform = &transform;
        records.push_back(record);
    }
    for (size_t i = 0; i < transform.GetChildrenCount(); ++i)
        CollectTransforms(transform.GetChild(i), top, filter, records);
}

// Returns the first match at or after `from` in depth-first order, so of equal names in one branch
// the highest wins. The result doubles as a node index.
int FindRecordByName(const TransformRecords& records, const std::string& name, size_t from = 0)
{
    for (size_t i = from; i < records.size(); ++i)
        if (name == records[i].name.c_str())
            return static_cast<int>(i);
    return -1;
}

// The name ID: the hash of the path's last component (the whole path without '/').
uint32_t NameID(const EngineString& path)
{
    const std::string text(path.c_str());
    // For "Model/Hips" the last slash is at 5, so the text from index 6, "Hips", is hashed.
    const size_t slash = text.rfind('/');
    return AvatarPathHash(slash == std::string::npos ? text.c_str() : text.c_str() + slash + 1);
}

std::string Failure(const Orvix::GameObject& go, const std::string& reason)
{
    return std::string(Format("AvatarBuilder '%s': %s", go.GetName(), reason.c_str()).c_str());
}

// Hands Format three strings every time; a format with fewer placeholders leaves the trailing
// empty ones unused.
std::string Quoted(const char* format, const std::string& a, const std::string& b = std::string(),
                   const std::string& c = std::string())
{
    return std::string(Format(format, a.c_str(), b.c_str(), c.c_str()).c_str());
}

xform LocalPoseOf(const Transform& transform)
{
    const Vector3f& t = transform.GetLocalPosition();
    const Quaternionf& q = transform.GetLocalRotation();
    const Vector3f& s = transform.GetLocalScale();
    return xform(float4(t.x, t.y, t.z, 0.0f), float4(q.x, q.y, q.z, q.w), float4(s.x, s.y, s.z, 1.0f));
}

// The first human bone that carries `humanName`; -1 when none does.
int FindHumanBone(const HumanDescription& description, const char* humanName)
{
    for (size_t i = 0; i < description.human.size(); ++i)
        if (description.human[i].humanName == humanName)
            return static_cast<int>(i);
    return -1;
}

// Checks the description by itself, before a transform is looked at: required body bones need an
// entry, and neither a human bone nor a transform name may be assigned twice. Returns the first
// problem found.
std::string CheckDescription(const HumanDescription& d)
{
    for (int bone = 0; bone < kLastBodyBone; ++bone)
        if (IsRequiredBodyBone(bone) && FindHumanBone(d, GetHumanBoneName(bone)) < 0)
            return Quoted("Required human bone '%s' not found", GetHumanBoneName(bone));
    // Comparing only with earlier entries meets a pair once, at its later member. Entries with an
    // empty boneName count as unassigned and may repeat.
    for (size_t i = 0; i < d.human.size(); ++i)
        for (size_t j = 0; j < i && !d.human[i].boneName.empty(); ++j)
            if (!d.human[j].boneName.empty() && d.human[j].humanName == d.human[i].humanName)
                return Quoted("Found duplicate human bone '%s' with transform '%s' and '%s'", d.human[i].humanName,
                              d.human[i].boneName, d.human[j].boneName);
    // The reverse case: one transform cannot serve two human bones, because MapHumanBones keeps
    // just one body, one left and one right number per node.
    for (size_t i = 0; i < d.human.size(); ++i)
        for (size_t j = 0; j < i && !d.human[i].boneName.empty(); ++j)
            if (!d.human[j].boneName.empty() && d.human[j].boneName == d.human[i].boneName)
                return Quoted("Found duplicate transform '%s' for human bone '%s' and '%s'", d.human[i].boneName,
                              d.human[i].humanName, d.human[j].humanName);
    return std::string();
}

// A transform counts as its own ancestor here. The walk uses the live parents and not the records,
// so transforms that the filter dropped do not break the chain.
bool IsSelfOrAncestor(const Transform* ancestor, const Transform* transform)
{
    for (const Transform* t = transform; t != nullptr; t = t->GetParent())
        if (t == ancestor)
            return true;
    return false;
}

// Checks the description against the filtered records. The first loop makes sure that required
// body bones have a record; lookups further down use the found index without testing for -1 and
// rely on that loop.
std::string CheckHierarchy(const HumanDescription& d, const TransformRecords& records)
{
    for (int bone = 0; bone < kLastBodyBone; ++bone)
    {
        if (!IsRequiredBodyBone(bone))
            continue;
        const int human = FindHumanBone(d, GetHumanBoneName(bone));
        if (human < 0)
            return Quoted("Required human bone '%s' not found", GetHumanBoneName(bone));
        if (FindRecordByName(records, d.human[human].boneName) < 0)
            return Quoted("Transform '%s' for human bone '%s' not found", d.human[human].boneName, GetHumanBoneName(bone));
    }
    const Transform* hips = records[FindRecordByName(records, d.human[FindHumanBone(d, GetHumanBoneName(kHips))].boneName)].transform;
    // BuildHuman puts the parent of the hips at node 0 of the human skeleton, so that parent must
    // exist and must have passed the filter as well.
    const Transform* hipsParent = hips->GetParent();
    if (hipsParent == nullptr)
        return Quoted("Hips bone '%s' must have a parent", hips->GetName());
    if (FindRecordByName(records, hipsParent->GetName()) < 0)
        return Quoted("Hips bone parent '%s' must be included in the HumanDescription Skeleton", hipsParent->GetName());
    for (int bone = 0; bone < kHumanBoneCount; ++bone)
    {
        const int human = FindHumanBone(d, GetHumanBoneName(bone));
        const int record = human >= 0 ? FindRecordByName(records, d.human[human].boneName) : -1;
        if (record < 0)
            continue;
        // Optional bones on the way up may have no transform, so the climb goes on to the nearest
        // required one. A bone with an optional parent and a required grandparent is tested
        // against the grandparent.
        int ancestor = GetHumanParentBone(bone);
        while (ancestor >= 0 && !IsRequiredHumanBone(ancestor))
            ancestor = GetHumanParentBone(ancestor);
        if (ancestor < 0)
            continue;
        const Transform* above = records[FindRecordByName(records, d.human[FindHumanBone(d, GetHumanBoneName(ancestor))].boneName)].transform;
        if (!IsSelfOrAncestor(above, records[record].transform))
            return Quoted("Transform '%s' is not an ancestor of '%s'", above->GetName(), records[record].transform->GetName());
    }
    return std::string();
}

// The avatar skeleton of the collected transforms, its name IDs, the
// reference pose (local and global) and the scene's current pose.
struct SkeletonParts
{
    // These pointers lead into the scratch allocator given to BuildSkeletonParts and hold only
    // while it lives.
    Skeleton* skeleton = nullptr;
    uint32_t* nameIDs = nullptr;
    SkeletonPose* skeletonPose = nullptr;
    SkeletonPose* globalPose = nullptr;
    SkeletonPose* defaultPose = nullptr;
};

// Fills `parts` and `paths`, node i from record i, and returns false when an allocation failed.
// The records must list a parent before its children, as CollectTransforms does, because the
// parent lookup and the global pose both look back at an earlier node.
bool BuildSkeletonParts(const TransformRecords& records, const std::vector<SkeletonBoneDescription>& bones,
                        memory::Allocator& scratch, PathTable& paths, SkeletonParts& parts)
{
    const uint32_t count = static_cast<uint32_t>(records.size());
    parts.skeleton = SkeletonCreate(count, 0, scratch);
    parts.nameIDs = scratch.ConstructArray<uint32_t>(count, 4);
    parts.skeletonPose = SkeletonPoseCreate(parts.skeleton, scratch);
    parts.globalPose = SkeletonPoseCreate(parts.skeleton, scratch);
    parts.defaultPose = SkeletonPoseCreate(parts.skeleton, scratch);
    // With no records, a null nameIDs array is not a failure.
    if (parts.skeleton == nullptr || (count != 0 && parts.nameIDs == nullptr) || parts.skeletonPose == nullptr ||
        parts.globalPose == nullptr || parts.defaultPose == nullptr)
        return false;
    Skeleton* skeleton = parts.skeleton;
    std::map<const Transform*, int32_t> nodeOf;
    for (uint32_t i = 0; i < count; ++i)
    {
        const TransformRecord& record = records[i];
        nodeOf.insert(std::make_pair(record.transform, static_cast<int32_t>(i)));
        // Only the direct parent is looked up. If the filter dropped it, the node becomes a root
        // with parent -1, even when a higher ancestor was kept.
        const std::map<const Transform*, int32_t>::const_iterator parent = nodeOf.find(record.transform->GetParent());
        skeleton->m_Node[i].m_ParentId = parent != nodeOf.end() && parent->second != static_cast<int32_t>(i) ? parent->second : -1;
        skeleton->m_Node[i].m_AxesId = -1;
        // The ID goes into the skeleton while the path goes into the table, so the two belong
        // together and the same table must reach SetAsset.
        skeleton->m_ID[i] = AddPathToTable(paths, record.path.c_str());
        parts.nameIDs[i] = NameID(record.path);
        parts.defaultPose->m_X[i] = LocalPoseOf(*record.transform);
    }
    // The reference pose: the first skeleton bone may give node 0 its pose, every later one the first
    // node from node 1 on that bears its name.
    for (size_t k = 0; k < bones.size() && count != 0; ++k)
    {
        // With records Root, Hips, Arm, Hips, a later bone named Hips sets node 1, never node 3,
        // and a second such bone overwrites the first. Nodes without a matching bone keep the pose
        // that SkeletonPoseCreate gave them.
        const int node = k == 0 ? (bones[0].name == records[0].name.c_str() ? 0 : -1) : FindRecordByName(records, bones[k].name, 1);
        if (node >= 0)
            parts.skeletonPose->m_X[node] = xform(bones[k].position, bones[k].rotation, bones[k].scale);
    }
    // A node whose parent was filtered out keeps its local pose as its global one.
    for (uint32_t i = 0; i < count; ++i)
    {
        const int32_t parent = skeleton->m_Node[i].m_ParentId;
        // The parent's global pose is already final because parents have lower indices: in a chain
        // 0, 1, 2, node 2 multiplies onto the global pose of 1, which already includes 0.
        parts.globalPose->m_X[i] = parent < 0 ? parts.skeletonPose->m_X[i] : XformMul(parts.globalPose->m_X[parent], parts.skeletonPose->m_X[i]);
    }
    return true;
}

struct HumanIndices
{
    // Indexed by avatar-skeleton node; the value is the human bone carried by that node, or -1.
    // Hand values count from 0 on each side.
    std::vector<int32_t> body, left, right;
    // Compared only with zero, to decide whether a side gets a Hand.
    int leftCount = 0, rightCount = 0;

    bool Any(size_t node) const { return body[node] >= 0 || left[node] >= 0 || right[node] >= 0; }
};

HumanIndices MapHumanBones(const HumanDescription& d, const TransformRecords& records)
{
    HumanIndices indices;
    indices.body.assign(records.size(), -1);
    indices.left.assign(records.size(), -1);
    indices.right.assign(records.size(), -1);
    for (int bone = 0; bone < kHumanBoneCount; ++bone)
    {
        const int human = FindHumanBone(d, GetHumanBoneName(bone));
        if (human < 0)
            continue;
        // The search does not stop at the first match: transforms that share the name all get the
        // bone number, so BuildHuman has to cope with several nodes for one bone.
        for (size_t n = 0; n < records.size(); ++n)
        {
            if (d.human[human].boneName != records[n].name.c_str())
                continue;
            // Body bones come first, then the left hand, then the right. With 24 body bones and 15
            // per hand, bone 40 becomes right-hand bone 40 - 24 - 15 = 1.
            if (bone < kLastBodyBone)
                indices.body[n] = bone;
            else if (bone < kLastBodyBone + kHandBoneCount)
            {
                indices.left[n] = bone - kLastBodyBone;
                ++indices.leftCount;
            }
            else
            {
                indices.right[n] = bone - kLastBodyBone - kHandBoneCount;
                ++indices.rightCount;
            }
        }
    }
    return indices;
}

// The node of a human bone in the human skeleton, -1 when the bone has none.
int32_t HumanBoneNode(const Human* human, int bone)
{
    if (bone < kLastBodyBone)
        return human->m_HumanBoneIndex[bone];
    const bool left = bone < kLastBodyBone + kHandBoneCount;
    const Hand* hand = left ? human->m_LeftHand.Get() : human->m_RightHand.Get();
    // BuildHuman creates a Hand only for a side that has mapped bones.
    if (hand == nullptr)
        return -1;
    return hand->m_HandBoneIndex[bone - kLastBodyBone - (left ? 0 : kHandBoneCount)];
}

// Replaces the joint limits for description entries marked as modified; other joints keep the
// limits they have. It finds a joint through the bone index arrays, so those must be filled first.
void ApplyLimits(const HumanDescription& d, Human* human)
{
    Skeleton* skeleton = human->m_Skeleton.Get();
    for (int bone = 0; bone < kHumanBoneCount; ++bone)
    {
        const int entry = FindHumanBone(d, GetHumanBoneName(bone));
        if (entry < 0 || !d.human[entry].modified)
            continue;
        const int32_t node = HumanBoneNode(human, bone);
        if (node < 0 || skeleton->m_Node[node].m_AxesId < 0)
            continue;
        Limit& limit = skeleton->m_AxesArray[skeleton->m_Node[node].m_AxesId].m_Limit;
        // The description gives degrees and the joint holds radians: -40 becomes about -0.698.
        limit.m_Min = d.human[entry].limitMin * kLimitDegToRad;
        limit.m_Max = d.human[entry].limitMax * kLimitDegToRad;
        // Only x, y and z stand for joint axes, so w is held at 0.
        limit.m_Min.w = 0.0f;
        limit.m_Max.w = 0.0f;
    }
}

// Steps 8.2-8.10 of a human build on the collected skeleton; empty or the failure.
std::string BuildHuman(const HumanDescription& d, const TransformRecords& records, const SkeletonParts& parts,
                       memory::Allocator& scratch, Human*& result)
{
    const HumanIndices indices = MapHumanBones(d, records);
    const Skeleton* skeleton = parts.skeleton;
    const int32_t count = static_cast<int32_t>(records.size());
    int32_t hips = -1;
    // When several nodes carry the hips, the last one is taken.
    for (int32_t n = 0; n < count; ++n)
        if (indices.body[n] == kHips)
            hips = n;
    // A result of -1 covers hips that are not mapped, hips without a parent and a parent that the
    // filter dropped. Node 0 of the human skeleton would then have no source.
    const int32_t hipsParent = hips >= 0 ? skeleton->m_Node[hips].m_ParentId : -1;
    if (hipsParent < 0)
        return Quoted("Hips bone parent '%s' must be included in the HumanDescription Skeleton",
                      hips >= 0 && records[hips].transform->GetParent() != nullptr ? records[hips].transform->GetParent()->GetName() : "");

    // Every mapped node and its ancestors up to the hips; a mapped node that is not below the chosen hips
    // (transforms sharing the hips' name) would run past the top, so the build stops there.
    std::vector<bool> marked(count, false);
    uint32_t markedCount = 0, axesCount = 0;
    for (int32_t n = 0; n < count; ++n)
    {
        if (!indices.Any(n))
            continue;
        // One axes record is reserved per mapped node, the hips included; unmapped nodes in
        // between get a node but no axes.
        ++axesCount;
        int32_t walk = n;
        // Take one chain of hips 1, spine 2, an unmapped node 3 and hand 4. The walk from 2 marks
        // 2; the walk from 4 marks 4 and 3 and passes 2 without counting it again. That makes 3
        // marked nodes, and 3 axes for hips, spine and hand.
        while (walk != hips && walk >= 0)
        {
            markedCount += marked[walk] ? 0 : 1;
            marked[walk] = true;
            walk = skeleton->m_Node[walk].m_ParentId;
        }
        if (walk < 0)
            return Quoted("Transform '%s' is not below the hips transform '%s'", records[n].name.c_str(), records[hips].name.c_str());
    }
    // The walks stop before the hips, so the hips are added here, which brings the example to 4
    // marked nodes.
    if (!marked[hips])
    {
        marked[hips] = true;
        ++markedCount;
    }

    // The extra node is index 0, the parent of the hips: the example gets 5 nodes and 3 axes.
    Skeleton* humanSkeleton = SkeletonCreate(markedCount + 1, axesCount, scratch);
    if (humanSkeleton == nullptr)
        return "out of memory";
    humanSkeleton->m_ID[0] = skeleton->m_ID[hipsParent];
    std::vector<int32_t> humanNodeOf(count, -1);
    uint32_t next = 1;
    // IDs are written for the whole skeleton before the next loop resolves parents by ID. Going in
    // record order keeps parents ahead of their children here too.
    for (int32_t n = 0; n < count; ++n)
        if (marked[n])
        {
            humanNodeOf[n] = static_cast<int32_t>(next);
            humanSkeleton->m_ID[next++] = skeleton->m_ID[n];
        }
    int32_t nextAxes = 0;
    for (int32_t n = 0; n < count; ++n)
    {
        if (!marked[n])
            continue;
        Node& node = humanSkeleton->m_Node[humanNodeOf[n]];
        // For the hips this finds node 0, which was given the ID of the hips' parent above.
        node.m_ParentId = SkeletonFindNode(humanSkeleton, skeleton->m_ID[skeleton->m_Node[n].m_ParentId]);
        // Mapped nodes take axes in node order. Each mapped node is marked by its own walk or as
        // the hips, so nextAxes ends at axesCount.
        node.m_AxesId = indices.Any(n) ? nextAxes++ : -1;
    }

    SkeletonPose* humanPose = SkeletonPoseCreate(humanSkeleton, scratch);
    SkeletonPose* tPose = SkeletonPoseCreate(humanSkeleton, scratch);
    Human* human = humanPose != nullptr && tPose != nullptr ? CreateHuman(humanSkeleton, humanPose, 0, axesCount, scratch) : nullptr;
    if (human == nullptr)
        return "out of memory";
    // One mapped bone is enough for a side to get a Hand. Otherwise the pointer is set to null,
    // which readers such as HumanBoneNode must test.
    human->m_HasLeftHand = indices.leftCount > 0;
    human->m_HasRightHand = indices.rightCount > 0;
    Hand* leftHand = human->m_HasLeftHand ? CreateHand(scratch) : nullptr;
    Hand* rightHand = human->m_HasRightHand ? CreateHand(scratch) : nullptr;
    if ((human->m_HasLeftHand && leftHand == nullptr) || (human->m_HasRightHand && rightHand == nullptr))
        return "out of memory";
    human->m_LeftHand.Set(leftHand);
    human->m_RightHand.Set(rightHand);
    for (int32_t n = 0; n < count; ++n)
    {
        // The bone arrays hold human-skeleton nodes, so the avatar node is translated through its
        // ID. When several nodes carry the same bone, the last one stays.
        const int32_t humanNode = SkeletonFindNode(humanSkeleton, skeleton->m_ID[n]);
        if (indices.body[n] >= 0)
            human->m_HumanBoneIndex[indices.body[n]] = humanNode;
        if (leftHand != nullptr && indices.left[n] >= 0)
            leftHand->m_HandBoneIndex[indices.left[n]] = humanNode;
        if (rightHand != nullptr && indices.right[n] >= 0)
            rightHand->m_HandBoneIndex[indices.right[n]] = humanNode;
    }
    human->m_ArmTwist = d.armTwist;
    human->m_ForeArmTwist = d.foreArmTwist;
    human->m_UpperLegTwist = d.upperLegTwist;
    human->m_LegTwist = d.legTwist;
    human->m_ArmStretch = d.armStretch;
    human->m_LegStretch = d.legStretch;
    human->m_FeetSpacing = d.feetSpacing;

    SkeletonPoseCopyByID(skeleton, parts.globalPose, humanSkeleton, tPose);
    // tPose holds global transforms, so turning node 0 into the identity does not move the other
    // nodes.
    tPose->m_X[0] = XformIdentity();
    AdjustHumanMass(human);
    SetupHumanAxes(human, tPose);
    SetupHumanColliders(human, tPose);
    if (leftHand != nullptr)
        SetupHandAxes(leftHand, tPose, humanSkeleton, 1);
    if (rightHand != nullptr)
        SetupHandAxes(rightHand, tPose, humanSkeleton, 0);
    // Runs after the axes setup, so the description's limits have the last word.
    ApplyLimits(d, human);
    result = human;
    return std::string();
}

// Joins the parts into one constant and hands it to the avatar. The constant refers to scratch
// memory, which works because SetAsset clones it before the caller's scratch allocator goes away.
// `human` is null for a generic avatar; a human one comes with a null root-motion skeleton and
// index -1.
std::string Assemble(Avatar& avatar, const SkeletonParts& parts, Human* human, Skeleton* rootMotionSkeleton,
                     int32_t rootMotion, const xform& rootMotionX, uint32_t count, memory::Allocator& scratch,
                     const PathTable& paths)
{
    AvatarConstant* constant = CreateAvatarConstant(parts.skeleton, parts.skeletonPose, parts.defaultPose, human,
                                                    rootMotionSkeleton, rootMotion, rootMotionX, scratch);
    if (constant == nullptr)
        return "out of memory";
    // `count` must be the length of nameIDs, which is the number of records.
    constant->m_SkeletonNameIDCount = count;
    constant->m_SkeletonNameIDArray.Set(parts.nameIDs);
    avatar.SetAsset(constant, paths);
    return std::string();
}
}

std::string BuildHumanAvatar(Avatar& avatar, Orvix::GameObject& go, const HumanDescription& description)
{
    Transform* root = go.GetTransformComponent();
    if (root == nullptr)
        return Failure(go, "the game object has no Transform");
    std::string failure = CheckDescription(description);
    if (!failure.empty())
        return Failure(go, failure);
    Transform* top = TopAncestor(*root);
    TransformRecords all;
    // Collected without the filter first, so that hips missing from the hierarchy are reported
    // differently from hips that the description's skeleton list leaves out.
    CollectTransforms(*root, top, nullptr, all);
    // FindHumanBone's result is used as an index untested, so CheckDescription has to come first.
    const std::string& hipsName = description.human[FindHumanBone(description, GetHumanBoneName(kHips))].boneName;
    if (FindRecordByName(all, hipsName) < 0)
        return Failure(go, Quoted("Transform '%s' for human bone '%s' not found", hipsName, GetHumanBoneName(kHips)));
    TransformRecords records;
    CollectTransforms(*root, top, &description.skeleton, records);
    failure = CheckHierarchy(description, records);
    if (!failure.empty())
        return Failure(go, failure);

    // Must outlive Assemble, since the parts are copied only there.
    memory::ChainedAllocator scratch(kScratchBlockSize);
    PathTable paths;
    SkeletonParts parts;
    if (!BuildSkeletonParts(records, description.skeleton, scratch, paths, parts))
        return Failure(go, "out of memory");
    Human* human = nullptr;
    failure = BuildHuman(description, records, parts, scratch, human);
    // Reached only when the human was built, so a failure up to this point leaves the avatar as it
    // was.
    if (failure.empty())
        failure = Assemble(avatar, parts, human, nullptr, -1, XformIdentity(), static_cast<uint32_t>(records.size()),
                           scratch, paths);
    // The inner steps return bare reasons; the object's name is put in front once, here.
    return failure.empty() ? failure : Failure(go, failure);
}

std::string BuildGenericAvatar(Avatar& avatar, Orvix::GameObject& go, const std::string& rootMotionBoneName)
{
    Transform* root = go.GetTransformComponent();
    if (root == nullptr)
        return Failure(go, "the game object has no Transform");
    TransformRecords records;
    // No filter is used, so the whole hierarchy under `go` becomes nodes, and a node other than 0
    // has its parent in the skeleton.
    CollectTransforms(*root, TopAncestor(*root), nullptr, records);
    // A name that matches nothing is an error, found before the scratch memory is set up; an empty
    // name passes this test.
    if (!rootMotionBoneName.empty() && FindRecordByName(records, rootMotionBoneName) < 0)
        return Failure(go, "Cannot find root motion transform '" + rootMotionBoneName + "'");

    memory::ChainedAllocator scratch(kScratchBlockSize);
    PathTable paths;
    SkeletonParts parts;
    // A generic description carries no reference pose: identities.
    if (!BuildSkeletonParts(records, std::vector<SkeletonBoneDescription>(), scratch, paths, parts))
        return Failure(go, "out of memory");
    const Skeleton* skeleton = parts.skeleton;

    // The root-motion node: the first transform of that name; the chain from
    // node 0 down to it becomes the root-motion skeleton.
    const int rootMotion = FindRecordByName(records, rootMotionBoneName);
    Skeleton* rootMotionSkeleton = nullptr;
    xform rootMotionX = XformIdentity();
    if (rootMotion >= 0)
    {
        // rootMotion indexes the avatar skeleton, where node and record numbers agree, and not the
        // shorter root-motion skeleton.
        rootMotionX = parts.globalPose->m_X[rootMotion];
        std::vector<int32_t> chain;
        // Inserting at the front turns the upward walk into top-down order: for node 5 with parent
        // 2 and grandparent 0 the chain is 0, 2, 5.
        for (int32_t node = rootMotion; node >= 0; node = node == 0 ? -1 : skeleton->m_Node[node].m_ParentId)
            chain.insert(chain.begin(), node);
        rootMotionSkeleton = SkeletonCreate(static_cast<uint32_t>(chain.size()), 0, scratch);
        if (rootMotionSkeleton == nullptr)
            return Failure(go, "out of memory");
        for (size_t k = 0; k < chain.size(); ++k)
        {
            // In a single chain the parent is the entry before, so the example gets parents -1, 0
            // and 1.
            rootMotionSkeleton->m_Node[k].m_ParentId = static_cast<int32_t>(k) - 1;
            rootMotionSkeleton->m_Node[k].m_AxesId = -1;
            // The IDs are carried over, so a node of the chain can be matched with its node in the
            // avatar skeleton.
            rootMotionSkeleton->m_ID[k] = skeleton->m_ID[chain[k]];
        }
    }
    // Without a root-motion node this passes a null skeleton, -1 and the identity; -1 is the value
    // that Avatar::HasRootMotionBone tests for.
    const std::string failure = Assemble(avatar, parts, nullptr, rootMotionSkeleton, rootMotion, rootMotionX,
                                         static_cast<uint32_t>(records.size()), scratch, paths);
    return failure.empty() ? failure : Failure(go, failure);
}
