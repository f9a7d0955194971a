#pragma once
#include <vector>
#include "Runtime/Camera/CameraUtil.h"
#include "Runtime/Core/Geometry/AABB.h"
#include "Runtime/Core/Jobs/JobTypes.h"
#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/Core/Utilities/Containers/dynamic_array.h"
#include "Runtime/Lighting/ForwardLights.h"

struct ActiveLights;
struct ObjectLightLists;
struct ObjectLightNodeInfo;
struct VisibleRenderNode;

// What the object light jobs read and write; kept in the lists, so that a
// warm cull reuses its storage instead of allocating it.
struct ObjectLightJobData
{
    const VisibleRenderNode* nodes = nullptr;
    const ObjectLightNodeInfo* info = nullptr;
    const ActiveLights* lights = nullptr;
    ObjectLightLists* out = nullptr;
    // Per light (spot lights only), its spot's world-to-clip matrix and the
    // frustum planes of that in world space.
    std::vector<Matrix4x4f> spotClip;
    std::vector<CameraPlane> spotPlanes;
    JobRange ranges[kMaxJobRanges] = {};
    int rangeCount = 0;
    std::vector<ObjectLight> results[kMaxJobRanges];
};

// The lights touching each visible renderer, most important first: node i's
// lights are objectLights[objectLightOffsets[i] .. objectLightOffsets[i + 1]).
struct ObjectLightLists
{
    dynamic_array<int> objectLightOffsets; // one per visible node, plus one
    dynamic_array<ObjectLight> objectLights;
    dynamic_array<uint8_t> hasLights;      // one per visible node
    ObjectLightJobData jobs;               // the cull's working storage
};

// What a node needs to be lit per object.
struct ObjectLightNodeInfo
{
    // Lightmapped, or lit by probes off the vertex-lit path: baked lights
    // (kind 1) pass it by.
    bool skipBaked = false;
    bool needsLights = true; // false for nodes a deferred loop lights
    // The renderer's local box under its world matrix, for the finer spot
    // and point tests; without it only the world box is tested.
    bool hasTransform = false;
    int transformType = 0;
    AABB localBounds;
    Matrix4x4f worldMatrix;
};

// One entry per visible node, from its renderer, for a camera drawing with
// `renderPath`. Main thread only: it brings the renderers' transforms up to date.
void BuildObjectLightNodeInfo(const VisibleRenderNode* nodes, int nodeCount, int renderPath,
                              dynamic_array<ObjectLightNodeInfo>& out);

// Computes the lists in jobs of at least max(1, nodes x lights / 500 + 1)
// nodes; nothing of the inputs may change until the fence is synced.
// `info` may be null: every node needs lights and none skips baked ones.
void ScheduleObjectLightCulling(JobFence& fence, const VisibleRenderNode* nodes, const ObjectLightNodeInfo* info,
                                int nodeCount, const ActiveLights& lights, ObjectLightLists& out);
