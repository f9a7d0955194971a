#pragma once

// What the evaluation trusts of a loaded avatar blob: skeletons whose parents
// come first and whose joint-frame indices lie in their arrays, poses as long
// as their skeletons, and every bone, hand, collider and skeleton map index in
// range. The name of the first faulty part, or null when it holds together.
namespace trovel
{
struct AvatarConstant;

const char* FindAvatarConstantFault(const AvatarConstant* constant);
}
