/*
 * Turns the objects of one level into the occlusion kit's stored block: areas become cells,
 * enabled mesh renderers become static objects and portals become links between two cells.
 * BakeLevelOcclusion walks the same object list three times in that order, because portals are
 * tested against the finished cells and are numbered after the renderers. The helpers in the
 * unnamed namespace supply the world boxes for all three passes.
 */
#include "Tools/DataBuilder/Baking/OcclusionSources.h"

#include <algorithm>
#include <cmath>

#include "Platform/OcclusionKit/OcclusionKit.h"
#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/Meshes/Mesh/Mesh.h"
#include "Runtime/Meshes/Renderers/MeshFilter.h"
#include "Runtime/Meshes/Renderers/MeshRenderer.h"
#include "Runtime/Scene/GameObject/GameObject.h"
#include "Runtime/Scene/Transform/Transform.h"
#include "Runtime/SceneRendering/Culling/OcclusionArea.h"

namespace
{
// The component's box in the world: its centre placed by the transform, its
// size scaled (rotation is not followed: cells and portals are axis-aligned).
OcclusionKit::Box WorldBox(const Orvix::Component& component, const Vector3f& centre, const Vector3f& size)
{
    const Transform& transform = component.GetGameObject().GetTransform();
    const Vector3f c = transform.TransformPoint(centre);
    const Vector3f scale = transform.GetWorldScaleLossy();
    OcclusionKit::Box box;
    for (int k = 0; k < 3; ++k)
    {
        // The absolute value keeps min below max under a mirrored scale: size 4 with scale -2
        // gives a half extent of 4, not -4.
        const float half = 0.5f * std::fabs(size[k] * scale[k]);
        box.min[k] = c[k] - half;
        box.max[k] = c[k] + half;
    }
    return box;
}

// Touching counts as overlapping: a box that ends at x = 5 and one that starts there pass the
// test. A gap on one axis is enough to part them.
bool Overlap(const OcclusionKit::Box& a, const OcclusionKit::Box& b)
{
    for (int k = 0; k < 3; ++k)
        if (a.max[k] < b.min[k] || b.max[k] < a.min[k])
            return false;
    return true;
}

// The world box of the renderer's mesh; false without one.
bool RendererBox(const MeshRenderer& renderer, OcclusionKit::Box& box)
{
    const Orvix::GameObject& go = renderer.GetGameObject();
    const MeshFilter* filter = ObjectCast<MeshFilter>(go.QueryComponentByType(ClassID_MeshFilter));
    const Mesh* mesh = filter != nullptr ? static_cast<Mesh*>(filter->GetMeshPPtr()) : nullptr;
    if (mesh == nullptr || mesh->GetVertexCount() <= 0)
        return false;
    std::vector<Vector3f> local(static_cast<size_t>(mesh->GetVertexCount()));
    mesh->ExtractVertices(local.data());
    const Matrix4x4f toWorld = go.GetTransform().GetLocalToWorldMatrix();
    for (int k = 0; k < 3; ++k)
    {
        // Inverted start values, so that the first vertex replaces both bounds. The vertex count
        // test above guarantees that there is one.
        box.min[k] = 1e30f;
        box.max[k] = -1e30f;
    }
    for (const Vector3f& v : local)
    {
        // Each vertex is transformed, not the corners of a local box, so a rotated mesh still gets
        // its tight world box.
        const Vector3f w = toWorld.MultiplyPoint3(v);
        for (int k = 0; k < 3; ++k)
        {
            box.min[k] = std::min(box.min[k], w[k]);
            box.max[k] = std::max(box.max[k], w[k]);
        }
    }
    return true;
}
} // namespace

bool BakeLevelOcclusion(const std::vector<Object*>& objects, OcclusionBakeResult& out, std::string& problem)
{
    out = OcclusionBakeResult();
    OcclusionKit::Description d;
    for (Object* object : objects)
        if (const OcclusionArea* area = ObjectCast<OcclusionArea>(object))
            if (area->GetGameObjectPtr() != nullptr)
                d.cells.push_back(WorldBox(*area, area->GetCenter(), area->GetSize()));
    // Without cells the block stays empty and no renderer is listed, which the caller takes as a
    // level without occlusion data.
    if (d.cells.empty())
        return true;
    for (Object* object : objects)
    {
        const MeshRenderer* renderer = ObjectCast<MeshRenderer>(object);
        OcclusionKit::Box box;
        if (renderer == nullptr || !renderer->GetEnabled() || renderer->GetGameObjectPtr() == nullptr ||
            !RendererBox(*renderer, box))
            continue;
        // The user index is the renderer's place in rendererInstanceIDs, so it has to be taken
        // before the ID is pushed.
        d.objects.push_back(OcclusionKit::ObjectDesc{box, static_cast<int>(out.rendererInstanceIDs.size())});
        out.rendererInstanceIDs.push_back(renderer->GetInstanceID());
    }
    for (Object* object : objects)
    {
        const OcclusionPortal* portal = ObjectCast<OcclusionPortal>(object);
        if (portal == nullptr || portal->GetGameObjectPtr() == nullptr)
            continue;
        const OcclusionKit::Box box = WorldBox(*portal, portal->GetCenter(), portal->GetSize());
        std::vector<int> joined;
        // The search ends at the second hit, so the areas listed first in the level are the ones
        // joined.
        for (size_t c = 0; c < d.cells.size() && joined.size() < 2; ++c)
            if (Overlap(box, d.cells[c]))
                joined.push_back(static_cast<int>(c));
        if (joined.size() < 2)
        {
            problem = "the occlusion portal of \"" + std::string(portal->GetGameObject().GetName()) +
                      "\" overlaps " + std::to_string(joined.size()) + " occlusion areas; a portal joins two";
            return false;
        }
        // Portals are numbered after the renderers: with 5 renderers and 1 portal stored, the next
        // gets 6, and 6 - 5 = 1 is its place in portalInstanceIDs.
        const int user = static_cast<int>(out.rendererInstanceIDs.size() + out.portalInstanceIDs.size());
        d.portals.push_back(OcclusionKit::PortalDesc{box, joined[0], joined[1], user});
        out.portalInstanceIDs.push_back(portal->GetInstanceID());
    }
    out.block = OcclusionKit::Write(d);
    return true;
}
