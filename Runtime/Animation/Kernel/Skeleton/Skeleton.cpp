/*
 * Builds, frees, copies and checks skeletons and poses, and maps nodes between two skeletons by
 * ID. A pose is an array parallel to the node array: entry i belongs to node i. Functions taking a
 * pose or an index map don't compare its size with the skeleton, so callers must pair them
 * correctly. The global pass relies on parents coming before children, which SkeletonIsValid
 * checks once so that evaluation need not.
 */
#include "Runtime/Animation/Kernel/Skeleton/Skeleton.h"

#include <algorithm>
#include "Runtime/Animation/Kernel/Shared/TrovelAllocator.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Utilities/Strings/Word.h"

namespace trovel
{
Axes::Axes()
    : m_PreQ(QuatIdentity()), m_PostQ(QuatIdentity()), m_Sgn(1.0f, 1.0f, 1.0f, 1.0f),
      m_Length(1.0f), m_Type(3)
{
    m_Limit.m_Min = float4(1.0f, 1.0f, 1.0f, 1.0f);
    m_Limit.m_Max = float4(-1.0f, -1.0f, -1.0f, -1.0f);
}

Axes* CreateAxesArray(memory::Allocator& alloc, uint32_t count, size_t alignment)
{
    // A caller can ask for stricter alignment but not for less than the type needs: a request of 4
    // is raised to 16.
    return alloc.ConstructArray<Axes>(count, std::max<size_t>(alignment, alignof(Axes)));
}

// Null comes back when the record fails. The array allocations are not reported here, so
// SkeletonIsValid is the place to find a missing one.
Skeleton* SkeletonCreate(uint32_t nodeCount, uint32_t axesCount, memory::Allocator& alloc)
{
    Skeleton* skeleton = alloc.Construct<Skeleton>();
    if (skeleton == nullptr)
        return nullptr;
    skeleton->m_Count = nodeCount;
    skeleton->m_AxesCount = axesCount;
    if (nodeCount != 0)
    {
        Node* nodes = alloc.ConstructArray<Node>(nodeCount, 4);
        if (nodes != nullptr)
            for (uint32_t i = 0; i < nodeCount; ++i)
                nodes[i] = Node{-1, -1};
        skeleton->m_Node.Set(nodes);
        skeleton->m_ID.Set(static_cast<uint32_t*>(alloc.Allocate(sizeof(uint32_t) * nodeCount, 4)));
    }
    if (axesCount != 0)
        skeleton->m_AxesArray.Set(CreateAxesArray(alloc, axesCount, 16));
    return skeleton;
}

void SkeletonDestroy(Skeleton* skeleton, memory::Allocator& alloc)
{
    if (skeleton == nullptr)
        return;
    // The arrays are reached through the record, so the record goes last.
    alloc.Deallocate(skeleton->m_AxesArray.Get());
    alloc.Deallocate(skeleton->m_ID.Get());
    alloc.Deallocate(skeleton->m_Node.Get());
    alloc.Deallocate(skeleton);
}

SkeletonPose* SkeletonPoseCreate(uint32_t count, memory::Allocator& alloc)
{
    SkeletonPose* pose = alloc.Construct<SkeletonPose>();
    if (pose == nullptr)
        return nullptr;
    pose->m_Count = count;
    pose->m_X.Set(alloc.ConstructArray<xform>(count, 16));
    return pose;
}

SkeletonPose* SkeletonPoseCreate(const Skeleton* skeleton, memory::Allocator& alloc)
{
    return SkeletonPoseCreate(skeleton != nullptr ? skeleton->m_Count : 0, alloc);
}

void SkeletonPoseDestroy(SkeletonPose* pose, memory::Allocator& alloc)
{
    if (pose == nullptr)
        return;
    alloc.Deallocate(pose->m_X.Get());
    alloc.Deallocate(pose);
}

// Copies elements rather than the pointer members, so each skeleton keeps its own arrays. The
// counts are overwritten but nothing is reallocated.
void SkeletonCopy(const Skeleton* source, Skeleton* destination)
{
    destination->m_Count = source->m_Count;
    destination->m_AxesCount = source->m_AxesCount;
    for (uint32_t i = 0; i < source->m_Count; ++i)
    {
        destination->m_Node[i] = source->m_Node[i];
        destination->m_ID[i] = source->m_ID[i];
    }
    for (uint32_t i = 0; i < source->m_AxesCount; ++i)
        destination->m_AxesArray[i] = source->m_AxesArray[i];
}

void SkeletonPoseCopy(const SkeletonPose* source, SkeletonPose* destination)
{
    // With 20 source entries and 25 in the destination, entries 20 to 24 keep their old values.
    const uint32_t count = std::min(source->m_Count, destination->m_Count);
    for (uint32_t i = 0; i < count; ++i)
        destination->m_X[i] = source->m_X[i];
}

// Indices are used as they are: a -1 from SkeletonMatchNodes is not skipped here and must be
// filtered out first. When an index occurs twice, the later entry wins.
void SkeletonPoseScatter(const SkeletonPose* source, SkeletonPose* destination, uint32_t count, const int32_t* index)
{
    for (uint32_t j = 0; j < count; ++j)
        destination->m_X[index[j]] = source->m_X[j];
}

// Linear search; with duplicate IDs the lowest node index is returned.
int32_t SkeletonFindNode(const Skeleton* skeleton, uint32_t id)
{
    for (uint32_t i = 0; i < skeleton->m_Count; ++i)
        if (skeleton->m_ID[i] == id)
            return static_cast<int32_t>(i);
    return -1;
}

void SkeletonMatchNodes(int32_t* output, const Skeleton* a, const Skeleton* b)
{
    for (uint32_t i = 0; i < a->m_Count; ++i)
        output[i] = SkeletonFindNode(b, a->m_ID[i]);
}

// For a target of 4 nodes, map {2, -1, 0} gives {2, -1, 0, -1}. If two source nodes map to one
// target node, the higher source index stays.
void SkeletonInvertIndexMap(int32_t* output, const int32_t* map, const Skeleton* source, const Skeleton* target)
{
    for (uint32_t i = 0; i < target->m_Count; ++i)
        output[i] = -1;
    for (uint32_t i = 0; i < source->m_Count; ++i)
        if (map[i] != -1)
            output[map[i]] = static_cast<int32_t>(i);
}

// Nodes of b without a counterpart in a keep the value already in poseB.
void SkeletonPoseCopyByID(const Skeleton* a, const SkeletonPose* poseA, const Skeleton* b, SkeletonPose* poseB)
{
    for (uint32_t i = 0; i < a->m_Count; ++i)
    {
        const int32_t j = SkeletonFindNode(b, a->m_ID[i]);
        if (j != -1)
            poseB->m_X[j] = poseA->m_X[i];
    }
}

// Needs at least one node. Each step reads the parent's finished global, so a parent stored after
// its child would feed in a stale value.
void SkeletonPoseLocalToGlobal(const Skeleton* skeleton, const SkeletonPose* local, SkeletonPose* global)
{
    const xform* in = local->m_X.Get();
    xform* out = global->m_X.Get();
    const Node* nodes = skeleton->m_Node.Get();
    out[0] = in[0];
    // A node without a parent (a second root) is its own global, as the
    // inverse pass takes it.
    for (uint32_t i = 1; i < skeleton->m_Count; ++i)
    {
        const int32_t parent = nodes[i].m_ParentId;
        out[i] = parent < 0 ? in[i] : XformMul(out[parent], in[i]);
    }
}

bool SkeletonIsValid(const Skeleton* skeleton)
{
    if (skeleton == nullptr)
    {
        ErrorString("Skeleton is missing");
        return false;
    }
    // An empty skeleton passes before the array test, since it has no arrays to look at.
    if (skeleton->m_Count == 0)
        return true;
    if (skeleton->m_Node.IsNull() || skeleton->m_ID.IsNull() || (skeleton->m_AxesCount != 0 && skeleton->m_AxesArray.IsNull()))
    {
        ErrorString("Skeleton has a node count but no node, ID or joint-frame array");
        return false;
    }
    for (uint32_t i = 0; i < skeleton->m_Count; ++i)
    {
        const Node& node = skeleton->m_Node[i];
        // Stricter than SkeletonPoseLocalToGlobal, which accepts further roots: here node 0 alone
        // may have parent -1. The sign is tested before the cast, as -1 would turn into a huge
        // unsigned index.
        const bool parentOk = i == 0 ? node.m_ParentId == -1 : (node.m_ParentId >= 0 && static_cast<uint32_t>(node.m_ParentId) < i);
        if (!parentOk)
        {
            ErrorString(Format("Skeleton node %u has parent %d: every node's parent must come before it and node 0 must be the root",
                               i, node.m_ParentId).c_str());
            return false;
        }
        // With 5 joint frames, -1 to 4 are accepted; -1 means the node has none.
        if (node.m_AxesId < -1 || (node.m_AxesId >= 0 && static_cast<uint32_t>(node.m_AxesId) >= skeleton->m_AxesCount))
        {
            ErrorString(Format("Skeleton node %u names joint frame %d of %u", i, node.m_AxesId, skeleton->m_AxesCount).c_str());
            return false;
        }
    }
    return true;
}

Handle* CreateHandleArray(memory::Allocator& alloc, uint32_t count, size_t alignment)
{
    Handle* handles = alloc.ConstructArray<Handle>(count, std::max<size_t>(alignment, alignof(Handle)));
    if (handles != nullptr)
        for (uint32_t i = 0; i < count; ++i)
        {
            handles[i].m_X = XformIdentity();
            // All ones lies outside the 24 body bones, so an unset parent can't be taken for bone
            // 0.
            handles[i].m_ParentHumanIndex = 0xFFFFFFFFu;
            handles[i].m_ID = 0xFFFFFFFFu;
        }
    return handles;
}

Collider* CreateColliderArray(memory::Allocator& alloc, uint32_t count, size_t alignment)
{
    Collider* colliders = alloc.ConstructArray<Collider>(count, std::max<size_t>(alignment, alignof(Collider)));
    if (colliders != nullptr)
        for (uint32_t i = 0; i < count; ++i)
        {
            // The motion types and limits are not set here; the builder of the collider fills them
            // in.
            colliders[i].m_X = XformIdentity();
            colliders[i].m_Type = 1;
        }
    return colliders;
}
}
