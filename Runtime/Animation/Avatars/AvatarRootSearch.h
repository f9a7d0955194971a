#pragma once
#include <cstddef>
#include <cstdint>

// Which transform of an Animator's hierarchy plays its avatar's root: the
// one under which most avatar nodes are found by path hash, or, for a
// flattened hierarchy, the one whose direct children carry most node names.
class Transform;
namespace trovel
{
struct Skeleton;
}

// The CRC-32 register of a path with `name` appended ('/' first unless the state is the empty path's,
// 0xFFFFFFFF); its complement is the path's hash.
uint32_t PathHashAppend(uint32_t state, const char* name);
// The first child from position `start` on, wrapping around, whose path hash is `wanted`; null when none.
Transform* FindChildByPathHash(Transform& transform, uint32_t parentState, uint32_t wanted, size_t start,
                               uint32_t& childState);
int CountSkeletonMatches(Transform& transform, const trovel::Skeleton& skeleton, int32_t node, uint32_t state);
int CountChildNameMatches(Transform& transform, const trovel::Skeleton& skeleton, const uint32_t* nameIDs,
                          uint32_t nameIDCount);
// The transform of every skeleton node below `root`, which plays node 0, by
// path hash (node IDs hash paths from `root` itself or from an ancestor
// above it, as the avatar was built); null where the scene has none. `out`
// holds one entry per node.
void FindAvatarNodeTransforms(const trovel::Skeleton& skeleton, Transform& root, Transform** out);
// Null when nothing matches.
Transform* FindAvatarRoot(const trovel::Skeleton& skeleton, const uint32_t* nameIDs, uint32_t nameIDCount,
                          Transform& start, bool fullPaths);
