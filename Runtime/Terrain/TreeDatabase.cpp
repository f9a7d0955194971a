/*
 * Keeps a terrain's tree instances and prepares, for each tree prototype, the mesh or LOD group,
 * material copies, bounds and sizes needed to draw it. Render data runs parallel to the prototype
 * list, and an instance's index selects an entry in both. Changing the prototypes first drops the
 * instances that no longer match and then rebuilds the render data. The edits that can affect many
 * instances clamp and filter the list before the owner's users are notified, so the users meet a
 * consistent list. The owner may be null: notifications are then skipped and heights stay as
 * given.
 */
#include "Runtime/Terrain/TreeDatabase.h"
#include <algorithm>
#include <cmath>
#include <set>
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Math/Quaternion.h"
#include "Runtime/Core/Utilities/Strings/Word.h"
#include "Runtime/GfxDevice/Shaders/ShaderPropertyName.h"
#include "Runtime/Meshes/Mesh/Mesh.h"
#include "Runtime/Meshes/Renderers/MeshFilter.h"
#include "Runtime/Meshes/Renderers/MeshRenderer.h"
#include "Runtime/Scene/Transform/Transform.h"
#include "Runtime/SceneRendering/Culling/LODGroup.h"
#include "Runtime/Meshes/Renderers/Renderer.h"
#include "Runtime/Scene/GameObject/GameObject.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Terrain/TerrainData.h"
#include "Runtime/Terrain/TerrainMaterialSet.h"

namespace
{
// The format must contain exactly one %s, which receives the prefab's name; the prefab is also the
// context object of the warning.
void WarnTree(const char* format, const GameObject& prefab)
{
    WarningStringWithContext(Format(format, prefab.GetName()).c_str(), prefab.GetInstanceID());
}

// Every material of the renderer must resolve, and there must be one.
bool CheckMaterials(const Renderer& renderer, const GameObject& prefab)
{
    if (renderer.GetMaterialCount() == 0)
    {
        WarnTree("The tree %s couldn't be instanced because it has no material.", prefab);
        return false;
    }
    for (int i = 0; i < renderer.GetMaterialCount(); ++i)
        if (static_cast<Orvix::Material*>(renderer.GetMaterial(i)) == nullptr)
        {
            WarnTree("The tree %s couldn't be instanced because one of the materials is missing.", prefab);
            return false;
        }
    return true;
}

}

// The vectors hold raw pointers, so clearing them frees nothing. This has to run before an entry
// is reset or dropped, or its copies would leak.
void TreePrototypeRenderData::DestroyMaterials()
{
    for (Orvix::Material*& m : meshMaterials)
        DestroyTerrainMaterial(m);
    for (Orvix::Material*& m : billboardMaterials)
        DestroyTerrainMaterial(m);
}

// Makes two copies of a prefab material, one for the mesh and one for the billboard, so the
// prefab's own material is never changed. False means that no billboard version could be set up;
// the mesh copy is kept all the same, and Set merely warns.
bool TreePrototypeRenderData::SetupMaterial(int index, Orvix::Material& material)
{
    // An index without a slot is not an error, as there is nothing to update. This one check
    // covers all four vectors because Set gives them the same length.
    if (index < 0 || index >= static_cast<int>(meshMaterials.size()))
        return true;
    static const int colorName = FastPropertyName::Intern("_Color");
    static const int cutoffName = FastPropertyName::Intern("_Cutoff");
    static const int halfOverCutoffName = FastPropertyName::Intern("_HalfOverCutoff");
    static const int bendName = FastPropertyName::Intern("_TerrainEngineBendTree");
    materialColors[index] = material.HasProperty(colorName) ? material.GetColor(colorName) : ColorRGBAf(1, 1, 1, 1);
    // A cutoff of 0.25 gives 2 and one of 0.5 gives 1, which is also the value for materials
    // without a cutoff.
    halfOverCutoffs[index] = material.HasProperty(cutoffName) ? 0.5f / material.GetFloat(cutoffName) : 1.0f;
    // The previous copies go first, since the assignments below overwrite the last pointers to
    // them.
    DestroyTerrainMaterial(meshMaterials[index]);
    DestroyTerrainMaterial(billboardMaterials[index]);
    meshMaterials[index] = Orvix::Material::CreateCopy(&material, kTerrainGeneratedHideFlags);
    billboardMaterials[index] = Orvix::Material::CreateCopy(&material, kTerrainGeneratedHideFlags);
    Shader* shader = ObjectCast<Shader>(PPtr<Object>(material.GetShaderInstanceID()));
    // The billboard shader is found as a dependency that the tree's own shader declares, so a
    // shader lacking it ends in the false return below.
    Shader* billboard = shader != nullptr ? shader->GetDependency("BillboardShader") : nullptr;
    if (billboard == nullptr || billboardMaterials[index] == nullptr)
        return false;
    Orvix::Material& copy = *billboardMaterials[index];
    copy.SetShaderInstanceID(billboard->GetInstanceID());
    // The values are set after the shader is switched, so that they are applied to the material in
    // its final form.
    copy.SetColor(colorName, materialColors[index]);
    copy.SetFloat(halfOverCutoffName, halfOverCutoffs[index]);
    copy.SetMatrix(bendName, Matrix4x4f());
    return true;
}

bool TreePrototypeRenderData::Set(PPtr<GameObject> prefabRef, float bend, int context)
{
    // The kind stays invalid on every failing path, because it is set to a usable value only after
    // the prefab has passed its checks.
    kind = kTreePrototypeInvalid;
    GameObject* object = prefabRef;
    if (object == nullptr)
    {
        ErrorStringWithContext("A tree couldn't be loaded because the prefab is missing.", context);
        return false;
    }
    if (!object->IsPersistent())
    {
        ErrorStringWithContext(
            Format("Tree '%s' couldn't be selected because it is not an asset.", object->GetName()).c_str(), context);
        return false;
    }
    prefab = prefabRef;
    MeshFilter* filter = static_cast<MeshFilter*>(object->QueryComponentByType(ClassID_MeshFilter));
    Renderer* renderer = static_cast<Renderer*>(object->QueryComponentByType(ClassID_Renderer));
    Mesh* prefabMesh = filter != nullptr ? static_cast<Mesh*>(filter->GetMeshPPtr()) : nullptr;
    // A mesh together with a renderer on the prefab's root takes precedence; if either is missing,
    // the prefab must have an LOD group.
    if (prefabMesh == nullptr || renderer == nullptr)
    {
        LODGroup* group = static_cast<LODGroup*>(object->QueryComponentByType(ClassID_LODGroup));
        if (group == nullptr)
        {
            WarnTree("The tree %s couldn't be instanced because the prefab contains no valid mesh renderer.", *object);
            return false;
        }
        return SetLODGroup(*group, *object, bend);
    }
    if (!CheckMaterials(*renderer, *object))
        return false;
    kind = kTreePrototypeMesh;
    mesh = filter->GetMeshPPtr();
    const size_t count = static_cast<size_t>(renderer->GetMaterialCount());
    // Assigning null here does not destroy earlier copies, so Set expects a fresh entry or one
    // whose materials were already destroyed.
    halfOverCutoffs.assign(count, 1.0f);
    materialColors.assign(count, ColorRGBAf(1, 1, 1, 1));
    meshMaterials.assign(count, nullptr);
    billboardMaterials.assign(count, nullptr);
    // A failed setup does not reject the prototype: the tree remains usable as a mesh and the
    // warning is given for each such material.
    for (size_t i = 0; i < count; ++i)
        if (!SetupMaterial(static_cast<int>(i), *static_cast<Orvix::Material*>(renderer->GetMaterial(static_cast<int>(i)))))
            WarnTree("The tree %s must use the Nature/Soft Occlusion shader. Otherwise billboarding/lighting will not "
                     "work correctly.",
                     *object);
    bounds = prefabMesh->GetLocalAABB();
    SetSizes(bend);
    return true;
}

// Accepts an LOD group whose levels hold mesh renderers, with a billboard renderer allowed in the
// last level alone. The fields are written after the whole group has been checked, so a rejected
// group leaves the kind invalid. No material copies are made on this path.
bool TreePrototypeRenderData::SetLODGroup(LODGroup& group, const GameObject& prefabObject, float bend)
{
    const int levels = group.GetLODCount();
    int billboard = 0;
    MinMaxAABB box;
    // Renderers may sit on child objects with their own transforms. Going through world space into
    // the group's local space makes their boxes comparable, whatever the prefab's own placement.
    const Matrix4x4f toGroup = group.GetGameObject().GetTransform().GetWorldToLocalMatrix();
    for (int level = 0; level < levels; ++level)
        for (const LODRenderer& entry : group.GetLOD(level).renderers)
        {
            Renderer* renderer = entry.renderer;
            if (renderer != nullptr && renderer->GetClassID() == ClassID_MeshRenderer)
            {
                if (!CheckMaterials(*renderer, prefabObject))
                    return false;
                const Mesh* levelMesh = static_cast<MeshRenderer*>(renderer)->GetSharedMesh();
                // A renderer without a mesh adds nothing to the bounds but does not disqualify the
                // tree, whereas a null renderer entry ends in the rejection below.
                if (levelMesh == nullptr)
                    continue;
                Matrix4x4f toLocal;
                MultiplyMatrices4x4(toGroup, renderer->GetGameObject().GetTransform().GetLocalToWorldMatrix(), toLocal);
                AABB local;
                TransformAABB(levelMesh->GetLocalAABB(), toLocal, local);
                box.Encapsulate(local.GetMin());
                box.Encapsulate(local.GetMax());
            }
            else if (renderer != nullptr && renderer->GetClassID() == ClassID_BillboardRenderer)
            {
                billboard = renderer->GetInstanceID();
                if (level != levels - 1)
                {
                    WarnTree("The tree %s couldn't be instanced because billboard can only appear as the last LOD.",
                             prefabObject);
                    return false;
                }
            }
            else
            {
                WarnTree("The tree %s couldn't be instanced because one of its LODs contains renderer of type other "
                         "than MeshRenderer and BillboardRenderer.",
                         prefabObject);
                return false;
            }
        }
    kind = kTreePrototypeLODGroup;
    lodGroup = group.GetInstanceID();
    billboardRenderer = billboard;
    // A group with no mesh at all, such as one with just a billboard, leaves the box invalid and
    // gets zero bounds.
    bounds = box.IsValid() ? AABB(box.GetCenter(), box.GetExtent()) : AABB(Vector3f(0, 0, 0), Vector3f(0, 0, 0));
    SetSizes(bend);
    return true;
}

// Needs `bounds` to be set first. A centre of (1, 4, 0) with an extent of (2, 5, 2) gives top 9
// and height 10; the farthest side lies 3 from the pivot, so the width is 5.7 and the aspect ratio
// 0.57.
void TreePrototypeRenderData::SetSizes(float bend)
{
    const Vector3f& c = bounds.m_Center;
    const Vector3f& e = bounds.m_Extent;
    treeTop = c.y + e.y;
    treeHeight = 2.0f * e.y;
    // Distance is measured from the pivot and not from the box centre, because quads are placed
    // around the tree's position; an off-centre crown therefore widens the quad.
    const float reach = std::max(std::max(std::fabs(c.x - e.x), std::fabs(c.x + e.x)),
                                 std::max(std::fabs(c.z - e.z), std::fabs(c.z + e.z)));
    treeWidth = 1.9f * reach;
    treeAspectRatio = treeWidth / treeHeight;
    bendFactor = bend;
}

Matrix4x4f TreePrototypeRenderData::GetInstanceMatrix(const Vector3f& worldPosition, const TreeInstance& tree) const
{
    Quaternionf rotation(0, 0, 0, 1);
    // The quaternion turns about the vertical axis and takes half the angle in radians. Mesh trees
    // ignore their rotation, as their quadtree bounds do.
    if (kind == kTreePrototypeLODGroup)
        rotation = Quaternionf(0, std::sin(tree.rotation / 2), 0, std::cos(tree.rotation / 2));
    Matrix4x4f m;
    m.SetTRS(worldPosition, rotation, Vector3f(tree.widthScale, tree.heightScale, tree.widthScale));
    return m;
}

int TreeDatabase::Context() const
{
    return m_Owner != nullptr ? m_Owner->GetInstanceID() : 0;
}

void TreeDatabase::Notify(int flags)
{
    if (m_Owner != nullptr)
        m_Owner->UpdateUsers(flags);
}

float TreeDatabase::GroundHeight(const TreeInstance& tree) const
{
    if (m_Owner == nullptr)
        return tree.position.y;
    const Heightmap& map = m_Owner->GetHeightmap();
    const float scale = map.GetSize().y;
    // Instance positions are fractions of the terrain size, so a ground height of 30 on a terrain
    // 120 high becomes 0.25. A terrain of zero height gives 0 and avoids the division.
    return scale != 0.0f ? map.GetInterpolatedHeight(tree.position.x, tree.position.z) / scale : 0.0f;
}

void TreeDatabase::SetTreePrototypes(const std::vector<TreePrototype>& prototypes)
{
    // A caller may pass the database's own list after editing it in place; copying it onto itself
    // is skipped.
    if (&prototypes != &m_TreePrototypes)
        m_TreePrototypes = prototypes;
    // This comes before the refresh because the refresh notifies the users, who must not meet
    // instances with an index beyond the new list.
    RemoveInvalidTrees();
    RefreshPrototypeRenderData();
}

void TreeDatabase::RefreshPrototypeRenderData()
{
    DestroyRenderData();
    m_RenderData.clear();
    m_RenderData.resize(m_TreePrototypes.size());
    for (size_t i = 0; i < m_TreePrototypes.size(); ++i)
        if (!m_RenderData[i].Set(m_TreePrototypes[i].prefab, m_TreePrototypes[i].bendFactor, Context()))
        {
            m_RenderData[i].DestroyMaterials();
            // A failed prototype keeps an empty entry instead of being removed; otherwise later
            // entries would shift and instances would be drawn with the wrong prototype.
            m_RenderData[i] = TreePrototypeRenderData();
        }
    Notify(kTerrainFlushEverythingImmediately);
}

void TreeDatabase::UpdateTreeInstances()
{
    RemoveInvalidTrees();
    Notify(kTerrainTreeInstances);
}

bool TreeDatabase::AddTree(const TreeInstance& tree)
{
    // Checked before storing, so a rejected tree leaves the list untouched and sends no
    // notification.
    if (tree.index < 0 || tree.index >= static_cast<int>(m_TreePrototypes.size()))
    {
        ErrorString(Format("Cannot add tree instance: invalid prototype index %d", tree.index).c_str());
        return false;
    }
    m_TreeInstances.push_back(tree);
    // The height passed in is replaced by that of the ground when there is an owner. The clean-up
    // below preserves order and this index is valid, so the new tree stays last, where
    // InsertIntoQuadtree looks for it.
    m_TreeInstances.back().position.y = GroundHeight(m_TreeInstances.back());
    RemoveInvalidTrees();
    Notify(kTerrainTreeInstances);
    return true;
}

// Works in the same 0 to 1 units as the instances; the y of `position` is compared with the tree's
// z. A prototype of -1 matches all trees, and a tree exactly on the circle is removed.
int TreeDatabase::RemoveTrees(const Vector2f& position, float radius, int prototype)
{
    std::vector<TreeInstance> kept;
    kept.reserve(m_TreeInstances.size());
    for (const TreeInstance& tree : m_TreeInstances)
    {
        const float dx = tree.position.x - position.x;
        const float dz = tree.position.z - position.y;
        if ((prototype != -1 && prototype != tree.index) || radius * radius < dx * dx + dz * dz)
            kept.push_back(tree);
    }
    // Counted before the swap exchanges the two lists, and therefore without any trees the
    // clean-up drops afterwards.
    const int removed = static_cast<int>(m_TreeInstances.size() - kept.size());
    if (removed > 0)
    {
        m_TreeInstances.swap(kept);
        RemoveInvalidTrees();
        Notify(kTerrainTreeInstances);
    }
    return removed;
}

void TreeDatabase::SetTreeInstance(int index, const TreeInstance& tree)
{
    if (index < 0 || index >= static_cast<int>(m_TreeInstances.size()))
        return;
    // Stored as given, without clamping, ground height or a prototype check, so the caller must
    // supply valid values. The list keeps its length and order, which allows a notification for
    // this one index.
    m_TreeInstances[index] = tree;
    if (m_Owner != nullptr)
        m_Owner->UpdateUsersForTreeInstance(index);
}

void TreeDatabase::RecalculateTreePositions()
{
    // For use after the heightmap has changed: x and z stay put while the height is sampled again.
    for (TreeInstance& tree : m_TreeInstances)
        tree.position.y = GroundHeight(tree);
    RemoveInvalidTrees();
    Notify(kTerrainTreeInstances);
}

void TreeDatabase::RemoveTreePrototype(int)
{
    ErrorString("only implemented in editor");
}

// Clamps positions to the terrain and drops instances whose prototype does not exist, keeping the
// order of the rest. The result tells whether trees were dropped; clamping alone returns false.
bool TreeDatabase::RemoveInvalidTrees()
{
    const int prototypes = static_cast<int>(m_TreePrototypes.size());
    // A set reports each bad index once: 500 trees with index 7 give one message.
    std::set<int> removed;
    size_t kept = 0;
    for (size_t i = 0; i < m_TreeInstances.size(); ++i)
    {
        TreeInstance& tree = m_TreeInstances[i];
        tree.position.x = std::min(std::max(tree.position.x, 0.0f), 1.0f);
        tree.position.y = std::min(std::max(tree.position.y, 0.0f), 1.0f);
        tree.position.z = std::min(std::max(tree.position.z, 0.0f), 1.0f);
        if (tree.index < 0 || tree.index >= prototypes)
        {
            removed.insert(tree.index);
            continue;
        }
        // Compacts in place. `kept` never runs ahead of `i`, so no unread instance is overwritten.
        m_TreeInstances[kept++] = tree;
    }
    m_TreeInstances.resize(kept);
    for (int index : removed)
        ErrorStringWithContext(Format("Tree removed: invalid prototype %d", index).c_str(), Context());
    return !removed.empty();
}

// Frees the material copies but leaves the entries in place; RefreshPrototypeRenderData clears
// them right afterwards.
void TreeDatabase::DestroyRenderData()
{
    for (TreePrototypeRenderData& data : m_RenderData)
        data.DestroyMaterials();
}
