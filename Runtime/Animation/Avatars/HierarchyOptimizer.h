#pragma once
#include <string>
#include <vector>

namespace Orvix
{
class GameObject;
}

// Switches an animated character between a game object per skeleton bone and
// a flattened, stripped hierarchy whose pose stays inside its Animator. Both
// do nothing unless the game object's Animator has a valid avatar and the
// form is not already the asked one.

// Skinned meshes stop using bone transforms; skeleton transforms move
// directly under the avatar root; transforms that carry nothing else, are not
// exposed by `exposedPaths` and keep nothing below are destroyed.
void OptimizeTransformHierarchy(Orvix::GameObject& go, const std::vector<std::string>& exposedPaths);
// Every skeleton node comes back at its path with its default pose, reusing a
// transform of its name where one exists; skinned meshes get their bones back.
void DeoptimizeTransformHierarchy(Orvix::GameObject& go);
