/*
 * Bakes a scene's navigation from its "navigation" description. BakeSceneNavigation reads the
 * settings over their defaults, finds each listed game object through the lookup, and collects its
 * mesh and box collider as world-space triangles for BakeNavMesh. While it reads, `object` holds
 * the place in the description and `problem` receives the reason, so on failure the two together
 * tell the caller what to report.
 */
#include "Tools/DataBuilder/Navigation/NavMeshSources.h"

#include <vector>

#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/Meshes/Mesh/Mesh.h"
#include "Runtime/Meshes/Renderers/MeshFilter.h"
#include "Runtime/Navigation/NavMeshData.h"
#include "Runtime/Physics3D/Colliders/PrimitiveColliders.h"
#include "Runtime/Scene/GameObject/GameObject.h"
#include "Runtime/Scene/Transform/Transform.h"
#include "Tools/DataBuilder/Navigation/NavMeshBake.h"

namespace
{
// Ties a key to the setting it fills, so one loop can read them all. A new setting also has to be
// added to the key list in the error text below.
struct NavSetting
{
    const char* key;
    float NavMeshBakeSettings::*field;
};
const NavSetting kNavSettings[] = {
    {"agentRadius", &NavMeshBakeSettings::agentRadius}, {"agentHeight", &NavMeshBakeSettings::agentHeight},
    {"agentClimb", &NavMeshBakeSettings::agentClimb},   {"agentSlope", &NavMeshBakeSettings::agentSlope},
    {"cellSize", &NavMeshBakeSettings::cellSize},       {"tileSize", &NavMeshBakeSettings::tileSize}};

// The pointer leads into the object itself and holds only while that stays unchanged; null means
// the key is absent.
const SourceValue* NavKey(const SourceValue& object, const char* key)
{
    SourceValue::const_iterator it = object.find(key);
    return it == object.end() ? nullptr : &*it;
}

// The mesh of the object's MeshFilter, in world space.
void AddMeshGeometry(const Orvix::GameObject& go, const Matrix4x4f& toWorld, NavMeshBakeSource& source)
{
    // An object without a filter, mesh or vertices adds nothing here; the caller decides whether
    // that is an error.
    const MeshFilter* filter = ObjectCast<MeshFilter>(go.QueryComponentByType(ClassID_MeshFilter));
    const Mesh* mesh = filter != nullptr ? static_cast<Mesh*>(filter->GetMeshPPtr()) : nullptr;
    if (mesh == nullptr || mesh->GetVertexCount() <= 0)
        return;
    std::vector<Vector3f> vertices(static_cast<size_t>(mesh->GetVertexCount()));
    mesh->ExtractVertices(vertices.data());
    std::vector<uint32_t> triangles;
    mesh->GetTriangles(triangles);
    // Mesh indices count from 0, so they are shifted past the vertices the source already holds.
    const int base = static_cast<int>(source.vertices.size());
    for (const Vector3f& v : vertices)
        source.vertices.push_back(toWorld.MultiplyPoint3(v));
    for (uint32_t index : triangles)
        source.indices.push_back(base + static_cast<int>(index));
}

// The object's BoxCollider as twelve world-space triangles.
void AddBoxGeometry(const Orvix::GameObject& go, const Matrix4x4f& toWorld, NavMeshBakeSource& source)
{
    const BoxCollider* box = ObjectCast<BoxCollider>(go.QueryComponentByType(ClassID_BoxCollider));
    if (box == nullptr)
        return;
    const Vector3f half = box->GetSize() * 0.5f;
    Vector3f corners[8];
    for (int i = 0; i < 8; ++i)
    {
        // Bits 0, 1 and 2 pick the high side of x, y and z, the order AppendBoxTriangles expects:
        // corner 5 is +x, -y, +z.
        const Vector3f corner(i & 1 ? half.x : -half.x, i & 2 ? half.y : -half.y, i & 4 ? half.z : -half.z);
        // The centre is added in the object's own space, so rotation and scale act on it too.
        corners[i] = toWorld.MultiplyPoint3(box->GetCenter() + corner);
    }
    AppendBoxTriangles(corners, source);
}
}

bool BakeSceneNavigation(const SourceValue& navigation, const NavigationNameLookup& lookup, NavMeshData& out,
                         std::string& object, std::string& problem)
{
    object = "\"navigation\"";
    if (!navigation.is_object())
        return problem = "expects an object with the bake settings and \"sources\"", false;
    NavMeshBakeSettings settings;
    // Unknown keys are refused, so a misspelt one cannot quietly leave a default in force. Keys
    // not given keep their defaults.
    for (SourceValue::const_iterator it = navigation.begin(); it != navigation.end(); ++it)
    {
        if (it.key() == "sources")
            continue;
        const NavSetting* setting = nullptr;
        for (const NavSetting& s : kNavSettings)
            if (it.key() == s.key)
                setting = &s;
        if (setting == nullptr)
            return problem = "unknown key \"" + it.key() +
                             "\" (keys: agentRadius, agentHeight, agentClimb, agentSlope, cellSize, tileSize, sources)",
                   false;
        if (!it->is_number())
            return object += ".\"" + it.key() + "\"", problem = "expects a number", false;
        // Only the type is checked here; the ranges are left to BakeNavMesh.
        settings.*(setting->field) = it->get<float>();
    }
    const SourceValue* sources = NavKey(navigation, "sources");
    // The list must be present but may be empty, which bakes no tiles.
    if (sources == nullptr || !sources->is_array())
        return problem = "\"sources\" expects a list of {\"ref\": game object, \"area\": 0-31}", false;
    std::vector<NavMeshBakeSource> geometry;
    for (size_t i = 0; i < sources->size(); ++i)
    {
        const SourceValue& entry = (*sources)[i];
        object = "\"navigation\".\"sources\"[" + std::to_string(i) + "]";
        const SourceValue* ref = entry.is_object() ? NavKey(entry, "ref") : nullptr;
        const SourceValue* area = entry.is_object() ? NavKey(entry, "area") : nullptr;
        // Comparing the number of keys refuses extra ones: an entry has 2 with an area and 1
        // without.
        if (ref == nullptr || !ref->is_string() || entry.size() != (area != nullptr ? 2u : 1u))
            return problem = "expects {\"ref\": game object} with an optional \"area\"", false;
        if (area != nullptr && !area->is_number_integer())
            return problem = "\"area\" expects a whole number", false;
        const Orvix::GameObject* go = ObjectCast<Orvix::GameObject>(lookup(ref->get<std::string>()));
        if (go == nullptr)
            return problem = "names no game object of the scene", false;
        NavMeshBakeSource source;
        source.name = go->GetName();
        // Without an area the source gets 0; BakeNavMesh refuses values outside 0 to 31.
        source.area = area != nullptr ? area->get<int>() : 0;
        const Matrix4x4f toWorld = go->GetTransform().GetLocalToWorldMatrix();
        // Both shapes go into one source, so an object with a mesh and a box collider contributes
        // both, under the same area.
        AddMeshGeometry(*go, toWorld, source);
        AddBoxGeometry(*go, toWorld, source);
        if (source.indices.empty())
            return problem = "the game object has neither a MeshFilter with a mesh nor a BoxCollider", false;
        geometry.push_back(source);
    }
    // Back to the whole description, because BakeNavMesh names the object or setting in its own
    // message.
    object = "\"navigation\"";
    return BakeNavMesh(settings, geometry, out, problem);
}
