/*
 * Sorts a terrain's trees, for one camera and frame, into three ways of being drawn: single-mesh
 * trees near the camera, flat pictures of those farther off, and LOD-group trees whose level the
 * culling picks. Render rebuilds whatever Reload marked dirty, walks the quadtree with Cull to
 * fill m_NearTrees, m_BillboardTrees and m_VisibleNodes, queues the pictures and writes the near
 * trees' shader properties. AddCullingCandidates reads what Render left behind, so it comes after
 * it, and ApplyWind needs the visible lists that culling makes from those candidates. InsertTree
 * and UpdateTree patch the built state for one tree instead of rebuilding it. Per-tree arrays are
 * indexed like the database's m_TreeInstances and have to stay aligned with it.
 */
#include "Runtime/Terrain/TerrainTreeRenderer.h"

#include <algorithm>
#include <cmath>

#include "Runtime/Camera/Camera.h"
#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/Core/Math/PerlinNoise.h"
#include "Runtime/Core/Math/Quaternion.h"
#include "Runtime/GfxDevice/Batching/BatchRenderer.h"
#include "Runtime/GfxDevice/Batching/DrawUtil.h"
#include "Runtime/GfxDevice/Device/GfxDevice.h"
#include "Runtime/GfxDevice/Device/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/Shaders/MaterialPropertyBlock.h"
#include "Runtime/GfxDevice/Shaders/ShaderPropertyName.h"
#include "Runtime/Lighting/Light.h"
#include "Runtime/Meshes/Billboards/BillboardBatchManager.h"
#include "Runtime/Meshes/Billboards/BillboardRenderer.h"
#include "Runtime/Meshes/Mesh/Mesh.h"
#include "Runtime/Meshes/Renderers/MeshRenderer.h"
#include "Runtime/SceneRendering/Culling/LODGroup.h"
#include "Runtime/Scene/GameObject/GameObject.h"
#include "Runtime/Scene/Managers/TimeManager.h"
#include "Runtime/Scene/Transform/Transform.h"
#include "Runtime/SceneRendering/RendererScene/IntermediateRenderer.h"
#include "Runtime/SceneRendering/Wind/SpeedTreeWindAsset.h"
#include "Runtime/SceneRendering/Wind/SpeedTreeWindManager.h"
#include "Runtime/SceneRendering/Wind/WindZone.h"
#include "Runtime/Terrain/Tree.h"
#include "Runtime/Shaders/Glintor/PropertySheet.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Terrain/TerrainMaterialSet.h"
#include "Runtime/Terrain/TreeBillboardQuadtree.h"
#include "Runtime/Terrain/TreeDatabase.h"
#include "Runtime/Terrain/TreeImposterRenderer.h"
#include "Runtime/SceneRendering/RendererScene/RendererScene.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Textures/RenderTextures/RenderTexture.h"

// The base of a terrain's per-tree renderers: they live as long as their
// terrain tree renderer, which hands their entries to the camera's culling
// each frame (never to an intermediate list that would destroy them), and
// they draw in its layer.
class TreeIntermediateRenderer : public IntermediateRenderer
{
public:
    // The kind replaces a run-time type check: ApplyLODTreeWind does a static_cast to the
    // billboard class on kTreeBillboard and otherwise goes by the slot, so a subclass has to pass
    // the kind that matches its own type.
    enum Kind { kTreeLegacy = 0, kTreeLOD = 1, kTreeBillboard = 2 };
    TreeIntermediateRenderer(Kind kind, const TerrainTreeRenderer& owner, int instance, int record, int slot)
        : m_Kind(kind), m_Owner(owner), m_Instance(instance), m_Record(record), m_Slot(slot)
    {
    }
    // Left empty because the terrain tree renderer keeps raw pointers to these objects and deletes
    // them in ClearRenderers; deleting here as well would free them twice.
    void Destroy() override {}
    // Asked of the owner on each call, so a change of layer reaches the renderers without
    // initializing them again. The 0 that the constructors pass to Initialize is therefore not
    // what this returns.
    int GetLayer() const override { return m_Owner.GetTreeLayer(); }
    Kind GetTreeKind() const { return m_Kind; }
    const TerrainTreeRenderer& GetOwner() const { return m_Owner; }
    int GetInstanceIndex() const { return m_Instance; }
    // LOD and billboard renderers: the tree's LOD record and the renderer's
    // place in it (the billboard after the level renderers); -1 otherwise.
    int GetRecord() const { return m_Record; }
    // For mesh levels this is the index into the record's renderers, levels, locals and fades. For
    // the billboard it is one past the last mesh renderer; added to the record's firstEntry, it
    // gives the renderer's culling entry.
    int GetSlot() const { return m_Slot; }

private:
    Kind m_Kind;
    // A reference, so the owner has to outlive its renderers; its destructor deletes them through
    // ClearRenderers before anything else goes.
    const TerrainTreeRenderer& m_Owner;
    int m_Instance;
    int m_Record;
    int m_Slot;
};

// One mesh tree, handed to culling each frame it is near.
class LegacyTreeInstanceRenderer : public TreeIntermediateRenderer
{
public:
    LegacyTreeInstanceRenderer(const TerrainTreeRenderer& owner, int instance, Mesh* mesh,
                               const std::vector<Orvix::Material*>& materials, const Matrix4x4f& matrix,
                               const AABB& localBounds)
        : TreeIntermediateRenderer(kTreeLegacy, owner, instance, -1, -1), m_Mesh(mesh), m_Materials(&materials)
    {
        // No material is given here because GetMaterial is overridden to read the prototype's
        // list. The shadow arguments start as on; Render sets them anew through SetShadowFlags for
        // the trees it keeps near.
        Initialize(matrix, localBounds, PPtr<Orvix::Material>(), 0, 1, true);
    }
    int GetMaterialCount() const override { return static_cast<int>(m_Materials->size()); }
    PPtr<Orvix::Material> GetMaterial(int index) const override
    {
        // A null slot in the list becomes a reference with instance ID 0 instead of being skipped,
        // so material indices keep matching the list's order.
        const Orvix::Material* m = (*m_Materials)[static_cast<size_t>(index)];
        return PPtr<Orvix::Material>(m != nullptr ? m->GetInstanceID() : 0);
    }
    void Render(int subsetIndex, const VertexInputBindings& bindings) override
    {
        if (m_Mesh == nullptr)
            return;
        // The block holds what Render worked out for this tree in the current frame: bend, tint,
        // scale, squash and wind. It is set before the draw call so that the draw picks it up.
        if (m_CustomProperties != nullptr)
            GetGfxDevice().SetShaderProperties(*m_CustomProperties);
        DrawMeshSubmesh(bindings, *m_Mesh, subsetIndex, nullptr);
    }
    uint32_t GetMeshHandle() const override { return m_Mesh != nullptr ? m_Mesh->GetMeshHandle() : 0; }
    // Casts and receives shadows, or neither; matrix and bounds stay.
    void SetShadowFlags(bool on)
    {
        // Initialize takes the whole set of values, so the current matrix and bounds are read back
        // and passed in again; leaving them out would move or shrink the tree.
        Initialize(GetWorldMatrix(), GetLocalBounds(), PPtr<Orvix::Material>(), GetLayer(), on ? 1 : 0, on);
    }
    void SetLocalBounds(const AABB& bounds)
    {
        // Enough for a tree whose scale changed: the matrix of a mesh tree holds only a
        // translation, and the scale travels in the _TreeInstanceScale property, so the culling
        // bounds are the one thing here that depends on it.
        Initialize(GetWorldMatrix(), bounds, PPtr<Orvix::Material>(), GetLayer(), GetCastShadows(), GetReceiveShadows());
    }

private:
    Mesh* m_Mesh;
    const std::vector<Orvix::Material*>* m_Materials; // the prototype's, owned by the tree database
};

// One mesh renderer of one level of an LOD-group tree, drawn with the
// prefab renderer's mesh and materials at the tree's place.
class LODTreeInstanceRenderer : public TreeIntermediateRenderer
{
public:
    LODTreeInstanceRenderer(const TerrainTreeRenderer& owner, int instance, int record, int slot,
                            const MeshRenderer& source, Mesh& mesh, const Matrix4x4f& matrix)
        : TreeIntermediateRenderer(kTreeLOD, owner, instance, record, slot), m_Source(source.GetInstanceID()),
          m_Mesh(&mesh)
    {
        // The mesh's own bounds are used unscaled, because the matrix of an LOD tree already
        // contains the tree's scale and turn. Mesh trees do the opposite: translation only, with
        // bounds scaled beforehand.
        Initialize(matrix, mesh.GetLocalAABB(), PPtr<Orvix::Material>(), 0, source.GetCastShadows(),
                   source.GetReceiveShadows());
    }
    int GetMaterialCount() const override
    {
        // The prefab's renderer is held by instance ID and looked up on each call, so once it no
        // longer resolves this reports zero materials instead of following a stale pointer.
        const Renderer* source = m_Source;
        return source != nullptr ? source->GetMaterialCount() : 0;
    }
    PPtr<Orvix::Material> GetMaterial(int index) const override
    {
        const Renderer* source = m_Source;
        // The index is compared with the count as it is now, since the prefab renderer's material
        // list may have become shorter after the caller asked for the count. An index past the end
        // gives an empty reference.
        return source != nullptr && index < source->GetMaterialCount() ? source->GetMaterial(index)
                                                                       : PPtr<Orvix::Material>();
    }
    void Render(int subsetIndex, const VertexInputBindings& bindings) override
    {
        if (m_CustomProperties != nullptr)
            GetGfxDevice().SetShaderProperties(*m_CustomProperties);
        DrawMeshSubmesh(bindings, *m_Mesh, subsetIndex, nullptr);
    }
    uint32_t GetMeshHandle() const override { return m_Mesh->GetMeshHandle(); }
    // Whether its first material asks for tree wind (a saved "_WindQuality" above 0).
    bool WantsWind() const
    {
        static const int windQuality = FastPropertyName::Intern("_WindQuality");
        Orvix::Material* first = GetMaterialCount() > 0 ? static_cast<Orvix::Material*>(GetMaterial(0)) : nullptr;
        // A missing material or a material without the property answers false. ApplyLODTreeWind
        // then leaves the renderer's property block alone.
        return first != nullptr && first->HasProperty(windQuality) && first->GetFloat(windQuality) != 0.0f;
    }
    void SetMatrix(const Matrix4x4f& matrix)
    {
        // The local bounds and shadow settings are read back and passed in again, so only the
        // placement changes. The world bounds follow from the new matrix, which is why UpdateTree
        // copies them into m_LODEntryBounds right afterwards.
        Initialize(matrix, GetLocalBounds(), PPtr<Orvix::Material>(), GetLayer(), GetCastShadows(), GetReceiveShadows());
    }

private:
    PPtr<Renderer> m_Source;
    Mesh* m_Mesh;
};

// The billboard of an LOD-group tree's last level: its asset's render mesh
// drawn with the batch's tree material at the tree's base, scaled and
// turned by the tree through the instance data.
class BillboardTreeInstanceRenderer : public TreeIntermediateRenderer
{
public:
    BillboardTreeInstanceRenderer(const TerrainTreeRenderer& owner, int instance, int record, int slot, int asset,
                                  const Matrix4x4f& matrix, const AABB& localBounds)
        : TreeIntermediateRenderer(kTreeBillboard, owner, instance, record, slot), m_Asset(asset)
    {
        // Drawn as a billboard: the forward loop hands runs of them to RenderMultiple.
        m_RendererType = kRendererBillboard;
        Initialize(matrix, localBounds, PPtr<Orvix::Material>(), 0, 0, false);
    }
    // What the batch manager keeps for the asset now; false when it has no batch.
    bool Refresh()
    {
        // Material and mesh belong to the batch manager, so both are fetched again on every call
        // instead of being trusted from the previous frame. RefreshLODTrees makes that call once
        // per Render.
        BillboardBatchManager& manager = GetBillboardBatchManager();
        Orvix::Material* material = manager.GetTreeMaterial(m_Asset);
        const PPtr<Orvix::Material> reference(material != nullptr ? material->GetInstanceID() : 0);
        // The render loops draw the renderer's one material.
        if (GetMaterial(0).GetInstanceID() != reference.GetInstanceID())
            Initialize(GetWorldMatrix(), GetLocalBounds(), reference, GetLayer(), 0, false);
        // Kept beside the material given to Initialize because SetLocalBounds passes it back in,
        // CanDynamicBatch tests it, and RenderMultiple opens its batch with it.
        m_Material = reference;
        m_Mesh = manager.GetRenderMesh(m_Asset);
        // A false result makes RefreshLODTrees hide the billboard's culling entry, so a tree
        // without a batch never reaches the draw methods that way.
        return material != nullptr && m_Mesh != nullptr;
    }
    // The tree's scale and turn, and its wind phase, read by the billboard
    // shader; kept ready for every draw.
    void SetInstance(const TreeInstance& tree)
    {
        // The fourth value, the wind phase, is not touched, so a tree rescaled through UpdateTree
        // keeps its phase until ApplyLODTreeWind sets the next one.
        m_Instance[0] = tree.widthScale;
        m_Instance[1] = tree.heightScale;
        m_Instance[2] = tree.rotation;
        StoreInstance();
    }
    void SetWindValue(float value)
    {
        // An unchanged value returns early, which spares writing the property and hashing the
        // block again for trees standing in still air.
        if (m_Instance[3] == value)
            return;
        m_Instance[3] = value;
        StoreInstance();
    }
    float GetWindValue() const { return m_Instance[3]; }
    // Whether the batch's material asks for tree wind (a saved "_WindQuality" above 0).
    bool WantsWind() const
    {
        static const int windQuality = FastPropertyName::Intern("_WindQuality");
        Orvix::Material* material = m_Material;
        return material != nullptr && material->HasProperty(windQuality) && material->GetFloat(windQuality) != 0.0f;
    }
    void SetLocalBounds(const AABB& bounds)
    {
        // Passes m_Material and not an empty reference; otherwise the renderer would lose the
        // material that Refresh gave it until the next Refresh noticed the difference.
        Initialize(GetWorldMatrix(), bounds, m_Material, GetLayer(), 0, false);
    }
    void Render(int, const VertexInputBindings& bindings) override
    {
        if (m_Mesh == nullptr)
            return;
        ApplyBillboardCameraProperties();
        if (m_CustomProperties != nullptr)
            GetGfxDevice().SetShaderProperties(*m_CustomProperties);
        DrawSingle(bindings);
    }
    bool CanBatch() const override { return true; }
    bool CanDynamicBatch() const override { return m_Mesh != nullptr && m_Material.GetInstanceID() != 0; }
    // A run of tree billboards of one batch material: sub-runs that stay
    // within 16-bit indices draw as one batch each, a lone one by itself.
    void RenderMultiple(const RenderNode* nodes, int nodeCount, bool dynamicBatching,
                        const VertexInputBindings& bindings) override
    {
        // Node 0 supplies no state here: the wind block and the material come from the renderer
        // the call is made on, and serve the whole run. The nodes therefore have to agree with it
        // on both, while position, scale, turn and phase are taken per node.
        if (nodeCount <= 0)
            return;
        ApplyBillboardCameraProperties();
        if (m_CustomProperties != nullptr)
            GetGfxDevice().SetShaderProperties(*m_CustomProperties);
        std::vector<uint32_t> vertexCounts(static_cast<size_t>(nodeCount)), indexCounts(static_cast<size_t>(nodeCount));
        for (int i = 0; i < nodeCount; ++i)
        {
            const Mesh* mesh = Of(nodes[i]).m_Mesh;
            // A node without a mesh counts as zero vertices and indices, so it keeps its place in
            // the arrays, which run parallel to the nodes, without using up the batch limit.
            vertexCounts[static_cast<size_t>(i)] = mesh != nullptr ? static_cast<uint32_t>(mesh->GetVertexCount()) : 0u;
            indexCounts[static_cast<size_t>(i)] = mesh != nullptr ? mesh->GetTotalIndexCount() : 0u;
        }
        std::vector<int> runEnds;
        // Fills runEnds with exclusive ends. With five nodes and ends 3, 4, 5, the loop below
        // batches nodes 0 to 2 and then draws nodes 3 and 4 singly.
        SplitBillboardRuns(vertexCounts.data(), indexCounts.data(), nodeCount, dynamicBatching, runEnds);
        BillboardBatchManager& manager = GetBillboardBatchManager();
        int start = 0;
        for (int end : runEnds)
        {
            if (end - start == 1)
            {
                // A batched tree gets its position through AddInstance, but a lone one draws its
                // mesh with the device's world matrix, so that has to be set to this node's before
                // DrawSingle.
                SetDeviceWorldMatrix(nodes[start].worldMatrix, nodes[start].transformType);
                Of(nodes[start]).DrawSingle(bindings);
            }
            else if (manager.BeginBatch(static_cast<Orvix::Material*>(m_Material), bindings))
            {
                for (int i = start; i < end; ++i)
                {
                    const BillboardTreeInstanceRenderer& tree = Of(nodes[i]);
                    // Only the position is taken from the matrix, which for these billboards is a
                    // pure translation. Width, height, rotation and wind phase come from
                    // m_Instance in the order StoreInstance also gives the shader, so batched and
                    // single draws agree.
                    manager.AddInstance(tree.m_Asset, nodes[i].worldMatrix.GetPosition(), tree.m_Instance[0],
                                        tree.m_Instance[1], tree.m_Instance[2], tree.m_Instance[3]);
                }
                // Reached only if BeginBatch succeeded, which keeps the two calls paired; when it
                // fails the sub-run is skipped and the loop goes on with the next.
                manager.EndBatch();
            }
            start = end;
        }
    }
    uint32_t GetMeshHandle() const override { return m_Mesh != nullptr ? m_Mesh->GetMeshHandle() : 0; }

private:
    static const BillboardTreeInstanceRenderer& Of(const RenderNode& node)
    {
        // The cast is unchecked: a run must consist solely of nodes whose drawer is a
        // BillboardTreeInstanceRenderer.
        return *static_cast<const BillboardTreeInstanceRenderer*>(node.drawer);
    }
    void DrawSingle(const VertexInputBindings& bindings) const
    {
        // Tested here as well as in Render, because RenderMultiple comes straight to this method
        // for a lone node.
        if (m_Mesh == nullptr)
            return;
        GetGfxDevice().SetShaderProperties(m_InstanceProperties);
        DrawMeshSubmesh(bindings, *m_Mesh, 0, nullptr);
    }
    void StoreInstance()
    {
        static const int instanceData = FastPropertyName::Intern("_InstanceData");
        m_InstanceProperties.SetVector(instanceData, m_Instance);
        // The hash describes the block's contents, so it is computed again after each write; a
        // block changed without it would carry the hash of its former values.
        m_InstanceProperties.ComputeHash();
    }

    int m_Asset;
    PPtr<Orvix::Material> m_Material;
    Mesh* m_Mesh = nullptr; // the manager's; fetched again each frame before drawing
    // In order: width scale, height scale, rotation, wind phase. The defaults describe an
    // unscaled, unturned tree without wind.
    float m_Instance[4] = {1.0f, 1.0f, 0.0f, 0.0f};
    MaterialPropertyBlock m_InstanceProperties;
};

namespace
{
struct TreePropertyNames
{
    int bendTree, instanceColor, instanceScale, squashPlaneNormal, squashAmount, wind;
    int mainTex, cameraRight, cameraUp, cameraFront, cameraPos, distances;
    int lightDirections[4], lightColors[4];
    TreePropertyNames()
    {
        bendTree = FastPropertyName::Intern("_TerrainEngineBendTree");
        instanceColor = FastPropertyName::Intern("_TreeInstanceColor");
        instanceScale = FastPropertyName::Intern("_TreeInstanceScale");
        squashPlaneNormal = FastPropertyName::Intern("_SquashPlaneNormal");
        squashAmount = FastPropertyName::Intern("_SquashAmount");
        wind = FastPropertyName::Intern("_Wind");
        mainTex = FastPropertyName::Intern("_MainTex");
        cameraRight = FastPropertyName::Intern("_TreeBillboardCameraRight");
        cameraUp = FastPropertyName::Intern("_TreeBillboardCameraUp");
        cameraFront = FastPropertyName::Intern("_TreeBillboardCameraFront");
        cameraPos = FastPropertyName::Intern("_TreeBillboardCameraPos");
        distances = FastPropertyName::Intern("_TreeBillboardDistances");
        for (int i = 0; i < 4; ++i)
        {
            // Interns one name per light, _TerrainTreeLightDirections0 to
            // _TerrainTreeLightDirections3, because each light is set as its own vector and not as
            // an element of an array.
            lightDirections[i] = FastPropertyName::Intern(("_TerrainTreeLightDirections" + std::to_string(i)).c_str());
            lightColors[i] = FastPropertyName::Intern(("_TerrainTreeLightColors" + std::to_string(i)).c_str());
        }
    }
};

const TreePropertyNames& TreeNames()
{
    // Built on the first call and kept, so the names are interned once and not during static
    // initialization, when the name table might not be ready yet.
    static const TreePropertyNames names;
    return names;
}

// The tree's tilt in the wind: a bend away from the horizontal wind and a
// flutter from noise moving over time, both scaled by the bend factor.
Matrix4x4f ComputeBendMatrix(const Vector4f& wind, const Vector3f& base, float bend, float time)
{
    // Radians per degree: the factors 7, 0.7 and 0.5 below are angles in degrees.
    const float degrees = 3.14159265f / 180.0f;
    const float horizontal = std::sqrt(wind.x * wind.x + wind.z * wind.z);
    Quaternionf bendRotation(0, 0, 0, 1);
    if (horizontal > 1e-5f)
    {
        // A quaternion takes half the angle. With bend 1 and a horizontal wind of 2 along z, the
        // full angle is 14 degrees and half is 7; the axis becomes +x, so the top of the tree
        // leans towards +z, with the wind.
        const float half = 0.5f * 7.0f * bend * degrees * horizontal;
        // The axis (wind.z, 0, -wind.x) is as long as the horizontal wind, so dividing the sine by
        // that length normalizes it. This is the division the test above protects; below the limit
        // the rotation stays the identity.
        const float s = std::sin(half) / horizontal;
        bendRotation = Quaternionf(wind.z * s, 0.0f, -wind.x * s, std::cos(half));
    }
    // Time moves the sample along one noise axis while the other depends on the tree's position
    // alone, so trees at different places sway out of step. The second sample does the same with z
    // and a slightly different speed.
    const float n1 = PerlinNoise2D(base.x * 0.22f - 4.7f * time, base.x * 9.005f);
    const float n2 = PerlinNoise2D(base.z * 0.22f - 4.3f * time, base.z * 9.005f);
    // The offset and divisor map a noise value of -0.69 to 0 and 0.793 to 1. At the upper end,
    // with bend 1 and wind.w 2, the tilt about x is 1.4 degrees, converted to radians by the last
    // factor.
    const Vector3f euler(0.7f * (n1 + 0.69f) / 1.483f * bend * wind.w * degrees, 0.0f,
                         0.5f * (n2 + 0.69f) / 1.483f * bend * wind.w * degrees);
    Matrix4x4f out;
    QuaternionToMatrix4x4(bendRotation * EulerToQuaternion(euler), out);
    return out;
}

Vector4f TintOf(const TreeInstance& tree)
{
    // Integer multiply that treats 255 as exactly one: a channel of 200 with lightmap 255 gives
    // 200 * 256 >> 8 = 200, with 127 it gives 100, and with 0 it gives 0. Only then is the result
    // divided by 255 to reach the 0 to 1 range.
    const ColorRGBA32 c = tree.color, l = tree.lightmapColor;
    return Vector4f(((c.r * (l.r + 1)) >> 8) / 255.0f, ((c.g * (l.g + 1)) >> 8) / 255.0f,
                    ((c.b * (l.b + 1)) >> 8) / 255.0f, ((c.a * (l.a + 1)) >> 8) / 255.0f);
}
}

// Splits the distance from the camera into meshes up to billboardDistance, a cross-fade up to
// nearLimit, and pictures from there to treeDistance. For 2000, 50 and 5 with billboards usable,
// meshes reach full strength within 50, fade until 55, and pictures go on to 2000.
TreeDrawBands ComputeTreeDrawBands(float treeDistance, float billboardDistance, float crossFadeLength,
                                   bool billboardsUsable)
{
    TreeDrawBands bands;
    if (billboardsUsable)
    {
        bands.treeDistance = treeDistance;
        bands.billboardDistance = std::min(billboardDistance, treeDistance);
        // The fade is cut to the room left before treeDistance, so nearLimit cannot pass it. With
        // a billboard distance of 3000 and a tree distance of 2000, the former becomes 2000, the
        // fade 0 and the near limit 2000. A negative length counts as no fade.
        bands.crossFade = crossFadeLength < 0.0f ? 0.0f : std::min(crossFadeLength, treeDistance - bands.billboardDistance);
    }
    else
    {
        // Without pictures, trees end where the billboards would have started. nearLimit then
        // equals treeDistance, so Cull finds no tree between the two and both billboard lists stay
        // empty.
        bands.treeDistance = bands.billboardDistance = billboardDistance;
        bands.crossFade = 0.0f;
    }
    bands.nearLimit = bands.billboardDistance + bands.crossFade;
    return bands;
}

float ComputeTreeFade(float distance, const TreeDrawBands& bands)
{
    // Without a cross-fade a tree is at full strength right up to the near limit; returning here
    // also avoids dividing by zero below.
    if (std::fabs(bands.crossFade) <= 1e-6f)
        return 1.0f;
    // Runs from 1 at the billboard distance to 0 at the near limit, smoothed at both ends. With a
    // near limit of 55 and a fade of 5, distance 50 gives 1, 53.75 gives x = 0.25 and a fade of
    // about 0.156, and 55 gives 0.
    const float x = std::min(1.0f, std::max(0.0f, (bands.nearLimit - distance) / bands.crossFade));
    return 3.0f * x * x - 2.0f * x * x * x;
}

// Writes global shader state, so the values stay in force for whatever is drawn later until the
// next call replaces them. The order of the list decides which lights count: the first four are
// used and the rest ignored.
void SetTerrainTreeLights(const std::vector<Light*>& lights)
{
    Glintor::PropertySheet& globals = Glintor::GetGlobalShaderState().m_Sheet;
    const int n = std::min<int>(4, static_cast<int>(lights.size()));
    for (int i = 0; i < 4; ++i)
    {
        if (i >= n)
        {
            // Slots without a light are set to black so that a light from an earlier call does not
            // linger. Their direction keeps its last value.
            globals.SetVector(TreeNames().lightColors[i], Vector4f(0, 0, 0, 0));
            continue;
        }
        const Light& light = *lights[static_cast<size_t>(i)];
        const Vector3f forward = light.GetGameObject().GetTransform().GetRotation() * Vector3f(0, 0, 1);
        // Negated because the light's forward axis points away from it, while the vector stored
        // here points towards it.
        globals.SetVector(TreeNames().lightDirections[i], Vector4f(-forward.x, -forward.y, -forward.z, 0.0f));
        const ColorRGBAf& colour = light.GetFinalColor();
        globals.SetVector(TreeNames().lightColors[i], Vector4f(colour.r, colour.g, colour.b, colour.a));
    }
}

namespace
{
uint32_t s_LastTreeRendererSerial = 0;
uint32_t NextTreeRendererSerial()
{
    // Zero is never handed out: when the counter wraps around to 0 it is stepped once more, to 1.
    if (++s_LastTreeRendererSerial == 0)
        ++s_LastTreeRendererSerial;
    return s_LastTreeRendererSerial;
}
}

// With no valid prototype m_Database stays null, and Render, AddCullingCandidates, InsertTree and
// UpdateTree take that as nothing to do. The private building methods do not test it again, so
// they may be called only once those checks have passed.
TerrainTreeRenderer::TerrainTreeRenderer(TreeDatabase& database, const Vector3f& terrainSize, const Vector3f& position)
    : m_Database(nullptr), m_Serial(NextTreeRendererSerial()), m_TerrainSize(terrainSize), m_Position(position)
{
    for (const TreePrototypeRenderData& data : database.GetRenderData())
        if (data.kind != kTreePrototypeInvalid)
            m_Database = &database;
    if (m_Database == nullptr)
        return;
    Shader* shader = FindTerrainShader("Hidden/TerrainEngine/BillboardTree");
    if (shader == nullptr)
    {
        ReportMissingTerrainShaders();
        shader = FindTerrainShader("Diffuse");
    }
    // If neither shader is found the material is created with shader ID 0. Render tests the
    // material and its _MainTex property before using them, so drawing still goes through.
    m_BillboardMaterial =
        Orvix::Material::CreateFromShader(shader != nullptr ? shader->GetInstanceID() : 0, kTerrainGeneratedHideFlags);
}

TerrainTreeRenderer::~TerrainTreeRenderer()
{
    // Renderers refer back to this object and to meshes kept by the batch manager, so they go
    // first; ClearRenderers also gives back the billboard assets that were taken in use.
    ClearRenderers();
    DestroyQuadtree();
    for (Mesh* mesh : m_BillboardMeshes)
        DestroySingleObject(mesh);
    DestroyTerrainMaterial(m_BillboardMaterial);
}

// The nodes free each other through their owning pointers, but a batch mesh is an engine object
// they merely point to, so the tree is walked with an explicit stack to destroy those meshes
// before the root is reset.
void TerrainTreeRenderer::DestroyQuadtree()
{
    std::vector<TreeQuadtreeNode*> pending;
    if (m_Quadtree != nullptr)
        pending.push_back(m_Quadtree.get());
    while (!pending.empty())
    {
        TreeQuadtreeNode* node = pending.back();
        pending.pop_back();
        if (node->batchMesh != nullptr)
            DestroySingleObject(node->batchMesh);
        node->batchMesh = nullptr;
        node->batchState = 0;
        if (!node->IsLeaf())
        {
            // A node that is not a leaf has both children, so neither pointer is tested.
            pending.push_back(node->positiveChild.get());
            pending.push_back(node->negativeChild.get());
        }
    }
    m_Quadtree.reset();
    // The list holds raw pointers into the tree just freed. Left filled, the next Render would
    // swap it into its list of previously drawn leaves and write to dead nodes.
    m_VisibleNodes.clear();
}

// Returns null for an index out of range and also for trees without a single-mesh renderer, such
// as LOD-group trees or trees with an invalid prototype, so callers use the result as the test for
// a mesh tree.
LegacyTreeInstanceRenderer* TerrainTreeRenderer::GetInstanceRenderer(int instance) const
{
    return instance >= 0 && static_cast<size_t>(instance) < m_Renderers.size() ? m_Renderers[static_cast<size_t>(instance)]
                                                                              : nullptr;
}

namespace
{
// Given alike to building and inserting. A leaf of 500 trees makes 2000 vertices, far below what
// 16-bit indices can reach.
const int kTreeLeafCapacity = 500;
// 16-bit indices reach four vertices of at most this many quads.
const size_t kMaxQuadsPerMesh = 16384;

// A mesh of billboard quads; indices in list order unless given.
void FillBillboardMesh(Mesh& mesh, const std::vector<TreeBillboardVertex>& vertices, const AABB& bounds,
                       const std::vector<uint16_t>* indices)
{
    // Splits the vertex records into the separate streams a mesh takes. Four vertices in a row
    // form one quad, so the length of the list has to be a multiple of four.
    const uint32_t count = static_cast<uint32_t>(vertices.size());
    std::vector<Vector3f> positions(count);
    std::vector<ColorRGBA32> colours(count);
    std::vector<Vector2f> uv0(count), uv1(count);
    for (uint32_t i = 0; i < count; ++i)
    {
        positions[i] = vertices[i].position;
        colours[i] = vertices[i].color;
        uv0[i] = Vector2f(vertices[i].uv0[0], vertices[i].uv0[1]);
        uv1[i] = Vector2f(vertices[i].uv1[0], vertices[i].uv1[1]);
    }
    mesh.Clear(false);
    mesh.SetVertices(positions.data(), count);
    mesh.SetColors32(colours.data(), count);
    mesh.SetUV(0, uv0.data(), count);
    mesh.SetUV(1, uv1.data(), count);
    // Declared outside the branch because indices may point to it until SetIndicesFromShorts has
    // run.
    std::vector<uint16_t> ordered;
    if (indices == nullptr)
    {
        WriteQuadIndices(static_cast<int>(count / 4), ordered);
        indices = &ordered;
    }
    mesh.SetIndicesFromShorts(0, indices->data(), static_cast<uint32_t>(indices->size()), kMeshTopologyTriangles);
    mesh.SetBounds(bounds);
}

Mesh* MakeBillboardMesh(bool dynamic)
{
    // Callers have to accept null: PrepareNodeBatch and DrawBillboards store it and leave the mesh
    // out.
    Mesh* mesh = Mesh::Create();
    if (mesh == nullptr)
        return nullptr;
    mesh->SetHideFlags(kTerrainGeneratedHideFlags);
    mesh->SetName("tree billboard");
    if (dynamic)
        mesh->MarkDynamic();
    return mesh;
}

// The tree-wind parameters of a prototype: its prefab's Tree component's asset.
SpeedTreeWindAsset* WindAssetOf(const TreePrototypeRenderData& prototype)
{
    // Null at any step, be it the prefab, its Tree component or the asset, yields null, which
    // Render reads as a prototype without this wind.
    const GameObject* prefab = prototype.prefab;
    const Tree* tree = prefab != nullptr ? static_cast<const Tree*>(prefab->QueryComponentExactClassID(ClassID_Tree)) : nullptr;
    return tree != nullptr ? ObjectCast<SpeedTreeWindAsset>(static_cast<Object*>(tree->m_SpeedTreeWindAsset)) : nullptr;
}

// Appends the entries of one block to another.
void AppendProperties(MaterialPropertyBlock& block, const MaterialPropertyBlock& extra)
{
    // A renderer takes one property block, so Render uses this to join the wind entries to the
    // tree's own block before setting it.
    for (int i = 0; i < extra.GetPropertyCount(); ++i)
    {
        const MaterialPropertyDesc& desc = extra.GetProperty(i);
        block.AddProperty(desc.name, extra.GetWords(desc), desc.rows, desc.cols, desc.arraySize);
    }
}
} // namespace

const MaterialPropertyBlock* TerrainTreeRenderer::GetInstanceProperties(int instance) const
{
    const LegacyTreeInstanceRenderer* renderer = GetInstanceRenderer(instance);
    return renderer != nullptr ? renderer->GetCustomProperties() : nullptr;
}

void TerrainTreeRenderer::Reload()
{
    // The leaves and their quads go at once, but the per-tree renderers stay until the next Render
    // sees m_Dirty and clears them. Emptying the near list keeps AddCullingCandidates from handing
    // over mesh trees chosen from the old data.
    DestroyQuadtree();
    m_NearTrees.clear();
    m_Dirty = true;
}

// The LOD containers index one another: m_LODTreeOf leads to a record, its firstEntry into the
// entries and bounds, its groupIndex into m_LODGroups. They are therefore emptied together;
// clearing just one would leave indices pointing at the wrong trees.
void TerrainTreeRenderer::ClearRenderers()
{
    for (LegacyTreeInstanceRenderer* renderer : m_Renderers)
        delete renderer;
    m_Renderers.clear();
    for (const std::unique_ptr<LODTree>& tree : m_LODTrees)
    {
        for (LODTreeInstanceRenderer* renderer : tree->renderers)
            delete renderer;
        delete tree->billboard;
    }
    m_LODTrees.clear();
    m_LODTreeOf.clear();
    m_LODEntries.clear();
    m_LODEntryBounds.clear();
    m_LODGroups.Clear();
    if (!m_BillboardAssets.empty())
    {
        BillboardBatchManager& manager = GetBillboardBatchManager();
        // Gives back one use per recorded registration. Two prototypes sharing an asset were
        // registered twice and recorded twice, so the counts match.
        for (int asset : m_BillboardAssets)
            manager.RemoveBillboardAsset(asset);
        m_BillboardAssets.clear();
    }
}

Vector3f TerrainTreeRenderer::WorldPosition(const TreeInstance& tree) const
{
    // Tree positions are fractions of the terrain's size. With a size of 1000 and a terrain at
    // 200, a fraction of 0.5 lands at 700.
    return Vector3f(tree.position.x * m_TerrainSize.x + m_Position.x, tree.position.y * m_TerrainSize.y + m_Position.y,
                    tree.position.z * m_TerrainSize.z + m_Position.z);
}

namespace
{
// The asset of an LOD-group prototype's billboard level; 0 when none resolves.
int BillboardAssetOf(const TreePrototypeRenderData& prototype)
{
    const BillboardRenderer* renderer = ObjectCast<BillboardRenderer>(PPtr<Object>(prototype.billboardRenderer));
    const BillboardAsset* asset = renderer != nullptr ? static_cast<const BillboardAsset*>(renderer->GetBillboard()) : nullptr;
    return asset != nullptr ? asset->GetInstanceID() : 0;
}

// The scaled bounds of a tree of the prototype, about its base.
AABB ScaledTreeBounds(const TreePrototypeRenderData& prototype, const TreeInstance& tree)
{
    // The width scale covers both x and z, since a tree has no separate depth scale. Centre and
    // extent are both scaled, so bounds that sit above the base keep standing on it.
    const Vector3f scale(tree.widthScale, tree.heightScale, tree.widthScale);
    return AABB(Scale(prototype.bounds.m_Center, scale), Scale(prototype.bounds.m_Extent, scale));
}

bool IsScaledToNothing(const TreeInstance& tree)
{
    return tree.widthScale == 0.0f || tree.heightScale == 0.0f;
}
}

// Each prototype's billboard asset is in use while the renderers exist, so
// the batch manager keeps its batch and render mesh.
void TerrainTreeRenderer::RegisterBillboardAssets()
{
    // Runs over prototypes, not trees, so the asset of a prototype with no trees yet is in use
    // too, and a tree inserted later usually finds it there.
    for (const TreePrototypeRenderData& prototype : m_Database->GetRenderData())
    {
        const int asset = prototype.kind == kTreePrototypeLODGroup ? BillboardAssetOf(prototype) : 0;
        if (asset == 0)
            continue;
        GetBillboardBatchManager().AddBillboardAsset(asset);
        m_BillboardAssets.push_back(asset);
    }
}

// Turns one LOD-group tree into a record of renderers, an LOD group in this renderer's own set,
// and a run of culling entries. If the prototype's group no longer resolves nothing is recorded,
// and UpdateTree then finds no record and returns.
void TerrainTreeRenderer::CreateLODTreeRenderers(int instance, const TreePrototypeRenderData& prototype)
{
    LODGroup* group = ObjectCast<LODGroup>(PPtr<Object>(prototype.lodGroup));
    if (group == nullptr)
        return;
    const TreeInstance& tree = m_Database->m_TreeInstances[static_cast<size_t>(instance)];
    const Vector3f base(tree.position.x * m_TerrainSize.x + m_Position.x,
                        tree.position.y * m_TerrainSize.y + m_Position.y,
                        tree.position.z * m_TerrainSize.z + m_Position.z);
    const Matrix4x4f treeMatrix = prototype.GetInstanceMatrix(base, tree);
    const Transform& root = group->GetGameObject().GetTransform();
    const Vector3f rootScale = root.GetWorldScaleLossy();
    // The group's size grows with the larger of the horizontal and vertical scales. For a group
    // size of 10, a root scale of 1, a width scale of 1.2 and a height scale of 1.5 it is 15.
    const float size = group->GetSize() * std::max(tree.widthScale * std::max(rootScale.x, rootScale.z),
                                                   tree.heightScale * rootScale.y);
    std::unique_ptr<LODTree> entry(new LODTree());
    // The index the record will have once pushed at the end. The renderers get it in their
    // constructors, so no other record may be added in between.
    const int record = static_cast<int>(m_LODTrees.size());
    entry->instance = instance;
    entry->groupIndex = m_LODGroups.AddLODGroup(*group, treeMatrix.MultiplyPoint3(group->GetLocalReferencePoint()), size);
    // A zero-scaled tree keeps its renderers but shows none.
    entry->hidden = IsScaledToNothing(tree);
    const bool billboardLevel = ObjectCast<BillboardRenderer>(PPtr<Object>(prototype.billboardRenderer)) != nullptr;
    // A billboard takes the group's last level, so that one is left out of the mesh loop. A group
    // of four levels with a billboard has meshes in levels 0 to 2 and the billboard in level 3.
    const int meshLevels = group->GetLODCount() - (billboardLevel ? 1 : 0);
    for (int level = 0; level < meshLevels; ++level)
        for (const LODRenderer& slot : group->GetLOD(level).renderers)
        {
            const Renderer* renderer = slot.renderer;
            if (renderer == nullptr || renderer->GetClassID() != ClassID_MeshRenderer)
                continue;
            const MeshRenderer& source = *static_cast<const MeshRenderer*>(renderer);
            Mesh* mesh = source.GetSharedMesh();
            if (mesh == nullptr)
                continue;
            // The renderer's own place under the prefab's root.
            const Transform& own = source.GetGameObject().GetTransform();
            Matrix4x4f local;
            // A renderer on the prefab's root keeps the identity, as the tree matrix alone places
            // it.
            if (&own != &root)
                local.SetTRS(own.GetLocalPosition(), own.GetLocalRotation(), own.GetLocalScale());
            Matrix4x4f matrix;
            MultiplyMatrices4x4(treeMatrix, local, matrix);
            // The slot is the number of renderers before the push, hence the index this one gets.
            // The levels and locals pushed below must stay in step with it, because
            // ApplyLODTreeWind and UpdateTree use one index for all three.
            entry->renderers.push_back(new LODTreeInstanceRenderer(*this, instance, record,
                                                                   static_cast<int>(entry->renderers.size()), source,
                                                                   *mesh, matrix));
            ApplyLightProbe(*entry->renderers.back(), source.GetLightProbeUsage() != 0, instance);
            // A one-bit mask, so level 2 is stored as 4. A renderer named in two levels of the
            // group gets two separate entries.
            entry->levels.push_back(1u << level);
            entry->locals.push_back(local);
        }
    const int asset = billboardLevel ? BillboardAssetOf(prototype) : 0;
    if (asset != 0)
    {
        // An asset first met here (the prototype changed since the rebuild) is taken in use now.
        if (std::find(m_BillboardAssets.begin(), m_BillboardAssets.end(), asset) == m_BillboardAssets.end())
        {
            GetBillboardBatchManager().AddBillboardAsset(asset);
            m_BillboardAssets.push_back(asset);
        }
        // Translation only: scale and turn reach the billboard shader through the instance data,
        // which is why the bounds passed below are scaled beforehand.
        Matrix4x4f place;
        place.SetTranslate(base);
        entry->billboard = new BillboardTreeInstanceRenderer(*this, instance, record,
                                                             static_cast<int>(entry->renderers.size()), asset, place,
                                                             ScaledTreeBounds(prototype, tree));
        entry->billboard->SetInstance(tree);
        const Renderer* source = ObjectCast<Renderer>(PPtr<Object>(prototype.billboardRenderer));
        ApplyLightProbe(*entry->billboard, source != nullptr && source->GetLightProbeUsage() != 0, instance);
        // The bit of the last level: 8 for a group of four.
        entry->billboardLevel = 1u << (group->GetLODCount() - 1);
    }
    // One place more than there are mesh renderers, even without a billboard, so fades.back()
    // belongs to the billboard and never overwrites a mesh level's fade.
    entry->fades.assign(entry->renderers.size() + 1, 0.0f);
    // The wind parameters: of the first level renderer's Tree that names an asset.
    for (int level = 0; level < group->GetLODCount() && entry->windAsset.GetInstanceID() == 0; ++level)
        for (const LODRenderer& slot : group->GetLOD(level).renderers)
        {
            const Renderer* renderer = slot.renderer;
            const Tree* treeComponent = renderer != nullptr ? static_cast<const Tree*>(
                                                                  renderer->GetGameObject().QueryComponentExactClassID(ClassID_Tree))
                                                            : nullptr;
            if (treeComponent != nullptr)
            {
                // The break leaves only the current level. If this Tree names no asset the outer
                // condition still holds and the next level is searched.
                entry->windAsset = treeComponent->m_SpeedTreeWindAsset;
                break;
            }
        }
    TransformAABB(prototype.bounds, treeMatrix, entry->windBounds);

    // Its culling entries: each renderer shown in the levels of its mask,
    // chosen from this renderer's LOD set; none while scaled to nothing.
    entry->firstEntry = static_cast<int>(m_LODEntries.size());
    // Entries and bounds are parallel arrays, so both are pushed together. The calls below add
    // mesh renderers first and the billboard last, which makes an entry's index firstEntry plus
    // the renderer's slot; RefreshLODTrees and UpdateTree rely on that.
    const auto addEntry = [&](TreeIntermediateRenderer& renderer, uint32_t levels) {
        SceneNode node = SceneNode();
        node.renderer = &renderer;
        node.layer = GetTreeLayer();
        node.occlusionIndex = -1;
        node.lodGroupIndex = static_cast<uint16_t>(entry->groupIndex);
        node.lodMask = levels;
        node.hidden = entry->hidden ? 1 : 0;
        m_LODEntries.push_back(node);
        m_LODEntryBounds.push_back(renderer.GetWorldBounds());
    };
    for (size_t i = 0; i < entry->renderers.size(); ++i)
        addEntry(*entry->renderers[i], entry->levels[i]);
    if (entry->billboard != nullptr)
        addEntry(*entry->billboard, entry->billboardLevel);
    // Grown only as far as needed and padded with -1, so an instance that is beyond the end or
    // holds -1 has no LOD record.
    if (static_cast<size_t>(instance) >= m_LODTreeOf.size())
        m_LODTreeOf.resize(static_cast<size_t>(instance) + 1, -1);
    m_LODTreeOf[static_cast<size_t>(instance)] = record;
    m_LODTrees.push_back(std::move(entry));
}

// Sets usage 0 for renderers that want no probes, 2 with an index when the instance has a probe in
// the range, and 1 without an index otherwise. With base 100 and limit 150, instance 49 gets probe
// 149 and instance 50 falls back to usage 1. The sum is made in 64 bits so that it cannot
// overflow.
void TerrainTreeRenderer::ApplyLightProbe(IntermediateRenderer& renderer, bool usesProbes, int instance) const
{
    if (!usesProbes)
        renderer.SetLightProbe(0, -1);
    else if (m_ProbeBase >= 0 && static_cast<int64_t>(m_ProbeBase) + instance < m_ProbeLimit)
        renderer.SetLightProbe(2, m_ProbeBase + instance);
    else
        renderer.SetLightProbe(1, -1);
}

void TerrainTreeRenderer::SetLightProbeRange(int base, int limit)
{
    if (base == m_ProbeBase && limit == m_ProbeLimit)
        return;
    m_ProbeBase = base;
    m_ProbeLimit = limit;
    // Whether a renderer wants probes is read back from its present usage: 0 stays 0, while 1 and
    // 2 both mean yes, so a tree can move between having and lacking a probe as the range changes.
    for (const std::unique_ptr<LODTree>& tree : m_LODTrees)
    {
        for (LODTreeInstanceRenderer* renderer : tree->renderers)
            ApplyLightProbe(*renderer, renderer->GetLightProbeUsage() != 0, tree->instance);
        if (tree->billboard != nullptr)
            ApplyLightProbe(*tree->billboard, tree->billboard->GetLightProbeUsage() != 0, tree->instance);
    }
}

void TerrainTreeRenderer::GetLODTreeLightProbe(int instance, int renderer, int& usage, int& index) const
{
    usage = 0;
    index = -1;
    for (const std::unique_ptr<LODTree>& tree : m_LODTrees)
    {
        if (tree->instance != instance)
            continue;
        // An index equal to the number of mesh renderers means the billboard. If there is none, or
        // the index lies outside, the outputs keep usage 0 and index -1.
        const IntermediateRenderer* r = renderer >= 0 && renderer < static_cast<int>(tree->renderers.size())
                                            ? static_cast<const IntermediateRenderer*>(tree->renderers[static_cast<size_t>(renderer)])
                                            : renderer == static_cast<int>(tree->renderers.size()) ? tree->billboard : nullptr;
        if (r != nullptr)
        {
            usage = r->GetLightProbeUsage();
            index = r->GetLightProbeIndex();
        }
        return;
    }
}

void TerrainTreeRenderer::RefreshLODTrees(int layer)
{
    if (m_LODTrees.empty())
        return;
    if (const LODGroupManager* global = GetLODGroupManagerPtr())
    {
        // The trees' groups live in a private set, so the global bias and maximum level have to be
        // copied over on each Render for the trees to follow the same quality settings as other
        // LOD groups.
        m_LODGroups.SetLODBias(global->GetLODBias());
        m_LODGroups.SetMaximumLODLevel(global->GetMaximumLODLevel());
    }
    // The renderers read the layer through their owner; their entries keep a copy.
    for (SceneNode& node : m_LODEntries)
        node.layer = layer;
    // A billboard shows only while its batch has a material and a mesh.
    for (const std::unique_ptr<LODTree>& tree : m_LODTrees)
        if (tree->billboard != nullptr)
        {
            const bool drawable = tree->billboard->Refresh();
            // The billboard's entry directly follows those of the mesh renderers. Both reasons for
            // hiding are combined here, so a tree scaled to nothing stays hidden even when its
            // batch is ready.
            m_LODEntries[static_cast<size_t>(tree->firstEntry) + tree->renderers.size()].hidden =
                tree->hidden || !drawable ? 1 : 0;
        }
}

void TerrainTreeRenderer::AddCullingCandidates(dynamic_array<SceneNode>& entries, dynamic_array<AABB>& bounds,
                                               int lodSet)
{
    if (m_Database == nullptr)
        return;
    // Near mesh trees are looked up afresh and their bounds read live, since Render chooses a new
    // set each time; LOD trees use the stored entries below, whatever their distance.
    for (int index : m_NearTrees)
    {
        LegacyTreeInstanceRenderer* renderer = GetInstanceRenderer(index);
        if (renderer == nullptr)
            continue;
        SceneNode node = SceneNode();
        node.renderer = renderer;
        node.layer = renderer->GetLayer();
        node.occlusionIndex = -1;
        entries.push_back(node);
        bounds.push_back(renderer->GetWorldBounds());
    }
    for (size_t i = 0; i < m_LODEntries.size(); ++i)
    {
        // A copy, because lodSet is the place of this renderer's LOD set in the caller's culling
        // and may differ from one call to the next; the stored entry stays neutral.
        SceneNode node = m_LODEntries[i];
        node.lodArrayIndex = static_cast<uint16_t>(lodSet);
        entries.push_back(node);
        bounds.push_back(m_LODEntryBounds[i]);
    }
    // What the culling finds visible is recorded anew, and the wind asked for again.
    for (const std::unique_ptr<LODTree>& tree : m_LODTrees)
    {
        // Cleared here because this starts a new culling pass: ApplyWind only adds bits and fades,
        // so without the reset levels from an earlier frame would still count as shown, and the
        // wind would not be asked for again.
        tree->shownMask = 0;
        std::fill(tree->fades.begin(), tree->fades.end(), 0.0f);
        tree->windAsked = tree->meshWindFilled = false;
        tree->wind = nullptr;
    }
}

void TerrainTreeRenderer::ApplyWind(const int* visible, const VisibleRenderNode* nodes, int count,
                                    const SceneNode* entries, uint8_t* done)
{
    for (int k = 0; k < count; ++k)
    {
        // visible and nodes run in parallel, while the value in visible is an index into entries
        // and done. An entry may appear in several visible lists, and done makes sure that its
        // wind is worked out once over several calls.
        const int index = visible[k];
        if (done[index] != 0)
            continue;
        done[index] = 1;
        // The cast comes before the owner check, so the entries reached here must be tree
        // renderers. done is set before that check too, so one array can serve the calls of a
        // single terrain tree renderer only.
        TreeIntermediateRenderer& renderer = *static_cast<TreeIntermediateRenderer*>(entries[index].renderer);
        if (&renderer.GetOwner() == this && renderer.GetTreeKind() != TreeIntermediateRenderer::kTreeLegacy)
            ApplyLODTreeWind(renderer, nodes[k].lodFade);
    }
}

void TerrainTreeRenderer::ApplyLODTreeWind(TreeIntermediateRenderer& renderer, float fade)
{
    const int record = renderer.GetRecord();
    if (record < 0 || static_cast<size_t>(record) >= m_LODTrees.size())
        return;
    LODTree& tree = *m_LODTrees[static_cast<size_t>(record)];
    const size_t slot = static_cast<size_t>(renderer.GetSlot());
    SpeedTreeWindManager* windManager = GetSpeedTreeWindManager();
    // Without a wind manager the asset is null as well, so the later tests of the asset also cover
    // the manager that askWind calls.
    SpeedTreeWindAsset* asset =
        windManager != nullptr ? ObjectCast<SpeedTreeWindAsset>(static_cast<Object*>(tree.windAsset)) : nullptr;
    // Asks for the wind at most once per tree between two culling passes, however many of its
    // renderers are visible. The flag is kept apart from the pointer because a null answer also
    // counts as asked.
    const auto askWind = [&]() {
        if (!tree.windAsked)
            tree.wind = windManager->UpdateTreeWind(tree.windCache, tree.windBounds, *asset);
        tree.windAsked = true;
    };
    if (renderer.GetTreeKind() == TreeIntermediateRenderer::kTreeBillboard)
    {
        BillboardTreeInstanceRenderer& billboard = static_cast<BillboardTreeInstanceRenderer&>(renderer);
        // Recorded before any wind test, so the shown levels and fades are right for trees without
        // wind too.
        tree.shownMask |= tree.billboardLevel;
        tree.fades.back() = fade;
        if (asset != nullptr && billboard.WantsWind())
        {
            // Billboards sharing a wind share these values; the phase goes with each one's instance.
            askWind();
            FillWindProperties(tree.billboardWindProperties, false, true, tree.wind, tree.windCache);
            billboard.SetPropertyBlock(tree.billboardWindProperties);
            // The phase falls back to 0 when the manager returned no wind, so the tree does not
            // keep one from an earlier frame.
            billboard.SetWindValue(tree.wind != nullptr ? tree.windCache.times[0] : 0.0f);
        }
        return;
    }
    if (slot >= tree.renderers.size())
        return;
    LODTreeInstanceRenderer& level = *tree.renderers[slot];
    tree.shownMask |= tree.levels[slot];
    tree.fades[slot] = fade;
    if (asset != nullptr && level.WantsWind())
    {
        // The mesh levels of a tree share one block, filled by the first visible one and reused by
        // the others. The billboard fills its own, because FillWindProperties is called with a
        // different flag for it.
        if (!tree.meshWindFilled)
        {
            askWind();
            FillWindProperties(tree.windProperties, false, false, tree.wind, tree.windCache);
            tree.meshWindFilled = true;
        }
        level.SetPropertyBlock(tree.windProperties);
    }
}

float TerrainTreeRenderer::GetLODTreeFade(int instance, int renderer) const
{
    // The last place in fades is the billboard's. The result is 0 for a renderer that was not
    // visible since the last AddCullingCandidates and for an instance without an LOD record.
    for (const std::unique_ptr<LODTree>& tree : m_LODTrees)
        if (tree->instance == instance && renderer >= 0 && static_cast<size_t>(renderer) < tree->fades.size())
            return tree->fades[static_cast<size_t>(renderer)];
    return 0.0f;
}

const MaterialPropertyBlock* TerrainTreeRenderer::GetLODTreeProperties(int instance, int renderer) const
{
    for (const std::unique_ptr<LODTree>& tree : m_LODTrees)
    {
        if (tree->instance != instance || renderer < 0)
            continue;
        if (static_cast<size_t>(renderer) < tree->renderers.size())
            return tree->renderers[static_cast<size_t>(renderer)]->GetCustomProperties();
        if (static_cast<size_t>(renderer) == tree->renderers.size() && tree->billboard != nullptr)
            return tree->billboard->GetCustomProperties();
    }
    return nullptr;
}

float TerrainTreeRenderer::GetLODTreeBillboardWindValue(int instance) const
{
    for (const std::unique_ptr<LODTree>& tree : m_LODTrees)
        if (tree->instance == instance && tree->billboard != nullptr)
            return tree->billboard->GetWindValue();
    return 0.0f;
}

uint32_t TerrainTreeRenderer::GetShownLODLevels(int instance) const
{
    // One bit per level: while a tree fades between levels 1 and 2, both are visible and the mask
    // is 2 | 4 = 6.
    for (const std::unique_ptr<LODTree>& tree : m_LODTrees)
        if (tree->instance == instance)
            return tree->shownMask;
    return 0;
}

// Expects m_Database to be set and ClearRenderers to have run, as Render arranges: the assign
// below overwrites the renderer pointers without deleting them.
void TerrainTreeRenderer::Rebuild()
{
    const std::vector<TreePrototypeRenderData>& prototypes = m_Database->GetRenderData();
    const std::vector<TreeInstance>& trees = m_Database->m_TreeInstances;
    // One place per tree, drawable or not, so a tree's index in the database finds its renderer
    // and its wind cache directly.
    m_Renderers.assign(trees.size(), nullptr);
    m_WindCaches.assign(trees.size(), SpeedTreeWindCache());
    RebuildQuadtree();
    RegisterBillboardAssets();
    ++m_RebuildCount;
    for (size_t i = 0; i < trees.size(); ++i)
    {
        const TreeInstance& tree = trees[i];
        // A tree with a prototype index out of range keeps its null renderer and is passed over
        // from then on.
        if (tree.index < 0 || static_cast<size_t>(tree.index) >= prototypes.size())
            continue;
        const TreePrototypeRenderData& prototype = prototypes[static_cast<size_t>(tree.index)];
        if (prototype.kind == kTreePrototypeLODGroup)
            CreateLODTreeRenderers(static_cast<int>(i), prototype);
        else
            CreateMeshTreeRenderer(static_cast<int>(i), prototype);
    }
}

void TerrainTreeRenderer::RebuildQuadtree()
{
    // Destroying first also empties m_VisibleNodes, so no pointer to the old leaves outlives them.
    // Batches are not rebuilt here; PrepareNodeBatch makes them when a leaf comes into view.
    DestroyQuadtree();
    const TreeQuadtreeSource source = {&m_Database->m_TreeInstances, &m_Database->GetRenderData(), m_Position,
                                       m_TerrainSize};
    m_Quadtree = BuildQuadtree(source, kTreeLeafCapacity);
}

void TerrainTreeRenderer::CreateMeshTreeRenderer(int instance, const TreePrototypeRenderData& prototype)
{
    Mesh* mesh = prototype.mesh;
    // Prototypes of another kind, or whose mesh no longer resolves, leave the tree's place null.
    if (prototype.kind != kTreePrototypeMesh || mesh == nullptr)
        return;
    const TreeInstance& tree = m_Database->m_TreeInstances[static_cast<size_t>(instance)];
    Matrix4x4f matrix;
    // Only the position goes into the matrix. Scale is sent per draw as a shader property, so the
    // bounds handed over with it have to be scaled here.
    matrix.SetTranslate(WorldPosition(tree));
    m_Renderers[static_cast<size_t>(instance)] =
        new LegacyTreeInstanceRenderer(*this, instance, mesh, prototype.meshMaterials, matrix,
                                       ScaledTreeBounds(prototype, tree));
}

void TerrainTreeRenderer::InsertTree()
{
    // Not built yet (or to be built again): the next draw builds everything.
    if (m_Database == nullptr || m_Dirty || m_Database->m_TreeInstances.empty())
        return;
    // The new tree must already be the last one in the database, and this has to be called once
    // for each tree added, since only the last one gets a renderer.
    const int instance = static_cast<int>(m_Database->m_TreeInstances.size()) - 1;
    // Enlarged before any check that may return, so the arrays match the database even when the
    // new tree cannot be drawn.
    m_Renderers.resize(m_Database->m_TreeInstances.size(), nullptr);
    m_WindCaches.resize(m_Database->m_TreeInstances.size());
    const TreeInstance& tree = m_Database->m_TreeInstances.back();
    const std::vector<TreePrototypeRenderData>& prototypes = m_Database->GetRenderData();
    if (tree.index < 0 || static_cast<size_t>(tree.index) >= prototypes.size())
        return;
    const TreePrototypeRenderData& prototype = prototypes[static_cast<size_t>(tree.index)];
    if (prototype.kind == kTreePrototypeLODGroup)
    {
        CreateLODTreeRenderers(instance, prototype);
        return;
    }
    if (prototype.kind != kTreePrototypeMesh || static_cast<Mesh*>(prototype.mesh) == nullptr)
        return;
    const TreeQuadtreeSource source = {&m_Database->m_TreeInstances, &prototypes, m_Position, m_TerrainSize};
    // If the tree cannot be inserted, or there is no quadtree yet, everything is built again and
    // the leaves lose their quads. Otherwise only the leaf that took the tree drops its batch,
    // which lacks the new quad.
    if (m_Quadtree == nullptr || !InsertIntoQuadtree(*m_Quadtree, source, kTreeLeafCapacity))
        RebuildQuadtree();
    else
        DropLeafBatch(FindQuadtreeLeaf(*m_Quadtree, WorldPosition(tree)));
    CreateMeshTreeRenderer(instance, prototype);
}

void TerrainTreeRenderer::DropLeafBatch(TreeQuadtreeNode& leaf)
{
    // Forgets the cell the quads were last sorted for, so the next use sorts them again.
    leaf.sortedCell = -1;
    if (leaf.batchState == 0)
        return;
    if (leaf.batchMesh != nullptr)
        DestroySingleObject(leaf.batchMesh);
    leaf.batchMesh = nullptr;
    leaf.batchState = 0;
    // The leaf no longer counts as drawn, so it must leave the list too. The next Cull that
    // reaches it finds state 0 and builds a new mesh from its current trees.
    m_VisibleNodes.erase(std::remove(m_VisibleNodes.begin(), m_VisibleNodes.end(), &leaf), m_VisibleNodes.end());
}

void TerrainTreeRenderer::UpdateTree(int instance)
{
    // While dirty there is nothing worth patching: the next Render builds everything from the
    // database, including this change.
    if (m_Database == nullptr || m_Dirty || instance < 0 ||
        static_cast<size_t>(instance) >= m_Database->m_TreeInstances.size())
        return;
    const TreeInstance& tree = m_Database->m_TreeInstances[static_cast<size_t>(instance)];
    const std::vector<TreePrototypeRenderData>& prototypes = m_Database->GetRenderData();
    if (tree.index < 0 || static_cast<size_t>(tree.index) >= prototypes.size())
        return;
    const TreePrototypeRenderData& prototype = prototypes[static_cast<size_t>(tree.index)];
    const AABB bounds = ScaledTreeBounds(prototype, tree);
    if (LegacyTreeInstanceRenderer* renderer = GetInstanceRenderer(instance))
    {
        // Only the bounds of a mesh tree change here; its matrix stays as made, so this covers a
        // changed scale but the tree must have kept its position.
        renderer->SetLocalBounds(bounds);
        // The tree's far picture is among its leaf's quads, and a larger tree
        // reaches past the boxes on the way there.
        if (m_Quadtree == nullptr)
            return;
        const Vector3f p = WorldPosition(tree);
        const AABB world(bounds.m_Center + p, bounds.m_Extent);
        TreeQuadtreeNode* node = m_Quadtree.get();
        // Follows the tree's position down to its leaf by the same side test the split uses,
        // growing each box on the way. Boxes never shrink here, so a tree made smaller leaves them
        // larger than needed, which costs some culling but hides nothing.
        for (;;)
        {
            node->bounds.Encapsulate(world.GetMin());
            node->bounds.Encapsulate(world.GetMax());
            if (node->IsLeaf())
                break;
            node = Dot(node->splitNormal, p) + node->splitDistance > 0.0f ? node->positiveChild.get()
                                                                           : node->negativeChild.get();
        }
        // The leaf's quads still hold the tree's former size.
        DropLeafBatch(*node);
        return;
    }
    const int record = static_cast<size_t>(instance) < m_LODTreeOf.size() ? m_LODTreeOf[static_cast<size_t>(instance)] : -1;
    if (record < 0)
        return;
    LODTree& entry = *m_LODTrees[static_cast<size_t>(record)];
    LODGroup* group = ObjectCast<LODGroup>(PPtr<Object>(prototype.lodGroup));
    if (group == nullptr)
        return;
    const Vector3f base = WorldPosition(tree);
    const Matrix4x4f treeMatrix = prototype.GetInstanceMatrix(base, tree);
    const Vector3f rootScale = group->GetGameObject().GetTransform().GetWorldScaleLossy();
    const float size = group->GetSize() * std::max(tree.widthScale * std::max(rootScale.x, rootScale.z),
                                                   tree.heightScale * rootScale.y);
    // The group keeps its index, so entries referring to it stay valid; only its reference point
    // and size follow the new scale.
    m_LODGroups.UpdateLODGroupParameters(entry.groupIndex, *group,
                                         treeMatrix.MultiplyPoint3(group->GetLocalReferencePoint()), size);
    entry.hidden = IsScaledToNothing(tree);
    const size_t first = static_cast<size_t>(entry.firstEntry);
    for (size_t i = 0; i < entry.renderers.size(); ++i)
    {
        Matrix4x4f matrix;
        // Recomputed from the place under the prefab stored at creation, so repeated updates do
        // not pile up rounding errors.
        MultiplyMatrices4x4(treeMatrix, entry.locals[i], matrix);
        entry.renderers[i]->SetMatrix(matrix);
        m_LODEntries[first + i].hidden = entry.hidden ? 1 : 0;
        m_LODEntryBounds[first + i] = entry.renderers[i]->GetWorldBounds();
    }
    if (entry.billboard != nullptr)
    {
        entry.billboard->SetLocalBounds(bounds);
        entry.billboard->SetInstance(tree);
        const size_t at = first + entry.renderers.size();
        // Takes account of the zero scale only. Whether the batch is ready is settled by
        // RefreshLODTrees in the next Render, before the entries are handed to culling.
        m_LODEntries[at].hidden = entry.hidden ? 1 : 0;
        m_LODEntryBounds[at] = entry.billboard->GetWorldBounds();
    }
    TransformAABB(prototype.bounds, treeMatrix, entry.windBounds);
}

void TerrainTreeRenderer::PrepareNodeBatch(TreeQuadtreeNode& node)
{
    // batchState is 0 for a leaf without a batch, 1 for one drawn in this frame, and -1 for one
    // drawn last frame and not yet met in this one. Only 0 builds a mesh, so a leaf that stays in
    // view keeps its quads.
    if (node.batchState == 0)
    {
        if (node.batchMesh != nullptr)
            DestroySingleObject(node.batchMesh);
        node.batchMesh = MakeBillboardMesh(false);
        if (node.batchMesh != nullptr)
        {
            const TreeQuadtreeSource source = {&m_Database->m_TreeInstances, &m_Database->GetRenderData(), m_Position,
                                               m_TerrainSize};
            std::vector<TreeBillboardVertex> vertices;
            const AABB bounds = BuildBillboardQuads(source, node.trees, m_Atlas->GetAreas(), vertices);
            FillBillboardMesh(*node.batchMesh, vertices, bounds, nullptr);
        }
        // New quads are in list order, so the sorted cell is reset to make SortNodeQuads order
        // them for the present eye.
        node.sortedCell = -1;
    }
    node.batchState = 1;
    m_VisibleNodes.push_back(&node);
}

// Walks the quadtree and puts trees into the near list, the single billboards or whole-leaf
// batches. Limits and distances are squared, which saves the roots.
void TerrainTreeRenderer::Cull(TreeQuadtreeNode* node, float nearLimitSq, float treeDistanceSq)
{
    if (node == nullptr)
        return;
    const Vector3f& c = node->bounds.m_Center;
    const Vector3f& e = node->bounds.m_Extent;
    float distanceSq = 0.0f;
    // Squared distance from the eye to the box seen from above; height plays no part. With the eye
    // at x = 0 and a box centred at 100 with extent 20, the x part is 80 * 80 = 6400. Within the
    // box's range an axis adds 0.
    const float deltas[2] = {m_Eye.x - c.x, m_Eye.z - c.z};
    const float extents[2] = {e.x, e.z};
    for (int axis = 0; axis < 2; ++axis)
    {
        const float d = deltas[axis];
        if (d < -extents[axis])
            distanceSq += (d + extents[axis]) * (d + extents[axis]);
        else if (d > extents[axis])
            distanceSq += (d - extents[axis]) * (d - extents[axis]);
    }
    if (distanceSq > treeDistanceSq)
        return;
    if (!node->IsLeaf())
    {
        // The far side first.
        const bool positiveFirst = Dot(node->splitNormal, m_Eye) + node->splitDistance <= 0.0f;
        // The child on the other side of the split from the eye comes first, so m_VisibleNodes
        // ends up from far to near, as blended pictures need. The tests on both sides of the
        // choice must stay opposite.
        Cull(positiveFirst ? node->positiveChild.get() : node->negativeChild.get(), nearLimitSq, treeDistanceSq);
        Cull(positiveFirst ? node->negativeChild.get() : node->positiveChild.get(), nearLimitSq, treeDistanceSq);
        return;
    }
    const TreeQuadtreeSource source = {&m_Database->m_TreeInstances, &m_Database->GetRenderData(), m_Position,
                                       m_TerrainSize};
    if (distanceSq > nearLimitSq)
    {
        // Wholly in the billboard band: one draw of the leaf's quads, back to front.
        if (!IsBoxInsidePlanes(node->bounds, m_Planes, kFrustumPlaneCount))
            return;
        // Comes before the sorting, since it creates the mesh the indices go into and resets the
        // sorted cell of a new one.
        PrepareNodeBatch(*node);
        std::vector<uint16_t> indices;
        // Only the indices are replaced, and only when SortNodeQuads reports a new order; the
        // vertices stay as they are while the eye moves.
        if (SortNodeQuads(*node, source, m_Eye, indices) && node->batchMesh != nullptr)
            node->batchMesh->SetIndicesFromShorts(0, indices.data(), static_cast<uint32_t>(indices.size()),
                                                  kMeshTopologyTriangles);
        return;
    }
    std::vector<TreeInstance>& trees = m_Database->m_TreeInstances;
    // The leaf reaches into the near limit, so its trees are judged one by one and may go to
    // different lists.
    for (int32_t index : node->trees)
    {
        TreeInstance& tree = trees[static_cast<size_t>(index)];
        const Vector3f p = source.WorldPosition(index);
        // Stored in the tree for the sort and the fade later in Render. Trees of batched or
        // skipped leaves keep an older value, so it holds for the current frame only for members
        // of the two lists filled here.
        tree.cameraDistanceSq = (p.x - m_Eye.x) * (p.x - m_Eye.x) + (p.z - m_Eye.z) * (p.z - m_Eye.z);
        if (tree.cameraDistanceSq >= treeDistanceSq)
            continue;
        // Near trees skip the frustum test because they are only candidates: the camera's culling
        // decides on them. Pictures are drawn directly from these lists, so they are tested here.
        if (tree.cameraDistanceSq < nearLimitSq)
            m_NearTrees.push_back(index);
        else if (IsBoxInsidePlanes(source.WorldBounds(index), m_Planes, kFrustumPlaneCount))
            m_BillboardTrees.push_back(index);
    }
}

void TerrainTreeRenderer::SetBillboardCameraProperties(const Camera& camera, float treeDistanceSq)
{
    // Emptied first, so an unsupported atlas leaves an empty block and not the values of an
    // earlier camera.
    m_BillboardProperties.Clear();
    if (m_Atlas == nullptr || !m_Atlas->IsSupported())
        return;
    const Matrix4x4f& m = m_Atlas->GetImposterMatrix();
    const Vector3f right = m.GetAxisX(), up = m.GetAxisY(), front = m.GetAxisZ();
    float fade[2];
    m_Atlas->GetBillboardFade(fade);
    const Vector3f eye = camera.GetPosition();
    AddTerrainVector(m_BillboardProperties, TreeNames().cameraRight, Vector4f(right.x, right.y, right.z, 0.0f));
    // The two fade values travel in spare fourth components: the second with the up axis here, the
    // first with the camera position below.
    AddTerrainVector(m_BillboardProperties, TreeNames().cameraUp, Vector4f(up.x, up.y, up.z, fade[1]));
    AddTerrainVector(m_BillboardProperties, TreeNames().cameraFront, Vector4f(front.x, front.y, front.z, 0.0f));
    AddTerrainVector(m_BillboardProperties, TreeNames().cameraPos, Vector4f(eye.x, eye.y, eye.z, fade[0]));
    AddTerrainVector(m_BillboardProperties, TreeNames().distances, Vector4f(treeDistanceSq, 0.0f, 0.0f, 0.0f));
}

void TerrainTreeRenderer::DrawBillboards(Camera& camera, int layer)
{
    const PPtr<Orvix::Material> material(m_BillboardMaterial != nullptr ? m_BillboardMaterial->GetInstanceID() : 0);
    const Matrix4x4f identity;
    std::vector<Mesh*> meshes;
    for (TreeQuadtreeNode* node : m_VisibleNodes)
        if (node->batchMesh != nullptr)
            meshes.push_back(node->batchMesh);

    // The one-by-one billboards, in meshes small enough for 16-bit indices.
    const size_t chunks = (m_BillboardTrees.size() + kMaxQuadsPerMesh - 1) / kMaxQuadsPerMesh;
    // The number of chunks is rounded up: 16384 trees need one mesh, 16385 need two, and none need
    // none. Surplus meshes from a fuller frame are destroyed, and the others are refilled in
    // place.
    while (m_BillboardMeshes.size() > chunks)
    {
        DestroySingleObject(m_BillboardMeshes.back());
        m_BillboardMeshes.pop_back();
    }
    const TreeQuadtreeSource source = {&m_Database->m_TreeInstances, &m_Database->GetRenderData(), m_Position,
                                       m_TerrainSize};
    std::vector<TreeBillboardVertex> vertices;
    for (size_t chunk = 0; chunk < chunks; ++chunk)
    {
        if (chunk == m_BillboardMeshes.size())
            m_BillboardMeshes.push_back(MakeBillboardMesh(true));
        if (m_BillboardMeshes[chunk] == nullptr)
            continue;
        const size_t first = chunk * kMaxQuadsPerMesh;
        // Render has sorted the list from far to near, so each chunk is a consecutive piece of it,
        // the farthest first.
        const std::vector<int32_t> part(m_BillboardTrees.begin() + static_cast<std::ptrdiff_t>(first),
                                        m_BillboardTrees.begin() +
                                            static_cast<std::ptrdiff_t>(std::min(first + kMaxQuadsPerMesh, m_BillboardTrees.size())));
        const AABB bounds = BuildBillboardQuads(source, part, m_Atlas->GetAreas(), vertices);
        FillBillboardMesh(*m_BillboardMeshes[chunk], vertices, bounds, nullptr);
        meshes.push_back(m_BillboardMeshes[chunk]);
    }
    for (Mesh* mesh : meshes)
    {
        // Made anew for each camera with an identity matrix, so the quads' positions are taken as
        // world positions. The mesh's local bounds then serve as world bounds too.
        MeshIntermediateRenderer* renderer =
            CreateMeshIntermediateRenderer(identity, mesh, mesh->GetLocalAABB(), material, layer, 1, true, 0, &camera);
        if (renderer != nullptr)
            renderer->SetPropertyBlock(m_BillboardProperties);
    }
}

void TerrainTreeRenderer::Render(Camera& camera, const std::vector<Light*>& lights, float treeDistance,
                                 float billboardDistance, float crossFadeLength, int layer)
{
    // Cleared before the first return, so AddCullingCandidates finds no mesh trees from an earlier
    // frame when this one draws nothing.
    m_NearTrees.clear();
    m_BillboardTrees.clear();
    if (m_Database == nullptr)
        return;
    if (m_Dirty)
    {
        // Rebuild writes over the pointer arrays, so the old renderers have to be deleted first.
        ClearRenderers();
        Rebuild();
        m_Dirty = false;
    }
    // LOD-group trees take no part in the distance bands: the culling
    // chooses their levels from their groups.
    m_Layer = layer;
    RefreshLODTrees(GetTreeLayer());
    ComputeFrustumPlanes(camera.GetWorldToClipMatrix(), m_Planes);
    // LOD trees have been refreshed by now and can still be handed to culling; only the distance
    // bands need the quadtree.
    if (m_Quadtree == nullptr)
        return;

    // A picture per prototype; remade when render textures came or went.
    const bool renderTextures = RenderTexture::IsEnabled();
    if (m_Atlas == nullptr || m_AtlasMadeWithRenderTextures != renderTextures ||
        m_Atlas->GetAreas().size() != m_Database->GetRenderData().size())
    {
        // The leaves' quads point into the old layout.
        DestroyQuadtree();
        // Built again at once, because the walk below needs it and m_Dirty is already cleared, so
        // nothing else would restore it in this frame.
        const TreeQuadtreeSource source = {&m_Database->m_TreeInstances, &m_Database->GetRenderData(), m_Position,
                                           m_TerrainSize};
        m_Quadtree = BuildQuadtree(source, kTreeLeafCapacity);
        m_Atlas.reset(new TreeImposterRenderer(*m_Database));
        m_AtlasMadeWithRenderTextures = renderTextures;
        if (m_Quadtree == nullptr)
            return;
    }
    const bool usable = m_Atlas->IsSupported();
    const TreeDrawBands bands = ComputeTreeDrawBands(treeDistance, billboardDistance, crossFadeLength, usable);
    const float nearLimitSq = bands.nearLimit * bands.nearLimit;
    const float treeDistanceSq = bands.treeDistance * bands.treeDistance;
    m_Eye = camera.GetPosition();
    const Vector3f forward = camera.GetGameObject().GetTransform().GetRotation() * Vector3f(0, 0, 1);

    // Leaves drawn last frame but not this one lose their quads.
    std::vector<TreeQuadtreeNode*> previous;
    // Takes over last frame's leaves and leaves m_VisibleNodes empty for Cull to fill. The
    // pointers are good because whatever replaces the quadtree empties the list too.
    previous.swap(m_VisibleNodes);
    for (TreeQuadtreeNode* node : previous)
        if (node->batchState == 1)
            node->batchState = -1;
    // Sets leaves still in view back to state 1 through PrepareNodeBatch, so whatever is left at
    // -1 afterwards went out of view, came too close or fell beyond the tree distance.
    Cull(m_Quadtree.get(), nearLimitSq, treeDistanceSq);
    for (TreeQuadtreeNode* node : previous)
        if (node->batchState == -1)
        {
            if (node->batchMesh != nullptr)
                DestroySingleObject(node->batchMesh);
            node->batchMesh = nullptr;
            node->batchState = 0;
        }
    std::vector<TreeInstance>& trees = m_Database->m_TreeInstances;
    // Far to near, so nearer pictures blend over farther ones. The stable sort keeps trees at
    // equal distances in the same order from frame to frame, which avoids flicker where they
    // overlap.
    std::stable_sort(m_BillboardTrees.begin(), m_BillboardTrees.end(), [&trees](int a, int b) {
        return trees[static_cast<size_t>(a)].cameraDistanceSq > trees[static_cast<size_t>(b)].cameraDistanceSq;
    });
    SetTerrainTreeLights(lights);

    if (usable)
    {
        const bool haveBillboards = !m_VisibleNodes.empty() || !m_BillboardTrees.empty();
        // The pictures are made the first time billboards are needed.
        if (haveBillboards || m_Atlas->HasAngles())
            m_Atlas->UpdateImposters(camera, lights.empty() ? nullptr : lights[0]);
        if (m_BillboardMaterial != nullptr && m_BillboardMaterial->HasProperty(TreeNames().mainTex))
            m_BillboardMaterial->SetTexture(TreeNames().mainTex, m_Atlas->GetTexture());
        SetBillboardCameraProperties(camera, treeDistanceSq);
        if (haveBillboards)
            DrawBillboards(camera, layer);
    }

    const TimeManager* timeManager = GetTimeManagerPtr();
    const float time = timeManager != nullptr ? static_cast<float>(timeManager->GetCurTime()) : 0.0f;
    // The defaults apply when no atlas is supported: the squash factor is then 1.
    float fade[2] = {0.0f, 1.0f};
    if (usable)
        m_Atlas->GetBillboardFade(fade);
    const float squashFactor = fade[1];
    const std::vector<TreePrototypeRenderData>& prototypes = m_Database->GetRenderData();
    std::vector<SpeedTreeWindAsset*> windAssets(prototypes.size(), nullptr);
    SpeedTreeWindManager* windManager = GetSpeedTreeWindManager();
    if (windManager != nullptr)
        for (size_t i = 0; i < prototypes.size(); ++i)
            windAssets[i] = WindAssetOf(prototypes[i]);
    // Drops trees with nothing to draw, so the loop below may use the renderer and the prototype
    // index without tests: a renderer exists only for a tree whose index was valid.
    // AddCullingCandidates later reads the same shortened list.
    m_NearTrees.erase(std::remove_if(m_NearTrees.begin(), m_NearTrees.end(),
                                     [&](int index) {
                                         return GetInstanceRenderer(index) == nullptr ||
                                                IsScaledToNothing(trees[static_cast<size_t>(index)]) ||
                                                trees[static_cast<size_t>(index)].cameraDistanceSq >= nearLimitSq;
                                     }),
                      m_NearTrees.end());
    MaterialPropertyBlock block;
    MaterialPropertyBlock treeWind;
    for (int index : m_NearTrees)
    {
        const TreeInstance& tree = trees[static_cast<size_t>(index)];
        const TreePrototypeRenderData& prototype = prototypes[static_cast<size_t>(tree.index)];
        // 1 up to the billboard distance, falling to 0 at the near limit. It scales the bending
        // and drives the squash, so the mesh nears its flat picture as it approaches the change.
        const float fadeIn = ComputeTreeFade(std::sqrt(tree.cameraDistanceSq), bands);
        const Vector3f base(tree.position.x * m_TerrainSize.x + m_Position.x,
                            tree.position.y * m_TerrainSize.y + m_Position.y,
                            tree.position.z * m_TerrainSize.z + m_Position.z);
        const Vector3f e = prototype.bounds.m_Extent;
        // Centred on the tree's base, not on the centre of its bounds, with the extents scaled by
        // width and height.
        const AABB windBox(base, Vector3f(tree.widthScale * e.x, tree.heightScale * e.y, tree.widthScale * e.z));
        const Vector4f wind = ComputeTotalWindForce(windBox, time);
        block.Clear();
        // At a fade of 0 both the bend and the flutter vanish and the matrix is the identity, so
        // the mesh stands as still as the picture that replaces it.
        block.AddMatrix(TreeNames().bendTree, ComputeBendMatrix(wind, base, fadeIn * prototype.bendFactor, time));
        AddTerrainVector(block, TreeNames().instanceColor, TintOf(tree));
        AddTerrainVector(block, TreeNames().instanceScale, Vector4f(tree.widthScale, tree.heightScale, tree.widthScale, 1.0f));
        // The plane faces along the camera's forward axis, and the fourth value is half the tree's
        // width times the squash factor: a width of 4 with scale 1.5 and factor 1 gives 3.
        AddTerrainVector(block, TreeNames().squashPlaneNormal,
                  Vector4f(forward.x, forward.y, forward.z, prototype.treeWidth * tree.widthScale * 0.5f * squashFactor));
        block.AddFloat(TreeNames().squashAmount, ComputeTreeSquashAmount(fadeIn));
        AddTerrainVector(block, TreeNames().wind, wind);
        if (SpeedTreeWindAsset* asset = windAssets[static_cast<size_t>(tree.index)])
        {
            // The cache belongs to this tree and lasts between frames. The manager is not tested
            // because windAssets is filled only when there is one.
            SpeedTreeWindCache& cache = m_WindCaches[static_cast<size_t>(index)];
            const SpeedTreeWindManager::WindData* entry = windManager->UpdateTreeWind(cache, windBox, *asset);
            FillWindProperties(treeWind, false, false, entry, cache);
            AppendProperties(block, treeWind);
        }
        LegacyTreeInstanceRenderer& renderer = *m_Renderers[static_cast<size_t>(index)];
        renderer.SetPropertyBlock(block);
        // A tree in the cross-fade band neither casts nor receives shadows.
        renderer.SetShadowFlags(fadeIn >= 1.0f);
    }
}
