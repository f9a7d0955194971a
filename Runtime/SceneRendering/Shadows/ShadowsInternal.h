#pragma once
#include <cstdint>
#include <typeinfo>
#include <vector>
#include "Runtime/Core/Geometry/AABB.h"
#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/Core/Utilities/Containers/dynamic_array.h"
#include "Runtime/GfxDevice/Batching/BatchRenderer.h"
#include "Runtime/SceneRendering/RendererScene/RendererScene.h"
#include "Runtime/SceneRendering/Shadows/ShadowCasterCulling.h"

class BaseRenderer;
class Light;
class Object;
namespace Orvix
{
class Material;
}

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

// One material slot of a caster with a usable shadow-caster pass, with
// what each cascade's sort and draw read of its renderer and material,
// read once when the light's casters are gathered.
struct CasterPass
{
    BaseRenderer* renderer;
    Object* object;              // the renderer as an object, for a batched run
    const std::type_info* type;  // the renderer's class
    Orvix::Material* material;
    AABB bounds;                 // the renderer's world bounds at the cull
    Vector3f centre;             // of the renderer's world bounds now
    int subset;
    int subShader;
    int pass;
    uint32_t state;              // the sort's state word: material ID, bit 31 two-sided
    uint32_t propertiesHash;     // of the renderer's own shader properties
    uint16_t meshKey;
    uint8_t cascades;            // bit c: drawn into cascade c
    uint8_t flags;               // kCaster* bits (Shadows.cpp)
    int32_t visibleNode;         // the camera's visible node it is, -1 for none
};
static_assert(sizeof(CasterPass) == 96, "a caster pass is a flat record of a cache line and a half");

// What drawing one light's map gathers, marks and sorts. A light's record
// keeps it from frame to frame, so once it has grown to the scene drawing
// the map takes nothing from the heap.
struct ShadowMapLists
{
    std::vector<CasterPass> casters;
    std::vector<ShadowCasterSortKey> keys; // one cascade's or face's draws
    std::vector<AABB> casterBoxes;         // the casters' boxes, for their cascades
    std::vector<uint8_t> cascadeMasks;
    std::vector<int> listKept;             // the casters among one of the cull's other lists
    // Without a record: the scene's boxes and the casters among them.
    std::vector<AABB> sceneBoxes;
    std::vector<int> sceneKept;
    SceneCullingResults casting;           // the casters, marked as seen this frame
    dynamic_array<RenderNode> runNodes;    // the batched run being drawn
    // This frame's meshes of the camera's visible nodes (ShadowCullData's),
    // which the casters' visibleNode index.
    const NodeDrawInfo* visibleMeshes = nullptr;
};

// Finds the camera's visible node of each scene node of a walk in rising
// scene order (the order the cull lists both): the static list's nodes
// come first among the visible nodes, then the dynamic list's.
class VisibleNodeWalk
{
public:
    VisibleNodeWalk(const SceneCullingResults* visible, int staticCount) : m_Visible(visible), m_StaticCount(staticCount) {}
    // The visible node of scene node `sceneIndex` if the camera sees it and
    // it is `renderer`'s; -1 otherwise, and for any node the walk has passed.
    int Find(int sceneIndex, const SceneNodeClient* renderer);

private:
    const SceneCullingResults* m_Visible;
    int m_StaticCount;
    size_t m_At[2] = {0, 0};
};
}
