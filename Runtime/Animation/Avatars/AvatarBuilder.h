#pragma once
#include <string>
#include <vector>

#include "Runtime/Animation/Kernel/Shared/KernelMath.h"

class Avatar;
namespace Orvix
{
class GameObject;
}

// Which transform plays which human bone, with optional limits in degrees
// (applied only when `modified` is set).
struct HumanBoneDescription
{
    std::string boneName;  // the transform's name
    std::string humanName; // one of the 54 human bone names
    trovel::float4 limitMin;
    trovel::float4 limitMax;
    bool modified = false;
};

// A transform of the skeleton and its reference local pose.
struct SkeletonBoneDescription
{
    std::string name;
    trovel::float4 position;
    trovel::float4 rotation = trovel::float4(0.0f, 0.0f, 0.0f, 1.0f);
    trovel::float4 scale = trovel::float4(1.0f, 1.0f, 1.0f, 1.0f);
};

struct HumanDescription
{
    std::vector<HumanBoneDescription> human;
    std::vector<SkeletonBoneDescription> skeleton;
    float armTwist = 0.5f;
    float foreArmTwist = 0.5f;
    float upperLegTwist = 0.5f;
    float legTwist = 0.5f;
    float armStretch = 0.05f;
    float legStretch = 0.05f;
    float feetSpacing = 0.0f;
    std::string rootMotionBoneName; // generic avatars only
};

// Builds a humanoid avatar from `go`'s hierarchy and `description` into
// `avatar`: the skeleton of the transforms named by the description's
// skeleton bones (every transform when it names none), its reference pose,
// the human skeleton from the hips' parent down to every mapped bone, and the
// human's masses, joint frames, colliders, hands and limits. Empty on
// success; otherwise "AvatarBuilder '<game object>': <reason>" and the
// avatar is left as it was.
std::string BuildHumanAvatar(Avatar& avatar, Orvix::GameObject& go, const HumanDescription& description);

// Builds a generic avatar from `go`'s transform hierarchy into `avatar`: a
// skeleton of every transform below (and including) the game object, depth
// first, each node's ID the CRC-32 of its path from just below the top
// ancestor; identity reference poses; the transforms' current local poses
// as the default pose; and, when `rootMotionBoneName` names a transform, the
// chain from node 0 down to it as the root-motion skeleton. Empty on success;
// otherwise the message as above.
std::string BuildGenericAvatar(Avatar& avatar, Orvix::GameObject& go, const std::string& rootMotionBoneName);
