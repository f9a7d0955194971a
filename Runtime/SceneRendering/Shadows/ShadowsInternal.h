#pragma once
#include "Runtime/Core/Math/Vector3.h"

struct AABB;
class Light;

// What the files that build the shadows share; not for use outside
// Runtime/SceneRendering/Shadows*.cpp.
namespace ShadowsInternal
{
// The light's placement: its right, up and forward axes and position.
struct LightAxes
{
    Vector3f right, up, forward, position;
};

LightAxes GetLightAxes(const Light& light);

// The casters whose boxes meet a spot or point light's; how many indices went to `outIndices`.
int CullLocalShadowCasters(const AABB& lightBounds, const AABB* boxes, int count, int* outIndices);
}
