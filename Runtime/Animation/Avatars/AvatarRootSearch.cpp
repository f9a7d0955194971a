/*
 * Matches transforms to skeleton nodes through CRC-32 hashes, either to pick the transform that
 * plays an avatar's root or to fill a table of one transform per node. The path-based functions
 * hand an unfinished CRC register down the hierarchy, so a child's hash continues its parent's
 * without hashing the whole path again. FindAvatarRoot collects candidates and scores them with
 * one of the two counting functions.
 */
#include "Runtime/Animation/Avatars/AvatarRootSearch.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "Runtime/Animation/Kernel/Skeleton/Skeleton.h"
#include "Runtime/Core/Utilities/Hashing/CRC32.h"
#include "Runtime/Scene/Transform/Transform.h"

namespace
{
// The path state the root's node ID continues from.
uint32_t RootPathState(const Transform& root, uint32_t rootID)
{
    // The CRC-32 of the empty path is 0, so this ID means that paths start at the root itself.
    if (rootID == 0)
        return CRC32Init();
    // Tries the nearest ancestor first, so the path grows at the front: "Hips", then "Rig/Hips",
    // until its hash equals the root's ID.
    for (const Transform* above = root.GetParent(); above != nullptr; above = above->GetParent())
    {
        const EngineString path = root.GetPathFrom(above);
        const uint32_t state = CRC32Update(CRC32Init(), path.c_str(), path.size());
        if (CRC32Finish(state) == rootID)
            return state;
    }
    return CRC32Init();
}

void CollectCandidates(Transform& transform, std::vector<Transform*>& out)
{
    out.push_back(&transform);
    for (size_t i = 0; i < transform.GetChildrenCount(); ++i)
        CollectCandidates(transform.GetChild(i), out);
}
}

uint32_t PathHashAppend(uint32_t state, const char* name)
{
    // Keeps the first name free of a leading slash: "Hips" and then "Spine" hash as "Hips/Spine".
    if (state != CRC32Init())
        state = CRC32Update(state, "/", 1);
    return CRC32Update(state, name, std::strlen(name));
}

Transform* FindChildByPathHash(Transform& transform, uint32_t parentState, uint32_t wanted, size_t start,
                               uint32_t& childState)
{
    const size_t count = transform.GetChildrenCount();
    for (size_t k = 0; k < count; ++k)
    {
        // With three children and a start of 2, the order is 2, 0, 1. Without children the loop
        // body never runs, so there is no division by zero.
        Transform& child = transform.GetChild((start + k) % count);
        const uint32_t state = PathHashAppend(parentState, child.GetName());
        if (CRC32Finish(state) == wanted)
        {
            childState = state;
            return &child;
        }
    }
    return nullptr;
}

int CountSkeletonMatches(Transform& transform, const trovel::Skeleton& skeleton, int32_t node, uint32_t state)
{
    int count = 0;
    size_t found = 0;
    // Children are stored after their parent, so the scan can start at the node's own index.
    for (uint32_t j = node < 0 ? 0u : static_cast<uint32_t>(node); j < skeleton.m_Count; ++j)
    {
        if (skeleton.m_Node[j].m_ParentId != node)
            continue;
        uint32_t childState = 0;
        Transform* child = FindChildByPathHash(transform, state, skeleton.m_ID[j], found, childState);
        if (child == nullptr)
            continue;
        // The number of children matched so far is the next starting position, which hits at once
        // when transforms and nodes are in the same order.
        ++found;
        // A node that was not found ends its branch: its descendants are not searched for.
        count += 1 + CountSkeletonMatches(*child, skeleton, static_cast<int32_t>(j), childState);
    }
    return count;
}

int CountChildNameMatches(Transform& transform, const trovel::Skeleton& skeleton, const uint32_t* nameIDs,
                          uint32_t nameIDCount)
{
    // Without a name table the node count is 0, and so is the score.
    const uint32_t nodes = nameIDs != nullptr ? std::min(skeleton.m_Count, nameIDCount) : 0u;
    int count = 0;
    for (size_t c = 0; c < transform.GetChildrenCount(); ++c)
    {
        const char* name = transform.GetChild(c).GetName();
        const uint32_t hash = ComputeCRC32(name, std::strlen(name));
        for (uint32_t i = 0; i < nodes; ++i)
            count += nameIDs[i] == hash ? 1 : 0;
    }
    return count;
}

void FindAvatarNodeTransforms(const trovel::Skeleton& skeleton, Transform& root, Transform** out)
{
    // Parents come before their children: each node is looked for below its
    // parent's transform, its path hash continuing the parent's.
    std::vector<uint32_t> states(skeleton.m_Count, CRC32Init());
    for (uint32_t i = 0; i < skeleton.m_Count; ++i)
    {
        out[i] = i == 0 ? &root : nullptr;
        if (i == 0)
        {
            states[0] = RootPathState(root, skeleton.m_ID[0]);
            continue;
        }
        const int32_t parent = skeleton.m_Node[i].m_ParentId;
        // An unmatched parent leaves the whole branch below it null.
        if (parent < 0 || static_cast<uint32_t>(parent) >= i || out[parent] == nullptr)
            continue;
        out[i] = FindChildByPathHash(*out[parent], states[parent], skeleton.m_ID[i], 0, states[i]);
    }
}

Transform* FindAvatarRoot(const trovel::Skeleton& skeleton, const uint32_t* nameIDs, uint32_t nameIDCount,
                          Transform& start, bool fullPaths)
{
    std::vector<Transform*> candidates;
    candidates.reserve(2 * skeleton.m_Count);
    CollectCandidates(start, candidates);
    Transform* best = nullptr;
    int bestScore = 0;
    for (size_t i = 0; i < candidates.size(); ++i)
    {
        // Node 0 is the candidate itself and earns no point; only the nodes below it count.
        const int score = fullPaths ? CountSkeletonMatches(*candidates[i], skeleton, 0, CRC32Init())
                                    : CountChildNameMatches(*candidates[i], skeleton, nameIDs, nameIDCount);
        // The strict comparison keeps the earlier candidate on a tie, which in this pre-order list
        // puts an ancestor before its descendants.
        if (score > bestScore)
        {
            best = candidates[i];
            bestScore = score;
        }
        // Later candidates score only their own descendants: none can do better.
        if (static_cast<size_t>(bestScore) >= candidates.size() - i - 1)
            break;
    }
    return best;
}
