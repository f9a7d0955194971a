#pragma once
#include "Runtime/Core/Utilities/Containers/dynamic_array.h"

class Renderer;
class Transform;

// The renderers whose visibility culls an animation component: the first
// renderer of each game object at or below `root`, parent before children.
void CollectCullingRenderers(Transform& root, dynamic_array<Renderer*>& renderers);
bool AnyRendererVisible(const dynamic_array<Renderer*>& renderers);
// Drops a destroyed renderer (the last entry takes its place).
void RemoveCullingRenderer(dynamic_array<Renderer*>& renderers, const void* renderer);
