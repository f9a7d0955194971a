#pragma once
#include <string>

class Avatar;
namespace Orvix
{
class GameObject;
}

// Builds a generic avatar from `go`'s transform hierarchy into `avatar`: a
// skeleton of every transform below (and including) the game object, depth
// first, each node's ID the CRC-32 of its path from just below the top
// ancestor; identity reference poses; the transforms' current local poses
// as the default pose; and, when `rootMotionBoneName` names a transform, the
// chain from node 0 down to it as the root-motion skeleton. Empty on success;
// otherwise "AvatarBuilder '<game object>': <reason>" and the avatar is left
// as it was.
std::string BuildGenericAvatar(Avatar& avatar, Orvix::GameObject& go, const std::string& rootMotionBoneName);
