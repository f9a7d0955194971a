#pragma once
#include <cstdint>
#include "Runtime/Camera/CameraUtil.h"

struct AABB;
struct Matrix4x4f;
struct Vector3f;

enum { kMaxShadowCasterPlanes = 10 };

// The planes that bound what can throw a shadow into the frustum (six
// planes: left, right, bottom, top, near, far; corners from clipToWorld):
// the frustum planes that face the light, and the planes through the
// silhouette edges and the light. A plane faces the light when the light
// lies on its inner side; `light` is the direction the light travels for a
// directional light, else its position. Planes whose bit is
// set in `ignoreMask` are left out. Returns the count (at most 10).
int CalculateShadowCasterCullingPlanes(const CameraPlane frustum[kFrustumPlaneCount], const Matrix4x4f& clipToWorld,
                                       bool directional, const Vector3f& light, uint32_t ignoreMask,
                                       CameraPlane out[kMaxShadowCasterPlanes]);

// Writes the indices of the boxes outside none of the planes, in order;
// returns their count.
int CullShadowCasterBoxes(const AABB* boxes, int count, const CameraPlane* planes, int planeCount, int* outIndices);

// One caster pass to draw, sorted by material state and then front to back.
struct ShadowCasterSortKey
{
    uint32_t depthAndMesh; // bits 0-13 depth (0x3FFF past the far plane), 16-31 the mesh's 16-bit key
    uint32_t state;        // the material's state key; bit 31 two-sided
    uint32_t caster;       // index of the caster
    uint32_t pass;         // index of its pass entry
};
static_assert(sizeof(ShadowCasterSortKey) == 16, "four 32-bit words");

// Depth in 0..1 (clip z / w under the light's view-projection, clamped at 0).
uint32_t ShadowCasterDepthWord(float depth, uint16_t meshKey);
void SortShadowCasterKeys(ShadowCasterSortKey* keys, int count);
